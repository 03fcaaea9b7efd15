// The versus benchmarks' world: 100 tufflets walking on a flat map, 40
// probe enemies through the general enemy manager, the two nests and the
// section with seven yellow marbles (a third of them carried), both team
// marbles and ten flowers between the nests, three of them alive.
#pragma once

#include <cstdio>
#include <cstdint>

#include "Game/BaseItem.h"
#include "Game/EnemyMgr.h"
#include "Game/Pellet.h"
#include "Game/VsGameSection.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "plugProjectArvellU/determinism/TuffScene.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "sysVTU/System.h"

namespace bench {

class VersusWorld {
 public:
  static constexpr float kFrame = 1.0f / 30.0f;
  static constexpr int kEnemies = 40;
  static constexpr int kTuffs = 100;

  // Builds the world under `root`; false (with a message naming `program`)
  // when an enemy could not be born.
  bool build(QKRHeap* root, const char* program) {
    Probe::config().mLogCalls = false;
    Probe::config().mNoCulling = true;
    Probe::install<1>();
    mEnemies = new Game::GeneralEnemyMgr();
    Game::generalEnemyMgr = mEnemies;
    mEnemies->addEnemyNum(1, kEnemies, nullptr);
    mEnemies->allocateEnemys(0, 8 << 20);
    for (int i = 0; i < kEnemies; ++i) {
      Game::EnemyBirthArg arg;
      arg.mPosition = Vector3f(static_cast<float>(i % 8) * 40.0f - 140.0f, 0.0f, static_cast<float>(i / 8) * 40.0f);
      Game::EnemyBase* enemy = mEnemies->birth(1, arg);
      if (enemy == nullptr) {
        std::fprintf(stderr, "%s: enemy birth %d failed\n", program, i);
        return false;
      }
      enemy->init(nullptr);
    }

    Game::ItemOnyon::mgr = new Game::ItemOnyon::Mgr();
    Game::ItemOnyon::mgr->birth(Game::Onyon::kOnyon, 1)->mPosition = Vector3f(-300.0f, 0.0f, 0.0f);
    Game::ItemOnyon::mgr->birth(Game::Onyon::kOnyon, 0)->mPosition = Vector3f(300.0f, 0.0f, 0.0f);
    // A section reaches the system for its graphics context.
    if (sys == nullptr) sys = new System();
    QKRHeap* sectionParent = QKRExpHeap::create(4u << 20, root, false);
    mSection = new Game::VsGameSection(sectionParent, true, false);
    QKRHeap::makeCurrent(root);
    for (int i = 0; i < Game::VsGameSection::kYellowSlots; ++i) {
      Game::Pellet* yellow =
          lying(Vector3f(static_cast<float>(i) * 60.0f - 180.0f, 0.0f, 50.0f), Game::Pellet::kVsYellowMarble);
      yellow->mCarried = static_cast<std::uint8_t>(i % 3 == 0);
      yellow->mCarrierColour = static_cast<std::int16_t>(i % 2);
      mSection->mYellowMarbles[i] = yellow;
    }
    mSection->mRedMarble = lying(Vector3f(-100.0f, 0.0f, -40.0f), Game::Pellet::kVsRedMarble);
    mSection->mBlueMarble = lying(Vector3f(120.0f, 0.0f, -40.0f), Game::Pellet::kVsBlueMarble);
    mSection->mFlowerCount = Game::VsGameSection::kFlowerPool;
    for (int i = 0; i < Game::VsGameSection::kFlowerPool; ++i) {
      mSection->mFlowers[i] =
          lying(Vector3f(static_cast<float>(i) * 50.0f - 225.0f, 0.0f, -90.0f), Game::Pellet::kVsFlower);
      if (i >= 3) mSection->mFlowers[i]->kill(nullptr);
    }
    mSection->resetFlowerTimer();
    return true;
  }

  // The tick of the walkers and the enemies, without the section's counting.
  void tickWorld() {
    mScene.tick(true);
    mEnemies->doAnimation();
    mEnemies->doEntry();
    mEnemies->doSimulation(kFrame);
  }

  // The section's count ratio, balance and flower drop.
  void count() {
    mSection->updateCountRatio();
    mSection->updateBalance();
    mSection->updateFlowerDrop(kFrame);
  }

  Game::VsGameSection& section() { return *mSection; }

 private:
  static Game::Pellet* lying(const Vector3f& at, std::uint8_t kind) {
    auto* pellet = new Game::Pellet();
    pellet->mVsKind = kind;
    pellet->setAlive(true);
    pellet->setPosition(at, false);
    return pellet;
  }

  tuff_scene::Scene mScene{kTuffs};
  Game::GeneralEnemyMgr* mEnemies = nullptr;
  Game::VsGameSection* mSection = nullptr;
};

}  // namespace bench
