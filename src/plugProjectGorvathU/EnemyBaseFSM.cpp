// The enemy lifecycle machine: drop waits, Appear, Living, Stone,
// Earthquake and Fit.
#include "Game/EnemyBaseFSM.h"

#include <cinttypes>

#include "Game/CellPyramid.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyParmsBase.h"
#include "Game/MapMgr.h"
#include "Game/Pellet.h"
#include "Game/Tuff.h"
#include "TSM/Directors.h"
#include "TSM/EnemyBase.h"
#include "efx/efxEnemyGeneral.h"
#include "musl_math.h"
#include "qstl/harness.h"
#include "qstl/os/report.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace Game {
namespace EnemyBaseFSM {

namespace {

constexpr const char* kFile = "EnemyBaseFSM";

float random01() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }
EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }

// What a drop wait waits for.
enum class Trigger { kCaptainOrTuff, kTuff, kCaptain, kCarriedPellet, kNever };

// Measures on the ground plane and ignores height, which matters because a drop wait hangs 300
// above the ground. With a radius of 100, an offset of (60, 300, 80) gives 3600 + 6400 = 10000 and
// still counts.
bool withinPrivate(EnemyBase* enemy, Creature* other) {
  const float r = general(enemy).mPrivateDistance();
  const Vector3f d = other->getPosition() - enemy->getPosition();
  return d.x * d.x + d.z * d.z <= r * r;
}

bool triggered(EnemyBase* enemy, Trigger kind) {
  if (kind == Trigger::kNever) return false;
  if (kind == Trigger::kCarriedPellet) {
    if (pelletMgr == nullptr) return false;
    bool found = false;
    pelletMgr->forEach([&](Pellet& pellet) {
      // The lambda can't break off the walk, so once a pellet is found the remaining ones just
      // skip their tests.
      if (!found && pellet.isAlive() && pellet.mCarried != 0 && withinPrivate(enemy, &pellet)) found = true;
    });
    return found;
  }
  if (cellMgr == nullptr) return false;
  // The cell search gathers candidates around the enemy; withinPrivate() makes the final choice by
  // flat distance.
  CellIteratorArg arg(Sys::Sphere(enemy->getPosition(), general(enemy).mPrivateDistance()));
  CellIterator it(arg);
  for (it.first(); !it.isDone(); it.next()) {
    auto* creature = static_cast<Creature*>(*it);
    if (!creature->isAlive()) continue;
    const bool captain = creature->isNavi();
    // A tuff held in a mouth is no one enemies may aim at.
    const bool tuff = creature->isTuff() && static_cast<Tuff*>(creature)->isTargetable();
    // kNever and kCarriedPellet have already returned above, so the last branch stands for
    // kCaptain.
    const bool wanted = kind == Trigger::kCaptainOrTuff ? (captain || tuff)
                        : kind == Trigger::kTuff        ? tuff
                                                        : captain;
    if (wanted && withinPrivate(enemy, creature)) return true;
  }
  return false;
}

// The tick trace tells an enemy's drop and stun events: "LINE tick T
// EVENT TYPE" and, where the event has a place, " at X Y Z" ("drop" a drop
// birth's wait and its drop at the enemy's place; "stun" its quake, its
// stars and where they are, and their end).
void traceEnemyEvent(const char* line, EnemyBase* enemy, const char* event, const Vector3f* at = nullptr) {
  if (!qstl::harness::tick_trace()) return;
  if (at == nullptr) {
    qstl::os::report("%s tick %" PRIu32 " %s %d\n", line, qstl::harness::current_tick(), event,
                     enemy->getEnemyTypeID());
    return;
  }
  qstl::os::report("%s tick %" PRIu32 " %s %d at %.1f %.1f %.1f\n", line, qstl::harness::current_tick(), event,
                   enemy->getEnemyTypeID(), static_cast<double>(at->x), static_cast<double>(at->y),
                   static_cast<double>(at->z));
}

