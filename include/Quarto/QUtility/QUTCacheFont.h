// File: Quarto/QUtility/QUTCacheFont.h
//
// A FONT resource whose glyph sheets live in ARAM and are paged back on
// demand into a small main-memory cache of sheet-sized pages: a free list,
// a used list (most recently loaded or used at its head, by paging mode)
// and locks that keep pages resident. Game thread; ARAM transfers block it.
#pragma once

#include <cstdint>

#include "Quarto/QUtility/QUTResFont.h"
#include "vesper/vx/texture_object.h"

class QKRAramBlock;
class QKRHeap;

class QUTCacheFont : public QUTResFont {
 public:
  // One cached sheet: this record, then room for the sheet image.
  struct alignas(32) GlyphPage {
    GlyphPage* mPrev;
    GlyphPage* mNext;
    std::uint16_t mFirstGlyph;
    std::uint16_t mLastGlyph;
    std::uint16_t mCellWidth;
    std::uint16_t mCellHeight;
    std::uint32_t mSheetSize;
    std::uint16_t mFormat;
    std::uint16_t mPerRow;
    std::uint16_t mRows;
    std::uint16_t mSheetWidth;
    std::uint16_t mSheetHeight;
    std::uint16_t mLock;
    VXTexObj mTexture;  // over the page's image, built when the sheet is loaded

    std::uint8_t* getImage() { return reinterpret_cast<std::uint8_t*>(this + 1); }
  };
  static_assert(sizeof(GlyphPage) % 32 == 0);

  QUTCacheFont(std::uint8_t* resource, std::uint32_t resourceSize, std::uint32_t cacheSize,
               QKRHeap* heap);
  ~QUTCacheFont() override;

  // (Re)builds the font: converts the resource to host order, copies its
  // tables, moves its sheets to ARAM and lays out the cache (the given
  // buffer, or one of its own from `heap`). False for a refused resource, a
  // cache smaller than one page or missing memory.
  bool setResource(std::uint8_t* resource, std::uint32_t resourceSize, void* cacheBuffer,
                   std::uint32_t cacheSize, QKRHeap* heap);

  // Pages the sheet of a glyph in and binds it; without a page nothing is
  // bound. The cell's texel position goes to the glyph fields.
  void loadSheet(int glyph, int texMap) override;
  // Pages in every character of the text (locking the pages when asked);
  // false at the first character no page can be had for.
  bool preloadString(const char* text, bool lock);

  std::uint32_t mPagingMode = 0;  // 0 pages keep their place, 1 a use moves to the head

  // For the drawing code and tests.
  GlyphPage* getUsedHead() const { return mUsedHead; }
  GlyphPage* getFreeHead() const { return mFreeHead; }
  GlyphPage* getBoundPage() const { return mBoundPage; }
  std::uint32_t getPageCount() const { return mPageCount; }
  std::uint32_t getEvictions() const { return mEvictions; }

 private:
  bool measureResource();
  bool allocBuffers(void* cacheBuffer, std::uint32_t cacheSize);
  bool allocBlockTables();
  bool setBlocks() override;
  void freeBuffers();
  void initPageList();
  GlyphPage* takeBlankPage();
  void pushPageFront(GlyphPage* page);
  void unlinkPage(GlyphPage* page);
  void loadPageFromAram(std::uint32_t block, GlyphPage* page, int* glyph, int* sheetOut);
  GlyphPage* findPage(int* glyph, bool lock);

  QKRHeap* mHeap = nullptr;
  std::uint32_t mTotalWidth = 0;
  std::uint32_t mTotalMap = 0;
  std::uint32_t mTotalAram = 0;
  std::uint32_t mMaxSheetSize = 0;

  std::uint8_t* mInfoCopy = nullptr;    // 32-byte INF1 copy
  std::uint8_t* mWidthArea = nullptr;   // WID1 copies
  std::uint8_t* mGlyphArea = nullptr;   // 32-byte GLY1 headers, ARAM address in word 0
  std::uint8_t* mMapArea = nullptr;     // MAP1 copies
  std::uint32_t* mGlyphPayload = nullptr;  // sheet bytes of each GLY1 block
  QKRAramBlock* mAramBlock = nullptr;

  std::uint8_t* mCache = nullptr;
  bool mOwnsCache = false;
  std::uint32_t mPageSize = 0;
  std::uint32_t mPageCount = 0;
  GlyphPage* mUsedHead = nullptr;
  GlyphPage* mUsedTail = nullptr;
  GlyphPage* mFreeHead = nullptr;
  GlyphPage* mFreeTail = nullptr;
  std::uint32_t mEvictions = 0;

  GlyphPage* mBoundPage = nullptr;
};
