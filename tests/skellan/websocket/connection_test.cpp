// Tests of the WebSocket client's rules over a scripted transport whose
// callbacks come from a second thread, as a platform's do, while it holds
// its own recursive lock (so the client's re-entrant `close` from inside a
// callback is exercised).
#include "skellan/websocket/websocket.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "skellan/task/task.h"
#include "skellan/websocket/transport.h"
#include "websocket/connection_state.h"

namespace skellan::ws {
namespace {

using namespace std::chrono_literals;
using detail::EventSink;

// What one fake transport saw; outlives the transport.
struct Script {
  // Guards the fields below. deliver holds it for the whole callback, and when the client calls
  // close or abort from there, FakeTransport locks it again on the same thread, which a plain
  // mutex does not allow.
  std::recursive_mutex mutex;  // the transport's own lock
  Options started;
  bool was_started = false;
  std::vector<std::pair<MessageType, std::string>> sends;
  std::vector<std::pair<uint16_t, std::string>> closes;
  // Set by start and emptied by abort. While it is empty, deliver runs nothing.
  std::shared_ptr<EventSink> sink;
  int aborts = 0;
  // When false, send refuses the data and records nothing, which lets a test play a failing
  // transport.
  bool accept_sends = true;

  // Runs `call` on a platform thread under the transport's lock, as long
  // as the transport has not been aborted.
  void deliver(const std::function<void(EventSink&)>& call) {
    std::thread platform([&] {
      std::lock_guard lock(mutex);
      if (sink) call(*sink);
    });
    // Waiting here means the client has handled the callback before the test's next line, so tests
    // can check state and events at once. It also keeps the by-reference captures valid while the
    // thread runs.
    platform.join();
  }
  // Returns a copy taken under the lock, so the caller can inspect it while other threads go on
  // recording.
  std::vector<std::pair<uint16_t, std::string>> closes_seen() {
    std::lock_guard lock(mutex);
    return closes;
  }
  // The worker aborts right after it queues the time-out's event.
  int aborts_after_worker() {
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < give_up) {
      {
        // The inner scope frees the lock before the sleep; holding it throughout would keep the
        // worker's abort from ever being counted.
        std::lock_guard lock(mutex);
        if (aborts > 0) return aborts;
      }
      std::this_thread::sleep_for(1ms);
    }
    // Giving up returns 0, which fails the caller's comparison with 1 instead of hanging the test.
    return 0;
  }
};

// Records what the client asks for and leaves each answer to the test, which plays the server
// through Script::deliver. The record is shared, so a test can still read it after the client has
// destroyed the transport.
class FakeTransport final : public detail::Transport {
 public:
  explicit FakeTransport(std::shared_ptr<Script> script) : script_(std::move(script)) {}
  void start(const Options& options, std::shared_ptr<EventSink> sink) override {
    std::lock_guard lock(script_->mutex);
    script_->started = options;
    script_->was_started = true;
    // Keeping the sink is what lets deliver reach the client; until start has run there is nobody
    // to call.
    script_->sink = std::move(sink);
  }
  bool send(MessageType type, std::string data) override {
    std::lock_guard lock(script_->mutex);
    if (!script_->accept_sends) return false;
    script_->sends.emplace_back(type, std::move(data));
    return true;
  }
  void close(uint16_t code, std::string reason) override {
    std::lock_guard lock(script_->mutex);
    script_->closes.emplace_back(code, std::move(reason));
  }
  void abort() override {
    std::lock_guard lock(script_->mutex);
    ++script_->aborts;
    // Dropping the sink stops later deliveries and gives up the script's share of the connection,
    // which the release test relies on when it expects the sink to expire.
    script_->sink.reset();
  }

