// Vertex-colour animation into a vertex buffer's colour arrays.
#include "Quarto/Q3D/Q3DVtxColorCalc.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DVertexBuffer.h"

namespace {

// One track of set 0 with a fixed colour.
class FixedColor : public Q3DAnmVtxColor {
 public:
  void getColor(std::uint8_t, std::uint16_t, Q3DColor* out) const override {
    *out = Q3DColor{0x11, 0x22, 0x33, 0x44};
  }
};

TEST(Q3DVtxColorCalcTest, AnimatedColoursGoToTheSwappedArray) {
  std::uint8_t a[16], b[16];
  std::memset(a, 0xAA, sizeof a);
  std::memset(b, 0xBB, sizeof b);
  Q3DVertexData data;
  data.mColNum = 4;
  Q3DVertexBuffer buffer;
  buffer.mVtxData = &data;
  buffer.mVtxColArray[0] = a;
  buffer.mVtxColArray[1] = b;
  buffer.mCurrentVtxCol = a;

  // Track 0 writes vertex colours 2 and 9 (9 is past the four colours).
  const std::uint8_t records[16] = {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::uint8_t indices[4] = {0, 2, 0, 9};
  FixedColor anm;
  anm.mTrackCount[0] = 1;
  anm.mIndexRecords[0] = records;
  anm.mIndexValues[0] = indices;

  Q3DVtxColorCalc calc;
  calc.mAnm = &anm;
  calc.calc(&buffer);  // disabled: nothing, no swap
  EXPECT_EQ(buffer.mVtxColArray[0], a);
  EXPECT_EQ(buffer.mCurrentVtxCol, a);

  calc.mFlags = Q3DVtxColorCalc::kEnabled;
  calc.calc(&buffer);
  EXPECT_EQ(buffer.mVtxColArray[0], b);
  EXPECT_EQ(buffer.mCurrentVtxCol, b);
  const std::uint8_t written[4] = {0x11, 0x22, 0x33, 0x44};
  EXPECT_EQ(std::memcmp(b + 8, written, 4), 0);
  EXPECT_EQ(b[4], 0xBB);
  EXPECT_EQ(a[8], 0xAA);
}

}  // namespace
