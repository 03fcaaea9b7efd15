// The tank, the rocks, the bombs, the egg, the Ruzoze and the plants
// through the real program: on the synthetic boot disc with the families'
// files, a versus stage whose cave info names a Wtank, a falling Rock and a
// Ruzoze on "teki B" spots, two bombs, an egg and two plant kinds on "teki
// A" spots, a rolling Stone on the special spot and two more plant kinds
// on the fixed spot lets the cave generator place them on the generated
// floor; a second cave info puts the Wtank, the egg and the Ruzoze on the
// fixed spots, which lie by the captains' starts. A pad script lets go the
// squad captain 0 takes up at his start and walks him about the floor. The
// world digest carries the enemies' count, hash and states, and the
// swaying plants are on "plant tick" lines of their own: every digest line
// is the same in two runs and in the replay of a recorded run, and the
// same as the golden. Floors of one Ruzoze kind each (the Ruzozemushi, the
// Wealthy, the Fart) show what a thrown tufflet landing on it makes it
// drop, hit after hit until the third sends it in, and the Fart turned to
// stone falling to the tufflets attacking it and to those landing on it.
// A bomb on the rock floor, lit by the tufflets thrown onto it, blows up
// the squad and throws and hurts the captain; a frail Wtank, there or on
// the near floor, dies to the tufflets landing on it or attacking it and
// leaves its carcass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
#include "support/tank_wall_disc.h"
#include "support/throw_script.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;

// A kind's name in lower case, for the names its run's disc and pads are
// kept under.
std::string lower(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return name;
}

// One floor of six rooms with up to nine enemies: the Wtank, the Rock and
// the Ruzoze on "teki B" spots (type 1), the two bombs (one group), the egg,
// the dandelion and the clover on "teki A" spots (type 0), each fixed
// (weight 10 a member placed); the Stone on the special spot (type 8) and
// the fluff and the fern on the fixed spot (type 6, weight 1 a member).
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 9\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n10\r\nWtank 10 1\r\nRock 10 1\r\nRuzoze 10 1\r\nBomb 20 0\r\nEgg 10 0\r\n"
    "Tanpopo 10 0\r\nClover 10 0\r\nStone 10 8\r\nWatage 1 6\r\nZenmai 1 6\r\n0\r\n0\r\n";

// The same families with the Wtank, the egg and the Ruzoze on the fixed
// spots (one a room, by the nest the captain starts at), the Rock on a
// "teki B" spot, the bombs and the dandelion on "teki A" spots and the
// Stone on the special spot.
constexpr const char* kNearCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 4\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n7\r\nWtank 1 6\r\nEgg 1 6\r\nRuzoze 1 6\r\nRock 10 1\r\nBomb 20 0\r\n"
    "Stone 10 8\r\nTanpopo 10 0\r\n0\r\n0\r\n";

// A floor of six rooms whose fixed spots take the Ruzoze and a falling
// Rock.
constexpr const char* kRockCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 2\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n2\r\nRuzoze 1 6\r\nRock 1 6\r\n0\r\n0\r\n";

class HazardFamilyRun : public test_support::GameRunTest {
 protected:
  HazardFamilyRun() : GameRunTest("hazard-families-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kCaveInfo);
    writeDisc(builder);
  }

  // A recorded run of captain 0's floor walk from `seed`, `ticks` long,
  // its status and problem lines checked; its world lines, and its plant
  // lines into `plants`.
  std::vector<std::string> walk(std::uint32_t seed, unsigned ticks, const char* disc, const char* pads,
                                RecordedRun& recording, std::vector<std::string>* plants = nullptr) {
    return walk(test_support::floor_walk_script(seed, ticks), disc, pads, recording, plants);
  }

  // The same for a pad script of the run's own.
  std::vector<std::string> walk(const std::vector<std::uint8_t>& script, const char* disc, const char* pads,
                                RecordedRun& recording, std::vector<std::string>* plants = nullptr) {
    recording = recordPadRun(script, disc, pads);
    const ProcessResult& recorded = recording.result;
    EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
    EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
    if (plants != nullptr) {
      std::size_t at = 0;
      for (std::size_t end; (end = recorded.out.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = recorded.out.substr(at, end - at);
        if (line.rfind("plant tick ", 0) == 0) plants->push_back(line);
      }
    }
    return worldLines(recorded.out);
  }

  // The states of every enemy of `type` on each world line, in manager
  // order and joined by spaces ("wait wait"; "" once none is left), each
  // change once.
  static std::vector<std::string> everyStateTrace(const std::vector<std::string>& lines, const std::string& type) {
    std::vector<std::string> trace;
    const std::string key = " " + type + ":";
    for (const std::string& line : lines) {
      const std::string enemies = test_support::trace_enemies(line);
      std::string states;
      for (std::size_t at = enemies.find(key); at != std::string::npos; at = enemies.find(key, at + 1)) {
        const std::size_t from = at + key.size();
        const std::size_t end = enemies.find(' ', from);
        if (!states.empty()) states += ' ';
        states += enemies.substr(from, end == std::string::npos ? std::string::npos : end - from);
      }
      if (trace.empty() || trace.back() != states) trace.push_back(states);
    }
    return trace;
  }
};

// Seed 119 lays the floor out with the Stone rolling from its spot toward
// the Wtank, the Rock above the captain's way and the fluff beside the
// Wtank. The floor walk takes the captain under the Rock on its fourth leg
// (toward +x); at tick 1040, level with the fluff, he turns toward +z for
// 100 ticks, through the fluff, and then stands.
std::vector<std::uint8_t> fluff_walk_script() {
  test_support::ReplayLogBuilder b = test_support::floor_walk_log(119, 1600);
  for (unsigned t = 1040; t < b.records.size(); ++t) {
    b.records[t][2] = 0;
    b.records[t][3] = t < 1140 ? 100 : 0;
  }
  return b.build();
}

TEST_F(HazardFamilyRun, TheFallingRockTheStoneTheTankAndTheSwayingFluffRunAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  std::vector<std::string> plants;
  const std::vector<std::string> lines =
      walk(fluff_walk_script(), "hazard-families-7.iso", "hazard-family-pads-7.qsnl", recording, &plants);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 1500u);

