// The cave's special families through the real program: on the synthetic
// boot disc with the families' files, a versus stage whose cave info names
// two UmiMushi, a ShijimiChou swarm, a TamagoMushi group, the BlackMan and
// a Jigumo lets the cave generator place them on the generated floor. A pad script
// lets go the squad captain 0 takes up at his start and walks him about
// the floor. The world digest carries the enemies'
// count, hash and states: the first UmiMushi's and the BlackMan's state
// traces are goldens, and every digest line is the same in two runs and in
// the replay of a recorded run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/artifacts.h"
#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;

// One floor of six rooms with a BlackMan timer of 5 s: two UmiMushi, a
// ShijimiChou swarm and a TamagoMushi group on "teki A" spots (type 0) and
// the BlackMan on a "teki B" spot (type 1), each fixed (weight 10 a member
// placed), and a Jigumo on the fixed spot (type 6, weight 1 a member), which
// is filled after the others are laid out.
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 6\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{f016} 4 5.0\r\n{_eof}\r\n5\r\nUmiMushi 20 0\r\nShijimiChou 10 0\r\nBlackMan 10 1\r\n"
    "TamagoMushi 10 0\r\nJigumo 1 6\r\n0\r\n0\r\n";

class CaveFamilyRun : public test_support::GameRunTest {
 protected:
  CaveFamilyRun() : GameRunTest("cave-families-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kCaveInfo);
    writeDisc(builder);
  }
};

// Captain 0's pad script: standing for 40 ticks, while his ten start
// tufflets, touching him, join him, and X at tick 32 lets them go by the
// Jigumo's nest; then the stick forward, to the right, back and to the
// left, 300 ticks each, three times, so the captain crosses the floor (seed
// 111 lays the floor out with the first UmiMushi and the group on its way).
std::vector<std::uint8_t> padScript() { return test_support::floor_walk_script(111, 3600); }

TEST_F(CaveFamilyRun, TheSpecialFamiliesRunAlikeInTwoRunsAndInTheReplayOfARecordedRun) {
  // For scripts/check-tick-trace: TRACE_DISC=<cave-families.iso> ... --replay=<cave-family-pads.qsnl>.
  const RecordedRun recording = recordPadRun(padScript(), "cave-families.iso", "cave-family-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 3500u) << tail(recorded.out);

  // On the floor from the first world tick: two UmiMushi (71), a swarm of
  // a leader and 24 followers (77), a hidden TamagoMushi (68) and the
  // BlackMan (99) with its tyre, and the Jigumo (63) with its nest (83).
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(test_support::enemy_count(first, "71"), 2) << first;
  EXPECT_EQ(test_support::enemy_count(first, "77"), 25) << first;
  EXPECT_EQ(test_support::enemy_count(first, "68"), 1) << first;
  EXPECT_EQ(test_support::enemy_count(first, "99"), 1) << first;
  EXPECT_EQ(test_support::enemy_count(first, "98"), 1) << first;
  EXPECT_EQ(test_support::enemy_count(first, "63"), 1) << first;
  EXPECT_EQ(test_support::enemy_count(first, "83"), 1) << first;
  // The first UmiMushi notices the captain crossing its territory: it
  // glows (Find), follows him slowly (Search) and catches him up: it bites
  // at him (Attack), rests (Wait), bites again and rests, follows again and,
  // losing him, fades (Lost) and walks on; twice more it finds the captain,
  // turns after him and loses him. (The camera follows the captain, so the pad's
  // legs lead along the camera's view; the split screen's cameras take the
  // split-view parameters as the battle starts. The creature's own walk,
  // drawn from the run's random numbers, not the captain's path, decides
  // where they meet.)
  const std::vector<std::string> umiGolden = {"walk", "find", "search", "attack", "wait", "attack", "wait",
                                              "search", "lost", "walk", "find", "turn", "lost", "walk",
                                              "find", "turn", "lost", "walk"};
  EXPECT_EQ(test_support::enemy_state_trace(lines, "71"), umiGolden);
  // The BlackMan drops with its tyre when the floor's timer runs out,
  // gets up and walks (rides) the floor's route.
  const std::vector<std::string> manGolden = {"fall", "recover", "walk"};
  EXPECT_EQ(test_support::enemy_state_trace(lines, "99"), manGolden);
  const std::vector<std::string> tyreGolden = {"land", "freeze", "move"};
  EXPECT_EQ(test_support::enemy_state_trace(lines, "98"), tyreGolden);
  // The hidden group's leader comes out for the captain, wanders and at
  // the end of its life burrows back.
  const std::vector<std::string> tamago = test_support::enemy_state_trace(lines, "68");
  ASSERT_FALSE(tamago.empty());
  EXPECT_EQ(tamago.front(), "appear");
  EXPECT_NE(std::find(tamago.begin(), tamago.end(), "walk"), tamago.end());
  EXPECT_EQ(tamago.back(), "hide");
  // The Jigumo, its nest near the captain's start, goes from Appear to
  // Wait and Search and snaps at the tuffs there: its snaps miss those on
  // the nest (SAttack, then SMiss: the test motions never bring its mouth
  // onto one), and it snaps again.
  const std::vector<std::string> jigumo = test_support::enemy_state_trace(lines, "63");
  ASSERT_GE(jigumo.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(jigumo.begin(), jigumo.begin() + 7),
            (std::vector<std::string>{"appear", "wait", "search", "sattack", "smiss", "search", "sattack"}));
  EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(lines.back()), "83"), 1) << "its nest stays while it lives";
  // The swarm's followers set off once tuffs come near.
  EXPECT_GT(test_support::enemy_count(test_support::trace_enemies(lines.back()), "77"), 0) << lines.back();

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "fc76ab3fa757b4ad x3596") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
