// The cave prompts' warnings in program runs: a card whose first file
// holds a story saved inside a cave ("tc01", two floors, on its first)
// with three red tufflets along is loaded from the file select, and the
// floor is built at once: one room of 3 x 3 cells whose start spot stands
// 300 behind two exit spots, which take the floor's hole and its escape
// geyser (the "exit tick" line tells where). The three tufflets fall about
// the captain; a whistle calls them and A throws one ahead, where it stands.
// A probe of the stick tells how it walks the captain, and two runs follow:
// in the first, with two of the three along, A at the geyser opens its
// prompt (10016), A answers it; the walk on to the hole, A opens the
// go-deeper prompt (10017), up and A take the party down; in the second, X
// at the hole lets the two go before its prompt, and the walk on to the
// geyser opens its prompt with nobody along. The tick trace's "menu tick T
// MENU left N of M warn W" line tells each prompt as it opens: the floor's
// tufflets left behind, of how many, and the warning shown (1 some left
// behind: the cursor starts on no; 2 all of them: only an acknowledgement,
// which answers no); "menu tick T MENU answer yes|no" the answer the
// section takes. A no keeps the floor; the yes loads the cave's last
// floor, whose one way out is its geyser. A third run walks all three
// along: neither prompt warns (warn 0), each with its cursor on yes, so B
// answers the geyser's no and A the hole's yes. With the cave result's
// screens on the disc, the geyser's yes with all three along leaves the
// cave through its result to the ground. On the same floor with water
// over the room but about the start spot, a tufflet thrown into the water
// drowns, and the cave's state switches the tufflet-number music on at
// that death ("music tick T number on"). On a disc whose cave's first
// floor holds the yellow, white and black Poms, saves with other tufflet
// colours met and other nests' counts give the floor other Poms. Each
// run's digests have a golden and are the same in a second run and in the
// replay of the recorded run.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Game/NaviDemoCheck.h"
#include "Game/PlayData.h"
#include "Game/TimeMgr.h"
#include "plugProjectCorwentU/StoryDayRun.h"
#include "support/game_boot_files.h"
#include "support/directed_music.h"
#include "support/game_run.h"
#include "support/pause_menu_files.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/result_files.h"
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

constexpr std::uint16_t kUp = 0x0008, kA = 0x0100, kB = 0x0200, kX = 0x0400;
constexpr int kCaveState = 4, kLoadState = 2, kCaveHud = 10001, kMoreMenu = 10017, kKanketuMenu = 10016;
constexpr int kTufflets = 3;

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The room: 3 x 3 cells, one door (closed by the cap), the start spot 150
// behind the middle and the two exit spots 150 ahead, 150 to either side.
const std::vector<test_support::MapUnitSpec>& warningUnits() {
  static const std::vector<test_support::MapUnitSpec> units = {
      {"room_warn", 3, 3, 1, 100.0f, {{0, 1}},
       {{7, 0.0f, 0.0f, -150.0f, 0.0f, 0.0f, 1, 1},
        {4, -150.0f, 0.0f, 150.0f, 0.0f, 0.0f, 1, 1},
        {4, 150.0f, 0.0f, 150.0f, 0.0f, 0.0f, 1, 1}}},
      {"cap_warn", 1, 1, 0, 0.0f, {{0, 0}}, {}},
  };
  return units;
}

// "tc01": two floors of the one room, no enemies; the first with its
// escape geyser beside the hole, the second (the last) with a geyser only.
std::string caveInfo() {
  const auto floor = [](int index, bool geyser) {
    const std::string n = std::to_string(index);
    return "{f000} 4 " + n + "\r\n{f001} 4 " + n + "\r\n{f002} 4 0\r\n{f005} 4 1\r\n" +
           (geyser ? "{f007} 4 1\r\n" : "") + "{f008} -1 warnunits.txt\r\n{_eof}\r\n0\r\n0\r\n0\r\n";
  };
  return "{c000} 4 2\r\n{_eof}\r\n2\r\n" + floor(0, true) + floor(1, false);
}

// The course list with course 0's one cave, `cave` ("tc01") with one
// treasure.
std::vector<std::uint8_t> caveStageList(const std::string& cave = "tc01") {
  std::string list = test_support::story_stage_list();
  const std::string tail = "0\n0\n0\n0\n";
  list.replace(list.size() - tail.size(), tail.size(), "0\n0\n1\n" + cave + " 1 warncave.txt\n0\n");
  return bytes(list);
}

// The room's water for the drowning run: the whole room but a dry square
// 120 across about the start spot, its surface at 10.
std::map<std::string, std::string> roomWater() {
  const std::string boxes = test_support::waterbox_text({{{-255.0f, -100.0f, -255.0f}, {-60.0f, 10.0f, 255.0f}},
                                                         {{60.0f, -100.0f, -255.0f}, {255.0f, 10.0f, 255.0f}},
                                                         {{-60.0f, -100.0f, -90.0f}, {60.0f, 10.0f, 255.0f}},
                                                         {{-60.0f, -100.0f, -255.0f}, {60.0f, 10.0f, -210.0f}}});
  return {{"room_warn", boxes}};
}

