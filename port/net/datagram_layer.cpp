// The datagram layer: registry, impairment queue, ICE channels, control ring
// and per-address counters.
#include "qstl/net/datagram_layer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <optional>

#include "qstl/net/ice_agent.h"

namespace qstl::net {
namespace {

// Sits between ENet's socket calls and the network, one layer per registered socket. Outgoing data
// passes from socket_send to send_to, which may drop, delay or double it, and then to send_now,
// which picks the real socket or an ICE agent; delayed copies wait in a heap until flush_due.
// Incoming data comes from socket_receive, which hands out injected ICE datagrams first and
// diverts control datagrams into a ring for read_control. The registry and the injected queue have
// mutexes; the heap, ring and counters take no lock.
struct RegistrySlot {
  ENetSocket socket = ENET_SOCKET_NULL;
  DatagramLayer* layer = nullptr;
};

std::mutex& registry_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Returned as a reference to the array so that range loops see its length. Hold registry_mutex
// while using it.
RegistrySlot (&registry())[DatagramLayer::kMaxLayers] {
  static RegistrySlot slots[DatagramLayer::kMaxLayers];
  return slots;
}

std::uint64_t steady_ns(void*) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Heap order: the earliest due time first, equal times in queue order.
struct LaterDue {
  template <typename T>
  bool operator()(const T& a, const T& b) const {
    // The standard heap functions keep the greatest element in front, so "later" has to count as
    // less for the earliest to surface. The sequence number keeps datagrams due at the same time
    // in order.
    return a.due_ns != b.due_ns ? a.due_ns > b.due_ns : a.sequence > b.sequence;
  }
};

Endpoint endpoint_of(const ENetAddress& address) { return Endpoint{address.host, address.port}; }

constexpr std::uint8_t kControlMagic[4] = {'Q', 'S', 'R', 'L'};

}  // namespace

DatagramLayer::DatagramLayer(ENetSocket socket, WakeFn wake, void* user)
    : socket_(socket), wake_(wake), user_(user), clock_(steady_ns), calls_(system_calls()) {}

DatagramLayer* DatagramLayer::create(ENetSocket socket, WakeFn wake, void* user) {
  auto* layer = new (std::nothrow) DatagramLayer(socket, wake, user);
  if (layer == nullptr) return nullptr;
  std::lock_guard lock(registry_mutex());
  for (RegistrySlot& slot : registry()) {
    if (slot.layer != nullptr) continue;
    slot.socket = socket;
    slot.layer = layer;
    return layer;
  }
  // With all slots taken the caller gets null, the same result as when memory runs out.
  delete layer;
  return nullptr;
}

void DatagramLayer::destroy(DatagramLayer* layer) {
  if (layer == nullptr) return;
  {
    std::lock_guard lock(registry_mutex());
    for (RegistrySlot& slot : registry()) {
      // The slot is cleared before the delete, so no later lookup can find a layer that is going
      // away.
      if (slot.layer == layer) slot = RegistrySlot{};
    }
  }
  delete layer;
}

DatagramLayer* DatagramLayer::lookup(ENetSocket socket) {
  std::lock_guard lock(registry_mutex());
  for (const RegistrySlot& slot : registry()) {
    if (slot.layer != nullptr && slot.socket == socket) return slot.layer;
  }
  return nullptr;
}

void DatagramLayer::set_impairment(const Impair* impair) { set_impair_state(impair_, impair); }

void DatagramLayer::set_clock(ClockFn clock, void* context) {
  // A null clock brings the steady clock back, so now_ns can call clock_ without a check.
  clock_ = clock != nullptr ? clock : steady_ns;
  clock_context_ = context;
}

void DatagramLayer::set_socket_calls(SocketCalls calls) { calls_ = calls; }

std::uint64_t DatagramLayer::now_ns() const { return clock_(clock_context_); }

void DatagramLayer::set_agent(std::uint32_t channel, IceAgent* agent) {
  // Channel 0 means "no channel" to ice_channel, and 254 is the highest it returns.
  if (channel < 1 || channel > 254) return;
  agents_[channel] = agent;
  if (agent != nullptr) return;
  std::lock_guard lock(injected_mutex_);
  // Taking an agent away also discards what it had queued, so old datagrams are not delivered to a
  // later user of the channel. Replacing one agent by another leaves the queue alone.
  std::erase_if(injected_, [channel](const Injected& d) { return d.channel == channel; });
}

void DatagramLayer::inject(std::uint32_t channel, const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size < 1 || size > kMaxInjectedSize) return;
  // The bytes are copied and stamped before the lock is taken, which keeps the allocation out of
  // the locked section and records the arrival time rather than the time of reading.
  Injected datagram{channel, now_ns(), std::vector<std::uint8_t>(data, data + size)};
  {
    std::lock_guard lock(injected_mutex_);
    // A full queue refuses the newest datagram, and no wake follows.
    if (injected_.size() >= kMaxInjected) return;
    injected_.push_back(std::move(datagram));
  }
  // Called after the lock is released, so the callback may itself use has_injected without a
  // deadlock.
  if (wake_ != nullptr) wake_(user_);
}