 private:
  std::shared_ptr<Script> script_;
};

// Ties one script to the factory given to connect. The factory captures this, so the fixture must
// outlive every call of it, and all transports it makes write to the same script.
struct Fixture {
  std::shared_ptr<Script> script = std::make_shared<Script>();
  std::atomic<int> factory_calls{0};
  detail::TransportFactory factory() {
    return [this]() -> std::unique_ptr<detail::Transport> {
      ++factory_calls;
      return std::make_unique<FakeTransport>(script);
    };
  }
};

Options secure(std::string url = "wss://lobby.test/ws") {
  Options options;
  options.url = std::move(url);
  return options;
}

// Empties the event queue without waiting: poll returning false ends the loop, so the result may
// be empty.
std::vector<Event> drain(Connection& connection) {
  std::vector<Event> events;
  Event event;
  while (connection.poll(event)) events.push_back(std::move(event));
  return events;
}

// Waits (for a time-out the client keeps on its own worker) until an event
// arrives; short time-outs keep this brief.
std::vector<Event> wait_events(Connection& connection) {
  // The 10 second limit only bounds a failing run. On success the loop ends within about a
  // millisecond of the event, and an empty result then fails the caller's size check.
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  std::vector<Event> events;
  while (events.empty() && std::chrono::steady_clock::now() < give_up) {
    events = drain(connection);
    if (events.empty()) std::this_thread::sleep_for(1ms);
  }
  return events;
}

// Plays a successful upgrade. By the time it returns the client has processed it, and with the
// default argument the server has chosen no protocol.
void open(Fixture& fixture, const std::string& protocol = {}) {
  fixture.script->deliver([&](EventSink& sink) { sink.on_open(protocol, {{"Upgrade", "websocket"}}); });
}

TEST(WebSocketClient, DefaultsAndNormalisation) {
  const Options defaults;
  EXPECT_EQ(defaults.handshake_timeout_ms, 10000);
  EXPECT_EQ(defaults.close_timeout_ms, 5000);
  EXPECT_EQ(defaults.keepalive_interval_ms, 0);
  // In binary units these are 1 MiB for one message, 16 MiB queued for polling and 4 MiB waiting
  // to be sent.
  EXPECT_EQ(defaults.max_message_bytes, 1048576u);
  EXPECT_EQ(defaults.max_queued_bytes, 16777216u);
  EXPECT_EQ(defaults.max_pending_send_bytes, 4194304u);
  EXPECT_FALSE(defaults.allow_plaintext);

  // 0 stays 0, any other value below 15000 is raised to 15000, negative ones included, and larger
  // values pass unchanged.
  const std::pair<int64_t, int64_t> keepalives[] = {
      {1, 15000}, {-5, 15000}, {0, 0}, {15000, 15000}, {15001, 15001}, {20000, 20000}};
  for (const auto& [given, used] : keepalives) {
    Options options;
    options.keepalive_interval_ms = given;
    EXPECT_EQ(detail::normalize_options(options).keepalive_interval_ms, used) << given;
  }

  // The offered protocols travel as one more header after the caller's own,
  // a caller's header of the same name included.
  Fixture fixture;
  Options options = secure();
  options.headers = {{"Sec-WebSocket-Protocol", "mine"}, {"X-Seat", "2"}};
  options.protocols = {"a", "b"};
  Connection connection = connect(options, fixture.factory());
  ASSERT_TRUE(fixture.script->was_started);
  EXPECT_EQ(fixture.script->started.headers,
            (std::vector<Header>{{"Sec-WebSocket-Protocol", "mine"},
                                 {"X-Seat", "2"},
                                 {"Sec-WebSocket-Protocol", "a, b"}}));
  EXPECT_EQ(connection.state(), State::Connecting);
}

TEST(WebSocketClient, RefusedUrlIsOneClosedEventWithoutATransport) {
  struct Case {
    const char* url;
    ErrorCode error;
    const char* message;
  };
  const Case cases[] = {
      {"ws://lobby.test/", ErrorCode::Unsupported, "Plaintext WebSocket URLs are disabled"},
      {"http://lobby.test/", ErrorCode::Unsupported,
       "Only wss:// and explicitly enabled ws:// URLs are supported"},
      {"wss://user@lobby.test/", ErrorCode::InvalidUrl, "Invalid WebSocket URL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Fixture fixture;
    Connection connection = connect(secure(c.url), fixture.factory());
    const std::vector<Event> events = drain(connection);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, EventType::Closed);
    EXPECT_EQ(events[0].error, c.error);
    EXPECT_EQ(events[0].message, c.message);
    EXPECT_EQ(connection.state(), State::Closed);
    // The URL is judged before any transport is made, so a refused one must not reach the factory
    // at all.
    EXPECT_EQ(fixture.factory_calls, 0);
  }
}

TEST(WebSocketClient, NullTransportIsUnavailableAndEmptyFactoryThrows) {
  // A factory that returns null is an expected outcome and is reported as an event. An empty
  // factory is a caller's mistake, and the exception from calling it passes through connect.
  Connection connection =
      connect(secure(), [] { return std::unique_ptr<detail::Transport>(); });
  const std::vector<Event> events = drain(connection);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].error, ErrorCode::Unavailable);
  EXPECT_EQ(events[0].message, "No WebSocket backend is available");
  EXPECT_THROW(connect(secure(), detail::TransportFactory()), std::bad_function_call);
}

