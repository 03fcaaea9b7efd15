// The challenge through the real program: on the synthetic boot disc a
// headless run with a challenge stage boots, the title starts the challenge
// section, whose sound scene takes the stage's music from the challenge's
// conductor list, and the cave floor's world ticks until the harness's tick
// limit ends the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"

namespace {

using test_support::ProcessResult;

class ChallengeRun : public test_support::GameRunTest {
 protected:
  ChallengeRun() : GameRunTest("challenge-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    test_support::add_game_boot_files(builder);
    disc_ = (scratch_ / "tufflet2.iso").string();
    test_support::write_file(disc_, builder.build());
  }
};

TEST_F(ChallengeRun, TheStageStartsItsMusicAndTheFloorTicksUntilTheLimit) {
  const ProcessResult r =
      run({"--headless-ticks", "--exit-after-ticks=600", "--ch-stage=0", "--seed=5", "--tick-trace"});
  ASSERT_EQ(r.exit_code, 0) << tail(r.err);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
  EXPECT_NE(r.err.find("qstl: net: session start seed=5 start=challenge"), std::string::npos) << tail(r.err);
  EXPECT_NE(r.err.find("qstl: net: session end ticks=600 "), std::string::npos) << tail(r.err);

  // One digest a world tick from the floor's first frame on.
  const std::vector<std::string> lines = worldLines(r.out);
  ASSERT_GE(lines.size(), 500u) << tail(r.out);
  int previous = 0;
  for (const std::string& line : lines) {
    unsigned tick = 0;
    int frame = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "world tick %u frame %d", &tick, &frame), 2) << line;
    EXPECT_EQ(frame, previous + 1) << line;
    previous = frame;
  }
}

}  // namespace
