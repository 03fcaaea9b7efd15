// The captain's grab, throw and punch: ThrowWait takes a follower into
// the right hand and lets the D-pad swap its colour or stage, Throw lets
// it fly at the release key, Punch hits what is in front and chains with
// the punch upgrade.
#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/EnemyBase.h"
#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/NaviState.h"
#include "Game/PlayData.h"
#include "Game/RumbleMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffState.h"
#include "TSSystem/SysIF.h"
#include "TSM/Navi.h"
#include "efx/efxTuff.h"
#include "qstl/game/navi_rules.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

constexpr float kPi = 3.1415927f;
constexpr int kMotionGrab = 34;
constexpr int kMotionThrow = 33;
constexpr int kMotionPunch = 64;
constexpr int kMotionPunch2 = 65;
constexpr int kMotionPunch3 = 66;
constexpr int kMotionPunchEnd = 31;

bool moviePlays() { return moviePlayer != nullptr && moviePlayer->isPlaying(); }

// Reads mTrigger, while held below reads mButton. ThrowWait swaps and gives up on a trigger, but
// throws once A is gone from mButton.
bool pressed(const Navi* navi, std::uint32_t bits) {
  return navi->mController != nullptr && (navi->mController->mButton.mTrigger & bits) != 0;
}

// A captain without a controller reads as having the key up, which ThrowWait would take as the
// order to throw. Its exec returns on a null controller before it gets to this test.
bool held(const Navi* navi, std::uint32_t bits) {
  return navi->mController != nullptr && (navi->mController->mButton.mButton & bits) != 0;
}

void rumble(Navi* navi, int number) {
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(number, t2_cam_id(navi->mNaviIndex));
}

// Can give null, and hitPart also checks that the answer is not the same captain again before it
// uses it.
Navi* otherNavi(Navi* navi) {
  return naviMgr != nullptr ? naviMgr->getAt(t2_navi_other(navi->mNaviIndex)) : nullptr;
}

// Null and every colour but kKovodizo give 10242. ThrowWait's cleanup stops both ids by number, so
// a further id here has to be added there too.
int heldSound(const Tuff* tuff) { return tuff != nullptr && tuff->mColourKind == Tuff::kKovodizo ? 10347 : 10242; }

// The state test also keeps the one in the hand out of the search: it is in TUFF_Hanged, not
// TUFF_Walk, so findReplacement passes over it.
bool throwable(Tuff* tuff) { return tuff->getStateID() == TUFF_Walk && tuff->canBeHeld(); }

}  // namespace

// Without a collision tree or an "rhnd" part the captain's own position stands in, so the reach
// test and the punch effect still have a point to work from.
Vector3f handPosition(Navi* navi) {
  if (navi->mCollTree != nullptr) {
    if (CollPart* hand = navi->mCollTree->getCollPart(makeFourCharId("rhnd"))) return hand->mCentre;
  }
  return navi->mPosition;
}

// ---- ThrowWait ----

void NaviThrowWaitState::HoldCallback::invoke() {
  // Runs through the captain's collision-done delegate, which init sets and cleanup clears. Both
  // the pointer and the flag are needed: take sets the flag last, after the tufflet has gone into
  // TUFF_Hanged.
  NaviThrowWaitState* state = mState;
  if (state->mHeld != nullptr && state->mHeldFlag != 0) {
    Vector3f at = handPosition(state->mNavi);
    at.y -= 6.0f;
    state->mHeld->setPosition(at, false);
  }
}

