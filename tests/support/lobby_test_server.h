// A lobby server for tests: plain WebSocket on 127.0.0.1 at a free port,
// speaking the server side of the lobby protocol (create, join, signals
// between members, kicks, leave, ping) with one session of a fixed code,
// and faults a test can ask for: silence, an upgrade refused with HTTP 429,
// a malformed answer, and closing the lobby with a reason. It runs on
// threads of its own and stops when destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

class LobbyTestServer {
 public:
  enum class Fault { none, silent, refuse_429, malformed };
  // A create or join request as the server received it.
  struct Request {
    std::string type;  // "create" or "join"
    std::string code;  // join only
    std::string password;
  };

  explicit LobbyTestServer(std::string code = "ABCD-EFGH");
  ~LobbyTestServer();
  LobbyTestServer(const LobbyTestServer&) = delete;
  LobbyTestServer& operator=(const LobbyTestServer&) = delete;

  std::uint16_t port() const;
  // "http://127.0.0.1:PORT".
  std::string url() const;
  // Applies to connections accepted from now on.
  void set_fault(Fault fault);
  // Off: a member whose connection ends leaves without a member_left
  // message, as when a server has not noticed yet.
  void set_announce_leaves(bool announce);
  // Sends every member "closed" with the reason and closes their
  // connections.
  void close_lobby(const std::string& reason);
  // How many members are in the session now (the host included).
  int members() const;
  // Every create and join request so far, in the order they came.
  std::vector<Request> requests() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace test_support
