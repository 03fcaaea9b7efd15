// Enemies placed by a ground course's generator file, through the real
// program: a saved story's day on the treasure course
// (support/ground_enemy_disc.h) whose "defaultgen.txt" holds, after the
// ship, a Kovodizo "teki" record of the latest version with plain
// settings, a Rock record with its own "{0000}" settings, an ElecHiba
// record with its own "{0000}" settings and a group of wild tufflets. The
// day reads all four: the Kovodizo is born at its generator's point, the
// Rock waits above its spot, the ElecHiba's record births its two posts
// and the tufflets stand in the field. The captain walks toward the
// Kovodizo, which turns to him, comes at him and attacks, and he punches
// it to death. On a course with an electric gate alone, the captain
// whistles wild tufflets into his squad and throws them at the gate until
// it breaks, or, on a course whose gate stands astride his way, walks them
// onto its line, where its arc shocks them. On a course whose Rock lies
// on his way and whose records hold a stray key and a kind no reader
// knows, the Rock falls on him and the tempo music follows the life of
// the captain steered. On a course where the captains' idle calls sound
// on as loops, opening the pause menu stops the one a captain holds.
// Every digest line is the same in a second run and in the replay of the
// run's recorded log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/artifacts.h"
#include "support/directed_music.h"
#include "support/disc_image_builder.h"
#include "support/frail_family_disc.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/ground_enemy_disc.h"
#include "support/replay_log_builder.h"
#include "support/sound_disc.h"
#include "support/story_day_run.h"
#include "support/tick_trace_fields.h"
#include "support/world_writers.h"

namespace {

using test_support::StoryPresses;

constexpr std::uint16_t kA = 0x0100;
// The Kovodizo stands ahead of the captain's start, the tufflets off to
// the side.
constexpr float kKovodizoX = -40.0f, kKovodizoZ = 190.0f;

class GroundEnemyRun : public test_support::GameRunTest {
 protected:
  GroundEnemyRun() : GameRunTest("ground-enemy-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::game_disc_builder();
    for (auto& [path, bytes] : courseFiles()) builder.add_file(path, bytes);
    writeDisc(builder);
    std::filesystem::create_directories(data());
  }
  // The course's files: its generator records after the ship.
  virtual std::vector<std::pair<std::string, std::vector<std::uint8_t>>> courseFiles() const {
    return test_support::ground_enemy_course_files({
        {kKovodizoX, kKovodizoZ, test_support::teki_object(1, 1, "{????}")},
        {300.0f, 300.0f, test_support::teki_object(19, 1, "{0000} 120.0 600.0 0.5")},
        {-300.0f, 350.0f, test_support::teki_object(22, 1, "{0000} 80.0")},
        {-400.0f, -300.0f, test_support::wild_tufflets_object(0, 5)},
    });
  }
  std::filesystem::path data() const { return scratch_.path() / "qstl"; }

