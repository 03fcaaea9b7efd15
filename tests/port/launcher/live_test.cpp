// The start menu's live mode on a headless start menu with the real
// settings table: change kinds and their log, the pending relaunch behind
// the veil, and the resumed instance reopening the settings window.
#include "qstl/launcher/live.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/launcher_testing.h"
#include "port/settings/settings_fixture.h"
#include "port/ui/start_menu_fixture.h"
#include "qstl/audio/output.h"
#include "qstl/launcher.h"
#include "qstl/launcher/runtime_bindings.h"
#include "qstl/settings/restart.h"
#include "qstl/ui/settings_testing.h"
#include "qstl/ui/settings_window.h"
#include "qstl/video/video.h"
#include "support/disc_image_builder.h"
#include "video/video_testing.h"

namespace qstl::ui::test {
namespace {

namespace live = qstl::launcher::live;

// The fixture replaces what a relaunch takes from outside the test: the two clocks, the restart
// call and the window placement. Frame time moves on with the steps, while the wall clock stands
// still at wall_ms_, so timestamps in the resume text and the logs can be compared exactly.
class LiveMode : public StartMenu {
 protected:
  void SetUp() override {
    qstl::testing_support::reset_all_settings();
    settings_file_.load();
    StartMenu::SetUp();
    settle();
    qstl::launcher::testing::set_ui_up(true);
    qstl::launcher::testing::set_start_menu(menu_);
    live::testing::reset();
    live::testing::set_clock_ms([this] { return now_ / 1000000ull; });
    live::testing::set_wall_clock_ms([this] { return wall_ms_; });
    // Records the mode instead of starting the program again, so a test can go on after the
    // restart and look at the environment it left.
    live::testing::set_restart([this](int mode) { restarts_seen_.push_back(mode); });
    live::testing::set_window_placement([] { return live::testing::WindowPlacement{120, 80, true, false}; });
    // The running back end and the setting agree before the baseline is taken, so a test starts
    // with no relaunch pending. A later change to another back end pends one, and changing back to
    // vulkan clears it.
    qstl::ui::testing::set_backend_report(qstl::ui::testing::BackendReport{4, "vulkan"});
    qstl::settings().backend.graphicsBackend.set("vulkan");
    qstl::record_restart_baseline();
    unsetenv("QSTL_RESUME");
    unsetenv("QSTL_SEAMLESS_RESTART");
    step();  // the live mode learns every value
  }
  // The hooks capture this, so they are taken out before the fixture object goes away. The output
  // gain and the environment variables belong to the process: a relaunch test leaves the gain at 0
  // and both variables set, which the next test would inherit.
  void TearDown() override {
    live::testing::reset();
    live::testing::set_clock_ms({});
    live::testing::set_wall_clock_ms({});
    live::testing::set_restart({});
    live::testing::set_window_placement({});
    qstl::ui::testing::set_backend_report(std::nullopt);
    qstl::launcher::testing::set_start_menu(nullptr);
    qstl::launcher::testing::set_ui_up(false);
    qstl::launcher::testing::reset_prelaunch_done();
    qstl::audio::set_output_gain(1.0f);
    unsetenv("QSTL_RESUME");
    unsetenv("QSTL_SEAMLESS_RESTART");
    StartMenu::TearDown();
    qstl::testing_support::reset_all_settings();
  }
  // One start-menu frame: the documents, then the live-mode step.
  void step(uint64_t ms = 16) {
    frame(ms);
    live::tick();
  }
  // The capture spans the step alone. A setting changed before the call must therefore be logged
  // by the step, not by the change itself.
  std::string step_logged(uint64_t ms = 16) {
    ::testing::internal::CaptureStderr();
    step(ms);
    return ::testing::internal::GetCapturedStderr();
  }

