// The floaters and the deep cave's bosses at work through the real program:
// on the synthetic boot disc with their files, a versus stage whose cave
// info puts a Kurage, an OniKurage and the Damagumo on the fixed spots,
// which lie by the captains' starts (and, on a second floor, the SnakeWhole
// on a "teki A" spot), lets the cave generator place them on the generated
// floor. A pad script lets go the squad captain 0 takes up at his start and
// walks him about the floor, or walks him with it to the snake; captain 1
// stands at his start. On a floor with a frail Kurage alone (a life of 30
// that never heals) whose body hangs low and takes the tufflets thrown at
// it, captain 0 throws at it and their blows kill it; it leaves nothing
// behind. So too for a frail OniKurage alone with a wider body, whom he
// throws at from short of its reach for captains. A Kurage alone that
// sees captain 0's squad beyond its reach chases it until it can suck. On
// the Kurage's floor with a swallowed motion that keys the tufflets' cry,
// the tufflets it sucks in cry as it swallows them, spaced by their cries'
// guard. On a floor with a pellet plant alone, captain 0 holds X and lies
// down as a pellet, and his formation ends. The world digest carries the
// enemies' states and the captains' life and state: every digest line is
// the same in two runs and in the replay of a recorded run, and the same as
// the golden.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/frail_family_disc.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/sound_disc.h"
#include "support/throw_script.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;

// One floor of six rooms with the Kurage (57), the OniKurage (72) and the
// Damagumo (56) on the fixed spots (type 6, weight 1 a member). The
// SnakeWhole named after them finds no fixed spot left.
constexpr const char* kFixedCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 4\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n4\r\nKurage 1 6\r\nOniKurage 1 6\r\nDamagumo 1 6\r\nSnakeWhole 1 6\r\n0\r\n0\r\n";

// The same three on the fixed spots and the SnakeWhole (70) on a "teki A"
// spot (type 0, weight 10 a member placed).
constexpr const char* kSnakeCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 4\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n4\r\nKurage 1 6\r\nOniKurage 1 6\r\nDamagumo 1 6\r\nSnakeWhole 10 0\r\n0\r\n0\r\n";

// A captain's fields on a world line: his life (float bits) and state.
struct Captain {
  std::string life;
  int state = -1;
};

class FloaterBossFamilyRun : public test_support::GameRunTest {
 protected:
  FloaterBossFamilyRun() : GameRunTest("floater-boss-families-e2e") {}

  // A recorded run of captain 0's floor walk from `seed` on the floor of
  // `caveInfo`, `ticks` long, its status and problem lines checked; its
  // world lines.
  std::vector<std::string> walk(const char* caveInfo, std::uint32_t seed, unsigned ticks, const char* disc,
                                const char* pads, RecordedRun& recording) {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(caveInfo);
    writeDisc(builder);
    recording = recordPadRun(test_support::floor_walk_script(seed, ticks), disc, pads);
    const ProcessResult& recorded = recording.result;
    EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
    EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
    return worldLines(recorded.out);
  }

  static Captain captain(const std::string& line, int index) {
    Captain c;
    const std::string key = " navi " + std::to_string(index) + " ";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return c;
    char life[16] = "";
    int alive = 0;
    std::sscanf(line.c_str() + at + key.size(), "%*s %*s %*s %15s %d %d", life, &alive, &c.state);
    c.life = life;
    return c;
  }
  // Captain `index`'s states over the run, each change once.
  static std::vector<int> captainStates(const std::vector<std::string>& lines, int index) {
    std::vector<int> states;
    for (const std::string& line : lines) {
      const int state = captain(line, index).state;
      if (states.empty() || states.back() != state) states.push_back(state);
    }
    return states;
  }
  // The first line on which captain `index` is in `state`, or null.
  static const std::string* firstIn(const std::vector<std::string>& lines, int index, int state) {
    for (const std::string& line : lines) {
      if (captain(line, index).state == state) return &line;
    }
    return nullptr;
  }
};

// The captain's states on the world line.
constexpr int kWalk = 0;
constexpr int kFlick = 12;
constexpr int kDamaged = 13;
constexpr int kKokeDamage = 16;
constexpr int kHeld = 17;

