// A test process's own folders, and the removal of those whose owner is
// gone, never those of a process that still runs.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/own_folders.h"
#include "support/scratch_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using test_support::process_start_time;

// A child that waits until it is stopped.
pid_t start_sleeper() {
  char sleep_path[] = "/bin/sleep";
  char seconds[] = "120";
  char* argv[] = {sleep_path, seconds, nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, sleep_path, nullptr, nullptr, argv, environ) != 0) return -1;
  // The start time shows once the child runs.
  while (process_start_time(pid) == 0) usleep(1000);
  return pid;
}

int stop_and_collect(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

std::string folder_name(pid_t pid, unsigned long long start) {
  return "qtest-" + std::to_string(pid) + "-" + std::to_string(start) + "-Ab12Cd";
}

TEST(OwnFolders, TheProcessAndWhatItStartsKeepTheirFilesInItsOwnFolder) {
  const fs::path& own = test_support::own_folder();
  ASSERT_FALSE(own.empty());
  const std::string owner =
      "qtest-" + std::to_string(::getpid()) + "-" + std::to_string(process_start_time(::getpid())) + "-";
  EXPECT_TRUE(own.filename().string().starts_with(owner)) << own;
  for (const auto& [variable, name] : {std::pair{"TMPDIR", "tmp"}, std::pair{"XDG_DATA_HOME", "data"},
                                       std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_CACHE_HOME", "cache"},
                                       std::pair{"XDG_STATE_HOME", "state"}}) {
    const char* value = std::getenv(variable);
    ASSERT_NE(value, nullptr) << variable;
    EXPECT_EQ(fs::path(value), own / name) << variable;
    EXPECT_TRUE(fs::is_directory(value)) << variable;
  }
}

TEST(OwnFolders, OnlyTheFoldersOfGoneProcessesAreRemoved) {
  const test_support::ScratchDir temp("own-folders-sweep");
  const pid_t self = ::getpid();
  const unsigned long long self_start = process_start_time(self);
  const pid_t gone = start_sleeper();
  ASSERT_GT(gone, 0);
  const unsigned long long gone_start = process_start_time(gone);
  stop_and_collect(gone);
  const pid_t running = start_sleeper();
  ASSERT_GT(running, 0);
  const struct {
    std::string name;
    bool kept;
  } cases[] = {
      {folder_name(gone, gone_start), false},
      // The same pid given to a later process: the start time differs.
      {folder_name(self, self_start + 1), false},
      {folder_name(self, self_start), true},
      {folder_name(running, process_start_time(running)), true},
      // Names that tell no owner.
      {"qtest-Ab12Cd", true},
      {"qtest-" + std::to_string(gone) + "-Ab12Cd", true},
      {"qtest-" + std::to_string(gone) + "-" + std::to_string(gone_start) + "-Ab12Cd-more", true},
  };
  for (const auto& entry : cases) {
    fs::create_directories(temp.path() / entry.name / "data");
    std::ofstream(temp.path() / entry.name / "data" / "file") << "x";
  }
  test_support::sweep_test_folders(temp.path());
  for (const auto& entry : cases) EXPECT_EQ(fs::exists(temp.path() / entry.name), entry.kept) << entry.name;
  stop_and_collect(running);
}

TEST(OwnFolders, AServerLeftRunningByAGoneProcessIsStoppedAndNoOtherProcess) {
  const test_support::ScratchDir temp("own-folders-servers");
  const fs::path left = temp.path() / folder_name(::getpid(), process_start_time(::getpid()) + 1);
  fs::create_directories(left);
  const pid_t server = start_sleeper();
  const pid_t other = start_sleeper();
  ASSERT_GT(server, 0);
  ASSERT_GT(other, 0);
  // Display numbers no X server here holds, so no lock file names them.
  std::ofstream(left / ("server-" + std::to_string(server) + "-" + std::to_string(process_start_time(server)) +
                        "-" + std::to_string(90000 + server % 1000)));
  // A later process given the pid of a server that is gone.
  std::ofstream(left / ("server-" + std::to_string(other) + "-" + std::to_string(process_start_time(other) + 1) +
                        "-" + std::to_string(91000 + other % 1000)));
  test_support::sweep_test_folders(temp.path());
  EXPECT_FALSE(fs::exists(left));
  // The sweep returns once the server has ended.
  int status = 0;
  if (waitpid(server, &status, WNOHANG) == server) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  } else {
    ADD_FAILURE() << "the left server still runs";
    stop_and_collect(server);
  }
  EXPECT_EQ(waitpid(other, &status, WNOHANG), 0) << "a process the record does not name was stopped";
  stop_and_collect(other);
}

}  // namespace
