// File: Quarto/QAS/QASTrack.h
//
// Sequence tracks: a piece of music plays as a tree of tracks, each running
// its own byte-code stream over one sequence block (bounded by the block's
// size: a read past it ends the track), with 8 note slots, 24 registers,
// 16 ports, 8 interrupts and 18 ramped parameters from which it computes
// the volume, pitch, pan, fx and surround of its channels. The root runs on
// the engine's post-channel callback table and turns tempo and timebase
// into ticks per sub-frame. Child tracks come from a fixed pool. Audio
// thread; the game reaches a track only through the port, parameter-block
// and pause/mute calls.
#pragma once

#include <cstdint>

#include "Quarto/QAS/QASChannel.h"
#include "Quarto/support/QSUPtrList.h"

struct QASTrackParamBlock {
  std::uint16_t mEnable;
  std::uint16_t mChanged;
  float mVolume;
  float mPitch;
  float mFx;
  float mSurround;
  float mPan;
  float mTempo;
  std::int16_t mFir[8];

  // Stores the value of a single bit 1, 2, 4, 8, 16 or 64 and marks it
  // changed; other bits are ignored.
  void setValue(std::uint16_t bit, float value);
  // Sets the bits in both sets; returns the previous pair (enable << 16 |
  // changed).
  std::uint32_t setFlags(std::uint16_t bits);
};
static_assert(sizeof(QASTrackParamBlock) == 44);

struct QASVoiceBlock;

class QASTrack {
 public:
  enum : std::uint8_t { kStopped = 0, kPlaying = 1, kPrepared = 2, kStopRequested = 3 };
  static constexpr int kChildren = 16;
  static constexpr int kSlots = 8;
  static constexpr int kStack = 8;
  static constexpr int kRegisters = 24;
  static constexpr int kPorts = 16;
  static constexpr int kParams = 18;
  // Commands run in one tick before the track is made to wait for the
  // next: data that loops without waiting cannot hold the audio thread.
  static constexpr int kMaxCommandsPerTick = 4096;
  // Ticks run in one sub-frame at most; a larger rate is dropped.
  static constexpr int kMaxTicksPerSubFrame = 64;

  using SeqCallback = std::uint16_t (*)(QASTrack* track, std::uint16_t code);

  struct Param {
    float mValue;
    float mTarget;
    float mSteps;
    float mStep;
  };

  QASTrack();

  // The pool of child tracks (and their parameter blocks) on the engine
  // heap. False when the heap is full.
  static bool initPool(std::uint32_t count);
  static std::uint32_t freeCount();
  static void setSeqCallback(SeqCallback callback);
  static SeqCallback getSeqCallback();

  void reset();
  // Null when the pool is empty (the command then does nothing).
  QASTrack* openChild(std::uint32_t i, std::uint8_t openFlags);
  void inheritFromParent();
  void close();
  void closeFinal();

  // The root starts at offset 0 of a block of `size` bytes.
  void startRoot(const void* data, std::uint32_t size);
  void startPlaying();
  void requestStop();
  void startChild(const std::uint8_t* data, std::uint32_t size, std::uint32_t base,
                  std::uint32_t offset);

  static bool writePortByPath(QASTrack* root, std::uint32_t path, std::uint16_t value);
  static bool readPortByPath(QASTrack* root, std::uint32_t path, std::uint16_t* out);
  static QASTrack* findByPath(QASTrack* root, std::uint32_t path);
  // Sets bit i of `mask` for every voice block i (counted from `base`, 0 to
  // 63) that a channel of this track or of its child tracks plays, down to
  // four levels below this one.
  void collectVoices(const QASVoiceBlock* base, int depth, std::uint64_t* mask) const;
  bool writePortExt(std::uint32_t port, std::uint16_t value);
  std::uint16_t readPortExt(std::uint32_t port);
  void raiseInterrupt(std::uint32_t n);
  void setParamBlock(QASTrackParamBlock* block) { mParamBlock = block; }
  void setPause(bool paused, bool recursive);
  void setMute(bool muted);
  void setSlotMask(std::uint8_t mask);
  void setTempo(std::uint16_t tempo);
  void setTimebase(std::uint16_t timebase);

  int noteOn(std::uint32_t slot, int key, int velocity, std::int32_t duration,
             std::uint32_t startOffset);
  bool noteOff(std::uint32_t slot, std::uint16_t releaseTime);
  int updateNote(std::uint32_t slot, int key, int velocity, std::int32_t duration);
  void applyOverrides(QASChannel* channel);
  std::int32_t gateToFrames(std::int32_t length, std::int32_t gate) const;
  bool isSlotIdle(std::uint32_t slot) const;
  int getTranspose() const;

  static std::int32_t onSubFrame(void* track);
  void computeTickRate();
  std::int32_t tick();
  void stepParams();
  void applyParams(std::uint32_t flags, bool wholeTree);
  void computeParams(std::uint32_t flags);
  void computeAllParams();
  void setParamRamp(std::uint32_t index, float target, std::int32_t duration);
  static float pitchRatio(float semitones);

