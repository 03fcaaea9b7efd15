// The test lobby server over Boost.Beast: one thread accepts, one thread
// per connection reads and writes that connection's stream (so no stream is
// touched by two threads); messages for a connection wait in its queue.
#include "support/lobby_test_server.h"

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

namespace test_support {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using nlohmann::json;

// What the thread serving a client shares with the threads serving other clients. Other threads
// append to `outbox`, and the serving thread alone pops it and touches the stream. `member` and
// `joined` are read and written with State::mutex held, not this mutex. Where both locks are
// needed, State::mutex is taken first.
struct Connection {
  std::mutex mutex;
  std::deque<std::string> outbox;  // GUARDED_BY(mutex)
  bool closing = false;            // GUARDED_BY(mutex)
  std::uint32_t member = 0;
  bool joined = false;
};

}  // namespace

// Held by shared_ptr from the server object, the accept thread and every connection thread, so it
// outlives whichever ends last. `io` is never run: the acceptor and accepted sockets use it for
// blocking calls, and each connection does its asynchronous work on its own loop.
struct LobbyTestServer::State {
  std::string code;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::uint16_t port = 0;
  std::atomic<bool> stopping{false};
  std::atomic<Fault> fault{Fault::none};
  std::atomic<bool> announce_leaves{true};
  std::thread accept_thread;
  mutable std::mutex mutex;
  std::vector<std::thread> threads;                          // GUARDED_BY(mutex)
  std::map<std::uint32_t, std::shared_ptr<Connection>> members;  // GUARDED_BY(mutex)
  // The host is member 0; guests get 5, 6, 7 and so on. A number is not reused after its member
  // leaves.
  std::uint32_t next_member = 5;                             // GUARDED_BY(mutex)
  std::map<std::uint32_t, std::string> names;                // GUARDED_BY(mutex)
  std::map<std::uint32_t, bool> spectators;                  // GUARDED_BY(mutex)
  std::vector<Request> requests;                             // GUARDED_BY(mutex)

  static std::string secret_of(std::uint32_t member) {
    char text[17];
    // Sixteen hex digits and the terminator fill the 17 bytes exactly. The result depends on the
    // member number alone, so the "auth" sent to the host equals the "secret" sent to that guest.
    std::snprintf(text, sizeof text, "%016x", member * 0x1111u + 0xABCDu);
    return text;
  }

  // Needs `mutex` held, since it reads `members`. It just queues the text; the receiver's own
  // thread writes it. A message to an unknown member is dropped without an answer.
  void send_to(std::uint32_t member, const std::string& text) {
    const auto it = members.find(member);
    if (it == members.end()) return;
    std::lock_guard lock(it->second->mutex);
    it->second->outbox.push_back(text);
  }

  // One message from a member; `mutex` held.
  void handle(Connection& c, const json& m, const std::string& type) {
    // Answered ahead of the fault check, so a silent server still replies to pings.
    if (type == "ping") {
      std::lock_guard lock(c.mutex);
      c.outbox.push_back(R"({"t":"pong"})");
      return;
    }
    // Recorded before the fault check and before the joined test, so requests() also lists
    // attempts that got no answer or were turned down.
    if (type == "create" || type == "join") {
      requests.push_back({type, type == "join" ? m.value("code", std::string()) : std::string(),
                          m.value("password", std::string())});
    }
    if (fault.load() == Fault::silent) return;
    if (type == "create" && !c.joined) {
      if (fault.load() == Fault::malformed) {
        std::lock_guard lock(c.mutex);
        // Leaves out session, member and secret. The connection stays unjoined, so it is not
        // registered and may send create again.
        c.outbox.push_back(R"({"t":"created","code":"abcd-efgh"})");
        return;
      }
      c.member = 0;
      c.joined = true;
      names[0] = m.value("name", std::string("host"));
      spectators[0] = false;
      json out = {{"t", "created"}, {"code", code}, {"session", "s_test"}, {"member", 0}, {"secret", secret_of(0)}};
      std::lock_guard lock(c.mutex);
      c.outbox.push_back(out.dump());
      return;
    }
    if (type == "join" && !c.joined) {
      // Without a registered host there is no session, so even the right code gets "not_found".
      // The connection stays open and can try again.
      if (members.count(0) == 0 || m.value("code", std::string()) != code) {
        json out = {{"t", "error"}, {"code", "not_found"}, {"msg", "no such session"}};
        std::lock_guard lock(c.mutex);
        c.outbox.push_back(out.dump());
        return;
      }
      const std::uint32_t id = next_member++;
      c.member = id;
      c.joined = true;
      // Stored before the list is built, so the newcomer finds itself in "members": the first
      // guest, number 5, sees entries 0 and 5.
      names[id] = m.value("name", std::string("guest"));
      spectators[id] = m.value("spectator", false);
      json list = json::array();
      for (const auto& [member, name] : names) {
        list.push_back({{"member", member}, {"name", name}, {"spectator", spectators[member]}});
      }
      json out = {{"t", "joined"}, {"code", code},  {"session", "s_test"}, {"member", id},
                  {"host", 0},     {"members", list}, {"secret", secret_of(id)}};
      {
        // The inner scope drops this lock before send_to takes the host's, so two connection locks
        // are not held together.
        std::lock_guard lock(c.mutex);
        c.outbox.push_back(out.dump());
      }
      json note = {{"t", "member_joined"}, {"member", id}, {"name", names[id]},
                   {"spectator", spectators[id]}, {"auth", secret_of(id)}};
      // Just the host hears of a newcomer, whereas member_left goes to every remaining member.
      send_to(0, note.dump());
      return;
    }
    if (type == "signal" && c.joined) {
      // A signal without "to" goes to the host. "from" is taken from the connection, not from the
      // message. A field of the wrong type makes value() throw, which ends this connection through
      // the catch in serve().
      const std::uint32_t to = m.value("to", 0u);
      json out = {{"t", "signal"}, {"from", c.member}, {"kind", m.value("kind", "")}, {"data", m.value("data", "")}};
      send_to(to, out.dump());
      return;
    }
    if (type == "leave" && c.joined) leave(c, "left");
  }

