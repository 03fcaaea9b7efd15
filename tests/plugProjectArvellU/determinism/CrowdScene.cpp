// The crowd scene of the world's determinism check and benchmark.
#include "plugProjectArvellU/determinism/CrowdScene.h"

#include <cstring>

#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/Creature.h"
#include "Game/UpdateMgr.h"
#include "Game/BaseGameSection.h"
#include "support/fnv1a.h"
#include "support/scene_run.h"

namespace crowd_scene {

namespace {

// Runs a crowd of walking spheres in which captains circle four points, tuffs trail the captains
// and enemies patrol smaller rounds. Each tick steers the walkers, updates their cells, then runs
// the collision pass, whose push is spent by the next tick's step. Walkers are stepped and hashed
// in creation order, so changing that order changes the digest. The managers are installed as
// globals, so a second crowd alive at the same time would replace them.
constexpr float kDt = 1.0f / 30.0f;

// A walking stand-in: position, velocity, a one-sphere tree at its
// position, the index it has in the scene.
struct Walker : public Game::Creature {
  Walker(int index, std::int16_t type, Vector3f position, float radius, Crowd& crowd)
      : mIndex(index), mPos(position), mRadius(radius), mCrowd(crowd) {
    mObjectTypeID = type;
    mCollisionBuffer.alloc(this, 8);
    mCollTree = new Game::CollTree();
    Sys::Sphere sphere(position, radius);
    mCollTree->createSingleSphere(nullptr, -1, sphere, nullptr);
    mCollTree->mPart->mCentre = position;
  }
  ~Walker() override { delete mCollTree; }

  Vector3f getPosition() override { return mPos; }
  void getBoundingSphere(Sys::Sphere& sphere) override {
    sphere.mPosition = mPos;
    sphere.mRadius = mRadius;
  }
  bool keepsTuffsLast() override { return mObjectTypeID == 0; }
  float getFaceDir() override { return 0.0f; }
  void setVelocity(const Vector3f& v) override { mVel = v; }
  Vector3f getVelocity() override { return mVel; }
  void onSetPosition(const Vector3f& p) override { mPos = p; }
  void updateTrMatrix() override { mBaseTrMatrix.setColumn(3, mPos); }
  void getVelocityAt(Vector3f&, Vector3f& out) override { out = mVel; }
  // Only the lower index records, so a pair is stored as (lower, higher) and not again from the
  // other side. A pair met twice in one tick is still appended twice.
  void collisionCallback(Game::CollEvent& event) override {
    const int other = static_cast<Walker*>(event.mCollidingCreature)->mIndex;
    if (mIndex < other) mCrowd.mResolved.emplace_back(mIndex, other);
  }

  // Toward the target at the speed, then the push of the last pass.
  void step(const Vector3f& target, float speed) {
    Vector3f want = target - mPos;
    want.y = 0.0f;
    const float distance = normalise(want);
    // Slows down over the last 5 units without a jump in pace, as 5 * 0.2 = 1: at distance 2 and
    // speed 120 the pace is 48.
    const float pace = distance < 5.0f ? distance * speed * 0.2f : speed;
    // Closes a quarter of the gap each tick: from rest toward 120 the velocity goes 30, then 52.5.
    mVel = mVel + (want * pace - mVel) * 0.25f;
    mPos = mPos + (mVel + mCollisionPush) * kDt;
    // The push counts for one step only; left in place, it would move the walker again next tick.
    mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
    // The collision sphere does not follow mPos by itself, so it is moved along here.
    mCollTree->mPart->mCentre = mPos;
  }

