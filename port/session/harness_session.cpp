// The harness session: its start with the seed choice and the logs, the
// reseed of later stage starts, the end condition, the end of the run with
// the tick-count patch, the exit status, write errors, the crash-screen
// stop and the stage-start failure.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "qstl/harness.h"
#include "qstl/os/rng.h"
#include "qstl/session/game_thread.h"
#include "qstl/session/test_aids.h"
#include "session/run_state.h"

namespace qstl::harness {
namespace {

// Runs one harness session from its seed and log files to the exit status. start_session opens it,
// run_should_end tells when to stop, finish_run closes it through end_session, and exit_code turns
// the recorded failures into a status. The RunState mutex guards the log files, and it is not
// recursive, so close_logs_locked expects its caller to hold it already. Failures stick in
// write_error and verify_mismatch. Once on_crash_screen sets crash_stopped, no session starts and
// end_session leaves the logs alone.
constexpr int kWriteErrorStatus = 4;

// Flushes and closes the three logs; the harness mutex is held (or was
// taken by the crash stop's try).
void close_logs_locked() {
  RunState& s = run_state();
  if (s.record_file != nullptr) {
    const bool flushed = std::fflush(s.record_file) == 0;
    // The close runs even after a failed flush, so the file is released either way; clearing the
    // pointer makes a repeated call skip it.
    const bool closed = std::fclose(s.record_file) == 0;
    s.record_file = nullptr;
    check_write(flushed && closed, "record");
  }
  if (s.checksum_file != nullptr) {
    const bool flushed = std::fflush(s.checksum_file) == 0;
    const bool closed = std::fclose(s.checksum_file) == 0;
    s.checksum_file = nullptr;
    check_write(flushed && closed, "checksum");
  }
  if (s.verify_file != nullptr) {
    // This log is only read, so its close result says nothing about lost data and is not checked.
    std::fclose(s.verify_file);
    s.verify_file = nullptr;
  }
}

// Tries the match seed, then the replay's or the option's, then the first one boot_seed saw. The
// clock comes last, so only that case gives a seed that differs from run to run.
std::uint32_t choose_seed(bool online) {
  if (online) return qstl::session::match_config().seed;
  if (const auto seed = harness_seed()) return *seed;
  const RunState& s = run_state();
  if (s.boot_seed_known) return s.boot_seed;
  return static_cast<std::uint32_t>(std::time(nullptr));
}

bool limit_reached() {
  const RunState& s = run_state();
  // The tick limit counts only while the session runs. With exit_after at 600, it is reached when
  // tick becomes 600.
  return s.config.exit_after_given && s.session_running && s.tick >= s.config.exit_after;
}

}  // namespace

void check_write(bool ok, const char* log_name) {
  RunState& s = run_state();
  // Only the first failure is logged; the flag then stays set so that exit_code can return the
  // status later.
  if (ok || s.write_error) return;
  s.write_error = true;
  // The first letter of the name selects the path, so a new log whose name starts with 'r' would
  // be reported with the record path.
  const bool record = log_name[0] == 'r';
  const std::string& path = record ? s.record_file_path : s.config.checksum_path;
  net_log("write error on the %s log (%s); the run will exit %d", log_name, path.c_str(), kWriteErrorStatus);
}

void start_session() {
  const bool online = qstl::session::match_started();
  ensure_config();
  RunState& s = run_state();
  if (!s.harness_active || !(s.harness_on || online)) return;
  // Held to the end of the function, so nothing called from here may lock it again, as record_path
  // and close_logs do.
  const std::lock_guard<std::mutex> lock(s.mutex);
  if (s.session_running || s.session_ended || s.crash_stopped.load()) return;

  s.session_seed = choose_seed(online);
  qstl::rng::srand(s.session_seed);
  qstl::rng::set_session(true);
  s.tick = 0;
  s.event = 0;
  s.end_calls = 0;
  s.last_logged_tick = 0xFFFFFFFFu;
  s.running_crc = 0xFFFFFFFFu;
  s.lines = 0;

  const std::string record = online ? online_record_path() : s.config.record_path;
  s.records_written = 0;
  if (!record.empty()) {
    s.record_file_path = record;
    s.record_file = std::fopen(record.c_str(), "wb");
    if (s.record_file != nullptr) {
      // Flushing the header at once brings out a write failure at the start instead of when the
      // buffer first fills.
      check_write(write_replay_header(s.record_file) && std::fflush(s.record_file) == 0, "record");
    } else {
      net_log("cannot create record log %s", record.c_str());
      check_write(false, "record");
    }
  }
  const std::string& checksum = s.config.checksum_path;
  if (!checksum.empty()) {
    s.checksum_file = std::fopen(checksum.c_str(), "w");
    if (s.checksum_file != nullptr) {
      write_checksum_header(s.checksum_file);
    } else {
      net_log("cannot create checksum log %s", checksum.c_str());
      check_write(false, "checksum");
    }
  }
  const std::string& verify = s.config.verify_path;
  if (!verify.empty()) {
    s.verify_file = open_input_file(verify, "r");
    if (s.verify_file == nullptr) {
      net_log("cannot open checksum verify log %s", verify.c_str());
      // A missing verify log counts as a mismatch: run_should_end then returns true and exit_code
      // gives 3, unless an online code comes first.
      s.verify_mismatch = true;
    }
  }
  s.session_running = true;

  std::string suffix;
  if (captains() >= 3) suffix += " players=" + std::to_string(captains());
  if (online) {
    suffix += " online=" + printable(qstl::session::code_text()) +
              " seat=" + std::to_string(qstl::session::local_seat()) +
              " record=" + (record.empty() ? std::string("-") : record);
  }
  // The versus stage is tested first, so it names the start even if the options give both kinds of
  // stage.
  const char* start = vs_stage() >= 0 ? "vs" : ch_stage() >= 0 ? "challenge" : "boot";
  net_log("session start seed=%u start=%s order=%s sim-k=%.2f%s", s.session_seed, start,
          tick_order() == 1 ? "update" : "draw", static_cast<double>(sim_k(3.6f)), suffix.c_str());
  // A header hash of 0 skips the comparison. A difference only warns; the replay still runs.
  if (s.replay.loaded && s.replay.h.synced_hash != 0 && s.replay.h.synced_hash != s.synced_hash) {
    net_log("warning: the replay was recorded with other Synced settings (hash %08x, this run %08x)",
            s.replay.h.synced_hash, s.synced_hash);
  }
  std::fflush(stderr);
  if (online) {
    // These calls come last, once the seed, the logs and session_running are in place.
    qstl::session::harness_started();
    qstl::session::barrier(0);
  }
}

// Derives the state from the session seed and n alone, so earlier draws have no effect on it. With
// seed 1 and n = 2 the 32-bit sum wraps to 0x3C6EF373 before mixing. n = 0 is skipped because
// start_session has already seeded the generator.
void floor_reseed(std::uint32_t n) {
  RunState& s = run_state();
  if (n == 0 || !s.harness_active || !s.session_running || s.crash_stopped.load()) return;
  qstl::rng::set_sim_state(qstl::rng::mix32(s.session_seed + n * 0x9E3779B9u));
  net_log("floor %u reseed", n);
}

bool session_running() {
  ensure_config();
  const RunState& s = run_state();
  return s.harness_active && s.session_running && !s.crash_stopped.load();
}

std::uint32_t current_tick() {
  ensure_config();
  const RunState& s = run_state();
  return s.harness_active ? s.tick : 0;
}

bool run_should_end() {
  ensure_config();
  const RunState& s = run_state();
  if (!s.harness_active) return false;
  // A mismatch ends the run before the online, replay and tick limits are looked at.
  if (s.verify_mismatch) return true;
  if (qstl::session::from_command_line()) {
    return qstl::session::ended() || s.left_by_test || limit_reached();
  }
  if (s.harness_on) {
    return limit_reached() || (s.session_running && s.replay.loaded && s.tick >= s.replay.h.tick_count);
  }
  // With the harness active but not on, exit_after is compared with hook calls instead of session
  // ticks.
  return s.config.exit_after_given && s.hook_calls >= s.config.exit_after;
}

void finish_run() {
  ensure_config();
  RunState& s = run_state();
  if (!s.harness_active) return;
  // Must be read before end_session, which clears session_running and would make the limit look
  // unreached.
  const bool reached = limit_reached();
  end_session();
  if (!s.online_end_done && qstl::session::exists()) {
    s.online_end_done = true;
    qstl::session::end_of_run(reached, s.tick);
  }
}

void end_session() {
  RunState& s = run_state();
  const std::lock_guard<std::mutex> lock(s.mutex);
  const bool crashed = s.crash_stopped.load();
  if (!s.session_running) {
    // After a crash stop the files are either closed already or were left open because the mutex
    // was busy, so they are not touched here.
    if (!crashed) close_logs_locked();
    return;
  }
  if (!crashed) {
    log_light_line();
    if (s.checksum_file != nullptr || s.verify_file != nullptr) write_end_line();
    if (s.record_file != nullptr) {
      // The tick count at byte 12 tells readers how many records are whole.
      bool ok = std::fflush(s.record_file) == 0 && std::fseek(s.record_file, 12, SEEK_SET) == 0;
      if (ok) {
        const std::uint32_t n = s.records_written;
        // Shifts fix the order as little-endian on any host: 300 records give the bytes 2C 01 00
        // 00. The file position is then 16, so no record may be written after this.
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                       static_cast<std::uint8_t>(n >> 16),
                                       static_cast<std::uint8_t>(n >> 24)};
        ok = std::fwrite(bytes, 1, 4, s.record_file) == 4;
      }
      check_write(ok, "record");
    }
    close_logs_locked();
  }
  s.session_running = false;
  s.session_ended = true;
  // The checksum is inverted only for printing; a session that never updated it shows 00000000.
  net_log("session end ticks=%u lines=%u final=%08x", s.tick, s.lines, ~s.running_crc);
  perf_summary();
  qstl::rng::set_session(false);
  qstl::rng::Counters counters;
  qstl::rng::get_counters(&counters);
  net_log("rng sim=%llu handoff=%llu pres=%llu draw-unflagged=%llu other=%llu other-in-session=%llu",
          static_cast<unsigned long long>(counters.sim), static_cast<unsigned long long>(counters.handoff),
          static_cast<unsigned long long>(counters.pres),
          static_cast<unsigned long long>(counters.draw_unflagged),
          static_cast<unsigned long long>(counters.other),
          static_cast<unsigned long long>(counters.other_in_session));
}

