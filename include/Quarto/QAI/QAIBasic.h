// File: Quarto/QAI/QAIBasic.h
//
// The audio system: the one object through which the game starts the
// audio engine, mounts the sequence archive, reads the audio setup file,
// registers and loads the sound banks, owns the effect, sequence and
// stream controls and drives them once per game frame, starts and stops
// sounds by id, tells the controls where the listeners are, and fades
// everything out before a reset. With audio switched off by the port every
// entry returns at once and nothing waits for the engine. Game thread,
// except the fade's sub-frame callback (audio thread) and the bank-load
// markers (task thread).
#pragma once

#include <cstdint>

#include "Quarto/QAI/QAIAudioSetupFile.h"
#include "vesper/mtx/mtx.h"

class QAISe;
class QAISequence;
class QAISound;
class QAIStream;
class QASTrack;
class QKRArchive;
class QKRHeap;
struct QAISoundActor;

namespace QAInter {
struct SoundInfo;
class SeControl;
class SeqControl;
class StreamControl;
}

class QAIBasic {
 public:
  enum StopState : std::uint8_t { kRunning = 0, kFading = 1, kSilenced = 2, kFinished = 3 };

  struct Listener {
    const Vec* position;
    const Vec* second;
    const float (*matrix)[4];
  };

  struct DelayedStop {
    DelayedStop* prev;
    DelayedStop* next;
    QAISound* sound;  // the handle slot of the sound to stop
    std::uint32_t framesLeft;
    float position[3];  // where a sound outliving its holder stays
  };

  // Records itself as the current audio system and makes the engine heap
  // the audio heap until start-up chooses one.
  QAIBasic();
  // Destroys the controls and their handles and unmounts the sequence
  // archive if this system mounted it.
  virtual ~QAIBasic();

  static QAIBasic* getCurrent() { return sCurrent; }
  // Where the system asks whether audio runs (the port's switch unless a
  // test replaces it).
  using AudioSwitch = bool (*)();
  static void setAudioSwitch(AudioSwitch audioSwitch);
  static bool isAudioEnabled();

  // The handle factories: the controls make their fixed pools of handles
  // through these at start-up (a game derives its own handles here). The
  // defaults make plain handles on the audio heap, or on the engine heap
  // when there is none; null when the heap is full. A handle is given back
  // by its destructor and the heap's free.
  virtual QAISequence* newSequence();
  virtual QAISe* newSe();
  virtual QAIStream* newStream();
  virtual bool getActorFlag(std::uint32_t actorInfo);
  virtual std::uint32_t getVariantOffset(std::uint32_t actorInfo);
  virtual float getActorFx(std::uint32_t actorInfo);
  // The sound table's defaults for a new sound, in move slot 1, at once.
  virtual void applyTableEntry(QAISound* sound);
  // Installs the sequence callback on the engine's tracks.
  virtual void setSeqCallback();

  // Engine start-up: memory, the auxiliary range from 0x4000, the track
  // pool, the task and audio threads, output volume and level; then the
  // state is running. False (state left finished) when a step fails.
  bool initDriver(QKRHeap* heap, std::uint32_t auxiliarySize);
  // Interface start-up: the audio heap, the bank and stream paths, the
  // sequence archive, the setup file (with the bank registration), the
  // start-up bank loads, the delayed-stop table, the effect lines, the
  // three controls and the sequence data cache, the listener table and the
  // start-up sequence hook. False when audio is off, the setup file fails
  // or the heap cannot hold a table.
  bool initInterface();
  // The delayed stops, the per-frame bank loads, then the effect, sequence
  // and stream controls, while running or fading; then the frame count.
  void processFrame();
  // Setup data already in memory (4-aligned, writable): read at start-up
  // instead of the file (load mode 4).
  void setSetupData(void* data, std::uint32_t size);

  // Starts a sound by id: effects, sequences and streams go to the control
  // module registered for their kind; kind 1 starts nothing. Nothing when
  // audio is off; sequence starts are refused while system flag bit 1 is
  // set, stream starts while bit 2 is. False when nothing was started.
  bool startSoundById(std::uint32_t id, QAISound** handleSlot, const QAISoundActor* actor,
                      std::uint32_t fadeFrames, std::uint8_t listener);
  using Starter = bool (*)(QAIBasic* system, std::uint32_t id, QAISound** handleSlot,
                           const QAISoundActor* actor, std::uint32_t fadeFrames,
                           std::uint8_t listener);
  // The control modules register how they start their kind (0 effects, 2
  // sequences, 3 streams).
  static void setStarter(std::uint32_t kind, Starter starter);
  // The effect branch of the start (the effect control refuses a blocked
  // category and clears the handle slot).
  bool startSe(std::uint32_t id, QAISound** handleSlot, const QAISoundActor* actor,
               std::uint32_t fadeFrames, std::uint8_t listener);
  // Stops one sound through the control of its kind.
  void haltSound(QAISound* sound, std::uint32_t fadeFrames);
  // Stops at once every playing effect of the category.
  void stopSeCategory(std::uint32_t category);
  // Stops at once every effect, sequence and stream with exactly this id.
  void haltSoundsWithId(std::uint32_t id);

  QAInter::SeControl* getSeControl() const { return mSeControl; }
  QAInter::SeqControl* getSeqControl() const { return mSeqControl; }
  QAInter::StreamControl* getStreamControl() const { return mStreamControl; }
  const QAInter::AudioSetupFile& getSetupFile() const { return mSetup; }
  // The sequence control's effect-sequence slot (null before start-up).
  QAISound** getEffectSequenceSlot();
  // The sequence control's slot that a sequence start without one uses
  // for player `player` (null before start-up or for no such player).
  QAISound** getDefaultSequenceSlot(std::uint32_t player);
  // The mounted sequence archive (null when it is not on the disc).
  static QKRArchive* getSequenceArchive();

