// Fog, blending, depth, pixel format, destination alpha, fields, scissor,
// culling and co-planar mode: the words written and what they decode to.
#include "vesper/vx/pixel.h"

#include <gtest/gtest.h>

#include "vesper/vx/shadow.h"
#include "vx/state.h"
#include "vx_api_fixture.h"

namespace vesper::vx::test {
namespace {

using cmd::StreamBuilder;

class PixelTest : public VxApiTest {};

// Each word carries its register number in the top byte and the value in the low 24 bits.
StreamBuilder bp_words(std::initializer_list<uint32_t> words) {
  StreamBuilder s;
  for (uint32_t w : words) s.bp(w);
  return s;
}

TEST_F(PixelTest, FogWritesItsFiveParameters) {
  const VXColor color{0x10, 0x20, 0x30, 0xFF};
  struct Case {
    const char* name;
    uint32_t type;
    float start, end;
    // The list does not own its words. They live as long as the local cases array, so a Case
    // copied out of this test would be left dangling.
    std::initializer_list<uint32_t> words;
  };
  // In the first case B = 10000 / 9990 = 0.5005 * 2, which gives a shift of 2. A = 0.01112 is
  // divided by 2^2, and the top 20 bits of the resulting float are 0x3B363. The two cases with
  // start = end differ in bit 20 of the 0xF1 word, which marks the orthographic types.
  const Case cases[] = {
      {"perspective", VX_FOG_PERSP_LIN, 100, 1000,
       {0xEE03B363, 0xEF401075, 0xF0000002, 0xF143DE38, 0xF2102030}},
      {"perspective, start = end: B = 0.5", VX_FOG_PERSP_LIN, 100, 100,
       {0xEE000000, 0xEF40000F, 0xF0000001, 0xF1400000, 0xF2102030}},
      {"orthographic, start = end", VX_FOG_ORTHO_LIN, 100, 100,
       {0xEE000000, 0xEF000000, 0xF0000000, 0xF1500000, 0xF2102030}},
  };
  for (const Case& c : cases) {
    start_clean();
    set_fog(c.type, c.start, c.end, 10, 10000, color);
    EXPECT_EQ(take(), bp_words(c.words).bytes()) << c.name;
  }

  set_fog(VX_FOG_PERSP_LIN, 100, 1000, 10, 10000, color);
  decode();
  const FogState& f = state().fog;
  EXPECT_EQ(f.type, VX_FOG_PERSP_LIN);
  // The exponent undoes the scaling of A; 12 bits are lost in the register.
  EXPECT_NEAR(f.a, 100000.0f / (900.0f * 9990.0f), 1e-5f);
  EXPECT_NEAR(f.b, 10000.0f / 9990.0f, 1e-5f);
  EXPECT_FLOAT_EQ(f.color[2], 0x30 / 255.0f);
}

TEST_F(PixelTest, FogWithTheNearPlaneBehindTheEyeStaysFinite) {
  start_clean();
  // B = 1 / 11 normalises below exponent 1: A must not be shifted by a
  // negative amount.
  set_fog(VX_FOG_PERSP_LIN, 1, 2, -10, 1, VXColor{});
  const std::vector<uint8_t> bytes = take();
  ASSERT_EQ(bytes.size(), 25u);
  // A = -10 / 11 scaled by 2^2 = -3.636: f32 0xC068BA2E.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 5),
            (std::vector<uint8_t>{0x61, 0xEE, 0x0C, 0x06, 0x8B}));
  // The second write starts at byte 5, so byte 6 is its register and byte 7 the top of its 24-bit
  // value.
  EXPECT_EQ(bytes[6], 0xEF);
  EXPECT_EQ(bytes[7], 0x5D);  // mantissa of 8/11 = 0.7272...
}

TEST_F(PixelTest, BlendModeAndUpdateFlagsShareOneWord) {
  start_clean();
  const uint32_t defaults = shadow().blend_mode;
  EXPECT_EQ(defaults & 0x1C, 0x1Cu) << "dither, colour and alpha update on by default";
  set_blend_mode(VX_BM_SUBTRACT, 4, 5, 0xF);
  // From the low end, 0xFCBD holds blend 1, logic 0, the three update flags, destination factor 5
  // in bits 5 to 7, source factor 4 in bits 8 to 10, subtract in bit 11 and the logic op 0xF above
  // it.
  EXPECT_EQ(shadow().blend_mode, 0x4100FCBDu);
  set_blend_mode(VX_BM_LOGIC, 1, 0, 3);
  EXPECT_EQ(shadow().blend_mode, 0x4100311Eu) << "subtract and blend bits clear again";
  set_color_update(false);
  set_alpha_update(false);
  set_dither(false);
  EXPECT_EQ(shadow().blend_mode, 0x41003102u);
  // Each setter sends the whole word at once. The last three clear bits 3, 4 and 2 in turn and
  // must keep the logic mode set before them.
  EXPECT_EQ(written(),
            bp_words({0x4100FCBD, 0x4100311E, 0x41003116, 0x41003106, 0x41003102}).bytes());
  decode();
  EXPECT_EQ(state().blend_mode, VX_BM_LOGIC);
  EXPECT_EQ(state().logic_op, 3u);
  EXPECT_EQ(state().color_update, 0);
  EXPECT_EQ(state().alpha_update, 0);
}

TEST_F(PixelTest, DepthAndDestinationAlphaAndFields) {
  start_clean();
  set_z_mode(true, 7, false);
  set_z_comp_loc(false);
  set_dst_alpha(true, 0x80);
  set_field_mask(true, false);
  StreamBuilder s = bp_words({0x4000000F, 0x43000000, 0x42000180});
  s.bp(0x44, 2);
  EXPECT_EQ(written(), s.bytes());
  // This consumes the first batch, so the next comparison sees the field mode writes alone, while
  // the state checks at the end cover both batches.
  decode();

  set_field_mode(1, true);
  const uint32_t ind_mask = shadow().ind_mask;
  // Bit 22 is the line aspect, added to the 0x0606 already in the word. The indirect mask is sent
  // both before and after register 0x68.
  StreamBuilder field = bp_words({0x22000000 | (1u << 22) | 0x0606, ind_mask});
  field.bp(0x68, 1).bp(ind_mask);
  EXPECT_EQ(written(), field.bytes());
  decode();
  EXPECT_EQ(state().depth_test, 1);
  EXPECT_EQ(state().depth_func, 7u);
  EXPECT_EQ(state().depth_update, 0);
  EXPECT_EQ(state().early_z, 0);
  EXPECT_EQ(state().dst_alpha, 0x80);
  EXPECT_EQ(state().line_aspect, 1);
}

TEST_F(PixelTest, PixelFormatWritesOnlyChangesAndTheYuvSubtype) {
  start_clean();
  VXSetPixelFmt(VX_PF_RGBA6_Z24, 0);
  EXPECT_EQ(take(), bp_words({0x43000041}).bytes());
  VXSetPixelFmt(VX_PF_RGBA6_Z24, 0);
  EXPECT_TRUE(written().empty()) << "an unchanged word is not written again";

  VXSetPixelFmt(VX_PF_RGB565_Z16, 1);
  // 0x4A is format code 2, depth format 1 at bit 3, and bit 6, which was already set. The
  // multisampling bit lives in another register and is only marked dirty, so it is not in these
  // bytes.
  EXPECT_EQ(take(), bp_words({0x4300004A}).bytes());
  EXPECT_EQ(shadow().gen_mode & (1u << 9), 1u << 9) << "multisampling";
  EXPECT_TRUE(shadow().dirty & kDirtyGenMode);

  VXSetPixelFmt(VX_PF_U8, 0);
  EXPECT_EQ(written(), bp_words({0x43000044, 0x42000200}).bytes());
  EXPECT_EQ(shadow().gen_mode & (1u << 9), 0u);
  // The decoder needs code 4 from this batch: V8 shares it with U8 and next sends just its
  // subtype, 2 at bit 9 of the destination alpha word.
  decode();
  VXSetPixelFmt(VX_PF_V8, 0);
  EXPECT_EQ(written(), bp_words({0x42000400}).bytes())
      << "same code: only destination alpha changes";
  decode();
  EXPECT_EQ(state().pixel_format, VX_PF_V8);

  start_clean();
  VXSetPixelFmt(VX_PF_YUV420, 0);
  EXPECT_EQ(take(), bp_words({0x43000045}).bytes());
}

TEST_F(PixelTest, UnsupportedPixelFormatIsFatal) {
  // The statement must end the process, and its error output must match the pattern.
  EXPECT_DEATH(uncaptured([] { VXSetPixelFmt(8, 0); }),
               "VXSetPixelFmt: unsupported pixel format 8");
}

TEST_F(PixelTest, ScissorStoresOffsetCornersAndReadsBack) {
  start_clean();
  set_scissor(0, 0, 640, 480);
  // Corners are stored with 342 added, x from bit 12 and y from bit 0. The bottom right corner is
  // inclusive: 342 + 640 - 1 = 981 = 0x3D5 and 342 + 480 - 1 = 821 = 0x335.
  EXPECT_EQ(take(), bp_words({0x20156156, 0x213D5335}).bytes());
  uint32_t l, t, w, h;
  get_scissor(&l, &t, &w, &h);
  EXPECT_EQ(std::vector<uint32_t>({l, t, w, h}), (std::vector<uint32_t>{0, 0, 640, 480}));

  // These two bits lie just above the 11-bit y and x fields, so a setter that rebuilt the whole
  // word would lose them.
  shadow().scissor_tl |= 1u << 11 | 1u << 23;
  set_scissor(10, 20, 100, 50);
  EXPECT_EQ(shadow().scissor_tl, 0x2096016Au | 1u << 11 | 1u << 23) << "bits 11 and 23 kept";
  get_scissor(&l, &t, &w, &h);
  EXPECT_EQ(std::vector<uint32_t>({l, t, w, h}), (std::vector<uint32_t>{10, 20, 100, 50}));
  decode();
  EXPECT_EQ(state().game_scissor[0], 10);
  EXPECT_EQ(state().game_scissor[3], 50);
}

TEST_F(PixelTest, CullModeSwapsFrontAndBackInTheRegister) {
  for (uint32_t mode : {VX_CULL_NONE, VX_CULL_FRONT, VX_CULL_BACK, VX_CULL_ALL}) {
    start_clean();
    set_cull_mode(mode);
    EXPECT_TRUE(written().empty()) << "culling waits for the flush";
    const uint32_t field = (shadow().gen_mode >> 14) & 3;
    // Front and back trade codes, while none and all are stored unchanged. The getter and the
    // decoder both have to swap them back.
    EXPECT_EQ(field, mode == VX_CULL_FRONT ? 2u : mode == VX_CULL_BACK ? 1u : mode);
    uint32_t back;
    get_cull_mode(&back);
    EXPECT_EQ(back, mode);
    flush();
    decode();
    EXPECT_EQ(state().cull_mode, mode);
  }
}

TEST_F(PixelTest, CoPlanarWritesTheRasteriserWordThroughAMask) {
  start_clean();
  set_co_planar(true);
  StreamBuilder s;
  // The mask register limits the next register write to the bits given, here bit 19. The full
  // rasteriser word can thus go out at once without applying other changes still waiting for a
  // flush.
  s.bp(BP_REG_MASK_ID, 0x080000).bp(shadow().gen_mode);
  EXPECT_EQ(take(), s.bytes());
  EXPECT_EQ(shadow().gen_mode & (1u << 19), 1u << 19);
}

}  // namespace
}  // namespace vesper::vx::test
