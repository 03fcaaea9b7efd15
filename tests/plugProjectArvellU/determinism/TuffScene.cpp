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
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/Triangle.h"
#include "sysVTU/ShapeModel.h"
#include "support/fnv1a.h"

namespace tuff_scene {

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Level ground at y = 0 everywhere.
struct FlatMap : public Game::MapMgr {
  void getBoundBox2d(float rect[4]) override {
    rect[0] = rect[1] = -2000.0f;
    rect[2] = rect[3] = 2000.0f;
  }
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo& info, float dt) override {
    Vector3f& c = info.mMoveSphere->mPosition;
    Vector3f& v = *info.mVelocity;
    c += v * dt;
    if (c.y >= info.mMoveSphere->mRadius + 0.01f) return;
    c.y = info.mMoveSphere->mRadius;
    if (v.y < 0.0f) v.y = 0.0f;
    info.mFloorTriangle = &mTriangle;
    info.mFloorNormal = Vector3f(0.0f, 1.0f, 0.0f);
  }
  float getHeight(const Vector3f&) override { return 0.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
  Sys::Triangle mTriangle;
};

template <typename T>
std::uint64_t mix(std::uint64_t hash, const T& value) {
  return test_support::fnv1a64(hash, &value, sizeof value);
}

}  // namespace

Scene::Scene(int tuffs) : mCount(tuffs) {
  Game::GameStat::clear();
  qstl::rng::srand(20260);
  qstl::rng::set_session(true);
  mMotions = new tuff_test::MotionList();
  mUpdateMgr = new Game::UpdateMgr(3);
  Game::updateMgr = mUpdateMgr;
  mMap = new FlatMap();
  Game::mapMgr = mMap;
  const float rect[4] = {-2000.0f, -2000.0f, 2000.0f, 2000.0f};
  mPyramid = new Game::CellPyramid();
  mPyramid->create(rect, 100.0f);
  Game::cellMgr = mPyramid;
  mNavis = new Game::NaviMgr();
  mNavis->birth(0);
  mNavis->birth(1);
  mTuffs = new Game::TuffMgr();
  mTuffs->allocTuffs(Game::TuffMgr::kCapacity);
  // One model a tuff, made here (the model manager's slot heaps switch
  // heaps through the System, which the scene's own process has not).
  Q3DModelData* body = tuff_test::loadTuffModel();
  for (int i = 0; i < mTuffs->mMax; ++i) {
    mModels.push_back(new SysShape::Model(body, 0x20000, 1));
    mTuffs->mArray[i].mModel = mModels.back();
  }
  Game::tuffMgr = mTuffs;
  for (int i = 0; i < mCount; ++i) {
    Game::Tuff* tuff = mTuffs->birth();
    if (tuff == nullptr) break;
    Game::TuffInitArg arg(Game::TUFF_Walk, nullptr);
    tuff->init(&arg);
    tuff->changeShape(i % 3);
    tuff->changeHappa((i / 3) % 3);
    // The scene steers every tuff itself: no action runs.
    if (TuffAI::Action* action = tuff->getCurrAction()) action->cleanup();
    tuff->clearCurrAction();
    tuff->setPosition(Vector3f(static_cast<float>(i % 10) * 15.0f - 70.0f, 0.0f, static_cast<float>(i / 10) * 15.0f),
                      false);
  }
}

Scene::~Scene() {
  delete mTuffs;
  for (SysShape::Model* model : mModels) delete model;
  delete mNavis;
  delete mPyramid;
  delete mMap;
  delete mUpdateMgr;
  delete mMotions;
  Game::tuffMgr = nullptr;
  Game::naviMgr = nullptr;
  Game::cellMgr = nullptr;
  Game::mapMgr = nullptr;
  Game::updateMgr = nullptr;
  qstl::rng::set_session(false);
}

void Scene::tick(bool update) {
  ++mTick;
  mUpdateMgr->update();
  qstl::rng::Counters before;
  qstl::rng::get_counters(&before);
  // The captains circle the field in opposite directions.
  for (int k = 0; k < 2; ++k) {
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
  for (int i = 0; i < mTuffs->mMax; ++i) {
    if (!mTuffs->isLive(i)) continue;
    Game::Tuff& tuff = mTuffs->mArray[i];
    hash = mix(hash, tuff.mPosition);
    hash = mix(hash, tuff.mColourKind);
    hash = mix(hash, tuff.mHappa);
    hash = mix(hash, tuff.getStateID());
    hash = mix(hash, tuff.Creature::isAlive());
  }
  hash = mix(hash, mDraws);
  hash = mix(hash, qstl::rng::get_sim_state());
  mDigest = hash;
}

std::vector<std::uint64_t> run(int ticks) {
  std::vector<std::uint64_t> digests;
  Scene scene;
  for (int t = 0; t < ticks; ++t) {
    scene.tick();
    digests.push_back(scene.digest());
  }
  return digests;
}

std::uint64_t fold(const std::vector<std::uint64_t>& digests) {
  std::uint64_t hash = test_support::kFnv1a64Basis;
  for (std::uint64_t d : digests) hash = mix(hash, d);
  return hash;
}

}  // namespace tuff_scene
