// File: Game/Armor.h
//
// The Armor (`Game::Armor`, type 15): an armoured beetle that lies buried
// at its home until a captain or a tuff comes into sight or a built bridge
// lies near. It then surfaces, chases and bites captains and tuffs, eats
// the tuffs it catches, and with nothing in sight walks to the bridge it
// chose, climbs onto it and bites it away stage by stage. Beyond its
// territory or without work it walks home and buries itself again. Only
// its weak part "dmg1" takes hits, except while petrified. Game thread
// only.
#pragma once

#include <cstdint>

#include "Game/CollPart.h"
#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "efx/efxBase.h"

namespace efx {

// The bite's trail, following the jaw joint.
class TYoroiAttack : public TChaseMtx {
 public:
  explicit TYoroiAttack(const Matrix34* m = nullptr) : TChaseMtx(m, 492) {}
};
// Surfacing and burying, on the body joint.
struct TYoroiAp : TSimpleMtx2 {
  explicit TYoroiAp(const Matrix34* m = nullptr) : TSimpleMtx2(m, 490, 491) {}
};
struct TYoroiHd : TSimpleMtx2 {
  explicit TYoroiHd(const Matrix34* m = nullptr) : TSimpleMtx2(m, 494, 495) {}
};
// A bridge bite at the jaw; a tuff caught, where it was.
struct TYoroiEat : TSimple1 { TYoroiEat() : TSimple1(607) {} };
struct TYoroiAttackhit : TSimple1 { TYoroiAttackhit() : TSimple1(493) {} };

}  // namespace efx

namespace Game {

namespace ItemBridge {
class Item;
}

namespace Armor {

constexpr int kType = 15;

namespace StateID {
constexpr int kDead = 0;
constexpr int kStay = 1;
constexpr int kAppear = 2;
constexpr int kDive = 3;
constexpr int kMove = 4;
constexpr int kMoveSide = 5;
constexpr int kMoveCentre = 6;
constexpr int kMoveTop = 7;
constexpr int kGoHome = 8;
constexpr int kAttack1 = 9;
constexpr int kAttack2 = 10;
constexpr int kEat = 11;
constexpr int kFlick = 12;
constexpr int kFail = 13;
constexpr int kCount = 14;
}  // namespace StateID

namespace Motion {
constexpr int kDead = 0;
// Held still while buried; played while surfacing.
constexpr int kAppear = 1;
constexpr int kDive = 2;
// Every walk: the chase, the three bridge approaches and the way home.
constexpr int kMove = 3;
constexpr int kAttack1 = 4;
constexpr int kAttack2 = 5;
constexpr int kEat = 6;
constexpr int kFlick = 7;
constexpr int kFail = 8;
constexpr int kCarcass = 9;
}  // namespace Motion

constexpr float kMouthRadius = 25.0f;

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mWhiteTuff;     // fp01
    Parm<float> mBiteTime;      // fp11
    Parm<float> mBridgePower;   // fp12
  };
  Parms();
  ~Parms() override;
  void read(Stream& stream) override {
    EnemyParmsBase::read(stream);
    mProperParms.read(stream);
  }
  ProperParms mProperParms;
};

class ProperAnimator : public EnemyAnimator {};

class FSM;

class Obj : public EnemyBase {
 public:
  static constexpr const char* kFile = "plugProjectEskelinU/Armor";

  Obj();
  ~Obj() override;

  // The base's; the life gauge off and animated out of view; the bridge
  // still to be searched; buried (stay) with its pose built at once.
  void onInit(CreatureInitArg* arg) override;
  // The bite's trail stops with it.
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void setInitialSetting(void*) override {}
  void getShadowParam(ShadowParam& param) override;
  void doUpdate() override;
  // One mouth on "kamujnt", 25 across; the jaw and the body joint
  // "yoroimushi" are resolved here, a model without either is a fatal
  // report.
  void initMouthSlots() override;
  int getEnemyTypeID() override { return kType; }
  MouthSlots* getMouthSlots() override { return &mMouthSlots; }
  // Hurts only through "dmg1", or anywhere while petrified; true when it
  // hurt.
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  // fp36 through the damage rule; a hit that hurt squashes it (unless
  // petrified) and answers false, the armour answers true.
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override;
  // Stops and throws the creatures in its mouth free.
  void onStoneStart() override;
  void onStoneEnd() override;
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  float getDownSmokeScale() override { return 0.9f; }
  // Movies hide the bite's trail.
  void doEffectsSuspend() override { mEfxAttack.setDrawOff(); }
  void doEffectsResume() override { mEfxAttack.setDrawOn(); }
  virtual void setFSM(FSM* fsm);

