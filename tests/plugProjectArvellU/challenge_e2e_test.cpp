// The challenge through the real program: on the synthetic boot disc a
// headless run with a challenge stage boots, the title starts the challenge
// section, whose sound scene takes the stage's music from the challenge's
// conductor list, and the cave floor's world ticks until the harness's tick
// limit ends the run. On a course with its key a pad script plays the
// stage through its way out, with and without the geyser's appear scene on
// the disc: the key carried home, the geyser beaten down, the escape and
// the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/artifacts.h"
#include "support/challenge_files.h"
#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/hud_files.h"
#include "support/obstacle_files.h"
#include "support/process.h"
#include "support/rarc_writer.h"
#include "support/replay_log_builder.h"
#include "support/studio_writers.h"
#include "support/title_screen_files.h"
#include "sysVTU/T2QME/MovieWindowFiles.h"

namespace {

using test_support::ProcessResult;

class ChallengeRun : public test_support::GameRunTest {
 protected:
  ChallengeRun() : GameRunTest("challenge-e2e") {}
};

// The items digest of a line: each item's fields by type, in digest order.
struct DigestItem {
  int type = 0;
  unsigned life = 0;
  int stage = 0;
  int state = 0;
  int alive = 0;
  int counter = 0;
};

// " items N ..." up to the pellets' field.
std::string itemsField(const std::string& line) {
  const std::size_t at = line.find(" items ");
  if (at == std::string::npos) return "";
  return line.substr(at, line.find(" pellets ", at) - at);
}

std::vector<DigestItem> digestItems(const std::string& line) {
  std::vector<DigestItem> items;
  const std::size_t at = line.find(" items ");
  if (at == std::string::npos) return items;
  std::istringstream in(line.substr(at + 7));
  int count = 0;
  in >> count;
  for (int i = 0; i < count; ++i) {
    std::string word;
    in >> word;
    DigestItem item;
    if (std::sscanf(word.c_str(), "i%d/%x/%d/%d/%d/%d", &item.type, &item.life, &item.stage, &item.state, &item.alive,
                    &item.counter) != 6) {
      return {};
    }
    items.push_back(item);
  }
  return items;
}

TEST_F(ChallengeRun, TheStageStartsItsMusicAndTheFloorTicksUntilTheLimit) {
  const ProcessResult r =
      run({"--headless-ticks", "--exit-after-ticks=600", "--ch-stage=0", "--seed=5", "--tick-trace"});
  ASSERT_EQ(r.exit_code, 0) << tail(r.err);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
  EXPECT_NE(r.err.find("qstl: net: session start seed=5 start=challenge"), std::string::npos) << tail(r.err);
  EXPECT_NE(r.err.find("qstl: net: session end ticks=600 "), std::string::npos) << tail(r.err);
  // The challenge's enemy heap, with no manager: the floor names no enemy.
  EXPECT_NE(r.out.find("\nenemy heap 1536000 managers 0\n"), std::string::npos) << tail(r.out);

  // One digest a world tick from the floor's first frame on.
  const std::vector<std::string> lines = worldLines(r.out);
  ASSERT_GE(lines.size(), 500u) << tail(r.out);
  int previous = 0;
  for (const std::string& line : lines) {
    unsigned tick = 0;
    int frame = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "world tick %u frame %d", &tick, &frame), 2) << line;
    EXPECT_EQ(frame, previous + 1) << line;
    previous = frame;
  }
  // The stage's one floor is its last: its geyser stands closed (state 3)
  // and not alive until the key.
  for (const std::string& line : {lines.front(), lines.back()}) {
    const std::vector<DigestItem> items = digestItems(line);
    ASSERT_EQ(items.size(), 1u) << line;
    EXPECT_EQ(items[0].type, 1036) << line;
    EXPECT_EQ(items[0].state, 3) << line;
    EXPECT_EQ(items[0].alive, 0) << line;
    EXPECT_EQ(items[0].counter, 0) << "not open: " << line;
  }
}

