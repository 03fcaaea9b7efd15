// The online window reached from the program: on a display (Xvfb,
// lavapipe) "Multiplayer" on the start menu opens the online window; with
// no lobby server its home shows the no-server page whose "Open Settings"
// opens the settings window over it, and with "--server" the join form
// shows; Escape closes the windows and Quit ends the program with 0. The
// screens are kept as test-artifacts/online_home.png and online_join.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../../vesper/gpu/png_artifact.h"
#include "support/artifacts.h"
#include "support/lobby_test_server.h"
#include "support/process.h"
#include "support/scratch_dir.h"
#include "support/xvfb_server.h"

namespace {

using test_support::ProcessOptions;
using test_support::ProcessResult;
using test_support::Rgb;
using test_support::changed_pixels;
using test_support::drawn_pixels;

constexpr int kWidth = 1280, kHeight = 1024;
// X keysyms.
constexpr unsigned long kDown = 0xff54, kRight = 0xff53, kReturn = 0xff0d, kEscape = 0xff1b;

struct ProgramRun {
  ProcessResult result;
  std::vector<Rgb> menu, window, next;
  bool keys_ok = true;
};

// Opens the online window from the start menu (the entry after Play), runs
// `keys` in it (`before_shot` runs after them, then the second screen is
// kept), then `closing` keys close what is open and Down three times (past
// Mods and Settings) and Return leave through Quit.
ProgramRun run_program(const std::vector<std::string>& extra_args, const std::vector<unsigned long>& keys,
                       const std::vector<unsigned long>& closing, const std::function<void()>& before_shot = {}) {
  ProgramRun run;
  test_support::ScratchDir scratch("quistal-online-windows");
  const std::filesystem::path runtime = scratch.path() / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  test_support::XvfbServer server(kWidth, kHeight);
  if (!server.ok()) return run;
  ProcessOptions options;
  options.env_set = {{"SDL_AUDIO_DRIVER", "dummy"},
                     {"XDG_DATA_HOME", (scratch.path() / "data").string()},
                     {"XDG_RUNTIME_DIR", runtime.string()},
                     {"DISPLAY", server.display()},
                     {"QSTL_ALLOW_CPU_ADAPTER", "1"},
                     {"QSTL_UPDATE_MOCK", "uptodate"}};
  options.env_unset = {"QSTL_DISC", "SDL_VIDEO_DRIVER", "WAYLAND_DISPLAY", "QSTL_UI_GALLERY", "QSTL_TEST_INPUT",
                       "QSTL_SERVER_URL"};
  options.timeout_seconds = 150;
  auto grab = [&] { return test_support::grab_screen(server.display(), kWidth, kHeight); };
  auto steady = [&](int seconds) {
    std::vector<Rgb> last = grab();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      std::vector<Rgb> now = grab();
      const bool same = !now.empty() && changed_pixels(last, now) == 0 && drawn_pixels(now) > 50'000;
      last = std::move(now);
      if (same) break;
    }
    return last;
  };
  auto press = [&](unsigned long key, int wait_ms) {
    run.keys_ok = test_support::press_key(server.display(), key, kWidth - 8, kHeight / 2) && run.keys_ok;
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
  };
  options.while_output_held = [&] {
    run.menu = steady(60);
    press(kDown, 1500);
    press(kReturn, 2500);
    run.window = steady(10);
    for (unsigned long key : keys) press(key, 1500);
    if (before_shot) before_shot();
    run.next = steady(10);
    for (unsigned long key : closing) press(key, 2500);
    press(kDown, 1500);
    press(kDown, 1500);
    press(kDown, 1500);
    press(kReturn, 1500);
  };
  std::vector<std::string> args = {QUISTAL_EXE, "--cvar", "interface.presetChosen=true"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  run.result = test_support::run_process(args, options);
  return run;
}

void keep_screen(const char* name, const std::vector<Rgb>& pixels) {
  if (pixels.empty()) return;
  const auto artefact = test_support::artifact_path(name);
  EXPECT_TRUE(vesper::test::write_png(artefact, pixels, kWidth, kHeight)) << artefact;
}

// Without a server the home shows the no-server page; Right reaches its
// "Open Settings" and Return opens the settings window over it.
TEST(OnlineWindows, NoServerPageOpensTheSettings) {
  const ProgramRun run = run_program({}, {kRight, kReturn}, {kEscape, kEscape});
  keep_screen("online_home.png", run.window);
  EXPECT_TRUE(run.keys_ok) << "could not press the keys";
  EXPECT_GT(changed_pixels(run.menu, run.window), 50'000u) << "Multiplayer did not open the online window\n" << run.result.err;
  EXPECT_GT(changed_pixels(run.window, run.next), 10'000u) << "Open Settings did not open the settings\n" << run.result.err;
  EXPECT_EQ(run.result.exit_code, 0) << test_support::ending(run.result) << "\n" << run.result.err;
}

// With a server the join item's form comes up beside the list.
TEST(OnlineWindows, WithAServerTheJoinFormShows) {
  const ProgramRun run = run_program({"--server", "https://user:secret@lobby.test:8443/path"}, {kDown}, {kEscape});
  keep_screen("online_join.png", run.next);
  EXPECT_TRUE(run.keys_ok) << "could not press the keys";
  EXPECT_GT(changed_pixels(run.menu, run.window), 50'000u) << "Multiplayer did not open the online window\n" << run.result.err;
  EXPECT_GT(changed_pixels(run.window, run.next), 2'000u) << "the join form did not replace the host form";
  EXPECT_EQ(run.result.exit_code, 0) << test_support::ending(run.result) << "\n" << run.result.err;
  EXPECT_EQ(run.result.err.find("secret"), std::string::npos) << run.result.err;
}

// Against a lobby server on 127.0.0.1 the host form's "Create lobby" opens
// a lobby: the room shows its code while the server holds the host; Escape
// asks to close it and "Close lobby" does.
TEST(OnlineWindows, CreateLobbyShowsTheRoomWithItsCode) {
  test_support::LobbyTestServer lobby("QRST-2345");
  int members = -1;
  const ProgramRun run = run_program({"--server", lobby.url()},
                                     {kRight, kDown, kDown, kDown, kDown, kDown, kReturn},
                                     {kEscape, kRight, kReturn, kEscape},
                                     [&] {
                                       const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                                       while (lobby.members() < 1 && std::chrono::steady_clock::now() < deadline) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(200));
                                       }
                                       members = lobby.members();
                                       // The room replaces the form on the next frames.
                                       std::this_thread::sleep_for(std::chrono::seconds(3));
                                     });
  keep_screen("online_room.png", run.next);
  EXPECT_TRUE(run.keys_ok) << "could not press the keys";
  EXPECT_EQ(members, 1) << "the lobby was not created\n" << run.result.err;
  // The lobby may open within one frame, so the phase log can skip 1.
  EXPECT_NE(run.result.err.find("qstl: net: lobby created code=QRST-2345"), std::string::npos) << run.result.err;
  EXPECT_NE(run.result.err.find("qstl: launcher: online phase 2 -> 0"), std::string::npos)
      << "Close lobby did not leave\n" << run.result.err;
  EXPECT_EQ(run.result.exit_code, 0) << test_support::ending(run.result) << "\n" << run.result.err;
}

}  // namespace
