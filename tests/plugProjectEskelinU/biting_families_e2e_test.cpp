// The vents, the frogs, the Ujinko, the Tobi, the Sarai, the Catfish, the
// ElecBug and the Tadpole through the real program: on the synthetic boot
// disc with the families' files, a versus stage whose cave info names
// two or three of them on the fixed spots (type 6, one a room, by the
// captains' starts) lets the cave generator place them on the generated
// floor. A pad script lets go the squad captain 0 takes up at his start
// and walks him about the floor, the free tufflets going for what is near
// them, or has him throw his squad at the enemy by his start; the hurt
// enemies are on "hurt tick" lines of their own. Some discs make a family
// frail (a lower life, no healing), put a pond over the four-door room's
// fixed spot for the Tadpole, give the Sarai mouth joints its dive can
// bring onto its prey and a body tufflets can cling to, or put the
// Catfish's mouths ahead of it, where its bite reaches. The
// world digest carries the enemies' count, hash and states: every digest
// line is the same in two runs and in the replay of a recorded run, and
// the same as the golden.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/frail_family_disc.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "support/replay_log_builder.h"
#include "support/throw_script.h"
#include "support/tick_trace_fields.h"
#include "support/world_writers.h"

namespace {

using test_support::ProcessResult;

// A floor of six rooms whose cave info lists `families` ("Frog 1 6\r\n"
// ...), `count` kinds, at most `most` enemies.
std::string caveInfo(int most, int count, const char* families) {
  return "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 " + std::to_string(most) +
         "\r\n{f005} 4 6\r\n{f008} -1 units.txt\r\n{_eof}\r\n" + std::to_string(count) + "\r\n" + families +
         "0\r\n0\r\n";
}

// The boot disc with the families' files, `folder`'s family reading `parms`
// as its "enemyParm.txt", and `info` as the caves' "caveinfo.txt".
test_support::DiscImageBuilder parmsDiscBuilder(const std::string& info, const char* folder, const char* parms) {
  const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
  test_support::DiscImageBuilder builder = test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt"});
  for (auto& [path, bytes] : test_support::enemy_family_files_with_parms(folder, parms)) {
    builder.add_file(path, std::move(bytes));
  }
  builder.add_file(caveInfoPath, std::vector<uint8_t>(info.begin(), info.end()));
  return builder;
}

// The frogs' block with a life of 30 (not 60) that does not heal (fp31 0,
// not 1% a frame): two thrown tufflets' landings (15 each) kill one.
constexpr const char* kFrailFrogParms =
    "_eof\nfp00 4 30.0\nfp20 4 70.0\nfp21 4 15.0\nfp24 4 10.0\nfp31 4 0.0\n_eof\nfp01 4 1.5\nfp02 4 400.0\n"
    "fp03 4 0.2\n_eof\n";

// Captain 0's pad script for an enemy 63 away at (+20, +60) from his start:
// he stands while his start tufflets join him, turns his cursor onto it
// from tick 20 (a half push left and up) and throws a tufflet at it with A
// every `every` ticks.
std::vector<std::uint8_t> throwAtNearScript(std::uint32_t seed, unsigned every, unsigned ticks) {
  return test_support::throw_script(seed, ticks, {{ticks - 20, -10, 30, every}}, 20);
}

// Captain 0's floor walk from `seed`, `ticks` long, in which X lets his
// squad go from tick `letGo` (31 or 33, a tick before or after the usual
// walk's 32).
std::vector<std::uint8_t> walkLettingGoAt(std::uint32_t seed, unsigned ticks, unsigned letGo) {
  test_support::ReplayLogBuilder log = test_support::floor_walk_log(seed, ticks);
  log.records[32][1] = 0;
  log.records[33][1] = 0;
  log.records[letGo][1] = 0x04;  // X
  log.records[letGo + 1][1] = 0x04;
  return log.build();
}

class BitingFamilyRun : public test_support::GameRunTest {
 protected:
  BitingFamilyRun() : GameRunTest("biting-families-e2e") {}
  void SetUp() override {}

  // A recorded run of captain 0's floor walk from `seed`, `ticks` long, on
  // the disc whose cave info is `info`, its status and problem lines
  // checked; its world lines.
  std::vector<std::string> walk(const std::string& info, std::uint32_t seed, unsigned ticks, const char* disc,
                                const char* pads, RecordedRun& recording) {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(info);
    writeDisc(builder);
    recording = recordPadRun(test_support::floor_walk_script(seed, ticks), disc, pads);
    const ProcessResult& recorded = recording.result;
    EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
    EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
    return worldLines(recorded.out);
  }

  // A recorded run of `script` on the disc of `builder`, its status and
  // problem lines checked; its world lines, and its hurt lines into `hurt`.
  std::vector<std::string> play(test_support::DiscImageBuilder& builder, const std::vector<std::uint8_t>& script,
                                const char* disc, const char* pads, RecordedRun& recording,
                                std::vector<std::string>& hurt) {
    writeDisc(builder);
    recording = recordPadRun(script, disc, pads);
    const ProcessResult& recorded = recording.result;
    EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
    EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
    std::size_t at = 0;
    for (std::size_t end; (end = recorded.out.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = recorded.out.substr(at, end - at);
      if (line.rfind("hurt tick ", 0) == 0) hurt.push_back(line);
    }
    return worldLines(recorded.out);
  }

  // The tufflets dead since the floor began (the last of the stats' death
  // counts).
  static int deaths(const std::string& line) {
    int count = -1;
    const std::size_t at = line.find(" stats ");
    if (at != std::string::npos) std::sscanf(line.c_str() + at, " stats b%*d/%*d/%*d d%*d/%*d/%*d/%d", &count);
    return count;
  }
  // The world tick of the first line with more deaths than the line
  // before it, from `from` on (0: none); the state `type` is in there
  // into `state`.
  static unsigned firstDeath(const std::vector<std::string>& lines, const std::string& type, std::string* state,
                             unsigned from = 0) {
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (test_support::trace_tick(lines[i]) < from || deaths(lines[i]) <= deaths(lines[i - 1])) continue;
      *state = test_support::enemy_state_on(lines[i], type);
      return test_support::trace_tick(lines[i]);
    }
    return 0;
  }
};

// Seed 649: the Catfish stands by captain 0's start, the Frog and the
// ElecBug farther off (the generator finds fixed spots for the first
// three kinds only). The walk ends at tick 200, before the free tufflets
// carry the carcass into their nest (at 207).
TEST_F(BitingFamilyRun, TheCatfishBitesAtTheSquadAndIsKilledIntoACarcassAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  const std::vector<std::string> lines =
      walk(caveInfo(6, 6, "Frog 1 6\r\nCatfish 1 6\r\nElecBug 1 6\r\nHiba 1 6\r\nUjiB 1 6\r\nGasHiba 1 6\r\n"), 649,
           200, "biting-families-catfish.iso", "biting-family-pads-catfish.qsnl", recording);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 190u);

