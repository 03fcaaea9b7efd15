// The captains through the real program: a headless versus run on the
// synthetic disc (with the captain archive's animation list, motions and
// collision) births both captains at their starts; a replay written here
// from a pad script (the stick forward for 60 ticks, B held for 15, Y
// once) drives the run, and the world's per-tick digest with the
// captains' fields is the same for two runs and for a recorded run and
// its replay.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/artifacts.h"
#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"

namespace {

using test_support::ProcessResult;

struct Captain {
  int index = -1;
  float x = 0.0f, y = 0.0f, z = 0.0f, life = 0.0f;
  int alive = -1, state = -2, spray0 = 0, spray1 = 0;
};

float floatOf(unsigned bits) {
  float f = 0.0f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// The captains of one digest line.
std::vector<Captain> captainsOf(const std::string& line) {
  std::vector<Captain> out;
  for (std::size_t at = line.find(" navi "); at != std::string::npos; at = line.find(" navi ", at + 1)) {
    Captain c;
    unsigned x = 0, y = 0, z = 0, life = 0;
    if (std::sscanf(line.c_str() + at, " navi %d %x %x %x %x %d %d %d %d", &c.index, &x, &y, &z, &life, &c.alive,
                    &c.state, &c.spray0, &c.spray1) != 9) {
      ADD_FAILURE() << line;
      break;
    }
    c.x = floatOf(x);
    c.y = floatOf(y);
    c.z = floatOf(z);
    c.life = floatOf(life);
    out.push_back(c);
  }
  return out;
}

class CaptainRun : public test_support::GameRunTest {
 protected:
  CaptainRun() : GameRunTest("captain-e2e") {}
  // The pad script: main stick forward (pad 0's y axis) over [10, 70), B
  // held over [100, 115), Y pressed at 140; 600 ticks of the versus stage.
  std::string padScript() {
    test_support::ReplayLogBuilder b;
    b.seed = 11;
    b.flags = 1;  // synthetic: the content is not checked
    b.start_mode = 1;
    b.stage = 0;
    b.captains = 2;
    for (unsigned t = 0; t < 600; ++t) {
      std::array<std::uint8_t, 48> record{};
      std::uint16_t buttons = 0;
      if (t >= 100 && t < 115) buttons |= 0x0200;
      if (t == 140) buttons |= 0x0800;
      record[0] = static_cast<std::uint8_t>(buttons);
      record[1] = static_cast<std::uint8_t>(buttons >> 8);
      if (t >= 10 && t < 70) record[3] = 100;  // main stick y
      b.add_record(record);
    }
    const std::string path = (scratch_.path() / "pads.qsnl").string();
    test_support::write_file(path, b.build());
    return path;
  }

  // The squad's pad script: the stick forward over [0, 60), B held over
  // [60, 75), the stick back over [75, 150], A held over [151, 161), X at
  // 200, B held over [240, 255), C-stick sweeps over [300, 400], Y at 450.
  std::string squadScript() {
    test_support::ReplayLogBuilder b;
    b.seed = 12;
    b.flags = 1;
    b.start_mode = 1;
    b.stage = 0;
    b.captains = 2;
    for (unsigned t = 0; t < 600; ++t) {
      std::array<std::uint8_t, 48> record{};
      std::uint16_t buttons = 0;
      if (t >= 60 && t < 75) buttons |= 0x0200;
      if (t >= 151 && t < 161) buttons |= 0x0100;
      if (t == 200) buttons |= 0x0400;
      if (t >= 240 && t < 255) buttons |= 0x0200;
      if (t == 450) buttons |= 0x0800;
      record[0] = static_cast<std::uint8_t>(buttons);
      record[1] = static_cast<std::uint8_t>(buttons >> 8);
      if (t < 60) record[3] = 100;
      if (t >= 75 && t <= 150) record[3] = static_cast<std::uint8_t>(-100);
      if (t >= 300 && t <= 400) {
        const double a = (t - 300) * 0.08;
        record[4] = static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(90.0 * std::sin(a))));
        record[5] = static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(90.0 * std::cos(a))));
      }
      b.add_record(record);
    }
    const std::string path = (scratch_.path() / "squad.qsnl").string();
    test_support::write_file(path, b.build());
    return path;
  }

  // Both captains' pads: captain 0 (port 1, record bytes 0..11) whistles
  // over [40, 55) and walks its squad forward over [90, 150); captain 1
  // (port 2, bytes 12..23) punches at 10 with nobody to throw, whistles
  // over [80, 95) and throws with A held for 4 ticks at 200, 240, 280,
  // 320 and 360.
  std::string twoCaptainsScript() {
    test_support::ReplayLogBuilder b;
    b.seed = 13;
    b.flags = 1;
    b.start_mode = 1;
    b.stage = 0;
    b.captains = 2;
    for (unsigned t = 0; t < 600; ++t) {
      std::array<std::uint8_t, 48> record{};
      std::uint16_t first = 0, second = 0;
      if (t >= 40 && t < 55) first |= 0x0200;
      if (t == 10) second |= 0x0100;
      if (t >= 80 && t < 95) second |= 0x0200;
      for (unsigned at = 200; at <= 360; at += 40) {
        if (t >= at && t < at + 4) second |= 0x0100;
      }
      record[0] = static_cast<std::uint8_t>(first);
      record[1] = static_cast<std::uint8_t>(first >> 8);
      if (t >= 90 && t < 150) record[3] = 100;
      record[12] = static_cast<std::uint8_t>(second);
      record[13] = static_cast<std::uint8_t>(second >> 8);
      b.add_record(record);
    }
    const std::string path = (scratch_.path() / "two-captains.qsnl").string();
    test_support::write_file(path, b.build());
    return path;
  }

};

