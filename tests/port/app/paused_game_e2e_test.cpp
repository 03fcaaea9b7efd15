// The paused game under the menu bar and the settings window, as a user
// meets it in a window (Xvfb, lavapipe): the game runs on the boot disc,
// F1 opens the menu bar and pauses it, and its last picture stays on the
// screen under the translucent scrim instead of a cleared screen; the
// settings window, opened from the bar, lets it show through as well. The
// screens are kept as test-artifacts/paused_game_bar.png and
// paused_game_settings.png in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../../vesper/gpu/png_artifact.h"
#include "support/artifacts.h"
#include "support/disc_image_builder.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/scratch_dir.h"
#include "support/window_run.h"
#include "support/xvfb_server.h"

namespace {

using test_support::ProcessOptions;
using test_support::ProcessResult;
using test_support::Rgb;

constexpr int kWidth = 1280, kHeight = 1024;
// X keysyms.
constexpr unsigned long kF1 = 0xffbe, kLeft = 0xff51, kRight = 0xff53, kReturn = 0xff0d, kEscape = 0xff1b;

// The game's picture lies in the window's upper 960 rows; the bar and its
// "Paused" tag take the top 140, the settings window the middle. The band
// compared lies below the bar, on the left, where the settings window's
// panel leaves the screen dimmed only.
constexpr int kBandTop = 160, kBandBottom = 900, kBandRight = 90;

double band_mean(const std::vector<Rgb>& screen) {
  double sum = 0;
  int n = 0;
  for (int y = kBandTop; y < kBandBottom; ++y) {
    for (int x = 0; x < kBandRight; ++x) {
      const Rgb p = screen[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
      sum += p.r + p.g + p.b;
      ++n;
    }
  }
  return n > 0 ? sum / (3.0 * n) : 0;
}

// How many pixels of the band are the game's pixel of `game` under a
// translucent dark layer: darker, but by at most `most` of it, and not
// black. A cleared picture under the bar has none.
int dimmed_game_pixels(const std::vector<Rgb>& game, const std::vector<Rgb>& now, double least, double most) {
  int count = 0;
  for (int y = kBandTop; y < kBandBottom; ++y) {
    for (int x = 0; x < kBandRight; ++x) {
      const size_t i = static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
      const double before = game[i].r + game[i].g + game[i].b;
      const double after = now[i].r + now[i].g + now[i].b;
      if (before >= 60 && after >= before * (1 - most) && after <= before * (1 - least)) ++count;
    }
  }
  return count;
}

TEST(PausedGame, StaysVisibleUnderTheMenuBarAndTheSettingsWindow) {
  test_support::XvfbServer server(kWidth, kHeight);
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  test_support::ScratchDir scratch("quistal-paused-game");
  const std::string disc = (scratch.path() / "tufflet2.iso").string();
  test_support::write_file(disc, test_support::boot_disc_builder().build());
  ProcessOptions options = test_support::window_run_options(server, scratch.path());
  options.env_unset.push_back("QSTL_RESUME");

  std::vector<Rgb> game, bar, settings;
  bool pressed = true;
  auto press = [&](unsigned long key) {
    pressed = test_support::press_key(server.display(), key, kWidth / 2, kHeight - 20) && pressed;
  };
  // The screen once two grabs 300 ms apart show the band alike and unlike
  // `from`'s band (when given), at most `seconds` on; `drawn` asks for a
  // picture that is neither the white root nor the black of a cleared
  // frame.
  auto steady_screen = [&](int seconds, bool drawn, const std::vector<Rgb>* from, int rest_ms) {
    std::vector<Rgb> last = test_support::grab_screen(server.display(), kWidth, kHeight);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(rest_ms));
      std::vector<Rgb> now = test_support::grab_screen(server.display(), kWidth, kHeight);
      const bool same = !now.empty() && now.size() == last.size() && band_mean(now) == band_mean(last);
      last = std::move(now);
      if (!same || (drawn && test_support::drawn_pixels(last) <= kWidth * kHeight / 2)) continue;
      if (from == nullptr || from->size() != last.size() || band_mean(*from) != band_mean(last)) break;
    }
    return last;
  };
  // The screen once `shows` holds for it and it then rests; the last grab
  // when `seconds` pass first.
  auto shown_screen = [&](int seconds, const std::function<bool(const std::vector<Rgb>&)>& shows) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<Rgb> now = test_support::grab_screen(server.display(), kWidth, kHeight);
    while (!(now.size() == game.size() && shows(now)) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      now = test_support::grab_screen(server.display(), kWidth, kHeight);
    }
    if (!(now.size() == game.size() && shows(now))) return now;
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
    std::vector<Rgb> rested = steady_screen(static_cast<int>(left.count()) + 1, false, nullptr, 300);
    return shows(rested) ? rested : now;
  };
  ProcessResult r;
  std::thread program([&] {
    // "--play" boots straight into the game; a preset was chosen on an
    // earlier run, so no chooser covers it.
    r = test_support::run_process({QUISTAL_EXE, disc, "--play", "--cvar", "interface.presetChosen=true"}, options);
  });
  // The game's picture once its band has held still for a second: a
  // loaded host may draw no new frame of a booting game for 300 ms.
  game = steady_screen(150, true, nullptr, 1000);
  constexpr int kBand = (kBandBottom - kBandTop) * kBandRight;
  // The scrim lets 55 % of the picture through, the settings window's own
  // backdrop 55 % of that again. Each step waits (a guard of 90 s against a
  // hang) until the screen shows what the step checks, then for it to rest.
  const auto under_bar = [&](const std::vector<Rgb>& now) {
    return dimmed_game_pixels(game, now, 0.3, 0.6) > kBand * 9 / 10;
  };
  const auto under_settings = [&](const std::vector<Rgb>& now) {
    return dimmed_game_pixels(game, now, 0.55, 0.85) > kBand * 9 / 10;
  };
  press(kF1);
  bar = shown_screen(90, under_bar);
  // Settings is the bar's second tab.
  press(kRight);
  press(kReturn);
  settings = shown_screen(90, under_settings);
  // Back to the bar on Resume, then round its start to its last tab,
  // Quit.
  press(kEscape);
  shown_screen(90, under_bar);
  press(kLeft);
  press(kReturn);
  program.join();

  if (!bar.empty()) {
    EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path("paused_game_bar.png"), bar, kWidth, kHeight));
  }
  if (!settings.empty()) {
    EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path("paused_game_settings.png"), settings, kWidth, kHeight));
  }
  ASSERT_TRUE(pressed) << "could not press the keys";
  ASSERT_GT(test_support::drawn_pixels(game), static_cast<size_t>(kWidth * kHeight / 2))
      << "the game drew nothing\n" << test_support::text_tail(r.err);
  EXPECT_GT(dimmed_game_pixels(game, bar, 0.3, 0.6), kBand * 9 / 10) << "the paused game is gone under the bar";
  EXPECT_GT(dimmed_game_pixels(game, settings, 0.55, 0.85), kBand * 9 / 10)
      << "the paused game is gone under the settings window";
  EXPECT_EQ(r.exit_code, 0) << test_support::ending(r) << "\n" << test_support::text_tail(r.err);
}

}  // namespace
