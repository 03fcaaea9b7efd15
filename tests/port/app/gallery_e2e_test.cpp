// The design gallery reached from the program: on a display (Xvfb,
// lavapipe) QSTL_UI_GALLERY opens it over the start menu; the virtual
// gamepad of the input script steps its tabs with the shoulder buttons and
// presses "Overlay Samples" with the south button, XTest keys step and
// close it, and the menu size set on its Interface tab is saved. The
// screens are kept as test-artifacts/gallery_controls.png and
// gallery_overlay_samples.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "../../vesper/gpu/png_artifact.h"
#include "support/artifacts.h"
#include "support/live_pad.h"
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
constexpr unsigned long kDown = 0xff54, kRight = 0xff53, kReturn = 0xff0d, kEscape = 0xff1b, kPageDown = 0xff56,
                        kPageUp = 0xff55;

struct Region {
  int x0, y0, x1, y1;
};
// The whole screen, the gallery's page below its tab bar, and where the
// overlay sample's toasts stand (the top right corner).
constexpr Region kScreen{0, 0, kWidth, kHeight};
constexpr Region kPage{kWidth / 10, kHeight / 5, kWidth * 9 / 10, kHeight * 9 / 10};
constexpr Region kToasts{kWidth * 2 / 3, 0, kWidth, kHeight / 4};
// Where a key's answer shows and nothing moves by itself: the left of the
// page from its first row down, below the overlay sample's menu bar (its
// clock and frame counter) and left of the toasts (their countdown bars and
// fading).
constexpr Region kKeys{kWidth / 20, 160, kWidth * 2 / 3, kHeight * 9 / 10};
// The page below the toasts' corner: a new tab shows here, and nothing in it
// moves by itself.
constexpr Region kTabPage{kWidth / 10, kHeight / 4, kWidth * 9 / 10, kHeight * 9 / 10};
// Where "Overlay Samples" stands on the Buttons tab.
constexpr int kOverlaySamplesX = 340, kOverlaySamplesY = 326;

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

