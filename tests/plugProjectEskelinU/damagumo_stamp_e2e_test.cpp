// The long-legged walkers' stamp through the real program: on the
// synthetic boot disc with the families' files, a versus stage whose cave
// info puts the Damagumo (or the BigFoot) alone on the fixed spots, which
// lie by the captains' starts, lets the cave generator place it on the
// generated floor. On this disc the walker stands as a spider does: its
// body high over the floor between four long legs whose feet rest a
// hundred units out, each foot a part of its body that presses what stands
// under it while the foot comes down, and the body's bounding part takes
// the feet in. Captain 0 stands at his start with his squad while the
// walker drops by him and walks among them. On a disc whose spider is
// frail (a tenth of its life, never healing) and whose body and feet take
// the tufflets thrown at it, he throws them at it and their blows kill it;
// it leaves nothing behind. The world digest carries the enemies' states,
// the tufflets, the captains' life and state and the pellets: every digest
// line is the same in two runs and in the replay of a recorded run, and
// the same as the golden.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/frail_family_disc.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "support/throw_script.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;

// One floor of six rooms with the family `folder` (the Damagumo, 56, or
// the BigFoot, 69) on the fixed spots (type 6, weight 1 a member).
std::string walkerCaveInfo(const std::string& folder) {
  return "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 4\r\n{f005} 4 6\r\n"
         "{f008} -1 units.txt\r\n{_eof}\r\n1\r\n" +
         folder + " 1 6\r\n0\r\n0\r\n";
}

// The spider's parts: a bounding part over the whole spider, around its
// root a little over the floor, reaching past the feet; under it the body
// and the four feet (front right, front left, rear right, rear left, on the
// foot joints 6, 9, 12 and 15) that stamp.
constexpr const char* kSpiderColl =
    "5 180.0 root ____ 0.0 40.0 0.0 0 0\n0 40.0 body ____ 0.0 0.0 0.0 1 0\n"
    "0 20.0 rhsp ____ 0.0 0.0 0.0 6 0\n0 20.0 lhsp ____ 0.0 0.0 0.0 9 0\n"
    "0 20.0 rfsp ____ 0.0 0.0 0.0 12 0\n0 20.0 lfsp ____ 0.0 0.0 0.0 15 0\n";

// The walker's model: the body ("kosi") 80 over the root, each leg's hip
// beside it, the knee above and out, the foot on the floor 70 out along
// both axes (the right side at -x, the front at +z); its one material
// `material`.
std::vector<std::uint8_t> walkerModel(const char* material) {
  test_support::Q3DModelWriter model;
  model.joint_names = {"root",      "kosi",      "tama1",     "tama2",     "rhand1jnt", "rhand2jnt",
                       "rhand3jnt", "lhand1jnt", "lhand2jnt", "lhand3jnt", "rfoot1jnt", "rfoot2jnt",
                       "rfoot3jnt", "lfoot1jnt", "lfoot2jnt", "lfoot3jnt"};
  model.joints = static_cast<std::uint16_t>(model.joint_names.size());
  std::vector<std::array<float, 3>> joints = {{0.0f, 0.0f, 0.0f}, {0.0f, 80.0f, 0.0f}, {10.0f, 90.0f, 0.0f},
                                              {-10.0f, 90.0f, 0.0f}};
  for (const auto& [sx, sz] : {std::array<float, 2>{-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}}) {
    joints.push_back({20.0f * sx, 80.0f, 20.0f * sz});
    joints.push_back({50.0f * sx, 110.0f, 50.0f * sz});
    joints.push_back({70.0f * sx, 0.0f, 70.0f * sz});
  }
  model.joint_translations = joints;
  model.material_names = {material};
  return test_support::RarcWriter("model").add("enemy.bmd", model.build()).build();
}

// The families' disc with the walker `folder` alone on the floor, with
// the model above (its material `material`) and parts above (or `coll`
// when given), and with `parms` as its block of the family table when
// given.
test_support::DiscImageBuilder walkerDisc(const char* folder, const char* material, const char* coll = kSpiderColl,
                                          const char* parms = nullptr) {
  std::vector<std::pair<std::string_view, std::string_view>> blocks;
  if (parms != nullptr) blocks.emplace_back(folder, parms);
  auto files = test_support::enemy_family_files_with(blocks, {{folder, coll}});
  const std::string model = std::string("/enemy/data/") + folder + "/model.szs";
  for (auto& [path, bytes] : files) {
    if (path == model) bytes = walkerModel(material);
  }
  return test_support::enemy_family_disc_builder(walkerCaveInfo(folder), std::move(files));
}

