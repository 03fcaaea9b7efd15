// The game system: frame counter, pause arming, the gating of the managers
// it drives, registration order, the day clock's stop conditions and the
// forwarding to the section.
#include "Game/GameSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "sysVTU/Graphics.h"
#include "plugProjectArvellU/WorldFixture.h"

namespace {

using world_test::WorldTest;

// A manager that writes its calls into a shared log.
struct RecordingMgr : public GenericObjectMgr {
  // By default a manager stops on pause and on menu freeze and takes part in both view calculation
  // passes. The log is held by reference, so several managers can share one and their relative
  // order becomes visible. It must outlive them.
  RecordingMgr(std::string name, std::vector<std::string>& log, bool stopsPause = true,
               bool stopsFreeze = true, int drawPassOnly = 0)
      : name(std::move(name)), log(log), pause(stopsPause), freeze(stopsFreeze), drawOnly(drawPassOnly) {}
  void doAnimation() override { log.push_back(name + ".anim"); }
  void doEntry() override { log.push_back(name + ".entry"); }
  void doSetView(int v) override { log.push_back(name + ".view" + std::to_string(v)); }
  void doViewCalc() override { log.push_back(name + ".calc"); }
  void doSimulation(float) override { log.push_back(name + ".sim"); }
  void doDirectDraw(Graphics&) override { log.push_back(name + ".direct"); }
  void doViewportDraw(Viewport*) override { log.push_back(name + ".vpdraw"); }
  void loadResources() override { log.push_back(name + ".load"); }
  // These three answers are what the game system asks before it forwards a call. The tests vary
  // them through the constructor.
  bool stopsOnPause() override { return pause; }
  bool stopsOnMenuFreeze() override { return freeze; }
  int viewCalcInDrawPassOnly() override { return drawOnly; }
  std::string name;
  std::vector<std::string>& log;
  bool pause, freeze;
  int drawOnly;
};

// Puts a space only between entries, so an empty log gives an empty string and the expected order
// can be written as one line.
std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += (text.empty() ? "" : " ") + l;
  return text;
}

TEST_F(WorldTest, TheFrameCounterWrapsAfter0x40000000AndFramesSinceCountsAcrossTheWrap) {
  Game::GameSystem* gs = makeGameSystem();
  // Two below the wrap, so five frames pass through the largest value, the return to 0 and two
  // frames beyond it.
  gs->mFrameCounter = 0x3FFFFFFE;
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    gs->startFrame();
    seen.push_back(gs->mFrameCounter);
  }
  EXPECT_EQ(seen, (std::vector<int>{0x3FFFFFFF, 0x40000000, 0, 1, 2}));
  // The counter stands at 2. Since 0x40000000 the frames 0, 1 and 2 have begun, which is 3
  // although the plain difference is negative. The last check, from 1 to 2, needs no wrap.
  EXPECT_EQ(gs->framesSince(0x40000000), 3);
  EXPECT_EQ(gs->framesSince(0x3FFFFFFF), 4);
  EXPECT_EQ(gs->framesSince(1), 1);
}

TEST_F(WorldTest, APauseWithDelay3HoldsFromTheSecondFollowingFrameAndIsNotReArmed) {
  Game::GameSystem* gs = makeGameSystem();
  gs->startFrame();
  // setPause() returns the state before the call. paused() reports the request at once, while
  // isPausedSoft() waits until the delay has run out.
  EXPECT_FALSE(gs->setPause(true, "message", 3)) << "the old value";
  EXPECT_TRUE(gs->paused());
  EXPECT_FALSE(gs->isPausedSoft()) << "rest of this frame";
  gs->endFrame();
  gs->startFrame();
  EXPECT_FALSE(gs->isPausedSoft()) << "the next frame";
  gs->endFrame();
  gs->startFrame();
  EXPECT_TRUE(gs->isPausedSoft()) << "the second following frame";

  // A pause that already holds ignores the new delay. If it were armed again, the game would run
  // on for a few frames each time a second caller asked for a pause.
  EXPECT_TRUE(gs->setPause(true, "open-sm", 3)) << "already holding";
  EXPECT_EQ(gs->mPauseDelay, 0) << "not re-armed";
  EXPECT_TRUE(gs->isPausedSoft());

  // Releasing takes no notice of the delay argument of 3.
  EXPECT_TRUE(gs->setPause(false, "message", 3)) << "the old value";
  EXPECT_FALSE(gs->paused());
  EXPECT_FALSE(gs->isPausedSoft()) << "ends at once";
}

