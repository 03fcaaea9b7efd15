// The world map reached from the real program: the synthetic boot disc
// with a stage list of three courses (the screens' texts, the HUDs and the
// pause pages with the map's question windows beside it) and a card whose
// first file holds a
// story with those three courses open (written by the game's own card
// manager in a child of this suite). "Ngame" on the title menu, the file
// select's first file loaded, and the story opens on the world map; right
// takes the ship from course 0 to course 1, A opens the entry question,
// its first row sends the ship into the course, and the course's load
// (under course 1's name) and day follow. Start on the map asks whether to
// leave the story, and the story left for the title and opened again asks
// it again. R opens the treasure book on its stage, L the creature book
// (on a disc with creatures), whose entries show their creatures. The
// per-tick trace shows the map's state and course; two processes trace
// alike and print no problem.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Game/GeneratorCache.h"
#include "Game/PlayData.h"
#include "Game/StageList.h"
#include "support/artifacts.h"
#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/pause_menu_files.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"
#include "support/story_files.h"
#include "support/tick_trace_fields.h"
#include "support/title_screen_files.h"
#include "support/rarc_writer.h"
#include "support/zukan_files.h"
#include "sysVTU/MemoryCardMgr.h"
#include "sysVTU/StorySaveCard.h"
#include "sysVTU/SystemFixture.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "vesper/card/card.h"

namespace vesper::card {
void reset_card_module();
}  // namespace vesper::card

namespace {

using test_support::ProcessResult;

constexpr std::uint16_t kRight = 0x0002, kDown = 0x0004, kA = 0x0100, kStart = 0x1000;
// The file select waiting for a file, the story's states and the map's.
constexpr int kSelectData = 4, kMapState = 1, kLoadState = 2, kDayState = 3;
constexpr int kMapWaiting = 2, kQuitWindow = 10025, kEntryWindow = 10026, kCourseName = 10014;

// Three courses over the story's one course folder, with three, four and
// four caves as the map's panel lists them.
std::string threeCourses() {
  const char* const caves[3][4] = {{"c0a0", "c0a1", "c0a2", nullptr},
                                   {"c1a0", "c1a1", "c1a2", "c1a3"},
                                   {"c2a0", "c2a1", "c2a2", "c2a3"}};
  std::string text = "3\n";
  for (const auto& course : caves) {
    text += "folder user/Arvell/map/course0\ntresh_folder user/Tresh/map/course0\nroute route.txt\nend\n0\n0\n";
    int n = 0;
    while (n < 4 && course[n] != nullptr) ++n;
    text += std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i) text += std::string(course[i]) + " 2 caveinfo.txt\n";
    text += "0\n";
  }
  return text;
}

// The picture book stage's creature entries, ids 0 to 43: the Vodizo (2)
// alone on the stage position, the Kovodizo (1) three within 80 of it 30
// apart, every other kind one at the default.
std::string creatureEntries() {
  std::string text = "44\n";
  for (int id = 0; id < 44; ++id) {
    const char* parms = id == 1 ? "{i000} 4 3\n{f000} 4 80.0\n{f001} 4 30.0\n" : "";
    text += "0\n" + std::string(parms) + "{_eof}\n{_eof}\n";
  }
  return text;
}

