// Start-up connects the game bindings after every settings source: the
// settings file, then "--cvar", then the QSTL_* environment, so the game
// starts with the final values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/startup.h"
#include "qstl/bindings/game_config.h"
#include "support/scratch_dir.h"

namespace {

TEST(StartupBindings, TheGameGetsTheValuesOfEverySettingsSource) {
  test_support::ScratchDir scratch("startup-bindings");
  ::setenv("XDG_DATA_HOME", scratch.path().c_str(), 1);
  std::filesystem::create_directories(scratch / "qstl");
  std::ofstream(scratch / "qstl" / "config.json")
      << "{\"$version\": 2, \"cheat.daySpeed\": 400, \"game.titleSeason\": \"winter\"}";
  ::setenv("QSTL_ALLOW_SUNSET", "1", 1);
  char program[] = "quistal";
  char cvar[] = "--cvar";
  char speed[] = "cheat.daySpeed=250";
  char* argv[] = {program, cvar, speed, nullptr};
  VesperConfig config{};
  qstl::startup::init(config, 3, argv);
  ::unsetenv("QSTL_ALLOW_SUNSET");

  const qstl::GameConfig& g = qstl::game_config();
  EXPECT_FLOAT_EQ(g.time_scale, 2.5f) << "--cvar over the file";
  EXPECT_EQ(g.title_season, 3) << "from the file";
  EXPECT_TRUE(g.sunset_on_day_one) << "from the environment";
}

}  // namespace
