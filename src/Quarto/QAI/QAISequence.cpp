// The sequence handle's moves.
#include "Quarto/QAI/QAISequence.h"

#include "Quarto/QAI/QAISeqControl.h"

namespace {

// Volume, pan, pitch, fx, dolby: pan and dolby move around their centre.
constexpr float kGroupStarts[QAIMoveBank::kGroups] = {1.0f, 0.5f, 1.0f, 0.0f, 0.5f};

}  // namespace

QAISequence::QAISequence() { resetParams(); }
QAISequence::~QAISequence() = default;

void QAISequence::resetParams() {
  resetMoves(kGroupStarts);
  mTempo.reset(1.0f);
  mPauseMode = 0;
  mWaitId = -1;
  mCacheSlot = 255;
}

void QAISequence::stop(std::uint32_t fadeOutFrames) {
  if (QAInter::SeqControl* control = QAInter::SeqControl::getCurrent()) {
    control->stopSequence(this, fadeOutFrames);
  }
}

void QAISequence::setHoldImpl(std::uint8_t flag) {
  if (QAInter::SeqControl* control = QAInter::SeqControl::getCurrent()) {
    control->setHold(this, flag);
  }
}

void QAISequence::setGroup(Group group, float value, std::uint32_t frames,
                           std::uint8_t moveSlot) {
  if (!setMove(group, value, frames, moveSlot)) return;
  if (QAInter::SeqControl* control = QAInter::SeqControl::getCurrent()) {
    control->markMoving(this, group);
  }
}

void QAISequence::setVolume(float v, std::uint32_t f, std::uint8_t s) { setGroup(kVolume, v, f, s); }
float QAISequence::getVolume(std::uint8_t s) { return getMove(kVolume, s); }
void QAISequence::setPan(float v, std::uint32_t f, std::uint8_t s) { setGroup(kPan, v, f, s); }
float QAISequence::getPan(std::uint8_t s) { return getMove(kPan, s); }
void QAISequence::setPitch(float v, std::uint32_t f, std::uint8_t s) { setGroup(kPitch, v, f, s); }
float QAISequence::getPitch(std::uint8_t s) { return getMove(kPitch, s); }
void QAISequence::setFxMix(float v, std::uint32_t f, std::uint8_t s) { setGroup(kFx, v, f, s); }
float QAISequence::getFxMix(std::uint8_t s) { return getMove(kFx, s); }
void QAISequence::setDolby(float v, std::uint32_t f, std::uint8_t s) { setGroup(kDolby, v, f, s); }
float QAISequence::getDolby(std::uint8_t s) { return getMove(kDolby, s); }

void QAISequence::setTempo(float value, std::uint32_t frames) {
  if (mTempo.set(value, frames) == QAIMove::kUnchanged) return;
  if (QAInter::SeqControl* control = QAInter::SeqControl::getCurrent()) {
    control->markTempoMoving(this);
  }
}
float QAISequence::getTempo() { return mTempo.current; }

void QAISequence::setPauseMode(std::uint8_t mode, std::uint8_t value) {
  if (QAInter::SeqControl* control = QAInter::SeqControl::getCurrent()) {
    control->setPauseMode(this, mode, value);
  }
}
