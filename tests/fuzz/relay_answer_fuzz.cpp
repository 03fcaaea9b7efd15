// Feeds arbitrary datagrams to a datagram layer's receive, as if they came
// from the lobby's relay or elsewhere, then runs the relay link's answer
// step over what the layer set aside. Only relay events come out, with
// texts of bounded size, whatever the bytes.
//
// Input: a sequence of records, each one byte of flags (bit 0: from the
// relay's address, else from another port; bit 1: from an ICE address),
// one byte of length and that many bytes (cut short at the end).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "qstl/net/datagram_layer.h"
#include "qstl/net/relay_link.h"

namespace {

struct Datagram {
  ENetAddress from;
  std::vector<std::uint8_t> bytes;
};
std::deque<Datagram>* g_incoming = nullptr;

int scripted_receive(ENetSocket, ENetAddress* from, ENetBuffer* buffers, std::size_t count) {
  if (g_incoming->empty()) return 0;
  Datagram d = std::move(g_incoming->front());
  g_incoming->pop_front();
  *from = d.from;
  if (count == 0 || buffers[0].dataLength < d.bytes.size()) return -2;
  if (!d.bytes.empty()) std::memcpy(buffers[0].data, d.bytes.data(), d.bytes.size());
  return static_cast<int>(d.bytes.size());
}
int no_send(ENetSocket, const ENetAddress*, const ENetBuffer*, std::size_t count) { return static_cast<int>(count); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto relay = *qstl::net::parse_endpoint("127.0.0.1:3478");
  std::deque<Datagram> incoming;
  for (std::size_t at = 0; at + 2 <= size;) {
    const std::uint8_t flags = data[at];
    const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
    Datagram d;
    d.from.host = (flags & 2) != 0 ? qstl::net::ice_address(7).host : relay.host;
    d.from.port = (flags & 1) != 0 ? relay.port : 3479;
    d.bytes.assign(data + at + 2, data + at + 2 + length);
    incoming.push_back(std::move(d));
    at += 2 + length;
  }
  g_incoming = &incoming;

  qstl::net::DatagramLayer* layer = qstl::net::DatagramLayer::create(4242, nullptr, nullptr);
  if (layer == nullptr) std::abort();
  layer->set_socket_calls({no_send, scripted_receive});
  qstl::net::RelayLink link([](const qstl::net::Endpoint&, const std::uint8_t*, std::size_t) {});
  std::vector<qstl::net::Event> events;
  link.set_relay("127.0.0.1:3478", {}, 0, events);

  std::uint8_t buffer[1500];
  std::size_t rounds = 0;
  while (!incoming.empty() && rounds++ < 4096) {
    ENetBuffer b{};
    b.data = buffer;
    b.dataLength = sizeof buffer;
    ENetAddress from{};
    layer->socket_receive(&from, &b, 1);
    qstl::net::Endpoint source;
    std::uint8_t control[64];
    while (const std::size_t got = layer->read_control(source, control, sizeof control)) {
      if (got > qstl::net::DatagramLayer::kControlBytes) std::abort();
      link.answer(source, control, got, 1'000'000, events);
    }
  }
  for (const qstl::net::Event& e : events) {
    if (e.kind != qstl::net::Event::Kind::relay_address && e.kind != qstl::net::Event::Kind::error) std::abort();
    if (e.text.size() > 64 || e.address.size() > 21) std::abort();
  }
  qstl::net::DatagramLayer::destroy(layer);
  g_incoming = nullptr;
  return 0;
}
