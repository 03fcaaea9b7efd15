// File: websocket/connection_state.cpp
//
// The connection's state machine: the owner's operations, the transport's
// sink handlers and the time-out checks the worker runs.
#include "websocket/connection_state.h"

#include <chrono>
#include <utility>

#include "skellan/websocket/utf8.h"
#include "websocket/worker.h"

namespace skellan::ws::detail {
namespace {

// Moves one connection from Connecting through Open and Closing to Closed, and queues what happens
// as events for the owner's poll. State changes are made under mutex_, and the transport is called
// after unlocking, since its sink handlers take the same mutex. Calls into the transport go
// through a lease that keeps it alive until they return. At most one Closed event is queued,
// because the code that queues it first finds the state not yet Closed and then sets it.
constexpr int64_t kNsPerMs = 1000000;
constexpr char kOwnerReleased[] = "Connection owner released";
constexpr char kUnofferedProtocol[] = "Server selected an unoffered WebSocket protocol";
constexpr char kMessageLimit[] = "Message limit exceeded";
constexpr char kInvalidUtf8[] = "Invalid UTF-8";

uint64_t saturating_sub(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }

int64_t deadline_after(int64_t now, int64_t ms) {
  // Saturates instead of wrapping for absurd time-outs.
  if (ms > (INT64_MAX - now) / kNsPerMs) return INT64_MAX;
  // For example, 20 ms after now = 5000000 is 5000000 + 20 * 1000000 = 25000000.
  return now + ms * kNsPerMs;
}

// The codes an owner may pass to close. Codes sent from within, such as 1002 and 1009, go straight
// to close_transport and skip this test.
bool is_allowed_close_code(uint16_t code) {
  return code == 1000 || code == 1001 || (code >= 3000 && code <= 4999);
}

}  // namespace

int64_t steady_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// --- TransportSlot ---

bool TransportSlot::install(std::unique_ptr<Transport>& transport) {
  std::lock_guard lock(mutex_);
  if (shut_down_ || transport_ || !transport) return false;
  transport_ = std::move(transport);
  return true;
}

Transport* TransportSlot::lease() {
  std::lock_guard lock(mutex_);
  if (shut_down_ || !transport_) return nullptr;
  ++leases_;
  // The raw pointer stays valid until the matching give_back, because retire waits for the count
  // to reach 0.
  return transport_.get();
}

void TransportSlot::give_back() {
  std::lock_guard lock(mutex_);
  if (--leases_ == 0) leases_done_.notify_all();
}

void TransportSlot::retire() {
  std::unique_ptr<Transport> transport;
  {
    std::unique_lock lock(mutex_);
    if (shut_down_) return;
    // Set before the wait, so no new lease can start and the count can only fall. A retire made
    // from inside a leased call would wait for that call's own lease and never return.
    shut_down_ = true;
    leases_done_.wait(lock, [this] { return leases_ == 0; });
    transport = std::move(transport_);
  }
  if (transport) {
    transport->abort();
    transport.reset();
  }
}

// --- ConnectionState ---

ConnectionState::ConnectionState(Options options) : options_(std::move(options)) {}

ConnectionState::~ConnectionState() { transport_.retire(); }

void ConnectionState::start(const TransportFactory& factory) {
  std::unique_ptr<Transport> made = factory();
  // A null transport from the factory lands here too; the owner learns of it through a Closed
  // event.
  if (!transport_.install(made)) {
    made.reset();
    on_closed(ErrorCode::Unavailable, "No WebSocket backend is available", 0, 0, {}, {});
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // Set before the transport starts and the worker looks, because the initial 0 would count as
    // long past.
    handshake_deadline_ = deadline_after(steady_now_ns(), options_.handshake_timeout_ms);
  }
  Lease lease(transport_);
  if (!lease) {
    on_closed(ErrorCode::Canceled, "Connection canceled", 0, 0, {}, {});
    return;
  }
  lease->start(options_, shared_from_this());
  // If the transport has already opened or closed the connection, watched_deadline returns false
  // and the worker drops the entry.
  Worker::instance().watch(shared_from_this());
}

SendResult ConnectionState::send(MessageType type, std::string_view data) {
  if (data.size() > options_.max_message_bytes) return SendResult::TooLarge;
  if (type == MessageType::Text && !is_valid_utf8(data)) return SendResult::InvalidUtf8;
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::Open) return SendResult::NotOpen;
    // Room is tested and reserved under one lock, so concurrent sends cannot overbook it. With a
    // limit of 1000 and 900 pending, 200 bytes exceed the 100 left and give BufferFull.
    if (data.size() > saturating_sub(options_.max_pending_send_bytes, pending_send_bytes_)) {
      return SendResult::BufferFull;
    }
    pending_send_bytes_ += data.size();
  }
  {
    Lease lease(transport_);
    if (lease && lease->send(type, std::string(data))) return SendResult::Ok;
  }
  std::lock_guard lock(mutex_);
  // Returns the reservation of a refused send. The connection may have closed in between and
  // zeroed the counter, so the subtraction stops at 0.
  pending_send_bytes_ = saturating_sub(pending_send_bytes_, data.size());
  return SendResult::NotOpen;
}

