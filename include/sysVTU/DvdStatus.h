// File: sysVTU/DvdStatus.h
//
// Watches the disc drive: while the drive reports an error, sections stop
// updating and drawing and a full-screen message in the game's language is
// shown. Owned by System. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class QUTFader;
class QUTFont;

class DvdStatus : public QKRHeapObject {
 public:
  static constexpr int kMessageCount = 6;
  static constexpr int kLanguageCount = 7;

  DvdStatus();

  // Maps the drive status to a message and takes or gives back the
  // display's fader; answers whether the fader is held.
  bool update();
  bool isErrorOccurred();
  void draw();

  // The message for a drive status: -1 fatal → 1, 4 → 3, 5 → 4, 6 → 5,
  // 11 → 2, busy (1) keeps a showing message as 0; anything else none (-1).
  static int messageFor(std::int32_t driveStatus, int showing);
  // The text of a message in a language (0 to 6, never 3); null when the
  // pair has no text.
  static const char* getMessage(int message, int language);

  std::int32_t mMessage = -1;
  QUTFader* mFader = nullptr;
  std::uint32_t mHeldCount = 0;
  // The display value the section on show hands the screen (the game
  // sections pass 480); 0 until one does.
  std::int32_t mDisplayValue = 0;

  // The drive status source (the port's drive unless a test scripts it)
  // and the rumble stop.
  static std::int32_t (*sDriveStatus)();
  static void (*sStopMotor)(int port);
  // The message manager's font, null until the manager has loaded it; the
  // ROM font prints until then.
  static QUTFont* (*sMessageFont)();
  // Prints the text in white with the font chosen.
  static void (*sPrint)(QUTFont* font, float x, float y, const char* text);
  // The save and file-select screens' pause and resume, and the card
  // manager's write-in-progress bit; null until those exist.
  static void (*sPauseScreens)();
  static void (*sResumeScreens)();
  static bool (*sCardWriteBusy)();
};
