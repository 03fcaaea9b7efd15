// The tuff's harm states: panicking from fire, water, gas or a fright,
// drowning, crushed flat, electrocuted, held in a mouth, sucked into an
// enemy and digested, and dying.
#include "Game/BirthMgr.h"
#include "Game/CollPart.h"
#include "Game/CutSceneRequest.h"
#include "Game/EnemyBase.h"
#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "Game/PlayData.h"
#include "Game/SeaMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffEffectSet.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "efx/efxTuff.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

constexpr const char* kFile = "tuffStateHarm";
constexpr float kPi = 3.1415927f;
constexpr float kDegree = kPi / 180.0f;

float random01() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

TuffParms::Parms& tuffParms() { return Tuff::getTuffParms()->mTuffParms; }

void motion(Tuff* tuff, int id, SysShape::MotionListener* listener) { tuff->startMotion(id, id, listener, nullptr); }

// Both velocities are cleared, since a remaining target velocity could set the tuff moving again.
void stopAll(Tuff* tuff) {
  tuff->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  tuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
}

void unstick(Tuff* tuff) {
  if (tuff->isStickTo()) tuff->endStick();
}

// Deaths count only for tuffs of the player's side.
void countDeath(Tuff* tuff, int cause) {
  if (tuff->isPlayerOwned()) DeathMgr::inc(cause);
}

// Fire, wet and gas off, each with its ending effect when it was on.
void endPanicEffects(Tuff* tuff) {
  tuff->mEffectSet->setFlag(TuffEffectSet::kFire, false);
  tuff->mEffectSet->setFlag(TuffEffectSet::kWet, false);
  tuff->mEffectSet->setFlag(TuffEffectSet::kGas, false);
}

}  // namespace

// ---- PANIC ----

