// The captain's squad at the course's obstacles on a story day of the real
// program (StoryDayRun.h): ten wild blue leaf tufflets placed by the
// course's generator file beside captain 0 and one obstacle ahead of him.
// On the story's first day his whistle calls the generated ones into his
// squad, the stick walks him toward the obstacle and each A throws one at
// it, where it takes the obstacle as its work: together they build a
// bridge stage by stage to its end, break a barrel, which is taken away,
// and bring an obstacle rock down stage by stage to flat, which grows
// back a stage a minute later; a Tobi or an Armor beside a one-stage
// bridge the squad has built eats the stage away once the squad is gone.
// Each run traces alike in two processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plugProjectCorwentU/StoryDayRun.h"
#include "support/ground_enemy_disc.h"
#include "support/obstacle_files.h"
#include "support/tick_trace_fields.h"

namespace {

using story_day::DayTick;
using story_day::Files;
using story_day::Presses;

constexpr int kBridgeType = 1037, kRockType = 1033, kBarrelType = 1040;
constexpr int kSquad = 10;
// Brain actions in the work digest: the squad, a rock's or barrel's work,
// a bridge's.
constexpr int kFormation = 0, kBreakWork = 7, kBridgeWork = 10;
// B (the whistle) held half a second from kWhistle, the stick forward over
// [kWalk, kWalk + 45) (he stops 240 ahead), then an A every 25 ticks from
// kFirstThrow, twelve times: each lands 75 to 115 ahead of him.
constexpr unsigned kWhistle = 40, kWalk = 90, kFirstThrow = 160;

// The squad's day with the obstacle `obstacle()` names: the record's
// object text at (-40, 0, z) on the line the captain walks, and the
// kind's files.
class SquadObstacleRun : public story_day::StoryDayRun {
 protected:
  virtual test_support::StoryItemRecord obstacle() const = 0;
  virtual Files obstacleFiles() const = 0;
  Files discFiles() const override {
    Files files = story_day::courseFilesWith(
        test_support::story_item_generators({{0, kSquad, -40.0f, 70.0f}}, {obstacle()}));
    for (auto& file : obstacleFiles()) files.push_back(std::move(file));
    return files;
  }

  // The day for `length` ticks from its start (into `ticks_` from `day_`
  // on), run twice and kept as `name` for the trace check. What every
  // squad run shows: the obstacle of `type` stands from the first world
  // line on, the whistle gathers all ten before the walk, the first blow
  // falls after the first throw, by a thrown tufflet at its `action`, and
  // all ten live to the end.
  void squadDay(unsigned length, int type, int action, const char* name, const char* golden) {
    writeSave(0);
    if (HasFatalFailure()) return;
    Presses presses;
    ASSERT_TRUE(reachTheDay(presses, day_)) << "the saved story's day on the course";
    for (unsigned t = 0; t < 30; t += 3) presses.emplace_back(day_ + kWhistle + t, story_day::kB);
    walk_ = {day_ + kWalk, day_ + kWalk + 45};
    for (unsigned i = 0; i < 12; ++i) presses.emplace_back(day_ + kFirstThrow + 25 * i, story_day::kA);
    const std::vector<DayTick> all = run(presses, day_ + length);
    const std::vector<std::string> trace = trace_;
    EXPECT_EQ(foldedWorld(), golden) << "the golden digests";
    const std::string pads = lastLog_;
    ASSERT_GE(all.size(), day_ + length);
    // The day's ticks, each with its world line.
    for (const DayTick& t : all) {
      if (t.tick >= day_ && t.world) ticks_.push_back(t);
    }
    ASSERT_GE(ticks_.size(), length - 1);
    run(presses, day_ + length);
    EXPECT_EQ(trace_, trace) << "a second run";
    keepForTraceChecks(name, pads);

    const DayTick& placed = ticks_.front();
    ASSERT_NE(placed.item(type), nullptr) << "the generated obstacle";
    EXPECT_EQ(placed.item(type)->alive, 1);
    EXPECT_EQ(placed.item(type)->stage, 0);
    EXPECT_EQ(placed.work, " work 1=10") << "left to themselves";
    const DayTick* gathered = first(ticks_, [](const DayTick& t) { return t.working(kFormation) == kSquad; });
    ASSERT_NE(gathered, nullptr) << "the whistle gathered nobody";
    EXPECT_GT(gathered->tick, day_ + kWhistle);
    EXPECT_LT(gathered->tick, day_ + kWalk);
    const float full = placed.item(type)->life;
    const DayTick* struck =
        first(ticks_, [&](const DayTick& t) { return t.item(type) != nullptr && t.item(type)->life < full; });
    ASSERT_NE(struck, nullptr) << "the obstacle was never struck";
    EXPECT_GT(struck->tick, day_ + kFirstThrow) << "struck before the first throw";
    EXPECT_GT(struck->working(action), 0) << "thrown at it, they take it as their work:" << struck->work;
    for (const DayTick& t : ticks_) {
      EXPECT_EQ(t.tuffs, kSquad) << "tick " << t.tick;
    }
    EXPECT_EQ(ticks_.back().story, story_day::kDayState);
  }

