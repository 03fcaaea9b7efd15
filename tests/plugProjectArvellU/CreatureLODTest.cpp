// A creature's level of detail over one or two viewports: the visibility
// bits, the level by screen size, and the nearer camera in two-player play.
#include <gtest/gtest.h>

#include "Game/Creature.h"
#include "Game/CellPyramid.h"
#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "qstl/game/navi_rules.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"

namespace {

using world_test::WorldTest;

// A radius-10 creature at the origin (the creature's own bounding sphere).
struct Thing : public world_test::TestCreature {};

// A creature whose cylinder stands 3000 units up the z axis, away from
// its sphere.
struct Tall : public Thing {
  void getLODCylinder(Sys::Cylinder& c) override {
    c = Sys::Cylinder(Vector3f(0.0f, 0.0f, 3000.0f), Vector3f(0.0f, 1.0f, 0.0f), 20.0f, 10.0f);
  }
};

class CreatureLODTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeGameSystem();
    graphics_ = new Graphics();
    graphics_->allocViewports(2);
    for (int i = 0; i < 2; ++i) {
      viewports_[i] = new Viewport();
      cameras_[i] = new LookAtCamera();
      viewports_[i]->setCamera(cameras_[i]);
      graphics_->addViewport(viewports_[i]);
    }
    sys->mCurrentGraphics = graphics_;
  }
  void TearDown() override {
    sys->mCurrentGraphics = nullptr;
    for (int i = 0; i < 2; ++i) {
      delete viewports_[i];
      delete cameras_[i];
    }
    delete graphics_;
    WorldTest::TearDown();
  }
  void aim(int i, const Vector3f& from, const Vector3f& at) {
    cameras_[i]->mPosition = from;
    cameras_[i]->mTarget = at;
    cameras_[i]->update();
  }
  // The distance at which a radius-10 sphere on the axis has this size.
  float distanceFor(int i, float size) { return cameras_[i]->mCotHalfFieldOfView * 10.0f * cameras_[i]->mDepthScale / size; }

  Graphics* graphics_ = nullptr;
  Viewport* viewports_[2] = {};
  LookAtCamera* cameras_[2] = {};
  Game::CreatureLODParms parms_;
  Thing thing_;
};

TEST_F(CreatureLODTest, OutsideEveryFrustumGivesExactly2AndOnlyViewport1Seeing005Gives1With0x20And4) {
  aim(0, Vector3f(0, 0, 5000), Vector3f(0, 0, 10000));
  aim(1, Vector3f(0, 0, -5000), Vector3f(0, 0, -10000));
  thing_.updateLOD(parms_);
  EXPECT_EQ(thing_.mLod, 2);
  EXPECT_EQ(thing_.mNearestCamera, 0);
  aim(1, Vector3f(0, 0, distanceFor(1, 0.05f)), Vector3f(0, 0, 0));
  ASSERT_NEAR(cameras_[1]->calcScreenSize(Sys::Sphere(Vector3f(0, 0, 0), 10.0f)), 0.05f, 1e-4f);
  thing_.updateLOD(parms_);
  EXPECT_EQ(thing_.mLod, 1 | 0x20 | 4);
  // Levels by size (both see it): above near 0, above far 1, else 2.
  const struct {
    float size;
    int level;
  } table[] = {{0.2f, 0}, {0.071f, 0}, {0.069f, 1}, {0.021f, 1}, {0.019f, 2}};
  for (const auto& row : table) {
    aim(0, Vector3f(0, 0, distanceFor(0, row.size)), Vector3f(0, 0, 0));
    aim(1, Vector3f(0, 0, -distanceFor(1, row.size)), Vector3f(0, 0, 0));
    thing_.updateLOD(parms_);
    EXPECT_EQ(thing_.mLod, row.level | 0x30 | 4) << row.size;
  }
  // A disabled viewport counts for nothing.
  viewports_[0]->mFlags |= Viewport::kDisabled;
  thing_.updateLOD(parms_);
  EXPECT_EQ(thing_.mLod, 2 | 0x20 | 4);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CreatureLODTest, InTwoPlayerPlayTheNearerCameraWinsTiesGoToCamera1) {
  const struct {
    Game::GameMode mode;
    float z0;
    float z1;
    bool disable0;
    bool disable1;
    int nearest;
  } table[] = {{Game::kModeVersus, 500, -500, false, false, 1},   {Game::kModeVersus, 400, -500, false, false, 0},
               {Game::kModeVersus, 600, -500, false, false, 1},   {Game::kModeChallenge2P, 400, -500, true, false, 1},
               {Game::kModeVersus, 600, -500, false, true, 0},    {Game::kModeStory, 600, -500, false, false, 0},
               {Game::kModeChallenge1P, 600, -500, false, false, 0}};
  for (const auto& row : table) {
    Game::gameSystem->mMode = row.mode;
    aim(0, Vector3f(0, 0, row.z0), Vector3f(0, 0, 0));
    aim(1, Vector3f(0, 0, row.z1), Vector3f(0, 0, 0));
    viewports_[0]->mFlags = row.disable0 ? Viewport::kDisabled : 0;
    viewports_[1]->mFlags = row.disable1 ? Viewport::kDisabled : 0;
    thing_.updateLOD(parms_);
    EXPECT_EQ(thing_.mNearestCamera, row.nearest) << row.mode << " " << row.z0;
  }
}

