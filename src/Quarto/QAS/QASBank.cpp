// Instrument banks: the bank-file parser, note lookup, effects and the
// registry that starts notes as channels.
#include "Quarto/QAS/QASBank.h"

#include <cstring>
#include <new>

#include "QASBigEndian.h"
#include "QASState.h"
#include "Quarto/QAS/QASKernel.h"
#include "Quarto/QAS/QASVoice.h"
#include "Quarto/QAS/QASWaveBank.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace {

// Parses instrument-bank files into instrument and drum tables and starts notes from them as
// channels. A load runs from registerBank through createBank, where one BankReader follows file
// offsets and a shared ok flag rejects the whole bank after a bad range or a failed allocation.
// The result goes into gRegistry, the state the registry functions share, so the tables must be
// set up before anything is registered. A sampled note also needs assignWaveBank first: noteOn
// asks the instrument for its parameters, finds the wave through the bank's wave bank, fills a
// channel and plays it.
constexpr std::uint32_t kMapSize = 256;

// The counts start at zero, so getBank and getWaveBank refuse each slot until a table has been
// allocated. A null heap pointer means that none was chosen, and the matching getter then falls
// back to a default.
struct Registry {
  QASBank** mBanks = nullptr;
  std::uint32_t mBankCount = 0;
  std::uint16_t* mMap = nullptr;
  QASWaveBank** mWaveBanks = nullptr;
  std::uint32_t mWaveBankCount = 0;
  char mWaveDir[128] = "/Banks/";
  QASAramHeap* mAramHeap = nullptr;
  QKRHeap* mBankHeap = nullptr;
  QKRHeap* mWaveBankHeap = nullptr;
  std::uint32_t mBankMemory = 0;
  std::uint32_t mWaveBankMemory = 0;
};
Registry gRegistry;
// All random effects draw from this one state, so the value a note gets depends on how many draws
// came before it.
std::uint32_t gRandState = 0;

// The release table of the built-in waveforms: one curved fall, then stop.
const QASOscPoint kOscRelease[2] = {{1, 10, 0}, {15, 0, 0}};
// There is no attack table, and the release count of 2 must match the length of kOscRelease.
const QASOscData kOscBuiltIn = {0, 1.0f, nullptr, kOscRelease, 1.0f, 0.0f, 0, 2, false, false};
// Percussion notes: a flat envelope that ends by its direct release.
const QASOscData kDrumOsc = {0, 1.0f, nullptr, nullptr, 1.0f, 0.0f, 0, 0, false, false};
const QASOscData* const kDrumOscList[1] = {&kDrumOsc};

QKRHeap* audioHeap() {
  return QASKernel::getEngineHeap() != nullptr ? QASKernel::getEngineHeap()
                                               : QKRHeap::getCurrentHeap();
}

// A failed allocation comes back as null without running the constructor, so callers test the
// result before they write fields.
template <typename T>
T* make(QKRHeap* heap) {
  void* p = heap->allocBlock(sizeof(T), 0);
  return p != nullptr ? new (p) T() : nullptr;
}

// Parser state: the file, the heap and the descriptions built so far (one
// per oscillator record, so shared records share one description).
struct BankReader {
  QASBE::Reader r;
  QKRHeap* heap;
  // Entry i of both arrays describes the same record: its file offset and the description built
  // from it. Entries from oscCount on are not valid.
  std::uint32_t oscOffsets[256];
  const QASOscData* oscBuilt[256];
  std::uint32_t oscCount = 0;

