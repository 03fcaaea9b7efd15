// The tuffs' work through the real program: a versus run on the synthetic
// disc driven by a replay log carries, in every world digest, the count of
// live tuffs running each brain action (free from birth, the formation
// after the captain's whistle), and a recorded run and its replay give the
// same digests.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"

namespace {

using test_support::ProcessResult;

// The action counts of one digest line (action id to tuffs running it).
std::map<int, int> workOf(const std::string& line) {
  std::map<int, int> counts;
  const std::size_t at = line.find(" work");
  if (at == std::string::npos) return counts;
  std::istringstream in(line.substr(at + 5));
  for (std::string item; in >> item;) {
    int action = -1;
    int count = 0;
    if (std::sscanf(item.c_str(), "%d=%d", &action, &count) != 2) break;
    counts[action] = count;
  }
  return counts;
}

class WorkRun : public test_support::GameRunTest {
 protected:
  WorkRun() : GameRunTest("work-e2e") {}
  // 900 ticks of the versus stage: captain 0 whistles over [30, 45) and
  // walks forward over [60, 160); captain 1 dismisses the squad his touch
  // made of his start tufflets over [60, 63) and stands.
  std::string script() {
    test_support::ReplayLogBuilder b;
    b.seed = 21;
    b.flags = 1;
    b.start_mode = 1;
    b.stage = 0;
    b.captains = 2;
    for (unsigned t = 0; t < 900; ++t) {
      std::array<std::uint8_t, 48> record{};
      std::uint16_t buttons = 0;
      if (t >= 30 && t < 45) buttons |= 0x0200;
      record[0] = static_cast<std::uint8_t>(buttons);
      record[1] = static_cast<std::uint8_t>(buttons >> 8);
      if (t >= 60 && t < 160) record[3] = 100;
      if (t >= 60 && t < 63) record[13] = 0x04;
      b.add_record(record);
    }
    const std::string path = (scratch_.path() / "work.qsnl").string();
    test_support::write_file(path, b.build());
    return path;
  }

};

TEST_F(WorkRun, EveryDigestCountsTheTuffsActionsAlikeInARecordedRunAndItsReplay) {
  const std::string pads = script();
  const std::string log = (scratch_.path() / "recorded.qsnl").string();
  const ProcessResult recorded = run({"--headless-ticks", "--replay=" + pads, "--record=" + log, "--tick-trace"});
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 850u);
  std::map<int, int> seen;
  for (const std::string& line : lines) {
    const std::map<int, int> counts = workOf(line);
    int tuffs = -1;
    const std::size_t at = line.find(" tuffs ");
    ASSERT_NE(at, std::string::npos) << line;
    ASSERT_EQ(std::sscanf(line.c_str() + at, " tuffs %d", &tuffs), 1) << line;
    int sum = 0;
    for (const auto& [action, count] : counts) {
      sum += count;
      seen[action] = std::max(seen[action], count);
    }
    EXPECT_LE(sum, tuffs) << line;
  }
  // Free from their birth; the captains' touch and whistle take them into
  // the formation, and captain 1's dismissal sets his free again.
  EXPECT_EQ(workOf(lines.front()).count(0), 0u) << lines.front();
  EXPECT_GT(seen[1], 0) << lines.front();
  EXPECT_GT(seen[0], 0) << lines.back();
  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "501ce3de2986da90 x896") << "the golden digests";
  const ProcessResult replayed = run({"--headless-ticks", "--replay=" + log, "--tick-trace"});
  ASSERT_EQ(replayed.exit_code, 0) << tail(replayed.err);
  EXPECT_EQ(worldLines(replayed.out), lines);
}

}  // namespace
