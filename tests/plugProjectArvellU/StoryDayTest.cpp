// A story day run headless by the section's own machine: file select,
// world map, the day's load with the tuffs falling from the sky, the
// day's ticks until the clock passes the day's end, the day end that
// stores the tuffs, and the next day (29 to 30) with its fall. Two runs
// from a reset of the world's globals give the same per-tick digests and
// random-draw counts, and the HUD switch changes neither.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/GameSystem.h"
#include "Game/PlayData.h"
#include "Game/SingleGameSection.h"
#include "Game/TimeMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "plugProjectArvellU/StoryFixture.h"
#include "qstl/os/rng.h"
#include "support/fnv1a.h"
#include "sysVTU/DrawBuffer.h"

namespace {

int kTicks = 140;

struct DayRun {
  std::vector<std::uint64_t> digests;
  std::vector<int> draws;
  std::vector<int> states;
  std::vector<std::uint32_t> days;
  int firstFall = 0;
  int secondFall = 0;
};

int drawsBetween(std::uint32_t from, std::uint32_t to) {
  for (int n = 0; n < 100000; ++n) {
    if (from == to) return n;
    from = from * 1103515245u + 12345u;
  }
  return -1;
}

std::uint64_t digest(int tick) {
  std::uint64_t h = test_support::fnv1a64(14695981039346656037ull, &tick, sizeof tick);
  const std::uint32_t rng = qstl::rng::get_sim_state();
  h = test_support::fnv1a64(h, &rng, sizeof rng);
  if (Game::gameSystem != nullptr && Game::gameSystem->mTimeMgr != nullptr) {
    const Game::TimeMgr& t = *Game::gameSystem->mTimeMgr;
    h = test_support::fnv1a64(h, &t.mHour, sizeof t.mHour);
    h = test_support::fnv1a64(h, &t.mDayCount, sizeof t.mDayCount);
  }
  if (Game::tuffMgr != nullptr) {
    for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
      if (!Game::tuffMgr->isLive(i)) continue;
      Game::Tuff& tuff = Game::tuffMgr->mArray[i];
      const Vector3f p = tuff.getPosition();
      const int state = tuff.getStateID();
      h = test_support::fnv1a64(h, &p, sizeof p);
      h = test_support::fnv1a64(h, &state, sizeof state);
      h = test_support::fnv1a64(h, &tuff.mColourKind, sizeof tuff.mColourKind);
    }
  }
  return h;
}

int liveTuffs() {
  int n = 0;
  if (Game::tuffMgr == nullptr) return 0;
  for (int i = 0; i < Game::tuffMgr->mMax; ++i) n += Game::tuffMgr->isLive(i) ? 1 : 0;
  return n;
}

class StoryDayRun : public story_test::StoryTest {
 protected:
  DayRun run(bool hideHud) {
    Game::reset_world_globals();
    Game::hudHidden = hideHud;
    qstl::rng::srand(4242);
    play_.reset();
    Game::TuffContainer& field = play_.mCaveSaveData.mFormation;
    field.clear();
    field.getCount(0, 0) = 6;
    field.getCount(1, 1) = 4;
    field.getCount(2, 2) = 2;
    Game::SingleGame::ScriptedState::sRunStory = true;
    makeStory();
    Game::gameSystem->mTimeMgr->mDayCount = 29;
    DayRun out;
    for (int tick = 0; tick < kTicks; ++tick) {
      // Half-way through the first day the clock is put past its end.
      if (tick == 60) Game::gameSystem->mTimeMgr->setTime(Game::gameSystem->mTimeMgr->mParms.mEndHour() + 0.5f);
      const std::uint32_t before = qstl::rng::get_sim_state();
      testing::internal::CaptureStdout();
      section_->doUpdate();
      // What the frame's draw does with the entered models.
      if (section_->mOpaBuffers != nullptr) section_->mOpaBuffers->frameInitAll();
      if (section_->mXluBuffers != nullptr) section_->mXluBuffers->frameInitAll();
      testing::internal::GetCapturedStdout();
      out.draws.push_back(drawsBetween(before, qstl::rng::get_sim_state()));
      out.states.push_back(section_->mCurrentState->mId);
      out.days.push_back(Game::gameSystem->mTimeMgr->mDayCount);
      out.digests.push_back(digest(tick));
      if (tick == 3) out.firstFall = liveTuffs();
      if (tick == kTicks - 1) out.secondFall = liveTuffs();
    }
    if (section_->mFloatHeap != nullptr) section_->clearFloatMemory();
    delete section_;
    section_ = nullptr;
    Game::hudHidden = false;
    return out;
  }
};

TEST_F(StoryDayRun, ADayAndTheNextRunTheSameTwiceAndWithTheHudHidden) {
  if (const char* t = std::getenv("STORY_TICKS")) kTicks = std::atoi(t);
  const DayRun first = run(false);
  // The machine walked file select, world map and load into the day.
  EXPECT_EQ(first.states[0], Game::SingleGame::kSelectState);
  EXPECT_EQ(first.states[1], Game::SingleGame::kLoadState);
  EXPECT_EQ(first.states[2], Game::SingleGame::kGameState);
  EXPECT_EQ(first.draws[1], 12 * 6) << "six draws for each of the twelve falling tuffs (the fall's five and its drag)";
  EXPECT_EQ(first.firstFall, 12);
  // The day ended at the clock and the next began.
  EXPECT_EQ(first.days[59], 29u);
  EXPECT_EQ(first.days[61], 30u);
  EXPECT_EQ(first.states.back(), Game::SingleGame::kGameState);
  EXPECT_EQ(first.secondFall, 12) << "the day's tuffs fell again on the next day";

  const DayRun second = run(false);
  EXPECT_EQ(second.digests, first.digests);
  EXPECT_EQ(second.draws, first.draws);
  const DayRun hidden = run(true);
  EXPECT_EQ(hidden.digests, first.digests) << "presentation leaves the world alone";
  EXPECT_EQ(hidden.draws, first.draws);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
