// The expandable heap: block layout after head and tail allocations, merges,
// resize, group and tail frees, the check's and the dump's report lines, and
// a random property run that keeps the heap's size invariant.
#include "Quarto/QKernel/QKRExpHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Quarto/QUtility/QUTConsole.h"
#include "Quarto/harness/KitHarness.h"

namespace {

using Block = QKRExpHeap::CMemBlock;

std::string hex8(const void* p) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", QKRAddr32(p));
  return text;
}

Block* header(void* data) { return reinterpret_cast<Block*>(static_cast<char*>(data) - 32); }

// Sum over used blocks of size + padding + 32 plus over free blocks of
// size + 32: always the heap's size.
std::uint64_t accountedBytes(QKRExpHeap* heap) {
  std::uint64_t total = 0;
  for (Block* b = heap->getUsedListHead(); b != nullptr; b = b->mNext)
    total += b->mSize + b->getPadding() + 32;
  for (Block* b = heap->getFreeListHead(); b != nullptr; b = b->mNext) total += b->mSize + 32;
  return total;
}

std::vector<std::uint32_t> freeSizes(QKRExpHeap* heap) {
  std::vector<std::uint32_t> sizes;
  for (Block* b = heap->getFreeListHead(); b != nullptr; b = b->mNext) sizes.push_back(b->mSize);
  return sizes;
}

class QKRExpHeapTest : public kit_test::KitTest {
 protected:
  QKRExpHeap* heap1k() {
    kit().captureReports();
    return kit().exactExpHeap(1024);
  }
};

TEST_F(QKRExpHeapTest, HeadAllocationSplitsTheFreshBlock) {
  QKRExpHeap* heap = heap1k();
  void* p = heap->allocBlock(100, 16);
  EXPECT_EQ(p, heap->getStartAddr() + 32);
  EXPECT_EQ(heap->getSize(p), 100);
  EXPECT_EQ(freeSizes(heap), (std::vector<std::uint32_t>{1024 - 32 - 100 - 32}));
  EXPECT_TRUE(heap->check());
  EXPECT_EQ(kit().reports(), "");
}

TEST_F(QKRExpHeapTest, SplitLeavesAnEmptyRestOrTakesTheWholeBlock) {
  struct Row {
    std::uint32_t request;
    std::int32_t usedSize;
    std::vector<std::uint32_t> free;
  };
  const Row rows[] = {
      {1024 - 32 - 32, 1024 - 32 - 32, {0}},  // exactly n + 32: a free block of 0 bytes
      {1024 - 32 - 28, 1024 - 32, {}},        // n + 28: the block is taken whole
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.request);
    kit_test::KitHarness fresh;
    QKRExpHeap* heap = fresh.exactExpHeap(1024);
    void* p = heap->allocBlock(row.request, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(heap->getSize(p), row.usedSize);
    EXPECT_EQ(freeSizes(heap), row.free);
    EXPECT_EQ(accountedBytes(heap), 1024u);
  }
}

TEST_F(QKRExpHeapTest, PaddedBlockComesBackWithItsPadding) {
  QKRExpHeap* heap = heap1k();
  heap->allocBlock(8, 16);                  // next header at start + 40: data 8 off 16
  void* padded = heap->allocBlock(100, 16);
  heap->allocBlock(100, 16);                // keeps the freed block from merging
  Block* moved = header(padded);
  EXPECT_EQ(moved->getPadding(), 8u);
  EXPECT_EQ(reinterpret_cast<char*>(moved), heap->getStartAddr() + 48);
  heap->freeBlock(padded);
  Block* back = heap->getFreeListHead();
  EXPECT_EQ(reinterpret_cast<char*>(back), heap->getStartAddr() + 40);
  EXPECT_EQ(back->mSize, 108u);
  EXPECT_TRUE(heap->check());
}

TEST_F(QKRExpHeapTest, PaddingOfAHeaderOrMoreStaysFree) {
  QKRExpHeap* heap = heap1k();
  void* p = heap->allocBlock(100, 256);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 256, 0u);
  Block* front = heap->getFreeListHead();
  EXPECT_EQ(reinterpret_cast<char*>(front), heap->getStartAddr());
  EXPECT_EQ(header(p)->getPadding(), 0u);
  EXPECT_EQ(accountedBytes(heap), 1024u);
  EXPECT_TRUE(heap->check());
}

