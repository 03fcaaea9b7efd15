// The Hana, the DangoMushi and the Qurione through the real program: on
// the synthetic boot disc with the families' files, a versus stage whose
// cave info puts the three on the fixed spots (type 6, one a room, by the
// captains' starts) lets the cave generator place them on the generated
// floor. A pad script lets go the squad captain 0 takes up at his start
// and walks him about the floor; another keeps the squad and throws it
// from his start; on a disc whose Hana has a lower life that does not
// heal, the squad thrown at it kills it, its life on "hurt tick" lines and
// its state on "foe tick" lines. On the same floor with the fixed spots'
// room walled in, captain 0 walks his squad into a wall and the
// DangoMushi rolling after him crashes into it: on its back it rains
// rocks ("foe tick" lines give their states, "press tick" lines the
// tufflets they crush) and drops an egg; on a disc where its life is one
// strike, a tufflet thrown onto its open belly kills it, and at its full
// life the tufflet clinging there ("cling tick" lines) is thrown off as it
// shuts its body to right itself; on a disc whose DangoMushi has its
// claw's joints ahead of it, the claw it swipes once righted flings the
// captain standing in front of it. The world digest
// carries the enemies' count, hash and states and the captains' life:
// every digest line is the same in two runs and in the replay of a
// recorded run, and the same as the golden.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/frail_family_disc.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/ground_course_files.h"
#include "support/process.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "support/replay_log_builder.h"
#include "support/throw_script.h"
#include "support/tick_trace_fields.h"
#include "support/world_writers.h"

namespace {

using test_support::ProcessResult;
using test_support::trace_line_at;
using test_support::trace_work;
using test_support::walk_and_throw_script;

// One floor of six rooms whose fixed spots (type 6, weight 1 a member)
// take the Hana (84), the DangoMushi (94) and the Qurione (16), which
// brings its egg (37) hanging from it.
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 3\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nHana 1 6\r\nDangoMushi 1 6\r\nQurione 1 6\r\n0\r\n0\r\n";

// A pad script for captain 0 (the first stage, both captains) of `ticks`
// records from `seed` that keeps his squad: the stick forward from tick 40
// to 52, then forward and to the right to 58, which turns him, then A held
// for three ticks every 20 ticks from 66, a throw each time he is free for
// it.
std::vector<std::uint8_t> turnAndThrowScript(std::uint32_t seed, unsigned ticks) {
  test_support::ReplayLogBuilder b;
  b.seed = seed;
  b.flags = 1;  // synthetic: the content is not checked
  b.start_mode = 1;
  b.stage = 0;
  b.captains = 2;
  for (unsigned t = 0; t < ticks; ++t) {
    std::array<std::uint8_t, 48> record{};
    if (t >= 40 && t < 52) record[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(-100));
    if (t >= 52 && t < 58) {
      record[2] = 70;
      record[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(-50));
    }
    if (t >= 66 && (t - 66) % 20 < 3) record[1] = 0x01;  // A
    b.add_record(record);
  }
  return b.build();
}

class SleeperFamilyRun : public test_support::GameRunTest {
 protected:
  SleeperFamilyRun() : GameRunTest("sleeper-families-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kCaveInfo);
    writeDisc(builder);
  }

  // A recorded run of captain 0's floor walk from `seed`, `ticks` long,
  // its status and problem lines checked; its world lines.
  std::vector<std::string> walk(std::uint32_t seed, unsigned ticks, const char* disc, const char* pads,
                                RecordedRun& recording) {
    return walk(test_support::floor_walk_script(seed, ticks), disc, pads, recording);
  }
  // The same for the run of `script`.
  std::vector<std::string> walk(const std::vector<std::uint8_t>& script, const char* disc, const char* pads,
                                RecordedRun& recording) {
    recording = recordPadRun(script, disc, pads);
    const ProcessResult& recorded = recording.result;
    EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
    EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
    return worldLines(recorded.out);
  }

