// The start menu starts the automatic update check once per run, and only
// once a preset was chosen: the program on a display (Xvfb, lavapipe) with
// the mocked failing check prints its failure line once, and prints nothing
// of the check while the first-run chooser is still due.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/error_output_watch.h"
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
constexpr const char* kFailureLine = "qstl: update check: mocked failure\n";

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(UpdateCheck, RunsOncePerRunOnlyAfterAPresetWasChosen) {
  test_support::XvfbServer server(kWidth, kHeight);
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  for (bool chosen : {true, false}) {
    SCOPED_TRACE(chosen ? "preset chosen" : "first run");
    test_support::ScratchDir scratch(chosen ? "quistal-update-chosen" : "quistal-update-first");
    ProcessOptions options = test_support::window_run_options(server, scratch.path(), "fail");
    // The first run is ended by the time limit: its chooser takes the keys.
    options.timeout_seconds = chosen ? 75 : 30;
    size_t drawn = 0;
    test_support::ErrorOutputWatch err;
    options.on_error_output = err.callback();
    const test_support::ScreenWatch watch(server.display(), kWidth, kHeight);
    bool quit_answered = true;
    options.while_output_held = [&] {
      drawn = drawn_pixels(watch.rest(25, test_support::kSettleMs, 50'000));
      if (chosen) {
        // The check has run once its line shows; many frames run after it
        // while the keys go to Quit, the last of the five entries, each
        // once the screen has answered the last.
        err.wait_for(kFailureLine, 60);
        std::vector<Rgb> screen = watch.grab();
        for (unsigned long key : {kDown, kDown, kDown, kDown}) {
          test_support::press_key(server.display(), key, kWidth / 2, kHeight - 20);
          std::vector<Rgb> now = watch.change_from(screen, 60);
          if (now.empty()) quit_answered = false;
          screen = now.empty() ? watch.grab() : std::move(now);
        }
        test_support::press_key(server.display(), kReturn, kWidth / 2, kHeight - 20);
      }
    };
    const std::string cvar = std::string("interface.presetChosen=") + (chosen ? "true" : "false");
    const ProcessResult r = test_support::run_process({QUISTAL_EXE, "--cvar", cvar}, options);
    EXPECT_GT(drawn, 50'000u) << "the start menu did not show\n" << r.err;
    EXPECT_TRUE(quit_answered) << "the menu did not answer the keys to Quit";
    EXPECT_EQ(count_of(r.err, kFailureLine), chosen ? 1u : 0u) << r.err;
    EXPECT_EQ(count_of(r.err, "qstl: update check:"), chosen ? 1u : 0u) << r.err;
  }
}

}  // namespace
