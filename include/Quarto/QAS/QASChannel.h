// File: Quarto/QAS/QASChannel.h
//
// A channel is one playing wave: its pitch, volume, pan, effect and
// surround values, four envelope oscillators and six output mixes, turned
// into voice-block fields once per sub-frame. Channels come from the fixed
// pool of 72 and are owned by a sequence track or the stream player, which
// learn of their end through the channel's callback. Audio thread (or
// another emulated thread with interrupts disabled).
#pragma once

#include <cstdint>

#include "Quarto/support/QSUPtrList.h"

struct QASVoiceBlock;
struct QASWaveInfo;
class QASVoiceSlot;

// An envelope point: curve, time (1/600 s), value (host order).
struct QASOscPoint {
  std::int16_t mCurve;
  std::int16_t mTime;
  std::int16_t mValue;
};

static_assert(sizeof(QASOscPoint) == 6);

// How an oscillator shapes one parameter of a channel.
struct QASOscData {
  std::uint32_t mTarget;  // 0 volume, 1 pitch, 2 pan, 3 fx, 4 surround
  float mRate;
  const QASOscPoint* mAttack;
  const QASOscPoint* mRelease;
  float mScale;
  float mOffset;
  // Readable points of each table (a walk past them stops the
  // oscillator); tables inside sequence data are big-endian.
  std::uint16_t mAttackCount = 0;
  std::uint16_t mReleaseCount = 0;
  bool mAttackBigEndian = false;
  bool mReleaseBigEndian = false;
};

class QASOscillator {
 public:
  enum : std::uint8_t { kOff = 0, kAttack = 1, kHold = 2, kRelease = 3, kDirectRelease = 5 };

  void clear() { *this = QASOscillator{}; }
  void start(const QASOscData* data);
  float update();
  float getValue() const;
  void release();
  // Value for the current state without stepping.
  float output() const;

  const QASOscData* mData = nullptr;
  float mRemaining = 0.0f;
  float mValue = 0.0f;
  float mTarget = 0.0f;
  float mStep = 0.0f;
  float mDuration = 0.0f;
  std::uint16_t mPoint = 0;
  std::uint16_t mReleaseTime = 0;
  std::uint8_t mState = kOff;
  std::uint8_t mCurve = 0;

 private:
  float advance(const QASOscPoint* table);
  QASOscPoint point(const QASOscPoint* table, int i) const;
};

namespace QASOsc {
// Segment shape tables 1..3 (17 values each).
float curveValue(int table, int k);
}  // namespace QASOsc

class QASChannel;

// The settings a sequence track keeps for the channels it starts.
struct QASChannelParams {
  float mVolume2;
  float mPitchFactor;
  float mPan;
  float mFx;
  float mSurround;
  std::int16_t mFir[8];
  std::int16_t mIir[4];
  std::uint8_t mZero[4];
  std::uint16_t mExtra;
  std::uint16_t mOutputs[6];
  std::uint8_t mAux[6];
  std::uint8_t mSourceMode;
  std::uint8_t mFilterFlags;
  std::uint8_t mPanCalc;
  std::uint8_t mFxCalc;
  std::uint8_t mSurroundCalc;

  void init();
  void applyAtStart(QASChannel* channel, QASVoiceBlock* block) const;
  void applyOnUpdate(QASChannel* channel, QASVoiceBlock* block) const;

 private:
  void applyCommon(QASChannel* channel, QASVoiceBlock* block) const;
};

class QASChannel {
 public:
  // (code, channel, voice block or null, user): 0 update, 1 start, 2 stop,
  // 3 countdown expired.
  using Callback = std::int32_t (*)(std::uint32_t code, QASChannel* channel,
                                    QASVoiceBlock* block, void* user);
  enum : std::uint32_t { kCreated = 0, kPlaying = 1, kReleased = 2 };

  // From the channel pool; null when it is empty.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;

  QASChannel(Callback callback, void* user);
  virtual ~QASChannel();

  // A voice slot at `mPriority`; on failure the channel deletes itself.
  bool play();
  bool playImmediate();
  void release(std::uint16_t directRelease);
  void setOscillator(int i, const QASOscData* data);
  bool getOscillatorDef(int i, QASOscData* out) const;
  void setDirectRelease(std::uint16_t time) { mOsc[0].mReleaseTime = time; }
  float applyOscillator(int i, float params[5]) const;
  void setOutput(int i, std::uint16_t setting) { mOutputs[i] = setting; }
  void setKeySweep(int note, std::uint32_t time);
  void setKeyVelocity(int key, int velocity);
  void setPause(std::uint8_t paused) { mPaused = paused; }
  float setMixWeights(float a, float b, float c);

  static std::int32_t voiceSlotCallback(std::uint32_t code, QASVoiceBlock* block, void* user);
  std::int32_t updateFrame(QASVoiceBlock* block);
  void startVoice(QASVoiceBlock* block);
  void calcMix(QASVoiceBlock* block, std::uint16_t levels[6], const float params[5]);
  void calcOutputLevels(std::uint16_t levels[6], float volume, float pan, float fx,
                        float surround) const;
  void stepGlide();
  void toLevels(QASVoiceBlock* block, float volume, float pan, float fx, float surround);

  QSUPtrLink mLink;
  std::uint32_t mState = kCreated;
  std::uint8_t mPaused = 0;
  QASVoiceSlot* mVoiceSlot = nullptr;
  Callback mCallback;
  void* mUser;
  std::uint32_t mCountdown = 0;
  QASOscillator mOsc[4];
  std::uint16_t mOutputs[6];
  std::uint8_t mPriority = 63;
  std::uint8_t mReleasePriority = 1;
  float mSweepTarget = 1.0f;
  std::uint32_t mSweepLeft = 0;
  std::uint32_t mStartOffset = 0;
  float mPan = 0.5f, mPan2 = 0.5f, mFx = 0.0f, mFx2 = 0.0f, mSurround = 0.0f, mSurround2 = 0.0f;
  std::uint8_t mWaveKind = 0;
  const QASWaveInfo* mWaveInfo = nullptr;
  std::uint32_t mWaveAddress = 0;
  float mBaseRatio = 1.0f;
  float mBaseVolume = 1.0f;
  float mPitch = 1.0f, mVolume = 1.0f, mVolume2 = 1.0f, mPitchFactor = 1.0f;
  std::uint8_t mPanCalc = 26, mFxCalc = 1, mSurroundCalc = 1;
  float mMixWeights[3] = {1.0f / 3, 1.0f / 3, 1.0f / 3};

 private:
  void computeParams(float params[5], bool step);
  void endSelf();
};

namespace QASMix {
// The kit sine table read the engine's way: index |x| x 325.9493 & 2047.
float tableSin(float x);
// Combination of three sources by calc type 0..26.
float combine(int type, float x, float y, float z, const float weights[3]);
}  // namespace QASMix
