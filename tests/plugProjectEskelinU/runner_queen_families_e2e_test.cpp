// The treasure runners and the Queen through the real program: on the
// synthetic boot disc with the families' files, a versus stage whose cave
// info puts them on the fixed spots, which lie by the captains' starts,
// lets the cave generator place them on the generated floor. One floor
// holds the fire and electric runners and the bomb runner, another the
// Queen, the bomb runner and the Hanachirashi; the Queen's Babies are born
// on it. A pad script walks captain 0 about the floor. The world digest
// carries the enemies' count, hash and states, the captains' life and
// state and the pellets: every digest line is the same in two runs and in
// the replay of a recorded run, and the same as the golden.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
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

// A stretch of captain 0's pad: from tick `from` up to `to` the stick at
// (x, y) (right is -x, up +z).
struct Leg {
  unsigned from, to;
  int x, y;
};

// A versus run's pad script (the first stage, both captains) from `seed`,
// `ticks` long, with captain 0's stick held along `legs`.
std::vector<std::uint8_t> leg_script(std::uint32_t seed, unsigned ticks, const std::vector<Leg>& legs) {
  test_support::ReplayLogBuilder b;
  b.seed = seed;
  b.flags = 1;
  b.start_mode = 1;
  b.stage = 0;
  b.captains = 2;
  for (unsigned t = 0; t < ticks; ++t) {
    std::array<std::uint8_t, 48> record{};
    for (const Leg& leg : legs) {
      if (t < leg.from || t >= leg.to) continue;
      record[2] = static_cast<std::uint8_t>(static_cast<std::int8_t>(leg.x));
      record[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(leg.y));
    }
    b.add_record(record);
  }
  return b.build();
}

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

// Seed 7 lays the floor out with the fire runner by captain 0's start,
// beside his side's marble, and the bomb runner a way off, facing away from
// him. He walks straight into the bomb runner and stands.
TEST_F(RunnerQueenFamilyRun, TheFireRunnerTakesTheMarbleAndTheBombRunnersBombBlowsUpTheSquadAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  const std::vector<std::string> lines = play(kRunnerCaveInfo, leg_script(7, 400, {{40, 125, 84, -54}}),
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
  EXPECT_EQ(x0, 1740.0f);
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
  // its bomb is lit (bomb) and counts down, and blows up at tick 275. The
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
  EXPECT_EQ(blast, 275u);
  for (const std::string& line : lines) {
    if (test_support::trace_tick(line) <= blast) {
      EXPECT_EQ(test_support::trace_tuffs(line), 20) << line;
    }
  }
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 10);
  EXPECT_LE(test_support::trace_tick(lines.back()), blast + 20);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "f13feb55cd856674 x287") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 7 lays the floor out with the Queen by captain 0's start and the
// Hanachirashi a way off. Captain 0 lets his squad go and walks about the
// floor.
TEST_F(RunnerQueenFamilyRun, TheQueensBabiesBiteTheCaptainAndTheSquadAndAreBeatenAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  const std::vector<std::string> lines = play(kQueenCaveInfo, test_support::floor_walk_script(7, 1200),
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
  // 382 and is gone the next tick, leaving no carcass and, this time, no
  // honey.
  const std::string* dead = firstWith(lines, "31", "dead");
  ASSERT_NE(dead, nullptr);
  EXPECT_EQ(test_support::trace_tick(*dead), 382u);
  EXPECT_GE(deaths, 1);
  for (const std::string& line : lines) EXPECT_NE(line.find(" honey 0 "), std::string::npos) << line;

  // The Hanachirashi (55) waits and moves a little; the bomb runner, whom
  // nobody comes near, waits with its bomb.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "55"), (std::vector<std::string>{"wait", "move", "wait"}));
  EXPECT_EQ(test_support::enemy_state_trace(lines, "93"), (std::vector<std::string>{"bombturn"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "3c60c2f8a714d604 x1196") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

TEST_F(RunnerQueenFamilyRun, Explore) {
  const char* info = std::getenv("RQR_INFO");
  const char* seedText = std::getenv("RQR_SEED");
  const char* ticksText = std::getenv("RQR_TICKS");
  if (info == nullptr) GTEST_SKIP();
  std::string caveInfo = "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 5\r\n{f005} 4 6\r\n"
                         "{f008} -1 units.txt\r\n{_eof}\r\n";
  caveInfo += info;
  for (std::size_t at; (at = caveInfo.find('|')) != std::string::npos;) caveInfo.replace(at, 1, "\r\n");
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(caveInfo);
  writeDisc(builder);
  std::vector<std::uint8_t> script;
  if (const char* plan = std::getenv("RQR_SCRIPT")) {
    test_support::ReplayLogBuilder b;
    b.seed = std::atoi(seedText);
    b.flags = 1;
    b.start_mode = 1;
    b.stage = 0;
    b.captains = 2;
    struct Leg { unsigned from, to; int sx, sy; unsigned btn; };
    std::vector<Leg> legs;
    for (const char* at = plan; *at;) {
      Leg l{};
      int used = 0;
      if (std::sscanf(at, "%u-%u:%d,%d,%x%n", &l.from, &l.to, &l.sx, &l.sy, &l.btn, &used) != 5) break;
      legs.push_back(l);
      at += used;
      if (*at == ';') ++at;
    }
    for (unsigned t = 0; t < static_cast<unsigned>(std::atoi(ticksText)); ++t) {
      std::array<std::uint8_t, 48> record{};
      for (const Leg& l : legs) {
        if (t < l.from || t >= l.to) continue;
        record[0] |= static_cast<std::uint8_t>(l.btn);
        record[1] |= static_cast<std::uint8_t>(l.btn >> 8);
        if (l.sx || l.sy) {
          record[2] = static_cast<std::uint8_t>(static_cast<std::int8_t>(l.sx));
          record[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(l.sy));
        }
      }
      b.add_record(record);
    }
    script = b.build();
  } else {
    script = test_support::floor_walk_script(std::atoi(seedText), std::atoi(ticksText));
  }
  RecordedRun rec = recordPadRun(script, "x.iso", "x.qsnl");
  std::printf("exit %d\n", rec.result.exit_code);
  test_support::write_file("/tmp/rqr-tmp/explore.out", std::vector<std::uint8_t>(rec.result.out.begin(), rec.result.out.end()));
  test_support::write_file("/tmp/rqr-tmp/explore.err", std::vector<std::uint8_t>(rec.result.err.begin(), rec.result.err.end()));
  std::string last;
  for (const std::string& line : worldLines(rec.result.out)) {
    const std::string e = test_support::trace_enemies(line);
    const std::string states = e.substr(std::min(e.size(), e.find(' ', e.find(' ', 10) + 1)));
    std::string t = std::to_string(test_support::trace_tick(line)) + " tuffs " + std::to_string(test_support::trace_tuffs(line)) + states;
    std::size_t nav = line.find(" navi ");
    if (nav != std::string::npos) t += " |" + line.substr(nav, 120);
    const std::string key = std::to_string(test_support::trace_tuffs(line)) + states;
    if (key != last) std::printf("%s\n", t.c_str());
    last = key;
  }
}

}  // namespace
