// The tuff's scripted states: emotions after a job or a fright, the jump
// into a hole and the ride up a fountain in cut scenes, the flight from
// enemies at the end of a day, and the picture book's carrot that flies,
// sticks into the ground and goes.
#include "Game/CellPyramid.h"
#include "Game/MapMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffState.h"
#include "efx/efxTuff.h"
#include "qstl/os/rng.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

// Moves and animates a tuff through scripted scenes, with the path worked out in the states
// themselves. Emotions play one motion and return to walking. The hole and fountain states wait a
// random moment, then write the position each frame from a parameter mT that runs along a
// parabola; they do not leave by themselves, so something else must end them. The escape state
// chooses a new heading each frame from the nearest enemy and now and then drops into a motion
// that interrupts the run. The carrot counts down to its own death, whether it has landed or not.
constexpr const char* kFile = "tuffStateScripted";

float random01() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

void motion(Tuff* tuff, int id, SysShape::MotionListener* listener) { tuff->startMotion(id, id, listener, nullptr); }

void toWalk(Tuff* tuff) { tuff->mFsm->transit(tuff, TUFF_Walk, nullptr); }

struct WeightedId {
  int mId;
  float mWeight;
};

// One draw; the first entry whose running sum exceeds it, else the last.
int pickWeighted(const WeightedId* entries, int count) {
  // The joy weights add up to 0.99. A draw of 0.4 passes 0.33 and stops at 0.66, giving 50; a draw
  // of 0.995 exceeds every sum and falls through to the last entry, 52. The list must have at
  // least one entry.
  const float r = random01();
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) {
    sum += entries[i].mWeight;
    if (sum > r) return entries[i].mId;
  }
  return entries[count - 1].mId;
}

// Returns -1 for a kind without a motion, which makes exec walk on.
int emotionAnimation(int kind) {
  static constexpr WeightedId kJoy[] = {{51, 0.33f}, {50, 0.33f}, {52, 0.33f}};
  static constexpr WeightedId kRelief[] = {{53, 0.5f}, {54, 0.5f}};
  static constexpr WeightedId kShrug[] = {{12, 0.5f}, {54, 0.5f}};
  switch (kind) {
    case 0:
    case 1: return pickWeighted(kJoy, 3);
    case 2: return pickWeighted(kRelief, 2);
    case 3: return 12;
    case 4: return pickWeighted(kShrug, 2);
    case 5: return 49;
    case 6: return 51;
    case 7: return 31;
    default: return -1;
  }
}

}  // namespace

// ---- EMOTION ----

void TuffEmotionState::init(Tuff* tuff, StateArg* arg) {
  if (arg == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mKind = static_cast<std::int16_t>(static_cast<EmotionStateArg*>(arg)->mKind);
  mRepeats = 0;
  // Set before the early returns below, so that a kind which starts no motion goes to Walk on the
  // first exec.
  mAnimation = -1;
  if (mKind > 8) return;
  if (mKind == 8) {
    Sys::panic(kFile, __LINE__, "rapCnt の使い方がよくなので凍結中! (RAPTURE)\n");
    return;
  }
  mAnimation = static_cast<std::int16_t>(emotionAnimation(mKind));
  if (mAnimation >= 0) motion(tuff, mAnimation, tuff);
}

void TuffEmotionState::exec(Tuff* tuff) {
  tuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  if (mKind == 9 || mAnimation < 0 || !tuff->isMotion(mAnimation)) toWalk(tuff);
}

void TuffEmotionState::onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) {
  if (event.mType == SysShape::KeyEvent::kAnimationEnd) {
    mRepeats = 0;
    toWalk(tuff);
  } else if (event.mType == 200 && mAnimation == 49) {
    // Animation 49 belongs to kind 5 alone, so other emotions ignore this key.
    tuff->playSound(10293, false);
  }
}

// ---- HOLEIN ----

