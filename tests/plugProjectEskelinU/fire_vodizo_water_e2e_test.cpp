// The FireVodizo and water through the real program: on the synthetic boot
// disc with the families' files, whose four-door room holds a water box
// beside its fixed spot, a versus stage whose cave info names a FireVodizo
// lets the cave generator place it on that spot by captain 1's start. A
// pad script walks captain 1 and his squad into the FireVodizo, on into the
// water and out again; on another floor, whose FireVodizo lies before
// captain 1's blue squad, he walks them into it while it burns. The world
// digest carries the enemies' states, each enemy's place, state and
// position are on "foe tick" lines, whether the FireVodizo burns on "fire
// tick" lines and the blows it is credited with on "killer tick" lines of
// their own: every digest line is the same in two runs and in the replay
// of a recorded run, and the same as the golden.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/tick_trace_fields.h"
#include "support/world_writers.h"

namespace {

using test_support::FoeOn;
using test_support::ProcessResult;

// One floor of six rooms: the FireVodizo on a fixed spot (type 6).
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 3\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n1\r\nFireVodizo 1 6\r\n0\r\n0\r\n";

// Captain 1's pads (seed 39): he keeps the squad standing with him at his
// start; the stick at the FireVodizo 63 before him for 10 ticks from tick
// 40 (his squad touches it and it wakes), then on over the room for 40
// ticks, into its water; from tick 300 back for 40 ticks, out of it.
std::vector<std::uint8_t> padScript() {
  test_support::ReplayLogBuilder b;
  b.seed = 39;
  b.flags = 1;  // synthetic: the content is not checked
  b.start_mode = 1;
  b.stage = 0;
  b.captains = 2;
  for (unsigned t = 0; t < 600; ++t) {
    std::array<std::uint8_t, 48> record{};
    std::uint8_t* pad = record.data() + 12;
    auto stick = [pad](int x, int y) {
      pad[2] = static_cast<std::uint8_t>(static_cast<std::int8_t>(x));
      pad[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(y));
    };
    if (t >= 40 && t < 50) stick(95, 32);
    if (t >= 50 && t < 90) stick(0, 100);
    if (t >= 300 && t < 340) stick(0, -100);
    b.add_record(record);
  }
  return b.build();
}

// Seed 348 lays the floor out with the FireVodizo 63 before captain 1's
// start, his squad of blue tufflets about him. His pads: the stick at it
// for 10 ticks from tick 40, then standing to the end at tick 300.
std::vector<std::uint8_t> burnScript() {
  test_support::ReplayLogBuilder b;
  b.seed = 348;
  b.flags = 1;  // synthetic: the content is not checked
  b.start_mode = 1;
  b.stage = 0;
  b.captains = 2;
  for (unsigned t = 0; t < 300; ++t) {
    std::array<std::uint8_t, 48> record{};
    std::uint8_t* pad = record.data() + 12;
    if (t >= 40 && t < 50) {
      pad[2] = static_cast<std::uint8_t>(static_cast<std::int8_t>(-95));
      pad[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(-32));
    }
    b.add_record(record);
  }
  return b.build();
}

class FireVodizoWaterRun : public test_support::GameRunTest {
 protected:
  FireVodizoWaterRun() : GameRunTest("fire-vodizo-water-e2e") {}
  void SetUp() override {
    // The four-door room's texts with a water box over its far side, from
    // 70 to 170 across (the fixed spot is at -20), its surface at 10.
    const std::string texts = "/user/Jossi/mapunits/arc/room_a/texts.szs";
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kCaveInfo, {texts});
    const std::string water = test_support::waterbox_text({{{70.0f, -100.0f, -170.0f}, {170.0f, 10.0f, 170.0f}}});
    for (auto& [path, bytes] :
         test_support::map_unit_files(test_support::synthetic_map_units(), "units.txt", {}, {{"room_a", water}})) {
      if (path == texts) builder.add_file(path, std::move(bytes));
    }
    writeDisc(builder);
  }
};

