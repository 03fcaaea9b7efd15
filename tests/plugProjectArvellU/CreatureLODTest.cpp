// A creature's level of detail over one or two viewports: the visibility
// bits, the level by screen size, and the nearer camera in two-player play;
// with four captains over every captain's camera.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/Creature.h"
#include "Game/CellPyramid.h"
#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "Game/NPlayerLink.h"
#include "qstl/game/navi_rules.h"
#include "qstl/game/nplayer.h"
#include "qstl/runtime/widescreen.h"
#include "runtime/widescreen_testing.h"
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

// A window wider than the console frame widens the cameras' side planes
// by its scale: a creature only the widened sides see is visible to be
// drawn, while the level the simulation reads stays the frame's own.
TEST_F(CreatureLODTest, AWideWindowDrawsMoreButTheLayoutLevelIsTheConsoleFramesOne) {
  viewports_[1]->mFlags |= Viewport::kDisabled;
  viewports_[0]->setBounds(0.0f, 0.0f, 608.0f, 448.0f);
  const float frame = 608.0f / 448.0f;
  const float wide = (16.0f / 9.0f) / frame;  // the scale of a 16:9 window
  enum Place { kAhead, kWideEdge, kFarOut };
  struct Case {
    float scale;
    Place place;
    bool cylinder;
    int lod, layoutLod;
  };
  const Case cases[] = {
      {wide, kAhead, false, 0 | 0x10 | 4, 0 | 0x10 | 4}, {wide, kWideEdge, false, 0 | 0x10 | 4, 2},
      {1.0f, kWideEdge, false, 2, 2},                     {wide, kFarOut, false, 2, 2},
      {wide, kWideEdge, true, 0 | 0x10 | 4, 2},           {1.0f, kAhead, true, 0 | 0x10 | 4, 0 | 0x10 | 4},
  };
  Tall tall;
  for (const Case& c : cases) {
    qstl::widescreen::testing::set_scale(c.scale);
    viewports_[0]->update();
    // The sphere at the origin, or the cylinder 3000 up the z axis; the
    // camera 300 in front of it, moved sideways.
    const Vector3f at = c.cylinder ? Vector3f(0.0f, 0.0f, 3000.0f) : Vector3f(0.0f, 0.0f, 0.0f);
    const float depth = 300.0f;
    const float a = cameras_[0]->mFieldOfView / 360.0f * 3.14159265f;
    auto reach = [&](float aspect) {
      const float h = std::atan(std::tan(a) * aspect);
      return (10.0f + depth * std::sin(h)) / std::cos(h);
    };
    const float side = c.place == kAhead      ? 0.0f
                       : c.place == kWideEdge ? 0.5f * (reach(frame) + reach(frame * wide))
                                              : 2.0f * reach(frame * wide);
    aim(0, at + Vector3f(side, 0.0f, -depth), at + Vector3f(side, 0.0f, depth));
    Game::CreatureLODParms parms;
    parms.mUseCylinder = c.cylinder ? 1 : 0;
    parms.mNear = 0.0f;  // every seen size is near
    Game::Creature& creature = c.cylinder ? static_cast<Game::Creature&>(tall) : thing_;
    creature.updateLOD(parms);
    EXPECT_EQ(creature.mLod, c.lod) << c.scale << " " << c.place << " " << c.cylinder;
    EXPECT_EQ(creature.mLayoutLod, c.layoutLod) << c.scale << " " << c.place << " " << c.cylinder;
  }
  qstl::widescreen::testing::set_scale(1.0f);
  EXPECT_EQ(panics_.only(), "");
}

// Captains 2 and 3's cameras for the multi-captain record.
LookAtCamera* gMoreCameras = nullptr;

TEST_F(CreatureLODTest, WithFourCaptainsEveryCaptainCameraCountsAndOnlyTheSplitViewsGiveBits) {
  Game::installNPlayerLink();
  qstl::navi::GameQuery query;
  query.navi_manager_count = [] { return 4; };
  qstl::navi::set_game_query(query);
  Game::gameSystem->mMode = Game::kModeVersus;
  LookAtCamera more[2];
  gMoreCameras = more;
  qstl::nplayer::GameOps ops = qstl::nplayer::game_ops();
  ops.make_controller = [](int) -> void* { return nullptr; };
  ops.make_camera = [](int captain) -> void* { return &gMoreCameras[captain - 2]; };
  ops.remove_camera = [](void*) {};
  qstl::nplayer::set_game_ops(ops);
  void* const pads[2] = {nullptr, nullptr};
  void* const cameras[2] = {cameras_[0], cameras_[1]};
  qstl::nplayer::setup_controllers(&thing_, pads, cameras);
  auto aimMore = [&](int i, const Vector3f& from, const Vector3f& at) {
    more[i].mPosition = from;
    more[i].mTarget = at;
    more[i].update();
  };

  // The views show captains 0 and 1: camera 0 sees it small (band 2),
  // camera 1 looks away; captain 2's camera, which no view shows, sees it
  // large (band 0) and sets the band.
  aim(0, Vector3f(0, 0, distanceFor(0, 0.01f)), Vector3f(0, 0, 0));
  aim(1, Vector3f(0, 0, -5000), Vector3f(0, 0, -10000));
  aimMore(0, Vector3f(0, 0, distanceFor(0, 0.1f)), Vector3f(0, 0, 0));
  aimMore(1, Vector3f(0, 0, 6000), Vector3f(0, 0, 12000));
  thing_.updateLOD(parms_);
  EXPECT_EQ(thing_.mLod, 0 | 0x10 | 4);
  EXPECT_EQ(thing_.mNearestCamera, 0) << "viewport 0's camera is nearer";

  // Seen by captain 3's camera alone (band 1): visible, with no view bit;
  // viewport 0 switched off hands it to the second view.
  aim(0, Vector3f(0, 0, 5000), Vector3f(0, 0, 10000));
  aimMore(0, Vector3f(0, 0, -5000), Vector3f(0, 0, -10000));
  aimMore(1, Vector3f(0, 0, distanceFor(0, 0.05f)), Vector3f(0, 0, 0));
  viewports_[0]->mFlags |= Viewport::kDisabled;
  thing_.updateLOD(parms_);
  EXPECT_EQ(thing_.mLod, 1 | 4);
  EXPECT_EQ(thing_.mNearestCamera, 1);
  viewports_[0]->mFlags &= ~Viewport::kDisabled;

  // No captain camera sees it.
  aimMore(1, Vector3f(0, 0, 6000), Vector3f(0, 0, 12000));
  thing_.updateLOD(parms_);
  EXPECT_EQ(thing_.mLod, 2);

  qstl::nplayer::teardown();
  Game::installNPlayerLink();
  qstl::navi::set_game_query(qstl::navi::GameQuery{});
  gMoreCameras = nullptr;
}

}  // namespace
