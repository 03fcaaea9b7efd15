// The online options: the command line over the environment, the strict
// and silent readings, and the ordered checks of a requested session.
#include "qstl/net/online_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "qstl/net/impair.h"

namespace qstl::session {
namespace {

// SetUp clears these names. An option variable missing from the list would let the shell that runs
// the tests change their results.
const char* kVariables[] = {"QSTL_SERVER_URL", "QSTL_NET_NAME",       "QSTL_NET_INPUT",
                            "QSTL_NET_IMPAIR", "QSTL_NET_MODE",       "QSTL_NET_FORCE_RELAY",
                            "QSTL_NET_BIND",   "QSTL_NET_ALLOW_PLAINTEXT", "QSTL_NET_ICE_RELAY_ONLY"};

// The options live in process-wide state: the environment, online_config() and the defaults. Each
// test must start from a blank copy of all three.
class OnlineOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kVariables) unsetenv(v);
    online_config() = OnlineConfig{};
    qstl::online::set_defaults("", "");
  }
  // The same clearing again, so that a variable set with setenv does not reach the tests that
  // follow.
  void TearDown() override { SetUp(); }

  // Reads `args` as `configure` does; false with the first fatal error.
  bool read(std::vector<std::string> args, OnlineConfig& c, std::string& error, SessionRequest* request = nullptr,
            bool replay = false, int vs = -1, int ch = -1) {
    // The program's name takes place 0. It is inserted before the pointers below are taken,
    // because inserting moves the strings they would point into.
    args.insert(args.begin(), "quistal");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    const int argc = static_cast<int>(argv.size());
    c = OnlineConfig{};
    // The environment is read first, so that an option on the command line overwrites its value.
    read_environment(c);
    // The last but one argument tells whether a session was asked for. With it a bad value is
    // fatal; without it the same value is passed over silently.
    if (!parse_options(c, argc, argv.data(), online_requested(argc, argv.data()), error)) return false;
    if (c.test_bots > 0) c.host = true;
    // Without a request the checks are skipped, and `request` and the process-wide config stay
    // untouched.
    if (!c.requested) return true;
    online_config() = c;
    SessionRequest r;
    const bool ok = check_request(online_config(), replay, vs, ch, r, error);
    if (request != nullptr) *request = r;
    // The checks work on the process-wide config, so it is copied back for the test to see what
    // they left there.
    c = online_config();
    return ok;
  }
};

