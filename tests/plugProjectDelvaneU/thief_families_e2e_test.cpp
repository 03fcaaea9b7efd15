// The PanModoki thieves through the real program: on the synthetic boot
// disc with their files, a versus stage whose cave info names both kinds
// lets the cave generator place them, each with its nest, on the generated
// floor and its route. A pad script lets go the squad captain 0 takes up at
// his start and walks him about the floor. On a floor whose yellow
// marbles take five carriers the large thief steals one and hides with
// it; with marbles of four it takes none. The world digest carries the
// enemies' count, hash and states: every digest line is the same in two
// runs and in the replay of a recorded run.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/throw_script.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;
using test_support::trace_line_at;

// One floor of six rooms: both thieves on "teki A" spots (type 0), each
// fixed (weight 10 a member placed).
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 6\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n2\r\nPanModoki 10 0\r\nOoPanModoki 10 0\r\n0\r\n0\r\n";

class ThiefFamilyRun : public test_support::GameRunTest {
 protected:
  ThiefFamilyRun() : GameRunTest("thief-families-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kCaveInfo);
    writeDisc(builder);
  }
};

// Captain 0's pad script: standing for 40 ticks while his start tufflets
// join him, X at tick 32 lets them go; then the stick forward, to the
// right, back and to the left, 300 ticks each.
std::vector<std::uint8_t> padScript() { return test_support::floor_walk_script(9, 1240); }

TEST_F(ThiefFamilyRun, TheThievesComeUpAtTheirNestsAndWalkTheRouteAlikeInTwoRunsAndInTheReplay) {
  const RecordedRun recording = recordPadRun(padScript(), "thief-families.iso", "thief-family-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 1100u) << tail(recorded.out);

  // On the floor from the first world tick with a nest each (83), coming
  // up, then walking.
  const std::string first = test_support::trace_enemies(lines.front());
  for (const char* type : {"38", "40"}) EXPECT_EQ(test_support::enemy_count(first, type), 1) << type << first;
  EXPECT_EQ(test_support::enemy_count(first, "83"), 2) << first;
  for (const char* type : {"38", "40"}) {
    const std::vector<std::string> trace = test_support::enemy_state_trace(lines, type);
    ASSERT_GE(trace.size(), 2u) << type;
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + 2),
              (std::vector<std::string>{"appear", "walk"}))
        << type;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "2753d110191f4c64 x1236") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The same floor with both thieves on the fixed spots (type 6).
constexpr const char* kFixedThiefCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 2\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n2\r\nPanModoki 1 6\r\nOoPanModoki 1 6\r\n0\r\n0\r\n";

// The pellets a world line counts (-1 without the field).
int pelletCount(const std::string& line) {
  int count = -1;
  test_support::read_trace_field(line, " pellets ", &count);
  return count;
}

// Seed 31 lays the small thief's nest 45 from a yellow marble and from the
// red marble the versus floor drops, 60 from captain 0's start, and 260
// from another yellow marble; the large one's 500 off. Captain 0 stands at
// his start with his squad.
TEST_F(ThiefFamilyRun, TheSmallThiefStealsThePelletsByItsNestAndHidesWithThemAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kFixedThiefCaveInfo);
  writeDisc(builder);
  const RecordedRun recording = recordPadRun(test_support::throw_script(31, 1300, {}), "thief-families-steal.iso",
                                             "thief-family-steal-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 1290u) << tail(recorded.out);

  // The small thief (38) comes up at its nest, walks to a pellet within
  // its reach, takes it in its mouth (stick) and drags it home (back),
  // sinks into its nest with it (carryend, hide) and comes up again for
  // the next, three times in the run; each pellet it hides leaves the
  // floor (7 at the start, 6 from 81, 5 from 331; the versus items falling
  // from 394 on bring the count up to 10, and the third, the far yellow
  // marble, which it drags from 493, comes home at 1114 and goes down
  // with it at 1183: 9 from 1193).
  const std::vector<std::string> thief = test_support::enemy_state_trace(lines, "38");
  const std::vector<std::string> round = {"appear", "walk", "stick", "back", "carryend", "hide"};
  ASSERT_GE(thief.size(), 3 * round.size());
  for (std::size_t i = 0; i < 3 * round.size(); ++i) EXPECT_EQ(thief[i], round[i % round.size()]) << i;
  EXPECT_EQ(pelletCount(lines.front()), 7);
  EXPECT_EQ(pelletCount(trace_line_at(lines, 80)), 7);
  EXPECT_EQ(pelletCount(trace_line_at(lines, 81)), 6);
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 81), "38"), "hide");
  EXPECT_EQ(pelletCount(trace_line_at(lines, 331)), 5);
  EXPECT_EQ(pelletCount(trace_line_at(lines, 1192)), 10);
  EXPECT_EQ(pelletCount(trace_line_at(lines, 1193)), 9);
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 1193), "38"), "hide");
  // The large thief (40) takes only pellets of five carriers or more,
  // which this floor lacks: it walks its route the whole run.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "40"), (std::vector<std::string>{"appear", "walk"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "8d57dc112815dbad x1296") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The fixed thieves' floor with the small thief's life (30) not coming
