// File: Game/Otakara.h
//
// The treasure runners (`Game::OtakaraBase`): small ground runners that
// keep away from tufflets and captains, run to the nearest free pellet in
// their territory and carry it off on their backs. Damage taken while
// carrying wears down the pellet's treasure life instead of their own;
// when it is used up the pellet drops. Tufflets that cling and hit make a
// runner stop and discharge its element around itself. The element kinds
// (fire 59, water 60, gas 61, electric 62) share one model and one motion
// set, each drawing with its own texture. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "efx/efxBase.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

class Pellet;

namespace OtakaraBase {

constexpr int kType = 59;
constexpr int kBombType = 93;
// Every kind sharing the model and motions, in the order they are asked.
inline constexpr int kKinds[] = {59, 60, 61, 62, 93};

namespace StateID {
constexpr int kDead = 0;
constexpr int kFlick = 1;
constexpr int kWait = 2;
constexpr int kMove = 3;
constexpr int kTurn = 4;
constexpr int kTake = 5;
constexpr int kItemWait = 6;
constexpr int kItemMove = 7;
constexpr int kItemTurn = 8;
constexpr int kItemFlick = 9;
constexpr int kItemDrop = 10;
constexpr int kBombWait = 11;
constexpr int kBombMove = 12;
constexpr int kBombTurn = 13;
constexpr int kCount = 14;
}  // namespace StateID

namespace Motion {
constexpr int kWait = 0;
constexpr int kMove = 1;
constexpr int kTurn = 2;
constexpr int kFlick = 3;
constexpr int kTake = 4;
constexpr int kItemWait = 5;
constexpr int kItemMove = 6;
constexpr int kItemTurn = 7;
constexpr int kItemFlick = 8;
constexpr int kItemDrop = 9;
constexpr int kDead = 10;
constexpr int kCarcass = 11;
}  // namespace Motion

// Sounds: the charge-up of an empty-handed flick, the running steps and
// the pellet's drop.
constexpr std::uint32_t kChargeSe = 0x50F2;
constexpr std::uint32_t kWalkSe = 0x58F0;
constexpr std::uint32_t kDropSe = 0x5967;
// A timer that has never run.
constexpr float kNeverTimer = 12800.0f;

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mTreasureLife;     // fp01
    Parm<float> mFlickTime;        // fp10
    Parm<float> mItemFlickTime;    // fp11
    Parm<float> mCatchTime;        // fp21
  };
  void read(Stream& stream) override {
    EnemyParmsBase::read(stream);
    mProperParms.read(stream);
  }
  ProperParms mProperParms;
};

class ProperAnimator : public EnemyAnimator {};

class FSM;
class Obj;

// The tufflets a runner flees from: alive, targetable and clinging
// neither to the runner nor to the pellet it carries.
struct ConditionNotStickClientAndItem : public EnemyFunc::Condition {
  ConditionNotStickClientAndItem(Obj* runner, Creature* item) : mRunner(runner), mItem(item) {}
  bool satisfy(Creature* creature) override;
  Obj* mRunner;
  Creature* mItem;
};

class Obj : public EnemyBase {
 public:
  Obj();

  // The base's; the fields reset, the charge effect bound, "wait".
  void onInit(CreatureInitArg* arg) override;
  // The pellet tossed, the charge faded, then the base's.
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void setInitialSetting(void*) override {}
  void getShadowParam(ShadowParam& param) override;
  void doUpdate() override;
  // The base's, then the discharge window's hits.
  void doUpdateCommon() override;
  // The base's, then the carried pellet placed on the back.
  void doAnimationCalc() override;
  void changeMaterial() override = 0;
  int getEnemyTypeID() override { return kType; }
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override;
  bool earthquakeCallback(Creature* source, float strength) override;
  bool bombCallback(Creature* source, const Vector3f& direction, float damage) override;
  void onStoneStart() override;
  void onStoneEnd() override;
  void onEarthquakeStart(float strength) override;
  void onEarthquakeEnd() override;
  void onFitStart() override;
  void onFitEnd() override;
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  float getDownSmokeScale() override { return 0.7f; }
  // Its sphere in the cell grid: fp33 empty-handed, wider with a pellet or
  // a bomb on its back.
  float getCellRadius() override { return mMapCollisionRadius; }
  void doEffectsSuspend() override { chargeEffectDrawOff(); }
  // The bomb runner's bomb comes with its showing after a drop.
  void doEffectsResume() override;
  virtual void setFSM(FSM* fsm);

