// File: Game/Mar.h
//
// The Mar (`Game::Mar`, type 29): the Hanachirashi's balloon kin on the
// balloon blowers' base (Game/FusenBase.h). It blows a cone of plain wind
// from its joint "hana3", ten times stronger on the axis: captains inside
// are pushed, tufflets thrown up, and black tufflets keep their place. Its
// shadow is twice the Hanachirashi's. Game thread only.
#pragma once

#include <cstdint>

#include "Game/FusenBase.h"

namespace Game::Mar {

constexpr int kType = 29;

namespace StateID {
using namespace FusenBase::StateID;
}  // namespace StateID

namespace Motion {
using namespace FusenBase::Motion;
}  // namespace Motion

using FusenBase::kBlowDrop;
using FusenBase::kBlowHitStart;
using FusenBase::kBlowHitStep;
using FusenBase::kNeverLostHeight;

struct Parms : public FusenBase::Parms {
  Parms();
  ~Parms() override;
};

class ProperAnimator : public EnemyAnimator {};

class FSM;

class Obj : public FusenBase::Obj {
 public:
  Obj();
  ~Obj() override;

  int getEnemyTypeID() override { return kType; }
  float getDownSmokeScale() override { return 1.15f; }
  // The joint "mune".
  Vector3f getShadowCentre() override;
  // Plain wind: the tufflet is thrown and keeps its flower.
  bool blowTuff(Tuff* tuff, float damage, const Vector3f& push) override;
  // Past frame 45 of either death motion.
  bool isDeathShadowShrinking(float frame) override { return frame > 45.0f; }
  efx::TChaseMtx3& blowEffect() override { return mBlowEffect; }
  efx::TChasePosYRot2& blowHitEffect() override { return mBlowHitEffect; }

  efx::TFusenAirhit mBlowHitEffect;
  efx::TFusenAir mBlowEffect;
};

class Mgr : public FusenBase::Mgr {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override;
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }

  Obj* mObjects = nullptr;
};

// The twelve shared states.
class FSM : public FusenBase::FSM {
 public:
  void init(EnemyBase* enemy) override;
};

using FusenBase::State;
using FusenBase::StateAttack;
using FusenBase::StateChase;
using FusenBase::StateChaseInside;
using FusenBase::StateDead;
using FusenBase::StateFall;
using FusenBase::StateFlyFlick;
using FusenBase::StateGround;
using FusenBase::StateGroundFlick;
using FusenBase::StateLand;
using FusenBase::StateMove;
using FusenBase::StateTakeOff;
using FusenBase::StateWait;

}  // namespace Game::Mar
