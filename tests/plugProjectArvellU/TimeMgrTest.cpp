// The day clock: the parameter file, periods and their progress, the sun
// gauge, the day-speed factor, the wrap, and refused file values.
#include "Game/TimeMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plugProjectArvellU/WorldFixture.h"

namespace {

using world_test::WorldTest;

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

class TimeTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    sys->mDeltaTime = 2.0f / 60.0f;
    // The factor is static and outlives each clock, so it is set back both before and after a test
    // to keep one test's speed out of the next.
    Game::TimeMgr::daySpeedFactor = 1.0f;
  }
  void TearDown() override {
    Game::TimeMgr::daySpeedFactor = 1.0f;
    WorldTest::TearDown();
  }
  // Seconds of real time (whole ticks) until the hour has grown by one.
  static float secondsPerHour(Game::TimeMgr& clock) {
    clock.setTime(8.0f);
    // A stopped clock would not advance, so the flag is cleared here, and the clock is left
    // running for the caller.
    clock.resetFlag(Game::TimeMgr::kStopped);
    int ticks = 0;
    // The limit ends the loop for a clock that stands still. The result is a whole number of 2/60
    // second ticks, which is why callers allow a tolerance of 0.1.
    while (clock.mHour < 9.0f && ticks < 100000) {
      clock.update();
      ++ticks;
    }
    return static_cast<float>(ticks) * sys->mDeltaTime;
  }
};

TEST_F(TimeTest, TheDefaultsGiveSixtyFiveSecondHoursAndEachHourItsPeriodAndProgress) {
  Game::TimeMgr clock;
  EXPECT_FLOAT_EQ(clock.mHour, 7.0f);
  // A default day of 1560 seconds gives 1560 / 24 = 65 seconds an hour, and the twelve hours from
  // 7 to 19 take 12 * 65 = 780.
  EXPECT_FLOAT_EQ(clock.getRealDayTime(), 780.0f);
  EXPECT_NEAR(secondsPerHour(clock), 65.0f, 0.1f);

  // Period 0 runs across midnight: 19.0 opens it at ratio 0, and 2.0 is 5 + 2 = 7 hours into its
  // 10.25.
  const struct {
    float hour;
    int period;
    float ratio;
  } cases[] = {
      {6.125f, 1, 0.25f}, {7.5f, 1, 0.75f},  {11.5f, 2, 0.5f},  {15.25f, 3, 0.25f},
      {18.0f, 3, 0.5f},   {18.75f, 3, 0.75f}, {19.0f, 0, 0.0f}, {2.0f, 0, 7.0f / 10.25f},
  };
  for (const auto& c : cases) {
    clock.setTime(c.hour);
    EXPECT_EQ(clock.mPeriod, c.period) << c.hour;
    EXPECT_FLOAT_EQ(clock.mPeriodRatio, c.ratio) << c.hour;
  }
  clock.setTime(18.0f);
  EXPECT_EQ(clock.mPeriodRatio, 0.5f) << "the evening's plateau is exact";

  // The gauge is empty at 7, half full at 13 and full at 19; 1.0 is the middle of the night
  // between 19 and 7 and reads half again.
  const struct {
    float hour, gauge;
  } gauges[] = {{13.0f, 0.5f}, {7.0f, 0.0f}, {1.0f, 0.5f}, {19.0f, 1.0f}};
  for (const auto& g : gauges) {
    clock.setTime(g.hour);
    EXPECT_FLOAT_EQ(clock.getSunGaugeRatio(), g.gauge) << g.hour;
  }
  // The day excludes its first hour mark and includes its last: 19.0 still counts as day and is
  // not yet past the end, while 7.0 is not day.
  clock.setTime(19.0f);
  EXPECT_TRUE(clock.isDayTime());
  EXPECT_FALSE(clock.isPastEndTime());
  clock.setTime(7.0f);
  EXPECT_FALSE(clock.isDayTime());
}