// "tc01" with the yellow, white and black Poms on the first floor's three
// fixed spots (type 6), up to three enemies; with `third`, of three floors,
// the third (the last) holding the Poms too.
std::string pomCaveInfo(bool third = false) {
  const auto poms = [](int index) {
    const std::string n = std::to_string(index);
    return "{f000} 4 " + n + "\r\n{f001} 4 " + n +
           "\r\n{f002} 4 3\r\n{f005} 4 1\r\n{f007} 4 1\r\n{f008} -1 warnunits.txt\r\n"
           "{_eof}\r\n3\r\nYellowPom 1 6\r\nWhitePom 1 6\r\nBlackPom 1 6\r\n0\r\n0\r\n";
  };
  const std::string plain =
      "{f000} 4 1\r\n{f001} 4 1\r\n{f002} 4 0\r\n{f005} 4 1\r\n{f008} -1 warnunits.txt\r\n{_eof}\r\n0\r\n0\r\n0\r\n";
  if (third) return "{c000} 4 3\r\n{_eof}\r\n3\r\n" + poms(0) + plain + poms(2);
  return "{c000} 4 2\r\n{_eof}\r\n2\r\n" + poms(0) + plain;
}

// The room with three fixed spots for enemies (type 6) ahead of the start.
std::vector<test_support::MapUnitSpec> pomUnits() {
  std::vector<test_support::MapUnitSpec> units = warningUnits();
  for (float x : {-100.0f, 0.0f, 100.0f}) units[0].spawns.push_back({6, x, 0.0f, 60.0f, 0.0f, 0.0f, 1, 1});
  return units;
}

// With `water` the room holds roomWater(); with `results` the disc holds
// the cave result's screens; with `poms` the cave's first floor holds
// pomCaveInfo()'s Poms, the families' files with them, and is `cave`.
Files caveWarningFiles(bool water = false, bool results = false, bool poms = false, const std::string& cave = "tc01",
                       bool third = false) {
  Files files = test_support::story_pause_files();
  files.emplace_back("/user/Tresh/stages.txt", caveStageList(cave));
  files.emplace_back("/user/Jossi/mapunits/caveinfo/warncave.txt", bytes(poms ? pomCaveInfo(third) : caveInfo()));
  for (auto& file : test_support::map_unit_files(poms ? pomUnits() : warningUnits(), "warnunits.txt", {},
                                                 water ? roomWater() : std::map<std::string, std::string>{})) {
    files.push_back(std::move(file));
  }
  if (poms) {
    for (auto& file : test_support::enemy_family_files()) files.push_back(std::move(file));
  }
  files.emplace_back("/new_screen/eng/res_ana_demo.szs", test_support::ana_demo_archive());
  // The last floor's HUD opens with the final-floor banner and its jingle.
  for (auto& file : test_support::title_screen_disc_files()) {
    if (file.first == "/new_screen/eng/final_floor.szs" || file.first == "/user/Dresmer/StreamList.txt") {
      files.push_back(std::move(file));
    }
  }
  // The music lists give the synthetic caves' row (the last) a conductor
  // for each of the two floors (three with the third).
  for (auto& file : test_support::sound_scene_files()) {
    if (file.first.rfind("/user/Dresmer/BgmList_", 0) == 0) {
      std::string list(file.second.begin(), file.second.end());
      const std::string last = "1 cavesoil_00_0.cnd\n";
      if (list.size() >= last.size() && list.compare(list.size() - last.size(), last.size(), last) == 0) {
        list.replace(list.size() - last.size(), last.size(),
                     third ? "3 cavesoil_00_0.cnd cavesoil_00_0.cnd cavesoil_00_0.cnd\n"
                           : "2 cavesoil_00_0.cnd cavesoil_00_0.cnd\n");
      }
      file.second = bytes(list);
    }
    files.push_back(std::move(file));
  }
  for (auto& file : message_test::movieWindowFiles()) files.push_back(std::move(file));
  if (results) files.emplace_back("/new_screen/eng/result_doukutu.szs", test_support::result_archive());
  // The cave's musics bind the directors' tracks.
  if (water) {
    test_support::SoundDiscChanges changes;
    for (const char* name : {"caveconc.bms", "caverelax.bms", "cavesoil.bms"}) {
      changes.sequences.emplace_back(name, test_support::directed_cave_music());
    }
    for (auto& [path, bytes] : test_support::sound_disc_files(changes)) {
      if (path == "/AudioRes/Seqs/Seq.arc") files.emplace_back(path, std::move(bytes));
    }
  }
  // A drowning tufflet's struggle (motion 38) loops over its frames 5 to
  // 35, once for each of its struggles, before it goes under.
  if (water) files.emplace_back("/user/Arvell/tuff/texts.szs", test_support::tuff_texts_with_keys({{38, "5 0 35 1"}}));
  return test_support::game_boot_files_with(std::move(files));
}

struct Point {
  float x = 0.0f, z = 0.0f;
};
Point operator-(Point a, Point b) { return {a.x - b.x, a.z - b.z}; }
float dot(Point a, Point b) { return a.x * b.x + a.z * b.z; }
float norm(Point a) { return std::sqrt(dot(a, a)); }
Point unit(Point a) {
  const float l = norm(a);
  return l > 0.0f ? Point{a.x / l, a.z / l} : a;
}