void traceDrop(EnemyBase* enemy, const char* event) {
  const Vector3f at = enemy->getPosition();
  traceEnemyEvent("drop", enemy, event, &at);
}

// One class serves the five drop waits, which differ in id, name and trigger. It holds the enemy
// in the air until the trigger fires, then hands it to Appear.
class DropState : public State {
 public:
  DropState(int id, const char* name, Trigger trigger) : State(id, name), mTrigger(trigger) {}
  void init(EnemyBase* enemy, void*) override {
    Vector3f position = enemy->getPosition();
    if (mapMgr != nullptr) {
      // The wait hangs 300 above the ground. Without a map the enemy keeps its place, and no
      // random number is drawn.
      position.y = mapMgr->getHeight(position) + 300.0f;
      const int type = enemy->getEnemyTypeID();
      // Types 3 to 8 hang straight above their birth place. The others are moved 50 sideways in a
      // random direction, at the cost of one draw.
      if (type < 3 || type > 8) {
        const float a = random01() * kTwoPi;
        position.x += 50.0f * sinByTable(a);
        position.z += 50.0f * cosByTable(a);
      }
    }
    enemy->setPosition(position, false);
    // Follows setPosition() so that the enemy's cell is brought up to date with the new place.
    enemy->updateCell();
    enemy->doStartWaitingBirthTypeDrop();
    traceDrop(enemy, "wait");
  }
  void update(EnemyBase* enemy) override {
    if (triggered(enemy, mTrigger)) {
      traceDrop(enemy, "drop");
      transit(enemy, EnemyLifecycle::kAppear, nullptr);
    }
  }
  void cleanup(EnemyBase* enemy) override { enemy->doFinishWaitingBirthTypeDrop(); }
  // Drop waits neither animate, nor enter, nor move.
  void animation(EnemyBase*) override {}

  Trigger mTrigger;
};

// Grows the enemy from nothing to full size while its own update already runs. This state doesn't
// call applyDamage() itself, unlike LivingState::update.
class AppearState : public State {
 public:
  AppearState() : State(EnemyLifecycle::kAppear, "Appear") {}
  void init(EnemyBase* enemy, void*) override {
    ++enemy->mAppearSmokes;
    efx::ArgEnemyType smoke(enemy->getPosition(), enemy->getEnemyTypeID(), enemy->mScaleFactor);
    efx::TEnemyApsmoke().create(&smoke);
    enemy->mScale = Vector3f(0.0f, 0.0f, 0.0f);
    enemy->mAppearTimer = 0.0f;
  }
  void update(EnemyBase* enemy) override {
    // Counts at twice the frame time, so the timer passes 1 after 0.5 on the clock of frameTime().
    enemy->mAppearTimer += 2.0f * frameTime();
    if (enemy->mAppearTimer > 1.0f) {
      transit(enemy, EnemyLifecycle::kLiving, nullptr);
      return;
    }
    const float t = enemy->mAppearTimer;
    const float grow = 2.0f * t < 1.0f ? 2.0f * t : 1.0f;
    // Grows to full size in the first half, with a wobble on top: 0.5 + 0.2 = 0.7 at t = 0.25, 1
    // at 0.5, 1 - 0.2 = 0.8 at 0.75, and back towards 1 at the end.
    const float s = grow + 0.2f * sinByTable(kTwoPi * t);
    enemy->mScale = Vector3f(s, s, s);
    enemy->doUpdate();
    enemy->doUpdateCommon();
  }
  void cleanup(EnemyBase* enemy) override {
    // The step that passes 1 leaves before it writes a scale, so the exact size has to be set
    // here.
    enemy->mScale = Vector3f(1.0f, 1.0f, 1.0f);
    enemy->mAppearTimer = 0.0f;
  }
  void entry(EnemyBase* enemy) override { enemy->livingEntry(); }
};

