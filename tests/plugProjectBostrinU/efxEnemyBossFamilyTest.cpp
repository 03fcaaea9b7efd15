// The large enemies' and families' effects: orientation from a direction,
// an angle or two points, groups that stop and scale nothing, the drool's
// landing bursts, ids that stay, and the tank fire's distance limit.
#include <gtest/gtest.h>

#include "efx/efxEnemyBoss.h"
#include "efx/efxEnemyFamily.h"
#include "plugProjectBostrinU/EffectFixture.h"

namespace {

using efx_test::EffectTest;
using efx_test::Res;

// Gives each resource its id alone and leaves the remaining fields of Res at their defaults.
std::vector<Res> ids(std::initializer_list<std::uint16_t> list) {
  std::vector<Res> out;
  for (std::uint16_t id : list) out.push_back({id});
  return out;
}

Matrix34 identityAt(const Vector3f& t) {
  // The braces zero the whole matrix, which the next lines rely on: they write only the diagonal
  // and the translation column.
  Matrix34 m{};
  m.mMatrix[0][0] = m.mMatrix[1][1] = m.mMatrix[2][2] = 1.0f;
  m.setColumn(3, t);
  return m;
}

TEST_F(EffectTest, BossEffectsOrientAndStretchTheirEmitters) {
  // 270 is missing: the fire's third member fails.
  start(ids({675, 676, 610, 268, 269, 271, 599, 272, 145, 146, 147, 156}), 32);
  const Vector3f at(10.0f, 0.0f, 0.0f);

  efx::TDangoCrash crash;
  // A zero direction cannot be normalised. The effect must still be created, with the identity as
  // each emitter's rotation.
  efx::ArgDir still(at, Vector3f(0.0f, 0.0f, 0.0f));
  ASSERT_TRUE(crash.create(&still));
  for (QPAEmitter* e : crash.mEmitters) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(e->mGlobalRotation[r][c], r == c ? 1.0f : 0.0f);
  }

  // The y scale is the distance over 100 and the emitter sits at the midpoint. From x = 10 to x =
  // 210 that is 200 / 100 = 2 and (10 + 210) / 2 = 110. The second row uses the same point twice
  // and expects scale 0 without any failure.
  struct Stretch {
    Vector3f b;
    float scaleY, midX;
  } stretches[] = {{Vector3f(210.0f, 0.0f, 0.0f), 2.0f, 110.0f}, {at, 0.0f, 10.0f}};
  for (const Stretch& s : stretches) {
    efx::TOootaBombLeg leg;
    efx::ArgPosPos arg(at, at, s.b);
    ASSERT_TRUE(leg.create(&arg));
    EXPECT_FLOAT_EQ(leg.mEmitters[0]->mLocalScale[1], s.scaleY);
    EXPECT_FLOAT_EQ(leg.mEmitters[0]->mGlobalTranslate[0], s.midX);
  }

  const Matrix34 jaw = identityAt(at);
  efx::TOootaFire fire(&jaw);
  efx::ArgScale big(at, 3.0f);
  // The first two members start, the third fails for want of its resource, and the remaining three
  // are not tried. The two that started keep running, so the test ends them itself with
  // forceKill().
  EXPECT_FALSE(fire.create(&big));
  EXPECT_NE(fire.mItems[0].mEmitter, nullptr);
  EXPECT_NE(fire.mItems[1].mEmitter, nullptr);
  for (int i = 2; i < 6; ++i) EXPECT_EQ(fire.mItems[i].mEmitter, nullptr) << i;
  EXPECT_FLOAT_EQ(fire.mItems[0].mEmitter->mGlobalScale[0], 1.0f) << "nothing is scaled";
  fire.forceKill();

  efx::THdamaHit2W hit;
  // Counted as a difference, because emitters of the effects made above may still be alive.
  const std::uint32_t before = allEmitters();
  ASSERT_TRUE(hit.create(&still));
  EXPECT_EQ(allEmitters(), before + 4) << "the shot comes with a zero direction too";
  mgr()->killAll();
}

// Feeds single particles to the drool's callback by hand, with the floor at height 0. A drop below
// the floor leaves a ground hit, a drop below the water leaves a splash, and either one marks the
// particle for deletion.
TEST_F(EffectTest, DroolBurstsWhereItsDropsLand) {
  start(ids({555, 556, 557}));
  const Matrix34 mouth = identityAt(Vector3f(0.0f, 50.0f, 0.0f));
  efx::TKchYodare drool(&mouth);
  efx::ArgKchYodare arg(Vector3f(0, 0, 0), -20.0f);  // water below the floor (0, no map)
  ASSERT_TRUE(drool.create(&arg));
  EXPECT_EQ(drool.mEmitter->mParticleCallBack, &drool.mCallBack);
  struct Drop {
    float y, water;
    bool deleted;
    // Running totals, since no frame empties the hit lists between drops. The third drop, at 5, is
    // under water at 20 but above the floor, so only the splashes grow; the last, at -10, is under
    // both and raises each to 2.
    int ground, splashes;
  } drops[] = {{10.0f, -20.0f, false, 0, 0},
               {-10.0f, -20.0f, true, 1, 0},  // below the floor, above water: a burst at floor height only
               {5.0f, 20.0f, true, 1, 1},
               {-10.0f, 20.0f, true, 2, 2}};
  for (const Drop& d : drops) {
    // Changes the water level on the live effect, so one create serves all four drops.
    drool.mWaterHeight = d.water;
    QPAParticle p{};
    p.mPosition[0] = 4.0f;
    p.mPosition[1] = d.y;
    p.mPosition[2] = 6.0f;
    drool.mCallBack.calc(drool.mEmitter, &p);
    EXPECT_EQ((p.mFlags & QPAParticle::kDeleteRequest) != 0, d.deleted) << d.y;
    EXPECT_EQ(drool.mHitGr.mCount, d.ground) << d.y;
    EXPECT_EQ(drool.mHitWat.mCount, d.splashes) << d.y;
  }
  // The first ground hit comes from the second drop. It fell to -10, yet the hit is stored at the
  // floor's height, with the drop's own x.
  EXPECT_FLOAT_EQ(drool.mHitGr.mHits[0].y, 0.0f);
  EXPECT_FLOAT_EQ(drool.mHitGr.mHits[0].x, 4.0f);
  EXPECT_FLOAT_EQ(drool.mHitWat.mHits[0].y, 20.0f) << "splashes sit on the surface";
  drool.forceKill();
}

