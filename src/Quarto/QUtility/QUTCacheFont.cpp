// The cache font: FONT tables in main memory, glyph sheets in ARAM, and a
// page cache that brings sheets back on demand.
#include "Quarto/QUtility/QUTCacheFont.h"

#include <cstring>

#include "QUTFontBlocks.h"

#include "Quarto/QKernel/QKRAram.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "Quarto/QUtility/QUTException.h"
#include "qstl/convert/font.h"

namespace {

// Loads a FONT resource, keeps its info, width and map blocks in main memory, moves the glyph
// sheets to ARAM, and copies sheets back into a fixed set of pages when glyphs are needed. Loading
// goes through the blocks twice: first to measure, then, once the buffers exist, to copy. A
// failure at any step frees what was already allocated. Each page waits in the free list or sits
// in the used list, whose front is the newest page and whose tail is evicted first. Lookups search
// the used pages before they load anything.
constexpr std::uint32_t kTagInf1 = 0x494E4631;
constexpr std::uint32_t kTagWid1 = 0x57494431;
constexpr std::uint32_t kTagGly1 = 0x474C5931;
constexpr std::uint32_t kTagMap1 = 0x4D415031;

// Copied byte by byte because a block may start at any alignment. The value is taken in the
// machine's own order, so the resource must have been converted first.
std::uint32_t fontU32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
std::uint16_t fontU16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
// Rounds up to a multiple of 32: 33 becomes 64, while 0 and 32 stay as they are.
std::uint32_t fontRound32(std::uint32_t n) { return (n + 31u) & ~31u; }

// Walks the blocks of a converted FONT resource, each checked against the
// resource's size; stops at the first block that does not fit.
template <typename Visit>
void forEachBlock(const std::uint8_t* font, std::uint32_t size, Visit visit) {
  if (size < 32) return;
  const std::uint32_t count = fontU32(font + 12);
  std::uint32_t at = 32;
  for (std::uint32_t i = 0; i < count; ++i) {
    // at never exceeds size here, so the subtraction cannot wrap.
    if (size - at < 8) return;
    const std::uint32_t blockSize = fontU32(font + at + 4);
    // A block must cover its own 8-byte head, which also guarantees that the walk moves forward.
    if (blockSize < 8 || blockSize > size - at) return;
    visit(fontU32(font + at), font + at, blockSize);
    at += blockSize;
    if (at >= size) return;
  }
}

}  // namespace

QUTCacheFont::QUTCacheFont(std::uint8_t* resource, std::uint32_t resourceSize,
                           std::uint32_t cacheSize, QKRHeap* heap) {
  if (!setResource(resource, resourceSize, nullptr, cacheSize, heap)) freeBuffers();
}

QUTCacheFont::~QUTCacheFont() { freeBuffers(); }

// Also serves as the reset before a new resource, so every pointer and total is cleared. The page
// lists point into the cache and have to be dropped along with it.
void QUTCacheFont::freeBuffers() {
  auto release = [](auto*& p) {
    if (p != nullptr) QKRHeap::freeFromAnyHeap(p);
    p = nullptr;
  };
  release(mInfoCopy);
  release(mWidthArea);
  release(mGlyphArea);
  release(mMapArea);
  release(mGlyphPayload);
  // A buffer passed in by the caller is not released, only forgotten.
  if (mOwnsCache) release(mCache);
  mCache = nullptr;
  mOwnsCache = false;
  QKRDelete(mAramBlock);
  mAramBlock = nullptr;
  mUsedHead = mUsedTail = mFreeHead = mFreeTail = nullptr;
  mBoundPage = nullptr;
  mPageCount = 0;
  mTotalWidth = mTotalMap = mTotalAram = mMaxSheetSize = 0;
  freeTables();
  mValid = false;
}

