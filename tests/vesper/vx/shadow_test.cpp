// The register shadow: default state, the flush of each dirty group and
// its order, draw-done points.
#include "vesper/vx/shadow.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "vesper/vx/copy.h"
#include "vesper/vx/display_list.h"
#include "vesper/vx/vertex_format.h"
#include "vx_api_fixture.h"

namespace vesper::vx {
namespace {

using cmd::StreamBuilder;
using test::VxApiTest;

// The default state culls back faces (cull code 1 in gen_mode bits 14-15).
constexpr uint32_t kDefaultCull = 1u << 14;

// Checks the register shadow and the flush that turns its dirty groups into command bytes.
// Setters, or direct writes to shadow(), change words and dirty bits; flush writes the groups
// concerned in a fixed order and clears the bits. After start_clean nothing is dirty and the
// buffer is empty, while the default words remain, so a case sees just its own bytes. Cases that
// look at initialisation skip start_clean. The decoded state() follows only after the processor
// has run, through decode, draw_done or flush_and_publish.
class ShadowTest : public VxApiTest {};

TEST_F(ShadowTest, InitStartsWithFormatWordsAndStartupRegisters) {
  StreamBuilder s;
  for (uint8_t f = 0; f < 8; ++f) s.cp(static_cast<uint8_t>(CP_REG_VAT_B_ID + f), 0x80000000);
  s.xf(0x1000, {0x3F}).xf(0x1012, {1}).bp(0x58, 0x0F);
  // The clear colour (64, 64, 64, 255) and depth come first among the
  // default setters.
  s.bp(BP_REG_CLEAR_AR_ID, 0xFF40).bp(BP_REG_CLEAR_GB_ID, 0x4040).bp(BP_REG_CLEAR_Z_ID, 0xFFFFFF);
  const std::vector<uint8_t> all = take();
  // Only the start of the stream is pinned here, up to the clear registers. In those, 0xFF40 is
  // alpha 255 above red 64, and 0x4040 is green and blue.
  ASSERT_GE(all.size(), s.size());
  EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.begin() + s.size()), s.bytes());
}

TEST_F(ShadowTest, InitEstablishesDefaultShadowWords) {
  const ShadowState& sh = shadow();
  struct Row {
    const char* name;
    uint32_t actual, expected;
  };
  // Each matrix index takes six bits. In mtx_idx_a the lowest field stays 0 and four texture
  // matrices start at bit 6; mtx_idx_b holds the other four from bit 0.
  const uint32_t idx = 60u << 6 | 60u << 12 | 60u << 18 | 60u << 24;
  // BP words carry their register number in the top byte: tev_color_env[3] has 0xC0 + 2 * 3 =
  // 0xC6, and tev_alpha_env[15] has 0xC1 + 2 * 15 = 0xDF. Where one word serves two stages, both
  // halves are filled: the 0x380380 in tev_order[7] is 7 << 7 twice, twelve bits apart.
  const Row rows[] = {
      {"gen_mode: one coordinate generation, back faces culled", sh.gen_mode, 0x00004001},
      {"ind_mask", sh.ind_mask, 0x0F0000FF},
      {"lp_size: line width 6, point size 6", sh.lp_size, 0x22000606},
      {"tev_color_env[3]", sh.tev_color_env[3], 0xC6000000},
      {"tev_alpha_env[15]", sh.tev_alpha_env[15], 0xDF000000},
      {"tev_order[7]: stages 14 and 15 untextured, zero colour", sh.tev_order[7], 0x2F380380},
      {"tev_ksel[2]: konst colour selector 6 for stages 4 and 5", sh.tev_ksel[2], 0xF8018060},
      {"tev_tex_map[9]", sh.tev_tex_map[9], 0xFF},
      {"su_ts0[2]", sh.su_ts0[2], 0x34000000},
      {"su_ts1[7]", sh.su_ts1[7], 0x3F000000},
      {"ind_scale1", sh.ind_scale1, 0x26000000},
      {"pe_ctrl: depth test before texturing", sh.pe_ctrl, 0x43000040},
      {"vcd_lo: position direct", sh.vcd_lo, 0x200},
      {"vcd_hi", sh.vcd_hi, 0},
      {"vat_a[5]", sh.vat_a[5], 0x40000000},
      {"vat_b[0]", sh.vat_b[0], 0x80000000},
      {"mtx_idx_a: identity texture matrices", sh.mtx_idx_a, idx},
      {"mtx_idx_b", sh.mtx_idx_b, 60u | 60u << 6 | 60u << 12 | 60u << 18},
  };
  for (const Row& r : rows) EXPECT_EQ(r.actual, r.expected) << r.name;
  EXPECT_EQ(sh.dirty_vat, 0);
  // Initialisation leaves these groups for the first flush instead of writing them itself.
  EXPECT_EQ(sh.dirty & (kDirtyGenMode | kDirtyVtxDesc), kDirtyGenMode | kDirtyVtxDesc);
  EXPECT_NE(get_cpu_fifo(), nullptr);
  EXPECT_EQ(get_cpu_fifo(), get_gp_fifo());
}

