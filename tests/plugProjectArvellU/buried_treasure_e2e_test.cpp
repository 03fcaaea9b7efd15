// A buried treasure dug out and carried home through the real program: on
// the boot disc whose versus cave places a half-buried crown on a room's
// item spot (support/game_boot_files.h, buried_treasure_files), the start
// tufflets at a nest, dismissed by the captain whose squad they joined at
// his touch, find its mound, dig it out quarter by quarter, carry the
// crown along the floor's routes and their nest takes it in. The mound and
// pellet digests show it buried, dug out, carried and gone; the run ends
// with status 0 and a second process and the replay of the recorded run
// give the same digests. The disc and the pads are kept among the test
// artifacts for a trace of the same run in other builds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"

namespace {

using test_support::ProcessResult;

// The seed whose floor puts the crown within the tuffs' reach of a nest:
// 85 from the red nest. Their team marble, 100 before it, they leave
// alone (a team's tuffs never carry their own marble).
constexpr int kSeed = 12;
constexpr int kTuffReach = 88;
// "buried_crown" is the fifth treasure (kind 3, index 4).
constexpr unsigned kCrownCode = 3u << 24 | 4u;
constexpr int kMoundType = 1038;

struct CrownEntry {
  bool present = false;
  int carriers = -1;
  int state = -1;
};

// The crown in a digest line's pellets.
CrownEntry crownOf(const std::string& line) {
  CrownEntry out;
  const std::size_t at = line.find(" pellets ");
  if (at == std::string::npos) return out;
  std::istringstream in(line.substr(at + 9));
  int count = 0;
  in >> count;
  for (int k = 0; k < count; ++k) {
    std::string item;
    in >> item;
    unsigned code = 0, x = 0, y = 0, z = 0;
    int carriers = 0, state = 0;
    if (std::sscanf(item.c_str(), "p%x/%x/%x/%x/%d/%d", &code, &x, &y, &z, &carriers, &state) == 6 &&
        code == kCrownCode) {
      out = {true, carriers, state};
    }
  }
  return out;
}

struct MoundEntry {
  bool present = false;
  float depth = 0.0f;
  int alive = -1;
  int holding = -1;
};

// The mound in a digest line's items ("i1038/DEPTH/0/STATE/ALIVE/HOLDING").
MoundEntry moundOf(const std::string& line) {
  MoundEntry out;
  const std::string key = " i" + std::to_string(kMoundType) + "/";
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return out;
  unsigned bits = 0;
  int stage = 0, state = 0;
  if (std::sscanf(line.c_str() + at + key.size(), "%x/%d/%d/%d/%d", &bits, &stage, &state, &out.alive,
                  &out.holding) != 5) {
    return out;
  }
  std::memcpy(&out.depth, &bits, sizeof out.depth);
  out.present = true;
  return out;
}

class BuriedTreasureRun : public test_support::GameRunTest {
 protected:
  BuriedTreasureRun() : GameRunTest("buried-treasure-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    for (auto& [path, bytes] : test_support::game_boot_files_with(test_support::buried_treasure_files(kTuffReach))) {
      builder.add_file(path, std::move(bytes));
    }
    writeDisc(builder);
  }
};

// A tuff starts digging when its collision sphere touches the mound's.
TEST_F(BuriedTreasureRun, TuffsDigOutTheCrownAndCarryItIntoTheirNestAlikeInTwoProcesses) {
  // The captains dismiss the squads the start tufflets formed about them
  // and stand for 300 ticks (the crown is home by tick 180). The disc and
  // the pads are kept for scripts/check-tick-trace.
  const RecordedRun recorded = recordPadRun(test_support::versus_dismiss_script(kSeed, 300), "buried-treasure.iso",
                                            "buried-treasure-pads.qsnl");
  const ProcessResult& first = recorded.result;
  ASSERT_EQ(first.exit_code, 0) << tail(first.err);
  EXPECT_EQ(first.signal, 0);
  EXPECT_TRUE(test_support::problem_lines(first.err).empty()) << tail(first.err);
  const std::vector<std::string> lines = worldLines(first.out);
  ASSERT_GE(lines.size(), 290u) << tail(first.out);

  // At first the crown lies in its mound, half buried (depth 10 of 20).
  const MoundEntry start = moundOf(lines.front());
  ASSERT_TRUE(start.present) << lines.front();
  EXPECT_EQ(start.depth, 10.0f);
  EXPECT_EQ(start.alive, 1);
  EXPECT_EQ(start.holding, 1);
  ASSERT_TRUE(crownOf(lines.front()).present) << lines.front();

  // The digging lowers the depth step by step until the mound lets the
  // crown go; then tuffs lift it, and later it is gone: the nest took it
  // in (a pellet in its nest's suction is no longer alive).
  int digAt = -1, outAt = -1, carriedAt = -1, goneAt = -1;
  float lastDepth = start.depth;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int tick = static_cast<int>(i);
    const MoundEntry mound = moundOf(lines[i]);
    ASSERT_TRUE(mound.present) << "the dug-out mound stays in its manager's list: " << lines[i];
    EXPECT_LE(mound.depth, lastDepth) << "a mound never gets deeper: " << lines[i];
    lastDepth = mound.depth;
    if (digAt < 0 && mound.depth < start.depth) digAt = tick;
    if (outAt < 0 && mound.alive == 0) {
      outAt = tick;
      EXPECT_EQ(mound.depth, 0.0f) << lines[i];
      EXPECT_EQ(mound.holding, 0) << lines[i];
    }
    const CrownEntry crown = crownOf(lines[i]);
    if (outAt < 0) {
      EXPECT_TRUE(crown.present) << "the buried crown lies alive in its mound: " << lines[i];
    }
    if (outAt >= 0 && carriedAt < 0 && crown.carriers > 0) carriedAt = tick;
    if (carriedAt >= 0 && goneAt < 0 && !crown.present) goneAt = tick;
  }
  ASSERT_GE(digAt, 0) << "nobody dug at the mound: " << lines.back();
  ASSERT_GT(outAt, digAt) << "the crown was never dug out: " << lines.back();
  ASSERT_GT(carriedAt, outAt) << "the dug-out crown was never carried: " << lines.back();
  ASSERT_GT(goneAt, carriedAt) << "the carried crown never reached a nest: " << lines.back();

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "1526072d6190b971 x296") << "the golden digests";
  expectAlikeAgainAndInReplay(recorded, lines);
}

}  // namespace
