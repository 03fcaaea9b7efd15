// The treasure runners and the Queen through the real program: on the
// synthetic boot disc with the families' files, a versus stage whose cave
// info puts them on the fixed spots, which lie by the captains' starts,
// lets the cave generator place them on the generated floor. One floor
// holds the fire and electric runners and the bomb runner, another the
// Queen, the bomb runner and the Hanachirashi; the Queen's Babies are born
// on it; on one disc the Queen's body takes the tufflets thrown at it, on
// others the Hanachirashi's, which falls under those that cling to it;
// on two the fire and the electric runner are frail enough for the
// squad's blows to kill them; on others the water or the gas runner
// strikes the red squad with its element or is killed. A
// pad script walks captain 0 about the floor or throws his squad at the
// Queen or the Hanachirashi. On a challenge course over the same floor
// that starts ten purple leaves, the captain walks to the Hanachirashi,
// which flies low there, and throws them at it. With captain 1 stepping
// aside at his start the Babies' fights draw their chances in another
// order, and a beaten Baby drops honey. The world digest carries the
// enemies' count, hash and states, the captains' life and state, the
// pellets and the honey drops: every digest line is the same in two runs
// and in the replay of a recorded run, and the same as the golden.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;

// One floor of six rooms whose fixed spots (type 6, weight 1 a member)
// take the fire runner, the bomb runner and the electric runner.
constexpr const char* kRunnerCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 5\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nFireOtakara 1 6\r\nBombOtakara 1 6\r\nElecOtakara 1 6\r\n0\r\n0\r\n";

// The same floor with the Queen, the bomb runner and the Hanachirashi.
constexpr const char* kQueenCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 5\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nQueen 1 6\r\nBombOtakara 1 6\r\nHanachirashi 1 6\r\n0\r\n0\r\n";

// The Queen's block of the family table with life 200 that never
// recovers (fp31 0, not 1% a frame) and births 10 s apart (fp02; the
// default disc's are 1 s).
constexpr const char* kSlowQueenParms =
    "_eof\nfp00 4 100.0\nfp06 4 150.0\nfp09 4 100.0\nfp14 4 100.0\nfp31 4 0.0\nip01 4 3\nip03 4 3\nip05 4 3\nip07 4 3\n_eof\nfp01 4 3.0\nfp02 4 10.0\n_eof\n";

// The runners' block of the family table with life 50 that never recovers
// (fp31 0) and a shake-off at the second hit.
constexpr const char* kShakyRunnerParms =
    "_eof\nfp00 4 50.0\nfp09 4 200.0\nfp12 4 200.0\nfp31 4 0.0\nip01 4 1\nip03 4 1\nip05 4 1\nip07 4 1\n_eof\n"
    "fp01 4 100.0\n_eof\n";

// The runners' floor with the electric runner by captain 0's start.
constexpr const char* kElecCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 5\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nElecOtakara 1 6\r\nBombOtakara 1 6\r\nFireOtakara 1 6\r\n0\r\n0\r\n";

// The Hanachirashi's collision text as the families' disc has it, and
// with its body taking the tufflets thrown at it.
constexpr const char* kHanaColl = "1 30.0 root ____ 0.0 0.0 0.0 0 0\n0 20.0 body ____ 0.0 0.0 0.0 0 0\n";
constexpr const char* kStickyHanaColl = "1 30.0 root ____ 0.0 0.0 0.0 0 0\n0 20.0 body s___ 0.0 0.0 0.0 0 0\n";
// The Hanachirashi's block with life 40 that never recovers.
constexpr const char* kFrailHanaParms = "_eof\nfp00 4 40.0\nfp22 4 150.0\nfp31 4 0.0\n_eof\n_eof\n";
// The same with life 100 and a fall count (ip01) of 2.
constexpr const char* kFallingHanaParms = "_eof\nfp00 4 100.0\nfp22 4 150.0\nfp31 4 0.0\n_eof\nip01 4 2\n_eof\n";
// And with life 70.
constexpr const char* kGroundedHanaParms = "_eof\nfp00 4 70.0\nfp22 4 150.0\nfp31 4 0.0\n_eof\nip01 4 2\n_eof\n";
// With life 100 and the family's own fall count (10).
constexpr const char* kSturdyHanaParms = "_eof\nfp00 4 100.0\nfp22 4 150.0\nfp31 4 0.0\n_eof\n_eof\n";

// The runners' floor with the Hanachirashi by captain 0's start.
constexpr const char* kHanaCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 5\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nHanachirashi 1 6\r\nFireOtakara 1 6\r\nElecOtakara 1 6\r\n0\r\n0\r\n";

// A captain's fields on a world line: his position over the ground, his
// life (float bits) and state.
struct Captain {
  float x = 0.0f, z = 0.0f;
  std::string life;
  int state = -1;
};

