// The SnakeWhole's struggle through the real program: on the synthetic
// boot disc with the families' files, a versus stage whose cave info puts
// the snake alone on the fixed spots, which lie by the captains' starts,
// lets the cave generator place it on the generated floor. On this disc the
// snake's head is a part the tufflets thrown at it cling to. Captain 0
// stands by it with his squad, turns to it and throws; the snake surfaces,
// strikes and eats, and with a tufflet on its head it struggles instead of
// striking. On a disc whose snake is frail (a life of one tufflet's blow
// that never heals), the tufflet on its head kills it and it leaves its
// carcass. The world digest carries the enemies' states, the tufflets and
// the captains: every digest line is the same in two runs and in the
// replay of a recorded run, and the same as the golden.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/frail_family_disc.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/throw_script.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;

// One floor of six rooms with the SnakeWhole (70) on the fixed spots (type
// 6, weight 1 a member).
constexpr const char* kSnakeCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 4\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n1\r\nSnakeWhole 1 6\r\n0\r\n0\r\n";

// The snake's parts: its body and a wide head around its root that the
// tufflets thrown at it cling to.
constexpr const char* kSnakeColl =
    "2 80.0 root ____ 0.0 20.0 0.0 0 0\n0 10.0 bod1 ____ 0.0 20.0 0.0 5 0\n"
    "0 60.0 head s___ 0.0 20.0 0.0 0 0\n";

// The families' disc with the snake's parts above, and with `parms` as its
// block of the family table when given.
test_support::DiscImageBuilder snakeDisc(const char* parms = nullptr) {
  std::vector<std::pair<std::string_view, std::string_view>> blocks;
  if (parms != nullptr) blocks.emplace_back("SnakeWhole", parms);
  return test_support::enemy_family_disc_builder_with_parms(kSnakeCaveInfo, blocks, {{"SnakeWhole", kSnakeColl}});
}

class SnakeStruggleRun : public test_support::GameRunTest {
 protected:
  SnakeStruggleRun() : GameRunTest("snake-struggle-e2e") {}
  void SetUp() override {}
};

// The stretches of one state in a run of states, tick by tick.
struct Spell {
  std::string state;
  unsigned from = 0;
  unsigned ticks = 0;
};

