// File: Game/Ftank.h
//
// The fire kind of the Tank family (`Game::Ftank`, type 24): its breath
// is a flame that sets captains and tuffs on fire with
// `Game::InteractFire`, sparks where the flame is cut and leaves embers
// after it; its body wears the kind's texture on the model the kinds
// share. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Tank.h"
#include "efx/efxEnemyFamily.h"

namespace Game::Ftank {

constexpr int kType = Tank::kType;
// The kind's body texture, which the manager cannot run without.
inline constexpr const char* kTexturePath = "/enemy/data/Tank/fire_butadokkuri_main_s3tc.bti";
// The sounds of the attack's start and of every tick of the flame.
constexpr std::uint32_t kAttackSe = 0x583D;
constexpr std::uint32_t kBreathSe = 0x503C;

class Obj : public Tank::Obj {
 public:
  Obj();

  // The manager's texture over the shared model's first texture, then
  // the object's materials record it.
  void changeMaterial() override;
  int getEnemyTypeID() override { return kType; }

  void createEffect() override;
  // The flame, the inner flame and the embers follow the mouth joint.
  void setupEffect() override;
  // The flame with its sparks (its cut distance back at 1000) and the
  // inner flame.
  void startEffect() override;
  // The flame, its sparks and the inner flame fade; the embers start.
  void finishEffect() override;
  // Everything fades, the embers too.
  void killEffect() override;
  void effectDrawOn() override;
  void effectDrawOff() override;
  // Sets the creature on fire (the attack power); whether it took it.
  bool interactBreath(Creature* creature) override;
  // The flame's and the inner flame's particles are cut beyond it.
  void setEffectCutDistance(float distance) override;
  void startAttackSe() override;
  void keepBreathSe() override;

  // The effects live in the object (the enemy heap runs no destructors).
  efx::TTankFire mFire;
  efx::TTankFireYodare mDrool;
  efx::TTankFire* mFireEffect = nullptr;
};

class Mgr : public Tank::KindMgr<Obj> {
 public:
  Mgr(int objects, std::uint8_t modelType);
  int getEnemyTypeID() override { return kType; }
  // The body texture; without it, or with a header pointing outside its
  // file, the game stops.
  void loadTexData() override;
};

}  // namespace Game::Ftank