// Seed 60 lays the floor out with the Damagumo by a captain's start and the
// OniKurage on captain 0's way.
TEST_F(FloaterBossFamilyRun, TheDamagumoWalksAndTheOniKurageSnatchesACaptainAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  const std::vector<std::string> lines =
      walk(kFixedCaveInfo, 60, 1600, "floater-boss-families-60.iso", "floater-boss-family-pads-60.qsnl", recording);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 1500u);

  // On the floor from the first world tick: the Kurage and the OniKurage
  // floating, the Damagumo hanging hidden.
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 3 ", 0), 0u) << first;
  EXPECT_NE(first.find(" 57:wait 72:wait 56:stay"), std::string::npos) << first;
  // A captain at once within its reach, the Damagumo drops and lands, and
  // then waits and walks in turn.
  const std::vector<std::string> spider = test_support::enemy_state_trace(lines, "56");
  ASSERT_GE(spider.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(spider.begin(), spider.begin() + 6),
            (std::vector<std::string>{"stay", "land", "wait", "walk", "wait", "walk"}));
  // The OniKurage waits until captain 0 comes by on his fourth leg and
  // chases him: it sucks him up (he is held, state 17, while it attacks),
  // sinks with him (drop), lands, rests on the ground and shakes him off
  // (groundflick): he is thrown (flick), falls hurt (koke damage) and
  // walks again.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "72"),
            (std::vector<std::string>{"wait", "chase", "attack", "drop", "land", "ground", "groundflick"}));
  EXPECT_EQ(captainStates(lines, 0), (std::vector<int>{kWalk, kHeld, kFlick, kKokeDamage, kWalk}));
  const std::string* held = firstIn(lines, 0, kHeld);
  ASSERT_NE(held, nullptr);
  EXPECT_NE(held->find(" 72:attack"), std::string::npos) << "snatched by the OniKurage's suction: " << *held;
  EXPECT_EQ(captainStates(lines, 1), (std::vector<int>{kWalk}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "271adf782330c81b x1596") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 590 lays the floor with the snake out with the Kurage by captain 0's
// start, the OniKurage over captain 1's, the SnakeWhole 860 from captain 0
// (777 to the -x side, 363 to -z) and the Damagumo on his way to it.
// Captain 0 stands while his start tufflets join him, then walks his squad
// straight to the snake (the stick full right and a little forward from
// tick 40 to 190) and stands there.
std::vector<std::uint8_t> snakeWalkScript() {
  return test_support::throw_script(590, 700, {{150, 100, -40}});
}

// The tufflets lost since the floor began (the last of the stats' death
// counts).
int deaths(const std::string& line) {
  int count = -1;
  const std::size_t at = line.find(" stats ");
  if (at != std::string::npos) std::sscanf(line.c_str() + at, " stats b%*d/%*d/%*d d%*d/%*d/%*d/%d", &count);
  return count;
}

TEST_F(FloaterBossFamilyRun, TheSnakeStrikesAndEatsTheKurageDigestsTheOniKurageSnatchesAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kSnakeCaveInfo);
  writeDisc(builder);
  const RecordedRun recording =
      recordPadRun(snakeWalkScript(), "floater-boss-families-snake-590.iso", "floater-boss-family-pads-snake-590.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 690u);

  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 4 ", 0), 0u) << first;
  EXPECT_NE(first.find(" 57:wait 72:wait 70:stay 56:stay"), std::string::npos) << first;
  // The OniKurage over captain 1 sucks him up at once, sinks with him,
  // lands and shakes him off; he is thrown, falls hurt and walks again.
  const std::vector<std::string> bag = test_support::enemy_state_trace(lines, "72");
  ASSERT_GE(bag.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(bag.begin(), bag.begin() + 8),
            (std::vector<std::string>{"wait", "attack", "drop", "land", "ground", "groundflick", "takeoff", "wait"}));
  EXPECT_EQ(captainStates(lines, 1), (std::vector<int>{kWalk, kHeld, kFlick, kKokeDamage, kWalk}));
  const std::string* held = firstIn(lines, 1, kHeld);
  ASSERT_NE(held, nullptr);
  EXPECT_NE(held->find(" 72:attack"), std::string::npos) << *held;

  // The snake surfaces as captain 0 comes, strikes and eats, crawls at the
  // squad and strikes again: the tufflets it takes die while it eats (one
  // at tick 246, three at 304). It strikes captain 0 too: he is hurt
  // (damaged), his life 100 down to 90 at tick 327 while it strikes, and
  // down to 60 by tick 663.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "70"),
            (std::vector<std::string>{"stay", "appear1", "attack", "eat", "walk", "attack", "eat", "walk", "attack"}));
  std::vector<unsigned> eaten;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (deaths(lines[i]) > deaths(lines[i - 1]) && test_support::enemy_state_on(lines[i], "70") == "eat") {
      eaten.push_back(test_support::trace_tick(lines[i]));
    }
  }
  EXPECT_EQ(eaten, (std::vector<unsigned>{246, 304}));
  const std::string* hurt = firstIn(lines, 0, kDamaged);
  ASSERT_NE(hurt, nullptr);
  EXPECT_EQ(test_support::trace_tick(*hurt), 327u);
  EXPECT_NE(hurt->find(" 70:attack"), std::string::npos) << "struck by the snake: " << *hurt;
  EXPECT_EQ(captain(lines.front(), 0).life, "42c80000");
  EXPECT_EQ(captain(*hurt, 0).life, "42b40000");
  EXPECT_EQ(captain(lines.back(), 0).life, "42700000");

  // The Kurage goes at once for the start tufflets below it and sucks
  // (attack), again each time its suction ends with tufflets below it, the
  // ones it holds among them; those it took in are digested after their
  // 16 s inside, four from tick 529 to 547 while the snake strikes and does
  // not eat. Holding none and with none below it, it waits (635).
  EXPECT_EQ(test_support::enemy_state_trace(lines, "57"), (std::vector<std::string>{"wait", "attack", "wait"}));
  std::vector<unsigned> digested;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const unsigned tick = test_support::trace_tick(lines[i]);
    if (deaths(lines[i]) <= deaths(lines[i - 1]) || tick < 500 || tick > 600) continue;
    EXPECT_EQ(test_support::enemy_state_on(lines[i], "57"), "attack") << lines[i];
    EXPECT_EQ(test_support::enemy_state_on(lines[i], "70"), "attack") << lines[i];
    for (int d = deaths(lines[i - 1]); d < deaths(lines[i]); ++d) digested.push_back(tick);
  }
  EXPECT_EQ(digested, (std::vector<unsigned>{529, 534, 539, 547}));
  for (const std::string& line : lines) {
    if (test_support::trace_tick(line) == 635) {
      EXPECT_EQ(test_support::enemy_state_on(line, "57"), "wait") << line;
    }
  }
  // The Damagumo, hanging over captain 0's way to the snake on this floor,
  // drops and lands as he passes and then waits.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "56"), (std::vector<std::string>{"stay", "land", "wait"}));

  // Self-generated: the run's digests as this simulation gave them once a
  // tufflet inside an enemy no longer took its suction again.
  EXPECT_EQ(foldedLines(lines), "a4f97aa1578d49e0 x696") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// One floor of six rooms with the Kurage (57) alone on the fixed spots.
