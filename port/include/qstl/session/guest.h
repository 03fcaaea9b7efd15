// File: qstl/session/guest.h
//
// The guest side of a lockstep match, on a machine that joined a lobby. It
// holds the one link to the host: introduces itself with HELLO, follows the
// host's ROSTER, asks for its seat and readiness, takes the match from
// START, schedules its own pads a few ticks ahead and reports them in INPUT,
// turns the host's TICKS into confirmed tick inputs and barrier releases
// for the game thread, keeps its clock, input delay and frame phase in step
// with the host's, answers drops and desyncs, and decides when and why its
// session ends.
//
// The endpoint owns one guest; the guest acts only through the endpoint's
// `CoreEnv`. Network worker only; the shared block's lock is taken for the
// match configuration, the local seat and the end record (see
// shared_state.h for the order).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "qstl/session/clock_estimator.h"
#include "qstl/session/core_env.h"
#include "qstl/session/delay_controller.h"
#include "qstl/session/messages.h"
#include "qstl/session/phase_control.h"

namespace qstl::session {

struct GuestConfig {
  std::uint32_t member = 0;
  std::uint64_t secret = 0;
  std::string name;
  std::uint8_t spectate = 0;
  Digest build{};
  Digest content{};
  std::string mods;
  std::int32_t wanted_seat = -1;
  std::uint8_t auto_ready = 0;
  std::uint8_t phase_sync = 0;
  std::int32_t fixed_input_delay = 0;
  // Set only by the in-process test bots, whose secrets are public.
  std::uint8_t test_bot = 0;
};

class Guest final : public MatchSide {
 public:
  static constexpr std::size_t kLocalSlots = 128;
  static constexpr std::uint32_t kMaxAhead = 4096;

  Guest(CoreEnv& env, GuestConfig config);

  void on_connected(std::uint32_t link, std::uint32_t tag, std::int64_t now,
                    const std::string& description) override;
  void on_disconnected(std::uint32_t link, const std::string& reason, std::int64_t now) override;
  void on_datagram(std::uint32_t link, const std::uint8_t* data, std::size_t size, std::int64_t receive_time,
                   std::int64_t now) override;
  void on_command(const SessionCommand& command, std::int64_t now) override;
  void service(std::int64_t now) override;

  // The user's lobby actions and the lobby's news.
  void set_ready(bool value);
  void take_slot(std::int32_t seat);
  void on_lobby_host_left(std::int64_t now);

  // Read-outs.
  std::uint32_t host_link() const { return host_link_; }
  bool welcomed() const { return welcomed_; }
  bool started() const { return started_; }
  bool ended() const { return ended_; }
  bool host_gone() const { return host_gone_; }
  bool spectator() const { return spectator_; }
  std::int32_t local_seat() const { return local_seat_; }
  std::uint32_t ack() const { return ack_; }
  const MatchConfig& match() const { return match_; }
  const Roster& roster() const { return roster_; }
  const DelayController& delay() const { return delay_; }
  const ClockEstimator& clock() const { return clock_; }
  const PhaseControl& phase() const { return phase_; }
  std::uint64_t bytes_sent() const { return bytes_sent_; }
  std::uint64_t bytes_received() const { return bytes_received_; }
  // The INPUT `down_p99` field for a 99th-percentile downlink delay of
  // `v` µs (a window with samples).
  static std::uint16_t down_p99_field(std::int32_t v);

 private:
  struct LocalSlot {
    std::uint32_t tick = 0;
    PadRecord pad;
  };
  struct Line {
    std::uint32_t tick = 0;
    std::string text;
  };
  struct DesyncRecord {
    std::uint32_t tick = 0;
    std::uint8_t seat = 255;
    std::uint32_t host_value = 0;
    std::uint32_t peer_value = 0;
    std::string message;
    std::string host_line;
  };

  void logf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void end_session(std::int32_t code, const std::string& key, const std::string& message);
  void record_end(std::int32_t code, const std::string& key, const std::string& message);
  // `counted` adds the bytes to the sent counter: the hello and the lobby
  // requests are, the desync line and the leave messages are not.
  void send_reliable(const std::vector<std::uint8_t>& bytes, bool counted);
  std::uint32_t tag_now() const { return started_ ? match_.tag : 0; }
  void send_request(std::uint8_t kind, std::uint8_t value);
  void lobby_requests(std::int64_t now);
  void on_roster(const Roster& roster, std::int64_t now);
  void on_start(const MatchConfig& config, std::int64_t now);
  void on_ticks(const TicksMsg& ticks, std::int64_t receive_time, std::int64_t now);
  void on_barrier(std::uint32_t tick, std::uint16_t seq, std::uint32_t host_us, std::int64_t now);
  void on_drop(const Drop& drop);
  void on_desync(const Desync& desync, std::int64_t now);
  void on_end(const EndNotice& end);
  void send_input(std::int64_t now);
  void check_delay(std::int64_t now);
  std::int32_t own_roster_seat(bool& present) const;

  CoreEnv& env_;
  GuestConfig config_;
  std::uint32_t host_link_ = 0;
  bool hello_sent_ = false;
  bool welcomed_ = false;
  bool started_ = false;
  bool ended_ = false;
  bool host_gone_ = false;
  bool spectator_ = false;
  MatchConfig match_;
  Roster roster_;
  std::int32_t local_seat_ = -1;
  std::int64_t last_lobby_pass_ = 0;
  std::int64_t last_seat_request_ = INT64_MIN;
  ClockEstimator clock_;
  DelayWindow downlink_{5'000'000'000};
  std::uint32_t last_ticks_us_ = 0;
  std::int64_t last_ticks_time_ = 0;
  std::int64_t last_heard_ = 0;
  std::int64_t last_input_ = 0;
  std::int64_t next_repeat_ = 0;
  std::int64_t last_sync_log_ = 0;
  std::int64_t lobby_left_notice_ = 0;
  bool lobby_left_logged_ = false;
  PhaseControl phase_;
  bool barrier_seen_ = false;
  std::int64_t barrier_time_ = 0;
  std::uint32_t barrier_tick_ = 0;
  DelayController delay_;
  bool slow_notice_ = false;
  std::int64_t last_delay_check_ = 0;
  std::uint32_t last_queued_ = 0;
  PadRecord previous_pad_{};
  std::array<LocalSlot, kLocalSlots> local_{};
  std::set<std::uint32_t> received_;
  std::uint32_t ack_ = 0;
  std::uint16_t last_barrier_seq_ = 0;
  std::array<std::uint8_t, 4> up_ms_{255, 255, 255, 255};
  std::array<std::uint8_t, 4> down_ms_{255, 255, 255, 255};
  std::array<std::uint8_t, 4> late_{};
  std::uint32_t report_hold_tick_ = 0xFFFFFFFFu;
  std::uint16_t report_barrier_seq_ = 0;
  std::uint32_t report_check_tick_ = 0;
  std::uint32_t report_check_value_ = 0;
  std::deque<Line> lines_;
  std::uint32_t last_tick_info_ = 0;
  std::int64_t desync_deadline_ = 0;
  DesyncRecord desync_;
  std::uint64_t bytes_sent_ = 0;
  std::uint64_t bytes_received_ = 0;
};

}  // namespace qstl::session
