// Which lines of a program run's standard error the end-to-end tests count
// as a fault: every warning and error form the program and its libraries
// print, and none of the notices a normal run prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_run.h"

namespace {

struct LineCase {
  const char* line;
  bool problem;
};

TEST(ProblemLines, TellsFaultsFromNotices) {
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
      // The notices of a normal run.
      {"qstl: launcher UI unavailable", false},
      {"qstl: net: session start seed=7 start=boot", false},
      {"qstl: net: session end ticks=600 checksums=600", false},
      {"qstl: totals (ticks 600, shown 0, skipped 0, ui 0, interp 0, speed 1.0000 over 10.0 s, work 1.0 ms)", false},
      {"qstl: net: settings locked (3 forced, 12 synced)", false},
      {"qstl: settings: restored tab=Audio key=audio.menuSounds focused=1", false},
      {"qstl: mods: folder /tmp/mods: none on", false},
      {"qstl: net: lobby failed error=unreachable msg=-", false},
      {"bootup -----------------------", false},
  };
  std::string err;
  std::vector<std::string> expected;
  for (const LineCase& c : cases) {
    EXPECT_EQ(test_support::is_problem_line(c.line), c.problem) << c.line;
    err += std::string(c.line) + "\n";
    if (c.problem) expected.push_back(c.line);
  }
  EXPECT_EQ(test_support::problem_lines(err), expected);
}

}  // namespace