float floatOf(const char* bits) {
  const std::uint32_t u = static_cast<std::uint32_t>(std::strtoul(bits, nullptr, 16));
  float f = 0.0f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

class RunnerQueenFamilyRun : public test_support::GameRunTest {
 protected:
  RunnerQueenFamilyRun() : GameRunTest("runner-queen-families-e2e") {}
  void SetUp() override {}

  // A recorded run of `script` on a disc whose caves hold `caveInfo`, its
  // status and problem lines checked; its world lines.
  std::vector<std::string> play(const char* caveInfo, const std::vector<std::uint8_t>& script, const char* disc,
                                const char* pads, RecordedRun& recording) {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(caveInfo);
    writeDisc(builder);
    recording = recordPadRun(script, disc, pads);
    const ProcessResult& recorded = recording.result;
    EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
    EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
    return worldLines(recorded.out);
  }

  // The families' disc with `caveInfo` as the caves' cave info, on which
  // the Queen's body and the runners' take the tufflets thrown at them.
  static test_support::DiscImageBuilder stickyDisc(const std::string& caveInfo, const char* folder = "Queen",
                                                   const char* parms = kSlowQueenParms,
                                                   const char* hanaColl = kHanaColl) {
    const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
    test_support::DiscImageBuilder builder = test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt"});
    for (auto& [path, bytes] : test_support::enemy_family_files_with(
             folder, parms,
             {{"Queen", "1 60.0 root ____ 0.0 30.0 0.0 0 0\n0 50.0 bod1 s___ 0.0 30.0 0.0 0 0\n"},
              {"Otakara", "1 20.0 root ____ 0.0 0.0 0.0 0 0\n0 10.0 body s___ 0.0 0.0 0.0 0 0\n"},
              {"Hanachirashi", hanaColl}})) {
      builder.add_file(path, std::move(bytes));
    }
    builder.add_file(caveInfoPath, std::vector<std::uint8_t>(caveInfo.begin(), caveInfo.end()));
    return builder;
  }

  static Captain captain(const std::string& line, int index) {
    Captain c;
    const std::string key = " navi " + std::to_string(index) + " ";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return c;
    char x[16] = "", z[16] = "", life[16] = "";
    int alive = 0;
    std::sscanf(line.c_str() + at + key.size(), "%15s %*s %15s %15s %d %d", x, z, life, &alive, &c.state);
    c.x = floatOf(x);
    c.z = floatOf(z);
    c.life = life;
    return c;
  }
  // The states of every enemy of `type` on a line, in manager order.
  static std::vector<std::string> statesOf(const std::string& line, const std::string& type) {
    std::vector<std::string> states;
    const std::string enemies = test_support::trace_enemies(line);
    const std::string key = " " + type + ":";
    for (std::size_t at = enemies.find(key); at != std::string::npos; at = enemies.find(key, at + 1)) {
      const std::size_t from = at + key.size();
      const std::size_t end = enemies.find(' ', from);
      states.push_back(enemies.substr(from, end == std::string::npos ? std::string::npos : end - from));
    }
    return states;
  }
  // The first line at or after tick `from` on which some enemy of `type`
  // is in `state`, or null.
  static const std::string* firstWith(const std::vector<std::string>& lines, const std::string& type,
                                      const std::string& state, unsigned from = 0) {
    for (const std::string& line : lines) {
      if (test_support::trace_tick(line) < from) continue;
      for (const std::string& s : statesOf(line, type)) {
        if (s == state) return &line;
      }
    }
    return nullptr;
  }
  // A pellet's fields on a line by its code ("p3000000"): its position
  // over the ground; false without it.
  static bool pellet(const std::string& line, const std::string& code, float& x, float& z) {
    const std::size_t at = line.find(" " + code + "/");
    if (at == std::string::npos) return false;
    char bx[16] = "", bz[16] = "";
    if (std::sscanf(line.c_str() + at + code.size() + 2, "%8[0-9a-f]/%*8[0-9a-f]/%8[0-9a-f]", bx, bz) != 2) return false;
    x = floatOf(bx);
    z = floatOf(bz);
    return true;
  }
};

// The captain's states on the world line.
constexpr int kWalk = 0;
constexpr int kFlick = 12;
constexpr int kDamaged = 13;
constexpr int kPressed = 14;
constexpr int kKokeDamage = 16;

// Seed 457 lays the floor out with the fire runner by captain 0's start,
// beside his side's marble, and the bomb runner a way off, facing away from
// him. He walks straight into the bomb runner and stands.
TEST_F(RunnerQueenFamilyRun, TheFireRunnerTakesTheMarbleAndTheBombRunnersBombBlowsUpTheSquadAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  const std::vector<std::string> lines = play(kRunnerCaveInfo, test_support::pad_hold_script(457, 400, {{0, 40, 125, 84, -54}}),
                                              "runner-families.iso", "runner-family-pads.qsnl", recording);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 250u);

  // On the floor from the first world tick: the bomb runner (93) waits
  // with its bomb (36) on its back, the fire (59) and electric (62)
  // runners wait.
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 4 ", 0), 0u) << first;
  EXPECT_NE(first.find(" 36:wait 59:wait 62:wait 93:bombturn"), std::string::npos) << first;

  // The fire runner runs to captain 0's marble, picks it up (take) and runs
  // off with it (itemmove), then stands and turns away from him as he
  // comes (itemwait, itemturn): the marble leaves its place at his start
  // as it is taken and is carried off, nobody carrying it but the runner.
  const std::vector<std::string> fire = test_support::enemy_state_trace(lines, "59");
  ASSERT_GE(fire.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(fire.begin(), fire.begin() + 5),
            (std::vector<std::string>{"wait", "take", "itemmove", "itemwait", "itemturn"}));
  float x0 = 0.0f, z0 = 0.0f;
  ASSERT_TRUE(pellet(lines.front(), "p3000000", x0, z0)) << lines.front();
  EXPECT_EQ(x0, 1910.0f);
  EXPECT_EQ(z0, 1300.0f);
  for (const std::string& line : lines) {
    float x = 0.0f, z = 0.0f;
    ASSERT_TRUE(pellet(line, "p3000000", x, z)) << line;
    if (test_support::enemy_state_on(line, "59") == "itemwait") {
      EXPECT_GT((x - x0) * (x - x0) + (z - z0) * (z - z0), 20.0f * 20.0f) << "carried off: " << line;
    }
  }
  EXPECT_NE(lines.back().find(" p3000000/"), std::string::npos);
  // The electric runner, far from everyone, only waits.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "62"), (std::vector<std::string>{"wait"}));

  // Captain 0 bumps into the bomb runner from behind: it turns to him
  // (bombdrop) and runs at him (bombflick), in turn; after 1.5 s of that
  // its bomb is lit (bomb) and counts down, and blows up at tick 283. The
  // bomb gone, the runner is gone with it on the same tick; the blast
  // throws captain 0 (flick) and takes all ten of his tufflets within 15
  // ticks, and with them his side of the match, which ends there.
  const std::vector<std::string> bomber = test_support::enemy_state_trace(lines, "93");
  ASSERT_GE(bomber.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(bomber.begin(), bomber.begin() + 4),
            (std::vector<std::string>{"bombturn", "bombdrop", "bombflick", "bombdrop"}));
  EXPECT_EQ(test_support::enemy_state_trace(lines, "36"), (std::vector<std::string>{"wait", "bomb"}));
  const std::string* lit = nullptr;
  unsigned blast = 0;
  for (const std::string& line : lines) {
    const std::string enemies = test_support::trace_enemies(line);
    if (lit == nullptr && enemies.find(" 36:bomb") != std::string::npos) lit = &line;
    if (lit != nullptr && blast == 0 && test_support::enemy_count(enemies, "36") == 0) {
      blast = test_support::trace_tick(line);
      EXPECT_EQ(test_support::enemy_count(enemies, "93"), 0) << line;
      EXPECT_EQ(captain(line, 0).state, kFlick) << line;
    }
  }
  ASSERT_NE(lit, nullptr);
  const std::string bomberLit = test_support::enemy_state_on(*lit, "93");
  EXPECT_TRUE(bomberLit == "bombflick" || bomberLit == "bombdrop") << *lit;
  EXPECT_GE(test_support::trace_tick(*lit), 170u);
  EXPECT_EQ(blast, 283u);
  for (const std::string& line : lines) {
    if (test_support::trace_tick(line) <= blast) {
      EXPECT_EQ(test_support::trace_tuffs(line), 20) << line;
    }
  }
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 10);
  EXPECT_LE(test_support::trace_tick(lines.back()), blast + 20);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "4a69df1d94dadae2 x295") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 94 lays the floor out with the Queen by captain 0's start and the