  // Captain `index`'s life on a world line (-1 without him).
  static float captainLife(const std::string& line, int index) {
    const std::string key = " navi " + std::to_string(index) + " ";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return -1.0f;
    std::uint32_t bits = 0;
    if (std::sscanf(line.c_str() + at + key.size(), "%*x %*x %*x %x", &bits) != 1) return -1.0f;
    float life = 0.0f;
    std::memcpy(&life, &bits, sizeof life);
    return life;
  }
  // Captain `index`'s state id on a world line (-1 without him): 0 walk,
  // 5 throw, 6 waiting to throw, 12 flicked, 13 hurt, 16 knocked over.
  static int captainState(const std::string& line, int index) {
    const std::string key = " navi " + std::to_string(index) + " ";
    const std::size_t at = line.find(key);
    int state = -1;
    if (at != std::string::npos) std::sscanf(line.c_str() + at + key.size(), "%*x %*x %*x %*x %*d %d", &state);
    return state;
  }
};

// Seed 9 lays the floor out with the Hana asleep on captain 0's way and
// the Qurione by his start.
TEST_F(SleeperFamilyRun, TheHanaWakesBitesTheCaptainAndSleepsAgainAndTheQurioneFliesAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  const std::vector<std::string> lines =
      walk(9, 600, "sleeper-families-9.iso", "sleeper-family-pads-9.qsnl", recording);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 550u);
  // On the floor from the first world tick: the Qurione (16) and its egg
  // (37), the Hana (84) asleep and the DangoMushi (94) hidden.
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 4 ", 0), 0u) << first;
  EXPECT_NE(first.find(" 16:stay 84:sleep 37:wait 94:stay"), std::string::npos) << first;
  // Captain 0 walking by within its 80, the Hana wakes at 126 (turn),
  // walks at him (Walk) and bites (Attack) from 210: the bite lands, his
  // life falling from 100 to 90 at 221, the first change of it in the run.
  // It loses him, turns home (TurnToHome), walks there (GoHome) and falls
  // asleep again at 421.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "84"),
            (std::vector<std::string>{"sleep", "turn", "Walk", "Attack", "turn", "Walk", "TurnToHome", "GoHome",
                                      "sleep"}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 125), "84"), "sleep");
  // Waking, it stomps (the key of its sleep-and-wake motion): captain 0,
  // walking (0) up to 121, is flicked away (12) at 122, the Hana still
  // in its sleep state; he is knocked over (16) at 163, while it walks,
  // and hurt (13) by the bite at 221.
  EXPECT_EQ(captainState(trace_line_at(lines, 121), 0), 0);
  EXPECT_EQ(captainState(trace_line_at(lines, 122), 0), 12);
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 122), "84"), "sleep");
  EXPECT_EQ(captainState(trace_line_at(lines, 163), 0), 16);
  EXPECT_EQ(captainState(trace_line_at(lines, 221), 0), 13);
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 126), "84"), "turn");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 421), "84"), "sleep");
  unsigned bitten = 0;
  for (const std::string& line : lines) {
    if (captainLife(line, 0) == 100.0f) continue;
    bitten = test_support::trace_tick(line);
    EXPECT_EQ(captainLife(line, 0), 90.0f) << line;
    EXPECT_EQ(test_support::enemy_state_on(line, "84"), "Attack") << line;
    break;
  }
  EXPECT_EQ(bitten, 221u);
  EXPECT_EQ(captainLife(lines.back(), 0), 90.0f);
  // The Qurione, a captain near, shows (appear), flies its way (move) and
  // fades (disappear) to show again by its spot, round after round, its
  // egg hanging from it all along; the DangoMushi stays hidden, nobody
  // coming near it.
  const std::vector<std::string> qurione = test_support::enemy_state_trace(lines, "16");
  ASSERT_GE(qurione.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(qurione.begin(), qurione.begin() + 9),
            (std::vector<std::string>{"stay", "appear", "move", "disappear", "stay", "appear", "move", "disappear",
                                      "stay"}));
  EXPECT_EQ(test_support::enemy_state_trace(lines, "37"), (std::vector<std::string>{"wait"}));
  EXPECT_EQ(test_support::enemy_state_trace(lines, "94"), (std::vector<std::string>{"stay"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "3a77c522e3749e1f x596") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 2358 lays the floor out with the DangoMushi hidden by captain 0's
// start, among the squad he lets go there; he then walks the floor, the
// stick forward first, from tick 46.
TEST_F(SleeperFamilyRun, TheDangoMushiClimbsOutAndRollsOverTheSquadAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  const std::vector<std::string> lines =
      walk(test_support::floor_walk_log(2358, 300, 46).build(), "sleeper-families-7.iso", "sleeper-family-pads-7.qsnl", recording);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 250u);
  // The squad let go at tick 32 round captain 0's start, the DangoMushi
  // there comes up (appear at 55), walks (move at 95) and curls into its
  // ball (attack at 135), rolling after the captain through the squad: the
  // first tufflet is lost at 196 while it rolls.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "94"),
            (std::vector<std::string>{"stay", "appear", "move", "attack"}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 55), "94"), "appear");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 95), "94"), "move");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 135), "94"), "attack");
  unsigned firstLoss = 0;
  for (const std::string& line : lines) {
    if (test_support::trace_tuffs(line) == 20) continue;
    firstLoss = test_support::trace_tick(line);
    EXPECT_EQ(test_support::trace_tuffs(line), 19) << line;
    EXPECT_EQ(test_support::enemy_state_on(line, "94"), "attack") << line;
    break;
  }
  EXPECT_EQ(firstLoss, 196u);
  // Still rolling after the captain, it goes over the floor's open edge at
  // the start (where he too drops off and is set back on the floor) and
  // falls out of the world: from 232 it is gone, with no carcass, and by
  // 269 the tufflets on the floor are 15.
  for (const std::string& line : lines) {
    const int dango = test_support::enemy_count(test_support::trace_enemies(line), "94");
    EXPECT_EQ(dango, test_support::trace_tick(line) < 232 ? 1 : 0) << line;
  }
  EXPECT_EQ(test_support::trace_tuffs(trace_line_at(lines, 269)), 15);
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 15);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "e362233a591a37d0 x296") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 9 again, captain 0 keeping his squad by his start and throwing it
// across the Qurione's way.
TEST_F(SleeperFamilyRun, ThrownTuffletsKnockTheQurioneDownAndItsEggBreaksIntoNectarAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  recording = recordPadRun(turnAndThrowScript(9, 400), "sleeper-families-throw.iso", "sleeper-family-pads-throw.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 350u);
  // He throws every 40 ticks from 67 (ThrowWait, then Throw, states 6
  // and 5), across the way the Qurione flies from its spot and back. On
  // its second flight a tufflet strikes it: it is knocked down (drop) at
  // 267, dies at 278 and is gone at 308.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "16"),
            (std::vector<std::string>{"stay", "appear", "move", "disappear", "stay", "appear", "move", "drop",
                                      "dead"}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 266), "16"), "move");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 267), "16"), "drop");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 278), "16"), "dead");
  EXPECT_EQ(captainState(trace_line_at(lines, 67), 0), 6);
  EXPECT_EQ(captainState(trace_line_at(lines, 70), 0), 5);
  // Its egg falls with it and breaks: the egg (37) is gone at 288 and its
  // nectar (one drop of colour 0) lies there from then on.
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    const std::string enemies = test_support::trace_enemies(line);
    EXPECT_EQ(test_support::enemy_count(enemies, "37"), tick < 288 ? 1 : 0) << line;
    EXPECT_EQ(test_support::enemy_count(enemies, "16"), tick < 308 ? 1 : 0) << line;
    EXPECT_NE(line.find(tick < 288 ? " honey 0 " : " honey 1 "), std::string::npos) << line;
    if (tick >= 288) {
      EXPECT_NE(line.find(" d0/0/"), std::string::npos) << line;
    }
  }
  // The Hana and the DangoMushi, nobody near them, sleep and stay hidden.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "84"), (std::vector<std::string>{"sleep"}));
  EXPECT_EQ(test_support::enemy_state_trace(lines, "94"), (std::vector<std::string>{"stay"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "629f8ddd3b18abb5 x396") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 9 again, captain 0 keeping his squad: he walks it toward the
// sleeping Hana (to tick 92) and throws it at it (from 98).
TEST_F(SleeperFamilyRun, ThrownTuffletsWakeTheHanaAndItShakesThemOffAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording =
      recordPadRun(walk_and_throw_script(9, 600, 92, 98), "sleeper-families-hana.iso",
                   "sleeper-family-pads-hana.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 550u);

  // The first tufflet he throws lands by the Hana and fights it (the work
  // digest's attack, action 5) from 148; within its reach, it wakes it
  // (turn at 164), the captain himself out of reach. It bites (Attack)
  // from 200 again and again as more of his tufflets fight it, eight at
  // 467 (one more lies free, action 1), and shakes them off (Flick) at
  // 473.
  EXPECT_EQ(trace_work(trace_line_at(lines, 147)), " work 0=20");
  EXPECT_EQ(trace_work(trace_line_at(lines, 148)), " work 0=19 5=1");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 163), "84"), "sleep");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 164), "84"), "turn");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 200), "84"), "Attack");
  EXPECT_EQ(trace_work(trace_line_at(lines, 467)), " work 0=11 1=1 5=8");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 472), "84"), "turn");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 473), "84"), "Flick");
  const std::vector<std::string> hana = test_support::enemy_state_trace(lines, "84");
  ASSERT_GE(hana.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(hana.begin(), hana.begin() + 3),
            (std::vector<std::string>{"sleep", "turn", "Attack"}));
  // None of its bites takes a tufflet or hurts the captain within the run.
  for (const std::string& line : lines) {
    EXPECT_EQ(test_support::trace_tuffs(line), 20) << line;
    EXPECT_EQ(captainLife(line, 0), 100.0f) << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "fa238e64662fbd7e x596") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The Hana's block of the family table with a life of 60, not 500, that
