// The expandable heap's free-block index: size classes split by where the
// data falls in a 16-byte line, each with a min-heap of addresses, an
// ordered set for large blocks, and a layered bitmap of the listed blocks'
// starts.
#include "QKRExpHeapFreeIndex.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <cstdlib>
#include <cstring>

#include "qstl/fatal.h"

// ---- the layered bitmap ------------------------------------------------------

QKRAddressBitmap::~QKRAddressBitmap() {
  for (std::uint64_t* words : mLevels) std::free(words);
}

void QKRAddressBitmap::reset(std::uint64_t bits) {
  for (std::uint64_t* words : mLevels) std::free(words);
  mLevels.clear();
  mWords.clear();
  mBits = bits;
  std::uint64_t n = bits > 0 ? bits : 1;
  for (;;) {
    const std::uint64_t words = (n + 63) / 64;
    // calloc leaves large ranges to the system's zero pages until touched.
    auto* level = static_cast<std::uint64_t*>(std::calloc(words, sizeof(std::uint64_t)));
    if (level == nullptr) OSPanic("src/Quarto/QKernel/QKRExpHeapFreeIndex", 40, "no memory for the heap index\n");
    mLevels.push_back(level);
    mWords.push_back(words);
    if (words == 1) break;
    n = words;
  }
  mBits0 = mLevels[0];
  mBits1 = mLevels.size() > 1 ? mLevels[1] : nullptr;
}

void QKRAddressBitmap::clearAll() {
  if (mLevels.empty()) return;
  // Each level's set bits name the words below that hold any: clear from
  // the bottom while the level above still says where to look.
  for (std::size_t k = 0; k + 1 < mLevels.size(); ++k) {
    const std::uint64_t* upper = mLevels[k + 1];
    for (std::uint64_t j = 0; j < mWords[k + 1]; ++j) {
      for (std::uint64_t bits = upper[j]; bits != 0; bits &= bits - 1) {
        mLevels[k][j * 64 + static_cast<std::uint64_t>(std::countr_zero(bits))] = 0;
      }
    }
  }
  std::memset(mLevels.back(), 0, mWords.back() * sizeof(std::uint64_t));
}

void QKRAddressBitmap::setAbove(std::uint64_t i) {
  for (std::size_t k = 2; k < mLevels.size(); ++k) {
    std::uint64_t& upper = mLevels[k][i >> 6];
    const bool upperWasEmpty = upper == 0;
    upper |= std::uint64_t{1} << (i & 63);
    if (!upperWasEmpty) return;
    i >>= 6;
  }
}

void QKRAddressBitmap::clearAbove(std::uint64_t i) {
  for (std::size_t k = 2; k < mLevels.size(); ++k) {
    std::uint64_t& upper = mLevels[k][i >> 6];
    upper &= ~(std::uint64_t{1} << (i & 63));
    if (upper != 0) return;
    i >>= 6;
  }
}

std::int64_t QKRAddressBitmap::nextAt(std::size_t level, std::uint64_t i) const {
  const std::uint64_t w = i >> 6;
  if (w >= mWords[level]) return -1;
  const std::uint64_t m = mLevels[level][w] & (~std::uint64_t{0} << (i & 63));
  if (m != 0) return static_cast<std::int64_t>(w * 64 + static_cast<std::uint64_t>(std::countr_zero(m)));
  if (level + 1 == mLevels.size()) return -1;
  const std::int64_t nw = nextAt(level + 1, w + 1);
  if (nw < 0) return -1;
  return nw * 64 + std::countr_zero(mLevels[level][nw]);
}

