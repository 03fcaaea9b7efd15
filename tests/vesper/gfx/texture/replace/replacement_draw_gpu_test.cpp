// Texture replacement seen in drawn frames on lavapipe, with Dawn's
// validation on: the VX interface draws a full-screen quad with a game
// texture (VX setters, FIFO, command processor, render worker), the frame
// is read back, and the pixels are the game texture's until a replacement
// pack holding a file named by that texture's key is scanned, after which
// later frames show the replacement's pixels. An ASTC replacement on a
// device without ASTC textures is refused and the game texture stays.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "gfx/frame/frame.h"
#include "gfx/texture/replace/registry.h"
#include "gpu/gpu_state.h"
#include "support/scratch_dir.h"
#include "vesper/gfx/texture/replace/dds_builder.h"
#include "vesper/gfx/texture/replace/log_capture.h"
#include "vesper/gpu/gpu.h"
#include "vesper/gpu/gpu_fixture.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/vesper.h"
#include "vesper/vx/channel_color.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/shadow.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/texture_object.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"
#include "vesper/webgpu/webgpu.h"
#include "vx/fifo/command_processor.h"
#include "vx/state.h"

namespace vesper::texture {
namespace {

constexpr float kWidth = 640.0f, kHeight = 528.0f;

struct Rgb {
  int r, g, b;
};

// The game texture: one 4 x 4 tile of big-endian RGB565, two rows red
// above two rows blue.
alignas(32) uint8_t g_texels[32];

void fill_texels() {
  for (int i = 0; i < 16; ++i) {
    const uint16_t texel = i < 8 ? 0xF800 : 0x001F;
    g_texels[2 * i] = static_cast<uint8_t>(texel >> 8);
    g_texels[2 * i + 1] = static_cast<uint8_t>(texel);
  }
}

// The replacement: 8 x 8 RGBA8, green above yellow (the console texture's
// size need not match).
std::vector<uint8_t> replacement_pixels() {
  std::vector<uint8_t> out(8 * 8 * 4);
  for (int i = 0; i < 64; ++i) {
    const uint8_t rgba[4] = {static_cast<uint8_t>(i < 32 ? 0 : 255), 255, 0, 255};
    std::memcpy(&out[size_t(i) * 4], rgba, 4);
  }
  return out;
}

// A quad over the whole target showing the texture alone.
void record_scene(VXTexObj& texture) {
  const float ortho[4][4] = {
      {2 / kWidth, 0, 0, -1}, {0, -2 / kHeight, 0, 1}, {0, 0, -1, -1}, {0, 0, 0, 1}};
  vx::set_projection(ortho, 1);
  vx::set_viewport(0, 0, kWidth, kHeight, 0, 1);
  vx::set_cull_mode(VX_CULL_NONE);
  vx::set_z_mode(false, 7, false);
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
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
  vx::load_tex_obj(&texture, 0);
  vx::set_tev_order(0, 0, 0, VX_COLOR0A0);
  vx::set_tev_op(0, 3);  // the texture's colour
  const float xs[4] = {kWidth, kWidth, 0, 0}, ys[4] = {0, kHeight, kHeight, 0};
  const float ss[4] = {1, 1, 0, 0}, ts[4] = {0, 1, 1, 0};
  VXBegin(VX_QUADS, 0, 4);
  for (int i = 0; i < 4; ++i) {
    vx::position3f32(xs[i], ys[i], -0.5f);
    vx::color4u8(255, 255, 255, 255);
    vx::tex_coord2f32(ss[i], ts[i]);
  }
  VXEnd();
}

class ReplacementDrawGpu : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_caps_ = gpu::state().caps;
    scene_.start(dir_.path().string());
    ASSERT_TRUE(scene_.started());
    fill_texels();
    vx::init_tex_obj(&texture_, g_texels, 4, 4, 4 /* RGB565 */, 0, 0, false);
    vx::init_tex_obj_filter(&texture_, 0, 0);
    vx::state().clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
    pack_ = dir_.path() / "pack";
    std::filesystem::create_directories(pack_);
  }
  void TearDown() override {
    scene_.stop();
    gpu::state().caps = saved_caps_;
  }

