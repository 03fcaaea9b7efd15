// The Pom, the Sokkuri, the KumaVodizo and its KumaKovodizo cubs through
// the real program: on the synthetic boot disc with the families' files, a
// versus stage whose cave info puts a red Pom, the Sokkuri and the
// KumaVodizo on the fixed spots (type 6, one a room, by the captains'
// starts) and three cubs on "teki A" spots lets the cave generator place
// them on the generated floor; a smaller floor puts the cubs on the fixed
// spots too. Pad scripts let go the squad captain 0 takes up at his start
// and walk him about the floor, or keep it and throw it; on a disc whose
// cubs do not heal, the tufflets thrown among them kill one, its life on
// "hurt tick" lines and its state on "foe tick" lines; a blue Pom filled
// with the red squad's tufflets shoots them as blue sprouts and withers. The world digest
// carries the enemies' count, hash and states, the floor's pellets and
// sprouts:
// every digest line is the same in two runs and in the replay of a
// recorded run, and the same as the golden.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/frail_family_disc.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/throw_script.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;
using test_support::trace_line_at;
using test_support::trace_work;
using test_support::walk_and_throw_script;

// One floor of six rooms with up to six enemies: the red Pom (4), the
// Sokkuri (79) and the KumaVodizo (35) on the fixed spots (type 6, weight
// 1 a member), the three KumaKovodizo cubs (76) on "teki A" spots (type
// 0, weight 10 a member placed).
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 6\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n4\r\nRedPom 1 6\r\nSokkuri 1 6\r\nKumaVodizo 1 6\r\nKumaKovodizo 30 0\r\n"
    "0\r\n0\r\n";

// The same families on a floor of up to four, the cub on a fixed spot too.
constexpr const char* kPomCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 4\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n4\r\nRedPom 1 6\r\nSokkuri 1 6\r\nKumaVodizo 1 6\r\nKumaKovodizo 1 6\r\n"
    "0\r\n0\r\n";

// A pad script for captain 0 (the first stage, both captains) of `ticks`
// records from `seed` that keeps his squad at his start: the stick to the
// left and a little forward from tick 40 to 44, which turns him, then A
// held for three ticks every 20 ticks from 50.
std::vector<std::uint8_t> turnAndThrowScript(std::uint32_t seed, unsigned ticks) {
  test_support::ReplayLogBuilder b;
  b.seed = seed;
  b.flags = 1;  // synthetic: the content is not checked
  b.start_mode = 1;
  b.stage = 0;
  b.captains = 2;
  for (unsigned t = 0; t < ticks; ++t) {
    std::array<std::uint8_t, 48> record{};
    if (t >= 40 && t < 44) {
      record[2] = 100;
      record[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(-20));
    }
    if (t >= 50 && (t - 50) % 20 < 3) record[1] = 0x01;  // A
    b.add_record(record);
  }
  return b.build();
}

