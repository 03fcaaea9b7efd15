// The Queen's rocks in a program run of the story: a card whose first
// file holds a story saved inside the cave "l_02", on its first floor, with
// ten red tufflets along, is loaded from the file select, and the floor is
// built at once: one room of 3 x 3 cells whose fixed spot, 90 ahead of the
// captain's start, takes the Queen (the families' disc, her body taking
// the tufflets that land on it). The tufflets fall about the captain and
// onto her, and cling; at the third hit she shakes them off and rolls, and
// each crash against her arena's edge brings down a row of rocks ahead of
// her home, which only this cave's Queen does: the same run in a cave of
// another id has none. In another run the captain walks to the room's
// edge ahead of her home, out of her roll's way, and a rock of her third
// row falls on him and hurts him; in a third the tufflets that never
// clung follow him there and one, standing under a rock of that row, is
// crushed and dies, its death credited to the rock. The runs' digests
// have goldens, and each is the same in a second run and in the replay of
// its recorded run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Game/NaviDemoCheck.h"
#include "Game/PlayData.h"
#include "Game/TimeMgr.h"
#include "plugProjectCorwentU/StoryDayRun.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/pause_menu_files.h"
#include "support/replay_log_builder.h"
#include "support/sound_disc.h"
#include "support/story_day_run.h"
#include "support/story_files.h"
#include "support/tick_trace_fields.h"
#include "support/title_screen_files.h"
#include "support/world_writers.h"
#include "sysVTU/StorySaveCard.h"
#include "sysVTU/SystemFixture.h"
#include "sysVTU/T2QME/MovieWindowFiles.h"

namespace {

using story_day::Files;
using story_day::Presses;

constexpr std::uint16_t kA = 0x0100, kB = 0x0200;
constexpr int kCaveState = 4, kCaveHud = 10001;
constexpr int kTufflets = 10;

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The room: 3 x 3 cells, one door (closed by the cap), the start spot 150
// behind the middle, the fixed spot 90 ahead of it (the Queen facing +x)
// and two exit spots 150 ahead, 150 to either side.
const std::vector<test_support::MapUnitSpec>& queenUnits() {
  static const std::vector<test_support::MapUnitSpec> units = {
      {"room_queen", 3, 3, 1, 100.0f, {{0, 1}},
       {{7, 0.0f, 0.0f, -150.0f, 0.0f, 0.0f, 1, 1},
        {6, 0.0f, 0.0f, -60.0f, 90.0f, 0.0f, 1, 1},
        {4, -150.0f, 0.0f, 150.0f, 0.0f, 0.0f, 1, 1},
        {4, 150.0f, 0.0f, 150.0f, 0.0f, 0.0f, 1, 1}}},
      {"cap_queen", 1, 1, 0, 0.0f, {{0, 0}}, {}},
  };
  return units;
}

// The cave `id`: two floors of the one room, the Queen on the first's fixed spot.
std::string caveInfo() {
  const auto floor = [](int index, const char* enemies) {
    const std::string n = std::to_string(index);
    return "{f000} 4 " + n + "\r\n{f001} 4 " + n + "\r\n{f002} 4 5\r\n{f005} 4 1\r\n{f007} 4 1\r\n" +
           "{f008} -1 queenunits.txt\r\n{_eof}\r\n" + enemies + "0\r\n0\r\n";
  };
  return "{c000} 4 2\r\n{_eof}\r\n2\r\n" + floor(0, "1\r\nQueen 1 6\r\n") + floor(1, "0\r\n");
}

// The course list with course 0's one cave, `id` with one treasure.
std::vector<std::uint8_t> caveStageList(const std::string& id) {
  std::string list = test_support::story_stage_list();
  const std::string tail = "0\n0\n0\n0\n";
  list.replace(list.size() - tail.size(), tail.size(), "0\n0\n1\n" + id + " 1 queencave.txt\n0\n");
  return bytes(list);
}

// The Queen's block of the family table: life 100 that never recovers
// (fp31 0), a shake-off at the third hit, her arena 100 about her home
// (fp09), a roll time of 3 s and births 100 s apart (none in the run).
constexpr const char* kQueenParms =
    "_eof\nfp00 4 100.0\nfp06 4 150.0\nfp09 4 100.0\nfp14 4 100.0\nfp31 4 0.0\nip01 4 3\nip03 4 3\nip05 4 3\nip07 4 3\n_eof\n"
    "fp01 4 3.0\nfp02 4 100.0\n_eof\n";

Files queenCaveFiles(const std::string& id) {
  Files files = test_support::story_pause_files();
  files.emplace_back("/user/Tresh/stages.txt", caveStageList(id));
  files.emplace_back("/user/Jossi/mapunits/caveinfo/queencave.txt", bytes(caveInfo()));
  for (auto& file : test_support::map_unit_files(queenUnits(), "queenunits.txt")) files.push_back(std::move(file));
  for (auto& file : test_support::enemy_family_files_with(
           "Queen", kQueenParms, {{"Queen", "1 60.0 root ____ 0.0 30.0 0.0 0 0\n0 50.0 bod1 s___ 0.0 30.0 0.0 0 0\n"}})) {
    files.push_back(std::move(file));
  }
  files.emplace_back("/new_screen/eng/res_ana_demo.szs", test_support::ana_demo_archive());
  for (auto& file : test_support::title_screen_disc_files()) {
    if (file.first == "/new_screen/eng/final_floor.szs" || file.first == "/user/Dresmer/StreamList.txt") {
      files.push_back(std::move(file));
    }
  }
  // The music lists give the synthetic caves' row (the last) a conductor
  // for each of the two floors.
  for (auto& file : test_support::sound_scene_files()) {
    if (file.first.rfind("/user/Dresmer/BgmList_", 0) == 0) {
      std::string list(file.second.begin(), file.second.end());
      const std::string last = "1 cavesoil_00_0.cnd\n";
      if (list.size() >= last.size() && list.compare(list.size() - last.size(), last.size(), last) == 0) {
        list.replace(list.size() - last.size(), last.size(), "2 cavesoil_00_0.cnd cavesoil_00_0.cnd\n");
      }
      file.second = bytes(list);
    }
    files.push_back(std::move(file));
  }
  for (auto& file : message_test::movieWindowFiles()) files.push_back(std::move(file));
  return test_support::game_boot_files_with(std::move(files));
}

class QueenRockFallRun : public story_day::StoryDayRun {
 protected:
  Files discFiles() const override { return queenCaveFiles("l_02"); }