void TuffPanicState::init(Tuff* tuff, StateArg* arg) {
  // The kind of panic comes only from the argument, so this state cannot be entered without one.
  if (arg == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mKind = static_cast<std::int16_t>(static_cast<PanicStateArg*>(arg)->mKind);
  mWhistled = 0;
  mBounced = 1;
  tuff->setAutoFacing(true);
  // Up to a tenth is added at random, so tuffs caught together do not all die on the same frame.
  // With a parameter of 10 the timer starts between 10 and 11.
  mDeathTimer = tuffParms().mp055() * (1.0f + random01() * 0.1f);
  mVoiceTimer = 0.1f;
  mRunAngle = tuff->mFaceDir;
  mSpeedFactor = 1.0f;
  unstick(tuff);
  switch (mKind) {
    case PanicStateArg::kFire:
      motion(tuff, 30, nullptr);
      tuff->mEffectSet->setFlag(TuffEffectSet::kFire, true);
      break;
    case PanicStateArg::kWater:
      tuff->mEffectSet->setFlag(TuffEffectSet::kWet, true);
      motion(tuff, 30, nullptr);
      break;
    case PanicStateArg::kGas:
      tuff->mEffectSet->setFlag(TuffEffectSet::kGas, true);
      motion(tuff, 61, nullptr);
      tuff->setAutoFacing(false);
      break;
    default:
      // Only the startled kinds use mPhase: they wait a moment, play motion 32 and then run. The
      // other kinds start running or hopping at once.
      mPhase = 0;
      mVoiceTimer = random01() * 0.3f;
      break;
  }
  voice(tuff);
  mMovieTimer = 2.0f;
}

void TuffPanicState::voice(Tuff* tuff) {
  const int id = mKind == PanicStateArg::kWater ? 10315 : mKind == PanicStateArg::kFire ? 10252 : 10362;
  tuff->playVoice(id, 7);
}

// Odd and even manager indices turn in opposite directions, so a panicking group fans out instead
// of circling one way.
float TuffPanicState::side(Tuff* tuff) const { return (tuff->mMgrIndex & 1) != 0 ? -1.0f : 1.0f; }

void TuffPanicState::exec(Tuff* tuff) {
  // The kinds up to kGas index the three flags below, so a new kind placed among them needs a flag
  // of its own. Startled kinds have no scene.
  if (mKind <= PanicStateArg::kGas) {
    // The first panic of each kind in the story shows its scene.
    static constexpr int kFlags[3] = {47, 51, 52};
    const int flag = kFlags[mKind];
    if (playData != nullptr && !playData->isDemoFlag(flag) && gameSystem != nullptr &&
        gameSystem->isMode(kModeStory) && gameSystem->isFlag(GameSystem::kPlayActive)) {
      // The scene waits until two seconds of panic have been counted. A tuff that is rescued
      // sooner leaves the flag unset, and the scene stays available for a later panic.
      mMovieTimer -= frameTime();
      if (mMovieTimer <= 0.0f) {
        // Set before the request, so that other tuffs panicking on the same frame do not ask for
        // the scene again.
        playData->setDemoFlag(flag);
        requestCutScene("x16_hiba", tuff->getPosition(), tuff->mFaceDir, tuff, nullptr);
      }
    }
  }
  if (mKind == PanicStateArg::kStartled || mKind == PanicStateArg::kStartledDying) {
    tuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    // Both startled phases return early, so mDeathTimer does not run until the tuff actually
    // starts to run.
    if (mPhase == 0) {
      mVoiceTimer -= frameTime();
      if (mVoiceTimer <= 0.0f) {
        motion(tuff, 32, tuff);
        mPhase = 1;
      }
      return;
    }
    if (mPhase == 1) {
      // Backs up onKeyEvent: if motion 32 was replaced, the run still begins.
      if (!tuff->isMotion(32)) mPhase = 2;
      return;
    }
  }
  if (mKind == PanicStateArg::kGas) {
    // The gas run hops off in a new direction at every landing.
    if (mBounced != 0) {
      mBounced = 0;
      const float angle = wrapAngle(tuff->mFaceDir + side(tuff) * (random01() * 15.0f + 10.0f) * kDegree);
      tuff->mFaceDir = angle;
      const float speed = random01() * 20.0f + 120.0f;
      tuff->mVelocity = Vector3f(sinByTable(angle) * speed, random01() * 80.0f + 100.0f, cosByTable(angle) * speed);
      tuff->playSound(10320, false);
    }
    mDeathTimer -= frameTime();
    if (mDeathTimer < 0.0f) {
      // The death is counted here, before the change, because TuffDyingState kills without
      // counting. The same holds for the fire and water cases below.
      countDeath(tuff, 6);
      DyingStateArg dying(62, 0);
      tuff->mFsm->transit(tuff, TUFF_Dying, &dying);
    }
    return;
  }
  Vector3f direction(sinByTable(mRunAngle), 0.0f, cosByTable(mRunAngle));
  tuff->setSpeed(mSpeedFactor, direction);
  mDeathTimer -= frameTime();
  mVoiceTimer -= frameTime();
  // How the run ends depends on the kind: kStartled calms down and walks, while the others die.
  // kStartledDying takes the default case and adds nothing to the death count.
  if (mDeathTimer < 0.0f) {
    switch (mKind) {
      case PanicStateArg::kFire:
        countDeath(tuff, 2);
        tuff->mFsm->transit(tuff, TUFF_Dying, nullptr);
        break;
      case PanicStateArg::kWater:
        countDeath(tuff, 3);
        tuff->mFsm->transit(tuff, TUFF_Dying, nullptr);
        break;
      case PanicStateArg::kStartled:
        tuff->mFsm->transit(tuff, TUFF_Walk, nullptr);
        break;
      default:
        tuff->mFsm->transit(tuff, TUFF_Dying, nullptr);
        break;
    }
    return;
  }
  // Voice, turn and slowing share one timer of 0.2 to 0.4. Each time the tuff turns 30 to 45
  // degrees to its side and loses one percent of its speed, so after ten cries mSpeedFactor is
  // about 0.90.
  if (mVoiceTimer < 0.0f) {
    voice(tuff);
    mVoiceTimer = random01() * 0.2f + 0.2f;
    mRunAngle = wrapAngle(mRunAngle + side(tuff) * (random01() * 15.0f + 30.0f) * kDegree);
    mSpeedFactor *= 0.99f;
  }
}

// Motion 32 of the startled kinds is the one started with the tuff as listener in this state. Its
// event, whatever the type, ends the fright and begins the run.
void TuffPanicState::onKeyEvent(Tuff* tuff, const SysShape::KeyEvent&) {
  mPhase = 2;
  motion(tuff, 30, nullptr);
}

void TuffPanicState::onWhistle(Tuff* tuff, Navi*) {
  // Must be set before the transit: allowsTransit lets a burning, wet or gassed tuff go to WALK
  // only once this is set.
  mWhistled = 1;
  // Copied first, so the test after the transit does not depend on the fields of a state that has
  // already been left.
  const int kind = mKind;
  tuff->mFsm->transit(tuff, TUFF_Walk, nullptr);
  if (kind == PanicStateArg::kGas) tuff->setPanicImmunity(90);
}

void TuffPanicState::cleanup(Tuff* tuff) {
  tuff->setAutoFacing(true);
  auto* fsm = static_cast<TuffFSM*>(mMachine);
  // On the way to DYING the fire, wet or gas effect stays on, so it still shows during the death
  // motion. Any other next state switches all three off.
  if (fsm != nullptr && fsm->mEnteringID == TUFF_Dying) return;
  endPanicEffects(tuff);
}

// A plain fright or a whistle opens every way out. Otherwise only states that grab, move or kill
// the tuff are allowed, and WALK is not among them, so kStartledDying cannot simply calm down.
bool TuffPanicState::allowsTransit(int id) {
  if (mKind == PanicStateArg::kStartled || mWhistled != 0) return true;
  switch (id) {
    case TUFF_Hanged:
    case TUFF_Flying:
    case TUFF_Drown:
    case TUFF_Swallowed:
    case TUFF_Pressed:
    case TUFF_Panic:
    case TUFF_DenkiDying:
    case TUFF_Dying:
    case TUFF_Suikomi:
      return true;
    default:
      return false;
  }
}

// ---- DROWN ----

void TuffDrownState::init(Tuff* tuff, StateArg*) {
  tuff->mBrain->start(1, nullptr);
  motion(tuff, 37, tuff);
  // If motion 37 did not start, there is no entry motion to wait for and the tuff begins at the
  // surface phase with motion 38.
  if (tuff->isMotion(37)) {
    mPhase = 0;
  } else {
    mPhase = 1;
    motion(tuff, 38, tuff);
  }
  // Gives 6 or 7 struggles, because the random part is cut to 0 or 1 before it is added.
  mStruggles = static_cast<std::int16_t>(6 + static_cast<int>(random01() * 2.0f));
  tuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  unstick(tuff);
  mWhistler = nullptr;
  mWhistled = 0;
  mSurface = 0;
  mLeftWater = 0;
  // Water ends a running panic's effects, which TuffPanicState::cleanup may already have done;
  // switching them off twice does no harm to the flags.
  endPanicEffects(tuff);
}

void TuffDrownState::drown(Tuff* tuff) {
  countDeath(tuff, 3);
  tuff->setKillerEnemyType(-1);
  tuff->kill(nullptr);
}

void TuffDrownState::exec(Tuff* tuff) {
  // Tested before everything else, so a tuff that has left the water hops out even if its sinking
  // motion was about to end.
  if (mLeftWater != 0) {
    // Out of the water: a hop toward the whistler.
    if (mWhistler != nullptr) {
      const Vector3f d = mWhistler->getPosition() - tuff->getPosition();
      tuff->mFaceDir = atan2Radian(d.x, d.z);
    }
    const float f = tuff->mFaceDir;
    tuff->mVelocity = Vector3f(sinByTable(f) * 100.0f, 160.0f, cosByTable(f) * 100.0f);
    EmotionStateArg emotion(5);
    tuff->mFsm->transit(tuff, TUFF_Emotion, &emotion);
    return;
  }
  const float dt = frameTime();
  // Phase 0 rises to the surface, phase 1 struggles there and phase 2 sinks. Only the height
  // control needs the water box; the motion checks below run without one.
  if (WaterBox* water = tuff->mWaterBox) {
    const float surface = water->getSeaLevel();
    Vector3f at = tuff->getPosition();
    if (mPhase == 2) {
      tuff->mVelocity = Vector3f(0.0f, -5.0f, 0.0f);
      tuff->mTargetVelocity = tuff->mVelocity;
    } else if (mPhase == 0) {
      if (mSurface == 2) {
        tuff->mVelocity = Vector3f(0.0f, 60.0f, 0.0f);
        tuff->mTargetVelocity = tuff->mVelocity;
        // The tuff floats with its position 5 below the surface: with a sea level of 100 it stops
        // at 95. Snapping to that height stops the rise from carrying it above the water.
        if (at.y >= surface - 5.0f) {
          at.y = surface - 5.0f;
          tuff->setPosition(at, false);
          mPhase = 1;
          motion(tuff, 38, tuff);
          tuff->playSound(10258, false);
        }
      } else if (mSurface == 0) {
        tuff->mVelocity.x = 0.0f;
        tuff->mVelocity.z = 0.0f;
        // Upward speed builds at 500 per second until it passes 60. From rest at 30 frames a
        // second it goes 16.7, 33.3, 50, 66.7 and then stays, while a tuff that fell in fast is
        // first slowed down.
        if (tuff->mVelocity.y < 60.0f) tuff->mVelocity.y += 500.0f * dt;
        tuff->mTargetVelocity = tuff->mVelocity;
      }
    } else if (mPhase == 1) {
      if (at.y < surface - 5.0f) {
        at.y = surface - 5.0f;
        tuff->setPosition(at, false);
      }
      tuff->mVelocity.y = 0.0f;
      tuff->mTargetVelocity.y = 0.0f;
    }
  }
  if (mPhase == 1) {
    // A second way into sinking, besides the struggle count in onKeyEvent, for when motion 38 is
    // no longer playing.
    if (!tuff->isMotion(38)) {
      mPhase = 2;
      motion(tuff, 39, tuff);
    }
  } else if (mPhase == 2) {
    if (!tuff->isMotion(39)) {
      drown(tuff);
      return;
    }
  }
  if (mPhase != 1) return;
  // The whistler comes first, then the tuff's own captain, then the nearest living captain closer
  // than 1000.
  Creature* goal = mWhistler != nullptr ? static_cast<Creature*>(mWhistler) : tuff->mNavi;
  if (goal == nullptr && naviMgr != nullptr) {
    float best = 1000.0f;
    for (int i = 0; i < 2; ++i) {
      Navi* navi = naviMgr->getAt(i);
      if (navi == nullptr || !navi->isAlive()) continue;
      const float distance = length(navi->getPosition() - tuff->getPosition());
      if (distance < best) {
        best = distance;
        goal = navi;
      }
    }
  }
  // Without a whistle the tuff stays on the spot, even though a captain to swim to may have been
  // found.
  if (mWhistled == 0) {
    tuff->mVelocity.x = tuff->mVelocity.z = 0.0f;
    tuff->mTargetVelocity.x = tuff->mTargetVelocity.z = 0.0f;
    return;
  }
  if (goal == nullptr) return;
  // Swimming toward the captain on the surface.
  Vector3f to = goal->getPosition() - tuff->getPosition();
  // Height is dropped so that the swim stays level; phase 1 holds the tuff at the surface.
  to.y = 0.0f;
  normalise(to);
  mDesired = to * tuff->getSpeed(0.5f);
  Vector3f diff = mDesired - tuff->mTargetVelocity;
  // Limits how fast the swimming velocity can change. At 30 frames a second the limit is 1 per
  // frame, so the tuff gathers speed slowly rather than darting off.
  const float step = 30.0f * dt;
  const float gap = length(diff);
  normalise(diff);
  tuff->mTargetVelocity = tuff->mTargetVelocity + (gap > step ? diff * step : diff * dt);
  tuff->mVelocity = tuff->mTargetVelocity;
}

void TuffDrownState::onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) {
  switch (event.mType) {
    case 0:
      tuff->playSound(10258, false);
      break;
    case 1:
      // Struggles count only at the surface. With mStruggles at 6, the sixth event of this type
      // starts the sinking.
      if (mPhase == 1 && --mStruggles <= 0) {
        mPhase = 2;
        motion(tuff, 39, tuff);
      }
      break;
    case 2:
      // Ends the slow braking of phase 0 and lets exec lift the tuff at a steady 60.
      if (mPhase == 0) mSurface = 2;
      break;
    case SysShape::KeyEvent::kAnimationEnd:
      if (mPhase == 2) drown(tuff);
      break;
    default:
      break;
  }
}

