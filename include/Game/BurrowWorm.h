// File: Game/BurrowWorm.h
//
// What the three burrowing worms (the Tobi `Game::Tobi`, type 14, and the
// two Ujinko, the female `Game::Ujia`, type 12, and the male
// `Game::Ujib`, type 13) share: a worm waits hidden in the ground at its
// home, comes out for a creature in sight or for a built stage of the
// bridge nearest its home, walks onto that bridge and bites its front
// stage away, goes home and dives back into the ground. The bridge is
// chosen once, on the first tick hidden after the birth. Each kind keeps
// its own object, parameters, manager and state machine, built from the
// shared states here and told apart by its `Kind`. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyBase.h"
#include "Game/EnemyStateMachine.h"

namespace Game {

namespace ItemBridge {
class Item;
}

namespace BurrowWorm {

// The states every worm has, with the same ids.
namespace StateID {
constexpr int kDead = 0;
constexpr int kPress = 1;
constexpr int kStay = 2;
constexpr int kAppear = 3;
constexpr int kDive = 4;
constexpr int kMove = 5;
constexpr int kMoveSide = 6;
constexpr int kMoveCentre = 7;
constexpr int kMoveTop = 8;
constexpr int kGoHome = 9;
}  // namespace StateID

// The motions every worm has, with the same numbers.
namespace Motion {
constexpr int kDead = 0;
constexpr int kPress = 1;
// Held still while hidden; played while coming out.
constexpr int kStay = 2;
constexpr int kDive = 3;
// Every walk: move, the three bridge approaches and the way home.
constexpr int kMove = 4;
}  // namespace Motion

// How a kind differs within the shared states.
struct Kind {
  // The source named in a fatal report of a missing joint.
  const char* file;
  // The joint that places the appear and dive effects.
  const char* effectJoint;
  // Life lost each tick in water, in the states that pay it.
  float waterDamage;
  // State ids of the flight, the bridge bite, the fight and the meal; -1
  // for a state the kind does not have.
  int fly;
  int attack1;
  int attack2;
  int eat;
  int attack1Motion;
  int attack2Motion;
  int eatMotion;
  // The walks look for prey and break off for it (not the Ujia).
  bool hunts;
  // A built bridge stage wakes it at once, whatever its appear delay (the
  // Ujia), and it comes out straight onto the bridge.
  bool wakesForBridge;
};

// The half width of a bridge's side lane beyond its edge.
constexpr float kSideMargin = 20.0f;

class Obj : public EnemyBase {
 public:
  explicit Obj(const Kind& kind);
  ~Obj() override;

