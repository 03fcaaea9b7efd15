// The music's switches through the real program, on the challenge floor
// of the enemy families' disc (seed 7 puts the enemy listed after the
// pellet plant some 520 units behind captain 0's start, to his right) with
// a cave music that binds its root and its tufflet-number tracks, so the
// directors holding them become ready. The run prints a "music tick" line
// at each switch.
//
// The low-life tempo: a Kovodizo that sees 1,000 units far and bites
// within 150 all round for 15 comes at the captain standing and bites him
// again and again. The tempo director comes on at the bite that takes him
// to 40 of his 100 (the first at or below half his life) and goes off when
// a last bite kills him (a dead captain votes it off; the second captain is
// unhurt).
//
// The tufflet-number music: with a far-jumping Frog in the Kovodizo's place
// and a course of ten buds, the Frog presses the captain's squad one by
// one; the number director comes on at the first death, which leaves nine.
// The same on a story day: ten wild tufflets on the treasure course and the
// Frog pressing them; the day's state switches the director on at the
// death that leaves nine, and, with the red onyon beside the captain, off
// when the tufflets he calls out of it make ten again.
//
// A versus team's tension: the team's squad carries three yellow marbles
// home, and its nest's taking in the third switches the tension on; with
// the versus HUD on the disc, a fourth decides the battle as its intake
// starts, and its nest's taking it in switches the tension off.
//
// Each run's digests have a golden, and the digests and the music lines are
// the same in a second run and in the replay of the recorded run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "plugProjectCorwentU/StoryDayRun.h"
#include "support/audio_writers.h"
#include "support/directed_music.h"
#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/ground_enemy_disc.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/sound_disc.h"
#include "support/story_treasure_disc.h"
#include "support/tick_trace_fields.h"
#include "support/title_screen_files.h"
#include "support/world_writers.h"

