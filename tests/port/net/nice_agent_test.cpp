// ICE links over libnice agents on 127.0.0.1: two transports that connect
// and carry ENet traffic over the ICE path, credentials, server names,
// create-and-destroy cycles with data flowing, and libnice's diagnostics.
#include "qstl/net/nice_agent.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "port/net/ice_fixture.h"

namespace {

using ice_test::IcePair;
using ice_test::loopback;
using ice_test::make;
using ice_test::steady_ms;
using qstl::net::Event;
using qstl::net::IceAgent;
using qstl::net::NiceIceAgent;

// The value that follows `key`, up to the end of its line, or an empty string when the key is
// missing. If no line end follows, the count passed to `substr` is huge and is clipped to the rest
// of the text.
std::string field(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return {};
  const std::size_t start = at + key.size();
  return text.substr(start, text.find("\r\n", start) - start);
}

// The port of a candidate line ("a=candidate:f c UDP prio addr port typ t").
int candidate_port(const std::string& line) {
  // The port is the sixth word, after the foundation, component, protocol, priority and address. A
  // word that is not a number gives 0, which the caller checks for.
  std::istringstream in(line);
  std::string word;
  for (int i = 0; i < 6 && in >> word; ++i) {
  }
  return std::atoi(word.c_str());
}

TEST(IceLinkOverLibnice, TwoTransportsConnectOverIceAndCarryTwentyThousandMessages) {
  IcePair pair;
  // ENet's own time-outs: a loaded machine may hold a burst longer than the
  // shortened ones of the other tests.
  auto guest_options = loopback(false);
  auto host_options = loopback(true);
  guest_options.peer_timeout_min_ms = host_options.peer_timeout_min_ms = 5000;
  guest_options.peer_timeout_max_ms = host_options.peer_timeout_max_ms = 10000;
  pair.guest = make(guest_options);
  pair.host = make(host_options);
  testing::internal::CaptureStderr();
  pair.start(5, 5);
  const bool up = pair.until([&] { return pair.both_connected(); }, 10000);
  // The capture is ended before the assertion. If the link did not come up, returning earlier
  // would leave stderr captured for the tests that follow.
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(up);

  for (const auto* events : {&pair.guest_events, &pair.host_events}) {
    EXPECT_GE(IcePair::count(*events, Event::Kind::ice_candidate), 1u);
    EXPECT_EQ(IcePair::count(*events, Event::Kind::ice_gathering_done), 1u);
    // Positions are stored one higher than the index, so 0 means that the event never came, and
    // `state - 1` leads back to it.
    std::size_t state = 0;
    std::size_t connected = 0;
    for (std::size_t i = 0; i < events->size(); ++i) {
      if ((*events)[i].kind == Event::Kind::ice_state) state = i + 1;
      if ((*events)[i].kind == Event::Kind::connected) connected = i + 1;
    }
    ASSERT_NE(state, 0u);
    EXPECT_LT(state, connected) << "ICE comes up before ENet";
    EXPECT_EQ((*events)[state - 1].text, "connected");
    EXPECT_EQ((*events)[connected - 1].tag, 5u);
    EXPECT_EQ(IcePair::count(*events, Event::Kind::ice_state), 1u);
  }
  for (const Event& e : pair.guest_events) {
    if (e.kind == Event::Kind::ice_candidate) {
      EXPECT_NE(e.text.find("typ host"), std::string::npos) << e.text;
    }
  }
  EXPECT_NE(log.find("qstl: net: ice connected peer=1 local=host remote=host\n"), std::string::npos) << log;

  qstl::net::PeerInfo info;
  ASSERT_TRUE(pair.guest->peer_info(pair.guest_peer, info));
  EXPECT_EQ(info.path, 1);
  EXPECT_TRUE(info.description.starts_with("ice 127.0.0.1:")) << info.description;
  ASSERT_TRUE(pair.host->peer_info(pair.host_peer, info));
  EXPECT_TRUE(info.description.starts_with("ice 127.0.0.1:")) << info.description;

  // 20,000 reliable messages of 1,200 bytes, each telling its number, at
  // most 32 of them on the way at a time: ENet holds at most 64 KiB of a
  // peer's data that waits for a lost datagram, and drops even the repeat
  // of that datagram beyond it.
  constexpr std::uint32_t kMessages = 20000;
  std::uint32_t sent = 0;
  std::uint32_t received = 0;
  bool intact = true;
  const std::int64_t end = steady_ms() + 60000;
  while (received < kMessages && steady_ms() < end) {
    // 32 messages of 1,200 bytes are 38,400 bytes, well below the 65,536 that ENet will hold.
    // `received` does not change inside this loop, so one pass sends at most 32.
    for (int burst = 0; burst < 64 && sent < kMessages && sent - received < 32; ++burst, ++sent) {
      std::vector<std::uint8_t> message(1200);
      // Byte k is the low eight bits of number * 7 + k: in message 3, byte 10 is 31. The pattern
      // shifts with each message, so mixed-up contents show. The number then overwrites the first
      // four bytes, which is why the check starts at 4.
      for (std::size_t k = 0; k < message.size(); ++k) message[k] = static_cast<std::uint8_t>(sent * 7 + k);
      std::memcpy(message.data(), &sent, 4);
      ASSERT_TRUE(pair.guest->send(pair.guest_peer, false, message.data(), message.size(), true));
    }
    std::vector<Event> events;
    // The guest's events are of no interest here, but its side must be polled as well to keep the
    // link and ENet's acknowledgements going.
    pair.guest->poll(0, events);
    events.clear();
    pair.host->poll(500, events);
    for (const Event& e : events) {
      if (e.kind != Event::Kind::data) continue;
      std::uint32_t number = 0;
      if (e.data.size() != 1200) intact = false;
      std::memcpy(&number, e.data.data(), 4);
      // The count of messages so far is also the number that must come next, so one that is lost,
      // doubled or out of order fails here.
      if (number != received) intact = false;
      for (std::size_t k = 4; k < e.data.size() && intact; ++k) {
        intact = e.data[k] == static_cast<std::uint8_t>(number * 7 + k);
      }
      ++received;
    }
  }
  EXPECT_EQ(received, kMessages);
  EXPECT_TRUE(intact);
}

TEST(IceLinkOverLibnice, ConcurrentIcePeersOfOneHostUseDistinctPorts) {
  auto host = make(loopback(true));
  const std::uint32_t a = host->ice_create(false, 0);
  const std::uint32_t b = host->ice_create(false, 0);
  ASSERT_TRUE(host->ice_gather(a));
  ASSERT_TRUE(host->ice_gather(b));
  std::map<std::uint32_t, int> ports;
  std::size_t done = 0;
  const std::int64_t end = steady_ms() + 5000;
  while (done < 2 && steady_ms() < end) {
    std::vector<Event> events;
    host->poll(1000, events);
    for (const Event& e : events) {
      // Keyed by peer, and a later candidate of the same peer replaces the earlier one. The size
      // check below therefore asks that both peers reported at least one.
      if (e.kind == Event::Kind::ice_candidate) ports[e.peer] = candidate_port(e.text);
      if (e.kind == Event::Kind::ice_gathering_done) ++done;
    }
  }
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_NE(ports[a], 0);
  EXPECT_NE(ports[a], ports[b]);
  // Neither may an ICE peer share the transport's own UDP port, which is the part after the last
  // colon of its local address.
  EXPECT_NE(std::to_string(ports[a]), host->local_address().substr(host->local_address().rfind(':') + 1));
}

// Collects what one agent reports. Callbacks may come on another thread than the test's, hence the
// atomics and the lock around the list. The agent keeps this object's address, so a recorder must
// stay in place and outlive its agent.
struct Recorder {
  static constexpr std::uint32_t kAlive = 0xa11ce;
  std::uint32_t magic = kAlive;
  std::mutex mutex;
  std::vector<std::string> candidates;
  std::atomic<bool> done{false};
  std::atomic<int> state{0};
  std::atomic<std::uint64_t> received{0};

