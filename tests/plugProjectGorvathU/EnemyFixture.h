// File: tests/plugProjectGorvathU/EnemyFixture.h
//
// The world tests' System with an enemy framework around the probe
// family: the factory's table and the probe's configuration put back,
// the random source seeded, a flat map at a known height on demand, and a
// general manager that allocates one probe manager of a given size.
#pragma once

#include <gtest/gtest.h>

#include "Game/CellPyramid.h"
#include "Game/EnemyMgr.h"
#include "Game/MapMgr.h"
#include "TSM/ObjBase.h"
#include "TSSystem/TSGame.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "qstl/os/rng.h"

namespace enemy_test {

// A floor at kFloor everywhere and, when placed, a wall across x = mWallX
// (the sphere stays on its low side); the trace moves the sphere by the
// velocity, stops it on the floor and at the wall and reports both. It
// tells no floor or wall by the move's thresholds, so it checks instead
// that every move it traces carries the ones all creatures share.
struct FlatMap : public Game::MapMgr {
  static constexpr float kFloor = 20.0f;
  void getBoundBox2d(float[4]) override {}
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo& info, float dt) override {
    ++mTraces;
    if (!mToldThresholds &&
        (info.mWallThreshold != Game::kMoveWallThreshold || info.mFloorThreshold != Game::kMoveFloorThreshold)) {
      mToldThresholds = true;  // once a map
      ADD_FAILURE() << "a move traced with wall and floor thresholds " << info.mWallThreshold << " and "
                    << info.mFloorThreshold;
    }
    Sys::Sphere& s = *info.mMoveSphere;
    Vector3f& v = *info.mVelocity;
    s.mPosition += v * dt;
    if (s.mPosition.y - s.mRadius <= kFloor) {
      s.mPosition.y = kFloor + s.mRadius;
      if (v.y < 0.0f) v.y = 0.0f;
      info.mFloorTriangle = &mFloorTriangle;
      info.mFloorNormal = Vector3f(0.0f, 1.0f, 0.0f);
    }
    if (mWall && s.mPosition.x + s.mRadius >= mWallX) {
      s.mPosition.x = mWallX - s.mRadius;
      if (v.x > 0.0f) v.x = 0.0f;
      info.mWallTriangle = &mWallTriangle;
      info.mWallNormal = Vector3f(-1.0f, 0.0f, 0.0f);
    }
  }
  // The floor, a ledge (x at or past mLedgeX stands at mLedgeHeight) and
  // a hole (x within [mHoleMin, mHoleMax) has no floor: kNoFloor, as a map answers
  // where it has none), each
  // when placed.
  static constexpr float kNoFloor = -128000.0f;
  float getHeight(const Vector3f& at) override {
    if (mHole && at.x >= mHoleMin && at.x < mHoleMax) return kNoFloor;
    if (mLedge && at.x >= mLedgeX) return mLedgeHeight;
    return kFloor;
  }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}

  Sys::Triangle mFloorTriangle;
  Sys::Triangle mWallTriangle;
  bool mWall = false;
  float mWallX = 0.0f;
  bool mLedge = false;
  float mLedgeX = 0.0f;
  float mLedgeHeight = kFloor;
  bool mHole = false;
  float mHoleMin = 0.0f;
  float mHoleMax = 0.0f;
  int mTraces = 0;
  bool mToldThresholds = false;
};

class EnemyTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Probe::config() = Probe::Config();
    Probe::log().clear();
    Game::GeneralEnemyMgr::clearCreators();
    qstl::rng::srand(12345);
    // The section's sound-object list: enemies get their sound objects.
    if (TSM::ObjMgr::sInstance == nullptr) sounds_ = new TSM::ObjMgr();
    // The sound system's repeat guards, which the stone sounds go through.
    if (TSGame::SeMgr::sInstance == nullptr) guards_ = new TSGame::SeMgr();
  }
  void TearDown() override {
    if (general_ != nullptr) {
      general_->releaseHeap();
      delete general_;
    }
    Game::generalEnemyMgr = nullptr;
    // The enemies have left their cells; the pyramid's cells live on the
    // kit's heap, which goes with the world.
    Game::cellMgr = nullptr;
    delete pyramid_;
    pyramid_ = nullptr;
    delete map_;
    Game::mapMgr = nullptr;
    Game::GeneralEnemyMgr::clearCreators();
    Probe::log().clear();
    delete sounds_;
    sounds_ = nullptr;
    delete guards_;
    guards_ = nullptr;
    WorldTest::TearDown();
  }

  // The general manager (published), empty.
  Game::GeneralEnemyMgr* general() {
    if (general_ == nullptr) {
      general_ = new Game::GeneralEnemyMgr();
      Game::generalEnemyMgr = general_;
    }
    return general_;
  }
  // A probe manager of `count` objects of type 1, made by the factory.
  Probe::Mgr* makeProbes(int count) {
    Probe::install<1>();
    general()->addEnemyNum(1, static_cast<std::uint8_t>(count), nullptr);
    general()->allocateEnemys(0, -1);
    return static_cast<Probe::Mgr*>(general()->getEnemyMgr(1));
  }
  // A cell pyramid over the rectangle (published), kept until the enemies
  // are gone.
  Game::CellPyramid* cellPyramid(const float rect[4], float cellSize) {
    if (pyramid_ == nullptr) pyramid_ = new Game::CellPyramid();
    pyramid_->create(rect, cellSize);
    Game::cellMgr = pyramid_;
    return pyramid_;
  }
  FlatMap* flatMap() {
    if (map_ == nullptr) {
      map_ = new FlatMap();
      Game::mapMgr = map_;
      // The map's water manager finds no water models here.
      panics_.messages().clear();
    }
    return map_;
  }
  // A born and initialised enemy of the manager's type.
  Game::EnemyBase* bear(int birthType = 0, Vector3f position = Vector3f(10.0f, 20.0f, 30.0f), int type = 1) {
    Game::EnemyBirthArg arg;
    arg.mPosition = position;
    arg.mBirthType = static_cast<std::uint8_t>(birthType);
    Game::EnemyBase* enemy = general()->birth(type, arg);
    if (enemy != nullptr) enemy->init(nullptr);
    return enemy;
  }

  Game::GeneralEnemyMgr* general_ = nullptr;
  FlatMap* map_ = nullptr;
  Game::CellPyramid* pyramid_ = nullptr;
  TSM::ObjMgr* sounds_ = nullptr;
  TSGame::SeMgr* guards_ = nullptr;
};

}  // namespace enemy_test
