// Runs of the real program on a synthetic disc, for the end-to-end tests of
// the game: headless, with no display and no audio device, the data folder
// in the test's own scratch folder, and the per-tick world digests read back
// from what the program prints.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"
#include "support/xvfb_server.h"

namespace test_support {

// The digest lines ("world tick N ...") of a run's standard output.
std::vector<std::string> world_lines(const std::string& out);

// The lines of a run's standard output that start with `prefix` ("foe
// tick "), in order.
std::vector<std::string> trace_lines(const std::string& out, std::string_view prefix);

// A run's lines folded into one 64-bit hash (each with its newline) and
// their count, "HASH xN": the golden a run's digests are kept as.
std::string folded_lines(const std::vector<std::string>& lines);
// The same of the digest lines ("world tick N ...") among a run's trace.
std::string folded_world(const std::vector<std::string>& trace);

// The last 3,000 characters of a text, for failure messages.
std::string text_tail(const std::string& text);

// Whether a line of a run's standard error tells of a fault: the log's
// "[warning]", "[error]" and "[fatal]" lines (in the runtime's and the
// support library's forms), a "warning:" or "error:" word after a prefix,
// panics and failed assertions, a sound scene's give-up on its fade (a
// line of standard output), and the port's complaints: a mod's
// "qstl: mods: warning <mod>: ...", "qstl: settings: ..." but for the
// relaunch notice, a fatal "...; exiting 2", and any "qstl..." line that
// says something failed, was refused or ignored, cannot be done, is bad,
// missing or unknown, ran out of memory, did not match or threw ("qstl:
// restart failed: ...", "qstl: ignoring X=Y ...", "qstl: net: CHECKSUM
// MISMATCH ..."). Notices ("[info]", "qstl: launcher UI unavailable", an
// unreachable lobby, the harness's summary lines) are not.
bool is_problem_line(std::string_view line);

// The lines of a run's standard error (or output) that tell of a fault
// (above). A normal run has none.
std::vector<std::string> problem_lines(const std::string& err);

// The synthetic disc's builder with the game's code, title and banner.
DiscImageBuilder game_disc_builder();

// The synthetic disc's builder as the game's runs start it: the game's
// code and title, its banner and the boot files but those skipped.
DiscImageBuilder boot_disc_builder(const std::vector<std::string>& skip = {});

// The boot disc with the enemy families' files and `cave_info` as the
// caves' "caveinfo.txt"; `skip` names more boot files left out.
DiscImageBuilder enemy_family_disc_builder(std::string_view cave_info, std::vector<std::string> skip = {});
// The same with `files` in place of the enemy families' own (a list made by
// enemy_family_files_with and its kin, which a test may change further).
DiscImageBuilder enemy_family_disc_builder(std::string_view cave_info,
                                           std::vector<std::pair<std::string, std::vector<uint8_t>>> files);

// Writes the pad script to `pads` and copies the disc and the script to
// the test artifacts under the given names.
void keep_run_artifacts(const std::string& disc, const std::vector<std::uint8_t>& script, const std::string& pads,
                        const char* discArtifact, const char* padsArtifact);

// Runs `exe disc args...` the way the game's end-to-end tests do.
ProcessResult run_game(const std::string& exe, const std::string& disc, std::vector<std::string> args,
                       const std::filesystem::path& data_home);

// Writes a replay log of seed 7 in which pad 0 holds each press's buttons
// for three ticks from its tick on, `ticks` long.
void write_press_log(const std::string& path, const std::vector<std::pair<unsigned, std::uint16_t>>& presses,
                     unsigned ticks);

// A challenge run's pad script before its records: a synthetic version 5
// log of seed 7 starting the first course with two captains.
ReplayLogBuilder challenge_script_builder();

// A cave-floor run's pad script for captain 0 (the first stage, both
// captains) of `ticks` records from `seed`: standing for 40 ticks while his
// start tufflets join him, X at tick 32 lets them go; then the stick
// forward, to the right, back and to the left, 300 ticks each, round and
// round, so the captain crosses the floor.
std::vector<std::uint8_t> floor_walk_script(std::uint32_t seed, unsigned ticks);
// The same script's log before it is built, for a test to add other pads'
// input to its records; `walk_from` moves the walk's start (tick 40).
ReplayLogBuilder floor_walk_log(std::uint32_t seed, unsigned ticks, unsigned walk_from = 40);

// A versus run's pad script (the first stage, both captains) of `ticks`
// records from `seed`. The start tufflets around each captain's nest join
// his squad when he touches them; he dismisses it at tick `dismissAt` (X
// for three ticks) and then stands, so that the free tufflets go to the
// work they find. `buttons(t)` adds buttons on both pads at tick t.
std::vector<std::uint8_t> versus_dismiss_script(std::uint32_t seed, unsigned ticks, unsigned dismissAt = 60,
                                                std::uint16_t (*buttons)(unsigned) = nullptr);

// A headless run with seed 7 and the per-tick trace, driven by the replay
// log for `ticks` ticks: its "tick" and "world tick" lines in order. A
// status other than 0 or a problem line on standard error fails the test.
// With `voices`, the run's "voice tick" lines (the plant creatures' random
// voices, sound only) go there, in order.
std::vector<std::string> run_traced(const std::string& exe, const std::string& disc, const std::string& log,
                                    unsigned ticks, const std::filesystem::path& data_home,
                                    std::vector<std::string>* voices = nullptr);

// The same run in a window on a private virtual display of
// `screen_width` x `screen_height`, with `extra_args` added (e.g. "--cvar",
// "video.windowWidth=1280"): the window, its drawing and presenting take
// part. A window's run draws every frame, so it takes much longer. Empty
// when no virtual display comes up (no Xvfb on the machine). With `seen`,
// the run's whole standard output goes to `seen->out` (for the lines
// beside the trace), and with a `hold_tick` the run holds that tick's
// frame on the screen for three seconds (QSTL_HOLD_AT_TICK) while the
// screen is read into `seen->held`, a second into them (left empty if the
// run never holds).
struct WindowRunSeen {
  std::optional<unsigned> hold_tick;
  std::vector<Rgb> held;
  std::string out;
};
std::optional<std::vector<std::string>> run_traced_in_window(const std::string& exe, const std::string& disc,
                                                             const std::string& log, unsigned ticks,
                                                             const std::filesystem::path& data_home,
                                                             const std::vector<std::string>& extra_args,
                                                             int screen_width = 1920, int screen_height = 1080,
                                                             WindowRunSeen* seen = nullptr);

// Each "tick N" line of a trace as a `Line` (whose `tick` is N), its other
// fields filled by `read(text, line)`.
template <typename Line, typename Read>
std::vector<Line> tick_lines(const std::vector<std::string>& trace, Read read) {
  std::vector<Line> lines;
  for (const std::string& text : trace) {
    if (text.rfind("tick ", 0) != 0) continue;
    Line line;
    std::sscanf(text.c_str(), "tick %u", &line.tick);
    read(text, line);
    lines.push_back(line);
  }
  return lines;
}

// The first line at or after tick `from` that `match` accepts, or null.
template <typename Line, typename Match>
const Line* first_line(const std::vector<Line>& lines, Match match, unsigned from = 0) {
  for (const Line& line : lines) {
    if (line.tick >= from && match(line)) return &line;
  }
  return nullptr;
}

// Runs this test program's own save writer test `writer` in a child process
// with `env` (which names the data folder it writes the card into); the
// writer prints `written` when its card is saved.
void write_save_in_child(const std::string& writer, const std::map<std::string, std::string>& env,
                         const char* written);

// A fixture holding the disc a test writes into disc_ and running the
// program on it (QUISTAL_EXE is the program the e2e suite is built with).
class GameRunTest : public testing::Test {
 protected:
  explicit GameRunTest(std::string_view scratch_name) : scratch_(scratch_name) {}

