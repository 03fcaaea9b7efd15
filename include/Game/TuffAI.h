// File: Game/TuffAI.h
//
// The tuff's brain: fourteen actions under fixed ids (0 formation, 1 free,
// 2 enter a nest, 3 leave it, 4 carry, 5 attack, 6 break a gate, 7 break a
// rock, 8 crop, 9 weed, 10 bridge, 11 follow an enemy, 12 rescue,
// 13 battle) and the one that runs. An action starts with an argument of
// the ActionArg family, runs a tick at a time from the WALK and DEMOWAIT
// states and ends with a result (0 finished, 1 running, 2 failed); the
// brain then looks for new work, or falls back by the ended action's end
// policy to the nearest captain's formation or to the free action. An
// argument of the wrong class stops the game with "T2Assert": the check
// compares the argument's class tag, not only its name text. Game thread
// only.
#pragma once

#include <cstdint>

#include "Game/CPlate.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Vector3.h"
#include "sysVTU/ShapeAnimation.h"

class Graphics;

namespace Sys {
struct Triangle;
}

namespace Game {
class CollPart;
class CPlate;
class Creature;
class Navi;
class Onyon;
class Pellet;
class Tuff;
class BaseFlockMgr;
class WayPoint;
struct PathNode;
struct CollEvent;
struct PlatEvent;
struct WallEvent;
}  // namespace Game

namespace TuffAI {

// The class tag every argument carries beside its name text.
enum class ArgKind : std::uint8_t {
  Action,
  Creature,
  FormationInit,
  Free,
  Transport,
  Attack,
  Battle,
  BreakGate,
  BreakRock,
  Crop,
  Weed,
  Bridge,
  Oneshot,
  FlockAttack,
  GotoPos,
  ApproachPos,
  StickAttack,
  Climb,
  Gather,
  FollowVectorField,
  GotoSlot,
  PathMove,
};

struct ActionArg {
  ActionArg() = default;
  virtual ~ActionArg() = default;
  virtual const char* getName() { return "ActionArg"; }
  ArgKind mKind = ArgKind::Action;

 protected:
  explicit ActionArg(ArgKind kind) : mKind(kind) {}
};

struct CreatureActionArg : public ActionArg {
  explicit CreatureActionArg(Game::Creature* creature) : ActionArg(ArgKind::Creature), mCreature(creature) {}
  const char* getName() override { return "CreatureActionArg"; }
  Game::Creature* mCreature;

