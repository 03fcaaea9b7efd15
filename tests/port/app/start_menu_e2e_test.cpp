// The start menu as a user without a disc meets it: on a display (Xvfb,
// lavapipe) the program draws the menu in its window, the arrow keys move
// its focus and it leaves with exit code 0 when the user chooses Quit with
// the keyboard. The screen is saved as
// test-artifacts/start_menu_screenshot.png in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "../../vesper/gpu/png_artifact.h"
#include "support/artifacts.h"
#include "support/process.h"
#include "support/scratch_dir.h"
#include "support/screen_waits.h"
#include "support/window_run.h"
#include "support/xvfb_server.h"

namespace {

using test_support::ProcessOptions;
using test_support::ProcessResult;
using test_support::Rgb;
using test_support::drawn_pixels;

constexpr int kWidth = 1280, kHeight = 1024;
constexpr unsigned long kDown = 0xff54, kReturn = 0xff0d;  // X keysyms

// Pixels neither the white root nor the black of an empty frame: what the
// menu drew.
// Pixels that differ between two screens in the menu list (the left third
// of the upper half, where the entries and their focus highlight are; the
// animated backdrop lies to the right and below).
size_t menu_changes(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  size_t changed = 0;
  for (int y = kHeight / 5; y < kHeight / 2; ++y) {
    for (int x = 0; x < kWidth / 2; ++x) {
      const size_t i = static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
      changed += a[i] == b[i] ? 0 : 1;
    }
  }
  return changed;
}

TEST(StartMenu, ShowsKeysMoveFocusQuitExits) {
  test_support::XvfbServer server(kWidth, kHeight);
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  test_support::ScratchDir scratch("quistal-start-menu");
  ProcessOptions options = test_support::window_run_options(server, scratch.path());
  // A guard against a hang: every step waits for the screen's answer.
  options.timeout_seconds = 360;
  std::vector<Rgb> settled, first_down, second_down;
  size_t drawn = 0;
  bool pressed = false;
  // Waits until the menu list looks the same on two screens `rest_ms`
  // apart (its transitions have ended), at most `seconds`.
  auto steady_screen = [&](int seconds, int rest_ms = test_support::kSettleMs) {
    std::vector<Rgb> last = test_support::grab_screen(server.display(), kWidth, kHeight);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(rest_ms));
      std::vector<Rgb> now = test_support::grab_screen(server.display(), kWidth, kHeight);
      const bool same = !now.empty() && menu_changes(last, now) == 0 && drawn_pixels(now) > 50'000;
      last = std::move(now);
      if (same) break;
    }
    return last;
  };
  // Waits until the menu list has moved away from `before` (the focus has
  // answered a key) and then rests; the last screen when `seconds` pass
  // first. Two alike screens alone cannot tell a finished answer from a
  // loaded host that has not drawn the key's frame yet.
  auto answered_screen = [&](const std::vector<Rgb>& before, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<Rgb> now = test_support::grab_screen(server.display(), kWidth, kHeight);
    while (menu_changes(before, now) <= 500 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      now = test_support::grab_screen(server.display(), kWidth, kHeight);
    }
    if (menu_changes(before, now) <= 500) return now;
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
    return steady_screen(static_cast<int>(left.count()) + 1);
  };
  auto press = [&](unsigned long key) {
    return test_support::press_key(server.display(), key, kWidth / 2, kHeight - 20);
  };
  options.while_output_held = [&] {
    // The menu comes up with an intro animation; wait for it to settle
    // (a loaded host may draw no frame of it for a good part of a second).
    settled = steady_screen(90, 2000);
    drawn = drawn_pixels(settled);
    // Play is focused; Quit is the last of five entries (Play,
    // Multiplayer, Mods, Settings, Quit).
    pressed = press(kDown);
    first_down = answered_screen(settled, 60);
    pressed = pressed && press(kDown);
    second_down = answered_screen(first_down, 60);
    std::vector<Rgb> screen = second_down;
    for (int i = 0; i < 2; ++i) {
      pressed = pressed && press(kDown);
      screen = answered_screen(screen, 60);
    }
    pressed = pressed && press(kReturn);
  };
  // A preset was chosen on an earlier run, so no chooser covers the menu.
  const ProcessResult r = test_support::run_process({QUISTAL_EXE, "--cvar", "interface.presetChosen=true"}, options);
  const auto artefact = test_support::artifact_path("start_menu_screenshot.png");
  if (!settled.empty()) {
    EXPECT_TRUE(vesper::test::write_png(artefact, settled, kWidth, kHeight)) << artefact;
  }
  EXPECT_GT(drawn, 50'000u) << "the start menu did not show\n" << r.err;
  EXPECT_TRUE(pressed) << "could not press the keys";
  EXPECT_GT(menu_changes(settled, first_down), 500u) << "Down did not move the focus";
  EXPECT_GT(menu_changes(first_down, second_down), 500u) << "a second Down did not move the focus";
  EXPECT_EQ(r.exit_code, 0) << test_support::ending(r) << "\n" << r.err;
  EXPECT_EQ(r.err.find("launcher UI unavailable"), std::string::npos) << r.err;
}

}  // namespace
