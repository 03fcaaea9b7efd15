// The pre-launch screen over a live launcher scene, on the fixture's clock
// with a fake drawing side: the landing and the scene readiness, a launch
// that follows the scene's cues, the fall-back times when the scene goes
// away or stops drawing, the bloom point, and skips that need a fresh press.
#include <gtest/gtest.h>

#include <string>

#include "launcher/launcher_testing.h"
#include "port/ui/start_menu_fixture.h"
#include "qstl/launcher.h"
#include "qstl/launcher/scene.h"

namespace qstl::ui::test {
namespace {

namespace scene = qstl::launcher::scene;

class SceneMenu : public StartMenu {
 protected:
  void SetUp() override {
    StartMenu::SetUp();
    menu_->hide(true);
    frame();
    qstl::settings().interface.liveBackground.set(true);
    qstl::settings().interface.launchAnimation.set(qstl::LaunchAnimation::full);
    qstl::settings().interface.reduceMotion.set(false);
    scene::set_drawing_side_present(true);
    ::testing::internal::CaptureStderr();
    scene::arm();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "qstl: scene: armed (live 1)\n");
    qstl::launcher::testing::set_ui_up(true);
  }
  void TearDown() override {
    qstl::launcher::testing::set_ui_up(false);
    StartMenu::TearDown();
  }
  // The in-place menu after its (skipped) intro: a second menu in this run.
  Prelaunch* open_in_place() {
    live_ = static_cast<Prelaunch*>(push_document(std::make_unique<Prelaunch>(true), true));
    frame();
    frame();
    return live_;
  }
  // One tick as the program runs it: the documents, then the scene's step;
  // a running scene draws a frame first.
  void tick(uint64_t ms = 16, bool draw = true) {
    if (draw) scene::report_frame();
    frame(ms);
    scene::update();
  }
  // Ticks of `step` ms until the launch time `to` (launch started at `from`).
  void run(uint64_t from, uint64_t to, uint64_t step = 100, bool draw = true) {
    for (uint64_t t = from; t < to;) {
      const uint64_t d = std::min(step, to - t);
      tick(d, draw);
      t += d;
    }
  }
  // A menu over a scene that has landed and is ready.
  void land() {
    open_in_place();
    tick();
    run(0, 1400);
    ASSERT_TRUE(live_->scene_ready());
  }
  void start() {
    ::testing::internal::CaptureStderr();
    live_->start_launch();
  }
  bool body(const char* c) const { return live_->document()->IsClassSet(c); }
  std::string play_label() const { return text_of(live_->items()[0].label); }
  void route_key(SDL_Keycode keycode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    e.key.key = keycode;
    e.key.down = down;
    qstl::launcher::route_sdl_event(&e);
  }

