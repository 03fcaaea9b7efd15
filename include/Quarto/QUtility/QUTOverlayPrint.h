// File: Quarto/QUtility/QUTOverlayPrint.h
//
// Two small overlays of the frame: QUTOverlayPrint, a list of timed text
// lines drawn with the resident font, and QUTAssertDisplay, two message
// lines shown for a countdown. Nothing in this system adds lines to
// either, so only their bookkeeping is observable. Game thread only.
#pragma once

#include <cstdint>

#include "vesper/vx/copy.h"

class QKRHeap;
class QUTFont;

class QUTOverlayPrint {
 public:
  struct Entry {
    Entry* mNext;
    std::int16_t mX, mY;
    std::int16_t mFramesLeft;
    std::int16_t mLength;
    char mText[1];  // mLength bytes follow
  };

  // Creates the printer once (null heap: the current heap); returns it.
  static QUTOverlayPrint* start(QUTFont* font, QKRHeap* heap);
  static QUTOverlayPrint* get() { return sInstance; }
  // Replaces the font when one is given; returns the old one.
  static QUTFont* changeFont(QUTFont* font);

  // Adds a line shown for `frames` frames; false when the heap is full.
  bool add(int x, int y, int frames, const char* text);
  // Draws the entries over the whole screen or a viewport; each entry is
  // drawn once a frame for its frames, then freed.
  void flush();
  void flush(float x, float y, float width, float height);

  Entry* mFirst = nullptr;
  QUTFont* mFont = nullptr;
  VXColor mColor{255, 255, 255, 255};
  bool mVisible = true;
  QKRHeap* mHeap = nullptr;

  static QUTOverlayPrint* sInstance;
};

class QUTAssertDisplay {
 public:
  // Stores max(n, 0).
  static void setMessageCount(int n);
  static std::uint32_t getMessageCount() { return sCount; }
  // One countdown step each; the lines show while the new count is 5 or more.
  static void flushDirect();
  static void flushOverlay();

  static std::uint32_t sCount;
  static char sLines[2][64];

 private:
  static bool step();
};