// ---- PRESSED ----

void TuffPressedState::buildMatrix(Tuff* tuff) {
  tuff->mBaseTrMatrix.makeSRT(tuff->mScale, Vector3f(-kPi / 2.0f, tuff->mFaceDir, 0.0f),
                              tuff->getPosition() + Vector3f(0.0f, 2.0f, 0.0f));
}

void TuffPressedState::init(Tuff* tuff, StateArg*) {
  const float s = tuffParms().mp038();
  tuff->mScale = Vector3f(s, s, 0.01f);
  mTimer = 1.5f;
  tuff->setTransformUpdate(false);
  buildMatrix(tuff);
}

void TuffPressedState::exec(Tuff* tuff) {
  buildMatrix(tuff);
  mTimer -= frameTime();
  // exec can run again after the kill, so the alive test keeps the death from being counted twice.
  if (mTimer <= 0.0f && tuff->Creature::isAlive()) {
    countDeath(tuff, 0);
    tuff->kill(nullptr);
  }
  stopAll(tuff);
}

// Without this the tuff would keep the matrix built here after leaving the state.
void TuffPressedState::cleanup(Tuff* tuff) { tuff->setTransformUpdate(true); }

// ---- DENKI_DYING ----

void TuffDenkiDyingState::init(Tuff* tuff, StateArg*) {
  motion(tuff, 5, tuff);
  mTimer = 0.3f;
  stopAll(tuff);
}

