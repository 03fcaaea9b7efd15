// The datagram layer: receive filtering and injected datagrams through a
// scripted socket, ICE sends, the counters and the registry; and the routing
// of a real ENet host's socket calls through the layer on 127.0.0.1.
#include "qstl/net/datagram_layer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

#include "qstl/net/ice_agent.h"

namespace {

using qstl::net::AddressStats;
using qstl::net::DatagramLayer;
using qstl::net::Endpoint;

// The result is in network byte order, the form that `ENetAddress::host` takes, so it can go into
// an `Endpoint` or an `ENetAddress` without conversion.
std::uint32_t ip(const char* text) {
  in_addr address{};
  inet_pton(AF_INET, text, &address);
  return address.s_addr;
}

// The wire as the layer's own receive and send see it.
struct Wire {
  // Datagrams still to be received, taken from the front, each with the source it claims to come
  // from.
  std::deque<std::pair<Endpoint, std::vector<std::uint8_t>>> incoming;
  // One entry per send call, with the gathered buffers already joined.
  std::vector<std::pair<Endpoint, std::vector<std::uint8_t>>> outgoing;
};
// The socket calls are plain functions without a context argument, so they find the running test's
// wire through this global. It is set only between SetUp and TearDown.
Wire* g_wire = nullptr;

// Stands in for ENet's receive: 0 when nothing waits, -2 when the datagram does not fit, otherwise
// its size. The datagram is popped and its source written before the size check, so one that does
// not fit is gone, yet its sender is known. Only the first buffer is filled.
int wire_receive(ENetSocket, ENetAddress* from, ENetBuffer* buffers, std::size_t count) {
  if (g_wire->incoming.empty()) return 0;
  auto [source, bytes] = std::move(g_wire->incoming.front());
  g_wire->incoming.pop_front();
  from->host = source.host;
  from->port = source.port;
  if (count == 0 || buffers[0].dataLength < bytes.size()) return -2;
  std::memcpy(buffers[0].data, bytes.data(), bytes.size());
  return static_cast<int>(bytes.size());
}

// Joins all buffers into one datagram, as a gathered send on a real socket would, and reports the
// total size as sent.
int wire_send(ENetSocket, const ENetAddress* to, const ENetBuffer* buffers, std::size_t count) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < count; ++i) {
    const auto* data = static_cast<const std::uint8_t*>(buffers[i].data);
    bytes.insert(bytes.end(), data, data + buffers[i].dataLength);
  }
  g_wire->outgoing.push_back({Endpoint{to->host, to->port}, bytes});
  return static_cast<int>(bytes.size());
}

// Atomic because InjectFromTwoThreads injects from two threads at once, and each accepted datagram
// counts one wake.
std::atomic<int> g_wakes{0};
void count_wake(void*) { ++g_wakes; }

// A layer with no socket behind it. 7777 serves as its key alone, since both wire functions ignore
// the socket they are given.
class LayerSeam : public ::testing::Test {
 protected:
  void SetUp() override {
    g_wire = &wire_;
    g_wakes = 0;
    layer_ = DatagramLayer::create(7777, count_wake, nullptr);
    ASSERT_NE(layer_, nullptr);
    // This has to come before any traffic, or the layer would use its own socket calls on the
    // number 7777.
    layer_->set_socket_calls({wire_send, wire_receive});
  }
  void TearDown() override {
    // The layer goes before the wire that its socket calls point into. Destroying it also gives
    // back one of the eight registry slots, which the later tests need.
    DatagramLayer::destroy(layer_);
    g_wire = nullptr;
  }

  // One ENet receive into a buffer of `capacity` bytes.
  int receive(std::vector<std::uint8_t>& out, Endpoint& from, std::size_t capacity = 1500) {
    // Zero filling makes untouched bytes visible. On success `out` shrinks to the datagram; on 0
    // or -2 it keeps its full capacity. `from` is written in every case, so a test can check the
    // source of a datagram that did not fit.
    out.assign(capacity, 0);
    ENetBuffer buffer{};
    buffer.data = out.data();
    buffer.dataLength = out.size();
    ENetAddress address{};
    const int result = layer_->socket_receive(&address, &buffer, 1);
    from = Endpoint{address.host, address.port};
    if (result > 0) out.resize(static_cast<std::size_t>(result));
    return result;
  }

  // The fixture is built anew for each test, so both queues start empty.
  Wire wire_;
  DatagramLayer* layer_ = nullptr;
};

