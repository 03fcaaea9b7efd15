// File: qstl/os/report.h
//
// The console's report printer: printf-style lines on standard output.
#pragma once

#include <cstdarg>
#include <cstdio>

namespace qstl::os {

// Formats to standard output and flushes it.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vreport(const char* format, va_list args);
// Formats to the given stream without flushing.
void vreport_to(std::FILE* stream, const char* format, va_list args);

}  // namespace qstl::os
