// What a new user meets on the first runs of the program: no display at
// all, a disc of another game, a file that is no disc, the window's first
// picture, Play on the start menu in front of the booting game, the lines
// a normal run prints, the files it leaves and the size of its first
// window. Each runs the program as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "../../vesper/gpu/png_artifact.h"
#include "support/artifacts.h"
#include "support/disc_image_builder.h"
#include "support/game_run.h"
#include "support/game_boot_files.h"
#include "support/process.h"
#include "support/scratch_dir.h"
#include "support/xvfb_server.h"

namespace {

using test_support::ProcessOptions;
using test_support::ProcessResult;
using test_support::run_process;

constexpr const char* kUsageTail = " <Tufflet 2 (USA) disc image: .iso/.gcm/.rvz>\n";
// The game runs for ever once it boots: the harness's tick limit ends a run.
constexpr const char* kTickLimit = "--exit-after-ticks=30";
// What the game prints as it starts: its banner, then the memory-card
// manager's record sizes.
constexpr const char* kGameStartLines =
    "bootup -----------------------\nsizeof(PlayerInfo): 49152 BLOCKSIZE 49152 padding:60 \n";

// Every line of standard error that reports a warning or an error.
std::string problem_lines(const std::string& text) {
  std::string found;
  for (const std::string& line : test_support::problem_lines(text)) found += line + "\n";
  return found;
}

// "Using framebuffer size WxH": the window's size in pixels at scale 1.
bool framebuffer_size(const std::string& err, int& width, int& height) {
  static const std::regex kSize(R"(Using framebuffer size (\d+)x(\d+) scale)");
  std::smatch match;
  if (!std::regex_search(err, match, kSize)) return false;
  width = std::stoi(match[1]);
  height = std::stoi(match[2]);
  return true;
}

class FirstRunTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(runtime_dir_);
    std::filesystem::permissions(runtime_dir_, std::filesystem::perms::owner_all);
  }

  // The environment of a user's shell: a private data folder, a runtime
  // folder, the dummy audio driver; nothing of the test display.
  ProcessOptions user_options() const {
    ProcessOptions options;
    options.env_set = {{"SDL_AUDIO_DRIVER", "dummy"},
                       {"XDG_DATA_HOME", (home_ / "data").string()},
                       {"XDG_RUNTIME_DIR", runtime_dir_.string()}};
    options.env_unset = {"QSTL_DISC", "SDL_VIDEO_DRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
    return options;
  }

  ProcessResult run(std::vector<std::string> args, const ProcessOptions& options) const {
    args.insert(args.begin(), QUISTAL_EXE);
    return run_process(args, options);
  }

  std::string write_disc(const std::string& name, const std::string& game_code) const {
    test_support::DiscImageBuilder builder;
    builder.game_code(game_code).title(game_code == "ZTKE99" ? "Tufflet 2" : "Another Game");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    test_support::add_game_boot_files(builder);
    const std::string path = (home_ / name).string();
    test_support::write_file(path, builder.build());
    return path;
  }

  test_support::ScratchDir scratch_{"quistal-first-run"};
  const std::filesystem::path& home_ = scratch_.path();
  const std::filesystem::path runtime_dir_ = home_ / "runtime";
};

TEST_F(FirstRunTest, WithoutAnyDisplayTheProgramTakesItsNormalPath) {
  const std::string disc = write_disc("tufflet2.iso", "ZTKE99");
  struct Case {
    std::vector<std::string> args;
    int exit_code;
  };
  const Case cases[] = {{{}, 1}, {{"--help"}, 1}, {{disc, kTickLimit}, 0}};
  for (const Case& c : cases) {
    const ProcessResult r = run(c.args, user_options());
    const std::string what = c.args.empty() ? "no arguments" : c.args[0];
    EXPECT_EQ(r.signal, 0) << what << "\n" << r.err;
    EXPECT_EQ(r.exit_code, c.exit_code) << what << "\n" << r.err;
    EXPECT_NE(r.err.find("running off screen"), std::string::npos) << what << "\n" << r.err;
    if (c.exit_code == 1) {
      EXPECT_NE(r.err.find(std::string("usage: ") + QUISTAL_EXE + kUsageTail), std::string::npos)
          << what << "\n" << r.err;
    } else {
      EXPECT_NE(r.out.find("bootup -----------------------\n"), std::string::npos) << r.out;
    }
  }
}

