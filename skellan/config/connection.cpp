// File: skellan/config/connection.cpp
//
// Connection handles of the change signals.
#include "config/signal.h"

#include <algorithm>
#include <utility>

namespace skellan::config {

Connection::Connection(std::weak_ptr<detail::Signal> signal, uint64_t id)
    : signal_(std::move(signal)), id_(id) {}

Connection::Connection(Connection&& other) noexcept
    : signal_(std::move(other.signal_)), id_(std::exchange(other.id_, 0)) {
  other.signal_.reset();
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    disconnect();
    signal_ = std::move(other.signal_);
    other.signal_.reset();
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

Connection::~Connection() { disconnect(); }

void Connection::disconnect() {
  if (auto signal = signal_.lock()) {
    auto& slots = signal->slots;
    auto found = std::find_if(slots.begin(), slots.end(),
                              [&](const auto& slot) { return slot->id == id_; });
    if (found != slots.end()) {
      // A pass in progress holds its own snapshot; the flag makes it skip
      // this slot.
      (*found)->connected = false;
      slots.erase(found);
    }
  }
  release();
}

void Connection::release() {
  signal_.reset();
  id_ = 0;
}

bool Connection::connected() const {
  auto signal = signal_.lock();
  if (!signal) return false;
  return std::any_of(signal->slots.begin(), signal->slots.end(),
                     [&](const auto& slot) { return slot->id == id_; });
}

}  // namespace skellan::config