TEST_F(CaptainRun, TheVersusStageBirthsBothCaptainsAtTheirStarts) {
  const ProcessResult r = run({"--headless-ticks", "--exit-after-ticks=60", "--vs-stage=0", "--seed=3", "--tick-trace"});
  ASSERT_EQ(r.exit_code, 0) << tail(r.err) << tail(r.out);
  EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(r.out);
  ASSERT_FALSE(lines.empty());
  const std::vector<Captain> first = captainsOf(lines.front());
  ASSERT_EQ(first.size(), 2u) << lines.front();
  // At the two nests of the generated floor: on its ground (height 0), a
  // room apart at least.
  EXPECT_EQ(first[0].index, 0);
  EXPECT_EQ(first[1].index, 1);
  EXPECT_FLOAT_EQ(first[0].y, 0.0f) << lines.front();
  EXPECT_FLOAT_EQ(first[1].y, 0.0f) << lines.front();
  EXPECT_GE(std::hypot(first[0].x - first[1].x, first[0].z - first[1].z), 170.0f) << lines.front();
  for (const Captain& c : first) {
    EXPECT_EQ(c.alive, 1);
    EXPECT_FLOAT_EQ(c.life, 100.0f);
    EXPECT_EQ(c.state, 0) << "Walk";
  }
}

TEST_F(CaptainRun, FourCaptainsOfAVersusRunStartBesideTheirTeamsNests) {
  const ProcessResult r = run({"--headless-ticks", "--exit-after-ticks=60", "--vs-stage=0", "--vs-players=4",
                               "--seed=3", "--tick-trace"});
  ASSERT_EQ(r.exit_code, 0) << tail(r.err) << tail(r.out);
  EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(r.out);
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : {lines.front(), lines.back()}) {
    const std::vector<Captain> c = captainsOf(line);
    ASSERT_EQ(c.size(), 4u) << line;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(c[i].index, i);
      EXPECT_EQ(c[i].alive, 1);
    }
  }
  // Captains 0 and 1 stand on their nests; 2 and 3 six per cent of the way
  // from their own team's nest towards the other.
  const std::vector<Captain> c = captainsOf(lines.front());
  for (int i = 2; i < 4; ++i) {
    const Captain& own = c[i - 2];
    const Captain& other = c[3 - i];
    EXPECT_NEAR(c[i].x, own.x + 0.06f * (other.x - own.x), 0.01f) << lines.front();
    EXPECT_NEAR(c[i].z, own.z + 0.06f * (other.z - own.z), 0.01f) << lines.front();
  }
}

TEST_F(CaptainRun, APadScriptDrivesTheCaptainTheSameWayInEveryRunAndItsReplay) {
  const std::string pads = padScript();
  // Kept for comparing builds: TRACE_DISC=captain-run.iso with
  // --replay=captain-run-pads.qsnl.
  for (const auto& [from, to] : {std::pair<std::string, const char*>{disc_, "captain-run.iso"},
                                 std::pair<std::string, const char*>{pads, "captain-run-pads.qsnl"}}) {
    std::filesystem::copy_file(from, test_support::artifact_path(to), std::filesystem::copy_options::overwrite_existing);
  }
  std::vector<std::string> digests[2];
  for (auto& digest : digests) {
    const ProcessResult r = run({"--headless-ticks", "--replay=" + pads, "--tick-trace"});
    ASSERT_EQ(r.exit_code, 0) << tail(r.err) << tail(r.out);
    digest = worldLines(r.out);
  }
  ASSERT_GE(digests[0].size(), 550u);
  EXPECT_EQ(digests[0], digests[1]);

  // The stick walked captain 0 away from its start, the whistle (Gather,
  // 4) came and went; captain 1 stayed where it was born.
  const std::vector<Captain> start = captainsOf(digests[0].front());
  const std::vector<Captain> end = captainsOf(digests[0].back());
  ASSERT_EQ(start.size(), 2u);
  ASSERT_EQ(end.size(), 2u);
  const float dx = end[0].x - start[0].x, dz = end[0].z - start[0].z;
  EXPECT_GT(dx * dx + dz * dz, 40.0f * 40.0f) << digests[0].back();
  EXPECT_FLOAT_EQ(end[1].x, start[1].x);
  bool whistled = false;
  for (const std::string& line : digests[0]) {
    const std::vector<Captain> c = captainsOf(line);
    whistled = whistled || (!c.empty() && c[0].state == 4);
  }
  EXPECT_TRUE(whistled);
  EXPECT_EQ(end[0].state, 0);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(digests[0]), "dd5cf43dff4c762c x596") << "the golden digests";
  // A recorded run of the same script plays back to the same digest.
  const std::string log = (scratch_.path() / "recorded.qsnl").string();
  const ProcessResult recorded = run({"--headless-ticks", "--replay=" + pads, "--record=" + log, "--tick-trace"});
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err);
  const ProcessResult replayed = run({"--headless-ticks", "--replay=" + log, "--tick-trace"});
  ASSERT_EQ(replayed.exit_code, 0) << tail(replayed.err);
  EXPECT_EQ(worldLines(replayed.out), worldLines(recorded.out));
  EXPECT_EQ(worldLines(recorded.out), digests[0]);
}

