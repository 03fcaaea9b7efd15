// Shape of the VX uniform block: which registers load from the block, the
// line fields, bump generators pulling in their sources and the lights,
// and the size limit.
#include "gfx/shader/uniform_info.h"

#include <gtest/gtest.h>

#include <vector>

#include "vesper/gfx/shader/one_stage_config.h"
#include "vesper/log.h"

namespace vesper::gfx::shader {
namespace {

// Each test takes a one-stage config, edits a few shader fields, has build_uniform_info derive the
// block's shape and compares the resulting masks and size. In the masks bit i stands for item i,
// so 2 means reg0 and 4 means map 2. The last argument is the alignment the size is rounded up to;
// 1 leaves it raw. Some tests pass one UniformInfo through several builds, so a build must replace
// earlier results, not add to them.
TEST(UniformInfoTest, RegistersReadBeforeWrittenLoadFromTheBlock) {
  vx::PipelineConfig c = test::one_stage_config();
  UniformInfo info;
  // Stage 0 writes reg0 from constants; stage 1 reads it: no load.
  c.shader.numTevStages = 2;
  c.shader.tevStages[0].colorOut = 1;
  c.shader.tevStages[0].alphaOut = 1;
  c.shader.tevStages[1].colorIn[0] = 2;
  build_uniform_info(info, c.shader, 1);
  EXPECT_EQ(info.loadedTevRegs, 0u);
  EXPECT_EQ(info.writtenTevRegs, 3u);
  // Reading reg0 in the first stage loads it: 16 more bytes.
  const uint32_t before = info.uniformSize;
  // A stage reads its inputs before it writes its outputs, so reg0 as both input and output of
  // stage 0 still needs the value the game set.
  c.shader.tevStages[0].colorIn[0] = 2;
  build_uniform_info(info, c.shader, 1);
  EXPECT_EQ(info.loadedTevRegs, 2u);
  EXPECT_EQ(info.uniformSize, before + 16);
}

// A register is in the block exactly when one of its halves is read before
// a stage has written that half: a colour write leaves the alpha half as
// the game set it, and an alpha write the colour half.
TEST(UniformInfoTest, RegisterHalvesAreFollowedApart) {
  constexpr uint32_t PREV = 0, REG0 = 1, REG1 = 2, REG2 = 3;
  // A colour input names a register half as 2 * register, plus 1 for alpha: A1 is 2 * 2 + 1 = 5.
  // An alpha input reaches only alpha halves, so its code is the register number itself.
  constexpr uint32_t CPREV = 0, APREV = 1, C0 = 2, A0 = 3, C1 = 4, A1 = 5, C2 = 6, A2 = 7;
  constexpr uint32_t AAPREV = 0, AA0 = 1, AA1 = 2, AA2 = 3;
  struct Stage {
    uint32_t color_d, alpha_d, color_out, alpha_out;  // 15 / 7: zero inputs
  };
  struct Case {
    const char* what;
    std::vector<Stage> stages;
    // One bit per register in both masks. A write to either half sets the written bit, while a
    // load depends on the half: colour to reg2 and alpha to prev, then a read of A2, gives written
    // 8 | 1 = 9 and loaded 8.
    uint32_t loaded, written;
  };
  const Case cases[] = {
      {"colour write to reg1, then A1", {{15, 7, REG1, PREV}, {A1, 7, PREV, PREV}}, 1u << REG1, 1u << REG1 | 1u},
      {"colour write to prev, then APREV", {{15, 7, PREV, REG0}, {APREV, 7, PREV, PREV}}, 1u << PREV, 3u},
      {"colour write to reg2, then A2 in the same stage's alpha", {{15, AA2, REG2, PREV}}, 1u << REG2, 1u << REG2 | 1u},
      {"alpha write to reg1, then C1", {{15, 7, PREV, REG1}, {C1, 7, PREV, PREV}}, 1u << REG1, 1u << REG1 | 1u},
      {"alpha write to prev, then CPREV", {{15, 7, REG0, PREV}, {CPREV, 7, PREV, PREV}}, 1u << PREV, 3u},
      {"both halves of reg1 written, then C1 and A1", {{15, 7, REG1, REG1}, {C1, AA1, PREV, PREV}}, 0u, 1u << REG1 | 1u},
      {"alpha of reg0 written, then read as alpha", {{15, 7, PREV, REG0}, {15, AA0, PREV, PREV}}, 0u, 3u},
      {"colour of reg2 written, then C2", {{15, 7, REG2, PREV}, {C2, 7, PREV, PREV}}, 0u, 1u << REG2 | 1u},
      {"colour of reg0 written, then A0 as a colour input", {{15, 7, REG0, PREV}, {A0, 7, PREV, PREV}}, 1u << REG0, 3u},
      {"alpha of prev written, then APREV as an alpha input", {{15, 7, REG0, PREV}, {15, AAPREV, PREV, PREV}}, 0u, 3u},
      {"prev only an alpha output, its colour never read", {{15, 7, REG0, PREV}}, 0u, 3u},
      {"colour of reg2 written, then A2 as a colour input", {{15, 7, REG2, PREV}, {A2, 7, PREV, PREV}}, 1u << REG2, 1u << REG2 | 1u},
      {"C0 read in the first stage", {{C0, 7, PREV, PREV}}, 1u << REG0, 1u},
  };
  for (const Case& k : cases) {
    vx::PipelineConfig c = test::one_stage_config();
    c.shader.numTevStages = static_cast<uint32_t>(k.stages.size());
    for (size_t i = 0; i < k.stages.size(); ++i) {
      vx::TevStageConfig& t = c.shader.tevStages[i];
      // Only input d carries the row's read. The other inputs keep what one_stage_config gives
      // them, so that config must not read a register the row expects to stay unloaded.
      t.colorIn[3] = k.stages[i].color_d;
      t.alphaIn[3] = k.stages[i].alpha_d;
      t.colorOut = k.stages[i].color_out;
      t.alphaOut = k.stages[i].alpha_out;
    }
    UniformInfo info;
    build_uniform_info(info, c.shader, 1);
    EXPECT_EQ(info.loadedTevRegs, k.loaded) << k.what;
    EXPECT_EQ(info.writtenTevRegs, k.written) << k.what;
  }
}

TEST(UniformInfoTest, SizesWithAndWithoutLineFields) {
  vx::PipelineConfig c = test::one_stage_config();
  UniformInfo info;
  build_uniform_info(info, c.shader, 1);
  // 1520 fixed + the coordinate scales.
  EXPECT_EQ(info.uniformSize, 1520u + 128);
  // Nonzero flags bring in the line fields, 16 bytes more: 1536 + 128 = 1664. That is 6.5 * 256,
  // so the build aligned to 256 below ends at 7 * 256 = 1792.
  c.shader.flags = 3;
  build_uniform_info(info, c.shader, 1);
  EXPECT_EQ(info.uniformSize, 1536u + 128);
  EXPECT_EQ(info.expansion_mode(), 3u);
  build_uniform_info(info, c.shader, 256);
  EXPECT_EQ(info.uniformSize, 1792u);  // 1664 rounded up
}

TEST(UniformInfoTest, BumpGeneratorMarksItsSourceAndTheLights) {
  vx::PipelineConfig c = test::one_stage_config();
  c.shader.tevStages[0].colorIn[0] = 8;
  c.shader.tevStages[0].texCoord = 1;
  c.shader.tevStages[0].texMap = 2;
  c.shader.texGens[1] = {3, 0, 60, 125, 0, 0, {}};  // bump with light 1, source coordinate 0
  // No stage samples coordinate 0; it counts only as the bump generator's source, which makes the
  // mask 1 | 2 = 3. The 70 here also yields post matrix bit 2, so a generator reached this way
  // brings in its own matrices too.
  c.shader.texGens[0] = {1, 0, 60, 70, 0, 0, {}};
  UniformInfo info;
  build_uniform_info(info, c.shader, 1);
  EXPECT_EQ(info.usedTexCoords, 3u);
  EXPECT_EQ(info.usedTexMaps, 4u);
  EXPECT_TRUE(info.lights());
  EXPECT_EQ(info.usedPostMtx, 1u << 2);
}

TEST(UniformInfoTest, StageWithMapButNoCoordinateSamplesNothing) {
  vx::PipelineConfig c = test::one_stage_config();
  c.shader.tevStages[0].colorIn[0] = 8;
  // Input 8 asks for the texture colour, but 0xFF names no coordinate to sample at, so map 3 must
  // not set bit 3.
  c.shader.tevStages[0].texCoord = 0xFF;
  c.shader.tevStages[0].texMap = 3;
  UniformInfo info;
  build_uniform_info(info, c.shader, 1);
  EXPECT_EQ(info.usedTexCoords, 0u);
  EXPECT_EQ(info.usedTexMaps, 0u);
}

TEST(UniformInfoTest, KonstChannelsAndIndirectMatrices) {
  vx::PipelineConfig c = test::one_stage_config();
  vx::TevStageConfig& t = c.shader.tevStages[0];
  t.colorIn[1] = 14;
  // Colour selections 12 to 15 are whole konst colours: 13 - 12 = 1. From 16 on a selection is a
  // single component: 31 - 16 = 15, where 15 % 4 = 3 picks K3 and 15 / 4 = 3 its alpha. One
  // component is enough to mark the whole colour.
  t.kcSel = 13;  // K1
  t.alphaIn[2] = 6;
  t.kaSel = 31;  // K3 alpha
  t.colorIn[2] = 10;
  t.channel = 5;  // colour 1 with alpha 1
  c.shader.numIndStages = 1;
  // The 6 is the indirect map, reported in indTexMaps as bit 6.
  c.shader.indStages[0] = {0, 6, 0, 0};
  t.indStage = 0;
  t.indMtx = 6;  // S-dynamic matrix 1
  UniformInfo info;
  build_uniform_info(info, c.shader, 1);
  EXPECT_EQ(info.usedKonstColors, (1u << 1) | (1u << 3));
  EXPECT_EQ(info.usedChannels, 2u);
  EXPECT_EQ(info.usedIndStages, 1u);
  EXPECT_EQ(info.indTexMaps, 1u << 6);
  EXPECT_EQ(info.usedIndMtx, 2u);
}

// A block near the limit: lights, post matrices, fog, konst colours, all
// four registers, both lit channels, an indirect matrix and every map.
vx::PipelineConfig large_block() {
  vx::PipelineConfig c = test::one_stage_config();
  c.shader.fogType = 2;
  c.shader.numTevStages = 8;
  for (uint32_t s = 0; s < 8; ++s) {
    vx::TevStageConfig& t = c.shader.tevStages[s];
    t.colorIn[0] = 8;
    t.texCoord = 0;
    t.texMap = s;
    t.colorIn[1] = 14;
    // Eight stages run through selections 12 to 15 twice, so each konst colour is read by two
    // stages.
    t.kcSel = 12 + s % 4;
    t.colorIn[2] = 10;
    t.channel = 4 + s % 2;
  }
  for (vx::ColorChannelConfig& ch : c.shader.colorChannels) ch = {0, 0, 1, 1, 1, {}};
  c.shader.texGens[0] = {1, 0, 60, 67, 0, 0, {}};
  // These edits must follow the loop, which would overwrite them. They turn stage 0's inputs into
  // reads of reg0, reg1 and reg2 before any write. The konst and raster inputs lost here are still
  // covered: stage 4 also selects 12, and stages 2, 4 and 6 also use channel 4.
  c.shader.tevStages[0].colorIn[3] = 2;
  c.shader.tevStages[0].alphaIn[3] = 1;
  c.shader.tevStages[0].colorIn[2] = 4;
  c.shader.tevStages[0].colorIn[1] = 6;
  c.shader.tevStages[0].alphaOut = 1;
  c.shader.numIndStages = 1;
  c.shader.tevStages[2].indStage = 0;
  c.shader.tevStages[2].indMtx = 1;
  return c;
}

TEST(UniformInfoTest, LimitIsInclusive) {
  const vx::PipelineConfig c = large_block();
  UniformInfo info;
  analyse_uniform_shape(info, c.shader, 1);
  // 3712 is 29 * 128 and 3840 is 30 * 128, so any size in this window rounds up to exactly the
  // limit. If the block's layout changes, these asserts show that large_block needs adjusting.
  ASSERT_GT(info.uniformSize, 3712u);
  ASSERT_LE(info.uniformSize, 3840u);
  build_uniform_info(info, c.shader, 128);
  EXPECT_EQ(info.uniformSize, 3840u);
}

TEST(UniformInfoDeathTest, PastTheLimitIsFatal) {
  // The threadsafe style runs the test binary again for the child instead of continuing from a
  // bare fork, which matters when other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const vx::PipelineConfig c = large_block();
  UniformInfo info;
  EXPECT_DEATH(
      {
        set_log_callback(nullptr);
        build_uniform_info(info, c.shader, 512);
      },
      "Uniform size exceeds maximum: 4096 > 3840");
}

}  // namespace
}  // namespace vesper::gfx::shader