TEST_F(QKRExpHeapTest, ResizeSplitsOnlyASurplusAboveAHeader) {
  QKRExpHeap* heap = heap1k();
  void* a = heap->allocBlock(100, 16);
  heap->allocBlock(100, 16);
  EXPECT_EQ(heap->resize(a, 68), 100);  // a surplus of 32 stays
  EXPECT_EQ(heap->resize(a, 64), 64);   // 36: a 4-byte rest is recycled
  EXPECT_EQ(heap->getFreeListHead()->mSize, 4u);
  EXPECT_EQ(reinterpret_cast<char*>(heap->getFreeListHead()), static_cast<char*>(a) + 64);
  // Growing takes the 4-byte rest back (64 + 4 + 32 = 100).
  EXPECT_EQ(heap->resize(a, 100), 100);
  EXPECT_EQ(heap->resize(a, 200), -1);  // the next block is used
  EXPECT_EQ(heap->resize(heap->getStartAddr() + 7, 10), -1);
  EXPECT_TRUE(heap->check());
}

TEST_F(QKRExpHeapTest, TailBlocksAreTemporaryAndFreedTogether) {
  QKRExpHeap* heap = heap1k();
  void* head = heap->allocBlock(40, 16);
  void* t1 = heap->allocBlock(50, -16);
  void* t2 = heap->allocBlock(20, -16);
  EXPECT_EQ(static_cast<char*>(t1), heap->getEndAddr() - 64);
  EXPECT_EQ(heap->getSize(t1), 64);
  EXPECT_TRUE(header(t1)->isTemporary());
  EXPECT_TRUE(header(t2)->isTemporary());
  heap->freeTail();
  EXPECT_EQ(heap->getSize(t1), -1);
  EXPECT_EQ(heap->getSize(t2), -1);
  EXPECT_EQ(heap->getSize(head), 40);
  EXPECT_EQ(freeSizes(heap), (std::vector<std::uint32_t>{1024 - 32 - 40 - 32}));
}

TEST_F(QKRExpHeapTest, SecondFreeOfAPointerIsIgnored) {
  QKRExpHeap* heap = heap1k();
  void* p = heap->allocBlock(64, 16);
  heap->allocBlock(64, 16);
  heap->freeBlock(p);
  const auto before = freeSizes(heap);
  heap->freeBlock(p);
  EXPECT_EQ(freeSizes(heap), before);
  EXPECT_TRUE(heap->check());
}

TEST_F(QKRExpHeapTest, BestFitPrefersTheSmallestBlockFirstFitTheFirst) {
  for (std::uint8_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    kit_test::KitHarness fresh;
    QKRExpHeap* heap = fresh.exactExpHeap(4096);
    void* big = heap->allocBlock(400, 16);
    heap->allocBlock(16, 16);
    void* small = heap->allocBlock(200, 16);
    heap->allocBlock(16, 16);
    heap->freeBlock(big);
    heap->freeBlock(small);
    heap->setAllocMode(mode);
    EXPECT_EQ(heap->allocBlock(150, 16), mode == 0 ? small : big);
  }
}