 protected:
  CreatureActionArg(ArgKind kind, Game::Creature* creature) : ActionArg(kind), mCreature(creature) {}
};

// Answers "CreatureActionArg" like its base.
struct ActFormationInitArg : public CreatureActionArg {
  ActFormationInitArg(Game::Navi* navi, std::uint8_t slotRequired, std::uint8_t resumeDelay);
  // 1: a formation slot must be granted.
  std::uint8_t mSlotRequired;
  // 1: no touch work for 45 ticks after joining.
  std::uint8_t mResumeDelay;
};

// Free, after a disband: walk to the colour group's point first.
struct ActFreeArg : public ActionArg {
  ActFreeArg(std::uint8_t gather, const Vector3f& point, float distance)
      : ActionArg(ArgKind::Free), mGather(gather), mPoint(point), mDistance(distance) {}
  const char* getName() override { return "ActFreeArg"; }
  std::uint8_t mGather;
  Vector3f mPoint;
  float mDistance;
};

// A fight with a tuff of the other side; paired when it answers the
// opponent's call to fight.
struct ActBattleArg : public ActionArg {
  explicit ActBattleArg(Game::Tuff* opponent, std::uint8_t paired = 0)
      : ActionArg(ArgKind::Battle), mOpponent(opponent), mPaired(paired) {}
  const char* getName() override { return "ActBattleArg"; }
  Game::Tuff* mOpponent;
  std::uint8_t mPaired;
};

// Carrying a pellet; the route values go unchanged to the route follower.
struct ActTransportArg : public ActionArg {
  explicit ActTransportArg(Game::Creature* pellet) : ActionArg(ArgKind::Transport), mPellet(pellet) {}
  const char* getName() override { return "ActTransportArg"; }
  Game::Creature* mPellet;
  Game::Creature* mGoal = nullptr;
  std::int32_t mRouteA = 0;
  std::int32_t mRouteB = 0;
  std::int32_t mRouteC = 0;
  std::int16_t mRouteD = -1;
};

// Attacking a creature, at the collision part touched (null for none).
struct ActAttackArg : public ActionArg {
  ActAttackArg(Game::Creature* target, Game::CollPart* part)
      : ActionArg(ArgKind::Attack), mTarget(target), mPart(part) {}
  const char* getName() override { return "ActAttackArg"; }
  Game::Creature* mTarget;
  Game::CollPart* mPart;
};

struct ActBreakGateArg : public ActionArg {
  explicit ActBreakGateArg(Game::Creature* gate) : ActionArg(ArgKind::BreakGate), mGate(gate) {}
  const char* getName() override { return "ActBreakGateArg"; }
  Game::Creature* mGate;
};

// A rock, big fountain, treasure, barrel or bridge to strike.
struct ActBreakRockArg : public ActionArg {
  explicit ActBreakRockArg(Game::Creature* item) : ActionArg(ArgKind::BreakRock), mItem(item) {}
  const char* getName() override { return "ActBreakRockArg"; }
  Game::Creature* mItem;
};

struct ActWeedArg : public ActionArg {
  explicit ActWeedArg(Game::Creature* weed) : ActionArg(ArgKind::Weed), mWeed(weed) {}
  const char* getName() override { return "ActWeedArg"; }
  Game::Creature* mWeed;
};

struct ActBridgeArg : public ActionArg {
  explicit ActBridgeArg(Game::Creature* bridge) : ActionArg(ArgKind::Bridge), mBridge(bridge) {}
  const char* getName() override { return "ActBridgeArg"; }
  Game::Creature* mBridge;
};

// Climbing a plant's stem after a throw landed on its top.
struct ActCropArg : public ActionArg {
  explicit ActCropArg(Game::Creature* plant) : ActionArg(ArgKind::Crop), mPlant(plant) {}
  const char* getName() override { return "ActCropArg"; }
  Game::Creature* mPlant;
};

// One hit on one member of a flock item; the pull flag for a weed still in
// the ground.
struct FlockAttackActionArg : public ActionArg {
  FlockAttackActionArg(float power, Game::Creature* item, int index, std::uint8_t pull)
      : ActionArg(ArgKind::FlockAttack), mPower(power), mItem(item), mIndex(index), mPull(pull) {}
  const char* getName() override { return "FlockAttackActionArg"; }
  float mPower;
  Game::Creature* mItem;
  int mIndex;
  std::uint8_t mPull;
};

// The arguments of the primitive actions that larger actions drive.
struct GotoPosActionArg : public ActionArg {
  GotoPosActionArg(const Vector3f& position, float distance)
      : ActionArg(ArgKind::GotoPos), mPosition(position), mDistance(distance) {}
  const char* getName() override { return "GotoPosActionArg"; }
  Vector3f mPosition;
  float mDistance;
};

struct ApproachPosActionArg : public ActionArg {
  ApproachPosActionArg(const Vector3f& position, float distance, float timeLimit, bool slowFar, bool heightCheck)
      : ActionArg(ArgKind::ApproachPos),
        mPosition(position),
        mDistance(distance),
        mTimeLimit(timeLimit),
        mSlowFar(slowFar ? 1 : 0),
        mHeightCheck(heightCheck ? 1 : 0) {}
  const char* getName() override { return "ApproachPosActionArg"; }
  Vector3f mPosition;
  float mDistance;
  // Seconds; 0 for none.
  float mTimeLimit;
  std::uint8_t mSlowFar;
  std::uint8_t mHeightCheck;
};

struct StickAttackActionArg : public ActionArg {
  StickAttackActionArg(float power, Game::Creature* target, int motion, std::uint8_t effectKind)
      : ActionArg(ArgKind::StickAttack), mPower(power), mTarget(target), mMotion(motion), mEffectKind(effectKind) {}
  const char* getName() override { return "StickAttackActionArg"; }
  float mPower;
  Game::Creature* mTarget;
  // -1 for the attack motion 27.
  int mMotion;
  // 0 to 7: the hit's effect and sound.
  std::uint8_t mEffectKind;
};

struct ClimbActionArg : public ActionArg {
  ClimbActionArg(Game::CollPart* part, float speed, bool towardStart)
      : ActionArg(ArgKind::Climb), mPart(part), mSpeed(speed), mTowardStart(towardStart ? 1 : 0) {}
  const char* getName() override { return "ClimbActionArg"; }
  Game::CollPart* mPart;
  float mSpeed;
  std::uint8_t mTowardStart;
};

struct GatherActionArg : public ActionArg {
  GatherActionArg(const Vector3f& position, float distance)
      : ActionArg(ArgKind::Gather), mPosition(position), mDistance(distance) {}
  const char* getName() override { return "GatherActionArg"; }
  Vector3f mPosition;
  float mDistance;
};

struct FollowVectorFieldActionArg : public ActionArg {
  explicit FollowVectorFieldActionArg(Game::Creature* object)
      : ActionArg(ArgKind::FollowVectorField), mObject(object) {}
  const char* getName() override { return "FollowVectorFieldActionArg"; }
  Game::Creature* mObject;
};

// The argument an action expects, checked by its class tag and its name
// text; "T2Assert" (and null) for a missing or wrong one.
ActionArg* checkArg(ActionArg* arg, ArgKind kind, const char* name, const char* file, int line);

class Action : public QKRHeapObject {
 public:
  static constexpr int kFinished = 0;
  static constexpr int kRunning = 1;
  static constexpr int kFailed = 2;