// Looks for the nearest throwable follower. One within grab reach is taken at once, one farther
// off is called over and exec takes it on arrival. With neither, mHeld and mCalled both stay null
// and exec turns the grab into a punch.
void NaviThrowWaitState::init(Navi* navi, StateArg*) {
  mNavi = navi;
  navi->mNextTuff = nullptr;
  mHeld = nullptr;
  mCalled = nullptr;
  mHeldFlag = 0;
  mWantedStage = -1;
  const NaviParms::Parms& p = navi->getParms()->mNaviParms;

  Tuff* best = nullptr;
  // The search limit as well as the first best: the test below is strict, so a follower that
  // counts as 80 or more is not chosen.
  float bestDistance = 80.0f;
  if (CPlate* plate = navi->mPlate) {
    const Vector3f facing(sinByTable(navi->mFaceDir), 0.0f, cosByTable(navi->mFaceDir));
    for (int i = 0; i < plate->mUsedCount; ++i) {
      Tuff* tuff = plate->mSlots[i].mTuff;
      if (tuff == nullptr) continue;
      const Vector3f offset = tuff->getPosition() - navi->mPosition;
      // Followers more than 15 above or below the captain are left out, however near they are on
      // the map.
      if (offset.y > 15.0f || offset.y < -15.0f) continue;
      float d = length(offset);
      // Followers behind the captain are preferred: one that is level or in front counts 10
      // farther. One 20 ahead counts as 30 and loses to one 25 behind. The addition stays in
      // bestDistance, so it also counts against the grab reach below.
      if (Vector3f(offset.x, 0.0f, offset.z).dot(facing) > -0.1f) d += 10.0f;
      if (!throwable(tuff)) continue;
      if (d < bestDistance) {
        bestDistance = d;
        best = tuff;
      }
    }
  }
  if (best != nullptr && bestDistance <= p.mGrabReach()) {
    take(navi, best);
  } else if (best != nullptr) {
    mCalled = best;
    best->mFsm->transit(best, TUFF_GoHang, nullptr);
  }
  mLevel = 0;
  navi->mThrowDistance = p.mThrowDistanceMin();
  navi->mThrowHeight = p.mThrowHeightMin();
  // A called follower has three seconds to arrive; after that exec gives up and goes back to
  // walking.
  mCallTimer = 3.0f;
  mLayoutTimer = 0.1f;
  mHoldCallback.mState = this;
  // The delegate lies inside this state object and reads mNavi and mHeld, so those are set before
  // it can run.
  navi->setCollisionDoneDelegate(&mHoldCallback);
}

void NaviThrowWaitState::take(Navi* navi, Tuff* tuff) {
  navi->mMotionSpeed = 30.0f;
  // The state itself listens to the motion, so its key events reach onKeyEvent and raise mLevel
  // while the captain holds on.
  navi->startMotion(kMotionGrab, kMotionGrab, this, nullptr);
  navi->resetSecondaryMotion();
  mHeld = tuff;
  mCalled = nullptr;
  rumble(navi, 2);
  tuff->mFsm->transit(tuff, TUFF_Hanged, nullptr);
  mHeldFlag = 1;
}

// Finds the nearest throwable follower of one colour within 140. A stage of -1 accepts every
// stage; otherwise mHappa must match exactly. Null means that no such follower is in reach.
Tuff* NaviThrowWaitState::findReplacement(Navi* navi, int colour, int stage) {
  CPlate* plate = navi->mPlate;
  if (plate == nullptr) return nullptr;
  Tuff* best = nullptr;
  float bestDistance = 140.0f;
  for (int i = 0; i < plate->mUsedCount; ++i) {
    Tuff* tuff = plate->mSlots[i].mTuff;
    if (tuff == nullptr || tuff->mColourKind != colour || (stage != -1 && tuff->mHappa != stage)) continue;
    if (!throwable(tuff)) continue;
    const float d = length(tuff->getPosition() - navi->mPosition);
    if (d < bestDistance) {
      bestDistance = d;
      best = tuff;
    }
  }
  return best;
}

void NaviThrowWaitState::relay(Navi* navi) {
  CPlate* plate = navi->mPlate;
  if (plate == nullptr) return;
  plate->sortByColour(mHeld, mWantedStage);
  // The half turn puts the formation's direction behind the captain's back.
  plate->setPos(navi->mPosition, navi->mFaceDir + kPi, navi->mVelocity, 1.0f);
  for (int i = 0; i < plate->mUsedCount; ++i) {
    Tuff* tuff = plate->mSlots[i].mTuff;
    // The cast below holds only for action 0, the formation, so followers busy with another action
    // are skipped.
    if (tuff == nullptr || tuff->getCurrActionID() != 0) continue;
    static_cast<TuffAI::ActFormation*>(tuff->getCurrAction())->mSubState = 2;
  }
  ++mRelays;
}

