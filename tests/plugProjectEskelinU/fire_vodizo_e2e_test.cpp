// The FireVodizo through the real program: on the synthetic boot disc
// with its files (model, motions, the fire's texture and colour
// animations, and in the parameter archive its "enemyParm.txt" and
// "enemyColl.txt"), a versus stage whose cave info names two FireVodizo
// lets the cave generator place them on "teki B" spots of the generated
// floor. A pad script lets go the squad captain 0 takes up at his start
// and walks him past both. The world digest carries the enemies'
// count, hash and states: every digest line is the same in two runs and
// in the replay of a recorded run, and the same as the golden. A second
// floor puts one, made frail, by captain 0's start, and he kills it with
// his thrown squad.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/frail_family_disc.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/pad_holds.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/throw_script.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;

// One floor of six rooms: two FireVodizo on "teki B" spots (type 1),
// fixed (weight 10 a member placed).
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 6\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n1\r\nFireVodizo 20 1\r\n0\r\n0\r\n";

class FireVodizoRun : public test_support::GameRunTest {
 protected:
  FireVodizoRun() : GameRunTest("fire-vodizo-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kCaveInfo);
    writeDisc(builder);
  }
};

// Captain 0's pad script (seed 6, 1730 ticks): standing while his start
// tufflets join him, X at tick 32 lets them go, and he stands at his start
// until tick 1240. Then the stick in legs: full left for 40 ticks and full
// down to tick 1476, up the corridor past the second FireVodizo (it wakes
// and bites at him, and goes home); full right to 1550, past the first and
// on beyond it; standing, a little further right (1585 to 1607) and
// standing, where it comes after him to the edge of its ground; and back
// left for 20 ticks from 1680, after it as it walks home.
std::vector<std::uint8_t> padScript() {
  return test_support::pad_hold_script(6, 1730,
                                       {{0, 32, 34, 0, 0, 0x0004},  // X
                                        {0, 1240, 1280, -100, 0},
                                        {0, 1280, 1476, 0, 100},
                                        {0, 1476, 1550, 100, 0},
                                        {0, 1585, 1607, 100, 0},
                                        {0, 1680, 1700, -100, 0}});
}

TEST_F(FireVodizoRun, TheFireVodizoOnAGeneratedFloorRunAlikeInTwoRunsAndInTheReplay) {
  const RecordedRun recording = recordPadRun(padScript(), "fire-vodizo.iso", "fire-vodizo-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  // The manager stops the game without its fire animations: the disc's
  // files load and the run goes on to its end.
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 1700u) << tail(recorded.out);

  // Both on the floor from the first world tick, asleep. Touched as the
  // captain passes (1523), the first wakes, turns and walks after him
  // (1563), turns home at the edge of its ground (1653) and walks home
  // (1699), where, still finishing its walk, it sees him again and walks
  // after him once more (1719).
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(test_support::enemy_count(first, "33"), 2) << first;
  EXPECT_EQ(test_support::enemy_state_trace(lines, "33"),
            (std::vector<std::string>{"sleep", "turn", "Walk", "TurnToHome", "GoHome", "Walk"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "e2e693ec4dab9874 x1726") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// A floor of six rooms with one FireVodizo on the fixed spots (type 6,
// weight 1 a member), which lie by the captains' starts.
constexpr const char* kNearCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 4\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n1\r\nFireVodizo 1 6\r\n0\r\n0\r\n";
// Its body sphere, a part tufflets may cling to.
constexpr const char* kClingColl = "1 45.0 root ____ 0.0 20.0 0.0 0 0\n0 30.0 body s___ 0.0 20.0 0.0 0 0\n";
// The disc's block with a life of 8 that never recovers (fp31 0): the
// disc's 600 would outlast an open-loop script.
constexpr const char* kFrailParms =
    "_eof\nfp00 4 8.0\nfp31 4 0.0\nfp24 4 10.0\n_eof\nfp01 4 40.0\nfp02 4 250.0\nfp03 4 350.0\n_eof\n";

// Seed 17 lays the floor out with the FireVodizo 60 to the -x side of
// captain 0's start. He stands while his start tufflets join him, taps the
// stick to face it, and throws every 15 ticks.
TEST_F(FireVodizoRun, TheBurningFireVodizoDiesOfAClingingTuffletAndLeavesItsCarcassAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder_with_parms(
      kNearCaveInfo, {{"FireVodizo", kFrailParms}}, {{"FireVodizo", kClingColl}});
  writeDisc(builder);
  const RecordedRun recording = recordPadRun(test_support::throw_script(17, 300, {{3, 100, 0}, {300, 0, 0, 15}}),
                                             "fire-vodizo-kill.iso", "fire-vodizo-kill-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  ASSERT_GE(lines.size(), 290u);

  // It burns from the first tick. A thrown tufflet clings to its body at
  // 89 and wakes it: it turns, bites (Attack) and dies of the tufflet's
  // blows, its life 8 to 0 at 111 (the only fall), the tufflet on it to
  // the end (112). Captain 0's tufflets are red: none panics in its fire.
  const auto onFire = [&](unsigned tick) {
    return test_support::trace_line_at(test_support::trace_lines(recorded.out, "fire tick "), tick).find(" 33:0/1");
  };
  EXPECT_NE(onFire(5), std::string::npos);
  EXPECT_NE(onFire(111), std::string::npos);
  const std::vector<std::string> clings = test_support::trace_lines(recorded.out, "cling tick ");
  ASSERT_FALSE(clings.empty());
  EXPECT_EQ(test_support::trace_tick(clings.front()), 89u);
  EXPECT_EQ(test_support::trace_tick(clings.back()), 112u);
  EXPECT_EQ(test_support::foe_state_trace(foes, "33:0"), (std::vector<std::string>{"sleep", "turn", "Attack", "dead"}));
  EXPECT_EQ(test_support::hurt_lives(test_support::trace_lines(recorded.out, "hurt tick "), "33:0"),
            (std::vector<std::pair<unsigned, int>>{{111, 0}}));
  for (const std::string& line : test_support::trace_lines(recorded.out, "spaced tick ")) {
    EXPECT_EQ(line.find(" 10252 "), std::string::npos) << line;
  }
  // At the end of its death (132) the fire goes out and its carcass lies
  // where it died until it is gone at 207 (a tufflet takes it up and
  // carries it off); the enemy leaves the floor after 268.
  EXPECT_NE(onFire(131), std::string::npos);
  EXPECT_EQ(onFire(132), std::string::npos);
  test_support::FoeOn died;
  for (const std::string& line : foes) {
    if (test_support::foe_on(line, "33:0", &died) && died.state == "dead") break;
  }
  unsigned lies = 0;
  unsigned gone = 0;
  float x = 0.0f;
  float z = 0.0f;
  for (const std::string& line : lines) {
    const bool there = test_support::carcass_at(line, &x, &z);
    if (there && lies == 0) {
      lies = test_support::trace_tick(line);
      EXPECT_LT(std::abs(x - static_cast<float>(died.x)) + std::abs(z - static_cast<float>(died.z)), 10.0f) << line;
    }
    if (!there && lies != 0 && gone == 0) gone = test_support::trace_tick(line);
  }
  EXPECT_EQ(lies, 132u);
  EXPECT_EQ(gone, 207u);
  EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(test_support::trace_line_at(lines, 268)), "33"), 1);
  EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(test_support::trace_line_at(lines, 269)), "33"), 0);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "130577fc10eff37c x296") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
