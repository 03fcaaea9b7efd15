// The captain's state machine and its control states.
#include "Game/NaviState.h"
#include "Game/NaviStatePlant.h"

#include "Game/BaseGameSection.h"
#include "Game/BaseItem.h"
#include "Game/CellPyramid.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyInfo.h"
#include "Game/ItemHoney.h"
#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/PlayData.h"
#include "Game/RumbleMgr.h"
#include "TSM/Navi.h"
#include "TSSystem/SysIF.h"
#include "qstl/game/navi_rules.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

bool moviePlays() { return moviePlayer != nullptr && moviePlayer->isPlaying(); }

// Scales the draw by 32768, so 16384 gives 0.5.
float randFloat() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

// One matching bit is enough. Without a controller this helper and the two below report false, so
// callers need no check of their own.
bool pressed(const Navi* navi, std::uint32_t bits) {
  return navi->mController != nullptr && (navi->mController->mButton.mTrigger & bits) != 0;
}

bool held(const Navi* navi, std::uint32_t bits) {
  return navi->mController != nullptr && (navi->mController->mButton.mButton & bits) != 0;
}

bool released(const Navi* navi, std::uint32_t bits) {
  return navi->mController != nullptr && (navi->mController->mButton.mRelease & bits) != 0;
}

// Clears only the wanted velocity; mVelocity is not touched here.
void stop(Navi* navi) { navi->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }

void startMotion(Navi* navi, int id, SysShape::MotionListener* listener) {
  navi->startMotion(id, id, listener, nullptr);
}

Navi* otherNavi(Navi* navi) {
  return naviMgr != nullptr ? naviMgr->getAt(t2_navi_other(navi->mNaviIndex)) : nullptr;
}

float groundDistance(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return sqrtfSafe(dx * dx + dz * dz);
}

// 0 the first captain, 1 the second, 2 the second played by the president
// (by kind: further captains speak as the captain of their kind): the voice
// kind the captain's sound object was given at his birth.
int voiceVariant(Navi* navi) { return navi->mSoundObj != nullptr ? navi->mSoundObj->getVoiceKind() : 0; }

float moveSpeed(Navi* navi) { return navi->getParms()->mNaviParms.mWalkSpeed(); }

}  // namespace

// ---- The machine ----

NaviFSM::~NaviFSM() { delete mUncounted; }

void NaviFSM::init(Navi*) {
  // -1 means that neither Walk nor Follow has been left yet.
  mReturnStateID = -1;
  // Has to come before the registrations, which store into mStates and check against mLimit.
  create(NSID_StateCount);
  registerNaviState(new NaviWalkState());
  registerNaviState(new NaviFollowState());
  registerNaviState(new NaviPunchState());
  registerNaviState(new NaviChangeState());
  registerNaviState(new NaviGatherState());
  registerNaviState(new NaviThrowState());
  registerNaviState(new NaviThrowWaitState());
  registerNaviState(new NaviDopeState());
  registerNaviState(new NaviNukuState());
  registerNaviState(new NaviNukuAdjustState());
  registerNaviState(new NaviContainerState());
  registerNaviState(new NaviAbsorbState());
  registerNaviState(new NaviFlickState());
  registerNaviState(new NaviDamagedState());
  registerNaviState(new NaviPressedState());
  registerNaviState(new NaviFallMeckState());
  registerNaviState(new NaviKokeDamageState());
  registerNaviState(new NaviSaraiState());
  registerNaviState(new NaviSaraiExitState());
  registerNaviState(new NaviDeadState());
  registerNaviState(new NaviStuckState());
  registerNaviState(new NaviDemo_UfoState());
  registerNaviState(new NaviDemo_HoleInState());
  registerNaviState(new NaviPelletState());
  registerNaviState(new NaviCarryBombState());
  registerNaviState(new NaviClimbState());
  registerNaviState(new NaviPathMoveState());
}