TEST_F(FirstRunTest, AnotherGamesDiscIsRefusedWithItsReason) {
  const std::string other_game = write_disc("other-game.iso", "ABCD01");
  const std::string other_release = write_disc("tufflet2-europe.iso", "ZTKP99");
  const std::string game_line = "qstl: refusing disc image '" + other_game +
                                "': not a Tufflet 2 disc (game code ABCD01, \"Another Game\")\n";
  const std::string release_line = "qstl: refusing disc image '" + other_release +
                                   "': another release of Tufflet 2 (game code ZTKP99, \"Another "
                                   "Game\"); this program runs ZTKE99\n";
  struct Case {
    std::vector<std::string> args;
    std::string env_disc;
    std::string line;
  };
  const Case cases[] = {
      {{other_game}, "", game_line},
      {{}, other_game, game_line},
      {{}, other_release, release_line},
  };
  for (const Case& c : cases) {
    ProcessOptions options = user_options();
    if (!c.env_disc.empty()) options.env_set["QSTL_DISC"] = c.env_disc;
    const ProcessResult r = run(c.args, options);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("bootup"), std::string::npos) << "booted another game's disc";
  }
}

TEST_F(FirstRunTest, RememberedDiscOfAnotherGameIsNotBooted) {
  const std::string other_game = write_disc("other-game.iso", "ABCD01");
  std::filesystem::create_directories(home_ / "data" / "qstl");
  std::ofstream(home_ / "data" / "qstl" / "config.json")
      << "{\n    \"backend.discPath\": \"" << other_game << "\"\n}\n";
  const ProcessResult r = run({}, user_options());
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find(std::string("usage: ") + QUISTAL_EXE + kUsageTail), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("bootup"), std::string::npos);
}

TEST_F(FirstRunTest, ImageThatCannotBeOpenedIsReportedWithTheReason) {
  const std::string missing = (home_ / "missing.iso").string();
  const std::string text = (home_ / "notes.iso").string();
  std::ofstream(text) << std::string(8192, 'x');
  const std::string empty = (home_ / "empty.iso").string();
  std::ofstream(empty).flush();
  struct Case {
    std::string path;
    std::string reason;  // the start of the second line
  };
  const Case cases[] = {
      {missing, "qstl: no such file\n"},
      {text, "qstl: not a readable disc image: "},
      {empty, "qstl: not a readable disc image: "},
      {home_.string(), "qstl: not a readable disc image"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = run({c.path}, user_options());
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("qstl: could not open disc image '" + c.path + "'\n" + c.reason),
              std::string::npos)
        << r.err;
  }
}

// The window shows the cleared picture while the program runs: a private
// X server whose root is white, and a window of the program that turns
// black once its first frame is presented through lavapipe. Standard output
// is held full, so the program waits at its boot banner with the window up.
// "--play" boots straight into the game, so no start-menu document covers
// the picture.
TEST_F(FirstRunTest, WindowShowsTheFirstFrameWhileTheProgramRuns) {
  constexpr int kWidth = 1280, kHeight = 1024;
  test_support::XvfbServer server(kWidth, kHeight);
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  const std::string disc = write_disc("tufflet2.iso", "ZTKE99");
  ProcessOptions options = user_options();
  options.env_set["DISPLAY"] = server.display();
  options.env_set["QSTL_ALLOW_CPU_ADAPTER"] = "1";
  options.env_unset = {"QSTL_DISC", "SDL_VIDEO_DRIVER", "WAYLAND_DISPLAY"};
  size_t black = 0;
  options.while_output_held = [&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      const auto pixels = test_support::grab_screen(server.display(), kWidth, kHeight);
      black = static_cast<size_t>(std::count(pixels.begin(), pixels.end(), test_support::Rgb{0, 0, 0}));
      if (black >= 1280u * 960u) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  };
  const ProcessResult r = run({disc, "--play", kTickLimit}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("API: Vulkan"), std::string::npos) << "not on lavapipe:\n" << r.err;
  EXPECT_NE(r.out.find("bootup -----------------------\n"), std::string::npos) << r.out;
  EXPECT_EQ(black, 1280u * 960u) << "pixels of the cleared picture on screen\n" << r.err;
}