float fromBits(unsigned bits) {
  float f = 0.0f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// One tick of a run: the story state and 2D scene, captain 0's place and
// the world line's floor hash.
struct Tick {
  unsigned tick = 0;
  int story = -1, scene = -1;
  bool captain = false;
  Point at;
  std::string floor;
};

// A run's lines read back.
struct CaveTrace {
  std::map<unsigned, Tick> ticks;
  std::vector<std::string> world, menus, exits, music;

  const Tick* first(bool (*match)(const Tick&), unsigned from) const {
    for (auto it = ticks.lower_bound(from); it != ticks.end(); ++it) {
      if (match(it->second)) return &it->second;
    }
    return nullptr;
  }
  Point captainAt(unsigned tick) const {
    const auto it = ticks.find(tick);
    EXPECT_TRUE(it != ticks.end() && it->second.captain) << "no captain at tick " << tick;
    return it != ticks.end() ? it->second.at : Point{};
  }
  // The place of the first `what` ("hole", "geyser") on the exit line of
  // `tick`.
  bool exitAt(unsigned tick, const char* what, Point& out) const {
    for (const std::string& line : exits) {
      if (test_support::trace_tick(line) != tick) continue;
      const std::string key = std::string(" ") + what + " ";
      const std::size_t at = line.find(key);
      long x = 0, z = 0;
      if (at == std::string::npos || std::sscanf(line.c_str() + at + key.size(), "%ld/%ld", &x, &z) != 2) return false;
      out = {static_cast<float>(x), static_cast<float>(z)};
      return true;
    }
    return false;
  }
};

CaveTrace readRun(const std::vector<std::string>& lines) {
  CaveTrace run;
  for (const std::string& s : lines) {
    unsigned tick = 0;
    if (s.rfind("menu tick ", 0) == 0) run.menus.push_back(s);
    if (s.rfind("exit tick ", 0) == 0) run.exits.push_back(s);
    if (s.rfind("music tick ", 0) == 0) run.music.push_back(s);
    if (std::sscanf(s.c_str(), "world tick %u", &tick) == 1) {
      run.world.push_back(s);
      Tick& t = run.ticks[tick];
      t.tick = tick;
      const std::size_t at = s.find(" navi 0 ");
      unsigned x = 0, z = 0;
      if (at != std::string::npos && std::sscanf(s.c_str() + at, " navi 0 %x %*x %x", &x, &z) == 2) {
        t.captain = true;
        t.at = {fromBits(x), fromBits(z)};
      }
      const std::size_t floor = s.find(" floor ");
      if (floor != std::string::npos) t.floor = s.substr(floor + 7, 16);
      continue;
    }
    if (std::sscanf(s.c_str(), "tick %u", &tick) != 1) continue;
    Tick& t = run.ticks[tick];
    t.tick = tick;
    test_support::read_trace_field(s, " story ", &t.story);
    test_support::read_trace_field(s, " 2d ", &t.scene);
  }
  return run;
}

// A pad script: player 1's presses (each held three ticks) and the stick
// held over ranges of ticks.
struct Script {
  struct Walk {
    unsigned from, to;
    std::int8_t x, y;
  };
  Presses presses;
  std::vector<Walk> walks;
  unsigned ticks = 0;

  void press(unsigned tick, std::uint16_t buttons, unsigned held = 3) {
    for (unsigned t = 0; t < held; t += 3) presses.emplace_back(tick + t, buttons);
  }
};

// The stick (x, y) that walks the captain along `way` when forward walks
// him along `forward` and right along `right`.
Script::Walk walkAlong(Point way, Point forward, Point right, unsigned from, unsigned ticks) {
  const Point u = unit(way);
  return {from, from + ticks, static_cast<std::int8_t>(std::lround(100.0f * dot(u, right))),
          static_cast<std::int8_t>(std::lround(100.0f * dot(u, forward)))};
}

// The floor as the probe finds it: the presses up to the file select's
// choice and its tick, the HUD's tick, the captain's start, the ways the
// stick walks him (forward and right) and how far a tick of it takes him,
// and the hole's and geyser's places.
struct Floor {
  Presses presses;
  unsigned choosing = 0, hud = 0;
  Point start, forward, right, hole, geyser;
  float step = 0.0f;

  unsigned holdFor(Point from, Point to) const { return static_cast<unsigned>(std::lround(norm(to - from) / step)); }
};

// A run's pad script as it is planned: its presses and walks, the tick it
// has come to, the ticks A opens each prompt and answers it, and where
// each walk ends.
struct Plan {
  Script script;
  unsigned t = 0;
  std::vector<std::pair<unsigned, unsigned>> prompts;
  std::vector<std::pair<unsigned, Point>> arrivals;

  void walkTo(const Floor& floor, Point from, Point to) {
    const unsigned hold = floor.holdFor(from, to);
    script.walks.push_back(walkAlong(to - from, floor.forward, floor.right, t, hold));
    t += hold + 40;
    arrivals.emplace_back(t - 1, to);
  }
  // A opens the prompt, which takes input after a second; then `answer`,
  // after up when `upFirst`.
  void prompt(bool upFirst, std::uint16_t answer = kA) {
    const unsigned open = t;
    script.press(t, kA);
    t += 100;
    if (upFirst) {
      script.press(t, kUp);
      t += 15;
    }
    prompts.emplace_back(open, t);
    script.press(t, answer);
    t += 70;
  }
  void letGo() {
    script.press(t, kX);
    t += 60;
  }
};

// A run as it should go: its plan, its name, each prompt's line as it
// opens and its answer, and its golden digests.
struct Expected {
  Plan* plan;
  const char* name;
  std::vector<std::string> menus;
  std::string golden;
};

class CaveWarningRun : public story_day::StoryDayRun {
 protected:
  Files discFiles() const override { return caveWarningFiles(); }

  void writeCaveSave() {
    test_support::write_save_in_child("CaveWarningSaveWriter.WritesTheFirstFloorWithThreeRedTufflets",
                                      {{"QUISTAL_CAVE_WARNING_SAVE", data().string()}}, "cave-warning-save-written");
    savedCard_ = scratch_.path() / "saved.raw";
    std::filesystem::copy_file(data() / "MemoryCardA.USA.raw", savedCard_);
  }

  std::string writeScript(const Script& script) {
    test_support::ReplayLogBuilder log;
    log.seed = 7;
    log.flags = 1;
    log.add_presses(script.presses, script.ticks);
    for (const Script::Walk& w : script.walks) {
      for (unsigned t = w.from; t < w.to && t < log.records.size(); ++t) {
        log.records[t][2] = static_cast<std::uint8_t>(w.x);
        log.records[t][3] = static_cast<std::uint8_t>(w.y);
      }
    }
    const std::string path = (scratch_.path() / ("warn" + std::to_string(++logs_) + ".qsnl")).string();
    test_support::write_file(path, log.build());
    return path;
  }

  CaveTrace replay(const std::string& log, unsigned ticks, const std::string& record = "") {
    return readRun(replayDay(log, ticks, "", record).lines);
  }

  // The saved card, the file select's choice and the probe: the file loads
  // into the cave's first floor; long after its HUD is up the stick forward
  // for 15 ticks and, once he stands, left for 15 (into the room): how the
  // stick walks the captain and how far a tick of it takes him.
  void probeFloor(Floor& floor) {
    writeCaveSave();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(test_support::reach_story_file_choice(
        [this](const Presses& p, unsigned ticks) {
          runTrace(p, ticks);
          return trace_;
        },
        floor.presses, floor.choosing))
        << "the file select waits on the saved file";
    constexpr unsigned kProbeWalk = 15, kSettle = 30;
    Script probe;
    probe.presses = floor.presses;
    probe.press(floor.choosing + 40, kA);
    const unsigned walk = floor.choosing + 1500;
    probe.walks = {{walk, walk + kProbeWalk, 0, 100},
                   {walk + kProbeWalk + kSettle, walk + 2 * kProbeWalk + kSettle, -100, 0}};
    probe.ticks = walk + 2 * (kProbeWalk + kSettle);
    const CaveTrace probed = replay(writeScript(probe), probe.ticks);
    const Tick* cave = probed.first([](const Tick& t) { return t.story == kCaveState; }, floor.choosing);
    ASSERT_NE(cave, nullptr) << "the saved file resumes on the cave floor";
    const Tick* hud = probed.first([](const Tick& t) { return t.scene == kCaveHud; }, cave->tick);
    ASSERT_NE(hud, nullptr) << "the cave HUD";
    ASSERT_LT(hud->tick + 120, walk) << "the floor is up before the probe's walk";
    floor.hud = hud->tick;
    floor.start = probed.captainAt(walk - 1);
    const Point ahead = probed.captainAt(walk + kProbeWalk + kSettle - 1);
    const Point aside = probed.captainAt(probe.ticks - 1);
    floor.forward = unit(ahead - floor.start);
    floor.right = unit(ahead - aside);
    floor.step = norm(ahead - floor.start) / static_cast<float>(kProbeWalk);
    ASSERT_GT(floor.step, 1.0f) << "the captain walks";
    EXPECT_LT(std::fabs(dot(floor.forward, floor.right)), 0.05f) << "forward and right cross at a right angle";
    ASSERT_TRUE(probed.exitAt(walk - 1, "hole", floor.hole)) << "the floor's hole";
    ASSERT_TRUE(probed.exitAt(walk - 1, "geyser", floor.geyser)) << "the floor's escape geyser";
    EXPECT_GT(norm(floor.hole - floor.start), 200.0f);
    EXPECT_GT(norm(floor.geyser - floor.start), 200.0f);
  }

  // A run's start from the HUD: all three called and, with `throwOne`, one
  // thrown ahead, where it stands off the ways to the hole and the geyser.
  static Plan begin(const Floor& floor, bool throwOne) {
    Plan plan;
    plan.script.presses = floor.presses;
    plan.script.press(floor.choosing + 40, kA);
    plan.t = floor.hud + 60;
    plan.script.press(plan.t, kB, 30);
    plan.t += 90;
    if (throwOne) plan.script.press(plan.t, kA);
    plan.t += 60;
    return plan;
  }

  // One run of a plan and its checks (a failed step ends only this run's).
  void check(const Floor& floor, const Expected& expected) {
    SCOPED_TRACE(expected.name);
    const Plan& plan = *expected.plan;
    const std::string pads = writeScript(plan.script);
    keepForTraceChecks(expected.name, pads);
    const std::string record = (scratch_.path() / (std::string(expected.name) + "-recorded.qsnl")).string();
    const CaveTrace traced = replay(pads, plan.script.ticks, record);
    for (const auto& [tick, to] : plan.arrivals) {
      EXPECT_LT(norm(traced.captainAt(tick) - to), 50.0f) << "the walk's end at tick " << tick;
    }
    // Each prompt opens on its A and tells the floor's tufflets left
    // behind and its warning; its answer comes as it closes after the
    // press that answers it, and the scene shown meanwhile is the prompt's.
    std::vector<std::string> menus;
    for (const std::string& line : traced.menus) menus.push_back(line.substr(line.find(' ', 10) + 1));
    EXPECT_EQ(menus, expected.menus);
    ASSERT_EQ(traced.menus.size(), 2 * plan.prompts.size());
    for (std::size_t i = 0; i < plan.prompts.size(); ++i) {
      const auto [open, answer] = plan.prompts[i];
      const unsigned opened = test_support::trace_tick(traced.menus[2 * i]);
      const unsigned answered = test_support::trace_tick(traced.menus[2 * i + 1]);
      EXPECT_GE(opened, open);
      EXPECT_LT(opened, open + 4) << traced.menus[2 * i];
      EXPECT_GT(answered, answer);
      EXPECT_LT(answered, answer + 30) << traced.menus[2 * i + 1];
      const bool more = expected.menus[2 * i].rfind("more", 0) == 0;
      const auto shown = traced.ticks.find(opened + 30);
      EXPECT_EQ(shown != traced.ticks.end() ? shown->second.scene : -1, more ? kMoreMenu : kKanketuMenu);
    }
    // A no keeps the floor: the same floor and the cave's state to the
    // run's end, or to the yes; the yes loads the cave's last floor, whose
    // one way out is its geyser.
    const std::string floorHash = traced.ticks.at(floor.hud).floor;
    EXPECT_FALSE(floorHash.empty());
    const bool down = expected.menus.back() == "more answer yes";
    const unsigned kept = down ? test_support::trace_tick(traced.menus.back()) : plan.script.ticks - 1;
    for (auto it = traced.ticks.lower_bound(floor.hud); it != traced.ticks.end() && it->first < kept; ++it) {
      if (it->second.floor.empty()) continue;
      ASSERT_EQ(it->second.floor, floorHash) << "the floor kept at tick " << it->first;
      ASSERT_EQ(it->second.story, kCaveState) << "at tick " << it->first;
    }
    if (down) {
      const Tick* load = traced.first([](const Tick& t) { return t.story == kLoadState; }, kept);
      ASSERT_NE(load, nullptr) << "the yes loads the next floor";
      const Tick* next = traced.first([](const Tick& t) { return t.story == kCaveState && !t.floor.empty(); }, load->tick);
      ASSERT_NE(next, nullptr) << "the next floor";
      EXPECT_NE(next->floor, floorHash);
      const unsigned last = plan.script.ticks - 1;
      Point exit;
      EXPECT_TRUE(traced.exitAt(last, "geyser", exit)) << "the last floor's geyser";
      EXPECT_FALSE(traced.exitAt(last, "hole", exit)) << "and no hole";
    }

    // Self-generated: the run's digests as this simulation first gave them.
    EXPECT_EQ(test_support::folded_lines(traced.world), expected.golden) << "the golden digests";
    for (const std::string& log : {pads, record}) {
      const CaveTrace again = replay(log, plan.script.ticks);
      EXPECT_EQ(again.world, traced.world) << log;
      EXPECT_EQ(again.menus, traced.menus) << log;
    }
  }
};

TEST_F(CaveWarningRun, TheHoleAndGeyserPromptsWarnOfSomeAndOfAllTuffletsLeftBehindAndTheYesGoesDown) {
  Floor floor;
  probeFloor(floor);
  if (HasFatalFailure()) return;
  // In the first run the prompts with two of three along, at the geyser
  // (A on its no) and at the hole (up and A: down); in the second X at the
  // hole lets the two go before its prompt and the walk on to the geyser's.
  Plan some = begin(floor, true);
  some.walkTo(floor, floor.start, floor.geyser);
  some.prompt(false);
  some.walkTo(floor, floor.geyser, floor.hole);
  some.prompt(true);
  some.script.ticks = some.t + 600;
  Plan all = begin(floor, true);
  all.walkTo(floor, floor.start, floor.hole);
  all.letGo();
  all.prompt(false);
  all.walkTo(floor, floor.hole, floor.geyser);
  all.prompt(false);
  all.script.ticks = all.t + 60;

  const Expected runs[] = {
      {&some,
       "cave_warning_some",
       {"kanketu left 1 of 3 warn 1", "kanketu answer no", "more left 1 of 3 warn 1", "more answer yes"},
       "033d77f48d2e55c8 x1485"},
      {&all,
       "cave_warning_all",
       {"more left 3 of 3 warn 2", "more answer no", "kanketu left 3 of 3 warn 2", "kanketu answer no"},
       "02e0d24ed19bc012 x1103"},
  };
  for (const Expected& expected : runs) check(floor, expected);
}

// With all three along, neither prompt warns: each shows the plain
// question with its cursor on yes. B at the geyser answers no and keeps
// the floor; A at the hole takes the party down.
TEST_F(CaveWarningRun, WithEveryTuffletAlongNeitherPromptWarnsAndItsCursorStartsOnYes) {
  Floor floor;
  probeFloor(floor);
  if (HasFatalFailure()) return;
  Plan none = begin(floor, false);
  none.walkTo(floor, floor.start, floor.geyser);
  none.prompt(false, kB);
  none.walkTo(floor, floor.geyser, floor.hole);
  none.prompt(false);
  none.script.ticks = none.t + 600;
  check(floor, {&none,
                "cave_warning_none",
                {"kanketu left 0 of 3 warn 0", "kanketu answer no", "more left 0 of 3 warn 0", "more answer yes"},
                "e173f5a1ac738264 x1470"});
}

// The disc with the cave result's screens: the geyser's yes leaves the
// cave. With all three along the geyser's prompt warns of nobody and A
// answers its yes; the cave's state gives way to the cave result, whose
// tally A skips and whose save prompt A runs through, and the load brings
// the story back to the ground, its HUD up. The floor's ways out stand on
// the exit line to the yes and on no line after it (the ground has none).
class CaveLeavingRun : public CaveWarningRun {
 protected:
  Files discFiles() const override { return caveWarningFiles(false, true); }
};

TEST_F(CaveLeavingRun, TheGeysersYesLeavesThroughTheCaveResultToTheGroundAlikeInTwoRunsAndTheReplay) {
  constexpr int kCaveResultState = 8, kCaveResult = 20000, kGroundHud = 10000;
  Floor floor;
  probeFloor(floor);
  if (HasFatalFailure()) return;
  Plan leave = begin(floor, false);
  leave.walkTo(floor, floor.start, floor.geyser);
  leave.prompt(false);
  for (unsigned t = leave.t; t < leave.t + 240; t += 20) leave.script.press(t, kA);
  leave.script.ticks = leave.t + 400;
  const std::string pads = writeScript(leave.script);
  keepForTraceChecks("cave_leaving", pads);
  const std::string record = (scratch_.path() / "cave_leaving-recorded.qsnl").string();
  const CaveTrace traced = replay(pads, leave.script.ticks, record);
  for (const auto& [tick, to] : leave.arrivals) {
    EXPECT_LT(norm(traced.captainAt(tick) - to), 50.0f) << "the walk's end at tick " << tick;
  }
  ASSERT_EQ(traced.menus.size(), 2u);
  EXPECT_EQ(traced.menus[0].substr(traced.menus[0].find(' ', 10) + 1), "kanketu left 0 of 3 warn 0");
  EXPECT_EQ(traced.menus[1].substr(traced.menus[1].find(' ', 10) + 1), "kanketu answer yes");
  const unsigned yes = test_support::trace_tick(traced.menus[1]);
  EXPECT_GT(yes, leave.prompts[0].second);
  EXPECT_LT(yes, leave.prompts[0].second + 30);

  // From the yes: the cave, its result on screen, the load and the ground
  // with its HUD, each once, the ground to the run's end.
  std::vector<std::pair<int, int>> states;
  for (auto it = traced.ticks.lower_bound(yes); it != traced.ticks.end(); ++it) {
    const std::pair<int, int> state{it->second.story, it->second.scene};
    if (states.empty() || states.back() != state) states.push_back(state);
  }
  EXPECT_EQ(states, (std::vector<std::pair<int, int>>{{kCaveState, kKanketuMenu},
                                                      {kCaveResultState, 0},
                                                      {kCaveResultState, kCaveResult},
                                                      {kLoadState, 0},
                                                      {test_support::kStoryDayState, 0},
                                                      {test_support::kStoryDayState, kGroundHud}}));
  // The hole and the geyser on the exit line every tick of the floor up to
  // the yes, and no exit line after it.
  ASSERT_FALSE(traced.exits.empty());
  EXPECT_EQ(traced.exits.back(), "exit tick " + std::to_string(yes) + " hole 575/405 geyser 575/105");
  for (const std::string& line : traced.exits) {
    if (test_support::trace_tick(line) < floor.hud) continue;
    EXPECT_NE(line.find(" hole "), std::string::npos) << line;
    EXPECT_NE(line.find(" geyser "), std::string::npos) << line;
  }
  const Tick* ground = traced.first([](const Tick& t) { return t.scene == kGroundHud; }, yes);
  ASSERT_NE(ground, nullptr);
  EXPECT_LT(ground->tick + 100, leave.script.ticks) << "the ground stands a while";

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(traced.world), "319799b71e51f430 x874") << "the golden digests";
  for (const std::string& log : {pads, record}) {
    const CaveTrace again = replay(log, leave.script.ticks);
    EXPECT_EQ(again.world, traced.world) << log;
    EXPECT_EQ(again.menus, traced.menus) << log;
    EXPECT_EQ(again.exits, traced.exits) << log;
  }
}

