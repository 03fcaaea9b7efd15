// The program's start-up paths, run as a real process without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/disc_container_writers.h"
#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/process.h"
#include "support/scratch_dir.h"
#include "support/xvfb_server.h"

namespace {

using test_support::ProcessResult;
using test_support::run_process;

constexpr const char* kUsageTail = " <Tufflet 2 (USA) disc image: .iso/.gcm/.rvz>\n";

class ProgramTest : public testing::Test {
 protected:
  // Runs the program with a private data folder: with no display at all
  // under one of SDL's headless video drivers ("dummy", "offscreen"), or on
  // the test display (Xvfb) when the driver is kOnDisplay.
  static constexpr const char* kOnDisplay = nullptr;
  ProcessResult run(std::vector<std::string> args, std::map<std::string, std::string> env = {},
                    const char* headless_driver = "dummy") {
    args.insert(args.begin(), QUISTAL_EXE);
    env["SDL_AUDIO_DRIVER"] = "dummy";
    env["XDG_DATA_HOME"] = data_home_.string();
    std::vector<std::string> unset = {"QSTL_DISC", "SDL_VIDEO_DRIVER"};
    if (headless_driver != nullptr) {
      env["SDL_VIDEO_DRIVER"] = headless_driver;
      unset = {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY"};
    }
    return run_process(args, env, unset);
  }

  test_support::ScratchDir scratch_{"quistal-e2e"};
  const std::filesystem::path& data_home_ = scratch_.path();
};

TEST_F(ProgramTest, WithoutDiscOrDisplayPrintsUsageAndExitsOne) {
  for (const char* driver : {"dummy", "offscreen"}) {
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"-x"}}) {
      const ProcessResult r = run(args, {}, driver);
      EXPECT_EQ(r.exit_code, 1) << driver << "\n" << r.err;
      EXPECT_NE(r.err.find("qstl: launcher UI unavailable\n"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(std::string("usage: ") + QUISTAL_EXE + kUsageTail), std::string::npos)
          << r.err;
    }
  }
}

TEST_F(ProgramTest, OnTheTestDisplayWithoutDiscPrintsUsage) {
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"-x"}}) {
    const ProcessResult r = run(args, {}, kOnDisplay);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("qstl: launcher UI unavailable\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::string("usage: ") + QUISTAL_EXE + kUsageTail), std::string::npos)
        << r.err;
  }
}

TEST_F(ProgramTest, MissingImageIsReportedAndExitsOne) {
  const std::string by_arg = (data_home_ / "missing-arg.iso").string();
  const std::string by_env = (data_home_ / "missing-env.iso").string();
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string named;
  };
  const Case cases[] = {
      {{by_arg}, {}, by_arg},
      {{}, {{"QSTL_DISC", by_env}}, by_env},
      // The argument wins over the environment.
      {{by_arg}, {{"QSTL_DISC", by_env}}, by_arg},
  };
  for (const Case& c : cases) {
    const ProcessResult r = run(c.args, c.env);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("qstl: could not open disc image '" + c.named + "'\n"), std::string::npos)
        << r.err;
  }
}

