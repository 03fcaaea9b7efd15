// File: Game/TimeMgr.h
//
// The game world's day clock: real seconds into the 24-hour day, the hour,
// the day count (from 0), the speed, and the division of the day into
// night, morning, day and evening, each with its progress 0..1 that the
// lights, fog and HUD follow. The day's hours come from the time file
// "user/Tresh/time/time.ini" (a parameter block "TimeMgrParms"). The game
// system creates it, stopped (flag bit 0), and advances it once a tick
// while play runs and the day count is not 0. Null outside a game section.
// Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Parameters.h"

namespace Game {

class TimeMgr : public CNode, public QKRHeapObject {
 public:
  static constexpr std::uint32_t kStopped = 1u << 0;
  enum Period : std::int32_t { kNight = 0, kMorning = 1, kDay = 2, kEvening = 3 };

  struct Parms : public Parameters {
    Parms();
    // The file is outside input: a value that is not a number or lies
    // outside its entry's bounds takes the nearest bound (the default when
    // not a number), and a day length that is not above 0 keeps the
    // default, so no later division makes a NaN.
    void sanitise();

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
  // Reads the block from a text buffer (the file's bytes), then resets.
  void readSettings(const void* bytes, int size);
  void resetDerived();
  void setTime(float hour);
  void setStartTime() { setTime(mParms.mStartHour()); }
  void setEndTime() { setTime(mParms.mEndHour()); }
  // Nothing while stopped; otherwise seconds += speed x frame time x the
  // day-speed factor, wrapping once past the day's length.
  void update();
  void updatePeriod();
  // Rises 0 to 1 over the playable day, falls 1 to 0 over the rest.
  float getSunGaugeRatio() const;
  bool isPastEndTime() const { return mHour > mParms.mEndHour(); }
  bool isDayTime() const { return mParms.mStartHour() < mHour && mHour <= mParms.mEndHour(); }
  // Real seconds of the playable day (780 with the defaults).
  float getRealDayTime() const {
    return (mParms.mEndHour() - mParms.mStartHour()) / 24.0f * mParms.mDaySeconds();
  }

  bool isStopped() const { return (mFlags & kStopped) != 0; }
  void setFlag(std::uint32_t flag) { mFlags |= flag; }
  void resetFlag(std::uint32_t flag) { mFlags &= ~flag; }

  Parms mParms;
  float mSeconds = 0.0f;
  float mHour = 0.0f;
  std::int32_t mPeriod = kNight;
  float mPeriodRatio = 0.0f;
  std::uint32_t mDayCount = 0;
  float mSpeed = 1.0f;
  float mNightLength = 0.0f;
  float mMorningFirstHalf = 0.0f;
  float mMorningSecondHalf = 0.0f;
  float mDayLength = 0.0f;
  float mEveningFirstHalf = 0.0f;
  float mEveningSecondHalf = 0.0f;
  float mPlayLength = 0.0f;
  float mRestLength = 0.0f;
  std::uint32_t mFlags = 0;

  // Multiplies every advance (the port's day-speed setting / 100); 1.0 at
  // start.
  static float daySpeedFactor;
};

extern TimeMgr* timeMgr;

}  // namespace Game
