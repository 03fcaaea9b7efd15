// The expandable heap's free-block index: size classes with min-heaps of
// addresses, an ordered set for large blocks, and a layered bitmap of the
// listed blocks' starts.
#include "QKRExpHeapFreeIndex.h"

#include <bit>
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

void QKRAddressBitmap::set(std::uint64_t i) {
  for (std::uint64_t* level : mLevels) {
    std::uint64_t& word = level[i >> 6];
    const bool wasEmpty = word == 0;
    word |= std::uint64_t{1} << (i & 63);
    if (!wasEmpty) return;
    i >>= 6;
  }
}

void QKRAddressBitmap::clear(std::uint64_t i) {
  for (std::uint64_t* level : mLevels) {
    std::uint64_t& word = level[i >> 6];
    word &= ~(std::uint64_t{1} << (i & 63));
    if (word != 0) return;
    i >>= 6;
  }
}

std::int64_t QKRAddressBitmap::previousAt(std::size_t level, std::uint64_t i) const {
  if (i == 0) return -1;
  const std::uint64_t j = i - 1;
  const std::uint64_t w = j >> 6;
  // Bits 0..(j & 63) of the word; the shift wraps to all ones at bit 63.
  const std::uint64_t m = mLevels[level][w] & ((std::uint64_t{2} << (j & 63)) - 1);
  if (m != 0) return static_cast<std::int64_t>(w * 64 + 63 - static_cast<std::uint64_t>(std::countl_zero(m)));
  if (level + 1 == mLevels.size()) return -1;
  const std::int64_t pw = previousAt(level + 1, w);
  if (pw < 0) return -1;
  const std::uint64_t word = mLevels[level][pw];
  return pw * 64 + 63 - std::countl_zero(word);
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
  return previousAt(0, i < mBits ? i : mBits);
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
  const std::uintptr_t rest = a % alignment;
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

void QKRExpHeap::FreeIndex::reset(const void* start, std::uint32_t size) {
  mStart = addr(start);
  mUsable = (mStart & 3u) == 0;
  mStarts.reset(mUsable ? (static_cast<std::uint64_t>(size) + 3) / 4 : 1);
  for (auto& h : mClasses) h.clear();
  std::memset(mClassBits, 0, sizeof mClassBits);
  mClassSummary = 0;
  mLarge.clear();
}

void QKRExpHeap::FreeIndex::clear() {
  mStarts.clearAll();
  for (std::uint32_t w = 0; w < kClasses / 64; ++w) {
    for (std::uint64_t bits = mClassBits[w]; bits != 0; bits &= bits - 1) {
      mClasses[w * 64 + static_cast<std::uint32_t>(std::countr_zero(bits))].clear();
    }
    mClassBits[w] = 0;
  }
  mClassSummary = 0;
  mLarge.clear();
}

QKRExpHeap::FreeIndex::Entry QKRExpHeap::FreeIndex::entryOf(const Block* b) {
  Entry e;
  std::memcpy(&e.size, b->mReserved, 4);
  std::memcpy(&e.slot, b->mReserved + 4, 4);
  return e;
}

void QKRExpHeap::FreeIndex::setEntry(Block* b, Entry e) {
  std::memcpy(b->mReserved, &e.size, 4);
  std::memcpy(b->mReserved + 4, &e.slot, 4);
}

void QKRExpHeap::FreeIndex::place(std::vector<std::uintptr_t>& h, std::uint32_t i, std::uintptr_t a) {
  h[i] = a;
  std::memcpy(blockAt(a)->mReserved + 4, &i, 4);
}

void QKRExpHeap::FreeIndex::heapUp(std::vector<std::uintptr_t>& h, std::uint32_t i) {
  const std::uintptr_t a = h[i];
  while (i > 0) {
    const std::uint32_t parent = (i - 1) / 2;
    if (h[parent] <= a) break;
    place(h, i, h[parent]);
    i = parent;
  }
  place(h, i, a);
}

void QKRExpHeap::FreeIndex::heapDown(std::vector<std::uintptr_t>& h, std::uint32_t i) {
  const std::uintptr_t a = h[i];
  const std::uint32_t count = static_cast<std::uint32_t>(h.size());
  for (;;) {
    std::uint32_t child = 2 * i + 1;
    if (child >= count) break;
    if (child + 1 < count && h[child + 1] < h[child]) ++child;
    if (a <= h[child]) break;
    place(h, i, h[child]);
    i = child;
  }
  place(h, i, a);
}

void QKRExpHeap::FreeIndex::insert(Block* b, std::uint32_t size) {
  mStarts.set(bitOf(addr(b)));
  if (!isSmall(size)) {
    mLarge.emplace(size, addr(b));
    setEntry(b, {size, kLarge});
    return;
  }
  const std::uint32_t c = size / 4;
  std::vector<std::uintptr_t>& h = mClasses[c];
  if (h.empty()) {
    mClassBits[c >> 6] |= std::uint64_t{1} << (c & 63);
    mClassSummary |= std::uint64_t{1} << (c >> 6);
  }
  h.push_back(addr(b));
  setEntry(b, {size, static_cast<std::uint32_t>(h.size() - 1)});
  heapUp(h, static_cast<std::uint32_t>(h.size() - 1));
}

void QKRExpHeap::FreeIndex::remove(Block* b, Entry e) {
  mStarts.clear(bitOf(addr(b)));
  if (e.slot == kLarge) {
    if (mLarge.erase({e.size, addr(b)}) != 1) brokenIndex();
    return;
  }
  if (!isSmall(e.size)) brokenIndex();
  const std::uint32_t c = e.size / 4;
  std::vector<std::uintptr_t>& h = mClasses[c];
  if (e.slot >= h.size() || h[e.slot] != addr(b)) brokenIndex();
  const std::uintptr_t last = h.back();
  h.pop_back();
  if (e.slot < h.size()) {
    place(h, e.slot, last);
    if (e.slot > 0 && h[(e.slot - 1) / 2] > last) {
      heapUp(h, e.slot);
    } else {
      heapDown(h, e.slot);
    }
  }
  if (h.empty()) {
    mClassBits[c >> 6] &= ~(std::uint64_t{1} << (c & 63));
    if (mClassBits[c >> 6] == 0) mClassSummary &= ~(std::uint64_t{1} << (c >> 6));
  }
}

void QKRExpHeap::FreeIndex::put(Block* b) {
  if (!mUsable) return;
  if (contains(addr(b))) {
    const Entry e = entryOf(b);
    if (e.size == b->mSize) return;
    remove(b, e);
  }
  insert(b, b->mSize);
}

void QKRExpHeap::FreeIndex::drop(Block* b) {
  if (!mUsable || !contains(addr(b))) return;
  remove(b, entryOf(b));
}

std::int64_t QKRExpHeap::FreeIndex::nextClass(std::uint32_t c) const {
  if (c >= kClasses) return -1;
  std::uint32_t w = c >> 6;
  std::uint64_t m = mClassBits[w] & (~std::uint64_t{0} << (c & 63));
  if (m == 0) {
    if (w + 1 >= kClasses / 64) return -1;
    const std::uint64_t words = mClassSummary & (~std::uint64_t{0} << (w + 1));
    if (words == 0) return -1;
    w = static_cast<std::uint32_t>(std::countr_zero(words));
    m = mClassBits[w];
  }
  return static_cast<std::int64_t>(w) * 64 + std::countr_zero(m);
}

Block* QKRExpHeap::FreeIndex::bestFit(std::uint32_t n) const {
  const Block* small = nullptr;
  std::uint32_t smallSize = 0;
  if (n < kSmallLimit) {
    const std::int64_t c = nextClass((n + 3) / 4);
    if (c >= 0) {
      small = blockAt(mClasses[c].front());
      smallSize = static_cast<std::uint32_t>(c) * 4;
    }
  }
  const auto it = mLarge.lower_bound({n, 0});
  if (it != mLarge.end() && (small == nullptr || it->first < smallSize)) return blockAt(it->second);
  return const_cast<Block*>(small);
}

Block* QKRExpHeap::FreeIndex::bestFitAligned(std::uint32_t n, std::uint32_t alignment,
                                             std::uint32_t* padOut) const {
  // Block starts are on 4-byte boundaries, so no padding exceeds this.
  const std::uint64_t widest = alignment >= 4 ? alignment - 4 : alignment;
  auto large = mLarge.lower_bound({n, 0});
  std::int64_t c = n < kSmallLimit ? nextClass((n + 3) / 4) : -1;
  std::uint32_t pad = 0;
  for (;;) {
    const std::uint64_t classSize = c >= 0 ? static_cast<std::uint64_t>(c) * 4 : ~std::uint64_t{0};
    // Large entries smaller than the next small class come first.
    while (large != mLarge.end() && large->first < classSize) {
      if (fitsAligned(large->second, large->first, n, alignment, &pad)) {
        *padOut = pad;
        return blockAt(large->second);
      }
      ++large;
    }
    if (c < 0) return nullptr;
    const std::vector<std::uintptr_t>& h = mClasses[c];
    // The first in address order wins when it fits, as every block of
    // this size does once the size leaves room for the widest padding.
    const auto size = static_cast<std::uint32_t>(classSize);
    if (fitsAligned(h.front(), size, n, alignment, &pad) ||
        classSize >= static_cast<std::uint64_t>(n) + widest) {
      *padOut = pad;
      return blockAt(h.front());
    }
    std::uintptr_t chosen = 0;
    std::uint32_t chosenPad = 0;
    for (const std::uintptr_t a : h) {
      if ((chosen == 0 || a < chosen) && fitsAligned(a, size, n, alignment, &pad)) {
        chosen = a;
        chosenPad = pad;
      }
    }
    if (chosen != 0) {
      *padOut = chosenPad;
      return blockAt(chosen);
    }
    c = nextClass(static_cast<std::uint32_t>(c) + 1);
  }
}

std::uint32_t QKRExpHeap::FreeIndex::largestSize() const {
  std::uint32_t best = mLarge.empty() ? 0 : mLarge.rbegin()->first;
  if (mClassSummary != 0) {
    const int w = 63 - std::countl_zero(mClassSummary);
    const int bit = 63 - std::countl_zero(mClassBits[w]);
    const std::uint32_t size = static_cast<std::uint32_t>(w * 64 + bit) * 4;
    if (size > best) best = size;
  }
  return best;
}

Block* QKRExpHeap::FreeIndex::largest() const {
  if (mLarge.empty() && mClassSummary == 0) return nullptr;
  const std::uint32_t size = largestSize();
  if (!mLarge.empty() && mLarge.rbegin()->first == size) {
    return blockAt(mLarge.lower_bound({size, 0})->second);
  }
  return blockAt(mClasses[size / 4].front());
}

Block* QKRExpHeap::FreeIndex::below(std::uintptr_t a) const {
  if (!mUsable || a <= mStart) return nullptr;
  const std::int64_t i = mStarts.previous(bitOf(a));
  return i < 0 ? nullptr : blockAt(mStart + static_cast<std::uintptr_t>(i) * 4);
}
