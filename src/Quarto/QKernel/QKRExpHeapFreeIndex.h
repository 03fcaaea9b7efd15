// File: QKRExpHeapFreeIndex.h (private to the kernel)
//
// The expandable heap's host-side index over its free list. It answers the
// questions the heap would otherwise answer by walking the list: the best
// fit for a size (the smallest free block that is large enough, the first
// in address order among equals), the same with an alignment, the largest
// block, and the listed free block at or just below an address.
//
// Small blocks (sizes below kSmallLimit, in steps of 4) sit in one class
// per size, split four ways by where their data falls in a 16-byte line
// (so the padding to 16 or less is known without looking), each a min-heap
// of addresses, with a bitmap of the classes that hold any; larger ones sit
// in an ordered set by size then address. A bitmap with one bit per 4 bytes
// of the heap, with summary levels above it, marks where listed blocks
// start. A block leaving a class stays in its heap until it reaches the top
// or the heap is compacted: an entry counts only while its block is listed
// with the class's size, which the index keeps in the free block's reserved
// header bytes. So entering and leaving write no other block's header.
// A class's four heaps keep their first entries in the class itself (two
// cache lines, classes of neighbouring sizes side by side), so the usual
// query and update touch no other index memory.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory_resource>
#include <set>
#include <utility>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"

class QKRAddressBitmap {
 public:
  QKRAddressBitmap() = default;
  QKRAddressBitmap(const QKRAddressBitmap&) = delete;
  QKRAddressBitmap& operator=(const QKRAddressBitmap&) = delete;
  ~QKRAddressBitmap();

  // Room for `bits` bits, all clear.
  void reset(std::uint64_t bits);
  void clearAll();
  void set(std::uint64_t i);
  void clear(std::uint64_t i);
  bool test(std::uint64_t i) const {
    return i < mBits && (mBits0[i >> 6] >> (i & 63) & 1u) != 0;
  }
  // The highest set bit below `i`, or -1.
  std::int64_t previous(std::uint64_t i) const;
  // The same, looking first in the two lowest levels' words around `i`
  // (where a block's free neighbour usually is).
  std::int64_t previousNear(std::uint64_t i) const;
  // The lowest set bit at or above `i`, or -1.
  std::int64_t next(std::uint64_t i) const;
  // The highest set bit, or -1.
  std::int64_t last() const { return previous(mBits); }

 private:
  std::int64_t nextAt(std::size_t level, std::uint64_t i) const;
  // Sets or clears bit `i` of level 2 and what follows above it.
  void setAbove(std::uint64_t i);
  void clearAbove(std::uint64_t i);

  std::uint64_t mBits = 0;
  // The two lowest levels' words (mBits1 null with one level), which every
  // query and update reads first.
  std::uint64_t* mBits0 = nullptr;
  std::uint64_t* mBits1 = nullptr;
  std::vector<std::uint64_t*> mLevels;  // calloc'd words, level 0 first
  std::vector<std::uint64_t> mWords;    // words per level
};

struct QKRExpHeap::FreeIndex {
  using Block = QKRExpHeap::CMemBlock;
  static constexpr std::uint32_t kSmallLimit = 16384;
  static constexpr std::uint32_t kClasses = kSmallLimit / 4;

  FreeIndex() = default;
  FreeIndex(const FreeIndex&) = delete;
  FreeIndex& operator=(const FreeIndex&) = delete;
  ~FreeIndex();

  // Covers the heap's range [start, start + size); a start that is not on
  // a 4-byte boundary cannot be indexed (the heap walks its list instead).
  void reset(const void* start, std::uint32_t size);
  bool usable() const { return mUsable; }
  void clear();

  // Enters `b` with its current size, replacing an older entry.
  void put(Block* b);
  void drop(Block* b);
  bool contains(std::uintptr_t a) const { return mStarts.test(bitOf(a)); }

  // Smallest fit, first in address order among equals. The queries drop
  // entries of blocks that have left as they meet them.
  Block* bestFit(std::uint32_t n);
  // The first block in size then address order that holds `n` bytes after
  // its padding to `alignment`, with that padding.
  Block* bestFitAligned(std::uint32_t n, std::uint32_t alignment, std::uint32_t* padOut);
  // The same for the usual case, inline; see its definition.
  Block* bestFitByLine(std::uint32_t n, std::uint32_t alignment, std::uint32_t* padOut,
                       bool* handled);
  // Up to 16, a bucket's padding to a power of two follows from its place in
  // the line.
  static bool paddingByLine(std::uint32_t alignment) {
    return alignment <= 16 && (alignment & (alignment - 1)) == 0;
  }
  // The first large block in size then address order that holds `n` bytes
  // after its padding to `alignment`, with that padding, or null.
  Block* firstLargeFit(std::uint32_t n, std::uint32_t alignment, std::uint32_t* padOut);
  // The largest listed size (0 when none) and its first block in address
  // order.
  std::uint32_t largestSize() const;
  Block* largest();
  // The listed block with the highest address at or below `a`, or null.
  Block* atOrBelow(std::uintptr_t a) const;

