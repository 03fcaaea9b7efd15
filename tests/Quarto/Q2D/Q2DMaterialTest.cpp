// Materials from MAT1 entries: block kinds, the defaults of missing
// indices, indirect entries, malformed tables held within range, and what
// a material writes to VX.
#include "Quarto/Q2D/Q2DMaterial.h"

#include <gtest/gtest.h>

#include <vector>

#include "Q2D/Q2DMaterialTable.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "support/layout_writer.h"
#include "vesper/vx/indirect.h"

namespace {

using q2d_test::DecodedVX;
using test_support::MaterialSpec;

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 24), b[at + 1] = static_cast<std::uint8_t>(v >> 16);
  b[at + 2] = static_cast<std::uint8_t>(v >> 8), b[at + 3] = static_cast<std::uint8_t>(v);
}
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
         static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// Builds material `index` of the block with the flags.
struct Built {
  Q2DMaterial material;
  Built(const std::vector<std::uint8_t>& block, std::uint16_t count, std::uint16_t index, std::uint32_t flags) {
    Q2DMaterialTable table(block.data(), static_cast<std::uint32_t>(block.size()), count);
    EXPECT_TRUE(table.isValid());
    table.build(&material, index, flags, nullptr, 0, nullptr, 0, nullptr);
  }
};

TEST(Q2DMaterial, BlockKindsFollowStagesTexturesAndFlags) {
  const std::vector<std::uint8_t> block = test_support::material_block(
      {{.name = "three", .stages = 1, .textures = {0, 1, 2}}, {.name = "plain"}});
  {
    Built b(block, 2, 0, 0);
    ASSERT_NE(b.material.mTevBlock, nullptr);
    EXPECT_EQ(b.material.mTevBlock->getKind(), Q2DKind("TVB4"));
    EXPECT_EQ(b.material.mTevBlock->getStageCount(), 1);
    EXPECT_EQ(b.material.mTevBlock->getTexNo(2), 2);  // recorded though nothing resolved
    EXPECT_EQ(b.material.mTevBlock->getTexture(0), nullptr);
    EXPECT_EQ(b.material.mIndBlock->getKind(), Q2DKind("IBLN"));
    EXPECT_EQ(b.material.mIndex, 0);
  }
  {
    Built b(block, 2, 1, 0x100000);
    EXPECT_EQ(b.material.mTevBlock->getKind(), Q2DKind("TV16"));
    // No stage-count index: stored as 0xFF, written held at the capacity.
    EXPECT_EQ(b.material.mTevBlock->getStageCount(), 0xFF);
  }
  {
    // Bit 24 gives full indirect blocks only for editable materials.
    Built plain(block, 2, 1, 0x1000000);
    EXPECT_EQ(plain.material.mIndBlock->getKind(), Q2DKind("IBLN"));
    Built editable(block, 2, 1, 0x1010000);
    EXPECT_EQ(editable.material.mIndBlock->getKind(), Q2DKind("IBLF"));
  }
}

TEST(Q2DMaterial, MissingIndicesTakeTheTableDefaults) {
  const std::vector<std::uint8_t> block = test_support::material_block({{.name = "bare"}});
  Built b(block, 1, 0, 0x10000);
  const Q2DTevBlock& tev = *b.material.mTevBlock;
  const Q2DRegisterColor* r = tev.getRegisterColor(0);
  EXPECT_EQ(r->r, 0);
  EXPECT_EQ(r->a, 0);  // not the block's own default of 255
  EXPECT_EQ(b.material.mColorBlock.mChannelCount, 0);
  EXPECT_EQ(tev.getKonstColor(0), 0xFFFFFFFFu);
  EXPECT_EQ(tev.getSwapTable(1), 0x1B);
  EXPECT_EQ(b.material.mTexGenBlock.mGen[5].mMatrix, 60);
  EXPECT_EQ(b.material.mPixelBlock.mAlphaTest, 0xE7);
  EXPECT_EQ(b.material.mPixelBlock.mBlend[2], 5);
}

TEST(Q2DMaterial, IndirectEntriesAreUsedOnlyWhenEnabled) {
  for (std::uint8_t enabled : {1, 2}) {
    std::vector<std::uint8_t> block = test_support::material_block({{.name = "ind", .stages = 2}});
    // One indirect entry after the block, well past the name table.
    const std::uint32_t at = static_cast<std::uint32_t>(block.size());
    block.resize(block.size() + 296, 0);
    put32(block, 24, at);
    put32(block, 4, static_cast<std::uint32_t>(block.size()));
    block[at] = enabled;
    block[at + 1] = 2;                    // two indirect stages
    block[at + 104] = 1;                  // stage 0: indirect stage 1
    block[at + 104 + 3] = 2;              // matrix 2
    Built b(block, 1, 0, 0x1010000);
    const std::uint32_t packed = b.material.mTevBlock->getIndirectStage(0);
    if (enabled == 1) {
      EXPECT_EQ(b.material.mIndBlock->getIndStageCount(), 2);
      EXPECT_EQ(packed, 1u | 2u << 16);
    } else {
      EXPECT_EQ(b.material.mIndBlock->getIndStageCount(), 0);
      EXPECT_EQ(packed, 0u);
    }
  }
}

