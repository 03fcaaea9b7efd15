// Force fields on a hand-set work record and particle: spaces, targets,
// fades and the kinds' own rules.
#include <gtest/gtest.h>

#include <vector>

#include "Quarto/QPA/QPAField.h"
#include "Quarto/QPA/QPATestScene.h"
#include "vesper/mtx/mtx.h"

namespace {

using namespace test_support;
using qpa_test::QPASceneTest;

class QPAFieldTest : public QPASceneTest {
 protected:
  // Loads one field and returns its block, with the work record's
  // rotations a quarter turn about Z (X goes to Y).
  QPAFieldBlock* field(const QpaField& f) {
    load({resource({}, {}, {qpa_field(f)})});
    emitter_ = create();
    work_ = manager_->mWork;
    work_->mEmitter = emitter_;
    work_->mResource = emitter_->mResource;
    vesper::mtx::rot_rad(work_->mGlobalRotation, 'z', 1.5707963f);
    vesper::mtx::copy(work_->mGlobalRotation, work_->mEmitterRotation);
    for (float& v : work_->mLocalTranslate) v = 0.0f;
    particle_ = QPAParticle{};
    particle_.mDrag = 1.0f;
    QPAFieldBlock* block = emitter_->mResource->mFields[0];
    block->mField->prepare(work_, block);
    return block;
  }
  void apply(QPAFieldBlock* block) { block->mField->calc(work_, block, &particle_); }

  QPAEmitter* emitter_ = nullptr;
  QPAEmitterWork* work_ = nullptr;
  QPAParticle particle_{};
};

TEST_F(QPAFieldTest, GravityTurnsWithTheEmitterUnlessInWorldSpace) {
  for (bool world : {false, true}) {
    QpaField f;
    f.flags = world ? 1u << 17 : 0;
    f.direction[0] = 1;
    f.direction[1] = 0;
    f.magnitude = 2;
    apply(field(f));
    EXPECT_NEAR(particle_.mAccelVelocity[0], world ? 2.0f : 0.0f, 1e-5f);
    EXPECT_NEAR(particle_.mAccelVelocity[1], world ? 0.0f : 2.0f, 1e-5f);
  }
}

TEST_F(QPAFieldTest, AddTargetsAndFades) {
  struct Row {
    std::uint32_t flags;
    float ratio;
    float accel, base, fieldVel;
  };
  const std::vector<Row> rows = {
      {0u << 8 | 1u << 17, 0.5f, -1, 0, 0},
      {1u << 8 | 1u << 17, 0.5f, 0, -1, 0},
      {2u << 8 | 1u << 17, 0.5f, 0, 0, -1},
      {3u << 8 | 1u << 17, 0.5f, 0, 0, 0},
      {1u << 17 | 1u << 19, 0.1f, 0, 0, 0},            // before the enter time
      {1u << 17 | 1u << 20, 0.9f, 0, 0, 0},            // after the leave time
      {1u << 17 | 1u << 21, 0.3f, -0.5f, 0, 0},        // half way through the fade-in
      {1u << 17 | 1u << 22, 0.7f, -0.5f, 0, 0},        // half way through the fade-out
  };
  for (const Row& row : rows) {
    QpaField f;
    f.flags = row.flags;
    f.enter = 0.2f;
    f.fade_in_end = 0.4f;
    f.fade_out_start = 0.6f;
    f.leave = 0.8f;
    QPAFieldBlock* block = field(f);
    particle_.mLifeRatio = row.ratio;
    apply(block);
    EXPECT_NEAR(particle_.mAccelVelocity[1], row.accel, 1e-5f) << row.flags;
    EXPECT_NEAR(particle_.mBaseVelocity[1], row.base, 1e-5f) << row.flags;
    EXPECT_NEAR(particle_.mFieldVelocity[1], row.fieldVel, 1e-5f) << row.flags;
  }
}

TEST_F(QPAFieldTest, AirLimitsTheBaseSpeed) {
  QpaField f;
  f.flags = 1 | 1u << 17 | 1u << 18 | 1u << 8;  // air into the base velocity, limited
  f.direction[1] = 0;
  f.direction[0] = 3;  // normalised first
  f.magnitude = 1;
  f.magnitude2 = 2;
  QPAFieldBlock* block = field(f);
  particle_.mBaseVelocity[0] = 4.0f;
  apply(block);
  EXPECT_NEAR(particle_.mBaseVelocity[0], 2.0f, 1e-5f);
  particle_.mBaseVelocity[0] = 0.5f;
  apply(block);
  EXPECT_NEAR(particle_.mBaseVelocity[0], 1.5f, 1e-5f);
}

TEST_F(QPAFieldTest, MagnetPullsAtItsMagnitudeAndSpinTurnsAboutItsAxis) {
  QpaField magnet;
  magnet.flags = 2;
  magnet.position[1] = 10;  // turned to (-10, 0, 0) by the emitter
  magnet.magnitude = 3;
  apply(field(magnet));
  EXPECT_NEAR(particle_.mAccelVelocity[0], -3.0f, 1e-4f);
  EXPECT_NEAR(particle_.mAccelVelocity[1], 0.0f, 1e-4f);

  QpaField spin;
  spin.flags = 8;
  spin.direction[1] = 0;
  spin.direction[2] = 1;  // the Z axis, unchanged by the emitter's turn
  spin.magnitude = 1.5707963f;
  QPAFieldBlock* block = field(spin);
  particle_.mLocalPosition[0] = 1.0f;
  apply(block);
  EXPECT_NEAR(particle_.mAccelVelocity[0], -1.0f, 1e-5f);
  EXPECT_NEAR(particle_.mAccelVelocity[1], 1.0f, 1e-5f);
}

TEST_F(QPAFieldTest, ShortVolumeDirectionsGiveNoOmniOrAxialSpeed) {
  QpaEmitter e;
  e.flags = 0;  // cube of size 0: every volume vector is zero
  e.volume_size = 0;
  e.vel_omni = 5;
  e.vel_axis = 5;
  load({resource(e)});
  QPAEmitter* emitter = create();
  manager_->calc();
  const QPAParticle& p = emitter->mParticles.mHead->mParticle;
  for (float v : p.mBaseVelocity) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(p.getNextPositionX(emitter), p.mPosition[0]);
}

}  // namespace