// The spider's disc.
test_support::DiscImageBuilder spiderDisc(const char* coll = kSpiderColl, const char* parms = nullptr) {
  return walkerDisc("Damagumo", "dama_body", coll, parms);
}

// Captain `index`'s place over the ground on a world line.
std::array<float, 2> captainPlace(const std::string& line, int index) {
  const std::size_t at = line.find(" navi " + std::to_string(index) + " ");
  std::uint32_t bits[2] = {0, 0};
  if (at != std::string::npos) std::sscanf(line.c_str() + at + 8, "%x %*x %x", &bits[0], &bits[1]);
  std::array<float, 2> place{};
  std::memcpy(&place[0], &bits[0], sizeof(float));
  std::memcpy(&place[1], &bits[1], sizeof(float));
  return place;
}

class DamagumoStampRun : public test_support::GameRunTest {
 protected:
  DamagumoStampRun() : GameRunTest("damagumo-stamp-e2e") {}
  void SetUp() override {}
};

// The captain's states on the world line.
constexpr int kWalk = 0;
constexpr int kPressed = 14;

// Seed 911 lays the floor out with the spider 280 to the +z side of
// captain 0's start. He stands while his start tufflets join him, walks his squad
// towards it (the stick full down from tick 40 to 120) and stands: within
// 100 of him the spider drops by him and walks among his squad.
TEST_F(DamagumoStampRun, TheSpidersFeetPressTheCaptainAndCrushHisTuffletsAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = spiderDisc();
  writeDisc(builder);
  const RecordedRun recording = recordPadRun(test_support::throw_script(911, 560, {{80, 0, 100}}),
                                             "damagumo-stamp-911.iso", "damagumo-stamp-pads-911.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  ASSERT_GE(lines.size(), 550u);

  // Hidden from the first world tick; it drops as captain 0 comes, and
  // then waits and walks in turn.
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 1 ", 0), 0u) << first;
  EXPECT_EQ(test_support::foe_state_trace(foes, "56:0"),
            (std::vector<std::string>{"stay", "land", "wait", "walk", "wait", "walk"}));

  // While it walks, a foot coming down on captain 0 presses him (pressed,
  // state 14) at tick 284 and takes 10 of his life; the foot is over a
  // hundred from the spider's body, where its legs reach. He gets up and
  // walks again.
  std::vector<int> states;
  for (const std::string& line : lines) {
    const int state = test_support::captain_on(line, 0).state;
    if (states.empty() || states.back() != state) states.push_back(state);
  }
  EXPECT_EQ(states, (std::vector<int>{kWalk, kPressed, kWalk}));
  const std::string* pressed = nullptr;
  for (const std::string& line : lines) {
    if (test_support::captain_on(line, 0).state == kPressed) {
      pressed = &line;
      break;
    }
  }
  ASSERT_NE(pressed, nullptr);
  EXPECT_EQ(test_support::trace_tick(*pressed), 284u);
  EXPECT_EQ(test_support::captain_on(lines.front(), 0).life, "42c80000");
  EXPECT_EQ(test_support::captain_on(*pressed, 0).life, "42b40000");
  test_support::FoeOn spider;
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 284), "56:0", &spider));
  EXPECT_EQ(spider.state, "walk");
  const std::array<float, 2> at = captainPlace(*pressed, 0);
  const float dx = at[0] - static_cast<float>(spider.x);
  const float dz = at[1] - static_cast<float>(spider.z);
  EXPECT_GT(dx * dx + dz * dz, 100.0f * 100.0f) << "pressed under a foot, not the body";

  // In the same walk its feet press two of his tufflets flat (one at tick
  // 287, the second at 289; the "press tick" line counts them), who lie
  // flat and die at ticks 333 and 335 while the spider waits; nothing else on the floor kills a tufflet. Captain 1, far
  // off, stands unhurt; the spider itself takes no damage.
  std::vector<std::pair<unsigned, int>> flattened;
  int flat = 0;
  for (const std::string& line : test_support::trace_lines(recorded.out, "press tick ")) {
    int count = 0;
    std::sscanf(line.c_str(), "press tick %*u tuffs %d", &count);
    if (count > flat) {
      flattened.emplace_back(test_support::trace_tick(line), count);
      ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, test_support::trace_tick(line)), "56:0",
                                       &spider));
      EXPECT_EQ(spider.state, "walk") << line;
    }
    flat = count;
  }
  EXPECT_EQ(flattened, (std::vector<std::pair<unsigned, int>>{{287, 1}, {289, 2}}));
  std::vector<unsigned> crushed;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    for (int d = test_support::trace_deaths(lines[i - 1]); d < test_support::trace_deaths(lines[i]); ++d) {
      crushed.push_back(test_support::trace_tick(lines[i]));
    }
  }
  EXPECT_EQ(crushed, (std::vector<unsigned>{333, 335}));
  EXPECT_EQ(test_support::trace_tuffs(lines.front()) - test_support::trace_tuffs(lines.back()), 2);
  for (const std::string& line : lines) {
    ASSERT_EQ(test_support::captain_on(line, 1).state, kWalk) << line;
  }
  EXPECT_EQ(test_support::foe_on(foes.back(), "56:0", &spider) ? spider.life : -1, 400);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "c57ffbe8a29745ef x556") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// Seed 911 again, on the same floor with the BigFoot (69) where the spider