  int mIndex;
  Vector3f mPos;
  Vector3f mVel{0.0f, 0.0f, 0.0f};
  float mRadius;
  Crowd& mCrowd;
};

// The captains' rounds and the enemies' points.
const Vector3f kRound[] = {{-300, 0, -300}, {300, 0, -250}, {350, 0, 300}, {-250, 0, 350}};
constexpr int kRoundPoints = 4;

}  // namespace

// Captains, tuffs and enemies are created in this order, which makes mIndex equal to the position
// in mCreatures. steer() depends on it to find a tuff's captain and to number tuffs and enemies
// from 0.
Crowd::Crowd(int tuffs, int captains, int enemies) : mTuffs(tuffs), mCaptains(captains) {
  Game::reset_world_globals();
  mResolved.reserve(8192);
  mUpdateMgr = new Game::UpdateMgr(3);
  Game::updateMgr = mUpdateMgr;
  mPyramid = new Game::CellPyramid();
  const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
  mPyramid->create(rect, 108.0f);
  Game::cellMgr = mPyramid;
  int index = 0;
  for (int c = 0; c < captains; ++c) {
    mCreatures.push_back(new Walker(index++, 1, Vector3f(-100.0f + 200.0f * c, 0.0f, 0.0f), 12.0f, *this));
  }
  // Tuffs in a patch of 10 x 10 around the captains, 9 apart.
  for (int t = 0; t < tuffs; ++t) {
    // Tuff 23 starts at x -18, z 38. The spacing of 9 is less than two radii of at least 5, so
    // neighbours overlap from the start.
    const float x = -45.0f + 9.0f * static_cast<float>(t % 10);
    const float z = 20.0f + 9.0f * static_cast<float>(t / 10);
    mCreatures.push_back(new Walker(index++, 0, Vector3f(x, 0.0f, z), 5.0f + 0.1f * (t % 7), *this));
  }
  for (int e = 0; e < enemies; ++e) {
    const Vector3f start(-400.0f + 27.0f * static_cast<float>(e % 30), 0.0f,
                         -150.0f + 11.0f * static_cast<float>(e % 5) + 60.0f * static_cast<float>(e / 30));
    mCreatures.push_back(new Walker(index++, 2, start, 15.0f + static_cast<float>(e % 4) * 5.0f, *this));
  }
  for (Game::Creature* c : mCreatures) {
    c->init(nullptr);
    c->mMass = c->isNavi() ? 100.0f : (c->isTuff() ? 60.0f : 140.0f);
    c->updateCell();
  }
}

// Creatures are deleted while both managers still exist; the globals that pointed at the managers
// are reset last.
Crowd::~Crowd() {
  for (Game::Creature* c : mCreatures) delete c;
  mCreatures.clear();
  delete mPyramid;
  delete mUpdateMgr;
  Game::reset_world_globals();
}

void Crowd::tick() {
  steer();
  enterCells();
  pass();
}

void Crowd::steer() {
  ++mTick;
  mResolved.clear();
  mUpdateMgr->update();
  for (std::size_t i = 0; i < mCreatures.size(); ++i) {
    auto* w = static_cast<Walker*>(mCreatures[i]);
    if (w->isNavi()) {
      // A captain changes target every 90 ticks, 3 seconds, and the index staggers them: at tick
      // 200 captain 1 has leg (2 + 1) % 4 = 3.
      const int leg = (mTick / 90 + static_cast<int>(i)) % kRoundPoints;
      w->step(kRound[leg], 90.0f);
    } else if (w->isTuff()) {
      // Follow the captains in equal shares, each to its own place behind.
      const int t = w->mIndex - mCaptains;
      // With 100 tuffs and 2 captains, tuffs 0 to 49 follow captain 0 and the rest captain 1.
      // Captains come first in the list, so this is his position after this tick's move.
      auto* captain = static_cast<Walker*>(mCreatures[t * mCaptains / mTuffs]);
      const Vector3f place = captain->mPos + Vector3f(-20.0f + 8.0f * (t % 6), 0.0f, -20.0f + 8.0f * (t % 7));
      w->step(place, 120.0f);
    } else {
      const int e = w->mIndex - mCaptains - mTuffs;
      const int leg = (mTick / 150 + e) % kRoundPoints;
      // Scales the round by 0.3 to 0.88 depending on the enemy, so they spread over nested rounds.
      w->step(kRound[leg] * (0.3f + 0.02f * static_cast<float>(e % 30)), 60.0f);
    }
  }
}

void Crowd::enterCells() {
  for (Game::Creature* c : mCreatures) c->updateCell();
}

void Crowd::pass() { mPyramid->collisionPass(); }

long Crowd::checkCollisionCalls() const { return static_cast<long>(mPyramid->mPairTests); }

// The push left by the last pass is not hashed; it shows in the digest only after the next step
// has applied it.
std::uint64_t Crowd::digest() const {
  std::uint64_t hash = test_support::kFnv1a64Basis;
  for (Game::Creature* c : mCreatures) {
    const auto* w = static_cast<const Walker*>(c);
    const float values[6] = {w->mPos.x, w->mPos.y, w->mPos.z, w->mVel.x, w->mVel.y, w->mVel.z};
    hash = test_support::fnv1a64(hash, values, sizeof values);
  }
  const std::int32_t pass = mPyramid->mPassCount;
  return test_support::fnv1a64(hash, &pass, sizeof pass);
}

std::vector<std::uint64_t> run(int ticks) { return test_support::runScene<Crowd>(ticks); }

}  // namespace crowd_scene
