// File: Quarto/QAS/QASVoice.h
//
// The audio engine's side of the mixer interface: the 384-byte voice block
// the port's mixer reads every sub-frame, the 64 voice slots that hand the
// blocks out by priority (with stealing), the semitone pitch table and the
// fixed pool the channels come from. Audio thread, or another emulated
// thread with interrupts disabled; the mixer reads the blocks field by
// field without a lock.
#pragma once

#include <cstddef>
#include <cstdint>

struct QASWaveInfo;

struct QASVoiceOutput {
  std::uint16_t mDestination;
  std::int16_t mTarget;
  std::int16_t mCurrent;  // ramped by the mixer
  std::uint8_t mAux[2];
};

// Host byte order; the layout is shared with the mixer.
struct QASVoiceBlock {
  std::uint16_t mActive;         // 0x000
  std::uint16_t mEnded;          // 0x002, set by the mixer
  std::uint16_t mPitch;          // 0x004, 4.12 fixed point
  std::uint16_t mPad006;
  std::uint16_t mRestart;        // 0x008
  std::uint16_t mPad00A;
  std::uint16_t mPaused;         // 0x00C
  std::uint16_t mSourceMode;     // 0x00E
  QASVoiceOutput mOutputs[6];    // 0x010
  std::uint8_t mPad040[16];
  std::uint8_t mDirectSurround;  // 0x050
  std::uint8_t mDirectPan;       // 0x051
  std::uint16_t mDirectFx;       // 0x052
  std::uint16_t mDirectCurrent;  // 0x054
  std::uint16_t mDirectTarget;   // 0x056
  std::uint16_t mDirectOn;       // 0x058
  std::uint8_t mPad05A[6];
  std::uint16_t mDecoderPos0;    // 0x060
  std::uint16_t mPad062;
  std::uint16_t mSamplesPerBlock;  // 0x064
  std::uint16_t mDecoderPos1;      // 0x066
  std::uint32_t mStartOffset;      // 0x068
  std::uint32_t mPad06C;
  std::uint32_t mReadAddress;      // 0x070, the mixer's
  std::uint32_t mRemaining;        // 0x074, the mixer's
  std::uint8_t mDecoderState[0x38];    // 0x078
  std::uint8_t mDecoderHistory[0x20];  // 0x0B0
  std::uint8_t mPad0D0[0x30];
  std::uint16_t mBlockCode;      // 0x100
  std::uint16_t mLoopFlag;       // 0x102
  std::int16_t mLoopPred[2];     // 0x104
  std::uint16_t mFilterMode;     // 0x108
  std::uint16_t mReleaseRequest; // 0x10A
  std::uint32_t mPad10C;
  std::uint32_t mLoopStart;      // 0x110
  std::uint32_t mEnd;            // 0x114
  std::uint32_t mDataAddress;    // 0x118
  std::uint32_t mSampleCount;    // 0x11C
  std::int16_t mFir[8];          // 0x120
  std::uint8_t mPad130[0x18];
  std::int16_t mIir[4];          // 0x148
  std::uint16_t mExtra;          // 0x150
  std::uint8_t mPad152[0x2E];

