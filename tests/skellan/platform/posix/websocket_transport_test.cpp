// Tests of the platform WebSocket transport against a real TLS WebSocket
// server on 127.0.0.1 (ws_test_server.py beside this file), which the suite
// starts once with a fresh test CA and certificates in a scratch folder and
// ends by its process id. The test CA is trusted through the extra trust
// anchors hook; time-outs are shortened so nothing waits long.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "script_server.h"
#include "support/process.h"

#include "skellan/task/task.h"
#include "skellan/web/trust.h"
#include "skellan/websocket/transport.h"
#include "skellan/websocket/websocket.h"
#include "websocket/connection_state.h"
#include "websocket/platform_transport.h"

namespace skellan::ws {
namespace {

using namespace std::chrono_literals;

struct Server : test::ScriptServer {
  uint16_t main = 0, tls12 = 0, tls11 = 0, wrong_host = 0, plain = 0;
};

Server* g_server = nullptr;

// Starts the server and reads its ports from the first output line.
bool start_server(Server& server, std::string& failure) {
  std::string line;
  if (!test::start_script_server("ws_test_server.py", "skellan-ws", server, line, failure)) return false;
  std::istringstream words(line);
  std::string tag;
  words >> tag >> server.main >> server.tls12 >> server.tls11 >> server.wrong_host >> server.plain;
  if (tag != "PORTS" || server.plain == 0) return failure = "no ports from the server: " + line, false;
  return true;
}

void stop_server(Server& server) { test::stop_script_server(server); }

class WebSocketTransport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_server = new Server;
    std::string failure;
    if (!start_server(*g_server, failure)) {
      stop_server(*g_server);
      delete g_server;
      g_server = nullptr;
      FAIL() << failure;
    }
  }
  static void TearDownTestSuite() {
    if (g_server) stop_server(*g_server);
    delete g_server;
    g_server = nullptr;
    web::set_extra_trust_anchors_file({});
  }
  void SetUp() override {
    ASSERT_NE(g_server, nullptr);
    web::set_extra_trust_anchors_file(g_server->scratch + "/ca.pem");
  }

  static Options to(uint16_t port, const std::string& path) {
    Options options;
    options.url = (port == g_server->plain ? "ws://127.0.0.1:" : "wss://127.0.0.1:") +
                  std::to_string(port) + path;
    options.allow_plaintext = port == g_server->plain;
    options.handshake_timeout_ms = 20000;
    options.close_timeout_ms = 20000;
    return options;
  }
  static Options to(const std::string& path) { return to(g_server->main, path); }

  // Polls until `stop` says so or the connection ends (at most 30 s).
  static std::vector<Event> run(Connection& connection,
                                const std::function<bool(const std::vector<Event>&)>& stop = {}) {
    std::vector<Event> events;
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < give_up) {
      Event event;
      bool any = false;
      while (connection.poll(event)) {
        any = true;
        events.push_back(std::move(event));
        if (events.back().type == EventType::Closed) return events;
        if (stop && stop(events)) return events;
      }
      if (!any) std::this_thread::sleep_for(1ms);
    }
    ADD_FAILURE() << "the connection did not end";
    return events;
  }
  static bool opened(const std::vector<Event>& events) {
    return !events.empty() && events.back().type == EventType::Opened;
  }

  static std::string header(const Event& event, const std::string& name) {
    for (const Header& h : event.headers) {
      if (h.name == name) return h.value;
    }
    return "<none>";
  }

  // What the server saw: its request count and its last session.
  static std::pair<int, std::string> stats() {
    Connection connection = connect(to("/stats"));
    const std::vector<Event> events = run(connection);
    if (events.empty() || events.back().status != 200) return {-1, "<no stats>"};
    return {std::stoi(header(events.back(), "X-Requests")), header(events.back(), "X-Last-Session")};
  }
  // Waits until the server has recorded the client's or its own close (at
  // most 30 s, as long as a run): on a loaded host the server, in Python,
  // may record it seconds after the bulk messages. Each question is a TLS
  // handshake on the server's one thread, so the pause between them grows
  // (to 200 ms): asked every few milliseconds, the questions starved the
  // session they were waiting for.
  static std::string session_after_close() {
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    std::chrono::milliseconds pause = 5ms;
    while (std::chrono::steady_clock::now() < give_up) {
      const std::string session = stats().second;
      if (session.find("close:") != std::string::npos) return session;
      std::this_thread::sleep_for(pause);
      pause = std::min<std::chrono::milliseconds>(pause * 2, 200ms);
    }
    return stats().second;
  }
};

