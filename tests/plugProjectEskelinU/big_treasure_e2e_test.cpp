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
// the replay of a recorded run, and the same as the golden. On discs that
// leave it one treasure the tufflets cannot cling to, they knock the other
// three off, and each of its four element attacks lands: its gas and its
// water panic and kill the (red) tufflets, its electric chain shocks them
// to death, its fire knocks the captain down; the attacks on "attack tick"
// lines, the tufflets struck on "panic tick" lines.
#include <gtest/gtest.h>

#include <array>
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

// One floor of six rooms whose fixed spots (type 6, weight 1) take the
// BigTreasure (73).
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 1\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n1\r\nBigTreasure 1 6\r\n0\r\n0\r\n";

constexpr const char* kPelletLists = "/user/Tresh/Pellet/us/pelletlist_us.szs";

// Captain 0's way to the BigTreasure on one seed's floor: the stick he
// holds from the end of the settle, and for how many ticks, until he stands
// before it.
struct Approach {
  std::uint32_t seed;
  int stick_x;
  int stick_y;
  unsigned walk;
};
// Seed 12 lays the BigTreasure 760 to captain 0's left, a little behind
// him; seed 125 lays it 470 to his right, a little ahead.
constexpr Approach kLeftOfTheStart = {12, -98, 20, 122};
constexpr Approach kRightOfTheStart = {125, 95, -32, 67};
// Seed 303 lays it 405 straight ahead of him; seed 364 822 behind him, to
// his right.
constexpr Approach kJustAhead = {303, 5, -100, 55};
constexpr Approach kBehindTheStart = {364, 60, 80, 134};
// Seed 164 lays it 453 behind him, to his left.
constexpr Approach kLeftBehind = {164, -61, 79, 60};

// Captain 0 walks his way to the BigTreasure (and on for `later` ticks
// more), stands for 10 ticks, then throws every `every` ticks.
std::vector<std::uint8_t> walkAndThrowEvery(const Approach& way, unsigned ticks, unsigned later, unsigned every) {
  constexpr unsigned kSettle = 40;
  const unsigned stop = kSettle + way.walk + later;
  const unsigned from = stop + 10;
  return test_support::throw_script(way.seed, ticks,
                                    {{stop - kSettle, way.stick_x, way.stick_y},
                                     {from - stop, 0, 0},
                                     {ticks > from ? ticks - from : 0, 0, 0, every}},
                                    kSettle);
}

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