namespace {

using test_support::ProcessResult;

// One floor of four rooms: one pellet plant and one Kovodizo on "teki A"
// spots and one red Vodizo on a "teki B" spot, each fixed (weight 10).
// Listed after the plant, the Kovodizo takes the spot behind captain 0's
// start, to his right, that the walk to it reaches.
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 3\r\n{f005} 4 4\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nPelplant 10 0\r\nKovodizo 10 0\r\nVodizo 10 1\r\n0\r\n0\r\n";
// The Kovodizo's parameters: a sight of 1,000 (fp12), a bite that hits
// within 150 (fp22) at any angle (fp23) for 15 (fp24).
constexpr const char* kBitingKovodizo =
    "_eof\nfp00 4 45.0\nfp12 4 1000.0\nfp22 4 150.0\nfp23 4 180.0\nfp24 4 15.0\nfp31 4 0.0\n_eof\nfp03 4 60.0\n_eof\n";

// The cave music: directed_cave_music(), binding the directors' tracks.
using test_support::directed_cave_music;

// The low-life run: up to just after the captain's death, which ends the floor.
constexpr unsigned kTicks = 1030;

// A run of the program with its "music tick" lines.
class MusicRun : public test_support::GameRunTest {
 protected:
  explicit MusicRun(const char* scratch) : GameRunTest(scratch) {}
  // The "music tick" lines of a run's output, in order.
  static std::vector<std::string> musicLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("music tick ", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
  // The same pad script again and the recorded log both give the digests
  // and the music lines.
  void expectAlikeAgainAndInReplay(const RecordedRun& recorded, const std::vector<std::string>& lines,
                                   const std::vector<std::string>& music) {
    for (const std::string& log : {recorded.pads, recorded.record}) {
      const ProcessResult again = run({"--headless-ticks", "--replay=" + log, "--tick-trace"});
      ASSERT_EQ(again.exit_code, 0) << log << tail(again.err);
      EXPECT_EQ(worldLines(again.out), lines) << log;
      EXPECT_EQ(musicLines(again.out), music) << log;
    }
  }
};

// A challenge floor of the enemy families' disc with one enemy of
// `folder` (its parameters `parms`) where the Kovodizo of the usual floor
// stands, the cave music that binds its tracks and, when `stages` is not
// empty, that challenge course list.
class MusicSwitchRun : public MusicRun {
 protected:
  MusicSwitchRun(const char* scratch, const char* folder, const char* parms, const char* stages = "")
      : MusicRun(scratch), folder_(folder), parms_(parms), stages_(stages) {}
  void SetUp() override {
    const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
    const std::string stagesPath = "/user/Ruvel/challenge/stages.txt";
    test_support::DiscImageBuilder builder = test_support::boot_disc_builder(
        {caveInfoPath, "/enemy/enemyResList.txt", "/AudioRes/Seqs/Seq.arc", stagesPath});
    for (auto& [path, bytes] : test_support::enemy_family_files_with_parms(folder_, parms_)) {
      builder.add_file(path, std::move(bytes));
    }
    std::string caveInfo = kCaveInfo;
    caveInfo.replace(caveInfo.find("Kovodizo"), 8, folder_);
    builder.add_file(caveInfoPath, std::vector<std::uint8_t>(caveInfo.begin(), caveInfo.end()));
    const std::string stages = stages_.empty() ? kUsualStages : stages_;
    builder.add_file(stagesPath, std::vector<std::uint8_t>(stages.begin(), stages.end()));
    // Whichever cave music the stage's conductor plays.
    test_support::SoundDiscChanges changes;
    for (const char* name : {"caveconc.bms", "caverelax.bms", "cavesoil.bms"}) {
      changes.sequences.emplace_back(name, directed_cave_music());
    }
    for (auto& [path, bytes] : test_support::sound_disc_files(changes)) {
      if (path == "/AudioRes/Seqs/Seq.arc") builder.add_file(path, std::move(bytes));
    }
    writeDisc(builder);
  }
  // The boot disc's course: 4 blue buds, 300 s.
  static constexpr const char* kUsualStages =
      "1\r\n1 caveinfo.txt 0 4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n300 0 1\r\n";
  std::string folder_, parms_, stages_;
};

class LowLifeMusicRun : public MusicSwitchRun {
 protected:
  LowLifeMusicRun() : MusicSwitchRun("low-life-music-e2e", "Kovodizo", kBitingKovodizo) {}
  // The challenge's pad: after the ready-go the stick forward and to the
  // right (toward the camera and the Kovodizo) over [140, 220), then
  // nothing: the captain stands where the Kovodizo comes to bite him, the
  // first bite at 266 and one every 124 ticks after, the seventh at 1010.
  static std::vector<std::uint8_t> padScript() {
    test_support::ReplayLogBuilder b = test_support::challenge_script_builder();
    for (unsigned t = 0; t < kTicks; ++t) {
      std::array<std::uint8_t, 48> record{};
      if (t >= 140 && t < 220) {
        record[2] = 70;
        record[3] = static_cast<std::uint8_t>(-70);
      }
      b.add_record(record);
    }
    return b.build();
  }
};

// Captain 0 on a world line: life (float bits) and alive flag.
struct CaptainLife {
  std::string life;
  int alive = -1;
};

std::map<unsigned, CaptainLife> captainLives(const std::vector<std::string>& lines) {
  std::map<unsigned, CaptainLife> lives;
  for (const std::string& line : lines) {
    unsigned tick = 0;
    const std::size_t at = line.find(" navi 0 ");
    if (std::sscanf(line.c_str(), "world tick %u", &tick) != 1 || at == std::string::npos) continue;
    std::istringstream in(line.substr(at + 8));
    std::string x, y, z;
    CaptainLife c;
    in >> x >> y >> z >> c.life >> c.alive;
    lives[tick] = c;
  }
  return lives;
}

TEST_F(LowLifeMusicRun, TheTempoComesOnAtTheBiteToHalfLifeAndGoesOffWhenTheCaptainDiesAlikeInTwoRunsAndTheReplay) {
  const RecordedRun recording = recordPadRun(padScript(), "low-life-music.iso", "low-life-music-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  // The challenge's scene goes while the music plays: its fade ends.
  EXPECT_EQ(test_support::problem_lines(recorded.out), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 1000u) << tail(recorded.out);

  // The bites take 15 each: 100, 85, 70, 55, 40 ... and the seventh kills
  // him. The tempo is switched on at the tick of the bite to 40 (55 is
  // above half) and off at the tick he dies, once each; nothing else of
  // the music is switched (no tufflet dies).
  const std::map<unsigned, CaptainLife> lives = captainLives(lines);
  std::vector<std::string> changes;
  unsigned halfLife = 0, death = 0;
  for (const auto& [tick, c] : lives) {
    if (changes.empty() || changes.back() != c.life) changes.push_back(c.life);
    if (halfLife == 0 && c.life == "42200000") halfLife = tick;
    if (death == 0 && c.alive == 0) death = tick;
  }
  ASSERT_GE(changes.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(changes.begin(), changes.begin() + 5),
            (std::vector<std::string>{"42c80000", "42aa0000", "428c0000", "425c0000", "42200000"}));
  ASSERT_NE(halfLife, 0u) << "never bitten down to 40";
  ASSERT_NE(death, 0u) << "the captain never died";
  ASSERT_TRUE(lives.count(halfLife - 1) != 0);
  EXPECT_EQ(lives.at(halfLife - 1).life, "425c0000") << "55 just before";
  const std::vector<std::string> music = musicLines(recorded.out);
  EXPECT_EQ(music, (std::vector<std::string>{"music tick " + std::to_string(halfLife) + " tempo on",
                                             "music tick " + std::to_string(death) + " tempo off"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "16f74aef55ad1650 x1006") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines, music);
}

// The Frog's parameters: it sees 1,000 far all round (fp12, fp13) and
// jumps at what is within 200 at any angle (fp20, fp21), pressing the
// tufflets it lands on.
constexpr const char* kFarJumpingFrog =
    "_eof\nfp00 4 60.0\nfp12 4 1000.0\nfp13 4 180.0\nfp20 4 200.0\nfp21 4 180.0\nfp24 4 10.0\n_eof\n"
    "fp01 4 1.5\nfp02 4 400.0\nfp03 4 0.2\n_eof\n";
// The course with ten blue buds.
constexpr const char* kTenBudStages =
    "1\r\n1 caveinfo.txt 0 10 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n300 0 1\r\n";

// The tufflet-number music: on the same floor with a Frog in the
// Kovodizo's place and a course of ten buds, captain 0 whistles the ten
// into his squad and walks them toward the Frog, which jumps at them and
// presses one after another. The number director comes on at the first
// death, which leaves nine on the field, and stays on at the second.
class FewTuffletsMusicRun : public MusicSwitchRun {
 protected:
  FewTuffletsMusicRun() : MusicSwitchRun("few-tufflets-music-e2e", "Frog", kFarJumpingFrog, kTenBudStages) {}
  static constexpr unsigned kTicks = 800;
  // The challenge's pad: B held over [100, 115) whistles the ten buds
  // standing about the captain, then the stick forward and to the right
  // over [140, 230), then nothing.
  static std::vector<std::uint8_t> padScript() {
    test_support::ReplayLogBuilder b = test_support::challenge_script_builder();
    for (unsigned t = 0; t < kTicks; ++t) {
      std::array<std::uint8_t, 48> record{};
      if (t >= 100 && t < 115) record[1] = 0x02;  // B
      if (t >= 140 && t < 230) {
        record[2] = 70;
        record[3] = static_cast<std::uint8_t>(-70);
      }
      b.add_record(record);
    }
    return b.build();
  }
};

// The field's tufflet count and the deaths since the last reset on a world
// line.
struct Tufflets {
  int alive = -1;
  int deaths = -1;
};

std::map<unsigned, Tufflets> tuffletCounts(const std::vector<std::string>& lines) {
  std::map<unsigned, Tufflets> counts;
  for (const std::string& line : lines) {
    unsigned tick = 0;
    const std::size_t tuffs = line.find(" tuffs ");
    const std::size_t stats = line.find(" stats ");
    if (std::sscanf(line.c_str(), "world tick %u", &tick) != 1 || tuffs == std::string::npos ||
        stats == std::string::npos) {
      continue;
    }
    Tufflets t;
    std::sscanf(line.c_str() + tuffs, " tuffs %d", &t.alive);
    std::sscanf(line.c_str() + stats, " stats b%*d/%*d/%*d d%*d/%*d/%*d/%d", &t.deaths);
    counts[tick] = t;
  }
  return counts;
}

TEST_F(FewTuffletsMusicRun, TheNumberMusicComesOnAtTheFirstDeathThatLeavesNineAlikeInTwoRunsAndTheReplay) {
  const RecordedRun recording = recordPadRun(padScript(), "few-tufflets-music.iso", "few-tufflets-music-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  // The challenge's scene goes while the music plays: its fade ends.
  EXPECT_EQ(test_support::problem_lines(recorded.out), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), kTicks - 10) << tail(recorded.out);

  // Ten on the field and no death until the first press; the first leaves
  // nine, the second eight.
  const std::map<unsigned, Tufflets> counts = tuffletCounts(lines);
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.begin()->second.alive, 10);
  unsigned first = 0, second = 0;
  for (const auto& [tick, t] : counts) {
    if (first == 0 && t.deaths == 1) first = tick;
    if (second == 0 && t.deaths == 2) second = tick;
  }
  ASSERT_NE(first, 0u) << "no tufflet died";
  ASSERT_NE(second, 0u) << "no second tufflet died";
  EXPECT_EQ(counts.at(first - 1).alive, 10);
  EXPECT_EQ(counts.at(first).alive, 9);
  EXPECT_EQ(counts.at(second).alive, 8);
  // Switched on at the first death's tick, once; the tempo is not touched
  // (nobody is hurt).
  const std::vector<std::string> music = musicLines(recorded.out);
  EXPECT_EQ(music, std::vector<std::string>{"music tick " + std::to_string(first) + " number on"});

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "2ad74c7c2bc25c2e x796") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines, music);
}

// The tufflet-number music on a story day: the treasure course of the
// story runs (the ship at the origin, the captain starting beside it) with
// ten wild red tufflets 60 ahead of him and the far-jumping Frog 350
// ahead, its ground musics the directed music above. The saved story has
// nobody in the field. The captain whistles the ten into his squad and
// walks some 200 toward the Frog, which jumps at them and presses one
// after another. The day's state switches the number director on at the
// death that leaves nine, and it stays on at the next.
class StoryFewTuffletsMusicRun : public story_day::StoryDayRun {
 protected:
  story_day::Files discFiles() const override { return fewTuffletsFiles(1, {}); }
  // The course's files with the wild tufflets of `colour` and the
  // generator records `more` after the Frog's and theirs.
  static story_day::Files fewTuffletsFiles(int colour, const std::vector<test_support::StoryItemRecord>& more) {
    std::vector<test_support::StoryItemRecord> records = {
        {-40.0f, 350.0f, test_support::teki_object(17, 1, "{????}")},
        {-40.0f, 60.0f, test_support::wild_tufflets_object(colour, 10)}};
    records.insert(records.end(), more.begin(), more.end());
    story_day::Files files = test_support::ground_enemy_course_files(records);
    for (auto& [path, bytes] : test_support::enemy_family_files_with_parms("Frog", kFarJumpingFrog)) {
      for (auto& [name, old] : files) {
        if (name == path) old = bytes;
      }
    }
    // Whichever ground music the course's scene plays.
    test_support::SoundDiscChanges changes;
    for (const char* name : {"n_tutorial.bms", "n_tutorial_1stday.bms", "forest.bms", "yakushima.bms", "last.bms"}) {
      changes.sequences.emplace_back(name, directed_cave_music());
    }
    for (auto& [path, bytes] : test_support::sound_disc_files(changes)) {
      if (path != "/AudioRes/Seqs/Seq.arc") continue;
      for (auto& [name, old] : files) {
        if (name == path) old = bytes;
      }
    }
    return files;
  }
};

TEST_F(StoryFewTuffletsMusicRun, TheDayStateSwitchesTheNumberMusicOnAtTheDeathThatLeavesNineAlikeInTwoRunsAndTheReplay) {
  writeSave(0);
  if (HasFatalFailure()) return;
  story_day::Presses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachTheDay(presses, day)) << "the saved story's day on the course";
  // B over the day's first second whistles the ten; the stick forward then
  // walks the captain, and them after him, toward the Frog.
  for (unsigned t = day + 30; t < day + 45; t += 3) presses.emplace_back(t, story_day::kB);
  walk_ = {day + 60, day + 100};
  const unsigned ticks = day + 650;
  writeLog(presses, ticks);
  const std::string pads = lastLog_;
  keepForTraceChecks("story_few_tufflets_music", pads);
  const std::string record = (scratch_.path() / "recorded.qsnl").string();
  const ReplayedDay recorded = replayDay(pads, ticks, "music tick ", record);
  ASSERT_GE(recorded.world.size(), 1000u);

