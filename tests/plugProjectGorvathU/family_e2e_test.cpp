// The first enemy families through the real program: on the synthetic boot
// disc with the families' files (models, motions, and in the parameter
// archive each family's "enemyParm.txt" and "enemyColl.txt"), a versus
// stage whose cave info names a Kovodizo, a pellet plant and a red Vodizo
// lets the cave generator place them on the generated floor. A pad script
// walks captain 0 by the pellet plant, where he lets go the squad he took
// up at his nest, then to the Kovodizo, and punches. The world digest
// carries the enemies' count, hash and states: the Kovodizo's state trace
// is a golden, and every digest line is the same in two runs and in the
// replay of a recorded run. The disc and the pad script are left as artefacts for
// scripts/check-tick-trace (the same run from an -O0 and an -O2 build).
#include <gtest/gtest.h>

#include <array>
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
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;

// One floor of four rooms: one Kovodizo and one pellet plant on "teki A"
// spots (type 0) and one red Vodizo on a "teki B" spot (type 1), each
// fixed (weight 10).
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 3\r\n{f005} 4 4\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nKovodizo 10 0\r\nPelplant 10 0\r\nVodizo 10 1\r\n0\r\n0\r\n";

class FamilyRun : public test_support::GameRunTest {
 protected:
  FamilyRun() : GameRunTest("family-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kCaveInfo);
    writeDisc(builder);
  }
  // The Kovodizo's (type 1) state names, each change once.
  static std::vector<std::string> kovodizoTrace(const std::vector<std::string>& lines) {
    std::vector<std::string> trace;
    for (const std::string& line : lines) {
      const std::size_t at = line.find(" 1:");
      if (at == std::string::npos) continue;
      const std::size_t end = line.find(' ', at + 3);
      const std::string state = line.substr(at + 3, end - at - 3);
      if (trace.empty() || trace.back() != state) trace.push_back(state);
    }
    return trace;
  }
  // Captain 0's life (float bits), each change once.
  static std::vector<std::string> captainLives(const std::vector<std::string>& lines) {
    std::vector<std::string> lives;
    for (const std::string& line : lines) {
      std::istringstream in(line.substr(line.find(" navi 0 ") + 8));
      std::string x, y, z, life;
      in >> x >> y >> z >> life;
      if (lives.empty() || lives.back() != life) lives.push_back(life);
    }
    return lives;
  }
  // Captain 0's state id on each line.
  static std::vector<int> captainStates(const std::vector<std::string>& lines) {
    std::vector<int> states;
    for (const std::string& line : lines) {
      std::istringstream in(line.substr(line.find(" navi 0 ") + 8));
      std::string x, y, z, life;
      int alive = 0, state = -1;
      in >> x >> y >> z >> life >> alive >> state;
      states.push_back(state);
    }
    return states;
  }

};

// Captain 0's pad script (seed 40 lays the Kovodizo out 450 units from its
// start, forward and to the right, and the pellet plant on the way): the
// stick toward them for 16 ticks, through his ten tufflets standing at his
// nest, who join him as he walks into them; a rest with X pressed at tick
// 30, which lets them go near the plant; the stick toward the Kovodizo from
// tick 35 to 106; then A (punch) pressed for 2 ticks of every 10 from tick
// 113 until tick 1800.
std::vector<std::uint8_t> padScript() {
  test_support::ReplayLogBuilder b;
  b.seed = 40;
  b.flags = 1;  // synthetic: the content is not checked
  b.start_mode = 1;
  b.stage = 0;
  b.captains = 2;
  for (unsigned t = 0; t < 1800; ++t) {
    std::array<std::uint8_t, 48> record{};
    auto stick = [&record](int x, int y) {
      record[2] = static_cast<std::uint8_t>(static_cast<std::int8_t>(x));
      record[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(y));
    };
    if (t < 16) stick(-45, -89);
    else if (t < 35) record[1] = t == 30 || t == 31 ? 0x04 : 0x00;  // X
    else if (t < 98) stick(-45, -89);
    else if (t < 106) stick(0, -100);
    else if (t >= 113 && (t - 113) % 10 < 2) record[1] = 0x01;  // A
    b.add_record(record);
  }
  return b.build();
}