  unsigned day_ = 0;
  std::vector<DayTick> ticks_;
};

// An ordinary bridge (type 0: three stages of 100 life, the parameters'
// default, level) across the captain's way: turned 90 degrees it is built
// along +x from its start at (10, 0, 336), its first front at x = 0, its
// work area from x = -80 to -0 and 105 to either side, where the throws
// land; its later fronts at x = 62.5 and 82.5.
class StorySquadBridgeRun : public SquadObstacleRun {
 protected:
  test_support::StoryItemRecord obstacle() const override {
    return {30.0f, 336.0f, "{item} {0002} {brdg} 0.0 90.0 0.0 {0001} 0"};
  }
  Files obstacleFiles() const override { return test_support::bridge_files(); }
};

TEST_F(StorySquadBridgeRun, TheCaptainThrowsHisSquadAtTheBridgeAndItIsBuiltStageByStageToTheEndAlikeInTwoProcesses) {
  // Self-generated: the run's digests as this simulation first gave them.
  squadDay(700, kBridgeType, kBridgeWork, "story_squad_bridge", "e0dee6fe1a9f885a x1203");
  if (HasFatalFailure()) return;
  auto bridge = [](const DayTick& t) { return t.item(kBridgeType); };
  // The trace's life is the stage's under construction, its counter the
  // pause before the next stage. A stage's life only goes down while no
  // pause runs; the stage goes on one at a time.
  for (std::size_t i = 1; i < ticks_.size(); ++i) {
    const DayTick::Item* was = bridge(ticks_[i - 1]);
    const DayTick::Item* is = bridge(ticks_[i]);
    ASSERT_NE(is, nullptr) << "tick " << ticks_[i].tick;
    if (is->stage == was->stage) {
      EXPECT_LE(is->life, was->life) << "tick " << ticks_[i].tick;
      if (was->counter != 0) {
        EXPECT_EQ(is->life, was->life) << "work during the pause, tick " << ticks_[i].tick;
      }
    } else {
      EXPECT_EQ(is->stage, was->stage + 1) << "tick " << ticks_[i].tick;
    }
    if (is->counter != 0) {
      EXPECT_LE(is->life, 0.0f) << "tick " << ticks_[i].tick;
    }
  }
  // Each stage: the blow that uses its life up starts a pause of 40
  // updates (the bridge's own update of that tick the first), struck on
  // through it for nothing; then the next stage stands with its full life.
  unsigned from = 0;
  for (int stage = 0; stage < 3; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    const DayTick* finished =
        first(ticks_, [&](const DayTick& t) { return bridge(t)->stage == stage && bridge(t)->life <= 0.0f; }, from);
    ASSERT_NE(finished, nullptr) << "the stage was never finished";
    EXPECT_EQ(bridge(*finished)->counter, 39);
    EXPECT_EQ(bridge(*finished)->alive, 1);
    const std::size_t at = finished - ticks_.data();
    ASSERT_LT(at + 39, ticks_.size());
    int struckInPause = 0;
    for (std::size_t k = 1; k < 39; ++k) {
      EXPECT_EQ(bridge(ticks_[at + k])->stage, stage) << "tick " << ticks_[at + k].tick;
      EXPECT_EQ(bridge(ticks_[at + k])->counter, 39 - static_cast<int>(k)) << "tick " << ticks_[at + k].tick;
      struckInPause = std::max(struckInPause, ticks_[at + k].working(kBridgeWork));
    }
    EXPECT_GT(struckInPause, 0) << "nobody at work through the pause";
    const DayTick& next = ticks_[at + 39];
    EXPECT_EQ(bridge(next)->stage, stage + 1) << "tick " << next.tick;
    EXPECT_EQ(bridge(next)->counter, 0);
    if (stage < 2) {
      EXPECT_FLOAT_EQ(bridge(next)->life, 100.0f) << "the next stage's full life";
      EXPECT_EQ(bridge(next)->alive, 1);
    } else {
      EXPECT_EQ(bridge(next)->alive, 0) << "complete, it takes no more work";
    }
    from = next.tick;
  }
  // Complete, the bridge lets its builders go: each joins the squad of the
  // captain within 300.
  const DayTick* done = first(ticks_, [](const DayTick& t) { return t.working(kBridgeWork) == 0; }, from);
  ASSERT_NE(done, nullptr) << "the builders never left the finished bridge";
  EXPECT_LE(done->tick, from + 1);
  const DayTick& last = ticks_.back();
  EXPECT_EQ(bridge(last)->stage, 3);
  EXPECT_EQ(bridge(last)->alive, 0);
  EXPECT_EQ(last.working(kFormation), kSquad) << last.work;
}

// A barrel of 100 life (the parameters' default) 335 ahead, where the
// throws land.
class StorySquadBarrelRun : public SquadObstacleRun {
 protected:
  test_support::StoryItemRecord obstacle() const override {
    return {-40.0f, 335.0f, "{item} {0002} {barl} 0.0 0.0 0.0 {0000}"};
  }
  Files obstacleFiles() const override { return test_support::barrel_files(); }
};

TEST_F(StorySquadBarrelRun, TheCaptainThrowsHisSquadAtTheBarrelAndItBreaksAndIsTakenAwayAlikeInTwoProcesses) {
  // Self-generated: the run's digests as this simulation first gave them.
  squadDay(500, kBarrelType, kBreakWork, "story_squad_barrel", "dcc939ff0f9f3e1e x1003");
  if (HasFatalFailure()) return;
  auto barrel = [](const DayTick& t) { return t.item(kBarrelType); };
  // Struck down to exactly 0 it still stands; the next blow breaks it.
  const DayTick* zero = first(ticks_, [&](const DayTick& t) { return barrel(t) != nullptr && barrel(t)->life == 0.0f; });
  ASSERT_NE(zero, nullptr) << "never at exactly 0";
  EXPECT_EQ(barrel(*zero)->alive, 1);
  EXPECT_EQ(barrel(*zero)->state, 0);
  const DayTick* broken =
      first(ticks_, [&](const DayTick& t) { return barrel(t) != nullptr && barrel(t)->life < 0.0f; }, zero->tick);
  ASSERT_NE(broken, nullptr) << "the barrel never broke";
  for (const DayTick& t : ticks_) {
    if (t.tick >= broken->tick) break;
    ASSERT_NE(barrel(t), nullptr) << "tick " << t.tick;
    EXPECT_EQ(barrel(t)->alive, 1) << "tick " << t.tick;
    EXPECT_EQ(barrel(t)->state, 0) << "tick " << t.tick;
  }
  EXPECT_EQ(barrel(*broken)->state, 2) << "dead";
  EXPECT_EQ(barrel(*broken)->alive, 0);
  // Its breakers leave it the next tick and go back to the squad.
  ASSERT_LT(broken + 1, ticks_.data() + ticks_.size());
  EXPECT_EQ(broken[1].working(kBreakWork), 0) << "its breakers still at work:" << broken[1].work;
  EXPECT_EQ(broken[1].working(kFormation), kSquad) << broken[1].work;
  // Its break animation's event takes it out of its manager's list for
  // good.
  const DayTick* gone = first(ticks_, [&](const DayTick& t) { return barrel(t) == nullptr; }, broken->tick);
  ASSERT_NE(gone, nullptr) << "the broken barrel was never taken away";
  EXPECT_LT(gone->tick, broken->tick + 30);
  for (const DayTick& t : ticks_) {
    if (t.tick > gone->tick) {
      EXPECT_EQ(barrel(t), nullptr) << "back at tick " << t.tick;
    }
  }
}

// An obstacle rock (the parameters' defaults: lives 1500, 1200, 750 and
// 250, a minute to grow back each stage) 335 ahead, where the throws land.
class StorySquadRockRun : public SquadObstacleRun {
 protected:
  test_support::StoryItemRecord obstacle() const override {
    return {-40.0f, 335.0f, "{item} {0002} {rock} 0.0 0.0 0.0 {0000}"};
  }
  Files obstacleFiles() const override { return test_support::rock_files(); }
};

TEST_F(StorySquadRockRun, TheCaptainThrowsHisSquadAtTheRockAndItComesDownStageByStageToFlatAlikeInTwoProcesses) {
  // Self-generated: the run's digests as this simulation first gave them.
  squadDay(2700, kRockType, kBreakWork, "story_squad_rock", "f43bdf056b68063a x3203");
  if (HasFatalFailure()) return;
  auto rock = [](const DayTick& t) { return t.item(kRockType); };
  EXPECT_FLOAT_EQ(rock(ticks_.front())->life, 1500.0f);
  constexpr float kBelow[3] = {1200.0f, 750.0f, 250.0f};
  // Each stage: the blow that takes its life below the next stage's goes
  // down (state 1); blows while it falls wait as pending damage (the life
  // holds); its event makes it the next stage, standing again (state 0).
  unsigned from = 0;
  const DayTick* flat = nullptr;
  for (int stage = 0; stage < 3; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    const DayTick* down = first(ticks_, [&](const DayTick& t) { return rock(t)->state == 1; }, from);
    ASSERT_NE(down, nullptr) << "the rock never went down";
    EXPECT_EQ(rock(*down)->stage, stage);
    EXPECT_LT(rock(*down)->life, kBelow[stage]);
    EXPECT_GE(rock(*(down - 1))->life, kBelow[stage]) << "down only below the next stage's life";
    const DayTick* up = first(ticks_, [&](const DayTick& t) { return rock(t)->state == 0; }, down->tick);
    ASSERT_NE(up, nullptr) << "the rock never stood again";
    for (const DayTick* t = down; t < up; ++t) {
      EXPECT_EQ(rock(*t)->stage, stage) << "tick " << t->tick;
      EXPECT_EQ(rock(*t)->life, rock(*down)->life) << "tick " << t->tick;
    }
    EXPECT_EQ(rock(*up)->stage, stage + 1);
    EXPECT_EQ(rock(*up)->alive, stage < 2 ? 1 : 0);
    from = up->tick;
    flat = up;
  }
  for (std::size_t i = 1; i < ticks_.size() && &ticks_[i] <= flat; ++i) {
    const int step = rock(ticks_[i])->stage - rock(ticks_[i - 1])->stage;
    EXPECT_TRUE(step == 0 || step == 1) << "tick " << ticks_[i].tick;
  }
  // Flat, nothing is left to work on: the squad is whole again.
  const std::size_t at = flat - ticks_.data();
  ASSERT_LT(at + 1, ticks_.size());
  EXPECT_EQ(ticks_[at + 1].working(kFormation), kSquad) << ticks_[at + 1].work;
  // Left flat for a minute of frame time (1800 ticks) it grows back a
  // stage with that stage's life.
  const DayTick* rising = first(ticks_, [&](const DayTick& t) { return rock(t)->state == 2; }, flat->tick);
  ASSERT_NE(rising, nullptr) << "the flat rock never grew back";
  EXPECT_EQ(rising->tick - flat->tick, 1800u);
  EXPECT_EQ(rock(*rising)->stage, 3);
  EXPECT_FLOAT_EQ(rock(*rising)->life, 750.0f);
  for (const DayTick* t = flat; t < rising; ++t) EXPECT_EQ(rock(*t)->stage, 3) << "tick " << t->tick;
  const DayTick& last = ticks_.back();
  EXPECT_EQ(rock(last)->stage, 2);
  EXPECT_EQ(rock(last)->state, 0);
  EXPECT_EQ(rock(last)->alive, 1);
  EXPECT_FLOAT_EQ(rock(last)->life, 750.0f);
}


// A one-stage bridge on the squad's course with a bridge eater of enemy
// type `eater()` 196 from its start (10, 0, 336), within the territory of
// 200 of both kinds: ten wild blue tufflets beside captain 0, the bridge
// ahead of him as above, and the eater at (195, 0, 400), facing +z, past
// the bridge's far end.
class BridgeEaterRun : public story_day::StoryDayRun {
 protected:
  virtual int eater() const = 0;
  Files discFiles() const override {
    Files files = test_support::ground_enemy_course_files(
        {{-40.0f, 70.0f, test_support::wild_tufflets_object(0, kSquad)},
         {30.0f, 336.0f, "{item} {0002} {brdg} 0.0 90.0 0.0 {0001} 0"},
         {195.0f, 400.0f, test_support::teki_object(eater(), 1, "{????}")}});
    for (auto& file : test_support::bridge_files(1)) files.push_back(std::move(file));
    return files;
  }

