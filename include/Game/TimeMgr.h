// File: Game/TimeMgr.h
//
// The game world's day clock: real seconds into the 24-hour day, the hour,
// the day count (from 0) and the speed, with the day's hours read from the
// time file "user/Tresh/time/time.ini" (a parameter block "TimeMgrParms").
// The game system creates it, stopped (flag bit 0), and advances it once a
// frame while play runs and the day count is not 0. Null outside a game
// section. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Parameters.h"

namespace Game {

class TimeMgr : public CNode, public QKRHeapObject {
 public:
  static constexpr std::uint32_t kStopped = 1u << 0;

  struct Parms : public Parameters {
    Parms();
    Parm<float> mStartHour;         // fp00
    Parm<float> mEndHour;           // fp01
    Parm<float> mDaySeconds;        // fp02
    Parm<float> mMorningStart;      // fp03
    Parm<float> mMorningMiddle;     // fp04
    Parm<float> mMorningEnd;        // fp05
    Parm<float> mEveningStart;      // fp06
    Parm<float> mEveningMidStart;   // fp07
    Parm<float> mEveningMidEnd;     // fp11
    Parm<float> mEveningEnd;        // fp08
    Parm<float> mNightWarning;      // fp09
    Parm<float> mCountdown;         // fp10
  };

  TimeMgr();
  ~TimeMgr() override;

  // Reads the parameter block from the disc file when it exists; then, in
  // every case, the derived lengths and the start of the day.
  void loadSettings(const char* path);
  void resetDerived();
  void setTime(float hour);
  // Nothing while stopped; otherwise seconds += speed x frame time x the
  // day-speed factor, wrapping once past the day's length.
  void update();

  bool isStopped() const { return (mFlags & kStopped) != 0; }
  void setFlag(std::uint32_t flag) { mFlags |= flag; }
  void resetFlag(std::uint32_t flag) { mFlags &= ~flag; }

  Parms mParms;
  float mSeconds = 0.0f;
  float mHour = 0.0f;
  std::uint32_t mDayCount = 0;
  float mSpeed = 1.0f;
  float mPlayLength = 0.0f;
  float mRestLength = 0.0f;
  std::uint32_t mFlags = 0;

  // Multiplies every advance (the port's day-speed setting / 100).
  static float daySpeedFactor;
};

extern TimeMgr* timeMgr;

}  // namespace Game
