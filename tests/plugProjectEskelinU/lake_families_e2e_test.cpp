// The lake cave's families through the real program: on the synthetic
// boot disc with the families' files, a versus stage whose cave info puts
// them on the fixed spots, which lie by the captains' starts, lets the cave
// generator place them on the generated floor. One floor holds the
// LeafVodizo, the Fuefuki and the KumaVodizo; another the Houdai, the
// BombSarai and the Fuefuki, on one disc with the Houdai's calm time
// shortened, and on a third the KumaVodizo and the Damagumo, on one disc
// with the KumaVodizo's life cut to 12. The second floor comes again on
// discs where one of its families is killed by the tufflets thrown at it:
// the Fuefuki, which no longer leaps away from them, the Houdai, its life
// cut to 60 and its body taking them, and the BombSarai, its body hanging
// low enough for them to cling to; none of the three heals. A pad script
// lets go the squad captain 0 takes up at his start and walks him about the
// floor, or has him throw it at the enemy by him. The world digest carries
// the enemies' count, hash and states, and the tufflets following an enemy
// are on "follow tick" lines of their own: every digest line is the same
// in two runs and in the replay of a recorded run, and the same as the
// golden.
#include <gtest/gtest.h>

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
#include "support/replay_log_builder.h"
#include "support/throw_script.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;
using test_support::trace_has;
using test_support::trace_line_at;

// One floor of six rooms whose fixed spots (type 6, weight 1 a member)
// take the LeafVodizo, the Fuefuki and the KumaVodizo.
constexpr const char* kVodizoCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 5\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nLeafVodizo 1 6\r\nFuefuki 1 6\r\nKumaVodizo 1 6\r\n0\r\n0\r\n";

// The same floor with the Houdai, the BombSarai and the Fuefuki on them.
constexpr const char* kGunCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 4\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nHoudai 1 6\r\nBombSarai 1 6\r\nFuefuki 1 6\r\n0\r\n0\r\n";

// The Houdai's block of the family table with a calm time (fp26) of 2 s.
constexpr const char* kQuickHoudaiParms = "_eof\nfp00 4 1000.0\nfp11 4 100.0\nfp26 4 2.0\n_eof\n_eof\n";

// A floor of six rooms whose fixed spots take the Damagumo and the
// KumaVodizo.
constexpr const char* kKumaCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 2\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n2\r\nDamagumo 1 6\r\nKumaVodizo 1 6\r\n0\r\n0\r\n";

// The KumaVodizo's block with a life of 12 (not 800) that does not heal
// (fp31 0, not 1% a frame), so the strikes of the tufflets thrown at it
// kill it within the run.
constexpr const char* kFrailKumaParms =
    "_eof\nfp00 4 12.0\nfp31 4 0.0\n_eof\nfp01 4 250.0\nfp11 4 20.0\nfp12 4 5.0\n_eof\n";

class LakeFamilyRun : public test_support::GameRunTest {
 protected:
  LakeFamilyRun() : GameRunTest("lake-families-e2e") {}
  void SetUp() override {}

  // A recorded run of captain 0's floor walk from `seed` on a disc whose
  // caves hold `caveInfo`, `ticks` long, its status and problem lines
  // checked; its world lines, and its follow lines into `follows`. With
  // `houdaiParms`, the Houdai reads them as its "enemyParm.txt".
  std::vector<std::string> walk(const char* caveInfo, std::uint32_t seed, unsigned ticks, const char* disc,
                                const char* pads, RecordedRun& recording, std::vector<std::string>& follows,
                                const char* houdaiParms = nullptr) {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(caveInfo);
    if (houdaiParms != nullptr) {
      const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
      builder = test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt"});
      for (auto& [path, bytes] : test_support::enemy_family_files_with_parms("Houdai", houdaiParms)) {
        builder.add_file(path, std::move(bytes));
      }
      const std::string_view info(caveInfo);
      builder.add_file(caveInfoPath, std::vector<uint8_t>(info.begin(), info.end()));
    }
    writeDisc(builder);
    recording = recordPadRun(test_support::floor_walk_script(seed, ticks), disc, pads);
    const ProcessResult& recorded = recording.result;
    EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
    EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
    follows = test_support::trace_lines(recorded.out, "follow tick ");
    return worldLines(recorded.out);
  }
};