TEST_F(EffectTest, FamilyIdsStayAndTheBabyPuffSitsBehind) {
  start(ids({690, 21, 22, 23, 116, 117, 692, 693, 1, 2}));
  Vector3f wing(0.0f, 0.0f, 0.0f);
  efx::TChouDown chou(&wing);
  struct Kind {
    int kind;
    std::uint16_t id;
  } kinds[] = {{3, 690}, {1, 22}, {3, 22}, {0, 23}, {2, 21}};
  for (const Kind& k : kinds) {
    efx::ArgChou arg(wing, k.kind);
    ASSERT_TRUE(chou.create(&arg));
    EXPECT_EQ(chou.mEmitter->mResource->mId, k.id) << k.kind;
    chou.forceKill();
  }

  efx::TGasuHiba gas;
  struct Flag {
    std::uint8_t alternative;
    std::uint16_t first, second;
  } flags[] = {{1, 692, 693}, {0, 116, 117}};
  for (const Flag& f : flags) {
    efx::ArgGasuHiba arg(wing, f.alternative);
    ASSERT_TRUE(gas.create(&arg));
    EXPECT_EQ(gas.mItems[0].mEmitter->mResource->mId, f.first);
    EXPECT_EQ(gas.mItems[1].mEmitter->mResource->mId, f.second);
    gas.setRateLevel(1);
    EXPECT_FLOAT_EQ(gas.mItems[1].mEmitter->mRate, 0.2f);
    gas.forceKill();
  }

  efx::TBabaHe puff;
  // At angle 0 the effect faces +z. The first puff stays at z = 7 and the second goes 35 back, to
  // 7 - 35 = -28, while x remains 5.
  efx::ArgRotY arg(Vector3f(5.0f, 1.0f, 7.0f), 0.0f);
  ASSERT_TRUE(puff.create(&arg));
  EXPECT_FLOAT_EQ(puff.mEmitters[0]->mGlobalTranslate[2], 7.0f);
  EXPECT_FLOAT_EQ(puff.mEmitters[1]->mGlobalTranslate[0], 5.0f);
  EXPECT_FLOAT_EQ(puff.mEmitters[1]->mGlobalTranslate[2], -28.0f) << "35 behind along -z";
}

TEST_F(EffectTest, TankFireDeletesParticlesPastItsLimitAndQueuesThemForTheBurst) {
  start(ids({432, 433, 434, 435, 436}));
  const Matrix34 barrel = identityAt(Vector3f(0.0f, 0.0f, 0.0f));
  efx::TTankFire fire(&barrel);
  ASSERT_TRUE(fire.create(nullptr));
  efx::TTankFireABC& abc = fire.mABC;
  EXPECT_EQ(abc.mItems[2].mEmitter->mParticleCallBack, &abc.mCallBack);
  EXPECT_EQ(fire.mIND.mEmitter->mParticleCallBack, &fire.mIND.mCallBack);
  QPAEmitter* e = abc.mItems[0].mEmitter;
  struct Particle {
    float z;
    bool deleted;
  } cases[] = {{1000.0f, false}, {1000.5f, true}};
  for (const Particle& c : cases) {
    QPAParticle p{};
    p.mPosition[2] = c.z;
    abc.mCallBack.calc(e, &p);
    EXPECT_EQ((p.mFlags & QPAParticle::kDeleteRequest) != 0, c.deleted) << c.z;
  }
  EXPECT_EQ(abc.mHit.mCount, 1);
  EXPECT_FLOAT_EQ(abc.mHit.mHits[0].z, 1000.5f);
  // One point is already queued, so these twelve would make 13. The list takes nine more, stops at
  // 10 and drops the rest.
  for (int i = 0; i < 12; ++i) {
    QPAParticle p{};
    p.mPosition[2] = 2000.0f;
    abc.mCallBack.calc(e, &p);
  }
  EXPECT_EQ(abc.mHit.mCount, 10) << "at most ten points between bursts";
  frame();
  EXPECT_EQ(abc.mHit.mCount, 0) << "the burst shows them";
  fire.fade();
  // The callback is a member of the effect, while a faded emitter can live on until its particles
  // are gone. It must therefore not keep a pointer to that member.
  EXPECT_EQ(e->mParticleCallBack, nullptr);
}

}  // namespace
