// The enemy's motions on its animator, its key-event record, the motion
// sounds and the battle-sound link.
#include "Game/EnemyBase.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "TSM/Directors.h"
#include "TSM/EnemyBase.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game {

namespace {
// The kit joint the model's pose starts from (null without a model or
// joints).
Q3DJoint* rootJoint(SysShape::Model* model) {
  if (model == nullptr || model->mJointCount <= 0 || model->mJoints == nullptr) return nullptr;
  return model->mJoints[0].mKitJoint;
}

void setMotionKind(std::uint32_t& flags, std::uint32_t kind) {
  // Replaces the kind inside the flag word and keeps the other bits. The kind has to fit the mask,
  // or it would spill into neighbouring flags.
  flags = (flags & ~EnemyFlagA::kMotionKindMask) | (kind << EnemyFlagA::kMotionKindShift);
}
}  // namespace

void EnemyBase::onKeyEvent(const SysShape::KeyEvent& event) {
  // There is room for one event: a second one before the first is read overwrites it.
  if (mKeyEvent == nullptr) return;
  mKeyEvent->mFrame = event.mFrame;
  mKeyEvent->mType = event.mType;
  mKeyEvent->mPending = 1;
}

// Lifts a stop and a slowdown, so a new motion starts at full rate. Without a listener the enemy
// itself gets the key events.
void EnemyBase::startMotion(int id, SysShape::MotionListener* listener) {
  mMotionStopped = 0;
  if (mAnimator != nullptr) {
    mAnimator->mFlags &= ~(EnemyAnimatorBase::kStopped | EnemyAnimatorBase::kSlowingDown);
    mAnimator->mRateMultiplier = 1.0f;
    mAnimator->getAnimator().startAnim(id, listener != nullptr ? listener : this);
  }
  setMotionKind(mFlagsA, 1);
  // Comes last because it reads both the motion kind and the animation that was just started.
  setMotionSound();
}

void EnemyBase::startBlendMotion(int animA, int animB, SysShape::BlendFunction* function, float blendTime,
                                 SysShape::MotionListener* listener) {
  // The type tag stands in for a checked cast; an animator of another type must not reach the
  // static_cast.
  if (mAnimator != nullptr && mAnimator->getTypeTag() == EnemyAnimatorBase::kTagBlend) {
    static_cast<EnemyBlendAnimatorBase*>(mAnimator)->startBlend(animA, animB, function, blendTime,
                                                                listener != nullptr ? listener : this);
  }
  setMotionKind(mFlagsA, 4);
  setMotionSound();
}

void EnemyBase::endBlendMotion() {
  if (mAnimator != nullptr && mAnimator->getTypeTag() == EnemyAnimatorBase::kTagBlend) {
    static_cast<EnemyBlendAnimatorBase*>(mAnimator)->endBlend();
  }
}

void EnemyBase::stopMotion() {
  // Kept beside the animator's own flag, so that isMotionStopped() has an answer for an enemy
  // without an animator.
  mMotionStopped = 1;
  if (mAnimator == nullptr) return;
  mAnimator->mFlags |= EnemyAnimatorBase::kStopped;
  // Ends a speed-up in progress along with the stop.
  mAnimator->mFlags &= ~EnemyAnimatorBase::kSpeedingUp;
}

void EnemyBase::resumeMotion() {
  mMotionStopped = 0;
  if (mAnimator == nullptr) return;
  mAnimator->mFlags &= ~(EnemyAnimatorBase::kStopped | EnemyAnimatorBase::kSlowingDown);
  mAnimator->mRateMultiplier = 1.0f;
}

bool EnemyBase::isMotionStopped() {
  return mAnimator != nullptr ? mAnimator->isStopped() : mMotionStopped != 0;
}

void EnemyBase::finishMotion() {
  // Switches the loops off and leaves the motion running on from where it is.
  if (mAnimator != nullptr) mAnimator->getAnimator().mFlags |= SysShape::Animator::kLoopsDisabled;
}

// Tells whether finishMotion() was asked for, not whether the motion has reached its end.
bool EnemyBase::isFinishMotion() {
  return mAnimator != nullptr && (mAnimator->getAnimator().mFlags & SysShape::Animator::kLoopsDisabled) != 0;
}

void EnemyBase::setMotionFrame(float frame) {
  if (mAnimator != nullptr) mAnimator->getAnimator().setCurrFrame(frame);
}

float EnemyBase::getMotionFrameInt() { return mAnimator != nullptr ? mAnimator->getAnimator().mFrame : 0.0f; }

