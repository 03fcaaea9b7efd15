// File: Quarto/QAI/QAIBasic.h
//
// The audio system: the one object through which the game starts the
// audio engine, drives the sound interface once per game frame, tells it
// where the listeners are, and fades everything out before a reset. With
// audio switched off by the port every entry returns at once and nothing
// waits for the engine. Game thread, except the fade's sub-frame callback
// (audio thread), which shares only the stop state and two volumes.
#pragma once

#include <cstdint>

#include "vesper/mtx/mtx.h"

class QAISound;
class QKRHeap;
struct QAISoundActor;

namespace QAInter {
struct SoundInfo;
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
  virtual ~QAIBasic();

  static QAIBasic* getCurrent() { return sCurrent; }
  // Where the system asks whether audio runs (the port's switch unless a
  // test replaces it).
  using AudioSwitch = bool (*)();
  static void setAudioSwitch(AudioSwitch audioSwitch);
  static bool isAudioEnabled();

  virtual bool getActorFlag(std::uint32_t actorInfo);
  virtual std::uint32_t getVariantOffset(std::uint32_t actorInfo);
  virtual float getActorFx(std::uint32_t actorInfo);
  // The sound table's defaults for a new sound, in move slot 1, at once.
  virtual void applyTableEntry(QAISound* sound);

  // Engine start-up: memory, the auxiliary range from 0x4000, the track
  // pool, the task and audio threads, output volume and level; then the
  // state is running. False (state left finished) when a step fails.
  bool initDriver(QKRHeap* heap, std::uint32_t auxiliarySize);
  // Interface start-up: the audio heap, the bank and stream paths, the
  // setup file, the start-up bank hook, the delayed-stop table and the
  // listener table. False when audio is off or the setup file fails.
  bool initInterface();
  void processFrame();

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
  static void setStartBanksHook(Hook hook);
  static void setFrameBanksHook(Hook hook);

  // The audio system back to nothing (test harness).
  static void resetProcessState();

  std::uint8_t mSystemFlags = 0;
  std::uint8_t mOutputModeCopy = 0;

 protected:
  // The system state after the engine start-up.
  void markRunning();

 private:
  static std::int32_t fadeCallback(void* user);
  void runDelayedStops();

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
  // The final fade.
  std::uint32_t mFadeTarget = 0;
  std::uint8_t mStopThread = 0;
  float mLevelStep = 0.0f;
  float mDirectStep = 0.0f;
  float mLevel = 0.0f;
  float mDirect = 0.0f;
};