TEST_F(WorldTest, AnimationAndSimulationAreGatedByPauseAndMenuFreezeOthersReachEveryManager) {
  std::vector<std::string> log;
  RecordingMgr plain("plain", log);
  // The map and the hud are opposites: the map stops on pause only, the hud on menu freeze only.
  // Each gate can therefore be seen on its own.
  RecordingMgr map("map", log, true, false);    // the map: runs through the menu freeze
  RecordingMgr hud("hud", log, false, true);    // runs while paused
  Game::GameSystem* gs = makeGameSystem();
  gs->addObjectMgr(&plain);
  gs->addObjectMgr(&map);
  gs->addObjectMgr(&hud);

  struct Case {
    const char* name;
    bool paused;
    bool freeze;
    const char* expected;
  };
  // In the last case the hud runs although it stops on menu freeze. While the pause holds, only
  // the answer about the pause counts.
  const Case cases[] = {
      {"running", false, false, "plain.anim map.anim hud.anim plain.sim map.sim hud.sim"},
      {"paused", true, false, "hud.anim hud.sim"},
      {"menu freeze", false, true, "map.anim map.sim"},
      {"paused and frozen", true, true, "hud.anim hud.sim"},
  };
  for (const Case& c : cases) {
    // The pause is lifted first because one that already holds is not armed again. With a delay of
    // 0 it then takes effect before doAnimation() is called.
    gs->setPause(false, "", 0);
    gs->setPause(c.paused, "test", 0);
    gs->setMenuFreeze(c.freeze, "open-cont");
    log.clear();
    gs->doAnimation();
    gs->doSimulation(1.0f / 60.0f);
    EXPECT_EQ(join(log), c.expected) << c.name;
    log.clear();
    // Entry, view and viewport drawing have the same expected text in all four cases, since
    // neither pause nor freeze holds them back. The null viewport is harmless here because the
    // recording manager does not look at it.
    gs->doEntry();
    gs->doSetView(1);
    gs->doViewportDraw(nullptr);
    EXPECT_EQ(join(log),
              "plain.entry map.entry hud.entry plain.view1 map.view1 hud.view1 plain.vpdraw "
              "map.vpdraw hud.vpdraw")
        << c.name;
  }
  // Only the registration is dropped. The managers are locals of this test and stay alive.
  gs->resetMgr();
  log.clear();
  gs->doEntry();
  EXPECT_EQ(join(log), "") << "reset empties the registry";
}

TEST_F(WorldTest, ViewCalculationSkipsDrawPassOnlyManagersInTheUpdatePassAndDirectDrawIsNotForwarded) {
  std::vector<std::string> log;
  RecordingMgr map("map", log);
  RecordingMgr enemy("enemy", log, true, true, 1);
  Game::GameSystem* gs = makeGameSystem();
  gs->addObjectMgr(&map);
  gs->addObjectMgr(&enemy);
  // The pass is chosen by a static mode of the model class and not by an argument, so the test
  // must switch it before each call. The reset below also leaves the mode as later tests expect
  // it.
  SysShape::Model::setViewCalcModeImm();
  gs->doViewCalc();
  EXPECT_EQ(join(log), "map.calc") << "update pass";
  log.clear();
  SysShape::Model::resetViewCalcMode();
  gs->doViewCalc();
  EXPECT_EQ(join(log), "map.calc enemy.calc") << "draw pass";
  log.clear();
  Graphics graphics;
  // Neither direct drawing nor resource loading is passed on, so the log stays empty after both
  // calls.
  gs->doDirectDraw(graphics);
  gs->loadResources();
  EXPECT_EQ(join(log), "");
}