  Prelaunch* live_ = nullptr;
};

TEST_F(SceneMenu, PlayWaitsForTheSceneToLandAndTurnReady) {
  open_in_place();
  EXPECT_TRUE(live_->landing_expected());
  EXPECT_TRUE(body("landing")) << "the intro is done: the landing starts";
  EXPECT_EQ(play_label(), "Landing...");
  EXPECT_TRUE(live_->items()[0].button->is_disabled());
  EXPECT_TRUE(live_->items()[0].icon->IsClassSet("loading"));
  tick();  // first frame: running, still landing
  EXPECT_EQ(play_label(), "Landing...");
  EXPECT_FALSE(body("scene-ready"));
  run(0, 1300);
  EXPECT_TRUE(body("landed"));
  EXPECT_TRUE(body("landing")) << "stays set once landed";
  EXPECT_TRUE(body("scene-ready"));
  EXPECT_EQ(play_label(), "Play");
  EXPECT_FALSE(live_->items()[0].button->is_disabled());
  EXPECT_TRUE(live_->items()[0].icon->IsClassSet("rocket"));
  // A new area: not ready while the scene reloads, with the swap shown.
  qstl::settings().interface.sceneArea.set(qstl::SceneArea::tutorial);
  tick();
  tick();
  EXPECT_FALSE(body("scene-ready"));
  EXPECT_TRUE(body("scene-swap"));
  EXPECT_EQ(play_label(), "Landing...");
  scene::report_reconfigured();
  tick();
  EXPECT_TRUE(body("scene-ready"));
  EXPECT_EQ(play_label(), "Play");
  // A scene that fails takes the landing back; Play runs on its own times.
  scene::report_state(scene::kFailed);
  tick(16, false);
  EXPECT_FALSE(body("landed"));
  EXPECT_FALSE(body("landing"));
  EXPECT_FALSE(body("scene-ready"));
  EXPECT_EQ(play_label(), "Play");
}

TEST_F(SceneMenu, CoveredMenuLandsWithoutTheAnimation) {
  live_ = static_cast<Prelaunch*>(push_document(std::make_unique<Prelaunch>(true), true));
  frame();
  live_->suspend();  // a window opened over it before the landing began
  frame();
  EXPECT_TRUE(live_->landing_expected());
  tick();
  EXPECT_TRUE(body("landed"));
  EXPECT_FALSE(body("landing"));
  EXPECT_TRUE(body("scene-ready"));
}

TEST_F(SceneMenu, BootingInPlaceRearmsTheMenuForTheLanding) {
  live_ = static_cast<Prelaunch*>(push_document(std::make_unique<Prelaunch>(false), true));
  frame();
  frame();
  tick();
  EXPECT_FALSE(live_->landing_expected()) << "the start-menu form expects no landing";
  EXPECT_TRUE(body("scene-ready"));
  live_->set_boot_form();
  EXPECT_TRUE(live_->in_place());
  EXPECT_TRUE(live_->landing_expected());
  EXPECT_FALSE(body("scene-ready"));
  tick();
  EXPECT_TRUE(body("landing"));
  EXPECT_EQ(play_label(), "Landing...");
  run(0, 1300);
  EXPECT_TRUE(body("landed"));
  EXPECT_TRUE(body("scene-ready"));
  EXPECT_EQ(play_label(), "Play");
}

TEST_F(SceneMenu, LaunchFollowsTheSceneCuesToItsEnd) {
  land();
  start();
  EXPECT_EQ(scene::take_takeoff_request(), scene::Takeoff::start);
  EXPECT_FALSE(body("launch-backdrop")) << "the scene is the backdrop";
  EXPECT_TRUE(body("launch-full"));
  scene::report_state(scene::kTakingOff);
  run(0, 7000);
  EXPECT_EQ(live_->phase(), Prelaunch::kLaunching) << "no nominal times while the scene drives";
  EXPECT_FALSE(body("launch-ignite"));
  scene::report_cue(3);
  tick();
  EXPECT_TRUE(body("launch-ignite"));
  scene::report_bloom_point(0.25f, 0.6f, true);
  tick();
  Rml::Element* bloom = live_->get("launch-bloom");
  context_->Update();
  const auto& inset = bloom->GetComputedValues().inset;
  EXPECT_TRUE(inset[qstl::rml::kLeft].percent);
  EXPECT_FLOAT_EQ(inset[qstl::rml::kLeft].value, 25.0f);
  EXPECT_FLOAT_EQ(inset[qstl::rml::kTop].value, 60.0f);
  EXPECT_FALSE(body("launch-bloom-off"));
  scene::report_bloom_point(0.9f, 0.1f, false);
  tick();
  EXPECT_TRUE(body("launch-bloom-off"));
  EXPECT_FLOAT_EQ(bloom->GetComputedValues().inset[qstl::rml::kLeft].value, 25.0f) << "kept while hidden";
  run(7048, 20000);
  EXPECT_EQ(live_->phase(), Prelaunch::kLaunching) << "the scene table waits for the scene";
  scene::report_cue(4);
  scene::report_cue(5);
  scene::report_state(scene::kTakeoffDone);
  tick(0);
  EXPECT_EQ(live_->phase(), Prelaunch::kFlash);
  EXPECT_TRUE(body("launch-scene-fade"));
  run(20000, 20300);
  EXPECT_FALSE(body("launch-scene-fade")) << "the scene fades for 300 ms";
  run(20300, 22700);  // the flash ends 400 ms after the fade; 2 s later the menu waits
  EXPECT_EQ(live_->phase(), Prelaunch::kWait);
  run(22700, 30000);
  EXPECT_EQ(live_->phase(), Prelaunch::kWait) << "until the scene leaves";
  scene::report_state(scene::kEnded);
  tick(0);
  EXPECT_EQ(live_->phase(), Prelaunch::kHandoff);
  EXPECT_FALSE(live_->is_interactive());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "qstl: start menu: flash at 20000 ms\n"
            "qstl: start menu: wait at 22700 ms\n"
            "qstl: start menu: handoff at 30000 ms\n");
}

TEST_F(SceneMenu, SceneEndingDuringTheTakeoffCutsItShort) {
  land();
  start();
  scene::report_state(scene::kTakingOff);
  run(0, 2000);
  scene::report_state(scene::kEnded);
  tick(0, false);
  EXPECT_TRUE(body("launch-skip"));
  EXPECT_EQ(live_->phase(), Prelaunch::kFlash);
  tick(16, false);
  EXPECT_EQ(live_->phase(), Prelaunch::kHandoff) << "the scene has left: hand over at once";
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qstl: start menu: flash at 2000 ms\nqstl: start menu: handoff at 2016 ms\n");
}