  // Ten on the field from the day's start and no death until the Frog's
  // first press, which leaves nine; the second leaves eight.
  const std::map<unsigned, Tufflets> counts = tuffletCounts(recorded.world);
  unsigned placed = 0, first = 0, second = 0;
  for (const auto& [tick, t] : counts) {
    if (placed == 0 && t.alive > 0) placed = tick;
    if (first == 0 && t.deaths == 1) first = tick;
    if (second == 0 && t.deaths == 2) second = tick;
  }
  ASSERT_NE(placed, 0u) << "the wild tufflets never stood in the field";
  EXPECT_EQ(counts.at(placed).alive, 10);
  ASSERT_NE(first, 0u) << "no tufflet died";
  ASSERT_NE(second, 0u) << "no second tufflet died";
  EXPECT_EQ(counts.at(first - 1).alive, 10);
  EXPECT_EQ(counts.at(first - 1).deaths, 0);
  EXPECT_EQ(counts.at(first).alive, 9);
  EXPECT_EQ(counts.at(second).alive, 8);
  // On at the first death's tick, once; the tempo is not touched (the
  // captain keeps above half his life).
  EXPECT_EQ(recorded.lines, std::vector<std::string>{"music tick " + std::to_string(first) + " number on"});

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(recorded.world), "630390a6326cc4bc x1153") << "the golden digests";
  for (const std::string& log : {pads, record}) {
    const ReplayedDay again = replayDay(log, ticks, "music tick ");
    EXPECT_EQ(again.world, recorded.world) << log;
    EXPECT_EQ(again.lines, recorded.lines) << log;
  }
}

