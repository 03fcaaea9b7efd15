// The tick input hook: the 48-byte tick record, the order of its steps in a
// local run, record and replay with identical bytes, the end of a replay,
// non-simulated spans, stage runs and the online step against a fake
// session.
#include <gtest/gtest.h>

#include <cstring>

#include "port/session/harness_fixture.h"
#include "port/session/harness_run_support.h"
#include "qstl/harness.h"
#include "qstl/os/retrace.h"
#include "qstl/os/rng.h"
#include "qstl/session/tick_record.h"
#include "session/run_state.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"

namespace {

using harness_test::FakeSession;
using harness_test::HarnessTest;
using harness_test::read_bytes;
using qstl::harness::Config;

// An entry holds the button word low byte first, the four signed stick bytes in two's complement
// (-2 is 0xFE, -128 is 0x80), the triggers, the analog bytes, the error byte at offset 10 and the
// event at offset 11. The spare and extra bytes get non-zero values here to show that they are not
// stored.
TEST(TickRecord, PadEntryLayout) {
  PadStatus s{};
  s.button = 0x1234;
  s.stickX = -2;
  s.stickY = 3;
  s.substickX = -128;
  s.substickY = 127;
  s.triggerL = 200;
  s.triggerR = 1;
  s.analogA = 9;
  s.analogB = 10;
  s.err = -1;
  s.spare = 0x77;
  s.extra[2] = 0x66;
  std::uint8_t entry[12];
  qstl::harness::pack_record_pad(s, 3, entry);
  const std::uint8_t want[12] = {0x34, 0x12, 0xFE, 0x03, 0x80, 0x7F, 200, 1, 9, 10, 0xFF, 3};
  EXPECT_EQ(std::memcmp(entry, want, 12), 0);

  PadStatus back;
  // Filling the target with a non-zero pattern exposes fields that copy_record_pad leaves
  // untouched; the zero checks below would mean nothing on a cleared struct.
  std::memset(&back, 0xCC, sizeof back);
  // The event is handed back as the return value, since PadStatus has no field for it.
  EXPECT_EQ(qstl::harness::copy_record_pad(entry, back), 3);
  EXPECT_EQ(back.button, 0x1234);
  EXPECT_EQ(back.substickX, -128);
  EXPECT_EQ(back.err, -1);
  EXPECT_EQ(back.spare, 0);  // the bytes after the error byte are zero
  EXPECT_EQ(back.extra[2], 0);

  PadStatus four[4] = {s, s, s, s};
  std::uint8_t record[48];
  // Four entries of 12 bytes make the 48-byte record, so the event bytes sit at 11, 23, 35 and 47,
  // and pad 1 begins at byte 12.
  qstl::harness::pack_tick_record(four, 4, record);
  EXPECT_EQ(record[11], 4);  // the event rides in pad 0 only
  EXPECT_EQ(record[23], 0);
  EXPECT_EQ(record[47], 0);
  EXPECT_EQ(record[12], 0x34);
}

TEST(TickRecord, Fillings) {
  PadStatus pads[4];
  harness_test::live_pads(9, pads);
  // Clears the input but leaves the error byte, so a connected port still reads as connected: port
  // 0 keeps 0 and port 3 keeps -1.
  qstl::harness::neutral_pads(pads);
  EXPECT_EQ(pads[0].button, 0);
  EXPECT_EQ(pads[0].extra[0], 0);
  EXPECT_EQ(pads[0].err, 0);  // presence kept
  EXPECT_EQ(pads[3].err, -1);
  std::uint8_t last[48] = {};
  // Byte 10 is the error byte of pad 0, and 0xFF reads back as -1. The other entries stay zero,
  // which means present.
  last[10] = 0xFF;
  harness_test::live_pads(9, pads);
  // Presence must follow the record and not the live pads. Port 0 is live but becomes absent, and
  // port 3 is not live but becomes present.
  qstl::harness::replay_end_pads(pads, last);
  EXPECT_EQ(pads[0].err, -1);  // from the last record
  EXPECT_EQ(pads[3].err, 0);
  EXPECT_EQ(pads[1].stickX, 0);
  qstl::harness::absent_pads(pads);
  for (const PadStatus& p : pads) EXPECT_EQ(p.err, -1);
}

// Shared base for the hook tests. Each test gets its own scratch directory for logs, and run() can
// be called several times in one test, for instance to record and then replay.
class TickInputHook : public HarnessTest {
 protected:
  // Runs a whole record or replay run quietly; returns the exit status.
  int run(const Config& c, std::uint32_t frames = 1000) {
    // State left by an earlier run in the same test has to go before the new configuration is
    // applied.
    clean();
    apply(c);
    testing::internal::CaptureStderr();
    const int status = harness_test::run_frames(frames);
    // Kept so that a failing assertion in the caller can print what the run reported.
    last_err_ = testing::internal::GetCapturedStderr();
    return status;
  }
  std::string path(const char* name) { return (dir_ / name).string(); }
  test_support::ScratchDir dir_{"harness-hook"};
  std::string last_err_;
};

TEST_F(TickInputHook, NotActiveOrNotOnLeavesThePadsAlone) {
  PadStatus pads[4], want[4];
  harness_test::live_pads(4, want);
  harness_test::pad_read(4, pads);  // no harness at all
  EXPECT_EQ(std::memcmp(pads, want, sizeof pads), 0);
  // Without an applied configuration the hook returns before it counts the call. The second half
  // of the test shows the other case, where the call is counted but the pads still pass through
  // unchanged.
  EXPECT_EQ(qstl::harness::run_state().hook_calls, 0u);

  clean();
  Config c;
  c.headless = true;  // active, not on
  apply(c);
  harness_test::pad_read(4, pads);
  EXPECT_EQ(std::memcmp(pads, want, sizeof pads), 0);
  EXPECT_EQ(qstl::harness::run_state().hook_calls, 1u);
  EXPECT_FALSE(qstl::harness::session_running());
}

TEST_F(TickInputHook, RecordRunWritesLivePadsWithEventZero) {
  Config c;
  c.record_path = path("a.qsnl");
  // The run is offered 1000 frames, so the exact file size below proves that it stopped after tick
  // 20 by itself.
  c.exit_after_given = true;
  c.exit_after = 20;
  c.seed_given = true;
  c.seed = 3;
  ASSERT_EQ(run(c), 0);
  const auto bytes = read_bytes(path("a.qsnl"));
  // The records start at byte 144 and take 48 bytes each: 144 + 20 * 48 = 1104. A missing or an
  // extra record changes the size.
  ASSERT_EQ(bytes.size(), 144u + 20u * 48u);
  for (std::uint32_t t = 0; t < 20; ++t) {
    PadStatus pads[4];
    harness_test::live_pads(t, pads);
    std::uint8_t want[48];
    // The expected record is packed from the live pads of the same frame, so a hook that recorded
    // one frame late would fail here.
    qstl::harness::pack_tick_record(pads, 0, want);
    EXPECT_EQ(std::memcmp(&bytes[144 + t * 48], want, 48), 0) << "tick " << t;
  }
}

TEST_F(TickInputHook, RecordReplayAndReRecordGiveIdenticalBytes) {
  Config c;
  c.record_path = path("a.qsnl");
  c.exit_after_given = true;
  c.exit_after = 50;
  c.seed_given = true;
  c.seed = 42;
  ASSERT_EQ(run(c), 0);

  // Neither a seed nor a tick limit is given. The replay has to take what it needs from the log
  // and end with it, or the new file would differ in content or length.
  Config r;
  r.replay_path = path("a.qsnl");
  r.record_path = path("b.qsnl");
  ASSERT_EQ(run(r), 0) << last_err_;
  // Whole files are compared, including the 144 bytes ahead of the records.
  EXPECT_EQ(read_bytes(path("a.qsnl")), read_bytes(path("b.qsnl")));

  r.replay_path = path("b.qsnl");
  r.record_path = path("c.qsnl");
  ASSERT_EQ(run(r), 0);
  // The third file is compared with the first one and not with its own source, so a small change
  // per generation cannot slip through.
  EXPECT_EQ(read_bytes(path("a.qsnl")), read_bytes(path("c.qsnl")));
}

TEST_F(TickInputHook, ReplayedEventIsServedAndReRecorded) {
  test_support::ReplayLogBuilder b;
  for (std::uint32_t t = 0; t < 6; ++t) b.add_record(test_support::sample_record(t));
  // Offset 11 of a record is the event byte of pad 0, the one place where a record carries its
  // event.
  b.records[2][11] = 3;  // captain 2 takes damage at tick 2
  harness_test::write_bytes(path("ev.qsnl"), b.build());
  Config c;
  c.replay_path = path("ev.qsnl");
  c.record_path = path("re.qsnl");
  apply(c);
  testing::internal::CaptureStderr();
  PadStatus pads[4];
  std::vector<int> events;
  for (std::uint32_t t = 0; t < 6; ++t) {
    harness_test::pad_read(t, pads);
    // The event belongs to the tick just served, so it has to be read after this pad read and
    // before the next one.
    events.push_back(qstl::harness::replay_event());
  }
  // Ends the run by hand, because this test drives the hook directly and not through run(). The
  // recorded file is read after this step.
  qstl::harness::finish_run();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(events, (std::vector<int>{0, 0, 3, 0, 0, 0}));
  const auto bytes = read_bytes(path("re.qsnl"));
  ASSERT_EQ(bytes.size(), 144u + 6u * 48u);
  // Record 2 begins at 144 + 96 = 240, which puts its event at byte 251.
  EXPECT_EQ(bytes[144 + 2 * 48 + 11], 3);
  EXPECT_EQ(std::memcmp(&bytes[144], b.records[0].data(), 48), 0);
}

TEST_F(TickInputHook, ReplayEndsWithReplayEndPadsAndOnTheThirdCall) {
  test_support::ReplayLogBuilder b;
  for (std::uint32_t t = 0; t < 4; ++t) b.add_record(test_support::sample_record(t));
  // 12 skips the entry of pad 0 and 10 is the error byte within an entry, so byte 22 marks port 1
  // absent.
  b.records[3][12 + 10] = 0xFF;  // port 1 absent in the last record
  harness_test::write_bytes(path("n.qsnl"), b.build());
  Config c;
  c.replay_path = path("n.qsnl");
  apply(c);
  testing::internal::CaptureStderr();
  PadStatus pads[4];
  for (std::uint32_t t = 0; t < 4; ++t) {
    harness_test::pad_read(t, pads);
    // Left uninitialised on purpose of the comparison: copy_record_pad has to write the whole
    // struct, as memcmp looks at its spare and extra bytes as well.
    PadStatus want;
    qstl::harness::copy_record_pad(b.records[t].data(), want);
    EXPECT_EQ(std::memcmp(&pads[0], &want, sizeof want), 0) << "tick " << t;
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(qstl::harness::current_tick(), 4u);
  // The run already asks to end once the last record is served, so a main loop that polls this can
  // stop before the hook has to force it.
  EXPECT_TRUE(qstl::harness::run_should_end());
  // Tick N: the last record's presence and no input, twice without ending.
  for (int call = 0; call < 2; ++call) {
    harness_test::pad_read(99, pads);
    EXPECT_EQ(pads[0].button, 0);
    EXPECT_EQ(pads[0].stickX, 0);
    EXPECT_EQ(pads[0].err, 0);
    EXPECT_EQ(pads[1].err, -1);
    EXPECT_EQ(qstl::harness::current_tick(), 4u);
  }
  // The two calls above used up the grace, and this third one ends the process. EXPECT_EXIT runs
  // it in a child, so the test itself goes on. The "^" requires the session end line to come first
  // in the child's output.
  EXPECT_EXIT(harness_test::pad_read(99, pads), testing::ExitedWithCode(0),
              "^qstl: net: session end ticks=4 lines=0 final=00000000\n");
}

TEST_F(TickInputHook, NonSimulatedSpansKeepTheTickAndNeutralisePads) {
  Config c;
  c.record_path = path("ns.qsnl");
  apply(c);
  testing::internal::CaptureStderr();
  PadStatus pads[4];
  harness_test::pad_read(0, pads);
  t2_net_nonsim_enter();
  // Spans nest: the depth counts the enters, and simulation resumes when the last one has been
  // left.
  t2_net_nonsim_enter();
  EXPECT_EQ(t2_net_nonsim_depth(), 2);
  // Inside the span the pads are neutral with their presence kept, and the tick stays at 1. The
  // read that follows the span becomes tick 2.
  harness_test::pad_read(1, pads);
  EXPECT_EQ(pads[0].button, 0);
  EXPECT_EQ(pads[0].err, 0);
  EXPECT_EQ(pads[2].err, -1);
  EXPECT_EQ(qstl::harness::current_tick(), 1u);
  EXPECT_EQ(qstl::harness::replay_event(), 0);
  t2_net_nonsim_leave();
  t2_net_nonsim_leave();
  harness_test::pad_read(2, pads);
  EXPECT_EQ(qstl::harness::current_tick(), 2u);
  // Three reads gave two records. Writing one for the read inside the span would shift the later
  // input by a tick on replay.
  EXPECT_EQ(qstl::harness::run_state().records_written, 2u);
  const std::string before = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  t2_net_nonsim_leave();
  // Two unmatched leaves give a single warning, and the depth stays at 0 instead of going
  // negative; otherwise the next enter would not open a span.
  t2_net_nonsim_leave();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "qstl: net: warning: t2_net_nonsim_leave without a matching enter; ignored\n");
  EXPECT_EQ(t2_net_nonsim_depth(), 0);
}

TEST_F(TickInputHook, StageRunsGetNeutralPadsUntilTheStageStarts) {
  Config c;
  c.vs_stage = 2;
  // The seed value itself is left at its default, which is the 0 in the session start line below.
  c.seed_given = true;
  apply(c);
  PadStatus pads[4];
  harness_test::pad_read(5, pads);
  EXPECT_EQ(pads[0].button, 0);
  EXPECT_EQ(pads[0].err, 0);
  // In a stage run the first pad read does not start the session, so input from menus and loading
  // takes no ticks.
  EXPECT_FALSE(qstl::harness::session_running());
  testing::internal::CaptureStderr();
  qstl::harness::start_session();  // the stage start
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "qstl: net: session start seed=0 start=vs order=update sim-k=3.60\n");
  harness_test::pad_read(5, pads);
  EXPECT_NE(pads[0].button, 0);  // live pads pass
  // The earlier read with the same frame number was not counted: ticks run from the stage start.
  EXPECT_EQ(qstl::harness::current_tick(), 1u);
}

