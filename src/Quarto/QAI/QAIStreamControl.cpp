// The stream control: its handle, start by id with priorities, stops,
// hold, the channel moves, and the stream table's names.
#include "Quarto/QAI/QAIStreamControl.h"

#include <cstring>
#include <new>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace QAInter {

// Owns the single stream handle, the stream buffer and the player, and decides which stream may
// use them. init makes the handle, reserves the buffer and registers the starter; startStream then
// only claims the handle, and the per-frame steps open the file and play it. Stops work the same
// way: the handle is freed at once while the player is left to the state machine. The most
// recently built control is the current one.
StreamControl* StreamControl::sCurrent = nullptr;

namespace {

constexpr std::uint32_t kStreamKind = 3;

// Looks the id up in the sound info table. An unknown id gives a null info, which startStream
// refuses.
bool startStreamById(QAIBasic*, std::uint32_t id, QAISound** handleSlot,
                     const QAISoundActor* actor, std::uint32_t fadeFrames,
                     std::uint8_t listener) {
  StreamControl* control = StreamControl::getCurrent();
  if (control == nullptr) return false;
  return control->startStream(handleSlot, actor, id, fadeFrames, listener,
                              soundInfoTable().find(id));
}

// A sound without info counts as priority 0, so any new sound may replace it.
std::uint8_t priorityOf(const QAISound& s) {
  return s.mInfo != nullptr ? s.mInfo->priority() : 0;
}

// The audio heap is preferred and the engine heap is used only when there is none. The result is
// null if neither exists or the allocation fails.
QAIStream* makeStream() {
  QKRHeap* heap = AudioSettings::getAudioHeap();
  if (heap == nullptr) heap = QASKernel::getEngineHeap();
  if (heap == nullptr) return nullptr;
  void* block = QKRHeap::allocFrom(sizeof(QAIStream), 8, heap);
  return block != nullptr ? new (block) QAIStream() : nullptr;
}
// The counterpart of makeStream: the object was built in a raw heap block, so the destructor is
// called by hand before the block is freed.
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
  // A newer control may have taken over, and its starter must then stay registered.
  if (sCurrent == this) {
    sCurrent = nullptr;
    QAIBasic::setStarter(kStreamKind, nullptr);
  }
}

// The two functions are taken as a pair, and if either is null both go back to the defaults. The
// change reaches the handle at the next init.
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
    // The owner's slot is cleared while the handle still exists, so no owner is left pointing at a
    // destroyed one.
    endHandle();
    if (mDestroyer != nullptr) mDestroyer(mHandle);
    mHandle = nullptr;
  }
  mPlayer.reset();
  // The destroyer is kept with the handle it belongs to, so a later setFactory cannot pair this
  // handle with the wrong one.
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
  // With blocks of 4096 samples and 2 channels this gives 10 * 4096 * 2 / 2 = 40960.
  mBufferSize = 10 * block * channels / 2;
  if (mBuffer.isAllocated()) mBuffer.free();
  QASAramHeap* root = QASKernel::getAramRoot();
  // The conditions run in order, so the allocation is tried only with player buffers, a size above
  // zero and a usable root heap.
  const bool reserved = mPlayerBuffers && mBufferSize != 0 && root != nullptr &&
                        root->isAllocated() && mBuffer.alloc(root, mBufferSize);
  // The starter is registered even when the buffer could not be reserved; startStream then turns
  // each request down.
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

// True only between the player's report and the start, since machineStep clears mPrepared once it
// starts the player.
bool StreamControl::isPrepared(const QAIStream* handle) const {
  return handle != nullptr && handle == mHandle &&
         (mHandle->mState == kOpening || mHandle->mState == kStarting) && mPrepared == 1;
}