// The same floor with water over the room but for a dry square about the
// start spot: the three tufflets fall about the captain in the dry, the
// whistle calls them and A throws one ahead, into the water, where it
// drowns. The cave's state switches the tufflet-number music on at that
// death, which leaves two (at most nine) on the floor; the two along stay
// dry and nothing else switches the music.
class CaveDrowningMusicRun : public CaveWarningRun {
 protected:
  Files discFiles() const override { return caveWarningFiles(true); }
};

TEST_F(CaveDrowningMusicRun, TheCaveStateSwitchesTheNumberMusicOnAtTheDrowningAlikeInTwoRunsAndTheReplay) {
  writeCaveSave();
  if (HasFatalFailure()) return;
  Presses presses;
  unsigned choosing = 0;
  ASSERT_TRUE(test_support::reach_story_file_choice(
      [this](const Presses& p, unsigned ticks) {
        runTrace(p, ticks);
        return trace_;
      },
      presses, choosing))
      << "the file select waits on the saved file";
  // The file loads into the floor; well after its HUD is up B calls the
  // three and A throws one.
  Script script;
  script.presses = presses;
  script.press(choosing + 40, kA);
  const unsigned whistle = choosing + 1400, thrown = whistle + 90;
  script.press(whistle, kB, 30);
  script.press(thrown, kA);
  script.ticks = thrown + 450;
  const std::string pads = writeScript(script);
  keepForTraceChecks("cave_drowning_music", pads);
  const std::string record = (scratch_.path() / "cave_drowning_music-recorded.qsnl").string();
  const CaveTrace traced = replay(pads, script.ticks, record);
  const Tick* cave = traced.first([](const Tick& t) { return t.story == kCaveState; }, choosing);
  ASSERT_NE(cave, nullptr) << "the saved file resumes on the cave floor";
  const Tick* hud = traced.first([](const Tick& t) { return t.scene == kCaveHud; }, cave->tick);
  ASSERT_NE(hud, nullptr) << "the cave HUD";
  ASSERT_LE(hud->tick + 60, whistle) << "the floor is up before the whistle";

  // Three on the floor and no death until the thrown one drowns, after
  // the throw; then two, to the end.
  unsigned death = 0;
  for (const std::string& line : traced.world) {
    const unsigned tick = test_support::trace_tick(line);
    if (tick < hud->tick) continue;
    const int deaths = test_support::trace_deaths(line);
    if (death == 0 && deaths >= 1) death = tick;
    if (death == 0) {
      ASSERT_EQ(deaths, 0) << line;
      ASSERT_EQ(test_support::trace_tuffs(line), kTufflets) << line;
    } else {
      ASSERT_EQ(deaths, 1) << line;
      ASSERT_EQ(test_support::trace_tuffs(line), kTufflets - 1) << line;
    }
  }
  ASSERT_NE(death, 0u) << "no tufflet drowned";
  EXPECT_GT(death, thrown);
  EXPECT_EQ(traced.ticks.at(death).story, kCaveState);
  EXPECT_EQ(traced.ticks.at(script.ticks - 1).story, kCaveState) << "the floor kept to the end";
  EXPECT_EQ(traced.menus, std::vector<std::string>{});
  // On at the death's tick, once.
  EXPECT_EQ(traced.music, std::vector<std::string>{"music tick " + std::to_string(death) + " number on"});

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(traced.world), "5505156c13b42270 x2028") << "the golden digests";
  for (const std::string& log : {pads, record}) {
    const CaveTrace again = replay(log, script.ticks);
    EXPECT_EQ(again.world, traced.world) << log;
    EXPECT_EQ(again.music, traced.music) << log;
  }
}