// Hanachirashi a way off. Captain 0 lets his squad go and walks about the
// floor.
TEST_F(RunnerQueenFamilyRun, TheQueensBabiesBiteTheCaptainAndTheSquadAndAreBeatenAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  const std::vector<std::string> lines = play(kQueenCaveInfo, test_support::floor_walk_script(94, 1200),
                                              "queen-families.iso", "queen-family-pads.qsnl", recording);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 1150u);

  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 4 ", 0), 0u) << first;
  EXPECT_NE(first.find(" 55:wait 30:wait 36:wait 93:bombturn"), std::string::npos) << first;

  // The Queen (30) waits and gives birth (born) in turn, a second apart,
  // and in each birth one Baby (31) comes out of it, first in its own born
  // state (it may take a beaten Baby's place in the manager); nothing
  // else is born.
  const std::vector<std::string> queen = test_support::enemy_state_trace(lines, "30");
  ASSERT_GE(queen.size(), 10u);
  for (std::size_t i = 0; i < queen.size(); ++i) {
    EXPECT_EQ(queen[i], i % 2 == 0 ? "wait" : "born") << i;
  }
  int babies = 0;
  int births = 0;
  int deaths = 0;
  for (const std::string& line : lines) {
    const std::vector<std::string> now = statesOf(line, "31");
    const int count = static_cast<int>(now.size());
    if (count > babies) {
      EXPECT_EQ(count, babies + 1) << line;
      EXPECT_EQ(test_support::enemy_state_on(line, "30"), "born") << line;
      bool newborn = false;
      for (const std::string& state : now) newborn = newborn || state == "born";
      EXPECT_TRUE(newborn) << line;
      ++births;
    }
    if (count < babies) ++deaths;
    babies = count;
  }
  EXPECT_EQ(births, deaths + babies);
  EXPECT_GE(births, 15);

  // The Babies walk at what they see (move) and bite (attack). Their bites
  // land: the first tufflet is lost while a Baby bites, and captain 0 is
  // hurt (damaged, his life 100 down to 90) while one bites him.
  const std::string* biting = firstWith(lines, "31", "attack");
  ASSERT_NE(biting, nullptr);
  for (const std::string& line : lines) {
    if (test_support::trace_tuffs(line) == 20) continue;
    EXPECT_EQ(test_support::trace_tuffs(line), 19) << line;
    bool bites = false;
    for (const std::string& s : statesOf(line, "31")) bites = bites || s == "attack";
    EXPECT_TRUE(bites) << "a tufflet lost to a Baby's bite: " << line;
    break;
  }
  const std::string* hurt = nullptr;
  for (const std::string& line : lines) {
    if (captain(line, 0).state == kDamaged) {
      hurt = &line;
      break;
    }
  }
  ASSERT_NE(hurt, nullptr);
  EXPECT_EQ(captain(lines.front(), 0).life, "42c80000");
  EXPECT_EQ(captain(*hurt, 0).life, "42b40000");
  bool bitten = false;
  for (const std::string& s : statesOf(*hurt, "31")) bitten = bitten || s == "attack";
  EXPECT_TRUE(bitten) << *hurt;

  // The squad he let go fights the Babies: one is beaten (dead) at tick
  // 776 and is gone the next tick, leaving no carcass and, this time, no
  // honey.
  const std::string* dead = firstWith(lines, "31", "dead");
  ASSERT_NE(dead, nullptr);
  EXPECT_EQ(test_support::trace_tick(*dead), 776u);
  EXPECT_GE(deaths, 1);
  for (const std::string& line : lines) EXPECT_NE(line.find(" honey 0 "), std::string::npos) << line;

  // The Hanachirashi (55) waits and moves a little; the bomb runner, whom
  // nobody comes near, waits with its bomb.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "55"), (std::vector<std::string>{"wait", "move", "wait"}));
  EXPECT_EQ(test_support::enemy_state_trace(lines, "93"), (std::vector<std::string>{"bombturn"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "d8f5cb8efdec1b4e x1196") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Captain 0's walk on seed 179's floor, with captain 1 turning and
// stepping to his right (the stick full right, ticks 40 to 47) at his
// start: the random draws the Babies' fights take come in another order,
// and a Baby beaten at 207 drops honey (a chance of 0.2 each).
TEST_F(RunnerQueenFamilyRun, ABeatenBabyDropsHoneyAlikeInTwoRunsAndInTheReplay) {
  test_support::ReplayLogBuilder log = test_support::floor_walk_log(179, 640);
  for (unsigned t = 40; t < 48; ++t) log.records[t][14] = 100;
  RecordedRun recording;
  const std::vector<std::string> lines =
      play(kQueenCaveInfo, log.build(), "queen-honey.iso", "queen-honey-pads.qsnl", recording);
  if (HasFailure()) return;
  const std::vector<std::string> foes = test_support::trace_lines(recording.result.out, "foe tick ");
  ASSERT_GE(lines.size(), 630u);

  // The free squad fights the Babies (31): the first in the manager's
  // order is struck to a life of 5 at 113 and heals a point every five
  // ticks, is struck down to 2 at 175 and heals again; biting (attack),
  // it is struck to a life of 0 at 204, and dies
  // (dead) when its bite is over, at 207, the first Baby beaten; it is
  // gone at 227 (two left).
  EXPECT_EQ(test_support::hurt_lives(test_support::trace_lines(recording.result.out, "hurt tick "), "31:0"),
            (std::vector<std::pair<unsigned, int>>{{113, 5}, {119, 6}, {124, 7}, {129, 8}, {134, 9},
                                                   {139, 10}, {144, 11}, {149, 12}, {154, 13}, {159, 14},
                                                   {164, 15}, {169, 16}, {174, 17}, {175, 2}, {179, 3},
                                                   {184, 4}, {189, 5}, {194, 6}, {199, 7}, {204, 0}}));
  const std::string* dead = firstWith(lines, "31", "dead");
  ASSERT_NE(dead, nullptr);
  EXPECT_EQ(test_support::trace_tick(*dead), 207u);
  test_support::FoeOn baby;
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 206), "31:0", &baby));
  EXPECT_EQ(baby.state, "attack");
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 207), "31:0", &baby));
  EXPECT_EQ(baby.state, "dead");
  EXPECT_EQ(statesOf(test_support::trace_line_at(lines, 226), "31").size(), 3u);
  EXPECT_EQ(statesOf(test_support::trace_line_at(lines, 227), "31").size(), 2u);

  // As it dies one drop of honey is born, yellow (colour 0), thrown up
  // (falling, state 0), in the first slot; none before. It lands (bounce,
  // 1) at 221 and lies there to the end: the only drop of the run.
  const auto honey = [](const std::string& line) {
    const std::size_t at = line.find(" honey ");
    if (at == std::string::npos) return std::string();
    const std::string field = line.substr(at, line.find(" radar ", at) - at);
    int drops = -1;
    int hashEnd = 0;
    if (std::sscanf(field.c_str(), " honey %d %*x%n", &drops, &hashEnd) != 1 || hashEnd == 0) return field;
    return " honey " + std::to_string(drops) + field.substr(static_cast<std::size_t>(hashEnd));
  };
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    const char* expected = tick < 207 ? " honey 0" : tick < 221 ? " honey 1 d0/0/0" : " honey 1 d0/0/1";
    ASSERT_EQ(honey(line), expected) << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "83982a20aa1dcc48 x636") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The captain's pad for the throws: from tick `pull` to `side` the cursor
// is pulled from 50 in front of him (+z) to behind him, and for two ticks
// more to his left, onto the enemy by his start; then A every 30 ticks
// from tick `first` (the throw takes two presses' time), ten throws in all.
std::vector<std::uint8_t> throw_script(std::uint32_t seed, unsigned ticks, unsigned pull, unsigned side,
                                       unsigned first) {
  test_support::ReplayLogBuilder b;
  b.seed = seed;
  b.flags = 1;
  b.start_mode = 1;
  b.stage = 0;
  b.captains = 2;
  for (unsigned t = 0; t < ticks; ++t) {
    std::array<std::uint8_t, 48> record{};
    if (t >= pull && t < side) record[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(-30));
    if (t >= side && t < side + 2) record[2] = 30;
    if (t >= first && t < first + 298 && (t - first) % 30 < 3) record[1] = 0x01;  // A
    b.add_record(record);
  }
  return b.build();
}

// Seed 457 lays the floor out with the Queen by captain 0's start. On this
// disc her body takes the tufflets thrown at it, she has life 100 that
// never recovers, shakes them off after three hits, rolls within 100 of
// home and gives birth 10 s apart. Captain 0 throws his ten tufflets at her
// and stands.
TEST_F(RunnerQueenFamilyRun, TheQueenShakesOffTheTuffletsRollsOverTheCaptainAndIsBeatenAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  test_support::DiscImageBuilder builder = stickyDisc(kQueenCaveInfo);
  writeDisc(builder);
  recording = recordPadRun(throw_script(457, 1000, 36, 47, 55), "queen-roll.iso", "queen-roll-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 950u);

  // The tufflets thrown at her stick (damage) and at the third hit she
  // shakes them off (flick) and rolls (rolling) about her home until her
  // roll time is over, and waits again; at 10 s she gives birth and the Baby walks
  // at the squad; struck by the tufflets that jump at her again (damage),
  // she falls (dead) and is gone at the end of her death.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "30"),
            (std::vector<std::string>{"wait", "damage", "flick", "rolling", "wait", "born", "wait", "damage", "dead"}));
  // Her roll lands: it presses captain 0, standing at his start, twice
  // (state 14, his life 100 down to 90 and to 80), and crushes a tufflet at
  // tick 290, each while she rolls and nothing else attacks (no Baby yet).
  unsigned firstLoss = 0;
  int presses = 0;
  int was = kWalk;
  for (const std::string& line : lines) {
    const Captain c = captain(line, 0);
    if (c.state == kPressed && was != kPressed) {
      ++presses;
      EXPECT_EQ(test_support::enemy_state_on(line, "30"), "rolling") << line;
      EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(line), "31"), 0) << line;
      EXPECT_EQ(c.life, presses == 1 ? "42b40000" : "42a00000") << line;
    }
    was = c.state;
    if (firstLoss == 0 && test_support::trace_tuffs(line) < 20) {
      firstLoss = test_support::trace_tick(line);
      EXPECT_EQ(test_support::trace_tuffs(line), 19) << line;
      EXPECT_EQ(test_support::enemy_state_on(line, "30"), "rolling") << line;
      EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(line), "31"), 0) << line;
    }
  }
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(firstLoss, 290u);
  // Her first Baby is born at tick 440 or later, and bites tufflets and
  // once captain 0 (his life down to 70).
  EXPECT_EQ(captain(lines.back(), 0).life, "428c0000");
  const std::string* born = firstWith(lines, "31", "born");
  ASSERT_NE(born, nullptr);
  EXPECT_GE(test_support::trace_tick(*born), 440u);
  EXPECT_NE(firstWith(lines, "31", "attack"), nullptr);
  // Dead from tick 660, she leaves her carcass (a pellet of the carcass
  // list, "p1...") on the floor by her home while she dies, and is gone
  // at 831.
  const std::string* dead = firstWith(lines, "30", "dead");
  ASSERT_NE(dead, nullptr);
  EXPECT_EQ(test_support::trace_tick(*dead), 660u);
  const std::string* carcass = nullptr;
  for (const std::string& line : lines) {
    if (line.find(" p1") != std::string::npos) {
      carcass = &line;
      break;
    }
  }
  ASSERT_NE(carcass, nullptr);
  EXPECT_EQ(test_support::enemy_state_on(*carcass, "30"), "dead") << *carcass;
  unsigned gone = 0;
  for (const std::string& line : lines) {
    if (gone == 0 && test_support::trace_tick(line) > 660 &&
        test_support::enemy_count(test_support::trace_enemies(line), "30") == 0) {
      gone = test_support::trace_tick(line);
    }
  }
  EXPECT_EQ(gone, 831u);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "49840c05996209f4 x996") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The Queen's block as the sticky disc's, with births 100 s apart (fp02):
