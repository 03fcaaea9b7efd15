// The start menu's intro and launch sequence on the fixture's clock: the
// intro classes and their time-out, Play with a usable disc running the
// short launch to the boot request, the in-place launch on its nominal
// times with its hand-off, and skipping.
#include <gtest/gtest.h>

#include "port/ui/start_menu_fixture.h"
#include "support/disc_image_builder.h"
#include "support/scratch_dir.h"

namespace qstl::ui::test {
namespace {

// SetUp writes a usable disc but leaves the setting empty, so a test that does not put disc_ in
// discPath runs without one. Tests move time with frame(ms), which advances the clock before it
// updates the menu, so launch times can be checked to the millisecond. body() reads menu_; tests
// of the in-place form ask live->document() instead.
class Launch : public StartMenu {
 protected:
  void SetUp() override {
    StartMenu::SetUp();
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    disc_ = (scratch_.path() / "tufflet2.iso").string();
    test_support::write_file(disc_, builder.build());
  }
  bool body(const char* c) const { return menu_->document()->IsClassSet(c); }
  test_support::ScratchDir scratch_{"quistal-launch"};
  std::string disc_;
};

TEST_F(Launch, IntroStartsOnTheSecondUpdateAndEndsAfterItsTime) {
  EXPECT_FALSE(body("animate-in")) << "the first update only counts";
  EXPECT_TRUE(item(0)->IsClassSet("intro-item"));
  frame();
  EXPECT_TRUE(body("animate-in"));
  EXPECT_FALSE(menu_->intro_done());
  // The intro starts with the second update and times out between 1000 and 1030 ms later, which is
  // why settle() runs one frame and then 1100 ms.
  frame(1000);
  EXPECT_FALSE(menu_->intro_done());
  frame(30);
  EXPECT_TRUE(menu_->intro_done());
  EXPECT_FALSE(body("intro-skip")) << "it ran its full time";
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(item(i)->IsClassSet("intro-item")) << i;
    EXPECT_TRUE(item(i)->IsClassSet("anim-done")) << i;
  }
  EXPECT_EQ(menu_->document()->QuerySelector(".intro-item"), nullptr) << "hero and panels too";
}

TEST_F(Launch, ConfirmDuringTheIntroOnlyCutsItShort) {
  frame();
  // With the focus on an item, Return would go to that item; here it has to reach the menu itself.
  menu_->get("root")->Focus();  // nothing of the menu focused
  key(SDLK_RETURN);
  EXPECT_TRUE(menu_->intro_done());
  EXPECT_TRUE(body("intro-skip"));
  EXPECT_TRUE(body("animate-in"));
  EXPECT_EQ(menu_->phase(), Prelaunch::kIdle);
}

TEST_F(Launch, PlayRunsTheShortLaunchToTheBootRequest) {
  qstl::settings().backend.discPath.set(disc_);
  settle();
  ASSERT_TRUE(item(0)->Focus(true));
  restart_needed_ = true;  // a change that needs a new program: Play restarts instead
  key(SDLK_RETURN);
  EXPECT_EQ(restarts_, 1);
  EXPECT_EQ(menu_->phase(), Prelaunch::kIdle);
  restart_needed_ = false;
  cues_.clear();
  ::testing::internal::CaptureStderr();
  key(SDLK_RETURN);
  EXPECT_EQ(cues_, (std::vector<int>{2}));
  EXPECT_EQ(menu_->phase(), Prelaunch::kFlash) << "the start menu's launch flashes at once";
  for (const char* c : {"launching", "launch-off", "launch-navy", "launch-flash", "launch-backdrop"}) {
    EXPECT_TRUE(body(c)) << c;
  }
  EXPECT_TRUE(item(0)->IsClassSet("launch-focused"));
  EXPECT_FALSE(item(0)->IsClassSet("anim-done"));
  key(SDLK_DOWN);  // navigation no longer moves the focus
  EXPECT_EQ(focused(), item(0));
  // The focus is set directly, as navigation is blocked by now, so that Return lands on an item
  // other than Play while the launch runs.
  item(4)->Focus(true);
  key(SDLK_RETURN);
  EXPECT_FALSE(menu_->quit_requested()) << "no quitting during a launch";
  // 399 ms stays one short of the end and 1 more reaches it. The start-menu form goes from the
  // flash straight to done, with no hand-off or reveal, as the whole log below shows.
  frame(399);
  EXPECT_FALSE(menu_->play_requested());
  frame(1);
  EXPECT_TRUE(menu_->play_requested());
  EXPECT_EQ(menu_->phase(), Prelaunch::kDone);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qstl: start menu: flash at 0 ms\nqstl: start menu: done at 400 ms\n");
}

TEST_F(Launch, InPlaceLaunchFollowsTheNominalTimesAndHandsOver) {
  menu_->hide(true);
  frame();
  qstl::settings().interface.launchAnimation.set(qstl::LaunchAnimation::full);
  qstl::settings().interface.reduceMotion.set(false);
  auto* live = static_cast<Prelaunch*>(push_document(std::make_unique<Prelaunch>(true), true));
  frame();
  frame();
  live->finish_intro();
  ::testing::internal::CaptureStderr();
  live->start_launch();
  EXPECT_TRUE(live->document()->IsClassSet("launch-full"));
  struct Step {
    uint64_t at_ms;  // launch time
    int phase;
    const char* body_class;  // set by then
  };
  // Times are absolute from the launch's start, and the loop advances by the difference: 1300 ms,
  // then 1500, 270, 930 and so on. Each row lands exactly on its time, so a phase that came even 1
  // ms late would fail.
  const Step steps[] = {{1300, Prelaunch::kLaunching, "skip-hint-on"},   {2800, Prelaunch::kLaunching, "launch-ignite"},
                        {3070, Prelaunch::kLaunching, "launch-liftoff"}, {4000, Prelaunch::kLaunching, "skip-hint-dim"},
                        {5600, Prelaunch::kFlash, "launch-flash"},       {6350, Prelaunch::kHandoff, "launch-handoff"},
                        {6500, Prelaunch::kReveal, "launch-reveal"}};
  uint64_t at = 0;
  for (const Step& s : steps) {
    frame(s.at_ms - at);
    at = s.at_ms;
    EXPECT_EQ(live->phase(), s.phase) << s.at_ms;
    if (s.body_class != nullptr) {
      EXPECT_TRUE(live->document()->IsClassSet(s.body_class)) << s.at_ms;
    }
    if (s.phase == Prelaunch::kHandoff) {
      EXPECT_FALSE(live->is_interactive()) << "the game takes the input";
    }
  }
  frame(1599);
  EXPECT_EQ(live->phase(), Prelaunch::kReveal);
  // The reveal lasts 1600 ms, from 6500 to 8100. After this frame live must not be used, since the
  // stack owned the menu; the checks go through instance() and the stack size.
  frame(1);  // done: the menu closes itself and leaves the stack
  EXPECT_EQ(Prelaunch::instance(), nullptr);
  EXPECT_EQ(stack_size(), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("qstl: start menu: flash at 5600 ms\n"), std::string::npos) << err;
  EXPECT_NE(err.find("qstl: start menu: done at 8100 ms\n"), std::string::npos) << err;
}

TEST_F(Launch, SkippingWorksOnlyAfterTheFirstMomentsOfALaunch) {
  menu_->hide(true);
  frame();
  qstl::settings().interface.launchAnimation.set(qstl::LaunchAnimation::full);
  auto* live = static_cast<Prelaunch*>(push_document(std::make_unique<Prelaunch>(true), true));
  frame();
  live->finish_intro();
  ::testing::internal::CaptureStderr();
  live->start_launch();
  // The lock on skipping ends somewhere between 500 and 700 ms. The refused call must leave no
  // line in the log either, as the check at the end wants the skip at 700 ms to come first.
  frame(500);
  live->skip_launch();
  EXPECT_EQ(live->phase(), Prelaunch::kLaunching) << "too early to skip";
  frame(200);
  mouse_button(true);  // a press anywhere skips
  mouse_button(false);
  EXPECT_EQ(live->phase(), Prelaunch::kFlash);
  EXPECT_TRUE(live->document()->IsClassSet("launch-skip"));
  // The skipped flash gives way to the hand-off after 300 ms, at 1000 ms of launch time, where an
  // unskipped one takes 750 ms (5600 to 6350).
  frame(250);  // a skipped flash is short; the hand-off follows 50 ms on
  EXPECT_EQ(live->phase(), Prelaunch::kFlash);
  frame(50);
  EXPECT_EQ(live->phase(), Prelaunch::kHandoff);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("qstl: start menu: skip at 700 ms\n"), 0u) << err;
}