  // The disc and card of the cave `id`: the disc the runs play from then
  // on, and the card they start from.
  void useCave(const std::string& id) {
    test_support::DiscImageBuilder builder = test_support::game_disc_builder();
    for (const auto& [path, bytes] : queenCaveFiles(id)) builder.add_file(path, bytes);
    disc_ = (scratch_.path() / (id + ".iso")).string();
    test_support::write_file(disc_, builder.build());
    std::filesystem::remove(data() / "MemoryCardA.USA.raw");
    test_support::write_save_in_child("QueenCaveSaveWriter.WritesTheFirstFloorWithTenRedTufflets",
                                      {{"QUISTAL_QUEEN_CAVE_SAVE", data().string()}, {"QUISTAL_QUEEN_CAVE", id}},
                                      "queen-cave-save-written");
    savedCard_ = scratch_.path() / (id + "-saved.raw");
    std::filesystem::copy_file(data() / "MemoryCardA.USA.raw", savedCard_,
                               std::filesystem::copy_options::overwrite_existing);
  }

  // The presses from the title that load the saved file; the tick after
  // which the run goes on `ticks` more.
  bool loadTheFile(Presses& presses, unsigned& choosing) {
    if (!test_support::reach_story_file_choice(
            [this](const Presses& p, unsigned ticks) {
              runTrace(p, ticks);
              return trace_;
            },
            presses, choosing)) {
      return false;
    }
    presses.emplace_back(choosing + 40, kA);
    return true;
  }

  // Player 1's presses, each held three ticks, and his stick at `stick_`
  // over `walk_`, `ticks` records.
  std::string writeScript(const Presses& presses, unsigned ticks) {
    test_support::ReplayLogBuilder log;
    log.seed = 7;
    log.flags = 1;
    log.add_presses(presses, ticks);
    for (unsigned t = walk_.first; t < walk_.second && t < log.records.size(); ++t) {
      log.records[t][2] = static_cast<std::uint8_t>(stick_.first);
      log.records[t][3] = static_cast<std::uint8_t>(stick_.second);
    }
    const std::string path = (scratch_.path() / ("queen" + std::to_string(++logs_) + ".qsnl")).string();
    test_support::write_file(path, log.build());
    return path;
  }

