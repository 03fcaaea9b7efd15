// The LeafVodizo killed through the real program: on the synthetic boot
// disc with the families' files, a versus stage whose cave info puts it
// alone on the fixed spots, which lie by the captains' starts, lets the cave
// generator place it on the generated floor with its column of ten
// tufflets. On this disc its body is a part tufflets may cling to, and its
// life is 8 that never comes back (the default 300 would outlast an
// open-loop script). Captain 0 stands by it with his squad, turns to it and
// throws; it bites, shakes the tufflets off, dies of their blows
// and leaves its carcass, which a tufflet carries off. The world digest
// carries the enemies' states, the tufflets, the captains and the
// pellets: every digest line is the same in two runs and in the replay of
// a recorded run, and the same as the golden.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/frail_family_disc.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/throw_script.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;

// One floor of six rooms with the LeafVodizo (67) on the fixed spots
// (type 6, weight 1 a member).
constexpr const char* kLeafCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 4\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n1\r\nLeafVodizo 1 6\r\n0\r\n0\r\n";

// Its body sphere, a part tufflets may cling to.
constexpr const char* kLeafColl = "1 25.0 root ____ 0.0 12.0 0.0 0 0\n0 15.0 body s___ 0.0 12.0 0.0 0 0\n";
// Life 8 that never recovers (fp31 0).
constexpr const char* kFrailLeafParms = "_eof\nfp00 4 8.0\nfp31 4 0.0\n_eof\n_eof\n";

// The families' disc with the LeafVodizo's parts and block above.
test_support::DiscImageBuilder leafDisc() {
  return test_support::enemy_family_disc_builder_with_parms(kLeafCaveInfo, {{"LeafVodizo", kFrailLeafParms}},
                                                           {{"LeafVodizo", kLeafColl}});
}

class LeafVodizoKillRun : public test_support::GameRunTest {
 protected:
  LeafVodizoKillRun() : GameRunTest("leaf-vodizo-kill-e2e") {}
  void SetUp() override {}
};

float floatOf(const std::string& bits) {
  const std::uint32_t u = static_cast<std::uint32_t>(std::strtoul(bits.c_str(), nullptr, 16));
  float f = 0.0f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// The carcass pellet's fields on a world line ("p1ffffff/X/Y/Z/CARRIERS/.."):
// false without it.
struct Carcass {
  float x = 0.0f, z = 0.0f;
  int carriers = 0;
};
bool carcassOn(const std::string& line, Carcass* out) {
  const std::size_t at = line.find(" p1ffffff/");
  if (at == std::string::npos) return false;
  char x[16] = "", z[16] = "";
  if (std::sscanf(line.c_str() + at, " p1ffffff/%8[0-9a-f]/%*8[0-9a-f]/%8[0-9a-f]/%d", x, z, &out->carriers) != 3) {
    return false;
  }
  out->x = floatOf(x);
  out->z = floatOf(z);
  return true;
}

// Seed 54 lays the floor out with the LeafVodizo 60 to the -x side of
// captain 0's start. He stands while his start tufflets join him, taps the
// stick to face it, and throws every 15 ticks.
TEST_F(LeafVodizoKillRun, TheLeafVodizoDiesOfThrownTuffletsAndLeavesItsCarcassAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = leafDisc();
  writeDisc(builder);
  const RecordedRun recording = recordPadRun(test_support::throw_script(54, 800, {{3, 100, 0}, {300, 0, 0, 15}}),
                                             "leaf-vodizo-kill-54.iso", "leaf-vodizo-kill-pads-54.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  ASSERT_GE(lines.size(), 790u);

  // Born with its column: thirty tufflets on the floor. It turns to the
  // squad and bites (attack) in turn, walking after it between bites,
  // shakes the clinging tufflets off (flick) once, bites again and dies.
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 1 ", 0), 0u) << first;
  EXPECT_EQ(test_support::trace_tuffs(lines.front()), 30);
  EXPECT_EQ(test_support::foe_state_trace(foes, "67:0"),
            (std::vector<std::string>{"turnpath", "turn", "attack", "turn", "walk", "turn", "attack", "turn", "attack",
                                      "turn", "attack", "turn", "attack", "turn", "attack", "flick", "walk", "attack",
                                      "dead"}));
  // The first of its bites to reach captain 0 takes 10 of his life at tick
  // 294.
  EXPECT_EQ(test_support::captain_on(test_support::trace_line_at(lines, 293), 0).life, "42c80000");
  EXPECT_EQ(test_support::captain_on(test_support::trace_line_at(lines, 294), 0).life, "42b40000");

  // The thrown tufflets' blows take its life down from 8 (with nobody
  // thrown it keeps all of it), the last to 0 at tick 501; it dies at the
  // end of that bite, at 516.
  test_support::FoeOn leaf;
  std::vector<std::pair<unsigned, int>> falls;
  int life = 8;
  unsigned deadAt = 0;
  test_support::FoeOn died;
  for (const std::string& line : foes) {
    if (!test_support::foe_on(line, "67:0", &leaf)) continue;
    const unsigned tick = test_support::trace_tick(line);
    if (leaf.life < life) falls.emplace_back(tick, leaf.life);
    life = leaf.life;
    if (deadAt == 0 && leaf.state == "dead") {
      deadAt = tick;
      died = leaf;
    }
  }
  EXPECT_EQ(falls, (std::vector<std::pair<unsigned, int>>{{74, 7}, {136, 5}, {328, 4}, {330, 2}, {495, 1}, {501, 0}}));
  EXPECT_EQ(deadAt, 516u);

  // Its carcass (a pellet of the enemies' list) lies where it died 20 ticks
  // later; a tufflet takes it up at 582 and it moves off from 625.
  Carcass carcass;
  unsigned lies = 0;
  unsigned taken = 0;
  unsigned moves = 0;
  Carcass laid;
  for (const std::string& line : lines) {
    if (!carcassOn(line, &carcass)) continue;
    const unsigned tick = test_support::trace_tick(line);
    if (lies == 0) {
      lies = tick;
      laid = carcass;
    }
    if (taken == 0 && carcass.carriers > 0) taken = tick;
    if (moves == 0 && (carcass.x != laid.x || carcass.z != laid.z)) moves = tick;
  }
  EXPECT_EQ(lies, 536u);
  EXPECT_LT(std::abs(laid.x - static_cast<float>(died.x)) + std::abs(laid.z - static_cast<float>(died.z)), 10.0f);
  EXPECT_EQ(taken, 582u);
  EXPECT_EQ(moves, 625u);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "7aa59fb00b8f7c9b x796") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
