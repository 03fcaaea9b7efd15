// TEV, texgen and indirect blocks: defaults, the stage bytes, what they
// write to VX (decoded), texture slots and ownership, texture matrices.
#include "Quarto/Q2D/Q2DTevBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Quarto/Q2D/Q2DFakeFont.h"
#include "Quarto/Q2D/Q2DMatBlocks.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "support/layout_writer.h"

namespace {

// A texture object on the kit heap showing the image.
QUTTexture* newTexture(const void* image, std::uint8_t slot) {
  auto* t = new (4) QUTTexture();
  t->storeImage(image, slot);
  return t;
}

// Counterpart of newTexture, for textures the test still owns. What the texture owns is released
// before the object itself goes. Using this on a texture that a block owns would delete it twice.
void deleteTexture(QUTTexture* t) {
  t->releaseOwned();
  QKRDelete(t);
}

using q2d_test::DecodedVX;

// A colour-indexed image header with `entries` palette entries.
std::vector<std::uint8_t> indexedImage(std::uint16_t entries) {
  std::vector<std::uint8_t> h(64, 0);
  h[0] = 9, h[3] = 8, h[5] = 4, h[8] = 1;
  // The entry count is stored high byte first: 512 becomes 2, 0 and 16 becomes 0, 16.
  h[10] = static_cast<std::uint8_t>(entries >> 8), h[11] = static_cast<std::uint8_t>(entries);
  h[15] = 32;  // palette data at 32
  h[31] = 48;  // texels at 48
  return h;
}

TEST(Q2DTevBlock, KindsDefaultsAndStageBytes) {
  // The requested stage count is rounded up to the next block size, 1, 2, 4, 8 or 16. So 0 still
  // gives a one-stage block, 3 gives four and 9 gives sixteen. Texture slots follow the stages but
  // stop at 8.
  struct Row {
    std::uint32_t stages;
    std::uint32_t kind, max, slots;
  } rows[] = {{0, Q2DKind("TVB1"), 1, 1}, {1, Q2DKind("TVB1"), 1, 1},  {2, Q2DKind("TVB2"), 2, 2},
              {3, Q2DKind("TVB4"), 4, 4}, {8, Q2DKind("TVB8"), 8, 8},  {9, Q2DKind("TV16"), 16, 8},
              {31, Q2DKind("TV16"), 16, 8}};
  for (const Row& r : rows) {
    Q2DTevBlock* b = Q2DCreateTevBlock(r.stages, true);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getKind(), r.kind) << r.stages;
    EXPECT_EQ(b->getMaxStages(), r.max);
    EXPECT_EQ(b->getMaxSlots(), r.slots);
    QKRDelete(b);
  }
  Q2DTevBlock4 b4;
  const std::uint8_t* s = b4.getStage(2)->mBytes;
  EXPECT_EQ(s[0], 0xC4);
  EXPECT_EQ(s[1], 0x08);
  EXPECT_EQ(s[2], 0xAF);
  EXPECT_EQ(s[3], 0xF0);
  EXPECT_EQ(s[4], 0xC5);
  EXPECT_EQ(s[5], 0x08);
  EXPECT_EQ(s[6], 0xBF);
  EXPECT_EQ(s[7], 0x80);
  // Each byte of the record is 0x55, yet bytes 0 and 4 of the stage stay 0xC4 and 0xC5. setStage
  // copies the settings but leaves those two alone, so a record can be put into a stage without
  // carrying its own values for them.
  Q2DStageRecord other{};
  for (std::uint8_t& byte : other.mBytes) byte = 0x55;
  b4.setStage(2, other);
  EXPECT_EQ(b4.getStage(2)->mBytes[0], 0xC4);
  EXPECT_EQ(b4.getStage(2)->mBytes[4], 0xC5);
  EXPECT_EQ(b4.getStage(2)->mBytes[1], 0x55);
  EXPECT_EQ(b4.getTexNo(0), 0xFFFF);
  // In binary 0x1B is 00 01 10 11, the selectors 0, 1, 2, 3 in two bits each, which maps every
  // channel to itself.
  EXPECT_EQ(b4.getSwapTable(3), 0x1B);
  EXPECT_EQ(b4.getRegisterColor(0)->r, 255);
  // Out-of-range indices are refused.
  b4.setKonstColorSelect(4, 7);
  EXPECT_EQ(b4.getKonstColorSelect(4), 0xFF);
  EXPECT_EQ(b4.getStage(4), nullptr);
  Q2DTevBlock1 b1;
  b1.setStageCount(3);
  EXPECT_EQ(b1.getStageCount(), 1);
}

