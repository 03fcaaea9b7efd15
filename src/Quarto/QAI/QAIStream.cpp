// The stream handle's moves.
#include "Quarto/QAI/QAIStream.h"

#include "Quarto/QAI/QAIStreamControl.h"

namespace {

// Volume, pan, pitch, fx, dolby: fx and dolby add up from nothing.
constexpr float kGroupStarts[QAIMoveBank::kGroups] = {1.0f, 0.5f, 1.0f, 0.0f, 0.0f};

}  // namespace

// Holds the moves of a stream and passes its requests on to the current stream control. A set call
// stores the move in the handle and marks its group, and the control's frame step later advances
// the marked groups and sends the result to the player. Stop, hold and the prepared state are
// decided by the control, so with no control they do nothing or read as not prepared.
QAIStream::QAIStream() { resetParams(); }
QAIStream::~QAIStream() = default;

// Puts each move at the value that changes nothing when the control combines them: 1 for volume,
// which is multiplied, 0.5 for pan, which is added as an offset from the centre, and 0 for the
// added fx and dolby. The control calls this again for each new stream because the handle is
// reused.
void QAIStream::resetParams() {
  resetMoves(kGroupStarts);
  for (int c = 0; c < kChannels; ++c) {
    mChannelMoves[kChannelVolume][c].reset(1.0f);
    mChannelMoves[kChannelPan][c].reset(0.5f);
    mChannelMoves[kChannelFx][c].reset(0.0f);
    mChannelMoves[kChannelDolby][c].reset(0.0f);
  }
  mPauseMode = 0;
}

void QAIStream::setPortData(std::uint8_t, std::uint16_t) {}
std::uint16_t QAIStream::getPortData(std::uint8_t) { return 0xFFFF; }

std::int32_t QAIStream::getFadeFramesLeft() {
  // The control is asked first because it knows of a stop whose fade has not begun yet. Without
  // one the count comes straight from the fade move.
  QAInter::StreamControl* control = QAInter::StreamControl::getCurrent();
  return control != nullptr ? control->getFadeFramesLeft(this)
                            : volumeMove(kFadeMove).stepsLeft - 1;
}

bool QAIStream::isPrepared() {
  QAInter::StreamControl* control = QAInter::StreamControl::getCurrent();
  return control != nullptr && control->isPrepared(this);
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
  // A set that setMove turns down leaves the group unmarked, so the control does no work for it.
  if (!setMove(group, value, frames, moveSlot)) return;
  if (QAInter::StreamControl* control = QAInter::StreamControl::getCurrent()) {
    // Without this mark the merge would skip the group and the stored move would not advance.
    control->markMoving(this, group);
  }
}

float QAIStream::getGroup(Group group, std::uint8_t moveSlot) const {
  // Moves can be set before the stream plays, but they read as -1 until it is streaming or fading
  // out. The value returned belongs to one move slot and is not the combined result.
  if (mState != QAInter::StreamControl::kStreaming &&
      mState != QAInter::StreamControl::kFadingOut) {
    return -1.0f;
  }
  return getMove(group, moveSlot);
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
