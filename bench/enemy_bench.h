// The enemy benchmarks' common steps: a family's small model and the
// manager that loads it, a manager made by the factory's signature, a
// birth at a place and heading, the count of a manager's live objects, the
// game's own random draw in [0, 1), the timed tick and the probe enemies
// each bench is timed beside.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Game/CellPyramid.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgr.h"
#include "Game/EnemyMgrBase.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "bench/game_kit.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "qstl/os/rng.h"
#include "sysVTU/ShapeAnimation.h"

namespace bench {

constexpr float kFrame = 1.0f / 60.0f;

// What a bench gives one family in place of its disc files: the joints of
// its model (where `translations` puts them when given, and at most one
// material), its motions (none: the manager keeps its own) and the body
// texture a manager with one takes.
struct Family {
  std::vector<std::string> joints;
  const char* material = nullptr;
  SysShape::AnimMgr* motions = nullptr;
  std::vector<std::array<float, 3>> translations = {};
  void* texture = nullptr;
};

// A family's manager with the bench's model, motions and texture; `F`
// names the family, set before the managers are allocated.
template <class Base, Family** F>
class BenchMgr : public Base {
 public:
  using Base::Base;
  using Base::loadModelData;
  void loadModelData() override {
    Base::loadModelData(floor_world::mountModelArchive((*F)->joints, (*F)->material, (*F)->translations));
  }
  void loadAnimData() override {
    if ((*F)->motions != nullptr) this->mAnimMgr = (*F)->motions;
  }
  void loadTexData() override {
    if constexpr (requires { this->mChangeTexture; }) this->mChangeTexture = (*F)->texture;
    if constexpr (requires { this->mBodyTexture; }) this->mBodyTexture = (*F)->texture;
  }
};

// An enemy that asks to be culled again as each attack ends (a Tank),
// kept as one in view.
template <class Obj>
class Seen : public Obj {
 public:
  void doUpdate() override {
    Obj::doUpdate();
    this->mFlagsA &= ~Game::EnemyFlagA::kCulling;
  }
};

// A family's manager whose objects are kept in view.
template <class Base, class Obj, Family** F>
class SeenMgr : public BenchMgr<Base, F> {
 public:
  using BenchMgr<Base, F>::BenchMgr;
  void doAlloc(int count) override { mSeen = new Seen<Obj>[count > 0 ? count : 1]; }
  Game::EnemyBase* doGetEnemy(int index) override { return &mSeen[index]; }
  Seen<Obj>* mSeen = nullptr;
};

// The flat floor and a wall across the field at x = 0 that stops what
// moves east into it.
struct WallMap : public floor_world::FloorMap {
  static constexpr float kWallX = 0.0f;
  void traceMove(MoveInfo& info, float dt) override {
    const float before = info.mMoveSphere->mPosition.x;
    FloorMap::traceMove(info, dt);
    Sys::Sphere& s = *info.mMoveSphere;
    if (before + s.mRadius <= kWallX && s.mPosition.x + s.mRadius > kWallX) {
      s.mPosition.x = kWallX - s.mRadius;
      if (info.mVelocity->x > 0.0f) info.mVelocity->x = 0.0f;
      info.mWallTriangle = &mWall;
      info.mWallNormal = Vector3f(-1.0f, 0.0f, 0.0f);
    }
  }
  Sys::Triangle mWall;
};

template <class M>
Game::EnemyMgrBase* make(int objects, std::uint8_t modelType) {
  return new M(objects, modelType);
}

inline float unit() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

// A random place along a field `width` across about the origin.
inline float across(float width) { return unit() * width - width / 2.0f; }

// `count` tuffs alive at random places on a square field `width` across,
// as the game's tuff manager.
inline Game::TuffMgr* scatterTuffs(int count, float width) {
  auto* tuffs = new Game::TuffMgr();
  tuffs->allocTuffs(count);
  Game::tuffMgr = tuffs;
  for (int i = 0; i < count; ++i) {
    Game::Tuff* t = tuffs->birth();
    t->setPosition(Vector3f(across(width), 0.0f, across(width)), false);
    t->setAlive(true);
  }
  return tuffs;
}

// An enemy born at `at` facing `faceDir` and set up, or null.
inline Game::EnemyBase* bear(Game::GeneralEnemyMgr* general, int type, const Vector3f& at, float faceDir) {
  Game::EnemyBirthArg arg;
  arg.mPosition = at;
  arg.mFaceDir = faceDir;
  Game::EnemyBase* e = general->birth(type, arg);
  if (e == nullptr) return nullptr;
  e->init(nullptr);
  return e;
}

// The manager's objects in use (none without a manager).
inline int live(Game::EnemyMgrBase* mgr) {
  int n = 0;
  for (int i = 0; mgr != nullptr && i < mgr->getMaxObjects(); ++i) {
    n += mgr->getEnemy(i)->isEvent(Game::EnemyFlagA::kInUse) ? 1 : 0;
  }
  return n;
}

// The game's cell pyramid over the 2,000-unit field, in cells of 100.
inline void fieldCells() {
  const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
  auto* cells = new Game::CellPyramid();
  cells->create(rect, 100.0f);
  Game::cellMgr = cells;
}

// The bench has no camera: every object of every manager is cleared of
// its culling flag before a tick.
inline void clearCulling(Game::GeneralEnemyMgr* general) {
  for (CNode* n = general->mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
    Game::EnemyMgrBase* m = static_cast<Game::EnemyMgrNode*>(n)->mMgr;
    for (int i = 0; i < m->getMaxObjects(); ++i) m->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
  }
}

// One tick of the general manager's animation, entry and simulation
// passes; its time in microseconds.
inline double timedTick(Game::GeneralEnemyMgr* general) {
  const auto start = std::chrono::steady_clock::now();
  general->doAnimation();
  general->doEntry();
  general->doSimulation(kFrame);
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// The probe families of the given types, logging nothing and never culled.
template <int... Types>
void installProbes() {
  Probe::config() = Probe::Config();
  Probe::config().mLogCalls = false;
  Probe::config().mNoCulling = true;
  (Probe::install<Types>(), ...);
}

struct ProbeKind {
  int type;
  int count;
};

// Each kind's count of probes born at random places on the 2,000-unit
// field; how many were born.
inline int bearProbes(Game::GeneralEnemyMgr* general, std::initializer_list<ProbeKind> kinds) {
  int probes = 0;
  for (const ProbeKind& k : kinds) {
    for (int i = 0; i < k.count; ++i) {
      const Vector3f at(-900.0f + 1800.0f * unit(), 0.0f, -900.0f + 1800.0f * unit());
      if (bear(general, k.type, at, 0.0f) != nullptr) ++probes;
    }
  }
  return probes;
}

// The three timing lines: with the bench's load, with it removed and with
// the probes in its place.
inline void printTimes(const char* load, double withLoad, double without, int probes, double withProbes) {
  std::printf("  %-18s%9.2f us/tick\n", load, withLoad);
  std::printf("  %-18s%9.2f us/tick\n", (std::string(load) + " removed").c_str(), without);
  std::printf("  %d probes        %9.2f us/tick\n", probes, withProbes);
}

}  // namespace bench
