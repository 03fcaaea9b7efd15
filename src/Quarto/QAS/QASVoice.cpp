// Voice blocks, voice slots with priorities and stealing, the pitch tables
// and the channel pool.
#include "Quarto/QAS/QASVoice.h"

#include <cstring>

#include "QASState.h"
#include "Quarto/QAS/QASKernel.h"
#include "Quarto/QAS/QASWaveBank.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "musl_math.h"

namespace {

constexpr std::uint16_t kBusCodes[12] = {0,    3328, 3424, 3520, 3616, 3712,
                                         3808, 3232, 3904, 4000, 2816, 2464};
constexpr std::uint16_t kSamplesPerBlock[8] = {16, 16, 1, 1, 1, 16, 16, 1};
constexpr std::uint16_t kBlockCodes[8] = {9, 5, 8, 16, 1, 1, 1, 1};

QASVoiceSlot gSlots[QASVoice::kSlots];
QASVoiceBlock* gBlocks = nullptr;

struct PoolBlock {
  PoolBlock* mNext;
};
PoolBlock* gPoolHead = nullptr;
PoolBlock* gPoolTail = nullptr;
int gPoolCount = 0;

// Both tables are filled by the constructor during static initialisation, so lookups at run time
// cost one index. Key 60 gives 1.0, key 72 gives 2.0 and key 48 gives 0.5. The fine table splits
// an octave into 762 steps; its last entry, 2^(63/762) or about 1.059, stops just short of one
// semitone.
struct PitchTables {
  float mSemitone[128];
  float mFine[64];
  PitchTables() {
    for (int k = 0; k < 128; ++k) {
      mSemitone[k] = static_cast<float>(musl_pow(2.0, (k - 60) / 12.0));
    }
    for (int i = 0; i < 64; ++i) mFine[i] = static_cast<float>(musl_pow(2.0, i / 762.0));
  }
};
const PitchTables kPitch;

// Lower priority wins, and between equals the larger age wins. On a full tie the slot seen first
// stays.
void pickBetter(QASVoiceSlot*& best, QASVoiceSlot* s) {
  if (best == nullptr || s->mPriority < best->mPriority ||
      (s->mPriority == best->mPriority && s->mAge > best->mAge)) {
    best = s;
  }
}

}  // namespace

namespace QASState {
// Pool blocks are forgotten here, not returned to a heap, and no slot callback is told. With
// gBlocks null, get, findLowest and updateAll do nothing until initSlots runs again.
void resetVoices() {
  for (QASVoiceSlot& s : gSlots) s = QASVoiceSlot{};
  gBlocks = nullptr;
  gPoolHead = gPoolTail = nullptr;
  gPoolCount = 0;
}
}  // namespace QASState

// ---- voice block ----------------------------------------------------------

void QASVoiceBlock::resetForStart() {
  mActive = 0;
  mEnded = 0;
  mRestart = 0;
  for (QASVoiceOutput& o : mOutputs) o = QASVoiceOutput{};
  mDirectOn = 0;
  mDirectCurrent = 0;
  mDecoderPos0 = mDecoderPos1 = 0;
  mStartOffset = 0;
  std::memset(mDecoderState, 0, sizeof mDecoderState);
  mReleaseRequest = 0;
  mPad10C = 0;
  mFir[0] = 0x7FFF;
  for (int i = 1; i < 8; ++i) mFir[i] = 0;
  mIir[0] = 0x7FFF;
  mIir[1] = mIir[2] = mIir[3] = 0;
  mExtra = 0;
}

// Runs after the start callback has configured the block, so decoder positions or state written by
// that callback are cleared again.
void QASVoiceBlock::markPlaying() {
  mActive = 1;
  mRestart = 1;
  mDecoderPos0 = mDecoderPos1 = 0;
  std::memset(mDecoderState, 0, sizeof mDecoderState);
}