// The best-fit choice: the smallest free block that holds the request after
// its padding, the lowest address among blocks of that size, a large block
// only when no smaller one fits, and the heap's last block only when nothing
// else does. The free blocks lie in address order with used spacers between
// them, each at a chosen place in a 16-byte line: a block 4r bytes past a
// line needs 16 - 4r bytes of padding for 16-byte-aligned data.
TEST_F(QKRExpHeapTest, BestFitTakesTheSmallestFittingBlockAndTheFirstOfEquals) {
  struct Layout {
    char letter;
    std::uint32_t residue;
    std::uint32_t size;  // free data bytes, padding included
  };
  const Layout layout[] = {
      {'A', 1, 100}, {'C', 3, 104}, {'B', 0, 104}, {'D', 2, 108},
      {'E', 0, 100}, {'F', 3, 112}, {'G', 0, 112}, {'L', 0, 20000},
  };
  struct Row {
    std::uint32_t request;
    int alignment;  // 16 (allocBlock's least), or 4 through allocImpl: no padding
    char chosen;    // 'T': the heap's last free block
  };
  const Row rows[] = {
      {100, 16, 'E'},    // A is as large but holds only 88 after its padding
      {88, 16, 'A'},     // A and E both hold it: A comes first
      {104, 16, 'B'},    // C comes first but holds only 100
      {108, 16, 'F'},    // no 100, 104 or 108-byte block holds it (D: 100)
      {109, 16, 'G'},    // rounded to 112, which F holds only after 4 of padding
      {113, 16, 'L'},    // no small block holds 116: the smaller large one
      {20000, 16, 'L'},  // exactly
      {20004, 16, 'T'},
      {100, 4, 'A'},     // unaligned: A comes first among the 100-byte blocks
      {104, 4, 'C'},     // and C among the 104-byte ones
      {105, 4, 'D'},     // rounded to 108
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.request) + " bytes at " + std::to_string(row.alignment));
    kit_test::KitHarness fresh;
    QKRExpHeap* heap = fresh.exactExpHeap(64 * 1024);
    ASSERT_NE(heap, nullptr);
    std::vector<void*> blocks;
    std::vector<std::pair<char, Block*>> starts;
    for (const Layout& l : layout) {
      // A spacer ending 4r bytes past a line, then the block.
      char* spacer = static_cast<char*>(heap->allocBlock(16 + 4 * l.residue, 16));
      const std::uint32_t pad = (16 - 4 * l.residue) % 16;
      void* p = heap->allocBlock(l.size - pad, 16);
      ASSERT_EQ(static_cast<char*>(p), spacer + 16 + 4 * l.residue + pad + 32);
      blocks.push_back(p);
      starts.push_back({l.letter, reinterpret_cast<Block*>(spacer + 16 + 4 * l.residue)});
    }
    heap->allocBlock(16, 16);  // keeps L from the last block
    starts.push_back({'T', heap->getFreeListHead()});
    for (void* p : blocks) heap->freeBlock(p);
    for (std::size_t i = 0; i < std::size(layout); ++i) {
      ASSERT_EQ(starts[i].second->mSize, layout[i].size) << layout[i].letter;
    }
    void* got = row.alignment == 4 ? heap->allocImpl(row.request, 4) : heap->allocBlock(row.request, 16);
    ASSERT_NE(got, nullptr);
    char chosen = '?';
    for (const auto& [letter, start] : starts) {
      const char* begin = reinterpret_cast<char*>(start);
      if (static_cast<char*>(got) > begin && static_cast<char*>(got) <= begin + 48) chosen = letter;
    }
    EXPECT_EQ(chosen, row.chosen);
    EXPECT_TRUE(heap->check());
  }
}

TEST_F(QKRExpHeapTest, GroupsAreMeasuredAndFreedTogether) {
  QKRExpHeap* heap = heap1k();
  EXPECT_EQ(heap->changeGroupId(3), 0xFF);
  heap->allocBlock(40, 16);
  heap->allocBlock(60, 16);
  heap->changeGroupId(4);
  void* other = heap->allocBlock(20, 16);
  EXPECT_EQ(heap->getUsedSize(3), 40u + 32 + 60 + 32);
  EXPECT_EQ(heap->freeGroup(3), 2);
  EXPECT_EQ(heap->getUsedSize(3), 0u);
  EXPECT_EQ(heap->getSize(other), 20);
  EXPECT_TRUE(heap->check());
}

TEST_F(QKRExpHeapTest, FailedAllocationReportsTheRaisedSize) {
  QKRExpHeap* heap = heap1k();
  EXPECT_EQ(heap->allocBlock(0x100000, 16), nullptr);
  EXPECT_EQ(kit().reports(), ":::cannot alloc memory (0x100000 byte).\n");
}

struct HandlerCall {
  QKRHeap* heap = nullptr;
  std::uint32_t size = 0;
  int alignment = 0;
  int count = 0;
};
HandlerCall gHandlerCall;

void recordHandler(QKRHeap* heap, std::uint32_t size, int alignment) {
  gHandlerCall = {heap, size, alignment, gHandlerCall.count + 1};
}

