// File: qstl/net/online_session.h
//
// The online session: the object that runs one online game on this
// machine, as host (it opens a lobby), guest (it joins one by code) or with
// in-process test bots. It owns the shared block and its rings, the game
// thread's link, the transport, the lobby client, the session core, the
// peer links, the bots and one network worker thread.
//
// At most one session exists, behind a process-wide owning pointer (the
// current session), created by the command line at start-up or by the
// online windows. The main thread reaches it as game thread (the
// `GameThread` calls) and as UI thread (`qstl::online`); the network worker
// runs the lobby client, the core, the peer links and the bots, and other
// threads hand it work only through `post`.
//
// Locks: the shared block's lock before the session lock, never the other
// way; the online defaults' lock is never held with either. No session is
// destroyed from a posted task (the worker would join itself).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qstl/mods/control.h"
#include "qstl/net/lobby_client.h"
#include "qstl/net/online_options.h"
#include "qstl/online.h"
#include "qstl/session/bots.h"
#include "qstl/session/endpoint.h"
#include "qstl/session/game_link.h"
#include "qstl/session/game_thread.h"
#include "qstl/session/mem_hub.h"
#include "qstl/session/real_hooks.h"
#include "qstl/session/replay_log.h"
#include "qstl/session/shared_state.h"

namespace qstl::session {

class PeerLinks;
class Session;

// What a session reaches outside itself; empty members take the real ones.
// Tests replace the transport, the lobby client, the settings glue, the
// clock and the log.
struct SessionEnv {
  std::function<std::unique_ptr<net::Transport>(const net::TransportOptions&, std::string&)> make_transport;
  std::function<std::unique_ptr<net::LobbyClient>(const net::LobbyOptions&, std::string&)> make_lobby;
  std::function<std::string()> synced_settings;
  std::function<bool(const std::string&)> apply_settings;
  std::function<void()> release_settings;
  std::function<void()> match_starting;
  std::function<std::uint32_t()> current_tick;
  std::function<std::array<std::uint8_t, 32>()> live_content;
  // The digest and mods text of the content the game will load.
  std::function<void(std::array<std::uint8_t, 32>&, std::string&)> planned_content;
  std::function<std::int64_t()> now;
  std::function<void(const std::string&)> log;  // one net line without prefix
  // Where desync reports go; empty: "net/reports/" of the data folder.
  std::string report_folder;
  // The game link's clock (null: the frame pacer's); not owned.
  GameHooks* game_hooks = nullptr;
  // Told each step of the session's construction as it is done ("members",
  // "real hooks", "game link"), with the session as built so far; for tests.
  std::function<void(const Session&, const char* step)> construction_step;
};

// The room as the online windows show it: a seated member's team (the seat
// with two seats, seat & 1 with four; -1 unseated); the members ordered
// with the room's host first, then the seated by seat, then the unseated
// by member id; and a guest's status line for the room page (`me`, the
// local member, may be null).
std::int32_t team_of_seat(std::int32_t seat, std::int32_t seats);
void order_members(std::vector<online::Member>& members);
std::string guest_status_line(const online::Snapshot& snapshot, const online::Member* me);

// Lobby-side texts and the written form of a code.
std::string format_lobby_code(const std::string& code);
std::string lobby_failure_text(const std::string& code);
// The exit code of an end kind, before an override.
int exit_code_of_kind(std::uint32_t kind);
std::string hex_text(const std::array<std::uint8_t, 32>& bytes);
std::string data_folder_text();

// Monotonic ns; "qstl: net: <text>" on standard error; printf into 1,024
// bytes; a random value that is never 0.
std::int64_t now_ns();
void net_log(const std::string& text);
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::uint32_t random_u32();

class alignas(64) Session final : public GameThread {
 public:
  // The phases the online windows see.
  enum Phase : std::uint8_t { none = 0, connecting = 1, in_lobby = 2, starting = 3, running = 4, ended_phase = 5 };

