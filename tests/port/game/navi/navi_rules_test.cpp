// The multi-captain rules: their edge cases, the two-captain game's answers
// over every input, the current game's count, and the self-test groups
// failing on a broken rule.
#include "qstl/game/navi_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Boundary inputs with three and four captains. The expected values show that captain 3 of four
// pairs with 2, while captain 2 of three, having no 3 to pair with, gets 0.
TEST(NaviRules, EdgeCases) {
  int r[2] = {-1, -1};
  EXPECT_EQ(t2_navi_other_n(2, 3), 0);
  EXPECT_EQ(t2_navi_other_n(3, 4), 2);
  EXPECT_EQ(t2_navi_team_n(3, 4), 1);
  EXPECT_EQ(t2_navi_kind_n(2, 3), 0);
  // Ids 2 and 0x102 both select captain 2, and the range is written as a start and an end one past
  // it: {2, 3}. Id 0x103 is refused with three captains, because index 3 is not below the count.
  EXPECT_TRUE(t2_cam_range_n(r, 0x102, 4));
  EXPECT_EQ(r[0], 2);
  EXPECT_EQ(r[1], 3);
  EXPECT_FALSE(t2_cam_range_n(r, 0x103, 3));
  EXPECT_FALSE(t2_cam_range_n(r, -1, 4));
  EXPECT_TRUE(t2_cam_range_n(r, 2, 3));
  EXPECT_EQ(r[1], 3);

  // Captains 1 and 3 are by far the nearest at 10, but they are on team 1. The expected pick of 2
  // therefore needs both the team filter and the strict radius test: 299.99 is in reach, 300 is
  // not.
  const int teams[4] = {0, 1, 0, 1};
  const std::uint8_t alive[4] = {1, 1, 1, 1};
  const float at_radius[4] = {300.0f, 10.0f, 299.99f, 10.0f};
  EXPECT_EQ(search_pick(0, 0, at_radius, teams, alive, 4, 300.0f), 2);  // 300 itself is out of reach
  EXPECT_EQ(search_pick(0, NO, at_radius, teams, alive, 0, 300.0f), -1);
  const std::uint8_t two_alive[4] = {2, 1, 1, 1};  // only exactly 1 counts as alive
  EXPECT_EQ(search_pick(0, 0, at_radius, teams, two_alive, 4, 300.0f), 2);
  EXPECT_EQ(t2_pick_nearest(at_radius, alive, 0), -1);

  // The height is halved for the split before the factor applies: 640 / 240 * 3.6 = 9.6. A zero
  // width or height gives 1.0 instead of a division by zero or a zero aspect.
  EXPECT_NEAR(t2_split_aspect(640, 480, 3.6f), 9.6f, 0.0001f);
  EXPECT_EQ(t2_split_aspect(640, 0, 3.6f), 1.0f);
  EXPECT_EQ(t2_split_aspect(0, 480, 3.6f), 1.0f);
  // A size equal to the near threshold already falls in the middle band; band 0 needs a larger
  // one.
  EXPECT_EQ(t2_lod_band(0.07f, 0.07f, 0.02f), 1);

  const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  // The camera looks down negative z, so this point lies on its axis and must land in the middle
  // of the viewport at (0, 240) sized 640 by 240: x = 320, y = 240 + 120 = 360.
  const float ahead[3] = {0, 0, -100};
  float sx = 0;
  float sy = 0;
  ASSERT_TRUE(t2_project_to_view(identity, 30.0f, 2.6666667f, 1.0f, 5000.0f, ahead, 0, 240, 640, 240, &sx, &sy));
  EXPECT_NEAR(sx, 320.0f, 0.01f);
  EXPECT_NEAR(sy, 360.0f, 0.01f);
  // A view matrix that moves the camera: the same point lands off centre.
  const float moved[3][4] = {{1, 0, 0, 5}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  ASSERT_TRUE(t2_project_to_view(moved, 30.0f, 2.6666667f, 1.0f, 5000.0f, ahead, 0, 240, 640, 240, &sx, &sy));
  EXPECT_GT(sx, 320.5f);

  const std::uint8_t active[2] = {1, 1};
  const int shown[2] = {0, 1};
  EXPECT_EQ(t2_ghost_views(0, active, shown, 1), 0);
  EXPECT_EQ(t2_ghost_views(1, active, shown, 0), 0);  // one view: the second is not looked at
  // Bit 7 is added and the bits already set are kept: 0x04 | 0x80 = 0x84.
  EXPECT_EQ(t2_mark_set(0x04, 7), 0x84);
}

// With two captains every rule answers as the two-captain game does.
TEST(NaviRules, TwoCaptainsGiveTheGamesOwnAnswers) {
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(t2_navi_team_n(i, 2), i);
    EXPECT_EQ(t2_navi_kind_n(i, 2), i);
    EXPECT_EQ(t2_navi_other_n(i, 2), 1 - i);
    EXPECT_EQ(t2_cam_id_n(i), i);
  }
  // The -5 values are sentinels: a refused id must leave the caller's range untouched.
  int r[2] = {-5, -5};
  for (const int id : {0, 1, 2, 0x100, 0x101, 0x102, 0x103}) {
    EXPECT_FALSE(t2_cam_range_n(r, id, 2)) << id;
  }
  EXPECT_EQ(r[0], -5);
  EXPECT_EQ(bucket_rule(2), 2);
  for (const int owner : {0, 1, NO}) {
    for (const int toucher : {0, 1}) {
      for (const bool owner_alive : {false, true}) EXPECT_EQ(touch_rule(false, owner, toucher, owner_alive), 1);
    }
  }
  // Blue fights captain 0, Red captain 1, Yellow nobody.
  const int fights[3][2] = {{1, 0}, {0, 1}, {0, 0}};
  for (int colour = 0; colour < 3; ++colour) {
    for (int captain = 0; captain < 2; ++captain) {
      EXPECT_EQ(enemy_rule(colour, t2_navi_team_n(captain, 2)), fights[colour][captain] == 1);
    }
  }
  const int teams[2] = {0, 1};
  const std::uint8_t alive[2] = {1, 1};
  const std::uint8_t first_down[2] = {0, 1};
  // Captain 1 is nearer by distance (3 against 7), yet for x = 1 the target must be captain 0, so
  // a captain's own team is skipped before distances are compared.
  const float d[2] = {7.0f, 3.0f};
  for (int x = 0; x < 2; ++x) {
    EXPECT_EQ(t2_vs_down_rule(teams, alive, 2, x, false), 2);
    EXPECT_EQ(t2_vs_down_rule(teams, alive, 2, x, true), 0);
    EXPECT_EQ(t2_vs_pick_target(d, alive, teams, 2, x), 1 - x);
  }
  // The one opponent of captain 1 is down, so there is no target and the answer is -1.
  EXPECT_EQ(t2_vs_pick_target(d, first_down, teams, 2, 1), -1);
}

