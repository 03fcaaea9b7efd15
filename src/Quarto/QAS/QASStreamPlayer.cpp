// The stream player: header and block loads on the task thread, the ring
// bookkeeping of the master channel and the per-sub-frame update.
#include <cstring>

#include "QASState.h"
#include "Quarto/QAS/QASDriver.h"
#include "Quarto/QAS/QASKernel.h"
#include "Quarto/QAS/QASStream.h"
#include "Quarto/QAS/QASTask.h"
#include "Quarto/QAS/QASVoice.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "qstl/os/interrupt.h"
#include "vesper/ar/aram.h"

namespace {

std::uint32_t gBlockSize = 0;
std::uint32_t gMaxChannels = 0;
// One buffer serves every player. headerTask and loadBlock fill and read it one after the other on
// the task thread, so it needs no lock.
std::uint8_t* gReadBuffer = nullptr;
std::uint32_t gReadBufferSize = 0;
// Once set, the loads of every stream stop and update marks each playing stream as failed. A fault
// in a single file goes through fail() instead.
bool gFatal = false;
bool gDiscError = false;
const std::int32_t kAlwaysLoaded = 1;
constexpr std::int64_t kArmAhead = 1120;

// The streams' envelope: full volume until released, then a short fade.
const QASOscPoint kStreamRelease[2] = {{0, 10, 0}, {15, 0, 0}};
const QASOscData kStreamEnvelope = {0, 1.0f, nullptr, kStreamRelease, 1.0f, 0.0f, 0, 2, false, false};

using qstl::os::InterruptsOff;

// Status 0 clears the flag, 1 leaves it as it was, and any other value sets it.
std::int32_t discWatcher(void*) {
  const std::int32_t status = vesper::dvd::get_drive_status();
  if (status == 0) gDiscError = false;
  else if (status != 1) gDiscError = true;
  return 0;
}

void sendNotice(qstl::os::MessageQueue* queue, std::uintptr_t message) {
  qstl::os::send_message(queue, reinterpret_cast<void*>(message), 0);
}

}  // namespace

bool QASStreamPlayer::initSystem(std::uint32_t blockSize, std::uint32_t maxChannels) {
  if (!QASDriver::registerPostChannelCallback(discWatcher, nullptr)) return false;
  gBlockSize = blockSize;
  gMaxChannels = maxChannels > 6 ? 6 : maxChannels;
  // Sized for the widest block: two channels of 9000 bytes give 18064. The next line raises a
  // small result, since the file header is read into the same buffer.
  gReadBufferSize = gMaxChannels * (blockSize + 32);
  if (gReadBufferSize < QASStreamReader::kHeaderSize) gReadBufferSize = QASStreamReader::kHeaderSize;
  gReadBuffer = static_cast<std::uint8_t*>(QASKernel::getEngineHeap()->allocBlock(gReadBufferSize, 32));
  gFatal = false;
  gDiscError = false;
  return gReadBuffer != nullptr;
}

bool QASStreamPlayer::hasFatalError() { return gFatal; }
std::uint32_t QASStreamPlayer::getBlockSize() { return gBlockSize; }

QASStreamPlayer::QASStreamPlayer() { reset(); }

void QASStreamPlayer::reset() {
  for (QASChannel*& c : mChannels) c = nullptr;
  mChannelCount = 0;
  mMaster = nullptr;
  mPrepared = mEndQueued = mStopping = false;
  mStatus = 0;
  mRingSlots = mActiveSlots = mReadSlot = mLoadSlot = mWrapSlot = mPendingLoads = 0;
  mLoadBlock = 0;
  mBlocksLoaded = 0;
  mRingRemaining = mPlayed = mLastBlock = 0;
  mEndArmed = false;
  mLoops = 0;
  mPosition = 0.0f;
  mPatches = 0;
  mVolume = mPitch = 1.0f;
  for (int i = 0; i < 6; ++i) {
    mChannelVolume[i] = 1.0f;
    mPan[i] = 0.5f;
    mFx[i] = 0.0f;
    mSurround[i] = 0.0f;
  }
  mPansGiven = false;
}

