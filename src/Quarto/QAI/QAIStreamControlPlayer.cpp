// The stream control's player drive: the status callback, the per-frame
// open, prepare, start and stop steps, and the merge of every move into
// the player's channel values.
#include "Quarto/QAI/QAIStreamControl.h"

#include <cstring>

#include "QAI/QAIMoveSteps.h"
#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "qstl/dvd/dvd.h"
#include "qstl/os/interrupt.h"

namespace QAInter {

namespace {

// Drives the player once a frame from the requests left on the handle. machineStep moves the
// player through opening, preparing, playing and stopping, openStep turns a newly claimed handle
// into a disc entry, and merge combines the moves into channel values. The player answers through
// onStatus, which only records what happened for the next machineStep. mPhase tracks a stop: 0
// when none is under way, 1 while the player's end is awaited, 2 once it has been reported.
constexpr std::uint32_t kNameBuffer = 256;
// Blocks the player loads before it reports the stream prepared.
constexpr std::int32_t kPreparedAfter = 2;

using qstl::os::InterruptsOff;

}  // namespace

void StreamControl::onStatus(int code, QASStreamPlayer*, void* user) {
  StreamControl* self = static_cast<StreamControl*>(user);
  self->mLastStatus = code;
  if (code == 1) self->mPrepared = 1;
  if (code == 0) self->mPhase = 2;
}

// The machine runs before the open step, so a stream opened in this frame is first looked at by
// the machine in the next.
void StreamControl::processFrame() {
  if (isDisabled() || !QAIBasic::isAudioEnabled()) return;
  machineStep();
  openStep();
}

void StreamControl::setupPlayer() {
  mPlayer.init(mBuffer.getBase(), mBufferSize, &StreamControl::onStatus, this);
  mPlayer.prepare(static_cast<std::int32_t>(mEntry), kPreparedAfter);
}

// Resolves the name and steers the machine towards it, returning 0 if there is no such file. The
// callback is cleared here, so the caller must set it afterwards.
std::uint32_t StreamControl::openName(const char* name) {
  mHoldStart = 0;
  mCallback = kNoCallback;
  const std::int32_t found = qstl::dvd::path_to_entry(name);
  const std::uint32_t entry = found > 0 ? static_cast<std::uint32_t>(found) : 0;
  // The player is busy with a stream that has not begun, so it is cancelled. The new entry waits
  // in mEntry until the end is reported.
  if (mPhase == 0 && (mMachine == kStart || mMachine == kPreparing)) {
    mPhase = 1;
    mPlayer.cancel();
    mEntry = entry;
    mMachine = kWaitStop;
  } else if (mMachine == kPlaying && mPhase != 1) {
    mPhase = 1;
    mPlayer.release(0);
    mEntry = entry;
    mMachine = kWaitStop;
  } else if (mMachine != kIdle) {
    // A stop is already on its way, so replacing the entry is enough: kWaitStop opens whatever
    // mEntry holds when the player has ended.
    mEntry = entry;
  } else if (entry != 0) {
    // Nothing is running, so preparation starts in this same frame.
    mEntry = entry;
    setupPlayer();
    mMachine = kPreparing;
  }
  return entry;
}

bool StreamControl::playerFailed() {
  InterruptsOff off;
  return (mPlayer.mStatus & QASStreamPlayer::kFailed) != 0 || QASStreamPlayer::hasFatalError();
}

// Each channel has four bits in the info flags: bit 0 sets pan 0, bit 1 sets pan 1 and bit 2 mutes
// the volume. The word 0x21 puts channel 0 at pan 0 and channel 1 at pan 1. If both pan bits are
// set, bit 0 wins.
void StreamControl::applyMutes() {
  if (mHandle == nullptr) return;
  const std::uint32_t word = mHandle->mInfo != nullptr ? mHandle->mInfo->flags() : 0;
  if (word == 0) return;
  // The merge writes the muted channels into the player.
  mState.flags |= kChannelVolumeMoving | kChannelPanMoving;
  InterruptsOff off;
  for (int c = 0; c < QAIStream::kChannels; ++c) {
    const std::uint32_t bits = word >> (4 * c);
    if ((bits & 1) != 0) {
      mHandle->channelMove(QAIStream::kChannelPan, c).reset(0.0f);
    } else if ((bits & 2) != 0) {
      mHandle->channelMove(QAIStream::kChannelPan, c).reset(1.0f);
    }
    if ((bits & 4) != 0) mHandle->channelMove(QAIStream::kChannelVolume, c).reset(0.0f);
  }
}

void StreamControl::openStep() {
  if (mHandle == nullptr || mHandle->mState != kStarted) return;
  // Leaving kStarted makes this run only once per start.
  mHandle->mState = kOpening;
  mState.volume = 1.0f;
  mState.pitch = 1.0f;
  mState.pan = mState.fx = mState.dolby = 0.5f;
  mState.handle = mHandle;
  // A path given by the current sound system comes before the one in the settings.
  const char* path = QAIBasic::getCurrent() != nullptr ? QAIBasic::getCurrent()->getStreamPath()
                                                       : nullptr;
  if (path == nullptr) path = AudioSettings::getStreamPath();
  const char* name =
      getStreamName(static_cast<std::uint16_t>(QAIBasic::getDataNumber(mHandle->mSoundId)));
  char buffer[kNameBuffer];
  const std::size_t pathLength = std::strlen(path);
  // The extra 1 is for the terminator: a path of 200 characters with a name of 55 just fills the
  // 256 bytes, and a name of 56 is refused.
  if (name == nullptr || pathLength + std::strlen(name) + 1 > kNameBuffer) {
    // No file to play: the stream ends before it began.
    endHandle();
    return;
  }
  std::memcpy(buffer, path, pathLength);
  std::memcpy(buffer + pathLength, name, std::strlen(name) + 1);
  if (openName(buffer) == 0) {
    // Not on the disc: nothing will play.
    endHandle();
    return;
  }
  applyMutes();
  // A hold set between the start and this frame lets the file load but keeps the player from
  // starting.
  if (mState.hold != 0) mHoldStart = 1;
  mCallback = kFrameStep;
}

void StreamControl::machineStep() {
  if (mPhase == 2) {
    if (mMachine == kStopRequested) {
      mMachine = kIdle;
    } else if (mMachine == kPlaying) {
      // The machine is still kPlaying and the phase is 2, which is how merge sees that the file
      // has ended and frees the handle.
      if (mCallback == kFrameStep) frameStep();
      mMachine = kIdle;
    }
    mPhase = 0;
  }
  switch (mMachine) {
    case kWaitStop:
      // The phase was set back to 0 just above, so the end report and this decision fall in the
      // same frame.
      if (mPhase == 0) mMachine = mEntry != 0 ? kOpen : kIdle;
      break;
    case kOpen:
      if (mEntry == 0) {
        mMachine = kIdle;
        break;
      }
      setupPlayer();
      applyMutes();
      mMachine = kPreparing;
      break;
    case kPreparing:
      if (mPrepared != 1 && playerFailed()) {
        // A file the player cannot play never gets prepared: the stream
        // being opened ends and the player is let go.
        if (mHandle != nullptr && mHandle->mState == kOpening) endHandle();
        mPhase = 1;
        mPlayer.cancel();
        mEntry = 0;
        mMachine = kWaitStop;
        break;
      }
      if (mPrepared != 1) break;
      // In this state the frame step only checks whether the hold was lifted, so it has to come
      // before the test of mHoldStart.
      if (mCallback == kFrameStep) frameStep();
      if (mHoldStart != 0) break;
      mMachine = kStart;
      [[fallthrough]];
    case kStart:
      // Runs before start so that the merged volume, pan and pitch are in the player when the
      // first sound comes out.
      if (mCallback == kFrameStep) frameStep();
      mPlayer.start();
      // The report has been used up; left at 1, it would make the next stream look prepared before
      // it is.
      mPrepared = 0;
      mMachine = kPlaying;
      break;
    case kPlaying:
      if (mCallback == kFrameStep) frameStep();
      break;
    case kStopRequested:
      mPhase = 1;
      mPlayer.release(0);
      mMachine = kWaitStop;
      break;
    case kCancelRequested:
      mPhase = 1;
      mPlayer.cancel();
      mMachine = kWaitStop;
      break;
    default: break;
  }
}

void StreamControl::frameStep() {
  if (mHandle == nullptr) return;
  switch (mMachine) {
    case kStart:
      mHandle->mState = kStarting;
      if (QAIBasic* basic = QAIBasic::getCurrent()) basic->applyTableEntry(mHandle);
      merge();
      break;
    case kPlaying:
      // The handle becomes kStreaming on the first playing frame, and from then on its getters
      // answer and a stop can fade.
      if (mHandle->mState == kStarting) mHandle->mState = kStreaming;
      merge();
      break;
    case kPreparing:
      if (mState.hold == 0) mHoldStart = 0;
      break;
    default: break;
  }
}

void StreamControl::merge() {
  QAIStream* h = mState.handle;
  if (h == nullptr || h->mState < kStarting) return;
  if (h->mState == kStreaming || h->mState == kFadingOut) {
    if (mPhase == 2) {
      endHandle();
      return;
    }
    // Counts down from 10 while the stream plays. The fade-out below cannot finish before this
    // reaches 0, so a very early stop still waits out these frames.
    if (h->mWaitCountdown != 0) --h->mWaitCountdown;
    if ((mState.flags & kStopFlag) != 0) {
      // The requested stop becomes an ordinary fade move to 0, and the flag is cleared so the fade
      // is not begun again each frame.
      h->volumeMove(QAIStream::kFadeMove).set(0.0f, h->mFadeFrames);
      mState.flags |= kVolumeMoving;
      h->mState = kFadingOut;
      mState.flags &= ~kStopFlag;
    }
  }
  bool marked = false;
  bool pitchChanged = false;
  std::uint32_t& flags = mState.flags;
  const int channels = QAIStream::kChannels;
  // The bit is cleared once no move in the group has steps left, but the call still returns true
  // so that the final values are merged too.
  auto stepGroup = [&](std::uint32_t bit, QAIMove* moves, int count) {
    if ((flags & bit) == 0) return false;
    if (!stepAll(moves, count)) flags &= ~bit;
    return true;
  };
  auto stepChannels = [&](std::uint32_t bit, QAIStream::ChannelGroup g) {
    if ((flags & bit) == 0) return;
    if (!stepAll(&h->channelMove(g, 0), channels)) flags &= ~bit;
    marked = true;
  };
  // Volume.
  if (stepGroup(kVolumeMoving, &h->volumeMove(0), QAIStream::kVolumeMoves)) {
    // Volumes multiply, so moves at 0.5 and 0.8 give 0.4, and any move at 0 silences the stream.
    float v = 1.0f;
    for (int i = 0; i < QAIStream::kVolumeMoves; ++i) v *= h->volumeMove(i).current;
    if (v != mState.volume) {
      mState.volume = v;
      marked = true;
    }
  }
  stepChannels(kChannelVolumeMoving, QAIStream::kChannelVolume);
  if (h->mState == kFadingOut &&
      (h->volumeMove(QAIStream::kFadeMove).current == 0.0f || h->mFadeFrames == 0) &&
      h->mWaitCountdown == 0) {
    // The fade is over: the player is released here directly, and the state is set as
    // kStopRequested would set it, with no entry to follow.
    mPlayer.release(0);
    endHandle();
    mMachine = kWaitStop;
    mPhase = 1;
    mEntry = 0;
    return;
  }
  // Pan, pitch, fx, dolby.
  if (stepGroup(kPanMoving, &h->move(QAIStream::kPan, 0), QAIStream::kMoves)) {
    // Each pan counts as an offset from the centre: moves at 0.7 and 0.6, with the rest at 0.5,
    // give 0.5 + 0.2 + 0.1 = 0.8. The sum is clamped to 0..1.
    float v = 0.5f;
    for (int i = 0; i < QAIStream::kMoves; ++i) v += h->move(QAIStream::kPan, i).current - 0.5f;
    v = clamp01(v);
    if (v != mState.pan) {
      mState.pan = v;
      marked = true;
    }
  }
  stepChannels(kChannelPanMoving, QAIStream::kChannelPan);
  if (stepGroup(kPitchMoving, &h->move(QAIStream::kPitch, 0), QAIStream::kMoves)) {
    float v = 1.0f;
    for (int i = 0; i < QAIStream::kMoves; ++i) v *= h->move(QAIStream::kPitch, i).current;
    if (v != mState.pitch) {
      mState.pitch = v;
      pitchChanged = true;
    }
  }
  // Fx and dolby simply add up from 0 and are clamped, and only a result that differs from the
  // last one marks the channels for writing.
  auto sumGroup = [&](std::uint32_t bit, QAIStream::Group g, float* out) {
    if (!stepGroup(bit, &h->move(g, 0), QAIStream::kMoves)) return;
    float v = 0.0f;
    for (int i = 0; i < QAIStream::kMoves; ++i) v += h->move(g, i).current;
    v = clamp01(v);
    if (v != *out) {
      *out = v;
      marked = true;
    }
  };
  sumGroup(kFxMoving, QAIStream::kFx, &mState.fx);
  stepChannels(kChannelFxMoving, QAIStream::kChannelFx);
  sumGroup(kDolbyMoving, QAIStream::kDolby, &mState.dolby);
  stepChannels(kChannelDolbyMoving, QAIStream::kChannelDolby);
  if (marked || pitchChanged) {
    // The channels are written as one step with interrupts off, so interrupt code cannot see a
    // half-updated set.
    InterruptsOff off;
    for (int c = 0; c < channels; ++c) {
      mPlayer.mChannelVolume[c] =
          mState.volume * h->channelMove(QAIStream::kChannelVolume, c).current;
      // Both pans are centred on 0.5, so one centre is taken off: 0.7 for the stream and 0.5 for
      // the channel give 0.7.
      mPlayer.setChannelPan(c, mState.pan + h->channelMove(QAIStream::kChannelPan, c).current - 0.5f);
      mPlayer.mFx[c] = mState.fx + h->channelMove(QAIStream::kChannelFx, c).current;
      mPlayer.mSurround[c] = mState.dolby + h->channelMove(QAIStream::kChannelDolby, c).current;
    }
    if (pitchChanged) mPlayer.setPitch(mState.pitch);
  }
  ++h->mFrameCount;
}

}  // namespace QAInter