  // A table copied up to and including its first point with a curve
  // above 10; null with `ok` false when it runs off the file.
  const QASOscPoint* table(std::uint32_t offset, std::uint16_t* count, bool* ok) {
    *count = 0;
    // Offset 0 means the oscillator has no such table. That is not an error, so ok is left alone.
    if (offset == 0) return nullptr;
    std::uint32_t n = 0;
    for (;; ++n) {
      // The limit on n keeps the final count, which is one higher, within the 16 bits of *count.
      // The range check stops a table that has no end point from running past the file.
      if (!r.has(offset + 6 * n, 6) || n >= 0xFFFF) {
        *ok = false;
        return nullptr;
      }
      // The end point belongs to the table. With curves 1, 0, 15 the loop breaks at n = 2, and the
      // increment below makes it 3 points, or 18 bytes of file.
      if (static_cast<std::int16_t>(r.u16(offset + 6 * n)) > 10) break;
    }
    ++n;
    QASOscPoint* points = static_cast<QASOscPoint*>(heap->allocBlock(sizeof(QASOscPoint) * n, 0));
    if (points == nullptr) {
      *ok = false;
      return nullptr;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
      points[i].mCurve = static_cast<std::int16_t>(r.u16(offset + 6 * i));
      points[i].mTime = static_cast<std::int16_t>(r.u16(offset + 6 * i + 2));
      points[i].mValue = static_cast<std::int16_t>(r.u16(offset + 6 * i + 4));
    }
    *count = static_cast<std::uint16_t>(n);
    return points;
  }

  // Looks the offset up among the records already built before reading anything, so instruments
  // that name the same record get the same pointer. The result must therefore be treated as shared
  // and not be changed for one instrument.
  const QASOscData* osc(std::uint32_t offset, bool* ok) {
    for (std::uint32_t i = 0; i < oscCount; ++i) {
      if (oscOffsets[i] == offset) return oscBuilt[i];
    }
    if (!r.has(offset, 24) || oscCount >= 256) {
      *ok = false;
      return nullptr;
    }
    QASOscData* d = make<QASOscData>(heap);
    if (d == nullptr) {
      *ok = false;
      return nullptr;
    }
    d->mTarget = r.u8(offset);
    d->mRate = r.f32(offset + 4);
    d->mAttack = table(r.u32(offset + 8), &d->mAttackCount, ok);
    d->mRelease = table(r.u32(offset + 12), &d->mReleaseCount, ok);
    d->mScale = r.f32(offset + 16);
    d->mOffset = r.f32(offset + 20);
    oscOffsets[oscCount] = offset;
    oscBuilt[oscCount++] = d;
    return d;
  }

  // Reads a 12-byte record: the target in byte 0, the base at 4 and the range at 8. Both
  // instruments and drum entries use it.
  QASInstEffect* randomEffect(std::uint32_t offset, bool* ok) {
    if (!r.has(offset, 12)) {
      *ok = false;
      return nullptr;
    }
    QASInstRand* e = make<QASInstRand>(heap);
    if (e == nullptr) {
      *ok = false;
      return nullptr;
    }
    e->setTarget(r.u8(offset));
    e->mBase = r.f32(offset + 4);
    e->mRange = r.f32(offset + 8);
    return e;
  }

  QASInstEffect* senseEffect(std::uint32_t offset, bool* ok) {
    if (!r.has(offset, 12)) {
      *ok = false;
      return nullptr;
    }
    QASInstSense* e = make<QASInstSense>(heap);
    if (e == nullptr) {
      *ok = false;
      return nullptr;
    }
    e->setTarget(r.u8(offset));
    e->mSource = r.u8(offset + 1);
    e->mCenter = r.u8(offset + 2);
    e->mLow = r.f32(offset + 4);
    e->mHigh = r.f32(offset + 8);
    return e;
  }

  // `count` velocity regions from the offset list at `list`.
  QASVelRegion* velRegions(std::uint32_t list, std::uint32_t count, bool* ok) {
    if (count == 0) return nullptr;
    // The division comes first because 4 * count can wrap in 32 bits: a count of 0x40000001 would
    // give 4 and pass the range check.
    if (count > r.size() / 4 || !r.has(list, 4 * count)) {
      *ok = false;
      return nullptr;
    }
    QASVelRegion* v = static_cast<QASVelRegion*>(heap->allocBlock(sizeof(QASVelRegion) * count, 0));
    if (v == nullptr) {
      *ok = false;
      return nullptr;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t at = r.u32(list + 4 * i);
      if (!r.has(at, 16)) {
        *ok = false;
        return nullptr;
      }
      // The block was allocated raw, without constructors, so each field a note lookup reads is
      // filled here from the 16-byte record.
      v[i].mTopVelocity = r.u8(at);
      v[i].mWaveId = r.u16(at + 6);
      v[i].mVolume = r.f32(at + 8);
      v[i].mPitch = r.f32(at + 12);
    }
    return v;
  }

