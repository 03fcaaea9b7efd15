// The Pom kinds no other run plants, through the real program: on the
// synthetic boot disc with the families' files, a versus stage whose cave
// info puts a yellow, black, white or changing Pom on the fixed spot by
// captain 0's start lets the cave generator place it on the generated
// floor. Captain 0 turns to it with his red squad and throws: the Pom
// swallows the tufflets landing on its bloom, shoots them back as sprouts
// of its own colour and, filled with tufflets of another colour, withers.
// On a challenge floor whose course gives captain 0 leaves of a
// single-colour Pom's own colour, the tufflets he throws into it do not
// use up its room: it shoots them back and opens again instead of
// withering.
// Every digest line is the same in two runs and in the replay of a
// recorded run, and the same as the golden.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/frail_family_disc.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;
using test_support::trace_line_at;
using test_support::trace_work;

// The small floor of up to four enemies with the Pom `row` on the first
// fixed spot (type 6), the Sokkuri, the KumaVodizo and a cub on the others.
std::string pomCaveInfo(const std::string& row) {
  return "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 4\r\n{f005} 4 6\r\n"
         "{f008} -1 units.txt\r\n{_eof}\r\n4\r\n" +
         row + " 1 6\r\nSokkuri 1 6\r\nKumaVodizo 1 6\r\nKumaKovodizo 1 6\r\n0\r\n0\r\n";
}

// Captain 0's pad (the first stage, both captains) of `ticks` records from
// `seed`, keeping his squad at his start: the stick to the left and a
// little forward from tick 40 to 44, which turns him to the Pom, then A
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

// The sprouts of a world line: each " sC/../.." entry's colour C, in order.
std::string sproutColours(const std::string& line) {
  std::string colours;
  const std::size_t at = line.find(" sprouts ");
  if (at == std::string::npos) return colours;
  for (std::size_t s = line.find(" s", at + 1); s != std::string::npos; s = line.find(" s", s + 1)) {
    if (s + 3 >= line.size() || line[s + 3] != '/') continue;
    colours += line[s + 2];
  }
  return colours;
}

class PomKindRun : public test_support::GameRunTest {
 protected:
  PomKindRun() : GameRunTest("pom-kinds-e2e") {}
};

// Seed 90 lays the small floor out with the Pom beside captain 0's start;
// he turns to it with his red squad and throws.
TEST_F(PomKindRun, EachKindSwallowsThrownTuffletsShootsSproutsOfItsColourAndWithersAlikeInTwoRunsAndInTheReplay) {
  struct Kind {
    const char* row;
    const char* type;
    unsigned close;       // the tick it closes, full
    int swallowed;        // the tufflets it takes in
    const char* sprouts;  // the colours of the sprouts it shoots
    const char* disc;
    const char* pads;
    const char* golden;
  };
  for (const Kind& kind : {Kind{"YellowPom", "5", 257, 5, "22222", "pom-kinds-yellow.iso", "pom-kinds-yellow-pads.qsnl",
                                "74916ed2dd42d81c x296"},
                           Kind{"BlackPom", "6", 257, 5, "33333", "pom-kinds-black.iso", "pom-kinds-black-pads.qsnl",
                                "514fd8c245117eff x296"},
                           Kind{"WhitePom", "7", 257, 5, "44444", "pom-kinds-white.iso", "pom-kinds-white-pads.qsnl",
                                "6fc64399ea5f9a4c x296"},
                           Kind{"RandPom", "8", 98, 1, "00000", "pom-kinds-rand.iso", "pom-kinds-rand-pads.qsnl",
                                "21b3d9efb27a02f7 x296"}}) {
    SCOPED_TRACE(kind.row);
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(pomCaveInfo(kind.row));
    writeDisc(builder);
    RecordedRun recording = recordPadRun(turnAndThrowScript(90, 300), kind.disc, kind.pads);
    const ProcessResult& recorded = recording.result;
    EXPECT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
    EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
    const std::vector<std::string> lines = worldLines(recorded.out);
    if (recorded.exit_code != 0) continue;
    ASSERT_GE(lines.size(), 290u);

    // It opens at once (the captain by it) and sways as the first tufflet
    // lands on it (swing, 97). The single-colour kinds take in five (room
    // for five), which leave the squad's work; the changing one has room
    // for one and closes with it at once. Full, it closes and shoots (10
    // ticks on): 6 ticks later the tufflets it took in are gone and five
    // sprouts of its colour for each stand planted, yellow (2), black (3)
    // or white (4). The changing one, red (1) at first, has turned blue
    // (0) by then: yellow, the next colour, is no tufflet colour met in
    // the match, so it went on to blue. Red is none of their colours, so
    // what they took in stays counted against their room: each withers
    // (dead) 4 ticks after the sprouts instead of opening again, and is
    // gone 10 ticks later, leaving no carcass; the sprouts stay.
    EXPECT_EQ(test_support::enemy_state_trace(lines, kind.type),
              (std::vector<std::string>{"wait", "open", "swing", "close", "shot", "dead"}));
    EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 97), kind.type), "swing");
    EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, kind.close - 1), kind.type), "swing");
    EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, kind.close), kind.type), "close");
    EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, kind.close + 10), kind.type), "shot");
    EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, kind.close + 19), kind.type), "shot");
    EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, kind.close + 20), kind.type), "dead");
    EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, kind.close + 29), kind.type), "dead");
    EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(trace_line_at(lines, kind.close + 30)), kind.type),
              0);
    EXPECT_EQ(trace_work(trace_line_at(lines, kind.close)), " work 0=" + std::to_string(20 - kind.swallowed));
    const unsigned shot = kind.close + 16;
    for (const std::string& line : lines) {
      const unsigned tick = test_support::trace_tick(line);
      EXPECT_EQ(test_support::trace_tuffs(line), tick < shot ? 20 : 20 - kind.swallowed) << line;
      EXPECT_EQ(sproutColours(line), tick < shot ? "" : kind.sprouts) << line;
      float x = 0.0f;
      float z = 0.0f;
      EXPECT_FALSE(test_support::carcass_at(line, &x, &z)) << line;
    }

    // Self-generated: the run's digests as this simulation first gave them.
    EXPECT_EQ(foldedLines(lines), kind.golden) << "the golden digests";
    expectAlikeAgainAndInReplay(recording, lines);
  }
}

