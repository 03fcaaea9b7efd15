// The online session: the answers without a session, a test-bots session
// on its network worker played by a fake game thread, the failure path,
// the per-frame poll's checks and the leave.
#include "qstl/net/online_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mods/mods_testing.h"
#include "qstl/dvd/dvd.h"
#include "qstl/mods/loader.h"
#include "qstl/mods/options.h"
#include "qstl/mods/overlay_file.h"
#include "qstl/online.h"
#include "qstl/session/game_thread.h"
#include "qstl/session/host.h"
#include "qstl/session/build_identity.h"
#include "session/harness_testing.h"
#include "support/disc_image_builder.h"
#include "support/mod_tree_writer.h"
#include "support/scratch_dir.h"

namespace qstl::session {
namespace {

using namespace std::chrono_literals;

// The game side's clock: real time, a retrace clock that restarts at once.
class TestGameHooks final : public GameHooks {
 public:
  std::int64_t now() override { return now_ns(); }
  // Hands out 1, 2, 3 and so on, whatever time is asked for, so no two rebases return the same
  // count.
  std::uint32_t rebase_clock(std::int64_t) override { return ++retrace_; }
  // Returns at once, so nothing here paces the test's thread; frames_until does that with its
  // sleeps.
  void hold_until(std::uint32_t) override {}
  std::int64_t retrace_time(std::uint32_t) override { return now_ns(); }
  std::int64_t next_retrace_time() override { return now_ns(); }
  std::int64_t late_sample_delay() override { return 0; }
  void log(const std::string&) override {}

