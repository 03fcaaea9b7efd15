// File: Quarto/QUtility/QUTConsole.h
//
// The kit's scroll-back text consoles: a ring of fixed-width lines that
// receives formatted text and can be scrolled; the process-wide registry of
// consoles; and the report functions through which the kit's heaps, fonts
// and loaders print (they land in the report console, or nowhere). Game
// thread, and the exception thread once the game has stopped; nothing here
// is locked.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class QUTFont;

class QUTConsole : public QKRDisposer {
 public:
  // Object and text buffer in one block of `heap` (the current heap when
  // null), added to the registry; null when the heap is full.
  static QUTConsole* create(std::uint32_t columns, std::uint32_t lines, QKRHeap* heap);
  // A console at the start of the caller's block, its buffer after it; null
  // when the block holds no line.
  static QUTConsole* createInPlace(std::uint32_t columns, void* block, std::uint32_t size);
  static std::uint32_t linesFitting(std::uint32_t size, std::uint32_t columns);

  ~QUTConsole() override;

  void clear();
  void print(const char* text);
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void scroll(int lines);
  std::uint32_t usedLines() const;
  std::uint32_t topOffset() const;
  // Draws the visible lines: mode 0 active and 1 inactive (a translucent
  // box and text in the console's font, on a 2D context over the screen),
  // 2 straight into the frame buffer with the frame-buffer print. Nothing
  // when hidden, without visible lines, or without a font in modes 0 and 1.
  void draw(int mode);

  // The text of ring line `line` (modulo the line count) and whether it is
  // in use; for the drawing code and tests.
  const char* getLineText(std::uint32_t line) const;
  bool isLineUsed(std::uint32_t line) const;

  std::uint32_t getColumns() const { return mColumns; }
  std::uint32_t getLines() const { return mLines; }
  std::uint32_t getTopLine() const { return mTopLine; }
  std::uint32_t getOldestLine() const { return mOldestLine; }
  std::uint32_t getCurrentLine() const { return mCurrentLine; }
  std::uint32_t getColumn() const { return mColumn; }

  // Set directly by the owner.
  std::uint32_t mPositionX = 30;
  std::uint32_t mPositionY = 50;
  std::uint32_t mVisibleLines;
  QUTFont* mFont = nullptr;
  float mCharWidth = 0.0f;
  float mCharHeight = 0.0f;
  std::uint32_t mOutputFlags = 1;  // bit 0: store printed text
  std::uint32_t mBoxColorInactive = 0x00000064;
  std::uint32_t mBoxColorActive = 0x000000E6;
  std::uint32_t mTabWidth = 8;
  bool mVisible = true;
  bool mStopWhenFull = false;
  bool mStopAtLineEnd = false;

  QSUPtrLink mRegistryLink;

 private:
  QUTConsole(std::uint32_t columns, std::uint32_t lines, bool ownsMemory);

  char* lineStart(std::uint32_t line) const;
  std::uint32_t nextLine(std::uint32_t line) const { return (line + 1) % mLines; }
  std::uint32_t offset(std::uint32_t from, std::uint32_t to) const {
    return (to + mLines - from) % mLines;
  }

  std::uint32_t mColumns;
  std::uint32_t mLines;
  char* mBuffer;
  [[maybe_unused]] bool mOwnsMemory;
  std::uint32_t mTopLine = 0;
  std::uint32_t mOldestLine = 0;
  std::uint32_t mCurrentLine = 0;
  std::uint32_t mColumn = 0;
};

// Every console, the visible one and the direct (frame-buffer) console.
class QUTConsoleRegistry {
 public:
  // Once; the object lives on `heap` (the current heap when null). Null
  // when the heap is full.
  static QUTConsoleRegistry* create(QKRHeap* heap);
  static QUTConsoleRegistry* getManager() { return sManager; }

  void add(QUTConsole* console);
  void remove(QUTConsole* console);
  void setDirectConsole(QUTConsole* console);
  // Every listed console but the visible one inactive, then the visible
  // one active.
  void draw();
  // The direct console into the frame buffer, after the next retrace when
  // `wait` (interrupts enabled meanwhile).
  void drawDirect(bool wait);
  QUTConsole* getDirectConsole() const { return mDirect; }
  QUTConsole* getVisibleConsole() const { return mVisible; }
  const QSUPtrList& getConsoles() const { return mConsoles; }

  static void setReportConsole(QUTConsole* console) { sReportConsole = console; }
  static QUTConsole* getReportConsole() { return sReportConsole; }
  static void setWarningConsole(QUTConsole* console) { sWarningConsole = console; }
  static QUTConsole* getWarningConsole() { return sWarningConsole; }

  // Process-wide; public so the kit's test harness can start afresh.
  static QUTConsoleRegistry* sManager;
  static QUTConsole* sReportConsole;
  static QUTConsole* sWarningConsole;

 private:
  QUTConsoleRegistry() = default;

  QSUPtrList mConsoles;
  QUTConsole* mVisible = nullptr;
  QUTConsole* mDirect = nullptr;
};

// Report lines of the kit: formatted into 256 bytes and printed into the
// report console; dropped without one.
void QUTReport(const char* format, ...) __attribute__((format(printf, 1, 2)));
void QUTWarn(const char* format, ...) __attribute__((format(printf, 1, 2)));
void QUTReportText(const char* text);
void QUTWarnText(const char* text);