  explicit Action(Game::Tuff* tuff, const char* name = "Action") : mTuff(tuff), mName(name) {}
  virtual ~Action() = default;

  virtual void init(ActionArg*) {}
  virtual int exec() { return kRunning; }
  virtual void cleanup() {}
  virtual void onFinished() {}
  virtual void onFailed() {}
  virtual bool isStarted() { return true; }
  // 0 the nearest captain's formation (free without one), 1 free, other
  // values nothing.
  virtual int getEndPolicy() { return 0; }
  virtual void onBounce(Game::Tuff*, Sys::Triangle*) {}
  virtual void onCollision(Game::Tuff*, Game::CollEvent&) {}
  virtual void onPlatform(Game::Tuff*, Game::PlatEvent&) {}
  virtual void drawDebug(Graphics&) {}
  virtual void onWallHit(Game::WallEvent&) {}
  // A one-line description (at most 64 bytes with its zero).
  virtual void getInfo(char* buffer);

  Game::Tuff* mTuff;
  const char* mName;
};

class Brain : public QKRHeapObject {
 public:
  static constexpr int kActionCount = 14;

  // The fourteen actions in id order, none running.
  explicit Brain(Game::Tuff* tuff);
  ~Brain();
  Brain(const Brain&) = delete;
  Brain& operator=(const Brain&) = delete;

  // False (none running) for a dead owner; otherwise the running action
  // is cleaned up, the id's action initialised, and its answer returned.
  bool start(int id, ActionArg* arg);
  void exec();
  Action* getCurrentAction() const { return mCurrent < 0 ? nullptr : mActions[mCurrent]; }
  // The captain to fall back to, null when none qualifies.
  Game::Navi* findNearestNavi();
  // Replaces the action of an id (the old one is deleted).
  void setAction(int id, Action* action);

  Action* mActions[kActionCount] = {};
  int mCount = 0;
  int mCurrent = -1;
  Game::Tuff* mTuff;
};

// What the area search found: the action id to start (-1 none) and its
// target.
struct WorkFound {
  int mAction = -1;
  Game::Creature* mTarget = nullptr;
};
// The area search itself: the cell query of radius 300 around the tuff and
// the pass over its objects in the query's order (ties keep the earlier
// candidate). True when it found work.
bool searchWork(Game::Tuff* tuff, WorkFound& found);
// Objects the area searches of this run visited, and the searches made
// (the benchmark reads and clears them).
extern std::uint64_t sSearchVisits;
extern std::uint64_t sSearchCount;

// The autonomous work search. Without `immediate` it runs only on the
// tuff's update slot (false otherwise); with `testOnly` it answers whether
// it found work and starts nothing; otherwise the started action's answer,
// false when nothing was found.
bool invokeAI(Game::Tuff* tuff, bool immediate, bool testOnly);
// The area search and its start at once; Free when that gives nothing.
void searchOrFree(Game::Tuff* tuff);
// The work rules on a touch (with work allowed or not) and on an item's
// platform; and the area search after a landing: true when one started
// work.
bool touchWorkSearch(Game::Tuff* tuff, Game::CollEvent& event, bool workAllowed);
bool platformWorkSearch(Game::Tuff* tuff, Game::PlatEvent& event);
bool landingWorkSearch(Game::Tuff* tuff);

// ---- The actions ----

class ActFormation : public Action, public Game::SlotChangeListener, public SysShape::MotionListener {
 public:
  // What the last tick did.
  enum MoveMode : std::int16_t { kToCaptain = 0, kFaceCaptain = 1, kAtSlot = 2, kApproach = 3, kRun = 4, kNone = 5 };

  explicit ActFormation(Game::Tuff* tuff) : Action(tuff, "Formation") {}
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override;
  int getEndPolicy() override { return mEndPolicy; }
  void onCollision(Game::Tuff* tuff, Game::CollEvent& event) override;
  void onPlatform(Game::Tuff* tuff, Game::PlatEvent& event) override;
  void onWallHit(Game::WallEvent& event) override;
  virtual bool hasStatus() { return true; }
  void onKeyEvent(const SysShape::KeyEvent&) override {}
  // The plate moved the slot.
  void inform(int newIndex) override { mSlotID = newIndex; }