  // On the floor from the first world tick, each in the state it starts
  // in: the Ruzoze (9) hidden, the Rock (19) waiting unseen above its spot,
  // the Stone (74) rolling at once, the Wtank (25) waiting, the two bombs
  // (36) unlit, the egg (37) and the fluff (81) and fern (90), which have
  // no states. (The generator found no spot for the dandelion and the
  // clover on this floor.)
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 9 ", 0), 0u) << first;
  EXPECT_NE(first.find(" 9:appear 19:wait 74:move 25:wait 36:wait 36:wait 37:wait 81:- 90:-"), std::string::npos)
      << first;
  // The captain coming near, the Rock shows up above its spot and grows
  // (appear), falls and breaks on the floor (dead), and is gone.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "19"),
            (std::vector<std::string>{"wait", "appear", "fall", "dead"}));
  EXPECT_EQ(everyStateTrace(lines, "19").back(), "");
  // The Stone rolls into the Wtank as it turns about its territory: the
  // strike kills the Wtank (dead, and its body stays on the floor) and
  // breaks the Stone, which is gone.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "74"), (std::vector<std::string>{"move", "dead"}));
  EXPECT_EQ(everyStateTrace(lines, "74").back(), "");
  EXPECT_EQ(test_support::enemy_state_trace(lines, "25"), (std::vector<std::string>{"wait", "moveturn", "dead"}));
  EXPECT_EQ(everyStateTrace(lines, "25").back(), "dead");
  // The captain walking through the fluff sways it once, its motion's 20
  // frames, and only it: no other plant sways.
  ASSERT_EQ(plants.size(), 20u);
  EXPECT_EQ(plants.front(), "plant tick 1087 81:0");
  EXPECT_EQ(test_support::trace_tick(plants.back()), 1106u);
  for (const std::string& line : plants) {
    const std::size_t swaying = line.find(' ', std::string("plant tick ").size());
    ASSERT_NE(swaying, std::string::npos) << line;
    EXPECT_EQ(line.substr(swaying), " 81:0") << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "34f12d0629822b76 x1596") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 135 lays the floor out with the Stone rolling into the nearer of