// none is due in a run of a minute.
constexpr const char* kSleepyQueenParms =
    "_eof\nfp00 4 100.0\nfp06 4 150.0\nfp09 4 100.0\nfp14 4 100.0\nfp31 4 0.0\nip01 4 3\nip03 4 3\nip05 4 3\nip07 4 3\n_eof\nfp01 4 3.0\nfp02 4 100.0\n_eof\n";

// Seed 28 lays the floor out with the Queen by captain 0's start. On this
// disc her body takes the tufflets thrown at it and no birth is due for
// 100 s. Captain 0 stands with his squad for half a minute, and then throws
// his ten tufflets at her.
TEST_F(RunnerQueenFamilyRun, TheQueenFallsAsleepAndAThrownTuffletWakesHerAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  test_support::DiscImageBuilder builder = stickyDisc(kQueenCaveInfo, "Queen", kSleepyQueenParms);
  writeDisc(builder);
  recording = recordPadRun(throw_script(28, 1150, 36, 47, 960), "queen-sleep.iso", "queen-sleep-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 1140u);
  const std::vector<std::string> hurt = test_support::trace_lines(recorded.out, "hurt tick ");
  const std::vector<std::string> stuck = test_support::trace_lines(recorded.out, "cling tick ");

  // She waits; with no birth due she falls asleep once 30 s of it (900
  // ticks) are over, at the end of her wait motion then (tick 925), and no
  // Baby is ever born. Woken by the
  // tufflets clinging to her she takes their blows (damage), shakes them
  // off at the third (flick) and rolls.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "30"),
            (std::vector<std::string>{"wait", "sleep", "damage", "flick", "rolling"}));
  const std::string* asleep = firstWith(lines, "30", "sleep");
  ASSERT_NE(asleep, nullptr);
  EXPECT_EQ(test_support::trace_tick(*asleep), 925u);
  for (const std::string& line : lines) {
    ASSERT_EQ(test_support::enemy_count(test_support::trace_enemies(line), "31"), 0) << line;
  }
  // The first tufflet clings to her at tick 1000 while she sleeps; its blow
  // at 1022 takes a tenth of what it takes of her awake (100 down to 98.5;
  // the hurt line rounds down), and she sleeps on to the end of her sleep
  // motion: she wakes at 1035 with two clinging. Awake, each blow takes 15
  // (83, 68, 53).
  unsigned clung = 0;
  for (const std::string& line : stuck) {
    if (clung == 0 && line.find(" 30:0/") != std::string::npos) clung = test_support::trace_tick(line);
  }
  EXPECT_EQ(clung, 1000u);
  EXPECT_EQ(test_support::hurt_lives(hurt, "30:0"),
            (std::vector<std::pair<unsigned, int>>{{1022, 98}, {1052, 83}, {1082, 68}, {1112, 53}}));
  EXPECT_EQ(test_support::enemy_state_on(test_support::trace_line_at(lines, 1022), "30"), "sleep");
  EXPECT_EQ(test_support::enemy_state_on(test_support::trace_line_at(lines, 1034), "30"), "sleep");
  EXPECT_EQ(test_support::enemy_state_on(test_support::trace_line_at(lines, 1035), "30"), "damage");
  EXPECT_NE(test_support::trace_line_at(stuck, 1035).find(" 30:0/2"), std::string::npos);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "5da7fb0227f86b32 x1146") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 457 lays the floor out with the electric runner by captain 0's
// start, beside his side's marble. On this disc the runner's body takes the
// tufflets thrown at it, and it has life 50 that never recovers and shakes
// them off at the second hit. Captain 0 throws his ten tufflets at it and
// stands.
TEST_F(RunnerQueenFamilyRun, TheElectricRunnerDropsTheMarbleAndItsDischargeTakesTheSquadAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  test_support::DiscImageBuilder builder = stickyDisc(kElecCaveInfo, "ElecOtakara", kShakyRunnerParms);
  writeDisc(builder);
  recording = recordPadRun(throw_script(457, 600, 40, 54, 60), "elec-runner.iso", "elec-runner-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 400u);

  // It takes the marble and carries it off; the tufflets thrown at it
  // stick and their hits use up the marble's treasure life, so it drops the
  // marble (itemdrop, tick 315) and runs and turns empty-handed; struck
  // again it discharges (flick, from tick 405): the ten tufflets on and
  // about it are lost at tick 424, while it discharges, and with them
  // captain 0's side of the match, which ends there.
  const std::vector<std::string> elec = test_support::enemy_state_trace(lines, "62");
  EXPECT_EQ(elec, (std::vector<std::string>{"wait", "take", "itemmove", "itemwait", "itemdrop", "move", "turn", "wait",
                                            "flick", "move"}));
  const std::string* drop = firstWith(lines, "62", "itemdrop");
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(test_support::trace_tick(*drop), 315u);
  const std::string* flick = firstWith(lines, "62", "flick");
  ASSERT_NE(flick, nullptr);
  EXPECT_EQ(test_support::trace_tick(*flick), 405u);
  unsigned loss = 0;
  for (const std::string& line : lines) {
    if (test_support::trace_tuffs(line) == 20) continue;
    loss = test_support::trace_tick(line);
    EXPECT_EQ(test_support::trace_tuffs(line), 10) << line;
    EXPECT_EQ(test_support::enemy_state_on(line, "62"), "flick") << line;
    break;
  }
  EXPECT_EQ(loss, 424u);
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 10);
  EXPECT_LE(test_support::trace_tick(lines.back()), loss + 20);
  // The marble lies on the floor again after the drop, away from its
  // place at captain 0's start.
  float x = 0.0f, z = 0.0f;
  ASSERT_TRUE(pellet(lines.back(), "p3000000", x, z)) << lines.back();
  EXPECT_GT((x - 1910.0f) * (x - 1910.0f) + (z - 1300.0f) * (z - 1300.0f), 20.0f * 20.0f);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "206707442d954b79 x422") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 457 lays the floor out with the fire runner by captain 0's start,