bool QUTCacheFont::setResource(std::uint8_t* resource, std::uint32_t resourceSize,
                               void* cacheBuffer, std::uint32_t cacheSize, QKRHeap* heap) {
  freeBuffers();
  resetState();
  if (resource == nullptr) return false;
  const std::uint8_t* font = qstl::byteswap::convert_font(resource, resourceSize);
  // The conversion has to leave the data where it was, because the later steps walk the caller's
  // buffer. The caller's bytes are therefore rewritten.
  if (font == nullptr || font != resource) return false;
  mResource = resource;
  mResourceSize = resourceSize;
  mHeap = heap;
  mValid = true;
  // The order matters: the totals size the buffers, and the buffers and tables must exist before
  // setBlocks() fills them.
  if (!measureResource() || !allocBuffers(cacheBuffer, cacheSize) || !allocBlockTables() ||
      !setBlocks()) {
    freeBuffers();
    return false;
  }
  return true;
}

bool QUTCacheFont::measureResource() {
  bool ok = true;
  forEachBlock(mResource, mResourceSize, [&](std::uint32_t tag, const std::uint8_t* block,
                                             std::uint32_t size) {
    if (!ok) return;
    if (!qut_font::checkBlock("QUTCacheFont", tag, block, size)) {
      ok = false;
      return;
    }
    switch (tag) {
      case kTagInf1: break;
      case kTagGly1:
        if (size >= 32) {
          ++mGlyphCount;
          // Each block's sheets are rounded up on their own, just as setBlocks() moves its ARAM
          // address on, so the total matches what is written.
          mTotalAram += fontRound32(size - 32);
          const std::uint32_t sheet = fontRound32(fontU32(block + 16));
          if (sheet > mMaxSheetSize) mMaxSheetSize = sheet;
        }
        break;
      case kTagWid1: ++mWidthCount; mTotalWidth += size; break;
      case kTagMap1: ++mMapCount; mTotalMap += size; break;
      default: QUTReport("QUTCacheFont: Unknown data block\n"); break;
    }
    // The counts are 16-bit fields: a resource with more blocks is refused.
    if (mGlyphCount == 0xFFFF || mWidthCount == 0xFFFF || mMapCount == 0xFFFF) {
      QUTReport("QUTCacheFont: FONT resource has more than 65534 blocks of one kind\n");
      ok = false;
    }
  });
  return ok;
}

bool QUTCacheFont::allocBuffers(void* cacheBuffer, std::uint32_t cacheSize) {
  mInfoCopy = static_cast<std::uint8_t*>(QKRHeap::alloc(32, 0, mHeap));
  if (mInfoCopy == nullptr) return false;
  std::memset(mInfoCopy, 0, 32);
  if (mTotalWidth != 0 && (mWidthArea = static_cast<std::uint8_t*>(QKRHeap::alloc(mTotalWidth, 0, mHeap))) == nullptr) return false;
  if (mGlyphCount != 0) {
    mGlyphArea = static_cast<std::uint8_t*>(QKRHeap::alloc(32 * mGlyphCount, 0, mHeap));
    mGlyphPayload = static_cast<std::uint32_t*>(QKRHeap::alloc(4 * mGlyphCount, 0, mHeap));
    QKRAramHeap* aram = QKRAram::getAramHeap();
    if (mGlyphArea == nullptr || mGlyphPayload == nullptr || aram == nullptr) return false;
    mAramBlock = aram->alloc(mTotalAram, false);
    if (mAramBlock == nullptr) return false;
  }
  if (mMapCount != 0) {
    mMapArea = static_cast<std::uint8_t*>(QKRHeap::alloc(mTotalMap, 0, mHeap));
    if (mMapArea == nullptr) return false;
  }
  // Every page is a descriptor followed by room for the largest sheet, so any sheet fits any page.
  mPageSize = mMaxSheetSize + static_cast<std::uint32_t>(sizeof(GlyphPage));
  if (mPageSize > cacheSize) return false;
  // Bytes that do not make a whole page stay unused: a page size of 9000 and a cache of 20000 give
  // 2 pages. The check above ensures at least one.
  mPageCount = cacheSize / mPageSize;
  if (cacheBuffer != nullptr) {
    // The caller's buffer must hold cacheSize bytes and outlast its use by this font.
    mCache = static_cast<std::uint8_t*>(cacheBuffer);
    mOwnsCache = false;
  } else {
    mCache = static_cast<std::uint8_t*>(QKRHeap::alloc(mPageCount * mPageSize, 32, mHeap));
    if (mCache == nullptr) return false;
    mOwnsCache = true;
  }
  initPageList();
  return true;
}