TEST_F(CreatureLODTest, WithoutViewportsTheCreatureIsFarAndCamera0IsNearest) {
  graphics_->clearViewports();
  thing_.mNearestCamera = 1;
  thing_.updateLOD(parms_);
  EXPECT_EQ(thing_.mLod, 2);
  EXPECT_EQ(thing_.mNearestCamera, 0);
  Thing fresh;
  EXPECT_EQ(fresh.mLod, 0x10) << "a new creature";
}

TEST_F(CreatureLODTest, TheCylinderSwitchTestsTheCylinderAndAMarkedCellSetsBit8) {
  // Camera 0 at z 2000 looking at the origin sees the sphere; camera 1
  // at z 2500 looking up +z sees only the cylinder.
  aim(0, Vector3f(0, 0, 2000), Vector3f(0, 0, 0));
  aim(1, Vector3f(0, 0, 2500), Vector3f(0, 0, 5000));
  Tall tall;
  tall.updateLOD(parms_);
  EXPECT_EQ(tall.mLod & 0x30, 0x10);
  Game::CreatureLODParms cylinder;
  cylinder.mUseCylinder = 1;
  tall.updateLOD(cylinder);
  EXPECT_EQ(tall.mLod & 0x30, 0x20);

  // Bit 8: a captain in the creature's cells flags them.
  Game::cellMgr = new Game::CellPyramid();
  const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
  Game::cellMgr->create(rect, 100.0f);
  tall.updateCell();
  tall.updateLOD(parms_);
  EXPECT_EQ(tall.mLod & 8, 0);
  Game::Navi captain(0);
  captain.mPosition = Vector3f(5.0f, 0.0f, 5.0f);
  captain.updateCell();
  tall.updateLOD(parms_);
  EXPECT_EQ(tall.mLod & 8, 8);
  captain.exitCell();
  tall.exitCell();
  delete Game::cellMgr;
  Game::cellMgr = nullptr;
}

TEST_F(CreatureLODTest, WithFourCaptainsEveryCameraCountsAndTheNearestWins) {
  qstl::navi::GameQuery query;
  query.navi_manager_count = [] { return 4; };
  qstl::navi::set_game_query(query);
  graphics_->clearViewports();
  graphics_->allocViewports(4);
  Viewport more[2];
  LookAtCamera moreCameras[2];
  for (int i = 0; i < 2; ++i) graphics_->addViewport(viewports_[i]);
  for (int i = 0; i < 2; ++i) {
    more[i].setCamera(&moreCameras[i]);
    graphics_->addViewport(&more[i]);
  }
  aim(0, Vector3f(0, 0, 900), Vector3f(0, 0, 0));
  aim(1, Vector3f(0, 0, -5000), Vector3f(0, 0, -10000));
  moreCameras[0].mPosition = Vector3f(0, 0, 300);
  moreCameras[0].update();
  moreCameras[1].mPosition = Vector3f(0, 0, 700);
  moreCameras[1].update();
  thing_.updateLOD(parms_);
  qstl::navi::set_game_query(qstl::navi::GameQuery{});
  EXPECT_EQ(thing_.mNearestCamera, 2) << "camera 2 at 300";
  EXPECT_EQ(thing_.mLod & 0xF4, 0x10 | 0x40 | 0x80 | 4) << "visible in viewports 0, 2 and 3";
  graphics_->clearViewports();
}

}  // namespace