  // Born on the first world tick: the Frog (17) and the Catfish (26)
  // waiting, the ElecBug (28) turning.
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 3 ", 0), 0u) << first;
  EXPECT_NE(first.find(" 17:wait 26:wait 28:turn"), std::string::npos) << first;
  // The free tufflets come near: the Catfish turns to them, walks and
  // bites at them (Attack), turns and bites again; the ten strike it
  // down (dead) and it lies as its carcass (demo). Its carcass pellet
  // (kind 1) is on the floor from then on, and none before.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "26"),
            (std::vector<std::string>{"wait", "turn", "Walk", "Attack", "turn", "Attack", "dead", "demo"}));
  bool dead = false;
  for (const std::string& line : lines) {
    dead = dead || test_support::enemy_state_on(line, "26") == "dead";
    if (test_support::enemy_state_on(line, "26") == "demo") {
      EXPECT_NE(line.find(" pellets 8 p1ffffff/"), std::string::npos) << line;
    } else {
      EXPECT_NE(line.find(" pellets 7 p3"), std::string::npos) << line;
    }
  }
  EXPECT_TRUE(dead);
  // The ElecBug wanders: turn, move, wait.
  const std::vector<std::string> bug = test_support::enemy_state_trace(lines, "28");
  ASSERT_GE(bug.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(bug.begin(), bug.begin() + 3), (std::vector<std::string>{"turn", "move", "wait"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "a217303c7ec0380f x196") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The families' disc with the Catfish's model's two mouths where its bite
// reaches the tufflets before it: 30 ahead of it, 8 to either side, 5 up
// (at the model writer's default, (3, 0, 0) and (4, 0, 0), its body keeps
// every tufflet farther off than their reach of 20).
test_support::DiscImageBuilder catfishDiscBuilder(const std::string& info) {
  const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
  const std::string model = "/enemy/data/Catfish/model.szs";
  test_support::DiscImageBuilder builder = test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt"});
  for (auto& [path, bytes] : test_support::enemy_family_files_with({}, {})) {
    if (path != model) builder.add_file(path, std::move(bytes));
  }
  builder.add_file(caveInfoPath, std::vector<uint8_t>(info.begin(), info.end()));
  test_support::Q3DModelWriter catfish;
  catfish.joint_names = {"root", "ago", "kosi", "kamu1", "kamu2"};
  catfish.joints = 5;
  catfish.joint_translations = {
      {0.0f, 0.0f, 0.0f}, {0.0f, 5.0f, 10.0f}, {0.0f, 10.0f, 0.0f}, {8.0f, 5.0f, 30.0f}, {-8.0f, 5.0f, 30.0f}};
  builder.add_file(model, test_support::RarcWriter("model").add("enemy.bmd", catfish.build()).build());
  return builder;
}

// Seed 812, on the disc whose Catfish has its mouths ahead of it: the
// Catfish stands by captain 0's start, the Frog and the ElecBug farther
// off. He walks the floor, letting his squad go from tick 31.
TEST_F(BitingFamilyRun, TheCatfishEatsTuffletsWithItsBiteAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = catfishDiscBuilder(
      caveInfo(6, 6, "Frog 1 6\r\nCatfish 1 6\r\nElecBug 1 6\r\nHiba 1 6\r\nUjiB 1 6\r\nGasHiba 1 6\r\n"));
  RecordedRun recording;
  std::vector<std::string> hurt;
  const std::vector<std::string> lines =
      play(builder, walkLettingGoAt(812, 300, 31), "biting-families-catfish-bite.iso",
           "biting-family-pads-catfish-bite.qsnl", recording, hurt);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 290u);
  const std::vector<std::string> clings = test_support::trace_lines(recording.result.out, "cling tick ");

  // It turns to the free tufflets, walks and bites at them (Attack): the
  // bite takes one into a mouth and eats it; struck down by the others,
  // it starts to shake them off (Flick) and dies at once (dead), and lies
  // as its carcass (demo).
  EXPECT_EQ(test_support::enemy_state_trace(lines, "26"),
            (std::vector<std::string>{"wait", "turn", "Walk", "Attack", "turn", "Flick", "dead", "demo"}));
  unsigned attack = 0, dead = 0, demo = 0;
  for (const std::string& line : lines) {
    const std::string state = test_support::enemy_state_on(line, "26");
    if (attack == 0 && state == "Attack") attack = test_support::trace_tick(line);
    if (dead == 0 && state == "dead") dead = test_support::trace_tick(line);
    if (demo == 0 && state == "demo") demo = test_support::trace_tick(line);
  }
  ASSERT_NE(attack, 0u);
  // The bite's swallow (its key 2, frame 10 of 30) holds the one tufflet
  // within a mouth's reach, and its kill (key 3, frame 15) eats it five
  // ticks later: the squad's first and only loss, while it bites.
  ASSERT_FALSE(clings.empty());
  const unsigned caught = test_support::trace_tick(clings.front());
  EXPECT_EQ(caught, attack + 11);
  for (const std::string& line : clings) {
    EXPECT_EQ(line.substr(line.find(' ', 11)), " 26:0/1") << line;
  }
  EXPECT_EQ(test_support::trace_tick(clings.back()), caught + 4);
  std::string state;
  EXPECT_EQ(firstDeath(lines, "26", &state), caught + 5);
  EXPECT_EQ(state, "Attack");
  EXPECT_EQ(deaths(lines.back()), 1);

  // The free tufflets' blows take its life of 80 to 0, and it dies on the
  // next tick; its carcass (a pellet of kind 1) is on the floor from when
  // it lies as one, and none before.
  const std::vector<std::pair<unsigned, int>> lives = test_support::hurt_lives(hurt, "26:0");
  ASSERT_FALSE(lives.empty());
  EXPECT_EQ(lives.front(), (std::pair<unsigned, int>{81, 65}));
  EXPECT_EQ(lives.back(), (std::pair<unsigned, int>{109, 0}));
  EXPECT_EQ(dead, 110u);
  unsigned carcass = 0;
  float x = 0.0f, z = 0.0f;
  for (const std::string& line : lines) {
    if (carcass == 0 && test_support::carcass_at(line, &x, &z)) carcass = test_support::trace_tick(line);
  }
  EXPECT_EQ(carcass, demo);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "497a07b5e666ef2f x296") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 312: the two posts of the electric gate stand by captain 0's start,
// the fire vent by captain 1's and the Frog farther off.
TEST_F(BitingFamilyRun, TheFireVentBlowsOnRedTuffletsAndTheGateSignsAndArcsAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  const std::vector<std::string> lines = walk(caveInfo(3, 3, "Hiba 1 6\r\nElecHiba 1 6\r\nFrog 1 6\r\n"), 312, 300,
                                              "biting-families-vents.iso", "biting-family-pads-vents.qsnl", recording);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 290u);

  // Born on the first world tick, waiting: the Frog (17), the fire vent
  // (20) and the gate's two posts (22).
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 4 ", 0), 0u) << first;
  EXPECT_NE(first.find(" 17:wait 20:wait 22:wait 22:wait"), std::string::npos) << first;
  // The vent blows its fire (attack) and waits in turn, 80 ticks of each
  // (its fire time, then the wait); the gate's first post shows its sign
  // and then arcs to the other (attack).
  EXPECT_EQ(test_support::enemy_state_trace(lines, "20"),
            (std::vector<std::string>{"wait", "attack", "wait", "attack", "wait"}));
  const std::vector<std::string> gate = test_support::enemy_state_trace(lines, "22");
  ASSERT_GE(gate.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(gate.begin(), gate.begin() + 3),
            (std::vector<std::string>{"wait", "sign", "attack"}));
  // The ten tufflets let go go for the gate beside them and strike at it
  // (brain action 5) while the vent blows by captain 1 (in versus play the
  // gate counts their strikes instead of taking damage); they are red, and
  // none dies up to the blow's end. (The blow sets four of captain 1's
  // tufflets, standing by the vent, on fire; they die after it, from 149.)
  unsigned blowEnds = 0, struckWhileBlowing = 0;
  for (std::size_t i = 1; i < lines.size() && blowEnds == 0; ++i) {
    if (test_support::enemy_state_on(lines[i - 1], "20") == "attack" && test_support::enemy_state_on(lines[i], "20") == "wait") blowEnds = test_support::trace_tick(lines[i]);
    if (test_support::enemy_state_on(lines[i], "20") == "attack" && lines[i].find(" 5=10 navi ") != std::string::npos) ++struckWhileBlowing;
    EXPECT_EQ(deaths(lines[i]), 0) << lines[i];
  }
  ASSERT_NE(blowEnds, 0u);
  EXPECT_GE(struckWhileBlowing, 30u);
  EXPECT_EQ(deaths(lines.back()), 4);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "fd5026a4b0693a7f x296") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 2805: the male Ujinko is buried by captain 0's start, the Sarai
