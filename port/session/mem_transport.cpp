// The in-process transport: links between hub endpoints with simulated
// delay, jitter, loss and duplication.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "qstl/session/mem_hub.h"

namespace qstl::session {

namespace {

// These two markers travel in the text of connected events between transports. handle_locked
// consumes them, so the caller of poll gets connected events without them.
constexpr std::string_view kRequest = "@mem-req";
constexpr std::string_view kAnswer = "@mem-ack";
constexpr std::string_view kPrefix = "mem:";

net::Event disconnect_event(std::uint32_t peer, const char* text) {
  net::Event e;
  e.kind = net::Event::Kind::disconnected;
  e.peer = peer;
  e.text = text;
  return e;
}

}  // namespace

// Seed 0 is replaced by 1 because xorshift32 would return 0 for ever from a zero state.
MemTransport::MemTransport(MemHub& hub, std::string name, const net::Impair& impair)
    : hub_(hub), name_(std::move(name)), impair_(impair), random_(impair.seed == 0 ? 1u : impair.seed) {
  const std::lock_guard<std::mutex> lock(hub_.mutex_);
  hub_.registry_[name_].owner = this;  // an existing entry keeps its queue
}

// Notices are due at once, with no simulated delay. A peer with remote_id 0 has no known far end,
// so nobody is told.
MemTransport::~MemTransport() {
  const std::lock_guard<std::mutex> lock(hub_.mutex_);
  const std::int64_t now = hub_.now_locked();
  for (const auto& [id, peer] : peers_) {
    if (peer.remote_id != 0) hub_.deliver_locked(peer.remote_name, now, disconnect_event(peer.remote_id, "remote closed"));
  }
  const auto it = hub_.registry_.find(name_);
  // A newer transport of the same name may have taken over the entry and its queue; the owner test
  // leaves them to it.
  if (it != hub_.registry_.end() && it->second.owner == this) hub_.registry_.erase(it);
}

// Turns microseconds into nanoseconds: delay 1000 with jitter 500 gives 1000 to 1500 microseconds,
// so 1,000,000 to 1,500,000. The sum is 64-bit so that the +1 cannot wrap to a zero divisor.
std::int64_t MemTransport::delay_locked() {
  std::int64_t us = impair_.delay_us;
  if (impair_.jitter_us != 0) us += xorshift32(random_) % (std::uint64_t{impair_.jitter_us} + 1);
  return us * 1000;
}

std::string MemTransport::local_address() { return std::string(kPrefix) + name_; }

std::vector<std::string> MemTransport::local_addresses() { return {local_address()}; }

// Returns the new id before the far side has answered; send refuses it until poll has handled the
// answer. If nobody is registered under the target, the request is lost without an event. "mem:a"
// and "a" name the same endpoint.
std::uint32_t MemTransport::connect(const std::string& address, std::int32_t tag) {
  const std::lock_guard<std::mutex> lock(hub_.mutex_);
  const std::string target =
      address.size() > kPrefix.size() - 1 && address.starts_with(kPrefix) ? address.substr(kPrefix.size()) : address;
  const std::uint32_t id = next_id_++;
  Peer& peer = peers_[id];
  peer.remote_name = target;
  peer.address = std::string(kPrefix) + target;
  net::Event request;
  request.kind = net::Event::Kind::connected;
  request.peer = id;
  request.tag = static_cast<std::uint32_t>(tag);
  request.text = kRequest;
  request.address = name_;
  hub_.deliver_locked(target, hub_.now_locked() + delay_locked(), std::move(request));
  return id;
}

// Links here use no hole punching, relay or ICE: these calls have no effect and give back fixed
// empty or failing results.
void MemTransport::punch(const std::string&, std::int32_t) {}
void MemTransport::set_relay(const std::string&, const std::array<std::uint8_t, 16>&) {}
std::uint32_t MemTransport::ice_create(bool, std::int32_t) { return 0; }
std::string MemTransport::ice_local_description(std::uint32_t) { return {}; }
bool MemTransport::ice_set_remote_description(std::uint32_t, const std::string&) { return false; }
bool MemTransport::ice_add_remote_candidate(std::uint32_t, const std::string&) { return false; }
void MemTransport::ice_remote_done(std::uint32_t) {}
bool MemTransport::ice_gather(std::uint32_t) { return false; }

// False means the packet was refused: null, empty or oversized data, or a peer that is unknown or
// not open. A simulated loss still returns true and counts as sent.
bool MemTransport::send(std::uint32_t peer_id, bool unreliable, const std::uint8_t* data, std::size_t length,
                        bool /*flush*/) {
  if (data == nullptr || length == 0 || length > net::kMaxDatagram) return false;
  const std::lock_guard<std::mutex> lock(hub_.mutex_);
  const auto it = peers_.find(peer_id);
  if (it == peers_.end() || !it->second.open || it->second.remote_id == 0) return false;
  Peer& peer = it->second;
  peer.bytes_sent += length;
  ++peer.packets_sent;
  net::Event e;
  e.kind = net::Event::Kind::data;
  e.peer = peer.remote_id;
  e.unreliable = unreliable;
  e.data.assign(data, data + length);
  const std::int64_t now = hub_.now_locked();
  if (unreliable) {
    // A loss_ppm of 250,000 drops draws below 250,000 out of 1,000,000, about one in four. A zero
    // setting takes no random number.
    if (impair_.loss_ppm != 0 && xorshift32(random_) % 1'000'000u < impair_.loss_ppm) {
      ++peer.packets_lost;
      return true;
    }
    if (impair_.dup_ppm != 0 && xorshift32(random_) % 1'000'000u < impair_.dup_ppm) {
      // The copy draws its own delay, so with jitter either one may arrive first.
      hub_.deliver_locked(peer.remote_name, now + delay_locked(), e);
    }
    hub_.deliver_locked(peer.remote_name, now + delay_locked(), std::move(e));
  } else {
    // Reliable packets must not overtake each other. If the last was due at 1,500 and jitter puts
    // this one at 1,200, it also gets 1,500, and the hub's sequence number keeps the order.
    const std::int64_t due = std::max(now + delay_locked(), peer.latest_reliable_due);
    peer.latest_reliable_due = due;
    hub_.deliver_locked(peer.remote_name, due, std::move(e));
  }
  return true;
}

// The far side hears of it no earlier than the last reliable packet. The local entry stays,
// closed, until poll takes the local event and erases it.
void MemTransport::disconnect(std::uint32_t peer_id, std::uint32_t /*reason*/) {
  const std::lock_guard<std::mutex> lock(hub_.mutex_);
  const auto it = peers_.find(peer_id);
  if (it == peers_.end()) return;
  Peer& peer = it->second;
  const std::int64_t now = hub_.now_locked();
  if (peer.remote_id != 0) {
    const std::int64_t due = std::max(now + delay_locked(), peer.latest_reliable_due);
    hub_.deliver_locked(peer.remote_name, due, disconnect_event(peer.remote_id, "remote disconnect"));
  }
  hub_.deliver_locked(name_, now, disconnect_event(peer_id, "local disconnect"));
  peer.open = false;
  peer.remote_id = 0;
}

// Erases the peer at once and queues no local event; data still on its way to this id is then
// ignored by handle_locked.
void MemTransport::drop(std::uint32_t peer_id) {
  const std::lock_guard<std::mutex> lock(hub_.mutex_);
  const auto it = peers_.find(peer_id);
  if (it == peers_.end()) return;
  if (it->second.remote_id != 0) {
    hub_.deliver_locked(it->second.remote_name, hub_.now_locked() + MemHub::notice_delay,
                        disconnect_event(it->second.remote_id, "timeout"));
  }
  peers_.erase(it);
}

// Call with the mutex held. True means an event was appended to out, which is what ends a waiting
// poll.
bool MemTransport::handle_locked(net::Event& e, std::int64_t now, std::vector<net::Event>& out) {
  if (e.kind == net::Event::Kind::connected && e.text == kRequest) {
    const std::uint32_t id = next_id_++;
    Peer& peer = peers_[id];
    peer.remote_name = e.address;
    peer.remote_id = e.peer;
    peer.open = true;
    peer.address = std::string(kPrefix) + e.address;
    net::Event answer;
    answer.kind = net::Event::Kind::connected;
    answer.peer = e.peer;
    answer.tag = e.tag;
    answer.text = kAnswer;
    answer.address = std::to_string(id);
    hub_.deliver_locked(e.address, now + delay_locked(), std::move(answer));
    net::Event local;
    local.kind = net::Event::Kind::connected;
    local.peer = id;
    local.tag = e.tag;
    out.push_back(std::move(local));
    return true;
  }
  if (e.kind == net::Event::Kind::connected && e.text == kAnswer) {
    const auto it = peers_.find(e.peer);
    if (it == peers_.end()) return false;
    it->second.remote_id = static_cast<std::uint32_t>(std::strtoul(e.address.c_str(), nullptr, 10));
    it->second.open = true;
    net::Event local;
    local.kind = net::Event::Kind::connected;
    local.peer = e.peer;
    local.tag = e.tag;
    out.push_back(std::move(local));
    return true;
  }
  if (e.kind == net::Event::Kind::disconnected) {
    // A local disconnect is reported even when the entry has already gone, for example through a
    // remote notice; other notices for unknown peers are swallowed.
    const auto it = peers_.find(e.peer);
    if (it != peers_.end()) {
      peers_.erase(it);
    } else if (e.text != "local disconnect") {
      return false;
    }
    out.push_back(std::move(e));
    return true;
  }
  const auto it = peers_.find(e.peer);
  if (it == peers_.end() || !it->second.open) return false;
  it->second.bytes_received += e.data.size();
  ++it->second.packets_received;
  e.time = now;
  out.push_back(std::move(e));
  return true;
}

void MemTransport::poll(std::uint32_t timeout_us, std::vector<net::Event>& out) {
  std::unique_lock<std::mutex> lock(hub_.mutex_);
  const std::int64_t deadline = hub_.now_locked() + std::int64_t{timeout_us} * 1000;
  for (;;) {
    // Looked up again each round because waiting releases the mutex, and the registry may change
    // meanwhile.
    const auto entry = hub_.registry_.find(name_);
    if (entry == hub_.registry_.end()) return;
    auto& queue = entry->second.queue;
    const std::int64_t now = hub_.now_locked();
    bool appended = false;
    while (!queue.empty() && queue.front().due <= now) {
      std::pop_heap(queue.begin(), queue.end(), MemHub::later);
      net::Event e = std::move(queue.back().event);
      queue.pop_back();
      // The handler may deliver to this very queue; the heap is whole again.
      appended = handle_locked(e, now, out) || appended;
    }
    // With timeout 0, whatever is due is drained once. Otherwise events swallowed by handle_locked
    // do not end the wait.
    if (timeout_us == 0 || appended) return;
    // The flag is kept until a poll gets here, so a wake that comes before the poll is not lost.
    if (woken_) {
      woken_ = false;
      return;
    }
    if (now >= deadline) return;
    std::int64_t until = deadline;
    if (!queue.empty()) until = std::min(until, queue.front().due);
    hub_.changed_.wait_for(lock, std::chrono::nanoseconds(std::max<std::int64_t>(until - now, 0)));
  }
}

// The condition variable is shared by the hub's transports; those whose own flag is not set go
// back to waiting.
void MemTransport::wake() {
  const std::lock_guard<std::mutex> lock(hub_.mutex_);
  woken_ = true;
  hub_.changed_.notify_all();
}

bool MemTransport::peer_info(std::uint32_t peer_id, net::PeerInfo& info) {
  const std::lock_guard<std::mutex> lock(hub_.mutex_);
  const auto it = peers_.find(peer_id);
  if (it == peers_.end()) return false;
  const Peer& peer = it->second;
  info = net::PeerInfo{};
  info.path = 0;
  info.description = peer.address;
  info.bytes_sent = peer.bytes_sent;
  info.bytes_received = peer.bytes_received;
  info.packets_sent = peer.packets_sent;
  info.packets_received = peer.packets_received;
  info.packets_lost = peer.packets_lost;
  return true;
}

}  // namespace qstl::session