void QASStreamPlayer::init(std::uint32_t auxAddress, std::uint32_t auxSize, Callback callback,
                           void* user) {
  reset();
  mAuxAddress = auxAddress;
  mAuxSize = auxSize;
  mCallback = callback;
  mUser = user;
  const std::uint16_t outputs[6] = {0xFFFF, 0xFFFF, 0, 0, 0, 0};
  std::memcpy(mOutputs, outputs, sizeof mOutputs);
  qstl::os::init_message_queue(&mCommands, mCommandSlots, 16);
  qstl::os::init_message_queue(&mNotices, mNoticeSlots, 4);
}

void QASStreamPlayer::setChannelPan(int i, float pan) {
  if (i < 0 || i >= 6) return;
  mPan[i] = pan;
  // One given pan switches off the default spread of a two-channel stream, so a channel whose pan
  // was not set then plays at the 0.5 from reset.
  mPansGiven = true;
}

// True means no more than that the header load is queued; a bad header shows up later as kFailed
// in mStatus. preparedAfter is the number of loaded blocks after which the stream counts as
// prepared, and a negative value asks for the whole preload.
bool QASStreamPlayer::prepare(std::int32_t fileEntry, std::int32_t preparedAfter) {
  if (mStopping || gReadBuffer == nullptr) return false;
  if (!vesper::dvd::fast_open(fileEntry, &mFile)) return false;
  mFileOpen = true;
  const bool registered = QASDriver::registerPostChannelCallback(&QASStreamPlayer::update, this);
  const LoadArgs args{this, 0, preparedAfter};
  QASTaskThread* thread = QASDiscTask::getThread();
  if (registered && thread != nullptr &&
      thread->postCopy(&QASStreamPlayer::headerTask, &args, sizeof args)) {
    return true;
  }
  // Nothing is left behind by a prepare that failed.
  if (registered) QASDriver::rejectCallback(&QASStreamPlayer::update, this);
  vesper::dvd::close(&mFile);
  mFileOpen = false;
  return false;
}

// Commands stay in mCommands until the stream is prepared, so start may directly follow prepare.
// The send does not block and returns false when the queue is full.
bool QASStreamPlayer::start() { return qstl::os::send_message(&mCommands, reinterpret_cast<void*>(std::uintptr_t{0}), 0); }
bool QASStreamPlayer::release(std::uint16_t time) {
  // The time sits above a 16-bit command code: a time of 5 gives 0x50001, which update splits into
  // code 1 and time 5.
  return qstl::os::send_message(&mCommands, reinterpret_cast<void*>((std::uintptr_t{time} << 16) + 1), 0);
}
bool QASStreamPlayer::pause(bool on) {
  return qstl::os::send_message(&mCommands, reinterpret_cast<void*>(std::uintptr_t{on ? 2u : 3u}), 0);
}

bool QASStreamPlayer::cancel() {
  // Set before the post, so that loads queued ahead of finishTask return without reading.
  mStopping = true;
  QASStreamPlayer* self = this;
  QASTaskThread* thread = QASDiscTask::getThread();
  return thread != nullptr && thread->postCopy(&QASStreamPlayer::finishTask, &self, sizeof self);
}

void QASStreamPlayer::fail() {
  // The audio thread changes other bits of mStatus, so this read and write must not be split.
  // kFailed stays until reset, and channelCallback pauses the channels while it is set.
  InterruptsOff off;
  mStatus |= kFailed;
}

// ---- task thread -------------------------------------------------------------------