  // Player 1's stick held over ticks [from, to) after the file choice at
  // (x, y), one leg after another.
  struct StickLeg {
    unsigned from, to;
    std::int8_t x, y;
  };
  // Player 1's presses as above and his stick over `legs` from `choosing`
  // on, `ticks` records.
  std::string writeLegs(const Presses& presses, unsigned ticks, unsigned choosing, const std::vector<StickLeg>& legs) {
    test_support::ReplayLogBuilder log;
    log.seed = 7;
    log.flags = 1;
    log.add_presses(presses, ticks);
    for (const StickLeg& leg : legs) {
      for (unsigned t = choosing + leg.from; t < choosing + leg.to && t < log.records.size(); ++t) {
        log.records[t][2] = static_cast<std::uint8_t>(leg.x);
        log.records[t][3] = static_cast<std::uint8_t>(leg.y);
      }
    }
    const std::string path = (scratch_.path() / ("queen" + std::to_string(++logs_) + ".qsnl")).string();
    test_support::write_file(path, log.build());
    return path;
  }
};

// The rocks an enemy line holds, and in which state.
int rocks(const std::string& line, const char* state = nullptr) {
  const std::string enemies = test_support::trace_enemies(line);
  const std::string key = state != nullptr ? std::string(" 19:") + state + " " : std::string(" 19:");
  const std::string spaced = enemies + " ";
  int n = 0;
  for (std::size_t at = spaced.find(key); at != std::string::npos; at = spaced.find(key, at + 1)) ++n;
  return n;
}

unsigned drawsOn(const std::string& line) {
  unsigned draws = 0;
  const std::size_t at = line.find(" draws ");
  if (at != std::string::npos) std::sscanf(line.c_str() + at, " draws %u", &draws);
  return draws;
}

// The file loads into the cave's first floor, where the ten tufflets fall
// about the captain and onto the Queen, and cling to her; the run plays
// on, nobody touching the pad, first in "l_02" and then on the same disc
// and card but for the cave's id, "l_03".
TEST_F(QueenRockFallRun, TheQueenRollingIntoHerArenasEdgeInThisCaveBringsDownRocksAlikeInTwoRunsAndInTheReplay) {
  struct Run {
    std::vector<std::string> world, foes;
  };
  std::map<std::string, Run> runs;
  std::string fellPads, fellRecord, fellDisc;
  std::filesystem::path fellCard;
  unsigned fellTicks = 0;
  for (const std::string cave : {"l_02", "l_03"}) {
    SCOPED_TRACE(cave);
    useCave(cave);
    if (HasFatalFailure()) return;
    Presses presses;
    unsigned choosing = 0;
    ASSERT_TRUE(loadTheFile(presses, choosing)) << "the file select waits on the saved file";
    const unsigned ticks = choosing + 520;
    const std::string pads = writeScript(presses, ticks);
    const std::string record = (scratch_.path() / (cave + "-recorded.qsnl")).string();
    const ReplayedDay traced = replayDay(pads, ticks, "foe tick ", record);
    runs[cave] = {traced.world, traced.lines};
    if (cave == "l_02") {
      keepForTraceChecks("queen_rock_fall", pads);
      fellPads = pads;
      fellRecord = record;
      fellDisc = disc_;
      fellCard = savedCard_;
      fellTicks = ticks;
    }
    if (HasFailure()) return;
  }
  const Run& fell = runs["l_02"];
  const Run& other = runs["l_03"];
  ASSERT_GE(fell.world.size(), 600u);
  ASSERT_EQ(fell.world.size(), other.world.size());

  // In both caves the tufflets' blows wake her (damage); at the third she
  // shakes them off (flick) and rolls (rolling) to and fro about her home
  // until her roll time is over, pressing the captain and tufflets in
  // her way, and waits again.
  for (const Run* run : {&fell, &other}) {
    EXPECT_EQ(test_support::enemy_state_trace(run->world, "30"),
              (std::vector<std::string>{"wait", "damage", "flick", "rolling", "wait"}));
  }
  // The two runs are the same up to her first crash against her arena's
  // edge, on tick 878: in "l_02" it brings down a row of seven rocks (19),
  // which are born waiting there; in the other cave none ever falls.
  std::size_t split = 0;
  while (split < fell.world.size() && fell.world[split] == other.world[split]) ++split;
  ASSERT_LT(split, fell.world.size());
  EXPECT_EQ(test_support::trace_tick(fell.world[split]), 878u);
  for (const std::string& line : other.world) ASSERT_EQ(rocks(line), 0) << line;

  // Each crash while she rolls brings down a row: seven rocks on the first
  // (878), only three on the second (938), the rock manager's ten being
  // then full, and seven again on the third (998), once the first row is
  // gone. Each row draws seven random numbers, however many rocks are
  // born, and each rock born one more as it starts (the draws beyond the
  // other cave's on the tick).
  std::vector<std::pair<unsigned, int>> rows;
  for (std::size_t i = 1; i < fell.world.size(); ++i) {
    const int born = rocks(fell.world[i]) - rocks(fell.world[i - 1]);
    if (born <= 0) continue;
    const unsigned tick = test_support::trace_tick(fell.world[i]);
    rows.emplace_back(tick, born);
    EXPECT_EQ(test_support::enemy_state_on(fell.world[i], "30"), "rolling") << fell.world[i];
    const unsigned extra = (drawsOn(fell.world[i]) - drawsOn(fell.world[i - 1])) -
                           (drawsOn(other.world[i]) - drawsOn(other.world[i - 1]));
    EXPECT_EQ(extra, 7u + static_cast<unsigned>(born)) << fell.world[i];
  }
  EXPECT_EQ(rows, (std::vector<std::pair<unsigned, int>>{{878, 7}, {938, 3}, {998, 7}}));

  // The first row lies 225 to 375 ahead of her home (365, 255 on her
  // first line; she faces -z), across her facing from 150 on one side to
  // 150 on the other, 50 apart.
  test_support::FoeOn home;
  ASSERT_FALSE(fell.foes.empty());
  ASSERT_TRUE(test_support::foe_on(fell.foes.front(), "30:0", &home)) << fell.foes.front();
  EXPECT_EQ(home.x, 365);
  EXPECT_EQ(home.z, 255);
  const std::string row = test_support::trace_line_at(fell.foes, 878);
  for (int i = 0; i < 7; ++i) {
    test_support::FoeOn rock;
    ASSERT_TRUE(test_support::foe_on(row, "19:" + std::to_string(i), &rock)) << row;
    EXPECT_EQ(rock.state, "wait");
    EXPECT_EQ(rock.x, home.x + 150 - 50 * i) << row;
    EXPECT_LE(rock.z, home.z - 225 + 1) << row;
    EXPECT_GT(rock.z, home.z - 375 - 1) << row;
  }
  // The rocks show (appear), fall and break (dead) and are gone: the
  // floor ends with the Queen alone on it.
  const auto firstRock = [&](const char* state) {
    for (const std::string& line : fell.world) {
      if (rocks(line, state) > 0) return test_support::trace_tick(line);
    }
    return 0u;
  };
  EXPECT_EQ(firstRock("appear"), 887u);
  EXPECT_EQ(firstRock("fall"), 917u);
  EXPECT_EQ(firstRock("dead"), 937u);
  EXPECT_EQ(rocks(fell.world.back()), 0) << fell.world.back();
  EXPECT_EQ(test_support::enemy_state_on(fell.world.back(), "30"), "wait");

  // Self-generated: the runs' digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(fell.world), "8b723639ba58d139 x608") << "the golden digests";
  EXPECT_EQ(test_support::folded_lines(other.world), "d899ef51e215aa65 x608") << "the golden digests";
  // The "l_02" run again from its pads and from its recorded log.
  disc_ = fellDisc;
  savedCard_ = fellCard;
  for (const std::string& log : {fellPads, fellRecord}) {
    EXPECT_EQ(replayDay(log, fellTicks, "foe tick ").world, fell.world) << log;
  }
}

// Captain 0's place over the ground on a world line (x, z), rounded.
std::pair<int, int> captainPlace(const std::string& line) {
  const std::size_t at = line.find(" navi 0 ");
  if (at == std::string::npos) return {0, 0};
  unsigned x = 0, z = 0;
  std::sscanf(line.c_str() + at, " navi 0 %x %*x %x", &x, &z);
  float fx = 0.0f, fz = 0.0f;
  std::memcpy(&fx, &x, sizeof fx);
  std::memcpy(&fz, &z, sizeof fz);
  return {static_cast<int>(std::lround(fx)), static_cast<int>(std::lround(fz))};
}

// A rock on a "foe tick" line within `reach` of (x, z) in `state`.
bool rockNear(const std::string& foes, int x, int z, int reach, const char* state) {
  for (int i = 0; i < 10; ++i) {
    test_support::FoeOn rock;
    if (!test_support::foe_on(foes, "19:" + std::to_string(i), &rock)) continue;
    const int dx = rock.x - x, dz = rock.z - z;
    if (rock.state == state && dx * dx + dz * dz <= reach * reach) return true;
  }
  return false;
}

// The same file in "l_02", but once the tufflets have landed captain 0
// walks straight back from his start (the stick held back over 44 ticks)
// to the room's edge ahead of the Queen's home, out of her roll's way, and
// stands there, where her rows of rocks come down.
TEST_F(QueenRockFallRun, ARockTheQueenBringsDownCrushesTheCaptainOutOfHerRollsWayAlikeInTwoRunsAndInTheReplay) {
  useCave("l_02");
  if (HasFatalFailure()) return;
  Presses presses;
  unsigned choosing = 0;
  ASSERT_TRUE(loadTheFile(presses, choosing)) << "the file select waits on the saved file";
  walk_ = {choosing + 185, choosing + 229};
  stick_ = {0, -100};
  const unsigned ticks = choosing + 485;
  const std::string pads = writeScript(presses, ticks);
  const std::string record = (scratch_.path() / "crush-recorded.qsnl").string();
  const ReplayedDay traced = replayDay(pads, ticks, "foe tick ", record);
  keepForTraceChecks("queen_rock_crush", pads);
  if (HasFailure()) return;
  const std::vector<std::string>& world = traced.world;
  const std::vector<std::string>& foes = traced.lines;
  ASSERT_GE(world.size(), 570u);

  // She wakes, shakes the tufflets off and rolls about her home, as in the
  // run above; he walks from his start (270, 262) to the edge (271, 28),
  // well ahead of her home (365, 255), and stands.
  EXPECT_EQ(test_support::enemy_state_trace(world, "30"),
            (std::vector<std::string>{"wait", "damage", "flick", "rolling", "wait", "damage"}));
  const std::string& before = test_support::trace_line_at(world, choosing + 185);
  EXPECT_EQ(captainPlace(before), (std::pair<int, int>{270, 262})) << before;
  EXPECT_EQ(captainPlace(world.back()), (std::pair<int, int>{271, 28})) << world.back();

  // Her rolls never reach him: he is whole until a rock of her third row
  // (born at 998) falls on him at 1075. It presses him (state 14) for the
  // rock's crush, 10 of his life, and breaks (dead) where it hit him the
  // tick after; nothing else ever hurts him.
  const std::string* hurt = nullptr;
  for (const std::string& line : world) {
    const test_support::CaptainOn captain = test_support::captain_on(line, 0);
    if (captain.state != -1 && captain.life != "42c80000") {
      hurt = &line;
      break;
    }
  }
  ASSERT_NE(hurt, nullptr);
  const unsigned crush = test_support::trace_tick(*hurt);
  EXPECT_EQ(crush, 1075u);
  EXPECT_EQ(test_support::captain_on(*hurt, 0).state, 14) << *hurt;
  EXPECT_EQ(test_support::captain_on(*hurt, 0).life, "42b40000") << *hurt;
  EXPECT_EQ(test_support::captain_on(world.back(), 0).life, "42b40000") << world.back();
  const auto [x, z] = captainPlace(*hurt);
  const std::string& falling = test_support::trace_line_at(foes, crush - 1);
  const std::string& hitting = test_support::trace_line_at(foes, crush);
  const std::string& broken = test_support::trace_line_at(foes, crush + 1);
  EXPECT_TRUE(rockNear(falling, x, z, 20, "fall")) << falling;
  EXPECT_FALSE(rockNear(falling, x, z, 20, "dead")) << falling;
  EXPECT_TRUE(rockNear(hitting, x, z, 20, "fall")) << hitting;
  EXPECT_TRUE(rockNear(broken, x, z, 20, "dead")) << broken;
  for (const std::string& line : foes) {
    test_support::FoeOn queen;
    ASSERT_TRUE(test_support::foe_on(line, "30:0", &queen)) << line;
    EXPECT_GE(queen.z, 250) << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(world), "09eb338616e9df21 x573") << "the golden digests";
  for (const std::string& log : {pads, record}) EXPECT_EQ(replayDay(log, ticks, "foe tick ").world, world) << log;
}

// A tufflet's place and state on a "tuffpos tick" line (" I/S/X/Z").
struct TuffOn {
  int state = -1, x = 0, z = 0;
};
TuffOn tuffOn(const std::string& line, int index) {
  TuffOn t;
  const std::string key = " " + std::to_string(index) + "/";
  const std::size_t at = line.find(key);
  if (at != std::string::npos) std::sscanf(line.c_str() + at + key.size(), "%d/%d/%d", &t.state, &t.x, &t.z);
  return t;
}

// The kills credited to enemy kind `kind` on a "kill tick" line (0 when
// none is).
int killsBy(const std::string& line, int kind) {
  const std::string key = " " + std::to_string(kind) + ":";
  const std::size_t at = line.find(key);
  int count = 0;
  if (at != std::string::npos) std::sscanf(line.c_str() + at + key.size(), "%d", &count);
  return count;
}

// The lines of `output` that start with `prefix`.
std::vector<std::string> linesOf(const std::vector<std::string>& output, const std::string& prefix) {
  std::vector<std::string> lines;
  for (const std::string& line : output) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// The same file in "l_02": once the Queen has shaken the tufflets off,
// captain 0 whistles the three that never clung to her (12 ticks from his
// start), walks back to the room's edge ahead of her home and along it,
// the three after him, and after her third row of rocks is born walks on
// along the edge past a rock of it, the tufflets trailing behind him under
// it, and stands.
TEST_F(QueenRockFallRun, ARockTheQueenBringsDownCrushesATuffletOutOfHerRollsWayAlikeInTwoRunsAndInTheReplay) {
  useCave("l_02");
  if (HasFatalFailure()) return;
  Presses presses;
  unsigned choosing = 0;
  ASSERT_TRUE(loadTheFile(presses, choosing)) << "the file select waits on the saved file";
  for (unsigned t = 247; t < 259; t += 3) presses.emplace_back(choosing + t, kB);
  const unsigned ticks = choosing + 530;
  const std::string pads =
      writeLegs(presses, ticks, choosing, {{260, 304, 0, -100}, {305, 316, 100, 0}, {400, 415, -100, 0}});
  const std::string record = (scratch_.path() / "tuff-crush-recorded.qsnl").string();
  const ReplayedDay traced = replayDay(pads, ticks, "foe tick ", record);
  keepForTraceChecks("queen_rock_tuff_crush", pads);
  if (HasFailure()) return;
  const std::vector<std::string>& world = traced.world;
  const std::vector<std::string>& foes = traced.lines;
  const std::vector<std::string> places = linesOf(traced.output, "tuffpos tick ");
  const std::vector<std::string> kills = linesOf(traced.output, "kill tick ");
  ASSERT_GE(world.size(), 600u);

  // She wakes, shakes the tufflets off and rolls, as in the runs above,
  // the captain and his three out of her way.
  EXPECT_EQ(test_support::enemy_state_trace(world, "30"),
            (std::vector<std::string>{"wait", "damage", "flick", "rolling", "wait"}));

  // Tufflet 0 stands at the edge until a rock of her third row, born
  // there (265, 26) at 998, shows (appear), falls and lands on it at 1067:
  // it lies pressed flat from that tick and the rock breaks (dead) there.
  unsigned pressed = 0;
  for (const std::string& line : places) {
    if (tuffOn(line, 0).state == 20) {
      pressed = test_support::trace_tick(line);
      break;
    }
  }
  EXPECT_EQ(pressed, 1067u);
  const TuffOn standing = tuffOn(test_support::trace_line_at(places, pressed - 1), 0);
  EXPECT_EQ(standing.state, 0);
  EXPECT_EQ((std::pair<int, int>{standing.x, standing.z}), (std::pair<int, int>{253, 26}));
  const auto rockStates = [&](unsigned tick) {
    return std::make_pair(rockNear(test_support::trace_line_at(foes, tick), 265, 26, 1, "fall"),
                          rockNear(test_support::trace_line_at(foes, tick), 265, 26, 1, "dead"));
  };
  EXPECT_TRUE(rockNear(test_support::trace_line_at(foes, 998), 265, 26, 1, "wait"));
  EXPECT_TRUE(rockNear(test_support::trace_line_at(foes, 1030), 265, 26, 1, "appear"));
  EXPECT_EQ(rockStates(pressed - 1), std::make_pair(true, false));
  EXPECT_EQ(rockStates(pressed), std::make_pair(false, true));

  // The Queen waits far from it (more than 200 away) at that tick, and
  // her roll never came near the edge.
  test_support::FoeOn queen;
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, pressed), "30:0", &queen));
  EXPECT_EQ(queen.state, "wait");
  EXPECT_GT((queen.x - standing.x) * (queen.x - standing.x) + (queen.z - standing.z) * (queen.z - standing.z),
            200 * 200);
  for (const std::string& line : foes) {
    ASSERT_TRUE(test_support::foe_on(line, "30:0", &queen)) << line;
    EXPECT_GE(queen.z, 250) << line;
  }

  // Then it dies, at 1113: gone from the tufflets, one more loss on the
  // floor, and its death credited to the rock (19); her roll's six stay
  // hers (30).
  unsigned gone = 0;
  for (const std::string& line : places) {
    if (test_support::trace_tick(line) > pressed && tuffOn(line, 0).state == -1) {
      gone = test_support::trace_tick(line);
      break;
    }
  }
  EXPECT_EQ(gone, 1113u);
  ASSERT_GT(gone, pressed);
  const std::string& before = test_support::trace_line_at(kills, gone - 1);
  const std::string& after = test_support::trace_line_at(kills, gone);
  EXPECT_EQ(killsBy(before, 19), 0) << before;
  EXPECT_EQ(killsBy(after, 19), 1) << after;
  EXPECT_EQ(killsBy(after, 30), 6) << after;
  EXPECT_EQ(test_support::trace_deaths(test_support::trace_line_at(world, gone)),
            test_support::trace_deaths(test_support::trace_line_at(world, gone - 1)) + 1);
  // The captain is never hurt.
  for (const std::string& line : world) {
    const test_support::CaptainOn captain = test_support::captain_on(line, 0);
    if (captain.state != -1) {
      EXPECT_EQ(captain.life, "42c80000") << line;
    }
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(world), "c19a599f6a64ab3d x618") << "the golden digests";
  for (const std::string& log : {pads, record}) {
    const ReplayedDay again = replayDay(log, ticks, "foe tick ");
    EXPECT_EQ(again.world, world) << log;
    EXPECT_EQ(linesOf(again.output, "tuffpos tick "), places) << log;
    EXPECT_EQ(linesOf(again.output, "kill tick "), kills) << log;
  }
}