TEST_F(FamilyRun, TheGeneratedFloorsEnemiesRunAlikeInTwoRunsAndInTheReplayOfARecordedRun) {
  // For scripts/check-tick-trace: TRACE_DISC=<family.iso> ... --replay=<family-pads.qsnl>.
  const RecordedRun recording = recordPadRun(padScript(), "family.iso", "family-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 1700u) << tail(recorded.out);

  // The three families on the floor from the first world tick: the plant
  // (0) growing, the Kovodizo (1) waiting and the Vodizo (2) asleep.
  const std::string first = test_support::trace_enemies(lines.front());
  ASSERT_EQ(first.rfind(" enemies 3 ", 0), 0u) << lines.front();
  EXPECT_NE(first.find(" 0:grow"), std::string::npos) << first;
  EXPECT_NE(first.find(" 1:wait"), std::string::npos) << first;
  EXPECT_NE(first.find(" 2:sleep"), std::string::npos) << first;
  EXPECT_NE(lines.back().find(" 2:sleep"), std::string::npos) << "nothing woke the Vodizo: " << lines.back();
  // The captain's ten tufflets join him as he walks into them (the other
  // team's ten join their captain standing among them at his nest), and X
  // lets captain 0's go.
  const auto workAt = [&lines](unsigned tick) {
    for (const std::string& line : lines) {
      unsigned t = 0;
      if (std::sscanf(line.c_str(), "world tick %u", &t) == 1 && t == tick) {
        const std::size_t at = line.find(" work ");
        return at == std::string::npos ? std::string() : line.substr(at, line.find(" navi ", at) - at);
      }
    }
    return std::string();
  };
  EXPECT_EQ(workAt(29), " work 0=20") << "their squads by touch";
  EXPECT_EQ(workAt(32), " work 0=10 1=10") << "his let go";
  // The Kovodizo turns to the captain coming near, walks at him and bites
  // him standing in reach again and again; six of the captain's punches
  // take its file's life of 45 (no recovery), and it dies and is killed
  // into a carcass.
  const std::vector<std::string> golden = {"wait", "turn", "Walk", "Attack", "dead", "demo"};
  EXPECT_EQ(kovodizoTrace(lines), golden);
  // Its bites that catch the captain take the file's attack power of 15
  // each (100, 85, 70, 55); once it is dead nothing hurts him.
  const std::vector<std::string> lives = {"42c80000", "42aa0000", "428c0000", "425c0000"};
  EXPECT_EQ(captainLives(lines), lives);
  // Each press of A is a punch (state 2) that ends with its motion (40
  // frames on the captain's archive) and the short end countdown: the
  // captain punches again and again and is never held in the punch.
  int punches = 0, longest = 0, held = 0, previous = -1;
  for (int state : captainStates(lines)) {
    if (state == 2 && previous != 2) ++punches;
    held = state == 2 ? held + 1 : 0;
    if (held > longest) longest = held;
    previous = state;
  }
  EXPECT_GE(punches, 20);
  EXPECT_LE(longest, 60) << "a punch that never ends";
  // The plant (big from the start in versus) is beaten by the tufflets let
  // go near it (attacking: action 5) and dies without a carcass: its pellet
  // is released and the plant is gone.
  EXPECT_NE(workAt(60).find(" 5="), std::string::npos) << workAt(60);
  EXPECT_EQ(test_support::trace_enemies(lines.back()).rfind(" enemies 2 ", 0), 0u) << lines.back();
  EXPECT_EQ(test_support::trace_enemies(lines.back()).find(" 0:"), std::string::npos) << lines.back();

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "9d9e9237649a35ec x1796") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The same floor with the last two families made: an Imomushi on a "teki
// A" spot and an Armor on a "teki B" spot. Both are born on the generated
// floor and the stage runs to its limit alike in two runs.
constexpr const char* kLastCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 3\r\n{f005} 4 4\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n2\r\nImomushi 10 0\r\nArmor 10 1\r\n0\r\n0\r\n";

class LastFamiliesRun : public test_support::GameRunTest {
 protected:
  LastFamiliesRun() : GameRunTest("last-families-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kLastCaveInfo);
    writeDisc(builder);
  }
};

TEST_F(LastFamiliesRun, TheImomushiAndTheArmorAreBornOnTheFloorAndTheStageRunsToItsLimitAlike) {
  const std::vector<std::string> args = {"--headless-ticks", "--exit-after-ticks=900", "--vs-stage=0", "--seed=7",
                                         "--tick-trace"};
  const ProcessResult r = run(args);
  ASSERT_EQ(r.exit_code, 0) << tail(r.err) << tail(r.out);
  EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(r.out);
  ASSERT_GE(lines.size(), 850u) << tail(r.out);
  EXPECT_NE(lines.front().find(" floor "), std::string::npos) << "the generated floor: " << lines.front();
  // The versus floor's reserved managers and the two families'.
  EXPECT_NE(r.out.find("\nenemy heap 1843200 managers 10\n"), std::string::npos) << tail(r.out);
  // Nobody comes near: the Armor (15) stays buried and the Imomushi (65),
  // with no fruit plant in reach, stays hidden from the first tick to the
  // last.
  for (const std::string* line : {&lines.front(), &lines.back()}) {
    const std::string enemies = test_support::trace_enemies(*line);
    EXPECT_EQ(enemies.rfind(" enemies 2 ", 0), 0u) << *line;
    EXPECT_NE(enemies.find(" 15:stay"), std::string::npos) << *line;
    EXPECT_NE(enemies.find(" 65:stay"), std::string::npos) << *line;
  }
  const ProcessResult again = run(args);
  ASSERT_EQ(again.exit_code, 0) << tail(again.err);
  EXPECT_EQ(worldLines(again.out), lines) << "a second run";
  EXPECT_EQ(foldedLines(lines), "0d508a9489c0a2a2 x896") << "the golden digests";
}

}  // namespace