TEST_F(WorldTest, ADetachedManagerAddedBackIsVisitedLastAndDoubleRegistrationIsRefused) {
  std::vector<std::string> log;
  RecordingMgr a("a", log), b("b", log), c("c", log), stranger("x", log);
  Game::GameSystem* gs = makeGameSystem();
  gs->addObjectMgr(&a);
  gs->addObjectMgr(&b);
  gs->addObjectMgr(&c);
  // Detaching hands back the list node with its manager still in it, so the manager can be
  // registered again without a new node.
  TObjectNode<GenericObjectMgr>* node = gs->detachObjectMgr(&a);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->mObject, &a);
  gs->doEntry();
  EXPECT_EQ(join(log), "b.entry c.entry");
  gs->addObjectMgrNode(node);
  log.clear();
  gs->doEntry();
  EXPECT_EQ(join(log), "b.entry c.entry a.entry") << "the same node, now last";
  // A manager that was not registered is not found: detaching it gives null and removing it
  // changes nothing.
  EXPECT_EQ(gs->detachObjectMgr(&stranger), nullptr);
  gs->removeObjectMgr(&stranger);
  // The node is already in the list. The second registration is reported and leaves the list as it
  // was, which the later order "c a" confirms.
  gs->addObjectMgrNode(node);
  EXPECT_EQ(panics_.only(), "CNode add err count 2\n");
  gs->removeObjectMgr(&b);
  log.clear();
  gs->doEntry();
  EXPECT_EQ(join(log), "c.entry a.entry");
  delete gs->findNode(&b);  // removed nodes are the caller's
}

TEST_F(WorldTest, StartFrameAdvancesTheUpdatePhaseAlwaysAndTheClockOnlyWhenPlayRuns) {
  Game::UpdateMgr phases;
  // With three slots the phase goes 0, 1, 2 and back to 0, which is why the check below takes the
  // sum modulo 3.
  phases.create(3);
  Game::updateMgr = &phases;
  Game::MoviePlayer movie;
  Game::GameSystem* gs = makeGameSystem();
  Game::TimeMgr* clock = gs->mTimeMgr;
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(Game::timeMgr, clock);
  EXPECT_TRUE(clock->isStopped()) << "made stopped";
  EXPECT_FLOAT_EQ(clock->mHour, 7.0f) << "no time file: the defaults";
  // The clock is created stopped and would not advance in any case, so the flag is cleared here
  // and again before each case.
  clock->resetFlag(Game::TimeMgr::kStopped);

  // Each case sets up one condition that may stop the clock. The lambdas capture nothing and so
  // fit a plain function pointer.
  struct Case {
    const char* name;
    void (*arrange)(Game::GameSystem&, Game::MoviePlayer&);
    bool advances;
  };
  // A pause that is still arming stops the clock too, although isPausedSoft() would not yet report
  // it: the clock follows the request and not the delayed state.
  const Case cases[] = {
      {"play runs", [](Game::GameSystem&, Game::MoviePlayer&) {}, true},
      {"soft pause", [](Game::GameSystem& g, Game::MoviePlayer&) { g.setPause(true, "", 0); }, false},
      {"pause still arming", [](Game::GameSystem& g, Game::MoviePlayer&) { g.setPause(true, "", 3); }, false},
      {"menu freeze", [](Game::GameSystem& g, Game::MoviePlayer&) { g.setMenuFreeze(true, ""); }, false},
      {"new tuff met", [](Game::GameSystem& g, Game::MoviePlayer&) { g.setFlag(0x08); }, false},
      {"movie plays",
       [](Game::GameSystem&, Game::MoviePlayer& m) {
         m.mFlags = Game::MoviePlayer::kActive;
         Game::moviePlayer = &m;
       },
       false},
      {"day 0", [](Game::GameSystem& g, Game::MoviePlayer&) { g.mTimeMgr->mDayCount = 0; }, false},
      {"clock stopped",
       [](Game::GameSystem& g, Game::MoviePlayer&) { g.mTimeMgr->setFlag(Game::TimeMgr::kStopped); }, false},
  };
  // Brings back the state in which play runs, so that a case is not affected by the one before it.
  // The day is set to 2 because day 0 alone would stop the clock.
  for (const Case& c : cases) {
    gs->setPause(false, "", 0);
    gs->setMenuFreeze(false, "");
    gs->resetFlag(0x08);
    movie.mFlags = 0;
    Game::moviePlayer = nullptr;
    clock->resetFlag(Game::TimeMgr::kStopped);
    clock->mDayCount = 2;
    c.arrange(*gs, movie);
    // Both values are read after arrange() and just before the frame, so the comparison covers
    // that one startFrame(). The phase must move in every case, the clock only in the first.
    const int phase = phases.mCurrentSlot;
    const float seconds = clock->mSeconds;
    gs->startFrame();
    EXPECT_EQ(phases.mCurrentSlot, (phase + 1) % 3) << c.name;
    EXPECT_EQ(clock->mSeconds > seconds, c.advances) << c.name;
  }
  // The movie player is a local variable, so the global must not point at it after the test.
  Game::moviePlayer = nullptr;
}

