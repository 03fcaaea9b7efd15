// The PanModoki thieves through the real program: on the synthetic boot
// disc with their files, a versus stage whose cave info names both kinds
// lets the cave generator place them, each with its nest, on the generated
// floor and its route. A pad script lets go the squad captain 0 takes up at
// his start and walks him about the floor. The world digest carries the
// enemies' count, hash and states: every digest line is the same in two
// runs and in the replay of a recorded run.
#include <gtest/gtest.h>

#include <array>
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

// One floor of six rooms: both thieves on "teki A" spots (type 0), each
// fixed (weight 10 a member placed).
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 6\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n2\r\nPanModoki 10 0\r\nOoPanModoki 10 0\r\n0\r\n0\r\n";

class ThiefFamilyRun : public test_support::GameRunTest {
 protected:
  ThiefFamilyRun() : GameRunTest("thief-families-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kCaveInfo);
    writeDisc(builder);
  }
  // The state names of the first enemy of a type, each change once.
  static std::vector<std::string> traceOf(const std::vector<std::string>& lines, const std::string& type) {
    std::vector<std::string> trace;
    const std::string key = " " + type + ":";
    for (const std::string& line : lines) {
      const std::string enemies = test_support::trace_enemies(line);
      const std::size_t at = enemies.find(key);
      if (at == std::string::npos) continue;
      const std::size_t from = at + key.size();
      const std::size_t end = enemies.find(' ', from);
      const std::string state = enemies.substr(from, end == std::string::npos ? std::string::npos : end - from);
      if (trace.empty() || trace.back() != state) trace.push_back(state);
    }
    return trace;
  }
  static int countOf(const std::string& enemies, const std::string& type) {
    int n = 0;
    const std::string key = " " + type + ":";
    for (std::size_t at = enemies.find(key); at != std::string::npos; at = enemies.find(key, at + 1)) ++n;
    return n;
  }
};

// Captain 0's pad script: standing for 40 ticks while his start tufflets
// join him, X at tick 32 lets them go; then the stick forward, to the
// right, back and to the left, 300 ticks each.
std::vector<std::uint8_t> padScript() {
  test_support::ReplayLogBuilder b;
  b.seed = 9;
  b.flags = 1;  // synthetic: the content is not checked
  b.start_mode = 1;
  b.stage = 0;
  b.captains = 2;
  constexpr int kStick[4][2] = {{0, -100}, {100, 0}, {0, 100}, {-100, 0}};
  for (unsigned t = 0; t < 1240; ++t) {
    std::array<std::uint8_t, 48> record{};
    if (t == 32 || t == 33) record[1] = 0x04;  // X
    if (t >= 40) {
      const int leg = static_cast<int>((t - 40) / 300) % 4;
      record[2] = static_cast<std::uint8_t>(static_cast<std::int8_t>(kStick[leg][0]));
      record[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(kStick[leg][1]));
    }
    b.add_record(record);
  }
  return b.build();
}

TEST_F(ThiefFamilyRun, TheThievesComeUpAtTheirNestsAndWalkTheRouteAlikeInTwoRunsAndInTheReplay) {
  const RecordedRun recording = recordPadRun(padScript(), "thief-families.iso", "thief-family-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 1100u) << tail(recorded.out);

  // On the floor from the first world tick with a nest each (83), coming
  // up, then walking.
  const std::string first = test_support::trace_enemies(lines.front());
  for (const char* type : {"38", "40"}) EXPECT_EQ(countOf(first, type), 1) << type << first;
  EXPECT_EQ(countOf(first, "83"), 2) << first;
  for (const char* type : {"38", "40"}) {
    const std::vector<std::string> trace = traceOf(lines, type);
    ASSERT_GE(trace.size(), 2u) << type;
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + 2),
              (std::vector<std::string>{"appear", "walk"}))
        << type;
  }

  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
