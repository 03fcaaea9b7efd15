// File: TSM/FarmSe.h
//
// The farms' sound: a fully broken rock on a farm that the active captain
// hears sounds the ground's growth. The farm manager tells each obstacle's
// state by its index every tick and updates once; the update starts the
// growth sound for an index that has just turned on and stops it for one
// that has turned off. An in-game sound scene makes one while a map with
// farms is loaded and hands it to the farm manager. Game thread.
#pragma once

#include <cstdint>

#include "Game/Farm.h"
#include "Quarto/QKernel/QKRHeap.h"

class QAISound;

namespace TSM {

class FarmSe : public Game::FarmSoundController, public QKRHeapObject {
 public:
  // The plant's growth sound, the one the farms' plants make as they grow.
  static constexpr std::uint32_t kSoundId = 0x383f;
  // Obstacles past this index stay silent.
  static constexpr int kMaxObstacles = 64;

  FarmSe() = default;
  ~FarmSe() override;
  FarmSe(const FarmSe&) = delete;
  FarmSe& operator=(const FarmSe&) = delete;

  void setOn(int obstacleIndex, bool on) override;
  void update() override;

  // Made for the farm manager when there is one and it has no sound yet;
  // null otherwise.
  static FarmSe* install();
  // Takes this sound back from the farm manager when it still has it.
  void uninstall();

  bool mWanted[kMaxObstacles] = {};
  bool mPlaying[kMaxObstacles] = {};
  QAISound* mHandles[kMaxObstacles] = {};
};

}  // namespace TSM
