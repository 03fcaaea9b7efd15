// File: TSSystem/SysIF.h
//
// The sound system: the game's one `QAIBasic`. Built once during the
// resident loading by `TSGame::SysFactory::newSoundSystem` and kept for the
// run (the global pointer is null before). Through it the game starts
// system sound effects for screens and menus, starts sounds by id with a
// kept handle, runs the per-tick sound step, sets the option volumes and
// fades everything out before a console reset. Game thread; the kit's
// audio and task threads run beside it.
#pragma once

#include <cstdint>

#include "Quarto/QAI/QAIBasic.h"
#include "qstl/os/sync.h"

class QASTrack;
class QKRHeap;
class QAISe;
class QASInstRand;

namespace TSSystem {

// What the sound system is started with.
struct SetupRecord {
  QKRHeap* soundHeap = nullptr;
  std::uint32_t aramSize = 0;
  std::uint16_t (*userCommand)(QASTrack* track, std::uint16_t command) = nullptr;
  void* initData = nullptr;
  std::uint32_t initSize = 0;
};

class SysIF : public QAIBasic {
 public:
  // Starts the kit with the setup record (the description in memory).
  explicit SysIF(const SetupRecord& setup);
  ~SysIF() override;

  QAISequence* newSequence() override;
  QAISe* newSe() override;
  QAIStream* newStream() override;
  virtual void init(const SetupRecord& setup);

  // A system sound effect (no position, no kept handle); null when none
  // started.
  virtual QAISound* playSystemSe(std::uint32_t id, std::uint32_t info);
  void startSoundById(QAISound** handleSlot, std::uint32_t id, const float* position, std::uint32_t info,
                      std::uint8_t flag);
  void startSound(std::uint32_t id, QAISound** handleSlot, const float* position, std::uint32_t info,
                  std::uint8_t flag);
  void startSoundWithHandle(std::uint32_t id, QAISound** handleSlot, std::uint32_t info);

  // The sound step: nothing until ready.
  void mainLoop();
  void setSeVolume(float volume);
  void setBgmVolume(float volume);
  float getSeVolume() const { return mSeVolume; }
  float getBgmVolume() const { return mBgmVolume; }

  // Every sequence of the scene chain fades out over 5 frames, then the
  // kit's shutdown fade of 10 frames with the audio stopped at its end.
  void stopAllSoundForReset();
  // Whether the reset may go on: the kit's fade has finished, or there is
  // none to wait for (audio disabled, the kit not running).
  bool isResetFadeDone() const;

  bool isReady();
  void setReady();

  static SysIF* sInstance;
  // The maker of the game's own effect handles (null: the kit's).
  using SeMaker = QAISe* (*)();
  static SeMaker sSeMaker;

 protected:
  // A sound system whose kit is not started (every start gives null):
  // for derived systems that start the kit their own way.
  SysIF();

 private:
  float mSeVolume = 1.0f;
  float mBgmVolume = 1.0f;
  qstl::os::Mutex mLock{};
  std::int32_t mReady = 0;
};

// The kit's instrument random source, made once at start-up.
extern QASInstRand* gInstRand;

// The sound system's system sound effect; null while there is none.
QAISound* playSystemSe(std::uint32_t id, std::uint32_t info = 0);

}  // namespace TSSystem