  // Reads the fixed 44-byte head, then the list of key-region offsets behind it. After a failure
  // it may return a partly filled instrument; ok is what tells the caller, and createBank then
  // gives up the whole bank.
  QASBasicInst* instrument(std::uint32_t at, bool* ok) {
    if (!r.has(at, 44)) {
      *ok = false;
      return nullptr;
    }
    QASBasicInst* inst = make<QASBasicInst>(heap);
    if (inst == nullptr) {
      *ok = false;
      return nullptr;
    }
    inst->mVolume = r.f32(at + 8);
    inst->mPitch = r.f32(at + 12);
    for (int k = 0; k < 2; ++k) {
      const std::uint32_t o = r.u32(at + 16 + 4 * k);
      // Oscillators are packed: if the first offset is 0, the second record lands in index 0. This
      // matters because the oscillator in index 0 is the one whose end stops the note in
      // QASChannel::updateFrame.
      if (o != 0) inst->mOsc[inst->mOscCount++] = osc(o, ok);
    }
    for (int k = 0; k < 2; ++k) {
      const std::uint32_t o = r.u32(at + 24 + 4 * k);
      // Effects keep fixed places instead, random ones in 0 and 1 and sense ones in 2 and 3.
      // Absent ones are not written here, and applyEffects skips null entries.
      if (o != 0) inst->mEffects[k] = randomEffect(o, ok);
      const std::uint32_t s = r.u32(at + 32 + 4 * k);
      if (s != 0) inst->mEffects[2 + k] = senseEffect(s, ok);
    }
    const std::uint32_t n = r.u32(at + 40);
    if (n > r.size() / 4 || !r.has(at + 44, 4 * n)) {
      *ok = false;
      return inst;
    }
    if (n != 0) {
      inst->mKeys = static_cast<QASKeyRegion*>(heap->allocBlock(sizeof(QASKeyRegion) * n, 0));
      if (inst->mKeys == nullptr) {
        *ok = false;
        return inst;
      }
    }
    for (std::uint32_t i = 0; i < n && *ok; ++i) {
      const std::uint32_t kr = r.u32(at + 44 + 4 * i);
      if (!r.has(kr, 8)) {
        *ok = false;
        break;
      }
      QASKeyRegion& key = inst->mKeys[i];
      key.mTopKey = r.u8(kr);
      key.mVelCount = r.u32(kr + 4);
      key.mVel = velRegions(kr + 8, key.mVelCount, ok);
      // The count grows only after the region is filled, so it does not cover raw memory when the
      // loop stops early.
      inst->mKeyCount = i + 1;
    }
    return inst;
  }

