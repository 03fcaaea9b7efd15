// The transform, lighting and pixel settings of the default state, read
// back from the shadow and decoded from init's stream.
#include <gtest/gtest.h>

#include "vesper/vx/pixel.h"
#include "vesper/vx/transform.h"
#include "vx/state.h"
#include "vx_api_fixture.h"

namespace vesper::vx::test {
namespace {

// Checks the defaults from both ends. One test asks the query functions and the shadow registers,
// which need no decoding; the other flushes and decodes the pending stream, then reads the
// emulated state. Neither calls start_clean(), since the stream left by init is the subject.
class DefaultStateTest : public VxApiTest {};

TEST_F(DefaultStateTest, QueriesReadTheDefaults) {
  float viewport[6];
  get_viewportv(viewport);
  EXPECT_EQ(std::vector<float>(viewport, viewport + 6), (std::vector<float>{0, 0, 640, 480, 0, 1}));
  uint32_t l, t, w, h, cull;
  get_scissor(&l, &t, &w, &h);
  EXPECT_EQ(std::vector<uint32_t>({l, t, w, h}), (std::vector<uint32_t>{0, 0, 640, 480}));
  get_cull_mode(&cull);
  EXPECT_EQ(cull, VX_CULL_BACK);
  EXPECT_EQ(shadow().amb_color[1], 0u);
  EXPECT_EQ(shadow().mat_color[0], 0xFFFFFFFFu);
}

TEST_F(DefaultStateTest, InitStreamDecodesToTheDefaults) {
  // Deferred register writes enter the stream only on a flush, so it has to precede decode().
  flush();
  decode();
  const VxState& s = state();
  EXPECT_EQ(s.pos_nrm_mtx[0].pos, (Mtx34{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
  // Index 5 is on the diagonal only if each row takes four floats; in a packed 3 by 3 matrix it
  // would be an off-diagonal zero.
  EXPECT_EQ(s.pos_nrm_mtx[0].nrm[5], 1.0f);
  EXPECT_EQ(s.current_pn_mtx, 0u);
  EXPECT_EQ(std::vector<float>(s.game_viewport, s.game_viewport + 6),
            (std::vector<float>{0, 0, 640, 480, 0, 1}));
  EXPECT_EQ(std::vector<int32_t>(s.game_scissor, s.game_scissor + 4),
            (std::vector<int32_t>{0, 0, 640, 480}));
  EXPECT_EQ(s.cull_mode, VX_CULL_BACK);
  EXPECT_EQ(s.num_channels, 0);
  // Both colour and both alpha channels must hold defaults even though the active channel count is
  // 0.
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(s.channel_ctrl[c].lighting, 0) << "channel " << c;
    EXPECT_EQ(s.channel_ctrl[c].mat_src, 1u) << "channel " << c;
    EXPECT_EQ(s.channel_color[c].mat, (Vec4{1, 1, 1, 1})) << "channel " << c;
    EXPECT_EQ(s.channel_color[c].amb, (Vec4{0, 0, 0, 0})) << "channel " << c;
  }
  EXPECT_EQ(s.fog.type, VX_FOG_NONE);
  EXPECT_EQ(s.blend_mode, VX_BM_NONE);
  EXPECT_EQ(s.color_update, 1);
  EXPECT_EQ(s.alpha_update, 1);
  EXPECT_EQ(s.depth_test, 1);
  EXPECT_EQ(s.depth_func, 3u);  // less or equal
  EXPECT_EQ(s.depth_update, 1);
  EXPECT_EQ(s.early_z, 1);
  EXPECT_EQ(s.dst_alpha, -1);
  EXPECT_EQ(s.pixel_format, VX_PF_RGB8_Z24);
  // Decoding can continue after a complaint, so correct values alone do not prove that the stream
  // was fully understood.
  for (const LogLine& line : log_) EXPECT_LT(line.level, kVesperLogWarning) << line.message;
}

}  // namespace
}  // namespace vesper::vx::test