// A disc on the command line starts the game behind the start menu; the
// user presses Play (south on the test gamepad), the menu plays its launch
// and closes while the game goes on. The run must go on after the menu's
// document is gone, to its tick limit.
TEST_F(FirstRunTest, PlayOnTheMenuBeforeACommandLineDiscHandsOverToTheGame) {
  test_support::XvfbServer server(1280, 1024);
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  const std::string disc = write_disc("tufflet2.iso", "ZTKE99");
  const std::filesystem::path pad = home_ / "pad.txt";
  std::ofstream(pad) << "150 press south\n153 release south\n";
  ProcessOptions options = user_options();
  options.env_set["DISPLAY"] = server.display();
  options.env_set["QSTL_ALLOW_CPU_ADAPTER"] = "1";
  options.env_set["QSTL_UPDATE_MOCK"] = "uptodate";
  options.env_set["QSTL_TEST_INPUT"] = pad.string();
  options.env_unset = {"QSTL_DISC", "SDL_VIDEO_DRIVER", "WAYLAND_DISPLAY", "QSTL_RESUME"};
  options.timeout_seconds = 240;
  // A preset was chosen on an earlier run, so no chooser covers the menu;
  // 1,500 ticks last well past the launch's end, about 11 s after start.
  const ProcessResult r =
      run({disc, "--cvar", "interface.presetChosen=true", "--exit-after-ticks=1500"}, options);
  EXPECT_EQ(r.exit_code, 0) << test_support::ending(r) << "\n" << r.err;
  EXPECT_NE(r.err.find("qstl: start menu: done at "), std::string::npos) << "Play did not launch\n" << r.err;
  EXPECT_EQ(problem_lines(r.err), "");
  EXPECT_EQ(r.out, kGameStartLines);
}

