// Display-list recording and replay.
#include "vesper/vx/display_list.h"

#include <gtest/gtest.h>

#include "vesper/vx/primitive.h"
#include "vesper/vx/vertex_format.h"
#include "vx_api_fixture.h"

namespace vesper::vx {
namespace {

using cmd::StreamBuilder;
using test::VxApiTest;

// The default state culls back faces (cull code 1 in gen_mode bits 14-15).
constexpr uint32_t kDefaultCull = 1u << 14;

// Records API calls into a caller-owned buffer, then replays them. Between begin and end the
// writers fill the buffer instead of the FIFO, and end returns the padded length that a later call
// needs. Shadow changes made while recording are undone at the end.
class DisplayListTest : public VxApiTest {
 protected:
  std::vector<uint8_t> list_bytes(uint32_t length) const {
    return std::vector<uint8_t>(list_, list_ + length);
  }
  alignas(32) uint8_t list_[96] = {};
};

TEST_F(DisplayListTest, RecordingPadsToThirtyTwoBytes) {
  start_clean();
  // The 0xEE fill tells zero padding written by the end call apart from bytes it never touched.
  std::fill(std::begin(list_), std::end(list_), 0xEE);
  begin_display_list(list_, 64);
  pix_mode_sync();  // one BP write, 5 bytes
  EXPECT_EQ(end_display_list(), 32u);
  StreamBuilder s;
  s.bp(shadow().pe_ctrl);
  s.bytes().resize(32, 0);
  EXPECT_EQ(list_bytes(32), s.bytes());
  EXPECT_EQ(list_[32], 0xEE);
  EXPECT_TRUE(written().empty());  // nothing reached the FIFO
}

TEST_F(DisplayListTest, StateSetInsideARecordingStaysInTheList) {
  start_clean();
  // The snapshot follows start_clean(), so a difference afterwards can come only from the
  // recording.
  const ShadowState before = shadow();
  begin_display_list(list_, sizeof list_);
  set_num_tex_gens(2);
  const uint32_t length = end_display_list();
  EXPECT_EQ(shadow().gen_mode, before.gen_mode);
  EXPECT_EQ(shadow().dirty, before.dirty);
  StreamBuilder s;
  s.xf(XF_REG_NUM_TEXGENS_ID, {2}).bp(BP_REG_GEN_MODE_ID, kDefaultCull | 2);  // the end's flush
  s.bytes().resize(length, 0);
  EXPECT_EQ(list_bytes(length), s.bytes());
}

TEST_F(DisplayListTest, BeginFlushesPendingStateIntoTheFifo) {
  start_clean();
  set_num_tex_gens(3);
  // Drops the XF write that the setter emitted at once. The deferred gen_mode write is still
  // pending, so it alone shows what begin flushes.
  fifo::clear_buffer();
  begin_display_list(list_, sizeof list_);
  end_display_list();
  StreamBuilder s;
  s.bp(BP_REG_GEN_MODE_ID, kDefaultCull | 3);
  EXPECT_EQ(written(), s.bytes());
  EXPECT_EQ(shadow().dirty, 0u);
}

TEST_F(DisplayListTest, CallCopiesTheListAndPublishesInImmediateMode) {
  begin_display_list(list_, sizeof list_);
  set_line_width(0x21, 0);
  VXBegin(VX_POINTS, 0, 1);
  position3f32(0, 0, 0);
  VXEnd();
  const uint32_t length = end_display_list();
  ASSERT_EQ(length % 32, 0u);
  // Empties the FIFO buffer so that the comparison sees nothing but the copied list.
  flush();
  fifo::clear_buffer();

  call_display_list(list_, length);
  EXPECT_EQ(written(), list_bytes(length));
  // From here the call also publishes what it copied, so the published offset reaches the write
  // position.
  fifo::begin_frame();
  call_display_list(list_, length);
  EXPECT_EQ(fifo::state().published.load(), fifo::state().base_offset + fifo::write_position());
  decode();
  // The low byte is the recorded width 0x21; the high byte 0x06 is the default point size, left
  // unchanged.
  EXPECT_EQ(state().line_point_size, 0x0621);
  // The list was copied twice. The second draw may be merged into the first, so both counters are
  // added.
  EXPECT_EQ(renderer_.draws().size() + renderer_.merged_draws(), 2u);
}

TEST_F(DisplayListTest, CallWhileRecordingCopiesOnlyWhatFits) {
  alignas(32) uint8_t inner[32];
  for (uint8_t i = 0; i < 32; ++i) inner[i] = i;
  start_clean();
  begin_display_list(list_, 40);
  call_display_list(inner, 32);
  call_display_list(inner, 32);  // 8 bytes left: dropped as a whole
  pix_mode_sync();               // 5 bytes still fit
  // 32 + 5 = 37 bytes were recorded. Padding stops at the 40-byte capacity instead of going on to
  // 64.
  EXPECT_EQ(end_display_list(), 40u);
  StreamBuilder s;
  s.raw(inner, 32).bp(shadow().pe_ctrl).u8(0).u8(0).u8(0);
  EXPECT_EQ(list_bytes(40), s.bytes());
}

}  // namespace
}  // namespace vesper::vx