// The obstacle stage: gates between the first floor's rooms, its exit
// hole under a barrel, the geyser on the last floor.
class ChallengeObstacleRun : public test_support::GameRunTest {
 protected:
  ChallengeObstacleRun() : GameRunTest("challenge-obstacles-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    for (auto& [path, bytes] : test_support::game_boot_files_with(test_support::challenge_obstacle_files())) {
      builder.add_file(path, std::move(bytes));
    }
    disc_ = (scratch_ / "obstacles.iso").string();
    test_support::write_file(disc_, builder.build());
    // For scripts/check-tick-trace: TRACE_DISC=<challenge-obstacles.iso> ... --ch-stage=0.
    std::filesystem::copy_file(disc_, test_support::artifact_path("challenge-obstacles.iso"),
                               std::filesystem::copy_options::overwrite_existing);
  }
};

// The first floor's obstacles stand untouched for the whole run (nothing
// works on them): the gates of life 300 (the cave information's) at stage
// 0, waiting, alive and unshaken; the barrel of the built-in life 100; the
// exit hole closed (state 2) and not alive, as in every challenge until the
// key, and blocked by the barrel over it. Two processes print the same
// digests.
TEST_F(ChallengeObstacleRun, TheFirstFloorsGatesBarrelAndHiddenHoleAreInEveryDigestAlikeInTwoRuns) {
  auto play = [this] {
    const ProcessResult r =
        run({"--headless-ticks", "--exit-after-ticks=300", "--ch-stage=0", "--seed=5", "--tick-trace"});
    EXPECT_EQ(r.exit_code, 0) << tail(r.err);
    EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
    return worldLines(r.out);
  };
  const std::vector<std::string> lines = play();
  ASSERT_GE(lines.size(), 250u);
  const std::vector<DigestItem> first = digestItems(lines.front());
  std::map<int, int> kinds;
  for (const DigestItem& item : first) ++kinds[item.type];
  EXPECT_GE(kinds[1028], 1) << lines.front();
  EXPECT_LE(kinds[1028], 2) << lines.front();
  EXPECT_EQ(kinds[1040], 1) << lines.front();
  EXPECT_EQ(kinds[1029], 1) << lines.front();
  EXPECT_EQ(kinds.size(), 3u) << lines.front();
  for (const DigestItem& item : first) {
    SCOPED_TRACE(item.type);
    switch (item.type) {
      case 1028:
        EXPECT_EQ(item.life, 0x43960000u);  // 300.0
        EXPECT_EQ(item.stage, 0);
        EXPECT_EQ(item.state, 0);
        EXPECT_EQ(item.alive, 1);
        EXPECT_EQ(item.counter, 0);
        break;
      case 1040:
        EXPECT_EQ(item.life, 0x42c80000u);  // 100.0
        EXPECT_EQ(item.alive, 1);
        break;
      case 1029:
        EXPECT_EQ(item.state, 2);
        EXPECT_EQ(item.alive, 0);
        EXPECT_EQ(item.counter, 1) << "the barrel blocks the hole";
        break;
      default: break;
    }
  }
  for (const std::string& line : lines) ASSERT_EQ(itemsField(line), itemsField(lines.front())) << line;
  EXPECT_EQ(play(), lines);
}