TEST(WebSocketClient, ServerProtocolChoice) {
  {
    Fixture fixture;
    Options options = secure();
    options.protocols = {"a", "b"};
    Connection connection = connect(options, fixture.factory());
    open(fixture, "b");
    const std::vector<Event> events = drain(connection);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, EventType::Opened);
    EXPECT_EQ(events[0].protocol, "b");
    EXPECT_EQ(events[0].headers, (std::vector<Header>{{"Upgrade", "websocket"}}));
    EXPECT_EQ(connection.state(), State::Open);
  }
  {
    Fixture fixture;
    Options options = secure();
    options.protocols = {"a", "b"};
    Connection connection = connect(options, fixture.factory());
    // "c" was not offered, so the client starts a close with 1002 from inside the callback. The
    // owner gets no Opened event, and the end is not queued until the transport reports the close.
    open(fixture, "c");
    EXPECT_EQ(connection.state(), State::Closing);
    EXPECT_TRUE(drain(connection).empty());
    EXPECT_EQ(fixture.script->closes_seen(),
              (std::vector<std::pair<uint16_t, std::string>>{
                  {1002, "Server selected an unoffered WebSocket protocol"}}));
    // The transport reports no error here, yet the event must carry the failure the client
    // recorded earlier. The close code and reason still come from the transport.
    fixture.script->deliver([](EventSink& sink) {
      sink.on_closed(ErrorCode::None, "", 0, 1002, "agreed", {});
    });
    const std::vector<Event> events = drain(connection);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].error, ErrorCode::ProtocolError);
    EXPECT_EQ(events[0].message, "Server selected an unoffered WebSocket protocol");
    EXPECT_EQ(events[0].close_code, 1002);
    EXPECT_EQ(events[0].close_reason, "agreed");
  }
}