TEST_F(SceneMenu, AbandonedSceneLeavesTheLaunchOnTheSceneTimes) {
  struct Case {
    const char* name;
    uint64_t step;  // ms between updates
    bool draw;      // the scene keeps drawing
    bool fail_at_1000;
    uint64_t lost_at;
    const char* line;
  };
  const Case cases[] = {
      {"gone", 100, true, true, 1000, "qstl: start menu: scene gone at 1000 ms, using the nominal times\n"},
      // The counter stands still from the start: 30 updates with the last
      // frame 3 s old.
      {"hung", 100, false, false, 3000,
       "qstl: start menu: scene hung (no frame for 3000 ms) at 3000 ms, using the nominal times\n"},
      {"hung, slow updates", 200, false, false, 5800,
       "qstl: start menu: scene hung (no frame for 5800 ms) at 5800 ms, using the nominal times\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    land();
    scene::report_frame();
    start();
    scene::report_state(scene::kTakingOff);
    if (c.fail_at_1000) {
      run(0, 1000, c.step, c.draw);
      scene::report_state(scene::kFailed);
      tick(0, false);
    } else {
      run(0, c.lost_at, c.step, c.draw);
    }
    run(c.lost_at, 12590, c.step, false);
    EXPECT_TRUE(body("launch-ignite")) << "the scene table's ignite";
    run(12590, 16890, 10, false);
    EXPECT_EQ(live_->phase(), Prelaunch::kFlash);
    run(16890, 17660, 10, false);
    EXPECT_EQ(live_->phase(), Prelaunch::kHandoff) << "no longer waiting for the scene's end";
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind(c.line, 0), 0u) << err;
    EXPECT_NE(err.find("qstl: start menu: flash at 16890 ms\nqstl: start menu: handoff at 17660 ms\n"),
              std::string::npos)
        << err;
  }
}

TEST_F(SceneMenu, LateIgniteCueMovesTheLiftoffOfTheFallbackTimes) {
  land();
  start();
  scene::report_state(scene::kTakingOff);
  run(0, 12790);
  scene::report_cue(3);  // 200 ms after the table's ignite
  tick(0);
  EXPECT_TRUE(body("launch-ignite"));
  scene::report_state(scene::kFailed);
  run(12790, 13180, 10, false);  // the scene is given up at the next update
  EXPECT_FALSE(body("launch-liftoff")) << "the table's 12990 ms moved by 200 ms";
  run(13180, 13190, 10, false);
  EXPECT_TRUE(body("launch-liftoff"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qstl: start menu: scene gone at 12800 ms, using the nominal times\n");
}

TEST_F(SceneMenu, SceneStillDrivingAtSixtySecondsIsAbandoned) {
  land();
  start();
  scene::report_state(scene::kTakingOff);
  run(0, 59900, 500);
  EXPECT_EQ(live_->phase(), Prelaunch::kLaunching);
  run(59900, 60000);
  EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind(
                "qstl: start menu: scene hung (no frame for 100 ms) at 60000 ms, using the nominal times\n", 0),
            0u);
}

TEST_F(SceneMenu, HeldKeySkipsOnlyAfterALetGoAndTheSkipIsKeptAlive) {
  land();
  ASSERT_TRUE(live_->items()[0].button->focus());
  route_key(SDLK_RETURN, true);  // Play, and the key stays down
  ASSERT_EQ(live_->phase(), Prelaunch::kLaunching);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(scene::take_takeoff_request(), scene::Takeoff::start);
  scene::report_state(scene::kTakingOff);
  run(0, 800);
  route_key(SDLK_X, true);  // a key the menu has no use for
  route_key(SDLK_X, false);
  key(SDLK_DOWN);  // a navigation command
  tick();
  EXPECT_EQ(live_->phase(), Prelaunch::kLaunching) << "Return is still held from the start";
  route_key(SDLK_RETURN, false);
  tick();
  EXPECT_EQ(live_->phase(), Prelaunch::kLaunching) << "letting go does not skip";
  route_key(SDLK_X, true);
  tick();
  EXPECT_EQ(live_->phase(), Prelaunch::kFlash);
  EXPECT_TRUE(body("launch-skip"));
  // The scene is asked to skip on every update while it is still taking off.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(scene::take_takeoff_request(), scene::Takeoff::skip) << i;
    tick();
  }
  scene::report_state(scene::kTakeoffDone);
  tick();
  scene::take_takeoff_request();  // the last update's request
  tick();
  EXPECT_EQ(scene::take_takeoff_request(), scene::Takeoff::none) << "the scene has taken the skip";
  EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("qstl: start menu: skip at 848 ms\n", 0), 0u);
}

}  // namespace
}  // namespace qstl::ui::test
