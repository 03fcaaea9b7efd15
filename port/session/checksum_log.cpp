// The checksum log's header, full (C), light (L) and end (E) lines, their
// running checksum and the verify run against an earlier log. Everything
// here except the C line's entry points runs with the harness mutex held.
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "qstl/harness.h"
#include "qstl/os/rng.h"
#include "qstl/session/state_checksum.h"
#include "qstl/session/game_thread.h"
#include "session/run_state.h"

namespace qstl::harness {
namespace {

// Writes one text line per checked tick, folds its value into a running CRC and compares the line
// with an earlier log. A C line carries hashes of the whole state, an L line just the random
// state, and an E line closes the log with the running CRC. The last tick logged is shared between
// C and L lines, so a tick gets one of them, whichever comes first. During a match the lines are
// also kept in memory and reported to the session.
const std::uint32_t* crc_table() {
  static const auto table = [] {
    static std::uint32_t t[256];
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

// Feeds a 32-bit word, least significant byte first, into a CRC register.
std::uint32_t crc_feed(std::uint32_t reg, std::uint32_t word) {
  const std::uint32_t* t = crc_table();
  // Does no inversion of its own: callers start the register at all ones and invert the final
  // value, so words can be chained.
  for (int i = 0; i < 4; ++i) reg = t[(reg ^ (word >> (8 * i))) & 0xFF] ^ (reg >> 8);
  return reg;
}

bool lines_wanted() {
  const RunState& s = run_state();
  return s.checksum_file != nullptr || s.verify_file != nullptr || qstl::session::match_started();
}

void verify_line(const std::string& line) {
  RunState& s = run_state();
  // After the first mismatch the rest is not compared, as every later line would probably differ
  // too.
  if (s.verify_file == nullptr || s.verify_mismatch) return;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, s.verify_file) != nullptr) {
    // Comments and empty lines are skipped, so logs with different headers can still match.
    if (buffer[0] == '#') continue;
    std::size_t n = std::strlen(buffer);
    while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r')) buffer[--n] = '\0';
    if (n == 0) continue;
    if (line == buffer) return;
    s.verify_mismatch = true;
    std::fprintf(stderr,
                 "qstl: net: CHECKSUM MISMATCH at tick %u\nqstl: net:   got:  %s\nqstl: net:   want: %s\n",
                 s.tick, line.c_str(), printable(buffer).c_str());
    std::fflush(stderr);
    return;
  }
  // An earlier log that ends too soon counts as a mismatch, not as success.
  s.verify_mismatch = true;
  std::fprintf(stderr,
               "qstl: net: CHECKSUM MISMATCH at tick %u\nqstl: net:   got:  %s\nqstl: net:   want: %s\n",
               s.tick, line.c_str(), "(verify log ended)");
  std::fflush(stderr);
}

void remember_line(std::uint32_t value, const std::string& line) {
  if (!qstl::session::match_started()) return;
  auto& memory = run_state().match_lines;
  // Keeps the last 64 lines for last_lines(), dropping the oldest.
  memory.push_back(line);
  while (memory.size() > 64) memory.pop_front();
  qstl::session::report_checksum(run_state().tick, value, line);
}

}  // namespace

std::uint32_t crc32_words(std::uint32_t a, std::uint32_t b) { return ~crc_feed(crc_feed(0xFFFFFFFFu, a), b); }

void write_checksum_header(std::FILE* file) {
  const RunState& s = run_state();
  bool ok = std::fprintf(file, "# qstl-cksum v2 seed=%u interval=%u\n# build=%016llx\n", s.session_seed,
                         s.config.checksum_interval, static_cast<unsigned long long>(build_hash())) > 0;
  if (!s.mods_off) {
    // The write stands before "&& ok" so that it still runs after an earlier failure;
    // check_write() then gets one combined result.
    ok = std::fprintf(file, "# mods=%s %s\n", hex_digest(s.mods_digest).c_str(),
                      printable(s.mods_text).c_str()) > 0 &&
         ok;
  }
  if (captains() >= 3) ok = std::fprintf(file, "# players=%d\n", captains()) > 0 && ok;
  ok = std::fflush(file) == 0 && ok;
  check_write(ok, "checksum");
}

void write_log_line(const std::string& line) {
  RunState& s = run_state();
  if (s.checksum_file != nullptr) {
    // Flushed after each line, so the log is complete up to the last line if the program dies.
    const bool ok = std::fputs(line.c_str(), s.checksum_file) >= 0 &&
                    std::fputc('\n', s.checksum_file) != EOF && std::fflush(s.checksum_file) == 0;
    check_write(ok, "checksum");
  }
  verify_line(line);
}

void log_light_line() {
  RunState& s = run_state();
  if (!s.session_running || !lines_wanted()) return;
  // A match uses a fixed interval of 30 ticks, whatever the local configuration says.
  const std::uint32_t interval = qstl::session::match_started() ? 30 : s.config.checksum_interval;
  // The zero test must come before the remainder, which would divide by zero. A tick that already
  // has a C line gets no light line.
  if (s.tick == 0 || interval == 0 || s.tick % interval != 0 || s.tick == s.last_logged_tick) return;
  const std::uint32_t state = qstl::rng::get_sim_state();
  const std::uint32_t value = crc32_words(s.tick, state);
  // Takes in the line's value and not its text, so the running CRC depends on the order and value
  // of all lines so far.
  s.running_crc = crc_feed(s.running_crc, value);
  ++s.lines;
  char line[128];
  std::snprintf(line, sizeof line, "L %u %08x rng=%08x", s.tick, value, state);
  s.last_logged_tick = s.tick;
  write_log_line(line);
  remember_line(value, line);
}

void write_end_line() {
  // Adds the last tick's light line if one is due, so that the totals below include it. The end
  // line itself is neither counted nor folded in.
  log_light_line();
  const RunState& s = run_state();
  char line[128];
  std::snprintf(line, sizeof line, "E %u %08x lines=%u", s.tick, ~s.running_crc, s.lines);
  write_log_line(line);
}

// Lets the caller find out whether this tick needs a C line before it computes the state hashes.
// In a match that is every 30th tick, even with no log file open.
bool checksum_due() {
  ensure_config();
  const RunState& s = run_state();
  if (!s.harness_active || !s.session_running || s.crash_stopped.load() || s.tick == 0) return false;
  if (qstl::session::match_started()) return s.tick % 30 == 0;
  const std::uint32_t interval = s.config.checksum_interval;
  return (s.checksum_file != nullptr || s.verify_file != nullptr) && interval != 0 && s.tick % interval == 0;
}

// Takes the harness mutex itself, so it must not be called with the mutex held.
void log_checksum(const qstl::checksum::StateHashes* hashes) {
  ensure_config();
  RunState& s = run_state();
  if (hashes == nullptr || !s.harness_active) return;
  const std::lock_guard<std::mutex> lock(s.mutex);
  // Tested again under the lock, because the session may have stopped since checksum_due() said
  // yes.
  if (!s.session_running || s.crash_stopped.load() || !lines_wanted()) return;
  if (s.tick == s.last_logged_tick) return;
  const qstl::checksum::StateHashes& h = *hashes;
  const std::uint32_t value = qstl::checksum::tick_checksum(s.tick, h);
  s.running_crc = crc_feed(s.running_crc, value);
  ++s.lines;
  char line[256];
  std::snprintf(line, sizeof line,
                "C %u %08x rng=%08x navi=%08x tuff=%08x enemy=%08x pellet=%08x time=%08x mode=%08x cam=%08x "
                "n=%u/%u/%u/%u",
                s.tick, value, h.rng, h.navi, h.tuff, h.enemy, h.pellet, h.time, h.mode, h.cam,
                static_cast<unsigned>(h.n_navi), static_cast<unsigned>(h.n_tuff), static_cast<unsigned>(h.n_enemy),
                static_cast<unsigned>(h.n_pellet));
  // Set so that a light line for the same tick is skipped afterwards.
  s.last_logged_tick = s.tick;
  write_log_line(line);
  remember_line(value, line);
}

std::vector<std::string> last_lines() {
  RunState& s = run_state();
  // The lock covers the whole copy, so no line is added or dropped halfway. A caller that already
  // holds it would deadlock.
  const std::lock_guard<std::mutex> lock(s.mutex);
  return std::vector<std::string>(s.match_lines.begin(), s.match_lines.end());
}

}  // namespace qstl::harness

namespace qstl::checksum {

std::uint32_t tick_checksum(std::uint32_t tick, const StateHashes& h) {
  std::uint32_t reg = 0xFFFFFFFFu;
  // The order is part of the result, so reordering or adding a word changes every checksum and
  // breaks comparison with earlier logs. The n_ counts are printed in the C line but not included
  // here.
  for (const std::uint32_t word : {tick, h.rng, h.navi, h.tuff, h.enemy, h.pellet, h.time, h.mode, h.cam}) {
    reg = qstl::harness::crc_feed(reg, word);
  }
  return ~reg;
}

}  // namespace qstl::checksum
