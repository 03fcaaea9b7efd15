// The uniform block's bytes: sizes agree with the shape for seeded keys,
// the projection lands after the line fields with its third row negated,
// and loaded registers follow the matrices.
#include "gfx/shader/uniform_writer.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>

#include "gfx/texture/texture_bindings.h"
#include "gfx/texture/texture_handles.h"
#include "vesper/gfx/shader/config_corpus.h"
#include "vesper/gfx/shader/one_stage_config.h"
#include "vesper/gfx/texture/texture_fixture.h"
#include "vx/state.h"

namespace vesper::gfx::shader {
namespace {

float at(const std::vector<uint8_t>& b, size_t offset) {
  float v;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}

TEST(UniformWriterTest, SizeMatchesTheShapeForSeededKeys) {
  vx::reset_state();
  vesper::test::ConfigCorpus corpus(31);
  std::vector<uint8_t> block;
  for (int i = 0; i < 200; ++i) {
    const vx::PipelineConfig c = corpus.next();
    UniformInfo info;
    build_uniform_info(info, c.shader, 1);
    write_uniform_data(info, c.shader, block);
    ASSERT_EQ(block.size(), unaligned_uniform_size(info, c.shader)) << i;
  }
}

TEST(UniformWriterTest, ProjectionAndRegisters) {
  vx::reset_state();
  vx::VxState& s = vx::state();
  for (int i = 0; i < 16; ++i) s.proj_mtx[i] = static_cast<float>(i + 1);
  s.tev_regs[0] = {0.25f, 0.5f, 0.75f, 1.0f};
  s.line_point_size = 12;  // line width 2 pixels
  vx::PipelineConfig c = vx::default_pipeline_config();
  c.shader.numTevStages = 1;
  c.shader.tevStages[0].colorIn[0] = 0;  // reads prev
  UniformInfo info;
  build_uniform_info(info, c.shader, 1);
  std::vector<uint8_t> block;
  write_uniform_data(info, c.shader, block);
  EXPECT_EQ(at(block, 16), 1.0f);
  EXPECT_EQ(at(block, 16 + 32), -9.0f);
  EXPECT_EQ(at(block, 16 + 64 + 960 + 480), 0.25f);
  c.shader.flags = 1;
  build_uniform_info(info, c.shader, 1);
  write_uniform_data(info, c.shader, block);
  EXPECT_EQ(at(block, 16), 2.0f);
  EXPECT_EQ(at(block, 32), 1.0f);
  vx::reset_state();
}

// The LOD bias of a map: the mode-0 register's signed bias / 32, plus, for a
// texture with custom mips, log2(s / max(0.001, texture width / console
// width)) with s the smaller of the render scales in x and y. The bound
// texture is twice the console size (as a replacement is), so the two
// terms tell the scales apart.
class UniformWriterBiasTest : public test::TextureCacheTest {};

TEST_F(UniformWriterBiasTest, CustomMipsAddTheRenderScaleToTheLodBias) {
  vx::reset_state();
  vx::VxState& s = vx::state();
  vx::PipelineConfig c = vesper::test::one_stage_config();
  c.shader.tevStages[0].colorIn[3] = 8;  // TEXC
  c.shader.tevStages[0].texCoord = 0;
  c.shader.tevStages[0].texMap = 0;
  UniformInfo info;
  build_uniform_info(info, c.shader, 1);
  ASSERT_EQ(info.usedTexMaps, 1u);

  std::vector<uint8_t> image(64, 0);
  TexObj obj = test::object(1, 1, image, 40, 24, 6);
  obj.mode0 = uint32_t{0x10} << 9;  // bias 16 / 32
  s.tex_maps[0] = obj;
  const TextureRef texture = new_efb_texture_2d(80, 48, 6, "Resolved Texture");
  record_copy_texture(obj.image_address, texture, 1);

  const struct {
    float scale_x, scale_y;
  } scales[] = {{1, 1}, {2, 2}, {3, 3}, {3, 2}};
  for (const bool custom : {false, true}) {
    texture->has_custom_mips = custom;
    resolve_texture_bindings(1);
    ASSERT_EQ(texture_binding(0).texture, texture);
    for (const auto& k : scales) {
      const float logical[6] = {8, 4, 640, 480, 0, 1};
      const float render[6] = {8 * k.scale_x, 4 * k.scale_y, 640 * k.scale_x, 480 * k.scale_y, 0, 1};
      std::copy(logical, logical + 6, s.game_viewport);
      std::copy(render, render + 6, s.effective_viewport);
      std::vector<uint8_t> block;
      write_uniform_data(info, c.shader, block);
      ASSERT_EQ(block.size(), unaligned_uniform_size(info, c.shader));
      const size_t last = block.size() - 16;  // tex0_size_bias
      const double s_min = std::min(k.scale_x, k.scale_y);
      const double want = 0.5 + (custom ? std::log2(s_min / (80.0 / 40.0)) : 0.0);
      EXPECT_EQ(at(block, last), 40.0f);
      EXPECT_EQ(at(block, last + 4), 24.0f);
      EXPECT_NEAR(at(block, last + 8), want, 1e-6) << "custom " << custom << " scale " << k.scale_x << "x" << k.scale_y;
      EXPECT_EQ(at(block, last + 12), 0.0f);
    }
  }
  // A console width of 0 counts as 1; a texture width of 0 as 0.001.
  const float unit[4] = {0, 0, 2, 2};
  EXPECT_NEAR(custom_mip_lod_bias(8, 0, unit, unit), std::log2(1.0 / 8.0), 1e-6);
  EXPECT_NEAR(custom_mip_lod_bias(0, 4, unit, unit), std::log2(1.0 / 0.001), 1e-4);
  vx::reset_state();
}

}  // namespace
}  // namespace vesper::gfx::shader