void QASVoiceBlock::setWave(const QASWaveInfo* wave, std::uint32_t address,
                            std::uint32_t startOffset) {
  const int format = wave->mFormat & 7;
  mDataAddress = address;
  mSamplesPerBlock = QASVoice::samplesPerBlock(format);
  mBlockCode = QASVoice::blockCode(format);
  mStartOffset = 0;
  // Formats 4 to 7 keep whatever sample count, loop and end values the block already held.
  if (format >= 4) return;
  mSampleCount = wave->mSampleCount;
  mLoopFlag = (wave->mLoopFlag & 0xFFFF) != 0 ? 1 : 0;
  if (mLoopFlag != 0) {
    // On a looped wave, 1 is a marker meaning "begin at the loop start"; on an unlooped wave it is
    // a plain offset of one sample.
    if (startOffset == 1) startOffset = wave->mLoopStart;
    mLoopStart = wave->mLoopStart;
    mEnd = wave->mLoopEnd;
    mLoopPred[0] = wave->mHistory[0];
    mLoopPred[1] = wave->mHistory[1];
  } else {
    mEnd = wave->mSampleCount;
  }
  // An offset at or past the end is ignored and the wave plays from its beginning.
  if (startOffset != 0 && startOffset < mEnd) {
    mStartOffset = startOffset;
    // For formats 0 and 1 the data address itself moves, 16 samples taking 9 or 5 bytes: offset
    // 160 in format 0 adds 160 * 9 / 16 = 90. Loop start and end are then rebased to the new
    // address. Formats 2 and 3 just record the offset.
    if (format <= 1) {
      mDataAddress += startOffset * mBlockCode / 16;
      mLoopStart -= startOffset;
      mEnd -= startOffset;
    }
  }
  std::memset(mDecoderHistory, 0, sizeof mDecoderHistory);
}

void QASVoiceBlock::setGeneratedWave(std::uint32_t code) {
  mDataAddress = 0;
  mSamplesPerBlock = 16;
  mBlockCode = static_cast<std::uint16_t>(code);
}

// The first call after resetForStart begins from zero; a repeated call jumps to the target, so
// setDirect has to come before it to take effect there.
void QASVoiceBlock::enableDirect() {
  if (mDirectOn != 0) {
    mDirectCurrent = mDirectTarget;
  } else {
    mDirectOn = 1;
    mDirectCurrent = 0;
  }
}

void QASVoiceBlock::setDirect(std::uint16_t level, std::uint8_t pan, std::uint8_t surround,
                              std::uint8_t fx) {
  mDirectTarget = level;
  mDirectPan = pan;
  mDirectSurround = surround;
  // The high byte holds fx and the low byte twice fx: 0x40 packs to 0x4080.
  mDirectFx = static_cast<std::uint16_t>((fx << 8) | ((2 * fx) & 0xFF));
}

void QASVoiceBlock::setOutputLevelNow(int i, std::uint16_t level) {
  mOutputs[i].mTarget = static_cast<std::int16_t>(level);
  mOutputs[i].mCurrent = static_cast<std::int16_t>(level);
  mOutputs[i].mAux[0] = mOutputs[i].mAux[1] = 0;
}

void QASVoiceBlock::setOutputLevel(int i, std::uint16_t level) {
  // Once a release is requested, new targets are ignored until resetForStart clears the request.
  // setOutputLevelNow has no such check.
  if (mReleaseRequest != 0) return;
  mOutputs[i].mTarget = static_cast<std::int16_t>(level);
  mOutputs[i].mAux[1] = 0;
}

void QASVoiceBlock::setOutputBus(int i, int bus) { mOutputs[i].mDestination = QASVoice::busCode(bus); }

void QASVoiceBlock::setFilterMode(std::uint8_t flags) {
  const std::uint16_t flag = flags & 0x20;
  std::uint16_t taps = flags & 0x1F;
  const std::uint16_t limit = flag != 0 ? 20 : 24;
  // The tap limit depends on the flag bit: 0x3F becomes 0x20 | 20, while 0x1F becomes 24.
  if (taps > limit) taps = limit;
  mFilterMode = flag | taps;
}

void QASVoiceBlock::setFir(const std::int16_t values[8]) { std::memcpy(mFir, values, sizeof mFir); }
void QASVoiceBlock::setIir(const std::int16_t values[4]) { std::memcpy(mIir, values, sizeof mIir); }