  // The card the runs start from: the story saved between days on the
  // course, nobody in the field, the red tufflets' cut scene seen (demo
  // flag 35: before it a punch deals no damage). The second captain has
  // not joined (demo flag 39 clear), so the Kovodizo's bites do nothing to
  // the captain and he stays where he punches.
  // With `squad`, that many tufflets of `colour` in the field instead,
  // and the cut scenes of `demos` seen.
  void writeSave(int squad = 0, int colour = 0, const char* demos = "35") {
    test_support::write_save_in_child("StoryTreasureSaveWriter.WritesALaterDayWithTuffletsInTheField",
                                      {{"QUISTAL_TREASURE_SAVE", data().string()},
                                       {"QUISTAL_TREASURE_SAVE_TUFFS", std::to_string(squad)},
                                       {"QUISTAL_TREASURE_SAVE_COLOUR", std::to_string(colour)},
                                       {"QUISTAL_TREASURE_SAVE_DEMOS", demos}},
                                      "treasure-save-written");
    savedCard_ = scratch_.path() / "saved.raw";
    std::filesystem::copy_file(data() / "MemoryCardA.USA.raw", savedCard_);
  }
  void restoreCard() {
    std::filesystem::copy_file(savedCard_, data() / "MemoryCardA.USA.raw",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // A pad log of the presses, player 1's stick forward over [walk.first,
  // walk.second).
  std::string padLog(const StoryPresses& presses, unsigned ticks, std::pair<unsigned, unsigned> walk) {
    const std::string pads = (scratch_.path() / ("pads" + std::to_string(++logs_) + ".qsnl")).string();
    test_support::ReplayLogBuilder log;
    log.seed = 7;
    log.flags = 1;
    log.add_presses(presses, ticks);
    for (unsigned t = walk.first; t < walk.second && t < log.records.size(); ++t) log.records[t][3] = 100;
    test_support::write_file(pads, log.build());
    return pads;
  }
  // A recorded run of the saved day: its pads, its record and what it
  // printed; its disc, pads and card are kept as `name`.iso, -pads.qsnl
  // and -card.raw.
  struct DayRun {
    std::string pads;
    std::string record;
    test_support::ProcessResult recorded;
    std::vector<std::string> lines;
  };
  void recordDay(const std::string& name, const StoryPresses& presses, unsigned ticks,
                 std::pair<unsigned, unsigned> walk, DayRun& out) {
    out.pads = padLog(presses, ticks, walk);
    const auto keep = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(disc_, test_support::artifact_path(name + ".iso"), keep);
    std::filesystem::copy_file(out.pads, test_support::artifact_path(name + "-pads.qsnl"), keep);
    std::filesystem::copy_file(savedCard_, test_support::artifact_path(name + "-card.raw"), keep);
    out.record = (scratch_.path() / "recorded.qsnl").string();
    restoreCard();
    out.recorded = run({"--headless-ticks", "--seed=7", "--tick-trace", "--replay=" + out.pads,
                        "--record=" + out.record, "--exit-after-ticks=" + std::to_string(ticks)});
    ASSERT_EQ(out.recorded.exit_code, 0) << tail(out.recorded.err) << tail(out.recorded.out);
    EXPECT_EQ(test_support::problem_lines(out.recorded.err), std::vector<std::string>{});
    out.lines = worldLines(out.recorded.out);
    ASSERT_GE(out.lines.size(), 390u) << tail(out.recorded.out);
  }
  // The day again from its pads, and from its record: the same world lines.
  void expectDayAlikeAgainAndInReplay(const DayRun& day, unsigned ticks) {
    for (const std::string& log : {day.pads, day.record}) {
      restoreCard();
      const test_support::ProcessResult again =
          run({"--headless-ticks", "--seed=7", "--tick-trace", "--replay=" + log,
               "--exit-after-ticks=" + std::to_string(ticks)});
      ASSERT_EQ(again.exit_code, 0) << log << tail(again.err);
      EXPECT_EQ(worldLines(again.out), day.lines) << log;
    }
  }
  // The saved day's first tick on the course, with the presses that lead
  // there (false when the run never gets there).
  bool reachDay(StoryPresses& presses, unsigned& day) {
    return test_support::reach_story_day(
        [this](const StoryPresses& p, unsigned ticks) { return traced(p, ticks); }, presses, day);
  }
  std::vector<std::string> traced(const StoryPresses& presses, unsigned ticks,
                                  std::pair<unsigned, unsigned> walk = {0, 0}) {
    const std::string pads = padLog(presses, ticks, walk);
    restoreCard();
    return test_support::run_traced(QUISTAL_EXE, disc_, pads, ticks, scratch_.path());
  }
  // The Kovodizo's (type 1) state names, each change once.
  static std::vector<std::string> kovodizoTrace(const std::vector<std::string>& lines) {
    std::vector<std::string> trace;
    for (const std::string& line : lines) {
      const std::string enemies = test_support::trace_enemies(line);
      const std::size_t at = enemies.find(" 1:");
      if (at == std::string::npos) continue;
      const std::size_t end = enemies.find(' ', at + 3);
      const std::string state = enemies.substr(at + 3, end == std::string::npos ? end : end - at - 3);
      if (trace.empty() || trace.back() != state) trace.push_back(state);
    }
    return trace;
  }
  static int tuffs(const std::string& line) {
    int count = -1;
    test_support::read_trace_field(line, " tuffs ", &count);
    return count;
  }

  std::filesystem::path savedCard_;
  int logs_ = 0;
};

TEST_F(GroundEnemyRun, TheCoursesGeneratorsBirthTheKovodizoTheRockTheElecHibaPairAndTheTuffletsAlikeInTwoRunsAndInAReplay) {
  writeSave();
  if (HasFatalFailure()) return;
  StoryPresses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachDay(presses, day))
      << "the saved story's day on the course";
  // Forward toward the Kovodizo, then a punch (A) every ten ticks.
  const std::pair<unsigned, unsigned> walk = {day + 60, day + 88};
  for (unsigned t = day + 140; t < day + 700; t += 10) presses.emplace_back(t, kA);
  const unsigned ticks = day + 800;
  const std::string pads = padLog(presses, ticks, walk);
  const std::string record = (scratch_.path() / "recorded.qsnl").string();
  restoreCard();
  const test_support::ProcessResult recorded =
      run({"--headless-ticks", "--seed=7", "--tick-trace", "--replay=" + pads, "--record=" + record,
           "--exit-after-ticks=" + std::to_string(ticks)});
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 700u) << tail(recorded.out);