 private:
  // The blocks of one size whose data starts at one offset in a 16-byte
  // line: a min-heap of their addresses as word offsets from the heap's
  // start (with entries of blocks that have left, see valid()) and how
  // many are listed. Up to kLocal entries sit in the bucket, more in an
  // array of its own. All zero bytes are an empty bucket.
  struct Bucket {
    static constexpr std::uint32_t kLocal = 4;
    union {
      std::uint32_t local[kLocal];
      std::uint32_t* far;
    };
    std::uint32_t count;     // entries
    std::uint32_t capacity;  // of `far`; 0 while the entries are local
    std::uint32_t live;
    std::uint32_t top;       // the heap's first entry while it has any

    std::uint32_t* entries() { return capacity == 0 ? local : far; }
    // Appends an entry (not yet in heap order).
    void append(std::uint32_t entry) {
      if (count == (capacity == 0 ? kLocal : capacity)) grow();
      entries()[count++] = entry;
    }
    // Moves the entries to an array four times as large.
    void grow();
    // Takes out the first entry.
    void popTop() {
      std::uint32_t* h = entries();
      std::pop_heap(h, h + count, std::greater<>());
      if (--count != 0) top = h[0];
    }
  };
  // A class's four buckets.
  struct alignas(64) Class {
    Bucket buckets[4];
  };
  static_assert(sizeof(Class) == 128);
  // Classes are made 64 at a time, when one of them first holds a block.
  static constexpr std::uint32_t kChunkClasses = 64;

  std::uint64_t bitOf(std::uintptr_t a) const { return (a - mStart) >> 2; }
  // The entered size, kept in the listed block's header.
  static std::uint32_t enteredSize(const Block* b);
  static void setEnteredSize(Block* b, std::uint32_t size);
  static bool isSmall(std::uint32_t size) { return size < kSmallLimit && (size & 3u) == 0; }
  // The block's data offset in its 16-byte line, in steps of 4.
  static std::uint32_t residueOf(std::uintptr_t a) { return static_cast<std::uint32_t>(a >> 2) & 3u; }
  Bucket& bucketOf(std::uint32_t c, std::uint32_t residue) {
    return mChunks[c / kChunkClasses][c % kChunkClasses].buckets[residue];
  }
  std::uintptr_t addressOf(std::uint32_t entry) const { return mStart + std::uintptr_t{entry} * 4; }
  // Frees every class and its buckets' arrays.
  void releaseClasses();

  // Adds or takes out the entry of a block marked as listed.
  void enter(Block* b, std::uint32_t size);
  void leave(Block* b, std::uint32_t size);
  void enterLarge(Block* b, std::uint32_t size);
  void leaveLarge(Block* b, std::uint32_t size);
  // Makes the classes of `c`'s chunk, all empty.
  void makeChunk(std::uint32_t c);
  [[noreturn]] static void broken();
  // Whether the entry `a` of class `c` is a listed block of that size.
  bool valid(std::uint32_t entry, std::uint32_t c) const;
  // Drops left blocks' entries and repeats once the heap holds twice its
  // listed count.
  void compact(Bucket& bucket, std::uint32_t c);
  // The buckets (one bit each) whose blocks, `slack` bytes larger than
  // asked, still fit after their padding to `alignment` (at most 16).
  static std::uint32_t fittingBuckets(std::uint32_t slack, std::uint32_t alignment);
  // The lowest listed address in class `c` among the `fitting` buckets,
  // with its padding to `alignment` (at most 16); 0 when none.
  std::uintptr_t firstFit(std::uint32_t c, std::uint32_t fitting, std::uint32_t alignment,
                          std::uint32_t* padOut);
  // The first class at or above `c` that holds any block, or -1.
  std::int64_t nextClass(std::uint32_t c) const;
  // The first class holding a block of `n` bytes or more that still holds
  // `n` after its padding to `alignment` (a power of two, at most 16), or -1,
  // with that class's buckets that do.
  std::int64_t firstFittingClass(std::uint32_t n, std::uint32_t alignment,
                                 std::uint32_t* fitting) const;
  // The first word of bucket bits at or above `w` that has any, or -1.
  std::int64_t nextBucketWord(std::uint32_t w) const;
  // Class `c`'s buckets that hold listed blocks, one bit each.
  std::uint32_t residueBits(std::uint32_t c) const {
    return static_cast<std::uint32_t>(mBucketBits[c >> 4] >> ((c & 15u) * 4)) & 0xFu;
  }
  void markBucket(std::uint32_t c, std::uint32_t r) {
    const std::uint32_t bit = 4 * c + r;
    std::uint64_t& word = mBucketBits[bit >> 6];
    if (word == 0) mBucketSummary[bit >> 12] |= std::uint64_t{1} << ((bit >> 6) & 63);
    word |= std::uint64_t{1} << (bit & 63);
  }
  void unmarkBucket(std::uint32_t c, std::uint32_t r) {
    const std::uint32_t bit = 4 * c + r;
    std::uint64_t& word = mBucketBits[bit >> 6];
    word &= ~(std::uint64_t{1} << (bit & 63));
    if (word == 0) mBucketSummary[bit >> 12] &= ~(std::uint64_t{1} << ((bit >> 6) & 63));
  }

