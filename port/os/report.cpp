// The console's report printer.
#include "qstl/os/report.h"

namespace qstl::os {

void report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vreport(format, args);
  va_end(args);
}

// Consumes `args`: afterwards the caller may only va_end it, as report does.
void vreport(const char* format, va_list args) {
  std::vfprintf(stdout, format, args);
  std::fflush(stdout);
}

// Does not flush, unlike vreport, so text may stay in the stream's buffer.
void vreport_to(std::FILE* stream, const char* format, va_list args) {
  std::vfprintf(stream, format, args);
}

}  // namespace qstl::os
