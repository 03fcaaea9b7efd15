// The game-side session link: command posting with its backlog, the event
// drain, the tick barrier and the stall statistics.
#include "qstl/session/game_link.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qstl::session {
namespace {

// How far `seq` lies after `base` modulo 2^16, as a signed distance.
int sequence_distance(std::uint16_t seq, std::uint16_t base) {
  // Right across the wrap: 2 after 65535 gives 3, and 65535 after 2 gives -3.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(seq - base));
}

// How far `seq` lies behind `latest` modulo 2^16.
unsigned sequence_behind(std::uint16_t latest, std::uint16_t seq) {
  // Unsigned, so a number just ahead of the latest counts as 65535 behind.
  return static_cast<std::uint16_t>(latest - seq);
}

}  // namespace

GameHooks::~GameHooks() = default;

GameLink::GameLink(SharedState& shared, GameHooks& hooks) : shared_(shared), hooks_(hooks) {}

// Waiting commands go into the ring first and a new one joins behind them, so the network side
// gets them in the order posted.
void GameLink::post(const SessionCommand& command) {
  while (!backlog_.empty() && shared_.commands.push(backlog_.front())) backlog_.pop_front();
  if (backlog_.empty() && shared_.commands.push(command)) return;
  backlog_.push_back(command);
  if (backlog_.size() >= kBacklogHighWater && !backlog_logged_) {
    // Kept unbounded so that no command is lost; a network worker that
    // stopped reading shows here once.
    backlog_logged_ = true;
    hooks_.log("warning: " + std::to_string(backlog_.size()) + " session commands wait beyond the full command ring");
  }
}

void GameLink::post_input(std::uint32_t tick, const PadRecord& pad) {
  SessionCommand c;
  c.kind = CommandKind::input;
  c.a = tick;
  c.pad = pad;
  post(c);
}

void GameLink::post_tick_info(std::uint32_t tick, std::int64_t due_ns, std::int64_t offset_ns) {
  SessionCommand c;
  c.kind = CommandKind::tick_info;
  c.a = tick;
  c.d = due_ns;
  c.e = offset_ns;
  post(c);
}

void GameLink::post_checksum(std::uint32_t tick, std::uint32_t checksum, const char* line) {
  SessionCommand c;
  c.kind = CommandKind::checksum;
  c.a = tick;
  c.c = checksum;
  if (line != nullptr) {
    // Cuts the line to leave the last byte of the text free, and strnlen reads no further than
    // that limit.
    const std::size_t n = strnlen(line, kCommandTextSize - 1);
    std::memcpy(c.text, line, n);
  }
  post(c);
}

void GameLink::post_barrier(std::uint32_t tick) {
  // Sequence number 0 means "no barrier" on the wire: the counter wraps
  // from 65535 to 1.
  if (++barrier_.counter == 0) barrier_.counter = 1;
  // From here ready() refuses ticks after this one until a release with the awaited number or a
  // later one has come in.
  barrier_.waiting = true;
  barrier_.tick = tick;
  barrier_.awaited = barrier_.counter;
  barrier_.wait_start = hooks_.now();
  SessionCommand c;
  c.kind = CommandKind::barrier;
  c.a = tick;
  c.b = barrier_.counter;
  post(c);
}

void GameLink::post_session_started() {
  SessionCommand c;
  c.kind = CommandKind::session_started;
  post(c);
}

void GameLink::post_leave(std::uint8_t reason) {
  SessionCommand c;
  c.kind = CommandKind::leave;
  c.b = reason;
  post(c);
}

void GameLink::post_end_match(std::uint32_t final_tick) {
  SessionCommand c;
  c.kind = CommandKind::end_match;
  c.a = final_tick;
  post(c);
}

// Moves what the network side has queued into this object's own maps and flags. ready() and
// halted() call it first, so they judge by the newest events.
void GameLink::drain() {
  GameEvent e;
  while (shared_.events.pop(e)) {
    switch (e.kind) {
      case EventKind::tick_inputs: {
        // A second record for the same tick overwrites the first.
        Inputs& in = inputs_[e.a];
        in.mask = e.c;
        in.pads = e.pads;
        break;
      }
      case EventKind::barrier_release: {
        const auto seq = static_cast<std::uint16_t>(e.b);
        releases_[seq] = Release{e.a, e.d};
        latest_release_ = seq;
        // Forget the releases furthest behind the newest one.
        while (releases_.size() > kMaxReleases) {
          auto oldest = releases_.begin();
          for (auto it = releases_.begin(); it != releases_.end(); ++it) {
            // Age is judged round the wrap: with 3 as the latest, 65534 is 5 behind and 1 is 2
            // behind, so 65534 goes first although its number is larger.
            if (sequence_behind(latest_release_, it->first) > sequence_behind(latest_release_, oldest->first)) {
              oldest = it;
            }
          }
          releases_.erase(oldest);
        }
        break;
      }
      case EventKind::started:
        started_ = true;
        break;
      case EventKind::ended:
        ended_ = true;
        break;
      case EventKind::seat_dropped:
        break;
    }
  }
}