  qstl::testing_support::ScratchSettingsFile settings_file_{"qstl-live"};
  // Binds to settings_file_, so it must stay declared after it: members are initialised in the
  // order of declaration.
  const std::filesystem::path& scratch_dir_ = settings_file_.dir();
  uint64_t wall_ms_ = 1700000000000ull;
  std::vector<int> restarts_seen_;
};

TEST_F(LiveMode, EachChangeIsLoggedWithItsKind) {
  const std::string disc = (scratch_dir_ / "tufflet2.iso").string();
  test_support::DiscImageBuilder builder;
  builder.game_code("ZTKE99").title("Tufflet 2");
  builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
  test_support::write_file(disc, builder.build());
  auto& s = qstl::settings();
  struct Case {
    std::function<void()> change;
    const char* line;
    bool pends;
  };
  // Settings carry over from one case to the next, so the order of the cases matters. The pends
  // value is the state after all the changes so far, not that of the one setting.
  auto run = [&](const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      c.change();
      EXPECT_EQ(step_logged(), c.line);
      EXPECT_EQ(live::relaunch_pending(), c.pends) << c.line;
      EXPECT_EQ(step_logged(), "") << "logged once per change";
    }
  };
  // Before the game started.
  run({
      {[&] { s.video.msaa.set(4); }, "qstl: live: video.msaa -> live\n", false},
      {[&] { s.audio.masterVolume.set(55); }, "qstl: live: audio.masterVolume -> live\n", false},
      {[&] { s.game.skipBootLogos.set(!s.game.skipBootLogos.get()); }, "qstl: live: game.skipBootLogos -> nothing\n",
       false},
      // These two need a relaunch only once the game has started.
      {[&] { s.audio.enabled.set(false); }, "qstl: live: audio.enabled -> nothing\n", false},
      {[&] { s.backend.discPath.set(disc); }, "qstl: live: backend.discPath -> nothing\n", false},
      {[&] { s.backend.graphicsBackend.set("opengl"); }, "qstl: live: backend.graphicsBackend -> relaunch\n", true},
      // Back to the running back end: nothing to relaunch for.
      {[&] { s.backend.graphicsBackend.set("vulkan"); }, "qstl: live: backend.graphicsBackend -> nothing\n", false},
  });
  // The game boots behind the start menu with the values chosen so far.
  s.backend.discPath.set("");
  // An earlier case turned audio off. Turning it on again before mark_prelaunch_done makes on the
  // start value, so the next case, off, is a real change that pends a relaunch, and the one after
  // it clears that again.
  s.audio.enabled.set(true);
  qstl::launcher::mark_prelaunch_done();
  // These steps take up the changes made just above, so their log lines do not end up in the first
  // capture of the next run.
  step();
  step();
  run({
      {[&] { s.audio.enabled.set(false); }, "qstl: live: audio.enabled -> relaunch\n", true},
      // The log names the setting's kind; back at its start value it pends nothing.
      {[&] { s.audio.enabled.set(true); }, "qstl: live: audio.enabled -> relaunch\n", false},
      // An unusable disc stays listed but pends nothing.
      {[&] { s.backend.discPath.set((scratch_dir_ / "missing.iso").string()); },
       "qstl: live: backend.discPath -> nothing\n", false},
      {[&] { s.backend.discPath.set(disc); }, "qstl: live: backend.discPath -> relaunch\n", true},
      {[&] { s.video.allowCpuAdapter.set(true); }, "qstl: live: video.allowCpuAdapter -> relaunch\n", true},
  });
  // Both settings were changed in this test, but msaa was applied live and so has nothing left to
  // wait for.
  EXPECT_TRUE(live::is_pending_var(s.video.allowCpuAdapter));
  EXPECT_FALSE(live::is_pending_var(s.video.msaa));
  EXPECT_TRUE(qstl::launcher::restart_needed_to_play());
  // The number has no kind behind it and gives an empty string, not null.
  EXPECT_STREQ(live::change_kind_name(3), "");
}

// The sample count goes to the graphics runtime the moment it changes while
// the start menu takes input (counts below 4 as 1, the others as 4), with
// nothing to relaunch; once the start menu is gone the live apply stops.
TEST_F(LiveMode, TheSampleCountAppliesAtOnceWhileTheStartMenuShows) {
  auto& msaa = qstl::settings().video.msaa;
  // Starting from 1 makes the first case, 4, a real change.
  msaa.set(1);
  qstl::video::testing::reset();
  qstl::video::init(nullptr);
  live::init();
  step();
  const struct {
    int32_t count;
    int applied;
  } cases[] = {{4, 4}, {2, 1}, {8, 4}, {3, 1}, {16, 4}, {0, 1}};
  // The expected counts alternate between 4 and 1, so a change that was not applied cannot pass on
  // the value left by the case before. The last case leaves 1 applied, which the check without a
  // start menu relies on.
  for (const auto& c : cases) {
    msaa.set(c.count);
    EXPECT_EQ(qstl::video::testing::applied_samples(), c.applied) << c.count << ", in the same change";
    step();
    EXPECT_FALSE(live::relaunch_pending()) << c.count;
    EXPECT_FALSE(live::is_pending_var(msaa)) << c.count;
  }
  qstl::launcher::testing::set_start_menu(nullptr);
  msaa.set(4);
  EXPECT_EQ(qstl::video::testing::applied_samples(), 1) << "no start menu: left to the video module";
  qstl::launcher::testing::set_start_menu(menu_);
  msaa.reset();
  qstl::video::testing::reset();
}

TEST_F(LiveMode, APendingSettingRelaunchesBehindTheVeilWithThePlaceInTheSettings) {
  auto& s = qstl::settings();
  SettingsWindow* window = open_settings_window(true, menu_);
  ASSERT_TRUE(window->select_tab("Video"));
  step();
  s.video.allowCpuAdapter.set(true);
  step();
  ASSERT_TRUE(live::relaunch_pending());
  // 200 ms after the step that noticed the change is still short of the wait; the next step makes
  // it 400 and the relaunch begins.
  step(200);
  EXPECT_EQ(live::relaunch_state(), live::kIdle) << "waits 350 ms after the change";
  const std::string begun = step_logged(200);
  EXPECT_NE(begun.find("qstl: relaunch: for video.allowCpuAdapter\n"), std::string::npos) << begun;
  ASSERT_EQ(live::relaunch_state(), live::kFadingOut);
  EXPECT_TRUE(live::relaunch_started());
  ASSERT_NE(live::veil(), nullptr);
  EXPECT_TRUE(live::veil()->element()->IsClassSet("on"));
  EXPECT_EQ(qstl::audio::output_gain(), 0.0f);
  // The resume text is already in the environment when the fade-out starts, well before the
  // restart call.
  const char* resume = std::getenv("QSTL_RESUME");
  ASSERT_NE(resume, nullptr);
  EXPECT_EQ(std::string(resume).rfind("tab=Video;", 0), 0u) << resume;
  EXPECT_NE(std::string(resume).find(";x=120;y=80;max=0;t=1700000000000"), std::string::npos) << resume;

  step(50);
  step(50);
  EXPECT_TRUE(restarts_seen_.empty()) << "two frames but not yet 170 ms";
  // The fade-out is now 50 + 50 + 100 = 200 ms old, past the 170 it needs, and the restart has
  // been called exactly once.
  step(100);
  EXPECT_EQ(restarts_seen_, std::vector<int>{0});
  EXPECT_STREQ(std::getenv("QSTL_SEAMLESS_RESTART"), "1");
}

TEST_F(LiveMode, TheResumedInstanceReopensTheSettingsWindowAndFadesIn) {
  qstl::ResumeState carried;
  carried.tab = "Audio";
  carried.key = "audio.menuSounds";
  // The text carries whole units, cut off and not rounded: 40.7 becomes 40.
  carried.scroll = 40.7f;
  carried.x = -15;
  carried.y = 30;
  carried.position_valid = true;
  // 1700000000000 - 900 gives the 1699999999100 in the text. As the wall clock stands still, the
  // same 900 ms come back in the resumed line below.
  carried.time_ms = wall_ms_ - 900;
  const std::string text = live::format_resume_text(carried, true, false);
  EXPECT_EQ(text, "tab=Audio;key=audio.menuSounds;scroll=40;x=-15;y=30;max=0;t=1699999999100");
  // Maximised or fullscreen: no position; no settings window: no tab.
  carried.maximised = true;
  // The scroll offset goes away together with the tab, while the key stays.
  EXPECT_EQ(live::format_resume_text(carried, false, false), "key=audio.menuSounds;max=1;t=1699999999100");
  carried.maximised = false;
  EXPECT_EQ(live::format_resume_text(carried, false, true), "key=audio.menuSounds;max=0;t=1699999999100");

  setenv("QSTL_RESUME", text.c_str(), 1);
  live::read_resume_env();
  EXPECT_EQ(std::getenv("QSTL_RESUME"), nullptr);
  live::resume_settings_window();
  // The veil covers the window before the first frame is stepped, and stays for two steps before
  // the third one opens it.
  ASSERT_EQ(live::relaunch_state(), live::kFadingIn);
  SettingsWindow* window = launcher::live::find_settings_window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->current_tab(), "Audio");
  ASSERT_NE(live::veil(), nullptr);
  EXPECT_TRUE(live::veil()->element()->IsClassSet("instant"));
  EXPECT_TRUE(live::veil()->element()->IsClassSet("on"));