TEST_F(WorldTest, InitReadsTheTimeFileAndFreshStateWhileTheConstructorMakesTheCellParameters) {
  // The time file sets the starting hour to 9.5 and the length of a day to 2400 seconds, with
  // carriage returns at the line ends.
  kit().insertDisc({{"/user/Tresh/time/time.ini",
                     [] {
                       const std::string text = "{fp00} 4 9.5\r\n{fp02} 4 2400\r\n{_eof}\r\n";
                       return std::vector<std::uint8_t>(text.begin(), text.end());
                     }()}});
  Game::GameSystem* gs = new Game::GameSystem(nullptr);
  Game::gameSystem = gs;
  ASSERT_NE(Game::CellMgrParms::sInstance, nullptr);
  EXPECT_FALSE(Game::CellMgrParms::sInstance->mUseBuffer());
  EXPECT_TRUE(Game::CellMgrParms::sInstance->mMagicNumber());
  EXPECT_FALSE(Game::CellMgrParms::sInstance->mGHalf());
  EXPECT_FALSE(Game::CellMgrParms::sInstance->mUpdateMgr());
  Game::CellMgrParms* parms = Game::CellMgrParms::sInstance;
  // Building a second system must leave the shared cell parameters alone. The pointer is compared
  // to show that they are not replaced.
  Game::GameSystem second(nullptr);
  EXPECT_EQ(Game::CellMgrParms::sInstance, parms) << "made only when none exists";

  // Every field that init() resets is first given a nonzero value, since a zero found afterwards
  // would otherwise prove nothing.
  gs->mFlags = 0x3F;
  gs->mFrameCounter = 99;
  gs->mIsMenuFreeze = 1;
  gs->mIsPaused = 1;
  gs->mPauseDelay = 4;
  gs->mIsMoviePause = 1;
  gs->init();
  EXPECT_EQ(gs->mFlags, 0);
  EXPECT_EQ(gs->mFrameCounter, 0);
  EXPECT_EQ(gs->mIsMenuFreeze + gs->mIsPaused + gs->mPauseDelay + gs->mIsMoviePause, 0);
  ASSERT_NE(gs->mTimeMgr, nullptr);
  EXPECT_FLOAT_EQ(gs->mTimeMgr->mHour, 9.5f);
  // The seconds are derived from the hour: 9.5 / 24 x 2400 = 950.
  EXPECT_FLOAT_EQ(gs->mTimeMgr->mSeconds, 9.5f / 24.0f * 2400.0f);
  // Reading a time file does not start the clock.
  EXPECT_TRUE(gs->mTimeMgr->isStopped());
  EXPECT_EQ(panics_.only(), "");
}

// A game section on a heap of its own, without a display.
struct TestSection : public Game::BaseGameSection {
  // The false argument builds the section without a display, and the two overrides below do
  // nothing, so only the base class is exercised.
  explicit TestSection(QKRHeap* heap) : BaseGameSection(heap, false) {}
  bool doUpdate() override { return false; }
  void doDraw(Graphics&) override {}
};

