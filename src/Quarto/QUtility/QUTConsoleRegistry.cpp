// The registry of the kit's consoles and the report functions.
#include <cstdarg>
#include <cstdio>
#include <new>

#include "Quarto/QUtility/QUTConsole.h"

// Tracks the consoles that take part in drawing and sends report text to sReportConsole. A
// registered console is either on mConsoles or held as mDirect, and setDirectConsole() moves it
// between the two. mVisible is taken from the list: a console added while there is none, or a
// neighbour when the visible one is removed.
QUTConsoleRegistry* QUTConsoleRegistry::sManager = nullptr;
QUTConsole* QUTConsoleRegistry::sReportConsole = nullptr;
QUTConsole* QUTConsoleRegistry::sWarningConsole = nullptr;

QUTConsoleRegistry* QUTConsoleRegistry::create(QKRHeap* heap) {
  if (sManager != nullptr) return sManager;
  void* block = QKRHeap::allocFrom(sizeof(QUTConsoleRegistry), 0, heap);
  if (block == nullptr) return nullptr;
  sManager = new (block) QUTConsoleRegistry();
  return sManager;
}

void QUTConsoleRegistry::add(QUTConsole* console) {
  mConsoles.append(&console->mRegistryLink);
  if (mVisible == nullptr) mVisible = console;
}

void QUTConsoleRegistry::remove(QUTConsole* console) {
  if (console->mRegistryLink.getList() != &mConsoles) {
    if (mDirect == console) mDirect = nullptr;
  } else {
    if (mVisible == console) {
      if (mConsoles.getNumLinks() < 2) {
        mVisible = nullptr;
      } else {
        // Must be read before the unlinking below. At the end of the list the first console takes
        // over, which is a different one because at least two are linked.
        QSUPtrLink* next = console->mRegistryLink.getNext();
        if (next == nullptr) next = mConsoles.getFirst();
        mVisible = static_cast<QUTConsole*>(next->getObject());
      }
    }
    mConsoles.remove(&console->mRegistryLink);
  }
  if (sReportConsole == console) sReportConsole = nullptr;
  if (sWarningConsole == console) sWarningConsole = nullptr;
}

void QUTConsoleRegistry::setDirectConsole(QUTConsole* console) {
  // The former direct console is relinked before the new one is unlinked, so passing the same
  // console again still leaves it off the list.
  if (mDirect != nullptr) add(mDirect);
  // This also clears sReportConsole and sWarningConsole if they point at the console, so set those
  // afterwards.
  if (console != nullptr) remove(console);
  mDirect = console;
}

namespace {

void reportTo(QUTConsole* console, const char* format, va_list args) {
  char text[256];
  std::vsnprintf(text, sizeof text, format, args);
  if (console == nullptr || (console->mOutputFlags & 3) == 0) return;
  console->print(text);
}

}  // namespace

void QUTReport(const char* format, ...) {
  va_list args;
  va_start(args, format);
  reportTo(QUTConsoleRegistry::sReportConsole, format, args);
  va_end(args);
}

void QUTWarn(const char* format, ...) {
  va_list args;
  va_start(args, format);
  reportTo(QUTConsoleRegistry::sReportConsole, format, args);
  va_end(args);
}

// The text is not a format here: percent signs print as they stand and the 256-byte limit does not
// apply.
void QUTReportText(const char* text) {
  QUTConsole* console = QUTConsoleRegistry::sReportConsole;
  if (console == nullptr || (console->mOutputFlags & 3) == 0) return;
  console->print(text);
}

void QUTWarnText(const char* text) { QUTReportText(text); }
