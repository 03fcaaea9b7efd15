// The tank and the carriers through the real program: on the synthetic boot
// disc with the families' files, a versus stage whose cave info puts a
// Tank (the fire kind), a Demon and a Mar on the fixed spots, which lie by
// the captains' starts, lets the cave generator place them on the generated
// floor. Pad scripts walk captain 1 with the squad he takes up at his start
// to the Tank and throw his tufflets at it with A, and stand captain 0 by
// the Demon or walk him at the Mar; on discs whose Mar or Demon is frail
// and can be clung to, the tufflets thrown at it kill it, its life on
// "hurt tick" lines. The world digest carries the enemies'
// count, hash and states, and each enemy's place, state, position and life
// are on "foe tick" lines of their own: every digest line is the same in
// two runs and in the replay of a recorded run, and the same as the golden.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
#include "support/pad_holds.h"
#include "support/process.h"
#include "support/tank_wall_disc.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::FoeOn;
using test_support::ProcessResult;
using test_support::trace_has;
using test_support::trace_line_at;

// One floor of six rooms whose fixed spots (type 6, weight 1 a member)
// take the Tank, the Demon and the Mar.
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 3\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nTank 1 6\r\nDemon 1 6\r\nMar 1 6\r\n0\r\n0\r\n";

// The Tank's block of the family table with a life (fp00) of 40, not 100,
// and no life recovery (fp31, 1% a frame by default), so that one squad's
// throws kill it before its flame has burnt them all; its flame as on the
// other discs (150 long, 20 either side).
constexpr const char* kTankParms = "_eof\nfp00 4 40.0\nfp20 4 150.0\nfp22 4 20.0\nfp31 4 0.0\n_eof\n_eof\n";

class WalkerFamilyRun : public test_support::GameRunTest {
 protected:
  WalkerFamilyRun() : GameRunTest("walker-families-e2e") {}
  void SetUp() override {
    const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
    test_support::DiscImageBuilder builder = test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt"});
    for (auto& [path, bytes] : test_support::enemy_family_files_with_parms("Tank", kTankParms)) {
      builder.add_file(path, std::move(bytes));
    }
    const std::string_view info(kCaveInfo);
    builder.add_file(caveInfoPath, std::vector<uint8_t>(info.begin(), info.end()));
    writeDisc(builder);
  }

  // A recorded run of `script`, its status and problem lines checked; its
  // world lines, and its foe lines into `foes`.
  std::vector<std::string> runScript(const std::vector<std::uint8_t>& script, const char* disc, const char* pads,
                                     RecordedRun& recording, std::vector<std::string>& foes) {
    recording = recordPadRun(script, disc, pads);
    const ProcessResult& recorded = recording.result;
    EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
    EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
    foes = test_support::trace_lines(recorded.out, "foe tick ");
    return worldLines(recorded.out);
  }

  // The first tick on which `foe` is in `state` (0 with none).
  static unsigned firstIn(const std::vector<std::string>& foes, const std::string& foe, const char* state) {
    FoeOn on;
    for (const std::string& line : foes) {
      if (test_support::foe_on(line, foe, &on) && on.state == state) return test_support::trace_tick(line);
    }
    return 0;
  }
};

