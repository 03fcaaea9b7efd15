// Indirect-texturing blocks.
#include "Quarto/Q3D/Q3DIndBlock.h"

#include <gtest/gtest.h>

#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTestDL.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"

namespace {

using q3d_test::CaptureDL;

// Exercises an indirect-texturing block from creation through load, diff and reset, by counting or
// spot-checking the bytes each call sends to a CaptureDL. The list is cleared between steps, so a
// size covers only the call just made.
class Q3DIndBlockTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    QKRHeap::makeCurrent(kit().createRoot());
    q3dSys.reset();
  }
};

TEST_F(Q3DIndBlockTest, CreationLoadAndDiff) {
  Q3DIndBlock* null = Q3DMatBlockFactory::newIndBlock(0);
  Q3DIndBlock* full = Q3DMatBlockFactory::newIndBlock(1);
  ASSERT_NE(null, nullptr);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(null->getType(), Q3DTypeCode('I', 'B', 'L', 'N'));
  EXPECT_EQ(full->getType(), Q3DTypeCode('I', 'B', 'L', 'F'));
  EXPECT_EQ(full->countDisplayListSize(), 140u);

  Q3DIndBlockFull one;
  one.setIndTexStageNum(1);
  one.setIndTexOrder(0, Q3DIndTexOrder{1, 2});
  CaptureDL dl;
  one.load();
  // Matrix 1, the scales of stages 0 and 1, four coordinate scales, the order.
  const auto b = dl.bytes();
  // These sizes give the offsets below: the scales start at 15, the coordinate scales at 20, the
  // order at 80 and its second write at 85. Byte 1 of a five-byte write is the register number.
  ASSERT_EQ(b.size(), 15u + 5u + 4 * 15u + 10u);
  EXPECT_EQ(b[1], 0x06);
  EXPECT_EQ(b[16], 0x25);
  EXPECT_EQ(b[20 + 6], 0x32);  // order 0's coordinate 1
  EXPECT_EQ(b[80 + 1], 0x27);
  EXPECT_EQ(b[85 + 4], 0x04);  // map 2 enabled in BP 0x0F
  dl.clear();
  one.diff(0x04000000);
  EXPECT_EQ(dl.size(), 0u);
  one.diff(0x08000000);
  // This bit sends one coordinate scale where load sends four: 45 bytes against 90.
  EXPECT_EQ(dl.size(), 15u + 5u + 15u + 10u);

  // Worst case: four stages, every write.
  Q3DIndBlockFull four;
  four.setIndTexStageNum(0xFF);
  EXPECT_EQ(four.getIndTexStageNum(), 4);
  dl.clear();
  four.load();
  EXPECT_LE(dl.size(), four.countDisplayListSize());
  Q3DIndBlockFull copy;
  copy.reset(&one);
  EXPECT_EQ(copy.getIndTexStageNum(), 1);
  EXPECT_EQ(copy.getIndTexOrder(0)->mTexMap, 2);
}

}  // namespace
