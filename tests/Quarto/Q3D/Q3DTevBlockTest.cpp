// TEV blocks: creation, defaults, load order, konst selections, diffs,
// texture references and the display-list budget.
#include "Quarto/Q3D/Q3DTevBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTestDL.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"

namespace {

using q3d_test::CaptureDL;

class Q3DTevBlockTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    mRoot = kit().createRoot();
    QKRHeap::makeCurrent(mRoot);
    q3dSys.reset();
  }
  void TearDown() override {
    q3dSys.reset();
    KitTest::TearDown();
  }
  // A texture table of eight palettised 8x4 textures in emulated memory.
  void paletteTextures() {
    auto* block = static_cast<std::uint8_t*>(mRoot->allocBlock(8 * 32 + 256, 32));
    std::memset(block, 0, 8 * 32 + 256);
    for (int i = 0; i < 8; ++i) {
      std::uint8_t* h = block + 32 * i;
      h[0] = 9, h[3] = 8, h[5] = 4, h[8] = 1, h[9] = 1, h[10] = 1, h[11] = 0;  // 256 entries
      const int image = 8 * 32 - 32 * i;
      h[28] = static_cast<std::uint8_t>(image >> 24);
      h[30] = static_cast<std::uint8_t>(image >> 8);
      h[31] = static_cast<std::uint8_t>(image);
      h[14] = h[30], h[15] = h[31];
    }
    mTable = std::make_unique<Q3DTexture>(8, block);
    q3dSys.mTexture = mTable.get();
  }
  QKRExpHeap* mRoot = nullptr;
  std::unique_ptr<Q3DTexture> mTable;
};

std::uint32_t bpAt(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at + 2]) << 16 | b[at + 3] << 8 | b[at + 4];
}

TEST_F(Q3DTevBlockTest, CreationAndDefaults) {
  struct Row {
    std::int32_t stages;
    std::uint32_t type;
  } rows[] = {{-3, Q3DTypeCode('T', 'V', 'B', '1')}, {0, Q3DTypeCode('T', 'V', 'B', '1')},
              {1, Q3DTypeCode('T', 'V', 'B', '1')},  {2, Q3DTypeCode('T', 'V', 'B', '2')},
              {3, Q3DTypeCode('T', 'V', 'B', '4')},  {16, Q3DTypeCode('T', 'V', '1', '6')}};
  for (const Row& r : rows) {
    Q3DTevBlock* b = Q3DMatBlockFactory::newTevBlock(r.stages);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getType(), r.type) << r.stages;
  }
  EXPECT_EQ(Q3DMatBlockFactory::newTevBlock(17), nullptr);

  Q3DTevBlock4 b4;
  EXPECT_EQ(b4.getTevStageNum(), 1);
  for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(b4.getTexNo(i), 0xFFFF);
  EXPECT_EQ(*b4.getTevSwapTable(2), 0x1B);
  for (std::uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(b4.getTevStage(i)->mBytes[0], 0xC0 + 2 * i);
    EXPECT_EQ(b4.getTevStage(i)->mBytes[4], 0xC1 + 2 * i);
  }
  b4.setTevSwapMode(0, Q3DTevSwapMode{1, 2});
  EXPECT_EQ(b4.getTevStage(0)->mBytes[7] & 0xF, 0x9);
  Q3DTevBlock1 b1;
  b1.setTevSwapMode(0, Q3DTevSwapMode{1, 2});
  EXPECT_EQ(b1.getTevStage(0)->mBytes[7], 0x80);
  EXPECT_EQ(b1.getTevColor(0), nullptr);
  Q3DTevBlock2 b2;
  Q3DTevStage src{};
  std::memset(src.mBytes, 0x55, 8);
  b2.setTevStage(1, src);
  EXPECT_EQ(b2.getTevStage(1)->mBytes[0], 0xC2);
  EXPECT_EQ(b2.getTevStage(1)->mBytes[4], 0xC3);
  EXPECT_EQ(b2.getTevStage(1)->mBytes[5], 0x55);
  // A file's stage count past the class's capacity is held at it.
  b2.setTevStageNum(0xFF);
  EXPECT_EQ(b2.getTevStageNum(), 2);
}

// A patched block takes over the textures, colours and stages of another
// block but keeps its own orders and konst selectors (the file's display
// list holds those), and has no swap modes to set.
TEST_F(Q3DTevBlockTest, PatchedBlockCopiesOnlyWhatItPatches) {
  Q3DTevBlock16 src;
  src.setTevStageNum(3);
  src.setTexNo(7, 4);
  src.setTevOrder(1, Q3DTevOrder{2, 3, 4});
  src.setTevKColorSel(1, 0x15);
  src.setTevColor(3, Q3DColorS10{-7, 8, 9, 10});
  src.setTevKColor(2, Q3DColor{1, 2, 3, 4});
  src.setIndTevStage(7, 0x000456);
  Q3DTevStage st{};
  std::memset(st.mBytes, 0x5A, 8);
  src.setTevStage(7, st);

  Q3DTevBlockPatched p;
  p.reset(&src);
  EXPECT_EQ(p.getTevStageNum(), 3);
  EXPECT_EQ(p.getTexNo(7), 4);
  EXPECT_EQ(p.getTevColor(3)->r, -7);
  EXPECT_EQ(p.getTevKColor(2)->b, 3);
  EXPECT_EQ(*p.getIndTevStage(7), 0x000456u);
  EXPECT_EQ(p.getTevStage(7)->mBytes[0], 0xCE);
  EXPECT_EQ(p.getTevStage(7)->mBytes[5], 0x5A);
  EXPECT_EQ(p.getTevOrder(1)->mTexCoord, 0xFF);
  EXPECT_EQ(p.getTevOrder(1)->mTexMap, 0xFF);
  EXPECT_EQ(p.getTevKColorSel(1), 0x0C);

  p.setTevSwapMode(0, Q3DTevSwapMode{1, 2});
  EXPECT_EQ(p.getTevStage(0)->mBytes[7], 0x80);
}

