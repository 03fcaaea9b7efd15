// The KingVodizo through the real program: on the synthetic boot disc with
// the families' files, a versus stage whose cave info names a KingVodizo
// lets the cave generator place it on the generated floor. A pad script
// lets go the squad captain 0 takes up at his start and walks him about
// the floor. The world digest carries the enemies' count, hash and states:
// every digest line is the same in two runs and in the replay of a
// recorded run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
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

// One floor of six rooms, the KingVodizo on a "teki A" spot (type 0,
// weight 10: one placed).
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 6\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n1\r\nKingVodizo 10 0\r\n0\r\n0\r\n";

class KingFamilyRun : public test_support::GameRunTest {
 protected:
  KingFamilyRun() : GameRunTest("king-family-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kCaveInfo);
    writeDisc(builder);
  }
};

// Captain 0's pad script on seed 21's floor (the KingVodizo buried 670
// behind him, to his left): standing for 40 ticks while his start tufflets
// join him, X at tick 32 lets them go; then the stick forward, to the
// right, back and to the left, 300 ticks each, twice.
std::vector<std::uint8_t> padScript() { return test_support::floor_walk_script(21, 2400); }

TEST_F(KingFamilyRun, TheBuriedKingVodizoRunsAlikeInTwoRunsAndInTheReplay) {
  const RecordedRun recording = recordPadRun(padScript(), "king-family.iso", "king-family-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 2300u) << tail(recorded.out);

  // On the floor from the first world tick, buried; the passing company
  // makes it surface, and it walks after them, turning as they move.
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(test_support::enemy_count(first, "53"), 1) << first;
  const std::vector<std::string> king = test_support::enemy_state_trace(lines, "53");
  ASSERT_FALSE(king.empty());
  EXPECT_EQ(king.front(), "hidewait");
  std::string states;
  for (const std::string& s : king) states += s + " ";
  EXPECT_EQ(states, "hidewait appear caution walk turn walk turn walk turn walk turn walk turn walk ");

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "e411da224959c1a8 x2396") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The same floor with the KingVodizo on a fixed spot (type 6), which seed
// 677 lays 445 ahead of captain 0's start.
constexpr const char* kFixedKingCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 1\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n1\r\nKingVodizo 1 6\r\n0\r\n0\r\n";

// The KingVodizo's blocks for a short fight: life 6 that does not come
// back (base fp31 0), its sweep from 110 (base fp20; its blind range, the
// family's fp06, stays 70), surfacing within 150.
constexpr const char* kShortFightKingParms =
    "_eof\nfp00 4 6.0\nfp20 4 110.0\nfp31 4 0.0\n_eof\nfp02 4 150.0\n_eof\n";

// The KingVodizo's model with its head where a body stands: the tongue
// ("bero5" to "bero6") 40 above the ground, so its sweep meets no floor,
// and the nine mouth slots ("kamu1" to "kamu9") in a row 90 ahead of it,
// where the sweep reaches a captain it started at from 110.
std::vector<std::uint8_t> standingKingModel() {
  test_support::Q3DModelWriter model;
  model.joint_names = {"root",  "kuti",  "kosijnt", "bero5", "bero6", "asiL",  "asiR",  "hana",  "eye3R", "eye3L",
                       "kamu1", "kamu2", "kamu3",   "kamu4", "kamu5", "kamu6", "kamu7", "kamu8", "kamu9"};
  model.joints = static_cast<std::uint16_t>(model.joint_names.size());
  model.joint_translations = {{0, 0, 0},  {0, 40, 30}, {0, 30, 0},  {0, 40, 35}, {0, 40, 55},
                              {10, 0, 0}, {-10, 0, 0}, {0, 45, 35}, {5, 50, 25}, {-5, 50, 25}};
  for (int i = 1; i <= 9; ++i) model.joint_translations.push_back({static_cast<float>((i - 5) * 12), 10.0f, 90.0f});
  return test_support::RarcWriter("model").add("enemy.bmd", model.build()).build();
}

// Captain 0's life on a world line (-1 without him).
float captainLife(const std::string& line) {
  const std::size_t at = line.find(" navi 0 ");
  unsigned bits = 0;
  if (at == std::string::npos || std::sscanf(line.c_str() + at, " navi 0 %*x %*x %*x %x", &bits) != 1) return -1.0f;
  float life = 0.0f;
  std::memcpy(&life, &bits, sizeof life);
  return life;
}

// Seed 677 lays the KingVodizo buried 445 ahead of captain 0. He walks 48
// ticks toward it with his squad, into its reach, stands and throws a
// tufflet at it every 20 ticks.
TEST_F(KingFamilyRun, TheKingVodizoSweepsAtTheCaptainAndTheThrownTuffletsKillItAlikeInTwoRunsAndInTheReplay) {
  const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
  test_support::DiscImageBuilder builder = test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt"});
  for (auto& [path, bytes] : test_support::enemy_family_files_with_parms("KingVodizo", kShortFightKingParms)) {
    builder.add_file(path, path == "/enemy/data/KingVodizo/model.szs" ? standingKingModel() : std::move(bytes));
  }
  const std::string_view info(kFixedKingCaveInfo);
  builder.add_file(caveInfoPath, std::vector<std::uint8_t>(info.begin(), info.end()));
  writeDisc(builder);
  const std::vector<std::uint8_t> pads =
      test_support::throw_script(677, 800, {{48, 0, -100}, {600, 0, 0, 20}});
  const RecordedRun recording = recordPadRun(pads, "king-family-fight.iso", "king-family-fight-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 750u) << tail(recorded.out);

  // Buried from the first tick; the captain coming within 150 makes it
  // surface (170), it walks at him, turns, and from 110 sweeps its tongue
  // at him again and again; the last life thrown tufflets take from it
  // kills it, and it leaves the floor.
  EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(lines.front()), "53"), 1);
  const std::vector<std::string> king = test_support::enemy_state_trace(lines, "53");
  ASSERT_GE(king.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(king.begin(), king.begin() + 7),
            (std::vector<std::string>{"hidewait", "appear", "caution", "walk", "turn", "walk", "attack"}));
  EXPECT_EQ(king.back(), "dead");
  EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(lines.back()), "53"), 0);

  // The sweep lands: captain 0's life falls from 100 to 90 on a tick the
  // KingVodizo sweeps, and stays there once it is dead.
  unsigned hurtAt = 0;
  for (const std::string& line : lines) {
    if (captainLife(line) < 100.0f) {
      hurtAt = test_support::trace_tick(line);
      EXPECT_EQ(captainLife(line), 90.0f) << line;
      EXPECT_EQ(test_support::enemy_state_on(line, "53"), "attack") << line;
      break;
    }
  }
  EXPECT_EQ(hurtAt, 299u);
  EXPECT_EQ(captainLife(lines.back()), 90.0f);

  // Its damage callback takes the thrown tufflets' blows: first hurt at
  // 267 (life 3), at 0 on the tick it dies, and gone from the hurt lines
  // with it.
  std::vector<std::string> hurt;
  std::size_t at = 0;
  for (std::size_t end; (end = recorded.out.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = recorded.out.substr(at, end - at);
    if (line.rfind("hurt tick ", 0) == 0) hurt.push_back(line);
  }
  ASSERT_FALSE(hurt.empty());
  EXPECT_EQ(hurt.front(), "hurt tick 267 53:0/3");
  unsigned deadAt = 0;
  for (const std::string& line : lines) {
    if (test_support::enemy_state_on(line, "53") == "dead") {
      deadAt = test_support::trace_tick(line);
      break;
    }
  }
  EXPECT_EQ(deadAt, 313u);
  const std::string dying = "hurt tick " + std::to_string(deadAt) + " 53:0/0";
  EXPECT_NE(std::find(hurt.begin(), hurt.end(), dying), hurt.end()) << dying;

  // It leaves its carcass: a pellet of the enemies' list (kind 1) where it
  // fell, ten ticks after its death.
  int carcassAt = -1;
  for (const std::string& line : lines) {
    if (line.find(" p1ffffff/") != std::string::npos) {
      carcassAt = static_cast<int>(test_support::trace_tick(line));
      break;
    }
  }
  EXPECT_EQ(carcassAt, 323);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "99e057e1182cd975 x796") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
