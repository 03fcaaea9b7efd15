// Message and colour file parsing and the resource container's look-ups.
#include "Quarto/QMessage/QMessageResource.h"
#include "support/QSUBytes.h"

#include <cstring>

namespace QMessage {
namespace {

constexpr std::uint32_t kHeaderSize = 32;

std::uint32_t be16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] << 8 | p[1]); }
using qsu::be32;

bool neverLead(int) { return false; }
bool alwaysLead(int) { return true; }
bool shiftJisLead(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The block at the cursor: false (and the cursor at the end) when its
// type and size do not fit or its size leaves the file.
bool takeBlock(QGadget::binary::TParseCursor* cursor, const std::uint8_t* file, std::uint32_t fileSize,
               TBlockView* block) {
  const std::uint8_t* p = cursor->mData;
  const std::uint8_t* end = file + fileSize;
  if (p == nullptr || p < file || end - p < 8) {
    cursor->mData = end;
    return false;
  }
  const std::uint32_t size = be32(p + 4);
  if (size < 8 || size > static_cast<std::uint64_t>(end - p)) {
    cursor->mData = end;
    return false;
  }
  cursor->mData = p + size;
  *block = TBlockView{p, size};
  return true;
}

std::uint32_t clampCount(std::uint32_t count, std::uint32_t fileSize) {
  const std::uint32_t room = (fileSize - kHeaderSize) / 8;
  return count < room ? count : room;
}

}  // namespace

std::uint32_t TResource::getGroup() const {
  return mINF1.present() && mINF1.mSize >= 16 ? be16(mINF1.mData + 12) : 0xFFFFFFFFu;
}

std::uint32_t TResource::getMessageCount() const {
  return mINF1.present() && mINF1.mSize >= 16 ? be16(mINF1.mData + 8) : 0;
}

std::uint32_t TResource::getEntrySize() const {
  return mINF1.present() && mINF1.mSize >= 16 ? be16(mINF1.mData + 10) : 0;
}

const std::uint8_t* TResource::getMessageEntry(std::uint32_t index) const {
  const std::uint32_t entrySize = getEntrySize();
  if (index >= getMessageCount() || entrySize < 4) return nullptr;
  const std::uint64_t at = 16 + std::uint64_t{index} * entrySize;
  if (at + entrySize > mINF1.mSize) return nullptr;
  return mINF1.mData + at;
}

const char* TResource::getMessageText(std::uint32_t index, std::uint32_t* available) const {
  const std::uint8_t* entry = getMessageEntry(index);
  if (entry == nullptr || !mText.present()) return nullptr;
  const std::uint32_t offset = be32(entry);
  if (offset >= mText.mSize) return nullptr;
  if (available != nullptr) *available = mText.mSize - offset;
  return reinterpret_cast<const char*>(mText.mData + offset);
}

std::uint32_t TResource::getMessageIndexFromID(std::uint32_t a, std::uint32_t b, bool* valid) const {
  const std::uint32_t format = mMID1.present() && mMID1.mSize >= 12 ? mMID1.mData[11] : 0xFF;
  std::uint32_t id = 0xFFFFFFFFu;
  bool ok = false;
  switch (format) {
    case 0:
      id = a;
      ok = b == 0;
      break;
    case 1:
      id = a << 8 | (b & 0xFF);
      ok = a < (1u << 24) && b < 256;
      break;
    case 2:
      id = a << 16 | (b & 0xFFFF);
      ok = a < 65536 && b < 65536;
      break;
    case 3:
      id = a << 24 | (b & 0xFFFFFF);
      ok = a < 256 && b < (1u << 24);
      break;
    case 4:
      id = b;
      ok = a == 0;
      break;
    default: break;
  }
  if (valid != nullptr) *valid = ok;
  if (format > 4 || id == 0xFFFFFFFFu || mMID1.mSize < 16) return 0xFFFF;
  std::uint32_t count = be16(mMID1.mData + 8);
  const std::uint32_t room = (mMID1.mSize - 16) / 4;
  if (count > room) count = room;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (be32(mMID1.mData + 16 + 4 * i) == id) return i;
  }
  return 0xFFFF;
}

TResourceContainer::TCResource::~TCResource() = default;

TResource* TResourceContainer::TCResource::Do_create() { return new TResource(); }

void TResourceContainer::TCResource::Do_destroy(TResource* resource) { delete resource; }

void TResourceContainer::TCResource::append(TResource* resource) {
  resource->mNext = nullptr;
  resource->mPrev = mTail;
  if (mTail != nullptr) {
    mTail->mNext = resource;
  } else {
    mHead = resource;
  }
  mTail = resource;
  ++mCount;
}

void TResourceContainer::TCResource::remove(TResource* resource) {
  if (resource->mPrev != nullptr) {
    resource->mPrev->mNext = resource->mNext;
  } else {
    mHead = resource->mNext;
  }
  if (resource->mNext != nullptr) {
    resource->mNext->mPrev = resource->mPrev;
  } else {
    mTail = resource->mPrev;
  }
  resource->mNext = resource->mPrev = nullptr;
  --mCount;
}

TResourceContainer::~TResourceContainer() { destroyResources(); }

void TResourceContainer::setEncoding(std::uint8_t encoding) {
  mEncoding = encoding;
  switch (encoding) {
    case 1: mLeadByte = &neverLead; break;
    case 2: mLeadByte = &alwaysLead; break;
    case 3: mLeadByte = &shiftJisLead; break;
    default: mLeadByte = nullptr; break;
  }
}

TResource* TResourceContainer::findResource(std::uint32_t group) const {
  for (TResource* r = mResources.begin(); r != nullptr; r = r->mNext) {
    if (r->getGroup() == (group & 0xFFFF)) return r;
  }
  return nullptr;
}