// The disc whose cave's first floor holds the yellow, white and black
// Poms. Each is born there by the story's rules for its colour: the yellow
// only once yellow tufflets have been met, the white only once white ones
// have or in the cave "f_02", and the black, and the white once met, on a
// cave's first two floors (and on any floor of the cave "t_01") only while
// fewer than 20 of their colour live.
class PomBirthRun : public CaveWarningRun {
 protected:
  Files discFiles() const override { return caveWarningFiles(false, false, true); }
  // The disc of `cave` ("tc01"), of three floors when `floor` is 2, in
  // place of the fixture's.
  void writeCaveDisc(const std::string& cave, int floor) {
    test_support::DiscImageBuilder builder = test_support::game_disc_builder();
    for (const auto& [path, bytes] : caveWarningFiles(false, false, true, cave, floor == 2)) {
      builder.add_file(path, bytes);
    }
    test_support::write_file(disc_, builder.build());
  }

  // The card saved on the cave's first floor as the cave warning runs',
  // the tufflet colours `met` (digits) met and 20 of each colour of `many`
  // kept in the nests.
  void writePomSave(const std::string& met, const std::string& many, const std::string& cave, int floor) {
    std::filesystem::remove(data() / "MemoryCardA.USA.raw");
    test_support::write_save_in_child("CaveWarningSaveWriter.WritesTheFirstFloorWithTheColoursMet",
                                      {{"QUISTAL_POM_BIRTH_SAVE", data().string()},
                                       {"QUISTAL_POM_BIRTH_MET", met},
                                       {"QUISTAL_POM_BIRTH_MANY", many},
                                       {"QUISTAL_POM_BIRTH_CAVE", cave},
                                       {"QUISTAL_POM_BIRTH_FLOOR", std::to_string(floor)}},
                                      "pom-birth-save-written");
    savedCard_ = scratch_.path() / "saved.raw";
    std::filesystem::copy_file(data() / "MemoryCardA.USA.raw", savedCard_,
                               std::filesystem::copy_options::overwrite_existing);
  }
};

