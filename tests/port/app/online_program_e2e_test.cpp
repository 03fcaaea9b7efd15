// Two instances of the program meet through the test lobby server on
// 127.0.0.1: the host creates the lobby and writes its code, the guest joins
// with it, both link directly over UDP, and the server's closing of the
// lobby ends each with its own status and words. Both ready, they play a
// versus stage in lockstep, and a bit flipped on the guest stops both with
// a desync. A server that is not there fails the host at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/lobby_test_server.h"
#include "support/process.h"
#include "support/scratch_dir.h"

namespace {

using test_support::ProcessOptions;
using test_support::ProcessResult;

std::string write_disc(const test_support::ScratchDir& scratch) {
  test_support::DiscImageBuilder builder;
  builder.game_code("ZTKE99").title("Tufflet 2");
  builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
  test_support::add_game_boot_files(builder);
  const std::string image = (scratch.path() / "tufflet2.iso").string();
  test_support::write_file(image, builder.build());
  return image;
}

ProcessOptions program_options(const std::filesystem::path& data, std::atomic<bool>& linked,
                               const std::string& linked_line) {
  ProcessOptions options;
  options.env_set = {{"SDL_AUDIO_DRIVER", "dummy"},
                     {"SDL_VIDEODRIVER", "offscreen"},
                     {"XDG_DATA_HOME", data.string()},
                     {"XDG_CONFIG_HOME", data.string()}};
  options.env_unset = {"QSTL_DISC", "QSTL_SERVER_URL", "QSTL_NET_FORCE_RELAY"};
  options.timeout_seconds = 90;
  options.on_error_output = [&linked, linked_line](const std::string& err) {
    if (err.find(linked_line) != std::string::npos) linked = true;
  };
  return options;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool wait_until(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

TEST(OnlineProgram, TwoProgramsLinkThroughTheLobbyAndItsClosingEndsThem) {
  test_support::ScratchDir scratch{"quistal-online-e2e"};
  const std::string disc = write_disc(scratch);
  for (const std::string reason : {"host_left", "server_shutdown"}) {
    SCOPED_TRACE(reason);
    test_support::LobbyTestServer server;
    const std::string code_file = (scratch.path() / (reason + ".code")).string();
    std::atomic<bool> host_linked{false}, guest_linked{false};
    std::filesystem::create_directories(scratch.path() / reason / "host");
    std::filesystem::create_directories(scratch.path() / reason / "guest");
    const ProcessOptions host_options = program_options(
        scratch.path() / reason / "host", host_linked, "qstl: net: peer 5 connected link=direct remote=127.0.0.1:");
    const ProcessOptions guest_options = program_options(
        scratch.path() / reason / "guest", guest_linked, "qstl: net: peer 0 connected link=direct remote=127.0.0.1:");
    auto host = std::async(std::launch::async, [&] {
      return test_support::run_process({QUISTAL_EXE, disc, "--host", "--server", server.url(), "--code-file",
                                        code_file, "--net-mode", "direct", "--net-bind", "127.0.0.1"},
                                       host_options);
    });
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(code_file); }, std::chrono::seconds(60)));
    std::string code;
    std::ifstream(code_file) >> code;
    EXPECT_EQ(code, "ABCD-EFGH");
    auto guest = std::async(std::launch::async, [&] {
      return test_support::run_process(
          {QUISTAL_EXE, disc, "--join", code, "--server", server.url(), "--net-mode", "direct", "--net-bind",
           "127.0.0.1"},
          guest_options);
    });
    const bool linked = wait_until([&] { return host_linked && guest_linked; }, std::chrono::seconds(60));
    server.close_lobby(reason);
    const ProcessResult h = host.get();
    const ProcessResult g = guest.get();
    ASSERT_TRUE(linked) << h.err << "\n----\n" << g.err;
    for (const ProcessResult* r : {&h, &g}) {
      EXPECT_EQ(r->err.find("[error]"), std::string::npos) << r->err;
      EXPECT_EQ(r->err.find("[warning]"), std::string::npos) << r->err;
    }
    EXPECT_EQ(h.exit_code, 9) << h.err;
    EXPECT_NE(h.err.find("qstl: net: lobby failed error=" + reason + " msg=The lobby server closed the lobby."),
              std::string::npos)
        << h.err;
    if (reason == "host_left") {
      EXPECT_EQ(g.exit_code, 8) << g.err;
      // The guest's words ("The host closed the lobby.") are shown in its
      // online window; the log names the reason.
      EXPECT_NE(g.err.find("qstl: lobby: closed: host_left"), std::string::npos) << g.err;
    } else {
      EXPECT_EQ(g.exit_code, 9) << g.err;
      EXPECT_NE(g.err.find(" msg=Lost the connection to the lobby server."), std::string::npos) << g.err;
    }
  }
}

struct Match {
  ProcessResult host, guest;
  std::string host_sums, guest_sums;
  bool host_started = false, guest_started = false;
};

