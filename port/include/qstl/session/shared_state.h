// File: qstl/session/shared_state.h
//
// The block that the game thread and the online session's network worker
// share: a command ring from the game to the network, an event ring back,
// a few fields under the block's lock and a few atomics.
//
// Rings: single producer, single consumer, power-of-two capacity. A
// record's slot is its sequence number modulo the capacity; the ring is full
// when write count - read count equals the capacity and empty when both
// counts are equal. The producer copies the record into its slot, then
// stores write count + 1 with release order; the consumer loads the write
// count with acquire order, copies the record out, then stores read count +
// 1 with release order (the producer loads it with acquire order before it
// reuses a slot). Each count sits on a 64-byte line of its own so that the
// two threads never share a line. The game thread produces commands and
// consumes events; the endpoint does the opposite.
//
// Lock order (every thread): the shared block's `lock` before the online
// session's lock; the online defaults' lock is never held with either; the
// hub's lock is taken under none of them. Nothing takes the harness mutex
// while it holds the session lock or the shared block's lock (the harness
// may take the session lock under its own mutex, never the other way).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "qstl/session/records.h"

namespace qstl::session {

inline constexpr std::size_t kCacheLine = 64;

// A single-producer single-consumer ring of plain records (see above).
// Standard layout so that the placement of its counts can be checked.
template <typename T, std::size_t N>
struct SpscRing {
  static_assert((N & (N - 1)) == 0, "the capacity is a power of two");
  static constexpr std::size_t capacity = N;

  std::array<T, N> slots{};
  alignas(kCacheLine) std::atomic<std::uint64_t> write_count{0};  // stored by the producer only
  alignas(kCacheLine) std::atomic<std::uint64_t> read_count{0};   // stored by the consumer only
  char tail_pad[kCacheLine - sizeof(std::atomic<std::uint64_t>)] = {};

  // Producer side: copies `record` in; false (nothing written) when full.
  bool push(const T& record) {
    const std::uint64_t w = write_count.load(std::memory_order_relaxed);
    if (w - read_count.load(std::memory_order_acquire) >= N) return false;
    slots[w & (N - 1)] = record;
    write_count.store(w + 1, std::memory_order_release);
    return true;
  }
  // Producer side: whether a push would succeed now.
  bool has_room() const {
    return write_count.load(std::memory_order_relaxed) - read_count.load(std::memory_order_acquire) < N;
  }
  // Consumer side: copies the oldest record out; false when empty.
  bool pop(T& out) {
    const std::uint64_t r = read_count.load(std::memory_order_relaxed);
    if (write_count.load(std::memory_order_acquire) == r) return false;
    out = slots[r & (N - 1)];
    read_count.store(r + 1, std::memory_order_release);
    return true;
  }
  // Records written and not yet read, as one side sees it.
  std::size_t unread() const {
    return static_cast<std::size_t>(write_count.load(std::memory_order_acquire) -
                                    read_count.load(std::memory_order_acquire));
  }
};

// Game -> network. A new command is all zero but for its kind's fields.
enum class CommandKind : std::uint8_t {
  input = 0,            // a tick, pad: the local seat's input for the tick
  tick_info = 1,        // a tick, d due time (ns, 0 none), e retrace-clock offset (ns)
  checksum = 2,         // a tick, c checksum, text the checksum-log line
  barrier = 3,          // a tick, b barrier sequence number
  session_started = 4,  // the harness session started
  leave = 5,            // b reason (0 to 255)
  end_match = 6,        // a the final tick of this machine's game (host only)
};

inline constexpr std::size_t kCommandTextSize = 301;  // 300 bytes and a NUL

struct SessionCommand {
  CommandKind kind = CommandKind::input;
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  std::uint32_t c = 0;
  std::int64_t d = 0;
  std::int64_t e = 0;
  PadRecord pad;
  char text[kCommandTextSize] = {};
};
static_assert(sizeof(SessionCommand) == 344);

// Network -> game.
enum class EventKind : std::uint8_t {
  tick_inputs = 0,      // a tick, c presence mask, pads
  barrier_release = 1,  // a tick play resumes at, b (low 16 bits) sequence, d release moment (ns)
  started = 2,          // the match started
  ended = 3,            // the match ended
  seat_dropped = 4,     // a tick, c seat
};

struct GameEvent {
  EventKind kind = EventKind::tick_inputs;
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  std::uint8_t c = 0;
  std::int64_t d = 0;
  std::array<PadRecord, 4> pads{};
};
static_assert(sizeof(GameEvent) == 56);

// How the session ended; all zero or empty while it runs.
struct EndRecord {
  std::int32_t code = 0;  // 0 running; otherwise the end kind
  std::string message;
  std::string key;
  std::uint32_t tick = 0;
  std::uint8_t seat = 255;
  std::uint32_t host_total = 0;
  std::uint32_t peer_total = 0;
  std::string host_line;
  std::vector<std::string> peer_lines;
};

inline constexpr std::size_t kCommandRingSize = 4096;
inline constexpr std::size_t kEventRingSize = 8192;

struct alignas(kCacheLine) SharedState {
  SpscRing<SessionCommand, kCommandRingSize> commands;
  SpscRing<GameEvent, kEventRingSize> events;

  std::mutex lock;
  MatchConfig config;       // GUARDED_BY(lock): the running match's, or the defaults
  std::int32_t local_seat = -1;  // GUARDED_BY(lock)
  EndRecord end;            // GUARDED_BY(lock)

  // [0] seats this machine still waits for, [1] seats the host still waits
  // for at the current barrier.
  std::array<std::atomic<std::uint32_t>, 2> waiting{};
  std::atomic<std::uint8_t> leave_request{0};  // any thread stores a reason
  std::atomic<std::uint32_t> waiting_tick{0};  // the tick the game blocks on, 0 none
};

using CommandRing = SpscRing<SessionCommand, kCommandRingSize>;
using EventRing = SpscRing<GameEvent, kEventRingSize>;
static_assert(offsetof(CommandRing, write_count) % kCacheLine == 0);
static_assert(offsetof(CommandRing, read_count) - offsetof(CommandRing, write_count) >= kCacheLine);
static_assert(sizeof(CommandRing) - offsetof(CommandRing, read_count) >= kCacheLine);
static_assert(offsetof(EventRing, write_count) % kCacheLine == 0);
static_assert(offsetof(EventRing, read_count) - offsetof(EventRing, write_count) >= kCacheLine);
static_assert(sizeof(EventRing) - offsetof(EventRing, read_count) >= kCacheLine);

}  // namespace qstl::session
