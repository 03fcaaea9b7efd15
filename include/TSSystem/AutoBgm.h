// File: TSSystem/AutoBgm.h
//
// Adaptive music: a directed sequence whose tracks ask the game, through
// their user commands, which piece to play next. A conductor file read from
// the conductor archive says how: one conductor record, a track record per
// sequence track and module records per track (a depth-first tree of 20-,
// 20- and 40-byte big-endian records). While the music plays each track
// walks through its modules, alternates an on-cycle and an off-cycle of
// phrases in a module, draws patterns without playing one three times in a
// row, can copy the choices of a lower-numbered master track, and can mark
// phrases for the melody arrangers. Its random draws come from one 32-bit
// generator of its own that never touches the game's simulation.
//
// Threads: the conductor is read on the kit's audio task thread (the load's
// completion), its commands run on the kit's audio thread; the game thread
// builds and destroys the music and switches the arrangers.
#pragma once

#include <cstdint>

#include "Quarto/QAI/QADDataMgr.h"
#include "Quarto/QAI/QADPrmSet.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/support/QSUPtrList.h"
#include "TSSystem/Seq.h"

class QASTrack;

namespace TSAutoBgm {

class AutoBgm;
class Conductor;
class Module;
class Track;

// The adaptive music's generator: state × 1664525 + 1013904223 per draw.
void resetRandom();
std::uint32_t getRandomState();
// The next draw in [0, 1).
float drawRandom();
// The next draw as an index below n.
std::uint32_t drawBelow(std::uint32_t n);

// One cycle of a module: a step counter, a phrase index and its length.
class CycleBase {
 public:
  CycleBase(Module* module, bool on) : mModule(module), mOn(on) {}
  virtual ~CycleBase() = default;
  std::uint8_t length() const;
  // Command 0xC00.
  virtual std::uint16_t step(QASTrack* track) = 0;
  // Command 0xD00.
  std::uint16_t endCheck() const;
  // The phrase of this step into register 8 (both cycles).
  std::uint16_t phrasePart(QASTrack* track);

  Module* mModule;
  bool mOn;
  std::uint8_t mStep = 0;
  std::uint8_t mPhraseIndex = 0;
};

class OnCycle : public CycleBase {
 public:
  explicit OnCycle(Module* module) : CycleBase(module, true) {}
  std::uint16_t step(QASTrack* track) override;
  // The next pattern into registers 6 and 7.
  void choosePattern(QASTrack* track);

  std::int16_t mHistory[2] = {-1, -1};
  std::uint8_t mHistoryCount = 0;
};

class OffCycle : public CycleBase {
 public:
  explicit OffCycle(Module* module) : CycleBase(module, false) {}
  std::uint16_t step(QASTrack* track) override { return phrasePart(track); }
};

// One musical section of a track (40 bytes in the file).
class Module : public QADUtility::PrmSetBase {
 public:
  static constexpr std::uint32_t kFileSize = 40;
  Module();
  ~Module() override;

  Track* getOwnerTrack() const;
  // A parameter changed: told to the track.
  void onChanged() override;
  // Command 0x900.
  std::uint16_t stepDecision();
  CycleBase* currentCycle() { return mCurrent == 0 ? static_cast<CycleBase*>(&mOnCycle) : &mOffCycle; }
  void switchCycle() { mCurrent = mCurrent == 0 ? 1 : 0; }
  // Reads its pattern and phrase lists out of the sequence data.
  void resolveLists();
  std::uint16_t startWait() const;

  QADUtility::PrmSlider<std::int16_t> mLength;
  QADUtility::PrmSlider<std::int16_t> mMinUnits;
  QADUtility::Prm<std::uint8_t> mSpare;
  QADUtility::PrmRadioButton<std::uint8_t> mPhraseMode;
  QADUtility::PrmSlider<std::uint8_t> mReg3High;
  QADUtility::PrmSlider<std::uint8_t> mReg3Low;
  QADUtility::PrmSlider<std::int16_t> mPatternList;
  QADUtility::PrmSlider<std::int16_t> mPhraseList;
  QADUtility::PrmSlider<std::uint8_t> mOnLength;
  QADUtility::PrmSlider<std::uint8_t> mOffLength;
  QADUtility::PrmSlider<std::int16_t> mTranspose;
  QADUtility::PrmSlider<std::uint8_t> mVolume;
  QADUtility::PrmSlider<std::uint8_t> mPan;
  QADUtility::PrmRadioButton<std::uint8_t> mHalf;

