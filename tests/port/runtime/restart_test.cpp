// Restart: the new instance's arguments, the resume text and the spawn.
#include "qstl/runtime/restart.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "port/settings/settings_fixture.h"
#include "qstl/settings/restart.h"

namespace {

using qstl::settings;
using qstl::testing_support::SettingsTest;

void set_command_line(std::vector<std::string> args) {
  args.insert(args.begin(), "quistal");
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  qstl::record_command_line(static_cast<int>(argv.size()), argv.data());
}

TEST_F(SettingsTest, RestartArgumentsKeepOnlyTheCvarsStillInForce) {
  set_command_line({"game.iso", "--play", "--cvar", "video.vsync=0", "--cvar=audio.masterVolume=20",
                    "--cvar", "no.such.key=1", "--launcher", "--no-mods"});
  qstl::apply_cvars(std::vector<std::string>{"video.vsync=0", "audio.masterVolume=20"});
  qstl::record_restart_baseline();
  settings().audio.masterVolume.set(70);  // the player changed it: its --cvar goes

  EXPECT_EQ(qstl::restart_args(1),
            (std::vector<std::string>{"game.iso", "--cvar", "video.vsync=0", "--cvar", "no.such.key=1",
                                      "--no-mods", "--play"}));
  EXPECT_EQ(qstl::restart_args(0).back(), "--launcher");
  EXPECT_EQ(qstl::restart_args(2).back(), "--play") << "no interactive start menu";
}

TEST_F(SettingsTest, AnUnusableNewDiscKeepsTheOldDiscArgument) {
  set_command_line({"old.iso"});
  setenv("QSTL_DISC", "env.iso", 1);
  qstl::record_restart_baseline();
  settings().backend.discPath.set((dir_ / "missing.iso").string());
  EXPECT_EQ(qstl::restart_args(1), (std::vector<std::string>{"old.iso", "--play"}));
  EXPECT_STREQ(std::getenv("QSTL_DISC"), "env.iso");
  unsetenv("QSTL_DISC");
}

TEST(CvarStillWanted, Rules) {
  EXPECT_TRUE(qstl::cvar_arg_still_wanted("novalue"));
  EXPECT_TRUE(qstl::cvar_arg_still_wanted("=1"));
  EXPECT_TRUE(qstl::cvar_arg_still_wanted("unknown.key=1"));
  EXPECT_FALSE(qstl::cvar_arg_still_wanted("video.vsync=1")) << "not held by the command line";
}

TEST(ResumeText, ParsesItsItems) {
  const auto s = qstl::parse_resume_text("tab=video;key=video.msaa;scroll=120;junk;max=0;x=10;y=-20;t=1234");
  EXPECT_TRUE(s.present);
  EXPECT_EQ(s.tab, "video");
  EXPECT_EQ(s.key, "video.msaa");
  EXPECT_FLOAT_EQ(s.scroll, 120.0f);
  EXPECT_FALSE(s.maximised);
  EXPECT_TRUE(s.position_valid);
  EXPECT_EQ(s.x, 10);
  EXPECT_EQ(s.y, -20);
  EXPECT_EQ(s.time_ms, 1234u);
  const auto only_y = qstl::parse_resume_text("y=5;max=1");
  EXPECT_FALSE(only_y.position_valid) << "a position needs both coordinates";
  EXPECT_TRUE(only_y.maximised);
  EXPECT_FALSE(qstl::parse_resume_text("max=true").maximised);
}

TEST(RestartDeathTest, SpawnSelfStartsTheNewInstanceAndEndsThisOne) {
  // The new instance is this test binary, asked only to list its tests.
  EXPECT_EXIT(qstl::spawn_self({"--gtest_list_tests"}), testing::ExitedWithCode(0), "");
}

}  // namespace
