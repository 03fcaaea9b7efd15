// The online session: creation and start, the network worker and its set-up,
// the failure path, the per-frame poll, shutdown and leave, and the game
// thread's calls.
#include "qstl/net/online_session.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <random>

#include "qstl/harness.h"
#include "qstl/mods/control.h"
#include "qstl/mods/digest.h"
#include "qstl/mods/loader.h"
#include "qstl/mods/scan.h"
#include "qstl/net/impair.h"
#include "qstl/net/peer_links.h"
#include "qstl/net/udp_transport.h"
#include "qstl/session/build_identity.h"
#include "qstl/session/guest.h"
#include "qstl/session/host.h"
#include "qstl/ui/online_ui.h"

namespace qstl::session {
namespace {

// Owns the session for the whole process. Pointers handed out by current_session go stale as soon
// as set_current_session runs.
std::unique_ptr<Session>& current_slot() {
  static std::unique_ptr<Session> session;
  return session;
}

SessionEnv& default_env_slot() {
  static SessionEnv env;
  return env;
}

void sleep_ns(std::int64_t ns) { std::this_thread::sleep_for(std::chrono::nanoseconds(ns)); }

}  // namespace

// Steady clock, so a change of the system time cannot shift a deadline. stop_worker and ui_leave
// set deadline_ from it and run compares against it, so all three must stay on this clock.
std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void net_log(const std::string& text) {
  std::fprintf(stderr, "qstl: net: %s\n", text.c_str());
  std::fflush(stderr);
}

// Text beyond 1023 characters is cut off; vsnprintf still ends the buffer with a null.
std::string format_text(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Mixes a device value with the clock multiplied in 64 bits and cut to 32. Equal halves are drawn
// again because their XOR would be 0, so the result is never zero.
std::uint32_t random_u32() {
  static std::random_device device;
  while (true) {
    const std::uint32_t a = device();
    const auto b = static_cast<std::uint32_t>(static_cast<std::uint64_t>(now_ns()) * 0x9E3779B1u);
    if (a != b) return a ^ b;
  }
}

Session* current_session() { return current_slot().get(); }

void set_current_session(std::unique_ptr<Session> session) {
  // The old session goes first: its worker stops before the new one runs.
  install(nullptr);
  // Runs the destructor, which joins the worker, so this call can block for as long as the worker
  // needs to finish its current turn.
  current_slot().reset();
  current_slot() = std::move(session);
  install(current_slot().get());
}

std::unique_ptr<Session> make_session(std::int32_t role, const OnlineConfig& config, const std::string& server,
                                      const std::string& player_name, bool from_command_line, SessionEnv env) {
  return std::make_unique<Session>(role, config, server, player_name, from_command_line, std::move(env));
}

// Destroys a session left through ui_leave, but only once its worker has signalled its exit, so
// the join hardly waits and the game thread is not held up.
void reap() {
  Session* s = current_session();
  if (s != nullptr && s->leaving() && s->worker_exited()) set_current_session(nullptr);
}

void set_default_env(SessionEnv env) { default_env_slot() = std::move(env); }
const SessionEnv& default_env() { return default_env_slot(); }

Session::Session(std::int32_t role, OnlineConfig config, std::string server, std::string player_name,
                 bool from_command_line, SessionEnv env)
    : role_(role),
      config_(std::move(config)),
      server_(std::move(server)),
      player_name_(std::move(player_name)),
      from_command_line_(from_command_line),
      env_(std::move(env)) {
  // The stored options, the impairment defaults, the zero-filled shared
  // state, the parts still empty and the match state are members, built in
  // declaration order before this body; the hooks and the game link last.
  const auto step = [this](const char* name) {
    // Lets the environment observe the construction after each named part; the session is still
    // incomplete at that moment.
    if (env_.construction_step) env_.construction_step(*this, name);
  };
  step("members");
  real_hooks_ = std::make_unique<RealHooks>([this](const std::string& line) { log(line); });
  step("real hooks");
  // The real hooks are built first because the link is given a reference to them unless the
  // environment supplies its own.
  game_link_ = std::make_unique<GameLink>(shared_, env_.game_hooks != nullptr ? *env_.game_hooks : *real_hooks_);
  step("game link");
}

// The worker is joined first because it uses everything below. After that users go before what
// they use: bots, links and endpoint before the transport, and the transport before the hub that
// made it.
Session::~Session() {
  stop_worker(0);
  game_link_.reset();
  bots_.reset();
  links_.reset();
  endpoint_.reset();
  lobby_.reset();
  wake_target_.store(nullptr);
  transport_.reset();
  hub_.reset();
}

// The replaceable clock drives session timing and statistics. Deadlines use now_ns directly, so a
// substituted clock does not affect how the worker stops.
std::int64_t Session::now() const { return env_.now ? env_.now() : now_ns(); }

// Called from both the game thread and the worker, so a replacement log function must cope with
// either.
void Session::log(const std::string& line) const {
  if (env_.log) {
    env_.log(line);
  } else {
    net_log(line);
  }
}

// Null before an endpoint exists and when the endpoint plays the other role, so callers use the
// result as the test for which side they are on.
Host* Session::host_side() { return endpoint_ ? dynamic_cast<Host*>(endpoint_->host()) : nullptr; }
Guest* Session::guest_side() { return endpoint_ ? dynamic_cast<Guest*>(endpoint_->guest()) : nullptr; }

// Everything that can fail is checked before the thread starts. After a false return no worker
// exists, and the session can simply be destroyed.
bool Session::start(std::string& error) {
  if (!config_.net_impair.empty()) {
    std::string message;
    if (!net::parse_impair(config_.net_impair, impair_, message)) {
      error = "bad --net-impair: " + message;
      return false;
    }
  }
  if (!config_.net_input.empty()) {
    std::string message;
    if (!input_log_.load(config_.net_input, &message)) {
      error = "--net-input: " + message;
      return false;
    }
    input_log_loaded_ = true;
  }
  if (role_ != role_bots) {
    net::LobbyOptions options{server_, config_.allow_plaintext, player_name_};
    lobby_ = env_.make_lobby ? env_.make_lobby(options, error) : net::make_lobby_client(options, error);
    if (!lobby_) return false;
  }
  // net_init waits for this flag. A session from the command line gets it later from game_poll,
  // once the game has booted; any other session goes ahead at once.
  if (!from_command_line_) mark_booted();
  // A session made before the boot announces the content it expects to load, so it needs the later
  // comparison. The scan request is captured here for plan_content.
  content_check_ = !game_booted();
  if (content_check_) mods_plan_ = mods::scan_request();
  {
    std::lock_guard lock(lock_);
    stats_.start_time = now();
    dirty_ = true;
    phase_ = connecting;
  }
  // Started last, because the worker reads the members set above without further waiting.
  worker_ = std::thread([this] { run(); });
  return true;
}

// Hands work from the game thread to the worker, which runs tasks in the order posted on its next
// turn. A task still queued when the loop ends is not run.
void Session::post(std::function<void()> task) {
  // A task without a callable would stop the worker; none is queued.
  if (!task) return;
  std::lock_guard lock(lock_);
  posted_.push_back(std::move(task));
}

// The worker's whole life: set-up, then one turn after another of posted tasks, lobby events,
// endpoint service, bots, links and status, until a stop or an expired deadline.
void Session::run() {
  if (!net_init()) {
    worker_exited_.store(true);
    return;
  }
  std::vector<net::LobbyEvent> events;
  while (!stop_requested_.load()) {
    const std::int64_t deadline = deadline_.load();
    if (deadline != 0 && now_ns() >= deadline) break;
    std::deque<std::function<void()>> tasks;
    {
      std::lock_guard lock(lock_);
      // Swapped out under the lock and run without it, since the tasks themselves take lock_, for
      // instance through end_with.
      tasks.swap(posted_);
    }
    for (auto& task : tasks) task();
    if (lobby_) {
      events.clear();
      lobby_->poll(events);
      for (const net::LobbyEvent& event : events) on_lobby(event);
    }
    if (endpoint_) {
      endpoint_->service(1000);
    } else {
      // Until an endpoint exists, this one-millisecond sleep keeps the loop from spinning while it
      // waits for the lobby.
      sleep_ns(1'000'000);
    }
    if (bots_) bots_->tick();
    const std::int64_t t = now();
    if (links_) {
      links_->tick(t);
      Guest* guest = guest_side();
      // The flag makes the timeout end the session once, although timed_out may stay true on every
      // later turn.
      if (links_->timed_out() && guest != nullptr && !guest->ended() && !timeout_reported_) {
        timeout_reported_ = true;
        end_with(5, "connect_timeout", "Couldn't connect to the host.", 9);
      }
    }
    // shutdown waits on this flag before it stops the worker, so that the end of the match is sent
    // first.
    if (Host* host = host_side(); host != nullptr && host->over_sent()) host_done_.store(true);
    publish_status(t);
  }
  // Stored before worker_exited_ is set, so a thread that sees the exit flag also finds the
  // statistics in place.
  record_end_stats();
  worker_exited_.store(true);
}

// Waits in 2 ms steps for the boot. Any deadline, even one not yet reached, ends the wait and
// returns false. For a host or guest, true means only that the lobby request was made; on_lobby
// builds the transport when the answer arrives.
bool Session::net_init() {
  while (!stop_requested_.load() && deadline_.load() == 0 && !booted_.load()) sleep_ns(2'000'000);
  if (stop_requested_.load() || deadline_.load() != 0) return false;
  build_identity(build_id_);
  // What the session announces follows the game as it was when the session
  // started: a session made before the boot sends the content the game is
  // going to load (checked once the boot is done), one made in a booted game
  // or waiting on the command line for the boot sends what loaded.
  if (from_command_line_ || !content_check_) {
    content_digest_ = env_.live_content ? env_.live_content() : mods::content_digest();
    mods_text_ = mods::on_list();
  } else {
    plan_content(content_digest_, mods_text_);
  }
  {
    // Locked because content_check reads this copy on the game thread.
    std::lock_guard lock(lock_);
    sent_digest_ = content_digest_;
  }
  if (role_ == role_host) {
    lobby_->create_session(config_.password, 8);
    return true;
  }
  if (role_ == role_join) {
    lobby_->join_session(config_.join_code, config_.password, config_.spectate);
    return true;
  }
  // A bots session has no lobby events to react to, so everything on_lobby would build is made
  // here, over an in-memory hub.
  const std::int64_t t = now();
  hub_ = std::make_unique<MemHub>();
  set_code("local");
  transport_ = hub_->make_transport("host", impair_);
  wake_target_.store(transport_.get());
  make_endpoint(transport_.get());
  bots_ = std::make_unique<Bots>(*hub_, config_.test_bots, impair_, input_log_loaded_ ? &input_log_ : nullptr,
                                 build_id_, content_digest_, mods_text_, bots_shared_,
                                 [this](const std::string& line) { log(line); });
  // host_side cannot be null here: make_endpoint has just set a host for this role.
  bots_->join(*host_side(), t);
  std::lock_guard lock(lock_);
  dirty_ = true;
  phase_ = in_lobby;
  return true;
}

void Session::plan_content(std::array<std::uint8_t, 32>& digest, std::string& text) {
  text.clear();
  if (env_.planned_content) {
    env_.planned_content(digest, text);
    return;
  }
  // The mods the loader will take: the same scan and the same rule.
  mods::ScanOptions options;
  options.mods_off = mods_plan_.mods_off != 0;
  const mods::ScanResult scan = mods::scan_folder(mods_plan_.folder, mods::kProgramVersion, options);
  digest = mods::content_digest_of(scan);
  for (const mods::ModEntry& mod : scan.mods) {
    if (mod.enabled == 0 || mod.present == 0 || mod.loadable == 0) continue;
    if (!text.empty()) text += ",";
    text += mod.id + "@" + mod.version;
  }
}

// Ends the session from the worker side; the game thread posts it as a task instead of calling it.
// override_exit becomes the process exit code, and 9 also selects the "lobby failed" log line,
// which is written even if an earlier end stands.
void Session::end_with(std::uint32_t kind, const std::string& key, const std::string& message, int override_exit) {
  if (override_exit == 9) log(format_text("lobby failed error=%s msg=%s", key.c_str(), message.c_str()));
  {
    std::lock_guard lock(shared_.lock);
    // The first end is kept, except that code 2 may be replaced by a later one. The two locks are
    // taken one after the other, never nested.
    if (shared_.end.code != 0 && shared_.end.code != 2) return;
    shared_.end.code = static_cast<std::int32_t>(kind);
    shared_.end.message = message;
    shared_.end.key = override_exit == 9 ? "error" : kind == 2 ? "host_left" : kind == 3 ? "dropped" : "error";
  }
  {
    std::lock_guard lock(lock_);
    override_exit_ = override_exit;
    phase_ = ended_phase;
    end_message_ = message;
    end_kind_ = kind;
    dirty_ = true;
  }
  // Tells the game thread, which finds the end in game_poll. Without an endpoint there is no queue
  // to go through, so the event is pushed straight into the shared ring.
  GameEvent ended;
  ended.kind = EventKind::ended;
  if (endpoint_) {
    endpoint_->queue_event(ended);
  } else if (!shared_.events.push(ended)) {
    log("game link full at the end");
  }
}

// Runs on the worker after its loop, while the endpoint still exists. A host lists each seat with
// its delay, as in 0:3,1:4 with a maximum of 4; a guest lists only its own seat, or "-" without
// one.
void Session::record_end_stats() {
  std::lock_guard lock(lock_);
  stats_.end_time = now();
  if (Host* host = host_side()) {
    const Roster room = host->roster();
    std::string text;
    std::int32_t max_delay = 0;
    for (std::int32_t seat = 0; seat < room.seats; ++seat) {
      const std::int32_t d = host->input_delay_of_seat(seat);
      if (!text.empty()) text += ",";
      text += std::to_string(seat) + ":" + std::to_string(d);
      max_delay = std::max(max_delay, d);
    }
    stats_.delay_text = text;
    stats_.max_delay = max_delay;
    stats_.rtt_us = host->max_round_trip_us();
    stats_.bytes_out = host->bytes_sent();
    stats_.bytes_in = host->bytes_received();
    stats_.link_text = "host";
  } else if (Guest* guest = guest_side()) {
    stats_.phase_samples = guest->phase().phase_stats();
    const std::int32_t d = guest->delay().current;
    stats_.delay_text = guest->local_seat() < 0 ? "-" : std::to_string(guest->local_seat()) + ":" + std::to_string(d);
    stats_.max_delay = d;
    // Zero when the clock has no estimate yet; a negative round trip is raised to 0 before the
    // cast, which would otherwise turn it into a huge number.
    stats_.rtt_us = guest->clock().ready() ? static_cast<std::uint32_t>(std::max(0, guest->clock().min_rtt())) : 0;
    stats_.bytes_out = guest->bytes_sent();
    stats_.bytes_in = guest->bytes_received();
    stats_.link_text = links_ ? links_->current_link() : "direct";
  }
  if (endpoint_) stats_.ready = true;
}

void Session::make_endpoint(net::Transport* transport) {
  endpoint_ = std::make_unique<Endpoint>(transport, hooks(role_ == role_join), &shared_);
  if (role_ == role_join) {
    GuestConfig g;
    g.member = member_id_;
    g.secret = member_secret_;
    g.name = player_name_;
    g.spectate = config_.spectate ? 1 : 0;
    g.build = build_id_;
    g.content = content_digest_;
    g.mods = mods_text_;
    g.wanted_seat = config_.slot;
    g.auto_ready = config_.ready ? 1 : 0;
    g.phase_sync = 1;
    endpoint_->set_guest(std::make_unique<Guest>(*endpoint_, g));
    return;
  }
  HostConfig h;
  h.mode = config_.mode;
  h.stage = config_.stage;
  // Handicaps apply to battle only; the other modes always send 0.
  h.handicap_red = static_cast<std::uint8_t>(config_.mode == 0 ? config_.handicap_red : 0);
  h.handicap_blue = static_cast<std::uint8_t>(config_.mode == 0 ? config_.handicap_blue : 0);
  h.host_seat = config_.slot > 0 ? config_.slot : 0;
  // Bots and --ready both make the host ready at creation and let the match start by itself.
  const bool ready = role_ == role_bots || config_.ready;
  h.ready_at_creation = ready ? 1 : 0;
  h.auto_start = ready ? 1 : 0;
  h.expected_members = config_.expect;
  h.member_limit = 8;
  h.host_name = player_name_;
  h.build = build_id_;
  h.content = content_digest_;
  h.mods = mods_text_;
  // Written on the game thread by mark_booted before it sets booted_. net_init waits for that flag
  // before any endpoint is made, so the text is complete here.
  h.synced_settings = synced_settings_;
  h.synced_hash = settings_hash(synced_settings_);
  const std::uint32_t seed = harness::seed_option();
  // Seed 0 means none was chosen, and a random one is drawn; random_u32 never returns 0 itself.
  h.seed = seed != 0 ? seed : random_u32();
  h.tag = random_u32();
  const int order = harness::tick_order();
  h.tick_order = static_cast<std::uint8_t>(order == 0 ? 0 : 1);
  h.simK = 3.6f;
  h.fixed_input_delay = 0;
  h.admit_test_bots = role_ == role_bots ? 1 : 0;
  endpoint_->set_host(std::make_unique<Host>(*endpoint_, h));
}

// Called on the game thread each frame. The link is drained before it is asked for its state, and
// the start is handled before the end, so a match that starts and ends between two polls still
// goes through both.
void Session::game_poll(bool booted) {
  if (booted) {
    mark_game_booted();
    if (from_command_line_ && !booted_once_) mark_booted();
    if (content_check_ && !content_checked_ && booted_.load()) content_check();
  }
  game_link_->drain();
  if (!match_started_ && game_link_->started()) on_match_start();
  if (!session_ended_ && game_link_->ended()) on_session_end();
  const std::uint32_t t = env_.current_tick ? env_.current_tick() : harness::current_tick();
  // Looks one tick ahead, so the session ends before the game tries to run a tick that the link
  // has halted.
  if (!session_ended_ && match_started_ && running_ && tick_limit() - 1 >= t && game_link_->halted(t + 1)) {
    on_session_end();
  }
  if (match_started_ && running_) {
    std::lock_guard lock(lock_);
    // Only a starting session becomes running; one that has ended in the meantime keeps its phase.
    if (phase_ == starting) {
      phase_ = running;
      dirty_ = true;
    }
  }
}

void Session::content_check() {
  std::array<std::uint8_t, 32> sent{};
  {
    std::lock_guard lock(lock_);
    sent = sent_digest_;
  }
  // An all-zero digest is taken as not sent yet. Returning before content_checked_ is set lets
  // game_poll try again on a later frame.
  if (std::all_of(sent.begin(), sent.end(), [](std::uint8_t b) { return b == 0; })) return;
  content_checked_ = true;
  const std::array<std::uint8_t, 32> live = env_.live_content ? env_.live_content() : mods::content_digest();
  if (live == sent) return;
  log("content after the boot differs from the one sent in the handshake; leaving");
  leaving_ = true;
  // Posted because end_with uses the endpoint, which belongs to the worker.
  post([this] {
    end_with(6, "content", "The mods that loaded differ from the ones this game was joined with.", 8);
    shared_.leave_request.store(1);
  });
}

void Session::mark_booted() {
  if (booted_once_) return;
  booted_once_ = true;
  // Must come before the store below: that store is what tells the worker the settings may be
  // read.
  synced_settings_ = env_.synced_settings ? env_.synced_settings() : ui::online_ui::host_settings_text();
  booted_.store(true);
}

std::string Session::session_code_text() {
  std::lock_guard lock(lock_);
  if (code_.empty() || code_ == "local") return "local";
  return format_lobby_code(code_);
}

void Session::set_code(const std::string& code) {
  std::lock_guard lock(lock_);
  code_ = code;
}

// Only the first leave is posted, so its reason stands whatever later callers pass.
void Session::leave_session(int reason) {
  if (leave_posted_) return;
  leave_posted_ = true;
  leaving_ = true;
  game_link_->post_leave(static_cast<std::uint8_t>(reason));
}

// Blocks until the worker has stopped, then writes the closing lines and releases the host's
// settings. A finished host asks the core to end the match; a guest, or an unfinished match, is
// simply left.
void Session::shutdown(bool finished, std::uint32_t final_tick) {
  if (match_started_ && !session_ended_ && !leaving_) {
    if (finished && role_ != role_join) {
      game_link_->post_end_match(final_tick);
      const std::int64_t since = now_ns();
      // Waits until the end has been sent, but gives up after 10.5 seconds or when the worker has
      // gone, so quitting cannot hang here.
      while (!host_done_.load() && !worker_exited_.load() && now_ns() - since < 10'500'000'000) {
        sleep_ns(5'000'000);
      }
    } else {
      leave_session(finished ? 2 : 1);
    }
  } else if (!match_started_ && !session_ended_) {
    leave_session(1);
    if (lobby_) post([this] { lobby_->leave(); });
  }
  // The grace gives the worker time to send the leave posted above. The join also makes the
  // statistics final before log_summary reads them.
  stop_worker(150'000'000);
  std::string reason = session_ended_ ? end_reason_ : leaving_ ? "left" : "done";
  log_session_end(reason);
  log_summary();
  if (match_started_) {
    if (env_.release_settings) {
      env_.release_settings();
    } else {
      ui::online_ui::release_host_settings();
    }
    harness::clear_settings_lock();
  }
}

// Leaves without blocking the game: the worker gets 200 ms to send its farewells, and reap
// destroys the session afterwards. Clearing match_started_ keeps a later shutdown from releasing
// the settings twice.
void Session::ui_leave() {
  if (!leaving_ && !session_ended_) leave_session(1);
  leaving_ = true;
  if (match_started_) {
    if (env_.release_settings) {
      env_.release_settings();
    } else {
      ui::online_ui::release_host_settings();
    }
    harness::clear_settings_lock();
    match_started_ = false;
  }
  if (lobby_) post([this] { lobby_->leave(); });
  deadline_.store(now_ns() + 200'000'000);
}

void Session::put_input(std::uint32_t tick, std::int64_t due_ns, std::int64_t offset_ns, bool has_seat,
                        const PadRecord& input) {
  // Tick timing is posted even without a seat, so a spectator still supplies it.
  game_link_->post_tick_info(tick, due_ns, offset_ns);
  if (!has_seat) return;
  // A loaded input log replaces the live pad for the local seat.
  game_link_->post_input(tick, input_log_loaded_ ? input_log_.pad(local_seat_, tick) : input);
}

// Returns an empty result when the link has no inputs for this tick, so the caller has to look at
// the mask.
TickInputs Session::take_inputs(std::uint32_t tick) {
  TickInputs out;
  GameLink::Inputs in;
  if (!game_link_->take_input(tick, in)) return out;
  for (int i = 0; i < 4; ++i) out.pads[i] = in.pads[static_cast<std::size_t>(i)];
  out.mask = in.mask;
  return out;
}

void Session::tick_advanced(std::uint32_t tick) {
  if (role_ == role_bots) bots_shared_.input_tick.store(tick, std::memory_order_release);
}

// game_poll needs running_ along with a started match before it shows the session as running.
void Session::harness_started() {
  running_ = true;
  game_link_->post_session_started();
}

void Session::barrier(std::uint32_t tick) {
  game_link_->post_barrier(tick);
  if (role_ == role_bots) {
    bots_shared_.barrier_tick.store(tick, std::memory_order_release);
    // Stored last, with release order, so a reader that acquires the new sequence number also sees
    // the tick that belongs to it.
    bots_shared_.barrier_seq.store(game_link_->barrier_sequence(), std::memory_order_release);
  }
}

void Session::report_checksum(std::uint32_t tick, std::uint32_t value, const std::string& line) {
  game_link_->post_checksum(tick, value, line.c_str());
}

// Only leaves a request for the worker and returns, without locking or waiting. False means that
// no match is on or the worker has gone, so nobody would act on the request.
bool Session::crashed() {
  if (!match_started_ || worker_exited_.load()) return false;
  shared_.leave_request.store(3);
  return true;
}

}  // namespace qstl::session
