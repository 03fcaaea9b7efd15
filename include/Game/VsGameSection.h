// File: Game/VsGameSection.h
//
// The versus and challenge section. A first version with no game state:
// the base section's fix memory, then the float memory of one cave floor
// on the disc thread, then the world tick every frame until the section
// is left. It answers the versus messages the floor's set-up sends (the
// enemies to reserve). The harness's versus stage makes the title start
// it, and the harness session of such a run starts when the world does.
// Game thread.
#pragma once

#include <cstdint>

#include "Game/BaseGameSection.h"

namespace Game {

class VsGameSection;

// A message to the running section; the base answers false (not taken).
struct GameMessage {
  virtual ~GameMessage() = default;
  virtual bool actVs(VsGameSection&) { return false; }
};

// Reserve `count` enemies of a type for the versus floor.
struct GameMessageVsAddEnemy : public GameMessage {
  GameMessageVsAddEnemy(int typeId, int count) : mTypeId(typeId), mCount(count) {}
  bool actVs(VsGameSection& section) override;
  int mTypeId;
  int mCount;
};

// A player-owned tuff died in a challenge game; the section takes it.
struct GameMessageVsTuffletDead : public GameMessage {
  bool actVs(VsGameSection&) override { return true; }
};

class VsGameSection : public BaseGameSection {
 public:
  // Versus (game mode 1) or a challenge (mode 2).
  VsGameSection(QKRHeap* heap, bool isVersus, bool makeDisplay = true);
  ~VsGameSection() override;

  void onInit() override;
  bool sendMessage(GameMessage* message) override;
  bool isVersusSection() override { return true; }
  bool wantsCaveStoryAdjustment() override { return false; }
  int getCurrFloor() override { return 0; }
  void addToTally(int value) override { mTally += value; }

  bool mIsVersus;
  int mTally = 0;
  // The enemies the floor reserved, in the order asked.
  static constexpr int kMaxReserved = 16;
  int mReservedCount = 0;
  int mReserved[kMaxReserved][2] = {};
};

}  // namespace Game
