// File: tests/port/net/online_fixture.h
//
// What the online session tests share: a game-side clock that needs no
// retrace clock, and a machine whose fake game thread plays ticks through
// the session's game-thread calls, keeping every line its session logs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "qstl/net/online_session.h"

namespace qstl::session {

class TestGameHooks final : public GameHooks {
 public:
  std::int64_t now() override { return now_ns(); }
  std::uint32_t rebase_clock(std::int64_t) override { return ++retrace_; }
  void hold_until(std::uint32_t) override {}
  std::int64_t retrace_time(std::uint32_t) override { return now_ns(); }
  std::int64_t next_retrace_time() override { return now_ns(); }
  std::int64_t late_sample_delay() override { return 0; }
  void log(const std::string&) override {}

 private:
  std::uint32_t retrace_ = 0;
};

struct Record {
  std::uint32_t tick = 0;
  std::uint8_t mask = 0;
  std::array<PadRecord, 4> pads{};
  friend bool operator==(const Record&, const Record&) = default;
};

// One machine: its session, its log and a game thread that plays ticks.
struct Player {
  TestGameHooks hooks;
  std::mutex mutex;
  std::vector<std::string> lines;
  std::unique_ptr<Session> session;
  std::string reports;
  bool harness = false;
  bool posted = false;
  bool done = false;
  std::uint32_t next = 1;
  std::uint32_t limit = 0;
  std::uint32_t flip_at = 0;
  std::uint32_t crc = 0;
  std::vector<Record> stream;

  bool has(const std::string& prefix) {
    std::lock_guard lock(mutex);
    for (const std::string& l : lines) {
      if (l.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
  std::string dump() {
    std::lock_guard lock(mutex);
    std::string all;
    for (const std::string& l : lines) all += "  " + l + "\n";
    return all;
  }

  // One frame of the game thread.
  void frame() {
    session->poll(true);
    if (!session->match_started() || done) return;
    if (!harness) {
      session->harness_started();
      session->barrier(0);
      harness = true;
      return;
    }
    const std::uint32_t t = next;
    const int seat = session->local_seat();
    if (!posted) {
      PadRecord pad;
      pad.buttons = static_cast<std::uint16_t>(t * 7 + static_cast<std::uint32_t>(seat) * 1000);
      pad.stick_x = static_cast<std::int8_t>(seat * 10 + 1);
      session->put_input(t, now_ns(), 0, seat >= 0, pad);
      posted = true;
    }
    if (session->halted(t)) {
      done = true;
      return;
    }
    if (!session->inputs_ready(t)) return;
    const TickInputs in = session->take_inputs(t);
    Record r{t, in.mask, {}};
    for (int i = 0; i < 4; ++i) r.pads[static_cast<std::size_t>(i)] = in.pads[i];
    stream.push_back(r);
    for (const PadRecord& p : r.pads) crc = crc * 31 + p.buttons + static_cast<std::uint32_t>(p.stick_x);
    if (t == flip_at) crc ^= 0x10;
    if (t % 30 == 0) session->report_checksum(t, crc, "C " + std::to_string(t) + " crc=" + std::to_string(crc));
    posted = false;
    ++next;
    if (limit != 0 && next > limit) done = true;
  }
};

// The environment of a test machine: its log, the game side's clock and
// settings glue that always applies, no content digests, reports in
// `reports`.
inline SessionEnv player_env(Player& p) {
  Player* raw = &p;
  SessionEnv env;
  env.game_hooks = &raw->hooks;
  env.log = [raw](const std::string& line) {
    std::lock_guard lock(raw->mutex);
    raw->lines.push_back(line);
  };
  env.synced_settings = [] { return std::string("{}"); };
  env.apply_settings = [](const std::string&) { return true; };
  env.release_settings = [] {};
  env.match_starting = [] {};
  env.current_tick = [raw] { return raw->next - 1; };
  env.live_content = [] { return std::array<std::uint8_t, 32>{}; };
  env.planned_content = [](std::array<std::uint8_t, 32>& d, std::string& t) {
    d.fill(0);
    t.clear();
  };
  env.report_folder = raw->reports;
  return env;
}

}  // namespace qstl::session
