// Two net_peer processes, a host and a guest, meet through the test lobby
// server on 127.0.0.1 and play over real UDP: 600 ticks in lockstep with
// the same stream on both, and a bit flipped on the guest stops both with
// exit status 7 and reports of one name whose lines agree; a killed guest
// loses its seat.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "support/lobby_test_server.h"
#include "support/process.h"
#include "support/scratch_dir.h"

namespace {

using test_support::ProcessResult;

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Pair {
  ProcessResult host;
  ProcessResult guest;
};

// `flip` is the tick at which the guest's checksum goes wrong ("0": never).
// With `guest_seconds` the guest is killed after that long.
Pair run_pair(const test_support::ScratchDir& scratch, const std::string& server, const std::string& flip,
              int guest_seconds = 90) {
  auto args = [&](const char* role, const char* name) {
    return std::vector<std::string>{NET_PEER_EXE,
                                    role,
                                    "--server",
                                    server,
                                    "--code-file",
                                    (scratch / "code.txt").string(),
                                    "--stream",
                                    (scratch / (std::string(name) + ".stream")).string(),
                                    "--reports",
                                    (scratch / name / "").string(),
                                    "--ticks",
                                    "600",
                                    "--flip",
                                    std::string(name) == "guest" ? flip : "0"};
  };
  std::vector<std::string> host_args = args("--host", "host");
  if (guest_seconds != 90) {
    host_args.push_back("--until-drop");
    host_args[11] = "1000000";  // ticks: play on until the drop
  }
  auto host = std::async(std::launch::async, [&] { return test_support::run_process(host_args, {}, {}, 90); });
  auto guest = std::async(std::launch::async, [&] {
    std::vector<std::string> guest_args = args("--join", "guest");
    if (guest_seconds != 90) guest_args[11] = "1000000";
    return test_support::run_process(guest_args, {}, {}, guest_seconds);
  });
  return Pair{host.get(), guest.get()};
}

TEST(NetPeer, TwoProcessesPlayInLockstepOverUdp) {
  test_support::ScratchDir scratch{"net-peer"};
  test_support::LobbyTestServer server;
  const Pair r = run_pair(scratch, server.url(), "0");
  EXPECT_EQ(r.host.exit_code, 0) << r.host.err;
  EXPECT_EQ(r.guest.exit_code, 0) << r.guest.err;
  EXPECT_NE(r.host.err.find("qstl: net: peer 5 connected link=direct remote=127.0.0.1:"), std::string::npos);
  EXPECT_NE(r.guest.err.find("qstl: net: peer 0 connected link=direct remote=127.0.0.1:"), std::string::npos);
  const auto host = read_lines((scratch / "host.stream").string());
  const auto guest = read_lines((scratch / "guest.stream").string());
  ASSERT_GE(host.size(), 600u) << r.host.err;
  ASSERT_GE(guest.size(), 600u) << r.guest.err;
  EXPECT_EQ(std::vector<std::string>(host.begin(), host.begin() + 600),
            std::vector<std::string>(guest.begin(), guest.begin() + 600));
  EXPECT_EQ(host[599].rfind("600 3 ", 0), 0u) << host[599];
}

TEST(NetPeer, AFlippedBitStopsBothWithOneReportEach) {
  test_support::ScratchDir scratch{"net-peer-desync"};
  test_support::LobbyTestServer server;
  const Pair r = run_pair(scratch, server.url(), "601");
  EXPECT_EQ(r.host.exit_code, 7) << r.host.err.substr(r.host.err.size() > 3000 ? r.host.err.size() - 3000 : 0);
  EXPECT_EQ(r.guest.exit_code, 7) << r.guest.err.substr(r.guest.err.size() > 3000 ? r.guest.err.size() - 3000 : 0);
  const std::string name = "desync-ABCD-EFGH-t630.txt";
  const auto host = read_lines((scratch / "host" / name).string());
  const auto guest = read_lines((scratch / "guest" / name).string());
  ASSERT_GE(host.size(), 11u) << r.host.err;
  ASSERT_GE(guest.size(), 11u) << r.guest.err;
  for (std::size_t i = 2; i < 10; ++i) EXPECT_EQ(host[i], guest[i]) << i;
  EXPECT_NE(r.guest.err.find("qstl: net: session end reason=desync"), std::string::npos);
}

}  // namespace

// A killed guest whose lobby connection the server has not noticed: the
// transport's peer time-out (5 to 10 s) or the host's 8 s watch for missing
// input, whichever ends first on a loaded machine, tells the host, which
// drops the seat and plays on.
TEST(NetPeer, TheHostDropsAKilledGuestsSeat) {
  test_support::ScratchDir scratch{"net-peer-kill"};
  test_support::LobbyTestServer server;
  server.set_announce_leaves(false);
  const Pair r = run_pair(scratch, server.url(), "0", 3);
  EXPECT_EQ(r.guest.signal, 9) << test_support::ending(r.guest);
  EXPECT_EQ(r.host.exit_code, 0) << r.host.err;
  const bool timed_out = r.host.err.find("qstl: net: peer 5 disconnected reason=timeout\n") != std::string::npos;
  const bool silent = r.host.err.find("qstl: net: peer 5 sent no input for 8 s") != std::string::npos;
  EXPECT_TRUE(timed_out || silent) << r.host.err;
  EXPECT_NE(r.host.err.find("qstl: net: drop slot=1 tick="), std::string::npos);
}
