// File: Game/ElecHiba.h
//
// The ElecHiba (enemy type 22): an electric gate of two posts, placed as a
// pair by one birth 100 apart across the birth's facing, that after a
// wait shows a warning sign and then discharges an arc between them. The
// arc hurts every captain and Tufflet in it and pushes them away from the
// gate's plane. Damage to either post is booked on the leading post (the
// one whose pairing node holds the other's); when the leader's life runs
// out both posts break and stay standing broken. In versus play the gate
// takes no damage: Tufflets of the two teams' colours strike it to win it
// over, and its arc then carries fire or water. A post born alone has no
// partner and never discharges. Also here: the settings a generator
// keeps for each placement (`Game::ElecHiba::Generator`), read and written
// with the generator file. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "efx/efxEnemyFamily.h"

namespace Game::ElecHiba {

constexpr int kType = 22;
// The distance between the two posts of a pair.
constexpr float kPairDistance = 100.0f;

namespace StateID {
constexpr int kDead = 0;
constexpr int kWait = 1;
constexpr int kSign = 2;
constexpr int kAttack = 3;
constexpr int kCount = 4;
}  // namespace StateID

// What the arc carries.
namespace Element {
constexpr int kElectric = 0;
constexpr int kFire = 1;
constexpr int kWater = 2;
}  // namespace Element

// The placement's value as the posts receive it at birth.
struct InitialSetting {
  float mDistance = 100.0f;
};

// Version "0000": the distance; a distance that is not finite or not
// above 0 is refused with one report line and 100 kept.
class Generator : public EnemyGeneratorBase {
 public:
  Generator() : EnemyGeneratorBase("電撃ヒバジェネレータ") { mVersion.setID(makeFourCharId("0000")); }
  void write(Stream& stream) override;
  void read(Stream& stream) override;
  std::uint32_t getVersion() override { return makeFourCharId("0000"); }
  void* getInitialSetting() override { return &mSetting; }

  InitialSetting mSetting;
};

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    // Outside versus play.
    Parm<float> mWaitTime;       // fp02
    Parm<float> mSignTime;       // fp03
    // In versus play also the least wait.
    Parm<float> mDischargeTime;  // fp01
    Parm<float> mStopTime;       // fp04 (read, not used)
    Parm<float> mLodNear;        // fp90
    Parm<float> mLodMiddle;      // fp91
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
class Obj;

// A post's node in the pairing tree: the leader's node holds its
// partner's as its child.
struct TeamList : public CNode {
  TeamList() : CNode("TeamList") {}
  ~TeamList() override;
  Obj* mOwner = nullptr;
};

class Obj : public EnemyBase {
 public:
  Obj();
  ~Obj() override;

  // Both posts run it; the leader also starts its partner afresh.
  void onInit(CreatureInitArg* arg) override;
  void doSimulation(float) override {}
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  bool isLiving() override { return mIsIntact; }
  void getShadowParam(ShadowParam& param) override;
  // Takes the birth position as the pair's centre and leaves any pairing
  // of an earlier life.
  void birth(const Vector3f& position, float faceDir) override;
  // The placement's distance: a leader stands at side +1 and places its
  // partner at side -1, a post without a partner stands at side -1 (the
  // manager's birth then places both at 100).
  void setInitialSetting(void* setting) override;
  // Only a post with a partner runs the machine; it drives the other.
  void doUpdate() override;
  // Applies the damage booked on this post, by itself or by its partner.
  bool applyDamage() override;
  int getEnemyTypeID() override { return kType; }
  // At the midpoint of the posts, fp27 above it; none for a post
  // without a partner.
  void getLifeGaugeParam(LifeGaugeParam& param) override;
  // A captain (or no attacker) is refused. Otherwise taken (true): outside
  // versus play as damage on the leader, in versus play a Tufflet's
  // colour is counted and nothing hurts.
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  bool pressCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override;
  bool bombCallback(Creature* source, const Vector3f& direction, float damage) override;
  void recoverLife() override {}
  virtual void setFSM(FSM* fsm);

  // The other post of a leader (null for a partner and a lone post).
  Obj* getPartner();
  // The post that holds this one's damage: its parent's owner, or itself.
  Obj* getLeader();
  // Stands the post at centre + side x distance / 2 across its facing, on
  // the floor there.
  void placeAtSide(float distance, float side);
  void createEffectMgr();
  void startSignEffect();
  void startDischargeEffect();
  void fadeEffect();
  void updateEffectLod();
  // The arc to the partner at `other`: every living captain and Tufflet
  // within fp22 across the gate, from fp20 before this post to fp20 past
  // the other along it and within fp23 of its line (fp21 above this
  // post's base) is shocked and pushed to its own side of the gate (one
  // standing on the plane to the side the post faces), or burnt or soaked
  // by the element; the number reached.
  int checkArcHit(const Vector3f& other);
  void addLeaderDamage(float damage);
  // A versus hit of a Tufflet colour: 0 and 1 are counted; a hit in the
  // discharge starts its time again.
  void countVersusHit(int colour);
  // Fire when colour 1 struck more, water when colour 0 did; equal counts
  // keep the element.
  void chooseElement();
  bool isVersusReady();
  bool isVersusDischargeOver();
  void updateVersusFlag();
  void clearHitCounts();
  void setLodFromParms();
  // This post and, with one, its partner.
  void setBothFlag(std::uint32_t bit, bool on);
  void startBothMotion(int motion);
  Parms::ProperParms& elecParms() const { return static_cast<Parms*>(parms())->mProperParms; }

  FSM* mFsm = nullptr;
  bool mIsIntact = true;
  float mStateTimer = 0.0f;
  TeamList mTeamList;
  Vector3f mCentre{0.0f, 0.0f, 0.0f};
  // The leader's effects (null on the partner); they live in the object.
  efx::TDenkiHibaMgr* mEffectMgr = nullptr;
  bool mIsVersus = false;
  int mElement = Element::kElectric;
  int mHitsColour1 = 0;
  int mHitsColour0 = 0;
  efx::TDenkiHibaMgr mEffects;
  ProperAnimator* mProperAnimator = nullptr;
};

// Births the posts in pairs; objects that keep working through
// cut-scenes.
class Mgr : public EnemyMgrBaseAlwaysMovieActor {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override;
  // Two free posts linked as a pair, the first (the leader) returned; the
  // first alone when only one is free; null when none is.
  EnemyBase* birth(EnemyBirthArg& arg) override;
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }

  Obj* mObjects = nullptr;
};

class FSM : public EnemyStateMachine {
 public:
  void init(EnemyBase* enemy) override;
};

// Both posts broken.
class StateDead : public EnemyFSMState {
 public:
  StateDead() : EnemyFSMState(StateID::kDead, "dead") {}
  void init(EnemyBase* enemy, void* arg) override;
};

// The wait before the sign; its argument (a float, null for 0) is the
// time already waited.
class StateWait : public EnemyFSMState {
 public:
  StateWait() : EnemyFSMState(StateID::kWait, "wait") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateSign : public EnemyFSMState {
 public:
  StateSign() : EnemyFSMState(StateID::kSign, "sign") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateAttack : public EnemyFSMState {
 public:
  StateAttack() : EnemyFSMState(StateID::kAttack, "attack") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

}  // namespace Game::ElecHiba