TEST(WebSocketClient, SendRules) {
  Fixture fixture;
  Options options = secure();
  // One message may hold 8 bytes and all unsent messages together 12; the pending counts noted
  // below are measured against the 12.
  options.max_message_bytes = 8;
  options.max_pending_send_bytes = 12;
  Connection connection = connect(options, fixture.factory());
  EXPECT_EQ(connection.send(MessageType::Text, "early"), SendResult::NotOpen);
  open(fixture);

  // Nine bytes exceed the 8 byte limit. The next two sends use the same bytes, a two-byte lead
  // without its continuation: refused as text, accepted as binary.
  EXPECT_EQ(connection.send(MessageType::Binary, "123456789"), SendResult::TooLarge);
  EXPECT_EQ(connection.send(MessageType::Text, "\xC3\x28"), SendResult::InvalidUtf8);
  EXPECT_EQ(connection.send(MessageType::Binary, "\xC3\x28"), SendResult::Ok);  // 2 pending
  EXPECT_EQ(connection.send(MessageType::Text, "12345678"), SendResult::Ok);     // 10 pending
  // 10 pending plus 3 would be 13, over the limit of 12, although the message itself is small
  // enough.
  EXPECT_EQ(connection.send(MessageType::Text, "abc"), SendResult::BufferFull);
  // Reporting 8 bytes as sent lowers the count from 10 to 2, which makes room for the 3 bytes that
  // were just refused.
  fixture.script->deliver([](EventSink& sink) { sink.on_sent(8, ErrorCode::None, ""); });
  EXPECT_EQ(connection.send(MessageType::Text, "abc"), SendResult::Ok);  // 5 pending

  // A refusal gives the bytes back: afterwards the whole remaining room
  // (7 bytes) is still there.
  fixture.script->accept_sends = false;
  // 5 pending plus 7 is exactly 12, so the client's own checks pass and the refusal comes from the
  // transport. The owner sees it as NotOpen.
  EXPECT_EQ(connection.send(MessageType::Text, "1234567"), SendResult::NotOpen);
  fixture.script->accept_sends = true;
  EXPECT_EQ(connection.send(MessageType::Text, "1234567"), SendResult::Ok);
  // With 12 pending even one byte is too many, which proves that the refused 7 were not counted
  // twice and the accepted 7 were counted.
  EXPECT_EQ(connection.send(MessageType::Text, "x"), SendResult::BufferFull);

  // Messages refused by the client or by the transport leave no trace, and the accepted ones keep
  // their order.
  EXPECT_EQ(fixture.script->sends,
            (std::vector<std::pair<MessageType, std::string>>{{MessageType::Binary, "\xC3\x28"},
                                                              {MessageType::Text, "12345678"},
                                                              {MessageType::Text, "abc"},
                                                              {MessageType::Text, "1234567"}}));
  // An error reported for a write ends the connection.
  fixture.script->deliver([](EventSink& sink) {
    sink.on_sent(3, ErrorCode::TransportError, "Failed to send WebSocket data (12030)");
  });
  // The Opened event was not polled earlier, so it comes first and the Closed event is the second.
  std::vector<Event> events = drain(connection);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].type, EventType::Closed);
  EXPECT_EQ(events[1].message, "Failed to send WebSocket data (12030)");
  EXPECT_EQ(connection.send(MessageType::Text, "late"), SendResult::NotOpen);
}