// Needs a follower in the hand. Returns true only when the hand has changed, and exec then ends
// its frame, so a swap and a throw do not fall in the same one.
bool NaviThrowWaitState::swap(Navi* navi) {
  Tuff* replacement = nullptr;
  const int colour = mHeld->mColourKind;
  if (pressed(navi, Navi::kDpadRight) || pressed(navi, Navi::kDpadLeft)) {
    mWantedStage = -1;
    const bool right = pressed(navi, Navi::kDpadRight);
    for (int k = 1; k <= 6 && replacement == nullptr; ++k) {
      // Walks the other six colours in a ring and takes the first that has a follower in reach.
      // From colour 5, right tries 6, 0, 1, 2, 3, 4 and left tries 4, 3, 2, 1, 0, 6. The held
      // colour itself is not tried.
      const int next = (colour + (right ? k : 7 - k)) % 7;
      replacement = findReplacement(navi, next, -1);
    }
  } else if (pressed(navi, Navi::kDpadDown) || pressed(navi, Navi::kDpadUp)) {
    // Adding 2 modulo 3 is one step back without a negative remainder: stage 1 goes to 0 and stage
    // 0 goes to 2.
    const int step = pressed(navi, Navi::kDpadDown) ? 2 : 1;
    // From "any stage" (-1) a step lands on 0 going up and on 1 going down.
    mWantedStage = (mWantedStage + step) % 3;
    replacement = findReplacement(navi, colour, mWantedStage);
    // A stage that is missing, or the same as the one in the hand, is stepped over once. With
    // stage 0 held and -1 wanted, up first lands on 0 and then moves on to 1.
    if (replacement == nullptr || replacement->mHappa == mHeld->mHappa) {
      mWantedStage = (mWantedStage + step) % 3;
      replacement = findReplacement(navi, colour, mWantedStage);
    }
  }
  if (replacement == nullptr) return false;
  // Must come before mHeld changes, since the sound id is chosen from the colour of the one being
  // let go.
  if (navi->mSoundObj != nullptr) navi->mSoundObj->stopSound(heldSound(mHeld), 0);
  mHeld->mFsm->transit(mHeld, TUFF_Walk, nullptr);
  mHeld = replacement;
  replacement->mFsm->transit(replacement, TUFF_Hanged, nullptr);
  relay(navi);
  TSSystem::playSystemSe(6178);
  rumble(navi, 2);
  return true;
}

void NaviThrowWaitState::exec(Navi* navi) {
  if (moviePlays()) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  if (navi->mController == nullptr) return;
  navi->controlStep();
  const NaviParms::Parms& p = navi->getParms()->mNaviParms;
  // Nothing in the hand and nobody on the way: init found no follower, so the key press becomes a
  // punch.
  if (mHeld == nullptr && mCalled == nullptr) {
    navi->transit(NSID_Punch, nullptr);
    return;
  }
  if (mHeld == nullptr) {
    mCallTimer -= frameTime();
    if (mCallTimer < 0.0f || pressed(navi, Navi::kButtonB)) {
      navi->transit(NSID_Walk, nullptr);
      return;
    }
    // The called follower is taken within 32.5 of the hand. Until then exec stops here, and
    // letting go of A has no effect yet.
    if (length(mCalled->getPosition() - handPosition(navi)) < 32.5f) {
      take(navi, mCalled);
    } else {
      return;
    }
  }
  navi->mNextTuff = mHeld;
  // onKeyEvent keeps mLevel between 0 and 3, so this runs from 0 to 1. Level 2 gives the minimum
  // plus two thirds of the range for both distance and height.
  const float level = static_cast<float>(mLevel) / 3.0f;
  navi->mThrowDistance = p.mThrowDistanceMin() + (p.mThrowDistanceMax() - p.mThrowDistanceMin()) * level;
  navi->mThrowHeight = p.mThrowHeightMin() + (p.mThrowHeightMax() - p.mThrowHeightMin()) * level;
  const int heldState = mHeld->getStateID();
  // Something other than this state has moved the follower out of the hand, so the hold is dropped
  // instead of dragging it along.
  if (mHeldFlag != 0 && heldState != TUFF_GoHang && heldState != TUFF_Hanged) {
    navi->transit(NSID_Walk, nullptr);
    return;
  }
  if (swap(navi)) return;
  if (!held(navi, Navi::kButtonA)) {
    relay(navi);
    navi->mThrowCharge = level * p.mThrowChargeLimit();
    // The argument lives on this stack frame; Throw's init copies the creature pointer out of it.
    NaviCreatureArg arg(mHeld);
    navi->transit(NSID_Throw, &arg);
    return;
  }
  navi->mThrowCharge += frameTime();
  if (navi->mThrowCharge > p.mThrowChargeLimit()) navi->mThrowCharge = p.mThrowChargeLimit();
  CPlate* plate = navi->mPlate;
  // The first re-forming waits until this timer runs out, about 0.1 seconds in. From then on the
  // formation moves along each frame and is laid out again once its first slot is more than 30
  // from the captain.
  if (mLayoutTimer > 0.0f) {
    mLayoutTimer -= frameTime();
    if (mLayoutTimer <= 0.0f) relay(navi);
  } else if (plate != nullptr) {
    plate->setPos(navi->mPosition, navi->mFaceDir + kPi, navi->mVelocity, 1.0f);
    if (plate->mUsedCount > 0 && length(plate->mSlots[0].mOffset - navi->mPosition) > 30.0f) relay(navi);
  }
}

