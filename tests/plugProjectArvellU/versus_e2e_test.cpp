// The versus stage through the real program: on the synthetic boot disc a
// headless run with a versus stage boots, the title starts the versus
// section, which builds its fix and float memory and runs the world tick
// until the harness's tick limit ends the run. The world's per-tick digest
// is the same for two runs and for both tick orders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/scratch_dir.h"

namespace {

using test_support::ProcessResult;

class VersusRun : public test_support::GameRunTest {
 protected:
  VersusRun() : GameRunTest("versus-e2e") {}
};

TEST_F(VersusRun, TheStageStartsTheWorldWhoseTicksEndTheRunAtItsLimit) {
  const ProcessResult r =
      run({"--headless-ticks", "--exit-after-ticks=900", "--vs-stage=0", "--seed=5", "--tick-trace"});
  ASSERT_EQ(r.exit_code, 0) << r.err.substr(0, 4000);
  EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.out.rfind("bootup -----------------------\nsizeof(PlayerInfo): 49152 BLOCKSIZE 49152 padding:60 \n", 0),
            0u);
  EXPECT_NE(r.out.find("<float> Done\n"), std::string::npos);
  EXPECT_NE(r.out.find(" flag 30 "), std::string::npos) << "the versus section's flag";
  EXPECT_NE(r.err.find("qstl: net: session start seed=5 start=vs"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("qstl: net: session end ticks=900 "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("[warning]"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;

  // One digest a world tick: the game system's frame counter counts the
  // ticks from 1, the clock stands (day 0) and nothing draws at random.
  const std::vector<std::string> lines = worldLines(r.out);
  ASSERT_GE(lines.size(), 850u) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
  int previous = 0;
  for (const std::string& line : lines) {
    unsigned tick = 0;
    int frame = 0;
    unsigned hour = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "world tick %u frame %d hour %x", &tick, &frame, &hour), 3) << line;
    EXPECT_EQ(frame, previous + 1) << line;
    EXPECT_EQ(hour, 0x40e00000u) << line;  // 7.0
    previous = frame;
  }

  // The versus digest: the play state (2) from the first world tick; the
  // two team marbles and the stage's five yellow marbles live from the
  // start, and the first flower drops 25 s into play (tick 750 at 30
  // ticks a second), sooner while the balance between the teams hurries
  // the flowers (their timer then runs at twice the rate; the yellow
  // marbles that fall off this floor come back together at one way point,
  // which tilts the balance), and never before half that time.
  std::vector<int> pelletCounts;
  for (const std::string& line : lines) {
    const std::size_t at = line.find(" vs ");
    ASSERT_NE(at, std::string::npos) << line;
    int state = -1;
    int flowers = -1;
    ASSERT_EQ(std::sscanf(line.c_str() + at, " vs %d %d", &state, &flowers), 2) << line;
    EXPECT_EQ(state, 2) << line;
    pelletCounts.push_back(std::stoi(line.substr(line.rfind(' ') + 1)));
  }
  EXPECT_EQ(pelletCounts.front(), 7) << lines.front();
  int firstFlower = -1;
  for (std::size_t i = 0; i < pelletCounts.size(); ++i) {
    if (pelletCounts[i] == 8) {
      firstFlower = static_cast<int>(i) + 1;
      break;
    }
  }
  EXPECT_GE(firstFlower, 373) << lines.back();
  EXPECT_LE(firstFlower, 752) << lines.back();

  // The pellets' digest lists every live pellet (index code, position,
  // carriers, state): the team marbles (treasures 0 and 1) and the five
  // yellow ones (treasure 2) lying untouched, the flower (treasure 3) once
  // it dropped; the radar counts each treasure; no honey drop falls.
  for (std::size_t i : {std::size_t{0}, lines.size() - 1}) {
    const std::string& line = lines[i];
    const std::size_t at = line.find(" pellets ");
    ASSERT_NE(at, std::string::npos) << line;
    std::istringstream in(line.substr(at + 9));
    int count = -1;
    in >> count;
    EXPECT_EQ(count, pelletCounts[i]) << line;
    std::map<unsigned, int> codes;
    for (int k = 0; k < count; ++k) {
      std::string item;
      in >> item;
      unsigned code = 0;
      unsigned x = 0;
      unsigned y = 0;
      unsigned z = 0;
      int carriers = -1;
      int state = -1;
      ASSERT_EQ(std::sscanf(item.c_str(), "p%x/%x/%x/%x/%d/%d", &code, &x, &y, &z, &carriers, &state), 6) << item;
      ++codes[code];
      EXPECT_EQ(carriers, 0) << item;
      EXPECT_EQ(state, 0) << item;
      // The marbles come to rest on their bodies (radius 15) on the floor
      // (height 0); the yellow ones are born resting on theirs over their
      // drop points (one of them 5 up, on a raised spot, falls the 5).
      float height = 0.0f;
      std::memcpy(&height, &y, sizeof height);
      if (code == 0x3000002u && i == 0) {
        EXPECT_GT(height, 14.0f) << item;
        EXPECT_LT(height, 21.0f) << item;
      }
      if (code != 0x3000003u && i != 0) {
        EXPECT_GT(height, 14.0f) << item;
        EXPECT_LT(height, 17.0f) << item;
      }
    }
    std::map<unsigned, int> expected = {{0x3000000u, 1}, {0x3000001u, 1}, {0x3000002u, 5}};
    if (count > 7) expected[0x3000003u] = count - 7;
    EXPECT_EQ(codes, expected) << line;
    std::string word;
    int drops = -1;
    int treasures = -1;
    in >> word >> drops >> word >> word >> treasures;
    EXPECT_EQ(drops, 0) << line;
    EXPECT_EQ(treasures, count) << line;
  }
}

TEST_F(VersusRun, TwoRunsAndBothTickOrdersGiveTheSameWorldDigests) {
  std::vector<std::string> digests[3];
  const char* orders[3] = {"--tick-order=draw", "--tick-order=draw", "--tick-order=update"};
  for (int i = 0; i < 3; ++i) {
    const ProcessResult r = run({"--headless-ticks", "--exit-after-ticks=300", "--vs-stage=0", "--seed=9",
                                 "--tick-trace", orders[i]});
    ASSERT_EQ(r.exit_code, 0) << r.err.substr(0, 4000);
    digests[i] = worldLines(r.out);
    ASSERT_FALSE(digests[i].empty());
  }
  EXPECT_EQ(digests[0], digests[1]);
  EXPECT_EQ(digests[0], digests[2]);
}

// The stage's floor is laid out by the cave generator over the disc's map
// units ("random" layout): every digest carries the floor's hash, the two
// captains start at the nests the generator put in two rooms (the nests'
// digest stays the same), two
// processes with one seed give the same digests and another seed another
// floor.
TEST_F(VersusRun, TheGeneratorLaysTheFloorOutFromTheSeedAlikeInEveryProcess) {
  struct Run {
    std::vector<std::string> lines;
    std::string floor;
  };
  auto play = [this](const char* seed) {
    const ProcessResult r =
        run({"--headless-ticks", "--exit-after-ticks=600", "--vs-stage=0", seed, "--tick-trace"});
    EXPECT_EQ(r.exit_code, 0) << r.err.substr(0, 4000);
    EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
    Run out;
    out.lines = worldLines(r.out);
    if (out.lines.empty()) return out;
    const std::size_t at = out.lines.front().find(" floor ");
    if (at != std::string::npos) out.floor = out.lines.front().substr(at + 7, 16);
    return out;
  };
  const Run first = play("--seed=7");
  ASSERT_GE(first.lines.size(), 550u);
  ASSERT_EQ(first.floor.size(), 16u) << first.lines.front();
  EXPECT_EQ(first.floor.find_first_not_of("0123456789abcdef"), std::string::npos) << first.floor;
  for (const std::string& line : first.lines) {
    ASSERT_NE(line.find(" floor " + first.floor), std::string::npos) << line;
  }
  // Both captains at their nests, a room apart at least (170 units).
  float at[2][3] = {};
  const std::string& line = first.lines.front();
  for (int i = 0; i < 2; ++i) {
    const std::size_t n = line.find(" navi " + std::to_string(i) + " ");
    ASSERT_NE(n, std::string::npos) << line;
    unsigned bits[3] = {};
    ASSERT_EQ(std::sscanf(line.c_str() + n, " navi %*d %x %x %x", &bits[0], &bits[1], &bits[2]), 3) << line;
    for (int k = 0; k < 3; ++k) std::memcpy(&at[i][k], &bits[k], sizeof bits[k]);
  }
  EXPECT_GE(std::hypot(at[0][0] - at[1][0], at[0][2] - at[1][2]), 170.0f) << line;
  // The red and blue nests stand for the whole run.
  const std::size_t nests = line.find(" nests 2 ");
  ASSERT_NE(nests, std::string::npos) << line;
  const std::string nestDigest = line.substr(nests, 18);
  for (const std::string& l : first.lines) EXPECT_NE(l.find(nestDigest), std::string::npos) << l;

  const Run again = play("--seed=7");
  EXPECT_EQ(again.lines, first.lines);
  EXPECT_EQ(test_support::folded_lines(first.lines), "3dce77ae5a454275 x596") << "the golden digests";
  const Run other = play("--seed=8");
  ASSERT_EQ(other.floor.size(), 16u);
  EXPECT_NE(other.floor, first.floor) << "another seed, another floor";
}

}  // namespace
