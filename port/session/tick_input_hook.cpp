// The tick input hook: every game tick's pads pass through here once, to
// be recorded, replaced by a replay, or exchanged with the online session;
// the harness run counts its ticks and ends here. Also the tick record's
// layout, the non-simulated spans and the network test steps.
#include <chrono>
#include <cstring>
#include <thread>

#include "qstl/harness.h"
#include "qstl/os/retrace.h"
#include "qstl/os/rng.h"
#include "qstl/runtime/frame.h"
#include "qstl/session/game_thread.h"
#include "qstl/session/tick_record.h"
#include "qstl/session/test_aids.h"
#include "session/harness_testing.h"
#include "session/run_state.h"

namespace qstl::harness {
namespace {

// The frame pacer's hold loop, replaceable by tests.
HoldLoop g_hold_loop = [](bool (*condition)(void*), void* argument) {
  return qstl::frame::wait_while_presenting(condition, argument);
};

void clear_status(PadStatus& status) {
  // err is carried over the clearing, so the pad keeps its reported connection state while its
  // buttons and sticks go to zero.
  const std::int8_t err = status.err;
  std::memset(&status, 0, sizeof status);
  status.err = err;
}

std::int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Writes one record to the replay log being written; mutex held.
void write_record(const PadStatus* status, std::uint8_t event) {
  RunState& s = run_state();
  if (s.record_file == nullptr) return;
  std::uint8_t record[kTickRecordSize];
  pack_tick_record(status, event, record);
  // Flushing after each record hands it to the system at once, so the ticks already written
  // survive a crash of the process.
  const bool ok = std::fwrite(record, 1, sizeof record, s.record_file) == sizeof record &&
                  std::fflush(s.record_file) == 0;
  check_write(ok, "record");
  ++s.records_written;
}

// Works in two steps over several ticks: at tick 1 it notes the planned time of the retrace 12
// ahead and sets the slew, and once that retrace has passed it logs how far its time has moved.
void slew_test_step() {
  RunState& s = run_state();
  const std::int64_t slew = s.net_test.slew_ns;
  if (slew == 0) return;
  if (s.tick == 1 && !s.slew_pending && !s.slew_done) {
    s.slew_target = qstl::os::get_retrace_count() + 12;
    s.slew_t0 = qstl::os::retrace_time(s.slew_target);
    qstl::os::set_retrace_slew(slew);
    s.slew_pending = s.slew_done = true;
    net_log("test slew set ns=%lld at tick 1", static_cast<long long>(slew));
  }
  // The signed difference stays right when the 32-bit count wraps: a count of 5 against a target
  // of 0xFFFFFFFE gives 7, which is past it.
  if (s.slew_pending && static_cast<std::int32_t>(qstl::os::get_retrace_count() - s.slew_target) > 0) {
    s.slew_pending = false;
    net_log("test slew shift_us=%lld after_retraces=12 remaining_us=%lld",
            static_cast<long long>((qstl::os::retrace_time(s.slew_target) - s.slew_t0) / 1000),
            static_cast<long long>(qstl::os::get_retrace_slew() / 1000));
  }
}

bool inputs_ready_or_gone(void* argument) {
  const std::uint32_t n = *static_cast<std::uint32_t*>(argument);
  // For a session set up from the command line a halt also ends the wait, so the caller must ask
  // again whether the inputs came.
  return qstl::session::inputs_ready(n) || (qstl::session::from_command_line() && qstl::session::halted(n));
}

// Trades the local pad for the inputs of tick s.tick + 1 and overwrites all four pads with the
// result. The tick number rises only when the inputs arrived; the early returns leave it unchanged
// and write no record.
void exchange_online_tick(PadStatus* status) {
  RunState& s = run_state();
  if (s.left_by_test || qstl::session::ended()) {
    absent_pads(status);
    s.event = 0;
    return;
  }
  {
    // The lock covers just this call. Holding it through the wait below would block every other
    // user of the mutex for as long as a peer is late.
    const std::lock_guard<std::mutex> lock(s.mutex);
    log_light_line();
  }
  std::uint32_t n = s.tick + 1;
  qstl::session::PadRecord local;
  std::uint8_t entry[kPadEntrySize];
  // Only pad 0 is sent. The 12-byte entry is packed first and its leading bytes become the
  // PadRecord.
  pack_record_pad(status[0], 0, entry);
  std::memcpy(&local, entry, sizeof local);
  const std::int64_t due = qstl::frame::next_tick_time();
  const bool at_barrier = qstl::session::barrier_waiting();
  qstl::session::put_input(n, due, qstl::os::get_retrace_slew(), qstl::session::local_seat() >= 0, local);

  std::int64_t waited = 0;
  if (!qstl::session::inputs_ready(n)) {
    const std::int64_t start = steady_ns();
    qstl::session::set_wait(true, n, start, at_barrier);
    g_hold_loop(inputs_ready_or_gone, &n);
    qstl::session::set_wait(false, n, start, at_barrier);
    if (!qstl::session::inputs_ready(n)) {
      absent_pads(status);
      s.event = 0;
      return;
    }
    const std::int64_t end = steady_ns();
    // Only time past the due moment counts as a stall: due 100, start 90 and end 130 give 30,
    // while a start at 110 gives 20.
    if (due > 0 && end > due) waited = end - std::max(start, due);
  }
  qstl::session::note_stall(n, waited, at_barrier);

  const qstl::session::TickInputs inputs = qstl::session::take_inputs(n);
  for (int i = 0; i < 4; ++i) {
    std::memset(&status[i], 0, sizeof status[i]);
    // Bit i of the mask tells whether seat i has input: a mask of 3 fills pads 0 and 1 and marks 2
    // and 3 absent.
    if ((inputs.mask >> i & 1) != 0) {
      std::memcpy(entry, &inputs.pads[i], 8);
      // Eight bytes travel per pad; zeroing the other four gives analogA, analogB and err the
      // value 0 on every machine.
      std::memset(entry + 8, 0, 4);
      copy_record_pad(entry, status[i]);
    } else {
      status[i].err = -1;
    }
  }
  s.event = 0;
  {
    const std::lock_guard<std::mutex> lock(s.mutex);
    // The log gets the exchanged pads, not the local ones, so it holds what the game is given.
    write_record(status, 0);
  }
  const NetTestValues& test = s.net_test;
  if (test.desync_tick != 0 && test.desync_tick == n) {
    // Flipping the lowest bit of the SIM state makes this side's random sequence differ from its
    // peers'.
    qstl::rng::set_sim_state(qstl::rng::get_sim_state() ^ 1u);
    net_log("test: SIM RNG perturbed at tick %u", n);
  }
  ++s.tick;
  qstl::session::tick_advanced(s.tick);
  if (test.leave_tick != 0 && s.tick >= test.leave_tick && !s.left_by_test) {
    // From the next call on, this flag sends the function down the absent-pads path at its top.
    s.left_by_test = true;
    qstl::session::leave(1);
    net_log("test: leaving after tick %u", s.tick);
  }
  if (test.hang_tick != 0 && test.hang_tick == s.tick) {
    net_log("test: game thread hangs for %u ms after tick %u", test.hang_ms, s.tick);
    std::this_thread::sleep_for(std::chrono::milliseconds(test.hang_ms));
    net_log("test: game thread goes on");
  }
}

}  // namespace

void set_hold_loop(HoldLoop loop) { g_hold_loop = loop; }

// Writes the fields byte by byte, so the layout does not depend on padding or byte order: button
// 0x1234 is stored as 34 12. copy_record_pad is the inverse and must change with it.
void pack_record_pad(const PadStatus& status, std::uint8_t last, std::uint8_t out[kPadEntrySize]) {
  out[0] = static_cast<std::uint8_t>(status.button);
  out[1] = static_cast<std::uint8_t>(status.button >> 8);
  out[2] = static_cast<std::uint8_t>(status.stickX);
  out[3] = static_cast<std::uint8_t>(status.stickY);
  out[4] = static_cast<std::uint8_t>(status.substickX);
  out[5] = static_cast<std::uint8_t>(status.substickY);
  out[6] = status.triggerL;
  out[7] = status.triggerR;
  out[8] = status.analogA;
  out[9] = status.analogB;
  out[10] = static_cast<std::uint8_t>(status.err);
  out[11] = last;
}

std::uint8_t copy_record_pad(const std::uint8_t in[kPadEntrySize], PadStatus& status) {
  // Zeroes the fields that the entry does not carry. The return value is the entry's last byte,
  // which holds the tick's event in pad 0's entry.
  std::memset(&status, 0, sizeof status);
  status.button = static_cast<std::uint16_t>(in[0] | in[1] << 8);
  status.stickX = static_cast<std::int8_t>(in[2]);
  status.stickY = static_cast<std::int8_t>(in[3]);
  status.substickX = static_cast<std::int8_t>(in[4]);
  status.substickY = static_cast<std::int8_t>(in[5]);
  status.triggerL = in[6];
  status.triggerR = in[7];
  status.analogA = in[8];
  status.analogB = in[9];
  status.err = static_cast<std::int8_t>(in[10]);
  return in[11];
}

void pack_tick_record(const PadStatus* status, std::uint8_t event, std::uint8_t out[kTickRecordSize]) {
  for (int i = 0; i < 4; ++i) pack_record_pad(status[i], i == 0 ? event : 0, out + i * kPadEntrySize);
}

void neutral_pads(PadStatus* status) {
  for (int i = 0; i < 4; ++i) clear_status(status[i]);
}

void replay_end_pads(PadStatus* status, const std::uint8_t* last_record) {
  for (int i = 0; i < 4; ++i) {
    clear_status(status[i]);
    // Byte 10 of an entry is err, so each pad keeps the connection state of the replay's last
    // tick. Without a record the live err stays.
    if (last_record != nullptr) status[i].err = static_cast<std::int8_t>(last_record[i * kPadEntrySize + 10]);
  }
}

void absent_pads(PadStatus* status) {
  for (int i = 0; i < 4; ++i) {
    std::memset(&status[i], 0, sizeof status[i]);
    status[i].err = -1;
  }
}

// Decides what the game sees for this tick. Non-simulated spans come first and use up no tick,
// then an online match takes its own path, and only then do the end of the run, replay and
// recording apply.
void tick_input_hook(PadStatus* status) {
  ensure_config();
  RunState& s = run_state();
  if (!s.harness_active || s.crash_stopped.load()) return;
  ++s.hook_calls;
  const bool online = qstl::session::match_started();
  if (!online && !s.harness_on) return;

  if (s.session_running) {
    if (s.nonsim_depth > 0) {
      neutral_pads(status);
      s.event = 0;
      return;
    }
    if (online) {
      exchange_online_tick(status);
      slew_test_step();
      return;
    }
  } else {
    if (s.session_ended) return;
    if (online || qstl::session::online_configured() || vs_stage() >= 0 || ch_stage() >= 0) {
      // Such sessions start at the stage start.
      neutral_pads(status);
      return;
    }
    start_session();
    // The start can fail, in which case the pads pass through untouched. When it succeeds, this
    // same call goes on to serve the first tick.
    if (!s.session_running) return;
    if (s.nonsim_depth > 0) {
      neutral_pads(status);
      s.event = 0;
      return;
    }
  }

  if (run_should_end()) {
    if (s.replay.loaded) {
      const std::size_t count = s.replay.h.tick_count;
      // A replay with no ticks has no last record, and count - 1 would wrap around.
      replay_end_pads(status, count > 0 ? &s.replay.records[(count - 1) * kTickRecordSize] : nullptr);
    }
    // The frame pacer's end-of-frame check normally ends the run first; the
    // third call that finds the end ends it here.
    if (s.end_calls++ < 2) return;
    finish_run();
    exit_now(exit_code());
  }

  const std::lock_guard<std::mutex> lock(s.mutex);
  // Asked again under the lock, because the stop may have been set while this thread waited for
  // it.
  if (s.crash_stopped.load()) return;
  log_light_line();
  if (s.replay.loaded && s.tick < s.replay.h.tick_count) {
    // Widened before the multiplication so that the byte offset is not computed in 32 bits.
    const std::uint8_t* record = &s.replay.records[std::size_t{s.tick} * kTickRecordSize];
    s.event = copy_record_pad(record, status[0]);
    for (int i = 1; i < 4; ++i) copy_record_pad(record + i * kPadEntrySize, status[i]);
  } else {
    s.event = 0;
  }
  // Runs for replayed ticks too, so a replay can be recorded again.
  write_record(status, s.event);
  ++s.tick;
  slew_test_step();
}

std::uint8_t replay_event() {
  const RunState& s = run_state();
  if (s.harness_active && s.session_running && !s.crash_stopped.load() && s.replay.loaded &&
      s.nonsim_depth <= 0) {
    return s.event;
  }
  return 0;
}

}  // namespace qstl::harness

extern "C" {

// Spans may nest, and the interrupted mark keeps the time spent in them out of the perf pass
// average.
void t2_net_nonsim_enter() {
  ++qstl::harness::run_state().nonsim_depth;
  qstl::harness::perf_mark_interrupted();
}

void t2_net_nonsim_leave() {
  using namespace qstl::harness;
  RunState& s = run_state();
  if (s.nonsim_depth > 0) {
    // Only the leave that brings the depth back to 0 sets the barrier. The depth cannot fall below
    // 0: an unmatched leave is ignored and warned about once.
    if (--s.nonsim_depth == 0 && s.session_running && !s.crash_stopped.load() &&
        qstl::session::match_started()) {
      qstl::session::barrier(s.tick);
    }
    return;
  }
  if (!s.nonsim_leave_warned) {
    s.nonsim_leave_warned = true;
    net_log("warning: t2_net_nonsim_leave without a matching enter; ignored");
  }
}

int t2_net_nonsim_depth() { return qstl::harness::run_state().nonsim_depth; }

}  // extern "C"
