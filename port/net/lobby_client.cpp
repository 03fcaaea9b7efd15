// The lobby client over the support library's WebSocket client.
#include "qstl/net/lobby_client.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "qstl/session/messages.h"

namespace qstl::net {
namespace {

// Carries one session attempt over one WebSocket. create_session or join_session encodes the first
// request, start opens the connection, and the request goes out once the socket reports that it is
// open. After that the work happens inside poll, which passes socket events through handle and
// on_message, checks the deadlines and hands over the queued LobbyEvents. The host role and state_
// decide which server messages the decoder accepts. lobby_url turns a server address into the
// WebSocket URL, and make_lobby_client builds a client only from an address that passed it.
constexpr std::int64_t kAnswerNs = 10'000'000'000;
constexpr std::int64_t kPingNs = 20'000'000'000;
// Three pings fit into this time: after a last message at second 0 they go out at about 20, 40 and
// 60 seconds, and the session is given up at 65.
constexpr std::int64_t kSilenceNs = 65'000'000'000;

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool is_quad_127(std::string_view host) {
  int groups = 0;
  int first = -1;
  std::size_t i = 0;
  while (true) {
    std::size_t digits = 0;
    int value = 0;
    // Stopping after four digits keeps value at 9999 or less however long the text is; the check
    // below then rejects the group.
    while (i < host.size() && host[i] >= '0' && host[i] <= '9' && digits < 4) {
      value = value * 10 + (host[i] - '0');
      ++digits;
      ++i;
    }
    if (digits == 0 || digits > 3 || value > 255) return false;
    if (groups == 0) first = value;
    ++groups;
    if (i == host.size()) return groups == 4 && first == 127;
    if (host[i] != '.' || groups == 4) return false;
    ++i;
  }
}

// The calls return no result: a dropped request is only logged, while a failed attempt or a lost
// session also becomes an event for poll.
class LobbyClientImpl final : public LobbyClient {
 public:
  // States only move forward and nothing leads out of closed, so even a rejected join code or a
  // leave before connecting uses the client up.
  enum class State : std::uint8_t { idle = 0, connecting = 1, requesting = 2, in_session = 3, closed = 4 };

  LobbyClientImpl(std::string name, std::string ws_url, bool plaintext, LobbyEnv env)
      : name_(std::move(name)), ws_url_(std::move(ws_url)), plaintext_(plaintext), env_(std::move(env)) {}

  ~LobbyClientImpl() override { close_connection(); }

  void create_session(const std::string& password, int max_members) override {
    if (state_ != State::idle) {
      logf("create_session ignored: the client was already used");
      return;
    }
    is_host_ = true;
    start(encode_create(name_, password, max_members));
  }

  void join_session(const std::string& code, const std::string& password, bool spectator) override {
    if (state_ != State::idle) {
      logf("join_session ignored: the client was already used");
      return;
    }
    is_host_ = false;
    std::string normal;
    // A malformed code fails without opening a connection; the failed event waits in queue_ for
    // the next poll.
    if (!normalize_join_code(code, normal)) {
      state_ = State::closed;
      fail("not_found", "That is not a valid join code.");
      return;
    }
    start(encode_join(join_code_text(normal), name_, password, spectator));
  }

  void signal(std::uint32_t to, const std::string& kind, const std::string& data) override {
    if (!is_signal_kind(kind) || data.size() > kMaxSignalData) {
      logf("signal dropped: bad kind or data over 4096 bytes");
      return;
    }
    send_message(encode_signal(to, kind, data), "signal");
  }

  void kick(std::uint32_t member, bool ban) override {
    if (!is_host_) {
      logf("kick dropped: only the host can kick");
      return;
    }
    send_message(encode_kick(member, ban), "kick");
  }

  void leave() override {
    // The leave message must go before the close, while state_ is still in_session, or
    // send_message would drop it. A leave queues no closed event.
    if (state_ == State::in_session) send_message(encode_leave(), "leave");
    close_connection();
    state_ = State::closed;
  }

