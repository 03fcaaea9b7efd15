// Frame-buffer copies: the writers' bytes, destination scaling, the copy
// cache and registry, and what reaches the renderer.
#include "vesper/vx/copy.h"

#include <gtest/gtest.h>

#include "fifo/decode_fixture.h"
#include "gfx/texture/copy_conversion.h"
#include "gfx/texture/texture_bindings.h"
#include "gfx/texture/texture_lifetime.h"
#include "vx/fifo/fifo.h"

namespace vesper::vx {
namespace {

using cmd::StreamBuilder;

// Drives frame-buffer copies along two paths. Some tests call the public writers and compare the
// bytes waiting in the FIFO, while others build a stream by hand and decode it directly, bypassing
// the FIFO. Results are then read from the copy cache, the registry keyed by destination address,
// and the commands recorded by the renderer. The FIFO is started after the base fixture and shut
// down before it.
class CopyTest : public test::DecodeTest {
 protected:
  void SetUp() override {
    DecodeTest::SetUp();
    fifo::init();
  }
  void TearDown() override {
    fifo::shutdown();
    DecodeTest::TearDown();
  }
  // The bytes the writers put into the FIFO since the last publish.
  std::vector<uint8_t> written() const {
    return {fifo::buffer_data(), fifo::buffer_data() + fifo::write_position()};
  }
  // Source, destination and address only set up state; the execute register triggers the copy, so
  // it must come last. Bit 11 of its value requests the clear.
  void copy(uint64_t address, uint32_t width, uint32_t height, uint32_t format, bool clear) {
    StreamBuilder s;
    s.escape(VX_VESPER_SET_COPY_SRC).u32(0).u32(0).u32(width).u32(height);
    s.escape(VX_VESPER_SET_COPY_DST).u32(width).u32(height).u32(format).u8(0);
    s.escape(VX_VESPER_SET_COPY_ADDR).u64(address);
    s.bp(BP_REG_COPY_EXECUTE_ID, clear ? 1 << 11 : 0);
    run_ok(s);
  }
  // Gathers the copies of all recorded passes in recording order, leaving out draws and other
  // commands.
  std::vector<gfx::EfbCopy> copies() const {
    std::vector<gfx::EfbCopy> out;
    for (const auto& pass : renderer_.passes()) {
      for (const auto& c : pass.commands) {
        if (c.kind == gfx::null::Command::Kind::tex_copy) out.push_back(c.copy);
      }
    }
    return out;
  }
};

// The first register holds alpha above red (0x4411), the second green above blue (0x2233), and the
// third the 24-bit depth. The register number sits in the top byte of each word.
TEST_F(CopyTest, ClearRegistersCarryTheColourAndDepth) {
  set_copy_clear(VXColor{0x11, 0x22, 0x33, 0x44}, 0xFFFFFF);
  StreamBuilder expected;
  expected.bp(0x4F004411).bp(0x50002233).bp(0x51FFFFFF);
  EXPECT_EQ(written(), expected.bytes());
  fifo::publish();
}

TEST_F(CopyTest, CopyTexWritesAddressThenExecuteAndCopiesWithoutClear) {
  int destination = 0;
  set_tex_copy_src(0, 0, 64, 32);
  set_tex_copy_dst(64, 32, 6, false);
  copy_tex(&destination, false);
  StreamBuilder expected;
  expected.escape(VX_VESPER_SET_COPY_SRC).u32(0).u32(0).u32(64).u32(32);
  expected.escape(VX_VESPER_SET_COPY_DST).u32(64).u32(32).u32(6).u8(0);
  // The pointer travels as a 64-bit integer, and the same integer is the registry key looked up
  // below.
  expected.escape(VX_VESPER_SET_COPY_ADDR).u64(reinterpret_cast<uintptr_t>(&destination));
  expected.bp(BP_REG_COPY_EXECUTE_ID, 0);
  EXPECT_EQ(written(), expected.bytes());
  // The copy is decoded by the time publish() returns, so the renderer can be inspected straight
  // away. The written bytes have to be compared before this call.
  fifo::publish();
  ASSERT_EQ(copies().size(), 1u);
  EXPECT_FALSE(copies()[0].clear_color);
  EXPECT_EQ(gfx::find_copy_texture(reinterpret_cast<uintptr_t>(&destination)).copy_count, 1u);
}

// Sizes scale by the target over 640 by 480, so a 320 by 240 copy to a 1280 by 960 target becomes
// 640 by 480. The lookup uses the scaled size, not the requested one.
TEST_F(CopyTest, DestinationScalesWithTheTarget) {
  const struct {
    uint32_t target_width, target_height, viewport_mode, width, height;
    uint32_t out_width, out_height;
  } rows[] = {
      {1280, 960, 0, 320, 240, 640, 480},
      {1280, 960, 2, 320, 240, 320, 240},  // mode 2: unscaled
      {320, 480, 0, 1, 2, 1, 2},           // 0.5 rounds up to 1
      {100, 480, 0, 1, 1, 1, 1},           // 0.156 rounds to 0, raised to 1
  };
  // A separate address per row keeps one row's cache entry from satisfying the next row's lookup.
  uint64_t address = 0x1000;
  for (const auto& row : rows) {
    // Target size and viewport mode are read when the copy is decoded, so both must be set before
    // it.
    renderer_.set_target_size(row.target_width, row.target_height);
    state().viewport_mode = row.viewport_mode;
    copy(address, row.width, row.height, 6, false);
    const auto entry = find_copy_cache(address, row.out_width, row.out_height, 6);
    ASSERT_TRUE(entry.texture) << row.target_width << " " << row.viewport_mode;
    EXPECT_EQ(entry.texture->size.width, row.out_width);
    EXPECT_EQ(entry.texture->size.height, row.out_height);
    EXPECT_EQ(entry.texture->label, "Resolved Texture");
    address += 0x1000;
  }
}

// The cache key is address, scaled size and format. Repeating a copy raises the use count on one
// entry, while a new format at the same address adds a second entry.
TEST_F(CopyTest, CacheReusesTexturesAndRegistryKeepsTheNewest) {
  copy(0x8000, 64, 64, 6, false);
  copy(0x8000, 64, 64, 6, false);
  EXPECT_EQ(copy_cache_size(), 1u);
  const auto first = find_copy_cache(0x8000, 64, 64, 6);
  EXPECT_EQ(first.use_count, 2u);
  EXPECT_EQ(gfx::find_copy_texture(0x8000).copy_count, 2u);

  // The conversion must be registered before the copy: format 0x11 then yields a conversion
  // texture instead of a resolved one.
  gfx::add_copy_conversion(0x11);
  copy(0x8000, 64, 64, 0x11, false);
  EXPECT_EQ(copy_cache_size(), 2u);
  const auto converted = find_copy_cache(0x8000, 64, 64, 0x11);
  ASSERT_TRUE(converted.texture);
  EXPECT_EQ(converted.texture->label, "Copy Conv Texture");
  EXPECT_EQ(converted.texture->vx_format, 0x11u);
  EXPECT_EQ(converted.texture->attachment_view, converted.texture->view);
  EXPECT_EQ(gfx::find_copy_texture(0x8000).texture, converted.texture);
  // The registry keeps one texture per address. The new format replaced the old texture, so its
  // count restarts at 1 although this is the third copy to 0x8000.
  EXPECT_EQ(gfx::find_copy_texture(0x8000).copy_count, 1u);
}

TEST_F(CopyTest, RendererGetsRectangleFormatsAndClearSettings) {
  // Twice the 640 by 480 base in both directions, so source rectangle 10, 20, 100, 50 becomes 20,
  // 40, 200, 100.
  renderer_.set_target_size(1280, 960);
  StreamBuilder setup;
  setup.bp(BP_REG_BLEND_MODE_ID, 1 << 3 | 1 << 4);  // colour and alpha update
  setup.bp(BP_REG_PE_CONTROL_ID, 1);                // pixel format 1
  setup.bp(BP_REG_Z_MODE_ID, 1 << 4);               // depth update
  setup.bp(BP_REG_CLEAR_AR_ID, 0xFF00);             // alpha 1, red 0
  setup.bp(BP_REG_CLEAR_Z_ID, 0xFFFFFF);
  setup.escape(VX_VESPER_SET_COPY_SRC).u32(10).u32(20).u32(100).u32(50);
  setup.escape(VX_VESPER_SET_COPY_DST).u32(100).u32(50).u32(4).u8(1);
  setup.escape(VX_VESPER_SET_COPY_ADDR).u64(0x4000);
  setup.bp(BP_REG_COPY_EXECUTE_ID, 1 << 11);
  // Taken before decoding, because the copy itself is what must change the generation.
  const uint64_t generation = gfx::texture_generation();
  run_ok(setup);
  const std::vector<gfx::EfbCopy> all = copies();
  ASSERT_EQ(all.size(), 1u);
  const gfx::EfbCopy& c = all[0];
  const int32_t rect[4] = {20, 40, 200, 100};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.rect[i], rect[i]) << i;
  EXPECT_TRUE(c.clear_color && c.clear_alpha && c.clear_depth);
  EXPECT_EQ(c.color[3], 1.0f);
  // The largest register depth, 0xFFFFFF, reaches the renderer as 0.0 rather than 1.0.
  EXPECT_EQ(c.depth, 0.0f);
  EXPECT_EQ(c.copy_format, 4u);
  EXPECT_EQ(c.pixel_format, 1u);
  EXPECT_EQ(c.texture->size.width, 200u);
  EXPECT_NE(gfx::texture_generation(), generation);  // bindings are re-checked
}

// Display copies put no bytes in the FIFO, even with a null destination and a clear requested, and
// the scale call returns 0 lines.
TEST_F(CopyTest, DisplayCopiesAreInert) {
  set_disp_copy_src(0, 0, 640, 480);
  set_disp_copy_dst(640, 480);
  copy_disp(nullptr, true);
  EXPECT_EQ(set_disp_copy_y_scale(1.0f), 0u);
  EXPECT_EQ(fifo::write_position(), 0u);
}

}  // namespace
}  // namespace vesper::vx
