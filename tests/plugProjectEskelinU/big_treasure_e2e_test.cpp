// The BigTreasure through the real program: on the synthetic boot disc
// with the families' files and the treasures it wears (the electric, fire,
// gas, water and its own treasure, beside the versus floor's marbles and
// flower), a versus stage whose cave info puts it on a fixed spot (type 6,
// by a captain's start) lets the cave generator place it on the generated
// floor. A pad script lets go the squad captain 0 takes up at his start
// and walks him about the floor, or keeps it and throws it; on a disc with
// a frail BigTreasure whose treasures tufflets cling to, and strong
// tufflets, they knock its treasures off and kill it, its life on "hurt
// tick" lines and its state on "foe tick" lines. The world digest carries
// the enemies'
// count, hash and states: every digest line is the same in two runs and in
// the replay of a recorded run, and the same as the golden.
#include <gtest/gtest.h>

#include <cstdint>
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
    builder.add_file(kPelletLists, treasureLists());
    writeDisc(builder);
  }
  static std::vector<std::uint8_t> treasureLists() {
    const char* const body = " radius 15 p_radius 18 height 30 numparticles 8 inertiascaling 1 friction 0.5";
    std::string treasures = "9\n";
    for (const char* name : {"be_dama_red_l", "be_dama_blue_l", "be_dama_yellow_l", "flower_red", "elec", "fire", "gas",
                             "water", "tobbo"}) {
      treasures += std::string("name ") + name + body + " end\n";
    }
    return test_support::pellet_lists_of("0\n", treasures, "0\n");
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
  EXPECT_EQ(foldedLines(lines), "911731b91b9c2d39 x696") << "the golden digests";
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
  // Beset, it gets ready (preattack, 625) and attacks (640): its fire runs
  // from 643 to the end of the run.
  const std::vector<std::string> big = test_support::enemy_state_trace(lines, "73");
  EXPECT_EQ(big, (std::vector<std::string>{"stay", "land", "itemwalk", "itemwait", "preattack", "attack"}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 301), "73"), "land");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 625), "73"), "preattack");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 640), "73"), "attack");
  const std::vector<std::string> attacks = test_support::trace_lines(recorded.out, "attack tick ");
  ASSERT_FALSE(attacks.empty());
  EXPECT_EQ(test_support::trace_tick(attacks.front()), 643u);
  EXPECT_NE(attacks.back().find(" 73:0/fire/"), std::string::npos) << attacks.back();
  EXPECT_EQ(trace_work(trace_line_at(lines, 306)), " work 0=20");
  EXPECT_EQ(trace_work(trace_line_at(lines, 307)), " work 0=19 5=1");
  EXPECT_EQ(trace_work(trace_line_at(lines, 684)), " work 0=10 5=10");
  // Its fire takes no (red) tufflet, and the squad knocks none of its five
  // treasures off within the run: all five stay on it.
  for (const std::string& line : lines) {
    EXPECT_EQ(test_support::trace_tuffs(line), 20) << line;
    EXPECT_EQ(treasuresOn(line), 5) << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "cf20ffe3feb8e9ab x696") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The BigTreasure's block of the family table with a life of 100, not
// 2000, that does not heal (fp31 0, 1% a frame by default), buried until
// something comes within 100 as on the families' disc.
constexpr const char* kFrailBigTreasureParms = "_eof\nfp00 4 100.0\nfp11 4 100.0\nfp31 4 0.0\n_eof\n_eof\n";
// Its collision text with the four treasures' parts wide enough to hold
// the body (the model's joints lie together at its middle) and taking the
// tufflets thrown at it.
constexpr const char* kStickyTreasureColl =
    "6 300.0 root ____ 0.0 0.0 0.0 0 0\n0 200.0 elec s___ 0.0 0.0 0.0 2 0\n0 200.0 fire s___ 0.0 0.0 0.0 3 0\n"
    "0 200.0 gasi s___ 0.0 0.0 0.0 4 0\n0 200.0 mizu s___ 0.0 0.0 0.0 5 0\n0 40.0 tam1 _t__ 0.0 0.0 0.0 1 0\n"
    "0 40.0 tam2 _t__ 0.0 0.0 0.0 1 0\n";
