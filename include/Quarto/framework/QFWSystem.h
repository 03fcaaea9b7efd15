// File: Quarto/framework/QFWSystem.h
//
// The kit's start-up: a configuration the game may change first, and
// `init`, which makes the kit's heaps over the console arena, the ARAM
// manager with its worker threads, the main kit thread, the video object,
// the graphics FIFO, the pads, the exception handler, the resident font,
// the overlay printer and the consoles, in that fixed order. Called once,
// on the game's first emulated thread.
#pragma once

#include <cstdint>

#include "vesper/vi/vi.h"

class QKRExpHeap;
class QKRThread;
class QUTConsole;
class QUTConsoleRegistry;
class QUTFont;
class QUTGraphFifo;
class QUTOverlayPrint;

class QFWSystem {
 public:
  // NTSC 640 x 480.
  static const vesper::vi::VideoMode kDefaultRenderMode;

  struct Config {
    int mHeapCount = 2;
    std::uint32_t mSystemHeapSize = 4'194'304;
    std::uint32_t mGraphFifoSize = 262'144;
    std::uint32_t mAramAudioSize = 8'388'608;
    std::uint32_t mAramGraphicsSize = 6'291'456;  // 0xFFFFFFFF: all the rest
    int mAramStreamPriority = 8;
    int mDecompressorPriority = 7;
    int mAramPiecePriority = 6;
    const vesper::vi::VideoMode* mRenderMode = &kDefaultRenderMode;
    std::uint32_t mExceptionConsoleSize = 9'468;
    // The resident font's FONT resource (null: the program's own).
    void* mResidentFont = nullptr;
    std::uint32_t mResidentFontSize = 16'736;
  };

  // The start-up sequence. Only the heap step is guarded: the rest runs on
  // every call. A step whose memory is missing leaves its object null.
  static void init();
  // The root heap over the arena and the system heap in it, once.
  static void initHeaps();

  static Config sConfig;
  static QKRExpHeap* sRootHeap;
  static QKRExpHeap* sSystemHeap;
  static std::uint8_t sInitialised;
  static QKRThread* sMainThread;
  static QUTFont* sResidentFont;
  static QUTConsoleRegistry* sConsoleManager;
  static QUTConsole* sSystemConsole;
  static void* sExceptionConsoleMemory;
  static QUTGraphFifo* sGraphFifo;
  static QUTOverlayPrint* sDebugPrint;
};
