// The BigTreasure through the real program: on the synthetic boot disc
// with the families' files and the treasures it wears (the electric, fire,
// gas, water and its own treasure, beside the versus floor's marbles and
// flower), a versus stage whose cave info puts it on a fixed spot (type 6,
// by a captain's start) lets the cave generator place it on the generated
// floor. A pad script lets go the squad captain 0 takes up at his start
// and walks him about the floor. The world digest carries the enemies'
// count, hash and states: every digest line is the same in two runs and in
// the replay of a recorded run, and the same as the golden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/throw_script.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;
using test_support::trace_line_at;
using test_support::trace_work;
using test_support::walk_and_throw_script;

// One floor of six rooms whose fixed spots (type 6, weight 1) take the
// BigTreasure (73).
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 1\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n1\r\nBigTreasure 1 6\r\n0\r\n0\r\n";

constexpr const char* kPelletLists = "/user/Tresh/Pellet/us/pelletlist_us.szs";

class BigTreasureRun : public test_support::GameRunTest {
 protected:
  BigTreasureRun() : GameRunTest("big-treasure-e2e") {}
  // The family disc with a treasure list that holds, after the versus
  // floor's marbles and flower, the five treasures the BigTreasure wears;
  // each rolls and rests with the same body, and nobody carries it.
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kCaveInfo, {kPelletLists});
    const char* const body = " radius 15 p_radius 18 height 30 numparticles 8 inertiascaling 1 friction 0.5";
    std::string treasures = "9\n";
    for (const char* name : {"be_dama_red_l", "be_dama_blue_l", "be_dama_yellow_l", "flower_red", "elec", "fire", "gas",
                             "water", "tobbo"}) {
      treasures += std::string("name ") + name + body + " end\n";
    }
    builder.add_file(kPelletLists, test_support::pellet_lists_of("0\n", treasures, "0\n"));
    writeDisc(builder);
  }

  // How many of the five treasures it wears (the treasure list's entries
  // 4 to 8, pellet codes 3000004 to 3000008) lie among a line's pellets.
  static int treasuresOn(const std::string& line) {
    int n = 0;
    for (const char* code : {" p3000004/", " p3000005/", " p3000006/", " p3000007/", " p3000008/"}) {
      n += line.find(code) != std::string::npos ? 1 : 0;
    }
    return n;
  }
};

// Seed 9 lays the floor out with the BigTreasure buried on captain 0's way.
TEST_F(BigTreasureRun, TheBigTreasureComesUpAndWalksWithItsTreasuresAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording =
      recordPadRun(test_support::floor_walk_script(9, 700), "big-treasure.iso", "big-treasure-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 650u);

  // On the floor from the first world tick, buried (stay). Captain 0
  // coming within its reach, it comes up (land) at 198, walks off with its
  // treasures on its back (itemwalk) from 212, stops (itemwait) at 337 and
  // walks on at 477.
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 1 ", 0), 0u) << first;
  EXPECT_NE(first.find(" 73:stay"), std::string::npos) << first;
  EXPECT_EQ(test_support::enemy_state_trace(lines, "73"),
            (std::vector<std::string>{"stay", "land", "itemwalk", "itemwait", "itemwalk"}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 197), "73"), "stay");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 198), "73"), "land");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 212), "73"), "itemwalk");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 337), "73"), "itemwait");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 477), "73"), "itemwalk");
  // No tufflet is lost.
  for (const std::string& line : lines) EXPECT_EQ(test_support::trace_tuffs(line), 20) << line;

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "b8fd8688887aecb1 x696") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 9 again, captain 0 keeping his squad: he walks it up to the
// BigTreasure and throws it at it.
TEST_F(BigTreasureRun, TheBigTreasureAttacksTheSquadThrownAtItAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording =
      recordPadRun(walk_and_throw_script(9, 700, 190, 200), "big-treasure-squad.iso",
                   "big-treasure-pads-squad.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 650u);

  // He stands before it from 190 and throws from 200; it comes up (land)
  // at 301, walks with its treasures and stops; his tufflets fight it one
  // after another (the work digest's attack, action 5), all ten at 684.
  // Beset, it gets ready (preattack, 625), attacks (641) and sets its
  // treasures down again (putitem, 661), then walks on.
  const std::vector<std::string> big = test_support::enemy_state_trace(lines, "73");
  ASSERT_GE(big.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(big.begin(), big.begin() + 8),
            (std::vector<std::string>{"stay", "land", "itemwalk", "itemwait", "preattack", "attack", "putitem",
                                      "itemwalk"}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 301), "73"), "land");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 625), "73"), "preattack");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 641), "73"), "attack");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 661), "73"), "putitem");
  EXPECT_EQ(trace_work(trace_line_at(lines, 306)), " work 0=20");
  EXPECT_EQ(trace_work(trace_line_at(lines, 307)), " work 0=19 5=1");
  EXPECT_EQ(trace_work(trace_line_at(lines, 684)), " work 0=10 5=10");
  // Its attack takes no tufflet, and the squad knocks none of its five
  // treasures off within the run: all five stay on it.
  for (const std::string& line : lines) {
    EXPECT_EQ(test_support::trace_tuffs(line), 20) << line;
    EXPECT_EQ(treasuresOn(line), 5) << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "10b5224082e19aed x696") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