// The boot disc with that stage list, the screens' texts, the day's
// HUD and pause pages (the map's two question windows among them) and
// course 1's name screen; with `creatures`, the creature book's screens,
// the enemy families' files and the stage's creature entries too.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles(bool creatures = false) {
  const std::string stages = threeCourses();
  auto files = test_support::title_screen_disc_files();
  files.emplace_back("/user/Tresh/stages.txt", std::vector<std::uint8_t>(stages.begin(), stages.end()));
  for (auto& file : test_support::story_pause_files()) files.push_back(std::move(file));
  // The picture book of course 0: its stage (the story's course map) and
  // the creature pictures' fallback, and the treasure book's screens.
  std::string settings;
  for (int i = 0; i < 12 * 4; ++i) settings += "0 ";
  settings += "\n";
  for (int i = 0; i < 10; ++i) settings += "place" + std::to_string(i) + "\n{f000} 4 0\n{_eof}\n";
  // The creature entries (none without `creatures`); the treasures'
  // entries (as many as the lists could hold) all at the first stage
  // position with their defaults.
  settings += creatures ? creatureEntries() : "0\n";
  for (int i = 0; i < 400; ++i) settings += "0\n{_eof}\n{_eof}\n";
  const std::string stage =
      "folder user/Arvell/map/course0\ntresh_folder user/Tresh/map/course0\nroute route.txt\nend\n0\n0\n0\n0\n";
  files.emplace_back("/user/Gorvath/zukan/us/tutorial/arc.szs",
                     test_support::RarcWriter("tutorial")
                         .add("setting.ini", std::vector<std::uint8_t>(settings.begin(), settings.end()))
                         .add("course.txt", std::vector<std::uint8_t>(stage.begin(), stage.end()))
                         .build());
  files.emplace_back("/user/Gorvath/enemyTex/arc.szs",
                     test_support::RarcWriter("enemyTex")
                         .add("zzdummy/texture.bti", test_support::intensity_picture(8, 8, 0x60))
                         .build());
  files.emplace_back("/new_screen/eng/res_itemZukan.szs", test_support::item_zukan_archive());
  if (creatures) {
    files.emplace_back("/new_screen/eng/res_enemyZukan.szs", test_support::enemy_zukan_archive());
    for (auto& file : test_support::enemy_family_files()) files.push_back(std::move(file));
  }
  // Only course 1's name screen: the load of course 1 shows it only by
  // taking its own archive.
  for (auto& file : test_support::course_name_disc_files()) {
    if (file.first.find("res_course_name01.szs") != std::string::npos) files.push_back(std::move(file));
  }
  return test_support::game_boot_files_with(std::move(files));
}

struct Line {
  unsigned tick = 0;
  int screens = -1, select = -1, story = -1, map = -1, course = -1, scene2d = -1;
};

class WorldMapRun : public testing::Test {
 protected:
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::game_disc_builder();
    for (const auto& [path, bytes] : discFiles(creatures_)) builder.add_file(path, bytes);
    disc_ = (scratch_.path() / "world_map.iso").string();
    test_support::write_file(disc_, builder.build());
    std::filesystem::create_directories(data());
  }
  std::filesystem::path data() const { return scratch_.path() / "qstl"; }

  // The card with the saved story, written by a child of this suite.
  void writeSave() {
    const char* writer = !creatures_   ? "StorySaveWriter.WritesThreeOpenCourses"
                         : armorMet_ ? "StorySaveWriter.WritesThreeOpenCoursesAndTheArmorMet"
                                       : "StorySaveWriter.WritesThreeOpenCoursesAndTwoMetCreatures";
    test_support::write_save_in_child(writer, {{"QUISTAL_STORY_SAVE", data().string()}}, "story-save-written");
  }

  std::vector<Line> run(const std::vector<std::pair<unsigned, std::uint16_t>>& presses, unsigned ticks) {
    lastLog_ = (scratch_.path() / ("map" + std::to_string(++logs_) + ".qsnl")).string();
    // The presses, and the main stick right for three ticks from each
    // tick of `stickRight_`.
    test_support::ReplayLogBuilder log;
    log.seed = 7;
    log.flags = 1;
    log.add_presses(presses, ticks);
    for (unsigned from : stickRight_) {
      for (unsigned t = from; t < from + 3 && t < log.records.size(); ++t) log.records[t][2] = 100;
    }
    test_support::write_file(lastLog_, log.build());
    std::filesystem::copy_file(savedCard_, data() / "MemoryCardA.USA.raw",
                               std::filesystem::copy_options::overwrite_existing);
    trace_ = test_support::run_traced(QUISTAL_EXE, disc_, lastLog_, ticks, scratch_.path());
    return test_support::tick_lines<Line>(trace_, [](const std::string& s, Line& l) {
      test_support::read_trace_field(s, " screens ", &l.screens);
      test_support::read_trace_field(s, " select ", &l.select);
      test_support::read_trace_field(s, " story ", &l.story);
      test_support::read_trace_field(s, " map ", &l.map);
      test_support::read_trace_field(s, " course ", &l.course);
      test_support::read_trace_field(s, " 2d ", &l.scene2d);
    });
  }
  using Presses = std::vector<std::pair<unsigned, std::uint16_t>>;
  // The saved story from the title to the waiting map: the card written
  // and kept, Start and "Ngame" at the prompt, the first file. `presses`
  // holds them; the answer is the tick the ship waits on its course (0,
  // with the failure, when a step is missed).
  unsigned toTheWaitingMap(Presses& presses) {
    writeSave();
    if (HasFatalFailure()) return 0;
    savedCard_ = scratch_.path() / "saved.raw";
    std::filesystem::copy_file(data() / "MemoryCardA.USA.raw", savedCard_);
    const std::vector<Line> plain = run({}, 400);
    const Line* prompt = first(plain, [](const Line& l) { return l.screens == 2; });
    if (prompt == nullptr) {
      ADD_FAILURE() << "the press-start prompt";
      return 0;
    }
    presses = {{prompt->tick + 100, kStart}, {prompt->tick + 290, kA}};
    const std::vector<Line> files = run(presses, prompt->tick + 1200);
    const Line* choosing = first(files, [](const Line& l) { return l.select == kSelectData; }, prompt->tick + 290);
    if (choosing == nullptr) {
      ADD_FAILURE() << "the file select waits for a choice";
      return 0;
    }
    presses.emplace_back(choosing->tick + 40, kA);
    const std::vector<Line> opened = run(presses, choosing->tick + 1000);
    const Line* waiting = first(opened, [](const Line& l) { return l.story == kMapState && l.map == kMapWaiting; },
                                choosing->tick);
    if (waiting == nullptr) {
      ADD_FAILURE() << "the ship waits on its course";
      return 0;
    }
    return waiting->tick;
  }

  // The last run's disc, pad log and saved card kept as `name`.iso,
  // -pads.qsnl and -card.raw for the trace check.
  void keepForTraceChecks(const std::string& name) const {
    const auto keep = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(disc_, test_support::artifact_path(name + ".iso"), keep);
    std::filesystem::copy_file(lastLog_, test_support::artifact_path(name + "-pads.qsnl"), keep);
    std::filesystem::copy_file(savedCard_, test_support::artifact_path(name + "-card.raw"), keep);
  }

  template <typename F>
  static const Line* first(const std::vector<Line>& lines, F f, unsigned from = 0) {
    return test_support::first_line(lines, f, from);
  }

  // The disc and save of the creature book's run; with `armorMet_` the
  // save has also met the Armor, the last family the program came to make.
  bool creatures_ = false;
  bool armorMet_ = false;
  std::vector<unsigned> stickRight_;
  test_support::ScratchDir scratch_{"world-map-e2e"};
  std::string disc_;
  std::filesystem::path savedCard_;
  int logs_ = 0;
  std::vector<std::string> trace_;
  std::string lastLog_;
};

