// The program's fatal-error paths: the console SDK's panic, the kit's and
// the game's assertion failure, and the online layer's fatal errors. All of
// them end the process; none returns.
#pragma once

#include <string_view>

extern "C" {
// Prints "OSPanic: <file>:<line>: " and the formatted message to standard
// error, then aborts.
[[noreturn]] void OSPanic(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
}

namespace qstl {

// Prints "<file>:<line>: assertion failed: <text>" to standard error and
// aborts. The kit's and the game's assertion macros end here.
[[noreturn]] void assertion_failed(const char* file, int line, const char* text);

}  // namespace qstl

namespace qstl::net {

// Prints "qstl: net: <message>; exiting 2", flushes standard error and ends
// the process with exit code 2 through the C runtime's normal exit (exit
// handlers and static destructors run on this path only).
[[noreturn]] void fail(std::string_view message);

// The same with "qstl: net: <what>: <detail>".
[[noreturn]] void fail_with(std::string_view what, std::string_view detail);

}  // namespace qstl::net

// Assertion for kit and game code: active in every build, never turned into
// an optimiser assumption.
#define QSTL_ASSERT(expr) \
  ((expr) ? static_cast<void>(0) : ::qstl::assertion_failed(__FILE__, __LINE__, #expr))