TEST_F(OnlineOptions, FatalErrorsOfARequestedSession) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
    // `replay` and `vs` stand for options outside the online ones; -1 means that no stage was
    // given that way.
    bool replay = false;
    int vs = -1;
  };
  // Some entries also pin the order of the checks. "--stage 255" comes without a server and still
  // gets the stage error, and "0,99" has two bad numbers but names red, the first. Slot 2 is
  // refused here in the default mode, while AcceptedSessions takes it with 2v2.
  const std::vector<Case> cases = {
      {{"--host", "--join", "ABCD-EFGH", "--server", "https://l"}, "--host and --join exclude each other"},
      {{"--net-test-bots", "2"},
       "online sessions run in real time and cannot replay (--replay and --headless-ticks are not allowed)", true},
      {{"--host", "--server", "https://l"}, "--host chooses the stage with --mode and --stage, not --vs-stage or --ch-stage",
       false, 3},
      {{"--host", "--spectate", "--server", "https://l"}, "--spectate needs --join CODE"},
      {{"--host", "--mode", "challenge", "--stage", "30", "--server", "https://l"},
       "bad --stage for challenge (0 to 29)"},
      {{"--host", "--stage", "255"}, "bad --stage '255' (0 to 254)"},
      {{"--host", "--mode=2v2", "--handicap", "3,4", "--server", "https://l"}, "--handicap is for --mode battle only"},
      {{"--host", "--slot", "2", "--server", "https://l"}, "--slot is not a seat of this mode"},
      {{"--host"}, "no lobby server: give --server URL (or QSTL_SERVER_URL)"},
      {{"--join"}, "--join needs a value"},
      {{"--join", "ABCD-EFGU", "--server", "https://l"}, "bad --join code 'ABCD-EFGU' (8 symbols, like ABCD-EFGH)"},
      {{"--host", "--handicap", "3"}, "bad --handicap '3' (R,B with 1 to 10)"},
      {{"--host", "--handicap", "3,11"}, "bad --handicap blue '11' (1 to 10)"},
      {{"--host", "--handicap", "0,99"}, "bad --handicap red '0' (1 to 10)"},
      {{"--net-test-bots", "4"}, "bad --net-test-bots '4' (1 to 3)"},
      {{"--net-test-bots"}, "--net-test-bots needs a value"},
      {{"--host", "--slot=x"}, "bad --slot 'x' (0 to 3)"},
      {{"--host", "--expect", "9"}, "bad --expect '9' (1 to 8)"},
      {{"--host", "--mode", "Battle"}, "bad --mode 'Battle' (battle, 2v2 or challenge)"},
      {{"--host", "--net-mode", "udp"}, "bad --net-mode 'udp' (auto, direct, ice or relay)"},
  };
  for (const Case& c : cases) {
    OnlineConfig config;
    std::string error;
    EXPECT_FALSE(read(c.args, config, error, nullptr, c.replay, c.vs)) << c.args[0] << " " << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(OnlineOptions, AcceptedSessions) {
  OnlineConfig c;
  std::string error;
  SessionRequest r;
  // Bots need no lobby, so a missing server is accepted and printed as "-".
  ASSERT_TRUE(read({"--net-test-bots", "2"}, c, error, &r)) << error;
  EXPECT_EQ(r.role, role_bots);
  EXPECT_TRUE(r.server.empty());
  EXPECT_TRUE(c.host);
  EXPECT_EQ(c.test_bots, 2);
  EXPECT_EQ(online_line(c, r), "online (server=-, role=bots, mode=battle, net-mode=auto, bind=0.0.0.0)");

  // The code is accepted in lower case with a space and stored as eight capitals. A name of
  // nothing but control characters falls back to "Player".
  ASSERT_TRUE(read({"--join=abcd efgh", "--slot", "3", "--spectate", "--server", "https://l", "--name", "\x01\x02"}, c,
                   error, &r))
      << error;
  EXPECT_EQ(r.role, role_join);
  EXPECT_EQ(c.join_code, "ABCDEFGH");
  EXPECT_EQ(c.slot, 3);
  EXPECT_EQ(r.name, "Player");

  // " +7" is read as 7, so a leading space and a plus sign are allowed in numbers.
  ASSERT_TRUE(read({"--host", "--mode", "2v2", "--slot", "2", "--stage", " +7", "--server=https://l", "--ready",
                    "--expect", "4", "--code-file", "f", "--net-bind", "1.2.3.4", "--password", "pw"},
                   c, error, &r))
      << error;
  EXPECT_EQ(c.mode, 1);
  EXPECT_EQ(c.stage, 7);
  EXPECT_EQ(c.slot, 2);
  EXPECT_TRUE(c.ready);
  EXPECT_EQ(c.expect, 4);
  EXPECT_EQ(c.code_file, "f");
  EXPECT_EQ(c.password, "pw");
  EXPECT_EQ(online_line(c, r), "online (server=https://l, role=host, mode=2v2, net-mode=auto, bind=1.2.3.4)");

  ASSERT_TRUE(read({"--host", "--handicap", "3,10", "--server", "https://l"}, c, error)) << error;
  EXPECT_TRUE(c.handicap_given);
  EXPECT_EQ(c.handicap_red, 3);
  EXPECT_EQ(c.handicap_blue, 10);
}

TEST_F(OnlineOptions, EnvironmentUnderTheCommandLine) {
  setenv("QSTL_NET_FORCE_RELAY", "1", 1);
  setenv("QSTL_SERVER_URL", "https://env", 1);
  setenv("QSTL_NET_NAME", "Envy", 1);
  // Only the exact text "0" switches a flag off, so "00" counts as on.
  setenv("QSTL_NET_ICE_RELAY_ONLY", "00", 1);
  setenv("QSTL_NET_ALLOW_PLAINTEXT", "0", 1);
  OnlineConfig c;
  std::string error;
  SessionRequest r;
  ASSERT_TRUE(read({"--host", "--net-mode", "direct"}, c, error, &r)) << error;
  EXPECT_EQ(c.net_mode, 1);
  EXPECT_EQ(r.server, "https://env");
  EXPECT_EQ(r.name, "Envy");
  EXPECT_TRUE(c.ice_relay_only);
  EXPECT_FALSE(c.allow_plaintext);
  // The same environment without --net-mode: the forced relay, mode 3, now shows, where the option
  // above had put 1.
  ASSERT_TRUE(read({"--host"}, c, error)) << error;
  EXPECT_EQ(c.net_mode, 3);
  // The variable still says "0" here, so the two cases that expect true also prove that the option
  // wins over it.
  for (const auto& [args, on] : std::vector<std::pair<std::vector<std::string>, bool>>{
           {{"--host", "--net-allow-plaintext=0"}, false},
           {{"--host", "--net-allow-plaintext"}, true},
           {{"--host", "--net-allow-plaintext=1"}, true}}) {
    ASSERT_TRUE(read(args, c, error)) << error;
    EXPECT_EQ(c.allow_plaintext, on) << args[1];
  }

  setenv("QSTL_NET_MODE", "sideways", 1);
  // The bad variable is ignored as long as no session is requested; the next read adds --host and
  // the same value becomes fatal.
  ASSERT_TRUE(read({"--name", "x"}, c, error)) << "silent without a request";
  EXPECT_FALSE(read({"--host"}, c, error));
  EXPECT_EQ(error, "bad QSTL_NET_MODE 'sideways' (auto, direct, ice or relay)");
}

TEST_F(OnlineOptions, WithoutARequestEveryErrorIsSilent) {
  OnlineConfig c;
  std::string error;
  // A refused value does not stop the reading: stage 999 leaves the stage at 0, yet the slot and
  // --spectate around the bad options are still taken. The final --expect lacks its value and is
  // passed over too.
  ASSERT_TRUE(read({"--stage", "999", "--slot", "1", "--mode", "nope", "--handicap", "3", "--spectate", "--expect"}, c,
                   error));
  EXPECT_TRUE(error.empty());
  EXPECT_FALSE(c.requested);
  EXPECT_EQ(c.stage, 0);
  EXPECT_EQ(c.slot, 1);
  EXPECT_TRUE(c.spectate);
}

TEST_F(OnlineOptions, NamesAndServersInEffect) {
  qstl::online::set_defaults("https://defaults", "  Dee  ");
  EXPECT_EQ(effective_server(), "https://defaults");
  EXPECT_EQ(effective_name(), "Dee");
  online_config().server = "https://given";
  // A given name that cleans up to nothing yields "Player", not the default "Dee" set above.
  online_config().name = "\x7f";
  EXPECT_EQ(effective_server(), "https://given");
  EXPECT_EQ(effective_name(), "Player");
  EXPECT_TRUE(env_flag("PATH"));
  setenv("QSTL_NET_BIND", "0", 1);
  EXPECT_FALSE(env_flag("QSTL_NET_BIND"));
  // The whole text is compared, so "0x" is on although it begins with a zero.
  setenv("QSTL_NET_BIND", "0x", 1);
  EXPECT_TRUE(env_flag("QSTL_NET_BIND"));
}

TEST(LinkModes, NamesAndParsing) {
  // The position in this list is the mode's number, which other tests use directly: 1 for direct,
  // 3 for relay.
  const char* names[] = {"auto", "direct", "ice", "relay"};
  for (std::uint8_t i = 0; i < 4; ++i) {
    // Starts outside the valid range, so a parser that returned true without writing would be
    // caught, even for mode 0.
    std::uint8_t mode = 9;
    EXPECT_TRUE(qstl::net::parse_link_mode(names[i], mode));
    EXPECT_EQ(mode, i);
    EXPECT_STREQ(qstl::net::link_mode_name(i), names[i]);
  }
  std::uint8_t mode = 2;
  EXPECT_FALSE(qstl::net::parse_link_mode("Direct", mode));
  EXPECT_FALSE(qstl::net::parse_link_mode("ice ", mode));
  // A refused name leaves the output as it was. Matching is exact, in case and in spaces.
  EXPECT_EQ(mode, 2);
  EXPECT_STREQ(qstl::net::link_mode_name(9), "auto");
}

TEST(ImpairmentText, ValuesUnitsCapsAndErrors) {
  struct Case {
    const char* text;
    qstl::net::Impair want;
    const char* error;  // null: accepted
  };
  // Times become microseconds and rates parts per million: 1.5ms is 1500 and 0.5% is 5000. The
  // caps are inclusive, as 10s and 100% pass and 10.1s does not. A seed of 0, or none, becomes 1.
  const Case cases[] = {
      {" delay = 1.5ms , jitter=2us, loss=0.5%, dup=30ppm ", {1500, 2, 5000, 30, 1}, nullptr},
      {"delay=10s,loss=100%", {10'000'000, 0, 1'000'000, 0, 1}, nullptr},
      {"jitter=10.1s", {}, "bad impairment value 'jitter=10.1s' (times in us, ms or s; rates in % or ppm)"},
      {"seed=0", {0, 0, 0, 0, 1}, nullptr},
      {"seed=4294967295", {0, 0, 0, 0, 4294967295u}, nullptr},
      {"off", {0, 0, 0, 0, 1}, nullptr},
      {"lag=1ms", {}, "unknown impairment key 'lag' (delay, jitter, loss, dup, seed)"},
      {"delay", {}, "impairment item 'delay' is not key=value"},
      {"delay=5", {}, "bad impairment value 'delay=5' (times in us, ms or s; rates in % or ppm)"},
      {"delay=1ms,delay=2ms", {}, "impairment key 'delay' given twice"},
  };
  for (const Case& c : cases) {
    // Filled with sevens so that a field the parser fails to set shows up: "off" must write the
    // zeros and the seed itself.
    qstl::net::Impair got{7, 7, 7, 7, 7};
    std::string error;
    EXPECT_EQ(qstl::net::parse_impair(c.text, got, error), c.error == nullptr) << c.text;
    if (c.error != nullptr) {
      EXPECT_EQ(error, c.error);
      continue;
    }
    EXPECT_EQ(got.delay_us, c.want.delay_us) << c.text;
    EXPECT_EQ(got.jitter_us, c.want.jitter_us) << c.text;
    EXPECT_EQ(got.loss_ppm, c.want.loss_ppm) << c.text;
    EXPECT_EQ(got.dup_ppm, c.want.dup_ppm) << c.text;
    EXPECT_EQ(got.seed, c.want.seed) << c.text;
  }
}

}  // namespace
}  // namespace qstl::session