  // Reads 128 entry offsets from 0x88, one per key. A set marked PER2 goes on with 128 pan bytes
  // at 0x288 and 128 release times of two bytes at 0x308, which is why it needs the second, longer
  // range check.
  QASDrumSet* drumSet(std::uint32_t at, bool* ok) {
    if (!r.has(at, 0x88 + 4 * 128)) {
      *ok = false;
      return nullptr;
    }
    const bool per2 = std::memcmp(r.at(at), "PER2", 4) == 0;
    if (per2 && !r.has(at, 0x308 + 2 * 128)) {
      *ok = false;
      return nullptr;
    }
    QASDrumSet* set = make<QASDrumSet>(heap);
    if (set == nullptr) {
      *ok = false;
      return nullptr;
    }
    for (std::uint32_t j = 0; j < 128 && *ok; ++j) {
      const std::uint32_t e = r.u32(at + 0x88 + 4 * j);
      // Offset 0 leaves the key with its default entry, so the pan and release tables are not read
      // for it either.
      if (e == 0) continue;
      if (!r.has(e, 20)) {
        *ok = false;
        break;
      }
      QASDrumSet::Entry& entry = set->mEntries[j];
      entry.mVolume = r.f32(e);
      entry.mPitch = r.f32(e + 4);
      if (per2) {
        // Maps the byte range 0 to 127 onto 0.0 to 1.0; a byte of 64 gives about 0.504.
        entry.mPan = static_cast<float>(r.u8(at + 0x288 + j)) / 127.0f;
        entry.mRelease = r.u16(at + 0x308 + 2 * j);
      }
      for (int k = 0; k < 2; ++k) {
        const std::uint32_t o = r.u32(e + 8 + 4 * k);
        if (o != 0) entry.mEffects[entry.mEffectCount++] = randomEffect(o, ok);
      }
      entry.mVelCount = r.u32(e + 16);
      entry.mVel = velRegions(e + 20, entry.mVelCount, ok);
    }
    return set;
  }
};

// Relies on the regions being sorted by rising top velocity, since the first one that reaches the
// velocity wins. With tops 40, 80 and 127, velocity 40 takes the first and 41 the second. A
// velocity above the last top gives null.
const QASVelRegion* findVel(const QASVelRegion* v, std::uint32_t count, int velocity) {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (v[i].mTopVelocity >= velocity) return &v[i];
  }
  return nullptr;
}

// Splits the 16-bit priority: the low byte holds while the note plays and the high byte takes over
// on release. For example, 0x2040 plays at 0x40 and releases at 0x20.
QASChannel* makeChannel(std::uint16_t priority, QASChannel::Callback callback, void* owner) {
  QASChannel* channel = new QASChannel(callback, owner);
  // The class's operator new is noexcept, so an empty channel pool makes the new expression yield
  // null instead of throwing.
  if (channel == nullptr) return nullptr;
  channel->setMixWeights(1.0f, 1.0f, 1.0f);
  channel->mPriority = static_cast<std::uint8_t>(priority & 0xFF);
  channel->mReleasePriority = static_cast<std::uint8_t>(priority >> 8);
  return channel;
}

}  // namespace

namespace QASState {
// Puts the wave directory, heap choices and memory counts back to their defaults as well. It only
// forgets the pointers and does not free the banks, so pointers to the old tables must no longer
// be looked up here.
void resetBanks() {
  gRegistry = Registry{};
  gRandState = 0;
}
}  // namespace QASState

QASInstEffect::~QASInstEffect() = default;
QASInst::~QASInst() = default;
QASBank::~QASBank() = default;

float QASInstRand::getY(int, int) const {
  gRandState = gRandState * 1664525u + 1013904223u;
  // The top 23 random bits become the mantissa of a float in [1, 2). The return line stretches
  // that to about -1 to 1, then scales by the range and adds the base. From state 0 the first draw
  // is about -0.528, so base 1.0 and range 0.1 give about 0.947.
  const std::uint32_t bits = 0x3F800000u | (gRandState >> 9);
  float m;
  std::memcpy(&m, &bits, 4);
  return ((m - 1.0f) * 2.0f - 0.99999988f) * mRange + mBase;
}

// Follows velocity or key along two straight lines that meet at 1.0 at the center. With center 64,
// low 0.5 and high 2.0, an input of 32 gives 0.75, 64 gives 1.0 and 127 gives 2.0. Any other
// source counts as input 0.
float QASInstSense::getY(int key, int velocity) const {
  const float x = mSource == 1 ? static_cast<float>(velocity)
                               : (mSource == 2 ? static_cast<float>(key) : 0.0f);
  const float c = mCenter;
  // A center at either end leaves just one line from low to high. It also keeps the division by
  // 127 - c below from reaching zero.
  if (mCenter == 0 || mCenter == 127) return mLow + (mHigh - mLow) * x / 127.0f;
  if (x >= c) return 1.0f + (mHigh - 1.0f) * (x - c) / (127.0f - c);
  return mLow + (1.0f - mLow) * x / c;
}

