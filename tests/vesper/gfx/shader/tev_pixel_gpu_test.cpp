// The texture environment on lavapipe against a CPU model of the combiner
// rules (tev_reference.h). Each configuration is set through the VX
// interface and drawn as one 16 x 16 tile of the scene target through the
// real path (key, uniform block, generated module, pipeline, render
// worker); an 8 x 8 texture covers the tile, so every texel has a known
// pixel. All tiles of a run go into one frame and are read back once.
//
// Besides the seeded corpus and a hand table (with literal expectations
// where the model itself could be wrong), four comparisons need no model:
// dual-source blending against the alpha prepass, f32 against 16-bit
// fixed-point positions and direct against indexed colours, blocking
// against asynchronous pipelines once they are built, and a chain written
// with reg0 against the same chain written with prev.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <random>

#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gfx/pipeline/pipelines.h"
#include "gpu/gpu_state.h"
#include "support/scratch_dir.h"
#include "vesper/gfx/shader/tev_reference.h"
#include "vesper/gpu/gpu.h"
#include "vesper/gpu/gpu_fixture.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/vesper.h"
#include "vesper/vi/vi.h"
#include "vesper/vx/channel_color.h"
#include "vesper/vx/copy.h"
#include "vesper/vx/indirect.h"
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

using tev::Case;
using tev::Stage;

// Forty columns of 16 units make 640, and start() asserts that the video mode is exactly that
// wide. Changing either constant moves the tiles, the read-back positions in render() and that
// check together.
constexpr int kTile = 16, kColumns = 40;
constexpr uint32_t kSeed = 0x7E5EED;
// The four channels differ from each other, so a pixel that kept the clear colour can be told from
// one with its channels exchanged.
const uint8_t kClear[4] = {10, 20, 30, 40};

// The 8 x 8 texture: RGBA texels, row by row, and the same in the
// console's tiled RGBA8 layout (4 x 4 tiles of alpha-red, then green-blue
// pairs). Texel (0, 0) is fixed for the hand table.
uint8_t g_texels[64][4];
// Four tiles of 64 bytes each, which is 64 texels at 4 bytes. make_texture() fills it from
// g_texels, so the model and the GPU see the same texture in two layouts.
alignas(32) uint8_t g_tiled[256];

// Runs once per suite, before any start(), and depends only on a fixed seed. The distributions of
// the standard library are not specified bit for bit, so another library may give other texels;
// nothing but texel (0, 0) may be relied on as a literal.
void make_texture() {
  std::mt19937 rng(kSeed ^ 0x7E7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (auto& t : g_texels) {
    for (uint8_t& c : t) {
      const int pick = byte(rng);
      // Pushes values to the ends of the range, where clamping and compares are most delicate: 16
      // of the 256 picks give 0, 15 give 255, and the rest draw a second byte.
      c = static_cast<uint8_t>(pick < 16 ? 0 : pick > 240 ? 255 : byte(rng));
    }
  }
  const uint8_t first[4] = {200, 50, 100, 150};
  std::memcpy(g_texels[0], first, 4);
  for (int tile = 0; tile < 4; ++tile) {
    uint8_t* t = g_tiled + tile * 64;
    for (int k = 0; k < 16; ++k) {
      // For tile 3 and k = 5 this gives x = 4 + 1 and y = 4 + 1, so texel 45. Its alpha and red go
      // to bytes 202 and 203 of g_tiled, its green and blue to 234 and 235.
      const int x = (tile % 2) * 4 + k % 4, y = (tile / 2) * 4 + k / 4;
      const uint8_t* p = g_texels[y * 8 + x];
      t[2 * k] = p[3];
      t[2 * k + 1] = p[0];
      t[32 + 2 * k] = p[1];
      t[33 + 2 * k] = p[2];
    }
  }
}

enum class Geometry { F32, S16, IndexedColor };

// Extra fixed-function state of a tile (blending with a destination alpha).
struct Blend {
  // The same flag turns on both the blending and the constant destination alpha in record().
  bool on = false;
  uint8_t dst_alpha = 0;
};

// Raster colours of the tiles drawn with indexed colour.
alignas(32) uint8_t g_colors[256][4];

using Tile = std::array<std::array<uint8_t, 4>, 64>;

// Turns one model case into VX state. Stages above the count keep what an earlier tile gave them,
// which does no harm as they do not run; everything else a Case describes has to be written here,
// or a tile would inherit it from its predecessor.
void apply(const Case& c) {
  vx::set_num_tev_stages(static_cast<uint32_t>(c.stages.size()));
  for (uint32_t i = 0; i < c.stages.size(); ++i) {
    const Stage& s = c.stages[i];
    // There is a single texture coordinate, so a stage with a texture names coordinate 0. A stage
    // without one passes 0xFF for the coordinate as well as for the map.
    vx::set_tev_order(i, s.tex_map == 0xFF ? 0xFF : 0, s.tex_map, s.channel);
    vx::set_tev_direct(i);
    vx::set_tev_color_in(i, s.color_in[0], s.color_in[1], s.color_in[2], s.color_in[3]);
    vx::set_tev_alpha_in(i, s.alpha_in[0], s.alpha_in[1], s.alpha_in[2], s.alpha_in[3]);
    vx::set_tev_color_op(i, s.color_op, s.color_bias, s.color_scale, s.color_clamp, s.color_out);
    vx::set_tev_alpha_op(i, s.alpha_op, s.alpha_bias, s.alpha_scale, s.alpha_clamp, s.alpha_out);
    vx::set_tev_k_color_sel(i, s.kc_sel);
    vx::set_tev_k_alpha_sel(i, s.ka_sel);
    vx::set_tev_swap_mode(i, s.ras_swap, s.tex_swap);
  }
  for (uint32_t t = 0; t < 4; ++t) {
    vx::set_tev_swap_mode_table(t, c.swap[t][0], c.swap[t][1], c.swap[t][2], c.swap[t][3]);
  }
  // Index 0 is prev and 1 to 3 are reg0 to reg2. These registers take signed values beyond a byte,
  // such as the -10 and 260 of the hand table, so they go through the s10 call. The constants are
  // bytes, and random_case() keeps them within 0 to 255, so the casts lose nothing.
  for (uint32_t r = 0; r < 4; ++r) {
    const tev::Rgba& v = c.regs[r];
    vx::set_tev_color_s10(r, VXColorS10{v.r, v.g, v.b, v.a});
    const tev::Rgba& k = c.konst[r];
    vx::set_tev_k_color(r, VXColor{uint8_t(k.r), uint8_t(k.g), uint8_t(k.b), uint8_t(k.a)});
  }
  vx::set_alpha_compare(c.comp0, c.ref0, c.logic, c.comp1, c.ref1);
}

void set_geometry(Geometry g) {
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, g == Geometry::IndexedColor ? VX_INDEX8 : VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  if (g == Geometry::S16) {
    // Four fraction bits make one unit 1/16. The right edge of the target, 640, becomes 10240 and
    // so fits in 16 bits.
    vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_S16, 4);
  } else {
    vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  }
  vx::set_vtx_attr_fmt(0, VX_VA_CLR0, VX_CLR_RGBA, VX_RGBA8, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_F32, 0);
  // The array has 256 entries of 4 bytes, as many as an 8-bit index can reach. The contents must
  // be written before the first draw, which record() does.
  if (g == Geometry::IndexedColor) vx::set_array(VX_VA_CLR0, g_colors, sizeof g_colors, 4, 0);
}