TEST_F(PomBirthRun, TheYellowAndWhitePomsGrowOnceTheirColoursAreMetAndTheBlackAndWhiteWhileTheirColoursAreFewAlikeInTwoRunsAndTheReplay) {
  struct Met {
    const char* colours;
    const char* many;
    const char* cave;
    int floor;
    const char* name;
    std::vector<std::string> poms;  // the Poms' types on the floor, in the managers' order
    const char* golden;
  };
  // Red met only: the black one alone. Yellow and white met too: all
  // three. And with 20 black and 20 white tufflets in the nests: the
  // yellow one alone. Red met only, in the cave "f_02": the white one
  // grows there all the same, beside the black one. With 20 black in the
  // nests, on a cave's third floor: the black one grows there, but not in
  // the cave "t_01".
  for (const Met& met :
       {Met{"1", "", "tc01", 0, "pom_birth_red", {"6"}, "622c980b449a0967 x1288"},
        Met{"124", "", "tc01", 0, "pom_birth_all", {"5", "6", "7"}, "e42949b53312fc00 x1288"},
        Met{"124", "34", "tc01", 0, "pom_birth_many", {"5"}, "a48d29427714471a x1288"},
        Met{"1", "", "f_02", 0, "pom_birth_white_cave", {"6", "7"}, "349b886f8f74d3b0 x1288"},
        Met{"1", "3", "tc01", 2, "pom_birth_third_floor", {"6"}, "ebc6abb2c5a4e296 x1288"},
        Met{"1", "3", "t_01", 2, "pom_birth_first_cave", {}, "e2134cc470268d93 x1288"}}) {
    SCOPED_TRACE(met.name);
    writeCaveDisc(met.cave, met.floor);
    writePomSave(met.colours, met.many, met.cave, met.floor);
    if (HasFatalFailure()) return;
    Presses presses;
    unsigned choosing = 0;
    ASSERT_TRUE(test_support::reach_story_file_choice(
        [this](const Presses& p, unsigned ticks) {
          runTrace(p, ticks);
          return trace_;
        },
        presses, choosing))
        << "the file select waits on the saved file";
    Script script;
    script.presses = presses;
    script.press(choosing + 40, kA);
    script.ticks = choosing + 1200;
    const std::string pads = writeScript(script);
    keepForTraceChecks(met.name, pads);
    const std::string record = (scratch_.path() / (std::string(met.name) + "-recorded.qsnl")).string();
    const CaveTrace traced = replay(pads, script.ticks, record);
    const Tick* cave = traced.first([](const Tick& t) { return t.story == kCaveState; }, choosing);
    ASSERT_NE(cave, nullptr) << "the saved file resumes on the cave floor";
    const Tick* hud = traced.first([](const Tick& t) { return t.scene == kCaveHud; }, cave->tick);
    ASSERT_NE(hud, nullptr) << "the cave HUD";

    // From the floor's first world line to the run's end, the Poms the
    // floor holds, each waiting or open.
    unsigned lines = 0;
    for (const std::string& line : traced.world) {
      if (test_support::trace_tick(line) < hud->tick) continue;
      ++lines;
      const std::string enemies = test_support::trace_enemies(line);
      std::vector<std::string> types;
      std::istringstream in(enemies);
      for (std::string token; in >> token;) {
        const std::size_t colon = token.find(':');
        if (colon != std::string::npos) types.push_back(token.substr(0, colon));
      }
      ASSERT_EQ(types, met.poms) << line;
    }
    EXPECT_GT(lines, 100u);

    // Self-generated: the run's digests as this simulation first gave them.
    EXPECT_EQ(test_support::folded_lines(traced.world), met.golden) << "the golden digests";
    for (const std::string& log : {pads, record}) {
      const CaveTrace again = replay(log, script.ticks);
      EXPECT_EQ(again.world, traced.world) << log;
    }
  }
}

