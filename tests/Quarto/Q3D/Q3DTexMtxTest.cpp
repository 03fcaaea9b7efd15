// Texture matrices, lights, texture loads and display-list objects.
#include "Quarto/Q3D/Q3DTexMtx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Quarto/Q3D/Q3DDisplayListObj.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTestDL.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "Quarto/Q3D/Q3DVD.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "vesper/os/memory.h"

namespace {

using q3d_test::CaptureDL;

// Unit scale, no turn, no shift and an effect matrix with a unit diagonal, so whatever a test
// reads back comes from the mode under test or from a field it changed itself.
Q3DTexMtx unitTexMtx(std::uint8_t mode) {
  Q3DTexMtx t;
  t.mMode = mode;
  t.mSRT = Q3DTextureSRTInfo{1.0f, 1.0f, 0, 0, 0.0f, 0.0f};
  for (int i = 0; i < 4; ++i) t.mEffect[i][i] = 1.0f;
  return t;
}

TEST(Q3DTexMtxTest, QuarterTurnRotatesTheBasicTransform) {
  Q3DTexMtx t = unitTexMtx(0);
  // Angles are 16-bit with 0x10000 as a full turn, so 0x4000 is 90 degrees: cosine 0, sine 1. The
  // model scales by 2, so a result of 1 rather than 2 also shows that mode 0 leaves the model out.
  t.mSRT.rotation = 0x4000;
  const float model[3][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}};
  t.calc(model);
  const float want[2][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}};
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(t.mMtx[r][c], want[r][c], 1e-6) << r << "," << c;
  }
}

TEST(Q3DTexMtxTest, ModesOutsideTheTableGiveTheBareTransform) {
  const float model[3][4] = {{3, 0, 0, 7}, {0, 3, 0, 8}, {0, 0, 3, 9}};
  for (std::uint8_t mode : {std::uint8_t{0}, std::uint8_t{12}, std::uint8_t{63}}) {
    Q3DTexMtx t = unitTexMtx(mode);
    t.mSRT.scaleS = 2.0f;
    t.mSRT.transT = 0.25f;
    t.calc(model);
    float bare[3][4];
    // The comparison covers all twelve floats bit for bit. A model that took part would bring in
    // its scale of 3 and its shifts of 7, 8 and 9.
    Q3DMakeTexSRTMtx(t.mSRT, 0, 0, bare);
    EXPECT_EQ(std::memcmp(t.mMtx, bare, sizeof(bare)), 0) << int(mode);
    t.calcPostTexMtx(model);
    EXPECT_EQ(std::memcmp(t.mMtx, bare, sizeof(bare)), 0) << int(mode);
  }
}

TEST(Q3DTexMtxTest, ModesCombineProjectionEffectAndModel) {
  const float model[3][4] = {{2, 0, 0, 1}, {0, 2, 0, 2}, {0, 0, 2, 3}};
  // Mode 1: S3 x M with S3 identity gives M's first two rows.
  Q3DTexMtx t = unitTexMtx(1);
  t.calc(model);
  EXPECT_EQ(t.mMtx[0][0], 2.0f);
  EXPECT_EQ(t.mMtx[1][3], 2.0f);
  // Mode 7: (S2 x Pst) x M: row 0 = (0.5, 0, 0.5, 0) x M.
  t = unitTexMtx(7);
  t.calc(model);
  EXPECT_FLOAT_EQ(t.mMtx[0][0], 1.0f);
  EXPECT_FLOAT_EQ(t.mMtx[0][2], 1.0f);
  // Column 3 of M is (1, 2, 3), so 0.5 x 1 + 0.5 x 3 = 2.
  EXPECT_FLOAT_EQ(t.mMtx[0][3], 0.5f + 1.5f);
  // Mode 4 ignores the model: S3 x E with E scaling by 4.
  t = unitTexMtx(4);
  t.mEffect[0][0] = 4.0f;
  t.calc(model);
  // With the model multiplied in, this would be 4 x 2 = 8 and the shift below 4 x 1 = 4.
  EXPECT_EQ(t.mMtx[0][0], 4.0f);
  EXPECT_EQ(t.mMtx[0][3], 0.0f);
  // Post mode 6: S3 x Pxyz, no model.
  t = unitTexMtx(6);
  t.calcPostTexMtx(model);
  EXPECT_FLOAT_EQ(t.mMtx[0][3], 0.5f);
  // Multiplying by the model would double this to -1.
  EXPECT_FLOAT_EQ(t.mMtx[1][1], -0.5f);
}