TEST_F(Launch, InPlaceLaunchVariantsKeepTheirOwnTimes) {
  struct Case {
    const char* name;
    qstl::LaunchAnimation animation;
    bool reduce_motion;
    const char* look;  // "launch-short" or "launch-off"
    const char* log;
  };
  // Reduced motion keeps the full launch's times up to the reveal at 6500 ms but shortens the
  // reveal from 1600 to 400 ms. Off flashes at once, takes 1500 ms to the hand-off instead of 750,
  // and has the same 400 ms reveal: 1650 to 2050.
  const Case cases[] = {
      {"reduced motion", qstl::LaunchAnimation::full, true, "launch-short",
       "qstl: start menu: flash at 5600 ms\nqstl: start menu: handoff at 6350 ms\n"
       "qstl: start menu: reveal at 6500 ms\nqstl: start menu: done at 6900 ms\n"},
      {"off", qstl::LaunchAnimation::off, false, "launch-off",
       "qstl: start menu: flash at 0 ms\nqstl: start menu: handoff at 1500 ms\n"
       "qstl: start menu: reveal at 1650 ms\nqstl: start menu: done at 2050 ms\n"},
  };
  menu_->hide(true);
  frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qstl::settings().interface.launchAnimation.set(c.animation);
    qstl::settings().interface.reduceMotion.set(c.reduce_motion);
    auto* live = static_cast<Prelaunch*>(push_document(std::make_unique<Prelaunch>(true), true));
    frame();
    frame();
    ::testing::internal::CaptureStderr();
    live->start_launch();
    EXPECT_TRUE(live->document()->IsClassSet(c.look));
    EXPECT_TRUE(live->document()->IsClassSet("launch-navy"));
    bool hint = false;
    // Steps of 10 ms hit each logged time exactly, as all are multiples of 10. The loop ends when
    // the menu closes itself; the 9000 ms limit only stops a launch that never ends.
    for (int t = 0; t < 9000 && Prelaunch::instance() == live; t += 10) {
      frame(10);
      if (Prelaunch::instance() == live) hint = hint || live->document()->IsClassSet("skip-hint-on");
      // After this step 3510 ms have passed, beyond the full launch's ignite at 2800 and liftoff
      // at 3070. Only the reduced-motion row gets here; with the animation off the menu is gone at
      // 2050 ms.
      if (t == 3500) {
        EXPECT_FALSE(live->document()->IsClassSet("launch-ignite")) << "reduced looks keep the marks quiet";
        EXPECT_FALSE(live->document()->IsClassSet("launch-liftoff"));
      }
    }
    EXPECT_EQ(hint, c.reduce_motion) << "the hint shows only while the animation is on";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.log);
    frame();
  }
}

