// The audio system's stop: the stop state, and the final fade before a
// reset, stepped by the mixer's sub-frame callback, which silences every
// sound near its end.
#include "Quarto/QAI/QAIBasic.h"

#include <limits>

#include "QAI/QAIBasicShared.h"
#include "Quarto/QAI/QAISeqControl.h"
#include "Quarto/QAI/QAISequence.h"
#include "Quarto/QAI/QAIStream.h"
#include "Quarto/QAI/QAIStreamControl.h"
#include "Quarto/QAS/QASDriver.h"
#include "Quarto/QAS/QASEffectLine.h"
#include "Quarto/QAS/QASTask.h"
#include "Quarto/QAS/QASVoice.h"

using QAInter::basic::gSystemState;

namespace {

constexpr float kSilentLevel = std::numeric_limits<float>::min();

}  // namespace

std::uint8_t QAIBasic::getSystemState() const { return gSystemState; }

std::uint8_t QAIBasic::getStopState() const {
  switch (gSystemState) {
    case kRunning: return 0;
    case kFading:
    case kSilenced: return 1;
    default: return 2;
  }
}

void QAIBasic::stopAll(std::uint32_t frames, std::uint8_t stopThread) {
  if (!isAudioEnabled() || gSystemState != kRunning) return;
  if (frames < 6) frames = 5;
  mFadeTarget = mFrameCount + frames;
  mStopThread = stopThread;
  gSystemState = kFading;
  mLevel = QASDriver::getMixerLevel();
  mDirect = QASDriver::getDirectVolumeF();
  // One step per sub-frame of the fade: 7 sub-frames for each frame after
  // the first eight. For 5..7 frames the count wraps as an unsigned value.
  // With 8 frames there is no sub-frame to spread over: everything goes in
  // the first step.
  const auto subFrames = static_cast<std::uint32_t>((frames - 8) * 7);
  mLevelStep = subFrames != 0 ? mLevel / static_cast<float>(subFrames) : mLevel;
  mDirectStep = subFrames != 0 ? mDirect / static_cast<float>(subFrames) : mDirect;
  QASDriver::registerSubFrameCallback(&QAIBasic::fadeCallback, this);
}

void QAIBasic::silenceSounds() {
  for (int i = 0; i < QASVoice::kSlots; ++i) {
    QASVoiceSlot* slot = QASVoiceSlot::get(i);
    if (slot != nullptr && slot->mState == QASVoiceSlot::kPlaying) slot->drop();
  }
  QASEffectLine::clearBuffers();
  if (mSeqControl != nullptr) {
    for (std::uint32_t p = 0; p < QAInter::SeqControl::kPlayers; ++p) {
      if (QAISequence* s = mSeqControl->getPlayer(p).handle) mSeqControl->stopSequence(s, 0);
    }
  }
  if (mStreamControl != nullptr) {
    QAIStream* s = mStreamControl->getStreamHandle();
    if (s != nullptr && s->mState != QAInter::StreamControl::kFree) {
      mStreamControl->stopStream(s, 0);
    }
  }
}

std::int32_t QAIBasic::fadeCallback(void* user) {
  auto* self = static_cast<QAIBasic*>(user);
  if (self->mFrameCount == self->mFadeTarget) {
    gSystemState = kFinished;
    if (self->mStopThread == 1) QASAudioThread::stop();
    return -1;
  }
  if (self->mFrameCount == self->mFadeTarget - 4 && gSystemState == kFading) {
    self->silenceSounds();
    gSystemState = kSilenced;
    return 0;
  }
  if (gSystemState == kFading) {
    // The mixer reads a level of 0 as full scale: the fade ends at the
    // smallest positive level, which is silence.
    self->mLevel -= self->mLevelStep;
    if (!(self->mLevel > kSilentLevel)) self->mLevel = kSilentLevel;
    self->mDirect -= self->mDirectStep;
    if (self->mDirect < 0.0f) self->mDirect = 0.0f;
    QASDriver::setMixerLevel(self->mLevel);
    QASDriver::setDirectVolume(self->mDirect);
  }
  return 0;
}
