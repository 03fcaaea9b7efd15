// The hurry-up through the real scene road: the game 2D manager's screen
// manager opens scene 10030 with a ground record, its object fades in,
// reads the record every frame and ends after its fade-out; a record of
// another kind leaves it without one; the updates run inside the
// presentation scope.
#include <gtest/gtest.h>

#include "Delvane/HurryUp2D.h"
#include "Delvane/Scenes.h"
#include "cw/DispMembers.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "qstl/os/rng.h"
#include "sysVTU/Graphics.h"

namespace {

// Draws one random number on every update.
class RandomDrawer : public Screen::ObjBase {
 public:
  RandomDrawer() { setName("random"); }
  bool updateMain() override {
    qstl::rng::rand();
    ++mDraws;
    return false;
  }
  void onDraw(Graphics&) override {}
  int mDraws = 0;
};

class DelvaneSceneRoad : public screen_test::Game2DTest {
 protected:
  bool openHurryUp(cw::Screen::DispMemberBase* member) {
    Screen::SetSceneArg arg(10030, member, false, true);
    return mgr()->setScene(&arg) && mgr()->startScene(nullptr);
  }
  Delvane::THurryUp2D* hurryUp() {
    return static_cast<Delvane::THurryUp2D*>(mgr()->getCurrentScene()->searchObj("HurryUp2D"));
  }
};

TEST_F(DelvaneSceneRoad, TheHurryUpSceneRunsOverItsGroundRecordAndEnds) {
  cw::Screen::DispMemberGround ground;
  ground.mHurryUp.mRatio = 0.5f;
  ground.mHurryUp.mCurrent = 0.5f;
  ASSERT_TRUE(openHurryUp(&ground));
  settle();
  ASSERT_EQ(typeid(*mgr()->getCurrentScene()), typeid(Delvane::THurryUpScene));
  Delvane::THurryUp2D* h = hurryUp();
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->mHurryMember, nullptr) << "the record inside the scene's copy";
  EXPECT_EQ(h->getState(), Screen::ObjBase::kFadeIn);
  // The game fills the record every frame; the object follows it.
  int lastAlpha = -1;
  for (int frame = 0; frame < 40; ++frame) {
    ground.mHurryUp.mCurrent += 0.000043f;
    ASSERT_TRUE(screens_->updateDispMember(&ground));
    screens_->update();
    if (h->getState() == Screen::ObjBase::kFadeIn) {
      EXPECT_GT(h->mFadeAlpha, lastAlpha) << "fading in, frame " << frame;
      lastAlpha = h->mFadeAlpha;
    }
  }
  EXPECT_EQ(h->getState(), Screen::ObjBase::kMain);
  EXPECT_EQ(h->mFadeAlpha, 255);
  EXPECT_FLOAT_EQ(h->mLastSunValue, ground.mHurryUp.mCurrent);
  EXPECT_GE(h->mPhaseFrames, 40.0f);
  EXPECT_EQ(sound_->mSystemSe, std::vector<std::uint32_t>{6167});
  // Ended: 30 frames of fade-out, then the scene has finished.
  Screen::EndSceneArg end;
  ASSERT_TRUE(mgr()->endScene(&end));
  int frames = 0;
  while (!mgr()->isSceneFinished() && frames < 60) {
    screens_->update();
    ++frames;
  }
  EXPECT_TRUE(mgr()->isSceneFinished());
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 33);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DelvaneSceneRoad, AnotherRecordLeavesTheHurryUpWithoutOne) {
  // The hurry-up's own record kind: the scene takes it, the object does
  // not (it reads only the ground record's).
  cw::Screen::DispMemberHurryUp bare;
  bare.mRatio = 0.5f;
  bare.mCurrent = 0.6f;
  ASSERT_TRUE(openHurryUp(&bare));
  settle();
  Delvane::THurryUp2D* h = hurryUp();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->mHurryMember, nullptr);
  Graphics graphics;
  for (int frame = 0; frame < 40; ++frame) {
    screens_->update();
    screens_->draw(graphics);
  }
  EXPECT_EQ(h->mPhase, 0);
  EXPECT_TRUE(sound_->mSystemSe.empty());
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DelvaneSceneRoad, SceneUpdatesDrawFromThePresentationStream) {
  qstl::rng::srand(20261227);
  cw::Screen::DispMemberGround ground;
  ASSERT_TRUE(openHurryUp(&ground));
  settle();
  auto* drawer = new RandomDrawer();
  mgr()->getCurrentScene()->addObject(drawer, nullptr);
  ASSERT_TRUE(drawer->start(nullptr));
  const std::uint32_t sim = qstl::rng::get_sim_state();
  const std::uint32_t pres = qstl::rng::get_state(1);
  for (int frame = 0; frame < 10; ++frame) screens_->update();
  EXPECT_EQ(drawer->mDraws, 9) << "the first update ends its fade-in";
  EXPECT_EQ(qstl::rng::get_sim_state(), sim) << "the simulation stream is untouched";
  EXPECT_NE(qstl::rng::get_state(1), pres);
}

}  // namespace