// Runs the hook against a fake session held by the fixture. SetUp installs the fake first, then
// starts a recording session, so that the session finds it; the tests then drive single pad reads
// and look at what the fake was told.
class OnlineStep : public TickInputHook {
 protected:
  void SetUp() override {
    TickInputHook::SetUp();
    qstl::session::install(&online_);
    qstl::harness::set_hold_loop([](bool (*condition)(void*), void* argument) {
      ++hold_calls_;
      return condition(argument);
    });
    Config c;
    c.record_path = path("online.qsnl");
    apply(c);
    qstl::harness::force_active();
    // Swallows the output of the session start, so a capture made by a test holds just the lines
    // of its own ticks.
    testing::internal::CaptureStderr();
    qstl::harness::start_session();
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    // Puts back a loop that still tests once but no longer touches the counter.
    qstl::harness::set_hold_loop(
        [](bool (*condition)(void*), void* argument) { return condition(argument); });
    TickInputHook::TearDown();
  }
  FakeSession online_;
  // Static because the hold loop's lambda captures nothing and so cannot reach a member of the
  // fixture object. It keeps its value between tests.
  static inline int hold_calls_ = 0;
};

TEST_F(OnlineStep, ExchangesPort0AndFillsSeatsFromTheMask) {
  PadStatus pads[4];
  harness_test::pad_read(3, pads);
  EXPECT_EQ(online_.put_ticks, std::vector<std::uint32_t>{1});  // session ticks start at 1
  EXPECT_TRUE(online_.last_has_seat);
  PadStatus live[4];
  harness_test::live_pads(3, live);
  std::uint8_t entry[12];
  qstl::harness::pack_record_pad(live[0], 0, entry);
  // Eight bytes of the 12-byte entry are exchanged: buttons, sticks and triggers. The analog,
  // error and event bytes are not part of the input.
  EXPECT_EQ(std::memcmp(&online_.last_input, entry, 8), 0);
  // Even the local port shows what the session returned for the tick, not what was just read from
  // the live pad, so the machines simulate the same input.
  EXPECT_EQ(pads[0].button, 1);  // the fake's input for tick 1
  EXPECT_EQ(pads[1].button, 0x0101);
  EXPECT_EQ(pads[0].err, 0);
  EXPECT_EQ(pads[2].err, -1);
  EXPECT_EQ(pads[0].triggerL, 0x80);
  EXPECT_EQ(online_.advanced, std::vector<std::uint32_t>{1});
  EXPECT_EQ(qstl::harness::run_state().records_written, 1u);
}