  std::uint16_t mUnitsPlayed = 0;
  const std::uint8_t* mPatterns = nullptr;
  std::uint32_t mPatternCount = 0;
  const std::uint8_t* mPhrases = nullptr;
  std::uint32_t mPhraseCount = 0;
  std::uint16_t mLastPhrase = 0xFFFF;
  std::int16_t mLastPattern = -1;
  std::uint8_t mCurrent = 0;
  std::uint8_t mResolved = 0;
  OnCycle mOnCycle{this};
  OffCycle mOffCycle{this};
};

// One sequence track's modules (20 bytes in the file, then its modules).
class Track : public QADUtility::PrmSetRc<Module> {
 public:
  static constexpr std::uint32_t kFileSize = 20;
  static constexpr std::uint8_t kNone = 255;
  static constexpr std::uint8_t kNoMaster = 16;
  Track();

  Conductor* getConductor() const;
  // A parameter of the track or of a module changed: told to the conductor.
  void onChanged() override;
  Module* getModule(std::uint32_t i) { return getChild(i); }
  Module* getCurrentModule() { return mCurrentModule == kNone ? nullptr : getChild(mCurrentModule); }
  // Command 0x600: the start wait.
  std::uint16_t start();
  // Command 0x800: the next module's start wait (0 without modules).
  std::uint16_t startModule(QASTrack* track);

  QADUtility::PrmSlider<std::int16_t> mLength;
  QADUtility::PrmRadioButton<std::uint8_t> mHalf;
  char mNameText[9] = {};
  QADUtility::StrEditBox mName;
  QADUtility::PrmSlider<std::uint8_t> mMaster;
  QADUtility::PrmSlider<std::uint8_t> mVolume;

  std::uint8_t mNumber = 0;
  std::uint8_t mCurrentModule = kNone;
  Track* mMasterTrack = nullptr;
};

// The whole conductor of one adaptive music (20 bytes, then its tracks).
class Conductor : public QADUtility::PrmSetRc<Track> {
 public:
  static constexpr std::uint32_t kFileSize = 20;
  explicit Conductor(AutoBgm* owner = nullptr);

  Track* getTrack(std::uint32_t i) { return getChild(i); }
  std::uint32_t getTrackCount() const { return getChildCount(); }
  // A parameter of the tree changed (a parameter editor's change): the
  // owner stops and resets its music.
  void onChanged() override;
  // Commands 0x300, 0x600 and 0x800 from `track` (`top` is its root).
  std::uint16_t command(QASTrack* track, std::uint16_t command, std::uint32_t argument, QASTrack* top);
  // The sequence data's bytes at `offset`, or null when fewer than `count`
  // bytes lie there (fatal).
  const std::uint8_t* dataAt(std::uint32_t offset, std::uint32_t count) const;

