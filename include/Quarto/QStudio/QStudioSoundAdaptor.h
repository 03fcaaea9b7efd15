// File: Quarto/QStudio/QStudioSoundAdaptor.h
//
// The studio's sound adaptor: a cut scene's sound object starts, holds,
// releases and stops one sound through the game's sound layer, optionally
// at a position that follows a scene object's node, and sends volume, pan,
// pitch, tempo and effect mix to the sound it holds. The kit does not know
// the game: the game registers how a sound is started (`TSoundStarter`);
// until it does, nothing starts.
// Threads: the one playing the cut scene.
#pragma once

#include <cstdint>

#include "Quarto/QStage/QStage.h"
#include "Quarto/QStudio/QStudioControl.h"

class QAIBasic;
class QAISound;

namespace QStudio_QAudio {

// How the game starts a sound into a handle slot: at the position (three
// floats; null for a sound without location) with a fade-in. The base
// starts nothing and leaves the slot alone.
class TSoundStarter {
 public:
  virtual ~TSoundStarter();
  virtual void startSoundAt(QAIBasic* system, std::uint32_t id, QAISound** handleSlot, const float* position,
                            std::uint32_t fadeFrames);
};

// The starter the adaptors use; null restores the one that starts nothing.
void setSoundStarter(TSoundStarter* starter);
TSoundStarter* getSoundStarter();

class TAdaptor_sound : public QStudio::TAdaptor_sound {
 public:
  enum TState : std::uint32_t { kIdle = 0, kPrepared = 1, kBegun = 2, kEnding = 3 };

  TAdaptor_sound(QAIBasic* soundSystem, QStage::TSystem* system) : mSoundSystem(soundSystem), mSystem(system) {}
  // Stops a held sound at once and lets go of its handle.
  ~TAdaptor_sound() override;
  void prepare(const QStudio::TObject* object) override;
  void update(const QStudio::TObject* object, std::uint32_t frames) override;
  void setSound(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void beginSound(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void beginSoundFadeIn(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void endSound(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void endSoundFadeOut(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void setParentObject(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void setParentNode(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void enableParent(std::uint32_t dataType, const void* data, std::uint32_t size) override;
  void enableLocation(std::uint32_t dataType, const void* data, std::uint32_t size) override;

  QAIBasic* mSoundSystem;
  QStage::TSystem* mSystem;
  QAISound* mHandle = nullptr;
  std::uint32_t mSoundId = 0xFFFFFFFF;
  std::uint32_t mState = kIdle;
  std::uint32_t mFadeFrames = 0;
  const float* mLocation = nullptr;
  float mPosition[3] = {0, 0, 0};
  QStage::TObject* mParent = nullptr;
  std::int32_t mParentNode = -1;
  bool mParentOn = false;

 private:
  void start(std::uint32_t fadeFrames);
  void begin(std::uint32_t fadeFrames);
  void finish(std::uint32_t fadeFrames);
};

// Handles "QSND" blocks.
class TCreateObject : public QStudio::TCreateObject {
 public:
  TCreateObject(QAIBasic* soundSystem, QStage::TSystem* system) : mSoundSystem(soundSystem), mSystem(system) {}
  bool create(QStudio::stb::TObject** object, const QStudio::stb::TBlock& block) override;

  QAIBasic* mSoundSystem;
  QStage::TSystem* mSystem;
};

}  // namespace QStudio_QAudio
