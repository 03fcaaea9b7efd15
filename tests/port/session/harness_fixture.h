// Shared pieces of the harness tests: a fixture that puts the harness, the
// generator and the session table back to their start around every test and
// publishes configurations quietly, an environment guard, an argument vector
// and a fake online session.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "os/rng_testing.h"
#include "qstl/session/game_thread.h"
#include "qstl/session/harness_options.h"
#include "qstl/session/test_aids.h"
#include "session/harness_testing.h"

namespace harness_test {

// Every variable the harness reads; cleared around each test.
inline const char* const kHarnessVariables[] = {"QSTL_RECORD",
                                                "QSTL_REPLAY",
                                                "QSTL_CHECKSUM_LOG",
                                                "QSTL_CHECKSUM_VERIFY",
                                                "QSTL_SEED",
                                                "QSTL_VS_STAGE",
                                                "QSTL_HEADLESS_TICKS",
                                                "QSTL_LATENCY_PROBE",
                                                "QSTL_TICK_TRACE",
                                                "QSTL_EXIT_AFTER_TICKS",
                                                "QSTL_CHECKSUM_INTERVAL",
                                                "QSTL_TICK_ORDER",
                                                "QSTL_SIM_K",
                                                "QSTL_VS_PLAYERS",
                                                "QSTL_VIEW_CAPTAIN",
                                                "QSTL_CH_STAGE",
                                                "QSTL_VS_HANDICAP",
                                                "QSTL_NET_TEST_DESYNC",
                                                "QSTL_NET_TEST_LEAVE_AT",
                                                "QSTL_NET_TEST_HANG_AT",
                                                "QSTL_NET_TEST_SLEW_NS",
                                                "QSTL_RNG_STRICT",
                                                "QSTL_RNG_PERTURB",
                                                "QSTL_RNG_AUDIT",
                                                "QSTL_PERF"};

// Sets variables for one test and restores what was there.
class EnvGuard {
 public:
  // Has to be written out, because declaring the deleted copy constructor removes the implicit
  // default one.
  EnvGuard() = default;
  // A copy would restore the same variables a second time, at a moment of its own.
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;
  ~EnvGuard() {
    for (const auto& [name, old] : saved_) {
      // A variable that was not set is removed again and not set to an empty text, since getenv()
      // tells the two apart.
      if (old) {
        setenv(name.c_str(), old->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  void set(const std::string& name, const std::string& value) {
    // Has to come before setenv(), or the new value would be stored as the old one.
    remember(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void unset(const std::string& name) {
    remember(name);
    unsetenv(name.c_str());
  }

 private:
  void remember(const std::string& name) {
    // Keeps the first value seen. If a test sets a variable to "5" and then to "7", the destructor
    // still brings back what was there before the test.
    if (saved_.count(name) != 0) return;
    const char* old = std::getenv(name.c_str());
    // The text is copied because a later setenv() or unsetenv() may invalidate the pointer from
    // getenv().
    saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

// An argv for read_options and parse_args: "quistal" first.
class Args {
 public:
  Args(std::initializer_list<std::string> args) : storage_{"quistal"} {
    storage_.insert(storage_.end(), args.begin(), args.end());
    // The pointers are taken after the last string is in place. Adding strings later could move
    // them in memory and leave earlier pointers dangling. The null at the end closes the list, as
    // in a real argv, and argc() does not count it.
    for (std::string& s : storage_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(storage_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> storage_;
  std::vector<char*> pointers_;
};

// A scripted online session: a match with a configuration, inputs per
// tick, and a record of what the harness told it.
class FakeSession : public qstl::session::GameThread {
 public:
  bool match_started() override { return started; }
  bool ended() override { return has_ended; }
  bool exists() override { return true; }
  bool from_command_line() override { return command_line; }
  bool online_configured() override { return configured; }
  void set_tick_limit(std::uint32_t ticks) override { tick_limit = ticks; }
  qstl::session::MatchConfig match_config() override { return config; }
  int local_seat() override { return seat; }
  std::string code_text() override { return code; }
  // Drops the two times and keeps each tick number, but only the newest pad and seat flag.
  void put_input(std::uint32_t tick, std::int64_t, std::int64_t, bool has_seat,
                 const qstl::session::PadRecord& input) override {
    put_ticks.push_back(tick);
    last_has_seat = has_seat;
    last_input = input;
  }
  bool inputs_ready(std::uint32_t tick) override { return tick <= ready_through; }
  // With ready_through at 10 and halt set, tick 10 is ready and tick 11 is halted. Without halt,
  // tick 11 is neither, which looks like inputs that are still on their way.
  bool halted(std::uint32_t tick) override { return tick > ready_through && halt; }
  qstl::session::TickInputs take_inputs(std::uint32_t tick) override {
    qstl::session::TickInputs in;
    in.mask = mask;
    for (int i = 0; i < 4; ++i) {
      // The low byte holds the tick and the high byte the seat, so a pad shows where it came from:
      // tick 0x105 in seat 2 gives 0x205. Ticks that are 256 apart look the same. The pads of
      // seats outside the mask are filled too.
      in.pads[i].buttons = static_cast<std::uint16_t>((tick & 0xFF) | static_cast<std::uint32_t>(i) << 8);
      in.pads[i].trigger_l = 0x80;
    }
    return in;
  }
  void tick_advanced(std::uint32_t tick) override { advanced.push_back(tick); }
  void leave(int reason) override { left = reason; }
  void harness_started() override { ++started_calls; }
  void barrier(std::uint32_t tick) override { barriers.push_back(tick); }
  void end_of_run(bool limit, std::uint32_t tick) override { end_calls.push_back({limit, tick}); }
  int exit_code() override { return code_on_exit; }

  bool started = true;
  bool has_ended = false;
  bool command_line = false;
  bool configured = false;
  std::uint32_t tick_limit = 0;
  bool halt = false;
  qstl::session::MatchConfig config;
  int seat = 0;
  std::string code = "ABCD-EFGH";
  // The highest tick number, so inputs are ready for each tick until a test lowers it.
  std::uint32_t ready_through = 0xFFFFFFFFu;
  std::uint8_t mask = 0x3;
  int code_on_exit = 0;
  std::vector<std::uint32_t> put_ticks;
  bool last_has_seat = false;
  qstl::session::PadRecord last_input;
  std::vector<std::uint32_t> advanced;
  int left = 0;
  int started_calls = 0;
  std::vector<std::uint32_t> barriers;
  std::vector<std::pair<bool, std::uint32_t>> end_calls;
};

class HarnessTest : public testing::Test {
 protected:
  void SetUp() override {
    // The variables go first, so that nothing built after the reset can pick up a setting from the
    // shell that runs the tests. env_ puts them back when the fixture is destroyed, which is after
    // TearDown().
    for (const char* name : kHarnessVariables) env_.unset(name);
    clean();
  }
  void TearDown() override { clean(); }
  // Tests also call this in the middle, to begin a new case from the start state. Installing null
  // matters because a FakeSession is usually a local of the test and is gone once its body
  // returns.
  static void clean() {
    qstl::harness::testing::reset();
    // The perf sampler reads its switch once and keeps what it sampled.
    qstl::harness::reset_perf_for_test();
    qstl::rng::testing::reset();
    qstl::session::install(nullptr);
  }
  // Publishes a configuration quietly.
  static void apply(const qstl::harness::Config& c) {
    // Google Test allows one capture of stderr at a time, so this must not be called while a test
    // is capturing.
    testing::internal::CaptureStderr();
    qstl::harness::apply_config(c);
    testing::internal::GetCapturedStderr();
  }
  EnvGuard env_;
};

}  // namespace harness_test
