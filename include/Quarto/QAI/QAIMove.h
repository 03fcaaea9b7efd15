// File: Quarto/QAI/QAIMove.h
//
// One moving parameter value: the value now, the value it moves to and the
// per-frame step. Every sound parameter is an array of these, one per
// owner, combined once per game frame by the sound's control module.
#pragma once

#include <cstdint>

struct QAIMove {
  enum SetResult : int { kJumped = 0, kMoving = 1, kUnchanged = 2 };

  // Moves to `value` over `frames` frames (0: at once). Unchanged when it
  // already is at `value`, or already moves there.
  int set(float value, std::uint32_t frames);
  // One frame: 1 while still moving, 0 when done (or not moving). A move of
  // n frames lands exactly on its target on its (n + 1)-th step.
  int step();
  void reset(float value) {
    target = current = value;
    stepAmount = 0.0f;
    stepsLeft = 0;
  }

  float target = 0.0f;
  float current = 0.0f;
  float stepAmount = 0.0f;
  std::int32_t stepsLeft = 0;
};
static_assert(sizeof(QAIMove) == 16);

// The moves of a sequence or stream handle for the whole sound: twenty
// volume moves and seven each of pan, pitch, fx and dolby, every one
// resting on its group's start value until moved.
class QAIMoveBank {
 public:
  enum Group : int { kVolume = 0, kPan, kPitch, kFx, kDolby, kGroups };
  static constexpr int kVolumeMoves = 20;
  static constexpr int kMoves = 7;
  // The number of moves of a group (volume has more).
  static int moveCount(Group group) { return group == kVolume ? kVolumeMoves : kMoves; }

  // Every move back at rest on the start value of its group.
  void resetMoves(const float (&starts)[kGroups]);
  // Moves one slot of a group; false when the slot is out of range or the
  // move does not change.
  bool setMove(Group group, float value, std::uint32_t frames, std::uint8_t moveSlot);
  // A slot's value now; the group's start value for a slot out of range.
  float getMove(Group group, std::uint8_t moveSlot) const;

  QAIMove& volumeMove(int slot) { return mVolume[slot]; }
  QAIMove& move(Group group, int slot) { return mMoves[group][slot]; }

 private:
  float mStart[kGroups] = {};
  QAIMove mVolume[kVolumeMoves];
  QAIMove mMoves[kGroups][kMoves];  // row kVolume unused: see mVolume
};
