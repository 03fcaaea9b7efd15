// The rigid body: the integration step over both states, the contact
// response against a fixed surface (sliding, bouncing, separating, an
// immovable body) and the angular damping of clearForces.
#include <gtest/gtest.h>

#include "Game/DynCreature.h"
#include "plugProjectArvellU/WorldFixture.h"

namespace {

using world_test::WorldTest;

class RigidBodyTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeGameSystem();  // the "Dynamics" parameters
    body_.initPosition(Vector3f(5.0f, 10.0f, -3.0f));
  }
  Game::RigidBody body_;
};

TEST_F(RigidBodyTest, AStepMovesByTheOldVelocityThenTakesTheForceAndTurnsByTheMomentum) {
  Game::RigidBody::State& s = body_.mStates[0];
  EXPECT_EQ(body_.mInverseMass, 1.0f);
  EXPECT_FLOAT_EQ(body_.mMatrix.mMatrix[1][3], 10.0f);
  body_.mInverseMass = 0.5f;
  s.mVelocity = Vector3f(3.0f, 0.0f, 0.0f);
  s.mForce = Vector3f(0.0f, -40.0f, 0.0f);
  s.mTorque = Vector3f(0.0f, 2.0f, 0.0f);
  body_.integrate(0.5f, 0);
  EXPECT_FLOAT_EQ(s.mPosition.x, 6.5f) << "the velocity before the step";
  EXPECT_FLOAT_EQ(s.mPosition.y, 10.0f);
  EXPECT_FLOAT_EQ(s.mVelocity.y, -10.0f) << "0.5 x 0.5 x -40";
  EXPECT_FLOAT_EQ(s.mAngularMomentum.y, 1.0f);
  EXPECT_FLOAT_EQ(s.mAngularVelocity.y, 1.0f) << "identity inertia";
  // q + 0.5 dt (0, w) q, normalised: a turn about y of about 0.5 rad.
  EXPECT_NEAR(s.mOrientation.y / s.mOrientation.w, 0.25f, 1e-5f);
  EXPECT_FLOAT_EQ(body_.mStates[1].mPosition.x, 5.0f) << "state 1 keeps the start";
  EXPECT_FLOAT_EQ(body_.mMatrix.mMatrix[0][3], 6.5f);
  EXPECT_LT(body_.mMatrix.mMatrix[0][0], 1.0f) << "the matrix turned";
  // A body inertia halved on y halves the turn rate.
  body_.mBodyInverseInertia.mMatrix[1][1] = 0.5f;
  body_.integrate(0.5f, 0);
  EXPECT_NEAR(s.mAngularVelocity.y, 1.0f, 1e-5f) << "momentum 2 x inverse inertia 0.5";
}

TEST_F(RigidBodyTest, ContactsBounceByTheElasticityAndSeparatingPointsAreLeftAlone) {
  const Vector3f up(0.0f, 1.0f, 0.0f);
  struct Case {
    const char* what;
    Vector3f velocity;
    Vector3f pointOffset;
    float inverseMass;
    bool resolved;
    Vector3f after;
  };
  const Case cases[] = {
      // Straight down onto the ground under the centre: no turning term.
      {"bounce at 10", {0, -10, 0}, {0, -1, 0}, 1.0f, true, {0, 3, 0}},
      {"sliding (vn = 0)", {4, 0, 0}, {0, -1, 0}, 1.0f, true, {4, 0, 0}},
      {"separating", {0, 2, 0}, {0, -1, 0}, 1.0f, false, {0, 2, 0}},
      // Inverse mass 0 and no turning term: the quotient would be 0/0.
      {"immovable", {0, -10, 0}, {0, -1, 0}, 0.0f, true, {0, -10, 0}},
  };
  for (const Case& c : cases) {
    body_.initPosition(Vector3f(5.0f, 10.0f, -3.0f));
    body_.mInverseMass = c.inverseMass;
    body_.mStates[0].mVelocity = c.velocity;
    const Vector3f point = body_.mStates[0].mPosition + c.pointOffset;
    EXPECT_EQ(body_.resolveContact(0, point, up, 0.3f), c.resolved) << c.what;
    const Vector3f& v = body_.mStates[0].mVelocity;
    EXPECT_NEAR(v.x, c.after.x, 1e-5f) << c.what;
    EXPECT_NEAR(v.y, c.after.y, 1e-5f) << c.what;
    EXPECT_NEAR(v.z, c.after.z, 1e-5f) << c.what;
    EXPECT_EQ(body_.mStates[0].mAngularMomentum.sqrMagnitude(), 0.0f) << c.what;
  }
  // Off the centre the impulse also turns the body.
  body_.initPosition(Vector3f(0.0f, 0.0f, 0.0f));
  body_.mStates[0].mVelocity = Vector3f(0.0f, -10.0f, 0.0f);
  ASSERT_TRUE(body_.resolveContact(0, Vector3f(1.0f, -1.0f, 0.0f), up, 0.3f));
  // j = 13 / (1 + n . ((r x n) x r)) = 13 / 2.
  EXPECT_NEAR(body_.mStates[0].mVelocity.y, -3.5f, 1e-5f);
  EXPECT_NEAR(body_.mStates[0].mAngularMomentum.z, 6.5f, 1e-5f);
  EXPECT_NEAR(body_.mStates[0].mAngularVelocity.z, 6.5f, 1e-5f);
}

TEST_F(RigidBodyTest, ClearForcesEmptiesTheAccumulatorsAndDampsTheMomentumBy5Percent) {
  Game::RigidBody::State& s = body_.mStates[0];
  for (int i = 1; i <= 3; ++i) {
    s.mForce = Vector3f(1.0f, 2.0f, 3.0f);
    s.mTorque = Vector3f(4.0f, 5.0f, 6.0f);
    s.mAngularMomentum = Vector3f(0.0f, 100.0f, -40.0f);
    for (int k = 0; k < i; ++k) body_.clearForces(0);
    EXPECT_EQ(s.mForce.sqrMagnitude(), 0.0f);
    EXPECT_EQ(s.mTorque.sqrMagnitude(), 0.0f);
    float kept = 1.0f;
    for (int k = 0; k < i; ++k) kept *= 0.95f;
    EXPECT_NEAR(s.mAngularMomentum.y, 100.0f * kept, 1e-3f) << i;
    EXPECT_NEAR(s.mAngularMomentum.z, -40.0f * kept, 1e-3f) << i;
  }
  DynamicsParms::sInstance->mRotationDamp.mValue = 0.0f;
  s.mAngularMomentum = Vector3f(0.0f, 100.0f, 0.0f);
  body_.clearForces(0);
  EXPECT_FLOAT_EQ(s.mAngularMomentum.y, 100.0f) << "no damping at 0";
}

}  // namespace