TEST_F(WorldMapRun, TheSavedStoryOpensOnTheMapAndRightThenTheEntryQuestionChooseTheSecondCourse) {
  writeSave();
  if (HasFatalFailure()) return;
  savedCard_ = scratch_.path() / "saved.raw";
  std::filesystem::copy_file(data() / "MemoryCardA.USA.raw", savedCard_);

  // The prompt, then "Ngame" and the file select waiting for a choice.
  const std::vector<Line> plain = run({}, 400);
  const Line* prompt = first(plain, [](const Line& l) { return l.screens == 2; });
  ASSERT_NE(prompt, nullptr) << "the press-start prompt";
  std::vector<std::pair<unsigned, std::uint16_t>> presses = {{prompt->tick + 100, kStart},
                                                             {prompt->tick + 290, kA}};
  const std::vector<Line> files = run(presses, prompt->tick + 1200);
  const Line* choosing = first(files, [](const Line& l) { return l.select == kSelectData; }, prompt->tick + 290);
  ASSERT_NE(choosing, nullptr) << "the file select waits for a choice";
  // The first file loads: the story opens on the map, the ship settles on
  // course 0.
  presses.emplace_back(choosing->tick + 40, kA);
  const std::vector<Line> opened = run(presses, choosing->tick + 1000);
  const Line* map = first(opened, [](const Line& l) { return l.story == kMapState && l.map >= 0; }, choosing->tick);
  ASSERT_NE(map, nullptr) << "the world map";
  const Line* waiting = first(opened, [](const Line& l) { return l.map == kMapWaiting; }, map->tick);
  ASSERT_NE(waiting, nullptr) << "the ship waits on its course";
  EXPECT_EQ(waiting->course, 0);
  // Right: course 1; the ship flies there.
  presses.emplace_back(waiting->tick + 10, kRight);
  const std::vector<Line> flown = run(presses, waiting->tick + 600);
  const Line* arrived =
      first(flown, [](const Line& l) { return l.map == kMapWaiting && l.course == 1; }, waiting->tick + 10);
  ASSERT_NE(arrived, nullptr) << "the ship waits on course 1";
  // A: the entry question; A again once it takes input: its first row.
  presses.emplace_back(arrived->tick + 10, kA);
  presses.emplace_back(arrived->tick + 100, kA);
  const unsigned ticks = arrived->tick + 900;
  const std::vector<Line> lines = run(presses, ticks);
  const std::vector<std::string> trace = trace_;
  const Line* question = first(lines, [](const Line& l) { return l.scene2d == kEntryWindow; }, arrived->tick);
  ASSERT_NE(question, nullptr) << "the entry question";
  EXPECT_EQ(question->map, 9);
  const Line* approach = first(lines, [](const Line& l) { return l.map == 14; }, question->tick);
  ASSERT_NE(approach, nullptr) << "the approach after the first row";
  EXPECT_GT(approach->tick, arrived->tick + 100);
  const Line* dive = first(lines, [](const Line& l) { return l.map == 4; }, approach->tick);
  ASSERT_NE(dive, nullptr) << "the dive";
  const Line* load = first(lines, [](const Line& l) { return l.story == kLoadState; }, dive->tick);
  ASSERT_NE(load, nullptr) << "the course's load";
  EXPECT_EQ(load->map, -1) << "the map is gone";
  const Line* name = first(lines, [](const Line& l) { return l.scene2d == kCourseName; }, load->tick);
  ASSERT_NE(name, nullptr) << "course 1's name";
  EXPECT_EQ(name->story, kLoadState) << "the name opens with the load, at tick " << name->tick;
  const Line* day = first(lines, [](const Line& l) { return l.story == kDayState; }, load->tick);
  EXPECT_NE(day, nullptr) << "the day on course 1";
  run(presses, ticks);
  EXPECT_EQ(trace_, trace) << "a second run";
  EXPECT_EQ(test_support::folded_lines(trace), "cc554a3366f68cff x3305") << "the golden digests";
  keepForTraceChecks("world_map");
}