TEST(Q3DTexMtxTest, MayaStyleReplacesTheBasicBuilder) {
  Q3DTexMtx t = unitTexMtx(Q3DTexMtx::kMayaStyle);
  t.mSRT.transS = 0.5f;
  const float model[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  t.calc(model);
  float maya[3][4];
  Q3DMakeTexSRTMayaMtx(t.mSRT, maya);
  EXPECT_EQ(std::memcmp(t.mMtx, maya, sizeof(maya)), 0);
  // Unit scale, no rotation: column 3 is (c(tS - .5) - s(...) + .5, -(sT + tT - .5) + .5).
  EXPECT_FLOAT_EQ(maya[0][3], 0.5f);
  // With sT = 1 and tT = 0 this is -(1 + 0 - 0.5) + 0.5 = 0.
  EXPECT_FLOAT_EQ(maya[1][3], 0.0f);
}

TEST(Q3DTexMtxTest, LoadsAsTextureOrPostMatrix) {
  q3dSys.reset();
  Q3DTexMtx t = unitTexMtx(0);
  t.mProjection = 1;
  {
    CaptureDL dl;
    t.load(2);
    // Five header bytes (opcode, 16-bit count less one, 16-bit address) and two rows of four
    // floats: 5 + 32 = 37. The count field 07 therefore means eight words.
    EXPECT_EQ(dl.size(), 37u);
    EXPECT_EQ(dl.hex().substr(0, 14), "10 00 07 00 90");  // 4 x (30 + 6)
  }
  q3dSys.mFlags = Q3DSys::kPostTexMtx;
  {
    CaptureDL dl;
    t.load(2);
    // The post matrix goes out with three rows even though mProjection is still 1: 5 + 48 = 53,
    // count field 0B for twelve words.
    EXPECT_EQ(dl.size(), 53u);
    EXPECT_EQ(dl.hex().substr(0, 14), "10 00 0B 05 18");  // 0x500 + 12 x 2
  }
  q3dSys.reset();
}

// Each light owns 16 words from 0x600, so light 3 starts at 0x630 and its position is at +0xA. The
// four writes take 17, 29, 9 and 17 bytes, which puts their headers at 0, 17, 46 and 55 and makes
// 72 in all.
TEST(Q3DTexMtxTest, LightThreeFillsItsTransformWords) {
  Q3DLightObj light{};
  light.mColor[0] = 0x10;
  light.mColor[3] = 0x40;
  light.mPosition[0] = 1.0f;
  CaptureDL dl;
  light.load(3);
  const auto b = dl.bytes();
  ASSERT_EQ(b.size(), 72u);
  EXPECT_EQ(dl.hex().substr(0, 14), "10 00 02 06 3A");              // position
  EXPECT_EQ(b[17], 0x10);                                           // attenuation block
  EXPECT_EQ((b[20] << 8) | b[21], 0x634);
  EXPECT_EQ((b[49] << 8) | b[50], 0x633);                           // colour
  EXPECT_EQ(b[51], 0x10);
  EXPECT_EQ(b[54], 0x40);
  EXPECT_EQ((b[58] << 8) | b[59], 0x63D);                           // direction
  dl.clear();
  // Index 8 lands on light 0's position, 0x60A, and not on 0x68A past the eight lights.
  light.load(8);
  EXPECT_EQ(dl.hex().substr(0, 14), "10 00 02 06 0A");
}

// A 32-byte big-endian texture image header.
std::vector<std::uint8_t> header(bool palette, std::uint16_t entries) {
  // Multi-byte fields are stored high byte first, so 300 entries become 0x01, 0x2C. Offsets count
  // from the header's own start, so the caller must place image and palette data behind it in the
  // same block.
  std::vector<std::uint8_t> h(32, 0);
  h[0] = palette ? 9 : 14;
  h[2] = 0, h[3] = 8;    // width 8
  h[4] = 0, h[5] = 4;    // height 4
  h[8] = palette ? 1 : 0;
  h[9] = 2;
  h[10] = static_cast<std::uint8_t>(entries >> 8);
  h[11] = static_cast<std::uint8_t>(entries);
  h[15] = 0x40;          // palette at +64
  h[16] = 1;             // mipmaps, but one image
  h[24] = 1;
  h[21] = 1;
  h[31] = 0x20;          // image at +32
  return h;
}

class Q3DTextureLoadTest : public kit_test::KitTest {};

TEST_F(Q3DTextureLoadTest, RegistersAndEscapesBySize) {
  struct Row {
    bool palette;
    std::uint16_t entries;
    std::uint32_t bytes;
    std::uint32_t sizeCode;
  } rows[] = {{false, 0, 57, 0}, {true, 16, 118, 1}, {true, 300, 118, 16}};
  QKRExpHeap* root = kit().createRoot();
  for (const Row& row : rows) {
    q3dSys.reset();
    // Image data sits inside the emulated memory, where physical
    // addresses exist.
    auto* block = static_cast<std::uint8_t*>(root->allocBlock(256, 32));
    const auto h = header(row.palette, row.entries);
    std::memcpy(block, h.data(), 32);
    // Each byte holds its own offset, so image data (from 0x20) and palette data (from 0x40)
    // differ and cannot produce matching checks by mistake.
    for (int i = 32; i < 256; ++i) block[i] = static_cast<std::uint8_t>(i);
    Q3DTexture table(1, block);
    q3dSys.mTexture = &table;
    CaptureDL dl;
    Q3DVDLoadTexNo(3, 0);
    const auto b = dl.bytes();
    ASSERT_EQ(b.size(), row.bytes) << row.entries;
    EXPECT_EQ(q3dSys.mTexSize[3].width, 8);
    EXPECT_EQ(q3dSys.mTexSize[3].height, 4);
    EXPECT_EQ(b[1], 0x97);  // image address register of map 3
    // The register holds the physical address in 32-byte units, which is why the block is
    // allocated with 32-byte alignment.
    const std::uint32_t phys = vesper::os::host_to_physical(block + 32) >> 5;
    EXPECT_EQ(static_cast<std::uint32_t>(b[2] << 16 | b[3] << 8 | b[4]), phys & 0xFFFFFF);
    // Four 5-byte register writes come first. A palette adds seven more (35 bytes) and a 26-byte
    // escape, moving the 37-byte image escape from 20 to 81: 20 + 37 = 57 and 81 + 37 = 118.
    std::size_t esc = 20;
    if (row.palette) {
      EXPECT_EQ(b[20 + 16], 0x65);  // TLUT load size code
      // The size counts groups of 16 entries: 16 entries give 1, while 300 give 16, which stands
      // for 256.
      EXPECT_EQ((b[20 + 18] >> 2) & 0x1F, row.sizeCode & 0x1F);
      esc = 55;
      ASSERT_EQ(b[esc], 0x50);
      EXPECT_EQ(b[esc + 2], 0x31);
      std::uint64_t addr = 0;
      for (int i = 0; i < 8; ++i) addr = addr << 8 | b[esc + 4 + i];
      EXPECT_EQ(addr, reinterpret_cast<std::uintptr_t>(block + 64));
      const std::uint32_t contentHash = static_cast<std::uint32_t>(b[esc + 22]) << 24 |
                                        b[esc + 23] << 16 | b[esc + 24] << 8 | b[esc + 25];
      EXPECT_EQ(contentHash, Q3DHashTextureContent(block + 64, row.entries, 2));
      esc += 26;
    }
    ASSERT_EQ(b[esc], 0x50);
    EXPECT_EQ(b[esc + 2], 0x30);
    EXPECT_EQ(b[esc + 3], 3);
    EXPECT_EQ(b[esc + 28], 0);  // one image: no mipmaps
    const std::uint32_t hash = static_cast<std::uint32_t>(b[esc + 33]) << 24 |
                               b[esc + 34] << 16 | b[esc + 35] << 8 | b[esc + 36];
    // Height is packed above width: 4 << 12 | 8 = 0x4008.
    EXPECT_EQ(hash, Q3DHashTextureContent(block + 32, 4u << 12 | 8, h[0] & 0xF));
    // The global still points at this pass's local table, so it is reset before the table goes
    // away.
    q3dSys.reset();
  }
}

TEST_F(Q3DTextureLoadTest, TextureNumberPastTheTableLoadsNothing) {
  q3dSys.reset();
  std::vector<std::uint8_t> h = header(false, 0);
  Q3DTexture table(1, h.data());
  q3dSys.mTexture = &table;
  CaptureDL dl;
  // The table holds one texture, so 1 is the first number past its end.
  Q3DVDLoadTexNo(0, 1);
  Q3DVDLoadTexNo(0, 0xFFFF);
  EXPECT_EQ(dl.size(), 0u);
  q3dSys.reset();
}

class Q3DDisplayListObjTest : public kit_test::KitTest {};

TEST_F(Q3DDisplayListObjTest, BuildsSwapAndPadToThirtyTwo) {
  QKRHeap::makeCurrent(kit().createRoot());
  Q3DDisplayListObj obj;
  ASSERT_EQ(obj.allocDouble(40), 0);
  EXPECT_EQ(obj.getCapacity(), 64u);
  std::uint8_t* first = obj.mBuffer0;
  // Expected sizes are 32, 32, 64 and 0. The 33-byte build fills the 64-byte capacity once padded,
  // and an empty build stays empty.
  for (std::uint32_t n : {1u, 32u, 33u, 0u}) {
    obj.beginDL();
    for (std::uint32_t i = 0; i < n; ++i) vesper::vd::write_u8(0xAA);
    const std::uint32_t size = obj.endDL();
    EXPECT_EQ(size % 32, 0u) << n;
    EXPECT_EQ(size, (n + 31) & ~31u) << n;
    EXPECT_EQ(vesper::vd::current_dl, nullptr);
  }
  // Four builds swapped four times: back to the first buffer.
  EXPECT_EQ(obj.mBuffer0, first);

  Q3DDisplayListObj single;
  single.allocSingle(32);
  EXPECT_EQ(single.mBuffer0, single.mBuffer1);
  single.beginDL();
  vesper::vd::write_u32(0x11223344);
  single.endDL();
  single.singleToDouble();
  ASSERT_NE(single.mBuffer0, single.mBuffer1);
  // Only 4 bytes were written, but the whole padded 32 must match, so either buffer can be used
  // after the split.
  EXPECT_EQ(std::memcmp(single.mBuffer0, single.mBuffer1, 32), 0);
  std::uint8_t* second = single.mBuffer1;
  // Once the buffers are separate, another call keeps the second one.
  single.singleToDouble();
  EXPECT_EQ(single.mBuffer1, second);
}

}  // namespace