// Tiles run left to right, then down. Index 41 is column 1 of row 1, so its corner is at (16, 16).
// render() repeats this arithmetic to find the pixels, and both must change together.
void draw_tile(size_t index, const tev::Rgba& color, Geometry g) {
  const float x0 = static_cast<float>(index % kColumns * kTile), y0 = static_cast<float>(index / kColumns * kTile);
  static const float kXs[4] = {0, 1, 1, 0}, kYs[4] = {0, 0, 1, 1};
  VXBegin(VX_QUADS, 0, 4);
  for (int i = 0; i < 4; ++i) {
    const float x = x0 + kXs[i] * kTile, y = y0 + kYs[i] * kTile;
    if (g == Geometry::S16) {
      // All corners lie on whole units, so multiplying by 16 is exact. The depth of -8 is -8/16 =
      // -0.5, the same as in the float branch, which keeps the two encodings comparable.
      vx::position3s16(static_cast<int16_t>(x * 16), static_cast<int16_t>(y * 16), -8);
    } else {
      vx::position3f32(x, y, -0.5f);
    }
    if (g == Geometry::IndexedColor) {
      // Must pick the same slot as record(), which stores the colour of case k at k % 256.
      vx::color1x8(static_cast<uint8_t>(index % 256));
    } else {
      vx::color4u8(uint8_t(color.r), uint8_t(color.g), uint8_t(color.b), uint8_t(color.a));
    }
    // The coordinates run from 0 to 1 across the tile, so each of the 8 texels in a row covers 2
    // of its 16 units.
    vx::tex_coord2f32(kXs[i], kYs[i]);
  }
  VXEnd();
}