// The squad's script through the program: with nobody to throw, A becomes
// a punch (2) and B whistles (4); two runs give the same digests. The disc
// and the log are kept as artefacts for comparing builds.
TEST_F(CaptainRun, TheSquadPadScriptRunsTheSameInTwoRuns) {
  const std::string pads = squadScript();
  std::filesystem::copy_file(pads, test_support::artifact_path("squad-pads.qsnl"),
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(disc_, test_support::artifact_path("squad.iso"),
                             std::filesystem::copy_options::overwrite_existing);
  std::vector<std::string> digests[2];
  for (auto& digest : digests) {
    const ProcessResult r = run({"--headless-ticks", "--replay=" + pads, "--tick-trace"});
    ASSERT_EQ(r.exit_code, 0) << tail(r.err) << tail(r.out);
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << tail(r.err);
    digest = worldLines(r.out);
  }
  ASSERT_GE(digests[0].size(), 550u);
  EXPECT_EQ(digests[0], digests[1]);
  bool punched = false;
  bool whistled = false;
  for (const std::string& line : digests[0]) {
    const std::vector<Captain> c = captainsOf(line);
    if (c.empty()) continue;
    punched = punched || c[0].state == 2;
    whistled = whistled || c[0].state == 4;
  }
  EXPECT_TRUE(punched);
  EXPECT_TRUE(whistled);
}

// Captain 1 beside captain 0's squad: the versus screens give each
// captain its pad; captain 1 punches with an empty squad, whistles its
// tufflets in and throws five of them while captain 0 whistles and walks
// its own squad. Two runs give the same digests; the log is kept as an
// artefact for comparing builds.
TEST_F(CaptainRun, CaptainOneWhistlesThrowsAndPunchesBesideCaptainZerosSquad) {
  const std::string pads = twoCaptainsScript();
  std::filesystem::copy_file(pads, test_support::artifact_path("two-captains.qsnl"),
                             std::filesystem::copy_options::overwrite_existing);
  std::vector<std::string> digests[2];
  for (auto& digest : digests) {
    const ProcessResult r = run({"--headless-ticks", "--replay=" + pads, "--tick-trace"});
    ASSERT_EQ(r.exit_code, 0) << tail(r.err) << tail(r.out);
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << tail(r.err);
    EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
    digest = worldLines(r.out);
  }
  ASSERT_GE(digests[0].size(), 550u);
  EXPECT_EQ(digests[0], digests[1]);

  // Each captain's states in order, a repeated state once: the ticks they
  // were entered at.
  std::vector<std::pair<int, std::size_t>> entered[2];
  for (std::size_t tick = 0; tick < digests[0].size(); ++tick) {
    const std::vector<Captain> c = captainsOf(digests[0][tick]);
    ASSERT_EQ(c.size(), 2u) << digests[0][tick];
    for (int i = 0; i < 2; ++i) {
      if (entered[i].empty() || entered[i].back().first != c[i].state) entered[i].emplace_back(c[i].state, tick);
    }
  }
  auto count = [](const std::vector<std::pair<int, std::size_t>>& states, int state, std::size_t before) {
    int n = 0;
    for (const auto& [s, tick] : states) n += s == state && tick < before ? 1 : 0;
    return n;
  };
  constexpr int kPunch = 2, kGather = 4, kThrow = 5;
  EXPECT_EQ(count(entered[1], kPunch, 80), 1) << "the first A punches: nobody to throw";
  EXPECT_EQ(count(entered[1], kGather, 200), 1);
  EXPECT_EQ(count(entered[1], kThrow, 600), 5) << "each later A throws a tufflet";
  EXPECT_EQ(count(entered[1], kPunch, 600), 1);
  EXPECT_EQ(count(entered[0], kGather, 80), 1);
  EXPECT_EQ(count(entered[0], kThrow, 600) + count(entered[0], kPunch, 600), 0) << "captain 0 never pressed A";
  const std::vector<Captain> start = captainsOf(digests[0].front());
  const std::vector<Captain> end = captainsOf(digests[0].back());
  const float dx = end[0].x - start[0].x, dz = end[0].z - start[0].z;
  EXPECT_GT(dx * dx + dz * dz, 40.0f * 40.0f) << "captain 0 walked its squad forward";
}

}  // namespace