  static Recorder& of(void* user) {
    auto* r = static_cast<Recorder*>(user);
    if (r->magic != kAlive) std::abort();  // a callback after its agent went
    return *r;
  }
  // The functions capture nothing and find their recorder through the user pointer, given last.
  // Each goes through `of`, so each also checks that the recorder is still alive.
  qstl::net::IceAgentCallbacks callbacks() {
    return {[](void* u, IceAgent::State s) { of(u).state.store(s); },
            [](void* u, const std::string& line) {
              Recorder& r = of(u);
              const std::lock_guard lock(r.mutex);
              r.candidates.push_back(line);
            },
            [](void* u) { of(u).done.store(true); },
            [](void* u, const std::uint8_t*, std::size_t) { of(u).received.fetch_add(1); }, this};
  }
  // Moves the list out under the lock and leaves an empty one. Each candidate is handed over once,
  // and the caller passes it to the other agent without holding this lock.
  std::vector<std::string> take() {
    const std::lock_guard lock(mutex);
    return std::exchange(candidates, {});
  }
};

std::unique_ptr<NiceIceAgent> agent(Recorder& recorder, bool controlling, qstl::net::IceServerSet servers = {}) {
  qstl::net::IceAgentConfig config;
  config.controlling = controlling;
  config.bind_address = "127.0.0.1";
  config.servers = std::move(servers);
  return NiceIceAgent::create(config, recorder.callbacks());
}

TEST(NiceAgentCredentials, ComeFromTheSecureSourceAndDifferPerAgent) {
  Recorder ra;
  Recorder rb;
  auto a = agent(ra, true);
  auto b = agent(rb, false);
  ASSERT_TRUE(a && b);
  const std::string da = a->local_description();
  const std::string db = b->local_description();
  EXPECT_EQ(field(da, "a=ice-ufrag:").size(), NiceIceAgent::kUfragLength);
  EXPECT_EQ(field(da, "a=ice-pwd:").size(), NiceIceAgent::kPasswordLength);
  // ICE itself asks for at least 4 characters of user name fragment and 22 of password.
  EXPECT_GE(NiceIceAgent::kUfragLength, 4u);
  EXPECT_GE(NiceIceAgent::kPasswordLength, 22u);
  EXPECT_NE(field(da, "a=ice-ufrag:"), field(db, "a=ice-ufrag:"));
  EXPECT_NE(field(da, "a=ice-pwd:"), field(db, "a=ice-pwd:"));

  // The agent's credentials are what the source gives.
  qstl::net::set_credential_source_for_test([](std::uint8_t* out, std::size_t size) {
    // Byte 64 comes out as A, 65 as B and 90 as a, so the value wraps at 64 into an alphabet that
    // starts with the capitals. Both credentials begin with A because each is filled from index 0.
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(i + 64);
  });
  Recorder rc;
  auto c = agent(rc, true);
  // Put back before the assertion, so a failure cannot leave the predictable source to later
  // tests. It also shows that the credentials are drawn while the agent is created, not when they
  // are first read.
  qstl::net::set_credential_source_for_test(nullptr);
  ASSERT_TRUE(c);
  const std::string dc = c->local_description();
  EXPECT_EQ(field(dc, "a=ice-ufrag:"), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(field(dc, "a=ice-pwd:"), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef");
}

// A name resolver that answers no lookup until told to: each waits in
// `held`, and `answer_held` answers every one "not found".
struct HeldLookups {
  std::mutex mutex;
  std::vector<GTask*> tasks;
  std::vector<std::string> names;
};
// Global because GLib calls the resolver's functions without a pointer to anything of the test's.
HeldLookups g_held;

std::size_t held_count() {
  std::lock_guard lock(g_held.mutex);
  return g_held.tasks.size();
}

// The tasks are taken out under the lock and answered after it is released: an answer can lead to
// a new lookup, which needs the same lock. A lookup that arrives after the swap is held for the
// next call.
void answer_held() {
  std::vector<GTask*> tasks;
  {
    std::lock_guard lock(g_held.mutex);
    tasks.swap(g_held.tasks);
  }
  for (GTask* task : tasks) {
    g_task_return_new_error(task, G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, "no such name");
    // Gives up the reference that `g_task_new` returned, which the list had been holding.
    g_object_unref(task);
  }
}

struct HoldingResolver {
  // GObject needs the parent as the first member, so that a pointer to this type is also a valid
  // pointer to its base. The class structure below follows the same rule.
  GResolver parent;
};
struct HoldingResolverClass {
  GResolverClass parent_class;
};
// Defines `holding_resolver_get_type` and expects the functions `holding_resolver_class_init` and
// `holding_resolver_init` under exactly these names.
G_DEFINE_TYPE(HoldingResolver, holding_resolver, G_TYPE_RESOLVER)

void holding_lookup_async(GResolver* resolver, const gchar* name, GResolverNameLookupFlags, GCancellable* cancellable,
                          GAsyncReadyCallback callback, gpointer data) {
  // The task remembers the main context of the thread that asks. The callback therefore runs there
  // later, although `answer_held` is called from the test's thread.
  GTask* task = g_task_new(resolver, cancellable, callback, data);
  std::lock_guard lock(g_held.mutex);
  g_held.tasks.push_back(task);
  g_held.names.push_back(name);
}

GList* holding_lookup_finish(GResolver*, GAsyncResult* result, GError** error) {
  // For a lookup answered by `answer_held` this returns null and fills in the error.
  return static_cast<GList*>(g_task_propagate_pointer(G_TASK(result), error));
}

void holding_resolver_class_init(HoldingResolverClass* type) {
  GResolverClass* resolver = G_RESOLVER_CLASS(type);
  // The asynchronous pair with flags is what gets replaced; a lookup by another entry of the class
  // would not show up in `g_held`.
  resolver->lookup_by_name_with_flags_async = holding_lookup_async;
  resolver->lookup_by_name_with_flags_finish = holding_lookup_finish;
}

void holding_resolver_init(HoldingResolver*) {}

// The holding resolver as GLib's default while it lives.
class HoldingResolverInstalled {
 public:
  HoldingResolverInstalled()
      : system_(g_resolver_get_default()),
        holding_(static_cast<GResolver*>(g_object_new(holding_resolver_get_type(), nullptr))) {
    // GLib takes its own reference to the new default. The two held by the members stay ours and
    // are released in the destructor.
    g_resolver_set_default(holding_);
  }
  ~HoldingResolverInstalled() {
    // Answers whatever is still waiting first, so that no task is left unanswered when a test ends
    // early.
    answer_held();
    g_resolver_set_default(system_);
    g_object_unref(system_);
    g_object_unref(holding_);
  }
  // A copy would release both resolvers a second time.
  HoldingResolverInstalled(const HoldingResolverInstalled&) = delete;
  HoldingResolverInstalled& operator=(const HoldingResolverInstalled&) = delete;

 private:
  GResolver* system_;
  GResolver* holding_;
};

TEST(NiceAgentServers, NamesResolveOffTheCallersThreadAndAnUnknownNameLeavesHostCandidates) {
  // Declared before the transport, so it is in place when gathering asks for names and is removed
  // after the transport is gone.
  const HoldingResolverInstalled resolver;

  auto options = loopback(false);
  // Both servers use the same name under .invalid, a domain reserved for names that never exist.
  // Each is looked up by itself, hence the two held lookups.
  options.ice_servers = {{"stun:no-such-host.invalid:3478", "", ""},
                         {"turn:no-such-host.invalid:3478", "user", "pass"}};
  auto transport = make(options);
  const std::uint32_t peer = transport->ice_create(true, 0);
  ASSERT_NE(peer, 0u);
  ASSERT_TRUE(transport->ice_gather(peer));
  const std::int64_t asked = steady_ms() + 20000;
  while (held_count() < 2 && steady_ms() < asked) std::this_thread::yield();
  ASSERT_EQ(held_count(), 2u) << "the STUN and the TURN server's names are looked up";
  std::vector<Event> events;
  // The lookups stay unanswered: a poll that waited for the resolver would
  // never return.
  transport->poll(0, events);
  EXPECT_EQ(held_count(), 2u);
  // Gathering cannot be finished while a server's address is still open, so its end must not be
  // reported yet.
  EXPECT_EQ(IcePair::find(events, Event::Kind::ice_gathering_done), nullptr);
  answer_held();
  {
    std::lock_guard lock(g_held.mutex);
    EXPECT_EQ(g_held.names, (std::vector<std::string>{"no-such-host.invalid", "no-such-host.invalid"}));
    // `answer_held` clears the tasks but not the names, which would otherwise still be there if
    // the test ran again in the same process.
    g_held.names.clear();
  }

  const std::int64_t end = steady_ms() + 20000;
  while (IcePair::find(events, Event::Kind::ice_gathering_done) == nullptr && steady_ms() < end) {
    transport->poll(1000, events);
  }
  ASSERT_NE(IcePair::find(events, Event::Kind::ice_gathering_done), nullptr);
  std::size_t candidates = 0;
  for (const Event& e : events) {
    if (e.kind != Event::Kind::ice_candidate) continue;
    ++candidates;
    // Without an address for either server there can be no reflexive or relayed candidate, only
    // those of the host itself.
    EXPECT_NE(e.text.find(" typ host"), std::string::npos) << e.text;
  }
  EXPECT_GE(candidates, 1u);
}

// Pairs of agents made, connected and destroyed while datagrams flow; a
// callback that reached a recorder after its agent's destructor returned
// would abort (the recorder is freed then, which AddressSanitizer sees).
TEST(NiceAgentLifetime, CreateDestroyCyclesWithDataFlowing) {
  const char* count_text = std::getenv("QSTL_ICE_CYCLES");
  // 300 cycles give each of the three stages 100. A text that is not a number counts as 0 cycles,
  // and the check at the end then fails because nothing connected.
  const int cycles = count_text != nullptr ? std::atoi(count_text) : 300;
  int connected = 0;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    auto ra = std::make_unique<Recorder>();
    auto rb = std::make_unique<Recorder>();
    auto a = agent(*ra, true);
    auto b = agent(*rb, false);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(b->set_remote_description(a->local_description()));
    ASSERT_TRUE(a->set_remote_description(b->local_description()));
    ASSERT_TRUE(a->gather());
    ASSERT_TRUE(b->gather());
    // Destroyed at different points: while gathering, while checking, and
    // after a burst of data.
    const int stage = cycle % 3;
    // Stage 0 skips the loop and destroys the agents right after gathering began. Stage 1 leaves
    // once both have finished gathering, and stage 2 stays until the link is up or 3 s are over.
    const std::int64_t end = steady_ms() + 3000;
    bool a_done = false;
    bool b_done = false;
    while (stage != 0 && steady_ms() < end) {
      for (const std::string& line : ra->take()) b->add_remote_candidate(line);
      for (const std::string& line : rb->take()) a->add_remote_candidate(line);
      if (!a_done && ra->done.load()) {
        // Remembers that the other side has been told, so the end of the candidates is passed on
        // once and not on each turn.
        a_done = true;
        b->set_remote_gathering_done();
      }
      if (!b_done && rb->done.load()) {
        b_done = true;
        a->set_remote_gathering_done();
      }
      if (stage == 1 && a_done && b_done) break;
      if (a->state() >= IceAgent::connected && b->state() >= IceAgent::connected) {
        const char data[600] = {1, 2, 3};
        // Nobody waits for these 200 datagrams each way, so some can still be under way when the
        // agents are destroyed.
        for (int i = 0; i < 200; ++i) {
          a->send(data, sizeof data);
          b->send(data, sizeof data);
        }
        ++connected;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The order is the point of the test: first the agent, then the mark, then the recorder's
    // memory. Meanwhile the other agent runs on against a peer that has gone, so its own recorder
    // stays valid until its turn comes.
    a.reset();
    ra->magic = 0;
    ra.reset();
    b.reset();
    rb->magic = 0;
    rb.reset();
  }
  // One link is enough, as a loaded machine may run out of time in some cycles. With none at all,
  // the data stage would never have been tested.
  EXPECT_GT(connected, 0);
}

// libnice's own diagnostics stay off even when the environment asks for
// them: in a fresh process with NICE_DEBUG and G_MESSAGES_DEBUG set, a link
// that comes up writes nothing but this program's lines, on either stream.
TEST(NiceAgentDiagnostics, StayOffWhenTheEnvironmentAsksForThem) {
  // This style starts the test program anew for the child, so the libraries there have not yet
  // read their environment when the variables are set. A plain fork would inherit the state that
  // earlier tests left behind.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("NICE_DEBUG", "all", 1);
        ::setenv("G_MESSAGES_DEBUG", "all", 1);
        IcePair pair;
        pair.guest = make(loopback(false));
        pair.host = make(loopback(true));
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        pair.start(0, 0);
        const bool up = pair.until([&] { return pair.both_connected(); }, 10000);
        std::fflush(stdout);
        const std::string log = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
        std::istringstream lines(log);
        std::string line;
        int bad = 0;
        while (std::getline(lines, line)) {
          if (!line.starts_with("qstl: net: ice connected ")) {
            // The capture has ended by now, so the line reaches the child's real stderr and can be
            // seen when the test fails.
            std::fprintf(stderr, "unexpected: %s\n", line.c_str());
            ++bad;
          }
        }
        std::exit(up && bad == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(NiceAgentDiagnostics, WarningsAndErrorsOfLibniceBecomeNetLinesAndNothingBelow) {
  Recorder recorder;
  auto made = agent(recorder, true);  // the log handlers are in place once an agent exists
  ASSERT_TRUE(made);
  // GLib's log call, as libnice makes it.
  constexpr GLogLevelFlags kCritical = G_LOG_LEVEL_CRITICAL, kWarning = G_LOG_LEVEL_WARNING,
                           kMessage = G_LOG_LEVEL_MESSAGE, kInfo = G_LOG_LEVEL_INFO, kDebug = G_LOG_LEVEL_DEBUG;
  testing::internal::CaptureStderr();
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  for (const char* domain : {"libnice", "libnice-stun", "libnice-socket"}) {
    g_log(domain, kWarning, "warned %s", domain);
    g_log(domain, kCritical, "critical %d", 2);
    // The texts below warning level carry user names, as a library's diagnostics might. They must
    // show up on neither stream.
    g_log(domain, kMessage, "message user=%s", "someone");
    g_log(domain, kInfo, "info");
    g_log(domain, kDebug, "debug USERNAME=%s", "someone");
  }
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "qstl: net: juice: warned libnice\n"
            "qstl: net: juice: critical 2\n"
            "qstl: net: juice: warned libnice-stun\n"
            "qstl: net: juice: critical 2\n"
            "qstl: net: juice: warned libnice-socket\n"
            "qstl: net: juice: critical 2\n");
  // GLib's default handler writes some of the lower levels to stdout, so an empty stderr alone
  // would not prove that they were dropped.
  EXPECT_EQ(out, "");
}

}  // namespace
