// The captain's visits to the nests in a program run: a card whose first
// file holds a story saved in the middle of its third day (the red onyon
// woken, the white and purple containers held, tufflets kept in each) is
// loaded from the file select and the day resumes on the story disc's
// course, whose generator file stands the ship just behind the captains'
// start and the red onyon 200 ahead. At the ship A opens its menu (10009),
// A on its first row the white container (10007): two moves out and A,
// and the ship calls out two white tufflets, who follow the captain; a
// second visit moves one in (it walks to the ship, jumps in at its joint
// and is taken in). Then the stick walks the captain to the onyon,
// whose container (10004) gives two red tufflets out. The captain stands
// in its nest state while a screen shows, the day's clock stands under the
// screen and runs in the field; two processes trace alike and print no
// problem.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Game/GeneratorCache.h"
#include "Game/NaviDemoCheck.h"
#include "Game/PlayData.h"
#include "Game/StageList.h"
#include "Game/TimeMgr.h"
#include "support/artifacts.h"
#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/pause_menu_files.h"
#include "support/process.h"
#include "support/rarc_writer.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"
#include "support/sound_disc.h"
#include "support/story_files.h"
#include "support/studio_writers.h"
#include "support/title_screen_files.h"
#include "support/tick_trace_fields.h"
#include "sysVTU/MemoryCardMgr.h"
#include "sysVTU/StorySaveCard.h"
#include "sysVTU/SystemFixture.h"
#include "sysVTU/T2QME/MovieWindowFiles.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "vesper/card/card.h"

namespace vesper::card {
void reset_card_module();
}  // namespace vesper::card

