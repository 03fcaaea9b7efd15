// The online session's reactions to lobby events and to the session core's
// notes and transport events, all on the network worker.
#include <cstdio>
#include <filesystem>

#include "qstl/net/online_session.h"
#include "qstl/net/peer_links.h"
#include "qstl/net/udp_transport.h"
#include "qstl/os/retrace.h"
#include "qstl/runtime/frame.h"
#include "qstl/session/guest.h"
#include "qstl/session/host.h"

namespace qstl::session {
namespace {

// Falls back to the text as received when normalize_join_code refuses it, so the session still has
// a code to show, log and write to the code file.
std::string stored_code(const std::string& received) {
  std::string code;
  return net::normalize_join_code(received, code) ? code : received;
}

}  // namespace

// make_endpoint passes real_clock as true for the joining role only. A host or bots session keeps
// a clock offset of zero and never touches the process-wide retrace offset or the input delay. The
// lambdas capture this, so the endpoint must not outlive the session; the destructor resets it for
// that reason.
Endpoint::Hooks Session::hooks(bool real_clock) {
  Endpoint::Hooks h;
  h.log = [this](const std::string& line) { log(line); };
  if (real_clock) {
    h.clock_offset = [] { return qstl::os::retrace_offset_ns(); };
    h.set_clock_offset = [](std::int64_t ns) { qstl::os::set_retrace_offset_ns(ns); };
    h.phase_step = [](std::int32_t ticks) { qstl::frame::adjust_input_delay(ticks); };
  } else {
    h.clock_offset = [] { return std::int64_t{0}; };
    h.set_clock_offset = [](std::int64_t) {};
  }
  h.note = [this](const CoreNote& note) { on_note(note); };
  h.event = [this](const net::Event& event) { on_net_event(event); };
  return h;
}

// Replaces the transport and everything built on it. On failure transport_ is null, error holds
// the factory's text and the caller must not go on to make_endpoint or make_links, which need the
// new transport.
bool Session::open_transport(const std::vector<net::IceServer>& ice, bool is_host, std::string& error) {
  net::TransportOptions options;
  options.is_host = is_host;
  options.peer_slots = is_host ? 8 : 2;
  options.bind_address = config_.net_bind.empty() ? "0.0.0.0" : config_.net_bind;
  options.port = 0;
  options.impair = impair_;
  options.ice_servers = ice;
  options.ice_relay_only = config_.ice_relay_only;
  options.peer_timeout_min_ms = 5000;
  options.peer_timeout_max_ms = 10000;
  // The endpoint and links refer to the old transport: they go first.
  links_.reset();
  endpoint_.reset();
  // stop_worker loads this pointer to wake a waiting worker, so it is cleared before the transport
  // it names is destroyed and set again once the replacement exists.
  wake_target_.store(nullptr);
  transport_.reset();
  transport_ = env_.make_transport ? env_.make_transport(options, error)
                                   : net::create_udp_transport(options, error);
  wake_target_.store(transport_.get());
  return transport_ != nullptr;
}

// Needs an open transport, since it is dereferenced here, and a member_id_ that is already set.
// The callbacks test lobby_ and endpoint_ at call time, so a signal or an own attempt that comes
// while either is absent is dropped.
void Session::make_links(bool is_host, const net::LobbyEvent& event) {
  auto signal = [this](std::uint32_t member, const std::string& kind, const std::string& data) {
    if (lobby_) lobby_->signal(member, kind, data);
  };
  auto own = [this](std::uint32_t peer) {
    if (endpoint_) endpoint_->add_own_attempt(peer);
  };
  links_ = std::make_unique<PeerLinks>(*transport_, config_.net_mode, is_host, member_id_, signal,
                                       [this](const std::string& line) { log(line); }, own);
  links_->set_grants(event.ice, event.relay);
}

// Writes to a temporary name first and renames it into place, so a program polling for the code
// file never reads half a code. Failures are silent: the session runs on without the file.
void Session::write_code_file() {
  if (config_.code_file.empty()) return;
  const std::string temporary = config_.code_file + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "w");
  if (file == nullptr) return;
  const std::string text = session_code_text() + "\n";
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // The close is checked as well as the write because stdio buffers the text, and a full disk may
  // show up only when the buffer is flushed.
  const bool closed = std::fclose(file) == 0;
  std::error_code ignored;
  if (!written || !closed) {
    std::filesystem::remove(temporary, ignored);
    return;
  }
  std::filesystem::rename(temporary, config_.code_file, ignored);
}