  static constexpr std::uint32_t kBucketWords = kClasses * 4 / 64;
  bool mUsable = false;
  std::uintptr_t mStart = 0;
  QKRAddressBitmap mStarts;
  // One bit per bucket holding listed blocks, at 4 x class + residue (so
  // in size then line order), and one per word of those that has any.
  std::uint64_t mBucketBits[kBucketWords] = {};
  std::uint64_t mBucketSummary[kBucketWords / 64] = {};
  Class* mChunks[kClasses / kChunkClasses] = {};
  std::pmr::unsynchronized_pool_resource mPool;
  std::pmr::set<std::pair<std::uint32_t, std::uintptr_t>> mLarge{&mPool};
  // The smallest large size, kNoLarge when there is none.
  static constexpr std::uint64_t kNoLarge = ~std::uint64_t{0};
  std::uint64_t mLargeMin = kNoLarge;
};

// The index's updates run on every allocation and free: they are defined
// here so that the heap's code inlines them.

inline void QKRAddressBitmap::set(std::uint64_t i) {
  std::uint64_t& word = mBits0[i >> 6];
  const bool wasEmpty = word == 0;
  word |= std::uint64_t{1} << (i & 63);
  if (!wasEmpty || mBits1 == nullptr) return;
  // Blocks are mostly larger than a word's reach, so the word above is
  // usually written too; it is at hand, the higher levels seldom change.
  i >>= 6;
  std::uint64_t& upper = mBits1[i >> 6];
  const bool upperWasEmpty = upper == 0;
  upper |= std::uint64_t{1} << (i & 63);
  if (upperWasEmpty) setAbove(i >> 6);
}

inline std::int64_t QKRAddressBitmap::previousNear(std::uint64_t i) const {
  if (i == 0 || i > mBits || mBits1 == nullptr) return previous(i);
  const std::uint64_t j = i - 1;
  const std::uint64_t* bits = mBits0;
  // Bits 0..(j & 63) of j's word; the shift wraps to all ones at bit 63.
  const std::uint64_t m = bits[j >> 6] & ((std::uint64_t{2} << (j & 63)) - 1);
  if (m != 0) return static_cast<std::int64_t>((j | 63) - static_cast<std::uint64_t>(std::countl_zero(m)));
  const std::uint64_t w = j >> 6;
  if (w == 0) return -1;
  // The words below j's word that hold any, within one word of the level above.
  const std::uint64_t k = w - 1;
  const std::uint64_t words = mBits1[k >> 6] & ((std::uint64_t{2} << (k & 63)) - 1);
  if (words == 0) return previous(i);
  const std::uint64_t word = (k | 63) - static_cast<std::uint64_t>(std::countl_zero(words));
  return static_cast<std::int64_t>(word * 64 + 63 - static_cast<std::uint64_t>(std::countl_zero(bits[word])));
}

inline void QKRAddressBitmap::clear(std::uint64_t i) {
  std::uint64_t& word = mBits0[i >> 6];
  word &= ~(std::uint64_t{1} << (i & 63));
  if (word != 0 || mBits1 == nullptr) return;
  i >>= 6;
  std::uint64_t& upper = mBits1[i >> 6];
  upper &= ~(std::uint64_t{1} << (i & 63));
  if (upper == 0) clearAbove(i >> 6);
}

inline std::uint32_t QKRExpHeap::FreeIndex::enteredSize(const Block* b) {
  std::uint32_t size;
  std::memcpy(&size, b->mReserved, 4);
  return size;
}

