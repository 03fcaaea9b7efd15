// ICE agents over libnice on one process-wide GLib thread.
#include "qstl/net/nice_agent.h"

#include <arpa/inet.h>
#include <gio/gio.h>
#include <nice/agent.h>
#include <nice/debug.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qstl::net {
namespace {

// Each agent has one stream with one component, and every libnice call here that takes a component
// gets this number. parse_candidate refuses a peer's candidate for another one.
constexpr guint kComponent = 1;
// Measured on one line after its line ends are stripped; a longer line is refused before libnice's
// parser sees it.
constexpr std::size_t kMaxRemoteCandidate = 512;
constexpr std::size_t kMaxRemoteDescription = 64 * 1024;
constexpr char kIceChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// libnice's log domains: its own messages, STUN, sockets and pseudo-TCP.
constexpr const char* kNiceDomains[] = {"libnice",        "libnice-stun",      "libnice-socket",
                                        "libnice-verbose", "libnice-pseudotcp", "libnice-pseudotcp-verbose"};

// Installed for the domains above, so their records come here instead of going to GLib's default
// handler. Only errors, criticals and warnings are printed.
void forward_nice_log(const gchar*, GLogLevelFlags level, const gchar* message, gpointer) {
  // Debug, info and message records stay unseen: they may quote STUN
  // attributes, TURN user names among them.
  if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) == 0) return;
  std::fprintf(stderr, "qstl: net: juice: %s\n", message != nullptr ? message : "");
  std::fflush(stderr);
}

// Fills the whole buffer or ends the process: getrandom may return fewer bytes than asked for, so
// the loop goes on from `filled`. A signal's EINTR is retried. Going on without randomness would
// give guessable ICE passwords, hence the abort.
void system_random(std::uint8_t* out, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t got = ::getrandom(out + filled, size - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      std::fputs("qstl: net: the system's random source failed\n", stderr);
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
}

// Null stands for system_random. It is atomic because a test may set it while another thread
// creates an agent.
std::atomic<CredentialSource> g_credential_source{nullptr};

// Draws one byte per character and keeps its low six bits as an index into the 64 ICE characters.
// As 256 is a multiple of 64, each character is equally likely. Byte 200, for instance, gives 200
// & 63 = 8, which is 'I'.
std::string random_ice_text(std::size_t length) {
  std::vector<std::uint8_t> bytes(length);
  const CredentialSource source = g_credential_source.load();
  (source != nullptr ? source : system_random)(bytes.data(), bytes.size());
  std::string text(length, 'A');
  for (std::size_t i = 0; i < length; ++i) text[i] = kIceChars[bytes[i] & 63];
  return text;
}

bool is_ice_text(std::string_view text, std::size_t min, std::size_t max) {
  if (text.size() < min || text.size() > max) return false;
  for (const char c : text) {
    // The view ends before the array's terminating NUL, so a NUL inside `text` is refused like any
    // other foreign character.
    if (std::string_view(kIceChars).find(c) == std::string_view::npos) return false;
  }
  return true;
}

// Bytes from 0x80 up fail whether char is signed or not: as negative values they are below 0x20,
// as positive ones above 0x7e. Empty text passes.
bool is_printable(std::string_view text) {
  for (const char c : text) {
    if (c < 0x20 || c > 0x7e) return false;
  }
  return true;
}

// The process's GLib thread: a main context of its own, run for ever.
class GlibThread {
 public:
  static GlibThread& get() {
    // Never deleted, because the detached thread goes on using the context and the loop until the
    // process ends. The static makes the first call, from whichever thread, the one that starts
    // it.
    static GlibThread* thread = new GlibThread();  // lives as long as the process
    return *thread;
  }

  GMainContext* context() const { return context_; }

  // Runs `fn` on the GLib thread and waits for it.
  void run(const std::function<void()>& fn) {
    // A call made from a libnice callback is already on the GLib thread. Queuing it there and
    // waiting would block the loop that has to run it, so it runs at once.
    if (g_main_context_is_owner(context_)) {
      fn();
      return;
    }
    // Lives on the caller's stack. That holds because run() does not return before `done` is set.
    struct Call {
      const std::function<void()>* fn;
      std::mutex mutex;
      std::condition_variable done_cv;
      bool done = false;
    } call{&fn, {}, {}, false};
    // The mutex orders what the caller wrote before the call with what `fn`
    // reads (GLib's own lock does too, but unseen by race checkers).
    { const std::lock_guard lock(call.mutex); }
    g_main_context_invoke(
        context_,
        [](gpointer data) -> gboolean {
          auto* c = static_cast<Call*>(data);
          { const std::lock_guard lock(c->mutex); }
          (*c->fn)();
          // The lock is held across the notify. Otherwise the waiter could see `done`, return and
          // destroy the condition variable while notify_one is still using it.
          const std::lock_guard lock(c->mutex);
          c->done = true;
          c->done_cv.notify_one();
          return G_SOURCE_REMOVE;
        },
        &call);
    std::unique_lock lock(call.mutex);
    // The predicate covers both a spurious wakeup and a call that finished before the wait began.
    call.done_cv.wait(lock, [&] { return call.done; });
  }

 private:
  // The log handlers are in place before the thread starts, so no libnice record from that thread
  // can miss them.
  GlibThread() {
    for (const char* domain : kNiceDomains) {
      g_log_set_handler(domain,
                        static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                        forward_nice_log, nullptr);
    }
    nice_debug_disable(TRUE);
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    // The lambda copies the two pointers rather than `this`. Making the context the thread's
    // default matters for GIO: lookups started on this thread then deliver on_resolved to this
    // thread too.
    std::thread([context = context_, loop = loop_] {
      g_main_context_push_thread_default(context);
      g_main_loop_run(loop);
    }).detach();
  }

  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
};

// A port the system gives to a scratch UDP socket bound to `address`; 0
// when none could be had.
std::uint16_t scratch_port(const std::string& address) {
  // The socket is closed again before the port is used, so another socket may take the port in
  // between. configure_and_gather allows for that with its second attempt.
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return 0;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  // Text that is not an IPv4 address falls back to any interface. The port field stays 0, which
  // asks the system to choose a free one.
  if (address.empty() || ::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
    local.sin_addr.s_addr = htonl(INADDR_ANY);
  }
  socklen_t size = sizeof local;
  std::uint16_t port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0) {
    port = ntohs(local.sin_port);
  }
  ::close(fd);
  return port;
}

