// The particle manager's frame with 200 enemy effects following their
// owners and 49 plant-creature requests queued every tick, beside the
// kit's calculation of as many emitters of the same resources alone, in
// the same run. Prints microseconds a tick of each.
//
//   efx_bench [ticks]   (default 600)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Game/ParticleMgr.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "efx/TTfEffectMgr.h"
#include "efx/efxEnemyGeneral.h"
#include "support/qpa_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace test_support;

double micros(Clock::time_point since) {
  return std::chrono::duration<double, std::micro>(Clock::now() - since).count();
}

// The dizzy stars and every plant-creature row, each two particles a frame
// living 20 frames and never culled.
QpaBytes file() {
  std::vector<QpaResource> list;
  auto add = [&list](std::uint16_t id) {
    QpaEmitter e;
    e.rate = 2.0f;
    e.lifetime = 20;
    e.vel_random = 2.0f;
    list.push_back({id, {qpa_emitter(e), qpa_base_shape()}});
  };
  add(657);
  for (std::uint16_t id : efx::TTfEffectMgr::kContinuousIds) add(id);
  for (std::uint16_t id : efx::TTfEffectMgr::kOneShotIds) add(id);
  return qpa_container(list);
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 600;
  constexpr int kEnemies = 200;
  constexpr int kRequests = 49;

  QpaBytes data = file();
  QPAResourceManager resources(data.data(), static_cast<std::uint32_t>(data.size()), nullptr);
  QPAEmitterManager emitters(12000, 300, nullptr, ParticleMgr::kGroupCount, ParticleMgr::kSlotCount);
  emitters.registerResourceManager(&resources, 0);
  auto* particles = new ParticleMgr();
  particles->mEmitterManager = &emitters;
  particles->mResourceManager = &resources;
  particles->createTuffEffectMgr();
  particles->startTuffEffects();

  std::vector<Vector3f> owners(kEnemies);
  std::vector<efx::TEnemyPiyo> stars(kEnemies);
  for (int i = 0; i < kEnemies; ++i) {
    owners[i] = Vector3f(static_cast<float>(i % 20) * 30.0f, 0.0f, static_cast<float>(i / 20) * 30.0f);
    stars[i].mPosition = &owners[i];
    efx::ArgEnemyType arg(owners[i], 17, 1.0f);
    stars[i].create(&arg);
  }

  double managed = 0.0;
  for (int t = 0; t < ticks; ++t) {
    for (int i = 0; i < kEnemies; ++i) owners[i].y = static_cast<float>((t + i) % 40);
    for (int r = 0; r < kRequests; ++r) efx::tfEffectMgr->requestHit(Vector3f(static_cast<float>(r), 0.0f, 5.0f));
    const Clock::time_point start = Clock::now();
    particles->update();
    managed += micros(start);
  }
  const std::uint32_t live = emitters.getEmitterCount(2);

  // The same number of emitters of the same resources, no effects.
  QPAEmitterManager bare(12000, 300, nullptr, ParticleMgr::kGroupCount, ParticleMgr::kSlotCount);
  bare.registerResourceManager(&resources, 0);
  const float at[3] = {0.0f, 0.0f, 0.0f};
  for (std::uint32_t i = 0; i < live; ++i) bare.createEmitter(at, 657, 2, 0, nullptr, nullptr);
  double kit = 0.0;
  for (int t = 0; t < ticks; ++t) {
    const Clock::time_point start = Clock::now();
    bare.calc();
    kit += micros(start);
  }

  std::printf("efx: %d ticks, %u emitters, %d enemy effects, %d requests a tick\n", ticks, live, kEnemies, kRequests);
  std::printf("  particle manager update  %9.1f us/tick\n", managed / ticks);
  std::printf("  kit calc alone           %9.1f us/tick\n", kit / ticks);
  particles->killAll();
  particles->deleteTuffEffectMgr();
  return 0;
}
