// The challenge through the real program: on the synthetic boot disc a
// headless run with a challenge stage boots, the title starts the challenge
// section, whose sound scene takes the stage's music from the challenge's
// conductor list, and the cave floor's world ticks until the harness's tick
// limit ends the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/artifacts.h"
#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/obstacle_files.h"
#include "support/process.h"

namespace {

using test_support::ProcessResult;

class ChallengeRun : public test_support::GameRunTest {
 protected:
  ChallengeRun() : GameRunTest("challenge-e2e") {}
};

// The items digest of a line: each item's fields by type, in digest order.
struct DigestItem {
  int type = 0;
  unsigned life = 0;
  int stage = 0;
  int state = 0;
  int alive = 0;
  int counter = 0;
};

// " items N ..." up to the pellets' field.
std::string itemsField(const std::string& line) {
  const std::size_t at = line.find(" items ");
  if (at == std::string::npos) return "";
  return line.substr(at, line.find(" pellets ", at) - at);
}

std::vector<DigestItem> digestItems(const std::string& line) {
  std::vector<DigestItem> items;
  const std::size_t at = line.find(" items ");
  if (at == std::string::npos) return items;
  std::istringstream in(line.substr(at + 7));
  int count = 0;
  in >> count;
  for (int i = 0; i < count; ++i) {
    std::string word;
    in >> word;
    DigestItem item;
    if (std::sscanf(word.c_str(), "i%d/%x/%d/%d/%d/%d", &item.type, &item.life, &item.stage, &item.state, &item.alive,
                    &item.counter) != 6) {
      return {};
    }
    items.push_back(item);
  }
  return items;
}

TEST_F(ChallengeRun, TheStageStartsItsMusicAndTheFloorTicksUntilTheLimit) {
  const ProcessResult r =
      run({"--headless-ticks", "--exit-after-ticks=600", "--ch-stage=0", "--seed=5", "--tick-trace"});
  ASSERT_EQ(r.exit_code, 0) << tail(r.err);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
  EXPECT_NE(r.err.find("qstl: net: session start seed=5 start=challenge"), std::string::npos) << tail(r.err);
  EXPECT_NE(r.err.find("qstl: net: session end ticks=600 "), std::string::npos) << tail(r.err);
  // The challenge's enemy heap, with no manager: the floor names no enemy.
  EXPECT_NE(r.out.find("\nenemy heap 1536000 managers 0\n"), std::string::npos) << tail(r.out);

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
  // The stage's one floor is its last: its geyser stands closed (state 3)
  // and not alive until the key.
  for (const std::string& line : {lines.front(), lines.back()}) {
    const std::vector<DigestItem> items = digestItems(line);
    ASSERT_EQ(items.size(), 1u) << line;
    EXPECT_EQ(items[0].type, 1036) << line;
    EXPECT_EQ(items[0].state, 3) << line;
    EXPECT_EQ(items[0].alive, 0) << line;
    EXPECT_EQ(items[0].counter, 0) << "not open: " << line;
  }
}

// The obstacle stage: gates between the first floor's rooms, its exit
// hole under a barrel, the geyser on the last floor.
class ChallengeObstacleRun : public test_support::GameRunTest {
 protected:
  ChallengeObstacleRun() : GameRunTest("challenge-obstacles-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    for (auto& [path, bytes] : test_support::game_boot_files_with(test_support::challenge_obstacle_files())) {
      builder.add_file(path, std::move(bytes));
    }
    disc_ = (scratch_ / "obstacles.iso").string();
    test_support::write_file(disc_, builder.build());
    // For scripts/check-tick-trace: TRACE_DISC=<challenge-obstacles.iso> ... --ch-stage=0.
    std::filesystem::copy_file(disc_, test_support::artifact_path("challenge-obstacles.iso"),
                               std::filesystem::copy_options::overwrite_existing);
  }
};

// The first floor's obstacles stand untouched for the whole run (nothing
// works on them): the gates of life 300 (the cave information's) at stage
// 0, waiting, alive and unshaken; the barrel of the built-in life 100; the
// exit hole closed (state 2) and not alive, as in every challenge until the
// key, and blocked by the barrel over it. Two processes print the same
// digests.
TEST_F(ChallengeObstacleRun, TheFirstFloorsGatesBarrelAndHiddenHoleAreInEveryDigestAlikeInTwoRuns) {
  auto play = [this] {
    const ProcessResult r =
        run({"--headless-ticks", "--exit-after-ticks=300", "--ch-stage=0", "--seed=5", "--tick-trace"});
    EXPECT_EQ(r.exit_code, 0) << tail(r.err);
    EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
    return worldLines(r.out);
  };
  const std::vector<std::string> lines = play();
  ASSERT_GE(lines.size(), 250u);
  const std::vector<DigestItem> first = digestItems(lines.front());
  std::map<int, int> kinds;
  for (const DigestItem& item : first) ++kinds[item.type];
  EXPECT_GE(kinds[1028], 1) << lines.front();
  EXPECT_LE(kinds[1028], 2) << lines.front();
  EXPECT_EQ(kinds[1040], 1) << lines.front();
  EXPECT_EQ(kinds[1029], 1) << lines.front();
  EXPECT_EQ(kinds.size(), 3u) << lines.front();
  for (const DigestItem& item : first) {
    SCOPED_TRACE(item.type);
    switch (item.type) {
      case 1028:
        EXPECT_EQ(item.life, 0x43960000u);  // 300.0
        EXPECT_EQ(item.stage, 0);
        EXPECT_EQ(item.state, 0);
        EXPECT_EQ(item.alive, 1);
        EXPECT_EQ(item.counter, 0);
        break;
      case 1040:
        EXPECT_EQ(item.life, 0x42c80000u);  // 100.0
        EXPECT_EQ(item.alive, 1);
        break;
      case 1029:
        EXPECT_EQ(item.state, 2);
        EXPECT_EQ(item.alive, 0);
        EXPECT_EQ(item.counter, 1) << "the barrel blocks the hole";
        break;
      default: break;
    }
  }
  for (const std::string& line : lines) ASSERT_EQ(itemsField(line), itemsField(lines.front())) << line;
  EXPECT_EQ(play(), lines);
}

}  // namespace
