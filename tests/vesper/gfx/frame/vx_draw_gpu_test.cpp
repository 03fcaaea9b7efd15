// VX draws end to end on lavapipe with Dawn's validation on (a WebGPU error
// is fatal): the VX interface writes a frame into the FIFO, the command
// processor decodes it into VX draws, the render worker draws them with
// their pipelines, uniforms and textures, and the scene target holds the
// expected pixels. Left half: a quad in its vertex colour, its positions
// read from an indexed array. Right half: a quad replacing its colour with
// an RGB565 texture, red above blue.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gfx/pass/recorder.h"
#include "gfx/pipeline/pipelines.h"
#include "gpu/gpu_state.h"
#include "support/scratch_dir.h"
#include "vesper/gpu/gpu.h"
#include "vesper/gpu/gpu_fixture.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/gpu/present.h"
#include "vesper/vesper.h"
#include "vesper/vx/channel_color.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/shadow.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/texture_object.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"
#include "vx/fifo/command_processor.h"
#include "vx/state.h"

namespace vesper::test {
namespace {

constexpr float kWidth = 640.0f, kHeight = 528.0f;

// One 4x4 tile of big-endian RGB565: two rows red, two rows blue.
alignas(32) uint8_t g_texels[32];

void fill_texels() {
  for (int i = 0; i < 16; ++i) {
    const uint16_t texel = i < 8 ? 0xF800 : 0x001F;
    g_texels[2 * i] = static_cast<uint8_t>(texel >> 8);
    g_texels[2 * i + 1] = static_cast<uint8_t>(texel);
  }
}

// From the top right corner, so that no offset read from the array's
// first word could pass for the right one.
const float kXs[4] = {1, 1, 0, 0}, kYs[4] = {0, kHeight, kHeight, 0};
const float kSs[4] = {1, 1, 0, 0}, kTs[4] = {0, 1, 1, 0};

// Positions of the left half, read through 8-bit indices.
float g_positions[12];

void fill_positions() {
  for (int i = 0; i < 4; ++i) {
    g_positions[3 * i] = kXs[i] * kWidth / 2;
    g_positions[3 * i + 1] = kYs[i];
    g_positions[3 * i + 2] = -0.5f;
  }
}

void indexed_quad(uint8_t r, uint8_t g, uint8_t b) {
  VXBegin(VX_QUADS, 0, 4);
  for (uint8_t i = 0; i < 4; ++i) {
    vx::position1x8(i);
    vx::color4u8(r, g, b, 255);
    vx::tex_coord2f32(kSs[i], kTs[i]);
  }
  VXEnd();
}

void direct_quad(float x0, float x1, uint8_t r, uint8_t g, uint8_t b) {
  VXBegin(VX_QUADS, 0, 4);
  for (int i = 0; i < 4; ++i) {
    vx::position3f32(x0 + kXs[i] * (x1 - x0), kYs[i], -0.5f);
    vx::color4u8(r, g, b, 255);
    vx::tex_coord2f32(kSs[i], kTs[i]);
  }
  VXEnd();
}

void record_scene(VXTexObj& texture) {
  // Screen coordinates: x right, y down, z in [-1, 0].
  const float ortho[4][4] = {{2 / kWidth, 0, 0, -1},
                             {0, -2 / kHeight, 0, 1},
                             {0, 0, -1, -1},
                             {0, 0, 0, 1}};
  vx::set_projection(ortho, 1);
  vx::set_viewport(0, 0, kWidth, kHeight, 0, 1);
  vx::set_cull_mode(VX_CULL_NONE);
  vx::set_z_mode(false, 7, false);
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_INDEX8);
  vx::set_array(VX_VA_POS, g_positions, sizeof g_positions, 12, 1);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_CLR0, VX_CLR_RGBA, VX_RGBA8, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_F32, 0);
  vx::set_num_chans(1);
  vx::set_chan_ctrl(VX_COLOR0A0, false, 0, 1, 0, VX_DF_NONE, VX_AF_NONE);
  vx::set_num_tex_gens(1);
  vx::set_tex_coord_gen2(0, VX_TG_MTX2x4, VX_TG_TEX0, VX_IDENTITY, false, VX_PTIDENTITY);
  vx::set_num_tev_stages(1);

  // Pass the rasterised colour through.
  vx::set_tev_order(0, 0xFF, 0xFF, VX_COLOR0A0);
  vx::set_tev_op(0, 4);
  indexed_quad(0, 255, 0);

  // Replace it with the texture.
  vx::load_tex_obj(&texture, 0);
  vx::set_tev_order(0, 0, 0, VX_COLOR0A0);
  vx::set_tev_op(0, 3);
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  direct_quad(kWidth / 2, kWidth, 255, 255, 255);
}

class VxDrawGpu : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_.start(dir_.path().string());
    ASSERT_TRUE(scene_.started());
  }
  void TearDown() override { scene_.stop(); }
  test_support::ScratchDir dir_{"vx-draw"};
  VxScene scene_;
};

TEST_F(VxDrawGpu, VertexColourAndTexturedQuadsReachTheSceneTarget) {
  fill_texels();
  fill_positions();
  VXTexObj texture;
  vx::init_tex_obj(&texture, g_texels, 4, 4, 4 /* RGB565 */, 0, 0, false);
  vx::init_tex_obj_filter(&texture, 0, 0);
  vx::state().clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
  ASSERT_TRUE(scene_.draw([&] {
    record_scene(texture);
    // A draw whose pipeline is not built is skipped, not drawn without one
    // (which validation would refuse). The processor is idle after the
    // synchronous publish, so this thread records.
    vx::flush_and_publish();
    vx::cmd::DrawRecord unbuilt;
    unbuilt.pipeline = 0x5EED;
    unbuilt.vertex_count = 4;
    unbuilt.instance_count = 1;
    gfx::push_vx_draw(unbuilt);
  }));
  const ScenePicture picture = scene_.read();
  const uint32_t W = picture.width, H = picture.height;
  ASSERT_GT(W, 0u);
  EXPECT_TRUE(write_png(test_support::artifact_path("vx_draw.png"), picture.pixels, static_cast<int>(W), static_cast<int>(H)));
  const struct {
    uint32_t x, y;
    test_support::Rgb expected;
    const char* what;
  } probes[] = {
      {W / 4, H / 4, {0, 255, 0}, "vertex colour, top"},
      {W / 4, 3 * H / 4, {0, 255, 0}, "vertex colour, bottom"},
      {3 * W / 4, H / 4, {255, 0, 0}, "texture, upper rows"},
      {3 * W / 4, 3 * H / 4, {0, 0, 255}, "texture, lower rows"},
  };
  for (const auto& probe : probes) {
    const test_support::Rgb p = picture.at(probe.x, probe.y);
    EXPECT_TRUE(std::abs(p.r - probe.expected.r) <= 2 && std::abs(p.g - probe.expected.g) <= 2 &&
                std::abs(p.b - probe.expected.b) <= 2)
        << probe.what << ": " << int(p.r) << "," << int(p.g) << "," << int(p.b);
  }
}

}  // namespace
}  // namespace vesper::test
