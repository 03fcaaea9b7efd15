// Reads the fields of the program's tick-trace lines ("tick 900 flag 22 ...
// story 3 2d 10000") in the end-to-end runs.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

namespace test_support {

// The number after `name` (" story ", " 2d ") in `line` into `out`; a line
// without the field leaves `out` as it was.
inline void read_trace_field(const std::string& line, const char* name, int* out) {
  const std::size_t at = line.find(name);
  if (at != std::string::npos) std::sscanf(line.c_str() + at + std::strlen(name), "%d", out);
}

// The enemies' part of a world digest line, " enemies N HASH type:state
// ..." up to the versus field; empty on a line without enemies.
inline std::string trace_enemies(const std::string& line) {
  const std::size_t at = line.find(" enemies ");
  const std::size_t end = line.find(" vs ", at == std::string::npos ? 0 : at);
  return at == std::string::npos ? std::string() : line.substr(at, end - at);
}

}  // namespace test_support