// the two bombs.
TEST_F(HazardFamilyRun, TheBombTheStoneStrikesBlowsUpAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  const std::vector<std::string> lines = walk(135, 500, "hazard-families-8.iso", "hazard-family-pads-8.qsnl", recording);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 450u);

  // The Stone's strikes (three hits, its ip01 of two reached) light the
  // first bomb's fuse: it burns down its life of 3 s in its wait state,
  // counts down (bomb) and blows up; the Stone breaks on it and is gone.
  // The blast starts the chain timer of the bomb 36 beside it, out of the
  // captains' views: the timer runs out there, and the bomb lights, burns
  // down, counts down and blows up in its turn.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "74"), (std::vector<std::string>{"move", "dead"}));
  EXPECT_EQ(everyStateTrace(lines, "74").back(), "");
  EXPECT_EQ(everyStateTrace(lines, "36"), (std::vector<std::string>{"wait wait", "bomb wait", "wait", "bomb", ""}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "19af3cc295dbfbcb x496") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The near floor with the egg listed first on the fixed spots: seed 255
// lays it out with the Wtank by captain 0's start and the egg, the Rock
// and the Ruzoze on his way.
constexpr const char* kNearEggFirstCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 4\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n7\r\nEgg 1 6\r\nWtank 1 6\r\nRuzoze 1 6\r\nRock 10 1\r\nBomb 20 0\r\n"
    "Stone 10 8\r\nTanpopo 10 0\r\n0\r\n0\r\n";

TEST_F(HazardFamilyRun, TheTankDrownsTuffletsTheEggBreaksIntoNectarAndTheRuzozeComesOutAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kNearEggFirstCaveInfo);
  writeDisc(builder);
  RecordedRun recording;
  const std::vector<std::string> lines =
      walk(255, 1300, "hazard-families-near.iso", "hazard-family-pads-near.qsnl", recording);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 1250u);

  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 8 ", 0), 0u) << first;
  EXPECT_NE(first.find(" 9:appear 19:wait 74:move 25:wait 36:wait 36:wait 37:wait 46:-"), std::string::npos) << first;
  // The captain's ten red tufflets, let go beside the Wtank, go for it: it
  // turns to them (chaseturn) and breathes its jet on them (attack), again
  // and again, shaking off those on it (flick). The jet lands: tufflets in
  // it panic in the water, and nine of them drown while it attacks.
  const std::vector<std::string> tank = test_support::enemy_state_trace(lines, "25");
  ASSERT_GE(tank.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(tank.begin(), tank.begin() + 7),
            (std::vector<std::string>{"wait", "chaseturn", "attack", "chaseturn", "attack", "flick", "attack"}));
  EXPECT_EQ(test_support::trace_tuffs(lines.front()), 20);
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 11);
  unsigned firstLoss = 0;
  for (const std::string& line : lines) {
    if (test_support::trace_tuffs(line) < 20) {
      firstLoss = test_support::trace_tick(line);
      EXPECT_NE(line.find(" 25:attack"), std::string::npos) << "the first tufflet drowns in the jet: " << line;
      break;
    }
  }
  EXPECT_EQ(firstLoss, 159u);
  // The Stone, rolling off the special spot beside the egg, strikes it at
  // once and breaks. The egg's life is gone, and on this floor it lies in
  // view from the start, so it is updated and breaks at once (28), is gone,
  // and its one nectar (colour 0) drops.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "74"), (std::vector<std::string>{"move", "dead"}));
  EXPECT_EQ(test_support::enemy_state_trace(lines, "37"), (std::vector<std::string>{"wait"}));
  for (const std::string& line : lines) {
    if (test_support::enemy_count(test_support::trace_enemies(line), "37") == 1) {
      EXPECT_NE(line.find(" honey 0 "), std::string::npos) << line;
    } else {
      EXPECT_NE(line.find(" honey 1 "), std::string::npos) << "the nectar the broken egg drops: " << line;
      EXPECT_NE(line.find(" d0/0/"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(everyStateTrace(lines, "37").back(), "");
  // The Rock on his way waits, shows up, falls and breaks; the Ruzoze
  // comes out as he comes near and runs and pauses in turn.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "19"),
            (std::vector<std::string>{"wait", "appear", "fall", "dead"}));
  const std::vector<std::string> ruzoze = test_support::enemy_state_trace(lines, "9");
  ASSERT_GE(ruzoze.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(ruzoze.begin(), ruzoze.begin() + 5),
            (std::vector<std::string>{"appear", "move", "wait", "move", "wait"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "a549ec61de600004 x1296") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 140 lays the rock floor out with the falling Rock's spot 63 from
// captain 0's start (20 to the +x side, 60 to +z). He stands while his
// start tufflets join him and the Rock shows up above its spot, then walks
// his squad under it (the stick full up and a little right, ticks 20 to
// 33) and stands there as it falls.
TEST_F(HazardFamilyRun, TheFallingRockCrushesTheCaptainAndATuffletAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kRockCaveInfo);
  writeDisc(builder);
  const std::vector<std::uint8_t> script =
      test_support::throw_script(140, 300, {{13, -32, 100}}, 20);
  const RecordedRun recording = recordPadRun(script, "hazard-families-rock.iso", "hazard-family-pads-rock.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 290u);

  // The Rock waits unseen, shows up above its spot as the captain is near
  // (appear), falls at 36 and breaks on the floor (dead) at 56, and is
  // gone; the Ruzoze stays hidden.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "19"),
            (std::vector<std::string>{"wait", "appear", "fall", "dead"}));
  EXPECT_EQ(everyStateTrace(lines, "19").back(), "");
  EXPECT_EQ(test_support::enemy_state_trace(lines, "9"), (std::vector<std::string>{"appear"}));
  // It lands on the captain: he is crushed (pressed, state 14) and loses
  // 10 of his life at 56, as it breaks; a tufflet crushed under it with
  // him is lost at 102. Nothing is lost before.
  struct Navi {
    unsigned life = 0;
    int state = -1;
  };
  const auto navi0 = [](const std::string& line) {
    Navi n;
    const std::size_t at = line.find(" navi 0 ");
    if (at != std::string::npos) std::sscanf(line.c_str() + at, " navi 0 %*s %*s %*s %x %*d %d", &n.life, &n.state);
    return n;
  };
  unsigned pressed = 0;
  unsigned lost = 0;
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    if (pressed == 0 && navi0(line).state == 14) pressed = tick;
    if (lost == 0 && test_support::trace_tuffs(line) < 20) lost = tick;
  }
  EXPECT_EQ(pressed, 56u);
  EXPECT_EQ(lost, 102u);
  EXPECT_EQ(navi0(lines.front()).life, 0x42c80000u);
  EXPECT_EQ(navi0(lines.back()).life, 0x42b40000u) << "90 of 100";
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 19);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "46f115563b999f1e x296") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The rock floor with the Ruzoze carrying a treasure of its own, the
// "gold_ring" the disc's treasure list holds after the versus floor's
// marbles and flower (pellet code 3000004). Seed 831 lays its spot 63 from
// captain 0's start.
constexpr const char* kTreasureRuzozeCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 2\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n2\r\nRuzoze_gold_ring 1 6\r\nRock 1 6\r\n0\r\n0\r\n";

// Captain 0 keeps his squad, steps toward the Ruzoze (the stick back and
// to the left, ticks 40 to 49), which turns him to it, and throws a
// tufflet every 20 ticks.
TEST_F(HazardFamilyRun, AThrownTuffletLandingOnTheRuzozeMakesItDropItsTreasureAndGoAlikeInTwoRunsAndInTheReplay) {
  const char* const pelletLists = "/user/Tresh/Pellet/us/pelletlist_us.szs";
  test_support::DiscImageBuilder builder =
      test_support::enemy_family_disc_builder(kTreasureRuzozeCaveInfo, {pelletLists});
  const char* const body = " radius 15 p_radius 18 height 30 numparticles 8 inertiascaling 1 friction 0.5";
  std::string treasures = "5\n";
  for (const char* name : {"be_dama_red_l", "be_dama_blue_l", "be_dama_yellow_l", "flower_red", "gold_ring"}) {
    treasures += std::string("name ") + name + body + " end\n";
  }
  builder.add_file(pelletLists, test_support::pellet_lists_of("0\n", treasures, "0\n"));
  writeDisc(builder);
  const std::vector<std::uint8_t> script = test_support::throw_script(831, 300, {{10, -70, 100}, {600, 0, 0, 20}});
  const RecordedRun recording =
      recordPadRun(script, "hazard-families-ruzoze.iso", "hazard-family-pads-ruzoze.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 290u);

  // The Ruzoze (9) comes out as the captain is near, runs and pauses; the
  // first tufflet thrown lands on it in its pause at 97 and it plays its hit
  // (press), then goes in (disappear) and is gone for good: having given
  // its treasure it does not move to another spot of the cave. It cannot
  // be hurt: no hurt line names it.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "9"),
            (std::vector<std::string>{"appear", "move", "wait", "press", "disappear"}));
  EXPECT_EQ(everyStateTrace(lines, "9").back(), "");
  unsigned pressed = 0;
  for (const std::string& line : lines) {
    if (test_support::enemy_state_on(line, "9") == "press") {
      pressed = test_support::trace_tick(line);
      break;
    }
  }
  EXPECT_EQ(pressed, 97u);
  for (const std::string& line : test_support::trace_lines(recorded.out, "hurt tick ")) {
    EXPECT_EQ(line.find(" 9:"), std::string::npos) << line;
  }
  // At the hit's third key (103) its treasure is thrown up from its body
  // (1213, 0, 602), sparkling, and lands there: the only reward, no
  // nectar.
  const auto treasure = [](const std::string& line) {
    const std::size_t at = line.find(" p3000004/");
    return at == std::string::npos ? std::string() : line.substr(at + 1, line.find(' ', at + 1) - at - 1);
  };
  unsigned dropped = 0;
  for (const std::string& line : lines) {
    if (!treasure(line).empty()) {
      dropped = test_support::trace_tick(line);
      EXPECT_EQ(treasure(line), "p3000004/4497989a/00000000/441664be/0/5") << line;
      break;
    }
  }
  EXPECT_EQ(dropped, 103u);
  EXPECT_EQ(treasure(lines.back()), "p3000004/4497989a/417b72f7/441664be/0/0");
  const auto nectar = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& line) { return line.find(" honey 0 ") == std::string::npos; });
  EXPECT_EQ(nectar == lines.end() ? std::string() : *nectar, "") << "no nectar drops";

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "0747665c615dfcd4 x296") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The rock floor with one Ruzoze kind on the spot 120 from captain 0's
// start, carrying nothing: `kind` is its cave-info name ("Ruzoze" the
// Ruzozemushi; the bomb's and the Wtank's runs put those families there).
std::string plainRuzozeKindCaveInfo(const char* kind) {
  return std::string("{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 2\r\n{f005} 4 6\r\n"
                     "{f008} -1 units.txt\r\n{_eof}\r\n2\r\n") +
         kind + " 1 6\r\nRock 1 6\r\n0\r\n0\r\n";
}

// The Fart's parameters with its gas let out 160 behind it (its attack
// range 200 where the disc's is 75): it comes out beside captain 0's start
// and farts as it first runs, and the disc's gas would lie on his squad
// there and kill it, ending the round, as it does in the burrowers' runs.
constexpr const char* kFarGasFartParms =
    "_eof\nfp06 4 60.0\nfp12 4 150.0\nfp20 4 200.0\nfp22 4 30.0\n_eof\nfp40 4 0.8\n_eof\n";