TEST(Q2DTevBlock, NewBlockWritesOnePassingStage) {
  DecodedVX vx;
  Q2DTevBlock4 b4;
  ASSERT_TRUE(vx.run([&] { b4.applyState(); }));
  const auto& s = vx.state();
  EXPECT_EQ(s.num_tev_stages, 1);
  const auto& st = s.tev_stages[0];
  // prev + raster: a = RASC (10), b = c = ZERO, d = CPREV.
  EXPECT_EQ(st.color_in[0], 10u);
  EXPECT_EQ(st.color_in[1], 15u);
  EXPECT_EQ(st.color_in[3], 0u);
  EXPECT_EQ(st.alpha_in[0], 5u);
  EXPECT_EQ(st.kcolor_sel, 0u);
  EXPECT_EQ(st.kalpha_sel, 0u);
  EXPECT_EQ(st.color_clamp, 1);
  // A stored count above the capacity is held at it when written.
  b4.setStageCount(0xFF);
  ASSERT_TRUE(vx.run([&] { b4.applyState(); }));
  EXPECT_EQ(vx.state().num_tev_stages, 4);
}

TEST(Q2DTevBlock, CompareOperationsRoundTrip) {
  // Bytes 1 to 4 are the colour inputs and byte 5 the colour operation; bytes 10 to 13 are the
  // alpha inputs, followed by operation, bias, scale, clamp and output register. Colour operation
  // 13 is a comparison, which the hardware register encodes in the bits used otherwise for bias
  // and scale. Alpha operation 1 is an ordinary one and keeps its bias of 2, so both encodings are
  // covered.
  std::uint8_t entry[20] = {0, 1, 2, 3, 4, /*op*/ 13, 0, 0, 1, 2, 1, 2, 3, 4, /*op*/ 1, 2, 1, 0, 3, 0};
  const Q2DStageRecord r = Q2DPackStageEntry(entry);
  Q2DTevBlock2 b;
  b.setStage(0, r);
  DecodedVX vx;
  ASSERT_TRUE(vx.run([&] { b.applyState(); }));
  const auto& st = vx.state().tev_stages[0];
  EXPECT_EQ(st.color_op, 13u);
  EXPECT_EQ(st.color_in[0], 1u);
  EXPECT_EQ(st.color_in[3], 4u);
  EXPECT_EQ(st.alpha_op, 1u);
  EXPECT_EQ(st.alpha_bias, 2u);
  EXPECT_EQ(st.alpha_out, 3u);
  EXPECT_EQ(st.alpha_in[2], 3u);
}

TEST(Q2DTevBlock, TextureSlotsKeepAPackedPrefix) {
  // The slots point at these buffers and hold no copy, as the getHeader checks show. The buffers
  // are declared before the blocks and so outlive them.
  const std::vector<std::uint8_t> a = test_support::timg(6, 8, 8, 0x11223344);
  const std::vector<std::uint8_t> b = test_support::timg(6, 8, 8, 0x55667788);
  Q2DTevBlock2 two;
  ASSERT_TRUE(two.insertImage(0, a.data()));
  two.setTexNo(0, 7);
  // Inserting at 0 moves the loaded texture, its number and its bit to 1.
  ASSERT_TRUE(two.insertImage(0, b.data()));
  EXPECT_EQ(two.getTexture(1)->getHeader(), a.data());
  EXPECT_EQ(two.getTexNo(1), 7);
  EXPECT_TRUE(two.ownsTexture(1));
  EXPECT_FALSE(two.insertImage(0, a.data()));  // full
  Q2DTevBlock4 four;
  ASSERT_TRUE(four.insertImage(0, a.data()));
  // Only slot 0 is loaded, so filling slot 2 would leave a hole at 1. An image may go in at most
  // one past the loaded ones, which is why the same call works once slot 1 is filled.
  EXPECT_FALSE(four.insertImage(2, b.data()));  // past the loaded count
  EXPECT_EQ(four.getTexture(1), nullptr);
  ASSERT_TRUE(four.insertImage(1, b.data()));
  ASSERT_TRUE(four.insertImage(2, a.data()));
  four.setTexNo(1, 11);
  // The slots hold a, b, a with number 11 on the middle one. Removing the first moves texture,
  // number and ownership bit down together, leaving b with 11 in slot 0, a in slot 1 and slot 2
  // empty.
  ASSERT_TRUE(four.removeTexture(0));
  EXPECT_EQ(four.getTexture(0)->getHeader(), b.data());
  EXPECT_EQ(four.getTexNo(0), 11);
  EXPECT_TRUE(four.ownsTexture(1));
  EXPECT_EQ(four.getTexture(2), nullptr);
  EXPECT_EQ(four.getTexNo(3), 0xFFFF);
  EXPECT_EQ(four.getTexture(9), nullptr);
}

