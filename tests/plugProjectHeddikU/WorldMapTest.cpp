// The world map over its own archive and a play data of four courses, as
// the world-map state runs it (init, load, one update a frame) under a
// scripted pad: the opening and take-off, the reveal of a new course with
// its burst, the course chosen by a held direction, the question windows
// and B backing out of the dive, and the archive missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "plugProjectHeddikU/WorldMapFixture.h"

namespace {

using hd::Screen::WorldMap;
using world_map_test::WorldMapTest;


// Course 0 alone: no reveal, the ship is placed on its point after the
// opening, loops once and settles on the waypoint; every direction gives
// no course, and the panel shows course 0 once the ship is placed.
TEST_F(WorldMapTest, WithOnlyTheFirstCourseNothingIsRevealedAndNoDirectionLeads) {
  openCourses(1, 1);
  makeMap(1);
  EXPECT_EQ(map_->mRevealEnd, 0.0f);
  EXPECT_EQ(map_->state(), WorldMap::kOpening);
  EXPECT_FALSE(mapPane("Nwait0")->isVisible());
  EXPECT_TRUE(mapPane("Npoint0")->isVisible());
  EXPECT_FALSE(mapPane("Npoint1")->isVisible()) << "a closed course's point is hidden";
  std::string states;
  for (int f = 0; f < 10; ++f) {
    EXPECT_EQ(map_->mPanel.mFader->mEnabled, map_->state() == WorldMap::kTakeOff ? 1 : 0) << "enabled once placed";
    step();
    states += std::to_string(map_->state()) + " ";
  }
  EXPECT_EQ(states, "11 11 11 11 11 11 10 10 10 10 ") << "placed after six frames";
  EXPECT_EQ(map_->mPanel.mCourse, 0);
  EXPECT_EQ(map_->cursor(), 0) << "a start course beyond the open ones: course 0";
  EXPECT_GT(until(WorldMap::kWaiting, 300), 60) << "one loop first";
  for (int f = 0; f < 200; ++f) step();
  EXPECT_NEAR(map_->mShip.mPosition.x, hd::Screen::paneCentreX(mapPane("Nwait0")), 1.0f);
  EXPECT_NEAR(map_->mShip.mPosition.y, hd::Screen::paneCentreY(mapPane("Nwait0")), 1.0f);
  for (std::uint32_t held : {WorldMap::kLeft, WorldMap::kRight, WorldMap::kUp, WorldMap::kDown}) {
    pad_->mButton.mButton = held;
    EXPECT_EQ(map_->courseInDirection(), -1) << held;
    for (int f = 0; f < 20; ++f) step(held, 0, 1.0f);
    EXPECT_EQ(map_->cursor(), 0);
  }
  EXPECT_EQ(count(WorldMap::kSeMove), 0);
  EXPECT_EQ(effects(5), 0) << "no burst";
  EXPECT_EQ(panics_.only(), "");
}

// Course 2 newly opened after 0 and 1: the opening runs the reveal up to
// frame 300, the take-off loop ends, frames 300 to 600 play at 1.5 an
// update, then course 2's point is shown with its burst, the selection
// moves to it and the ship flies there.
TEST_F(WorldMapTest, ANewCourseIsRevealedFrameByFrameThenShownWithABurst) {
  openCourses(3, 2);
  makeMap(1);
  EXPECT_EQ(map_->mRevealEnd, 300.0f);
  EXPECT_FALSE(mapPane("Npoint2")->isVisible());
  until(WorldMap::kPlacing);
  EXPECT_EQ(map_->mRevealFrame, 300.0f);
  until(WorldMap::kReveal);
  EXPECT_EQ(map_->mRevealFrame, 300.0f) << "the segment of course 2";
  int updates = 0;
  float last = map_->mRevealFrame;
  while (map_->state() == WorldMap::kReveal && updates < 400) {
    EXPECT_FALSE(mapPane("Npoint2")->isVisible());
    EXPECT_EQ(effects(5), 0);
    step();
    if (map_->state() == WorldMap::kReveal) {
      EXPECT_FLOAT_EQ(map_->mRevealFrame - last, 1.5f);
    }
    last = map_->mRevealFrame;
    ++updates;
  }
  EXPECT_EQ(updates, 200) << "300 frames at 1.5";
  EXPECT_EQ(map_->mRevealFrame, 600.0f);
  EXPECT_EQ(map_->state(), WorldMap::kFlyToNew);
  EXPECT_TRUE(mapPane("Npoint2")->isVisible());
  EXPECT_EQ(effects(5), 1) << "the burst at the new point";
  float burstScale = 0.0f;
  QPAEmitterManager* emitters = TParticle2dMgr::sInstance->mEmitterManager;
  for (std::uint8_t g = 0; g < 8; ++g) {
    for (QSUPtrLink* l = emitters->mGroups[g].getFirst(); l != nullptr; l = l->getNext()) {
      auto* emitter = static_cast<QPAEmitter*>(l->getObject());
      if (emitter->mResource->mId == 5) burstScale = emitter->mGlobalScale[0];
    }
  }
  EXPECT_FLOAT_EQ(burstScale, 0.8f) << "the burst's scale with three courses open";
  EXPECT_EQ(count(WorldMap::kSeReveal), 1);
  EXPECT_EQ(map_->cursor(), 2);
  until(WorldMap::kWaiting, 600);
  const float dx = map_->mShip.mPosition.x - hd::Screen::paneCentreX(mapPane("Nwait2"));
  const float dy = map_->mShip.mPosition.y - hd::Screen::paneCentreY(mapPane("Nwait2"));
  EXPECT_LT(dx * dx + dy * dy, 800.0f);
  EXPECT_EQ(panics_.only(), "");
}

// Three open courses: up from 1 gives 2 and right from 2 gives 1; a held
// direction moves the selection on its first frame and then every ninth.
TEST_F(WorldMapTest, AHeldDirectionChoosesTheCourseThatWayAtOnceThenEveryNinthFrame) {
  openCourses(3, 3);
  makeMap(1);
  until(WorldMap::kWaiting, 600);
  ASSERT_EQ(map_->cursor(), 1);
  pad_->mButton.mButton = WorldMap::kUp;
  EXPECT_EQ(map_->courseInDirection(), 2);
  std::string moves;
  // The stick held up then right: 1 → 2 → 1 → 2 ...
  for (int f = 0; f < 28; ++f) {
    const int before = map_->cursor();
    step(before == 1 ? WorldMap::kUp & ~0xFu : WorldMap::kRight & ~0xFu, 0, 1.0f);
    moves += map_->cursor() != before ? "m" : ".";
  }
  EXPECT_EQ(moves, "m........m........m........m");
  EXPECT_EQ(count(WorldMap::kSeMove), 4);
  ASSERT_EQ(map_->cursor(), 1);
  // Released: the next hold (the pad's up) moves at once.
  step();
  moves.clear();
  for (int f = 0; f < 3; ++f) {
    const int before = map_->cursor();
    step(WorldMap::kUp & 0xFu);
    moves += map_->cursor() != before ? "m" : ".";
  }
  EXPECT_EQ(moves, "m..");
  EXPECT_EQ(panics_.only(), "");
}

// B in the approach, the circle or the dive goes back to choosing without
// an answer; the dive ends with the course chosen and the effects stopped.
TEST_F(WorldMapTest, BBacksOutOfTheDiveAndTheDiveEndsWithTheCourseChosen) {
  openCourses(2, 2);
  makeMap(1);
  until(WorldMap::kWaiting, 600);
  for (int state : {WorldMap::kApproach, WorldMap::kCircle, WorldMap::kEntering}) {
    map_->mState = state;
    map_->mShip.mPosition = {40.0f, 40.0f};
    map_->mFlags |= WorldMap::kOverlayRising;
    step();
    EXPECT_EQ(step(0, WorldMap::kButtonB), WorldMap::kNone) << state;
    EXPECT_EQ(map_->state(), WorldMap::kChoosing) << state;
    EXPECT_EQ(map_->mShip.mStep, 0);
    EXPECT_EQ((map_->mFlags & WorldMap::kOverlayRising) == 0, state == WorldMap::kEntering) << state;
  }
  // The dive from the approach to the point.
  map_->mState = WorldMap::kApproach;
  int answer = WorldMap::kNone;
  std::string states;
  for (int f = 0; f < 600 && answer == WorldMap::kNone; ++f) {
    const int before = map_->state();
    answer = step();
    if (map_->state() != before) states += std::to_string(map_->state()) + " ";
  }
  EXPECT_EQ(answer, WorldMap::kCourseChosen);
  EXPECT_EQ(states, "3 4 ");
  EXPECT_EQ(map_->mRocketB.mEmitter, nullptr) << "the flame stopped";
  EXPECT_EQ(step(), WorldMap::kCourseChosen) << "the answer stays";
  EXPECT_EQ(panics_.only(), "");
}

// A opens the entry question (scene 10026, its backdrop left to the map:
// the map's overlay rises under the panel), whose first row starts the
// approach; Start opens the quit question (10025, first row), whose B
// stays on the map. The overlay falls again once a question is answered.
TEST_F(WorldMapTest, AAndStartOpenTheQuestionsAndTheirAnswersLeadOnOrBack) {
  openCourses(2, 2);
  makeMap(1);
  until(WorldMap::kWaiting, 600);
  step(0, WorldMap::kButtonA);
  ASSERT_EQ(map_->state(), WorldMap::kEnterWindow);
  EXPECT_EQ(screens_->getSceneType(), 10026u);
  EXPECT_EQ(map_->mEnterWindow.mBackgroundAlpha, 0);
  EXPECT_EQ(map_->mFlags & (WorldMap::kOverlayRising | WorldMap::kOverlayUnderPanel),
            WorldMap::kOverlayRising | WorldMap::kOverlayUnderPanel);
  // The overlay climbs by 8 to 184; A held, the window takes it once it
  // has slid in and waited.
  for (int f = 0; f < 30; ++f) step();
  EXPECT_EQ(map_->mOverlayAlpha, 184);
  EXPECT_EQ(map_->state(), WorldMap::kEnterWindow);
  int frames = 0;
  while (map_->state() == WorldMap::kEnterWindow && frames < 200) {
    step(0, WorldMap::kButtonA);
    ++frames;
  }
  EXPECT_GT(frames, 10);
  EXPECT_EQ(map_->state(), WorldMap::kApproach) << "the first row: into the course";
  EXPECT_EQ(map_->mFlags & WorldMap::kOverlayRising, 0u);
  const std::uint8_t alpha = map_->mOverlayAlpha;
  step();
  EXPECT_EQ(map_->mOverlayAlpha, alpha - 8) << "falls by 8 a frame";
  // Back to the choice, then the quit question and its B.
  step(0, WorldMap::kButtonB);
  until(WorldMap::kWaiting, 600);
  step(0, WorldMap::kButtonStart);
  ASSERT_EQ(map_->state(), WorldMap::kQuitWindow);
  EXPECT_EQ(screens_->getSceneType(), 10025u);
  EXPECT_EQ(map_->mQuitWindow.backgroundAlpha(), 0);
  EXPECT_EQ(map_->mQuitWindow.mInitialCursor, 0);
  int answer = WorldMap::kNone;
  for (frames = 0; map_->state() == WorldMap::kQuitWindow && frames < 120; ++frames) {
    answer = step(0, WorldMap::kButtonB);
  }
  EXPECT_EQ(answer, WorldMap::kNone) << "B stays";
  EXPECT_NE(map_->state(), WorldMap::kQuitWindow);
  EXPECT_EQ(panics_.only(), "");
}

// L and R fade to black and leave for the picture books; the onions the
// play has are the followers, the others hidden.
TEST_F(WorldMapTest, LAndRLeaveForTheBooksOnceTheOverlayIsDark) {
  Game::playData->setBootContainer(1);
  Game::playData->setBootContainer(0);
  openCourses(1, 1);
  for (const auto& c : {std::pair{WorldMap::kButtonL, WorldMap::kCreatureBookOfCourse},
                        std::pair{WorldMap::kButtonR, WorldMap::kTreasureBookOfCourse}}) {
    delete map_;
    makeMap();
    EXPECT_EQ(map_->mFollowerCount, 2);
    EXPECT_EQ(map_->mFollowers[0].mPane, map_->mIconScreen->findByTag(Q2DTag("NRED")));
    EXPECT_EQ(map_->mFollowers[1].mPane, map_->mIconScreen->findByTag(Q2DTag("NBLUE")));
    EXPECT_EQ(map_->mFollowers[1].mPhase, 32767);
    EXPECT_FALSE(map_->mIconScreen->findByTag(Q2DTag("NYELLOW"))->isVisible());
    until(WorldMap::kWaiting, 600);
    step(0, c.first);
    int frames = 0, answer = WorldMap::kNone;
    while (answer == WorldMap::kNone && frames < 100) {
      answer = step();
      ++frames;
    }
    EXPECT_EQ(answer, c.second);
    EXPECT_EQ(frames, 31) << "8 a frame up to 247";
    EXPECT_EQ(map_->mOverlayAlpha, 247);
  }
  EXPECT_EQ(count(WorldMap::kSeLeave), 2);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(WorldMapTest, AMissingArchiveStops) {
  kit().insertDisc({});
  map_ = new WorldMap();
  map_->init({});
  map_->loadResources();
  EXPECT_NE(panics_.only().find("T2Assert"), std::string::npos);
  Game::CourseInfo* course = nullptr;
  EXPECT_EQ(map_->update(course), WorldMap::kNone) << "nothing to run";
}

}  // namespace