void QASStreamPlayer::headerTask(void* argument) {
  const LoadArgs args = *static_cast<const LoadArgs*>(argument);
  QASStreamPlayer* p = args.mPlayer;
  if (gFatal || p->mStopping) return;
  if (vesper::dvd::read_prio(&p->mFile, gReadBuffer, QASStreamReader::kHeaderSize, 0, 1) !=
      static_cast<std::int32_t>(QASStreamReader::kHeaderSize)) {
    gFatal = true;
    return;
  }
  QASStreamHeader h{};
  if (!QASStreamReader::readHeader(gReadBuffer, QASStreamReader::kHeaderSize, gBlockSize, &h) ||
      h.mChannels > gMaxChannels) {
    p->fail();  // a file this player cannot play fails alone
    return;
  }
  p->mHeader = h;
  p->mPendingLoads = 0;
  p->mLoadSlot = 0;
  p->mLoadBlock = 0;
  // Each channel gets its own ring of equal length: 90000 bytes with blocks of 9000 and two
  // channels make 5 slots each. A normal pass uses one slot fewer; the spare one joins for a pass
  // near the stream's end.
  p->mRingSlots = static_cast<std::int32_t>(p->mAuxSize / gBlockSize / h.mChannels);
  if (p->mRingSlots < 3) {
    p->fail();
    return;
  }
  p->mActiveSlots = p->mWrapSlot = p->mRingSlots - 1;
  if (p->mStopping) return;
  std::int32_t until = args.mUntilPrepared;
  if (until < 0 || until >= p->mRingSlots - 1) until = p->mRingSlots - 1;
  const LoadArgs next{p, p->mRingSlots - 2, until};
  if (!QASDiscTask::getThread()->postCopy(&QASStreamPlayer::preloadTask, &next, sizeof next)) {
    gFatal = true;
    return;
  }
  InterruptsOff off;
  // The posted task runs on this same thread after this one returns, so the count is up before
  // loadBlock takes it down.
  ++p->mPendingLoads;
}

// Loads one block, then posts itself for the next, which lets tasks of other streams run in
// between. With 5 slots mPreload starts at 3, so four blocks are loaded in all.
void QASStreamPlayer::preloadTask(void* argument) {
  LoadArgs args = *static_cast<const LoadArgs*>(argument);
  QASStreamPlayer* p = args.mPlayer;
  p->loadBlock();
  if (args.mUntilPrepared > 0 && --args.mUntilPrepared == 0) {
    QASStreamPlayer* self = p;
    if (!QASDiscTask::getThread()->postCopy(&QASStreamPlayer::preparedTask, &self, sizeof self)) gFatal = true;
  }
  if (args.mPreload > 0) {
    --args.mPreload;
    if (!QASDiscTask::getThread()->postCopy(&QASStreamPlayer::preloadTask, &args, sizeof args)) {
      gFatal = true;
      return;
    }
    InterruptsOff off;
    ++p->mPendingLoads;
  }
}

void QASStreamPlayer::preparedTask(void* argument) {
  QASStreamPlayer* p = *static_cast<QASStreamPlayer* const*>(argument);
  sendNotice(&p->mNotices, 4);
  if (p->mCallback != nullptr) p->mCallback(1, p, p->mUser);
}

void QASStreamPlayer::loadTask(void* argument) {
  (*static_cast<QASStreamPlayer* const*>(argument))->loadBlock();
}

void QASStreamPlayer::finishTask(void* argument) {
  QASStreamPlayer* p = *static_cast<QASStreamPlayer* const*>(argument);
  QASDriver::rejectCallback(&QASStreamPlayer::update, p);
  if (p->mFileOpen) {
    vesper::dvd::close(&p->mFile);
    p->mFileOpen = false;
  }
  Callback callback = p->mCallback;
  // Cleared before the call, so a second finishTask, posted when both cancel and the last
  // channel's end ask for one, does not call back twice.
  p->mCallback = nullptr;
  if (callback != nullptr) callback(0, p, p->mUser);
}

