// File: qstl/session/host.h
//
// The host side of a lockstep match, on the machine that created the lobby.
// It decides who may take part (admission with the lobby's member ids and
// join secrets, the HELLO handshake, the content comparison), runs the room
// (seats, ready flags, mode and stage, the roster), starts the match with
// one START, relays every seat's pads to every machine with an input delay
// fitted to the slowest path, holds every machine at barriers, drops seats
// whose players are gone, compares checksums and stops the match on a
// desync, and ends the match for everyone.
//
// The endpoint owns one host while this machine hosts; the host acts only
// through the endpoint's `CoreEnv`. The online session calls it directly
// for lobby news and the host user's actions. Network worker only; the host
// takes no lock of its own (the shared block's lock for the match
// configuration and the end record; see shared_state.h for the order).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "qstl/session/clock_estimator.h"
#include "qstl/session/core_env.h"
#include "qstl/session/delay_controller.h"
#include "qstl/session/messages.h"

namespace qstl::session {

// What the online session (or a test) gives a new host.
struct HostConfig {
  std::uint8_t mode = 0;  // 0 "battle", 1 "2v2", 2 "challenge"
  std::int32_t stage = 0;
  std::uint8_t handicap_red = 0;   // 0 to 10, battle only
  std::uint8_t handicap_blue = 0;
  std::int32_t host_seat = 0;      // the seat the host wants
  std::uint8_t ready_at_creation = 0;
  std::uint8_t auto_start = 0;     // start by itself once the room is complete
  std::int32_t expected_members = 0;  // 0 or less: the seat count
  std::int32_t member_limit = 8;      // verified members, the host included
  std::string host_name;
  Digest build{};
  Digest content{};
  std::string mods;             // "id@version" items joined by ","
  std::string synced_settings;  // JSON
  std::uint32_t synced_hash = 0;
  std::uint32_t seed = 0;
  std::uint32_t tag = 0;  // 0 becomes 1 at the start
  std::uint8_t tick_order = 1;
  float simK = 3.6f;
  std::int32_t fixed_input_delay = 0;  // 1 to 8 fixes the first delay
  // Only the in-process test bots' own host admits the bots' built-in
  // secrets; every other host refuses a member presenting one.
  std::uint8_t admit_test_bots = 0;
};

// The key that limits unverified connections per address, from the
// transport's description of a link: empty for loopback ("127.", "[::1]"),
// the IPv4 address without its port, or the whole text.
std::string address_key(std::string_view description);

// FNV-1a 32 over the "key=value\n" lines of a JSON object's members in key
// order; 0x811C9DC5 for anything that is not an object.
std::uint32_t settings_hash(std::string_view json);

// "left", "timeout", "kicked", anything else "host".
const char* drop_reason_name(std::uint32_t reason);

// The sentence that tells the host user how a member's build, files or
// mods differ from the host's; empty when both digests are equal.
std::string content_difference_text(const std::string& name, const std::string& host_mods,
                                    const std::string& member_mods, bool build_equal, bool content_equal);

// The mods text as id -> version in byte order of the ids.
std::map<std::string, std::string> parse_mods_text(std::string_view text);

class Host final : public MatchSide {
 public:
  static constexpr std::int64_t kUnverifiedLimitNs = 5'000'000'000;
  static constexpr std::size_t kRingSlots = 128;
  static constexpr std::uint32_t kStoreWindow = 64;
  static constexpr std::size_t kMaxStartSettings = kSettingsBytes;  // 2,048
  static constexpr std::size_t kMaxStartMods = kModsBytes;          // 1,023

  struct Member {
    std::uint32_t id = 0;
    std::string name;
    bool spectator = false;
    bool admitted = false;
    std::uint64_t secret = 0;
    std::uint32_t connection = 0;
    bool verified = false;
    bool is_host = false;
    bool gone = false;
    std::int32_t seat = -1;
    bool chose_seat = false;
    bool ready = false;
    bool content_ok = true;
    std::string content_text;
    std::uint8_t link = 0;
    ClockEstimator clock;
    DelayWindow uplink{5'000'000'000};
    std::uint16_t reported_downlink = 0;  // 100 µs units, 0 none yet
    std::int64_t last_heard = 0;
    std::uint8_t reported_delay = 0;
    std::uint32_t acked = 0;
    std::uint16_t reached_barrier = 0;
    std::uint32_t check_tick = 0;
    std::uint32_t check_value = 0;
    std::uint32_t compared_tick = 0;
    bool stopped = false;
    bool ended_session = false;
    std::int64_t bad_window = 0;
    std::int32_t bad_count = 0;
    std::int64_t rate_window = 0;
    std::int32_t rate_count = 0;
    std::uint32_t echo_us = 0;
    std::int64_t echo_receipt = 0;
    std::int64_t last_sample = 0;
    std::int64_t last_ticks = 0;
    std::int64_t next_ticks = 0;
    std::int64_t joined_at = 0;
    std::int64_t last_input = 0;
    std::int64_t lobby_left_time = 0;
    std::uint8_t lobby_left_kind = 0;
    bool lobby_left_logged = false;
  };

