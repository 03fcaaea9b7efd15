// The endpoint: fragments out and in, the event overflow queue, routing to
// the host or guest side, leave requests.
#include "qstl/session/endpoint.h"

#include <gtest/gtest.h>

#include <memory>

#include "qstl/session/messages.h"

namespace {

using qstl::net::Event;
namespace s = qstl::session;
using Bytes = std::vector<std::uint8_t>;

// Records sends; hands out scripted events on poll.
class ScriptedTransport final : public qstl::net::Transport {
 public:
  // One accepted send, with the bytes copied because the caller's buffer may be gone when the test
  // looks at them.
  struct Sent {
    std::uint32_t peer;
    bool unreliable;
    Bytes bytes;
    bool flush;
  };
  std::string local_address() override { return "test:local"; }
  std::vector<std::string> local_addresses() override { return {local_address()}; }
  std::uint32_t connect(const std::string&, std::int32_t) override { return 1; }
  void punch(const std::string&, std::int32_t) override {}
  void set_relay(const std::string&, const std::array<std::uint8_t, 16>&) override {}
  std::uint32_t ice_create(bool, std::int32_t) override { return 0; }
  std::string ice_local_description(std::uint32_t) override { return {}; }
  bool ice_set_remote_description(std::uint32_t, const std::string&) override { return false; }
  bool ice_add_remote_candidate(std::uint32_t, const std::string&) override { return false; }
  void ice_remote_done(std::uint32_t) override {}
  bool ice_gather(std::uint32_t) override { return false; }
  bool send(std::uint32_t peer, bool unreliable, const std::uint8_t* data, std::size_t length,
            bool flush) override {
    // A refused datagram is not recorded, so a piece or message that is too large shows up both as
    // a failed send and as a missing entry.
    if (length == 0 || length > qstl::net::kMaxDatagram) return false;
    sent.push_back(Sent{peer, unreliable, Bytes(data, data + length), flush});
    return true;
  }
  void disconnect(std::uint32_t peer, std::uint32_t reason) override { disconnects.push_back({peer, reason}); }
  void drop(std::uint32_t) override {}
  void poll(std::uint32_t, std::vector<Event>& out) override {
    // Events leave in the order they were pushed and are delivered once; without the clear the
    // next service call would replay them.
    for (Event& e : pending) out.push_back(std::move(e));
    pending.clear();
  }
  void wake() override {}
  bool peer_info(std::uint32_t peer, qstl::net::PeerInfo& info) override {
    // Only peer 4 has a description, which the routing test expects to arrive with the connected
    // call.
    if (peer != 4) return false;
    info.description = "10.0.0.4:7777";
    return true;
  }

  std::vector<Sent> sent;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> disconnects;
  std::vector<Event> pending;
};

// Serves as the host or the guest side and records every call, so a test can tell which side was
// reached, with what and in which order.
class RecordingSide final : public s::MatchSide {
 public:
  struct Datagram {
    std::uint32_t peer;
    Bytes bytes;
    std::int64_t receive_time;
  };
  void on_connected(std::uint32_t peer, std::uint32_t tag, std::int64_t, const std::string& description) override {
    connected.push_back({peer, tag});
    descriptions.push_back(description);
  }
  void on_disconnected(std::uint32_t peer, const std::string& reason, std::int64_t) override {
    disconnected.push_back({peer, reason});
  }
  void on_datagram(std::uint32_t peer, const std::uint8_t* data, std::size_t size, std::int64_t receive_time,
                   std::int64_t) override {
    // The bytes are copied, since data is only a view of a buffer the endpoint owns.
    datagrams.push_back(Datagram{peer, Bytes(data, data + size), receive_time});
  }
  void on_command(const s::SessionCommand& command, std::int64_t) override { commands.push_back(command); }
  void service(std::int64_t) override { ++services; }