std::int64_t QKRAddressBitmap::previous(std::uint64_t i) const {
  if (mLevels.empty()) return -1;
  if (i > mBits) i = mBits;
  // Up the levels until a word holds a set bit below the place, then down
  // through the highest set bit of each word it names.
  std::size_t level = 0;
  for (;;) {
    if (i == 0) return -1;
    const std::uint64_t j = i - 1;
    const std::uint64_t w = j >> 6;
    // Bits 0..(j & 63) of the word; the shift wraps to all ones at bit 63.
    const std::uint64_t m = mLevels[level][w] & ((std::uint64_t{2} << (j & 63)) - 1);
    if (m != 0) {
      i = w * 64 + 63 - static_cast<std::uint64_t>(std::countl_zero(m));
      break;
    }
    if (level + 1 == mLevels.size()) return -1;
    i = w;
    ++level;
  }
  while (level > 0) {
    --level;
    i = i * 64 + 63 - static_cast<std::uint64_t>(std::countl_zero(mLevels[level][i]));
  }
  return static_cast<std::int64_t>(i);
}

std::int64_t QKRAddressBitmap::next(std::uint64_t i) const {
  if (mLevels.empty() || i >= mBits) return -1;
  return nextAt(0, i);
}

// ---- the index -------------------------------------------------------------

namespace {

using Block = QKRExpHeap::CMemBlock;
std::uintptr_t addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
Block* blockAt(std::uintptr_t a) { return reinterpret_cast<Block*>(a); }
std::uint32_t padTo(std::uintptr_t a, std::uint32_t alignment) {
  // Alignments are powers of two but for odd callers.
  const std::uintptr_t rest =
      (alignment & (alignment - 1)) == 0 ? a & (alignment - 1) : a % alignment;
  return rest == 0 ? 0 : static_cast<std::uint32_t>(alignment - rest);
}
// Whether a block at `a` of `size` data bytes holds `n` after padding its
// data to `alignment`; sizes come from the index, so no header is read.
bool fitsAligned(std::uintptr_t a, std::uint32_t size, std::uint32_t n, std::uint32_t alignment,
                 std::uint32_t* pad) {
  *pad = padTo(a + 32, alignment);
  return static_cast<std::uint64_t>(size) >= static_cast<std::uint64_t>(n) + *pad;
}

[[noreturn]] void brokenIndex() {
  OSPanic("src/Quarto/QKernel/QKRExpHeapFreeIndex", 120, ":::: Bad Block\n");
}

}  // namespace

void QKRExpHeap::FreeIndex::broken() { brokenIndex(); }

void QKRExpHeap::FreeIndex::Bucket::grow() {
  const std::uint32_t room = capacity == 0 ? kLocal : capacity;
  const std::uint32_t grown = room * 4;
  if (grown < room) brokenIndex();
  auto* array = static_cast<std::uint32_t*>(std::malloc(std::size_t{grown} * sizeof(std::uint32_t)));
  if (array == nullptr) OSPanic("src/Quarto/QKernel/QKRExpHeapFreeIndex", 150, "no memory for the heap index\n");
  std::memcpy(array, entries(), std::size_t{count} * sizeof(std::uint32_t));
  if (capacity != 0) std::free(far);
  far = array;
  capacity = grown;
}

void QKRExpHeap::FreeIndex::makeChunk(std::uint32_t c) {
  constexpr std::size_t kBytes = sizeof(Class) * kChunkClasses;
  Class* chunk = static_cast<Class*>(std::aligned_alloc(alignof(Class), kBytes));
  if (chunk == nullptr) OSPanic("src/Quarto/QKernel/QKRExpHeapFreeIndex", 220, "no memory for the heap index\n");
  std::memset(static_cast<void*>(chunk), 0, kBytes);
  mChunks[c / kChunkClasses] = chunk;
}

QKRExpHeap::FreeIndex::~FreeIndex() { releaseClasses(); }

void QKRExpHeap::FreeIndex::releaseClasses() {
  for (Class*& chunk : mChunks) {
    if (chunk == nullptr) continue;
    for (std::uint32_t i = 0; i < kChunkClasses; ++i) {
      for (Bucket& bucket : chunk[i].buckets) {
        if (bucket.capacity != 0) std::free(bucket.far);
      }
    }
    std::free(chunk);
    chunk = nullptr;
  }
}