  // The bridge's token on a world line ("i1037/LIFE/STAGE/STATE/ALIVE/
  // PAUSE"), "" without one.
  static std::string bridgeOn(const std::string& line) {
    const std::size_t at = line.find(" i1037/");
    return at == std::string::npos ? std::string() : line.substr(at + 1, line.find(' ', at + 1) - at - 1);
  }

  // Captain 0 whistles the ten, walks 240 toward the bridge and throws
  // nine of them at it, one every 25 ticks; they build its stage. He
  // whistles them back as it stands and walks them 800 back toward the
  // ship, out of the eater's sight, and stands there. The day's run,
  // recorded into `record_`, with its bridge lines; the pad log and the
  // disc kept as `name`.
  ReplayedDay eatenDay(const char* name) {
    writeSave(0);
    if (HasFatalFailure()) return {};
    story_day::Presses presses;
    unsigned day = 0;
    EXPECT_TRUE(reachTheDay(presses, day)) << "the saved story's day on the course";
    if (HasFailure()) return {};
    for (unsigned t = 0; t < 30; t += 3) presses.emplace_back(day + kWhistle + t, story_day::kB);
    for (unsigned i = 0; i < 9; ++i) presses.emplace_back(day + kFirstThrow + 25 * i, story_day::kA);
    for (unsigned t = 0; t < 30; t += 3) presses.emplace_back(day + 385 + t, story_day::kB);
    ticks_ = day + 1000;
    test_support::ReplayLogBuilder log;
    log.seed = 7;
    log.flags = 1;
    log.add_presses(presses, ticks_);
    for (unsigned t = day + kWalk; t < day + kWalk + 45; ++t) log.records[t][3] = 100;
    for (unsigned t = day + 420; t < day + 570; ++t) log.records[t][3] = static_cast<std::uint8_t>(-100);
    pads_ = (scratch_.path() / "eater-pads.qsnl").string();
    test_support::write_file(pads_, log.build());
    keepForTraceChecks(name, pads_);
    record_ = (scratch_.path() / "recorded.qsnl").string();
    return replayDay(pads_, ticks_, "bridge tick ", record_);
  }

