// File: Game/Qurione.h
//
// The Qurione (enemy type 16): a small glowing flyer carrying an egg that
// flies its lane back and forth once a captain or a Tufflet is in view:
// it fades in at one of its two points, flies straight ahead bobbing over
// the ground for its flight's length, fades out, turns round and comes
// back along the parallel lane. It cannot be hurt; a tuff thrown into it
// in flight knocks it down: it drops its egg and floats up and vanishes.
// Also the settings a generator keeps for each placement
// (`Game::Qurione::Generator`), read and written with the generator file.
// Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "efx/efxEnemyFamily.h"

namespace SysShape {
class Joint;
}

namespace Game::Qurione {

// The placement's values as the Qurione receives them at birth: the
// length of one flight and the distance between its two lanes.
struct InitialSetting {
  float mFly = 200.0f;
  float mSlide = 30.0f;
};

constexpr int kType = 16;

namespace StateID {
constexpr int kStay = 0;
constexpr int kAppear = 1;
constexpr int kDisappear = 2;
constexpr int kMove = 3;
constexpr int kDrop = 4;
constexpr int kDead = 5;
constexpr int kCount = 6;
}  // namespace StateID

namespace Motion {
constexpr int kFly = 0;
constexpr int kKnockedDown = 1;
constexpr int kDeath = 2;
constexpr int kFadeIn = 3;
constexpr int kFadeOut = 4;
}  // namespace Motion

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mFlyHeight;    // fp01
    Parm<float> mBobSpeed;     // fp02
    Parm<float> mBobHeight;    // fp03
    Parm<float> mDeathSpeed;   // fp04
    Parm<float> mDeathTime;    // fp05
  };
  // A flying speed (fp06) that is not a positive number is refused and
  // the default kept, so that no flight is endless.
  void read(Stream& stream) override;
  ProperParms mProperParms;
};

class ProperAnimator : public EnemyAnimator {};

class FSM;

class Obj : public EnemyBase {
 public:
  Obj();
  ~Obj() override = default;

  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  void getShadowParam(ShadowParam& param) override;
  // Born with an egg hanging from its "water" joint.
  void birth(const Vector3f& position, float faceDir) override;
  void setInitialSetting(void* setting) override;
  void doUpdate() override;
  int getEnemyTypeID() override { return kType; }
  // A tuff thrown into it in flight knocks it down.
  bool flyCollisionCallback(Creature* source, float value, CollPart* part) override;
  void doEffectsSuspend() override;
  void doEffectsResume() override;
  virtual void setFSM(FSM* fsm);

  Parms::ProperParms& proper() { return static_cast<Parms*>(mParms)->mProperParms; }
  void resetTimer();
  bool isSomeoneNear();
  void flightStep();
  void fadeIn();
  void fadeOut();
  void setGlowStrength(float strength);
  void dropEgg();
  // Gone once off screen, or after fp05 on screen.
  void deathEnd();

  FSM* mFsm = nullptr;
  // The body the glow, the fades and the knock-down follow, bound at init
  // (null: the model lacks it, already reported).
  SysShape::Joint* mBodyJoint = nullptr;
  float mAlpha = 0.0f;
  float mFlyDistance = 200.0f;
  float mBobPhase = 0.0f;
  float mTimer = 0.0f;
  int mPointIndex = 0;
  Vector3f mPoints[2]{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
  Creature* mHeldEgg = nullptr;
  // The lane effects (part of the object: the enemy heap goes whole).
  efx::TQuriGlow mGlowEffect;
  efx::TQuriApp mAppearEffect;
  efx::TQuriDisap mDisappearEffect;
  ProperAnimator* mProperAnimator = nullptr;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override = default;
  void doAlloc(int count) override { mObjects = new Obj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override { init(new Parms()); }
  int getEnemyTypeID() override { return kType; }
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;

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

#define QSTL_QURIONE_STATE(Name, Id, Label)           \
  class Name : public State {                        \
   public:                                           \
    Name() : State(Id, Label) {}                     \
    void init(EnemyBase* enemy, void* arg) override; \
    void exec(EnemyBase* enemy) override;            \
    void cleanup(EnemyBase* enemy) override;         \
  };
QSTL_QURIONE_STATE(StateStay, StateID::kStay, "stay")
QSTL_QURIONE_STATE(StateAppear, StateID::kAppear, "appear")
QSTL_QURIONE_STATE(StateDisappear, StateID::kDisappear, "disappear")
QSTL_QURIONE_STATE(StateMove, StateID::kMove, "move")
QSTL_QURIONE_STATE(StateDrop, StateID::kDrop, "drop")
QSTL_QURIONE_STATE(StateDead, StateID::kDead, "dead")
#undef QSTL_QURIONE_STATE

// Version "0000": fly and slide. A flight distance that is not above 0 is
// refused at read and the default kept.
class Generator : public EnemyGeneratorBase {
 public:
  Generator() : EnemyGeneratorBase("クリオネジェネレータ") { mVersion.setID(makeFourCharId("0000")); }
  void write(Stream& stream) override;
  void read(Stream& stream) override;
  std::uint32_t getVersion() override { return makeFourCharId("0000"); }
  void* getInitialSetting() override { return &mSetting; }

  InitialSetting mSetting;
};

}  // namespace Game::Qurione
