// File: TSSystem/EnvSe.h
//
// Environment sounds: looping ambience effects a game scene keeps in a
// list, switches on and off, fades in, holds at a base level and pans. The
// sound is started on the first active frame and kept; a start the kit
// refuses is tried again the next frame. The list also holds the resume
// reservation that fades every sound back in a fixed time after a pause.
// The builder lays positioned ambience sources on a 1000-unit grid over the
// map. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class QAISound;

namespace TSSystem {

class EnvSeList;

class EnvSeBase : public QKRHeapObject {
 public:
  enum Mode : std::uint8_t { kOn = 0, kFrozen = 1, kBaseLevel = 2 };
  enum Pending : std::int32_t { kPendingVolume = 0, kPendingPitch = 1, kPendingNone = 2 };
  static constexpr std::uint32_t kTagBase = 0x62617365;  // "base"

  EnvSeBase(std::uint32_t soundId, float volume);
  virtual ~EnvSeBase();

  virtual void exec();
  // The sound, started once through the sound system with info 60 and
  // kept (null while the kit refuses it).
  virtual QAISound* startSound();
  virtual std::uint32_t getTag() const { return kTagBase; }
  virtual void onFrame(QAISound*) {}

  // Blocked sounds always take mode 0.
  void setMode(std::uint8_t mode) { mMode = mBlocked != 0 ? static_cast<std::uint8_t>(kOn) : mode; }
  void setPending(float value, std::int32_t frames, std::uint8_t channel, std::int32_t kind = kPendingVolume);

  EnvSeBase* mNext = nullptr;  // in the list
  EnvSeList* mList = nullptr;
  float mPendingValue = 0.0f;
  std::int32_t mPendingFrames = 0;
  std::int32_t mPendingKind = kPendingNone;
  std::uint8_t mPendingChannel = 0;
  std::uint32_t mSoundId;
  float mVolume;
  float mBaseLevel = 0.0f;
  float mEffectMix = 0.3f;
  QAISound* mHandle = nullptr;
  std::uint8_t mMode = kFrozen;
  std::uint8_t mActive = 0;
  std::uint8_t mBlocked = 0;
};

// The resume reservation of a list: after the countdown every sound is on.
struct EnvSe_PauseOffReservator {
  std::uint16_t mCountdown = 0;
  EnvSeList* mOwner = nullptr;
};

class EnvSeList : public QKRHeapObject {
 public:
  static constexpr std::uint16_t kPauseOffFrames = 31;

  EnvSeList();
  // Stops and deletes every sound of the list.
  virtual ~EnvSeList();

  void append(EnvSeBase* sound);
  EnvSeBase* first() const { return mHead; }
  int count() const;

  void setAllMode(std::uint8_t mode);
  void activateAll();
  void deactivateAll();
  // The sounds for which (their id == id) equals `match`.
  void activateById(std::uint32_t id, bool match);
  void deactivateById(std::uint32_t id, bool match);
  void setPendingAll(float value, std::int32_t frames, std::uint8_t channel);
  void reservePauseOff() { mReservator.mCountdown = kPauseOffFrames; }
  void cancelPauseOff() { mReservator.mCountdown = 0; }
  void exec();

  EnvSeBase* mHead = nullptr;
  EnvSe_PauseOffReservator mReservator;
};

}  // namespace TSSystem

namespace TSGame {

// An ambience source at a place of the map.
class EnvSe_Perspective : public TSSystem::EnvSeBase {
 public:
  EnvSe_Perspective(std::uint32_t soundId, float volume, const float position[3]);
  // The id at the source's position, for all listeners; the sound follows
  // the source's position while it plays.
  QAISound* startSound() override;

  float mPosition[3];
};

// An ambience sound at a fixed pan and surround.
class EnvSe_Pan : public TSSystem::EnvSeBase {
 public:
  EnvSe_Pan(std::uint32_t soundId, float volume, float pan, float surround)
      : EnvSeBase(soundId, volume), mPan(pan), mSurround(surround) {}
  void onFrame(QAISound* sound) override;

  float mPan;
  float mSurround;
};

// An ambience sound whose pan and surround wander between 0 and 1.
class EnvSe_AutoPan : public TSSystem::EnvSeBase {
 public:
  EnvSe_AutoPan(std::uint32_t soundId, float volume, float pan, float surround, float panSpeed,
                float surroundSpeed)
      : EnvSeBase(soundId, volume), mPan(pan), mSurround(surround), mPanSpeed(panSpeed),
        mSurroundSpeed(surroundSpeed) {}
  void onFrame(QAISound* sound) override;
  // One frame of the wander (also run by `onFrame`).
  void step();

  float mPan;
  float mSurround;
  float mPanSpeed;
  float mSurroundSpeed;
  std::uint8_t mPanRising = 1;
  std::uint8_t mSurroundRising = 1;
};

// Lays positioned ambience sources on a grid over a map box.
class Builder_EvnSe_Perspective : public QKRDisposer {
 public:
  explicit Builder_EvnSe_Perspective(const float box[6]);
  ~Builder_EvnSe_Perspective() override;
  virtual void onNewEnvSe(TSSystem::EnvSeBase*) {}
  virtual TSSystem::EnvSeBase* newEnvSe(std::uint32_t soundId, float volume, const float position[3]);

  // The ids, taken round-robin by the grid.
  void appendId(std::uint32_t soundId);
  // One source per cell (1000 units a side unless the counts are given)
  // at the cell centres, in x-major order, into the list.
  void build(float volume, TSSystem::EnvSeList* list);

  struct IdNode : QKRHeapObject {
    std::uint32_t mId;
    IdNode* mNext = nullptr;
  };

  std::uint8_t mExplicitCounts = 0;
  std::int32_t mCountX = 0;
  std::int32_t mCountZ = 0;
  float mMin[3];
  float mMax[3];
  float mHeight = 0.0f;
  IdNode* mIds = nullptr;
  IdNode* mCursor = nullptr;
};

}  // namespace TSGame