TEST_F(WorldTest, FadesDrawBuffersAndTheLightManagerGoToTheSectionAndNothingHappensWithoutOne) {
  Game::GameSystem* lone = makeGameSystem();
  // Each of these calls would need the section. Without one they return quietly, and even buffer
  // 12, which is out of range, raises no assertion.
  lone->startWipeOut(1.0f);
  lone->setBlackScreen();
  lone->setDrawBuffer(12);
  EXPECT_EQ(lone->getLightMgr(), nullptr);
  EXPECT_EQ(panics_.only(), "") << "no section, nothing reached";
  delete lone;

  QKRExpHeap* parent = QKRExpHeap::create(1u << 20, QKRHeap::getCurrentHeap(), false);
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  auto* section = new TestSection(parent);
  // Makes the earlier heap current again whatever the section's constructor left behind, so the
  // game system and later allocations do not come from the section's heap.
  QKRHeap::makeCurrent(previous);
  Game::GameSystem* gs = makeGameSystem(section);
  struct Case {
    const char* name;
    void (*call)(Game::GameSystem&);
    // Returns the fader the call is expected to select. It is a reference so that its address can
    // be compared with the section's current fader.
    WipeBase& (*fader)(Game::BaseGameSection&);
    float duration;
    bool covered;
  };
  using S = Game::BaseGameSection;
  const Case cases[] = {
      {"wipe out", [](Game::GameSystem& g) { g.startWipeOut(0.5f); },
       [](S& s) -> WipeBase& { return s.mWipeOutFader; }, 0.5f, false},
      {"wipe in", [](Game::GameSystem& g) { g.startWipeIn(0.75f); },
       [](S& s) -> WipeBase& { return s.mWipeInFader; }, 0.75f, true},
      {"wipe out-in", [](Game::GameSystem& g) { g.startWipeOutIn(1.25f); },
       [](S& s) -> WipeBase& { return s.mWipeOutInFader; }, 1.25f, false},
      {"black", [](Game::GameSystem& g) { g.setBlackScreen(); },
       [](S& s) -> WipeBase& { return s.mBlackFader; }, 999.0f, true},
      {"clear black", [](Game::GameSystem& g) { g.clearBlackScreen(); },
       [](S& s) -> WipeBase& { return s.mBlackFader; }, 999.0f, false},
  };
  // The cases run in sequence on one section, so each call must replace the fader chosen before
  // it. Black and clear black share one fader and differ only in whether the screen starts
  // covered. A wipe in also starts covered, a wipe out does not.
  for (const Case& c : cases) {
    c.call(*gs);
    EXPECT_EQ(section->mCurrentFader, &c.fader(*section)) << c.name;
    EXPECT_TRUE(section->mCurrentFader->isActive()) << c.name;
    EXPECT_FLOAT_EQ(section->mCurrentFader->mDuration, c.duration) << c.name;
    EXPECT_EQ(section->isFaderDark(), c.covered) << c.name << ": just started";
  }
  // 9 is the last index accepted. 10 raises an assertion and leaves the stored index at 9.
  gs->setDrawBuffer(9);
  EXPECT_EQ(section->mDrawBufferIndex, 9);
  gs->setDrawBuffer(10);
  EXPECT_EQ(panics_.only(), "T2Assert");
  EXPECT_EQ(section->mDrawBufferIndex, 9);
  // Only the address matters: the pointer is stored and compared but never followed, so no real
  // light manager is needed.
  auto* light = reinterpret_cast<Game::GameLightMgr*>(section);
  section->mLightMgr = light;
  EXPECT_EQ(gs->getLightMgr(), light);
  // The borrowed address is taken out before the section is deleted, so its destructor does not
  // find a light manager there.
  section->mLightMgr = nullptr;
  // The system goes first because it refers to the section, and the parent heap goes last because
  // the section was built on it.
  delete gs;
  delete section;
  QKRHeap::makeCurrent(previous);
  parent->destroy();
}

}  // namespace
