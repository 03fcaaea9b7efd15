// File: tests/plugProjectGorvathU/determinism/SceneWorld.h
//
// The world the enemy scenes stand their families in: the flat floor, the
// time, the play data, the pellet lists and manager, a row of plant
// creatures 30 apart along x from the first one's place, one captain and,
// when given a text, the generators read from it. Every scene makes it
// and takes it down in the same order; a scene makes and removes its enemy
// managers in between (end() takes the world down before the scene's own
// last steps).
#pragma once

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Game/EnemyBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/GenObjects.h"
#include "Game/Generator.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/TimeMgr.h"
#include "Game/TuffMgr.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "sysCommonU/Stream.h"

namespace floor_world {

struct SceneWorld {
  struct PelletKind {
    int index;
    const char* name;
  };
  // A scene may stand on a floor of its own (given, the world owns it).
  explicit SceneWorld(std::initializer_list<PelletKind> pelletKinds, FloorMap* floor = nullptr) {
    map = floor != nullptr ? floor : new FloorMap();
    Game::mapMgr = map;
    time = new Game::TimeMgr();
    Game::timeMgr = time;
    play = new Game::PlayData();
    Game::playData = play;
    Game::PelletList::clear();
    for (const PelletKind& kind : pelletKinds) Game::PelletList::add(kind.index, kind.name);
    pellets = new Game::PelletMgr();
    Game::pelletMgr = pellets;
    pellets->setupResources();
  }
  // The creatures and the generators come after the scene's own managers
  // that they need (a honey manager, say).
  // The tufflet manager leaves room for `spare` more (tufflets the enemies
  // bring).
  void placeCreatures(int tuffCount, const Vector3f& firstTuff, const Vector3f& captainAt, int spare = 0) {
    tuffs = new Game::TuffMgr();
    tuffs->allocTuffs(tuffCount + spare);
    Game::tuffMgr = tuffs;
    for (int i = 0; i < tuffCount; ++i) {
      Game::Tuff* t = tuffs->birth();
      t->setPosition(Vector3f(firstTuff.x + 30.0f * static_cast<float>(i), firstTuff.y, firstTuff.z), false);
      t->setAlive(true);
    }
    navis = new Game::NaviMgr();
    Game::naviMgr = navis;
    captain = navis->birth(0);
    captain->setAlive(true);
    captain->setPosition(captainAt, false);
  }
  void readGenerators(const char* text) {
    Game::GenObjectFactory::createInstance();
    Game::GenObjectFactory::registerStandardKinds();
    generators = new Game::GeneratorMgr();
    std::vector<char> bytes(text, text + std::strlen(text));
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    stream.setTextMode();
    generators->read(stream);
  }
  void end() {
    if (generators != nullptr) {
      delete generators;
      Game::GenObjectFactory::deleteInstance();
    }
    delete navis;
    Game::naviMgr = nullptr;
    delete tuffs;
    Game::tuffMgr = nullptr;
    delete pellets;
    Game::pelletMgr = nullptr;
    Game::PelletList::clear();
    delete play;
    Game::playData = nullptr;
    delete time;
    Game::timeMgr = nullptr;
    delete map;
    Game::mapMgr = nullptr;
    *this = SceneWorld();
  }

  FloorMap* map = nullptr;
  Game::TimeMgr* time = nullptr;
  Game::PlayData* play = nullptr;
  Game::PelletMgr* pellets = nullptr;
  Game::TuffMgr* tuffs = nullptr;
  Game::NaviMgr* navis = nullptr;
  Game::Navi* captain = nullptr;
  Game::GeneratorMgr* generators = nullptr;

 private:
  SceneWorld() = default;
};

// An enemy's state name for a scene's trace; "-" for none.
inline const char* stateName(Game::EnemyBase* e) {
  return e != nullptr && e->mCurrentState != nullptr ? e->mCurrentState->mName : "-";
}

// The distance of two points on the floor plane.
inline float flat(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace floor_world
