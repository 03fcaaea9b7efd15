// Forced versus stages and challenge courses, the start of a game tick's
// update and the captain stats, on a fake title state and captain manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/session/harness_fixture.h"
#include "qstl/game/navi_rules.h"
#include "qstl/game_hooks.h"
#include "qstl/harness.h"
#include "session/run_state.h"

namespace {

// Plays the title state behind StageTarget's void* context. The mode, stage, timer and loading
// hooks append to the one calls list, so a test checks their order as well as their arguments.
struct FakeTitle {
  int size = 5;
  // Becomes store_stage's answer; false plays a stage without data, which ends the run with status
  // 2.
  bool data = true;
  std::vector<std::string> calls;
  // Two different starting values, so an untouched pair (7, 8) can be told from one overwritten
  // with the environment's 4.
  std::int32_t handicap[2] = {7, 8};
};

// The lambdas capture nothing and reach the title only through the context pointer, so the title
// must outlive the returned target.
qstl::game_hooks::StageTarget target(FakeTitle& title) {
  qstl::game_hooks::StageTarget s;
  s.context = &title;
  s.list_size = [](void* c) { return static_cast<FakeTitle*>(c)->size; };
  s.set_game_mode = [](void* c, int mode) { static_cast<FakeTitle*>(c)->calls.push_back("mode " + std::to_string(mode)); };
  s.store_stage = [](void* c, int index) {
    auto* title = static_cast<FakeTitle*>(c);
    title->calls.push_back("stage " + std::to_string(index));
    return title->data;
  };
  // Hands out the array itself, not a copy, so what the hook layer writes lands in title.handicap.
  s.handicaps = [](void* c) { return static_cast<FakeTitle*>(c)->handicap; };
  // This hook and enter_loading read session_running() at the moment they are called. The expected
  // lists hold a plain "timer" followed by "load (running)", which pins the session's start
  // between the two.
  s.start_timer = [](void* c) {
    static_cast<FakeTitle*>(c)->calls.push_back(qstl::harness::session_running() ? "timer (running)" : "timer");
  };
  s.enter_loading = [](void* c) {
    static_cast<FakeTitle*>(c)->calls.push_back(qstl::harness::session_running() ? "load (running)" : "load");
  };
  return s;
}

class FlowHooks : public harness_test::HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    // The hook layer keeps state between calls, such as the stats switch that it reads once, so
    // each test has to begin from a reset.
    qstl::game_hooks::reset_for_test();
  }
  void TearDown() override {
    qstl::game_hooks::reset_for_test();
    // The stats test installs a query whose size lambda dereferences the global c, and sets c back
    // to null at its end. An empty query keeps later code from calling that lambda.
    qstl::navi::set_game_query({});
    HarnessTest::TearDown();
  }
  // An index of -1 leaves that kind of stage unforced; 0 is a real stage, not "none".
  static void force(int vs, int ch) {
    qstl::harness::Config c;
    c.vs_stage = vs;
    c.ch_stage = ch;
    apply(c);
  }
};

TEST_F(FlowHooks, AForcedVersusStageIsTakenModuloTheListAndStartsTheSession) {
  FakeTitle title;
  EXPECT_FALSE(qstl::game_hooks::apply_vs_stage(target(title)));  // nothing forced
  EXPECT_TRUE(title.calls.empty());
  // The list has 5 entries, so 7 is taken as 7 % 5 = 2 and the title is told "stage 2".
  force(7, -1);
  env_.set("QSTL_VS_HANDICAP", "4");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(qstl::game_hooks::apply_vs_stage(target(title)));
  const std::string first = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(title.calls, (std::vector<std::string>{"mode 1", "stage 2", "timer", "load (running)"}));
  EXPECT_EQ(title.handicap[0], 4);  // the aid, with no harness handicaps and no match
  EXPECT_EQ(title.handicap[1], 4);
  EXPECT_EQ(first.find("reseed"), std::string::npos);  // the first start keeps the session seed
  // The run's next stage reseeds its floor with start number 1.
  testing::internal::CaptureStderr();
  // Starts count from 0, so this second one is number 1. Its log is searched for the reseed text,
  // not compared whole, so other lines on stderr do no harm.
  EXPECT_TRUE(qstl::game_hooks::apply_vs_stage(target(title)));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("floor 1 reseed"), std::string::npos);
}