bool QUTCacheFont::allocBlockTables() {
  const std::uint32_t tables = std::uint32_t{mWidthCount} + mGlyphCount + mMapCount;
  if (tables == 0) return true;
  mBlockTable = static_cast<const std::uint8_t**>(
      QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(void*)) * tables, 0, mHeap));
  if (mBlockTable == nullptr) return false;
  // One allocation is split into three runs: widths, glyphs, maps. With 2 widths and 1 glyph
  // block, the maps start at entry 3. The three pointers are parts of one block and cannot be
  // freed singly.
  const std::uint8_t** next = mBlockTable;
  if (mWidthCount != 0) mWidths = next, next += mWidthCount;
  if (mGlyphCount != 0) mGlyphs = next, next += mGlyphCount;
  if (mMapCount != 0) mMaps = next;
  return true;
}

bool QUTCacheFont::setBlocks() {
  std::uint32_t width = 0;
  std::uint32_t map = 0;
  std::uint32_t glyph = 0;
  std::uint32_t widthIndex = 0;
  std::uint32_t mapIndex = 0;
  std::uint32_t aramAddress = mAramBlock != nullptr ? mAramBlock->getAddress() : 0;
  // Starts at the highest code and is lowered by each map block, so it stays 0xFFFF when there are
  // none.
  mSmallestFirstCode = 0xFFFF;
  mInfo = mInfoCopy;
  // Gives a lead-byte test even to a font without an info block, which would otherwise replace it
  // below.
  mLeadByte = qut_font::leadByteTest(0);
  bool ok = true;
  forEachBlock(mResource, mResourceSize, [&](std::uint32_t tag, const std::uint8_t* block,
                                             std::uint32_t size) {
    if (!ok) return;
    switch (tag) {
      case kTagInf1:
        std::memset(mInfoCopy, 0, 32);
        // A short info block is padded with zeros by the memset above. If there are several, the
        // last one wins.
        std::memcpy(mInfoCopy, block, size < 32 ? size : 32);
        mLeadByte = qut_font::leadByteTest(fontU16(mInfoCopy + 8));
        break;
      case kTagWid1:
        std::memcpy(mWidthArea + width, block, size);
        mWidths[widthIndex++] = mWidthArea + width;
        width += size;
        break;
      case kTagMap1: {
        std::uint8_t* copy = mMapArea + map;
        std::memcpy(copy, block, size);
        map += size;
        mMaps[mapIndex++] = copy;
        if (fontU16(copy + 10) < mSmallestFirstCode) mSmallestFirstCode = fontU16(copy + 10);
        break;
      }
      case kTagGly1: {
        std::uint8_t* header = mGlyphArea + 32 * glyph;
        std::memcpy(header, block, 32);
        const std::uint32_t payload = fontRound32(size - 32);
        // The sheets go through an aligned staging block: the resource's
        // own alignment is whatever the file gave.
        auto* staging = static_cast<std::uint8_t*>(QKRHeap::alloc(payload, -32, mHeap));
        if (staging == nullptr) {
          ok = false;
          return;
        }
        std::memcpy(staging, block + 32, size - 32);
        // The transfer covers the rounded size, so the tail is cleared first. A block of 132 bytes
        // has 100 bytes of sheets, a payload of 128 and 28 zeros.
        std::memset(staging + (size - 32), 0, payload - (size - 32));
        std::uint32_t moved = 0;
        if (QKRAram::copyToAram(staging, aramAddress, payload, 0, 0, mHeap, -1, &moved) == nullptr ||
            moved != payload) {
          QUTException::panic("src/Quarto/QUtility/QUTCacheFont", 477, "%s",
                              "trouble occurred in QKRMainRamToAram.");
        }
        QKRHeap::freeFromAnyHeap(staging);
        // The ARAM address takes the place of the tag in the first four bytes of the header copy;
        // loadPageFromAram() reads it from there.
        std::memcpy(header, &aramAddress, 4);
        mGlyphs[glyph] = header;
        // The size without padding is kept, as the limit for which sheets really exist.
        mGlyphPayload[glyph] = size - 32;
        aramAddress += payload;
        ++glyph;
        break;
      }
      default:
        QUTReport("Unknown data block\n");
        break;
    }
  });
  return ok;
}