  void poll(std::vector<LobbyEvent>& out) override {
    // The loop below tests state_ each time because handling one event can close the client, and
    // later socket events must then stay unhandled.
    skellan::ws::Event event;
    while (connection_ && state_ != State::closed && connection_.poll(event)) handle(event);
    // The clock is read after the events are handled, so messages that waited during a long gap
    // between polls renew last_receive_ before the deadlines are tested.
    const std::int64_t t = now();
    if (state_ == State::requesting && t - last_receive_ >= kAnswerNs) {
      fail_and_close("unreachable", "The server did not answer.");
    } else if (state_ == State::in_session) {
      if (t - last_ping_ >= kPingNs) {
        last_ping_ = t;
        connection_.send(skellan::ws::MessageType::Text, kPingMessage);
      }
      if (t - last_receive_ >= kSilenceNs) report_closed("connection_lost", "The server stopped answering.", "");
    }
    // Appends to out without clearing it, and also delivers events that were queued outside poll.
    for (LobbyEvent& e : queue_) out.push_back(std::move(e));
    queue_.clear();
  }

  bool connected() override {
    return state_ == State::in_session && connection_.state() == skellan::ws::State::Open;
  }

 private:
  // env_.now must count nanoseconds, as its values are compared with the constants above.
  std::int64_t now() const {
    if (env_.now) return env_.now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  // The format indices are 2 and 3 because the implicit this counts as argument 1. Text beyond 511
  // characters is cut.
  void logf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (env_.log) {
      env_.log(buffer);
    } else {
      std::fprintf(stderr, "qstl: lobby: %s\n", buffer);
      std::fflush(stderr);
    }
  }

  void start(std::string first) {
    // Held until handle sees Opened, which is when the request can be sent.
    first_ = std::move(first);
    skellan::ws::Options options;
    options.url = ws_url_;
    // poll has no deadline for the connecting state, so this option sets the limit for the
    // handshake.
    options.handshake_timeout_ms = 5000;
    options.close_timeout_ms = 5000;
    options.keepalive_interval_ms = 20000;
    options.max_message_bytes = 65536;
    options.max_queued_bytes = 16777216;
    options.max_pending_send_bytes = 4194304;
    options.allow_plaintext = plaintext_;
    connection_ = env_.connect ? env_.connect(std::move(options)) : skellan::ws::connect(std::move(options));
    state_ = State::connecting;
  }

  void close_connection() {
    if (connection_) connection_.close(1000, "");
  }

  void send_message(const std::string& text, const char* what) {
    if (state_ != State::in_session || !connection_) {
      logf("%s dropped: not connected to a session", what);
      return;
    }
    // Measured after encoding because JSON escapes make text grow: 4096 bytes of value 1 pass the
    // check in signal but become six characters each, 24576 in all, which is over the 16 KiB named
    // in the log line.
    if (text.size() > kMaxClientMessage) {
      logf("%s dropped: over 16 KiB as JSON", what);
      return;
    }
    if (connection_.send(skellan::ws::MessageType::Text, text) != skellan::ws::SendResult::Ok) {
      logf("%s dropped: the WebSocket refused it", what);
    }
  }

  void handle(skellan::ws::Event& event) {
    using skellan::ws::EventType;
    if (event.type == EventType::Opened) {
      if (state_ != State::connecting) return;
      state_ = State::requesting;
      // Both times must start here; left at 0 they could make the deadlines in poll due at once.
      last_ping_ = last_receive_ = now();
      if (connection_.send(skellan::ws::MessageType::Text, first_) != skellan::ws::SendResult::Ok) {
        fail_and_close("unreachable", "Could not send to the server.");
      }
      return;
    }
    if (event.type == EventType::Message) {
      // Every message counts as a sign of life, even one the decoder ignores.
      last_receive_ = now();
      if (state_ == State::requesting || state_ == State::in_session) on_message(event);
      return;
    }
    // An event that is neither Opened nor Message is taken as the end of the connection.
    if (state_ == State::connecting || state_ == State::requesting) {
      // 429 is the HTTP status for too many requests. The empty text makes fail use its default
      // wording.
      if (event.status == 429) {
        fail_and_close("rate_limited", "");
      } else {
        fail_and_close("unreachable",
                       event.message.empty() ? std::string() : "The server could not be reached (" + event.message + ").");
      }
    } else if (state_ == State::in_session) {
      // The text of an earlier fatal error is preferred to the socket's own message; either one
      // reaches only the log.
      report_closed("connection_lost", fatal_message_.empty() ? event.message : fatal_message_, "");
    }
  }

