// An ICE link through a real TURN server: the test starts coturn's
// turnserver on 127.0.0.1 and makes both sides offer relay candidates only.
// Skipped when turnserver is not installed.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "port/net/ice_fixture.h"

// POSIX leaves it to the program to declare environ. start() passes it to posix_spawn, so that
// turnserver runs with this process's environment.
extern char** environ;

namespace {

using ice_test::IcePair;
using ice_test::loopback;
using ice_test::make;
using qstl::net::Event;

constexpr const char* kTurnServer = "/usr/bin/turnserver";

// The UDP socket binds to port 0, so the kernel picks the number; getsockname writes it back into
// address, and the TCP bind then tries that same number. The UDP socket stays open until then, so
// nothing else can take the number for UDP in between. Both are closed before the return because
// turnserver has to bind the port itself. After 20 failed tries the result is 0, which start()
// takes as a failure.
std::uint16_t free_port() {
  // A port free for both UDP and TCP, as turnserver listens on both.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(udp, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(udp, reinterpret_cast<sockaddr*>(&address), &size);
    const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding is enough to learn whether the TCP port is free; the socket never listens.
    const bool both = ::bind(tcp, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(tcp);
    ::close(udp);
    if (both) return ntohs(address.sin_port);
  }
  return 0;
}

// Makes a whole TCP connection and closes it at once. On loopback a port without a listener
// refuses straight away, so start() can poll with this.
bool accepts_tcp(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// turnserver on 127.0.0.1 for as long as the object lives; ended by PID.
class TurnServer {
 public:
  // Returns true only when the server accepts connections, not merely when the process exists. If
  // it never does, the result is false but pid_ stays set, so the destructor still ends the child.
  bool start() {
    port_ = free_port();
    if (port_ == 0) return false;
    const std::string listening = "--listening-port=" + std::to_string(port_);
    pid_file_ = testing::TempDir() + "turnserver-" + std::to_string(port_) + ".pid";
    std::vector<std::string> args = {kTurnServer,
                                     "-n",
                                     "--listening-ip=127.0.0.1",
                                     listening,
                                     "--relay-ip=127.0.0.1",
                                     "--allow-loopback-peers",
                                     "--lt-cred-mech",
                                     "--user=test:secret",
                                     "--realm=test",
                                     "--no-tls",
                                     "--no-dtls",
                                     "--no-cli",
                                     "--log-file=stdout",
                                     "--pidfile=" + pid_file_};
    // The pointers refer to the strings inside args, so args must not change or go away before
    // posix_spawn returns. The null at the end is what tells the child where its arguments stop.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server is told to log to stdout, and here its stdout and stderr both go to /dev/null,
    // which keeps them out of the test's output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid_, kTurnServer, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      // After a failed spawn the content of pid_ is unspecified; -1 keeps the destructor from
      // signalling some other process.
      pid_ = -1;
      return false;
    }
    // Up to 500 tries with 10 ms between them, so about 5 s for the server to begin listening.
    for (int i = 0; i < 500; ++i) {
      if (accepts_tcp(port_)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  ~TurnServer() {
    // The guard matters: kill with -1 would signal every process this user may signal, and with 0
    // the test's own process group.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Waiting reaps the child, so no zombie is left, and the PID file is removed only when the
    // process has ended.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    std::remove(pid_file_.c_str());
  }
  std::uint16_t port() const { return port_; }

 private:
  pid_t pid_ = -1;
  std::string pid_file_;
  std::uint16_t port_ = 0;
};

TEST(IceLinkOverTurn, RelayOnlyLinksComeUpThroughALocalTurnServer) {
  if (::access(kTurnServer, X_OK) != 0) GTEST_SKIP() << "turnserver is not installed";
  // Declared ahead of the ASSERT and of the pair, so the server is stopped on an early return too,
  // and only after the pair is gone.
  TurnServer turn;
  ASSERT_TRUE(turn.start());

  // The server by name on one side, so that the name is resolved first.
  auto guest_options = loopback(false);
  auto host_options = loopback(true);
  guest_options.ice_relay_only = host_options.ice_relay_only = true;
  // ENet's own time-outs: the responder's agent may report its connection
  // a little after the initiator's first ENet datagrams went out, and
  // ENet's first repeat comes only after half a second.
  guest_options.peer_timeout_min_ms = host_options.peer_timeout_min_ms = 5000;
  guest_options.peer_timeout_max_ms = host_options.peer_timeout_max_ms = 10000;
  // The user and password must match the --user argument in TurnServer::start(). This side also
  // spells out the UDP transport, while the host's URL leaves it out.
  guest_options.ice_servers = {{"turn:localhost:" + std::to_string(turn.port()) + "?transport=udp", "test", "secret"}};
  host_options.ice_servers = {{"turn:127.0.0.1:" + std::to_string(turn.port()), "test", "secret"}};

  testing::internal::CaptureStderr();
  IcePair pair;
  pair.guest = make(guest_options);
  pair.host = make(host_options);
  pair.start(3, 3);
  const bool up = pair.until([&] { return pair.both_connected(); }, 20000);
  std::vector<std::uint8_t> hello = {'h', 'i'};
  if (up) {
    EXPECT_TRUE(pair.guest->send(pair.guest_peer, false, hello.data(), hello.size(), true));
  }
  const bool heard = up && pair.until([&] { return IcePair::find(pair.host_events, Event::Kind::data) != nullptr; });
  // Both ends go before the capture is read, so that what they write while shutting down is in the
  // log as well. The events are kept in the pair and can still be checked.
  pair.guest.reset();
  pair.host.reset();
  const std::string log = testing::internal::GetCapturedStderr();
  // Text for the failure message: the guest's events, then the host's, each group after a bar and
  // each event as kind:text;.
  std::string seen;
  for (const auto* events : {&pair.guest_events, &pair.host_events}) {
    seen += "|";
    for (const Event& e : *events) seen += std::to_string(static_cast<int>(e.kind)) + ":" + e.text + ";";
  }
  ASSERT_TRUE(up) << log << seen;
  EXPECT_TRUE(heard);

  for (const auto* events : {&pair.guest_events, &pair.host_events}) {
    // Without at least one candidate on each side the loop below would pass without having checked
    // anything.
    EXPECT_GE(IcePair::count(*events, Event::Kind::ice_candidate), 1u);
    for (const Event& e : *events) {
      if (e.kind == Event::Kind::ice_candidate) {
        EXPECT_NE(e.text.find(" typ relay"), std::string::npos) << e.text;
      }
    }
  }
  EXPECT_NE(log.find("qstl: net: ice connected peer=1 local=relay remote=relay\n"), std::string::npos) << log;
  // "test" is both the user name and the realm, so neither these nor the password may show up
  // anywhere in the log.
  EXPECT_EQ(log.find("test"), std::string::npos) << log;
  EXPECT_EQ(log.find("secret"), std::string::npos) << log;
}

}  // namespace
