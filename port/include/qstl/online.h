// File: qstl/online.h
//
// The online session as the online windows, the menu bar, the settings
// rows, the frame pacer and the start menu see it. Actions are posted to
// the session's network worker and run at its next pass; state is read
// from a status record the worker republishes when it changed or every
// 500 ms. Without a session every call is harmless: actions do nothing and
// the records are empty.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qstl::online {

// The host's choice of match settings.
struct Config {
  std::uint8_t mode = 0;  // 0 battle, 1 2v2, 2 challenge
  std::int32_t stage = 0;
  std::int32_t handicap_red = 0;
  std::int32_t handicap_blue = 0;
};

struct Member {
  std::uint32_t member = 0;  // lobby member id, 0 for the host
  std::string name;
  std::int32_t seat = -1;
  std::int32_t team = -1;
  bool is_host = false;
  bool is_me = false;
  bool spectator = false;
  bool ready = false;
  bool verified = false;
  bool content_ok = false;
  std::string mismatch;
  std::int32_t latency_ms = -1;
  std::int32_t delay = 0;
  std::uint8_t link = 0;  // 0 unknown, 1 direct, 2 ICE, 3 relay
};

struct Snapshot {
  std::uint8_t phase = 0;       // 0 none, 1 connecting, 2 lobby, 3 starting, 4 running, 5 ended
  std::uint8_t local_role = 0;  // 0 no core yet, 1 host, 2 guest, 3 watching guest
  std::string code;
  std::string server;
  std::uint8_t mode = 0;
  std::int32_t stage = 0;
  std::int32_t handicap_red = 0;
  std::int32_t handicap_blue = 0;
  std::int32_t seats = 2;
  std::vector<Member> members;
  bool can_start = false;
  std::string status_text;
  std::string end_message;
  std::uint32_t end_kind = 0;
  std::uint32_t end_tick = 0;
  std::string report_path;
  std::uint32_t revision = 0;
};

struct WaitInfo {
  bool waiting = false;
  bool at_barrier = false;
  std::uint32_t tick = 0;
  double seconds = 0;
  std::vector<std::string> names;
  std::vector<std::int32_t> seats;
  bool can_drop = false;
  bool can_leave = false;
};

struct Notice {
  std::int32_t level = 0;  // 0 information, 1 success, 2 warning, 3 error
  std::string title;
  std::string text;
};

bool create(const Config& config, const std::string& password, std::string& error);
bool join(const std::string& code, bool spectator, const std::string& password, std::string& error);
void leave();
void wait_closed(int milliseconds);
void set_ready(bool ready);
void take_slot(std::int32_t seat);
void set_config(const Config& config);
void start();
void kick(std::uint32_t member);
void drop_slot(std::int32_t seat);
Snapshot snapshot();
WaitInfo wait_info();
std::vector<Notice> take_notices();
bool active();
bool match_active();
bool normalize_code(const std::string& text, std::string& code);
void set_defaults(const std::string& server, const std::string& name);

// The frame pacer's and start menu's calls: the per-frame poll (game_step
// false from the start-menu loop), whether a tick can never complete, and
// the wait for every seat's input around it.
void poll(bool game_step);
bool gives_up_tick(std::uint32_t tick);
void note_stall(bool begin, std::uint32_t tick, std::int64_t time_ns, std::int64_t extra);
void report_stall(std::uint32_t tick, std::int64_t duration_ns);

}  // namespace qstl::online
