// File: Game/Wtank.h
//
// The water kind of the Tank family (`Game::Wtank`, type 25): its breath
// is a water jet that hurts with `Game::InteractBubble`, splashes where
// the jet is cut and drools after it; its body wears the kind's texture
// on the model the kinds share. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Tank.h"
#include "efx/efxEnemyFamily.h"

namespace Game::Wtank {

constexpr int kType = 25;
// The kind's body texture, which the manager cannot run without.
inline constexpr const char* kTexturePath = "/enemy/data/Wtank/mizu_butadokkuri_main_s3tc.bti";
// The sounds of the attack's start and of every tick of the jet.
constexpr std::uint32_t kAttackSe = 22883;
constexpr std::uint32_t kBreathSe = 20650;

class Obj : public Tank::Obj {
 public:
  Obj();

  // The manager's texture over the shared model's first texture, then
  // the object's materials record it.
  void changeMaterial() override;
  int getEnemyTypeID() override { return kType; }

  void createEffect() override;
  void setupEffect() override;
  void startEffect() override;
  void finishEffect() override;
  void killEffect() override;
  void effectDrawOn() override;
  void effectDrawOff() override;
  bool interactBreath(Creature* creature) override;
  void setEffectCutDistance(float distance) override;
  void startAttackSe() override;
  void keepBreathSe() override;

  // The effects live in the object (the enemy heap runs no destructors).
  efx::TTankWat mJet;
  efx::TTankWatYodare mDrool;
  efx::TTankWat* mBreathEffect = nullptr;
};

class Mgr : public Tank::KindMgr<Obj> {
 public:
  Mgr(int objects, std::uint8_t modelType);
  int getEnemyTypeID() override { return kType; }
  // The body texture; without it the game stops.
  void loadTexData() override;
};

}  // namespace Game::Wtank
