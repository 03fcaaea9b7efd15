// The tuff's attack: approach the target and stick to it and hit it, or
// jump at it and stick where it lands; a target that burrows or becomes
// untouchable leaves the attacker looking about and failing.
#include <cstdio>

#include "Game/CollPart.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffState.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Geometry.h"

namespace TuffAI {

namespace {

constexpr int kStickAttackMotion = 2;
constexpr int kLookMotionA = 53;
constexpr int kLookMotionB = 54;

// The scale turns a 15-bit draw into a value from 0 up to but not including 1, so 16384 gives 0.5.
float random01() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

// The enemies aimed at by their nearest collision part.
bool aimsAtParts(Game::Creature* target) {
  const int type = target->getEnemyTypeID();
  return type == 56 || type == 69 || type == 66;
}

// Parts without sub-parts.
struct LeafPart : public Game::CollPartCondition {
  // Passed to the nearest-part search so that a part which merely groups others is not chosen as
  // the aim.
  bool satisfy(Game::CollPart* part) override { return part->getChild() == nullptr; }
};

}  // namespace

ActAttack::ActAttack(Game::Tuff* tuff)
    : Action(tuff, "Attack"), mStickAttack(new ActStickAttack(tuff)), mApproach(new ActApproachPos(tuff)) {}

ActAttack::~ActAttack() {
  delete mStickAttack;
  delete mApproach;
}

// Needs a target. The whole body is taken as the aim first and replaced by the nearest leaf part
// for the listed enemy types, so the body values stand when there is no collision tree or no leaf
// is found.
void ActAttack::refreshAim() {
  mAimPos = mTarget->getPosition();
  mAimRadius = mTarget->getBodyRadius();
  if (!aimsAtParts(mTarget) || mTarget->mCollTree == nullptr) return;
  Sys::Sphere own;
  mTuff->getBoundingSphere(own);
  LeafPart leaves;
  if (Game::CollPart* part = mTarget->mCollTree->getNearestCollPart(own.mPosition, &leaves)) {
    mAimPos = part->mCentre;
    mAimRadius = part->mRadius;
  }
}

void ActAttack::startStickAttack() {
  StickAttackActionArg arg(mTuff->getAttackDamage(), mTarget, kStickAttackMotion, 0);
  mStickAttack->init(&arg);
  mMode = kSA;
}

// The jump flag picks the mode as well as the approach argument, and the mode decides what exec
// does on arrival: kAJ goes straight into the stick attack, kJA leaps first. The arrival distance
// is the aim's radius plus 10, so a radius of 15 gives 25.
void ActAttack::startApproach(bool jump) {
  refreshAim();
  ApproachPosActionArg arg(mAimPos, mAimRadius + 10.0f, jump ? 2.0f : -1.0f, true, true);
  mApproach->init(&arg);
  mMode = jump ? kJA : kAJ;
}

void ActAttack::init(ActionArg* arg) {
  auto* attack = static_cast<ActAttackArg*>(checkArg(arg, ArgKind::Attack, "ActAttackArg", "aiAttack", 144));
  if (attack == nullptr) return;
  mTarget = attack->mTarget;
  mPart = attack->mPart;
  mLtDone = false;
  // A tuff already attached needs no approach. Otherwise a draw above 0.8, about one in five if
  // the draws are even, chooses the jump.
  if (mTuff->isStickTo()) {
    startStickAttack();
  } else {
    startApproach(random01() > 0.8f);
  }
}

// A tuff that is not stuck needs an aim point within 20 units of its own height, above or below.
// The check also refreshes the stored aim.
bool ActAttack::isStarted() {
  if (mTuff->isStickTo()) return true;
  if (mTarget == nullptr) return false;
  refreshAim();
  const float dy = mAimPos.y - mTuff->getPosition().y;
  return dy <= 20.0f && dy >= -20.0f;
}

int ActAttack::exec() {
  if (mTarget == nullptr || !mTarget->isAlive()) return kFinished;
  // The kLT test keeps the look motion from being restarted on later ticks. A tuff that is already
  // stuck on is exempt and goes on hitting.
  if (mMode != kLT && !mTuff->isStickTo() && (mTarget->isUntouchable() || mTarget->isUnderground())) {
    mMode = kLT;
    mLtMotion = static_cast<std::int16_t>(random01() > 0.5f ? kLookMotionB : kLookMotionA);
    mTuff->startMotion(mLtMotion, mLtMotion, this, nullptr);
    mLtDone = false;
  }
  switch (mMode) {
    case kSA: {
      const int result = mStickAttack->exec();
      if (result == kFinished) return kFinished;
      // After a failed attack the tuff jumps again only if it has come off; while it still holds
      // on, the mode stays and the attack is run again next tick.
      if (result == kFailed && !mTuff->isStickTo()) startApproach(true);
      return kRunning;
    }
    // Nothing is decided in flight: onCollision or onBounce moves the action out of this mode.
    case kJP:
      return kRunning;
    case kLT:
      // A look motion replaced by another one also counts as done, so the wait does not hang on
      // its key event alone.
      if (!mTuff->isMotion(mLtMotion)) mLtDone = true;
      mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
      return mLtDone ? kFailed : kRunning;
    case kAJ:
    case kJA: {
      refreshAim();
      // The target may move, so the goal is renewed each tick; the arrival distance stays as
      // startApproach set it.
      mApproach->mPosition = mAimPos;
      const int result = mApproach->exec();
      if (result == kFailed) return kFailed;
      if (result == kFinished) {
        if (mMode == kAJ) {
          startStickAttack();
        } else {
          mMode = kJP;
          Vector3f to = mAimPos - mTuff->getPosition();
          // The direction is normalised with its height included and only x and z are used, so a
          // raised aim shortens the leap: an offset of (30, 40, 0) gives 60 along x, with the
          // fixed 200 upwards.
          normalise(to);
          mTuff->mVelocity = Vector3f(100.0f * to.x, 200.0f, 100.0f * to.z);
        }
      }
      return kRunning;
    }
    default:
      return kRunning;
  }
}

void ActAttack::onCollision(Game::Tuff* tuff, Game::CollEvent& event) {
  // Contacts count only during the leap and only with the target. A part that cannot be stuck to
  // leaves the leap running.
  if (event.mCollidingCreature != mTarget || mMode != kJP) return;
  if (event.mHitPart == nullptr || !event.mHitPart->isStickable()) return;
  tuff->startStick(mTarget, event.mHitPart);
  startStickAttack();
}

void ActAttack::onBounce(Game::Tuff*, Sys::Triangle*) {
  // A leap that lands without sticking goes on as a plain approach, not as another jump.
  if (mMode == kJP) startApproach(false);
}

void ActAttack::onKeyEvent(const SysShape::KeyEvent& event) {
  if (event.mType == 1000 && mMode == kLT) mLtDone = true;
}

void ActAttack::cleanup() {
  mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  if (mMode == kSA) mStickAttack->cleanup();
}

void ActAttack::onFinished() {
  Game::EmotionStateArg arg(1);
  mTuff->mFsm->transit(mTuff, Game::TUFF_Emotion, &arg);
}

void ActAttack::getInfo(char* buffer) {
  static const char* const kModes[] = {"SA", "AJ", "JA", "JP", "LT"};
  // The range check keeps a mode outside the table from indexing past it. The buffer must hold at
  // least 64 characters.
  const char* mode = mMode >= 0 && mMode <= kLT ? kModes[mMode] : "??";
  std::snprintf(buffer, 64, "attack %s", mode);
}

}  // namespace TuffAI
