// Culling planes and cameras: visibility, near and far, the look-at
// defaults, blends and the update with and without a cut-scene view.
#include "sysCommonU/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sysCommonU/SysMath.h"

namespace {

// Compares each axis on its own, so a failure names the one that is off. The tolerance is
// absolute, not relative to the vector's length.
void expectNear(const Vector3f& a, const Vector3f& b, float eps, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

TEST(CullPlane, SpheresBehindAPlaneByLessThanTheirRadiusStayVisible) {
  CullPlane planes;
  // One plane y >= 3 among six; the others face away from the test points.
  planes.mObjects[0].mNormal = Vector3f(0, 1, 0);
  // The signed distance is y - 3. At y = 1.5 it is -1.5, within the radius of 2, so the sphere
  // still shows; at y = 0.5 it is -2.5 and the sphere is culled.
  planes.mObjects[0].mOffset = 3.0f;
  for (int i = 1; i < 6; ++i) planes.mObjects[i].mOffset = -1000.0f;
  EXPECT_TRUE(planes.isVisible(Sys::Sphere(Vector3f(7, 1.5f, -2), 2.0f)));
  EXPECT_FALSE(planes.isVisible(Sys::Sphere(Vector3f(7, 0.5f, -2), 2.0f)));
  Sys::Cylinder behind;
  behind.set(Vector3f(0, -10, 0), Vector3f(0, -5, 0), 1.0f);
  EXPECT_FALSE(planes.isCylinderVisible(behind));
  // With a count of zero no plane is tested, so even the shapes that lie far behind stay visible.
  planes.mCount = 0;
  EXPECT_TRUE(planes.isVisible(Sys::Sphere(Vector3f(7, -500, -2), 2.0f)));
  EXPECT_TRUE(planes.isCylinderVisible(behind));
}

TEST(Camera, FixedNearAndFarOnlyChangeTheAnswers) {
  LookAtCamera camera;
  EXPECT_EQ(camera.getNear(), 1.0f);
  EXPECT_EQ(camera.getFar(), 128000.0f);
  camera.setFixNearFar(true, 10.0f, 500.0f);
  EXPECT_EQ(camera.getNear(), 10.0f);
  EXPECT_EQ(camera.getFar(), 500.0f);
  camera.update();
  // The depth scale still uses 1 and 128000 rather than the fixed 10 and 500: the override reaches
  // the getters but not the values that update computes.
  EXPECT_EQ(camera.mDepthScale, -(128000.0f - 1.0f) / (2.0f * 128000.0f * 1.0f));
  // Far plane at 1000 - 128000 along -z from the eye at z = 1000.
  EXPECT_NEAR(camera.mObjects[4].mOffset, 1000.0f - 128000.0f, 0.1f);
  // The near plane faces along -z and passes through z = 1000 - 1 = 999, which makes its offset
  // -999.
  EXPECT_NEAR(camera.mObjects[5].mOffset, -(1000.0f - 1.0f), 0.01f);
  EXPECT_EQ(camera.calcSizeRatio(50.0f, 0.005f), camera.calcSizeRatio(50.0f, 100.0f));
}

TEST(Camera, LookAtDefaultsAndTheFrustum) {
  LookAtCamera camera;
  EXPECT_EQ(camera.mPosition, Vector3f(0, 0, 1000));
  EXPECT_EQ(camera.mTarget, Vector3f(0, 0, 0));
  EXPECT_EQ(camera.mUp, Vector3f(0, 1, 0));
  EXPECT_EQ(camera.mFieldOfView, 60.0f);
  // The auxiliary view comes before the scaling: a first update still sees
  // the constructed cotangent of 1.
  const float cotBefore = camera.mCotHalfFieldOfView;
  camera.update();
  expectNear(camera.getPosition(), Vector3f(0, 0, 1000), 1e-3f, "eye");
  expectNear(camera.getViewVector(), Vector3f(0, 0, -1), 1e-6f, "view");
  EXPECT_EQ(camera.getViewTarget(), Vector3f(0, 0, 0));
  struct Case {
    Vector3f point;
    bool visible;
  };
  // Half angles of 30 degrees both ways (aspect 1): at distance 1000 the
  // edge is 577 off the axis.
  for (const Case& c : {Case{{0, 0, 0}, true}, Case{{0, 560, 0}, true}, Case{{0, 600, 0}, false},
                        Case{{0, -600, 0}, false}, Case{{600, 0, 0}, false},
                        Case{{-560, 0, 0}, true}, Case{{0, 0, 1001}, false},
                        Case{{0, 0, 1000 - 128001}, false}}) {
    // A radius of 0 tests the bare point. The last two cases lie just outside in depth: z = 1001
    // is behind the eye, and z = -127001 is one unit past the far plane at -127000.
    EXPECT_EQ(camera.isPointVisible(c.point, 0.0f), c.visible)
        << c.point.x << " " << c.point.y << " " << c.point.z;
  }
  // The auxiliary viewpoint sits on the view line at cot(45 deg) x 1000 /
  // the cotangent of the previous update, in front of the target.
  const float k = (cosByTable(0.25f * kPi) / sinByTable(0.25f * kPi)) * 1000.0f / cotBefore;
  // With a divisor of 1, k comes to about 1000, so the auxiliary viewpoint falls on the eye itself
  // in this first update.
  EXPECT_EQ(cotBefore, 1.0f);
  expectNear(camera.mAuxViewpoint, Vector3f(0, 0, k), 1e-2f, "aux");
}

// A scripted cut-scene view that counts its calls. It lends the camera a pointer to its own
// matrix, so it has to stay alive for as long as the camera reads that matrix.
struct ScriptedOverride : CameraViewOverride {
  bool isActive() override { return active; }
  void applyView(Camera& camera) override {
    ++applied;
    camera.mViewMatrix = &matrix;
    camera.mFieldOfView = 40.0f;
  }
  bool active = true;
  int applied = 0;
  // A translation of -200 in z belongs to an unrotated eye at z = 200, the position the test gives
  // this view.
  Matrix34 matrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -200}}};
};

