// Child processes for end-to-end tests.
#include "support/process.h"

#include "support/own_folders.h"
#include "support/permissions.h"
#include "support/scratch_dir.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

extern char** environ;

namespace test_support {

namespace {

// A process that starts programs has folders of its own, which they
// inherit (support/own_folders.h).
[[maybe_unused]] const bool own_folders_made = (own_folder(), true);

// What each of the child's output pipes is widened to: the default limit
// for an unprivileged process (/proc/sys/fs/pipe-max-size). Where the limit
// is lower the pipe keeps its size.
constexpr int kPipeBytes = 1 << 20;

// Fills the pipe behind fd (shrunk to one page first) and returns how many
// bytes that took.
size_t fill_pipe(int fd) {
  fcntl(fd, F_SETPIPE_SZ, 4096);
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const char filler[512] = {};
  size_t filled = 0;
  for (;;) {
    const ssize_t n = write(fd, filler, sizeof filler);
    if (n <= 0) break;
    filled += static_cast<size_t>(n);
  }
  // Back to blocking: the flag is shared with the child's descriptor.
  fcntl(fd, F_SETFL, flags);
  return filled;
}

}  // namespace

std::string ending(const ProcessResult& result) {
  if (result.signal != 0) {
    const char* name = strsignal(result.signal);
    return "signal " + std::to_string(result.signal) + " (" + (name != nullptr ? name : "?") + ")";
  }
  return "exit code " + std::to_string(result.exit_code);
}

ProcessResult run_process(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& env_set,
                          const std::vector<std::string>& env_unset, int timeout_seconds) {
  ProcessOptions options;
  options.env_set = env_set;
  options.env_unset = env_unset;
  options.timeout_seconds = timeout_seconds;
  return run_process(argv, options);
}

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
  const auto& env_set = options.env_set;
  const auto& env_unset = options.env_unset;
  const int timeout_seconds = options.timeout_seconds;
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq != nullptr) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  // The child is never a shard of the parent's test run: a test program
  // run again with one test's filter would run nothing outside shard 0.
  for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"}) env.erase(name);
  for (const auto& name : env_unset) env.erase(name);
  for (const auto& [name, value] : env_set) env[name] = value;
  std::vector<std::string> env_texts;
  for (const auto& [name, value] : env) env_texts.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& text : env_texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& arg : args) argp.push_back(arg.data());
  argp.push_back(nullptr);

  int out_pipe[2], err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  // Room for a long stretch of the child's output: a child that fills the
  // pipe stops until this process is scheduled to read it, which on a
  // loaded host may take longer than the child's own work.
  if (!options.while_output_held) fcntl(out_pipe[0], F_SETPIPE_SZ, kPipeBytes);
  fcntl(err_pipe[0], F_SETPIPE_SZ, kPipeBytes);
  const size_t held = options.while_output_held ? fill_pipe(out_pipe[1]) : 0;
  pid_t pid = 0;
  int spawned = 0;
  if (options.held_by_file_permissions) {
    // The child keeps what its starting thread gave up.
    spawned = EPERM;
    run_held_by_file_permissions(
        [&] { spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()); });
  } else {
    spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  }
  posix_spawn_file_actions_destroy(&actions);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (spawned != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    throw std::runtime_error("could not start " + argv[0]);
  }

  ProcessResult result;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  if (options.while_output_held) {
    // Standard error is read meanwhile, so that what runs can wait on a
    // line the child writes (on_error_output).
    std::atomic<bool> holding{true};
    std::thread error_reader([&] {
      while (holding && fds[1].fd >= 0) {
        pollfd fd{fds[1].fd, POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(fds[1].fd, buffer, sizeof buffer);
        if (n > 0) {
          result.err.append(buffer, static_cast<size_t>(n));
          if (options.on_error_output) options.on_error_output(result.err);
        } else {
          close(fds[1].fd);
          fds[1].fd = -1;
          --open_count;
        }
      }
    });
    options.while_output_held();
    holding = false;
    error_reader.join();
  }
  // Each wake-up takes all the pipe holds.
  std::vector<char> buffer(kPipeBytes);
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (open_count > 0) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec > timeout_seconds) {
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, 1000) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer.data(), buffer.size());
      if (n > 0) {
        sinks[i]->append(buffer.data(), static_cast<size_t>(n));
        if (i == 1 && options.on_error_output) options.on_error_output(result.err);
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (auto& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  result.out.erase(0, std::min(held, result.out.size()));
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) == pid) result.peak_rss_kib = usage.ru_maxrss;
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

namespace {

// The thread names of this process's children.
std::set<std::string> child_thread_names() {
  std::set<std::string> names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream children(task.path() / "children");
    std::string pid;
    while (children >> pid) {
      std::error_code ec;
      for (const auto& t : std::filesystem::directory_iterator("/proc/" + pid + "/task", ec)) {
        std::ifstream comm(t.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.insert(name);
      }
    }
  }
  return names;
}

}  // namespace

ProcessResult run_process_listing_threads(const std::vector<std::string>& argv,
                                          const ProcessOptions& options,
                                          std::set<std::string>& thread_names) {
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    while (!done.load()) {
      for (const std::string& name : child_thread_names()) thread_names.insert(name);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  ProcessResult result = run_process(argv, options);
  done.store(true);
  watcher.join();
  return result;
}

}  // namespace test_support
