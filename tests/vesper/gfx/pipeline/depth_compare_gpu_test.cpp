// The depth test through VX on lavapipe: for every compare function, a red
// quad is drawn at a known depth (compare always, depth written), then a
// green quad over it nearer, at the same depth or farther, with the
// function under test and no depth write. The console's depth runs from
// near (0) to far (1); the GPU's is reversed (1 - z), so each function is
// drawn with its mirror, and the pixel tells whether the green quad passed.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/scratch_dir.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/vi/vi.h"
#include "vesper/vx/channel_color.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"
#include "vx/state.h"

namespace vesper::test {
namespace {

constexpr float kTile = 16, kStride = 24;
constexpr int kColumns = 24;

// Object z of quad A and of quad B nearer, level and farther; the
// projection's third row maps z to clip z = -z - 1 (w = 1), and the
// viewport's depth range [0, 1] makes console depth = 1 + clip z.
constexpr float kZa = -0.5f;
constexpr float kZb[3] = {-0.25f, -0.5f, -0.75f};
double console_depth(float z) { return 1.0 + (-static_cast<double>(z) - 1.0); }

bool passes(uint32_t func, double incoming, double stored) {
  switch (func) {
    case 0: return false;                  // NEVER
    case 1: return incoming < stored;      // LESS
    case 2: return incoming == stored;     // EQUAL
    case 3: return incoming <= stored;     // LEQUAL
    case 4: return incoming > stored;      // GREATER
    case 5: return incoming != stored;     // NEQUAL
    case 6: return incoming >= stored;     // GEQUAL
    default: return true;                  // ALWAYS
  }
}

void quad(float x0, float y0, float z, uint8_t r, uint8_t g) {
  static const float kXs[4] = {0, 1, 1, 0}, kYs[4] = {0, 0, 1, 1};
  VXBegin(VX_QUADS, 0, 4);
  for (int i = 0; i < 4; ++i) {
    vx::position3f32(x0 + kXs[i] * kTile, y0 + kYs[i] * kTile, z);
    vx::color4u8(r, g, 0, 255);
  }
  VXEnd();
}

class DepthCompareGpu : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_.start(dir_.path().string());
    ASSERT_TRUE(scene_.started());
  }
  void TearDown() override { scene_.stop(); }
  test_support::ScratchDir dir_{"depth-compare"};
  VxScene scene_;
};

TEST_F(DepthCompareGpu, EveryCompareFunctionAgainstAKnownDepth) {
  uint32_t cw = 0, ch = 0;
  vi::get_video_size(cw, ch);
  ASSERT_GE(cw, uint32_t(kColumns * kStride));
  const float width = static_cast<float>(cw), height = static_cast<float>(ch);
  vx::state().clear_color = {0.0f, 0.0f, 1.0f, 1.0f};
  ASSERT_TRUE(scene_.draw([&] {
    const float ortho[4][4] = {{2 / width, 0, 0, -1}, {0, -2 / height, 0, 1}, {0, 0, -1, -1}, {0, 0, 0, 1}};
    vx::set_projection(ortho, 1);
    vx::set_viewport(0, 0, width, height, 0, 1);
    vx::set_cull_mode(VX_CULL_NONE);
    vx::set_blend_mode(0, 4, 5, 0);
    vx::clear_vtx_desc();
    vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
    vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
    vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
    vx::set_vtx_attr_fmt(0, VX_VA_CLR0, VX_CLR_RGBA, VX_RGBA8, 0);
    vx::set_num_chans(1);
    vx::set_chan_ctrl(VX_COLOR0A0, false, 0, 1, 0, VX_DF_NONE, VX_AF_NONE);
    vx::set_num_tex_gens(0);
    vx::set_num_tev_stages(1);
    vx::set_tev_order(0, 0xFF, 0xFF, VX_COLOR0A0);
    vx::set_tev_op(0, 4);  // the rasterised colour
    for (uint32_t func = 0; func < 8; ++func) {
      for (int relation = 0; relation < 3; ++relation) {
        const int tile = static_cast<int>(func) * 3 + relation;
        const float x = static_cast<float>(tile % kColumns) * kStride, y = static_cast<float>(tile / kColumns) * kStride;
        vx::set_z_mode(true, 7, true);
        quad(x, y, kZa, 255, 0);
        vx::set_z_mode(true, func, false);
        quad(x, y, kZb[relation], 0, 255);
      }
    }
    vx::flush_and_publish();
  }));
  const ScenePicture picture = scene_.read();
  const double sx = picture.width / width, sy = picture.height / height;
  static const char* const kNames[] = {"NEVER", "LESS", "EQUAL", "LEQUAL", "GREATER", "NEQUAL", "GEQUAL", "ALWAYS"};
  static const char* const kRelations[] = {"nearer", "level", "farther"};
  for (uint32_t func = 0; func < 8; ++func) {
    for (int relation = 0; relation < 3; ++relation) {
      const int tile = static_cast<int>(func) * 3 + relation;
      const double cx = (tile % kColumns) * kStride + kTile / 2, cy = (tile / kColumns) * kStride + kTile / 2;
      const test_support::Rgb got = picture.at(static_cast<uint32_t>(cx * sx), static_cast<uint32_t>(cy * sy));
      const bool green = passes(func, console_depth(kZb[relation]), console_depth(kZa));
      const bool ok = green ? (got.g > 250 && got.r < 5) : (got.r > 250 && got.g < 5);
      EXPECT_TRUE(ok && got.b < 5) << kNames[func] << " with the green quad " << kRelations[relation] << ": got "
                                   << int(got.r) << "," << int(got.g) << "," << int(got.b);
    }
  }
}

}  // namespace
}  // namespace vesper::test
