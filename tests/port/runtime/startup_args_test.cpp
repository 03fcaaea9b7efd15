// The start-up argument scan.
#include "qstl/runtime/startup_args.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct ScanCase {
  const char* name;
  std::vector<std::string> args;  // after the program path
  const char* env_disc;           // QSTL_DISC, null for unset
  std::string disc;
  bool play;
  bool launcher;
  std::vector<std::string> cvars;
};

class ScanArgs : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanArgs, ProducesTheStartupState) {
  const ScanCase& c = GetParam();
  if (c.env_disc != nullptr) {
    setenv("QSTL_DISC", c.env_disc, 1);
  } else {
    unsetenv("QSTL_DISC");
  }
  std::vector<std::string> storage = {"quistal"};
  storage.insert(storage.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);

  const auto cvars = qstl::startup::scan_args(static_cast<int>(storage.size()), argv.data());
  const auto& state = qstl::startup::args();
  EXPECT_EQ(state.disc_path, c.disc);
  EXPECT_EQ(state.play, c.play);
  EXPECT_EQ(state.launcher, c.launcher);
  EXPECT_EQ(cvars, c.cvars);
  EXPECT_EQ(state.cvars, c.cvars);
  unsetenv("QSTL_DISC");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanArgs,
    testing::Values(
        ScanCase{"Nothing", {}, nullptr, "", false, false, {}},
        ScanCase{"DiscFirst", {"game.iso", "--play"}, nullptr, "game.iso", true, false, {}},
        // A first argument with a dash is an option, never the disc.
        ScanCase{"DashFirstIsNoDisc", {"-x", "game.iso"}, nullptr, "", false, false, {}},
        ScanCase{"EnvDiscWhenNoArgument", {"--play"}, "env.iso", "env.iso", true, false, {}},
        ScanCase{"ArgumentWinsOverEnv", {"arg.iso"}, "env.iso", "arg.iso", false, false, {}},
        ScanCase{"EmptyEnvIgnored", {}, "", "", false, false, {}},
        // "--launcher" wins over "--play" in either order.
        ScanCase{"LauncherAfterPlay", {"--play", "--launcher"}, nullptr, "", false, true, {}},
        ScanCase{"LauncherBeforePlay", {"--launcher", "--play"}, nullptr, "", false, true, {}},
        // Both spellings of --cvar add the same text, in order.
        ScanCase{"CvarForms",
                 {"--cvar", "video.vsync=false", "--cvar=audio.enabled=0"},
                 nullptr, "", false, false, {"video.vsync=false", "audio.enabled=0"}},
        // A trailing --cvar takes nothing; "--cvar=" alone is not longer than six.
        ScanCase{"TrailingCvar", {"--cvar"}, nullptr, "", false, false, {}},
        ScanCase{"CvarValueIsNotAnOption", {"--cvar", "--play"}, nullptr, "", false, false, {"--play"}}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

TEST(ScanArgs, TrailingCvarPrintsItsMessage) {
  std::string a0 = "quistal", a1 = "--cvar";
  char* argv[] = {a0.data(), a1.data(), nullptr};
  testing::internal::CaptureStderr();
  qstl::startup::scan_args(2, argv);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "qstl: --cvar needs key=value\n");
}

}  // namespace