namespace QASVoice {
// An out-of-range bus yields 0, the same code as bus 0.
std::uint16_t busCode(int bus) { return bus >= 0 && bus < 12 ? kBusCodes[bus] : 0; }
std::uint16_t samplesPerBlock(int format) { return kSamplesPerBlock[format & 7]; }
std::uint16_t blockCode(int format) { return kBlockCodes[format & 7]; }
}  // namespace QASVoice

// ---- voice slots ----------------------------------------------------------

void QASVoiceSlot::initSlots(QASVoiceBlock* blocks) {
  // The array stays owned by the caller, must hold kSlots entries and must outlive the slots,
  // since slot i keeps a pointer to block i.
  gBlocks = blocks;
  for (int i = 0; i < QASVoice::kSlots; ++i) {
    gSlots[i] = QASVoiceSlot{};
    gSlots[i].mBlock = &blocks[i];
  }
}

QASVoiceSlot* QASVoiceSlot::get(int i) {
  return i >= 0 && i < QASVoice::kSlots && gBlocks != nullptr ? &gSlots[i] : nullptr;
}
QASVoiceBlock* QASVoiceSlot::getBlocks() { return gBlocks; }

QASVoiceSlot* QASVoiceSlot::findLowest(int priority) {
  if (gBlocks == nullptr) return nullptr;
  QASVoiceSlot* best = nullptr;
  for (QASVoiceSlot& s : gSlots) {
    // A negative priority marks a free slot, which ends the search at once. Otherwise equal
    // priority may be stolen: with slots at 20 and 40, a request at 30 takes the 20 and a request
    // at 10 gets null.
    if (s.mPriority < 0) return &s;
    if (s.mPriority <= priority) pickBetter(best, &s);
  }
  return best;
}

QASVoiceSlot* QASVoiceSlot::alloc(int priority, Callback callback, void* user) {
  QASVoiceSlot* s = findLowest(priority);
  if (s == nullptr) return nullptr;
  // Dropping comes first because it resets priority and callback. It also clears flag 1, so the
  // new sound waits until that flag is set, and a slot that was playing must first see its block
  // end.
  s->drop();
  s->mPriority = static_cast<std::int16_t>(priority);
  s->mAge = 0;
  s->mCallback = callback;
  s->mUser = user;
  return s;
}

QASVoiceSlot* QASVoiceSlot::allocImmediate(int priority, Callback callback, void* user) {
  QASVoiceSlot* s = findLowest(priority);
  if (s == nullptr) return nullptr;
  // Forcing kStopped before the drop keeps it from entering kStopping, so the new owner need not
  // wait for the old sound to end.
  s->mState = kStopped;
  s->drop();
  s->mPriority = static_cast<std::int16_t>(priority);
  s->mAge = 0;
  s->mCallback = callback;
  s->mUser = user;
  return s;
}

bool QASVoiceSlot::killOne() {
  if (gBlocks == nullptr) return false;
  QASVoiceSlot* best = nullptr;
  for (QASVoiceSlot& s : gSlots) {
    // Priority 127 is exempt. A true result means a stop was started, not that the block is
    // already silent.
    if (s.mState == kPlaying && s.mPriority >= 0 && s.mPriority < 127) pickBetter(best, &s);
  }
  if (best == nullptr) return false;
  best->drop();
  return true;
}

void QASVoiceSlot::drop() {
  if (mCallback != nullptr) {
    // The members are cleared before the call so that a nested drop cannot notify the same owner
    // twice.
    Callback callback = mCallback;
    void* user = mUser;
    mCallback = nullptr;
    mUser = nullptr;
    callback(3, nullptr, user);
  }
  mCallback = nullptr;
  mUser = nullptr;
  mPriority = -1;
  mFlags &= ~1u;
  if (mState == kPlaying) {
    mFlags |= 2u;
    mState = kStopping;
  }
}

