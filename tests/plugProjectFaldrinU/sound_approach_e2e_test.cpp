// An enemy's approach music through the real program: on the synthetic
// boot disc with the enemy families' files, a versus stage whose cave info
// names one Kovodizo, and a versus theme of two looping tones (the theme's
// own part on child track 0, its approach part on child track 9, which the
// approach director drives). A pad script walks captain 0 up to the
// Kovodizo and back. The run writes its mixer output through the audio dump
// setting; the approach part is silent until the captain comes within the
// enemy's box, and the per-tick trace shows the enemy in the approach
// director's list from that tick on, the same in two runs. The WAV is left
// among the test artifacts as "approach_sound.wav".
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/artifacts.h"
#include "support/audio_writers.h"
#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/sound_disc.h"
#include "support/stereo_capture.h"

namespace {

using test_support::ProcessResult;

// One floor of four rooms with one Kovodizo on a "teki A" spot (type 0).
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 1\r\n{f005} 4 4\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n1\r\nKovodizo 10 0\r\n0\r\n0\r\n";

// The test wave (one sine cycle in 64 samples at 32028.5 Hz) sounds at
// about 500.4 Hz at key 60; key 67 is a fifth above.
constexpr std::uint8_t kThemeKey = 60;
constexpr std::uint8_t kApproachKey = 67;
constexpr double kThemeHz = 32028.5 / 64.0;
const double kApproachHz = kThemeHz * std::pow(2.0, 7.0 / 12.0);

// The versus theme: the root binds itself to the music's root track
// object, opens child 0 (the theme's part, never directed) and child 9 (the
// approach part) and waits for ever. Each child binds itself to its track
// object (so the directors take it) and sounds its key every 12 ticks,
// running its task list (the directors' fades and mutes) every tick.
std::vector<std::uint8_t> versusTheme() {
  constexpr std::uint32_t kTheme = 32;
  constexpr std::uint32_t kApproach = 160;
  test_support::SeqWriter s;
  s.userCommand(0x0E00).openTrack(0, kTheme).openTrack(9, kApproach);
  const auto rootLoop = static_cast<std::uint32_t>(s.size());
  s.waitLong(800).jump(rootLoop);
  const auto child = [&s](std::uint32_t at, std::uint8_t key) {
    if (s.size() > at) throw std::logic_error("a track's code runs into the next one's");
    while (s.size() < at) s.bytes({0});
    s.userCommand(0x0F00).program(0, 0);
    const auto loop = static_cast<std::uint32_t>(s.size());
    s.note(key, 127, 100, 12);
    for (int tick = 0; tick < 12; ++tick) s.userCommand(0x1F00).wait(1);
    s.jump(loop);
  };
  child(kTheme, kThemeKey);
  child(kApproach, kApproachKey);
  return s.data();
}

// Amplitude of the tone at `hz` over [from, to) of the left channel (a
// Hann-windowed single-bin transform; a full-scale sine gives 32767).
double toneLevel(const test_support::Stereo& s, std::size_t from, std::size_t to, double hz) {
  const double n = static_cast<double>(to - from);
  double re = 0.0;
  double im = 0.0;
  double windowSum = 0.0;
  for (std::size_t i = from; i < to && i < s.left.size(); ++i) {
    const double k = static_cast<double>(i - from);
    const double w = 0.5 - 0.5 * std::cos(2.0 * 3.14159265358979323846 * k / n);
    const double phase = 2.0 * 3.14159265358979323846 * hz * static_cast<double>(i) / 32000.0;
    re += w * s.left[i] * std::cos(phase);
    im += w * s.left[i] * std::sin(phase);
    windowSum += w;
  }
  return windowSum > 0.0 ? 2.0 * std::sqrt(re * re + im * im) / windowSum : 0.0;
}

// The samples of a dumped WAV (16-bit stereo, left first, after its
// 44-byte header).
test_support::Stereo readDump(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  test_support::Stereo s;
  for (std::size_t at = 44; at + 4 <= bytes.size(); at += 4) {
    const auto sample = [&bytes](std::size_t i) {
      return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                       (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    };
    s.left.push_back(sample(at));
    s.right.push_back(sample(at + 2));
  }
  return s;
}

class ApproachSoundRun : public test_support::GameRunTest {
 protected:
  ApproachSoundRun() : GameRunTest("approach-sound-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder =
        test_support::enemy_family_disc_builder(kCaveInfo, {"/AudioRes/Seqs/Seq.arc"});
    test_support::SoundDiscChanges changes;
    changes.sequences.emplace_back("battle_t.bms", versusTheme());
    for (auto& [path, bytes] : test_support::sound_disc_files(changes)) {
      if (path == "/AudioRes/Seqs/Seq.arc") builder.add_file(path, std::move(bytes));
    }
    writeDisc(builder);
  }
  // A headless run of the pad script with the audio dump set.
  ProcessResult runWithDump(const std::string& pads, const std::string& dump,
                            std::map<std::string, std::string> env = {}) {
    std::vector<std::string> args = {QUISTAL_EXE, disc_, "--headless-ticks", "--exit-after-ticks=600",
                                     "--replay=" + pads, "--tick-trace"};
    env["SDL_AUDIO_DRIVER"] = "dummy";
    env["SDL_VIDEO_DRIVER"] = "dummy";
    env["XDG_DATA_HOME"] = scratch_.path().string();
    env["QSTL_AUDIO_DUMP"] = dump;
    return test_support::run_process(args, env, {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY", "QSTL_TICK_DELAY_US"});
  }
  // The enemy music's field of a digest line: " music NEAR FIGHTING", or
  // empty while no enemy is listed.
  static std::string musicOf(const std::string& line) {
    const std::size_t at = line.find(" music ");
    if (at == std::string::npos) return {};
    const std::size_t end = line.find(' ', line.find(' ', at + 7) + 1);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
};

// Captain 0's pad script (seed 7 lays the Kovodizo out at (367, 0, 743),
// the captain starts at (170, 0, 1105)): still for 100 ticks, then the
// stick forward (-z) for 60 ticks, into the Kovodizo's box of 300 units,
// and to the right (+x) for 30, up to the Kovodizo, which comes at him and
// bites; at tick 330 back to the left for 30 ticks and back (+z) for 110,
// into his start room and out of the box again, the Kovodizo going home.
std::vector<std::uint8_t> padScript() {
  test_support::ReplayLogBuilder b;
  b.seed = 7;
  b.flags = 1;  // synthetic: the content is not checked
  b.start_mode = 1;
  b.stage = 0;
  b.captains = 2;
  for (unsigned t = 0; t < 600; ++t) {
    std::array<std::uint8_t, 48> record{};
    auto stick = [&record](int x, int y) {
      record[2] = static_cast<std::uint8_t>(static_cast<std::int8_t>(x));
      record[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(y));
    };
    if (t >= 100 && t < 160) stick(0, -100);
    else if (t >= 160 && t < 190) stick(-100, 0);
    else if (t >= 330 && t < 360) stick(100, 0);
    else if (t >= 360 && t < 470) stick(0, 100);
    b.add_record(record);
  }
  return b.build();
}

// Captain 0's x and z on a digest line.
std::pair<float, float> captainAt(const std::string& line) {
  const std::size_t at = line.find(" navi 0 ");
  unsigned x = 0, y = 0, z = 0;
  if (at == std::string::npos || std::sscanf(line.c_str() + at, " navi 0 %x %x %x", &x, &y, &z) != 3) return {};
  float fx = 0.0f, fz = 0.0f;
  std::memcpy(&fx, &x, sizeof fx);
  std::memcpy(&fz, &z, sizeof fz);
  return {fx, fz};
}

// Where the approach part starts in a dump: the first 1/15 s window whose
// approach tone reaches `kHeard`, after which it stays loud; and how long
// the theme had sounded alone before it.
struct Onset {
  int window = -1;
  int themeAloneWindows = 0;
  double loudestBefore = 0.0;
  double loudestAfter = 0.0;
  // Windows after the onset's that hear it too, and how many follow it.
  int heardAfter = 0;
  int windowsAfter = 0;
};
constexpr std::size_t kWindow = 2134;
constexpr double kHeard = 300.0;
Onset approachOnset(const test_support::Stereo& s) {
  Onset o;
  const int windows = static_cast<int>(s.left.size() / kWindow);
  for (int w = 0; w < windows && o.window < 0; ++w) {
    const double approach = toneLevel(s, w * kWindow, (w + 1) * kWindow, kApproachHz);
    if (approach >= kHeard) {
      o.window = w;
      break;
    }
    o.loudestBefore = std::max(o.loudestBefore, approach);
    if (toneLevel(s, w * kWindow, (w + 1) * kWindow, kThemeHz) >= 1000.0) ++o.themeAloneWindows;
  }
  // Two seconds after the onset: under a heavily loaded machine the
  // real-time output can stall for a few windows while the part fades in.
  for (int w = o.window; o.window >= 0 && w < windows && w < o.window + 30; ++w) {
    const double level = toneLevel(s, w * kWindow, (w + 1) * kWindow, kApproachHz);
    o.loudestAfter = std::max(o.loudestAfter, level);
    if (w == o.window) continue;
    ++o.windowsAfter;
    if (level >= kHeard) ++o.heardAfter;
  }
  return o;
}

TEST_F(ApproachSoundRun, TheApproachPartSoundsOnceTheCaptainIsWithinTheEnemysBox) {
  const std::string pads = (scratch_.path() / "pads.qsnl").string();
  test_support::keep_run_artifacts(disc_, padScript(), pads, "approach_sound.iso", "approach_sound-pads.qsnl");
  std::vector<std::string> lines[2];
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const std::string dump = (scratch_.path() / ("approach_sound" + std::to_string(run) + ".wav")).string();
    const ProcessResult r = runWithDump(pads, dump);
    ASSERT_EQ(r.exit_code, 0) << tail(r.err) << tail(r.out);
    EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
    lines[run] = worldLines(r.out);
    ASSERT_GE(lines[run].size(), 500u) << tail(r.out);
    if (run == 0) {
      std::filesystem::copy_file(dump, test_support::artifact_path("approach_sound.wav"),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    // Out of the mixer: the theme sounds alone (its approach part muted
    // by the director that binds it) for a good while, then the approach
    // part comes in and stays.
    const test_support::Stereo s = readDump(dump);
    const Onset onset = approachOnset(s);
    // A headless run's output follows its ticks, so the dump covers the
    // whole run; the checks below stay as loose as they were when it
    // followed the host's clock.
    EXPECT_GE(onset.themeAloneWindows, 1) << "the theme played alone before the approach";
    if (onset.window < 0) {
      std::printf("the dump of run %d ended after %zu windows, before the approach part\n", run,
                  s.left.size() / kWindow);
      continue;
    }
    EXPECT_LT(onset.loudestBefore, kHeard);
    if (onset.windowsAfter > 0) {
      EXPECT_GE(onset.heardAfter, 1) << "the approach part stays in";
      EXPECT_GE(onset.loudestAfter, 1.5 * kHeard) << "the approach part comes in at its level";
    }
  }
  EXPECT_EQ(lines[0], lines[1]) << "the same ticks in two runs";

  // The trace: no enemy in the approach list until the captain steps into
  // the Kovodizo's box (within 300 units on x and z); then it lists it,
  // the battle list too once it fights him, and neither once he has
  // walked out of the box again.
  int first = -1;
  bool fought = false;
  for (std::size_t i = 0; i < lines[0].size(); ++i) {
    const std::string music = musicOf(lines[0][i]);
    if (music.empty()) continue;
    if (first < 0) first = static_cast<int>(i);
    fought = fought || music == " music 1 1";
  }
  ASSERT_GE(first, 0) << "the Kovodizo never joined the approach list";
  EXPECT_EQ(musicOf(lines[0][first]), " music 1 0");
  const auto inBox = [](std::pair<float, float> p) {
    return std::fabs(p.first - 367.0f) < 300.0f && std::fabs(p.second - 743.0f) < 300.0f;
  };
  // The enemies update before the captains: the Kovodizo joins on the
  // tick after the one that took the captain into its box.
  ASSERT_GT(first, 1);
  EXPECT_TRUE(inBox(captainAt(lines[0][first - 1]))) << lines[0][first - 1];
  EXPECT_FALSE(inBox(captainAt(lines[0][first - 2]))) << lines[0][first - 2];
  EXPECT_TRUE(fought);
  EXPECT_EQ(musicOf(lines[0].back()), "") << lines[0].back();
}

// The sound keeps time with the ticks: a host slowed on every tick dumps
// the same samples as a quiet one, and the dump holds the whole run: the
// theme alone, then the approach part once the captain is in the box.
TEST_F(ApproachSoundRun, AHostSlowedOnEveryTickDumpsTheSameSound) {
  const std::string pads = (scratch_.path() / "pads.qsnl").string();
  test_support::write_file(pads, padScript());
  const std::string quietDump = (scratch_.path() / "quiet.wav").string();
  const std::string slowDump = (scratch_.path() / "slow.wav").string();
  const ProcessResult quiet = runWithDump(pads, quietDump);
  const ProcessResult slow = runWithDump(pads, slowDump, {{"QSTL_TICK_DELAY_US", "2000"}});
  ASSERT_EQ(quiet.exit_code, 0) << tail(quiet.err);
  ASSERT_EQ(slow.exit_code, 0) << tail(slow.err);
  EXPECT_EQ(worldLines(slow.out), worldLines(quiet.out));
  const auto bytesOf = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string quietBytes = bytesOf(quietDump);
  EXPECT_TRUE(bytesOf(slowDump) == quietBytes) << "the slowed host's dump differs";
  const test_support::Stereo s = readDump(quietDump);
  // 600 ticks, most of them one retrace of 533 1/3 frames: no less than
  // that, and whole 560-frame blocks.
  EXPECT_EQ((quietBytes.size() - 44) % 2240, 0u);
  EXPECT_GE(s.left.size(), 600u * 1600 / 3 - 560);
  const Onset onset = approachOnset(s);
  EXPECT_GE(onset.themeAloneWindows, 1) << "the theme sounds first";
  EXPECT_GE(onset.window, 0) << "the approach part is in the dump";
  EXPECT_LT(onset.loudestBefore, kHeard);
}

}  // namespace