void TuffDenkiDyingState::exec(Tuff* tuff) {
  stopAll(tuff);
  mTimer -= frameTime();
  // The shock lasts 0.3 before the kill. The alive test makes effect, count, sound and kill happen
  // once, although exec may be called again.
  if (mTimer <= 0.0f && tuff->Creature::isAlive()) {
    efx::Arg at(tuff->getPosition());
    efx::TTfKanden().create(&at);
    countDeath(tuff, 4);
    tuff->playSound(10316, false);
    tuff->kill(nullptr);
  }
}

// ---- SWALLOWED ----

void TuffSwallowedState::init(Tuff* tuff, StateArg* arg) {
  const int animation = arg != nullptr ? static_cast<SwallowedStateArg*>(arg)->mAnimation : 8;
  motion(tuff, animation, nullptr);
  // The running action is ended and removed, so it cannot go on steering a tuff that is held in a
  // mouth.
  if (TuffAI::Action* action = tuff->getCurrAction()) {
    action->cleanup();
    tuff->clearCurrAction();
  }
  // Turns an ordinary hold on a mouth part into a mouth hold. exec takes a missing mouth hold to
  // mean that the tuff was spat out, so without this step such a tuff would walk free on its next
  // exec.
  if (tuff->isStickTo() && !tuff->isStickToMouth() && tuff->mStickPart != nullptr && tuff->mStickPart->isMouth()) {
    tuff->startStickMouth(tuff->mStickTarget, tuff->mStickPart);
  }
}