  Parms* armorParms() const { return static_cast<Parms*>(parms()); }
  Parms::ProperParms& proper() const { return armorParms()->mProperParms; }

  // The bridge whose start lies nearest (x and z) within the territory,
  // built or not; a random lateral place on it (one draw, only when one
  // was chosen).
  void findBridge();
  // The chosen bridge has a built stage.
  bool hasBridge();
  // Where to walk onto the bridge: moveside, movecentre or movetop; sets
  // the side of the waiting point beside it.
  int chooseBridgeApproach();
  // One turn step toward the point (by fp08, at most fp28 degrees); the
  // angle difference before it.
  float turnToward(const Vector3f& point);
  // The horizontal target velocity along the face direction.
  void setWalkVelocity(float speed);
  // One step of each approach; whether it arrived.
  bool moveSideStep();
  bool moveCentreStep();
  bool moveTopStep();
  // A bite of fp12 into the chosen bridge.
  void breakBridge();
  // Swallows the tuffs its free mouth reaches.
  void biteTuffs();
  int countMouthCaught();
  float homeDistance();
  // The nearest captain or tuff in sight (fp13, fp12) or in reach (fp21,
  // fp20).
  Creature* inSight();
  Creature* inReach();
  // The change the state chose, at the motion's end.
  void transitAtEnd();
  void rumble(int id);
  void createAppearEffect();
  void createDiveEffect();
  void createBridgeBiteEffect();

  FSM* mFsm = nullptr;
  bool mSearchBridge = true;
  int mNextState = -1;
  float mAttackTimer = 0.0f;
  MouthSlots mMouthSlots;
  efx::TYoroiAttack mEfxAttack;
  ItemBridge::Item* mTargetBridge = nullptr;
  float mBridgeOffset = 0.0f;
  float mSideOffset = 0.0f;
  // The jaw's and the body's world matrices, found at set-up.
  const Matrix34* mJawMatrix = nullptr;
  const Matrix34* mBodyMatrix = nullptr;
  // Bridge bites sent and tuffs caught (counted beside the effects).
  int mBridgeBites = 0;
  int mCaught = 0;
  ProperAnimator* mProperAnimator = nullptr;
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

class FSM : public EnemyStateMachine {
 public:
  void init(EnemyBase* enemy) override;
};

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
};

#define GAME_ARMOR_STATE(Name, id, label)            \
  class Name : public State {                        \
   public:                                           \
    Name() : State(id, label) {}                     \
    void init(EnemyBase* enemy, void* arg) override; \
    void exec(EnemyBase* enemy) override;            \
    void cleanup(EnemyBase* enemy) override;         \
  };
GAME_ARMOR_STATE(StateDead, StateID::kDead, "dead")
GAME_ARMOR_STATE(StateStay, StateID::kStay, "stay")
GAME_ARMOR_STATE(StateAppear, StateID::kAppear, "appear")
GAME_ARMOR_STATE(StateDive, StateID::kDive, "dive")
GAME_ARMOR_STATE(StateMove, StateID::kMove, "move")
GAME_ARMOR_STATE(StateMoveSide, StateID::kMoveSide, "moveside")
GAME_ARMOR_STATE(StateMoveCentre, StateID::kMoveCentre, "movecentre")
GAME_ARMOR_STATE(StateMoveTop, StateID::kMoveTop, "movetop")
GAME_ARMOR_STATE(StateGoHome, StateID::kGoHome, "gohome")
GAME_ARMOR_STATE(StateAttack1, StateID::kAttack1, "attack1")
GAME_ARMOR_STATE(StateAttack2, StateID::kAttack2, "attack2")
GAME_ARMOR_STATE(StateEat, StateID::kEat, "eat")
GAME_ARMOR_STATE(StateFlick, StateID::kFlick, "flick")
GAME_ARMOR_STATE(StateFail, StateID::kFail, "fail")
#undef GAME_ARMOR_STATE

}  // namespace Armor
}  // namespace Game
