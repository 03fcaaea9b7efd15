// The map manager base: its route, its water and the per-frame update.
#include "Game/MapMgr.h"

#include "Game/Route.h"
#include "Game/SeaMgr.h"

namespace Game {

MapMgr* mapMgr = nullptr;

MapMgr::MapMgr() { mSeaMgr = new SeaMgr(); }

MapMgr::~MapMgr() {
  delete mSeaMgr;
  delete mRouteMgr;
  if (mapMgr == this) mapMgr = nullptr;
}

void MapMgr::update() {
  mTraceMoveCalls = 0;
  mTraceMoveSteps = 0;
  if (mSeaMgr != nullptr) mSeaMgr->update();
  updateAnimation();
}

WaterBox* MapMgr::findWater(const Sys::Sphere& sphere) {
  return mSeaMgr != nullptr ? mSeaMgr->findWater(sphere) : nullptr;
}

}  // namespace Game
