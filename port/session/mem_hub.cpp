// The in-process hub: the registry of named endpoints and their queues.
#include "qstl/session/mem_hub.h"

#include <algorithm>
#include <chrono>

namespace qstl::session {

// Seed this with a nonzero state, because zero maps to zero for good. A state of 1 gives 270369.
std::uint32_t xorshift32(std::uint32_t& state) {
  std::uint32_t x = state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  state = x;
  return x;
}

MemHub::MemHub()
    : clock_([] {
        return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
      }) {}

MemHub::MemHub(std::function<std::int64_t()> clock) : clock_(std::move(clock)) {}

MemHub::~MemHub() = default;

std::unique_ptr<MemTransport> MemHub::make_transport(const std::string& name, const net::Impair& impair) {
  return std::make_unique<MemTransport>(*this, name, impair);
}

std::int64_t MemHub::now_locked() const { return clock_(); }

// Call with the hub mutex held. An event for a name that is not registered is discarded, and the
// sender is not told.
void MemHub::deliver_locked(const std::string& name, std::int64_t due, net::Event event) {
  const auto it = registry_.find(name);
  if (it == registry_.end()) return;
  auto& queue = it->second.queue;
  queue.push_back(Item{due, ++sequence_, std::move(event)});
  std::push_heap(queue.begin(), queue.end(), later);
  changed_.notify_all();
}

// Looks reversed because the heap functions put the largest element in front: here that is the
// earliest due, and among equal due times the one queued first.
bool MemHub::later(const Item& a, const Item& b) {
  return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}

}  // namespace qstl::session
