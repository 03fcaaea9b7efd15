// File: tests/plugProjectEskelinU/WalkerShadowProbe.h
//
// `expectWalkerShadowShape`: places a long-legged boss's body joint and its
// legs' joints (unit axes, each at its own point), runs its joint-shadow
// update at a shadow scale of 2 and checks that the body sphere, the hip
// tubes and the leg spheres stand in the shape given: the body sphere's
// radius, its lift along the light and its drop below the joint; each hip
// tube's far end at the extents along the hip joint's X and Y axes; each
// leg sphere's radius and lift.
#pragma once

#include <gtest/gtest.h>

#include "Game/JointShadowNodes.h"
#include "Game/WalkerBoss.h"
#include "sysVTU/ShapeModel.h"

namespace walker_shadow_test {

inline void expectNear(const Vector3f& got, const Vector3f& want, const char* what, int leg) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what << " leg " << leg;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what << " leg " << leg;
  EXPECT_NEAR(got.z, want.z, 1e-3f) << what << " leg " << leg;
}

inline void placeAt(Matrix34& m, const Vector3f& at) {
  m.setColumn(0, Vector3f(1.0f, 0.0f, 0.0f));
  m.setColumn(1, Vector3f(0.0f, 1.0f, 0.0f));
  m.setColumn(2, Vector3f(0.0f, 0.0f, 1.0f));
  m.setColumn(3, at);
}

inline void expectWalkerShadowShape(Game::WalkerBoss::Obj* boss, Game::WalkerBoss::ShadowMgr* mgr,
                                    const Game::WalkerBoss::ShadowShape& want) {
  using Game::LegSystem;
  const float s = 2.0f;
  const Vector3f light(0.16222142f, 0.9733285f, 0.16222142f);
  boss->mShadowScale = s;
  ASSERT_NE(mgr->mBodyJoint, nullptr);
  placeAt(*mgr->mBodyJoint, Vector3f(10.0f, 100.0f, 20.0f));
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    ASSERT_NE(mgr->mPoints[n][0], nullptr) << n;
    for (int k = 0; k < 3; ++k) {
      placeAt(*boss->mLegJoints[n][k]->getWorldMatrix(),
              Vector3f(40.0f * n + 7.0f * k, 80.0f - 20.0f * k, 5.0f * n - 3.0f * k));
    }
  }
  mgr->update();

  const Matrix34& body = mgr->mBody->mWorldMatrix;
  EXPECT_NEAR(body.getColumn(0).x, want.mBodyRadius * s, 1e-3f);
  expectNear(body.getColumn(3), Vector3f(10.0f, 100.0f - want.mBodyDrop, 20.0f) + light * want.mBodyLift, "body",
             -1);
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    const Vector3f* p = boss->mLegPoints[n];
    expectNear(p[0], Vector3f(40.0f * n, 80.0f, 5.0f * n), "hip", n);
    expectNear(p[1] - p[0], Vector3f(want.mHipExtentA, want.mHipExtentB, 0.0f), "hip tube", n);
    for (int k = 0; k < 3; ++k) {
      const Matrix34& sphere = mgr->mSpheres[n][k]->mWorldMatrix;
      EXPECT_NEAR(sphere.getColumn(0).x, want.mSphereSizes[k] * s, 1e-3f) << "sphere " << k << " leg " << n;
      expectNear(sphere.getColumn(3), p[k + 1] + light * want.mSphereLifts[k], "sphere", n);
    }
  }
}

}  // namespace walker_shadow_test