TEST_F(OnlineStep, InputsThatNeverComeGiveAbsentPadsWithoutAdvancing) {
  // Nothing is ready beyond tick 0, so the input for tick 1 never comes and the hold has to give
  // up.
  online_.ready_through = 0;
  online_.halt = true;
  online_.command_line = true;
  PadStatus pads[4];
  // Reset here because the counter outlives single tests and SetUp may have added to it.
  hold_calls_ = 0;
  harness_test::pad_read(3, pads);
  EXPECT_EQ(hold_calls_, 1);
  for (const PadStatus& p : pads) EXPECT_EQ(p.err, -1);
  // A tick without input must not count. Advancing here would take this machine past a tick it
  // never simulated with agreed input.
  EXPECT_EQ(qstl::harness::current_tick(), 0u);
  EXPECT_TRUE(online_.advanced.empty());
}

TEST_F(OnlineStep, LeaveAndDesyncTests) {
  qstl::harness::run_state().net_test.leave_tick = 2;
  qstl::harness::run_state().net_test.desync_tick = 1;
  PadStatus pads[4];
  // Taken before the first tick. The exact match below shows that the hook flips the lowest bit
  // and draws nothing else from the simulation stream.
  const std::uint32_t state = qstl::rng::get_sim_state();
  testing::internal::CaptureStderr();
  harness_test::pad_read(0, pads);
  EXPECT_EQ(qstl::rng::get_sim_state(), state ^ 1u);
  harness_test::pad_read(1, pads);
  // Frame 1 was tick 2, after which the machine leaves. This third read finds no session to
  // exchange with, so the pads are absent and the tick stays at 2.
  harness_test::pad_read(2, pads);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "qstl: net: test: SIM RNG perturbed at tick 1\nqstl: net: test: leaving after tick 2\n");
  EXPECT_EQ(online_.left, 1);
  EXPECT_EQ(qstl::harness::current_tick(), 2u);
  for (const PadStatus& p : pads) EXPECT_EQ(p.err, -1);
  EXPECT_TRUE(qstl::harness::run_should_end() == false);  // not a command-line session
  // With nothing else changed, the flag alone decides whether leaving the session also ends the
  // run.
  online_.command_line = true;
  EXPECT_TRUE(qstl::harness::run_should_end());
}