  Game::Navi* mNavi = nullptr;
  // The copied argument.
  Game::Navi* mArgNavi = nullptr;
  std::uint8_t mSlotRequired = 0;
  std::uint8_t mResumeDelay = 0;
  std::int32_t mEndPolicy = 1;
  // 0 gathering, 1 sorted, 2 lined up for a throw.
  std::int16_t mSubState = 0;
  std::int16_t mMoveMode = kNone;
  std::int16_t mPrevMode = kNone;
  std::int16_t mNearCount = 0;
  bool mReslotted = false;
  int mSlotID = -1;
  std::uint8_t mTouchDelay = 0;
  const Vector3f* mTrailPoint = nullptr;
  std::int32_t mTrailIndex = -1;
  std::uint8_t mWallHits = 0;
  std::int32_t mLastWallFrame = 0;
  float mMovedDistance = 0.0f;
  float mLostTime = 0.0f;
  Game::CPlate* mPlate = nullptr;
  bool mImpatient = false;
  bool mWasImpatient = false;
  // The captain whose formation counter holds the tuff.
  Game::Navi* mCounted = nullptr;
  bool mCountedAny = false;

 private:
  void sortingEvent();
  void faceCaptain();
  void sidestep();
  void arrive();
};

class ActGather;
class ActBore;
class ActStickAttack;
class ActApproachPos;
class ActGotoPos;

class ActFree : public Action, public SysShape::MotionListener {
 public:
  enum Mode : std::int16_t { kIdle = 0, kGathering = 1, kBored = 2 };

  explicit ActFree(Game::Tuff* tuff);
  ~ActFree() override;
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override;
  int getEndPolicy() override { return 2; }
  // A captain walking into the free tuff takes it back.
  void onCollision(Game::Tuff* tuff, Game::CollEvent& event) override;
  void onKeyEvent(const SysShape::KeyEvent&) override {}

  std::int16_t mMode = kIdle;
  ActGather* mGatherAct = nullptr;
  ActBore* mBore = nullptr;
  // Ticks before boredom may start; the countdown stops at 0.
  std::int16_t mIdleTicks = 0;
};

class ActAttack : public Action, public SysShape::MotionListener {
 public:
  enum Mode : std::int16_t { kSA = 0, kAJ = 1, kJA = 2, kJP = 3, kLT = 4 };

  explicit ActAttack(Game::Tuff* tuff);
  ~ActAttack() override;
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override;
  void onFinished() override;
  bool isStarted() override;
  int getEndPolicy() override { return 1; }
  void onBounce(Game::Tuff* tuff, Sys::Triangle* triangle) override;
  void onCollision(Game::Tuff* tuff, Game::CollEvent& event) override;
  void onKeyEvent(const SysShape::KeyEvent& event) override;
  void getInfo(char* buffer) override;

  Game::Creature* mTarget = nullptr;
  Game::CollPart* mPart = nullptr;
  std::int16_t mMode = kAJ;
  ActStickAttack* mStickAttack = nullptr;
  ActApproachPos* mApproach = nullptr;
  Vector3f mAimPos{0.0f, 0.0f, 0.0f};
  float mAimRadius = 0.0f;
  std::int16_t mLtMotion = 53;
  bool mLtDone = false;

 private:
  void refreshAim();
  void startStickAttack();
  // The approach of AJ (no time limit) or JA (2 s).
  void startApproach(bool jump);
};

// The boredom sub-actions share a request to end soon and gracefully.
class ActBoreBase : public Action, public SysShape::MotionListener {
 public:
  using Action::Action;
  virtual void finish() = 0;
};

struct ActOneshotArg : public ActionArg {
  explicit ActOneshotArg(int motion) : ActionArg(ArgKind::Oneshot), mMotion(motion) {}
  std::int32_t mMotion;
};

// Sit down, maybe lie down, stand up again.
class ActRest : public ActBoreBase {
 public:
  static constexpr std::uint8_t kStandingUp = 0x01;
  static constexpr std::uint8_t kDone = 0x02;
  static constexpr std::uint8_t kFinishRequested = 0x04;

  explicit ActRest(Game::Tuff* tuff) : ActBoreBase(tuff) {}
  void init(ActionArg* arg) override;
  int exec() override;
  void finish() override;
  void onKeyEvent(const SysShape::KeyEvent& event) override;

  // 0 standing, 1 seated, 3 lying.
  std::uint8_t mPose = 0;
  float mPoseTimer = 0.0f;
  std::uint8_t mFlags = 0;

