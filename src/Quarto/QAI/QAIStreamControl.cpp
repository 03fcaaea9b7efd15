// The stream control: start by id, the player's open, prepare, start and
// stop steps, the status callback, fades and the per-frame merge into the
// player's channel values.
#include "Quarto/QAI/QAIStreamControl.h"

#include <cstring>
#include <new>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "qstl/dvd/dvd.h"
#include "qstl/os/interrupt.h"

namespace QAInter {

StreamControl* StreamControl::sCurrent = nullptr;

namespace {

constexpr std::uint32_t kStreamKind = 3;
constexpr std::uint32_t kNameBuffer = 256;
// Blocks the player loads before it reports the stream prepared.
constexpr std::int32_t kPreparedAfter = 2;

class InterruptsOff {
 public:
  InterruptsOff() : mLevel(qstl::os::disable_interrupts()) {}
  ~InterruptsOff() { qstl::os::restore_interrupts(mLevel); }
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;

 private:
  std::uint8_t mLevel;
};

bool startStreamById(QAIBasic*, std::uint32_t id, QAISound** handleSlot,
                     const QAISoundActor* actor, std::uint32_t fadeFrames,
                     std::uint8_t listener) {
  StreamControl* control = StreamControl::getCurrent();
  if (control == nullptr) return false;
  return control->startStream(handleSlot, actor, id, fadeFrames, listener,
                              soundInfoTable().find(id));
}

std::uint8_t priorityOf(const QAISound& s) {
  return s.mInfo != nullptr ? s.mInfo->priority() : 0;
}

// Steps every move; true while one is still moving.
bool stepAll(QAIMove* moves, int count) {
  bool moving = false;
  for (int i = 0; i < count; ++i) {
    if (moves[i].stepsLeft != 0 && moves[i].step() != 0) moving = true;
  }
  return moving;
}

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

QAIStream* makeStream() {
  QKRHeap* heap = AudioSettings::getAudioHeap();
  if (heap == nullptr) heap = QASKernel::getEngineHeap();
  if (heap == nullptr) return nullptr;
  void* block = QKRHeap::allocFrom(sizeof(QAIStream), 8, heap);
  return block != nullptr ? new (block) QAIStream() : nullptr;
}
void dropStream(QAIStream* s) {
  s->~QAIStream();
  QKRHeap::free(s, nullptr);
}

StreamControl::Factory gStreamFactory = &makeStream;
StreamControl::Destroyer gStreamDestroyer = &dropStream;

}  // namespace

StreamControl::StreamControl() { sCurrent = this; }

StreamControl::~StreamControl() {
  // At the end the owner's handle slot is not touched (it may be gone
  // already).
  if (mHandle != nullptr && mDestroyer != nullptr) mDestroyer(mHandle);
  mHandle = nullptr;
  if (mBuffer.isAllocated()) mBuffer.free();
  if (sCurrent == this) {
    sCurrent = nullptr;
    QAIBasic::setStarter(kStreamKind, nullptr);
  }
}

void StreamControl::setFactory(Factory factory, Destroyer destroyer) {
  const bool given = factory != nullptr && destroyer != nullptr;
  gStreamFactory = given ? factory : &makeStream;
  gStreamDestroyer = given ? destroyer : &dropStream;
}

bool StreamControl::init() {
  if (isDisabled() || !QAIBasic::isAudioEnabled()) return false;
  mFlags &= static_cast<std::uint16_t>(~0x7u);
  // The handle is made anew, by the factory in use now.
  if (mHandle != nullptr) {
    endHandle();
    if (mDestroyer != nullptr) mDestroyer(mHandle);
    mHandle = nullptr;
  }
  mPlayer.reset();
  mDestroyer = gStreamDestroyer;
  mHandle = gStreamFactory();
  if (mHandle != nullptr) {
    mHandle->resetParams();
    mHandle->mState = kFree;
  }
  mState = State{};
  mMachine = kIdle;
  mEntry = 0;
  mPhase = 0;
  mPrepared = 0;
  mHoldStart = 0;
  mCallback = kNoCallback;
  const std::uint32_t block = AudioSettings::getStreamBlockSamples();
  const std::uint32_t channels = AudioSettings::getStreamChannels();
  // The player's read buffer and disc watcher are set up once, again only
  // for another block size.
  if (QASKernel::getEngineHeap() == nullptr) {
    mPlayerBuffers = false;  // the engine does not run
  } else if (!mPlayerBuffers || QASStreamPlayer::getBlockSize() != block) {
    mPlayerBuffers = QASStreamPlayer::initSystem(block, channels);
  }
  mBufferSize = 10 * block * channels / 2;
  if (mBuffer.isAllocated()) mBuffer.free();
  QASAramHeap* root = QASKernel::getAramRoot();
  const bool reserved = mPlayerBuffers && mBufferSize != 0 && root != nullptr &&
                        root->isAllocated() && mBuffer.alloc(root, mBufferSize);
  QAIBasic::setStarter(kStreamKind, &startStreamById);
  return reserved && mHandle != nullptr;
}

void StreamControl::setDisabled(bool on) {
  if (on) {
    mFlags |= kDisabled;
  } else {
    mFlags &= static_cast<std::uint16_t>(~kDisabled);
  }
}

bool StreamControl::isPrepared(const QAIStream* handle) const {
  return handle != nullptr && handle == mHandle &&
         (mHandle->mState == kOpening || mHandle->mState == kStarting) && mPrepared == 1;
}

std::int32_t StreamControl::getFadeFramesLeft(QAIStream* handle) {
  if (handle == nullptr || handle != mHandle) return 0;
  if ((mState.flags & kStopFlag) != 0) return static_cast<std::int32_t>(mHandle->mFadeFrames);
  return mHandle->volumeMove(QAIStream::kFadeMove).stepsLeft - 1;
}

void StreamControl::setStreamChannels(std::uint32_t n) { AudioSettings::setStreamChannels(n); }
std::uint32_t StreamControl::getStreamChannels() { return AudioSettings::getStreamChannels(); }
void StreamControl::setStreamBlockSamples(std::uint32_t n) {
  AudioSettings::setStreamBlockSamples(n);
}
std::uint32_t StreamControl::getStreamBlockSamples() {
  return AudioSettings::getStreamBlockSamples();
}

void StreamControl::setStreamTable(const std::uint8_t* table, std::uint32_t size) {
  mTable = table;
  mTableSize = table != nullptr ? size : 0;
}

const char* StreamControl::getStreamName(std::uint16_t dataNumber) const {
  const std::uint32_t at = 4u + 2u * dataNumber;
  if (mTable == nullptr || at + 2 > mTableSize) return nullptr;
  const std::uint32_t offset = (std::uint32_t{mTable[at]} << 8) | mTable[at + 1];
  if (offset == 0 || offset >= mTableSize) return nullptr;
  const void* end = std::memchr(mTable + offset, 0, mTableSize - offset);
  if (end == nullptr) return nullptr;
  return reinterpret_cast<const char*>(mTable + offset);
}

bool StreamControl::startStream(QAISound** handleSlot, const QAISoundActor* actor,
                                std::uint32_t soundId, std::uint32_t fadeFrames,
                                std::uint8_t listener, const SoundInfo* info) {
  if (isDisabled() || !QAIBasic::isAudioEnabled() || info == nullptr) return false;
  // Without the stream buffer or the handle no stream can play.
  if (!mBuffer.isAllocated() || mHandle == nullptr) return false;
  if (handleSlot != nullptr && *handleSlot != nullptr) {
    QAISound* h = *handleSlot;
    if ((h->mSoundId >> 30) == (soundId >> 30) && priorityOf(*h) > info->priority()) return false;
    h->stop(0);
  }
  if (mHandle->mState != kFree) {
    if (info->priority() < priorityOf(*mHandle)) return false;
    stopNow();
  }
  mHandle->resetParams();
  mHandle->mState = kStarted;
  mHandle->mWaitCountdown = 10;
  mState.hold = 0;
  mHandle->init(handleSlot, actor, soundId, fadeFrames, listener, info);
  mHandle->mState = kStarted;
  if (handleSlot != nullptr) *handleSlot = mHandle;
  return true;
}

void StreamControl::stopStream(QAIStream* handle, std::uint32_t fadeFrames) {
  if (handle == nullptr || handle != mHandle || mHandle->mState == kFree) return;
  if ((mHandle->mState == kStreaming || mHandle->mState == kFadingOut) && fadeFrames > 0) {
    mState.flags |= kStopFlag;
    mHandle->mFadeFrames = fadeFrames;
    return;
  }
  stopNow();
}

void StreamControl::stopNow() {
  if (mMachine == kPlaying) {
    mMachine = kStopRequested;
  } else if (mMachine == kStart || mMachine == kPreparing) {
    mMachine = kCancelRequested;
  }
  mEntry = 0;
  endHandle();
}

void StreamControl::endHandle() {
  mCallback = kNoCallback;
  if (mHandle == nullptr) return;
  mHandle->mState = kFree;
  if (mState.handle == mHandle) {
    mState.handle = nullptr;
    mState.flags = 0;
  }
  if (mHandle->mHandleSlot != nullptr && *mHandle->mHandleSlot == mHandle) {
    *mHandle->mHandleSlot = nullptr;
  }
  mHandle->mHandleSlot = nullptr;
}

void StreamControl::setHold(QAIStream* handle, std::uint8_t flag) {
  if (handle != nullptr && handle == mHandle) mState.hold = flag;
}

void StreamControl::markMoving(QAIStream* handle, QAIStream::Group group) {
  if (handle == nullptr || handle != mHandle) return;
  static constexpr std::uint32_t kBits[QAIStream::kGroups] = {kVolumeMoving, kPanMoving,
                                                              kPitchMoving, kFxMoving,
                                                              kDolbyMoving};
  mState.flags |= kBits[group];
}

void StreamControl::setChannelVolume(int channel, float value, std::uint32_t frames) {
  if (mHandle == nullptr || channel < 0 || channel >= QAIStream::kChannels) return;
  if (mHandle->channelMove(QAIStream::kChannelVolume, channel).set(value, frames) ==
      QAIMove::kUnchanged) {
    return;
  }
  mState.flags |= kChannelVolumeMoving;
}

void StreamControl::setChannelPan(int channel, float value, std::uint32_t frames) {
  if (mHandle == nullptr || channel < 0 || channel >= QAIStream::kChannels) return;
  if (mHandle->channelMove(QAIStream::kChannelPan, channel).set(value, frames) ==
      QAIMove::kUnchanged) {
    return;
  }
  mState.flags |= kChannelPanMoving;
}

void StreamControl::onStatus(int code, QASStreamPlayer*, void* user) {
  StreamControl* self = static_cast<StreamControl*>(user);
  self->mLastStatus = code;
  if (code == 1) self->mPrepared = 1;
  if (code == 0) self->mPhase = 2;
}

void StreamControl::processFrame() {
  if (isDisabled() || !QAIBasic::isAudioEnabled()) return;
  machineStep();
  openStep();
}

void StreamControl::setupPlayer() {
  mPlayer.init(mBuffer.getBase(), mBufferSize, &StreamControl::onStatus, this);
  mPlayer.prepare(static_cast<std::int32_t>(mEntry), kPreparedAfter);
}

std::uint32_t StreamControl::openName(const char* name) {
  mHoldStart = 0;
  mCallback = kNoCallback;
  const std::int32_t found = qstl::dvd::path_to_entry(name);
  const std::uint32_t entry = found > 0 ? static_cast<std::uint32_t>(found) : 0;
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
    mEntry = entry;
  } else if (entry != 0) {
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
  mHandle->mState = kOpening;
  mState.volume = 1.0f;
  mState.pitch = 1.0f;
  mState.pan = mState.fx = mState.dolby = 0.5f;
  mState.handle = mHandle;
  const char* path = QAIBasic::getCurrent() != nullptr ? QAIBasic::getCurrent()->getStreamPath()
                                                       : nullptr;
  if (path == nullptr) path = AudioSettings::getStreamPath();
  const char* name =
      getStreamName(static_cast<std::uint16_t>(QAIBasic::getDataNumber(mHandle->mSoundId)));
  char buffer[kNameBuffer];
  const std::size_t pathLength = std::strlen(path);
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
  if (mState.hold != 0) mHoldStart = 1;
  mCallback = kFrameStep;
}

void StreamControl::machineStep() {
  if (mPhase == 2) {
    if (mMachine == kStopRequested) {
      mMachine = kIdle;
    } else if (mMachine == kPlaying) {
      if (mCallback == kFrameStep) frameStep();
      mMachine = kIdle;
    }
    mPhase = 0;
  }
  switch (mMachine) {
    case kWaitStop:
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
      if (mCallback == kFrameStep) frameStep();
      if (mHoldStart != 0) break;
      mMachine = kStart;
      [[fallthrough]];
    case kStart:
      if (mCallback == kFrameStep) frameStep();
      mPlayer.start();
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
    if (h->mWaitCountdown != 0) --h->mWaitCountdown;
    if ((mState.flags & kStopFlag) != 0) {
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
    mPlayer.release(0);
    endHandle();
    mMachine = kWaitStop;
    mPhase = 1;
    mEntry = 0;
    return;
  }
  // Pan, pitch, fx, dolby.
  if (stepGroup(kPanMoving, &h->move(QAIStream::kPan, 0), QAIStream::kMoves)) {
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
    InterruptsOff off;
    for (int c = 0; c < channels; ++c) {
      mPlayer.mChannelVolume[c] =
          mState.volume * h->channelMove(QAIStream::kChannelVolume, c).current;
      mPlayer.setChannelPan(c, mState.pan + h->channelMove(QAIStream::kChannelPan, c).current - 0.5f);
      mPlayer.mFx[c] = mState.fx + h->channelMove(QAIStream::kChannelFx, c).current;
      mPlayer.mSurround[c] = mState.dolby + h->channelMove(QAIStream::kChannelDolby, c).current;
    }
    if (pitchChanged) mPlayer.setPitch(mState.pitch);
  }
  ++h->mFrameCount;
}

}  // namespace QAInter
