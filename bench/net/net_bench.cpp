// Two ENet hosts on 127.0.0.1 exchanging 1,200-byte unsequenced messages,
// once over plain sockets and once with a datagram layer under both hosts:
// throughput of a one-way flood and round-trip times of single echoes.
//   net_bench [seconds per throughput run] [round trips]
#include <arpa/inet.h>
#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "qstl/net/datagram_layer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kMessage = 1200;
constexpr std::uint8_t kFlood = 1;
constexpr std::uint8_t kEcho = 2;

// All four start at 0, and the percentiles keep that value when no echo came back.
struct Result {
  double megabytes_per_second = 0;
  double messages_per_second = 0;
  double p50_us = 0;
  double p99_us = 0;
};

// Builds a new packet for every send, because ENet takes over a packet it has queued and frees it
// after sending. The first byte carries the kind, which the serving thread reads to choose between
// counting and echoing.
ENetPacket* message(std::uint8_t kind) {
  ENetPacket* packet = enet_packet_create(nullptr, kMessage, ENET_PACKET_FLAG_UNSEQUENCED);
  std::memset(packet->data, 0x5A, kMessage);
  packet->data[0] = kind;
  return packet;
}

// Times the echoes first, on an idle link, and the flood second, so that queues built up by the
// flood cannot lengthen the round trips. The client host stays on this thread and the server host
// on the serving thread, since an ENet host must not be used from two threads at once.
Result run(bool layered, double seconds, int round_trips) {
  ENetAddress local{};
  inet_pton(AF_INET, "127.0.0.1", &local.host);
  // Port 0 in the address lets the system pick a free port, which is why the server's address is
  // read back from its socket before the client connects.
  ENetHost* server = enet_host_create(&local, 1, 2, 0, 0);
  ENetHost* client = enet_host_create(&local, 1, 2, 0, 0);
  if (server == nullptr || client == nullptr) {
    std::fprintf(stderr, "net_bench: cannot open UDP on 127.0.0.1\n");
    std::exit(1);
  }
  qstl::net::DatagramLayer* layers[2] = {};
  if (layered) {
    // Both layers go in before the connect, so the handshake passes through them as well. In a raw
    // run the two entries stay null.
    layers[0] = qstl::net::DatagramLayer::create(server->socket, nullptr, nullptr);
    layers[1] = qstl::net::DatagramLayer::create(client->socket, nullptr, nullptr);
  }
  ENetAddress server_address{};
  enet_socket_get_address(server->socket, &server_address);
  ENetPeer* peer = enet_host_connect(client, &server_address, 2, 0);

  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> flooded{0};
  std::thread serving([&] {
    ENetEvent event;
    while (!stop) {
      if (enet_host_service(server, &event, 0) <= 0) continue;  // spins: no 1 ms sleeps in the timings
      do {
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
          // ENet drops unreliable packets by its throttle when round-trip times rise. Full scale
          // with acceleration and deceleration 0 holds the throttle open; the client does the same
          // for its own direction.
          enet_peer_throttle_configure(event.peer, 5000, 0, 0);
          event.peer->packetThrottle = ENET_PEER_PACKET_THROTTLE_SCALE;
        }
        // In a do-while loop, continue jumps to the condition, so a connect event still moves on
        // to the next queued one.
        if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
        if (event.packet->data[0] == kFlood) {
          ++flooded;
        } else {
          enet_peer_send(event.peer, 1, message(kEcho));
          // Sends the echo at once instead of after the remaining queued events, whose handling
          // would otherwise count as round-trip time.
          enet_host_flush(server);
        }
        enet_packet_destroy(event.packet);
      } while (enet_host_check_events(server, &event) > 0);
    }
  });

  ENetEvent event;
  bool connected = false;
  for (const auto end = Clock::now() + std::chrono::seconds(5); !connected && Clock::now() < end;) {
    connected = enet_host_service(client, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
  }
  if (!connected) {
    std::fprintf(stderr, "net_bench: the hosts did not connect\n");
    std::exit(1);
  }
  enet_peer_throttle_configure(peer, 5000, 0, 0);
  peer->packetThrottle = ENET_PEER_PACKET_THROTTLE_SCALE;

  Result result;
  std::vector<double> rtts;
  for (int i = 0; i < round_trips; ++i) {
    const auto sent = Clock::now();
    enet_peer_send(peer, 1, message(kEcho));
    enet_host_flush(client);
    bool back = false;
    // Unsequenced packets are not resent, so a lost echo would hang the loop without the 200 ms
    // limit. Such a trip adds no sample.
    while (!back && Clock::now() - sent < std::chrono::milliseconds(200)) {
      if (enet_host_service(client, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
        enet_packet_destroy(event.packet);
        back = true;
      }
    }
    if (back) rtts.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
  }
  std::sort(rtts.begin(), rtts.end());
  if (!rtts.empty()) {
    // With 20,000 samples the sorted indexes are 10,000 and 19,800; with a single sample both are
    // 0.
    result.p50_us = rtts[rtts.size() / 2];
    result.p99_us = rtts[std::min(rtts.size() - 1, rtts.size() * 99 / 100)];
  }

  const std::uint64_t before = flooded;
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    for (int i = 0; i < 32; ++i) enet_peer_send(peer, 1, message(kFlood));
    enet_host_flush(client);
    // Servicing the client between bursts handles ENet's own traffic, such as acknowledgements and
    // pings, and frees whatever packets arrive.
    while (enet_host_service(client, &event, 0) > 0) {
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
    std::this_thread::yield();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the last burst land
  // The 50 ms wait is part of the divisor: a 2 s flood is divided by about 2.05 s, in both runs
  // alike.
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const double messages = static_cast<double>(flooded - before);
  result.messages_per_second = messages / elapsed;
  // Decimal megabytes of payload: 100,000 messages a second give 120 MB/s.
  result.megabytes_per_second = messages * kMessage / elapsed / 1e6;

  stop = true;
  // The thread uses the server host until it ends, so the join comes before any teardown. The
  // layers then go while the sockets are still open, because enet_host_destroy closes them.
  serving.join();
  for (qstl::net::DatagramLayer* layer : layers) qstl::net::DatagramLayer::destroy(layer);
  enet_host_destroy(client);
  enet_host_destroy(server);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  const int round_trips = argc > 2 ? std::atoi(argv[2]) : 20000;
  if (enet_initialize() != 0) return 1;
  const Result raw = run(false, seconds, round_trips);
  const Result layered = run(true, seconds, round_trips);
  std::printf("%-14s %10s %12s %10s %10s\n", "path", "MB/s", "messages/s", "rtt p50", "rtt p99");
  for (const auto& [name, r] : {std::pair{"raw ENet", raw}, std::pair{"with layer", layered}}) {
    std::printf("%-14s %10.1f %12.0f %8.1fus %8.1fus\n", name, r.megabytes_per_second, r.messages_per_second,
                r.p50_us, r.p99_us);
  }
  // The aims are printed for the reader and do not affect the exit code.
  std::printf("throughput ratio %.3f (aim >= 0.9), added p99 %.1f us (aim < 20)\n",
              raw.messages_per_second > 0 ? layered.messages_per_second / raw.messages_per_second : 0.0,
              layered.p99_us - raw.p99_us);
  enet_deinitialize();
  return 0;
}