// Gives the candidate as libnice writes it, without a line end. The text is copied so that
// libnice's string can be freed here; a null result becomes an empty line.
std::string candidate_line(::NiceAgent* agent, NiceCandidate* candidate) {
  gchar* sdp = nice_agent_generate_local_candidate_sdp(agent, candidate);
  std::string line = sdp != nullptr ? sdp : "";
  g_free(sdp);
  return line;
}

std::string address_text(const NiceAddress& address) {
  gchar text[NICE_ADDRESS_STRING_LEN] = {};
  nice_address_to_string(&address, text);
  return std::string(text) + ":" + std::to_string(nice_address_get_port(&address));
}

}  // namespace

// What the owning object, the libnice callbacks and the name lookups work on together. The
// callbacks get a plain pointer, which stays good because the destructor disconnects them on the
// GLib thread before letting go. A lookup may answer later than that, so each one holds a
// shared_ptr.
struct NiceIceAgent::Shared {
  IceAgentConfig config;
  IceAgentCallbacks callbacks;
  ::NiceAgent* agent = nullptr;  // cleared by the teardown (GLib thread)
  guint stream = 0;
  std::string ufrag;
  std::string password;
  // Written on the GLib thread by on_state_changed and read by state() from whatever thread asks,
  // hence atomic.
  std::atomic<int> state{IceAgent::disconnected};
  std::atomic<bool> local_done{false};
  // GLib thread only:
  bool closed = false;
  GCancellable* cancellable = nullptr;
  // Lookups begun and not yet answered. The answer that brings it to 0 starts the gathering.
  int lookups_pending = 0;
  std::vector<std::string> resolved;  // [0] STUN, then each TURN server; empty: unresolved

  ~Shared() {
    // Still null when create() failed before making it. The agent is not released here: the
    // destructor of NiceIceAgent or the failure path in create() does that.
    if (cancellable != nullptr) g_object_unref(cancellable);
  }
};