TEST(NaviRules, CurrentGameFollowsTheCaptainManager) {
  // Static, so that the lambda can read it without a capture and each later assignment changes
  // what the query reports.
  static int created = -1;
  qstl::navi::set_game_query({[] { return created; }, [] { return -1; }});
  // The reported number is held between 2 and 4: -1 and 1 give 2, 3 stays 3, and 9 gives 4.
  EXPECT_EQ(t2_navi_count(), 2);
  EXPECT_FALSE(t2_nplayer());
  created = 3;
  EXPECT_EQ(t2_navi_count(), 3);
  EXPECT_EQ(t2_navi_other(2), 0);
  int r[2] = {0, 0};
  EXPECT_TRUE(t2_cam_range(r, 2));
  EXPECT_EQ(r[1], 3);
  created = 9;
  EXPECT_EQ(t2_navi_count(), 4);
  created = 1;
  EXPECT_EQ(t2_navi_count(), 2);
  EXPECT_EQ(t2_vs_players(), 2);  // no game system
  // Detaches the query, so that later tests do not go on reading this test's `created`.
  qstl::navi::set_game_query({});
}

// One broken rule per group: its failure line and the FAIL line.
TEST(NaviRules, SelftestGroupsReportABrokenRule) {
  // `brake` replaces a single rule in an otherwise intact set. `final_on_stdout` records where the
  // group prints its PASS or FAIL line: "tuff" uses stderr, the others stdout.
  struct Case {
    const char* group;
    void (*brake)(qstl::navi::Rules&);
    const char* failure;
    const char* final_line;
    bool final_on_stdout;
  };
  // Each replacement is wrong for one known input. In "core", 1 - 2 gives -1 where 0 is due; in
  // "view", the factor is left out, which goes wrong as soon as it is not 1.
  const Case cases[] = {
      {"core", [](qstl::navi::Rules& r) { r.navi_other_n = [](int i, int) { return 1 - i; }; },
       "qstl: nplayer selftest core: failed: t2_navi_other_n(2, 3) == 0\n", "qstl: nplayer selftest core FAIL\n",
       true},
      {"tuff",
       [](qstl::navi::Rules& r) {
         // Without an owner and with the alive flag set, neither condition holds, so this returns
         // 0 where the group expects 1.
         r.touch = [](bool, int owner, int toucher, bool alive) { return owner == toucher || !alive ? 1 : 0; };
       },
       ": touch_rule(1, NO, 0, 1) == 1\n", "qstl: nplayer selftest tuff FAIL\n", false},
      {"vs",
       [](qstl::navi::Rules& r) {
         r.down = [](const int*, const std::uint8_t*, int, int, bool) { return 2; };
       },
       "qstl: nplayer selftest vs: FAILED 0 down, 2 alive -> release\n", "qstl: nplayer selftest vs FAIL\n", true},
      {"view", [](qstl::navi::Rules& r) { r.split_aspect = [](int w, int h, float) { return w / (h * 0.5f); }; },
       "qstl: nplayer selftest view: FAILED aspect k 3.6\n", "qstl: nplayer selftest view FAIL\n", true},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The intact rules run first, so that a failure further down can be put down to the replaced
    // rule. A pass prints exactly one line and leaves the other stream empty.
    EXPECT_EQ(qstl::navi::run_nplayer_selftest(c.group, qstl::navi::Rules{}), 0) << c.group;
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.final_on_stdout ? out : err, std::string("qstl: nplayer selftest ") + c.group + " PASS\n");
    EXPECT_EQ(c.final_on_stdout ? err : out, "");

    qstl::navi::Rules broken;
    c.brake(broken);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(qstl::navi::run_nplayer_selftest(c.group, broken), 1) << c.group;
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    // Searched for rather than compared whole, since one broken rule may fail several checks. The
    // failure line goes to stderr for every group, even where the FAIL line goes to stdout.
    EXPECT_NE(err.find(c.failure), std::string::npos) << c.group << ": " << err;
    EXPECT_NE((c.final_on_stdout ? out : err).find(c.final_line), std::string::npos) << c.group;
  }
  // Group names are case-sensitive. An unknown or null name gives -1, distinct from 1 for a failed
  // check.
  EXPECT_EQ(qstl::navi::run_nplayer_selftest("Core", qstl::navi::Rules{}), -1);
  EXPECT_EQ(qstl::navi::run_nplayer_selftest(nullptr, qstl::navi::Rules{}), -1);
}

}  // namespace