// beside his side's marble. On this disc the runner's body takes the
// tufflets thrown at it, and it has life 50 that never recovers and shakes
// them off at the second hit. Captain 0 throws his ten tufflets at it and
// stands.
TEST_F(RunnerQueenFamilyRun, TheFireRunnersDischargeShakesOffTheSquadAndBurnsNoRedTuffletAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  test_support::DiscImageBuilder builder = stickyDisc(kRunnerCaveInfo, "FireOtakara", kShakyRunnerParms);
  writeDisc(builder);
  recording = recordPadRun(throw_script(457, 600, 40, 54, 60), "fire-runner.iso", "fire-runner-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 400u);
  const std::vector<std::string> hurt = test_support::trace_lines(recorded.out, "hurt tick ");
  const std::vector<std::string> stuck = test_support::trace_lines(recorded.out, "cling tick ");

  // As the electric runner on its floor, it takes the marble, drops it as
  // the clinging tufflets use up its treasure life (itemdrop, shaking off
  // the eight on it), and runs and turns empty-handed; the two that cling
  // to it then bring its life from 50 to 35 and 20, and it discharges
  // (flick, from tick 405 to 424), then goes back for the marble.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "59"),
            (std::vector<std::string>{"wait", "take", "itemmove", "itemwait", "itemdrop", "move", "turn", "wait", "flick",
                                      "move", "take", "itemmove", "itemturn", "itemwait", "itemturn", "itemwait"}));
  EXPECT_EQ(test_support::hurt_lives(hurt, "59:0"), (std::vector<std::pair<unsigned, int>>{{369, 35}, {399, 20}}));
  const std::string* flick = firstWith(lines, "59", "flick");
  ASSERT_NE(flick, nullptr);
  EXPECT_EQ(test_support::trace_tick(*flick), 405u);
  EXPECT_EQ(test_support::enemy_state_on(test_support::trace_line_at(lines, 424), "59"), "flick");
  EXPECT_EQ(test_support::enemy_state_on(test_support::trace_line_at(lines, 425), "59"), "move");
  // The discharge's shake-off throws the two clinging to it off at tick
  // 418, in the flick; nothing clings after it.
  EXPECT_NE(test_support::trace_line_at(stuck, 417).find(" 59:0/2"), std::string::npos);
  ASSERT_FALSE(stuck.empty());
  EXPECT_EQ(test_support::trace_tick(stuck.back()), 417u);
  // Its fire burns no red tufflet, where the electric runner's shock takes
  // all ten: captain 0's squad (red) and captain 0 come through it whole.
  for (const std::string& line : lines) {
    ASSERT_EQ(test_support::trace_tuffs(line), 20) << line;
    ASSERT_EQ(captain(line, 0).life, "42c80000") << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "5f9c21398a34bf49 x596") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The runners' block as above but with life 20: the two hits that bring a
// runner of life 50 to 20 kill this one.
constexpr const char* kFrailRunnerParms =
    "_eof\nfp00 4 20.0\nfp09 4 200.0\nfp12 4 200.0\nfp31 4 0.0\nip01 4 1\nip03 4 1\nip05 4 1\nip07 4 1\n_eof\n"
    "fp01 4 100.0\n_eof\n";

// Seed 457 lays the floor out with the fire runner (on the first floor) or
// the electric runner (on its own) by captain 0's start, beside his side's
// marble; the runner has life 20 that never recovers. Captain 0 throws his
// ten tufflets at it and stands, as in the two runs before.
TEST_F(RunnerQueenFamilyRun, TheFireAndElectricRunnersDropTheMarbleAndAreKilledIntoCarcassesAlikeInTwoRunsAndInTheReplay) {
  struct Kind {
    const char* caveInfo;
    const char* folder;
    const char* type;
    const char* disc;
    const char* pads;
    const char* golden;
  };
  for (const Kind& kind : {Kind{kRunnerCaveInfo, "FireOtakara", "59", "fire-runner-killed.iso",
                                "fire-runner-killed-pads.qsnl", "60dab8bd9bb1f38f x596"},
                           Kind{kElecCaveInfo, "ElecOtakara", "62", "elec-runner-killed.iso",
                                "elec-runner-killed-pads.qsnl", "7f4efef2ad25b327 x596"}}) {
    SCOPED_TRACE(kind.folder);
    RecordedRun recording;
    test_support::DiscImageBuilder builder = stickyDisc(kind.caveInfo, kind.folder, kFrailRunnerParms);
    writeDisc(builder);
    recording = recordPadRun(throw_script(457, 600, 40, 54, 60), kind.disc, kind.pads);
    const ProcessResult& recorded = recording.result;
    EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
    EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
    const std::vector<std::string> lines = worldLines(recorded.out);
    if (recorded.exit_code != 0 || !test_support::problem_lines(recorded.err).empty()) continue;
    ASSERT_GE(lines.size(), 400u);
    const std::vector<std::string> hurt = test_support::trace_lines(recorded.out, "hurt tick ");
    const std::string foe = std::string(kind.type) + ":0";

    // It takes the marble and drops it as the clinging tufflets use up its
    // treasure life, and runs and turns empty-handed; the two that cling
    // to it then bring its life from 20 to 5 and 0, and it dies (dead) at
    // the end of its wait, before any discharge: the squad comes through
    // whole.
    EXPECT_EQ(test_support::enemy_state_trace(lines, kind.type),
              (std::vector<std::string>{"wait", "take", "itemmove", "itemwait", "itemdrop", "move", "turn", "wait",
                                        "dead"}));
    EXPECT_EQ(test_support::hurt_lives(hurt, foe), (std::vector<std::pair<unsigned, int>>{{369, 5}, {399, 0}}));
    const std::string* dead = firstWith(lines, kind.type, "dead");
    ASSERT_NE(dead, nullptr);
    const unsigned died = test_support::trace_tick(*dead);
    EXPECT_EQ(died, 405u);
    for (const std::string& line : lines) ASSERT_EQ(test_support::trace_tuffs(line), 20) << line;

    // Where it died it leaves its carcass (a pellet of kind 1) 10 ticks
    // later, and none before; the marble it dropped lies beside it, away
    // from its place at captain 0's start. At the end of its death motion
    // it is gone from the floor (tick 579).
    test_support::FoeOn lay;
    for (const std::string& line : test_support::trace_lines(recorded.out, "foe tick ")) {
      if (test_support::foe_on(line, foe, &lay) && lay.state == "dead") break;
    }
    EXPECT_EQ(lay.state, "dead");
    unsigned carcass = 0;
    float x = 0.0f, z = 0.0f;
    for (const std::string& line : lines) {
      if (carcass == 0 && test_support::carcass_at(line, &x, &z)) carcass = test_support::trace_tick(line);
    }
    EXPECT_EQ(carcass, died + 10);
    EXPECT_NEAR(x, static_cast<float>(lay.x), 15.0f);
    EXPECT_NEAR(z, static_cast<float>(lay.z), 15.0f);
    float mx = 0.0f, mz = 0.0f;
    ASSERT_TRUE(pellet(lines.back(), "p3000000", mx, mz)) << lines.back();
    EXPECT_GT((mx - 1910.0f) * (mx - 1910.0f) + (mz - 1300.0f) * (mz - 1300.0f), 20.0f * 20.0f);
    EXPECT_LT((mx - x) * (mx - x) + (mz - z) * (mz - z), 30.0f * 30.0f);
    unsigned gone = 0;
    for (const std::string& line : lines) {
      if (gone == 0 && test_support::enemy_count(test_support::trace_enemies(line), kind.type) == 0) {
        gone = test_support::trace_tick(line);
      }
    }
    EXPECT_EQ(gone, 579u);

    // Self-generated: the run's digests as this simulation first gave them.
    EXPECT_EQ(foldedLines(lines), kind.golden) << "the golden digests";
    expectAlikeAgainAndInReplay(recording, lines);
  }
}

// Seed 7 lays the floor out with the Hanachirashi by captain 0's start.
// He stands there with his squad.
// The floor of kHanaCaveInfo with the Hanachirashi listed last: seed 7
// then puts it on the spot beside captain 0's start. Captain 0 stands,
// but for a step to his right (ticks 130 to 135) into the way of its
// first blow.
constexpr const char* kHanaBlowCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 5\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nFireOtakara 1 6\r\nElecOtakara 1 6\r\nHanachirashi 1 6\r\n0\r\n0\r\n";

TEST_F(RunnerQueenFamilyRun, TheHanachirashiBlowsTheCaptainAndHisSquadAboutAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  const std::vector<std::string> lines =
      play(kHanaBlowCaveInfo, test_support::pad_hold_script(7, 520, {{0, 130, 136, 50, 0}}), "hana-blow.iso", "hana-blow-pads.qsnl", recording);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 500u);

  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 3 ", 0), 0u) << first;
  EXPECT_NE(first.find(" 55:wait 59:wait 62:wait"), std::string::npos) << first;
  // It floats up, waits and wanders (move), sees the squad, closes in
  // (chase) and blows (attack); the blow lands, and it laughs (laugh),
  // waits, closes in again and blows again.
  const std::vector<std::string> hana = test_support::enemy_state_trace(lines, "55");
  ASSERT_GE(hana.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(hana.begin(), hana.begin() + 12),
            (std::vector<std::string>{"wait", "move", "chase", "attack", "laugh", "wait", "chase", "attack", "laugh", "wait",
                                      "chase", "attack"}));
  // Its first blow throws captain 0 (flick) at tick 154; the second at him
  // where he fell knocks him down hurt (koke damage, his life 100 down to
  // 90) and blows three of his tufflets out of his squad (free), all of
  // which had followed him (formation) from tick 30 until then.
  const std::string* thrown = nullptr;
  const std::string* hurt = nullptr;
  for (const std::string& line : lines) {
    if (thrown == nullptr && captain(line, 0).state == kFlick) thrown = &line;
    if (hurt == nullptr && captain(line, 0).life != "42c80000") hurt = &line;
  }
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(test_support::trace_tick(*thrown), 154u);
  EXPECT_EQ(test_support::enemy_state_on(*thrown, "55"), "attack") << *thrown;
  ASSERT_NE(hurt, nullptr);
  EXPECT_EQ(captain(*hurt, 0).life, "42b40000");
  EXPECT_EQ(captain(*hurt, 0).state, kKokeDamage) << *hurt;
  EXPECT_NE(hurt->find(" work 0=17 1=3 "), std::string::npos) << *hurt;
  EXPECT_EQ(test_support::enemy_state_on(*hurt, "55"), "attack") << *hurt;
  for (const std::string& line : lines) {
    if (test_support::trace_tick(line) >= 154) break;
    if (test_support::trace_tick(line) < 30) continue;
    EXPECT_NE(line.find(" work 0=20 "), std::string::npos) << line;
  }
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 20);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "c62b4c20cfd8e07d x516") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 28 lays the floor out with the Hanachirashi by captain 0's start,
// on a disc whose Hanachirashi's body takes the tufflets thrown at it,
// with life 40 that never recovers. Captain 0 throws his tufflets at it
// from his start.
TEST_F(RunnerQueenFamilyRun, TheHanachirashiIsBeatenByThrownTuffletsAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  test_support::DiscImageBuilder builder = stickyDisc(kHanaCaveInfo, "Hanachirashi", kFrailHanaParms, kStickyHanaColl);
  writeDisc(builder);
  recording = recordPadRun(throw_script(28, 300, 40, 54, 60), "hana-beaten.iso", "hana-beaten-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 280u);

  // Struck by the first tufflets that stick to it, it chases and blows
  // at the squad, and laughs; the hits of the rest bring it down (dead) at
  // tick 185, and it is gone at 235, leaving nothing: the pellets on the
  // floor and the honey drops stay as they were.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "55"),
            (std::vector<std::string>{"wait", "move", "chase", "attack", "laugh", "dead"}));
  const std::string* dead = firstWith(lines, "55", "dead");
  ASSERT_NE(dead, nullptr);
  EXPECT_EQ(test_support::trace_tick(*dead), 185u);
  unsigned gone = 0;
  for (const std::string& line : lines) {
    if (gone == 0 && test_support::enemy_count(test_support::trace_enemies(line), "55") == 0) {
      gone = test_support::trace_tick(line);
    }
    EXPECT_NE(line.find(" pellets 7 "), std::string::npos) << line;
    EXPECT_NE(line.find(" honey 0 "), std::string::npos) << line;
  }
  EXPECT_EQ(gone, 235u);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "42dbc33d5e5e8180 x296") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The tufflets clinging to the Hanachirashi on a run's "cling tick" line
