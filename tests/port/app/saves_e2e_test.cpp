// The saves window reached from the program: on a display (Xvfb, lavapipe)
// with a synthetic disc of the supported edition chosen and a VTI folder
// holding one save, the virtual gamepad presses the settings window's
// "Save Manager", which opens the saves window, and selects the save into its
// detail; the keys then press "Back Up Now", which makes one backup, and the
// program quits. The screen is kept as test-artifacts/saves_window.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../../vesper/gpu/png_artifact.h"
#include "support/artifacts.h"
#include "support/live_pad.h"
#include "support/disc_image_builder.h"
#include "support/error_output_watch.h"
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

std::vector<uint8_t> one_block_save() {
  std::vector<uint8_t> save(64 + 8192, 0);
  const std::string head = "ZTKE99";
  std::copy(head.begin(), head.end(), save.begin());
  const std::string name = "Tufflet2_SaveData";
  std::copy(name.begin(), name.end(), save.begin() + 8);
  save[57] = 1;
  for (int i = 60; i < 64; ++i) save[static_cast<size_t>(i)] = 0xFF;
  return save;
}

struct ProgramRun {
  ProcessResult result;
  std::vector<Rgb> menu, shot;
  bool keys_ok = true;
  std::filesystem::path data;
};

// Runs the program with a synthetic disc of the supported edition chosen,
// the live background off (so the game does not boot behind the menu) and
// a VTI folder holding one save. A relaunch position opens the settings
// window over the start menu on "Prelaunch" with `row` focused. A non-empty
// `pad_steps` drive the virtual gamepad (the first opens a window), with
// frames counted from the frame that reads them, and the screen is kept
// after them. `keys` then run (the screen is kept after the first
// `shot_after` of them when that is above 0), and Escape twice, Down four
// times (past Multiplayer, Mods and Settings) and Return close the window
// and choose Quit. Each step and key goes once the screen has answered the
// last; a non-empty `awaited` is a line the program writes once the keys
// have done their work, waited on before the screen is kept.
ProgramRun run_program(const std::filesystem::path& scratch, const std::string& row,
                       const std::vector<unsigned long>& keys, size_t shot_after,
                       const std::vector<std::string>& pad_steps = {}, const std::string& awaited = {}) {
  ProgramRun run;
  run.data = scratch / "data";
  const std::filesystem::path card = run.data / "qstl" / "USA" / "Card A";
  std::filesystem::create_directories(card);
  test_support::write_file((card / "99-ZTKE-Tufflet2_SaveData.vti").string(), one_block_save());
  test_support::DiscImageBuilder builder;
  builder.game_code("ZTKE99").title("Tufflet 2");
  builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
  const std::filesystem::path disc = scratch / "Tufflet 2.iso";
  test_support::write_file(disc.string(), builder.build());
  const std::filesystem::path runtime = scratch / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  test_support::LivePad pad(scratch / "pad.txt");

  test_support::XvfbServer server(kWidth, kHeight);
  if (!server.ok()) return run;
  ProcessOptions options;
  options.env_set = {{"SDL_AUDIO_DRIVER", "dummy"},
                     {"XDG_DATA_HOME", run.data.string()},
                     {"XDG_RUNTIME_DIR", runtime.string()},
                     {"DISPLAY", server.display()},
                     {"QSTL_ALLOW_CPU_ADAPTER", "1"},
                     {"QSTL_RESUME", "tab=Prelaunch;key=row:" + row + ";scroll=0"}};
  options.env_unset = {"QSTL_DISC", "SDL_VIDEO_DRIVER", "WAYLAND_DISPLAY", "QSTL_UI_GALLERY"};
  if (pad_steps.empty()) {
    options.env_unset.push_back("QSTL_TEST_INPUT");
  } else {
    options.env_set["QSTL_TEST_INPUT"] = pad.path().string();
  }
  options.timeout_seconds = 300;
  auto grab = [&] { return test_support::grab_screen(server.display(), kWidth, kHeight); };
  auto steady = [&](int seconds) {
    std::vector<Rgb> last = grab();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(test_support::kSettleMs));
      std::vector<Rgb> now = grab();
      const bool same = !now.empty() && changed_pixels(last, now) == 0 && drawn_pixels(now) > 50'000;
      last = std::move(now);
      if (same) break;
    }
    return last;
  };
  // The screen once more than `pixels` differ from `from` and it then
  // settles; empty when the guard's time passes first.
  auto changed_and_settled = [&](const std::vector<Rgb>& from, size_t pixels, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<Rgb> now = grab();
    while (std::chrono::steady_clock::now() < deadline && changed_pixels(from, now) <= pixels) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      now = grab();
    }
    return changed_pixels(from, now) > pixels ? steady(20) : std::vector<Rgb>{};
  };
  // Presses `key` (or sends pad steps) and returns once the screen has
  // answered; a key it does not answer clears keys_ok.
  auto answered = [&](const std::vector<Rgb>& before, size_t pixels) {
    std::vector<Rgb> now = changed_and_settled(before, pixels, 60);
    if (now.empty()) run.keys_ok = false;
    return now;
  };
  auto press = [&](unsigned long key) {
    const std::vector<Rgb> before = grab();
    run.keys_ok = test_support::press_key(server.display(), key, kWidth - 8, kHeight / 2) && run.keys_ok;
    return answered(before, 0);
  };
  test_support::ErrorOutputWatch err;
  options.on_error_output = err.callback();
  options.while_output_held = [&] {
    run.menu = steady(60);
    // Each pad step and key goes once the screen has answered the last.
    for (size_t i = 0; i < pad_steps.size(); ++i) {
      const std::vector<Rgb> before = grab();
      pad.send(pad_steps[i]);
      run.shot = answered(before, i == 0 ? 20'000 : 0);
    }
    for (size_t i = 0; i < keys.size(); ++i) {
      std::vector<Rgb> now = press(keys[i]);
      if (shot_after > 0 && i + 1 == shot_after) {
        if (!awaited.empty() && !err.wait_for(awaited, 60)) run.keys_ok = false;
        run.shot = awaited.empty() ? std::move(now) : steady(20);
      }
    }
    press(kEscape);
    press(kEscape);
    press(kDown);
    press(kDown);
    press(kDown);
    press(kDown);
    run.keys_ok = test_support::press_key(server.display(), kReturn, kWidth - 8, kHeight / 2) && run.keys_ok;
  };
  run.result = test_support::run_process({QUISTAL_EXE, "--cvar", "interface.presetChosen=true", "--cvar",
                                          "interface.liveBackground=false", "--cvar", "backend.discPath=" + disc.string()},
                                         options);
  return run;
}

