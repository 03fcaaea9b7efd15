// File: Game/Catfish.h
//
// The Catfish (`Game::Catfish`, type 26): a kind of the Kovodizo family
// base with two mouths. It waits, turns, walks, bites and swallows tuffs,
// shakes them off, walks home and dies into a carcass as its base does,
// but a tuff landing on it only hurts it (it is never pressed flat), its
// shake-off jump lands with a splash or smoke of its own, and entering or
// leaving water makes no splash. Its parameters are the base's. Game
// thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyMgrBase.h"
#include "Game/KovodizoBase.h"

namespace Game::Catfish {

constexpr int kType = 26;
constexpr float kMouthRadius = 20.0f;
// The scale of its shake-off jump's landing.
constexpr float kLandingScale = 0.5f;

class Obj : public KovodizoBase::Obj {
 public:
  Obj() = default;
  ~Obj() override = default;

  // The base's, then its joint is "kosi".
  void onInit(CreatureInitArg* arg) override;
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  void getShadowParam(ShadowParam& param) override;
  void changeMaterial() override {}
  // Two mouths, on "kamu1" and "kamu2".
  void initMouthSlots() override;
  int getEnemyTypeID() override { return kType; }
  // Hurt, never pressed flat: the answer is false.
  bool pressCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override {
    return EnemyBase::hipdropCallback(source, damage, part);
  }
  // The shake-off jump's landing (at the flick's start, key 3 and end):
  // the landing splash or smoke once after a take-off.
  void onFlickSettle() override;
  // The take-off of the shake-off jump: in the air, sprays wait.
  void onFlickShake() override;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override;
  void doAlloc(int count) override { mObjects = new Obj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }

  Obj* mObjects = nullptr;
};

}  // namespace Game::Catfish