 private:
  void advancePose();
  void standUp();
  void sitAgain();
};

// One motion, once.
class ActOneshot : public ActBoreBase {
 public:
  static constexpr std::uint8_t kEnded = 0x01;
  static constexpr std::uint8_t kFinishRequested = 0x02;

  explicit ActOneshot(Game::Tuff* tuff) : ActBoreBase(tuff) {}
  void init(ActionArg* arg) override;
  int exec() override;
  void finish() override;
  void onKeyEvent(const SysShape::KeyEvent& event) override;

  std::int32_t mMotion = -1;
  std::uint8_t mFlags = 0;
};

// Rest and one-shot motions by turns while the free tuff has nothing to
// do; only a finish request ends it, at the end of the running one.
class ActBore : public Action {
 public:
  static constexpr std::uint8_t kFinishRequested = 0x01;

  explicit ActBore(Game::Tuff* tuff);
  ~ActBore() override;
  void init(ActionArg* arg) override;
  int exec() override;
  void finish();

  // 0 rest, 1 one-shot.
  std::uint8_t mIndex = 0;
  float mRunTime = 0.0f;
  float mSubTime = 0.0f;
  std::uint8_t mFlags = 0;
  ActRest* mRest = nullptr;
  ActOneshot* mOneshot = nullptr;

 private:
  ActBoreBase* current();
  void startSub();
};

// Following an enemy that leads the tuff (colour-5 tuffs born behind one,
// tuffs charmed by the whistling enemy): to one of the leader's points (the
// trail it keeps, or else the follower points it offers), a wait there,
// the next point. The leader's death leaves the tuff startled; a release
// (a leader gone out of reach, or the whistling enemy turned to stone)
// ends it with emotion 2.
class ActTeki : public Action, public SysShape::MotionListener {
 public:
  enum Mode : std::int16_t { kGoing = 0, kWaiting = 1 };
  static constexpr int kMotion = 30;
  static constexpr int kBornLeaderType = 67;
  static constexpr int kWhistlerType = 41;

  explicit ActTeki(Game::Tuff* tuff) : Action(tuff, "Teki") {}
  void init(ActionArg* arg) override;
  int exec() override;
  void onFinished() override;
  int getEndPolicy() override { return 1; }
  void drawDebug(Graphics& graphics) override;
  void onKeyEvent(const SysShape::KeyEvent&) override {}

  // The leader.
  Game::Creature* mEnemy = nullptr;
  Vector3f* mPoint = nullptr;
  std::uint8_t mCounted = 0;
  std::uint8_t mReleased = 0;
  std::int16_t mMode = kWaiting;
  int mPointIndex = -1;
  float mWaitTimer = 0.0f;
  float mSpeedFactor = 0.0f;

 private:
  bool released();
  void move();
  Vector3f* leaderPoint(int i, int& count);
  void pickPoint();
  void startWait();
};

// Two tuffs of rival sides fight until one falls: each runs its own
// battle against the other, and the fight counts only while both point at
// each other. Blows land on key 2 of the attack motions; after 6 to 8
// finished swings the opponent goes down.
class ActBattle : public Action, public SysShape::MotionListener {
 public:
  enum Phase : std::uint8_t { kApproach = 0, kAttack = 1 };
  static constexpr std::uint8_t kPaired = 0x01;
  static constexpr int kMotionA = 64;
  static constexpr int kMotionB = 65;

  explicit ActBattle(Game::Tuff* tuff);
  ~ActBattle() override;
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override { mTarget = nullptr; }
  void onFinished() override;
  void onKeyEvent(const SysShape::KeyEvent& event) override;
  // Back to the approach (a blow knocked it out of its swing).
  void startApproach();

  // The opponent.
  Game::Tuff* mTarget = nullptr;
  std::uint8_t mPhase = kApproach;
  ActApproachPos* mApproach = nullptr;
  std::uint8_t mFlags = 0;
  std::uint8_t mHitCount = 0;

 private:
  void pushBystanders();
  void blowLands();
  void swingEnded();
};

// The per-captain, per-colour worker count a work action holds for its
// whole life (the bucket it was counted in is kept for the release).
struct WorkerCount {
  void raise(Game::Tuff* tuff);
  void lower(Game::Tuff* tuff);
  int mBucket = -1;
  int mColour = 0;
};

class ActFollowVectorField;

// Rocks (1033), big fountains (1036), treasures (1038), barrels (1040) and
// bridges touched: follow the item's field, strike it from the first
// contact until it is broken.
class ActBreakRock : public Action, public SysShape::MotionListener {
 public:
  enum Phase : std::int16_t { kFollow = 1, kStrike = 2 };
  explicit ActBreakRock(Game::Tuff* tuff);
  ~ActBreakRock() override;
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override;
  void onCollision(Game::Tuff* tuff, Game::CollEvent& event) override;
  void onPlatform(Game::Tuff* tuff, Game::PlatEvent& event) override;
  void onKeyEvent(const SysShape::KeyEvent&) override {}

