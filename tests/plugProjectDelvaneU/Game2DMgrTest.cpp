// The game 2D manager as the game states drive it: a golden trace of
// open, poke, check and close calls with their result codes and the scenes
// they leave, the scene sound paused and resumed around modal screens, the
// refusals, and the pause menu's records as the pages find them.
#include <gtest/gtest.h>

#include <cstring>

#include <functional>
#include <sstream>
#include <string>

#include "Game/GameSystem.h"
#include "Game/TimeMgr.h"
#include "Delvane/Scenes.h"
#include "cw/CourseName.h"
#include "cw/FloorTitle.h"
#include "cw/SMenuBase.h"
#include "cw/TitleArchive.h"
#include "hd/ResultScenes.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "support/card_screen_files.h"
#include "support/front_end_files.h"
#include "support/result_files.h"
#include "support/title_screen_files.h"
#include "sysVTU/Graphics.h"

namespace {

using screen_test::Game2DTest;

// Within this namespace the plain name means the fixture, so the tests reach the manager's static
// calls as Screen::Game2DMgr. The helpers build the trace and bring the screens back to a known
// state between steps.
class Game2DMgr : public Game2DTest {
 protected:
  // "<label>=<result> scene=<type>[ saved=<types>]".
  void log(const std::string& label, long result) {
    // The caller's argument is evaluated before this body runs, so the line shows the scenes as
    // the logged call left them.
    std::ostringstream line;
    line << label << "=" << result << " scene=" << screens_->getSceneType();
    // The type in brackets is the running table entry's own and is missing while there is no
    // current scene. It can differ from getSceneType: a container logs "scene=10004(10008)".
    if (auto* table = scene()) line << "(" << table->getEntry().mType << ")";
    for (std::uint32_t type : saved()) line << " saved=" << type;
    trace_ += line.str() + "\n";
  }
  // Settles first, so that no request is pending when the reset is asked for. The pause flag is
  // written directly, which leaves the recorder's pause and unpause counts as they were. A failed
  // ASSERT in here ends only this helper, not the test that called it.
  void fresh() {
    settle();
    ASSERT_TRUE(mgr()->reset());
    sound_->scene()->mPaused = false;
  }
  // Ends the current pause page at once and gives it the finish code.
  void finishMenu(int code) {
    // Needs a pause page as the current scene, because the cast below is unchecked.
    Screen::EndSceneArg now(true);
    ASSERT_TRUE(mgr()->endScene(&now));
    // The end waits for the page to have slid in.
    for (int frame = 0; frame < 40 && !mgr()->isSceneFinished(); ++frame) screens_->update();
    ASSERT_TRUE(mgr()->isSceneFinished());
    // Written after the scene has finished, so this is the code that the next checkPauseMenu
    // finds.
    static_cast<cw::newScreen::SceneSMenuBase*>(mgr()->getCurrentScene())->mFinishCode = code;
  }
  // Grows by one line per log call and is compared as a whole at the end, so adding, dropping or
  // moving a log call changes the expected text.
  std::string trace_;
};

TEST_F(Game2DMgr, HudsAndTheirBannersAsAGoldenTrace) {
  // The two sums differ so that the HUDs can be told apart: the cave record must show 56 and the
  // ground record 1234.
  Game::playData->mMoney = 1234;
  Game::playData->mCaveMoney = 56;
  Game::playData->mClearFlags = 1;  // the debt is repaid
  cw::Screen::DispMemberCave cave;
  // Logged without a settle, so the trace still has scene 0. The caller's record is already filled
  // in by then, as the next two checks show.
  log("openCave(1)", screens_->openCave(cave, 1));
  EXPECT_EQ(cave.mSecondCaptainKind, 1);
  EXPECT_EQ(cave.mCounters.mPokos, 56);
  log("openCave(3)", screens_->openCave(cave, 3));
  settle();
  // Once settled, 20002 runs with the cave HUD 10001 saved beneath it. The HUD is not the current
  // scene, so it does not count as ready and the result is 0.
  log("settled", screens_->isCaveHudReady());
  fresh();
  cw::Screen::DispMemberGround ground;
  log("openGround", screens_->openGround(ground));
  settle();
  log("isGroundHudReady", screens_->isGroundHudReady());
  // Read from the manager's record for the running scene, not from `ground`.
  EXPECT_EQ(static_cast<cw::Screen::DispMemberGround*>(mgr()->getDispMember())->mCounters.mPokos, 1234);
  fresh();
  cw::Screen::DispMemberChallenge1P one;
  screens_->openChallenge1P(one, 5);
  // The 0 is a fixed filler, as no result is taken from this call; only the scene part of the line
  // says anything.
  log("openChallenge1P(5)", 0);
  cw::Screen::DispMemberChallenge2P two;
  screens_->openChallenge2P(two, 5);
  settle();
  log("openChallenge2P(5)", 0);
  // The cast holds only because the settled scene is the banner 20001, with the HUD saved below
  // it. Over a plain HUD the record would be of another type.
  auto* readyGo = static_cast<hd::Screen::DispReadyGo*>(mgr()->getDispMember());
  EXPECT_EQ(readyGo->mTwoPlayer, 1);
  EXPECT_EQ(readyGo->mFinalFloor, 0);
  EXPECT_EQ(readyGo->mMode, 1);
  log("getReadyGoState", screens_->getReadyGoState());
  // The state is read from the record at each call, so writing 1 here turns the next answer from 0
  // to 1.
  readyGo->mState = 1;
  log("getReadyGoState", screens_->getReadyGoState());
  fresh();
  // With 0 in place of 5, no banner comes up: after settling, 10023 is current and nothing is
  // saved.
  screens_->openChallenge1P(one, 0);
  settle();
  log("openChallenge1P(0)", 0);
  fresh();
  cw::Screen::DispMemberVs vs;
  vs.mFinishState = 7;
  log("openVs(0)", screens_->openVs(vs, 0));
  settle();
  // The HUD has written its own state over the record's; a value above 3
  // read before its next update is clamped.
  log("getVsHudState", screens_->getVsHudState());
  // Puts the 7 back into the running scene's record, with no frame in between for the HUD to
  // overwrite it. It reads as 3, while the 2 sent next comes back unchanged.
  screens_->updateDispMember(&vs);
  log("getVsHudState", screens_->getVsHudState());
  vs.mFinishState = 2;
  screens_->updateDispMember(&vs);
  log("getVsHudState", screens_->getVsHudState());
  fresh();
  // With no scene at all the answer is 3 as well, the same as for a clamped value.
  log("getVsHudState", screens_->getVsHudState());
  cw::Screen::DispMemberContena nest;
  nest.mColour = 3;
  log("openContena(3)", screens_->openContena(nest));
  fresh();
  // The colour picks the table entry: 3 gives 10008 and 4 gives 10007. getSceneType answers 10004
  // for both, so only the number in brackets separates the two lines.
  nest.mColour = 4;
  log("openContena(4)", screens_->openContena(nest));
  EXPECT_EQ(panics_.only(), "");
  EXPECT_EQ(trace_,
            "openCave(1)=0 scene=0\n"
            "openCave(3)=0 scene=10001(10001)\n"
            "settled=0 scene=20002(20002) saved=10001\n"
            "openGround=0 scene=10000(10000)\n"
            "isGroundHudReady=1 scene=10000(10000)\n"
            "openChallenge1P(5)=0 scene=0\n"
            "openChallenge2P(5)=0 scene=20001(20001) saved=10020\n"
            "getReadyGoState=0 scene=20001(20001) saved=10020\n"
            "getReadyGoState=1 scene=20001(20001) saved=10020\n"
            "openChallenge1P(0)=0 scene=10023(10023)\n"
            "openVs(0)=1 scene=10002(10002)\n"
            "getVsHudState=0 scene=10002(10002)\n"
            "getVsHudState=3 scene=10002(10002)\n"
            "getVsHudState=2 scene=10002(10002)\n"
            "getVsHudState=3 scene=0\n"
            "openContena(3)=1 scene=10004(10008)\n"
            "openContena(4)=1 scene=10004(10007)\n");
}

// The way out shown on the HUD is forgotten when a two-player HUD opens
// (each floor opens its own) and when the screens are reset.
TEST_F(Game2DMgr, TheWayOutShownIsForgottenByATwoPlayerHudAndByAReset) {
  // The openers below capture these records by reference, so they must outlive the table.
  cw::Screen::DispMemberVs vs;
  cw::Screen::DispMemberChallenge1P one;
  cw::Screen::DispMemberChallenge2P two;
  const struct {
    const char* what;
    std::function<void()> open;
  } openers[] = {
      {"versus", [&] { screens_->openVs(vs, 0); }},
      {"one-player challenge", [&] { screens_->openChallenge1P(one, 0); }},
      {"two-player challenge", [&] { screens_->openChallenge2P(two, 0); }},
      {"reset", [&] { screens_->reset(); }},
  };
  for (const auto& o : openers) {
    fresh();
    // Shown anew for each row after a fresh start, so no row profits from the one before. The
    // ASSERT makes sure that there is something to forget.
    screens_->showExit();
    ASSERT_TRUE(screens_->isExitShown()) << o.what;
    o.open();
    // Checked with no frame run since the call, so the opening or reset itself must clear it.
    EXPECT_FALSE(screens_->isExitShown()) << o.what;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(Game2DMgr, PauseMenuPausesTheSoundUntilTheGameGoesOn) {
  auto* sound = sound_->scene();
  cw::Screen::DispMemberSMenuAll menu;
  // Only over a field HUD, with a captain under control, nothing pending.
  EXPECT_FALSE(screens_->openPauseMenu(menu));
  cw::Screen::DispMemberGround ground;
  screens_->openGround(ground);
  settle();
  cw::Screen::DispMemberAnaDemo entry;
  // The prompt pauses the sound as well; the single unpause counted further down belongs to it.
  ASSERT_TRUE(screens_->openCaveEntry(entry));
  settle();
  ASSERT_EQ(screens_->getSceneType(), 10015u);
  EXPECT_FALSE(screens_->openPauseMenu(menu)) << "over the cave-entry prompt";
  EXPECT_EQ(screens_->checkCaveEntry(), 0);
  // The answer goes into the manager's copy of the record, as the prompt would leave it. Changing
  // `entry` would not reach the check.
  auto* answer = static_cast<cw::Screen::DispMemberAnaDemo*>(mgr()->getDispMember());
  answer->mOpen = 0;
  answer->mAnswerYes = 1;
  // Closed with yes gives 1, where the open prompt gave 0.
  EXPECT_EQ(screens_->checkCaveEntry(), 1);
  EXPECT_EQ(sound->mUnpauses, 1);
  fresh();
  screens_->openGround(ground);
  settle();
  // Everything else allows the menu here, with a settled ground HUD and nothing pending, so the
  // refusal can only come from the missing controller. The pad is put back right after, as the
  // cases below need it.
  Game::naviMgr->getAt(0)->mController = nullptr;
  EXPECT_FALSE(screens_->openPauseMenu(menu)) << "no captain under control";
  Game::naviMgr->getAt(0)->mController = pad_;

  // Finish state 1 keeps the sound paused; 2 lets the game go on and
  // resumes it once.
  const int pausesBefore = sound->mPauses;
  for (int state : {1, 2}) {
    fresh();
    screens_->openGround(ground);
    settle();
    // Each pass also takes one side of the debt limit: state 1 runs with 9999 and state 2 with
    // 10000.
    menu.mPause.mMoneyPaid = state == 1 ? 9999 : 10000;
    ASSERT_TRUE(screens_->openPauseMenu(menu));
    EXPECT_EQ(sound_->mSystemSe.back(), 0x1803u);
    // Checked before settling: the sound stops with the request, not when the page appears.
    EXPECT_TRUE(sound->mPaused);
    settle();
    ASSERT_EQ(screens_->getSceneType(), 10013u);
    // The manager's copy, in which the opening call has filled in values that `menu` was not given
    // here, such as the cave page's mMoneyPaid taken from the pause page's.
    auto* copy = static_cast<cw::Screen::DispMemberSMenuAll*>(mgr()->getDispMember());
    EXPECT_EQ(copy->mFromPlay, 1);
    EXPECT_EQ(copy->mMap.mRadarAvailable, 1);
    EXPECT_EQ(copy->mCave.mMoneyPaid, menu.mPause.mMoneyPaid);
    EXPECT_EQ(copy->mCave.mDebtUnpaid, state == 1 ? 1 : 0) << "9999 is not paid, 10000 is";
    EXPECT_EQ(screens_->checkPauseMenu(), 0) << "running";
    // Counted anew in each pass, since the cave-entry prompt has already added one unpause.
    const int unpauses = sound->mUnpauses;
    finishMenu(state);
    // State 1 answers 0, just like a page that is still running; state 2 answers 1.
    EXPECT_EQ(screens_->checkPauseMenu(), state == 1 ? 0 : 1);
    EXPECT_EQ(sound->mPaused, state == 1);
    EXPECT_EQ(sound->mUnpauses - unpauses, state == 1 ? 0 : 1);
  }
  // One pause for each of the two passes. The second counts because fresh() has cleared the flag
  // that the first pass left set.
  EXPECT_EQ(sound->mPauses - pausesBefore, 2);
  // Every other finish state and its code.
  const std::pair<int, int> codes[] = {{3, 2}, {4, 3}, {5, 1}, {6, 4}, {7, 5}};
  // State 5 gives code 1, the same as state 2 above, so a caller cannot tell these two apart by
  // the code.
  for (auto [state, code] : codes) {
    fresh();
    screens_->openGround(ground);
    settle();
    ASSERT_TRUE(screens_->openPauseMenu(menu));
    settle();
    finishMenu(state);
    EXPECT_EQ(screens_->checkPauseMenu(), code) << state;
  }
  fresh();
  screens_->openGround(ground);
  settle();
  screens_->openPauseMenu(menu);
  settle();
  // 9 is outside the handled states: the check reports it with the number in the message and
  // answers -1.
  finishMenu(9);
  EXPECT_EQ(screens_->checkPauseMenu(), -1);
  EXPECT_EQ(panics_.only(), "SMENU FinishStateError 9 \n");
  // only() is compared with a single message next, so the one already checked has to go first.
  panics_.messages().clear();
  // An unknown mode makes openPauseMenuPage report an error and return false.
  menu.mMenuMode = 3;
  EXPECT_FALSE(screens_->openPauseMenuPage(menu));
  EXPECT_EQ(panics_.only(), "SMENU MODE ERR!");
}

TEST_F(Game2DMgr, ContainersAreRefusedAtTheDaysEnd) {
  // Neither object is deleted by the fixture's TearDown, so the test deletes both itself.
  Game::gameSystem = new Game::GameSystem(nullptr);
  Game::timeMgr = new Game::TimeMgr();
  cw::Screen::DispMemberContena nest;
  nest.mColour = 0;
  cw::Screen::DispMemberUfoGroup group;
  // Both containers are available, so the refusal of the ship's menu below is due to the hour
  // alone.
  group.mAvailable0 = group.mAvailable1 = 1;
  // Day 7:00 to 19:00, countdown from 18:30: 8 % of the span is left at 18:57:36.
  Game::timeMgr->mHour = 18.97f;
  // 18.97 is 18:58:12, which leaves 1.8 of the countdown's 30 minutes, or 6 %, and that is under
  // the 8 % asked about.
  EXPECT_TRUE(Screen::Game2DMgr::isDayNearlyOver(0.08f));
  EXPECT_FALSE(screens_->openContena(nest));
  EXPECT_FALSE(screens_->openUfoMenu(group));
  // A refusal leaves nothing queued or opened.
  EXPECT_EQ(screens_->getSceneType(), 0u);
  // 18.9 is 18:54:00 with 6 of the 30 minutes left, or 20 %, so the same group is now accepted.
  Game::timeMgr->mHour = 18.9f;
  EXPECT_FALSE(Screen::Game2DMgr::isDayNearlyOver(0.08f));
  ASSERT_TRUE(screens_->openUfoMenu(group));
  EXPECT_EQ(screens_->getSceneType(), 10009u);
  // Set in the caller's own record by the opening call.
  EXPECT_EQ(group.mContainer0.mFromShipMenu, 1);
  delete Game::timeMgr;
  delete Game::gameSystem;
  // The pointer has to be null for the last check, which asks the question without a game system
  // and must get false.
  Game::gameSystem = nullptr;
  EXPECT_FALSE(Screen::Game2DMgr::isDayNearlyOver(0.08f)) << "no game system";
}

TEST_F(Game2DMgr, ShipMenuChecksReadOnlyAGroupRecord) {
  auto* sound = sound_->scene();
  // A plain container record (its screen is 10004) is not a group: nothing
  // is read.
  cw::Screen::DispMemberContena white;
  white.mColour = 4;
  ASSERT_TRUE(screens_->openContena(white));
  settle();
  // The screen's copy, confirmed.
  static_cast<cw::Screen::DispMemberContena*>(mgr()->getDispMember())->mState = 4;
  // Asked first, while the confirmed state lies in the record, so a misreading as a group would
  // show. Only checkContena then answers, with 2, and resumes the sound once.
  EXPECT_EQ(screens_->checkUfoMenu(), 0);
  EXPECT_EQ(screens_->checkContena(), 2);
  EXPECT_EQ(sound->mUnpauses, 1);
  fresh();
  // The ship's menu opened without a record holds the dummy: no group,
  // however its bytes read. Where a group keeps its menu's choice (past
  // the dummy, in the scene's record buffer) lies 0, the choice of a menu
  // left with B, which a read as a group would answer with 1.
  Screen::SetSceneArg bare(10009, nullptr, true);
  // Goes to the screen manager directly, because openUfoMenu would always bring a record along.
  ASSERT_TRUE(mgr()->setScene(&bare));
  settle();
  ASSERT_EQ(screens_->getSceneType(), 10009u);
  {
    // The offset of the choice is measured on a real group object, so it follows any change to the
    // record's layout.
    const cw::Screen::DispMemberUfoGroup shape;
    const auto at = reinterpret_cast<const std::uint8_t*>(&shape.mMenu.mChoice) -
                    reinterpret_cast<const std::uint8_t*>(&shape);
    // Makes sure that the four bytes lie inside the scene's record buffer before they are written.
    ASSERT_LE(static_cast<std::size_t>(at) + sizeof(std::int32_t), Screen::SceneBase::kDispMemberSize);
    const std::int32_t leftWithB = 0;
    std::memcpy(reinterpret_cast<std::uint8_t*>(mgr()->getDispMember()) + at, &leftWithB, sizeof leftWithB);
  }
  EXPECT_EQ(screens_->checkUfoMenu(), 0);
  EXPECT_EQ(sound->mUnpauses, 1) << "nothing resumed";
  fresh();
  cw::Screen::DispMemberUfoGroup group;
  // With just the first container available the scene is 10007; with both, as in the day's end
  // test, it is 10009.
  group.mAvailable0 = 1;
  ASSERT_TRUE(screens_->openUfoMenu(group));
  settle();
  ASSERT_EQ(screens_->getSceneType(), 10007u);
  auto* copy = static_cast<cw::Screen::DispMemberUfoGroup*>(mgr()->getDispMember());
  // Compares addresses: the sub-record must lie inside the copy. If it still pointed into `group`,
  // the state written to copy->mContainer0 below would go unseen.
  ASSERT_EQ(copy->getSubMember(cw::Screen::kOwnerCW, cw::Screen::DispMemberContena::kMember), &copy->mContainer0)
      << "the copy's own sub-records";
  EXPECT_EQ(copy->mMenu.mChoice, 1);
  EXPECT_EQ(screens_->checkUfoMenu(), 0);
  // State 3 ends the menu with a count moved; until then the check answers 0.
  copy->mContainer0.mState = 3;
  copy->mContainer0.mMoved = -12;
  EXPECT_EQ(screens_->checkUfoMenu(), 1);
  // 99 is a value that the call should not produce, so the 0 for the second container proves that
  // it was written and not merely left alone.
  int first = 99, second = 99;
  screens_->getUfoMenuMoved(&first, &second);
  EXPECT_EQ(first, -12);
  EXPECT_EQ(second, 0);
  // One from the plain container at the start and one from this menu.
  EXPECT_EQ(sound->mUnpauses, 2);
  group.mAvailable0 = 0;
  EXPECT_FALSE(screens_->openUfoMenu(group)) << "neither container is available";
}

TEST_F(Game2DMgr, PagesWithoutASharedRecordShowThePlaceholders) {
  cw::Screen::DispMemberSMenuAll defaults;
  // The page scene opened without a record holds the dummy.
  Screen::SetSceneArg page(10010, nullptr, true);
  // No settle is needed: the record is in place as soon as setScene returns.
  ASSERT_TRUE(mgr()->setScene(&page));
  cw::Screen::DispMemberBase* member = mgr()->getDispMember();
  // findPage gives the wanted page from the shared record, or from the second argument if the
  // record has none. The dummy has none, so every lookup in this test falls back to `defaults`.
  auto* pause = cw::Screen::DispMemberSMenuAll::findPage<cw::Screen::DispMemberSMenuPause>(member, &defaults);
  // The same address, not a copy, so the result lives only as long as `defaults`.
  EXPECT_EQ(pause, &defaults.mPause);
  EXPECT_EQ(pause->mDebtLeft, 1234);
  EXPECT_EQ(pause->mMoneyPaid, 2469);
  auto* map = cw::Screen::DispMemberSMenuAll::findPage<cw::Screen::DispMemberSMenuMap>(member, &defaults);
  EXPECT_EQ(map->mNestCount[0], 7654321) << "red tufflets";
  EXPECT_EQ(map->mAreaNumber, 0) << "the tutorial map";
  EXPECT_EQ(map->mCaveId, cw::Screen::makeId("t_01"));
  auto* cave = cw::Screen::DispMemberSMenuAll::findPage<cw::Screen::DispMemberSMenuPauseDoukutu>(member, &defaults);
  EXPECT_EQ(cave->mCaveMoney, 86);
  EXPECT_EQ(cw::Screen::DispMemberSMenuAll::findPage<cw::Screen::DispMemberSMenuItem>(member, &defaults)->mSprayCount0,
            333);
  EXPECT_EQ(cw::Screen::DispMemberSMenuAll::findPage<cw::Screen::DispMemberSMenuPauseVS>(member, &defaults)->mResult, 1);
  // The limit itself counts as paid: 9999 is not enough, 10000 is.
  EXPECT_FALSE(cw::Screen::isMoneyPaid(9999));
  EXPECT_TRUE(cw::Screen::isMoneyPaid(10000));
}

}  // namespace

namespace {

using screen_test::Game2DTest;

// Adds what the event screens need on the disc, and holds the title archives that the tests load
// by hand.
class Game2DEvents : public Game2DTest {
 protected:
  // The picture books need the message manager; the cave and final
  // results their archives and the save prompt's screens.
  Game2DEvents() { withMessages_ = true; }
  // All of this must come before the base SetUp, which builds the disc from extraFiles_ and moves
  // the entries out. The assignment replaces the whole list, so it has to stay ahead of the
  // additions. A table archive named here takes the place of the base's own.
  void SetUp() override {
    extraFiles_ = test_support::card_screen_files();
    extraFiles_.emplace_back("/memoryCard/memoryCardHeader.szs", test_support::memory_card_header_archive());
    extraFiles_.emplace_back("/new_screen/eng/result_doukutu.szs", test_support::result_archive());
    extraFiles_.emplace_back("/new_screen/eng/result_final.szs", test_support::result_archive());
    // The title screens' archives, which the game loads before it opens
    // them.
    extraFiles_.emplace_back(std::string("/new_screen/eng/") + cw::newScreen::Floor::getArchiveName(),
                             test_support::floor_name_archive());
    extraFiles_.emplace_back(std::string("/new_screen/eng/") + cw::newScreen::CourseName::getArchiveName(0),
                             test_support::course_name_archive(0));
    Game2DTest::SetUp();
  }
  // The order matters: the reset drops the scenes that draw from the title archives, then the
  // archives go, then the base deletes the manager that mgr() needs.
  void TearDown() override {
    mgr()->reset();
    floorNames_.release();
    courseName_.release();
    Game2DTest::TearDown();
  }
  // Unlike the other fixture's helper, this one leaves the sound's pause flag as it is.
  void fresh() {
    settle();
    ASSERT_TRUE(mgr()->reset());
  }
  // The cast is unchecked, so the scene that owns such a record must be the current one. Call it
  // again after each change of scene instead of keeping the pointer.
  template <typename Record>
  Record* current() {
    return static_cast<Record*>(mgr()->getDispMember());
  }
  cw::Screen::TitleArchive floorNames_;
  cw::Screen::TitleArchive courseName_;
};

TEST_F(Game2DEvents, EventScreensOpenPokeAndCloseBackToTheHud) {
  auto* sound = sound_->scene();
  // A second create reports an assert and hands back the manager that already exists.
  EXPECT_EQ(Screen::Game2DMgr::create(), screens_);
  EXPECT_EQ(panics_.only(), "T2Assert") << "a second manager";
  panics_.messages().clear();
  cw::Screen::DispMemberGround ground;
  screens_->openGround(ground);
  settle();
  cw::Screen::DispMemberKantei kantei;
  // The total and the cave mode are inputs and must be set before opening. The call derives
  // mLargeValue and mInCave from them and writes both into the caller's record.
  kantei.mTotal = 10000;
  mgr()->mIsCaveMode = 1;
  screens_->openKantei(kantei);
  EXPECT_EQ(kantei.mInCave, 1);
  EXPECT_EQ(kantei.mLargeValue, 1);
  EXPECT_EQ(kantei.mWindowType, 1);
  EXPECT_TRUE(sound->mPaused);
  settle();
  ASSERT_EQ(screens_->getSceneType(), 10018u);
  EXPECT_TRUE(screens_->isKanteiRunning());
  current<cw::Screen::DispMemberKantei>()->mFinished = 1;
  // The finished flag alone ends "running", although the scene is still current and its model can
  // still be drawn.
  EXPECT_FALSE(screens_->isKanteiRunning());
  Graphics graphics;
  EXPECT_TRUE(screens_->drawKanteiModel(graphics));
  // The appraisal had saved the ground HUD, so closing returns to 10000 and resumes the sound.
  screens_->closeKantei();
  settle();
  EXPECT_EQ(screens_->getSceneType(), 10000u) << "back to the saved HUD";
  EXPECT_FALSE(sound->mPaused);
  EXPECT_FALSE(screens_->drawKanteiModel(graphics));
  screens_->closeSpecialItem();  // not current: nothing
  EXPECT_EQ(panics_.only(), "");

  // Floor and course-name titles are forced over what runs; each takes
  // the archive the game loaded first.
  ASSERT_TRUE(floorNames_.load(cw::newScreen::Floor::getArchiveName()));
  ASSERT_TRUE(courseName_.load(cw::newScreen::CourseName::getArchiveName(0)));
  cw::Screen::DispMemberFloor floor;
  screens_->openFloor(floor);
  settle();
  ASSERT_EQ(screens_->getSceneType(), 10003u);
  screens_->setFloorLoaded();
  screens_->requestFloorClose();
  screens_->revealFloor();
  auto* shown = current<cw::Screen::DispMemberFloor>();
  // The three calls raise one flag each, so the sum is 3 only if none was missed.
  EXPECT_EQ(shown->mLoaded + shown->mCloseRequest + shown->mRevealRequest, 3);
  // The title fades out over its frames once told to end.
  sys->mDeltaTime = 1.0f / 60.0f;
  screens_->endFloor();
  // At 1/60 second a frame this allows five seconds and stops as soon as the scene ends. The check
  // after it tells a finished title from a loop that ran out.
  for (int frame = 0; frame < 300 && !mgr()->isSceneFinished(); ++frame) screens_->update();
  EXPECT_TRUE(mgr()->isSceneFinished());
  EXPECT_EQ(panics_.only(), "");
  cw::Screen::DispMemberCourseName course;
  screens_->openCourseName(course);
  settle();
  screens_->holdCourseName();
  screens_->closeCourseName();
  EXPECT_EQ(current<cw::Screen::DispMemberCourseName>()->mRevealRequest + current<cw::Screen::DispMemberCourseName>()->mCloseRequest, 2);
  EXPECT_EQ(panics_.only(), "");
  fresh();

  // A refused return is the caller's fault.
  cw::Screen::DispMemberSpecialItem special;
  // Opened straight after a reset, so no HUD is saved below it and the close has nowhere to return
  // to.
  screens_->openSpecialItem(special);
  settle();
  screens_->closeSpecialItem();
  EXPECT_EQ(panics_.only(), "call to CW san");
}

// Appraisals asked for faster than the frames take them in use up the
// screen commands: the one that finds no room stops the game.
TEST_F(Game2DEvents, AnAppraisalWithoutRoomForItsScreenStopsTheGame) {
  cw::Screen::DispMemberGround ground;
  screens_->openGround(ground);
  settle();
  cw::Screen::DispMemberKantei kantei;
  // No frame runs between the requests, so none of them is taken in and they pile up.
  for (int i = 0; i < 3; ++i) screens_->openKantei(kantei);
  EXPECT_EQ(panics_.only(), "") << "three requests fit";
  // The fourth finds no room. The command buffer reports first, then openKantei for its own
  // failure.
  screens_->openKantei(kantei);
  EXPECT_EQ(panics_.messages(), (std::vector<std::string>{"screen command buffer is empty.\n", "fail to open Kantei!\n"}));
  panics_.messages().clear();
}

TEST_F(Game2DEvents, ResultAndSelectionStatesAreReadFromTheirRecords) {
  // The result screens hand the pad to their save prompts.
  screens_->setGamePad(pad_);
  // No screen is open yet. This -1 comes without a message, while the one below, for a record of
  // the wrong kind, also reports an error.
  EXPECT_EQ(screens_->getCaveResultState(), -1);
  hd::Screen::DispCaveResult cave;
  ASSERT_TRUE(screens_->openCaveResult(cave));
  settle();
  current<hd::Screen::DispCaveResult>()->mState = 4;
  EXPECT_EQ(screens_->getCaveResultState(), 4);
  cw::Screen::DispMemberDummy dummy;
  // Replaces the running scene's record with one of another type; the scene itself stays.
  ASSERT_TRUE(screens_->updateDispMember(&dummy));
  EXPECT_EQ(screens_->getCaveResultState(), -1);
  EXPECT_EQ(panics_.only(), "disp member err");
  panics_.messages().clear();
  fresh();
  hd::Screen::DispFinalResult final;
  ASSERT_TRUE(screens_->openFinalResult(final));
  settle();
  EXPECT_EQ(screens_->getFinalResultState(), 0);
  fresh();
  EXPECT_TRUE(screens_->openTimeUp2P());
  settle();
  // openTimeUp2P takes no record from the caller and sets kind 5 itself.
  EXPECT_EQ(current<hd::Screen::DispWinLose>()->mKind, 5);
  EXPECT_EQ(screens_->getWinLoseState(), 1);
  fresh();
  hd::Screen::DispWinLoseReason reason;
  reason.mReason[0] = reason.mReason[1] = 1;
  ASSERT_TRUE(screens_->openWinLoseReason(reason));
  settle();
  EXPECT_EQ(screens_->getWinLoseReasonState(), 0);
  // The second half's done flag once the first half is done.
  auto* halves = static_cast<hd::Screen::SceneWinLoseReason*>(mgr()->getCurrentScene());
  // The second half alone gives 0, both give 1, and the first half alone gives 0 again.
  halves->mDone[1] = true;
  EXPECT_EQ(screens_->getWinLoseReasonState(), 0);
  halves->mDone[0] = true;
  EXPECT_EQ(screens_->getWinLoseReasonState(), 1);
  halves->mDone[1] = false;
  EXPECT_EQ(screens_->getWinLoseReasonState(), 0);
  fresh();
  cw::Screen::DispMemberFinalMessage message;
  // -10 stands for no such screen, -2 for one still running; an answer of yes gives 1.
  EXPECT_EQ(screens_->getFinalMsgState(), -10);
  ASSERT_TRUE(screens_->openFinalMsg(message));
  settle();
  EXPECT_EQ(screens_->getFinalMsgState(), -2) << "still running";
  // A on yes once the window is in; the scene ends with the answer.
  screens_->setGamePad(pad_);
  for (int frame = 0; frame < 80 && !mgr()->isSceneFinished(); ++frame) {
    // The trigger is set for frame 30 only and is 0 in all others, so the button counts as pressed
    // once, after the window has had 30 frames to come in.
    pad_->mButton.mTrigger = frame == 30 ? 0x100 : 0;
    screens_->update();
  }
  // The loop can end right after the frame with the press, which would leave the trigger set for
  // later screens.
  pad_->mButton.mTrigger = 0;
  EXPECT_EQ(screens_->getFinalMsgState(), 1);
  fresh();

  Delvane::DispMemberZukanEnemy enemy;
  ASSERT_TRUE(screens_->openZukanEnemy(enemy));
  settle();
  EXPECT_TRUE(screens_->isZukanEnemy());
  auto* book = static_cast<Delvane::TZukanScene*>(mgr()->getCurrentScene())->getZukan();
  ASSERT_NE(book, nullptr);
  // Written straight into the book, standing in for a choice by the player: the request is
  // returned and its id goes out through the pointer.
  book->mRequest = 3;
  book->mRequestId = 17;
  int index = 0;
  EXPECT_EQ(screens_->getZukanEnemyRequest(&index), 3);
  EXPECT_EQ(index, 17);
  EXPECT_EQ(screens_->getZukanEnemySelected(), -1) << "nothing met: no entry";
  EXPECT_EQ(screens_->getZukanItemSelected(), -1) << "the other book";
  screens_->setZukanModelReady();
  EXPECT_TRUE(book->mModelReady);
  // A value other than 0, so that the clearing can be seen to reset it.
  book->mRestFrames = 9;
  screens_->clearZukanModelReady();
  EXPECT_FALSE(book->mModelReady);
  EXPECT_EQ(book->mRestFrames, 0);
  EXPECT_TRUE(book->mForceRequest);
  // Zoom alone makes the book busy; the window and message checks stay false.
  book->mZoomed = true;
  EXPECT_TRUE(screens_->isZukanBusy());
  EXPECT_FALSE(screens_->isZukanWindowOpen());
  EXPECT_FALSE(screens_->isZukanMessageOpen());
  fresh();
  EXPECT_FALSE(screens_->isZukanBusy());

  Delvane::DispMemberVsSelect select;
  ASSERT_TRUE(screens_->openVsSelect(select));
  settle();
  auto* chosen = current<Delvane::DispMemberVsSelect>();
  // The 5s must not survive: with result 0 the stage is overwritten with -1.
  int a = 5, b = 5, c = 5;
  EXPECT_EQ(screens_->getVsSelectResult(&a, &b, &c), 0);
  EXPECT_EQ(a, -1);
  chosen->mState = 3;
  chosen->mStage = 7, chosen->mHandicap[0] = 8, chosen->mHandicap[1] = 9;
  EXPECT_EQ(screens_->getVsSelectResult(&a, &b, &c), 3);
  // Packs the three outputs into one number: stage 7, then handicaps 8 and 9, give 789. Any swap
  // would change it.
  EXPECT_EQ(a * 100 + b * 10 + c, 789);
  fresh();
  Delvane::DispMemberHiScore scores;
  // Set before opening, so it travels into the scene's record. The first take reads and clears it,
  // and the second finds nothing.
  scores.mFlag = 1;
  ASSERT_TRUE(screens_->openHighScore(scores));
  settle();
  EXPECT_TRUE(screens_->takeHighScoreFlag());
  EXPECT_FALSE(screens_->takeHighScoreFlag()) << "taken";
  EXPECT_EQ(panics_.only(), "");

  // Wrong records and calls stop the game.
  screens_->getContenaMoved();
  EXPECT_EQ(panics_.only(), "Illegal call.\n");
  panics_.messages().clear();
}

}  // namespace