// The live honey drops of a world line: their number and each one's
// colour ("3 0 0 0").
std::string honeyDrops(const std::string& line) {
  const std::size_t at = line.find(" honey ");
  int count = 0;
  if (at == std::string::npos || std::sscanf(line.c_str() + at, " honey %d", &count) != 1) return "";
  std::string drops = std::to_string(count);
  const std::size_t end = line.find(" radar ", at);
  for (std::size_t d = line.find(" d", at); d != std::string::npos && d < end; d = line.find(" d", d + 1)) {
    int slot = 0;
    int colour = 0;
    if (std::sscanf(line.c_str() + d, " d%d/%d/", &slot, &colour) == 2) drops += " " + std::to_string(colour);
  }
  return drops;
}

// Captain 0 keeps his squad, steps toward the Ruzoze kind on its spot (the
// stick back and to the left, ticks 40 to 49), which turns him to it, and
// throws a tufflet every 20 ticks, as for the Ruzozemushi carrying a
// treasure above (on its seed, 831); each kind here carries none.
TEST_F(HazardFamilyRun, EachRuzozeKindPressedByAThrownTuffletDropsItsOwnHoneyAndGoesOnAlikeInTwoRunsAndInTheReplay) {
  struct PressedKind {
    const char* name;
    const char* type;
    const char* parms;
    std::vector<std::string> states;
    std::string drops;
    const char* golden;
  };
  // On a cave floor the Ruzozemushi's first hit gives one yellow drop and
  // the Wealthy's and the Fart's three (never number pellets: that is the
  // Ruzozemushi's and the Wealthy's reward above ground).
  const std::vector<PressedKind> kinds = {
      {"Ruzoze", "9", nullptr, {"appear", "move", "wait", "press", "move", "wait", "move", "wait", "move"}, "1 0",
       "658874b8cc482ae3 x296"},
      {"Wealthy", "10", nullptr, {"appear", "move", "wait", "press", "move", "wait", "move", "wait"}, "3 0 0 0",
       "1892cb539356edae x296"},
      {"Fart", "11", kFarGasFartParms, {"appear", "move", "wait", "press", "move", "wait", "move", "wait", "move"},
       "3 0 0 0", "b4c1bee0c544be1f x296"},
  };
  const std::vector<std::uint8_t> script = test_support::throw_script(831, 300, {{10, -70, 100}, {600, 0, 0, 20}});
  for (const PressedKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::string caveInfo = plainRuzozeKindCaveInfo(kind.name);
    test_support::DiscImageBuilder builder =
        kind.parms != nullptr ? test_support::enemy_family_disc_builder_with_parms(caveInfo, {{kind.name, kind.parms}})
                              : test_support::enemy_family_disc_builder(caveInfo);
    writeDisc(builder);
    const RecordedRun recording =
        recordPadRun(script, ("hazard-families-ruzoze-kind-" + lower(kind.name) + ".iso").c_str(),
                     ("hazard-family-pads-ruzoze-kind-" + lower(kind.name) + ".qsnl").c_str());
    const ProcessResult& recorded = recording.result;
    ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
    EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
    const std::vector<std::string> lines = worldLines(recorded.out);
    ASSERT_GE(lines.size(), 290u);

    // It comes out as the captain is near and runs and pauses; the
    // tufflet thrown at 90 lands on it in its pause at 97 and it plays its
    // hit (press), then runs on, for a first hit does not end its time out.
    EXPECT_EQ(test_support::enemy_state_trace(lines, kind.type), kind.states);
    unsigned pressed = 0;
    for (const std::string& line : lines) {
      if (test_support::enemy_state_on(line, kind.type) == "press") {
        pressed = test_support::trace_tick(line);
        break;
      }
    }
    EXPECT_EQ(pressed, 97u);
    for (const std::string& line : test_support::trace_lines(recorded.out, "hurt tick ")) {
      EXPECT_EQ(line.find(" " + std::string(kind.type) + ":"), std::string::npos) << line;
    }
    // At the hit's third key (103) its drops are thrown from its body, and
    // nothing else: the floor's seven pellets stay seven.
    unsigned dropped = 0;
    for (const std::string& line : lines) {
      if (honeyDrops(line) != "0") {
        dropped = test_support::trace_tick(line);
        EXPECT_EQ(honeyDrops(line), kind.drops) << line;
        break;
      }
    }
    EXPECT_EQ(dropped, 103u);
    int pellets = 0;
    test_support::read_trace_field(lines.back(), " pellets ", &pellets);
    EXPECT_EQ(pellets, 7);

    // Self-generated: the run's digests as this simulation first gave them.
    EXPECT_EQ(foldedLines(lines), kind.golden) << "the golden digests";
    expectAlikeAgainAndInReplay(recording, lines);
  }
}

// The kinds' parameters with their speed 0 (fp06; at the disc's speed the
// first hit sends a kind off its spot, where the captain's tufflets land):
// each runs and pauses where it came out. The Fart's also let its gas out
// far behind it, as above.
constexpr const char* kStillRuzozeParms = "_eof\nfp06 4 0.0\n_eof\n_eof\n";
constexpr const char* kStillFartParms =
    "_eof\nfp06 4 0.0\nfp12 4 150.0\nfp20 4 200.0\nfp22 4 30.0\n_eof\nfp40 4 0.8\n_eof\n";

// The live honey drops of a run's world lines, each change of their
// number or colours once with the tick it came on.
std::vector<std::pair<unsigned, std::string>> honeyDropTrace(const std::vector<std::string>& lines) {
  std::vector<std::pair<unsigned, std::string>> trace;
  for (const std::string& line : lines) {
    const std::string drops = honeyDrops(line);
    if (trace.empty() || trace.back().second != drops) trace.emplace_back(test_support::trace_tick(line), drops);
  }
  return trace;
}