  // The boot disc as it is; a fixture whose disc holds more writes its own.
  void SetUp() override {
    DiscImageBuilder builder = boot_disc_builder();
    writeDisc(builder);
  }
  void writeDisc(DiscImageBuilder& builder) {
    disc_ = (scratch_ / "tufflet2.iso").string();
    write_file(disc_, builder.build());
  }

#ifdef QUISTAL_EXE
  ProcessResult run(std::vector<std::string> args) {
    return run_game(QUISTAL_EXE, disc_, std::move(args), scratch_.path());
  }

  // A run driven by a pad script that records its own replay log; the disc
  // and the script are kept as artifacts under the given names (for
  // scripts/check-tick-trace's TRACE_DISC and --replay).
  struct RecordedRun {
    ProcessResult result;
    std::string pads;
    std::string record;
  };
  RecordedRun recordPadRun(const std::vector<std::uint8_t>& script, const char* discArtifact,
                           const char* padsArtifact) {
    RecordedRun run;
    run.pads = (scratch_.path() / "pads.qsnl").string();
    run.record = (scratch_.path() / "recorded.qsnl").string();
    keep_run_artifacts(disc_, script, run.pads, discArtifact, padsArtifact);
    run.result = this->run({"--headless-ticks", "--replay=" + run.pads, "--tick-trace", "--record=" + run.record});
    return run;
  }
  // The same pad script again and the recorded log both give the lines.
  void expectAlikeAgainAndInReplay(const RecordedRun& recorded, const std::vector<std::string>& lines) {
    const ProcessResult again = run({"--headless-ticks", "--replay=" + recorded.pads, "--tick-trace"});
    ASSERT_EQ(again.exit_code, 0) << tail(again.err);
    EXPECT_EQ(worldLines(again.out), lines);
    const ProcessResult replay = run({"--headless-ticks", "--replay=" + recorded.record, "--tick-trace"});
    ASSERT_EQ(replay.exit_code, 0) << tail(replay.err);
    EXPECT_EQ(worldLines(replay.out), lines);
  }
#endif
  static std::vector<std::string> worldLines(const std::string& out) { return world_lines(out); }
  static std::string foldedLines(const std::vector<std::string>& lines) { return folded_lines(lines); }
  static std::string tail(const std::string& text) { return text_tail(text); }

  ScratchDir scratch_;
  std::string disc_;
};

}  // namespace test_support
