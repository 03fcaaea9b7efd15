// The sequence handle's moves, per-track values, ports and interrupts.
#include "Quarto/QAI/QAISequence.h"

#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISeqControl.h"

namespace {

// Volume, pan, pitch, fx, dolby: pan and dolby move around their centre.
constexpr float kGroupStarts[QAIMoveBank::kGroups] = {1.0f, 0.5f, 1.0f, 0.0f, 0.5f};
// Output mode 2: surround, where dolby values count.
constexpr std::uint8_t kSurroundOutput = 2;

// The two states in which the getters report a value.
bool isPlaying(const QAISequence& s) {
  return s.mState == QAInter::SeqControl::kPlaying || s.mState == QAInter::SeqControl::kFadingOut;
}

}  // namespace

QAISequence::QAISequence() { resetParams(); }
QAISequence::~QAISequence() = default;

// Puts the moves, ports, mutes and interrupts back to their start values. A wait id of -1 means
// that no event is awaited. The playing state and the fade length are not touched here.
void QAISequence::resetParams() {
  resetMoves(kGroupStarts);
  mTempo.reset(1.0f);
  for (QAIMove& m : mPortMoves) m.reset(0.0f);
  for (int g = 0; g < kGroups; ++g) {
    for (QAIMove& m : mTrackMoves[g]) m.reset(kGroupStarts[g]);
    mTrackMoving[g] = 0;
  }
  for (auto& ports : mTrackPorts) {
    for (std::uint16_t& v : ports) v = 0;
  }
  for (int t = 0; t < kTracks; ++t) {
    mTrackPortDirty[t] = 0;
    mTrackInterrupt[t] = 0;
    mTrackMute[t] = 0;
  }
  mPortMoving = 0;
  mPortDirty = 0;
  mStagedTracks = 0;
  mPauseMode = 0;
  mWaitId = -1;
  mCacheSlot = 255;
}

// The handle does not stop anything itself: the control that drives the players does, and without
// one the call has no effect. The other forwarding methods work the same way.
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

// The move is kept in the handle even when no control exists. The control is told just when
// setMove reports a change, which makes the next merge look at this group.
void QAISequence::setGroup(Group group, float value, std::uint32_t frames,
                           std::uint8_t moveSlot) {
  if (!setMove(group, value, frames, moveSlot)) return;
  if (QAInter::SeqControl* control = QAInter::SeqControl::getCurrent()) {
    control->markMoving(this, group);
  }
}

float QAISequence::getGroup(Group group, std::uint8_t moveSlot) const {
  // -1 lies outside the range of the values, so callers can tell a sequence that is not playing
  // from one at 0.
  return isPlaying(*this) ? getMove(group, moveSlot) : -1.0f;
}

void QAISequence::setVolume(float v, std::uint32_t f, std::uint8_t s) { setGroup(kVolume, v, f, s); }
float QAISequence::getVolume(std::uint8_t s) { return getGroup(kVolume, s); }
void QAISequence::setPan(float v, std::uint32_t f, std::uint8_t s) { setGroup(kPan, v, f, s); }
float QAISequence::getPan(std::uint8_t s) { return getGroup(kPan, s); }
void QAISequence::setPitch(float v, std::uint32_t f, std::uint8_t s) { setGroup(kPitch, v, f, s); }
float QAISequence::getPitch(std::uint8_t s) { return getGroup(kPitch, s); }
void QAISequence::setFxMix(float v, std::uint32_t f, std::uint8_t s) { setGroup(kFx, v, f, s); }
float QAISequence::getFxMix(std::uint8_t s) { return getGroup(kFx, s); }
void QAISequence::setDolby(float v, std::uint32_t f, std::uint8_t s) {
  // Without surround output no sequence sends surround.
  const QAIBasic* system = QAIBasic::getCurrent();
  // Zero is a full step below the centre of 0.5: in the merge one such move takes the sum from 0.5
  // to 0.
  if (system == nullptr || system->mOutputModeCopy != kSurroundOutput) v = 0.0f;
  setGroup(kDolby, v, f, s);
}
float QAISequence::getDolby(std::uint8_t s) { return getGroup(kDolby, s); }

void QAISequence::setTempo(float value, std::uint32_t frames) {
  if (mTempo.set(value, frames) == QAIMove::kUnchanged) return;
  if (QAInter::SeqControl* control = QAInter::SeqControl::getCurrent()) {
    control->markTempoMoving(this);
  }
}
float QAISequence::getTempo() { return isPlaying(*this) ? mTempo.current : -1.0f; }