TEST(Q2DTevBlock, PaletteNamesSkipTheOnesInUse) {
  Q2DTevBlock8 eight;
  std::vector<std::vector<std::uint8_t>> images;
  for (int i = 0; i < 5; ++i) images.push_back(indexedImage(i == 4 ? 512 : 16));
  // Names 0, 1, 2, 3 and then 17 (a 512-entry palette asked for name 1).
  for (std::uint8_t i = 0; i < 4; ++i) {
    auto* t = newTexture(images[i].data(), i);
    ASSERT_TRUE(eight.insertTexture(i, t));
  }
  auto* big = newTexture(images[4].data(), 1);
  // Palettes this large are named from 16 upwards, so asking for 1 gives 16 + 1 = 17 and leaves
  // the small names alone.
  EXPECT_EQ(big->getPaletteSlot(), 17);
  ASSERT_TRUE(eight.insertTexture(4, big));
  const std::vector<std::uint8_t> next = indexedImage(16);
  ASSERT_TRUE(eight.insertImage(5, next.data()));
  // Names 0 to 3 are taken and 17 is out of the way, so the lowest free one is 4.
  EXPECT_EQ(eight.getTexture(5)->getPaletteSlot(), 4);
  // Setting an image searches only 0 to 3: all taken gives 0.
  ASSERT_TRUE(eight.setImage(6, next.data()));
  EXPECT_EQ(eight.getTexture(6)->getPaletteSlot(), 0);
  for (std::uint8_t i = 0; i < 5; ++i) deleteTexture(eight.getTexture(i));  // handed in, not owned
}

TEST(Q2DTevBlock, FontAndOwnership) {
  int deleted = 0;
  {
    Q2DTevBlock1 b1;
    const std::vector<std::uint8_t> a = test_support::timg(6, 8, 8, 0);
    ASSERT_TRUE(b1.insertImage(0, a.data()));
    EXPECT_FALSE(b1.setFontResource(nullptr));
    auto* font = new (4) q2d_test::FakeFont(&deleted);
    ASSERT_TRUE(b1.setFont(font));
    EXPECT_FALSE(b1.ownsFont());
    // A null font is refused and the current one stays, so this call cannot be used to detach a
    // font.
    EXPECT_FALSE(b1.setFont(nullptr));
    EXPECT_EQ(b1.getFont(), font);
    // The argument is a mask with one bit per texture slot. 254 has every bit but the lowest, so
    // the block gives up slot 0, which it owned through insertImage.
    b1.keepOwnership(254);
    EXPECT_FALSE(b1.ownsTexture(0));
    // Not owned: the test deletes both.
    QUTTexture* t = b1.getTexture(0);
    // The slot is emptied before the texture is deleted, so the block does not hold a pointer to a
    // deleted object when it is destroyed.
    b1.setTexture(0, nullptr);
    deleteTexture(t);
    QKRDelete(font);
  }
  // Read after the block has gone, though it still held the font at that point. A block that
  // deleted a font it does not own would make this 2.
  EXPECT_EQ(deleted, 1);
}