// hovers by captain 1's, the gas vent farther off. Captain 0 walks the
// floor, letting his squad go from tick 33.
TEST_F(BitingFamilyRun, TheUjinkoEatsTuffletsAndTheSaraiSwoopsAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder =
      test_support::enemy_family_disc_builder(caveInfo(3, 3, "Sarai 1 6\r\nUjiB 1 6\r\nGasHiba 1 6\r\n"));
  RecordedRun recording;
  std::vector<std::string> hurt;
  const std::vector<std::string> lines = play(builder, walkLettingGoAt(2805, 700, 33), "biting-families-ujinko.iso",
                                              "biting-family-pads-ujinko.qsnl", recording, hurt);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 690u);

  // Born on the first world tick: the Ujinko (13) buried, the gas vent
  // (21) waiting, the Sarai (23) flying.
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 3 ", 0), 0u) << first;
  EXPECT_NE(first.find(" 13:stay 21:wait 23:move"), std::string::npos) << first;
  // The Ujinko comes up as the captain passes (appear), walks, goes home
  // and dives; it comes up again, bites at a tufflet (attack2) and eats
  // it, twice.
  const std::vector<std::string> uji = test_support::enemy_state_trace(lines, "13");
  ASSERT_GE(uji.size(), 13u);
  EXPECT_EQ(std::vector<std::string>(uji.begin(), uji.begin() + 13),
            (std::vector<std::string>{"stay", "appear", "move", "gohome", "dive", "stay", "appear", "move", "attack2",
                                      "eat", "move", "attack2", "eat"}));
  // Each meal kills its tufflet: the first two deaths come while it eats.
  std::string state;
  const unsigned meal = firstDeath(lines, "13", &state);
  EXPECT_NE(meal, 0u);
  EXPECT_EQ(state, "eat");
  const unsigned second = firstDeath(lines, "13", &state, meal + 1);
  EXPECT_NE(second, 0u);
  EXPECT_EQ(state, "eat");
  EXPECT_EQ(deaths(lines.back()), 2);
  // The Sarai hovers a while (wait), then swoops at the tufflets on the
  // floor (attack) and misses (fail), again and again.
  const std::vector<std::string> sarai = test_support::enemy_state_trace(lines, "23");
  ASSERT_GE(sarai.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(sarai.begin(), sarai.begin() + 8),
            (std::vector<std::string>{"move", "wait", "move", "attack", "fail", "move", "attack", "fail"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "5b1df2712fc823d1 x696") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 447: the Tobi is buried by captain 0's way, the MaroFrog and the
// Tadpole farther off. Captain 0 walks the floor as in the other walks,
// but lets his squad go a tick earlier (X from tick 31): the free
// tufflets then stand where the Tobi finds them.
TEST_F(BitingFamilyRun, TheTobiEatsTuffletsAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder =
      test_support::enemy_family_disc_builder(caveInfo(3, 3, "Tadpole 1 6\r\nMaroFrog 1 6\r\nTobi 1 6\r\n"));
  RecordedRun recording;
  std::vector<std::string> hurt;
  const std::vector<std::string> lines = play(builder, walkLettingGoAt(447, 650, 31), "biting-families-tobi.iso",
                                              "biting-family-pads-tobi.qsnl", recording, hurt);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 640u);

  // Born on the first world tick: the MaroFrog (18) waiting, the Tobi
  // (14) buried, the Tadpole (27) waiting.
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 3 ", 0), 0u) << first;
  EXPECT_NE(first.find(" 18:wait 14:stay 27:wait"), std::string::npos) << first;
  // The Tobi comes up (appear), walks, heads home, bites at tufflets
  // (attack2), missing twice, then catches one and eats it, twice.
  const std::vector<std::string> tobi = test_support::enemy_state_trace(lines, "14");
  ASSERT_GE(tobi.size(), 13u);
  EXPECT_EQ(std::vector<std::string>(tobi.begin(), tobi.begin() + 13),
            (std::vector<std::string>{"stay", "appear", "move", "gohome", "attack2", "move", "attack2", "move",
                                      "attack2", "eat", "move", "attack2", "eat"}));
  std::string state;
  const unsigned meal = firstDeath(lines, "14", &state);
  EXPECT_NE(meal, 0u);
  EXPECT_EQ(state, "eat");
  const unsigned second = firstDeath(lines, "14", &state, meal + 1);
  EXPECT_NE(second, 0u);
  EXPECT_EQ(state, "eat");
  EXPECT_EQ(deaths(lines.back()), 2);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "1cd0ee0df47a91fa x646") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Captain 0 throws his squad at a frog by his start, on discs whose frogs
// have a life of 30 and do not heal: seed 44 lays the Frog (17) out 63 from
// him, seed 83 the MaroFrog (18).
TEST_F(BitingFamilyRun, TheFrogsCrushAndAreKilledByThrownTuffletsIntoCarcassesAlikeInTwoRunsAndInTheReplay) {
  struct Kind {
    const char* folder;
    std::uint32_t seed;
    const char* type;
    const char* disc;
    const char* pads;
    unsigned dead;
    const char* golden;
  };
  for (const Kind& kind : {Kind{"Frog", 44, "17", "biting-families-frog.iso", "biting-family-pads-frog.qsnl", 383,
                                "6d249c26f261513e x596"},
                           Kind{"MaroFrog", 83, "18", "biting-families-marofrog.iso",
                                "biting-family-pads-marofrog.qsnl", 393, "445c7d24b444c9fe x596"}}) {
    SCOPED_TRACE(kind.folder);
    test_support::DiscImageBuilder builder =
        parmsDiscBuilder(caveInfo(2, 2, "Frog 1 6\r\nMaroFrog 1 6\r\n"), kind.folder, kFrailFrogParms);
    RecordedRun recording;
    std::vector<std::string> hurt;
    const std::vector<std::string> lines =
        play(builder, throwAtNearScript(kind.seed, 7, 600), kind.disc, kind.pads, recording, hurt);
    ASSERT_GE(lines.size(), 590u);

    // It sees the captain, turns, leaps at him (jump) and comes down on
    // the squad (fall, attack): the landing throws him (flick) and crushes
    // a tufflet, lost before the frog is hurt at all; it leaps again.
    const std::vector<std::string> frog = test_support::enemy_state_trace(lines, kind.type);
    EXPECT_EQ(frog, (std::vector<std::string>{"wait", "turn", "jump", "jumpwait", "fall", "attack", "wait", "turn",
                                              "wait", "jump", "jumpwait", "fall", "attack", "wait", "turn", "dead"}));
    bool flicked = false;
    for (const std::string& line : lines) {
      const std::size_t at = line.find(" navi 0 ");
      int state = -1;
      if (at != std::string::npos) std::sscanf(line.c_str() + at, " navi 0 %*s %*s %*s %*s %*d %d", &state);
      flicked = flicked || (state == 12 && test_support::enemy_state_on(line, kind.type) == "jump");
    }
    EXPECT_TRUE(flicked) << "the leap throws the captain";
    ASSERT_FALSE(hurt.empty());
    const unsigned firstHurt = test_support::trace_tick(hurt.front());
    std::string state;
    const unsigned crushed = firstDeath(lines, kind.type, &state);
    EXPECT_NE(crushed, 0u);
    EXPECT_LT(crushed, firstHurt);
    // The thrown tufflets land on it: its life 30 down by 15 on the first
    // landing and to 0 on the second, and it dies (dead) at once.
    EXPECT_EQ(hurt.front(), "hurt tick " + std::to_string(firstHurt) + " " + kind.type + ":0/15");
    unsigned zero = 0;
    for (const std::string& line : hurt) {
      if (zero == 0 && line.find(std::string(" ") + kind.type + ":0/0") != std::string::npos) {
        zero = test_support::trace_tick(line);
      }
    }
    EXPECT_NE(zero, 0u);
    unsigned dead = 0;
    for (const std::string& line : lines) {
      if (dead == 0 && test_support::enemy_state_on(line, kind.type) == "dead") dead = test_support::trace_tick(line);
    }
    EXPECT_EQ(dead, kind.dead);
    EXPECT_LE(zero, dead);
    // It leaves its carcass (a pellet of kind 1) 10 ticks after it dies;
    // the squad carries it off, and the frog is gone from the floor.
    unsigned carcass = 0;
    for (const std::string& line : lines) {
      if (carcass == 0 && line.find(" pellets 8 p1ffffff/") != std::string::npos) {
        carcass = test_support::trace_tick(line);
      }
    }
    EXPECT_EQ(carcass, dead + 10);
    EXPECT_NE(lines.back().find(" pellets 7 p3"), std::string::npos) << lines.back();
    EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(lines.back()), kind.type), 0);

    // Self-generated: the run's digests as this simulation first gave them.
    EXPECT_EQ(foldedLines(lines), kind.golden) << "the golden digests";
    expectAlikeAgainAndInReplay(recording, lines);
  }
}