// Builds a datagram with the four leading bytes that mark control traffic, the rest filled with
// `marker`. `size` must be at least 4 for the copy. control(0xA1, 40) is "QSRL" followed by 36
// bytes of 0xA1.
std::vector<std::uint8_t> control(std::uint8_t marker, std::size_t size = 18) {
  std::vector<std::uint8_t> bytes(size, marker);
  std::memcpy(bytes.data(), "QSRL", 4);
  return bytes;
}

TEST_F(LayerSeam, ReceiveSetsControlAsideAndDropsIceSources) {
  const Endpoint peer{ip("127.0.0.1"), 4100};
  const Endpoint relay{ip("127.0.0.1"), 4200};
  wire_.incoming.push_back({Endpoint{ip("240.0.0.7"), 1}, {1, 2, 3}});
  wire_.incoming.push_back({Endpoint{ip("255.1.2.3"), 9}, {4}});
  wire_.incoming.push_back({relay, control(0xA1, 40)});
  wire_.incoming.push_back({peer, {'Q', 'S', 'R'}});  // too short to be control
  std::vector<std::uint8_t> got;
  Endpoint from;
  // A single receive passes over the two ICE sources and the control datagram and returns the
  // fourth. A 0 at the first skipped datagram would tell ENet that the socket is empty.
  EXPECT_EQ(receive(got, from), 3);
  EXPECT_EQ(from, peer);
  EXPECT_EQ(got, (std::vector<std::uint8_t>{'Q', 'S', 'R'}));
  EXPECT_EQ(receive(got, from), 0);

  AddressStats stats;
  EXPECT_FALSE(layer_->address_stats(Endpoint{ip("240.0.0.7"), 1}, stats));
  EXPECT_FALSE(layer_->address_stats(relay, stats)) << "control datagrams are not counted";
  ASSERT_TRUE(layer_->address_stats(peer, stats));
  EXPECT_EQ(stats.received, 1u);
  EXPECT_NE(stats.last_receive_ns, 0u);

  std::uint8_t buffer[64];
  Endpoint control_from;
  // The buffer has room for 64 bytes, so the cut to 32 happened when the datagram was set aside,
  // not in this copy. Index 31 is the last byte kept.
  EXPECT_EQ(layer_->read_control(control_from, buffer, sizeof buffer), 32u) << "32 bytes kept of 40";
  EXPECT_EQ(control_from, relay);
  EXPECT_EQ(buffer[31], 0xA1);
  EXPECT_EQ(layer_->read_control(control_from, buffer, sizeof buffer), 0u);
}

TEST_F(LayerSeam, ControlRingKeepsTheNewestSixteen) {
  // Source port and marker both carry the index, so each control datagram can be told apart when
  // it is read back.
  for (std::uint8_t i = 0; i < 17; ++i) wire_.incoming.push_back({Endpoint{ip("127.0.0.1"), std::uint16_t(5000 + i)}, control(i)});
  std::vector<std::uint8_t> got;
  Endpoint from;
  // One receive drains all 17 datagrams and finds nothing for ENet.
  EXPECT_EQ(receive(got, from), 0);
  std::uint8_t buffer[8];
  // With 16 places, the 17th datagram pushes out the first. Reading therefore starts at index 1,
  // port 5001, and ends at index 16, port 5016.
  for (std::uint8_t i = 1; i < 17; ++i) {
    ASSERT_EQ(layer_->read_control(from, buffer, sizeof buffer), 8u) << "capacity bounds the copy";
    EXPECT_EQ(from.port, 5000 + i);
    EXPECT_EQ(buffer[7], i);
  }
  EXPECT_EQ(layer_->read_control(from, buffer, sizeof buffer), 0u);
}

