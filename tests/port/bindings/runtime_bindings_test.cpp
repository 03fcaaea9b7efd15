// The runtime bindings: changes of four settings reach the graphics
// runtime and the UI scale at once, with the real settings table.
#include "qstl/launcher/runtime_bindings.h"

#include <SDL3/SDL_hints.h>
#include <gtest/gtest.h>

#include "port/settings/settings_fixture.h"
#include "qstl/harness.h"
#include "qstl/ui/ui.h"
#include "vesper/log.h"
#include "vesper/vesper.h"

namespace {

using qstl::settings;

class RuntimeBindingsTest : public qstl::testing_support::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    qstl::launcher::bind_runtime_settings();
    qstl::launcher::bind_runtime_settings();  // a second call adds nothing
  }
  void TearDown() override {
    qstl::harness::clear_settings_lock();
    SettingsTest::TearDown();  // the defaults flow back through the bindings
  }
};

TEST_F(RuntimeBindingsTest, BackgroundInputSetsTheJoystickHint) {
  qstl::Settings& s = settings();
  for (const bool allow : {false, true, false}) {
    s.input.backgroundInput.set(allow);
    EXPECT_EQ(vesper::config().allowBackgroundInput, allow);
    ASSERT_NE(SDL_GetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS"), nullptr);
    EXPECT_STREQ(SDL_GetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS"), allow ? "1" : "0");
  }
}

TEST_F(RuntimeBindingsTest, PauseInBackgroundNeverWhileTheSettingsAreLocked) {
  qstl::Settings& s = settings();
  s.game.pauseInBackground.set(true);
  EXPECT_TRUE(vesper::config().pauseOnFocusLost);
  s.game.pauseInBackground.set(false);
  EXPECT_FALSE(vesper::config().pauseOnFocusLost);
  qstl::harness::set_settings_lock(true);  // an online match or a harness run
  s.game.pauseInBackground.set(true);
  EXPECT_FALSE(vesper::config().pauseOnFocusLost);
}

TEST_F(RuntimeBindingsTest, LogLevelAndUiScale) {
  qstl::Settings& s = settings();
  const struct {
    qstl::LogLevel level;
    int32_t runtime;
  } levels[] = {{qstl::LogLevel::error, 3}, {qstl::LogLevel::debug, 0}, {qstl::LogLevel::warning, 2},
                {qstl::LogLevel::info, 1}};
  for (const auto& l : levels) {
    s.tools.logLevel.set(l.level);
    EXPECT_EQ(vesper::log_level(), l.runtime);
  }

  // A 1920 x 1080 window: the automatic scale is 1.5 and the window holds
  // at most 2.0.
  qstl::ui::set_window_size(1920, 1080, 1.0f);
  const std::pair<int, float> scales[] = {{150, 2.0f}, {75, 1.125f}, {120, 1.8f}, {0, 1.5f}};
  for (const auto& [percent, scale] : scales) {
    s.interface.uiScale.set(percent);
    EXPECT_FLOAT_EQ(qstl::ui::ui_scale(), scale) << percent;
  }
  qstl::ui::set_window_size(0, 0, 1.0f);
}

}  // namespace
