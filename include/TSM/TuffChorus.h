// File: TSM/TuffChorus.h
//
// The plant creatures' voice chorus of an in-game sound scene: while the
// active captain walks with a party, a few of the creatures walking in
// formation sing a short phrase now and then. The phrase set follows the
// situation (ordinary walking; a full party of twenty of each of the five
// colours; the late phase once the scene's event counter reaches 61); at
// most three creatures start a voice in a frame, and each set has its own
// period. The scene makes it, runs `update` every frame and the creatures'
// sound objects offer themselves through `tryVoice`. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

namespace TSM {

class Tuff;

class TuffChorus : public QKRHeapObject {
 public:
  static constexpr int kKinds = 3;
  static constexpr int kMaxVoicesPerFrame = 3;
  // Frames a creature walks in formation before it may sing.
  static constexpr std::int32_t kWalkingThreshold = 10;

  struct Voice {
    // The frame's step for the chorus kind and activity.
    void update(int kind, bool active);

    int mKind;
    std::uint32_t mBaseId;
    std::int32_t mPeriod;
    int mVariants;
    std::int32_t mCounter = 0;
    bool mDue = false;
    // Frames since its last voice; -1 when idle.
    std::int32_t mProgress = -1;
  };

  // What the frame's step reads of the game.
  struct Situation {
    // Any captain walking (faster than 10).
    bool moving = false;
    // The active captain's index, or -1 without one.
    int captain = -1;
    // The active captain's party size and counts of colours 0 to 4.
    int party = 0;
    int colours[5] = {};
    // The scene's event counter (-1: not running).
    std::int32_t eventCounter = -1;
  };

  TuffChorus();
  virtual ~TuffChorus() = default;
  // From the game: the captains, the party counters and the scene.
  void update();
  void update(const Situation& situation);
  static int chooseKind(const Situation& situation);
  void tryVoice(Tuff* tuff);

  int mKind = 0;
  int mVoicesThisFrame = 0;
  bool mActive = false;
  Voice mVoices[kKinds];
};

}  // namespace TSM
