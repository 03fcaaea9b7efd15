// The tuff's brain with scripted actions: start rules, the tick's order of
// calls, the end policies, the argument check and the nearest captain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "qstl/game/navi_rules.h"
#include "sysCommonU/PanicCapture.h"

namespace {

using namespace Game;

std::vector<std::string>& calls() {
  static std::vector<std::string> log;
  return log;
}

// Logs its calls under its name and returns the scripted result.
struct Scripted : public TuffAI::Action {
  Scripted(Tuff* tuff, const char* name, int result, int policy) : Action(tuff, name), mResult(result), mPolicy(policy) {}
  void init(TuffAI::ActionArg*) override { log("init"); }
  int exec() override { return log("exec"), mResult; }
  void cleanup() override { log("cleanup"); }
  void onFinished() override { log("finished"); }
  void onFailed() override { log("failed"); }
  int getEndPolicy() override { return mPolicy; }
  void log(const char* what) { calls().push_back(std::string(mName) + " " + what); }
  int mResult;
  int mPolicy;
};

class TuffAITest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
  // A tuff whose brain holds the scripted actions: 0 and 1 log like the
  // formation and free actions, 5 returns `result` with `policy`.
  Tuff* scripted(int result, int policy) {
    Tuff* tuff = born();
    TuffAI::Brain& brain = *tuff->mBrain;
    brain.mCurrent = -1;
    brain.setAction(0, new Scripted(tuff, "Formation", 1, 0));
    brain.setAction(1, new Scripted(tuff, "Free", 1, 2));
    brain.setAction(5, new Scripted(tuff, "Work", result, policy));
    brain.start(5, nullptr);
    calls().clear();
    return tuff;
  }
};

