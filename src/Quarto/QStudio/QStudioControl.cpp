// The studio control and its scene placement, the studio parser, the
// factory and its creators, and the studio object base.
#include "Quarto/QStudio/QStudioControl.h"

#include <cstring>

#include "musl_math.h"

namespace QStudio {
namespace {

// Connects studio data to running objects: it places a scene in the world, parses studio files and
// creates their objects. The parser accepts a file by its header, hands function value blocks to
// their own parser and passes other blocks on as objects. The factory asks its creators in turn to
// build an object for a block. An object forwards its begin, wait, end and data events to its
// adaptor when it has one.
constexpr float kDegreesToRadians = 0.017453292f;

std::uint32_t be16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] << 8 | p[1]); }

}  // namespace

void TControl::setTransformOnSet(const float* translation, float angle) {
  std::memcpy(mSetTranslation, translation, sizeof mSetTranslation);
  mSetAngle = angle;
  const float s = musl_sinf(angle * kDegreesToRadians);
  const float c = musl_cosf(angle * kDegreesToRadians);
  // A turn about Y by an angle in degrees, followed by the translation. At 90 degrees the point
  // (0, 0, 1) goes to (1, 0, 0) plus the translation.
  const float m[3][4] = {{c, 0, s, translation[0]}, {0, 1, 0, translation[1]}, {-s, 0, c, translation[2]}};
  std::memcpy(mSetMatrix, m, sizeof mSetMatrix);
}

void TControl::setTransformOnGet(const float* translation, float angle) {
  std::memcpy(mGetTranslation, translation, sizeof mGetTranslation);
  mGetAngle = angle;
  // Ry(-angle) x T(-translation).
  const float s = musl_sinf(-angle * kDegreesToRadians);
  const float c = musl_cosf(-angle * kDegreesToRadians);
  const float x = -translation[0];
  const float y = -translation[1];
  const float z = -translation[2];
  // The inverse of the set matrix for the same arguments, so the last column is the negated
  // translation after rotation. With 90 degrees and translation (1, 0, 0), the point (1, 0, 0)
  // goes to the origin.
  const float m[3][4] = {{c, 0, s, c * x + s * z}, {0, 1, 0, y}, {-s, 0, c, -s * x + c * z}};
  std::memcpy(mGetMatrix, m, sizeof mGetMatrix);
}

void TControl::transformPosition(const float (&m)[3][4], const float* in, float* out) {
  // Built in a temporary so that in and out may be the same array.
  float r[3];
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2] + m[i][3];
  std::memcpy(out, r, sizeof r);
}

TParse::~TParse() = default;

bool TParse::parse(std::uint8_t* data, std::uint32_t size, std::uint32_t flags) {
  // The writable pointer is held just for the duration of this parse, so that a later read-only
  // parse cannot reach old memory through it.
  mWritable = data;
  const bool ok = stb::TParse::parse(data, size, flags);
  mWritable = nullptr;
  return ok;
}

bool TParse::parseHeaderNext(const std::uint8_t* header, std::uint32_t) {
  // Reads up to byte 31 without looking at the size, so the caller must supply at least 32 bytes.
  if (std::memcmp(header + 16, "qstudio\0", 8) != 0) return false;
  const std::uint32_t version = be16(header + 30);
  return version >= 2 && version <= 4;
}

bool TParse::parseBlockNext(const stb::TBlock& block, std::uint32_t flags) {
  if (block.type() != 0x51465642u) return parseObjectBlock(block, flags);  // "QFVB"
  // Converted in place: only a parse over writable memory reads it.
  if (mWritable == nullptr || block.mSize < 8) return false;
  // Carries the block's offset in the file over to the writable view and skips its 8-byte header.
  // The size test above keeps the subtraction below from wrapping.
  std::uint8_t* contents = mWritable + (block.mData - mFile) + 8;
  return mFunctionValueParse.parse(contents, block.mSize - 8, flags & 0x7F);
}

TCreateObject::~TCreateObject() = default;

// Creators are linked through their own mNext, so one can belong to a single list at a time and
// must outlive it. Append order is search order.
void TFactory::appendCreateObject(TCreateObject* creator) {
  if (creator == nullptr) return;
  creator->mNext = nullptr;
  if (mTail != nullptr) {
    mTail->mNext = creator;
  } else {
    mHead = creator;
  }
  mTail = creator;
}

stb::TObject* TFactory::create(const stb::TBlock& block) {
  for (TCreateObject* c = mHead; c != nullptr; c = c->mNext) {
    stb::TObject* object = nullptr;
    // The first creator to return true ends the search, even if it left the object null.
    if (c->create(&object, block)) return object;
  }
  return nullptr;
}

// The object owns its adaptor.
TObject::~TObject() { delete mAdaptor; }

// Gives null when there is no control or it is of another type; callers must test for that.
TControl* TObject::getStudioControl() const { return dynamic_cast<TControl*>(getControl()); }

void TObject::onBegin() {
  if (mAdaptor != nullptr) mAdaptor->begin(this);
}

void TObject::onEnd() {
  if (mAdaptor != nullptr) mAdaptor->end(this);
}

void TObject::onWait(std::uint32_t frames) {
  if (mAdaptor == nullptr) return;
  // Variables are brought up to date first, so the adaptor's own update works with this frame's
  // values.
  mAdaptor->updateVariableValues(this, frames);
  mAdaptor->update(this, frames);
}

void TObject::onData(const void* identifier, std::uint32_t identifierLength, const void* data, std::uint32_t size) {
  if (mAdaptor != nullptr) mAdaptor->data(this, identifier, identifierLength, data, size);
}

}  // namespace QStudio
