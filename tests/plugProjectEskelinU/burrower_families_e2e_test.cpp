// The burrowers, the big walker and the Ruzoze kinds through the real
// program: on the synthetic boot disc with the families' files, a versus
// stage whose cave info puts them on the fixed spots, which lie by the
// captains' starts, lets the cave generator place them on the generated
// floor. One floor holds the SnakeCrow, the BigFoot and the Fart; another
// the Ruzozemushi, the Wealthy and the Fart; a third the Armor, the
// Imomushi and the FireVodizo. Pad scripts stand the captains
// at their starts or throw their tufflets at the enemy by them with A; on
// a disc whose Armor is frail and can be clung to at its weak part, the
// tufflets kill it, its life on "hurt tick" lines, and so a frail BigFoot
// whose feet they cling to, a frail SnakeCrow turned to stone and another
// they strike from the ground as it strikes and swallows. The
// world digest carries the enemies' count, hash and states, and each
// enemy's place, state, position and life are on "foe tick" lines of their
// own: every digest line is the same in two runs and in the replay of a
// recorded run, and the same as the golden.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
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
#include "support/tick_trace_fields.h"

namespace {

using test_support::FoeOn;
using test_support::ProcessResult;
using test_support::trace_has;
using test_support::trace_line_at;

// One floor of six rooms whose fixed spots (type 6, weight 1 a member)
// take the SnakeCrow, the BigFoot and the Fart.
constexpr const char* kSnakeCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 3\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nSnakeCrow 1 6\r\nBigFoot 1 6\r\nFart 1 6\r\n0\r\n0\r\n";

// The same floor with the Ruzozemushi, the Wealthy and the Fart on them.
constexpr const char* kRuzozeCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 3\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nRuzoze 1 6\r\nWealthy 1 6\r\nFart 1 6\r\n0\r\n0\r\n";

// The same floor with the Armor, the Imomushi and the FireVodizo on them.
constexpr const char* kArmorCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 3\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nArmor 1 6\r\nImomushi 1 6\r\nFireVodizo 1 6\r\n0\r\n0\r\n";

class BurrowerFamilyRun : public test_support::GameRunTest {
 protected:
  BurrowerFamilyRun() : GameRunTest("burrower-families-e2e") {}
  void SetUp() override {}

  // A recorded run of `script` on a disc whose caves hold `caveInfo`, its
  // status and problem lines checked; its world lines, and its foe lines
  // into `foes`.
  std::vector<std::string> runScript(const char* caveInfo, const std::vector<std::uint8_t>& script, const char* disc,
                                     const char* pads, RecordedRun& recording, std::vector<std::string>& foes) {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(caveInfo);
    writeDisc(builder);
    recording = recordPadRun(script, disc, pads);
    const ProcessResult& recorded = recording.result;
    EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
    EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
    foes = test_support::trace_lines(recorded.out, "foe tick ");
    return worldLines(recorded.out);
  }

  // The lives `foe` has on the foe lines, each change once.
  static std::vector<int> lives(const std::vector<std::string>& foes, const std::string& foe) {
    std::vector<int> out;
    FoeOn on;
    for (const std::string& line : foes) {
      if (test_support::foe_on(line, foe, &on) && (out.empty() || out.back() != on.life)) out.push_back(on.life);
    }
    return out;
  }
};

// Seed 589 lays the floor out with the SnakeCrow under captain 1's start and
// the BigFoot by captain 0's; the Fart is far from both. Each captain
// throws at the enemy by him.
TEST_F(BurrowerFamilyRun, TheSnakeCrowEatsTuffletsAndStrikesACaptainAlikeInTwoRunsAndInTheReplay) {
  std::vector<test_support::PadHold> holds;
  test_support::add_throws_at(holds, 0, 40, 900, 95, 32);
  test_support::add_throws_at(holds, 1, 30, 900, 100, -7);
  RecordedRun recording;
  std::vector<std::string> foes;
  const std::vector<std::string> lines =
      runScript(kSnakeCaveInfo, test_support::pad_hold_script(589, 900, holds), "burrower-families-snake.iso",
                "burrower-families-snake-pads.qsnl", recording, foes);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 500u);

  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 3 ", 0), 0u) << first;
  ASSERT_FALSE(foes.empty());
  EXPECT_NE(foes.front().find(" 34:0/stay/"), std::string::npos) << foes.front();
  EXPECT_NE(foes.front().find(" 69:0/stay/"), std::string::npos) << foes.front();
  EXPECT_NE(foes.front().find(" 11:0/appear/"), std::string::npos) << foes.front();