// does not heal (fp31 0, 1% a frame by default), so that the tufflets
// thrown at it kill it within the run; it wakes within 80 as on the
// families' disc.
constexpr const char* kFrailHanaParms =
    "_eof\nfp00 4 60.0\nfp11 4 80.0\nfp31 4 0.0\n_eof\nfp01 4 40.0\nfp02 4 250.0\n_eof\n";

// Seed 9 again on a disc with the frail Hana, captain 0 walking his squad
// toward it and throwing it at it.
TEST_F(SleeperFamilyRun, ThrownTuffletsKillTheWokenHanaAndItsCarcassIsCarriedOffAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder =
      test_support::enemy_family_disc_builder_with_parms(kCaveInfo, {{"Hana", kFrailHanaParms}});
  writeDisc(builder);
  RecordedRun recording = recordPadRun(walk_and_throw_script(9, 760, 90, 100), "sleeper-families-hana-dies.iso",
                                       "sleeper-family-pads-hana-dies.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> hurts = test_support::trace_lines(recorded.out, "hurt tick ");
  ASSERT_GE(lines.size(), 700u);

  // As on the families' disc, the first tufflet he throws fights it asleep
  // from 148 and wakes it (turn at 164); it bites (Attack) among the
  // tufflets that fight it, and they kill it as it turns again: it dies
  // (dead) at 439.
  EXPECT_EQ(test_support::foe_state_trace(foes, "84:0"),
            (std::vector<std::string>{"sleep", "turn", "Attack", "turn", "Attack", "turn", "dead"}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 164), "84"), "turn");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 438), "84"), "turn");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 439), "84"), "dead");
  // Asleep it takes nothing: it is first below its full life at 231, once
  // awake. Each strike takes a quarter of a tufflet's 15 (a hit on no part
  // of its body), and nothing heals it between them, so its life falls by
  // 3.75 a strike, sixteen strikes from 60 to 0 at 438.
  ASSERT_FALSE(hurts.empty());
  EXPECT_EQ(test_support::trace_tick(hurts.front()), 231u);
  const std::vector<std::pair<unsigned, int>> lives = test_support::hurt_lives(hurts, "84:0");
  ASSERT_EQ(lives.size(), 16u);
  for (std::size_t k = 0; k < lives.size(); ++k) {
    EXPECT_EQ(lives[k].second, static_cast<int>(60.0f - 3.75f * static_cast<float>(k + 1))) << lives[k].first;
  }
  EXPECT_EQ(lives.back().first, 438u);
  // It leaves its carcass (a pellet of kind 1) where it fell, from 459; a
  // tufflet takes it up at 504 and carries it off, and it is gone from the
  // floor at 687. The Hana's body is gone at 749, none of the squad lost.
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    const std::size_t carcass = line.find(" p1ffffff/");
    EXPECT_EQ(carcass != std::string::npos, tick >= 459 && tick < 687) << line;
    if (carcass != std::string::npos) {
      const std::string pellet = line.substr(carcass, line.find(' ', carcass + 1) - carcass);
      EXPECT_EQ(pellet.substr(pellet.size() - 4), tick < 504 ? "/0/0" : "/1/0") << "its carriers: " << line;
    }
    EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(line), "84"), tick < 749 ? 1 : 0) << line;
    EXPECT_EQ(test_support::trace_tuffs(line), 20) << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "7c6ab94881238642 x756") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The two triangles of the wall from (x0, z0) to (x1, z1), y0 to y1 high,
