// The title scene's objects and the creatures' animation player.
#include "bos/bosT2TitleUnit.h"

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DAnmLoader.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "qstl/runtime/widescreen.h"
#include "sysVTU/System.h"

namespace bos::title {
namespace {

constexpr const char* kGraphFile = "src/plugProjectBostrinU/bos3DGraph";

void startCtrl(Q3DFrameCtrl& ctrl, std::int16_t end, std::uint8_t mode) {
  ctrl.init(end);
  ctrl.mAttribute = mode;
  ctrl.mRate = sceneRate();
}

}  // namespace

float sceneRate() { return (sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f) * 60.0f * 0.5f; }

void TObjBase::buildBaseMatrix(float out[3][4]) const {
  const float a = mDirection[0], b = mDirection[1], s = mScale;
  const float m[3][4] = {{-b * s, 0.0f, a * s, mPosition[0]},
                         {0.0f, s, 0.0f, 0.0f},
                         {-a * s, 0.0f, -b * s, -mPosition[1]}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) out[r][c] = m[r][c];
  }
}

float widescreenStretch(float w) {
  const float k = w / 1.45f;
  return k > 1.0f ? k : 1.0f;
}

void stretchBaseMatrix(float m[3][4], float k) {
  for (int r = 0; r < 3; ++r) {
    m[r][0] *= k;
    m[r][2] *= k;
  }
}

void TMapBase::init(std::int16_t waitLength, std::int16_t windLength) {
  startCtrl(mWaitCtrl, waitLength, kQ3DLoopRepeat);
  startCtrl(mWindCtrl, windLength, kQ3DLoopRepeat);
}

void TMapBase::startWind(float seconds) {
  mWindOn = 1;
  const float frame = sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f;
  const float t = seconds / frame;
  mWindTimer = mWindTimerStart = t > 0.0f ? static_cast<std::uint32_t>(t) : 0u;
}

float TMapBase::windWeight(float w) {
  if (w <= 0.2f) return w / 0.2f;
  if (w <= 0.8f) return 1.0f;
  return 5.0f * (1.0f - w);
}

void TMapBase::update() {
  buildBaseMatrix(mBaseMatrix);
  stretchBaseMatrix(mBaseMatrix, widescreenStretch(qstl::widescreen::scale()));
  if (mWindTimer != 0 && mWindOn == 1) {
    mWaitCtrl.update();
    mWindCtrl.update();
    --mWindTimer;
    const float w = mWindTimerStart == 0 ? 1.0f
                                         : 1.0f - static_cast<float>(mWindTimer) / static_cast<float>(mWindTimerStart);
    const float e = windWeight(w);
    mWeights[0] = 1.0f - e;
    mWeights[1] = e;
    return;
  }
  if (mWindTimer == 0) mWindOn = 0;
  mWaitCtrl.update();
  mWeights[0] = 1.0f;
  mWeights[1] = 0.0f;
}

void TBGEnemyBase::resetAnimation(std::int16_t length) { startCtrl(mCtrl, length, kQ3DLoopOnce); }

void TBGEnemyBase::update() {
  buildBaseMatrix(mBaseMatrix);
  stretchBaseMatrix(mBaseMatrix, widescreenStretch(qstl::widescreen::scale()));
  mCtrl.update();
}

void TBlackPlane::resetAnimations(std::int16_t jointLength, std::int16_t colourLength) {
  startCtrl(mJointCtrl, static_cast<std::int16_t>(jointLength - 2), kQ3DLoopOnce);
  startCtrl(mColourCtrl, static_cast<std::int16_t>(colourLength - 2), kQ3DLoopOnce);
}

void TBlackPlane::update() {
  mJointCtrl.update();
  mColourCtrl.update();
}

void TBlackPlane::jumpToEnd() {
  mJointCtrl.mFrame = mJointCtrl.mEnd;
  mColourCtrl.mFrame = mColourCtrl.mEnd;
}

void TAnimEntry::init(float length) {
  mStart = 0.0f;
  mEnd = length - 2.0f;
  mLoopStart = 0.0f;
  mLoopEnd = length - 2.0f;
  mRate = sceneRate();
  mLoop = 0;
}

void TAnimEntry::loadEntry(QKRArchive* archive, const char* file) {
  void* data = archive != nullptr ? archive->loadByPath(file) : nullptr;
  mAnimation = data != nullptr ? Q3DAnmLoader::load(data, static_cast<std::uint32_t>(archive->dataSize(data))) : nullptr;
  if (mAnimation == nullptr) {
    Sys::panic(kGraphFile, __LINE__, "T2Assert");
    init(2.0f);
    return;
  }
  init(static_cast<float>(mAnimation->getFrameMax()));
}

void TAnimPlayer::bind(TAnimFolder* folder) {
  if (folder == nullptr) Sys::panic(kGraphFile, __LINE__, "T2Assert");
  mFolder = folder;
}

void TAnimPlayer::startAnim(int index, float rate) {
  if (mFolder == nullptr || index < 0 || index >= mFolder->mCount) {
    Sys::panic(kGraphFile, __LINE__, "T2Assert");
    return;
  }
  mEntry = &mFolder->mEntries[index];
  mRateFactor = rate;
  mFrame = mEntry->mStart;
  mMode = kStopped;
}

void TAnimPlayer::play() {
  if (mEntry == nullptr) return Sys::panic(kGraphFile, __LINE__, "T2Assert");
  if (mMode != kFinished) mMode = mEntry->mLoop == 1 ? kLooping : kToEnd;
}

void TAnimPlayer::finish() {
  if (mEntry == nullptr) return Sys::panic(kGraphFile, __LINE__, "T2Assert");
  if (mMode != kFinished) mMode = kToEnd;
}

void TAnimPlayer::advance() {
  if (mEntry == nullptr) return;
  if (mMode == kLooping) {
    mFrame += mRateFactor * mEntry->mRate;
    if (mFrame > mEntry->mLoopEnd) mFrame -= mEntry->mLoopEnd - mEntry->mLoopStart;
  } else if (mMode == kToEnd) {
    mFrame += mRateFactor * mEntry->mRate;
    if (mFrame >= mEntry->mEnd) {
      mFrame = mEntry->mEnd;
      mMode = kFinished;
    }
  }
}

}  // namespace bos::title