// Takes ownership of the state. A null is ignored, and a state that finds the table full is
// deleted on the spot.
void NaviFSM::registerNaviState(NaviState* state) {
  if (state == nullptr) return;
  if (mCount >= mLimit) {
    delete state;
    return;
  }
  if (state->mId < 0 || state->mId >= mLimit) {
    // Written, not counted: the next registration takes the slot again.
    delete mUncounted;
    // mCount does not move, so the slot may be overwritten later. This pointer keeps the state
    // owned until another such state replaces it or the machine is destroyed.
    mUncounted = state;
    mStates[mCount] = state;
    return;
  }
  StateMachine<Navi>::registerState(state);
}

void NaviFSM::transit(Navi* navi, int id, StateArg* arg) {
  const int current = navi->getStateID();
  // Remembers the control state being left. Other states do not touch it, so after Walk, Gather
  // and then Nuku it still says Walk.
  if ((current == NSID_Walk || current == NSID_Follow) && current != mReturnStateID) mReturnStateID = current;
  // An id without a registered state is not counted, but it is still passed on to the base
  // machine.
  if (getStateIndex(id) >= 0 && mStates[getStateIndex(id)] != nullptr) {
    auto* next = static_cast<NaviState*>(mStates[getStateIndex(id)]);
    ++next->mInits;
  }
  StateMachine<Navi>::transit(navi, id, arg);
}

// ---- Walk ----

void NaviWalkState::init(Navi* navi, StateArg*) {
  if (navi->isAlive() && !navi->isInMovie()) startMotion(navi, FakeTuff::kMotionWalk, navi);
  mIdleState = kIdleNone;
  mIdleTimer = 3.0f;
  // Forgotten on entry, so a creature seen during an earlier walk does not turn his head now.
  mLookCreature = nullptr;
  mEntryPosition = navi->mPosition;
  mBombPush = 0;
}

void NaviWalkState::exec(Navi* navi) {
  // Fades by one per tick against the three that pushBomb adds per contact, so the pushing has to
  // be kept up.
  if (mBombPush != 0) --mBombPush;
  if (!navi->isAlive()) return;
  navi->controlStep();

  // A captain without a controller starts idling straight away, first with a wait of 2 seconds.
  if (navi->mController == nullptr) {
    if (!navi->isInMovie()) {
      if (mIdleState == kIdleNone) {
        mIdleState = kIdleWaiting;
        mIdleTimer = 2.0f;
      }
      execIdle(navi);
    }
  } else if (!navi->isInMovie() && navi->mIdleTime > 9.0f) {
    // A steered captain gets here only once mIdleTime has passed 9. When it drops back, the branch
    // below ends the idling and restores the standing motion.
    if (mIdleState == kIdleNone) startIdle(navi);
    execIdle(navi);
  } else if (mIdleState != kIdleNone && navi->mIdleTime <= 9.0f) {
    mIdleState = kIdleNone;
    startMotion(navi, FakeTuff::kMotionStand, navi);
  }

  // Everything below answers to buttons, so it needs a controller and no running movie.
  if (navi->mController == nullptr || navi->isInMovie() || moviePlays()) return;

  // The order from here on sets the priority, since every transit returns at once. Being stuck
  // beats all buttons, and for A an onyon comes before a sprout and a sprout before a throw.
  if (navi->mStuckCount != 0) {
    navi->transit(NSID_Stuck, nullptr);
    return;
  }
  if (Onyon* onyon = navi->findOnyon()) {
    // At a pod, A falls through to plucking and throwing.
    if (pressed(navi, Navi::kButtonA) && onyon->mKind != Onyon::kPod) {
      NaviCreatureArg arg(onyon);
      navi->transit(NSID_Container, &arg);
      return;
    }
  }
  if (pressed(navi, Navi::kButtonB)) {
    NaviFlagArg arg(false, false);
    navi->transit(NSID_Gather, &arg);
    return;
  }
  if (pressed(navi, Navi::kButtonA)) {
    // A sprout in reach: the search has sent the captain to pluck it.
    if (navi->searchSprout()) return;
    // If the captain is not ready, the press starts nothing here and the remaining checks still
    // run.
    if (navi->isActionReady()) {
      navi->transit(NSID_ThrowWait, nullptr);
      return;
    }
  }
  if (pressed(navi, Navi::kDpadUp)) {
    NaviFlagArg arg(true);
    navi->transit(NSID_Dope, &arg);
    return;
  }
  if (pressed(navi, Navi::kDpadDown)) {
    NaviFlagArg arg(false);
    navi->transit(NSID_Dope, &arg);
    return;
  }
  if (pressed(navi, Navi::kButtonX)) {
    // A squad that did not leave (or none) shortens the hold that lays the
    // captain down.
    mHoldX = navi->disbandSquad() ? 1 : 20;
  }
  // Counts only while X stays down after a press. From 20 it takes sixteen steps to reach 36, from
  // 1 thirty-five; letting go sets it back to 0.
  if (held(navi, Navi::kButtonX)) {
    if (mHoldX != 0) {
      ++mHoldX;
      if (mHoldX >= 36) {
        // Zero also stops the counting, so a hold that leads nowhere has to begin again with a new
        // press.
        mHoldX = 0;
        const bool versus = gameSystem != nullptr && gameSystem->isVersusMode();
        if ((playData != nullptr && playData->hasNaviItem(0, 9)) || versus) {
          navi->transit(NSID_Pellet, nullptr);
          return;
        }
      }
    }
  } else {
    mHoldX = 0;
  }
  // Switching comes last: a tick in which another command changed the state does not get this far.
  switchCaptain(navi);
}

