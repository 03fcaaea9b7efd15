// The game's fatal-error path: the kit's panic, or a test's hook.
#include "sysCommonU/SysPanic.h"

#include <cstdarg>
#include <cstdio>

#include "Quarto/QUtility/QUTException.h"

namespace Sys {

namespace {
PanicHook gPanicHook = nullptr;
}  // namespace

void panic(const char* file, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (gPanicHook != nullptr) {
    // The kit's panic formats into 256 bytes too.
    char message[256];
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    gPanicHook(file, line, message);
    return;
  }
  QUTException::panicVa(file, line, format, args);
}

PanicHook setPanicHook(PanicHook hook) {
  PanicHook previous = gPanicHook;
  gPanicHook = hook;
  return previous;
}

}  // namespace Sys
