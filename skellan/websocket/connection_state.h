// File: websocket/connection_state.h
//
// The shared state behind one `skellan::ws::Connection`: the event queue,
// the state machine, the byte counters and deadlines, and the transport
// slot. Owned by shared pointers: the owner's handle, the transport (as its
// sink, while it lives) and the worker's temporary references; the registry
// and the worker's watch list hold weak ones.
//
// Locks, outermost first: the registry, the worker, `mutex`, the slot's own
// mutex. `mutex_` is never held while the transport, the worker or the slot
// is called.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "skellan/websocket/transport.h"
#include "skellan/websocket/websocket.h"

namespace skellan::ws::detail {

// Steady-clock time in nanoseconds.
int64_t steady_now_ns();

// Holds the transport and counts the calls into it (leases). Retiring waits
// for the leases, then aborts and destroys the transport outside the lock.
class TransportSlot {
 public:
  // False when shut down, already holding one, or `transport` is null; the
  // transport is then destroyed by the caller's unique pointer.
  bool install(std::unique_ptr<Transport>& transport);
  // Null when shut down or empty; otherwise the count goes up.
  Transport* lease();
  void give_back();
  void retire();

 private:
  std::mutex mutex_;
  std::condition_variable leases_done_;
  std::unique_ptr<Transport> transport_;  // guarded by mutex_
  uint64_t leases_ = 0;                    // guarded by mutex_
  bool shut_down_ = false;                 // guarded by mutex_
};

// A lease held for one call; returns it when it goes out of scope.
class Lease {
 public:
  explicit Lease(TransportSlot& slot) : slot_(slot), transport_(slot.lease()) {}
  ~Lease() {
    if (transport_) slot_.give_back();
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  Transport* operator->() const { return transport_; }
  explicit operator bool() const { return transport_ != nullptr; }

 private:
  TransportSlot& slot_;
  Transport* transport_;
};

class ConnectionState final : public EventSink,
                              public std::enable_shared_from_this<ConnectionState> {
 public:
  explicit ConnectionState(Options options);
  ~ConnectionState() override;

  void start(const TransportFactory& factory);
  SendResult send(MessageType type, std::string_view data);
  CloseResult close(uint16_t code, std::string_view reason);
  bool poll(Event& event);
  State state();
  void release();
  // For the worker: whether the connection is still to be watched, its
  // deadline when it is, and the time-out handling once it is due.
  bool watched_deadline(int64_t& deadline);
  void check_timeouts(int64_t now);

  void on_open(std::string protocol, std::vector<Header> headers) override;
  void on_message(MessageType type, std::string data) override;
  void on_sent(uint64_t bytes, ErrorCode error, std::string message) override;
  void on_closed(ErrorCode error, std::string message, int32_t status, uint16_t close_code,
                 std::string close_reason, std::vector<Header> headers) override;

 private:
  // Records a failure found here and enters Closing; `mutex_` held.
  void fail_locked(ErrorCode error, std::string message);
  void close_transport(uint16_t code, std::string reason);

  std::mutex mutex_;
  const Options options_;
  TransportSlot transport_;
  std::deque<Event> events_;  // guarded by mutex_
  State state_ = State::Connecting;         // guarded by mutex_
  uint64_t queued_bytes_ = 0;               // guarded by mutex_
  uint64_t pending_send_bytes_ = 0;         // guarded by mutex_
  int64_t handshake_deadline_ = 0;          // guarded by mutex_
  int64_t close_deadline_ = 0;              // guarded by mutex_
  ErrorCode failure_ = ErrorCode::None;     // guarded by mutex_
  std::string failure_message_;             // guarded by mutex_
  bool released_ = false;                   // guarded by mutex_
};

// Applies the option rules: the offered protocols become one more
// "Sec-WebSocket-Protocol" header after the caller's own, and a keep-alive
// interval below 15001 ms (other than 0) becomes 15000.
Options normalize_options(Options options);

// Closes every connection that still exists and stops the worker; the
// support library's shutdown hook.
void release_all();

}  // namespace skellan::ws::detail
