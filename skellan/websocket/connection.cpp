// File: websocket/connection.cpp
//
// `connect`, the owner's handle and the process-wide registry of
// connections that the shutdown hook releases.
#include <mutex>
#include <utility>
#include <vector>

#include "skellan/task/task.h"
#include "skellan/websocket/url_policy.h"
#include "skellan/websocket/websocket.h"
#include "websocket/connection_state.h"
#include "websocket/platform_transport.h"
#include "websocket/worker.h"

namespace skellan::ws {
namespace detail {
namespace {

// Opens a connection by putting the options through normalization and the URL check, then building
// a shared state that either starts on a transport or is closed at once with an error event. A
// refused connect thus still returns a handle, and the reason arrives through poll. The handle
// forwards its calls to the state and answers as closed once it is empty. The registry holds weak
// references, so it never prolongs a connection, and its mutex is held across start so that
// release_all meets no half-started one.
struct Registry {
  std::mutex mutex;
  std::vector<std::weak_ptr<ConnectionState>> connections;  // guarded by mutex
  std::once_flag hook_registered;
};

Registry& registry() {
  static Registry* instance = new Registry;  // never destroyed: the hook may run late
  return *instance;
}

Connection connect_with(Options options, const TransportFactory* factory) {
  Registry& reg = registry();
  // The hook is added once per process, by whichever thread connects first.
  std::call_once(reg.hook_registered, [] { task::add_shutdown_hook(release_all); });
  options = normalize_options(std::move(options));
  // The URL is judged before the options are moved into the state, as the move may empty
  // options.url.
  const UrlVerdict verdict = check_url(options.url, options.allow_plaintext);
  auto state = std::make_shared<ConnectionState>(std::move(options));
  {
    std::lock_guard lock(reg.mutex);
    // Each connect drops the entries whose state is gone, so the list does not keep growing with
    // past connections.
    std::erase_if(reg.connections, [](const auto& weak) { return weak.expired(); });
    reg.connections.push_back(state);
    if (verdict.error != ErrorCode::None) {
      state->on_closed(verdict.error, verdict.message, 0, 0, {}, {});
    } else if (factory) {
      state->start(*factory);
    } else if (is_available()) {
      state->start(TransportFactory(make_platform_transport));
    } else {
      state->on_closed(ErrorCode::Unavailable, "No WebSocket backend is available", 0, 0, {}, {});
    }
  }
  return Connection(std::move(state));
}

}  // namespace

Options normalize_options(Options options) {
  if (!options.protocols.empty()) {
    std::string joined;
    for (const std::string& protocol : options.protocols) {
      // Protocols "chat" and "v2" become the single value "chat, v2".
      if (!joined.empty()) joined += ", ";
      joined += protocol;
    }
    options.headers.push_back(Header{"Sec-WebSocket-Protocol", std::move(joined)});
  }
  if (options.keepalive_interval_ms != 0 && options.keepalive_interval_ms < 15001) {
    options.keepalive_interval_ms = 15000;
  }
  return options;
}

void release_all() {
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  // Strong references keep each state alive through its release, even if another thread drops the
  // handle meanwhile.
  std::vector<std::shared_ptr<ConnectionState>> alive;
  for (const auto& weak : reg.connections) {
    if (auto connection = weak.lock()) alive.push_back(std::move(connection));
  }
  reg.connections.clear();
  for (const auto& connection : alive) connection->release();
  Worker::instance().shutdown();
}

}  // namespace detail

Connection::Connection(std::shared_ptr<detail::ConnectionState> state) : state_(std::move(state)) {}

Connection::Connection(Connection&& other) noexcept : state_(std::move(other.state_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // The connection held so far is released before the new one is taken; without the self check,
    // a self-move would release the connection it should keep.
    reset();
    state_ = std::move(other.state_);
  }
  return *this;
}

Connection::~Connection() { reset(); }

void Connection::reset() {
  if (!state_) return;
  // Emptying state_ before the release makes a second reset, such as the destructor's, do nothing.
  std::shared_ptr<detail::ConnectionState> state = std::move(state_);
  state->release();
}

SendResult Connection::send(MessageType type, std::string_view data) {
  return state_ ? state_->send(type, data) : SendResult::NotOpen;
}

CloseResult Connection::close(uint16_t code, std::string_view reason) {
  return state_ ? state_->close(code, reason) : CloseResult::NotOpen;
}

bool Connection::poll(Event& event) { return state_ ? state_->poll(event) : false; }

State Connection::state() const { return state_ ? state_->state() : State::Closed; }

Connection connect(Options options) { return detail::connect_with(std::move(options), nullptr); }

Connection connect(Options options, detail::TransportFactory factory) {
  return detail::connect_with(std::move(options), &factory);
}

bool is_available() { return detail::platform_transport_available(); }

}  // namespace skellan::ws
