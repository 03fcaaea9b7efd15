// File: tests/plugProjectEskelinU/StubBridge.h
//
// Bridges of built stages without a model, for the enemies that walk onto
// bridges and bite them: the set is the game's bridge manager while it
// stands. A stub bridge's finished stages have used up their building
// life, so a blow that restores a stage's full life (100) breaks it, as
// on a built bridge.
#pragma once

#include "Game/ItemBridge.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace enemy_test {

class StubBridges {
 public:
  StubBridges() : mMgr(new Game::ItemBridge::Mgr()) { Game::ItemBridge::mgr = mMgr; }
  ~StubBridges() {
    Game::ItemBridge::mgr = nullptr;
    delete mMgr;
  }
  StubBridges(const StubBridges&) = delete;
  StubBridges& operator=(const StubBridges&) = delete;

  // A short bridge at `at` running along `angle` with `stages` stages, the
  // first `built` of them finished.
  Game::ItemBridge::Item* add(const Vector3f& at, float angle = 0.0f, int stages = 3, int built = 3) {
    auto* bridge = new Game::ItemBridge::Item();
    bridge->mPosition = at;
    bridge->mAngle = angle;
    bridge->mStageCount = stages;
    bridge->mStage = built;
    bridge->mStageLife = static_cast<float*>(
        QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(float) * (stages > 0 ? stages : 1)), 4, nullptr));
    for (int i = 0; i < stages; ++i) bridge->mStageLife[i] = i < built ? 0.0f : 100.0f;
    bridge->setAlive(built < stages);
    mMgr->add(bridge);
    return bridge;
  }

  Game::ItemBridge::Mgr* mMgr;
};

}  // namespace enemy_test
