// The video module once initialised (without a window or a graphics
// device): the refresh rate, the live sample count, the window-size event
// and the window reset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "port/settings/settings_fixture.h"
#include "qstl/settings/overrides.h"
#include "qstl/video/video.h"
#include "vesper/vesper.h"
#include "video/video_testing.h"

namespace {

using qstl::settings;

// Brings the video module up without a window and checks how it answers settings, environment
// variables and resize events. Module and settings are process-wide, so the fixture resets the
// module before and after each test and removes the variables the tests set. Each test calls
// init(nullptr) itself, after preparing whatever init should pick up, such as the sample count.
class VideoModuleTest : public qstl::testing_support::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    qstl::video::testing::reset();
  }
  void TearDown() override {
    qstl::video::testing::reset();
    unsetenv("QSTL_TEST_REFRESH");
    unsetenv("QSTL_WINDOW");
    SettingsTest::TearDown();
  }

  // Packs the size into the event's raw payload by memcpy, with the same width and height in all
  // three pairs and a scale of 1.
  static VesperEvent resized(int32_t width, int32_t height) {
    VesperEvent event{};
    event.kind = kVesperEventWindowResized;
    const VesperWindowSize size{width, height, width, height, width, height, 1.0f};
    std::memcpy(event.payload, &size, sizeof size);
    return event;
  }
};

TEST_F(VideoModuleTest, RefreshRateFromTheTestVariable) {
  struct Case {
    const char* value;
    float rate;
  };
  // No window here, so an empty value asks a display that is not there.
  const Case cases[] = {{"144", 144.0f}, {"59.94", 59.94f}, {"0", 0.0f},
                        {"-60", 0.0f},   {"fast", 0.0f},    {"", 0.0f}};
  // Starts from 50, a rate no case uses, so the first case counts as a change.
  setenv("QSTL_TEST_REFRESH", "50", 1);
  qstl::video::init(nullptr);
  EXPECT_FLOAT_EQ(qstl::video::refresh_rate(), 50.0f);
  for (const Case& c : cases) {
    setenv("QSTL_TEST_REFRESH", c.value, 1);
    const uint32_t generation = qstl::video::display_generation();
    const float before = qstl::video::refresh_rate();
    EXPECT_FLOAT_EQ(qstl::video::refresh_display(), c.rate) << c.value;
    EXPECT_FLOAT_EQ(qstl::video::refresh_rate(), c.rate) << c.value;
    // The rate goes 50, 144, 59.94, 0, which moves the generation three times. The remaining cases
    // give 0 again and leave it alone.
    EXPECT_EQ(qstl::video::display_generation(), generation + (before != c.rate ? 1 : 0))
        << "the generation moves only when the rate changed: " << c.value;
  }
}

TEST_F(VideoModuleTest, LiveSampleCount) {
  // Set before init, which takes 4 as the applied count.
  settings().video.msaa.set(4);
  qstl::video::init(nullptr);
  EXPECT_TRUE(qstl::video::apply_msaa_live(8)) << "4 already applied: true, nothing changes";
  // A new count goes to the graphics runtime, which has no device here.
  EXPECT_FALSE(qstl::video::apply_msaa_live(2));
  EXPECT_FALSE(qstl::video::apply_msaa_live(1)) << "1 is applied now";
}

TEST_F(VideoModuleTest, WindowSizeEventStoresTheWindowedSizeUnlessForced) {
  qstl::video::init(nullptr);
  qstl::video::window_resized(resized(1000, 700));
  EXPECT_EQ(settings().video.windowWidth.get(), 1000);
  EXPECT_EQ(settings().video.windowHeight.get(), 700);
  EXPECT_TRUE(settings().video.windowWidth.has_user_value());

  // One empty side is enough to discard the whole event.
  qstl::video::window_resized(resized(0, 700));
  EXPECT_EQ(settings().video.windowWidth.get(), 1000) << "an empty size is not stored";

  // The variable locks the size at 800 x 600 over the stored 1000 x 700, and a later resize must
  // not replace it.
  setenv("QSTL_WINDOW", "800x600", 1);
  qstl::apply_env_overrides();
  ASSERT_TRUE(settings().video.windowWidth.is_locked());
  qstl::video::window_resized(resized(1200, 900));
  EXPECT_EQ(settings().video.windowWidth.get(), 800);
  EXPECT_EQ(settings().video.windowHeight.get(), 600);
}

TEST_F(VideoModuleTest, ResetWindowDropsTheStoredSize) {
  qstl::video::init(nullptr);
  settings().video.windowWidth.set(1000);
  settings().video.windowHeight.set(700);
  qstl::video::reset_window();
  EXPECT_FALSE(settings().video.fullscreen.get());
  // Checks that the user's value is gone, not merely that the number equals the default.
  EXPECT_FALSE(settings().video.windowWidth.has_user_value());
  EXPECT_FALSE(settings().video.windowHeight.has_user_value());
}

}  // namespace