inline void QKRExpHeap::FreeIndex::setEnteredSize(Block* b, std::uint32_t size) {
  std::memcpy(b->mReserved, &size, 4);
}

[[gnu::always_inline]] inline void QKRExpHeap::FreeIndex::enter(Block* b, std::uint32_t size) {
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(b);
  setEnteredSize(b, size);
  if (!isSmall(size)) {
    enterLarge(b, size);
    return;
  }
  const std::uint32_t c = size / 4;
  if (mChunks[c / kChunkClasses] == nullptr) makeChunk(c);
  const std::uint32_t r = residueOf(a);
  Bucket& bucket = bucketOf(c, r);
  const auto entry = static_cast<std::uint32_t>(bitOf(a));
  if (bucket.live == 0) {
    // Most buckets hold a block or none: an empty one has no entries left.
    bucket.live = 1;
    bucket.count = 1;
    bucket.entries()[0] = entry;
    bucket.top = entry;
    markBucket(c, r);
    return;
  }
  ++bucket.live;
  bucket.append(entry);
  if (bucket.count == 1 || entry < bucket.top) {
    std::uint32_t* h = bucket.entries();
    std::push_heap(h, h + bucket.count, std::greater<>());
    bucket.top = entry;
  } else if (std::uint32_t* h = bucket.entries(); entry < h[(bucket.count - 2) / 2]) {
    // Below its parent: it rises, though not to the top.
    std::push_heap(h, h + bucket.count, std::greater<>());
  }
  if (bucket.count > 2 * static_cast<std::uint64_t>(bucket.live) + 8) compact(bucket, c);
}

[[gnu::always_inline]] inline void QKRExpHeap::FreeIndex::leave(Block* b, std::uint32_t size) {
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(b);
  if (!isSmall(size)) {
    leaveLarge(b, size);
    return;
  }
  const std::uint32_t c = size / 4;
  const std::uint32_t r = residueOf(a);
  if (mChunks[c / kChunkClasses] == nullptr || bucketOf(c, r).live == 0) broken();
  Bucket& bucket = bucketOf(c, r);
  if (--bucket.live == 0) {
    bucket.count = 0;
    unmarkBucket(c, r);
  } else if (bucket.top == bitOf(a)) {
    // A block taken as the best fit is usually its bucket's top.
    bucket.popTop();
  }
}

[[gnu::always_inline]] inline void QKRExpHeap::FreeIndex::put(Block* b) {
  if (!mUsable) return;
  const std::uint64_t bit = bitOf(reinterpret_cast<std::uintptr_t>(b));
  if (mStarts.test(bit)) {
    // Already listed: only its entry moves.
    const std::uint32_t size = enteredSize(b);
    if (size == b->mSize) return;
    leave(b, size);
  } else {
    mStarts.set(bit);
  }
  enter(b, b->mSize);
}

[[gnu::always_inline]] inline void QKRExpHeap::FreeIndex::drop(Block* b) {
  if (!mUsable) return;
  const std::uint64_t bit = bitOf(reinterpret_cast<std::uintptr_t>(b));
  if (!mStarts.test(bit)) return;
  mStarts.clear(bit);
  leave(b, enteredSize(b));
}

[[gnu::always_inline]] inline
bool QKRExpHeap::FreeIndex::valid(std::uint32_t entry, std::uint32_t c) const {
  return mStarts.test(entry) && enteredSize(reinterpret_cast<const Block*>(addressOf(entry))) == c * 4;
}

[[gnu::always_inline]] inline
std::int64_t QKRExpHeap::FreeIndex::nextBucketWord(std::uint32_t w) const {
  if (w >= kBucketWords) return -1;
  std::uint32_t s = w >> 6;
  std::uint64_t m = mBucketSummary[s] & (~std::uint64_t{0} << (w & 63));
  while (m == 0) {
    if (++s == kBucketWords / 64) return -1;
    m = mBucketSummary[s];
  }
  return static_cast<std::int64_t>(s) * 64 + std::countr_zero(m);
}

[[gnu::always_inline]] inline std::int64_t QKRExpHeap::FreeIndex::nextClass(std::uint32_t c) const {
  if (c >= kClasses) return -1;
  std::uint32_t w = c >> 4;
  std::uint64_t m = mBucketBits[w] & (~std::uint64_t{0} << ((c & 15u) * 4));
  if (m == 0) {
    const std::int64_t next = nextBucketWord(w + 1);
    if (next < 0) return -1;
    w = static_cast<std::uint32_t>(next);
    m = mBucketBits[w];
  }
  return (static_cast<std::int64_t>(w) * 64 + std::countr_zero(m)) / 4;
}