constexpr const char* kKurageCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 4\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n1\r\nKurage 1 6\r\n0\r\n0\r\n";
// The bag's parts with a wide body hanging down from it, 50 round 30 under
// its root, that the tufflets thrown at it cling to; the suction part
// under its root as on the families' disc.
constexpr const char* kStickyBagColl =
    "2 90.0 root ____ 0.0 -30.0 0.0 0 0\n0 50.0 body s___ 0.0 -30.0 0.0 0 0\n"
    "0 10.0 suck ____ 0.0 -10.0 0.0 0 0\n";
// Its block of the family table with a life (fp00) of 30, not 100, that
// does not heal (fp31 0, 1% a frame by default); floating 90 over the
// floor as on the families' disc.
constexpr const char* kFrailBagParms = "_eof\nfp00 4 30.0\nfp31 4 0.0\n_eof\nfp01 4 90.0\n_eof\n";

// The tufflets clinging to enemy `foe` on a "cling tick" line; 0 when it
// lists none.
int clinging(const std::string& line, const std::string& foe) {
  return std::max(test_support::hurt_life(line, foe), 0);
}

// Seed 17 lays the floor out with the Kurage 60 to the -x side of captain
// 0's start. He stands while his start tufflets join him, taps the stick to
// face it, and throws every 20 ticks.
TEST_F(FloaterBossFamilyRun, TuffletsClingingToTheFrailKurageKillItAndItLeavesNothingAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder_with_parms(
      kKurageCaveInfo, {{"Kurage", kFrailBagParms}}, {{"Kurage", kStickyBagColl}});
  writeDisc(builder);
  const RecordedRun recording = recordPadRun(test_support::throw_script(17, 200, {{3, 100, 0}, {300, 0, 0, 20}}),
                                             "floater-boss-families-kurage-dies-17.iso",
                                             "floater-boss-family-pads-kurage-dies-17.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> hurts = test_support::trace_lines(recorded.out, "hurt tick ");
  const std::vector<std::string> stuck = test_support::trace_lines(recorded.out, "cling tick ");
  ASSERT_GE(lines.size(), 190u);

  // It goes for the tufflets below it and sucks (attack). A thrown tufflet
  // clings to its body and strikes, a tufflet's 15 (15 left at 94); two
  // clinging, the next strike takes it to 0 at 133. Its suction then runs
  // to the end of its motion, and it dies (dead at 140).
  EXPECT_EQ(test_support::foe_state_trace(foes, "57:0"), (std::vector<std::string>{"wait", "attack", "dead"}));
  EXPECT_EQ(test_support::hurt_lives(hurts, "57:0"), (std::vector<std::pair<unsigned, int>>{{94, 15}, {133, 0}}));
  EXPECT_EQ(clinging(test_support::trace_line_at(stuck, 94), "57:0"), 1);
  EXPECT_EQ(clinging(test_support::trace_line_at(stuck, 133), "57:0"), 2);
  test_support::FoeOn bag;
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 139), "57:0", &bag));
  EXPECT_EQ(bag.state, "attack");
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 140), "57:0", &bag));
  EXPECT_EQ(bag.state, "dead");

  // Dying, it throws the two clinging tufflets off (none clings from 146),
  // and at the end of its death motion (160) it is gone from the floor. It
  // leaves no carcass and drops nothing (the floor's seven pellets stay
  // seven).
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    if (tick >= 140) {
      EXPECT_EQ(clinging(test_support::trace_line_at(stuck, tick), "57:0"), tick < 146 ? 2 : 0) << "tick " << tick;
    }
    const std::string enemies = test_support::trace_enemies(line);
    EXPECT_EQ(enemies.empty(), tick >= 160) << line;
    if (!enemies.empty()) {
      EXPECT_EQ(enemies.rfind(" enemies 1 ", 0), 0u) << line;
    }
    float x = 0.0f;
    float z = 0.0f;
    EXPECT_FALSE(test_support::carcass_at(line, &x, &z)) << line;
    int pellets = -1;
    test_support::read_trace_field(line, " pellets ", &pellets);
    EXPECT_EQ(pellets, 7) << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "2e07c24fe18ac4c0 x196") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The Kurage's floor (seed 54: the Kurage 60 to the -x side of captain