// facing the left of its way (the normal (z0 - z1, 0, x1 - x0), made unit).
void addWall(std::vector<test_support::GridTriangle>& triangles, float x0, float z0, float x1, float z1, float y0,
             float y1) {
  triangles.push_back({{x0, y0, z0}, {x0, y1, z0}, {x1, y0, z1}});
  triangles.push_back({{x0, y1, z0}, {x1, y1, z1}, {x1, y0, z1}});
}

// The DangoMushi's model with its right claw's joints where its attack
// reads them: the upper arm ("arm_R02") 50 ahead, 40 to its right and 70
// up, the hand ("hand_R") 95 ahead, so that the claw's points stand over
// the floor in front of it; its other joints as on the families' disc
// (joint i at (i, 0, 0)), its one material "body" taking the colour
// animation.
std::vector<std::uint8_t> clawedDangoModel() {
  test_support::Q3DModelWriter model;
  model.joint_names = {"root", "world_root", "hand_R", "arm_R02", "stomach", "hand_L"};
  model.joints = 6;
  model.joint_translations = {{0.0f, 0.0f, 0.0f},    {1.0f, 0.0f, 0.0f}, {-30.0f, 70.0f, 95.0f},
                              {-40.0f, 70.0f, 50.0f}, {4.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}};
  model.material_names = {"body"};
  return test_support::RarcWriter("model").add("enemy.bmd", model.build()).build();
}

// Its body as on the families' disc and its claw a tube from the arm down
// to the hand, reaching the floor ahead of it (30 over the ground at the
// arm, 15 at the hand).
constexpr const char* kClawedDangoColl =
    "3 120.0 root ____ 0.0 40.0 0.0 0 0\n0 60.0 bod0 st__ 0.0 40.0 0.0 4 0\n0 60.0 bod1 st__ 0.0 40.0 0.0 4 0\n"
    "1 25.0 haR0 ____ 0.0 -40.0 0.0 3 0\n0 25.0 haR1 ____ 0.0 -55.0 0.0 2 0\n";