namespace {

using Shared = NiceIceAgent::Shared;

void on_state_changed(::NiceAgent*, guint, guint, guint state, gpointer user) {
  auto* s = static_cast<Shared*>(user);
  // libnice's state numbers are passed through unchanged, so IceAgent::State has to keep the same
  // values. A number beyond libnice's FAILED counts as failed.
  const int mapped = state <= NICE_COMPONENT_STATE_FAILED ? static_cast<int>(state) : IceAgent::failed;
  // Stored before the callback, so that a callback asking state() gets the new value.
  s->state.store(mapped);
  if (s->callbacks.state_changed != nullptr) {
    s->callbacks.state_changed(s->callbacks.user, static_cast<IceAgent::State>(mapped));
  }
}

void on_candidate(::NiceAgent* agent, NiceCandidate* candidate, gpointer user) {
  auto* s = static_cast<Shared*>(user);
  if (s->callbacks.candidate != nullptr) s->callbacks.candidate(s->callbacks.user, candidate_line(agent, candidate));
}

void on_gathering_done(::NiceAgent*, guint, gpointer user) {
  auto* s = static_cast<Shared*>(user);
  // Set first, so that a local_description() made inside the callback already ends with the
  // end-of-candidates line.
  s->local_done.store(true);
  if (s->callbacks.gathering_done != nullptr) s->callbacks.gathering_done(s->callbacks.user);
}

void on_received(::NiceAgent*, guint, guint, guint size, gchar* data, gpointer user) {
  auto* s = static_cast<Shared*>(user);
  // `data` belongs to libnice and is lent for the length of the callback. Empty datagrams are not
  // passed on.
  if (s->callbacks.received != nullptr && size != 0) {
    s->callbacks.received(s->callbacks.user, reinterpret_cast<const std::uint8_t*>(data), size);
  }
}

// Sets the servers whose addresses are known, then gathers; with a single
// port, a port found taken is replaced once.
bool configure_and_gather(Shared& s, const std::vector<std::string>& addresses) {
  // `addresses` has the layout built by gather(): slot 0 is STUN and slot i + 1 is TURN server i.
  // Empty slots are skipped, so a server that did not resolve costs its own candidates but does
  // not stop the gathering.
  const IceServerSet& servers = s.config.servers;
  if (servers.stun && !addresses[0].empty()) {
    g_object_set(s.agent, "stun-server", addresses[0].c_str(), "stun-server-port", guint{servers.stun->port},
                 nullptr);
  }
  for (std::size_t i = 0; i < servers.turn.size(); ++i) {
    const TurnServer& turn = servers.turn[i];
    if (addresses[i + 1].empty()) continue;
    nice_agent_set_relay_info(s.agent, s.stream, kComponent, addresses[i + 1].c_str(), turn.port,
                              turn.username.c_str(), turn.credential.c_str(), NICE_RELAY_TYPE_TURN_UDP);
  }
  // Without single_port the first failure is final. With it, a failed attempt asks for a new
  // scratch port and tries once more, since the first may have been taken after scratch_port
  // closed its socket.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (s.config.single_port) {
      const std::uint16_t port = scratch_port(s.config.bind_address);
      // Equal ends make a range of exactly one port, so the component cannot bind to another.
      nice_agent_set_port_range(s.agent, s.stream, kComponent, port, port);
    }
    if (nice_agent_gather_candidates(s.agent, s.stream)) return true;
    if (!s.config.single_port) break;
  }
  return false;
}

// Travels through GIO as the lookup's user data: allocated in gather(), freed in on_resolved.
struct Lookup {
  std::shared_ptr<Shared> shared;
  std::size_t slot;
};

