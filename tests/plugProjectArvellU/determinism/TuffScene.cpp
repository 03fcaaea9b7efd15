// The tuff scene of the determinism check and the benchmark.
#include "plugProjectArvellU/determinism/TuffScene.h"

#include "Game/CellPyramid.h"
#include "Game/GameStat.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "Game/UpdateMgr.h"
#include "plugProjectArvellU/TuffFixtures.h"
#include "plugProjectArvellU/determinism/FlatWorld.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/Triangle.h"
#include "sysVTU/ShapeModel.h"
#include "support/fnv1a.h"
#include "support/scene_run.h"

namespace tuff_scene {

namespace {

// Steers a field of tuffs after two circling captains and gives a digest for each tick. The
// constructor seeds the generator, builds the flat world and takes the tuffs' actions away, so
// that the tick alone sets where they head. A tick moves the captains, sets each tuff's speed,
// steps the tuff manager and hashes the tuffs and the generator.
constexpr float kDt = 1.0f / 60.0f;

}  // namespace

Scene::Scene(int tuffs) : mCount(tuffs) {
  Game::GameStat::clear();
  qstl::rng::srand(20260);
  qstl::rng::set_session(true);
  mWorld = new flat_world::World();
  mNavis = new Game::NaviMgr();
  mNavis->birth(0);
  mNavis->birth(1);
  mTuffs = flat_world::makeTuffs(mModels);
  for (int i = 0; i < mCount; ++i) {
    Game::Tuff* tuff = flat_world::birthWalking(*mTuffs);
    if (tuff == nullptr) break;
    tuff->changeShape(i % 3);
    tuff->changeHappa((i / 3) % 3);
    // The scene steers every tuff itself: no action runs.
    if (TuffAI::Action* action = tuff->getCurrAction()) action->cleanup();
    tuff->clearCurrAction();
    tuff->setPosition(Vector3f(static_cast<float>(i % 10) * 15.0f - 70.0f, 0.0f, static_cast<float>(i / 10) * 15.0f),
                      false);
  }
}

// Tuffs go before the models they point to. The world clears its own globals, the other two are
// cleared here.
Scene::~Scene() {
  delete mTuffs;
  for (SysShape::Model* model : mModels) delete model;
  delete mNavis;
  delete mWorld;
  Game::tuffMgr = nullptr;
  Game::naviMgr = nullptr;
  qstl::rng::set_session(false);
}

// With update false the tuffs are steered but the manager is not stepped; the digest is still
// made.
void Scene::tick(bool update) {
  ++mTick;
  mWorld->mUpdateMgr->update();
  qstl::rng::Counters before;
  qstl::rng::get_counters(&before);
  // The captains circle the field in opposite directions.
  for (int k = 0; k < 2; ++k) {
    // At 0.01 radians a tick a round takes about 628 ticks. The captains start on opposite sides,
    // near z 160 and z -160.
    const float angle = static_cast<float>(mTick) * 0.01f * (k == 0 ? 1.0f : -1.0f) + (k == 0 ? 0.0f : 3.1415927f);
    mNavis->getAt(k)->setPosition(Vector3f(160.0f * sinByTable(angle), 0.0f, 160.0f * cosByTable(angle)), false);
  }
  // Each tuff walks toward its captain, slower as it gets close.
  for (int i = 0; i < mTuffs->mMax; ++i) {
    if (!mTuffs->isLive(i)) continue;
    Game::Tuff& tuff = mTuffs->mArray[i];
    Vector3f to = mNavis->getAt(i % 2)->getPosition() - tuff.getPosition();
    to.y = 0.0f;
    const float distance = normalise(to);
    if (distance > 30.0f) {
      // Full speed beyond 120, 0.3 from there down to 30, and a stop at 30 or less: 150 gives 1.0,
      // 60 gives 0.3. The stop also covers a distance of zero, where there is no direction to use.
      tuff.setSpeed(distance > 120.0f ? 1.0f : 0.3f, to);
    } else {
      tuff.mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    }
  }
  if (update) {
    mTuffs->doAnimation();
    mTuffs->doEntry();
    mTuffs->doSimulation(kDt);
  }
  qstl::rng::Counters after;
  qstl::rng::get_counters(&after);
  mDraws = after.sim - before.sim;

  std::uint64_t hash = test_support::kFnv1a64Basis;
  hash = flat_world::mixTuffs(hash, *mTuffs);
  hash = flat_world::mix(hash, mDraws);
  hash = flat_world::mix(hash, qstl::rng::get_sim_state());
  mDigest = hash;
}

std::vector<std::uint64_t> run(int ticks) { return test_support::runScene<Scene>(ticks); }

}  // namespace tuff_scene