  // The day's first world line: the Kovodizo born from its record,
  // waiting, the Rock from its own and the ElecHiba's two posts, waiting;
  // the tufflets of the record after them stand in the field.
  const std::string* first = nullptr;
  for (const std::string& line : lines) {
    if (!test_support::trace_enemies(line).empty()) {
      first = &line;
      break;
    }
  }
  ASSERT_NE(first, nullptr) << "no enemy was born";
  const std::string enemies = test_support::trace_enemies(*first);
  EXPECT_EQ(enemies.rfind(" enemies 4 ", 0), 0u) << *first;
  EXPECT_NE(enemies.find(" 1:wait"), std::string::npos) << *first;
  EXPECT_NE(enemies.find(" 19:wait"), std::string::npos) << *first;
  EXPECT_NE(enemies.find(" 22:wait 22:wait"), std::string::npos) << *first;
  EXPECT_EQ(tuffs(*first), 5) << "the record after the ElecHiba's: " << *first;
  EXPECT_EQ(recorded.out.find("Generator: "), std::string::npos) << "the settings take their floats";

  // It turns to the captain coming near, walks at him and attacks; while
  // his punches take its file's life of 45 it turns back to him, comes
  // again, flicks once and attacks, and it dies and is killed into a
  // carcass.
  const std::vector<std::string> golden = {"wait", "turn",  "Walk",   "Attack", "turn", "Walk",
                                           "Flick", "Walk", "Attack", "dead",   "demo"};
  EXPECT_EQ(kovodizoTrace(lines), golden);
  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "e06e1de29bc6924a x1303") << "the golden digests";

  expectDayAlikeAgainAndInReplay(DayRun{pads, record, recorded, lines}, ticks);
}

// The same course with only the electric gate 170 ahead of the captain's
// start (its leading post 50 to his right of the line he walks, the other
// on it) and ten wild blue tufflets between them.
class GroundGateRun : public GroundEnemyRun {
 protected:
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> courseFiles() const override {
    return test_support::ground_enemy_course_files({
        {10.0f, 170.0f, test_support::teki_object(22, 1, "{0000} 80.0")},
        {-40.0f, 60.0f, test_support::wild_tufflets_object(0, 10)},
    });
  }
};

constexpr std::uint16_t kB = 0x0200;

// B over the day's first second whistles the ten into the squad, the stick
// forward walks the captain to 60 short of the gate's line and an A every
// 25 ticks throws them at its near post.
TEST_F(GroundGateRun, ThrownTuffletsStrikeTheGateUntilItBreaksAlikeInTwoRunsAndInAReplay) {
  writeSave();
  if (HasFatalFailure()) return;
  StoryPresses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachDay(presses, day))
      << "the saved story's day on the course";
  for (unsigned t = day + 30; t < day + 45; t += 3) presses.emplace_back(t, kB);
  for (unsigned t = day + 160; t < day + 360; t += 25) presses.emplace_back(t, kA);
  const unsigned ticks = day + 400;
  DayRun recording;
  recordDay("ground-gate", presses, ticks, {day + 60, day + 80}, recording);
  if (HasFatalFailure()) return;
  const test_support::ProcessResult& recorded = recording.recorded;
  const std::vector<std::string>& lines = recording.lines;

  // The leading post waits, signs, arcs and waits again. From the first throw on the thrown tufflets take it as
  // their work (brain action 5): each blow takes 10 of the life of 60
  // booked on the leader, and at the sixth it breaks (dead) and stays
  // broken: no sign and no arc after it, all ten alive to the end.
  std::vector<std::pair<unsigned, int>> lives =
      test_support::hurt_lives(test_support::trace_lines(recorded.out, "hurt tick "), "22:0");
  EXPECT_EQ(lives, (std::vector<std::pair<unsigned, int>>{
                       {day + 263, 50}, {day + 270, 40}, {day + 297, 30}, {day + 319, 20}, {day + 321, 10}, {day + 330, 0}}));
  EXPECT_EQ(test_support::hurt_lives(test_support::trace_lines(recorded.out, "hurt tick "), "22:1"),
            (std::vector<std::pair<unsigned, int>>{}))
      << "the other post's own life never changes";
  EXPECT_EQ(test_support::enemy_state_trace(lines, "22"),
            (std::vector<std::string>{"wait", "sign", "attack", "wait", "sign", "dead"}));
  unsigned struck = 0, broken = 0;
  std::string lost;
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    if (struck == 0 && line.find(" 5=") != std::string::npos) struck = tick;
    if (broken == 0 && test_support::trace_enemies(line).find(" 22:dead 22:wait") != std::string::npos) broken = tick;
    if (lost.empty() && tick >= day && tuffs(line) != 10) lost = line;
  }
  EXPECT_EQ(lost, "") << "a tufflet lost";
  EXPECT_EQ(test_support::trace_lines(recorded.out, "killer tick "), std::vector<std::string>{})
      << "the thrown tufflets strike the post from outside its arc: no blow is credited to it";
  EXPECT_EQ(struck, day + 207) << "the first thrown tufflet's work";
  EXPECT_EQ(broken, day + 331);
  EXPECT_GE(ticks - broken, 50u) << "past the leader's next arc, had it stood";

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "3b3db8a167ee7a75 x903") << "the golden digests";

  expectDayAlikeAgainAndInReplay(recording, ticks);
}

