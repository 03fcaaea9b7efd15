// The solid heap: cursors, the size adjustment and its report lines.
#include "Quarto/QKernel/QKRSolidHeap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"

namespace {

// Drives a solid heap, which hands out memory by moving one cursor up from its start and another
// down from its end, and takes it back only by whole ends. The fixture captures report text before
// any heap exists, then stacks root, parent and solid heap, so tests can compare both cursor
// positions and exact report lines. Failures show up as null or -1 with a report, and through the
// shared error handler where the heap was created with the flag set.
class QKRSolidHeapTest : public kit_test::KitTest {
 protected:
  // The size is the block asked of the parent, not the usable room. The parent offers over four
  // times these sizes, so they are doubled and the heap's own 240 bytes come off: 1024 becomes
  // 2048 - 240 = 1808. Tests should ask the heap for its size and end.
  QKRSolidHeap* make(std::uint32_t size) {
    kit().captureReports();
    kit().createRoot();
    parent_ = QKRExpHeap::create(1 << 20, nullptr, false);
    QKRSolidHeap* heap = QKRSolidHeap::create(size, parent_, false);
    EXPECT_NE(heap, nullptr);
    return heap;
  }
  QKRExpHeap* parent_ = nullptr;
};

TEST_F(QKRSolidHeapTest, HeadAndTailCursorsMoveByWhatEachBlockNeeds) {
  QKRSolidHeap* heap = make(4096 + 240);
  char* start = heap->getStartAddr();
  EXPECT_EQ(heap->allocBlock(10, 16), start);
  // Ten bytes are rounded up to 12, and the next block's 16-byte alignment then lifts the cursor
  // from 12 to 16.
  EXPECT_EQ(heap->allocBlock(10, 16), start + 16);
  EXPECT_EQ(heap->allocBlock(10, 16), start + 32);
  const std::uint32_t free = heap->getFreeSize();
  // At the tail the gap lies above the block: the end minus 12 is aligned down to the end minus
  // 16, so the free size drops by 16.
  EXPECT_EQ(heap->allocBlock(10, -16), heap->getEndAddr() - 16);
  EXPECT_EQ(heap->getFreeSize(), free - 16);
  EXPECT_TRUE(heap->check());
  // freeTail resets only the upper cursor. The free size returns to its value with the three head
  // blocks still taken.
  heap->freeTail();
  EXPECT_EQ(heap->getTail(), heap->getEndAddr());
  EXPECT_EQ(heap->getFreeSize(), free);
  heap->freeAll();
  EXPECT_EQ(heap->getHead(), start);
  EXPECT_EQ(kit().reports(), "");
}

TEST_F(QKRSolidHeapTest, AdjustSizeShrinksTheBlockToTheHeadPart) {
  QKRSolidHeap* heap = make(8192);
  heap->allocBlock(1000, 16);
  // The 1000 bytes in use are rounded up to a multiple of 32, 1024, and the 240 bytes of the heap
  // object are added, giving 1264. The parent's block shrinks to the same figure, so no room for
  // further blocks is left.
  EXPECT_EQ(heap->adjustSize(), 240 + 1024);
  EXPECT_EQ(heap->getHeapSize(), 1024u);
  EXPECT_EQ(heap->getFreeSize(), 0u);
  EXPECT_EQ(parent_->getSize(heap), 240 + 1024);
  EXPECT_TRUE(parent_->check());
}

TEST_F(QKRSolidHeapTest, SingleBlockOperationsAreRefusedWithAReport) {
  QKRSolidHeap* heap = make(4096);
  void* p = heap->allocBlock(10, 16);
  const std::uint32_t free = heap->getFreeSize();
  heap->freeBlock(p);
  EXPECT_EQ(heap->resize(p, 20), -1);
  EXPECT_EQ(heap->getSize(p), -1);
  EXPECT_EQ(heap->getFreeSize(), free);
  char expected[256];
  // The reports are compared as one string, so their order must follow the order of the three
  // calls above.
  std::snprintf(expected, sizeof expected,
                "free: cannot free memory block (%08x)\n"
                "resize: cannot resize memory block (%08x: 20)\n"
                "getSize: cannot get memory block size (%08x)\n",
                QKRAddr32(p), QKRAddr32(p), QKRAddr32(p));
  EXPECT_EQ(kit().reports(), expected);
}

TEST_F(QKRSolidHeapTest, FailuresReportTheNeedAndLeaveTheCursors) {
  QKRSolidHeap* heap = make(1024);
  char* head = heap->getHead();
  // 0x10000 is 65536 bytes, far more than the heap has. The report names the end that was tried,
  // which is why both signs are checked.
  EXPECT_EQ(heap->allocBlock(0x10000, 16), nullptr);
  EXPECT_EQ(heap->allocBlock(0x10000, -16), nullptr);
  EXPECT_EQ(heap->getHead(), head);
  EXPECT_EQ(kit().reports(), "allocFromHead: cannot alloc memory (0x10000 byte).\n"
                             "allocFromTail: cannot alloc memory (0x10000 byte).\n");
}

// The handler below is a lambda without captures, so it can hand its arguments to the test only
// through globals.
std::uint32_t gHandledSize = 0;
int gHandledAlignment = 0;

TEST_F(QKRSolidHeapTest, TheErrorHandlerGetsTheRoundedSizeAndTheAlignment) {
  kit().captureReports();
  kit().createRoot();
  QKRExpHeap* parent = QKRExpHeap::create(1 << 20, nullptr, false);
  QKRSolidHeap* heap = QKRSolidHeap::create(1024, parent, true);
  ASSERT_NE(heap, nullptr);
  // The handler is shared by all heaps, so the previous one is kept and put back at the end of the
  // test.
  const QKRHeap::ErrorHandler previous =
      QKRHeap::setErrorHandler([](QKRHeap*, std::uint32_t size, int alignment) {
        gHandledSize = size;
        gHandledAlignment = alignment;
      });
  const struct {
    int alignment;
    int handled;
  } rows[] = {{64, 64}, {-32, 32}};
  for (const auto& row : rows) {
    // Cleared for each row, so values left by the first row cannot make the second one pass.
    gHandledSize = 0;
    gHandledAlignment = 0;
    EXPECT_EQ(heap->allocBlock(0x10001, row.alignment), nullptr);
    // 0x10001 is rounded up to the next multiple of 4. The handler gets the alignment without its
    // sign, 32 for -32, so it cannot tell from it which end was tried.
    EXPECT_EQ(gHandledSize, 0x10004u) << row.alignment;
    EXPECT_EQ(gHandledAlignment, row.handled) << row.alignment;
  }
  QKRHeap::setErrorHandler(previous);
}

TEST_F(QKRSolidHeapTest, A240ByteBlockMakesAnEmptyHeap) {
  kit().captureReports();
  kit().createRoot();
  // A parent too small for the size to be doubled.
  QKRExpHeap* parent = QKRExpHeap::create(480, nullptr, false);
  ASSERT_NE(parent, nullptr);
  // A precondition of the test: with a quarter of the offer at 240 or more, the block would become
  // 480 bytes and the heap would not be empty.
  ASSERT_LT(parent->getFreeSizeAligned(16) / 4, 240u);
  QKRSolidHeap* heap = QKRSolidHeap::create(240, parent, false);
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(heap->getHeapSize(), 0u);
  EXPECT_EQ(heap->allocBlock(4, 16), nullptr);
  // One byte less cannot hold even the heap object, so creation is refused.
  EXPECT_EQ(QKRSolidHeap::create(239, parent, false), nullptr);
}

TEST_F(QKRSolidHeapTest, CheckAndDumpReportTheCursors) {
  QKRSolidHeap* heap = make(16384);
  heap->allocBlock(100, 16);
  heap->allocBlock(28, -16);
  // Drops whatever the setup reported, so that only the dump's lines are compared.
  kit().clearReports();
  EXPECT_TRUE(heap->dump());
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "head %08x: 00000064\ntail %08x: 00000020\n132 / %d bytes (%6.2f%%) used\n",
                QKRAddr32(heap->getStartAddr()), QKRAddr32(heap->getTail()),
                static_cast<int>(heap->getHeapSize()), 13200.0 / heap->getHeapSize());
  EXPECT_EQ(kit().reports(), expected);
}

}  // namespace
