// A texture with custom mips on lavapipe at twice the console's resolution:
// its levels are solid red, green and blue, so the pixel names the level
// sampled. The console picks the level from console pixels; at a raised
// resolution the hardware sees more pixels per texel, and the LOD bias of
// the uniform block adds log2 of the render scale back, so the level is the
// console's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/target_scale.h"
#include "support/scratch_dir.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/texture_object.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"
#include "vx/state.h"

namespace vesper::test {
namespace {

constexpr float kConsoleWidth = 128, kConsoleHeight = 64, kRenderScale = 2;
constexpr uint32_t kSize = 64, kLevels = 3;
const test_support::Rgb kLevelColors[kLevels] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

constexpr size_t kBytes = (kSize * kSize + kSize * kSize / 4 + kSize * kSize / 16) * 4;
alignas(32) uint8_t g_levels[kBytes];

// Tiled RGBA8 levels of one solid colour each: a 4 x 4 tile holds 16
// alpha-red pairs, then 16 green-blue pairs.
void fill_levels() {
  std::vector<uint8_t> out;
  for (uint32_t level = 0, size = kSize; level < kLevels; ++level, size /= 2) {
    const uint32_t tiles = ((size + 3) / 4) * ((size + 3) / 4);
    const test_support::Rgb c = kLevelColors[level];
    for (uint32_t t = 0; t < tiles; ++t) {
      for (int i = 0; i < 16; ++i) out.insert(out.end(), {255, c.r});
      for (int i = 0; i < 16; ++i) out.insert(out.end(), {c.g, c.b});
    }
  }
  ASSERT_EQ(out.size(), kBytes);
  std::copy(out.begin(), out.end(), g_levels);
}

void quad(float x0, float y0, float size) {
  static const float kXs[4] = {0, 1, 1, 0}, kYs[4] = {0, 0, 1, 1};
  VXBegin(VX_QUADS, 0, 4);
  for (int i = 0; i < 4; ++i) {
    vx::position3f32(x0 + kXs[i] * size, y0 + kYs[i] * size, -0.5f);
    vx::tex_coord2f32(kXs[i], kYs[i]);
  }
  VXEnd();
}

class CustomMipLodGpu : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_.start(dir_.path().string());
    ASSERT_TRUE(scene_.started());
  }
  void TearDown() override { scene_.stop(); }
  test_support::ScratchDir dir_{"custom-mip-lod"};
  VxScene scene_;
};

TEST_F(CustomMipLodGpu, RaisedResolutionSamplesTheLevelTheConsoleWould) {
  fill_levels();
  VXTexObj texture;
  vx::init_tex_obj(&texture, g_levels, kSize, kSize, 6 /* RGBA8 */, 0, 0, true);
  vx::init_tex_obj_lod(&texture, 2 /* nearest, nearest mips */, 0, 0.0f, kLevels - 1, 0.0f, false, false, 0);
  vx::state().clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
  // Quad A covers 32 x 32 console pixels (64 texels over 32: level 1), quad
  // B 64 x 64 (level 0).
  struct Quad {
    float x, size;
  } quads[] = {{0, 32}, {kConsoleWidth / 2, 64}};
  ASSERT_TRUE(scene_.draw([&] {
    const float ortho[4][4] = {{2 / kConsoleWidth, 0, 0, -1},
                               {0, -2 / kConsoleHeight, 0, 1},
                               {0, 0, -1, -1},
                               {0, 0, 0, 1}};
    vx::set_projection(ortho, 1);
    vx::set_viewport(0, 0, kConsoleWidth, kConsoleHeight, 0, 1);
    vx::set_cull_mode(VX_CULL_NONE);
    vx::set_z_mode(false, 7, false);
    vx::clear_vtx_desc();
    vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
    vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
    vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
    vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_F32, 0);
    vx::set_num_chans(0);
    vx::set_num_tex_gens(1);
    vx::set_tex_coord_gen2(0, VX_TG_MTX2x4, VX_TG_TEX0, VX_IDENTITY, false, VX_PTIDENTITY);
    vx::set_num_tev_stages(1);
    vx::set_tev_order(0, 0, 0, 0xFF);
    vx::set_tev_op(0, 3);  // replace with the texture
    vx::load_tex_obj(&texture, 0);
    // Render at twice the console's resolution: the effective viewport is
    // the console's scaled by 2, whatever size the window gave the target.
    vx::flush_and_publish();
    const float render[6] = {0, 0, kConsoleWidth * kRenderScale, kConsoleHeight * kRenderScale, 0, 1};
    gfx::set_viewport(render);
    for (const Quad& q : quads) quad(q.x, 0, q.size);
    vx::flush_and_publish();
  }));
  const ScenePicture picture = scene_.read();
  ASSERT_GE(picture.width, uint32_t(kConsoleWidth * kRenderScale));
  ASSERT_GE(picture.height, uint32_t(kConsoleHeight * kRenderScale));
  for (const Quad& q : quads) {
    // The hardware's LOD from target pixels, plus the bias:
    // log2(s / max(0.001, texture width / console width)).
    const double hardware = std::log2(kSize / (q.size * kRenderScale));
    const double bias = std::log2(kRenderScale / std::max(0.001, double(kSize) / kSize));
    const int level = std::clamp(static_cast<int>(std::lround(hardware + bias)), 0, int(kLevels) - 1);
    const test_support::Rgb want = kLevelColors[level];
    const uint32_t cx = static_cast<uint32_t>((q.x + q.size / 2) * kRenderScale);
    const uint32_t cy = static_cast<uint32_t>(q.size / 2 * kRenderScale);
    const test_support::Rgb got = picture.at(cx, cy);
    EXPECT_TRUE(std::abs(got.r - want.r) <= 1 && std::abs(got.g - want.g) <= 1 && std::abs(got.b - want.b) <= 1)
        << "quad of " << q.size << ": level " << level << " wanted, got " << int(got.r) << "," << int(got.g) << ","
        << int(got.b);
  }
}

}  // namespace
}  // namespace vesper::test