// The shared frame of a living enemy. Stone, Earthquake and Fit inherit update() and replace its
// two hooks: updateHook() runs while the enemy is updatable, alwaysHook() in every update that
// isn't a carcass's. A transit in a hook doesn't cut update() short; the rest of it still runs on
// this state's object.
class LivingState : public State {
 public:
  LivingState() : State(EnemyLifecycle::kLiving, "Living") {}
  LivingState(int id, const char* name) : State(id, name) {}

  void update(EnemyBase* enemy) override {
    enemy->mFlagsA &= ~(EnemyFlagA::kPunch1 | EnemyFlagA::kPunch2);
    enemy->mPunchMarks = 0;
    if (enemy->mSoundObj != nullptr) enemy->mSoundObj->frameUpdate();
    // A carried carcass gets its own update and nothing else: no hooks, damage, recovery or
    // lifetime.
    if (enemy->isCarried()) {
      enemy->doUpdateCarcass();
      return;
    }
    // An enemy that isn't updatable skips its behaviour and the damage animation, yet the steps
    // below still recover life, apply damage and count its lifetime.
    if (enemy->isUpdatable()) {
      updateHook(enemy);
      enemy->doUpdateCommon();
    }
    alwaysHook(enemy);
    if (enemy->mLife > 0.0f && enemy->isAlive()) {
      // Recovery comes before damage, so a hit that empties the life leaves it at 0. Once it is 0
      // the test above keeps it from growing back.
      enemy->recoverLife();
      enemy->applyDamage();
    }
    // A lifetime of 0 means no limit. When it runs out, damage worth the full life is added.
    // applyDamage() has already run in this update, so the life falls in the next one.
    if (enemy->mLifetime > 0.0f) {
      enemy->mLifetimeTimer += frameTime();
      if (enemy->mLifetimeTimer > enemy->mLifetime) {
        enemy->addDamage(enemy->mMaxLife, 1.0f);
        enemy->mFlagsA &= ~(EnemyFlagA::kDamageAnim | EnemyFlagA::kCulling);
      }
    }
  }
  void entry(EnemyBase* enemy) override { enemy->livingEntry(); }
  void simulation(EnemyBase* enemy, float dt) override { enemy->moveStep(dt); }

  virtual void updateHook(EnemyBase* enemy) { enemy->doUpdate(); }
  // The petrification retry.
  virtual void alwaysHook(EnemyBase* enemy) { retryStone(enemy); }

  // Takes up a request that dopeCallback() had to leave. While kStoneDeferred is set or start()
  // refuses, the request stays up and is tried again in the next update.
  void retryStone(EnemyBase* enemy) {
    if ((enemy->mFlagsA & EnemyFlagA::kStoneRequested) == 0) return;
    if ((enemy->mFlagsA & (EnemyFlagA::kPetrified | EnemyFlagA::kNoStone)) != 0) return;
    if ((enemy->mFlagsA & EnemyFlagA::kStoneDeferred) != 0) return;
    if (enemy->mStoneObj != nullptr && enemy->mStoneObj->start()) transit(enemy, EnemyLifecycle::kStone, nullptr);
  }
};

