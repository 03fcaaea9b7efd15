// The auxiliary-RAM range tree.
#include <gtest/gtest.h>

#include "Quarto/QAS/QASKernel.h"
#include "Quarto/harness/KitHarness.h"

namespace {

// Checks how nested address ranges are carved out of a parent range. A root gets its range from
// setRange, and children then take pieces by alloc or allocTail and give them back by free.
// Placement depends on the parent's hint, the child after which the next alloc tries first, so the
// order of calls in each test decides the expected addresses. Only addresses are compared; no
// auxiliary memory is read or written.
class QASAramHeapTest : public kit_test::KitHeapTest {};

class CountingOwner : public QASDisposer {
 public:
  // Counts calls rather than setting a flag, so a repeated notification would show.
  void onDispose() override { ++disposed; }
  int disposed = 0;
};

TEST_F(QASAramHeapTest, ChildrenFollowTheHintIn32ByteSteps) {
  QASAramHeap root;
  root.setRange(0x4000, 0x100000);
  EXPECT_EQ(root.getBase(), 0x4000u);
  EXPECT_EQ(root.getSize(), 0x100000u);
  QASAramHeap a, b;
  ASSERT_TRUE(a.alloc(&root, 100));
  EXPECT_EQ(a.getBase(), 0x4000u);
  // 100 rounds up to 128 (0x80), which puts the next child at 0x4080.
  EXPECT_EQ(a.getSize(), 128u);
  ASSERT_TRUE(b.alloc(&root, 1));
  EXPECT_EQ(b.getBase(), 0x4080u);
  EXPECT_FALSE(b.alloc(&root, 1));  // already allocated
}

TEST_F(QASAramHeapTest, RootBaseIsRoundedUp) {
  QASAramHeap root;
  root.setRange(0x4001, 0x1000);
  EXPECT_EQ(root.getBase(), 0x4020u);
  // Only the base moves: the end stays at 0x5001, so the size shrinks by the 31 bytes skipped.
  EXPECT_EQ(root.getSize(), 0x4001u + 0x1000u - 0x4020u);
}

TEST_F(QASAramHeapTest, FreedMiddleGapIsReusedOnlyWhenNothingFitsAfterTheHint) {
  QASAramHeap root;
  // 0x180 is exactly three children of 128 bytes, so nothing fits after c and d has to take b's
  // gap.
  root.setRange(0x4000, 0x180);
  QASAramHeap a, b, c, d;
  ASSERT_TRUE(a.alloc(&root, 128));
  ASSERT_TRUE(b.alloc(&root, 128));
  ASSERT_TRUE(c.alloc(&root, 128));
  ASSERT_TRUE(b.free());
  ASSERT_TRUE(d.alloc(&root, 64));
  EXPECT_EQ(d.getBase(), 0x4080u);

  // With room after the hint the new child goes there instead.
  QASAramHeap big;
  big.setRange(0x4000, 0x1000);
  QASAramHeap x, y, z, w;
  ASSERT_TRUE(x.alloc(&big, 128));
  ASSERT_TRUE(y.alloc(&big, 128));
  ASSERT_TRUE(z.alloc(&big, 128));
  ASSERT_TRUE(y.free());
  ASSERT_TRUE(w.alloc(&big, 64));
  EXPECT_EQ(w.getBase(), 0x4180u);
}

TEST_F(QASAramHeapTest, BestFitTakesTheSmallestGap) {
  QASAramHeap root;
  // Six children of 128 bytes fill 0x300 completely, leaving only freed gaps to choose from.
  root.setRange(0x4000, 0x300);
  QASAramHeap h[6];
  for (QASAramHeap& x : h) ASSERT_TRUE(x.alloc(&root, 128));
  ASSERT_TRUE(h[1].free());                          // gap of 128 at 0x4080
  ASSERT_TRUE(h[3].free());
  ASSERT_TRUE(h[4].free());                          // gap of 256 at 0x4180
  QASAramHeap n;
  ASSERT_TRUE(n.alloc(&root, 100));
  // The hint is the last child, which ends at the root's end.
  EXPECT_EQ(n.getBase(), 0x4080u);
}

TEST_F(QASAramHeapTest, TailAllocationTakesTheTopAndLeavesTheHint) {
  QASAramHeap root;
  root.setRange(0x4000, 0x1000);
  QASAramHeap tail, next;
  ASSERT_TRUE(tail.allocTail(&root, 64));
  EXPECT_EQ(tail.getBase(), 0x4000u + 0x1000u - 64u);
  // A null hint makes the next alloc begin at the root's base.
  EXPECT_EQ(root.getHint(), nullptr);
  ASSERT_TRUE(next.alloc(&root, 32));
  EXPECT_EQ(next.getBase(), 0x4000u);
  QASAramHeap huge;
  EXPECT_FALSE(huge.allocTail(&root, 0x1000));
}

TEST_F(QASAramHeapTest, FreeingAParentFreesChildrenFirstAndTellsEachOwnerOnce) {
  QASAramHeap root;
  root.setRange(0x4000, 0x10000);
  // Declared before the heaps that point to them, the owners are destroyed after them.
  CountingOwner parentOwner, childOwner1, childOwner2;
  QASAramHeap parent(&parentOwner), c1(&childOwner1), c2(&childOwner2);
  ASSERT_TRUE(parent.alloc(&root, 0x1000));
  ASSERT_TRUE(c1.alloc(&parent, 64));
  ASSERT_TRUE(c2.alloc(&parent, 64));
  EXPECT_TRUE(parent.free());
  EXPECT_FALSE(parent.free());
  EXPECT_EQ(parentOwner.disposed, 1);
  EXPECT_EQ(childOwner1.disposed, 1);
  EXPECT_EQ(childOwner2.disposed, 1);
  EXPECT_FALSE(c1.isAllocated());
  EXPECT_EQ(root.getChildren().getNumLinks(), 0u);
  EXPECT_EQ(root.getHint(), nullptr);
}

TEST_F(QASAramHeapTest, AllocationFromAnUnallocatedParentFails) {
  QASAramHeap parent, child;
  EXPECT_FALSE(child.alloc(&parent, 32));
  EXPECT_FALSE(child.allocTail(&parent, 32));
}

TEST_F(QASAramHeapTest, CopyAndZeroWorkAtAnyAlignment) {
  unsigned char src[67], dst[67] = {};
  // No source byte is zero, so cleared bytes stand out from copied ones.
  for (int i = 0; i < 67; ++i) src[i] = static_cast<unsigned char>(i + 1);
  QASMem::copy(src + 1, dst + 3, 61);
  for (int i = 0; i < 61; ++i) EXPECT_EQ(dst[3 + i], src[1 + i]);
  QASMem::zero(dst + 5, 7);
  for (int i = 5; i < 12; ++i) EXPECT_EQ(dst[i], 0);
  // The first byte past the cleared range 5 to 11 keeps its copied value: dst[12] came from src[1
  // + 9].
  EXPECT_EQ(dst[12], src[10]);
}

}  // namespace
