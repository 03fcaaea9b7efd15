// The mods window reached from the program on a display (Xvfb, lavapipe)
// with a scratch data folder, driven by the virtual gamepad of the test
// input script: the start menu's "Mods" opens the mods window over three
// mods and the pad moves the first one down, which rewrites
// "load_order.txt". The screen is kept as test-artifacts/mods_window.png.
// Every pad step is sent once the screen (or the file) has answered the
// last one, so a slow machine only makes the run longer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../../vesper/gpu/png_artifact.h"
#include "support/artifacts.h"
#include "support/live_pad.h"
#include "support/mod_tree_writer.h"
#include "support/process.h"
#include "support/scratch_dir.h"
#include "support/screen_waits.h"
#include "support/xvfb_server.h"

namespace {

using test_support::drawn_pixels;
using test_support::ProcessOptions;
using test_support::ProcessResult;
using test_support::Rgb;

constexpr int kWidth = 1280, kHeight = 1024;

void keep_screen(const char* name, const std::vector<Rgb>& pixels) {
  if (pixels.empty()) return;
  const auto artefact = test_support::artifact_path(name);
  EXPECT_TRUE(vesper::test::write_png(artefact, pixels, kWidth, kHeight)) << artefact;
}

TEST(ModsWindow, TheStartMenusModsEntryOpensTheListAndThePadMovesAModDown) {
  test_support::ScratchDir scratch("quistal-mods-window");
  const std::filesystem::path mods = scratch.path() / "data" / "qstl" / "mods";
  for (const char* id : {"alpha", "beta", "gamma"}) {
    test_support::write_mod(mods / id, id, "1.0.0", {{std::string("files/sys/") + id + ".txt", id}});
  }
  test_support::write_load_order(mods, {"alpha", "beta", "gamma"});
  auto read_order = [&] {
    std::ifstream in(mods / "load_order.txt", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const std::string before = read_order();
  const std::filesystem::path runtime = scratch.path() / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  test_support::LivePad pad(scratch.path() / "pad.txt");
  test_support::XvfbServer server(kWidth, kHeight);
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  const test_support::ScreenWatch watch(server.display(), kWidth, kHeight);
  ProcessOptions options;
  options.env_set = {{"SDL_AUDIO_DRIVER", "dummy"},
                     {"XDG_DATA_HOME", (scratch.path() / "data").string()},
                     {"XDG_RUNTIME_DIR", runtime.string()},
                     {"DISPLAY", server.display()},
                     {"QSTL_ALLOW_CPU_ADAPTER", "1"},
                     {"QSTL_TEST_INPUT", pad.path().string()}};
  options.env_unset = {"QSTL_DISC", "SDL_VIDEO_DRIVER", "WAYLAND_DISPLAY", "QSTL_UI_GALLERY", "QSTL_NO_MODS",
                       "QSTL_MODS_DIR", "QSTL_RESUME"};
  options.timeout_seconds = 290;

  std::vector<Rgb> menu, shot;
  std::string missed;  // the first step the screen did not answer
  options.while_output_held = [&] {
    menu = watch.rest(90, test_support::kSettleMs, 50'000);
    std::vector<Rgb> screen = menu;
    auto step = [&](const char* button, const char* what, int rest_ms = test_support::kSettleMs) {
      if (!missed.empty()) return;
      pad.tap(button);
      std::vector<Rgb> now = watch.change_from(screen, 40, 0, rest_ms);
      if (now.empty()) {
        missed = what;
        keep_screen("mods_window_missed.png", watch.grab());
        return;
      }
      screen = std::move(now);
    };
    // The start menu: Play, Multiplayer, Mods, Settings, Quit.
    step("dpad_down", "down to Multiplayer");
    step("dpad_down", "down to Mods");
    // The window shows the folder's scan once it comes: wait for a longer
    // rest before the next step.
    step("south", "Mods opens the mods window", 1500);
    // Past the folder button to alpha's row, into its page, down to "Move
    // Down".
    step("dpad_down", "down to the folder button");
    step("dpad_down", "down to alpha's row");
    step("dpad_right", "into alpha's page");
    step("dpad_down", "down to Move Up");
    step("dpad_down", "down to Move Down");
    if (!missed.empty()) return;
    pad.tap("south");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (read_order() == before && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (read_order() == before) {
      missed = "Move Down rewrites load_order.txt";
      keep_screen("mods_window_missed.png", watch.grab());
      return;
    }
    screen = watch.rest(20);
    shot = screen;
    // East closes the window on the Mods entry; Quit lies two below it.
    step("east", "east closes the mods window");
    step("dpad_down", "down to Settings");
    step("dpad_down", "down to Quit");
    pad.tap("south");
  };
  const ProcessResult result = test_support::run_process(
      {QUISTAL_EXE, "--cvar", "interface.presetChosen=true", "--cvar", "interface.liveBackground=false"}, options);
  keep_screen("mods_window.png", shot);
  ASSERT_GT(drawn_pixels(menu), 50'000u) << "nothing showed\n" << result.err;
  EXPECT_EQ(missed, "") << "the screen did not answer this step\n" << result.err;
  EXPECT_EQ(read_order(),
            "# Quistal mod load order: top = lowest priority, bottom = highest. \"-\" turns a mod off.\n"
            "beta\nalpha\ngamma\n")
      << result.err;
  EXPECT_EQ(result.exit_code, 0) << test_support::ending(result) << "\n" << result.err;
}

}  // namespace