TEST_F(QKRExpHeapTest, FailedAllocationCallsTheHandlerWhenTheFlagIsSet) {
  kit().captureReports();
  kit().createRoot();
  QKRExpHeap* quiet = QKRExpHeap::create(4096, nullptr, false);
  ASSERT_NE(quiet, nullptr);
  gHandlerCall = {};
  QKRHeap::setErrorHandler(&recordHandler);
  EXPECT_EQ(quiet->allocBlock(100000, 16), nullptr);
  EXPECT_EQ(gHandlerCall.count, 0);
  QKRExpHeap* loud = QKRExpHeap::create(4096, nullptr, true);
  ASSERT_NE(loud, nullptr);
  EXPECT_EQ(loud->allocBlock(100000, -32), nullptr);
  EXPECT_EQ(gHandlerCall.count, 1);
  EXPECT_EQ(gHandlerCall.heap, loud);
  EXPECT_EQ(gHandlerCall.size, 100000u);
  EXPECT_EQ(gHandlerCall.alignment, -32);
}

TEST_F(QKRExpHeapTest, CheckReportsABrokenSignatureAndBrokenLinks) {
  QKRExpHeap* heap = heap1k();
  void* a = heap->allocBlock(32, 16);
  void* b = heap->allocBlock(32, 16);
  header(a)->mMagic = 0x4142;
  EXPECT_FALSE(heap->check());
  EXPECT_EQ(kit().reports(), ":::addr " + hex8(header(a)) + ": bad heap signature. (AB)\n" +
                                 ":::there is some error in this heap!\n");
  header(a)->mMagic = QKRExpHeap::kUsedMagic;
  kit().clearReports();

  Block* saved = header(b)->mPrev;
  header(b)->mPrev = nullptr;
  EXPECT_FALSE(heap->check());
  EXPECT_EQ(kit().reports(), ":::addr " + hex8(header(b)) + ": bad previous pointer (00000000)\n" +
                                 ":::there is some error in this heap!\n");
  header(b)->mPrev = saved;
  kit().clearReports();

  header(b)->mMagic = 0;
  EXPECT_FALSE(heap->check());
  EXPECT_EQ(kit().reports(), ":::addr " + hex8(header(a)) + ": bad next pointer (" + hex8(header(b)) +
                                 ")\nabort\n:::bad total memory block size (00000400, 000003C0)\n"
                                 ":::there is some error in this heap!\n");
  header(b)->mMagic = QKRExpHeap::kUsedMagic;
  kit().clearReports();

  header(b)->mSize += 4;
  EXPECT_FALSE(heap->check());
  EXPECT_EQ(kit().reports(), ":::bad total memory block size (00000400, 00000404)\n"
                             ":::there is some error in this heap!\n");
}

TEST_F(QKRExpHeapTest, DumpListsUsedAndFreeBlocks) {
  QKRExpHeap* heap = heap1k();
  heap->changeGroupId(2);
  void* a = heap->allocBlock(100, 16);
  void* t = heap->allocBlock(60, -16);
  kit().clearReports();
  EXPECT_TRUE(heap->dump());
  Block* f = heap->getFreeListHead();
  char expected[1024];
  std::snprintf(expected, sizeof expected,
                " attr  address:   size    gid aln   prev_ptr next_ptr\n"
                "(Used Blocks)\n"
                "alloc %08x: 00000064    2   0  (00000000 %08x)\n"
                " temp %08x: 00000040    2   0  (%08x 00000000)\n"
                "(Free Blocks)\n"
                " free %08x: %08x    0   0  (00000000 00000000)\n"
                "228 / 1024 bytes ( 22.27%%) used (U:2 F:1)\n",
                QKRAddr32(a), QKRAddr32(header(t)), QKRAddr32(t), QKRAddr32(header(a)),
                QKRAddr32(f->getData()), f->mSize);
  EXPECT_EQ(kit().reports(), expected);
}