TEST_F(WebSocketTransport, TlsIsFullyChecked) {
  struct Case {
    const char* name;
    uint16_t Server::*port;
    bool trust_test_ca;
    bool opens;
  };
  const Case cases[] = {
      {"trusted CA", &Server::main, true, true},
      {"TLS 1.2 only", &Server::tls12, true, true},
      {"no extra anchors", &Server::main, false, false},
      {"other host name", &Server::wrong_host, true, false},
      {"TLS 1.1 only", &Server::tls11, true, false},
      {"plaintext allowed", &Server::plain, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    web::set_extra_trust_anchors_file(c.trust_test_ca ? g_server->scratch + "/ca.pem" : "");
    Connection connection = connect(to(g_server->*c.port, "/echo"));
    std::vector<Event> events = run(connection, opened);
    ASSERT_FALSE(events.empty());
    if (!c.opens) {
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].type, EventType::Closed);
      EXPECT_EQ(events[0].error, ErrorCode::TransportError);
      EXPECT_EQ(events[0].message, "WinHTTP WebSocket failed (12175)");
      continue;
    }
    ASSERT_EQ(events[0].type, EventType::Opened);
    EXPECT_EQ(events[0].protocol, "");
    EXPECT_EQ(header(events[0], "Upgrade"), "websocket");
    EXPECT_EQ(header(events[0], "X-User-Agent"), "skellan");
    EXPECT_EQ(connection.send(MessageType::Text, "h\xC3\xA9llo"), SendResult::Ok);
    events = run(connection, [](const auto& e) { return e.back().type == EventType::Message; });
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].data, "h\xC3\xA9llo");
    EXPECT_EQ(events[0].message_type, MessageType::Text);
  }
}

// A port on 127.0.0.1 that nothing listens on.
uint16_t closed_port() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(probe, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

TEST_F(WebSocketTransport, StartFailuresCarryThePlatformCode) {
  struct Case {
    std::string url;
    std::vector<Header> headers;
    ErrorCode error;
    std::string message;
  };
  const Case cases[] = {
      // Passes the client's URL rules, but no connection can use port 0.
      {"wss://127.0.0.1:0/", {}, ErrorCode::InvalidUrl, "Failed to start WebSocket (12005)"},
      {"wss://127.0.0.1:" + std::to_string(closed_port()) + "/", {}, ErrorCode::TransportError,
       "WinHTTP WebSocket failed (12029)"},
      // A header may not smuggle in further header lines.
      {"wss://127.0.0.1:" + std::to_string(g_server->main) + "/echo",
       {{"X-Name", "a\r\nX-Injected: 1"}}, ErrorCode::TransportError,
       "Failed to start WebSocket (87)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Options options;
    options.url = c.url;
    options.headers = c.headers;
    Connection connection = connect(options);
    const std::vector<Event> events = run(connection);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].error, c.error);
    EXPECT_EQ(events[0].message, c.message);
  }
}

TEST_F(WebSocketTransport, RefusedUpgradeIsNotFollowed) {
  const std::pair<const char*, const char*> cases[] = {{"429", "Retry-After"}, {"301", "Location"}};
  for (const auto& [status, name] : cases) {
    SCOPED_TRACE(status);
    const int before = stats().first;
    Connection connection = connect(to(std::string("/status/") + status));
    const std::vector<Event> events = run(connection);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].error, ErrorCode::UpgradeRefused);
    EXPECT_EQ(events[0].message, "WebSocket upgrade was refused");
    EXPECT_EQ(events[0].status, std::stoi(status));
    EXPECT_EQ(header(events[0], name), std::string(status) == "429" ? "7" : "/echo");
    EXPECT_EQ(stats().first, before + 1);  // one request: no redirect followed
  }
}