  // The kind's element.
  virtual void attackTarget(Creature*) {}
  virtual void createChargeEffect() {}
  virtual void setupChargeEffect() {}
  virtual void startChargeEffect() {}
  virtual void fadeChargeEffect() {}
  virtual void createDischargeEffect() {}
  virtual void chargeEffectDrawOn() {}
  virtual void chargeEffectDrawOff() {}
  // The running steps every 3 s while no pellet is aimed at.
  virtual void updateWalkSound();
  virtual void playAttackSound() {}

  Parms::ProperParms& proper() const { return static_cast<Parms*>(parms())->mProperParms; }

  // Chooses the point to head for: a pellet when one may be sought,
  // else a flight point away from the nearest threat.
  bool findTarget(bool carrying);
  Pellet* findPellet();
  Vector3f getFleePosition(Creature* threat);
  bool isNearTarget();
  bool takeItem();
  bool releaseItem(bool toss);
  void resetCarry();
  // The scale of the drop effect for the current collision radius.
  float dropEffectScale() const;
  void createDropEffect();
  bool isTreasureBroken() const { return !(mTreasureLife > 0.0f); }
  void takeDamage(float damage);
  void attackArea();
  // Joints "otakara" and "center" and the collision part "body", found
  // when the manager sets its objects up; a missing one stops the load.
  void resolveParts();
  bool isBombRunner() { return getEnemyTypeID() == kBombType; }
  // The bomb runner's bomb from the Bomb manager, held on joint "otakara".
  void createBomb();
  // Disturbed, or a captain in sight.
  bool isBombAlerted();
  // After 1.5 s running the bomb's fuse is lit; whether the runner still
  // culls.
  bool updateBombFuse();
  Creature* searchBombTarget();
  void startSe(std::uint32_t id);
  // The point's angle from the face direction (signed).
  float angleTo(const Vector3f& point);
  // One turn step toward the point; the angle before the step.
  float turnToward(const Vector3f& point);
  float frameTime() const;

  FSM* mFsm = nullptr;
  ProperAnimator* mProperAnimator = nullptr;
  std::int32_t mNextState = -1;
  float mStateTimer = 0.0f;
  float mAttackTimer = kNeverTimer;
  float mWalkSoundTimer = 0.0f;
  bool mIsCharging = false;
  Vector3f mTargetPosition{0.0f, 0.0f, 0.0f};
  Pellet* mCarriedPellet = nullptr;
  float mTreasureLife = 0.0f;
  float mCatchTimer = kNeverTimer;
  float mCarryHeight = 0.0f;
  float mMapCollisionRadius = 0.0f;
  SysShape::Joint* mOtakaraJoint = nullptr;
  SysShape::Joint* mCenterJoint = nullptr;
  CollPart* mBodyPart = nullptr;
  // Drop effects made (counted beside the effects).
  int mDropEffects = 0;
};

// The kinds' shared manager: one model and motion set for all of them,
// whichever loads first; each kind has its own texture.
class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  void createParms() override { init(new Parms()); }
  SysShape::Model* createModel() override;
  // The base's, then each runner's joints and body part.
  void initObjects() override;
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  void loadAnimData() override;
  virtual void* getChangeTexture() { return mChangeTexture; }
  // Loads the kind's texture; a missing one, or one whose header points
  // outside the file, stops the game at the kind's line.
  void loadSkin(const char* path, const char* file);

  void* mChangeTexture = nullptr;
};

// Puts the kind's texture on the shared model's first texture entry and
// records it into the object's packets.
void applySkin(Obj* obj);

class FSM : public EnemyStateMachine {
 public:
  void init(EnemyBase* enemy) override;
};

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
};

#define OTAKARA_STATE(Class, Id, Name)               \
  class Class : public State {                       \
   public:                                           \
    Class() : State(StateID::Id, Name) {}            \
    void init(EnemyBase* enemy, void* arg) override; \
    void exec(EnemyBase* enemy) override;            \
    void cleanup(EnemyBase* enemy) override;         \
  };
OTAKARA_STATE(StateDead, kDead, "dead")
OTAKARA_STATE(StateFlick, kFlick, "flick")
OTAKARA_STATE(StateWait, kWait, "wait")
OTAKARA_STATE(StateMove, kMove, "move")
OTAKARA_STATE(StateTurn, kTurn, "turn")
OTAKARA_STATE(StateTake, kTake, "take")
OTAKARA_STATE(StateItemWait, kItemWait, "itemwait")
OTAKARA_STATE(StateItemMove, kItemMove, "itemmove")
OTAKARA_STATE(StateItemTurn, kItemTurn, "itemturn")
OTAKARA_STATE(StateItemFlick, kItemFlick, "itemflick")
OTAKARA_STATE(StateItemDrop, kItemDrop, "itemdrop")
OTAKARA_STATE(StateBombWait, kBombWait, "bombturn")
OTAKARA_STATE(StateBombMove, kBombMove, "bombflick")
OTAKARA_STATE(StateBombTurn, kBombTurn, "bombdrop")
#undef OTAKARA_STATE

}  // namespace OtakaraBase

