// The function-value block parser, its factory, objects and control.
#include "Quarto/QStudio/QStudioFvb.h"

#include <cstdint>
#include <cstring>
#include <span>

#include "qstl/convert/function_values.h"
#include "support/QSUBytes.h"

namespace QStudio::fvb {
namespace {

// The header is the "FVB" tag, a byte-order mark at 4, a version at 6 and the block count at 12.
// The first block starts right behind these 16 bytes.
constexpr std::uint32_t kHeaderSize = 16;

// Block heads and paragraph headers are still read big-endian after the conversion, through be16
// and be32. The host readers below are for paragraph contents, so mixing the two families up swaps
// bytes.
std::uint32_t be16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] << 8 | p[1]); }
using qsu::be32;
// Paragraph contents are host order after conversion.
using qsu::host16;
using qsu::host32;
using qsu::hostF32;
const float* floats(const std::uint8_t* p) { return reinterpret_cast<const float*>(p); }
// Float tables are read in place. A block whose size is no multiple of four
// moves every later block off the 4-byte boundary, where its tables cannot
// be read as floats: such a table is refused.
bool onFloatBoundary(const std::uint8_t* p) { return reinterpret_cast<std::uintptr_t>(p) % alignof(float) == 0; }

// The next paragraph at `at` inside a block ending at `end`: false when its
// header or data would leave the block.
bool readParagraph(const std::uint8_t* at, const std::uint8_t* end, TParagraph* out, const std::uint8_t** next) {
  // Lengths are compared as what remains before `end`, so no pointer is formed beyond the block
  // before its size is known to fit.
  if (end - at < 4) return false;
  std::uint32_t size;
  std::uint32_t type;
  const std::uint8_t* data;
  // The top bit of the first byte picks the header form. Clear means 16-bit size and type: 00 08
  // 00 12 is 8 bytes of type 18. Set means a 31-bit size and a 32-bit type: 80 01 00 00 gives a
  // size of 65536 once the flag is masked off.
  if ((at[0] & 0x80) == 0) {
    size = be16(at);
    type = be16(at + 2);
    data = at + 4;
  } else {
    if (end - at < 8) return false;
    size = (be16(at) & 0x7FFF) << 16 | be16(at + 2);
    type = be32(at + 4);
    data = at + 8;
  }
  if (static_cast<std::uint64_t>(end - data) < size) return false;
  out->mType = type;
  out->mData = data;
  out->mSize = size;
  // Data is padded to four bytes, so a size of 5 moves on by 8. The last paragraph may lack its
  // padding: `next` then stops at `end`.
  const std::uint64_t padded = (std::uint64_t{size} + 3) & ~std::uint64_t{3};
  *next = static_cast<std::uint64_t>(end - data) < padded ? end : data + padded;
  return true;
}

}  // namespace

// The identifier is held as a pointer and a length with no copy made here, so the memory it points
// to has to outlive the object.
TObject::TObject(const TBlock& block, TFunctionValue* value)
    : mIdentifier(block.identifier()), mIdentifierLength(block.identifierLength()), mFunctionValue(value) {}

TObject::~TObject() = default;

// The third word is handed over both as an integer and as a float, leaving the choice to the
// operation. The second word is not read.
bool TObject_composite::prepareData(const TParagraph& p, TControl*) {
  if (p.mSize < 12) return false;
  mValue.setOperation(host32(p.mData), host32(p.mData + 8), hostF32(p.mData + 8));
  return true;
}

bool TObject_constant::prepareData(const TParagraph& p, TControl*) {
  if (p.mSize < 4) return false;
  mValue.mValue = hostF32(p.mData);
  return true;
}

bool TObject_transition::prepareData(const TParagraph& p, TControl*) {
  if (p.mSize < 8) return false;
  mValue.mBefore = hostF32(p.mData);
  mValue.mAfter = hostF32(p.mData + 4);
  return true;
}

