// The online window reached from the program: on a display (Xvfb,
// lavapipe) "Multiplayer" on the start menu opens the online window; with
// no lobby server its home shows the no-server page whose "Open Settings"
// opens the settings window over it, and with "--server" the join form
// shows; Escape closes the windows and Quit ends the program with 0. The
// screens are kept as test-artifacts/online_home.png and
// online_join_form.png. A run driven by the virtual gamepad and typed keys
// fills the join and host forms (online_join.png, online_host.png).
#include <gtest/gtest.h>

#include <algorithm>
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
#include "support/error_output_watch.h"
#include "support/live_pad.h"
#include "support/lobby_test_server.h"
#include "support/process.h"
#include "support/scratch_dir.h"
#include "support/screen_waits.h"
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
  std::string settings;  // the settings file after the run
};

// Opens the online window from the start menu (the entry after Play), runs
// `keys` in it (`before_shot` runs after them, given what the program
// writes to standard error, then the second screen is kept), then `closing`
// keys close what is open and Down three times (past Mods and Settings) and
// Return leave through Quit. Each key goes once the screen has answered the
// last.
ProgramRun run_program(const std::vector<std::string>& extra_args, const std::vector<unsigned long>& keys,
                       const std::vector<unsigned long>& closing,
                       const std::function<void(test_support::ErrorOutputWatch&)>& before_shot = {}) {
  ProgramRun run;
  test_support::ErrorOutputWatch err;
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
  const test_support::ScreenWatch watch(server.display(), kWidth, kHeight);
  auto steady = [&](int seconds) { return watch.rest(seconds, test_support::kSettleMs, 50'001); };
  // Presses `key` and returns once the screen has answered it; a key it
  // does not answer clears keys_ok.
  auto press = [&](unsigned long key) {
    const std::vector<Rgb> before = watch.grab();
    run.keys_ok = test_support::press_key(server.display(), key, kWidth - 8, kHeight / 2) && run.keys_ok;
    std::vector<Rgb> now = watch.change_from(before, 60);
    if (now.empty()) run.keys_ok = false;
    return now;
  };
  options.on_error_output = err.callback();
  options.while_output_held = [&] {
    run.menu = steady(60);
    press(kDown);
    run.window = press(kReturn);
    for (unsigned long key : keys) press(key);
    if (before_shot) before_shot(err);
    run.next = steady(10);
    for (unsigned long key : closing) press(key);
    press(kDown);
    press(kDown);
    press(kDown);
    run.keys_ok = test_support::press_key(server.display(), kReturn, kWidth - 8, kHeight / 2) && run.keys_ok;
  };
  std::vector<std::string> args = {QUISTAL_EXE, "--cvar", "interface.presetChosen=true"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  run.result = test_support::run_process(args, options);
  std::ifstream in(scratch.path() / "data" / "qstl" / "config.json", std::ios::binary);
  run.settings = std::string((std::istreambuf_iterator<char>(in)), {});
  return run;
}

void keep_screen(const char* name, const std::vector<Rgb>& pixels) {
  if (pixels.empty()) return;
  const auto artefact = test_support::artifact_path(name);
  EXPECT_TRUE(vesper::test::write_png(artefact, pixels, kWidth, kHeight)) << artefact;
}

// Without a server the home shows the no-server page; Right reaches its
// "Open Settings" and Return opens the settings window over it on the
// Online tab, whose first row, "Player Name", takes the typed name.
TEST(OnlineWindows, NoServerPageOpensTheSettings) {
  const ProgramRun run = run_program({}, {kRight, kReturn, kReturn, 'a', 'n', 'a', kReturn}, {kEscape, kEscape});
  keep_screen("online_home.png", run.window);
  EXPECT_TRUE(run.keys_ok) << "could not press the keys";
  EXPECT_GT(changed_pixels(run.menu, run.window), 50'000u) << "Multiplayer did not open the online window\n" << run.result.err;
  EXPECT_GT(changed_pixels(run.window, run.next), 10'000u) << "Open Settings did not open the settings\n" << run.result.err;
  EXPECT_NE(run.settings.find("\"online.playerName\": \"ana\""), std::string::npos)
      << "the name typed on the first row of the tab Open Settings chose did not reach the player name\n"
      << run.settings;
  EXPECT_EQ(run.result.exit_code, 0) << test_support::ending(run.result) << "\n" << run.result.err;
}

// With a server the join item's form comes up beside the list.
TEST(OnlineWindows, WithAServerTheJoinFormShows) {
  const ProgramRun run = run_program({"--server", "https://user:secret@lobby.test:8443/path"}, {kDown}, {kEscape});
  keep_screen("online_join_form.png", run.next);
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
  bool room = false;
  const ProgramRun run = run_program({"--server", lobby.url()},
                                     {kRight, kDown, kDown, kDown, kDown, kDown, kReturn},
                                     {kEscape, kRight, kReturn, kEscape},
                                     [&](test_support::ErrorOutputWatch& err) {
                                       // The room replaces the form in the frame that
                                       // enters the room's phase.
                                       room = err.wait_for(" -> 2\n", 60);
                                       members = lobby.members();
                                     });
  keep_screen("online_room.png", run.next);
  EXPECT_TRUE(run.keys_ok) << "could not press the keys";
  EXPECT_TRUE(room) << "the room did not open\n" << run.result.err;
  EXPECT_EQ(members, 1) << "the lobby was not created\n" << run.result.err;
  // The lobby may open within one frame, so the phase log can skip 1.
  EXPECT_NE(run.result.err.find("qstl: net: lobby created code=QRST-2345"), std::string::npos) << run.result.err;
  EXPECT_NE(run.result.err.find("qstl: launcher: online phase 2 -> 0"), std::string::npos)
      << "Close lobby did not leave\n" << run.result.err;
  EXPECT_EQ(run.result.exit_code, 0) << test_support::ending(run.result) << "\n" << run.result.err;
}

// X keysyms of the text `text` types: letters, digits and spaces.
std::vector<unsigned long> keysyms_of(const std::string& text) {
  std::vector<unsigned long> keys;
  for (const char c : text) keys.push_back(static_cast<unsigned char>(c));
  return keys;
}

// With a server, the virtual gamepad walks the online window and the
// keyboard types into its text fields (the window turns text input on
// while a field is edited): a code one symbol short shows its note, the
// rest of it makes "Join" send "ABCD-EFGH" to the lobby server, and the
// host form's password shows as bullets and reaches the server with
// "Create lobby", never the program's output. Every step waits for the
// screen (or the server) to answer the last.
TEST(OnlineWindows, ThePadAndTheKeysFillTheJoinAndHostForms) {
  test_support::LobbyTestServer lobby("QRST-2345");
  test_support::ScratchDir scratch("quistal-online-typing");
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
                     {"QSTL_UPDATE_MOCK", "uptodate"},
                     {"QSTL_TEST_INPUT", pad.path().string()}};
  options.env_unset = {"QSTL_DISC", "SDL_VIDEO_DRIVER", "WAYLAND_DISPLAY", "QSTL_UI_GALLERY", "QSTL_SERVER_URL",
                       "QSTL_RESUME"};
  options.timeout_seconds = 290;

  std::vector<Rgb> menu, bad_code, host_form;
  std::string missed;  // the first step nothing answered
  bool keys_ok = true;
  options.while_output_held = [&] {
    menu = watch.rest(90, test_support::kSettleMs, 50'000);
    std::vector<Rgb> screen = menu;
    auto answered = [&](const std::string& what) {
      std::vector<Rgb> now = watch.change_from(screen, 40);
      if (now.empty()) {
        missed = what;
        keep_screen("online_typing_missed.png", watch.grab());
        return false;
      }
      screen = std::move(now);
      return true;
    };
    auto step = [&](const char* button, const std::string& what) {
      if (!missed.empty()) return;
      pad.tap(button);
      answered(what);
    };
    auto type = [&](const std::string& text, const std::string& what) {
      if (!missed.empty()) return;
      for (unsigned long key : keysyms_of(text)) {
        keys_ok = test_support::press_key(server.display(), key, kWidth - 8, kHeight / 2) && keys_ok;
      }
      answered(what);
    };
    auto key = [&](unsigned long keysym, const std::string& what) {
      if (!missed.empty()) return;
      keys_ok = test_support::press_key(server.display(), keysym, kWidth - 8, kHeight / 2) && keys_ok;
      answered(what);
    };
    step("dpad_down", "down to Multiplayer");
    step("south", "Multiplayer opens the online window");
    // The join form: its code, one symbol short, then whole.
    step("dpad_down", "down to Join with a code");
    step("dpad_right", "into the join form's code");
    step("south", "south opens the code for typing");
    type("abcd efg", "the typed code shows");
    key(kReturn, "Return ends the typing and the short code shows its note");
    bad_code = screen;
    step("south", "south opens the code again");
    type("h", "the last symbol shows");
    key(kReturn, "Return ends the typing");
    step("dpad_down", "down to the spectator switch");
    step("dpad_down", "down to Join");
    if (!missed.empty()) return;
    pad.tap("south");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (lobby.requests().empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!answered("Join asks the server, whose answer shows in a message")) return;
    // OK puts the focus back on "Join with a code"; then the host form's
    // password.
    step("south", "OK closes the message");
    step("dpad_up", "up to Host a game");
    step("dpad_right", "into the host form's mode");
    for (const char* row : {"stage", "red team", "blue team", "password"}) step("dpad_down", std::string("down to ") + row);
    step("south", "south opens the password for typing");
    type("hunter22", "the typed password shows masked");
    key(kReturn, "Return ends the typing and the bullets show");
    host_form = screen;
    step("dpad_down", "down to Create lobby");
    if (!missed.empty()) return;
    pad.tap("south");
    const auto created = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (lobby.members() < 1 && std::chrono::steady_clock::now() < created) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!answered("Create lobby shows the room")) return;
    // East asks to close the lobby, right and south close it, east closes
    // the window; down three times from Multiplayer reach Quit.
    step("east", "east asks to close the lobby");
    step("dpad_right", "right to Close lobby");
    step("south", "Close lobby leaves the room");
    step("east", "east closes the online window");
    for (const char* what : {"down to Mods", "down to Settings", "down to Quit"}) step("dpad_down", what);
    pad.tap("south");
  };
  const ProcessResult result = test_support::run_process(
      {QUISTAL_EXE, "--cvar", "interface.presetChosen=true", "--server", lobby.url()}, options);
  keep_screen("online_join.png", bad_code);
  keep_screen("online_host.png", host_form);
  ASSERT_GT(drawn_pixels(menu), 50'000u) << "nothing showed\n" << result.err;
  EXPECT_TRUE(keys_ok) << "could not press the keys";
  EXPECT_EQ(missed, "") << "nothing answered this step\n" << result.err;
  const std::vector<test_support::LobbyTestServer::Request> requests = lobby.requests();
  ASSERT_EQ(requests.size(), 2u) << result.err;
  EXPECT_EQ(requests[0].type, "join");
  EXPECT_EQ(requests[0].code, "ABCD-EFGH");
  EXPECT_EQ(requests[0].password, "");
  EXPECT_EQ(requests[1].type, "create");
  EXPECT_EQ(requests[1].password, "hunter22");
  EXPECT_EQ(result.err.find("hunter22"), std::string::npos) << result.err;
  EXPECT_EQ(result.exit_code, 0) << test_support::ending(result) << "\n" << result.err;
}

}  // namespace
