// File: Game/KumaVodizo.h
//
// The KumaVodizo (`Game::KumaVodizo`, type 35): a big walker that patrols
// the map's way-point net, turns toward the tuffs and captains it sees,
// bites them, shakes off clinging tuffs and dies into a carcass that
// grows back: after a while a life gauge shows over the carcass and fills,
// and when it is full the carcass goes and a KumaVodizo is born on the
// spot. It owns the node its KumaKovodizo cubs hang their own nodes under
// (`Game::VodizoRelation`); it never reads them. The LeafVodizo kind
// (Game/LeafVodizo.h) is built on its object, machine and parameters.
// Game thread only.
#pragma once

#include <cstdint>

#include "Game/CollPart.h"
#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/WalkSmokeEffect.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"

namespace Game {

class WayPoint;

// A node of a KumaVodizo's line of cubs: it holds the enemy it belongs
// to. It is made on the current kit heap, as its enemy is; destroying one
// does not unlink it (the enemy heap goes whole).
class VodizoRelation : public CNode, public QKRHeapObject {
 public:
  explicit VodizoRelation(Creature* owner) : CNode("VodizoRelation"), mOwner(owner) {}
  ~VodizoRelation() override = default;

  Creature* mOwner;
};

namespace KumaVodizo {

constexpr int kType = 35;

namespace StateID {
constexpr int kDead = 0;
constexpr int kRebirth = 1;
constexpr int kLost = 2;
constexpr int kAttack = 3;
constexpr int kFlick = 4;
constexpr int kTurn = 5;
constexpr int kTurnPath = 6;
constexpr int kWalk = 7;
constexpr int kWalkPath = 8;
constexpr int kCount = 9;
}  // namespace StateID

namespace Motion {
constexpr int kBite = 0;
constexpr int kDeath = 1;
constexpr int kShake = 2;
constexpr int kWalk = 3;
constexpr int kCarcass = 4;
constexpr int kLost = 5;
constexpr int kTurn = 6;
constexpr int kMissedBite = 7;
constexpr int kRebirth = 8;
}  // namespace Motion

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mPoisonDamage;  // fp01
    Parm<float> mGaugeDelay;    // fp11
    Parm<float> mReviveTime;    // fp12
  };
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
  Obj();
  ~Obj() override = default;

  void onInit(CreatureInitArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void getShadowParam(ShadowParam& param) override;
  void setInitialSetting(void*) override {}
  void doUpdate() override;
  void doUpdateCarcass() override;
  Vector3f getOffsetForMapCollision() override;
  void initMouthSlots() override;
  void initWalkSmokeEffect() override;
  WalkSmokeEffect::Mgr* getWalkSmokeEffectMgr() override { return &mWalkSmokeMgr; }
  int getEnemyTypeID() override { return kType; }
  MouthSlots* getMouthSlots() override { return &mMouthSlots; }
  void getLifeGaugeParam(LifeGaugeParam& param) override;
  // A hit without a collision part does a tenth.
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  bool onBecomeCarcass() override;
  float getDownSmokeScale() override { return 1.0f; }

  virtual void setFSM(FSM* fsm);
  // The node its cubs' nodes hang under (null for a kind without cubs).
  virtual VodizoRelation* getVodizoRelation() { return mRelation; }
  // The bite that hit nothing lands: a rumble and the down smoke under
  // the jaw.
  virtual void createImpactEffect();

  Parms* vodizoParms() { return static_cast<Parms*>(mParms); }
  void clearWayPoints();
  void findNearestWayPoint();
  void chooseNextWayPoint();
  void updateWayPoint();
  // The home point fp10 ahead of the facing.
  void moveHomeAhead();
  // 180 degrees for fp29 s after a sighting, else fp13.
  float getSearchAngle();
  // The nearest tuff or captain in sight, stored as the target; a sighting
  // restarts the wide search.
  Creature* findTarget();
  bool isTargetInReach(Creature* target, float angle, float range, float angleDeg);
  bool isTargetLost(Creature* target, float angle);
  // The signed angle from the facing to the point.
  float angleTo(const Vector3f& point);
  // One turning step toward the point (factor k, at most limitDeg).
  void turnToward(const Vector3f& point, float k, float limitDeg);
  // The walk and walkpath turn: fp08 and fp28, slow while finishing.
  void walkTurn(const Vector3f& point);
  void walkVelocity();
  // The state after a motion ended (the shake-off skipped in the flick,
  // the stored target point kept in the rebirth).
  int decideAfterMotion(bool shakeOff, bool keepTargetPoint);
  void bite();
  void shakeOff(float direction);

  FSM* mFsm = nullptr;
  WalkSmokeEffect::Mgr mWalkSmokeMgr;
  float mSearchTimer = 0.0f;
  float mPathTimer = 0.0f;
  int mNextState = -1;
  MouthSlots mMouthSlots;
  Vector3f mTargetPoint{0.0f, 0.0f, 0.0f};
  WayPoint* mCurrentWayPoint = nullptr;
  WayPoint* mPreviousWayPoint = nullptr;
  VodizoRelation* mRelation = nullptr;
  ProperAnimator* mProperAnimator = nullptr;

 protected:
  // A kind without cubs makes no relation node.
  explicit Obj(bool withRelation);
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override = default;
  void doAlloc(int count) override { mObjects = new Obj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override { init(new Parms()); }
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

class StateDead : public State {
 public:
  StateDead() : State(StateID::kDead, "dead") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateRebirth : public State {
 public:
  StateRebirth() : State(StateID::kRebirth, "rebirth") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateLost : public State {
 public:
  StateLost() : State(StateID::kLost, "lost") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateAttack : public State {
 public:
  StateAttack() : State(StateID::kAttack, "attack") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateFlick : public State {
 public:
  StateFlick() : State(StateID::kFlick, "flick") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateTurn : public State {
 public:
  StateTurn() : State(StateID::kTurn, "turn") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateTurnPath : public State {
 public:
  StateTurnPath() : State(StateID::kTurnPath, "turnpath") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateWalk : public State {
 public:
  StateWalk() : State(StateID::kWalk, "walk") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateWalkPath : public State {
 public:
  StateWalkPath() : State(StateID::kWalkPath, "walkpath") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

}  // namespace KumaVodizo

}  // namespace Game