// The course with its key (the item list's "key", placed in the item cap
// below the middle room) and the screens a run shows: the challenge HUD,
// the ready-go, the escape menu's prompt and the result.
class ChallengeKeyRun : public test_support::GameRunTest {
 protected:
  ChallengeKeyRun() : GameRunTest("challenge-key-e2e") {}
  // With the geyser's appear scene on the disc: a second of frames whose
  // command 100 reaches the geyser (its "*target" actor).
  virtual bool appearScene() const { return false; }
  // The key's money (none: the key is worth nothing).
  virtual int keyMoney() const { return 0; }
  void SetUp() override {
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    auto files = test_support::challenge_key_files(keyMoney());
    for (auto& file : test_support::title_screen_disc_files()) files.push_back(std::move(file));
    for (auto& file : test_support::challenge_files()) files.push_back(std::move(file));
    files.emplace_back("/new_screen/eng/res_challenge_1p.szs", test_support::hud_archive());
    if (appearScene()) {
      const std::string demos =
          "1\nv0.5 { demo_name appear_fountain folder g30_appear_fountain end } 1 0 0 0 0 1 0 3 0 nomap\n";
      files.emplace_back("/user/Jossi/movie/demos.txt", std::vector<uint8_t>(demos.begin(), demos.end()));
      test_support::StbSequence geyser;
      geyser.wait(2).paragraphs({test_support::stb_command_word(58, 25, 100)}).wait(10).end();
      test_support::StbSequence control;
      control.wait(30).end();
      files.emplace_back("/user/Jossi/movie/g30_appear_fountain/demo.szs",
                         test_support::RarcWriter("demo")
                             .add("demo.stb", test_support::write_stb({test_support::stb_control(control),
                                                                       test_support::stb_object("QACT", "*target", geyser)}))
                             .build());
      // A scene's message window.
      for (auto& file : message_test::movieWindowFiles()) files.push_back(std::move(file));
    }
    for (auto& [path, bytes] : test_support::game_boot_files_with(files)) builder.add_file(path, std::move(bytes));
    writeDisc(builder);
  }

  // Captain 0's pad from tick `from` on: buttons and the stick (x right,
  // y up; the camera looks along +z, so x = 100 walks towards -x).
  struct Step {
    unsigned from;
    std::uint16_t buttons;
    std::int8_t x, y;
  };
  static constexpr std::uint16_t kA = 0x0100, kB = 0x0200;
  static constexpr unsigned kTicks = 2550;

  // Seed 7 lays the floor out so: the captains and the pod in the east
  // room (the pod at 935, 340), the key in the item cap south of the
  // middle room (595, 85), the geyser in the north room (340, 605). After
  // the ready-go the captain turns to his fourth bud and whistles all four
  // into his squad, walks west into the middle room and south to the cap's
  // door and throws the four at the key; they carry it to the pod while he
  // walks back with the second captain following him, and join him again
  // once it is in. Once the geyser stands (after its scene, when
  // the disc holds one) he whistles, walks west and north into the
  // geyser's room and throws them at it; they beat it down, it erupts, he
  // walks the last 60 units or so into it, A asks the escape menu and A answers yes.
  static std::vector<Step> script() {
    std::vector<Step> steps = {
        {130, 0, -80, -100}, {136, kB, 0, 0},  {180, 0, 0, 0},     {190, 0, 100, 0},   {257, 0, 0, 0},
        {262, 0, 0, -100},   {292, 0, 0, 0},   {400, 0, 0, 100},   {430, 0, 0, 0},     {435, 0, -100, 0},
        {493, 0, 0, 0},      {800, kB, 0, 0},  {860, 0, 0, 0},     {864, 0, 100, 0},   {960, 0, 0, 0},
        {965, 0, 0, 100},    {1007, 0, 0, 0},  {1010, 0, 85, 50},  {1013, 0, 0, 0},    {2243, 0, 80, 60},
        {2254, 0, 0, 0},
    };
    // The throws, and the menu's two presses: each A held for three ticks.
    for (unsigned at : {300u, 325u, 350u, 375u, 1020u, 1045u, 1070u, 1095u, 2260u, 2310u}) {
      steps.push_back({at, kA, 0, 0});
      steps.push_back({at + 3, 0, 0, 0});
    }
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.from < b.from; });
    return steps;
  }
  static std::vector<std::uint8_t> padScript(unsigned ticks = kTicks) {
    test_support::ReplayLogBuilder b = test_support::challenge_script_builder();
    const std::vector<Step> steps = script();
    for (unsigned t = 0; t < ticks; ++t) {
      std::array<std::uint8_t, 48> record{};
      for (const Step& step : steps) {
        if (step.from > t) break;
        record[0] = static_cast<std::uint8_t>(step.buttons);
        record[1] = static_cast<std::uint8_t>(step.buttons >> 8);
        record[2] = static_cast<std::uint8_t>(step.x);
        record[3] = static_cast<std::uint8_t>(step.y);
      }
      b.add_record(record);
    }
    return b.build();
  }
  void playThrough(const char* discArtifact, const char* padsArtifact, const char* golden);
};