// Seed 805 lays the floor out with the snake 60 to the -x side of captain
// 0's start. He stands while his start tufflets join him, taps the stick to
// face the snake, and throws every 20 ticks.
TEST_F(SnakeStruggleRun, TheSnakeStrugglesWithATuffletOnItsHeadAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = snakeDisc();
  writeDisc(builder);
  const RecordedRun recording = recordPadRun(test_support::throw_script(805, 500, {{3, 100, 0}, {300, 0, 0, 20}}),
                                             "snake-struggle-805.iso", "snake-struggle-pads-805.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> stuck = test_support::trace_lines(recorded.out, "cling tick ");
  ASSERT_GE(lines.size(), 490u);

  // Underground from the first world tick; it surfaces by the squad,
  // strikes and eats three times (the tufflets it caught die as it eats:
  // 20 down to 17, 14 and 13), and then, with a tufflet clinging to its
  // head, it struggles each time a strike would come, and strikes again
  // after each struggle.
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 1 ", 0), 0u) << first;
  EXPECT_EQ(test_support::foe_state_trace(foes, "70:0"),
            (std::vector<std::string>{"stay", "appear1", "attack", "eat", "attack", "eat", "attack", "eat", "attack",
                                      "struggle", "attack", "struggle", "attack", "struggle", "attack", "struggle",
                                      "attack", "struggle"}));
  std::vector<int> tuffs;
  for (const std::string& line : lines) {
    const int count = test_support::trace_tuffs(line);
    if (tuffs.empty() || tuffs.back() != count) tuffs.push_back(count);
  }
  EXPECT_EQ(tuffs, (std::vector<int>{20, 17, 14, 13}));

  // The struggle starts at tick 197, six ticks after a tufflet has begun to
  // cling (the "cling tick" line); on every tick of a struggle one clings.
  // A struggle lasts at least 1.5 s before its motion may end (45 ticks;
  // the last one is cut off by the run's end).
  std::vector<Spell> spells;
  test_support::FoeOn snake;
  for (const std::string& line : foes) {
    if (!test_support::foe_on(line, "70:0", &snake)) continue;
    if (spells.empty() || spells.back().state != snake.state) {
      spells.push_back({snake.state, test_support::trace_tick(line), 0});
    }
    ++spells.back().ticks;
  }
  unsigned firstStruggle = 0;
  for (std::size_t i = 0; i < spells.size(); ++i) {
    if (spells[i].state != "struggle") continue;
    if (firstStruggle == 0) firstStruggle = spells[i].from;
    if (i + 1 < spells.size()) {
      EXPECT_GE(spells[i].ticks, 45u) << "struggle from " << spells[i].from;
    }
    for (unsigned t = spells[i].from; t < spells[i].from + spells[i].ticks; ++t) {
      EXPECT_NE(test_support::trace_line_at(stuck, t).find(" 70:0/1"), std::string::npos) << "tick " << t;
    }
  }
  EXPECT_EQ(firstStruggle, 197u);
  unsigned clingFrom = 0;
  for (unsigned t = firstStruggle; t > 0 && !test_support::trace_line_at(stuck, t).empty(); --t) clingFrom = t;
  EXPECT_EQ(clingFrom, 191u);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "a98016ba21cc3726 x496") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The snake's block of the family table with a life (fp00) of 15, not
// 200, one tufflet's blow, and no life recovery (fp31, 1% a frame by
// default).
constexpr const char* kFrailSnakeParms = "_eof\nfp00 4 15.0\nfp31 4 0.0\n_eof\n_eof\n";

// Seed 805 again on a disc with the frail snake: captain 0 throws at it as
// in the struggle run.
TEST_F(SnakeStruggleRun, ATuffletOnItsHeadKillsTheSnakeAndItLeavesItsCarcassAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = snakeDisc(kFrailSnakeParms);
  writeDisc(builder);
  const RecordedRun recording = recordPadRun(test_support::throw_script(805, 280, {{3, 100, 0}, {300, 0, 0, 20}}),
                                             "snake-dies-805.iso", "snake-dies-pads-805.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> hurts = test_support::trace_lines(recorded.out, "hurt tick ");
  const std::vector<std::string> stuck = test_support::trace_lines(recorded.out, "cling tick ");
  ASSERT_GE(lines.size(), 270u);

  // As in the struggle run it surfaces, strikes and eats, and struggles
  // with a tufflet on its head from 197; that tufflet's blow takes its 15
  // at 213. It struggles on to the end of its motion and then dies (dead
  // at 247): the decision at the motion's end, not the blow, starts it.
  EXPECT_EQ(test_support::foe_state_trace(foes, "70:0"),
            (std::vector<std::string>{"stay", "appear1", "attack", "eat", "attack", "eat", "attack", "eat", "attack",
                                      "struggle", "dead"}));
  EXPECT_EQ(test_support::hurt_lives(hurts, "70:0"), (std::vector<std::pair<unsigned, int>>{{213, 0}}));
  EXPECT_EQ(test_support::trace_line_at(stuck, 213), "cling tick 213 70:0/1");
  test_support::FoeOn snake;
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 197), "70:0", &snake));
  EXPECT_EQ(snake.state, "struggle");
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 246), "70:0", &snake));
  EXPECT_EQ(snake.state, "struggle");
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 247), "70:0", &snake));
  EXPECT_EQ(snake.state, "dead");

  // Its death motion ends at 259: its carcass lies where it died, the one
  // pellet more on the floor (no treasure on this floor, no number pellets
  // drop).
  int before = -1;
  test_support::read_trace_field(lines.front(), " pellets ", &before);
  EXPECT_EQ(before, 7);
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    int pellets = -1;
    test_support::read_trace_field(line, " pellets ", &pellets);
    EXPECT_EQ(pellets, tick < 259 ? 7 : 8) << line;
    float x = 0.0f;
    float z = 0.0f;
    const bool carcass = test_support::carcass_at(line, &x, &z);
    EXPECT_EQ(carcass, tick >= 259) << line;
    if (!carcass) continue;
    EXPECT_NEAR(x, static_cast<float>(snake.x), 1.5f) << line;
    EXPECT_NEAR(z, static_cast<float>(snake.z), 1.5f) << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "8f33941a9902b3a3 x276") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