void NaviThrowWaitState::onKeyEvent(const SysShape::KeyEvent& event) {
  if (event.mType == 1 && mLevel < 3) ++mLevel;
}

void NaviThrowWaitState::cleanup(Navi* navi) {
  // Swaps can have changed the held colour, so both holding sounds are stopped whichever is
  // playing.
  if (navi->mSoundObj != nullptr) {
    navi->mSoundObj->stopSound(10347, 0);
    navi->mSoundObj->stopSound(10242, 0);
  }
  // The delegate points into this state and would go on moving the follower after the state has
  // ended.
  navi->clearCollisionDoneDelegate();
}

// ---- Throw ----

void NaviThrowState::init(Navi* navi, StateArg* arg) {
  mNavi = navi;
  navi->mMotionSpeed = 30.0f;
  navi->startMotion(kMotionThrow, kMotionThrow, this, nullptr);
  navi->resetSecondaryMotion();
  mReleased = 0;
  auto* creature = static_cast<NaviCreatureArg*>(arg);
  mTuff = creature != nullptr ? static_cast<Tuff*>(creature->mCreature) : nullptr;
  // If the throw motion did not start, its key events would not come and the state could not end,
  // so it leaves at once.
  if (!navi->isMotion(kMotionThrow)) navi->transit(NSID_Walk, nullptr);
}

void NaviThrowState::exec(Navi* navi) {
  if (navi->mController == nullptr) return;
  navi->controlStep();
  navi->pickNextTuff();
  // Keys count only after the release event. From then on A can begin the next grab before the
  // motion has ended.
  if (mReleased == 0) return;
  if (pressed(navi, Navi::kButtonA) && navi->isActionReady()) {
    navi->transit(NSID_ThrowWait, nullptr);
  } else if (pressed(navi, Navi::kButtonB)) {
    NaviFlagArg gather(false, false);
    navi->transit(NSID_Gather, &gather);
  }
}

void NaviThrowState::onKeyEvent(const SysShape::KeyEvent& event) {
  if (event.mType == 2) {
    // Checked again at the moment of release, because the follower can have become unfit since the
    // grab. mReleased is set either way, so the captain is not left waiting.
    if (mTuff != nullptr && mTuff->canBeHeld()) {
      const Vector3f target = mNavi->mWhistle != nullptr ? mNavi->mWhistle->mPosition : mNavi->mCursorPosition;
      mNavi->launchTuff(mTuff, target);
      mTuff->mFsm->transit(mTuff, TUFF_Flying, nullptr);
    }
    mReleased = 1;
  } else if (event.mType == SysShape::KeyEvent::kAnimationEnd) {
    mNavi->transit(NSID_Walk, nullptr);
  }
}

// ---- Punch ----

void NaviPunchState::init(Navi* navi, StateArg* arg) {
  auto* punch = static_cast<NaviPunchArg*>(arg);
  // Without an argument this is a player's punch that returns to walking. mAI also turns off the
  // control, the combo input and the call to the other captain.
  mAI = punch != nullptr ? punch->mAI : 0;
  mReturnId = punch != nullptr ? punch->mReturnId : NSID_Walk;
  navi->startMotion(kMotionPunch, kMotionPunch, navi, nullptr);
  if (navi->mSoundObj != nullptr) navi->mSoundObj->startSound(2048, 0);
  navi->resetSecondaryMotion();
  mHitWindow = mComboRequest = mHit = mEndCountdown = 0;
  mComboCount = 0;
  mHitCreature = nullptr;
}

void NaviPunchState::exec(Navi* navi) {
  // Set to 4 when the last punch ends, so the fourth exec after that makes the change. The early
  // return also keeps the end motion away from the motion test below, which would leave at once.
  if (mEndCountdown != 0) {
    if (--mEndCountdown == 0) navi->transit(mReturnId, nullptr);
    return;
  }
  if (mAI == 0) {
    // One press is remembered per punch. mComboCount counts the follow-ups already started, so at
    // most two follow, three punches in all.
    if (pressed(navi, Navi::kButtonA) && mComboRequest == 0 && mComboCount <= 1) mComboRequest = 1;
    navi->controlStep();
    navi->pickNextTuff();
  }
  if (!navi->isMotion(kMotionPunch) && !navi->isMotion(kMotionPunch2) && !navi->isMotion(kMotionPunch3)) {
    navi->transit(mReturnId, nullptr);
  }
}