  // Runs commands until one waits (0) or the track ends (-1).
  std::int32_t run();
  void checkInterrupt();

  std::uint16_t readReg(std::uint32_t r) const;
  std::uint32_t readReg32(std::uint32_t r) const;
  std::uint32_t readRegOrPort(std::uint32_t r) const;
  void writeRegPlain(std::uint32_t r, std::uint16_t value);
  void writeRegArith(std::uint32_t r, std::uint32_t value, std::uint32_t value32);

  // ---- state ----
  QSUPtrList mChannels;
  const std::uint8_t* mData = nullptr;  // the sequence block
  std::uint32_t mSize = 0;
  std::uint32_t mBase = 0;    // offset of the base in the block
  std::uint32_t mCursor = 0;  // offset in the block
  bool mFault = false;        // a read ran outside the block
  std::int32_t mWait = 0;
  std::uint32_t mDepth = 0;
  std::uint32_t mStack[kStack] = {};
  std::uint16_t mLoop[kStack] = {};
  std::int32_t mSavedWait = 0;
  std::uint32_t mSavedCursor = 0;
  bool mInterrupted = false;
  std::uint8_t mPortGame[kPorts] = {};
  std::uint8_t mPortTrack[kPorts] = {};
  std::uint16_t mPorts[kPorts] = {};
  std::uint8_t mIntEnabled = 1;
  std::uint8_t mIntPending = 0;
  std::uint8_t mIntPresent = 0;
  std::uint8_t mTimerRepeat = 0;
  std::int32_t mTimerCount = 0;
  std::int32_t mTimerReload = 0;
  std::uint32_t mHandlers[8] = {};
  QASChannel* mSlots[kSlots] = {};
  std::int32_t mLastLength = 0;
  std::uint8_t mLastFlags = 0;
  std::uint8_t mLastKey = 0;
  std::uint8_t mTie = 0;
  float mVibPhase = 0.0f;
  float mVibDepth = 0.0f;
  float mVibRate = 0.0f;
  QASChannelParams mChannelParams{};
  Param mParams[kParams] = {};
  std::uint16_t mRegs[kRegisters] = {};
  QASOscData mOverride[2] = {};
  std::int32_t mOverrideMode[2] = {15, 15};
  std::uint8_t mAdsr[24] = {};  // four points, big-endian like sequence tables
  QASTrack* mParent = nullptr;
  QASTrack* mChildren[kChildren] = {};
  QASTrackParamBlock* mParamBlock = nullptr;
  QASTrackParamBlock mOwnBlock{};  // where command EE puts a block read from the data
  float mTickAcc = 0.0f;
  float mTickRate = 1.0f;
  std::uint32_t mId = 0;
  std::uint32_t mDirty = 0;
  std::uint16_t mNoteRelease = 0;
  std::uint16_t mTempo = 120;
  std::uint16_t mTimebase = 48;
  std::int8_t mTranspose = 0;
  std::uint8_t mOpenFlags = 0;
  std::uint8_t mPauseFlags = 10;
  std::uint8_t mVolumeCurve = 0;
  std::uint8_t mSlotMask = 0;
  std::uint8_t mState = kStopped;
  std::uint8_t mMixModes[6] = {};
  std::uint8_t mPauseState = 0;
  std::uint8_t mMute = 0;
  std::uint8_t mGateMode = 1;
  std::uint8_t mOwnTempo = 0;
  std::uint8_t mPooled = 0;
  QASTrack* mNextFree = nullptr;

 private:
  static std::int32_t channelCallback(std::uint32_t code, QASChannel* channel,
                                      QASVoiceBlock* block, void* user);
  void releaseChannelsOnList();
  void resetOverride(int k);
  void setModulator(int k, bool pitch);

  // Bounded reads at the cursor; past the block they give 0 and set mFault.
  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u24();
  std::uint32_t peekU24(std::uint32_t at);
  std::uint32_t readOperand(int kind);
  std::int32_t execNoteOn(std::uint8_t key);
  void execNoteOff(std::uint8_t code);
  void execParamRamp(std::uint8_t code);
  void execArith(std::uint8_t code);
  std::int32_t execTable(std::uint8_t code, std::uint8_t mask, int maskCount, bool viaRegs);
  std::int32_t execCallJump(std::uint8_t code);
  std::uint32_t readTable(std::uint32_t kind, std::uint32_t base, std::uint32_t index);
  const QASOscPoint* tableAt(std::uint32_t offset, std::uint16_t* count);
  bool condition(std::uint32_t cond) const;
  static std::uint32_t seqRandom();
  friend struct QASTrackTestAccess;
};

namespace QASSeq {
// The filter preset row 0..127 (four values).
void filterPreset(int row, std::int16_t out[4]);
// Resets the byte-code random generator (process start).
void resetRandom();
}  // namespace QASSeq
