// A host on the recording environment, with helpers that admit members
// the way the lobby and the transport do, and start a match.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "port/session/session_fakes.h"
#include "qstl/session/host.h"

namespace host_fixture {

namespace s = qstl::session;
using session_fakes::FakeEnv;

class HostTest : public ::testing::Test {
 public:
  static constexpr std::int64_t kSecond = 1'000'000'000;

  static s::HostConfig base_config() {
    s::HostConfig c;
    c.host_name = "Hosty";
    c.build = session_fakes::digest_of(0xB1);
    c.content = session_fakes::digest_of(0xC1);
    c.mods = "a@1,b@2";
    c.seed = 77;
    c.tag = 0x0A0B0C0D;
    c.ready_at_creation = 1;
    return c;
  }
  void SetUp() override { make(base_config()); }
  void make(const s::HostConfig& c) {
    host = std::make_unique<s::Host>(env, c);
    config = c;
  }
  static std::uint64_t secret(std::uint32_t id) { return 0x5EC0000000ull + id; }
  std::vector<std::uint8_t> hello(std::uint32_t id, const std::string& name = "", std::uint8_t spectate = 0) {
    return session_fakes::hello_bytes(id, secret(id), name, config.build, config.content, config.mods, spectate);
  }
  void datagram(std::uint32_t connection, const std::vector<std::uint8_t>& bytes) {
    host->on_datagram(connection, bytes.data(), bytes.size(), now, now);
  }
  // The lobby admits `id`, its connection `connection` arrives and says
  // HELLO. The connection id doubles as the address key's last digit.
  void admit(std::uint32_t id, std::uint32_t connection, const std::string& lobby_name = "Guest",
             bool spectator = false) {
    host->member_joined(id, lobby_name, spectator, secret(id), now);
    host->connected(connection, id, now, "10.0.0." + std::to_string(connection));
    datagram(connection, hello(id));
  }
  void ready(std::uint32_t id, std::uint32_t connection) {
    std::vector<std::uint8_t> out;
    s::encode_request(out, 0, s::Request{2, 1});
    datagram(connection, out);
  }
  // Guests 1.. on connections 101.. take the seats after the host's seat 0,
  // get ready, and the match starts.
  void start_with(int guests, std::uint8_t mode = 0) {
    if (mode != 0) host->set_config(mode, 3, 0, 0);
    for (int g = 1; g <= guests; ++g) {
      admit(static_cast<std::uint32_t>(g), 100 + static_cast<std::uint32_t>(g), "Guest" + std::to_string(g));
      ready(static_cast<std::uint32_t>(g), 100 + static_cast<std::uint32_t>(g));
    }
    host->set_ready(true);
    ASSERT_TRUE(host->start(now));
  }
  // An INPUT from the guest on `connection` with the match tag.
  void input(std::uint32_t connection, const s::InputMsg& m) {
    datagram(connection, session_fakes::input_bytes(host->started() ? host->match().tag : 0, m));
  }
  static s::InputMsg pads_for(std::uint8_t seat, std::uint32_t first, std::vector<s::PadRecord> pads,
                              std::uint32_t ack = 0) {
    s::InputMsg m;
    m.seat = seat;
    m.first = first;
    m.pads = std::move(pads);
    m.ack = ack;
    return m;
  }
  // The host's own pads for game ticks 1..n (pad value = the tick).
  void host_pads(std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t t = from; t <= to; ++t) {
      s::SessionCommand c;
      c.kind = s::CommandKind::input;
      c.a = t;
      c.pad = session_fakes::pad_of(static_cast<std::uint16_t>(t));
      host->on_command(c, now);
    }
  }

  FakeEnv env;
  s::HostConfig config;
  std::unique_ptr<s::Host> host;
  std::int64_t now = 3 * kSecond;
};

}  // namespace host_fixture