  // `mutex` held.
  void leave(Connection& c, const char* reason) {
    // Makes a second call harmless: a client that sends "leave" and then disconnects is announced
    // once.
    if (!c.joined) return;
    c.joined = false;
    // Removed before the loop below, so the leaver gets no notice about itself. The removal
    // happens even when announcements are off.
    members.erase(c.member);
    names.erase(c.member);
    if (!announce_leaves.load()) return;
    const json out = {{"t", "member_left"}, {"member", c.member}, {"reason", reason}};
    for (auto& [member, other] : members) {
      std::lock_guard lock(other->mutex);
      other->outbox.push_back(out.dump());
    }
  }

  // Serves one connection on this thread: the handshake, then reads and
  // writes through the connection's own event loop.
  void serve(tcp::socket socket) {
    auto c = std::make_shared<Connection>();
    try {
      beast::flat_buffer buffer;
      http::request<http::string_body> request;
      // The upgrade request is read as plain HTTP first, so that it can be refused with a 429
      // before any WebSocket exists; accept() below then takes the parsed request.
      http::read(socket, buffer, request);
      if (fault.load() == Fault::refuse_429) {
        http::response<http::string_body> busy{http::status::too_many_requests, request.version()};
        busy.body() = "busy";
        busy.prepare_payload();
        http::write(socket, busy);
        return;
      }
      asio::io_context loop;
      websocket::stream<tcp::socket> ws{loop};
      // Read before release(), which leaves `socket` without a descriptor to ask. The descriptor
      // is then rebound to `loop`, which this thread runs.
      const tcp protocol = socket.local_endpoint().protocol();
      ws.next_layer() = tcp::socket(loop, protocol, socket.release());
      ws.accept(request);
      bool registered = false;
      bool failed = false;
      bool writing = false;
      bool closed = false;
      // Holds the text being sent. async_write refers to these bytes without copying them, so they
      // must stay unchanged until its handler clears `writing`.
      std::string in_flight;
      beast::flat_buffer message;
      // Each completed read starts the next, so one read is pending at a time. An error sets
      // `failed` and stops the chain.
      std::function<void()> read_next = [&] {
        ws.async_read(message, [&](beast::error_code error, std::size_t) {
          if (error) {
            failed = true;
            return;
          }
          // With exceptions off, bad JSON gives a discarded value, which is not an object and is
          // skipped; the connection goes on.
          const json m = json::parse(beast::buffers_to_string(message.data()), nullptr, false);
          message.consume(message.size());
          if (m.is_object() && m.contains("t") && m["t"].is_string()) {
            std::lock_guard lock(mutex);
            handle(*c, m, m["t"].get<std::string>());
            // Registered under the same lock that handle() ran under, so no other thread sees a
            // joined member missing from `members`.
            if (c->joined && !registered) {
              members[c->member] = c;
              registered = true;
            }
          }
          read_next();
        });
      };
      read_next();
      while (!stopping.load() && !failed && !closed) {
        // Handlers run inside run_for on this thread, so the flags above need no lock. A push to
        // the outbox does not wake the loop; it is noticed when this wait of up to 5 ms ends.
        loop.run_for(std::chrono::milliseconds(5));
        if (writing) continue;
        bool closing = false;
        {
          std::lock_guard lock(c->mutex);
          if (!c->outbox.empty()) {
            in_flight = c->outbox.front();
            c->outbox.pop_front();
            writing = true;
          }
          // Closing waits for an empty queue. With two texts queued, two passes send them and a
          // later one closes, so "closed" goes out before the close frame.
          closing = c->closing && !writing;
        }
        if (writing) {
          ws.text(true);
          ws.async_write(asio::buffer(in_flight), [&](beast::error_code error, std::size_t) {
            writing = false;
            if (error) failed = true;
          });
        } else if (closing) {
          ws.async_close(websocket::close_code::normal, [&](beast::error_code) { closed = true; });
          // Gives the close handshake up to 200 ms; `closed` is then set regardless, so a peer
          // that does not answer cannot hold the thread.
          loop.run_for(std::chrono::milliseconds(200));
          closed = true;
        }
      }
      beast::error_code ignored;
      ws.next_layer().close(ignored);
      // Closing the socket aborts pending operations; their handlers get to run here while the
      // locals they refer to still exist.
      loop.run_for(std::chrono::milliseconds(10));
    } catch (const std::exception&) {
      // The client went away.
    }
    // Reached after a normal end and after an exception alike, so a dropped client also leaves the
    // session.
    std::lock_guard lock(mutex);
    leave(*c, "left");
  }
};