  Session(std::int32_t role, OnlineConfig config, std::string server, std::string player_name,
          bool from_command_line, SessionEnv env);
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  static void* operator new(std::size_t size) { return ::operator new(size, std::align_val_t{64}); }
  static void operator delete(void* p) { ::operator delete(p, std::align_val_t{64}); }

  bool start(std::string& error);
  void post(std::function<void()> task);
  void leave_session(int reason);
  void ui_leave();
  void shutdown(bool finished, std::uint32_t final_tick);
  void mark_booted();
  std::string session_code_text();
  void set_code(const std::string& code);
  void stop_worker(std::int64_t grace_ns);
  void end_with(std::uint32_t kind, const std::string& key, const std::string& message, int override_exit);
  void add_notice(std::int32_t level, const std::string& title, const std::string& text);

  // Worker-side handlers, public for tests that drive them directly.
  void on_lobby(const net::LobbyEvent& event);
  void on_note(const CoreNote& note);
  void on_net_event(const net::Event& event);
  void publish_status(std::int64_t now);
  void on_match_start();
  void on_session_end();
  void log_session_end(const std::string& reason);
  void log_summary();
  void write_desync_report(const EndRecord& end, std::string& path);

  // Reads for the online interface.
  online::Snapshot status_copy();
  online::WaitInfo wait_info(std::int64_t now);
  std::vector<online::Notice> take_notices();
  bool leaving() const { return leaving_; }
  bool worker_exited() const { return worker_exited_.load(); }
  std::int32_t role() const { return role_; }
  const OnlineConfig& config() const { return config_; }
  // The worker's objects; touch them only from posted tasks or once the
  // worker has stopped.
  Endpoint* endpoint() { return endpoint_.get(); }
  Host* host_side();
  Guest* guest_side();
  net::LobbyClient* lobby() { return lobby_.get(); }
  PeerLinks* links() { return links_.get(); }
  SharedState& shared() { return shared_; }
  GameLink& game_link() { return *game_link_; }
  // The parts built last by the constructor, null until then.
  const RealHooks* real_hooks() const { return real_hooks_.get(); }
  const GameLink* built_game_link() const { return game_link_.get(); }

  // GameThread.
  bool match_started() override { return match_started_; }
  bool ended() override { return session_ended_; }
  bool exists() override { return true; }
  bool from_command_line() override { return from_command_line_; }
  MatchConfig match_config() override { return match_copy_; }
  int local_seat() override { return match_started_ ? local_seat_ : -1; }
  std::string code_text() override { return session_code_text(); }
  void put_input(std::uint32_t tick, std::int64_t due_ns, std::int64_t offset_ns, bool has_seat,
                 const PadRecord& input) override;
  bool inputs_ready(std::uint32_t tick) override { return game_link_->ready(tick); }
  bool halted(std::uint32_t tick) override { return game_link_->halted(tick); }
  bool barrier_waiting() override { return game_link_->barrier_waiting(); }
  void set_wait(bool waiting, std::uint32_t tick, std::int64_t start_ns, bool at_barrier) override {
    game_link_->set_wait_state(waiting, tick, start_ns, at_barrier);
  }
  void set_prewait(std::uint32_t tick, std::int64_t ns) override { game_link_->set_prewait(tick, ns); }
  void note_stall(std::uint32_t tick, std::int64_t waited_ns, bool at_barrier) override {
    game_link_->note_stall(tick, waited_ns, at_barrier);
  }
  TickInputs take_inputs(std::uint32_t tick) override;
  void tick_advanced(std::uint32_t tick) override;
  void leave(int reason) override { leave_session(reason); }
  void harness_started() override;
  void barrier(std::uint32_t tick) override;
  void report_checksum(std::uint32_t tick, std::uint32_t value, const std::string& line) override;
  void end_of_run(bool limit_reached, std::uint32_t tick) override { shutdown(limit_reached, tick); }
  bool crashed() override;
  int exit_code() override { return exit_code_; }
  void poll(bool booted) override { game_poll(booted); }
  void game_poll(bool booted);