// stood, standing on the spider's legs with the spider's parts (the
// families' disc's BigFoot otherwise: its life 400, landing within 100):
// captain 0 walks his squad towards it as in the spider's run, a little
// further (the stick full down from tick 40 to 124), and stands.
TEST_F(DamagumoStampRun, TheBigFootsFeetComingDownCrushTheTuffletsAndPressTheCaptainAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = walkerDisc("BigFoot", "ooashi_body");
  writeDisc(builder);
  const RecordedRun recording = recordPadRun(test_support::throw_script(911, 690, {{84, 0, 100}}),
                                             "bigfoot-stamp-911.iso", "bigfoot-stamp-pads-911.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  ASSERT_GE(lines.size(), 680u);

  // It drops as captain 0 comes (land at 81), waits its five seconds and
  // the rest of its motion (wait, 101 to 260) and walks (from 261) until
  // its walk time is up, and waits again (607).
  EXPECT_EQ(test_support::foe_state_trace(foes, "69:0"),
            (std::vector<std::string>{"stay", "land", "wait", "walk", "wait"}));
  test_support::FoeOn bigFoot;
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 260), "69:0", &bigFoot));
  EXPECT_EQ(bigFoot.state, "wait");
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 261), "69:0", &bigFoot));
  EXPECT_EQ(bigFoot.state, "walk");

  // While it walks its feet come down on one of his tufflets at 380, on
  // captain 0 at 381 and on two more at 382 and 384 (the "press tick" line
  // counts the tufflets lying flat); each press comes while it walks.
  std::vector<std::pair<unsigned, int>> flattened;
  int flat = 0;
  for (const std::string& line : test_support::trace_lines(recorded.out, "press tick ")) {
    int count = 0;
    std::sscanf(line.c_str(), "press tick %*u tuffs %d", &count);
    if (count > flat) {
      flattened.emplace_back(test_support::trace_tick(line), count);
      ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, test_support::trace_tick(line)), "69:0",
                                       &bigFoot));
      EXPECT_EQ(bigFoot.state, "walk") << line;
    }
    flat = count;
  }
  EXPECT_EQ(flattened, (std::vector<std::pair<unsigned, int>>{{380, 1}, {382, 2}, {384, 3}}));
  // The pressed tufflets lie flat and die at 426, 428 and 430; nothing
  // else on the floor kills a tufflet.
  std::vector<unsigned> crushed;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    for (int d = test_support::trace_deaths(lines[i - 1]); d < test_support::trace_deaths(lines[i]); ++d) {
      crushed.push_back(test_support::trace_tick(lines[i]));
    }
  }
  EXPECT_EQ(crushed, (std::vector<unsigned>{426, 428, 430}));
  EXPECT_EQ(test_support::trace_tuffs(lines.front()) - test_support::trace_tuffs(lines.back()), 3);

  // The captain is pressed (state 14) at 381 and loses 10 of his life,
  // under a foot over a hundred from its body; he gets up and walks again.
  std::vector<int> states;
  const std::string* pressed = nullptr;
  for (const std::string& line : lines) {
    const int state = test_support::captain_on(line, 0).state;
    if (states.empty() || states.back() != state) states.push_back(state);
    if (state == kPressed && pressed == nullptr) pressed = &line;
  }
  EXPECT_EQ(states, (std::vector<int>{kWalk, kPressed, kWalk}));
  ASSERT_NE(pressed, nullptr);
  EXPECT_EQ(test_support::trace_tick(*pressed), 381u);
  EXPECT_EQ(test_support::captain_on(lines.front(), 0).life, "42c80000");
  EXPECT_EQ(test_support::captain_on(*pressed, 0).life, "42b40000");
  EXPECT_EQ(test_support::captain_on(lines.back(), 0).life, "42b40000");
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 381), "69:0", &bigFoot));
  const std::array<float, 2> at = captainPlace(*pressed, 0);
  const float dx = at[0] - static_cast<float>(bigFoot.x);
  const float dz = at[1] - static_cast<float>(bigFoot.z);
  EXPECT_GT(dx * dx + dz * dz, 100.0f * 100.0f) << "pressed under a foot, not the body";
  // Captain 1, far off, stands unhurt; the BigFoot takes no damage.
  for (const std::string& line : lines) {
    ASSERT_EQ(test_support::captain_on(line, 1).state, kWalk) << line;
  }
  EXPECT_EQ(test_support::foe_on(foes.back(), "69:0", &bigFoot) ? bigFoot.life : -1, 400);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "dd25c5433e881479 x686") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