void QASStreamPlayer::loadBlock() {
  {
    InterruptsOff off;
    // Taken down before any early return, so a skipped or failed load does not stay counted as
    // pending.
    --mPendingLoads;
  }
  // mLoadBlock passes mLastBlock once a stream without a loop is fully loaded; the reader's later
  // requests then do nothing.
  if (gFatal || mStopping || (mStatus & kFailed) != 0 || mLoadBlock > mHeader.mLastBlock) return;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  if (!QASStreamReader::blockRange(mHeader, gBlockSize, mFile.length, mLoadBlock, &offset, &length) ||
      length > gReadBufferSize) {
    fail();
    return;
  }
  if (vesper::dvd::read_prio(&mFile, gReadBuffer, length, offset, 1) != static_cast<std::int32_t>(length)) {
    gFatal = true;
    return;
  }
  QASStreamBlockHeader b{};
  if (!QASStreamReader::readBlockHeader(gReadBuffer, length, mHeader, gBlockSize, &b)) {
    fail();
    return;
  }
  for (int i = 0; i < mHeader.mChannels; ++i) {
    // The rings lie one after another, a channel at a time. With 5 slots of 9000 bytes, slot 2 of
    // channel 1 starts at 45000 + 18000 = 63000 past mAuxAddress.
    const std::uint64_t to = std::uint64_t{mAuxAddress} + std::uint64_t{static_cast<std::uint32_t>(i)} * gBlockSize * mRingSlots +
                             std::uint64_t{static_cast<std::uint32_t>(mLoadSlot)} * gBlockSize;
    std::uint8_t* dst = to + b.mStride <= vesper::ar::aram().size()
                            ? static_cast<std::uint8_t*>(vesper::ar::to_host(static_cast<std::uint32_t>(to)))
                            : nullptr;
    if (dst == nullptr) {
      gFatal = true;
      return;
    }
    std::memcpy(dst, gReadBuffer + 32 + static_cast<std::uint32_t>(i) * b.mStride, b.mStride);
  }
  ++mBlocksLoaded;
  if (++mLoadSlot == mWrapSlot) {
    // A pass of the ring is full, so the length of the next one is chosen. With 5 slots, a pass of
    // 4 that ended on block 3 gives wrap = 6. If the stream's last block is 6, 7 or 8, the next
    // pass takes all 5 slots and holds blocks 4 to 8, and notice 5 tells the reader. For a loop,
    // wrap is first folded back into the looped blocks: with last block 7 and loop start block 2,
    // 9 becomes 3.
    const std::int64_t loopBlocks = std::int64_t{mHeader.mLastBlock} - mHeader.mLoopStartBlock + 1;
    std::int64_t wrap = std::int64_t{mWrapSlot} + mLoadBlock - 1;
    if (mHeader.mLoop && loopBlocks > 0) {
      while (wrap > mHeader.mLastBlock) wrap -= loopBlocks;
    }
    const std::int64_t last = mHeader.mLastBlock;
    if (last >= wrap && last <= wrap + 2) {
      mWrapSlot = mRingSlots;
      sendNotice(&mNotices, 5);
    } else {
      mWrapSlot = mRingSlots - 1;
    }
    // The voice goes from the last slot back to slot 0 as a loop, so the predictors stored with
    // the block in that last slot are the ones channelCallback hands it as loop predictors.
    for (int i = 0; i < mHeader.mChannels; ++i) {
      mPredictors[i][0] = b.mPredictors[i][0];
      mPredictors[i][1] = b.mPredictors[i][1];
    }
    mLoadSlot = 0;
  }
  mLoadBlock = (mLoadBlock == mHeader.mLastBlock && mHeader.mLoop) ? mHeader.mLoopStartBlock : mLoadBlock + 1;
}

bool QASStreamPlayer::postLoad() {
  QASStreamPlayer* self = this;
  QASTaskThread* thread = QASDiscTask::getThread();
  if (thread == nullptr || !thread->postCopy(&QASStreamPlayer::loadTask, &self, sizeof self)) {
    gFatal = true;
    return false;
  }
  InterruptsOff off;
  ++mPendingLoads;
  return true;
}

// ---- audio thread -------------------------------------------------------------------