class TevPixelGpu : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { make_texture(); }
  void SetUp() override { start(); }
  void TearDown() override { stop(); }

  // Each start has its own data folder: no pipeline of an earlier start
  // is loaded from the cache.
  void start() {
    gpu::state().keep_validation = true;
    // The new folder is created before the assignment destroys the old one, so the two need
    // different names; the counter provides that.
    dir_ = std::make_unique<test_support::ScratchDir>(fmt::format("tev-pixels-{}", starts_++));
    config_ = vulkan_config();
    config_path_ = dir_->path().string();
    // config_ holds bare pointers into config_path_. The string is therefore a member, and it is
    // assigned before the pointers are taken.
    config_.configPath = config_path_.c_str();
    config_.resourcePath = config_path_.c_str();
    const VesperInfo info = initialize_vulkan(config_);
    ASSERT_EQ(info.backend, uint32_t{kVesperBackendVulkan});
    vx::init(nullptr, 0);
    // Accepts every range, which covers the static arrays g_tiled and g_colors that the tests hand
    // over as console memory. stop() takes the guard out again.
    vx::cmd::set_host_memory_guard([](uint64_t, uint64_t) { return true; });
    // The colour target may not exist right after initialization, so empty frames are run until it
    // has a width, for at most 50 rounds. The frames end with false, unlike the one render() reads
    // back.
    for (int i = 0; i < 50 && gpu::color_target().width == 0; ++i) {
      update();
      if (begin_frame()) end_frame(false);
    }
    gfx::wait_idle();
    vx::init_tex_obj(&texture_, g_tiled, 8, 8, 6 /* RGBA8 */, 0, 0, false);
    // The model works out a pixel from a single texel, so a filter that mixed neighbouring texels
    // would break the comparison.
    vx::init_tex_obj_filter(&texture_, 0, 0);
    // The frame size of the video mode: the console units of the target.
    uint32_t w = 0, h = 0;
    vi::get_video_size(w, h);
    ASSERT_EQ(w, uint32_t(kColumns * kTile));
    width_ = static_cast<float>(w);
    height_ = static_cast<float>(h);
    // Covers the first frame a test draws. record() runs after begin_frame(), so the clear colour
    // it sets comes too late for its own frame.
    vx::state().clear_color = {kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, kClear[3] / 255.0f};
  }
  void stop() {
    vesper::shutdown();
    vx::cmd::set_host_memory_guard(nullptr);
    gpu::state().keep_validation = false;
  }
  // Gives a test a second, fresh start in its own body, with an empty data folder. The texture and
  // the fixture's counter survive; changes to the GPU state have to be made again afterwards.
  void restart() {
    stop();
    start();
  }

  // Draws the cases as tiles of one frame and reads them back.
  std::vector<Tile> render(const std::vector<Case>& cases, Geometry g = Geometry::F32,
                           const std::vector<Blend>& blends = {}, const char* artefact = nullptr) {
    // One tile per case, so the count is limited by the rows that fit the target's height. The
    // checks in here are EXPECT because googletest's ASSERT macros need a function that returns
    // void.
    EXPECT_LE(cases.size(), size_t{kColumns} * static_cast<size_t>(height_ / kTile));
    bool drawn = false;
    // begin_frame() can refuse a frame, so up to ten updates are tried. The cases are recorded in
    // the first frame that begins, and no second one is drawn.
    for (int attempt = 0; attempt < 10 && !drawn; ++attempt) {
      update();
      if (!begin_frame()) continue;
      record(cases, g, blends);
      end_frame(true);
      // Drawing happens on the render worker, so the target must not be read until that has
      // finished.
      gfx::wait_idle();
      drawn = true;
    }
    EXPECT_TRUE(drawn);
    const uint32_t W = gpu::resolved_target().width, H = gpu::resolved_target().height;
    // The target's pixel size may differ from the 640 console units. At 320 pixels a texel of 2
    // units still has one pixel of its own; below that, neighbouring texels would share pixels.
    EXPECT_GE(W, 320u);
    const Image image = read_texture(gpu::resolved_target().texture, W, H);
    // The target may store blue first. The lambda below puts every pixel into RGBA order, so the
    // checks and the PNG need not know the format.
    const bool bgra = gpu::resolved_target().format == WGPUTextureFormat_BGRA8Unorm;
    auto pixel = [&](uint32_t x, uint32_t y) {
      const uint8_t* p = image.at(x, y);
      return bgra ? std::array<uint8_t, 4>{p[2], p[1], p[0], p[3]} : std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    if (artefact != nullptr) {
      std::vector<test_support::Rgb> rgb(size_t{W} * H);
      for (uint32_t y = 0; y < H; ++y) {
        for (uint32_t x = 0; x < W; ++x) {
          const auto p = pixel(x, y);
          rgb[size_t{y} * W + x] = {p[0], p[1], p[2]};
        }
      }
      EXPECT_TRUE(write_png(test_support::artifact_path(artefact), rgb, static_cast<int>(W), static_cast<int>(H)));
    }
    std::vector<Tile> tiles(cases.size());
    for (size_t k = 0; k < cases.size(); ++k) {
      for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
          // The centre of texel (i, j) in the tile, in target pixels.
          const double cx = double(k % kColumns * kTile) + 2 * i + 1, cy = double(k / kColumns * kTile) + 2 * j + 1;
          // Scales console units to target pixels. For tile 41 and texel (3, 0) the centre is (23,
          // 17); on a target 1280 pixels wide the x becomes 46. At one pixel per unit, pixel 23
          // still lies inside the texel, which spans units 22 to 24.
          tiles[k][j * 8 + i] = pixel(static_cast<uint32_t>(cx * W / width_), static_cast<uint32_t>(cy * H / height_));
        }
      }
    }
    return tiles;
  }

  // Writes all state the tiles share, then state and geometry tile by tile. It must run between
  // begin_frame() and end_frame().
  void record(const std::vector<Case>& cases, Geometry g, const std::vector<Blend>& blends) {
    // Maps console units to clip space with y downwards: x = 0 gives -1, x = 640 gives 1, and y =
    // 0 gives 1, the top edge. The tiles' depth of -0.5 becomes 0.5 - 1 = -0.5.
    const float ortho[4][4] = {{2 / width_, 0, 0, -1}, {0, -2 / height_, 0, 1}, {0, 0, -1, -1}, {0, 0, 0, 1}};
    // The format needs an alpha channel, because the checks compare alpha as well as colour.
    VXSetPixelFmt(1 /* RGBA6_Z24 */, 0);
    // The clear colour of the next frames (this one's was set before it began).
    vx::set_copy_clear(VXColor{kClear[0], kClear[1], kClear[2], kClear[3]}, 0xFFFFFF);
    vx::set_projection(ortho, 1);
    vx::set_viewport(0, 0, width_, height_, 0, 1);
    vx::set_cull_mode(VX_CULL_NONE);
    vx::set_z_mode(false, 7, false);
    vx::set_color_update(true);
    vx::set_alpha_update(true);
    // VX state outlives a frame, so destination alpha and blending are switched off here;
    // otherwise a plain run after a blended one would inherit them.
    vx::set_dst_alpha(false, 0);
    vx::set_blend_mode(0, 4, 5, 0);
    vx::set_fog(0, 0, 1, 0.1f, 1, VXColor{0, 0, 0, 0});
    vx::set_num_chans(1);
    // Lighting is off, so the vertex colour reaches the stages unchanged. The model takes the
    // case's raster colour as it stands.
    vx::set_chan_ctrl(VX_COLOR0A0, false, 0, 1, 0, VX_DF_NONE, VX_AF_NONE);
    vx::set_num_tex_gens(1);
    vx::set_tex_coord_gen2(0, VX_TG_MTX2x4, VX_TG_TEX0, VX_IDENTITY, false, VX_PTIDENTITY);
    vx::set_num_ind_stages(0);
    vx::load_tex_obj(&texture_, 0);
    set_geometry(g);
    if (g == Geometry::IndexedColor) {
      // The whole colour table is written before the first draw: the
      // command processor reads it on its own thread while the frame is
      // still being recorded, as the console's GPU reads main memory.
      EXPECT_LE(cases.size(), size_t{256});
      for (size_t k = 0; k < cases.size(); ++k) {
        const tev::Rgba& color = cases[k].raster;
        uint8_t* c = g_colors[k % 256];
        c[0] = uint8_t(color.r), c[1] = uint8_t(color.g), c[2] = uint8_t(color.b), c[3] = uint8_t(color.a);
      }
    }
    for (size_t k = 0; k < cases.size(); ++k) {
      // The list may be shorter than the cases or empty. With an empty list the tiles keep the
      // unblended state set above.
      if (k < blends.size()) {
        vx::set_blend_mode(blends[k].on ? 1 : 0, 4, 5, 0);
        vx::set_dst_alpha(blends[k].on, blends[k].dst_alpha);
      }
      // State goes into the stream before the vertices that use it, so the order of these two
      // calls matters.
      apply(cases[k]);
      draw_tile(k, cases[k].raster, g);
      // Bounded command-stream use.
      if (k % 64 == 63) vx::flush_and_publish();
    }
    // Publishes the tiles left over after the last full batch of 64; without it they could miss
    // the end of the frame.
    vx::flush_and_publish();
  }

  std::unique_ptr<test_support::ScratchDir> dir_;
  // googletest builds a new fixture object for each test, so this counts the starts within one
  // test.
  int starts_ = 0;
  float width_ = 0, height_ = 0;
  std::string config_path_;
  VesperConfig config_{};
  VXTexObj texture_{};
};