// of `tick` (0 on a tick without one).
int hanaClinging(const std::vector<std::string>& clings, unsigned tick) {
  const std::string line = test_support::trace_line_at(clings, tick);
  const std::size_t at = line.find(" 55:0/");
  return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 6);
}

// The Hanachirashi's state on a run's "foe tick" line of `tick` ("" when
// it is gone).
std::string hanaState(const std::vector<std::string>& foes, unsigned tick) {
  test_support::FoeOn on;
  return test_support::foe_on(test_support::trace_line_at(foes, tick), "55:0", &on) ? on.state : std::string();
}

// Seed 457 again, on a disc whose Hanachirashi's body takes the tufflets
// thrown at it, with life 100 that never recovers, that falls when two
// creatures cling to it: its family's fall count (ip01) is 2 here, not
// 10, since it shakes off what clings to it after 3 s in the air and the
// tufflets thrown one at a time never make ten. Captain 0 throws his
// tufflets at it from his start.
TEST_F(RunnerQueenFamilyRun, TheHanachirashiFallsUnderTheClingingTuffletsAndTakesOffAgainAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  test_support::DiscImageBuilder builder =
      stickyDisc(kHanaCaveInfo, "Hanachirashi", kFallingHanaParms, kStickyHanaColl);
  writeDisc(builder);
  recording = recordPadRun(throw_script(457, 420, 40, 54, 60), "hana-fall.iso", "hana-fall-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> clings = test_support::trace_lines(recorded.out, "cling tick ");
  const std::vector<std::string> hurts = test_support::trace_lines(recorded.out, "hurt tick ");
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 400u);

  // The first tufflet clings at tick 97 as it sets off after the squad;
  // the second at 121, and at once it falls (fall), lands (land) and sits
  // on the ground (ground) with three clinging; after its 3 s there it
  // shakes them off (groundflick), takes off (takeoff) and is back in the
  // air, where it chases the squad and blows at it.
  EXPECT_EQ(test_support::foe_state_trace(foes, "55:0"),
            (std::vector<std::string>{"wait", "move", "chase", "fall", "land", "ground", "groundflick", "takeoff",
                                      "wait", "chase", "attack", "laugh", "wait", "chase", "attack"}));
  EXPECT_EQ(hanaClinging(clings, 97), 1);
  EXPECT_EQ(hanaClinging(clings, 120), 1);
  EXPECT_EQ(hanaClinging(clings, 121), 2);
  EXPECT_EQ(hanaState(foes, 121), "chase");
  EXPECT_EQ(hanaState(foes, 122), "fall");
  EXPECT_EQ(hanaState(foes, 162), "land");
  EXPECT_EQ(hanaState(foes, 172), "ground");
  EXPECT_EQ(hanaClinging(clings, 271), 3);
  EXPECT_EQ(hanaState(foes, 272), "groundflick");
  EXPECT_EQ(hanaState(foes, 287), "takeoff");
  EXPECT_EQ(hanaState(foes, 302), "wait");
  // The shake-off on the ground throws the three off: none clings after
  // tick 277.
  EXPECT_EQ(test_support::trace_tick(clings.back()), 277u);
  // The tufflets strike it in the air (tick 119), as it falls (143) and
  // three times on the ground, each hit 15; it never heals. No tufflet is
  // lost.
  EXPECT_EQ(test_support::hurt_lives(hurts, "55:0"),
            (std::vector<std::pair<unsigned, int>>{{119, 85}, {143, 70}, {172, 55}, {229, 40}, {259, 25}}));
  for (unsigned tick : {172u, 229u, 259u}) EXPECT_EQ(hanaState(foes, tick), "ground") << tick;
  EXPECT_EQ(test_support::hurt_life(hurts.back(), "55:0"), 25);
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 20);
  EXPECT_EQ(test_support::trace_deaths(lines.back()), 0);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "97a546f873899739 x416") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 457, with life 70: the tufflets beat it on the ground before it