bool DatagramLayer::has_injected() {
  std::lock_guard lock(injected_mutex_);
  return !injected_.empty();
}

void DatagramLayer::send_to(const Endpoint& to, const std::uint8_t* data, std::size_t size) {
  if (!impair_.active) {
    send_now(to, data, size);
    return;
  }
  const ImpairDecision decision = impair_decide(impair_);
  if (decision.count == 0) {
    // A datagram lost here counts as dropped and not as sent, since send_now is never reached.
    ++stats_entry(to).stats.dropped;
    return;
  }
  const std::uint64_t now = now_ns();
  for (int copy = 0; copy < decision.count; ++copy) {
    const std::uint32_t delay = decision.delay_us[copy];
    if (delay == 0) {
      send_now(to, data, size);
      continue;
    }
    try {
      if (delayed_.capacity() == 0) delayed_.reserve(64);
      // Delays are in microseconds and due times in nanoseconds: a delay of 1500 is due 1,500,000
      // ns from now. The copy owns its bytes because the caller's buffer, a local array in
      // socket_send, is gone by then.
      DelayedDatagram delayed{now + static_cast<std::uint64_t>(delay) * 1000, next_sequence_++, to, size,
                              std::make_unique<std::uint8_t[]>(size)};
      std::memcpy(delayed.bytes.get(), data, size);
      delayed_.push_back(std::move(delayed));
      std::push_heap(delayed_.begin(), delayed_.end(), LaterDue{});
    } catch (const std::bad_alloc&) {
      // The copy is lost, as on a congested link.
    }
  }
}

void DatagramLayer::send_now(const Endpoint& to, const std::uint8_t* data, std::size_t size) {
  ++stats_entry(to).stats.sent;
  if (is_ice_address(to)) {
    const std::uint32_t channel = ice_channel(to);
    IceAgent* agent = channel != 0 ? agents_[channel] : nullptr;
    // An address in the ICE range never falls through to the socket. Without a channel, an agent
    // or a connected state the datagram simply vanishes, though it has been counted as sent.
    if (agent == nullptr) return;
    const IceAgent::State state = agent->state();
    if (state != IceAgent::connected && state != IceAgent::completed) return;
    agent->send(reinterpret_cast<const char*>(data), size);
    return;
  }
  ENetAddress address{to.host, to.port};
  ENetBuffer buffer{};
  buffer.data = const_cast<std::uint8_t*>(data);
  buffer.dataLength = size;
  calls_.send(socket_, &address, &buffer, 1);  // a failed send is a lost datagram
}

// The all-ones value for an empty heap compares as later than any real due time.
std::uint64_t DatagramLayer::next_due() const { return delayed_.empty() ? ~std::uint64_t{0} : delayed_.front().due_ns; }

void DatagramLayer::flush_due(std::uint64_t now) {
  while (!delayed_.empty() && delayed_.front().due_ns <= now) {
    // pop_heap moves the earliest entry to the back, where it can be moved out and removed before
    // sending.
    std::pop_heap(delayed_.begin(), delayed_.end(), LaterDue{});
    DelayedDatagram due = std::move(delayed_.back());
    delayed_.pop_back();
    send_now(due.to, due.bytes.get(), due.size);
  }
}

// Returns 0 and leaves `from` untouched when the ring is empty.
std::size_t DatagramLayer::read_control(Endpoint& from, std::uint8_t* buffer, std::size_t capacity) {
  if (control_count_ == 0) return 0;
  const ControlSlot& slot = control_[control_start_];
  control_start_ = (control_start_ + 1) % kControlSlots;
  --control_count_;
  from = slot.from;
  // The slot is already released at this point, so whatever exceeds the caller's capacity is lost.
  const std::size_t size = std::min(slot.size, capacity);
  if (size != 0) std::memcpy(buffer, slot.bytes, size);
  return size;
}

void DatagramLayer::push_control(const Endpoint& from, const std::uint8_t* data, std::size_t size) {
  if (control_count_ == kControlSlots) {
    // A full ring gives up its oldest entry. With start one further and the count one lower, the
    // new entry lands in exactly the slot just freed.
    control_start_ = (control_start_ + 1) % kControlSlots;
    --control_count_;
  }
  ControlSlot& slot = control_[(control_start_ + control_count_) % kControlSlots];
  ++control_count_;
  slot.from = from;
  slot.size = std::min(size, kControlBytes);
  std::memcpy(slot.bytes, data, slot.size);
}