void keep_screen(const char* name, const std::vector<Rgb>& pixels) {
  if (pixels.empty()) return;
  const auto artefact = test_support::artifact_path(name);
  EXPECT_TRUE(vesper::test::write_png(artefact, pixels, kWidth, kHeight)) << artefact;
}

// The pad presses "Save Manager", which opens the saves window with the save
// selected, and goes right into the save's detail; the keys go down to
// "Back Up Now", press it, close the result and the window. The pad's steps
// come once the settings window has settled.
TEST(SavesWindow, ThePadOpensItFromTheSettingsAndSelectsTheSaveWhichIsBackedUp) {
  test_support::ScratchDir scratch("quistal-saves");
  const ProgramRun run = run_program(scratch.path(), "Save Manager", {kDown, kReturn, kReturn}, 0,
                                     {"+0 press south\n+2 release south\n", "+0 press dpad_right\n+2 release dpad_right\n"});
  keep_screen("saves_window.png", run.shot);
  ASSERT_GT(drawn_pixels(run.menu), 50'000u) << "nothing showed\n" << run.result.err;
  EXPECT_TRUE(run.keys_ok);
  EXPECT_GT(changed_pixels(run.menu, run.shot), 20'000u) << "Save Manager opened nothing";
  EXPECT_NE(run.result.err.find("qstl: settings: restored tab=Prelaunch key=row:Save Manager focused=1"),
            std::string::npos)
      << run.result.err;
  EXPECT_EQ(run.result.exit_code, 0) << test_support::ending(run.result) << "\n" << run.result.err;
  std::vector<std::string> backups;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(run.data / "qstl" / "backups", ec), end; !ec && it != end; ++it) {
    backups.push_back(it->path().filename().string());
  }
  ASSERT_EQ(backups.size(), 1u) << run.result.err;
  EXPECT_TRUE(std::filesystem::exists(run.data / "qstl" / "backups" / backups[0] / "99-ZTKE-Tufflet2_SaveData.vti"));
}

}  // namespace

namespace {

// "Verify Disc" runs the real worker on the synthetic disc, which is no
// known good copy, and the window ends on its outcome page.
TEST(VerifyDiscWindow, RunsTheWorkerFromTheSettingsToItsOutcome) {
  test_support::ScratchDir scratch("quistal-verify");
  const ProgramRun run =
      run_program(scratch.path(), "Verify Disc", {kReturn}, 1, {}, "XXH3-128 differs from the ZTKE99 reference");
  keep_screen("verify_disc.png", run.shot);
  ASSERT_GT(drawn_pixels(run.menu), 50'000u) << "nothing showed\n" << run.result.err;
  EXPECT_TRUE(run.keys_ok);
  EXPECT_GT(changed_pixels(run.menu, run.shot), 20'000u) << "Verify Disc opened nothing";
  EXPECT_NE(run.result.err.find("XXH3-128 differs from the ZTKE99 reference"), std::string::npos) << run.result.err;
  EXPECT_EQ(run.result.exit_code, 0) << test_support::ending(run.result) << "\n" << run.result.err;
}

}  // namespace