// R on the waiting map takes the ship away to course 0's treasure book:
// the story's picture-book state sets up its stage (course 0's map) and
// opens the book's screen, and runs with it, alike in a second run.
TEST_F(WorldMapRun, RFromTheWaitingMapOpensTheTreasureBookOnItsStage) {
  constexpr std::uint16_t kR = 0x0020;
  constexpr int kBookState = 10, kTreasureBook = 10037;
  Presses presses;
  const unsigned waiting = toTheWaitingMap(presses);
  if (waiting == 0) return;
  presses.emplace_back(waiting + 10, kR);
  const unsigned ticks = waiting + 700;
  const std::vector<Line> lines = run(presses, ticks);
  const std::vector<std::string> trace = trace_;
  const Line* book = first(lines, [](const Line& l) { return l.story == kBookState; }, waiting);
  ASSERT_NE(book, nullptr) << "the picture book";
  const Line* screen = first(lines, [](const Line& l) { return l.scene2d == kTreasureBook; }, book->tick);
  ASSERT_NE(screen, nullptr) << "the treasure book's screen";
  EXPECT_EQ(screen->story, kBookState);
  EXPECT_EQ(lines.back().story, kBookState) << "the book stays open";
  run(presses, ticks);
  EXPECT_EQ(trace_, trace) << "a second run";
  EXPECT_EQ(test_support::folded_lines(trace), "7a4cd7b5e95fc733 x2722") << "the golden digests";
  keepForTraceChecks("zukan_book");
}

// The creature book's run: its disc holds the creature book's screens, the
// enemy families and the stage's creature entries, its save two creatures
// met (the Vodizo defeated 17 times, so butterflies join it).
class CreatureBookRun : public WorldMapRun {
 protected:
  CreatureBookRun() { creatures_ = true; }

  // L on the waiting map: the tick the creature book's screen shows in
  // the book's state (0, with the failure, when a step is missed).
  unsigned openTheBook(Presses& presses) {
    constexpr std::uint16_t kL = 0x0040;
    constexpr int kBookState = 10, kCreatureBook = 10036;
    const unsigned waiting = toTheWaitingMap(presses);
    if (waiting == 0) return 0;
    presses.emplace_back(waiting + 10, kL);
    const std::vector<Line> opening = run(presses, waiting + 300);
    const Line* screen = first(opening, [](const Line& l) { return l.scene2d == kCreatureBook; }, waiting);
    if (screen == nullptr) {
      ADD_FAILURE() << "the creature book's screen";
      return 0;
    }
    EXPECT_EQ(screen->story, kBookState);
    return screen->tick;
  }
};

