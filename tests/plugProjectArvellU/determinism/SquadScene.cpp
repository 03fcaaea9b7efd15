// The squad scene of the determinism check and the benchmark.
#include "plugProjectArvellU/determinism/SquadScene.h"

#include <cmath>

#include "Game/CellPyramid.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/TimeMgr.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/NaviState.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "Game/UpdateMgr.h"
#include "plugProjectArvellU/TuffFixtures.h"
#include "qstl/os/rng.h"
#include "support/fnv1a.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/Triangle.h"
#include "sysVTU/Controller.h"
#include "sysVTU/ShapeModel.h"

namespace squad_scene {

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

bool finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void Scene::script(int t, Controller& pad, std::uint32_t previous) {
  std::uint32_t held = 0;
  float x = 0.0f;
  float y = 0.0f;
  float cx = 0.0f;
  float cy = 0.0f;
  if (t < 60) y = 1.0f;
  if (t >= 60 && t < 75) held |= Game::Navi::kButtonB;
  if (t >= 75 && t <= 150) y = -1.0f;
  if (t >= 151 && t < 161) held |= Game::Navi::kButtonA;
  if (t == 200) held |= Game::Navi::kButtonX;
  if (t >= 240 && t < 255) held |= Game::Navi::kButtonB;
  if (t >= 300 && t <= 400) {
    const float a = static_cast<float>(t - 300) * 0.08f;
    cx = sinByTable(a) * 0.9f;
    cy = cosByTable(a) * 0.9f;
  }
  if (t == 450) held |= Game::Navi::kButtonY;
  pad.mButton.mButton = held;
  pad.mButton.mTrigger = held & ~previous;
  pad.mButton.mRelease = previous & ~held;
  pad.mMainStick.mX = x;
  pad.mMainStick.mY = y;
  pad.mSubStick.mX = cx;
  pad.mSubStick.mY = cy;
}

Scene::Scene(int tuffs, bool withGameSystem) {
  Game::GameStat::clear();
  qstl::rng::srand(20261);
  qstl::rng::set_session(true);
  if (withGameSystem) {
    mGameSystem = new Game::GameSystem(nullptr);
    mGameSystem->init();
    Game::gameSystem = mGameSystem;
    mGameSystem->setFlag(Game::GameSystem::kPlayStarted);
    // A later day: the first day's whistle split does not apply.
    if (mGameSystem->mTimeMgr != nullptr) mGameSystem->mTimeMgr->mDayCount = 1;
  }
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
  Game::naviMgr = mNavis;
  mPad = new Controller(-1);
  for (int k = 0; k < 2; ++k) {
    Game::Navi* navi = mNavis->birth(k);
    navi->init(nullptr);
    navi->setPosition(Vector3f(k == 0 ? 0.0f : 200.0f, 0.0f, k == 0 ? 0.0f : 50.0f), false);
    navi->mController = k == 0 ? mPad : nullptr;
  }
  mTuffs = new Game::TuffMgr();
  mTuffs->allocTuffs(Game::TuffMgr::kCapacity);
  Q3DModelData* body = tuff_test::loadTuffModel();
  for (int i = 0; i < mTuffs->mMax; ++i) {
    mModels.push_back(new SysShape::Model(body, 0x20000, 1));
    mTuffs->mArray[i].mModel = mModels.back();
  }
  Game::tuffMgr = mTuffs;
  for (int i = 0; i < tuffs; ++i) {
    Game::Tuff* tuff = mTuffs->birth();
    if (tuff == nullptr) break;
    Game::TuffInitArg arg(Game::TUFF_Walk, nullptr);
    tuff->init(&arg);
    tuff->changeShape(i % 3);
    tuff->changeHappa((i / 3) % 3);
    // Half of them start in the first captain's formation behind him; the
    // rest wait free ahead, where the first whistle calls them.
    const bool follows = i % 2 == 0;
    tuff->setPosition(Vector3f(static_cast<float>(i % 5) * 12.0f - 24.0f, 0.0f,
                               follows ? -40.0f - static_cast<float>(i / 5) * 12.0f
                                       : 225.0f + static_cast<float>(i / 5) * 12.0f),
                      false);
    if (follows) {
      tuff->mNavi = mNavis->getAt(0);
      TuffAI::ActFormationInitArg formation(mNavis->getAt(0), 0, 0);
      tuff->mBrain->start(0, &formation);
    }
  }
}

Scene::~Scene() {
  delete mTuffs;
  for (SysShape::Model* model : mModels) delete model;
  delete mNavis;
  delete mPad;
  delete mPyramid;
  delete mMap;
  delete mUpdateMgr;
  delete mMotions;
  delete mGameSystem;
  Game::gameSystem = nullptr;
  Game::tuffMgr = nullptr;
  Game::naviMgr = nullptr;
  Game::cellMgr = nullptr;
  Game::mapMgr = nullptr;
  Game::updateMgr = nullptr;
  qstl::rng::set_session(false);
}

void Scene::tick() {
  const std::uint32_t previous = mPad->mButton.mButton;
  script(mTick, *mPad, previous);
  ++mTick;
  if (mGameSystem != nullptr) ++mGameSystem->mFrameCounter;
  mUpdateMgr->update();
  qstl::rng::Counters before;
  qstl::rng::get_counters(&before);
  mNavis->doAnimation();
  mTuffs->doAnimation();
  mNavis->doEntry();
  mTuffs->doEntry();
  mPyramid->collisionPass();
  mNavis->doSimulation(kDt);
  mTuffs->doSimulation(kDt);
  qstl::rng::Counters after;
  qstl::rng::get_counters(&after);
  mDraws = after.sim - before.sim;

  std::uint64_t hash = test_support::kFnv1a64Basis;
  hash = mix(hash, mTick);
  for (int k = 0; k < 2; ++k) {
    Game::Navi* navi = mNavis->getAt(k);
    hash = mix(hash, navi->mNaviIndex);
    hash = mix(hash, navi->mPosition);
    hash = mix(hash, navi->mLife);
    hash = mix(hash, navi->Creature::isAlive());
    hash = mix(hash, navi->getStateID());
    hash = mix(hash, navi->mSprays);
  }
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

std::string Scene::invariants() const {
  for (int k = 0; k < 2; ++k) {
    Game::Navi* navi = mNavis->getAt(k);
    if (!finite(navi->mPosition) || !finite(navi->mVelocity)) return "captain NaN";
    if (navi->mPosition.y < -300.0f) return "captain below -300";
    if (navi->getStateID() < 0 || navi->getStateID() >= Game::NSID_StateCount) return "captain state id";
    Game::CPlate* plate = navi->mPlate;
    for (int s = 0; s < plate->mCapacity; ++s) {
      const bool used = s < plate->mUsedCount;
      if (used != (plate->mSlots[s].mTuff != nullptr)) return "plate slots not contiguous";
    }
  }
  for (int i = 0; i < mTuffs->mMax; ++i) {
    if (!mTuffs->isLive(i)) continue;
    Game::Tuff& tuff = mTuffs->mArray[i];
    if (!finite(tuff.mPosition) || !finite(tuff.mVelocity)) return "tuff NaN";
    if (tuff.mPosition.y < -300.0f) return "tuff below -300";
    const int state = tuff.getStateID();
    if (state < 0 || state >= Game::TUFF_StateCount || state == 29) return "tuff state id";
    if (tuff.getCurrActionID() == 0) {
      auto* formation = static_cast<TuffAI::ActFormation*>(tuff.getCurrAction());
      if (formation->mSlotID >= 0) {
        if (formation->mPlate == nullptr || !formation->mPlate->isValidSlot(formation->mSlotID)) return "slot invalid";
        if (formation->mPlate->mSlots[formation->mSlotID].mTuff != &tuff) return "slot does not point back";
      }
    }
  }
  return "";
}

std::vector<std::uint64_t> run(int ticks, std::vector<std::uint64_t>* draws) {
  std::vector<std::uint64_t> digests;
  Scene scene;
  for (int t = 0; t < ticks; ++t) {
    scene.tick();
    digests.push_back(scene.digest());
    if (draws != nullptr) draws->push_back(scene.mDraws);
  }
  return digests;
}

std::uint64_t fold(const std::vector<std::uint64_t>& digests) {
  std::uint64_t hash = test_support::kFnv1a64Basis;
  for (std::uint64_t d : digests) hash = mix(hash, d);
  return hash;
}

}  // namespace squad_scene
