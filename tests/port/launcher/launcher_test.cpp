// The start-menu layer: how the program starts, the fullscreen keys and
// when the game counts as started for the restart checks.
#include "qstl/launcher.h"

#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/launcher_testing.h"
#include "qstl/launcher/scene.h"
#include "qstl/runtime/display_timing.h"
#include "qstl/runtime/restart.h"
#include "qstl/runtime/startup_args.h"
#include "qstl/sdk/sdk.h"
#include "qstl/settings/overrides.h"
#include "qstl/settings/restart.h"
#include "qstl/ui/document.h"
#include "qstl/ui/overlay.h"
#include "qstl/ui/settings_window.h"
#include "qstl/ui/ui.h"
#include "port/settings/settings_fixture.h"
#include "support/disc_image_builder.h"
#include "video/video_testing.h"

namespace {

namespace launcher = qstl::launcher;
using qstl::settings;

void scan(std::vector<std::string> args) {
  args.insert(args.begin(), "quistal");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  qstl::startup::scan_args(static_cast<int>(args.size()), argv.data());
}

class LauncherTest : public qstl::testing_support::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    unsetenv("QSTL_DISC");
    unsetenv("QSTL_FORCE_LAUNCHER");
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    test_support::write_file(disc_, builder.build());
  }
  void TearDown() override {
    launcher::testing::set_ui_up(false);
    launcher::testing::reset_prelaunch_done();
    launcher::scene::testing::reset();
    unsetenv("QSTL_FORCE_LAUNCHER");
    scan({});
    SettingsTest::TearDown();
  }

  const std::string disc_ = (dir_ / "tufflet2.iso").string();
  const std::string missing_ = (dir_ / "missing.iso").string();
};

TEST_F(LauncherTest, StartModeRules) {
  struct Case {
    const char* name;
    bool ui_up;
    std::vector<std::string> args;  // "$disc" and "$missing" stand for the images
    std::string remembered;
    bool skip_launcher;
    bool live_background;
    const char* force;  // QSTL_FORCE_LAUNCHER, null when unset
    int mode;
  };
  const Case cases[] = {
      {"no UI boots directly", false, {}, "", false, false, nullptr, launcher::kBootDirect},
      {"no disc shows the menu", true, {}, "", false, false, nullptr, launcher::kStartMenu},
      {"play with a remembered disc", true, {"--play"}, "$disc", false, false, nullptr,
       launcher::kBootDirect},
      {"play and launcher", true, {"--play", "--launcher"}, "$disc", false, false, nullptr,
       launcher::kStartMenu},
      {"skip launcher", true, {}, "$disc", true, false, nullptr, launcher::kBootDirect},
      {"skip launcher, remembered disc unusable", true, {}, "$missing", true, false, nullptr,
       launcher::kStartMenu},
      {"live background", true, {}, "$disc", false, true, nullptr, launcher::kBootPrelaunch},
      {"disc on the command line", true, {"$disc"}, "", false, false, nullptr,
       launcher::kBootPrelaunch},
      {"missing disc on the command line", true, {"$missing"}, "", false, false, nullptr,
       launcher::kBootPrelaunch},
      {"forced with 0 does not force", true, {"--play"}, "$disc", false, false, "0",
       launcher::kBootDirect},
      {"forced with 00", true, {"--play"}, "$disc", false, false, "00", launcher::kStartMenu},
      {"forced with 1", true, {"$disc", "--play"}, "", false, false, "1",
       launcher::kBootPrelaunch},
  };
  const auto expand = [&](const std::string& s) {
    return s == "$disc" ? disc_ : s == "$missing" ? missing_ : s;
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(expand(a));
    scan(args);
    settings().backend.discPath.set(expand(c.remembered));
    settings().backend.skipLauncher.set(c.skip_launcher);
    settings().interface.liveBackground.set(c.live_background);
    if (c.force != nullptr) {
      setenv("QSTL_FORCE_LAUNCHER", c.force, 1);
    } else {
      unsetenv("QSTL_FORCE_LAUNCHER");
    }
    launcher::testing::set_ui_up(c.ui_up);
    EXPECT_EQ(launcher::start_mode(), c.mode) << c.name;
  }
}

TEST_F(LauncherTest, DiscPathPrefersTheCommandLineAndProbesTheRemembered) {
  settings().backend.discPath.set(missing_);
  EXPECT_EQ(launcher::disc_path(), "") << "an unusable remembered disc is no disc";
  settings().backend.discPath.set(disc_);
  EXPECT_EQ(launcher::disc_path(), disc_);
  scan({missing_});
  EXPECT_EQ(launcher::disc_path(), missing_) << "the command line is taken as it is";
}