TEST(Gallery, OpensOverTheStartMenuAndTakesPadAndKeys) {
  test_support::XvfbServer server(kWidth, kHeight);
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  test_support::ScratchDir scratch("quistal-gallery");
  const std::filesystem::path runtime = scratch.path() / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  // The gamepad, stepped as the screens answer.
  test_support::LivePad pad(scratch.path() / "pad.txt");
  ProcessOptions options;
  options.env_set = {{"SDL_AUDIO_DRIVER", "dummy"},
                     {"XDG_DATA_HOME", (scratch.path() / "data").string()},
                     {"XDG_RUNTIME_DIR", runtime.string()},
                     {"DISPLAY", server.display()},
                     {"QSTL_ALLOW_CPU_ADAPTER", "1"},
                     {"QSTL_UI_GALLERY", "1"},
                     {"QSTL_TEST_INPUT", pad.path().string()},
                     // The menu's update check stays off the network.
                     {"QSTL_UPDATE_MOCK", "uptodate"}};
  options.env_unset = {"QSTL_DISC", "SDL_VIDEO_DRIVER", "WAYLAND_DISPLAY"};
  options.timeout_seconds = 240;

  std::vector<Rgb> controls, buttons, samples;
  size_t drawn = 0, buttons_change = 0, samples_change = 0, feedback_change = 0, back_change = 0;
  bool keys_ok = true;
  auto grab = [&] { return test_support::grab_screen(server.display(), kWidth, kHeight); };
  // The screen once `region` looks the same on two grabs a settling time
  // apart.
  auto steady = [&](int seconds, Region region) {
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
  };
  // The screen once `region` differs from `from` by more than `pixels`.
  auto changed_from = [&](const std::vector<Rgb>& from, Region region, size_t pixels, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<Rgb> now = grab();
    while (std::chrono::steady_clock::now() < deadline && changes(from, now, region) <= pixels) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      now = grab();
    }
    return now;
  };
  // Presses `key` and returns the screen once `region` differs from
  // `before` by more than `pixels` and has settled; a key the screen did not
  // answer within the guard's time is named in `unanswered`. A key that
  // changes the tab waits for the new tab's page itself, not only for the
  // first change in `region`: on a loaded host the tab bar can be drawn a
  // frame before the page below it.
  std::string unanswered;
  auto press = [&](unsigned long key, const std::vector<Rgb>& before, Region region, size_t pixels,
                   const char* what, bool new_tab = false) {
    keys_ok = test_support::press_key(server.display(), key, kWidth / 2, kHeight - 8) && keys_ok;
    if (changes(before, changed_from(before, region, pixels, 60), region) <= pixels) {
      unanswered += what + std::string("; ");
    }
    if (new_tab && changes(before, changed_from(before, kTabPage, pixels, 60), kTabPage) <= pixels) {
      unanswered += what + std::string(" (its page); ");
    }
    return steady(10, region);
  };
  options.while_output_held = [&] {
    controls = steady(60, kScreen);
    drawn = drawn_pixels(controls);
    // The pad's right shoulder turns from Controls to "Buttons".
    pad.tap("right_shoulder");
    buttons = changed_from(controls, kPage, 5'000, 90);
    buttons = steady(10, kPage);
    buttons_change = changes(controls, buttons, kPage);
    // Focus "Overlay Samples" with a press that drags off it (no click),
    // then the pad's south button presses it, some frames after the
    // program has taken the pointer's moves.
    keys_ok = test_support::drag_pointer(server.display(), kOverlaySamplesX, kOverlaySamplesY, kOverlaySamplesX,
                                         kOverlaySamplesY + 200) &&
              keys_ok;
    pad.send("+10 press south\n+12 release south\n");
    samples = changed_from(buttons, kToasts, 2'000, 90);
    samples = steady(10, kToasts);
    samples_change = changes(controls, samples, kToasts);
    // Page Down and Page Up step the tabs; Interface's menu size goes up.
    const std::vector<Rgb> feedback = press(kPageDown, samples, kKeys, 5'000, "Page Down to Feedback", true);
    feedback_change = changes(samples, feedback, kPage);
    const std::vector<Rgb> back = press(kPageUp, feedback, kKeys, 5'000, "Page Up to Buttons", true);
    back_change = changes(feedback, back, kPage);
    std::vector<Rgb> now = press(kPageDown, back, kKeys, 5'000, "Page Down to Feedback again", true);
    now = press(kPageDown, now, kKeys, 5'000, "Page Down to Interface", true);
    now = press(kDown, now, kKeys, 0, "Down to the menu size");
    now = press(kRight, now, kKeys, 0, "Right to 105");
    now = press(kRight, now, kKeys, 0, "Right to 110");
    // Escape closes the gallery; Quit is the last of the start menu's
    // five entries.
    now = press(kEscape, now, kKeys, 5'000, "Escape out of the gallery");
    now = press(kDown, now, kKeys, 0, "Down to Multiplayer");
    now = press(kDown, now, kKeys, 0, "Down to Mods");
    now = press(kDown, now, kKeys, 0, "Down to Settings");
    now = press(kDown, now, kKeys, 0, "Down to Quit");
    keys_ok = test_support::press_key(server.display(), kReturn, kWidth / 2, kHeight - 8) && keys_ok;
  };
  const ProcessResult r = test_support::run_process({QUISTAL_EXE, "--cvar", "interface.presetChosen=true"}, options);
  for (const auto& [name, pixels] : {std::pair{"gallery_controls.png", &controls},
                                     std::pair{"gallery_overlay_samples.png", &samples}}) {
    if (!pixels->empty()) {
      const auto artefact = test_support::artifact_path(name);
      EXPECT_TRUE(vesper::test::write_png(artefact, *pixels, kWidth, kHeight)) << artefact;
    }
  }
  EXPECT_GT(drawn, 50'000u) << "nothing showed\n" << r.err;
  EXPECT_TRUE(keys_ok) << "could not send the keys or the pointer";
  EXPECT_EQ(unanswered, "") << "the screen did not answer these keys";
  EXPECT_GT(buttons_change, 5'000u) << "the shoulder button did not change the tab";
  EXPECT_GT(samples_change, 2'000u) << "the two screens do not differ where the toasts stand";
  EXPECT_GT(feedback_change, 5'000u) << "Page Down did not change the tab";
  EXPECT_GT(back_change, 5'000u) << "Page Up did not change the tab";
  EXPECT_EQ(r.exit_code, 0) << test_support::ending(r) << "\n" << r.err;
  // The changed menu size is in the settings file, and no temporary file
  // is left beside it.
  std::filesystem::path settings_file;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path() / "data")) {
    if (entry.path().filename() == "config.json") settings_file = entry.path();
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
  ASSERT_FALSE(settings_file.empty()) << "no settings file\n" << r.err;
  std::ifstream file(settings_file);
  const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find("\"interface.uiScale\": 110"), std::string::npos) << saved;
}

}  // namespace
