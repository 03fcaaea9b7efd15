// Fuzz target: everything a WebSocket server sends after the upgrade is
// outside input. A server on 127.0.0.1 in this process accepts each
// connection, answers the upgrade properly and then sends the input's bytes
// (after the first) as they are, and ends its side. The first byte picks
// what the owner does: bit 0 closes once open, bit 1 sends a message once
// open. Each input must end in a Closed event, with the owner's limits
// kept, never a crash or a hang.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "skellan/websocket/websocket.h"

namespace {

using namespace std::chrono_literals;

constexpr uint64_t kMessageLimit = 4096;

class Server {
 public:
  Server() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      std::abort();
    }
    port_ = ntohs(address.sin_port);
  }
  uint16_t port() const { return port_; }

  // Serves one connection with `bytes` after the upgrade; runs on its own
  // thread while the client works.
  void serve(std::string bytes) {
    const int peer = accept(listener_, nullptr, nullptr);
    if (peer < 0) return;
    timeval limit{2, 0};
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    const std::string key = header(request, "Sec-WebSocket-Key");
    const std::string reply = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                              "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                              accept_value(key) + "\r\n\r\n" + bytes;
    send_all(peer, reply);
    shutdown(peer, SHUT_WR);
    while (recv(peer, buffer, sizeof buffer, 0) > 0) {
    }
    close(peer);
  }

 private:
  static std::string header(const std::string& request, const std::string& name) {
    const size_t at = request.find(name + ": ");
    if (at == std::string::npos) return {};
    const size_t start = at + name.size() + 2;
    return request.substr(start, request.find("\r\n", start) - start);
  }
  static std::string accept_value(const std::string& key) {
    const std::string input = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);
    unsigned char encoded[64];
    const int n = EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<char*>(encoded), static_cast<size_t>(n));
  }
  static void send_all(int peer, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = send(peer, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  int listener_ = -1;
  uint16_t port_ = 0;
};

Server& server() {
  static Server* instance = new Server;  // one listener for the whole run
  return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t mode = size > 0 ? data[0] : 0;
  std::string bytes(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
  std::thread serving([&] { server().serve(std::move(bytes)); });

  skellan::ws::Options options;
  options.url = "ws://127.0.0.1:" + std::to_string(server().port()) + "/";
  options.allow_plaintext = true;
  options.max_message_bytes = kMessageLimit;
  // Short, so that an input whose server never answers the close (one
  // over the message limit) ends in a few tens of milliseconds.
  options.close_timeout_ms = 30;
  options.handshake_timeout_ms = 3000;
  skellan::ws::Connection connection = skellan::ws::connect(options);

  // The connection's own time-outs (the handshake's 3 s, the close's
  // 30 ms) end every input; a hang is counted in empty polls, each at least
  // a millisecond's sleep, so that only a connection that stays silent for
  // far longer than those time-outs is one, however loaded the host.
  constexpr int kEmptyPollsForAHang = 120'000;
  int empty_polls = 0;
  bool closed = false;
  while (!closed) {
    if (empty_polls > kEmptyPollsForAHang) std::abort();  // a hang
    skellan::ws::Event event;
    bool any = false;
    while (!closed && connection.poll(event)) {
      any = true;
      switch (event.type) {
        case skellan::ws::EventType::Opened:
          if (mode & 2) connection.send(skellan::ws::MessageType::Text, "hello");
          if (mode & 1) connection.close(1000, "done");
          break;
        case skellan::ws::EventType::Message:
          if (event.data.size() > kMessageLimit) std::abort();
          break;
        case skellan::ws::EventType::Closed:
          closed = true;
          break;
      }
    }
    if (any) {
      empty_polls = 0;
    } else {
      ++empty_polls;
      std::this_thread::sleep_for(1ms);
    }
  }
  connection.reset();
  serving.join();
  return 0;
}
