// File: sysVTU/SysTimers.h
//
// The table of named profiling timers. Only the frame counter does anything:
// the section loop advances it once per main-phase frame. Owned by System
// and never destroyed. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"

class SysTimers : public CNode, public QKRHeapObject {
 public:
  static constexpr int kTimerCount = 64;

  struct TimerInf : public QKRDisposer {
    const char* mName = "noname";
    std::uint32_t mStart = 0;
    std::uint32_t mTotal = 0;
    std::uint32_t mFlags = 1;  // bit 0: free
  };

  SysTimers();
  // Never destroyed: stops the game.
  ~SysTimers() override;

  void startTimer(const char*, std::uint32_t) {}
  void stopTimer(const char*) {}
  void newFrame() { ++mFrameCount; }

  std::int32_t mCurrentIndex = -1;
  std::int32_t mTimerCount = kTimerCount;
  TimerInf* mTimers = nullptr;
  std::uint32_t mFrameCount = 0;
};