// Seed 11 lays the floor out with the LeafVodizo by captain 0's start, the
// KumaVodizo patrolling a way off and the Fuefuki landing near them.
TEST_F(LakeFamilyRun, TheLeafVodizosColumnWalksAfterItAndTheVodizosBiteAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  std::vector<std::string> follows;
  const std::vector<std::string> lines =
      walk(kVodizoCaveInfo, 11, 1100, "lake-families-vodizo.iso", "lake-family-pads-vodizo.qsnl", recording, follows);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 1050u);

  // On the floor from the first world tick: the KumaVodizo (35) and the
  // LeafVodizo (67) turning toward their way points, the Fuefuki (41)
  // landing. The LeafVodizo brings its column of ten tufflets: thirty on
  // the floor with the captains' twenty, eight of them walking after it
  // within 50 of it from the first tick, and never 150 from it.
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 3 ", 0), 0u) << first;
  EXPECT_NE(first.find(" 35:turnpath 67:turnpath 41:land"), std::string::npos) << first;
  EXPECT_EQ(test_support::trace_tuffs(lines.front()), 30);
  ASSERT_FALSE(follows.empty());
  EXPECT_EQ(follows.front(), "follow tick " + std::to_string(test_support::trace_tick(lines.front())) + " 67:0/8/0");
  for (const std::string& line : follows) {
    int count = 0;
    int reach = -1;
    char rest = 0;
    EXPECT_EQ(std::sscanf(line.c_str(), "follow tick %*u 67:0/%d/%d%c", &count, &reach, &rest), 2)
        << "only the LeafVodizo is followed: " << line;
    EXPECT_LE(reach, 100) << "its column keeps within 150 of it: " << line;
  }

  // The LeafVodizo turns to the captain's squad at its side and bites
  // (attack), again and again, shaking off those on it (flick). Its bite
  // lands once, early: the run's first loss, at tick 95, while the
  // KumaVodizo turns to the squad and the Fuefuki whistles. Its column
  // leaves it, one by one, to fight the squad (the work digest's battles),
  // and the two sides' tufflets fall in that fight from tick 438 (battles:
  // no enemy is credited with a blow after 95). Those that left it keep
  // the mark of tufflets born following an enemy: neither Vodizo preys on
  // them. Two tufflets follow it to the end of the run.
  const std::vector<std::string> leaf = test_support::enemy_state_trace(lines, "67");
  ASSERT_GE(leaf.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(leaf.begin(), leaf.begin() + 3),
            (std::vector<std::string>{"turnpath", "turn", "attack"}));
  EXPECT_TRUE(trace_has(leaf, "flick"));
  EXPECT_TRUE(trace_has(leaf, "walk"));
  unsigned firstLoss = 0;
  for (const std::string& line : lines) {
    if (test_support::trace_tuffs(line) < 30) {
      firstLoss = test_support::trace_tick(line);
      EXPECT_EQ(test_support::trace_tuffs(line), 29) << line;
      EXPECT_EQ(test_support::enemy_state_on(line, "67"), "attack") << line;
      EXPECT_EQ(test_support::enemy_state_on(line, "35"), "turn") << line;
      EXPECT_EQ(test_support::enemy_state_on(line, "41"), "whisle") << line;
      break;
    }
  }
  EXPECT_EQ(firstLoss, 95u);
  unsigned firstBattleLoss = 0;
  for (const std::string& line : lines) {
    if (test_support::trace_tuffs(line) < 29) {
      firstBattleLoss = test_support::trace_tick(line);
      break;
    }
  }
  EXPECT_EQ(firstBattleLoss, 438u);
  EXPECT_EQ(follows.back(), "follow tick 1100 67:0/2/50");
  // Its bite: at tick 90 it takes tufflet 28 into its mouth (swallowed)
  // and at 95 kills it there, each blow credited to the LeafVodizo, and
  // the tufflet is gone from the floor.
  EXPECT_EQ(test_support::trace_lines(recording.result.out, "killer tick "),
            (std::vector<std::string>{"killer tick 90 67 swallow tuff 28", "killer tick 95 67 kill tuff 28"}));
  const std::vector<std::string> places = test_support::trace_lines(recording.result.out, "tuffpos tick ");
  EXPECT_EQ(test_support::tuff_state_on(places, 89, 28), 0);
  EXPECT_EQ(test_support::tuff_state_on(places, 90, 28), 11) << "swallowed";
  EXPECT_EQ(test_support::tuff_state_on(places, 95, 28), -1) << "killed";
  // The KumaVodizo patrols (turnpath, walkpath), sees the squad, turns to
  // it and bites (attack), with nobody on it to shake off, loses it and
  // patrols again, walks at the squad once more (walk) and patrols to the
  // end of the run; the tufflets on the floor are down to 16 by tick 1023.
  const std::vector<std::string> kuma = test_support::enemy_state_trace(lines, "35");
  ASSERT_GE(kuma.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(kuma.begin(), kuma.begin() + 4),
            (std::vector<std::string>{"turnpath", "walkpath", "turn", "attack"}));
  EXPECT_TRUE(trace_has(kuma, "walk"));
  EXPECT_EQ(kuma.back(), "walkpath");
  EXPECT_FALSE(trace_has(kuma, "flick"));
  EXPECT_EQ(test_support::trace_tuffs(trace_line_at(lines, 1023)), 16);
  // The Fuefuki lands, whistles, waits, turns and walks.
  const std::vector<std::string> fuefuki = test_support::enemy_state_trace(lines, "41");
  ASSERT_GE(fuefuki.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(fuefuki.begin(), fuefuki.begin() + 5),
            (std::vector<std::string>{"land", "whisle", "wait", "turn", "walk"}));
  // Neither Vodizo is killed in the run: both stay on the floor.
  EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(lines.back()), "35"), 1);
  EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(lines.back()), "67"), 1);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "fd33b425c6d8f093 x1096") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 938 lands the Fuefuki among captain 0's squad at his start.
