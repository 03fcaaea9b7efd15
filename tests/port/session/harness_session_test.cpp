// The harness session: seed order and start line, floor reseed, the end of
// the run with the tick-count patch, and the exit statuses of a run, each
// checked in a child process that ends as the program does.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "port/session/harness_fixture.h"
#include "port/session/harness_run_support.h"
#include "qstl/harness.h"
#include "qstl/os/rng.h"
#include "session/run_state.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"

namespace {

using harness_test::FakeSession;
using harness_test::HarnessTest;
using harness_test::read_bytes;
using harness_test::run_frames;
using harness_test::run_frames_and_exit;
using qstl::harness::Config;

// Runs the harness through configured sessions and checks what it leaves behind: stderr text, log
// files, generator state and exit status. A test fills a Config, passes it to apply(), then starts
// a session directly with start_line() or lets pad reads drive the input hook. Tests that need
// several runs call clean() before the next apply(), because the harness state is shared by the
// whole process. Where the run must end the process, the statement sits in EXPECT_EXIT, so the
// exit happens in a child and the parent checks its status and stderr.
class HarnessSession : public HarnessTest {
 protected:
  // Starts the session without a pad read and returns everything written to stderr meanwhile, so
  // comparing the result for equality also proves that nothing else was printed. Googletest allows
  // one stderr capture at a time, so don't call this while another capture is open.
  std::string start_line() {
    testing::internal::CaptureStderr();
    qstl::harness::start_session();
    return testing::internal::GetCapturedStderr();
  }
  std::string path(const char* name) { return (dir_ / name).string(); }
  test_support::ScratchDir dir_{"harness-session"};
};

// Each step takes away the source that won before: the replay's 77 beats the option's 9, which
// beats the boot seed 555, and with none of them the clock decides.
TEST_F(HarnessSession, SeedOrderReplayThenOptionThenBootSeedThenClock) {
  test_support::ReplayLogBuilder b;
  b.seed = 77;
  harness_test::write_bytes(path("in.qsnl"), b.build());
  Config c;
  c.replay_path = path("in.qsnl");
  c.seed_given = true;
  c.seed = 9;
  apply(c);
  qstl::harness::boot_seed(555);
  EXPECT_EQ(start_line(), "qstl: net: session start seed=77 start=boot order=update sim-k=3.60\n");

  clean();
  c.replay_path.clear();
  c.checksum_path = path("c.log");
  apply(c);
  qstl::harness::boot_seed(555);
  EXPECT_EQ(start_line(), "qstl: net: session start seed=9 start=boot order=update sim-k=3.60\n");
  EXPECT_EQ(qstl::rng::get_sim_state(), 9u);

  clean();
  // Only the flag is cleared and c.seed still holds 9, so getting 555 shows that seed_given
  // decides, not a nonzero seed.
  c.seed_given = false;
  c.tick_order = 0;
  c.sim_k = 1.5f;
  apply(c);
  qstl::harness::boot_seed(555);
  EXPECT_EQ(start_line(), "qstl: net: session start seed=555 start=boot order=draw sim-k=1.50\n");

  clean();
  apply(c);
  // boot_seed() is not called after this clean(), which leaves the clock as the source. The time
  // is read before the start, making it a lower bound, and the margin of 2 allows for seconds
  // ticking over in between.
  const auto before = static_cast<std::uint32_t>(std::time(nullptr));
  start_line();
  const std::uint32_t seed = qstl::harness::run_state().session_seed;
  EXPECT_GE(seed, before);
  EXPECT_LE(seed, before + 2);
}

// No seed is given in the Config, so 31 can only come from the installed session, and the start
// line switches to start=vs and gains the players, online and seat fields.
TEST_F(HarnessSession, OnlineSeedAndSuffix) {
  FakeSession online;
  online.config.seed = 31;
  online.config.seats = 4;
  online.config.mode = 1;
  online.config.stage = 2;
  online.seat = 3;
  qstl::session::install(&online);
  Config c;
  c.record_path = path("o.qsnl");
  apply(c);
  qstl::harness::force_active();
  EXPECT_EQ(start_line(),
            "qstl: net: session start seed=31 start=vs order=update sim-k=3.60 players=4 "
            "online=ABCD-EFGH seat=3 record=" +
                path("o.qsnl") + "\n");
  EXPECT_EQ(online.started_calls, 1);
  EXPECT_EQ(online.barriers, std::vector<std::uint32_t>{0});
  // The session is still open here, so this also requires the header to have reached the file at
  // the start and not just at the end of the run.
  const auto header = read_bytes(path("o.qsnl"));
  ASSERT_GE(header.size(), 144u);
  EXPECT_EQ(harness_test::le32(header, 28), 2u);  // recorded online
  EXPECT_EQ(header[4], 4);                        // four captains: version 4
}

TEST_F(HarnessSession, FloorReseedDependsOnlyOnTheSeedAndTheStartNumber) {
  Config c;
  c.checksum_path = path("c.log");
  c.seed_given = true;
  c.seed = 20261122;
  apply(c);
  start_line();
  testing::internal::CaptureStderr();
  // Start number 0 leaves the state equal to the seed and prints nothing: the capture spans both
  // calls, yet holds the line for floor 1 alone.
  qstl::harness::floor_reseed(0);
  EXPECT_EQ(qstl::rng::get_sim_state(), 20261122u);
  qstl::harness::floor_reseed(1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "qstl: net: floor 1 reseed\n");
  // A fixed value pins how seed and start number are mixed. A change to that mixing gives
  // different random numbers from floor 1 on for the same seed.
  EXPECT_EQ(qstl::rng::get_sim_state(), 0x32f5f636u);
}

TEST(ChecksumLine, LightLineValueIsTheCrcOfTickAndState) {
  EXPECT_EQ(qstl::harness::crc32_words(30, 0), 0x0c13fc70u);
  EXPECT_EQ(qstl::harness::crc32_words(30, 0x12345678u), 0x823aa4beu);
}

TEST_F(HarnessSession, RecordRunPatchesTheTickCountAtByte12) {
  Config c;
  c.record_path = path("r.qsnl");
  c.exit_after_given = true;
  c.exit_after = 300;
  c.seed_given = true;
  c.seed = 1;
  apply(c);
  testing::internal::CaptureStderr();
  // The limit of 1000 is well above exit_after, so the 300 in the end line and in the header shows
  // that exit_after stopped the loop.
  EXPECT_EQ(run_frames(1000), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("qstl: net: session end ticks=300 lines=0 final=00000000\n"), std::string::npos) << err;
  EXPECT_NE(err.find("qstl: net: rng sim="), std::string::npos);
  const auto bytes = read_bytes(path("r.qsnl"));
  // A 144-byte header plus 48 bytes for each tick: 300 ticks give 14544 bytes.
  ASSERT_EQ(bytes.size(), 144u + 300u * 48u);
  EXPECT_EQ(harness_test::le32(bytes, 12), 300u);
  EXPECT_EQ(harness_test::le32(bytes, 8), 1u);
}

TEST_F(HarnessSession, FlagsOnlyRunEndsAfterItsPadReadsWithoutASession) {
  Config c;
  c.exit_after_given = true;
  c.exit_after = 100;
  apply(c);
  PadStatus pads[4];
  // Reads 0 to 98 make 99, one short of exit_after, so the end check must still be false; the read
  // with t = 99 is the hundredth and turns it true.
  for (std::uint32_t i = 0; i < 99; ++i) harness_test::pad_read(i, pads);
  EXPECT_FALSE(qstl::harness::run_should_end());
  harness_test::pad_read(99, pads);
  EXPECT_TRUE(qstl::harness::run_should_end());
  testing::internal::CaptureStderr();
  qstl::harness::finish_run();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // no session, no line
  EXPECT_EQ(qstl::harness::exit_code(), 0);
}

using HarnessExit = HarnessSession;

// /dev/full opens normally but fails writes for lack of space. The pattern is anchored at both
// ends, so later failed writes must not repeat the message, while the run still goes on to its
// normal end and counts its lines.
TEST_F(HarnessExit, ChecksumLogOnDevFullExitsFourWithOneMessage) {
  Config c;
  c.checksum_path = "/dev/full";
  c.exit_after_given = true;
  c.exit_after = 95;
  c.seed_given = true;
  apply(c);
  EXPECT_EXIT(run_frames_and_exit(200), testing::ExitedWithCode(4),
              // The header's flush fails first, before the start line.
              "^qstl: net: write error on the checksum log \\(/dev/full\\); the run will exit 4\n"
              "qstl: net: session start seed=0 start=boot order=update sim-k=3.60\n"
              "qstl: net: session end ticks=95 lines=3 final=[0-9a-f]{8}\n"
              "qstl: net: rng sim=.*\n$");
}

TEST_F(HarnessExit, RecordWriteErrorExitsFour) {
  Config c;
  c.record_path = "/dev/full";
  c.exit_after_given = true;
  c.exit_after = 3;
  apply(c);
  EXPECT_EXIT(run_frames_and_exit(10), testing::ExitedWithCode(4),
              "write error on the record log \\(/dev/full\\); the run will exit 4\n");
}

// The log has a blank line and a CRLF ending on purpose: the blank line must be skipped, and the
// want line must come out without the carriage return, since the pattern expects the newline
// straight after the last zero.
TEST_F(HarnessExit, VerifyMismatchExitsThree) {
  { std::ofstream(path("v.log")) << "# qstl-cksum v2 seed=0 interval=10\n\nL 10 00000000 rng=00000000\r\n"; }
  Config c;
  c.verify_path = path("v.log");
  c.checksum_interval = 10;
  c.seed_given = true;
  apply(c);
  EXPECT_EXIT(run_frames_and_exit(100), testing::ExitedWithCode(3),
              "qstl: net: CHECKSUM MISMATCH at tick 10\n"
              "qstl: net:   got:  L 10 [0-9a-f]{8} rng=[0-9a-f]{8}\n"
              "qstl: net:   want: L 10 00000000 rng=00000000\n");
}

TEST_F(HarnessExit, AChecksumLogVerifiesItsOwnRunAndNotAnotherSeed) {
  Config c;
  c.checksum_path = path("a.log");
  c.checksum_interval = 10;
  c.exit_after_given = true;
  c.exit_after = 35;
  c.seed_given = true;
  c.seed = 5;
  apply(c);
  testing::internal::CaptureStderr();
  // The simulation draws once per tick, as a game would.
  PadStatus pads[4];
  // Nothing but exit_after ends this loop. With interval 10 and 35 ticks the log gets L lines at
  // 10, 20 and 30, then the E line at 35, hence lines=3.
  for (std::uint32_t t = 0; !qstl::harness::run_should_end(); ++t) {
    harness_test::pad_read(t, pads);
    qstl::rng::rand();
  }
  qstl::harness::finish_run();
  testing::internal::GetCapturedStderr();
  const std::string log = harness_test::read_text(path("a.log"));
  EXPECT_EQ(log.substr(0, 36), "# qstl-cksum v2 seed=5 interval=10\n#");
  EXPECT_NE(log.find("\nL 30 "), std::string::npos);
  EXPECT_NE(log.find("\nE 35 "), std::string::npos);
  EXPECT_NE(log.find(" lines=3\n"), std::string::npos) << log;

  // The same seed verifies, also with the presentation and other streams
  // perturbed and drawn from; another seed parts at the first line.
  struct Pass {
    std::uint32_t seed;
    bool perturbed;
  };
  for (const Pass pass : {Pass{5, false}, Pass{5, true}, Pass{6, false}}) {
    const std::uint32_t seed = pass.seed;
    clean();
    if (pass.perturbed) qstl::rng::set_perturbation(1, 2);
    Config v;
    v.verify_path = path("a.log");
    v.checksum_interval = 10;
    v.exit_after_given = true;
    v.exit_after = 35;
    v.seed_given = true;
    v.seed = seed;
    apply(v);
    // The child must repeat the recording loop exactly, one pad read and then one simulation draw
    // per tick, or the states would differ even with seed 5.
    EXPECT_EXIT(
        {
          PadStatus p[4];
          for (std::uint32_t t = 0; !qstl::harness::run_should_end(); ++t) {
            harness_test::pad_read(t, p);
            qstl::rng::rand();
            if (pass.perturbed) {
              // This extra draw is made inside the presentation scope, so it must leave the
              // simulation stream alone; if it advanced that stream, the perturbed pass with seed
              // 5 would exit 3.
              qstl::rng::pres_scope_enter();
              qstl::rng::rand();
              qstl::rng::pres_scope_leave();
            }
          }
          qstl::harness::finish_run();
          qstl::harness::exit_now(qstl::harness::exit_code());
        },
        testing::ExitedWithCode(seed == 5 ? 0 : 3),
        seed == 5 ? "session end" : "CHECKSUM MISMATCH at tick 10");
  }
}

TEST_F(HarnessExit, VerifyLogLostBeforeTheSessionExitsThree) {
  std::ofstream(path("v.log")) << "";
  Config c;
  c.verify_path = path("v.log");
  apply(c);
  // The log exists while the config is applied and is gone when the session starts at the first
  // pad read, so the failure comes from opening it then. It shares status 3 with a mismatch.
  std::filesystem::remove(path("v.log"));
  EXPECT_EXIT(run_frames_and_exit(10), testing::ExitedWithCode(3),
              "qstl: net: cannot open checksum verify log .*v\\.log\n");
}

TEST_F(HarnessExit, CrashScreenInAHeadlessRunExitsFiveAndKeepsTheOpenTickCount) {
  Config c;
  c.record_path = path("crash.qsnl");
  c.headless = true;
  apply(c);
  // The statement has no exit call of its own, so on_crash_screen() itself must end the headless
  // process.
  EXPECT_EXIT(
      {
        PadStatus pads[4];
        for (std::uint32_t t = 0; t < 5; ++t) harness_test::pad_read(t, pads);
        qstl::harness::on_crash_screen();
      },
      testing::ExitedWithCode(5),
      "session start seed=[0-9]+ start=boot order=update sim-k=3.60\n"
      "qstl: net: crash screen: harness stopped at tick 5\nqstl: net: headless run: exiting 5\n$");
  const auto bytes = read_bytes(path("crash.qsnl"));
  ASSERT_EQ(bytes.size(), 144u + 5u * 48u);
  // finish_run() did not run, so the count keeps its open value instead of 5, although all five
  // tick records are in the file.
  EXPECT_EQ(harness_test::le32(bytes, 12), 0xFFFFFFFFu);
}

TEST_F(HarnessExit, CrashStopDoesNotWaitForAHeldMutexAndStopsOnce) {
  Config c;
  c.record_path = path("held.qsnl");
  apply(c);
  PadStatus pads[4];
  testing::internal::CaptureStderr();
  harness_test::pad_read(0, pads);
  testing::internal::GetCapturedStderr();
  auto& s = qstl::harness::run_state();
  std::atomic<bool> held{false}, done{false};
  // The holder keeps the mutex until done is set, and that happens only after both crash calls
  // return. A crash stop that waited for the lock would hang the test here.
  std::thread holder([&] {
    const std::lock_guard<std::mutex> lock(s.mutex);
    held = true;
    while (!done) std::this_thread::yield();
  });
  while (!held) std::this_thread::yield();
  testing::internal::CaptureStderr();
  qstl::harness::on_crash_screen();  // not headless: returns
  qstl::harness::on_crash_screen();  // the second stop does nothing
  done = true;
  holder.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "qstl: net: crash screen: harness stopped at tick 1\n");
  EXPECT_NE(s.record_file, nullptr);  // left as it was
  harness_test::pad_read(1, pads);
  EXPECT_EQ(qstl::harness::current_tick(), 1u);  // the hook does nothing any more
}

