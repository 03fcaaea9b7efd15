// File: Game/Kurage.h
//
// The Kurage (`Game::Kurage`, type 57) on the floating bags' base
// (Game/KurageBase.h): it hunts tuffs only, hums while it floats, and its
// joints and the "suck" part are looked up once when the manager sets its
// objects up. Game thread only.
#pragma once

#include <cstdint>

#include "Game/KurageBase.h"
#include "Game/KurageKind.h"
#include "efx/efxEnemyFamily.h"

namespace Game {

class Tuff;

namespace Kurage {

constexpr int kType = 57;

namespace StateID {
constexpr int kDead = 0;
constexpr int kWait = 1;
constexpr int kMove = 2;
constexpr int kChase = 3;
constexpr int kAttack = 4;
constexpr int kFall = 5;
constexpr int kLand = 6;
constexpr int kGround = 7;
constexpr int kTakeOff = 8;
constexpr int kFlyFlick = 9;
constexpr int kGroundFlick = 10;
constexpr int kCount = 11;
}  // namespace StateID

namespace Motion = KurageBase::Motion;

// The sounds it asks for.
namespace Se {
constexpr std::uint32_t kFlying = 0x50C7;
constexpr std::uint32_t kDamaged = 0x58C8;
constexpr std::uint32_t kFloat = 0x50CE;
constexpr std::uint32_t kSucked = 0x282A;
constexpr std::uint32_t kBurst = 0x58C6;
}  // namespace Se

struct Parms : public KurageBase::Parms {};

class ProperAnimator : public EnemyAnimator {};

class FSM;

// The Kurage's effect classes.
struct Effects {
  using Eye = efx::TNewkurageEye;
  using Hire = efx::TNewkurageHire;
  using Kira = efx::TNewkurageKira;
  using Sui = efx::TNewkurageSui;
  using Deadrun = efx::TNewkurageDeadrun;
  using Bomb = efx::TNewkurageBomb;
  using Flick = efx::TNewkurageFlick;
};

class Obj : public KurageBase::EffectObj<Effects> {
 public:
  Obj();
  ~Obj() override;

  int getEnemyTypeID() override { return kType; }
  // The effects again; an airborne state restarts with "takeoff".
  void onStoneEnd() override;
  float getDownSmokeScale() override { return 0.65f; }

  // The joints and the "suck" part of this object's model and collision;
  // a missing one is a fatal report naming it (called by the manager).
  void resolveParts();

  // Its hum while it floats.
  void onFloating() override { requestSound(Se::kFloat); }
  // Past frame 65 the hire's particles live shorter.
  void onDeadFrame(float frame) override;
  // The burst's sound and rumble.
  void onDeadBurst() override;
  // A tuff below it: the first within the attackable range, else the
  // nearest in sight; none outside its territory.
  Creature* searchTarget(float height) override;
  // Whether the tuff (or, without one, any tuff) is below it within the
  // attackable range.
  bool isAttackable(float height, Creature* tuff) override;

  void effectDrawOff() override;
  void effectDrawOn() override;
};

class Mgr : public KurageBase::KindMgr<Obj, Parms> {
 public:
  Mgr(int objects, std::uint8_t modelType);
  int getEnemyTypeID() override { return kType; }
};

class FSM : public KurageBase::FSM {
 public:
  void init(EnemyBase* enemy) override;
};

using KurageBase::State;

// The shared states under the Kurage's numbers.
#define QSTL_KURAGE_STATE(Name, id)                       \
  class Name : public KurageBase::Name {                  \
   public:                                                \
    Name() : KurageBase::Name(id) {}                      \
  };
QSTL_KURAGE_STATE(StateDead, StateID::kDead)
QSTL_KURAGE_STATE(StateWait, StateID::kWait)
QSTL_KURAGE_STATE(StateMove, StateID::kMove)
QSTL_KURAGE_STATE(StateChase, StateID::kChase)
QSTL_KURAGE_STATE(StateFall, StateID::kFall)
QSTL_KURAGE_STATE(StateLand, StateID::kLand)
QSTL_KURAGE_STATE(StateTakeOff, StateID::kTakeOff)
QSTL_KURAGE_STATE(StateFlyFlick, StateID::kFlyFlick)
QSTL_KURAGE_STATE(StateGroundFlick, StateID::kGroundFlick)
#undef QSTL_KURAGE_STATE

// The suction, and the rest on the floor.
class StateAttack : public State {
 public:
  StateAttack() : State(StateID::kAttack, "attack") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateGround : public State {
 public:
  StateGround() : State(StateID::kGround, "ground") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

}  // namespace Kurage

}  // namespace Game