// 0's start) on a disc whose tufflets' swallowed motion (8) has its voice
// key (type 0) at frame 5 besides its usual key at 20, and whose sound
// table holds the swallowed cry (10313). Captain 0 stands with his start
// tufflets to the end.
TEST_F(FloaterBossFamilyRun, TuffletsTheKurageSucksInCryOnTheirSwallowedMotionsKeyUnderTheGuardAlikeInTwoRunsAndInTheReplay) {
  test_support::SoundDiscChanges changes;
  changes.effects = {10313};
  const auto sounds = test_support::sound_disc_files(changes);
  std::vector<std::string> skip = {"/user/Arvell/tuff/texts.szs"};
  for (const auto& file : sounds) skip.push_back(file.first);
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kKurageCaveInfo, skip);
  for (const auto& [path, bytes] : sounds) builder.add_file(path, bytes);
  builder.add_file("/user/Arvell/tuff/texts.szs", test_support::tuff_texts_with_keys({{8, "5 0 20 2"}}));
  writeDisc(builder);
  const RecordedRun recording = recordPadRun(test_support::throw_script(54, 400, {}),
                                             "floater-boss-families-kurage-cries-54.iso",
                                             "floater-boss-family-pads-kurage-cries-54.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 390u);
  const std::vector<std::string> places = test_support::trace_lines(recorded.out, "tuffpos tick ");

  // It goes for the start tufflets below it and sucks (attack). Each one
  // it takes in is drawn up into it (state 26) and, swallowed, cries the
  // swallowed cry at its motion's key; the cries share guard 4, which
  // after a cry that sounds keeps 20 to 40 ticks: within them a cry, any
  // tufflet's, is dropped.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "57"), (std::vector<std::string>{"wait", "attack"}));
  const std::vector<std::string> spaced = test_support::trace_lines(recorded.out, "spaced tick ");
  EXPECT_EQ(spaced, (std::vector<std::string>{"spaced tick 34 10313 kind 4 tuff 15 1",
                                               "spaced tick 67 10313 kind 4 tuff 14 1",
                                               "spaced tick 82 10313 kind 4 tuff 16 0",
                                               "spaced tick 99 10313 kind 4 tuff 11 0"}));
  unsigned lastSounded = 0;
  std::set<int> criers;
  for (const std::string& line : spaced) {
    unsigned tick = 0, id = 0;
    int kind = -1, slot = -1, sounded = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "spaced tick %u %u kind %d tuff %d %d", &tick, &id, &kind, &slot, &sounded), 5)
        << line;
    EXPECT_EQ(test_support::tuff_state_on(places, tick, slot), 26) << "drawn into the Kurage: " << line;
    EXPECT_TRUE(criers.insert(slot).second) << "one cry each, at the swallowed motion's one key: " << line;
    if (sounded == 1) {
      EXPECT_TRUE(lastSounded == 0 || tick - lastSounded >= 20) << line;
      lastSounded = tick;
    } else {
      EXPECT_LT(tick - lastSounded, 40u) << line;
    }
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "189f3865a87a3a4d x396") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// One floor of six rooms with the OniKurage (72) alone on the fixed spots.
constexpr const char* kOniKurageCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 4\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n1\r\nOniKurage 1 6\r\n0\r\n0\r\n";
// The large bag's parts as the Kurage's above with a wider body, 80 round.
constexpr const char* kWideStickyBagColl =
    "2 120.0 root ____ 0.0 -30.0 0.0 0 0\n0 80.0 body s___ 0.0 -30.0 0.0 0 0\n"
    "0 10.0 suck ____ 0.0 -10.0 0.0 0 0\n";

