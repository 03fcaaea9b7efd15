// The launcher scene's record as both sides see it: arming with and without
// a drawing side, the states the queries derive, the frame clock, cues queued
// until the per-frame step and reported once per take-off, the take-off
// requests, a changed configuration, the input watch and the autoplay.
#include "qstl/launcher/scene.h"

#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "port/settings/settings_fixture.h"
#include "qstl/ui/ui.h"

namespace qstl::launcher::scene {
namespace {

// The scene's record outlives a test, so it is reset on both sides of each one, and the autoplay
// variable is cleared there too, or a value set by one test would reach the arming of the next.
class SceneTest : public qstl::testing_support::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    testing::reset();
    // The clock reads now_ through this, so TearDown has to put an empty clock in its place before
    // the fixture is destroyed.
    qstl::ui::set_clock([this] { return now_; });
    unsetenv("QSTL_SCENE_AUTOPLAY");
  }
  void TearDown() override {
    unsetenv("QSTL_SCENE_AUTOPLAY");
    testing::reset();
    qstl::ui::set_clock({});
    SettingsTest::TearDown();
  }
  // Takes milliseconds and moves a nanosecond clock: 250 adds 250,000,000.
  void advance_ms(uint64_t ms) { now_ += ms * 1000000ull; }
  // Arms the scene and returns what that wrote to stderr. GoogleTest allows one stderr capture at
  // a time, so a test that captures by itself must start after this returns.
  std::string arm_logged() {
    ::testing::internal::CaptureStderr();
    arm();
    return ::testing::internal::GetCapturedStderr();
  }

  // In nanoseconds, starting at 5 s. Only advance_ms moves it, so no time passes between two calls
  // unless a test says so.
  uint64_t now_ = 5'000'000'000ull;
};

TEST_F(SceneTest, ArmingWithoutADrawingSideGivesAFailedScene) {
  qstl::settings().interface.liveBackground.set(true);
  EXPECT_EQ(state(), kNone);
  EXPECT_FALSE(live_active());
  EXPECT_EQ(arm_logged(), "qstl: scene: armed (live 1)\n");
  EXPECT_EQ(state(), kFailed) << "nothing draws the scene here";
  // The live flag follows the setting and not the state: a failed scene still counts as live.
  EXPECT_TRUE(live_active());
  EXPECT_FALSE(settling());
  EXPECT_FALSE(live_background_pending());
  EXPECT_EQ(frame_count(), 0u);
  EXPECT_EQ(ms_since_frame(), -1);
}

TEST_F(SceneTest, ArmedSceneRunsFromItsFirstFrame) {
  set_drawing_side_present(true);
  qstl::settings().interface.liveBackground.set(false);
  EXPECT_EQ(arm_logged(), "qstl: scene: armed (live 0)\n");
  EXPECT_EQ(state(), kArmed);
  EXPECT_FALSE(live_active()) << "the live flag is off";
  EXPECT_TRUE(settling());
  EXPECT_TRUE(live_background_pending());
  report_frame();
  EXPECT_EQ(state(), kRunning);
  EXPECT_FALSE(settling());
  advance_ms(250);
  report_frame();
  advance_ms(40);
  EXPECT_EQ(frame_count(), 2u);
  // Counted from the latest frame: the 250 ms lie before the second report, so 40 is left and not
  // 290.
  EXPECT_DOUBLE_EQ(ms_since_frame(), 40);
  // Arming again forgets the frames of the previous scene.
  arm_logged();
  EXPECT_EQ(frame_count(), 0u);
  EXPECT_EQ(state(), kArmed);
}

TEST_F(SceneTest, CuesWaitForTheStepAndComeOncePerTakeoff) {
  set_drawing_side_present(true);
  arm_logged();
  std::vector<int> a, b;
  // The listeners write to locals of this test, so no step may deliver cues after the body
  // returns. Only the first handle is kept, for the removal below.
  const int ta = on_cue([&](Cue cue) { a.push_back(static_cast<int>(cue)); });
  on_cue([&](Cue cue) { b.push_back(static_cast<int>(cue)); });
  report_state(kTakingOff);
  // Six reports give three cues: the second 3 is a repeat within the take-off, and 7 and -1 are
  // outside the accepted range. The rest keep the order of their reports.
  for (int cue : {0, 3, 3, 7, -1, 5}) report_cue(cue);
  EXPECT_TRUE(a.empty()) << "delivered on the main thread's step only";
  update();
  EXPECT_EQ(a, (std::vector<int>{0, 3, 5}));
  EXPECT_EQ(b, a);
  update();
  EXPECT_EQ(a.size(), 3u) << "each cue is delivered once";
  remove_cue_listener(ta);
  // Had this one been queued, b would end in 3, 3 after the last step and not in a single 3.
  report_cue(3);  // the same take-off: dropped
  report_state(kTakeoffDone);
  report_state(kTakingOff);  // a new take-off reports its cues afresh
  report_cue(3);
  update();
  EXPECT_EQ(a.size(), 3u) << "the removed listener hears nothing";
  EXPECT_EQ(b, (std::vector<int>{0, 3, 5, 3}));
}

TEST_F(SceneTest, TakeoffRequestsAndBloomPoint) {
  EXPECT_EQ(take_takeoff_request(), Takeoff::none);
  request_takeoff(false);
  EXPECT_EQ(take_takeoff_request(), Takeoff::start);
  EXPECT_EQ(take_takeoff_request(), Takeoff::none) << "taken once";
  request_takeoff(true);
  // The later and weaker request must not replace the waiting skip, so the pending value is the
  // stronger of the two, not the last one.
  request_takeoff(false);
  EXPECT_EQ(take_takeoff_request(), Takeoff::skip) << "a skip outranks a start";
  float x = -1, y = -1;
  EXPECT_FALSE(bloom_point(x, y));
  report_bloom_point(0.25f, 0.75f, true);
  EXPECT_TRUE(bloom_point(x, y));
  EXPECT_FLOAT_EQ(x, 0.25f);
  EXPECT_FLOAT_EQ(y, 0.75f);
}

