// The work scene of the determinism check and the benchmark.
#include "plugProjectArvellU/determinism/WorkScene.h"

#include <cmath>
#include <string>

#include "Game/CellPyramid.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/Onyon.h"
#include "Game/Pathfinder.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/PlayData.h"
#include "Game/Route.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "Game/UpdateMgr.h"
#include "plugProjectArvellU/TuffFixtures.h"
#include "plugProjectArvellU/determinism/FlatWorld.h"
#include "qstl/os/rng.h"
#include "support/fnv1a.h"
#include "support/scene_run.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/Triangle.h"
#include "sysVTU/ShapeModel.h"

namespace work_scene {

namespace {

// One simulated second is 60 ticks whatever the real time taken, so the test's 1200 ticks play 20
// seconds.
constexpr float kDt = 1.0f / 60.0f;
const Vector3f kPelletAt(0.0f, 5.0f, 60.0f);
const Vector3f kEnemyAt(-120.0f, 0.0f, 40.0f);

}  // namespace

// An enemy that stands still and loses life to every hit it takes.
struct Dummy : public Game::Creature {
  Dummy() {
    mObjectTypeID = 2;
    setAlive(true);
    setCollisionActive(true);
  }
  Vector3f getPosition() override { return mPos; }
  void getBoundingSphere(Sys::Sphere& sphere) override {
    sphere.mPosition = mPos;
    sphere.mRadius = 12.0f;
  }
  float getFaceDir() override { return 0.0f; }
  void setVelocity(const Vector3f&) override {}
  Vector3f getVelocity() override { return Vector3f(0.0f, 0.0f, 0.0f); }
  // getPosition, the bounding sphere and the matrix all read mPos, so a position that is not
  // stored here would leave the enemy at the origin for them.
  void onSetPosition(const Vector3f& position) override { mPos = position; }
  void updateTrMatrix() override { mBaseTrMatrix.makeT(mPos); }
  void getVelocityAt(Vector3f&, Vector3f& out) override { out = Vector3f(0.0f, 0.0f, 0.0f); }
  int getEnemyTypeID() override { return 7; }
  // Only an InteractAttack counts: the cast gives null for other interactions, and these, like
  // hits on a dead enemy, are refused with false. Life is not clamped at zero. From 60, hits of 25
  // leave 35, 10 and then -15, and the third clears the alive flag.
  bool stimulate(Game::Interaction& interaction) override {
    auto* attack = dynamic_cast<Game::InteractAttack*>(&interaction);
    if (attack == nullptr || !isAlive()) return false;
    mLife -= attack->mDamage;
    if (mLife <= 0.0f) setAlive(false);
    return true;
  }
  Vector3f mPos{0.0f, 0.0f, 0.0f};
  float mLife = 60.0f;
};

// Builds the world from the bottom up: the generator is seeded before anything can draw from it,
// and the managers are published in their globals before the pellet, the enemy and the tuffs are
// made. Reordering steps that draw would change the digests.
Scene::Scene(int tuffs, int pelletCarriers) {
  Game::GameStat::clear();
  qstl::rng::srand(5454);
  qstl::rng::set_session(true);
  mGameSystem = new Game::GameSystem(nullptr);
  mGameSystem->init();
  Game::gameSystem = mGameSystem;
  mGameSystem->setFlag(Game::GameSystem::kPlayStarted);
  mWorld = new flat_world::World();
  mPlayData = new Game::PlayData();
  mPlayData->setBootContainer(1);
  Game::playData = mPlayData;

  // The route from the pellet to the red onyon.
  mRoute = flat_world::attachRoute(*mWorld,
                                   "5\n"
                                   "{ 0 1 1 0 0 60 40 }\n"
                                   "{ 1 2 0 2 0 0 260 40 }\n"
                                   "{ 2 2 1 3 150 0 400 40 }\n"
                                   "{ 3 2 2 4 300 0 400 40 }\n"
                                   "{ 4 1 3 450 0 400 40 }\n");
  mFinder = new Game::Pathfinder();
  mFinder->setup(8, mRoute);
  Game::pathfinder = mFinder;
  mSeeds = new Game::ItemTuffhead::Mgr();
  Game::ItemTuffhead::mgr = mSeeds;
  mNests = new Game::ItemOnyon::Mgr();
  Game::ItemOnyon::mgr = mNests;
  mRed = mNests->birth(0, 1);
  // The nest stands 50 past the last way point, which lies at (450, 0, 400); its nearest way point
  // is then set by hand to that one.
  mRed->setPosition(Vector3f(500.0f, 0.0f, 400.0f), false);
  mRed->mNearestWayPoint = mRoute->getWayPoint(4);

  // A red number pellet worth one seed at another colour's nest, two at
  // its own.
  mPelletConfig = new Game::PelletConfig();
  mPelletConfig->mParms.mTuffCountMin.mData = 1;
  mPelletConfig->mParms.mTuffCountMax.mData = 2;
  mPellet = new Game::Pellet();
  Game::PelletInitArg arg;
  mPellet->init(&arg);
  mPellet->mConfig = mPelletConfig;
  mPellet->mColour = 1;
  mPellet->mListKind = 0;
  mPellet->setAlive(true);
  mPellet->mMinCarry = 3;
  // Leaves room for every tuff placed on the pellet below: 4 carriers keep the limit at 6, 20
  // raise it to 20.
  mPellet->mMaxCarry = pelletCarriers > 6 ? pelletCarriers : 6;
  mPellet->mPRadius = 12.0f;
  mPellet->mHeight = 10.0f;
  mPellet->mBoundingRadius = 12.0f;
  mPellet->setPosition(kPelletAt, false);
  mPellet->updateCell();
  mEnemy = new Dummy();
  mEnemy->setPosition(kEnemyAt, false);
  mEnemy->updateCell();

  mTuffs = flat_world::makeTuffs(mModels);
  for (int i = 0; i < tuffs; ++i) {
    Game::Tuff* tuff = flat_world::birthWalking(*mTuffs);
    // Running out of tuffs ends the loop quietly, so the scene may hold fewer than were asked for.
    if (tuff == nullptr) break;
    tuff->changeShape(i % 4);
    if (i < pelletCarriers) {
      const int slot = mPellet->getFreeStickSlot();
      Vector3f at;
      mPellet->calcStickSlotGlobal(slot, at);
      // The slot's height is dropped because the tuffs stand on the floor at y 0.
      at.y = 0.0f;
      tuff->setPosition(at, false);
      TuffAI::ActTransportArg carry(mPellet);
      tuff->mBrain->start(4, &carry);
      continue;
    }
    // A ring round the pellet for the first half, round the enemy for
    // the rest, each just inside its search area.
    const bool nearPellet = i % 2 == 0;
    const Vector3f centre = nearPellet ? kPelletAt : kEnemyAt;
    const float radius = nearPellet ? 35.0f : 50.0f;
    // Each index turns 0.7 radians further. Tuff 0 is even, so it stands by the pellet at angle 0,
    // at (0, 0, 95); tuff 1 stands 50 from the enemy at angle 0.7.
    const float a = static_cast<float>(i) * 0.7f;
    tuff->setPosition(Vector3f(centre.x + radius * sinByTable(a), 0.0f, centre.z + radius * cosByTable(a)), false);
  }
}

// The tuffs go first, while the pellet, the enemy and their models still exist. The world outlives
// the pellet and the enemy because its pyramid must drop their legs before they are deleted, or it
// would keep pointers to freed creatures.
Scene::~Scene() {
  delete mTuffs;
  for (SysShape::Model* model : mModels) delete model;
  mWorld->mPyramid->removeLegs(*mEnemy);
  delete mEnemy;
  mWorld->mPyramid->removeLegs(*mPellet);
  delete mPellet;
  delete mPelletConfig;
  delete mNests;
  delete mSeeds;
  Game::pathfinder = nullptr;
  delete mFinder;
  // The map is deleted later, with the world, so it must let go of the route first.
  mWorld->mMap->mRouteMgr = nullptr;
  delete mRoute;
  delete mPlayData;
  delete mWorld;
  delete mGameSystem;
  Game::gameSystem = nullptr;
  Game::tuffMgr = nullptr;
  Game::playData = nullptr;
  Game::ItemOnyon::mgr = nullptr;
  Game::ItemTuffhead::mgr = nullptr;
  qstl::rng::set_session(false);
}

// Defined here because the header only declares Dummy and cannot read its members.
float Scene::enemyLife() const { return mEnemy->mLife; }

// Arrival is read from the pellet's alive flag alone, set in the constructor; the nest is not
// asked.
bool Scene::delivered() const { return !mPellet->isAlive(); }

void Scene::tick() {
  ++mTick;
  ++mGameSystem->mFrameCounter;
  mWorld->mUpdateMgr->update();
  qstl::rng::Counters before;
  // The counters are running totals, so the tick's draws are a difference: 100 before and 112
  // after give 12. Draws made outside the two readings are not in mDraws.
  qstl::rng::get_counters(&before);
  mTuffs->doAnimation();
  mTuffs->doEntry();
  mWorld->mPyramid->collisionPass();
  mTuffs->doSimulation(kDt);
  mPellet->doSimulation(kDt);
  // The pellet's frame (its machine) as its manager runs it.
  mPellet->doAnimation();
  mFinder->update();
  qstl::rng::Counters after;
  qstl::rng::get_counters(&after);
  mDraws = after.sim - before.sim;

  // The hash starts afresh each tick, so a digest describes one tick and not the run so far. The
  // order and the types of the mixed values are part of the result: adding, removing or moving one
  // changes the golden digests.
  std::uint64_t hash = test_support::kFnv1a64Basis;
  hash = flat_world::mix(hash, mTick);
  for (int i = 0; i < mTuffs->mMax; ++i) {
    // Empty slots add nothing, and live ones are taken in slot order.
    if (!mTuffs->isLive(i)) continue;
    Game::Tuff& tuff = mTuffs->mArray[i];
    hash = flat_world::mix(hash, tuff.mPosition);
    hash = flat_world::mix(hash, tuff.mColourKind);
    hash = flat_world::mix(hash, tuff.getStateID());
    hash = flat_world::mix(hash, tuff.getCurrActionID());
    // The qualified name calls Creature's own isAlive, not an override of it.
    hash = flat_world::mix(hash, tuff.Creature::isAlive());
  }
  hash = flat_world::mix(hash, mPellet->mPosition);
  hash = flat_world::mix(hash, mPellet->isAlive());
  hash = flat_world::mix(hash, mPellet->isLifted());
  hash = flat_world::mix(hash, mPellet->getTotalCarriers());
  hash = flat_world::mix(hash, mRed->mSeedsPending);
  hash = flat_world::mix(hash, mRed->getAnimationId());
  hash = flat_world::mix(hash, mSeeds->getChildCount());
  hash = flat_world::mix(hash, mEnemy->mLife);
  hash = flat_world::mix(hash, mDraws);
  // Tells apart ticks whose draw counts agree but whose generators have drifted.
  hash = flat_world::mix(hash, qstl::rng::get_sim_state());
  mDigest = hash;
}

std::vector<std::uint64_t> run(int ticks, std::vector<std::uint64_t>* draws) {
  return test_support::runScene<Scene>(ticks, draws);
}

}  // namespace work_scene
