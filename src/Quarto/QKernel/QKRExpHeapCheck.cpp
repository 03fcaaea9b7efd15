// The expandable heap's consistency check and its dumps. Both report
// through the kit's report console and never change the heap; list walks
// are bounded so a corrupt list cannot loop for ever.
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTConsole.h"

namespace {

using Block = QKRExpHeap::CMemBlock;

// Integer addresses can be ordered even for blocks that are not elements of one array, where
// comparing the pointers themselves has no specified result.
std::uintptr_t addrOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

}  // namespace

// Walks the used list, then the free list, adding up what each block occupies; the sum must equal
// mSize. Most faults only clear `ok`, so one call can report several.
bool QKRExpHeap::check() {
  Lock lock(this);
  bool ok = true;
  std::uint32_t total = 0;
  // No list can hold more blocks than headers fit in the heap.
  const std::uint32_t limit = mSize / 32 + 1;

  // A cycle runs to the limit and then shows in the total: with mSize 4096 the limit is 129, and
  // 129 headers alone make 4128 bytes, unless the 32-bit sum wraps.
  std::uint32_t steps = 0;
  for (Block* b = mUsedHead; b != nullptr && steps < limit; b = b->mNext, ++steps) {
    // Only the head can fail here, since later blocks had their signature tested as the previous
    // block's next.
    if (b->mMagic != kUsedMagic) {
      QUTReport(":::addr %08x: bad heap signature. (%c%c)\n", QKRAddr32(b), (b->mMagic >> 8) & 0xFF,
                b->mMagic & 0xFF);
      ok = false;
    }
    Block* next = b->mNext;
    if (next != nullptr) {
      if (next->mMagic != kUsedMagic) {
        QUTReport(":::addr %08x: bad next pointer (%08x)\nabort\n", QKRAddr32(b), QKRAddr32(next));
        ok = false;
        // The break skips the addition at the loop's end, so this block is counted here; those
        // after it stay uncounted.
        total += b->mSize + b->getPadding() + 32;
        break;
      }
      if (next->mPrev != b) {
        QUTReport(":::addr %08x: bad previous pointer (%08x)\n", QKRAddr32(next),
                  QKRAddr32(next->mPrev));
        ok = false;
      }
    } else if (mUsedTail != b) {
      QUTReport(":::addr %08x: bad used list(REV) (%08x)\n", QKRAddr32(b), QKRAddr32(mUsedTail));
      ok = false;
    }
    total += b->mSize + b->getPadding() + 32;
  }

  steps = 0;
  for (Block* b = mFreeHead; b != nullptr && steps < limit; b = b->mNext, ++steps) {
    // Free blocks count as data plus header, without padding.
    total += b->mSize + 32;
    Block* next = b->mNext;
    if (next != nullptr) {
      if (next->mPrev != b) {
        QUTReport(":::addr %08x: bad previous pointer (%08x)\n", QKRAddr32(next),
                  QKRAddr32(next->mPrev));
        ok = false;
      }
      // Also enforces address order. Data at 0x1020 of size 0x40 ends at 0x1060: a next block
      // there passes, one at 0x1050 fails.
      if (addrOf(b->getData()) + b->mSize > addrOf(next)) {
        QUTReport(":::addr %08x: bad block size (%08x)\n", QKRAddr32(b), b->mSize);
        ok = false;
      }
    } else if (mFreeTail != b) {
      QUTReport(":::addr %08x: bad used list(REV) (%08x)\n", QKRAddr32(b), QKRAddr32(mFreeTail));
      ok = false;
    }
  }

  if (total != mSize) {
    QUTReport(":::bad total memory block size (%08X, %08X)\n", mSize, total);
    ok = false;
  }
  if (!ok) QUTReport(":::there is some error in this heap!\n");
  return ok;
}

bool QKRExpHeap::dump() { return dumpList(false); }
bool QKRExpHeap::dumpSorted() { return dumpList(true); }

bool QKRExpHeap::dumpList(bool sorted) {
  Lock lock(this);
  // check() takes the lock again while it is held here, so one thread must be able to lock twice.
  // Its reports precede the listing, and its result is returned whatever the listing meets.
  const bool result = check();
  const std::uint32_t limit = mSize / 32 + 1;
  std::uint32_t usedTotal = 0;
  int usedCount = 0;
  int freeCount = 0;

  QUTReport(" attr  address:   size    gid aln   prev_ptr next_ptr\n");
  QUTReport("(Used Blocks)\n");
  if (mUsedHead == nullptr) QUTReport(" NONE\n");
  // Returns false on a bad signature, which ends either walk before the block's other fields are
  // used.
  auto printUsed = [&](Block* b) -> bool {
    if (b->mMagic != kUsedMagic) {
      QUTReport("xxxxx %08x: --------  --- ---  (-------- --------)\nabort\n", QKRAddr32(b));
      return false;
    }
    QUTReport("%s %08x: %08x  %3d %3d  (%08x %08x)\n", b->isTemporary() ? " temp" : "alloc",
              QKRAddr32(b->getData()), b->mSize, b->mGroupId, b->getPadding(), QKRAddr32(b->mPrev),
              QKRAddr32(b->mNext));
    usedTotal += b->mSize + b->getPadding() + 32;
    ++usedCount;
    return true;
  };
  if (!sorted) {
    std::uint32_t steps = 0;
    for (Block* b = mUsedHead; b != nullptr && steps < limit; b = b->mNext, ++steps) {
      if (!printUsed(b)) break;
    }
  } else {
    // Each round prints the lowest-addressed block above the previous one.
    std::uintptr_t last = 0;
    // Selecting by repeated scans needs no memory and leaves the links alone, at quadratic cost.
    // Headers at 0x300, 0x100, 0x200 print as 0x100, 0x200, 0x300; a fourth round finds nothing
    // above 0x300 and stops.
    for (std::uint32_t round = 0; round < limit; ++round) {
      Block* lowest = nullptr;
      std::uint32_t steps = 0;
      for (Block* b = mUsedHead; b != nullptr && steps < limit; b = b->mNext, ++steps) {
        if (addrOf(b) > last && (lowest == nullptr || addrOf(b) < addrOf(lowest))) lowest = b;
      }
      if (lowest == nullptr || !printUsed(lowest)) break;
      last = addrOf(lowest);
    }
  }

  QUTReport("(Free Blocks)\n");
  if (mFreeHead == nullptr) QUTReport(" NONE\n");
  std::uint32_t steps = 0;
  for (Block* b = mFreeHead; b != nullptr && steps < limit; b = b->mNext, ++steps) {
    QUTReport("%s %08x: %08x  %3d %3d  (%08x %08x)\n", " free", QKRAddr32(b->getData()), b->mSize,
              b->mGroupId, b->getPadding(), QKRAddr32(b->mPrev), QKRAddr32(b->mNext));
    ++freeCount;
  }
  // Headers and padding count as used, so 1024 of 4096 bytes gives 25.00; an empty heap avoids the
  // division.
  const double percent = mSize != 0 ? static_cast<double>(usedTotal) * 100.0 / mSize : 0.0;
  QUTReport("%d / %d bytes (%6.2f%%) used (U:%d F:%d)\n", static_cast<int>(usedTotal),
            static_cast<int>(mSize), percent, usedCount, freeCount);
  return result;
}
