// Shape routines: direction sources, rotation by axis, the Y-billboard
// matrix, the texture scroll matrix and the pass pivot.
#include <gtest/gtest.h>

#include "QPA/QPADrawInternal.h"
#include "Quarto/QPA/QPASteps.h"
#include "Quarto/QPA/QPATestScene.h"
#include "vesper/mtx/mtx.h"

namespace {

using namespace test_support;
using qpa_test::QPASceneTest;

// Each test runs one frame of a single emitter, then calls a shape routine directly on the
// manager's work block. prepare() builds that state and returns the block; the test sets the
// fields a routine reads and compares the vector or matrix it gives with values worked out by
// hand.
class QPAShapeTest : public QPASceneTest {
 protected:
  QPAEmitterWork* prepare(const QpaShape& s = {}, std::vector<QpaBytes> extra = {}) {
    QpaEmitter e;
    e.rate = 2;
    e.vel_random = 10;
    e.max_frame = 1;
    load({resource(e, s, std::move(extra))});
    emitter_ = create();
    // Set before calc(): the emitter sits at (10, 20, 30), so an origin of all zeros cannot pass
    // for the right one.
    for (int i = 0; i < 3; ++i) emitter_->mGlobalTranslate[i] = float(10 * (i + 1));
    manager_->calc();
    QPAEmitterWork* w = manager_->mWork;
    // The routines are handed only the work block, so the emitter and resource are set here and do
    // not depend on what calc() leaves there.
    w->mEmitter = emitter_;
    w->mResource = emitter_->mResource;
    return w;
  }
  QPAEmitter* emitter_ = nullptr;
};

void expectIdentity3(const Mtx m) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m[r][c], r == c ? 1.0f : 0.0f, 1e-6f) << r << c;
  }
}

TEST_F(QPAShapeTest, NeighbourDirectionPointsAtTheNewerParticleOrTheOrigin) {
  QPAEmitterWork* w = prepare();
  w->mDirSource = 4;
  QPAParticleNode* newest = emitter_->mParticles.mHead;
  QPAParticleNode* older = newest->mNext;
  ASSERT_NE(older, nullptr);
  float d[3], origin[3];
  emitter_->getOriginPosition(origin);
  EXPECT_EQ(origin[2], 30.0f);
  // The node has to match the particle passed in: the head of the list has no newer neighbour and
  // so aims at the emitter's origin.
  w->mCurrentNode = newest;
  QPAGetDirection(w, &newest->mParticle, d);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(d[i], origin[i] - newest->mParticle.mPosition[i]);
  w->mCurrentNode = older;
  QPAGetDirection(w, &older->mParticle, d);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(d[i], newest->mParticle.mPosition[i] - older->mParticle.mPosition[i]);
  }
  w->mDirSource = 2;
  QPAGetDirection(w, &older->mParticle, d);
  EXPECT_EQ(d[0], -older->mParticle.mLocalPosition[0]);
}

TEST_F(QPAShapeTest, RotationByAxisAndPlaneScaling) {
  QPAEmitterWork* w = prepare();
  QPAParticle p{};
  Mtx m;
  for (std::uint32_t axis : {0u, 1u, 2u, 3u, 4u}) {
    w->mRotAxis = axis;
    QPAGetRotationByAxis(w, &p, m);
    expectIdentity3(m);
  }
  p.mRotAngle = 0x4000;  // a quarter turn about Z
  w->mRotAxis = 2;
  QPAGetRotationByAxis(w, &p, m);
  EXPECT_NEAR(m[0][1], -1.0f, 1e-6f);
  EXPECT_NEAR(m[1][0], 1.0f, 1e-6f);
  // Scaling works on the matrix in place, so the quarter turn is cleared first. On plane 2 the
  // first factor scales x and z, the second y.
  vesper::mtx::identity(m);
  w->mPlane = 2;
  QPAScaleByPlane(w, m, 2.0f, 3.0f);
  EXPECT_EQ(m[0][0], 2.0f);
  EXPECT_EQ(m[1][1], 3.0f);
  EXPECT_EQ(m[2][2], 2.0f);
}

TEST_F(QPAShapeTest, YBillboardMatrixKeepsTheViewsUprightAxis) {
  prepare();
  Mtx view;
  vesper::mtx::identity(view);
  view[1][1] = 1.2f;  // (1.2, 1.6) is normalised to (0.6, 0.8)
  view[2][1] = 1.6f;
  view[1][3] = 5.0f;
  // The routine takes the view from the work block. The second column's length is sqrt(1.44 +
  // 2.56) = 2, hence 0.6 and 0.8.
  vesper::mtx::copy(view, manager_->mWork->mViewMtx);
  manager_->calcYBillboardMatrix();
  const Mtx& b = manager_->mWork->mYBillboardMtx;
  EXPECT_NEAR(b[1][1], 0.6f, 1e-6f);
  EXPECT_NEAR(b[2][1], 0.8f, 1e-6f);
  EXPECT_NEAR(b[1][2], -0.8f, 1e-6f);
  EXPECT_EQ(b[1][3], 5.0f);
  EXPECT_EQ(b[0][0], 1.0f);
}

TEST_F(QPAShapeTest, UnitScrollIsTheIdentity) {
  QpaShape s;
  s.scroll = {0, 0, 1, 1, 0, 0, 0, 0, 0, 0};
  QPAEmitterWork* w = prepare(s);
  Mtx m;
  QPADrawData::scrollMatrix(w, 7.0f, m);
  expectIdentity3(m);
  // expectIdentity3 leaves out the fourth column, so the translation is checked here.
  EXPECT_NEAR(m[0][3], 0.0f, 1e-6f);
  EXPECT_NEAR(m[1][3], 0.0f, 1e-6f);
}

TEST_F(QPAShapeTest, ThePivotComesFromTheExtraShapeOnlyWithScaleAnimation) {
  for (bool scale : {false, true}) {
    QpaExtraShape x;
    // Only bit 0 differs between the two rounds: without it the pivot stays (0, 0), with it column
    // 0 gives -1 and row 2 gives 1.
    x.flags = (scale ? 1u : 0u) | 0u << 12 | 2u << 14;  // pivot column 0, row 2
    QPAEmitterWork* w = prepare({}, {qpa_extra_shape(x)});
    Mtx view;
    vesper::mtx::identity(view);
    manager_->draw(view, view, 0);
    EXPECT_EQ(w->mPivot[0], scale ? -1.0f : 0.0f);
    EXPECT_EQ(w->mPivot[1], scale ? 1.0f : 0.0f);
  }
}

}  // namespace