// back (fp31 0): the default recovery would fill it again between the
// presses an open-loop script lands.
constexpr const char* kPressedThiefParms = "_eof\nfp00 4 30.0\nfp14 4 300.0\nfp31 4 0.0\n_eof\nfp15 4 50.0\n_eof\n";

// Seed 31, as in the stealing run: the small thief's nest lies 60 from
// captain 0's start, its third pellet the yellow marble 260 off. He keeps
// his squad and stands at his start while the thief hides two pellets and
// takes up the third (at 492), then walks 21 ticks toward that marble
// (the stick to the right and a little back, which takes him to the -x
// side), and from tick 521 throws a tufflet every 13 ticks at the way it
// drags its loot home (its body moves with it as it drags, so the
// tufflets come down along the way, not on one spot). (Its loot is a
// yellow marble, which tufflets carry: thrown from a step short of there
// every 9, 10 or 11 ticks, tufflets came down on the marble rather than
// on the thief and took it from the thief in a tug of war.)
TEST_F(ThiefFamilyRun, ThrownTuffletsPressTheSmallThiefToDeathAsItDragsItsLootAlikeInTwoRunsAndInTheReplay) {
  const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
  test_support::DiscImageBuilder builder = test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt"});
  for (auto& [path, bytes] : test_support::enemy_family_files_with_parms("PanModoki", kPressedThiefParms)) {
    builder.add_file(path, std::move(bytes));
  }
  const std::string info(kFixedThiefCaveInfo);
  builder.add_file(caveInfoPath, std::vector<std::uint8_t>(info.begin(), info.end()));
  writeDisc(builder);
  const std::vector<std::uint8_t> pads =
      test_support::throw_script(31, 700, {{460, 0, 0}, {21, 100, 12}, {179, 0, 0, 13}});
  const RecordedRun recording = recordPadRun(pads, "thief-families-press.iso", "thief-family-press-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 690u) << tail(recorded.out);

  // The small thief (38) hides two pellets; dragging its third home it is
  // pressed (damage) by a tufflet that comes down on it, waits, walks back
  // to its loot, takes it again, and so three times; the third press
  // kills it. Only presses hurt it: its life falls by the press damage
  // (10) at each, 30 to 20 at 569, to 10 at 594 and to 0 at 621, and
  // never between (no hurt line before the first press, none but the
  // press's life after it).
  const std::vector<std::string> round = {"appear", "walk", "stick", "back", "carryend", "hide"};
  std::vector<std::string> expected;
  for (int i = 0; i < 2; ++i) expected.insert(expected.end(), round.begin(), round.end());
  for (const char* state : {"appear", "walk", "stick", "back", "damage", "wait", "walk", "stick", "back", "damage",
                            "wait", "walk", "stick", "back", "damage", "dead"}) {
    expected.push_back(state);
  }
  EXPECT_EQ(test_support::enemy_state_trace(lines, "38"), expected);
  std::vector<std::string> lives;
  for (const std::string& line : test_support::trace_lines(recorded.out, "hurt tick ")) {
    const std::size_t at = line.find(" 38:0/");
    ASSERT_NE(at, std::string::npos) << line;
    const std::string life = line.substr(at + 6, line.find(' ', at + 6) - at - 6);
    if (lives.empty() || lives.back().substr(lives.back().find(':') + 1) != life) {
      lives.push_back(std::to_string(test_support::trace_tick(line)) + ":" + life);
    }
  }
  EXPECT_EQ(lives, (std::vector<std::string>{"569:20", "594:10", "621:0"}));
  // It dies with 7 pellets on the floor: the 7 of the start less the two
  // it hid, and the two versus items fallen since (at 394 and 570).
  unsigned dead = 0;
  for (const std::string& line : lines) {
    if (test_support::enemy_state_on(line, "38") == "dead") {
      dead = test_support::trace_tick(line);
      EXPECT_EQ(pelletCount(line), 7) << line;
      break;
    }
  }
  EXPECT_EQ(dead, 631u);
  // Dying, it gives back the two pellets it hid, flung out of its nest,
  // and leaves its carcass: 10 pellets on the floor at the end.
  EXPECT_EQ(pelletCount(lines.back()), 10);
  EXPECT_NE(lines.back().find(" p1ffffff/"), std::string::npos) << lines.back();
  // The large thief (40), far from the throws, walks its route the whole
  // run.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "40"), (std::vector<std::string>{"appear", "walk"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "0872f6d4ed258463 x696") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// A floor of six rooms with the large thief alone on the fixed spot, which
// seed 16 lays 45 from the fourth of the yellow marbles the versus floor
// drops (the others lie 380 and more from it).
constexpr const char* kLargeThiefCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 1\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n1\r\nOoPanModoki 1 6\r\n0\r\n0\r\n";

// The yellow marbles (p3000002) of a world line, each "x/z" (whole units),
// in the line's order.
std::vector<std::string> yellowMarbles(const std::string& line) {
  std::vector<std::string> marbles;
  for (std::size_t at = line.find(" p3000002/"); at != std::string::npos; at = line.find(" p3000002/", at + 1)) {
    unsigned bits[3] = {};
    if (std::sscanf(line.c_str() + at, " p3000002/%x/%x/%x", &bits[0], &bits[1], &bits[2]) != 3) continue;
    float x = 0.0f;
    float z = 0.0f;
    std::memcpy(&x, &bits[0], sizeof x);
    std::memcpy(&z, &bits[2], sizeof z);
    marbles.push_back(std::to_string(static_cast<int>(std::lround(x))) + "/" +
                      std::to_string(static_cast<int>(std::lround(z))));
  }
  return marbles;
}

// The large thief takes only a pellet at least five carry (its default
// boundary). The disc's versus floor gives its yellow marbles a least
// carrier count of five, or of four: with five the thief comes up, walks
// to the fourth marble of the line, takes it in its mouth (stick at 17)
// and drags it home (back from 18; the marble leaves its place), backs
// into its nest (carryend at 25) and sinks into it (hide at 68): the
// marble is gone from the floor at 78, the other marbles where they lay,
// and it comes up again for the next (appear at 128).
// With four it walks its route by the same marbles the whole run and
// takes none. Captain 0 stands at his start with his squad.
TEST_F(ThiefFamilyRun, TheLargeThiefStealsAMarbleOfFiveCarriersButNoneOfFourAlikeInTwoRunsAndInTheReplay) {
  struct Case {
    int least;  // the yellow marbles' least carrier count
    const char* disc;
    const char* pads;
    std::vector<std::string> states;
    const char* golden;
  };
  const Case cases[] = {
      {5, "thief-large-steal.iso", "thief-large-steal-pads.qsnl",
       {"appear", "walk", "stick", "back", "carryend", "hide", "appear", "walk"}, "226c02b2db2fe540 x396"},
      {4, "thief-large-none.iso", "thief-large-none-pads.qsnl", {"appear", "walk"}, "76f111a6db2c5db5 x396"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.least);
    const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
    const std::string pelletLists = "/user/Tresh/Pellet/us/pelletlist_us.szs";
    test_support::DiscImageBuilder builder =
        test_support::enemy_family_disc_builder(kLargeThiefCaveInfo, {pelletLists});
    const std::string body = " radius 15 p_radius 18 height 30 numparticles 8 inertiascaling 1 friction 0.5";
    const std::string carried = " min " + std::to_string(c.least) + " max 5";
    std::string treasures = "4\n";
    for (const char* name : {"be_dama_red_l", "be_dama_blue_l", "be_dama_yellow_l", "flower_red"}) {
      treasures += std::string("name ") + name + body + (std::string(name) == "be_dama_yellow_l" ? carried : "") + " end\n";
    }
    builder.add_file(pelletLists, test_support::pellet_lists_of("0\n", treasures, "0\n"));
    writeDisc(builder);
    const RecordedRun recording = recordPadRun(test_support::throw_script(16, 400, {}), c.disc, c.pads);
    const ProcessResult& recorded = recording.result;
    ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
    EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
    const std::vector<std::string> lines = worldLines(recorded.out);
    ASSERT_GE(lines.size(), 390u) << tail(recorded.out);

    EXPECT_EQ(test_support::enemy_state_trace(lines, "40"), c.states);
    const std::vector<std::string> row = yellowMarbles(lines.front());
    ASSERT_EQ(row.size(), 5u) << lines.front();
    if (c.least == 5) {
      // The marble it takes: the fourth of the line.
      constexpr std::size_t kTaken = 3;
      EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 16), "40"), "walk");
      EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 17), "40"), "stick");
      EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 18), "40"), "back");
      EXPECT_EQ(yellowMarbles(trace_line_at(lines, 18)), row);
      const std::vector<std::string> dragged = yellowMarbles(trace_line_at(lines, 24));
      ASSERT_EQ(dragged.size(), 5u);
      for (std::size_t i = 0; i < row.size(); ++i) {
        EXPECT_EQ(dragged[i] == row[i], i != kTaken) << i << " " << dragged[i];
      }
      EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 25), "40"), "carryend");
      EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 68), "40"), "hide");
      EXPECT_EQ(pelletCount(trace_line_at(lines, 77)), 7);
      EXPECT_EQ(pelletCount(trace_line_at(lines, 78)), 6);
      std::vector<std::string> left = row;
      left.erase(left.begin() + kTaken);
      EXPECT_EQ(yellowMarbles(trace_line_at(lines, 78)), left);
      EXPECT_EQ(yellowMarbles(lines.back()), left);
    } else {
      for (const std::string& line : lines) {
        EXPECT_EQ(pelletCount(line), 7) << line;
        EXPECT_EQ(yellowMarbles(line), row) << line;
      }
    }

    // Self-generated: the run's digests as this simulation first gave them.
    EXPECT_EQ(foldedLines(lines), c.golden) << "the golden digests";
    expectAlikeAgainAndInReplay(recording, lines);
  }
}

}  // namespace