  // Draws one frame of the scene and returns the colours at the middle
  // of its upper and lower halves.
  std::pair<Rgb, Rgb> draw_frame() {
    EXPECT_TRUE(scene_.draw([&] { record_scene(texture_); }));
    const vesper::test::ScenePicture picture = scene_.read();
    const uint32_t W = picture.width, H = picture.height;
    const auto rgb = [&](uint32_t x, uint32_t y) {
      const test_support::Rgb p = picture.at(x, y);
      return Rgb{p.r, p.g, p.b};
    };
    return {rgb(W / 2, H / 4), rgb(W / 2, 3 * H / 4)};
  }

  // The game texture's key as a file name, from the object the command
  // processor decoded into texture map 0.
  std::string game_texture_name() { return texture_replacement_name(vx::state().tex_maps[0]); }

  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(pack_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  test_support::ScratchDir dir_{"replacement-draw"};
  std::filesystem::path pack_;
  vesper::test::VxScene scene_;
  VXTexObj texture_{};
  gpu::Capabilities saved_caps_{};
};

bool near(const Rgb& p, const Rgb& expected) {
  return std::abs(p.r - expected.r) <= 2 && std::abs(p.g - expected.g) <= 2 &&
         std::abs(p.b - expected.b) <= 2;
}

std::string text(const Rgb& p) {
  return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kYellow{255, 255, 0};

TEST_F(ReplacementDrawGpu, FramesShowTheGameTextureUntilAPackReplacesIt) {
  const auto [top, bottom] = draw_frame();
  EXPECT_TRUE(near(top, kRed)) << "without a pack, upper half: " << text(top);
  EXPECT_TRUE(near(bottom, kBlue)) << "without a pack, lower half: " << text(bottom);

  test::DdsSpec spec;
  spec.width = spec.height = 8;
  write(game_texture_name(), test::dds_bytes(spec, replacement_pixels()));
  ASSERT_EQ(scan_directory(pack_, 0).size(), 1u);

  // The load runs on a worker; frames keep drawing meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::pair<Rgb, Rgb> seen = draw_frame();
  while (!near(seen.first, kGreen) && std::chrono::steady_clock::now() < deadline) {
    seen = draw_frame();
  }
  EXPECT_TRUE(near(seen.first, kGreen)) << "with the pack, upper half: " << text(seen.first);
  EXPECT_TRUE(near(seen.second, kYellow)) << "with the pack, lower half: " << text(seen.second);
  // Later frames keep it.
  const auto [later_top, later_bottom] = draw_frame();
  EXPECT_TRUE(near(later_top, kGreen) && near(later_bottom, kYellow))
      << text(later_top) << " / " << text(later_bottom);
}

TEST_F(ReplacementDrawGpu, AstcReplacementOnADeviceWithoutAstcIsRefused) {
  draw_frame();
  // lavapipe may offer ASTC textures; the device is made to lack them.
  gpu::state().caps.astc_compression = false;
  test::LogCapture log;
  test::DdsSpec spec;
  spec.width = spec.height = 8;
  spec.dx10 = true;
  spec.dxgi = 134;  // ASTC 4x4
  write(game_texture_name(), test::dds_bytes(spec, std::vector<uint8_t>(4 * 16, 0x5A)));
  ASSERT_EQ(scan_directory(pack_, 0).size(), 1u);

  const std::string message =
      "due to unsupported format: " + std::to_string(WGPUTextureFormat_ASTC4x4Unorm);
  const auto refused = [&] {
    for (const std::string& m : log.messages("vesper::texture")) {
      if (m.find(message) != std::string::npos) return true;
    }
    return false;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!refused() && std::chrono::steady_clock::now() < deadline) draw_frame();
  EXPECT_TRUE(refused()) << "no refusal logged";
  const auto [top, bottom] = draw_frame();
  EXPECT_TRUE(near(top, kRed) && near(bottom, kBlue)) << text(top) << " / " << text(bottom);
  EXPECT_GE(registry_stats().failed, 1u);
}

}  // namespace
}  // namespace vesper::texture