TEST_F(LayerSeam, InjectedDatagramsComeFirstAndTooBigOnesAreRemoved) {
  const std::uint8_t first[5] = {1, 1, 1, 1, 1};
  const std::uint8_t second[3] = {2, 2, 2};
  // This one waits on the socket before anything is injected, and still comes out last.
  wire_.incoming.push_back({Endpoint{ip("127.0.0.1"), 4100}, {9}});
  layer_->inject(3, first, sizeof first);
  layer_->inject(4, second, sizeof second);
  EXPECT_EQ(g_wakes, 2);
  EXPECT_TRUE(layer_->has_injected());

  std::vector<std::uint8_t> got;
  Endpoint from;
  // The datagram that does not fit is removed, not kept for a retry: the next receive already
  // returns channel 4's. Its source is still reported.
  EXPECT_EQ(receive(got, from, 4), -2) << "buffer of 4 for 5 bytes";
  EXPECT_EQ(from, qstl::net::ice_address(3));
  EXPECT_EQ(receive(got, from), 3);
  EXPECT_EQ(from, qstl::net::ice_address(4));
  EXPECT_EQ(got, std::vector<std::uint8_t>(3, 2));
  EXPECT_FALSE(layer_->has_injected());
  EXPECT_EQ(receive(got, from), 1) << "then the socket";
  AddressStats stats;
  ASSERT_TRUE(layer_->address_stats(qstl::net::ice_address(3), stats));
  // The datagram that did not fit counts as received too.
  EXPECT_EQ(stats.received, 1u);
  EXPECT_NE(stats.last_receive_ns, 0u);

  // Two buffers are filled in order.
  layer_->inject(5, first, sizeof first);
  std::uint8_t a[2] = {};
  std::uint8_t b[8] = {};
  ENetBuffer buffers[2];
  buffers[0].data = a;
  buffers[0].dataLength = sizeof a;
  buffers[1].data = b;
  buffers[1].dataLength = sizeof b;
  ENetAddress address{};
  // The five bytes split as two into `a` and three into `b`, so b[2] is the last one written and
  // b[3] keeps its zero.
  EXPECT_EQ(layer_->socket_receive(&address, buffers, 2), 5);
  EXPECT_EQ(a[1], 1);
  EXPECT_EQ(b[2], 1);
  EXPECT_EQ(b[3], 0);
}

TEST_F(LayerSeam, InjectBoundsAndAgentRemoval) {
  std::vector<std::uint8_t> big(4097, 1);
  // Sizes 0 and 4097 are refused before anything is queued, and a refused datagram causes no wake.
  layer_->inject(1, big.data(), 0);
  layer_->inject(1, big.data(), 4097);
  EXPECT_FALSE(layer_->has_injected());
  EXPECT_EQ(g_wakes, 0);

  // Fills the queue to its limit of 2048, with even indexes on channel 6 and odd ones on channel
  // 7. The marker is the index modulo 256, so index 257 carries 1.
  for (std::size_t i = 0; i < 2048; ++i) {
    const std::uint8_t marker = static_cast<std::uint8_t>(i);
    layer_->inject(i % 2 == 0 ? 6 : 7, &marker, 1);
  }
  EXPECT_EQ(g_wakes, 2048);
  layer_->inject(6, big.data(), 4096);
  EXPECT_EQ(g_wakes, 2048) << "the 2049th is dropped without a wake";

  layer_->set_agent(255, nullptr);  // outside 1..254: nothing happens
  // Clearing a channel's agent also discards what that channel has queued, here 1024 datagrams,
  // and leaves the other channel's alone.
  layer_->set_agent(6, nullptr);
  std::vector<std::uint8_t> got;
  Endpoint from;
  // The 1024 datagrams of channel 7 remain in their old order, which the odd markers show.
  for (std::size_t i = 1; i < 2048; i += 2) {
    ASSERT_EQ(receive(got, from), 1);
    EXPECT_EQ(from, qstl::net::ice_address(7));
    EXPECT_EQ(got[0], static_cast<std::uint8_t>(i));
  }
  EXPECT_FALSE(layer_->has_injected());
}

// Keeps a fixed state and records what it is asked to send. Its send returns 0, so the 4 that the
// test expects from `socket_send` does not come from the agent.
class FakeAgent : public qstl::net::IceAgent {
 public:
  explicit FakeAgent(State state) : state_(state) {}
  State state() const override { return state_; }
  int send(const char* data, std::size_t size) override {
    sent.emplace_back(data, data + size);
    return 0;
  }
  State state_;
  std::vector<std::vector<char>> sent;
};