void TuffHoleinState::init(Tuff* tuff, StateArg* arg) {
  if (arg == nullptr) {
    Sys::panic(kFile, __LINE__, "need HoleinStateArg !\n");
    return;
  }
  const Vector3f target = static_cast<HoleinStateArg*>(arg)->mTarget;
  if (tuff->isStickTo()) tuff->endStick();
  motion(tuff, 29, nullptr);
  const Vector3f at = tuff->getPosition();
  // Only the horizontal distance counts; the height of the target plays no part in the hop.
  const float dx = target.x - at.x;
  const float dz = target.z - at.z;
  const float d = musl_sqrtf(dx * dx + dz * dz);
  mDirection = d > 0.0f ? Vector3f(dx / d, 0.0f, dz / d) : Vector3f(0.0f, 0.0f, 0.0f);
  mHalf = d / 2.0f;
  mMidpoint = at + mDirection * mHalf;
  // mT is the signed distance from the midpoint, with H = mHalf: -H is the start, +H is above or
  // below the target, and the hop ends at 1.5 H.
  mT = -mHalf;
  mWaitTimer = random01() * 0.3f;
  mDone = 0;
  mSoundPlayed = 0;
  tuff->movie_begin(false);
  mScale = 1.0f;
  // exec divides by H squared, so a zero distance must never reach the hop.
  if (mHalf <= 0.0f) {
    // Already at the hole: there is no hop to make.
    mDone = 1;
    mFinal = target;
  }
}

void TuffHoleinState::exec(Tuff* tuff) {
  if (tuff->isStickTo()) tuff->endStick();
  tuff->mScale = Vector3f(mScale, mScale, mScale);
  // The end position is written again each frame, holding the tuff there until the state is left.
  if (mDone != 0) {
    tuff->setPosition(mFinal, false);
    return;
  }
  // The frame that uses up the wait still returns; the hop begins on the next one.
  if (mWaitTimer > 0.0f) {
    mWaitTimer -= frameTime();
    return;
  }
  if (mSoundPlayed == 0) {
    mSoundPlayed = 1;
    tuff->playSound(10287, false);
  }
  const float h = mHalf;
  // The arc is 40 high at the midpoint and back to the starting height at both -H and +H. For a
  // target 60 away H is 30, and at the end, mT = 45, the tuff is 40 - 90 = 50 below its start.
  const Vector3f at(mMidpoint.x + mT * mDirection.x, mMidpoint.y + 40.0f - 40.0f * mT * mT / (h * h),
                    mMidpoint.z + mT * mDirection.z);
  tuff->setPosition(at, false);
  mT += frameTime() * 80.0f;
  // Shrinking from 0.2 H on, to nothing at 1.5 H.
  if (mT > 0.2f * h) {
    // The scale starts from 1 without a jump. With H = 30 it is 1 at mT = 6, 0.5 at 25.5 and 0 at
    // 45; the clamp catches a last step that overshoots. The new value is applied on the next
    // exec.
    mScale = (1.5f * h - mT) / (1.3f * h);
    if (mScale < 0.0f) mScale = 0.0f;
  }
  if (mT >= 1.5f * h) {
    mDone = 1;
    mFinal = tuff->getPosition();
  }
}

// ---- FOUNTAINON ----

void TuffFountainonState::init(Tuff* tuff, StateArg* arg) {
  if (arg == nullptr) {
    Sys::panic(kFile, __LINE__, "need FountainonStateArg !\n");
    return;
  }
  const Vector3f target = static_cast<FountainonStateArg*>(arg)->mTarget;
  if (tuff->isStickTo()) tuff->endStick();
  motion(tuff, 29, nullptr);
  const Vector3f at = tuff->getPosition();
  // Despite its name this is the centre of the arc, 40% of the way to the target. mDistance is the
  // length of that stretch, so mT = -mDistance puts the tuff exactly where it stands now.
  mStart = at * 0.6f + target * 0.4f;
  Vector3f d = mStart - at;
  mDistance = length(d);
  mDirection = mDistance > 0.0f ? d * (1.0f / mDistance) : Vector3f(0.0f, 0.0f, 0.0f);
  mT = -mDistance;
  mWaitTimer = random01() * 0.3f;
  tuff->movie_begin(false);
}