  // The same day from the pad log again and from the recorded log gives
  // the same world and bridge lines.
  void expectAlikeAgainAndInReplay(const ReplayedDay& recorded) {
    for (const std::string& again : {pads_, record_}) {
      const ReplayedDay replayed = replayDay(again, ticks_, "bridge tick ");
      EXPECT_EQ(replayed.world, recorded.world) << again;
      EXPECT_EQ(replayed.lines, recorded.lines) << again;
    }
  }

  struct Bridge {
    int stage = -1, alive = -1;
  };
  static Bridge bridge(const std::string& line) {
    Bridge b;
    const std::size_t at = line.find(" i1037/");
    if (at != std::string::npos) std::sscanf(line.c_str() + at, " i1037/%*x/%d/%*d/%d", &b.stage, &b.alive);
    return b;
  }
  // The bridge lines, each change of its stages or damage once.
  static std::vector<std::string> bridgeChanges(const std::vector<std::string>& lines) {
    std::vector<std::string> changes;
    for (const std::string& line : lines) {
      const std::string field = line.substr(line.find(' ', 12));
      if (changes.empty() || changes.back().substr(changes.back().find(' ', 12)) != field) changes.push_back(line);
    }
    return changes;
  }

  unsigned ticks_ = 0;
  std::string pads_, record_;
};

class StoryBridgeTobiRun : public BridgeEaterRun {
 protected:
  int eater() const override { return 14; }
};

class StoryBridgeArmorRun : public BridgeEaterRun {
 protected:
  int eater() const override { return 15; }
};

class StoryBridgeUjiaRun : public BridgeEaterRun {
 protected:
  int eater() const override { return 12; }
};

TEST_F(StoryBridgeTobiRun, TheTobiBitesTheBuiltStageOfItsBridgeAwayAndGoesHomeAlikeInTwoRunsAndTheReplay) {
  const ReplayedDay recorded = eatenDay("story_tobi_bridge");
  if (HasFailure()) return;
  ASSERT_GE(recorded.world.size(), 900u);

  // The Tobi (14) lies hidden at its home; the squad landing on the bridge
  // comes into its sight, it comes out and, losing them, goes home and
  // dives. Once the stage stands it comes out for the bridge: beside it
  // (moveside), to the middle of its start (movecentre), onto its deck
  // (movetop), and bites (attack1) its front; a second bite takes the
  // stage away and, nothing left to eat, it goes home and dives again.
  EXPECT_EQ(test_support::enemy_state_trace(recorded.world, "14"),
            (std::vector<std::string>{"stay", "appear", "move", "gohome", "dive", "stay", "appear", "move", "moveside",
                                      "movecentre", "movetop", "attack1", "movetop", "attack1", "gohome", "dive",
                                      "stay"}));
  // The stage stands (its work done, stage 1 of 1, taking no more work)
  // from `built`; each bite adds the Tobi's 75 to its front stage's damage,
  // the second reaching the stage's 100: the stage falls (stage 0, work
  // to do again with its full life of 100) and the bridge line ends.
  unsigned built = 0, fell = 0;
  for (const std::string& line : recorded.world) {
    const unsigned tick = test_support::trace_tick(line);
    if (built == 0 && bridge(line).stage == 1) built = tick;
    if (built != 0 && fell == 0 && bridge(line).stage == 0) fell = tick;
  }
  EXPECT_EQ(built, 1396u);
  EXPECT_EQ(fell, 1655u);
  EXPECT_EQ(bridgeChanges(recorded.lines),
            (std::vector<std::string>{"bridge tick 1396 1037:0/1/0", "bridge tick 1625 1037:0/1/75"}));
  ASSERT_FALSE(recorded.lines.empty());
  EXPECT_EQ(test_support::trace_tick(recorded.lines.back()), fell - 1);
  // Both bites land in the Tobi's bite.
  for (const std::string& line : recorded.world) {
    const unsigned tick = test_support::trace_tick(line);
    if (tick != 1625 && tick != fell) continue;
    EXPECT_EQ(test_support::enemy_state_on(line, "14"), "attack1") << line;
  }
  const std::string& last = recorded.world.back();
  EXPECT_EQ(bridgeOn(last), "i1037/42c80000/0/0/1/0");
  EXPECT_NE(last.find(" work 0=10"), std::string::npos) << "the whole squad with the captain, far away";

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(recorded.world), "fca9755a9198daf6 x1503") << "the golden digests";
  expectAlikeAgainAndInReplay(recorded);
}