// Seed 598 lays the floor out with the Demon by captain 0's start and
// the Tank 400 ahead of captain 1's. Captain 0 stands; captain 1 walks his
// squad at the Tank (to tick 36) and throws (from 38).
TEST_F(WalkerFamilyRun, TheDemonCarriesACaptainOffAndTheTankBurnsTuffletsAndDiesAlikeInTwoRunsAndInTheReplay) {
  std::vector<test_support::PadHold> holds = {{1, 10, 36, 5, -100}};
  test_support::add_throws_at(holds, 1, 38, 900, 5, -100);
  RecordedRun recording;
  std::vector<std::string> foes;
  const std::vector<std::string> lines =
      runScript(test_support::pad_hold_script(598, 900, holds), "walker-families-demon-tank.iso",
                "walker-families-demon-tank-pads.qsnl", recording, foes);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 850u);

  // On the floor from the first world tick: the Tank (24) waiting, the
  // Demon (32) flying about, the Mar (29) waiting.
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 3 ", 0), 0u) << first;
  ASSERT_FALSE(foes.empty());
  EXPECT_NE(foes.front().find(" 24:0/wait/"), std::string::npos) << foes.front();
  EXPECT_NE(foes.front().find(" 32:0/move/"), std::string::npos) << foes.front();
  EXPECT_NE(foes.front().find(" 29:0/wait/"), std::string::npos) << foes.front();

  // The Demon sees captain 0 standing by it, dives at him (attack) and
  // takes him in its mouths: from tick 51 he is held (state 17), carried
  // off (catchfly) and let fall (fallmeck): he falls (15), lies hurt (16)
  // and the fall takes 10 of his life. It hunts him again, three times in
  // the run, each fall 10 more.
  const std::vector<std::string> demon = test_support::foe_state_trace(foes, "32:0");
  ASSERT_GE(demon.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(demon.begin(), demon.begin() + 4),
            (std::vector<std::string>{"move", "attack", "catchfly", "fallmeck"}));
  EXPECT_FALSE(trace_has(demon, "fail")) << "every dive takes the captain";
  std::vector<std::pair<int, std::string>> captain0;
  for (const std::string& line : lines) {
    const test_support::CaptainOn c = test_support::captain_on(line, 0);
    if (captain0.empty() || captain0.back() != std::make_pair(c.state, c.life)) captain0.emplace_back(c.state, c.life);
  }
  ASSERT_GE(captain0.size(), 6u);
  using Step = std::pair<int, std::string>;
  const std::vector<Step> carried = {{0, "42c80000"},  {17, "42c80000"}, {15, "42c80000"},
                                     {16, "42c80000"}, {16, "42b40000"}, {0, "42b40000"}};
  EXPECT_EQ(std::vector<Step>(captain0.begin(), captain0.begin() + 6), carried);
  EXPECT_EQ(test_support::captain_on(trace_line_at(lines, 51), 0).state, 17);
  FoeOn on;
  ASSERT_TRUE(test_support::foe_on(foes[0], "32:0", &on));
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    if (test_support::captain_on(line, 0).state != 17) continue;
    // While he is held, the Demon takes him, carries him or lets him fall.
    std::string foeLine;
    for (const std::string& f : foes) {
      if (test_support::trace_tick(f) == tick) foeLine = f;
    }
    ASSERT_TRUE(test_support::foe_on(foeLine, "32:0", &on)) << foeLine;
    EXPECT_TRUE(on.state == "attack" || on.state == "catchfly" || on.state == "fallmeck") << foeLine;
  }
  EXPECT_EQ(test_support::captain_on(lines.back(), 0).life, "428c0000") << "three falls of 10";

  // The Tank turns to captain 1's squad coming at it (chaseturn) and
  // breathes fire (attack): his tufflets burn, the first lost at tick 248
  // while it breathes, none before. His throws and punches take its life
  // of 40 by 15 and 7.5; it dies at tick 269 (dead), and its carcass is
  // left where it fell, a pellet of the carcass kind on the floor, until a
  // free tufflet carries it off to a nest.
  const std::vector<std::string> tank = test_support::foe_state_trace(foes, "24:0");
  ASSERT_GE(tank.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(tank.begin(), tank.begin() + 5),
            (std::vector<std::string>{"wait", "moveturn", "chaseturn", "attack", "chaseturn"}));
  EXPECT_EQ(tank.back(), "dead");
  unsigned firstLoss = 0;
  for (const std::string& line : lines) {
    if (test_support::trace_tuffs(line) == 20) continue;
    firstLoss = test_support::trace_tick(line);
    EXPECT_EQ(test_support::enemy_state_on(line, "24"), "attack") << line;
    break;
  }
  EXPECT_EQ(firstLoss, 248u);
  std::vector<int> tankLives;
  for (const std::string& line : foes) {
    if (test_support::foe_on(line, "24:0", &on) && (tankLives.empty() || tankLives.back() != on.life)) {
      tankLives.push_back(on.life);
    }
  }
  EXPECT_EQ(tankLives, (std::vector<int>{40, 25, 10, 0}));
  const unsigned death = firstIn(foes, "24:0", "dead");
  EXPECT_EQ(death, 269u);
  // Its carcass (a pellet of kind 1) is on the floor 10 ticks after it
  // dies, none before; it lies there uncarried until a tufflet lifts it at
  // 334, and the nest it is carried to takes it in at 512 (no longer a
  // live pellet). The dead Tank stays on the floor until its carcass is
  // gone into the nest: dead on every foe line to 573, none after.
  unsigned carcass = 0;
  unsigned lifted = 0;
  unsigned takenIn = 0;
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    const std::size_t at = line.find(" p1ffffff/");
    if (at == std::string::npos) {
      if (carcass != 0 && takenIn == 0) takenIn = tick;
      continue;
    }
    if (carcass == 0) carcass = tick;
    int carriers = -1;
    ASSERT_EQ(std::sscanf(line.c_str() + at + 10, "%*x/%*x/%*x/%d", &carriers), 1) << line;
    if (lifted == 0 && carriers > 0) lifted = tick;
  }
  EXPECT_EQ(carcass, death + 10);
  EXPECT_EQ(lifted, 334u);
  EXPECT_EQ(takenIn, 512u);
  unsigned lastTank = 0;
  for (const std::string& line : foes) {
    if (!test_support::foe_on(line, "24:0", &on)) continue;
    if (test_support::trace_tick(line) > death) {
      EXPECT_EQ(on.state, "dead") << line;
    }
    lastTank = test_support::trace_tick(line);
  }
  EXPECT_EQ(lastTank, 573u);
  // The Mar, 880 from captain 0 and 1300 from captain 1, only waits and
  // moves.
  EXPECT_EQ(test_support::foe_state_trace(foes, "29:0"),
            (std::vector<std::string>{"wait", "move", "wait", "move", "wait"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "ee72286f5f0cd4f1 x896") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 11 lays the floor out with the Mar by captain 0's start and the
// Tank 400 ahead of captain 1's. Captain 0 stands and throws toward the
// Mar from tick 43, the stick to his right, so that he stands in its
// wind; captain 1 walks at the Tank and throws.
TEST_F(WalkerFamilyRun, TheMarBlowsACaptainDownAlikeInTwoRunsAndInTheReplay) {
  std::vector<test_support::PadHold> holds = {{1, 10, 30, 100, 5}};
  test_support::add_throws_at(holds, 1, 32, 800, 100, 5);
  test_support::add_throws_at(holds, 0, 43, 800, 100, 0);
  RecordedRun recording;
  std::vector<std::string> foes;
  const std::vector<std::string> lines =
      runScript(test_support::pad_hold_script(11, 800, holds), "walker-families-mar.iso",
                "walker-families-mar-pads.qsnl", recording, foes);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 750u);

  // The Mar sees captain 0's squad by it, flies at it (chase) and blows
  // (attack), again and again. Its wind, ten times stronger on its axis,
  // throws captain 0 (flick, 12) and he lies hurt (16): it takes 10 of his
  // life, from 100 to 90.
  const std::vector<std::string> mar = test_support::foe_state_trace(foes, "29:0");
  ASSERT_GE(mar.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(mar.begin(), mar.begin() + 5),
            (std::vector<std::string>{"wait", "chase", "attack", "wait", "chase"}));
  bool thrown = false;
  std::vector<std::string> lives;
  for (const std::string& line : lines) {
    const test_support::CaptainOn c = test_support::captain_on(line, 0);
    if (c.state == 12 && !thrown) {
      thrown = true;
      EXPECT_EQ(test_support::enemy_state_on(line, "29"), "attack") << line;
    }
    if (lives.empty() || lives.back() != c.life) lives.push_back(c.life);
  }
  EXPECT_TRUE(thrown);
  EXPECT_EQ(lives, (std::vector<std::string>{"42c80000", "42b40000"}));
  // The Tank dies under captain 1's throws here too.
  EXPECT_EQ(test_support::foe_state_trace(foes, "24:0").back(), "dead");

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "acfc1ea14dd666ee x796") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The Mar's block of the family table with a life of 15, not 100, that
// does not heal (fp31 0, 1% a frame by default), its blow as on the
// families' disc; and its collision text with its body taking the
// tufflets thrown at it (on the families' disc none can cling to it).
constexpr const char* kFrailMarParms = "_eof\nfp00 4 15.0\nfp22 4 150.0\nfp31 4 0.0\n_eof\n_eof\n";
constexpr const char* kStickyMarColl = "1 30.0 root ____ 0.0 0.0 0.0 0 0\n0 20.0 body s___ 0.0 0.0 0.0 0 0\n";

// Seed 11 again on a disc with the frail Mar that tufflets cling to:
// captain 0 throws at it, captain 1 at the Tank, as in the run above.
TEST_F(WalkerFamilyRun, AThrownTuffletClingingToTheMarKillsItAndItLeavesNoCarcassAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder_with_parms(
      kCaveInfo, {{"Tank", kTankParms}, {"Mar", kFrailMarParms}}, {{"Mar", kStickyMarColl}});
  writeDisc(builder);
  std::vector<test_support::PadHold> holds = {{1, 10, 30, 100, 5}};
  test_support::add_throws_at(holds, 1, 32, 300, 100, 5);
  test_support::add_throws_at(holds, 0, 40, 300, 95, 33);
  RecordedRun recording;
  std::vector<std::string> foes;
  const std::vector<std::string> lines =
      runScript(test_support::pad_hold_script(11, 300, holds), "walker-families-mar-dies.iso",
                "walker-families-mar-dies-pads.qsnl", recording, foes);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 290u);
  const std::vector<std::string> hurts = test_support::trace_lines(recording.result.out, "hurt tick ");

  // It flies at captain 0's squad (chase) and gets ready to blow (attack);
  // a tufflet he throws clings to it and strikes: the strike, a tufflet's
  // 15, takes its whole life at 121, and it dies (dead) at 122, before its
  // blow.
  EXPECT_EQ(test_support::foe_state_trace(foes, "29:0"), (std::vector<std::string>{"wait", "chase", "attack", "dead"}));
  EXPECT_EQ(test_support::hurt_lives(hurts, "29:0"), (std::vector<std::pair<unsigned, int>>{{121, 0}}));
  EXPECT_EQ(firstIn(foes, "29:0", "dead"), 122u);
  FoeOn fell;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 122), "29:0", &fell));
  // At the end of its death motion it is gone (202), and, as its kind
  // does, it leaves no carcass: the one carcass on the floor (a pellet of
  // kind 1) is the Tank's, which dies at 281 under captain 1's throws,
  // from 291 where the Tank fell (until a tufflet carries it off), far
  // from where the Mar died.
  const unsigned tankDeath = firstIn(foes, "24:0", "dead");
  EXPECT_EQ(tankDeath, 281u);
  FoeOn tank;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, tankDeath), "24:0", &tank));
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(line), "29"), tick < 202 ? 1 : 0) << line;
    float x = 0.0f;
    float z = 0.0f;
    const bool carcass = test_support::carcass_at(line, &x, &z);
    EXPECT_EQ(carcass, tick >= tankDeath + 10) << line;
    if (!carcass) continue;
    EXPECT_EQ(line.find(" p1ffffff/", line.find(" p1ffffff/") + 1), std::string::npos) << "one carcass: " << line;
    const std::size_t at = line.find(" p1ffffff/");
    const std::string pellet = line.substr(at, line.find(' ', at + 1) - at);
    if (pellet.substr(pellet.size() - 4) == "/0/0") {
      EXPECT_NEAR(x, static_cast<float>(tank.x), 1.0f) << line;
      EXPECT_NEAR(z, static_cast<float>(tank.z), 1.0f) << line;
    }
    EXPECT_GT(std::abs(x - static_cast<float>(fell.x)), 500.0f) << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "dfcc13e3463a0f11 x296") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The Demon's block of the family table with a life of 20, not 100, that