// The card the run starts from (only when asked for, by the run above): a
// new save file and player 1 saved on the first floor of course 0's cave
// "l_02" on day 3, ten red tufflets along, the first-time scenes of the
// nests and the tufflets seen.
class QueenCaveSaveWriter : public system_test::SystemTest {};

TEST_F(QueenCaveSaveWriter, WritesTheFirstFloorWithTenRedTufflets) {
  const char* folder = std::getenv("QUISTAL_QUEEN_CAVE_SAVE");
  if (folder == nullptr) GTEST_SKIP() << "run by the Queen's cave run";
  const char* cave = std::getenv("QUISTAL_QUEEN_CAVE");
  ASSERT_NE(cave, nullptr);
  kit().insertDisc(queenCaveFiles(cave));
  system_test::begin_story_save();
  system_test::StorySaveCard card(folder);
  ASSERT_EQ(card.error(), "");
  Game::PlayData& d = *Game::playData;
  d.setBootContainer(1);
  d.setContainer(1);
  d.setMeetTuff(1);
  d.mContainer.getCount(1, 0) = 12;
  for (int flag : {Game::DemoFlag::kRedNest, Game::DemoFlag::kYellowNest, Game::DemoFlag::kBlueNest, 6, 13, 14, 15, 18, 31,
                   35}) {
    d.setDemoFlag(flag);
  }
  d.mCaveSaveData.mCurrentCourse = 0;
  char id[5] = {};
  std::snprintf(id, sizeof id, "%s", cave);
  d.setCave(makeFourCharId(id), 0);
  d.mCaveSaveData.mFormation.getCount(1, 0) = kTufflets;
  d.mCaveSaveData.mTime = 9.0f;
  // Saved on a cave floor: the story resumes there.
  d.mSaveFlag = 3;
  Game::TimeMgr time;
  time.mDayCount = 2;
  Game::timeMgr = &time;
  ASSERT_EQ(card.savePlayer(), "");
  Game::timeMgr = nullptr;
  std::printf("queen-cave-save-written\n");
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
