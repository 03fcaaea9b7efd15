// The captains of a day: born at the map's start by its offsets or its
// start matrix, at the onyons in versus, given their pads and cameras
// when they exist, and the second one whistled to follow the first.
#include <gtest/gtest.h>

#include "Game/BaseGameSection.h"
#include "Game/BaseItem.h"
#include "Game/MapMgr.h"
#include "Game/StageList.h"
#include "plugProjectArvellU/NaviFixture.h"

namespace {

using common_test::PanicCapture;
using navi_test::NaviWorldTest;

// A map whose ground rises with x (height x / 10), starting at (100, 0,
// 200) unless a course says otherwise.
struct SlopeMap : public Game::MapMgr {
  void getStartPosition(Vector3f& position, int index) override {
    if (mCourseInfo != nullptr) {
      Game::MapMgr::getStartPosition(position, index);
      return;
    }
    position = Vector3f(100.0f, getHeight(Vector3f(100.0f, 0.0f, 200.0f)) + 8.5f, 200.0f);
  }
  void getBoundBox2d(float rect[4]) override {
    rect[0] = rect[1] = -1000.0f;
    rect[2] = rect[3] = 1000.0f;
  }
  void getBoundBox(BoundBox& box) override {
    box.mMin = Vector3f(-1000.0f, 0.0f, -1000.0f);
    box.mMax = Vector3f(1000.0f, 10.0f, 1000.0f);
  }
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo&, float) override {}
  float getHeight(const Vector3f& position) override { return position.x / 10.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
};

class CaptainPlacementTest : public NaviWorldTest {
 protected:
  void SetUp() override {
    NaviWorldTest::SetUp();
    map_ = new SlopeMap();
    Game::mapMgr = map_;
  }
  void TearDown() override {
    Game::mapMgr = nullptr;
    delete map_;
    NaviWorldTest::TearDown();
  }
  // Whether the extra captains of a larger game follow.
  bool place() { return Game::placeCaptains(cameras_, pads_); }
  static void expectAt(Game::Navi* navi, const Vector3f& at) {
    ASSERT_NE(navi, nullptr);
    EXPECT_NEAR(navi->mPosition.x, at.x, 1e-3f);
    EXPECT_NEAR(navi->mPosition.y, at.y, 1e-3f);
    EXPECT_NEAR(navi->mPosition.z, at.z, 1e-3f);
  }

  SlopeMap* map_ = nullptr;
  Game::PlayCamera* cameras_[2] = {};
};

TEST_F(CaptainPlacementTest, WithoutAStartMatrixTheStartIsMovedByTheOffsetsAndRaised) {
  // Past the first day the second captain answers the first one's whistle.
  Game::gameSystem->mTimeMgr->mDayCount = 1;
  EXPECT_TRUE(place()) << "the extra captains follow";
  EXPECT_EQ(navis_->countAlive(), 2);
  expectAt(navi(0), Vector3f(95.474f, 9.5474f + 8.5f, 207.453f));
  expectAt(navi(1), Vector3f(118.082f, 11.8082f + 8.5f, 188.518f));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(navi(i)->mController, pads_[i]);
  EXPECT_EQ(navi(1)->getStateID(), Game::NSID_Follow) << "whistled by the first";
  EXPECT_EQ(navi(0)->getStateID(), Game::NSID_Walk);
  EXPECT_FLOAT_EQ(length(navi(0)->mVelocity), 0.0f);
}

TEST_F(CaptainPlacementTest, WithTheCoursesStartMatrixTheOffsetsAreTurnedAndMoved) {
  Game::CourseInfo course;
  course.mStartAngle = 90.0f;
  // A quarter turn about y (x goes to -z), then (10, 0, 20).
  Matrix34& m = course.mStartTransform;
  m = Matrix34{{{0, 0, 1, 10}, {0, 1, 0, 0}, {-1, 0, 0, 20}}};
  map_->mCourseInfo = &course;
  place();
  // M (-40, 0, 2) = (12, 0, 60); M (-60, 0, -10) = (0, 0, 80); the height
  // of the map there, not raised.
  expectAt(navi(0), Vector3f(12.0f, 1.2f, 60.0f));
  expectAt(navi(1), Vector3f(0.0f, 0.0f, 80.0f));
  EXPECT_NEAR(navi(0)->mFaceDir, 1.5707964f, 1e-5f) << "the start angle";
  map_->mCourseInfo = nullptr;
}

TEST_F(CaptainPlacementTest, InVersusTheCaptainsStartAtTheOnyonsOfRedAndBlue) {
  Game::gameSystem->mMode = Game::kModeVersus;
  Game::ItemOnyon::mgr = new Game::ItemOnyon::Mgr();
  const Vector3f red(-300.0f, 4.0f, 50.0f), blue(250.0f, 6.0f, -80.0f);
  for (const auto& [colour, at] : {std::pair<int, Vector3f>{0, blue}, {1, red}}) {
    Game::Onyon* onyon = Game::ItemOnyon::mgr->birth(Game::Onyon::kOnyon, colour);
    onyon->init(nullptr);
    onyon->setPosition(at, false);
  }
  place();
  expectAt(navi(0), red);
  expectAt(navi(1), blue);
  EXPECT_EQ(navi(1)->getStateID(), Game::NSID_Walk) << "no whistle in the two-player modes";
  delete Game::ItemOnyon::mgr;
  Game::ItemOnyon::mgr = nullptr;
}

TEST_F(CaptainPlacementTest, TwoCaptainsOnlyTakeTheirPadsAndOneAloneIsFatal) {
  both();
  navi(0)->setPosition(Vector3f(1.0f, 2.0f, 3.0f), false);
  navi(1)->mController = nullptr;
  EXPECT_FALSE(place()) << "no extra captains";
  EXPECT_EQ(navi(1)->mController, pads_[1]);
  expectAt(navi(0), Vector3f(1.0f, 2.0f, 3.0f));

  PanicCapture panics;
  navis_->killAll();
  navis_->birth(0)->init(nullptr);
  place();
  EXPECT_EQ(PanicCapture::only(), "KESHIMASU!\n");
  EXPECT_EQ(navi(1), nullptr);
}

TEST_F(CaptainPlacementTest, CaptainsThePlayDataMarksDownAreLaidDownAndNotWhistled) {
  const struct {
    std::uint8_t down;
    bool firstAlive;
    bool secondAlive;
    int secondState;
    bool extras;
  } table[] = {{0x02, true, false, Game::NSID_Walk, false}, {0x01, false, true, Game::NSID_Walk, true}};
  for (const auto& row : table) {
    navis_->killAll();
    navis_->clearDeadList();
    Game::playData->mNaviDownFlags = row.down;
    Game::playData->mNaviLife[0] = 70.0f;
    EXPECT_EQ(place(), row.extras) << "extra captains follow only an up second captain; " << int(row.down);
    EXPECT_EQ(navi(0)->isAlive(), row.firstAlive) << int(row.down);
    EXPECT_EQ(navi(1)->isAlive(), row.secondAlive) << int(row.down);
    EXPECT_EQ(navi(1)->getStateID(), row.secondState) << int(row.down);
    EXPECT_EQ(navis_->mDeadCount, 1);
    if (row.firstAlive) {
      EXPECT_FLOAT_EQ(navi(0)->mLife, 70.0f) << "the stored life";
    }
    // Laid down dead with no start matrix: hidden.
    Game::Navi* down = row.firstAlive ? navi(1) : navi(0);
    EXPECT_EQ(down->mHiddenWhenDead, 1);
    EXPECT_FLOAT_EQ(down->mLife, 0.0f);
  }
}

}  // namespace
