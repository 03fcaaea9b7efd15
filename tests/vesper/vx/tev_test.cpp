// The texture environment's setters: shadow words, command bytes and the
// decoded TEV state.
#include "vesper/vx/tev.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "vesper/vx/shadow.h"
#include "vx/fifo/stream_builder.h"
#include "vx/state.h"
#include "vx_api_fixture.h"

namespace vesper::vx::test {
namespace {

using cmd::StreamBuilder;

// Checks the texture environment's setters at three points: the shadow word a call leaves, the
// bytes it writes, and the stage state the decoder rebuilds. Stage n has a colour word at register
// 0xC0 + 2n and an alpha word at 0xC1 + 2n. Colour inputs fill the low 16 bits, which color_inputs
// cuts out, while alpha inputs start at bit 4, above the swap selections. The setters here write
// at once, except that the stage count waits for a flush.
uint32_t color_inputs(uint32_t word) { return word & 0xFFFF; }

class TevTest : public VxApiTest {};

TEST_F(TevTest, PresetsSetInputsAndResetOperations) {
  struct Case {
    uint32_t stage, preset;
    std::array<uint32_t, 4> color, alpha;
  };
  // Colour inputs are four bits wide with 15 for zero, alpha inputs three bits wide with 7 for
  // zero. The first row packs to 15 << 12 | 8 << 8 | 10 << 4 | 15 = 0xF8AF.
  const Case cases[] = {
      {0, 0, {15, 8, 10, 15}, {7, 4, 5, 7}},  // modulate with the rasterised colour
      {3, 0, {15, 8, 0, 15}, {7, 4, 0, 7}},   // later stages take the previous result
      {0, 1, {10, 8, 9, 15}, {7, 7, 7, 5}},
      {2, 2, {0, 12, 8, 15}, {7, 4, 0, 7}},
      {5, 3, {15, 15, 15, 8}, {7, 7, 7, 4}},
      {0, 4, {15, 15, 15, 10}, {7, 7, 7, 5}},
  };
  for (const Case& c : cases) {
    start_clean();
    set_tev_op(c.stage, c.preset);
    EXPECT_EQ(take().size(), 4u * 5u) << "inputs and operations of both halves";
    const uint32_t cw = shadow().tev_color_env[c.stage];
    const uint32_t aw = shadow().tev_alpha_env[c.stage];
    EXPECT_EQ(color_inputs(cw), c.color[0] << 12 | c.color[1] << 8 | c.color[2] << 4 | c.color[3])
        << "stage " << c.stage << " preset " << c.preset;
    EXPECT_EQ((aw >> 4) & 0xFFF, c.alpha[0] << 9 | c.alpha[1] << 6 | c.alpha[2] << 3 | c.alpha[3]);
    // The upper half is the register number and the operation fields, of which only the clamp, bit
    // 19, is set. For stage 3 the colour word gives 0xC608.
    EXPECT_EQ(cw >> 16, (0xC0u + 2 * c.stage) << 8 | 0x08) << "add, clamp, output previous";
    EXPECT_EQ(aw >> 16, (0xC1u + 2 * c.stage) << 8 | 0x08);
  }
  const uint32_t before = shadow().tev_color_env[5];
  // Changes the operation first, so that getting the earlier word back proves two things: an
  // unknown preset still resets the operation, and the inputs stay.
  set_tev_color_op(5, 1, 2, 3, false, 2);
  start_clean();
  set_tev_op(5, 9);
  EXPECT_EQ(take().size(), 2u * 5u) << "an unknown preset keeps the inputs";
  EXPECT_EQ(shadow().tev_color_env[5], before);

  set_tev_op(4, 0);
  decode();
  const TevStage& t = state().tev_stages[4];
  EXPECT_EQ(t.color_in[1], 8u);
  EXPECT_EQ(t.alpha_in[1], 4u);
  EXPECT_EQ(t.color_clamp, 1);
}

TEST_F(TevTest, ComparisonOperationsTakeTheBiasAndScaleFields) {
  start_clean();
  set_tev_color_in(2, 1, 2, 3, 4);
  // From 8 upwards an operation is a comparison, and its code replaces the bias and scale passed
  // here. 13 is binary 1101: the low bit goes to bit 18, the middle two bits (2) to the scale
  // field at 20, and the bias field becomes 3 as the mark of a comparison.
  set_tev_color_op(2, 13, 1, 1, true, 3);
  const uint32_t w = shadow().tev_color_env[2];
  EXPECT_EQ(w, 0xC4000000u | 3u << 16 | 1u << 18 | 1u << 19 | 2u << 20 | 3u << 22 | 0x1234);
  StreamBuilder s;
  // Each setter sends the whole word, so the inputs go out once with the operation fields still 0
  // and again with them filled.
  s.bp(0xC4, 0x1234).bp(0xC4, w & 0xFFFFFF);
  EXPECT_EQ(written(), s.bytes());

  set_tev_alpha_in(2, 1, 2, 3, 4);
  set_tev_alpha_op(2, 1, 2, 1, false, 1);
  EXPECT_EQ(shadow().tev_alpha_env[2] & 0xFFFFFF,
            (1u << 13 | 2u << 10 | 3u << 7 | 4u << 4) | 2u << 16 | 1u << 18 | 1u << 20 | 1u << 22);
  decode();
  const TevStage& t = state().tev_stages[2];
  EXPECT_EQ(t.color_op, 13u);
  EXPECT_EQ(t.color_out, 3u);
  EXPECT_EQ(t.alpha_op, 1u);
  EXPECT_EQ(t.alpha_bias, 2u);
  EXPECT_EQ(t.alpha_scale, 1u);
  EXPECT_EQ(t.alpha_in[0], 1u);
  EXPECT_EQ(t.alpha_in[3], 4u);
}

TEST_F(TevTest, ColourAndKonstRegisters) {
  start_clean();
  set_tev_k_color(2, VXColor{0x11, 0x22, 0x33, 0x44});
  set_tev_color(1, VXColor{0xFF, 0x80, 0x00, 0x40});
  set_tev_color_s10(3, VXColorS10{-1, 1023, -1024, 255});
  StreamBuilder s;
  // Alpha and green sit at bit 12 above red and blue. Bit 23 marks a konst colour: 0x800000 | 0x44
  // << 12 | 0x11 = 0x844011.
  s.bp(0xE4, 0x844011).bp(0xE5, 0x822033);
  s.bp(0xE2, 0x0400FF).bp(0xE3, 0x080000);
  // Components are 11-bit two's complement: -1 becomes 0x7FF and -1024 becomes 0x400. The decoder
  // must extend the sign to give the negative values below.
  s.bp(0xE6, 0x0FF7FF).bp(0xE7, 0x3FF400);
  EXPECT_EQ(written(), s.bytes());
  decode();
  const VxState& st = state();
  EXPECT_FLOAT_EQ(st.konst[2][0], 0x11 / 255.0f);
  EXPECT_FLOAT_EQ(st.konst[2][3], 0x44 / 255.0f);
  EXPECT_FLOAT_EQ(st.tev_regs[1][0], 1.0f);
  EXPECT_FLOAT_EQ(st.tev_regs[3][0], -1 / 255.0f);
  EXPECT_FLOAT_EQ(st.tev_regs[3][2], -1024 / 255.0f);
}

TEST_F(TevTest, KonstAndSwapSelectionsShareTheKselWords) {
  start_clean();
  set_tev_k_color_sel(6, 0x1C);
  set_tev_k_alpha_sel(7, 0x1F);
  set_tev_swap_mode_table(1, 3, 2, 1, 0);
  // Stages 6 and 7 share word 3. The trailing 1 is the blue entry of swap table 1: red and green
  // are in word 2, blue and alpha in word 3.
  set_tev_swap_mode(6, 2, 3);
  EXPECT_EQ(shadow().tev_ksel[3], 0xF9000000u | 0x1Fu << 19 | 6u << 14 | 0x1Cu << 4 | 1)
      << "stage 7 keeps its default colour selector 6";
  EXPECT_EQ(shadow().tev_ksel[2] & 0xF, 3u | 2u << 2);
  EXPECT_EQ(shadow().tev_alpha_env[6] & 0xF, 2u | 3u << 2);
  decode();
  const VxState& st = state();
  EXPECT_EQ(st.tev_stages[6].kcolor_sel, 0x1Cu);
  EXPECT_EQ(st.tev_stages[7].kalpha_sel, 0x1Fu);
  EXPECT_EQ(st.swap_tables[1], (std::array<uint32_t, 4>{3, 2, 1, 0}));
  EXPECT_EQ(st.tev_stages[6].ras_swap, 2u);
  EXPECT_EQ(st.tev_stages[6].tex_swap, 3u);
}

TEST_F(TevTest, StageOrderFieldsAndDisabledMaps) {
  struct Case {
    uint32_t stage, coord, map, channel;
    uint32_t half;  // the stage's ten bits of the order word
    uint32_t decoded_map;
  };
  // The ten bits are map, coordinate, enable at bit 6 and channel code at bit 7. Channels are
  // translated: 1 and 5 both give code 1, 8 gives 6, and 0xFF gives 7.
  const Case cases[] = {
      {4, 0xFF, 0xFF, 0xFF, 7u << 7, 0xFF},                 // nothing: zero colour
      {5, 3, 0x102, 1, 2 | 3u << 3 | 1u << 7, 0xFF},         // bit 8: texture off, map kept
      {0, 9, 6, 8, 6 | 1u << 6 | 6u << 7, 6},                // coordinate above 7 becomes 0
      {11, 7, 7, 5, 7 | 7u << 3 | 1u << 6 | 1u << 7, 7},
  };
  for (const Case& c : cases) {
    start_clean();
    set_tev_order(c.stage, c.coord, c.map, c.channel);
    // The shadow keeps the map argument whole, bit 8 included, although the order word has room
    // for three bits.
    EXPECT_EQ(shadow().tev_tex_map[c.stage], c.map);
    const uint32_t word = shadow().tev_order[c.stage / 2];
    const uint32_t half = c.stage % 2 == 0 ? word & 0x3FF : (word >> 12) & 0x3FF;
    EXPECT_EQ(half, c.half) << "stage " << c.stage;
    EXPECT_EQ(word >> 24, 0x28u + c.stage / 2);
    // A new order can pair a coordinate with another map, so the scales have to be worked out
    // again.
    EXPECT_TRUE(shadow().dirty & kDirtyTexCoordScale);
    StreamBuilder s;
    s.bp(static_cast<uint8_t>(0x28 + c.stage / 2), word & 0xFFFFFF);
    EXPECT_EQ(written(), s.bytes());
    decode();
    EXPECT_EQ(state().tev_stages[c.stage].tex_map, c.decoded_map);
  }
}

TEST_F(TevTest, StageCountWaitsForTheFlushAndAlphaCompareIsWrittenAtOnce) {
  start_clean();
  set_num_tev_stages(16);
  EXPECT_TRUE(written().empty());
  // The count is stored less one, so that 16 stages fit in four bits.
  EXPECT_EQ((shadow().gen_mode >> 10) & 15, 15u);
  EXPECT_TRUE(shadow().dirty & kDirtyGenMode);
  set_alpha_compare(4, 0x80, 1, 6, 0x10);
  set_z_texture(1, 2, 3);
  StreamBuilder s;
  // The alpha compare word is the entire stream; set_z_texture adds no bytes. The references take
  // the low two bytes, followed by the two functions at 16 and 19 and the operator at 22.
  s.bp(0xF3, 0x80 | 0x10 << 8 | 4u << 16 | 6u << 19 | 1u << 22);
  EXPECT_EQ(written(), s.bytes());
  flush();
  decode();
  EXPECT_EQ(state().num_tev_stages, 16);
  EXPECT_EQ(state().alpha_func0, 4u);
  EXPECT_EQ(state().alpha_func1, 6u);
  EXPECT_EQ(state().alpha_ref0, 0x80u);
  EXPECT_EQ(state().alpha_op, 1u);
}

TEST_F(TevTest, DefaultStateReplacesWithOneStageAndPassesAlpha) {
  flush();
  decode();
  const VxState& st = state();
  EXPECT_EQ(st.num_tev_stages, 1);
  EXPECT_EQ(st.num_ind_stages, 0);
  const TevStage& t0 = st.tev_stages[0];
  EXPECT_EQ(t0.color_in[3], 8u);
  EXPECT_EQ(t0.alpha_in[3], 4u);
  EXPECT_EQ(t0.tex_map, 0u);
  EXPECT_EQ(t0.channel, static_cast<uint32_t>(VX_COLOR0A0));
  // Stage 7 is the last to have a coordinate of its own by default; stage 8 already has no map and
  // a zero colour.
  EXPECT_EQ(st.tev_stages[7].tex_coord, 7u);
  EXPECT_EQ(st.tev_stages[8].tex_map, 0xFFu);
  EXPECT_EQ(st.tev_stages[8].channel, static_cast<uint32_t>(VX_COLOR_ZERO));
  EXPECT_EQ(st.tev_stages[15].kcolor_sel, 6u);
  EXPECT_EQ(st.alpha_func0, 7u);
  EXPECT_EQ(st.alpha_func1, 7u);
  EXPECT_EQ(st.swap_tables[0], (std::array<uint32_t, 4>{0, 1, 2, 3}));
  // Table 3 spreads blue over the three colour components and keeps alpha.
  EXPECT_EQ(st.swap_tables[3], (std::array<uint32_t, 4>{2, 2, 2, 3}));
  EXPECT_EQ(shadow().tev_tex_map[8], 0xFFu);
}

}  // namespace
}  // namespace vesper::vx::test
