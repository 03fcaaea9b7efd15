// File: qstl/session/bots.h
//
// Bot players inside this process for a local host's test matches: each
// bot is a guest machine without a game (its own endpoint with a guest over
// its own in-process transport), and `Bots` plays its game's part: every
// network-worker step it answers the host's barriers after a simulated
// loading time and feeds each bot's guest the pads of one tick at a time,
// neutral or from a recorded input log. No lobby and no network: the real
// host, guest and wire code run end to end over the in-process hub.
//
// Ownership: `Bots` owns every bot's transport and endpoint; the hub, the
// input log and the shared counters are the caller's and outlive it.
// Threads: network worker only; the shared counters are written on the game
// thread and read here (atomics).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qstl/net/transport.h"
#include "qstl/session/endpoint.h"
#include "qstl/session/guest.h"
#include "qstl/session/host.h"
#include "qstl/session/mem_hub.h"
#include "qstl/session/replay_log.h"
#include "qstl/session/test_bot_secret.h"

namespace qstl::session {

class Bots {
 public:
  // What the local player's game has reached, written on the game thread.
  struct Shared {
    std::atomic<std::uint32_t> input_tick{0};    // bots send input up to this tick
    std::atomic<std::uint32_t> barrier_tick{0};  // the local game's latest barrier
    std::atomic<std::uint32_t> barrier_seq{0};
  };

  // `count` bots (1 to 3) named "bot1".. on `hub`. The load delay comes from
  // QSTL_NET_TEST_BOT_LOAD_MS (ms, empty or unset: 0). `log` takes one line.
  // `now` is the clock the bots read (empty: the monotonic clock).
  Bots(MemHub& hub, int count, const net::Impair& impair, const InputLog* log_input, const Digest& build,
       const Digest& content, const std::string& mods, Shared& shared, std::function<void(const std::string&)> log,
       std::function<std::int64_t()> now = {});
  ~Bots();
  Bots(const Bots&) = delete;
  Bots& operator=(const Bots&) = delete;

  // Registers every bot with the host as a lobby member and connects it.
  void join(Host& host, std::int64_t now);
  // One step after the local endpoint's service.
  void tick();

  std::size_t size() const { return bots_.size(); }
  Endpoint& endpoint(std::size_t i) { return *bots_[i]->endpoint; }
  const Guest& guest(std::size_t i) const { return *bots_[i]->guest; }
  std::uint32_t last_input_tick(std::size_t i) const { return bots_[i]->last_input; }
  bool bot_started(std::size_t i) const { return bots_[i]->started; }
  bool bot_ended(std::size_t i) const { return bots_[i]->ended; }
  std::int64_t load_delay() const { return load_delay_; }

 private:
  struct Bot {
    std::uint32_t number = 0;
    std::unique_ptr<MemTransport> transport;
    std::unique_ptr<Endpoint> endpoint;
    Guest* guest = nullptr;  // owned by the endpoint
    bool started = false;
    bool ended = false;
    std::uint32_t last_input = 0;
    std::uint32_t seen_seq = 0;
    std::int64_t seen_time = 0;
    std::uint32_t answered_seq = 0;
    ~Bot();
  };
  std::int64_t now() const;

  std::vector<std::unique_ptr<Bot>> bots_;
  const InputLog* input_log_;
  Shared& shared_;
  std::int64_t load_delay_ = 0;
  std::function<std::int64_t()> now_;
};

}  // namespace qstl::session
