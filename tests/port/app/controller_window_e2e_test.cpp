// The controller window reached from the program on a display (Xvfb,
// lavapipe) with a scratch data folder, driven by the virtual gamepad of
// the test input script alone: Settings → Input → "Configure Controllers"
// opens the window, the pad gives itself to Player 2 and a capture on
// Player 2's Buttons page takes its east button for A. The screen is kept
// as test-artifacts/controller_window.png; after the program ends with 0
// the pad's controller file in the scratch controllers folder holds the new
// binding. Every pad step is sent once the screen has answered the last
// one, so a slow machine only makes the run longer.
#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_iostream.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../vesper/gpu/png_artifact.h"
#include "support/artifacts.h"
#include "support/live_pad.h"
#include "support/process.h"
#include "support/scratch_dir.h"
#include "support/screen_waits.h"
#include "support/xvfb_server.h"
#include "vesper/input/binding_files.h"
#include "vesper/input/pad_types.h"

namespace {

using test_support::drawn_pixels;
using test_support::ProcessOptions;
using test_support::ProcessResult;
using test_support::Rgb;

constexpr int kWidth = 1280, kHeight = 1024;
constexpr uint16_t kPadA = 0x0100;  // the console pad's A in a binding's bit

void keep_screen(const char* name, const std::vector<Rgb>& pixels) {
  if (pixels.empty()) return;
  const auto artefact = test_support::artifact_path(name);
  EXPECT_TRUE(vesper::test::write_png(artefact, pixels, kWidth, kHeight)) << artefact;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The first file below `folder` whose name ends in `suffix`.
std::optional<std::filesystem::path> find_file(const std::filesystem::path& folder, const std::string& suffix) {
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return it->path();
    }
  }
  return std::nullopt;
}

// "controller_ports.dat" below `folder`, empty when there is none.
std::string ports_file(const std::filesystem::path& folder) {
  const auto path = find_file(folder, "controller_ports.dat");
  return path ? read_file(*path) : std::string();
}

// The host button the file binds to the console pad's A for `port`, or -2
// when there is no readable file.
int host_button_for_a(const std::filesystem::path& folder, int port) {
  const auto path = find_file(folder, ".controller");
  if (!path) return -2;
  SDL_IOStream* stream = SDL_IOFromFile(path->string().c_str(), "rb");
  if (stream == nullptr) return -2;
  vesper::input::ControllerRecord record;
  vesper::input::read_controller_file(stream, record, port, path->string());
  SDL_CloseIO(stream);
  for (const vesper::input::ButtonBinding& b : record.buttons) {
    if (b.bit == kPadA) return b.host;
  }
  return -2;
}