// The petrified enemy. updateHook() no longer calls doUpdate(), so normal behaviour rests while
// the stone fits, waits, shakes and ends. Life, damage and recovery go on through the inherited
// update().
class StoneState : public LivingState {
 public:
  StoneState() : LivingState(EnemyLifecycle::kStone, "Stone") {}
  void init(EnemyBase* enemy, void*) override {
    // With a request the enemy comes from retryStone(), after updateHook() had its turn in the
    // same update. Without one it comes straight from dopeCallback(), and doUpdate() is run here.
    if ((enemy->mFlagsA & EnemyFlagA::kStoneRequested) != 0) {
      enemy->mFlagsA &= ~EnemyFlagA::kStoneRequested;
    } else {
      enemy->doUpdate();
    }
    // Saved after the request is cleared and before kPetrified is set, so cleanup() can put back
    // the flags from before the stone. Changes to kRestingStone and kFlying made meanwhile are
    // undone with it.
    enemy->mSavedFlags[0] = enemy->mFlagsA;
    enemy->mSavedFlags[1] = enemy->mFlagsB;
    enemy->mFlagsA |= EnemyFlagA::kPetrified;
    enemy->mHidden = 1;
    enemy->mStoneTimer = 0.0f;
    enemy->stopMotion();
    enemy->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    enemy->mFlagsA |= EnemyFlagA::kRestingStone;
    // Cuts the link but leaves mBattleSoundState at 2; cleanup() reads that to know that the
    // battle sound has to come back.
    if (enemy->mBattleSoundState == 2) enemy->cutBattleLink();
    enemy->onStoneStart();
  }
  void updateHook(EnemyBase* enemy) override {
    // The death of a petrified enemy starts here. onKill() reads a null argument as no options and
    // takes its petrified branch.
    if (enemy->isAlive() && enemy->isStopMotion() && enemy->mLife <= 0.0f) enemy->kill(nullptr);
  }
  void alwaysHook(EnemyBase* enemy) override {
    EnemyStone::Obj* stone = enemy->mStoneObj;
    if (stone != nullptr) stone->update();
    // Counts from the start of the state, so the time the pieces take to fit is part of
    // mStoneTime.
    enemy->mStoneTimer += frameTime();
    if (stone == nullptr || !stone->isFlag(EnemyStone::Obj::kFitted)) return;
    // In the air the stone loses its resting mark; bounceProcedure() sets it again on landing.
    if (!enemy->onFloor()) enemy->mFlagsA &= ~(EnemyFlagA::kRestingStone | EnemyFlagA::kFlying);
    if (enemy->mStoneTimer > general(enemy).mStoneTime() && !stone->isFlag(EnemyStone::Obj::kShaking)) {
      stone->startShake();
    }
    if (stone->isFlag(EnemyStone::Obj::kFinished) && enemy->isAlive()) transit(enemy, EnemyLifecycle::kLiving, nullptr);
  }
  void bounceProcedure(EnemyBase* enemy, Sys::Triangle*) override {
    enemy->mFlagsA |= EnemyFlagA::kRestingStone;
    enemy->createDownEffect(enemy->getPosition(), enemy->getDownSmokeScale());
    // Costs no life, but raises kDamaged, and with kDamageAnim set that makes damageAnimation()
    // rock the stone.
    enemy->addDamage(0.0f, 1.0f);
  }
  void cleanup(EnemyBase* enemy) override {
    // The saved flags belong to the petrified time. Putting them back at another moment would
    // overwrite the current ones, so this stops instead.
    if ((enemy->mFlagsA & EnemyFlagA::kPetrified) == 0) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
    enemy->mFlagsA = enemy->mSavedFlags[0] & ~(EnemyFlagA::kPetrified | EnemyFlagA::kStoneRequested);
    enemy->mFlagsB = enemy->mSavedFlags[1];
    enemy->mHidden = 0;
    enemy->resumeMotion();
    enemy->onStoneEnd();
    if (enemy->mBattleSoundState == 2 && enemy->mSoundObj != nullptr && TSM::hasCurrentSoundScene()) {
      enemy->mSoundObj->battleOn();
    }
  }
};

void traceStun(EnemyBase* enemy, const char* event, const Vector3f* at = nullptr) {
  traceEnemyEvent("stun", enemy, event, at);
}