TEST(WebSocketClient, CloseRules) {
  Fixture fixture;
  Connection connection = connect(secure(), fixture.factory());
  open(fixture);
  // An owner may not use 1002, although the client sends it itself for protocol errors. The
  // accepted codes tried below are 1000, 1001, 3000 and 4999, the last being the upper edge.
  for (uint16_t code : {999, 1002, 1005, 2999, 5000}) {
    EXPECT_EQ(connection.close(code, ""), CloseResult::InvalidCode) << code;
  }
  // A WebSocket control frame carries at most 125 bytes and the code takes two, which leaves 123
  // for the reason; 124 is one too many.
  EXPECT_EQ(connection.close(1000, std::string(124, 'r')), CloseResult::ReasonTooLong);
  // These bytes encode the surrogate U+D800, which UTF-8 forbids.
  EXPECT_EQ(connection.close(1000, "\xED\xA0\x80"), CloseResult::InvalidUtf8);
  // A refused close must change nothing: no close reaches the transport and the connection stays
  // open.
  EXPECT_TRUE(fixture.script->closes_seen().empty());
  EXPECT_EQ(connection.state(), State::Open);

  EXPECT_EQ(connection.close(4999, std::string(123, 'r')), CloseResult::Ok);
  EXPECT_EQ(connection.state(), State::Closing);
  EXPECT_EQ(connection.close(1000, "again"), CloseResult::Ok);  // no further effect
  EXPECT_EQ(connection.send(MessageType::Text, "after close"), SendResult::NotOpen);
  // The second close returned Ok but must not reach the transport; the code on record is still the
  // first one.
  ASSERT_EQ(fixture.script->closes_seen().size(), 1u);
  EXPECT_EQ(fixture.script->closes_seen()[0].first, 4999);

  // Messages arriving while closing are dropped.
  fixture.script->deliver([](EventSink& sink) { sink.on_message(MessageType::Text, "late"); });
  fixture.script->deliver(
      [](EventSink& sink) { sink.on_closed(ErrorCode::None, "", 0, 4000, "bye", {}); });
  std::vector<Event> events = drain(connection);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, EventType::Opened);
  EXPECT_EQ(events[1].type, EventType::Closed);
  EXPECT_EQ(events[1].error, ErrorCode::None);
  EXPECT_EQ(events[1].message, "");
  // The event carries the code and reason the transport reports for the peer, not the 4999 the
  // owner sent.
  EXPECT_EQ(events[1].close_code, 4000);
  EXPECT_EQ(events[1].close_reason, "bye");

  // Accepted codes while Open; cancelling while Connecting.
  for (uint16_t code : {1000, 1001, 3000}) {
    Fixture other;
    Connection c = connect(secure(), other.factory());
    open(other);
    EXPECT_EQ(c.close(code, ""), CloseResult::Ok) << code;
  }
  Fixture connecting;
  Connection early = connect(secure(), connecting.factory());
  // Before the upgrade there is no session to close politely, so the client aborts the transport
  // and queues the Canceled event at once, without waiting for a report.
  EXPECT_EQ(early.close(1000, ""), CloseResult::Ok);
  events = drain(early);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].error, ErrorCode::Canceled);
  EXPECT_EQ(events[0].message, "Connection canceled");
  EXPECT_TRUE(connecting.script->closes_seen().empty());  // no close frame
  EXPECT_EQ(connecting.script->aborts, 1);
  // A late upgrade is ignored.
  open(connecting);
  EXPECT_TRUE(drain(early).empty());
}

TEST(WebSocketClient, ReceivedMessageChecksCloseFromInsideTheCallback) {
  struct Case {
    // Limit on the bytes of received messages that wait to be polled.
    uint64_t max_queued;
    std::string first;  // delivered and left unpolled unless poll_between
    bool poll_between;
    MessageType type;   // the second message
    std::string data;
    ErrorCode error;
    uint16_t code;
  };
  const std::string exactly_max(16, 'x');
  // With a 16 byte message limit, 16 bytes pass and 17 fail with 1009. Text above U+10FFFF fails
  // with 1007. Under a queue limit of 10, two unpolled messages of 6 bytes make 12 and the second
  // is refused, while polling the first one makes room for it.
  const Case cases[] = {
      {100, exactly_max, false, MessageType::Binary, std::string(17, 'b'), ErrorCode::TooLarge, 1009},
      {100, exactly_max, false, MessageType::Text, "\xF4\x90\x80\x80", ErrorCode::ProtocolError, 1007},
      {10, "sixsix", false, MessageType::Text, "sixsix", ErrorCode::TooLarge, 1009},
      {10, "sixsix", true, MessageType::Text, "sixsix", ErrorCode::None, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.data));
    Fixture fixture;
    Options options = secure();
    options.max_message_bytes = 16;
    options.max_queued_bytes = c.max_queued;
    Connection connection = connect(options, fixture.factory());
    open(fixture);
    // Takes the Opened event out, so that the counts below cover messages and the end alone.
    ASSERT_EQ(drain(connection).size(), 1u);
    fixture.script->deliver([&](EventSink& sink) { sink.on_message(MessageType::Binary, c.first); });
    if (c.poll_between) {
      const std::vector<Event> first = drain(connection);
      ASSERT_EQ(first.size(), 1u);
      EXPECT_EQ(first[0].data, c.first);
    }
    fixture.script->deliver([&](EventSink& sink) { sink.on_message(c.type, c.data); });
    // The accepted case is checked here and skips the rest of the loop, which is about refused
    // messages.
    if (c.error == ErrorCode::None) {
      const std::vector<Event> events = drain(connection);
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].data, c.data);
      EXPECT_EQ(events[0].message_type, c.type);
      EXPECT_EQ(connection.state(), State::Open);
      continue;
    }
    EXPECT_EQ(connection.state(), State::Closing);
    // The refusal happened inside on_message, so the close was recorded by a call that re-entered
    // the transport while deliver held its lock.
    const auto closes = fixture.script->closes_seen();
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].first, c.code);
    // The recorded failure replaces what the transport reports.
    fixture.script->deliver([](EventSink& sink) {
      sink.on_closed(ErrorCode::TransportError, "WinHTTP WebSocket failed (12030)", 0, 1000, "ok", {});
    });
    const std::vector<Event> events = drain(connection);
    ASSERT_EQ(events.size(), 2u);  // the first message, then the end
    EXPECT_EQ(events[0].data, c.first);
    const Event& last = events.back();
    EXPECT_EQ(last.type, EventType::Closed);
    EXPECT_EQ(last.error, c.error);
    EXPECT_EQ(last.message, c.error == ErrorCode::TooLarge ? "Message limit exceeded" : "Invalid UTF-8");
    // Replacing the error leaves the transport's close code and reason untouched: 1000 and "ok",
    // not the 1009 or 1007 the client sent.
    EXPECT_EQ(last.close_code, 1000);
    EXPECT_EQ(last.close_reason, "ok");
  }
}