  void on_message(const skellan::ws::Event& event) {
    DecodeContext context;
    context.stage = state_ == State::in_session ? LobbyStage::in_session
                    : is_host_                  ? LobbyStage::sent_create
                                                : LobbyStage::sent_join;
    context.is_host = is_host_;
    context.self_id = own_id_;
    context.player_name = name_;
    ServerMessage m = decode_server_message(context, event.message_type == skellan::ws::MessageType::Binary,
                                            event.data);
    switch (m.kind) {
      case ServerMessage::Kind::ignored:
        return;
      case ServerMessage::Kind::protocol_error:
        protocol_error(m.problem);
        return;
      case ServerMessage::Kind::error:
        // Before the session starts an error ends the attempt. During it the error is only logged,
        // and a fatal one is kept to explain a later loss of the connection.
        if (state_ != State::in_session) {
          fail_and_close(canonical_error_code(m.error_code), m.message);
        } else {
          logf("server refused: %s (%s)", m.error_code.c_str(), session::escape_controls(m.message).c_str());
          if (m.fatal) fatal_message_ = m.message;
        }
        return;
      case ServerMessage::Kind::event:
        break;
    }
    LobbyEvent& e = m.event;
    if (e.type == LobbyEvent::Type::created || e.type == LobbyEvent::Type::joined) {
      own_id_ = e.self.member;
      state_ = State::in_session;
      // Logged before the move below, after which the strings in e can no longer be relied on.
      logf("%s session %s", m.type.c_str(), e.code.c_str());
      queue_.push_back(std::move(e));
    } else if (e.type == LobbyEvent::Type::closed) {
      report_closed(e.reason, "", "");
    } else {
      queue_.push_back(std::move(e));
    }
  }

  // Logs and queues but leaves state_ alone: join_session sets it beforehand, fail_and_close
  // afterwards.
  void fail(const std::string& code, const std::string& text) {
    LobbyEvent e;
    e.type = LobbyEvent::Type::failed;
    e.error = code;
    e.reason = text.empty() ? default_failure_text(code) : text;
    logf("failed: %s (%s)", code.c_str(), session::escape_controls(e.reason).c_str());
    queue_.push_back(std::move(e));
  }

  void fail_and_close(const std::string& code, const std::string& text) {
    fail(code, text);
    state_ = State::closed;
    close_connection();
  }

  // detail goes only to the log; the event carries reason and error.
  void report_closed(const std::string& reason, const std::string& detail, const std::string& error) {
    const std::string shown = detail.empty() ? std::string() : " (" + session::escape_controls(detail) + ")";
    logf("closed: %s%s", reason.c_str(), shown.c_str());
    LobbyEvent e;
    e.type = LobbyEvent::Type::closed;
    e.reason = reason;
    e.error = error;
    queue_.push_back(std::move(e));
    state_ = State::closed;
    close_connection();
  }

  void protocol_error(const std::string& text) {
    logf("protocol error: %s", text.c_str());
    // The same fault ends a running session with a closed event but a pending attempt with a
    // failed one.
    if (state_ == State::in_session) {
      report_closed("connection_lost", "The server sent something unexpected.", "protocol");
    } else {
      fail_and_close("protocol", "The server sent something unexpected.");
    }
  }

