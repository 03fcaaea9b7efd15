// Harness options: the value parsers, the environment and the command line,
// the start-up checks that end the process with status 2, the summary line
// and the effective-value queries.
#include "qstl/session/harness_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "port/session/harness_fixture.h"
#include "qstl/harness.h"
#include "session/run_state.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"
#include "vesper/input/pad_types.h"

namespace {

using harness_test::Args;
using harness_test::FakeSession;
using harness_test::HarnessTest;
using qstl::harness::Config;

// An empty `want` means that the text must be refused. That is different from a parsed 0, which
// the case "0" expects.
struct U32Case {
  const char* text;
  std::optional<std::uint32_t> want;
};

TEST(HarnessParse, U32TakesAutomaticBasesAndRefusesSignsAndOverflow) {
  const U32Case cases[] = {
      {"7", 7u},
      {" \t7", 7u},   // leading spaces and tabs are skipped
      {"0x10", 16u},  // hexadecimal
      {"010", 8u},    // octal
      {"0", 0u},
      {"4294967295", 0xFFFFFFFFu},
      {"4294967296", std::nullopt},  // does not fit 32 bits
      {"-1", std::nullopt},          // no sign
      {"+1", std::nullopt},
      {"7x", std::nullopt},  // must use the whole text
      {"7 ", std::nullopt},
      {"", std::nullopt},
      {"0x", std::nullopt},
      {"08", std::nullopt},  // not octal
      {nullptr, std::nullopt},
  };
  for (const U32Case& c : cases) {
    EXPECT_EQ(qstl::harness::parse_u32(c.text), c.want) << (c.text ? c.text : "null");
  }
}

TEST(HarnessParse, EnvFlagIsFalseOnlyWhenUnsetEmptyOrExactlyZero) {
  // These parser tests have no fixture, so the guard is a local; its destructor puts the variable
  // back even if a check fails.
  harness_test::EnvGuard env;
  const std::pair<const char*, bool> cases[] = {
      {"", false}, {"0", false}, {"00", true}, {"1", true}, {"no", true}};
  for (const auto& [value, want] : cases) {
    env.set("QSTL_TEST_FLAG", value);
    EXPECT_EQ(qstl::harness::env_flag("QSTL_TEST_FLAG"), want) << value;
  }
  env.unset("QSTL_TEST_FLAG");
  EXPECT_FALSE(qstl::harness::env_flag("QSTL_TEST_FLAG"));
}

TEST(HarnessParse, TickOrderWords) {
  // 1 stands for update first and 0 for draw first. The words must match exactly, including their
  // case, and other text gives -1.
  const std::pair<const char*, int> cases[] = {
      {"update", 1}, {"update-first", 1}, {"1", 1}, {"draw", 0}, {"draw-first", 0},
      {"0", 0},      {"Update", -1},      {"", -1}, {"2", -1}};
  for (const auto& [text, want] : cases) EXPECT_EQ(qstl::harness::parse_tick_order(text), want) << text;
}

TEST(HarnessParse, SimKBoundsAndRounding) {
  EXPECT_EQ(qstl::harness::parse_sim_k("1.0"), 1.0f);
  EXPECT_EQ(qstl::harness::parse_sim_k("3.6"), 3.6f);
  EXPECT_EQ(qstl::harness::parse_sim_k("3.6000009"), 3.6f);  // rounds to the float 3.6
  EXPECT_EQ(qstl::harness::parse_sim_k("2.5"), 2.5f);
  // Too large, too small, empty, not a number, followed by other text, too big for a float, and
  // negative: each gives no value. 3.601 is refused, while 3.6000009 above, also a little over the
  // limit, still gives 3.6.
  for (const char* bad : {"3.601", "0.99", "", "nan", "2.5x", "1e999", "-2"}) {
    EXPECT_EQ(qstl::harness::parse_sim_k(bad), std::nullopt) << bad;
  }
}

TEST(HarnessParse, HangTickWithOptionalMilliseconds) {
  std::uint32_t tick = 0, ms = 0;
  qstl::harness::parse_hang("300:999999", &tick, &ms);
  EXPECT_EQ(tick, 300u);
  EXPECT_EQ(ms, 600'000u);
  // Without a colon the time is set to the default of 120'000 ms and does not keep the 600'000
  // from the call before. That value was itself a limit, applied to the 999999 that was asked for.
  qstl::harness::parse_hang("300", &tick, &ms);
  EXPECT_EQ(ms, 120'000u);
  qstl::harness::parse_hang("300:5", &tick, &ms);
  EXPECT_EQ(ms, 5u);
}

using HarnessOptions = HarnessTest;

TEST_F(HarnessOptions, CommandLineOverridesTheEnvironment) {
  env_.set("QSTL_RECORD", "from-env.qsnl");
  env_.set("QSTL_SEED", "5");
  env_.set("QSTL_CHECKSUM_INTERVAL", "0");  // ignored: the default stays
  Config c;
  // The environment is read into the Config first and the command line is then written over it.
  // The order decides who wins: the seed is 5 after this call and 16 after parse_args().
  qstl::harness::read_environment(c);
  EXPECT_EQ(c.record_path, "from-env.qsnl");
  EXPECT_EQ(c.checksum_interval, 30u);
  // Both spellings are mixed here, "--name=value" and a value in the next word. The disc name and
  // the unknown option stand in the middle, to show that parsing goes on to --sim-k after them.
  Args args{"--record=",
            "--seed",
            "0x10",
            "--headless-ticks=0",
            "--latency-probe",
            "--tick-order=draw",
            "--exit-after-ticks",
            "100",
            "disc.iso",
            "--other=1",
            "--sim-k=2"};
  qstl::harness::parse_args(c, args.argc(), args.argv());
  EXPECT_EQ(c.record_path, "");  // an empty value clears QSTL_RECORD
  EXPECT_TRUE(c.seed_given);
  EXPECT_EQ(c.seed, 16u);
  EXPECT_FALSE(c.headless);
  EXPECT_TRUE(c.latency_probe);
  EXPECT_EQ(c.tick_order, 0);
  EXPECT_TRUE(c.exit_after_given);
  EXPECT_EQ(c.exit_after, 100u);
  EXPECT_EQ(c.sim_k, 2.0f);
}

TEST_F(HarnessOptions, BadValuesAreReportedAndIgnored) {
  Config c;
  // "--seed" takes the next word as its value even though "-1" begins with a dash. "--record" has
  // to stay last, because any word after it would become its value.
  Args args{"--seed",
            "-1",
            "--seed=4294967296",
            "--vs-stage=255",
            "--tick-order=x",
            "--sim-k=4",
            "--view-captain=4",
            "--exit-after-ticks=z",
            "--headless-ticks=yes",
            "--record"};
  testing::internal::CaptureStderr();
  qstl::harness::parse_args(c, args.argc(), args.argv());
  const std::string err = testing::internal::GetCapturedStderr();
  // The whole output is compared, so the messages must come in the order of the arguments, and
  // "--headless-ticks=yes" must not add one.
  EXPECT_EQ(err,
            "qstl: net: bad --seed '-1'\n"
            "qstl: net: bad --seed '4294967296'\n"
            "qstl: net: bad --vs-stage '255' (0 to 254); ignored\n"
            "qstl: net: bad --tick-order 'x' (update or draw); ignored\n"
            "qstl: net: bad --sim-k '4' (1.0 to 3.6); ignored\n"
            "qstl: net: bad --view-captain '4' (0 to 3); ignored\n"
            "qstl: net: bad --exit-after-ticks 'z'\n"
            "qstl: net: --record needs a value\n");
  EXPECT_FALSE(c.seed_given);
  EXPECT_EQ(c.vs_stage, -1);
  EXPECT_TRUE(c.headless);  // any value but "0" turns it on
  EXPECT_FALSE(c.exit_after_given);
}

TEST_F(HarnessOptions, EnvironmentMessages) {
  env_.set("QSTL_VS_STAGE", "300");
  env_.set("QSTL_CH_STAGE", "30");
  env_.set("QSTL_TICK_ORDER", "sideways");
  env_.set("QSTL_SIM_K", "9");
  env_.set("QSTL_VIEW_CAPTAIN", "7");
  env_.set("QSTL_SEED", "x");  // ignored silently
  Config c;
  testing::internal::CaptureStderr();
  qstl::harness::read_environment(c);
  // The order is that of the reader and not that in which the variables were set: QSTL_CH_STAGE
  // was set second and is reported last. The rejected stage stays at -1.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "qstl: net: bad QSTL_VS_STAGE '300' (0 to 254); ignored\n"
            "qstl: net: bad QSTL_TICK_ORDER 'sideways' (update or draw); ignored\n"
            "qstl: net: bad QSTL_SIM_K '9' (1.0 to 3.6); ignored\n"
            "qstl: net: bad QSTL_VIEW_CAPTAIN '7' (0 to 3); ignored\n"
            "qstl: net: bad QSTL_CH_STAGE '30' (0 to 29); ignored\n");
  EXPECT_EQ(c.ch_stage, -1);
  EXPECT_FALSE(c.seed_given);
}

TEST_F(HarnessOptions, FatalOptionsExitTwo) {
  {
    // EXPECT_EXIT runs the call in a child process and matches the child's stderr. What the call
    // changes is lost with the child, so one test can go through several fatal command lines
    // without a reset between them.
    Args args{"--vs-players", "3"};
    EXPECT_EXIT(qstl::harness::read_options(args.argc(), args.argv()), testing::ExitedWithCode(2),
                "^qstl: net: bad --vs-players '3' \\(2 or 4 captains; 3 teams are not supported yet\\); "
                "exiting 2\n$");
  }
  {
    Args args{"--ch-stage=30"};
    EXPECT_EXIT(qstl::harness::read_options(args.argc(), args.argv()), testing::ExitedWithCode(2),
                "^qstl: net: bad --ch-stage '30' \\(0 to 29\\); exiting 2\n$");
  }
  {
    // Each option is valid alone; giving both is what ends the process.
    Args args{"--vs-stage=1", "--ch-stage=1"};
    EXPECT_EXIT(qstl::harness::read_options(args.argc(), args.argv()), testing::ExitedWithCode(2),
                "^qstl: net: --vs-stage and --ch-stage exclude each other: --ch-stage\n$");
  }
  // Set after the command line cases, so that those saw no variable. The same check then has to
  // catch a bad value from the environment, and the message names the variable instead of the
  // option.
  env_.set("QSTL_VS_PLAYERS", "3");
  Args none{};
  EXPECT_EXIT(qstl::harness::read_options(none.argc(), none.argv()), testing::ExitedWithCode(2),
              "bad QSTL_VS_PLAYERS '3' \\(2 or 4 captains");
}

TEST_F(HarnessOptions, OutputLogClashesExitTwo) {
  test_support::ScratchDir dir("harness-clash");
  const std::string log = (dir / "a.log").string();
  // The file has to exist before a hard link to it can be made. The link is a second name for the
  // same file, so comparing the two path texts would not find the clash.
  std::ofstream(log) << "";
  const std::string link = (dir / "b.log").string();
  std::filesystem::create_hard_link(log, link);
  const std::string dotted = (dir / "." / "a.log").string();
  EXPECT_TRUE(qstl::harness::same_path(log, link));
  EXPECT_TRUE(qstl::harness::same_path(log, dotted));
  // c.log was never created, so this also covers a path that does not exist.
  EXPECT_FALSE(qstl::harness::same_path(log, (dir / "c.log").string()));
  {
    Args args{"--record", log, "--checksum-log", link};
    EXPECT_EXIT(qstl::harness::read_options(args.argc(), args.argv()), testing::ExitedWithCode(2),
                "^qstl: net: an output log is on the path of another log: " + log + "\n$");
  }
  {
    // The verify log is only read, but it may not share its path with an output log either, as
    // writing the output would destroy it.
    Args args{"--checksum-log", log, "--checksum-verify", dotted};
    EXPECT_EXIT(qstl::harness::read_options(args.argc(), args.argv()), testing::ExitedWithCode(2),
                "an output log is on the path of another log: " + log + "\n$");
  }
  {
    Args args{"--checksum-verify", (dir / "missing.log").string()};
    EXPECT_EXIT(qstl::harness::read_options(args.argc(), args.argv()), testing::ExitedWithCode(2),
                "^qstl: net: cannot open checksum verify log: .*missing\\.log\n$");
  }
  {
    // The folder "no" does not exist, so the file cannot be created. The process ends at start-up
    // instead of running on without its recording.
    Args args{"--record", (dir / "no" / "folder.qsnl").string()};
    EXPECT_EXIT(qstl::harness::read_options(args.argc(), args.argv()), testing::ExitedWithCode(2),
                "^qstl: net: cannot create output log: .*folder\\.qsnl\n$");
  }
}

struct SummaryCase {
  std::vector<std::string> args;
  std::string line;
};

TEST_F(HarnessOptions, SummaryLine) {
  test_support::ScratchDir dir("harness-summary");
  const std::string rec = (dir / "r.qsnl").string();
  // An exit tick alone makes the harness active but not on, hence "off, flags only". The players
  // and ch-stage fields appear at the end of the line only in the cases that give those options.
  const SummaryCase cases[] = {
      {{}, ""},  // not active: nothing printed
      {{"--exit-after-ticks=100"},
       "qstl: net: harness off, flags only (record=-, replay=-, checksum=-, verify=-, vs-stage=-1, "
       "seed=clock, "
       "headless=0)\n"},
      {{"--record", rec, "--seed=7", "--headless-ticks"},
       "qstl: net: harness on (record=" + rec +
           ", replay=-, checksum=-, verify=-, vs-stage=-1, seed=7, headless=1)\n"},
      {{"--vs-stage=3", "--vs-players=4"},
       "qstl: net: harness on (record=-, replay=-, checksum=-, verify=-, vs-stage=3, seed=clock, headless=0, "
       "players=4)\n"},
      {{"--ch-stage=3"},
       "qstl: net: harness on (record=-, replay=-, checksum=-, verify=-, vs-stage=-1, seed=clock, "
       "headless=0, "
       "ch-stage=3)\n"},
  };
  for (const SummaryCase& c : cases) {
    // Puts the published options of the case before back to their start, so that each line shows
    // its own options alone.
    clean();
    Args args{};
    Config config;
    std::vector<std::string> v = c.args;
    // The program name goes in before the pointers are taken, because inserting at the front moves
    // the strings.
    v.insert(v.begin(), "quistal");
    std::vector<char*> argv;
    for (std::string& s : v) argv.push_back(s.data());
    testing::internal::CaptureStderr();
    qstl::harness::read_options(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
  }
}

TEST_F(HarnessOptions, ActiveAndOnFlags) {
  auto& s = qstl::harness::run_state();
  Config c;
  // Active and on are separate flags: an exit tick makes the run active but not on, and it leaves
  // the settings unlocked. The lock can still be set by hand, as the calls below show.
  c.exit_after_given = true;
  testing::internal::CaptureStderr();
  qstl::harness::apply_config(c);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(s.harness_active);
  EXPECT_FALSE(s.harness_on);
  EXPECT_FALSE(qstl::harness::settings_locked());
  qstl::harness::set_settings_lock(true);
  EXPECT_TRUE(qstl::harness::settings_locked());
  qstl::harness::clear_settings_lock();

  // Clears what the first half published, so that the slew variable is the one thing that can make
  // the run active.
  clean();
  env_.set("QSTL_NET_TEST_SLEW_NS", "-5000");
  Args args{};
  testing::internal::CaptureStderr();
  qstl::harness::read_options(args.argc(), args.argv());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // not active when the options were published
  EXPECT_TRUE(s.harness_active);                          // a slew test alone makes the run active
  EXPECT_EQ(s.net_test.slew_ns, -5000);
}

TEST_F(HarnessOptions, OnlineConfigurationMakesTheRunActiveAndTakesTheTickLimit) {
  FakeSession online;
  // The session is set up, but its match has not begun. That is enough to make the run active and
  // to pass the tick limit on, and not enough to turn the harness on.
  online.started = false;
  online.configured = true;
  // Has to come before read_options(), which looks at the installed session and hands it the limit
  // of 600 ticks.
  qstl::session::install(&online);
  Args args{"--exit-after-ticks=600"};
  testing::internal::CaptureStderr();
  qstl::harness::read_options(args.argc(), args.argv());
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(qstl::harness::run_state().harness_active);
  EXPECT_FALSE(qstl::harness::run_state().harness_on);
  EXPECT_EQ(online.tick_limit, 600u);
  // Until the match starts the run is not on: the pads pass unchanged.
  PadStatus pads[4] = {};
  pads[0].button = 0x100;
  qstl::harness::tick_input_hook(pads);
  EXPECT_EQ(pads[0].button, 0x100);
}

TEST_F(HarnessOptions, LazyConfigurationRefusesALaterCommandLine) {
  env_.set("QSTL_HEADLESS_TICKS", "1");
  testing::internal::CaptureStderr();
  // The first query builds the configuration if read_options() has not run yet. From then on a
  // command line comes too late, which is harmless when it holds no harness option and fatal when
  // it does.
  EXPECT_TRUE(qstl::harness::headless());  // built from the environment alone
  testing::internal::GetCapturedStderr();
  Args plain{"disc.iso"};
  qstl::harness::read_options(plain.argc(), plain.argv());  // nothing to lose: goes on
  Args args{"--record", "x.qsnl"};
  EXPECT_EXIT(qstl::harness::read_options(args.argc(), args.argv()), testing::ExitedWithCode(2),
              "harness options on the command line cannot apply");
}

// Effective values: an online match's configuration beats a loaded replay,
// which beats the options.
class EffectiveValues : public HarnessTest {
 protected:
  // Options that should meet the replay header are set in config_ before this call, because the
  // header is compared with them inside apply_config().
  void load(const test_support::ReplayLogBuilder& b) {
    const std::string path = (dir_ / "in.qsnl").string();
    const auto bytes = b.build();
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before apply_config() opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    config_.replay_path = path;
    qstl::harness::apply_config(config_);
  }
  test_support::ScratchDir dir_{"harness-values"};
  Config config_;
};

TEST_F(EffectiveValues, OptionsAlone) {
  config_.vs_stage = 5;
  config_.vs_players = 4;
  config_.sim_k = 2.0f;
  config_.view_captain = 2;
  config_.seed_given = true;
  config_.seed = 9;
  testing::internal::CaptureStderr();
  qstl::harness::apply_config(config_);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(qstl::harness::vs_stage(), 5);
  EXPECT_EQ(qstl::harness::ch_stage(), -1);
  EXPECT_EQ(qstl::harness::captains(), 4);
  // The argument is the game's own value, which is returned when nothing overrides it. Here the
  // option gives 2.0 in place of 1.5; boot_seed() below works the same way and gives 9 in place of
  // 1234.
  EXPECT_EQ(qstl::harness::sim_k(1.5f), 2.0f);
  EXPECT_EQ(qstl::harness::tick_order(), 1);
  EXPECT_EQ(qstl::harness::view_captain(), 2);
  EXPECT_EQ(qstl::harness::handicap(0), 0);
  EXPECT_EQ(qstl::harness::boot_seed(1234), 9u);
  EXPECT_EQ(qstl::harness::seed_option(), 9u);
  EXPECT_EQ(qstl::harness::local_seat(), -1);
}

TEST_F(EffectiveValues, NotActiveGivesTheGamesOwnAnswers) {
  // Nothing is set in config_, so the run is not active and each query gives its neutral answer or
  // hands back its argument.
  qstl::harness::apply_config(config_);
  EXPECT_EQ(qstl::harness::vs_stage(), -1);
  EXPECT_EQ(qstl::harness::captains(), 2);
  EXPECT_EQ(qstl::harness::sim_k(1.5f), 1.5f);
  EXPECT_EQ(qstl::harness::boot_seed(1234), 1234u);
  EXPECT_FALSE(qstl::harness::headless());
  EXPECT_TRUE(qstl::harness::tick_inputs_ready(1));
}

TEST_F(EffectiveValues, ReplayHeaderWinsOverOptions) {
  test_support::ReplayLogBuilder b;
  b.version = 5;
  b.start_mode = 1;
  b.stage = 3;
  b.captains = 4;
  b.handicap_red = 2;
  b.handicap_blue = 7;
  b.tick_order = 0;
  b.seed = 77;
  b.sim_k_bits = 0x40000000u;  // 2.0f
  // These options differ from the header on purpose. Each should cause one warning and then lose,
  // except the tick order, which is tested at the end.
  config_.vs_stage = 5;
  config_.vs_players = 2;
  config_.seed_given = true;
  config_.seed = 1;
  config_.tick_order = 1;
  env_.set("QSTL_VS_HANDICAP", "1,1");
  testing::internal::CaptureStderr();
  load(b);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("qstl: net: warning: --seed 1 ignored: the replay header's seed 77 is used\n"),
            std::string::npos);
  EXPECT_NE(
      err.find(
          "qstl: net: warning: --vs-stage 5 differs from the replay header's stage 3; using the header\n"),
      std::string::npos);
  EXPECT_NE(
      err.find("qstl: net: warning: QSTL_VS_HANDICAP differs from the replay header's handicaps; using the "
               "header\n"),
      std::string::npos);
  EXPECT_NE(
      err.find("qstl: net: warning: --vs-players 2 differs from the replay header's 4 captains; using the "
               "header\n"),
      std::string::npos);
  EXPECT_NE(err.find("seed=77(replay)"), std::string::npos) << err;
  EXPECT_EQ(qstl::harness::vs_stage(), 3);
  EXPECT_EQ(qstl::harness::captains(), 4);
  EXPECT_EQ(qstl::harness::handicap(0), 2);
  EXPECT_EQ(qstl::harness::handicap(1), 7);
  // The header holds two handicaps, 2 and 7, so the third seat gets 0 although the match has four
  // captains.
  EXPECT_EQ(qstl::harness::handicap(2), 0);
  EXPECT_EQ(qstl::harness::boot_seed(5), 77u);
  EXPECT_EQ(qstl::harness::sim_k(1.0f), 2.0f);
  // The tick-order option wins over the header, saying so once.
  testing::internal::CaptureStderr();
  // This is the one option here that beats the header: the header says draw, 0, and the answer is
  // 1. Asking twice shows that the message comes once and not with each query.
  EXPECT_EQ(qstl::harness::tick_order(), 1);
  EXPECT_EQ(qstl::harness::tick_order(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "qstl: net: tick order update overrides the replay header's draw\n");
}

TEST_F(EffectiveValues, ChallengeReplayAndOnlineMatch) {
  test_support::ReplayLogBuilder b;
  b.version = 5;
  // Start mode 2 makes the header's stage a challenge course: ch_stage() gives 12 and vs_stage()
  // gives -1. The test before this one used mode 1, where it is the other way round.
  b.start_mode = 2;
  b.stage = 12;
  config_.ch_stage = 4;
  testing::internal::CaptureStderr();
  load(b);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "warning: --ch-stage 4 differs from the replay header's course 12; using the header"),
            std::string::npos);
  EXPECT_EQ(qstl::harness::ch_stage(), 12);
  EXPECT_EQ(qstl::harness::vs_stage(), -1);
  EXPECT_EQ(qstl::harness::tick_order(), 1);

  FakeSession online;
  online.config.mode = 0;
  online.config.stage = 8;
  online.config.seats = 4;
  online.config.handicap[1] = 3;
  online.config.tickOrder = 0;
  online.config.simK = 1.25f;
  online.seat = 2;
  // The replay stays loaded, so the answers below show the match configuration winning over the
  // header: stage 8 and not course 12.
  qstl::session::install(&online);
  EXPECT_EQ(qstl::harness::vs_stage(), 8);
  EXPECT_EQ(qstl::harness::ch_stage(), -1);
  EXPECT_EQ(qstl::harness::captains(), 4);
  EXPECT_EQ(qstl::harness::handicap(1), 3);
  EXPECT_EQ(qstl::harness::tick_order(), 0);
  EXPECT_EQ(qstl::harness::sim_k(3.0f), 1.25f);
  EXPECT_EQ(qstl::harness::view_captain(), 2);  // the local seat
  EXPECT_EQ(qstl::harness::local_seat(), 2);
  EXPECT_TRUE(qstl::harness::online_match_running());
  // The queries read the session's configuration when they are called, so this change counts at
  // once. The same stage 8 is now a challenge course, and captains() gives 2 although four seats
  // are set.
  online.config.mode = 2;
  EXPECT_EQ(qstl::harness::ch_stage(), 8);
  EXPECT_EQ(qstl::harness::vs_stage(), -1);
  EXPECT_EQ(qstl::harness::captains(), 2);
}

TEST_F(EffectiveValues, ViewCaptainInATwoSeatOnlineMatchIsIgnoredOnce) {
  config_.view_captain = 1;
  // Makes the run active without turning the harness on, so view_captain() has an option to look
  // at.
  config_.exit_after_given = true;
  testing::internal::CaptureStderr();
  qstl::harness::apply_config(config_);
  testing::internal::GetCapturedStderr();
  FakeSession online;
  qstl::session::install(&online);
  testing::internal::CaptureStderr();
  // The option asked for captain 1, but with two seats the answer is -1. The second call repeats
  // the answer without repeating the message.
  EXPECT_EQ(qstl::harness::view_captain(), -1);
  EXPECT_EQ(qstl::harness::view_captain(), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "qstl: net: --view-captain is ignored in a 2-seat online session (stock split)\n");
}

}  // namespace
