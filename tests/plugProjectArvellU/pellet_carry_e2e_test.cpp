// Tuffs carrying pellets home through the real program: on the boot disc
// whose versus cave places two number pellets on the rooms' item spots
// (and whose tuffs look for pellets within 150), the start tufflets at a
// nest, dismissed by the captain whose squad they joined at his touch,
// pick one up, carry it along the floor's routes and their nest takes it
// in; the pellet digest shows it lying, carried and gone, and a second
// process and the replay of the recorded run give the same digests. The
// disc and the pads are kept among the test artifacts for a trace of the
// same run in other builds.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"

namespace {

// The tuffs look for pellets within this, not the 150 of the carrying
// files: the start tufflets reach the number pellet 85 from the red nest
// but not their team marble 100 before it, which they would carry home
// and so end the match.
constexpr int kTuffReach = 88;

using test_support::ProcessResult;

// One pellet of a digest line: index code, carriers and state.
struct PelletEntry {
  unsigned code = 0;
  int carriers = -1;
  int state = -1;
};

std::vector<PelletEntry> pelletsOf(const std::string& line) {
  std::vector<PelletEntry> out;
  const std::size_t at = line.find(" pellets ");
  if (at == std::string::npos) return out;
  std::istringstream in(line.substr(at + 9));
  int count = 0;
  in >> count;
  for (int k = 0; k < count; ++k) {
    std::string item;
    in >> item;
    PelletEntry e;
    unsigned x = 0, y = 0, z = 0;
    if (std::sscanf(item.c_str(), "p%x/%x/%x/%x/%d/%d", &e.code, &x, &y, &z, &e.carriers, &e.state) == 6) {
      out.push_back(e);
    }
  }
  return out;
}

// The number of tuffs running brain action `action` on a digest line
// (" work A=N ..."; 0 the squad's formation).
int workOf(const std::string& line, int action) {
  const std::size_t at = line.find(" work");
  if (at == std::string::npos) return 0;
  std::istringstream in(line.substr(at + 5));
  for (std::string item; in >> item;) {
    int a = 0, n = 0;
    if (std::sscanf(item.c_str(), "%d=%d", &a, &n) != 2) break;
    if (a == action) return n;
  }
  return 0;
}

// The digest line of world tick `tick`, or empty.
std::string lineAt(const std::vector<std::string>& lines, unsigned tick) {
  for (const std::string& line : lines) {
    unsigned t = 0;
    if (std::sscanf(line.c_str(), "world tick %u", &t) == 1 && t == tick) return line;
  }
  return "";
}

class PelletCarryRun : public test_support::GameRunTest {
 protected:
  PelletCarryRun() : GameRunTest("pellet-carry-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    auto files = test_support::pellet_carry_files();
    for (auto& [path, bytes] : files) {
      if (path != "/user/Tresh/tuff/tuffParms.txt") continue;
      const std::string parms =
          "{_eof}\r\n{_eof}\r\n{p001} 4 125.0\r\n{p042} 4 " + std::to_string(kTuffReach) + ".0\r\n{_eof}\r\n";
      bytes.assign(parms.begin(), parms.end());
    }
    for (auto& [path, bytes] : test_support::game_boot_files_with(files)) {
      builder.add_file(path, std::move(bytes));
    }
    writeDisc(builder);
  }
};

TEST_F(PelletCarryRun, ATuffSquadCarriesANumberPelletIntoItsNestAlikeInTwoProcesses) {
  // Seed 10 lays the floor out with a number pellet 85 from the red nest.
  // The captains dismiss the squads the start tufflets formed about them
  // and stand at their nests. The disc and the pads are kept for
  // scripts/check-tick-trace.
  const RecordedRun recorded =
      recordPadRun(test_support::versus_dismiss_script(10, 1800), "pellet-carry.iso", "pellet-carry-pads.qsnl");
  const ProcessResult& first = recorded.result;
  ASSERT_EQ(first.exit_code, 0) << tail(first.err);
  EXPECT_EQ(first.signal, 0);
  EXPECT_TRUE(test_support::problem_lines(first.err).empty()) << tail(first.err);
  const std::vector<std::string> lines = worldLines(first.out);
  ASSERT_GE(lines.size(), 1700u) << tail(first.out);
  // Start tufflets a captain touched follow him until he dismisses them.
  EXPECT_GT(workOf(lineAt(lines, 59), 0), 0) << lineAt(lines, 59);
  EXPECT_EQ(workOf(lineAt(lines, 64), 0), 0) << lineAt(lines, 64);

  // The number pellets (index code 0: kind 0, "number1") by tick: both lie
  // at first; one is lifted by carriers, and later it is no longer on the
  // field (the nest took it in: a pellet in its nest's suction is dead).
  auto numbers = [](const std::string& line, int* carried) {
    int count = 0;
    for (const PelletEntry& e : pelletsOf(line)) {
      if (e.code != 0u) continue;
      ++count;
      if (carried != nullptr && e.carriers > 0) ++*carried;
    }
    return count;
  };
  EXPECT_EQ(numbers(lines.front(), nullptr), 2) << lines.front();
  int carriedAt = -1;
  int goneAt = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int carried = 0;
    const int count = numbers(lines[i], &carried);
    if (carriedAt < 0 && carried > 0) carriedAt = static_cast<int>(i);
    if (carriedAt >= 0 && goneAt < 0 && count < 2) goneAt = static_cast<int>(i);
  }
  ASSERT_GE(carriedAt, 0) << "no number pellet was carried: " << lines.back();
  ASSERT_GT(goneAt, carriedAt) << "the carried pellet never reached a nest: " << lines.back();
  // The nest took it in: the nests' digest changes after it is gone (the
  // seeds it owes), not before.
  auto nests = [](const std::string& line) {
    const std::size_t at = line.find(" nests ");
    return at == std::string::npos ? std::string() : line.substr(at, 20);
  };
  int intakeAt = -1;
  for (std::size_t i = 0; i < lines.size() && intakeAt < 0; ++i) {
    if (nests(lines[i]) != nests(lines.front())) intakeAt = static_cast<int>(i);
  }
  EXPECT_GE(intakeAt, goneAt) << lines[goneAt];

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "f059daecd67c6adb x1796") << "the golden digests";
  expectAlikeAgainAndInReplay(recorded, lines);
}

}  // namespace
