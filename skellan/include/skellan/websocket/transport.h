// File: skellan/websocket/transport.h
//
// The interface between a connection and its platform transport. The
// transport reports to the connection through `EventSink`; the client calls
// the transport only while it holds a lease on it (see the connection).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "skellan/websocket/websocket.h"

namespace skellan::ws::detail {

// Receiver of transport events. Calls may come on any thread, while the
// transport holds its own lock; from inside `on_open` and `on_message` the
// receiver may call the same transport's `close` on that thread.
class EventSink {
 public:
  virtual ~EventSink();
  virtual void on_open(std::string protocol, std::vector<Header> headers) = 0;
  virtual void on_message(MessageType type, std::string data) = 0;
  virtual void on_sent(uint64_t bytes, ErrorCode error, std::string message) = 0;
  virtual void on_closed(ErrorCode error, std::string message, int32_t status,
                         uint16_t close_code, std::string close_reason,
                         std::vector<Header> headers) = 0;
};

// A platform transport serves one connection once.
//  - `start` returns at once; later `on_open` follows the accepted upgrade,
//    or `on_closed` the failure.
//  - `send` answers true when the message was queued; each queued message
//    gets one `on_sent` once written, except those still queued when the
//    server's close frame arrives. False when it cannot take messages.
//  - `close` starts the closing handshake once the queue is written.
//  - `on_closed` comes at most once and nothing follows it.
//  - `abort` ends everything: no sink call comes after it returns. It must
//    not be called from inside a sink call. The transport is destroyed
//    right after it.
class Transport {
 public:
  virtual ~Transport();
  virtual void start(const Options& options, std::shared_ptr<EventSink> sink) = 0;
  virtual bool send(MessageType type, std::string data) = 0;
  virtual void close(uint16_t code, std::string reason) = 0;
  virtual void abort() = 0;
};

}  // namespace skellan::ws::detail