void QUTCacheFont::initPageList() {
  mUsedHead = mUsedTail = nullptr;
  mFreeHead = mFreeTail = nullptr;
  GlyphPage* prev = nullptr;
  for (std::uint32_t i = 0; i < mPageCount; ++i) {
    auto* page = reinterpret_cast<GlyphPage*>(mCache + i * mPageSize);
    // Clears the descriptor alone; the image is cleared when a sheet is loaded.
    std::memset(page, 0, sizeof(GlyphPage));
    page->mPrev = prev;
    page->mNext = nullptr;
    if (prev != nullptr) prev->mNext = page; else mFreeHead = page;
    prev = page;
  }
  mFreeTail = prev;
}

// Takes a free page first, then the unlocked page nearest the tail of the used list. The page
// returned is in neither list until loadPageFromAram() puts it at the front. Null means that every
// page is locked.
QUTCacheFont::GlyphPage* QUTCacheFont::takeBlankPage() {
  if (GlyphPage* page = mFreeHead) {
    mFreeHead = page->mNext;
    if (mFreeHead != nullptr) mFreeHead->mPrev = nullptr; else mFreeTail = nullptr;
    return page;
  }
  for (GlyphPage* page = mUsedTail; page != nullptr; page = page->mPrev) {
    if (page->mLock != 0) continue;
    unlinkPage(page);
    ++mEvictions;
    return page;
  }
  return nullptr;
}

void QUTCacheFont::pushPageFront(GlyphPage* page) {
  page->mPrev = nullptr;
  page->mNext = mUsedHead;
  if (mUsedHead != nullptr) mUsedHead->mPrev = page; else mUsedTail = page;
  mUsedHead = page;
}

// Meant for pages in the used list: a page without a neighbour on one side moves that list's head
// or tail.
void QUTCacheFont::unlinkPage(GlyphPage* page) {
  if (page->mPrev != nullptr) page->mPrev->mNext = page->mNext; else mUsedHead = page->mNext;
  if (page->mNext != nullptr) page->mNext->mPrev = page->mPrev; else mUsedTail = page->mPrev;
  page->mPrev = page->mNext = nullptr;
}

// On entry the glyph is counted from the block's first glyph, on return from the sheet's first.
void QUTCacheFont::loadPageFromAram(std::uint32_t block, GlyphPage* page, int* glyph,
                                    int* sheetOut) {
  const std::uint8_t* header = mGlyphArea + 32 * block;
  page->mFirstGlyph = fontU16(header + 8);
  page->mLastGlyph = fontU16(header + 10);
  page->mCellWidth = fontU16(header + 12);
  page->mCellHeight = fontU16(header + 14);
  page->mSheetSize = fontU32(header + 16);
  page->mFormat = fontU16(header + 20);
  page->mPerRow = fontU16(header + 22);
  page->mRows = fontU16(header + 24);
  page->mSheetWidth = fontU16(header + 26);
  page->mSheetHeight = fontU16(header + 28);
  page->mLock = 0;
  pushPageFront(page);
  // At least 1, so that an empty grid does not divide by zero.
  const int perSheet = page->mPerRow * page->mRows > 0 ? page->mPerRow * page->mRows : 1;
  const int sheet = *glyph / perSheet;
  const int first = page->mFirstGlyph + sheet * perSheet;
  // The page's range is narrowed to this one sheet, so findPage() will not match it for the
  // block's other sheets. With 16 glyphs a sheet, a block starting at 100 and glyph 35, the sheet
  // is 2, the range 132 to 147 and the remaining index 3. The block's last glyph may cut the range
  // short.
  page->mFirstGlyph = static_cast<std::uint16_t>(first);
  const int last = first + perSheet - 1;
  if (last < page->mLastGlyph) page->mLastGlyph = static_cast<std::uint16_t>(last);
  *sheetOut = sheet;
  *glyph -= sheet * perSheet;
  // Only sheets the block really holds come back; a short block leaves the
  // page's image cleared.
  const std::uint64_t offset = std::uint64_t{static_cast<std::uint32_t>(sheet)} * page->mSheetSize;
  std::uint8_t* image = page->getImage();
  std::memset(image, 0, mMaxSheetSize);
  if (offset + page->mSheetSize <= mGlyphPayload[block] && page->mSheetSize != 0) {
    const std::uint32_t address = fontU32(header) + static_cast<std::uint32_t>(offset);
    // The rounded length still fits the page, because mMaxSheetSize was built from sheet sizes
    // rounded the same way.
    QKRAram::copyFromAram(address, image, fontRound32(page->mSheetSize), 0, 0, mHeap, -1, nullptr);
  }
  vesper::vx::init_tex_obj(&page->mTexture, image, page->mSheetWidth, page->mSheetHeight,
                           page->mFormat, 0, 0, false);
  vesper::vx::init_tex_obj_lod(&page->mTexture, 1, 1, 0.0f, 0.0f, 0.0f, false, false, 0);
}