// L on the waiting map opens course 0's creature book on its stage; the
// cursor resting on the first entry shows the Vodizo (with its five
// butterflies), the stick right moves to the Kovodizo and shows its three,
// A and B twice throw two tuffs into the scene (A also zooms the book's
// view, B leaves the zoom), B and the end window's yes close the book for
// the map. The enemies live in the book's own enemy manager and
// heap; a second run traces alike and nothing warns.
TEST_F(CreatureBookRun, LOnTheWaitingMapOpensTheCreatureBookAndTwoEntriesShowTheirCreatures) {
  constexpr std::uint16_t kB = 0x0200;
  Presses presses;
  const unsigned open = openTheBook(presses);
  if (open == 0) return;
  // The stick right to the second entry; A throws a tuff and zooms the
  // book's view (a zoomed book throws nothing), B leaves the zoom, twice;
  // B and the end window's yes.
  stickRight_.push_back(open + 150);
  presses.emplace_back(open + 300, kA);
  presses.emplace_back(open + 340, kB);
  presses.emplace_back(open + 380, kA);
  presses.emplace_back(open + 420, kB);
  presses.emplace_back(open + 470, kB);
  presses.emplace_back(open + 590, kA);
  const unsigned ticks = open + 900;
  const std::vector<Line> lines = run(presses, ticks);
  const std::vector<std::string> trace = trace_;
  // The world lines' enemies (" enemies N hash type:state ...") and tuffs.
  struct Scene {
    unsigned tick = 0;
    int tuffs = -1;
    std::string enemies;
  };
  std::vector<Scene> scenes;
  for (const std::string& l : trace) {
    if (l.rfind("world tick ", 0) != 0) continue;
    Scene scene;
    scene.tick = static_cast<unsigned>(std::stoul(l.substr(11)));
    test_support::read_trace_field(l, " tuffs ", &scene.tuffs);
    const std::size_t at = l.find(" enemies ");
    if (at != std::string::npos) {
      // The count, then the hash (left out), then the kinds and states.
      const std::size_t hash = l.find(' ', at + 9);
      const std::size_t kinds = l.find(' ', hash + 1);
      scene.enemies = l.substr(at + 9, hash - at - 9) + (kinds != std::string::npos ? l.substr(kinds) : "");
    }
    scenes.push_back(scene);
  }
  const auto shown = [&](unsigned from, unsigned to) {
    std::vector<std::string> out;
    for (const Scene& scene : scenes) {
      if (scene.tick < from || scene.tick >= to) continue;
      std::string kinds;
      std::istringstream in(scene.enemies);
      int count = 0;
      in >> count;
      for (std::string e; in >> e;) kinds += " " + e.substr(0, e.find(':'));
      if (out.empty() || out.back() != kinds) out.push_back(kinds);
    }
    return out;
  };
  // The first entry: the Vodizo alone, then its five butterflies with it;
  // the second: the three Kovodizo; after the close, none.
  EXPECT_EQ(shown(open, open + 150), (std::vector<std::string>{"", " 2 77 77 77 77 77"}));
  EXPECT_EQ(shown(open + 150, open + 470).back(), " 1 1 1");
  const Line* map = first(lines, [](const Line& l) { return l.story == kMapState; }, open + 470);
  ASSERT_NE(map, nullptr) << "the close returns to the world map";
  EXPECT_EQ(shown(map->tick, ticks), std::vector<std::string>{""});
  int thrown = 0;
  for (const Scene& scene : scenes) {
    if (scene.tick > open + 300 && scene.tick < open + 470) thrown = std::max(thrown, scene.tuffs);
  }
  EXPECT_EQ(thrown, 2) << "the two tuffs thrown";
  EXPECT_EQ(scenes.back().tuffs, 0) << "the tuffs went with the book";
  run(presses, ticks);
  EXPECT_EQ(trace_, trace) << "a second run";
  EXPECT_EQ(test_support::folded_lines(trace), "955ba0a38c24834d x3207") << "the golden digests";
  keepForTraceChecks("creature_book");
}

