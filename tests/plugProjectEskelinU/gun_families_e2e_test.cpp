// The stamping, spitting and shooting families through the real program:
// on the synthetic boot disc with the families' files, a versus stage
// whose cave info names a Miulin, the three Kabuto kinds and both
// MiniHoudai kinds lets the cave generator place them on the generated
// floor. A pad script lets go the squad captain 0 takes up at his start
// and walks him about the floor, or, on floors with one walking Kabuto
// kind by his start, stands and throws. With the MiniHoudai's gun pointing
// ahead, the walking one's volley blows away the tufflets it lands among.
// The world digest carries the
// enemies' count, hash and states: every digest line is the same in two
// runs and in the replay of a recorded run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "support/replay_log_builder.h"
#include "support/throw_script.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;

// One floor of six rooms: the Miulin and the Kabuto kinds on "teki A"
// spots (type 0), the MiniHoudai kinds on "teki B" spots (type 1), each
// fixed (weight 10 a member placed).
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 6\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n6\r\nMiulin 10 0\r\nKabuto 10 0\r\nRkabuto 10 0\r\nFkabuto 10 0\r\n"
    "MiniHoudai 10 1\r\nFminiHoudai 10 1\r\n0\r\n0\r\n";

class GunFamilyRun : public test_support::GameRunTest {
 protected:
  GunFamilyRun() : GameRunTest("gun-families-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kCaveInfo);
    writeDisc(builder);
  }
};

// Captain 0's pad script: standing for 40 ticks while his start tufflets
// join him, X at tick 32 lets them go; then the stick forward, to the
// right, back and to the left, 300 ticks each, twice.
std::vector<std::uint8_t> padScript() { return test_support::floor_walk_script(8, 2400); }