// shakes them off. It dies where it lies and is gone when its death
// motion ends, leaving nothing.
TEST_F(RunnerQueenFamilyRun, TheHanachirashiFallsAndIsBeatenOnTheGroundAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  test_support::DiscImageBuilder builder =
      stickyDisc(kHanaCaveInfo, "Hanachirashi", kGroundedHanaParms, kStickyHanaColl);
  writeDisc(builder);
  recording = recordPadRun(throw_script(457, 400, 40, 54, 60), "hana-grounded.iso", "hana-grounded-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> clings = test_support::trace_lines(recorded.out, "cling tick ");
  const std::vector<std::string> hurts = test_support::trace_lines(recorded.out, "hurt tick ");
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 380u);

  // It falls at tick 125; the fifth strike takes its life to 0
  // on the ground at 259 and it dies (dead) the tick after, with the three
  // still clinging, who let go as it dies.
  EXPECT_EQ(test_support::foe_state_trace(foes, "55:0"),
            (std::vector<std::string>{"wait", "move", "chase", "fall", "land", "ground", "dead"}));
  EXPECT_EQ(hanaState(foes, 125), "fall");
  EXPECT_EQ(test_support::hurt_lives(hurts, "55:0"),
            (std::vector<std::pair<unsigned, int>>{{119, 55}, {143, 40}, {172, 25}, {229, 10}, {259, 0}}));
  EXPECT_EQ(hanaState(foes, 259), "ground");
  EXPECT_EQ(hanaState(foes, 260), "dead");
  EXPECT_EQ(hanaClinging(clings, 259), 3);
  EXPECT_EQ(test_support::trace_tick(clings.back()), 260u);
  // Gone at 330, when its death motion has ended; it leaves no carcass and
  // drops nothing: the floor's pellets and honey stay as they were.
  unsigned gone = 0;
  for (const std::string& line : lines) {
    if (gone == 0 && test_support::enemy_count(test_support::trace_enemies(line), "55") == 0) {
      gone = test_support::trace_tick(line);
    }
    float x = 0.0f, z = 0.0f;
    EXPECT_FALSE(test_support::carcass_at(line, &x, &z)) << line;
    EXPECT_NE(line.find(" pellets 7 "), std::string::npos) << line;
    EXPECT_NE(line.find(" honey 0 "), std::string::npos) << line;
  }
  EXPECT_EQ(gone, 330u);
  EXPECT_EQ(hanaState(foes, 329), "dead");
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 20);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "45d394919c3142e7 x396") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 628 lays the Hanachirashi out by captain 0's start as well, with
// life 100 at the family's own fall count (10): the four tufflets that
// cling to it never bring it down, and after they have clung for 3 s it
// shakes them off in the air.
TEST_F(RunnerQueenFamilyRun, TheHanachirashiShakesOffTheClingingTuffletsInTheAirAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  test_support::DiscImageBuilder builder =
      stickyDisc(kHanaCaveInfo, "Hanachirashi", kSturdyHanaParms, kStickyHanaColl);
  writeDisc(builder);
  recording = recordPadRun(throw_script(628, 400, 40, 54, 60), "hana-shake.iso", "hana-shake-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> clings = test_support::trace_lines(recorded.out, "cling tick ");
  const std::vector<std::string> hurts = test_support::trace_lines(recorded.out, "hurt tick ");
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 380u);

  // The tufflets cling from tick 97 on, as in the fall runs, but with two
  // on it it blows at the squad (attack at 125, where it fell there); at 189, four clinging, it shakes
  // (flyflick) and throws them off (none clings from 195), and waits. Of
  // the next throws one clings at 212 as it closes in; the blow it has
  // started runs to its end with the tufflet on it, and once it waits again
  // (314), that tufflet having clung 3 s, it shakes it off too (at 321). It
  // never falls.
  EXPECT_EQ(test_support::foe_state_trace(foes, "55:0"),
            (std::vector<std::string>{"wait", "move", "chase", "attack", "laugh", "wait", "chase", "flyflick", "wait",
                                      "chase", "attack", "laugh", "attack", "wait", "flyflick", "wait", "chase",
                                      "attack", "wait", "chase", "attack"}));
  EXPECT_EQ(hanaClinging(clings, 97), 1);
  EXPECT_EQ(hanaClinging(clings, 124), 2);
  EXPECT_EQ(hanaState(foes, 125), "attack");
  EXPECT_EQ(hanaClinging(clings, 188), 4);
  EXPECT_EQ(hanaState(foes, 188), "chase");
  EXPECT_EQ(hanaState(foes, 189), "flyflick");
  EXPECT_EQ(hanaClinging(clings, 194), 4);
  for (unsigned tick = 195; tick < 212; ++tick) EXPECT_EQ(hanaClinging(clings, tick), 0) << tick;
  EXPECT_EQ(hanaClinging(clings, 212), 1);
  EXPECT_EQ(hanaState(foes, 214), "attack");
  EXPECT_EQ(hanaState(foes, 314), "wait");
  EXPECT_EQ(hanaState(foes, 315), "flyflick");
  EXPECT_EQ(hanaClinging(clings, 320), 1);
  EXPECT_EQ(test_support::trace_tick(clings.back()), 320u);
  // The clinging tufflets' strikes take 15 each; the shake-offs lose none.
  EXPECT_EQ(test_support::hurt_lives(hurts, "55:0"),
            (std::vector<std::pair<unsigned, int>>{{119, 85}, {144, 70}, {175, 55}, {234, 40}}));
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 20);
  EXPECT_EQ(test_support::trace_deaths(lines.back()), 0);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "3af3455df73e2f1f x396") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The runners' floor as a challenge course that starts ten purple leaves.
constexpr const char* kPurpleStages =
    "1\r\n1 caveinfo.txt 0 0 0 0 0 0 0 0 0 10 0 0 0 0 0 0 0 0 0 0 0\r\n300 0 1\r\n";
// The Hanachirashi with life 100 that never recovers, its family's own
// fall count (10), flying 30 above the floor (family fp01), not 90: a
// purple tufflet's throw (30 high) tops out some 36 above the floor, below
// the body of one flying at 90.
constexpr const char* kLowHanaParms = "_eof\nfp00 4 100.0\nfp22 4 150.0\nfp31 4 0.0\n_eof\nfp01 4 30.0\n_eof\n";

// The families' disc with the runners' floor, on which the Hanachirashi
// flies low and its body takes the tufflets that touch it, as the cave of
// a challenge course that starts ten purple leaves.
// The floor of kHanaCaveInfo with the FireOtakara listed first: on the
// challenge course the Hanachirashi then takes the spot far along +x and +z
// from captain 0's start.
constexpr const char* kPurpleHanaCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 5\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nFireOtakara 1 6\r\nHanachirashi 1 6\r\nElecOtakara 1 6\r\n0\r\n0\r\n";

test_support::DiscImageBuilder purpleHanaDisc() {
  const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
  const std::string stagesPath = "/user/Ruvel/challenge/stages.txt";
  test_support::DiscImageBuilder builder =
      test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt", stagesPath});
  for (auto& [path, bytes] :
       test_support::enemy_family_files_with("Hanachirashi", kLowHanaParms, {{"Hanachirashi", kStickyHanaColl}})) {
    builder.add_file(path, std::move(bytes));
  }
  const std::string caveInfo = kPurpleHanaCaveInfo;
  builder.add_file(caveInfoPath, std::vector<std::uint8_t>(caveInfo.begin(), caveInfo.end()));
  const std::string stages = kPurpleStages;
  builder.add_file(stagesPath, std::vector<std::uint8_t>(stages.begin(), stages.end()));
  return builder;
}

// Captain 0's pad on the challenge course: B over [100, 115) whistles the
// ten leaves into his squad; the stick forward and to his left over [120,
// 290) walks him some 900 along +x and +z to where the Hanachirashi
// waits, and a touch of it to his right and, more, back over [460, 478)
// pulls his cursor round onto it; from 480 A every 30 ticks throws a tufflet
// there.
std::vector<std::uint8_t> purpleThrowScript(unsigned ticks) {
  test_support::ReplayLogBuilder b = test_support::challenge_script_builder();
  for (unsigned t = 0; t < ticks; ++t) {
    std::array<std::uint8_t, 48> record{};
    if (t >= 100 && t < 115) record[1] = 0x02;  // B
    if (t >= 120 && t < 290) {
      record[2] = static_cast<std::uint8_t>(static_cast<std::int8_t>(-85));
      record[3] = 52;
    }
    if (t >= 460 && t < 478) {
      record[2] = 20;
      record[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(-40));
    }
    if (t >= 480 && (t - 480) % 30 < 3) record[1] = 0x01;  // A
    b.add_record(record);
  }
  return b.build();
}

// A purple tufflet is black (colour 3): one clinging to the Hanachirashi
// brings it down at once, however few cling. Captain 0 throws his ten
// purple leaves at it.
TEST_F(RunnerQueenFamilyRun, OnePurpleTuffletClingingToTheHanachirashiBringsItDownAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  test_support::DiscImageBuilder builder = purpleHanaDisc();
  writeDisc(builder);
  recording = recordPadRun(purpleThrowScript(600), "hana-purple.iso", "hana-purple-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> clings = test_support::trace_lines(recorded.out, "cling tick ");
  const std::vector<std::string> hurts = test_support::trace_lines(recorded.out, "hurt tick ");
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 590u);

  // It waits, wanders, sees the squad as the captain comes and chases and
  // blows at it, twice. The first throw's tufflet meets its body on the way
  // up and clings (tick 505) as it chases; on the next tick, the one
  // tufflet clinging, it falls, lands (536) and sits on the ground (546),
  // the tufflets striking it (527, 556, 587).
  EXPECT_EQ(test_support::foe_state_trace(foes, "55:0"),
            (std::vector<std::string>{"wait", "move", "chase", "attack", "wait", "chase", "attack", "wait", "chase",
                                      "fall", "land", "ground"}));
  EXPECT_EQ(hanaClinging(clings, 504), 0);
  EXPECT_EQ(hanaClinging(clings, 505), 1);
  EXPECT_EQ(hanaState(foes, 505), "chase");
  EXPECT_EQ(hanaClinging(clings, 506), 1);
  EXPECT_EQ(hanaState(foes, 506), "fall");
  EXPECT_EQ(hanaState(foes, 536), "land");
  EXPECT_EQ(hanaState(foes, 546), "ground");
  EXPECT_EQ(test_support::hurt_lives(hurts, "55:0"),
            (std::vector<std::pair<unsigned, int>>{{527, 90}, {556, 80}, {587, 70}}));
  // No tufflet is lost.
  for (const std::string& line : lines) EXPECT_EQ(test_support::trace_tuffs(line), 10) << line;

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "7d19f1daeb2ef446 x596") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The runners' floor with the water or the gas runner by captain 0's
// start, the bomb and the fire runner on the other spots.
constexpr const char* kWaterCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 5\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nWaterOtakara 1 6\r\nBombOtakara 1 6\r\nFireOtakara 1 6\r\n0\r\n0\r\n";
constexpr const char* kGasCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 5\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nGasOtakara 1 6\r\nBombOtakara 1 6\r\nFireOtakara 1 6\r\n0\r\n0\r\n";