// The tufflet-number music going off on a story day: the same course and
// Frog with the red onyon standing 20 beside where the captain stops, the
// saved story on its second day (the first opens no nest's container)
// having woken it with twenty red leaf tufflets kept in it; the ten wild
// tufflets are blue (no wild ones of a woken onyon's colour are placed).
// The Frog's first press leaves nine (the number music on); while the
// captain still walks, A at the onyon opens its container, five moves out
// and A call five red tufflets out. The onyon lets them out one at a
// time, and the first of them makes the field's count ten again: the
// music goes off at its tick.
class StoryNestCallMusicRun : public StoryFewTuffletsMusicRun {
 protected:
  story_day::Files discFiles() const override {
    return fewTuffletsFiles(0, {{-60.0f, 215.0f, "{item} {0002} {onyn} 0.0 0.0 0.0 {0001} 1 1"}});
  }
  static constexpr std::uint16_t kDown = 0x0004;
  static constexpr int kOnyonContainer = 10004, kContainerState = 10;
  static constexpr unsigned kCalledOut = 5;
};

TEST_F(StoryNestCallMusicRun, TuffletsCalledOutOfTheOnyonSwitchTheNumberMusicOffAtTheTenthAlikeInTwoRunsAndTheReplay) {
  writeSave(0, false, 20);
  if (HasFatalFailure()) return;
  story_day::Presses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachTheDay(presses, day)) << "the saved story's day on the course";
  // As on the day above: B whistles the ten, the stick walks the captain
  // (and them after him) toward the Frog, to the onyon's side. After the
  // Frog's first press and before it presses the captain: A opens the
  // onyon's container, five downs move five out, A.
  for (unsigned t = day + 30; t < day + 45; t += 3) presses.emplace_back(t, story_day::kB);
  walk_ = {day + 60, day + 100};
  const unsigned open = day + 305;
  presses.emplace_back(open, story_day::kA);
  for (unsigned k = 0; k < kCalledOut; ++k) presses.emplace_back(open + 90 + 15 * k, kDown);
  const unsigned confirm = open + 90 + 15 * kCalledOut + 12;
  presses.emplace_back(confirm, story_day::kA);
  const unsigned ticks = confirm + 240;
  writeLog(presses, ticks);
  const std::string pads = lastLog_;
  keepForTraceChecks("story_nest_call_music", pads);
  const std::string record = (scratch_.path() / "recorded.qsnl").string();
  // Every line of the run: its world lines, its states' lines and the
  // music's.
  const ReplayedDay recorded = replayDay(pads, ticks, "", record);
  ASSERT_GE(recorded.world.size(), 1000u);
  const auto musicOf = [](const std::vector<std::string>& out) {
    std::vector<std::string> music;
    for (const std::string& line : out) {
      if (line.rfind("music tick ", 0) == 0) music.push_back(line);
    }
    return music;
  };
  std::map<unsigned, int> scenes;
  for (const std::string& line : recorded.lines) {
    unsigned tick = 0;
    int scene = -1;
    if (std::sscanf(line.c_str(), "tick %u", &tick) != 1) continue;
    test_support::read_trace_field(line, " 2d ", &scene);
    scenes[tick] = scene;
  }
  const auto sceneAt = [&](unsigned tick) { return scenes.count(tick) != 0 ? scenes.at(tick) : -1; };
  const auto stateAt = [&](unsigned tick) {
    return test_support::captain_on(test_support::trace_line_at(recorded.world, tick), 0).state;
  };

  // Ten on the field and no death until the Frog's first press, which
  // leaves nine, before A.
  const std::map<unsigned, Tufflets> counts = tuffletCounts(recorded.world);
  unsigned placed = 0, first = 0;
  for (const auto& [tick, t] : counts) {
    if (placed == 0 && t.alive > 0) placed = tick;
    if (first == 0 && t.deaths == 1) first = tick;
  }
  ASSERT_NE(placed, 0u) << "the wild tufflets never stood in the field";
  EXPECT_EQ(counts.at(placed).alive, 10);
  ASSERT_NE(first, 0u) << "no tufflet died";
  ASSERT_LT(first, open);
  EXPECT_EQ(counts.at(first - 1).alive, 10);
  EXPECT_EQ(counts.at(first - 1).deaths, 0);
  EXPECT_EQ(counts.at(first).alive, 9);
  // A reaches the onyon's container: the captain in his nest state while
  // it shows, the field's count standing; the five moves are confirmed.
  EXPECT_EQ(stateAt(open - 1), 0) << "walking before A";
  EXPECT_EQ(sceneAt(confirm - 1), kOnyonContainer) << "A at the onyon: its container";
  EXPECT_EQ(stateAt(confirm - 1), kContainerState);
  EXPECT_EQ(counts.at(confirm - 1).alive, counts.at(open - 1).alive);
  // After the confirm the count climbs by one at a time, the onyon letting
  // one out at each step, to the five called more; the first step after
  // the confirm at which it is ten again.
  const int before = counts.at(confirm - 1).alive;
  ASSERT_LT(before, 10);
  unsigned back = 0;
  int most = before;
  for (auto at = counts.upper_bound(confirm - 1); at != counts.end(); ++at) {
    const Tufflets& last = std::prev(at)->second;
    EXPECT_LE(at->second.alive, last.alive + 1) << "tick " << at->first;
    most = std::max(most, at->second.alive);
    if (back == 0 && at->second.alive == 10) back = at->first;
  }
  EXPECT_EQ(most, before + static_cast<int>(kCalledOut)) << "the five called out";
  ASSERT_NE(back, 0u) << "the field never held ten again";
  EXPECT_EQ(counts.at(back - 1).alive, 9);
  EXPECT_GE(counts.at(back).deaths, 1);
  // On at the first death's tick, off at the tick the count is ten again,
  // once each; the tempo is not touched (the captain keeps above half his
  // life).
  const std::vector<std::string> music = musicOf(recorded.lines);
  EXPECT_EQ(music, (std::vector<std::string>{"music tick " + std::to_string(first) + " number on",
                                             "music tick " + std::to_string(back) + " number off"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(recorded.world), "b11dc21d31d6f7c5 x1225") << "the golden digests";
  for (const std::string& log : {pads, record}) {
    const ReplayedDay again = replayDay(log, ticks, "music tick ");
    EXPECT_EQ(again.world, recorded.world) << log;
    EXPECT_EQ(again.lines, music) << log;
  }
}

// A versus team's tension music: the boot disc's versus stage (seed 8
// lays its floor out with captain 0 at (380, 1400) beside the red nest and
// the five yellow marbles at the floor's drop positions: at (595, 1190),
// (595, 935), (595, 765) and (370, 855) ahead of him and at (340, 1300)
// by the nest), its music the directed music above binding the tension
// directors' tracks (11 and 12) and the tufflets looking for pellets
// within 150. The boot disc's marble configurations give no carriers: the
// section gives every marble its one to eight.
// Captain 0 takes up his start tufflets and sends them to three marbles at
// once; the squad carries three home one after another, and the red
// nest's taking in the third switches team 0's tension on.
class VersusTensionMusicRun : public MusicRun {
 protected:
  VersusTensionMusicRun() : MusicRun("versus-tension-music-e2e") {}
  // Up to a little after the third is taken in.
  static constexpr unsigned kTicks = 900;
  void SetUp() override { writeDisc(false); }
  // With `versusHud`, the disc also holds the versus HUD's archive, so the
  // HUD is up and counts the marbles taken in: a battle won by the yellow
  // marbles then ends only once the HUD has seen the fourth taken in.
  void writeDisc(bool versusHud) {
    const std::string tuffParms = "/user/Tresh/tuff/tuffParms.txt";
    std::vector<std::string> skip = {"/AudioRes/Seqs/Seq.arc", tuffParms};
    if (versusHud) skip.push_back("/user/Dresmer/StreamList.txt");
    test_support::DiscImageBuilder builder = test_support::boot_disc_builder(skip);
    for (auto& [path, bytes] : test_support::pellet_carry_files()) {
      if (path == tuffParms) builder.add_file(path, std::move(bytes));
    }
    test_support::SoundDiscChanges changes;
    changes.sequences.emplace_back("battle_t.bms", directed_cave_music(11, 12));
    for (auto& [path, bytes] : test_support::sound_disc_files(changes)) {
      if (path == "/AudioRes/Seqs/Seq.arc") builder.add_file(path, std::move(bytes));
    }
    if (versusHud) {
      // The HUD opens behind the ready-go screen, which needs its own
      // archive and its jingle in the stream list.
      for (auto& [path, bytes] : test_support::title_screen_disc_files()) builder.add_file(path, std::move(bytes));
    }
    MusicRun::writeDisc(builder);
  }
  // Seed 34 lays its floor out with captain 0 at (380, 380) beside the red
  // nest and four of the five yellow marbles about it, at (340, 280),
  // (620, 340), (510, 85) and (85, 255). The ready-go screen holds play to
  // tick 120; he stands while his start tufflets join him, then takes them
  // to the four in turn: he walks up to the marble and presses X (at 220,
  // 512, 931 and 1381), letting the squad go, eight of which carry it
  // home; he walks back to the nest and, once the marble is taken in,
  // whistles (B for 15 ticks, at 425, 830 and 1280) the tufflets standing
  // there back into his squad.
  static std::vector<std::uint8_t> fourYellowsScript(unsigned ticks) {
    struct Walk {
      unsigned from, to;
      int x, y;
    };
    constexpr Walk kWalks[] = {{174, 190, 35, -94},  {223, 239, -35, 94}, {440, 482, -99, -16}, {515, 557, 99, 16},
                               {845, 901, -41, -91}, {934, 990, 41, 91},  {1295, 1351, 91, -41}};
    constexpr unsigned kLetGo[] = {220, 512, 931, 1381};
    constexpr unsigned kWhistles[] = {425, 830, 1280};
    test_support::ReplayLogBuilder b;
    b.seed = 34;
    b.flags = 1;
    b.start_mode = 1;
    b.stage = 0;
    b.captains = 2;
    for (unsigned t = 0; t < ticks; ++t) {
      std::array<std::uint8_t, 48> record{};
      for (const Walk& w : kWalks) {
        if (t >= w.from && t < w.to) {
          record[2] = static_cast<std::uint8_t>(static_cast<std::int8_t>(w.x));
          record[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(w.y));
        }
      }
      for (unsigned at : kLetGo) {
        if (t >= at && t < at + 3) record[1] = 0x04;  // X
      }
      for (unsigned at : kWhistles) {
        if (t >= at && t < at + 15) record[1] = 0x02;  // B
      }
      b.add_record(record);
    }
    return b.build();
  }
  // A team's yellow marbles started into its nest and finished, and the
  // match's decided value, from the versus field of a world line.
  struct Race {
    int decided = -1;
    int started[2] = {-1, -1};
    int takenIn[2] = {-1, -1};
  };
  static Race raceOf(const std::string& line) {
    Race race;
    std::istringstream in(line.substr(line.find(" vs ")));
    std::vector<std::string> fields;
    for (std::string field; in >> field;) fields.push_back(field);
    if (fields.size() < 22 || fields[7] != "m") return race;
    std::sscanf(fields[8].c_str(), "%*x/%d", &race.decided);
    race.takenIn[0] = std::stoi(fields[14]);
    race.started[0] = std::stoi(fields[15]);
    race.takenIn[1] = std::stoi(fields[20]);
    race.started[1] = std::stoi(fields[21]);
    return race;
  }
  // The versus stage's pad (both captains): captain 0 stands for 60 ticks
  // while his start tufflets join him, walks up to the marble at
  // (595, 1190) over [60, 109) and lets the squad go with X at 149: eight
  // carry it home. B at 240 whistles the two left over back to him; he
  // walks toward the marble at (370, 855) over [253, 314), turns to it
  // (314 to 317) and throws one of them at it (A at 327), then walks to
  // his right (330 to 345) and lets the last go with X at 355, by the
  // marble at (595, 765). Each of the two is carried by one.
  static std::vector<std::uint8_t> padScript() {
    struct Walk {
      unsigned from, to;
      int x, y;
    };
    constexpr Walk kWalks[] = {{60, 109, -69, -73}, {253, 314, 31, -95}, {314, 317, 89, -45}, {330, 345, -100, 0}};
    test_support::ReplayLogBuilder b;
    b.seed = 8;
    b.flags = 1;
    b.start_mode = 1;
    b.stage = 0;
    b.captains = 2;
    for (unsigned t = 0; t < kTicks; ++t) {
      std::array<std::uint8_t, 48> record{};
      for (const Walk& w : kWalks) {
        if (t >= w.from && t < w.to) {
          record[2] = static_cast<std::uint8_t>(static_cast<std::int8_t>(w.x));
          record[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(w.y));
        }
      }
      if ((t >= 149 && t < 152) || (t >= 355 && t < 358)) record[1] = 0x04;  // X
      if (t >= 240 && t < 243) record[1] = 0x02;                              // B
      if (t >= 327 && t < 330) record[1] = 0x01;                              // A
      b.add_record(record);
    }
    return b.build();
  }
  // The yellow marbles each team's nest has finished taking in, from the
  // versus field of a world line (" vs STATE ... m ... X Y Z W TAKEN
  // STARTED ..." for each team).
  static std::pair<int, int> yellowsTakenIn(const std::string& line) {
    std::istringstream in(line.substr(line.find(" vs ")));
    std::vector<std::string> fields;
    for (std::string field; in >> field;) fields.push_back(field);
    if (fields.size() < 21) return {-1, -1};
    return {std::stoi(fields[14]), std::stoi(fields[20])};
  }
  // The yellow marbles (treasure 2) a world line lists, and how many of
  // them have carriers.
  static std::pair<int, int> yellowMarbles(const std::string& line) {
    int count = 0, carried = 0;
    std::istringstream in(line.substr(line.find(" pellets ")));
    for (std::string item; in >> item && item != "honey";) {
      unsigned code = 0;
      int carriers = 0;
      if (std::sscanf(item.c_str(), "p%x/%*x/%*x/%*x/%d", &code, &carriers) != 2 || code != 0x3000002u) continue;
      ++count;
      if (carriers > 0) ++carried;
    }
    return {count, carried};
  }
};

TEST_F(VersusTensionMusicRun, TheThirdYellowMarbleTakenHomeSwitchesTheTeamsTensionOnAlikeInTwoRunsAndTheReplay) {
  const RecordedRun recording = recordPadRun(padScript(), "versus-tension-music.iso", "versus-tension-music-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  EXPECT_EQ(test_support::problem_lines(recorded.out), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), kTicks - 10) << tail(recorded.out);

  // Five yellow marbles, none carried, until the squad is let go; then
  // carriers on three at once (from 400: the first marble's eight, and the
  // two carried by one). The first is taken in at 499; its carriers come
  // back by the nest and take the marble lying there (in at 665), then
  // help the thrown tufflet carry its marble home (in at 868). The fourth
  // is still on its way at the end.
  std::vector<unsigned> gone;
  int carriedMost = 0;
  int previous = yellowMarbles(lines.front()).first;
  EXPECT_EQ(previous, 5) << lines.front();
  for (const std::string& line : lines) {
    const auto [count, carried] = yellowMarbles(line);
    if (test_support::trace_tick(line) < 140) {
      EXPECT_EQ(carried, 0) << line;
    }
    carriedMost = std::max(carriedMost, carried);
    if (count < previous) gone.push_back(test_support::trace_tick(line));
    previous = count;
  }
  EXPECT_EQ(carriedMost, 3);
  EXPECT_EQ(gone.size(), 3u) << "the three yellow marbles taken in";
  // Team 0's count of yellow marbles its nest has finished taking in: 1, 2
  // and 3 at the ends of the three suctions, team 1's none.
  std::vector<unsigned> held;
  for (const std::string& line : lines) {
    const auto [red, blue] = yellowsTakenIn(line);
    EXPECT_EQ(blue, 0) << line;
    if (red > static_cast<int>(held.size())) held.push_back(test_support::trace_tick(line));
  }
  ASSERT_EQ(held.size(), 3u);
  // Switched on once, at the third; nothing else of the music switches.
  const std::vector<std::string> music = musicLines(recorded.out);
  EXPECT_EQ(music, std::vector<std::string>{"music tick " + std::to_string(held[2]) + " tension on"});

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "50b41e612c1b647c x896") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines, music);
}

