// File: skellan/platform/console.h
//
// The few OS calls of the log: whether a stream is a terminal, the local
// time of a moment and a stream's descriptor. One back end per platform
// (posix/ here). Any thread.
#pragma once

#include <cstdio>
#include <ctime>

namespace skellan::platform {

// True when the stream is attached to a terminal.
bool is_terminal(std::FILE* stream);
// Local time of `moment`; false when the C library cannot convert it.
bool local_time(std::time_t moment, std::tm* out);
// Descriptor of an open C stream, -1 on failure.
int stream_descriptor(std::FILE* stream);

}  // namespace skellan::platform