TEST_F(WebSocketTransport, SubprotocolChoiceIsChecked) {
  Options options = to("/protocol/chat");
  options.protocols = {"chat", "x"};
  Connection good = connect(options);
  const std::vector<Event> events = run(good, opened);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].protocol, "chat");
  EXPECT_EQ(header(events[0], "X-Offered"), "chat, x");

  options = to("/protocol/evil");
  options.protocols = {"chat"};
  Connection bad = connect(options);
  const std::vector<Event> end = run(bad);
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].error, ErrorCode::ProtocolError);
  EXPECT_EQ(end[0].message, "Server selected an unoffered WebSocket protocol");
  EXPECT_EQ(end[0].close_code, 4000);  // the server's answer still shows
  EXPECT_EQ(session_after_close(), "close:1002:Server selected an unoffered WebSocket protocol");
}

TEST_F(WebSocketTransport, ReceivedMessages) {
  {
    Connection connection = connect(to("/invalid-utf8"));
    const std::vector<Event> events = run(connection);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].error, ErrorCode::ProtocolError);
    EXPECT_EQ(events[1].message, "Invalid UTF-8");
    EXPECT_EQ(session_after_close().substr(0, 10), "close:1007");
  }
  {
    Connection connection = connect(to("/big"));
    const std::vector<Event> events =
        run(connection, [](const auto& e) { return e.back().type == EventType::Message; });
    ASSERT_EQ(events.size(), 2u);
    ASSERT_EQ(events[1].data.size(), 200000u);
    EXPECT_EQ(events[1].message_type, MessageType::Binary);
    EXPECT_EQ(static_cast<uint8_t>(events[1].data[65536]), 0u);  // 65536 = 256 × 256
    EXPECT_EQ(static_cast<uint8_t>(events[1].data[199935]), 255u);
  }
  {
    Options options = to("/over");
    options.max_message_bytes = 65536;
    // The server never answers this close, so the client's close time-out
    // ends the connection; it leaves the server, which may be slow to read
    // on a loaded host, time to read and record the close frame before the
    // connection goes (unread, the frame would be lost with it).
    options.close_timeout_ms = 3000;
    Connection connection = connect(options);
    const std::vector<Event> events = run(connection);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].error, ErrorCode::TooLarge);
    EXPECT_EQ(events[1].message, "Message limit exceeded");
    EXPECT_EQ(events[1].close_code, 0);
    EXPECT_EQ(session_after_close(), "close:1009:Message limit exceeded");
  }
}

TEST_F(WebSocketTransport, TimeOuts) {
  Options silent = to("/silent");
  silent.handshake_timeout_ms = 200;
  Connection never_upgrades = connect(silent);
  std::vector<Event> events = run(never_upgrades);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].error, ErrorCode::Timeout);
  EXPECT_EQ(events[0].message, "WebSocket handshake timed out");

  Options mute = to("/no-close-reply");
  mute.close_timeout_ms = 200;
  Connection never_answers = connect(mute);
  ASSERT_EQ(run(never_answers, opened).size(), 1u);
  EXPECT_EQ(never_answers.close(1000, ""), CloseResult::Ok);
  events = run(never_answers);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].error, ErrorCode::Timeout);
  EXPECT_EQ(events[0].message, "Close handshake timed out");
}

