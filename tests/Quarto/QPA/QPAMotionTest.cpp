// Particle motion: lifetimes, key curves, fields, child emission and drag.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Quarto/QPA/QPAField.h"
#include "Quarto/QPA/QPATestScene.h"

namespace {

using namespace test_support;
using qpa_test::QPASceneTest;

// Steps emitters frame by frame and compares particle counts, callback records and parameter
// values with figures worked out by hand. A Watch passed to create() is called for each particle
// calculation, so its lists form a time line of ages, accelerations and drags; the tests that use
// it limit emission to one frame, which ties the time line to a single parent. Key curves are
// first evaluated directly and then through calc(), where they set the emitter's parameters.
class QPAMotionTest : public QPASceneTest {};

// Records each particle calculation: age, acceleration velocity, drag.
class Watch : public QPAParticleCallBack {
 public:
  void calc(QPAEmitter*, QPAParticle* p) override {
    if (p->mFlags & QPAParticle::kChild) {
      // Children are told apart by address and only the first one seen is followed, which gives
      // one drag value per frame from one particle.
      if (firstChild == nullptr) firstChild = p;
      if (p == firstChild) childDrags.push_back(p->mDrag);
      childFlags = p->mFlags;
    } else {
      ages.push_back(p->mAge);
      // The sum of the components only has to show that the acceleration changed, not how strongly
      // or in which direction.
      accel.push_back(p->mAccelVelocity[0] + p->mAccelVelocity[1] + p->mAccelVelocity[2]);
    }
  }
  std::vector<int> ages;
  std::vector<float> accel, childDrags;
  std::uint32_t childFlags = 0;
  const QPAParticle* firstChild = nullptr;
};

TEST_F(QPAMotionTest, ALifetimeOfOneIsCalculatedOnceAndZeroNever) {
  QpaEmitter once;
  once.max_frame = 1;
  once.lifetime = 1;
  QpaEmitter never = once;
  never.life_random = 1.0f;  // (1 - f) x 1 truncates to 0
  load({resource(once), {2, {qpa_emitter(never), qpa_base_shape()}}});
  Watch a, b;
  QPAEmitter* e = create(1, nullptr, &a);
  // A particle is calculated in the frame of its birth, at age 0. With a lifetime of 1 it is gone
  // in the next frame, so the counts are 1 and 0.
  EXPECT_EQ(counts(e, 2), (std::vector<std::uint32_t>{1, 0}));
  EXPECT_EQ(a.ages, (std::vector<int>{0}));
  QPAEmitter* z = create(2, nullptr, &b);
  EXPECT_EQ(counts(z, 1), (std::vector<std::uint32_t>{0}));
  EXPECT_TRUE(b.ages.empty());
}

TEST_F(QPAMotionTest, KeyCurvesAreHermiteWithPerFrameTangentsAndLoop) {
  load({resource({}, {},
                 {qpa_key(0, {{4, 7, 0, 0}}), qpa_key(0, {{0, 0, 0, 0}, {10, 10, 0, 0}}),
                  qpa_key(0, {{0, 0, 0, 1}, {10, 10, 1, 0}}), qpa_key(0, {{0, 0, 0, 1}, {30, 30, 1, 0}}, true)})});
  const QPAResource* r = resources_->getResource(1);
  ASSERT_EQ(r->mKeyCount, 4);
  for (float x : {-5.0f, 0.0f, 4.0f, 100.0f}) EXPECT_EQ(r->mKeys[0]->calc(x), 7.0f) << x;
  // With zero tangents the curve is 10 x (3t^2 - 2t^3). At frame 2 of 10, t is 0.2 and the value
  // 10 x (0.12 - 0.016) = 1.04. Beyond the last key, as at 12, the last value holds.
  EXPECT_NEAR(r->mKeys[1]->calc(2), 1.04f, 1e-5f);
  EXPECT_NEAR(r->mKeys[1]->calc(5), 5.0f, 1e-5f);
  EXPECT_EQ(r->mKeys[1]->calc(12), 10.0f);
  // Tangents of 1 per frame at both ends equal the slope 10 / 10, so the curve is a straight line.
  // Taken as slopes over the whole segment they would be ten times too flat and bend it.
  for (int x = 0; x <= 10; ++x) EXPECT_NEAR(r->mKeys[2]->calc(float(x)), float(x), 1e-4f) << x;
  // The period of a looping curve is the time of its last key plus one, here 31: frame 31 wraps to
  // 0 and frame 45 to 14.
  EXPECT_NEAR(r->mKeys[3]->calc(31), 0.0f, 1e-4f);
  EXPECT_NEAR(r->mKeys[3]->calc(45), 14.0f, 1e-4f);
}

TEST_F(QPAMotionTest, KeyCurvesDriveTheirEmitterParameters) {
  load({resource({}, {},
                 {qpa_key(0, {{0, 3, 0, 0}}), qpa_key(1, {{0, 12.9f, 0, 0}}), qpa_key(4, {{0, 7.5f, 0, 0}}),
                  qpa_key(10, {{0, 2, 0, 0}}), qpa_key(2, {{0, 99, 0, 0}})})});
  QPAEmitter* e = create();
  manager_->calc();
  EXPECT_EQ(e->mRate, 3.0f);
  EXPECT_EQ(e->mVolumeSize, 12);
  EXPECT_EQ(e->mLifeTime, 7);
  EXPECT_EQ(e->mParticleBaseScale, 2.0f);
  // Three births in this first frame, and a newborn with scale 2, show that the curves are applied
  // before the emission.
  EXPECT_EQ(e->getParticleCount(), 3u);
  EXPECT_EQ(e->mParticles.mHead->mParticle.mScaleX, 2.0f);

  // Every target from 0 to 10, each alone on an emitter whose parameters
  // all differ from the key's value: the key sets its own parameter (16-bit
  // targets truncated) and no other; 2 and 5 set nothing. Emitter 12 has no
  // key and gives the parameters untouched.
  QpaEmitter base;
  base.rate = 1.5f;
  base.volume_size = 100;
  base.min_radius = 0.25f;
  base.lifetime = 40;
  base.vel_omni = 0.5f;
  base.vel_axis = 0.75f;
  base.vel_dir = 1.25f;
  base.spread = 0.125f;
  std::vector<QpaResource> resources;
  for (int target = 0; target <= 10; ++target) {
    // The value differs with the target, from 20.5 to 30.5, so a key that lands in the wrong
    // parameter cannot match by chance, and the half makes any truncation visible.
    QpaResource r = resource(base, {}, {qpa_key(static_cast<std::uint8_t>(target), {{0, 20.5f + target, 0, 0}})});
    r.id = static_cast<std::uint16_t>(target + 1);
    resources.push_back(r);
  }
  QpaResource plain = resource(base);
  plain.id = 12;
  resources.push_back(plain);
  load(resources, 256, 16);
  QPAEmitter* emitters[12] = {};
  for (int i = 0; i < 12; ++i) {
    emitters[i] = create(static_cast<std::uint16_t>(i + 1));
    ASSERT_NE(emitters[i], nullptr) << i;
  }
  manager_->calc();
  const auto params = [](const QPAEmitter* q) {
    return std::vector<float>{q->mRate,        static_cast<float>(q->mVolumeSize), q->mVolumeMinRad,
                              static_cast<float>(q->mLifeTime), q->mInitVelOmni,   q->mInitVelAxis,
                              q->mInitVelDir,  q->mSpread,     q->mParticleBaseScale};
  };
  // The parameter each target drives (-1: none), in the order of `params`.
  const int driven[11] = {0, 1, -1, 2, 3, -1, 4, 5, 6, 7, 8};
  const std::vector<float> untouched = params(emitters[11]);
  for (int target = 0; target <= 10; ++target) {
    std::vector<float> want = untouched;
    const float v = 20.5f + target;
    // Targets 1 and 4 drive whole numbers: 21.5 becomes 21 and 24.5 becomes 24. Halves are exact
    // in a float, so the vectors can be compared for equality.
    if (driven[target] >= 0) want[driven[target]] = target == 1 || target == 4 ? std::trunc(v) : v;
    EXPECT_EQ(params(emitters[target]), want) << "target " << target;
  }
}

TEST_F(QPAMotionTest, RandomFieldsActAtAgeZeroAndEveryCycle) {
  for (std::uint8_t cycle : {std::uint8_t(0), std::uint8_t(4)}) {
    QpaEmitter e;
    e.max_frame = 1;
    e.lifetime = 12;
    QpaField f;
    f.flags = 5;  // random, into the acceleration
    f.magnitude = 10;
    f.cycle = cycle;
    load({resource(e, {}, {qpa_field(f)})});
    Watch w;
    QPAEmitter* emitter = create(1, nullptr, &w);
    counts(emitter, 12);
    std::vector<int> acted;
    float last = 0;
    // The acceleration adds up over the particle's life, so a value that differs from the frame
    // before marks an age at which the field acted. Starting from 0 makes the push at age 0 count
    // too.
    for (std::size_t i = 0; i < w.accel.size(); ++i) {
      if (w.accel[i] != last) acted.push_back(w.ages[i]);
      last = w.accel[i];
    }
    EXPECT_EQ(acted, cycle == 0 ? std::vector<int>{0} : std::vector<int>({0, 4, 8})) << int(cycle);
  }
}

TEST_F(QPAMotionTest, ParentsEmitChildrenFromTheirTimingEveryStep) {
  QpaEmitter e;
  e.max_frame = 1;
  e.lifetime = 11;
  QpaChildShape c;
  c.timing = 0.5f;
  c.lifetime = 50;
  load({resource(e, {}, {qpa_child_shape(c)})});
  QPAEmitter* emitter = create();
  std::vector<std::uint32_t> children;
  for (int f = 0; f < 11; ++f) {
    manager_->calc();
    children.push_back(emitter->getChildCount());
  }
  // The parent lives through ages 0 to 10 and the first child comes at age 5, the middle of that
  // span. One more follows per frame, and with a lifetime of 50 none dies, which gives 6 at the
  // end.
  EXPECT_EQ(children, (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(QPAMotionTest, ChildDragFollowsFieldsOnlyWhenTheChildShapeSaysSo) {
  for (bool fields : {true, false}) {
    QpaEmitter e;
    e.max_frame = 1;
    e.lifetime = 3;
    QpaChildShape c;
    // Bit 21 lets fields act on the children. In the field's own flags below, the same bit means
    // the fade-in instead.
    c.flags = 2 | (fields ? 1u << 21 : 0);
    // Longer than the five frames run, so the child that Watch follows cannot die and have its
    // entry reused by another.
    c.lifetime = 10;
    QpaField drag;
    drag.flags = 6 | 1u << 21;  // drag with a fade-in the children ignore
    drag.magnitude = 0.9f;
    drag.fade_in_end = 1.0f;
    load({resource(e, {}, {qpa_child_shape(c), qpa_field(drag)})});
    Watch w;
    QPAEmitter* emitter = create(1, nullptr, &w);
    counts(emitter, 5);
    ASSERT_GE(w.childDrags.size(), 3u);
    // The first child's frames: age 0 (no fields yet), then 0.9 per frame
    // whatever the fade; it was born of a parent whose drag the fade kept
    // at 1 at age 0.
    if (fields) {
      EXPECT_FLOAT_EQ(w.childDrags[0], 1.0f);
      EXPECT_FLOAT_EQ(w.childDrags[1], 0.9f);
      EXPECT_FLOAT_EQ(w.childDrags[2], 0.81f);
    } else {
      for (float d : w.childDrags) EXPECT_EQ(d, 1.0f);
      EXPECT_TRUE(w.childFlags & QPAParticle::kNoFields);
    }
  }
}

TEST_F(QPAMotionTest, NewtonFieldAtItsCentreGivesTheZeroDifference) {
  QpaField f;
  f.flags = 3;
  load({resource({}, {}, {qpa_field(f)})});
  QPAResource* r = resources_->getResource(1);
  QPAEmitter* e = create();
  manager_->calc();
  QPAParticle p = e->mParticles.mHead->mParticle;
  // The particle now lies exactly on the field's centre, so the vector between them has length
  // zero. The result has to be a plain 0, not a NaN from dividing by that length.
  for (float& v : p.mLocalPosition) v = 0;
  for (float& v : p.mAccelVelocity) v = 0;
  // Called by hand on a copy of the particle, outside the frame, so it relies on the work record
  // that the calc() above left behind.
  r->mFields[0]->mField->calc(manager_->mWork, r->mFields[0], &p);
  EXPECT_EQ(p.mAccelVelocity[0], 0.0f);
  EXPECT_EQ(p.mAccelVelocity[1], 0.0f);
  EXPECT_EQ(p.mAccelVelocity[2], 0.0f);
}

}  // namespace