// Captain 0 throws his squad at a vent by his start: seed 229 lays the fire
// vent (20) out 63 from him, seed 208 the gas vent (21). His tufflets are
// red, which fire does not burn and gas does.
TEST_F(BitingFamilyRun, TheFireVentIsBrokenByThrownTuffletsAndTheGasVentGassesThemAlikeInTwoRunsAndInTheReplay) {
  struct Kind {
    std::uint32_t seed;
    const char* type;
    const char* disc;
    const char* pads;
    std::vector<std::string> states;
    std::vector<std::string> lives;
    const char* golden;
  };
  const Kind kinds[] = {
      // Four landings of 15 take its life of 60: it breaks (dead) and
      // stays on the floor, broken; none of the red squad is lost.
      {229, "20", "biting-families-fire-vent.iso", "biting-family-pads-fire-vent.qsnl",
       {"wait", "attack", "wait", "dead"},
       {"94 20:0/45", "118 20:0/30", "147 20:0/15", "152 20:0/0"},
       "279b62c5a0a18cea x396"},
      // Its gas gasses the squad it is thrown at: nine are lost from tick
      // 171 on, two land on it (30 of its 60 left), and the last one at
      // 351, which ends the match before it breaks.
      {208, "21", "biting-families-gas-vent.iso", "biting-family-pads-gas-vent.qsnl",
       {"wait", "attack", "wait", "attack", "wait"}, {"193 21:0/45", "217 21:0/30"}, "787a306faa593f9e x349"},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.type);
    test_support::DiscImageBuilder builder =
        test_support::enemy_family_disc_builder(caveInfo(2, 2, "Hiba 1 6\r\nGasHiba 1 6\r\n"));
    RecordedRun recording;
    std::vector<std::string> hurt;
    const std::vector<std::string> lines =
        play(builder, throwAtNearScript(kind.seed, 5, 400), kind.disc, kind.pads, recording, hurt);
    ASSERT_GE(lines.size(), 340u);
    EXPECT_EQ(test_support::enemy_state_trace(lines, kind.type), kind.states);
    std::vector<std::string> lives;
    for (const std::string& line : hurt) {
      const std::string life = line.substr(std::string("hurt tick ").size());
      if (lives.empty() || lives.back().substr(lives.back().find(' ')) != life.substr(life.find(' '))) {
        lives.push_back(life);
      }
    }
    EXPECT_EQ(lives, kind.lives);
    EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(lines.back()), kind.type), 1);
    if (std::string(kind.type) == "20") {
      EXPECT_EQ(deaths(lines.back()), 0);
      EXPECT_EQ(test_support::enemy_state_on(lines.back(), "20"), "dead");
    } else {
      std::string state;
      EXPECT_EQ(firstDeath(lines, kind.type, &state), 171u);
      EXPECT_EQ(deaths(lines.back()), 10);
      for (const std::string& line : lines) {
        if (test_support::trace_tick(line) < 351) {
          EXPECT_GT(test_support::trace_tuffs(line), 10) << line;
        }
      }
      EXPECT_EQ(test_support::trace_tuffs(lines.back()), 10);
      EXPECT_EQ(test_support::trace_tick(lines.back()), 353u) << "the match ends with the squad";
    }

    // Self-generated: the run's digests as this simulation first gave them.
    EXPECT_EQ(foldedLines(lines), kind.golden) << "the golden digests";
    expectAlikeAgainAndInReplay(recording, lines);
  }
}