const char* TResourceContainer::getMessageText(std::uint32_t code, std::uint32_t* available) const {
  const TResource* r = findResource(code >> 16);
  return r != nullptr ? r->getMessageText(code & 0xFFFF, available) : nullptr;
}

const std::uint8_t* TResourceContainer::getColour(std::uint32_t number) const {
  if (!mCLT1.present() || mCLT1.mSize < 12) return nullptr;
  if (number >= (mCLT1.mSize - 12) / 4) return nullptr;
  return mCLT1.mData + 12 + 4 * number;
}

void TResourceContainer::destroyResources() {
  while (TResource* r = mResources.begin()) {
    mResources.remove(r);
    mResources.Do_destroy(r);
  }
}

TReference::~TReference() = default;
const char* TReference::getString(std::uint32_t) const { return nullptr; }

TParse::~TParse() = default;

bool TParse::parse(const std::uint8_t* data, std::uint32_t size, std::uint32_t flags) {
  if (data == nullptr || mContainer == nullptr) return false;
  mFile = data;
  mFileSize = size;
  mResource = nullptr;
  QGadget::binary::TParseCursor cursor{data};
  const bool ok = TParse_header_block::parse(&cursor, flags);
  mFile = nullptr;
  mFileSize = 0;
  mResource = nullptr;
  return ok;
}

bool TParse::parseHeader(QGadget::binary::TParseCursor* cursor, std::uint32_t* blockCount, std::uint32_t flags) {
  *blockCount = 0;
  const std::uint8_t* p = cursor->mData;
  if (p != mFile || mFileSize < kHeaderSize) return false;
  const std::uint32_t count = be32(p + 12);
  *blockCount = clampCount(count, mFileSize);
  cursor->mData = p + kHeaderSize;
  if (std::memcmp(p, "MESG", 4) != 0 || std::memcmp(p + 4, "bmg1", 4) != 0) {
    *blockCount = 0;
    return false;
  }
  if (count > *blockCount) return false;  // more blocks than the file can hold
  const std::uint8_t encoding = p[16];
  if (encoding != 0) {
    if (mContainer->mEncoding != 0 && mContainer->mEncoding != encoding) {
      *blockCount = 0;
      return false;
    }
    mContainer->setEncoding(encoding);
  }
  if ((flags & kHeaderOnly) != 0) {
    *blockCount = 0;
    return true;
  }
  mResource = mContainer->mResources.Do_create();
  if (mResource == nullptr) {
    *blockCount = 0;
    return (flags & kReplaceColours) != 0;
  }
  mContainer->mResources.append(mResource);
  mResource->mHeader = p;
  return true;
}

bool TParse::parseBlock(QGadget::binary::TParseCursor* cursor, void*, std::uint32_t flags) {
  TBlockView block;
  if (!takeBlock(cursor, mFile, mFileSize, &block)) return false;
  if (mResource == nullptr) return false;
  const std::uint32_t type = be32(block.mData);
  switch (type) {
    case 0x494E4631u:  // "INF1"
      if (block.mSize < 16) return false;
      mResource->mINF1 = block;
      return true;
    case 0x44415431u:  // "DAT1"
      mResource->mText = TBlockView{block.mData + 8, block.mSize - 8};
      if ((flags & kReplaceGroup) != 0 && mResource->mINF1.present()) {
        const std::uint32_t group = mResource->getGroup();
        TResource* r = mContainer->mResources.begin();
        while (r != nullptr && r != mResource) {
          TResource* next = r->mNext;
          if (r->getGroup() == group) {
            mContainer->mResources.remove(r);
            mContainer->mResources.Do_destroy(r);
          }
          r = next;
        }
      }
      return true;
    case 0x53545231u:  // "STR1"
      mResource->mStrings = TBlockView{block.mData + 8, block.mSize - 8};
      return true;
    case 0x4D494431u:  // "MID1"
      if (block.mSize < 16) return false;
      mResource->mMID1 = block;
      return true;
    default: return (flags & kAcceptUnknown) != 0;
  }
}

TParse_color::~TParse_color() = default;

bool TParse_color::parse(const std::uint8_t* data, std::uint32_t size, std::uint32_t flags) {
  if (data == nullptr || mContainer == nullptr) return false;
  mFile = data;
  mFileSize = size;
  QGadget::binary::TParseCursor cursor{data};
  const bool ok = TParse_header_block::parse(&cursor, flags);
  mFile = nullptr;
  mFileSize = 0;
  return ok;
}

bool TParse_color::parseHeader(QGadget::binary::TParseCursor* cursor, std::uint32_t* blockCount,
                               std::uint32_t flags) {
  *blockCount = 0;
  const std::uint8_t* p = cursor->mData;
  if (p != mFile || mFileSize < kHeaderSize) return false;
  if (std::memcmp(p, "MGCL", 4) != 0 || std::memcmp(p + 4, "bmc1", 4) != 0) return false;
  if (mContainer->mColourHeader != nullptr && (flags & kReplaceColours) == 0) return false;
  const std::uint32_t count = be32(p + 12);
  *blockCount = clampCount(count, mFileSize);
  cursor->mData = p + kHeaderSize;
  mContainer->mColourHeader = p;
  mContainer->mCLT1 = TBlockView{};
  return count <= *blockCount;
}

bool TParse_color::parseBlock(QGadget::binary::TParseCursor* cursor, void*, std::uint32_t flags) {
  TBlockView block;
  if (!takeBlock(cursor, mFile, mFileSize, &block)) return false;
  if (be32(block.mData) == 0x434C5431u) {  // "CLT1"
    if (block.mSize < 12) return false;
    mContainer->mCLT1 = block;
    return true;
  }
  return (flags & kHeaderOnly) != 0;
}

}  // namespace QMessage
