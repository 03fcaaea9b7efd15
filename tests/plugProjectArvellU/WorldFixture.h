// File: tests/plugProjectArvellU/WorldFixture.h
//
// A System (SystemTest) with the world's globals put back before and after
// each test: the game system, its day clock, the update manager, the cell
// pyramids, the cell-manager parameters, the map manager, the path finder
// and the path contexts' route binding. `makeGameSystem` builds one the
// way the section does (constructor, publish, init).
#pragma once

#include <string>
#include <vector>

#include "Game/AIConstants.h"
#include "Game/CellPyramid.h"
#include "Game/DynCreature.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/Pathfinder.h"
#include "Game/MoviePlayer.h"
#include "Game/TimeMgr.h"
#include "Game/UpdateMgr.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/SystemFixture.h"

namespace world_test {

class WorldTest : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    resetGlobals();
  }
  void TearDown() override {
    delete Game::gameSystem;
    delete Game::CellMgrParms::sInstance;
    delete DynamicsParms::sInstance;
    delete Game::optimiseController;
    resetGlobals();
    SystemTest::TearDown();
  }

  Game::GameSystem* makeGameSystem(Game::BaseGameSection* section = nullptr) {
    Game::gameSystem = new Game::GameSystem(section);
    Game::gameSystem->init();
    return Game::gameSystem;
  }

  static void resetGlobals() {
    Game::gameSystem = nullptr;
    Game::timeMgr = nullptr;
    Game::updateMgr = nullptr;
    Game::cellMgr = nullptr;
    Game::platCellMgr = nullptr;
    Game::mapRoomCellMgr = nullptr;
    Game::moviePlayer = nullptr;
    Game::mapMgr = nullptr;
    Game::pathfinder = nullptr;
    // The path contexts' one route binding is program-wide.
    Game::PathfindContext::routeMgr = nullptr;
    Game::CellMgrParms::sInstance = nullptr;
    DynamicsParms::sInstance = nullptr;
    Game::optimiseController = nullptr;
    Game::aiConstants = nullptr;
    Game::dynParticleMgr = nullptr;
    SysShape::Model::resetViewCalcMode();
    q3dSys.reset();
  }
};

}  // namespace world_test
