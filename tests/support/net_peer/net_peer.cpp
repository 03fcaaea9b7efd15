// net_peer: one online machine in a process of its own for the two-process
// tests. It hosts or joins a lobby on the given server, plays ticks with a
// fake game thread (the tests' shared machine), writes one line per tick to
// its stream file, and ends with the session's exit code.
//
//   net_peer --host|--join --server URL --code-file FILE --stream FILE
//            --reports DIR --ticks N [--flip TICK] [--until-drop]
//
// The host writes its code to the code file; the guest waits for it. A run
// without a flip leaves once N ticks are played (exit 0); a flipped bit runs
// on until the session ends (7 after the desync).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "port/net/online_fixture.h"

namespace {

using namespace qstl::session;
using namespace std::chrono_literals;

std::string arg_value(int argc, char** argv, const char* name) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == name) return argv[i + 1];
  }
  return "";
}

bool has_arg(int argc, char** argv, const char* name) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == name) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool host = has_arg(argc, argv, "--host");
  const std::string code_file = arg_value(argc, argv, "--code-file");
  const std::string stream_file = arg_value(argc, argv, "--stream");
  const auto ticks = static_cast<std::uint32_t>(std::atoi(arg_value(argc, argv, "--ticks").c_str()));
  const auto flip = static_cast<std::uint32_t>(std::atoi(arg_value(argc, argv, "--flip").c_str()));

  OnlineConfig config;
  config.host = host;
  config.ready = true;
  config.net_bind = "127.0.0.1";
  config.net_mode = 1;
  if (host) {
    config.code_file = code_file;
  } else {
    const auto give_up = std::chrono::steady_clock::now() + 20s;
    while (config.join_code.empty() && std::chrono::steady_clock::now() < give_up) {
      std::ifstream in(code_file);
      std::getline(in, config.join_code);
      if (config.join_code.empty()) std::this_thread::sleep_for(5ms);
    }
  }
  Player player;
  player.reports = arg_value(argc, argv, "--reports");
  player.flip_at = flip;
  SessionEnv env = player_env(player);
  env.log = [&player](const std::string& line) {
    std::fprintf(stderr, "qstl: net: %s\n", line.c_str());
    std::lock_guard lock(player.mutex);
    player.lines.push_back(line);
  };
  player.session = make_session(host ? role_host : role_join, config, arg_value(argc, argv, "--server"),
                                host ? "Hosty" : "Gus", false, std::move(env));
  std::string error;
  if (!player.session->start(error)) {
    std::fprintf(stderr, "net_peer: %s\n", error.c_str());
    return 9;
  }
  std::ofstream stream(stream_file);
  std::size_t written = 0;
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < give_up && !player.session->ended()) {
    player.frame();
    for (; written < player.stream.size(); ++written) {
      const Record& r = player.stream[written];
      stream << r.tick << " " << int{r.mask};
      for (const auto& pad : r.pads) stream << " " << pad.buttons << "/" << int{pad.stick_x};
      stream << "\n";
    }
    // Without a flip the guest leaves 30 ticks after the compared ones and
    // the host once it heard the guest's goodbye (member 5 on the test
    // lobby server), so neither stops the other short.
    const bool guest_done = !host && player.stream.size() >= ticks + 30;
    const bool host_done = host && player.stream.size() >= ticks && player.has("peer 5 said bye");
    // --until-drop: the host leaves once it dropped a silent seat.
    if (host && has_arg(argc, argv, "--until-drop") && player.has("drop slot=")) {
      player.session->end_of_run(false, player.next - 1);
      return player.session->exit_code();
    }
    if (flip == 0 && ticks != 0 && (guest_done || host_done)) {
      stream.flush();
      player.session->end_of_run(false, ticks);
      return player.session->exit_code();
    }
    std::this_thread::sleep_for(200us);
  }
  stream.flush();
  player.session->end_of_run(false, player.next - 1);
  return player.session->ended() ? player.session->exit_code() : 3;
}