bool TObject_list::prepareData(const TParagraph& p, TControl*) {
  if (p.mSize < 8) return false;
  const std::uint32_t count = host32(p.mData + 4);
  // Dividing the space instead of multiplying the count keeps a huge count from wrapping past the
  // check. A 20-byte paragraph has room for (20 - 8) / 4 = 3 samples.
  if (count > (p.mSize - 8) / 4 || !onFloatBoundary(p.mData + 8)) return false;
  mValue.mStep = hostF32(p.mData);
  mValue.mCount = count;
  // The samples stay in the resource, so its buffer must live as long as this object is evaluated.
  mValue.mSamples = floats(p.mData + 8);
  return true;
}

bool TObject_list_parameter::prepareData(const TParagraph& p, TControl*) {
  if (p.mSize < 4) return false;
  const std::uint32_t count = host32(p.mData);
  // The count is in pairs of floats, 8 bytes each: 28 bytes hold at most 3 pairs.
  if (count > (p.mSize - 4) / 8 || !onFloatBoundary(p.mData + 4)) return false;
  mValue.setData(floats(p.mData + 4), count);
  return true;
}

bool TObject_hermite::prepareData(const TParagraph& p, TControl*) {
  if (p.mSize < 4) return false;
  // One word packs both numbers: the top four bits are the floats per key, the low 28 the key
  // count. 0x40000002 means 2 keys of 4 floats, which needs 4 + 32 = 36 bytes. Testing the stride
  // first also keeps the division below from dividing by zero.
  const std::uint32_t word = host32(p.mData);
  const std::uint32_t count = word & 0x0FFFFFFF;
  const std::uint32_t stride = word >> 28;
  if (stride != 3 && stride != 4) return false;
  if (count > (p.mSize - 4) / (4 * stride) || !onFloatBoundary(p.mData + 4)) return false;
  mValue.setData(floats(p.mData + 4), count, stride);
  return true;
}

TFactory::~TFactory() = default;

// The caller owns the result and gives it back through destroy, unless it passes it on to a
// control. An unknown kind gives null, which parseBlock treats as an error or not depending on its
// flags.
TObject* TFactory::create(const TBlock& block) {
  switch (block.kind()) {
    case TFunctionValue::kComposite: return new TObject_composite(block);
    case TFunctionValue::kConstant: return new TObject_constant(block);
    case TFunctionValue::kTransition: return new TObject_transition(block);
    case TFunctionValue::kList: return new TObject_list(block);
    case TFunctionValue::kListParameter: return new TObject_list_parameter(block);
    case TFunctionValue::kHermite: return new TObject_hermite(block);
    default: return nullptr;
  }
}

void TFactory::destroy(TObject* object) { delete object; }

TControl::~TControl() = default;

// Appending at the tail keeps parse order, which is what findObjectByIndex counts by. The object
// must not be in a list already, since its link is cleared here.
void TControl::appendObject(TObject* object) {
  if (object == nullptr) return;
  object->mNext = nullptr;
  if (mTail != nullptr) {
    mTail->mNext = object;
  } else {
    mHead = object;
  }
  mTail = object;
  ++mCount;
}

// The first match wins, so among objects with equal identifiers the earliest is found. A length of
// 0 matches the first object without an identifier and never reads `identifier`.
TObject* TControl::findObject(const char* identifier, std::uint32_t length) const {
  for (TObject* o = mHead; o != nullptr; o = o->mNext) {
    if (o->mIdentifierLength != length) continue;
    if (length == 0 || std::memcmp(o->mIdentifier, identifier, length) == 0) return o;
  }
  return nullptr;
}

TObject* TControl::findObjectByIndex(std::uint32_t index) const {
  if (index >= mCount) return nullptr;
  TObject* o = mHead;
  for (std::uint32_t i = 0; i < index; ++i) o = o->mNext;
  return o;
}

