// Which lines of a program run's standard error the end-to-end tests count
// as a fault: every warning and error form the program and its libraries
// print, and none of the notices a normal run prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_run.h"

namespace {

// Pins down how a run's standard error is sorted into faults and notices, using one table of
// sample lines that each carry the expected verdict. The table is used twice: each line goes alone
// through the single-line check, and all of them, joined into one text, go through the filter that
// picks the faults out of a whole output. The loop builds that text and the list of expected
// faults side by side, so both checks rest on the same verdicts. A new sample therefore needs only
// its row.
struct LineCase {
  // One line of output without its newline, which the loop adds. A newline inside the text would
  // make two lines of the joined output and no longer match the single entry in the expected list.
  // It must not be null, since a std::string is built from it.
  const char* line;
  // True when the line must count as a fault. The rows are filled by position, so the text comes
  // first and the verdict second.
  bool problem;
};

TEST(ProblemLines, TellsFaultsFromNotices) {
  // Several rows are near twins that keep the match from resting on one word. "signal dropped: bad
  // kind" is a fault while "dropped disc image:" is a notice, and "rng selftest: FAILED" is a
  // fault while "rng selftest PASS" is not. "lobby failed error=unreachable" stays a notice though
  // it holds both "failed" and "error", so a plain search for either word would break that row.
  const LineCase cases[] = {
      // The runtime's and the support library's log forms.
      {"[warning] [gpu] texture 12 has no mip levels", true},
      {"[error] [audio] stream ended", true},
      {"[fatal] [vesper] out of memory", true},
      {"[WARNING | skellan::log] cannot open the log folder", true},
      {"[ERROR | skellan::fs] short read", true},
      {"[info] [gpu] adapter llvmpipe", false},
      {"[INFO | skellan::task] worker 2 up", false},
      {"PANIC: bad index in \"QUTArray.cpp\" on line 40", true},
      // The port's warnings and errors.
      {"qstl: net: warning: --seed 9 ignored: the replay header's seed 7 is used", true},
      {"qstl: lobby: warning: the lobby server ws://x is not encrypted", true},
      {"qstl: mods: warning: archives a and b have identical tables; buffer mounts use the first", true},
      {"qstl: mods: warning big-heads: /enemy/x.szs: the file is not on the disc", true},
      {"qstl: mods: error big-heads: -: mod.json is not JSON", true},
      {"qstl: net: protocol error: unknown kind", true},
      {"qstl: settings: config.json: not JSON (line 3)", true},
      {"qstl: net: settings: 'video.vsync' is not a synced setting", true},
      {"qstl: net: bad --vs-players '3' (2 or 4 captains); exiting 2", true},
      {"SDL error: no audio device", true},
      // Fatal ends outside the log.
      {"OSPanic: QUTList.cpp:88: index 9 past the end", true},
      {"QUTHeap.cpp:120: assertion failed: block->size != 0", true},
      {"Attempted to access null file", true},
      {"sound scene: sequences still playing after 600 frames, deleting the scene", true},
      // The port's complaints by their words.
      {"qstl: restart failed: posix_spawn error 2 (No such file or directory)", true},
      {"qstl: restart failed: cannot find the executable", true},
      {"qstl: os: thread 0x5581 ended by an exception: vector::at", true},
      {"qstl: os: thread 0x5581 ended by an unknown exception", true},
      {"qstl: convert: refused, left as stored: /enemy/x.szs: bad block count", true},
      {"qstl: convert: refused: /user/a.arc: folder table out of range", true},
      {"qstl: rarc: no memory for the file table (4096 entries)", true},
      {"qstl: net: CHECKSUM MISMATCH at tick 412", true},
      {"qstl: net: DVD wait over 30 s (deadlock?)", true},
      {"qstl: OSSleepThread from a non-game thread", true},
      {"qstl: ignoring QSTL_VSYNC=maybe (not a valid value)", true},
      {"qstl: ignoring QSTL_MASTER_VOLUME=900: above the largest value 100", true},
      {"qstl: mods: archive override big-heads:/enemy/x.szs failed (kept stock): out of memory", true},
      {"qstl: mods: archive /user/a.arc could not be read again; its overrides are not used", true},
      {"qstl: mods: archive overrides are already installed; ignoring a second install", true},
      {"qstl: mods: the mod set did not settle; no mod is used", true},
      {"qstl: mods: skipped big-heads (errors above)", true},
      {"qstl: --cvar needs key=value", true},
      {"qstl: --cvar 'volume': expected key=value", true},
      {"qstl: --cvar: unknown setting 'audio.loud'", true},
      {"qstl: net: bad --seed 'x9'", true},
      {"qstl: net: bad QSTL_SIM_K '7' (1.0 to 3.6); ignored", true},
      {"qstl: net: cannot create record log /data/r.qsnl", true},
      {"qstl: net: write error on the checksum log (/data/c.txt); the run will exit 3", true},
      {"qstl: net: replay log has a bad magic (want QSNL): /data/r.qsnl", true},
      {"qstl: net: replay log too short: /data/r.qsnl", true},
      {"qstl: net: ENet's enet_host_create is missing", true},
      {"qstl: net: desync at tick 90 (slot 1: host 0a0b0c0d peer 0a0b0c0e); report /data/d.txt", true},
      {"qstl: net: the host's Synced settings could not be applied; leaving", true},
      {"qstl: net: crash screen: harness stopped at tick 300", true},
      {"qstl: net: rng selftest: FAILED: sim draws", true},
      {"qstl: nplayer selftest tuff FAIL", true},
      {"qstl: net: juice: STUN server unreachable", true},
      {"qstl: lobby: signal dropped: bad kind or data over 4096 bytes", true},
      {"qstl: lobby: server refused: full (the room is full)", true},
      {"qstl: test: set audio.loud: unknown key", true},
      {"qstl: test input: /data/pads.txt line 4 refused: no such button 'Q'", true},
      {"qstl: start menu: scene hung (no frame for 900 ms) at 1200 ms, using the nominal times", true},
      {"qstl: start menu: scene gone at 300 ms, using the nominal times", true},
      {"qstl: net: replay log claims 900 ticks but holds 600; using 600", true},
      {"qstl: start menu: the file dialog could not open: no backend", true},
      {"qstl: start menu: an online match started without a usable disc", true},
      {"qstl: could not open disc image '/discs/t.iso'", true},
      {"qstl: refusing disc image '/discs/t.iso': not a Tufflet 2 disc (game code GZLE01)", true},
      {"qstl: update check: HTTP 500", true},
      {"qstl: disc verification of '/discs/t.iso': XXH3-128 differs from the ZTKE99 reference", true},
      {"qstl: --view-captain 5: no such captain (2 captains), showing the split view", true},
      {"qstl: net: no disc given: the harness run cannot start; exiting 2", true},
      // The notices of a normal run.
      {"qstl: launcher UI unavailable", false},
      {"qstl: net: session start seed=7 start=boot", false},
      {"qstl: net: session end ticks=600 checksums=600", false},
      {"qstl: totals (ticks 600, shown 0, skipped 0, ui 0, interp 0, speed 1.0000 over 10.0 s, work 1.0 ms)", false},
      {"qstl: net: settings locked (3 forced, 12 synced)", false},
      {"qstl: settings: restored tab=Audio key=audio.menuSounds focused=1", false},
      {"qstl: mods: folder /tmp/mods: none on", false},
      {"qstl: net: lobby failed error=unreachable msg=-", false},
      {"qstl: net: headless run: exiting 0", false},
      {"qstl: net: synthetic replay: content not checked (this run: stock)", false},
      {"qstl: net: tick order update overrides the replay header's draw", false},
      {"qstl: net: rng selftest PASS", false},
      {"qstl: nplayer selftest tuff PASS", false},
      {"qstl: net: impairment delay_us=0 jitter_us=0 loss_ppm=0 dup_ppm=0 seed=1 (test only)", false},
      {"qstl: net: session end reason=quit", false},
      {"qstl: start menu: skip at 800 ms", false},
      {"qstl: dropped disc image: /discs/t.iso", false},
      {"qstl: test: set audio.masterVolume=35 at 500 ms", false},
      {"qstl: mods: folder /data/mods: 1 on (a@1.0.0), 1 files, 0 archive files, 0 conflicts", false},
      {"qstl: mods: conflict /sys/a.txt: b overrides a", false},
      {"qstl: soft reset (title)", false},
      {"qstl audio: 3 active voices, 12 started so far, mixer level 1.000000", false},
      {"usage: quistal <Tufflet 2 (USA) disc image: .iso/.gcm/.rvz>", false},
      {"bootup -----------------------", false},
  };
  // The whole table as one output, faults and notices mixed in table order, each line ended by a
  // newline.
  std::string err;
  // The fault lines alone, in table order and without their newlines. After the first eight rows
  // it holds six entries: the five log faults, then the PANIC line, with the two info lines
  // between them left out.
  std::vector<std::string> expected;
  for (const LineCase& c : cases) {
    // EXPECT rather than ASSERT lets the loop go on after a wrong verdict, so one run names every
    // misjudged row, and the joined text is still complete for the check after the loop.
    EXPECT_EQ(test_support::is_problem_line(c.line), c.problem) << c.line;
    err += std::string(c.line) + "\n";
    // Taken from the table's verdict and not from what is_problem_line returned, so a wrong answer
    // there cannot slip into the expected list.
    if (c.problem) expected.push_back(c.line);
  }
  // Compares count, text and order together: a missed fault, a notice let through, a changed order
  // or a newline left on a line fails here. The text ends in a newline, so the empty rest after it
  // must not come back as an entry.
  EXPECT_EQ(test_support::problem_lines(err), expected);
}

}  // namespace