// A card that has met the Armor (15), the last family the program came to
// make: its entry, the third, shows the Armor where the Kovodizo before it
// showed its three, and the stage alone once the book has closed for the
// map; a second run traces alike and nothing warns. (An entry whose family
// is not made, the stage without its creature, is the book's own test:
// it takes families' constructors away in one process.)
TEST_F(CreatureBookRun, TheEntryOfTheLastFamilyMadeShowsItsCreature) {
  armorMet_ = true;
  constexpr std::uint16_t kB = 0x0200;
  Presses presses;
  const unsigned open = openTheBook(presses);
  if (open == 0) return;
  // Right to the Kovodizo, right again to the Armor; B and the end
  // window's yes.
  stickRight_ = {open + 150, open + 300};
  presses.emplace_back(open + 450, kB);
  presses.emplace_back(open + 570, kA);
  const unsigned ticks = open + 880;
  const std::vector<Line> lines = run(presses, ticks);
  const std::vector<std::string> trace = trace_;
  // The world lines' enemy kinds by tick.
  std::vector<std::pair<unsigned, std::string>> scenes;
  for (const std::string& l : trace) {
    if (l.rfind("world tick ", 0) != 0) continue;
    std::string kinds;
    const std::size_t at = l.find(" enemies ");
    if (at != std::string::npos) {
      const std::size_t hash = l.find(' ', at + 9);
      const std::size_t rest = l.find(' ', hash + 1);
      std::istringstream in(rest != std::string::npos ? l.substr(rest) : "");
      for (std::string e; in >> e;) {
        if (e.find(':') == std::string::npos) break;
        kinds += " " + e.substr(0, e.find(':'));
      }
    }
    scenes.emplace_back(static_cast<unsigned>(std::stoul(l.substr(11))), kinds);
  }
  const auto last = [&](unsigned before) {
    std::string kinds = "none";
    for (const auto& [tick, k] : scenes) {
      if (tick < before) kinds = k;
    }
    return kinds;
  };
  EXPECT_EQ(last(open + 300), " 1 1 1") << "the Kovodizo's three";
  EXPECT_EQ(last(open + 450), " 15") << "the Armor's entry";
  EXPECT_EQ(last(open + 700), "") << "the book closed: the stage alone";
  const Line* map = first(lines, [](const Line& l) { return l.story == kMapState; }, open + 450);
  ASSERT_NE(map, nullptr) << "the close returns to the world map";
  run(presses, ticks);
  EXPECT_EQ(trace_, trace) << "a second run";
  EXPECT_EQ(test_support::folded_lines(trace), "d8a1a80020544f84 x3167") << "the golden digests";
  keepForTraceChecks("creature_book_armor");
}

// Start on the map and the quit question's second row leave the story for
// the title; "Ngame" and the file again open the map, whose Start opens the
// quit question anew: the first question's screen archive went with the
// story's section (a second load of an archive still loaded stops the
// program).
TEST_F(WorldMapRun, TheStoryLeftFromTheMapForTheTitleAsksItsQuitQuestionAgain) {
  writeSave();
  if (HasFatalFailure()) return;
  savedCard_ = scratch_.path() / "saved.raw";
  std::filesystem::copy_file(data() / "MemoryCardA.USA.raw", savedCard_);

  std::vector<std::pair<unsigned, std::uint16_t>> presses;
  // From the title's prompt after tick `from`: Start, "Ngame", the first
  // file; the tick the ship waits on its course, 0 when a step is missed.
  const auto toTheMap = [&](unsigned from) -> unsigned {
    const std::vector<Line> before = run(presses, from + 1000);
    const Line* prompt = first(before, [](const Line& l) { return l.screens == 2 && l.story < 0; }, from);
    if (prompt == nullptr) return 0;
    presses.emplace_back(prompt->tick + 100, kStart);
    presses.emplace_back(prompt->tick + 290, kA);
    const std::vector<Line> files = run(presses, prompt->tick + 1200);
    const Line* choosing = first(files, [](const Line& l) { return l.select == kSelectData; }, prompt->tick + 290);
    if (choosing == nullptr) return 0;
    presses.emplace_back(choosing->tick + 40, kA);
    const std::vector<Line> opened = run(presses, choosing->tick + 1000);
    const Line* waiting = first(opened, [](const Line& l) { return l.map == kMapWaiting; }, choosing->tick);
    return waiting != nullptr ? waiting->tick : 0;
  };
  // Start on the map: the quit question, then its second row.
  const auto quit = [&](unsigned waiting) -> unsigned {
    presses.emplace_back(waiting + 10, kStart);
    const std::vector<Line> asked = run(presses, waiting + 300);
    const Line* question = first(asked, [](const Line& l) { return l.scene2d == kQuitWindow; }, waiting);
    if (question == nullptr) return 0;
    presses.emplace_back(question->tick + 90, kDown);
    presses.emplace_back(question->tick + 120, kA);
    return question->tick;
  };
  const unsigned waiting = toTheMap(0);
  ASSERT_GT(waiting, 0u) << "the map";
  const unsigned asked = quit(waiting);
  ASSERT_GT(asked, 0u) << "the quit question";
  const unsigned again = toTheMap(asked + 120);
  ASSERT_GT(again, asked) << "the map again after the title";
  const unsigned askedAgain = quit(again);
  EXPECT_GT(askedAgain, again) << "the quit question a second time";
}