  std::vector<std::pair<std::uint32_t, std::uint32_t>> connected;
  std::vector<std::string> descriptions;
  std::vector<std::pair<std::uint32_t, std::string>> disconnected;
  std::vector<Datagram> datagrams;
  std::vector<s::SessionCommand> commands;
  int services = 0;
};

class EndpointTest : public ::testing::Test {
 protected:
  EndpointTest() {
    s::Endpoint::Hooks hooks;
    hooks.log = [this](const std::string& line) { logged.push_back(line); };
    // The time stands still at 5,000 unless a test changes it, so a datagram stamped from this
    // clock can be told from one with its own time.
    hooks.now = [this] { return now; };
    endpoint = std::make_unique<s::Endpoint>(&transport, std::move(hooks), nullptr);
  }

  // A reliable message of `size` bytes: a header, then counting bytes.
  static Bytes message(std::size_t size) {
    Bytes m;
    s::put_header(m, s::MsgType::START, 0);
    // The value depends on the position, so lost or swapped pieces change the joined bytes: index
    // 1000, where a second piece begins, holds 7000 mod 256 = 88. A size below the header's length
    // yields just the header.
    for (std::size_t i = m.size(); i < size; ++i) m.push_back(static_cast<std::uint8_t>(i * 7));
    return m;
  }
  Event data(std::uint32_t peer, const Bytes& bytes, std::int64_t time, bool unreliable = false) {
    Event e;
    e.kind = Event::Kind::data;
    e.peer = peer;
    e.data = bytes;
    e.time = time;
    e.unreliable = unreliable;
    return e;
  }
  RecordingSide& guest() {
    auto side = std::make_unique<RecordingSide>();
    // Taken before the move, the reference stays good because moving the pointer does not move the
    // object. It ends when the endpoint gives up the side.
    RecordingSide& ref = *side;
    endpoint->set_guest(std::move(side));
    return ref;
  }

  std::int64_t now = 5'000;
  std::vector<std::string> logged;
  ScriptedTransport transport;
  // Declared last and so destroyed first, while the transport it points to and the members its
  // hooks use still exist.
  std::unique_ptr<s::Endpoint> endpoint;
};

TEST_F(EndpointTest, LongReliableMessagesTravelInFragments) {
  struct Case {
    std::size_t size;
    std::vector<std::size_t> pieces;  // payload bytes of each send; empty: sent whole
    bool accepted;
  };
  // 1,100 bytes is the most that travels whole. One byte more is cut into 1,000 and 101. Sixteen
  // pieces of 1,000 are the upper limit, so 16,001 bytes, which would need a seventeenth, are
  // refused.
  const Case cases[] = {
      {1100, {}, true},
      {1101, {1000, 101}, true},
      {16000, std::vector<std::size_t>(16, 1000), true},
      {16001, {}, false},
  };
  for (const Case& c : cases) {
    transport.sent.clear();
    logged.clear();
    const Bytes m = message(c.size);
    EXPECT_EQ(endpoint->send_message(3, true, m, true), c.accepted) << c.size;
    if (!c.accepted) {
      // The refusal comes before the first piece goes out; otherwise the receiver would be left
      // with a message that never completes.
      EXPECT_TRUE(transport.sent.empty());
      EXPECT_EQ(logged, std::vector<std::string>{"a control message of 16001 bytes is too long to send"});
      continue;
    }
    if (c.pieces.empty()) {
      ASSERT_EQ(transport.sent.size(), 1u);
      EXPECT_EQ(transport.sent[0].bytes, m);
      EXPECT_TRUE(transport.sent[0].flush);
      continue;
    }
    ASSERT_EQ(transport.sent.size(), c.pieces.size()) << c.size;
    Bytes joined;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      const auto& piece = transport.sent[i];
      EXPECT_FALSE(piece.unreliable);
      EXPECT_EQ(piece.flush, i + 1 == c.pieces.size()) << "flush on the last piece only";
      // Each piece carries ten bytes in front of its payload: an eight-byte header with type 13,
      // then the piece's index and the count. The second piece of the 1,101 byte message ends this
      // prefix with 1, 2 and is 111 bytes long.
      ASSERT_EQ(piece.bytes.size(), 10 + c.pieces[i]);
      EXPECT_EQ(Bytes(piece.bytes.begin(), piece.bytes.begin() + 10),
                (Bytes{0xB5, 1, 13, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(i),
                       static_cast<std::uint8_t>(c.pieces.size())}));
      joined.insert(joined.end(), piece.bytes.begin() + 10, piece.bytes.end());
    }
    EXPECT_EQ(joined, m);
  }
  // Without flush no piece flushes; unreliable messages are never split.
  transport.sent.clear();
  endpoint->send_message(3, true, message(1101), false);
  EXPECT_FALSE(transport.sent[0].flush || transport.sent[1].flush);
  // 1,150 bytes go out as one datagram although a reliable message of that size would be split,
  // while 1,201 fail instead of being cut up. Peer 0 is refused as no peer at all.
  EXPECT_FALSE(endpoint->send_message(3, false, message(1201), true));
  EXPECT_TRUE(endpoint->send_message(3, false, message(1150), true));
  EXPECT_TRUE(transport.sent.back().unreliable);
  EXPECT_FALSE(endpoint->send_message(0, true, message(20), true));
}