TEST_F(OnlineStep, HangTestLines) {
  qstl::harness::run_state().net_test.hang_tick = 1;
  // A hang of 0 ms walks the whole path, including both lines, without delaying the test.
  qstl::harness::run_state().net_test.hang_ms = 0;
  PadStatus pads[4];
  testing::internal::CaptureStderr();
  harness_test::pad_read(0, pads);
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "qstl: net: test: game thread hangs for 0 ms after tick 1\nqstl: net: test: game thread goes on\n");
}

TEST_F(TickInputHook, SlewTestSetsTheRetraceOffsetAtTickOne) {
  Config c;
  c.record_path = path("slew.qsnl");
  apply(c);
  qstl::harness::run_state().net_test.slew_ns = 2'500'000;
  PadStatus pads[4];
  testing::internal::CaptureStderr();
  harness_test::pad_read(0, pads);
  harness_test::pad_read(1, pads);
  const std::string err = testing::internal::GetCapturedStderr();
  // Searches for the line instead of comparing the whole capture, which may also hold lines about
  // the session.
  EXPECT_NE(err.find("qstl: net: test slew set ns=2500000 at tick 1\n"), std::string::npos) << err;
  EXPECT_EQ(qstl::os::get_retrace_slew(), 2'500'000);
  // The offset is kept outside the harness state, so it is set back by hand. The checks above are
  // EXPECTs, which do not return early, so this line runs even when they fail.
  qstl::os::set_retrace_slew(0);
}

TEST_F(OnlineStep, NonSimLeaveRealignsTheMachines) {
  t2_net_nonsim_enter();
  PadStatus pads[4];
  harness_test::pad_read(0, pads);
  // No input is offered to the session during the span, since no tick takes place.
  EXPECT_TRUE(online_.put_ticks.empty());
  t2_net_nonsim_leave();
  // The list covers what happened since SetUp installed the fake. Both entries are 0 because no
  // tick was simulated before or during the span.
  EXPECT_EQ(online_.barriers, (std::vector<std::uint32_t>{0, 0}));
}

}  // namespace
