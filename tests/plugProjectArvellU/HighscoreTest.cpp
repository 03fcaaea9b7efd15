// The ranked result tables: entries by rank for both orders, equal values
// going below, -1 filling only an empty rank; ranks out of range and
// tables without ranks.
#include <gtest/gtest.h>

#include <array>

#include "Game/Highscore.h"
#include "sysCommonU/PanicCapture.h"

namespace {

TEST(Highscore, EntriesTakeTheFirstEmptyOrBeatenRankInEitherOrder) {
  using Ranks = std::array<std::int32_t, 3>;
  const struct {
    bool lowerIsBetter;
    Ranks before;
    std::int32_t value;
    int rank;
    Ranks after;
  } cases[] = {
      // A Lowscore run: 7 between, 9 not lower than anything, 4 first.
      {true, {5, 9, -1}, 7, 1, {5, 7, 9}},
      {true, {5, 7, 9}, 9, -1, {5, 7, 9}},
      {true, {5, 7, 9}, 4, 0, {4, 5, 7}},
      // Equal values keep their places: the new one goes below them.
      {false, {10, 10, -1}, 10, 2, {10, 10, 10}},
      {false, {50, 40, 30}, 45, 1, {50, 45, 40}},
      {false, {50, 40, 30}, 30, -1, {50, 40, 30}},
      // -1 fills an empty rank and never displaces a result.
      {false, {50, -1, -1}, -1, 1, {50, -1, -1}},
      {true, {5, 7, 9}, -1, -1, {5, 7, 9}},
      {false, {-1, -1, -1}, -1, 0, {-1, -1, -1}},
  };
  for (const auto& c : cases) {
    Game::Highscore high;
    Game::Lowscore low;
    Game::Highscore& table = c.lowerIsBetter ? static_cast<Game::Highscore&>(low) : high;
    table.allocate(3);
    for (int i = 0; i < 3; ++i) table.mScores[i] = c.before[static_cast<std::size_t>(i)];
    EXPECT_EQ(table.entry(c.value), c.rank) << c.lowerIsBetter << " " << c.value;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(table.get(i), c.after[static_cast<std::size_t>(i)]) << c.value << " @" << i;
  }
}

TEST(Highscore, RanksOutsideTheTableAndTablesWithoutRanksStopTheGame) {
  common_test::PanicCapture panics;
  Game::Highscore table;
  EXPECT_EQ(table.get(0), -1) << "no ranks yet";
  EXPECT_EQ(panics.only(), "T2Assert");
  panics.messages().clear();
  table.allocate(3);
  table.mScores[2] = 8;
  EXPECT_EQ(table.get(2), 8);
  EXPECT_EQ(table.get(3), -1);
  EXPECT_EQ(table.get(-1), -1);
  EXPECT_EQ(panics.messages().size(), 2u);
}

}  // namespace
