// The window layer under Xvfb without a graphics device: window sizes and
// the per-frame event list (typed entries, SdlEvent copies, the None end,
// paused state).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/runtime_state.h"
#include "vesper/window.h"

namespace vesper::window {
namespace {

constexpr uint32_t kSdlQuit = 0x100;       // SDL_EVENT_QUIT
constexpr uint32_t kSdlUserBase = 0x8000;  // SDL_EVENT_USER: usable unregistered

std::vector<uint32_t> kinds(const VesperEvent* events) {
  std::vector<uint32_t> out;
  for (;; ++events) {
    out.push_back(events->kind);
    if (events->kind == kVesperEventNone) return out;
  }
}

class WindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    VesperConfig& config = core::runtime().config;
    config = VesperConfig{};
    config.appName = "Vesper Window Test";
    config.logLevel = kVesperLogWarning;
    ASSERT_TRUE(initialize());
    set_user_event_base(kSdlUserBase);
    ASSERT_TRUE(add_event_watch());
  }
  void TearDown() override { shutdown(); }
};

TEST_F(WindowEvents, DefaultAndMinimumWindowSizes) {
  ASSERT_TRUE(create_window(kVesperBackendNull));
  VesperWindowSize size = get_window_size();
  EXPECT_EQ(size.width, 1280);
  EXPECT_EQ(size.height, 960);
  EXPECT_EQ(size.framebuffer_width, size.native_width);
  destroy_window();
  EXPECT_EQ(get_sdl_window(), nullptr);

  core::runtime().config.windowWidth = 320;
  core::runtime().config.windowHeight = 200;
  ASSERT_TRUE(create_window(kVesperBackendVulkan));
  size = get_window_size();
  EXPECT_EQ(size.width, 640);
  EXPECT_EQ(size.height, 480);
}

TEST_F(WindowEvents, HiddenWindowPausesAndTheListEndsWithNone) {
  ASSERT_TRUE(create_window(kVesperBackendNull));
  EXPECT_TRUE(is_paused());  // hidden
  // The resize request is queued, so the paused poll's wait returns; SDL's
  // own events of the new window may come first.
  request_resize();
  const VesperEvent* events = poll_events();
  const std::vector<uint32_t> list = kinds(events);
  EXPECT_EQ(std::count(list.begin(), list.end(), kVesperEventPaused), 1);
  EXPECT_EQ(list.back(), uint32_t{kVesperEventNone});
  const size_t last = list.size() - 2;  // our user event's copy ends the list
  ASSERT_GE(last, 1u);
  uint32_t type;
  std::memcpy(&type, events[last].payload, sizeof type);
  EXPECT_EQ(events[last].kind, uint32_t{kVesperEventSdlEvent});
  EXPECT_EQ(type, kSdlUserBase);
  // Its typed entry comes before it.
  ASSERT_EQ(events[last - 1].kind, uint32_t{kVesperEventWindowResized});
  VesperWindowSize size;
  std::memcpy(&size, events[last - 1].payload, sizeof size);
  EXPECT_EQ(size.width, 1280);
  EXPECT_EQ(size.framebuffer_height, size.native_height);

  show();
  EXPECT_FALSE(is_paused());
  const std::vector<uint32_t> shown = kinds(poll_events());
  EXPECT_EQ(std::count(shown.begin(), shown.end(), kVesperEventUnpaused), 1);
  EXPECT_EQ(shown.back(), uint32_t{kVesperEventNone});
}

TEST_F(WindowEvents, QuitGivesExitThenTheSdlEvent) {
  ASSERT_TRUE(create_window(kVesperBackendNull));
  show();
  poll_events();
  // A user event at the quit type is SDL's quit request.
  set_user_event_base(kSdlQuit);
  ASSERT_TRUE(push_user_event(0));
  set_user_event_base(kSdlUserBase);
  // The exit comes first, then the quit's own copy; SDL's own events of
  // the new window may still arrive behind it on a busy display.
  const VesperEvent* events = poll_events();
  const std::vector<uint32_t> list = kinds(events);
  ASSERT_GE(list.size(), 3u);
  EXPECT_EQ(list[0], uint32_t{kVesperEventExit});
  EXPECT_EQ(std::count(list.begin(), list.end(), kVesperEventExit), 1);
  ASSERT_EQ(list[1], uint32_t{kVesperEventSdlEvent});
  uint32_t type;
  std::memcpy(&type, events[1].payload, sizeof type);
  EXPECT_EQ(type, kSdlQuit);
  for (std::size_t i = 2; i + 1 < list.size(); ++i) EXPECT_EQ(list[i], uint32_t{kVesperEventSdlEvent}) << i;
  EXPECT_EQ(list.back(), uint32_t{kVesperEventNone});
}

TEST_F(WindowEvents, FramebufferRulesApplyAtTheNextPoll) {
  ASSERT_TRUE(create_window(kVesperBackendNull));
  show();
  poll_events();
  set_aspect_override(16.0f / 9);
  const VesperEvent* events = poll_events();
  ASSERT_EQ(events[0].kind, uint32_t{kVesperEventWindowResized});
  VesperWindowSize size;
  std::memcpy(&size, events[0].payload, sizeof size);
  EXPECT_EQ(size.framebuffer_width, 1280);
  EXPECT_EQ(size.framebuffer_height, 720);
  EXPECT_EQ(cached_window_size().framebuffer_height, 720);
  // Unchanged rules push nothing.
  set_aspect_override(16.0f / 9);
  EXPECT_EQ(kinds(poll_events()).front(), uint32_t{kVesperEventNone});
}

}  // namespace
}  // namespace vesper::window
