// File: Quarto/QUtility/QUTFrameTimeBar.h
//
// A debug overlay of timing records (the display's frame time, waits and
// graphics stages in records 0-4, eight user records in 5-12) drawn as
// horizontal bars with self-adjusting scales, and a memory bar. The display
// times its records every frame; the game hides the bar in every section.
// One instance, living with the display. Game thread only.
#pragma once

#include <cstdint>

class QKRHeap;

class QUTFrameTimeBar {
 public:
  static constexpr int kRecordCount = 13;
  static constexpr int kFrameToFrame = 0, kFrameWait = 1, kFrameWork = 2, kAfterDraw = 3,
                       kGraphicsWait = 4;

  struct Record {
    std::uint32_t mStart;  // time-base ticks, low 32 bits
    std::uint32_t mCost;   // microseconds
    std::uint32_t mPeak;
    std::uint32_t mPeakAge;  // frames
    std::uint8_t mColor[3];

    // Start now, in the colour (255, 129, 30).
    void restart();
    // Cost = microseconds since the start (1 within 40 ticks either way).
    void measure();
  };

  static QUTFrameTimeBar* create();
  static void destroy();
  static QUTFrameTimeBar* get() { return sInstance; }

  // Records 0, 1, 2 and 4 restart; retraces per frame 0; scales 8 and 10.
  void clear();
  // When visible: the records as bars, then the memory bars.
  void draw();

  // One scale step: `scale` between 1 and 10 governed by `cost` (us) for a
  // bar `width` long; `counter` counts frames towards growth.
  static void adjustScale(float* scale, std::uint32_t* counter, std::uint32_t cost,
                          std::uint32_t width);
  // Microseconds for a tick difference (difference x 8 / 324).
  static std::uint32_t ticksToMicros(std::uint32_t start, std::uint32_t end);

  Record mRecords[kRecordCount] = {};
  std::uint32_t mRetracesPerFrame = 0;
  std::uint32_t mCostAccumulator = 0;
  bool mVisible = true;
  std::uint32_t mDetailMode = 1;
  std::uint32_t mBarUnitHeight = 1;
  std::uint32_t mX = 39;
  std::uint32_t mY = 0;
  std::uint32_t mWidth = 562;
  std::uint32_t mUserBarY = 0;
  std::uint32_t mMemoryBarMode = 0;
  QKRHeap* mWatchedHeap = nullptr;
  bool mMemoryBarVisible = true;

  static float sFrameScale;
  static float sUserScale;
  static std::uint32_t sFrameGrowth;
  static std::uint32_t sUserGrowth;
  static QUTFrameTimeBar* sInstance;

 private:
  QUTFrameTimeBar();
};
