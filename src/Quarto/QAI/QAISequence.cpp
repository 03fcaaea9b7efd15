// The sequence handle's moves.
#include "Quarto/QAI/QAISequence.h"

#include "Quarto/QAI/QAISeqControl.h"

namespace {

float groupStart(QAISequence::Group group) {
  switch (group) {
    case QAISequence::kVolume:
    case QAISequence::kPitch: return 1.0f;
    case QAISequence::kFx: return 0.0f;
    default: return 0.5f;  // pan and dolby move around their centre
  }
}

}  // namespace

QAISequence::QAISequence() { resetParams(); }
QAISequence::~QAISequence() = default;

void QAISequence::resetParams() {
  for (QAIMove& m : mVolume) m.reset(1.0f);
  for (int g = kPan; g < kGroups; ++g) {
    for (QAIMove& m : mMoves[g]) m.reset(groupStart(static_cast<Group>(g)));
  }
  mTempo.reset(1.0f);
  mPauseMode = 0;
  mWaitId = -1;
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
  if (moveSlot >= moveCount(group)) return;
  QAIMove& m = group == kVolume ? mVolume[moveSlot] : mMoves[group][moveSlot];
  if (m.set(value, frames) == QAIMove::kUnchanged) return;
  if (QAInter::SeqControl* control = QAInter::SeqControl::getCurrent()) {
    control->markMoving(this, group);
  }
}

float QAISequence::getGroup(Group group, std::uint8_t moveSlot) {
  if (moveSlot >= moveCount(group)) return groupStart(group);
  return group == kVolume ? mVolume[moveSlot].current : mMoves[group][moveSlot].current;
}

void QAISequence::setVolume(float v, std::uint32_t f, std::uint8_t s) { setGroup(kVolume, v, f, s); }
float QAISequence::getVolume(std::uint8_t s) { return getGroup(kVolume, s); }
void QAISequence::setPan(float v, std::uint32_t f, std::uint8_t s) { setGroup(kPan, v, f, s); }
float QAISequence::getPan(std::uint8_t s) { return getGroup(kPan, s); }
void QAISequence::setPitch(float v, std::uint32_t f, std::uint8_t s) { setGroup(kPitch, v, f, s); }
float QAISequence::getPitch(std::uint8_t s) { return getGroup(kPitch, s); }
void QAISequence::setFxMix(float v, std::uint32_t f, std::uint8_t s) { setGroup(kFx, v, f, s); }
float QAISequence::getFxMix(std::uint8_t s) { return getGroup(kFx, s); }
void QAISequence::setDolby(float v, std::uint32_t f, std::uint8_t s) { setGroup(kDolby, v, f, s); }
float QAISequence::getDolby(std::uint8_t s) { return getGroup(kDolby, s); }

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
