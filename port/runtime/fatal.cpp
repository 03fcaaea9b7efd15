// Fatal-error paths: console panic, assertion failure, online failure.
#include "qstl/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// Prints a message to standard error, flushes it and ends the process, so none of these functions
// returns to its caller. The panic and assertion paths abort, while the two online failures exit
// with status 2.
extern "C" void OSPanic(const char* file, int line, const char* format, ...) {
  std::fprintf(stderr, "OSPanic: %s:%d: ", file, line);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

namespace qstl {

void assertion_failed(const char* file, int line, const char* text) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s", file, line, text);
  std::fflush(stderr);
  std::abort();
}

}  // namespace qstl

namespace qstl::net {

void fail(std::string_view message) {
  // A string_view need not end in a null character, so its length is passed as the precision,
  // which printf takes as an int.
  std::fprintf(stderr, "qstl: net: %.*s; exiting 2\n", static_cast<int>(message.size()),
               message.data());
  std::fflush(stderr);
  std::exit(2);
}

void fail_with(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "qstl: net: %.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size()), detail.data());
  std::fflush(stderr);
  std::exit(2);
}

}  // namespace qstl::net