// The gate's posts with their file's life of 60 and the arc drawn 10 above
// the leader's foot (fp21, not 15): the arc's half height of 15 about it
// then takes in a creature on the flat ground between the posts, which
// stands exactly 15 below an arc at 15 and so outside it.
constexpr const char* kLowArcParms = "_eof\nfp00 4 60.0\nfp21 4 10.0\n_eof\n_eof\n";

// The same course with the electric gate 170 ahead of the captain's start
// astride the line he walks (its posts 50 to either side of it), its arc
// low, and ten wild blue tufflets by his start.
class GroundGateArcRun : public GroundEnemyRun {
 protected:
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> courseFiles() const override {
    return test_support::ground_enemy_course_files(
        {
            {-40.0f, 170.0f, test_support::teki_object(22, 1, "{0000} 80.0")},
            {-40.0f, 60.0f, test_support::wild_tufflets_object(0, 10)},
        },
        test_support::enemy_family_files_with_parms("ElecHiba", kLowArcParms));
  }
};

// B over the day's first second whistles the ten into the squad and the
// stick forward walks the captain onto the gate's line, where he stands
// with them to the end.
TEST_F(GroundGateArcRun, TheGatesArcShocksTheSquadStandingInItAlikeInTwoRunsAndInAReplay) {
  writeSave();
  if (HasFatalFailure()) return;
  StoryPresses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachDay(presses, day))
      << "the saved story's day on the course";
  for (unsigned t = day + 30; t < day + 45; t += 3) presses.emplace_back(t, kB);
  const unsigned ticks = day + 400;
  DayRun recording;
  recordDay("ground-gate-arc", presses, ticks, {day + 60, day + 92}, recording);
  if (HasFatalFailure()) return;
  const test_support::ProcessResult& recorded = recording.recorded;
  const std::vector<std::string>& lines = recording.lines;
  // The leading post waits, signs and arcs from tick day + 134 to day + 210.
  // The arc's first test, a tick later, takes in the captain on its line and
  // the ten behind him: each tufflet is shocked (electrocuted, state 22),
  // the blow credited to the gate (22), and all ten are gone ten ticks
  // later; the captain is knocked back (flicked, state 12).
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  std::vector<std::pair<unsigned, std::string>> leader;
  for (const std::string& line : foes) {
    test_support::FoeOn on;
    if (!test_support::foe_on(line, "22:0", &on)) continue;
    if (leader.empty() || leader.back().second != on.state) {
      leader.emplace_back(test_support::trace_tick(line), on.state);
    }
  }
  EXPECT_EQ(leader, (std::vector<std::pair<unsigned, std::string>>{
                        {day, "wait"}, {day + 43, "sign"}, {day + 119, "attack"}, {day + 195, "wait"}}));
  const unsigned arc = day + 120;
  std::vector<std::string> expectedKillers;
  for (int slot : {2, 9, 8, 7, 6, 5, 4, 3, 1, 0}) {
    expectedKillers.push_back("killer tick " + std::to_string(arc) + " 22 shock tuff " + std::to_string(slot));
  }
  EXPECT_EQ(test_support::trace_lines(recorded.out, "killer tick "), expectedKillers);
  const std::vector<std::string> places = test_support::trace_lines(recorded.out, "tuffpos tick ");
  for (int slot = 0; slot < 10; ++slot) {
    EXPECT_EQ(test_support::tuff_state_on(places, arc - 1, slot), 0) << "tufflet " << slot;
    EXPECT_EQ(test_support::tuff_state_on(places, arc, slot), 22) << "tufflet " << slot;
  }
  EXPECT_EQ(tuffs(test_support::trace_line_at(lines, arc + 9)), 10);
  EXPECT_EQ(tuffs(test_support::trace_line_at(lines, arc + 10)), 0);
  EXPECT_EQ(test_support::captain_on(test_support::trace_line_at(lines, arc - 1), 0).state, 0);
  EXPECT_EQ(test_support::captain_on(test_support::trace_line_at(lines, arc), 0).state, 12);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "9be4226c1dfae6aa x903") << "the golden digests";

  expectDayAlikeAgainAndInReplay(recording, ticks);
}

