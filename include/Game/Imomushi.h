// File: Game/Imomushi.h
//
// The Imomushi (`Game::Imomushi`, type 65): a caterpillar that eats the
// fruit of fruit plants. It lies hidden in the ground at its home; when no
// tuff is near and a plant bearing fruit stands within its territory it
// comes out, crawls to the plant, climbs its stalk, sits on top and eats
// the fruit one by one. A shaken plant drops it, a dying one or the last
// fruit gone sends it off to another plant or back home, where it burrows
// again. While it clings its model follows the stalk by a frame of its
// own. In the picture book it only comes out and wanders round its home.
// Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "efx/efxEnemyFamily.h"

namespace Game {
namespace ItemPlant {
class Item;
}
}  // namespace Game

namespace Game::Imomushi {

constexpr int kType = 65;

namespace StateID {
constexpr int kDead = 0;
constexpr int kWait = 1;
constexpr int kFallDive = 2;
constexpr int kFallMove = 3;
constexpr int kStay = 4;
constexpr int kAppear = 5;
constexpr int kDive = 6;
constexpr int kMove = 7;
constexpr int kGoHome = 8;
constexpr int kAttack = 9;
constexpr int kClimb = 10;
constexpr int kZukanStay = 11;
constexpr int kZukanAppear = 12;
constexpr int kZukanMove = 13;
constexpr int kCount = 14;
}  // namespace StateID

namespace Motion {
constexpr int kDead = 0;
constexpr int kAppear = 1;
constexpr int kDive = 2;
constexpr int kMove = 3;
constexpr int kClimb = 4;
constexpr int kFallMove = 5;
constexpr int kFallDive = 6;
constexpr int kAttack = 7;
constexpr int kCarcass = 8;
}  // namespace Motion

// The most plants one search draws among; later qualifying ones are not
// considered.
constexpr int kMaxPlantCandidates = 32;

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mClimbSpeed;      // fp01
    Parm<float> mTopSpeed;        // fp02
    Parm<float> mEatTime;         // fp11
    Parm<float> mTranslateLimit;  // fp90
    Parm<float> mRotateFactor;    // fp91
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
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  bool isUnderground() override { return mUnderground; }
  void getShadowParam(ShadowParam& param) override;
  void setInitialSetting(void*) override {}
  void doUpdate() override;
  // The model's frame along the stalk (only while it clings).
  void doAnimationStick() override;
  // While it clings, the clinging frame at the (smoothed) position.
  void updateTrMatrix() override;
  // Along a stalk tube the velocity moves it along the tube.
  void doSimulationStick(float frameTime) override;
  int getEnemyTypeID() override { return kType; }
  // Shaken off the plant while it waits or eats on it.
  bool dropCallback(Creature* source) override;
  bool earthquakeCallback(Creature* source, float strength) override;
  void onStoneStart() override;
  void onStoneEnd() override;
  void onEarthquakeStart(float strength) override;
  void onEarthquakeEnd() override;
  void onFitStart() override;
  void onFitEnd() override;
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  float getDownSmokeScale() override { return 0.42f; }
  void onMovieBegin(bool actor) override;
  void onMovieEnd(bool actor) override;
  virtual void setFSM(FSM* fsm);

  Parms::ProperParms& proper() const { return static_cast<Parms*>(parms())->mProperParms; }
  // The head, waist and body joints of the model; a missing one is fatal.
  void setupJoints();
  // A plant alive and bearing fruit within the territory round home, drawn
  // among the first kMaxPlantCandidates found; null (and no draw) without.
  ItemPlant::Item* findFruitPlant();
  // Sticks to the target plant at the stalk part (ending the stick first).
  void startClimbSegment(CollPart* part);
  void setClimbVelocity();
  // One crawling step on the plant's top part.
  void crawlOnTop();
  // The eating key: the bite effect, and a fruit taken every fp11 s.
  void eatFruit();
  bool hasFruitTarget();
  bool isStuckToDead();
  // A new walk target in the picture book, round home; two draws.
  void chooseBookTarget();
  bool reachedBookTarget();
  void createSmoke();
  void fadeSmoke() { mEfxSmoke.fade(); }
  // The appear and burrow bursts at the "imomushi" joint.
  void createAppearEffect();
  void createDiveEffect();
  // The smoke again while it walks (after a stone, quake or fit).
  void resumeWalkSmoke();

  FSM* mFsm = nullptr;
  bool mUnderground = false;
  bool mSmoothing = false;
  bool mSmoothStarted = false;
  int mNextState = -1;
  float mTimer = 0.0f;
  Vector3f mClimbDir{0.0f, 1.0f, 0.0f};
  Vector3f mBodyFront{0.0f, 0.0f, 1.0f};
  Vector3f mBodyUp{0.0f, 1.0f, 0.0f};
  Vector3f mBookTarget{0.0f, 0.0f, 0.0f};
  float mClimbInvLength = 0.0f;
  float mSmoothXZ[2] = {0.0f, 0.0f};
  efx::TImoEat mEfxEat;
  efx::TImoSmoke mEfxSmoke;
  const Matrix34* mHeadMatrix = nullptr;
  const Matrix34* mWaistMatrix = nullptr;
  const Matrix34* mBodyMatrix = nullptr;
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
  // The base's, then each object's joints.
  void initObjects() override;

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

#define GAME_IMOMUSHI_STATE(Name, id, label)         \
  class Name : public State {                        \
   public:                                           \
    Name() : State(id, label) {}                     \
    void init(EnemyBase* enemy, void* arg) override; \
    void exec(EnemyBase* enemy) override;            \
    void cleanup(EnemyBase* enemy) override;         \
  };
GAME_IMOMUSHI_STATE(StateDead, StateID::kDead, "dead")
GAME_IMOMUSHI_STATE(StateWait, StateID::kWait, "wait")
GAME_IMOMUSHI_STATE(StateFallDive, StateID::kFallDive, "falldive")
GAME_IMOMUSHI_STATE(StateFallMove, StateID::kFallMove, "fallmove")
GAME_IMOMUSHI_STATE(StateStay, StateID::kStay, "stay")
GAME_IMOMUSHI_STATE(StateAppear, StateID::kAppear, "appear")
GAME_IMOMUSHI_STATE(StateDive, StateID::kDive, "dive")
GAME_IMOMUSHI_STATE(StateMove, StateID::kMove, "move")
GAME_IMOMUSHI_STATE(StateGoHome, StateID::kGoHome, "gohome")
GAME_IMOMUSHI_STATE(StateAttack, StateID::kAttack, "attack")
GAME_IMOMUSHI_STATE(StateClimb, StateID::kClimb, "climb")
GAME_IMOMUSHI_STATE(StateZukanStay, StateID::kZukanStay, "zukanstay")
GAME_IMOMUSHI_STATE(StateZukanAppear, StateID::kZukanAppear, "zukanappear")
GAME_IMOMUSHI_STATE(StateZukanMove, StateID::kZukanMove, "zukanmove")
#undef GAME_IMOMUSHI_STATE

}  // namespace Game::Imomushi
