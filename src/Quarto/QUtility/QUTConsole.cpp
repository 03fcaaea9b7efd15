// The kit's text consoles: printing into the line ring and scrolling.
#include "Quarto/QUtility/QUTConsole.h"

#include <cstdarg>
#include <cstdio>
#include <new>

#include "Quarto/QUtility/QUTFont.h"

// Keeps text in a ring of fixed-width lines stored directly behind the console object and moves a
// window of visible lines over it. print() writes at mCurrentLine and mColumn, advancing
// mOldestLine when the ring wraps and mTopLine when the view follows the text. scroll() moves only
// mTopLine, between the oldest line and the last full page. Both factories call clear() before
// registering the console, because it sets the positions and line marks that drawing reads.
QUTConsole* QUTConsole::create(std::uint32_t columns, std::uint32_t lines, QKRHeap* heap) {
  if (columns == 0 || lines == 0) return nullptr;
  const std::uint32_t size = sizeof(QUTConsole) + lines * (columns + 2);
  void* block = QKRHeap::allocFrom(size, 0, heap);
  if (block == nullptr) return nullptr;
  auto* console = new (block) QUTConsole(columns, lines, true);
  console->clear();
  if (QUTConsoleRegistry* registry = QUTConsoleRegistry::getManager()) registry->add(console);
  return console;
}

// A size below that of the object would wrap the unsigned subtraction, so it yields 0. With 50
// columns, 1000 bytes past the object give 1000 / 52 = 19 lines.
std::uint32_t QUTConsole::linesFitting(std::uint32_t size, std::uint32_t columns) {
  if (size < sizeof(QUTConsole)) return 0;
  return (size - static_cast<std::uint32_t>(sizeof(QUTConsole))) / (columns + 2);
}

QUTConsole* QUTConsole::createInPlace(std::uint32_t columns, void* block, std::uint32_t size) {
  const std::uint32_t lines = linesFitting(size, columns);
  if (block == nullptr || columns == 0 || lines == 0) return nullptr;
  auto* console = new (block) QUTConsole(columns, lines, false);
  console->clear();
  if (QUTConsoleRegistry* registry = QUTConsoleRegistry::getManager()) registry->add(console);
  return console;
}

QUTConsole::QUTConsole(std::uint32_t columns, std::uint32_t lines, bool ownsMemory)
    : mVisibleLines(lines < 20 ? lines : 20),
      mRegistryLink(this),
      mColumns(columns),
      mLines(lines),
      mBuffer(reinterpret_cast<char*>(this + 1)),
      mOwnsMemory(ownsMemory) {}

QUTConsole::~QUTConsole() {
  if (QUTConsoleRegistry* registry = QUTConsoleRegistry::getManager()) registry->remove(this);
  if (QUTConsoleRegistry::sReportConsole == this) QUTConsoleRegistry::sReportConsole = nullptr;
  if (QUTConsoleRegistry::sWarningConsole == this) QUTConsoleRegistry::sWarningConsole = nullptr;
}

char* QUTConsole::lineStart(std::uint32_t line) const {
  return mBuffer + static_cast<std::size_t>(line % mLines) * (mColumns + 2);
}

const char* QUTConsole::getLineText(std::uint32_t line) const { return lineStart(line) + 1; }

// The cast matters: where char is signed, the stored 0xFF reads as -1 and would not match.
bool QUTConsole::isLineUsed(std::uint32_t line) const {
  return static_cast<unsigned char>(*lineStart(line)) == 0xFF;
}

void QUTConsole::clear() {
  mTopLine = 0;
  mOldestLine = 0;
  mCurrentLine = 0;
  mColumn = 0;
  for (std::uint32_t i = 0; i < mLines; ++i) lineStart(i)[0] = 0;
  char* first = lineStart(0);
  first[0] = static_cast<char>(0xFF);
  first[1] = 0;
}

// A distance, not a count: it is 0 with one line in use, so callers add 1.
std::uint32_t QUTConsole::usedLines() const { return offset(mOldestLine, mCurrentLine); }
std::uint32_t QUTConsole::topOffset() const { return offset(mOldestLine, mTopLine); }

void QUTConsole::print(const char* text) {
  if ((mOutputFlags & 1) == 0 || text == nullptr) return;
  const std::uint32_t tab = mTabWidth != 0 ? mTabWidth : 1;
  char* write = lineStart(mCurrentLine) + 1 + mColumn;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    // The rest of the text is dropped once the next line would be the oldest, so no old line is
    // overwritten.
    if (mStopWhenFull && nextLine(mCurrentLine) == mOldestLine) break;
    bool complete = false;
    const unsigned char c = *p;
    if (c == '\t') {
      do {
        *write++ = ' ';
        ++mColumn;
      } while (mColumn % tab != 0 && mColumn < mColumns);
      ++p;
    } else if (c == '\n') {
      complete = true;
      ++p;
    } else if (mFont != nullptr && mFont->isLeadByte(c) && p[1] != 0) {
      if (mColumns - mColumn >= 2) {
        *write++ = static_cast<char>(p[0]);
        *write++ = static_cast<char>(p[1]);
        mColumn += 2;
        p += 2;
      } else {
        // The pair does not fit: it starts the next line.
        complete = true;
      }
    } else {
      *write++ = static_cast<char>(c);
      ++mColumn;
      ++p;
    }
    if (mColumn >= mColumns || complete) {
      *write = 0;
      mCurrentLine = nextLine(mCurrentLine);
      mColumn = 0;
      char* line = lineStart(mCurrentLine);
      line[0] = static_cast<char>(0xFF);
      line[1] = 0;
      write = line + 1;
      if (offset(mTopLine, mCurrentLine) == mVisibleLines) mTopLine = nextLine(mTopLine);
      if (mCurrentLine == mOldestLine) mOldestLine = nextLine(mOldestLine);
      if (mCurrentLine == mTopLine) mTopLine = nextLine(mTopLine);
      if (mStopAtLineEnd) break;
    }
  }
  *write = 0;
}

void QUTConsole::printf(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  print(text);
}

void QUTConsole::scroll(int lines) {
  if (lines < 0) {
    // Widened before negating, because the most negative int has no positive counterpart.
    std::uint32_t back = static_cast<std::uint32_t>(-static_cast<std::int64_t>(lines));
    if (back > topOffset()) back = topOffset();
    mTopLine = (mTopLine + mLines - back % mLines) % mLines;
  } else if (lines > 0) {
    if (usedLines() + 1 <= mVisibleLines) return;
    const std::int64_t room =
        static_cast<std::int64_t>(offset(mTopLine, mCurrentLine)) - mVisibleLines + 1;
    if (room <= 0) return;
    const std::uint32_t forward =
        static_cast<std::uint32_t>(lines < room ? lines : room);
    mTopLine = (mTopLine + forward) % mLines;
  }
}