void NaviWalkState::switchCaptain(Navi* navi) { switchCaptainFrom(navi, true, true); }

// On Y, passes control from navi to the other captain. whistle allows the InteractFue to the
// captain who is left, and needsDemoFlag makes the switch depend on demo flag 37.
void switchCaptainFrom(Navi* navi, bool whistle, bool needsDemoFlag) {
  if (gameSystem == nullptr || gameSystem->paused() || moviePlays()) return;
  if (gameSystem->mMode == kModeVersus || gameSystem->mMode == kModeChallenge2P) return;
  if (!pressed(navi, Navi::kButtonY)) return;
  if (needsDemoFlag && (playData == nullptr || !playData->isDemoFlag(37))) return;
  Navi* other = otherNavi(navi);
  if (other == nullptr || !other->isAlive()) return;
  const int otherState = other->getStateID();
  // A captain who is punching or plucking cannot be switched to, so the press has no effect.
  if (otherState == NSID_Punch || otherState == NSID_Nuku || otherState == NSID_NukuAdjust) return;
  if (gameSystem->mSection != nullptr) gameSystem->mSection->togglePlayerView();
  // The section hands the controller over.
  if (other->mController == nullptr) {
    // Needed only if the other captain still has no controller after the section's call. The copy
    // has to be made before this captain's controller is cleared.
    other->mController = navi->mController;
    // A camera he already has is kept; this captain's is only a substitute.
    other->mCamera = other->mCamera != nullptr ? other->mCamera : navi->mCamera;
    navi->clearController();
  }
  const int variant = voiceVariant(other);
  if (other->mSoundObj != nullptr) other->mSoundObj->startSound(variant == 0 ? 2214 : variant == 1 ? 2215 : 2216, 0);
  TSSystem::playSystemSe(variant == 0 ? 6285 : variant == 1 ? 6286 : 6287);
  // otherState was read before the hand-over, so this asks whether he was following when Y was
  // pressed.
  if (whistle && otherState == NSID_Follow) {
    InteractFue fue(other, true, false);
    navi->stimulate(fue);
  }
  // A state that does not allow the switch simply goes on, now under the new controller.
  if (other->mCurrentState != nullptr && other->mCurrentState->canSwitchTo()) other->transit(NSID_Change, nullptr);
}