[[gnu::always_inline]] inline std::int64_t QKRExpHeap::FreeIndex::firstFittingClass(
    std::uint32_t n, std::uint32_t alignment, std::uint32_t* fitting) const {
  const std::uint32_t c = (n + 3) / 4;
  if (c >= kClasses) return -1;
  // Which buckets fit, from class c on (whose slack over n is below 4): the
  // first three classes' by their paddings (see fittingBuckets), every
  // bucket beyond.
  const std::uint64_t fits = (alignment == 16 ? 0xD91u : alignment == 8 ? 0xFF5u : 0xFFFu) |
                             ~std::uint64_t{0} << 12;
  const auto found = [&](std::uint64_t bit) {
    const auto k = static_cast<std::uint32_t>(bit / 4 - c);
    *fitting = k < 3 ? static_cast<std::uint32_t>(fits >> (4 * k)) & 0xFu : 0xFu;
    return static_cast<std::int64_t>(bit / 4);
  };
  const std::uint32_t pos = 4 * c;
  std::uint32_t w = pos >> 6;
  const std::uint32_t shift = pos & 63;
  std::uint64_t m = mBucketBits[w] & (fits << shift);
  if (m == 0) {
    std::uint32_t next = w + 1;
    if (shift > 52 && next < kBucketWords) {
      // The first classes' masks run into the next word.
      m = mBucketBits[next] & ((fits >> (64 - shift)) | ~std::uint64_t{0} << shift);
      if (m != 0) return found(std::uint64_t{next} * 64 + static_cast<std::uint64_t>(std::countr_zero(m)));
      ++next;
    }
    const std::int64_t word = nextBucketWord(next);
    if (word < 0) return -1;
    w = static_cast<std::uint32_t>(word);
    m = mBucketBits[w];
  }
  return found(std::uint64_t{w} * 64 + static_cast<std::uint64_t>(std::countr_zero(m)));
}

[[gnu::always_inline]] inline std::uintptr_t QKRExpHeap::FreeIndex::firstFit(
    std::uint32_t c, std::uint32_t fitting, std::uint32_t alignment, std::uint32_t* padOut) {
  fitting &= residueBits(c);
  if (fitting == 0) return 0;
  // The lowest entry of the fitting buckets, when its block is listed, is
  // the lowest listed one (no bucket's listed blocks lie below its entries):
  // only that block's header is read.
  Class& cls = mChunks[c / kChunkClasses][c % kChunkClasses];
  for (;;) {
    std::uint32_t lowest = 0xFFFF'FFFF;
    std::uint32_t from = 0;
    for (std::uint32_t bits = fitting; bits != 0; bits &= bits - 1) {
      const auto r = static_cast<std::uint32_t>(std::countr_zero(bits));
      Bucket& bucket = cls.buckets[r];
      if (bucket.count == 0) broken();
      const std::uint32_t top = bucket.top;
      if (top < lowest) {
        lowest = top;
        from = r;
      }
    }
    if (valid(lowest, c)) {
      *padOut = (alignment - 4 * from) & (alignment - 1);
      return addressOf(lowest);
    }
    cls.buckets[from].popTop();
  }
}

[[gnu::always_inline]] inline
QKRExpHeap::CMemBlock* QKRExpHeap::FreeIndex::atOrBelow(std::uintptr_t a) const {
  if (!mUsable || a < mStart) return nullptr;
  const std::int64_t i = mStarts.previousNear(bitOf(a) + 1);
  return i < 0 ? nullptr : reinterpret_cast<Block*>(mStart + static_cast<std::uintptr_t>(i) * 4);
}

// The usual aligned best fit, inlined into the heap's allocation: an
// alignment of a power of two up to 16 (a bucket's padding follows from its
// place in the line) while every large block is larger than every class.
// Then the first class with a block that fits after its padding holds the
// best fit, and without one the first large block that fits is it. With
// `*handled` false the general search must answer.
[[gnu::always_inline]] inline QKRExpHeap::CMemBlock* QKRExpHeap::FreeIndex::bestFitByLine(
    std::uint32_t n, std::uint32_t alignment, std::uint32_t* padOut, bool* handled) {
  *handled = paddingByLine(alignment) && mLargeMin >= kSmallLimit;
  if (!*handled) return nullptr;
  std::uint32_t fitting = 0;
  const std::int64_t c = n < kSmallLimit ? firstFittingClass(n, alignment, &fitting) : -1;
  if (c < 0) return firstLargeFit(n, alignment, padOut);
  const std::uintptr_t chosen = firstFit(static_cast<std::uint32_t>(c), fitting, alignment, padOut);
  if (chosen == 0) broken();
  return reinterpret_cast<Block*>(chosen);
}