// Captain 0 keeps his squad and stands at his start; the stick held a
// little up and to the left (ticks 40 to 45), then a little down (46 to
// 48), only moves his cursor, onto the kind on its spot 65 before him;
// from 50 on he throws a tufflet every 20 ticks, one landing on it every
// 40. Seed 5 lays the floor out with the kind's spot again 65 before his
// start.
TEST_F(HazardFamilyRun, EachRuzozeKindsThirdHitDropsItsLastHoneyAndSendsItInForGoodAlikeInTwoRunsAndInTheReplay) {
  struct ThirdHit {
    const char* name;
    const char* type;
    const char* parms;
    std::vector<std::string> states;
    unsigned third;
    std::vector<std::pair<unsigned, std::string>> drops;
    const char* golden;
  };
  // The versus floor's play data has seen the red and the dark drops'
  // demos (flags 29 and 30): each kind's later hits give one such drop
  // where they would give three yellow ones. The Ruzozemushi's second hit
  // gives two yellow drops and its third one red; the Wealthy's give one
  // red each, the Fart's one dark each.
  const std::vector<ThirdHit> kinds = {
      {"Ruzoze",
       "9",
       kStillRuzozeParms,
       {"appear", "move", "wait", "move", "press", "move", "press", "move", "press", "disappear"},
       177,
       {{5, "0"}, {103, "1 0"}, {143, "3 0 0 0"}, {183, "4 0 0 0 1"}},
       "e441886d1825d7d3 x236"},
      {"Wealthy",
       "10",
       kStillRuzozeParms,
       {"appear", "move", "wait", "move", "press", "move", "press", "move", "wait", "press", "disappear"},
       217,
       {{5, "0"}, {103, "3 0 0 0"}, {143, "4 0 0 0 1"}, {223, "5 0 0 0 1 1"}},
       "3d1947a8520f5e98 x236"},
      {"Fart",
       "11",
       kStillFartParms,
       {"appear", "move", "wait", "move", "press", "move", "press", "move", "wait", "press", "disappear"},
       217,
       {{5, "0"}, {103, "3 0 0 0"}, {143, "4 0 0 0 2"}, {223, "5 0 0 0 2 2"}},
       "77cd7df1038025cf x236"},
  };
  const std::vector<test_support::PadHold> holds = {
      {0, 40, 46, -10, 30}, {0, 46, 49, 0, -30}, {0, 50, 240, 0, 0, 0x0001, 20, 3}};
  const std::vector<std::uint8_t> script = test_support::pad_hold_script(5, 240, holds);
  for (const ThirdHit& kind : kinds) {
    SCOPED_TRACE(kind.name);
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder_with_parms(
        plainRuzozeKindCaveInfo(kind.name), {{kind.name, kind.parms}});
    writeDisc(builder);
    const RecordedRun recording =
        recordPadRun(script, ("hazard-families-ruzoze-third-" + lower(kind.name) + ".iso").c_str(),
                     ("hazard-family-pads-ruzoze-third-" + lower(kind.name) + ".qsnl").c_str());
    const ProcessResult& recorded = recording.result;
    ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
    EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
    const std::vector<std::string> lines = worldLines(recorded.out);
    ASSERT_GE(lines.size(), 230u);

    // It comes out as the captain is near and runs and pauses on its
    // spot; the tufflets thrown at 74 and 114 land on it at 97 and 137 and
    // it plays its hit (press) each time, then runs on. The one thrown at
    // 154 lands on the Ruzozemushi at 177 but not on the Wealthy or the
    // Fart, which the one thrown at 194 lands on at 217. That third hit
    // ends its time out, 15 s at the least, within 8 s of its coming out:
    // it goes in (disappear) as the hit ends, and, struck, is gone for
    // good four ticks later instead of moving to another spot of the cave.
    EXPECT_EQ(test_support::enemy_state_trace(lines, kind.type), kind.states);
    std::vector<unsigned> presses;
    std::string before;
    for (const std::string& line : lines) {
      const std::string state = test_support::enemy_state_on(line, kind.type);
      if (state == "press" && before != "press") presses.push_back(test_support::trace_tick(line));
      before = state;
    }
    EXPECT_EQ(presses, (std::vector<unsigned>{97, 137, kind.third}));
    const auto on = [&lines, &kind](unsigned tick) {
      return test_support::enemy_state_on(test_support::trace_line_at(lines, tick), kind.type);
    };
    const auto count = [&lines, &kind](unsigned tick) {
      return test_support::enemy_count(test_support::trace_enemies(test_support::trace_line_at(lines, tick)),
                                       kind.type);
    };
    EXPECT_EQ(on(kind.third + 10), "press");
    EXPECT_EQ(on(kind.third + 11), "disappear");
    EXPECT_EQ(count(kind.third + 14), 1);
    EXPECT_EQ(count(kind.third + 15), 0);
    for (const std::string& line : test_support::trace_lines(recorded.out, "hurt tick ")) {
      EXPECT_EQ(line.find(" " + std::string(kind.type) + ":"), std::string::npos) << line;
    }
    // Each hit's drops are thrown from its body at the hit's third key,
    // six ticks in, and nothing else: the floor's seven pellets stay
    // seven.
    EXPECT_EQ(honeyDropTrace(lines), kind.drops);
    int pellets = 0;
    test_support::read_trace_field(lines.back(), " pellets ", &pellets);
    EXPECT_EQ(pellets, 7);

    // Self-generated: the run's digests as this simulation first gave them.
    EXPECT_EQ(foldedLines(lines), kind.golden) << "the golden digests";
    expectAlikeAgainAndInReplay(recording, lines);
  }
}

// The Fart with its gas far behind it, made frail for a short run: a life
// of 20 where the default is 100, no healing (fp31 0) and a stone that
// lasts 30 s (fp35; the default 1 s is over before the captain, still in
// his spray's motion, has thrown a tufflet).
constexpr const char* kFrailFartParms =
    "_eof\nfp00 4 20.0\nfp31 4 0.0\nfp35 4 30.0\nfp06 4 60.0\nfp12 4 150.0\nfp20 4 200.0\nfp22 4 30.0\n_eof\n"
    "fp40 4 0.8\n_eof\n";