// Behind a start menu that covers the window the game's frames are not
// drawn, yet the game ticks as in a run that draws every frame
// (QSTL_DRAW_UNSEEN_FRAMES): the same digest tick for tick while the menu
// is up and after Play; and the window shows that run's pixels once the
// menu is gone (at tick 700, held for the screen to be read: the menu
// hands over some 300 ticks in, and at 60 ticks a second no later than
// 500).
TEST_F(FirstRunTest, TheGameBehindTheMenuTicksAndDrawsAsARunThatDrawsEveryFrame) {
  const std::string disc = write_disc("tufflet2.iso", "ZTKE99");
  const std::filesystem::path pad = home_ / "pad.txt";
  std::ofstream(pad) << "150 press south\n153 release south\n";
  struct Run {
    ProcessResult result;
    std::vector<std::string> world;
    std::vector<test_support::Rgb> shown;
  };
  // Each run has a display, a data folder and a runtime folder of its
  // own, so the two run side by side and neither starts from what the
  // other left (a remembered window size).
  auto run_behind_menu = [&](bool draw_unseen) {
    Run out;
    test_support::XvfbServer server(1280, 1024);
    EXPECT_TRUE(server.ok()) << "Xvfb did not start";
    if (!server.ok()) return out;
    const std::filesystem::path own = home_ / (draw_unseen ? "drawn" : "unseen");
    std::filesystem::create_directories(own / "runtime");
    std::filesystem::permissions(own / "runtime", std::filesystem::perms::owner_all);
    ProcessOptions options = user_options();
    options.env_set["XDG_DATA_HOME"] = (own / "data").string();
    options.env_set["XDG_RUNTIME_DIR"] = (own / "runtime").string();
    options.env_set["DISPLAY"] = server.display();
    options.env_set["QSTL_ALLOW_CPU_ADAPTER"] = "1";
    options.env_set["QSTL_UPDATE_MOCK"] = "uptodate";
    options.env_set["QSTL_TEST_INPUT"] = pad.string();
    options.env_set["QSTL_HOLD_AT_TICK"] = "700";
    if (draw_unseen) options.env_set["QSTL_DRAW_UNSEEN_FRAMES"] = "1";
    options.env_unset = {"QSTL_DISC", "SDL_VIDEO_DRIVER", "WAYLAND_DISPLAY", "QSTL_RESUME"};
    options.timeout_seconds = 300;
    // The held picture stays 3 s; it is read a second into them.
    options.on_error_output = [&](const std::string& err) {
      if (out.shown.empty() && err.find("qstl: net: holding tick 700") != std::string::npos) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        out.shown = test_support::grab_screen(server.display(), 1280, 1024);
      }
    };
    out.result = run({disc, "--cvar", "interface.presetChosen=true", "--cvar", "tools.logFps=true", "--seed=7",
                      "--tick-trace", "--exit-after-ticks=710"},
                     options);
    std::istringstream lines(out.result.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("tick ", 0) == 0 || line.rfind("world tick ", 0) == 0) out.world.push_back(line);
    }
    return out;
  };
  // The two runs side by side.
  Run unseen;
  std::thread beside([&] { unseen = run_behind_menu(false); });
  const Run drawn = run_behind_menu(true);
  beside.join();
  for (const Run* r : {static_cast<const Run*>(&unseen), &drawn}) {
    EXPECT_EQ(r->result.exit_code, 0) << test_support::ending(r->result) << "\n" << r->result.err;
    // The frame-rate lines' timing line names an unknown display.
    std::string problems;
    for (const std::string& line : test_support::problem_lines(r->result.err)) {
      if (line.rfind("qstl: display unknown, ", 0) != 0) problems += line + "\n";
    }
    EXPECT_EQ(problems, "");
    const std::size_t done = r->result.err.find("qstl: start menu: done at ");
    EXPECT_NE(done, std::string::npos) << "Play did not launch";
    EXPECT_LT(done, r->result.err.find("qstl: net: holding tick 700")) << "the menu was still up at the hold";
  }
  // The menu did hide the game: whole seconds of ticks with no frame shown.
  static const std::regex kHidden(R"(qstl: \d+ fps \(ticks [1-9]\d+, shown 0,)");
  EXPECT_TRUE(std::regex_search(unseen.result.err, kHidden)) << unseen.result.err;
  ASSERT_GT(drawn.world.size(), 700u);
  EXPECT_EQ(unseen.world, drawn.world) << "the game's ticks behind the menu";
  ASSERT_FALSE(drawn.shown.empty()) << "no held picture to read";
  EXPECT_GT(test_support::drawn_pixels(drawn.shown), 50'000u) << "the game's picture did not show";
  EXPECT_EQ(unseen.shown.size(), drawn.shown.size());
  EXPECT_EQ(test_support::changed_pixels(unseen.shown, drawn.shown), 0u) << "the first pictures after the menu";
  if (!unseen.shown.empty()) {
    const auto artefact = test_support::artifact_path("game_after_start_menu.png");
    EXPECT_TRUE(vesper::test::write_png(artefact, unseen.shown, 1280, 1024)) << artefact;
  }
}

