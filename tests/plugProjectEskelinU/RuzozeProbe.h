// File: tests/plugProjectEskelinU/RuzozeProbe.h
//
// "RuzozeProbe", a test-only kind of the Ruzoze family (type 9): its nine
// kind operations write their names to a call log, and its hit drops the
// treasure it carries (first hit only) and then `Config::mPellets`
// 1-pellets and `Config::mHoney` nectar drops. Its manager makes the
// Ruzoze's parameter block and has no body texture. `RuzozeProbe::install`
// registers it with the factory. It needs only the game library, so the
// determinism programs use it too.
#pragma once

#include <string>
#include <vector>

#include "Game/EnemyMgr.h"
#include "Game/Ruzoze.h"

namespace RuzozeProbe {

struct Config {
  int mPellets = 3;
  int mHoney = 0;
};

inline Config& config() {
  static Config c;
  return c;
}

inline std::vector<std::string>& log() {
  static std::vector<std::string> entries;
  return entries;
}

class Obj : public Game::Ruzoze::Obj {
 public:
  void changeMaterial() override {}
  void createHitItems() override {
    log().push_back("createHitItems");
    dropTreasure();
    dropNumberPellets(1, config().mPellets);
    dropHoney(0, config().mHoney);
  }
  void initKind() override { log().push_back("initKind"); }
  void onAppearFinished() override { log().push_back("onAppearFinished"); }
  void onVanish() override { log().push_back("onVanish"); }
  void onMoveStart() override { log().push_back("onMoveStart"); }
  void kindEndMovie() override { log().push_back("kindEndMovie"); }
  void kindStartMovie() override { log().push_back("kindStartMovie"); }
  void onPressStart() override { log().push_back("onPressStart"); }
  void onPressKey() override { log().push_back("onPressKey"); }
};

class Mgr : public Game::Ruzoze::Mgr {
 public:
  using Game::Ruzoze::Mgr::Mgr;
  void doAlloc(int count) override { mObjs = new Obj[count > 0 ? count : 1]; }
  Game::EnemyBase* doGetEnemy(int index) override { return &mObjs[index]; }
  void createParms() override {
    mRuzozeParms = new Game::Ruzoze::Parms();
    init(mRuzozeParms);
  }
  void* getBodyTexture() override { return nullptr; }
  Obj* mObjs = nullptr;
  Game::Ruzoze::Parms* mRuzozeParms = nullptr;
};

inline Game::EnemyMgrBase* create(int objects, std::uint8_t modelType) { return new Mgr(objects, modelType); }

inline void install() { Game::GeneralEnemyMgr::setCreator(Game::Ruzoze::kType, &create); }

}  // namespace RuzozeProbe