// The gas vent's block with a life of 15 (not 60): one thrown tufflet's
// landing (15) breaks it.
constexpr const char* kFrailGasVentParms = "_eof\nfp00 4 15.0\n_eof\n_eof\n";

// Seed 354 lays the gas vent out by captain 0's start as above, the gas
// vent frail: the gas takes the red squad thrown at it one by one until a
// tufflet lands on it and breaks it.
TEST_F(BitingFamilyRun, TheFrailGasVentIsBrokenByAThrownTuffletAndLeavesItsBrokenVentAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder_with_parms(
      caveInfo(2, 2, "Hiba 1 6\r\nGasHiba 1 6\r\n"), {{"GasHiba", kFrailGasVentParms}});
  RecordedRun recording;
  std::vector<std::string> hurt;
  const std::vector<std::string> lines =
      play(builder, throwAtNearScript(354, 5, 400), "biting-families-frail-gas-vent.iso",
           "biting-family-pads-frail-gas-vent.qsnl", recording, hurt);
  ASSERT_GE(lines.size(), 350u);
  // It blows twice; its gas takes eight of the squad from tick 155 on. A
  // tufflet landing on it in its second blow takes its whole life of 15 at
  // once; the blow runs to the end of its motion (tick 208) and it breaks.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "21"),
            (std::vector<std::string>{"wait", "attack", "wait", "attack", "dead"}));
  EXPECT_EQ(test_support::hurt_lives(hurt, "21:0"), (std::vector<std::pair<unsigned, int>>{{193, 0}}));
  std::string state;
  EXPECT_EQ(firstDeath(lines, "21", &state), 155u);
  unsigned broken = 0;
  for (const std::string& line : lines) {
    if (test_support::enemy_state_on(line, "21") == "dead") {
      broken = test_support::trace_tick(line);
      break;
    }
  }
  EXPECT_EQ(broken, 208u);
  // Broken, it stays where it stood: still counted, dead to the end, past
  // the 2.5 seconds of waiting and the second more after which a blow of
  // its would gas again, and it leaves no carcass.
  for (const std::string& line : lines) {
    if (test_support::trace_tick(line) < broken) continue;
    EXPECT_EQ(test_support::enemy_state_on(line, "21"), "dead") << line;
    EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(line), "21"), 1) << line;
    float x = 0.0f, z = 0.0f;
    EXPECT_FALSE(test_support::carcass_at(line, &x, &z)) << line;
  }
  EXPECT_GE(test_support::trace_tick(lines.back()) - broken, 75u + 30u);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "aa64cc2a076a5f7f x396") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The beetles' block with recovery fp31 0 (not 1% a frame), their life of 40
// and shocks of 6 kept: a beetle on its back keeps each blow it takes.
constexpr const char* kSteadyElecBugParms =
    "_eof\nfp00 4 40.0\nfp24 4 6.0\nfp31 4 0.0\n_eof\nfp01 4 5.0\nfp02 4 1.5\nfp11 4 3.0\n_eof\n";

// Seed 1918 lays two ElecBugs out 300 apart, the second 63 from captain
// 0's start. He stands while they wander, charge and pair (the second
// joins the first's charge at tick 467, before his stick first moves, at
// 472); the second has wandered 130 off by then, so he walks 7 ticks
// toward it, pushes his cursor out onto it and throws his squad at it
// every 7 ticks.
TEST_F(BitingFamilyRun, TheElecBugsDischargeAndAThrownTuffletFlipsOneAndIsShockedAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder_with_parms(
      caveInfo(2, 1, "ElecBug 2 6\r\n"), {{"ElecBug", kSteadyElecBugParms}});
  const std::vector<std::uint8_t> script =
      test_support::throw_script(1918, 690, {{432, 0, 0}, {7, 100, 32}, {24, 31, 10}, {187, 0, 0, 7}});
  RecordedRun recording;
  std::vector<std::string> hurt;
  const std::vector<std::string> lines =
      play(builder, script, "biting-families-elecbug.iso", "biting-family-pads-elecbug.qsnl", recording, hurt);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 680u);
  const std::vector<std::string> foes = test_support::trace_lines(recording.result.out, "foe tick ");
  const std::vector<std::string> panics = test_support::trace_lines(recording.result.out, "panic tick ");
  // The first tick from `from` on with `foe` in `state` (0: none).
  auto firstIn = [&](const std::string& foe, const std::string& state, unsigned from = 0) {
    test_support::FoeOn on;
    for (const std::string& line : foes) {
      if (test_support::trace_tick(line) >= from && test_support::foe_on(line, foe, &on) && on.state == state) {
        return test_support::trace_tick(line);
      }
    }
    return 0u;
  };

  // The first beetle charges, finds the second within 300 and discharges
  // with it from tick 497; the second charges as the child and discharges
  // the child's way, until a thrown tufflet lands on it at 550 and throws
  // it on its back (reverse). The first, its partner gone, ends its
  // discharge at once and wanders on (turning 5 ticks later).
  const std::vector<std::string> first = test_support::foe_state_trace(foes, "28:0");
  const std::vector<std::string> second = test_support::foe_state_trace(foes, "28:1");
  ASSERT_GE(first.size(), 6u);
  ASSERT_GE(second.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(first.end() - 6, first.end()),
            (std::vector<std::string>{"charge", "discharge", "turn", "move", "wait", "turn"}));
  EXPECT_EQ(std::vector<std::string>(second.end() - 4, second.end()),
            (std::vector<std::string>{"childcharge", "childdischarge", "reverse", "dead"}));
  EXPECT_EQ(firstIn("28:0", "discharge"), 497u);
  EXPECT_EQ(firstIn("28:1", "childdischarge"), 497u);
  const unsigned flipped = firstIn("28:1", "reverse");
  EXPECT_EQ(flipped, 550u);
  EXPECT_EQ(firstIn("28:0", "turn", flipped), flipped + 5);

  // The flip shocks the tufflet that landed on it: one tufflet dies of the
  // shock from that tick, the first lost, ten ticks later.
  ASSERT_FALSE(panics.empty());
  EXPECT_EQ(test_support::trace_tick(panics.front()), flipped);
  EXPECT_NE(panics.front().find(" shock 1"), std::string::npos) << panics.front();
  for (const std::string& line : lines) {
    EXPECT_EQ(test_support::trace_deaths(line), test_support::trace_tick(line) < flipped + 10 ? 0 : 1) << line;
  }

  // On its back it can be hurt: the squad's blows take its life of 40 by
  // 15 each, and at 0 it dies (dead) on the next tick; it is unhurt before
  // the flip and the first beetle, standing, never.
  EXPECT_EQ(test_support::hurt_lives(hurt, "28:1"),
            (std::vector<std::pair<unsigned, int>>{{615, 25}, {647, 10}, {668, 0}}));
  EXPECT_EQ(test_support::hurt_lives(hurt, "28:0"), (std::vector<std::pair<unsigned, int>>{}));
  const unsigned dead = firstIn("28:1", "dead");
  EXPECT_EQ(dead, 669u);

  // It leaves its carcass (a pellet of kind 1) where it lay, 10 ticks after
  // it dies, and none before.
  test_support::FoeOn lay;
  for (const std::string& line : foes) {
    if (test_support::foe_on(line, "28:1", &lay) && lay.state == "dead") break;
  }
  unsigned carcass = 0;
  float x = 0.0f, z = 0.0f;
  for (const std::string& line : lines) {
    if (carcass == 0 && test_support::carcass_at(line, &x, &z)) carcass = test_support::trace_tick(line);
  }
  EXPECT_EQ(carcass, dead + 10);
  EXPECT_NEAR(x, static_cast<float>(lay.x), 15.0f);
  EXPECT_NEAR(z, static_cast<float>(lay.z), 15.0f);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "240176e5aae15e09 x686") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The tadpoles' block with a life of 16 (not 30) that does not heal (fp31