TEST_F(FirstRunTest, NormalRunsPrintNoWarningOrError) {
  const std::string disc = write_disc("tufflet2.iso", "ZTKE99");
  test_support::XvfbServer server(1280, 1024);
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  struct Case {
    const char* what;
    const char* driver;   // SDL_VIDEO_DRIVER, or null
    const char* display;  // DISPLAY, or null
  };
  const Case cases[] = {
      {"no display", nullptr, nullptr},
      {"dummy driver", "dummy", nullptr},
      {"off-screen driver", "offscreen", nullptr},
      {"display", nullptr, server.display().c_str()},
  };
  for (const Case& c : cases) {
    ProcessOptions options = user_options();
    if (c.driver != nullptr) options.env_set["SDL_VIDEO_DRIVER"] = c.driver;
    if (c.display != nullptr) {
      options.env_set["DISPLAY"] = c.display;
      options.env_set["QSTL_ALLOW_CPU_ADAPTER"] = "1";
    }
    // On a display the start menu shows without a disc and before one
    // (the start-menu test covers it); "--play" boots the disc at once.
    std::vector<std::vector<std::string>> runs = {{disc, kTickLimit}, {}};
    if (c.display != nullptr) runs = {{disc, "--play", kTickLimit}};
    for (const auto& args : runs) {
      const ProcessResult r = run(args, options);
      EXPECT_EQ(r.exit_code, args.empty() ? 1 : 0) << c.what << "\n" << r.err;
      EXPECT_EQ(problem_lines(r.err), "") << c.what;
      // Standard output carries the game's own lines only.
      EXPECT_EQ(r.out, args.empty() ? "" : kGameStartLines) << c.what;
    }
  }
}

TEST_F(FirstRunTest, ImGuiKeepsNoFileInTheWorkingFolder) {
  const std::string disc = write_disc("tufflet2.iso", "ZTKE99");
  const std::filesystem::path work = home_ / "work";
  std::filesystem::create_directories(work);
  ProcessOptions options = user_options();
  options.env_set["SDL_VIDEO_DRIVER"] = "dummy";
  options.cwd = work.string();
  // With no data folder to be found the program falls back to the working
  // folder for its settings, but ImGui must not write there.
  for (bool data_folder : {true, false}) {
    if (!data_folder) {
      options.env_set.erase("XDG_DATA_HOME");
      options.env_unset.insert(options.env_unset.end(), {"XDG_DATA_HOME", "HOME"});
    }
    const ProcessResult r = run({disc, kTickLimit}, options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(work / "imgui.ini")) << "data folder " << data_folder;
    EXPECT_FALSE(std::filesystem::exists(work / "imgui.log")) << "data folder " << data_folder;
  }
}

