// The settings window reached from the program: on a display (Xvfb,
// lavapipe) the start menu's Settings entry, chosen with the arrow keys and
// Return, opens the nine-tab window; once it shows, the virtual gamepad of
// the input script (its frames counted from there, so a slow machine
// cannot make the pad press before the window is up) moves to the Audio tab with its shoulder button and raises
// "Master Volume" with the d-pad; Escape closes the window and Quit ends
// the program. The settings file then holds the new volume, unless the
// data folder was read-only, when the old file stays as it was. Another
// run turns "Reduce Motion" on and resets every setting from "Tools". The
// screens are kept as test-artifacts/settings_prelaunch.png,
// settings_audio.png, settings_interface.png and settings_reset_modal.png.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "../../vesper/gpu/png_artifact.h"
#include "support/artifacts.h"
#include "support/error_output_watch.h"
#include "support/live_pad.h"
#include "support/permissions.h"
#include "support/process.h"
#include "support/scratch_dir.h"
#include "support/screen_waits.h"
#include "support/xvfb_server.h"

namespace {

using test_support::ProcessOptions;
using test_support::ProcessResult;
using test_support::Rgb;
using test_support::drawn_pixels;

constexpr int kWidth = 1280, kHeight = 1024;
// X keysyms.
constexpr unsigned long kDown = 0xff54, kReturn = 0xff0d, kEscape = 0xff1b;

struct Region {
  int x0, y0, x1, y1;
};
constexpr Region kScreen{0, 0, kWidth, kHeight};
constexpr Region kPage{kWidth / 10, kHeight / 5, kWidth * 9 / 10, kHeight * 9 / 10};
// Where a key's answer shows and nothing moves by itself: the left of the
// screen from the window's first row down, left of the toasts.
constexpr Region kKeys{kWidth / 20, 160, kWidth * 2 / 3, kHeight * 9 / 10};

size_t changes(const std::vector<Rgb>& a, const std::vector<Rgb>& b, Region r) {
  if (a.size() != b.size() || a.empty()) return 0;
  size_t changed = 0;
  for (int y = r.y0; y < r.y1; ++y) {
    for (int x = r.x0; x < r.x1; ++x) {
      const size_t i = static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
      changed += a[i] == b[i] ? 0 : 1;
    }
  }
  return changed;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The program's screen on a private X server: grabs, waits for it to
// change or to settle, and key presses.
class Screen {
 public:
  explicit Screen(const test_support::XvfbServer& server) : display_(server.display()) {}
  std::vector<Rgb> grab() const { return test_support::grab_screen(display_, kWidth, kHeight); }
  // The screen once it stays the same for a poll, within `seconds`.
  std::vector<Rgb> steady(int seconds, Region region) const {
    std::vector<Rgb> last = grab();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(test_support::kSettleMs));
      std::vector<Rgb> now = grab();
      const bool same = !now.empty() && changes(last, now, region) == 0 && drawn_pixels(now) > 50'000;
      last = std::move(now);
      if (same) break;
    }
    return last;
  }
  // The screen once more than `pixels` of the region differ from `from`.
  std::vector<Rgb> changed_from(const std::vector<Rgb>& from, Region region, size_t pixels, int seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<Rgb> now = grab();
    while (std::chrono::steady_clock::now() < deadline && changes(from, now, region) <= pixels) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      now = grab();
    }
    return now;
  }
  // Presses `key` and returns once the screen has answered: `region`
  // changed by more than `pixels` and settled. A key the screen does not
  // answer within the guard's time clears keys_ok.
  std::vector<Rgb> press(unsigned long key, Region region = kKeys, size_t pixels = 0) {
    const std::vector<Rgb> before = grab();
    keys_ok = test_support::press_key(display_, key, kWidth / 2, kHeight - 8) && keys_ok;
    return answered(before, region, pixels);
  }
  // Sends pad steps and returns once the screen has answered, as press().
  std::vector<Rgb> send(test_support::LivePad& pad, const std::string& steps, Region region = kKeys,
                        size_t pixels = 0) {
    const std::vector<Rgb> before = grab();
    pad.send(steps);
    return answered(before, region, pixels);
  }
  // Presses the key that ends the program: nothing is drawn after it.
  void press_last(unsigned long key) {
    keys_ok = test_support::press_key(display_, key, kWidth / 2, kHeight - 8) && keys_ok;
  }
  bool keys_ok = true;

 private:
  // Counts the steps, so that the ones the screen did not answer can be
  // named.
  std::vector<Rgb> answered(const std::vector<Rgb>& before, Region region, size_t pixels) {
    ++step_;
    if (changes(before, changed_from(before, region, pixels, 60), region) <= pixels) {
      keys_ok = false;
      unanswered += "step " + std::to_string(step_) + "; ";
    }
    return steady(10, region);
  }
  int step_ = 0;

 public:
  std::string unanswered;

 private:

  std::string display_;
};