TEST(ControllerWindow, ThePadOpensItFromTheSettingsGivesItselfToPlayerTwoAndBindsEastToA) {
  test_support::ScratchDir scratch("quistal-controller-window");
  const std::filesystem::path data = scratch.path() / "data";
  const std::filesystem::path runtime = scratch.path() / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  test_support::LivePad pad(scratch.path() / "pad.txt");
  test_support::XvfbServer server(kWidth, kHeight);
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  const test_support::ScreenWatch watch(server.display(), kWidth, kHeight);

  ProcessOptions options;
  options.env_set = {{"SDL_AUDIO_DRIVER", "dummy"},
                     {"XDG_DATA_HOME", data.string()},
                     {"XDG_RUNTIME_DIR", runtime.string()},
                     {"DISPLAY", server.display()},
                     {"QSTL_ALLOW_CPU_ADAPTER", "1"},
                     {"QSTL_UPDATE_MOCK", "uptodate"},
                     {"QSTL_TEST_INPUT", pad.path().string()}};
  options.env_unset = {"QSTL_DISC", "SDL_VIDEO_DRIVER", "WAYLAND_DISPLAY", "QSTL_UI_GALLERY", "QSTL_RESUME"};
  options.timeout_seconds = 290;

  std::vector<Rgb> menu, shot;
  std::string missed;  // the first step the screen did not answer
  std::string ports_before;
  int bound = -2;
  options.while_output_held = [&] {
    menu = watch.rest(90, test_support::kSettleMs, 50'000);
    std::vector<Rgb> screen = menu;
    auto step = [&](const char* button, const char* what) {
      if (!missed.empty()) return;
      pad.tap(button);
      std::vector<Rgb> now = watch.change_from(screen, 40);
      if (now.empty()) {
        missed = what;
        keep_screen("controller_window_missed.png", watch.grab());
        return;
      }
      screen = std::move(now);
    };
    // A closing window is gone once the screen shows again, pixel for
    // pixel, what it showed before the window opened. Waiting on any change
    // and a rest cannot tell: on a loaded host two grabs a rest apart can
    // fall between two frames of the closing window, and the next press
    // then goes to the window (east for the settings window, down and
    // south to its rows) rather than to the menu, which never quits.
    auto back_to = [&](const char* lines, const std::vector<Rgb>& shown, const char* what) {
      if (!missed.empty()) return;
      pad.send(lines);
      std::vector<Rgb> now = watch.shows(shown, 60);
      if (now.empty()) {
        missed = what;
        keep_screen("controller_window_missed.png", watch.grab());
        return;
      }
      screen = std::move(now);
    };
    // The start menu: Play, Multiplayer, Mods, Settings, Quit.
    for (const char* what : {"down to Multiplayer", "down to Mods", "down to Settings"}) step("dpad_down", what);
    const std::vector<Rgb> on_settings = screen;
    step("south", "Settings opens the settings window");
    step("right_shoulder", "the Video tab");
    step("right_shoulder", "the Input tab");
    step("dpad_down", "down to Configure Controllers");
    const std::vector<Rgb> on_configure = screen;
    step("south", "Configure Controllers opens the controller window");
    // Player 2's tab, into its device page and onto the pad's option,
    // which moves the pad from Player 1 to Player 2.
    ports_before = ports_file(data);
    step("right_shoulder", "Player 2's tab");
    step("dpad_down", "down to the page list");
    step("dpad_right", "into the device page");
    step("dpad_down", "down to the pad's option");
    step("south", "the pad's option picks it");
    // Back to the page list (Controller), past Keyboard to Buttons, onto its
    // first row (A).
    step("dpad_left", "back to the page list");
    step("dpad_down", "down to Keyboard");
    step("dpad_down", "down to Buttons");
    step("dpad_right", "onto A's row");
    if (!missed.empty()) return;
    // South starts the capture on A's row, which arms once south is
    // released; then east is captured. The frames between count the
    // program's own frames, so their order holds however slowly it draws;
    // east comes as few frames after the capture starts as arming allows,
    // since the capture gives up after five seconds of the host's time and
    // a loaded host may draw a frame in a good part of a second.
    pad.send("+0 press south\n+2 release south\n+4 press east\n+7 release east\n");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline &&
           (bound = host_button_for_a(data, 1)) != SDL_GAMEPAD_BUTTON_EAST) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (bound != SDL_GAMEPAD_BUTTON_EAST) {
      missed = "the capture of east";
      keep_screen("controller_window_missed.png", watch.grab());
      return;
    }
    screen = watch.rest(20);
    shot = screen;
    // East closes the controller window, east again the settings window;
    // down from Settings reaches Quit.
    // The captured east's release is still due three frames after the
    // press that wrote the file, and a loaded host's frames are slow
    // enough for this to be read before it; a press then would find east
    // still held and be lost. Four frames on, this press comes after it.
    back_to("+4 press east\n+6 release east\n", on_configure, "east closes the controller window");
    back_to("+0 press east\n+2 release east\n", on_settings, "east closes the settings window");
    step("dpad_down", "down to Quit");
    pad.tap("south");
  };
  const ProcessResult result = test_support::run_process(
      {QUISTAL_EXE, "--cvar", "interface.presetChosen=true", "--cvar", "interface.liveBackground=false"}, options);
  keep_screen("controller_window.png", shot);
  ASSERT_GT(drawn_pixels(menu), 50'000u) << "nothing showed\n" << result.err;
  EXPECT_EQ(missed, "") << "the screen did not answer this step\n" << result.err;
  EXPECT_NE(ports_file(data), ports_before) << "picking the pad for Player 2 did not rewrite controller_ports.dat";
  EXPECT_EQ(result.exit_code, 0) << test_support::ending(result) << "\n" << result.err;
  // After the run the file still binds east to A on Player 2's port.
  EXPECT_EQ(host_button_for_a(data, 1), SDL_GAMEPAD_BUTTON_EAST) << result.err;
}

}  // namespace
