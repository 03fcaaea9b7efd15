// The frame-time bar: timing records and their self-adjusting scales.
#include "Quarto/QUtility/QUTFrameTimeBar.h"

#include <initializer_list>
#include <new>

#include "QUTDraw2D.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTVideo.h"
#include "vesper/os/memory.h"
#include "vesper/os/time.h"

// Keeps the cost of timed spans in microseconds and draws each as a horizontal bar with a white
// mark at its recent peak. A record is restarted at the beginning of a span and measured at its
// end; draw then ages the peaks, adapts the two scales to the bar width and fills the boxes.
// Records 0 to 4 share the frame scale, the rest the user scale, and both scales are static state
// that carries over between draws. One instance exists at a time, made by create and dropped by
// destroy.
float QUTFrameTimeBar::sFrameScale = 8.0f;
float QUTFrameTimeBar::sUserScale = 10.0f;
std::uint32_t QUTFrameTimeBar::sFrameGrowth = 0;
std::uint32_t QUTFrameTimeBar::sUserGrowth = 0;
QUTFrameTimeBar* QUTFrameTimeBar::sInstance = nullptr;

namespace {

std::uint32_t nowTicks() { return static_cast<std::uint32_t>(vesper::os::get_tick()); }

// Pixels of a cost at a scale: one frame time (16,666 us) is 20 x scale.
float lengthOf(float scale, std::uint32_t cost) {
  // At scale 8 a cost of 16,666 gives 160 pixels, and half that cost gives 80.
  return scale * static_cast<float>(cost) * 20.0f / 16666.0f;
}

}  // namespace

std::uint32_t QUTFrameTimeBar::ticksToMicros(std::uint32_t start, std::uint32_t end) {
  // Subtracting unsigned and reading the result as signed keeps short spans right when the 32-bit
  // tick count wraps between start and end.
  const auto difference = static_cast<std::int32_t>(end - start);
  // Up to 40 ticks the division below would give 0, so such spans report 1.
  if (difference >= -40 && difference <= 40) return 1;
  // The product is formed in 64 bits because eight times a large difference would overflow 32. A
  // difference of 40,500 ticks gives 1000.
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(difference) * 8 / 324);
}

void QUTFrameTimeBar::Record::restart() {
  mStart = nowTicks();
  mColor[0] = 255;
  mColor[1] = 129;
  mColor[2] = 30;
}

void QUTFrameTimeBar::Record::measure() { mCost = ticksToMicros(mStart, nowTicks()); }

QUTFrameTimeBar::QUTFrameTimeBar() {
  const vesper::vi::VideoMode* mode =
      QUTVideo::getManager() != nullptr ? QUTVideo::getManager()->getRenderMode() : nullptr;
  // With no video manager or mode the layout assumes 480 lines, which puts the frame bars at 440
  // and the user bars at 410.
  const std::uint32_t height = mode != nullptr ? mode->efb_height : 480;
  const bool tall = height > 400;
  mBarUnitHeight = tall ? 2 : 1;
  mY = height - (tall ? 40 : 20);
  mUserBarY = height - (tall ? 70 : 35);
}

QUTFrameTimeBar* QUTFrameTimeBar::create() {
  if (sInstance == nullptr) {
    // A failed allocation leaves the instance null, so a later call tries again.
    if (void* block = QKRHeap::alloc(sizeof(QUTFrameTimeBar), 0, nullptr)) {
      sInstance = new (block) QUTFrameTimeBar();
    }
  }
  return sInstance;
}

void QUTFrameTimeBar::destroy() {
  if (sInstance != nullptr) QKRHeap::freeFromAnyHeap(sInstance);
  sInstance = nullptr;
}

void QUTFrameTimeBar::clear() {
  for (int i : {kFrameToFrame, kFrameWait, kFrameWork, kGraphicsWait}) mRecords[i].restart();
  mRetracesPerFrame = 0;
  sFrameScale = 8.0f;
  sUserScale = 10.0f;
}

