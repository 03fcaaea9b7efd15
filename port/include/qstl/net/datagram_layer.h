// File: qstl/net/datagram_layer.h
//
// The layer between a transport's ENet host and its UDP socket. ENet's
// socket functions are provided by the program (see enet_socket.cpp); for a
// socket with a registered layer every datagram ENet sends or receives
// passes through it:
//  - outgoing datagrams meet the test impairment (dropped, delayed,
//    duplicated) and go to the socket, or to the channel's ICE agent for the
//    made-up ICE addresses;
//  - datagrams handed over by ICE agents (`inject`) are received first, from
//    their channel's ICE address;
//  - datagrams on the socket that begin with "QSRL" are set aside for the
//    relay client (`read_control`), those from ICE addresses thrown away;
//  - every datagram is counted per remote address.
//
// At most eight layers exist in a process. Threads: `inject` and
// `has_injected` may be called from any thread; everything else from the
// thread that services the transport.
#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "qstl/net/endpoint.h"
#include "qstl/net/impair.h"

namespace qstl::net {

class IceAgent;

struct AddressStats {
  std::uint64_t sent = 0;
  std::uint64_t received = 0;
  std::uint64_t dropped = 0;         // removed by impairment
  std::uint64_t last_receive_ns = 0; // steady clock
};

class DatagramLayer {
 public:
  static constexpr int kMaxLayers = 8;
  static constexpr std::size_t kMaxInjected = 2048;
  static constexpr std::size_t kMaxInjectedSize = 4096;
  static constexpr std::size_t kMaxSendSize = 4096;
  static constexpr std::size_t kControlSlots = 16;
  static constexpr std::size_t kControlBytes = 32;
  static constexpr std::size_t kStatsEntries = 64;

  using WakeFn = void (*)(void* user);
  using ClockFn = std::uint64_t (*)(void* context);
  // The socket's own send and receive, with ENet's signatures and results.
  struct SocketCalls {
    int (*send)(ENetSocket, const ENetAddress*, const ENetBuffer*, std::size_t);
    int (*receive)(ENetSocket, ENetAddress*, ENetBuffer*, std::size_t);
  };

  // Registers a layer for `socket`; null when eight layers exist.
  static DatagramLayer* create(ENetSocket socket, WakeFn wake, void* user);
  // Leaves the registry, then frees queued copies unsent.
  static void destroy(DatagramLayer* layer);
  // The layer registered for `socket`, or null.
  static DatagramLayer* lookup(ENetSocket socket);

  // ENet's own socket calls (what a socket without a layer gets).
  static SocketCalls system_calls();

  void set_impairment(const Impair* impair);
  // Replaces the steady clock (tests drive time explicitly).
  void set_clock(ClockFn clock, void* context);
  // Replaces the socket's own send and receive (tests script the wire).
  void set_socket_calls(SocketCalls calls);
  std::uint64_t now_ns() const;

  // Channels outside 1 to 254 are ignored. Removing an agent also removes
  // its queued injected datagrams.
  void set_agent(std::uint32_t channel, IceAgent* agent);
  // Queues a datagram of 1 to 4096 bytes received by a channel's agent and
  // wakes the transport; ignored when 2048 are already queued.
  void inject(std::uint32_t channel, const std::uint8_t* data, std::size_t size);
  bool has_injected();

  // Impairment, then `send_now` for each copy that leaves at once.
  void send_to(const Endpoint& to, const std::uint8_t* data, std::size_t size);
  void send_now(const Endpoint& to, const std::uint8_t* data, std::size_t size);
  // Due time of the first delayed copy; all ones when none is queued.
  std::uint64_t next_due() const;
  void flush_due(std::uint64_t now_ns);
  std::size_t delayed_count() const { return delayed_.size(); }

  // The oldest set-aside control datagram: at most `capacity` of its stored
  // bytes, its length as the result (0 when none).
  std::size_t read_control(Endpoint& from, std::uint8_t* buffer, std::size_t capacity);
  // Counters of `address`; false (zeroed) when it has no entry.
  bool address_stats(const Endpoint& address, AddressStats& out) const;

  // ENet's socket send and receive for this layer's socket.
  int socket_send(const ENetAddress* address, const ENetBuffer* buffers, std::size_t count);
  int socket_receive(ENetAddress* address, ENetBuffer* buffers, std::size_t count);

  DatagramLayer(const DatagramLayer&) = delete;
  DatagramLayer& operator=(const DatagramLayer&) = delete;

 private:
  struct DelayedDatagram {
    std::uint64_t due_ns;
    std::uint64_t sequence;
    Endpoint to;
    std::size_t size;
    std::unique_ptr<std::uint8_t[]> bytes;
  };
  struct Injected {
    std::uint32_t channel;
    std::uint64_t time_ns;
    std::vector<std::uint8_t> bytes;
  };
  struct ControlSlot {
    Endpoint from;
    std::size_t size = 0;
    std::uint8_t bytes[kControlBytes] = {};
  };
  struct StatsEntry {
    Endpoint address;
    bool in_use = false;
    std::uint64_t stamp = 0;
    AddressStats stats;
  };

  DatagramLayer(ENetSocket socket, WakeFn wake, void* user);
  StatsEntry& stats_entry(const Endpoint& address);
  void push_control(const Endpoint& from, const std::uint8_t* data, std::size_t size);

  ENetSocket socket_;
  WakeFn wake_;
  void* user_;
  ClockFn clock_;
  void* clock_context_ = nullptr;
  SocketCalls calls_;

  ImpairState impair_;
  std::vector<DelayedDatagram> delayed_;  // min-heap by (due, sequence)
  std::uint64_t next_sequence_ = 0;

  IceAgent* agents_[255] = {};

  std::mutex injected_mutex_;
  std::deque<Injected> injected_;

  ControlSlot control_[kControlSlots];
  std::size_t control_start_ = 0;
  std::size_t control_count_ = 0;

  StatsEntry stats_[kStatsEntries];
  std::uint64_t use_counter_ = 0;
};

}  // namespace qstl::net