// The same course with one Houdai record asking for `num`: the record
// registers its count's low 8 bits.
class GroundHoudaiRun : public GroundEnemyRun {
 protected:
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> courseFiles() const override {
    return test_support::ground_enemy_course_files({{-40.0f, 400.0f, test_support::teki_object(66, num(), "{????}")}});
  }
  virtual int num() const { return 4101; }
  // The day's run after the saved story reaches it: its output and its
  // world lines; the most Houdai (66) in one.
  test_support::ProcessResult houdaiDay(std::vector<std::string>& lines, int& most) {
    writeSave();
    StoryPresses presses;
    unsigned day = 0;
    EXPECT_TRUE(reachDay(presses, day))
        << "the saved story's day on the course";
    const unsigned ticks = day + 200;
    const std::string pads = padLog(presses, ticks, {0, 0});
    restoreCard();
    test_support::ProcessResult result = run({"--headless-ticks", "--seed=7", "--tick-trace", "--replay=" + pads,
                                              "--exit-after-ticks=" + std::to_string(ticks)});
    lines = worldLines(result.out);
    most = 0;
    for (const std::string& line : lines) {
      most = std::max(most, test_support::enemy_count(test_support::trace_enemies(line), "66"));
    }
    return result;
  }
};

// A record of 255 Houdai, more than the enemy heap holds.
class GroundHoudaiHeapRun : public GroundHoudaiRun {
 protected:
  int num() const override { return 255; }
};

// The day reads the record with one report line, births the five Houdai
// the heap holds and runs to its end.
TEST_F(GroundHoudaiRun, ARecordAskingFor4101HoudaiBirthsWhatTheHeapHoldsWithOneReportLine) {
  std::vector<std::string> lines;
  int most = 0;
  const test_support::ProcessResult day = houdaiDay(lines, most);
  if (HasFatalFailure()) return;
  ASSERT_EQ(day.exit_code, 0) << tail(day.err) << tail(day.out);
  EXPECT_EQ(test_support::problem_lines(day.err), std::vector<std::string>{});
  ASSERT_GE(lines.size(), 190u) << tail(day.out);
  EXPECT_EQ(most, 5) << "the Houdai born";
  const std::string report = "Generator: a {teki} record of type 66 asks for 4101; it places 5, the count's low 8 bits\n";
  const std::size_t at = day.out.find(report);
  EXPECT_NE(at, std::string::npos) << tail(day.out);
  EXPECT_EQ(day.out.find(report, at + 1), std::string::npos) << "once";
  EXPECT_EQ(day.out.find("Enemy heap: "), std::string::npos) << "the heap holds them";
}

// The Houdai manager keeps in use what the enemy heap held: that many are
// born, one report line says how many were cut, and the day runs to its
// end.
TEST_F(GroundHoudaiHeapRun, ARecordOfMoreHoudaiThanTheHeapHoldsBirthsWhatItHoldsWithOneReportLine) {
  std::vector<std::string> lines;
  int most = 0;
  const test_support::ProcessResult day = houdaiDay(lines, most);
  if (HasFatalFailure()) return;
  ASSERT_EQ(day.exit_code, 0) << tail(day.err) << tail(day.out);
  EXPECT_EQ(test_support::problem_lines(day.err), std::vector<std::string>{});
  ASSERT_GE(lines.size(), 190u) << tail(day.out);
  const std::string lead = "Enemy heap: it holds ";
  const std::size_t at = day.out.find(lead);
  ASSERT_NE(at, std::string::npos) << tail(day.out);
  EXPECT_EQ(day.out.find(lead, at + 1), std::string::npos) << "once";
  int held = 0;
  int cut = 0;
  ASSERT_EQ(std::sscanf(day.out.c_str() + at, "Enemy heap: it holds %d of the 255 Houdai (type 66); %d are cut", &held,
                        &cut),
            2)
      << day.out.substr(at, 80);
  EXPECT_GT(held, 0);
  EXPECT_EQ(held + cut, 255);
  EXPECT_EQ(most, held) << "the Houdai born";
  EXPECT_EQ(day.out.find("Generator: "), std::string::npos) << "a count of 255 is whole";
}

// The same course with a gas vent alone 110 ahead of the captain's start
// on the line he walks, its life 8 (not 60) in its parameter file; the
// saved field holds ten white leaf tufflets, which gas does not harm,
// and the second captain has joined (demo flag 39), so that the first
// whistles tufflets that never came from a generator.
class GroundGasVentRun : public GroundEnemyRun {
 protected:
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> courseFiles() const override {
    return test_support::ground_enemy_course_files(
        {{-40.0f, 170.0f, test_support::teki_object(21, 1, "{????}")}},
        test_support::enemy_family_files_with_parms("GasHiba", "_eof\nfp00 4 8.0\n_eof\n_eof\n"));
  }
};