  void resetForStart();
  void markPlaying();
  void stopNow() { mActive = 0; }
  void clearActiveAndEnded() {
    mActive = 0;
    mEnded = 0;
  }
  void requestRelease() { mReleaseRequest = 1; }
  bool isActive() const { return mActive != 0; }
  bool hasEnded() const { return mEnded != 0; }
  void setWave(const QASWaveInfo* wave, std::uint32_t address, std::uint32_t startOffset);
  void setGeneratedWave(std::uint32_t code);
  void enableDirect();
  void setDirect(std::uint16_t level, std::uint8_t pan, std::uint8_t surround, std::uint8_t fx);
  void setPitch(std::uint32_t pitch) { mPitch = static_cast<std::uint16_t>(pitch > 0x7FFF ? 0x7FFF : pitch); }
  void setSourceMode(std::uint8_t mode) { mSourceMode = mode; }
  void setOutputLevelNow(int i, std::uint16_t level);
  void setOutputLevel(int i, std::uint16_t level);
  void setOutputAux(int i, std::uint8_t b) { mOutputs[i].mAux[0] = mOutputs[i].mAux[1] = b; }
  void setOutputAuxHigh(int i, std::uint8_t b) { mOutputs[i].mAux[1] = b; }
  void setOutputBus(int i, int bus);
  void setPause(std::uint8_t paused) { mPaused = paused; }
  void setFilterMode(std::uint8_t flags);
  void setFir(const std::int16_t values[8]);
  void setIir(const std::int16_t values[4]);
  void setExtra(std::uint16_t value) { mExtra = value; }
};
static_assert(sizeof(QASVoiceBlock) == 384);
static_assert(offsetof(QASVoiceBlock, mOutputs) == 0x010);
static_assert(offsetof(QASVoiceBlock, mDirectSurround) == 0x050);
static_assert(offsetof(QASVoiceBlock, mDirectOn) == 0x058);
static_assert(offsetof(QASVoiceBlock, mSamplesPerBlock) == 0x064);
static_assert(offsetof(QASVoiceBlock, mRemaining) == 0x074);
static_assert(offsetof(QASVoiceBlock, mDecoderHistory) == 0x0B0);
static_assert(offsetof(QASVoiceBlock, mBlockCode) == 0x100);
static_assert(offsetof(QASVoiceBlock, mReleaseRequest) == 0x10A);
static_assert(offsetof(QASVoiceBlock, mDataAddress) == 0x118);
static_assert(offsetof(QASVoiceBlock, mFir) == 0x120);
static_assert(offsetof(QASVoiceBlock, mIir) == 0x148);
static_assert(offsetof(QASVoiceBlock, mExtra) == 0x150);

namespace QASVoice {
inline constexpr int kSlots = 64;
// Mixer destination code of a bus number 0..11 (0 for any other bus).
std::uint16_t busCode(int bus);
// Samples per block and block code of a wave format 0..7.
std::uint16_t samplesPerBlock(int format);
std::uint16_t blockCode(int format);
}  // namespace QASVoice

class QASVoiceSlot {
 public:
  // (code, voice block or null, user): 0 update, 1 start, 2 stop, 3 dropped.
  using Callback = std::int32_t (*)(std::uint32_t code, QASVoiceBlock* block, void* user);

  enum : std::uint32_t { kPlaying = 0, kStopped = 1, kStopping = 2 };

  // The 64 slots bound to these 64 blocks; called once at audio start.
  static void initSlots(QASVoiceBlock* blocks);
  static QASVoiceSlot* get(int i);
  static QASVoiceBlock* getBlocks();

  // Null when every slot holds a higher priority than asked for.
  static QASVoiceSlot* alloc(int priority, Callback callback, void* user);
  static QASVoiceSlot* allocImmediate(int priority, Callback callback, void* user);
  static QASVoiceSlot* findLowest(int priority);
  static bool killOne();
  // Every slot once, in index order (the sub-frame update).
  static void updateAll();

  void drop();
  void update();
  void clearCallback() {
    mCallback = nullptr;
    mUser = nullptr;
  }
  void setPriority(int p) { mPriority = static_cast<std::int16_t>(p); }
  void requestStart() { mFlags |= 1u; }

  std::uint32_t mState = kStopped;
  std::int16_t mPriority = -1;
  std::uint32_t mFlags = 0;  // bit 0 start requested, bit 1 stop requested
  std::uint32_t mAge = 0;
  Callback mCallback = nullptr;
  void* mUser = nullptr;
  QASVoiceBlock* mBlock = nullptr;
};

namespace QASPitch {
// 2^((key - 60) / 12), the key clamped to 0..127.
float ratioForKey(int key);
// The 64-entry fine table: 2^(i / 762).
float fineRatio(int i);
}  // namespace QASPitch

// A free list of fixed-size blocks on the engine heap; the channels' own
// allocator.
class QASChannelPool {
 public:
  static void add(std::uint32_t size, int count);
  static void* take();
  static void give(void* block);
  static int count();
};