void NaviWalkState::startIdle(Navi* navi) {
  // One draw for the motion.
  const float r = randFloat();
  int motion;
  // Four equal quarters of the draw: r = 0.6 gives motion 54.
  if (r < 0.25f) {
    motion = 0;
  } else if (r < 0.5f) {
    motion = 11;
  } else if (r < 0.75f) {
    motion = 54;
  } else {
    // The captain the player steers has his own fourth idle motion.
    motion = navi->mController == nullptr ? 50 : 13;
  }
  // Kept so that execIdle can tell when another motion has replaced this one.
  mIdleMotion = static_cast<std::uint8_t>(motion);
  mIdleState = kIdleMotion;
  startMotion(navi, motion, navi);
  const bool muted = gameSystem != nullptr && gameSystem->mIsMenuFreeze != 0;
  const int v = voiceVariant(navi);
  // Each motion has a base number to which the voice kind is added: motion 11 with voice 2 plays
  // 2178. A negative value means no sound.
  int sound = -1;
  switch (motion) {
    case 11: sound = 2176; break;
    case 0: sound = 2173; break;
    case 13: sound = 2179; break;
    case 50: sound = 2164; break;
    case 54: sound = 2170; break;
    default: break;
  }
  if (sound >= 0 && !muted && navi->mSoundObj != nullptr) navi->mSoundObj->startSound(sound + v, 0);
}

void NaviWalkState::execIdle(Navi* navi) {
  switch (mIdleState) {
    case kIdleWaiting:
      mIdleTimer -= frameTime();
      if (mIdleTimer <= 0.0f) {
        startIdle(navi);
        // Set now for the wait that follows this motion. A draw of 0.5 makes it 2.5 seconds.
        mIdleTimer = 2.0f + randFloat();
      } else if (mLookCreature != nullptr) {
        const Vector3f target = mLookCreature->getPosition();
        // A creature more than 100 away on the ground is forgotten, and the captain stops turning
        // towards it.
        if (groundDistance(target, navi->mPosition) > 100.0f) {
          mLookCreature = nullptr;
        } else {
          const float goal = atan2Radian(target.x - navi->mPosition.x, target.z - navi->mPosition.z);
          // Turns by a fifth of the remaining angle per tick, so 1.0 radian off becomes 0.8 and
          // then 0.64.
          navi->mFaceDir = wrapAngle(navi->mFaceDir + angleDifference(goal, navi->mFaceDir) * 0.2f);
        }
      }
      break;
    case kIdleMotion:
      // Covers a motion that was replaced before its end event could reach onKeyEvent.
      if (!navi->isMotion(mIdleMotion)) {
        mIdleState = kIdleWaiting;
        startMotion(navi, FakeTuff::kMotionStep, navi);
      }
      break;
    case kIdleBacking:
      backAway(navi);
      // Leaves before the search below, which could otherwise swap the creature and draw a new
      // side while he is backing off.
      return;
    default:
      return;
  }
  if (mIdleState == kIdleWaiting || mIdleState == kIdleMotion) lookSearch(navi);
}

void NaviWalkState::lookSearch(Navi* navi) {
  // Only a captain without a controller looks around; a steered one keeps his facing.
  if (navi->mController != nullptr || cellMgr == nullptr) return;
  CellIteratorArg arg(Sys::Sphere(navi->mPosition, 100.0f));
  arg.mCellMgr = cellMgr;
  CellIterator it(arg);
  Creature* fallback = nullptr;
  EnemyBase* enemy = nullptr;
  for (it.first(); !it.isDone(); it.next()) {
    auto* creature = static_cast<Creature*>(*it);
    if (creature == navi || !creature->isAlive()) continue;
    if (creature->isNavi()) {
      // Another captain is only second choice, so the search goes on for an enemy.
      if (fallback == nullptr) fallback = creature;
      continue;
    }
    if (!creature->isTeki() || !creature->isLiving()) continue;
    auto* candidate = static_cast<EnemyBase*>(creature);
    // Enemies with an mBattleSoundState of 0 do not draw his attention.
    if (candidate->mBattleSoundState == 0) continue;
    enemy = candidate;
    // The first fitting enemy in the iterator's order is taken, which need not be the nearest.
    break;
  }
  if (enemy != nullptr) {
    mLookCreature = enemy;
    const EnemyInfo* info = EnemyInfoFunc::findInfoById(enemy->getEnemyTypeID());
    // A category other than 0 makes him back away. An enemy with category 0, or without info, is
    // only watched.
    if (info != nullptr && info->mCategory != 0) {
      mIdleState = kIdleBacking;
      mIdleTimer = 0.0f;
      mSide = randFloat() < 0.5f ? 1 : 0;
      // With no cooldown running, the first wall he touches can turn him round at once.
      mSideCooldown = 0;
    } else {
      mIdleState = kIdleWaiting;
      startMotion(navi, FakeTuff::kMotionStep, navi);
    }
  } else if (fallback != nullptr) {
    // Only the gaze changes here; the idle state and its timer run on.
    mLookCreature = fallback;
  }
}