TEST_F(GroundGasVentRun, ThrownWhiteTuffletsBreakTheGasVentInItsGasAlikeInTwoRunsAndInAReplay) {
  writeSave(10, 4, "35,39");
  if (HasFatalFailure()) return;
  StoryPresses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachDay(presses, day))
      << "the saved story's day on the course";
  for (unsigned t = day + 30; t < day + 45; t += 3) presses.emplace_back(t, kB);
  for (unsigned t = day + 160; t < day + 360; t += 25) presses.emplace_back(t, kA);
  const unsigned ticks = day + 520;
  DayRun recording;
  recordDay("ground-gas-vent", presses, ticks, {day + 60, day + 80}, recording);
  if (HasFatalFailure()) return;
  const test_support::ProcessResult& recorded = recording.recorded;
  const std::vector<std::string>& lines = recording.lines;
  // The vent waits and blows on its timer; the whistle gathers four of
  // the ten and each throw sends one at it, where it takes the vent as its
  // work (brain action 5). From its second blow on, thrown tufflets work at
  // it more than a second into a blow, when its gas hurts: none of them
  // panics or is lost. Their blows take its life of 8 one or two at a time,
  // the last in its fourth blow, which runs to the end of its motion before
  // it breaks (dead).
  EXPECT_EQ(test_support::enemy_state_trace(lines, "21"),
            (std::vector<std::string>{"wait", "attack", "wait", "attack", "wait", "attack", "dead"}));
  EXPECT_EQ(test_support::hurt_lives(test_support::trace_lines(recorded.out, "hurt tick "), "21:0"),
            (std::vector<std::pair<unsigned, int>>{{day + 256, 7},
                                                   {day + 284, 6},
                                                   {day + 313, 4},
                                                   {day + 322, 3},
                                                   {day + 341, 2},
                                                   {day + 368, 1},
                                                   {day + 369, 0}}));
  unsigned blowing = 0, gassedAtWork = 0, firstGassed = 0, broken = 0;
  std::string lost;
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    const std::string state = test_support::enemy_state_on(line, "21");
    if (state != "attack") {
      blowing = 0;
    } else if (blowing == 0) {
      blowing = tick;
    } else if (tick - blowing > 30 && line.find(" 5=") != std::string::npos) {
      ++gassedAtWork;
      if (firstGassed == 0) firstGassed = tick;
    }
    if (broken == 0 && state == "dead") broken = tick;
    if (lost.empty() && tick >= day && tuffs(line) != 10) lost = line;
  }
  EXPECT_EQ(firstGassed, day + 208);
  EXPECT_EQ(gassedAtWork, 58u);
  EXPECT_EQ(test_support::trace_lines(recorded.out, "panic tick "), std::vector<std::string>{});
  EXPECT_EQ(lost, "") << "a tufflet lost";
  EXPECT_EQ(broken, day + 373);
  // Broken, it stays where it stood: still counted, dead to the end, past
  // the 2.5 seconds of waiting and the second more after which a blow of
  // its would gas again, and it leaves no carcass.
  for (const std::string& line : lines) {
    if (broken == 0 || test_support::trace_tick(line) < broken) continue;
    EXPECT_EQ(test_support::enemy_state_on(line, "21"), "dead") << line;
    EXPECT_EQ(test_support::enemy_count(test_support::trace_enemies(line), "21"), 1) << line;
    float x = 0.0f, z = 0.0f;
    EXPECT_FALSE(test_support::carcass_at(line, &x, &z)) << line;
  }
  EXPECT_GE(ticks - broken, 105u);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "482b3bf1ff472a34 x1023") << "the golden digests";

  expectDayAlikeAgainAndInReplay(recording, ticks);
}

// A Rock that crushes for 60 (fp24) and wakes only for a captain within
// 40 of its spot (fp12), falling at 300 from 400 above after a second of
// growing, as the families' own.
constexpr const char* kCrushingRock =
    "_eof\nfp06 4 100.0\nfp12 4 40.0\nfp14 4 300.0\nfp24 4 60.0\nfp26 4 400.0\nfp15 4 1.0\n_eof\nfp01 4 150.0\n_eof\n";
constexpr float kRockX = -40.0f, kRockZ = 120.0f;