// 0): two thrown tufflets' blows kill one.
constexpr const char* kFrailTadpoleParms = "_eof\nfp00 4 16.0\nfp01 4 10.0\nfp31 4 0.0\n_eof\nfp01 4 20.0\n_eof\n";

// The families' disc with `parms` as the Tadpole's "enemyParm.txt", `info`
// as the caves' "caveinfo.txt" and, in the four-door room, a pond over its
// fixed spot (-20, 20): 100 across (x -70 to 30) and 80 deep (z -10 to
// 70), its surface at 10, which the captain's start at (-40, -40) stays
// out of.
test_support::DiscImageBuilder pondDiscBuilder(const std::string& info, const char* parms) {
  const std::string texts = "/user/Jossi/mapunits/arc/room_a/texts.szs";
  test_support::DiscImageBuilder builder =
      test_support::enemy_family_disc_builder_with_parms(info, {{"Tadpole", parms}}, {}, {texts});
  const std::string pond = test_support::waterbox_text({{{-70.0f, -100.0f, -10.0f}, {30.0f, 10.0f, 70.0f}}});
  for (auto& [path, bytes] :
       test_support::map_unit_files(test_support::synthetic_map_units(), "units.txt", {}, {{"room_a", pond}})) {
    if (path == texts) builder.add_file(path, std::move(bytes));
  }
  return builder;
}

// Seed 36 lays the Tadpole out in the pond 63 from captain 0's start. He
// stands with his squad at the pond's edge while it swims up and sees
// him, then walks 14 ticks on toward it and throws his squad at it every
// 5 ticks.
TEST_F(BitingFamilyRun, TheTadpoleFlicksTheSquadAwayAndIsKilledByThrownTuffletsAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = pondDiscBuilder(caveInfo(2, 1, "Tadpole 1 6\r\n"), kFrailTadpoleParms);
  const std::vector<std::uint8_t> script =
      test_support::throw_script(36, 300, {{150, 0, 0}, {14, 0, 100}, {116, 0, 30, 5}}, 20);
  RecordedRun recording;
  std::vector<std::string> hurt;
  const std::vector<std::string> lines =
      play(builder, script, "biting-families-tadpole.iso", "biting-family-pads-tadpole.qsnl", recording, hurt);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 290u);
  const std::vector<std::string> foes = test_support::trace_lines(recording.result.out, "foe tick ");
  const std::vector<std::string> blows = test_support::trace_lines(recording.result.out, "blow tick ");
  auto firstIn = [&](const std::string& state) {
    test_support::FoeOn on;
    for (const std::string& line : foes) {
      if (test_support::foe_on(line, "27:0", &on) && on.state == state) return test_support::trace_tick(line);
    }
    return 0u;
  };

  // It waits and swims in the pond; seeing the captain it is startled
  // (amaze) and flees (escape), and, hit in the water, it dies (dead).
  EXPECT_EQ(test_support::foe_state_trace(foes, "27:0"),
            (std::vector<std::string>{"wait", "move", "amaze", "escape", "wait", "dead"}));
  // The startle splashes at its key, 5 ticks in: the whole squad of ten
  // standing by the captain within 120 of it is flicked away, the first
  // tufflets blown of the run.
  const unsigned startled = firstIn("amaze");
  EXPECT_EQ(startled, 125u);
  ASSERT_FALSE(blows.empty());
  EXPECT_EQ(blows.front(), "blow tick " + std::to_string(startled + 5) + " tuffs 10");

  // The thrown tufflets' blows take its life of 16 to 8, then 1, then 0,
  // and it dies on the next tick.
  EXPECT_EQ(test_support::hurt_lives(hurt, "27:0"),
            (std::vector<std::pair<unsigned, int>>{{191, 8}, {197, 1}, {246, 0}}));
  const unsigned dead = firstIn("dead");
  EXPECT_EQ(dead, 247u);

  // It leaves its carcass (a pellet of kind 1) where it lay, 10 ticks after
  // it dies, and none before.
  test_support::FoeOn lay;
  for (const std::string& line : foes) {
    if (test_support::foe_on(line, "27:0", &lay) && lay.state == "dead") break;
  }
  unsigned carcass = 0;
  float x = 0.0f, z = 0.0f;
  for (const std::string& line : lines) {
    if (carcass == 0 && test_support::carcass_at(line, &x, &z)) carcass = test_support::trace_tick(line);
  }
  EXPECT_EQ(carcass, dead + 10);
  EXPECT_NEAR(x, static_cast<float>(lay.x), 15.0f);
  EXPECT_NEAR(z, static_cast<float>(lay.z), 15.0f);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "1a281b2f5f865daf x296") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The Sarai's block with a life of 30 (not 100) that does not heal (fp31
// 0), and its collision with the body sphere clingable ("s___"): thrown
// tufflets cling to it, and two blows kill it on the floor.
constexpr const char* kFrailSaraiParms =
    "_eof\nfp00 4 30.0\nfp31 4 0.0\n_eof\nfp01 4 100.0\nfp02 4 80.0\nfp03 4 50.0\n_eof\n";
constexpr const char* kClingableSaraiColl =
    "1 20.0 root ____ 0.0 10.0 0.0 0 0\n0 15.0 body s___ 0.0 10.0 0.0 0 0\n";