// Seed 123 lays the floor out with the OniKurage 280 to the +x side of
// captain 0's start. He stands while his start tufflets join him, walks his
// squad towards it (the stick full left from tick 40 to 68), short of where
// it would snatch him, stands, and from tick 70 throws every 20 ticks.
TEST_F(FloaterBossFamilyRun, TuffletsClingingToTheFrailOniKurageKillItAndItLeavesNothingAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder_with_parms(
      kOniKurageCaveInfo, {{"OniKurage", kFrailBagParms}}, {{"OniKurage", kWideStickyBagColl}});
  writeDisc(builder);
  const RecordedRun recording = recordPadRun(test_support::throw_script(123, 310, {{28, -100, 0}, {2, 0, 0}, {300, 0, 0, 20}}),
                                             "floater-boss-families-oni-dies-123.iso",
                                             "floater-boss-family-pads-oni-dies-123.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> hurts = test_support::trace_lines(recorded.out, "hurt tick ");
  const std::vector<std::string> stuck = test_support::trace_lines(recorded.out, "cling tick ");
  ASSERT_GE(lines.size(), 300u);

  // It comes for the squad (move, chase) and sucks (attack). A thrown
  // tufflet clings to it from 155 and strikes, a tufflet's 15 (15 left at
  // 177); two clinging from 181, the next strike takes it to 0 at 203. Its
  // suction runs to the end of its motion, and it dies (dead at 255). It
  // never takes a captain: both stand or throw with their life whole.
  EXPECT_EQ(test_support::foe_state_trace(foes, "72:0"),
            (std::vector<std::string>{"wait", "move", "chase", "attack", "dead"}));
  EXPECT_EQ(test_support::hurt_lives(hurts, "72:0"), (std::vector<std::pair<unsigned, int>>{{177, 15}, {203, 0}}));
  EXPECT_EQ(clinging(test_support::trace_line_at(stuck, 154), "72:0"), 0);
  EXPECT_EQ(clinging(test_support::trace_line_at(stuck, 155), "72:0"), 1);
  EXPECT_EQ(clinging(test_support::trace_line_at(stuck, 177), "72:0"), 1);
  EXPECT_EQ(clinging(test_support::trace_line_at(stuck, 203), "72:0"), 2);
  test_support::FoeOn bag;
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 254), "72:0", &bag));
  EXPECT_EQ(bag.state, "attack");
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 255), "72:0", &bag));
  EXPECT_EQ(bag.state, "dead");
  for (const std::string& line : lines) {
    EXPECT_NE(captain(line, 0).state, kHeld) << line;
    EXPECT_EQ(captain(line, 0).life, "42c80000") << line;
    EXPECT_EQ(captain(line, 1).state, kWalk) << line;
  }

  // Dying, it throws off the tufflets clinging to it (three by then: two
  // let go at 261, the last at 267), and at the end of its death motion
  // (295) it is gone from the floor. It leaves no carcass and drops nothing
  // (the floor's seven pellets stay seven).
  EXPECT_EQ(clinging(test_support::trace_line_at(stuck, 260), "72:0"), 3);
  EXPECT_EQ(clinging(test_support::trace_line_at(stuck, 261), "72:0"), 1);
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    if (tick > 266) {
      EXPECT_EQ(test_support::trace_line_at(stuck, tick), "") << "tick " << tick;
    }
    const std::string enemies = test_support::trace_enemies(line);
    EXPECT_EQ(enemies.empty(), tick >= 295) << line;
    if (!enemies.empty()) {
      EXPECT_EQ(enemies.rfind(" enemies 1 ", 0), 0u) << line;
    }
    float x = 0.0f;
    float z = 0.0f;
    EXPECT_FALSE(test_support::carcass_at(line, &x, &z)) << line;
    int pellets = -1;
    test_support::read_trace_field(line, " pellets ", &pellets);
    EXPECT_EQ(pellets, 7) << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "421c4c1d78d24e3d x306") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The distance from (x, z) to the nearest tufflet on the "tuffpos tick"