// The enemy is shaken up by a quake with its motion stopped. Once it is back on the floor the
// state chooses between the stun and normal life.
class EarthquakeState : public LivingState {
 public:
  EarthquakeState() : LivingState(EnemyLifecycle::kEarthquake, "Earthquake") {}
  void init(EnemyBase* enemy, void* arg) override {
    enemy->doUpdate();
    enemy->mFlagsB |= EnemyFlagB::kEarthquake;
    enemy->stopMotion();
    // The argument, when given, has to point to a float; null counts as 0.
    enemy->onEarthquakeStart(arg != nullptr ? *static_cast<float*>(arg) : 0.0f);
    // The count lives in the state object and would otherwise carry on from the last quake.
    mFrames = 0;
    traceStun(enemy, "quake");
  }
  void updateHook(EnemyBase* enemy) override {
    // A dead enemy goes back to Living as soon as it is on the floor, without waiting for the
    // frame count or drawing a number.
    if (enemy->mLife <= 0.0f && enemy->onFloor()) {
      transit(enemy, EnemyLifecycle::kLiving, nullptr);
      return;
    }
    ++mFrames;
    // Landing isn't looked at in the first three updates, so an enemy that hasn't left the floor
    // yet doesn't end the quake at once.
    if (mFrames >= 4 && enemy->onFloor()) {
      // Drawn before the choice, so a stun that goes on uses up a random number as well.
      const float r = random01();
      // A timer above 0 means that a quake broke into a running stun. The stun then goes on,
      // whatever the chance.
      if (enemy->mFitTimer > 0.0f) {
        transit(enemy, EnemyLifecycle::kFit, nullptr);
      } else if (general(enemy).mQuakeStunChance() > r &&
                 (enemy->mFlagsA & (EnemyFlagA::kStoneRequested | EnemyFlagA::kStoneDeferred)) == 0) {
        transit(enemy, EnemyLifecycle::kFit, nullptr);
      } else {
        transit(enemy, EnemyLifecycle::kLiving, nullptr);
      }
    }
    // Also in the frame that leaves the state.
    if (enemy->isFlying()) enemy->mFlagsA &= ~EnemyFlagA::kFlying;
  }
  void cleanup(EnemyBase* enemy) override {
    enemy->mFlagsB &= ~EnemyFlagB::kEarthquake;
    enemy->resumeMotion();
    enemy->onEarthquakeEnd();
  }

  int mFrames = 0;
};

// The stun after a quake: the enemy stands still, sways and carries the stars until its time is up
// or its life is gone.
class FitState : public LivingState {
 public:
  FitState() : LivingState(EnemyLifecycle::kFit, "Fit") {}
  void init(EnemyBase* enemy, void*) override {
    enemy->doUpdate();
    // Saved before kFit and kRestingStone are set, so that cleanup() takes both away again unless
    // kRestingStone was there before.
    enemy->mSavedFlags[0] = enemy->mFlagsA;
    enemy->mSavedFlags[1] = enemy->mFlagsB;
    enemy->mFlagsB |= EnemyFlagB::kFit;
    enemy->stopMotion();
    enemy->mFlagsA |= EnemyFlagA::kRestingStone;
    enemy->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    enemy->onFitStart();
    mFollow = enemy->getFitEffectPos();
    // The stars hold a pointer, not a copy, so they follow the point as it moves. alwaysHook()
    // fetches the pointer anew in its updates.
    mStars.mPosition = mFollow;
    efx::ArgEnemyType stars(enemy->getPosition(), enemy->getEnemyTypeID(), enemy->mScaleFactor);
    const bool shown = mStars.create(&stars);
    traceStun(enemy, shown ? "stars" : "stars unmade", mStars.mPosition);
  }
  void updateHook(EnemyBase* enemy) override {
    if (enemy->mLife <= 0.0f) transit(enemy, EnemyLifecycle::kLiving, nullptr);
  }
  void alwaysHook(EnemyBase* enemy) override {
    // Counted here and not in updateHook(), so the stun also runs out while the enemy isn't
    // updatable. init() doesn't reset the timer, which lets a stun go on after a second quake.
    enemy->mFitTimer += frameTime();
    const float stunTime = general(enemy).mQuakeStunTime();
    if (enemy->mFitTimer > stunTime || (enemy->mFlagsA & EnemyFlagA::kStoneRequested) != 0 ||
        enemy->mLife <= 0.0f) {
      // Back to 0 when the stun is over; EarthquakeState would otherwise take the next quake for
      // an interruption and stun again.
      enemy->mFitTimer = 0.0f;
      transit(enemy, EnemyLifecycle::kLiving, nullptr);
      return;
    }
    const float t = enemy->mFitTimer;
    // Fades the sway in and out. With a stun time of 10, t = 0.5 gives 4 * 0.156 = 0.63 and t = 1
    // gives 1.24, capped at 1; the end mirrors the start.
    const float wave = 4.0f * sinByTable(kPi * t / stunTime);
    const float e = wave < 1.0f ? wave : 1.0f;
    const float b = 8.0f * kPi * t;
    // Sine on x and cosine on z make the tilt go round in a circle, four turns for each 1.0 of the
    // timer.
    enemy->mFitWobble =
        Vector3f(sinByTable(b) * e * 0.0174533f, 0.0f, cosByTable(b) * e * 0.0174533f);
    mFollow = enemy->getFitEffectPos();
    mStars.mPosition = mFollow;
  }
  void cleanup(EnemyBase* enemy) override {
    enemy->mFlagsA = enemy->mSavedFlags[0];
    enemy->mFlagsB = enemy->mSavedFlags[1] & ~EnemyFlagB::kFit;
    enemy->resumeMotion();
    enemy->onFitEnd();
    mStars.fade();
    traceStun(enemy, "stars gone");
  }