// Captain 0 keeps his squad, steps toward the Fart waiting on its spot
// (the stick back and to the left, ticks 40 to 49), sprays his one bitter
// spray at it (the pad's up, 55 to 57) and from 62 on holds A for three
// ticks every 8, throwing his squad at it. Seed 84 lays the floor out
// with the Fart's spot 63 before his start.
TEST_F(HazardFamilyRun, TheFartTurnedToStoneByTheBitterSprayFallsToTheTuffletsAlikeInTwoRunsAndInTheReplay) {
  const std::string caveInfo = plainRuzozeKindCaveInfo("Fart");
  test_support::DiscImageBuilder builder =
      test_support::enemy_family_disc_builder_with_parms(caveInfo, {{"Fart", kFrailFartParms}});
  writeDisc(builder);
  const std::vector<test_support::PadHold> holds = {
      {0, 40, 50, -70, 100}, {0, 55, 58, 0, 0, 0x0800}, {0, 62, 240, 0, 0, 0x0001, 8, 3}};
  const std::vector<std::uint8_t> script = test_support::pad_hold_script(84, 240, holds);
  const RecordedRun recording =
      recordPadRun(script, "hazard-families-fart-stone.iso", "hazard-family-pads-fart-stone.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 230u);

  // The captain sprays at 56 (his spray state, 7; his bitter sprays 1 to
  // 0) while the Fart (11) waits 70 before him.
  const auto captain = [](const std::string& line) {
    const std::size_t at = line.find(" navi 0 ");
    int state = -1;
    int bitter = -1;
    if (at != std::string::npos) {
      std::sscanf(line.c_str() + at, " navi 0 %*s %*s %*s %*s %*d %d %*d %d", &state, &bitter);
    }
    return std::make_pair(state, bitter);
  };
  EXPECT_EQ(captain(test_support::trace_line_at(lines, 55)), std::make_pair(0, 1));
  EXPECT_EQ(captain(test_support::trace_line_at(lines, 56)), std::make_pair(7, 0));
  // It turns to stone there: it stays at (860, 1091) in its wait, which
  // would end within 2 s, until the tufflets thrown beside it, attacking
  // it (two in the attack action, 5, at 178), strike it at 179 for more
  // than its life (the only hurt line); it cannot be hurt unless it is
  // stone.
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  EXPECT_EQ(test_support::foe_state_trace(foes, "11:0"), (std::vector<std::string>{"appear", "move", "wait"}));
  test_support::FoeOn on;
  unsigned last = 0;
  unsigned moved = 0;
  for (const std::string& line : foes) {
    if (!test_support::foe_on(line, "11:0", &on)) continue;
    last = test_support::trace_tick(line);
    if (last >= 56 && moved == 0 && (on.x != 860 || on.z != 1091)) moved = last;
  }
  EXPECT_EQ(moved, 0u) << "the first tick it stood elsewhere";
  EXPECT_EQ(last, 179u);
  EXPECT_EQ(test_support::trace_work(test_support::trace_line_at(lines, 178)), " work 0=18 5=2");
  EXPECT_EQ(test_support::hurt_lives(test_support::trace_lines(recorded.out, "hurt tick "), "11:0"),
            (std::vector<std::pair<unsigned, int>>{{179, 0}}));
  // It is gone at 180 and leaves nothing: no carcass, no honey, the
  // floor's seven pellets.
  EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(test_support::trace_line_at(lines, 180)), "11"), 0);
  for (const std::string& line : lines) {
    float x = 0.0f;
    float z = 0.0f;
    EXPECT_FALSE(test_support::carcass_at(line, &x, &z)) << line;
    EXPECT_NE(line.find(" honey 0 "), std::string::npos) << line;
  }
  int pellets = 0;
  test_support::read_trace_field(lines.back(), " pellets ", &pellets);
  EXPECT_EQ(pellets, 7);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "512f4944a87fb2c8 x236") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Captain 0 steps toward the Fart and sprays it as in the run above; out
// of his spray's motion, the stick held a little down and to the right
// (ticks 120 and 121) only draws his cursor back onto it, and from 130 on
// he holds A for three ticks every 8, throwing his squad onto it. Seed 84
// lays the floor out as for the run above.
TEST_F(HazardFamilyRun, TheFartTurnedToStoneIsHurtByEachTuffletLandingOnItAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder =
      test_support::enemy_family_disc_builder_with_parms(plainRuzozeKindCaveInfo("Fart"), {{"Fart", kFrailFartParms}});
  writeDisc(builder);
  const std::vector<test_support::PadHold> holds = {
      {0, 40, 50, -70, 100}, {0, 55, 58, 0, 0, 0x0800}, {0, 120, 122, 12, -31}, {0, 130, 240, 0, 0, 0x0001, 8, 3}};
  const RecordedRun recording =
      recordPadRun(test_support::pad_hold_script(84, 240, holds), "hazard-families-fart-stone-pressed.iso",
                   "hazard-family-pads-fart-stone-pressed.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 230u);

  // The captain sprays at 56 (his spray state, 7; his bitter sprays 1 to
  // 0) and the Fart (11), waiting before him, turns to stone.
  const auto captain = [](const std::string& line) {
    const std::size_t at = line.find(" navi 0 ");
    int state = -1;
    int bitter = -1;
    if (at != std::string::npos) {
      std::sscanf(line.c_str() + at, " navi 0 %*s %*s %*s %*s %*d %d %*d %d", &state, &bitter);
    }
    return std::make_pair(state, bitter);
  };
  EXPECT_EQ(captain(test_support::trace_line_at(lines, 55)), std::make_pair(0, 1));
  EXPECT_EQ(captain(test_support::trace_line_at(lines, 56)), std::make_pair(7, 0));
  // The first tufflet thrown comes down on it at 177 and the second at
  // 201: stone, it plays no hit (no press state) and stays where it stood,
  // but each landing takes the press's 10 in full from its life of 20,
  // the first to 10 and the second to 0; the first tufflet, attacking it
  // from 177 on, lands no blow between. It is gone at 203.
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  EXPECT_EQ(test_support::foe_state_trace(foes, "11:0"), (std::vector<std::string>{"appear", "move", "wait"}));
  test_support::FoeOn on;
  unsigned last = 0;
  for (const std::string& line : foes) {
    if (!test_support::foe_on(line, "11:0", &on)) continue;
    last = test_support::trace_tick(line);
    if (last < 56) continue;
    // The first tufflet's landing nudges it (1091 to 1092 rounded).
    EXPECT_EQ(std::make_pair(on.x, on.z), std::make_pair(860, last < 177 ? 1091 : 1092)) << line;
  }
  EXPECT_EQ(last, 202u);
  EXPECT_EQ(test_support::trace_work(test_support::trace_line_at(lines, 176)), " work 0=20");
  EXPECT_EQ(test_support::trace_work(test_support::trace_line_at(lines, 177)), " work 0=19 5=1");
  EXPECT_EQ(test_support::hurt_lives(test_support::trace_lines(recorded.out, "hurt tick "), "11:0"),
            (std::vector<std::pair<unsigned, int>>{{178, 10}, {202, 0}}));
  EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(test_support::trace_line_at(lines, 202)), "11"), 1);
  EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(test_support::trace_line_at(lines, 203)), "11"), 0);
  // It leaves nothing: no carcass, no honey, the floor's seven pellets.
  for (const std::string& line : lines) {
    float x = 0.0f;
    float z = 0.0f;
    EXPECT_FALSE(test_support::carcass_at(line, &x, &z)) << line;
    EXPECT_NE(line.find(" honey 0 "), std::string::npos) << line;
  }
  int pellets = 0;
  test_support::read_trace_field(lines.back(), " pellets ", &pellets);
  EXPECT_EQ(pellets, 7);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "9eca1eeed0a1844b x236") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The near floor with the Wtank's mouth on its model and a wall standing