bool DatagramLayer::address_stats(const Endpoint& address, AddressStats& out) const {
  for (const StatsEntry& entry : stats_) {
    if (entry.in_use && entry.address == address) {
      out = entry.stats;
      return true;
    }
  }
  out = AddressStats{};
  return false;
}

// Finds the entry of an address or makes one, taking a free slot first and otherwise the least
// recently used. The reference is good only until a later call reuses the slot.
DatagramLayer::StatsEntry& DatagramLayer::stats_entry(const Endpoint& address) {
  StatsEntry* found = nullptr;
  StatsEntry* free_entry = nullptr;
  StatsEntry* oldest = &stats_[0];
  for (StatsEntry& entry : stats_) {
    if (entry.in_use) {
      if (entry.address == address) {
        found = &entry;
        break;
      }
      if (entry.stamp < oldest->stamp || !oldest->in_use) oldest = &entry;
    } else if (free_entry == nullptr) {
      free_entry = &entry;
    }
  }
  if (found == nullptr) {
    found = free_entry != nullptr ? free_entry : oldest;
    *found = StatsEntry{};
    found->in_use = true;
    found->address = address;
  }
  // A running counter serves as the time of use, so the smallest stamp marks the entry untouched
  // for longest. Reading through address_stats does not refresh it.
  found->stamp = ++use_counter_;
  return *found;
}

int DatagramLayer::socket_send(const ENetAddress* address, const ENetBuffer* buffers, std::size_t count) {
  std::uint8_t datagram[kMaxSendSize];
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Comparing with the room left, rather than adding first, keeps the sum from overflowing and
    // total within the array.
    if (buffers[i].dataLength > kMaxSendSize - total) return -1;
    if (buffers[i].dataLength != 0) std::memcpy(datagram + total, buffers[i].data, buffers[i].dataLength);
    total += buffers[i].dataLength;
  }
  if (address != nullptr) send_to(endpoint_of(*address), datagram, total);
  // ENet is told that everything went out even if the datagram was dropped or delayed, so
  // impairment looks like loss on the network.
  return static_cast<int>(total);
}

int DatagramLayer::socket_receive(ENetAddress* address, ENetBuffer* buffers, std::size_t count) {
  std::optional<Injected> injected;
  {
    std::lock_guard lock(injected_mutex_);
    if (!injected_.empty()) {
      // Moved out under the lock so that copying and counting can happen without holding up
      // inject.
      injected.emplace(std::move(injected_.front()));
      injected_.pop_front();
    }
  }
  if (injected) {
    const Endpoint from = ice_address(injected->channel);
    if (address != nullptr) *address = ENetAddress{from.host, from.port};
    std::size_t offset = 0;
    for (std::size_t i = 0; i < count && offset < injected->bytes.size(); ++i) {
      const std::size_t part = std::min(buffers[i].dataLength, injected->bytes.size() - offset);
      std::memcpy(buffers[i].data, injected->bytes.data() + offset, part);
      offset += part;
    }
    StatsEntry& entry = stats_entry(from);
    ++entry.stats.received;
    entry.stats.last_receive_ns = injected->time_ns;
    // The datagram is used up either way; -2 reports that the buffers could not hold all of it.
    return offset < injected->bytes.size() ? -2 : static_cast<int>(injected->bytes.size());
  }

  // Control datagrams and those with reserved source addresses are swallowed here, and the loop
  // reads on until the socket has one for ENet or returns nothing.
  while (true) {
    ENetAddress from{};
    int result = calls_.receive(socket_, &from, buffers, count);
    // A socket error is passed on as "nothing waiting"; other negative results go back unchanged.
    if (result == -1) result = 0;
    if (result <= 0) return result;
    const std::uint64_t now = now_ns();
    const Endpoint source = endpoint_of(from);
    // The magic has to lie whole within the first buffer.
    if (count != 0 && buffers[0].dataLength >= 4 && result >= 4 &&
        std::memcmp(buffers[0].data, kControlMagic, 4) == 0) {
      std::uint8_t head[kControlBytes];
      std::size_t stored = 0;
      // Gathers the start of the datagram from the scattered buffers, stopping at the slot size or
      // at the received length.
      for (std::size_t i = 0; i < count && stored < kControlBytes && stored < static_cast<std::size_t>(result); ++i) {
        const std::size_t part = std::min({buffers[i].dataLength, kControlBytes - stored,
                                           static_cast<std::size_t>(result) - stored});
        std::memcpy(head + stored, buffers[i].data, part);
        stored += part;
      }
      push_control(source, head, stored);
      continue;
    }
    // ICE datagrams arrive through inject, so one from the socket with such a source would be
    // mistaken for a link's.
    if (is_ice_address(source)) continue;
    StatsEntry& entry = stats_entry(source);
    ++entry.stats.received;
    entry.stats.last_receive_ns = now;
    if (address != nullptr) *address = from;
    return result;
  }
}

}  // namespace qstl::net