  // The stun stars and the point they follow.
  efx::TEnemyPiyo mStars;
  Vector3f* mFollow = nullptr;
};

}  // namespace

void State::animation(EnemyBase* enemy) { enemy->sharedAnimation(); }

bool isPlainDropTriggered(EnemyBase* enemy) { return triggered(enemy, Trigger::kCaptainOrTuff); }

// create() comes first, to set up the kCount places that the states are registered in. Two of the
// states keep data of their own (mFrames, mStars), so one machine can't run two enemies at once.
void StateMachine::init(EnemyBase*) {
  create(EnemyLifecycle::kCount);
  registerState(new DropState(EnemyLifecycle::kDrop, "BirthTypeDrop", Trigger::kCaptainOrTuff));
  registerState(new DropState(EnemyLifecycle::kDropTufflet, "BirthTypeDropTufflet", Trigger::kTuff));
  registerState(new DropState(EnemyLifecycle::kDropBrask, "BirthTypeDropBrask", Trigger::kCaptain));
  registerState(new DropState(EnemyLifecycle::kDropTreasure, "BirthTypeDropTreasure", Trigger::kCarriedPellet));
  registerState(new DropState(EnemyLifecycle::kDropEarthquake, "BirthTypeDropEarthquake", Trigger::kNever));
  registerState(new AppearState());
  registerState(new LivingState());
  registerState(new StoneState());
  registerState(new EarthquakeState());
  registerState(new FitState());
}

void StateMachine::update(EnemyBase* enemy) {
  // The cast holds because init() registers objects derived from State. Before a first state is
  // set this call, like the ones below, does nothing.
  if (mCurrent != nullptr) static_cast<State*>(mCurrent)->update(enemy);
}
void StateMachine::entry(EnemyBase* enemy) {
  if (mCurrent != nullptr) static_cast<State*>(mCurrent)->entry(enemy);
}
void StateMachine::simulation(EnemyBase* enemy, float dt) {
  if (mCurrent != nullptr) static_cast<State*>(mCurrent)->simulation(enemy, dt);
}
void StateMachine::animation(EnemyBase* enemy) {
  if (mCurrent != nullptr) static_cast<State*>(mCurrent)->animation(enemy);
}
void StateMachine::bounceProcedure(EnemyBase* enemy, Sys::Triangle* triangle) {
  if (mCurrent != nullptr) static_cast<State*>(mCurrent)->bounceProcedure(enemy, triangle);
}
// Gives -1 while no state is set.
int StateMachine::getCurrID() const { return mCurrent != nullptr ? mCurrent->mId : -1; }

}  // namespace EnemyBaseFSM
}  // namespace Game