// Volume and pitch are factors, so an effect of 1.0 leaves them alone. Pan is an offset around
// 0.5, while effect and surround levels are added directly. Because of this, the caller must set
// its base values before the call.
void QASInst::applyEffects(QASInstEffect* const* effects, std::uint32_t count, int key,
                           int velocity, QASNoteParams* out) {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (effects[i] == nullptr) continue;
    const float y = effects[i]->getY(key, velocity);
    switch (effects[i]->mTarget) {
      case 0: out->mVolume *= y; break;
      case 1: out->mPitch *= y; break;
      case 2: out->mPan += y - 0.5f; break;
      case 3: out->mFx += y; break;
      case 4: out->mSurround += y; break;
      default: break;
    }
  }
}

bool QASBasicInst::getParam(int key, int velocity, QASNoteParams* out) const {
  out->mKind = 0;
  out->mFixedPitch = 0;
  out->mOsc = mOsc;
  out->mOscCount = mOscCount;
  out->mVolume = mVolume;
  out->mPitch = mPitch;
  applyEffects(mEffects, mEffectCount, key, velocity, out);
  for (std::uint32_t i = 0; i < mKeyCount; ++i) {
    // Key regions must be sorted by rising top key, as the first that reaches the key is the one
    // used.
    if (mKeys[i].mTopKey < key) continue;
    const QASVelRegion* v = findVel(mKeys[i].mVel, mKeys[i].mVelCount, velocity);
    // No later key region is tried when the velocity fits none here. The output has already been
    // partly written, so callers must ignore it on false.
    if (v == nullptr) return false;
    out->mVolume *= v->mVolume;
    out->mPitch *= v->mPitch;
    out->mWaveId = v->mWaveId;
    return true;
  }
  return false;
}

bool QASDrumSet::getParam(int key, int velocity, QASNoteParams* out) const {
  if (key < 0 || key > 127) return false;
  const Entry& e = mEntries[key];
  out->mKind = 0;
  // Marks the pitch as independent of the key, so noteOn leaves out the key ratio and a drum
  // sounds at its stored pitch.
  out->mFixedPitch = 1;
  out->mVolume = e.mVolume;
  out->mPitch = e.mPitch;
  out->mPan = e.mPan;
  out->mRelease = static_cast<std::uint16_t>(e.mRelease);
  out->mOsc = kDrumOscList;
  out->mOscCount = 1;
  applyEffects(e.mEffects, e.mEffectCount, key, velocity, out);
  const QASVelRegion* v = findVel(e.mVel, e.mVelCount, velocity);
  if (v == nullptr) return false;
  out->mVolume *= v->mVolume;
  out->mPitch *= v->mPitch;
  out->mWaveId = v->mWaveId;
  return true;
}

namespace QASBankParser {

// Returns a complete bank or null, never a partial one. The file must hold at least 996 bytes,
// enough to cover both offset tables.
QASBasicBank* createBank(const void* file, std::uint32_t size, QKRHeap* heap) {
  if (heap == nullptr) return nullptr;
  // The reader carries two arrays of 256 entries, so it is placed on the heap rather than the
  // stack and is given back before the return.
  BankReader* reader = static_cast<BankReader*>(heap->allocBlock(sizeof(BankReader), -4));
  if (reader == nullptr) return nullptr;
  new (reader) BankReader{QASBE::Reader(file, size), heap, {}, {}, 0};
  const QASBE::Reader& r = reader->r;
  QASBasicBank* bank = nullptr;
  bool ok = r.has(0, 0x3B4 + 48);
  if (ok) {
    const std::uint32_t number = r.u32(0x08);
    ok = number < kMapSize || number == 0xFFFF;
    if (ok) {
      bank = make<QASBasicBank>(heap);
      ok = bank != nullptr;
      if (ok) bank->mBankNumber = number;
    }
  }
  for (std::uint32_t i = 0; ok && i < 128; ++i) {
    const std::uint32_t at = r.u32(0x24 + 4 * i);
    if (at != 0) bank->mInst[i] = reader->instrument(at, &ok);
  }
  for (std::uint32_t i = 0; ok && i < 12; ++i) {
    const std::uint32_t at = r.u32(0x3B4 + 4 * i);
    // The 12 drum sets fill programs 228 to 239, right below the range from 240 that noteOn sends
    // to the generated waves.
    if (at != 0) bank->mInst[228 + i] = reader->drumSet(at, &ok);
  }
  QKRHeap::free(reader, heap);
  return ok ? bank : nullptr;
}

}  // namespace QASBankParser