TEST_F(QKRExpHeapTest, StateCodesFollowTheUsedBlocks) {
  QKRExpHeap* heap = heap1k();
  heap->changeGroupId(7);
  void* a = heap->allocBlock(100, 16);
  QKRHeap::State group(heap, 7, false);
  QKRHeap::State whole(heap, 0xFFFF'FFFF, false);
  EXPECT_EQ(group.mUsedSize, 132u);
  EXPECT_EQ(group.mCheckCode, 3u * QKRAddr32(header(a)));
  EXPECT_EQ(whole.mUsedSize, 1024u - heap->getTotalFreeSize());
  heap->allocBlock(10, 16);
  QKRHeap::State later(heap, 0xFFFF'FFFF, false);
  EXPECT_FALSE(heap->compareState(whole, later));
}

TEST_F(QKRExpHeapTest, SmallOrImpossibleChildHeapsAreRefused) {
  kit().createRoot();
  QKRExpHeap* child = QKRExpHeap::create(4096, nullptr, false);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->getHeapType(), QKRHeap::kTypeExpandable);
  EXPECT_FALSE(child->isRoot());
  EXPECT_TRUE(static_cast<QKRExpHeap*>(QKRHeap::getRootHeap())->isRoot());
  EXPECT_EQ(QKRExpHeap::create(0x7000'0000, nullptr, false), nullptr);
  QKRExpHeap* small = kit().exactExpHeap(256);
  EXPECT_EQ(QKRExpHeap::create(159, small, false), nullptr);
  EXPECT_EQ(QKRExpHeap::create(100, small, false), nullptr);  // not doubled: 224 / 4 < 100
}

using QKRExpHeapDeathTest = QKRExpHeapTest;

TEST_F(QKRExpHeapDeathTest, OverlappingFreeBlocksEndTheProgram) {
  QKRExpHeap* heap = heap1k();
  void* a = heap->allocBlock(64, 16);
  heap->allocBlock(64, 16);
  void* c = heap->allocBlock(64, 16);
  heap->allocBlock(64, 16);
  heap->freeBlock(c);
  header(a)->mSize += 200;  // now runs over the free block
  EXPECT_DEATH(heap->freeBlock(a), "OSPanic: src/Quarto/QKernel/QKRExpHeap:1819: :::: Bad Block");
}

// 10,000 random operations: head and tail allocations at mixed alignments,
// frees, resizes, group frees and tail frees. After each one the blocks
// account for the heap's whole size, and the check passes in silence.
TEST_F(QKRExpHeapTest, RandomOperationsKeepTheSizeInvariant) {
  kit().captureReports();
  QKRExpHeap* heap = kit().exactExpHeap(256 * 1024);
  std::mt19937 rng(20261219);
  std::vector<void*> live;
  const int alignments[] = {0, 4, 16, 32, 64, 256, -4, -16, -32, -128};
  for (int op = 0; op < 10'000; ++op) {
    const std::uint32_t pick = rng() % 100;
    if (pick < 42 || live.empty()) {
      const std::uint32_t size = rng() % 3 == 0 ? rng() % 8 : rng() % 4000;
      const int alignment = alignments[rng() % std::size(alignments)];
      heap->changeGroupId(static_cast<std::uint8_t>(rng() % 4));
      void* p = heap->allocBlock(size, alignment);
      if (p == nullptr) {
        kit().clearReports();  // a full heap may refuse; only the check must stay silent
      } else {
        const int magnitude = alignment < 0 ? -alignment : alignment;
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % (magnitude < 16 ? 16 : magnitude), 0u);
        ASSERT_GE(heap->getSize(p), static_cast<std::int32_t>(size));
        live.push_back(p);
      }
    } else if (pick < 85) {
      const std::size_t i = rng() % live.size();
      heap->freeBlock(live[i]);
      live[i] = live.back();
      live.pop_back();
    } else if (pick < 97) {
      void* p = live[rng() % live.size()];
      const std::int32_t result = heap->resize(p, rng() % 3000);
      ASSERT_TRUE(result == -1 || result == heap->getSize(p));
    } else if (pick < 99) {
      heap->freeTail();
      std::erase_if(live, [&](void* p) { return heap->getSize(p) == -1; });
    } else {
      heap->freeGroup(static_cast<std::uint8_t>(rng() % 4));
      std::erase_if(live, [&](void* p) { return heap->getSize(p) == -1; });
    }
    ASSERT_EQ(accountedBytes(heap), heap->getHeapSize()) << "after operation " << op;
    if (op % 50 == 0) {
      ASSERT_TRUE(heap->check()) << "after operation " << op;
    }
  }
  EXPECT_TRUE(heap->check());
  for (void* p : live) heap->freeBlock(p);
  EXPECT_EQ(freeSizes(heap), (std::vector<std::uint32_t>{256 * 1024 - 32}));
  EXPECT_EQ(kit().reports(), "");
}

}  // namespace