std::int32_t QASStreamPlayer::update(void* user) {
  QASStreamPlayer* p = static_cast<QASStreamPlayer*>(user);
  void* message = nullptr;
  while (qstl::os::receive_message(&p->mNotices, &message, 0)) {
    const std::uintptr_t m = reinterpret_cast<std::uintptr_t>(message);
    if (m == 5) p->mEndQueued = true;
    if (m == 4) p->mPrepared = true;
  }
  if (!p->mPrepared) return 0;
  while (qstl::os::receive_message(&p->mCommands, &message, 0)) {
    const std::uintptr_t m = reinterpret_cast<std::uintptr_t>(message);
    switch (m & 0xFFFF) {
      case 0:
        if (p->mChannelCount == 0) p->startChannels();
        break;
      case 1:
        for (QASChannel* c : p->mChannels) {
          if (c != nullptr) c->release(static_cast<std::uint16_t>(m >> 16));
        }
        break;
      case 2: p->mStatus |= kPaused; break;
      case 3: p->mStatus &= static_cast<std::uint8_t>(~kPaused); break;
      default: break;
    }
  }
  if (p->mChannelCount == 0) return 0;
  if (gFatal) p->mStatus |= kFailed;
  if (gDiscError) p->mStatus |= kDiscError;
  for (int i = 0; i < 6; ++i) {
    QASChannel* c = p->mChannels[i];
    if (c == nullptr) continue;
    c->mVolume2 = p->mVolume * p->mChannelVolume[i];
    c->mPitchFactor = p->mPitch;
    if (p->mPansGiven) c->mPan2 = p->mPan[i];
    else if (p->mHeader.mChannels == 2) c->mPan2 = i == 0 ? 0.0f : 1.0f;
    c->mFx2 = p->mFx[i];
    c->mSurround2 = p->mSurround[i];
  }
  return 0;
}

void QASStreamPlayer::startChannels() {
  const std::uint32_t spb = mHeader.mSamplesPerBlock;
  mWave = QASWaveInfo{};
  mWave.mFormat = mHeader.mFormat == 1 ? 3 : 0;
  mWave.mSampleRate = static_cast<float>(mHeader.mRate);
  mWave.mLoopFlag = 1;
  mWave.mLoopStart = 0;
  // The voice loops over the ring even when the stream itself has no loop: 4 slots of 16000
  // samples make a wave of 64000. The stream's real end is put in later by masterUpdate.
  mWave.mLoopEnd = mWave.mSampleCount = static_cast<std::uint32_t>(mActiveSlots) * spb;
  mWave.mLoadedFlag = &kAlwaysLoaded;
  for (int i = 0; i < mHeader.mChannels; ++i) {
    QASChannel* c = new QASChannel(&QASStreamPlayer::channelCallback, this);
    if (c == nullptr) break;
    c->mPriority = 127;
    c->mReleasePriority = 0;
    c->setMixWeights(0.0f, 0.0f, 1.0f);
    c->mPanCalc = c->mFxCalc = c->mSurroundCalc = 1;
    for (int k = 0; k < 6; ++k) c->mOutputs[k] = mOutputs[k];
    c->mBaseRatio = c->mPitch = static_cast<float>(mHeader.mRate) / 32028.5f;
    c->setOscillator(0, &kStreamEnvelope);
    c->mWaveInfo = &mWave;
    c->mWaveAddress = mAuxAddress + static_cast<std::uint32_t>(i) * gBlockSize * static_cast<std::uint32_t>(mRingSlots);
    c->mStartOffset = 0;
    mChannels[i] = c;
    ++mChannelCount;
    if (!c->playImmediate()) {
      mChannels[i] = nullptr;
      --mChannelCount;
    }
  }
  // The first channel to report code 1 to channelCallback becomes the master.
  mMaster = nullptr;
}