  QADUtility::PrmRadioButton<std::uint8_t> mBeatInterval;
  QADUtility::Prm<std::uint8_t> mTempo;
  const std::uint8_t* mPatternTable = nullptr;
  const std::uint8_t* mPhraseTable = nullptr;
  std::uint32_t mUnits = 0;
  AutoBgm* mOwner;
  // The sequence data the tables lie in (from the announcing track).
  const std::uint8_t* mData = nullptr;
  std::uint32_t mDataSize = 0;
};

// Checks that a conductor file of `size` bytes holds every record its
// counts announce (fatal otherwise); true when it does.
bool checkConductorFile(const void* data, std::uint32_t size);

// Owns the one conductor of an adaptive music, made on the first load on
// the sound scene's heap.
class ConductorMgr : public QADUtility::PrmDataMgrNode<Conductor, AutoBgm> {
 public:
  ConductorMgr(AutoBgm* owner, QKRHeap* heap) : PrmDataMgrNode(owner, heap) {}
  // True when it made the conductor now.
  bool createConductor() { return prepare(); }
  // Reads the conductor once from the bytes (checked against its counts
  // first); a later call does nothing. A read that comes short is fatal.
  void loadData(const void* data, std::uint32_t size);
  Conductor* getConductor() const { return getRecord(); }
  QKRHeap* getHeap() { return getDataHeap(); }
};

// A melody arranger: decides whether a phrase of a masked track is played
// in its arranged form.
class MeloArrBase : public QKRHeapObject {
 public:
  MeloArrBase() : mLink(this) {}
  virtual ~MeloArrBase() = default;
  virtual void enable(Track*) { mEnabled = 1; }
  virtual void disable(Track*) { mEnabled = 0; }
  virtual void before(std::uint8_t, std::uint8_t) {}
  virtual void after(std::uint8_t, std::uint8_t) {}
  virtual bool decide(std::uint8_t track, std::uint8_t step) = 0;

  QSUPtrLink mLink;
  std::uint8_t mActive = 0;
  std::uint8_t mEnabled = 0;
};

// Arranges when the kit's random number is below its probability.
class MeloArr_RandomAvoid : public MeloArrBase {
 public:
  explicit MeloArr_RandomAvoid(float probability) : mProbability(probability) {}
  bool decide(std::uint8_t track, std::uint8_t step) override;

  float mProbability;
};

class MeloArrMgr {
 public:
  ~MeloArrMgr();
  // Appended and marked active.
  void attach(MeloArrBase* arranger);
  // Track below 16 and step not 255 (both fatal otherwise).
  bool checkAvoid(std::uint8_t track, std::uint8_t step);

  QSUPtrList mList;
  std::uint16_t mTrackMask = 0;
  std::uint8_t mEnabled = 0;
};

// The root track of adaptive music: its beat counts the units played.
class AutoBgmSeqTrackRoot : public TSSystem::SeqTrackRoot {
 public:
  explicit AutoBgmSeqTrackRoot(ConductorMgr* conductors) : mConductors(conductors) {}
  std::int32_t beat() override;

  ConductorMgr* mConductors;
};

class AutoBgm : public TSSystem::DirectedBgm {
 public:
  AutoBgm(const char* conductor, const char* name, const TSSystem::SeqInfo& info, std::uint8_t waveScene,
          TSSystem::DirectorMgrBase* directors);
  ~AutoBgm() override;
  std::int32_t getSeqType() const override { return 3; }
  // The sequence's load, then the conductor's.
  void loadSeqAsync(TSSystem::LoadStatus* status) override;
  // The plain start; then each conductor track learns its number and the
  // sequence's track its volume.
  void startSeq() override;
  // From the idle pause state: types 0 and 1 silence the music within one
  // frame (0 is kept as 1), 2 ducks it to the duck volume within one frame,
  // 3 stops it. The plain resume undoes each.
  void pauseOn(std::int32_t type) override;
  TSSystem::SeqTrackRoot* newRootTrack() override;

  // Reads the conductor file named at construction from the conductor
  // archive on the audio task thread.
  void loadConductor(TSSystem::LoadStatus* status);
  // The load's completion (audio task thread).
  void onConductorRead(std::uint32_t size);
  // The conductor's data changed: the music stops at once, its tracks and
  // directors reset; the next start plays the changed data.
  void stopAndReset();

  const char* getConductorName() const { return mConductorName; }
  Conductor* getConductor() const { return mConductors != nullptr ? mConductors->getConductor() : nullptr; }

  char* mConductorName = nullptr;
  std::uint8_t mWaveScene;
  ConductorMgr* mConductors = nullptr;
  TSSystem::LoadStatus* mLoadStatus = nullptr;
  void* mLoadBuffer = nullptr;
  std::uint8_t mLoading = 0;
  MeloArrMgr mMeloArr;
};

}  // namespace TSAutoBgm