// line of `tick` (-1 when no line has the tick or it lists none).
float nearestTuff(const std::vector<std::string>& places, unsigned tick, int x, int z) {
  const std::string line = test_support::trace_line_at(places, tick);
  float best = -1.0f;
  for (std::size_t at = line.find(' ', line.find(" tick ") + 6); at != std::string::npos; at = line.find(' ', at + 1)) {
    int slot = 0;
    int state = 0;
    int tx = 0;
    int tz = 0;
    if (std::sscanf(line.c_str() + at, " %d/%d/%d/%d", &slot, &state, &tx, &tz) != 4) continue;
    const float d = std::hypot(static_cast<float>(tx - x), static_cast<float>(tz - z));
    if (best < 0.0f || d < best) best = d;
  }
  return best;
}

// Seed 1 lays the floor out with the Kurage some 400 from captain 0's
// start, toward +x and +z. He stands while his start tufflets join him and
// walks his squad 40 ticks toward it (from tick 40), stopping short of it,
// and stands. The Kurage waits and sets off on its wander (move at 105);
// turning on its way it sees the squad beyond its reach (its sight 200,
// its reach 70) and goes after it (chase from 115): it closes on the
// nearest tufflet from 196 away to within its reach and sucks
// (attack from 175).
TEST_F(FloaterBossFamilyRun, TheKurageChasesTheSquadItSeesBeyondItsReachAndSucksAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kKurageCaveInfo);
  writeDisc(builder);
  const RecordedRun recording =
      recordPadRun(test_support::throw_script(1, 300, {{40, -59, 80}}), "floater-boss-families-kurage-chase.iso",
                   "floater-boss-family-pads-kurage-chase.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> places = test_support::trace_lines(recorded.out, "tuffpos tick ");
  ASSERT_GE(lines.size(), 290u);

  EXPECT_EQ(test_support::foe_state_trace(foes, "57:0"), (std::vector<std::string>{"wait", "move", "chase", "attack"}));
  auto bagAt = [&](unsigned tick) {
    test_support::FoeOn bag;
    EXPECT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, tick), "57:0", &bag)) << tick;
    return bag;
  };
  const test_support::FoeOn before = bagAt(114);
  const test_support::FoeOn start = bagAt(115);
  const test_support::FoeOn reached = bagAt(175);
  EXPECT_EQ(before.state, "move");
  EXPECT_EQ(start.state, "chase");
  EXPECT_EQ(bagAt(174).state, "chase");
  EXPECT_EQ(reached.state, "attack");
  const float seen = nearestTuff(places, 115, start.x, start.z);
  EXPECT_GT(seen, 70.0f) << "beyond its reach";
  EXPECT_LT(seen, 200.0f) << "within its sight";
  EXPECT_LT(nearestTuff(places, 175, reached.x, reached.z), 70.0f);
  EXPECT_GT(std::hypot(static_cast<float>(reached.x - start.x), static_cast<float>(reached.z - start.z)), 50.0f);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "9cc1d46c191ede71 x296") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// One floor of six rooms with only a pellet plant on the fixed spots.
