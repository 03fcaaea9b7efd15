// The stream handle's moves.
#include "Quarto/QAI/QAIStream.h"

#include "Quarto/QAI/QAIStreamControl.h"

namespace {

float groupStart(QAIStream::Group group) {
  switch (group) {
    case QAIStream::kVolume:
    case QAIStream::kPitch: return 1.0f;
    case QAIStream::kPan: return 0.5f;
    default: return 0.0f;  // fx and dolby add up from nothing
  }
}

}  // namespace

QAIStream::QAIStream() { resetParams(); }
QAIStream::~QAIStream() = default;

void QAIStream::resetParams() {
  for (QAIMove& m : mVolume) m.reset(1.0f);
  for (int g = kPan; g < kGroups; ++g) {
    for (QAIMove& m : mMoves[g]) m.reset(groupStart(static_cast<Group>(g)));
  }
  for (int c = 0; c < kChannels; ++c) {
    mChannelMoves[kChannelVolume][c].reset(1.0f);
    mChannelMoves[kChannelPan][c].reset(0.5f);
    mChannelMoves[kChannelFx][c].reset(0.0f);
    mChannelMoves[kChannelDolby][c].reset(0.0f);
  }
  mPauseMode = 0;
}

void QAIStream::stop(std::uint32_t fadeOutFrames) {
  if (QAInter::StreamControl* control = QAInter::StreamControl::getCurrent()) {
    control->stopStream(this, fadeOutFrames);
  }
}

void QAIStream::setHoldImpl(std::uint8_t flag) {
  if (QAInter::StreamControl* control = QAInter::StreamControl::getCurrent()) {
    control->setHold(this, flag);
  }
}

void QAIStream::setGroup(Group group, float value, std::uint32_t frames, std::uint8_t moveSlot) {
  if (moveSlot >= moveCount(group)) return;
  QAIMove& m = group == kVolume ? mVolume[moveSlot] : mMoves[group][moveSlot];
  if (m.set(value, frames) == QAIMove::kUnchanged) return;
  if (QAInter::StreamControl* control = QAInter::StreamControl::getCurrent()) {
    control->markMoving(this, group);
  }
}

float QAIStream::getGroup(Group group, std::uint8_t moveSlot) {
  if (moveSlot >= moveCount(group)) return groupStart(group);
  return group == kVolume ? mVolume[moveSlot].current : mMoves[group][moveSlot].current;
}

void QAIStream::setVolume(float v, std::uint32_t f, std::uint8_t s) { setGroup(kVolume, v, f, s); }
float QAIStream::getVolume(std::uint8_t s) { return getGroup(kVolume, s); }
void QAIStream::setPan(float v, std::uint32_t f, std::uint8_t s) { setGroup(kPan, v, f, s); }
float QAIStream::getPan(std::uint8_t s) { return getGroup(kPan, s); }
void QAIStream::setPitch(float v, std::uint32_t f, std::uint8_t s) { setGroup(kPitch, v, f, s); }
float QAIStream::getPitch(std::uint8_t s) { return getGroup(kPitch, s); }
void QAIStream::setFxMix(float v, std::uint32_t f, std::uint8_t s) { setGroup(kFx, v, f, s); }
float QAIStream::getFxMix(std::uint8_t s) { return getGroup(kFx, s); }
void QAIStream::setDolby(float v, std::uint32_t f, std::uint8_t s) { setGroup(kDolby, v, f, s); }
float QAIStream::getDolby(std::uint8_t s) { return getGroup(kDolby, s); }