TEST_F(EndpointTest, FragmentsAreJoinedPerPeer) {
  RecordingSide& side = guest();
  const Bytes m = message(2500);
  // The endpoint's own output is used as input: 2,500 bytes become pieces of 1,000, 1,000 and 500.
  // They are sent to peer 3 and fed back as if from peers 7 and 8, which works because a piece
  // does not name its peer.
  endpoint->send_message(3, true, m, true);
  const std::vector<ScriptedTransport::Sent> pieces = transport.sent;
  ASSERT_EQ(pieces.size(), 3u);

  // 0, 1, 2 in order: one joined message with the last piece's time.
  for (std::size_t i = 0; i < 3; ++i) transport.pending.push_back(data(7, pieces[i].bytes, 100 + 10 * i));
  endpoint->service(0);
  ASSERT_EQ(side.datagrams.size(), 1u);
  EXPECT_EQ(side.datagrams[0].bytes, m);
  EXPECT_EQ(side.datagrams[0].receive_time, 120);

  // 0 then 2: the piece 2 datagram reaches the side as it is.
  side.datagrams.clear();
  transport.pending.push_back(data(7, pieces[0].bytes, 0));
  // Piece 1 is missing, so nothing can be joined. Piece 0 is never handed on, and only one
  // datagram comes out. The time 0 stands for no stamp.
  transport.pending.push_back(data(7, pieces[2].bytes, 0));
  endpoint->service(0);
  ASSERT_EQ(side.datagrams.size(), 1u);
  EXPECT_EQ(side.datagrams[0].bytes, pieces[2].bytes);
  EXPECT_EQ(side.datagrams[0].receive_time, now) << "an unstamped datagram takes the current time";

  // A disconnect between pieces throws the partial message away; another
  // peer's pieces are kept apart.
  side.datagrams.clear();
  transport.pending.push_back(data(7, pieces[0].bytes, 1));
  transport.pending.push_back(data(8, pieces[0].bytes, 1));
  Event gone;
  gone.kind = Event::Kind::disconnected;
  gone.peer = 7;
  gone.text = "timeout";
  transport.pending.push_back(gone);
  // Peer 7's piece 0 went with the disconnect, so its piece 1 has nothing to continue and passes
  // through unchanged. Peer 8's three pieces still join, although peer 7's events lie between
  // them.
  transport.pending.push_back(data(7, pieces[1].bytes, 2));
  transport.pending.push_back(data(8, pieces[1].bytes, 2));
  transport.pending.push_back(data(8, pieces[2].bytes, 3));
  endpoint->service(0);
  ASSERT_EQ(side.datagrams.size(), 2u);
  EXPECT_EQ(side.datagrams[0].peer, 7u);
  EXPECT_EQ(side.datagrams[0].bytes, pieces[1].bytes);
  EXPECT_EQ(side.datagrams[1].peer, 8u);
  EXPECT_EQ(side.datagrams[1].bytes, m);
  EXPECT_EQ(side.disconnected.size(), 1u);

  // A broken piece is handed on as it is; an unreliable one is never joined.
  side.datagrams.clear();
  // A count of 1 cannot occur in a real split, as a message that fits in one piece is sent whole.
  const Bytes broken = {0xB5, 1, 13, 0, 0, 0, 0, 0, 0, 1};  // count 1
  transport.pending.push_back(data(7, broken, 1));
  transport.pending.push_back(data(7, pieces[0].bytes, 1, true));
  endpoint->service(0);
  ASSERT_EQ(side.datagrams.size(), 2u);
  EXPECT_EQ(side.datagrams[0].bytes, broken);
  EXPECT_EQ(side.datagrams[1].bytes, pieces[0].bytes);
}