TEST_F(WebSocketTransport, ClosingHandshakes) {
  // Our close first: everything queued goes out before the close frame.
  Connection ours = connect(to("/count"));
  ASSERT_EQ(run(ours, opened).size(), 1u);
  for (const char* text : {"a", "bb", "ccc"}) EXPECT_EQ(ours.send(MessageType::Text, text), SendResult::Ok);
  EXPECT_EQ(ours.close(1000, "done"), CloseResult::Ok);
  EXPECT_EQ(ours.send(MessageType::Text, "late"), SendResult::NotOpen);
  std::vector<Event> events = run(ours);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].error, ErrorCode::None);
  EXPECT_EQ(events[0].message, "");
  EXPECT_EQ(events[0].close_code, 4000);
  EXPECT_EQ(events[0].close_reason, "bye");
  EXPECT_EQ(session_after_close(), "text:1,text:2,text:3,close:1000:done");

  // The server first: its close is echoed, and what was still queued is
  // dropped (the server closes after the first message).
  // Thirty messages of a megabyte: more than the sockets between the two
  // can hold, so the client is still writing when the server's close is
  // read however the host schedules the two.
  Options close_first = to("/close-first");
  close_first.max_pending_send_bytes = 64u << 20;
  Connection theirs = connect(close_first);
  ASSERT_EQ(run(theirs, opened).size(), 1u);
  EXPECT_EQ(theirs.send(MessageType::Binary, "go"), SendResult::Ok);
  const std::string bulk(1000000, 'q');
  int accepted = 0;
  for (int i = 0; i < 30; ++i) accepted += theirs.send(MessageType::Binary, bulk) == SendResult::Ok;
  events = run(theirs);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().error, ErrorCode::None) << events.back().message;
  EXPECT_EQ(events.back().close_code, 4000);
  EXPECT_EQ(events.back().close_reason, "bye");
  const std::string session = session_after_close();
  EXPECT_EQ(session.substr(0, 9), "binary:2,");
  // The reply repeats the server's code (the stream does not repeat the
  // reason).
  EXPECT_EQ(session.substr(session.size() - 12), ",close:4000:") << session;
  // Messages the server saw after "go": never more than were accepted, and
  // not all of them (the sockets hold a few; the rest were still queued
  // when the close came). On a slow run the close may come before any was
  // accepted.
  const int bulk_written = static_cast<int>(std::count(session.begin(), session.end(), ',')) - 1;
  EXPECT_LE(bulk_written, accepted) << session;
  if (accepted > 1) {
    EXPECT_LT(bulk_written, accepted) << session;
  }
}

// Sink that counts its calls, and fails the test for any after `abort`.
struct CountingSink final : detail::EventSink {
  std::mutex mutex;
  int calls = 0;
  bool aborted = false;
  void note() {
    std::lock_guard lock(mutex);
    EXPECT_FALSE(aborted) << "a sink call after abort";
    ++calls;
  }
  void on_open(std::string, std::vector<Header>) override { note(); }
  void on_message(MessageType, std::string) override { note(); }
  void on_sent(uint64_t, ErrorCode, std::string) override { note(); }
  void on_closed(ErrorCode, std::string, int32_t, uint16_t, std::string,
                 std::vector<Header>) override {
    note();
  }
};

TEST_F(WebSocketTransport, KeepAlivePingsComeFromTheTimer) {
  // The transport is started directly: the client raises any interval to at
  // least 15 s.
  auto sink = std::make_shared<CountingSink>();
  std::unique_ptr<detail::Transport> transport = detail::make_platform_transport();
  Options options = to(g_server->plain, "/count");
  options.keepalive_interval_ms = 20;
  transport->start(options, sink);
  std::string session;
  for (int i = 0; i < 1000 && std::count(session.begin(), session.end(), 'p') < 2; ++i) {
    std::this_thread::sleep_for(5ms);
    session = stats().second;
  }
  EXPECT_GE(std::count(session.begin(), session.end(), 'p'), 2) << session;
  EXPECT_EQ(session.find("close"), std::string::npos);  // pings close nothing
  transport->abort();
}

