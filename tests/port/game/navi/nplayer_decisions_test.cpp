// The multi-captain decisions that keep state, on a fake game: versus
// cards, a downed captain, the alive order, and the touch and search
// scenarios of a free plant creature.
#include <gtest/gtest.h>

#include <vector>

#include "qstl/game/navi_rules.h"
#include "qstl/game/nplayer.h"

namespace {

using qstl::nplayer::Vec3;

struct FakeCaptains {
  int count = 4;
  int mode = 1;
  bool present[4] = {true, true, true, true};
  bool alive[4] = {true, true, true, true};
  Vec3 at[4] = {};
  bool nests[2] = {false, false};
  Vec3 nest_at[2] = {};
  std::vector<int> downs, cleared;
};
FakeCaptains* f = nullptr;

class NplayerDecisions : public testing::Test {
 protected:
  void SetUp() override {
    qstl::nplayer::reset_for_test();
    f = &captains_;
    qstl::nplayer::GameOps ops;
    ops.captain = [](int i, Vec3* position, bool* alive) {
      if (i >= f->count || !f->present[i]) return false;
      *position = f->at[i];
      *alive = f->alive[i];
      return true;
    };
    ops.nest_position = [](int team, Vec3* at) {
      if (!f->nests[team]) return false;
      *at = f->nest_at[team];
      return true;
    };
    ops.game_mode = [] { return f->mode; };
    ops.record_down = [](int captain) { f->downs.push_back(captain); };
    ops.clear_owner = [](int captain) { f->cleared.push_back(captain); };
    qstl::nplayer::set_game_ops(ops);
    qstl::navi::set_game_query({[] { return f->count; }, [] { return f->mode; }});
  }
  void TearDown() override {
    qstl::navi::set_game_query({});
    qstl::nplayer::reset_for_test();
    f = nullptr;
  }
  FakeCaptains captains_;
};

TEST_F(NplayerDecisions, CardsGoToTheTeamsCurrentCaptainOrItsFirstLivingOne) {
  // Captain 1 used the last card of team 1 and is down; captain 3 is up.
  EXPECT_EQ(qstl::nplayer::card_team(1), 1);
  EXPECT_EQ(qstl::nplayer::card_team(2), 0);  // the team, not the index
  EXPECT_EQ(qstl::nplayer::team_captain(1), 1);
  EXPECT_EQ(qstl::nplayer::team_captain(0), 2);
  EXPECT_EQ(qstl::nplayer::team_captain_of(1), 1);
  captains_.alive[1] = false;
  EXPECT_EQ(qstl::nplayer::team_captain_of(1), 3);
  captains_.alive[3] = false;
  EXPECT_EQ(qstl::nplayer::team_captain_of(1), 1);  // nobody up: captain `team`
  EXPECT_EQ(qstl::nplayer::team_captain_of(0), 2);
  captains_.alive[2] = false;
  EXPECT_EQ(qstl::nplayer::team_captain_of(0), 0);  // current down: the first living one
  EXPECT_EQ(qstl::nplayer::team_captain_of(5), 5);  // no such team: as the game
  // A new battle forgets the current captains.
  qstl::nplayer::reset_team_captains();
  EXPECT_EQ(qstl::nplayer::team_captain(0), -1);
  EXPECT_EQ(qstl::nplayer::team_captain(1), -1);
}

TEST_F(NplayerDecisions, TwoCaptainsKeepTheGamesOwnCardAnswers) {
  captains_.count = 2;
  EXPECT_EQ(qstl::nplayer::card_team(1), 1);
  EXPECT_EQ(qstl::nplayer::team_captain(1), -1);  // nothing recorded
  captains_.alive[1] = false;
  EXPECT_EQ(qstl::nplayer::team_captain_of(1), 1);
  EXPECT_EQ(qstl::nplayer::card_target(0), 1);
  EXPECT_EQ(qstl::nplayer::card_target(1), 0);
  std::uint8_t lost[2] = {};
  EXPECT_FALSE(qstl::nplayer::captain_down(0, false, lost));  // the game's own handling
}

TEST_F(NplayerDecisions, AttackCardsDropAroundTheNearestLivingOpponent) {
  struct Case {
    const char* what;
    bool current_alive;
    bool nest;
    bool blue_alive[2];  // captains 1 and 3
    int target;
  };
  // Captain 0 of team 0 plays: 5 from captain 1 and 9 from captain 3;
  // team 0's nest is nearer captain 3, the origin nearer captain 1.
  captains_.at[0] = {100, 0, 0};
  captains_.at[1] = {95, 0, 0};
  captains_.at[2] = {0, 0, -500};
  captains_.at[3] = {100, 0, 9};
  captains_.nest_at[0] = {100, 0, 12};
  const Case cases[] = {
      {"current captain alive", true, true, {true, true}, 1},
      {"captain 1 down", true, true, {false, true}, 3},
      {"both opponents down: the fallback", true, true, {false, false}, 1},
      {"current captain down: around the nest", false, true, {true, true}, 3},
      {"current captain down, no nest: around the origin", false, false, {true, true}, 1},
  };
  for (const Case& c : cases) {
    captains_.alive[0] = c.current_alive;
    captains_.nests[0] = c.nest;
    captains_.alive[1] = c.blue_alive[0];
    captains_.alive[3] = c.blue_alive[1];
    qstl::nplayer::reset_team_captains();
    qstl::nplayer::card_team(0);
    EXPECT_EQ(qstl::nplayer::card_target(0), c.target) << c.what;
  }
  // Team 1 asks with no current captain: from the origin captain 2 is
  // farther than captain 0.
  captains_.alive[0] = true;
  captains_.nests[1] = false;
  EXPECT_EQ(qstl::nplayer::card_target(1), 0);
}

TEST_F(NplayerDecisions, ADownedCaptainIsReleasedWhileATeammateStandsThenItsTeamLoses) {
  captains_.count = 3;
  std::uint8_t lost[2] = {0, 0x80};
  // Captain 2 (team 0) goes down; captain 0 is up: released, play goes on.
  captains_.alive[2] = false;
  EXPECT_TRUE(qstl::nplayer::captain_down(2, false, lost));
  EXPECT_EQ(captains_.downs, (std::vector<int>{2}));
  EXPECT_EQ(captains_.cleared, (std::vector<int>{2}));
  EXPECT_EQ(lost[0], 0);
  // Asked again for the same captain: the manager's down sequence starts once.
  EXPECT_TRUE(qstl::nplayer::captain_down(2, false, lost));
  EXPECT_EQ(captains_.downs.size(), 1u);
  // Then captain 0 goes down while the battle is finishing: nothing.
  captains_.alive[0] = false;
  EXPECT_TRUE(qstl::nplayer::captain_down(0, true, lost));
  EXPECT_EQ(lost[0], 0);
  // And outside the finish: team 0 loses (bit 0), team 1's flags untouched.
  EXPECT_TRUE(qstl::nplayer::captain_down(0, false, lost));
  EXPECT_EQ(lost[0], 1);
  EXPECT_EQ(lost[1], 0x80);
  EXPECT_EQ(captains_.downs.size(), 1u);
  // Not versus, or not a captain of the battle: the game's own handling.
  EXPECT_FALSE(qstl::nplayer::captain_down(3, false, lost));
  captains_.mode = 3;
  EXPECT_FALSE(qstl::nplayer::captain_down(1, false, lost));
}

TEST_F(NplayerDecisions, AliveOrderPrefersACaptainWithAController) {
  struct Case {
    std::uint8_t alive[4];
    std::uint8_t pad[4];
    int first, other;
  };
  const Case cases[] = {
      {{1, 1, 1, 1}, {0, 0, 1, 1}, 2, 0},
      {{0, 1, 1, 1}, {1, 0, 0, 1}, 3, 1},  // a dead captain's controller does not count
      {{0, 1, 1, 0}, {0, 0, 0, 0}, 1, 2},  // no controller: the first living one
      {{0, 0, 1, 0}, {1, 1, 1, 1}, 2, -1},
      {{0, 0, 0, 0}, {1, 1, 1, 1}, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qstl::nplayer::alive_order(0, c.alive, c.pad, 4), c.first);
    EXPECT_EQ(qstl::nplayer::alive_order(1, c.alive, c.pad, 4), c.other);
    EXPECT_EQ(qstl::nplayer::alive_order(3, c.alive, c.pad, 4), c.other);
  }
}

// The scenarios a free plant creature meets with more than two captains.
TEST_F(NplayerDecisions, AFreeCreatureJoinsOnlyWhereTheTouchAndSearchRulesLetIt) {
  // Owned by captain 0 (alive) and bumped by captain 2: it does not join;
  // after captain 0 is down it does.
  EXPECT_EQ(touch_rule(t2_nplayer(), 0, 2, true), 0);
  EXPECT_EQ(touch_rule(t2_nplayer(), 0, 2, false), 1);
  const int teams[4] = {t2_navi_team(0), t2_navi_team(1), t2_navi_team(2), t2_navi_team(3)};
  const std::uint8_t alive[4] = {1, 1, 1, 1};
  const int red = t2_color_team(1);
  const float near[4] = {120, 10, 80, 10};
  EXPECT_EQ(search_pick(red, NO, near, teams, alive, 4, 300.0f), 2);
  const float edge[4] = {310, 10, 300, 10};
  EXPECT_EQ(search_pick(red, NO, edge, teams, alive, 4, 300.0f), -1);
}

}  // namespace