// Seed 101 lays the floor out with the BigTreasure buried on captain 0's
// way, 830 ahead of him.
TEST_F(BigTreasureRun, TheBigTreasureComesUpAndWalksWithItsTreasuresAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording =
      recordPadRun(test_support::floor_walk_script(101, 700), "big-treasure.iso", "big-treasure-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 650u);

  // On the floor from the first world tick, buried (stay). Captain 0
  // coming within its reach, it comes up (land) at 186, walks off with its
  // treasures on its back (itemwalk) from 200, stops (itemwait) at 575 and
  // walks on at 675.
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 1 ", 0), 0u) << first;
  EXPECT_NE(first.find(" 73:stay"), std::string::npos) << first;
  EXPECT_EQ(test_support::enemy_state_trace(lines, "73"),
            (std::vector<std::string>{"stay", "land", "itemwalk", "itemwait", "itemwalk"}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 185), "73"), "stay");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 186), "73"), "land");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 200), "73"), "itemwalk");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 575), "73"), "itemwait");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 675), "73"), "itemwalk");
  // No tufflet is lost.
  for (const std::string& line : lines) EXPECT_EQ(test_support::trace_tuffs(line), 20) << line;

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "93b2350339855d3c x696") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// On seed 164's floor, captain 0 keeping his squad: he walks it up to the
// BigTreasure and throws it at it.
TEST_F(BigTreasureRun, TheBigTreasureAttacksTheSquadThrownAtItAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording = recordPadRun(walkAndThrowEvery(kLeftBehind, 900, 0, 20), "big-treasure-squad.iso",
                                       "big-treasure-pads-squad.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 850u);

  // He stands before it from 100 and throws from 110; it comes up (land)
  // at 152 and walks with its treasures. Always out of reach of tufflets
  // on foot, it is not fought: the first thrown tufflet takes it as its
  // work (the work digest's attack, action 5) at 157 and gives it up, free
  // by 198, and so do the others; all ten thrown by 517, none fights it.
  // With the squad about it, it gets ready (preattack, 556) and attacks
  // (572): its water from 575, then it puts its treasures back (putitem)
  // and walks on.
  const std::vector<std::string> big = test_support::enemy_state_trace(lines, "73");
  EXPECT_EQ(big, (std::vector<std::string>{"stay", "land", "itemwalk", "itemwait", "itemwalk", "preattack", "attack",
                                           "putitem", "itemwalk"}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 152), "73"), "land");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 556), "73"), "preattack");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 572), "73"), "attack");
  const std::vector<std::string> attacks = test_support::trace_lines(recorded.out, "attack tick ");
  ASSERT_FALSE(attacks.empty());
  EXPECT_EQ(test_support::trace_tick(attacks.front()), 575u);
  EXPECT_NE(attacks.front().find(" 73:0/water/"), std::string::npos) << attacks.front();
  EXPECT_EQ(trace_work(trace_line_at(lines, 156)), " work 0=20");
  EXPECT_EQ(trace_work(trace_line_at(lines, 157)), " work 0=19 5=1");
  EXPECT_EQ(trace_work(trace_line_at(lines, 198)), " work 0=18 1=2");
  EXPECT_EQ(trace_work(trace_line_at(lines, 517)), " work 0=10 1=10");
  // Its water drowns eight of the squad (the first lost at 834), and the
  // squad knocks none of its five treasures off: all five stay on it.
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    if (tick < 834) {
      EXPECT_EQ(test_support::trace_tuffs(line), 20) << line;
    }
    EXPECT_EQ(treasuresOn(line), 5) << line;
  }
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 12);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "3be4bbb2da7f31ba x896") << "the golden digests";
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
// The same with its two back parts wide enough (150) for the tufflets thrown
// at it once its treasures are gone to land on them: tufflets on foot never
// reach it, so only a thrown one can strike its body.
constexpr const char* kStickyTreasureCollWideBack =
    "6 300.0 root ____ 0.0 0.0 0.0 0 0\n0 200.0 elec s___ 0.0 0.0 0.0 2 0\n0 200.0 fire s___ 0.0 0.0 0.0 3 0\n"
    "0 200.0 gasi s___ 0.0 0.0 0.0 4 0\n0 200.0 mizu s___ 0.0 0.0 0.0 5 0\n0 150.0 tam1 _t__ 0.0 0.0 0.0 1 0\n"
    "0 150.0 tam2 _t__ 0.0 0.0 0.0 1 0\n";
// The tufflets' parameters of the boot disc with a strike of 6000, not 15
// (in a versus match every colour strikes as the red): one strike takes a
// treasure's whole 6000.
constexpr const char* kStrongTuffParms = "{_eof}\r\n{_eof}\r\n{p001} 4 125.0\r\n{p012} 4 6000.0\r\n{_eof}\r\n";
constexpr const char* kTuffParms = "/user/Tresh/tuff/tuffParms.txt";

