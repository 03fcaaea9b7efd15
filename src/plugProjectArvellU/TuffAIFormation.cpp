// The formation action: a tuff keeps a slot on its captain's plate, runs
// to it, gathers at the captain while the squad rests, follows the
// captain's footprints around walls, trips now and then and drops out
// when it falls too far behind.
#include "Game/BaseGameSection.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/NaviState.h"
#include "Game/PlayData.h"
#include "Game/PositionHistory.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "qstl/game/navi_rules.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace TuffAI {

namespace {

constexpr const char* kFile = "aiFormation";

float random01() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

// Height is left out, so a slot up or down a slope counts as near when it is near on the map.
float groundDistance(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return sqrtfSafe(dx * dx + dz * dz);
}

Game::BaseGameSection* section() { return Game::gameSystem != nullptr ? Game::gameSystem->mSection : nullptr; }

Game::TuffParms::Parms& tuffParms() { return Game::Tuff::getTuffParms()->mTuffParms; }

// The counter bucket of a captain (the captainless one for none).
int bucketOf(Game::Navi* navi) { return Game::GameStat::captainBucket(navi != nullptr ? navi->mNaviIndex : -1); }

}  // namespace

// ---- Formation ----

void ActFormation::init(ActionArg* arg) {
  auto* formation = static_cast<ActFormationInitArg*>(checkArg(arg, ArgKind::FormationInit, "CreatureActionArg", kFile, 267));
  if (formation == nullptr) return;
  mEndPolicy = 1;
  mNavi = mTuff->mNavi;
  t2_tuff_set_navi(mTuff, mNavi);
  Game::GameStat::formationTuffs[bucketOf(mNavi)].inc(mTuff);
  // The captain counted under is kept apart from mNavi so that cleanup lowers the same bucket. The
  // flag beside it is needed because a null captain is counted too.
  mCounted = mNavi;
  mCountedAny = true;

  // The slot comes from the plate of the captain in the argument, while the count and the later
  // steering use the tuff's own captain.
  mArgNavi = static_cast<Game::Navi*>(formation->mCreature);
  mSlotRequired = formation->mSlotRequired;
  mResumeDelay = formation->mResumeDelay;
  // A delay of 45 is counted down once per exec, and until it reaches zero onCollision does not
  // allow the work search.
  mTouchDelay = mResumeDelay == 1 ? 45 : 0;

  if (mArgNavi == nullptr) {
    // Without a captain there is no slot, and the next exec fails on the -1. The count made above
    // still stands until cleanup.
    mSlotID = -1;
    return;
  }
  mMoveMode = mPrevMode = kNone;
  mNearCount = 0;
  mImpatient = mWasImpatient = false;
  mPlate = mArgNavi->mPlate;
  mSlotID = mPlate != nullptr ? mPlate->requestSlot(mTuff, this, mSlotRequired != 0) : -1;
  // A slot that was a must has to exist, so its absence is a panic; an optional one that is
  // missing just makes exec fail.
  if (mSlotID == -1 && mSlotRequired == 1) {
    Sys::panic(kFile, 330, "slot id is -1");
    return;
  }
  mTuff->startMotion(Game::FakeTuff::kMotionRun, Game::FakeTuff::kMotionRun, nullptr, nullptr);
  mReslotted = false;
  mSubState = 0;
  mTrailPoint = nullptr;
  mMovedDistance = 0.0f;
  mLostTime = 0.0f;
  mTuff->setFreeGlow(false);
  mWallHits = 0;
  mTrailIndex = -1;
}

void ActFormation::cleanup() {
  mTuff->setPanicImmunity(0);
  // exec switches automatic facing off in several branches, so it is put back for whatever action
  // follows.
  mTuff->setAutoFacing(true);
  if (mCountedAny) {
    // Lowered only if init counted, and the flag is cleared, so a second cleanup does not count
    // down twice.
    Game::GameStat::formationTuffs[bucketOf(mCounted)].dec(mTuff);
    mCountedAny = false;
  }
  // The plate and slot are forgotten after the release, so the slot cannot be handed back a second
  // time.
  if (mPlate != nullptr && mSlotID >= 0) mPlate->releaseSlot(mTuff, mSlotID);
  mPlate = nullptr;
  mSlotID = -1;
}

void ActFormation::onCollision(Game::Tuff* tuff, Game::CollEvent& event) {
  const bool allowed = mNavi != nullptr && mTouchDelay == 0 && mNavi->isCStickActive();
  touchWorkSearch(tuff, event, allowed);
}

void ActFormation::onPlatform(Game::Tuff* tuff, Game::PlatEvent& event) {
  if (mNavi != nullptr && mNavi->isCStickActive()) platformWorkSearch(tuff, event);
}