TEST_F(LauncherTest, FullscreenKeysIgnoreKeyRepeat) {
  const auto key = [](SDL_Scancode code, SDL_Keymod mod, bool repeat) {
    SDL_Event event{};
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.scancode = code;
    event.key.mod = mod;
    event.key.repeat = repeat;
    launcher::route_sdl_event(&event);
    return settings().video.fullscreen.get();
  };
  EXPECT_FALSE(key(SDL_SCANCODE_F11, SDL_KMOD_NONE, true)) << "a repeat does not toggle";
  EXPECT_TRUE(key(SDL_SCANCODE_F11, SDL_KMOD_NONE, false));
  EXPECT_TRUE(key(SDL_SCANCODE_RETURN, SDL_KMOD_LALT, true));
  EXPECT_FALSE(key(SDL_SCANCODE_RETURN, SDL_KMOD_LALT, false)) << "Alt+Return toggles back";
  EXPECT_FALSE(key(SDL_SCANCODE_RETURN, SDL_KMOD_NONE, false)) << "Return alone does nothing";
}

TEST_F(LauncherTest, PrelaunchDoneAndTheBootRebaseline) {
  // Without a start menu taking input the game counts as started from the
  // beginning, so class-1 changes need a relaunch and the disc path counts.
  EXPECT_TRUE(launcher::prelaunch_done());
  EXPECT_STREQ(qstl::setting_apply_mode(*qstl::find_setting_binding(&settings().audio.enabled),
                                        launcher::prelaunch_done()),
               "relaunch");

  qstl::record_restart_baseline();
  settings().audio.enabled.set(false);
  settings().backend.discPath.set(disc_);
  settings().video.allowCpuAdapter.set(true);
  const auto listed = qstl::restart_required_vars(launcher::prelaunch_done());
  EXPECT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed.front(), &settings().backend.discPath);

  // Booting behind the pre-launch screen takes the boot-time settings as
  // the values the game started with; the others still count.
  launcher::mark_prelaunch_done();
  const auto after = qstl::restart_required_vars(true);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after.front(), &settings().video.allowCpuAdapter);
}

// The console's reset call goes through the soft reset, which starts the
// program again: here the program is this test binary, told to run no test.
TEST_F(LauncherTest, ResetSystemIsTheSoftReset) {
  std::vector<std::string> args = {"quistal", "--gtest_filter=-*"};
  std::vector<char*> argv = {args[0].data(), args[1].data(), nullptr};
  qstl::record_command_line(2, argv.data());
  EXPECT_EXIT(qstl::sdk::reset_system(0, 0, 1), ::testing::ExitedWithCode(0),
              "qstl: soft reset \\(start menu\\)");
  EXPECT_EXIT(qstl::sdk::reset_system(0, 0, 0), ::testing::ExitedWithCode(0),
              "qstl: soft reset \\(title\\)");
  qstl::record_command_line(0, nullptr);
}

}  // namespace

// With a document context attached the UI layer comes up for real and the
// start mode follows the same rules; the start-menu loop shows the menu and
// ends without a disc when Quit is chosen.
class LauncherWithUi : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    context_ = std::make_unique<Rml::Context>("ui", 1920, 1080);
    qstl::ui::set_context(context_.get());
    qstl::ui::set_window_size(1920, 1080, 1.0f);
    // A preset was chosen on an earlier run unless a test says otherwise.
    settings().interface.presetChosen.set(true);
  }
  // Runs one tick, so the loop presents no first frame (no graphics runtime
  // runs here).
  void bring_up() {
    ASSERT_TRUE(launcher::init_ui());
    launcher::tick();
  }
  void TearDown() override {
    launcher::shutdown_ui();
    qstl::ui::shutdown();
    // The UI's start brings the video module up, which stays up for the
    // process and follows the settings later tests change.
    qstl::video::testing::reset();
    context_.reset();
    LauncherTest::TearDown();
  }
  std::unique_ptr<Rml::Context> context_;
};

