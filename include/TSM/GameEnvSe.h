// File: TSM/GameEnvSe.h
//
// The in-game scenes' environment sounds: a grid of ambience sources laid
// over the map whose loudness follows the active captain's distance, of
// which only the three nearest sound at a time, and the slowly wandering
// pollution drones of the caves and challenge stages, ducked under the
// boss music. Game thread.
#pragma once

#include <cstdint>

#include "TSSystem/EnvSe.h"

namespace TSM {

// The three ambience sources nearest to the active captain.
class PerspectiveSelector : public QKRHeapObject {
 public:
  static constexpr int kSlots = 3;
  explicit PerspectiveSelector(TSSystem::EnvSeList* list) : mList(list) {}
  void update();
  bool isChosen(const TSSystem::EnvSeBase* source) const;

  TSSystem::EnvSeList* mList;
  std::uint8_t mSlotCount = kSlots;
  TSSystem::EnvSeBase* mChosen[kSlots] = {};
  float mDistances[kSlots] = {10000.0f, 10000.0f, 10000.0f};
  float mInner = 0.0f;
};

// An ambience source that keeps a height above the captain and fades by
// its horizontal distance: silent inside, full between two distances,
// fading out to the far limit (unclamped).
class EnvSe_Perspective_AvoidY : public TSGame::EnvSe_Perspective {
 public:
  static constexpr std::uint32_t kTag = 0x70657273;  // "pers"
  EnvSe_Perspective_AvoidY(std::uint32_t soundId, float volume, const float position[3])
      : EnvSe_Perspective(soundId, volume, position) {}
  QAISound* startSound() override;
  std::uint32_t getTag() const override { return kTag; }
  // The volume at horizontal distance d.
  float volumeAt(float d) const;

  float mHeightOffset = 400.0f;
  float mFarLimit = 0.0f;
  float mSilentInside = 0.0f;
  float mFullFrom = 0.0f;
  float mFullUntil = 0.0f;
  float mMaxVolume = 0.0f;
};

// A wandering drone whose volume drops towards its floor as the boss music
// rises (and stays at the floor under "kuro_post.bms").
class Env_Pollutin : public TSGame::EnvSe_AutoPan {
 public:
  static constexpr std::uint32_t kTag = 0x706f6c6c;  // "poll"
  using EnvSe_AutoPan::EnvSe_AutoPan;
  QAISound* startSound() override;
  std::uint32_t getTag() const override { return kTag; }
  // The volume under boss music of volume v (0..1).
  float duckedVolume(float bossVolume) const;

  float mFloor = 1.0f;
};

// Lays the ambience sources with their shaping values.
class EnvSeObjBuilder : public TSGame::Builder_EvnSe_Perspective {
 public:
  using Builder_EvnSe_Perspective::Builder_EvnSe_Perspective;
  void onNewEnvSe(TSSystem::EnvSeBase* envSe) override;
  TSSystem::EnvSeBase* newEnvSe(std::uint32_t soundId, float volume, const float position[3]) override;

  float mFarLimit = 0.0f;
  float mSilentInside = 0.0f;
  float mFullFrom = 0.0f;
  float mFullUntil = 0.0f;
  float mMaxVolume = 0.0f;
};

}  // namespace TSM
