// The endpoint: fragments, routing of transport events and game commands,
// and the event ring's overflow queue.
#include "qstl/session/endpoint.h"

#include <chrono>

#include "qstl/session/messages.h"

namespace qstl::session {

CoreEnv::~CoreEnv() = default;
MatchSide::~MatchSide() = default;

// Without a shared state the endpoint uses its embedded one, so shared_ is never null.
Endpoint::Endpoint(net::Transport* transport, Hooks hooks, SharedState* shared)
    : transport_(transport), hooks_(std::move(hooks)), shared_(shared != nullptr ? shared : &embedded_) {}

Endpoint::~Endpoint() = default;

void Endpoint::set_host(std::unique_ptr<MatchSide> host) { host_ = std::move(host); }
void Endpoint::set_guest(std::unique_ptr<MatchSide> guest) { guest_ = std::move(guest); }

std::int64_t Endpoint::now() {
  if (hooks_.now) return hooks_.now();
  return static_cast<std::int64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Sends short or unreliable messages whole and cuts long reliable ones into pieces that
// handle_data() joins at the other end. The transport's second argument is the unreliable flag,
// hence the inversion. For a cut message, true means that the transport took every piece.
bool Endpoint::send_message(std::uint32_t peer, bool reliable, const std::vector<std::uint8_t>& bytes,
                            bool flush) {
  if (transport_ == nullptr || peer == 0) return false;
  if (reliable && bytes.size() > kFragmentThreshold) {
    if (bytes.size() > kFragmentPayload * kMaxFragments) {
      log("a control message of " + std::to_string(bytes.size()) + " bytes is too long to send");
      return false;
    }
    // Rounds up, so a remainder gets a shorter last piece.
    const std::size_t count = (bytes.size() + kFragmentPayload - 1) / kFragmentPayload;
    bool all = true;
    std::vector<std::uint8_t> piece;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t begin = i * kFragmentPayload;
      const std::size_t size = std::min(kFragmentPayload, bytes.size() - begin);
      piece.clear();
      encode_fragment(piece, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(count), bytes.data() + begin,
                      size);
      // Flushing with the last piece alone lets the transport gather the earlier ones.
      const bool last = i + 1 == count;
      // The send stands left of the && so that the remaining pieces are still offered after one
      // has failed.
      all = transport_->send(peer, false, piece.data(), piece.size(), flush && last) && all;
    }
    return all;
  }
  return transport_->send(peer, !reliable, bytes.data(), bytes.size(), flush);
}

std::uint32_t Endpoint::connect(const std::string& address, std::int32_t tag) {
  if (transport_ == nullptr) return 0;
  const std::uint32_t peer = transport_->connect(address, tag);
  add_own_attempt(peer);
  return peer;
}

void Endpoint::add_own_attempt(std::uint32_t peer) {
  if (peer != 0) own_attempts_.insert(peer);
}

bool Endpoint::is_own_attempt(std::uint32_t peer) { return peer != 0 && own_attempts_.count(peer) != 0; }

void Endpoint::disconnect(std::uint32_t peer, std::uint32_t reason) {
  if (transport_ != nullptr && peer != 0) transport_->disconnect(peer, reason);
}

// An event leaves the queue only after the ring has taken it, so a full ring loses nothing and the
// order holds.
void Endpoint::move_overflow() {
  while (!overflow_.empty() && shared_->events.push(overflow_.front())) overflow_.pop_front();
}

void Endpoint::queue_event(const GameEvent& event) {
  move_overflow();
  // While older events wait, a new one must queue behind them even if the ring has room again, or
  // it would overtake them.
  if (overflow_.empty() && shared_->events.push(event)) return;
  overflow_.push_back(event);
  if (overflow_.size() >= kOverflowHighWater && !overflow_logged_) {
    // The queue stays unbounded so that no record is lost; a game thread
    // that stopped reading shows here once.
    overflow_logged_ = true;
    log("warning: " + std::to_string(overflow_.size()) + " game events wait beyond the full event ring");
  }
}

void Endpoint::note(const CoreNote& note) {
  if (hooks_.note) hooks_.note(note);
}

std::int64_t Endpoint::clock_offset() { return hooks_.clock_offset ? hooks_.clock_offset() : offset_; }

void Endpoint::set_clock_offset(std::int64_t ns) {
  if (hooks_.set_clock_offset) {
    hooks_.set_clock_offset(ns);
  } else {
    offset_ = ns;
  }
}

// False tells the caller that no hook exists and no step was made.
bool Endpoint::phase_step(std::int32_t ticks) {
  if (!hooks_.phase_step) return false;
  hooks_.phase_step(ticks);
  return true;
}

void Endpoint::log(const std::string& line) {
  if (hooks_.log) hooks_.log(line);
}

void Endpoint::hand_on(std::uint32_t peer, const std::uint8_t* data, std::size_t size, std::int64_t receive_time,
                       std::int64_t now) {
  if (MatchSide* s = side()) s->on_datagram(peer, data, size, receive_time, now);
}

// Passes ordinary data straight to the active side and collects reliable fragments per peer until
// a message is complete. Fragments that fail a check go on as they came, so the side still sees
// them.
void Endpoint::handle_data(net::Event& e, std::int64_t now) {
  // Zero means that the transport gave no arrival time.
  const std::int64_t receive_time = e.time != 0 ? e.time : now;
  const std::vector<std::uint8_t>& d = e.data;
  // The size test must come before the reads of d[0] and d[2].
  const bool fragment = !e.unreliable && d.size() >= kHeaderSize && d[0] == kMessageMagic &&
                        d[2] == static_cast<std::uint8_t>(MsgType::FRAGMENT);
  if (!fragment) {
    hand_on(e.peer, d.data(), d.size(), receive_time, now);
    return;
  }
  if (validate_message(d.data(), d.size()) != DecodeResult::ok) {
    reassembly_.erase(e.peer);
    hand_on(e.peer, d.data(), d.size(), receive_time, now);
    return;
  }
  const std::size_t index = d[8];
  const std::size_t count = d[9];
  // Creates an empty entry for a new peer. If its first fragment has index 2, that fails to match
  // 0 pieces below and the entry is removed again.
  Partial& partial = reassembly_[e.peer];
  // Index 0 starts afresh and discards any unfinished message from the same peer.
  if (index == 0) partial = Partial{};
  // The number of pieces held is also the next index expected, so a gap or a repeat ends the
  // collection.
  if (index != partial.pieces) {
    reassembly_.erase(e.peer);
    hand_on(e.peer, d.data(), d.size(), receive_time, now);
    return;
  }
  partial.bytes.insert(partial.bytes.end(), d.begin() + kFragmentHeaderSize, d.end());
  ++partial.pieces;
  if (partial.pieces < count) return;
  // Moved out before the erase, which destroys the entry that partial refers to.
  const std::vector<std::uint8_t> joined = std::move(partial.bytes);
  reassembly_.erase(e.peer);
  hand_on(e.peer, joined.data(), joined.size(), receive_time, now);
}

// The event hook sees each event before the side does, and gets it by reference, so changes it
// makes carry through.
void Endpoint::handle(net::Event& e, std::int64_t now) {
  if (hooks_.event) hooks_.event(e);
  switch (e.kind) {
    case net::Event::Kind::connected:
      if (host_) {
        net::PeerInfo info;
        const bool known = transport_ != nullptr && transport_->peer_info(e.peer, info);
        host_->on_connected(e.peer, e.tag, now, known ? info.description : std::string());
      } else if (guest_) {
        guest_->on_connected(e.peer, e.tag, now, std::string());
      }
      break;
    case net::Event::Kind::disconnected:
      // Pieces from a lost connection must not be joined to data that arrives later under the same
      // peer number.
      reassembly_.erase(e.peer);
      if (MatchSide* s = side()) s->on_disconnected(e.peer, e.text, now);
      break;
    case net::Event::Kind::data:
      handle_data(e, now);
      break;
    default:
      break;
  }
}

void Endpoint::service(std::uint32_t timeout_us) {
  if (transport_ != nullptr) {
    scratch_.clear();
    transport_->poll(timeout_us, scratch_);
    // The time is read anew for each event, since handling the earlier ones takes time.
    for (net::Event& e : scratch_) handle(e, now());
  }
  flush_commands();
}

// Runs once per service() call, with or without a transport. Commands go first, then a leave
// request, then the side's own work, all with the same time; the second move_overflow() hands over
// events that could not enter the ring meanwhile.
void Endpoint::flush_commands() {
  const std::int64_t t = now();
  move_overflow();
  SessionCommand command;
  // With no side set, commands are still taken from the ring and dropped.
  while (shared_->commands.pop(command)) {
    if (MatchSide* s = side()) s->on_command(command, t);
  }
  // The exchange reads and clears in one step, so a request from another thread is acted on once
  // and none set in between is wiped. It needs no slot in the command ring, so a full ring cannot
  // hold it up.
  if (const std::uint8_t reason = shared_->leave_request.exchange(0); reason != 0) {
    if (MatchSide* s = side()) {
      SessionCommand leave;
      leave.kind = CommandKind::leave;
      leave.b = reason;
      s->on_command(leave, t);
    }
  }
  if (MatchSide* s = side()) s->service(t);
  move_overflow();
}

}  // namespace qstl::session