// Captain 0 walking up to the BigTreasure on seed 12's floor and throwing
// his squad at it as above, on a disc with the frail BigTreasure whose
// treasures and wide back parts tufflets cling to, and strong tufflets.
TEST_F(BigTreasureRun, TuffletsKnockTheTreasuresOffTheBigTreasureAndKillItAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder_with_parms(
      kCaveInfo, {{"BigTreasure", kFrailBigTreasureParms}}, {{"BigTreasure", kStickyTreasureCollWideBack}},
      {kPelletLists, kTuffParms});
  builder.add_file(kPelletLists, treasureLists());
  const std::string_view tuff(kStrongTuffParms);
  builder.add_file(kTuffParms, std::vector<std::uint8_t>(tuff.begin(), tuff.end()));
  writeDisc(builder);
  RecordedRun recording = recordPadRun(walkAndThrowEvery(kLeftOfTheStart, 600, 0, 20), "big-treasure-dies.iso",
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
  // body a strike): it is first below its full life at 445, when one
  // strike takes its whole life, and it dies (dead) at 446, still walking.
  EXPECT_EQ(test_support::foe_state_trace(foes, "73:0"),
            (std::vector<std::string>{"stay", "land", "itemwalk", "dead"}));
  EXPECT_EQ(test_support::hurt_lives(hurts, "73:0"), (std::vector<std::pair<unsigned, int>>{{445, 0}}));
  test_support::FoeOn on;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 446), "73:0", &on));
  EXPECT_EQ(on.state, "dead");
  // The four lie on the floor by then, each still while it walks on: from
  // 422 to its death none moves over the ground.
  for (const char* code : {" p3000004/", " p3000005/", " p3000006/", " p3000007/"}) {
    const std::string before = trace_line_at(lines, 422);
    const std::string after = trace_line_at(lines, 445);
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
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 422), "73:0", &walked));
  EXPECT_NE(walked.x, on.x) << "it walks on without them";
  // At the end of its death it is gone (from 466), leaving no carcass; all
  // five treasures, its own too, stay on the floor.
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(line), "73"), tick < 466 ? 1 : 0) << line;
    EXPECT_EQ(line.find(" p1ffffff/"), std::string::npos) << line;
    EXPECT_EQ(treasuresOn(line), 5) << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "6784221ff204aa07 x596") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The collision text above with one treasure's part left smooth ("____"):
// the tufflets thrown at the BigTreasure cling to the other three only,
// knock those off and leave it that one, so every attack it makes after is
// of that treasure's element.
std::string keepingOne(const char* part) {
  std::string coll = kStickyTreasureColl;
  const std::string sticky = std::string(" ") + part + " s___";
  coll.replace(coll.find(sticky), sticky.size(), std::string(" ") + part + " ____");
  return coll;
}

// One BigTreasure's attacks on an "attack tick" line (" 73:0/ATTACK/N/E/F/G/W":
// the attack running, the shots in flight and the hits of each element so
// far); false when the line does not list it.
struct AttackOn {
  std::string running;
  int flying = 0;
  int hits[4] = {};
};
bool attack_on(const std::string& line, AttackOn* out) {
  const std::size_t at = line.find(" 73:0/");
  if (at == std::string::npos) return false;
  char running[8] = {};
  if (std::sscanf(line.c_str() + at, " 73:0/%7[^/]/%d/%d/%d/%d/%d", running, &out->flying, &out->hits[0],
                  &out->hits[1], &out->hits[2], &out->hits[3]) != 6) {
    return false;
  }
  out->running = running;
  return true;
}

// The tufflets struck on a "panic tick" line: in fire, water and gas
// panics, and dying of a shock.
std::array<int, 4> panics_on(const std::string& line) {
  std::array<int, 4> n = {};
  std::sscanf(line.c_str(), "panic tick %*u fire %d water %d gas %d shock %d", &n[0], &n[1], &n[2], &n[3]);
  return n;
}

// What one element's run reaches: its attack's name on the attack line
// and its column there and on the panic line (the panic line's are fire,
// water, gas, shock; the attack line's electric, fire, gas, water), the
// tick its attack first runs, first hits a captain or a tufflet, first
// panics a tufflet, and
// the first tufflet lost (0 for none, and panicColumn -1 for no panic),
// the tufflets left at the end, the deaths the floor's statistics count by
// then (a tufflet counts from the start of its dying) and the golden.
struct ElementCase {
  const char* attack;
  int hitColumn;
  int panicColumn;
  unsigned runsAt;
  unsigned hitsAt;
  unsigned panicsAt;
  unsigned lostAt;
  int tuffsLeft;
  int deaths;
  const char* golden;
};