  struct PendingConnection {
    std::uint32_t claimed = 0;
    std::int64_t connected_at = 0;
    std::string address_key;
    std::vector<std::uint8_t> hello;
  };

  struct SeatInputs {
    struct Slot {
      PadRecord pad;
      std::uint32_t tick = 0;
      std::int64_t receipt = 0;
    };
    struct Late {
      std::int64_t time = 0;
      bool blamed = false;
    };
    bool in_use = false;
    std::uint32_t member = kNoMember;
    std::array<Slot, kRingSlots> ring{};
    std::uint32_t contiguous = 0;
    bool dropped = false;
    std::uint32_t drop_tick = 0;
    std::deque<Late> late;
  };

  struct DesyncRecord {
    std::uint32_t tick = 0;
    std::uint8_t seat = 255;
    std::uint32_t host_value = 0;
    std::uint32_t peer_value = 0;
    std::string message;
    std::string host_line;
    std::vector<std::string> peer_lines;
  };

  Host(CoreEnv& env, HostConfig config);

  // The endpoint's calls. The address key is made from `description`.
  void on_connected(std::uint32_t connection, std::uint32_t claimed, std::int64_t now,
                    const std::string& description) override;
  void on_disconnected(std::uint32_t connection, const std::string& reason, std::int64_t now) override;
  void on_datagram(std::uint32_t connection, const std::uint8_t* data, std::size_t size, std::int64_t receipt,
                   std::int64_t now) override;
  void on_command(const SessionCommand& command, std::int64_t now) override;
  void service(std::int64_t now) override;

  // Admission.
  void member_joined(std::uint32_t id, const std::string& name, bool spectator, std::uint64_t secret,
                     std::int64_t now);
  // kind 1 left, 2 timed out, 3 kicked or banned.
  void member_left(std::uint32_t id, std::uint8_t kind, std::int64_t now);
  void connected(std::uint32_t connection, std::uint32_t claimed, std::int64_t now, const std::string& key);
  void kick(std::uint32_t id, std::int64_t now);
  void set_link(std::uint32_t id, std::uint8_t kind);

  // The room.
  void set_config(std::uint8_t mode, std::int32_t stage, std::int32_t handicap_red, std::int32_t handicap_blue);
  void set_ready(bool value);
  void take_slot(std::int32_t seat);
  bool start(std::int64_t now);
  void maybe_auto_start(std::int64_t now);
  void publish_roster();
  Roster roster() const;
  std::string status_text() const;
  bool can_start() const;
  std::int32_t input_delay_of_seat(std::int32_t seat) const;
  std::uint32_t max_round_trip_us() const;
  std::int32_t count_verified() const;
  std::uint32_t member_in_seat(std::int32_t seat) const;

  // The match.
  void drop_slot(std::int32_t seat, std::int64_t now);
  void drop_seat(std::int32_t seat, std::uint8_t reason, std::int64_t now);
  void leave(std::int64_t now);
  std::int64_t downlink_path_us() const;
  // The per-seat link fields of TICKS: a guest's uplink p99 in µs, its
  // reported downlink in 100 µs units, a late share in per mille.
  static std::uint8_t up_ms_field(std::int32_t p99_us);
  static std::uint8_t down_ms_field(std::uint16_t reported);
  static std::uint8_t late_field(std::int32_t share);
  std::int32_t late_share(std::int32_t seat, std::int64_t now);

  // Read-outs for the online session and tests.
  const std::vector<Member>& members() const { return members_; }
  const Member* find_member(std::uint32_t id) const;
  std::size_t pending_count() const { return pending_.size(); }
  bool started() const { return started_; }
  bool ended() const { return ended_; }
  std::int32_t seat_count() const { return seat_count_; }
  std::int32_t host_seat() const { return host_seat_; }
  std::uint32_t roster_revision() const { return roster_revision_; }
  const MatchConfig& match() const { return match_; }
  const DelayController& delay() const { return delay_; }
  std::uint32_t assembled_tick() const { return assembled_; }
  std::uint8_t waiting_mask() const { return waiting_; }
  const SeatInputs& seat_inputs(int seat) const { return seats_[static_cast<std::size_t>(seat & 3)]; }
  const std::vector<std::array<PadRecord, 4>>& input_history() const { return history_; }
  const DesyncRecord& desync() const { return desync_; }
  std::uint64_t bytes_sent() const { return bytes_sent_; }
  std::uint64_t bytes_received() const { return bytes_received_; }
  // The closing END went out after the game finished.
  bool over_sent() const { return over_sent_; }

 private:
  struct Release {
    std::uint16_t seq = 0;
    std::uint32_t tick = 0;
    std::int64_t time = 0;
  };
  struct Scheduled {
    std::uint32_t tick = 0;
    std::int64_t due = 0;
  };
  struct ChecksumLine {
    std::uint32_t tick = 0;
    std::string line;
  };