  // The SnakeCrow (34) surfaces by captain 1's squad (appear1), strikes
  // (attack) and swallows (eat), turning on the spot where it came up,
  // again and again; it waits, dives (disappear), stays hidden and
  // surfaces again by what is left of the squad. The tufflets it takes are
  // the first lost, while it strikes or swallows, none before; and a strike
  // catches captain 1 himself (damaged, 13), 10 of his life.
  const std::vector<std::string> snake = test_support::foe_state_trace(foes, "34:0");
  ASSERT_GE(snake.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(snake.begin(), snake.begin() + 4),
            (std::vector<std::string>{"stay", "appear1", "attack", "eat"}));
  EXPECT_TRUE(trace_has(snake, "wait"));
  EXPECT_TRUE(trace_has(snake, "disappear"));
  unsigned disappear = 0;
  for (std::size_t i = 1; i < snake.size(); ++i) {
    if (snake[i - 1] == "disappear") {
      EXPECT_EQ(snake[i], "stay");
      EXPECT_EQ(i + 1 < snake.size() ? snake[i + 1] : std::string(), "appear1");
      ++disappear;
    }
  }
  EXPECT_GE(disappear, 1u);
  FoeOn surfaced;
  FoeOn on;
  bool seen = false;
  for (const std::string& line : foes) {
    if (!test_support::foe_on(line, "34:0", &on) || on.state == "stay" || on.state == "appear1") continue;
    if (!seen) surfaced = on;
    seen = true;
    if (on.state == "disappear") break;
    EXPECT_EQ(on.x, surfaced.x) << "it stays where it came up: " << line;
    EXPECT_EQ(on.z, surfaced.z) << line;
  }
  unsigned firstLoss = 0;
  for (const std::string& line : lines) {
    if (test_support::trace_tuffs(line) == 20) continue;
    firstLoss = test_support::trace_tick(line);
    const std::string state = test_support::enemy_state_on(line, "34");
    EXPECT_TRUE(state == "attack" || state == "eat") << line;
    break;
  }
  EXPECT_GT(firstLoss, 0u);
  bool struck = false;
  std::vector<std::string> captainLives;
  for (const std::string& line : lines) {
    const test_support::CaptainOn c = test_support::captain_on(line, 1);
    if (c.state == 13 && !struck) {
      struck = true;
      const std::string state = test_support::enemy_state_on(line, "34");
      EXPECT_TRUE(state == "attack" || state == "eat") << line;
    }
    if (captainLives.empty() || captainLives.back() != c.life) captainLives.push_back(c.life);
  }
  EXPECT_TRUE(struck);
  // The last of captain 1's squad lost ends the match before the script.
  EXPECT_LT(lines.size(), 600u);
  EXPECT_EQ(captainLives, (std::vector<std::string>{"42c80000", "42b40000"}));
  // The BigFoot (69) lands from its stay, waits 5 s and walks; the Fart
  // (11), far from both captains, stays in the ground.
  EXPECT_EQ(test_support::foe_state_trace(foes, "69:0"), (std::vector<std::string>{"stay", "land", "wait", "walk"}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 185), "69"), "wait");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 186), "69"), "walk");
  EXPECT_EQ(test_support::foe_state_trace(foes, "11:0"), (std::vector<std::string>{"appear"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "d2baff858da40b9c x564") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 11 lays the floor out with the Fart by captain 0's start; both
// captains stand.
TEST_F(BurrowerFamilyRun, TheFartsGasKillsASquadAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  std::vector<std::string> foes;
  const std::vector<std::string> lines =
      runScript(kSnakeCaveInfo, test_support::pad_hold_script(11, 300, {}), "burrower-families-fart.iso",
                "burrower-families-fart-pads.qsnl", recording, foes);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 100u);

  // It comes out (appear) among captain 0's squad and starts to run
  // (move) at tick 6, farting behind it; it waits and runs again. Its gas
  // poisons the ten tufflets standing there: they leave their captain's
  // squad at once (none of the digest's work counts them from the fart
  // on, while captain 1's ten stay in his) and die of it from tick 117,
  // the last at 125, which ends the match.
  EXPECT_EQ(test_support::foe_state_trace(foes, "11:0"), (std::vector<std::string>{"appear", "move", "wait", "move"}));
  const std::string move = trace_line_at(foes, 6);
  EXPECT_NE(move.find(" 11:0/move/"), std::string::npos) << move;
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    const int tuffs = test_support::trace_tuffs(line);
    if (tick < 117) {
      EXPECT_EQ(tuffs, 20) << line;
    }
    if (tick >= 30 && tick < 117) {
      EXPECT_NE(line.find(" work 0=10 navi "), std::string::npos) << line;
    }
  }
  EXPECT_EQ(test_support::trace_tuffs(trace_line_at(lines, 125)), 10);
  EXPECT_LE(test_support::trace_tick(lines.back()), 130u);
  // The SnakeCrow and the BigFoot, far from both, stay in hiding.
  EXPECT_EQ(test_support::foe_state_trace(foes, "34:0"), (std::vector<std::string>{"stay"}));
  EXPECT_EQ(test_support::foe_state_trace(foes, "69:0"), (std::vector<std::string>{"stay"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "fc93a6b2512d8634 x123") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 1568 lays the floor out with the Ruzozemushi under captain 1's
// start and the Wealthy under captain 0's, each 63 to his +z side; each
// captain throws at the one by him.
TEST_F(BurrowerFamilyRun, TheRuzozeKindsRunAboutAndShrugOffTheTuffletsOnThemAlikeInTwoRunsAndInTheReplay) {
  std::vector<test_support::PadHold> holds;
  test_support::add_throws_at(holds, 0, 20, 600, -32, 95);
  test_support::add_throws_at(holds, 1, 20, 600, -42, 91);
  RecordedRun recording;
  std::vector<std::string> foes;
  const std::vector<std::string> lines = runScript(kRuzozeCaveInfo, test_support::pad_hold_script(1568, 600, holds),
                                                   "burrower-families-ruzoze.iso", "burrower-families-ruzoze-pads.qsnl",
                                                   recording, foes);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 550u);

  // Both come out at once (appear) and run (move) and stop (wait) by turns
  // across the floor. The tufflets thrown at them stick and attack (the
  // work digest's attacks, 15 at once), but a Ruzoze is hurt by nothing
  // but a press while it is turned to stone: their life stays 100.
  for (const char* foe : {"9:0", "10:0"}) {
    const std::vector<std::string> trace = test_support::foe_state_trace(foes, foe);
    ASSERT_GE(trace.size(), 4u) << foe;
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + 4),
              (std::vector<std::string>{"appear", "move", "wait", "move"}))
        << foe;
    EXPECT_EQ(lives(foes, foe), (std::vector<int>{100})) << foe;
  }
  int mostAttacking = 0;
  for (const std::string& line : lines) {
    int attacking = 0;
    test_support::read_trace_field(line, " 5=", &attacking);
    if (attacking > mostAttacking) mostAttacking = attacking;
  }
  EXPECT_EQ(mostAttacking, 15);
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 20) << "nothing they do hurts a tufflet";
  EXPECT_EQ(test_support::foe_state_trace(foes, "11:0"), (std::vector<std::string>{"appear"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "8df86ab3ba01fc71 x596") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 470 lays the floor out with the Armor under captain 1's start, the
// Imomushi 910 from captain 0's and the FireVodizo far from both; each
// captain throws before him, captain 1 at the Armor.
TEST_F(BurrowerFamilyRun, TheArmorSurfacesAtThrownTuffletsAndBitesAlikeInTwoRunsAndInTheReplay) {
  std::vector<test_support::PadHold> holds;
  test_support::add_throws_at(holds, 0, 40, 440, 95, 32);
  test_support::add_throws_at(holds, 1, 40, 440, 95, 32);
  RecordedRun recording;
  std::vector<std::string> foes;
  const std::vector<std::string> lines = runScript(kArmorCaveInfo, test_support::pad_hold_script(470, 440, holds),
                                                   "burrower-families-armor.iso", "burrower-families-armor-pads.qsnl",
                                                   recording, foes);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 430u);

  // Captain 1 and his squad stand behind the buried Armor (15), out of its
  // sight; the first tufflets he throws land before it, and at tick 79 it
  // surfaces (appear). It walks at the nearest (move) and bites (attack2)
  // five times, each a miss (fail) as the tufflets scatter, then, nothing
  // in its sight, walks home (gohome) from tick 409.
  const std::vector<std::string> armor = test_support::foe_state_trace(foes, "15:0");
  const std::vector<std::string> expected = {"stay", "appear", "move",    "attack2", "fail", "move",
                                             "attack2", "fail", "move",   "attack2", "fail", "move",
                                             "attack2", "fail", "move",   "attack2", "fail", "move",
                                             "gohome"};
  EXPECT_EQ(armor, expected);
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 78), "15"), "stay");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 79), "15"), "appear");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 409), "15"), "gohome");
  // The Imomushi (65) stays hidden, no fruit plant on the floor; the
  // FireVodizo (33), far from both captains, sleeps.
  EXPECT_EQ(test_support::foe_state_trace(foes, "65:0"), (std::vector<std::string>{"stay"}));
  EXPECT_EQ(test_support::foe_state_trace(foes, "33:0"), (std::vector<std::string>{"sleep"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "6c8e760cbd6f19d5 x436") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The Armor's block of the family table with a life of 30, not 200, that
// does not heal (fp31 0, 1% a frame by default); and its collision text
// with its weak part, the only one a strike hurts, taking the tufflets
// thrown at it (on the families' disc none can cling to it).
constexpr const char* kFrailArmorParms = "_eof\nfp00 4 30.0\nfp31 4 0.0\n_eof\n_eof\n";
constexpr const char* kStickyArmorColl =
    "2 25.0 root ____ 0.0 10.0 0.0 0 0\n0 20.0 body ____ 0.0 10.0 0.0 0 0\n0 10.0 dmg1 s___ 0.0 10.0 15.0 0 0\n";

// Seed 312 lays the floor out with the Armor under captain 1's start, the
// Imomushi under captain 0's and the FireVodizo far from both (the starts
// lie 990 apart), on a disc with the frail Armor whose weak part tufflets
// cling to; each captain throws at the one by him, as in the run above.
TEST_F(BurrowerFamilyRun, TuffletsClingingToTheArmorsWeakPartKillItAndItLeavesItsCarcassAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder_with_parms(
      kArmorCaveInfo, {{"Armor", kFrailArmorParms}}, {{"Armor", kStickyArmorColl}});
  writeDisc(builder);
  std::vector<test_support::PadHold> holds;
  test_support::add_throws_at(holds, 0, 40, 500, 95, 32);
  test_support::add_throws_at(holds, 1, 40, 500, 95, 32);
  RecordedRun recording = recordPadRun(test_support::pad_hold_script(312, 500, holds),
                                       "burrower-families-armor-dies.iso", "burrower-families-armor-dies-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> hurts = test_support::trace_lines(recorded.out, "hurt tick ");
  ASSERT_GE(lines.size(), 490u);

  // It surfaces at the tufflets captain 1 throws (appear at 79) and bites
  // at them (attack2, each a miss: fail) as before; those that cling to
  // its weak part strike it, a tufflet's 15 a strike, and nothing heals it
  // between: 15 at 177, 0 at 436. Its life gone in the middle of a bite,
  // it finishes the bite and dies (dead) at its end, 459.
  const std::vector<std::string> armor = test_support::foe_state_trace(foes, "15:0");
  ASSERT_GE(armor.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(armor.begin(), armor.begin() + 5),
            (std::vector<std::string>{"stay", "appear", "move", "attack2", "fail"}));
  EXPECT_EQ(armor.back(), "dead");
  EXPECT_EQ(test_support::hurt_lives(hurts, "15:0"), (std::vector<std::pair<unsigned, int>>{{177, 15}, {436, 0}}));
  FoeOn on;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 436), "15:0", &on));
  EXPECT_EQ(on.state, "attack2");
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 458), "15:0", &on));
  EXPECT_EQ(on.state, "attack2");
  FoeOn fell;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 459), "15:0", &fell));
  EXPECT_EQ(fell.state, "dead");
  // Its carcass (a pellet of kind 1) lies where it died from 469, none
  // before.
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    float x = 0.0f;
    float z = 0.0f;
    const bool carcass = test_support::carcass_at(line, &x, &z);
    EXPECT_EQ(carcass, tick >= 469) << line;
    if (!carcass) continue;
    EXPECT_NEAR(x, static_cast<float>(fell.x), 1.0f) << line;
    EXPECT_NEAR(z, static_cast<float>(fell.z), 1.0f) << line;
  }
  // The Imomushi stays hidden and the FireVodizo sleeps, as before.
  EXPECT_EQ(test_support::foe_state_trace(foes, "65:0"), (std::vector<std::string>{"stay"}));
  EXPECT_EQ(test_support::foe_state_trace(foes, "33:0"), (std::vector<std::string>{"sleep"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "46212d1841e3fcb4 x496") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Life 30 that never recovers (fp31 0; the disc's 400 would outlast an
// open-loop script), and feet spheres of 25 that tufflets may cling to
// (the disc's are 10 and not for clinging): only a tufflet stuck to it
// hurts it.
constexpr const char* kFrailBigFootParms = "_eof\nfp00 4 30.0\nfp31 4 0.0\nfp11 4 100.0\n_eof\n_eof\n";
constexpr const char* kStickyBigFootColl =
    "4 40.0 root ____ 0.0 60.0 0.0 1 0\n0 25.0 rhsp s___ 0.0 0.0 0.0 6 0\n0 25.0 lhsp s___ 0.0 0.0 0.0 9 0\n"
    "0 25.0 rfsp s___ 0.0 0.0 0.0 12 0\n0 25.0 lfsp s___ 0.0 0.0 0.0 15 0\n";

// Seed 312 lays the floor out with the BigFoot 47 from captain 0's start
// and the SnakeCrow under captain 1's; captain 0 throws as in the
// SnakeCrow's run, here at the BigFoot, and captain 1 stands.
TEST_F(BurrowerFamilyRun, ATuffletClingingToTheBigFootsFootKillsItAndItReleasesTamagoMushiAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder_with_parms(
      kSnakeCaveInfo, {{"BigFoot", kFrailBigFootParms}}, {{"BigFoot", kStickyBigFootColl}});
  writeDisc(builder);
  std::vector<test_support::PadHold> holds;
  test_support::add_throws_at(holds, 0, 40, 240, 95, 32);
  RecordedRun recording = recordPadRun(test_support::pad_hold_script(312, 240, holds),
                                       "burrower-families-bigfoot.iso", "burrower-families-bigfoot-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  ASSERT_GE(lines.size(), 200u);

  // The BigFoot (69) lands from its stay and waits. A thrown tufflet
  // clings to a foot at 94 and strikes it, 15 a strike with nothing
  // healing between: 15 at 116, 0 at 144; it dies (dead) at 146 and is
  // gone at 156.
  EXPECT_EQ(test_support::foe_state_trace(foes, "69:0"), (std::vector<std::string>{"stay", "land", "wait", "dead"}));
  const std::vector<std::string> clings = test_support::trace_lines(recorded.out, "cling tick ");
  const auto clung = std::find_if(clings.begin(), clings.end(),
                                  [](const std::string& line) { return line.find(" 69:0/") != std::string::npos; });
  ASSERT_NE(clung, clings.end());
  EXPECT_EQ(test_support::trace_tick(*clung), 94u);
  EXPECT_EQ(test_support::hurt_lives(test_support::trace_lines(recorded.out, "hurt tick "), "69:0"),
            (std::vector<std::pair<unsigned, int>>{{116, 15}, {144, 0}}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 145), "69"), "wait");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 146), "69"), "dead");
  EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(trace_line_at(lines, 155)), "69"), 1);
  EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(trace_line_at(lines, 156)), "69"), 0);
  // Carrying no treasure, it leaves no carcass and no pellet but releases
  // thirty TamagoMushi (68) at 150, by where it stood (844, 1162).
  EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(trace_line_at(lines, 149)), "68"), 0);
  EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(trace_line_at(lines, 150)), "68"), 30);
  FoeOn first;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 150), "68:0", &first));
  EXPECT_LT(std::abs(first.x - 844) + std::abs(first.z - 1162), 40);
  for (const std::string& line : lines) {
    float x = 0.0f;
    float z = 0.0f;
    EXPECT_FALSE(test_support::carcass_at(line, &x, &z)) << line;
  }
  int pellets = 0;
  test_support::read_trace_field(lines.back(), " pellets ", &pellets);
  EXPECT_EQ(pellets, 7);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "e82a15d465a41b03 x236") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The SnakeCrow made frail: a life of 1 where the disc's is 200, no