void TuffFountainonState::exec(Tuff* tuff) {
  if (mWaitTimer > 0.0f) {
    mWaitTimer -= frameTime();
    if (mWaitTimer <= 0.0f) tuff->playSound(10287, false);
    return;
  }
  const float f = mDistance;
  // Must come before k, which divides by the square of the distance.
  if (f <= 0.0f) {
    // Standing on the fountain already: nothing to ride toward.
    tuff->setPosition(mStart, false);
    return;
  }
  // Makes the arc 0 high at mT = -f and 50 high at mT = 0. For a target 100 away f is 40 and a is
  // 16; at a the height has sunk by 8 to 42.
  const float k = -50.0f / (f * f);
  const float a = 0.4f * f;
  if (mT >= a) {
    // From a on, the horizontal place is fixed and mT turns into pure height at ten times the
    // pace. At mT = a both formulas give the same point, so there is no jump. The climb has no
    // upper end here.
    tuff->setPosition(mStart + mDirection * a + Vector3f(0.0f, (mT - a) + k * a * a + 50.0f, 0.0f), false);
    mT += frameTime() * 400.0f;
    return;
  }
  tuff->setPosition(mStart + mDirection * mT + Vector3f(0.0f, k * mT * mT + 50.0f, 0.0f), false);
  mT += frameTime() * 40.0f;
  // Heard once, since the next frame takes the branch above.
  if (mT >= a) tuff->playSound(10330, false);
}

// ---- ESCAPE ----

void TuffEscapeState::init(Tuff*, StateArg*) {
  mMode = 0;
  // mSide has two uses: in mode 0 it is the side to dodge to, in modes 1 and 2 the number of
  // motion loops left.
  mSide = random01() < 0.5f ? 1 : 0;
}

void TuffEscapeState::exec(Tuff* tuff) {
  if (mMode != 0) {
    // The run dies away by 4.5% per frame, independent of the frame's length; the vertical part is
    // untouched.
    tuff->mTargetVelocity.x *= 0.955f;
    tuff->mTargetVelocity.z *= 0.955f;
    return;
  }
  if (cellMgr == nullptr) return;
  Creature* enemy = nullptr;
  // Starting at the search radius drops creatures whose centre is 200 or more away, even if their
  // cell was visited.
  float best = 200.0f;
  CellIteratorArg arg(Sys::Sphere(tuff->getPosition(), 200.0f));
  arg.mCellMgr = cellMgr;
  CellIterator it(arg);
  for (it.first(); !it.isDone(); it.next()) {
    auto* creature = static_cast<Creature*>(*it);
    if (creature == nullptr || !creature->isAlive() || !creature->isTeki() || !creature->isLiving()) continue;
    const float distance = length(tuff->getPosition() - creature->getPosition());
    if (distance < best) {
      best = distance;
      enemy = creature;
    }
  }
  if (enemy == nullptr) return;
  Vector3f away = tuff->getPosition() - enemy->getPosition();
  const float e = length(away);
  normalise(away);
  const float s = mSide == 0 ? 1.0f : -1.0f;
  // Perpendicular to the escape direction on the ground plane, and mirrored by s. It is normalised
  // again because a height difference shortens it.
  Vector3f sideways(-s * away.z, 0.0f, s * away.x);
  normalise(sideways);
  const float r1 = random01();
  // Compares a random value from -10 to 10 with the gap to the enemy's body. With a gap of 10 or
  // more the tuff always dodges sideways; at 5 it runs straight away in a quarter of the frames,
  // at 0 in half.
  Vector3f& run = r1 * 20.0f - 10.0f > e - enemy->getBodyRadius() ? away : sideways;
  tuff->setSpeed(0.6f, run);
  const float r2 = random01();
  const float r3 = random01();
  // About one frame in a hundred interrupts the run, a fifth of those with motion 60 and the rest
  // with 26.
  if (r2 < 0.01f) {
    if (r3 < 0.2f) {
      motion(tuff, 60, tuff);
      mMode = 2;
    } else {
      motion(tuff, 26, tuff);
      mMode = 1;
    }
    // Gives 3 to 6 loops; a draw of 0.5 gives 5.
    mSide = static_cast<std::int8_t>(random01() * 4.0f + 3.0f);
  } else if (r3 < 0.1f) {
    mMode = 0;
    mSide = random01() < 0.5f ? 1 : 0;
  }
}

