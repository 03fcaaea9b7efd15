// The high-score table: inserts by rank, the places below moving down and
// the last dropping out; -1 never inserted; ranks and courses out of range.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Highscore.h"
#include "Game/PlayCommonData.h"
#include "sysCommonU/PanicCapture.h"

namespace {

TEST(Highscore, InsertsTakeTheFirstEmptyOrStrictlyLowerPlace) {
  const struct {
    std::vector<std::int32_t> before;
    std::int32_t score;
    int place;
    std::vector<std::int32_t> after;
  } cases[] = {
      {{-1, -1, -1}, 40, 0, {40, -1, -1}},
      {{50, -1, -1}, 40, 1, {50, 40, -1}},
      {{50, 40, 30}, 45, 1, {50, 45, 40}},
      {{50, 40, 30}, 40, 2, {50, 40, 40}},  // equal is not lower: below it
      {{50, 40, 30}, 30, -1, {50, 40, 30}},
      {{50, 40, 30}, 99, 0, {99, 50, 40}},
      {{50, -1, -1}, -1, -1, {50, -1, -1}},
  };
  for (const auto& c : cases) {
    Game::Highscore table;
    for (int i = 0; i < 3; ++i) table.mScores[i] = c.before[static_cast<std::size_t>(i)];
    EXPECT_EQ(table.insert(c.score), c.place) << c.score;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(table.getScore(i), c.after[static_cast<std::size_t>(i)]) << c.score;
  }
}

TEST(Highscore, RanksAndCoursesOutOfRangeStopTheGame) {
  common_test::PanicCapture panics;
  Game::Highscore table;
  EXPECT_EQ(table.getScore(3), -1);
  EXPECT_EQ(panics.only(), "T2Assert");
  panics.messages().clear();
  Game::PlayCommonData data;
  data.getHighscore(1, 15).mScores[0] = 7;
  EXPECT_EQ(&data.getHighscore(2, 0), &data.getHighscore(0, 0));
  EXPECT_EQ(&data.getHighscore(0, 16), &data.getHighscore(0, 0));
  EXPECT_EQ(panics.messages().size(), 2u);
  data.reset();
  EXPECT_EQ(data.getHighscore(1, 15).getScore(0), -1) << "reset empties every table";
}

}  // namespace