class KumaPomFamilyRun : public test_support::GameRunTest {
 protected:
  KumaPomFamilyRun() : GameRunTest("kuma-pom-families-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kCaveInfo);
    writeDisc(builder);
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
  // The pellets of a world line of kind `kind` (the code's top byte):
  // each " pCODE/X/Y/Z/C/S" entry.
  static std::vector<std::string> pelletsOf(const std::string& line, unsigned kind) {
    std::vector<std::string> found;
    const std::size_t start = line.find(" pellets ");
    const std::size_t end = line.find(" honey ", start == std::string::npos ? 0 : start);
    if (start == std::string::npos) return found;
    for (std::size_t at = line.find(" p", start + 1); at != std::string::npos && at < end;
         at = line.find(" p", at + 1)) {
      unsigned code = 0;
      if (std::sscanf(line.c_str() + at, " p%x/", &code) != 1 || (code >> 24) != kind) continue;
      found.push_back(line.substr(at + 1, line.find(' ', at + 1) - at - 1));
    }
    return found;
  }
};

// Seed 9 lays the floor out with the Sokkuri by captain 0's start, the
// Pom and the cubs on his way and the KumaVodizo patrolling between them.
// Captain 0 walks the floor, with a step forward (ticks 20 and 21) before
// he lets his ten start tufflets go, so that they stand where the Sokkuri
// comes out.
TEST_F(KumaPomFamilyRun, TheSquadKillsTheSokkuriTheCubsWalkAndThePomOpensAndSwaysAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  test_support::ReplayLogBuilder walk = test_support::floor_walk_log(9, 900);
  for (unsigned t = 20; t < 22; ++t) walk.records[t][3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(-100));
  recording = recordPadRun(walk.build(), "kuma-pom-families.iso",
                           "kuma-pom-family-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 850u);

  // On the floor from the first world tick: the three cubs waiting, the
  // Pom closed, the KumaVodizo turning toward its way and the Sokkuri
  // hidden (stay).
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 6 ", 0), 0u) << first;
  EXPECT_NE(first.find(" 76:wait 76:wait 76:wait 4:wait 35:turnpath 79:stay"), std::string::npos) << first;
  // The Sokkuri comes out at 55 and runs about (moveground) and pauses
  // (wait) among the ten tufflets captain 0 let go at his start; from 299
  // they take it on (the work digest's attack, action 5), eight of them at
  // 330 and all ten at 354; it dies at 355, and they are all free again at
  // 356.
  EXPECT_EQ(everyStateTrace(lines, "79"),
            (std::vector<std::string>{"stay", "appear", "moveground", "wait", "moveground", "wait", "dead", ""}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 55), "79"), "appear");
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    const bool attacking = trace_work(line).find(" 5=") != std::string::npos;
    if (tick < 600) {
      EXPECT_EQ(attacking, tick >= 299 && tick < 356) << line;
    }
    if (tick < 356 && attacking) {
      EXPECT_NE(test_support::enemy_state_on(line, "79"), "") << line;
    }
  }
  EXPECT_EQ(trace_work(trace_line_at(lines, 330)), " work 0=10 1=2 5=8");
  EXPECT_EQ(trace_work(trace_line_at(lines, 354)), " work 0=10 5=10");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 354), "79"), "wait");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 355), "79"), "dead");
  EXPECT_EQ(trace_work(trace_line_at(lines, 356)), " work 0=10 1=10");
  // It leaves its carcass, a pellet (kind 1) where it fell, from 365: a
  // tufflet takes it up (transport, action 4) at 395 and carries it off
  // from 402; it is gone from the floor at 498, and the Sokkuri's body at
  // 560.
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    const std::vector<std::string> carcass = pelletsOf(line, 1);
    ASSERT_EQ(carcass.size(), tick >= 365 && tick < 498 ? 1u : 0u) << line;
    if (tick >= 365 && tick < 402) {
      EXPECT_EQ(carcass.front(), "p1ffffff/44b43400/40a00000/44cbff0c/0/0") << line;
    }
    if (tick >= 402 && tick < 498) {
      EXPECT_EQ(carcass.front().substr(carcass.front().size() - 4), "/1/0") << "one carrier: " << line;
    }
    EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(line), "79"), tick < 560 ? 1 : 0) << line;
  }
  EXPECT_EQ(trace_work(trace_line_at(lines, 394)).find(" 4="), std::string::npos);
  EXPECT_EQ(trace_work(trace_line_at(lines, 395)), " work 0=10 1=9 4=1");
  // The first and the third cub walk as captain 0 passes them (146 to
  // 205), then wait again.
  EXPECT_EQ(everyStateTrace(lines, "76"),
            (std::vector<std::string>{"wait wait wait", "walk wait wait", "walk wait walk", "walk wait wait",
                                      "wait wait wait"}));
  // The Pom opens as captain 0 comes by (144), sways as he brushes it
  // (swing, 182) and sways on to the end: nothing thrown into it, its
  // 30 s open not run out.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "4"), (std::vector<std::string>{"wait", "open", "swing"}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 144), "4"), "open");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 182), "4"), "swing");
  // The KumaVodizo patrols, turns and walks at what it sees, and bites at
  // the last.
  const std::vector<std::string> kuma = test_support::enemy_state_trace(lines, "35");
  ASSERT_GE(kuma.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(kuma.begin(), kuma.begin() + 3),
            (std::vector<std::string>{"turnpath", "walkpath", "turn"}));
  EXPECT_EQ(kuma.back(), "attack");

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "a1cf4911e505915c x896") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 9 again, captain 0 keeping his squad: he walks it to the Pom and
// stands there throwing.
TEST_F(KumaPomFamilyRun, TheCubsWalkTheKumaVodizosWayAndBiteTheSquadAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  recording = recordPadRun(walk_and_throw_script(9, 600, 169, 185), "kuma-pom-families-squad.iso",
                           "kuma-pom-family-pads-squad.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 550u);
  // Walking by, he sets the cubs walking after him; two of them then walk
  // the KumaVodizo's way behind it (walkpath), and all three bite among
  // the squad (attack) beside it, again and again.
  const std::vector<std::string> cubs = everyStateTrace(lines, "76");
  auto holds = [&cubs](const char* states) {
    for (const std::string& s : cubs) {
      if (s == states) return true;
    }
    return false;
  };
  ASSERT_GE(cubs.size(), 2u);
  EXPECT_EQ(cubs[0], "wait wait wait");
  EXPECT_EQ(cubs[1], "walk wait wait");
  EXPECT_TRUE(holds("walk walkpath walkpath"));
  EXPECT_TRUE(holds("attack attack attack"));
  // From 292, as he throws, his tufflets leave his squad one by one (the
  // work digest's formation, action 0) and fight (attack, action 5): at
  // 442 he has 15 left and four fight. The bites land: his tufflets are lost at
  // 431 and 523, never before 300 and each while a cub bites.
  EXPECT_EQ(trace_work(trace_line_at(lines, 291)), " work 0=20");
  EXPECT_EQ(trace_work(trace_line_at(lines, 442)), " work 0=15 5=4");
  std::vector<unsigned> losses;
  int tuffs = 20;
  for (const std::string& line : lines) {
    const int now = test_support::trace_tuffs(line);
    if (now < tuffs) {
      losses.push_back(test_support::trace_tick(line));
      EXPECT_NE(test_support::trace_enemies(line).find(" 76:attack"), std::string::npos) << line;
    }
    tuffs = now;
  }
  EXPECT_EQ(losses, (std::vector<unsigned>{431, 523}));
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 18);
  // None of the cubs is killed within the run; the Pom, opened as he came
  // up, stays open: none of his throws lands in it.
  EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(lines.back()), "76"), 3);
  EXPECT_EQ(test_support::enemy_state_trace(lines, "4"), (std::vector<std::string>{"wait", "open"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "2038d5b8ee56542a x596") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 90 lays the small floor out with the red Pom beside captain 0's
// start; he turns to it with his squad and throws.
TEST_F(KumaPomFamilyRun, ThePomSwallowsThrownTuffletsAndShootsThemAsRedSproutsAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kPomCaveInfo);
  writeDisc(builder);
  RecordedRun recording =
      recordPadRun(turnAndThrowScript(90, 600), "kuma-pom-families-pom.iso", "kuma-pom-family-pads-pom.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 550u);

  // It opens at once (the captain by it); the first tufflet thrown onto it
  // sets it swaying (swing, 97), and it takes in those that land on its
  // bloom, five of them, which leave the squad's work (15 at work from
  // then on). Full, it closes (257) and shoots (267): at 273 the five are
  // gone and five sprouts of its colour (red, 1) stand planted. It waits,
  // opens again and does the same: ten sprouts, ten tufflets left.
  const std::vector<std::string> pom = test_support::enemy_state_trace(lines, "4");
  EXPECT_EQ(pom, (std::vector<std::string>{"wait", "open", "swing", "close", "shot", "wait", "open", "swing", "close",
                                           "shot", "wait", "open"}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 97), "4"), "swing");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 257), "4"), "close");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 267), "4"), "shot");
  EXPECT_EQ(trace_work(trace_line_at(lines, 256)), " work 0=15");
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    const int tuffs = test_support::trace_tuffs(line);
    const bool sprouts = line.find(" sprouts ") != std::string::npos;
    EXPECT_EQ(tuffs, tick < 273 ? 20 : tick < 473 ? 15 : 10) << line;
    EXPECT_EQ(sprouts, tick >= 273) << line;
  }
  EXPECT_NE(trace_line_at(lines, 273).find(" sprouts 5 441e262f s1/0/0 s1/0/0 s1/0/0 s1/0/0 s1/0/0 "),
            std::string::npos)
      << trace_line_at(lines, 273);
  // The ten at the end are all red.
  const std::string last = lines.back();
  const std::size_t at = last.find(" sprouts 10 ");
  ASSERT_NE(at, std::string::npos) << last;
  std::size_t from = last.find(' ', at + 12);
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(last.compare(from, 4, " s1/"), 0) << last.substr(at, 120);
    from = last.find(' ', from + 1);
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "325973611f8e8f55 x596") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The cubs' block of the family table as on the families' disc (life 30,
// following at 40 a second) but without healing (fp31 0, 1% a frame by
// default), so that the tufflets fighting a cub kill it.
constexpr const char* kFrailCubParms = "_eof\nfp00 4 30.0\nfp26 4 40.0\nfp31 4 0.0\n_eof\nfp01 4 200.0\n_eof\n";

// Seed 9 again on a disc with the frail cubs: captain 0 walks his squad to
// the Pom, as on the families' disc, turns back toward the cubs coming
// after him and throws there.
TEST_F(KumaPomFamilyRun, ThrownTuffletsKillACubAndItLeavesItsCarcassWhereItFellAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder =
      test_support::enemy_family_disc_builder_with_parms(kCaveInfo, {{"KumaKovodizo", kFrailCubParms}});
  writeDisc(builder);
  RecordedRun recording =
      recordPadRun(test_support::throw_script(9, 650, {{150, 0, -100}, {3, 0, 100}, {500, 0, 0, 20}}),
                   "kuma-pom-families-cub-dies.iso", "kuma-pom-family-pads-cub-dies.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> hurts = test_support::trace_lines(recorded.out, "hurt tick ");
  ASSERT_GE(lines.size(), 600u);

  // The first cub walks after him and bites among his tufflets (attack);
  // the tufflets thrown among the cubs fight it. Each strike takes a whole
  // tufflet's 15 and nothing heals it in the 61 ticks between the two
  // (healing as on the families' disc, 1% a frame, would have made it
  // whole again): 15 at 531, 0 at 591, and it dies (dead) at 592.
  const std::vector<std::string> cub = test_support::foe_state_trace(foes, "76:0");
  ASSERT_GE(cub.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(cub.begin(), cub.begin() + 3), (std::vector<std::string>{"wait", "walk", "attack"}));
  EXPECT_EQ(cub.back(), "dead");
  EXPECT_EQ(test_support::hurt_lives(hurts, "76:0"), (std::vector<std::pair<unsigned, int>>{{531, 15}, {591, 0}}));
  test_support::FoeOn biting;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 591), "76:0", &biting));
  EXPECT_EQ(biting.state, "attack");
  test_support::FoeOn fell;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 592), "76:0", &fell)) << trace_line_at(foes, 592);
  EXPECT_EQ(fell.state, "dead");
  // The other two take no strike and live on.
  for (const char* other : {"76:1", "76:2"}) {
    EXPECT_EQ(test_support::hurt_lives(hurts, other), (std::vector<std::pair<unsigned, int>>{})) << other;
    EXPECT_FALSE(test_support::trace_has(test_support::foe_state_trace(foes, other), "dead")) << other;
  }
  // Its carcass (a pellet of kind 1) lies where it fell from 612 to the
  // end, none before; its body stays with it (dead) while nobody takes
  // it away.
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    ASSERT_EQ(pelletsOf(line, 1).size(), tick >= 612 ? 1u : 0u) << line;
    float x = 0.0f;
    float z = 0.0f;
    if (!test_support::carcass_at(line, &x, &z)) continue;
    EXPECT_NEAR(x, static_cast<float>(fell.x), 1.0f) << line;
    EXPECT_NEAR(z, static_cast<float>(fell.z), 1.0f) << line;
  }
  test_support::FoeOn last;
  ASSERT_TRUE(test_support::foe_on(foes.back(), "76:0", &last)) << foes.back();
  EXPECT_EQ(last.state, "dead");

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "5733ab3a38d694d7 x646") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The small floor with a blue Pom (3) where the red one stands.
constexpr const char* kBluePomCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 4\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n4\r\nBluePom 1 6\r\nSokkuri 1 6\r\nKumaVodizo 1 6\r\nKumaKovodizo 1 6\r\n"
    "0\r\n0\r\n";