// The tufflets' parameters of the boot disc with a strike of 6000, not 15
// (in a versus match every colour strikes as the red): one strike takes a
// treasure's whole 6000.
constexpr const char* kStrongTuffParms = "{_eof}\r\n{_eof}\r\n{p001} 4 125.0\r\n{p012} 4 6000.0\r\n{_eof}\r\n";
constexpr const char* kTuffParms = "/user/Tresh/tuff/tuffParms.txt";

// Seed 9 again, captain 0 throwing his squad at the BigTreasure as above,
// on a disc with the frail BigTreasure whose treasures tufflets cling to,
// and strong tufflets.
TEST_F(BigTreasureRun, TuffletsKnockTheTreasuresOffTheBigTreasureAndKillItAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder_with_parms(
      kCaveInfo, {{"BigTreasure", kFrailBigTreasureParms}}, {{"BigTreasure", kStickyTreasureColl}},
      {kPelletLists, kTuffParms});
  builder.add_file(kPelletLists, treasureLists());
  const std::string_view tuff(kStrongTuffParms);
  builder.add_file(kTuffParms, std::vector<std::uint8_t>(tuff.begin(), tuff.end()));
  writeDisc(builder);
  RecordedRun recording = recordPadRun(walk_and_throw_script(9, 600, 190, 200), "big-treasure-dies.iso",
                                       "big-treasure-pads-dies.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> hurts = test_support::trace_lines(recorded.out, "hurt tick ");
  ASSERT_GE(lines.size(), 590u);

  // It comes up and walks off with its treasures (itemwalk); the
  // tufflets thrown at it cling to them and knock them off one by one.
  // Only once the four are gone do its back parts take tufflets (and its
  // body a strike): it is first below its full life at 551, when one
  // strike takes its whole life, and it dies (dead) at 552, still walking.
  EXPECT_EQ(test_support::foe_state_trace(foes, "73:0"),
            (std::vector<std::string>{"stay", "land", "itemwalk", "dead"}));
  EXPECT_EQ(test_support::hurt_lives(hurts, "73:0"), (std::vector<std::pair<unsigned, int>>{{551, 0}}));
  test_support::FoeOn on;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 552), "73:0", &on));
  EXPECT_EQ(on.state, "dead");
  // The four lie on the floor by then, each still while it walks on: from
  // 540 to its death none moves over the ground.
  for (const char* code : {" p3000004/", " p3000005/", " p3000006/", " p3000007/"}) {
    const std::string before = trace_line_at(lines, 540);
    const std::string after = trace_line_at(lines, 551);
    const std::size_t a = before.find(code);
    const std::size_t b = after.find(code);
    ASSERT_NE(a, std::string::npos) << code;
    ASSERT_NE(b, std::string::npos) << code;
    unsigned ax = 0, az = 0, bx = 0, bz = 0;
    ASSERT_EQ(std::sscanf(before.c_str() + a + 10, "%x/%*x/%x/", &ax, &az), 2) << before;
    ASSERT_EQ(std::sscanf(after.c_str() + b + 10, "%x/%*x/%x/", &bx, &bz), 2) << after;
    EXPECT_EQ(ax, bx) << code;
    EXPECT_EQ(az, bz) << code;
  }
  test_support::FoeOn walked;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 540), "73:0", &walked));
  EXPECT_NE(walked.x, on.x) << "it walks on without them";
  // At the end of its death it is gone (from 572), leaving no carcass; all
  // five treasures, its own too, stay on the floor.
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(line), "73"), tick < 572 ? 1 : 0) << line;
    EXPECT_EQ(line.find(" p1ffffff/"), std::string::npos) << line;
    EXPECT_EQ(treasuresOn(line), 5) << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "575097bb3d488970 x596") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