// The card the runs start from (only when asked for, by the test above):
// the game's lists from the run's disc, a new save file, and player 1 with
// courses 0 to 2 open and shown on the map before, on course 0.
class StorySaveWriter : public system_test::SystemTest {};

TEST_F(StorySaveWriter, WritesThreeOpenCourses) {
  const char* folder = std::getenv("QUISTAL_STORY_SAVE");
  if (folder == nullptr) GTEST_SKIP() << "run by the world map's run";
  kit().insertDisc(discFiles());
  system_test::begin_story_save();
  ASSERT_EQ(Game::stageList->getCourseCount(), 3);
  system_test::StorySaveCard card(folder);
  ASSERT_EQ(card.error(), "");
  Game::PlayData& d = *Game::playData;
  for (int c = 1; c < 3; ++c) d.openCourse(c);
  for (int c = 0; c < 3; ++c) d.visitCourse(c);
  d.mCaveSaveData.mCurrentCourse = 0;
  // Saved between days: the story resumes on the world map.
  d.mSaveFlag = 1;
  ASSERT_EQ(card.savePlayer(), "");
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::printf("card file %s\n", entry.path().filename().string().c_str());
  }
  std::printf("story-save-written\n");
  EXPECT_EQ(panics_.only(), "");
}

// The same with the Vodizo (defeated 17 times) and the Kovodizo met,
// on the creature book's disc.
TEST_F(StorySaveWriter, WritesThreeOpenCoursesAndTwoMetCreatures) {
  const char* folder = std::getenv("QUISTAL_STORY_SAVE");
  if (folder == nullptr) GTEST_SKIP() << "run by the creature book's run";
  kit().insertDisc(discFiles(true));
  system_test::begin_story_save();
  system_test::StorySaveCard card(folder);
  ASSERT_EQ(card.error(), "");
  Game::PlayData& d = *Game::playData;
  for (int c = 1; c < 3; ++c) d.openCourse(c);
  for (int c = 0; c < 3; ++c) d.visitCourse(c);
  d.mCaveSaveData.mCurrentCourse = 0;
  d.mSaveFlag = 1;
  Game::TekiStat::TekiInfo* vodizo = d.mTekiStat.getTekiInfo(2);
  vodizo->mFlags = Game::TekiStat::TekiInfo::kMet;
  vodizo->mDefeatCount = 17;
  d.mTekiStat.getTekiInfo(1)->mFlags = Game::TekiStat::TekiInfo::kMet;
  ASSERT_EQ(card.savePlayer(), "");
  std::printf("story-save-written\n");
  EXPECT_EQ(panics_.only(), "");
}

// The same with the Armor (15) met as well.
TEST_F(StorySaveWriter, WritesThreeOpenCoursesAndTheArmorMet) {
  const char* folder = std::getenv("QUISTAL_STORY_SAVE");
  if (folder == nullptr) GTEST_SKIP() << "run by the creature book's run";
  kit().insertDisc(discFiles(true));
  system_test::begin_story_save();
  system_test::StorySaveCard card(folder);
  ASSERT_EQ(card.error(), "");
  Game::PlayData& d = *Game::playData;
  for (int c = 1; c < 3; ++c) d.openCourse(c);
  for (int c = 0; c < 3; ++c) d.visitCourse(c);
  d.mCaveSaveData.mCurrentCourse = 0;
  d.mSaveFlag = 1;
  for (int kind : {2, 1, 15}) d.mTekiStat.getTekiInfo(kind)->mFlags = Game::TekiStat::TekiInfo::kMet;
  ASSERT_EQ(card.savePlayer(), "");
  std::printf("story-save-written\n");
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
