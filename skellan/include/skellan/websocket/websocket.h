// File: skellan/websocket/websocket.h
//
// The support library's WebSocket client. `connect` turns an `Options`
// record into a `Connection` at once; the connection then runs on a platform
// transport and its owner learns what happens by polling events. Above the
// transport the client adds: secure URLs only (plaintext "ws://" only when
// enabled), offered subprotocols and the check of the server's choice,
// UTF-8 checks of text messages and close reasons, byte limits, handshake
// and close time-outs kept by one process-wide worker thread, and an orderly
// release of every connection when its owner drops it or the program shuts
// down (`skellan::task::run_shutdown_hooks`).
//
// Failures are values, never exceptions: they arrive as the `Closed` event's
// `error` and `message`, or as the results of `send` and `close`.
// Every operation may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "skellan/web/header.h"

namespace skellan::ws {

using Header = web::Header;

struct Options {
  std::string url;                      // "wss://…", or "ws://…" when allowed
  std::vector<Header> headers;          // extra upgrade request headers, in order
  std::vector<std::string> protocols;   // offered subprotocols, by preference
  int64_t handshake_timeout_ms = 10000;  // connect until the upgrade is accepted
  int64_t close_timeout_ms = 5000;      // Closing until Closed
  int64_t keepalive_interval_ms = 0;    // 0: none; otherwise at least 15000
  uint64_t max_message_bytes = 1048576;      // largest message sent or received
  uint64_t max_queued_bytes = 16777216;      // received bytes waiting to be polled
  uint64_t max_pending_send_bytes = 4194304;  // accepted by send, not yet written
  bool allow_plaintext = false;         // lets "ws://" through
};

enum class State : int32_t { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };
enum class MessageType : int32_t { Text = 0, Binary = 1 };
enum class EventType : int32_t { Opened = 0, Message = 1, Closed = 2 };
enum class ErrorCode : int32_t {
  None = 0,
  Unavailable = 1,
  InvalidUrl = 2,
  Unsupported = 3,
  Timeout = 4,
  TooLarge = 5,
  Canceled = 6,
  TransportError = 7,
  ProtocolError = 8,
  UpgradeRefused = 9,
};
enum class SendResult : int32_t { Ok = 0, NotOpen = 1, BufferFull = 2, TooLarge = 3, InvalidUtf8 = 4 };
enum class CloseResult : int32_t {
  Ok = 0,
  NotOpen = 1,
  InvalidCode = 2,
  ReasonTooLong = 3,
  InvalidUtf8 = 4,
};

struct Event {
  EventType type = EventType::Opened;
  std::string protocol;         // Opened: the selected subprotocol, or empty
  std::vector<Header> headers;  // Opened, or Closed by UpgradeRefused: response headers
  MessageType message_type = MessageType::Text;  // Message
  std::string data;             // Message: the whole message
  ErrorCode error = ErrorCode::None;  // Closed: why; None after a clean close
  std::string message;          // Closed: the error text
  int32_t status = 0;           // Closed by UpgradeRefused: the HTTP status
  uint16_t close_code = 0;      // Closed after the server's close frame: its code
  std::string close_reason;     // ... and its reason
};

namespace detail {
class ConnectionState;
class Transport;
using TransportFactory = std::function<std::unique_ptr<Transport>()>;
}  // namespace detail

// Move-only handle of one connection; empty after a move or `reset`.
// Dropping a connection that is not closed yet closes it with 1001.
class Connection {
 public:
  Connection() = default;
  explicit Connection(std::shared_ptr<detail::ConnectionState> state);
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Copies `data`. NotOpen for an empty handle or a connection not Open.
  SendResult send(MessageType type, std::string_view data);
  // Codes 1000, 1001 and 3000-4999; a reason of at most 123 bytes of UTF-8.
  // While Connecting the connection ends at once as Canceled.
  CloseResult close(uint16_t code, std::string_view reason);
  // Moves the oldest event into `event`; false when there is none.
  bool poll(Event& event);
  State state() const;
  explicit operator bool() const { return state_ != nullptr; }
  void reset();

 private:
  std::shared_ptr<detail::ConnectionState> state_;
};

// Never throws for a bad URL or a missing back end: those arrive as the
// first event, a Closed event.
Connection connect(Options options);
// As above with the caller's transport factory; an empty factory throws
// std::bad_function_call.
Connection connect(Options options, detail::TransportFactory factory);
// True when a platform transport exists.
bool is_available();

}  // namespace skellan::ws