TEST_F(ShadowTest, InitStreamDecodesToTheDefaultState) {
  flush();
  decode();
  const VxState& st = state();
  EXPECT_EQ(st.num_tex_gens, 1);
  EXPECT_EQ(st.vtx_desc[VX_VA_POS], VX_DIRECT);
  EXPECT_EQ(st.vtx_desc[VX_VA_NRM], VX_NONE);
  EXPECT_EQ(st.line_point_size, 0x0606);
  EXPECT_EQ(st.tex_gens[5].source, VX_TG_TEX0 + 5);
  EXPECT_EQ(st.clear_depth, 0xFFFFFFu);
  // The decoder must accept the whole default stream without a warning.
  for (const test::LogLine& line : log_) EXPECT_LT(line.level, kVesperLogWarning) << line.message;
}

TEST_F(ShadowTest, FlushWritesOnlyDirtyGroupsAndEachOnce) {
  start_clean();
  flush();
  EXPECT_TRUE(written().empty());  // nothing dirty, nothing written
  // Two changes to the same group before a flush cost one register write, which carries the later
  // value, 3.
  set_num_tex_gens(2);
  set_num_tex_gens(3);
  fifo::clear_buffer();  // the two XF count writes
  flush();
  StreamBuilder s;
  s.bp(BP_REG_GEN_MODE_ID, kDefaultCull | 3);
  EXPECT_EQ(take(), s.bytes());
  EXPECT_EQ(shadow().dirty, 0u);
}

TEST_F(ShadowTest, FlushRunsGroupsInFixedOrder) {
  start_clean();
  ShadowState& sh = shadow();
  // The TEV stage count is stored less one from bit 10, so zero there means one stage.
  sh.gen_mode = 1u << 16;                  // one indirect stage, one TEV stage
  sh.ind_order = 0x27000000 | 2 << 3 | 4;  // stage 0: coordinate 2, map 4
  sh.dirty = kDirtyVtxAttrFmt | kDirtyVtxDesc | kDirtyGenMode | kDirtyIndMask | kDirtyTexCoordScale;
  // One bit per vertex format: just the three words of format 2 are due, not those of the other
  // seven.
  sh.dirty_vat = 1u << 2;
  flush();
  StreamBuilder s;
  // The order is coordinate scales, indirect mask, gen_mode, descriptor, formats, whatever order
  // the bits were raised in. Each coordinate has two registers from 0x30, so coordinate 2 starts
  // at 0x30 + 2 * 2 = 0x34.
  s.bp(0x34, 0).bp(0x35, 0);  // coordinate 2 from the indirect stage
  s.bp(0x30, 0).bp(0x31, 0);  // coordinate 0 from TEV stage 0 (map 0 by default)
  s.bp(BP_REG_IND_MASK_ID, 1u << 4);
  s.bp(BP_REG_GEN_MODE_ID, 1u << 16);
  s.cp(CP_REG_VCD_LO_ID, 0x200).cp(CP_REG_VCD_HI_ID, 0).xf(0x1008, {0});
  s.cp(0x72, sh.vat_a[2]).cp(0x82, sh.vat_b[2]).cp(0x92, sh.vat_c[2]);
  EXPECT_EQ(take(), s.bytes());
  EXPECT_EQ(sh.dirty_vat, 0);
}

TEST_F(ShadowTest, IndirectMaskIsWrittenOnlyWhenItChanges) {
  start_clean();
  ShadowState& sh = shadow();
  sh.gen_mode = 2u << 16;
  // The mask has one bit per map that an indirect stage reads: 1 << 3 | 1 << 5 = 0x28.
  sh.ind_order = 0x27000000 | 5u << 6 | 3u;  // maps 3 and 5
  sh.dirty = kDirtyIndMask;
  flush();
  StreamBuilder s;
  s.bp(BP_REG_IND_MASK_ID, 0x28);
  EXPECT_EQ(take(), s.bytes());
  // The group is dirty again but yields the same mask, so the flush compares it with the shadow
  // word and writes nothing.
  sh.dirty = kDirtyIndMask;
  flush();
  EXPECT_TRUE(written().empty());
}