// Seed 457 lays the floor out with the water or the gas runner by captain
// 0's start, beside his side's marble; its body takes the tufflets thrown
// at it. With life 50 (never recovering, a shake-off at the second hit)
// it discharges its element on the clinging tufflets; with life 20 the same
// two hits kill it. Captain 0 throws his ten tufflets at it and stands.
TEST_F(RunnerQueenFamilyRun, TheWaterAndGasRunnersCarryTheMarbleStrikeTheRedSquadWithTheirElementAndAreKilledAlikeInTwoRunsAndInTheReplay) {
  struct Kind {
    const char* caveInfo;
    const char* folder;
    const char* type;
    int element;  // the struck tufflets' column on a "panic tick" line: 1 water, 2 gas
    bool frail;
    std::vector<unsigned> losses;  // the ticks the squad loses tufflets
    const char* disc;
    const char* pads;
    const char* golden;
  };
  for (const Kind& kind :
       {Kind{kWaterCaveInfo, "WaterOtakara", "60", 1, false, {524, 525, 526, 527, 532}, "water-runner.iso",
             "water-runner-pads.qsnl", "bb154076daed3951 x530"},
        Kind{kWaterCaveInfo, "WaterOtakara", "60", 1, true, {}, "water-runner-killed.iso", "water-runner-killed-pads.qsnl",
             "fe2c503ba2bf7a75 x596"},
        Kind{kGasCaveInfo, "GasOtakara", "61", 2, false, {525, 526, 527, 528, 533}, "gas-runner.iso",
             "gas-runner-pads.qsnl", "aab6b68ce568044b x531"},
        Kind{kGasCaveInfo, "GasOtakara", "61", 2, true, {}, "gas-runner-killed.iso",
             "gas-runner-killed-pads.qsnl", "ccb9be3d50728e3a x596"}}) {
    SCOPED_TRACE(kind.disc);
    RecordedRun recording;
    test_support::DiscImageBuilder builder =
        stickyDisc(kind.caveInfo, kind.folder, kind.frail ? kFrailRunnerParms : kShakyRunnerParms);
    writeDisc(builder);
    recording = recordPadRun(throw_script(457, 600, 40, 54, 60), kind.disc, kind.pads);
    const ProcessResult& recorded = recording.result;
    EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
    EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
    const std::vector<std::string> lines = worldLines(recorded.out);
    if (recorded.exit_code != 0 || !test_support::problem_lines(recorded.err).empty()) continue;
    ASSERT_GE(lines.size(), 400u);
    const std::vector<std::string> hurt = test_support::trace_lines(recorded.out, "hurt tick ");
    const std::vector<std::string> panics = test_support::trace_lines(recorded.out, "panic tick ");
    const std::string foe = std::string(kind.type) + ":0";

    // It takes the marble by captain 0's start and carries it off; the
    // tufflets clinging to it use up the marble's treasure life, so it
    // drops it (itemdrop, 315) away from its place, and runs and turns
    // empty-handed. The two that cling to it then strike it twice.
    const std::vector<std::string> states = test_support::enemy_state_trace(lines, kind.type);
    const std::vector<std::string> carried{"wait", "take", "itemmove", "itemwait",
                                           "itemdrop", "move", "turn", "wait"};
    ASSERT_GE(states.size(), carried.size() + 1);
    EXPECT_EQ(std::vector<std::string>(states.begin(), states.begin() + carried.size()), carried);
    const std::string* drop = firstWith(lines, kind.type, "itemdrop");
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(test_support::trace_tick(*drop), 315u);
    float mx = 0.0f, mz = 0.0f;
    ASSERT_TRUE(pellet(*drop, "p3000000", mx, mz)) << *drop;
    EXPECT_GT((mx - 1910.0f) * (mx - 1910.0f) + (mz - 1300.0f) * (mz - 1300.0f), 20.0f * 20.0f);
    std::vector<unsigned> losses;
    int tuffs = 20;
    for (const std::string& line : lines) {
      const int now = test_support::trace_tuffs(line);
      if (now < tuffs) losses.push_back(test_support::trace_tick(line));
      tuffs = now;
    }

    if (!kind.frail) {
      // Life 50 to 35 and 20, and it discharges (flick, 405 to 424), then
      // goes back for the marble. Its element strikes the red tufflets
      // about it, which red does not ignore: they panic in it (water or
      // gas alone, never another element), all ten at once within the
      // discharge (414); the last panics at 512, and the ten are lost to it
      // after the discharge, none before, which ends captain 0's side of
      // the match.
      EXPECT_EQ(std::vector<std::string>(states.begin() + carried.size(), states.begin() + carried.size() + 3),
                (std::vector<std::string>{"flick", "move", "take"}));
      EXPECT_EQ(test_support::hurt_lives(hurt, foe), (std::vector<std::pair<unsigned, int>>{{369, 35}, {399, 20}}));
      const std::string* flick = firstWith(lines, kind.type, "flick");
      ASSERT_NE(flick, nullptr);
      EXPECT_EQ(test_support::trace_tick(*flick), 405u);
      ASSERT_FALSE(panics.empty());
      EXPECT_EQ(test_support::trace_tick(panics.front()), 414u) << panics.front();
      EXPECT_EQ(panics.front().substr(panics.front().find(" fire ")),
                kind.element == 1 ? " fire 0 water 10 gas 0 shock 0" : " fire 0 water 0 gas 10 shock 0");
      EXPECT_EQ(test_support::trace_tick(panics.back()), 512u) << panics.back();
      for (const std::string& line : panics) {
        int n[4] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "panic tick %*u fire %d water %d gas %d shock %d", &n[0], &n[1], &n[2],
                              &n[3]),
                  4)
            << line;
        for (int e = 0; e < 4; ++e) EXPECT_EQ(n[e] > 0, e == kind.element) << line;
      }
      EXPECT_EQ(losses, kind.losses);
      EXPECT_EQ(test_support::trace_tuffs(lines.back()), 10);
    } else {
      // Life 20 to 5 and 0: it dies (dead) at the end of its wait, before
      // any discharge, and no tufflet meets its element; where it died it
      // leaves its carcass 10 ticks later, and is gone from the floor at
      // the end of its death motion (579).
      EXPECT_EQ(states.back(), "dead");
      EXPECT_EQ(states.size(), carried.size() + 1);
      EXPECT_EQ(test_support::hurt_lives(hurt, foe), (std::vector<std::pair<unsigned, int>>{{369, 5}, {399, 0}}));
      const std::string* dead = firstWith(lines, kind.type, "dead");
      ASSERT_NE(dead, nullptr);
      const unsigned died = test_support::trace_tick(*dead);
      EXPECT_EQ(died, 405u);
      EXPECT_EQ(panics, std::vector<std::string>{});
      EXPECT_EQ(losses, std::vector<unsigned>{});
      unsigned carcass = 0;
      unsigned gone = 0;
      float x = 0.0f, z = 0.0f;
      for (const std::string& line : lines) {
        if (carcass == 0 && test_support::carcass_at(line, &x, &z)) carcass = test_support::trace_tick(line);
        if (gone == 0 && test_support::enemy_count(test_support::trace_enemies(line), kind.type) == 0) {
          gone = test_support::trace_tick(line);
        }
      }
      EXPECT_EQ(carcass, died + 10);
      EXPECT_EQ(gone, 579u);
    }

    // Self-generated: the run's digests as this simulation first gave them.
    EXPECT_EQ(foldedLines(lines), kind.golden) << "the golden digests";
    expectAlikeAgainAndInReplay(recording, lines);
  }
}

}  // namespace