TEST_F(LakeFamilyRun, TheFuefukiWhistlesTuffletsAwayAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  std::vector<std::string> follows;
  const std::vector<std::string> lines =
      walk(kGunCaveInfo, 938, 800, "lake-families-fuefuki.iso", "lake-family-pads-fuefuki.qsnl", recording, follows);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 750u);

  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 3 ", 0), 0u) << first;
  EXPECT_NE(first.find(" 58:wait 41:land 66:stay"), std::string::npos) << first;
  // It lands and whistles at tick 20: the squad walks after it, all ten
  // within 50 of it by tick 94 and within 150 while it walks and turns
  // about; it whistles again, and at tick 750 it leaps off (jump) and stays
  // away, the nine still following left far behind.
  const std::vector<std::string> fuefuki = test_support::enemy_state_trace(lines, "41");
  ASSERT_GE(fuefuki.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(fuefuki.begin(), fuefuki.begin() + 4),
            (std::vector<std::string>{"land", "whisle", "turn", "walk"}));
  EXPECT_EQ(std::vector<std::string>(fuefuki.end() - 2, fuefuki.end()), (std::vector<std::string>{"jump", "stay"}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 20), "41"), "whisle");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 750), "41"), "jump");
  ASSERT_FALSE(follows.empty());
  EXPECT_GE(test_support::trace_tick(follows.front()), 20u);
  bool allTen = false;
  for (const std::string& line : follows) {
    const unsigned tick = test_support::trace_tick(line);
    int count = 0;
    int reach = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "follow tick %*u 41:0/%d/%d", &count, &reach), 2) << line;
    if (tick == 94) {
      EXPECT_EQ(line, "follow tick 94 41:0/10/0");
    }
    allTen = allTen || count == 10;
    if (tick < 750) {
      EXPECT_LE(reach, 150) << line;
    }
  }
  EXPECT_TRUE(allTen);
  EXPECT_EQ(follows.back(), "follow tick " + std::to_string(test_support::trace_tick(lines.back())) + " 41:0/9/650");
  // The BombSarai wanders (wait, move) without taking a bomb, and the
  // Houdai stays hidden: nothing comes within its reach.
  const std::vector<std::string> sarai = test_support::enemy_state_trace(lines, "58");
  EXPECT_EQ(std::vector<std::string>(sarai.begin(), sarai.begin() + 3),
            (std::vector<std::string>{"wait", "move", "wait"}));
  EXPECT_EQ(test_support::enemy_state_trace(lines, "66"), (std::vector<std::string>{"stay"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "f886691399d769cd x796") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 319 lays the floor out with the BombSarai by captain 0's start.
TEST_F(LakeFamilyRun, TheBombSaraisBombsBlowUpTheSquadAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  std::vector<std::string> follows;
  const std::vector<std::string> lines = walk(kGunCaveInfo, 319, 500, "lake-families-bombsarai.iso",
                                              "lake-family-pads-bombsarai.qsnl", recording, follows);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 300u);

  // The BombSarai flies about (wait, move), takes a bomb (supply), carries
  // it (bombmove) and lets it go (release): each release puts a bomb (36)
  // on the floor, one more each time, until the first one lit counts down
  // (bomb) and blows up.
  const std::vector<std::string> sarai = test_support::enemy_state_trace(lines, "58");
  ASSERT_GE(sarai.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(sarai.begin(), sarai.begin() + 7),
            (std::vector<std::string>{"wait", "move", "supply", "bombmove", "release", "wait", "supply"}));
  int bombs = 0;
  unsigned blast = 0;
  bool lit = false;
  for (const std::string& line : lines) {
    const std::string enemies = test_support::trace_enemies(line);
    const int now = test_support::enemy_count(enemies, "36");
    if (test_support::enemy_state_on(line, "58") == "supply" && now > bombs) {
      EXPECT_EQ(now, bombs + 1) << line;
    }
    lit = lit || enemies.find(" 36:bomb") != std::string::npos;
    if (lit && blast == 0 && now < bombs) blast = test_support::trace_tick(line);
    bombs = now;
  }
  EXPECT_EQ(blast, 341u);
  // The blast lands on captain 0's squad: all ten of his tufflets are
  // lost within 20 ticks of it, and with them his side of the match, which
  // ends there.
  for (const std::string& line : lines) {
    if (test_support::trace_tick(line) <= blast) {
      EXPECT_EQ(test_support::trace_tuffs(line), 20) << line;
    }
  }
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 10);
  EXPECT_LE(test_support::trace_tick(lines.back()), blast + 20);
  EXPECT_LT(lines.size(), 400u);
  EXPECT_EQ(test_support::enemy_state_trace(lines, "66"), (std::vector<std::string>{"stay"}));
  EXPECT_TRUE(follows.empty());

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "503170369adf578d x352") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 169 lays the floor out with the Houdai by captain 0's start; on this
// disc its calm time (after which, undisturbed, it shoots) is 2 s, not the
// default 50 s, so it shoots within the run.
TEST_F(LakeFamilyRun, TheHoudaiShootsTheSquadDownAlikeInTwoRunsAndInTheReplay) {
  RecordedRun recording;
  std::vector<std::string> follows;
  const std::vector<std::string> lines = walk(kGunCaveInfo, 169, 300, "lake-families-houdai.iso",
                                              "lake-family-pads-houdai.qsnl", recording, follows, kQuickHoudaiParms);
  if (HasFailure()) return;
  ASSERT_GE(lines.size(), 150u);

  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 3 ", 0), 0u) << first;
  EXPECT_NE(first.find(" 58:wait 41:land 66:land"), std::string::npos) << first;
  // The captain by it, it rises (land), waits, and once calm for 2 s aims
  // and fires its shells (shot) at the tufflets captain 0 let go. They
  // land: from tick 155 his ten tufflets are lost, none before, while it
  // shoots and the BombSarai and the Fuefuki only wait and land, and with
  // the last of them at tick 197 his side of the match, which ends there.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "66"), (std::vector<std::string>{"land", "wait", "shot"}));
  unsigned firstLoss = 0;
  for (const std::string& line : lines) {
    if (test_support::trace_tuffs(line) == 20) continue;
    if (firstLoss == 0) firstLoss = test_support::trace_tick(line);
    EXPECT_EQ(test_support::enemy_state_on(line, "66"), "shot") << line;
    EXPECT_EQ(test_support::enemy_state_on(line, "58"), "wait") << line;
    EXPECT_EQ(test_support::enemy_state_on(line, "41"), "land") << line;
  }
  EXPECT_EQ(firstLoss, 155u);
  EXPECT_EQ(test_support::trace_tuffs(trace_line_at(lines, 197)), 10);
  EXPECT_LT(lines.size(), 200u);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "677dbe4d7cdc9bf7 x195") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 265 lays the floor out with the KumaVodizo by captain 0's start. He