void QUTFrameTimeBar::adjustScale(float* scale, std::uint32_t* counter, std::uint32_t cost,
                                  std::uint32_t width) {
  // Shrinking starts 30 pixels short of the width, growing needs 60 pixels free, and the gap keeps
  // the scale from swinging. At width 600 and scale 10, a cost of 50,000 is just over 600 pixels
  // long, so the loop steps down to about 9.4.
  const float limit = static_cast<float>(width) - 30.0f;
  bool dropped = false;
  while (*scale > 1.0f && lengthOf(*scale, cost) > limit) {
    *scale -= 0.1f;
    dropped = true;
  }
  if (*scale >= 10.0f) *counter = 0;
  if (*scale > 9.8f) {
    *scale = 10.0f;
  } else if (!dropped && *scale < 10.0f) {
    ++*counter;
    // Growth waits for 30 counted calls; after that the scale may rise on every call that has the
    // room, until it reaches 10 and the counter is cleared.
    if (*counter >= 30 && lengthOf(*scale, cost) < static_cast<float>(width) - 60.0f) {
      *scale += 0.2f;
    }
  }
}

void QUTFrameTimeBar::draw() {
  if (!mVisible) return;
  std::uint32_t userPeak = 0;
  for (int i = 0; i < kRecordCount; ++i) {
    Record& r = mRecords[i];
    // A higher cost replaces the peak at once; otherwise the peak holds for 16 draws before it
    // falls to the current cost.
    if (r.mCost >= r.mPeak || r.mPeakAge >= 16) {
      r.mPeak = r.mCost;
      r.mPeakAge = 0;
    } else {
      ++r.mPeakAge;
    }
    if (i >= 5 && r.mPeak > userPeak) userPeak = r.mPeak;
  }
  adjustScale(&sFrameScale, &sFrameGrowth, mRecords[kGraphicsWait].mCost, mWidth);
  adjustScale(&sUserScale, &sUserGrowth, userPeak, mWidth);
  std::uint32_t width = 0, height = 0;
  qut_draw::screenSize(&width, &height);
  qut_draw::setOrtho(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), -1.0f,
                     1.0f);
  const float unit = static_cast<float>(mBarUnitHeight) * 3.0f;
  auto bar = [&](const Record& r, float y, float scale) {
    const float x = static_cast<float>(mX);
    const VXColor colour{r.mColor[0], r.mColor[1], r.mColor[2], 200};
    qut_draw::fillBox(x, y, x + lengthOf(scale, r.mCost), y + unit, colour);
    const float peak = x + lengthOf(scale, r.mPeak);
    qut_draw::fillBox(peak, y, peak + 1.0f, y + unit, {255, 255, 255, 255});
  };
  for (int i = 0; i < 5; ++i) bar(mRecords[i], static_cast<float>(mY) + i * unit, sFrameScale);
  for (int i = 5; i < kRecordCount; ++i) {
    bar(mRecords[i], static_cast<float>(mUserBarY) + (i - 5) * unit, sUserScale);
  }
  if (mMemoryBarVisible) {
    // With a unit of 6 and the frame bars at 440, the memory bar covers 432 to 438 and the used
    // share the six lines above it.
    const float y = static_cast<float>(mY) - unit - 2.0f;
    const float x = static_cast<float>(mX);
    qut_draw::fillBox(x, y, x + static_cast<float>(mWidth), y + unit, {60, 60, 160, 200});
    QKRHeap* heap = mWatchedHeap != nullptr ? mWatchedHeap : QKRHeap::getCurrentHeap();
    if (mMemoryBarMode == 0 && heap != nullptr && heap != QKRHeap::getSystemHeap() &&
        heap->getHeapSize() != 0) {
      // A heap of 1000 bytes with 250 free fills 0.75 of the width; the size test above keeps the
      // division from meeting 0.
      const float used = 1.0f - static_cast<float>(heap->getTotalFreeSize()) /
                                    static_cast<float>(heap->getHeapSize());
      qut_draw::fillBox(x, y - unit, x + used * static_cast<float>(mWidth), y,
                        {220, 60, 60, 200});
    }
  }
  mCostAccumulator = 0;
}