// healing (fp31 0) and a stone that lasts 30 s (fp35): turned to stone it
// takes a quarter of a blow, and a blow from the ground (no part of it
// struck) a tenth, 15 x 0.25 x 0.1 a tufflet's.
constexpr const char* kFrailSnakeParms = "_eof\nfp00 4 1.0\nfp31 4 0.0\nfp35 4 30.0\n_eof\n_eof\n";

// Seed 323 lays the floor out with the SnakeCrow under captain 1's start
// and the BigFoot and the Fart away from both squads: he faces it (the
// stick for tick 49), sprays his bitter spray at it as it strikes (the
// pad's up, 50 to 52) and from 90 on throws his squad at it as in the
// SnakeCrow's run above; captain 0 stands.
TEST_F(BurrowerFamilyRun, TheSnakeCrowTurnedToStoneFallsToTheTuffletsBlowsAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder =
      test_support::enemy_family_disc_builder_with_parms(kSnakeCaveInfo, {{"SnakeCrow", kFrailSnakeParms}});
  writeDisc(builder);
  std::vector<test_support::PadHold> holds = {{1, 49, 50, 100, -7}, {1, 50, 53, 0, 0, 0x0800}};
  test_support::add_throws_at(holds, 1, 90, 300, 100, -7);
  RecordedRun recording = recordPadRun(test_support::pad_hold_script(323, 300, holds),
                                       "burrower-families-crow-stone.iso", "burrower-families-crow-stone-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  ASSERT_GE(lines.size(), 290u);

  // The SnakeCrow (34) surfaces by captain 1's squad (appear1) and
  // strikes (attack); the captain sprays at 51 (his spray state, 7; his
  // bitter sprays 1 to 0) and it turns to stone in its strike, which it
  // never finishes: it swallows nothing, all twenty tufflets stay.
  const auto captain = [](const std::string& line) {
    const std::size_t at = line.find(" navi 1 ");
    int state = -1;
    int bitter = -1;
    if (at != std::string::npos) {
      std::sscanf(line.c_str() + at, " navi 1 %*s %*s %*s %*s %*d %d %*d %d", &state, &bitter);
    }
    return std::make_pair(state, bitter);
  };
  EXPECT_EQ(captain(trace_line_at(lines, 50)), std::make_pair(0, 1));
  EXPECT_EQ(captain(trace_line_at(lines, 51)), std::make_pair(7, 0));
  EXPECT_EQ(test_support::foe_state_trace(foes, "34:0"), (std::vector<std::string>{"stay", "appear1", "attack"}));
  for (const std::string& line : lines) {
    EXPECT_EQ(test_support::trace_tuffs(line), 20) << line;
  }
  // The thrown tufflets strike it from the ground: its life falls below 1
  // at 181, and at 238 the stone breaks with it (no dead state, gone at
  // once). It leaves five drops, three yellow and two black, and no
  // carcass.
  EXPECT_EQ(test_support::hurt_lives(test_support::trace_lines(recorded.out, "hurt tick "), "34:0"),
            (std::vector<std::pair<unsigned, int>>{{181, 0}}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 237), "34"), "attack");
  EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(trace_line_at(lines, 238)), "34"), 0);
  const auto honey = [](const std::string& line) {
    const std::size_t at = line.find(" honey ");
    return at == std::string::npos ? std::string() : line.substr(at, line.find(" radar ", at) - at);
  };
  EXPECT_EQ(honey(trace_line_at(lines, 237)), " honey 0 811c9dc5");
  const std::string drops = honey(trace_line_at(lines, 238));
  const std::size_t each = drops.find(" d0/");
  EXPECT_EQ(each == std::string::npos ? std::string() : drops.substr(each), " d0/0/0 d1/0/0 d2/2/0 d3/2/0 d4/0/0")
      << drops;
  for (const std::string& line : lines) {
    float x = 0.0f;
    float z = 0.0f;
    EXPECT_FALSE(test_support::carcass_at(line, &x, &z)) << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "46c8b223f7269413 x296") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The SnakeCrow made frail: a life of 4 where the disc's is 200, and no