TEST_F(TimeTest, TheFileSetsTheDayLengthAndTheDaySpeedFactorScalesEveryAdvance) {
  kit().insertDisc({{"/user/Tresh/time/time.ini", bytes("{fp02} 4 780\r\n{fp00} 4 6.5\r\n{_eof}\r\n")}});
  Game::TimeMgr clock;
  clock.loadSettings("user/Tresh/time/time.ini");
  EXPECT_FLOAT_EQ(clock.mHour, 6.5f) << "the day starts at the file's start hour";
  EXPECT_EQ(clock.mDayCount, 0u);
  // 780 / 24 = 32.5 seconds an hour; the factor of 2 below halves that to 16.25.
  EXPECT_NEAR(secondsPerHour(clock), 32.5f, 0.1f);

  Game::TimeMgr::daySpeedFactor = 2.0f;
  EXPECT_NEAR(secondsPerHour(clock), 16.25f, 0.1f);

  Game::TimeMgr::daySpeedFactor = 0.0f;
  clock.setTime(10.0f);
  // Thirty updates are one real second, which at factor 1 would move the hour by about 0.03,
  // enough for the comparison to notice.
  for (int i = 0; i < 30; ++i) clock.update();
  EXPECT_FLOAT_EQ(clock.mHour, 10.0f);
  EXPECT_FALSE(clock.isStopped()) << "a factor of 0 stands still without the stopped flag";

  Game::TimeMgr::daySpeedFactor = 1.0f;
  // With the factor back at 1, only the flag can be holding the clock.
  clock.setFlag(Game::TimeMgr::kStopped);
  clock.update();
  EXPECT_FLOAT_EQ(clock.mHour, 10.0f);

  // The seconds wrap once per update, however far past the day they are.
  clock.resetFlag(Game::TimeMgr::kStopped);
  // Two and a half days in, one update adds its 2/60 second and takes off a single day of 780,
  // leaving one and a half.
  clock.mSeconds = 780.0f * 2.5f;
  clock.update();
  EXPECT_NEAR(clock.mSeconds, 780.0f * 1.5f + 2.0f / 60.0f, 1e-3f);

  // Without a file the defaults stand.
  Game::TimeMgr fresh;
  // A missing file is no error: the day length stays at 1560 and no assertion is raised.
  fresh.loadSettings("user/Tresh/time/missing.ini");
  EXPECT_FLOAT_EQ(fresh.mParms.mDaySeconds(), 1560.0f);
  EXPECT_EQ(panics_.only(), "");
}

// A day of no length, coinciding hours or values that are no numbers would
// divide by zero: the clock keeps every derived value a number.
TEST_F(TimeTest, FileValuesThatWouldMakeNoNumberAreRefusedOrBounded) {
  // Each text aims at a different divisor. Coinciding hours leave periods without length, and a
  // day from 0 to 24 leaves a night of 24 - 24 = 0 hours.
  const struct {
    const char* name;
    const char* text;
  } files[] = {
      {"no day length", "{fp02} 4 0\r\n{_eof}\r\n"},
      {"negative day length", "{fp02} 4 -50\r\n{_eof}\r\n"},
      {"coinciding hours",
       "{fp03} 4 7\r\n{fp04} 4 7\r\n{fp05} 4 7\r\n{fp06} 4 7\r\n{fp07} 4 7\r\n{fp11} 4 7\r\n{fp08} 4 7\r\n"
       "{fp00} 4 7\r\n{fp01} 4 7\r\n{_eof}\r\n"},
      {"whole day", "{fp00} 4 0\r\n{fp01} 4 24\r\n{fp03} 4 0\r\n{fp08} 4 24\r\n{_eof}\r\n"},
      {"out of bounds", "{fp02} 4 99999\r\n{fp05} 4 -3\r\n{fp06} 4 40\r\n{_eof}\r\n"},
      {"not a number", "{fp02} 4 nan\r\n{fp04} 4 inf\r\n{_eof}\r\n"},
  };
  for (const auto& f : files) {
    Game::TimeMgr clock;
    const std::string text = f.text;
    // The text is parsed straight from memory, with its length passed separately, so no disc is
    // involved.
    clock.readSettings(text.data(), static_cast<int>(text.size()));
    // The day length must end up above 0 and at most 3600, whether the file gave 0, -50, 99999 or
    // no number.
    EXPECT_GT(clock.mParms.mDaySeconds(), 0.0f) << f.name;
    EXPECT_LE(clock.mParms.mDaySeconds(), 3600.0f) << f.name;
    clock.resetFlag(Game::TimeMgr::kStopped);
    for (const float hour : {0.0f, 5.0f, 7.0f, 12.0f, 15.5f, 18.5f, 23.9f}) {
      clock.setTime(hour);
      // Checked after both a jump and a tick, so the values derived on either path have to be
      // finite. The hours fall on both sides of midnight and on 7, where the coinciding hours
      // meet.
      clock.update();
      EXPECT_TRUE(std::isfinite(clock.mHour)) << f.name << " " << hour;
      EXPECT_TRUE(std::isfinite(clock.mSeconds)) << f.name << " " << hour;
      EXPECT_TRUE(std::isfinite(clock.mPeriodRatio)) << f.name << " " << hour;
      EXPECT_TRUE(std::isfinite(clock.getSunGaugeRatio())) << f.name << " " << hour;
    }
  }
  // Bad values are handled quietly, without an assertion.
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
