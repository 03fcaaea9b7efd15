// Adaptive music while it plays: the conductor's answers to the sequence's
// commands (track and module starts with their waits, the module's step
// decisions, the cycles' phrase and pattern choices), the melody arrangers,
// the units counted on the beat, and the music's start.
#include <cstring>

#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAS/QASTrack.h"
#include "TSSystem/AutoBgm.h"
#include "TSSystem/ObjectHandles.h"
#include "TSSystem/TSCommon.h"

namespace TSAutoBgm {

namespace {

constexpr const char* kFile = "src/plugProjectFaldrinU/TSAutoBgmPlay";
constexpr std::uint32_t kMaxListEntries = 255;

std::uint32_t gRandom = 0;

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t be24(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

// A length unit is 120 and a half adds 60, so length 4 with half 1 gives 540. Values of `half`
// other than 1 add nothing. The result is cut to 16 bits: length 547 would come out as 104.
std::uint16_t waitFor(std::int16_t length, std::uint8_t half) {
  return static_cast<std::uint16_t>(length * 120 + (half == 1 ? 60 : 0));
}

}  // namespace

// Starting again from the same state makes the following draws repeat exactly.
void resetRandom() { gRandom = 0; }
std::uint32_t getRandomState() { return gRandom; }

float drawRandom() {
  gRandom = gRandom * 1664525u + 1013904223u;
  // The upper 23 bits of the state become the mantissa of a float whose exponent puts it in 1 to
  // 2. Taking away 1 leaves a value from 0 up to, but not including, 1.
  const std::uint32_t bits = (gRandom >> 9) | 0x3F800000u;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value - 1.0f;
}

// The product is cut down to a whole number from 0 to n - 1: a draw of 0.75 with n = 4 gives 3.
// With n = 0 the result is 0, which lets an empty list read its terminator.
std::uint32_t drawBelow(std::uint32_t n) { return static_cast<std::uint32_t>(drawRandom() * static_cast<float>(n)); }

// ---- conductor ----

const std::uint8_t* Conductor::dataAt(std::uint32_t offset, std::uint32_t count) const {
  // The offset is tested first so that the subtraction cannot wrap. A count of 0 accepts an offset
  // equal to the size, so such a pointer may not be read without a further check.
  if (mData == nullptr || offset > mDataSize || mDataSize - offset < count) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  return mData + offset;
}

std::uint16_t Conductor::command(QASTrack* track, std::uint16_t command, std::uint32_t argument, QASTrack* top) {
  TS_ASSERT(kFile, track != nullptr);
  if (track == nullptr) return 0;
  switch (command) {
    case 0x300: {
      // Without a top track the calling track serves as one, for both the tempo and the sequence
      // data.
      if (top == nullptr) top = track;
      top->setTempo(mTempo.get());
      // The data and its size must be in place before the dataAt calls below, which check against
      // them.
      mData = top->mData;
      mDataSize = top->mSize;
      // Each offset arrives as two 16-bit registers, high half first: 1 and 0x0200 make 0x10200.
      // An offset of 0 means no table.
      const std::uint32_t patterns = (std::uint32_t{track->mRegs[2]} << 16) + track->mRegs[3];
      const std::uint32_t phrases = (std::uint32_t{track->mRegs[4]} << 16) + track->mRegs[5];
      TS_ASSERT(kFile, patterns != 0 && phrases != 0);
      mPatternTable = patterns != 0 ? dataAt(patterns, 0) : nullptr;
      mPhraseTable = phrases != 0 ? dataAt(phrases, 0) : nullptr;
      mUnits = 0;
      // The sequence is told how many tracks to start.
      return static_cast<std::uint16_t>(getTrackCount());
    }
    case 0x600:
    case 0x800: {
      // The low four bits name the track, so 0x13 means track 3.
      const std::uint32_t n = argument & 15;
      TS_ASSERT(kFile, n < getTrackCount());
      Track* t = getTrack(n);
      if (t == nullptr) return 0;
      // 0x600 resets the track and answers its starting wait; 0x800 moves it to its next module
      // and answers that module's wait.
      return command == 0x600 ? t->start() : t->startModule(track);
    }
    default:
      return 0;
  }
}

// ---- tracks ----

std::uint16_t Track::start() {
  // With no current module, the next startModule begins at module 0.
  mCurrentModule = kNone;
  mMasterTrack = nullptr;
  const std::uint8_t master = mMaster.get();
  if (master != kNoMaster) {
    // A master must have a lower number than its follower: track 2 may follow 0 or 1, but not
    // itself or track 3. This also rules out circles of masters.
    if (master >= mNumber) {
      Sys::panic(kFile, __LINE__,
                 "ユニゾンマスタートラックはユニゾントラックより若い番号のトラックである必要があります");
      return 0;
    }
    Conductor* conductor = getConductor();
    mMasterTrack = conductor != nullptr ? conductor->getTrack(master) : nullptr;
    TS_ASSERT(kFile, mMasterTrack != nullptr);
  }
  // The resolved lists point into the sequence data, so each start has them looked up afresh.
  for (std::uint32_t i = 0; i < getChildCount(); ++i) getModule(i)->mResolved = 0;
  // A follower takes the half from its master but keeps its own length.
  const std::uint8_t half = mMasterTrack != nullptr ? mMasterTrack->mHalf.get() : mHalf.get();
  return waitFor(mLength.get(), half);
}

std::uint16_t Track::startModule(QASTrack* track) {
  const std::uint32_t count = getChildCount();
  if (count == 0) return 0;
  // The first call picks module 0 and later ones step on, stopping at the last: three modules play
  // as 0, 1, 2, 2 and so on.
  if (mCurrentModule == kNone) {
    mCurrentModule = 0;
  } else if (mCurrentModule + 1u < count) {
    ++mCurrentModule;
  }
  Module* m = getModule(mCurrentModule);
  if (m == nullptr) return 0;
  TSSystem::ObjectHandles::write(track, 20, m, TSSystem::ObjectHandles::kModule);
  // Two parameters form one 16-bit register value: 2 and 5 give 517.
  track->mRegs[3] = static_cast<std::uint16_t>(m->mReg3High.get() * 256 + m->mReg3Low.get());
  // Volume and pan are capped at 127 so that the ramps below get at most 1.0.
  const std::uint8_t volume = m->mVolume.get() < 127 ? m->mVolume.get() : 127;
  const std::uint8_t pan = m->mPan.get() < 127 ? m->mPan.get() : 127;
  track->setParamRamp(0, static_cast<float>(volume) / 127.0f, 0);
  track->setParamRamp(3, static_cast<float>(pan) / 127.0f, 0);
  track->mTranspose = static_cast<std::int8_t>(m->mTranspose.get() & 0xFF);
  // A module entered again starts its counts and both cycles from the beginning.
  m->mUnitsPlayed = 0;
  m->mCurrent = 0;
  // -1 means no pattern chosen yet; a follower that reads it in OnCycle::choosePattern uses
  // pattern 0.
  m->mLastPattern = -1;
  m->mOnCycle.mStep = 0;
  m->mOffCycle.mStep = 0;
  // Two cycles of length 0 would make stepDecision switch between them without a step being
  // played.
  TS_ASSERT(kFile, m->mOnLength.get() != 0 || m->mOffLength.get() != 0);
  if (m->mResolved == 0) {
    m->resolveLists();
    m->mResolved = 1;
  }
  return m->startWait();
}

// ---- modules ----

std::uint16_t Module::startWait() const {
  const Track* track = getOwnerTrack();
  std::uint8_t half = mHalf.get();
  if (track != nullptr && track->mMasterTrack != nullptr) {
    // The half comes from the master's first module, whichever module the master is playing. A
    // master without modules counts as no half.
    Module* first = track->mMasterTrack->getModule(0);
    half = first != nullptr ? first->mHalf.get() : 0;
  }
  return waitFor(mLength.get(), half);
}

namespace {

// The list of entry `number` of `table`: its start and the count of
// `entrySize`-byte entries before the terminator of 0xFF bytes.
const std::uint8_t* resolveList(const Conductor& conductor, const std::uint8_t* table, std::int16_t number,
                                std::uint32_t entrySize, std::uint32_t* count) {
  *count = 0;
  if (table == nullptr || number < 0) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  const auto tableOffset = static_cast<std::uint32_t>(table - conductor.mData);
  // Table entries are three bytes each, so entry 2 lies 6 bytes in. The value there is an offset
  // from the start of the sequence data, not from the table.
  const std::uint8_t* entry = conductor.dataAt(tableOffset + 3u * static_cast<std::uint32_t>(number), 3);
  if (entry == nullptr) return nullptr;
  const std::uint32_t offset = be24(entry);
  // The limit ends the search in a list without a terminator, and every entry is bounds-checked
  // before it is read.
  for (std::uint32_t i = 0; i < kMaxListEntries; ++i) {
    const std::uint8_t* at = conductor.dataAt(offset + i * entrySize, entrySize);
    if (at == nullptr) return nullptr;
    bool end = true;
    // All bytes of the entry must be 0xFF: in a list of two-byte entries, FF 12 is still an entry
    // and FF FF ends it.
    for (std::uint32_t b = 0; b < entrySize; ++b) end = end && at[b] == 0xFF;
    if (end) {
      *count = i;
      // The terminator is not counted. An empty list gives a count of 0 and a pointer to the
      // terminator itself, which the cycles may read.
      return conductor.mData + offset;
    }
  }
  Sys::panic(kFile, __LINE__, "T2Assert");
  return nullptr;
}

}  // namespace

void Module::resolveLists() {
  Track* track = getOwnerTrack();
  Conductor* conductor = track != nullptr ? track->getConductor() : nullptr;
  TS_ASSERT(kFile, conductor != nullptr);
  if (conductor == nullptr) return;
  // A pattern entry takes three bytes and a phrase entry two, matching the strides in
  // choosePattern and phrasePart.
  mPatterns = resolveList(*conductor, conductor->mPatternTable, mPatternList.get(), 3, &mPatternCount);
  mPhrases = resolveList(*conductor, conductor->mPhraseTable, mPhraseList.get(), 2, &mPhraseCount);
}

std::uint16_t Module::stepDecision() {
  Track* track = getOwnerTrack();
  TS_ASSERT(kFile, track != nullptr && track->getCurrentModule() == this);
  if (track == nullptr || track->getCurrentModule() != this) return 0;
  // The last module has none to move on to, so it keeps cycling however many units it has played.
  const bool last = track->mCurrentModule + 1u >= track->getChildCount();
  // Answer 1 asks for the next module. The units are counted in AutoBgmSeqTrackRoot::beat.
  if (!last && mUnitsPlayed >= mMinUnits.get()) return 1;
  CycleBase* cycle = currentCycle();
  const std::uint8_t length = cycle->length();
  // A cycle of length 0 is passed over at once, with the same answer as a finished one.
  if (length == 0) {
    switchCycle();
    return 2;
  }
  cycle->mStep = static_cast<std::uint8_t>(cycle->mStep + 1);
  // With length 4 the step runs 1, 2, 3, 4; the fifth call makes 5, which goes back to 0 and
  // switches cycles. With length 255 the 8-bit step wraps to 0 by itself, with the same effect.
  if (cycle->mStep > length) cycle->mStep = 0;
  if (cycle->mStep == 0) {
    switchCycle();
    return 2;
  }
  // The first step of an on cycle has its own answer, 3; the other steps, and those of an off
  // cycle, give 0.
  if (cycle->mStep == 1) return cycle->mOn ? 3 : 0;
  return 0;
}

// ---- cycles ----

std::uint8_t CycleBase::length() const { return mOn ? mModule->mOnLength.get() : mModule->mOffLength.get(); }

namespace {

Module* masterModule(const Module& module) {
  const Track* track = module.getOwnerTrack();
  if (track == nullptr || track->mMasterTrack == nullptr) return nullptr;
  Module* master = track->mMasterTrack->getCurrentModule();
  TS_ASSERT(kFile, master != nullptr);
  return master;
}

bool hasMaster(const Module& module) {
  const Track* track = module.getOwnerTrack();
  return track != nullptr && track->mMasterTrack != nullptr;
}

}  // namespace

std::uint16_t CycleBase::phrasePart(QASTrack* track) {
  Module& m = *mModule;
  const bool sequential = m.mPhraseMode.get() == 1;
  std::uint32_t index;
  if (sequential) {
    // All phrases have been handed out: answer 4 leaves the register and the last phrase
    // untouched.
    if (mPhraseIndex == m.mPhraseCount) return 4;
    index = mPhraseIndex;
    mPhraseIndex = static_cast<std::uint8_t>(mPhraseIndex + 1);
  } else {
    index = drawBelow(m.mPhraseCount);
  }
  std::uint16_t value;
  // A follower repeats its master's last phrase. Its own index has still advanced, or its random
  // draw been made, so following does not change how many draws are used.
  if (hasMaster(m)) {
    Module* master = masterModule(m);
    value = master != nullptr ? master->mLastPhrase : 0xFFFF;
  } else {
    // An empty list reads its terminator.
    value = m.mPhrases != nullptr ? be16(m.mPhrases + 2 * index) : 0xFFFF;
  }
  // Only a phrase written asks the arrangers (whose decision draws from
  // the parameter library's generator).
  std::uint16_t flag = 0;
  // The avoid bit can be added only in an on cycle, and only for tracks 0 to 15, the range the
  // arrangers' mask covers.
  if (mOn) {
    const Track* owner = m.getOwnerTrack();
    const std::uint8_t number = owner != nullptr ? owner->mNumber : 0;
    TS_ASSERT(kFile, number <= 15);
    AutoBgm* music = owner != nullptr && owner->getConductor() != nullptr ? owner->getConductor()->mOwner : nullptr;
    if (music != nullptr && number <= 15 && music->mMeloArr.checkAvoid(number, mStep)) flag = 0x8000;
  }
  value = static_cast<std::uint16_t>(value | flag);
  track->mRegs[8] = value;
  // Stored with the avoid bit included, so a follower inherits its master's bit and its own check
  // can add the bit but not remove it.
  m.mLastPhrase = value;
  return sequential ? 3 : 1;
}

std::uint16_t CycleBase::endCheck() const {
  const Module& m = *mModule;
  // In sequential mode the end is held back until every phrase has been given out; after that, as
  // in the other mode, it falls on the last step of an on cycle.
  if (m.mPhraseMode.get() == 1 && mPhraseIndex != m.mPhraseCount) return 0;
  return mOn && mStep == length() ? 1 : 0;
}

void OnCycle::choosePattern(QASTrack* track) {
  Module& m = *mModule;
  std::int16_t index;
  if (hasMaster(m)) {
    Module* master = masterModule(m);
    index = master != nullptr ? master->mLastPattern : 0;
    // A master that has not chosen yet still holds -1, which is read as the first pattern.
    if (index < 0) index = 0;
  } else if (m.mPatternCount < 2) {
    // With one pattern or none there is nothing to choose, so neither a draw nor the history is
    // spent.
    index = 0;
  } else {
    const std::uint32_t n = m.mPatternCount;
    const std::uint32_t x = drawBelow(n);
    // Keeps a pattern from playing three times running. If both remembered choices equal x, a
    // second draw picks among the other n - 1 and skips over x: with n = 4 and x = 1, draws 0, 1,
    // 2 become 0, 2, 3.
    if (mHistoryCount == 2 && mHistory[0] == static_cast<std::int16_t>(x) &&
        mHistory[1] == static_cast<std::int16_t>(x)) {
      const std::uint32_t y = drawBelow(n - 1);
      index = static_cast<std::int16_t>(y >= x ? y + 1 : y);
    } else {
      index = static_cast<std::int16_t>(x);
    }
    // The history holds the last two choices, older first; once full, it shifts by one.
    if (mHistoryCount == 2) {
      mHistory[0] = mHistory[1];
      mHistory[1] = index;
    } else {
      mHistory[mHistoryCount++] = index;
    }
  }
  m.mLastPattern = index;
  // An empty list reads its terminator. A master's choice may lie beyond
  // this module's list: its entry is read on in the sequence data, as far
  // as the data goes (past its end, as a terminator).
  const std::uint8_t* entry = m.mPatterns != nullptr ? m.mPatterns + 3 * static_cast<std::uint32_t>(index) : nullptr;
  const Track* owner = m.getOwnerTrack();
  const Conductor* conductor = owner != nullptr ? owner->getConductor() : nullptr;
  // All three bytes of the entry must lie inside the sequence data, or it is treated as missing.
  if (entry != nullptr && conductor != nullptr && conductor->mData != nullptr &&
      (entry < conductor->mData || static_cast<std::uint32_t>(entry - conductor->mData) > conductor->mDataSize ||
       conductor->mDataSize - static_cast<std::uint32_t>(entry - conductor->mData) < 3)) {
    entry = nullptr;
  }
  track->mRegs[6] = entry != nullptr ? entry[0] : 0xFF;
  track->mRegs[7] = entry != nullptr ? be16(entry + 1) : 0xFFFF;
}

std::uint16_t OnCycle::step(QASTrack* track) {
  // In sequential mode the phrase goes first, because answer 4 must come before a pattern is
  // chosen. Otherwise the pattern goes first; both may draw from the same generator, so swapping
  // them would change the music that follows from a given state.
  if (mModule->mPhraseMode.get() == 1) {
    if (phrasePart(track) == 4) return 4;
    choosePattern(track);
    return 2;
  }
  choosePattern(track);
  phrasePart(track);
  return 0;
}

// ---- melody arrangers ----

bool MeloArr_RandomAvoid::decide(std::uint8_t, std::uint8_t) { return QAInter::random01() < mProbability; }

MeloArrMgr::~MeloArrMgr() {
  while (QSUPtrLink* link = mList.getFirst()) mList.remove(link);
}

void MeloArrMgr::attach(MeloArrBase* arranger) {
  if (arranger == nullptr) return;
  // The list holds the arranger's own link, so an attached arranger must stay alive until it is
  // unlinked.
  arranger->mActive = 1;
  mList.append(&arranger->mLink);
}

bool MeloArrMgr::checkAvoid(std::uint8_t track, std::uint8_t step) {
  TS_ASSERT(kFile, track < 16 && step != 255);
  if (track >= 16 || step == 255) return false;
  // Each track has one bit in the mask: track 3 is tested with 0x8.
  if (mEnabled == 0 || (mTrackMask & (1u << track)) == 0) return false;
  bool decision = false;
  for (QSUPtrLink* link = mList.getFirst(); link != nullptr; link = link->getNext()) {
    auto* arranger = static_cast<MeloArrBase*>(link->getObject());
    arranger->before(track, step);
    // The first yes settles the answer and later arrangers are not asked, so they make no draw.
    // The before and after calls still reach every arranger, even a disabled one.
    if (!decision && arranger->mEnabled == 1) decision = arranger->decide(track, step);
    arranger->after(track, step);
  }
  return decision;
}

// ---- the music ----

std::int32_t AutoBgmSeqTrackRoot::beat() {
  SeqTrackRoot::beat();
  Conductor* conductor = mConductors != nullptr ? mConductors->getConductor() : nullptr;
  TS_ASSERT(kFile, conductor != nullptr);
  if (conductor == nullptr) return mBeatValue;
  // Every second beat, the first counting.
  if ((mBeatFlags & 1) != 0) {
    // The conductor's count and that of each track's current module rise together; tracks that
    // have not entered a module are passed over.
    ++conductor->mUnits;
    for (std::uint32_t i = 0; i < conductor->getTrackCount(); ++i) {
      if (Module* m = conductor->getTrack(i)->getCurrentModule()) ++m->mUnitsPlayed;
    }
  }
  // The conductor's interval replaces the root track's own beat value, which is returned only when
  // there is no conductor.
  return conductor->mBeatInterval.get();
}

void AutoBgm::pauseOn(std::int32_t type) {
  // A pause already in force wins; a second call does not change its kind.
  if (mPauseState != kNotPaused) return;
  QAISound** slot = getHandle();
  TS_ASSERT(kFile, type >= 0 && type <= 3);
  if (slot == nullptr || type < 0 || type > 3) return;
  // A full pause is recorded as kSilenced, since both are carried out by taking the volume to 0.
  mPauseState = type == kFullPause ? kSilenced : type;
  QAISound* sound = *slot;
  if (sound == nullptr) {
    // With no sound to act on, the state is taken back so that a later pause is not ignored.
    mPauseState = kNotPaused;
    return;
  }
  switch (type) {
    case kFullPause:
    case kSilenced:
      sound->setVolume(0.0f, 1, 11);
      break;
    case kDucked: {
      // A duck volume of 64 gives about 0.5; values above 127 are held at 1.
      const float duck = static_cast<float>(mDuckVolume) / 127.0f;
      sound->setVolume(duck < 1.0f ? duck : 1.0f, 1, 11);
      break;
    }
    default:
      stopSeq(0);
      break;
  }
}

TSSystem::SeqTrackRoot* AutoBgm::newRootTrack() { return new AutoBgmSeqTrackRoot(mConductors); }

void AutoBgm::startSeq() {
  // The base start comes first, because the sound fetched below is the one it starts.
  DirectedBgm::startSeq();
  QAISound* sound = getSound();
  Conductor* conductor = getConductor();
  if (sound == nullptr || conductor == nullptr) return;
  auto* sequence = static_cast<QAISequence*>(sound);
  for (std::uint32_t i = 0; i < conductor->getTrackCount(); ++i) {
    Track* track = conductor->getTrack(i);
    track->mNumber = static_cast<std::uint8_t>(i);
    float volume = static_cast<float>(track->mVolume.get()) / 127.0f;
    // 127 is full volume, and larger values are held there.
    if (volume > 1.0f) volume = 1.0f;
    sequence->setTrackVolume(static_cast<std::uint8_t>(i), volume, 0);
  }
}

}  // namespace TSAutoBgm