// Callback codes are 1 for start, 0 for each update while playing, 2 for finished and 3 for
// dropped; the block is passed with 0 and 1 and is null otherwise.
void QASVoiceSlot::update() {
  QASVoiceBlock* block = mBlock;
  if (block->hasEnded()) {
    mFlags &= ~2u;
    // In kStopping the callback may already belong to a new owner from alloc, so it is not told of
    // the old sound's end. Flag 1 also survives here, letting that owner's start go ahead on a
    // later update.
    if (mState == kPlaying) {
      // A result of zero or more keeps the slot reserved for its owner; a negative one, or no
      // callback, frees it.
      const std::int32_t r = mCallback != nullptr ? mCallback(2, nullptr, mUser) : -1;
      if (r < 0) {
        mPriority = -1;
        mCallback = nullptr;
        mUser = nullptr;
      }
    }
    mState = kStopped;
    block->clearActiveAndEnded();
    return;
  }
  if ((mFlags & 2u) != 0) {
    mFlags &= ~2u;
    block->requestRelease();
    return;
  }
  if (mState == kStopping) return;
  if (mState == kStopped) {
    if ((mFlags & 1u) == 0) return;
    mFlags = 0;
    mState = kPlaying;
    // Defaults go in first, the callback then fills in the block, and it is marked active last.
    block->resetForStart();
    if (mCallback != nullptr) mCallback(1, block, mUser);
    block->markPlaying();
    return;
  }
  if (mCallback == nullptr) {
    ++mAge;
    return;
  }
  if (mCallback(0, block, mUser) >= 0) {
    ++mAge;
    return;
  }
  mState = kStopped;
  // The callback is tested again because the code 0 call may have cleared it.
  const std::int32_t r = mCallback != nullptr ? mCallback(2, nullptr, mUser) : -1;
  if (r < 0) {
    mPriority = -1;
    mCallback = nullptr;
    mUser = nullptr;
  }
  block->mActive = 0;
}

void QASVoiceSlot::updateAll() {
  if (gBlocks == nullptr) return;
  for (QASVoiceSlot& s : gSlots) s.update();
}

// ---- pitch ------------------------------------------------------------------

namespace QASPitch {
float ratioForKey(int key) {
  if (key < 0) key = 0;
  if (key > 127) key = 127;
  return kPitch.mSemitone[key];
}
// The index wraps instead of clamping, so 64 reads entry 0.
float fineRatio(int i) { return kPitch.mFine[i & 63]; }
}  // namespace QASPitch

// ---- channel pool -----------------------------------------------------------

void QASChannelPool::add(std::uint32_t size, int count) {
  QKRHeap* heap = QASKernel::getEngineHeap();
  if (heap == nullptr) heap = QKRHeap::getCurrentHeap();
  if (heap == nullptr) return;
  // A free block stores the list link in its own first bytes, so it needs room for a pointer.
  if (size < sizeof(PoolBlock)) size = sizeof(PoolBlock);
  for (int i = 0; i < count; ++i) {
    PoolBlock* b = static_cast<PoolBlock*>(heap->allocBlock(size, 8));
    // Blocks linked before a failed allocation stay in the pool.
    if (b == nullptr) return;
    b->mNext = gPoolHead;
    gPoolHead = b;
    if (gPoolTail == nullptr) gPoolTail = b;
    ++gPoolCount;
  }
}

void* QASChannelPool::take() {
  PoolBlock* b = gPoolHead;
  if (b == nullptr) return nullptr;
  gPoolHead = b->mNext;
  // Without this, the next give would link through a block that has been handed out.
  if (gPoolHead == nullptr) gPoolTail = nullptr;
  --gPoolCount;
  return b;
}

// Returned blocks join the tail and are reused last. The link overwrites the block's first bytes,
// so the caller must be finished with it and give it back once.
void QASChannelPool::give(void* block) {
  if (block == nullptr) return;
  PoolBlock* b = static_cast<PoolBlock*>(block);
  b->mNext = nullptr;
  if (gPoolTail != nullptr) {
    gPoolTail->mNext = b;
  } else {
    gPoolHead = b;
  }
  gPoolTail = b;
  ++gPoolCount;
}

int QASChannelPool::count() { return gPoolCount; }
