// File: Game/MoviePlayer.h
//
// The cut-scene player as the 2D screens and messages see it: whether a cut
// scene plays and whether the player is skipping it. The player itself
// comes with the cut scenes; until then `moviePlayer` stays null (no cut
// scene). Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class Controller;

namespace Game {

class MoviePlayer : public QKRHeapObject {
 public:
  static constexpr std::uint32_t kActive = 1u << 0;
  static constexpr std::uint32_t kSkipping = 1u << 1;

  virtual ~MoviePlayer() = default;
  bool isPlaying() const { return (mFlags & kActive) != 0; }
  bool isSkipping() const { return (mFlags & kSkipping) != 0; }
  // The message window releases the hold it put on the cut scene: the hold
  // lowered by `count`, and with `resume` the scene goes on. Nothing until
  // the cut scenes are built.
  virtual void releaseMessageHold(int /*count*/, bool /*resume*/) {}
  // The tick's step with the first pad and, in the two-player modes, the
  // second (else null). Nothing until the cut scenes are built.
  virtual void update(Controller* /*first*/, Controller* /*second*/) {}

  std::uint32_t mFlags = 0;
};

extern MoviePlayer* moviePlayer;

}  // namespace Game