// stands while his start tufflets join him, turns his cursor onto it from
// tick 20 (a half push left and up) and throws a tufflet at it with A every
// 5 ticks; on this disc its life is 12 and it does not heal.
TEST_F(LakeFamilyRun, TheKumaVodizoIsKilledByThrownTuffletsIntoACarcassAlikeInTwoRunsAndInTheReplay) {
  const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
  test_support::DiscImageBuilder builder = test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt"});
  for (auto& [path, bytes] : test_support::enemy_family_files_with_parms("KumaVodizo", kFrailKumaParms)) {
    builder.add_file(path, std::move(bytes));
  }
  const std::string_view info(kKumaCaveInfo);
  builder.add_file(caveInfoPath, std::vector<uint8_t>(info.begin(), info.end()));
  writeDisc(builder);
  const RecordedRun recording = recordPadRun(test_support::throw_script(265, 700, {{680, -10, 30, 5}}, 20),
                                             "lake-families-kuma.iso", "lake-family-pads-kuma.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 690u);
  std::vector<int> lives;
  std::size_t at = 0;
  for (std::size_t end; (end = recorded.out.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = recorded.out.substr(at, end - at);
    int life = -1;
    if (std::sscanf(line.c_str(), "hurt tick %*u 35:0/%d", &life) == 1 && (lives.empty() || lives.back() != life)) {
      lives.push_back(life);
    }
  }

  // It turns to the squad, bites (attack), shakes off the tufflets on it
  // (flick) and bites again; the strikes of the tufflets that land on it
  // take its life down a point or two at a time, never up, to 0, and it
  // dies (dead) at tick 384.
  EXPECT_EQ(test_support::enemy_state_trace(lines, "35"),
            (std::vector<std::string>{"turnpath", "turn", "attack", "turn", "attack", "turn", "attack", "flick", "turn",
                                      "walk", "attack", "turn", "attack", "turn", "attack", "dead"}));
  EXPECT_EQ(lives, (std::vector<int>{10, 9, 7, 6, 4, 3, 1, 0}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 384), "35"), "dead");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 383), "35"), "attack");
  // Its carcass (a pellet of kind 1) lies on the floor from 20 ticks after
  // its death; the squad carries it off (by tick 461), and the KumaVodizo
  // is gone. The Damagumo stays hidden.
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    const bool carcass = line.find(" pellets 8 p1ffffff/") != std::string::npos;
    EXPECT_EQ(carcass, tick >= 404 && tick < 461) << line;
  }
  EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(lines.back()), "35"), 0);
  EXPECT_EQ(test_support::enemy_state_trace(lines, "56"), (std::vector<std::string>{"stay"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "6edad21fa81fe183 x696") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The Fuefuki's block with a private distance (fp11) of 0, not the default
// 70, so the tufflets thrown at it never make it leap away, and no healing
// (fp31 0, 1% a frame by default); its life is the families' 100.
constexpr const char* kStayingFuefukiParms = "_eof\nfp00 4 100.0\nfp11 4 0.0\nfp22 4 100.0\nfp31 4 0.0\n_eof\n_eof\n";

// Seed 282: the Fuefuki lands 124 from captain 0, who stands while his
// start tufflets join him, then throws his squad every 5 ticks, the stick
// pushed a little toward it (left and forward).
TEST_F(LakeFamilyRun, TheFuefukiDiesOfTheTuffletsThrownAtItAndLeavesItsCarcassAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder =
      test_support::enemy_family_disc_builder_with_parms(kGunCaveInfo, {{"Fuefuki", kStayingFuefukiParms}});
  writeDisc(builder);
  const RecordedRun recording = recordPadRun(test_support::throw_script(282, 360, {{340, -14, -10, 5}}, 20),
                                             "lake-families-fuefuki-dies.iso", "lake-family-pads-fuefuki-dies.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> hurts = test_support::trace_lines(recorded.out, "hurt tick ");
  ASSERT_GE(lines.size(), 350u);

  // It lands, whistles, walks about the squad's landing tufflets and never
  // leaps away; their blows take its life down 15 at a time, never up, to 0
  // at tick 301, and it dies (dead) at the end of that walk, at 320.
  EXPECT_EQ(test_support::foe_state_trace(foes, "41:0"),
            (std::vector<std::string>{"land", "whisle", "turn", "walk", "turn", "walk", "dead"}));
  EXPECT_EQ(test_support::hurt_lives(hurts, "41:0"),
            (std::vector<std::pair<unsigned, int>>{
                {157, 85}, {196, 70}, {226, 55}, {242, 40}, {272, 25}, {295, 10}, {301, 0}}));
  test_support::FoeOn fell;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 319), "41:0", &fell));
  EXPECT_EQ(fell.state, "walk");
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 320), "41:0", &fell));
  EXPECT_EQ(fell.state, "dead");
  // Its carcass (a pellet of kind 1) lies where it died from 20 ticks
  // later, to the run's end; the BombSarai and the Houdai are never hurt.
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    float x = 0.0f;
    float z = 0.0f;
    const bool carcass = test_support::carcass_at(line, &x, &z);
    EXPECT_EQ(carcass, tick >= 340) << line;
    if (!carcass) continue;
    EXPECT_NEAR(x, static_cast<float>(fell.x), 1.0f) << line;
    EXPECT_NEAR(z, static_cast<float>(fell.z), 1.0f) << line;
  }
  EXPECT_EQ(test_support::hurt_lives(hurts, "58:0"), (std::vector<std::pair<unsigned, int>>{}));
  EXPECT_EQ(test_support::hurt_lives(hurts, "66:0"), (std::vector<std::pair<unsigned, int>>{}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "654157729758e932 x356") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The Houdai's block with a life of 60, not the families' 1000, that does
// not heal (fp31 0), waking within 100 as on the families' disc; and its
// collision text with its body a part tufflets may cling to.
constexpr const char* kFrailHoudaiParms = "_eof\nfp00 4 60.0\nfp11 4 100.0\nfp31 4 0.0\n_eof\n_eof\n";
constexpr const char* kStickyHoudaiColl = "1 40.0 root ____ 0.0 60.0 0.0 0 0\n0 30.0 body s___ 0.0 60.0 0.0 1 0\n";

// Seed 54 lays the floor out with the Houdai by captain 0's start: it
// rises 41 to his -x side.
// He stands while his start tufflets join him, then throws his squad at it
// every 5 ticks, the stick pushed a little toward it (right and back).
TEST_F(LakeFamilyRun, TuffletsClingingToTheHoudaiKillItAndItLeavesNothingAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder_with_parms(
      kGunCaveInfo, {{"Houdai", kFrailHoudaiParms}}, {{"Houdai", kStickyHoudaiColl}});
  writeDisc(builder);
  const RecordedRun recording = recordPadRun(test_support::throw_script(54, 200, {{180, 14, 7, 5}}, 20),
                                             "lake-families-houdai-dies.iso", "lake-family-pads-houdai-dies.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> hurts = test_support::trace_lines(recorded.out, "hurt tick ");
  const std::vector<std::string> clings = test_support::trace_lines(recorded.out, "cling tick ");
  ASSERT_GE(lines.size(), 190u);

  // It rises (land), waits and walks, never shooting nor shaking anyone
  // off; the thrown tufflets cling to its body, one more at 42, 56, 80 and
  // 105, and their strikes take its life down 15 at a time, each fall on a
  // tick with tufflets clinging to it, to 0 at 127; it dies (dead) at once,
  // in its walk, at 128.
  EXPECT_EQ(test_support::foe_state_trace(foes, "66:0"), (std::vector<std::string>{"land", "wait", "walk", "dead"}));
  EXPECT_EQ(test_support::hurt_lives(hurts, "66:0"),
            (std::vector<std::pair<unsigned, int>>{{64, 45}, {78, 30}, {102, 15}, {127, 0}}));
  std::vector<std::pair<unsigned, std::string>> clung;
  for (const std::string& line : clings) {
    const std::size_t at = line.find(" 66:0/");
    const std::string count = at == std::string::npos ? "" : line.substr(at + 6, line.find(' ', at + 1) - at - 6);
    if (clung.empty() || clung.back().second != count) clung.emplace_back(test_support::trace_tick(line), count);
  }
  ASSERT_GE(clung.size(), 4u);
  using Clung = std::vector<std::pair<unsigned, std::string>>;
  EXPECT_EQ(Clung(clung.begin(), clung.begin() + 4), (Clung{{42, "1"}, {56, "2"}, {80, "3"}, {105, "4"}}));
  for (const auto& [tick, life] : test_support::hurt_lives(hurts, "66:0")) {
    EXPECT_NE(trace_line_at(clings, tick).find(" 66:0/"), std::string::npos) << "hurt with none clinging at " << tick;
  }
  test_support::FoeOn houdai;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 127), "66:0", &houdai));
  EXPECT_EQ(houdai.state, "walk");
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 128), "66:0", &houdai));
  EXPECT_EQ(houdai.state, "dead");
  // At the end of its death motion (138) it is gone and, as its kind does,
  // leaves nothing: no carcass, and the floor's seven pellets stay seven.
  // The squad is whole: the BombSarai and the Fuefuki hurt nobody and are
  // never hurt.
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(line), "66"), tick < 138 ? 1 : 0) << line;
    EXPECT_NE(line.find(" pellets 7 "), std::string::npos) << line;
    float x = 0.0f;
    float z = 0.0f;
    EXPECT_FALSE(test_support::carcass_at(line, &x, &z)) << line;
    EXPECT_EQ(test_support::trace_tuffs(line), 20) << line;
  }
  EXPECT_EQ(test_support::hurt_lives(hurts, "58:0"), (std::vector<std::pair<unsigned, int>>{}));
  EXPECT_EQ(test_support::hurt_lives(hurts, "41:0"), (std::vector<std::pair<unsigned, int>>{}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "0feb50628bcb3a74 x196") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The BombSarai's block with the families' life of 100 and flying height
// of 90, not healing (fp31 0); and its collision text with its body a part
// tufflets may cling to, a sphere of 30 hanging 10 under its root joint
// (on the families' disc one of 15 stands 10 over it, which the thrown
// tufflets pass under).
constexpr const char* kSteadySaraiParms = "_eof\nfp00 4 100.0\nfp31 4 0.0\n_eof\nfp01 4 90.0\n_eof\n";
constexpr const char* kStickySaraiColl = "1 45.0 root ____ 0.0 -10.0 0.0 0 0\n0 30.0 body s___ 0.0 -10.0 0.0 0 0\n";

// Seed 377: the BombSarai hovers 60 to captain 0's -x side. He stands
// while his start tufflets join him, then throws his squad at it every 5
// ticks, the stick pushed a little toward it (right and back).
TEST_F(LakeFamilyRun, TuffletsClingingToTheBombSaraiBringItDownAndKillItIntoACarcassAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder_with_parms(
      kGunCaveInfo, {{"BombSarai", kSteadySaraiParms}}, {{"BombSarai", kStickySaraiColl}});
  writeDisc(builder);
  const RecordedRun recording = recordPadRun(test_support::throw_script(377, 360, {{340, 30, 10, 5}}, 20),
                                             "lake-families-bombsarai-dies.iso",
                                             "lake-family-pads-bombsarai-dies.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> hurts = test_support::trace_lines(recorded.out, "hurt tick ");
  const std::vector<std::string> clings = test_support::trace_lines(recorded.out, "cling tick ");
  ASSERT_GE(lines.size(), 350u);

  // A thrown tufflet clings to it at tick 48 and, weighed down, it falls
  // (fall, 49) before it has taken a bomb, and struggles on the ground
  // (damage); more tufflets cling to it there and their strikes take its
  // life down 15 at a time, never up, to 0 at 184, and it dies (dead) at
  // the end of the struggle, at 189.
  EXPECT_EQ(test_support::foe_state_trace(foes, "58:0"),
            (std::vector<std::string>{"wait", "fall", "damage", "dead"}));
  ASSERT_FALSE(clings.empty());
  EXPECT_EQ(clings.front(), "cling tick 48 58:0/1");
  test_support::FoeOn sarai;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 48), "58:0", &sarai));
  EXPECT_EQ(sarai.state, "wait");
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 49), "58:0", &sarai));
  EXPECT_EQ(sarai.state, "fall");
  EXPECT_EQ(test_support::hurt_lives(hurts, "58:0"),
            (std::vector<std::pair<unsigned, int>>{
                {70, 85}, {108, 70}, {134, 55}, {144, 40}, {158, 25}, {169, 10}, {184, 0}}));
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 188), "58:0", &sarai));
  EXPECT_EQ(sarai.state, "damage");
  test_support::FoeOn fell;
  ASSERT_TRUE(test_support::foe_on(trace_line_at(foes, 189), "58:0", &fell));
  EXPECT_EQ(fell.state, "dead");
  // Its carcass (a pellet of kind 1) lies where it died from 201; a
  // tufflet takes it up at 219 and carries it off, and it is gone from the
  // floor at 269; the BombSarai's body is gone at 331. No bomb is ever on
  // the floor and no tufflet is lost.
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    float x = 0.0f;
    float z = 0.0f;
    const bool carcass = test_support::carcass_at(line, &x, &z);
    EXPECT_EQ(carcass, tick >= 201 && tick < 269) << line;
    if (carcass && tick < 219) {
      EXPECT_NEAR(x, static_cast<float>(fell.x), 1.0f) << line;
      EXPECT_NEAR(z, static_cast<float>(fell.z), 1.0f) << line;
    }
    if (carcass) {
      const std::size_t at = line.find(" p1ffffff/");
      const std::string pellet = line.substr(at, line.find(' ', at + 1) - at);
      EXPECT_EQ(pellet.substr(pellet.size() - 4), tick < 219 ? "/0/0" : "/1/0") << "its carriers: " << line;
    }
    const std::string enemies = test_support::trace_enemies(line);
    EXPECT_EQ(test_support::enemy_count(enemies, "58"), tick < 331 ? 1 : 0) << line;
    EXPECT_EQ(test_support::enemy_count(enemies, "36"), 0) << line;
    EXPECT_EQ(test_support::trace_tuffs(line), 20) << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "654b3db388373e33 x356") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