// The settings keep the size of the last window on a screen, for the next
// start: a run off screen or on the dummy driver, whose window nobody sees,
// keeps none, so the next window on a display is fitted to it as a first
// one is; a window on a display keeps its size.
TEST_F(FirstRunTest, OnlyAWindowOnAScreenLeavesItsSizeForTheNextStart) {
  // Large enough for the default 1280 x 960: a smaller kept size shows.
  test_support::XvfbServer screen(1920, 1080);
  ASSERT_TRUE(screen.ok()) << "Xvfb did not start";
  const std::string disc = write_disc("tufflet2.iso", "ZTKE99");
  struct Case {
    const char* what;
    const char* driver;  // SDL_VIDEO_DRIVER, or null for the display
    bool display;
    const char* kept;    // the size in the settings file afterwards, or null
  };
  const Case cases[] = {
      {"no display", nullptr, false, nullptr},
      {"dummy driver", "dummy", false, nullptr},
      {"display", nullptr, true, "1280x960"},
  };
  int run_number = 0;
  for (const Case& c : cases) {
    const std::filesystem::path data = home_ / ("kept-" + std::to_string(run_number++));
    ProcessOptions options = user_options();
    options.env_set["XDG_DATA_HOME"] = data.string();
    if (c.driver != nullptr) options.env_set["SDL_VIDEO_DRIVER"] = c.driver;
    if (c.display) {
      options.env_set["DISPLAY"] = screen.display();
      options.env_set["QSTL_ALLOW_CPU_ADAPTER"] = "1";
    }
    const ProcessResult first = run({disc, "--play", kTickLimit}, options);
    EXPECT_EQ(first.exit_code, 0) << c.what << "\n" << first.err;
    std::ifstream file(data / "qstl" / "config.json");
    const std::string config((std::istreambuf_iterator<char>(file)), {});
    if (c.kept == nullptr) {
      EXPECT_EQ(config.find("video.window"), std::string::npos) << c.what << "\n" << config;
    } else {
      const std::string kept = c.kept;
      const std::string width = kept.substr(0, kept.find('x')), height = kept.substr(kept.find('x') + 1);
      EXPECT_NE(config.find("\"video.windowWidth\": " + width), std::string::npos) << c.what << "\n" << config;
      EXPECT_NE(config.find("\"video.windowHeight\": " + height), std::string::npos) << c.what << "\n" << config;
    }
    // The next start on the display: the default size, as on a first run
    // (an off-screen run's 1024 x 768 kept would show here).
    options.env_unset.push_back("SDL_VIDEO_DRIVER");
    options.env_set.erase("SDL_VIDEO_DRIVER");
    options.env_set["DISPLAY"] = screen.display();
    options.env_set["QSTL_ALLOW_CPU_ADAPTER"] = "1";
    const ProcessResult next = run({disc, "--play", kTickLimit}, options);
    int width = 0, height = 0;
    ASSERT_TRUE(framebuffer_size(next.err, width, height)) << c.what << "\n" << next.err;
    EXPECT_EQ(width, 1280) << c.what;
    EXPECT_EQ(height, 960) << c.what;
  }
}

TEST_F(FirstRunTest, FirstWindowFitsTheDisplayKeepingItsAspect) {
  test_support::XvfbServer small(1280, 720);
  ASSERT_TRUE(small.ok()) << "Xvfb did not start";
  const std::string disc = write_disc("tufflet2.iso", "ZTKE99");
  struct Case {
    const char* what;
    const char* driver;   // SDL_VIDEO_DRIVER, or null for the display
    std::vector<std::string> args;
    int width, height;
  };
  const Case cases[] = {
      // The default 1280 x 960 on a 1280 x 720 screen.
      {"1280x720 screen", nullptr, {disc, "--play", kTickLimit}, 960, 720},
      {"1280x720 screen, 1920x1080 asked", nullptr,
       {disc, "--play", kTickLimit, "--cvar", "video.windowWidth=1920", "--cvar",
        "video.windowHeight=1080"},
       1280, 720},
      // SDL's dummy display is 1024 x 768.
      {"dummy display", "dummy", {disc, kTickLimit}, 1024, 768},
  };
  int run_number = 0;
  for (const Case& c : cases) {
    ProcessOptions options = user_options();
    // Each case is a first run: a window size saved by an earlier case
    // must not be read back.
    options.env_set["XDG_DATA_HOME"] = (home_ / ("data-" + std::to_string(run_number++))).string();
    if (c.driver != nullptr) {
      options.env_set["SDL_VIDEO_DRIVER"] = c.driver;
    } else {
      options.env_set["DISPLAY"] = small.display();
      options.env_set["QSTL_ALLOW_CPU_ADAPTER"] = "1";
    }
    const ProcessResult r = run(c.args, options);
    EXPECT_EQ(r.exit_code, 0) << c.what << "\n" << r.err;
    int width = 0, height = 0;
    ASSERT_TRUE(framebuffer_size(r.err, width, height)) << c.what << "\n" << r.err;
    EXPECT_EQ(width, c.width) << c.what;
    EXPECT_EQ(height, c.height) << c.what;
  }
}

}  // namespace