CloseResult ConnectionState::close(uint16_t code, std::string_view reason) {
  if (!is_allowed_close_code(code)) return CloseResult::InvalidCode;
  // Counted in bytes, not characters: a close frame carries at most 125 bytes, and the code takes
  // two.
  if (reason.size() > 123) return CloseResult::ReasonTooLong;
  if (!is_valid_utf8(reason)) return CloseResult::InvalidUtf8;
  std::unique_lock lock(mutex_);
  switch (state_) {
    case State::Closing:
    case State::Closed:
      return CloseResult::Ok;
    case State::Connecting:
      // Closed is set before retire, so an on_closed that arrives during the abort returns early
      // and queues no second event.
      state_ = State::Closed;
      pending_send_bytes_ = 0;
      if (!released_) {
        Event event;
        event.type = EventType::Closed;
        event.error = ErrorCode::Canceled;
        event.message = "Connection canceled";
        events_.push_back(std::move(event));
      }
      lock.unlock();
      transport_.retire();
      return CloseResult::Ok;
    case State::Open:
      // The Closed event follows later, from on_closed or, once the deadline passes, from
      // check_timeouts.
      state_ = State::Closing;
      close_deadline_ = deadline_after(steady_now_ns(), options_.close_timeout_ms);
      lock.unlock();
      Worker::instance().watch(shared_from_this());
      close_transport(code, std::string(reason));
      return CloseResult::Ok;
  }
  return CloseResult::Ok;
}

bool ConnectionState::poll(Event& event) {
  std::lock_guard lock(mutex_);
  if (events_.empty()) return false;
  event = std::move(events_.front());
  events_.pop_front();
  if (event.type == EventType::Message) {
    // Polling a message frees its share of max_queued_bytes, so an owner that stops polling will
    // in time make on_message fail the connection.
    queued_bytes_ = saturating_sub(queued_bytes_, event.data.size());
  }
  return true;
}

State ConnectionState::state() {
  std::lock_guard lock(mutex_);
  return state_;
}

void ConnectionState::release() {
  State before;
  {
    std::lock_guard lock(mutex_);
    if (released_) return;
    released_ = true;
    // The earlier state decides whether the transport is still asked to close with 1001 before it
    // is aborted.
    before = state_;
    state_ = State::Closed;
    events_.clear();
    queued_bytes_ = 0;
    pending_send_bytes_ = 0;
  }
  if (before != State::Closed) close_transport(1001, kOwnerReleased);
  transport_.retire();
}

bool ConnectionState::watched_deadline(int64_t& deadline) {
  std::lock_guard lock(mutex_);
  if (state_ == State::Connecting) {
    deadline = handshake_deadline_;
    return true;
  }
  if (state_ == State::Closing) {
    deadline = close_deadline_;
    return true;
  }
  // Open and Closed have no deadline, and the worker then forgets the connection; entering Closing
  // later therefore needs a new watch.
  return false;
}

void ConnectionState::check_timeouts(int64_t now) {
  {
    std::lock_guard lock(mutex_);
    const char* text;
    // The state is tested again because it may have changed since the worker picked this
    // connection; if it is Open by now, nothing happens.
    if (state_ == State::Closing && now >= close_deadline_) {
      text = "Close handshake timed out";
    } else if (state_ == State::Connecting && now >= handshake_deadline_) {
      text = "WebSocket handshake timed out";
    } else {
      return;
    }
    state_ = State::Closed;
    pending_send_bytes_ = 0;
    if (!released_) {
      Event event;
      event.type = EventType::Closed;
      // A failure noted by fail_locked is the cause of the closing, so it is reported instead of
      // the time-out.
      if (failure_ != ErrorCode::None) {
        event.error = failure_;
        event.message = failure_message_;
      } else {
        event.error = ErrorCode::Timeout;
        event.message = text;
      }
      events_.push_back(std::move(event));
    }
  }
  transport_.retire();
}

