// Indirect texturing setters and presets: command bytes and the decoded
// indirect state.
#include "vesper/vx/indirect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vesper/vx/shadow.h"
#include "vx/fifo/stream_builder.h"
#include "vx/state.h"
#include "vx_api_fixture.h"

namespace vesper::vx::test {
namespace {

using cmd::StreamBuilder;

// The BP 0x10 + stage value of set_tev_indirect's arguments.
uint32_t ind_word(uint32_t ind, uint32_t format, uint32_t bias, uint32_t mtx, uint32_t wrap_s,
                  uint32_t wrap_t, uint32_t add_prev, uint32_t lod, uint32_t alpha) {
  // The arguments do not follow bit order: alpha comes last but sits at bit 7, below mtx. Nothing
  // is masked, so a value too wide for its field would spill into the next. The "warp signed,
  // replace" word is 2 | 7 << 4 | 3 << 9 | 6 << 13 | 6 << 16 = 0x6C672.
  return ind | format << 2 | bias << 4 | alpha << 7 | mtx << 9 | wrap_s << 13 | wrap_t << 16 |
         lod << 19 | add_prev << 20;
}

// In these tests take() returns the captured bytes and empties the capture, written() leaves them
// in place, and decode() consumes them to update state().
class IndirectTest : public VxApiTest {};

TEST_F(IndirectTest, PresetsWriteTheirStageWords) {
  struct Case {
    const char* name;
    void (*call)();
    std::vector<std::pair<uint8_t, uint32_t>> writes;
  };
  // "bump st" spreads over three consecutive stages, the last two adding the previous result.
  // Matrix 2 becomes selector 6 (2 + 4) in the first and 10 (2 + 8) in the second; matrix 5 gives
  // selector 0 in both.
  const Case cases[] = {
      {"direct", [] { set_tev_direct(3); }, {{0x13, 0}}},
      {"warp signed, replace", [] { set_tev_ind_warp(1, 2, true, true, 3); },
       {{0x11, ind_word(2, 0, 7, 3, 6, 6, 0, 0, 0)}}},
      {"warp unsigned", [] { set_tev_ind_warp(1, 2, false, false, 1); },
       {{0x11, ind_word(2, 0, 0, 1, 0, 0, 0, 0, 0)}}},
      {"repeat", [] { set_tev_ind_repeat(15); }, {{0x1F, ind_word(0, 0, 0, 0, 6, 6, 1, 0, 0)}}},
      {"bump xyz", [] { set_tev_ind_bump_xyz(0, 1, 2); },
       {{0x10, ind_word(1, 0, 7, 2, 0, 0, 0, 0, 0)}}},
      {"bump st", [] { set_tev_ind_bump_st(4, 1, 2); },
       {{0x14, ind_word(1, 0, 7, 6, 6, 6, 0, 0, 0)},
        {0x15, ind_word(1, 0, 7, 10, 6, 6, 1, 0, 0)},
        {0x16, ind_word(1, 0, 0, 0, 0, 0, 1, 0, 0)}}},
      {"bump st, matrix out of range", [] { set_tev_ind_bump_st(0, 0, 5); },
       {{0x10, ind_word(0, 0, 7, 0, 6, 6, 0, 0, 0)},
        {0x11, ind_word(0, 0, 7, 0, 6, 6, 1, 0, 0)},
        {0x12, ind_word(0, 0, 0, 0, 0, 0, 1, 0, 0)}}},
  };
  for (const Case& c : cases) {
    start_clean();
    c.call();
    StreamBuilder s;
    for (const auto& [reg, value] : c.writes) s.bp(reg, value);
    // Comparing the whole stream makes an extra write or a changed order fail too.
    EXPECT_EQ(take(), s.bytes()) << c.name;
  }
}

TEST_F(IndirectTest, TilesSetTheirMatrixAndWrapAtPowerOfTwoSizes) {
  start_clean();
  set_tev_ind_tile(2, 1, 64, 48, 512, 256, 1, 3, 4, 2);
  StreamBuilder s;
  // Matrix 3: spacing / 1024 in units of 1/1024, exponent 10 + 17 = 27.
  s.bp(0x0C, 512 | 3u << 22).bp(0x0D, 256u << 11 | 2u << 22).bp(0x0E, 1u << 22);
  s.bp(0x12, ind_word(1, 1, 4, 3, 3, 6, 0, 1, 2));  // 64 wraps at 3, 48 wraps to zero
  EXPECT_EQ(written(), s.bytes());
  decode();
  const VxState& st = state();
  EXPECT_FLOAT_EQ(st.ind_mtx[2].m[0][0], 0.5f);
  EXPECT_FLOAT_EQ(st.ind_mtx[2].m[1][1], 0.25f);
  // The decoded exponent has the bias of 17 removed, so 0.5 * 2^10 gives back the spacing of 512.
  EXPECT_EQ(st.ind_mtx[2].scale_exp, 10);
  const TevStage& t = st.tev_stages[2];
  EXPECT_EQ(t.ind_stage, 1u);
  EXPECT_EQ(t.ind_format, 1u);
  EXPECT_EQ(t.ind_bias, 4u);
  EXPECT_EQ(t.ind_mtx, 3u);
  EXPECT_EQ(t.ind_wrap_s, 3u);
  EXPECT_EQ(t.ind_wrap_t, 6u);
  EXPECT_EQ(t.ind_use_lod, 1);
  EXPECT_EQ(t.ind_alpha, 2u);
}

TEST_F(IndirectTest, MatrixEntriesAndScaleExponent) {
  const float m[2][3] = {{0.5f, -0.25f, 1.5f}, {-1.0f, 0.0f, 0.999f}};
  start_clean();
  set_ind_tex_mtx(2, m, -17);
  StreamBuilder s;
  // Each register holds one column, the second row's entry starting at bit 11. Entries are
  // multiplied by 1024, truncated and cut to 11 bits: -1.0 is -1024 or 0x400, -0.25 is 0x700, and
  // 0.999 is 1022.976, stored as 1022.
  s.bp(0x09, 512 | 0x400u << 11).bp(0x0A, 0x700).bp(0x0B, 0x600 | 1022u << 11);
  EXPECT_EQ(take(), s.bytes()) << "exponent -17: no scale bits; entries wrap to 11 bits";
  set_ind_tex_mtx(2, m, 0);
  const std::vector<uint8_t> bytes = written();
  ASSERT_EQ(bytes.size(), 15u);
  // A register write takes five bytes: command, register number, then a 24-bit value. Bytes 2, 7
  // and 12 are therefore the top value bytes, whose upper two bits carry the scale.
  EXPECT_EQ(bytes[2] >> 6, 1) << "17 = 16 + 1: scale bits 1, 0, 1";
  EXPECT_EQ(bytes[7] >> 6, 0);
  EXPECT_EQ(bytes[12] >> 6, 1);
  decode();
  EXPECT_FLOAT_EQ(state().ind_mtx[1].m[0][0], 0.5f);
  // The decoded matrix holds one register (column) per row.
  EXPECT_FLOAT_EQ(state().ind_mtx[1].m[0][1], -1.0f);
  EXPECT_FLOAT_EQ(state().ind_mtx[1].m[1][0], -0.25f);

  // Only the length is checked here, so the test does not fix what such entries are stored as.
  const float wild[2][3] = {{NAN, 1e30f, -1e30f}, {0, 0, 0}};
  start_clean();
  set_ind_tex_mtx(1, wild, 0);
  EXPECT_EQ(take().size(), 15u) << "out-of-range entries still write three words";
}

TEST_F(IndirectTest, OrderScalesAndCount) {
  start_clean();
  set_ind_tex_order(1, 5, 3);
  set_ind_tex_order(6, 7, 7);  // no such stage: the word goes out unchanged
  // Each stage takes six bits, map then coordinate, so stage 1 starts at bit 6.
  const uint32_t order = 0x27000000u | 3u << 6 | 5u << 9;
  EXPECT_EQ(shadow().ind_order, order);
  EXPECT_EQ(shadow().dirty & (kDirtyTexCoordScale | kDirtyIndMask),
            kDirtyTexCoordScale | kDirtyIndMask);
  set_ind_tex_coord_scale(1, 3, 4);
  set_ind_tex_coord_scale(2, 5, 6);
  set_ind_tex_coord_scale(9, 1, 1);
  StreamBuilder s;
  s.bp(order).bp(order);
  // Two stages share a scale register: stage 1 uses the second byte of 0x25, stage 2 the first
  // byte of 0x26. Stage 9 changes neither but still sends 0x26 again.
  s.bp(0x25, (3u | 4u << 4) << 8).bp(0x26, 5u | 6u << 4).bp(0x26, 5u | 6u << 4);
  EXPECT_EQ(written(), s.bytes());

  set_num_ind_stages(2);
  EXPECT_EQ(written().size(), s.size()) << "the count waits for the flush";
  EXPECT_EQ((shadow().gen_mode >> 16) & 7, 2u);
  // The stage count and the map mask reach the stream here, so decoding earlier would not show
  // them.
  flush();
  decode();
  const VxState& st = state();
  EXPECT_EQ(st.num_ind_stages, 2);
  EXPECT_EQ(st.ind_stages[1].tex_map, 3u);
  EXPECT_EQ(st.ind_stages[1].tex_coord, 5u);
  EXPECT_EQ(st.ind_stages[1].scale_s, 3u);
  EXPECT_EQ(st.ind_stages[2].scale_t, 6u);
  EXPECT_EQ(st.bp_regs[BP_REG_IND_MASK_ID] & 0xFF, 1u << 0 | 1u << 3)
      << "stages 0 and 1 read maps 0 and 3";
}

}  // namespace
}  // namespace vesper::vx::test