// What a tick shows: the 2D scene and the challenge's state (from the
// "tick" line), and of its world line (when the floor runs) the squad's
// and the key workers' counts, the key and the geyser.
struct KeyTick {
  unsigned tick = 0;
  int scene = -1;
  int state = -1;
  bool world = false;
  std::map<int, int> work;
  bool key = false;
  int keyCarriers = 0;
  DigestItem geyser;
  float geyserLife = 0.0f;
};

std::vector<KeyTick> keyTicks(const std::string& out) {
  std::vector<KeyTick> ticks;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    unsigned tick = 0;
    if (std::sscanf(line.c_str(), "tick %u", &tick) == 1) {
      if (ticks.empty() || ticks.back().tick != tick) ticks.push_back(KeyTick{});
      KeyTick& t = ticks.back();
      t.tick = tick;
      const std::size_t scene = line.find(" 2d ");
      if (scene != std::string::npos) std::sscanf(line.c_str() + scene, " 2d %d", &t.scene);
      const std::size_t state = line.find(" two ");
      if (state != std::string::npos) std::sscanf(line.c_str() + state, " two %d", &t.state);
      continue;
    }
    if (std::sscanf(line.c_str(), "world tick %u", &tick) != 1 || ticks.empty() || ticks.back().tick != tick) continue;
    KeyTick& t = ticks.back();
    t.world = true;
    const std::size_t work = line.find(" work");
    if (work != std::string::npos) {
      std::istringstream in(line.substr(work + 5));
      for (std::string item; in >> item;) {
        int action = 0, count = 0;
        if (std::sscanf(item.c_str(), "%d=%d", &action, &count) != 2) break;
        t.work[action] = count;
      }
    }
    const std::size_t key = line.find(" p4000000/");
    if (key != std::string::npos) {
      unsigned x = 0, y = 0, z = 0;
      int state = 0;
      t.key = std::sscanf(line.c_str() + key, " p4000000/%x/%x/%x/%d/%d", &x, &y, &z, &t.keyCarriers, &state) == 5;
    }
    const std::vector<DigestItem> items = digestItems(line);
    if (items.size() == 1) {
      t.geyser = items[0];
      std::memcpy(&t.geyserLife, &t.geyser.life, sizeof t.geyserLife);
    }
  }
  return ticks;
}

template <typename Match>
const KeyTick* firstTick(const std::vector<KeyTick>& ticks, Match match, unsigned from = 0) {
  for (const KeyTick& t : ticks) {
    if (t.tick >= from && match(t)) return &t;
  }
  return nullptr;
}