TEST_F(Launch, PreLaunchScreenShowsTheRememberedDiscItBoots) {
  qstl::settings().backend.discPath.set(disc_);  // no disc on the command line
  menu_->hide(true);
  frame();
  auto* live = static_cast<Prelaunch*>(push_document(std::make_unique<Prelaunch>(true), true));
  EXPECT_EQ(live->disc_path(), disc_);
  EXPECT_EQ(live->get("disc-status")->GetAttribute("status"), "good");
  EXPECT_EQ(text_of(live->get("disc-status-label")), "Disc ready");
}

TEST_F(Launch, OnlineStartNeedsAUsableDiscAndClearsTheWindowsAbove) {
  // A first run would be offered the preset window; the flag is cleared so that the stack size
  // further down can show that the online start suppresses it.
  qstl::settings().interface.presetChosen.set(false);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(menu_->start_online());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qstl: start menu: an online match started without a usable disc\n");
  EXPECT_EQ(menu_->phase(), Prelaunch::kIdle);
  qstl::settings().backend.discPath.set(disc_);
  frame();
  class Cover : public Document {
   public:
    Cover() : Document("<rml><body><button id=\"b\">Cover</button></body></rml>", false, kScopeWindow) {}
  };
  Document* cover = push_document(std::make_unique<Cover>(), true);
  menu_->suspend();
  cues_.clear();
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(menu_->start_online());
  EXPECT_FALSE(menu_->start_online()) << "a launch is under way";
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qstl: start menu: online match starting\nqstl: start menu: flash at 0 ms\n");
  EXPECT_EQ(cues_, (std::vector<int>{2}));
  // Read before the next frame: the stack owns the cover and has dropped it by the stack-size
  // check below.
  EXPECT_FALSE(cover->is_open());
  EXPECT_FALSE(body("covered"));
  EXPECT_TRUE(menu_->intro_done());
  frame();
  frame();
  EXPECT_EQ(stack_size(), 1) << "the first-run preset window is never offered";
  ::testing::internal::CaptureStderr();
  frame(400);
  EXPECT_TRUE(menu_->play_requested());
  // The two plain frames took 16 ms each, so the first update past the 400 ms end comes at 16 + 16
  // + 400 = 432 ms.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "qstl: start menu: done at 432 ms\n");
}

}  // namespace
}  // namespace qstl::ui::test