// The card the run starts from (only when asked for, by the run above): a
// new save file and player 1 saved on the first floor of course 0's cave
// "tc01" on day 3, three red tufflets along, the first-time scenes of the
// nests and the tufflets seen.
class CaveWarningSaveWriter : public system_test::SystemTest {};

TEST_F(CaveWarningSaveWriter, WritesTheFirstFloorWithThreeRedTufflets) {
  const char* folder = std::getenv("QUISTAL_CAVE_WARNING_SAVE");
  if (folder == nullptr) GTEST_SKIP() << "run by the cave warning run";
  kit().insertDisc(caveWarningFiles());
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
  d.setCave(makeFourCharId("tc01"), 0);
  d.mCaveSaveData.mFormation.getCount(1, 0) = kTufflets;
  d.mCaveSaveData.mTime = 9.0f;
  // Saved on a cave floor: the story resumes there.
  d.mSaveFlag = 3;
  Game::TimeMgr time;
  time.mDayCount = 2;
  Game::timeMgr = &time;
  ASSERT_EQ(card.savePlayer(), "");
  Game::timeMgr = nullptr;
  std::printf("cave-warning-save-written\n");
  EXPECT_EQ(panics_.only(), "");
}

// The Pom birth run's card: as above on the disc with the Poms, the
// tufflet colours of QUISTAL_POM_BIRTH_MET (digits) met.
TEST_F(CaveWarningSaveWriter, WritesTheFirstFloorWithTheColoursMet) {
  const char* folder = std::getenv("QUISTAL_POM_BIRTH_SAVE");
  const char* met = std::getenv("QUISTAL_POM_BIRTH_MET");
  const char* many = std::getenv("QUISTAL_POM_BIRTH_MANY");
  const char* cave = std::getenv("QUISTAL_POM_BIRTH_CAVE");
  const char* floor = std::getenv("QUISTAL_POM_BIRTH_FLOOR");
  if (folder == nullptr || met == nullptr || many == nullptr || cave == nullptr || std::strlen(cave) != 4 ||
      floor == nullptr) {
    GTEST_SKIP() << "run by the Pom birth run";
  }
  const int floorIndex = std::atoi(floor);
  kit().insertDisc(caveWarningFiles(false, false, true, cave, floorIndex == 2));
  system_test::begin_story_save();
  system_test::StorySaveCard card(folder);
  ASSERT_EQ(card.error(), "");
  Game::PlayData& d = *Game::playData;
  d.setBootContainer(1);
  d.setContainer(1);
  for (const char* c = met; *c != '\0'; ++c) d.setMeetTuff(*c - '0');
  d.mContainer.getCount(1, 0) = 12;
  for (const char* c = many; *c != '\0'; ++c) d.mContainer.getCount(*c - '0', 0) = 20;
  for (int flag : {Game::DemoFlag::kRedNest, Game::DemoFlag::kYellowNest, Game::DemoFlag::kBlueNest, 6, 13, 14, 15, 18, 31,
                   35}) {
    d.setDemoFlag(flag);
  }
  d.mCaveSaveData.mCurrentCourse = 0;
  char id[5] = {};
  std::memcpy(id, cave, 4);
  d.setCave(makeFourCharId(id), floorIndex);
  d.mCaveSaveData.mFormation.getCount(1, 0) = kTufflets;
  d.mCaveSaveData.mTime = 9.0f;
  d.mSaveFlag = 3;
  Game::TimeMgr time;
  time.mDayCount = 2;
  Game::timeMgr = &time;
  ASSERT_EQ(card.savePlayer(), "");
  Game::timeMgr = nullptr;
  std::printf("pom-birth-save-written\n");
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