// The families' disc (its cave info, `parms`) with the clawed DangoMushi,
// `skip` left out for the caller to add.
test_support::DiscImageBuilder clawedDangoDisc(const std::vector<std::pair<std::string_view, std::string_view>>& parms,
                                               const char* skip) {
  constexpr const char* kCaveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
  auto files = test_support::enemy_family_files_with(parms, {{"DangoMushi", kClawedDangoColl}});
  for (auto& [path, bytes] : files) {
    if (path == "/enemy/data/DangoMushi/model.szs") bytes = clawedDangoModel();
  }
  test_support::DiscImageBuilder builder =
      test_support::boot_disc_builder({kCaveInfoPath, "/enemy/enemyResList.txt", skip});
  for (auto& [path, bytes] : files) builder.add_file(path, std::move(bytes));
  builder.add_file(kCaveInfoPath, std::vector<std::uint8_t>(kCaveInfo, kCaveInfo + std::strlen(kCaveInfo)));
  return builder;
}

// The families' disc whose "room_a" (the unit of the fixed spots) is walled
// in: its floor [-170, 170]^2 with a wall 200 high along each side, facing
// in, its doors shut; every other unit is flat. Each family of `parms`
// (folder, text) reads that text as its "enemyParm.txt". With `clawed`,
// the DangoMushi has the model and claw above.
test_support::DiscImageBuilder walledRoomDisc(
    const std::vector<std::pair<std::string_view, std::string_view>>& parms = {}, bool clawed = false) {
  constexpr const char* kRoomTexts = "/user/Jossi/mapunits/arc/room_a/texts.szs";
  std::vector<test_support::GridTriangle> triangles;
  test_support::add_floor(triangles, -170.0f, -170.0f, 170.0f, 170.0f, 0.0f);
  addWall(triangles, -170.0f, -170.0f, 170.0f, -170.0f, 0.0f, 200.0f);
  addWall(triangles, 170.0f, -170.0f, 170.0f, 170.0f, 0.0f, 200.0f);
  addWall(triangles, 170.0f, 170.0f, -170.0f, 170.0f, 0.0f, 200.0f);
  addWall(triangles, -170.0f, 170.0f, -170.0f, -170.0f, 0.0f, 200.0f);
  const std::map<std::string, std::vector<std::uint8_t>> grids = {{"room_a", test_support::grid_bin(triangles)}};
  test_support::DiscImageBuilder builder =
      clawed ? clawedDangoDisc(parms, kRoomTexts)
             : test_support::enemy_family_disc_builder_with_parms(kCaveInfo, parms, {}, {kRoomTexts});
  for (auto& [path, bytes] : test_support::map_unit_files(test_support::synthetic_map_units(), "units.txt", grids)) {
    if (path == kRoomTexts) builder.add_file(path, std::move(bytes));
  }
  return builder;
}

// The rocks (type 19) a "foe tick" line lists, by their state names.
std::vector<std::string> rockStates(const std::string& foeLine) {
  std::vector<std::string> states;
  for (std::size_t at = foeLine.find(" 19:"); at != std::string::npos; at = foeLine.find(" 19:", at + 1)) {
    const std::size_t from = foeLine.find('/', at) + 1;
    states.push_back(foeLine.substr(from, foeLine.find('/', from) - from));
  }
  return states;
}