TEST_F(EndpointTest, EventsBeyondAFullRingWaitInOrder) {
  s::SharedState& shared = endpoint->shared();
  // The ring takes kEventRingSize records and the last one has to wait in the overflow queue.
  for (std::uint32_t i = 0; i < s::kEventRingSize + 1; ++i) {
    s::GameEvent e;
    e.kind = s::EventKind::tick_inputs;
    e.a = i;
    endpoint->queue_event(e);
  }
  EXPECT_EQ(endpoint->overflow_size(), 1u);
  s::GameEvent got;
  ASSERT_TRUE(shared.events.pop(got));
  EXPECT_EQ(got.a, 0u);
  // The pop above freed one slot. The waiting record must come out after all those already in the
  // ring, which the loop below checks by its number.
  endpoint->flush_commands();  // moves the waiting record into the ring
  EXPECT_EQ(endpoint->overflow_size(), 0u);
  for (std::uint32_t i = 1; i < s::kEventRingSize + 1; ++i) {
    ASSERT_TRUE(shared.events.pop(got));
    ASSERT_EQ(got.a, i);
  }
  EXPECT_FALSE(shared.events.pop(got));
  EXPECT_TRUE(logged.empty());
}

TEST_F(EndpointTest, AnUnreadRingIsLoggedOnceAndLosesNothing) {
  // The overflow passes its high-water mark of 8,192 by ten records. The warning comes at the mark
  // and not again for the ten after it, and every record is still queued.
  for (std::uint32_t i = 0; i < s::kEventRingSize + s::Endpoint::kOverflowHighWater + 10; ++i) {
    s::GameEvent e;
    e.a = i;
    endpoint->queue_event(e);
  }
  EXPECT_EQ(logged, std::vector<std::string>{"warning: 8192 game events wait beyond the full event ring"});
  EXPECT_EQ(endpoint->overflow_size(), s::Endpoint::kOverflowHighWater + 10);
}

TEST_F(EndpointTest, LeaveRequestsAndCommandsReachTheSide) {
  s::SharedState& shared = endpoint->shared();
  // No side yet: the request is consumed and dropped, commands too.
  shared.leave_request.store(3);
  s::SessionCommand c;
  c.kind = s::CommandKind::input;
  c.a = 9;
  shared.commands.push(c);
  endpoint->flush_commands();
  EXPECT_EQ(shared.leave_request.load(), 0);
  EXPECT_EQ(shared.commands.unread(), 0u);

  RecordingSide& side = guest();
  shared.commands.push(c);
  shared.leave_request.store(2);
  endpoint->flush_commands();
  // Exactly two commands prove that nothing from before the side existed was kept. The ring's
  // commands come first and the leave follows, with the requested value 2 in b.
  ASSERT_EQ(side.commands.size(), 2u);
  EXPECT_EQ(side.commands[0].a, 9u);
  EXPECT_EQ(side.commands[1].kind, s::CommandKind::leave);
  EXPECT_EQ(side.commands[1].b, 2u);
  // The first flush had no side to service, so only the second one counts.
  EXPECT_EQ(side.services, 1);
}