void NaviWalkState::backAway(Navi* navi) {
  // Runs down the ten ticks set by onWallHit, which keep a lasting wall contact from flipping the
  // side on every tick.
  if (mSideCooldown != 0) --mSideCooldown;
  if (mLookCreature == nullptr || !mLookCreature->isAlive()) {
    mIdleTimer = 5.0f;
    mIdleState = kIdleWaiting;
    startMotion(navi, FakeTuff::kMotionStep, navi);
    mLookCreature = nullptr;
    return;
  }
  const Vector3f target = mLookCreature->getPosition();
  Vector3f away(navi->mPosition.x - target.x, 0.0f, navi->mPosition.z - target.z);
  // normalise returns the distance between the centres; taking off the body radius leaves the gap
  // to the creature's body.
  const float d = normalise(away) - mLookCreature->getBodyRadius();
  // Over 35 he has enough room and goes back to waiting, still remembering the creature. Between
  // 15 and 35 he circles it, and at 15 or less he walks straight away.
  if (d > 35.0f) {
    mIdleTimer = 5.0f;
    mIdleState = kIdleWaiting;
    startMotion(navi, FakeTuff::kMotionStep, navi);
    return;
  }
  const float speed = moveSpeed(navi);
  if (d > 15.0f) {
    // A quarter turn of away on the ground: (1, 0, 0) becomes (0, 0, 1) with mSide set and (0, 0,
    // -1) without.
    const Vector3f sideways = mSide != 0 ? Vector3f(-away.z, 0.0f, away.x) : Vector3f(away.z, 0.0f, -away.x);
    navi->mTargetVelocity = sideways * speed;
  } else {
    navi->mTargetVelocity = away * speed;
  }
}

void NaviWalkState::onCollision(Navi* navi, CollEvent& event) {
  Creature* other = event.mCollidingCreature;
  // Contacts during a movie start nothing.
  if (other == nullptr || moviePlays()) return;
  if (other->isTeki()) {
    pushBomb(navi, other);
    return;
  }
  if (other->mObjectTypeID != ItemHoney::Item::kTypeId) return;
  auto* honey = static_cast<ItemHoney::Item*>(other);
  // Yellow honey, and honey that cannot be absorbed now, does not change the state.
  if (honey->mHoneyKind == ItemHoney::kYellow || !honey->isAbsorbable()) return;
  NaviCreatureArg arg(honey);
  transit(navi, NSID_Absorb, &arg);
}

// In versus a bomb nobody holds is picked up after it was pushed with the
// stick over about twenty ticks of contact.
void NaviWalkState::pushBomb(Navi* navi, Creature* enemy) {
  if (gameSystem == nullptr || !gameSystem->isVersusMode() || navi->mController == nullptr) return;
  if (enemy->getEnemyTypeID() != kBombType || !enemy->isAlive() || enemy->mCaptureMatrix != nullptr) return;
  const float x = navi->mController->mMainStick.mX;
  const float y = navi->mController->mMainStick.mY;
  // Compares the squared length, so the stick must be pushed to more than about 0.71.
  if (!(x * x + y * y > 0.5f)) return;
  const int before = mBombPush;
  // Adding stops above 99, so the count never passes 102 and fits its byte.
  if (mBombPush <= 99) mBombPush = static_cast<std::uint8_t>(mBombPush + 3);
  // Tests the count from before this contact: at 57 it rises to 60, but the bomb is taken only on
  // a later contact.
  if (before < 58) return;
  NaviCreatureArg arg(enemy);
  transit(navi, NSID_CarryBomb, &arg);
}