// The challenge through its way out: the four blue buds carry the key to
// the pod; the key taken in tells the geyser, which stands alive and
// waiting (life 1000), at once when the disc lacks its appear scene, after
// its rise when the scene's command 100 reaches it; the squad thrown at it
// beats it down to its eruption; the captain steps in, the escape menu (2D
// scene 10016) takes his yes, the escape scene (not on the disc) ends at
// once and the challenge ends through its result (state 4, scene 10040),
// its clock not run out. A second run and the recorded replay trace alike.
void ChallengeKeyRun::playThrough(const char* discArtifact, const char* padsArtifact, const char* golden) {
  const RecordedRun recorded = recordPadRun(padScript(), discArtifact, padsArtifact);
  const ProcessResult& r = recorded.result;
  ASSERT_EQ(r.exit_code, 0) << tail(r.err);
  EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
  EXPECT_EQ(foldedLines(worldLines(r.out)), golden) << "the golden digests";
  const std::vector<KeyTick> ticks = keyTicks(r.out);
  ASSERT_GE(ticks.size(), kTicks - 10) << tail(r.out);

  const KeyTick* floor = firstTick(ticks, [](const KeyTick& t) { return t.world; });
  ASSERT_NE(floor, nullptr) << tail(r.out);
  EXPECT_TRUE(floor->key) << "the key lies on the floor";
  EXPECT_EQ(floor->geyser.type, 1036);
  EXPECT_EQ(floor->geyser.state, 3) << "closed until the key";
  EXPECT_EQ(floor->geyser.alive, 0);
  const KeyTick* squad = firstTick(ticks, [](const KeyTick& t) { return t.work.count(0) != 0 && t.work.at(0) == 4; });
  ASSERT_NE(squad, nullptr) << "the whistle gathered the four";
  const KeyTick* carried = firstTick(ticks, [](const KeyTick& t) { return t.keyCarriers == 4; }, squad->tick);
  ASSERT_NE(carried, nullptr) << "four never carried the key";
  const KeyTick* home = firstTick(ticks, [](const KeyTick& t) { return t.world && !t.key; }, carried->tick);
  ASSERT_NE(home, nullptr) << "the key was never taken in";
  for (const KeyTick& t : ticks) {
    if (!t.world || t.tick >= home->tick) continue;
    EXPECT_EQ(t.geyser.state, 3) << "closed before the key, tick " << t.tick;
  }
  // Taken in (the pod's suck of a second and a half or so) the key tells
  // the geyser.
  const KeyTick* told = firstTick(ticks, [](const KeyTick& t) { return t.world && t.geyser.state != 3; }, home->tick);
  ASSERT_NE(told, nullptr) << "the geyser never appeared";
  EXPECT_LE(told->tick, home->tick + 90);
  EXPECT_EQ(told->geyser.state, appearScene() ? 2 : 0) << "rising after the scene's command, else at once waiting";
  EXPECT_EQ(told->geyser.alive, 1);
  const KeyTick* standing = firstTick(ticks, [](const KeyTick& t) { return t.world && t.geyser.state == 0; }, told->tick);
  ASSERT_NE(standing, nullptr) << "the geyser never stood";
  if (appearScene()) {
    // The rise of 1.2 s runs once the scene is over.
    EXPECT_GE(standing->tick, told->tick + 36);
    EXPECT_LE(standing->tick, told->tick + 90);
  }
  EXPECT_EQ(standing->geyser.alive, 1);
  EXPECT_FLOAT_EQ(standing->geyserLife, 1000.0f) << "the built-in life";
  const KeyTick* beaten = firstTick(ticks, [](const KeyTick& t) { return t.work.count(7) != 0 && t.work.at(7) == 4; },
                                    standing->tick);
  ASSERT_NE(beaten, nullptr) << "the squad never worked on the geyser";
  const KeyTick* erupting = firstTick(ticks, [](const KeyTick& t) { return t.world && t.geyser.state == 1; }, beaten->tick);
  ASSERT_NE(erupting, nullptr) << "the geyser never erupted";
  EXPECT_LE(erupting->geyserLife, 0.0f);
  EXPECT_EQ(erupting->geyser.alive, 0);
  EXPECT_EQ(erupting->geyser.counter, 1) << "open";
  EXPECT_LT(erupting->tick, 2243u) << "erupted before the captain steps in";
  float life = 1000.0f;
  for (const KeyTick& t : ticks) {
    if (!t.world || t.tick < standing->tick || t.tick > erupting->tick) continue;
    EXPECT_LE(t.geyserLife, life) << "tick " << t.tick;
    life = t.geyserLife;
  }
  const KeyTick* menu = firstTick(ticks, [](const KeyTick& t) { return t.scene == 10016; }, erupting->tick);
  ASSERT_NE(menu, nullptr) << "the escape menu never opened";
  EXPECT_GE(menu->tick, 2260u) << "only the captain's A opens it";
  const KeyTick* result = firstTick(ticks, [](const KeyTick& t) { return t.state == 4; }, menu->tick);
  ASSERT_NE(result, nullptr) << "the challenge never reached its result";
  EXPECT_FALSE(result->world) << "the floor is left";
  EXPECT_EQ(ticks.back().state, 4);
  EXPECT_EQ(ticks.back().scene, 10040) << "the challenge's result screen";
  // The floor's last digest: the clock still runs (no time-up).
  const std::vector<std::string> lines = worldLines(r.out);
  ASSERT_FALSE(lines.empty());
  unsigned clock = 0;
  const std::size_t ch = lines.back().find(" ch ");
  ASSERT_NE(ch, std::string::npos);
  int state = 0, floorIndex = 0;
  ASSERT_EQ(std::sscanf(lines.back().c_str() + ch, " ch %d %d %x", &state, &floorIndex, &clock), 3);
  float left = 0.0f;
  std::memcpy(&left, &clock, sizeof left);
  EXPECT_GT(left, 0.0f);

  expectAlikeAgainAndInReplay(recorded, lines);
}