  step();
  step();
  const std::string third = step_logged();
  EXPECT_EQ(third, "qstl: relaunch: resumed in 900 ms\n");
  EXPECT_TRUE(live::veil()->element()->IsClassSet("opening"));
  EXPECT_FALSE(live::veil()->element()->IsClassSet("on"));
  EXPECT_FALSE(live::veil()->element()->IsClassSet("instant"));
  step(100);
  // The fade-in ends between 100 and 300 ms after the veil opened. That step also drops the veil
  // and the carried state, so nothing is resumed a second time.
  const std::string done = step_logged(200);
  EXPECT_EQ(done, "qstl: relaunch: settings on Audio / audio.menuSounds\n");
  EXPECT_EQ(live::veil(), nullptr);
  EXPECT_EQ(live::relaunch_state(), live::kIdle);
  EXPECT_FALSE(live::resume_state().present);
}

// The runtime bindings with the start menu up: a new menu size reaches the
// documents in the frame it is set, not at the next window resize.
TEST_F(LiveMode, TheMenuSizeSettingRescalesTheDocumentsInTheSameFrame) {
  qstl::launcher::bind_runtime_settings();
  Rml::Element* first = item(0);
  // Lays the menu out first, since the height is the measure for the comparison below.
  context_->Update();
  const float height = first->GetBox().height;
  ASSERT_GT(height, 0.0f);
  EXPECT_FLOAT_EQ(context_->GetDensityIndependentPixelRatio(), 1.5f);
  qstl::settings().interface.uiScale.set(80);
  // The ratio follows the setting directly, 1.5 * 0.8 = 1.2, but the element boxes keep their old
  // size until the next frame lays them out.
  EXPECT_FLOAT_EQ(context_->GetDensityIndependentPixelRatio(), 1.2f) << "at once";
  step();
  EXPECT_NEAR(first->GetBox().height, height * 0.8f, 1.0f) << "laid out anew in this frame";
  qstl::settings().interface.uiScale.set(100);
  EXPECT_FLOAT_EQ(context_->GetDensityIndependentPixelRatio(), 1.5f);
}

}  // namespace
}  // namespace qstl::ui::test