// The families' disc with the Sarai's parameters and collision above and
// its model's mouth joints where its dive brings them onto its prey: 10
// below its body and 22 ahead, 4 to either side (the dive ends 17.5 over
// the prey and 25 short of it, so joints at the model writer's default,
// (2, 0, 0) and (3, 0, 0), stay out of reach of every catch).
test_support::DiscImageBuilder saraiDiscBuilder(const std::string& info) {
  const std::string model = "/enemy/data/Sarai/model.szs";
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder_with_parms(
      info, {{"Sarai", kFrailSaraiParms}}, {{"Sarai", kClingableSaraiColl}}, {model});
  test_support::Q3DModelWriter sarai;
  sarai.joint_names = {"root", "bodyjnt", "rkamujnt", "lkamujnt"};
  sarai.joints = 4;
  sarai.joint_translations = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {4.0f, -10.0f, 22.0f}, {-4.0f, -10.0f, 22.0f}};
  builder.add_file(model, test_support::RarcWriter("model").add("enemy.bmd", sarai.build()).build());
  return builder;
}

// Seed 3101 lays the Sarai out 63 from captain 0's start. He stands with
// his squad while it swoops on it, then from tick 260 turns his cursor onto
// its way (a half push left and up) and throws his squad after it every 4
// ticks.
TEST_F(BitingFamilyRun, TheSaraiCarriesTwoTuffletsOffAndFallsToThrownTuffletsAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = saraiDiscBuilder(caveInfo(2, 1, "Sarai 1 6\r\n"));
  const std::vector<std::uint8_t> script = test_support::throw_script(3101, 400, {{240, 0, 0}, {140, -10, 30, 4}}, 20);
  RecordedRun recording;
  std::vector<std::string> hurt;
  const std::vector<std::string> lines =
      play(builder, script, "biting-families-sarai.iso", "biting-family-pads-sarai.qsnl", recording, hurt);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 390u);
  const std::vector<std::string> foes = test_support::trace_lines(recording.result.out, "foe tick ");
  const std::vector<std::string> clings = test_support::trace_lines(recording.result.out, "cling tick ");
  auto firstIn = [&](const std::string& state) {
    test_support::FoeOn on;
    for (const std::string& line : foes) {
      if (test_support::foe_on(line, "23:0", &on) && on.state == state) return test_support::trace_tick(line);
    }
    return 0u;
  };

  // It flies about, swoops on the squad (attack) and carries off what it
  // caught (catchfly), lets it fall from the air (fallmeck) and flies on;
  // a thrown tufflet clinging to it brings it down (fall), it struggles on
  // the floor (damage) and dies there (dead).
  EXPECT_EQ(test_support::foe_state_trace(foes, "23:0"),
            (std::vector<std::string>{"move", "wait", "move", "attack", "catchfly", "fallmeck", "move", "fall",
                                      "damage", "dead"}));
  // The dive catches a tufflet in each mouth, both while it swoops, and it
  // holds the two all the way; none is stuck to it before.
  const unsigned swoop = firstIn("attack");
  const unsigned carry = firstIn("catchfly");
  const unsigned drop = firstIn("fallmeck");
  ASSERT_GE(clings.size(), 2u);
  EXPECT_GT(test_support::trace_tick(clings[0]), swoop);
  EXPECT_EQ(clings[0].substr(clings[0].find(' ', 11)), " 23:0/1");
  EXPECT_EQ(clings[1].substr(clings[1].find(' ', 11)), " 23:0/2");
  EXPECT_LT(test_support::trace_tick(clings[1]), carry);
  for (const std::string& line : clings) {
    const unsigned tick = test_support::trace_tick(line);
    if (tick >= carry && tick < drop) {
      EXPECT_EQ(line.substr(line.find(' ', 11)), " 23:0/2") << line;
    }
  }
  // Let fall from the air, the two die: the tufflets are twenty up to the
  // drop and eighteen from 13 ticks after it.
  for (const std::string& line : lines) {
    EXPECT_EQ(test_support::trace_tuffs(line), test_support::trace_tick(line) < drop + 13 ? 20 : 18) << line;
  }

  // On the floor the squad's blows take its life of 30 by 15 each, and at
  // 0 it dies eleven ticks later, at the end of its struggle.
  EXPECT_EQ(test_support::hurt_lives(hurt, "23:0"), (std::vector<std::pair<unsigned, int>>{{311, 15}, {357, 0}}));
  EXPECT_LT(firstIn("fall"), 311u) << "hurt only once it is down";
  const unsigned dead = firstIn("dead");
  EXPECT_EQ(dead, 368u);

  // It leaves its carcass (a pellet of kind 1) where it lay, 10 ticks after
  // it dies, and none before.
  test_support::FoeOn lay;
  for (const std::string& line : foes) {
    if (test_support::foe_on(line, "23:0", &lay) && lay.state == "dead") break;
  }
  unsigned carcass = 0;
  float x = 0.0f, z = 0.0f;
  for (const std::string& line : lines) {
    if (carcass == 0 && test_support::carcass_at(line, &x, &z)) carcass = test_support::trace_tick(line);
  }
  EXPECT_EQ(carcass, dead + 10);
  EXPECT_NEAR(x, static_cast<float>(lay.x), 15.0f);
  EXPECT_NEAR(z, static_cast<float>(lay.z), 15.0f);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "18d69f419d111ca1 x396") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The Ujinko's and the Tobi's blocks with a life of 30 and 40 (not 120
// and 100) that do not heal (fp31 0): two and three thrown tufflets'
// blows (15 each) kill them. Below half its life after the second (10 of
// 40), the Tobi would take off at the end of its walk; the third blow
// comes first.
constexpr const char* kFrailUjibParms = "_eof\nfp00 4 30.0\nfp31 4 0.0\n_eof\n_eof\n";
constexpr const char* kFrailTobiParms = "_eof\nfp00 4 40.0\nfp31 4 0.0\n_eof\n_eof\n";

// Captain 0 throws his squad at a worm buried by his start, on the disc
// whose two are frail: seed 229 lays the male Ujinko (13) out 63 from him,
// seed 140 the Tobi (14); the other stays buried far off.
TEST_F(BitingFamilyRun, TheUjinkoAndTheTobiAreKilledByThrownTuffletsIntoCarcassesAlikeInTwoRunsAndInTheReplay) {
  struct Kind {
    std::uint32_t seed;
    const char* foe;
    const char* other;
    const char* disc;
    const char* pads;
    std::vector<std::pair<unsigned, int>> lives;
    const char* golden;
  };
  const Kind kinds[] = {
      {229, "13:0", "14:0", "biting-families-ujinko-killed.iso", "biting-family-pads-ujinko-killed.qsnl",
       {{121, 15}, {136, 0}}, "f91341f2fca5a7de x246"},
      {140, "14:0", "13:0", "biting-families-tobi-killed.iso", "biting-family-pads-tobi-killed.qsnl",
       {{107, 25}, {121, 10}, {141, 0}}, "dbb81bfb500464e3 x246"},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.foe);
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder_with_parms(
        caveInfo(2, 2, "UjiB 1 6\r\nTobi 1 6\r\n"), {{"UjiB", kFrailUjibParms}, {"Tobi", kFrailTobiParms}});
    RecordedRun recording;
    std::vector<std::string> hurt;
    const std::vector<std::string> lines =
        play(builder, throwAtNearScript(kind.seed, 7, 250), kind.disc, kind.pads, recording, hurt);
    ASSERT_GE(lines.size(), 240u);
    const std::vector<std::string> foes = test_support::trace_lines(recording.result.out, "foe tick ");
    auto firstIn = [&](const std::string& state) {
      test_support::FoeOn on;
      for (const std::string& line : foes) {
        if (test_support::foe_on(line, kind.foe, &on) && on.state == state) return test_support::trace_tick(line);
      }
      return 0u;
    };

    // It comes up for the squad (appear), walks at it and bites at its
    // tufflets (attack2) twice, catching none; the thrown tufflets strike
    // it and it dies on the floor (dead). The other stays buried, unhurt.
    EXPECT_EQ(test_support::foe_state_trace(foes, kind.foe),
              (std::vector<std::string>{"stay", "appear", "move", "attack2", "move", "attack2", "move", "dead"}));
    EXPECT_EQ(test_support::foe_state_trace(foes, kind.other), (std::vector<std::string>{"stay"}));
    EXPECT_EQ(test_support::hurt_lives(hurt, kind.other), (std::vector<std::pair<unsigned, int>>{}));
    EXPECT_EQ(deaths(lines.back()), 0);
    // Each blow takes 15 of its life, hurt only once it is out; at 0 it
    // dies on the next tick.
    EXPECT_EQ(test_support::hurt_lives(hurt, kind.foe), kind.lives);
    EXPECT_LT(firstIn("appear"), kind.lives.front().first);
    const unsigned dead = firstIn("dead");
    EXPECT_EQ(dead, kind.lives.back().first + 1);

    // It leaves its carcass (a pellet of kind 1) where it lay, 10 ticks
    // after it dies, and none before.
    test_support::FoeOn lay;
    for (const std::string& line : foes) {
      if (test_support::foe_on(line, kind.foe, &lay) && lay.state == "dead") break;
    }
    unsigned carcass = 0;
    float x = 0.0f, z = 0.0f;
    for (const std::string& line : lines) {
      if (carcass == 0 && test_support::carcass_at(line, &x, &z)) carcass = test_support::trace_tick(line);
    }
    EXPECT_EQ(carcass, dead + 10);
    EXPECT_NEAR(x, static_cast<float>(lay.x), 15.0f);
    EXPECT_NEAR(z, static_cast<float>(lay.z), 15.0f);

    // Self-generated: the run's digests as this simulation first gave them.
    EXPECT_EQ(foldedLines(lines), kind.golden) << "the golden digests";
    expectAlikeAgainAndInReplay(recording, lines);
  }
}

