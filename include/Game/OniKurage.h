// File: Game/OniKurage.h
//
// The OniKurage (`Game::OniKurage`, type 72): the larger floating bag. It
// floats, wanders, chases and sucks up tuffs like the Kurage, and it also
// snatches captains below it into the two mouth slots on its "Proom"
// joint, pulls them in, drops to the floor with them and spits them out
// with a blast. A captain that gets free while the bag is stone kills it.
// Its joints and the "suck" part are looked up once when the manager sets
// its objects up. Game thread only.
#pragma once

#include <cstdint>

#include "Game/CollPart.h"
#include "Game/Kurage.h"
#include "Game/KurageKind.h"
#include "efx/efxEnemyFamily.h"

namespace SysShape {
struct Joint;
}

namespace Game {

class Creature;
class CollPart;

namespace OniKurage {

constexpr int kType = 72;

namespace StateID {
constexpr int kDead = 0;
constexpr int kWait = 1;
constexpr int kMove = 2;
constexpr int kChase = 3;
constexpr int kAttack = 4;
constexpr int kFall = 5;
constexpr int kDrop = 6;
constexpr int kLand = 7;
constexpr int kGround = 8;
constexpr int kTakeOff = 9;
constexpr int kFlyFlick = 10;
constexpr int kGroundFlick = 11;
constexpr int kCount = 12;
}  // namespace StateID

// The Kurage's motions; the drop plays the falling one.
namespace Motion = Kurage::Motion;

namespace Se {
constexpr std::uint32_t kFlying = 0x510B;
constexpr std::uint32_t kDamaged = 0x590C;
constexpr std::uint32_t kDrop = 0x5912;
constexpr std::uint32_t kBurst = 0x590A;
constexpr std::uint32_t kSucked = 0x282A;
// On the captain's own sound object: pulled in, let go.
constexpr int kNaviSettled = 0x815;
constexpr int kNaviReleased = 0x816;
}  // namespace Se

// The Kurage's block, ids, defaults and bounds alike.
struct Parms : public Kurage::Parms {};

class ProperAnimator : public EnemyAnimator {};

class FSM;

// The OniKurage's effect classes.
struct Effects {
  using Eye = efx::TKurageEye;
  using Hire = efx::TKurageHire;
  using Kira = efx::TKurageKira;
  using Sui = efx::TKurageSui;
  using Deadrun = efx::TKurageDeadrun;
  using Bomb = efx::TKurageBomb;
  using Flick = efx::TKurageFlick;
};

class Obj : public KurageBase::EffectObj<Effects> {
 public:
  static constexpr int kSlots = 2;

  Obj();
  ~Obj() override;

  // No captain held, then the base's.
  void onInit(CreatureInitArg* arg) override;
  // The mouth slots' spheres after the state's step.
  void afterStateStep() override { mMouthSlots.update(); }
  // The base's, then the releases.
  void doUpdateCommon() override;
  int getEnemyTypeID() override { return kType; }
  // The effects again; an airborne state or the drop restarts with the
  // ground flick while a captain is held, else with the take-off.
  void onStoneEnd() override;
  float getDownSmokeScale() override { return 0.85f; }
  // The Kurage's spot under "koshi1", with its own height and radius.
  void getShadowParam(ShadowParam& param) override;
  // Two upright slots of radius 1 on "Proom", 7.5 to either side.
  void initMouthSlots() override;
  MouthSlots* getMouthSlots() override { return &mMouthSlots; }

  // The joints and the "suck" part; a missing one is a fatal report on
  // its own line (called by the manager).
  void resolveParts();

  // Past frame 25 of the flick on the floor the captains are spat out.
  void onGroundFlickFrame() override;
  // Past frame 30 of the death the captains are spat out; past 65 the
  // hire's particles live shorter.
  void onDeadFrame(float frame) override;
  // The burst's sound, camera shake and rumble.
  void onDeadBurst() override;

  // The drawing on and off takes in the release puff.
  void effectDrawOff() override;
  void effectDrawOn() override;
  void createGepuEffect();

  // A captain or tuff below it, taken in the cell grid's order around it:
  // the first within the attackable range, else the nearest in sight;
  // none outside its territory.
  Creature* searchTarget(float height) override;
  bool isAttackable(float height, Creature* target) override;
  // Captains below within the attack hit range into free slots (no
  // draw); whether a captain is held.
  bool suckNavi(float height);
  // Each held slot one step toward its rest; arriving, the captain's
  // sound, a camera shake and a rumble.
  void settleNavi();
  bool isNaviSettled();
  bool hasNavi() const { return mHeldNavi[0] != nullptr || mHeldNavi[1] != nullptr; }
  // Each held slot one step toward its spit-out point; there the captain
  // is flicked and blown away.
  void ejectNavi(bool whileDying);
  // A slot that lost its creature: life 0 while stone, else the puff,
  // a camera shake, a rumble and the captain's sound.
  void checkReleasedNavi();

  MouthSlots mMouthSlots;
  Creature* mHeldNavi[kSlots] = {nullptr, nullptr};
  efx::TKurageGepu mGepu;
  SysShape::Joint* mRoomJoint = nullptr;
  // Release puffs made.
  int mGepus = 0;
  // Arrivals reported by settleNavi.
  int mSettles = 0;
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

// The shared states under the OniKurage's numbers.
#define QSTL_ONIKURAGE_STATE(Name, id)                    \
  class Name : public KurageBase::Name {                  \
   public:                                                \
    Name() : KurageBase::Name(id) {}                      \
  };
QSTL_ONIKURAGE_STATE(StateDead, StateID::kDead)
QSTL_ONIKURAGE_STATE(StateWait, StateID::kWait)
QSTL_ONIKURAGE_STATE(StateMove, StateID::kMove)
QSTL_ONIKURAGE_STATE(StateChase, StateID::kChase)
QSTL_ONIKURAGE_STATE(StateFall, StateID::kFall)
QSTL_ONIKURAGE_STATE(StateLand, StateID::kLand)
QSTL_ONIKURAGE_STATE(StateTakeOff, StateID::kTakeOff)
QSTL_ONIKURAGE_STATE(StateFlyFlick, StateID::kFlyFlick)
QSTL_ONIKURAGE_STATE(StateGroundFlick, StateID::kGroundFlick)
#undef QSTL_ONIKURAGE_STATE

// Its own: the suction that takes captains too, the drop with them, and
// the rest on the floor that ends in spitting them out.
#define QSTL_ONIKURAGE_OWN_STATE(Name, id, label)         \
  class Name : public State {                             \
   public:                                                \
    Name() : State(id, label) {}                          \
    void init(EnemyBase* enemy, void* arg) override;      \
    void exec(EnemyBase* enemy) override;                 \
    void cleanup(EnemyBase* enemy) override;              \
  };
QSTL_ONIKURAGE_OWN_STATE(StateAttack, StateID::kAttack, "attack")
QSTL_ONIKURAGE_OWN_STATE(StateDrop, StateID::kDrop, "drop")
QSTL_ONIKURAGE_OWN_STATE(StateGround, StateID::kGround, "ground")
#undef QSTL_ONIKURAGE_OWN_STATE

}  // namespace OniKurage

}  // namespace Game