class BigTreasureElementRun : public BigTreasureRun {
 protected:
  // The disc of the run above (its frail BigTreasure, whose body cannot
  // be hurt while it keeps a treasure, and strong tufflets) with the part
  // `kept` smooth.
  void writeKeepingDisc(const char* kept) {
    const std::string coll = keepingOne(kept);
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder_with_parms(
        kCaveInfo, {{"BigTreasure", kFrailBigTreasureParms}}, {{"BigTreasure", coll.c_str()}},
        {kPelletLists, kTuffParms});
    builder.add_file(kPelletLists, treasureLists());
    const std::string_view tuff(kStrongTuffParms);
    builder.add_file(kTuffParms, std::vector<std::uint8_t>(tuff.begin(), tuff.end()));
    writeDisc(builder);
  }
  // On that disc captain 0 walks his squad up to it and throws it as in
  // the runs above, standing `later` ticks past the approach and throwing
  // every `every` ticks.
  RecordedRun elementRun(const char* kept, const Approach& way, unsigned ticks, unsigned later, const char* disc,
                         const char* pads, unsigned every = 20) {
    writeKeepingDisc(kept);
    return recordPadRun(walkAndThrowEvery(way, ticks, later, every), disc, pads);
  }
  // On that disc captain 0 plays `legs` on seed `seed`'s floor.
  RecordedRun elementRunLegs(const char* kept, std::uint32_t seed, unsigned ticks,
                             const std::vector<test_support::ThrowLeg>& legs, const char* disc, const char* pads) {
    writeKeepingDisc(kept);
    return recordPadRun(test_support::throw_script(seed, ticks, legs), disc, pads);
  }

  // The run's attacks are all of the case's element and land: its hits
  // and the tufflets it panics start at the case's ticks, no other
  // element's hit or panic shows, and tufflets are lost from the case's
  // tick on, as many as it says by the end. Then the golden, a second
  // process and the replay.
  void expectElementLands(const RecordedRun& recording, const ElementCase& c) {
    const ProcessResult& recorded = recording.result;
    ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
    EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
    const std::vector<std::string> lines = worldLines(recorded.out);
    const std::vector<std::string> attacks = test_support::trace_lines(recorded.out, "attack tick ");
    const std::vector<std::string> panics = test_support::trace_lines(recorded.out, "panic tick ");
    ASSERT_FALSE(lines.empty());
    unsigned runs = 0, hits = 0, panicked = 0, lost = 0;
    for (const std::string& line : attacks) {
      AttackOn on;
      ASSERT_TRUE(attack_on(line, &on)) << line;
      if (on.running != "-") {
        EXPECT_EQ(on.running, c.attack) << line;
      }
      if (runs == 0 && on.running == c.attack) runs = test_support::trace_tick(line);
      if (hits == 0 && on.hits[c.hitColumn] > 0) hits = test_support::trace_tick(line);
      for (int e = 0; e < 4; ++e) {
        if (e != c.hitColumn) {
          EXPECT_EQ(on.hits[e], 0) << line;
        }
      }
    }
    if (c.panicColumn < 0) {
      EXPECT_EQ(panics, std::vector<std::string>{}) << "nobody struck";
    }
    for (const std::string& line : panics) {
      const std::array<int, 4> n = panics_on(line);
      if (panicked == 0 && c.panicColumn >= 0 && n[c.panicColumn] > 0) panicked = test_support::trace_tick(line);
      for (int k = 0; k < 4; ++k) {
        if (k != c.panicColumn) {
          EXPECT_EQ(n[k], 0) << line;
        }
      }
    }
    for (const std::string& line : lines) {
      if (lost == 0 && test_support::trace_tuffs(line) < 20) lost = test_support::trace_tick(line);
    }
    EXPECT_EQ(runs, c.runsAt) << "its attack starts";
    EXPECT_EQ(hits, c.hitsAt) << "its attack lands";
    EXPECT_EQ(panicked, c.panicsAt) << "a tufflet struck";
    EXPECT_EQ(lost, c.lostAt) << "a tufflet lost";
    EXPECT_EQ(test_support::trace_tuffs(lines.back()), c.tuffsLeft);
    EXPECT_EQ(test_support::trace_deaths(lines.back()), c.deaths);

    EXPECT_EQ(foldedLines(lines), c.golden) << "the golden digests";
    expectAlikeAgainAndInReplay(recording, lines);
  }
};