// --- The corpus -------------------------------------------------------

uint8_t pick(std::mt19937& rng, std::initializer_list<uint8_t> values) {
  // The list must not be empty: size() - 1 would wrap to the largest size_t and the pick would
  // read past the end.
  std::uniform_int_distribution<size_t> d(0, values.size() - 1);
  return *(values.begin() + d(rng));
}

// All choices come from one generator, so the order of the draws is part of the corpus. Adding,
// removing or moving a draw changes the rest of this case and all later cases of the same seed.
Case random_case(std::mt19937& rng, int stages) {
  std::uniform_int_distribution<int> byte(0, 255), wide(-300, 600), percent(0, 99), four(0, 3);
  std::uniform_int_distribution<int> color_in(0, 15), alpha_in(0, 7), bias(0, 2);
  // Gives 0 and 255 a tenth of the draws each. With signed_range another 15 percent come from -300
  // to 600, which exercises wrapping and clamping; the remainder are plain bytes.
  auto value = [&](bool signed_range) {
    const int p = percent(rng);
    if (p < 10) return int16_t{0};
    if (p < 20) return int16_t{255};
    return static_cast<int16_t>(signed_range && p < 35 ? wide(rng) : byte(rng));
  };
  auto rgba = [&](bool signed_range) {
    // Braces fix the order of evaluation from left to right. With ordinary function arguments the
    // compiler could choose the order, and a seed would no longer name one case.
    return tev::Rgba{value(signed_range), value(signed_range), value(signed_range), value(signed_range)};
  };
  Case c;
  for (int i = 0; i < stages; ++i) {
    Stage s;
    for (uint8_t& in : s.color_in) in = static_cast<uint8_t>(color_in(rng));
    for (uint8_t& in : s.alpha_in) in = static_cast<uint8_t>(alpha_in(rng));
    auto op = [&](uint8_t& o, uint8_t& b, uint8_t& sc) {
      // Sixty percent of the combiners add or subtract (0 and 1); the others are one of the eight
      // compares, 8 to 15. Bias and scale stay 0 for compares.
      o = percent(rng) < 60 ? pick(rng, {0, 1}) : pick(rng, {8, 9, 10, 11, 12, 13, 14, 15});
      b = o <= 1 ? static_cast<uint8_t>(bias(rng)) : 0;
      sc = o <= 1 ? static_cast<uint8_t>(four(rng)) : 0;
    };
    op(s.color_op, s.color_bias, s.color_scale);
    op(s.alpha_op, s.alpha_bias, s.alpha_scale);
    s.color_clamp = percent(rng) < 50;
    s.alpha_clamp = percent(rng) < 50;
    s.color_out = static_cast<uint8_t>(four(rng));
    s.alpha_out = static_cast<uint8_t>(four(rng));
    s.kc_sel = pick(rng, {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                          28, 29, 30, 31});
    // Leaves out 12 to 15 as well, which the colour list above has: there 12 selects the whole
    // colour of konst 0, while alpha takes a single component.
    s.ka_sel = pick(rng, {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31});
    s.tex_map = percent(rng) < 80 ? 0 : 0xFF;
    s.channel = percent(rng) < 90 ? 4 : 0xFF;
    s.ras_swap = static_cast<uint8_t>(four(rng));
    s.tex_swap = static_cast<uint8_t>(four(rng));
    c.stages.push_back(s);
  }
  for (auto& table : c.swap) {
    for (uint8_t& v : table) v = static_cast<uint8_t>(four(rng));
  }
  for (int r = 0; r < 4; ++r) {
    // Registers may hold values outside a byte, but constants may not, since apply() casts them to
    // uint8_t.
    c.regs[r] = rgba(true);
    c.konst[r] = rgba(false);
  }
  c.raster = rgba(false);
  // The other half of the cases keep the alpha compare a new Case starts with.
  if (percent(rng) < 50) {
    std::uniform_int_distribution<int> comp(0, 7);
    c.comp0 = static_cast<uint8_t>(comp(rng));
    c.comp1 = static_cast<uint8_t>(comp(rng));
    c.ref0 = static_cast<uint8_t>(byte(rng));
    c.ref1 = static_cast<uint8_t>(byte(rng));
    c.logic = static_cast<uint8_t>(four(rng));
  }
  return c;
}

// The same seed gives the same list, and a larger count only appends to it. A failing case can
// thus be rebuilt from the seed and the index in its message.
std::vector<Case> corpus(uint32_t seed, size_t count) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> stages(1, 4);
  std::vector<Case> cases;
  for (size_t i = 0; i < count; ++i) cases.push_back(random_case(rng, stages(rng)));
  return cases;
}

// One clamped stage writing prev from the given colour and alpha inputs.
Stage stage(std::array<uint8_t, 4> color, std::array<uint8_t, 4> alpha, uint8_t map = 0) {
  // Operation, bias, scale and selections keep the defaults of Stage; callers change the fields
  // their case is about.
  Stage s;
  std::copy(color.begin(), color.end(), s.color_in);
  std::copy(alpha.begin(), alpha.end(), s.alpha_in);
  s.tex_map = map;
  return s;
}

// Colour and alpha inputs are numbered differently: the alpha of reg0 is 3 as a colour input but 1
// as an alpha input, and zero is 15 against 7. The names starting with AA, or with A before TEXA,
// RASA, KONST and ZERO, belong in alpha lists.
constexpr uint8_t CPREV = 0, C0 = 2, A0 = 3, C1 = 4, TEXC = 8, TEXA = 9, RASC = 10, ONE = 12, HALF = 13,
                  KONST = 14, ZERO = 15;
constexpr uint8_t AA0 = 1, ATEXA = 4, ARASA = 5, AKONST = 6, AZERO = 7;

struct HandCase {
  const char* what;
  Case c;
  std::optional<std::array<int, 4>> texel0;  // expected pixel over texel (0, 0); nullopt: cleared
};

