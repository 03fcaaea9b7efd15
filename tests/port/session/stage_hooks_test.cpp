// The versus-handicap aid, the handicaps a forced stage stores, and the
// game's own menu scenes.
#include <gtest/gtest.h>

#include <string>

#include "port/session/harness_fixture.h"
#include "qstl/game_hooks.h"
#include "qstl/harness.h"

namespace {

// Checks how handicaps from the environment variable and from an online session reach a stage's
// two teams, and which scene ids count as the game's menus. The hooks keep state between calls, so
// the fixture resets them before and after each test, and a test resets them again before changing
// the variable.
class StageHooks : public harness_test::HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    qstl::game_hooks::reset_for_test();
  }
  void TearDown() override {
    qstl::game_hooks::reset_for_test();
    HarnessTest::TearDown();
  }
};

TEST_F(StageHooks, HandicapAidTakesOneToTenAndAnnouncesItOnce) {
  struct Case {
    const char* text;
    int value;
  };
  // Accepted text is digits alone with a value from 1 to 10. Leading zeros are allowed, so "0010"
  // gives 10, while a sign, a space, a trailing letter or a huge number gives 0, meaning no aid.
  const Case cases[] = {{"10", 10}, {"1", 1}, {"11", 0}, {"0", 0}, {"3x", 0}, {"", 0}, {" 3", 0}, {"-2", 0},
                        {"0010", 10}, {"99999999999", 0}};
  for (const Case& c : cases) {
    qstl::game_hooks::reset_for_test();
    env_.set("QSTL_VS_HANDICAP", c.text);
    testing::internal::CaptureStdout();
    EXPECT_EQ(qstl::game_hooks::vs_handicap_aid(), c.value) << '"' << c.text << '"';
    // The capture spans both calls, so a second announcement would make the output differ from the
    // single expected line.
    EXPECT_EQ(qstl::game_hooks::vs_handicap_aid(), c.value);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string line = c.value == 0 ? std::string()
                                          : "qstl: net: perf aid: VS handicap " + std::to_string(c.value) +
                                                " (checksums differ from a run without it)\n";
    EXPECT_EQ(out, line) << '"' << c.text << '"';
  }
  qstl::game_hooks::reset_for_test();
  env_.unset("QSTL_VS_HANDICAP");
  EXPECT_EQ(qstl::game_hooks::vs_handicap_aid(), 0);
}

TEST_F(StageHooks, HarnessHandicapsWinOverTheAid) {
  env_.set("QSTL_VS_HANDICAP", "5");
  // An online match's handicaps: team 1 gets 3, team 0 keeps the stage's.
  harness_test::FakeSession session;
  // A 0 leaves the stage's own value, so team 0 keeps 7, while the 3 replaces team 1's 8.
  session.config.handicap = {0, 3};
  qstl::session::install(&session);
  std::int32_t stage[2] = {7, 8};
  testing::internal::CaptureStdout();
  qstl::game_hooks::apply_handicaps(stage);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the aid is not even read
  EXPECT_EQ(stage[0], 7);
  EXPECT_EQ(stage[1], 3);

  // With the session out of the way, the variable's 5 replaces both stage values.
  clean();
  qstl::game_hooks::reset_for_test();
  std::int32_t aided[2] = {7, 8};
  testing::internal::CaptureStdout();
  qstl::game_hooks::apply_handicaps(aided);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(aided[0], 5);
  EXPECT_EQ(aided[1], 5);
}

TEST(GameMenuScenes, OnlyTheGamesOwnMenus) {
  for (const int id : {10010, 10011, 10012, 10013, 10024, 10027}) EXPECT_TRUE(qstl::game_hooks::is_game_menu_scene(id));
  // The ids next to each accepted one are tried, so a range test from 10010 to 10027 would fail.
  for (const int id : {0, 10009, 10014, 10023, 10025, 10026, 10028, -10010}) {
    EXPECT_FALSE(qstl::game_hooks::is_game_menu_scene(id)) << id;
  }
}

}  // namespace