  Game::Creature* mItem = nullptr;
  std::int16_t mPhase = kFollow;
  ActStickAttack* mStickAttack = nullptr;
  ActFollowVectorField* mFollow = nullptr;
  WorkerCount mWorker;

 private:
  void strike();
};

class ActBreakGate : public Action, public SysShape::MotionListener {
 public:
  enum Phase : std::int16_t { kFollow = 1, kStrike = 2 };
  explicit ActBreakGate(Game::Tuff* tuff);
  ~ActBreakGate() override;
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override;
  void onFinished() override;
  void onPlatform(Game::Tuff* tuff, Game::PlatEvent& event) override;
  void onKeyEvent(const SysShape::KeyEvent&) override {}

  Game::Creature* mGate = nullptr;
  std::int16_t mPhase = kFollow;
  // The last platform contact's normal pointed up by more than 0.7.
  std::uint8_t mSteepContact = 0;
  ActStickAttack* mStickAttack = nullptr;
  ActFollowVectorField* mFollow = nullptr;
  WorkerCount mWorker;

 private:
  void strike();
};

// Walking to a free carry slot of a pellet and sticking to it; the first
// carrier of an untouched pellet walks to its rim and turns slot 0 toward
// itself.
struct GotoSlotArg : public ActionArg {
  GotoSlotArg(Game::Pellet* pellet, bool nearest)
      : ActionArg(ArgKind::GotoSlot), mPellet(pellet), mNearest(nearest ? 1 : 0) {}
  const char* getName() override { return "GotoSlotArg"; }
  Game::Pellet* mPellet;
  std::uint8_t mNearest;
};

class ActGotoSlot : public Action {
 public:
  explicit ActGotoSlot(Game::Tuff* tuff) : Action(tuff) {}
  void init(ActionArg* arg) override;
  int exec() override;
  void onWallHit(Game::WallEvent& event) override;

  Game::Pellet* mPellet = nullptr;
  std::int16_t mSlot = -1;
  std::int32_t mNearCount = 0;
  float mSideTime = 3.0f;
  std::uint8_t mWallHits = 0;
  bool mFirstCarrier = false;

 private:
  void resetCounters();
  // The nearest free slot again; false when there is none.
  bool repick();
};

struct PathMoveArg : public ActionArg {
  explicit PathMoveArg(Game::Pellet* pellet) : ActionArg(ArgKind::PathMove), mPellet(pellet) {}
  const char* getName() override { return "PathMoveArg"; }
  Game::Pellet* mPellet;
  std::int32_t mRouteA = 0;
  std::int32_t mRouteB = 0;
  std::int32_t mRouteC = 0;
  std::int16_t mRouteD = -1;
};

// The lead carrier's route: a path over the way points to the goal nest,
// a smooth curve through them at a speed that grows with the carriers'
// strength, waits at closed way points, re-plans when stuck or off the
// route, then the nest's goal point.
class ActPathMove : public Action {
 public:
  enum State : std::int16_t { kWaiting = 0, kFollowing = 1, kGoal = 2, kClosedWait = 3 };
  static constexpr int kAvoidCapacity = 4;

  explicit ActPathMove(Game::Tuff* tuff) : Action(tuff) {}
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override;

  // The speed for the pellet and its carriers now.
  float getCarrySpeed();

  std::int16_t mAvoid[kAvoidCapacity] = {-1, -1, -1, -1};
  std::int16_t mAvoidCount = 0;
  Game::Pellet* mPellet = nullptr;
  Vector3f mLastPos{0.0f, 0.0f, 0.0f};
  std::int16_t mState = kWaiting;
  std::int16_t mStartWp = -1;
  std::int16_t mGoalWp = -1;
  Vector3f mGoalPos{0.0f, 0.0f, 0.0f};
  Game::Onyon* mGoal = nullptr;
  std::uint32_t mHandle = 0;
  std::int32_t mWaitTicks = 0;
  std::int32_t mRetries = 0;
  Game::PathNode* mPath = nullptr;
  std::int32_t mNodeCount = 0;
  std::int32_t mIndex = -1;
  Vector3f mControl[4];
  Vector3f mStartPoint{0.0f, 0.0f, 0.0f};
  Game::WayPoint* mClosedWp = nullptr;
  Vector3f mCircleCentre{0.0f, 0.0f, 0.0f};
  float mCircleAngle = 0.0f;
  bool mFirstMove = false;
  std::uint8_t mBlockCount = 0;
  Vector3f mMoveDir{0.0f, 0.0f, 0.0f};
  // Set when the route could not be asked for (no route or finder).
  bool mNoRoute = false;

