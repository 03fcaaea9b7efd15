// File: tests/plugProjectArvellU/determinism/FlatWorld.h
//
// What every scene of the creature determinism checks stands on: level
// ground at y = 0, a cell pyramid over ±2000 with cells of 100, the
// program-wide 3-slot update manager and the motion list, made and set as
// the game's globals by `World` and taken down by it; and the tuff
// manager filled to capacity, one body model a tuff.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Game/CellPyramid.h"
#include "Game/MapMgr.h"
#include "Game/Route.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "Game/UpdateMgr.h"
#include "plugProjectArvellU/TuffFixtures.h"
#include "support/fnv1a.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/Triangle.h"
#include "sysVTU/ShapeModel.h"

namespace flat_world {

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

// Each live tuff's position, colour, stage, state id and alive flag, in
// manager order.
inline std::uint64_t mixTuffs(std::uint64_t hash, Game::TuffMgr& tuffs) {
  for (int i = 0; i < tuffs.mMax; ++i) {
    if (!tuffs.isLive(i)) continue;
    Game::Tuff& tuff = tuffs.mArray[i];
    hash = mix(hash, tuff.mPosition);
    hash = mix(hash, tuff.mColourKind);
    hash = mix(hash, tuff.mHappa);
    hash = mix(hash, tuff.getStateID());
    hash = mix(hash, tuff.Creature::isAlive());
  }
  return hash;
}

struct World {
  World() {
    Game::updateMgr = mUpdateMgr;
    Game::mapMgr = mMap;
    const float rect[4] = {-2000.0f, -2000.0f, 2000.0f, 2000.0f};
    mPyramid->create(rect, 100.0f);
    Game::cellMgr = mPyramid;
  }
  ~World() {
    delete mPyramid;
    delete mMap;
    delete mUpdateMgr;
    delete mMotions;
    Game::cellMgr = nullptr;
    Game::mapMgr = nullptr;
    Game::updateMgr = nullptr;
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  tuff_test::MotionList* mMotions = new tuff_test::MotionList();
  Game::UpdateMgr* mUpdateMgr = new Game::UpdateMgr(3);
  FlatMap* mMap = new FlatMap();
  Game::CellPyramid* mPyramid = new Game::CellPyramid();
};

// A route read from its text (the way point count, then a line a way
// point: index, link count, links, position and radius), set as the
// world's map's.
inline Game::GameRouteMgr* attachRoute(World& world, std::string text) {
  auto* route = new Game::GameRouteMgr();
  RamStream stream(text.data(), static_cast<int>(text.size()));
  stream.setTextMode();
  route->read(stream);
  world.mMap->mRouteMgr = route;
  return route;
}

// A new tuff of the manager, walking; null when the manager is full.
inline Game::Tuff* birthWalking(Game::TuffMgr& tuffs) {
  Game::Tuff* tuff = tuffs.birth();
  if (tuff == nullptr) return nullptr;
  Game::TuffInitArg arg(Game::TUFF_Walk, nullptr);
  tuff->init(&arg);
  return tuff;
}

// The scene makes the models itself: the model manager's slot heaps switch
// heaps through the System, which the scene's own process has not.
inline Game::TuffMgr* makeTuffs(std::vector<SysShape::Model*>& models) {
  auto* tuffs = new Game::TuffMgr();
  tuffs->allocTuffs(Game::TuffMgr::kCapacity);
  Q3DModelData* body = tuff_test::loadTuffModel();
  for (int i = 0; i < tuffs->mMax; ++i) {
    models.push_back(new SysShape::Model(body, 0x20000, 1));
    tuffs->mArray[i].mModel = models.back();
  }
  Game::tuffMgr = tuffs;
  return tuffs;
}

}  // namespace flat_world
