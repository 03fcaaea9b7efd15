// File: qstl/net/lobby_client.h
//
// The lobby client: one WebSocket connection of the support library to the
// lobby server's "/v1/ws", one attempt to create or join a session, the
// protocol's timers (10 s for the answer, a ping every 20 s, 65 s of
// silence in the session), signals and kicks, and every way an attempt can
// end turned into exactly one failed or closed event. A client never
// reconnects: once its attempt has ended it stays closed.
//
// Threads: made on the thread that starts the session, then used only on
// the session's network worker; no lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qstl/net/lobby_protocol.h"
#include "skellan/websocket/websocket.h"

namespace qstl::net {

struct LobbyOptions {
  std::string server_url;
  bool allow_plaintext = false;  // an unencrypted server that is not on this computer
  std::string name;
};

class LobbyClient {
 public:
  virtual ~LobbyClient();
  virtual void create_session(const std::string& password, int max_members) = 0;
  virtual void join_session(const std::string& code, const std::string& password, bool spectator) = 0;
  virtual void signal(std::uint32_t to, const std::string& kind, const std::string& data) = 0;
  virtual void kick(std::uint32_t member, bool ban) = 0;
  virtual void leave() = 0;
  // Appends the events that arose, oldest first; never blocks.
  virtual void poll(std::vector<LobbyEvent>& out) = 0;
  virtual bool connected() = 0;
};

// What a client reads of its surroundings; empty members take the real
// ones (the monotonic clock, `skellan::ws::connect`, standard error).
struct LobbyEnv {
  std::function<std::int64_t()> now;
  std::function<skellan::ws::Connection(skellan::ws::Options)> connect;
  std::function<void(const std::string&)> log;  // one line without prefix
};

// Null with one of the URL messages in `error` for a server URL that
// cannot be used.
std::unique_ptr<LobbyClient> make_lobby_client(const LobbyOptions& options, std::string& error, LobbyEnv env = {});

// The URL check and rewrite alone: the WebSocket URL, whether it is
// unencrypted and whether its host is this computer.
struct LobbyUrl {
  std::string ws_url;
  bool plaintext = false;
  bool loopback = false;
};
bool lobby_url(const std::string& server_url, bool allow_plaintext, LobbyUrl& out, std::string& error);

// "localhost", "::1", "0:0:0:0:0:0:0:1" (any case) or a dotted quad 127.x.
bool is_loopback_host(std::string_view host);
// 1 to 5 digits with a value from 1 to 65535.
bool is_valid_port(std::string_view text);

}  // namespace qstl::net