void ConnectionState::fail_locked(ErrorCode error, std::string message) {
  failure_ = error;
  failure_message_ = std::move(message);
  // Leaving Open makes on_message drop what still arrives. The caller must then unlock, call watch
  // so that the deadline is enforced, and ask the transport to close.
  state_ = State::Closing;
  close_deadline_ = deadline_after(steady_now_ns(), options_.close_timeout_ms);
}

void ConnectionState::close_transport(uint16_t code, std::string reason) {
  Lease lease(transport_);
  if (lease) lease->close(code, std::move(reason));
}

void ConnectionState::on_open(std::string protocol, std::vector<Header> headers) {
  {
    std::lock_guard lock(mutex_);
    if (released_ || state_ != State::Connecting) return;
    // A server that selects nothing is accepted even when protocols were offered. A selected one
    // must match exactly: with "v1" and "v2" offered, "v2" opens and "V2" fails.
    bool offered = protocol.empty();
    for (const std::string& candidate : options_.protocols) {
      if (candidate == protocol) offered = true;
    }
    if (offered) {
      state_ = State::Open;
      Event event;
      event.type = EventType::Opened;
      event.protocol = std::move(protocol);
      event.headers = std::move(headers);
      events_.push_back(std::move(event));
      return;
    }
    fail_locked(ErrorCode::ProtocolError, kUnofferedProtocol);
  }
  Worker::instance().watch(shared_from_this());
  close_transport(1002, kUnofferedProtocol);
}

void ConnectionState::on_message(MessageType type, std::string data) {
  uint16_t code;
  const char* reason;
  {
    std::lock_guard lock(mutex_);
    if (released_ || state_ != State::Open) return;
    // Both limits are inclusive. With max_queued_bytes at 100 and 80 queued, a message of 20 bytes
    // fits and one of 21 closes the connection with 1009.
    if (data.size() > options_.max_message_bytes ||
        data.size() > saturating_sub(options_.max_queued_bytes, queued_bytes_)) {
      fail_locked(ErrorCode::TooLarge, kMessageLimit);
      code = 1009;
      reason = kMessageLimit;
    } else if (type == MessageType::Text && !is_valid_utf8(data)) {
      fail_locked(ErrorCode::ProtocolError, kInvalidUtf8);
      code = 1007;
      reason = kInvalidUtf8;
    } else {
      queued_bytes_ += data.size();
      Event event;
      event.type = EventType::Message;
      event.message_type = type;
      event.data = std::move(data);
      events_.push_back(std::move(event));
      return;
    }
  }
  Worker::instance().watch(shared_from_this());
  close_transport(code, reason);
}

void ConnectionState::on_sent(uint64_t bytes, ErrorCode error, std::string message) {
  {
    std::lock_guard lock(mutex_);
    pending_send_bytes_ = saturating_sub(pending_send_bytes_, bytes);
  }
  if (error != ErrorCode::None) on_closed(error, std::move(message), 0, 0, {}, {});
}

void ConnectionState::on_closed(ErrorCode error, std::string message, int32_t status,
                                uint16_t close_code, std::string close_reason,
                                std::vector<Header> headers) {
  std::lock_guard lock(mutex_);
  if (state_ == State::Closed) return;
  state_ = State::Closed;
  pending_send_bytes_ = 0;
  if (released_) return;
  // The recorded failure replaces the transport's error and message, while status, close code and
  // reason stay as the transport gave them.
  if (failure_ != ErrorCode::None) {
    error = failure_;
    message = failure_message_;
  }
  Event event;
  event.type = EventType::Closed;
  event.error = error;
  event.message = std::move(message);
  event.status = status;
  event.close_code = close_code;
  event.close_reason = std::move(close_reason);
  event.headers = std::move(headers);
  events_.push_back(std::move(event));
}

}  // namespace skellan::ws::detail
