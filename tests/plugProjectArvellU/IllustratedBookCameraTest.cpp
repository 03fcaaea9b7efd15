// The picture book's camera: the zoom, the orbit's yaw, the motion amount
// the soft blur follows, a target under the ground, and the wobble and
// shake drawing only on the presentation stream.
#include <gtest/gtest.h>

#include "Game/IllustratedBookCamera.h"
#include "Game/MapMgr.h"
#include "Game/Pellet.h"
#include "plugProjectArvellU/StoryFixture.h"
#include "qstl/os/rng.h"
#include "sysVTU/Controller.h"

namespace {

using Game::IllustratedBook::Camera;

constexpr float kTwoPi = 6.2831855f;

class BookCamera : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Game::mapMgr = &map_;
    pad_ = new Controller(Controller::kPort1);
    camera_ = new Camera(pad_);
    camera_->setTargetPoint(Vector3f(40.0f, 0.0f, -25.0f));
  }
  void TearDown() override {
    delete camera_;
    delete pad_;
    Game::mapMgr = nullptr;
    WorldTest::TearDown();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) camera_->doUpdate();
  }

  story_test::FlatMap map_;
  Controller* pad_ = nullptr;
  Camera* camera_ = nullptr;
};

TEST_F(BookCamera, TheDpadZoomsOneWayOrTheOtherAndBothTogetherLeaveIt) {
  const struct {
    std::uint32_t held;
    float target;
  } cases[] = {{0, 45.0f}, {Camera::kDpadDown, 45.8f}, {Camera::kDpadUp, 44.2f},
               {Camera::kDpadDown | Camera::kDpadUp, 45.0f}};
  for (const auto& c : cases) {
    camera_->mFovTarget = 45.0f;
    camera_->mFieldOfView = 45.0f;
    pad_->mButton.mButton = c.held;
    frames(1);
    EXPECT_FLOAT_EQ(camera_->mFovTarget, c.target) << c.held;
    EXPECT_FLOAT_EQ(camera_->mFieldOfView, 45.0f + (c.target - 45.0f) * 0.35f) << c.held;
  }
  // A busy book takes no input.
  camera_->mBookBusy = true;
  pad_->mButton.mButton = Camera::kDpadDown;
  frames(1);
  EXPECT_FLOAT_EQ(camera_->mFovTarget, 45.0f);
}

TEST_F(BookCamera, TheYawWrapsIntoOneTurn) {
  const struct {
    float yaw;
    float wrapped;
  } cases[] = {{kTwoPi + 0.1f, 0.1f}, {-0.1f, kTwoPi - 0.1f}, {1.5f, 1.5f}};
  for (const auto& c : cases) {
    camera_->mYaw = c.yaw;
    frames(1);
    EXPECT_NEAR(camera_->mYaw, c.wrapped, 1e-5f) << c.yaw;
  }
  // The stick turns it by 0.1 a frame at full tilt and raises the orbit
  // by 15 within its limits.
  camera_->mYaw = 0.0f;
  pad_->mMainStick.mX = 1.0f;
  pad_->mMainStick.mY = 1.0f;
  camera_->mHeight = 695.0f;
  frames(1);
  EXPECT_NEAR(camera_->mYaw, 0.1f, 1e-6f);
  EXPECT_FLOAT_EQ(camera_->mHeight, 700.0f);
}

TEST_F(BookCamera, WithoutInputTheMotionIsPulledTowardAFifthAndTheKicksRaiseIt) {
  // One step from rest and one from a moving state, by the rule.
  camera_->mWobbleChance = 0.0f;
  const struct {
    float motion, rate;
    float nextRate, nextMotion;
  } steps[] = {{0.0f, 0.0f, 0.0032f, 0.0032f}, {0.5f, 0.1f, 0.0752f, 0.5752f}};
  for (const auto& s : steps) {
    camera_->mMotion = s.motion;
    camera_->mMotionRate = s.rate;
    frames(1);
    EXPECT_NEAR(camera_->mMotionRate, s.nextRate, 1e-6f);
    EXPECT_NEAR(camera_->mMotion, s.nextMotion, 1e-6f);
  }
  camera_->mMotion = 0.9f;
  camera_->mMotionRate = 0.0f;
  frames(600);
  EXPECT_NEAR(camera_->mMotion, 0.2f, 1e-3f);
  EXPECT_NEAR(camera_->getBlurAmount(), 0.2f, 1e-3f);
  // With the wobble's kicks it settles higher.
  camera_->mWobbleChance = 0.5f;
  frames(600);
  EXPECT_GT(camera_->mMotion, 0.21f);
}

TEST_F(BookCamera, ATargetUnderTheGroundIsLookedAtFromTheGround) {
  Game::Pellet buried;
  buried.mPosition = Vector3f(60.0f, -50.0f, 10.0f);
  buried.mBoundingRadius = 5.0f;
  camera_->setTarget(&buried);
  camera_->mWobbleChance = 0.0f;
  frames(120);
  EXPECT_NEAR(camera_->mSmoothedTarget.y, 0.0f, 0.01f);
  EXPECT_NEAR(camera_->mSmoothedTarget.x, 60.0f, 0.01f);
  EXPECT_GE(camera_->mEye.y, 10.0f) << "the eye stays above the map";
}

TEST_F(BookCamera, TheWobbleAndTheShakeDrawOnlyOnThePresentationStream) {
  qstl::rng::srand(99);
  const std::uint32_t sim = qstl::rng::get_sim_state();
  const std::uint32_t pres = qstl::rng::get_state(1);
  frames(50);
  camera_->shake(29);
  EXPECT_EQ(qstl::rng::get_sim_state(), sim);
  EXPECT_NE(qstl::rng::get_state(1), pres);
  // The shake's impulse is 10 along a unit direction.
  const Vector3f v = camera_->mShakeVelocity;
  frames(1);
  EXPECT_GT(length(v), 9.0f);
}

}  // namespace