TEST_F(GunFamilyRun, TheStampingSpittingAndShootingFamiliesRunAlikeInTwoRunsAndInTheReplay) {
  const RecordedRun recording = recordPadRun(padScript(), "gun-families.iso", "gun-family-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 2300u) << tail(recorded.out);

  // On the floor from the first world tick, each with the state it starts
  // in: the Miulin (54) and its five butterflies if the floor has their
  // manager, the walking Kabuto kinds (75, 95) waiting, the fixed one (96)
  // buried, both MiniHoudai kinds (78, 97) turning toward their way point.
  const std::string first = test_support::trace_enemies(lines.front());
  for (const char* type : {"54", "75", "95", "96", "78", "97"}) EXPECT_EQ(test_support::enemy_count(first, type), 1) << type << first;
  EXPECT_EQ(test_support::enemy_state_trace(lines, "54").front(), "wait");
  EXPECT_EQ(test_support::enemy_state_trace(lines, "75").front(), "wait");
  EXPECT_EQ(test_support::enemy_state_trace(lines, "96").front(), "fixstay");
  EXPECT_EQ(test_support::enemy_state_trace(lines, "78").front(), "turnpath");
  // The green Kabuto wanders (wait, turn, move, wait), then turns toward
  // the captain's company as it passes and spits a stone at it.
  const std::vector<std::string> green = test_support::enemy_state_trace(lines, "75");
  ASSERT_GE(green.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(green.begin(), green.begin() + 7),
            (std::vector<std::string>{"wait", "turn", "move", "wait", "turn", "attack", "turn"}));
  // The walking MiniHoudai patrols its way points (turnpath, walkpath)
  // until the company comes within its reach and it fires at it (attack).
  const std::vector<std::string> gun = test_support::enemy_state_trace(lines, "78");
  ASSERT_GE(gun.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(gun.begin(), gun.begin() + 2), (std::vector<std::string>{"turnpath", "walkpath"}));
  EXPECT_NE(std::find(gun.begin(), gun.end(), "attack"), gun.end());

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "f161e8ba625c6a4c x2396") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The same floor with the fixed Kabuto and both MiniHoudai kinds on the
// fixed spots (type 6), which seed 9 lays by captain 0's start: the fixed
// MiniHoudai 63 ahead of him, the fixed Kabuto 400 and the walking
// MiniHoudai 740 on.
constexpr const char* kFixedGunCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 3\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nFkabuto 1 6\r\nMiniHoudai 1 6\r\nFminiHoudai 1 6\r\n0\r\n0\r\n";

// The fixed kinds' blocks for a short fight: life 10 that does not come
// back (base fp31 0), their sight as on the families' disc.
constexpr const char* kShortFightHoudaiParms =
    "_eof\nfp00 4 10.0\nfp12 4 300.0\nfp14 4 300.0\nfp31 4 0.0\n_eof\nfp11 4 30.0\nfp12 4 10.0\n_eof\n";
constexpr const char* kShortFightKabutoParms = "_eof\nfp00 4 10.0\nfp12 4 250.0\nfp31 4 0.0\n_eof\n_eof\n";

// Captain 0's life on a world line (-1 without him).
float captainLife(const std::string& line) {
  const std::size_t at = line.find(" navi 0 ");
  unsigned bits = 0;
  if (at == std::string::npos || std::sscanf(line.c_str() + at, " navi 0 %*x %*x %*x %x", &bits) != 1) return -1.0f;
  float life = 0.0f;
  std::memcpy(&life, &bits, sizeof life);
  return life;
}

// Captain 0 keeps his squad, faces the fixed MiniHoudai ahead of him and
// throws a tufflet at it every 10 ticks for 200 ticks (one each time he
// is free for it); stands 130 ticks, walks 140 ticks on toward the fixed
// Kabuto's hole and throws again every 20.
TEST_F(GunFamilyRun, TheMiniHoudaisFireTheFixedKabutosStoneHitsTheCaptainAndThrownTuffletsKillAMiniHoudai) {
  const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
  test_support::DiscImageBuilder builder = test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt"});
  for (auto& [path, bytes] : test_support::enemy_family_files_with_parms(
           {{"FminiHoudai", kShortFightHoudaiParms}, {"Fkabuto", kShortFightKabutoParms}})) {
    builder.add_file(path, std::move(bytes));
  }
  const std::string_view info(kFixedGunCaveInfo);
  builder.add_file(caveInfoPath, std::vector<std::uint8_t>(info.begin(), info.end()));
  writeDisc(builder);
  const std::vector<std::uint8_t> pads =
      test_support::throw_script(9, 1000, {{4, 0, -100}, {200, 0, 0, 10}, {130, 0, 0}, {140, -20, -100}, {600, 0, 0, 20}});
  const RecordedRun recording = recordPadRun(pads, "gun-families-fight.iso", "gun-family-fight-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 950u) << tail(recorded.out);
  auto has = [](const std::vector<std::string>& trace, const char* state) {
    return std::find(trace.begin(), trace.end(), state) != trace.end();
  };

  // The fixed MiniHoudai (97) walks its way, turns to the squad and fires
  // at it, twice; the thrown tufflets hurt it from 121 (its life 6) and
  // kill it at 219; its carcass (a pellet of the enemies' list) lies on
  // the floor from 229 to the end, the squad scattered by its shells.
  const std::string first = test_support::trace_enemies(lines.front());
  for (const char* type : {"96", "78", "97"}) EXPECT_EQ(test_support::enemy_count(first, type), 1) << type << first;
  const std::vector<std::string> fixedGun = test_support::enemy_state_trace(lines, "97");
  EXPECT_EQ(fixedGun, (std::vector<std::string>{"turnpath", "walkpath", "turn", "attack", "turn", "attack", "dead"}));
  std::vector<std::string> hurt;
  std::size_t at = 0;
  for (std::size_t end; (end = recorded.out.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = recorded.out.substr(at, end - at);
    if (line.rfind("hurt tick ", 0) == 0) hurt.push_back(line);
  }
  ASSERT_FALSE(hurt.empty());
  EXPECT_EQ(hurt.front(), "hurt tick 121 97:0/6");
  unsigned gunDead = 0;
  unsigned carcass = 0;
  for (const std::string& line : lines) {
    if (gunDead == 0 && test_support::enemy_state_on(line, "97") == "dead") gunDead = test_support::trace_tick(line);
    if (carcass == 0 && line.find(" p1ffffff/") != std::string::npos) carcass = test_support::trace_tick(line);
  }
  EXPECT_EQ(gunDead, 219u);
  EXPECT_EQ(carcass, 229u);
  EXPECT_NE(lines.back().find(" p1ffffff/"), std::string::npos);

  // The fixed Kabuto (96) lies buried until the captain comes within its
  // sight (479), surfaces, waits, turns and spits stones at the squad: the
  // rolling stones (74) come and go on the floor.
  const std::vector<std::string> kabuto = test_support::enemy_state_trace(lines, "96");
  ASSERT_GE(kabuto.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(kabuto.begin(), kabuto.begin() + 4),
            (std::vector<std::string>{"fixstay", "fixappear", "fixwait", "fixturn"}));
  EXPECT_TRUE(has(kabuto, "fixattack"));
  int stones = 0;
  for (const std::string& line : lines) stones = std::max(stones, test_support::enemy_count(test_support::trace_enemies(line), "74"));
  EXPECT_GE(stones, 2);

  // The MiniHoudai's volley blows captain 0 back (state 12) at 170 while
  // the Kabuto is still buried, and its 10 come off his life at 253; one of
  // the Kabuto's stones rolls into him at 664 as it spits them (fixattack)
  // and blows him back, and its 10 come off at 755: his only two blows.
  std::vector<std::pair<unsigned, float>> lives;
  for (const std::string& line : lines) {
    const float life = captainLife(line);
    if (lives.empty() || lives.back().second != life) lives.emplace_back(test_support::trace_tick(line), life);
  }
  EXPECT_EQ(lives, (std::vector<std::pair<unsigned, float>>{{5, 100.0f}, {253, 90.0f}, {755, 80.0f}}));
  EXPECT_NE(test_support::captain_on(test_support::trace_line_at(lines, 169), 0).state, 12);
  EXPECT_EQ(test_support::captain_on(test_support::trace_line_at(lines, 170), 0).state, 12);
  EXPECT_EQ(test_support::enemy_state_on(test_support::trace_line_at(lines, 170), "96"), "fixstay");
  const std::string stoneBlow = test_support::trace_line_at(lines, 664);
  const std::string beforeIt = test_support::trace_line_at(lines, 663);
  EXPECT_NE(test_support::captain_on(beforeIt, 0).state, 12) << beforeIt;
  EXPECT_EQ(test_support::captain_on(stoneBlow, 0).state, 12) << stoneBlow;
  EXPECT_EQ(test_support::enemy_state_on(stoneBlow, "96"), "fixattack") << stoneBlow;
  EXPECT_GE(test_support::enemy_count(test_support::trace_enemies(stoneBlow), "74"), 1) << stoneBlow;

  // The walking MiniHoudai (78) patrols, sees the company, turns to it and
  // fires.
  const std::vector<std::string> gun = test_support::enemy_state_trace(lines, "78");
  ASSERT_GE(gun.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(gun.begin(), gun.begin() + 2), (std::vector<std::string>{"turnpath", "walkpath"}));
  EXPECT_TRUE(has(gun, "turn"));
  EXPECT_TRUE(has(gun, "attack"));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "efc8451628912b54 x996") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Captain 0 keeps his squad and throws at the fixed MiniHoudai ahead of
// him for 40 ticks; then walks 40 ticks aside past it and 25 on toward
// the fixed Kabuto's hole, which brings him to face it from 110, where his
// throws land, and throws a tufflet every 20 ticks. Its body has no part a
// tufflet clings to: the tufflets that land by it attack it on foot.
TEST_F(GunFamilyRun, TuffletsLandingByTheFixedKabutoStrikeItOnFootAndKillItAlikeInTwoRunsAndInTheReplay) {
  const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
  test_support::DiscImageBuilder builder = test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt"});
  for (auto& [path, bytes] : test_support::enemy_family_files_with_parms(
           {{"FminiHoudai", kShortFightHoudaiParms}, {"Fkabuto", kShortFightKabutoParms}})) {
    builder.add_file(path, std::move(bytes));
  }
  const std::string_view info(kFixedGunCaveInfo);
  builder.add_file(caveInfoPath, std::vector<std::uint8_t>(info.begin(), info.end()));
  writeDisc(builder);
  const std::vector<std::uint8_t> pads =
      test_support::throw_script(9, 1000, {{4, 0, -100}, {40, 0, 0, 20}, {40, 90, -100}, {25, -30, -100}, {600, 0, 0, 20}});
  const RecordedRun recording = recordPadRun(pads, "gun-families-kabuto.iso", "gun-family-kabuto-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 950u) << tail(recorded.out);

  // The fixed Kabuto (96) surfaces and spits at the squad; a tufflet that
  // lands by it at 273 walks up to it and strikes it at 289 and its blow of
  // 15 takes all of its 10 life at once (its first hurt line says 0, beside
  // the stones it spat, which are dying by then); it dies the next tick and
  // its carcass lies on the floor from 300.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "96"),
            (std::vector<std::string>{"fixstay", "fixappear", "fixattack", "dead"}));
  std::string firstHurt;
  std::size_t at = 0;
  for (std::size_t end; firstHurt.empty() && (end = recorded.out.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = recorded.out.substr(at, end - at);
    if (line.rfind("hurt tick ", 0) == 0 && line.find(" 96:") != std::string::npos) firstHurt = line;
  }
  EXPECT_EQ(test_support::trace_tick(firstHurt), 289u);
  EXPECT_NE(firstHurt.find(" 96:0/0"), std::string::npos) << firstHurt;
  unsigned dead = 0;
  unsigned carcass = 0;
  for (const std::string& line : lines) {
    if (dead == 0 && test_support::enemy_state_on(line, "96") == "dead") dead = test_support::trace_tick(line);
    if (dead != 0 && carcass == 0 && line.find(" p1ffffff/") != std::string::npos) carcass = test_support::trace_tick(line);
  }
  EXPECT_EQ(dead, 290u);
  EXPECT_EQ(carcass, 300u);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "2683ee17eab236f0 x996") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The same floor with the Miulin and the female Ujinko on the fixed spots:
// seed 235 lays the Miulin 63 from captain 0's start.
constexpr const char* kFixedMiulinCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 2\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n2\r\nMiulin 1 6\r\nUjiA 1 6\r\n0\r\n0\r\n";

// Seed 36 lays the Miulin 63 from captain 0's start as well. He keeps his
// squad, faces it and throws a tufflet toward it every 20 ticks.
TEST_F(GunFamilyRun, TheMiulinTurnsStampsOnTheSquadAndWalksAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kFixedMiulinCaveInfo);
  writeDisc(builder);
  const std::vector<std::uint8_t> pads = test_support::throw_script(36, 600, {{4, 0, 100}, {800, 0, 0, 20}});
  const RecordedRun recording = recordPadRun(pads, "gun-families-miulin.iso", "gun-family-miulin-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 550u) << tail(recorded.out);

  // The Miulin (54) waits until the squad is in its sight, turns to it and
  // stamps (attackstart, attackind, attackend), turns and walks after the
  // company, and stamps again.
  const std::vector<std::string> miulin = test_support::enemy_state_trace(lines, "54");
  ASSERT_GE(miulin.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(miulin.begin(), miulin.begin() + 8),
            (std::vector<std::string>{"wait", "turn", "attackstart", "attackind", "attackend", "turn", "walk",
                                      "attackstart"}));
  // The first stamp lands at 110: a tufflet is buried (20 to 19 on the
  // floor) and captain 0 loses 5 of his life.
  unsigned stamped = 0;
  for (const std::string& line : lines) {
    if (test_support::trace_tuffs(line) < 20) {
      stamped = test_support::trace_tick(line);
      EXPECT_EQ(test_support::trace_tuffs(line), 19) << line;
      EXPECT_EQ(captainLife(line), 95.0f) << line;
      EXPECT_EQ(test_support::enemy_state_on(line, "54"), "attackind") << line;
      break;
    }
  }
  EXPECT_EQ(stamped, 110u);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "e7d6299ae7696065 x596") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The Miulin's files for a short fight: a body part tufflets cling to (the
// stamp spares those), and life 30 that does not come back (fp31 0); the
// default 80 outlasts the blows the two tufflets that reach it deal before
// its stamps shake them off.
constexpr const char* kClingMiulinColl =
    "1 25.0 root ____ 0.0 15.0 0.0 0 0\n0 20.0 body s___ 0.0 20.0 0.0 0 0\n";
constexpr const char* kShortFightMiulinParms =
    "_eof\nfp00 4 30.0\nfp22 4 70.0\nfp31 4 0.0\n_eof\nip01 4 100\nfp08 4 25.0\n_eof\n";

// Captain 0 keeps his squad, steps back from the Miulin (ticks 40 to 45),
// turns to it (ticks 46 to 51), which puts it where his throws come down,
// and throws a tufflet every 20 ticks.
TEST_F(GunFamilyRun, ThrownTuffletsClingToTheMiulinAndKillItAlikeInTwoRunsAndInTheReplay) {
  const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
  test_support::DiscImageBuilder builder = test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt"});
  for (auto& [path, bytes] :
       test_support::enemy_family_files_with("Miulin", kShortFightMiulinParms, {{"Miulin", kClingMiulinColl}})) {
    builder.add_file(path, std::move(bytes));
  }
  const std::string_view info(kFixedMiulinCaveInfo);
  builder.add_file(caveInfoPath, std::vector<std::uint8_t>(info.begin(), info.end()));
  writeDisc(builder);
  const std::vector<std::uint8_t> pads =
      test_support::throw_script(235, 400, {{6, 0, -100}, {6, -20, 100}, {800, 0, 0, 20}});
  const RecordedRun recording =
      recordPadRun(pads, "gun-families-miulin-cling.iso", "gun-family-miulin-cling-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 390u) << tail(recorded.out);

  // The first tufflet thrown comes down on the Miulin's body and clings
  // to it from 98, the second from 137; each blow takes 15 of its life,
  // at 120 and at 159, and it dies (dead, 181) before its stamp or a flick
  // shakes them off, their hold ending with its life. Its carcass lies on
  // the floor from 191.
  std::vector<std::string> clings;
  for (const std::string& line : test_support::trace_lines(recorded.out, "cling tick ")) {
    const std::string on = line.substr(line.find(' ', 11));
    if (clings.empty() || clings.back().substr(clings.back().find(' ')) != on) {
      clings.push_back(std::to_string(test_support::trace_tick(line)) + on);
    }
  }
  EXPECT_EQ(clings, (std::vector<std::string>{"98 54:0/1", "137 54:0/2"}));
  std::vector<std::string> lives;
  for (const std::string& line : test_support::trace_lines(recorded.out, "hurt tick ")) {
    const std::size_t at = line.find(" 54:0/");
    ASSERT_NE(at, std::string::npos) << line;
    const std::string life = line.substr(at + 6, line.find(' ', at + 6) - at - 6);
    if (lives.empty() || lives.back().substr(lives.back().find(':') + 1) != life) {
      lives.push_back(std::to_string(test_support::trace_tick(line)) + ":" + life);
    }
  }
  EXPECT_EQ(lives, (std::vector<std::string>{"120:15", "159:0"}));
  EXPECT_EQ(test_support::enemy_state_trace(lines, "54"),
            (std::vector<std::string>{"wait", "turn", "attackstart", "attackind", "attackend", "dead"}));
  unsigned dead = 0;
  unsigned carcass = 0;
  for (const std::string& line : lines) {
    if (dead == 0 && test_support::enemy_state_on(line, "54") == "dead") dead = test_support::trace_tick(line);
    if (carcass == 0 && line.find(" p1ffffff/") != std::string::npos) carcass = test_support::trace_tick(line);
  }
  EXPECT_EQ(dead, 181u);
  EXPECT_EQ(carcass, 191u);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "06ccc0cd8396780d x396") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The same Miulin with life 60 and a shake-off at the first blow gathered
// while fewer than three tufflets cling (base ip01 0; by default it waits
// for a fourth).
constexpr const char* kQuickFlickMiulinParms =
    "_eof\nfp00 4 60.0\nfp22 4 70.0\nfp31 4 0.0\nip01 4 0\n_eof\nip01 4 100\nfp08 4 25.0\n_eof\n";

// Seed 36 lays the Miulin 63 from captain 0's start as well. He steps back
// and turns as in the run above and throws a tufflet every 10 ticks.
TEST_F(GunFamilyRun, TheMiulinFlicksOffTheTuffletsClingingToItAlikeInTwoRunsAndInTheReplay) {
  const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
  test_support::DiscImageBuilder builder = test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt"});
  for (auto& [path, bytes] :
       test_support::enemy_family_files_with("Miulin", kQuickFlickMiulinParms, {{"Miulin", kClingMiulinColl}})) {
    builder.add_file(path, std::move(bytes));
  }
  const std::string_view info(kFixedMiulinCaveInfo);
  builder.add_file(caveInfoPath, std::vector<std::uint8_t>(info.begin(), info.end()));
  writeDisc(builder);
  const std::vector<std::uint8_t> pads =
      test_support::throw_script(36, 260, {{6, 0, -100}, {6, -20, 100}, {800, 0, 0, 10}});
  const RecordedRun recording =
      recordPadRun(pads, "gun-families-miulin-flick.iso", "gun-family-miulin-flick-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 250u) << tail(recorded.out);

  // Two tufflets cling to its body, from 98 and from 127. The first one's
  // blow at 120 wakes it from its wait (whose search clears the blows
  // gathered) and it turns; the second's at 149 comes while it turns and
  // is over the threshold: it flicks (150) and both are thrown off at once
  // (their last clinging tick 155), none buried (twenty on the floor).
  // Then it comes at the company with a stamp.
  std::vector<std::string> clings;
  unsigned lastCling = 0;
  for (const std::string& line : test_support::trace_lines(recorded.out, "cling tick ")) {
    const std::string on = line.substr(line.find(' ', 11));
    lastCling = test_support::trace_tick(line);
    if (clings.empty() || clings.back().substr(clings.back().find(' ')) != on) {
      clings.push_back(std::to_string(lastCling) + on);
    }
  }
  EXPECT_EQ(clings, (std::vector<std::string>{"98 54:0/1", "127 54:0/2"}));
  EXPECT_EQ(lastCling, 155u);
  std::vector<std::string> lives;
  for (const std::string& line : test_support::trace_lines(recorded.out, "hurt tick ")) {
    const std::size_t at = line.find(" 54:0/");
    ASSERT_NE(at, std::string::npos) << line;
    const std::string life = line.substr(at + 6, line.find(' ', at + 6) - at - 6);
    if (lives.empty() || lives.back().substr(lives.back().find(':') + 1) != life) {
      lives.push_back(std::to_string(test_support::trace_tick(line)) + ":" + life);
    }
  }
  EXPECT_EQ(lives, (std::vector<std::string>{"120:45", "149:30"}));
  const std::vector<std::string> miulin = test_support::enemy_state_trace(lines, "54");
  ASSERT_GE(miulin.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(miulin.begin(), miulin.begin() + 5),
            (std::vector<std::string>{"wait", "turn", "flick", "attackstart", "attackind"}));
  unsigned flicked = 0;
  for (const std::string& line : lines) {
    if (test_support::enemy_state_on(line, "54") != "flick") continue;
    if (flicked == 0) flicked = test_support::trace_tick(line);
    EXPECT_EQ(test_support::trace_tuffs(line), 20) << line;
  }
  EXPECT_EQ(flicked, 150u);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "411286a3e92400ee x256") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 4 lays the female Ujinko buried 63 from captain 0's start, looking
// away from him. He walks 30 ticks past it into its sight, turns back and
// throws a tufflet toward it every 20 ticks.
TEST_F(GunFamilyRun, TheFemaleUjinkoComesUpAfterTheCaptainAndAThrownTuffletKillsItAlikeInTwoRunsAndInTheReplay) {
  const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
  test_support::DiscImageBuilder builder = test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt"});
  // Life 10 that does not come back.
  for (auto& [path, bytes] :
       test_support::enemy_family_files_with_parms("UjiA", "_eof\nfp00 4 10.0\nfp31 4 0.0\n_eof\n_eof\n")) {
    builder.add_file(path, std::move(bytes));
  }
  const std::string_view info(kFixedMiulinCaveInfo);
  builder.add_file(caveInfoPath, std::vector<std::uint8_t>(info.begin(), info.end()));
  writeDisc(builder);
  const std::vector<std::uint8_t> pads =
      test_support::throw_script(4, 400, {{30, -100, 0}, {2, 100, 0}, {800, 0, 0, 20}});
  const RecordedRun recording = recordPadRun(pads, "gun-families-ujinko.iso", "gun-family-ujinko-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 350u) << tail(recorded.out);

  // The Ujinko (12) lies buried until the captain is in its sight, comes
  // up (57) and goes after him (move); a thrown tufflet's blow takes all
  // its life at once at 179 (its first hurt line says 0), it dies the next
  // tick and leaves its carcass from 190.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "12"), (std::vector<std::string>{"stay", "appear", "move", "dead"}));
  unsigned dead = 0;
  unsigned carcass = 0;
  for (const std::string& line : lines) {
    if (dead == 0 && test_support::enemy_state_on(line, "12") == "dead") dead = test_support::trace_tick(line);
    if (carcass == 0 && line.find(" p1ffffff/") != std::string::npos) carcass = test_support::trace_tick(line);
  }
  EXPECT_EQ(dead, 180u);
  EXPECT_EQ(carcass, 190u);
  const std::size_t hurt = recorded.out.find("hurt tick ");
  ASSERT_NE(hurt, std::string::npos);
  EXPECT_EQ(recorded.out.substr(hurt, recorded.out.find('\n', hurt) - hurt), "hurt tick 179 12:0/0");

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "41e249818873b8a1 x396") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The MiniHoudai kinds' model with the gun ("kuti") as the game's model
// has it: 15 up and 10 ahead of the feet and turned a quarter turn about
// its up axis, so that its x axis, along which the launcher fires and which the aim
// raises, points ahead. (On the families' disc the joint lies on the
// ground pointing aside, and every shell bursts at the enemy's feet.)
std::vector<std::uint8_t> aimedGunModel() {
  test_support::Q3DModelWriter model;
  model.joint_names = {"root", "kuti", "head", "kosi", "handL", "handR", "sebire1", "sebire2"};
  model.joints = static_cast<std::uint16_t>(model.joint_names.size());
  model.joint_translations = {{0.0f, 0.0f, 0.0f}, {0.0f, 15.0f, 10.0f}, {0.0f, 20.0f, 0.0f}, {0.0f, 10.0f, 0.0f},
                              {4.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, {6.0f, 0.0f, 0.0f}, {7.0f, 0.0f, 0.0f}};
  model.joint_rotations = {{0, 0, 0}, {0, -0x4000, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  return test_support::RarcWriter("model").add("enemy.bmd", model.build()).build();
}

// Captain 0's place over the ground on a world line.
bool captainAt(const std::string& line, float* x, float* z) {
  const std::size_t at = line.find(" navi 0 ");
  unsigned bits[3] = {};
  if (at == std::string::npos || std::sscanf(line.c_str() + at, " navi 0 %x %x %x", &bits[0], &bits[1], &bits[2]) != 3) {
    return false;
  }
  std::memcpy(x, &bits[0], sizeof *x);
  std::memcpy(z, &bits[2], sizeof *z);
  return true;
}

// The shells in the air on a "shell tick" line, each (x, y, z).
std::vector<std::array<long, 3>> shellsOn(const std::string& line) {
  std::vector<std::array<long, 3>> shells;
  for (std::size_t at = line.find(" s:"); at != std::string::npos; at = line.find(" s:", at + 1)) {
    std::array<long, 3> p{};
    if (std::sscanf(line.c_str() + at, " s:%ld/%ld/%ld", &p[0], &p[1], &p[2]) == 3) shells.push_back(p);
  }
  return shells;
}

// The fixed kinds with the fixed MiniHoudai listed second: seed 1376 lays
// it 63 ahead of captain 0's start, the walking MiniHoudai 400 to his side
// and the fixed Kabuto 540 away.
constexpr const char* kFixedGunNearCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 3\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nFkabuto 1 6\r\nFminiHoudai 1 6\r\nMiniHoudai 1 6\r\n0\r\n0\r\n";

// That floor on a disc whose MiniHoudais' gun points ahead. Captain 0
// keeps his squad, faces the fixed MiniHoudai 63 ahead of him and stands:
// the fixed Kabuto stays buried and the walking MiniHoudai only walks its
// way points, so the squad's every loss is the fixed one's shells'.
TEST_F(GunFamilyRun, TheFixedMiniHoudaisShellsLandOnTheSquadAndHurtTheCaptainAlikeInTwoRunsAndInTheReplay) {
  const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
  test_support::DiscImageBuilder builder = test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt"});
  for (auto& [path, bytes] : test_support::enemy_family_files_with_parms(
           {{"FminiHoudai", kShortFightHoudaiParms}, {"Fkabuto", kShortFightKabutoParms}})) {
    if (path == "/enemy/data/MiniHoudai/model.szs" || path == "/enemy/data/FminiHoudai/model.szs") bytes = aimedGunModel();
    builder.add_file(path, std::move(bytes));
  }
  const std::string_view info(kFixedGunNearCaveInfo);
  builder.add_file(caveInfoPath, std::vector<std::uint8_t>(info.begin(), info.end()));
  writeDisc(builder);
  const std::vector<std::uint8_t> pads = test_support::throw_script(1376, 160, {{4, 0, -100}});
  const RecordedRun recording = recordPadRun(pads, "gun-families-shells.iso", "gun-family-shells-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 150u) << tail(recorded.out);

  // The fixed MiniHoudai (97) turns to the squad as it comes up and aims
  // (attack), turns after it again (turn) and aims; the Kabuto (96) never
  // leaves its hole and the walking MiniHoudai (78) only walks its way
  // points.
  const std::vector<std::string> fixedGun = test_support::enemy_state_trace(lines, "97");
  ASSERT_GE(fixedGun.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(fixedGun.begin(), fixedGun.begin() + 3),
            (std::vector<std::string>{"turnpath", "attack", "turn"}));
  EXPECT_EQ(test_support::enemy_state_trace(lines, "96"), (std::vector<std::string>{"fixstay"}));
  for (const std::string& state : test_support::enemy_state_trace(lines, "78")) {
    EXPECT_TRUE(state == "turnpath" || state == "walkpath") << state;
  }
  // Its first volley, three shells, is in the air from 40 to 47 and comes
  // down among the tufflets in front of it, 10 over the floor at the last.
  const std::vector<std::string> shells = test_support::trace_lines(recorded.out, "shell tick ");
  ASSERT_FALSE(shells.empty());
  std::vector<unsigned> firstVolley;
  for (const std::string& line : shells) {
    EXPECT_EQ(line.find(" 78:"), std::string::npos) << line;
    if (line.find(" 97:0/1 ") == std::string::npos) continue;
    firstVolley.push_back(test_support::trace_tick(line));
    EXPECT_EQ(shellsOn(line).size(), 3u) << line;
  }
  ASSERT_EQ(firstVolley.size(), 8u);
  EXPECT_EQ(firstVolley.front(), 40u);
  EXPECT_EQ(firstVolley.back(), 47u);
  for (const std::array<long, 3>& shell : shellsOn(test_support::trace_line_at(shells, 47))) EXPECT_EQ(shell[1], 10) << shells[7];
  // The squad loses none of its 20 before the volley comes down, and 8
  // from then to 58, blown away by the volley's blasts (a blown tufflet
  // dies where it falls); the next volley blows one more away, lost at
  // 109.
  unsigned firstLoss = 0;
  for (const std::string& line : lines) {
    if (test_support::trace_tuffs(line) == 20) continue;
    firstLoss = test_support::trace_tick(line);
    break;
  }
  EXPECT_EQ(firstLoss, 47u);
  EXPECT_EQ(test_support::trace_tuffs(test_support::trace_line_at(lines, 69)), 12);
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 11);
  // The first volley leaves the gun within its reach (70) of the captain,
  // 54 from him: at 40 it blows him back (state 12), he lies hurt (16) from
  // 85 and the blow's damage (10) comes off his life at 124, his only hurt.
  const std::string launch = test_support::trace_line_at(lines, 40);
  EXPECT_EQ(test_support::captain_on(test_support::trace_line_at(lines, 39), 0).state, 0);
  EXPECT_EQ(test_support::captain_on(launch, 0).state, 12);
  float x = 0.0f;
  float z = 0.0f;
  ASSERT_TRUE(captainAt(launch, &x, &z)) << launch;
  for (const std::array<long, 3>& shell : shellsOn(test_support::trace_line_at(shells, 40))) {
    EXPECT_LT(std::hypot(static_cast<float>(shell[0]) - x, static_cast<float>(shell[2]) - z), 70.0f) << shells.front();
  }
  std::vector<std::pair<unsigned, int>> states;
  unsigned hurt = 0;
  for (const std::string& line : lines) {
    const int state = test_support::captain_on(line, 0).state;
    if (states.empty() || states.back().second != state) states.emplace_back(test_support::trace_tick(line), state);
    if (hurt == 0 && captainLife(line) != 100.0f) {
      hurt = test_support::trace_tick(line);
      EXPECT_EQ(captainLife(line), 90.0f) << line;
    }
  }
  EXPECT_EQ(states, (std::vector<std::pair<unsigned, int>>{{5, 0}, {40, 12}, {85, 16}}));
  EXPECT_EQ(hurt, 124u);
  EXPECT_EQ(captainLife(lines.back()), 90.0f);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "77d767e2e0d1a505 x156") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The walking MiniHoudai and the female Ujinko on the fixed spots: seed 44
// lays the MiniHoudai 63 from captain 0's start and the Ujinko 665 away.
constexpr const char* kFixedWalkingGunCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 2\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n2\r\nMiniHoudai 1 6\r\nUjiA 1 6\r\n0\r\n0\r\n";

// Seed 44 lays the MiniHoudai 63 from captain 0's start as well, the Ujinko
// 665 away. Captain 0 keeps his squad and faces the walking MiniHoudai; he stands
// while it walks its way points off and turns back to fire at the squad
// from 290 away, then (from tick 164) walks 45 ticks at it and throws a
// tufflet every 20 ticks: his first throw and the next land before its
// second volley, whose blast would blow him back. Its block as the fixed kind's for the short fight: life 10
// that does not come back (base fp31 0).
TEST_F(GunFamilyRun, ThrownTuffletsKillTheWalkingMiniHoudaiAndItLeavesACarcassAlikeInTwoRunsAndInTheReplay) {
  const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
  test_support::DiscImageBuilder builder = test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt"});
  for (auto& [path, bytes] : test_support::enemy_family_files_with_parms("MiniHoudai", kShortFightHoudaiParms)) {
    builder.add_file(path, std::move(bytes));
  }
  const std::string_view info(kFixedWalkingGunCaveInfo);
  builder.add_file(caveInfoPath, std::vector<std::uint8_t>(info.begin(), info.end()));
  writeDisc(builder);
  const std::vector<std::uint8_t> pads =
      test_support::throw_script(44, 270, {{4, 0, 100}, {120, 0, 0}, {45, -100, 46}, {400, 0, 0, 20}});
  const RecordedRun recording = recordPadRun(pads, "gun-families-walking-kill.iso", "gun-family-walking-kill-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 260u) << tail(recorded.out);

  // The walking MiniHoudai (78) walks its way points (turnpath, walkpath),
  // turns to the squad (turn) and fires at it from there (attack); the
  // thrown tufflets' blows take its life of 10 to 2 at 216 and to 0 at
  // 222, and it dies (dead) at 231.
  const std::vector<std::string> gun = test_support::enemy_state_trace(lines, "78");
  EXPECT_EQ(gun, (std::vector<std::string>{"turnpath", "walkpath", "turnpath", "turn", "attack", "dead"}));
  std::vector<std::string> lives;
  for (const std::string& line : test_support::trace_lines(recorded.out, "hurt tick ")) {
    const std::size_t at = line.find(" 78:0/");
    ASSERT_NE(at, std::string::npos) << line;
    const std::string life = line.substr(at + 6, line.find(' ', at + 6) - at - 6);
    if (lives.empty() || lives.back().substr(lives.back().find(':') + 1) != life) {
      lives.push_back(std::to_string(test_support::trace_tick(line)) + ":" + life);
    }
  }
  EXPECT_EQ(lives, (std::vector<std::string>{"216:2", "222:0"}));
  // Its carcass (a pellet of the enemies' list) lies on the floor 10
  // ticks after it dies, none before, to the end of the run.
  unsigned dead = 0;
  unsigned carcass = 0;
  for (const std::string& line : lines) {
    if (dead == 0 && test_support::enemy_state_on(line, "78") == "dead") dead = test_support::trace_tick(line);
    if (carcass == 0 && line.find(" p1ffffff/") != std::string::npos) carcass = test_support::trace_tick(line);
  }
  EXPECT_EQ(dead, 231u);
  EXPECT_EQ(carcass, dead + 10);
  EXPECT_NE(lines.back().find(" p1ffffff/"), std::string::npos);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "b8bed5d50f2a7ea8 x266") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// A floor of six rooms with one walking Kabuto kind (`kind`: "Kabuto" the
// green, "Rkabuto" the red) on a fixed spot (type 6), which seed 290 lays
// by captain 0's start.
std::string walkingKabutoCaveInfo(const char* kind) {
  return std::string("{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 1\r\n{f005} 4 6\r\n"
                     "{f008} -1 units.txt\r\n{_eof}\r\n1\r\n") +
         kind + " 1 6\r\n0\r\n0\r\n";
}

// The walking kinds' block for a fight: life 30 (not 40) that does not come
// back (base fp31 0), their sight as on the families' disc.
constexpr const char* kWalkingKabutoFightParms = "_eof\nfp00 4 30.0\nfp12 4 250.0\nfp31 4 0.0\n_eof\n_eof\n";

// Each walking Kabuto, on the floor by captain 0's start, spits its stones
// at his squad while he stands and throws a tufflet every 20 ticks the way
// he faces, toward it. Its stones crush the tufflets standing in their way
// (pressed, state 20), each blow credited to the Kabuto that spat the
// stone; the green one's first at tick 50, the red one's homing stones
// from 48. The green one turns and spits again and again until the thrown
// tufflets hurt it at 160 (life 15 of 30) and kill it at 220; the red one
// is struck at 82 by one of its own stones coming back to it past their
// first second, when they no longer pass through it, which takes its
// whole life (a stone's blow is 250).
TEST_F(GunFamilyRun, EachWalkingKabutosStonesCrushTheSquadAndItIsHurtAlikeInTwoRunsAndInTheReplay) {
  struct Case {
    const char* kind;
    const char* type;
    const char* disc;
    const char* pads;
    unsigned firstCrush;
    int firstCrushed;
    std::size_t crushes;
    std::vector<std::pair<unsigned, int>> lives;  // each change of its life below 30
    const char* golden;
  };
  const Case cases[] = {
      {"Kabuto", "75", "kabuto-green-fight.iso", "kabuto-green-fight-pads.qsnl", 50, 13, 9, {{160, 15}, {220, 0}},
       "2f1f5d23c1b1fe49 x496"},
      {"Rkabuto", "95", "kabuto-red-fight.iso", "kabuto-red-fight-pads.qsnl", 48, 13, 9, {{82, 0}},
       "bc75c584696b6efd x496"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
    test_support::DiscImageBuilder builder = test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt"});
    for (auto& [path, bytes] : test_support::enemy_family_files_with_parms({{c.kind, kWalkingKabutoFightParms}})) {
      builder.add_file(path, std::move(bytes));
    }
    const std::string info = walkingKabutoCaveInfo(c.kind);
    builder.add_file(caveInfoPath, std::vector<std::uint8_t>(info.begin(), info.end()));
    writeDisc(builder);
    const RecordedRun recording =
        recordPadRun(test_support::throw_script(290, 500, {{500, 0, 0, 20}}), c.disc, c.pads);
    const ProcessResult& recorded = recording.result;
    ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
    EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
    const std::vector<std::string> lines = worldLines(recorded.out);
    ASSERT_GE(lines.size(), 450u) << tail(recorded.out);

    const std::vector<std::string> states = test_support::enemy_state_trace(lines, c.type);
    ASSERT_GE(states.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(states.begin(), states.begin() + 3),
              (std::vector<std::string>{"wait", "turn", "attack"}));
    EXPECT_EQ(states.back(), "dead");
    const std::vector<std::string> killers = test_support::trace_lines(recorded.out, "killer tick ");
    EXPECT_EQ(killers.size(), c.crushes);
    if (!killers.empty()) {
      EXPECT_EQ(killers.front(), "killer tick " + std::to_string(c.firstCrush) + " " + c.type + " press tuff " +
                                     std::to_string(c.firstCrushed));
    }
    for (const std::string& line : killers) {
      EXPECT_NE(line.find(std::string(" ") + c.type + " press tuff "), std::string::npos) << line;
    }
    const std::vector<std::string> places = test_support::trace_lines(recorded.out, "tuffpos tick ");
    EXPECT_NE(test_support::tuff_state_on(places, c.firstCrush - 1, c.firstCrushed), 20);
    EXPECT_EQ(test_support::tuff_state_on(places, c.firstCrush, c.firstCrushed), 20) << "pressed";
    std::vector<std::pair<unsigned, int>> lives;
    for (const std::string& line : test_support::trace_lines(recorded.out, "hurt tick ")) {
      const std::size_t at = line.find(std::string(" ") + c.type + ":0/");
      if (at == std::string::npos) continue;
      const int life = std::atoi(line.c_str() + at + std::strlen(c.type) + 4);
      if (lives.empty() || lives.back().second != life) lives.emplace_back(test_support::trace_tick(line), life);
    }
    EXPECT_EQ(lives, c.lives);

    // Self-generated: the run's digests as this simulation first gave them.
    EXPECT_EQ(foldedLines(lines), c.golden) << "the golden digests";
    expectAlikeAgainAndInReplay(recording, lines);
  }
}

// The walking MiniHoudai's floor of the run above (seed 44) on a disc
// whose MiniHoudai's gun points ahead. Captain 0 keeps his squad and faces
// about (the stick back, 4 ticks), then stands; captain 1 stands at his
// start with his. It walks its way points off, turns to captain 0's squad,
// aims at it (attack from 145) and fires (its first volley in the air from
// 166): the volley comes down among the tufflets at 202 and its blasts blow
// six of them away (state 8), each blow credited to the MiniHoudai, from
// 202 to 207; the blown tufflets die where they fall (20 on the floor to
// 212, 16 at 213, 14 at 217). Its next volley blows one more away (272 to
// 275); his team keeps three tufflets, so the match goes on. Nothing
// touches a tufflet before the volley lands.
TEST_F(GunFamilyRun, TheWalkingMiniHoudaisShellsLandOnTheSquadAlikeInTwoRunsAndInTheReplay) {
  const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
  test_support::DiscImageBuilder builder = test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt"});
  for (auto& [path, bytes] : test_support::enemy_family_files()) {
    if (path == "/enemy/data/MiniHoudai/model.szs") bytes = aimedGunModel();
    builder.add_file(path, std::move(bytes));
  }
  const std::string_view info(kFixedWalkingGunCaveInfo);
  builder.add_file(caveInfoPath, std::vector<std::uint8_t>(info.begin(), info.end()));
  writeDisc(builder);
  const RecordedRun recording = recordPadRun(test_support::throw_script(44, 300, {{4, 0, 100}}), "gun-families-walking-shells.iso",
                                             "gun-family-walking-shells-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 290u) << tail(recorded.out);

  const std::vector<std::string> gun = test_support::enemy_state_trace(lines, "78");
  EXPECT_EQ(gun, (std::vector<std::string>{"turnpath", "walkpath", "turnpath", "turn", "attack"}));
  EXPECT_EQ(test_support::enemy_state_on(test_support::trace_line_at(lines, 144), "78"), "turn");
  EXPECT_EQ(test_support::enemy_state_on(test_support::trace_line_at(lines, 145), "78"), "attack");
  const std::vector<std::string> shells = test_support::trace_lines(recorded.out, "shell tick ");
  ASSERT_FALSE(shells.empty());
  EXPECT_EQ(test_support::trace_tick(shells.front()), 166u) << shells.front();
  EXPECT_NE(shells.front().find(" 78:0/1 "), std::string::npos) << shells.front();

  const std::vector<std::string> killers = test_support::trace_lines(recorded.out, "killer tick ");
  std::vector<std::string> blows;
  for (const std::string& line : killers) {
    EXPECT_NE(line.find(" 78 bomb tuff "), std::string::npos) << line;
    blows.push_back(std::to_string(test_support::trace_tick(line)) + ":" + line.substr(line.rfind(' ') + 1));
  }
  std::sort(blows.begin(), blows.end());
  // Each tick's blows, one per blast that reaches the tufflet.
  const std::vector<std::pair<const char*, std::vector<const char*>>> blowsByTick = {
      {"202", {"10"}},
      {"203", {"10", "10", "14", "16", "18", "19"}},
      {"204", {"10", "10", "10", "14", "16", "18", "19"}},
      {"205", {"10", "10", "10", "14", "16", "18", "19"}},
      {"206", {"10", "10", "13", "18"}},
      {"207", {"10", "10"}},
      {"272", {"11"}},
      {"273", {"11"}},
      {"274", {"11"}},
      {"275", {"11"}},
  };
  std::vector<std::string> expected;
  for (const auto& [tick, slots] : blowsByTick) {
    for (const char* slot : slots) expected.push_back(std::string(tick) + ":" + slot);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(blows, expected);
  const std::vector<std::string> places = test_support::trace_lines(recorded.out, "tuffpos tick ");
  EXPECT_EQ(test_support::tuff_state_on(places, 201, 10), 0);
  EXPECT_EQ(test_support::tuff_state_on(places, 202, 10), 8) << "blown";
  EXPECT_EQ(test_support::tuff_state_on(places, 207, 15), 0) << "outside the blasts";
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    if (tick <= 212) {
      EXPECT_EQ(test_support::trace_tuffs(line), 20) << line;
    }
  }
  EXPECT_EQ(test_support::trace_tuffs(test_support::trace_line_at(lines, 213)), 16);
  EXPECT_EQ(test_support::trace_tuffs(test_support::trace_line_at(lines, 217)), 14);
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 13);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "ab8101c8385fcebd x296") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
