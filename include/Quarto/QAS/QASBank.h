// File: Quarto/QAS/QASBank.h
//
// Instrument banks and the bank registry. A bank file (big-endian) maps a
// program and a note (key, velocity) to a wave of the bank's wave bank and
// to the note's volume, pitch, pan, envelope oscillators and release time;
// each file is parsed once into objects on a heap and registered in one of
// 256 slots. The registry also keeps the 256 wave-bank slots, the wave
// directory and the default auxiliary-RAM heap, and starts notes as
// channels. Game thread at start-up (registration), audio thread (notes).
#pragma once

#include <cstdint>

#include "Quarto/QAS/QASChannel.h"

class QKRHeap;
class QASAramHeap;
class QASWaveArc;
class QASWaveBank;

struct QASNoteParams {
  std::uint32_t mKind = 0;
  std::uint32_t mWaveId = 0;
  const QASOscData* const* mOsc = nullptr;
  std::uint32_t mOscCount = 0;
  float mVolume = 1.0f;
  float mPitch = 1.0f;
  float mPan = 0.5f;
  float mFx = 0.0f;
  float mSurround = 0.0f;
  std::uint8_t mFixedPitch = 0;
  std::uint16_t mRelease = 0;
};

class QASInstEffect {
 public:
  virtual ~QASInstEffect();
  virtual float getY(int key, int velocity) const = 0;
  void setTarget(std::uint32_t target) { mTarget = target; }
  std::uint32_t mTarget = 0;
};

class QASInstRand : public QASInstEffect {
 public:
  float getY(int key, int velocity) const override;
  float mBase = 1.0f;
  float mRange = 0.0f;
};

class QASInstSense : public QASInstEffect {
 public:
  float getY(int key, int velocity) const override;
  std::uint8_t mSource = 0;
  std::uint8_t mCenter = 60;
  float mLow = 1.0f;
  float mHigh = 1.0f;
};

struct QASVelRegion {
  std::int32_t mTopVelocity;
  std::uint32_t mWaveId;
  float mVolume;
  float mPitch;
};

struct QASKeyRegion {
  std::int32_t mTopKey = -1;
  std::uint32_t mVelCount = 0;
  QASVelRegion* mVel = nullptr;
};

class QASInst {
 public:
  virtual ~QASInst();
  virtual bool getParam(int key, int velocity, QASNoteParams* out) const = 0;
  virtual std::uint32_t getType() const = 0;

 protected:
  static void applyEffects(QASInstEffect* const* effects, std::uint32_t count, int key,
                           int velocity, QASNoteParams* out);
};

class QASBasicInst : public QASInst {
 public:
  bool getParam(int key, int velocity, QASNoteParams* out) const override;
  std::uint32_t getType() const override { return 0x42534943; }  // 'BSIC'
  virtual int getKeyMap(int key) const { return key; }

  float mVolume = 1.0f;
  float mPitch = 1.0f;
  QASInstEffect* mEffects[4] = {};
  std::uint32_t mEffectCount = 4;
  const QASOscData* mOsc[2] = {};
  std::uint32_t mOscCount = 0;
  std::uint32_t mKeyCount = 0;
  QASKeyRegion* mKeys = nullptr;
};

class QASDrumSet : public QASInst {
 public:
  struct Entry {
    float mVolume = 1.0f;
    float mPitch = 1.0f;
    float mPan = 0.5f;
    std::uint32_t mRelease = 1000;
    QASInstEffect* mEffects[2] = {};
    std::uint32_t mEffectCount = 0;
    std::uint32_t mVelCount = 0;
    QASVelRegion* mVel = nullptr;
  };
  bool getParam(int key, int velocity, QASNoteParams* out) const override;
  std::uint32_t getType() const override { return 0x50455243; }  // 'PERC'

  Entry mEntries[128];
};

class QASBank {
 public:
  virtual ~QASBank();
  virtual QASInst* getInst(std::uint32_t program) const = 0;
  virtual std::uint32_t getType() const = 0;
  QASWaveBank* mWaveBank = nullptr;
};

class QASBasicBank : public QASBank {
 public:
  static constexpr std::uint32_t kSlots = 256;
  QASInst* getInst(std::uint32_t program) const override {
    return program < kSlots ? mInst[program] : nullptr;
  }
  std::uint32_t getType() const override { return 0x42534943; }
  QASInst* mInst[kSlots] = {};
  std::uint32_t mBankNumber = 0xFFFF;
};

namespace QASBankParser {
// Null for a malformed file (every offset, count and table is checked
// against `size`; a bank number of 256 or more other than 0xFFFF is
// refused) or a full heap.
QASBasicBank* createBank(const void* file, std::uint32_t size, QKRHeap* heap);
}  // namespace QASBankParser

namespace QASBankRegistry {
bool initBankTable(std::uint32_t n);
bool registerBank(std::uint32_t slot, const void* file, std::uint32_t size);
bool assignWaveBank(std::uint32_t bankSlot, std::uint32_t waveBankSlot);
QASBank* getBank(std::uint32_t slot);
std::uint16_t getBankSlot(std::uint32_t bankNumber);
void setBankHeap(QKRHeap* heap);
QKRHeap* getBankHeap();

// A started channel, or null (no bank, instrument, region or wave, wave
// not in memory, no free channel or voice).
QASChannel* noteOn(std::uint32_t bankSlot, std::uint32_t program, int key, int velocity,
                   std::uint16_t priority, QASChannel::Callback callback, void* owner);
QASChannel* noteOnOsc(std::uint32_t program, int key, int velocity, std::uint16_t priority,
                      QASChannel::Callback callback, void* owner);

bool initWaveBankTable(std::uint32_t n);
bool registerWaveBank(std::uint32_t slot, const void* file, std::uint32_t size);
QASWaveBank* getWaveBank(std::uint32_t slot);
inline std::uint32_t getMaxWaveBanks() { return 256; }
void setWaveDir(const char* path);
const char* getWaveDir();
void setDefaultAramHeap(QASAramHeap* heap);
QASAramHeap* getDefaultAramHeap();
void setWaveBankHeap(QKRHeap* heap);
QKRHeap* getWaveBankHeap();
QASWaveArc* getWaveArc(std::uint32_t bankSlot, std::uint32_t i);
bool loadWaveArc(std::uint32_t bankSlot, std::uint32_t i, QASAramHeap* heap);
bool loadWaveArcTail(std::uint32_t bankSlot, std::uint32_t i, QASAramHeap* heap);
bool eraseWaveArc(std::uint32_t bankSlot, std::uint32_t i);
// Per-archive calls kept for their callers; they do nothing and fail.
bool loadWaveArcAsync(std::uint32_t bankSlot, std::uint32_t i, QASAramHeap* heap);
bool loadWaveArcTailAsync(std::uint32_t bankSlot, std::uint32_t i, QASAramHeap* heap);
// Heap bytes the parsed banks and wave banks took, process-wide.
std::uint32_t getBankMemory();
std::uint32_t getWaveBankMemory();
}  // namespace QASBankRegistry