void TuffSwallowedState::exec(Tuff* tuff) {
  if (tuff->isStickToMouth()) return;
  // Spat out.
  tuff->playSound(10274, false);
  tuff->mFsm->transit(tuff, TUFF_Walk, nullptr);
}

// Leaving for any reason lets go of the enemy and starts brain action 1, because init removed the
// old action.
void TuffSwallowedState::cleanup(Tuff* tuff) {
  unstick(tuff);
  tuff->mBrain->start(1, nullptr);
}

// ---- SUIKOMI ----

void TuffSuikomiState::init(Tuff* tuff, StateArg* arg) {
  if (arg == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  auto* suck = static_cast<SuikomiStateArg*>(arg);
  mEnemy = suck->mEnemy;
  mStickPart = suck->mStickPart;
  mInsidePart = suck->mInsidePart;
  mPhase = 0;
  // Steering is off while phase 0 writes mVelocity directly. exec turns it on again on arrival,
  // and cleanup does so for a tuff that leaves earlier.
  tuff->setVelocitySteering(false);
  unstick(tuff);
}

// Starts the digestion phase, reached from the end of the tube or straight from the flight when
// there is no part to stick to.
void TuffSuikomiState::swallowed(Tuff* tuff) {
  tuff->setConfinementPart(mInsidePart);
  mPhase = 2;
  motion(tuff, 8, tuff);
  mTimer = tuffParms().mP016();
}

void TuffSuikomiState::exec(Tuff* tuff) {
  // Checked before any phase. The scale is restored because phase 3 may have shrunk the tuff by
  // the time the enemy died.
  if (mEnemy == nullptr || !mEnemy->isAlive()) {
    const float s = tuff->getColourScale();
    tuff->mScale = Vector3f(s, s, s);
    motion(tuff, 29, nullptr);
    tuff->mFsm->transit(tuff, TUFF_Walk, nullptr);
    return;
  }
  if (mPhase == 0) {
    Vector3f goal = tuff->getPosition();
    if (mStickPart != nullptr) {
      goal = mStickPart->mCentre;
    } else if (mInsidePart != nullptr) {
      // Aims at the lowest point of the inner part: a centre at height 50 with radius 15 gives 35.
      // With neither part given, the goal is the tuff's own position, so it counts as arrived at
      // once.
      goal = mInsidePart->mCentre - Vector3f(0.0f, mInsidePart->mRadius, 0.0f);
    }
    Vector3f d = goal - tuff->getPosition();
    if (length(d) >= 10.0f) {
      normalise(d);
      tuff->mVelocity = d * 600.0f;
      return;
    }
    tuff->setVelocitySteering(true);
    if (mStickPart != nullptr) {
      tuff->startStick(mEnemy, mStickPart);
      mPhase = 1;
    } else {
      swallowed(tuff);
    }
    return;
  }
  if (mPhase == 1) {
    // Sliding along the part into the enemy.
    Vector3f axis(0.0f, 0.0f, 0.0f);
    float along = 1.0f;
    // Only a tube has a length to slide along. For another kind of part, along stays at 1 and the
    // tuff is swallowed on the same exec.
    if (mStickPart != nullptr && mStickPart->isTube()) {
      Sys::Tube tube;
      mStickPart->getTube(tube);
      axis = tube.mEnd - tube.mStart;
      normalise(axis);
      tuff->mVelocity = axis * 350.0f;
      tuff->moveWithMapCollision(frameTime());
      along = tube.getRatio(tuff->getPosition());
      tuff->mStickOffset.y = along;
    }
    if (along >= 1.0f) {
      unstick(tuff);
      swallowed(tuff);
    }
    return;
  }
  // Digestion needs the life and flags of EnemyBase, so any other kind of holder ends in the panic
  // below.
  auto* enemy = mEnemy->isTeki() ? dynamic_cast<EnemyBase*>(mEnemy) : nullptr;
  if (enemy == nullptr) {
    Sys::panic(kFile, __LINE__, "not teki (%s)!", tuff->getCreatureName());
    return;
  }
  // Digestion and the final shrinking both pause while the enemy is petrified or has no life left.
  if (enemy->mLife > 0.0f && (enemy->mFlagsA & EnemyFlagA::kPetrified) == 0) mTimer -= frameTime();
  if (mPhase == 3) {
    // mTimer starts this phase at 0.5, so the factor of 2 begins at full size: 0.5 gives 1.0, 0.25
    // gives half size, and 0 ends in the kill.
    const float s = tuff->getColourScale() * 2.0f * mTimer;
    tuff->mScale = Vector3f(s, s, s);
    if (mTimer <= 0.0f) {
      countDeath(tuff, 0);
      tuff->kill(nullptr);
    }
    return;
  }
  if (tuff->mConfinementPart == nullptr) {
    // Let go before it was digested: blown out downward.
    TuffBlowInitArg out(Vector3f(0.0f, -900.0f, 0.0f), 0.0f, 0, 10, mEnemy);
    tuff->mFsm->transit(tuff, TUFF_Blow, &out);
  } else if (mTimer <= 0.0f) {
    mPhase = 3;
    mTimer = 0.5f;
  }
}

void TuffSuikomiState::onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) {
  if (event.mType == 0) tuff->playVoice(10313, 4);
}