void TuffEscapeState::onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) {
  if (mMode == 0) return;
  switch (event.mType) {
    case 1:
      // A count of 3 ends the loop on the third key.
      if (--mSide <= 0) tuff->finishMotion();
      break;
    case 2:
      tuff->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
      tuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
      break;
    case 200:
      tuff->playSound(mMode == 1 ? 10308 : 10307, false);
      break;
    case SysShape::KeyEvent::kAnimationEnd:
      mMode = 0;
      // The counter has run down by now, so a fresh side is drawn before mode 0 reads mSide again.
      mSide = random01() < 0.5f ? 1 : 0;
      break;
    default:
      break;
  }
}

// ---- CARROT ----

void TuffCarrotState::init(Tuff* tuff, StateArg*) {
  motion(tuff, 31, nullptr);
  tuff->mReboundFactor = 0.3f;
  tuff->setVelocitySteering(false);
  tuff->setAutoFacing(false);
  tuff->setPushable(true);
  tuff->setTransformUpdate(true);
  // The carrot lives between 10 and 13, counted from here and not from the landing.
  mTimer = random01() * 3.0f + 10.0f;
  mLanded = 0;
}

void TuffCarrotState::exec(Tuff* tuff) {
  // The qualified call asks Creature's own version and bypasses an override in Tuff.
  if (!tuff->Creature::isAlive()) return;
  tuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  if (mLanded != 0) {
    // Written each frame so that nothing else can move a carrot that sticks in the ground.
    tuff->setPosition(mLanding, false);
    tuff->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  }
  mTimer -= frameTime();
  if (mTimer <= 0.0f) {
    efx::Arg at(tuff->getPosition());
    efx::TTufuDead().create(&at);
    tuff->playSound(14423, false);
    tuff->kill(nullptr);
  }
  // Keeps the motion frozen at its pose.
  tuff->mMotionSpeed = 0.0f;
}

void TuffCarrotState::onBounce(Tuff* tuff, Sys::Triangle*) {
  // Later bounces must not move the landing spot or repeat the effect.
  if (mLanded != 0) return;
  mLanded = 1;
  const Vector3f at = tuff->getPosition();
  const float floor = mapMgr != nullptr ? mapMgr->getHeight(at) : at.y;
  // Sunk 8 below the floor, so the body sticks in: a floor at 100 gives 92. The effect stays at
  // floor height.
  mLanding = Vector3f(at.x, floor - 8.0f, at.z);
  tuff->playSound(14422, false);
  efx::Arg ap(Vector3f(at.x, floor, at.z));
  efx::TTfAp().create(&ap);
}

// A carrot taken out of this state while alive bursts and is killed; one that is already dead is
// left alone, so effect, sound and kill are not repeated.
void TuffCarrotState::cleanup(Tuff* tuff) {
  if (!tuff->Creature::isAlive()) return;
  tuff->setTransformUpdate(true);
  efx::Arg at(tuff->getPosition());
  efx::TTufuBomb().create(&at);
  tuff->playSound(14423, false);
  tuff->kill(nullptr);
}

}  // namespace Game