TEST_F(FlowHooks, AForcedChallengeCourseSetsModeThreeAndNoHandicaps) {
  force(-1, 12);
  FakeTitle title;
  // With 30 courses the forced 12 stays 12 (12 % 30), so this test is about the mode and the
  // handicaps and not the wrap.
  title.size = 30;
  // The same variable that sets both handicaps in a versus start; here it must leave 7 and 8
  // alone.
  env_.set("QSTL_VS_HANDICAP", "4");
  testing::internal::CaptureStderr();
  // With only a challenge course forced, the versus path declines without calling a recording
  // hook: the list checked below holds the challenge path's calls alone.
  EXPECT_FALSE(qstl::game_hooks::apply_vs_stage(target(title)));
  EXPECT_TRUE(qstl::game_hooks::apply_ch_stage(target(title)));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(title.calls, (std::vector<std::string>{"mode 3", "stage 12", "timer", "load (running)"}));
  EXPECT_EQ(title.handicap[0], 7);
  EXPECT_EQ(title.handicap[1], 8);
}

// EXPECT_EXIT runs its statement in a child process, so the exit does not end the test program,
// and what the statement changes there is not seen by the next case.
TEST_F(FlowHooks, AStageThatCannotBeAppliedEndsTheRunWithStatusTwo) {
  struct Case {
    bool versus;
    bool context;
    int size;
    bool data;
    const char* message;
  };
  // Each row spoils one thing: the context, the size or the stage data. A null context and a size
  // of -1 both count as "no list", while 0 is a list that is empty and must be caught before the
  // modulo, which is undefined for a divisor of 0.
  const Case cases[] = {
      {true, false, 5, true, "--vs-stage: no VS stage list"},
      {true, true, -1, true, "--vs-stage: no VS stage list"},
      {true, true, 0, true, "--vs-stage: the VS stage list is empty"},
      {true, true, 5, false, "--vs-stage: no data for the stage"},
      {false, false, 5, true, "--ch-stage: no Challenge course list"},
      {false, true, -1, true, "--ch-stage: no Challenge course list"},
      {false, true, 0, true, "--ch-stage: the Challenge course list is empty"},
      {false, true, 5, false, "--ch-stage: no data for the course"},
  };
  for (const Case& c : cases) {
    // Index 3 fits the default list of 5, so a failure comes from the spoiled field and not from
    // the index.
    force(c.versus ? 3 : -1, c.versus ? -1 : 3);
    FakeTitle title;
    title.size = c.size;
    title.data = c.data;
    qstl::game_hooks::StageTarget s = target(title);
    // The target's hooks would dereference this null pointer, so the expected message can only
    // appear if the context is checked before a hook is called.
    if (!c.context) s.context = nullptr;
    // The pattern is anchored at both ends, so the child's stderr must hold this one line and
    // nothing else.
    const std::string expected = std::string("^qstl: net: ") + c.message + ": the harness run cannot start; exiting 2\n$";
    if (c.versus) {
      EXPECT_EXIT(qstl::game_hooks::apply_vs_stage(s), testing::ExitedWithCode(2), expected);
    } else {
      EXPECT_EXIT(qstl::game_hooks::apply_ch_stage(s), testing::ExitedWithCode(2), expected);
    }
  }
}

// Captain i is described by element i of each array. Captain 1 starts with a squad of 5 so that
// its maximum can outlast a later drop to 2.
struct FakeCaptains {
  int size = 4;
  float x[4] = {0, 100, 200, 300};
  float z[4] = {0, 0, 0, 0};
  bool alive[4] = {true, true, true, true};
  int squad[4] = {0, 5, 0, 0};
  std::vector<int> killed;
  int camera_updates = 0;
};
// The flow hooks capture nothing and find their data through this pointer. It must point at a live
// FakeCaptains before a hook runs.
FakeCaptains* c = nullptr;
// Only its address is used, as a manager pointer that is not null.
int g_mgr = 0;

qstl::game_hooks::FlowOps flow_ops() {
  qstl::game_hooks::FlowOps ops;
  ops.captain_mgr = []() -> void* { return &g_mgr; };
  ops.captain_mgr_size = [] { return c->size; };
  // Does no bounds check, so the index must stay below captain_mgr_size(), which is 4 by default.
  ops.captain = [](int i, float* x, float* z, bool* alive, int* squad) {
    *x = c->x[i];
    *z = c->z[i];
    *alive = c->alive[i];
    *squad = c->squad[i];
    return true;
  };
  ops.kill_captain = [](int i) { c->killed.push_back(i); };
  ops.update_cameras = [] { ++c->camera_updates; };
  return ops;
}