  // The base's, then hidden at home (the stay state), the bridge still to
  // be searched, and one animation step.
  void onInit(CreatureInitArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void setInitialSetting(void*) override {}
  void doUpdate() override;
  bool isUnderground() override { return mUnderground; }
  // A tuff squashes it in a walking or attacking state (ids from 5 on but
  // the flight) unless it is petrified.
  bool pressCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override {
    return pressCallback(source, damage, part);
  }
  float getDownSmokeScale() override { return 0.35f; }
  // Stores the machine, runs its init and clears the current state.
  virtual void setFSM(EnemyStateMachine* fsm);

  // The damage one bite adds to the bridge's front stage.
  virtual float bridgePower() = 0;
  // The damage taken for each white tuff killed in the mouth.
  virtual float whiteTuffDamage() { return 0.0f; }
  // Low enough on life to take off (only the Tobi flies).
  virtual bool isTakeOffLife() { return false; }

  // The appear delay: in the picture book (trunc(r x 30) + 5 x creature
  // id) ticks kept in the high byte, else none.
  void resetAppearDelay();
  // Counts one tick in the low byte; over once it passes the high byte.
  bool isAppearDelayOver();
  void initBridgeSearch();
  // The bridge search, once after initBridgeSearch.
  void searchBridgeOnce();
  // The bridge whose start lies nearest (x and z) and nearer than the
  // territory; a random sideways offset on it (one draw).
  void searchBridge();
  bool hasBridgeStage();
  // Where to walk onto the bridge: moveside, movecentre or movetop; sets
  // the side of the waiting point beside it.
  int chooseBridgeApproach();
  // One step of each approach; whether it arrived.
  bool moveSideStep();
  bool moveCentreStep();
  bool moveTopStep();
  void breakBridge();
  // Pays the kind's water damage while it stands in water.
  void addWaterDamage();
  // The hits of this tick forgotten; at least 1 life.
  void clearAppearDamage();
  void createAppearEffect();
  void createDiveEffect();
  void createBiteEffect();
  void createEatEffect();

  // One turn step toward the point (by fp08, at most fp28 degrees).
  void turnToward(const Vector3f& point);
  // The horizontal target velocity along the face direction.
  void walkForward(float speed);
  // The signed angle from the face direction to the point.
  float angleTo(const Vector3f& point);
  float homeDistance();
  // The nearest captain or tuff within the half angle (degrees) and
  // range.
  Creature* search(float halfAngle, float range);
  // The world position of a named joint (a fatal report without it).
  Vector3f jointPosition(const char* name);
  const Matrix34* jointMatrix(const char* name);
  // Where the family machine goes when the motion ends.
  void transitAtEnd(int id);
  // The shadow under the "kosijnt" joint, 2.5 below it, reaching the depth
  // (50 during an earthquake).
  void setGroundShadow(ShadowParam& param, float depth, float radius);

  const Kind& mKind;
  EnemyStateMachine* mFsm = nullptr;
  bool mBridgeSearchPending = true;
  bool mUnderground = false;
  // High byte: the ticks to wait; low byte: the ticks counted.
  std::uint16_t mAppearDelay = 0;
  int mNextState = -1;
  ItemBridge::Item* mBridge = nullptr;
  float mBridgeOffset = 0.0f;
  float mSideOffset = 0.0f;
  // Effects and bites made (counted beside the effects).
  int mAppearEffects = 0;
  int mDiveEffects = 0;
  int mBiteEffects = 0;
  int mEatEffects = 0;
  int mBridgeBites = 0;
};

// The shared states. A kind registers them with its own ids where they
// differ (the bite, the fight and the meal).
class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
};

// Dead and press: the motion plays out, then the worm is gone. Zeroing
// life is the kind's choice (the Tobi's dead and every press zero it; the
// Ujinko's dead keeps what life was left).
class StateDead : public State {
 public:
  StateDead(int id, const char* name, int motion, bool zeroLife)
      : State(id, name), mMotion(motion), mZeroLife(zeroLife) {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  int mMotion;
  bool mZeroLife;
};

class StateStay : public State {
 public:
  StateStay() : State(StateID::kStay, "stay") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateAppear : public State {
 public:
  StateAppear() : State(StateID::kAppear, "appear") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateDive : public State {
 public:
  StateDive() : State(StateID::kDive, "dive") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

// The hunting kinds' move: after prey in sight, onto the bridge without
// it, home with neither.
class StateMove : public State {
 public:
  StateMove() : State(StateID::kMove, "move") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

// The three approaches onto the bridge: beside it, to its start, along it
// to the front stage.
class StateApproach : public State {
 public:
  StateApproach(int id, const char* name) : State(id, name) {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateGoHome : public State {
 public:
  StateGoHome() : State(StateID::kGoHome, "gohome") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

// The bite of the bridge's front stage, once a motion.
class StateAttack1 : public State {
 public:
  explicit StateAttack1(int id) : State(id, "attack1") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

// The bite at captains and tuffs; caught tuffs are eaten next.
class StateAttack2 : public State {
 public:
  explicit StateAttack2(int id) : State(id, "attack2") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateEat : public State {
 public:
  explicit StateEat(int id) : State(id, "eat") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

// The end of every walk: the take-off, the water, death, and the change
// the state chose once the motion ends.
void walkTail(Obj* worm);

}  // namespace BurrowWorm
}  // namespace Game