std::int32_t StreamControl::getFadeFramesLeft(QAIStream* handle) {
  if (handle == nullptr || handle != mHandle) return 0;
  // The stop has been requested but merge has not started the fade, so the whole length is still
  // to come.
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

// Only the pointer is kept, so the table must stay in memory while names are looked up. A null
// table gets size 0.
void StreamControl::setStreamTable(const std::uint8_t* table, std::uint32_t size) {
  mTable = table;
  mTableSize = table != nullptr ? size : 0;
}

const char* StreamControl::getStreamName(std::uint16_t dataNumber) const {
  // After four leading bytes comes one two-byte big-endian offset per stream: number 3 is read at
  // byte 10, and the bytes 01 20 there give offset 288 from the table start.
  const std::uint32_t at = 4u + 2u * dataNumber;
  if (mTable == nullptr || at + 2 > mTableSize) return nullptr;
  const std::uint32_t offset = (std::uint32_t{mTable[at]} << 8) | mTable[at + 1];
  if (offset == 0 || offset >= mTableSize) return nullptr;
  // The name must end inside the table, because callers measure it with strlen.
  const void* end = std::memchr(mTable + offset, 0, mTableSize - offset);
  if (end == nullptr) return nullptr;
  return reinterpret_cast<const char*>(mTable + offset);
}

// Claims the handle for a new stream. Nothing is opened here: the state kStarted makes openStep do
// that in the next processFrame.
bool StreamControl::startStream(QAISound** handleSlot, const QAISoundActor* actor,
                                std::uint32_t soundId, std::uint32_t fadeFrames,
                                std::uint8_t listener, const SoundInfo* info) {
  if (isDisabled() || !QAIBasic::isAudioEnabled() || info == nullptr) return false;
  // Without the stream buffer or the handle no stream can play.
  if (!mBuffer.isAllocated() || mHandle == nullptr) return false;
  if (handleSlot != nullptr && *handleSlot != nullptr) {
    QAISound* h = *handleSlot;
    // Priority protects the sound in the owner's slot only against one of the same kind, given by
    // the top two id bits. A sound of another kind is stopped whatever its priority.
    if ((h->mSoundId >> 30) == (soundId >> 30) && priorityOf(*h) > info->priority()) return false;
    h->stop(0);
  }
  if (mHandle->mState != kFree) {
    // There is one handle for all streams, so a running stream gives way to an equal or higher
    // priority and refuses only a lower one.
    if (info->priority() < priorityOf(*mHandle)) return false;
    stopNow();
  }
  // The handle still carries the moves of the last stream, which would otherwise colour the new
  // one.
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
  // Only a stream that is already heard can fade. The request is left as a flag that merge turns
  // into a volume move; in other states, or with 0 frames, the stream ends at once.
  if ((mHandle->mState == kStreaming || mHandle->mState == kFadingOut) && fadeFrames > 0) {
    mState.flags |= kStopFlag;
    mHandle->mFadeFrames = fadeFrames;
    return;
  }
  stopNow();
}

// Leaves the player alone and only tells the machine what to do: a playing stream is to be
// released, one not yet started is to be cancelled.
void StreamControl::stopNow() {
  if (mMachine == kPlaying) {
    mMachine = kStopRequested;
  } else if (mMachine == kStart || mMachine == kPreparing) {
    mMachine = kCancelRequested;
  }
  // With no entry the machine goes idle after the stop instead of opening a file.
  mEntry = 0;
  endHandle();
}

void StreamControl::endHandle() {
  // Stops further frame steps for this stream. The handle object itself is kept and becomes free
  // for the next one.
  mCallback = kNoCallback;
  if (mHandle == nullptr) return;
  mHandle->mState = kFree;
  if (mState.handle == mHandle) {
    mState.handle = nullptr;
    mState.flags = 0;
  }
  // The slot is cleared only if it still holds this handle, because the owner may have put another
  // sound there.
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
  // The bits are indexed by Group, so their order must follow volume, pan, pitch, fx, dolby.
  static constexpr std::uint32_t kBits[QAIStream::kGroups] = {kVolumeMoving, kPanMoving,
                                                              kPitchMoving, kFxMoving,
                                                              kDolbyMoving};
  mState.flags |= kBits[group];
}

void StreamControl::setChannelVolume(int channel, float value, std::uint32_t frames) {
  if (mHandle == nullptr || channel < 0 || channel >= QAIStream::kChannels) return;
  // An unchanged value raises no flag, so merge does not rewrite the player's channels for
  // nothing.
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

}  // namespace QAInter