 private:
  void requestPath();
  // The room the nearest-edge search keeps to (-1 any).
  std::int16_t searchRoom();
  void releaseRequest();
  void prepareFirstSegment();
  void refreshControlPoints();
  Vector3f controlPoint(int k);
  float controlRadius(int k);
  Game::WayPoint* pathWayPoint(int k);
  void steer();
  bool onRoute();
  void moveToward(const Vector3f& point, float speed);
  void followTick();
  int goalTick();
  void closedWaitTick();
};

// Carrying a pellet: the walk to a slot, the lift and, for the lead, the
// route to the nest.
class ActTransport : public Action, public SysShape::MotionListener {
 public:
  enum Phase : std::int16_t { kSlot = 0, kLift = 1, kMove = 2 };

  explicit ActTransport(Game::Tuff* tuff);
  ~ActTransport() override;
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override;
  void onFinished() override;
  void onKeyEvent(const SysShape::KeyEvent& event) override;
  void getInfo(char* buffer) override;
  // The first tuff among the pellet's stickers (null when none).
  static Game::Tuff* getLead(Game::Pellet* pellet);
  bool isLead();

  Game::Pellet* mPellet = nullptr;
  Game::Onyon* mGoal = nullptr;
  std::int32_t mRouteA = 0;
  std::int32_t mRouteB = 0;
  std::int32_t mRouteC = 0;
  std::int16_t mRouteD = -1;
  std::int16_t mPhase = kSlot;
  ActGotoSlot* mGotoSlot = nullptr;
  ActPathMove* mPathMove = nullptr;
  bool mLifted = false;
  std::int16_t mLiftTries = 0;
  bool mPathRan = false;
  bool mWasHeld = false;
  bool mPathStarted = false;
  WorkerCount mWorker;

 private:
  void startLift();
  int liftStep();
  void startPath();
  void cleanupPath();
};

// Building a bridge: follow its field, strike it from the first platform
// contact until it is finished; water ends the job.
class ActBridge : public Action, public SysShape::MotionListener {
 public:
  enum Phase : std::int16_t { kFollow = 1, kStrike = 2 };
  static constexpr std::uint8_t kTouchedBrbk = 0x01;
  static constexpr std::uint8_t kTouchedBr = 0x02;

  explicit ActBridge(Game::Tuff* tuff);
  ~ActBridge() override;
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override;
  void onPlatform(Game::Tuff* tuff, Game::PlatEvent& event) override;
  void onKeyEvent(const SysShape::KeyEvent&) override {}

  Game::Creature* mBridge = nullptr;
  std::int16_t mPhase = kFollow;
  std::uint8_t mContacts = 0;
  ActStickAttack* mStickAttack = nullptr;
  ActFollowVectorField* mFollow = nullptr;
  WorkerCount mWorker;

 private:
  void strike();
};

// Rescue: walk to a drowning tuff, carry it toward the nearest dry open
// way point and throw it there.
class ActRescue : public Action, public SysShape::MotionListener {
 public:
  explicit ActRescue(Game::Tuff* tuff);
  ~ActRescue() override;
  void init(ActionArg* arg) override;
  int exec() override;
  int getEndPolicy() override { return 1; }
  void onKeyEvent(const SysShape::KeyEvent& event) override;

  // 0 approaching, 1 carrying, 2 throwing.
  std::int32_t mPhase = 0;
  ActApproachPos* mApproach = nullptr;
  Game::Tuff* mTarget = nullptr;
  Game::WayPoint* mWayPoint = nullptr;
  // Bit 0 the release key, bit 1 the throw motion ended.
  std::uint8_t mKeyFlags = 0;
  std::uint8_t mCarryTicks = 0;

 private:
  // 1 go on, 0 another rescuer has it or it is out of the water, 2 dead.
  int checkTarget();
  void startCarry();
  void holdTarget();
  void throwTarget();
};

// One swing at one member of a flock item: a pull for a weed still in the
// ground, a strike otherwise. A hit the item does not take is tried again
// while the swing's hit window stays open.
class ActFlockAttack : public Action, public SysShape::MotionListener {
 public:
  static constexpr std::uint8_t kHitWindow = 0x01;
  static constexpr std::uint8_t kEnded = 0x04;
  static constexpr std::uint8_t kHitDelivered = 0x08;
  static constexpr std::uint8_t kPulled = 0x10;
  static constexpr int kPullMotion = 42;
  static constexpr int kStrikeMotion = 2;

  explicit ActFlockAttack(Game::Tuff* tuff) : Action(tuff) {}
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override { mItem = nullptr; }
  void onKeyEvent(const SysShape::KeyEvent& event) override;