  std::string name_;
  std::string ws_url_;
  bool plaintext_;
  LobbyEnv env_;
  skellan::ws::Connection connection_;
  State state_ = State::idle;
  bool is_host_ = false;
  std::uint32_t own_id_ = 0;
  std::string first_;
  std::string fatal_message_;
  std::int64_t last_ping_ = 0;
  std::int64_t last_receive_ = 0;
  std::vector<LobbyEvent> queue_;
};

}  // namespace

LobbyClient::~LobbyClient() = default;

bool is_valid_port(std::string_view text) {
  // At most five digits keep value at 99999 or less, so it cannot overflow; "0" and "65536" fail
  // the range check.
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

// Expects an IPv6 address without its brackets, as lobby_url passes it. Only the spelling is
// compared; no name is looked up.
bool is_loopback_host(std::string_view host) {
  const std::string h = lower(host);
  return h == "localhost" || h == "::1" || h == "0:0:0:0:0:0:0:1" || is_quad_127(h);
}

bool lobby_url(const std::string& server_url, bool allow_plaintext, LobbyUrl& out, std::string& error) {
  const std::size_t sep = server_url.find("://");
  const std::string scheme = sep == std::string::npos ? std::string() : lower(server_url.substr(0, sep));
  const bool encrypted = scheme == "https" || scheme == "wss";
  if (sep == std::string::npos || (!encrypted && scheme != "http" && scheme != "ws")) {
    error = "The server URL must start with https:// (or http:// for a server on this computer).";
    return false;
  }
  const std::string rest = server_url.substr(sep + 3);
  bool valid = !rest.empty() && rest.size() <= 512;
  for (unsigned char c : rest) {
    if (c < 33 || c > 126 || c == '#' || c == '?' || c == '@' || c == '\\') valid = false;
  }
  if (!valid) {
    error = "The server URL is not valid.";
    return false;
  }
  const std::size_t slash = rest.find('/');
  const std::string authority = rest.substr(0, slash);
  // Trailing slashes are dropped below so that the suffix test works: "localhost:8080/lobby/"
  // after http gives the path "/lobby" and ends as "/lobby/v1/ws".
  std::string path = slash == std::string::npos ? std::string() : rest.substr(slash);
  while (!path.empty() && path.back() == '/') path.pop_back();
  std::string host;
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) {
      error = "The server URL is not valid.";
      return false;
    }
    host = authority.substr(1, close - 1);
    const std::string after = authority.substr(close + 1);
    if (!after.empty() && (after[0] != ':' || !is_valid_port(after.substr(1)))) {
      error = "The server URL has a bad port.";
      return false;
    }
  } else {
    // An IPv6 address without brackets is refused here: "::1" splits at its first colon and leaves
    // ":1", which is no port.
    const std::size_t colon = authority.find(':');
    host = authority.substr(0, colon);
    if (colon != std::string::npos && !is_valid_port(authority.substr(colon + 1))) {
      error = "The server URL has a bad port.";
      return false;
    }
  }
  if (host.empty()) {
    error = "The server URL has no host.";
    return false;
  }
  // Both flags are set before the refusal below, so they may be filled in even when the result is
  // false; ws_url is written only on success.
  out.plaintext = !encrypted;
  out.loopback = is_loopback_host(host);
  if (out.plaintext && !out.loopback && !allow_plaintext) {
    error =
        "Unencrypted (http://) servers are only allowed on this computer (127.0.0.1, ::1 or localhost); use "
        "https://.";
    return false;
  }
  const bool has_suffix = path.size() >= 6 && path.compare(path.size() - 6, 6, "/v1/ws") == 0;
  out.ws_url = (out.plaintext ? "ws://" : "wss://") + authority + path + (has_suffix ? "" : "/v1/ws");
  return true;
}

std::unique_ptr<LobbyClient> make_lobby_client(const LobbyOptions& options, std::string& error, LobbyEnv env) {
  LobbyUrl url;
  if (!lobby_url(options.server_url, options.allow_plaintext, url, error)) return nullptr;
  error.clear();
  // Reached with a remote unencrypted address only when allow_plaintext let it through.
  if (url.plaintext && !url.loopback) {
    const std::string line =
        "warning: the lobby server " + url.ws_url +
        " is not encrypted: the password, member secrets, relay token and TURN credentials travel in the clear";
    if (env.log) {
      env.log(line);
    } else {
      std::fprintf(stderr, "qstl: lobby: %s\n", line.c_str());
    }
  }
  // env is moved away here, so the warning above has to use it first. No connection is opened
  // until create_session or join_session.
  return std::make_unique<LobbyClientImpl>(options.name, url.ws_url, url.plaintext, std::move(env));
}

}  // namespace qstl::net
