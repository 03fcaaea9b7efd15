// File: tests/plugProjectArvellU/ItemFixtures.h
//
// A world for the gates, obstacles and ways out: the game system (playing),
// the platform manager, a flat map with a route (way points near the
// origin, far along x and beyond a bridge's end) and a water box, the play
// data, the item records cleared, and stub models whose joints carry the
// names an item kind looks for. `hit` strikes an item the way a creature's
// attack reaches it; `key` is a key event of the item's animation.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "Game/BaseItem.h"
#include "Game/CutSceneRequest.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/PlatMgr.h"
#include "Game/PlayData.h"
#include "Game/Route.h"
#include "Game/SeaMgr.h"
#include "plugProjectArvellU/ItemModels.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/world_writers.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/PanicCapture.h"

namespace item_test {

// Flat ground at y = 0 with a sea manager of its own.
struct FlatItemMap : public Game::MapMgr {
  void getBoundBox2d(float rect[4]) override { rect[0] = rect[1] = rect[2] = rect[3] = 0.0f; }
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo&, float) override {}
  float getHeight(const Vector3f&) override { return 0.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
};

inline std::uint32_t code(const char* text) {
  FourCharId id;
  id.setText(text);
  return id.mId;
}

inline SysShape::KeyEvent key(int type = 0) {
  SysShape::KeyEvent event;
  event.mType = type;
  return event;
}

class ItemWorldTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    kit().insertDisc(test_support::water_files());
    makeGameSystem();
    Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
    Game::platMgr = new Game::PlatMgr();
    map_ = new FlatItemMap();
    Game::mapMgr = map_;
    map_->mSeaMgr = new Game::SeaMgr();
    // The water box far from where the items stand, unless a test moves it.
    water_ = new Game::AABBWaterBox();
    water_->create(Vector3f(900.0f, 0.0f, 900.0f), Vector3f(1100.0f, 50.0f, 1100.0f));
    map_->mSeaMgr->addWaterBox(water_);
    route_ = new Game::GameRouteMgr();
    const std::string text =
        test_support::route_text({{{3.0f, 0.0f, 4.0f}, 10.0f, {1, 2}}, {{400.0f, 0.0f, 0.0f}, 10.0f, {0}},
                                  {{0.0f, 0.0f, 90.0f}, 10.0f, {0}}});
    std::string copy = text;
    RamStream stream(copy.data(), static_cast<int>(copy.size()));
    stream.setTextMode();
    route_->read(stream);
    map_->mRouteMgr = route_;
    play_ = new Game::PlayData();
    Game::playData = play_;
    Game::cutSceneRequests().clear();
    Game::itemEffectLog().clear();
    Game::itemSystemSeLog().clear();
  }
  void TearDown() override {
    Game::playData = nullptr;
    delete play_;
    map_->mRouteMgr = nullptr;
    delete route_;
    delete map_->mSeaMgr;
    map_->mSeaMgr = nullptr;
    Game::mapMgr = nullptr;
    delete map_;
    delete Game::platMgr;
    Game::platMgr = nullptr;
    WorldTest::TearDown();
  }

  // A creature's attack as it reaches the item (through its stimulate).
  static bool hit(Game::BaseItem& item, float damage, Game::Creature* attacker = nullptr) {
    Game::InteractAttack attack(attacker, damage, nullptr);
    return item.stimulate(attack);
  }
  static Sys::Sphere sphere(const Vector3f& at, float radius) {
    Sys::Sphere s;
    s.mPosition = at;
    s.mRadius = radius;
    return s;
  }

  FlatItemMap* map_ = nullptr;
  Game::AABBWaterBox* water_ = nullptr;
  Game::GameRouteMgr* route_ = nullptr;
  Game::PlayData* play_ = nullptr;
};

}  // namespace item_test
