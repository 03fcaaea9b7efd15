// The captain's cursor through the real program: on the boot disc with the
// cursor folder a headless challenge run, driven by a pad script, prints
// in every world digest each captain's cursor point and whether the tick's
// draw entered his cursor. The steered captain's cursor moves with the
// stick (a half push moves it while he stands; a full push walks him and
// it goes along), never farther than its radius from him, and only the
// captain with the pad draws his cursor: the other one after Y hands the
// pad over. Two runs and the recorded replay trace alike.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/replay_log_builder.h"

namespace {

using test_support::ProcessResult;

float floatOf(unsigned bits) {
  float f = 0.0f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

struct Point {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// One captain in one digest: where he stands, his cursor point and
// whether the tick's draw entered his cursor.
struct CaptainCursor {
  Point at;
  Point cursor;
  int drawn = -1;
  bool seen = false;
};

// A world digest line's tick and its captains by index.
struct CursorTick {
  unsigned tick = 0;
  std::map<int, CaptainCursor> captains;
};

CursorTick cursorTickOf(const std::string& line) {
  CursorTick t;
  std::sscanf(line.c_str(), "world tick %u", &t.tick);
  for (std::size_t at = line.find(" navi "); at != std::string::npos; at = line.find(" navi ", at + 1)) {
    int index = -1;
    unsigned x = 0, y = 0, z = 0;
    if (std::sscanf(line.c_str() + at, " navi %d %x %x %x", &index, &x, &y, &z) != 4) break;
    t.captains[index].at = {floatOf(x), floatOf(y), floatOf(z)};
  }
  for (std::size_t at = line.find(" cursor "); at != std::string::npos; at = line.find(" cursor ", at + 1)) {
    int index = -1, drawn = -1;
    unsigned x = 0, y = 0, z = 0;
    if (std::sscanf(line.c_str() + at, " cursor %d %x %x %x %d", &index, &x, &y, &z, &drawn) != 5) break;
    CaptainCursor& c = t.captains[index];
    c.cursor = {floatOf(x), floatOf(y), floatOf(z)};
    c.drawn = drawn;
    c.seen = true;
  }
  return t;
}

float flatDistance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class CursorRun : public test_support::GameRunTest {
 protected:
  CursorRun() : GameRunTest("cursor-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::game_disc_builder();
    for (auto& [path, bytes] : test_support::game_boot_files_with(test_support::cursor_files())) {
      builder.add_file(path, std::move(bytes));
    }
    writeDisc(builder);
  }

  static constexpr std::uint16_t kY = 0x0800;
  static constexpr unsigned kTicks = 480;
  // The phases of the pad script (captain 0's pad, which steers whichever
  // captain is active): the stick half up, half right, full up, Y, then
  // half up again for the other captain.
  static constexpr unsigned kHalfUp = 160, kHalfRight = 200, kRest = 240, kFullUp = 270, kFullEnd = 290,
                            kSwitch = 330, kOtherUp = 380, kOtherEnd = 420;

  static std::vector<std::uint8_t> padScript() {
    test_support::ReplayLogBuilder b = test_support::challenge_script_builder();
    for (unsigned t = 0; t < kTicks; ++t) {
      std::array<std::uint8_t, 48> record{};
      std::int8_t x = 0, y = 0;
      if (t >= kHalfUp && t < kHalfRight) y = 30;
      if (t >= kHalfRight && t < kRest) x = 30;
      if (t >= kFullUp && t < kFullEnd) y = 100;
      if (t >= kOtherUp && t < kOtherEnd) y = 30;
      const std::uint16_t buttons = t >= kSwitch && t < kSwitch + 3 ? kY : 0;
      record[0] = static_cast<std::uint8_t>(buttons);
      record[1] = static_cast<std::uint8_t>(buttons >> 8);
      record[2] = static_cast<std::uint8_t>(x);
      record[3] = static_cast<std::uint8_t>(y);
      b.add_record(record);
    }
    return b.build();
  }
};

TEST_F(CursorRun, TheSteeredCaptainsCursorMovesWithTheStickAndOnlyHeDrawsIt) {
  const RecordedRun recorded = recordPadRun(padScript(), "cursor-run.iso", "cursor-run-pads.qsnl");
  const ProcessResult& r = recorded.result;
  ASSERT_EQ(r.exit_code, 0) << tail(r.err);
  EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(r.out);
  ASSERT_GE(lines.size(), 300u) << tail(r.out);
  std::map<unsigned, CursorTick> ticks;
  for (const std::string& line : lines) {
    const CursorTick t = cursorTickOf(line);
    ticks[t.tick] = t;
  }
  // Captain `captain` of tick `tick`'s digest (unseen when it has none).
  auto of = [&](unsigned tick, int captain) -> const CaptainCursor& {
    static const CaptainCursor none;
    const auto line = ticks.find(tick);
    if (line == ticks.end()) return none;
    const auto c = line->second.captains.find(captain);
    return c != line->second.captains.end() ? c->second : none;
  };

  // Both captains have a cursor; only captain 0, who has the pad, draws his
  // until Y hands the pad to captain 1, who draws his from then on.
  unsigned drawnBefore = 0, drawnAfter = 0;
  for (const auto& [tick, t] : ticks) {
    SCOPED_TRACE(tick);
    ASSERT_EQ(t.captains.size(), 2u);
    ASSERT_TRUE(t.captains.at(0).seen && t.captains.at(1).seen);
    if (tick < kSwitch) {
      EXPECT_EQ(t.captains.at(1).drawn, 0) << "the captain without a pad draws no cursor";
      drawnBefore += static_cast<unsigned>(t.captains.at(0).drawn);
    } else if (tick >= kSwitch + 20) {
      EXPECT_EQ(t.captains.at(0).drawn, 0) << "the pad went to captain 1";
      drawnAfter += static_cast<unsigned>(t.captains.at(1).drawn);
    }
    // The steered captain's cursor never strays beyond its radius (100)
    // from him; the other's stays where it was left.
    for (int i = 0; i < 2; ++i) {
      if (t.captains.at(i).drawn == 1) {
        EXPECT_LE(flatDistance(t.captains.at(i).cursor, t.captains.at(i).at), 100.0f) << i;
      }
    }
  }
  EXPECT_GE(drawnBefore, kSwitch - kHalfUp) << "captain 0 draws his cursor while he plays";
  EXPECT_GE(drawnAfter, kTicks - kSwitch - 40) << "captain 1 draws his once he has the pad";

  // A half push: the captain stands while his cursor moves 300 units a
  // second (10 a tick) along the stick (up is +z, the camera looking along
  // +z; right is -x), freely for its first four ticks from 50 or 90 units
  // out, then sliding along its rim.
  struct Push {
    unsigned from, to;
    int captain;
    float dx, dz;  // the stick's world direction
  };
  for (const Push& push : {Push{kHalfUp, kHalfRight, 0, 0.0f, 1.0f}, Push{kHalfRight, kRest, 0, -1.0f, 0.0f},
                           Push{kOtherUp, kOtherEnd, 1, 0.0f, 1.0f}}) {
    SCOPED_TRACE(push.from);
    const CaptainCursor& before = of(push.from, push.captain);
    const CaptainCursor& after = of(push.to, push.captain);
    ASSERT_TRUE(before.seen && after.seen);
    EXPECT_LT(flatDistance(before.at, after.at), 1.0f) << "he stands and looks";
    EXPECT_EQ(of(push.from - 1, push.captain).cursor.x, before.cursor.x) << "still before the push";
    EXPECT_EQ(of(push.from - 1, push.captain).cursor.z, before.cursor.z);
    for (unsigned t = push.from; t < push.from + 4; ++t) {
      const Point& a = of(t, push.captain).cursor;
      const Point& b = of(t + 1, push.captain).cursor;
      const float step = std::hypot(b.x - a.x, b.z - a.z);
      EXPECT_NEAR(step, 10.0f, 0.1f) << "tick " << t;
      EXPECT_GT(((b.x - a.x) * push.dx + (b.z - a.z) * push.dz) / step, 0.99f) << "tick " << t;
    }
    EXPECT_GE(flatDistance(before.cursor, after.cursor), 40.0f);
  }
  // A full push walks him, and the cursor goes along with him.
  const CaptainCursor& start = of(kFullUp, 0);
  const CaptainCursor& end = of(kFullEnd, 0);
  ASSERT_TRUE(start.seen && end.seen);
  EXPECT_GT(end.at.z - start.at.z, 60.0f) << "he walks up (+z)";
  EXPECT_GT(end.cursor.z - start.cursor.z, 60.0f);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "7ad1e27a1742c43e x476") << "the golden digests";
  expectAlikeAgainAndInReplay(recorded, lines);
}

}  // namespace