namespace QASBankRegistry {

bool initBankTable(std::uint32_t n) {
  QKRHeap* heap = audioHeap();
  gRegistry.mBanks = static_cast<QASBank**>(heap->allocBlock(sizeof(QASBank*) * n, 0));
  gRegistry.mMap = static_cast<std::uint16_t*>(heap->allocBlock(2 * kMapSize, 0));
  if (gRegistry.mBanks == nullptr || gRegistry.mMap == nullptr) return false;
  for (std::uint32_t i = 0; i < n; ++i) gRegistry.mBanks[i] = nullptr;
  for (std::uint32_t i = 0; i < kMapSize; ++i) gRegistry.mMap[i] = 0xFFFF;
  // Set last, so on a fresh registry a failed allocation above leaves the count at 0 and lookups
  // go on returning null.
  gRegistry.mBankCount = n;
  return true;
}

bool registerBank(std::uint32_t slot, const void* file, std::uint32_t size) {
  if (slot >= gRegistry.mBankCount) return false;
  // The bank number names this slot even when the rest of the file is
  // refused: its notes then stay silent.
  const QASBE::Reader r(file, size);
  if (r.has(0x08, 4) && r.u32(0x08) < kMapSize) {
    gRegistry.mMap[r.u32(0x08)] = static_cast<std::uint16_t>(slot);
  }
  QKRHeap* heap = getBankHeap();
  // The difference in free size is what the bank costs. createBank has already freed its reader by
  // the time of the second reading, so that scratch block is not counted.
  const std::uint32_t before = heap->getFreeSize();
  QASBasicBank* bank = QASBankParser::createBank(file, size, heap);
  if (bank == nullptr) return false;
  gRegistry.mBankMemory += before - heap->getFreeSize();
  gRegistry.mBanks[slot] = bank;
  return true;
}

// Both slots must be registered beforehand. Registering the bank again stores a new object, so the
// link has to be made again too.
bool assignWaveBank(std::uint32_t bankSlot, std::uint32_t waveBankSlot) {
  QASBank* bank = getBank(bankSlot);
  QASWaveBank* waves = getWaveBank(waveBankSlot);
  if (bank == nullptr || waves == nullptr) return false;
  bank->mWaveBank = waves;
  return true;
}

QASBank* getBank(std::uint32_t slot) {
  return slot < gRegistry.mBankCount ? gRegistry.mBanks[slot] : nullptr;
}

// Translates the number stored in a bank file to its table slot; 0xFFFF means that no slot has
// claimed the number.
std::uint16_t getBankSlot(std::uint32_t bankNumber) {
  if (gRegistry.mMap == nullptr || bankNumber >= kMapSize) return 0xFFFF;
  return gRegistry.mMap[bankNumber];
}

void setBankHeap(QKRHeap* heap) { gRegistry.mBankHeap = heap; }
QKRHeap* getBankHeap() { return gRegistry.mBankHeap != nullptr ? gRegistry.mBankHeap : audioHeap(); }

// Returns null when any step fails. Failures before makeChannel have no side effect on the owner,
// but once a channel exists its destructor calls the callback with code 2, even if play finds no
// voice and the result is null.
QASChannel* noteOn(std::uint32_t bankSlot, std::uint32_t program, int key, int velocity,
                   std::uint16_t priority, QASChannel::Callback callback, void* owner) {
  // These programs need no bank, so they sound even when bankSlot is empty.
  if (program >= 240 && program <= 255) {
    return noteOnOsc(program, key, velocity, priority, callback, owner);
  }
  QASBank* bank = getBank(bankSlot);
  if (bank == nullptr) return nullptr;
  QASInst* inst = bank->getInst(program);
  if (inst == nullptr) return nullptr;
  QASNoteParams params;
  if (!inst->getParam(key, velocity, &params) || bank->mWaveBank == nullptr) return nullptr;
  QASWaveHandle* handle = bank->mWaveBank->getWaveHandle(params.mWaveId);
  if (handle == nullptr) return nullptr;
  const QASWaveInfo* info = handle->getWaveInfo();
  const std::uint32_t address = handle->getWavePtr();
  // Address 0 means that the wave has no sample data to play, so the note is dropped before a
  // channel is taken from the pool.
  if (info == nullptr || address == 0) return nullptr;
  QASChannel* channel = makeChannel(priority, callback, owner);
  if (channel == nullptr) return nullptr;
  channel->mWaveInfo = info;
  channel->mWaveAddress = address;
  channel->mWaveKind = 0;
  // A wave at 32028.5 Hz has ratio 1.0 and one at half that rate 0.5, before the instrument's
  // pitch is applied. It is kept apart from mPitch so that later key changes can start from it
  // again.
  channel->mBaseRatio = info->mSampleRate / 32028.5f * params.mPitch;
  channel->mPitch = channel->mBaseRatio;
  // A key equal to the wave's base key asks for the ratio of key 60; each key above or below it
  // shifts that by one.
  if (params.mFixedPitch == 0) channel->mPitch *= QASPitch::ratioForKey(key - info->mBaseKey + 60);
  channel->mBaseVolume = params.mVolume;
  const float v = static_cast<float>(velocity) / 127.0f;
  // Velocity acts squared: 64 gives about 0.254 of the note's volume, not half.
  channel->mVolume = v * v * params.mVolume;
  channel->mPan = params.mPan;
  channel->mFx = params.mFx;
  channel->mSurround = params.mSurround;
  for (std::uint32_t i = 0; i < params.mOscCount && i < 4; ++i) {
    channel->setOscillator(static_cast<int>(i), params.mOsc[i]);
  }
  channel->setDirectRelease(params.mRelease);
  // On failure play has already deleted the channel, so the pointer must not be used again.
  return channel->play() ? channel : nullptr;
}

// Expects a program of 240 or more, because the wave index is program - 240 and would wrap below
// that. There is no wave info here, so the key goes to ratioForKey without a base-key shift.
QASChannel* noteOnOsc(std::uint32_t program, int key, int velocity, std::uint16_t priority,
                      QASChannel::Callback callback, void* owner) {
  QASChannel* channel = makeChannel(priority, callback, owner);
  if (channel == nullptr) return nullptr;
  channel->mWaveKind = 2;
  channel->mWaveAddress = program - 240;
  channel->mBaseRatio = 16736.015625f / 32028.5f;
  channel->mPitch = channel->mBaseRatio * QASPitch::ratioForKey(key);
  channel->mBaseVolume = 1.0f;
  const float v = static_cast<float>(velocity) / 127.0f;
  channel->mVolume = v * v;
  channel->setOscillator(0, &kOscBuiltIn);
  return channel->play() ? channel : nullptr;
}

bool initWaveBankTable(std::uint32_t n) {
  QKRHeap* heap = audioHeap();
  gRegistry.mWaveBanks = static_cast<QASWaveBank**>(heap->allocBlock(sizeof(QASWaveBank*) * n, 0));
  if (gRegistry.mWaveBanks == nullptr) return false;
  for (std::uint32_t i = 0; i < n; ++i) gRegistry.mWaveBanks[i] = nullptr;
  gRegistry.mWaveBankCount = n;
  return true;
}

bool registerWaveBank(std::uint32_t slot, const void* file, std::uint32_t size) {
  if (slot >= gRegistry.mWaveBankCount) return false;
  QKRHeap* heap = getWaveBankHeap();
  const std::uint32_t before = heap->getFreeSize();
  // A file with exactly one group takes the simple form; any other count goes to the basic parser.
  QASWaveBank* bank = QASWaveBankParser::getGroupCount(file, size) == 1
                          ? QASWaveBankParser::createSimpleWaveBank(file, size, heap)
                          : QASWaveBankParser::createBasicWaveBank(file, size, heap);
  if (bank == nullptr) return false;
  gRegistry.mWaveBankMemory += before - heap->getFreeSize();
  gRegistry.mWaveBanks[slot] = bank;
  return true;
}

QASWaveBank* getWaveBank(std::uint32_t slot) {
  return slot < gRegistry.mWaveBankCount ? gRegistry.mWaveBanks[slot] : nullptr;
}

void setWaveDir(const char* path) {
  std::size_t n = std::strlen(path);
  // Keeps two bytes back for the added slash and the terminator. A path of 126 or more characters
  // is cut to 126, so the slash can go to index 126 and the terminator to 127. An empty path
  // becomes "/".
  const std::size_t room = sizeof gRegistry.mWaveDir - 2;
  if (n > room) n = room;
  std::memcpy(gRegistry.mWaveDir, path, n);
  if (n == 0 || gRegistry.mWaveDir[n - 1] != '/') gRegistry.mWaveDir[n++] = '/';
  gRegistry.mWaveDir[n] = '\0';
}

const char* getWaveDir() { return gRegistry.mWaveDir; }

void setDefaultAramHeap(QASAramHeap* heap) { gRegistry.mAramHeap = heap; }
QASAramHeap* getDefaultAramHeap() {
  return gRegistry.mAramHeap != nullptr ? gRegistry.mAramHeap : QASKernel::getAramRoot();
}
void setWaveBankHeap(QKRHeap* heap) { gRegistry.mWaveBankHeap = heap; }
QKRHeap* getWaveBankHeap() {
  return gRegistry.mWaveBankHeap != nullptr ? gRegistry.mWaveBankHeap : audioHeap();
}

QASWaveArc* getWaveArc(std::uint32_t bankSlot, std::uint32_t i) {
  QASWaveBank* bank = getWaveBank(bankSlot);
  return bank != nullptr ? bank->getWaveArc(i) : nullptr;
}
// False covers an unregistered bank slot and a missing archive as well as a failed load, so
// callers can't tell these apart from the result.
bool loadWaveArc(std::uint32_t bankSlot, std::uint32_t i, QASAramHeap* heap) {
  QASWaveArc* arc = getWaveArc(bankSlot, i);
  return arc != nullptr && arc->load(heap);
}
bool loadWaveArcTail(std::uint32_t bankSlot, std::uint32_t i, QASAramHeap* heap) {
  QASWaveArc* arc = getWaveArc(bankSlot, i);
  return arc != nullptr && arc->loadTail(heap);
}
bool eraseWaveArc(std::uint32_t bankSlot, std::uint32_t i) {
  QASWaveArc* arc = getWaveArc(bankSlot, i);
  return arc != nullptr && arc->erase();
}

bool loadWaveArcAsync(std::uint32_t, std::uint32_t, QASAramHeap*) { return false; }
bool loadWaveArcTailAsync(std::uint32_t, std::uint32_t, QASAramHeap*) { return false; }
// A running total over successful registrations; replacing the bank in a slot adds to it and
// subtracts nothing.
std::uint32_t getBankMemory() { return gRegistry.mBankMemory; }
std::uint32_t getWaveBankMemory() { return gRegistry.mWaveBankMemory; }

}  // namespace QASBankRegistry
