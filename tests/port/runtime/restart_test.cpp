// Restart: the new instance's arguments, the resume text and the spawn.
#include "qstl/runtime/restart.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "port/settings/settings_fixture.h"
#include "qstl/settings/config_file.h"
#include "qstl/settings/restart.h"

namespace {

using qstl::settings;
using qstl::testing_support::SettingsTest;

// Takes the arguments by value because the program name is put in front and argv needs writable
// characters. The array has no closing null pointer, so the count is its one bound: one argument
// gives a count of 2.
void set_command_line(std::vector<std::string> args) {
  args.insert(args.begin(), "quistal");
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  qstl::record_command_line(static_cast<int>(argv.size()), argv.data());
}

TEST_F(SettingsTest, RestartArgumentsKeepOnlyTheCvarsStillInForce) {
  // The order matters: the command line is recorded and its cvars applied before the baseline is
  // taken, and the player's change comes after it. That way the changed volume can be told from
  // the value the command line set.
  set_command_line({"game.iso", "--play", "--cvar", "video.vsync=0", "--cvar=audio.masterVolume=20",
                    "--cvar", "no.such.key=1", "--launcher", "--no-mods"});
  // The unknown key is not applied here, yet its argument is expected to survive the restart
  // below.
  qstl::apply_cvars(std::vector<std::string>{"video.vsync=0", "audio.masterVolume=20"});
  qstl::record_restart_baseline();
  settings().audio.masterVolume.set(70);  // the player changed it: its --cvar goes

  // The old start mode is taken out wherever it stood and the new one goes last: 1 gives --play
  // here and 0 gives --launcher.
  EXPECT_EQ(qstl::restart_args(1),
            (std::vector<std::string>{"game.iso", "--cvar", "video.vsync=0", "--cvar", "no.such.key=1",
                                      "--no-mods", "--play"}));
  EXPECT_EQ(qstl::restart_args(0).back(), "--launcher");
  EXPECT_EQ(qstl::restart_args(2).back(), "--play") << "no interactive start menu";
}

// Back to the start menu the new instance must not start the match it left
// again; into the game it keeps the match, and the options that do not name
// one stay either way.
TEST_F(SettingsTest, IntoTheStartMenuTheSessionOptionsGoWithTheirValues) {
  // Covers the forms a session option can take: value in the next argument, value after an equals
  // sign, no value, the same option twice, and a last --server whose value is absent, where
  // looking for one must not run past the end.
  set_command_line({"game.iso", "--net-test-bots", "1", "--cvar", "video.vsync=0", "--host", "--mode", "2v2",
                    "--stage=3", "--handicap", "2,4", "--slot", "1", "--join", "ABCD-EFGH", "--spectate",
                    "--server", "wss://lobby.example", "--password", "X", "--code-file=code.txt", "--ready",
                    "--expect", "3", "--mods-dir", "my mods", "--net-mode", "direct", "--name", "Olive",
                    "--join=WXYZ-2345", "--no-mods", "--server"});
  qstl::apply_cvars(std::vector<std::string>{"video.vsync=0"});
  qstl::record_restart_baseline();
  // Of the 33 arguments 10 stay. A dropped option must take its value along, or a stray "2v2" or
  // "ABCD-EFGH" would be left behind as an argument of its own.
  const std::vector<std::string> kept = {"game.iso", "--cvar",       "video.vsync=0", "--mods-dir", "my mods",
                                         "--net-mode", "direct",     "--name",        "Olive",      "--no-mods"};
  std::vector<std::string> to_menu = kept;
  to_menu.push_back("--launcher");
  EXPECT_EQ(qstl::restart_args(0), to_menu);
  EXPECT_EQ(qstl::restart_args(2).back(), "--play") << "no interactive start menu: into the game";
  const std::vector<std::string> to_game = qstl::restart_args(1);
  EXPECT_EQ(std::count(to_game.begin(), to_game.end(), "--net-test-bots"), 1);
  EXPECT_EQ(std::count(to_game.begin(), to_game.end(), "ABCD-EFGH"), 1);
  // The 33 recorded arguments plus the added --play. The recorded line holds no start mode, so
  // nothing is taken out.
  EXPECT_EQ(to_game.size(), 34u) << "into the game every argument but the start mode stays";
}

TEST_F(SettingsTest, AnUnusableNewDiscKeepsTheOldDiscArgument) {
  set_command_line({"old.iso"});
  setenv("QSTL_DISC", "env.iso", 1);
  qstl::record_restart_baseline();
  // Nothing in this test creates the file, so the setting names a disc that cannot be opened. Both
  // older sources, the argument and the environment variable, must then stay as they were.
  settings().backend.discPath.set((dir_ / "missing.iso").string());
  EXPECT_EQ(qstl::restart_args(1), (std::vector<std::string>{"old.iso", "--play"}));
  EXPECT_STREQ(std::getenv("QSTL_DISC"), "env.iso");
  unsetenv("QSTL_DISC");
}

TEST(CvarStillWanted, Rules) {
  // Text without an equals sign, with an empty key or with an unknown key has no setting to be
  // compared with, so it is passed on. A known key is dropped unless the command line still holds
  // its setting.
  EXPECT_TRUE(qstl::cvar_arg_still_wanted("novalue"));
  EXPECT_TRUE(qstl::cvar_arg_still_wanted("=1"));
  EXPECT_TRUE(qstl::cvar_arg_still_wanted("unknown.key=1"));
  EXPECT_FALSE(qstl::cvar_arg_still_wanted("video.vsync=1")) << "not held by the command line";
}

TEST(ResumeText, ParsesItsItems) {
  // Items are split at semicolons and "junk", which has no equals sign, is skipped without ending
  // the scan: max, x, y and t after it are still read.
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
  // The flag is a digit, so the word "true" does not count as set.
  EXPECT_FALSE(qstl::parse_resume_text("max=true").maximised);
}

TEST(QuoteArg, FollowsTheWindowsCommandLineRule) {
  const struct {
    const char* arg;
    const char* quoted;
  } cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"tab\there", "\"tab\there\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"v\vtab", "\"v\vtab\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\dir with blank\\", "\"C:\\dir with blank\\\\\""},  // trailing backslash doubled
      {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},                   // two backslashes before a quote: 4 + 1
      {"back\\slash", "back\\slash"},                          // no blank: untouched
      {"mid\\ dle", "\"mid\\ dle\""},                          // a backslash not before a quote stays single
  };
  for (const auto& c : cases) EXPECT_EQ(qstl::quote_arg(c.arg), c.quoted) << c.arg;
  // The program path is put in quotes although it has no blank, while the arguments after it
  // follow the rule above.
  EXPECT_EQ(qstl::windows_command_line("C:/Games/quistal.exe", {"--play", "my disc.iso"}),
            "\"C:/Games/quistal.exe\" --play \"my disc.iso\"");
}

