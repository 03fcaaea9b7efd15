// The mods window reached from the program on a display (Xvfb, lavapipe)
// with a scratch data folder, driven by the virtual gamepad of the test
// input script: the start menu's "Mods" opens the mods window over three
// mods and the pad moves the first one down, which rewrites
// "load_order.txt". The screen is kept as test-artifacts/mods_window.png.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../../vesper/gpu/png_artifact.h"
#include "support/artifacts.h"
#include "support/mod_tree_writer.h"
#include "support/process.h"
#include "support/scratch_dir.h"
#include "support/xvfb_server.h"

namespace {

using test_support::ProcessOptions;
using test_support::ProcessResult;
using test_support::Rgb;
using test_support::drawn_pixels;
using test_support::changed_pixels;

constexpr int kWidth = 1280, kHeight = 1024;
constexpr unsigned long kDown = 0xff54, kReturn = 0xff0d, kEscape = 0xff1b;  // X keysyms

struct ProgramRun {
  ProcessResult result;
  std::vector<Rgb> menu, shot;
  bool keys_ok = true;
};

// Runs the program with its data folder under `scratch`, the pad script and
// the relaunch position given (none when empty). Once the menu has settled
// and `done` tells that the pad's steps took effect, the screen is kept when
// it rests; then `keys` run, each followed by its wait.
ProgramRun run_program(const std::filesystem::path& scratch, const std::string& resume, const std::string& pad_script,
                       const std::function<bool()>& done, const std::vector<std::pair<unsigned long, int>>& keys) {
  ProgramRun run;
  const std::filesystem::path runtime = scratch / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  const std::filesystem::path pad = scratch / "pad.txt";
  std::ofstream(pad) << pad_script;

  test_support::XvfbServer server(kWidth, kHeight);
  if (!server.ok()) return run;
  ProcessOptions options;
  options.env_set = {{"SDL_AUDIO_DRIVER", "dummy"},
                     {"XDG_DATA_HOME", (scratch / "data").string()},
                     {"XDG_RUNTIME_DIR", runtime.string()},
                     {"DISPLAY", server.display()},
                     {"QSTL_ALLOW_CPU_ADAPTER", "1"},
                     {"QSTL_TEST_INPUT", pad.string()}};
  if (!resume.empty()) options.env_set["QSTL_RESUME"] = resume;
  options.env_unset = {"QSTL_DISC", "SDL_VIDEO_DRIVER", "WAYLAND_DISPLAY", "QSTL_UI_GALLERY", "QSTL_NO_MODS",
                       "QSTL_MODS_DIR"};
  options.timeout_seconds = 300;
  auto grab = [&] { return test_support::grab_screen(server.display(), kWidth, kHeight); };
  options.while_output_held = [&] {
    // The menu once it rests.
    std::vector<Rgb> last = grab();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      std::vector<Rgb> now = grab();
      const bool same = !now.empty() && changed_pixels(last, now) == 0 && drawn_pixels(now) > 50'000;
      last = std::move(now);
      if (same) break;
    }
    run.menu = last;
    // The pad's steps have done their work (frames come slowly on a busy
    // machine); the screen is kept once it rests for 4 s.
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(220);
    while (std::chrono::steady_clock::now() < deadline && !done()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    last = grab();
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline &&
           std::chrono::steady_clock::now() - since < std::chrono::seconds(4)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      std::vector<Rgb> now = grab();
      if (now.empty() || changed_pixels(last, now) != 0) since = std::chrono::steady_clock::now();
      last = std::move(now);
    }
    run.shot = last;
    for (const auto& [key, wait_ms] : keys) {
      run.keys_ok = test_support::press_key(server.display(), key, kWidth - 8, kHeight / 2) && run.keys_ok;
      std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
    }
  };
  run.result = test_support::run_process(
      {QUISTAL_EXE, "--cvar", "interface.presetChosen=true", "--cvar", "interface.liveBackground=false"}, options);
  return run;
}

void keep_screen(const char* name, const std::vector<Rgb>& pixels) {
  if (pixels.empty()) return;
  const auto artefact = test_support::artifact_path(name);
  EXPECT_TRUE(vesper::test::write_png(artefact, pixels, kWidth, kHeight)) << artefact;
}

// Pad steps two frames long, one every 20 frames from `first` (the menu
// settles well before frame 360, six seconds at 60 Hz).
std::string steps(uint32_t first, const std::vector<std::string>& buttons) {
  std::string script;
  uint32_t frame = first;
  for (const std::string& b : buttons) {
    script += std::to_string(frame) + " press " + b + "\n" + std::to_string(frame + 2) + " release " + b + "\n";
    frame += 20;
  }
  return script;
}

TEST(ModsWindow, TheStartMenusModsEntryOpensTheListAndThePadMovesAModDown) {
  test_support::ScratchDir scratch("quistal-mods-window");
  const std::filesystem::path mods = scratch.path() / "data" / "qstl" / "mods";
  for (const char* id : {"alpha", "beta", "gamma"}) {
    test_support::write_mod(mods / id, id, "1.0.0", {{std::string("files/sys/") + id + ".txt", id}});
  }
  test_support::write_load_order(mods, {"alpha", "beta", "gamma"});
  // Down twice (past Multiplayer) and south open "Mods"; down twice passes
  // the folder button to alpha's row, right enters its page, down twice
  // reach "Move Down" and south presses it. Escape closes the window on the
  // Mods entry; Quit lies two entries below it.
  const std::string pad =
      steps(360, {"dpad_down", "dpad_down", "south", "dpad_down", "dpad_down", "dpad_right", "dpad_down", "dpad_down", "south"});
  auto read_order = [&] {
    std::ifstream in(mods / "load_order.txt", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const std::string before = read_order();
  const ProgramRun run =
      run_program(scratch.path(), "", pad, [&] { return read_order() != before; },
                  {{kEscape, 3000}, {kDown, 1500}, {kDown, 1500}, {kReturn, 1500}});
  keep_screen("mods_window.png", run.shot);
  ASSERT_GT(drawn_pixels(run.menu), 50'000u) << "nothing showed\n" << run.result.err;
  EXPECT_TRUE(run.keys_ok);
  const std::string order = read_order();
  EXPECT_EQ(order,
            "# Quistal mod load order: top = lowest priority, bottom = highest. \"-\" turns a mod off.\n"
            "beta\nalpha\ngamma\n")
      << run.result.err;
  EXPECT_EQ(run.result.exit_code, 0) << test_support::ending(run.result) << "\n" << run.result.err;
}

}  // namespace