// Seed 1116 in the walled room: captain 0 keeps his squad, stands for 56
// ticks and then walks forward (-z) to the wall behind his start and
// stays pressed against it, so that the DangoMushi rolling after him
// crashes into that wall.
TEST_F(SleeperFamilyRun, TheDangoMushiCrashesIntoTheWallRainsRocksAndDropsAnEggAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = walledRoomDisc();
  writeDisc(builder);
  RecordedRun recording = recordPadRun(test_support::throw_script(1116, 600, {{544, 0, -100, 0, false}}, 56),
                                       "sleeper-families-dango-wall.iso", "sleeper-family-pads-dango-wall.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> presses = test_support::trace_lines(recorded.out, "press tick ");
  ASSERT_GE(lines.size(), 590u);

  // The room laid turned a quarter, its wall on the low-z side at z 170;
  // the captain stops against it at (1230, 178). The DangoMushi comes up
  // by his start (appear at 55), walks about and curls into its ball
  // (attack at 255), rolls at him through his squad and hits the wall
  // head-on, its ball of 60 touching it at z 230: on its back (turn) at
  // 279, it rights itself (recover) when its 7.5 s are over, swipes its
  // claw (flick) and waits again.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "94"),
            (std::vector<std::string>{"stay", "appear", "wait", "move", "attack", "turn", "recover", "flick", "wait"}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 55), "94"), "appear");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 255), "94"), "attack");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 278), "94"), "attack");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 279), "94"), "turn");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 520), "94"), "recover");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 540), "94"), "flick");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 547), "94"), "wait");
  test_support::FoeOn dango;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 279), "94:0", &dango));
  EXPECT_EQ(dango.z, 230);
  EXPECT_EQ(dango.life, 3000);
  // Rolling, it presses nine of his tufflets flat from 273 to 279; they
  // die from 319, eleven left on the floor by 325.
  ASSERT_FALSE(presses.empty());
  EXPECT_EQ(test_support::trace_tick(presses.front()), 273u);
  EXPECT_EQ(trace_line_at(presses, 279), "press tick 279 tuffs 9");
  EXPECT_EQ(test_support::trace_tuffs(trace_line_at(lines, 318)), 20);
  EXPECT_EQ(test_support::trace_tuffs(trace_line_at(lines, 325)), 11);
  // The crash rains ten rocks round the captain, each born waiting unseen
  // (wait), then showing (appear), falling (fall) and breaking (dead): none
  // before 279, ten at it, all gone by 377.
  std::vector<std::string> seen;
  for (const std::string& line : foes) {
    const unsigned tick = test_support::trace_tick(line);
    const std::vector<std::string> rocks = rockStates(line);
    if (tick < 279 || tick >= 377) {
      EXPECT_TRUE(rocks.empty()) << line;
    }
    if (tick == 279) {
      EXPECT_EQ(rocks, std::vector<std::string>(10, "wait")) << line;
    }
    for (const std::string& state : rocks) {
      if (!test_support::trace_has(seen, state.c_str())) seen.push_back(state);
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"wait", "appear", "fall", "dead"}));
  // Half the field's tufflets follow him (the other ten are captain 1's):
  // the draw gives the egg, a second Egg (37) beside the Qurione's, from
  // 279; born as a drop it breaks on landing, gone at 310, and what it
  // held, one nectar (a honey drop of colour 0), lies there from then on.
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    const std::string enemies = test_support::trace_enemies(line);
    EXPECT_EQ(test_support::enemy_count(enemies, "37"), tick >= 279 && tick < 310 ? 2 : 1) << line;
    EXPECT_NE(line.find(tick < 310 ? " honey 0 " : " honey 1 "), std::string::npos) << line;
    if (tick >= 310) {
      EXPECT_NE(line.find(" d0/0/"), std::string::npos) << "one nectar (colour 0): " << line;
    }
  }
  // The ball reaches the captain himself at the wall: pressed flat (his
  // state 14) on the tick of the crash, his life falls from 100 to 90
  // (its attack power), the only hurt he takes.
  EXPECT_EQ(captainState(trace_line_at(lines, 278), 0), 0);
  EXPECT_EQ(captainState(trace_line_at(lines, 279), 0), 14);
  for (const std::string& line : lines) {
    EXPECT_EQ(captainLife(line, 0), test_support::trace_tick(line) < 279 ? 100.0f : 90.0f) << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "8a8dfddbbc82b99f x596") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 163 in the walled room (captain 0's start at (2250, 300)): he
// walks into the wall as in the crash run but from tick 260 slips aside
// along it (the stick to the left for 20 ticks), so that the ball rolling
// after him misses him and his squad and hits the wall; then he walks out
// into the room (forward and a little to the right for 20 ticks), his
// squad under the rocks it rains.
TEST_F(SleeperFamilyRun, ARockTheCrashedDangoMushiRainsCrushesATuffletAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = walledRoomDisc();
  writeDisc(builder);
  RecordedRun recording = recordPadRun(
      test_support::throw_script(163, 420, {{204, 0, -100, 0, false}, {20, -100, 0, 0, false}, {20, 50, 100, 0, false}},
                                 56),
      "sleeper-families-dango-rocks.iso", "sleeper-family-pads-dango-rocks.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> presses = test_support::trace_lines(recorded.out, "press tick ");
  ASSERT_GE(lines.size(), 410u);

  // It rolls (attack) and crashes into the wall at 279, at z 230 as in the
  // crash run, and lies on its back (turn) to the end of the run.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "94"),
            (std::vector<std::string>{"stay", "appear", "wait", "move", "attack", "turn"}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 278), "94"), "attack");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 279), "94"), "turn");
  test_support::FoeOn dango;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 279), "94:0", &dango));
  EXPECT_EQ(dango.z, 230);
  // The ball flattens nobody: the first tufflet pressed is at 347, while
  // the DangoMushi lies on its back and seven of its rocks still fall;
  // the rock at (2340, 230), by the captain then at (2314, 267) with his
  // squad, breaks on it at 347 with its life whole (a crush, not a hit on
  // an enemy). The tufflet dies at 393, the only one lost.
  ASSERT_FALSE(presses.empty());
  EXPECT_EQ(presses.front(), "press tick 347 tuffs 1");
  EXPECT_EQ(rockStates(trace_line_at(foes, 347)),
            (std::vector<std::string>{"dead", "fall", "fall", "fall", "fall", "fall", "fall", "fall"}));
  test_support::FoeOn rock;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 346), "19:0", &rock));
  EXPECT_EQ(rock.state, "fall");
  EXPECT_EQ(rock.x, 2340);
  EXPECT_EQ(rock.z, 230);
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 347), "19:0", &rock));
  EXPECT_EQ(rock.state, "dead");
  EXPECT_EQ(rock.life, 100);
  for (const std::string& line : lines) {
    EXPECT_EQ(test_support::trace_tuffs(line), test_support::trace_tick(line) < 393 ? 20 : 19) << line;
    EXPECT_EQ(captainLife(line, 0), 100.0f) << line;
  }
  // Its egg falls here too (born at 279, broken at 310 into a nectar).
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(line), "37"), tick >= 279 && tick < 310 ? 2 : 1)
        << line;
    EXPECT_NE(line.find(tick < 310 ? " honey 0 " : " honey 1 "), std::string::npos) << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "330c38c27771bd63 x416") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The DangoMushi's block of the family table with a life of 20, not 3000,