namespace {

using test_support::ProcessResult;

constexpr std::uint16_t kDown = 0x0004, kUp = 0x0008, kA = 0x0100, kStart = 0x1000;
constexpr int kSelectData = 4, kDayState = 3, kGroundHud = 10000;
constexpr int kOnyonContainer = 10004, kWhiteContainer = 10007, kShipMenu = 10009;
constexpr int kContainerState = 10;

struct Spot {
  float x = 1000.0f, z = 1000.0f;
};

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Two nest records (the nests' manager, nest index and "after boot").
std::vector<std::uint8_t> nestGenerators(Spot red, Spot shipAt) {
  std::string head = "{v0.3} 0 0 ";
  for (int k = 0; k < 32; ++k) head += "0 ";
  char onyon[160];
  std::snprintf(onyon, sizeof onyon, "%.1f 0.0 %.1f 0.0 0.0 0.0 {item} {0002} {onyn} 0.0 0.0 0.0 {0001} 1 1 {_eof}\r\n",
                red.x, red.z);
  char ship[160];
  std::snprintf(ship, sizeof ship, "%.1f 0.0 %.1f 0.0 0.0 0.0 {item} {0002} {onyn} 0.0 0.0 0.0 {0001} 4 1 {_eof}\r\n",
                shipAt.x, shipAt.z);
  return bytes("{v0.1} 0.0 0.0 0.0 0.0 2\r\n" + head + onyon + head + ship);
}

// A cave entrance ("tc01", naming the disc's cave information file).
std::vector<std::uint8_t> caveGenerators(Spot cave, Spot shipAt) {
  std::string head = "{v0.3} 0 0 ";
  for (int k = 0; k < 32; ++k) head += "0 ";
  char ship[160];
  std::snprintf(ship, sizeof ship, "%.1f 0.0 %.1f 0.0 0.0 0.0 {item} {0002} {onyn} 0.0 0.0 0.0 {0001} 4 1 {_eof}\r\n",
                shipAt.x, shipAt.z);
  char entrance[192];
  std::snprintf(entrance, sizeof entrance,
                "%.1f 0.0 %.1f 0.0 0.0 0.0 {item} {0002} {cave} 0.0 0.0 0.0 {0001} caveinfo.txt caveinfo.txt tc01 "
                "{_eof}\r\n",
                cave.x, cave.z);
  return bytes("{v0.1} 0.0 0.0 0.0 0.0 2\r\n" + head + ship + head + entrance);
}

// The course list with course 0's one cave, "tc01" with one treasure.
std::vector<std::uint8_t> caveStageList() {
  std::string list = test_support::story_stage_list();
  const std::string tail = "0\n0\n0\n0\n";
  list.replace(list.size() - tail.size(), tail.size(), "0\n0\n1\ntc01 1 caveinfo.txt\n0\n");
  return bytes(list);
}

// With `gCaveDisc` set: the course's cave entrance at `gCaveAt` in place
// of the nests.
bool gCaveDisc = false;
Spot gCaveAt{};
// Cleared: the cave disc lacks the hole scene.
bool gHoleScene = true;
constexpr unsigned kHoleSceneFrames = 30;

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles(Spot red = {}, Spot ship = {1000.0f, -1000.0f}) {
  auto files = test_support::story_pause_files();
  if (gCaveDisc) {
    files.emplace_back("/user/Arvell/map/course0/defaultgen.txt", caveGenerators(gCaveAt, ship));
    files.emplace_back("/user/Tresh/stages.txt", caveStageList());
    files.emplace_back("/new_screen/eng/res_ana_demo.szs", test_support::ana_demo_archive());
    // The cave's one floor is its last: its HUD opens with the banner,
    // whose jingle is a stream of the title discs' longer stream list.
    for (auto& file : test_support::title_screen_disc_files()) {
      if (file.first == "/new_screen/eng/final_floor.szs" || file.first == "/user/Dresmer/StreamList.txt") {
        files.push_back(std::move(file));
      }
    }
    for (auto& file : test_support::sound_scene_files()) files.push_back(std::move(file));
    // The hole scene, half a second long: its start takes the captain's
    // followers along into the cave, its end opens the save prompt.
    if (gHoleScene) {
      files.emplace_back("/user/Jossi/movie/demos.txt",
                         bytes("1\nv0.5 { demo_name hole_in folder s09_holein end } 1 0 0 0 0 1 0 3 0 nomap\n"));
      test_support::StbSequence control;
      control.wait(kHoleSceneFrames).end();
      files.emplace_back("/user/Jossi/movie/s09_holein/demo.szs",
                         test_support::RarcWriter("demo")
                             .add("demo.stb", test_support::write_stb({test_support::stb_control(control)}))
                             .build());
    }
    for (auto& file : message_test::movieWindowFiles()) files.push_back(std::move(file));
  } else {
    files.emplace_back("/user/Arvell/map/course0/defaultgen.txt", nestGenerators(red, ship));
  }
  // The sound table has the tufflets' random voice.
  test_support::SoundDiscChanges sounds;
  sounds.effects = {10302};
  for (auto& file : test_support::sound_disc_files(sounds)) {
    if (file.first == "/AudioRes/TSound.aaf") files.push_back(std::move(file));
  }
  return test_support::game_boot_files_with(std::move(files));
}

struct Line {
  unsigned tick = 0;
  int screens = -1, select = -1, story = -1, scene = -1;
};

// The world line's captain 0: position, state.
struct Captain {
  float x = 0.0f, z = 0.0f;
  int state = -1;
  int tuffs = -1;
  unsigned hour = 0;
};

float fromBits(unsigned bits) {
  float f = 0.0f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

class StoryNestRun : public testing::Test {
 protected:
  void SetUp() override {
    writeDisc({}, {1000.0f, -1000.0f});
    std::filesystem::create_directories(data());
  }
  void writeDisc(Spot red, Spot ship) {
    test_support::DiscImageBuilder builder = test_support::game_disc_builder();
    for (const auto& [path, data] : discFiles(red, ship)) builder.add_file(path, data);
    disc_ = (scratch_.path() / "story-nest.iso").string();
    test_support::write_file(disc_, builder.build());
  }
  std::filesystem::path data() const { return scratch_.path() / "qstl"; }

  void writeSave() {
    std::map<std::string, std::string> env{{"QUISTAL_NEST_SAVE", data().string()}};
    if (gCaveDisc) env["QUISTAL_NEST_CAVE"] = "1";
    test_support::write_save_in_child("StoryNestSaveWriter.WritesTheThirdDay", env, "story-save-written");
  }

  // A headless run; `records` give pad 0's buttons and stick per tick.
  std::vector<Line> run(const std::vector<std::array<std::uint8_t, 48>>& records) {
    test_support::ReplayLogBuilder b;
    b.seed = 7;
    b.flags = 1;
    for (const auto& r : records) b.add_record(r);
    log_ = (scratch_.path() / ("nest" + std::to_string(++logs_) + ".qsnl")).string();
    test_support::write_file(log_, b.build());
    std::filesystem::copy_file(savedCard_, data() / "MemoryCardA.USA.raw",
                               std::filesystem::copy_options::overwrite_existing);
    trace_ = test_support::run_traced(QUISTAL_EXE, disc_, log_, static_cast<unsigned>(records.size()),
                                      scratch_.path(), &voices_);
    captains_.clear();
    for (const std::string& s : trace_) {
      unsigned tick = 0;
      Captain c;
      unsigned x = 0, y = 0, z = 0;
      const std::size_t at = s.find(" navi 0 ");
      const std::size_t tuffs = s.find(" tuffs ");
      if (std::sscanf(s.c_str(), "world tick %u", &tick) == 1 && at != std::string::npos &&
          std::sscanf(s.c_str() + at, " navi 0 %x %x %x %*x %*d %d", &x, &y, &z, &c.state) == 4) {
        c.x = fromBits(x);
        c.z = fromBits(z);
        if (tuffs != std::string::npos) std::sscanf(s.c_str() + tuffs, " tuffs %d", &c.tuffs);
        const std::size_t hour = s.find(" hour ");
        if (hour != std::string::npos) std::sscanf(s.c_str() + hour, " hour %x", &c.hour);
        captains_[tick] = c;
      }
    }
    return test_support::tick_lines<Line>(trace_, [](const std::string& s, Line& l) {
      test_support::read_trace_field(s, " screens ", &l.screens);
      test_support::read_trace_field(s, " select ", &l.select);
      test_support::read_trace_field(s, " story ", &l.story);
      test_support::read_trace_field(s, " 2d ", &l.scene);
    });
  }
  template <typename F>
  static const Line* first(const std::vector<Line>& lines, F f, unsigned from = 0) {
    return test_support::first_line(lines, f, from);
  }
  // The way into the saved day and the stick's walk, for the runs from
  // this card: the press-start prompt, the file select and the first file
  // until the day resumes with its ground HUD; then the stick forward for
  // 60 ticks from 60 after it: where the captain starts, the way it walks
  // him and how long it takes him 180 ahead. `records` end after the walk.
  struct Walk {
    unsigned hud = 0;
    Captain start;
    float ux = 0.0f, uz = 0.0f;
    unsigned hold = 0;
  };
  void resumeTheDayAndProbeTheWalk(std::vector<std::array<std::uint8_t, 48>>& records, Walk& out) {
    records.assign(400, pad(0));
    const std::vector<Line> plain = run(records);
    const Line* prompt = first(plain, [](const Line& l) { return l.screens == 2; });
    ASSERT_NE(prompt, nullptr) << "the press-start prompt";
    records.resize(prompt->tick + 100, pad(0));
    press(records, kStart, 187);
    press(records, kA, 900);
    const std::vector<Line> files = run(records);
    const Line* choosing = first(files, [](const Line& l) { return l.select == kSelectData; }, prompt->tick + 290);
    ASSERT_NE(choosing, nullptr) << "the file select waits for a choice";
    records.resize(choosing->tick + 40, pad(0));
    press(records, kA, 1500);
    const std::vector<Line> resumed = run(records);
    const Line* hud = first(resumed, [](const Line& l) { return l.scene == kGroundHud && l.story == kDayState; },
                            choosing->tick);
    ASSERT_NE(hud, nullptr) << "the day resumes with its HUD";
    ASSERT_TRUE(captains_.count(hud->tick) != 0);
    out.hud = hud->tick;
    out.start = captains_.at(hud->tick);
    const unsigned walk = hud->tick + 60;
    records.resize(walk, pad(0));
    for (int i = 0; i < 60; ++i) records.push_back(pad(0, 0, 100));
    records.resize(walk + 200, pad(0));
    run(records);
    ASSERT_TRUE(captains_.count(walk + 60) != 0);
    const std::map<unsigned, Captain> probe = captains_;
    const Captain walked = probe.at(walk + 60);
    const float dx = walked.x - out.start.x, dz = walked.z - out.start.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    ASSERT_GT(length, 200.0f) << "the captain walks";
    out.ux = dx / length;
    out.uz = dz / length;
    for (unsigned t = walk; t <= walk + 60 && out.hold == 0; ++t) {
      const Captain& c = probe.at(t);
      if ((c.x - out.start.x) * out.ux + (c.z - out.start.z) * out.uz >= 180.0f) out.hold = t - walk;
    }
    ASSERT_GT(out.hold, 0u);
  }
  // A record of buttons and main stick.
  static std::array<std::uint8_t, 48> pad(std::uint16_t buttons, std::int8_t x = 0, std::int8_t y = 0) {
    std::array<std::uint8_t, 48> r{};
    r[0] = static_cast<std::uint8_t>(buttons);
    r[1] = static_cast<std::uint8_t>(buttons >> 8);
    r[2] = static_cast<std::uint8_t>(x);
    r[3] = static_cast<std::uint8_t>(y);
    return r;
  }
  static void press(std::vector<std::array<std::uint8_t, 48>>& records, std::uint16_t buttons, unsigned quiet = 0) {
    for (int i = 0; i < 3; ++i) records.push_back(pad(buttons));
    for (unsigned i = 0; i < quiet; ++i) records.push_back(pad(0));
  }

  test_support::ScratchDir scratch_{"story-nest-e2e"};
  std::string disc_;
  std::filesystem::path savedCard_;
  int logs_ = 0;
  std::vector<std::string> trace_;
  std::map<unsigned, Captain> captains_;
  std::vector<std::string> voices_;
  std::string log_;
};

TEST_F(StoryNestRun, TheCaptainMovesTuffletsOutOfTheShipAndBackInAndOutOfTheOnyon) {
  writeSave();
  if (HasFatalFailure()) return;
  savedCard_ = scratch_.path() / "saved.raw";
  std::filesystem::copy_file(data() / "MemoryCardA.USA.raw", savedCard_);

  std::vector<std::array<std::uint8_t, 48>> records;
  Walk walk;
  resumeTheDayAndProbeTheWalk(records, walk);
  if (HasFatalFailure()) return;
  const Captain start = walk.start;
  const float ux = walk.ux, uz = walk.uz;
  const unsigned hold = walk.hold;
  const unsigned hudTick = walk.hud;
  // The ship just behind the captain's start, the onyon 200 ahead.
  const Spot ship{start.x - 20.0f * ux, start.z - 20.0f * uz};
  const Spot onyon{start.x + 200.0f * ux, start.z + 200.0f * uz};
  writeDisc(onyon, ship);

  // The ship: its menu, the white container, two out, A.
  records.resize(hudTick + 60, pad(0));
  const unsigned shipMenu = static_cast<unsigned>(records.size());
  press(records, kA, 90);
  const unsigned whiteOut = static_cast<unsigned>(records.size());
  press(records, kA, 90);
  press(records, kDown, 12);
  press(records, kDown, 12);
  const unsigned confirmOut = static_cast<unsigned>(records.size());
  press(records, kA, 240);
  // Again: one of the two white followers back in.
  const unsigned shipAgain = static_cast<unsigned>(records.size());
  press(records, kA, 90);
  press(records, kA, 90);
  press(records, kUp, 12);
  const unsigned confirmIn = static_cast<unsigned>(records.size());
  press(records, kA, 300);
  // The walk to the onyon: its container, two out, A.
  for (unsigned i = 0; i < hold; ++i) records.push_back(pad(0, 0, 100));
  records.resize(records.size() + 60, pad(0));
  const unsigned atOnyon = static_cast<unsigned>(records.size());
  press(records, kA, 90);
  press(records, kDown, 12);
  press(records, kDown, 12);
  const unsigned confirmRed = static_cast<unsigned>(records.size());
  press(records, kA, 400);
  const unsigned ticks = static_cast<unsigned>(records.size());
  const std::vector<Line> lines = run(records);
  const std::vector<std::string> trace = trace_;
  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_world(trace), "a41e4e8e0749c857 x1878") << "the golden digests";
  const std::vector<std::string> voices = voices_;
  const std::map<unsigned, Captain> captains = captains_;
  const auto sceneAt = [&](unsigned tick) {
    const Line* l = first(lines, [tick](const Line& x) { return x.tick == tick; });
    return l != nullptr ? l->scene : -1;
  };
  const auto stateAt = [&](unsigned tick) { return captains.count(tick) != 0 ? captains.at(tick).state : -1; };
  const auto tuffsAt = [&](unsigned tick) { return captains.count(tick) != 0 ? captains.at(tick).tuffs : -1; };
  EXPECT_EQ(stateAt(shipMenu - 1), 0) << "walking before A";
  EXPECT_EQ(tuffsAt(shipMenu - 1), 0);
  EXPECT_EQ(sceneAt(whiteOut - 1), kShipMenu) << "A at the ship: its menu";
  EXPECT_EQ(stateAt(whiteOut - 1), kContainerState);
  EXPECT_EQ(sceneAt(confirmOut - 1), kWhiteContainer) << "A on its first row: the white container";
  EXPECT_EQ(sceneAt(shipAgain - 1), kGroundHud) << "back to the field";
  EXPECT_EQ(stateAt(shipAgain - 1), 0) << "the captain walks again";
  EXPECT_EQ(tuffsAt(shipAgain - 1), 2) << "two white tufflets called out";
  EXPECT_EQ(sceneAt(confirmIn - 1), kWhiteContainer);
  const auto workAt = [&](unsigned tick) {
    for (const std::string& l : trace) {
      unsigned t = 0;
      const std::size_t at = l.find(" work ");
      if (std::sscanf(l.c_str(), "world tick %u", &t) == 1 && t == tick && at != std::string::npos) {
        return l.substr(at, l.find(" navi ") - at);
      }
    }
    return std::string();
  };
  const auto statsAt = [&](unsigned tick) {
    for (const std::string& l : trace) {
      unsigned t = 0;
      const std::size_t at = l.find(" stats ");
      if (std::sscanf(l.c_str(), "world tick %u", &t) == 1 && t == tick && at != std::string::npos) {
        return l.substr(at, l.find(' ', l.find(' ', at + 7) + 1) - at);
      }
    }
    return std::string();
  };
  EXPECT_EQ(workAt(confirmIn - 1).find(" 2="), std::string::npos) << workAt(confirmIn - 1);
  // One white follower leaves for the ship, jumps in at its joint and is
  // taken in (no death) before the walk to the onyon ends.
  unsigned entering = 0;
  for (unsigned t = confirmIn; t < atOnyon && entering == 0; ++t) {
    if (workAt(t).find(" 2=1") != std::string::npos) entering = t;
  }
  EXPECT_NE(entering, 0u) << "one white follower on its way in";
  EXPECT_EQ(tuffsAt(atOnyon - 1), 1) << "taken into the ship: " << workAt(atOnyon - 1);
  EXPECT_EQ(workAt(atOnyon - 1).find(" 2="), std::string::npos) << workAt(atOnyon - 1);
  EXPECT_EQ(statsAt(atOnyon - 1), statsAt(confirmIn - 1)) << "no death";
  ASSERT_TRUE(captains.count(atOnyon - 1) != 0);
  const Captain there = captains.at(atOnyon - 1);
  EXPECT_LT(std::hypot(there.x - onyon.x, there.z - onyon.z), 30.0f) << "in reach of the onyon";
  EXPECT_EQ(sceneAt(confirmRed - 1), kOnyonContainer) << "A at the onyon: its container";
  EXPECT_EQ(stateAt(confirmRed - 1), kContainerState);
  EXPECT_EQ(stateAt(ticks - 1), 0);
  EXPECT_EQ(tuffsAt(ticks - 1), 3) << "two red tufflets called out";
  EXPECT_EQ(sceneAt(ticks - 1), kGroundHud);
  // The clock stands while a screen is open.
  ASSERT_TRUE(captains.count(whiteOut) != 0 && captains.count(confirmOut) != 0);
  EXPECT_EQ(captains.at(whiteOut).hour, captains.at(confirmOut).hour);
  EXPECT_NE(captains.at(hudTick).hour, captains.at(shipMenu - 1).hour) << "and runs in the field";

  // Once tufflets are out in the field they now and then say their random
  // voice (10302) while the day plays, never while a screen holds it.
  int fieldVoices = 0, sounded = 0;
  for (const std::string& v : voices) {
    unsigned tick = 0;
    int id = 0, slot = -1, started = -1;
    ASSERT_EQ(std::sscanf(v.c_str(), "voice tick %u %d tuff %d %d", &tick, &id, &slot, &started), 4) << v;
    EXPECT_EQ(id, 10302) << v;
    EXPECT_GE(slot, 0) << v;
    EXPECT_GE(tick, whiteOut) << v;
    EXPECT_EQ(sceneAt(tick), kGroundHud) << v;
    ++fieldVoices;
    sounded += started;
  }
  EXPECT_GT(fieldVoices, 0) << "no random voice in the field";
  EXPECT_GT(sounded, 0) << "none of them sounded";

  run(records);
  EXPECT_EQ(trace_, trace) << "a second run";
  EXPECT_EQ(voices_, voices) << "a second run's voices";
  const auto keep = std::filesystem::copy_options::overwrite_existing;
  std::filesystem::copy_file(disc_, test_support::artifact_path("story-nest.iso"), keep);
  std::filesystem::copy_file(log_, test_support::artifact_path("story-nest-pads.qsnl"), keep);
  std::filesystem::copy_file(savedCard_, test_support::artifact_path("story-nest-card.raw"), keep);
}

// The cave entrance: the same card and course, with the ship just behind
// the captains' start and the entrance of cave "tc01" 200 ahead. Two white
// tufflets called out of the ship follow the captain to the entrance; A
// there opens the cave menu (10015) counting them, and A on its yes plays
// the hole scene "s09_holein" (half a second), whose start takes the
// followers along and whose end opens the day's save prompt (10021): it
// waits a moment, then the save manager checks the card, reads the
// players, compares the card, writes and shows its message, and the prompt
// closes. The cave's one floor loads with its two tufflets, its HUD comes
// up after the final-floor banner, and Start opens the pause ring: the map,
// the cave's own page, the item page, round again and back, B closes it.
// The two tufflets, let go by the floor's opening scene, stand free until
// B whistles the one in reach into formation; it walks with the captain. Two
// processes trace alike and print no problem.
class StoryCaveRun : public StoryNestRun {
 protected:
  static constexpr int kCaveMenu = 10015, kSavePrompt = 10021, kCaveHud = 10001, kFinalFloor = 20002;
  static constexpr int kLoadState = 2, kCaveState = 4;
  static constexpr unsigned kProbeTail = 900;

  void SetUp() override {
    gCaveDisc = true;
    StoryNestRun::SetUp();
  }
  void TearDown() override {
    gCaveDisc = false;
    gHoleScene = true;
  }

  // From the card: the day resumed, two white tufflets called out of the
  // ship and the walk to the entrance, A there and A on the menu's yes;
  // `records` end with the yes's press, `atCave` and `yes` the ticks of
  // the two A.
  void walkToTheEntranceAndSayYes(std::vector<std::array<std::uint8_t, 48>>& records, unsigned& atCave,
                                  unsigned& yes) {
    writeSave();
    if (HasFatalFailure()) return;
    savedCard_ = scratch_.path() / "saved.raw";
    std::filesystem::copy_file(data() / "MemoryCardA.USA.raw", savedCard_);
    Walk walk;
    resumeTheDayAndProbeTheWalk(records, walk);
    if (HasFatalFailure()) return;
    const Captain start = walk.start;
    gCaveAt = Spot{start.x + 200.0f * walk.ux, start.z + 200.0f * walk.uz};
    writeDisc({}, {start.x - 20.0f * walk.ux, start.z - 20.0f * walk.uz});
    records.resize(walk.hud + 60, pad(0));
    press(records, kA, 90);
    press(records, kA, 90);
    press(records, kDown, 12);
    press(records, kDown, 12);
    press(records, kA, 240);
    for (unsigned i = 0; i < walk.hold; ++i) records.push_back(pad(0, 0, 100));
    records.resize(records.size() + 60, pad(0));
    atCave = static_cast<unsigned>(records.size());
    // The menu takes no answer in its first second.
    press(records, kA, 120);
    yes = static_cast<unsigned>(records.size());
    press(records, kA, 13);
  }

  // The way into the cave in a run's trace: the two whites at the
  // entrance, the cave menu and its yes; the save prompt under the day
  // after the yes (not before `promptAfter`), the save manager's states in
  // order (standby while the prompt waits, the card check, the players'
  // headers, the card comparison, the write, the written message, standby
  // once finished), then the load of the floor as it closes and the card
  // written; the cave floor with the two followers. Returns the cave
  // floor's first line.
  const Line* expectTheDaySavedAndTheFollowersInTheCave(const std::vector<Line>& lines, unsigned atCave, unsigned yes,
                                                      unsigned promptAfter) {
    const std::map<unsigned, Captain>& captains = captains_;
    const auto sceneAt = [&](unsigned tick) {
      const Line* l = first(lines, [tick](const Line& x) { return x.tick == tick; });
      return l != nullptr ? l->scene : -1;
    };
    EXPECT_EQ(sceneAt(atCave - 1), kGroundHud);
    EXPECT_EQ(captains.count(atCave - 1) != 0 ? captains.at(atCave - 1).tuffs : -1, 2) << "two whites along";
    if (captains.count(atCave - 1) != 0) {
      const Captain there = captains.at(atCave - 1);
      EXPECT_LT(std::hypot(there.x - gCaveAt.x, there.z - gCaveAt.z), 80.0f) << "in reach of the entrance";
    }
    const Line* menu = first(lines, [&](const Line& l) { return l.scene == kCaveMenu; }, atCave);
    EXPECT_NE(menu, nullptr) << "A at the entrance: the cave menu";
    if (menu != nullptr) {
      EXPECT_LT(menu->tick, atCave + 12);
    }
    EXPECT_EQ(sceneAt(yes - 1), kCaveMenu) << "still asking";
    const Line* before = first(lines, [&](const Line& l) { return l.tick >= yes && l.scene != kCaveMenu; }, yes);
    EXPECT_NE(before, nullptr);
    if (before != nullptr) {
      EXPECT_GT(before->tick, yes) << "the menu closes after the yes";
    }

    const Line* save = first(lines, [&](const Line& l) { return l.scene == kSavePrompt; }, yes);
    EXPECT_NE(save, nullptr) << "the save prompt after the hole scene";
    if (save == nullptr) return nullptr;
    EXPECT_EQ(save->story, kDayState);
    EXPECT_GT(save->tick, promptAfter);
    std::vector<int> states;
    unsigned saving = 0, written = 0, closed = 0;
    for (const std::string& l : trace_) {
      unsigned tick = 0;
      int state = -1, card = -1;
      const std::size_t at = l.find(" save ");
      if (std::sscanf(l.c_str(), "tick %u", &tick) != 1 || tick < save->tick) continue;
      if (at == std::string::npos || std::sscanf(l.c_str() + at, " save %d/%d", &state, &card) != 2) continue;
      if (l.find(" 2d 10021 ") == std::string::npos) {
        if (closed == 0) closed = tick;
        continue;
      }
      EXPECT_EQ(card, 0) << "no card problem: " << l;
      if (states.empty() || states.back() != state) states.push_back(state);
      if (state == 6 && saving == 0) saving = tick;
      if (state == 7 && written == 0) written = tick;
    }
    EXPECT_EQ(states, (std::vector<int>{0, 3, 4, 5, 6, 7, 0})) << "the save manager's states";
    EXPECT_GE(written - saving, 30u) << "the writing shows its message for its second";
    EXPECT_NE(closed, 0u) << "the prompt closes";
    const Line* load = first(lines, [&](const Line& l) { return l.story == kLoadState; }, save->tick);
    EXPECT_NE(load, nullptr);
    if (load != nullptr) {
      EXPECT_EQ(load->tick, closed) << "the floor loads once the prompt is done";
    }
    std::ifstream savedBefore(savedCard_, std::ios::binary),
        savedAfter(data() / "MemoryCardA.USA.raw", std::ios::binary);
    const std::string cardBefore{std::istreambuf_iterator<char>(savedBefore), {}};
    const std::string cardAfter{std::istreambuf_iterator<char>(savedAfter), {}};
    EXPECT_EQ(cardBefore.size(), cardAfter.size());
    EXPECT_TRUE(cardBefore != cardAfter) << "the day was written to the card";

    const Line* cave = first(lines, [](const Line& l) { return l.story == kCaveState; }, save->tick);
    EXPECT_NE(cave, nullptr) << "the cave floor";
    if (cave == nullptr) return nullptr;
    EXPECT_EQ(captains.count(cave->tick) != 0 ? captains.at(cave->tick).tuffs : -1, 2) << "the followers came along";
    return cave;
  }
};

TEST_F(StoryCaveRun, TheYesAtTheEntranceSavesTheDayAndOnTheCaveFloorTheRingTurnsThroughTheCavesPages) {
  constexpr int kCavePage = 10011, kItemPage = 10012, kMapPage = 10013;
  constexpr std::uint16_t kR = 0x0020, kL = 0x0040, kB = 0x0200;
  std::vector<std::array<std::uint8_t, 48>> records;
  unsigned atCave = 0, yes = 0;
  walkToTheEntranceAndSayYes(records, atCave, yes);
  if (HasFatalFailure()) return;
  // Until the cave floor's HUD rests after its banner.
  records.resize(records.size() + kProbeTail, pad(0));
  const std::vector<Line> probe = run(records);
  const Line* banner = first(probe, [](const Line& l) { return l.scene == kFinalFloor; }, yes);
  ASSERT_NE(banner, nullptr) << "the cave floor's final-floor banner";
  const Line* caveHud = first(probe, [](const Line& l) { return l.scene == kCaveHud; }, banner->tick);
  ASSERT_NE(caveHud, nullptr) << "the cave HUD after the banner";

  // The pause ring on the cave floor; each press once the page before
  // rests.
  struct Step {
    std::uint16_t button;
    int page;
    const char* what;
  };
  const Step steps[] = {{kStart, kMapPage, "Start opens the radar map page"},
                        {kR, kCavePage, "R: the cave's pause page"},
                        {kR, kItemPage, "R: the item page"},
                        {kR, kMapPage, "R: round to the map page"},
                        {kL, kItemPage, "L: back to the item page"},
                        {kL, kCavePage, "L: the cave's page"},
                        {kB, kCaveHud, "B closes the menu"}};
  constexpr unsigned kGap = 90;
  const unsigned open = caveHud->tick + 60;
  records.resize(open, pad(0));
  for (const Step& step : steps) press(records, step.button, kGap - 3);
  records.resize(records.size() + 120, pad(0));
  // Then B held briefly: a small whistle, which reaches the nearer of the
  // two tufflets only; then the stick.
  const unsigned whistle = static_cast<unsigned>(records.size());
  for (int i = 0; i < 6; ++i) records.push_back(pad(kB));
  records.resize(records.size() + 114, pad(0));
  const unsigned walkFrom = static_cast<unsigned>(records.size());
  for (int i = 0; i < 60; ++i) records.push_back(pad(0, 0, 100));
  records.resize(records.size() + 60, pad(0));
  const unsigned ticks = static_cast<unsigned>(records.size());
  const std::vector<Line> lines = run(records);
  const std::vector<std::string> trace = trace_;
  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_world(trace), "14ffc3150f1d891b x2175") << "the golden digests";
  const auto sceneAt = [&](unsigned tick) {
    const Line* l = first(lines, [tick](const Line& x) { return x.tick == tick; });
    return l != nullptr ? l->scene : -1;
  };
  // The hole scene, half a second, plays before the prompt.
  const Line* cave = expectTheDaySavedAndTheFollowersInTheCave(lines, atCave, yes, yes + kHoleSceneFrames);
  ASSERT_NE(cave, nullptr);
  EXPECT_EQ(sceneAt(open - 1), kCaveHud) << "the cave HUD before Start";
  for (unsigned i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(sceneAt(open + (i + 1) * kGap - 1), steps[i].page) << steps[i].what;
  }
  EXPECT_EQ(sceneAt(whistle - 1), kCaveHud) << "the HUD stays after the menu";
  EXPECT_EQ(sceneAt(ticks - 1), kCaveHud);
  // Let go by the floor's opening scene, the two tufflets stand free where
  // they fell; the whistle calls the one in its reach into formation and
  // it walks with the captain.
  const auto tuffsAt = [&](unsigned tick) {
    for (const std::string& l : trace) {
      unsigned t = 0;
      const std::size_t at = l.find(" tuffs ");
      if (std::sscanf(l.c_str(), "world tick %u", &t) == 1 && t == tick && at != std::string::npos) {
        return l.substr(at, l.find(" navi ") - at);
      }
    }
    return std::string();
  };
  EXPECT_NE(tuffsAt(whistle - 1).find(" work 1=2"), std::string::npos) << "free: " << tuffsAt(whistle - 1);
  EXPECT_EQ(tuffsAt(whistle - 1), tuffsAt(cave->tick + 60)) << "standing where they fell";
  // (the one that fell within the whistle's reach)
  EXPECT_NE(tuffsAt(walkFrom - 1).find(" work 0=1 1=1"), std::string::npos) << "called: " << tuffsAt(walkFrom - 1);
  ASSERT_TRUE(captains_.count(walkFrom - 1) != 0 && captains_.count(walkFrom + 60) != 0);
  const Captain was = captains_.at(walkFrom - 1), walked = captains_.at(walkFrom + 60);
  EXPECT_GT(std::hypot(walked.x - was.x, walked.z - was.z), 100.0f) << "the captain walks";
  EXPECT_NE(tuffsAt(walkFrom + 30), tuffsAt(walkFrom - 1)) << "and the follower with him";
  EXPECT_NE(tuffsAt(ticks - 1).find(" work 0=1 1=1"), std::string::npos)
      << "the other left free: " << tuffsAt(ticks - 1);
  EXPECT_EQ(captains_.at(ticks - 1).tuffs, 2);
  const Line* left = first(lines, [](const Line& l) { return l.story != kCaveState; }, cave->tick);
  EXPECT_EQ(left, nullptr) << "the floor went on (story state " << (left != nullptr ? left->story : kCaveState) << ")";
  run(records);
  EXPECT_EQ(trace_, trace) << "a second run";
  const auto keep = std::filesystem::copy_options::overwrite_existing;
  std::filesystem::copy_file(disc_, test_support::artifact_path("story-cave.iso"), keep);
  std::filesystem::copy_file(log_, test_support::artifact_path("story-cave-pads.qsnl"), keep);
  std::filesystem::copy_file(savedCard_, test_support::artifact_path("story-cave-card.raw"), keep);
}

// A disc without the hole scene: the scene starts and ends at once, so
// its start still takes the followers along and its end opens the save
// prompt, which saves the day as after the scene.
TEST_F(StoryCaveRun, WithoutTheHoleSceneTheFollowersStillGoAlongAndTheDayIsSaved) {
  gHoleScene = false;
  writeDisc({}, {1000.0f, -1000.0f});
  std::vector<std::array<std::uint8_t, 48>> records;
  unsigned atCave = 0, yes = 0;
  walkToTheEntranceAndSayYes(records, atCave, yes);
  if (HasFatalFailure()) return;
  records.resize(records.size() + kProbeTail, pad(0));
  const std::vector<Line> lines = run(records);
  const std::vector<std::string> trace = trace_;
  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_world(trace), "44d150c0b0d93f2c x1773") << "the golden digests";
  const Line* cave = expectTheDaySavedAndTheFollowersInTheCave(lines, atCave, yes, yes);
  ASSERT_NE(cave, nullptr);
  const Line* hud = first(lines, [](const Line& l) { return l.scene == kCaveHud; }, cave->tick);
  EXPECT_NE(hud, nullptr) << "the cave HUD";
  run(records);
  EXPECT_EQ(trace_, trace) << "a second run";
}

