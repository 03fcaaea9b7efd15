// Parsers of the harness option values, and the net log line helpers.
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "qstl/session/harness_options.h"
#include "skellan/fs/fs.h"
#include "session/run_state.h"

namespace qstl::harness {

// Turns option text into checked numbers and writes the harness's log lines. Bad text gives an
// empty optional or -1, except in parse_players, which ends the process, and parse_hang, which
// falls back to fixed values. parse_players and parse_view_captain run parse_u32 first and then
// narrow its range. Messages go through net_log to stderr.
std::optional<std::uint32_t> parse_u32(const char* text) {
  if (text == nullptr) return std::nullopt;
  while (*text == ' ' || *text == '\t') ++text;
  // strtoull would accept a sign and wrap "-1" to a huge value, so the text must start with a
  // digit once blanks are skipped.
  if (*text < '0' || *text > '9') return std::nullopt;
  errno = 0;
  char* end = nullptr;
  // Base 0 lets the prefix choose the radix: "0x10" gives 16, "010" gives 8 and "10" gives 10.
  const unsigned long long value = std::strtoull(text, &end, 0);
  if (errno != 0 || end == text || *end != '\0' || value > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

bool env_flag(const char* name) {
  const char* value = std::getenv(name);
  // Only an empty value or the exact text "0" turns a flag off; "false" and "00" count as on.
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

int parse_tick_order(const char* text) {
  if (text == nullptr) return -1;
  for (const char* word : {"update", "update-first", "1"}) {
    if (std::strcmp(text, word) == 0) return 1;
  }
  for (const char* word : {"draw", "draw-first", "0"}) {
    if (std::strcmp(text, word) == 0) return 0;
  }
  return -1;
}

std::optional<float> parse_sim_k(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0') return std::nullopt;
  // The upper bound admits every double that rounds to the float 3.6.
  if (!(value >= 1.0 && value <= 3.6000009046325685)) return std::nullopt;
  // Past this midpoint the cast would pick the next float above 3.6f, so an input of 3.6000005 is
  // brought back to 3.6f.
  if (value > 3.600000023841858) return 3.6f;
  return static_cast<float>(value);
}

int parse_players(const char* text, const char* option_name) {
  const auto value = parse_u32(text);
  if (value && (*value == 2 || *value == 4)) return static_cast<int>(*value);
  net_log("bad %s '%s' (2 or 4 captains; 3 teams are not supported yet); exiting 2", option_name,
          text != nullptr ? text : "");
  std::exit(2);
}

int parse_view_captain(const char* text, const char* option_name) {
  const auto value = parse_u32(text);
  if (value && *value < 4) return static_cast<int>(*value);
  net_log("bad %s '%s' (0 to %d); ignored", option_name, text != nullptr ? text : "", 3);
  return -1;
}

// Reads "tick" or "tick:ms" in decimal: "50:2000" sets 50 and 2000, while "50" keeps the 120000 ms
// default. A tick above 32 bits becomes 0, and ms is capped at 600000.
void parse_hang(const char* text, std::uint32_t* tick, std::uint32_t* ms) {
  *tick = 0;
  *ms = 120'000;
  if (text == nullptr) return;
  char* end = nullptr;
  const unsigned long long t = std::strtoull(text, &end, 10);
  *tick = t > 0xFFFFFFFFull ? 0 : static_cast<std::uint32_t>(t);
  if (*end == ':') {
    const unsigned long long m = std::strtoull(end + 1, nullptr, 10);
    *ms = static_cast<std::uint32_t>(m > 600'000 ? 600'000 : m);
  }
}

std::FILE* open_input_file(const std::string& path, const char* mode) {
  std::string error;
  int code = 0;
  const int fd = skellan::fs::open_regular_file(path, skellan::fs::RegularAccess::read, error, code);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, mode);
  // fdopen takes over the descriptor only on success, so a failure must close it here; otherwise
  // the caller's fclose does.
  if (file == nullptr) close(fd);
  return file;
}

void net_log(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(stderr, "qstl: net: %s\n", line);
  std::fflush(stderr);
}

std::string printable(const std::string& text) {
  if (text.empty()) return "none";
  std::string out = text;
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte > 126) c = '?';
  }
  return out;
}

std::string hex_digest(const std::array<std::uint8_t, 32>& digest) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (const std::uint8_t byte : digest) {
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 15]);
  }
  return out;
}

}  // namespace qstl::harness