// across room_a ahead of the fixed spot, between the Wtank and the start
// captain 0 lets his squad go at: 135 long, 60 high and 4 thick, facing
// the Wtank. Seed 51 lays the floor out with the Wtank's spot by captain
// 0's start.
TEST_F(HazardFamilyRun, TheTanksJetStopsAtAWallAndDrownsOnlyTheTuffletsBeforeItAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder =
      test_support::tank_wall_disc_builder(kNearCaveInfo, {-93.6f, -43.5f, 41.0f, -4.9f, 60.0f});
  writeDisc(builder);
  RecordedRun recording;
  const std::vector<std::string> lines =
      walk(51, 120, "hazard-families-jet-wall.iso", "hazard-family-pads-jet-wall.qsnl", recording);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 110u);

  // The squad let go by the Wtank goes for it; it turns to them and
  // breathes (attack) from tick 32 to 66. Its jet, 150 long when free,
  // grows by 10 a tick and meets the wall 22 ahead of its mouth on its
  // second tick: from then on it stays 10 long, 12.5 for the hit test,
  // for the rest of the attack.
  const std::vector<test_support::JetTick> jets = test_support::jet_ticks(recording.result.out, 25);
  std::vector<test_support::JetTick> attack;
  for (const test_support::JetTick& jet : jets) {
    if (!attack.empty() && jet.tick != attack.back().tick + 1) break;
    attack.push_back(jet);
  }
  ASSERT_EQ(attack.size(), 35u);
  EXPECT_EQ(attack.front().tick, 32u);
  EXPECT_EQ(attack[0].reach, 0);
  EXPECT_FALSE(attack[0].cut);
  EXPECT_EQ(attack[1].reach, 10);
  EXPECT_FALSE(attack[1].cut);
  for (std::size_t i = 2; i < attack.size(); ++i) {
    EXPECT_EQ(attack[i].reach, 13) << "tick " << attack[i].tick;
    EXPECT_TRUE(attack[i].cut) << "tick " << attack[i].tick;
  }
  // The tufflets that come before the wall and within the jet's reach
  // panic in the water (state 21) from the tick after; those in its path
  // behind the wall, which the jet's full length would reach, stay on
  // their feet (state 0) through the whole attack.
  std::vector<int> hit;
  std::vector<int> dry;
  for (std::size_t i = 0; i < attack.size(); ++i) {
    for (const test_support::JetTuff& tuff : attack[i].tuffs) {
      const bool before = tuff.along < attack[i].reach;
      if (before && std::find(hit.begin(), hit.end(), tuff.index) == hit.end()) {
        hit.push_back(tuff.index);
        for (std::size_t k = i + 1; k < attack.size(); ++k) {
          for (const test_support::JetTuff& later : attack[k].tuffs) {
            if (later.index != tuff.index) continue;
            EXPECT_EQ(later.state, 21) << "tuff " << tuff.index << " tick " << attack[k].tick;
          }
        }
      }
    }
  }
  for (const test_support::JetTick& jet : attack) {
    for (const test_support::JetTuff& tuff : jet.tuffs) {
      if (std::find(hit.begin(), hit.end(), tuff.index) != hit.end()) continue;
      EXPECT_EQ(tuff.state, 0) << "tuff " << tuff.index << " behind the wall, tick " << jet.tick;
      EXPECT_GT(tuff.along, 25) << "tuff " << tuff.index << " tick " << jet.tick;
      if (std::find(dry.begin(), dry.end(), tuff.index) == dry.end()) dry.push_back(tuff.index);
    }
  }
  std::sort(hit.begin(), hit.end());
  std::sort(dry.begin(), dry.end());
  EXPECT_EQ(hit, (std::vector<int>{13, 14, 15, 18}));
  EXPECT_EQ(dry, (std::vector<int>{10, 11, 12, 17, 19}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "50566cfa8188e040 x116") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Captain 0 keeps his squad and stands at his start with the bomb on the
// spot 63 before him, within its blast's reach of 100; the cursor drawn
// onto it as for the Ruzoze kinds' third hits, he throws a tufflet every
// 20 ticks from 50 on. Seed 84 lays the floor out with the bomb's spot
// again before his start.
TEST_F(HazardFamilyRun, TuffletsThrownOntoTheBombLightItAndItsBlastReachesTheSquadAndTheCaptainAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(plainRuzozeKindCaveInfo("Bomb"));
  writeDisc(builder);
  const std::vector<test_support::PadHold> holds = {
      {0, 40, 46, -10, 30}, {0, 46, 49, 0, -30}, {0, 50, 440, 0, 0, 0x0001, 20, 3}};
  const RecordedRun recording = recordPadRun(test_support::pad_hold_script(84, 440, holds),
                                             "hazard-families-bomb-blast.iso", "hazard-family-pads-bomb-blast.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 430u);

  // The bomb (36) lies unlit on its spot; two tufflets thrown onto it
  // attack it (action 5) from 153, and their hits light its fuse: its life
  // of 3 burns down from then on, a unit every 30 ticks. The fuse motion
  // over, it counts down (bomb, 245) and blows up at 286, gone that tick.
  EXPECT_EQ(everyStateTrace(lines, "36"), (std::vector<std::string>{"wait", "bomb", ""}));
  EXPECT_EQ(test_support::trace_work(test_support::trace_line_at(lines, 153)), " work 0=18 5=2");
  EXPECT_EQ(test_support::hurt_lives(test_support::trace_lines(recorded.out, "hurt tick "), "36:0"),
            (std::vector<std::pair<unsigned, int>>{{186, 2}, {216, 1}, {246, 0}}));
  const auto bomb = [&lines](unsigned tick) {
    return test_support::enemy_state_on(test_support::trace_line_at(lines, tick), "36");
  };
  EXPECT_EQ(bomb(244), "wait");
  EXPECT_EQ(bomb(245), "bomb");
  EXPECT_EQ(bomb(285), "bomb");
  EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(test_support::trace_line_at(lines, 286)), "36"), 0);
  // The blast reaches the captain 65 away and the squad about him and on
  // the bomb: nine tufflets fly (blow, from 286) and are lost as they come
  // down (298 to 300), and the captain, thrown (flick, state 12), lies
  // down (16) and loses the blast's 10 of his life at 366, getting up
  // (0) at 435. Nothing was lost before.
  const std::vector<std::string> blows = test_support::trace_lines(recorded.out, "blow tick ");
  ASSERT_FALSE(blows.empty());
  EXPECT_EQ(blows.front(), "blow tick 286 tuffs 9");
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    const test_support::CaptainOn captain = test_support::captain_on(line, 0);
    if (tick < 298 || tick >= 300) {
      EXPECT_EQ(test_support::trace_tuffs(line), tick < 298 ? 20 : 11) << line;
      EXPECT_EQ(test_support::trace_deaths(line), tick < 298 ? 0 : 9) << line;
    }
    EXPECT_EQ(captain.life, tick < 366 ? "42c80000" : "42b40000") << line;
    if (tick >= 286 && tick < 327) {
      EXPECT_EQ(captain.state, 12) << line;
    } else if (tick >= 327 && tick < 435) {
      EXPECT_EQ(captain.state, 16) << line;
    } else if (tick >= 435) {
      EXPECT_EQ(captain.state, 0) << line;
    } else {
      EXPECT_NE(captain.state, 12) << line;
    }
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "132fd289113a7673 x436") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The Wtank made frail for a short run: a life of 30 where the default is
// 100 and no healing (fp31 0), its jet as on the families' disc.
constexpr const char* kFrailTankParms = "_eof\nfp00 4 30.0\nfp20 4 150.0\nfp22 4 20.0\nfp31 4 0.0\n_eof\n_eof\n";