// Code 1 picks the master and starts its bookkeeping, code 2 drops a channel, and code 0 updates a
// voice block. The master works out the changes to its block; the other channels copy them, so all
// rings loop and end at the same sample. The last channel to go posts finishTask.
std::int32_t QASStreamPlayer::channelCallback(std::uint32_t code, QASChannel* channel,
                                              QASVoiceBlock* block, void* user) {
  QASStreamPlayer* p = static_cast<QASStreamPlayer*>(user);
  const std::uint32_t spb = p->mHeader.mSamplesPerBlock;
  if (code == 1) {
    if (p->mMaster == nullptr) {
      p->mMaster = channel;
      p->mRingRemaining = std::int64_t{p->mActiveSlots} * spb;
      p->mPlayed = 0;
      p->mReadSlot = 0;
      p->mLastBlock = (std::int64_t{p->mHeader.mEnd} - 1) / spb;
      p->mEndArmed = false;
      p->mLoops = 0;
      p->mPatches = 0;
    }
  } else if (code == 2) {
    for (QASChannel*& c : p->mChannels) {
      if (c == channel) {
        c = nullptr;
        --p->mChannelCount;
      }
    }
    if (p->mMaster == channel) p->mMaster = nullptr;
    if (p->mChannelCount == 0) {
      p->mStopping = true;
      QASStreamPlayer* self = p;
      if (!QASDiscTask::getThread()->postCopy(&QASStreamPlayer::finishTask, &self, sizeof self)) gFatal = true;
      return 0;
    }
  } else if (code == 0 && block != nullptr && block->mRestart == 0) {
    if (channel == p->mMaster) {
      p->masterUpdate(block);
    } else {
      if ((p->mPatches & 1) != 0) block->mRemaining = static_cast<std::uint32_t>(p->mPatchRemaining);
      if ((p->mPatches & 2) != 0) block->mLoopStart = p->mPatchLoopStart;
      if ((p->mPatches & 4) != 0) block->mEnd = p->mPatchLoopEnd;
      if ((p->mPatches & 8) != 0) block->mLoopFlag = p->mPatchLoopFlag;
    }
    for (int i = 0; i < 6; ++i) {
      if (p->mChannels[i] == channel) {
        block->mLoopPred[0] = p->mPredictors[i][0];
        block->mLoopPred[1] = p->mPredictors[i][1];
      }
    }
  }
  if (code <= 2) channel->setPause(p->mStatus != 0 ? 1 : 0);
  return 0;
}

