// The plant creatures' entering and leaving of nests.
#include "Game/TuffAINest.h"

#include <algorithm>
#include <cmath>

#include "Game/CollPart.h"
#include "Game/FakeTuff.h"
#include "Game/Onyon.h"
#include "Game/Tuff.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace TuffAI {

namespace {

constexpr const char* kFile = "aiEnter";
constexpr int kWalkMotion = 30;
constexpr int kJumpMotion = 35;

// The result has to stay below 1, since the leg draws multiply it by 3 and cut it to an index of 0
// to 2.
float random01() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

void nestSound(Game::Tuff* tuff, Game::Onyon* nest, int id) {
  if (tuff->mSoundObject != nullptr) tuff->playSoundWith(nest, id, false);
}

void setScale(Game::Tuff* tuff, float s) { tuff->mScale = Vector3f(s, s, s); }

// The cast to Onyon looks at nothing itself. Both init() methods test the object type right after
// it, before they use the nest as one.
Game::Onyon* nestOf(ActionArg* arg, int line) {
  auto* creature = static_cast<CreatureActionArg*>(checkArg(arg, ArgKind::Creature, "CreatureActionArg", kFile, line));
  return creature != nullptr ? static_cast<Game::Onyon*>(creature->mCreature) : nullptr;
}

}  // namespace

// ---- Enter ----

ActEnter::ActEnter(Game::Tuff* tuff)
    : Action(tuff, "Enter"), mGotoPos(new ActGotoPos(tuff)), mClimb(new ActClimb(tuff)) {}

ActEnter::~ActEnter() {
  delete mGotoPos;
  delete mClimb;
}

void ActEnter::init(ActionArg* arg) {
  mLegPart = nullptr;
  mFootPart = nullptr;
  mLanded = false;
  mNest = nestOf(arg, __LINE__);
  // Anything but these two object types clears mNest, and exec() then fails on its first tick.
  if (mNest == nullptr || (mNest->mObjectTypeID != 1026 && mNest->mObjectTypeID != 1027)) {
    Sys::panic("plugProjectArvellU/aiEnter", 119, "T2Assert");
    mNest = nullptr;
    return;
  }
  mTuff->startMotion(kWalkMotion, kWalkMotion, nullptr, nullptr);
  mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  if (mNest->isShip()) {
    // The ship is approached at a random point up to 34 units from its approach point, so that a
    // crowd does not head for one spot. Distance and angle are drawn apart, which makes points
    // near the middle more frequent.
    const float r = 34.0f * random01();
    const float angle = 6.2831855f * random01();
    const Vector3f at = mNest->getShipApproachPoint() + Vector3f(r * sinByTable(angle), 0.0f, r * cosByTable(angle));
    GotoPosActionArg go(at, 20.0f);
    mGotoPos->init(&go);
    mPhase = kToShip;
    return;
  }
  // A draw of 0.7 gives 2.1 and so leg 2. Foot and leg part are taken with the same index, so that
  // the tuff climbs the leg whose foot it walked to.
  const int leg = static_cast<int>(3.0f * random01());
  mFootPart = mNest->getFootPart(leg);
  mLegPart = mNest->getLegPart(leg);
  // Without a foot part no walk is started, and exec() fails in the kToFoot phase.
  if (mFootPart != nullptr) {
    GotoPosActionArg go(mFootPart->mCentre, 10.0f);
    mGotoPos->init(&go);
  }
  mPhase = kToFoot;
}

int ActEnter::takeIn() {
  mNest->takeIn(mTuff);
  return kFinished;
}