TEST_F(SceneTest, ChangedAreaIsReconfiguredByTheDrawingSide) {
  set_drawing_side_present(true);
  qstl::settings().interface.liveBackground.set(true);
  arm_logged();
  report_frame();
  update();
  EXPECT_FALSE(reconfiguring());
  EXPECT_FALSE(take_reconfiguration().has_value());
  // Changes a setting that the running scene takes over as it is, so live_active turns false
  // without a reconfiguration. The area changed below does need one.
  qstl::settings().interface.liveBackground.set(false);
  update();
  EXPECT_FALSE(reconfiguring()) << "the live flag needs no new scene";
  EXPECT_FALSE(live_active());
  qstl::settings().interface.sceneArea.set(SceneArea::yakushima);
  update();
  EXPECT_TRUE(reconfiguring());
  EXPECT_TRUE(settling());
  EXPECT_TRUE(live_background_pending());
  // Taking the configuration empties the slot but does not end the reconfiguration. The scene
  // counts as settling until report_reconfigured, even across another update.
  const auto config = take_reconfiguration();
  ASSERT_TRUE(config.has_value());
  EXPECT_EQ(config->area, SceneArea::yakushima);
  EXPECT_FALSE(take_reconfiguration().has_value()) << "handed over once";
  update();
  EXPECT_TRUE(reconfiguring()) << "until the drawing side is done";
  report_reconfigured();
  EXPECT_FALSE(reconfiguring());
  EXPECT_FALSE(settling());
}

// Builds an event with the code in the union member that fits its type. The default branch writes
// a gamepad button, so pass only key, mouse button or gamepad button types. The repeat flag counts
// for keys alone, and the down flag stays false, so a press differs from a release by its type
// only.
SDL_Event input_event(SDL_EventType type, int code, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  switch (type) {
    case SDL_EVENT_KEY_DOWN:
    case SDL_EVENT_KEY_UP:
      e.key.key = static_cast<SDL_Keycode>(code);
      e.key.repeat = repeat;
      break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP: e.button.button = static_cast<Uint8>(code); break;
    default: e.gbutton.button = static_cast<Uint8>(code); break;
  }
  return e;
}

TEST_F(SceneTest, InputWatchWantsTheHeldInputsLetGoBeforeAFreshPress) {
  const auto send = [](SDL_EventType type, int code, bool repeat = false) {
    watch_sdl_event(input_event(type, code, repeat));
  };
  send(SDL_EVENT_KEY_DOWN, SDLK_RETURN);
  send(SDL_EVENT_GAMEPAD_BUTTON_DOWN, SDL_GAMEPAD_BUTTON_SOUTH);
  snapshot_held_inputs();
  EXPECT_FALSE(held_inputs_released());
  send(SDL_EVENT_KEY_DOWN, SDLK_RETURN, true);  // the held key repeats
  // This button goes down after the snapshot, so it is not one of the inputs to wait for:
  // held_inputs_released turns true below while it is still down. The press itself is not fresh
  // either, as the return key and the south button are still held.
  send(SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_LEFT);
  EXPECT_FALSE(take_fresh_press()) << "a gamepad button is still held from the start";
  send(SDL_EVENT_KEY_UP, SDLK_RETURN);
  send(SDL_EVENT_GAMEPAD_BUTTON_UP, SDL_GAMEPAD_BUTTON_SOUTH);
  EXPECT_TRUE(held_inputs_released());
  EXPECT_FALSE(take_fresh_press()) << "letting go is not a press";
  send(SDL_EVENT_KEY_DOWN, SDLK_RETURN);
  EXPECT_TRUE(take_fresh_press());
  EXPECT_FALSE(take_fresh_press()) << "reading clears it";
  // A new snapshot forgets an unread press and holds what is down now.
  send(SDL_EVENT_GAMEPAD_BUTTON_DOWN, SDL_GAMEPAD_BUTTON_EAST);
  // Down at this point are the return key, the left mouse button and the east button, and the
  // press of the last has not been read.
  snapshot_held_inputs();
  EXPECT_FALSE(take_fresh_press());
  EXPECT_FALSE(held_inputs_released()) << "the key and the mouse button are still down";
}

TEST_F(SceneTest, AutoplayPressesPlayOnceAfterItsSeconds) {
  // Set before the arming, here and in the loop below. The seconds run from the arming: 2400 ms is
  // too early, and the next 100 ms reach 2.5 s exactly.
  setenv("QSTL_SCENE_AUTOPLAY", "2.5", 1);
  arm_logged();
  ::testing::internal::CaptureStderr();
  advance_ms(2400);
  update();
  EXPECT_EQ(take_takeoff_request(), Takeoff::none);
  advance_ms(100);
  update();
  // Well past the time a second update must stay quiet, so the captured text holds the autoplay
  // line once.
  advance_ms(5000);
  update();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "qstl: scene: autoplay\n");
  EXPECT_EQ(take_takeoff_request(), Takeoff::start) << "no start menu waits here: the scene takes off";
  // Text that is no number and a negative number leave autoplay off, even 100 s after the arming.
  for (const char* bad : {"", "soon", "-1"}) {
    setenv("QSTL_SCENE_AUTOPLAY", bad, 1);
    arm_logged();
    advance_ms(100000);
    ::testing::internal::CaptureStderr();
    update();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << bad;
  }
}

}  // namespace
}  // namespace qstl::launcher::scene
