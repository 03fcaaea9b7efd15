// The game's own main inside the real program: on a synthetic disc a
// headless harness run boots, runs the boot section and the title, and
// ends by itself at its tick limit.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "support/disc_image_builder.h"
#include "support/process.h"
#include "support/scratch_dir.h"

namespace {

using test_support::ProcessResult;

class GameBoot : public testing::Test {
 protected:
  void SetUp() override {
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    disc_ = (scratch_ / "tufflet2.iso").string();
    test_support::write_file(disc_, builder.build());
  }
  ProcessResult run(std::vector<std::string> args) {
    args.insert(args.begin(), QUISTAL_EXE);
    std::map<std::string, std::string> env;
    env["SDL_AUDIO_DRIVER"] = "dummy";
    env["SDL_VIDEO_DRIVER"] = "dummy";
    env["XDG_DATA_HOME"] = scratch_.path().string();
    return test_support::run_process(args, env, {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY"});
  }
  test_support::ScratchDir scratch_{"game-boot-e2e"};
  std::string disc_;
};

TEST_F(GameBoot, HeadlessRunBootsAndEndsAtItsTickLimit) {
  const ProcessResult r = run({disc_, "--headless-ticks", "--exit-after-ticks=300"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.signal, 0);
  // The game's own lines only: its banner and the card manager's sizes.
  EXPECT_EQ(r.out,
            "bootup -----------------------\nsizeof(PlayerInfo): 49152 BLOCKSIZE 49152 padding:60 \n");
  EXPECT_EQ(r.err.find("[warning]"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
}

// The harness counts the boot section's frames as ticks: a limit of 20 ends
// the run inside the boot section, whose session starts at boot, and the
// checksum log's end line names tick 20. Two runs with one seed write the
// same log.
TEST_F(GameBoot, TheHarnessCountsTheBootSectionsFrames) {
  std::string logs[2];
  for (int i = 0; i < 2; ++i) {
    const std::string log = (scratch_.path() / ("boot" + std::to_string(i) + ".cksum")).string();
    const ProcessResult r = run({disc_, "--headless-ticks", "--exit-after-ticks=20", "--seed=7",
                                 "--checksum-log=" + log});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("qstl: net: session start seed=7 start=boot"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("qstl: net: session end ticks=20 "), std::string::npos) << r.err;
    std::ifstream in(log);
    logs[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_NE(logs[0].find("\nE 20 "), std::string::npos) << logs[0];
  EXPECT_EQ(logs[0], logs[1]);
}

// Outside a headless run the section loop waits for each retrace: 60 ticks
// take about a second, not a burst.
TEST_F(GameBoot, APacedRunWaitsForTheRetraceClock) {
  const auto start = std::chrono::steady_clock::now();
  const ProcessResult r = run({disc_, "--exit-after-ticks=60"});
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_GE(elapsed, std::chrono::milliseconds(900));
}

}  // namespace