void on_resolved(GObject* resolver, GAsyncResult* result, gpointer data) {
  // Takes ownership first, so each return below frees the Lookup and drops its hold on Shared.
  std::unique_ptr<Lookup> lookup(static_cast<Lookup*>(data));
  Shared& s = *lookup->shared;
  // The error is not asked for: a failed or cancelled lookup gives a null list and leaves its slot
  // empty.
  GList* list = g_resolver_lookup_by_name_with_flags_finish(G_RESOLVER(resolver), result, nullptr);
  if (list != nullptr) {
    gchar* text = g_inet_address_to_string(G_INET_ADDRESS(list->data));
    // Only the first address of the answer is used.
    if (!s.closed) s.resolved[lookup->slot] = text;
    g_free(text);
    g_resolver_free_addresses(list);
  }
  // After a teardown the agent pointer is null, so `closed` is tested before anything else. Failed
  // lookups count down too: with two names of which one fails, the count goes 2, 1, 0 and
  // gathering still starts with the server that answered.
  if (s.closed || --s.lookups_pending != 0) return;
  if (!configure_and_gather(s, s.resolved) && s.callbacks.gathering_done != nullptr) {
    // Nothing could be gathered: the link learns it has no candidates.
    s.local_done.store(true);
    s.callbacks.gathering_done(s.callbacks.user);
  }
}

}  // namespace

// Affects the credentials of agents created afterwards; null brings back the system's source.
void set_credential_source_for_test(CredentialSource source) { g_credential_source.store(source); }

std::unique_ptr<IceLinkAgent> NiceIceAgent::make(const IceAgentConfig& config, const IceAgentCallbacks& callbacks,
                                                 void*) {
  return create(config, callbacks);
}

