// The kit's panic.
#include "Quarto/QUtility/QUTException.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "qstl/os/report.h"

void QUTException::panic(const char* file, int line, const char* format, ...) {
  char message[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  qstl::os::report("PANIC: %s in \"%s\" on line %d\n", message, file, line);
  std::abort();
}
