// What the game tells the port's multi-captain views: the display's two
// split viewports, a camera's projection, the section heap, and viewport
// 0 over the whole screen for one captain's camera.
#include <gtest/gtest.h>

#include "Game/GameSystem.h"
#include "Game/NPlayerLink.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "qstl/game/nplayer.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"

namespace {

// Builds a display for each test to read back through the link's table of operations. Each
// viewport gets its own camera, so a view can be told by its camera's address, and the display
// becomes the system's current one, which is where the split views are looked up. The tests change
// the split, a camera or the current display and then compare what the table returns.
class NPlayerLinkTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Game::installNPlayerLink();
    graphics_ = new Graphics();
    splitter_ = new HorizonalSplitter(graphics_);
    for (int i = 0; i < 2; ++i) graphics_->getViewport(i)->setCamera(&cameras_[i]);
    sys->mCurrentGraphics = graphics_;
  }
  // The system lets go of the display before it is deleted, and the splitter goes before the
  // graphics it was built on.
  void TearDown() override {
    sys->mCurrentGraphics = nullptr;
    delete splitter_;
    delete graphics_;
    WorldTest::TearDown();
  }
  const qstl::nplayer::GameOps& ops() { return qstl::nplayer::game_ops(); }

  Graphics* graphics_ = nullptr;
  HorizonalSplitter* splitter_ = nullptr;
  LookAtCamera cameras_[2];
};

TEST_F(NPlayerLinkTest, TheSplitViewsAreTheDisplaysTwoViewportsAsDrawn) {
  splitter_->split(0.25f);
  graphics_->getViewport(1)->mFlags |= Viewport::kDisabled;
  qstl::nplayer::SplitView views[2];
  ASSERT_EQ(ops().split_views(views), 2);
  const struct {
    bool active;
    float y, height;
  } want[2] = {{true, 0.0f, 112.0f}, {false, 112.0f, 336.0f}};
  for (int i = 0; i < 2; ++i) {
    const Viewport* viewport = graphics_->getViewport(i);
    EXPECT_EQ(views[i].active, want[i].active) << i;
    EXPECT_EQ(views[i].camera, &cameras_[i]) << i;
    EXPECT_EQ(views[i].x, viewport->mActual.x0) << i;
    EXPECT_EQ(views[i].y, want[i].y) << i;
    EXPECT_EQ(views[i].width, viewport->mActual.getWidth()) << i;
    EXPECT_EQ(views[i].height, want[i].height) << i;
  }
  sys->mCurrentGraphics = nullptr;
  EXPECT_EQ(ops().split_views(views), 0) << "no display, no views";
}

TEST_F(NPlayerLinkTest, ACamerasProjectionIsItsViewMatrixFieldOfViewAspectAndDepthRange) {
  LookAtCamera& camera = cameras_[1];
  camera.mPosition = Vector3f(10.0f, 200.0f, -300.0f);
  camera.mTarget = Vector3f(40.0f, 0.0f, 25.0f);
  camera.mFieldOfView = 42.0f;
  camera.mAspect = 1.5f;
  camera.setFixNearFar(true, 3.0f, 9000.0f);
  // The view matrix is compared after this update, so position, target and depth range have to be
  // set before it.
  camera.update();
  qstl::nplayer::CameraProjection projection;
  ASSERT_TRUE(ops().camera_projection(&camera, &projection));
  const Matrix34* view = camera.getViewMatrix(false);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(projection.view[r][c], view->mMatrix[r][c]) << r << c;
  }
  EXPECT_EQ(projection.fov, 42.0f);
  EXPECT_EQ(projection.aspect, 1.5f);
  EXPECT_EQ(projection.near_z, 3.0f);
  EXPECT_EQ(projection.far_z, 9000.0f);
}

TEST_F(NPlayerLinkTest, WithoutASectionTheFullScreenViewAndTheHeapAreNotThere) {
  makeGameSystem();
  EXPECT_FALSE(ops().show_full_screen(&cameras_[0]));
  // A refused call must leave viewport 0 as it was.
  EXPECT_EQ(graphics_->getViewport(0)->mScaleY, 1.0f) << "the split stays";
  EXPECT_EQ(ops().section_heap_free(), 0u);
  EXPECT_FALSE(ops().movie_playing());
}

}  // namespace