void QKRExpHeap::FreeIndex::reset(const void* start, std::uint32_t size) {
  mStart = addr(start);
  mUsable = (mStart & 3u) == 0;
  mStarts.reset(mUsable ? (static_cast<std::uint64_t>(size) + 3) / 4 : 1);
  releaseClasses();
  std::memset(mBucketBits, 0, sizeof mBucketBits);
  std::memset(mBucketSummary, 0, sizeof mBucketSummary);
  mLarge.clear();
  mLargeMin = kNoLarge;
}

void QKRExpHeap::FreeIndex::clear() {
  mStarts.clearAll();
  // Only classes holding listed blocks have entries (a bucket's heap is
  // emptied with its last listed block).
  for (std::uint32_t w = 0; w < kBucketWords; ++w) {
    for (std::uint64_t bits = mBucketBits[w]; bits != 0; bits &= bits - 1) {
      const std::uint32_t bit = w * 64 + static_cast<std::uint32_t>(std::countr_zero(bits));
      Bucket& bucket = bucketOf(bit / 4, bit % 4);
      bucket.count = 0;
      bucket.live = 0;
    }
    mBucketBits[w] = 0;
  }
  std::memset(mBucketSummary, 0, sizeof mBucketSummary);
  mLarge.clear();
  mLargeMin = kNoLarge;
}

void QKRExpHeap::FreeIndex::compact(Bucket& bucket, std::uint32_t c) {
  std::uint32_t* h = bucket.entries();
  std::uint32_t* end = std::remove_if(h, h + bucket.count, [&](std::uint32_t e) { return !valid(e, c); });
  // A block that left and came back has an entry per visit.
  std::sort(h, end);
  end = std::unique(h, end);
  bucket.count = static_cast<std::uint32_t>(end - h);
  // Sorted addresses are a min-heap; every listed block has one entry.
  if (bucket.count != bucket.live || bucket.count == 0) brokenIndex();
  bucket.top = h[0];
}

void QKRExpHeap::FreeIndex::enterLarge(Block* b, std::uint32_t size) {
  mLarge.emplace(size, addr(b));
  mLargeMin = mLarge.begin()->first;
}

void QKRExpHeap::FreeIndex::leaveLarge(Block* b, std::uint32_t size) {
  if (mLarge.erase({size, addr(b)}) != 1) brokenIndex();
  mLargeMin = mLarge.empty() ? kNoLarge : mLarge.begin()->first;
}

std::uint32_t QKRExpHeap::FreeIndex::fittingBuckets(std::uint32_t slack, std::uint32_t alignment) {
  // The data of a block in bucket r starts 4r bytes into a 16-byte line, so
  // its padding is 0, 12, 8, 4 to 16 bytes and 0, 4, 0, 4 to 8 bytes.
  if (alignment == 16) return slack >= 12 ? 0xFu : slack >= 8 ? 0xDu : slack >= 4 ? 0x9u : 0x1u;
  if (alignment == 8) return slack >= 4 ? 0xFu : 0x5u;
  return 0xFu;
}

Block* QKRExpHeap::FreeIndex::bestFit(std::uint32_t n) {
  std::uintptr_t small = 0;
  std::uint32_t smallSize = 0;
  if (n < kSmallLimit) {
    const std::int64_t c = nextClass((n + 3) / 4);
    if (c >= 0) {
      std::uint32_t pad;
      small = firstFit(static_cast<std::uint32_t>(c), 0xFu, 1, &pad);
      smallSize = static_cast<std::uint32_t>(c) * 4;
    }
  }
  const auto it = mLarge.lower_bound({n, 0});
  if (it != mLarge.end() && (small == 0 || it->first < smallSize)) return blockAt(it->second);
  return small != 0 ? blockAt(small) : nullptr;
}

Block* QKRExpHeap::FreeIndex::firstLargeFit(std::uint32_t n, std::uint32_t alignment,
                                            std::uint32_t* padOut) {
  for (auto it = mLarge.lower_bound({n, 0}); it != mLarge.end(); ++it) {
    if (fitsAligned(it->second, it->first, n, alignment, padOut)) return blockAt(it->second);
  }
  return nullptr;
}

