// A test server written in Python beside these tests: started with a fresh
// scratch folder as its argument, it prints one line (its ports) once it
// listens, reads its standard input until the test closes it, and ends on
// SIGTERM.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

extern char** environ;

namespace skellan::test {

struct ScriptServer {
  pid_t pid = -1;
  int stdin_fd = -1;
  std::string scratch;
};

// Starts `script` (a file in this folder) in a new scratch folder named
// after `prefix` and reads the first line it prints, waiting 60 s at most.
// False with `failure` set when it could not be started or printed nothing.
inline bool start_script_server(const char* script, const char* prefix, ScriptServer& server,
                                std::string& first_line, std::string& failure) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return failure = "mkdtemp failed", false;
  server.scratch = pattern;
  int in[2], out[2];
  if (pipe(in) != 0) return failure = "pipe failed", false;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return failure = "pipe failed", false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string interpreter =
      std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string path =
      std::string(QUISTAL_SOURCE_DIR) + "/tests/skellan/platform/posix/" + script;
  char* argv[] = {const_cast<char*>(interpreter.c_str()), const_cast<char*>(path.c_str()),
                  server.scratch.data(), nullptr};
  const int spawned =
      posix_spawnp(&server.pid, interpreter.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  server.stdin_fd = in[1];
  if (spawned != 0) {
    server.pid = -1;
    close(out[0]);
    return failure = "could not start " + interpreter, false;
  }
  std::string line;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < give_up) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  if (line.empty()) return failure = std::string(script) + " printed nothing", false;
  first_line = line;
  return true;
}

// Ends the server, waits for it and removes its scratch folder.
inline void stop_script_server(ScriptServer& server) {
  if (server.pid > 0) {
    kill(server.pid, SIGTERM);
    int status = 0;
    waitpid(server.pid, &status, 0);
    server.pid = -1;
  }
  if (server.stdin_fd >= 0) close(server.stdin_fd);
  server.stdin_fd = -1;
  std::error_code ignored;
  if (!server.scratch.empty()) std::filesystem::remove_all(server.scratch, ignored);
  server.scratch.clear();
}

}  // namespace skellan::test
