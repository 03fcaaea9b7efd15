// The emitter manager and emitters: pools, seeds, emission and the frame's
// order of waits, ends, callbacks and deletion.
#include "Quarto/QPA/QPAEmitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Quarto/QPA/QPAMath.h"
#include "Quarto/QPA/QPATestScene.h"

namespace {

using namespace test_support;
using qpa_test::QPASceneTest;
using Counts = std::vector<std::uint32_t>;

// Drives a QPA manager through whole frames and checks what the pools, random states, particle
// lists and slots hold afterwards. Each test loads its resources first and creates emitters from
// them; creation hands out a pool entry and a seed, while births and deaths happen in calc(), one
// call per frame. Emitters and particles are pool entries, so a test can still read one through
// its old pointer or index after it has been given back. Recorder hooks into that frame to observe
// it or to request an end from within.
class QPAEmitterTest : public QPASceneTest {};

TEST_F(QPAEmitterTest, PoolsHandOutTheLastEmitterFirstAndSeedsFollowCreations) {
  load({resource({})}, 4, 2);
  QPAEmitter* first = create();
  QPAEmitter* second = create();
  // The pool of two is handed out from its end, entry 1 first and entry 0 second; the third
  // request finds it empty and gets null.
  EXPECT_EQ(first, &manager_->mEmitterPool[1]);
  EXPECT_EQ(second, &manager_->mEmitterPool[0]);
  EXPECT_EQ(create(), nullptr);
  EXPECT_EQ(create(99), nullptr);  // unknown id: the master state does not move
  // The master state starts at 0 and steps as state x 1664525 + 1013904223 modulo 2^32, one step
  // per creation, and the result is the new emitter's seed. The first emitter's next draw
  // therefore equals the second one's seed, and 1196435762 / 2^32 gives 0.27857.
  EXPECT_EQ(first->mRandom, 1013904223u);
  EXPECT_EQ(second->mRandom, 1196435762u);
  EXPECT_EQ(first->nextRandom(), 1196435762u);
  EXPECT_FLOAT_EQ(QPAMath::unit(1196435762u), 0.278566837310791f);
  EXPECT_EQ(manager_->mWork->mMasterRandom, 1196435762u);
  // Out-of-range group and slot are refused instead of read past.
  const float at[3] = {0, 0, 0};
  EXPECT_EQ(manager_->createEmitter(at, 1, 2, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(manager_->createEmitter(at, 1, 0, 1, nullptr, nullptr), nullptr);
}

TEST_F(QPAEmitterTest, FreedParticleNodesAreReusedLastInFirstOut) {
  QpaEmitter e;
  e.lifetime = 1;
  load({resource(e)}, 3, 1);
  QPAEmitter* emitter = create();
  manager_->calc();
  QPAParticleNode* node = emitter->mParticles.mHead;
  EXPECT_EQ(node, &manager_->mParticlePool[0]);
  manager_->calc();  // the first dies on its second frame; a new one is born first
  EXPECT_EQ(emitter->mParticles.mHead, &manager_->mParticlePool[1]);
  manager_->calc();
  // Entry 0 went back to the free list on the second frame and is taken again before entry 2,
  // which has never been used.
  EXPECT_EQ(emitter->mParticles.mHead, &manager_->mParticlePool[0]);
}

struct RateRow {
  const char* name;
  float rate;
  std::uint8_t step;
  Counts born;  // particles born on frames 0, 1, ...
};

TEST_F(QPAEmitterTest, EmissionFollowsRateRemainderAndRateStep) {
  // Births come from a running sum whose fraction carries over: rate 1.5 gives 1, then 0.5 + 1.5 =
  // 2. At rate 0.5 the first frame still yields one particle and the 0.5 stays in the sum, so
  // frame 1 yields another. A rate step of 2 leaves out two frames between emissions.
  const std::vector<RateRow> rows = {
      {"rate 0.5", 0.5f, 0, {1, 1, 0, 1, 0, 1, 0}},
      {"rate 2 every third frame", 2.0f, 2, {2, 0, 0, 2, 0, 0, 2}},
      {"rate 1.5", 1.5f, 0, {1, 2, 1, 2}},
  };
  for (const RateRow& row : rows) {
    QpaEmitter e;
    e.rate = row.rate;
    e.rate_step = row.step;
    // Longer than any row, so no particle dies and the growth of the count equals the births.
    e.lifetime = 100;
    load({resource(e)});
    QPAEmitter* emitter = create();
    Counts born;
    std::uint32_t before = 0;
    for (std::size_t f = 0; f < row.born.size(); ++f) {
      manager_->calc();
      born.push_back(emitter->getParticleCount() - before);
      before = emitter->getParticleCount();
    }
    EXPECT_EQ(born, row.born) << row.name;
  }
}

class Recorder : public QPAEmitterCallBack {
 public:
  void beforeCalc(QPAEmitter* e) override {
    ++before;
    if (endInBefore) e->mFlags |= QPAEmitter::kEndRequest;
  }
  void afterCalc(QPAEmitter* e) override { emitCounts.push_back(e->getEmitCount()); }
  void afterDraw(QPAEmitter*) override { ++afterDraws; }
  int before = 0, afterDraws = 0;
  bool endInBefore = false;
  std::vector<std::uint32_t> emitCounts;
};

TEST_F(QPAEmitterTest, StartFrameWaitsWithoutCallbacks) {
  QpaEmitter e;
  e.start_frame = 3;
  load({resource(e)});
  Recorder cb;
  QPAEmitter* emitter = create(1, &cb);
  EXPECT_EQ(counts(emitter, 3), (Counts{0, 0, 0}));
  // The delay is counted apart from the emitter's own frames: after three waits mFrame is still 0,
  // and the fourth calc() is the first to emit and to reach the callbacks.
  EXPECT_EQ(emitter->mStartFrameCount, 3);
  EXPECT_EQ(cb.before, 0);
  EXPECT_EQ(emitter->mFrame, 0u);
  EXPECT_EQ(counts(emitter, 1), (Counts{1}));
  EXPECT_EQ(cb.emitCounts, (std::vector<std::uint32_t>{1}));
}

TEST_F(QPAEmitterTest, MaximumFramesEndOrStopEmitters) {
  QpaEmitter selfEnding;
  selfEnding.max_frame = -1;
  QpaEmitter ten;
  ten.max_frame = 10;
  ten.lifetime = 3;
  load({resource(selfEnding), {2, {qpa_emitter(ten), qpa_base_shape()}}});
  create(1);
  manager_->calc();
  EXPECT_EQ(manager_->getEmitterCount(0), 0u);  // ended at once, nothing emitted
  EXPECT_EQ(manager_->getFreeParticleCount(), 256u);

  QPAEmitter* immortal = create(2);
  immortal->mFlags |= QPAEmitter::kImmortal;
  for (int f = 0; f < 10; ++f) manager_->calc();
  // With one birth per frame and a lifetime of 3, the particles of the last three emitting frames
  // are still alive.
  EXPECT_EQ(immortal->getParticleCount(), 3u);
  for (int f = 0; f < 20; ++f) manager_->calc();
  EXPECT_EQ(immortal->getParticleCount(), 0u);
  // kImmortal holds back only the deletion: emission has finished and the particles have died, but
  // the emitter stays until the flag is cleared and another calc() runs.
  EXPECT_TRUE(immortal->mFlags & QPAEmitter::kEmitFinished);
  EXPECT_EQ(manager_->getEmitterCount(0), 1u);
  immortal->mFlags &= ~QPAEmitter::kImmortal;
  manager_->calc();
  EXPECT_EQ(manager_->getEmitterCount(0), 0u);
}

TEST_F(QPAEmitterTest, FixedIntervalSphereFillsRingsFromPoleToPole) {
  QpaEmitter e;
  // The bits from 8 up choose the volume, here 1 for the sphere, and 2 asks for fixed intervals,
  // so the divisions and not the rate set the number born: 1 + 4 + 8 + 4 + 1 = 18.
  e.flags = 1u << 8 | 2;
  e.divisions = 2;
  e.lifetime = 5;
  e.sweep = 1;
  e.min_radius = 1;
  load({resource(e)});
  QPAEmitter* emitter = create();
  manager_->calc();
  ASSERT_EQ(emitter->getParticleCount(), 18u);
  // Oldest first: rings of 1, 4, 8, 4, 1 points from Y = -100 up to 100.
  std::vector<float> ys;
  // New particles enter at the head, so going from the tail through mPrev gives the order of
  // birth.
  for (QPAParticleNode* n = emitter->mParticles.mTail; n != nullptr; n = n->mPrev) {
    ys.push_back(n->mParticle.mLocalPosition[1]);
  }
  const int rings[5] = {1, 4, 8, 4, 1};
  std::size_t at = 0;
  for (int ring = 0; ring < 5; ++ring) {
    for (int k = 1; k < rings[ring]; ++k) EXPECT_NEAR(ys[at + k], ys[at], 1e-3f) << ring;
    if (ring > 0) {
      EXPECT_GT(ys[at], ys[at - 1]) << ring;
    }
    at += rings[ring];
  }
  EXPECT_NEAR(ys.front(), -100.0f, 1e-2f);
  EXPECT_NEAR(ys.back(), 100.0f, 1e-2f);
}

TEST_F(QPAEmitterTest, FixedIntervalCircleSpacesItsPointsByQuarterTurns) {
  QpaEmitter e;
  e.flags = 5u << 8 | 2;
  e.divisions = 4;
  e.sweep = 1;
  e.min_radius = 1;  // every point on the rim
  e.volume_size = 10;
  load({resource(e)});
  QPAEmitter* emitter = create();
  manager_->calc();
  ASSERT_EQ(emitter->getParticleCount(), 4u);
  const float expected[4][2] = {{0, 10}, {10, 0}, {0, -10}, {-10, 0}};  // (x, z): sin a, cos a
  int k = 0;
  for (QPAParticleNode* n = emitter->mParticles.mTail; n != nullptr; n = n->mPrev, ++k) {
    EXPECT_NEAR(n->mParticle.mLocalPosition[0], expected[k][0], 1e-3f) << k;
    EXPECT_NEAR(n->mParticle.mLocalPosition[2], expected[k][1], 1e-3f) << k;
  }
}

TEST_F(QPAEmitterTest, StoppedEmissionStillDrawsTheRate) {
  QpaEmitter e;
  e.rate_random = 0.5f;
  load({resource(e)});
  QPAEmitter* stopped = create();
  stopped->mFlags |= QPAEmitter::kStopEmit;
  std::uint32_t state = stopped->mRandom;
  for (int f = 0; f < 3; ++f) {
    manager_->calc();
    // One generator step per frame: the random part of the rate is drawn although the stop flag is
    // set. Skipping the draw would shift all later random values of this emitter.
    state = state * 1664525u + 1013904223u;
    EXPECT_EQ(stopped->mRandom, state) << f;
  }
  EXPECT_EQ(stopped->getParticleCount(), 0u);
}

TEST_F(QPAEmitterTest, AnEndRequestFromBeforeCalcDeletesTheEmitterUnmoved) {
  QpaEmitter e;
  // The random velocity keeps the particle moving; without it an unchanged position would prove
  // nothing.
  e.vel_random = 10;
  load({resource(e)});
  Recorder cb;
  QPAEmitter* emitter = create(1, &cb);
  manager_->calc();
  const float x = emitter->mParticles.mHead->mParticle.mPosition[0];
  cb.endInBefore = true;
  manager_->calc();
  EXPECT_EQ(manager_->getEmitterCount(0), 0u);
  EXPECT_TRUE(emitter->mFlags & QPAEmitter::kDeleted);
  EXPECT_EQ(manager_->getFreeParticleCount(), 256u);
  // The particle has left the emitter's list, so it is read from its pool entry. Its position is
  // still that of the first frame, which shows that the deletion came before any motion.
  EXPECT_EQ(manager_->mParticlePool[0].mParticle.mPosition[0], x);
}

TEST_F(QPAEmitterTest, DeletingASlotsEmittersClearsTheSlot) {
  load({resource({})});
  QPAEmitter* a = create();
  QPAEmitter* b = create();
  manager_->calc();
  manager_->deleteEmittersOfResource(1);  // no emitter uses slot 1
  EXPECT_EQ(manager_->mSlots[1], nullptr);
  EXPECT_EQ(manager_->getEmitterCount(0), 2u);
  // The argument is a slot index, not a resource id: resource 1 sits in slot 0.
  manager_->deleteEmittersOfResource(0);
  EXPECT_EQ(manager_->getEmitterCount(0), 0u);
  EXPECT_EQ(manager_->mSlots[0], nullptr);
  EXPECT_EQ(manager_->getFreeParticleCount(), 256u);
  EXPECT_TRUE(a->mFlags & QPAEmitter::kDeleted);
  EXPECT_TRUE(b->mFlags & QPAEmitter::kDeleted);
  // Both emitters are back in the pool, yet creation fails because the cleared slot no longer
  // leads to the resource.
  EXPECT_EQ(create(), nullptr);
}

}  // namespace
