// Feeds a sequence of datagrams from two peers, with disconnects between
// them, through the endpoint's fragment reassembly. Each record of the
// input: a flag byte (bit 0 unreliable, bit 1 the second peer, bit 2 a
// disconnect instead of data, bit 3 a fragment header made from the next
// two bytes), a length byte, then that many bytes. Nothing handed on may be
// longer than 16 fragments of payload, and what the endpoint keeps stays
// bounded.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz_input.h"
#include "qstl/session/endpoint.h"
#include "qstl/session/messages.h"

namespace {

namespace s = qstl::session;
using qstl::net::Event;

class ListTransport final : public qstl::net::Transport {
 public:
  std::string local_address() override { return "fuzz:"; }
  std::vector<std::string> local_addresses() override { return {}; }
  std::uint32_t connect(const std::string&, std::int32_t) override { return 0; }
  void punch(const std::string&, std::int32_t) override {}
  void set_relay(const std::string&, const std::array<std::uint8_t, 16>&) override {}
  std::uint32_t ice_create(bool, std::int32_t) override { return 0; }
  std::string ice_local_description(std::uint32_t) override { return {}; }
  bool ice_set_remote_description(std::uint32_t, const std::string&) override { return false; }
  bool ice_add_remote_candidate(std::uint32_t, const std::string&) override { return false; }
  void ice_remote_done(std::uint32_t) override {}
  bool ice_gather(std::uint32_t) override { return false; }
  bool send(std::uint32_t, bool, const std::uint8_t*, std::size_t, bool) override { return false; }
  void disconnect(std::uint32_t, std::uint32_t) override {}
  void drop(std::uint32_t) override {}
  void poll(std::uint32_t, std::vector<Event>& out) override {
    for (Event& e : events) out.push_back(std::move(e));
    events.clear();
  }
  void wake() override {}
  bool peer_info(std::uint32_t, qstl::net::PeerInfo&) override { return false; }

  std::vector<Event> events;
};

class CheckingSide final : public s::MatchSide {
 public:
  void on_connected(std::uint32_t, std::uint32_t, std::int64_t, const std::string&) override {}
  void on_disconnected(std::uint32_t, const std::string&, std::int64_t) override {}
  void on_datagram(std::uint32_t peer, const std::uint8_t* data, std::size_t size, std::int64_t receive_time,
                   std::int64_t) override {
    if (peer != 1 && peer != 2) std::abort();
    if (size > s::kFragmentPayload * s::kMaxFragments + s::kFragmentHeaderSize) std::abort();
    // Every byte handed on must be readable (the sanitizers watch).
    unsigned sum = 0;
    for (std::size_t i = 0; i < size; ++i) sum += data[i];
    seen = seen + sum;
    if (receive_time <= 0) std::abort();
  }
  void on_command(const s::SessionCommand&, std::int64_t) override {}
  void service(std::int64_t) override {}

  volatile unsigned seen = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::Input in{data, size};
  ListTransport transport;
  s::Endpoint::Hooks hooks;
  std::int64_t clock = 1;
  hooks.now = [&clock] { return clock; };
  auto endpoint = std::make_unique<s::Endpoint>(&transport, std::move(hooks), nullptr);
  endpoint->set_guest(std::make_unique<CheckingSide>());
  while (in.pos < in.size) {
    const auto flags = in.take<std::uint8_t>();
    const auto length = in.take<std::uint8_t>();
    Event e;
    e.peer = (flags & 2) != 0 ? 2 : 1;
    if ((flags & 4) != 0) {
      e.kind = Event::Kind::disconnected;
      e.text = "fuzz";
    } else {
      e.kind = Event::Kind::data;
      e.unreliable = (flags & 1) != 0;
      e.time = (flags & 0x10) != 0 ? 0 : clock;
      if ((flags & 8) != 0) {
        const auto index = in.take<std::uint8_t>();
        const auto count = in.take<std::uint8_t>();
        e.data = {0xB5, 1, 13, 0, 0, 0, 0, 0, index, count};
        // Long pieces: the length byte counts in fours.
        const auto payload = in.bytes(std::size_t{length} * 4);
        e.data.insert(e.data.end(), payload.begin(), payload.end());
      } else {
        e.data = in.bytes(length);
      }
    }
    transport.events.push_back(std::move(e));
    ++clock;
  }
  endpoint->service(0);
  return 0;
}
