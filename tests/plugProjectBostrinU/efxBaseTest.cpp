// The effect framework over a small emitter pool and a file that holds only
// the ids a test names: synchronised lives, groups that stop at the first
// failure, simple effects, the pos-pos placement and the fatal checks.
#include "efx/efxBase.h"

#include <gtest/gtest.h>

#include "plugProjectBostrinU/EffectFixture.h"

namespace {

using efx_test::EffectTest;
using efx_test::Res;

const Vector3f kAt(10.0f, 20.0f, 30.0f);

// Follows two effects through their whole lives. The first shows that a fade gives the emitter up
// while its particles live on, the second that a hidden effect takes its emitter with it.
TEST_F(EffectTest, SyncCreatesOnceFadesAndKillsByItsHiddenFlag) {
  start({{100, 0, 1.0f, 30}, {101, 0, 1.0f, 30}});
  efx::TForever effect(100);
  efx::Arg arg(kAt);
  ASSERT_TRUE(effect.create(&arg));
  QPAEmitter* first = effect.mEmitter;
  EXPECT_EQ(first->mEmitterCallBack, &effect);
  EXPECT_TRUE(first->mFlags & QPAEmitter::kImmortal);
  EXPECT_FLOAT_EQ(first->mGlobalTranslate[2], 30.0f);
  EXPECT_FALSE(effect.create(&arg)) << "a second create while the emitter exists";
  EXPECT_EQ(effect.mEmitter, first);
  EXPECT_EQ(allEmitters(), 1u);

  // Particles must exist before the fade. Without them the emitter could vanish at once, and the
  // check that it outlives the fade would show nothing.
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_GT(first->getParticleCount(), 0u);
  // Visible: the emitter stops emitting and lives until its particles go.
  effect.fade();
  EXPECT_EQ(effect.mEmitter, nullptr);
  // The callback no longer points at the effect, so the emitter can go on running without its
  // former owner. Until then the callback was the effect itself, as checked after create.
  EXPECT_EQ(first->mEmitterCallBack, &efx::TCallBack_StaticClipping::sInstance);
  frame();
  EXPECT_EQ(allEmitters(), 1u) << "its particles live out";
  for (int i = 0; i < 40; ++i) frame();
  EXPECT_EQ(allEmitters(), 0u);

  // Hidden: the fade deletes at once; create clears the flag again.
  efx::TChasePos chase(&kAt, 101);
  ASSERT_TRUE(chase.create(nullptr));
  chase.setDrawOff();
  // The hidden state is looked for on the emitter only after a frame has run, not straight after
  // setDrawOff().
  frame();
  EXPECT_TRUE(chase.mEmitter->mFlags & QPAEmitter::kNotDrawn) << "hidden emitters are not drawn";
  chase.fade();
  EXPECT_EQ(allEmitters(), 0u);
  ASSERT_TRUE(chase.create(nullptr));
  EXPECT_EQ(chase.mFlags & efx::TSync::kHidden, 0);
  chase.forceKill();
  // The second kill finds no emitter and must change nothing.
  chase.forceKill();
  EXPECT_EQ(allEmitters(), 0u);
}

TEST_F(EffectTest, FiniteSyncReleasesItselfAndStartsAgain) {
  start({{102, 0, 1.0f, 3, 4}});
  efx::TForever effect(102);
  ASSERT_TRUE(effect.create(nullptr));
  // Stops as soon as the effect has dropped its own pointer, within 12 frames at most. No fade or
  // kill is called, so the release comes from the emitter's end alone, and the later create is
  // accepted because no emitter is held.
  for (int i = 0; i < 12 && effect.mEmitter != nullptr; ++i) frame();
  EXPECT_EQ(effect.mEmitter, nullptr) << "ended with no particles left";
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(allEmitters(), 0u);
  EXPECT_TRUE(effect.create(nullptr));
}

// The order of the two halves matters, since the pool is shared. The group leaves one emitter
// running (103), the simple effect adds two (105 and 106), and that makes three, so its request
// for 103 finds the pool full.
TEST_F(EffectTest, GroupsAndSimpleEffectsStopAtTheFirstFailure) {
  // 104 is missing from the file; the pool holds three emitters.
  start({{103}, {105}, {106}}, 3);
  efx::TForever3 group(103, 104, 105);
  EXPECT_FALSE(group.create(nullptr));
  EXPECT_NE(group.mItems[0].mEmitter, nullptr) << "the first member keeps running";
  EXPECT_EQ(group.mItems[1].mEmitter, nullptr);
  EXPECT_EQ(group.mItems[2].mEmitter, nullptr) << "the third is never tried";
  EXPECT_EQ(allEmitters(), 1u);

  efx::TSimple3 simple(105, 106, 103);
  efx::Arg arg(kAt);
  EXPECT_FALSE(simple.create(&arg)) << "the pool is full at the third";
  EXPECT_EQ(simple.mEmitters[0]->mEmitterCallBack, &efx::TCallBack_StaticClipping::sInstance);
  EXPECT_EQ(simple.mEmitters[2], nullptr);
  // Both calls must leave the count at three and the emitter still emitting: a simple effect keeps
  // pointers to its emitters but does not end them.
  simple.forceKill();
  simple.fade();
  EXPECT_EQ(allEmitters(), 3u) << "simple effects let their emitters be";
  EXPECT_EQ(simple.mEmitters[0]->mFlags & QPAEmitter::kStopEmit, 0u);
}

TEST_F(EffectTest, PosPosPlacementAndLocalScale) {
  start({{107}, {108}});
  Vector3f a(0.0f, 0.0f, 0.0f), b(0.0f, 0.0f, 200.0f);
  // The y scale is the distance between the points divided by the given length: 200 / 100 = 2. The
  // emitter sits halfway, at z = 100. The points are passed by address, so the later change to b
  // reaches the effect through its next frame.
  efx::TChasePosPosLocalYScale2 beam(&a, &b, 100.0f, 107, 108);
  ASSERT_TRUE(beam.create(nullptr));
  frame();
  QPAEmitter* e = beam.mItems[1].mEmitter;
  EXPECT_FLOAT_EQ(e->mLocalScale[1], 2.0f);
  EXPECT_FLOAT_EQ(e->mGlobalTranslate[2], 100.0f) << "the midpoint";
  EXPECT_FLOAT_EQ(e->mGlobalRotation[2][2], 1.0f) << "z along the points";
  EXPECT_FLOAT_EQ(e->mGlobalRotation[0][0], 1.0f) << "x = up x z";

  // With both points equal there is no direction to normalise. The expected result is a scale of 0
  // / 100 = 0 and a matrix whose first three columns are zero, not NaN.
  b = a;
  frame();
  EXPECT_FLOAT_EQ(e->mLocalScale[1], 0.0f);
  Matrix34 m;
  efx::makePosPosMatrix(m, a, b);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(m.getColumn(c), Vector3f(0.0f, 0.0f, 0.0f)) << "column " << c;
  beam.forceKill();
}

// Each case misuses one object and must record exactly one failed check and give false. The
// lambdas capture nothing, which lets them convert to the plain function pointer in Case; the
// objects they need come in as arguments.
TEST_F(EffectTest, ProgrammingErrorsStopWithTheirSourceLine) {
  start({{109}});
  keepSites();
  Matrix34 m{};
  efx::TSimple1 simple(109);
  efx::TSimpleMtx1 placed(nullptr, 109);
  efx::TChasePos chase(nullptr, 109);
  efx::ArgScale scale(kAt, 1.0f);
  struct Case {
    const char* what;
    bool (*run)(efx::TSimple1&, efx::TSimpleMtx1&, efx::TChasePos&, efx::ArgScale&);
  } cases[] = {
      {"null argument", [](efx::TSimple1& s, efx::TSimpleMtx1&, efx::TChasePos&, efx::ArgScale&) { return s.create(nullptr); }},
      {"null matrix", [](efx::TSimple1&, efx::TSimpleMtx1& p, efx::TChasePos&, efx::ArgScale& a) { return p.create(&a); }},
      {"null target", [](efx::TSimple1&, efx::TSimpleMtx1&, efx::TChasePos& c, efx::ArgScale&) {
         // Creates, updates once and kills, and the whole sequence together may report only one
         // failure. It returns false itself because it has no result to pass on.
         c.create(nullptr);
         ParticleMgr::sInstance->update();
         c.forceKill();
         return false;
       }},
      {"wrong kind", [](efx::TSimple1&, efx::TSimpleMtx1&, efx::TChasePos&, efx::ArgScale& a) {
         // The argument is really an ArgScale, so asking for it as an ArgEnemyType must yield
         // null.
         return efx::argAs<efx::ArgEnemyType>(&a, "ArgEnemyType", "efxEnemyGeneral", 7) != nullptr;
       }},
  };
  for (const Case& c : cases) {
    // Cleared for every case, so the single site found afterwards belongs to this case and not to
    // an earlier one.
    efx_test::sites().clear();
    EXPECT_FALSE(c.run(simple, placed, chase, scale)) << c.what;
    ASSERT_EQ(efx_test::sites().size(), 1u) << c.what;
    EXPECT_EQ(efx_test::sites()[0].message, "T2Assert") << c.what;
    EXPECT_GT(efx_test::sites()[0].line, 0) << c.what;
    EXPECT_FALSE(efx_test::sites()[0].file.empty()) << c.what;
  }
  (void)m;
}

}  // namespace