// The options of a program run on `server` with its data home and the pad
// script of the input harness.
ProcessOptions program_options(const test_support::XvfbServer& server, const std::filesystem::path& scratch,
                               const std::filesystem::path& data, const std::string& pad_script) {
  const std::filesystem::path runtime = scratch / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  const std::filesystem::path script = scratch / "pad.txt";
  {
    std::ofstream out(script);
    out << pad_script;
  }
  ProcessOptions options;
  options.env_set = {{"SDL_AUDIO_DRIVER", "dummy"},
                     {"XDG_DATA_HOME", data.string()},
                     {"XDG_RUNTIME_DIR", runtime.string()},
                     {"DISPLAY", server.display()},
                     {"QSTL_ALLOW_CPU_ADAPTER", "1"},
                     {"QSTL_TEST_INPUT", script.string()}};
  options.env_unset = {"QSTL_DISC", "SDL_VIDEO_DRIVER", "WAYLAND_DISPLAY", "QSTL_UI_GALLERY"};
  options.timeout_seconds = 240;
  return options;
}

struct ProgramRun {
  ProcessResult result;
  std::vector<Rgb> menu, prelaunch, audio;
  size_t opened_change = 0, audio_change = 0;
  bool keys_ok = true;
  std::string unanswered;
};

// Runs the program to the Audio tab and back out; `data` is its data home.
// A run `held_by_permissions` starts, even for the superuser, without the
// capabilities that pass over file permissions.
ProgramRun run_to_audio(const std::filesystem::path& scratch, const std::filesystem::path& data,
                        bool held_by_permissions = false) {
  ProgramRun run;
  test_support::XvfbServer server(kWidth, kHeight);
  if (!server.ok()) return run;
  ProcessOptions options = program_options(server, scratch, data, "");
  test_support::LivePad pad(scratch / "pad.txt");
  options.held_by_file_permissions = held_by_permissions;
  Screen screen(server);
  options.while_output_held = [&] {
    run.menu = screen.steady(60, kScreen);
    // Settings is the entry after Play, Multiplayer and Mods.
    screen.press(kDown);
    screen.press(kDown);
    screen.press(kDown);
    screen.press(kReturn);
    run.prelaunch = screen.changed_from(run.menu, kPage, 20'000, 30);
    run.prelaunch = screen.steady(10, kScreen);
    run.opened_change = changes(run.menu, run.prelaunch, kPage);
    // Three shoulder presses (Prelaunch to Audio), down into the first row,
    // right once, each sent once the screen has answered the last.
    for (int i = 0; i < 3; ++i) screen.send(pad, "+0 press right_shoulder\n+2 release right_shoulder\n", kPage, 2'000);
    screen.send(pad, "+0 press dpad_down\n+2 release dpad_down\n");
    screen.send(pad, "+0 press dpad_right\n+2 release dpad_right\n");
    if (!held_by_permissions) {
      // The settings file, saved a second after the change, tells that the
      // press was taken.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
      const std::filesystem::path file = data / "qstl" / "config.json";
      while (read_text(file).find("\"audio.masterVolume\": 85") == std::string::npos &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    }
    run.audio = screen.steady(20, kScreen);
    run.audio_change = changes(run.prelaunch, run.audio, kPage);
    // Escape closes the window; the start menu's focus is back on
    // Settings, so Quit is one entry down.
    screen.press(kEscape);
    screen.steady(10, kScreen);
    screen.press(kDown);
    screen.press_last(kReturn);
  };
  run.result = test_support::run_process({QUISTAL_EXE, "--cvar", "interface.presetChosen=true"}, options);
  run.keys_ok = screen.keys_ok;
  run.unanswered = screen.unanswered;
  return run;
}

TEST(SettingsWindow, OpensFromTheStartMenuAndSavesTheVolumeThePadSets) {
  test_support::ScratchDir scratch("quistal-settings");
  const ProgramRun run = run_to_audio(scratch.path(), scratch.path() / "data");
  for (const auto& [name, pixels] : {std::pair{"settings_prelaunch.png", &run.prelaunch},
                                     std::pair{"settings_audio.png", &run.audio}}) {
    if (!pixels->empty()) {
      const auto artefact = test_support::artifact_path(name);
      EXPECT_TRUE(vesper::test::write_png(artefact, *pixels, kWidth, kHeight)) << artefact;
    }
  }
  ASSERT_GT(drawn_pixels(run.menu), 50'000u) << "nothing showed\n" << run.result.err;
  EXPECT_TRUE(run.keys_ok) << run.unanswered;
  EXPECT_GT(run.opened_change, 20'000u) << "Settings opened nothing";
  EXPECT_GT(run.audio_change, 20'000u) << "the pad did not change the tab";
  EXPECT_EQ(run.result.exit_code, 0) << test_support::ending(run.result) << "\n" << run.result.err;
  std::filesystem::path settings_file;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path() / "data")) {
    if (entry.path().filename() == "config.json") settings_file = entry.path();
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
  ASSERT_FALSE(settings_file.empty()) << "no settings file\n" << run.result.err;
  const std::string saved = read_text(settings_file);
  EXPECT_NE(saved.find("\"audio.masterVolume\": 85"), std::string::npos) << saved;
}

TEST(SettingsWindow, AReadOnlyDataFolderKeepsTheOldSettingsFile) {
  // Permissions hold the superuser back only once it gives up the
  // capabilities that pass over them, which the program's run does.
  if (!test_support::run_held_by_file_permissions([] {})) {
    GTEST_SKIP() << "running as root without the right to drop capabilities: a read-only folder stays writable";
  }
  test_support::ScratchDir scratch("quistal-settings-ro");
  const std::filesystem::path folder = scratch.path() / "data" / "qstl";
  std::filesystem::create_directories(folder);
  const std::string old = "{\n  \"audio.masterVolume\": 70,\n  \"interface.presetChosen\": true\n}\n";
  {
    std::ofstream out(folder / "config.json");
    out << old;
  }
  using std::filesystem::perms;
  std::filesystem::permissions(folder / "config.json", perms::owner_read | perms::group_read);
  std::filesystem::permissions(folder, perms::owner_read | perms::owner_exec);
  const ProgramRun run = run_to_audio(scratch.path(), scratch.path() / "data", true);
  std::filesystem::permissions(folder, perms::owner_all);
  std::filesystem::permissions(folder / "config.json", perms::owner_read | perms::owner_write);
  ASSERT_GT(drawn_pixels(run.menu), 50'000u) << "nothing showed\n" << run.result.err;
  EXPECT_GT(run.opened_change, 20'000u) << "Settings opened nothing";
  // Something is due for saving even when the pad's presses miss the
  // window: start-up records the window's size in the settings.
  EXPECT_EQ(run.result.exit_code, 0) << test_support::ending(run.result) << "\n" << run.result.err;
  EXPECT_EQ(read_text(folder / "config.json"), old);
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

// From the start menu's Settings the pad reaches "Interface" and turns
// "Reduce Motion" on, then reaches "Tools" and opens "Reset All Settings";
// confirming resets the setting and keeps the disc path.
TEST(SettingsWindow, ThePadTurnsReduceMotionOnAndResetAllSettingsPutsItBack) {
  test_support::ScratchDir scratch("quistal-settings-reset");
  const std::filesystem::path folder = scratch.path() / "data" / "qstl";
  std::filesystem::create_directories(folder);
  {
    std::ofstream out(folder / "config.json");
    out << "{\n  \"backend.discPath\": \"/discs/missing.iso\",\n  \"interface.presetChosen\": true\n}\n";
  }
  test_support::XvfbServer server(kWidth, kHeight);
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  // Six shoulder presses (Prelaunch to Interface), down twice to "Reduce
  // Motion", south; then two more to Tools, down three times to "Reset All
  // Settings", south; then right to "Reset" and south. Each step is sent
  // once the screen has answered the last.
  ProcessOptions options = program_options(server, scratch.path(), scratch.path() / "data", "");
  test_support::LivePad pad(scratch.path() / "pad.txt");
  options.timeout_seconds = 280;
  Screen screen(server);
  std::vector<Rgb> menu, prelaunch, interface_page, modal, after_reset;
  std::string saved_on_interface;
  // The settings file, saved a second after each change, tells when the
  // pad's presses have been taken.
  auto wait_for_file = [&](bool reduce_motion, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      const std::string text = read_text(folder / "config.json");
      const bool on = text.find("\"interface.reduceMotion\": true") != std::string::npos;
      if (on == reduce_motion || std::chrono::steady_clock::now() > deadline) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  };
  auto tap = [](const char* button) {
    return std::string("+0 press ") + button + "\n+2 release " + button + "\n";
  };
  options.while_output_held = [&] {
    menu = screen.steady(60, kScreen);
    screen.press(kDown);
    screen.press(kDown);
    screen.press(kDown);
    screen.press(kReturn);
    prelaunch = screen.changed_from(menu, kPage, 20'000, 30);
    prelaunch = screen.steady(10, kScreen);
    for (int i = 0; i < 6; ++i) screen.send(pad, tap("right_shoulder"), kPage, 2'000);
    screen.send(pad, tap("dpad_down"));
    screen.send(pad, tap("dpad_down"));
    pad.send(tap("south"));
    saved_on_interface = wait_for_file(true, 150);
    interface_page = screen.steady(20, kScreen);
    screen.send(pad, tap("right_shoulder"), kPage, 2'000);
    screen.send(pad, tap("right_shoulder"), kPage, 2'000);
    for (int i = 0; i < 3; ++i) screen.send(pad, tap("dpad_down"));
    modal = screen.send(pad, tap("south"), kPage, 20'000);
    modal = screen.steady(20, kScreen);
    screen.send(pad, tap("dpad_right"));
    pad.send(tap("south"));
    wait_for_file(false, 150);
    after_reset = screen.steady(20, kScreen);
    screen.press(kEscape);
    screen.steady(10, kScreen);
    screen.press(kDown);
    screen.press_last(kReturn);
  };
  const ProcessResult r = test_support::run_process({QUISTAL_EXE}, options);
  for (const auto& [name, pixels] :
       {std::pair{"settings_interface.png", &interface_page}, std::pair{"settings_reset_modal.png", &modal}}) {
    if (!pixels->empty()) {
      const auto artefact = test_support::artifact_path(name);
      EXPECT_TRUE(vesper::test::write_png(artefact, *pixels, kWidth, kHeight)) << artefact;
    }
  }
  ASSERT_GT(drawn_pixels(menu), 50'000u) << "nothing showed\n" << r.err;
  EXPECT_TRUE(screen.keys_ok) << screen.unanswered;
  EXPECT_GT(changes(prelaunch, interface_page, kPage), 20'000u) << "the pad did not reach Interface";
  EXPECT_NE(saved_on_interface.find("\"interface.reduceMotion\": true"), std::string::npos) << saved_on_interface;
  EXPECT_GT(changes(interface_page, modal, kPage), 20'000u) << "the pad did not reach the reset";
  EXPECT_EQ(r.exit_code, 0) << test_support::ending(r) << "\n" << r.err;
  const std::string saved = read_text(folder / "config.json");
  EXPECT_EQ(saved.find("interface.reduceMotion"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"backend.discPath\": \"/discs/missing.iso\""), std::string::npos) << saved;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

TEST(SettingsWindow, ARelaunchPositionOpensTheWindowOnItsTabAndRow) {
  test_support::ScratchDir scratch("quistal-settings-resume");
  test_support::XvfbServer server(kWidth, kHeight);
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  const std::filesystem::path runtime = scratch.path() / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  ProcessOptions options;
  options.env_set = {{"SDL_AUDIO_DRIVER", "dummy"},
                     {"XDG_DATA_HOME", (scratch.path() / "data").string()},
                     {"XDG_RUNTIME_DIR", runtime.string()},
                     {"DISPLAY", server.display()},
                     {"QSTL_ALLOW_CPU_ADAPTER", "1"},
                     {"QSTL_RESUME", "tab=Audio;key=audio.menuSounds;scroll=0"}};
  options.env_unset = {"QSTL_DISC", "SDL_VIDEO_DRIVER", "WAYLAND_DISPLAY", "QSTL_UI_GALLERY", "QSTL_TEST_INPUT"};
  options.timeout_seconds = 180;
  Screen screen(server);
  test_support::ErrorOutputWatch err;
  options.on_error_output = err.callback();
  bool restored = false;
  options.while_output_held = [&] {
    // The window opens on its own on the tab and row it names; each key goes
    // once the screen has answered the last.
    restored = err.wait_for("qstl: settings: restored tab=", 90);
    screen.steady(60, kScreen);
    for (unsigned long key : {kEscape, kDown, kDown, kDown, kDown}) screen.press(key);
    screen.press_last(kReturn);
  };
  const ProcessResult r = test_support::run_process({QUISTAL_EXE, "--cvar", "interface.presetChosen=true"}, options);
  EXPECT_TRUE(restored) << "the window did not open";
  EXPECT_TRUE(screen.keys_ok) << screen.unanswered;
  EXPECT_NE(r.err.find("qstl: settings: restored tab=Audio key=audio.menuSounds focused=1"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.exit_code, 0) << test_support::ending(r) << "\n" << r.err;
}

}  // namespace