  Member* member_by_id(std::uint32_t id);
  Member* member_by_connection(std::uint32_t connection);
  Member& host_record() { return members_.front(); }
  const Member& host_record() const { return members_.front(); }
  void logf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void roster_changed();
  void send_control(std::uint32_t connection, const std::vector<std::uint8_t>& bytes);
  void broadcast(const std::vector<std::uint8_t>& bytes);
  std::uint32_t tag_now() const { return started_ ? match_.tag : 0; }

  // Admission.
  void pending_datagram(std::uint32_t connection, const std::uint8_t* data, std::size_t size, std::int64_t now);
  void take_pending_hello(std::uint32_t connection, std::int64_t now);
  void accept_hello(Member& m, const std::uint8_t* data, std::size_t size, std::int64_t now);
  void compute_content(Member& m, const Hello& hello);
  void member_datagram(Member& m, const std::uint8_t* data, std::size_t size, std::int64_t receipt,
                       std::int64_t now);
  void remove_member(std::uint32_t id, std::uint8_t reason, std::int64_t now);
  void refuse_pending(std::uint32_t connection, std::uint8_t code, const std::string& text);
  void refuse_member(std::uint32_t id, std::uint8_t code, const std::string& text);
  void count_bad_datagram(std::uint32_t id, std::int64_t now);
  void malformed_datagram(std::uint32_t id, std::int64_t now);

  // The room.
  void on_request(Member& m, const Request& request);
  void announce_watcher(const Member& m);
  std::int32_t lowest_free_seat() const;
  bool seat_taken(std::int32_t seat) const;
  const char* mode_name() const;

  // The relay.
  void store_input(std::int32_t seat, std::uint32_t tick, const PadRecord& pad, std::int64_t receipt);
  void local_input(std::uint32_t tick, const PadRecord& pad, std::int64_t now);
  void tick_info(std::uint32_t tick, std::int64_t due, std::int64_t now);
  std::int64_t due_time(std::uint32_t tick) const;
  void assemble_ticks(std::int64_t now);
  void send_ticks(Member& m, std::int64_t now);
  void on_input(Member& m, const InputMsg& input, std::int64_t receipt, std::int64_t now);
  void update_delay(std::int64_t now);
  bool live_guest(const Member& m) const;

  // Match control.
  void on_barrier(std::uint32_t tick, std::uint16_t seq, std::int64_t now);
  void release_barriers(std::int64_t now);
  std::uint8_t barrier_waiting_mask(std::uint16_t seq) const;
  void on_checksum(std::uint32_t tick, std::uint32_t value, const std::string& line, std::int64_t now);
  void compare_checksum(Member& m, std::int64_t now);
  void on_desync(Member& m, std::uint32_t tick, std::uint32_t host_value, std::uint32_t peer_value,
                 std::int64_t now);
  void on_desync_line(Member& m, const DesyncLine& line);
  void end_match(std::int32_t kind, const std::string& key, const std::string& message);
  void finish(std::uint32_t last_tick, std::int64_t now);
  bool watch_progress(std::int64_t now);
  void linger(std::int64_t now);

  CoreEnv& env_;
  HostConfig config_;
  std::vector<Member> members_;
  std::map<std::uint32_t, PendingConnection> pending_;
  std::set<std::uint32_t> removed_;
  std::int32_t seat_count_ = 2;
  std::int32_t host_seat_ = 0;
  std::uint32_t roster_revision_ = 1;
  bool roster_dirty_ = true;
  bool started_ = false;
  bool ended_ = false;
  MatchConfig match_;

  // Relay.
  std::array<SeatInputs, 4> seats_{};
  std::uint32_t assembled_ = 0;
  std::uint8_t waiting_ = 0;
  std::vector<std::array<PadRecord, 4>> history_;
  std::uint32_t last_local_tick_ = 0;
  PadRecord previous_pad_{};
  std::deque<Scheduled> schedule_;
  std::uint32_t highest_reported_ = 0;
  bool host_behind_ = false;
  DelayController delay_;
  std::int64_t last_delay_check_ = 0;
  bool capped_notice_ = false;

  // Match control.
  std::map<std::uint16_t, std::uint32_t> barrier_table_;
  std::map<std::uint16_t, std::int64_t> loading_table_;
  Release released_;
  bool any_release_ = false;
  std::vector<DropRecord> drops_;
  std::uint16_t drop_seq_ = 0;
  std::array<std::int64_t, 4> stall_timers_{};
  std::map<std::uint32_t, std::uint32_t> checksums_;
  std::deque<ChecksumLine> checksum_lines_;
  DesyncRecord desync_;
  std::int64_t desync_stop_ = 0;
  bool desync_pending_ = false;
  bool finished_ = false;
  std::uint32_t last_tick_ = 0;
  std::int64_t linger_deadline_ = 0;
  bool over_sent_ = false;
  std::int64_t last_lobby_round_ = 0;
  bool lobby_round_done_ = false;

  std::uint64_t bytes_sent_ = 0;
  std::uint64_t bytes_received_ = 0;
};

}  // namespace qstl::session