TEST_F(WebSocketTransport, AbortEndsEverything) {
  for (const char* path : {"/silent", "/echo"}) {
    SCOPED_TRACE(path);
    auto sink = std::make_shared<CountingSink>();
    std::unique_ptr<detail::Transport> transport = detail::make_platform_transport();
    // Time-outs far beyond the suite's limit for a test: an abort that
    // waited for one shows as a test that never ends.
    Options options = to(path);
    options.handshake_timeout_ms = 3'600'000;
    options.close_timeout_ms = 3'600'000;
    options = detail::normalize_options(options);
    transport->start(options, sink);
    if (std::string(path) == "/echo") {
      for (int i = 0; i < 2000; ++i) {
        if (transport->send(MessageType::Text, "x")) break;
        std::this_thread::sleep_for(1ms);
      }
    }
    transport->abort();
    {
      std::lock_guard lock(sink->mutex);
      sink->aborted = true;
    }
    transport->abort();  // a no-op
    EXPECT_FALSE(transport->send(MessageType::Text, "after"));
    transport.reset();
    std::this_thread::sleep_for(20ms);  // a stray callback would show here
  }
}

TEST_F(WebSocketTransport, ManyConnectAbortCycles) {
  for (int i = 0; i < 500; ++i) {
    const bool silent = i % 3 == 0;
    Connection connection = connect(to(silent ? "/silent" : "/echo"));
    if (!silent && i % 5 == 0) run(connection, opened);
    connection.reset();
  }
  // The server still answers.
  Connection last = connect(to("/echo"));
  EXPECT_EQ(run(last, opened).size(), 1u);
}

TEST_F(WebSocketTransport, ShutdownHooksCloseRealConnections) {
  Connection a = connect(to("/count"));
  Connection b = connect(to("/silent"));
  ASSERT_EQ(run(a, opened).size(), 1u);
  task::run_shutdown_hooks();
  EXPECT_EQ(a.state(), State::Closed);
  EXPECT_EQ(b.state(), State::Closed);
  Event event;
  EXPECT_FALSE(a.poll(event));
  EXPECT_FALSE(b.poll(event));
}

// A listener that takes connections and never answers: a TLS handshake to
// it waits until the connection's own time-out.
struct SilentListener {
  int fd = -1;
  uint16_t port = 0;
  SilentListener() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    port = ntohs(address.sin_port);
  }
  ~SilentListener() {
    if (fd >= 0) ::close(fd);
  }
};

// A process that ends as soon as a connection has timed out, while the
// time-out worker is still retiring its transport (and the TLS context with
// it), exits cleanly: the worker is joined before the TLS library cleans up
// at exit. The test runs itself in child processes; each child ends the
// moment it sees the time-out.
TEST(WebSocketExit, AProcessEndingWhileATimeOutIsRetiredExitsCleanly) {
  if (std::getenv("SKELLAN_WS_EXIT_CHILD") != nullptr) {
    SilentListener listener;
    ASSERT_NE(listener.port, 0);
    Options options;
    options.url = "wss://127.0.0.1:" + std::to_string(listener.port) + "/";
    options.handshake_timeout_ms = 100;
    Connection connection = connect(options);
    Event event;
    for (;;) {
      if (connection.poll(event)) {
        ASSERT_EQ(event.type, EventType::Closed);
        EXPECT_EQ(event.error, ErrorCode::Timeout) << event.message;
        return;  // the process ends now, with the worker in its time-out check
      }
      std::this_thread::sleep_for(100us);
    }
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    test_support::ProcessOptions options;
    options.env_set = {{"SKELLAN_WS_EXIT_CHILD", "1"}};
    options.timeout_seconds = 120;
    const test_support::ProcessResult child = test_support::run_process(
        {self, "--gtest_filter=WebSocketExit.AProcessEndingWhileATimeOutIsRetiredExitsCleanly"}, options);
    ASSERT_EQ(child.exit_code, 0) << test_support::ending(child) << "\n" << child.out << child.err;
    EXPECT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
  }
}

}  // namespace
}  // namespace skellan::ws
