// File: Game/Hanachirashi.h
//
// The Hanachirashi (`Game::Hanachirashi`, type 55) on the balloon blowers'
// base (Game/FusenBase.h): its cone of petal wind from the joint "hana3"
// pushes captains, throws tufflets, and black tufflets lose their flower
// instead; when the last tufflet hit takes the blow it laughs, and attacks
// again while one is ahead. Game thread only.
#pragma once

#include <cstdint>

#include "Game/FusenBase.h"

namespace Game::Hanachirashi {

constexpr int kType = 55;

namespace StateID {
using namespace FusenBase::StateID;
constexpr int kLaugh = 12;
constexpr int kCount = 13;
}  // namespace StateID

namespace Motion {
using namespace FusenBase::Motion;
constexpr int kLaugh = 10;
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

  // No laugh chosen yet, then the base's.
  void onInit(CreatureInitArg* arg) override;
  int getEnemyTypeID() override { return kType; }
  // The airborne states, the laugh too, take off again.
  void onStoneEnd() override;
  float getDownSmokeScale() override { return 0.7f; }
  // Halfway between the joints "mune" and "head".
  Vector3f getShadowCentre() override;
  // Petal wind.
  bool blowTuff(Tuff* tuff, float damage, const Vector3f& push) override;
  // Past frame 45 of the flying death, 60 of the one on the floor.
  bool isDeathShadowShrinking(float frame) override;
  efx::TChaseMtx3& blowEffect() override { return mBlowEffect; }
  efx::TChasePosYRot2& blowHitEffect() override { return mBlowHitEffect; }
  // A blow a tufflet takes ends the attack in the laugh.
  void onAttackStart() override { mNextStateID = -1; }
  void blowFrame() override;
  int getAttackEndState() override { return mNextStateID < 0 ? StateID::kWait : mNextStateID; }

  std::int32_t mNextStateID = -1;
  efx::TFusenhAirhit mBlowHitEffect;
  efx::TFusenhAir mBlowEffect;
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

// The twelve shared states and the laugh.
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

class StateLaugh : public State {
 public:
  StateLaugh() : State(StateID::kLaugh, "laugh") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

}  // namespace Game::Hanachirashi