namespace {

// Hits every part of the creature inside the punch's sphere.
struct PunchParts : public CollPartQueryCallback {
  void invoke(CollPart* part, const Vector3f&) override { mState->hitPart(mNavi, part); }
  NaviPunchState* mState;
  Navi* mNavi;
};

}  // namespace

// Called for each part that the sphere touches, with mHitCreature already set by onKeyEvent.
// Nothing is hit before demo flag 35 is set, and a creature that refuses the attack gives no
// effect, sound or count.
void NaviPunchState::hitPart(Navi* navi, CollPart* part) {
  if (playData == nullptr || !playData->isDemoFlag(35)) return;
  const bool third = navi->isMotion(kMotionPunch3);
  InteractAttack attack(navi, third ? 18.75f : 7.5f, part);
  if (!mHitCreature->stimulate(attack)) return;
  Vector3f hand = handPosition(navi);
  Vector3f toPart = part->mCentre - hand;
  normalise(toPart);
  // Puts the effect 15 from the hand on the line to the part's centre.
  efx::Arg arg(hand + toPart * 15.0f);
  efx::TVeskpunch().create(&arg);
  if (navi->mSoundObj != nullptr) navi->mSoundObj->startSound(third ? 10280 : 2049, 0);
  mHit = 1;
  ++mHits;
  if (mAI == 0 && mHitCreature->isTeki()) {
    Navi* other = otherNavi(navi);
    // A second captain who is following joins in on an enemy, but only from sub-states 1 and 2.
    // The state id is tested first because it makes the cast below valid.
    if (other != nullptr && other != navi && other->isAlive() && other->getStateID() == NSID_Follow) {
      auto* follow = static_cast<NaviFollowState*>(other->mCurrentState);
      if (follow->mSubState == 1 || follow->mSubState == 2) {
        follow->mPunchTarget = mHitCreature;
        follow->mSubState = 3;
        follow->mPunchApproach = 0;
      }
    }
  }
}

void NaviPunchState::onKeyEvent(Navi* navi, const SysShape::KeyEvent& event) {
  if (event.mType == 2) {
    mHitWindow = 1;
    const bool third = event.mAnimId == kMotionPunch3;
    const float r = third ? 25.0f : 15.0f;
    const float h = third ? 35.0f : 20.0f;
    const Vector3f facing(sinByTable(navi->mFaceDir), 0.0f, cosByTable(navi->mFaceDir));
    // h is both the height of the centre and the radius, so the sphere just reaches down to the
    // captain's own height. Punches one and two reach 15 ahead with radius 20, the third 25 ahead
    // with radius 35.
    Sys::Sphere sphere(navi->mPosition + facing * r + Vector3f(0.0f, h, 0.0f), h);
    mLastSphere = sphere;
    if (cellMgr == nullptr) return;
    CellIteratorArg query(sphere);
    query.mCellMgr = cellMgr;
    CellIterator it(query);
    for (it.first(); !it.isDone(); it.next()) {
      auto* creature = static_cast<Creature*>(*it);
      if (creature->isNavi() || creature->mCollTree == nullptr || !creature->isAlive()) continue;
      // Must be set before checkSphere, since hitPart sends its attack to this creature.
      mHitCreature = creature;
      PunchParts parts;
      parts.mState = this;
      parts.mNavi = navi;
      creature->mCollTree->checkSphere(sphere, &parts);
    }
  } else if (event.mType == SysShape::KeyEvent::kAnimationEnd) {
    // Without the upgrade a remembered press is ignored and the punch ends. With it the count goes
    // to 1 for the second motion and to 2 for the third.
    if (mComboRequest != 0 && playData != nullptr && playData->hasNaviItem(0, 0)) {
      ++mComboCount;
      navi->startMotion(mComboCount == 1 ? kMotionPunch2 : kMotionPunch3, mComboCount == 1 ? kMotionPunch2 : kMotionPunch3,
                        navi, nullptr);
      if (navi->mSoundObj != nullptr) navi->mSoundObj->startSound(2048, 0);
      navi->resetSecondaryMotion();
      mHitWindow = mComboRequest = mHit = 0;
      mHitCreature = nullptr;
    } else {
      mEndCountdown = 4;
      // Played without a listener, so no key event comes from it and the countdown alone ends the
      // state.
      navi->startMotion(kMotionPunchEnd, kMotionPunchEnd, nullptr, nullptr);
    }
  }
}

}  // namespace Game