TEST_F(HarnessExit, StageStartFailureExitsTwo) {
  Config c;
  c.vs_stage = 40;
  apply(c);
  EXPECT_EXIT(qstl::harness::fail_start("stage 40 does not exist"), testing::ExitedWithCode(2),
              "^qstl: net: stage 40 does not exist: the harness run cannot start; exiting 2\n$");
  // A null reason is allowed and is printed as the word error.
  EXPECT_EXIT(qstl::harness::fail_start(nullptr), testing::ExitedWithCode(2), "error: the harness run");
  clean();
  qstl::harness::apply_config(Config{});
  // This call is outside EXPECT_EXIT: with an empty config it has to return, otherwise it would
  // end the test process itself.
  qstl::harness::fail_start("ignored outside a harness run");
}

TEST_F(HarnessExit, StrictRandomAuditAndOnlineCodes) {
  env_.set("QSTL_RNG_STRICT", "1");
  Config c;
  c.checksum_path = path("c.log");
  c.seed_given = true;
  apply(c);
  start_line();
  // Joining at once makes sure the draw from the second thread has happened before the exit code
  // is read.
  std::thread([] { qstl::rng::rand(); }).join();
  EXPECT_EQ(qstl::harness::exit_code(), 6);

  FakeSession online;
  online.command_line = true;
  online.code_on_exit = 7;
  qstl::session::install(&online);
  EXPECT_EQ(qstl::harness::exit_code(), 7);  // the session's own status comes first
  qstl::harness::run_state().write_error = true;
  online.code_on_exit = 0;
  EXPECT_EQ(qstl::harness::exit_code(), 4);
  // write_error is still set, so the result 3 shows that a mismatch outranks a write error.
  qstl::harness::run_state().verify_mismatch = true;
  EXPECT_EQ(qstl::harness::exit_code(), 3);
}

TEST_F(HarnessExit, OnlineEndOfRunIsCalledOnce) {
  FakeSession online;
  online.started = false;
  qstl::session::install(&online);
  Config c;
  c.checksum_path = path("c.log");
  c.exit_after_given = true;
  c.exit_after = 2;
  apply(c);
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_frames(10), 0);
  // run_frames() has already finished the run, so this second call must not reach the session
  // again; the single recorded call carries 2, the tick set by exit_after.
  qstl::harness::finish_run();
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(online.end_calls.size(), 1u);
  EXPECT_EQ(online.end_calls[0], std::make_pair(true, 2u));
}

}  // namespace