// The list is emptied before anything is freed, and each link is read before its object goes.
// Objects return through the factory if one is set, to match its create.
void TControl::destroyObjects() {
  TObject* o = mHead;
  mHead = mTail = nullptr;
  mCount = 0;
  while (o != nullptr) {
    TObject* next = o->mNext;
    if (mFactory != nullptr) {
      mFactory->destroy(o);
    } else {
      delete o;
    }
    o = next;
  }
}

TParse::~TParse() = default;

bool TParse::parse(std::uint8_t* data, std::uint32_t size, std::uint32_t flags) {
  // Paragraph contents are read in place as 32-bit numbers.
  if (data == nullptr || reinterpret_cast<std::uintptr_t>(data) % 4 != 0) return false;
  // parseHeader and parseBlock check their bounds against these two members, which are valid just
  // for the length of this call. The buffer itself is rewritten by the conversion and must outlive
  // the objects, whose float tables point into it.
  mResource = data;
  mResourceSize = size;
  QGadget::binary::TParseCursor cursor{data};
  const bool ok = TParse_header_block::parse(&cursor, flags);
  mResource = nullptr;
  mResourceSize = 0;
  return ok;
}

bool TParse::parseHeader(QGadget::binary::TParseCursor* cursor, std::uint32_t* blockCount, std::uint32_t) {
  *blockCount = 0;
  const std::uint8_t* p = cursor->mData;
  if (mResource == nullptr || p != mResource || mResourceSize < kHeaderSize) return false;
  // These checks come before the conversion, so a buffer of another format is turned down
  // unchanged.
  if (std::memcmp(p, "FVB\0", 4) != 0 || p[4] != 0xFE || p[5] != 0xFF) return false;
  const std::uint32_t version = be16(p + 6);
  if (version < 2 || version > 256) return false;
  // A resource the converter refuses (a block or paragraph outside it)
  // reports no blocks: its contents are still in disc order.
  if (!qstl::byteswap::convert_function_values(std::span<std::uint8_t>(mResource, mResourceSize)).ok()) return false;
  // Every block holds at least its 8-byte head, so no more fit than that.
  const std::uint32_t room = (mResourceSize - kHeaderSize) / 8;
  // The count is capped by what could fit: a 64-byte resource has room for (64 - 16) / 8 = 6
  // blocks, even if it claims 100.
  const std::uint32_t count = be32(p + 12);
  *blockCount = count < room ? count : room;
  cursor->mData = p + kHeaderSize;
  return true;
}

bool TParse::parseBlock(QGadget::binary::TParseCursor* cursor, void*, std::uint32_t flags) {
  const std::uint8_t* p = cursor->mData;
  const std::uint8_t* end = mResource + mResourceSize;
  if (p == nullptr || p < mResource || end - p < 8) {
    cursor->mData = end;
    return false;
  }
  const std::uint32_t size = be32(p);
  TBlock block{p, size};
  // A block smaller than its head and identifier, or leaving the resource,
  // ends the walk: nothing after it can be found.
  if (size < 8 || size > static_cast<std::uint64_t>(end - p) || block.paragraphStart() > size) {
    cursor->mData = end;
    return false;
  }
  // The cursor moves on before the block is looked at, so a skipped or refused block still leaves
  // it at the next one.
  cursor->mData = p + size;

  // With kSkipKnownIdentifier a block whose identifier the control already has is passed over, and
  // that counts as success. Without it a duplicate is appended, though findObject keeps returning
  // the earlier one.
  if ((flags & kSkipKnownIdentifier) != 0) {
    if ((flags & kSkipBlock) != 0 || mControl->findObject(block.identifier(), block.identifierLength()) != nullptr) {
      return true;
    }
  } else if ((flags & kSkipBlock) != 0) {
    return true;
  }
  TFactory* factory = mControl->getFactory();
  if (factory == nullptr) return false;
  TObject* object = factory->create(block);
  if (object == nullptr) return (flags & kIgnoreUnknownKind) != 0;
  // The object joins the control after its block is read. References are looked up in the control,
  // so a block can refer to earlier objects but not to itself or later ones, and no cycle can
  // form.
  if (!readBlock(block, object)) {
    factory->destroy(object);
    return false;
  }
  mControl->appendObject(object);
  return true;
}

