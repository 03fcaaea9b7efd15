// File: Game/WorkContactTracker.h
//
// What a work item (barrel, sinking floor, buried treasure, bridge, big
// fountain, gate) makes of the single contacts of its workers: the first
// touch of its life (begun), a silence of more than 30 ticks (lapsed, told
// once) and the first touch after such a silence (resumed). The item hands
// these to its work sound. A small value inside the item: it reads only the
// game system's tick counter. Game thread only.
#pragma once

#include <cstdint>

namespace Game {

class WorkContactTracker {
 public:
  static constexpr int kNone = 0;
  static constexpr int kBegun = 1;
  static constexpr int kLapsed = 2;
  static constexpr int kResumed = 3;

  static constexpr std::uint8_t kContactBegun = 0x01;
  static constexpr std::uint8_t kLapsedFlag = 0x02;
  static constexpr std::uint8_t kStopped = 0x04;

  // A contact now: 1 the first of this tracker's life, 3 the first after
  // a lapse, else 0. A stopped tracker answers too.
  int touch();
  // The per-tick check: 2 once when more than `mLapseTicks` ticks passed
  // since the last touch of a working tracker, else 0 (always 0 once
  // stopped).
  int update();
  // The item's work is over; `update` reports nothing from now on.
  void stop() { mFlags |= kStopped; }

  std::uint8_t mFlags = 0;
  std::int32_t mLapseTicks = 30;
  std::int32_t mLastTouchTick = 0;
};

}  // namespace Game
