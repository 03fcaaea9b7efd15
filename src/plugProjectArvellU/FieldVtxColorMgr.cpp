// The field vertex colours: the draw-list walk, light points and the
// per-frame alpha fade.
#include "Game/FieldVtxColorMgr.h"

#include <cstring>

#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DVertexBuffer.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/SysMath.h"
#include "vesper/os/cache.h"

namespace Game {

namespace {

// Puts the high byte first, so the bytes 0x12 0x34 give 0x1234 whatever the host's byte order; p
// needs no alignment.
std::uint16_t readU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((std::uint16_t{p[0]} << 8) | p[1]);
}

std::uint32_t readU32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Builds the big-endian bits first and copies them into the float, since a pointer cast would
// break the aliasing rules. The bytes 3F 80 00 00 give 1.0f.
float readF32(const std::uint8_t* p) {
  const std::uint32_t bits = readU32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Bytes of an attribute by its input type: none, direct, 8-bit index,
// 16-bit index.
int inputSize(std::uint32_t type) {
  switch (type) {
    case 1: return 1;
    case 2: return 1;
    case 3: return 2;
    default: return 0;
  }
}

// round(x) for x >= 0, halves away from zero.
int roundUnsigned(float x) { return static_cast<int>(x + 0.5f); }

}  // namespace

// ---- The kit's model data ----

int ModelDataVtxModel::getPositionCount() {
  // Takes the smaller of the stated vertex count and what fits before the block's end, at 12 bytes
  // (three floats) a position. With 100 bytes of room the result is at most 8. A missing array or
  // end gives 0.
  const Q3DVertexData& v = mData->getVertexData();
  if (v.mVtxPosArray == nullptr || v.mBlockEnd == nullptr || v.mVtxPosArray >= v.mBlockEnd) return 0;
  const auto room = static_cast<std::uint32_t>((v.mBlockEnd - v.mVtxPosArray) / 12);
  return static_cast<int>(v.mVtxNum < room ? v.mVtxNum : room);
}

// The index is not checked here and must be below getPositionCount(). The indices held by the
// entries meet this, as the constructor takes them from a loop over that count.
Vector3f ModelDataVtxModel::getPosition(int index) {
  const std::uint8_t* p = mData->getVertexData().mVtxPosArray + 12 * index;
  return Vector3f(readF32(p), readF32(p + 4), readF32(p + 8));
}

// Limited by the room in the block like the positions, here at 4 bytes a colour; the constructor
// uses this count to refuse bad colour indices.
int ModelDataVtxModel::getColourCount() {
  const Q3DVertexData& v = mData->getVertexData();
  if (v.mVtxColorArray[0] == nullptr || v.mBlockEnd == nullptr || v.mVtxColorArray[0] >= v.mBlockEnd) return 0;
  const auto room = static_cast<std::uint32_t>((v.mBlockEnd - v.mVtxColorArray[0]) / 4);
  return static_cast<int>(v.mColNum < room ? v.mColNum : room);
}

std::uint8_t* ModelDataVtxModel::getColour(int index) {
  // The colours live in the loaded file image, which the model owns.
  return const_cast<std::uint8_t*>(mData->getVertexData().mVtxColorArray[0]) + 4 * index;
}

int ModelDataVtxModel::getShapeCount() { return mData->getShapeTable().getShapeNum(); }

// Copies 8-byte records (attribute, then input type, both big-endian) until attribute 255 or until
// max pairs are filled. The order is kept because the constructor adds up input sizes along it to
// find each attribute's offset in a vertex.
int ModelDataVtxModel::getVtxDesc(int shape, std::uint32_t pairs[][2], int max) {
  Q3DShape* s = mData->getShapeTable().getShapeNodePointer(static_cast<std::uint16_t>(shape));
  if (s == nullptr || s->mVtxDesc == nullptr) return 0;
  int n = 0;
  for (const std::uint8_t* d = s->mVtxDesc; n < max; d += 8) {
    const std::uint32_t attribute = readU32(d);
    if (attribute == 255) break;
    pairs[n][0] = attribute;
    pairs[n][1] = readU32(d + 4);
    ++n;
  }
  return n;
}

// Gives 0 for a missing shape or one without draws, so the constructor's list loop does not run
// for it.
int ModelDataVtxModel::getListCount(int shape) {
  Q3DShape* s = mData->getShapeTable().getShapeNodePointer(static_cast<std::uint16_t>(shape));
  return s != nullptr && s->mShapeDraw != nullptr ? s->getMtxGroupNum() : 0;
}

// Returns null with size 0 when there is no draw, so the caller has a defined size either way. The
// list stays the property of the draw.
const std::uint8_t* ModelDataVtxModel::getList(int shape, int list, std::uint32_t& size) {
  Q3DShape* s = mData->getShapeTable().getShapeNodePointer(static_cast<std::uint16_t>(shape));
  Q3DShapeDraw* draw = s != nullptr ? s->getShapeDraw(static_cast<std::uint16_t>(list)) : nullptr;
  if (draw == nullptr) {
    size = 0;
    return nullptr;
  }
  size = draw->mSize;
  return draw->mList;
}

// ---- Light points ----

FieldVtxColorMgr::LightPoint::~LightPoint() {
  while (mLinks != nullptr) {
    Link* next = mLinks->mNext;
    delete mLinks;
    mLinks = next;
  }
}

// Moves the level by at most step and lands exactly on the target once the gap is within step. The
// exact landing matters, since calcColours compares level and target for equality to decide
// whether a fade is due.
void FieldVtxColorMgr::LightPoint::advance(float step) {
  const float d = mTarget - mLevel;
  if (d > step) {
    mLevel += step;
  } else if (d < -step) {
    mLevel -= step;
  } else {
    mLevel = mTarget;
  }
  // Scales the level to the 0..255 range of the thresholds. A level of 0.5 gives 128, which
  // reaches the links out to about half the radius.
  const int level = roundUnsigned(mLevel < 0.0f ? 0.0f : mLevel * 255.0f);
  for (Link* link = mLinks; link != nullptr; link = link->mNext) {
    // Raises the wish but does not lower it, so an entry reached by several points is lit if one
    // of them reaches it. For that to work, the caller must zero mWantedAlpha before advancing the
    // points.
    if (link->mThreshold <= level) link->mEntry->mWantedAlpha = 255;
  }
}

// ---- The manager ----

FieldVtxColorMgr::FieldVtxColorMgr(FieldVtxModel* model) : CNode("FieldVtxColorMgr"), mModel(model) {
  mFlags = 1;
  if (model == nullptr) return;
  const int positions = model->getPositionCount();
  const int colours = model->getColourCount();
  if (positions <= 0) return;
  // The colour each position is drawn with (-1: none yet).
  auto* colourOf = static_cast<std::int32_t*>(QKRHeap::alloc(sizeof(std::int32_t) * positions, 4, nullptr));
  if (colourOf == nullptr) return;
  for (int i = 0; i < positions; ++i) colourOf[i] = -1;

  // Walks the draw lists of the shapes to learn which colour goes with which position, as the two
  // arrays have separate indices that meet only in the lists.
  for (int shape = 0; shape < model->getShapeCount(); ++shape) {
    std::uint32_t desc[FieldVtxModel::kMaxDescPairs][2];
    const int pairs = model->getVtxDesc(shape, desc, FieldVtxModel::kMaxDescPairs);
    int positionOffset = -1;
    int colourOffset = -1;
    int vertexSize = 0;
    bool usable = true;
    for (int i = 0; i < pairs; ++i) {
      if (desc[i][0] == kAttrPosition) {
        // The walk below reads both indices with readU16, so a shape that stores either one in
        // another form is left out whole.
        if (desc[i][1] != kIndex16) usable = false;
        positionOffset = vertexSize;
      } else if (desc[i][0] == kAttrColour0) {
        if (desc[i][1] != kIndex16) usable = false;
        colourOffset = vertexSize;
      }
      // The running size is also the offset of the next attribute. A 16-bit position, a 16-bit
      // colour and an 8-bit index give offsets 0 and 2 and a vertex of 5 bytes.
      vertexSize += inputSize(desc[i][1]);
    }
    if (!usable || positionOffset < 0 || colourOffset < 0) continue;
    bool shapeDone = false;
    for (int list = 0; list < model->getListCount(shape) && !shapeDone; ++list) {
      std::uint32_t size = 0;
      const std::uint8_t* data = model->getList(shape, list, size);
      if (data == nullptr) continue;
      std::uint32_t at = 0;
      while (at < size) {
        const std::uint8_t command = data[at];
        // A byte that is neither command ends the walk for the whole shape, its remaining lists
        // included, but is not counted as refused.
        if (command != kFan && command != kStrip) {
          shapeDone = true;
          break;
        }
        // A command takes three bytes: the command itself and a 16-bit vertex count. The
        // subtraction cannot wrap because at is below size here.
        if (size - at < 3) {
          ++mRefusedCount;
          shapeDone = true;
          break;
        }
        const std::uint32_t count = readU16(data + at + 1);
        at += 3;
        // A vertex that would run past the list's end stops the walk.
        if (vertexSize == 0 || count > (size - at) / static_cast<std::uint32_t>(vertexSize)) {
          ++mRefusedCount;
          shapeDone = true;
          break;
        }
        for (std::uint32_t v = 0; v < count; ++v, at += static_cast<std::uint32_t>(vertexSize)) {
          const std::uint16_t position = readU16(data + at + positionOffset);
          const std::uint16_t colour = readU16(data + at + colourOffset);
          // A bad index costs just this vertex; the loop header still moves at on to the next one.
          if (position >= positions || colour >= colours) {
            ++mRefusedCount;
            continue;
          }
          // The first vertex to use a position decides its colour, so a position yields at most
          // one entry. Several positions may still share one colour.
          if (colourOf[position] < 0) colourOf[position] = colour;
        }
      }
    }
  }

  // Counts first so that the array can be allocated at its exact size. The pass after it changes
  // red, green and blue but not alpha, so both passes pick the same positions.
  int kept = 0;
  for (int i = 0; i < positions; ++i) {
    if (colourOf[i] >= 0 && model->getColour(colourOf[i])[3] > 0) ++kept;
  }
  if (kept > 0) mEntries = static_cast<Entry*>(QKRHeap::alloc(sizeof(Entry) * kept, 4, nullptr));
  for (int i = 0; i < positions; ++i) {
    if (colourOf[i] < 0) continue;
    std::uint8_t* c = model->getColour(colourOf[i]);
    if (c[3] > 0 && mEntries != nullptr && mEntryCount < kept) {
      mEntries[mEntryCount++] = {static_cast<std::int16_t>(colourOf[i]), static_cast<std::uint16_t>(i), 0};
    }
    // Whitens the colours in use, including those whose alpha of 0 kept them out of the entries.
    c[0] = c[1] = c[2] = 255;
  }
  QKRHeap::freeFromAnyHeap(colourOf);
}

// The links point into mEntries, so the points go first and the array after them.
FieldVtxColorMgr::~FieldVtxColorMgr() {
  while (mLightPoints != nullptr) {
    LightPoint* next = mLightPoints->mNext;
    delete mLightPoints;
    mLightPoints = next;
  }
  if (mEntries != nullptr) QKRHeap::freeFromAnyHeap(mEntries);
}

// Appends the point and fixes its links from the position and radius given. The threshold grows
// with distance, so a rising level lights the near vertices before the far ones.
FieldVtxColorMgr::LightPoint* FieldVtxColorMgr::addLightPoint(const Vector3f& position, float radius, float target) {
  auto* point = new LightPoint();
  if (point == nullptr) return nullptr;
  point->mPosition = position;
  point->mRadius = radius;
  point->mTarget = target;
  LightPoint** tail = &mLightPoints;
  while (*tail != nullptr) tail = &(*tail)->mNext;
  *tail = point;
  Link** links = &point->mLinks;
  // A radius of zero or less makes a point without links, which also keeps the division below
  // defined.
  for (int i = 0; i < mEntryCount && radius > 0.0f; ++i) {
    const float distance = length(mModel->getPosition(mEntries[i].mPositionIndex) - position);
    // Written as a negated test so that a distance that is not a number is skipped too.
    if (!(distance < radius)) continue;
    float ratio = distance / radius;
    ratio = ratio < 0.0f ? 0.0f : (ratio > 1.0f ? 1.0f : ratio);
    auto* link = new Link();
    if (link == nullptr) break;
    link->mEntry = &mEntries[i];
    // At distance 30 and radius 60 the ratio is 0.5 and the threshold 128.
    link->mThreshold = static_cast<std::uint8_t>(roundUnsigned(ratio * 255.0f));
    *links = link;
    links = &link->mNext;
  }
  return point;
}

// Jumps to the end state: a step of 1 takes a level in 0..1 to its target in one call, and the
// alphas are written to the model's own colours without a fade.
void FieldVtxColorMgr::refreshAll() {
  for (int i = 0; i < mEntryCount; ++i) mEntries[i].mWantedAlpha = 0;
  for (LightPoint* point = mLightPoints; point != nullptr; point = point->mNext) point->advance(1.0f);
  for (int i = 0; i < mEntryCount; ++i) {
    std::uint8_t* c = mModel->getColour(mEntries[i].mColourIndex);
    c[0] = c[1] = c[2] = 255;
    c[3] = mEntries[i].mWantedAlpha;
  }
  // Covers the whole colour array, since the entries written above may lie anywhere in it.
  if (mEntryCount > 0) vesper::os::dcache_store_range(mModel->getColour(0), 4u * mModel->getColourCount());
}

void FieldVtxColorMgr::calcColours(std::uint8_t* colours, int count) {
  // While idle, the call only looks for a point off its target and raises the flag; the fade
  // itself starts with the next call.
  if ((mFadeFlags & kFading) == 0) {
    for (LightPoint* point = mLightPoints; point != nullptr; point = point->mNext) {
      if (point->mLevel != point->mTarget) mFadeFlags |= kFading;
    }
    return;
  }
  for (int i = 0; i < mEntryCount; ++i) mEntries[i].mWantedAlpha = 0;
  // A full change from 0 to 1 takes about 100 calls.
  for (LightPoint* point = mLightPoints; point != nullptr; point = point->mNext) point->advance(0.01f);
  bool changed = false;
  for (int i = 0; i < mEntryCount; ++i) {
    const int index = mEntries[i].mColourIndex;
    if (colours == nullptr || index < 0 || index >= count) continue;
    std::uint8_t& alpha = colours[4 * index + 3];
    const int want = mEntries[i].mWantedAlpha;
    const int d = want - alpha;
    if (d == 0) continue;
    changed = true;
    // Limits the change to kFadeStep a call and takes the wanted value exactly once the gap is
    // that small, so the byte cannot wrap past 0 or 255.
    if (d > kFadeStep) {
      alpha = static_cast<std::uint8_t>(alpha + kFadeStep);
    } else if (d < -kFadeStep) {
      alpha = static_cast<std::uint8_t>(alpha - kFadeStep);
    } else {
      alpha = static_cast<std::uint8_t>(want);
    }
  }
  // A call can change no alpha while a level is still between two thresholds. The flag then drops
  // for one call and is raised again, because level and target still differ.
  if (!changed) mFadeFlags &= ~kFading;
}

// Prefers the instance's own colour array and makes it the current one; without it the model's
// colours are faded instead. The model's colour count limits the writes in both cases, and is 0
// without a model.
void FieldVtxColorMgr::calc(Q3DVertexBuffer* buffer) {
  if (buffer != nullptr && buffer->mVtxColArray[0] != nullptr) {
    calcColours(static_cast<std::uint8_t*>(buffer->mVtxColArray[0]), mModel != nullptr ? mModel->getColourCount() : 0);
    buffer->mCurrentVtxCol = buffer->mVtxColArray[0];
    return;
  }
  calcColours(mModel != nullptr && mModel->getColourCount() > 0 ? mModel->getColour(0) : nullptr,
              mModel != nullptr ? mModel->getColourCount() : 0);
}

}  // namespace Game
