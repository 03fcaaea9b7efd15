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

#include "Quarto/QKernel/QKRHeap.h"
#include "sysVTU/ShapeAnimation.h"

class Graphics;

namespace Sys {
struct Triangle;
}

namespace Game {
class Creature;
class Navi;
class Tuff;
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

struct ActBattleArg : public ActionArg {
  explicit ActBattleArg(Game::Tuff* opponent) : ActionArg(ArgKind::Battle), mOpponent(opponent) {}
  const char* getName() override { return "ActBattleArg"; }
  Game::Tuff* mOpponent;
  void* mSecond = nullptr;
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

// The autonomous work search: true when it started an action that took
// the task up. The first form finds no work.
bool invokeAI(Game::Tuff* tuff, bool immediate, bool testOnly);

// ---- The actions ----

class ActFormation : public Action, public SysShape::MotionListener {
 public:
  explicit ActFormation(Game::Tuff* tuff) : Action(tuff, "Formation") {}
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override;
  void onKeyEvent(const SysShape::KeyEvent&) override {}

  Game::Navi* mNavi = nullptr;
  std::uint8_t mSlotRequired = 0;
  std::uint8_t mResumeDelay = 0;
  // 1 once the tuff has its place in the formation.
  int mSubState = 0;
  int mSlotID = -1;
};

class ActFree : public Action {
 public:
  explicit ActFree(Game::Tuff* tuff) : Action(tuff, "Free") {}
  void init(ActionArg* arg) override;
  int exec() override;
  void cleanup() override;
  int getEndPolicy() override { return 2; }
};

// An action whose behaviour is not written yet: it accepts its argument
// class and runs until something else starts.
class ActPending : public Action {
 public:
  ActPending(Game::Tuff* tuff, const char* name, ArgKind kind, const char* argName)
      : Action(tuff, name), mArgKind(kind), mArgName(argName) {}
  void init(ActionArg* arg) override;

  ArgKind mArgKind;
  const char* mArgName;
  ActionArg* mLastArg = nullptr;
};

class ActTeki : public Action {
 public:
  explicit ActTeki(Game::Tuff* tuff) : Action(tuff, "Teki") {}
  void init(ActionArg* arg) override;
  Game::Creature* mEnemy = nullptr;
};

class ActBattle : public Action {
 public:
  explicit ActBattle(Game::Tuff* tuff) : Action(tuff, "Battle") {}
  void init(ActionArg* arg) override;
  Game::Tuff* mTarget = nullptr;
};

}  // namespace TuffAI