// Two TEV stages read maps 1 and 3 through coordinates 2 and 5.
class TexCoordScaleTest : public ShadowTest {
 protected:
  void SetUp() override {
    ShadowTest::SetUp();
    start_clean();
    set_up_stages();
  }
  // Writes the shadow words directly and raises no dirty bit; flushed does that. It first resets
  // tcs_manual and su_ts0[2], so a case loop can call it again for a fresh start.
  static void set_up_stages() {
    ShadowState& sh = shadow();
    sh.tcs_manual = 0;
    sh.su_ts0[2] = 0x34000000;
    sh.gen_mode = 1u << 10;
    // Stage 0 has its coordinate in bits 3 to 5 and stage 1 in bits 15 to 17. The map fields stay
    // 0 here, since the scales take their maps from tev_tex_map.
    sh.tev_order[0] = 0x28000000 | 2u << 3 | 5u << 15;
    sh.tev_tex_map[0] = 1;
    sh.tev_tex_map[1] = 0x100 | 3;  // texture disabled still counts
    // Sizes are stored less one, the width in the low ten bits and the height above them: map 1 is
    // 32 x 16, map 3 is 8 x 64.
    sh.tex_image0[1] = 31 | 15u << 10;
    sh.tex_mode0[1] = 1;  // wrap S repeat, T clamp
    sh.tex_image0[3] = 7 | 63u << 10;
    sh.tex_mode0[3] = 1u << 2;
    sh.su_ts0[2] |= 1u << 18 | 0xFFFF;  // a line offset and a stale size
  }
  std::vector<uint8_t> flushed() {
    shadow().dirty = kDirtyTexCoordScale;
    flush();
    return take();
  }
};

TEST_F(TexCoordScaleTest, FollowsTheMapsSizeAndWrapAndKeepsOffsets) {
  StreamBuilder s;
  // Bit 16 is set for a direction that repeats: S for map 1, T for map 3. For coordinate 2 the
  // stale 0xFFFF gives way to 31, while the line offset in bit 18 survives.
  s.bp(0x34, 1u << 18 | 1u << 16 | 31).bp(0x35, 15);
  s.bp(0x3A, 7).bp(0x3B, 1u << 16 | 63);
  EXPECT_EQ(flushed(), s.bytes());
}

TEST_F(TexCoordScaleTest, SkipsManualCoordinatesAndStagesWithoutMap) {
  struct Case {
    const char* why;
    uint8_t manual;
    uint32_t map0;
    std::vector<uint8_t> coords;  // coordinates written, in order
  };
  const Case cases[] = {
      {"all coordinates manual", 0xFF, 1, {}},
      {"coordinate 2 manual", 1u << 2, 1, {5}},
      {"stage 0 has no map", 0, 0xFF, {5}},
  };
  for (const Case& c : cases) {
    set_up_stages();
    shadow().tcs_manual = c.manual;
    shadow().tev_tex_map[0] = c.map0;
    const std::vector<uint8_t> b = flushed();
    // Each coordinate takes two BP commands of five bytes, one for S and one for T. The second
    // byte of a command is its register, so coordinate 5 shows as 0x30 + 2 * 5 = 0x3A.
    ASSERT_EQ(b.size(), c.coords.size() * 10) << c.why;
    for (size_t i = 0; i < c.coords.size(); ++i) {
      EXPECT_EQ(b[i * 10 + 1], 0x30 + 2 * c.coords[i]) << c.why;
    }
  }
}

TEST_F(ShadowTest, DrawDoneInsideARecordingGoesIntoTheList) {
  start_clean();
  // This write must reach the processor during draw_done, although a recording is open by then.
  set_line_width(9, 0);  // still in the FIFO
  alignas(32) uint8_t list[64] = {};
  begin_display_list(list, sizeof list);
  set_num_tex_gens(2);
  draw_done();  // waits for what the FIFO already holds
  EXPECT_EQ(state().line_point_size, 0x0609);
  const uint32_t length = end_display_list();
  StreamBuilder s;
  // The pending gen_mode is flushed ahead of the draw-done register. That makes 9 + 5 + 5 = 19
  // bytes, and the list's length is padded to 32.
  s.xf(XF_REG_NUM_TEXGENS_ID, {2}).bp(BP_REG_GEN_MODE_ID, kDefaultCull | 2).bp(BP_REG_DRAW_DONE_ID, 2);
  EXPECT_EQ(length, 32u);
  EXPECT_EQ(std::vector<uint8_t>(list, list + s.size()), s.bytes());
}

TEST_F(ShadowTest, DrawDoneRunsTheCallbackAfterTheFlush) {
  // Static because a lambda without captures cannot reach a local counter. It is zeroed below so
  // that a repeated run starts afresh.
  static uint32_t calls;
  calls = 0;
  set_draw_done_callback([] { ++calls; });
  draw_done();
  EXPECT_EQ(calls, 1u);
  EXPECT_EQ(state().num_tex_gens, 1);  // the default state's flush went first
  // The callback outlives the test unless it is removed.
  set_draw_done_callback(nullptr);
}