// Seed 114 lays the near floor out with the Wtank by captain 0's start.
TEST_F(HazardFamilyRun, TheTuffletsKillTheFrailTankAndItLeavesItsCarcassAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder =
      test_support::enemy_family_disc_builder_with_parms(kNearCaveInfo, {{"Wtank", kFrailTankParms}});
  writeDisc(builder);
  RecordedRun recording;
  const std::vector<std::string> lines =
      walk(114, 200, "hazard-families-frail-tank.iso", "hazard-family-pads-frail-tank.qsnl", recording);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 190u);

  // The captain's ten red tufflets, let go beside the Wtank (25), go for
  // it as on the families' disc: it turns to them and breathes its jet on
  // them (attack) while three attack it (action 5, from 55). Their blows
  // take its life of 30 to 15 at 88 and to 0 at 91, in its second attack:
  // it dies at once (dead, 92) and its body stays on the floor. Six
  // tufflets its jet caught drown (lost from 135 on, 14 left at 161).
  EXPECT_EQ(test_support::enemy_state_trace(lines, "25"),
            (std::vector<std::string>{"wait", "chaseturn", "attack", "chaseturn", "attack", "dead"}));
  EXPECT_EQ(everyStateTrace(lines, "25").back(), "dead");
  EXPECT_EQ(test_support::trace_work(test_support::trace_line_at(lines, 55)), " work 0=10 1=7 5=3");
  EXPECT_EQ(test_support::hurt_lives(test_support::trace_lines(recording.result.out, "hurt tick "), "25:0"),
            (std::vector<std::pair<unsigned, int>>{{88, 15}, {91, 0}}));
  EXPECT_EQ(test_support::enemy_state_on(test_support::trace_line_at(lines, 91), "25"), "attack");
  EXPECT_EQ(test_support::enemy_state_on(test_support::trace_line_at(lines, 92), "25"), "dead");
  EXPECT_EQ(test_support::trace_deaths(test_support::trace_line_at(lines, 133)), 0);
  EXPECT_EQ(test_support::trace_deaths(lines.back()), 6);
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 14);
  // Its carcass lies from 102 where it stood, (659.7, 1509.5), and stays
  // there to the end.
  unsigned carcass = 0;
  float x = 0.0f;
  float z = 0.0f;
  for (const std::string& line : lines) {
    if (test_support::carcass_at(line, &x, &z)) {
      carcass = test_support::trace_tick(line);
      break;
    }
  }
  EXPECT_EQ(carcass, 102u);
  EXPECT_NEAR(x, 659.7f, 1.0f);
  EXPECT_NEAR(z, 1509.5f, 1.0f);
  ASSERT_TRUE(test_support::carcass_at(lines.back(), &x, &z)) << lines.back();
  EXPECT_NEAR(x, 659.7f, 0.1f);
  EXPECT_NEAR(z, 1509.5f, 0.1f);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "d6eb0f23caf453ce x196") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The Wtank frailer still, a life of 7, for tufflets thrown at it from
// within its jet's reach.
constexpr const char* kFrailerTankParms = "_eof\nfp00 4 7.0\nfp20 4 150.0\nfp22 4 20.0\nfp31 4 0.0\n_eof\n_eof\n";

// Captain 0 keeps his squad and stands at his start with the frail Wtank
// on the spot 63 before him; the cursor drawn onto it as for the bomb, he
// throws a tufflet every 8 ticks from 50 on while he is free to. The run
// ends before the round does: the tufflets the jet drowns are all his.
// Seed 156 lays the floor out with the Wtank's spot again 63 before his
// start.
TEST_F(HazardFamilyRun, TuffletsThrownAtTheFrailTankKillItAndItLeavesItsCarcassAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder_with_parms(
      plainRuzozeKindCaveInfo("Wtank"), {{"Wtank", kFrailerTankParms}});
  writeDisc(builder);
  const std::vector<test_support::PadHold> holds = {
      {0, 40, 46, -10, 30}, {0, 46, 49, 0, -30}, {0, 50, 170, 0, 0, 0x0001, 8, 3}};
  const RecordedRun recording = recordPadRun(test_support::pad_hold_script(156, 170, holds),
                                             "hazard-families-thrown-tank.iso", "hazard-family-pads-thrown-tank.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 160u);

  // The Wtank (25) turns to the squad about the captain and breathes its
  // jet on it (attack, 35 to 75); the captain throws at 51, 59 and 67
  // (his throw state, 6). In its second attack the tufflet thrown at 67
  // comes down on it at 88 and takes its life of 7 to 0: it dies at once
  // (dead, 89) and its body stays on the floor.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "25"),
            (std::vector<std::string>{"wait", "chaseturn", "attack", "chaseturn", "attack", "dead"}));
  EXPECT_EQ(everyStateTrace(lines, "25").back(), "dead");
  std::vector<unsigned> throws;
  int state = -1;
  for (const std::string& line : lines) {
    const int now = test_support::captain_on(line, 0).state;
    if (now == 6 && state != 6 && test_support::trace_tick(line) < 90) throws.push_back(test_support::trace_tick(line));
    state = now;
  }
  EXPECT_EQ(throws, (std::vector<unsigned>{51, 59, 67}));
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  test_support::FoeOn on;
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 87), "25:0", &on));
  EXPECT_EQ(std::make_pair(on.state, on.life), std::make_pair(std::string("attack"), 7));
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 88), "25:0", &on));
  EXPECT_EQ(std::make_pair(on.state, on.life), std::make_pair(std::string("attack"), 0));
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 89), "25:0", &on));
  EXPECT_EQ(on.state, "dead");
  // Its carcass lies from 99 where it stood, (320, 1550), and settles a
  // little aside. The ten tufflets its first jet caught drown all the same
  // (lost 136 to 155).
  unsigned carcass = 0;
  float x = 0.0f;
  float z = 0.0f;
  for (const std::string& line : lines) {
    if (test_support::carcass_at(line, &x, &z)) {
      carcass = test_support::trace_tick(line);
      break;
    }
  }
  EXPECT_EQ(carcass, 99u);
  EXPECT_NEAR(x, 320.3f, 0.1f);
  EXPECT_NEAR(z, 1550.5f, 0.1f);
  ASSERT_TRUE(test_support::carcass_at(lines.back(), &x, &z)) << lines.back();
  EXPECT_NEAR(x, 323.0f, 0.1f);
  EXPECT_NEAR(z, 1553.2f, 0.1f);
  EXPECT_EQ(test_support::trace_deaths(test_support::trace_line_at(lines, 135)), 0);
  EXPECT_EQ(test_support::trace_deaths(lines.back()), 10);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "b998b46ab54c4e40 x166") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