TEST_F(StoryBridgeArmorRun, TheArmorEatsTheBuiltStageOfItsBridgeAwayAndGoesHomeAlikeInTwoRunsAndTheReplay) {
  const ReplayedDay recorded = eatenDay("story_armor_bridge");
  if (HasFailure()) return;
  ASSERT_GE(recorded.world.size(), 900u);

  // The Armor (15) lies buried at its home; the squad landing on the
  // bridge comes into its sight, it surfaces and, losing them, walks home
  // and buries itself. Once the stage stands it surfaces for the bridge,
  // walks to its start (moveside, movecentre) and onto its deck (movetop)
  // and eats (attack1) its front: one bite of its 100 is the stage's
  // strength, the stage falls and, no bridge left to eat, it goes home and
  // buries itself again.
  EXPECT_EQ(test_support::enemy_state_trace(recorded.world, "15"),
            (std::vector<std::string>{"stay", "appear", "move", "gohome", "dive", "stay", "appear", "move", "moveside",
                                      "movecentre", "movetop", "attack1", "gohome", "dive", "stay"}));
  unsigned built = 0, fell = 0;
  for (const std::string& line : recorded.world) {
    const unsigned tick = test_support::trace_tick(line);
    if (built == 0 && bridge(line).stage == 1) built = tick;
    if (built != 0 && fell == 0 && bridge(line).stage == 0) fell = tick;
  }
  EXPECT_EQ(built, 1396u);
  EXPECT_EQ(fell, 1685u);
  // No damage short of the stage's strength is ever left on it: the stage
  // stands undamaged up to the tick before the bite.
  EXPECT_EQ(bridgeChanges(recorded.lines), (std::vector<std::string>{"bridge tick 1396 1037:0/1/0"}));
  ASSERT_FALSE(recorded.lines.empty());
  EXPECT_EQ(test_support::trace_tick(recorded.lines.back()), fell - 1);
  for (const std::string& line : recorded.world) {
    if (test_support::trace_tick(line) != fell) continue;
    EXPECT_EQ(test_support::enemy_state_on(line, "15"), "attack1") << line;
  }
  // Stage 0 again, with its full life of 100 of work to do.
  const std::string& last = recorded.world.back();
  EXPECT_EQ(bridgeOn(last), "i1037/42c80000/0/0/1/0");
  EXPECT_NE(last.find(" work 0=10"), std::string::npos) << "the whole squad with the captain, far away";

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(recorded.world), "25dc2e71509486e7 x1503") << "the golden digests";
  expectAlikeAgainAndInReplay(recorded);
}