 private:
  std::uint32_t retrace_ = 0;
};

// Lines of every thread, kept under a lock.
struct Lines {
  // Guards lines, which env.log fills from whichever thread logs while the test's thread reads.
  std::mutex mutex;
  std::vector<std::string> lines;
  void add(const std::string& line) {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  }
  // rfind with position 0 can match at the start of the line alone, so this is a starts-with test
  // that does not search the rest of the line.
  bool has_prefix(const std::string& prefix) {
    std::lock_guard lock(mutex);
    for (const std::string& l : lines) {
      if (l.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
  // Returns a copy of the earliest match, since another thread may grow the vector once the lock
  // is released. No match gives an empty text, so a comparison with a full line fails plainly.
  std::string find(const std::string& prefix) {
    std::lock_guard lock(mutex);
    for (const std::string& l : lines) {
      if (l.rfind(prefix, 0) == 0) return l;
    }
    return "";
  }
  // Used where a line must appear exactly once or not at all; has_prefix would not notice a
  // repeat.
  int count(const std::string& prefix) {
    std::lock_guard lock(mutex);
    int n = 0;
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

// The session, the default env, online_config and the booted flag belong to the process, not to a
// test, so SetUp and TearDown put them back. The env's callbacks write to and read from the
// fixture's fields, bots_session starts a session with that env, and frames_until plays the game
// thread for it.
class OnlineSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // The desync report lists the checksum lines the harness kept, which an
    // earlier test of the run may have left.
    qstl::harness::testing::reset();
    online_config() = OnlineConfig{};
    // The env keeps a pointer to a fixture member, so a session using it has to be gone before the
    // fixture is.
    env.game_hooks = &hooks;
    env.log = [this](const std::string& line) { lines.add(line); };
    env.synced_settings = [] { return std::string("{}"); };
    // The callbacks capture the fixture and read its fields when called. A test can therefore
    // change settings_apply, tick or live after the session was made and still change the answers.
    env.apply_settings = [this](const std::string&) { return settings_apply; };
    env.release_settings = [this] { ++releases; };
    env.match_starting = [this] { ++starts; };
    env.current_tick = [this] { return tick; };
    env.live_content = [this] { return live; };
    // The digest matches live, but the text pack@1 comes from this callback alone. A report that
    // says pack@1 therefore shows that the planned content was announced, not the live one.
    env.planned_content = [](std::array<std::uint8_t, 32>& digest, std::string& text) {
      digest.fill(0x5A);
      text = "pack@1";
    };
    // The live content equals the planned one unless a test says otherwise.
    live.fill(0x5A);
  }
  void TearDown() override {
    if (HasFailure()) {
      // The lock ends with this block. Kept through the set_current_session call below, it would
      // block a thread that logs while the session closes.
      std::lock_guard lock(lines.mutex);
      for (const std::string& l : lines.lines) std::printf("  line: %s\n", l.c_str());
    }
    // Dropped while hooks, lines and the counters still exist, because the session's env refers to
    // them.
    set_current_session(nullptr);
    set_default_env({});
    reset_game_booted();
    qstl::harness::testing::reset();
  }

  // Makes a hosting session with the given number of bots and starts it on its worker. A failed
  // start is recorded as a test failure but does not stop the test. The reference is for use until
  // the current session is next replaced or cleared.
  Session& bots_session(int bots = 1) {
    OnlineConfig c;
    c.host = true;
    c.test_bots = bots;
    set_current_session(make_session(role_bots, c, "", "Hosty", false, env));
    std::string error;
    EXPECT_TRUE(current_session()->start(error)) << error;
    return *current_session();
  }

  // Polls like the end-of-frame hook until `done` holds or `limit` passed.
  template <typename Done>
  bool frames_until(Done done, std::chrono::milliseconds limit = 10s) {
    // The steady clock keeps the limit right when the system time is changed during the run.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      // poll(true) also marks the game as booted, so a test that needs the time before the boot
      // calls poll(false) itself. The condition is checked after the poll: even one that already
      // holds costs one frame.
      qstl::session::poll(true);
      if (done()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  TestGameHooks hooks;
  SessionEnv env;
  Lines lines;
  bool settings_apply = true;
  // Counts the release_settings calls, to show that the settings are given back once and not
  // twice.
  int releases = 0;
  int starts = 0;
  // Answers current_tick. A test that plays ticks uses this field as its loop variable so that the
  // session sees the same tick.
  std::uint32_t tick = 0;
  std::array<std::uint8_t, 32> live{};
};

TEST_F(OnlineSession, WithoutASessionEveryCallAnswersNothing) {
  ASSERT_EQ(current_session(), nullptr);
  EXPECT_FALSE(exists());
  EXPECT_FALSE(match_started());
  // halted answers true for want of a session, yet crashed stays false and the exit code 0, so a
  // game without a session does not look like a failed one.
  EXPECT_TRUE(halted(5));
  EXPECT_FALSE(inputs_ready(5));
  EXPECT_EQ(local_seat(), -1);
  EXPECT_EQ(code_text(), "local");
  EXPECT_EQ(match_config(), MatchConfig{});
  EXPECT_FALSE(crashed());
  EXPECT_EQ(exit_code(), 0);
  EXPECT_EQ(take_inputs(1).mask, 0);
  const online::Snapshot s = online::snapshot();
  EXPECT_EQ(s.phase, 0);
  EXPECT_EQ(s.seats, 2);
  EXPECT_TRUE(s.members.empty());
  EXPECT_FALSE(online::wait_info().waiting);
  EXPECT_TRUE(online::take_notices().empty());
  EXPECT_FALSE(online::active());
  EXPECT_FALSE(online::match_active());
  // Nothing is expected of these three beyond returning when there is no session to act on.
  online::set_ready(true);
  online::kick(3);
  online::leave();
  // The tick limit works without a session and is not reset by TearDown, so the test sets it back
  // to 0 itself.
  set_tick_limit(40);
  EXPECT_EQ(tick_limit(), 40u);
  set_tick_limit(0);
}

TEST_F(OnlineSession, BotsPlayAMatchAndTheFinishedHostEndsIt) {
  Session& s = bots_session(1);
  ASSERT_TRUE(frames_until([&] { return match_started(); })) << "the match did not start";
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(local_seat(), 0);
  EXPECT_EQ(code_text(), "local");
  EXPECT_TRUE(lines.has_prefix("online start mode=battle stage=0 seats=2 seat=0 code=local seed="));
  EXPECT_TRUE(lines.has_prefix("peer 1 connected link=direct remote=mem:bot1"));
  harness_started();
  // The barrier at tick 0 has to be released before the first input: the test waits until the link
  // is ready for tick 1 and only then starts the loop.
  barrier(0);
  ASSERT_TRUE(frames_until([&] { return s.game_link().ready(1); })) << "the barrier was not released";
  // The loop runs on the fixture's tick, which current_tick reads. Each round puts the local
  // input, reports the tick as advanced and then polls until the bot's input has arrived too.
  for (tick = 1; tick <= 300; ++tick) {
    PadRecord pad;
    // The buttons differ from tick to tick, so the 300 records are not all alike.
    pad.buttons = static_cast<std::uint16_t>(tick);
    put_input(tick, now_ns(), 0, true, pad);
    tick_advanced(tick);
    ASSERT_TRUE(frames_until([&] { return inputs_ready(tick); })) << "tick " << tick;
    const TickInputs in = take_inputs(tick);
    // One bit per seat: the host's seat 0 gives 1 and the bot's seat 1 gives 2, so 3 means both
    // inputs are present.
    EXPECT_EQ(in.mask, 3) << tick;
  }
  // Read before end_of_run, while the match is still running.
  EXPECT_EQ(online::snapshot().phase, 4);
  const online::Snapshot room = online::snapshot();
  ASSERT_EQ(room.members.size(), 2u);
  EXPECT_TRUE(room.members[0].is_host);
  EXPECT_EQ(room.members[1].name, "Bot 1");
  EXPECT_EQ(room.members[1].link, 1);
  EXPECT_EQ(room.local_role, 1);
  EXPECT_EQ(room.code, "local");

  end_of_run(true, 300);
  EXPECT_EQ(lines.count("the match is over"), 0) << "the wait for the guests is not reported";
  // Counted and not just looked for, since a second end line would be wrong too.
  EXPECT_EQ(lines.count("session end reason="), 1);
  const std::string summary = lines.find("summary ticks=");
  // The host has no phase figures of its own, so the three fields hold -1 and not 0, which would
  // read as a measurement.
  EXPECT_NE(summary.find("phase_p50_us=-1 phase_p99_us=-1 phase_max_us=-1"), std::string::npos) << summary;
  EXPECT_NE(summary.find(" link=host"), std::string::npos) << summary;
  EXPECT_EQ(releases, 1);
  // end_of_run comes back with the worker already finished; no further frames are polled for it.
  EXPECT_TRUE(s.worker_exited());
}

// Kind 2 (host_left) gives way to kind 7, and the kind 5 after that changes nothing. So the record
// moves from 2 to 7 and stays there, and the exit code goes from 8 to 9.
TEST_F(OnlineSession, EndWithRecordsOnceUnlessTheHostLeft) {
  Session& s = bots_session(1);
  ASSERT_TRUE(frames_until([&] { return online::snapshot().phase == 2; }));
  // The three ends come one after the other on the worker before the game
  // side runs a frame that could take the first one alone.
  std::atomic<bool> posted{false};
  // One closure runs all three calls in a row on the worker. It sets posted from that thread,
  // which is why the flag is atomic.
  s.post([&] {
    s.end_with(2, "host_left", "The host closed the lobby.", 8);
    s.end_with(7, "transport", "no socket", 9);
    s.end_with(5, "connect_timeout", "Couldn't connect to the host.", 9);
    posted = true;
  });
  // Waits about five seconds at most, and without polling: a frame run here could take an end too
  // early.
  for (int i = 0; i < 5000 && !posted; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(posted);
  ASSERT_TRUE(frames_until([&] { return ended(); }));
  EXPECT_EQ(exit_code(), 9);
  EXPECT_TRUE(lines.has_prefix("lobby failed error=transport msg=no socket"));
  {
    // The end record is shared with the worker, so it is read under its lock, and the block gives
    // the lock up before frames are polled again. The exit code alone cannot tell kind 7 from kind
    // 5, as both were posted with 9; the kind and the message can.
    std::lock_guard lock(s.shared().lock);
    EXPECT_EQ(s.shared().end.code, 7);
    EXPECT_EQ(s.shared().end.message, "no socket");
    EXPECT_EQ(s.shared().end.key, "error");
  }
  ASSERT_TRUE(frames_until([&] { return online::snapshot().phase == 5; }));
  EXPECT_EQ(online::snapshot().end_message, "no socket");
  EXPECT_EQ(online::snapshot().end_kind, 7u);
  // An end before the match writes no end line until the shutdown.
  EXPECT_EQ(lines.count("session end reason="), 0);
  end_of_run(false, 0);
  // The shutdown writes the one end line. There is no summary line, because no match was started.
  EXPECT_EQ(lines.find("session end reason="), "session end reason=error");
  EXPECT_FALSE(lines.has_prefix("summary "));
}

// A failure path's exit code (9 after a lobby failure) stays the code of
// the run when a desync is recorded as the match's end after it.
TEST_F(OnlineSession, ALobbyFailuresCodeOutlastsADesyncRecordedAfterIt) {
  test_support::ScratchDir scratch{"desync-after-failure"};
  // The last path part adds a closing separator. The report's file name is appended to this text
  // as it stands, so without the separator it would run into the folder's name.
  env.report_folder = (scratch.path() / "net" / "reports" / "").string();
  Session& s = bots_session(1);
  ASSERT_TRUE(frames_until([&] { return match_started(); }));
  std::atomic<bool> posted{false};
  s.post([&] {
    s.end_with(7, "transport", "no socket", 9);
    {
      // Changes the record directly and leaves the exit code from end_with alone. Kind 4 would
      // give 7 by itself, so the 9 expected below shows that the earlier code was kept.
      std::lock_guard lock(s.shared().lock);
      s.shared().end.code = 4;
      s.shared().end.tick = 90;
      s.shared().end.seat = 1;
    }
    posted = true;
  });
  for (int i = 0; i < 5000 && !posted; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(posted);
  ASSERT_TRUE(frames_until([&] { return ended(); }));
  EXPECT_EQ(exit_code(), 9);
  // The failure path shows its own end first; the session's end then
  // shows the desync.
  EXPECT_TRUE(frames_until([&] { return online::snapshot().phase == 5 && online::snapshot().end_kind == 4u; }));
  EXPECT_TRUE(lines.has_prefix("desync at tick 90 (slot 1:"));
  EXPECT_EQ(lines.find("session end reason="), "session end reason=desync");
}

TEST_F(OnlineSession, ACommandLineSessionWaitsForTheBoot) {
  OnlineConfig c;
  c.host = true;
  c.test_bots = 1;
  // The true before env marks the session as one from the command line; bots_session passes false
  // there.
  set_current_session(make_session(role_bots, c, "", "Hosty", true, env));
  std::string error;
  ASSERT_TRUE(current_session()->start(error)) << error;
  qstl::session::poll(false);
  // Gives the worker time to announce something. Checked at once, a revision of 0 would prove
  // little.
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(online::snapshot().revision, 0u) << "nothing is announced before the boot";
  EXPECT_FALSE(game_booted());
  // frames_until polls with true, and that is the boot the session has been waiting for.
  ASSERT_TRUE(frames_until([&] { return online::snapshot().phase == 2; }));
  EXPECT_TRUE(game_booted());
}

TEST_F(OnlineSession, TheContentAfterTheBootIsCheckedOnce) {
  // A windows session made before the boot announces the planned content;
  // an equal live digest changes nothing, a different one ends the session
  // with kind 6 and exit 8.
  live.fill(0x5A);
  Session& same = bots_session(1);
  ASSERT_TRUE(frames_until([&] { return online::snapshot().phase == 2; }));
  // Gives a late content check the time to show up before the test claims that nothing happened.
  std::this_thread::sleep_for(20ms);
  qstl::session::poll(true);
  EXPECT_FALSE(same.leaving());
  EXPECT_FALSE(lines.has_prefix("content after the boot"));

  set_current_session(nullptr);
  // The first session's frames marked the game as booted. Without this reset the second session
  // would start in a booted game and announce its live content, which cannot differ from itself.
  reset_game_booted();
  // Planned is still 0x5A in every byte, so the digests now differ.
  live.fill(0xEE);
  Session& s = bots_session(1);
  // The start menu's polls: the worker announces the planned content.
  const auto until = std::chrono::steady_clock::now() + 5s;
  // Polls with false so that the game stays unbooted until the lobby is open; the frames after the
  // loop then play the boot and set off the check.
  while (s.status_copy().phase != 2 && std::chrono::steady_clock::now() < until) {
    qstl::session::poll(false);
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(frames_until([&] { return ended(); }));
  // Many frames may follow the boot, but the difference is reported once.
  EXPECT_EQ(lines.count("content after the boot differs from the one sent in the handshake; leaving"), 1);
  EXPECT_EQ(exit_code(), 8);
  EXPECT_TRUE(s.leaving());
  std::lock_guard lock(s.shared().lock);
  EXPECT_EQ(s.shared().end.message, "The mods that loaded differ from the ones this game was joined with.");
}

// A session started from the windows before the boot sends the digest of
// the mods the game is going to load, planned from the real mods folder:
// when the game then loads those mods the digests agree; when the folder
// changed in between, the session leaves.
TEST_F(OnlineSession, ThePlannedContentIsTheDigestOfTheModsTheGameLoads) {
  test_support::ScratchDir scratch{"planned-content"};
  struct Cleanup {
    // A destructor, so that it also runs when an ASSERT leaves the test early. The struct is
    // declared after scratch and destroyed before it, which closes the disc image while the folder
    // that holds it is still there.
    ~Cleanup() {
      qstl::mods::install_overlay_callbacks();
      vesper_dvd_overlay_files(nullptr, 0, nullptr);
      qstl::dvd::close_image();
      qstl::mods::testing::reset_loader();
    }
  } cleanup;
  test_support::DiscImageBuilder disc;
  disc.game_code("ZTKE99").title("Tufflet 2");
  disc.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
  test_support::write_file((scratch.path() / "disc.iso").string(), disc.build());
  ASSERT_TRUE(qstl::dvd::open_image((scratch.path() / "disc.iso").c_str()));
  const std::filesystem::path mods = scratch.path() / "mods";
  test_support::write_mod(mods / "a", "a", "1.0.0", {{"files/a.txt", "first"}});
  test_support::write_mod(mods / "b", "b", "2.0.0", {{"files/b.txt", "second"}});
  test_support::write_load_order(mods, {"a", "b"});
  // parse_options takes writable char pointers, so the argument lives in a string of its own that
  // outlasts both rounds.
  std::string arg = "--mods-dir=" + mods.string();
  char* argv[] = {const_cast<char*>("quistal"), arg.data(), nullptr};
  // With both callbacks empty the session works out the digests from the real mods folder and the
  // loaded mods, not from the fixture's fixed bytes.
  env.planned_content = nullptr;
  env.live_content = nullptr;

  for (bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "a mod changed after the plan" : "the planned mods");
    // Drops the mods and options of the round before, so that this round plans and loads from the
    // start.
    qstl::mods::testing::reset_loader();
    qstl::mods::parse_options(2, argv);
    // Leaves this round with its own lines, so the count of 1 below cannot include one from
    // earlier.
    lines.lines.clear();
    Session& s = bots_session(1);
    // The start menu's polls: the worker sends the planned content to the
    // bots, which compare it with their own.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (s.status_copy().phase != 2 && std::chrono::steady_clock::now() < until) {
      qstl::session::poll(false);
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(s.status_copy().phase, 2);
    // Comes after the plan was announced and before load reads the folder. That order makes the
    // loaded mods differ from the announced ones.
    if (changed) test_support::write_mod(mods / "b", "b", "2.0.1", {{"files/b.txt", "second, changed"}});
    ::testing::internal::CaptureStderr();
    const int loaded = qstl::mods::load();
    const std::string load_lines = ::testing::internal::GetCapturedStderr();
    // Two mods load in both rounds, so the number of mods cannot give the change away; the digest
    // has to.
    ASSERT_EQ(loaded, 2) << load_lines;
    if (changed) {
      ASSERT_TRUE(frames_until([&] { return ended(); }));
      EXPECT_EQ(lines.count("content after the boot differs from the one sent in the handshake; leaving"), 1);
    } else {
      // An absence is being tested, so there is no condition to wait for; the test runs a fixed 20
      // frames and then looks.
      for (int i = 0; i < 20; ++i) {
        qstl::session::poll(true);
        std::this_thread::sleep_for(1ms);
      }
      EXPECT_FALSE(s.leaving());
      EXPECT_FALSE(lines.has_prefix("content after the boot"));
    }
    set_current_session(nullptr);
    reset_game_booted();
  }
}

TEST_F(OnlineSession, LeavingFromTheWindowsPostsOneLeaveAndIsReaped) {
  Session& s = bots_session(1);
  ASSERT_TRUE(frames_until([&] { return online::snapshot().phase == 2; }));
  leave(1);
  leave(2);
  // One command and not two: the second leave finds the session already leaving and adds nothing.
  EXPECT_EQ(s.shared().commands.unread(), 1u);
  EXPECT_TRUE(s.leaving());
  EXPECT_FALSE(online::active()) << "a leaving session is not live";
  online::leave();
  // Closes the session without the test polling a frame, and clears the current session as well.
  online::wait_closed(1000);
  EXPECT_EQ(current_session(), nullptr);
}

TEST_F(OnlineSession, SettingsThatCannotBeAppliedEndTheMatch) {
  // Set before the session starts, so that its first attempt to apply the settings fails.
  settings_apply = false;
  Session& s = bots_session(1);
  ASSERT_TRUE(frames_until([&] { return ended(); }));
  EXPECT_TRUE(lines.has_prefix("the host's Synced settings could not be applied; leaving"));
  EXPECT_EQ(exit_code(), 8);
  EXPECT_EQ(lines.find("session end reason="), "session end reason=error");
  // The session is leaving: the windows see no session. Its own status
  // keeps the message when the host side's leave records its own end.
  EXPECT_EQ(online::snapshot().phase, 0);
  // Asks the session itself, because online::snapshot answers as if there were no session once it
  // is leaving.
  ASSERT_TRUE(frames_until([&] { return s.status_copy().phase == 5; }, 2s));
  EXPECT_EQ(s.status_copy().end_message, "This game's settings differ from the host's.");
  // The failed settings stop the start before match_starting is called.
  EXPECT_EQ(starts, 0);
}

TEST_F(OnlineSession, TheDesyncReportAndTheClosingLines) {
  test_support::ScratchDir scratch{"desync-report"};
  env.report_folder = (scratch.path() / "net" / "reports" / "").string();
  // A session made in a booted game: the frame loop marked the boot before,
  // without a session.
  qstl::session::poll(true);
  ASSERT_TRUE(game_booted());
  Session& s = bots_session(1);
  ASSERT_TRUE(frames_until([&] { return match_started(); }));
  EndRecord end;
  end.code = 4;
  end.tick = 90;
  // Not one of the two seats, 0 and 1; the report prints the number as it was given.
  end.seat = 255;
  end.host_total = 0x1234abcd;
  end.peer_total = 0xbeef;
  // The text comes from another machine. A newline in it is written as the characters \x0a, so the
  // words after it cannot pass for a line of the report.
  end.host_line = "C 90 host\nforged";
  end.peer_lines = {"L 90 a", "L 90 b\x01"};
  std::string path;
  // The report is written straight from this local record. The session's own end stays unset,
  // which is why the shutdown below gives the reason left and not desync.
  s.write_desync_report(end, path);
  EXPECT_EQ(path, env.report_folder + "desync-local-t90.txt");
  std::ifstream in(path);
  std::vector<std::string> got;
  for (std::string line; std::getline(in, line);) got.push_back(line);
  // The build hash, and further down the seed, tickOrder and synced, vary between builds or runs,
  // so the expected text takes them from the program and not from constants.
  std::array<std::uint8_t, 32> build{};
  build_identity(build);
  const MatchConfig m = match_config();
  // Totals are padded to eight hex digits, so 0xbeef becomes 0000beef. The config line lists four
  // members whatever the number of seats: slotMask 3 stands for seats 0 and 1, and the other two
  // print as 4294967295, the largest 32-bit value.
  const std::vector<std::string> want = {
      "qstl desync report",
      "session local  tick 90  seat 0  (slot reported: 255)",
      "seed " + std::to_string(m.seed),
      "host total 1234abcd  peer total 0000beef",
      "build hash " + hex_text(build),
      "content hash " + hex_text(live),
      "mods none",
      format_text("config mode=battle stage=0 seats=2 slotMask=3 members=0,1,4294967295,4294967295 handicap=0,0 "
                  "tickOrder=%u simK=3.60 interval=30 synced=%08x",
                  unsigned{m.tickOrder}, m.synced),
      "recording -",
      "host line for tick 90: C 90 host\\x0aforged",
      "peer line: L 90 a",
      "peer line: L 90 b\\x01",
      "this machine's last checksum lines:",
  };
  // Nothing follows the last heading, since SetUp emptied the harness and this test plays no
  // ticks.
  EXPECT_EQ(got, want);

  // No ticks: the rate is 0.00; the host's phase fields are -1.
  end_of_run(false, 0);
  const std::string summary = lines.find("summary ");
  // Compares the start of the line only; what comes after d=0: is left open.
  EXPECT_EQ(summary.rfind("summary ticks=0 stalled=0 rate=0.00 max_ms=0.0 barriers=0 barrier_ms=0.0 "
                          "phase_p50_us=-1 phase_p99_us=-1 phase_max_us=-1 d=0:",
                          0),
            0u)
      << summary;
  EXPECT_EQ(lines.find("session end reason="), "session end reason=left");
  // The worker has already been stopped by end_of_run. Stopping it again, with or without a wait,
  // must not write a second summary.
  s.stop_worker(0);
  s.stop_worker(150'000'000);
  EXPECT_EQ(lines.count("summary "), 1);
}

// What a session announces follows the game as it was when the session
// started, however soon the first booted frame comes after.
TEST_F(OnlineSession, ASessionAnnouncesTheContentOfTheGameAsItWasWhenItStarted) {
  test_support::ScratchDir scratch{"announced-content"};
  env.report_folder = (scratch.path() / "reports" / "").string();
  for (bool booted : {true, false}) {
    SCOPED_TRACE(booted ? "made in a booted game" : "made before the boot");
    // One booted frame before the session exists. In the other round the first booted frame comes
    // right after the start, from frames_until, and must not change what is announced.
    if (booted) qstl::session::poll(true);
    Session& s = bots_session(1);
    ASSERT_TRUE(frames_until([&] { return match_started(); }));
    EndRecord end;
    end.tick = 5;
    std::string path;
    s.write_desync_report(end, path);
    std::ifstream in(path);
    std::string mods;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("mods ", 0) == 0) mods = line;
    }
    EXPECT_EQ(mods, booted ? "mods none" : "mods pack@1");
    EXPECT_FALSE(s.leaving()) << "the planned content equals the live one";
    set_current_session(nullptr);
    reset_game_booted();
    // Both rounds write a report for tick 5 under the same name; removing the folder keeps the
    // second round from reading the first one's report.
    std::filesystem::remove_all(scratch.path() / "reports");
  }
}

TEST_F(OnlineSession, AReportThatCannotBeWrittenSaysSo) {
  test_support::ScratchDir scratch{"desync-report-blocked"};
  // A plain file stands where the report path needs a folder, so the folder cannot be created
  // under it.
  std::ofstream(scratch.path() / "file") << "x";
  env.report_folder = (scratch.path() / "file" / "reports" / "").string();
  Session& s = bots_session(1);
  EndRecord end;
  end.tick = 7;
  std::string path;
  s.write_desync_report(end, path);
  // The path is still filled in, with the failure added to it, so whoever shows it also shows that
  // there is no report.
  EXPECT_EQ(path, env.report_folder + "desync-local-t7.txt (could not be written)");
}

// A lobby client that stays connecting: nothing ever answers.
class SilentLobby final : public net::LobbyClient {
 public:
  void create_session(const std::string&, int) override {}
  void join_session(const std::string&, const std::string&, bool) override {}
  void signal(std::uint32_t, const std::string&, const std::string&) override {}
  void kick(std::uint32_t, bool) override {}
  void leave() override {}
  // Adds no events, and connected answers false, so a session that uses this client stays in phase
  // 1.
  void poll(std::vector<net::LobbyEvent>&) override {}
  bool connected() override { return false; }
};

TEST_F(OnlineSession, CreateAndJoinFromTheWindows) {
  std::string error;
  qstl::online::set_defaults("", "Dee");
  // The code is checked before the server: neither is usable here, and the error is about the
  // code. The valid code further down gets as far as the server check.
  EXPECT_FALSE(online::join("ABCD-EFGU", false, "", error));
  EXPECT_EQ(error, "That code isn't valid. Codes look like ABCD-EFGH.");
  EXPECT_FALSE(online::create(online::Config{}, "", error));
  EXPECT_EQ(error, "No lobby server is set. Choose one in Settings \u203a Online.");
  EXPECT_FALSE(online::join("ABCD-EFGH", false, "", error));
  EXPECT_EQ(error, "No lobby server is set. Choose one in Settings \u203a Online.");

  // A server URL the client refuses leaves no session.
  qstl::online::set_defaults("ftp://lobby.example", "Dee");
  EXPECT_FALSE(online::create(online::Config{}, "", error));
  EXPECT_EQ(error, "The server URL must start with https:// (or http:// for a server on this computer).");
  EXPECT_EQ(current_session(), nullptr);
  EXPECT_FALSE(online::active());

  SessionEnv windows = env;
  windows.make_lobby = [](const net::LobbyOptions&, std::string&) { return std::make_unique<SilentLobby>(); };
  // online::create takes no env, so the silent lobby reaches it through the default one, which
  // TearDown clears.
  set_default_env(windows);
  qstl::online::set_defaults("https://lobby.example", "Dee");
  online::Config config;
  config.mode = 1;
  config.stage = 3;
  ASSERT_TRUE(online::create(config, "pw", error)) << error;
  ASSERT_NE(current_session(), nullptr);
  EXPECT_EQ(current_session()->role(), role_host);
  EXPECT_EQ(current_session()->config().mode, 1);
  EXPECT_EQ(current_session()->config().password, "pw");
  ASSERT_TRUE(frames_until([&] { return online::snapshot().phase == 1; }));
  EXPECT_EQ(online::snapshot().status_text, "Connecting to the lobby server\u2026");
  EXPECT_TRUE(online::active());
  EXPECT_FALSE(online::create(config, "", error));
  EXPECT_EQ(error, "Leave the current game first.");
  // A leaving session no longer refuses: a join replaces it.
  current_session()->ui_leave();
  // The code may be typed in lower case and with a space; the session keeps it as ABCDEFGH.
  ASSERT_TRUE(online::join("abcd efgh", true, "", error)) << error;
  EXPECT_EQ(current_session()->role(), role_join);
  EXPECT_EQ(current_session()->config().join_code, "ABCDEFGH");
  EXPECT_TRUE(current_session()->config().spectate);
  online::leave();
  online::wait_closed(1000);
  EXPECT_EQ(current_session(), nullptr);
  // TearDown does not reset these defaults, so a later test would otherwise find them.
  qstl::online::set_defaults("", "");
}

TEST(OnlineTexts, CodesFailuresAndExitCodes) {
  // Eight characters are split as four and four. A text already split, or one of another length
  // such as local, comes back as it was.
  EXPECT_EQ(format_lobby_code("ABCDEFGH"), "ABCD-EFGH");
  EXPECT_EQ(format_lobby_code("ABCD-EFGH"), "ABCD-EFGH");
  EXPECT_EQ(format_lobby_code("local"), "local");
  // Failure codes are matched exactly, case included, so FULL gets the general text that
  // unexpected answers get.
  const std::pair<const char*, const char*> texts[] = {
      {"full", "That game is full."},
      {"version", "The lobby server needs another version of qstl."},
      {"not_found", "No game uses that code."},
      {"unreachable", "Couldn't reach the lobby server."},
      {"bad_password", "This lobby has a password."},
      {"rate_limited", "Too many tries. Wait a minute and try again."},
      {"bad_request", "The lobby server sent something unexpected."},
      {"protocol", "The lobby server sent something unexpected."},
      {"FULL", "The lobby server sent something unexpected."},
  };
  for (const auto& [code, text] : texts) EXPECT_EQ(lobby_failure_text(code), text) << code;
  // The code that follows from the kind alone. A caller can record another one: the content check
  // ends with kind 6 and exit 8, where this table gives 9.
  const std::pair<std::uint32_t, int> exits[] = {{0, 8}, {1, 0}, {2, 8}, {3, 8}, {4, 7},
                                                 {5, 8}, {6, 9}, {7, 9}, {9, 8}, {8, 8}};
  for (const auto& [kind, code] : exits) EXPECT_EQ(exit_code_of_kind(kind), code) << kind;
  std::array<std::uint8_t, 32> bytes{};
  bytes[0] = 0xAB;
  bytes[31] = 0x01;
  // Two lower-case digits per byte, first byte first: ab, then 60 zeros for the 30 bytes between,
  // then 01, which makes 64.
  EXPECT_EQ(hex_text(bytes), "ab" + std::string(60, '0') + "01");
  EXPECT_NE(random_u32(), 0u);
  // A text that is too long is cut, not refused: of 2000 characters 1023 remain.
  EXPECT_EQ(format_text("%s", std::string(2000, 'x').c_str()).size(), 1023u);
}

}  // namespace
}  // namespace qstl::session