TEST_F(ShadowTest, SyncCallsWriteTheirRegisters) {
  start_clean();
  // Differs from the default 0x43000040 in bit 0, so the bytes must come from the shadow and not
  // from a constant.
  shadow().pe_ctrl = 0x43000041;
  pix_mode_sync();
  tex_mode_sync();
  StreamBuilder s;
  s.bp(0x43000041).bp(0x63, 0);
  EXPECT_EQ(take(), s.bytes());
}

}  // namespace
}  // namespace vesper::vx

namespace vesper::vx {
namespace {

TEST_F(ShadowTest, CopyControlWordLivesInTheShadow) {
  start_clean();
  alignas(32) static uint8_t texture[64];
  copy_tex(texture, true);
  EXPECT_EQ(shadow().copy_ctrl, 0x52000800u);
  const std::vector<uint8_t> b = take();
  ASSERT_GE(b.size(), 5u);
  // The control word has to be the last command of the copy, after the registers it relies on, so
  // the check looks at the final five bytes.
  EXPECT_EQ(std::vector<uint8_t>(b.end() - 5, b.end()),
            (std::vector<uint8_t>{0x61, 0x52, 0x00, 0x08, 0x00}));
}

}  // namespace
}  // namespace vesper::vx

namespace vesper::vx {
namespace {

TEST_F(ShadowTest, AsyncDrawDonePublishesWithoutWaiting) {
  start_clean();
  fifo::begin_frame();
  set_num_tex_gens(2);
  set_draw_done();
  const fifo::FifoState& f = fifo::state();
  // Everything written so far has been published. Nothing is claimed about processed yet, as the
  // processor may still be running.
  EXPECT_EQ(f.published.load(), f.base_offset + fifo::write_position());
  flush_and_publish();  // waits for the processor
  EXPECT_EQ(f.processed.load(), f.published.load());
  EXPECT_EQ(state().num_tex_gens, 2);
}

}  // namespace
}  // namespace vesper::vx

namespace vesper::vx {
namespace {

TEST_F(ShadowTest, FirstFlushAfterInitWritesTheDefaultGroups) {
  // Drops the bytes of initialisation but keeps its dirty bits, which start_clean would not.
  fifo::clear_buffer();
  EXPECT_EQ(shadow().dirty, kDirtyTexCoordScale | kDirtyIndMask | kDirtyGenMode | kDirtyVtxDesc);
  flush();
  StreamBuilder s;
  s.bp(0x30, 0).bp(0x31, 0);  // coordinate 0: only stage 0 is active
  // Written although it is 0, because the shadow's mask starts as 0xFF and so counts as changed.
  s.bp(BP_REG_IND_MASK_ID, 0);
  s.bp(BP_REG_GEN_MODE_ID, kDefaultCull | 1);
  s.cp(CP_REG_VCD_LO_ID, 0x200).cp(CP_REG_VCD_HI_ID, 0).xf(0x1008, {0});
  EXPECT_EQ(take(), s.bytes());
}

// Both colour channels get their control, ambient and material colour in
// turn, one channel after the other.
TEST_F(ShadowTest, InitSetsEachColourChannelInTurn) {
  fifo::clear_buffer();
  // A second initialisation, after the fixture's own, so that take returns one complete stream.
  init(nullptr, 0);
  const std::vector<uint8_t> all = take();
  constexpr uint32_t kCtrl = 0x401;  // material from the vertex, no attenuation
  StreamBuilder s;
  s.xf(0x100E, {kCtrl}).xf(0x1010, {kCtrl});
  s.xf(0x100A, {0}).xf(0x100A, {0}).xf(0x100C, {0xFFFFFFFF}).xf(0x100C, {0xFFFFFFFF});
  s.xf(0x100F, {kCtrl}).xf(0x1011, {kCtrl});
  s.xf(0x100B, {0}).xf(0x100B, {0}).xf(0x100D, {0xFFFFFFFF}).xf(0x100D, {0xFFFFFFFF});
  const std::vector<uint8_t>& want = s.bytes();
  // Searches for the first XF write alone, 9 bytes, and then compares the full run from there. A
  // wrong byte later on thus shows up as a difference and not merely as a sequence that was not
  // found.
  const auto at = std::search(all.begin(), all.end(), want.begin(), want.begin() + 9);
  ASSERT_NE(at, all.end());
  ASSERT_GE(static_cast<size_t>(all.end() - at), want.size());
  EXPECT_EQ(std::vector<uint8_t>(at, at + static_cast<std::ptrdiff_t>(want.size())), want);
}

}  // namespace
}  // namespace vesper::vx