void QASStreamPlayer::masterUpdate(QASVoiceBlock* block) {
  const std::int64_t spb = mHeader.mSamplesPerBlock;
  const std::int64_t end = mHeader.mEnd;
  const std::int64_t loopStart = mHeader.mLoopStart;
  const std::int64_t active = mActiveSlots;
  mPatches = 0;
  const std::int64_t c = block->mSamplesPerBlock + static_cast<std::int32_t>(block->mRemaining);
  // mRingRemaining is what was left at the previous update, so the drop since then is what was
  // played: 64000 down to 63440 is 560 samples. A rise means the voice went round: 300 left, then
  // 63740 in a ring of 64000, is again 560.
  if (mRingRemaining < c) {
    if (mEndArmed) {
      // The voice jumped from the stream's end to its loop start, so mPlayed restarts there. With
      // end 32000, loop start 4000, 100 samples left at 31900, a ring of 64000, a ring loop start
      // of 36000 and c = 27540, it becomes 4460, which is 460 past the loop start.
      mPlayed = mRingRemaining + mPlayed + active * spb + loopStart - c - block->mLoopStart - end;
      block->mLoopStart = 0;
      mPatchLoopStart = 0;
      mPatches |= 2;
      ++mLoops;
      mEndArmed = false;
    } else {
      mPlayed += mRingRemaining + active * spb - c;
    }
  } else {
    mPlayed += mRingRemaining - c;
  }
  if (mPlayed > end) gFatal = true;
  // mPlayed falls back at each loop, so finished loops are added to keep the position rising.
  const double total = static_cast<double>(mPlayed) + static_cast<double>(end - loopStart) * mLoops;
  mPosition = static_cast<float>(total / mHeader.mRate);

  // Where the reader is. A wrap of the reader is booked before the end is
  // armed, so that an end armed in the same sub-frame is placed in this
  // pass of the ring and not one pass later.
  const std::uint32_t wave = mMaster->mWaveAddress;
  // The 1 taken off counts an address on a slot boundary as still in the earlier slot, so that
  // slot is not refilled too soon: with blocks of 9000, offset 9000 is slot 0 and 9001 is slot 1.
  std::int32_t slot = block->mReadAddress <= wave
                          ? 0
                          : static_cast<std::int32_t>((block->mReadAddress - 1 - wave) / gBlockSize);
  if (slot >= mActiveSlots) slot = mActiveSlots - 1;
  const std::int32_t old = mReadSlot;
  const bool wrapped = slot != old && slot < old;
  // The refill loop below walks the pass just left, whose length may differ from the new one.
  // Going from 4 slots to 5, the new length would make the step from slot 3 to 0 request two
  // blocks instead of one.
  const std::int32_t passActive = mActiveSlots;
  if (wrapped) {
    // mLastBlock is the slot of the stream's last block, counted from the start of the current
    // pass. The old length must come off before mActiveSlots changes.
    mLastBlock -= mActiveSlots;
    if (mEndQueued) {
      // Once the end is armed, mRemaining counts to the stream's end and not to the ring's, so a
      // longer pass must not add to it.
      if (!mEndArmed) {
        block->mRemaining += static_cast<std::uint32_t>(spb);
        mPatchRemaining = static_cast<std::int32_t>(block->mRemaining);
        mPatches |= 1;
      }
      block->mEnd += static_cast<std::uint32_t>(spb);
      mPatchLoopEnd = block->mEnd;
      mPatches |= 4;
      mActiveSlots = mRingSlots;
      mEndQueued = false;
    } else if (mActiveSlots != mRingSlots - 1) {
      mActiveSlots = mRingSlots - 1;
      block->mEnd -= static_cast<std::uint32_t>(spb);
      mPatchLoopEnd = block->mEnd;
      mPatches |= 4;
      if (!mEndArmed) {
        block->mRemaining -= static_cast<std::uint32_t>(spb);
        mPatchRemaining = static_cast<std::int32_t>(block->mRemaining);
        mPatches |= 1;
      }
    }
  }
  const std::int64_t activeNow = mActiveSlots;
  // The end is armed ahead of it by more than the mixer renders between two
  // updates that see new positions (a whole mix of 560 samples), so that it
  // cannot be passed unarmed.
  if (mPlayed + kArmAhead >= end && !mEndArmed) {
    if (mHeader.mLoop) {
      // The loop's first block was loaded right after the last one, in slot 0 if that filled the
      // pass. With the last block in slot 1, 16000 samples per block and loop start 4000, the
      // voice resumes at 2 * 16000 + 4000 = 36000.
      std::int64_t after = mLastBlock + 1;
      if (after == activeNow) after = 0;
      block->mLoopStart = static_cast<std::uint32_t>(after * spb + loopStart % spb);
      mPatchLoopStart = block->mLoopStart;
      mPatches |= 2;
    } else {
      block->mLoopFlag = 0;
      mPatchLoopFlag = 0;
      mPatches |= 8;
    }
    // The end's offset in its last block: a whole block when the end falls
    // on a block boundary.
    const std::int64_t tail = (end - 1) % spb + 1;
    // Moves the count from the ring's end to the stream's end. With 4 slots of 16000, the last
    // block in slot 1 and a tail of 16000, it drops by 32000: 33000 left becomes 1000.
    block->mRemaining = static_cast<std::uint32_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(block->mRemaining)) +
                                                   (mLastBlock - activeNow) * spb + tail);
    mPatchRemaining = static_cast<std::int32_t>(block->mRemaining);
    mPatches |= 1;
    // Points to where the last block lands after one more loop, so this must follow its use above.
    mLastBlock += std::int64_t{mHeader.mLastBlock} - mHeader.mLoopStartBlock + 1;
    mEndArmed = true;
  }
  if (slot == old) {
    // kBehind is set when loads pile up but cleared only when none is pending, so playback does
    // not flicker between paused and running.
    if (mPendingLoads == 0 && !gDiscError) mStatus &= static_cast<std::uint8_t>(~(kDiscError | kBehind));
  } else {
    while (mReadSlot != slot) {
      if (!postLoad()) break;
      if (++mReadSlot >= passActive) mReadSlot = 0;
    }
  }
  // Taken after the changes above, so the next update measures from the patched count and does not
  // mistake a patch for played samples.
  mRingRemaining = block->mSamplesPerBlock + static_cast<std::int32_t>(block->mRemaining);
  if (mPendingLoads >= mRingSlots - 2) mStatus |= kBehind;
}

namespace QASState {
void resetStreams() {
  gBlockSize = gMaxChannels = 0;
  gReadBuffer = nullptr;
  gReadBufferSize = 0;
  gFatal = gDiscError = false;
}
}  // namespace QASState