TEST_F(StoryBridgeUjiaRun, TheFemaleUjinkoBitesTheBuiltStageOfItsBridgeAndCirclesOnItsDeckAlikeInTwoRunsAndTheReplay) {
  const ReplayedDay recorded = eatenDay("story_ujia_bridge");
  if (HasFailure()) return;
  ASSERT_GE(recorded.world.size(), 900u);

  // The female Ujinko (12) lies hidden at its home; the squad landing on
  // the bridge wakes it, it comes out after them and, losing them, goes
  // home and dives. Once the stage stands it comes out for the bridge and
  // goes straight from its appearing to the bridge (no following move):
  // beside it, to the middle of its start, onto its deck, and bites its
  // front; then it walks on its deck again.
  EXPECT_EQ(test_support::enemy_state_trace(recorded.world, "12"),
            (std::vector<std::string>{"stay", "appear", "move", "gohome", "dive", "stay", "appear", "moveside",
                                      "movecentre", "movetop", "attack1", "movetop"}));
  // Its bite adds its 25 (not the Tobi's 75) to the front stage's damage:
  // the stage of 100 stands with 25.
  unsigned built = 0;
  for (const std::string& line : recorded.world) {
    if (bridge(line).stage == 1) {
      built = test_support::trace_tick(line);
      break;
    }
  }
  EXPECT_EQ(built, 1396u);
  EXPECT_EQ(bridgeChanges(recorded.lines),
            (std::vector<std::string>{"bridge tick 1396 1037:0/1/0", "bridge tick 1625 1037:0/1/25"}));
  for (const std::string& line : recorded.world) {
    const unsigned tick = test_support::trace_tick(line);
    if (tick != 1625) continue;
    EXPECT_EQ(test_support::enemy_state_on(line, "12"), "attack1") << line;
  }
  // After its bite its walk at its speed of 80 turning a tenth of
  // the angle a tick (at most 10 degrees) circles its goal on the front some 18 from
  // it, outside the 15.8 at which the deck counts as reached: it keeps
  // walking there, and bites no more, to the end of the day.
  const std::string& last = recorded.world.back();
  EXPECT_EQ(test_support::trace_tick(last), 2015u);
  EXPECT_EQ(test_support::enemy_state_on(last, "12"), "movetop");
  ASSERT_FALSE(recorded.lines.empty());
  EXPECT_EQ(recorded.lines.back(), "bridge tick 2015 1037:0/1/25");
  EXPECT_EQ(bridgeOn(last), "i1037/00000000/1/0/0/0") << "the stage still stands";
  EXPECT_NE(last.find(" work 0=10"), std::string::npos) << "the whole squad with the captain, far away";

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(recorded.world), "434353109c390e69 x1503") << "the golden digests";
  expectAlikeAgainAndInReplay(recorded);
}

}  // namespace