// The spider's parts as above with its body and its feet parts the
// tufflets thrown at it cling to.
constexpr const char* kStickySpiderColl =
    "5 180.0 root ____ 0.0 40.0 0.0 0 0\n0 40.0 body s___ 0.0 0.0 0.0 1 0\n"
    "0 20.0 rhsp s___ 0.0 0.0 0.0 6 0\n0 20.0 lhsp s___ 0.0 0.0 0.0 9 0\n"
    "0 20.0 rfsp s___ 0.0 0.0 0.0 12 0\n0 20.0 lfsp s___ 0.0 0.0 0.0 15 0\n";
// Its block of the family table with a life (fp00) of 40, not 400, that
// does not heal (fp31 0, 1% a frame by default), landing within 100 as on
// the families' disc.
constexpr const char* kFrailSpiderParms = "_eof\nfp00 4 40.0\nfp11 4 100.0\nfp31 4 0.0\n_eof\n_eof\n";

// Seed 911 again on a disc with the frail spider that tufflets cling to:
// captain 0 walks his squad towards it as in the stamp run and then throws
// every 20 ticks.
TEST_F(DamagumoStampRun, TuffletsClingingToTheSpiderKillItAndItLeavesNothingAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = spiderDisc(kStickySpiderColl, kFrailSpiderParms);
  writeDisc(builder);
  const RecordedRun recording = recordPadRun(test_support::throw_script(911, 500, {{80, 0, 100}, {400, 0, 0, 20}}),
                                             "damagumo-dies-911.iso", "damagumo-dies-pads-911.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> hurts = test_support::trace_lines(recorded.out, "hurt tick ");
  const std::vector<std::string> stuck = test_support::trace_lines(recorded.out, "cling tick ");
  ASSERT_GE(lines.size(), 490u);

  // It drops as captain 0 comes, waits and walks; the tufflets he throws
  // cling to it from tick 277 and strike it (a tufflet's 15: 25 left at
  // 299, 10 at 395). Nothing heals it; four clinging, the strikes take it
  // to 0 at 445 while it walks, and it dies there and then (dead at 446),
  // in mid-step.
  EXPECT_EQ(test_support::foe_state_trace(foes, "56:0"),
            (std::vector<std::string>{"stay", "land", "wait", "walk", "dead"}));
  const std::vector<std::pair<unsigned, int>> lives = test_support::hurt_lives(hurts, "56:0");
  EXPECT_EQ(lives, (std::vector<std::pair<unsigned, int>>{{299, 25}, {395, 10}, {445, 0}}));
  for (const auto& [tick, life] : lives) {
    EXPECT_NE(test_support::trace_line_at(stuck, tick).find(" 56:0/"), std::string::npos) << "tick " << tick;
  }
  EXPECT_EQ(test_support::trace_line_at(stuck, 276), "");
  EXPECT_EQ(test_support::trace_line_at(stuck, 445), "cling tick 445 56:0/4");
  test_support::FoeOn spider;
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 445), "56:0", &spider));
  EXPECT_EQ(spider.state, "walk");
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 446), "56:0", &spider));
  EXPECT_EQ(spider.state, "dead");

  // Its death motion ends at 456 and it is gone from the floor, no enemy
  // left there (with no butterflies on the disc, no swarm comes out). It
  // leaves no carcass and drops nothing (no treasure on this floor: the
  // floor's seven pellets stay seven).
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    const std::string enemies = test_support::trace_enemies(line);
    EXPECT_EQ(enemies.empty(), tick >= 456) << line;
    if (!enemies.empty()) {
      EXPECT_EQ(enemies.rfind(" enemies 1 ", 0), 0u) << line;
    }
    float x = 0.0f;
    float z = 0.0f;
    EXPECT_FALSE(test_support::carcass_at(line, &x, &z)) << line;
    int pellets = -1;
    test_support::read_trace_field(line, " pellets ", &pellets);
    EXPECT_EQ(pellets, 7) << line;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "d0b10602796e32d5 x496") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
