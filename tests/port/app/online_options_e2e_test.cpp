// The online options of the real program without a disc: every option
// error of a requested session ends it with status 2 and one line, before
// anything else starts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/scratch_dir.h"

namespace {

using test_support::ProcessResult;

TEST(OnlineOptionsProgram, EachOptionErrorEndsWithStatusTwo) {
  test_support::ScratchDir scratch{"online-options-e2e"};
  struct Case {
    std::vector<std::string> args;
    std::string line;
    std::map<std::string, std::string> env = {};
  };
  const std::vector<Case> cases = {
      {{"--host", "--server", "https://l"}, "bad QSTL_NET_MODE 'sideways' (auto, direct, ice or relay)",
       {{"QSTL_NET_MODE", "sideways"}}},
      {{"--host", "--join", "ABCD-EFGH"}, "--host and --join exclude each other"},
      {{"--net-test-bots", "2", "--headless-ticks"},
       "online sessions run in real time and cannot replay (--replay and --headless-ticks are not allowed)"},
      {{"--host", "--vs-stage", "1", "--server", "https://l"},
       "--host chooses the stage with --mode and --stage, not --vs-stage or --ch-stage"},
      {{"--spectate", "--host"}, "--spectate needs --join CODE"},
      {{"--host", "--mode", "challenge", "--stage", "30"}, "bad --stage for challenge (0 to 29)"},
      {{"--host", "--mode", "2v2", "--handicap", "3,4"}, "--handicap is for --mode battle only"},
      {{"--host", "--slot", "2"}, "--slot is not a seat of this mode"},
      {{"--host"}, "no lobby server: give --server URL (or QSTL_SERVER_URL)"},
      {{"--join"}, "--join needs a value"},
      {{"--join", "ABCD-EFGU", "--server", "https://l"}, "bad --join code 'ABCD-EFGU' (8 symbols, like ABCD-EFGH)"},
      {{"--host", "--handicap", "3,11"}, "bad --handicap blue '11' (1 to 10)"},
      {{"--net-test-bots", "4"}, "bad --net-test-bots '4' (1 to 3)"},
      {{"--net-test-bots", "1", "--net-impair", "lag=1ms"},
       "bad --net-impair 'lag=1ms': unknown impairment key 'lag' (delay, jitter, loss, dup, seed)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {QUISTAL_EXE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::map<std::string, std::string> env = c.env;
    env["SDL_AUDIO_DRIVER"] = "dummy";
    env["SDL_VIDEO_DRIVER"] = "dummy";
    env["XDG_DATA_HOME"] = scratch.path().string();
    env.emplace("QSTL_NET_MODE", "");  // an empty variable counts as unset
    const ProcessResult r = test_support::run_process(
        argv, env, {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY", "QSTL_SERVER_URL"}, 30);
    EXPECT_EQ(r.exit_code, 2) << c.line << "\n" << r.err;
    EXPECT_NE(r.err.find("qstl: net: " + c.line + "; exiting 2\n"), std::string::npos) << r.err;
  }
}

}  // namespace
