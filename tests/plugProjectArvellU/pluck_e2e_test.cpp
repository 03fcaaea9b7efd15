// Captains plucking sprouts through the real program: on the boot disc
// whose versus cave has tuffs carry number pellets into their nests (and
// whose captains reach for a sprout within 400), the nest that took a
// pellet in spits seeds, they bury themselves and wait (the captains have
// dismissed the squads the start tufflets formed about them, and stand),
// and a pad script pressing A now and then sends a captain to pluck those
// of its team's colour: the sprout digest shows them waiting and then
// gone, the captain in NukuAdjust and Nuku, one more tuff, and the digests
// are the same in a second run and in the replay of the recorded one.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/sprout_files.h"

namespace {

using test_support::ProcessResult;

constexpr int kWalk = 0;
constexpr int kNuku = 8;
constexpr int kNukuAdjust = 9;
// The sprout's waiting state.
constexpr int kSproutWait = 2;

struct Sprout {
  int colour = -1;
  int state = -1;
  int head = -1;
};

std::vector<Sprout> sproutsOf(const std::string& line) {
  std::vector<Sprout> out;
  const std::size_t at = line.find(" sprouts ");
  if (at == std::string::npos) return out;
  std::istringstream in(line.substr(at + 9));
  int count = 0;
  std::string hash;
  in >> count >> hash;
  for (int k = 0; k < count; ++k) {
    std::string item;
    in >> item;
    Sprout s;
    if (std::sscanf(item.c_str(), "s%d/%d/%d", &s.colour, &s.state, &s.head) == 3) out.push_back(s);
  }
  return out;
}

// The number of live tuffs on a digest line.
int tuffsOf(const std::string& line) {
  const std::size_t at = line.find(" tuffs ");
  int count = -1;
  if (at != std::string::npos) std::sscanf(line.c_str() + at, " tuffs %d", &count);
  return count;
}

// The state of each captain on a digest line, by index.
std::vector<int> captainStatesOf(const std::string& line) {
  std::vector<int> out;
  for (std::size_t at = line.find(" navi "); at != std::string::npos; at = line.find(" navi ", at + 1)) {
    int index = 0, alive = 0, state = 0;
    unsigned x = 0, y = 0, z = 0, life = 0;
    if (std::sscanf(line.c_str() + at, " navi %d %x %x %x %x %d %d", &index, &x, &y, &z, &life, &alive, &state) ==
        7) {
      out.push_back(state);
    }
  }
  return out;
}

class PluckRun : public test_support::GameRunTest {
 protected:
  PluckRun() : GameRunTest("pluck-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    auto files = test_support::pellet_carry_files();
    for (auto& file : test_support::sprout_files()) files.push_back(std::move(file));
    // The captains reach for a sprout within 400 (p000), so one standing
    // at its nest walks up to the seeds the nest spits.
    const std::string parms = "{_eof}\r\n{_eof}\r\n{p000} 4 400.0\r\n{_eof}\r\n";
    files.emplace_back("/user/Tresh/tuff/naviParms.txt", std::vector<uint8_t>(parms.begin(), parms.end()));
    for (auto& [path, bytes] : test_support::game_boot_files_with(files)) builder.add_file(path, std::move(bytes));
    writeDisc(builder);
  }
  // The captains dismiss the squads the start tufflets formed about them
  // and stand; both press A for one tick every 30 ticks from tick 600 on,
  // 2400 ticks of the versus stage.
  static std::vector<std::uint8_t> padScript() {
    return test_support::versus_dismiss_script(5, 2400, 60, [](unsigned t) -> std::uint16_t {
      return t >= 600 && t % 30 == 0 ? 0x0100 : 0;
    });
  }
};

TEST_F(PluckRun, CaptainsPluckTheWaitingSproutsOfTheirTeamsColourAlikeInTwoProcesses) {
  const RecordedRun recorded = recordPadRun(padScript(), "pluck.iso", "pluck-pads.qsnl");
  const ProcessResult& first = recorded.result;
  ASSERT_EQ(first.exit_code, 0) << tail(first.err);
  EXPECT_EQ(first.signal, 0);
  EXPECT_EQ(test_support::problem_lines(first.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(first.out);
  ASSERT_GE(lines.size(), 2390u) << tail(first.out);
  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "49555ac6364a4a52 x2396") << "the golden digests";

  // Before the first press the nest that took a number pellet in has
  // planted a seed of its colour; it buries itself and waits.
  const std::vector<Sprout> before = sproutsOf(lines[570]);
  ASSERT_FALSE(before.empty()) << lines[570];
  int waitingBefore = 0;
  for (const Sprout& s : before) waitingBefore += s.state == kSproutWait ? 1 : 0;
  ASSERT_GT(waitingBefore, 0) << lines[570];

  // Team 0 (captain 0) plucks colour 1, team 1 colour 0: each captain walks
  // up (NukuAdjust), pulls (Nuku) and walks on, only while a sprout of its
  // colour waits; every pull takes one sprout off the field.
  int plucks = 0;
  for (int captain = 0; captain < 2; ++captain) {
    const int colour = 1 - captain;
    int waiting = 0;
    for (const Sprout& s : before) waiting += s.state == kSproutWait && s.colour == colour ? 1 : 0;
    bool adjusted = false, pulled = false, walkedOn = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::vector<int> now = captainStatesOf(lines[i]);
      const std::vector<int> last = captainStatesOf(lines[i - 1]);
      ASSERT_EQ(now.size(), 2u) << lines[i];
      adjusted = adjusted || now[captain] == kNukuAdjust;
      if (now[captain] == kNuku && last[captain] == kNukuAdjust) {
        pulled = true;
        ++plucks;
        EXPECT_EQ(sproutsOf(lines[i]).size() + 1, sproutsOf(lines[i - 1]).size()) << lines[i];
        EXPECT_EQ(tuffsOf(lines[i]), tuffsOf(lines[i - 1]) + 1) << "the plucked one: " << lines[i];
      }
      walkedOn = walkedOn || (pulled && now[captain] == kWalk);
    }
    EXPECT_EQ(adjusted, waiting > 0) << "captain " << captain;
    EXPECT_EQ(pulled, waiting > 0) << "captain " << captain;
    EXPECT_EQ(walkedOn, waiting > 0) << "captain " << captain;
  }
  EXPECT_GT(plucks, 0);

  expectAlikeAgainAndInReplay(recorded, lines);
}

}  // namespace