// healing (fp31 0; by default a tufflet's blow from the ground is healed
// within a tick).
constexpr const char* kFrailLiveSnakeParms = "_eof\nfp00 4 4.0\nfp31 4 0.0\n_eof\n_eof\n";

// Seed 589 lays the floor out with the SnakeCrow under captain 1's start,
// as for the SnakeCrow's run above: both captains stand while it surfaces
// (36); then captain 1 walks toward it (the stick full left, ticks 37 to
// 44), stands 90 from it and from 46 on throws a tufflet of his squad
// every 10 ticks; captain 0 stands.
TEST_F(BurrowerFamilyRun,
       TheSnakeCrowNotTurnedToStoneFallsToTuffletsStrikingItFromTheGroundAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder =
      test_support::enemy_family_disc_builder_with_parms(kSnakeCaveInfo, {{"SnakeCrow", kFrailLiveSnakeParms}});
  writeDisc(builder);
  const std::vector<test_support::PadHold> holds = {{1, 37, 45, -100, 0}, {1, 46, 260, 0, 0, 0x0001, 10, 3}};
  RecordedRun recording = recordPadRun(test_support::pad_hold_script(589, 260, holds),
                                       "burrower-families-crow-live.iso", "burrower-families-crow-live-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  ASSERT_GE(lines.size(), 250u);

  // The SnakeCrow (34) surfaces (appear1) 135 from captain 1, where it
  // stays, and strikes at his squad and swallows (attack, eat) three
  // times: eight tufflets are lost, none before its first swallow, and
  // the captain is struck (13) at 175. He never sprays (his bitter spray
  // stays 1): it is never stone.
  EXPECT_EQ(test_support::foe_state_trace(foes, "34:0"),
            (std::vector<std::string>{"stay", "appear1", "attack", "eat", "attack", "eat", "attack", "eat", "dead"}));
  FoeOn surfaced;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 36), "34:0", &surfaced));
  EXPECT_EQ(std::make_pair(surfaced.x, surfaced.z), std::make_pair(1363, 1298));
  FoeOn on;
  for (const std::string& line : foes) {
    if (test_support::trace_tick(line) < 36 || !test_support::foe_on(line, "34:0", &on)) continue;
    EXPECT_EQ(std::make_pair(on.x, on.z), std::make_pair(1363, 1298)) << line;
  }
  unsigned firstLoss = 0;
  bool struck = false;
  for (const std::string& line : lines) {
    if (firstLoss == 0 && test_support::trace_tuffs(line) < 20) {
      firstLoss = test_support::trace_tick(line);
      EXPECT_EQ(test_support::enemy_state_on(line, "34"), "eat") << line;
    }
    const test_support::CaptainOn c = test_support::captain_on(line, 1);
    if (c.state == 13 && !struck) {
      struck = true;
      EXPECT_EQ(test_support::trace_tick(line), 175u);
    }
    const std::size_t at = line.find(" navi 1 ");
    int bitter = -1;
    if (at != std::string::npos) std::sscanf(line.c_str() + at, " navi 1 %*s %*s %*s %*s %*d %*d %*d %d", &bitter);
    EXPECT_EQ(bitter, 1) << line;
  }
  EXPECT_EQ(firstLoss, 92u);
  EXPECT_TRUE(struck);
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 12);
  // Tufflets thrown come down some 60 from it and attack it, two at once
  // from 123, striking it from the ground: no part of it struck, each blow
  // takes a tenth of a tufflet's 15. Its life falls to 2.5 at 122 and 1 at
  // 152, as it strikes, and below 0 at 185, as it swallows (the hurt line
  // rounds down). It dies (dead) as the swallow ends, at 192.
  const std::vector<std::pair<unsigned, int>> hurt =
      test_support::hurt_lives(test_support::trace_lines(recorded.out, "hurt tick "), "34:0");
  EXPECT_EQ(hurt, (std::vector<std::pair<unsigned, int>>{{122, 2}, {152, 1}, {185, 0}}));
  EXPECT_EQ(test_support::trace_work(trace_line_at(lines, 123)), " work 0=13 5=2");
  for (const auto& [tick, life] : hurt) {
    const std::string state = test_support::enemy_state_on(trace_line_at(lines, tick), "34");
    EXPECT_TRUE(state == "attack" || state == "eat") << tick << " " << state;
  }
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 191), "34"), "eat");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 192), "34"), "dead");
  // Killed as flesh, not stone, it leaves its carcass where it stood from
  // 204, none before, and no drops (it carried nothing).
  for (const std::string& line : lines) {
    float x = 0.0f;
    float z = 0.0f;
    const bool carcass = test_support::carcass_at(line, &x, &z);
    EXPECT_EQ(carcass, test_support::trace_tick(line) >= 204) << line;
    EXPECT_NE(line.find(" honey 0 "), std::string::npos) << line;
    if (!carcass) continue;
    EXPECT_NEAR(x, 1363.0f, 1.0f) << line;
    EXPECT_NEAR(z, 1298.0f, 1.0f) << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "62ab9caae4d2b26e x256") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
