// The online session's match start and end on the game thread: the host's
// settings, the exit codes of the end kinds, the desync handling, the
// closing log lines, and the stop of the network worker.
#include <algorithm>
#include <cinttypes>

#include "qstl/harness.h"
#include "qstl/net/online_session.h"
#include "qstl/net/peer_links.h"
#include "qstl/ui/online_ui.h"

namespace qstl::session {
namespace {

const char* mode_name(std::uint8_t mode) { return mode == 1 ? "2v2" : mode == 2 ? "challenge" : "battle"; }

}  // namespace

// Groups a code of eight symbols for reading: ABCDEFGH becomes ABCD-EFGH. Any other length is
// returned unchanged.
std::string format_lobby_code(const std::string& code) {
  if (code.size() != 8) return code;
  return code.substr(0, 4) + "-" + code.substr(4);
}

// Turns the lobby's error code into the sentence shown to the player. A code that is not listed
// gets the general last sentence, so a new server error still yields a message.
std::string lobby_failure_text(const std::string& code) {
  if (code == "full") return "That game is full.";
  if (code == "version") return "The lobby server needs another version of qstl.";
  if (code == "not_found") return "No game uses that code.";
  if (code == "unreachable") return "Couldn't reach the lobby server.";
  if (code == "bad_password") return "This lobby has a password.";
  if (code == "rate_limited") return "Too many tries. Wait a minute and try again.";
  return "The lobby server sent something unexpected.";
}

// Gives the default exit code for an end kind; on_session_end replaces it when end_with left an
// override. For example, a connect timeout is kind 5, which gives 8 here, but it is raised with
// override 9, so the process exits with 9.
int exit_code_of_kind(std::uint32_t kind) {
  switch (kind) {
    case 1: return 0;
    case 4: return 7;
    case 6:
    case 7: return 9;
    default: return 8;
  }
}

void Session::on_match_start() {
  {
    std::lock_guard lock(shared_.lock);
    match_copy_ = shared_.config;
    local_seat_ = shared_.local_seat;
  }
  // Set before the settings are applied, so that even a failed start writes its session end line
  // and has its settings released by shutdown or ui_leave.
  match_started_ = true;
  harness::force_active();
  const bool applied = env_.apply_settings ? env_.apply_settings(match_copy_.settings)
                                           : ui::online_ui::apply_host_settings_text(match_copy_.settings.c_str());
  if (applied) {
    harness::set_synced_hash(match_copy_.synced);
    harness::set_settings_lock(true);
    log(format_text("online start mode=%s stage=%u seats=%u seat=%d code=%s seed=%u", mode_name(match_copy_.mode),
                    unsigned{match_copy_.stage}, unsigned{match_copy_.seats}, local_seat_,
                    session_code_text().c_str(), match_copy_.seed));
    if (env_.match_starting) {
      env_.match_starting();
    } else {
      ui::online_ui::online_match_starting();
    }
    return;
  }
  log("the host's Synced settings could not be applied; leaving");
  // The leave is posted to the core, then the end record is filled in and handled at once instead
  // of waiting for the worker. Kind 9 has no case in exit_code_of_kind and so gives exit code 8.
  // While it stands in shared_.end, end_with leaves the record alone.
  leave_session(3);
  {
    std::lock_guard lock(shared_.lock);
    shared_.end.code = 9;
    shared_.end.key = "error";
    shared_.end.message = "This game's settings differ from the host's.";
  }
  on_session_end();
}

// Reached from several places in game_poll and from a failed start; the flag makes the first call
// the only one that counts. The end record is copied out under its lock, so the report can be
// written to disk with no lock held.
void Session::on_session_end() {
  if (session_ended_) return;
  session_ended_ = true;
  EndRecord end;
  {
    std::lock_guard lock(shared_.lock);
    end = shared_.end;
  }
  int override_exit = 0;
  {
    std::lock_guard lock(lock_);
    override_exit = override_exit_;
  }
  const auto kind = static_cast<std::uint32_t>(end.code);
  end_reason_ = end.key.empty() ? "error" : end.key;
  exit_code_ = exit_code_of_kind(kind);
  if (kind == 4) {
    std::string path;
    write_desync_report(end, path);
    // Seat 255 stands for no particular seat and is logged as -1.
    log(format_text("desync at tick %u (slot %d: host %08x peer %08x); report %s", end.tick,
                    end.seat == 255 ? -1 : int{end.seat}, end.host_total, end.peer_total, path.c_str()));
    {
      std::lock_guard lock(lock_);
      report_path_ = path;
      end_message_ = format_text("Desync at tick %u. The match was stopped on every machine. A report was saved to %s.",
                                 end.tick, path.c_str());
      end_tick_ = end.tick;
      dirty_ = true;
    }
    exit_code_ = 7;
    end_reason_ = "desync";
  }
  // The failure path's code wins over the end's own, a desync's included.
  if (override_exit != 0) exit_code_ = override_exit;
  // A plain leave is always reported as "left", whatever key the end record carries.
  if (kind == 1) end_reason_ = "left";
  {
    std::lock_guard lock(lock_);
    phase_ = ended_phase;
    end_kind_ = kind;
    // A desync keeps the message set above, which names the report file.
    if (kind != 4) end_message_ = end.message;
    dirty_ = true;
  }
  // A session that ends before a match writes no line here; shutdown writes it later.
  if (match_started_) log_session_end(end_reason_);
}

// Only the first reason is written, so the call shutdown makes after on_session_end adds nothing.
void Session::log_session_end(const std::string& reason) {
  if (end_line_written_) return;
  end_line_written_ = true;
  log("session end reason=" + reason);
}

// Call it after stop_worker: the worker fills stats_ in record_end_stats as its last act, and
// earlier the figures would be incomplete.
void Session::log_summary() {
  if (summary_written_ || !match_started_) return;
  summary_written_ = true;
  const GameLink::StallTotals totals = game_link_->totals();
  EndStats stats;
  {
    std::lock_guard lock(lock_);
    stats = stats_;
  }
  long long p50 = -1;
  long long p99 = -1;
  long long pmax = -1;
  if (role_ == role_join && !stats.phase_samples.empty()) {
    std::vector<std::int32_t> samples = stats.phase_samples;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    // Picks by rank in the sorted copy. With 10 samples the median is index 4, and the 99th
    // percentile is index 8, since 9 * 0.99 = 8.91 is cut down to 8. The maximum is index 9.
    // Without samples all three stay at -1.
    p50 = samples[(n - 1) / 2];
    p99 = samples[static_cast<std::size_t>(static_cast<double>(n - 1) * 0.99)];
    pmax = samples.back();
  }
  double seconds = static_cast<double>(stats.end_time - stats.start_time) / 1e9;
  // Covers a zero span and also a negative one, as when no end time was recorded, so the rates
  // below never divide by zero.
  if (!(seconds > 0)) seconds = 1.0;
  const double rate = totals.ticks == 0 ? 0.0 : static_cast<double>(totals.stalled) * 100.0 / static_cast<double>(totals.ticks);
  log(format_text("summary ticks=%llu stalled=%llu rate=%.2f max_ms=%.1f barriers=%llu barrier_ms=%.1f "
                  "phase_p50_us=%lld phase_p99_us=%lld phase_max_us=%lld d=%s d_max=%d rtt_us=%u kbps_out=%.1f "
                  "kbps_in=%.1f link=%s",
                  static_cast<unsigned long long>(totals.ticks), static_cast<unsigned long long>(totals.stalled), rate,
                  totals.max_ms, static_cast<unsigned long long>(totals.barriers), totals.barrier_ms, p50, p99, pmax,
                  stats.delay_text.empty() ? "-" : stats.delay_text.c_str(), stats.max_delay, stats.rtt_us,
                  static_cast<double>(stats.bytes_out) * 8.0 / 1000.0 / seconds,
                  static_cast<double>(stats.bytes_in) * 8.0 / 1000.0 / seconds, stats.link_text.c_str()));
}

// With a positive grace the worker keeps running until the deadline, so tasks and messages already
// queued can still go out; with zero it stops at its next loop test. Both wait for the thread to
// finish. A worker never started or already joined makes this a no-op, so the destructor may call
// it after shutdown.
void Session::stop_worker(std::int64_t grace_ns) {
  if (!worker_.joinable()) return;
  if (grace_ns > 0) {
    const std::int64_t wanted = now_ns() + grace_ns;
    std::int64_t current = deadline_.load();
    // Only ever moves the deadline earlier; 0 means none is set. If ui_leave left 100 ms to run
    // and the grace is 150 ms, the 100 ms stand. A failed exchange reloads current and the test is
    // made again.
    while ((current == 0 || current > wanted) && !deadline_.compare_exchange_weak(current, wanted)) {
    }
  } else {
    stop_requested_.store(true);
  }
  // The flag or deadline is stored before the wake, so a worker roused from a wait in the
  // transport finds it on its next turn.
  if (net::Transport* target = wake_target_.load()) target->wake();
  worker_.join();
}

}  // namespace qstl::session
