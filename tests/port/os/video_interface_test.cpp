// The console's video-interface calls keep what the game reads back.
#include "qstl/os/video_interface.h"

#include <gtest/gtest.h>

namespace {

// Checks that each frame buffer set is the one read back, also after a video_stub call, and that
// both status queries return 0.
TEST(VideoInterface, FrameBufferIsKeptAndTheQueriesAnswerZero) {
  alignas(32) static unsigned char first[64], second[64];
  qstl::os::set_next_frame_buffer(first);
  EXPECT_EQ(qstl::os::current_frame_buffer(), first);
  qstl::os::video_stub(1);
  qstl::os::set_next_frame_buffer(second);
  EXPECT_EQ(qstl::os::current_frame_buffer(), second);
  EXPECT_EQ(qstl::os::dtv_status(), 0u);
  EXPECT_EQ(qstl::os::tv_format(), 0u);
  // The pointer outlives the test, so it is cleared.
  qstl::os::set_next_frame_buffer(nullptr);
}

}  // namespace