TEST_F(EndpointTest, TheHostTakesEveryCallWhenBothExist) {
  RecordingSide& g = guest();
  auto host_side = std::make_unique<RecordingSide>();
  RecordingSide& h = *host_side;
  endpoint->set_host(std::move(host_side));

  Event up;
  up.kind = Event::Kind::connected;
  up.peer = 4;
  up.tag = 2;
  transport.pending.push_back(up);
  transport.pending.push_back(data(4, {0xB5, 1, 12, 0, 0, 0, 0, 0, 1}, 9));
  endpoint->shared().commands.push(s::SessionCommand{});
  // One service call does both halves, the transport's events and then the command ring, yet
  // services the host just once.
  endpoint->service(0);
  EXPECT_EQ(h.connected, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{4, 2}}));
  EXPECT_EQ(h.descriptions, std::vector<std::string>{"10.0.0.4:7777"});
  EXPECT_EQ(h.datagrams.size(), 1u);
  EXPECT_EQ(h.commands.size(), 1u);
  EXPECT_EQ(h.services, 1);
  EXPECT_TRUE(g.connected.empty() && g.datagrams.empty() && g.commands.empty());
  EXPECT_EQ(g.services, 0);

  endpoint->disconnect(4, 3);
  // Peer 0 is dropped here and does not reach the transport, so a single disconnect is recorded.
  endpoint->disconnect(0, 3);
  EXPECT_EQ(transport.disconnects, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{4, 3}}));
}

TEST_F(EndpointTest, ClockOperationsFallBackWithoutHooks) {
  // Without hooks the endpoint keeps the offset itself. It cannot step the phase, and says so by
  // returning false.
  EXPECT_EQ(endpoint->clock_offset(), 0);
  endpoint->set_clock_offset(-1234);
  EXPECT_EQ(endpoint->clock_offset(), -1234);
  EXPECT_FALSE(endpoint->phase_step(1));

  std::int64_t stored = 0;
  std::int32_t stepped = 0;
  s::Endpoint::Hooks hooks;
  // The added 1 shows that the value is read through the hook: an endpoint returning its own copy
  // would give 50, not 51.
  hooks.clock_offset = [&] { return stored + 1; };
  hooks.set_clock_offset = [&](std::int64_t v) { stored = v; };
  hooks.phase_step = [&](std::int32_t q) { stepped = q; };
  auto hooked = std::make_unique<s::Endpoint>(nullptr, std::move(hooks), nullptr);
  hooked->set_clock_offset(50);
  EXPECT_EQ(hooked->clock_offset(), 51);
  EXPECT_TRUE(hooked->phase_step(-2));
  EXPECT_EQ(stepped, -2);
  EXPECT_FALSE(hooked->send_message(1, true, message(20), true)) << "no transport";
  hooked->service(0);  // no transport: only the command half
}

TEST(SharedStateTest, AnEndpointCanUseTheCallersBlock) {
  auto shared = std::make_unique<s::SharedState>();
  // The caller keeps ownership of the block, which is declared first and so outlives the endpoint.
  // Given null, as in the fixture, the endpoint provides a block of its own.
  auto endpoint = std::make_unique<s::Endpoint>(nullptr, s::Endpoint::Hooks{}, shared.get());
  EXPECT_EQ(&endpoint->shared(), shared.get());
  EXPECT_EQ(shared->local_seat, -1);
  EXPECT_EQ(shared->config, s::MatchConfig{});
  EXPECT_EQ(shared->end.seat, 255);
}

}  // namespace