// Both ready, the host starts the versus stage of seed 7 once the guest is
// in its seat; each plays 300 ticks. `guest_flip_tick` (0: none) perturbs the
// guest's simulation random state after that tick.
Match play_match(const char* guest_flip_tick) {
  test_support::ScratchDir scratch{"quistal-online-e2e"};
  const std::string disc = write_disc(scratch);
  test_support::LobbyTestServer server;
  const std::string code_file = (scratch.path() / "match.code").string();
  const std::string host_sums = (scratch.path() / "host.sums").string();
  const std::string guest_sums = (scratch.path() / "guest.sums").string();
  std::atomic<bool> host_started{false}, guest_started{false};
  std::filesystem::create_directories(scratch.path() / "host");
  std::filesystem::create_directories(scratch.path() / "guest");
  const ProcessOptions host_options = program_options(scratch.path() / "host", host_started,
                                                      "qstl: net: online start mode=battle stage=0 seats=2 seat=0");
  ProcessOptions guest_options = program_options(scratch.path() / "guest", guest_started,
                                                 "qstl: net: online start mode=battle stage=0 seats=2 seat=1");
  guest_options.env_set["QSTL_NET_TEST_DESYNC"] = guest_flip_tick;
  auto host = std::async(std::launch::async, [&] {
    return test_support::run_process({QUISTAL_EXE, disc, "--host", "--ready", "--expect", "2", "--stage", "0", "--seed=7",
                                      "--server", server.url(), "--code-file", code_file, "--net-mode", "direct",
                                      "--net-bind", "127.0.0.1", "--exit-after-ticks=300", "--checksum-log", host_sums},
                                     host_options);
  });
  Match m;
  if (!wait_until([&] { return std::filesystem::exists(code_file); }, std::chrono::seconds(60))) {
    m.host = host.get();
    return m;
  }
  auto guest = std::async(std::launch::async, [&] {
    return test_support::run_process({QUISTAL_EXE, disc, "--join", "ABCD-EFGH", "--ready", "--server", server.url(),
                                      "--net-mode", "direct", "--net-bind", "127.0.0.1", "--exit-after-ticks=300",
                                      "--checksum-log", guest_sums},
                                     guest_options);
  });
  m.host = host.get();
  m.guest = guest.get();
  m.host_sums = read_text(host_sums);
  m.guest_sums = read_text(guest_sums);
  m.host_started = host_started;
  m.guest_started = guest_started;
  return m;
}

// The two programs play the stage in lockstep: their checksum logs of the
// same ticks are the same, and each ends at the tick limit.
TEST(OnlineProgram, TwoProgramsPlayAVersusStageInLockstep) {
  const Match m = play_match("0");
  EXPECT_TRUE(m.host_started) << m.host.err;
  EXPECT_TRUE(m.guest_started) << m.guest.err;
  EXPECT_EQ(m.host.exit_code, 0) << m.host.err;
  EXPECT_EQ(m.guest.exit_code, 0) << m.guest.err;
  EXPECT_NE(m.host_sums.find("C 300 "), std::string::npos) << m.host_sums;
  EXPECT_EQ(m.host_sums, m.guest_sums);
  // The checksum lines of the host's seed (the header names the build).
  std::vector<std::string> sums;
  std::istringstream in(m.host_sums);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# ", 0) != 0) sums.push_back(line);
  }
  EXPECT_EQ(test_support::folded_lines(sums), "2534dfc867706a9a x11") << "the golden checksums";
}

// A bit flipped in the guest's simulation is found at the next checksum:
// both stop with the desync status and each saves a report.
TEST(OnlineProgram, AFlippedBitOnTheGuestStopsBothWithADesync) {
  const Match m = play_match("100");
  EXPECT_NE(m.guest.err.find("qstl: net: test: SIM RNG perturbed at tick 100"), std::string::npos) << m.guest.err;
  EXPECT_EQ(m.host.exit_code, 7) << m.host.err;
  EXPECT_EQ(m.guest.exit_code, 7) << m.guest.err;
  for (const ProcessResult* r : {&m.host, &m.guest}) {
    EXPECT_NE(r->err.find("qstl: net: desync at tick "), std::string::npos) << r->err;
    EXPECT_NE(r->err.find("; report "), std::string::npos) << r->err;
  }
}

TEST(OnlineProgram, ALobbyServerThatIsNotThereEndsTheHost) {
  test_support::ScratchDir scratch{"quistal-online-e2e"};
  const std::string disc = write_disc(scratch);
  std::uint16_t closed_port = 0;
  {
    test_support::LobbyTestServer gone;
    closed_port = gone.port();
  }
  std::atomic<bool> unused{false};
  const ProcessResult h = test_support::run_process(
      {QUISTAL_EXE, disc, "--host", "--server", "http://127.0.0.1:" + std::to_string(closed_port), "--net-mode",
       "direct"},
      program_options(scratch.path(), unused, "-"));
  EXPECT_EQ(h.exit_code, 9) << h.err;
  EXPECT_NE(h.err.find("qstl: net: lobby failed error=unreachable msg="), std::string::npos) << h.err;
}

}  // namespace