TEST(WebSocketClient, EmptyHandle) {
  // A default handle owns no connection, yet each call on it has a defined answer. Closing it
  // gives NotOpen, unlike a repeated close on a live handle, which gives Ok.
  Connection empty;
  Event event;
  EXPECT_FALSE(empty);
  EXPECT_EQ(empty.send(MessageType::Text, "x"), SendResult::NotOpen);
  EXPECT_EQ(empty.close(1000, ""), CloseResult::NotOpen);
  EXPECT_FALSE(empty.poll(event));
  EXPECT_EQ(empty.state(), State::Closed);

  Fixture fixture;
  Connection held = connect(secure(), fixture.factory());
  Connection moved = std::move(held);
  EXPECT_FALSE(held);  // NOLINT(bugprone-use-after-move): moved-from is empty
  EXPECT_EQ(held.state(), State::Closed);
  EXPECT_TRUE(moved);
}

TEST(WebSocketClient, ReleaseClosesWith1001AndAbortsWithoutEvents) {
  Fixture fixture;
  // Watches the client's sink without owning it, so the last check can tell whether releasing the
  // handle really freed the connection.
  std::weak_ptr<EventSink> sink;
  {
    Connection connection = connect(secure(), fixture.factory());
    open(fixture);
    fixture.script->deliver([](EventSink& s) { s.on_message(MessageType::Text, "unpolled"); });
    // Must be taken before the release, because abort empties the script's sink.
    sink = fixture.script->sink;
    Connection other;
    connection = std::move(other);  // move assignment releases
    EXPECT_EQ(connection.state(), State::Closed);
    Event event;
    // The Opened event and the message were still queued; the release discards them and adds no
    // Closed event.
    EXPECT_FALSE(connection.poll(event));
  }
  EXPECT_EQ(fixture.script->closes_seen(),
            (std::vector<std::pair<uint16_t, std::string>>{{1001, "Connection owner released"}}));
  EXPECT_EQ(fixture.script->aborts, 1);
  EXPECT_TRUE(sink.expired());  // nothing keeps the connection alive
}