TEST_F(TuffAITest, TheReplacementStartsBeforeTheEndedActionHearsItsEnd) {
  struct Case {
    int result, policy;
    bool nearCaptain;
    std::vector<std::string> log;
    int current;
  };
  const Case cases[] = {
      {0, 1, false, {"Work exec", "Work cleanup", "Free init", "Work finished"}, 1},
      {2, 1, false, {"Work exec", "Work cleanup", "Free init", "Work failed"}, 1},
      {0, 0, true, {"Work exec", "Work cleanup", "Formation init", "Work finished"}, 0},
      {0, 0, false, {"Work exec", "Work cleanup", "Free init", "Work finished"}, 1},
      // Any other policy starts nothing: the ended action stays and runs
      // again next tick.
      {2, 2, true, {"Work exec", "Work failed", "Work exec", "Work failed"}, 5},
      {1, 1, true, {"Work exec", "Work exec"}, 5},
  };
  for (const Case& c : cases) {
    Tuff* tuff = scripted(c.result, c.policy);
    delete naviMgr;
    naviMgr = nullptr;
    Navi* navi = c.nearCaptain ? captain(0, tuff->getPosition() + Vector3f(100.0f, 0.0f, 0.0f)) : nullptr;
    tuff->mBrain->exec();
    if (tuff->getCurrActionID() == 5) tuff->mBrain->exec();
    EXPECT_EQ(calls(), c.log) << c.result << " " << c.policy;
    EXPECT_EQ(tuff->getCurrActionID(), c.current) << c.result << " " << c.policy;
    if (c.current == 0) {
      EXPECT_EQ(tuff->mNavi, navi);
      EXPECT_EQ(tuff->mOwnerNaviIndex, 0);
    }
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
}

TEST_F(TuffAITest, ADeadTuffStartsNothingAndFreeStaysWhenItEnds) {
  Tuff* tuff = scripted(1, 0);
  tuff->setAlive(false);
  EXPECT_FALSE(tuff->mBrain->start(1, nullptr));
  EXPECT_EQ(tuff->getCurrActionID(), -1);
  EXPECT_EQ(tuff->getCurrAction(), nullptr);
  EXPECT_TRUE(calls().empty()) << "no cleanup, no init";

  Tuff* walker = born();
  EXPECT_EQ(walker->getCurrActionID(), 1) << "a new tuff starts free";
  EXPECT_EQ(walker->mBrain->mActions[1]->getEndPolicy(), 2);
  EXPECT_STREQ(walker->mBrain->mActions[13]->mName, "Battle");
}

// The brain's actions describe themselves by their table names; the
// actions the larger ones own and drive keep the base's "Action".
TEST_F(TuffAITest, TheTableActionsCarryTheirNamesAndTheDrivenOnesTheBaseName) {
  Tuff* tuff = born();
  const char* const names[TuffAI::Brain::kActionCount] = {"Formation", "Free",  "Enter",  "Exit",   "Carry",
                                                          "Attack",    "BreakGate", "BreakRock", "Crop", "Weed",
                                                          "Bridge",    "Teki",  "Rescue", "Battle"};
  for (int id = 0; id < TuffAI::Brain::kActionCount; ++id) {
    EXPECT_STREQ(tuff->mBrain->mActions[id]->mName, names[id]) << id;
  }
  TuffAI::ActGotoPos gotoPos(tuff);
  TuffAI::ActApproachPos approach(tuff);
  TuffAI::ActStickAttack stick(tuff);
  TuffAI::ActClimb climb(tuff);
  TuffAI::ActGather gather(tuff);
  TuffAI::ActFollowVectorField follow(tuff);
  TuffAI::ActGotoSlot slot(tuff);
  TuffAI::ActPathMove path(tuff);
  TuffAI::ActFlockAttack flock(tuff);
  TuffAI::ActBore bore(tuff);
  TuffAI::ActRest rest(tuff);
  TuffAI::ActOneshot oneshot(tuff);
  TuffAI::Action* const driven[] = {&gotoPos, &approach, &stick, &climb, &gather,  &follow,
                                    &slot,    &path,     &flock, &bore,  &rest,    &oneshot};
  for (TuffAI::Action* action : driven) {
    char info[64] = {};
    action->getInfo(info);
    EXPECT_STREQ(info, "Action");
  }
}

// Two argument classes answer "CreatureActionArg": the class tag tells
// the formation's own argument from a plain creature argument.
TEST_F(TuffAITest, AnArgumentOfTheWrongClassIsFatalEvenWithTheRightName) {
  Tuff* tuff = born();
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  TuffAI::CreatureActionArg plain(navi);
  TuffAI::ActFormationInitArg formation(navi, 1, 0);
  ASSERT_STREQ(plain.getName(), formation.getName());
  {
    common_test::PanicCapture panics;
    tuff->mBrain->start(0, &plain);
    EXPECT_EQ(panics.only(), "T2Assert");
  }
  {
    common_test::PanicCapture panics;
    tuff->mBrain->start(11, &formation);
    tuff->mBrain->start(0, nullptr);
    EXPECT_EQ(panics.messages().size(), 2u) << "a wrong class for the enemy action, none for the formation";
  }
  common_test::PanicCapture panics;
  EXPECT_TRUE(tuff->mBrain->start(0, &formation));
  EXPECT_EQ(panics.only(), "");
  EXPECT_EQ(static_cast<TuffAI::ActFormation*>(tuff->getCurrAction())->mSlotRequired, 1);
}

TEST_F(TuffAITest, TheNearestCaptainIsCloserThan300WithTiesToTheEarlierOne) {
  struct Case {
    float d0, d1;
    int colour;
    bool versus;
    int expected;
  };
  const Case cases[] = {
      {100.0f, 150.0f, 0, false, 0}, {150.0f, 100.0f, 0, false, 1}, {120.0f, 120.0f, 0, false, 0},
      {300.0f, 300.0f, 0, false, -1}, {299.0f, 400.0f, 0, false, 0},
      // In versus captain 0 leads only red tuffs, captain 1 only blue.
      {50.0f, 200.0f, 0, true, 1},   {200.0f, 50.0f, 1, true, 0},  {50.0f, 400.0f, 0, true, -1},
      {50.0f, 50.0f, 2, true, -1},
  };
  for (const Case& c : cases) {
    gameSystem->mMode = c.versus ? kModeVersus : kModeStory;
    Tuff* tuff = born(c.colour);
    const Vector3f at = tuff->getPosition();
    Navi* first = captain(0, at + Vector3f(c.d0, 0.0f, 0.0f));
    Navi* second = captain(1, at + Vector3f(0.0f, 0.0f, c.d1));
    Navi* found = tuff->mBrain->findNearestNavi();
    EXPECT_EQ(found, c.expected < 0 ? nullptr : (c.expected == 0 ? first : second))
        << c.d0 << " " << c.d1 << " colour " << c.colour << " versus " << c.versus;
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
  gameSystem->mMode = kModeStory;
}

// View mode 0 (no section here): captain 0 may lead without a
// controller, captain 1 may not.
TEST_F(TuffAITest, ACaptainWithoutAControllerQualifiesOnlyForItsViewMode) {
  Tuff* tuff = born();
  Navi* first = captain(0, tuff->getPosition() + Vector3f(100.0f, 0.0f, 0.0f));
  Navi* second = captain(1, tuff->getPosition() + Vector3f(50.0f, 0.0f, 0.0f));
  second->mController = nullptr;
  EXPECT_EQ(tuff->mBrain->findNearestNavi(), first);
  first->mController = nullptr;
  EXPECT_EQ(tuff->mBrain->findNearestNavi(), first);
  first->setAlive(false);
  EXPECT_EQ(tuff->mBrain->findNearestNavi(), nullptr);
}

// With four captains a free red tufflet (team 0, captains 0 and 2) looks
// for its owner first, else the nearest of its team strictly within 300
// (a captain that is down counts as infinitely far), and a captain may
// take it by touch only when it has no owner, is its owner, or the owner is
// down.
TEST_F(TuffAITest, WithFourCaptainsAFreeTuffletGoesToItsOwnTeamAndLeavesALivingOwnerAlone) {
  qstl::navi::GameQuery query;
  query.navi_manager_count = [] { return 4; };
  qstl::navi::set_game_query(query);
  struct QueryReset {
    ~QueryReset() { qstl::navi::set_game_query(qstl::navi::GameQuery{}); }
  } reset;
  delete naviMgr;
  naviMgr = new NaviMgr(4);
  Tuff* tuff = born(Tuff::kRed);
  const Vector3f at = tuff->getPosition();
  struct Case {
    float d0, d2;
    int owner;
    bool secondDown;
    int expected;
  };
  const Case cases[] = {
      {120, 80, NO, false, 2},   // the nearer of the team
      {310, 300, NO, false, -1},  // 300 is out of reach
      {120, 80, NO, true, 0},    // captain 2 down
      {120, 200, 2, false, 2},   // the owner before a nearer teammate
      {80, 80, NO, false, 0},    // a tie keeps the lower index
  };
  for (const Case& c : cases) {
    Navi* navis[4] = {captain(0, at + Vector3f(c.d0, 0.0f, 0.0f)), captain(1, at + Vector3f(10.0f, 0.0f, 0.0f)),
                      captain(2, at + Vector3f(0.0f, 0.0f, c.d2)), captain(3, at + Vector3f(0.0f, 0.0f, 10.0f))};
    for (Navi* navi : navis) navi->setAlive(true);
    navis[2]->setAlive(!c.secondDown);
    tuff->mOwnerNaviIndex = static_cast<std::uint8_t>(c.owner);
    EXPECT_EQ(t2_tuff_return_navi(tuff), c.expected < 0 ? nullptr : navis[c.expected])
        << c.d0 << " " << c.d2 << " owner " << c.owner << " down " << c.secondDown;
  }
  Navi* first = naviMgr->getAt(0);
  Navi* third = naviMgr->getAt(2);
  first->setAlive(true);
  tuff->mOwnerNaviIndex = 0;
  EXPECT_FALSE(t2_navi_can_touch(tuff, third)) << "captain 0 owns it and stands";
  EXPECT_TRUE(t2_navi_can_touch(tuff, first));
  first->setAlive(false);
  EXPECT_TRUE(t2_navi_can_touch(tuff, third)) << "its owner is down";
  first->setAlive(true);
  tuff->mOwnerNaviIndex = NO;
  EXPECT_TRUE(t2_navi_can_touch(tuff, third));
}

}  // namespace