Block* QKRExpHeap::FreeIndex::bestFitAligned(std::uint32_t n, std::uint32_t alignment,
                                             std::uint32_t* padOut) {
  // Block starts are on 4-byte boundaries, so no padding exceeds this.
  const std::uint64_t widest = alignment >= 4 ? alignment - 4 : alignment;
  const bool byLine = paddingByLine(alignment);
  // The usual case (see bestFitByLine) is answered there.
  bool handled = false;
  if (Block* chosen = bestFitByLine(n, alignment, padOut, &handled); handled) return chosen;
  std::int64_t c = n < kSmallLimit ? nextClass((n + 3) / 4) : -1;
  std::uint32_t pad = 0;
  // The large entries are searched only once one is smaller than a class
  // (most are larger than every class).
  auto large = mLarge.end();
  bool largeFound = false;
  for (;;) {
    const std::uint64_t classSize = c >= 0 ? static_cast<std::uint64_t>(c) * 4 : ~std::uint64_t{0};
    if (!largeFound && mLargeMin < classSize) {
      large = mLarge.lower_bound({n, 0});
      largeFound = true;
    }
    // Large entries smaller than the next small class come first.
    while (large != mLarge.end() && large->first < classSize) {
      if (fitsAligned(large->second, large->first, n, alignment, &pad)) {
        *padOut = pad;
        return blockAt(large->second);
      }
      ++large;
    }
    if (c < 0) return nullptr;
    const auto cls = static_cast<std::uint32_t>(c);
    const auto size = static_cast<std::uint32_t>(classSize);
    std::uintptr_t chosen = 0;
    if (byLine) {
      const std::uint64_t slack = classSize - n;
      chosen = firstFit(cls, fittingBuckets(slack < 12 ? static_cast<std::uint32_t>(slack) : 12, alignment),
                        alignment, &pad);
    } else if (classSize >= static_cast<std::uint64_t>(n) + widest) {
      // Every block of this size fits: the first in address order wins.
      chosen = firstFit(cls, 0xFu, 1, &pad);
      fitsAligned(chosen, size, n, alignment, &pad);
    } else {
      for (std::uint32_t r = 0; r < 4; ++r) {
        Bucket& bucket = bucketOf(cls, r);
        const std::uint32_t* h = bucket.entries();
        for (std::uint32_t k = 0; k < bucket.count; ++k) {
          const std::uintptr_t a = addressOf(h[k]);
          std::uint32_t p;
          if ((chosen == 0 || a < chosen) && fitsAligned(a, size, n, alignment, &p) && valid(h[k], cls)) {
            chosen = a;
            pad = p;
          }
        }
      }
    }
    if (chosen != 0) {
      *padOut = pad;
      return blockAt(chosen);
    }
    c = nextClass(cls + 1);
  }
}

std::uint32_t QKRExpHeap::FreeIndex::largestSize() const {
  std::uint32_t best = mLarge.empty() ? 0 : mLarge.rbegin()->first;
  for (int s = kBucketWords / 64 - 1; s >= 0; --s) {
    if (mBucketSummary[s] == 0) continue;
    const int w = s * 64 + 63 - std::countl_zero(mBucketSummary[s]);
    const int bit = w * 64 + 63 - std::countl_zero(mBucketBits[w]);
    const std::uint32_t size = static_cast<std::uint32_t>(bit / 4) * 4;
    if (size > best) best = size;
    break;
  }
  return best;
}

Block* QKRExpHeap::FreeIndex::largest() {
  if (mLarge.empty() && nextClass(0) < 0) return nullptr;
  const std::uint32_t size = largestSize();
  if (!mLarge.empty() && mLarge.rbegin()->first == size) {
    return blockAt(mLarge.lower_bound({size, 0})->second);
  }
  std::uint32_t pad;
  return blockAt(firstFit(size / 4, 0xFu, 1, &pad));
}