bool TParse::readBlock(const TBlock& block, TObject* object) {
  TFunctionValue* value = object->getFunctionValue();
  TFunctionValueAttribute_refer* refer;
  TFunctionValueAttribute_range* range;
  TFunctionValueAttribute_interpolate* interpolate;
  // Any of the three may come back null for a kind that lacks the attribute; its paragraphs are
  // then ignored.
  value->getAttributeSet(&refer, &range, &interpolate);

  const std::uint8_t* end = block.mData + block.mSize;
  const std::uint8_t* at = block.mData + block.paragraphStart();
  TParagraph paragraph;
  while (at < end) {
    const std::uint8_t* next;
    // Type 0 ends the block. A paragraph that does not fit ends it too without failing it: what
    // was read so far is kept and prepared.
    if (!readParagraph(at, end, &paragraph, &next) || paragraph.mType == 0) break;
    at = next;
    const std::uint8_t* d = paragraph.mData;
    const std::uint32_t n = paragraph.mSize;
    switch (paragraph.mType) {
      case 1:
        if (n != 0 && !object->prepareData(paragraph, mControl)) return false;
        break;
      case 16:
        if (refer == nullptr || n < 4) break;
        {
          const std::uint32_t count = host32(d);
          std::uint32_t offset = 4;
          // Each entry is a length, the identifier and padding to four bytes: a length of 5 takes
          // 4 + 8 = 12 bytes. `offset` never exceeds `n`, so the unsigned subtractions cannot
          // wrap. An identifier that is not found is left out, and later references close up.
          for (std::uint32_t i = 0; i < count && n - offset >= 4; ++i) {
            const std::uint32_t length = host32(d + offset);
            offset += 4;
            if (length > n - offset) break;
            TObject* found = mControl->findObject(reinterpret_cast<const char*>(d + offset), length);
            if (found != nullptr && !refer->append(found->getFunctionValue())) return false;
            const std::uint64_t padded = (std::uint64_t{length} + 3) & ~std::uint64_t{3};
            offset = padded > n - offset ? n : offset + static_cast<std::uint32_t>(padded);
          }
        }
        break;
      case 17:
        if (refer == nullptr || n < 4) break;
        {
          const std::uint32_t count = host32(d);
          for (std::uint32_t i = 0; i < count && i < (n - 4) / 4; ++i) {
            // The index counts objects in the control, not blocks in the resource: skipped blocks
            // take no number, and objects from before this parse do.
            TObject* found = mControl->findObjectByIndex(host32(d + 4 + 4 * i));
            if (found != nullptr && !refer->append(found->getFunctionValue())) return false;
          }
        }
        break;
      case 18:
        if (range != nullptr && n >= 8) range->setRange(hostF32(d), hostF32(d + 4));
        break;
      case 19:
        if (range != nullptr && n >= 4) range->mProgress = static_cast<std::uint8_t>(host32(d) & 0xFF);
        break;
      case 20:
        if (range != nullptr && n >= 4) range->mAdjust = static_cast<std::uint8_t>(host32(d) & 0xFF);
        break;
      case 21:
        if (range != nullptr && n >= 4) {
          range->mOutsideBefore = host16(d);
          range->mOutsideAfter = host16(d + 2);
        }
        break;
      case 22:
        if (interpolate != nullptr && n >= 4) interpolate->mType = host32(d);
        break;
      default: break;
    }
  }
  // prepare runs after all paragraphs so that it sees the data and references together. A value
  // over the cost or depth limit is refused, and parseBlock destroys its object.
  value->prepare();
  return value->mCost <= kMaxEvaluationCost && value->mDepth <= kMaxEvaluationDepth;
}

}  // namespace QStudio::fvb