LobbyTestServer::LobbyTestServer(std::string code) : state_(std::make_shared<State>()) {
  state_->code = std::move(code);
  tcp::endpoint where(asio::ip::make_address("127.0.0.1"), 0);
  state_->acceptor.open(where.protocol());
  state_->acceptor.set_option(asio::socket_base::reuse_address(true));
  state_->acceptor.bind(where);
  state_->acceptor.listen();
  // Binding to port 0 lets the system choose; the real number is known after bind.
  state_->port = state_->acceptor.local_endpoint().port();
  std::shared_ptr<State> s = state_;
  s->accept_thread = std::thread([s] {
    while (!s->stopping.load()) {
      boost::system::error_code error;
      tcp::socket socket(s->io);
      s->acceptor.accept(socket, error);
      // Checked again after accept because the destructor's own connection arrives here and must
      // not be served.
      if (error || s->stopping.load()) continue;
      std::lock_guard lock(s->mutex);
      s->threads.emplace_back([s, sock = std::move(socket)]() mutable { s->serve(std::move(sock)); });
    }
  });
}

LobbyTestServer::~LobbyTestServer() {
  state_->stopping.store(true);
  // A connection to itself ends the blocking accept.
  try {
    asio::io_context io;
    tcp::socket poke(io);
    poke.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), state_->port));
  } catch (const std::exception&) {
  }
  // Joined first, so no connection thread can be added once the list is taken.
  state_->accept_thread.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(state_->mutex);
    threads.swap(state_->threads);
  }
  // Joined without the mutex: each thread locks it on its way out to call leave(), and holding it
  // here would deadlock.
  for (std::thread& t : threads) t.join();
}

std::uint16_t LobbyTestServer::port() const { return state_->port; }
std::string LobbyTestServer::url() const { return "http://127.0.0.1:" + std::to_string(state_->port); }
// `refuse_429` is tested once, at the upgrade. `silent` and `malformed` are tested at each
// message, so they also reach connections already open.
void LobbyTestServer::set_fault(Fault fault) { state_->fault.store(fault); }
void LobbyTestServer::set_announce_leaves(bool announce) { state_->announce_leaves.store(announce); }

void LobbyTestServer::close_lobby(const std::string& reason) {
  std::lock_guard lock(state_->mutex);
  const json out = {{"t", "closed"}, {"reason", reason}};
  for (auto& [member, c] : state_->members) {
    // The text and the flag are set under one lock, so the serving thread cannot see `closing`
    // without the message queued.
    std::lock_guard hold(c->mutex);
    c->outbox.push_back(out.dump());
    c->closing = true;
  }
  // Each serving thread keeps its own reference, so the connections live on until they have
  // closed. With the host gone, later joins get "not_found".
  state_->members.clear();
  state_->names.clear();
}

int LobbyTestServer::members() const {
  std::lock_guard lock(state_->mutex);
  return static_cast<int>(state_->members.size());
}

std::vector<LobbyTestServer::Request> LobbyTestServer::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

}  // namespace test_support