// The fourth yellow marble decides the battle as its nest starts to take
// it in; the nest goes on taking it in while the HUD waits to see the
// count reach four, and the team's tension goes off as it does.
TEST_F(VersusTensionMusicRun, TheFourthYellowMarbleTakenInAfterTheBattleIsDecidedSwitchesTheTensionOffAlikeInTwoRunsAndTheReplay) {
  writeDisc(true);
  constexpr unsigned kOffTicks = 1900;
  const RecordedRun recording =
      recordPadRun(fourYellowsScript(kOffTicks), "versus-tension-off.iso", "versus-tension-off-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  EXPECT_EQ(test_support::problem_lines(recorded.out), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 700u) << tail(recorded.out);

  // Team 0's nest starts and finishes taking in its yellow marbles one by
  // one, team 1's none; the battle is undecided until the fourth starts,
  // decided (1) from then, through the end of the fourth's intake.
  std::vector<unsigned> started, takenIn;
  unsigned decidedAt = 0;
  for (const std::string& line : lines) {
    const Race race = raceOf(line);
    ASSERT_GE(race.decided, 0) << line;
    EXPECT_EQ(race.started[1], 0) << line;
    EXPECT_EQ(race.takenIn[1], 0) << line;
    const unsigned tick = test_support::trace_tick(line);
    if (race.started[0] > static_cast<int>(started.size())) started.push_back(tick);
    if (race.takenIn[0] > static_cast<int>(takenIn.size())) takenIn.push_back(tick);
    if (decidedAt == 0 && race.decided != 0) decidedAt = tick;
    if (race.started[0] < 4) {
      EXPECT_EQ(race.decided, 0) << line;
    }
    if (race.started[0] == 4 && race.takenIn[0] < 4) {
      EXPECT_EQ(race.decided, 1) << line;
    }
  }
  ASSERT_EQ(started.size(), 4u);
  ASSERT_EQ(takenIn.size(), 4u);
  EXPECT_EQ(decidedAt, started[3]);
  EXPECT_LT(started[3], takenIn[3]);
  // On at the third taken in, off at the fourth, nothing else.
  const std::vector<std::string> music = musicLines(recorded.out);
  EXPECT_EQ(music, (std::vector<std::string>{"music tick " + std::to_string(takenIn[2]) + " tension on",
                                             "music tick " + std::to_string(takenIn[3]) + " tension off"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "23cb746ce8b7f878 x1761") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines, music);
}

}  // namespace