// Counts wall contacts for the footprint chase in exec, which needs more than 3 within the frame
// limit. Outside sub-state 1 the ninth contact sets the count back to zero; in sub-state 1 it is
// the twenty-first. The chase is thus broken off now and then and must be earned again.
void ActFormation::onWallHit(Game::WallEvent&) {
  mLastWallFrame = Game::gameSystem != nullptr ? Game::gameSystem->mFrameCounter : 0;
  if (mWallHits < 30) ++mWallHits;
  if (mWallHits > 20 || (mWallHits > 8 && mSubState != 1)) mWallHits = 0;
}

void ActFormation::faceCaptain() {
  if (mNavi == nullptr) return;
  const Vector3f to = mNavi->getPosition() - mTuff->getPosition();
  const float goal = atan2Radian(to.x, to.z);
  // Closes three tenths of the remaining angle per call: 1 radian off becomes 0.7, then 0.49. The
  // wrap keeps the result in range.
  mTuff->mFaceDir = wrapAngle(mTuff->mFaceDir + 0.3f * angleDifference(goal, mTuff->mFaceDir));
}

void ActFormation::arrive() {
  mMoveMode = kAtSlot;
  mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  faceCaptain();
  // faceCaptain turns the tuff by hand, so automatic facing must be off for this tick; exec
  // switches it on again at the start of the next.
  mTuff->setAutoFacing(false);
  // sortingEvent itself sets the sub-state to 1, so repeated arrivals do not run it again.
  if (mSubState != 1) sortingEvent();
}

// Bends the course of a tuff that is in the captain's way. It changes the heading of the target
// velocity and keeps its length.
void ActFormation::sidestep() {
  if (mNavi == nullptr || mPlate == nullptr) return;
  const Vector3f captain = mNavi->getPosition();
  Vector3f n = captain - mPlate->mOrigin;
  normalise(n);
  const Vector3f r = mTuff->getPosition() - captain;
  // Positive means the tuff is on the captain's side away from the plate's origin; the others need
  // no detour.
  if (n.dot(r) <= 0.0f) return;
  // A level vector at right angles to the line from the captain. Odd and even slots go opposite
  // ways: for r of (0, 0, 1), odd gives (-1, 0, 0) and even gives (1, 0, 0).
  Vector3f side = (mSlotID & 1) != 0 ? Vector3f(-r.z, 0.0f, r.x) : Vector3f(r.z, 0.0f, -r.x);
  normalise(side);
  // With the C-stick in use the sideways part is zero, and the course stays as it was.
  if (!mNavi->isCStickNeutral()) side = Vector3f(0.0f, 0.0f, 0.0f);
  const float m = length(mTuff->mTargetVelocity);
  Vector3f turned = mTuff->mTargetVelocity + side * mTuff->getSpeed(0.5f);
  normalise(turned);
  mTuff->mTargetVelocity = turned * m;
}

void ActFormation::sortingEvent() {
  // Set ahead of the early returns, so the event is not tried again on the next tick whatever
  // happens below.
  mSubState = 1;
  if (Game::playData != nullptr && !Game::playData->isDemoFlag(35)) {
    if (Game::tuffMgr != nullptr) {
      Game::TuffMgr* mgr = Game::tuffMgr;
      for (void* at = mgr->getStart(); at != mgr->getEnd(); at = mgr->getNext(at)) mgr->get(at)->movie_begin(false);
    }
    Game::Navi* active = Game::naviMgr != nullptr ? Game::naviMgr->getActiveNavi() : nullptr;
    if (active == nullptr) {
      Sys::panic(kFile, 438, "T2Assert");
      return;
    }
    // Set before the scene is started, so the other tuffs that arrive do not start it again.
    Game::playData->setDemoFlag(35);
    Game::MoviePlayArg play;
    play.mFolder = "x02_watch_red_tufflet";
    play.mPosition = active->getPosition();
    play.mAngle = active->getFaceDir();
    play.mFollow = active;
    // A scene the disc does not hold would never end: it ends at once.
    if (Game::moviePlayer == nullptr || Game::moviePlayer->play(play) == 1) Game::MoviePlayer::endMissing(play);
    if (Game::BaseGameSection* s = section()) s->disableTimer(4);
  }
  Game::GameSystem* world = Game::gameSystem;
  // The timer is a matter for play above ground, with flag 13 already set and flag 46 not yet set.
  if (world != nullptr && world->mIsInCave == 0 && world->isFlag(Game::GameSystem::kPlayActive) &&
      Game::playData != nullptr && !Game::playData->isDemoFlag(46) && Game::playData->isDemoFlag(13)) {
    // A tuff without a captain reads the first captain's counter here. The index is checked before
    // it reaches the array.
    const int index = mTuff->mNavi != nullptr ? mTuff->mNavi->mNaviIndex : 0;
    if (index >= Game::GameStat::kBucketCount) {
      Sys::panic("gameStat", __LINE__, "T2Assert");
      return;
    }
    const Game::GameStat::TuffCounter& counter = Game::GameStat::formationTuffs[index];
    Game::BaseGameSection* s = section();
    // Needs at least one red and one black tuff in this captain's formation. The timer test keeps
    // later arrivals from starting the same 10 seconds over.
    if (counter.get(Game::Tuff::kRed) >= 1 && counter.get(Game::Tuff::kBlack) >= 1 && s != nullptr &&
        s->getTimerId() != 5) {
      s->enableTimer(10.0f, 5);
    }
  }
}