// Values out of range in a hostile table are held within the blocks'
// capacity; indices into absent or truncated tables take the defaults.
TEST(Q2DMaterial, MalformedTablesStayInRange) {
  std::vector<std::uint8_t> block =
      test_support::material_block({{.name = "bad", .channels = 5, .stages = 1}});
  const std::uint32_t entries = get32(block, 12);
  const std::uint32_t stageCounts = get32(block, 76);
  block[stageCounts] = 40;        // a stage count past any block
  block[entries + 3] = 0;         // generator count index 0 ...
  put32(block, 44, stageCounts);  // ... into a table holding 40: beyond 8
  put32(block, 48, 0);            // generators absent, yet indexed below
  block[entries + 20] = 0, block[entries + 21] = 3;
  Built b(block, 1, 0, 0x10000);
  DecodedVX vx;
  ASSERT_TRUE(vx.run([&] { b.material.applyState(); }));
  EXPECT_LE(vx.state().num_channels, 2);
  EXPECT_LE(vx.state().num_tev_stages, 16);
  EXPECT_EQ(vx.state().num_tex_gens, 8);
  EXPECT_EQ(b.material.mTexGenBlock.mGen[0].mMatrix, 60);  // absent table: default
  // An entry table too short for the count builds defaults, not garbage.
  std::vector<std::uint8_t> cut = test_support::material_block({{.name = "one"}});
  Q2DMaterialTable table(cut.data(), static_cast<std::uint32_t>(cut.size()), 500);
  EXPECT_FALSE(table.isValid() && table.entry(499) != nullptr);
}

TEST(Q2DMaterial, DisabledMaterialWritesNothing) {
  const std::vector<std::uint8_t> block =
      test_support::material_block({{.name = "m", .channels = 1, .stages = 1, .blend = 0}});
  Built b(block, 1, 0, 0x10000);
  DecodedVX vx;
  ASSERT_TRUE(vx.run([&] { b.material.applyState(); }));
  EXPECT_EQ(vx.state().num_channels, 1);
  EXPECT_EQ(vx.state().blend_mode, 0u);
  b.material.mEnabled = 0;
  b.material.mPixelBlock.mBlend[0] = 1;
  b.material.mColorBlock.mChannelCount = 2;
  ASSERT_TRUE(vx.run([&] { b.material.applyState(); }));
  EXPECT_EQ(vx.state().num_channels, 1);
  EXPECT_EQ(vx.state().blend_mode, 0u);
}

}  // namespace

namespace {

TEST(Q2DMaterial, FourIndirectStagesLoadTheThreeMatrices) {
  std::vector<std::uint8_t> block = test_support::material_block({{.name = "ind", .stages = 1}});
  const std::uint32_t at = static_cast<std::uint32_t>(block.size());
  block.resize(block.size() + 296, 0);
  put32(block, 24, at);
  put32(block, 4, static_cast<std::uint32_t>(block.size()));
  block[at] = 1;
  block[at + 1] = 4;
  Built b(block, 1, 0, 0x1010000);
  EXPECT_EQ(b.material.mIndBlock->getIndStageCount(), 4);
  DecodedVX vx;
  ASSERT_TRUE(vx.run([&] { b.material.mIndBlock->applyState(); }));
  EXPECT_EQ(vx.state().num_ind_stages, 4);
}

}  // namespace

namespace {

// Channel controls go out as colour 0, alpha 0, colour 1, alpha 1 (VX
// channels 0, 2, 1, 3); a material without an indirect block leaves the
// indirect stage count as the previous draw left it.
TEST(Q2DMaterial, ChannelControlOrderAndNoIndirectBlock) {
  Q2DMaterial m;
  ASSERT_EQ(m.mIndBlock, nullptr);
  m.mColorBlock.mChannelCtrl[0] = 1;
  m.mColorBlock.mChannelCtrl[1] = 1;
  m.mColorBlock.mChannelCtrl[2] = 0;
  m.mColorBlock.mChannelCtrl[3] = 0;
  DecodedVX vx;
  ASSERT_TRUE(vx.run([&] {
    vesper::vx::set_num_ind_stages(3);
    m.applyState();
  }));
  EXPECT_EQ(vx.state().num_ind_stages, 3);
  EXPECT_EQ(vx.state().num_channels, 2);
  const std::uint32_t expected[4] = {1, 0, 1, 0};  // VX channels 0..3
  for (int c = 0; c < 4; ++c) EXPECT_EQ(vx.state().channel_ctrl[c].mat_src, expected[c]) << c;
}

}  // namespace
