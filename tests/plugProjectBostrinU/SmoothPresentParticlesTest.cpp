// Particles in frames between ticks: the same particle a frame older is
// drawn between its two captured states (position, scales, the rotation
// the short way round), a particle born since the last tick or a node
// taken again is left alone, and everything comes back exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "Quarto/QPA/QPAEmitter.h"
#include "plugProjectBostrinU/EffectFixture.h"
#include "sysVTU/SmoothPresent.h"

namespace {

class SmoothPresentParticles : public efx_test::EffectTest {
 protected:
  static std::vector<QPAParticleNode*> nodes(QPAEmitter* e) {
    std::vector<QPAParticleNode*> out;
    for (QPAParticleNode* n = e->mParticles.mHead; n != nullptr; n = n->mNext) out.push_back(n);
    return out;
  }
};

TEST_F(SmoothPresentParticles, AParticleAFrameOlderIsDrawnBetweenItsTwoStates) {
  start({{5, 0, 1.0f, 40}});
  QPAEmitter* emitter = mgr()->create(5, Vector3f(10.0f, 20.0f, 30.0f));
  ASSERT_NE(emitter, nullptr);
  for (int i = 0; i < 3; ++i) frame();
  SmoothPresent::Snapshot p, c;
  SmoothPresent::captureDirect(p);
  std::set<const void*> old;
  for (QPAParticleNode* n : nodes(emitter)) old.insert(&n->mParticle);
  ASSERT_GE(old.size(), 2u);
  frame();
  // The tick moves every particle its own way, the rotation across the
  // 16-bit wrap.
  int i = 0;
  for (QPAParticleNode* n : nodes(emitter)) {
    QPAParticle& q = n->mParticle;
    q.mPosition[0] += 1.0f + static_cast<float>(i);
    q.mPosition[1] += 2.0f * static_cast<float>(i);
    q.mPosition[2] -= 0.5f * static_cast<float>(i);
    q.mScaleX += 0.5f;
    q.mScaleY += 0.25f * static_cast<float>(i + 1);
    q.mRotAngle = static_cast<std::int16_t>(q.mRotAngle + 40000 + 100 * i);
    ++i;
  }
  SmoothPresent::captureDirect(c);
  // The particles the last tick kept and those it made.
  std::vector<QPAParticleNode*> live = nodes(emitter);
  std::vector<QPAParticle*> paired, born;
  for (QPAParticleNode* n : live) (old.count(&n->mParticle) != 0 ? paired : born).push_back(&n->mParticle);
  ASSERT_GE(paired.size(), 2u);
  ASSERT_GE(born.size(), 1u) << "one born in the last tick";
  std::vector<QPAParticle> before;
  for (QPAParticleNode* n : live) before.push_back(n->mParticle);

  for (const float alpha : {0.0f, 0.25f, 0.5f, 1.0f}) {
    SmoothPresent::RestoreLog log;
    SmoothPresent::Counters counters;
    SmoothPresent::interpolateDirect(p, c, alpha, log, counters);
    EXPECT_EQ(counters.direct, static_cast<int>(paired.size())) << alpha;
    EXPECT_EQ(counters.unpaired, static_cast<int>(born.size())) << alpha;
    for (QPAParticle* q : paired) {
      const auto pe = std::find_if(p.particles.begin(), p.particles.end(), [&](auto& e) { return e.key == q; });
      const auto ce = std::find_if(c.particles.begin(), c.particles.end(), [&](auto& e) { return e.key == q; });
      ASSERT_TRUE(pe != p.particles.end() && ce != c.particles.end());
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(q->mPosition[k], pe->values[k] + (ce->values[k] - pe->values[k]) * alpha) << alpha << " " << k;
      }
      EXPECT_EQ(q->mScaleX, pe->values[3] + (ce->values[3] - pe->values[3]) * alpha);
      EXPECT_EQ(q->mScaleY, pe->values[4] + (ce->values[4] - pe->values[4]) * alpha);
      // The rotation went the short way: back across the wrap.
      const auto turn = static_cast<std::int16_t>(static_cast<int>(ce->values[6]) - static_cast<int>(pe->values[6]));
      EXPECT_LT(turn, 0);
      EXPECT_EQ(q->mRotAngle, static_cast<std::int16_t>(static_cast<int>(pe->values[6]) +
                                                        static_cast<int>(std::lround(turn * alpha))))
          << alpha;
    }
    for (std::size_t n = 0; n < live.size(); ++n) {
      if (old.count(&live[n]->mParticle) != 0) continue;
      EXPECT_EQ(std::memcmp(&live[n]->mParticle, &before[n], sizeof(QPAParticle)), 0) << "a newborn is not moved";
    }
    log.restore();
    for (std::size_t n = 0; n < live.size(); ++n) {
      EXPECT_EQ(std::memcmp(&live[n]->mParticle, &before[n], sizeof(QPAParticle)), 0) << "put back, alpha " << alpha;
    }
  }
  // A node taken again (its live age differs from the capture) is skipped.
  paired[0]->mAge = static_cast<std::int16_t>(paired[0]->mAge + 5);
  SmoothPresent::RestoreLog log;
  SmoothPresent::Counters counters;
  SmoothPresent::interpolateDirect(p, c, 0.5f, log, counters);
  EXPECT_EQ(counters.direct, static_cast<int>(paired.size()) - 1);
  log.restore();
}

}  // namespace