// The same course with a Rock on the line the captain walks, its own
// "{0000}" settings after its body; then five yellow wild tufflets whose
// record holds a stray key and value between its count and its colour,
// a record of a kind no reader knows, and five blue wild tufflets. The
// ground musics bind the directors' tracks. The second captain has joined
// (demo flag 39), so the Rock's crush hurts the first.
class GroundRockRun : public GroundEnemyRun {
 protected:
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> courseFiles() const override {
    auto files = test_support::ground_enemy_course_files(
        {{kRockX, kRockZ, test_support::teki_object(19, 1, "{0000} 120.0 600.0 0.5")},
         {-300.0f, -300.0f, "{tuff} {0001} {p000} 4 2 {qqqq} 4 9 {p001} 4 5 {p002} 4 1"},
         {300.0f, -300.0f, "{zzzz} {0000} 5 6.0 {p000} 4 1"},
         {-400.0f, 300.0f, test_support::wild_tufflets_object(0, 5)}},
        test_support::enemy_family_files_with_parms("Rock", kCrushingRock));
    test_support::SoundDiscChanges changes;
    for (const char* name : {"n_tutorial.bms", "n_tutorial_1stday.bms", "forest.bms", "yakushima.bms", "last.bms"}) {
      changes.sequences.emplace_back(name, test_support::directed_cave_music());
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

constexpr std::uint16_t kY = 0x0800;

// The tufflets of a "tuffpos tick" line standing within 30 of (x, z).
int tuffletsNear(const std::string& places, int x, int z) {
  std::istringstream in(places);
  int count = 0;
  for (std::string token; in >> token;) {
    int slot = 0, state = 0, tx = 0, tz = 0;
    if (std::sscanf(token.c_str(), "%d/%d/%d/%d", &slot, &state, &tx, &tz) != 4) continue;
    if (std::abs(tx - x) <= 30 && std::abs(tz - z) <= 30) ++count;
  }
  return count;
}

// The day read with the second captain joined and the captain switch
// learnt (demo flags 37 to 39): the stick walks the captain onto the
// Rock's spot, where it wakes, falls on him and crushes him to 40 of his
// 100; Y at day+300 switches to the second captain, unhurt, and Y at
// day+400 back to him. With no life alarm on a story day the tempo
// follows the captain steered: on at the crush, off once the second
// captain takes the pad, on again when the first has it back.
TEST_F(GroundRockRun, TheRockCrushesTheCaptainAndTheTempoFollowsTheSteeredCaptainsLifeAlikeInTwoRunsAndInAReplay) {
  writeSave(0, 0, "35,37,38,39");
  if (HasFatalFailure()) return;
  StoryPresses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachDay(presses, day))
      << "the saved story's day on the course";
  const unsigned away = day + 300, back = day + 400;
  presses.emplace_back(away, kY);
  presses.emplace_back(back, kY);
  const unsigned ticks = day + 500;
  DayRun recording;
  recordDay("ground-rock-tempo", presses, ticks, {day + 60, day + 82}, recording);
  if (HasFatalFailure()) return;
  const test_support::ProcessResult& recorded = recording.recorded;
  const std::vector<std::string>& lines = recording.lines;

  // The records' reports: the yellow tufflets' stray key and value are
  // passed over and the unknown kind is skipped whole; the Rock's
  // settings take their three floats, so it reports nothing.
  EXPECT_EQ(test_support::trace_lines(recorded.out, "Generator: "),
            (std::vector<std::string>{
                "Generator: a {tuff} record left 3 tokens before its {_eof}; they are skipped",
                "Generator: a {zzzz} record is of a kind with no reader; it is skipped to its {_eof}"}));
  // The yellow record's count after the stray pair and the blue record
  // after the unknown one are both read: five stand at each group's place.
  const std::vector<std::string> places = test_support::trace_lines(recorded.out, "tuffpos tick ");
  ASSERT_FALSE(places.empty());
  EXPECT_EQ(tuffletsNear(places.front(), -300, -300), 5) << places.front();
  EXPECT_EQ(tuffletsNear(places.front(), -400, 300), 5) << places.front();
  EXPECT_EQ(tuffs(lines.back()), 10);

  // The Rock waits unseen until the captain comes within 40, grows, falls
  // and breaks on him: his life falls from 100 to 40 on one tick, and he
  // lies pressed (14).
  EXPECT_EQ(test_support::enemy_state_trace(lines, "19"),
            (std::vector<std::string>{"wait", "appear", "fall", "dead"}));
  unsigned crush = 0, awayTick = 0, backTick = 0;
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    const test_support::CaptainOn first = test_support::captain_on(line, 0);
    const test_support::CaptainOn second = test_support::captain_on(line, 1);
    if (crush == 0 && !first.life.empty() && first.life != "42c80000") crush = tick;
    if (awayTick == 0 && tick > away && second.state == 3) awayTick = tick;
    if (backTick == 0 && tick > back && first.state == 3) backTick = tick;
  }
  ASSERT_NE(crush, 0u) << "the Rock never hurt the captain";
  EXPECT_EQ(crush, day + 127);
  const test_support::CaptainOn crushed = test_support::captain_on(test_support::trace_line_at(lines, crush), 0);
  EXPECT_EQ(crushed.life, "42200000") << "40";
  EXPECT_EQ(crushed.state, 14);
  EXPECT_EQ(test_support::captain_on(test_support::trace_line_at(lines, crush - 1), 0).life, "42c80000");
  // Each Y hands the pad over: the captain taking it changes (3) on the
  // next tick. The second keeps his 100 and the first his 40 to the end.
  EXPECT_EQ(awayTick, away + 1);
  EXPECT_EQ(backTick, back + 1);
  EXPECT_EQ(test_support::captain_on(lines.back(), 0).life, "42200000");
  EXPECT_EQ(test_support::captain_on(lines.back(), 1).life, "42c80000");

  // On at the crush, off as the unhurt captain is steered, on again after
  // the hurt one is steered once more (when the switched view settles);
  // nothing else of the music switches.
  const std::vector<std::string> music = test_support::trace_lines(recorded.out, "music tick ");
  ASSERT_EQ(music.size(), 3u) << testing::PrintToString(music);
  EXPECT_EQ(music[0], "music tick " + std::to_string(crush) + " tempo on");
  EXPECT_EQ(music[1], "music tick " + std::to_string(awayTick) + " tempo off");
  unsigned again = 0;
  ASSERT_EQ(std::sscanf(music[2].c_str(), "music tick %u tempo on", &again), 1) << music[2];
  EXPECT_GE(again, backTick);
  EXPECT_EQ(again, day + 444);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "4db5487772049c77 x1003") << "the golden digests";

