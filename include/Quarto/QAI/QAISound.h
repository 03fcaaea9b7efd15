// File: Quarto/QAI/QAISound.h
//
// Sound handles: the base of every effect, sequence and stream handle the
// kit hands out. A handle is made once from the audio heap by its control
// module and reused; callers see it only through a handle slot that the kit
// fills at start and clears when the sound ends. This base carries the
// sound's identity, state, actor and listener-relative positions, and the
// 3D functions that turn those into volume, pan, pitch and surround values.
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QAI/QAIMove.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/support/QSUPtrList.h"

// The sound's position relative to one listener (view space), the previous
// frame's, and the distance.
struct QAIListenerPosition {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float prevX = 0.0f, prevY = 0.0f, prevZ = 0.0f;
  float distance = 0.0f;
};

// What the audio system passes to a new sound.
struct QAISoundActor {
  void* actor = nullptr;            // a sound holder or null
  const float* position = nullptr;  // three world coordinates or null
  void* unused = nullptr;           // carried, never read
  std::uint32_t actorInfo = 0;
  std::uint8_t holderDriven = 0;
};

class QAISound {
 public:
  static constexpr std::uint8_t kAllListeners = 4;

  QAISound();
  virtual ~QAISound();

  virtual void setPortData(std::uint8_t port, std::uint16_t value);
  virtual std::uint16_t getPortData(std::uint8_t port);
  virtual void startPrepared(std::uint32_t fadeInFrames);
  // The kinds override this with their own stop; the base does nothing.
  virtual void stop(std::uint32_t fadeOutFrames);
  // Clears the owner's handle slot and forgets it.
  virtual void releaseHandle();
  virtual void setVolume(float value, std::uint32_t frames, std::uint8_t moveSlot);
  virtual float getVolume(std::uint8_t moveSlot);
  virtual void setPan(float value, std::uint32_t frames, std::uint8_t moveSlot);
  virtual float getPan(std::uint8_t moveSlot);
  virtual void setPitch(float value, std::uint32_t frames, std::uint8_t moveSlot);
  virtual float getPitch(std::uint8_t moveSlot);
  virtual void setFxMix(float value, std::uint32_t frames, std::uint8_t moveSlot);
  virtual float getFxMix(std::uint8_t moveSlot);
  virtual void setDolby(float value, std::uint32_t frames, std::uint8_t moveSlot);
  virtual float getDolby(std::uint8_t moveSlot);
  virtual void setTempo(float value, std::uint32_t frames);
  virtual float getTempo();
  // The 0..127 forms: the move is set to value / 127; getters give the
  // value × 127 truncated.
  virtual void setVolumeU7(std::uint8_t value, std::uint32_t frames, std::uint8_t moveSlot);
  virtual std::uint8_t getVolumeU7(std::uint8_t moveSlot);
  virtual void setPanU7(std::uint8_t value, std::uint32_t frames, std::uint8_t moveSlot);
  virtual std::uint8_t getPanU7(std::uint8_t moveSlot);
  virtual void setFxMixU7(std::uint8_t value, std::uint32_t frames, std::uint8_t moveSlot);
  virtual std::uint8_t getFxMixU7(std::uint8_t moveSlot);
  virtual void setDolbyU7(std::uint8_t value, std::uint32_t frames, std::uint8_t moveSlot);
  virtual std::uint8_t getDolbyU7(std::uint8_t moveSlot);
  // Move slot 6.
  virtual void fadeVolume(float value, std::uint32_t frames);
  virtual void fadePan(float value, std::uint32_t frames);
  virtual void fadePitch(float value, std::uint32_t frames);
  virtual void fadeFxMix(float value, std::uint32_t frames);
  virtual void fadeDolby(float value, std::uint32_t frames);
  // Move slot 2 (the caller's own).
  virtual void moveVolume(float value, std::uint32_t frames);
  virtual void movePan(float value, std::uint32_t frames);
  virtual void movePitch(float value, std::uint32_t frames);
  virtual void moveFxMix(float value, std::uint32_t frames);
  virtual void moveDolby(float value, std::uint32_t frames);
  virtual void moveVolumeU7(std::uint8_t value, std::uint32_t frames);
  virtual void movePanU7(std::uint8_t value, std::uint32_t frames);
  virtual void moveFxMixU7(std::uint8_t value, std::uint32_t frames);
  virtual void moveDolbyU7(std::uint8_t value, std::uint32_t frames);
  virtual std::int32_t getFadeFramesLeft();
  // Forwarded to `setHoldImpl` for sequence and stream ids only.
  virtual void setHold(std::uint8_t flag);
  virtual bool isPrepared();
  virtual void setMoveFrames(std::uint8_t frames);
  virtual void setPriorityOffset(std::int16_t offset);
  // Pitch factor from the approach speed towards listener 0, 0.1..2.0.
  virtual float calcDopplerPitch(std::uint32_t strength);
  virtual float calcDistanceVolume(float maxDistance, std::uint8_t curve);
  virtual float calcPan();
  // Surround 0..127 from the relative z of listener 0.
  virtual float calcDolby();
  // Called when the control module hands the handle out.
  virtual void init(QAISound** handleSlot, const QAISoundActor* actor, std::uint32_t soundId,
                    std::uint32_t fadeFrames, std::uint8_t listener, const QAInter::SoundInfo* info);
  virtual void onAcquire(QSUPtrLink* link);
  virtual void onRelease(QSUPtrLink* link);

  // The distance that counts for this sound: its listener's, or the nearest
  // with listener 4.
  float soundDistance() const;
  // Brings the position relative to listener l up to date: the previous
  // frame's kept, the new one through the current audio system's listener
  // view matrix. Without a world position it is cleared; a holder-driven
  // sound's is left to its holder.
  void refreshListenerPosition(std::uint32_t l);

  QSUPtrLink mLink;
  std::uint8_t mTrack = 0xFF;
  std::uint8_t mState = 0;
  std::uint8_t mWaitCountdown = 10;
  std::uint8_t mPitchJitter = 0;
  std::uint8_t mListener = 0;
  std::uint8_t mMoveFrames = 3;
  std::uint8_t mHolderDriven = 0;
  std::int16_t mPriorityOffset = 0;
  std::uint32_t mSoundId = 0;
  std::int32_t mScore = 0;
  std::uint32_t mFadeFrames = 0;
  std::uint32_t mFrameCount = 0;
  std::uint32_t mActorInfo = 0;
  QAIListenerPosition* mListenerPositions = nullptr;  // one per listener
  std::uint32_t mListenerSlots = 0;
  void* mActor = nullptr;
  const float* mPosition = nullptr;
  QAISound** mHandleSlot = nullptr;
  const QAInter::SoundInfo* mInfo = nullptr;

 protected:
  virtual void setHoldImpl(std::uint8_t flag);
};