// The challenge course of the enemy families' disc with ten leaves of
// colour `colour` (0 blue .. 4 white), 300 s.
std::string ownColourStages(int colour) {
  std::string stages = "1\r\n1 caveinfo.txt";
  for (int i = 0; i < 21; ++i) stages += i == 3 * colour ? " 10" : " 0";
  return stages + "\r\n300 0 1\r\n";
}

// A floor of four rooms with the Pom `row` on a "teki A" spot, which seed
// 45 lays some 480 before captain 0's start, a little to his left, and a
// pellet plant and a Vodizo on the other spots.
std::string ownColourCaveInfo(const std::string& row) {
  return "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 3\r\n{f005} 4 4\r\n"
         "{f008} -1 units.txt\r\n{_eof}\r\n3\r\n" +
         row + " 10 0\r\nPelplant 10 0\r\nVodizo 10 1\r\n0\r\n0\r\n";
}

// The challenge run's pad script (seed 45, the first course, two
// captains), `ticks` records: B over [100, 115) whistles the leaves about
// captain 0 into his squad, the stick forward and a little to the left
// over [140, 207) walks him toward the Pom and a lighter push the same way
// over [207, 211) brings him to where the tufflets of the squad's colour,
// thrown, come down on its bloom; from 236 A held for three ticks every 30
// throws one each time.
std::vector<std::uint8_t> ownColourScript(unsigned ticks) {
  test_support::ReplayLogBuilder b = test_support::challenge_script_builder();
  b.seed = 45;
  for (unsigned t = 0; t < ticks; ++t) {
    std::array<std::uint8_t, 48> record{};
    if (t >= 100 && t < 115) record[1] = 0x02;  // B
    if (t >= 140 && t < 207) {
      record[2] = static_cast<std::uint8_t>(static_cast<std::int8_t>(-17));
      record[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(-98));
    }
    if (t >= 207 && t < 211) {
      record[2] = static_cast<std::uint8_t>(static_cast<std::int8_t>(-9));
      record[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(-49));
    }
    if (t >= 236 && (t - 236) % 30 < 3) record[1] = 0x01;  // A
    b.add_record(record);
  }
  return b.build();
}

// The swallowed tufflets (state 11) on the "tuffpos tick" line of `tick`.
int swallowedOn(const std::vector<std::string>& places, unsigned tick) {
  const std::string line = trace_line_at(places, tick);
  int n = 0;
  for (std::size_t at = line.find(' ', line.find(" tick ") + 6); at != std::string::npos; at = line.find(' ', at + 1)) {
    int slot = 0;
    int state = 0;
    if (std::sscanf(line.c_str() + at, " %d/%d/", &slot, &state) == 2 && state == 11) ++n;
  }
  return n;
}