float EnemyBase::getMotionLastFrame() {
  if (mAnimator == nullptr || mAnimator->getAnimator().mCurrentAnim == nullptr) return 0.0f;
  return static_cast<float>(mAnimator->getAnimator().mCurrentAnim->getFrameCount());
}

float EnemyBase::getMotionInfoValue() {
  if (mAnimator == nullptr || mAnimator->getAnimator().mCurrentAnim == nullptr) return 0.0f;
  // The value is the frame of the animation's first key event, or 0 when it has none.
  SysShape::KeyEvent* first = mAnimator->getAnimator().mCurrentAnim->getFirstEvent();
  return first != nullptr ? static_cast<float>(first->mFrame) : 0.0f;
}

int EnemyBase::getCurrAnimIndex() {
  // Gives -1 without an animation, since 0 could be a real id.
  if (mAnimator == nullptr || mAnimator->getAnimator().mCurrentAnim == nullptr) return -1;
  return mAnimator->getAnimator().mCurrentAnim->mId;
}

void EnemyBase::setAnimMgr(SysShape::AnimMgr* mgr) {
  if (mAnimator != nullptr) mAnimator->setAnimMgr(mgr);
}

void EnemyBase::setMotionFrameRate(float rate) {
  if (mAnimator != nullptr) mAnimator->mFrameRate = rate;
}

void EnemyBase::resetMotionFrameRate() {
  if (mAnimator != nullptr) mAnimator->resetFrameRate();
}

void EnemyBase::updateAnimator() {
  if (mAnimator == nullptr) return;
  // The rate is in frames per unit of time: 30 at a frame time of 1/60 moves the motion on by half
  // a frame.
  mAnimator->animate(mAnimator->mFrameRate * frameTime());
  // Set anew in each call because doAnimationCulled() takes the calculator off the joint.
  if (Q3DJoint* root = rootJoint(mModel)) root->mMtxCalc = mAnimator->getCalc();
}

void EnemyBase::doAnimationCulled() {
  if (Q3DJoint* root = rootJoint(mModel)) root->mMtxCalc = nullptr;
}

void EnemyBase::setMotionSound() {
  if (mSoundObj == nullptr) return;
  const int kind = getMotionKind();
  // Kind 1 is a plain motion and brings its own sound data. Kinds 2 and 4 keep the sound that is
  // playing, so a blend doesn't cut it off. The other kinds clear it.
  if (kind == 1) {
    SysShape::AnimInfo* anim = mAnimator != nullptr ? mAnimator->getAnimator().mCurrentAnim : nullptr;
    if (anim != nullptr && anim->mSoundData != nullptr) {
      SysShape::KeyEvent* start = anim->getEventByType(SysShape::KeyEvent::kLoopStart);
      SysShape::KeyEvent* end = anim->getEventByType(SysShape::KeyEvent::kLoopEnd);
      // A loop needs both of its ends; if either event is missing, the sound is set with 0 and 0.
      if (start != nullptr && end != nullptr) {
        mSoundObj->setAnimSound(anim->mSoundData, anim->mSoundDataSize, start->mFrame, end->mFrame);
      } else {
        mSoundObj->setAnimSound(anim->mSoundData, anim->mSoundDataSize, 0, 0);
      }
    } else {
      mSoundObj->setAnimSound(nullptr, 0, 0, 0);
    }
  } else if (kind == 2 || kind == 4) {
    mSoundObj->setAnimSound(TSM::EnemyBase::kKeepAnimSound, 0, 0, 0);
  } else {
    mSoundObj->setAnimSound(nullptr, 0, 0, 0);
  }
}

// Leaves mBattleSoundState as it is, so a caller that wants the link to stay off sets the state
// itself, while StoneState leaves it at 2 to join again later.
void EnemyBase::cutBattleLink() {
  if (mSoundObj != nullptr && TSM::hasCurrentSoundScene()) mSoundObj->battleOff();
}

void EnemyBase::setBattleSoundOff() {
  mBattleSoundState = 0;
  cutBattleLink();
}

void EnemyBase::setBattleSoundPaused() {
  // State 1 also cuts the link, but unlike 2 it doesn't make StoneState::cleanup turn the battle
  // sound back on.
  mBattleSoundState = 1;
  cutBattleLink();
}

void EnemyBase::setBattleSoundLinked() {
  mBattleSoundState = 2;
  if (mSoundObj != nullptr) mSoundObj->battleOn();
}

bool EnemyBase::sound_culling() {
  // Needs the flag and neither of the two LOD bits: an mLod of 0x02 is culled, 0x04 or 0x08 is
  // not.
  return (mFlagsA & EnemyFlagA::kSoundCulling) != 0 && (mLod & 0x0C) == 0;
}

}  // namespace Game