// Seed 90 lays the small floor out with the blue Pom beside captain 0's
// start, as the red one; he turns to it with his red squad and throws.
TEST_F(KumaPomFamilyRun, ThePomFilledWithTuffletsOfAnotherColourShootsThemAndWithersAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kBluePomCaveInfo);
  writeDisc(builder);
  RecordedRun recording = recordPadRun(turnAndThrowScript(90, 300), "kuma-pom-families-blue-pom.iso",
                                       "kuma-pom-family-pads-blue-pom.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 290u);

  // It opens and sways as the red one does and takes in the five red
  // tufflets that land on its bloom (15 at work from 256). Full, it closes
  // (257) and shoots (267): at 273 the five are gone and five sprouts of
  // its own colour (blue, 0) stand planted. Red is not its colour, so the
  // five stay counted against its room for five: it withers (dead, 277)
  // instead of waiting to open again, and is gone at 287, leaving no
  // carcass; the sprouts stay.
  EXPECT_EQ(everyStateTrace(lines, "3"),
            (std::vector<std::string>{"wait", "open", "swing", "close", "shot", "dead", ""}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 97), "3"), "swing");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 257), "3"), "close");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 267), "3"), "shot");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 276), "3"), "shot");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 277), "3"), "dead");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 286), "3"), "dead");
  EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(trace_line_at(lines, 287)), "3"), 0);
  EXPECT_EQ(trace_work(trace_line_at(lines, 256)), " work 0=15");
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    EXPECT_EQ(test_support::trace_tuffs(line), tick < 273 ? 20 : 15) << line;
    EXPECT_EQ(line.find(" sprouts ") != std::string::npos, tick >= 273) << line;
    float x = 0.0f;
    float z = 0.0f;
    EXPECT_FALSE(test_support::carcass_at(line, &x, &z)) << line;
  }
  EXPECT_NE(trace_line_at(lines, 273).find(" sprouts 5 441e262f s0/0/0 s0/0/0 s0/0/0 s0/0/0 s0/0/0 "),
            std::string::npos)
      << trace_line_at(lines, 273);
  const std::string last = lines.back();
  EXPECT_NE(last.find(" sprouts 5 "), std::string::npos) << last;
  EXPECT_EQ(last.find(" s1/"), std::string::npos) << "no red sprout: " << last;

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "56c63312ec771c21 x296") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