// Picks the nearest release at or after the awaited number, so a later one serves when the exact
// one is absent. Awaiting 5 with 4, 7 and 9 at hand gives 7.
const GameLink::Release* GameLink::find_release() const {
  const Release* best = nullptr;
  int best_distance = 0;
  for (const auto& [seq, release] : releases_) {
    const int d = sequence_distance(seq, barrier_.awaited);
    if (d >= 0 && (best == nullptr || d < best_distance)) {
      best = &release;
      best_distance = d;
    }
  }
  return best;
}

// Sets the local clock by the release and opens the tick after the barrier.
void GameLink::pass_barrier(const Release& release) {
  const std::int64_t now = hooks_.now();
  // Read before the rebase, which may move the retrace times; the difference from the time
  // afterwards is the jump that is logged.
  const std::int64_t before = hooks_.next_retrace_time();
  const std::uint32_t r = hooks_.rebase_clock(release.moment);
  hooks_.hold_until(r);
  const std::int64_t at = hooks_.retrace_time(r);
  barrier_.release_tick = barrier_.tick + 1;
  // Opens the tick ahead of the retrace by the late-sample delay, so that the delay fits in before
  // it.
  barrier_.release_time = at - hooks_.late_sample_delay();
  const double waited = static_cast<double>(now - barrier_.wait_start) / 1e6;
  // Nanoseconds to microseconds; negative when the clock moved back.
  const long long jump = (at - before) / 1000;
  char line[512];
  std::snprintf(line, sizeof line, "barrier tick=%u waited_ms=%.1f jump_us=%lld", barrier_.tick, waited, jump);
  hooks_.log(line);
  ++session_.barriers;
  session_.barrier_ms += waited;
  window_.barrier_ms += waited;
  barrier_.waiting = false;
}

// A tick may run once its inputs are here, any earlier barrier has been released and, for the
// first tick after a barrier, the release time has come. Calling it may itself pass the barrier.
bool GameLink::ready(std::uint32_t tick) {
  drain();
  if (inputs_.find(tick) == inputs_.end()) return false;
  if (barrier_.waiting && barrier_.tick < tick) {
    const Release* release = find_release();
    if (release == nullptr) return false;
    pass_barrier(*release);
  }
  if (tick == barrier_.release_tick) return hooks_.now() >= barrier_.release_time;
  return true;
}

// An ended event stops the game at once. An end code alone lets it play on through the ticks whose
// inputs have arrived.
bool GameLink::halted(std::uint32_t tick) {
  drain();
  if (ended_) return true;
  std::int32_t code;
  {
    // Held just for the read and released before the second drain.
    const std::lock_guard<std::mutex> lock(shared_.lock);
    code = shared_.end.code;
  }
  if (code == 0) return false;
  // Inputs may have been queued between the first drain and the read of the code; without this
  // pass they would be missed.
  drain();
  return inputs_.find(tick) == inputs_.end();
}

bool GameLink::take_input(std::uint32_t tick, Inputs& out) {
  const auto it = inputs_.find(tick);
  if (it == inputs_.end()) return false;
  out = it->second;
  inputs_.erase(it);
  // Every 256 ticks, clears inputs for ticks that were never taken: tick 512 removes everything
  // below 512.
  if ((tick & 0xFF) == 0) inputs_.erase(inputs_.begin(), inputs_.lower_bound(tick));
  return true;
}

// Counts every tick, but adds a stall only when the wait was not due to a barrier, as
// pass_barrier() books that time separately.
void GameLink::note_stall(std::uint32_t tick, std::int64_t waited_ns, bool at_barrier) {
  std::int64_t stall = waited_ns;
  // Takes the longer of the two waits, not their sum.
  if (prewait_tick_ == tick) stall = std::max(stall, prewait_ns_);
  const bool left_out = tick == barrier_.release_tick || at_barrier;
  ++session_.ticks;
  ++window_.ticks;
  if (!left_out && stall > 0) {
    const double ms = static_cast<double>(stall) / 1e6;
    for (StallTotals* t : {&session_, &window_}) {
      ++t->stalled;
      t->max_ms = std::max(t->max_ms, ms);
    }
  }
  // Reports and resets the window totals while the session totals run on. With 9 of 900 ticks
  // stalled, the rate reads 1.00.
  if (tick % 900 == 0) {
    const double rate =
        window_.ticks == 0 ? 0.0 : static_cast<double>(window_.stalled) * 100.0 / static_cast<double>(window_.ticks);
    char line[512];
    std::snprintf(line, sizeof line, "stall window_ticks=%llu stalled=%llu rate=%.2f max_ms=%.1f barrier_ms=%.1f",
                  static_cast<unsigned long long>(window_.ticks), static_cast<unsigned long long>(window_.stalled),
                  rate, window_.max_ms, window_.barrier_ms);
    hooks_.log(line);
    window_ = StallTotals{};
  }
}

void GameLink::set_wait_state(bool waiting, std::uint32_t tick, std::int64_t since, bool at_barrier) {
  wait_ = WaitState{waiting, tick, since, at_barrier};
  // Tick 0 tells other threads that nothing is waiting. Relaxed order is enough for a lone number
  // that publishes no other data.
  shared_.waiting_tick.store(waiting ? tick : 0, std::memory_order_relaxed);
}

void GameLink::set_prewait(std::uint32_t tick, std::int64_t ns) {
  prewait_tick_ = tick;
  prewait_ns_ = ns;
}

}  // namespace qstl::session