// Undoes both settings on every way out, including the blow-out and the enemy's death.
void TuffSuikomiState::cleanup(Tuff* tuff) {
  tuff->clearConfinementPart();
  tuff->setVelocitySteering(true);
}

// ---- DYING ----

void TuffDyingState::init(Tuff* tuff, StateArg* arg) {
  mAnimation = 5;
  mKillKind = 0;
  // An absent argument keeps the defaults, and an mAnimation of -1 also asks for the default
  // motion 5.
  if (auto* dying = static_cast<DyingStateArg*>(arg)) {
    mAnimation = dying->mAnimation == -1 ? 5 : dying->mAnimation;
    mKillKind = dying->mKillKind;
  }
  motion(tuff, mAnimation, tuff);
  tuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  tuff->playSound(10253, false);
}

void TuffDyingState::exec(Tuff* tuff) { tuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }

// The motion's event, whatever its type, performs the kill; exec only holds the tuff still. The
// alive test makes later events do nothing.
void TuffDyingState::onKeyEvent(Tuff* tuff, const SysShape::KeyEvent&) {
  if (!tuff->Creature::isAlive()) return;
  if (mKillKind == 1) {
    TuffKillArg lost(static_cast<std::int32_t>(0x80000000u));
    tuff->kill(&lost);
  } else {
    tuff->kill(nullptr);
  }
}

}  // namespace Game
