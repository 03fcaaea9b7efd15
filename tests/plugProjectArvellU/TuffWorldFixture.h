// File: tests/plugProjectArvellU/TuffWorldFixture.h
//
// A world (WorldTest with its game system) holding a tuff manager of 100
// tuffs, the walking motions, the captain manager and the effect
// manager, all put back after the test; `born` births a tuff through the
// manager the way the game does (birth, then init with the arguments).
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "Game/BirthMgr.h"
#include "Game/GameStat.h"
#include "Game/Navi.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "Game/TuffEffectSet.h"
#include "efx/TTfEffectMgr.h"
#include "plugProjectArvellU/TuffFixtures.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/q3d_model_writer.h"
#include "sysVTU/Controller.h"

namespace tuff_test {

class TuffWorldTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeGameSystem();
    Game::GameStat::clear();
    Game::DeathMgr::clear();
    motions_ = std::make_unique<MotionList>();
    tuffs_ = new Game::TuffMgr();
    tuffs_->allocTuffs(Game::TuffMgr::kCapacity);
    Game::tuffMgr = tuffs_;
    if (withModels()) {
      Q3DModelData* data = tuffModel();
      for (Q3DModelData*& kind : tuffs_->mColourModels) kind = data;
      tuffs_->createModelMgr(1);
    }
    efx::TTfEffectMgr::createInstance();
    Game::TuffMgr::sBirthMode = 0;
  }
  void TearDown() override {
    delete tuffs_;
    Game::tuffMgr = nullptr;
    delete Game::naviMgr;
    Game::naviMgr = nullptr;
    delete pad_;
    pad_ = nullptr;
    efx::TTfEffectMgr::deleteInstance();
    Game::playData = nullptr;
    Game::TuffMgr::sBirthMode = 0;
    motions_.reset();
    Game::GameStat::clear();
    Game::DeathMgr::clear();
    WorldTest::TearDown();
  }

  virtual bool withModels() { return true; }
  static Q3DModelData* tuffModel() { return loadTuffModel(); }

  Game::Tuff* born(int colour = 0, int state = -1, Game::Creature* follow = nullptr) {
    Game::Tuff* tuff = tuffs_->birth();
    if (tuff == nullptr) return nullptr;
    Game::TuffInitArg arg(state, follow);
    tuff->init(&arg);
    if (colour != 0 && follow == nullptr) tuff->changeShape(colour);
    return tuff;
  }
  // Captains 0 and 1, alive, with a controller stand-in each.
  Game::Navi* captain(int index, const Vector3f& at) {
    if (Game::naviMgr == nullptr) Game::naviMgr = new Game::NaviMgr();
    Game::Navi* navi = Game::naviMgr->getAt(index);
    if (navi == nullptr) navi = Game::naviMgr->birth(index);
    navi->setPosition(at, false);
    if (pad_ == nullptr) pad_ = new Controller(-1);
    navi->mController = pad_;
    return navi;
  }

  std::unique_ptr<MotionList> motions_;
  Game::TuffMgr* tuffs_ = nullptr;
  Controller* pad_ = nullptr;
};

}  // namespace tuff_test