void NaviWalkState::onWallHit(Navi*, WallEvent&) {
  // Walls matter only while he circles or backs off; the flip sends him round the other way.
  if (mIdleState == kIdleBacking && mSideCooldown == 0) {
    mSide = mSide != 0 ? 0 : 1;
    mSideCooldown = 10;
  }
}

void NaviWalkState::onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) {
  if (mIdleState == kIdleMotion && event.mType == SysShape::KeyEvent::kAnimationEnd) {
    mIdleState = kIdleWaiting;
    startMotion(navi, FakeTuff::kMotionStep, navi);
  }
  // An event of type 200 within motion 50 times a second voice sound, separate from the one
  // startIdle played.
  if (event.mType == 200 && event.mAnimId == 50) {
    const bool muted = gameSystem != nullptr && gameSystem->mIsMenuFreeze != 0;
    const int v = voiceVariant(navi);
    if (!muted && navi->mSoundObj != nullptr) navi->mSoundObj->startSound(2167 + v, 0);
  }
}

// ---- Follow ----

void NaviFollowState::init(Navi* navi, StateArg* arg) {
  // With the flag at 1 he first plays motion 32 in sub-state 0 and stands still for it. A null arg
  // or another flag starts the following at once.
  auto* flag = static_cast<NaviFlagArg*>(arg);
  if (flag != nullptr && flag->mFlag == 1) {
    startMotion(navi, 32, navi);
    mSubState = 0;
    // The third voice does not continue the row: 0, 1 and 2 give 2197, 2198 and 2204.
    const int v = voiceVariant(navi);
    if (navi->mSoundObj != nullptr) navi->mSoundObj->startSound(v == 0 ? 2197 : v == 1 ? 2198 : 2204, 0);
  } else {
    mSubState = 1;
    startMotion(navi, FakeTuff::kMotionWalk, navi);
  }
  // May be null, in which case the first exec outside a movie sends him to Walk.
  mLeader = otherNavi(navi);
  navi->setAutoFacing(true);
  mStillCount = 0;
  mPunchTarget = nullptr;
  mPunchApproach = 0;
}

