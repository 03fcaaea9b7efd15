// Drives a host and a guest with arbitrary sequences of datagrams from up
// to four peers, connections, disconnects, lobby news, game commands and
// time steps, on an environment that keeps nothing it is handed (so memory
// stays bounded by what the sides themselves keep). Each record starts
// with an operation byte: bits 0-2 the operation, bits 3-4 the peer (1 to
// 4), bit 6 the match tag instead of 0, bit 7 a header made for the body.
//   0 datagram to the host: length byte, bytes (with bit 7 the first byte
//     is the type and the rest the body)
//   1 connection to the host: claimed member byte
//   2 disconnect of the peer on both sides ("timeout" with bit 6)
//   3 time: byte + 1 times 10 ms, then both services
//   4 datagram to the guest, as for 0
//   5 host game command: kind byte, a (u16), b (u8), c (u32)
//   6 lobby news or a host user's action: kind byte, id byte, secret byte
//   7 guest: connect, a game command or a user's action: kind byte, a (u16)
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "qstl/session/guest.h"
#include "qstl/session/host.h"

namespace {

namespace s = qstl::session;

class DiscardingEnv final : public s::CoreEnv {
 public:
  bool send_message(std::uint32_t peer, bool, const std::vector<std::uint8_t>& bytes, bool) override {
    if (peer == 0 || bytes.size() < s::kHeaderSize) std::abort();
    sent += bytes.size();
    return true;
  }
  void disconnect(std::uint32_t, std::uint32_t) override {}
  void queue_event(const s::GameEvent&) override { ++events; }
  void note(const s::CoreNote&) override {}
  std::int64_t clock_offset() override { return offset; }
  void set_clock_offset(std::int64_t ns) override { offset = ns; }
  bool phase_step(std::int32_t) override { return true; }
  void log(const std::string& line) override {
    if (line.size() > 511) std::abort();
  }
  s::SharedState& shared() override { return *state; }
  bool is_own_attempt(std::uint32_t peer) override { return peer != 0; }

  std::uint64_t sent = 0;
  std::uint64_t events = 0;
  std::int64_t offset = 0;
  std::unique_ptr<s::SharedState> state = std::make_unique<s::SharedState>();
};

std::vector<std::uint8_t> datagram(fuzz_support::Input& in, std::uint8_t op, std::uint32_t match_tag) {
  const auto length = in.take<std::uint8_t>();
  std::vector<std::uint8_t> body = in.bytes(length);
  if ((op & 0x80) == 0 || body.empty()) return body;
  std::vector<std::uint8_t> out;
  s::put_header(out, static_cast<s::MsgType>(body[0]), (op & 0x40) != 0 ? match_tag : 0);
  out.insert(out.end(), body.begin() + 1, body.end());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::Input in{data, size};
  DiscardingEnv host_env;
  DiscardingEnv guest_env;
  s::HostConfig config;
  config.mode = 0;
  config.ready_at_creation = 1;
  config.auto_start = 1;
  config.host_name = "Host";
  s::Host host(host_env, config);
  s::GuestConfig guest_config;
  guest_config.member = 1;
  guest_config.secret = 5;
  guest_config.wanted_seat = 1;
  guest_config.auto_ready = 1;
  guest_config.phase_sync = 1;
  s::Guest guest(guest_env, guest_config);
  std::int64_t now = 1'000'000'000;
  int records = 0;
  while (in.pos < in.size && ++records < 4096) {
    const auto op = in.take<std::uint8_t>();
    const std::uint32_t peer = 1 + (op >> 3 & 3);
    switch (op & 7) {
      case 0: {
        const auto bytes = datagram(in, op, host.match().tag);
        host.on_datagram(peer, bytes.data(), bytes.size(), now, now);
        break;
      }
      case 1:
        host.on_connected(peer, in.take<std::uint8_t>(), now, "10.0.0." + std::to_string(peer) + ":7000");
        break;
      case 2:
        host.on_disconnected(peer, (op & 0x40) != 0 ? "peer timeout" : "remote disconnect", now);
        guest.on_disconnected(peer, "remote disconnect", now);
        break;
      case 3:
        now += (std::int64_t{in.take<std::uint8_t>()} + 1) * 10'000'000;
        host.service(now);
        guest.service(now);
        break;
      case 4: {
        const auto bytes = datagram(in, op, guest.match().tag);
        guest.on_datagram(peer, bytes.data(), bytes.size(), now, now);
        break;
      }
      case 5: {
        s::SessionCommand c;
        c.kind = static_cast<s::CommandKind>(in.take<std::uint8_t>() % 7);
        c.a = in.take<std::uint16_t>();
        c.b = in.take<std::uint8_t>();
        c.c = in.take<std::uint32_t>();
        c.d = now + std::int64_t{c.b} * 1'000'000;
        c.pad.buttons = static_cast<std::uint16_t>(c.c);
        host.on_command(c, now);
        break;
      }
      case 6: {
        const auto kind = in.take<std::uint8_t>();
        const auto id = in.take<std::uint8_t>();
        const auto secret = in.take<std::uint8_t>();
        switch (kind % 8) {
          case 0:
            host.member_joined(id, "N\n" + std::to_string(id), (kind & 0x10) != 0, secret, now);
            break;
          case 1:
            host.member_left(id, static_cast<std::uint8_t>(1 + secret % 3), now);
            break;
          case 2:
            host.kick(id, now);
            break;
          case 3:
            host.start(now);
            break;
          case 4:
            host.set_config(static_cast<std::uint8_t>(secret % 3), id, secret, id);
            break;
          case 5:
            host.take_slot(static_cast<std::int8_t>(id));
            host.set_ready((secret & 1) != 0);
            break;
          case 6:
            host.drop_slot(static_cast<std::int8_t>(id), now);
            break;
          default:
            host.set_link(id, secret);
            break;
        }
        break;
      }
      default: {
        const auto kind = in.take<std::uint8_t>();
        const auto a = in.take<std::uint16_t>();
        switch (kind % 4) {
          case 0:
            guest.on_connected(peer, 0, now, "");
            break;
          case 1: {
            s::SessionCommand c;
            c.kind = static_cast<s::CommandKind>((kind >> 2) % 7);
            c.a = a;
            c.b = kind >> 4;
            c.d = now + a;
            guest.on_command(c, now);
            break;
          }
          case 2:
            guest.take_slot(static_cast<std::int8_t>(a));
            guest.set_ready((a & 1) != 0);
            break;
          default:
            guest.on_lobby_host_left(now);
            break;
        }
        break;
      }
    }
    if (host.pending_count() > 4) std::abort();
    if (host.members().size() > 257) std::abort();
  }
  return 0;
}