// The Tobi's block with a life of 50 that does not heal on the ground
// (fp31 0): two blows (15 each) leave it 20, below half its life, and it
// takes off (a third blow may land before it is up); in the air it heals
// by a thousandth of its life a tick.
constexpr const char* kFlyingTobiParms = "_eof\nfp00 4 50.0\nfp31 4 0.0\n_eof\n_eof\n";

// Captain 0 throws his squad at a worm by his start (seed 31 the male
// Ujinko, seeds 354 and 83 the Tobi; the Ujinko frail, the Tobi as just
// above). Every 5 ticks, a tufflet comes down on it as it comes at the
// squad and squashes it (press) at once from its full life. Every 12
// ticks, the Tobi's blows send it into the air (fly), where it heals and
// no blow hurts it, and a tufflet thrown into it there kills it at once
// (dead).
TEST_F(BitingFamilyRun, TheUjinkoAndTheTobiArePressedAndTheTobiIsShotDownInFlightAlikeInTwoRunsAndInTheReplay) {
  struct Kind {
    std::uint32_t seed;
    unsigned every;
    unsigned ticks;
    const char* foe;
    const char* disc;
    const char* pads;
    std::vector<std::string> states;
    std::vector<std::pair<unsigned, int>> lives;
    unsigned killed;
    const char* golden;
  };
  const Kind kinds[] = {
      {31, 5, 150, "13:0", "biting-families-ujinko-pressed.iso", "biting-family-pads-ujinko-pressed.qsnl",
       {"stay", "appear", "move", "press"}, {{82, 0}}, 82, "8499fe8e2ef8659d x146"},
      {354, 5, 150, "14:0", "biting-families-tobi-pressed.iso", "biting-family-pads-tobi-pressed.qsnl",
       {"stay", "appear", "move", "press"}, {{82, 0}}, 82, "87b6651b0e0cb0fd x146"},
      {83, 12, 320, "14:0", "biting-families-tobi-shot.iso", "biting-family-pads-tobi-shot.qsnl",
       {"stay", "appear", "move", "attack2", "move", "attack2", "move", "fly", "dead"},
       {{107, 35}, {123, 20}, {140, 5}, {165, 6}, {185, 7}, {205, 8}, {225, 0}}, 225,
       "25bf74af903cc158 x316"},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.disc);
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder_with_parms(
        caveInfo(2, 2, "UjiB 1 6\r\nTobi 1 6\r\n"), {{"UjiB", kFrailUjibParms}, {"Tobi", kFlyingTobiParms}});
    RecordedRun recording;
    std::vector<std::string> hurt;
    const std::vector<std::string> lines = play(
        builder, throwAtNearScript(kind.seed, kind.every, kind.ticks), kind.disc, kind.pads, recording, hurt);
    ASSERT_GE(lines.size(), kind.ticks - 10);
    const std::vector<std::string> foes = test_support::trace_lines(recording.result.out, "foe tick ");

    // Its states, its lives (the flying Tobi's rising by one every 20
    // ticks), and the tick it is killed, in its last state, its life 0.
    EXPECT_EQ(test_support::foe_state_trace(foes, kind.foe), kind.states);
    EXPECT_EQ(test_support::hurt_lives(hurt, kind.foe), kind.lives);
    test_support::FoeOn lay;
    unsigned killed = 0;
    for (const std::string& line : foes) {
      if (test_support::foe_on(line, kind.foe, &lay) && lay.state == kind.states.back()) {
        killed = test_support::trace_tick(line);
        break;
      }
    }
    EXPECT_EQ(killed, kind.killed);
    EXPECT_EQ(lay.life, 0);
    EXPECT_EQ(deaths(lines.back()), 0);

    // It leaves its carcass (a pellet of kind 1) where it lay, 11 ticks
    // after it is killed, and none before.
    unsigned carcass = 0;
    float x = 0.0f, z = 0.0f;
    for (const std::string& line : lines) {
      if (carcass == 0 && test_support::carcass_at(line, &x, &z)) carcass = test_support::trace_tick(line);
    }
    EXPECT_EQ(carcass, kind.killed + 11);
    EXPECT_NEAR(x, static_cast<float>(lay.x), 15.0f);
    EXPECT_NEAR(z, static_cast<float>(lay.z), 15.0f);

    // Self-generated: the run's digests as this simulation first gave them.
    EXPECT_EQ(foldedLines(lines), kind.golden) << "the golden digests";
    expectAlikeAgainAndInReplay(recording, lines);
  }
}

}  // namespace
