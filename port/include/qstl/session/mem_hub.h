// File: qstl/session/mem_hub.h
//
// An in-process network for test bots: `MemHub` is a registry of named
// endpoints, each with one time-ordered queue of pending events, and
// `MemTransport` is the `qstl::net::Transport` over it. The hub imitates a
// network: every delivery waits a base delay plus random jitter, unreliable
// datagrams can be lost or duplicated, reliable ones keep their order, and
// a closed or silently dropped link reaches the other side as a disconnect
// ("remote disconnect", "remote closed", or "timeout" one second after a
// drop). Addresses are "mem:<name>" or the bare name.
//
// Ownership: the hub outlives every transport made on it; the caller owns
// the transports. Threads: each transport is used by one worker, `wake`
// from any thread; the hub's one mutex guards the registry, the queues and
// every transport's own state (lock order: nothing else is taken under it).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "qstl/net/transport.h"

namespace qstl::session {

class MemTransport;

// One step of the 32-bit xorshift generator (13, 17, 5); returns the new
// state.
std::uint32_t xorshift32(std::uint32_t& state);

class MemHub {
 public:
  // 1 s: how late a silently dropped peer learns of it.
  static constexpr std::int64_t notice_delay = 1'000'000'000;

  // Hub time is the host's monotonic clock in ns.
  MemHub();
  // Test seam: hub time from `clock`. A waiting `poll` still sleeps in real
  // time, so tests on such a clock poll with timeout 0.
  explicit MemHub(std::function<std::int64_t()> clock);
  ~MemHub();
  MemHub(const MemHub&) = delete;
  MemHub& operator=(const MemHub&) = delete;

  // A new transport registered under `name` (taking over the queue of an
  // earlier registration of that name).
  std::unique_ptr<MemTransport> make_transport(const std::string& name, const net::Impair& impair);

 private:
  friend class MemTransport;

  struct Item {
    std::int64_t due;
    std::uint64_t seq;
    net::Event event;
  };
  struct Entry {
    MemTransport* owner = nullptr;
    std::vector<Item> queue;  // a min-heap on (due, seq)
  };

  // Heap order: the earliest due time first, then the earliest queued.
  static bool later(const Item& a, const Item& b);
  std::int64_t now_locked() const;
  // Queues `event` for `name` at `due` and wakes every waiting poll; lost
  // when nothing is registered under the name.
  void deliver_locked(const std::string& name, std::int64_t due, net::Event event);

  std::function<std::int64_t()> clock_;
  std::mutex mutex_;
  std::condition_variable changed_;                // GUARDED_BY(mutex_) waits
  std::map<std::string, Entry> registry_;          // GUARDED_BY(mutex_)
  std::uint64_t sequence_ = 0;                     // GUARDED_BY(mutex_)
};

class MemTransport final : public net::Transport {
 public:
  // Registers `name` in `hub` (see `MemHub::make_transport`).
  MemTransport(MemHub& hub, std::string name, const net::Impair& impair);
  // Tells every open peer "remote closed" at once and leaves the registry.
  ~MemTransport() override;
  MemTransport(const MemTransport&) = delete;
  MemTransport& operator=(const MemTransport&) = delete;

  std::string local_address() override;
  std::vector<std::string> local_addresses() override;
  std::uint32_t connect(const std::string& address, std::int32_t tag) override;
  void punch(const std::string& address, std::int32_t count) override;
  void set_relay(const std::string& address, const std::array<std::uint8_t, 16>& token) override;
  std::uint32_t ice_create(bool controlling, std::int32_t tag) override;
  std::string ice_local_description(std::uint32_t peer) override;
  bool ice_set_remote_description(std::uint32_t peer, const std::string& text) override;
  bool ice_add_remote_candidate(std::uint32_t peer, const std::string& text) override;
  void ice_remote_done(std::uint32_t peer) override;
  bool ice_gather(std::uint32_t peer) override;
  bool send(std::uint32_t peer, bool unreliable, const std::uint8_t* data, std::size_t length,
            bool flush) override;
  void disconnect(std::uint32_t peer, std::uint32_t reason) override;
  void drop(std::uint32_t peer) override;
  void poll(std::uint32_t timeout_us, std::vector<net::Event>& out) override;
  void wake() override;
  bool peer_info(std::uint32_t peer, net::PeerInfo& info) override;

 private:
  struct Peer {
    std::string remote_name;
    std::uint32_t remote_id = 0;  // the other side's id for this link, 0 until known
    bool open = false;
    std::int64_t latest_reliable_due = 0;
    std::string address;  // "mem:" + remote_name
    std::uint64_t bytes_sent = 0;
    std::uint64_t bytes_received = 0;
    std::uint64_t packets_sent = 0;
    std::uint64_t packets_received = 0;
    std::uint64_t packets_lost = 0;
  };

  // The delivery delay in ns; draws a random number only with jitter.
  std::int64_t delay_locked();
  // Handles one due item of the own queue; true when it appended to `out`.
  bool handle_locked(net::Event& event, std::int64_t now, std::vector<net::Event>& out);

  MemHub& hub_;
  const std::string name_;
  const net::Impair impair_;
  std::uint32_t random_;                    // GUARDED_BY(hub_.mutex_)
  std::uint32_t next_id_ = 1;               // GUARDED_BY(hub_.mutex_)
  std::map<std::uint32_t, Peer> peers_;     // GUARDED_BY(hub_.mutex_)
  bool woken_ = false;                      // GUARDED_BY(hub_.mutex_)
};

}  // namespace qstl::session