TEST_F(ChallengeKeyRun, TheBudsCarryTheKeyHomeBeatTheGeyserDownAndTheCaptainEscapesToTheResultAlikeInTwoRuns) {
  // Self-generated: the run's digests as this simulation first gave them.
  playThrough("challenge-key.iso", "challenge-key-pads.qsnl", "e78ef32800c6d8c1 x2316");
}

class ChallengeKeySceneRun : public ChallengeKeyRun {
 protected:
  bool appearScene() const override { return true; }
};

TEST_F(ChallengeKeySceneRun, WithItsAppearSceneTheGeyserRisesAndTheRunGoesOnToTheResultAlike) {
  // Self-generated: the run's digests as this simulation first gave them.
  playThrough("challenge-key-scene.iso", "challenge-key-scene-pads.qsnl", "95f16fcc721d339c x2316");
}

// The same course with a key worth 20: the four buds carry it to the pod
// as above, and the pod's taking it in (no cut scene plays) shows its money
// once, 80 above the pod (seed 7 stands it at 935, 340 in the east room).
// The run ends once the key is in. The tick trace's "money tick T VALUE at
// X Y Z shown S" line tells the pop-up; the digests have a golden, and the
// digests and the money lines are the same in a second run and in the
// replay of the recorded run.
class ChallengeMoneyKeyRun : public ChallengeKeyRun {
 protected:
  static constexpr unsigned kMoneyTicks = 780;
  int keyMoney() const override { return 20; }
  static std::vector<std::string> moneyLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("money tick ", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(ChallengeMoneyKeyRun, TheKeyCarriedIntoThePodShowsItsMoneyAboveThePodAlikeInTwoRunsAndTheReplay) {
  const RecordedRun recorded = recordPadRun(padScript(kMoneyTicks), "challenge-money.iso", "challenge-money-pads.qsnl");
  const ProcessResult& r = recorded.result;
  ASSERT_EQ(r.exit_code, 0) << tail(r.err);
  EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
  const std::vector<KeyTick> ticks = keyTicks(r.out);
  ASSERT_GE(ticks.size(), kMoneyTicks - 10) << tail(r.out);
  const KeyTick* carried = firstTick(ticks, [](const KeyTick& t) { return t.keyCarriers == 4; });
  ASSERT_NE(carried, nullptr) << "four never carried the key";
  const KeyTick* home = firstTick(ticks, [](const KeyTick& t) { return t.world && !t.key; }, carried->tick);
  ASSERT_NE(home, nullptr) << "the key was never taken in";
  // One pop-up, of the key's 20, as the pod takes it in (after its suck).
  const std::vector<std::string> money = moneyLines(r.out);
  ASSERT_EQ(money.size(), 1u) << tail(r.out);
  unsigned shown = 0;
  ASSERT_EQ(std::sscanf(money[0].c_str(), "money tick %u", &shown), 1);
  EXPECT_GE(shown, home->tick) << "shown once the key has gone in";
  EXPECT_EQ(money[0], "money tick " + std::to_string(shown) + " 20 at 935.0 80.0 340.0 shown 1");
  // Self-generated: the run's digests as this simulation first gave them.
  const std::vector<std::string> lines = worldLines(r.out);
  EXPECT_EQ(foldedLines(lines), "106c3d253da4069d x776") << "the golden digests";
  for (const std::string& log : {recorded.pads, recorded.record}) {
    const ProcessResult again = run({"--headless-ticks", "--replay=" + log, "--tick-trace"});
    ASSERT_EQ(again.exit_code, 0) << tail(again.err);
    EXPECT_EQ(worldLines(again.out), lines) << log;
    EXPECT_EQ(moneyLines(again.out), money) << log;
  }
}

}  // namespace