// Texel (0, 0) is (200, 50, 100, 150).
std::vector<HandCase> hand_cases() {
  std::vector<HandCase> out;
  auto add = [&](const char* what, std::vector<Stage> stages, std::optional<std::array<int, 4>> expected,
                 auto&& adjust) {
    Case c;
    c.stages = std::move(stages);
    // Runs once the stages are in place, so a row can adjust any part of its case: registers,
    // constants, swap tables or the alpha compare.
    adjust(c);
    out.push_back({what, c, expected});
  };
  auto none = [](Case&) {};
  // The inputs are a, b, c and d, combined as d plus the mix of a and b by c. Here a is 1 and c is
  // a half, which is 127.5 of 255; the checks allow a difference of 1.
  add("ONE, ZERO, HALF, ZERO clamped", {stage({ONE, ZERO, HALF, ZERO}, {AZERO, AZERO, AZERO, AZERO})},
      std::array<int, 4>{128, 128, 128, 0}, none);
  add("texture replace", {stage({ZERO, ZERO, ZERO, TEXC}, {AZERO, AZERO, AZERO, ATEXA})},
      std::array<int, 4>{200, 50, 100, 150}, none);
  add("no texture map reads one", {stage({ZERO, ZERO, ZERO, TEXC}, {AZERO, AZERO, AZERO, ATEXA}, 0xFF)},
      std::array<int, 4>{255, 255, 255, 255}, none);
  add("texture swap table bgra", {[] {
        Stage s = stage({ZERO, ZERO, ZERO, TEXC}, {AZERO, AZERO, AZERO, ATEXA});
        s.tex_swap = 2;
        return s;
      }()},
      std::array<int, 4>{100, 50, 200, 200}, [](Case& c) {
        // Red reads blue (100), green reads green (50), and both blue and alpha read red (200).
        const uint8_t table[4] = {2, 1, 0, 0};
        std::memcpy(c.swap[2], table, 4);
      });
  // Inputs a, b and c see the low 8 bits of a register: -10 becomes 246, 260 becomes 4 and 266
  // becomes 10. With c at zero the result is a.
  add("unclamped reg0 read first wraps as input a",
      {stage({C0, ZERO, ZERO, ZERO}, {AA0, AZERO, AZERO, AZERO})}, std::array<int, 4>{246, 4, 100, 10},
      [](Case& c) { c.regs[1] = {-10, 260, 100, 266}; });
  // Input d keeps the signed value, and the clamp at the end turns -10 into 0 and both 260 and 266
  // into 255.
  add("unclamped reg0 as input d is not wrapped", {stage({ZERO, ZERO, ZERO, C0}, {AZERO, AZERO, AZERO, AA0})},
      std::array<int, 4>{0, 255, 100, 255}, [](Case& c) { c.regs[1] = {-10, 260, 100, 266}; });
  add("unclamped reg1 wraps as input c", {[] {
        Stage s = stage({ZERO, ZERO, ZERO, ONE}, {AZERO, AZERO, AZERO, AZERO});
        // The first stage stores 255 + 128 = 383 in reg1 without clamping. As input c the second
        // stage sees 383 - 256 = 127, and with b at 1 that is the result.
        s.color_bias = 1;  // 1.5
        s.color_clamp = false;
        s.color_out = 2;
        return s;
      }(), stage({ZERO, ONE, C1, ZERO}, {AZERO, AZERO, AZERO, AZERO})},
      std::array<int, 4>{127, 127, 127, 0}, none);
  add("last stage writes reg2", {[] {
        Stage s = stage({ZERO, ZERO, ZERO, KONST}, {AZERO, AZERO, AZERO, AKONST});
        // The pixel is the output of the last stage, even when that stage writes a register other
        // than prev.
        s.color_out = 3;
        s.alpha_out = 3;
        s.kc_sel = 12;
        s.ka_sel = 28;
        return s;
      }()},
      std::array<int, 4>{10, 20, 30, 40}, [](Case& c) { c.konst[0] = {10, 20, 30, 40}; });
  add("konst fractions", {[] {
        Stage s = stage({ZERO, ZERO, ZERO, KONST}, {AZERO, AZERO, AZERO, AKONST});
        // Selection 1 is 7/8, or 223 of 255, and selection 6 is 1/4, or 64.
        s.kc_sel = 1;
        s.ka_sel = 6;
        return s;
      }()},
      std::array<int, 4>{223, 223, 223, 64}, none);
  add("scale, bias and subtract", {[] {
        Stage s = stage({ZERO, HALF, RASC, ONE}, {AZERO, AZERO, AZERO, AZERO});
        // With rast = 255 the red channel is (255 - 127.5) / 2, about 64. With 0, green is 255 /
        // 2, about 128, and with 102, blue is (255 - 51) / 2 = 102.
        s.color_op = 1;
        s.color_scale = 3;  // ((1 - 0.5 * rast) + 0) / 2
        return s;
      }()},
      std::array<int, 4>{64, 128, 102, 0}, [](Case& c) { c.raster = {255, 0, 102, 255}; });
  add("R8 greater compare", {[] {
        Stage s = stage({TEXC, HALF, ONE, ZERO}, {AZERO, AZERO, AZERO, AZERO});
        // Compares the red channels alone: 200 is above 128, so c, here 1, goes to all three
        // channels.
        s.color_op = 8;
        return s;
      }()},
      std::array<int, 4>{255, 255, 255, 0}, none);
  add("RGB8 equal compare per component", {[] {
        Stage s = stage({TEXC, KONST, ONE, ZERO}, {AZERO, AZERO, AZERO, AZERO});
        // Red and blue equal the constant and become 255. Green is 50 against 51 and becomes 0,
        // although the other two match.
        s.color_op = 15;
        s.kc_sel = 12;
        return s;
      }()},
      std::array<int, 4>{255, 0, 255, 0}, [](Case& c) { c.konst[0] = {200, 51, 100, 0}; });
  add("alpha GR16 compare reads colour red and green", {[] {
        Stage s = stage({TEXC, KONST, ZERO, ZERO}, {AZERO, AZERO, ARASA, AZERO});
        // Green is the high byte: 50 * 256 + 200 = 13000 is above 49 * 256 + 250 = 12794, so alpha
        // takes the raster alpha, 77. With red as the high byte the compare would fail and alpha
        // would be 0.
        s.alpha_op = 10;
        s.kc_sel = 12;
        return s;
      }()},
      std::array<int, 4>{200, 50, 100, 77}, [](Case& c) {
        c.konst[0] = {250, 49, 0, 0};
        c.raster = {0, 0, 0, 77};
      });
  add("greater than 255 and anything discards", {stage({ONE, ONE, ONE, ONE}, {AZERO, AZERO, AZERO, AZERO})},
      std::nullopt, [](Case& c) {
        c.comp0 = 4, c.ref0 = 255, c.logic = 0, c.comp1 = 7;
      });
  add("always xor always draws", {stage({ZERO, ZERO, ZERO, ONE}, {AZERO, AZERO, AZERO, AZERO})},
      std::array<int, 4>{255, 255, 255, 0}, [](Case& c) { c.comp0 = 7, c.logic = 2, c.comp1 = 7; });
  add("less than 128 or greater than 200", {stage({ZERO, ZERO, ZERO, ONE}, {AZERO, AZERO, AZERO, ATEXA})},
      std::nullopt, [](Case& c) {
        // The texel's alpha of 150 is neither below 128 nor above 200, so the pixel is discarded.
        c.comp0 = 1, c.ref0 = 128, c.logic = 1, c.comp1 = 4, c.ref1 = 200;
      });
  add("sixteen stages accumulate", [] {
        std::vector<Stage> v;
        for (int i = 0; i < 16; ++i) {
          Stage s = stage({ZERO, ZERO, ZERO, i == 0 ? ZERO : CPREV}, {AZERO, AZERO, AZERO, i == 0 ? AZERO : uint8_t{0}});
          s.color_bias = 1;  // +0.5 per stage, clamped at 1 after two
          s.color_clamp = i % 2 == 1;
          s.alpha_in[0] = AZERO;
          // Overrides the alpha input given above: the first stage loads the raster alpha and the
          // others pass prev on, so the 33 must survive all sixteen stages.
          s.alpha_in[3] = i == 0 ? ARASA : uint8_t{0};
          v.push_back(s);
        }
        return v;
      }(),
      std::array<int, 4>{255, 255, 255, 33}, [](Case& c) { c.raster = {0, 0, 0, 33}; });
  return out;
}

