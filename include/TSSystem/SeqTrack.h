// File: TSSystem/SeqTrack.h
//
// The track objects of a directed music sequence: one root and 16 children,
// each bound to one of the kit's tracks by the sequence's own commands. The
// root track runs the beat: it alternates the tempo for a swing feel and
// gives the jump logic its hook. First version: the task groups that
// directors queue on the tracks come with the music directors.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class QASTrack;

namespace TSSystem {

struct JumpRecord;

class SeqTrackBase : public QKRHeapObject {
 public:
  virtual ~SeqTrackBase() = default;
  // Runs the track's task groups once; 0.
  virtual std::int32_t exec();
  virtual void bindTrack(QASTrack* track) { mTrack = track; }
  // Removes the first task group and empties it.
  virtual void reset() {}

  QASTrack* getTrack() const { return mTrack; }

 protected:
  QASTrack* mTrack = nullptr;
};

class SeqTrackChild : public SeqTrackBase {};

class SeqTrackRoot : public SeqTrackBase {
 public:
  // Ages the beat flags, then the base step.
  std::int32_t exec() override;
  // The kit track's tempo becomes the base; the swing tempos follow from
  // the ratio.
  void bindTrack(QASTrack* track) override;
  // One beat of the sequence: the next swing tempo to the kit track, the
  // hook, and the beat value for the sequence.
  virtual std::int32_t beat();
  virtual void onBeat() {}
  void setSwing(bool on) { mSwing = on ? 1 : 0; }

  std::uint16_t mBaseTempo = 0;
  std::uint16_t mTempo = 0;
  std::uint16_t mShortTempo = 0;
  std::uint16_t mLongTempo = 0;
  float mSwingRatio = 2.0f;
  std::int32_t mSwing = 0;
  std::uint8_t mBeatFlags = 0;
  std::int16_t mBeatValue = 60;
};

// The root of jump music: each beat may take a requested jump.
class SeqTrackRoot_JumpBgm : public SeqTrackRoot {
 public:
  explicit SeqTrackRoot_JumpBgm(JumpRecord* jumps) : mJumps(jumps) {}
  void onBeat() override;

  JumpRecord* mJumps;
};

}  // namespace TSSystem