TEST_F(Q3DTevBlockTest, LoadOrderAndKonstSelections) {
  Q3DTevBlock2 b2;
  b2.setTevStageNum(1);
  CaptureDL dl;
  b2.load();
  // Order (5) + two scales (30) + colours (3 x 20 + 4 x 10) + stage 0 (10)
  // + indirect 0 (5) + eight konst registers (40).
  EXPECT_EQ(dl.size(), 5u + 30u + 100u + 15u + 40u);
  const auto b = dl.bytes();
  EXPECT_EQ(b[1], 0x28);
  EXPECT_EQ(b[136], 0xC0);
  EXPECT_EQ(b[146], 0x10);
  EXPECT_EQ(b[151], 0xF6);

  Q3DTevBlock4 b4;
  b4.setTevStageNum(3);
  dl.clear();
  b4.load();
  EXPECT_EQ(dl.size(), 10u + 60u + 100u + 3 * 15u + 40u);

  Q3DTevBlock16 b16;
  dl.clear();
  b16.load();
  const auto k = dl.bytes();
  const std::size_t konst = k.size() - 40;
  EXPECT_EQ(k[konst + 1], 0xF6);
  EXPECT_EQ(bpAt(k, konst), 0xE338C4u);
  EXPECT_EQ(k[konst + 6], 0xF7);
  EXPECT_EQ(bpAt(k, konst + 5), 0xE338CEu);
  EXPECT_EQ(k[konst + 36], 0xFD);

  Q3DTevBlock1 one;
  one.setIndTevStage(0, 0x000123);
  dl.clear();
  one.diffIndTevStage();
  EXPECT_EQ(dl.hex(), "61 10 00 01 23");
  Q3DTevBlock16 s16;
  s16.setTevStageNum(6);
  s16.setIndTevStage(5, 0x000123);
  dl.clear();
  s16.diffIndTevStage();
  EXPECT_EQ(dl.hex().substr(5 * 15), "61 15 00 01 23");
}

TEST_F(Q3DTevBlockTest, DiffDispatch) {
  Q3DTevBlock4 b4;
  b4.setTevStageNum(2);
  CaptureDL dl;
  b4.diff(0x08000000);
  EXPECT_EQ(dl.size(), 0u);
  b4.diff(0x08100000);
  const auto b = dl.bytes();
  ASSERT_EQ(b.size(), 2 * 10u + 2 * 5u);
  EXPECT_EQ(b[1], 0xC0);
  EXPECT_EQ(b[21], 0x10);
  dl.clear();
  b4.diff(0x04000000);
  EXPECT_EQ(dl.size(), 2 * 15u);
  dl.clear();
  b4.diff(0x01000000);
  EXPECT_EQ(dl.size(), 100u);
}

TEST_F(Q3DTevBlockTest, TextureReferencesBecomeLoads) {
  paletteTextures();
  CaptureDL dl;
  // Region: references to textures 2 and 5 at the starts of the loads they
  // become, then a TEV order write.
  const std::uint8_t refs[] = {0x61, 0x94, 0x00, 0x00, 0x02, 0x61, 0x95, 0x00, 0x00, 0x05,
                               0x61, 0x28, 0x00, 0x00, 0x00};
  auto put = [&](int at, int from) {
    while (dl.size() < static_cast<std::uint32_t>(at)) vesper::vd::write_u8(0);
    for (int i = from; i < from + 5; ++i) vesper::vd::write_u8(refs[i]);
  };
  put(0, 0);
  put(118, 5);
  put(236, 10);
  Q3DTevBlock4 b4;
  b4.setTexNoOffset(0);
  b4.resolveTexReferences();
  EXPECT_EQ(dl.size(), 2 * 118u);  // the walk stopped at the order write
  EXPECT_EQ(dl.bytes()[118 + 1], 0xB5 - 0x20);  // map 1's image address register
  // A region starting with the order write loads nothing.
  CaptureDL other;
  for (int i = 10; i < 15; ++i) vesper::vd::write_u8(refs[i]);
  b4.resolveTexReferences();
  EXPECT_EQ(other.size(), 0u);
}

// Every TEV block filled to its worst case (palettised textures in every
// slot, every stage) writes at most its counted size.
TEST_F(Q3DTevBlockTest, WorstCaseLoadsFitTheirCountedSizes) {
  paletteTextures();
  std::unique_ptr<Q3DTevBlock> blocks[] = {
      std::make_unique<Q3DTevBlock1>(), std::make_unique<Q3DTevBlock2>(),
      std::make_unique<Q3DTevBlock4>(), std::make_unique<Q3DTevBlock16>()};
  const std::uint32_t wanted[] = {153, 441, 742, 1604};
  int n = 0;
  for (auto& b : blocks) {
    for (std::uint32_t i = 0; i < 8; ++i) b->setTexNo(i, static_cast<std::uint16_t>(i));
    b->setTevStageNum(16);
    CaptureDL dl(4096);
    b->load();
    EXPECT_EQ(dl.size(), wanted[n]) << n;
    EXPECT_LE(dl.size(), b->countDisplayListSize()) << n;
    ++n;
  }
}

}  // namespace