TEST(WebSocketClient, TimeOutsEndTheConnection) {
  struct Case {
    int stage;  // 0: never opens; 1: owner closes; 2: over-limit message
    ErrorCode error;
    const char* message;
  };
  const Case cases[] = {
      {0, ErrorCode::Timeout, "WebSocket handshake timed out"},
      {1, ErrorCode::Timeout, "Close handshake timed out"},
      {2, ErrorCode::TooLarge, "Message limit exceeded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Fixture fixture;
    Options options = secure();
    // Stages 1 and 2 get a minute for the handshake, so that only the 20 ms close time-out can end
    // them during the test.
    options.handshake_timeout_ms = c.stage == 0 ? 20 : 60000;
    options.close_timeout_ms = 20;
    options.max_message_bytes = 4;
    Connection connection = connect(options, fixture.factory());
    if (c.stage > 0) {
      open(fixture);
      ASSERT_EQ(drain(connection).size(), 1u);
    }
    if (c.stage == 1) {
      EXPECT_EQ(connection.close(1000, ""), CloseResult::Ok);
    }
    if (c.stage == 2) {
      // Five bytes against a limit of 4 make the client start the close itself.
      fixture.script->deliver([](EventSink& s) { s.on_message(MessageType::Binary, "12345"); });
    }
    // The fake transport only records a close and never answers it, so the event has to come from
    // the client's own time-out.
    const std::vector<Event> events = wait_events(connection);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, EventType::Closed);
    // In stage 2 the close time-out ends the connection too, but the recorded TooLarge takes
    // precedence over Timeout.
    EXPECT_EQ(events[0].error, c.error);
    EXPECT_EQ(events[0].message, c.message);
    // No close arrived from the peer, so there is no code to report.
    EXPECT_EQ(events[0].close_code, 0);
    EXPECT_EQ(fixture.script->aborts_after_worker(), 1);
    EXPECT_EQ(connection.state(), State::Closed);
  }
}

TEST(WebSocketClient, ShutdownHooksCloseEveryOpenConnection) {
  Fixture first, second;
  Connection a = connect(secure(), first.factory());
  Connection b = connect(secure(), second.factory());
  // Only the first connection is opened; the second is still connecting when the hooks run.
  open(first);
  task::run_shutdown_hooks();
  EXPECT_EQ(a.state(), State::Closed);
  EXPECT_EQ(b.state(), State::Closed);
  EXPECT_EQ(first.script->closes_seen(),
            (std::vector<std::pair<uint16_t, std::string>>{{1001, "Connection owner released"}}));
  // Unlike an owner's close while connecting, which only aborts, a shutdown sends 1001 to a
  // connection that has not opened yet.
  EXPECT_EQ(second.script->closes_seen(),
            (std::vector<std::pair<uint16_t, std::string>>{{1001, "Connection owner released"}}));
  EXPECT_EQ(first.script->aborts, 1);
  EXPECT_EQ(second.script->aborts, 1);
  // A connection made afterwards still works, and its time-outs too.
  Fixture third;
  Options options = secure();
  // The fixture is never opened, so this short limit is what ends the connection.
  options.handshake_timeout_ms = 10;
  Connection c = connect(options, third.factory());
  const std::vector<Event> events = wait_events(c);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].error, ErrorCode::Timeout);
}

TEST(WebSocketClient, ConnectAndReleaseFromManyThreads) {
  // Owners on several threads against callbacks on platform threads.
  std::vector<std::thread> owners;
  // Makes 100 connections in all. There are no expectations: the test passes when nothing crashes,
  // deadlocks or, under a race detector, is reported.
  for (int t = 0; t < 4; ++t) {
    owners.emplace_back([] {
      for (int i = 0; i < 25; ++i) {
        Fixture fixture;
        Connection connection = connect(secure(), fixture.factory());
        std::thread platform([&] {
          fixture.script->deliver([](EventSink& s) { s.on_open("", {}); });
          fixture.script->deliver([](EventSink& s) { s.on_message(MessageType::Text, "hi"); });
        });
        // The result is ignored because the upgrade may or may not have arrived; both Ok and
        // NotOpen are valid here.
        connection.send(MessageType::Text, "ping");
        Event event;
        while (connection.poll(event)) {
        }
        // Even rounds close explicitly while callbacks may still be running; odd rounds leave the
        // close to the handle's destructor.
        if (i % 2 == 0) connection.close(1000, "");
        // The thread uses the round's fixture by reference, and destroying a std::thread that was
        // not joined ends the program, so this must come before the scope ends.
        platform.join();
      }
    });
  }
  for (auto& owner : owners) owner.join();
}

}  // namespace
}  // namespace skellan::ws