// Records the order of the two hooks. doUpdate is replaced outright, while updateMatrix still
// calls the base version so that the view matrix is really built.
struct CountingCamera : LookAtCamera {
  void doUpdate() override { order += "d"; }
  void updateMatrix() override {
    order += "m";
    LookAtCamera::updateMatrix();
  }
  std::string order;
};

TEST(Camera, TheCutSceneViewTakesOverTheUpdate) {
  CountingCamera camera;
  // A marker in the current projection matrix; it turns up in the previous one, so the copy is
  // taken before update rewrites the matrix.
  camera.mProjectionMatrix[0][1] = 7.0f;
  camera.update();
  EXPECT_EQ(camera.order, "dm");
  EXPECT_EQ(camera.mPreviousProjectionMatrix[0][1], 7.0f);
  ScriptedOverride view;
  view.mViewPosition = Vector3f(0, 0, 200);
  view.mViewTarget = Vector3f(0, 0, -300);
  camera.mOverride = &view;
  // Read before the call, because the auxiliary view uses the cotangent left by the earlier update
  // and this update replaces it.
  const float cotBefore = camera.mCotHalfFieldOfView;
  camera.update();
  EXPECT_EQ(camera.order, "dm") << "neither doUpdate nor updateMatrix";
  EXPECT_EQ(view.applied, 1);
  // The saved copy is the view before this update (the look-at matrix).
  EXPECT_EQ(camera.mSavedViewMatrix.mMatrix[2][3], -1000.0f);
  EXPECT_EQ(camera.getPosition(), Vector3f(0, 0, 200));
  EXPECT_EQ(*camera.getPositionPtr(), Vector3f(0, 0, 200));
  // The cut-scene angle is 0.7 of 45 degrees, or 31.5 degrees. The 500 below is the distance from
  // the eye at z = 200 to the target at z = -300.
  const float angle = 0.25f * 3.1415927f * 0.7f;
  const float k = (cosByTable(angle) / sinByTable(angle)) * 500.0f / cotBefore;
  expectNear(camera.mAuxViewpoint, Vector3f(0, 0, -300 + k), 1e-2f, "cut-scene aux");
  EXPECT_EQ(camera.mHalfFieldOfView, 40.0f * 0.5f / 180.0f * 3.1415927f);
  view.active = false;
  // Once the override is inactive the look-at target answers again, with no further update needed.
  EXPECT_EQ(camera.getViewTarget(), Vector3f(0, 0, 0));
}

TEST(BlendCamera, EndsEqualTheirCamerasAndThePositionClamps) {
  LookAtCamera cams[3];
  cams[0].mPosition = Vector3f(0, 0, 100);
  cams[1].mPosition = Vector3f(50, 20, 0);
  cams[2].mPosition = Vector3f(-30, 60, 40);
  cams[2].mFieldOfView = 45.0f;
  // The blend works from the cameras' view matrices, so they have to be current before it updates.
  for (LookAtCamera& c : cams) c.update();
  Camera* list[3] = {&cams[0], &cams[1], &cams[2]};
  // Three cameras span positions 0 to 2, so 7.5 is kept as 2 and -1 as 0.
  BlendCamera blend(3, list);
  struct Case {
    float set;
    float kept;
    int equals;  // -1: between cameras
  };
  for (const Case& c : {Case{2.0f, 2.0f, 2}, Case{7.5f, 2.0f, 2}, Case{-1.0f, 0.0f, 0},
                        Case{1.0f, 1.0f, 1}, Case{0.5f, 0.5f, -1}}) {
    blend.setBlendPosition(c.set);
    EXPECT_EQ(blend.mBlendPosition, c.kept);
    blend.update();
    // Position 0.5 lies midway between cameras 0 and 1: (0 + 50) / 2 = 25, (0 + 20) / 2 = 10 and
    // (100 + 0) / 2 = 50. The -1 marker must not reach the array index below.
    if (c.equals < 0) {
      expectNear(blend.getPosition(), Vector3f(25, 10, 50), 1e-2f, "halfway eye");
      continue;
    }
    const Matrix34& want = *cams[c.equals].getViewMatrix(false);
    for (int r = 0; r < 3; ++r) {
      for (int col = 0; col < 4; ++col) {
        EXPECT_NEAR(blend.mBlendedMatrix.mMatrix[r][col], want.mMatrix[r][col], 2e-3f)
            << c.set << " [" << r << "][" << col << "]";
      }
    }
    EXPECT_EQ(blend.mFieldOfView, cams[c.equals].mFieldOfView);
  }
}

}  // namespace
