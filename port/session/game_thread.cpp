// The online session's game-thread calls, forwarded to the installed
// session, and the "no session" answers of the base class.
#include "qstl/session/game_thread.h"

#include <atomic>

namespace qstl::session {
namespace {

// Installed before the game starts (or by a test); read on the game thread.
GameThread g_no_session;
// The free online_configured() and the base class both answer from this flag, so it holds
// whichever session is installed.
bool g_online_configured = false;  // set once at start-up
// Kept here as well as forwarded, so tick_limit() can answer even under the base session, whose
// set_tick_limit() does nothing.
std::uint32_t g_tick_limit = 0;     // the harness's exit-after-ticks, 0 none
// Never null: it starts at the base object and install() maps null back to it, so the forwarders
// below call through it unchecked.
GameThread* g_session = &g_no_session;
// Atomic, unlike the variables above, so threads may set and read it without a data race.
std::atomic<bool> g_game_booted{false};

}  // namespace

GameThread::~GameThread() = default;
bool GameThread::match_started() { return false; }
bool GameThread::ended() { return false; }
bool GameThread::exists() { return false; }
bool GameThread::from_command_line() { return false; }
bool GameThread::online_configured() { return g_online_configured; }
MatchConfig GameThread::match_config() { return MatchConfig{}; }
// A real seat counts from 0, so -1 says that this machine plays none.
int GameThread::local_seat() { return -1; }
std::string GameThread::code_text() { return "local"; }
void GameThread::put_input(std::uint32_t, std::int64_t, std::int64_t, bool, const PadRecord&) {}
bool GameThread::inputs_ready(std::uint32_t) { return false; }
// The base session has no inputs to hand out: inputs_ready() is false for every tick and halted()
// is true for every tick.
bool GameThread::halted(std::uint32_t) { return true; }
bool GameThread::barrier_waiting() { return false; }
void GameThread::set_wait(bool, std::uint32_t, std::int64_t, bool) {}
void GameThread::note_stall(std::uint32_t, std::int64_t, bool) {}
void GameThread::set_prewait(std::uint32_t, std::int64_t) {}
TickInputs GameThread::take_inputs(std::uint32_t) { return TickInputs{}; }
void GameThread::tick_advanced(std::uint32_t) {}
void GameThread::leave(int) {}
void GameThread::harness_started() {}
void GameThread::barrier(std::uint32_t) {}
void GameThread::report_checksum(std::uint32_t, std::uint32_t, const std::string&) {}
void GameThread::set_tick_limit(std::uint32_t) {}
void GameThread::end_of_run(bool, std::uint32_t) {}
bool GameThread::crashed() { return false; }
int GameThread::exit_code() { return 0; }
void GameThread::poll(bool) {}

// Stores only the pointer and takes no ownership: the session must outlive its installation, and
// install(nullptr) puts the base answers back. Earlier settings are not replayed to the new
// session.
void install(GameThread* session) { g_session = session != nullptr ? session : &g_no_session; }

bool match_started() { return g_session->match_started(); }
bool ended() { return g_session->ended(); }
bool exists() { return g_session->exists(); }
bool from_command_line() { return g_session->from_command_line(); }
// Reads the flag directly instead of asking the session, so an override of the virtual method has
// no effect on this answer.
bool online_configured() { return g_online_configured; }
void set_online_configured(bool value) { g_online_configured = value; }
MatchConfig match_config() { return g_session->match_config(); }
int local_seat() { return g_session->local_seat(); }
std::string code_text() { return g_session->code_text(); }
void put_input(std::uint32_t tick, std::int64_t due_ns, std::int64_t offset_ns, bool has_seat,
               const PadRecord& input) {
  g_session->put_input(tick, due_ns, offset_ns, has_seat, input);
}
bool inputs_ready(std::uint32_t tick) { return g_session->inputs_ready(tick); }
bool halted(std::uint32_t tick) { return g_session->halted(tick); }
bool barrier_waiting() { return g_session->barrier_waiting(); }
void set_wait(bool waiting, std::uint32_t tick, std::int64_t start_ns, bool at_barrier) {
  g_session->set_wait(waiting, tick, start_ns, at_barrier);
}
void note_stall(std::uint32_t tick, std::int64_t waited_ns, bool at_barrier) {
  g_session->note_stall(tick, waited_ns, at_barrier);
}
void set_prewait(std::uint32_t tick, std::int64_t ns) { g_session->set_prewait(tick, ns); }
TickInputs take_inputs(std::uint32_t tick) { return g_session->take_inputs(tick); }
void tick_advanced(std::uint32_t tick) { g_session->tick_advanced(tick); }
void leave(int reason) { g_session->leave(reason); }
void harness_started() { g_session->harness_started(); }
void barrier(std::uint32_t tick) { g_session->barrier(tick); }
void report_checksum(std::uint32_t tick, std::uint32_t value, const std::string& line) {
  g_session->report_checksum(tick, value, line);
}
// The limit is stored first and then passed to the session installed at this moment. One installed
// later doesn't hear of it and has to ask tick_limit().
void set_tick_limit(std::uint32_t ticks) {
  g_tick_limit = ticks;
  g_session->set_tick_limit(ticks);
}
std::uint32_t tick_limit() { return g_tick_limit; }
void end_of_run(bool limit_reached, std::uint32_t tick) { g_session->end_of_run(limit_reached, tick); }
bool crashed() { return g_session->crashed(); }
int exit_code() { return g_session->exit_code(); }
// The boot mark is set before the session is polled, so a session that asks game_booted() inside
// poll() already sees true. The mark is sticky: poll(false) leaves it alone, and in this code only
// reset_game_booted() clears it.
void poll(bool booted) {
  if (booted) mark_game_booted();
  g_session->poll(booted);
}

bool game_booted() { return g_game_booted.load(); }
void mark_game_booted() { g_game_booted.store(true); }
void reset_game_booted() { g_game_booted.store(false); }

}  // namespace qstl::session
