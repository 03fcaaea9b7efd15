// File: tests/plugProjectArvellU/CaveFloorFixture.h
//
// A game section (no display) with its game system and light manager, a
// cave of three floors over the standard units of CaveFixtures.h, and the
// standard three-room floor:
//   room 0 "square"   at cell (0, 0), direction 0;
//   room 1 "cap_conc" at cell (3, 0), direction 1 (x 340..510, z 0..170);
//   room 2 "cap_conc" at cell (0, 3), direction 0 (x 0..170, z 510..680);
// doors: 0.0 <-> 1.0 and 0.1 <-> 2.0.
#pragma once

#include <string>

#include "Game/BaseGameSection.h"
#include "Game/Cave/CaveInfo.h"
#include "Game/Cave/RandMapMgr.h"
#include "Game/GameLightMgr.h"
#include "Game/RoomMapMgr.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "plugProjectArvellU/CaveFixtures.h"
#include "plugProjectArvellU/WorldFixture.h"

namespace cave_test {

struct FloorSection : public Game::BaseGameSection {
  explicit FloorSection(QKRHeap* heap) : BaseGameSection(heap, false) {}
  bool doUpdate() override { return false; }
  void doDraw(Graphics&) override {}
};

// The floor's world without a test fixture, for fixtures of other worlds
// (the enemies' tests) that walk on it: call setUp after the kit's world
// is made and tearDown before it goes.
class CaveFloorWorld {
 public:
  void setUp() {
    previousHeap = QKRHeap::getCurrentHeap();
    sectionParent = QKRExpHeap::create(1u << 20, previousHeap, false);
    section = new FloorSection(sectionParent);
    QKRHeap::makeCurrent(previousHeap);
    section->mLightMgr = new Game::GameLightMgr();
    Game::gameSystem = new Game::GameSystem(section);
    Game::gameSystem->init();
    caveInfo = new Game::Cave::CaveInfo();
    caveInfo->mParms.mFloorMax.mValue = 3;
    floor = new Game::Cave::FloorInfo();
    floor->mParms.mFloorMin.mValue = 0;
    floor->mParms.mFloorMax.mValue = 2;
    caveInfo->addFloor(floor);
    generator = new Game::Cave::ScriptedRandMapMgr();
    Game::Cave::randMapMgr = generator;
  }
  void tearDown() {
    delete map;
    map = nullptr;
    Game::mapMgr = nullptr;
    delete Game::mapRoomCellMgr;
    Game::mapRoomCellMgr = nullptr;
    delete generator;
    delete caveInfo;
    delete Game::gameSystem;
    Game::gameSystem = nullptr;
    delete section->mLightMgr;
    delete section;
    QKRHeap::makeCurrent(previousHeap);
    sectionParent->destroy();
    Game::Cave::randMapMgr = nullptr;
  }

  void standardRooms() {
    generator->addRoom("square", 0, 0, 0, nullptr);
    generator->addRoom("cap_conc", 3, 0, 1, nullptr);
    generator->addRoom("cap_conc", 0, 3, 0, nullptr);
    generator->addLink(0, 0, 0, 1);
    generator->addLink(0, 1, 0, 2);
    generator->addLink(1, 0, 0, 0);
    generator->addLink(2, 0, 1, 0);
    generator->setStartPosition(0, Vector3f(170.0f, 5.0f, 170.0f));
    generator->setStartPosition(1, Vector3f(85.0f, 0.0f, 595.0f));
  }

  // The section's floor set-up up to the objects: build, room pyramid,
  // registration, merged collision.
  Game::RoomMapMgr* build(int floorIndex = 0) {
    map = new Game::RoomMapMgr(caveInfo);
    Game::mapMgr = map;
    map->createRandomMap(floorIndex, nullptr);
    float rect[4];
    map->getBoundBox2d(rect);
    Game::mapRoomCellMgr = new Game::CellPyramid();
    Game::mapRoomCellMgr->create(rect, 170.0f);
    map->registerRooms();
    map->createGlobalCollision();
    return map;
  }

  QKRHeap* previousHeap = nullptr;
  QKRExpHeap* sectionParent = nullptr;
  FloorSection* section = nullptr;
  Game::Cave::CaveInfo* caveInfo = nullptr;
  Game::Cave::FloorInfo* floor = nullptr;
  Game::Cave::ScriptedRandMapMgr* generator = nullptr;
  Game::RoomMapMgr* map = nullptr;
};

class CaveFloorTest : public world_test::WorldTest, public CaveFloorWorld {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    CaveFloorWorld::setUp();
  }
  void TearDown() override {
    CaveFloorWorld::tearDown();
    WorldTest::TearDown();
  }
};

}  // namespace cave_test