constexpr const char* kPlantCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 4\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n1\r\nPelplant 1 6\r\n0\r\n0\r\n";

// The tufflets at brain action `action` (0 the formation) on a world line.
int working(const std::string& line, int action) {
  const std::string key = " " + std::to_string(action) + "=";
  const std::string work = test_support::trace_work(line);
  const std::size_t at = work.find(key);
  int count = 0;
  if (at != std::string::npos) std::sscanf(work.c_str() + at + key.size(), "%d", &count);
  return count;
}

// Seed 17 on the plant's floor: captain 0 presses X at tick 20 while his
// start tufflets are still coming to him, so that only the few already
// with him leave (free, 1) and the rest go on into his formation, and
// holds it: at the 36th tick of the hold he lies down as a pellet (23),
// alive. His formation ends on that tick: its eight leave it, and for
// the next two seconds only captain 1's ten are in a formation.
TEST_F(FloaterBossFamilyRun, TheSquadLeavesTheFormationOfACaptainLyingDownAsAPelletAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kPlantCaveInfo);
  writeDisc(builder);
  constexpr unsigned kTicks = 200, kPress = 20;
  test_support::ReplayLogBuilder b;
  b.seed = 17;
  b.flags = 1;
  b.start_mode = 1;
  b.stage = 0;
  b.captains = 2;
  for (unsigned t = 0; t < kTicks; ++t) {
    std::array<std::uint8_t, 48> record{};
    if (t >= kPress && t < kPress + 60) record[1] = 0x04;  // X
    b.add_record(record);
  }
  const RecordedRun recording =
      recordPadRun(b.build(), "floater-boss-families-captain-lies-17.iso", "floater-boss-family-pads-captain-lies-17.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 190u);

  EXPECT_EQ(captainStates(lines, 0), (std::vector<int>{kWalk, 23}));
  const std::string* lying = firstIn(lines, 0, 23);
  ASSERT_NE(lying, nullptr);
  const unsigned down = test_support::trace_tick(*lying);
  EXPECT_EQ(down, 55u);
  const std::string before = test_support::trace_line_at(lines, down - 1);
  EXPECT_EQ(working(before, 0), 18) << before;
  EXPECT_EQ(working(before, 1) + working(before, 5), 2) << "the two that left at X: " << before;
  EXPECT_EQ(working(*lying, 0), 10) << *lying;
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    if (tick < down) continue;
    EXPECT_EQ(captain(line, 0).state, 23) << line;
    if (tick < down + 60) {
      EXPECT_EQ(working(line, 0), 10) << line;
    }
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "be990e86f52ecb10 x196") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
