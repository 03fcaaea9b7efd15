// Harness runs of the real program without a display: a headless run with
// a tick limit ends by itself, and harness options that cannot be honoured
// end it with status 2 before the game starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"

namespace {

using test_support::ProcessResult;

// Builds a small disc image in a scratch folder and runs the real program on it as a child
// process, judging it by exit status and printed text. SetUp writes the image before each test,
// and the tests then go through run(), which adds the program path and an environment cut off from
// the host's display, sound and data folder. Successful runs are searched for expected lines,
// while refused options must match standard error exactly.
class HarnessProgram : public testing::Test {
 protected:
  void SetUp() override {
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    test_support::add_game_boot_files(builder);
    disc_ = (scratch_ / "tufflet2.iso").string();
    test_support::write_file(disc_, builder.build());
  }
  // Both parameters are copies, so the program path and fixed variables can be added without
  // touching the caller's values. The assignments come after the caller's entries and win over
  // them: a test cannot choose its own XDG_DATA_HOME here.
  ProcessResult run(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    args.insert(args.begin(), QUISTAL_EXE);
    env["SDL_AUDIO_DRIVER"] = "dummy";
    env["SDL_VIDEO_DRIVER"] = "dummy";
    env["XDG_DATA_HOME"] = scratch_.path().string();
    return test_support::run_process(args, env, {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY"});
  }
  test_support::ScratchDir scratch_{"harness-e2e"};
  std::string disc_;
};

// Has to match character for character, including the order of the fields; a dash marks a log that
// was not asked for.
constexpr const char* kFlagsOnly =
    "qstl: net: harness off, flags only (record=-, replay=-, checksum=-, verify=-, vs-stage=-1, seed=clock, "
    "headless=1)\n";

TEST_F(HarnessProgram, HeadlessRunWithATickLimitEndsByItself) {
  const ProcessResult r = run({disc_, "--headless-ticks", "--exit-after-ticks=5"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find(kFlagsOnly), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("bootup -----------------------\n"), std::string::npos) << r.out;

  // The same two switches given as environment variables instead of arguments, this time with a
  // tick limit of 0, which must also end with status 0.
  const ProcessResult e = run({disc_}, {{"QSTL_HEADLESS_TICKS", "1"}, {"QSTL_EXIT_AFTER_TICKS", "0"}});
  EXPECT_EQ(e.exit_code, 0) << e.err;
  EXPECT_NE(e.err.find(kFlagsOnly), std::string::npos) << e.err;
}

TEST_F(HarnessProgram, UnusableHarnessOptionsExitTwoBeforeTheGame) {
  const std::string bad = (scratch_ / "bad.qsnl").string();
  test_support::ReplayLogBuilder b;
  // Set before build() so the log carries the old version number, which the first case expects to
  // be refused.
  b.version = 1;
  const auto bytes = b.build();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before any run reads it.
  std::ofstream(bad, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string line;
  };
  const Case cases[] = {
      {{disc_, "--replay", bad},
       {},
       "qstl: net: replay log is version 1 (M5.1a): its ticks include loading passes; make a new one with "
       "netlog.py synth: " +
           bad + "\n"},
      {{disc_},
       {{"QSTL_REPLAY", bad + ".missing"}},
       "qstl: net: cannot open replay log: " + bad + ".missing\n"},
      {{disc_, "--vs-players=3"},
       {},
       "qstl: net: bad --vs-players '3' (2 or 4 captains; 3 teams are not supported yet); exiting 2\n"},
      {{disc_, "--record", bad + ".out", "--checksum-log=" + bad + ".out"},
       {},
       "qstl: net: an output log is on the path of another log: " + bad + ".out\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = run(c.args, c.env);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    // Compares the whole of standard error, so one extra line before or after the message fails
    // the case.
    EXPECT_EQ(r.err, c.line);
    EXPECT_EQ(r.out.find("bootup"), std::string::npos) << "the game must not start";
  }
}

}  // namespace

namespace {

TEST_F(HarnessProgram, RandomNumberSelftestRunsOnTheBareProgram) {
  // With no arguments the program gets no disc path, and QSTL_DISC is removed too, so the selftest
  // has to work without a disc.
  const ProcessResult r = run({}, {{"QSTL_RNG_SELFTEST", "1"}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("FAILED"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("qstl: net: rng selftest PASS\n"), std::string::npos) << r.err;
}

}  // namespace

namespace {

TEST_F(HarnessProgram, MultiCaptainSelftestGroupsRunBeforeAnythingElse) {
  for (const char* group : {"core", "tuff", "vs", "view"}) {
    const ProcessResult r = run({}, {{"QSTL_NPLAYER_SELFTEST", group}});
    EXPECT_EQ(r.exit_code, 0) << group << r.err;
    // The entire stream must equal this line, so other output on it fails the group.
    const std::string line = std::string("qstl: nplayer selftest ") + group + " PASS\n";
    // The tuff group reports on standard error, the others on standard output.
    EXPECT_EQ(std::string(group) == "tuff" ? r.err : r.out, line) << group;
  }
}

}  // namespace