// The checks that end the action come first, then the footprint chase, the trip and the gathering,
// each of which may return early. Slot following and the test for being lost run only on ticks
// where none of them did.
int ActFormation::exec() {
  if (mTouchDelay != 0) --mTouchDelay;
  if (mSlotID == -1) return kFailed;
  // A captain that lies as a pellet (carried away) leads no formation,
  // unless the slot was a must.
  if (mNavi != nullptr && (!mNavi->isAlive() || (mSlotRequired == 0 && mNavi->mPellet != nullptr))) return kFailed;
  if (mSlotRequired == 0 && Game::gameSystem != nullptr && !Game::gameSystem->isMultiplayerMode() &&
      mNavi != nullptr && mNavi->mController == nullptr && mNavi->getStateID() == Game::NSID_Follow) {
    // Marks this failure apart from the others in exec, which leave the value at the 1 set by
    // init.
    mEndPolicy = 0;
    return kFailed;
  }
  // On by default for each tick; the branches that turn the tuff by hand switch it off again.
  mTuff->setAutoFacing(true);
  mPrevMode = mMoveMode;
  mMoveMode = kNone;
  mWasImpatient = mImpatient;

  if (mTuff->mNavi == nullptr || mNavi == nullptr || mPlate == nullptr) return kFailed;
  if (!mPlate->isValidSlot(mSlotID)) {
    Sys::panic(kFile, 661, "invalid slotId!\n");
    return kFailed;
  }
  const Vector3f slot = mPlate->getSlotPosition(mSlotID);
  const Vector3f position = mTuff->getPosition();

  // Footprints around walls.
  const bool cstick = mNavi->isCStickActive();
  const float slotDistance = length(slot - position);
  const int wallAge = Game::gameSystem != nullptr ? Game::gameSystem->framesSince(mLastWallFrame) : 0;
  // The chase needs a released C-stick, a slot more than 60 away, a wall contact at most 49 frames
  // old and at least 4 contacts counted.
  if (!cstick && slotDistance > 60.0f && wallAge <= 49 && mWallHits > 3) {
    Game::PositionHistoryEntry* point =
        mNavi->mHistory != nullptr ? mNavi->mHistory->findNearest(position, mTrailIndex) : nullptr;
    if (point != nullptr) {
      mTrailPoint = &point->mPosition;
      // The trail index moves on only when the tuff has come within 20 units of the print, so a
      // print still ahead is not passed over.
      if (length(point->mPosition - position) < 20.0f) mTrailIndex = point->mFrame;
      Vector3f to = point->mPosition - position;
      normalise(to);
      mTuff->setSpeed(1.0f, to);
      return kRunning;
    }
  } else if (cstick || slotDistance <= 60.0f || wallAge > 49) {
    // The count is dropped when the tuff is free of the wall, near its slot or called by the
    // C-stick. While it is merely too low for the chase it is kept and can grow.
    mWallHits = 0;
    mTrailIndex = -1;
  }

  // Tripping.
  mMovedDistance += length(position - mTuff->mOldPosition);
  // One trial per 100 units covered, and only above a speed of 110. A slower tuff keeps adding up
  // distance and has its trial once it is fast enough.
  if (mTuff->mColourKind != Game::Tuff::kKovodizo && mMovedDistance >= 100.0f && length(mTuff->mVelocity) > 110.0f) {
    // With even draws this is 0.01 times 0.3, about 3 trials in 1000. The second draw is taken
    // only if the first passes.
    if (random01() >= 0.99f && random01() > 0.7f) {
      if (mTuff->getStateID() == Game::TUFF_Walk) mTuff->mFsm->transit(mTuff, Game::TUFF_Koke, nullptr);
      mMovedDistance = 0.0f;
      return kRunning;
    }
    mMovedDistance = 0.0f;
  }

  const float d = groundDistance(slot, position);
  Vector3f u = slot - position;
  normalise(u);

  // The squad at rest gathers at the captain.
  if (d < 60.0f && mNavi->isSquadAtRest() && mSubState != 2) {
    if (!mImpatient) {
      const float patience = mNavi->getParms()->mNaviParms.mPatienceTime();
      // The draw adds up to 2 to the wait, so the squad does not act as one: with a patience of 5
      // and a draw of 0.5 the idle time must reach 6. It is drawn anew on each try.
      if (patience <= mNavi->mIdleTime - 2.0f * random01()) {
        mImpatient = true;
        return kRunning;
      }
    }
    if (mSubState == 0) {
      mMoveMode = kToCaptain;
      mImpatient = false;
      const Vector3f captain = mNavi->getPosition();
      // Within 40 units the tuff has gathered: sortingEvent sets sub-state 1, and from the next
      // tick on it stands and faces the captain.
      if (groundDistance(captain, position) <= 40.0f) {
        sortingEvent();
      } else {
        Vector3f to = captain - position;
        normalise(to);
        mTuff->setSpeed(1.0f, to);
        // The walk motion starts only on the tick after the impatience was set, so it is not
        // restarted on each step.
        if (mWasImpatient) mTuff->startMotion(Game::FakeTuff::kMotionWalk, Game::FakeTuff::kMotionWalk, nullptr, nullptr);
      }
    } else if (mSubState == 1) {
      mMoveMode = kFaceCaptain;
      mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
      mTuff->setAutoFacing(false);
      faceCaptain();
    }
    return kRunning;
  }

  // Slot following.
  bool doArrive = false;
  bool doRun = false;
  if (d <= 7.0f) {
    mNearCount = 0;
    doArrive = true;
  } else if (d >= 15.0f) {
    mNearCount = 0;
    doRun = true;
  } else {
    // Between 7 and 15 units the tuff hesitates. At a steady distance of 10 the first five ticks
    // count as arrived, and from the sixth on it approaches.
    if (mNearCount < 6) ++mNearCount;
    // A tuff that stood at its slot stays there while the captain stands still; clearing the count
    // keeps the approach from starting.
    if (mPrevMode == kAtSlot && mNavi->mIdleTime > 0.1f) {
      mNearCount = 0;
      doArrive = true;
    } else if (mNearCount < 6) {
      doArrive = true;
    }
  }
  if (doArrive) {
    arrive();
  } else if (doRun) {
    mMoveMode = kRun;
    mTuff->setSpeed(1.0f, u);
    sidestep();
  } else {
    mMoveMode = kApproach;
    mTuff->setAutoFacing(false);
    const float a = 10.0f / mTuff->getTuffParms()->mProperty.mAccel();
    const float v = length(mTuff->mVelocity);
    const float vmax = mTuff->getSpeed(1.0f);
    // The left side is the distance needed to stop from speed v at deceleration a. If it is more
    // than what is left, the tuff brakes now.
    if (v * v / (2.0f * a) > d) {
      mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
      // Automatic facing is off in this branch, so a braking tuff is turned towards the captain by
      // hand.
      faceCaptain();
    } else if (vmax * vmax / (2.0f * a) <= d) {
      mTuff->setSpeed(1.0f, u);
    } else {
      // Between the two cases the speed is fitted to the distance. With a of 1, d of 10, v of 1
      // and a top speed of 6, stopping takes 0.5 and from top speed 18, so the target is 1 + 0.5 *
      // 9 = 5.5.
      mTuff->mTargetVelocity = u * (v + 0.5f * sqrtfSafe(8.0f * a * d + v * v));
    }
    sidestep();
  }

  // Lost behind.
  Game::TuffParms::Parms& p = tuffParms();
  // Two limits apply: beyond the farther one an optional slot is lost at once, and between them a
  // clock runs. Coming back inside the nearer one clears the clock.
  if (d >= p.mp029()) {
    if (d >= p.mp030()) {
      if (mSlotRequired == 0) return kFailed;
    } else {
      mLostTime += frameTime();
      if (!mReslotted) {
        // The old slot is given back before a new one is asked for, so the tuff does not hold two.
        // The flag allows one exchange until it has caught up.
        if (mSlotID >= 0) mPlate->releaseSlot(mTuff, mSlotID);
        mSlotID = mPlate->requestSlot(mTuff, this, false);
        mReslotted = true;
      }
      // Running out of time fails even a tuff whose slot was a must; having no slot fails at this
      // point only when it was optional.
      if ((mSlotRequired == 0 && mSlotID == -1) || mLostTime > p.mp031()) return kFailed;
    }
  } else {
    mLostTime = 0.0f;
    mReslotted = false;
  }

  if (mWasImpatient && !mImpatient) {
    mTuff->startMotion(Game::FakeTuff::kMotionWalk, Game::FakeTuff::kMotionWalk, nullptr, nullptr);
  }
  return kRunning;
}

}  // namespace TuffAI
