// File: Quarto/framework/QFWDisplay.h
//
// The frame manager. A section's main loop calls `beginFrameDraw` (wait
// for the next tick, let the port run the section's update early, prepare
// the frame buffer), `endFrameDraw` (the fader and the kit's overlays, the
// frame's copy) and `finishFrame` (the draw-done wait, then the port's
// end-of-frame hook) once per frame, in that order. It keeps the frame
// timing the frame-time bar shows. One instance, created by the game's
// sections and destroyed by its reset. Game thread; the retrace callbacks
// and alarm handlers share its state as interrupts at safe points, and
// the alarm list is only changed with interrupts disabled.
#pragma once

#include <cstdint>

#include "Quarto/support/QSUPtrList.h"
#include "qstl/os/alarm.h"
#include "vesper/vx/texture_object.h"
#include "vesper/vi/vi.h"

class QKRHeap;
class QUTFader;
class QUTFrameBuffers;

class QFWDisplay {
 public:
  // An emulated alarm the display has pending, linked into the alarm list.
  struct Alarm {
    qstl::os::Alarm mAlarm;
    QSUPtrLink mLink{this};
    qstl::os::Thread* mThread = nullptr;
  };

  // Sets the render mode on the video object when given; creates the
  // display on the first call, later calls return it unchanged.
  static QFWDisplay* createManager(const vesper::vi::VideoMode* mode, QKRHeap* heap,
                                   std::uint32_t bufferCount, std::uint8_t alphaMode);
  static void destroyManager();
  static QFWDisplay* getManager() { return sManager; }
  // The game's reset: cancels the display's alarms, destroys the video
  // object, blacks the screen, waits a retrace, drops the fader and
  // destroys the display.
  static void shutdownAll();

  QFWDisplay(QKRHeap* heap, std::uint32_t bufferCount, std::uint8_t alphaMode);
  virtual void beginFrameDraw();
  virtual void endFrameDraw();
  virtual void finishFrame();
  virtual ~QFWDisplay();

  // The frame wait, n times.
  void waitBlanking(int n);
  void setupPixelFormat();
  // Waits for the next tick: by console time with a tick rate, otherwise
  // through the port's frame wait or the retrace queue.
  void waitForTick(std::uint32_t tickRate, std::uint16_t frameRate);
  // One quad over the render size in `color` with the depth cleared.
  void clearEfb(std::uint32_t color);
  // The draw-done wait with the hang alarm: a wait longer than 20,250,000
  // ticks prints the GP diagnosis and re-issues the draw-done.
  void waitDrawDoneGuarded();
  float computeRetraceRatio();
  // The copy, clear and depth state a frame draws with (also set before a
  // frame drawn between ticks).
  void setupDrawState() { setupCopy(); }
  static void diagnoseGpHang();

  QUTFader* mFader = nullptr;
  std::uint32_t mClearColor = 0;
  std::uint32_t mClearZ = 0xFFFFFF;
  QUTFrameBuffers* mFrameBuffers = nullptr;
  std::uint16_t mGamma = 0;
  std::uint32_t mDrawDoneMode = 0;
  std::uint16_t mFrameRate = 1;
  std::uint32_t mTickRate = 0;
  std::uint8_t mAlphaMode = 0;
  std::uint16_t mClampMode = 3;
  float mRetraceRatio = 0.0f;
  std::uint32_t mFrameStart = 0;
  std::uint32_t mFrameDuration = 0;
  std::uint32_t mSinceRetrace = 0;
  std::int16_t mSingleBufferIndex = 0;

  // Process-wide.
  static QFWDisplay* sManager;
  static QSUPtrList sAlarmList;
  static VXTexObj sClearTexture;
  static std::int64_t sTargetTime;
  static std::uint32_t sTargetRetrace;
  static bool sTargetsSet;
  static std::uint32_t sLastFrameRetrace;
  // The port's early update: runs the section's update after the frame
  // wait when the port armed it (null: nothing).
  static void (*sEarlyUpdateHook)();
  // The draw-done wait the guarded wait times (the VX layer's synchronous
  // draw-done unless a test stands in for a stuck one).
  static void (*sDrawDoneWait)();

 private:
  void beginDoubleBuffer();
  void beginTripleBuffer();
  void setupCopy();
  void pointPrintAt(int index);
};