// The names a relaunch hands on reach a real child's argv byte for byte:
// a POSIX exec takes the arguments as an array, so none is quoted.
TEST_F(SettingsTest, RestartArgumentsReachAStartedProcessUnchanged) {
  // Each name holds something that a shell, a quoting step or a text conversion could change, such
  // as blanks, quotes, dollar signs, line breaks, a byte that is not valid UTF-8, or nothing at
  // all. The last one shows that a kept cvar keeps its one-argument spelling.
  const std::vector<std::string> names = {"disc with blanks.iso", "say \"hi\" 'there'", "$HOME/$(id)`x`",
                                          "line one\nline two",  "caf\xC3\xA9 \xE3\x83\x94\xFF",
                                          "trailing\\",          "", "--cvar=video.vsync=0"};
  set_command_line(names);
  qstl::apply_cvars(std::vector<std::string>{"video.vsync=0"});
  qstl::record_restart_baseline();
  const std::vector<std::string> args = qstl::restart_args(1);
  std::vector<std::string> expected = names;
  expected.push_back("--play");
  ASSERT_EQ(args, expected);

  const std::string out = (dir_ / "argv.txt").string();
  // A process gets its environment when it starts, so the variable must be set before the spawn
  // and can be removed right after it.
  setenv("ARGV_ECHO_OUT", out.c_str(), 1);
  int pid = 0;
  ASSERT_EQ(qstl::spawn_process(ARGV_ECHO_EXE, args, &pid), 0);
  unsetenv("ARGV_ECHO_OUT");
  int status = 0;
  // Waits for the child to end, so that its output is complete before it is read, and collects its
  // exit status.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::ifstream file(out, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> received;
  // Each record is a length, a colon, that many bytes and one closing byte. For "3:abc" at 0 the
  // colon is at 1, the text starts at 2 and the next record at 1 + 1 + 3 + 1 = 6. The length
  // allows line breaks, colons and empty names inside the text.
  for (size_t at = 0; at < text.size();) {
    const size_t colon = text.find(':', at);
    ASSERT_NE(colon, std::string::npos);
    const size_t length = std::stoul(text.substr(at, colon - at));
    received.push_back(text.substr(colon + 1, length));
    at = colon + 1 + length + 1;
  }
  EXPECT_EQ(received, args);
}

TEST_F(SettingsTest, ARestartSavesTheSettingsBeforeTheNewInstanceStarts) {
  // The new instance is this test binary, asked only to list its tests.
  set_command_line({"--gtest_list_tests"});
  settings().audio.masterVolume.set(37);
  settings().video.vsync.set(false);
  // The statement runs in a child process, so this test goes on after the restart has ended that
  // process. What the child saved reaches this process through the file alone.
  EXPECT_EXIT(qstl::restart(0), testing::ExitedWithCode(0), "");
  std::ifstream file(path_);
  const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find("\"audio.masterVolume\": 37"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"video.vsync\": false"), std::string::npos) << saved;
}

// The check fails if spawn_self returns, as the statement has to end its process with code 0.
TEST(RestartDeathTest, SpawnSelfStartsTheNewInstanceAndEndsThisOne) {
  // The new instance is this test binary, asked only to list its tests.
  EXPECT_EXIT(qstl::spawn_self({"--gtest_list_tests"}), testing::ExitedWithCode(0), "");
}

}  // namespace