  Game::Creature* mItem = nullptr;
  float mPower = 0.0f;
  int mIndex = -1;
  std::uint8_t mPull = 0;
  int mMotion = kStrikeMotion;
  std::uint8_t mState = 0;
};

// Pulling a weed patch member by member, nearest first, within the
// patch's worker places.
class ActWeed : public Action {
 public:
  enum Phase : std::int16_t { kStrike = 0, kApproach = 1 };

  explicit ActWeed(Game::Tuff* tuff);
  ~ActWeed() override;
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override;
  void getInfo(char* buffer) override;

  Game::Creature* mWeed = nullptr;
  Game::BaseFlockMgr* mFlockMgr = nullptr;
  std::uint8_t mWorker = 0;
  int mIndex = -1;
  Vector3f mMemberPos{0.0f, 0.0f, 0.0f};
  std::int16_t mPhase = kApproach;
  ActFlockAttack* mFlockAttack = nullptr;
  ActApproachPos* mApproach = nullptr;

 private:
  void chooseMember();
  void approach();
};

// Crop work on a plant: walk to it, climb its stem segment by segment,
// then circle on its top part and strike it until it stops taking work.
class ActCrop : public Action, public SysShape::MotionListener {
 public:
  enum Phase : std::int16_t { kGoto = 0, kClimb = 1, kTop = 2 };
  static constexpr int kClimbMotion = 20;
  static constexpr float kClimbSpeed = 25.0f;

  explicit ActCrop(Game::Tuff* tuff);
  ~ActCrop() override;
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override;
  int getEndPolicy() override { return 1; }
  void onKeyEvent(const SysShape::KeyEvent&) override {}

  Game::Creature* mPlant = nullptr;
  Game::CollPart* mPart = nullptr;
  Vector3f mAxis{0.0f, 0.0f, 0.0f};
  float mInvLength = 0.0f;
  std::int16_t mPhase = kGoto;
  ActStickAttack* mStickAttack = nullptr;
  ActGotoPos* mGoto = nullptr;
  float mTopAngle = 0.0f;
  std::uint8_t mCircleSense = 0;
  WorkerCount mWorker;

 private:
  // False for a segment without length.
  bool takeSegment(Game::CollPart* part);
  int climbTick();
  // False when the plant has no top part.
  bool startTop();
  int topTick();
  void startStrike();
};

// ---- The primitive actions ----

class ActGotoPos : public Action {
 public:
  explicit ActGotoPos(Game::Tuff* tuff) : Action(tuff) {}
  void init(ActionArg* arg) override;
  int exec() override;

  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  float mDistance = 0.0f;
};

class ActApproachPos : public Action {
 public:
  explicit ActApproachPos(Game::Tuff* tuff) : Action(tuff) {}
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override;

  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  float mDistance = 0.0f;
  float mTimeLimit = 0.0f;
  float mElapsed = 0.0f;
  std::uint8_t mSlowFar = 0;
  std::uint8_t mHeightCheck = 0;
};

class ActStickAttack : public Action, public SysShape::MotionListener {
 public:
  explicit ActStickAttack(Game::Tuff* tuff) : Action(tuff) {}
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override;
  void onKeyEvent(const SysShape::KeyEvent& event) override;

  Game::Creature* mTarget = nullptr;
  float mPower = 0.0f;
  int mMotion = 27;
  bool mStartedStuck = false;
  bool mHitWindow = false;
  bool mMotionEnded = false;
  bool mHitDone = false;
  bool mHitAccepted = false;
  std::uint8_t mEffectKind = 0;

 private:
  void playHitEffect();
};

class ActClimb : public Action {
 public:
  explicit ActClimb(Game::Tuff* tuff) : Action(tuff) {}
  void init(ActionArg* arg) override;
  int exec() override;
  // The climber's place along the tube: 0 at its start, 1 at its end.
  float getRatio();

  Game::CollPart* mPart = nullptr;
  float mSpeed = 0.0f;
  std::uint8_t mTowardStart = 0;
  Vector3f mClimbVelocity{0.0f, 0.0f, 0.0f};
};

class ActGather : public Action {
 public:
  explicit ActGather(Game::Tuff* tuff) : Action(tuff) {}
  void init(ActionArg* arg) override;
  int exec() override;

  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  float mStopDistance = 0.0f;
  float mTimer = 0.0f;
};

class ActFollowVectorField : public Action {
 public:
  explicit ActFollowVectorField(Game::Tuff* tuff) : Action(tuff) {}
  void init(ActionArg* arg) override;
  int exec() override;

  Game::Creature* mObject = nullptr;
};

}  // namespace TuffAI