// An element kind: its charge glow on joint "center", its one-shot
// discharge, the interaction its discharge sends and its attack sound.
template <int Type, typename Charge>
class OtakaraElementObj : public OtakaraBase::Obj {
 public:
  OtakaraElementObj(std::uint16_t chargeA, std::uint16_t chargeB, std::uint32_t attackSe)
      : mChargeEffect(nullptr, chargeA, chargeB), mAttackSe(attackSe) {
    createChargeEffect();
  }
  int getEnemyTypeID() override { return Type; }
  void changeMaterial() override { OtakaraBase::applySkin(this); }
  void setupChargeEffect() override {
    const Matrix34* m = mCenterJoint != nullptr ? mCenterJoint->getWorldMatrix() : nullptr;
    mChargeEffect.setMatrix(m);
  }
  void startChargeEffect() override { mChargeEffect.create(nullptr); }
  void fadeChargeEffect() override { mChargeEffect.fade(); }
  void chargeEffectDrawOn() override { mChargeEffect.setDrawOn(); }
  void chargeEffectDrawOff() override { mChargeEffect.setDrawOff(); }
  void playAttackSound() override { startSe(mAttackSe); }

  // The effect lives in the object (the enemy heap runs no destructors).
  Charge mChargeEffect;
  std::uint32_t mAttackSe;
  int mDischarges = 0;
};

#define OTAKARA_KIND(Name, Type, Charge)                                        \
  namespace Name {                                                                         \
  constexpr int kType = Type;                                                              \
  class Obj : public OtakaraElementObj<Type, Charge> {                                     \
   public:                                                                                 \
    Obj();                                                                                 \
    void createDischargeEffect() override;                                                 \
    void attackTarget(Creature* creature) override;                                        \
  };                                                                                       \
  class Mgr : public OtakaraBase::Mgr {                                                    \
   public:                                                                                 \
    Mgr(int objects, std::uint8_t modelType);                                              \
    int getEnemyTypeID() override { return kType; }                                       \
    void doAlloc(int count) override { mObjects = new Obj[count > 0 ? count : 1]; }        \
    EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }                 \
    void loadTexData() override;                                                           \
    Obj* mObjects = nullptr;                                                               \
  };                                                                                       \
  }

OTAKARA_KIND(ElecOtakara, 62, efx::TChaseMtxT2)
OTAKARA_KIND(GasOtakara, 61, efx::TChaseMtxT2)
OTAKARA_KIND(WaterOtakara, 60, efx::TChaseMtxT2)
OTAKARA_KIND(FireOtakara, 59, efx::TChaseMtxT2)
#undef OTAKARA_KIND

namespace Bomb {
class Obj;
}

// The bomb runner: it carries a bomb instead of a pellet, runs at tufflets
// and captains and lights the fuse; hits go to the bomb, never to itself.
namespace BombOtakara {
constexpr int kType = 93;
class Obj : public OtakaraBase::Obj {
 public:
  int getEnemyTypeID() override { return kType; }
  void changeMaterial() override { OtakaraBase::applySkin(this); }
  // With a live bomb: a petrified runner passes the hit to the bomb, any
  // other lights its fuse; true. Without one: nothing, false.
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override {
    return damageCallback(source, damage, part);
  }
  bool earthquakeCallback(Creature* source, float strength) override;
  bool bombCallback(Creature* source, const Vector3f&, float damage) override {
    return damageCallback(source, damage, nullptr);
  }
  // The running steps every 2.5 s.
  void updateWalkSound() override;
  // The held bomb while it lives.
  Bomb::Obj* liveBomb();
};
class Mgr : public OtakaraBase::Mgr {
 public:
  Mgr(int objects, std::uint8_t modelType);
  int getEnemyTypeID() override { return kType; }
  void doAlloc(int count) override { mObjects = new Obj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void loadTexData() override;
  Obj* mObjects = nullptr;
};
}  // namespace BombOtakara

namespace ElecOtakara {
// The electric push on a creature in the discharge: away from the runner
// by the search distance (none from its exact spot), and up by the search
// height for a tufflet only.
Vector3f knockBack(OtakaraBase::Obj* runner, Creature* creature);
}  // namespace ElecOtakara

}  // namespace Game