// On success the glyph is changed to its index within the sheet, whether the page was found or
// loaded. Null means that no block covers the glyph or that no page could be taken.
QUTCacheFont::GlyphPage* QUTCacheFont::findPage(int* glyph, bool lock) {
  for (GlyphPage* page = mUsedHead; page != nullptr; page = page->mNext) {
    if (*glyph >= page->mFirstGlyph && *glyph <= page->mLastGlyph) {
      *glyph -= page->mFirstGlyph;
      // Asking without a lock leaves an earlier lock in place.
      if (lock) page->mLock = 1;
      return page;
    }
  }
  for (std::uint32_t block = 0; block < mGlyphCount; ++block) {
    const std::uint8_t* header = mGlyphArea + 32 * block;
    const int first = fontU16(header + 8);
    const int last = fontU16(header + 10);
    if (*glyph < first || *glyph > last) continue;
    *glyph -= first;
    GlyphPage* page = takeBlankPage();
    if (page == nullptr) return nullptr;
    int sheet = 0;
    loadPageFromAram(block, page, glyph, &sheet);
    // Updated on a load only; a hit among the used pages leaves both fields as they were.
    mCurrentSheet = sheet;
    mCurrentBlock = static_cast<int>(block);
    if (lock) page->mLock = 1;
    return page;
  }
  return nullptr;
}

void QUTCacheFont::loadSheet(int glyph, int texMap) {
  GlyphPage* page = findPage(&glyph, false);
  if (page == nullptr) return;
  const int perRow = page->mPerRow > 0 ? page->mPerRow : 1;
  // Turns the index within the sheet into a cell position. Glyph 19 with 8 per row and cells of 24
  // by 24 is column 3, row 2, so x is 72 and y is 48.
  mGlyphX = (glyph % perRow) * page->mCellWidth;
  mGlyphY = (glyph / perRow) * page->mCellHeight;
  mBoundPage = page;
  vesper::vx::load_tex_obj(&page->mTexture, static_cast<std::uint32_t>(texMap));
  // In this mode a used page moves to the front, so the least recently drawn one is evicted first.
  // In other modes the pages keep their load order and the oldest load goes first.
  if (mPagingMode == 1) {
    unlinkPage(page);
    pushPageFront(page);
  }
}

// Stops at the first glyph without a page; pages loaded or locked before that stay so. With lock
// set, a text that needs more sheets than there are pages fails once all are locked.
bool QUTCacheFont::preloadString(const char* text, bool lock) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    int code = *p++;
    // Joins two bytes into one code, so 0x82 0xA0 becomes 0x82A0. A lead byte at the end of the
    // text counts as a single code, so the terminator is not skipped.
    if (isLeadByte(code) && *p != 0) code = code << 8 | *p++;
    int glyph = glyphIndex(code);
    if (findPage(&glyph, lock) == nullptr) return false;
  }
  return true;
}

