// Palettes over EFB copies: a colour-indexed map whose image address holds
// a copy is drawn through a "VX Dynamic Palette Texture" converted on the
// GPU, once per new copy or TLUT revision, FromFloat4 for C4.
#include "frame_fixture.h"
#include "gfx/texture/tex_palette_conv.h"
#include "gfx/texture/texture_bindings.h"
#include "gfx/texture/texture_formats.h"
#include "gfx/texture/texture_handles.h"
#include "vesper/gfx/texture/texture_fixture.h"
#include "vx/fifo/command_processor.h"

namespace vesper::gfx::test {
namespace {

// Checks when resolving texture bindings queues a palette conversion on the open pass. A copy is
// recorded at an address, a colour-indexed map is pointed at that address, and
// resolve_texture_bindings() then binds the converted texture and adds an entry to the pass's
// list. Texture state is global, so it is shut down before and after each test.
class DynamicPaletteTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    shutdown_texture_state();
    vx::cmd::set_host_memory_guard(any_range);
  }
  void TearDown() override {
    vx::cmd::set_host_memory_guard(nullptr);
    FrameTest::TearDown();
    shutdown_texture_state();
  }
  // Reads the list of the pass that is open now, so a frame must have begun.
  const std::vector<detail::PaletteConversion>& conversions() {
    return detail::current_pass()->palette_conversions;
  }
  // 256 entries of two bytes each, one for every value of an 8-bit index.
  std::vector<uint8_t> entries_ = std::vector<uint8_t>(512, 0x33);
};

TEST_F(DynamicPaletteTest, ACopyAtTheImageAddressIsConvertedOncePerCopyAndTlutRevision) {
  ASSERT_TRUE(begin_frame());
  const TextureRef copy = new_efb_texture_2d(8, 8, kVxRGBA8, "Resolved Texture");
  record_copy_texture(0xFFFF, copy, 1);
  vx::state().tluts[0] = tlut(1, 1, entries_, kVxTlutRGB565);
  std::vector<uint8_t> none;
  TexObj c8 = object(0, 1, none, 8, 8, kVxC8);
  c8.image_address = 0xFFFF;
  c8.tlut_name = 0;
  vx::state().tex_maps[0] = c8;
  resolve_texture_bindings(1);
  const TextureRef palette = texture_binding(0).texture;
  ASSERT_TRUE(palette);
  EXPECT_EQ(palette->label, "VX Dynamic Palette Texture");
  ASSERT_EQ(conversions().size(), 1u);
  EXPECT_EQ(conversions()[0].variant, tex_palette_conv::kFromFloat8);
  EXPECT_EQ(conversions()[0].source, copy);
  EXPECT_EQ(conversions()[0].destination, palette);

  note_texture_change();
  resolve_texture_bindings(1);
  EXPECT_EQ(texture_binding(0).texture, palette);
  EXPECT_EQ(conversions().size(), 1u) << "same copy, same TLUT revision";

  // The texture is the same; the last argument going from 1 to 2 is enough to require a new
  // conversion.
  record_copy_texture(0xFFFF, copy, 2);  // the game copied again
  note_texture_change();
  resolve_texture_bindings(1);
  EXPECT_EQ(conversions().size(), 2u);

  TexObj c4 = c8;
  c4.format = kVxC4;
  vx::state().tex_maps[1] = c4;
  // Resolves maps 0 and 1. Map 0 is unchanged and adds nothing, so the count goes from 2 to 3 for
  // the C4 map alone.
  resolve_texture_bindings(2);
  ASSERT_EQ(conversions().size(), 3u);
  EXPECT_EQ(conversions()[2].variant, tex_palette_conv::kFromFloat4);
  EXPECT_NE(texture_binding(1).texture, palette) << "C4 and C8 views keep two entries";
}

}  // namespace
}  // namespace vesper::gfx::test
