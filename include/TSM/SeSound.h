// File: TSM/SeSound.h
//
// The game's sound-effect handle, made by the sound system for every effect
// the kit plays. On top of the kit's handle it applies the game's volume
// rules to positioned effects: a distance curve per sound category (or a
// caller's own curve), a random volume cut drawn at each start, the deepest
// scene's per-listener volume factor and echo level, and pan and surround
// from the position relative to the listener (an object's sounds take the
// values its sound object computed). Effects without a position keep the
// kit's own rules. A handle started by a sound object links that object
// into the sound-object list while it sounds. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QAI/QAISe.h"
#include "TSSystem/TSGame.h"

namespace TSM {

class Creature;

class SeSound : public QAISe {
 public:
  SeSound();
  ~SeSound() override;

  // The sound system's maker of effect handles (on the audio heap).
  static QAISe* make();

  // Start: the kit's start, then the object link and the volume cut.
  void init(QAISound** handleSlot, const QAISoundActor* actor, std::uint32_t soundId, std::uint32_t fadeFrames,
            std::uint8_t listener, const QAInter::SoundInfo* info) override;
  void onRelease(QSUPtrLink* link) override;
  void updateDistanceVolume(std::uint32_t frames) override;
  void updatePan(std::uint32_t frames) override;
  void updateDolby(std::uint32_t frames) override;

  // The caller's own curve for this start (item and boss sounds, nests).
  void setDistanceCurve(const TSGame::SoundTable::DistanceCurve& curve);

  // The volume, pan and surround of the rules above, for the sound's
  // current position (also read by tests).
  float calcGameVolume(std::uint8_t mode);
  float calcGamePan() const;
  float calcGameSurround() const;

  // Every handle started by `object` forgets it (the object is going).
  static void forgetObject(const Creature* object);

  TSGame::SoundTable::DistanceCurve mCurve;
  std::uint8_t mCustomCurve = 0;
  std::uint8_t mVolumeGroup = 0;
  float mVolumeCut = 0.0f;
  // The sound object that started the sound (null: none or gone).
  Creature* mObject = nullptr;
  std::uint8_t mObjectGone = 0;
  // A start without a holder keeps its own copy of the position.
  float mOwnPosition[3] = {0.0f, 0.0f, 0.0f};

  SeSound* mNextHandle = nullptr;
  SeSound* mPrevHandle = nullptr;
  // Every handle made (they live for the run, in the kit's handle pools).
  static SeSound* sHandles;

 private:
  const QAIListenerPosition* listenerPosition() const;
};

// The acos table of the pan and surround rules: acos(-1 + i / 50) at i =
// trunc((v + 1) * 50); below 0 gives 3.141592, above 100 gives 0.
float tableAcos(float v);
// Pan and surround of a listener-relative position at distance d.
float panOf(float x, float d);
float surroundOf(float z, float d);

}  // namespace TSM