// that does not heal (fp31 0), so that a tufflet on its open belly kills
// it within the run; rolling at 200 and on its back for 7.5 s as on the
// families' disc.
constexpr const char* kFrailDangoParms = "_eof\nfp00 4 15.0\nfp31 4 0.0\n_eof\nfp01 4 200.0\nfp10 4 7.5\n_eof\n";

// The walled room (seed 1116) with the frail DangoMushi: captain 0 walks
// into the wall as in the crash run (to tick 300), taps the stick back
// (+z) for six ticks to face the DangoMushi lying on its back and then
// throws what is left of his squad at it, A every 20 ticks.
TEST_F(SleeperFamilyRun, ATuffletOnTheCrashedDangoMushisBellyKillsItAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = walledRoomDisc({{"DangoMushi", kFrailDangoParms}});
  writeDisc(builder);
  RecordedRun recording = recordPadRun(
      test_support::throw_script(1116, 600, {{244, 0, -100, 0, false}, {6, 0, 100, 0, false}, {300, 0, 0, 20, false}},
                                 56),
      "sleeper-families-dango-kill.iso", "sleeper-family-pads-dango-kill.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> hurts = test_support::trace_lines(recorded.out, "hurt tick ");
  const std::vector<std::string> clings = test_support::trace_lines(recorded.out, "cling tick ");
  ASSERT_GE(lines.size(), 590u);

  // Up to the crash the run is the crash run's: on its back (turn) at 279,
  // the captain pressed flat by the ball (state 14) until 360 and nine of
  // his ten tufflets lost to it.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "94"),
            (std::vector<std::string>{"stay", "appear", "wait", "move", "attack", "turn", "dead"}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 279), "94"), "turn");
  EXPECT_EQ(captainState(trace_line_at(lines, 360), 0), 14);
  EXPECT_EQ(captainState(trace_line_at(lines, 361), 0), 0);
  // Up again, he throws (ThrowWait 6, Throw 5 at 370) his last tufflet;
  // it fights the DangoMushi (action 5) from 413 and clings to its open
  // belly from 475 until the DangoMushi leaves its back at 520.
  EXPECT_EQ(captainState(trace_line_at(lines, 370), 0), 5);
  EXPECT_EQ(trace_work(trace_line_at(lines, 412)), " work 0=11");
  EXPECT_EQ(trace_work(trace_line_at(lines, 413)), " work 0=10 5=1");
  ASSERT_FALSE(clings.empty());
  EXPECT_EQ(clings.front(), "cling tick 475 94:0/1");
  EXPECT_EQ(test_support::trace_tick(clings.back()), 519u);
  // One strike of 15 at 497 takes its whole life: it finishes its motion
  // on its back and dies (dead) at 520, without righting itself.
  EXPECT_EQ(test_support::hurt_lives(hurts, "94:0"), (std::vector<std::pair<unsigned, int>>{{497, 0}}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 519), "94"), "turn");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 520), "94"), "dead");
  // At the end of its death it leaves its carcass (a pellet of kind 1)
  // where it lay, from 580 on.
  for (const std::string& line : lines) {
    float x = 0.0f;
    float z = 0.0f;
    const bool carcass = test_support::carcass_at(line, &x, &z);
    EXPECT_EQ(carcass, test_support::trace_tick(line) >= 580) << line;
    if (carcass) {
      EXPECT_EQ(std::lround(x), 1202) << line;
      EXPECT_EQ(std::lround(z), 297) << line;
    }
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "2b0f485285bc9f6c x596") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 1116 in the walled room with the clawed DangoMushi: captain 0 walks
// into the wall behind his start as in the crash run (to tick 300), then
// round the DangoMushi lying on its back (to -x along the wall, +z past
// it, +x back in) and stands in front of it, to its right.
TEST_F(SleeperFamilyRun, TheRightedDangoMushisClawSwipeFlingsTheCaptainAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = walledRoomDisc({}, true);
  writeDisc(builder);
  RecordedRun recording = recordPadRun(
      test_support::throw_script(1116, 600,
                                 {{244, 0, -100, 0, false},
                                  {35, 100, 0, 0, false},
                                  {40, 0, 100, 0, false},
                                  {15, -100, 0, 0, false}},
                                 56),
      "sleeper-families-dango-claw.iso", "sleeper-family-pads-dango-claw.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  ASSERT_GE(lines.size(), 590u);

  // It crashes into the wall (turn at 279), rights itself (recover at
  // 520), turned about to face the room, and swipes its claw (flick at
  // 540): the swipe runs its whole motion, the claw's points over the
  // floor all along, and it waits again at 570 (a claw in a wall would
  // end the swipe on its first tick), then rolls at the captain.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "94"),
            (std::vector<std::string>{"stay", "appear", "wait", "move", "attack", "turn", "recover", "flick", "wait",
                                      "attack"}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 279), "94"), "turn");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 520), "94"), "recover");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 539), "94"), "recover");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 540), "94"), "flick");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 569), "94"), "flick");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 570), "94"), "wait");
  test_support::FoeOn dango;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 545), "94:0", &dango));
  EXPECT_EQ(dango.x, 1222);
  EXPECT_EQ(dango.z, 322);
  // The captain stands at (1195, 392), in front of it and to its right,
  // walking (0) from the end of his walk at 400 to 545; the claw, active
  // from its motion's key 2, strikes him at 546 and flings him away
  // (flicked, 12) out of the room's middle to (1060, 502) by 587, where
  // he lies (16). Nothing else touched him, and the blow's damage falls due
  // only when he rises: his life is whole to the end of the run.
  for (unsigned tick = 400; tick <= 545; ++tick) {
    EXPECT_EQ(captainState(trace_line_at(lines, tick), 0), 0) << tick;
  }
  EXPECT_EQ(captainState(trace_line_at(lines, 546), 0), 12);
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 546), "94"), "flick");
  EXPECT_EQ(captainState(trace_line_at(lines, 586), 0), 12);
  EXPECT_EQ(captainState(trace_line_at(lines, 587), 0), 16);
  for (const std::string& line : lines) EXPECT_EQ(captainLife(line, 0), 100.0f) << line;

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "5ca15e239ea2d0e6 x596") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The belly run's script on the walled room with the DangoMushi of the
// families' disc (a life of 3000): captain 0 walks into the wall, turns
// to face the DangoMushi lying on its back and throws his last tufflet
// onto it.
TEST_F(SleeperFamilyRun, TheCrashedDangoMushiShutsItsBodyAndThrowsOffTheTuffletOnItAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = walledRoomDisc();
  writeDisc(builder);
  RecordedRun recording = recordPadRun(
      test_support::throw_script(1116, 600, {{244, 0, -100, 0, false}, {6, 0, 100, 0, false}, {300, 0, 0, 20, false}},
                                 56),
      "sleeper-families-dango-shake.iso", "sleeper-family-pads-dango-shake.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> hurts = test_support::trace_lines(recorded.out, "hurt tick ");
  const std::vector<std::string> clings = test_support::trace_lines(recorded.out, "cling tick ");
  ASSERT_GE(lines.size(), 590u);

  // On its back (turn) from 279 to 520, it then rights itself (recover),
  // swipes (flick) and waits.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "94"),
            (std::vector<std::string>{"stay", "appear", "wait", "move", "attack", "turn", "recover", "flick", "wait"}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 279), "94"), "turn");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 519), "94"), "turn");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 520), "94"), "recover");
  // The tufflet fights it (action 5) from 413 and clings to its open
  // belly from 475, striking it once at 497 (15 of its 3000). At 511,
  // still on its back, it shuts its body as it makes ready to right
  // itself and throws the tufflet off: no tufflet clings to it from then
  // on, and the tufflet lives (eleven on the floor to the end).
  EXPECT_EQ(trace_work(trace_line_at(lines, 413)), " work 0=10 5=1");
  ASSERT_EQ(clings.size(), 36u);
  for (unsigned i = 0; i < clings.size(); ++i) {
    EXPECT_EQ(clings[i], "cling tick " + std::to_string(475 + i) + " 94:0/1");
  }
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 511), "94"), "turn");
  EXPECT_EQ(test_support::hurt_lives(hurts, "94:0"), (std::vector<std::pair<unsigned, int>>{{497, 2985}}));
  for (const std::string& line : lines) {
    if (test_support::trace_tick(line) >= 325) {
      EXPECT_EQ(test_support::trace_tuffs(line), 11) << line;
    }
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "902d4f22852171d2 x596") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