void close_logs() {
  RunState& s = run_state();
  const std::lock_guard<std::mutex> lock(s.mutex);
  close_logs_locked();
}

int exit_code() {
  ensure_config();
  const RunState& s = run_state();
  if (!s.harness_active) return 0;
  // A nonzero online code outranks the rest. After it come mismatch 3, write error 4 and, with
  // QSTL_RNG_STRICT on, 6 for other draws in the session; a run with both a mismatch and a write
  // error returns 3.
  if (qstl::session::from_command_line() && qstl::session::exists()) {
    if (const int code = qstl::session::exit_code(); code != 0) return code;
  }
  if (s.verify_mismatch) return 3;
  if (s.write_error) return kWriteErrorStatus;
  if (env_flag("QSTL_RNG_STRICT")) {
    qstl::rng::Counters counters;
    qstl::rng::get_counters(&counters);
    if (counters.other_in_session != 0) return 6;
  }
  return 0;
}

void on_crash_screen() {
  const bool told = qstl::session::crashed();
  ensure_config();
  RunState& s = run_state();
  // The exchange lets only the first caller go on, so the logs are closed and the message printed
  // once.
  if (!s.harness_active || s.crash_stopped.exchange(true)) return;
  // Only try the mutex: the crash may have happened inside a locked step.
  if (s.mutex.try_lock()) {
    close_logs_locked();
    s.mutex.unlock();
  }
  net_log("crash screen: harness stopped at tick %u", s.tick);
  if (s.config.headless) {
    net_log("headless run: exiting %d", 5);
    // exit_now stops all threads at once, so this pause has to come before it.
    if (told) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    exit_now(5);
  }
}

void fail_start(const char* message) {
  ensure_config();
  RunState& s = run_state();
  if (!s.harness_active) return;
  net_log("%s: the harness run cannot start; exiting 2", message != nullptr ? message : "error");
  {
    // The inner scope releases the mutex before the process ends. Callers must not hold it, or
    // this lock would never be granted.
    const std::lock_guard<std::mutex> lock(s.mutex);
    close_logs_locked();
  }
  exit_now(2);
}

void exit_now(int status) {
  // _exit skips the stdio cleanup and the static destructors, so buffered output of open streams
  // would be lost without this flush.
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace qstl::harness