// --- Checks -------------------------------------------------------------

struct Tally {
  // pixels counts the texels that were compared and branched is a part of it. skipped is separate,
  // so pixels plus skipped is 64 for each tile checked.
  size_t pixels = 0, branched = 0, skipped = 0, failures = 0;
};

// Compares a tile with every outcome the model allows; ±1 per channel,
// a discarded pixel keeps the clear colour.
void check_tile(const Case& c, const Tile& tile, const std::string& name, Tally& tally) {
  for (int p = 0; p < 64; ++p) {
    const std::vector<tev::Pixel> options = tev::outcomes(c, g_texels[p]);
    // An empty list means that the model makes no statement about this texel. It is counted, so
    // that a test can notice when too many are left out.
    if (options.empty()) {
      ++tally.skipped;
      continue;
    }
    ++tally.pixels;
    tally.branched += options.size() > 1;
    const auto& got = tile[p];
    bool ok = false;
    for (const tev::Pixel& o : options) {
      bool same = true;
      for (int ch = 0; ch < 4; ++ch) {
        const int want = o.discarded ? kClear[ch] : o.rgba[ch];
        same = same && std::abs(int(got[ch]) - want) <= 1;
      }
      ok = ok || same;
    }
    // The count goes up for each failing pixel, but only the first five of a tally print a
    // message. Callers must therefore check the count too.
    if (!ok && tally.failures++ < 5) {
      const tev::Pixel& o = options[0];
      ADD_FAILURE() << name << " texel " << p % 8 << "," << p / 8 << ": got " << int(got[0]) << "," << int(got[1])
                    << "," << int(got[2]) << "," << int(got[3]) << ", model "
                    << (o.discarded ? std::string("discarded")
                                    : fmt::format("{},{},{},{}", o.rgba[0], o.rgba[1], o.rgba[2], o.rgba[3]))
                    << " (" << options.size() << " outcome(s))\n"
                    << tev::describe(c);
    }
  }
}

// Compares exactly, with no tolerance, because both sides come from the GPU and not from the
// model. Reports the first three differing tiles and returns the number of all; tiles beyond the
// shorter list are not looked at.
size_t differing_tiles(const std::vector<Tile>& a, const std::vector<Tile>& b, const char* what) {
  size_t n = 0;
  for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
    if (a[k] != b[k] && n++ < 3) ADD_FAILURE() << what << ": tile " << k << " differs";
  }
  return n;
}

TEST_F(TevPixelGpu, SeededCorpusAndHandTableMatchTheModel) {
  const std::vector<HandCase> hand = hand_cases();
  std::vector<Case> cases;
  for (const HandCase& h : hand) cases.push_back(h.c);
  // The hand table comes first, so tile i belongs to hand[i] and the random cases count from here.
  const size_t first_random = cases.size();
  for (const Case& c : corpus(kSeed, 300)) cases.push_back(c);
  // Bias and scale on compares are validated and ignored; one long chain.
  std::mt19937 rng(kSeed + 16);
  cases.push_back(random_case(rng, 16));

  const std::vector<Tile> tiles = render(cases, Geometry::F32, {}, "tev_pixels.png");
  for (size_t i = 0; i < hand.size(); ++i) {
    const auto& got = tiles[i][0];
    // A row without a value expects a discarded pixel, which shows the clear colour.
    const std::array<int, 4> want =
        hand[i].texel0 ? *hand[i].texel0 : std::array<int, 4>{kClear[0], kClear[1], kClear[2], kClear[3]};
    for (int ch = 0; ch < 4; ++ch) {
      EXPECT_LE(std::abs(int(got[ch]) - want[ch]), 1)
          << hand[i].what << " channel " << ch << ": got " << int(got[ch]) << ", want " << want[ch];
    }
  }
  Tally tally;
  for (size_t k = 0; k < cases.size(); ++k) {
    // Case numbers below 300 index corpus(kSeed, 300). Number 300 is the sixteen-stage chain,
    // which comes from the seed kSeed + 16 instead.
    check_tile(cases[k], tiles[k],
               k < first_random ? std::string(hand[k].what) : fmt::format("seed {:#x} case {}", kSeed, k - first_random),
               tally);
  }
  EXPECT_EQ(tally.failures, 0u);
  // Most pixels have one outcome and almost none are beyond the model.
  EXPECT_GT(tally.pixels, cases.size() * 60);
  EXPECT_LT(tally.branched, tally.pixels / 4);
  RecordProperty("pixels", std::to_string(tally.pixels));
  RecordProperty("branched", std::to_string(tally.branched));
  RecordProperty("skipped", std::to_string(tally.skipped));
}