// Runs on the worker, called by run for each polled event. The created and joined branches build
// in a fixed order: code and member identity, transport, endpoint, links. Each step reads what the
// one before it stored.
void Session::on_lobby(const net::LobbyEvent& event) {
  using Type = net::LobbyEvent::Type;
  const std::int64_t t = now();
  switch (event.type) {
    case Type::created: {
      set_code(stored_code(event.code));
      log(format_text("lobby created code=%s server=%s", session_code_text().c_str(), server_.c_str()));
      write_code_file();
      member_id_ = 0;
      std::string error;
      if (!open_transport(event.ice, true, error)) {
        end_with(7, "transport", error, 9);
        return;
      }
      make_endpoint(transport_.get());
      make_links(true, event);
      links_->register_relay();
      // Taken only now because set_code and session_code_text above lock the same mutex
      // themselves.
      std::lock_guard lock(lock_);
      dirty_ = true;
      phase_ = in_lobby;
      return;
    }
    case Type::joined: {
      set_code(stored_code(event.code));
      // Both values must be stored before make_endpoint, which copies them into the guest's
      // configuration. The phase stays at connecting here; a core note of kind 4 later moves it to
      // in_lobby.
      member_id_ = event.self.member;
      member_secret_ = event.self.secret;
      log(format_text("lobby joined code=%s member=%u server=%s", session_code_text().c_str(), member_id_,
                      server_.c_str()));
      std::string error;
      if (!open_transport(event.ice, false, error)) {
        end_with(7, "transport", error, 9);
        return;
      }
      make_endpoint(transport_.get());
      make_links(false, event);
      links_->start(t);
      return;
    }
    case Type::failed:
      // Only "unreachable" ends with kind 7; every other lobby error is kind 6. The exit code is 9
      // either way, because the override wins over the kind's own code.
      end_with(event.error == "unreachable" ? 7 : 6, event.error, lobby_failure_text(event.error), 9);
      return;
    case Type::member_joined:
      // Without a host side there is no roster to update, so a guest ignores this event and the
      // one for a member leaving.
      if (Host* host = host_side()) {
        host->member_joined(event.member.member, event.member.name, event.member.spectator, event.member.secret, t);
        if (links_) links_->offer_direct(event.member.member);
      }
      return;
    case Type::member_left:
      if (Host* host = host_side()) {
        // Kicked and banned both become 3 and a timeout becomes 2; an unknown or empty reason
        // counts as an ordinary departure, 1.
        const std::uint8_t reason = event.reason == "kicked" || event.reason == "banned" ? 3
                                    : event.reason == "timeout"                          ? 2
                                                                                         : 1;
        host->member_left(event.member.member, reason, t);
        if (links_) links_->forget_member(event.member.member);
      }
      return;
    case Type::signal:
      if (links_) links_->on_signal(event.from, event.kind, event.data, t);
      return;
    case Type::closed: {
      // A host needs the lobby only until the match starts. After that the close is merely logged;
      // before it, the session ends with kind 7.
      if (Host* host = host_side()) {
        if (host->started()) {
          log("lobby closed (" + event.reason + "); the game goes on");
        } else {
          end_with(7, event.reason, "The lobby server closed the lobby.", 9);
        }
        return;
      }
      Guest* guest = guest_side();
      // guest is null if the lobby closes before the joined event built an endpoint. That counts
      // as not started, so the session ends instead of waiting for a match.
      const bool started = guest != nullptr && guest->started();
      if (event.reason == "host_left") {
        if (started) {
          log("lobby closed (host_left); the match goes on while the host's connection is alive");
          guest->on_lobby_host_left(t);
        } else {
          end_with(2, event.reason, "The host closed the lobby.", 8);
        }
      } else if (event.reason == "kicked" || event.reason == "banned") {
        end_with(3, event.reason, "The host removed you from the game.", 8);
      } else if (started) {
        log("lobby connection closed (" + event.reason + "); the game goes on");
      } else {
        end_with(7, event.reason, "Lost the connection to the lobby server.", 9);
      }
      return;
    }
  }
}

void Session::add_notice(std::int32_t level, const std::string& title, const std::string& text) {
  std::lock_guard lock(lock_);
  // While 32 notices are waiting, newer ones are dropped and the older ones kept, so the queue
  // cannot grow without bound.
  if (notices_.size() < 32) notices_.push_back(online::Notice{level, title, text});
}

// Each case limits its lock to its own braces, and add_notice releases lock_ before returning,
// because the lock after the switch takes the same mutex again.
void Session::on_note(const CoreNote& note) {
  switch (note.kind) {
    case 1: {
      std::lock_guard lock(lock_);
      phase_ = starting;
      break;
    }
    case 2: {
      // The one place here that holds both locks. Keep this order, shared_.lock outside and lock_
      // inside: nesting them the other way round elsewhere could deadlock the two threads.
      std::lock_guard shared_lock(shared_.lock);
      std::lock_guard lock(lock_);
      phase_ = ended_phase;
      end_message_ = shared_.end.message;
      end_kind_ = static_cast<std::uint32_t>(shared_.end.code);
      end_tick_ = shared_.end.tick;
      break;
    }
    case 3:
      add_notice(static_cast<std::int32_t>(note.value), note.title, note.text);
      break;
    case 4: {
      std::lock_guard lock(lock_);
      // Moves forward from connecting only, so a late note cannot pull a starting, running or
      // ended session back to the lobby.
      if (phase_ == connecting) phase_ = in_lobby;
      break;
    }
    default:
      break;
  }
  std::lock_guard lock(lock_);
  dirty_ = true;
}

void Session::on_net_event(const net::Event& event) {
  // The links see the event first, so that link_kind below answers with this connection already
  // taken into account.
  if (links_) links_->on_transport_event(event, now());
  if (event.kind != net::Event::Kind::connected) return;
  Host* host = host_side();
  if (host == nullptr) return;
  if (links_) host->set_link(event.tag, links_->link_kind(event.peer));
  // A bots session has no links_, since net_init never calls make_links, so the link kind is set
  // here as 5 instead.
  if (bots_) {
    log(format_text("peer %u connected link=direct remote=mem:bot%u", event.tag, event.tag));
    host->set_link(event.tag, 5);
  }
}

}  // namespace qstl::session