TEST_F(LayerSeam, IceSendsReachOnlyAConnectedAgentOfTheirChannel) {
  FakeAgent nine(FakeAgent::completed);
  FakeAgent ten(FakeAgent::connecting);
  layer_->set_agent(9, &nine);
  layer_->set_agent(10, &ten);
  const std::uint8_t bytes[4] = {1, 2, 3, 4};
  // Only the first address may reach an agent. The others have the wrong port, a channel above
  // 254, an agent that is still connecting, and a channel without an agent.
  const Endpoint sends[] = {qstl::net::ice_address(9), Endpoint{ip("240.0.0.9"), 2}, Endpoint{ip("240.0.0.255"), 1},
                            qstl::net::ice_address(10), qstl::net::ice_address(11)};
  for (const Endpoint& to : sends) {
    ENetAddress address{to.host, to.port};
    ENetBuffer buffer{};
    buffer.data = const_cast<std::uint8_t*>(bytes);
    buffer.dataLength = sizeof bytes;
    EXPECT_EQ(layer_->socket_send(&address, &buffer, 1), 4) << "every send is reported as sent";
    AddressStats stats;
    ASSERT_TRUE(layer_->address_stats(to, stats));
    // The counter goes up even where no agent took the bytes.
    EXPECT_EQ(stats.sent, 1u);
  }
  EXPECT_EQ(nine.sent.size(), 1u);
  EXPECT_TRUE(ten.sent.empty());
  EXPECT_TRUE(wire_.outgoing.empty()) << "no ICE address reaches the socket";

  // Once the channel is cleared, a send to its address no longer reaches the old agent, whose
  // count stays at 1.
  layer_->set_agent(9, nullptr);
  ENetAddress address{qstl::net::ice_address(9).host, 1};
  ENetBuffer buffer{};
  buffer.data = const_cast<std::uint8_t*>(bytes);
  buffer.dataLength = sizeof bytes;
  layer_->socket_send(&address, &buffer, 1);
  EXPECT_EQ(nine.sent.size(), 1u);

  // A gathered send above 4096 bytes is refused whole.
  std::vector<std::uint8_t> half(2049, 0);
  // Both buffers point at the same 2049 bytes, together 4098, which is over the limit. Shortening
  // the second to 2047 gives exactly 4096, which passes.
  ENetBuffer halves[2];
  for (ENetBuffer& h : halves) {
    h.data = half.data();
    h.dataLength = half.size();
  }
  ENetAddress real{ip("127.0.0.1"), 4300};
  EXPECT_EQ(layer_->socket_send(&real, halves, 2), -1);
  halves[1].dataLength = 2047;
  EXPECT_EQ(layer_->socket_send(&real, halves, 2), 4096);
  // A single entry shows that the refused send put nothing on the wire, not even its first buffer.
  ASSERT_EQ(wire_.outgoing.size(), 1u);
  EXPECT_EQ(wire_.outgoing[0].second.size(), 4096u);
}

TEST_F(LayerSeam, TheSixtyFifthAddressReplacesTheLeastRecentlyUsed) {
  std::uint8_t byte = 0;
  // Fills all 64 entries of the address table, oldest first.
  for (std::uint16_t port = 1; port <= 64; ++port) layer_->send_now(Endpoint{ip("127.0.0.1"), port}, &byte, 1);
  layer_->send_now(Endpoint{ip("127.0.0.1"), 1}, &byte, 1);  // port 2 is now the oldest
  layer_->send_now(Endpoint{ip("127.0.0.1"), 65}, &byte, 1);
  AddressStats stats;
  EXPECT_FALSE(layer_->address_stats(Endpoint{ip("127.0.0.1"), 2}, stats));
  ASSERT_TRUE(layer_->address_stats(Endpoint{ip("127.0.0.1"), 1}, stats));
  // Two sends counted, so the entry of port 1 lived through the eviction and was not made anew.
  EXPECT_EQ(stats.sent, 2u);
  ASSERT_TRUE(layer_->address_stats(Endpoint{ip("127.0.0.1"), 65}, stats));
  EXPECT_EQ(stats.sent, 1u);
  ASSERT_TRUE(layer_->address_stats(Endpoint{ip("127.0.0.1"), 3}, stats)) << "a lookup by stats does not evict";
}

// Two writers and a reader work on the queue together. The 2000 datagrams stay below its limit of
// 2048, so each one must be both woken for and received.
TEST_F(LayerSeam, InjectFromTwoThreads) {
  std::atomic<bool> stop{false};
  std::thread reader([this, &stop] {
    while (!stop) layer_->has_injected();
  });
  auto writer = [this](std::uint32_t channel) {
    for (int i = 0; i < 1000; ++i) {
      const std::uint8_t b = static_cast<std::uint8_t>(i);
      layer_->inject(channel, &b, 1);
    }
  };
  std::thread one(writer, 1);
  std::thread two(writer, 2);
  one.join();
  two.join();
  // The reader is stopped only after both writers have finished, so that it polls during all of
  // their work.
  stop = true;
  reader.join();
  EXPECT_EQ(g_wakes, 2000);
  std::vector<std::uint8_t> got;
  Endpoint from;
  // Each receive returns 1, the size of the datagram, until the empty queue and the empty wire
  // give 0 and end the loop.
  int seen = 0;
  while (receive(got, from) == 1) ++seen;
  EXPECT_EQ(seen, 2000);
}