// A colour combiner writes only the colour half of its output register and
// an alpha combiner only the alpha half; the other half keeps what the game
// set with set_tev_color. Each row is drawn without textures and its pixel
// is worked out from the combiner table: with a, b and c zero the output is
// d, and a compare gives c or zero.
TEST_F(TevPixelGpu, RegisterHalvesKeepWhatTheGameSet) {
  constexpr uint8_t APREV = 1, A1 = 5, A2 = 7, AA2 = 3;
  constexpr uint8_t PREV = 0, REG0 = 1, REG1 = 2, REG2 = 3;
  // All these values differ, so reading the wrong register or the wrong half shows up in the
  // pixel.
  const tev::Rgba reg_prev{11, 12, 13, 30}, reg1{70, 80, 90, 155}, reg2{21, 22, 23, 44};
  auto with_out = [](Stage s, uint8_t color_out, uint8_t alpha_out) {
    s.color_out = color_out;
    s.alpha_out = alpha_out;
    s.tex_map = 0xFF;
    return s;
  };
  // Colour goes to reg1 and alpha to prev, so the alpha half of reg1 must still be 155 in the next
  // stage.
  const Stage write_one_color_reg1 = with_out(stage({ZERO, ZERO, ZERO, ONE}, {AZERO, AZERO, AZERO, AZERO}), REG1, PREV);
  struct Row {
    const char* what;
    std::vector<Stage> stages;
    std::array<int, 4> want;
  };
  const Row rows[] = {
      {"colour write to reg1, then d = A1", {write_one_color_reg1, stage({ZERO, ZERO, ZERO, A1}, {AZERO, AZERO, AZERO, AZERO}, 0xFF)},
       {reg1.a, reg1.a, reg1.a, 0}},
      {"colour write to prev, then d = APREV",
       {with_out(stage({ZERO, ZERO, ZERO, ONE}, {AZERO, AZERO, AZERO, AZERO}), PREV, REG0),
        stage({ZERO, ZERO, ZERO, APREV}, {AZERO, AZERO, AZERO, AZERO}, 0xFF)},
       {reg_prev.a, reg_prev.a, reg_prev.a, 0}},
      {"colour write to reg2, then A2 in the same stage's alpha",
       {with_out(stage({ZERO, ZERO, ZERO, ONE}, {AZERO, AZERO, AZERO, AA2}), REG2, PREV)}, {255, 255, 255, reg2.a}},
      {"R8 greater of A2 over A1 after a colour write to reg1",
       {write_one_color_reg1, [] {
          // 44 is not greater than 155, so the result is zero. Had the colour write lowered the
          // alpha of reg1 below 44, the pixel would be white.
          Stage s = stage({A2, A1, ONE, ZERO}, {AZERO, AZERO, AZERO, AZERO}, 0xFF);
          s.color_op = 8;
          return s;
        }()},
       {reg2.a > reg1.a ? 255 : 0, reg2.a > reg1.a ? 255 : 0, reg2.a > reg1.a ? 255 : 0, 0}},
      {"alpha write to reg1, then d = C1",
       {with_out(stage({ZERO, ZERO, ZERO, ZERO}, {AZERO, AZERO, AZERO, AZERO}), PREV, REG1),
        stage({ZERO, ZERO, ZERO, C1}, {AZERO, AZERO, AZERO, AZERO}, 0xFF)},
       {reg1.r, reg1.g, reg1.b, 0}},
  };
  std::vector<Case> cases;
  for (const Row& row : rows) {
    Case c;
    c.stages = row.stages;
    // Register 0 of a case is prev, so reg1 and reg2 are entries 2 and 3. Entry 1, reg0, is not
    // read by any row.
    c.regs[0] = reg_prev;
    c.regs[2] = reg1;
    c.regs[3] = reg2;
    cases.push_back(c);
  }
  const std::vector<Tile> tiles = render(cases);
  Tally tally;
  for (size_t i = 0; i < std::size(rows); ++i) {
    for (int ch = 0; ch < 4; ++ch) {
      EXPECT_LE(std::abs(int(tiles[i][0][ch]) - rows[i].want[ch]), 1)
          << rows[i].what << " channel " << ch << ": got " << int(tiles[i][0][ch]) << ", want " << rows[i].want[ch];
    }
    check_tile(cases[i], tiles[i], rows[i].what, tally);
  }
  EXPECT_EQ(tally.failures, 0u);
}