TEST_F(LauncherWithUi, StartModesWithTheRealUiContext) {
  ASSERT_TRUE(launcher::init_ui());
  EXPECT_TRUE(launcher::ui_up());
  EXPECT_NE(qstl::ui::Overlay::instance(), nullptr) << "the overlay comes up with the UI";
  EXPECT_FLOAT_EQ(context_->GetDensityIndependentPixelRatio(), 1.5f);
  struct Case {
    std::vector<std::string> args;  // "$disc" and "$missing" stand for the images
    std::string remembered;
    bool skip_launcher, live;
    const char* force;     // QSTL_FORCE_LAUNCHER, null when unset
    const char* env_disc;  // QSTL_DISC, null when unset
    int mode;
  };
  const Case cases[] = {
      {{}, "", false, false, nullptr, nullptr, launcher::kStartMenu},
      {{"--play"}, "$disc", false, false, nullptr, nullptr, launcher::kBootDirect},
      {{"--play", "--launcher"}, "$disc", false, false, nullptr, nullptr, launcher::kStartMenu},
      {{}, "$disc", true, false, nullptr, nullptr, launcher::kBootDirect},
      {{}, "$missing", true, false, nullptr, nullptr, launcher::kStartMenu},
      {{}, "$disc", false, true, nullptr, nullptr, launcher::kBootPrelaunch},
      {{}, "", false, true, nullptr, nullptr, launcher::kStartMenu},
      {{"$disc"}, "", false, false, nullptr, nullptr, launcher::kBootPrelaunch},
      {{"$missing"}, "", false, false, nullptr, nullptr, launcher::kBootPrelaunch},
      {{"$disc"}, "", true, false, nullptr, nullptr, launcher::kBootDirect},
      {{}, "", false, false, nullptr, "$disc", launcher::kBootPrelaunch},
      {{"--play"}, "", false, false, nullptr, "$disc", launcher::kBootDirect},
      {{"--play"}, "$disc", false, false, "0", nullptr, launcher::kBootDirect},
      {{"--play"}, "$disc", false, false, "00", nullptr, launcher::kStartMenu},
      {{}, "$disc", true, false, "1", nullptr, launcher::kStartMenu},
      {{"$disc", "--play"}, "", false, false, "1", nullptr, launcher::kBootPrelaunch},
  };
  const auto expand = [&](const std::string& s) {
    return s == "$disc" ? disc_ : s == "$missing" ? missing_ : s;
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(expand(a));
    c.env_disc != nullptr ? setenv("QSTL_DISC", expand(c.env_disc).c_str(), 1) : unsetenv("QSTL_DISC");
    c.force != nullptr ? setenv("QSTL_FORCE_LAUNCHER", c.force, 1) : unsetenv("QSTL_FORCE_LAUNCHER");
    scan(args);
    settings().backend.discPath.set(expand(c.remembered));
    settings().backend.skipLauncher.set(c.skip_launcher);
    settings().interface.liveBackground.set(c.live);
    EXPECT_EQ(launcher::start_mode(), c.mode)
        << &c - cases << ": " << c.args.size() << " args, remembered " << c.remembered;
  }
  unsetenv("QSTL_DISC");
}

TEST_F(LauncherWithUi, StartMenuLoopEndsWithoutADiscOnQuit) {
  bring_up();
  scan({});
  settings().backend.discPath.set("");
  int frames = 0;
  const launcher::StartMenuResult result = launcher::run_start_menu([&] {
    ++frames;
    launcher::tick();
    if (frames == 2) {
      // Up from Play to the disc's change button, up again to Quit (the
      // last item), then choose it, as a player would.
      for (SDL_Keycode k : {SDLK_UP, SDLK_UP, SDLK_RETURN}) {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.key = k;
        e.key.down = true;
        launcher::route_sdl_event(&e);
      }
    }
    return frames < 50;
  });
  EXPECT_LT(frames, 50);
  EXPECT_TRUE(result.disc_path.empty());
  EXPECT_FALSE(launcher::start_menu_document_exists());
}

TEST_F(LauncherWithUi, LiveBackgroundBootsAUsableDiscInPlace) {
  bring_up();
  scan({});
  settings().backend.discPath.set(disc_);
  settings().interface.liveBackground.set(true);
  int frames = 0;
  const launcher::StartMenuResult result = launcher::run_start_menu([&] {
    launcher::tick();
    return ++frames < 50;
  });
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(result.disc_path, disc_);
  EXPECT_TRUE(result.boot_in_place);
  EXPECT_TRUE(launcher::start_menu_document_exists());
  EXPECT_TRUE(launcher::prelaunch_interactive());
}

TEST_F(LauncherWithUi, TheTickRefreshesTheDisplayTimingWhenTheFrameRateChanges) {
  bring_up();
  (void)qstl::display_timing();
  const std::uint64_t before = qstl::display_timing_generation();
  settings().video.frameRate.set(settings().video.frameRate.get() == "75" ? "90" : "75");
  launcher::tick();
  EXPECT_EQ(qstl::display_timing_generation(), before + 1);
  settings().video.frameRate.reset();
}

TEST_F(LauncherWithUi, LiveBackgroundBootsInPlaceBehindTheSettingsWindowOverTheStartMenu) {
  bring_up();
  scan({});
  settings().interface.liveBackground.set(true);
  settings().backend.discPath.set("");
  // The settings window is open over the start menu when a usable disc is
  // chosen in it: the game boots behind both.
  int frames = 0;
  const launcher::StartMenuResult behind_settings = launcher::run_start_menu([&] {
    if (frames == 1) {
      EXPECT_NE(qstl::ui::open_settings_window(true, qstl::ui::top_interactive_document()), nullptr);
    }
    if (frames == 3) settings().backend.discPath.set(disc_);
    launcher::tick();
    return ++frames < 50;
  });
  EXPECT_EQ(frames, 6);
  EXPECT_EQ(behind_settings.disc_path, disc_);
  EXPECT_TRUE(behind_settings.boot_in_place);
}