// On a challenge floor a single-colour Pom is fed tufflets of its own
// colour: captain 0 whistles the ten leaves of that colour the course gives
// him, walks to the Pom and throws them onto its bloom one by one. It opens
// once he comes by (195) and sways as the first drops in; full with five
// (its room), it closes and shoots (10 ticks on), and 6 ticks later the
// five are gone from the squad and five sprouts of its colour stand
// planted. Of its own colour, what it took in does not stay counted
// against its room: it does not wither but waits, opens again and sways
// as the next drops in; four more are inside it at the end, nine
// swallowed against its room of five.
TEST_F(PomKindRun, ASingleColourPomFedItsOwnColourShootsThemBackAndOpensAgainAlikeInTwoRunsAndInTheReplay) {
  struct Kind {
    const char* row;
    const char* foe;  // "type:place" on the foe lines
    int colour;
    unsigned swing;       // the tick the first tufflet drops in
    unsigned close;       // the tick it closes, full
    unsigned swingAgain;  // the tick the next drops in, open again
    const char* sprouts;
    const char* disc;
    const char* pads;
    const char* golden;
  };
  const Kind kinds[] = {
      {"YellowPom", "5:0", 2, 288, 408, 438, "22222", "pom-own-yellow.iso", "pom-own-yellow-pads.qsnl",
       "6bc992551b908b6a x596"},
      {"BlackPom", "6:0", 3, 332, 453, 482, "33333", "pom-own-black.iso", "pom-own-black-pads.qsnl",
       "a22254d548feb27d x596"},
      {"WhitePom", "7:0", 4, 283, 403, 433, "44444", "pom-own-white.iso", "pom-own-white-pads.qsnl",
       "ca128b966a393ab8 x596"},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.row);
    const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
    const std::string stagesPath = "/user/Ruvel/challenge/stages.txt";
    test_support::DiscImageBuilder builder =
        test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt", stagesPath});
    for (auto& [path, bytes] : test_support::enemy_family_files()) builder.add_file(path, std::move(bytes));
    const std::string info = ownColourCaveInfo(kind.row);
    builder.add_file(caveInfoPath, std::vector<std::uint8_t>(info.begin(), info.end()));
    const std::string stages = ownColourStages(kind.colour);
    builder.add_file(stagesPath, std::vector<std::uint8_t>(stages.begin(), stages.end()));
    writeDisc(builder);
    const RecordedRun recording =
        recordPadRun(ownColourScript(600), kind.disc, kind.pads);
    const ProcessResult& recorded = recording.result;
    ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
    EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
    const std::vector<std::string> lines = worldLines(recorded.out);
    const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
    const std::vector<std::string> places = test_support::trace_lines(recorded.out, "tuffpos tick ");
    ASSERT_GE(lines.size(), 590u);

    std::vector<std::pair<unsigned, std::string>> changes;
    test_support::FoeOn pom;
    for (const std::string& line : foes) {
      if (!test_support::foe_on(line, kind.foe, &pom)) continue;
      if (changes.empty() || changes.back().second != pom.state) {
        changes.emplace_back(test_support::trace_tick(line), pom.state);
      }
    }
    EXPECT_EQ(changes, (std::vector<std::pair<unsigned, std::string>>{{5, "wait"},
                                                                       {195, "open"},
                                                                       {kind.swing, "swing"},
                                                                       {kind.close, "close"},
                                                                       {kind.close + 10, "shot"},
                                                                       {kind.close + 20, "wait"},
                                                                       {kind.close + 21, "open"},
                                                                       {kind.swingAgain, "swing"}}));
    EXPECT_EQ(swallowedOn(places, kind.close), 5);
    const unsigned shot = kind.close + 16;
    for (const std::string& line : lines) {
      const unsigned tick = test_support::trace_tick(line);
      EXPECT_EQ(test_support::trace_tuffs(line), tick < shot ? 10 : 5) << line;
      EXPECT_EQ(sproutColours(line), tick < shot ? "" : kind.sprouts) << line;
    }
    EXPECT_EQ(swallowedOn(places, 600), 4);

    // Self-generated: the run's digests as this simulation first gave them.
    EXPECT_EQ(foldedLines(lines), kind.golden) << "the golden digests";
    expectAlikeAgainAndInReplay(recording, lines);
  }
}

}  // namespace