TEST(DatagramLayerRegistry, EightLayersAtMostAndSlotsAreReused) {
  std::vector<DatagramLayer*> layers;
  for (int i = 0; i < 8; ++i) {
    layers.push_back(DatagramLayer::create(8000 + i, nullptr, nullptr));
    ASSERT_NE(layers.back(), nullptr);
  }
  // The ninth layer is refused with null, and the eight existing ones stay usable.
  EXPECT_EQ(DatagramLayer::create(8100, nullptr, nullptr), nullptr);
  EXPECT_EQ(DatagramLayer::lookup(8003), layers[3]);
  DatagramLayer::destroy(layers[3]);
  EXPECT_EQ(DatagramLayer::lookup(8003), nullptr);
  DatagramLayer* again = DatagramLayer::create(8003, nullptr, nullptr);
  EXPECT_NE(again, nullptr);
  // The new layer takes the place of the destroyed one, so the final loop destroys each layer once
  // and leaves the registry empty for the tests that follow.
  layers[3] = again;
  for (DatagramLayer* layer : layers) DatagramLayer::destroy(layer);
}

// Two real ENet hosts on 127.0.0.1; `a` may have a layer, `b` never has.
struct EnetPair {
  EnetPair() {
    // The static initialiser runs enet_initialize once per process, however many pairs are built.
    static const int once = enet_initialize();
    (void)once;
    // Port 0 lets the system choose a free port for each host, which is why `b`'s address has to
    // be read back before `a` can connect to it.
    ENetAddress local{ip("127.0.0.1"), 0};
    a = enet_host_create(&local, 2, 2, 0, 0);
    b = enet_host_create(&local, 2, 2, 0, 0);
    enet_socket_get_address(b->socket, &b_address);
  }
  ~EnetPair() {
    // The layer is keyed by `a`'s socket, so it goes before enet_host_destroy closes that socket.
    // For a pair without a layer this passes null.
    DatagramLayer::destroy(layer);
    enet_host_destroy(a);
    enet_host_destroy(b);
  }
  // Services both hosts until `a` reports the connection or `ms` pass.
  bool connect(int ms) {
    ENetPeer* peer = enet_host_connect(a, &b_address, 2, 0);
    // ENet gives up on a peer that does not answer after 200 to 400 ms, in place of its much
    // longer defaults.
    peer->timeoutMinimum = 200;
    peer->timeoutMaximum = 400;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      ENetEvent event;
      // `b` is serviced until it has no more events, so its replies are on their way before `a`
      // waits up to 5 ms for them.
      while (enet_host_service(b, &event, 0) > 0) {
      }
      if (enet_host_service(a, &event, 5) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) return true;
    }
    return false;
  }
  ENetHost* a = nullptr;
  ENetHost* b = nullptr;
  ENetAddress b_address{};
  DatagramLayer* layer = nullptr;
};

TEST(DatagramLayerRouting, AnEnetHostSendsAndReceivesThroughItsLayer) {
  EnetPair plain;
  EXPECT_TRUE(plain.connect(2000)) << "without a layer ENet behaves as it comes";

  EnetPair routed;
  // The layer must exist before the connect starts, so that the whole handshake passes through it
  // and is counted.
  routed.layer = DatagramLayer::create(routed.a->socket, nullptr, nullptr);
  ASSERT_NE(routed.layer, nullptr);
  ASSERT_TRUE(routed.connect(2000));
  AddressStats stats;
  ASSERT_TRUE(routed.layer->address_stats(Endpoint{routed.b_address.host, routed.b_address.port}, stats));
  EXPECT_GT(stats.sent, 0u);
  EXPECT_GT(stats.received, 0u);
  EXPECT_NE(stats.last_receive_ns, 0u);
}

TEST(DatagramLayerRouting, TotalLossKeepsTheConnectFromCompleting) {
  EnetPair lossy;
  lossy.layer = DatagramLayer::create(lossy.a->socket, nullptr, nullptr);
  ASSERT_NE(lossy.layer, nullptr);
  const qstl::net::Impair all{0, 0, 1'000'000, 0, 1};
  lossy.layer->set_impairment(&all);
  // A refusal to connect can only be seen by waiting, so the time is kept short.
  EXPECT_FALSE(lossy.connect(300));
  AddressStats stats;
  // The address has an entry although nothing was sent to it: a dropped datagram counts under
  // `dropped` and not under `sent`.
  ASSERT_TRUE(lossy.layer->address_stats(Endpoint{lossy.b_address.host, lossy.b_address.port}, stats));
  EXPECT_GT(stats.dropped, 0u);
  EXPECT_EQ(stats.sent, 0u);
  EXPECT_EQ(stats.received, 0u);
}

}  // namespace