TEST_F(FlowHooks, StatsFollowTheCaptainsAndPrintEveryEighteenHundredTicks) {
  // Must be set before the first update, because the switch is read once and then kept.
  env_.set("QSTL_NPLAYER_STATS", "1");
  force(0, -1);
  FakeCaptains captains;
  c = &captains;
  qstl::navi::set_game_query({[] { return c->size; }, [] { return 1; }});
  qstl::game_hooks::set_flow_ops(flow_ops());
  qstl::harness::RunState& s = qstl::harness::run_state();
  testing::internal::CaptureStdout();
  s.tick = 0;
  // This call still samples the starting state: distances are later measured from these positions,
  // and captain 1's squad of 5, seen only here, is what gives squadmax=5 in the output.
  qstl::game_hooks::section_update_begin();  // tick 0 prints nothing
  // Captain 1 walks 3-4-5 steps; captain 2 is down and its walk is lost,
  // its previous position kept for when it stands up again.
  captains.x[1] = 103;
  // From (100, 0) to (103, 4) is sqrt(9 + 16) = 5, the walked=5 of captain 1. It then stands
  // still, so the total is still 5 at tick 3600.
  captains.z[1] = 4;
  captains.alive[2] = false;
  captains.x[2] = 900;
  captains.squad[1] = 2;
  s.tick = 1799;
  qstl::game_hooks::section_update_begin();
  s.tick = 1800;
  qstl::game_hooks::section_update_begin();
  qstl::game_hooks::section_update_begin();  // the same tick once
  captains.alive[2] = true;
  // Measured from the kept position (200, 0), the move to (203, -4) adds 5. Measured from x = 900,
  // where it was moved while down, it would add about 697.
  captains.x[2] = 203;
  captains.z[2] = -4;
  s.tick = 3600;
  qstl::game_hooks::section_update_begin();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "qstl: nplayer: tick=1800 captain=0 team=0 alive=1 walked=0 squad=0 squadmax=0 x=0 z=0\n"
            "qstl: nplayer: tick=1800 captain=1 team=1 alive=1 walked=5 squad=2 squadmax=5 x=103 z=4\n"
            "qstl: nplayer: tick=1800 captain=2 team=0 alive=0 walked=0 squad=0 squadmax=0 x=200 z=0\n"
            "qstl: nplayer: tick=1800 captain=3 team=1 alive=1 walked=0 squad=0 squadmax=0 x=300 z=0\n"
            "qstl: nplayer: tick=3600 captain=0 team=0 alive=1 walked=0 squad=0 squadmax=0 x=0 z=0\n"
            "qstl: nplayer: tick=3600 captain=1 team=1 alive=1 walked=5 squad=2 squadmax=5 x=103 z=4\n"
            "qstl: nplayer: tick=3600 captain=2 team=0 alive=1 walked=5 squad=0 squadmax=0 x=203 z=-4\n"
            "qstl: nplayer: tick=3600 captain=3 team=1 alive=1 walked=0 squad=0 squadmax=0 x=300 z=0\n");
  // One camera update per call: ticks 0, 1799, 1800 twice and 3600. The repeated tick suppresses
  // only the second print.
  EXPECT_EQ(captains.camera_updates, 5);
  EXPECT_TRUE(captains.killed.empty());  // no replay, no kill event
  c = nullptr;
}

TEST_F(FlowHooks, StatsAreOffUnlessTheSwitchIsExactlyOne) {
  // "11" shows that the whole value is compared, not just its first character.
  for (const char* value : {"", "0", "11", "yes"}) {
    // Without this reset the answer read for the first value would be kept for the others.
    qstl::game_hooks::reset_for_test();
    env_.set("QSTL_NPLAYER_STATS", value);
    EXPECT_FALSE(qstl::game_hooks::stats_enabled()) << value;
  }
  qstl::game_hooks::reset_for_test();
  env_.set("QSTL_NPLAYER_STATS", "1");
  EXPECT_TRUE(qstl::game_hooks::stats_enabled());
  env_.unset("QSTL_NPLAYER_STATS");
  EXPECT_TRUE(qstl::game_hooks::stats_enabled());  // read once
}

TEST_F(FlowHooks, MenuQuestionsAskTheGame) {
  // SetUp has just reset the hook layer, so no flow ops are set; both questions then answer false.
  EXPECT_FALSE(qstl::game_hooks::game_in_progress());
  EXPECT_FALSE(qstl::game_hooks::game_menu_open());
  // Static for the captureless hooks; set here so a repeated run starts alike.
  static int scene;
  static bool playing;
  scene = 10024;
  playing = true;
  qstl::game_hooks::FlowOps ops;
  ops.game_in_progress = [] { return playing; };
  ops.current_scene = [] { return scene; };
  qstl::game_hooks::set_flow_ops(ops);
  EXPECT_TRUE(qstl::game_hooks::game_in_progress());
  EXPECT_TRUE(qstl::game_hooks::game_menu_open());
  // The ops stay installed while the values behind them change, which shows that the answers are
  // fetched at each question and not kept from the first.
  scene = 10025;
  playing = false;
  EXPECT_FALSE(qstl::game_hooks::game_in_progress());
  EXPECT_FALSE(qstl::game_hooks::game_menu_open());
}

}  // namespace