  // Nothing when audio is off or the system is not running. Frames below 6
  // become 5.
  void stopAll(std::uint32_t frames, std::uint8_t stopThread);
  // 0 running, 1 fading or silenced, 2 finished.
  std::uint8_t getStopState() const;
  std::uint8_t getSystemState() const;

  // Null when no entry is free; the caller stores the sound to stop.
  DelayedStop* addDelayedStop(std::uint32_t frames);
  void setListener(const Vec* pos, const Vec* second,
                   const float (*matrix)[4], std::uint32_t i);
  const Listener* getListener(std::uint32_t i) const;

  static std::uint32_t getSubIndex(std::uint32_t id);
  static std::uint32_t getDataNumber(std::uint32_t id);

  void setLoadMode(std::uint8_t mode) { mLoadMode = mode; }
  // The player's sound mode: kept for the sounds (2 = surround) and given
  // to the engine as mono 0, surround 2, else stereo 1.
  void setOutputMode(std::uint8_t mode);
  // Bit 4 of the system flags (kept, read by nothing in the kit).
  void setOptionFlag(bool on);
  std::uint32_t getFrameCount() const { return mFrameCount; }
  const char* getBankPath() const { return mBankPath; }
  const char* getStreamPath() const { return mStreamPath; }

  // A 32-byte-aligned copy on the audio heap; null when it does not fit.
  static void* copyToAudioHeap(const void* data, std::uint32_t size);
  // Reads a disc file whole into the tail of the engine heap. `out` gets
  // the block, or null when the file does not open, is empty or does not
  // load; `sizeOut` (may be null) its length.
  static void loadFileToHeapTail(const char* path, void** out, std::uint32_t* sizeOut);
  // Releases the engine heap's tail blocks when `block` was loaded.
  static void freeHeapTail(void* block);

  using Hook = void (*)(QAIBasic* system);
  // Null restores the default of each hook.
  static void setRegisterBanksHook(Hook hook);
  static void setStartBanksHook(Hook hook);
  static void setFrameBanksHook(Hook hook);
  // Runs last at start-up; the default starts the effect sequence
  // (`QAInter::SeqControl::startEffectSequence`).
  static void setStartSequenceHook(Hook hook);

  // The default bank hooks. Registration runs at the setup file's end,
  // while the bank data is still in memory.
  static void registerBanks(QAIBasic* system);
  static void loadBanksAtStart(QAIBasic* system);
  static void loadBanksLater(QAIBasic* system);
  // Starts loading a group of a wave bank into auxiliary memory; the bank
  // counts as loaded once the task thread has done the transfer.
  void loadWaveBank(std::uint32_t bank, std::uint32_t group);
  // -1 / 0 for a bank that is not registered.
  std::int32_t getWaveBankGroup(std::uint32_t bank) const;
  std::uint8_t getWaveBankState(std::uint32_t bank) const;
  std::uint32_t getWaveBankCount() const { return mWaveBankCount; }
  // (bank << 16) + group of the last finished load, -1 while one is pending.
  std::int32_t getLastBankLoad() const { return mLastBankLoad; }

  // Called by the sequence interpreter: 127 writes the effect category set
  // to port 0, 1 hands the last values of an effect voice to the track, 0
  // tells the sound that plays the track about its new child. Returns 0.
  static std::uint16_t seqCallback(QASTrack* track, std::uint16_t code);

  // The audio system back to nothing (test harness).
  static void resetProcessState();

  std::uint8_t mSystemFlags = 0;
  std::uint8_t mOutputModeCopy = 0;

 protected:
  // The system state after the engine start-up.
  void markRunning();

 private:
  static std::int32_t fadeCallback(void* user);
  static void onSetupEnd(QAInter::AudioSetupFile& file);
  static void onBankLoaded(std::int32_t value);
  void runDelayedStops();
  bool initControls();
  void destroyControls();
  void silenceSounds();

  static QAIBasic* sCurrent;

  Listener* mListeners = nullptr;
  std::uint32_t mListenerCount = 0;
  std::uint8_t mLoadMode = 2;
  std::uint32_t mFrameCount = 0;
  char* mBankPath = nullptr;
  char* mStreamPath = nullptr;
  DelayedStop* mDelayedTable = nullptr;
  DelayedStop* mFreeStops = nullptr;
  DelayedStop* mUsedStops = nullptr;
  void* mSetupData = nullptr;
  std::uint32_t mSetupSize = 0;
  QAInter::AudioSetupFile mSetup;
  // The bank lists while the setup file's end runs, then the bank state.
  QAInter::BankList mInstBanks;
  QAInter::BankList mWaveBanks;
  std::uint32_t mWaveBankCount = 0;
  std::uint32_t* mWaveLoadTimes = nullptr;
  std::int32_t* mBankGroups = nullptr;
  volatile std::uint8_t* mBankStates = nullptr;
  volatile std::int32_t mLastBankLoad = -1;
  bool mStartBanksDone = false;
  bool mLaterBanksDone = false;
  QAInter::SeControl* mSeControl = nullptr;
  QAInter::SeqControl* mSeqControl = nullptr;
  QAInter::StreamControl* mStreamControl = nullptr;
  // The final fade.
  std::uint32_t mFadeTarget = 0;
  std::uint8_t mStopThread = 0;
  float mLevelStep = 0.0f;
  float mDirectStep = 0.0f;
  float mLevel = 0.0f;
  float mDirect = 0.0f;
};