// An onyon goes through kToFoot and kClimb, a ship through kToShip, kWait and kJump. Both ways end
// in takeIn(), which hands the tuff to the nest and finishes the action.
int ActEnter::exec() {
  if (mNest == nullptr) return kFailed;
  const float dt = frameTime();
  switch (mPhase) {
    case kToFoot: {
      if (mFootPart == nullptr) return kFailed;
      // The target is read again on each tick, so the walk follows a foot that moves.
      mGotoPos->mPosition = mFootPart->mCentre;
      if (mGotoPos->exec() != kFinished) return kRunning;
      if (mLegPart != nullptr) mTuff->startStick(mNest, mLegPart);
      ClimbActionArg climb(mLegPart, 50.0f, true);
      mClimb->init(&climb);
      nestSound(mTuff, mNest, 10261);
      mPhase = kClimb;
      return kRunning;
    }
    case kClimb: {
      const int result = mClimb->exec();
      // The last step may carry it past the top: nothing is left there.
      const float t = std::max(mClimb->getRatio(), 0.0f);
      // The climb's ratio falls towards 0 at the top, and the tuff shrinks over the last quarter:
      // 0.25 is full size, 0.1 is 0.4 of it and 0 is nothing.
      if (t < 0.25f) setScale(mTuff, mTuff->getColourScale() * 4.0f * t);
      if (result == kRunning) return kRunning;
      // The tuff lets go of the leg before the nest takes it in.
      mTuff->endStick();
      nestSound(mTuff, mNest, 10269);
      return takeIn();
    }
    case kToShip:
      if (mGotoPos->exec() == kFinished) {
        mPhase = kWait;
        mWaitTime = 1.3f;
        const Vector3f in = mNest->getShipInPosition() - mTuff->getPosition();
        mTuff->mFaceDir = atan2Radian(in.x, in.z);
        mTuff->mMoveFlags |= Game::FakeTuff::kAutoFacingOff;
      }
      return kRunning;
    case kWait:
      mWaitTime -= dt;
      mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
      if (mWaitTime <= 0.0f) {
        mPhase = kJump;
        mJumpTarget = mNest->getShipInPosition() - Vector3f(0.0f, 3.0f, 0.0f);
        const Vector3f own = mTuff->getPosition();
        const float dx = mJumpTarget.x - own.x;
        const float dz = mJumpTarget.z - own.z;
        mLength = sqrtfSafe(dx * dx + dz * dz);
        mDirX = mLength > 0.0f ? dx / mLength : 0.0f;
        mDirZ = mLength > 0.0f ? dz / mLength : 0.0f;
        mHeight = std::fabs(mJumpTarget.y - own.y);
        mStartY = own.y;
        // The progress is the signed flat distance to the target: it starts at minus the whole
        // length and reaches 0 on arrival.
        mProgress = -mLength;
        mJumpScale = 1.0f;
        nestSound(mTuff, mNest, 10271);
        mTuff->startMotion(kJumpMotion, kJumpMotion, nullptr, nullptr);
      }
      return kRunning;
    case kJump: {
      if (mLanded) {
        mTuff->setPosition(mLandPos, false);
        return takeIn();
      }
      const float l2 = mLength * mLength;
      // The height follows a parabola with its top at the target. With a length of 100 and a
      // height of 40, a progress of -100 gives a rise of 40 and the start height, -50 gives 10 and
      // so 30 above the start, and 0 gives the full 40.
      const float rise = l2 > 0.0f ? mProgress * mProgress * mHeight / l2 : 0.0f;
      const Vector3f at(mJumpTarget.x + mDirX * mProgress, mStartY + mHeight - rise, mJumpTarget.z + mDirZ * mProgress);
      mTuff->setPosition(at, false);
      setScale(mTuff, mJumpScale);
      mProgress += 110.0f * dt;
      if (mProgress < 0.0f) {
        // The size is the square root of the share of the way still left: with a quarter left it
        // is 0.5, and it stops at 0.05. The progress starts at -mLength and only grows, so below 0
        // here the length can't be 0.
        const float s = sqrtfSafe(-mProgress / mLength);
        mJumpScale = s > 0.05f ? s : 0.05f;
        return kRunning;
      }
      mLanded = true;
      // This is the point set above in this tick, before the last step, so the tuff is taken in
      // where it was last placed.
      mLandPos = at;
      nestSound(mTuff, mNest, 10269);
      return takeIn();
    }
    default:
      return kFailed;
  }
}

// Gives back the grip, the collision and the full size, whichever phase the action was left in.
void ActEnter::cleanup() {
  mTuff->endStick();
  mTuff->setCollisionActive(true);
  setScale(mTuff, mTuff->getColourScale());
}

// ---- Exit ----

ActExit::ActExit(Game::Tuff* tuff) : Action(tuff, "Exit"), mClimb(new ActClimb(tuff)) {}

ActExit::~ActExit() { delete mClimb; }

void ActExit::init(ActionArg* arg) {
  mNest = nestOf(arg, __LINE__);
  // Leaving works by the legs alone, so only the first of the two types that ActEnter accepts will
  // do here.
  if (mNest == nullptr || mNest->mObjectTypeID != 1026) {
    Sys::panic("plugProjectArvellU/aiEnter", 517, "T2Assert");
    mNest = nullptr;
    return;
  }
  mTuff->startMotion(kWalkMotion, kWalkMotion, nullptr, nullptr);
  mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  const int leg = static_cast<int>(3.0f * random01());
  mLegPart = mNest->getLegPart(leg);
  if (mLegPart != nullptr) {
    // The tuff is put on the leg part first and only then stuck to it.
    mTuff->setPosition(mLegPart->mCentre, false);
    mTuff->startStick(mNest, mLegPart);
  }
  ClimbActionArg climb(mLegPart, 100.0f, false);
  mClimb->init(&climb);
  nestSound(mTuff, mNest, 10270);
  mScale = 0.0f;
  // It starts at size 0, which matches the ratio of 0 in exec() and avoids a tick at full size.
  setScale(mTuff, 0.0f);
  mTuff->updateTrMatrix();
}

int ActExit::exec() {
  if (mNest == nullptr) return kFailed;
  const int result = mClimb->exec();
  // Here the ratio grows with the way covered: at 0.125 the tuff has half its size.
  const float t = mClimb->getRatio();
  // Full size once a quarter of the leg is behind it.
  mScale = t < 0.25f ? mTuff->getColourScale() * 4.0f * t : mTuff->getColourScale();
  setScale(mTuff, mScale);
  // A failed climb also ends as kFinished, so only a missing nest makes this action fail.
  return result == kRunning ? kRunning : kFinished;
}

void ActExit::cleanup() {
  // An exit broken off in the first quarter would otherwise leave the tuff small.
  setScale(mTuff, mTuff->getColourScale());
  mTuff->endStick();
  mTuff->mMoveFlags &= ~Game::FakeTuff::kAutoFacingOff;
  // The tuff is thrown upwards at 240 to 300 times the share of the leg it covered, so one that
  // leaves halfway gets half the push.
  mTuff->setVelocity(Vector3f(0.0f, (240.0f + 60.0f * random01()) * mClimb->getRatio(), 0.0f));
}

}  // namespace TuffAI