// The card the runs start from (only when asked for, by the tests above):
// a new save file and player 1 saved in the middle of day 3 on course 0
// with the red onyon woken and its container held, the white and purple
// containers held, and tufflets kept in each.
class StoryNestSaveWriter : public system_test::SystemTest {};

TEST_F(StoryNestSaveWriter, WritesTheThirdDay) {
  const char* folder = std::getenv("QUISTAL_NEST_SAVE");
  gCaveDisc = std::getenv("QUISTAL_NEST_CAVE") != nullptr;
  if (folder == nullptr) GTEST_SKIP() << "run by the nest run";
  kit().insertDisc(discFiles());
  system_test::begin_story_save();
  system_test::StorySaveCard card(folder);
  ASSERT_EQ(card.error(), "");
  Game::PlayData& d = *Game::playData;
  d.setBootContainer(1);
  for (int colour : {1, 3, 4}) d.setContainer(colour);
  d.setMeetTuff(1);
  d.mContainer.getCount(1, 0) = 12;
  d.mContainer.getCount(3, 0) = 5;
  d.mContainer.getCount(4, 0) = 6;
  // Their cut scenes seen: the nests met, the first return from a cave,
  // the first purple, white and red tufflets kept, course 0's first visit,
  // a formation's first sorting.
  for (int flag : {Game::DemoFlag::kRedNest, Game::DemoFlag::kYellowNest, Game::DemoFlag::kBlueNest, 6, 13, 14, 15, 18, 31,
                   35}) {
    d.setDemoFlag(flag);
  }
  d.mCaveSaveData.mCurrentCourse = 0;
  // Saved in the middle of a day: the story resumes on its course.
  d.mSaveFlag = 2;
  Game::TimeMgr time;
  time.mDayCount = 2;
  Game::timeMgr = &time;
  ASSERT_EQ(card.savePlayer(), "");
  Game::timeMgr = nullptr;
  std::printf("story-save-written\n");
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