// Each run: the disc keeps the BigTreasure one treasure, captain 0 throws
// his squad at it (red tufflets, as in every versus run here), and its
// attacks are all of that treasure's element.

// Its gas streams sweep the tufflets fighting at its feet: from the attack's
// start at 608 the first is hit at 694 and struck at 697, and all ten panic
// by 728; they fall from 808, and with the last of captain 0's ten lost the
// match ends (848).
TEST_F(BigTreasureElementRun, ItsGasPanicsTheTuffletsAndTheyDieAlikeInTwoRunsAndInTheReplay) {
  const RecordedRun recording =
      elementRun("gasi", kLeftOfTheStart, 860, 0, "big-treasure-gas.iso", "big-treasure-pads-gas.qsnl");
  expectElementLands(recording, {"gas", 2, 2, 608, 694, 697, 808, 10, 10, "3c380ad5c22cce38 x844"});
}

// Its water bombs are aimed at the (not blue) tufflets: from the attack's
// start at 457 the first lands on one at 622, two are caught in the water
// by 623, and they drown from 701, two lost by the end.
TEST_F(BigTreasureElementRun, ItsWaterBombsDrownTheTuffletsAlikeInTwoRunsAndInTheReplay) {
  const RecordedRun recording =
      elementRun("mizu", kRightOfTheStart, 860, 0, "big-treasure-water.iso", "big-treasure-pads-water.qsnl");
  expectElementLands(recording, {"water", 3, 1, 457, 622, 622, 701, 18, 2, "bb56ac8a110dd366 x856"});
}

// Captain 0 walking on 25 ticks past his stand and throwing every 23 ticks,
// it comes up early (103), as he walks into its reach, and attacks with its
// electric chain from 591; the chain links over two tufflets at 728, which
// die of the shock, two lost (738).
TEST_F(BigTreasureElementRun, ItsElectricChainShocksTuffletsToDeathAlikeInTwoRunsAndInTheReplay) {
  const RecordedRun recording =
      elementRun("elec", kJustAhead, 900, 25, "big-treasure-elec.iso", "big-treasure-pads-elec.qsnl", 23);
  expectElementLands(recording, {"elec", 0, 3, 591, 728, 728, 738, 18, 2, "4ed118322d39435d x896"});
}

// Its fire does not burn red tufflets, nor a captain in a versus match:
// its first fire attack (from 649) hits the tufflets at its feet from 669,
// unharmed; captain 0, having thrown his squad for a while, walks up close
// to it, and its second fire attack (from 999) reaches him; refusing the
// fire, he is flicked (1008), lies (1092) and is knocked down (damaged at
// 1111), his life untouched.
TEST_F(BigTreasureElementRun, ItsFireKnocksTheCaptainDownAndSparesRedTuffletsAlikeInTwoRunsAndInTheReplay) {
  const Approach& way = kBehindTheStart;
  const RecordedRun recording = elementRunLegs(
      "fire", way.seed, 1300,
      {{way.walk, way.stick_x, way.stick_y}, {10, 0, 0}, {340, 0, 0, 20}, {20, way.stick_x, way.stick_y}},
      "big-treasure-fire.iso", "big-treasure-pads-fire.qsnl");
  const std::vector<std::string> lines = worldLines(recording.result.out);
  const std::vector<std::string> foes = test_support::trace_lines(recording.result.out, "foe tick ");
  ASSERT_GE(lines.size(), 1290u);
  const std::vector<std::pair<unsigned, int>> steps = {{1007, 0}, {1008, 12}, {1092, 16}, {1111, 13}};
  for (const auto& [tick, state] : steps) {
    const test_support::CaptainOn captain = test_support::captain_on(trace_line_at(lines, tick), 0);
    EXPECT_EQ(captain.state, state) << tick;
    EXPECT_EQ(captain.life, "42c80000") << tick;
    test_support::FoeOn boss;
    ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, tick), "73:0", &boss));
    EXPECT_EQ(boss.state, "attack") << tick;
  }
  expectElementLands(recording, {"fire", 1, -1, 649, 669, 0, 0, 20, 0, "472cca83d1622f3b x1296"});
}

}  // namespace