// The same chain with prev and reg0 exchanged everywhere, register values
// included, draws the same pixels.
TEST_F(TevPixelGpu, ChainWithReg0DrawsLikeTheChainWithPrev) {
  auto swapped = [](Case c) {
    auto reg = [](uint8_t& r) { r = r == 0 ? 1 : r == 1 ? 0 : r; };
    // Inputs 0 to 3 are the colour and alpha of prev, then the colour and alpha of reg0. Moving by
    // 2 changes the register and keeps the half: 1 becomes 3 and 3 becomes 1.
    auto color = [](uint8_t& in) {
      if (in < 2) {
        in = static_cast<uint8_t>(in + 2);
      } else if (in < 4) {
        in = static_cast<uint8_t>(in - 2);
      }
    };
    for (Stage& s : c.stages) {
      for (uint8_t& in : s.color_in) color(in);
      for (uint8_t& in : s.alpha_in) {
        // Alpha inputs have one code per register, so prev and reg0 are 0 and 1.
        if (in < 2) in = static_cast<uint8_t>(1 - in);
      }
      reg(s.color_out);
      reg(s.alpha_out);
    }
    std::swap(c.regs[0], c.regs[1]);
    return c;
  };
  const std::vector<Case> originals = corpus(kSeed ^ 0x4E60, 60);
  std::vector<Case> cases = originals;
  for (const Case& c : originals) cases.push_back(swapped(c));
  const std::vector<Tile> tiles = render(cases);
  // Originals and exchanged chains share one frame: tile k is compared with tile k + 60.
  const std::vector<Tile> a(tiles.begin(), tiles.begin() + 60), b(tiles.begin() + 60, tiles.end());
  EXPECT_EQ(differing_tiles(a, b, "reg0 against prev"), 0u);
}

// Positions as f32 or as 16-bit fixed point with 4 fraction bits, colours
// direct or through an 8-bit index: the same pixels.
TEST_F(TevPixelGpu, VertexEncodingsDrawTheSamePixels) {
  const std::vector<Case> cases = corpus(kSeed ^ 0xF16, 40);
  const std::vector<Tile> f32 = render(cases, Geometry::F32);
  EXPECT_EQ(differing_tiles(f32, render(cases, Geometry::S16), "s16 positions"), 0u);
  EXPECT_EQ(differing_tiles(f32, render(cases, Geometry::IndexedColor), "indexed colours"), 0u);
}

// Source-alpha blending with a destination alpha: one pass with a second
// blend source, or an alpha prepass and a colour pass.
TEST_F(TevPixelGpu, DualSourceBlendingMatchesTheAlphaPrepass) {
  if (!gpu::capabilities().dual_source_blending) GTEST_SKIP() << "device without dual-source blending";
  const std::vector<Case> cases = corpus(kSeed ^ 0xD5B, 24);
  std::vector<Blend> blends;
  // Gives the alphas 0, 11, 22 and so on up to 253, which still fits in a byte. The first tile
  // blends with a destination alpha of 0.
  for (size_t i = 0; i < cases.size(); ++i) blends.push_back({true, static_cast<uint8_t>(i * 11)});
  // Asks for the progress object on each call, so no pointer is kept across the restart.
  auto built = [] { return (*gfx::pipeline_progress())[1].load(); };
  const std::vector<Tile> dual = render(cases, Geometry::F32, blends);
  const uint32_t single = built();
  restart();
  // Set after the restart and before the first draw, so the pipelines of this run are resolved
  // without a second blend source.
  gpu::state().caps.dual_source_blending = false;
  const std::vector<Tile> prepass = render(cases, Geometry::F32, blends);
  EXPECT_EQ(differing_tiles(dual, prepass, "prepass"), 0u);
  // Every key with a destination alpha other than 0 got a second pipeline.
  EXPECT_EQ(built(), single + cases.size() - 1);
  // Not vacuous: the blend reached the target, whose alpha is the constant.
  size_t blended = 0;
  // A discarded pixel keeps the clear alpha of 40, which is not a multiple of 11 and so cannot
  // match by chance. Since some cases discard, more than half is enough.
  for (size_t k = 0; k < cases.size(); ++k) blended += prepass[k][0][3] == blends[k].dst_alpha;
  EXPECT_GT(blended, cases.size() / 2);
}

// Asynchronous resolution: while the compile worker is held, the frame
// skips every draw; once the pipelines are built it draws what blocking
// resolution draws.
TEST_F(TevPixelGpu, AsynchronousPipelinesDrawLikeBlockingOnceReady) {
  const std::vector<Case> cases = corpus(kSeed ^ 0xA5C, 16);
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, release = false;
  // The builder of another shader type serves as a plug: its job sits in the compile worker until
  // release is set, so the pipelines of the tiles cannot be built meanwhile.
  gfx::set_pipeline_builder(gfx::ShaderType::RmlUi, [&](const uint8_t*, size_t, const gfx::RenderTargetLayout&,
                                                        uint64_t) {
    std::unique_lock lock(m);
    entered = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
    return gfx::CompiledPipeline{};
  });
  const uint8_t key[36] = {3};
  gfx::resolve_pipeline(gfx::ShaderType::RmlUi, key, sizeof key, gfx::RenderTargetLayout{},
                        gfx::PipelinePriority::Async);
  {
    std::unique_lock lock(m);
    // The worker must be inside the plug before the tiles are drawn; otherwise it could build some
    // of their pipelines first and those tiles would appear. The time limit turns a worker that
    // never starts into a failure instead of a hang.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return entered; }));
  }
  gfx::set_blocking_pipelines(false);
  const std::vector<Tile> held = render(cases);
  {
    std::lock_guard lock(m);
    // Set under the mutex, so the worker cannot test the flag, miss the change and then sleep
    // through the notification.
    release = true;
  }
  cv.notify_all();
  // Waits for the plug and for the pipelines the held frame asked for, so the next frame has
  // nothing left to skip.
  gfx::wait_for_pipelines();
  const std::vector<Tile> ready = render(cases);
  gfx::set_blocking_pipelines(true);
  // The builder refers to local variables of this test, so it has to be removed before they go out
  // of scope.
  gfx::set_pipeline_builder(gfx::ShaderType::RmlUi, nullptr);
  const std::vector<Tile> blocking = render(cases);
  Tile cleared;
  for (auto& p : cleared) std::memcpy(p.data(), kClear, 4);
  for (size_t k = 0; k < held.size(); ++k) EXPECT_EQ(held[k], cleared) << "tile " << k << " drawn while compiling";
  EXPECT_EQ(differing_tiles(ready, blocking, "asynchronous once ready"), 0u);
  Tally tally;
  // Two runs that agree could both be wrong, so the asynchronous result is checked against the
  // model as well.
  for (size_t k = 0; k < cases.size(); ++k) check_tile(cases[k], ready[k], fmt::format("async case {}", k), tally);
  EXPECT_EQ(tally.failures, 0u);
}

}  // namespace
}  // namespace vesper::test