void NaviFollowState::exec(Navi* navi) {
  if (moviePlays()) return;
  // Once he is given a controller he stops following and is steered.
  if (navi->mController != nullptr) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  if (mLeader == nullptr) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  if (mSubState == 0) {
    // Ends the opening motion if something replaced it; its normal end comes through onKeyEvent.
    if (!navi->isMotion(32)) {
      mSubState = 1;
      startMotion(navi, FakeTuff::kMotionWalk, navi);
    }
    stop(navi);
    return;
  }
  // A leader with an mStickTarget is not followed any further.
  if (mLeader->mStickTarget != nullptr) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  if (mSubState == 3) {
    const bool gone = mPunchTarget == nullptr || !mPunchTarget->isAlive() || mPunchTarget->isUntouchable() ||
                      mPunchTarget->isUnderground();
    if (gone || mPunchApproach > 58) {
      mSubState = 1;
      startMotion(navi, FakeTuff::kMotionWalk, navi);
      mPunchTarget = nullptr;
      return;
    }
    ++mPunchApproach;
    Sys::Sphere sphere;
    mPunchTarget->getBoundingSphere(sphere);
    Vector3f to = sphere.mPosition - navi->mPosition;
    to.y = 0.0f;
    const float d = normalise(to);
    navi->mTargetVelocity = to * (moveSpeed(navi) * 0.5f);
    if (d - sphere.mRadius < 8.0f) {
      navi->turnTo(sphere.mPosition);
      // Reached only through this sub-state, which nothing enters.
      NaviPunchArg punch(true, NSID_Follow);
      navi->transit(NSID_Punch, &punch);
    }
    return;
  }
  const bool leaderStill = length(mLeader->mVelocity) <= 20.0f;
  // Sub-state 2 is an idle motion beside a standing leader. When the leader moves off, it is cut
  // short and motion 32 plays before the following resumes.
  if (mSubState == 2) {
    stop(navi);
    if (!leaderStill) {
      startMotion(navi, 32, navi);
      mSubState = 0;
    } else if (!navi->isMotion(mIdleMotion)) {
      mSubState = 1;
      startMotion(navi, FakeTuff::kMotionWalk, navi);
    }
    return;
  }
  if (leaderStill) {
    const int was = mStillCount;
    if (mStillCount < 255) ++mStillCount;
    // Looks at the count from before this tick, so the idle motion starts on the 91st still tick
    // in a row. The cap at 255 keeps the byte from wrapping.
    if (was > 89) {
      static constexpr int kIdle[4] = {50, 0, 3, 54};
      const float r = randFloat();
      // pick indexes both kIdle and kSounds, so the two tables must keep the same order: r = 0.6
      // gives motion 3 with sound 2182 plus the voice kind.
      const int pick = r < 0.25f ? 0 : r < 0.5f ? 1 : r < 0.75f ? 2 : 3;
      mIdleMotion = static_cast<std::uint8_t>(kIdle[pick]);
      startMotion(navi, mIdleMotion, navi);
      mSubState = 2;
      mStillCount = 0;
      const bool muted = gameSystem != nullptr && gameSystem->mIsMenuFreeze != 0;
      const int v = voiceVariant(navi);
      static constexpr int kSounds[4] = {2164, 2173, 2182, 2170};
      if (!muted && navi->mSoundObj != nullptr) navi->mSoundObj->startSound(kSounds[pick] + v, 0);
      stop(navi);
      return;
    }
  } else {
    mStillCount = 0;
  }
  Vector3f goal = mLeader->mPosition;
  const int leaderState = mLeader->getStateID();
  // Beside a standing leader who throws, the goal lies 30 away at 1.4137167 radians, or 81
  // degrees, from his facing, which keeps it out of his line of throw.
  if (leaderStill && (leaderState == NSID_Throw || leaderState == NSID_ThrowWait)) {
    const float a = mLeader->mFaceDir + 1.4137167f;
    goal = goal + Vector3f(sinByTable(a) * 30.0f, 0.0f, cosByTable(a) * 30.0f);
  } else if (leaderState == NSID_Punch && mLeader->mPlate != nullptr) {
    // Behind a punching leader the goal moves back by the depth of his plate.
    const float depth = mLeader->mPlate->mDepth;
    goal = goal - Vector3f(sinByTable(mLeader->mFaceDir) * depth, 0.0f, cosByTable(mLeader->mFaceDir) * depth);
  }
  Vector3f to(goal.x - navi->mPosition.x, 0.0f, goal.z - navi->mPosition.z);
  const float d = normalise(to);
  // More than 430 from the goal he loses touch and drops to Walk.
  if (d > 430.0f) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  // Within 30 he halts, so he does not walk into the leader.
  if (d < 30.0f) {
    stop(navi);
    return;
  }
  const bool dash = playData != nullptr && playData->hasNaviItem(0, 7);
  const float speed = dash ? navi->getParms()->mNaviParms.mDashSpeed() : moveSpeed(navi);
  Vector3f velocity = to * speed;
  // Close to the goal his velocity is averaged with the leader's wanted one. If the leader wants
  // to stand, this halves his speed; if both move alike, it stays the same.
  if (d < 60.0f) velocity = (velocity + mLeader->mTargetVelocity) * 0.5f;
  navi->mTargetVelocity = velocity;
}

void NaviFollowState::onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) {
  if (event.mType == SysShape::KeyEvent::kAnimationEnd) {
    if (mSubState == 2) {
      mSubState = 1;
      startMotion(navi, FakeTuff::kMotionStand, navi);
      // The next idle motion needs a full count of still ticks again.
      mStillCount = 0;
    } else if (mSubState == 0) {
      mSubState = 1;
      startMotion(navi, FakeTuff::kMotionWalk, navi);
    }
  }
  if (event.mType == 200 && event.mAnimId == 50) {
    const bool muted = gameSystem != nullptr && gameSystem->mIsMenuFreeze != 0;
    if (!muted && navi->mSoundObj != nullptr) navi->mSoundObj->startSound(2167 + voiceVariant(navi), 0);
  }
}