NiceIceAgent::NiceIceAgent(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

// Makes the random credentials on the caller's thread, then sets up the whole agent in one run()
// on the GLib thread. Returns null if any step fails. Gathering is not started here; that is
// gather()'s work.
std::unique_ptr<NiceIceAgent> NiceIceAgent::create(const IceAgentConfig& config,
                                                   const IceAgentCallbacks& callbacks) {
  GlibThread& thread = GlibThread::get();
  auto shared = std::make_shared<Shared>();
  shared->config = config;
  shared->callbacks = callbacks;
  shared->ufrag = random_ice_text(kUfragLength);
  shared->password = random_ice_text(kPasswordLength);
  bool made = false;
  thread.run([&] {
    Shared& s = *shared;
    ::NiceAgent* agent = nice_agent_new_full(thread.context(), NICE_COMPATIBILITY_RFC5245, NICE_AGENT_OPTION_ICE_TRICKLE);
    if (agent == nullptr) return;
    // Repeated now that an agent exists, so debug output is off whatever setting up the agent did
    // to it.
    nice_debug_disable(TRUE);
    g_object_set(agent, "upnp", FALSE, "ice-tcp", FALSE, "controlling-mode", config.controlling ? TRUE : FALSE,
                 nullptr);
    if (config.relay_only) g_object_set(agent, "force-relay", TRUE, nullptr);
    s.agent = agent;
    s.stream = nice_agent_add_stream(agent, 1);
    // Stream number 0 means that no stream could be added. The credentials are set by hand because
    // local_description() has to print the same ones.
    bool ok = s.stream != 0 &&
              nice_agent_set_local_credentials(agent, s.stream, s.ufrag.c_str(), s.password.c_str());
    // With a local address added, libnice gathers on that address alone instead of on each
    // interface it finds.
    if (ok && !config.bind_address.empty()) {
      NiceAddress address;
      nice_address_init(&address);
      ok = nice_address_set_from_string(&address, config.bind_address.c_str()) &&
           nice_agent_add_local_address(agent, &address);
    }
    // No handler is connected yet at this point, so dropping the reference is all the cleanup the
    // agent needs.
    if (!ok) {
      g_object_unref(agent);
      s.agent = nullptr;
      return;
    }
    s.cancellable = g_cancellable_new();
    // The handlers get the address of Shared, not of the shared_ptr. Moving the pointer into the
    // new object below leaves that address as it is.
    g_signal_connect(agent, "component-state-changed", G_CALLBACK(on_state_changed), &s);
    g_signal_connect(agent, "new-candidate-full", G_CALLBACK(on_candidate), &s);
    g_signal_connect(agent, "candidate-gathering-done", G_CALLBACK(on_gathering_done), &s);
    nice_agent_attach_recv(agent, s.stream, kComponent, thread.context(), on_received, &s);
    made = true;
  });
  if (!made) return nullptr;
  return std::unique_ptr<NiceIceAgent>(new NiceIceAgent(std::move(shared)));
}

// Runs on the GLib thread and waits, so no callback is halfway through when the handlers go, and
// none starts afterwards. `closed` is set before the cancel because cancelled lookups still call
// on_resolved, which must then leave the agent alone.
NiceIceAgent::~NiceIceAgent() {
  GlibThread& thread = GlibThread::get();
  thread.run([&] {
    Shared& s = *shared_;
    s.closed = true;
    g_cancellable_cancel(s.cancellable);
    g_signal_handlers_disconnect_by_data(s.agent, &s);
    nice_agent_attach_recv(s.agent, s.stream, kComponent, thread.context(), nullptr, nullptr);
    // Relay allocations are released in the background; the agent goes
    // when that is done. Nothing of ours is reached any more.
    ::NiceAgent* agent = s.agent;
    // The reference passes to the close callback, which knows only the agent. Shared can therefore
    // be freed while the close is still going on.
    s.agent = nullptr;
    nice_agent_close_async(
        agent, [](GObject*, GAsyncResult*, gpointer data) { g_object_unref(data); }, agent);
  });
}

// With only literal addresses, gathering starts on the caller's thread and the result tells
// whether it did. With a name among them, true means that lookups were begun; a later failure to
// gather is reported through gathering_done.
bool NiceIceAgent::gather() {
  Shared& s = *shared_;
  const IceServerSet& servers = s.config.servers;
  std::vector<std::string> hosts;
  // Slot 0 is filled even without a STUN server, so that TURN server i is found at i + 1.
  hosts.push_back(servers.stun ? servers.stun->host : std::string());
  for (const TurnServer& turn : servers.turn) hosts.push_back(turn.host);
  bool named = false;
  for (const std::string& host : hosts) named = named || (!host.empty() && !g_hostname_is_ip_address(host.c_str()));
  if (!named) return configure_and_gather(s, hosts);

  // Names are looked up on the GLib thread; gathering starts when every
  // lookup has answered.
  GlibThread::get().run([&] {
    // Literal addresses are entered and names counted before the first lookup starts, so the count
    // is complete when an answer arrives. With a named STUN server, a literal TURN server and a
    // named one, slot 1 is filled and the count is 2.
    s.resolved.assign(hosts.size(), std::string());
    GResolver* resolver = g_resolver_get_default();
    for (std::size_t i = 0; i < hosts.size(); ++i) {
      if (hosts[i].empty()) continue;
      if (g_hostname_is_ip_address(hosts[i].c_str())) {
        s.resolved[i] = hosts[i];
        continue;
      }
      ++s.lookups_pending;
    }
    for (std::size_t i = 0; i < hosts.size(); ++i) {
      if (hosts[i].empty() || g_hostname_is_ip_address(hosts[i].c_str())) continue;
      g_resolver_lookup_by_name_with_flags_async(resolver, hosts[i].c_str(), G_RESOLVER_NAME_LOOKUP_FLAGS_IPV4_ONLY,
                                                 s.cancellable, on_resolved, new Lookup{shared_, i});
    }
    // g_resolver_get_default hands out a reference of its own, which is given back here; the
    // lookups keep what they need.
    g_object_unref(resolver);
  });
  return true;
}

// Credentials, the candidates found so far and, once gathering is over, the end marker. It may be
// called before that; later candidates reach the peer through the candidate callback. An empty
// result means that the text was too long.
std::string NiceIceAgent::local_description() {
  Shared& s = *shared_;
  std::string text = "a=ice-ufrag:" + s.ufrag + "\r\na=ice-pwd:" + s.password + "\r\n";
  GSList* candidates = nice_agent_get_local_candidates(s.agent, s.stream, kComponent);
  for (GSList* it = candidates; it != nullptr; it = it->next) {
    auto* candidate = static_cast<NiceCandidate*>(it->data);
    text += candidate_line(s.agent, candidate) + "\r\n";
    // The list and the candidates in it are copies that belong to the caller, so both are freed.
    nice_candidate_free(candidate);
  }
  g_slist_free(candidates);
  if (s.local_done.load()) text += "a=end-of-candidates\r\n";
  // The limit counts a terminating NUL, as the lobby's buffer does.
  if (text.size() >= kMaxDescription) return {};
  return text;
}

namespace {

// Checks form, not value: at least one digit, at most `max_digits`, no sign and no spaces.
bool is_decimal(std::string_view text, std::size_t max_digits) {
  if (text.empty() || text.size() > max_digits) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "candidate:<foundation> <component> UDP <priority> <address> <port>"
// followed by key-value pairs, "typ <type>" first; fields are separated
// by single spaces. libnice's own parser is only handed lines of this form.
bool is_well_formed_candidate(std::string_view line) {
  // Drops everything up to the first colon, so lines with and without the "a=" prefix are treated
  // alike.
  line.remove_prefix(line.find(':') + 1);
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  // The `<=` keeps a trailing space visible: "x y " gives the fields "x", "y" and an empty one,
  // and the empty field is refused below.
  while (start <= line.size()) {
    const std::size_t end = std::min(line.find(' ', start), line.size());
    fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  // Six fixed fields, then whole pairs, of which "typ" is required. A plain host line has 8 fields
  // and one with raddr and rport has 12; 9 would leave a key without a value.
  if (fields.size() < 8 || (fields.size() - 6) % 2 != 0) return false;
  for (const std::string_view f : fields) {
    if (f.empty()) return false;
  }
  if (!is_decimal(fields[1], 3) || !is_decimal(fields[3], 10) || !is_decimal(fields[5], 5)) return false;
  if (g_ascii_strcasecmp(std::string(fields[2]).c_str(), "UDP") != 0) return false;
  // Host names are refused here, so a peer's candidate cannot set off a name lookup.
  if (!g_hostname_is_ip_address(std::string(fields[4]).c_str())) return false;
  if (fields[6] != "typ") return false;
  const std::string_view type = fields[7];
  return type == "host" || type == "srflx" || type == "prflx" || type == "relay";
}

// A candidate line of ours or a peer's, parsed; null when malformed or not
// a UDP candidate of the one component.
NiceCandidate* parse_candidate(::NiceAgent* agent, guint stream, std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  // Length and character checks come first, so the field splitter and libnice work on short,
  // printable text.
  if (line.size() > kMaxRemoteCandidate || !is_printable(line) || !is_candidate_line(line) ||
      !is_well_formed_candidate(line)) {
    return nullptr;
  }
  // libnice's parser expects the "a=" prefix, which trickled lines may lack.
  const std::string sdp = line.starts_with("a=") ? std::string(line) : "a=" + std::string(line);
  NiceCandidate* candidate = nice_agent_parse_remote_candidate_sdp(agent, stream, sdp.c_str());
  if (candidate != nullptr &&
      (candidate->component_id != kComponent || candidate->transport != NICE_CANDIDATE_TRANSPORT_UDP)) {
    nice_candidate_free(candidate);
    return nullptr;
  }
  return candidate;
}

// Takes over the list and its candidates and frees them whether or not libnice accepts them;
// callers must not touch them afterwards. An empty list is a success, as a description may come
// before any candidate.
bool add_candidates(::NiceAgent* agent, guint stream, GSList* candidates) {
  if (candidates == nullptr) return true;
  const int added = nice_agent_set_remote_candidates(agent, stream, kComponent, candidates);
  g_slist_free_full(candidates, reinterpret_cast<GDestroyNotify>(nice_candidate_free));
  return added >= 0;
}

}  // namespace

// Reads the whole text before it touches the agent, so one bad candidate line refuses the
// description with nothing applied. Then the order is credentials, candidates, end marker.
bool NiceIceAgent::set_remote_description(const std::string& text) {
  Shared& s = *shared_;
  if (text.size() > kMaxRemoteDescription) return false;
  std::string ufrag;
  std::string password;
  bool done = false;
  GSList* candidates = nullptr;
  bool ok = true;
  std::size_t start = 0;
  // Lines end in "\n" or "\r\n", and the last may have no end. Unknown lines are skipped; if a
  // credential line is repeated, the last one counts.
  while (ok && start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("a=ice-ufrag:")) {
      // 12 is the length of "a=ice-ufrag:", and the 10 below that of "a=ice-pwd:".
      ufrag = std::string(line.substr(12));
    } else if (line.starts_with("a=ice-pwd:")) {
      password = std::string(line.substr(10));
    } else if (line == "a=end-of-candidates") {
      done = true;
    } else if (is_candidate_line(line)) {
      NiceCandidate* candidate = parse_candidate(s.agent, s.stream, line);
      if (candidate == nullptr) {
        ok = false;
      } else {
        candidates = g_slist_append(candidates, candidate);
      }
    }
  }
  // The lengths are those ICE allows. A missing line leaves its string empty, which fails the
  // minimum, so both credentials are required.
  if (!ok || !is_ice_text(ufrag, 4, 256) || !is_ice_text(password, 22, 256)) {
    g_slist_free_full(candidates, reinterpret_cast<GDestroyNotify>(nice_candidate_free));
    return false;
  }
  if (!nice_agent_set_remote_credentials(s.agent, s.stream, ufrag.c_str(), password.c_str())) {
    g_slist_free_full(candidates, reinterpret_cast<GDestroyNotify>(nice_candidate_free));
    return false;
  }
  // No freeing on this path: add_candidates has already done it.
  if (!add_candidates(s.agent, s.stream, candidates)) return false;
  if (done) nice_agent_peer_candidate_gathering_done(s.agent, s.stream);
  return true;
}

// For candidates that arrive one at a time after the description. False means a malformed line or
// a refusal by libnice.
bool NiceIceAgent::add_remote_candidate(const std::string& line) {
  Shared& s = *shared_;
  NiceCandidate* candidate = parse_candidate(s.agent, s.stream, line);
  if (candidate == nullptr) return false;
  return add_candidates(s.agent, s.stream, g_slist_append(nullptr, candidate));
}

void NiceIceAgent::set_remote_gathering_done() {
  nice_agent_peer_candidate_gathering_done(shared_->agent, shared_->stream);
}

bool NiceIceAgent::selected_candidates(std::string& local, std::string& remote) {
  bool found = false;
  // On the GLib thread, where the agent changes its pairs, so that the
  // selected candidates stay put while they are read.
  GlibThread::get().run([&] {
    Shared& s = *shared_;
    NiceCandidate* l = nullptr;
    NiceCandidate* r = nullptr;
    // The two candidates belong to the agent, so they are read and not freed. Without a selected
    // pair both output strings stay as they were.
    if (!nice_agent_get_selected_pair(s.agent, s.stream, kComponent, &l, &r)) return;
    local = candidate_line(s.agent, l);
    remote = candidate_line(s.agent, r);
    found = true;
  });
  return found;
}

bool NiceIceAgent::selected_addresses(std::string& local, std::string& remote) {
  bool found = false;
  GlibThread::get().run([&] {
    Shared& s = *shared_;
    NiceCandidate* l = nullptr;
    NiceCandidate* r = nullptr;
    if (!nice_agent_get_selected_pair(s.agent, s.stream, kComponent, &l, &r)) return;
    local = address_text(l->addr);
    remote = address_text(r->addr);
    found = true;
  });
  return found;
}

// The port of the first host candidate, or 0 while there is none. The loop runs on after finding
// it because the remaining candidates have to be freed.
std::uint16_t NiceIceAgent::local_port() {
  Shared& s = *shared_;
  std::uint16_t port = 0;
  GSList* candidates = nice_agent_get_local_candidates(s.agent, s.stream, kComponent);
  for (GSList* it = candidates; it != nullptr; it = it->next) {
    auto* candidate = static_cast<NiceCandidate*>(it->data);
    if (port == 0 && candidate->type == NICE_CANDIDATE_TYPE_HOST) port = nice_address_get_port(&candidate->addr);
    nice_candidate_free(candidate);
  }
  g_slist_free(candidates);
  return port;
}

IceAgent::State NiceIceAgent::state() const { return static_cast<State>(shared_->state.load()); }

// Returns what libnice returns: the number of bytes sent, or a negative number when nothing could
// be sent.
int NiceIceAgent::send(const char* data, std::size_t size) {
  return nice_agent_send(shared_->agent, shared_->stream, kComponent, static_cast<guint>(size), data);
}

}  // namespace qstl::net
