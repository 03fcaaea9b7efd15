// The world map's ship flight, onion followers, pane scale and course
// directions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "Quarto/Q2D/Q2DPane.h"
#include "hd/WorldMapFlight.h"
#include "sysVTU/SystemFixture.h"

namespace {

using hd::Screen::WorldMapFollower;
using hd::Screen::WorldMapPoint;
using hd::Screen::WorldMapShip;

class WorldMapFlight : public system_test::SystemTest {};

float moved(const WorldMapShip& ship, const WorldMapPoint& from) {
  return std::hypot(ship.mPosition.x - from.x, ship.mPosition.y - from.y);
}

TEST_F(WorldMapFlight, TheSpeedFallsOffWithinAboutSixtySevenUnits) {
  const struct {
    float distance;
    float step;
  } cases[] = {{10.0f, 0.1f}, {50.0f, 2.5f}, {67.0f, 4.489f}, {68.0f, 4.5f}, {300.0f, 4.5f}};
  for (const auto& c : cases) {
    WorldMapShip ship;
    ship.mPosition = {200.0f, 300.0f};
    // Straight ahead (up the screen): no turn.
    const float d2 = ship.steerTo({200.0f, 300.0f - c.distance});
    EXPECT_NEAR(d2, c.distance * c.distance, 0.01f) << c.distance;
    EXPECT_NEAR(moved(ship, {200.0f, 300.0f}), c.step, 1e-4f) << c.distance;
    EXPECT_NEAR(ship.mPosition.x, 200.0f, 1e-4f) << c.distance;
  }
}

TEST_F(WorldMapFlight, TheHeadingWeightFallsByOnePercentEveryFiveStepsFromStep91) {
  const struct {
    int step;
    int falls;
  } cases[] = {{1, 0}, {90, 0}, {91, 1}, {95, 1}, {96, 2}, {100, 2}, {101, 3}, {140, 10}};
  for (const auto& c : cases) {
    WorldMapShip ship;
    ship.mStep = c.step;
    float expected = 0.92f;
    for (int i = 0; i < c.falls; ++i) expected *= 0.99f;
    EXPECT_FLOAT_EQ(ship.headingWeight(), expected) << c.step;
  }
}

// A target behind the ship and to its right: the heading turns clockwise
// at most 0.1 rad a frame with momentum, the ship arcs round and closes in;
// a golden trace every ten frames.
TEST_F(WorldMapFlight, SteeringToATargetBehindArcsRoundAsAGoldenTrace) {
  WorldMapShip ship;
  ship.mPosition = {300.0f, 200.0f};
  const WorldMapPoint target{360.0f, 320.0f};
  std::string trace;
  float lastD2 = 0.0f;
  int frames = 0;
  float widestTurn = 0.0f;
  while (frames < 400) {
    const WorldMapPoint before = ship.mHeading;
    lastD2 = ship.steerTo(target);
    ++frames;
    const float turn = std::fabs(std::atan2(before.x * ship.mHeading.y - before.y * ship.mHeading.x,
                                            before.x * ship.mHeading.x + before.y * ship.mHeading.y));
    widestTurn = std::max(widestTurn, turn);
    if (frames % 10 == 0) {
      char line[96];
      std::snprintf(line, sizeof line, "%3d %7.2f %7.2f sense %d\n", frames, ship.mPosition.x, ship.mPosition.y,
                    ship.mSense);
      trace += line;
    }
    if (lastD2 < 800.0f) break;
  }
  // Clamped to 0.1 rad, within one step of the sine table.
  EXPECT_LE(widestTurn, 0.1f + 6.2831855f / 2048.0f) << "the change is clamped";
  EXPECT_LT(lastD2, 800.0f) << "arrives";
  EXPECT_EQ(ship.mStep, frames);
  // Up and to the right first, round clockwise, then down onto the target
  // (a short counter-turn as it lines up).
  EXPECT_EQ(trace,
            " 10  322.23  162.92 sense 1\n"
            " 20  365.41  160.80 sense 1\n"
            " 30  391.16  195.52 sense 1\n"
            " 40  376.59  236.23 sense 1\n"
            " 50  355.41  269.50 sense 2\n"
            " 60  360.17  286.31 sense 1\n");
}

TEST_F(WorldMapFlight, HoveringSettlesOnThePointAndTurnsBackUp) {
  WorldMapShip ship;
  ship.mPosition = {100.0f, 100.0f};
  ship.mHeading = hd::Screen::headingOf(1.2f);
  for (int f = 0; f < 300; ++f) ship.hover({130.0f, 60.0f});
  EXPECT_NEAR(ship.mPosition.x, 130.0f, 0.01f);
  EXPECT_NEAR(ship.mPosition.y, 60.0f, 0.01f);
  EXPECT_NEAR(hd::Screen::headingAngle(ship.mHeading), 0.0f, 0.01f);
  // The first frame moves 3 % of the way.
  WorldMapShip one;
  one.hover({200.0f, 100.0f});
  EXPECT_NEAR(one.mPosition.x, 6.0f, 1e-4f);
  EXPECT_NEAR(one.mPosition.y, 3.0f, 1e-4f);
}

// The take-off loop: a clockwise turn of 0.1 rad a frame on a circle of
// about 45 units that ends once the ship points up again (within 0.95),
// short of its start; the circle passes the point once and dives the
// second time it faces it.
TEST_F(WorldMapFlight, TheLoopTurnsOnceAndTheCircleDivesAtTheSecondPass) {
  WorldMapShip ship;
  ship.mPosition = {320.0f, 240.0f};
  int frames = 0;
  float farthest = 0.0f;
  while (!ship.loopStep() && frames < 200) {
    ++frames;
    farthest = std::max(farthest, moved(ship, {320.0f, 240.0f}));
  }
  EXPECT_GE(frames, 56);
  EXPECT_LE(frames, 62);
  EXPECT_NEAR(farthest, 90.0f, 2.0f) << "a circle of about 45 units";
  EXPECT_LT(moved(ship, {320.0f, 240.0f}), 16.0f);
  EXPECT_GT(-ship.mHeading.y, 0.95f);

  WorldMapShip circle;
  circle.mPosition = {300.0f, 240.0f};
  circle.mHeading = hd::Screen::headingOf(1.5707964f);
  const WorldMapPoint point{340.0f, 240.0f};
  int steps = 0;
  bool alignedSeen = false;
  while (!circle.circleStep(point) && steps < 200) {
    ++steps;
    alignedSeen = alignedSeen || (circle.mFlags & WorldMapShip::kAligned) != 0;
  }
  EXPECT_TRUE(alignedSeen);
  EXPECT_GT(steps, 20);
  EXPECT_LE(steps, 62);
}

TEST_F(WorldMapFlight, TheTurnSenseFollowsTheHeadingRoundEachHalfAndAcrossTheVertical) {
  const struct {
    WorldMapPoint from, to;
    int sense;  // starting from the other one
  } cases[] = {
      {{0.6f, -0.8f}, {0.8f, -0.6f}, 1},   // right half, clockwise
      {{0.8f, -0.6f}, {0.6f, -0.8f}, 2},   // right half, back
      {{-0.6f, 0.8f}, {-0.8f, 0.6f}, 1},   // left half, clockwise
      {{-0.8f, 0.6f}, {-0.6f, 0.8f}, 2},   // left half, back
      {{-0.1f, -0.99f}, {0.1f, -0.99f}, 1},  // over the top, left to right
      {{0.1f, -0.99f}, {-0.1f, -0.99f}, 2},  // over the top, right to left
      {{0.1f, 0.99f}, {-0.1f, 0.99f}, 1},    // under the bottom, right to left
      {{-0.1f, 0.99f}, {0.1f, 0.99f}, 2},    // under the bottom, left to right
      {{0.0f, -1.0f}, {0.3f, -0.954f}, 1},   // from straight up: the right half
      {{0.0f, 1.0f}, {0.3f, 0.954f}, 2},     // from straight down: the right half
  };
  for (const auto& c : cases) {
    WorldMapShip ship;
    ship.mSense = 3 - c.sense;
    ship.updateTurnSense(c.from, c.to, 0.02f);
    EXPECT_EQ(ship.mSense, c.sense) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
    // Within the tolerance nothing changes.
    ship.mSense = 3 - c.sense;
    ship.updateTurnSense(c.from, c.from, 0.02f);
    EXPECT_EQ(ship.mSense, 3 - c.sense);
  }
}

TEST_F(WorldMapFlight, TheUserNumberGivesTheScaleAndNonDigitsCountAsZero) {
  auto tag = [](const char* text) {
    std::uint64_t v = 0;
    for (const char* c = text; *c != '\0'; ++c) v = v << 8 | static_cast<unsigned char>(*c);
    return v;
  };
  const struct {
    std::uint64_t user;
    float scale;
  } cases[] = {
      {tag("080"), 0.8f},      {0, 0.2f},           {tag("000"), 0.2f},    {tag("150"), 1.5f},
      {tag("999"), 9.99f},     {tag("0A5"), 0.05f}, {tag("x8?"), 0.8f},    {0xFFFFFFull, 0.2f},
      {tag("Nwait080"), 0.8f}, {tag("5"), 0.05f},   {tag("12"), 0.12f},
      // Just outside the digits on either side.
      {tag("/8:"), 0.8f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(hd::Screen::userNumberScale(c.user), c.scale) << std::hex << c.user;
  Q2DPane pane;
  pane.setUserInfo(tag("120"));
  EXPECT_FLOAT_EQ(hd::Screen::paneScale(&pane), 1.2f);
  EXPECT_FLOAT_EQ(hd::Screen::paneScale(nullptr), 0.2f);
}

TEST_F(WorldMapFlight, EachHeldDirectionReachesItsCourseAmongTheOpenOnes) {
  enum { L = 1, R = 2, U = 4, D = 8 };
  const struct {
    int open, selected, held, course;
  } cases[] = {
      // Only course 0: nowhere to go.
      {1, 0, L, -1}, {1, 0, R, -1}, {1, 0, U, -1}, {1, 0, D, -1},
      // Three courses.
      {3, 0, L, -1}, {3, 0, R, 1}, {3, 0, U, 2}, {3, 0, D, -1},
      {3, 1, L, 0}, {3, 1, R, -1}, {3, 1, U, 2}, {3, 1, D, -1},
      {3, 2, L, -1}, {3, 2, R, 1}, {3, 2, U, -1}, {3, 2, D, 0},
      // Four courses.
      {4, 0, R, 1}, {4, 0, U, 2}, {4, 1, L, 0}, {4, 1, U, 3}, {4, 2, R, 3}, {4, 2, D, 0},
      {4, 3, L, 2}, {4, 3, R, -1}, {4, 3, U, -1}, {4, 3, D, 1},
      {4, 0, L, -1}, {4, 0, D, -1}, {4, 1, R, -1}, {4, 1, D, -1}, {4, 2, L, -1}, {4, 2, U, -1},
      // Two courses: up from 0 is not open.
      {2, 0, U, -1}, {2, 0, R, 1}, {2, 1, L, 0}, {2, 1, U, -1},
      // No such course selected.
      {4, -1, R, -1}, {4, 4, L, -1},
      // Two directions at once.
      {4, 0, R | U, 1}, {4, 1, L | U, 0}, {4, 2, R | D, 3}, {4, 3, L | D, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hd::Screen::courseInDirection(c.selected, c.open, (c.held & L) != 0, (c.held & R) != 0,
                                            (c.held & U) != 0, (c.held & D) != 0),
              c.course)
        << "open " << c.open << " from " << c.selected << " held " << c.held;
  }
}

// Three onions start a third of a turn apart; each closes on its leader
// while orbiting it, and round its orbit it goes in front of its siblings
// and behind them.
TEST_F(WorldMapFlight, TheOnionsStartAThirdOfATurnApartAndTrailTheirLeader) {
  EXPECT_EQ(WorldMapFollower::startPhase(0, 3), 0);
  EXPECT_EQ(WorldMapFollower::startPhase(1, 3), 21845);
  EXPECT_EQ(WorldMapFollower::startPhase(2, 3), 43690);
  EXPECT_EQ(WorldMapFollower::startPhase(1, 2), 32767);
  EXPECT_EQ(WorldMapFollower::startPhase(-1, 3), 0);
  EXPECT_EQ(WorldMapFollower::startPhase(1, 0), 0) << "no onions: no division";

  auto* parent = new (4) Q2DPane(Q2DTag("Nicons"), Q2DBox{0, 0, 640, 480});
  auto* first = new (4) Q2DPane(parent, true, Q2DTag("NRED"), Q2DBox{0, 0, 40, 40});
  new (4) Q2DPane(parent, true, Q2DTag("NBLUE"), Q2DBox{0, 0, 40, 40});
  WorldMapFollower onions[2];
  onions[0].mPane = first;
  onions[1].mPhase = WorldMapFollower::startPhase(1, 2);
  const WorldMapPoint ship{200.0f, 150.0f};
  bool inFront = false, behind = false;
  for (int f = 0; f < 400; ++f) {
    onions[0].chase(ship, ship);
    onions[1].chase(onions[0].mPosition, ship);
    onions[0].applyPose(0.8f);
    if (f > 100) {
      inFront = inFront || parent->getFirstChild() != first;
      behind = behind || parent->getFirstChild() == first;
    }
  }
  EXPECT_NEAR(onions[0].mPosition.x, ship.x, 2.0f);
  EXPECT_NEAR(onions[0].mPosition.y, ship.y, 2.0f);
  EXPECT_NEAR(onions[1].mPosition.x, ship.x, 2.0f);
  EXPECT_EQ(onions[0].mPhase, static_cast<std::uint16_t>(400 * 500));
  EXPECT_TRUE(inFront && behind) << "drawn in front and behind in turn";
  // The pose orbits the trail point by up to 50 × the ship's scale.
  EXPECT_NEAR(first->getTranslateX(), onions[0].mPosition.x + 40.0f * std::cos(onions[0].mPhase * 6.2831855f / 65536.0f),
              0.5f);
  EXPECT_FLOAT_EQ(onions[0].mGlintScale, 0.8f);
  QKRDelete(parent);
}

}  // namespace