// ---- Change ----

void NaviChangeState::init(Navi* navi, StateArg*) {
  if (!navi->isInMovie()) startMotion(navi, 32, navi);
  mOther = otherNavi(navi);
  // Set by onKeyEvent at the end of the motion; exec does the transit, so the state does not
  // change inside the animation callback.
  mEnded = 0;
}

void NaviChangeState::exec(Navi* navi) {
  // During a movie init starts no motion, so there may be no end event to wait for.
  if (navi->isInMovie()) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  stop(navi);
  if (mEnded != 0) navi->transit(NSID_Walk, nullptr);
}

void NaviChangeState::onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) {
  if (event.mType == SysShape::KeyEvent::kAnimationEnd) {
    mEnded = 1;
    startMotion(navi, FakeTuff::kMotionWalk, navi);
  }
}

// ---- Gather ----

void NaviGatherState::init(Navi* navi, StateArg* arg) {
  auto* flags = static_cast<NaviFlagArg*>(arg);
  // A null arg counts as not silent, which means rumble and control by the button.
  mSilent = flags != nullptr ? flags->mFlag : 0;
  mSecond = flags != nullptr ? flags->mSecond : 0;
  startMotion(navi, 10, navi);
  navi->resetSecondaryMotion();
  // Started before the cursor effect is created, which reads the whistle's position and radius.
  if (navi->mWhistle != nullptr) navi->mWhistle->start();
  if (mSilent == 0 && rumbleMgr != nullptr) rumbleMgr->startRumble(3, t2_cam_id(navi->mNaviIndex));
  if (navi->mEffects != nullptr && navi->mWhistle != nullptr) {
    navi->mEffects->createCursor(navi->mWhistle->mPosition, navi->mWhistle->mRadius);
    // The glow and the whistle's sparks come from the leaf.
    const Matrix34* leaf = navi->effectMatrix(navi->mLeafJoint);
    navi->mEffects->createLightAct(leaf);
    // Gets the address of the whistle's position and not a copy, so the whistle has to exist for
    // as long as the effect uses it.
    navi->mEffects->createFueact(leaf, &navi->mWhistle->mPosition);
  }
}

void NaviGatherState::exec(Navi* navi) {
  NaviWhistle* whistle = navi->mWhistle;
  if (whistle == nullptr) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  if (mSilent != 0) {
    // A silent whistle is driven from here with no stick movement, because this branch skips
    // controlStep. It ends by itself once the whistle is idle.
    whistle->update(Vector3f(0.0f, 0.0f, 0.0f), true);
    navi->sweepWhistle();
    if (whistle->isIdle()) navi->transit(NSID_Walk, nullptr);
    return;
  }
  // If the controller is gone in mid-whistle, he neither sweeps nor steers and only waits for the
  // whistle to run out.
  if (navi->mController == nullptr) {
    if (whistle->isIdle()) navi->transit(NSID_Walk, nullptr);
    return;
  }
  if (navi->mSoundObj != nullptr) navi->mSoundObj->updateWhistleSound();
  navi->controlStep();
  // Swept before the button is checked, so the tick in which B is released still gathers.
  navi->sweepWhistle();
  if (released(navi, Navi::kButtonB)) {
    // Letting go of B ends the whistle early; held down, it runs until the whistle is idle.
    whistle->stop();
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  if (whistle->isIdle()) navi->transit(NSID_Walk, nullptr);
}

void NaviGatherState::cleanup(Navi* navi) {
  // Tests mSilent as init did, so a silent call does not stop a rumble it never started.
  if (mSilent == 0 && rumbleMgr != nullptr) rumbleMgr->stopRumble(3, t2_cam_id(navi->mNaviIndex));
  if (navi->mEffects != nullptr) {
    navi->mEffects->fadeCursor();
    navi->mEffects->fadeLightAct();
    navi->mEffects->fadeFueact();
  }
}

}  // namespace Game