 private:
  struct EndStats {
    std::vector<std::int32_t> phase_samples;
    std::string delay_text;
    std::int32_t max_delay = 0;
    std::uint32_t rtt_us = 0;
    std::uint64_t bytes_out = 0;
    std::uint64_t bytes_in = 0;
    std::string link_text = "host";
    std::int64_t start_time = 0;
    std::int64_t end_time = 0;
    bool ready = false;
  };

  std::int64_t now() const;
  void log(const std::string& line) const;
  void run();
  bool net_init();
  void record_end_stats();
  void make_endpoint(net::Transport* transport);
  Endpoint::Hooks hooks(bool real_clock);
  bool open_transport(const std::vector<net::IceServer>& ice, bool is_host, std::string& error);
  void make_links(bool is_host, const net::LobbyEvent& event);
  void write_code_file();
  online::Snapshot build_status();
  void content_check();
  void plan_content(std::array<std::uint8_t, 32>& digest, std::string& text);

  const std::int32_t role_;
  const OnlineConfig config_;
  const std::string server_;
  const std::string player_name_;
  const bool from_command_line_;
  SessionEnv env_;
  net::Impair impair_{0, 0, 0, 0, 1};
  InputLog input_log_;
  bool input_log_loaded_ = false;
  SharedState shared_;
  std::thread worker_;
  std::atomic<bool> stop_requested_{false};
  std::atomic<bool> worker_exited_{false};
  std::unique_ptr<MemHub> hub_;
  std::unique_ptr<net::Transport> transport_;
  std::atomic<net::Transport*> wake_target_{nullptr};
  std::unique_ptr<net::LobbyClient> lobby_;
  std::unique_ptr<Endpoint> endpoint_;
  std::unique_ptr<PeerLinks> links_;
  std::unique_ptr<Bots> bots_;
  Bots::Shared bots_shared_;
  std::uint32_t member_id_ = 0;
  std::uint64_t member_secret_ = 0;
  std::array<std::uint8_t, 32> build_id_{};
  std::array<std::uint8_t, 32> content_digest_{};
  std::string mods_text_;
  bool content_check_ = false;
  bool content_checked_ = false;
  // The mods folder and switch the game will load, kept when the session
  // starts before the game has booted.
  mods::ScanRequest mods_plan_;
  std::atomic<bool> host_done_{false};
  std::atomic<bool> booted_{false};
  std::string synced_settings_ = "{}";
  std::atomic<std::int64_t> deadline_{0};
  bool timeout_reported_ = false;
  bool leave_posted_ = false;

  // GUARDED_BY(lock_)
  std::mutex lock_;
  std::array<std::uint8_t, 32> sent_digest_{};
  std::int64_t last_publish_ = 0;
  int override_exit_ = 0;
  std::string code_;
  std::deque<std::function<void()>> posted_;
  online::Snapshot status_;
  std::vector<online::Notice> notices_;
  bool dirty_ = true;
  std::uint8_t phase_ = connecting;
  std::string end_message_;
  std::uint32_t end_kind_ = 0;
  std::uint32_t end_tick_ = 0;
  std::string report_path_;
  EndStats stats_;

  // The game thread's.
  std::unique_ptr<RealHooks> real_hooks_;
  std::unique_ptr<GameLink> game_link_;
  bool match_started_ = false;
  bool running_ = false;
  bool session_ended_ = false;
  bool leaving_ = false;
  bool booted_once_ = false;
  bool end_line_written_ = false;
  bool summary_written_ = false;
  int exit_code_ = 0;
  std::string end_reason_;
  MatchConfig match_copy_;
  std::int32_t local_seat_ = -1;
};

// The current session and its process-wide values.
Session* current_session();
// Replaces the current session (destroying the old one); null clears it.
void set_current_session(std::unique_ptr<Session> session);
std::unique_ptr<Session> make_session(std::int32_t role, const OnlineConfig& config, const std::string& server,
                                      const std::string& player_name, bool from_command_line,
                                      SessionEnv env = {});
// Destroys a current session that is leaving and whose worker has exited.
void reap();
// Test seam: the environment that sessions made by `qstl::online::create`,
// `join` and `configure` get.
void set_default_env(SessionEnv env);
const SessionEnv& default_env();

}  // namespace qstl::session