  // The day again from its pads, and from its record: the same world and
  // music lines.
  for (const std::string& log : {recording.pads, recording.record}) {
    restoreCard();
    const test_support::ProcessResult again = run({"--headless-ticks", "--seed=7", "--tick-trace", "--replay=" + log,
                                                   "--exit-after-ticks=" + std::to_string(ticks)});
    ASSERT_EQ(again.exit_code, 0) << log << tail(again.err);
    EXPECT_EQ(worldLines(again.out), lines) << log;
    EXPECT_EQ(test_support::trace_lines(again.out, "music tick "), music) << log;
  }
}

// The same course with only five wild tufflets off the captain's way, on
// a disc whose sound table makes the captains' idle calls (2164 to 2184)
// loops that sound until stopped.
class GroundHeldLoopRun : public GroundEnemyRun {
 protected:
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> courseFiles() const override {
    auto files = test_support::ground_enemy_course_files({{-400.0f, -300.0f, test_support::wild_tufflets_object(0, 5)}});
    test_support::SoundDiscChanges changes;
    for (std::uint32_t id = 2164; id <= 2184; ++id) changes.loops.push_back(id);
    for (auto& [path, bytes] : test_support::sound_disc_files(changes)) {
      test_support::put_file(files, path, bytes);
    }
    return files;
  }
};

constexpr std::uint16_t kStart = 0x1000;

// The saved day with the captain standing from its start: the second
// captain, standing where he waits to join, starts an idle call, which
// sounds on as a loop, his held loop. Start at day+150 opens the pause
// menu, whose opening stops every captain's held loop.
TEST_F(GroundHeldLoopRun, OpeningThePauseMenuStopsTheCaptainsHeldIdleLoopAlikeInTwoRunsAndInAReplay) {
  writeSave();
  if (HasFatalFailure()) return;
  StoryPresses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachDay(presses, day))
      << "the saved story's day on the course";
  const unsigned pause = day + 150;
  presses.emplace_back(pause, kStart);
  const unsigned ticks = day + 220;
  DayRun recording;
  recordDay("ground-held-loop", presses, ticks, {0, 0}, recording);
  if (HasFatalFailure()) return;
  const std::vector<std::string> held = test_support::trace_lines(recording.recorded.out, "held tick ");
  const std::vector<std::string>& lines = recording.lines;

  // Held from his first idle call on every tick, and by him alone, up to
  // the tick Start reaches the game; not after it.
  ASSERT_FALSE(held.empty()) << "no captain held a loop";
  const unsigned from = test_support::trace_tick(held.front());
  EXPECT_EQ(from, day + 60);
  EXPECT_EQ(test_support::trace_tick(held.back()), pause + 1);
  EXPECT_EQ(held.size(), pause + 2 - from);
  for (const std::string& line : held) EXPECT_EQ(line.substr(line.find(" navi ")), " navi 1") << line;

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "3a55a0c37ee5a878 x723") << "the golden digests";

  for (const std::string& log : {recording.pads, recording.record}) {
    restoreCard();
    const test_support::ProcessResult again = run({"--headless-ticks", "--seed=7", "--tick-trace", "--replay=" + log,
                                                   "--exit-after-ticks=" + std::to_string(ticks)});
    ASSERT_EQ(again.exit_code, 0) << log << tail(again.err);
    EXPECT_EQ(worldLines(again.out), lines) << log;
    EXPECT_EQ(test_support::trace_lines(again.out, "held tick "), held) << log;
  }
}

}  // namespace
