// The online interface of the windows, the menu bar and the frame pacer:
// create and join, leave, the posted lobby actions and the status reads.
#include "qstl/online.h"
#include "qstl/online_testing.h"

#include <chrono>
#include <thread>

#include "qstl/net/lobby_protocol.h"
#include "qstl/net/online_session.h"
#include "qstl/session/guest.h"
#include "qstl/session/host.h"

namespace qstl::online {

namespace testing {
namespace {
// While this is set, the functions of the online interface that test installed() go to the backend
// and leave the real session alone. The pointer is not owned.
Backend* g_backend = nullptr;
}  // namespace
void install(Backend* backend) { g_backend = backend; }
Backend* installed() { return g_backend; }
}  // namespace testing

namespace {

using testing::Backend;

using qstl::session::Session;

// The current session unless it is on its way out. A session being left stays current until it is
// reaped, but it no longer counts as a game.
Session* live() {
  Session* s = qstl::session::current_session();
  return s != nullptr && !s->leaving() ? s : nullptr;
}

// Builds, installs and starts a windows session from the configuration.
bool start_session(std::int32_t role, qstl::session::OnlineConfig config, std::string& error) {
  // The old session is let go before the new one is built, so there are never two at once.
  qstl::session::set_current_session(nullptr);
  const std::string server = qstl::session::effective_server();
  qstl::session::set_current_session(qstl::session::make_session(role, config, server,
                                                                 qstl::session::effective_name(), false,
                                                                 qstl::session::default_env()));
  error.clear();
  // A session that fails to start is removed again, so the status reads do not report it.
  if (!qstl::session::current_session()->start(error)) {
    qstl::session::set_current_session(nullptr);
    // An empty error or one containing "not merged" is replaced by a sentence for the player;
    // other errors are shown as they are.
    if (error.empty() || error.find("not merged") != std::string::npos) error = "Couldn't reach the lobby server.";
    return false;
  }
  return true;
}

// Posts `action` against the host side (or the guest side) of the session.
template <typename HostFn, typename GuestFn>
void post_side(HostFn on_host, GuestFn on_guest) {
  // Takes the current session even while it is leaving, unlike live().
  Session* s = qstl::session::current_session();
  if (s == nullptr) return;
  // The side is looked up when the action runs, not when it is posted. If the session has neither
  // side by then, nothing happens. The functions are copied into the action, so they must hold
  // their values and not references to the caller's variables.
  s->post([s, on_host, on_guest] {
    if (qstl::session::Host* host = s->host_side()) {
      on_host(*host);
    } else if (qstl::session::Guest* guest = s->guest_side()) {
      on_guest(*guest);
    }
  });
}

}  // namespace

bool create(const Config& config, const std::string& password, std::string& error) {
  if (Backend* b = testing::installed()) return b->create(config, password, error);
  // Clears away a finished session first, so that it does not stand in the way of a new one.
  qstl::session::reap();
  if (live() != nullptr) {
    error = "Leave the current game first.";
    return false;
  }
  if (qstl::session::effective_server().empty()) {
    error = "No lobby server is set. Choose one in Settings \u203a Online.";
    return false;
  }
  // A copy: settings not named below carry over from the stored configuration, and the changes
  // made here do not go back into it.
  qstl::session::OnlineConfig c = qstl::session::online_config();
  c.host = true;
  c.join_code.clear();
  c.mode = config.mode;
  c.stage = config.stage;
  c.handicap_red = config.handicap_red;
  c.handicap_blue = config.handicap_blue;
  c.password = password;
  c.ready = false;
  // Bots asked for on the command line must not follow into a game made from the windows.
  c.test_bots = 0;
  return start_session(qstl::session::role_host, std::move(c), error);
}

bool join(const std::string& code, bool spectator, const std::string& password, std::string& error) {
  if (Backend* b = testing::installed()) return b->join(code, spectator, password, error);
  qstl::session::reap();
  if (live() != nullptr) {
    error = "Leave the current game first.";
    return false;
  }
  std::string normal;
  // The code is checked before the server setting, so a mistyped code is reported first. The
  // session gets the normalized form, not the typed one.
  if (!net::normalize_join_code(code, normal)) {
    error = "That code isn't valid. Codes look like ABCD-EFGH.";
    return false;
  }
  if (qstl::session::effective_server().empty()) {
    error = "No lobby server is set. Choose one in Settings \u203a Online.";
    return false;
  }
  qstl::session::OnlineConfig c = qstl::session::online_config();
  c.host = false;
  c.join_code = normal;
  c.spectate = spectator;
  c.password = password;
  c.ready = false;
  c.test_bots = 0;
  return start_session(qstl::session::role_join, std::move(c), error);
}

// Asks the session to leave and returns without waiting for it. A caller that needs it gone, as at
// exit, follows with wait_closed().
void leave() {
  if (Backend* b = testing::installed()) return b->leave();
  if (Session* s = qstl::session::current_session()) {
    s->ui_leave();
    qstl::session::reap();
  }
}

// Looks every 5 ms until the session is gone, is not leaving or its worker has ended, or the time
// is up. With 0 it looks once without sleeping. A session that nobody asked to leave ends the wait
// at once.
void wait_closed(int milliseconds) {
  if (Backend* b = testing::installed()) return b->wait_closed(milliseconds);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (true) {
    Session* s = qstl::session::current_session();
    if (s == nullptr || !s->leaving() || s->worker_exited() || std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  qstl::session::reap();
}

void set_ready(bool ready) {
  if (Backend* b = testing::installed()) return b->set_ready(ready);
  post_side([ready](qstl::session::Host& h) { h.set_ready(ready); },
            [ready](qstl::session::Guest& g) { g.set_ready(ready); });
}

void take_slot(std::int32_t seat) {
  if (Backend* b = testing::installed()) return b->take_slot(seat);
  // Host and guest both have seats to take, so the request goes to whichever side this session
  // has.
  post_side([seat](qstl::session::Host& h) { h.take_slot(seat); },
            [seat](qstl::session::Guest& g) { g.take_slot(seat); });
}

void set_config(const Config& config) {
  if (Backend* b = testing::installed()) return b->set_config(config);
  // `config` is captured by value because the action may run after the caller's object is gone. On
  // a guest the call does nothing: the host alone sets the rules.
  post_side([config](qstl::session::Host& h) {
    h.set_config(config.mode, config.stage, config.handicap_red, config.handicap_blue);
  }, [](qstl::session::Guest&) {});
}

void start() {
  if (Backend* b = testing::installed()) return b->start();
  // The clock is read inside the action, so the host gets the time at which it starts and not the
  // time of the click.
  post_side([](qstl::session::Host& h) { h.start(qstl::session::now_ns()); }, [](qstl::session::Guest&) {});
}

void kick(std::uint32_t member) {
  if (Backend* b = testing::installed()) return b->kick(member);
  Session* s = qstl::session::current_session();
  if (s == nullptr) return;
  // Only a host kicks: its room first, then the lobby.
  s->post([s, member] {
    qstl::session::Host* host = s->host_side();
    if (host == nullptr) return;
    host->kick(member, qstl::session::now_ns());
    // The lobby connection may be absent; the member has then still been removed from the host's
    // room.
    if (s->lobby() != nullptr) s->lobby()->kick(member, false);
  });
}

void drop_slot(std::int32_t seat) {
  if (Backend* b = testing::installed()) return b->drop_slot(seat);
  post_side([seat](qstl::session::Host& h) { h.drop_slot(seat, qstl::session::now_ns()); },
            [](qstl::session::Guest&) {});
}

// Reaps first, so a session that has ended reads as an empty Snapshot, just as one that is leaving
// does.
Snapshot snapshot() {
  if (Backend* b = testing::installed()) return b->snapshot();
  qstl::session::reap();
  Session* s = live();
  return s != nullptr ? s->status_copy() : Snapshot{};
}

WaitInfo wait_info() {
  if (Backend* b = testing::installed()) return b->wait_info();
  Session* s = live();
  return s != nullptr ? s->wait_info(qstl::session::now_ns()) : WaitInfo{};
}

std::vector<Notice> take_notices() {
  if (Backend* b = testing::installed()) return b->take_notices();
  // Reads the current session rather than live(), so notices raised while leaving can still be
  // shown. Taking them is left to one reader, as the name says.
  Session* s = qstl::session::current_session();
  return s != nullptr ? s->take_notices() : std::vector<Notice>{};
}

// Phases 1 to 4 count as online, 3 and 4 as a running match. In phase 2, for example, this is true
// and match_active() is false.
bool active() {
  if (Backend* b = testing::installed()) {
    const std::uint8_t phase = b->snapshot().phase;
    return phase >= 1 && phase <= 4;
  }
  Session* s = live();
  if (s == nullptr) return false;
  const std::uint8_t phase = s->status_copy().phase;
  return phase >= 1 && phase <= 4;
}

bool match_active() {
  if (Backend* b = testing::installed()) {
    const std::uint8_t phase = b->snapshot().phase;
    return phase == 3 || phase == 4;
  }
  Session* s = live();
  if (s == nullptr) return false;
  const std::uint8_t phase = s->status_copy().phase;
  return phase == 3 || phase == 4;
}

bool normalize_code(const std::string& text, std::string& code) { return net::normalize_join_code(text, code); }

// Reaping comes before the poll, so the step does not work on a session that has already finished.
void poll(bool game_step) {
  qstl::session::reap();
  qstl::session::poll(game_step);
}

bool gives_up_tick(std::uint32_t tick) { return qstl::session::halted(tick); }

// The last argument is not used.
void note_stall(bool begin, std::uint32_t tick, std::int64_t time_ns, std::int64_t) {
  qstl::session::set_wait(begin, tick, time_ns, false);
}

void report_stall(std::uint32_t tick, std::int64_t duration_ns) { qstl::session::set_prewait(tick, duration_ns); }

}  // namespace qstl::online