void QAISequence::setPortData(std::uint8_t port, std::uint16_t value) {
  if (port >= kPorts) return;
  QAIMove& move = mPortMoves[port];
  // A move at 0 is taken as not yet used, and mState above kReady means the root may already hold
  // port values of its own.
  if (move.current == 0.0f && mState > QAInter::SeqControl::kReady && mRoot != nullptr) {
    // Start from what the root track holds now.
    move.reset(static_cast<float>(mRoot->readPortExt(port)));
  }
  // A float holds every 16-bit value exactly, so the port value survives the way through the move.
  move.set(static_cast<float>(value), 0);
  // With zero frames the port is not marked as moving, so without the dirty bit mergePorts would
  // pass over it.
  mPortDirty |= 1u << port;
  if (QAInter::SeqControl* control = QAInter::SeqControl::getCurrent()) {
    control->markPortsMoving(this);
  }
}

// Reads the root track's live port, so a value just given to setPortData shows up after the next
// merge. Without a root or with a port out of range the answer is 0.
std::uint16_t QAISequence::getPortData(std::uint8_t port) {
  return mRoot != nullptr && port < kPorts ? mRoot->readPortExt(port) : 0;
}

std::int32_t QAISequence::getFadeFramesLeft() {
  if (QAInter::SeqControl* control = QAInter::SeqControl::getCurrent()) {
    // Until the merge takes up the stop request the fade move has not been started, so the
    // requested length is the answer.
    if (control->isStopPending(this)) return static_cast<std::int32_t>(mFadeFrames);
  }
  // With 30 steps left this gives 29, and with none left it gives -1.
  return volumeMove(kFadeMove).stepsLeft - 1;
}

// Being prepared does not mean that it starts in the next frame: the start also needs the player's
// hold to be 0 and its root stopped.
bool QAISequence::isPrepared() { return mState == QAInter::SeqControl::kReady && mWaitId == -1; }

// Goes through the control because a track's move needs the player's flags and its mask of
// initialised tracks.
void QAISequence::setTrackMove(Group group, std::uint8_t track, float value,
                               std::uint32_t frames) {
  if (QAInter::SeqControl* control = QAInter::SeqControl::getCurrent()) {
    control->setTrackMove(this, group, track, value, frames);
  }
}
void QAISequence::setTrackVolume(std::uint8_t t, float v, std::uint32_t f) {
  setTrackMove(kVolume, t, v, f);
}
void QAISequence::setTrackPan(std::uint8_t t, float v, std::uint32_t f) {
  setTrackMove(kPan, t, v, f);
}
void QAISequence::setTrackPitch(std::uint8_t t, float v, std::uint32_t f) {
  setTrackMove(kPitch, t, v, f);
}
void QAISequence::setTrackFxMix(std::uint8_t t, float v, std::uint32_t f) {
  setTrackMove(kFx, t, v, f);
}
void QAISequence::setTrackDolby(std::uint8_t t, float v, std::uint32_t f) {
  setTrackMove(kDolby, t, v, f);
}

// Takes effect at the next merge, or when the track's slot is set up if it is not open by then.
void QAISequence::setTrackMute(std::uint8_t track, bool muted) {
  if (QAInter::SeqControl* control = QAInter::SeqControl::getCurrent()) {
    control->setTrackMute(this, track, muted);
  }
}

void QAISequence::setTrackPort(std::uint8_t track, std::uint8_t port, std::uint16_t value) {
  if (QAInter::SeqControl* control = QAInter::SeqControl::getCurrent()) {
    control->setTrackPort(this, track, port, value);
  }
}

void QAISequence::requestTrackInterrupt(std::uint8_t track, std::uint8_t value) {
  if (QAInter::SeqControl* control = QAInter::SeqControl::getCurrent()) {
    control->requestTrackInterrupt(this, track, value);
  }
}

// On two levels track 18 is 0x20000021: its low four bits, 2, go in the upper digit and the rest,
// 1, in the lower. On one level the upper bits are dropped, so 18 and 2 give the same path,
// 0x10000002. TrackParamSlot::findTrack builds the same paths and must be changed together with
// this.
std::uint32_t QAISequence::trackPath(std::uint8_t i) const {
  if (isTwoLevel()) {
    return 0x20000000u | (static_cast<std::uint32_t>(i & 15) << 4) | (i >> 4);
  }
  return 0x10000000u | (i & 15u);
}

// Searches from the root at each call and returns null while there is no root. registerTrack
// compares the result with the track being opened to check its id.
QASTrack* QAISequence::getTrack(std::uint8_t index) {
  if (mRoot == nullptr || index >= kTracks) return nullptr;
  return QASTrack::findByPath(mRoot, trackPath(index));
}

void QAISequence::setPauseMode(std::uint8_t mode, std::uint8_t value) {
  if (QAInter::SeqControl* control = QAInter::SeqControl::getCurrent()) {
    control->setPauseMode(this, mode, value);
  }
}