TEST_F(FireVodizoWaterRun, TheFireVodizoIsPutOutInWaterAndLitAgainOutOfItAlikeInTwoRunsAndInTheReplay) {
  const RecordedRun recording = recordPadRun(padScript(), "fire-vodizo-water.iso", "fire-vodizo-water-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 590u) << tail(recorded.out);
  std::vector<std::string> foes;
  std::vector<std::string> fires;
  std::size_t at = 0;
  for (std::size_t end; (end = recorded.out.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = recorded.out.substr(at, end - at);
    if (line.rfind("foe tick ", 0) == 0) foes.push_back(line);
    if (line.rfind("fire tick ", 0) == 0) fires.push_back(line);
  }
  ASSERT_EQ(fires.size(), foes.size());

  // Asleep by captain 1's start, burning. His squad touches it: it wakes,
  // turns and bites, and walks after them as he goes on into the water.
  const std::vector<std::string> states = test_support::foe_state_trace(foes, "33:0");
  ASSERT_GE(states.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(states.begin(), states.begin() + 5),
            (std::vector<std::string>{"sleep", "turn", "Attack", "turn", "Walk"}));
  // Its fire: lit from the first tick, put out at tick 145 as it walks
  // into the water (the room's box spans z 870 to 1020 on this floor), out
  // while it stays in the water, and lit again at tick 423 on its way out,
  // at the same edge; lit to the end.
  std::vector<std::pair<unsigned, std::string>> changes;
  for (const std::string& line : fires) {
    const std::string fire = line.substr(line.rfind(' ') + 1);
    if (changes.empty() || changes.back().second != fire) changes.emplace_back(test_support::trace_tick(line), fire);
  }
  const std::vector<std::pair<unsigned, std::string>> expected = {
      {test_support::trace_tick(fires.front()), "33:0/1"}, {145, "33:0/0"}, {423, "33:0/1"}};
  EXPECT_EQ(changes, expected);
  FoeOn out;
  FoeOn back;
  for (const std::string& line : foes) {
    const unsigned tick = test_support::trace_tick(line);
    if (tick == 145) {
      ASSERT_TRUE(test_support::foe_on(line, "33:0", &out));
    }
    if (tick == 423) {
      ASSERT_TRUE(test_support::foe_on(line, "33:0", &back));
    }
  }
  EXPECT_EQ(out.state, "Walk");
  EXPECT_EQ(out.z, 879);
  EXPECT_EQ(back.z, 882);
  for (const std::string& line : foes) {
    FoeOn on;
    const unsigned tick = test_support::trace_tick(line);
    if (tick > 145 && tick < 423 && test_support::foe_on(line, "33:0", &on)) {
      EXPECT_GT(on.z, 880) << "out only in the water: " << line;
    }
  }
  // Captain 1 wades (his squad follows him in and out): none of his
  // tufflets is lost before the FireVodizo, unlit, comes among them in the
  // water at tick 345 (nine are lost there by tick 359, eleven are left).
  bool wading = false;
  unsigned firstLoss = 0;
  for (const std::string& line : lines) {
    wading = wading || line.find(" wading 1") != std::string::npos;
    if (firstLoss == 0 && test_support::trace_tuffs(line) < 20) firstLoss = test_support::trace_tick(line);
  }
  EXPECT_TRUE(wading);
  EXPECT_EQ(firstLoss, 345u);
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 11);
  // Those are lost in the captains' battle; its own one landing is a bite:
  // at tick 354 it swallows tufflets 4, 5 and 9 and at 359 kills them in
  // its mouth, each credited to it. No fire is: no tufflet touches it
  // while it burns, and the captain who does refuses fire on this versus
  // stage.
  EXPECT_EQ(test_support::trace_lines(recorded.out, "killer tick "),
            (std::vector<std::string>{"killer tick 354 33 swallow tuff 4", "killer tick 354 33 swallow tuff 5",
                                      "killer tick 354 33 swallow tuff 9", "killer tick 359 33 kill tuff 9",
                                      "killer tick 359 33 kill tuff 5", "killer tick 359 33 kill tuff 4"}));
  const std::vector<std::string> places = test_support::trace_lines(recorded.out, "tuffpos tick ");
  for (const int slot : {4, 5, 9}) {
    EXPECT_EQ(test_support::tuff_state_on(places, 353, slot), 0) << slot;
    EXPECT_EQ(test_support::tuff_state_on(places, 354, slot), 11) << "swallowed: " << slot;
    EXPECT_EQ(test_support::tuff_state_on(places, 359, slot), -1) << "killed: " << slot;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "0ce0056d328ebf54 x596") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

TEST_F(FireVodizoWaterRun, TheBurningFireVodizoSetsTheBlueTuffletsThatTouchItAblazeAlikeInTwoRunsAndInTheReplay) {
  const RecordedRun recording = recordPadRun(burnScript(), "fire-vodizo-burn.iso", "fire-vodizo-burn-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 290u) << tail(recorded.out);
  const std::vector<std::string> killers = test_support::trace_lines(recorded.out, "killer tick ");
  const std::vector<std::string> places = test_support::trace_lines(recorded.out, "tuffpos tick ");

  // Asleep by his start, burning; his squad comes against it and it wakes,
  // turns and bites. Its fire lands on the first blue tufflet to touch it,
  // tufflet 0 at tick 50, and again on the same one while it touches the
  // body up to tick 52 and when, panicking, it runs into it again (138 to
  // 140), every blow credited to the FireVodizo (33) as fire.
  EXPECT_EQ(test_support::foe_state_trace(test_support::trace_lines(recorded.out, "foe tick "), "33:0"),
            (std::vector<std::string>{"sleep", "turn", "Attack"}));
  EXPECT_EQ(killers, (std::vector<std::string>{"killer tick 50 33 fire tuff 0", "killer tick 50 33 fire tuff 0",
                                                "killer tick 51 33 fire tuff 0", "killer tick 51 33 fire tuff 0",
                                                "killer tick 52 33 fire tuff 0", "killer tick 138 33 fire tuff 0",
                                                "killer tick 138 33 fire tuff 0", "killer tick 139 33 fire tuff 0",
                                                "killer tick 139 33 fire tuff 0", "killer tick 140 33 fire tuff 0",
                                                "killer tick 140 33 fire tuff 0"}));
  // Ablaze, it panics (state 21) from tick 50 until it falls dying (24) at
  // 141 and is gone at 160, the one tufflet lost in the run.
  const std::vector<std::pair<unsigned, int>> expected = {{49, 0}, {50, 21}, {140, 21}, {141, 24}, {160, -1}};
  for (const auto& [tick, state] : expected) {
    EXPECT_EQ(test_support::tuff_state_on(places, tick, 0), state) << "tufflet 0 at tick " << tick;
  }
  unsigned firstLoss = 0;
  for (const std::string& line : lines) {
    if (firstLoss == 0 && test_support::trace_tuffs(line) < 20) firstLoss = test_support::trace_tick(line);
  }
  EXPECT_EQ(firstLoss, 160u);
  EXPECT_EQ(test_support::trace_tuffs(lines.back()), 19);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "8bcba7f2daf16ce8 x296") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