TEST(Q2DTexMtx, CalcModes) {
  struct Row {
    std::uint8_t mode;
    float scale, rotation, ts;
    float row0[4], row1[4];
  } rows[] = {
      {0, 1, 0, 0.25f, {1, 0, 0, 0.25f}, {0, 1, 0, 0}},
      {1, 2, 0, 0, {2, 0, 0, 0}, {0, 2, 0, -1}},
  };
  // Mode 0 transforms about the centre, so at scale 1 the 0.3 cancels out (0.3 - 0.3 + 0.25 =
  // 0.25). Mode 1 ignores the centre and scales about x = 0, y = 1: at scale 2, y = 1 maps to 2 x
  // 1 - 1 = 1, hence the -1 in the second row.
  for (const Row& r : rows) {
    Q2DTexGenBlock block;
    Q2DTexMtx m;
    m.mCalcMode = r.mode;
    m.mCentre[0] = 0.3f, m.mCentre[1] = 0.7f;
    m.mScale[0] = m.mScale[1] = r.scale;
    m.mRotation = r.rotation;
    m.mTranslation[0] = r.ts;
    block.setTexMtx(2, m);
    const Q2DTexMtx* got = block.texMtx(2);
    ASSERT_NE(got, nullptr);
    for (int c = 0; c < 4; ++c) {
      EXPECT_FLOAT_EQ(got->mMatrix[0][c], r.row0[c]) << int(r.mode) << " " << c;
      EXPECT_FLOAT_EQ(got->mMatrix[1][c], r.row1[c]) << int(r.mode) << " " << c;
    }
  }
  // Rotation 90: the cosine of the single-precision angle, not 0.
  Q2DTexGenBlock block;
  Q2DTexMtx m;
  m.mCalcMode = 0;
  m.mRotation = 90.0f;
  block.setTexMtx(0, m);
  // Single precision cannot hold 90 degrees in radians exactly, so the cosine comes out at about
  // 4.4e-8 in size. An exact 0 would mean that the angle was special-cased or computed in another
  // way.
  EXPECT_NE(block.texMtx(0)->mMatrix[0][0], 0.0f);
  EXPECT_LT(std::fabs(block.texMtx(0)->mMatrix[0][0]), 1e-7f);
  // Calc mode 2 keeps the (zero) matrix; reading an empty slot leaves the record.
  m.mCalcMode = 2;
  block.setTexMtx(1, m);
  EXPECT_FLOAT_EQ(block.texMtx(1)->mMatrix[0][0], 0.0f);
  Q2DTexMtx untouched;
  untouched.mRotation = 5;
  block.getTexMtx(7, &untouched);
  EXPECT_FLOAT_EQ(untouched.mRotation, 5.0f);
}

TEST(Q2DTexGenBlock, WritesGeneratorsAndMatrices) {
  DecodedVX vx;
  Q2DTexGenBlock block;
  ASSERT_TRUE(vx.run([&] { block.applyState(); }));
  EXPECT_EQ(vx.state().num_tex_gens, 0);
  // The field is written directly, past any setter, so the limit has to be applied when the block
  // writes its state.
  block.mCount = 12;  // beyond the eight generators: held at 8
  Q2DTexMtx m;
  m.mCalcMode = 0;
  m.mTranslation[0] = 0.5f;
  block.setTexMtx(0, m);
  ASSERT_TRUE(vx.run([&] { block.applyState(); }));
  EXPECT_EQ(vx.state().num_tex_gens, 8);
  // Element 3 of the first row is the translation, so the matrix reached VX along with the
  // generators.
  EXPECT_FLOAT_EQ(vx.state().tex_mtx[0][3], 0.5f);
}

TEST(Q2DIndBlock, NullLeavesTheStateFullWritesItsStages) {
  DecodedVX vx;
  Q2DIndBlockFull full;
  full.setIndStageCount(2);
  full.setIndMatrix(1, Q2DIndMatrix{{{0.25f, 0, 0}, {0, 0.25f, 0}}, 2});
  full.setIndOrder(1, Q2DIndOrder{1, 2});
  ASSERT_TRUE(vx.run([&] { full.applyState(); }));
  EXPECT_EQ(vx.state().num_ind_stages, 2);
  EXPECT_EQ(vx.state().ind_stages[1].tex_map, 2u);
  EXPECT_EQ(vx.state().ind_mtx[1].scale_exp, 2);
  Q2DIndBlockNull null;
  // The null block writes no stage count, so the 2 set by the full block stays in force. Applying
  // it is not a way to switch indirect stages off.
  ASSERT_TRUE(vx.run([&] { null.applyState(); }));
  EXPECT_EQ(vx.state().num_ind_stages, 2);
  EXPECT_EQ(null.getKind(), Q2DKind("IBLN"));
  EXPECT_EQ(full.getKind(), Q2DKind("IBLF"));
  full.setIndStageCount(9);
  // Here the limit is applied on setting, so the stored count itself reads back as 4.
  EXPECT_EQ(full.getIndStageCount(), 4);
}

}  // namespace