// does not heal (fp31 0, 1% a frame by default), hunting within 300 as on
// the families' disc; and its collision text with its body taking the
// tufflets thrown at it.
constexpr const char* kFrailDemonParms =
    "_eof\nfp00 4 20.0\nfp12 4 300.0\nfp31 4 0.0\n_eof\nfp01 4 100.0\nfp02 4 80.0\nfp03 4 50.0\n_eof\n";
constexpr const char* kStickyDemonColl = "1 20.0 root ____ 0.0 10.0 0.0 0 0\n0 15.0 body s___ 0.0 10.0 0.0 0 0\n";

// Seed 554 lays the floor out with the Demon by captain 0's start and
// the Tank 360 from him; on a disc with the frail Demon that tufflets
// cling to, captain 0 throws his squad at it by his start; captain 1
// stands.
TEST_F(WalkerFamilyRun, TuffletsClingingToTheDemonBringItDownAndKillItAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder_with_parms(
      kCaveInfo, {{"Tank", kTankParms}, {"Demon", kFrailDemonParms}}, {{"Demon", kStickyDemonColl}});
  writeDisc(builder);
  std::vector<test_support::PadHold> holds;
  test_support::add_throws_at(holds, 0, 20, 320, -60, 80);
  RecordedRun recording;
  std::vector<std::string> foes;
  const std::vector<std::string> lines =
      runScript(test_support::pad_hold_script(554, 320, holds), "walker-families-demon-dies.iso",
                "walker-families-demon-dies-pads.qsnl", recording, foes);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 310u);
  const std::vector<std::string> hurts = test_support::trace_lines(recording.result.out, "hurt tick ");

  // It dives at captain 0 as he throws (5) and takes him (held, 17, from
  // 48) and flies off
  // with him (catchfly); a tufflet he threw clings to it and strikes, a
  // tufflet's 15 (5 left at 70). Weighed down, it falls (fall, 76) and
  // lets him go: he is flicked (12) and lies (16), his life whole, the
  // drop of its carry never made. On the ground (damage) the strikes go
  // on, nothing healing it in the 53 ticks between: 0 at 123; it dies
  // (dead) at 131.
  EXPECT_EQ(test_support::foe_state_trace(foes, "32:0"),
            (std::vector<std::string>{"move", "attack", "catchfly", "fall", "damage", "dead"}));
  EXPECT_EQ(test_support::hurt_lives(hurts, "32:0"), (std::vector<std::pair<unsigned, int>>{{70, 5}, {123, 0}}));
  EXPECT_EQ(firstIn(foes, "32:0", "fall"), 76u);
  EXPECT_EQ(firstIn(foes, "32:0", "dead"), 131u);
  EXPECT_EQ(test_support::captain_on(trace_line_at(lines, 47), 0).state, 5);
  EXPECT_EQ(test_support::captain_on(trace_line_at(lines, 48), 0).state, 17);
  EXPECT_EQ(test_support::captain_on(trace_line_at(lines, 75), 0).state, 17);
  EXPECT_EQ(test_support::captain_on(trace_line_at(lines, 76), 0).state, 12);
  EXPECT_EQ(test_support::captain_on(trace_line_at(lines, 84), 0).state, 16);
  for (const std::string& line : lines) EXPECT_EQ(test_support::captain_on(line, 0).life, "42c80000") << line;
  // Its carcass lies where it died from 141; a tufflet takes it up at 173
  // and carries it off, and it is gone from the floor at 241. The Demon's
  // body is gone at 303. The Tank, nobody by it, is never hurt.
  FoeOn fell;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 131), "32:0", &fell));
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    float x = 0.0f;
    float z = 0.0f;
    const bool carcass = test_support::carcass_at(line, &x, &z);
    EXPECT_EQ(carcass, tick >= 141 && tick < 241) << line;
    if (carcass && tick < 173) {
      EXPECT_NEAR(x, static_cast<float>(fell.x), 1.0f) << line;
      EXPECT_NEAR(z, static_cast<float>(fell.z), 1.0f) << line;
    }
    if (carcass) {
      const std::size_t at = line.find(" p1ffffff/");
      const std::string pellet = line.substr(at, line.find(' ', at + 1) - at);
      EXPECT_EQ(pellet.substr(pellet.size() - 4), tick < 173 ? "/0/0" : "/1/0") << "its carriers: " << line;
    }
    EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(line), "32"), tick < 303 ? 1 : 0) << line;
  }
  EXPECT_EQ(test_support::hurt_lives(hurts, "24:0"), (std::vector<std::pair<unsigned, int>>{}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "f1dace48650dac2f x316") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The walker floor with a wall across room_a, the fixed spot's room: 260
// long, 60 high and 4 thick, 80 ahead of the Tank on its way to captain
// 1's start, so that his squad coming down from there meets the wall and
// the flame the Tank breathes at them meets it too. Seed 2093 lays the
// floor out with the Tank 400 ahead of captain 1's start; captain 1 walks
// at it and throws until tick 180, his throws clearing the wall. (Captain
// 0's squad is red, which fire does not harm.)
TEST_F(WalkerFamilyRun, TheTanksFlameStopsAtAWallAndBurnsOnlyTheTuffletsBeforeItAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::tank_wall_disc_builder(
      kCaveInfo, {-150.0f, 100.0f, 110.0f, 100.0f, 60.0f}, test_support::enemy_family_files_with_parms("Tank", kTankParms));
  writeDisc(builder);
  std::vector<test_support::PadHold> holds = {{1, 10, 40, 5, -100}};
  test_support::add_throws_at(holds, 1, 42, 180, 5, -100);
  RecordedRun recording;
  std::vector<std::string> foes;
  const std::vector<std::string> lines =
      runScript(test_support::pad_hold_script(2093, 330, holds), "walker-families-flame-wall.iso",
                "walker-families-flame-wall-pads.qsnl", recording, foes);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 320u);

  // The Tank (24) turns to the squad and breathes at it four times, from
  // tick 126. Its flame, 150 long when free, grows by 10 a tick and meets
  // the wall 70 ahead of its mouth: from then on it stops there, 2.5 more
  // for the hit test.
  const std::vector<test_support::JetTick> jets = test_support::jet_ticks(recording.result.out, 24);
  ASSERT_FALSE(jets.empty());
  EXPECT_EQ(jets.front().tick, 126u);
  long longest = 0;
  int cut = 0;
  for (const test_support::JetTick& jet : jets) {
    longest = std::max(longest, jet.reach);
    if (jet.cut) ++cut;
  }
  EXPECT_EQ(longest, 73);
  EXPECT_GE(cut, 100);
  // The tufflets that come before the wall and within the flame's reach
  // panic in the fire (state 21) from the tick after; those in its path
  // behind the wall, which its full length would reach, never do.
  std::vector<int> hit;
  std::vector<int> dry;
  unsigned firstBurn = 0;
  for (std::size_t i = 0; i < jets.size(); ++i) {
    for (const test_support::JetTuff& tuff : jets[i].tuffs) {
      if (tuff.along >= jets[i].reach || std::find(hit.begin(), hit.end(), tuff.index) != hit.end()) continue;
      hit.push_back(tuff.index);
      if (firstBurn == 0) firstBurn = jets[i].tick;
      for (std::size_t k = i + 1; k < jets.size(); ++k) {
        for (const test_support::JetTuff& later : jets[k].tuffs) {
          if (later.index == tuff.index) {
            EXPECT_EQ(later.state, 21) << "tuff " << tuff.index << " tick " << jets[k].tick;
          }
        }
      }
    }
  }
  for (const test_support::JetTick& jet : jets) {
    for (const test_support::JetTuff& tuff : jet.tuffs) {
      if (std::find(hit.begin(), hit.end(), tuff.index) != hit.end()) continue;
      EXPECT_NE(tuff.state, 21) << "tuff " << tuff.index << " behind the wall, tick " << jet.tick;
      EXPECT_GE(tuff.along, 70) << "tuff " << tuff.index << " tick " << jet.tick;
      if (std::find(dry.begin(), dry.end(), tuff.index) == dry.end()) dry.push_back(tuff.index);
    }
  }
  std::sort(hit.begin(), hit.end());
  std::sort(dry.begin(), dry.end());
  EXPECT_EQ(hit, (std::vector<int>{4}));
  EXPECT_EQ(dry, (std::vector<int>{1, 5, 8, 9}));
  EXPECT_EQ(firstBurn, 198u);
  // It is fire that they panic in, one tufflet at a time, from the tick
  // after; the burnt one is the squad's first loss, while the Tank breathes.
  const std::vector<std::string> panics = test_support::trace_lines(recording.result.out, "panic tick ");
  ASSERT_FALSE(panics.empty());
  EXPECT_EQ(test_support::trace_tick(panics.front()), firstBurn + 1);
  for (const std::string& line : panics) EXPECT_NE(line.find(" fire 1 water 0 gas 0 shock 0"), std::string::npos) << line;
  unsigned firstLoss = 0;
  for (const std::string& line : lines) {
    if (test_support::trace_tuffs(line) == 20) continue;
    firstLoss = test_support::trace_tick(line);
    EXPECT_EQ(test_support::enemy_state_on(line, "24"), "attack") << line;
    break;
  }
  EXPECT_EQ(firstLoss, 310u);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "15484333ab0de4e1 x326") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