TEST_F(ProgramTest, CvarWithoutValueIsReported) {
  const ProcessResult r = run({"--cvar"});
  EXPECT_NE(r.err.find("qstl: --cvar needs key=value\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.exit_code, 1);
}

TEST_F(ProgramTest, FreshDataFolderUsesDefaultsAndWritesNoSettingsFile) {
  const std::filesystem::path config = data_home_ / "qstl" / "config.json";
  const ProcessResult r = run({(data_home_ / "missing.iso").string()});
  EXPECT_NE(r.err.find("[info] [skellan::config] Config '" + config.string() +
                       "' does not exist; using defaults\n"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(config));
}

TEST_F(ProgramTest, UnreadableSettingsAreReportedTwiceAndStartUpGoesOn) {
  const std::filesystem::path folder = data_home_ / "qstl";
  const std::filesystem::path config = folder / "config.json";
  std::filesystem::create_directories(folder);
  {
    std::ofstream(config) << "{ \"video.vsync\": ";
  }
  ProcessResult r = run({(data_home_ / "missing.iso").string()});
  EXPECT_NE(r.err.find("qstl: settings: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[error] [skellan::config] Could not parse config '" + config.string()),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(std::filesystem::exists(folder / "config.json.bad"));
  EXPECT_NE(r.err.find("qstl: could not open disc image"), std::string::npos) << "start-up went on";

  std::filesystem::remove(config);
  std::filesystem::create_directory(config);
  r = run({(data_home_ / "missing.iso").string()});
  EXPECT_NE(r.err.find("qstl: settings: not a regular file\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[error] [skellan::config] Could not read config '" + config.string() +
                       "': not a regular file; saving is disabled\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(std::filesystem::is_directory(config));
}

TEST_F(ProgramTest, SyntheticDiscBootsTheGameAndExitsOrderly) {
  test_support::DiscImageBuilder builder;
  builder.game_code("ZTKE99").title("Tufflet 2");
  builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
  test_support::add_game_boot_files(builder);
  builder.add_file("/user/Kando/title.szs", std::vector<uint8_t>(1000, 0x22));
  const std::string image = (data_home_ / "tufflet2.iso").string();
  test_support::write_file(image, builder.build());

  // The game runs for ever; the harness's tick limit ends the run.
  for (const char* driver : {kOnDisplay, "dummy"}) {
    const ProcessResult r = run({image, "--exit-after-ticks=30"}, {}, driver);
    EXPECT_EQ(r.exit_code, 0) << (driver ? driver : "display") << "\n" << r.err;
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.out.find("bootup -----------------------\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("could not open"), std::string::npos) << r.err;
  }
}

// A boot disc cut off inside its last file (its header and boot regions
// whole) is refused by the probe before the game starts, naming the file,
// instead of the game stopping on a short read of that file.
TEST_F(ProgramTest, TruncatedDiscIsRefusedBeforeTheGameStarts) {
  test_support::DiscImageBuilder builder;
  builder.game_code("ZTKE99").title("Tufflet 2");
  test_support::add_game_boot_files(builder);
  builder.add_file("/user/Kando/title.szs", std::vector<uint8_t>(3000, 0x22));
  test_support::DiscLayout layout;
  std::vector<uint8_t> iso = builder.build(&layout);
  const test_support::DiscLayout::File& last = layout.files.back();
  const uint64_t image_size = last.offset + last.size / 2;
  iso.resize(image_size);
  test_support::WiaOptions rvz;
  rvz.rvz = true;
  rvz.compression = test_support::WiaCompression::zstd;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"cut.iso", iso},
      {"cut.rvz", test_support::write_wia(iso, rvz)},
  };
  for (const Case& c : cases) {
    const std::string image = (data_home_ / c.name).string();
    test_support::write_file(image, c.bytes);
    const ProcessResult r = run({image, "--exit-after-ticks=30"});
    EXPECT_EQ(r.exit_code, 1) << c.name << "\n" << r.err;
    EXPECT_EQ(r.signal, 0) << c.name;
    EXPECT_NE(r.err.find("qstl: could not open disc image '" + image +
                         "'\nqstl: not a readable disc image: disc image is truncated: '" + last.path +
                         "' ends past the image's end (the file ends at byte " +
                         std::to_string(last.offset + last.size) + ", the image has " + std::to_string(image_size) +
                         " bytes)\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("bootup"), std::string::npos) << r.out;
  }
}

// Without SDL's dummy driver the program opens the system's own sound
// output. Where the machine has no sound device the libraries SDL tries
// (ALSA, PipeWire) keep their diagnostics to themselves: the program's one
// line says there is no device, and the game goes on silent.
TEST_F(ProgramTest, TheSystemsSoundLibrariesPrintNothingOfTheirOwn) {
  test_support::DiscImageBuilder builder;
  builder.game_code("ZTKE99").title("Tufflet 2");
  builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
  test_support::add_game_boot_files(builder);
  const std::string image = (data_home_ / "tufflet2.iso").string();
  test_support::write_file(image, builder.build());

  const ProcessResult r =
      run_process({QUISTAL_EXE, image, "--exit-after-ticks=30"},
                  {{"SDL_VIDEO_DRIVER", "dummy"}, {"XDG_DATA_HOME", data_home_.string()}},
                  {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY", "SDL_AUDIO_DRIVER", "PIPEWIRE_DEBUG"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("pw.conf"), std::string::npos) << r.err;
}

// On an X display in a session without XDG_RUNTIME_DIR (a login that set
// up no session folder) the Wayland client library says so each time it
// looks for a compositor: SDL's Wayland driver does, and so does the
// system's Vulkan device-selection layer. A run prints only the program's
// own lines.
TEST_F(ProgramTest, OnADisplayWithoutASessionFolderTheWaylandLibraryPrintsNothingOfItsOwn) {
  test_support::XvfbServer server(640, 480);
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  test_support::DiscImageBuilder builder;
  builder.game_code("ZTKE99").title("Tufflet 2");
  builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
  test_support::add_game_boot_files(builder);
  const std::string image = (data_home_ / "tufflet2.iso").string();
  test_support::write_file(image, builder.build());

  const ProcessResult r = run_process({QUISTAL_EXE, image, "--exit-after-ticks=30"},
                                      {{"DISPLAY", server.display()},
                                       {"QSTL_ALLOW_CPU_ADAPTER", "1"},
                                       {"SDL_AUDIO_DRIVER", "dummy"},
                                       {"QSTL_UPDATE_MOCK", "uptodate"},
                                       {"XDG_DATA_HOME", data_home_.string()}},
                                      {"QSTL_DISC", "SDL_VIDEO_DRIVER", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::istringstream lines(r.err);
  for (std::string line; std::getline(lines, line);) {
    const bool own = line.rfind("[info] ", 0) == 0 || line.rfind("  ", 0) == 0 || line.rfind("qstl: ", 0) == 0;
    EXPECT_TRUE(own) << line;
  }
  EXPECT_EQ(r.err.find("XDG_RUNTIME_DIR"), std::string::npos) << r.err;
}

}  // namespace
