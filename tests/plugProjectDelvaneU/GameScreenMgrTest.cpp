// The game screen manager: the background fill and its boxes, the scene
// factory chain and the scene table, the container, all-tufflets-down and
// captain-down scenes, and the ready-go screen's refusal.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "Delvane/Scenes.h"
#include "cw/HudScenes.h"
#include "hd/ResultScenes.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "sysVTU/Graphics.h"

namespace {

using cw::Screen::makeId;
using screen_test::Game2DTest;

// An empty subclass is enough because TEST_F takes the suite name from the class, so these tests
// get a suite of their own while mgr(), scene(), screens_, saved(), settle() and panics_ are
// inherited.
class GameScreenMgr : public Game2DTest {};

TEST_F(GameScreenMgr, FillApproachesTheRequestedAlphaAndEnds) {
  Graphics graphics;
  mgr()->setColorBG(0, 0, 0, 160);
  std::vector<int> drawn;
  for (int i = 0; i < 15; ++i) {
    // The alpha moves once per drawBG call, so the pace is counted in draws; setColorBG only sets
    // where it is heading.
    mgr()->drawBG(graphics);
    drawn.push_back(mgr()->mFillAlpha);
  }
  // Each value fits a step of a quarter of the remaining distance, rounded down, plus 1. From 0 to
  // 160 the first step is 40 + 1 = 41, then 119 / 4 gives 29 + 1 = 30, reaching 71. The added 1
  // keeps the last few levels moving: 157, 158, 159, 160.
  EXPECT_EQ(drawn, (std::vector<int>{41, 71, 94, 111, 124, 134, 141, 146, 150, 153, 155, 157, 158, 159, 160}));
  screens_->clearColorBG();  // no scene: the request stays
  // Asking for alpha 0 does not blank the fill at once; it turns the fade round from the 160
  // already reached.
  mgr()->setColorBG(0, 0, 0, 0);
  drawn.clear();
  for (int i = 0; i < 3; ++i) {
    mgr()->drawBG(graphics);
    drawn.push_back(mgr()->mFillAlpha);
  }
  // The way down uses the same steps as the way up: 160 - 41 = 119, 119 - 30 = 89, 89 - 23 = 66.
  EXPECT_EQ(drawn, (std::vector<int>{119, 89, 66}));
  // Every approach reaches its target without passing it.
  for (int from = 0; from < 256; from += 3) {
    for (int to = 0; to < 256; to += 5) {
      int f = from, steps = 0;
      // The limit of 40 steps keeps an approach that stalls from looping forever; the check after
      // the loop then reports the pair that never arrived.
      while (f != to && steps < 40) {
        const int next = newScreen::Mgr::approachAlpha(static_cast<std::uint8_t>(f), static_cast<std::uint8_t>(to));
        // Each step must move strictly toward the target and may land on it but not beyond. Equal
        // pairs never get here, since the loop ends before its first step.
        ASSERT_TRUE(from <= to ? next <= to && next > f : next >= to && next < f) << from << "->" << to;
        f = next;
        ++steps;
      }
      ASSERT_EQ(f, to) << from << "->" << to;
    }
  }
  // The fill stands at 66 here, so the zero below shows that reset() drops it outright without
  // finishing the fade.
  EXPECT_TRUE(mgr()->reset());
  EXPECT_EQ(mgr()->mFillAlpha, 0);
}

// Boxes are corner pairs for a 608 x 448 screen. Mode 0 covers it all, mode 1 ends at half height,
// 448 / 2 = 224, and mode 2 starts at 224 with y1 at 224 + 448 = 672.
TEST_F(GameScreenMgr, FillBoxesByMode) {
  struct Case {
    int mode;
    Q2DBox box;
  };
  for (const Case& c : {Case{0, {0, 0, 608, 448}}, Case{1, {0, 0, 608, 224}}, Case{2, {0, 224, 608, 672}}}) {
    const Q2DBox box = newScreen::Mgr::getFillBox(c.mode, 608, 448);
    EXPECT_EQ(box.x0, c.box.x0) << c.mode;
    EXPECT_EQ(box.y0, c.box.y0) << c.mode;
    EXPECT_EQ(box.x1, c.box.x1) << c.mode;
    EXPECT_EQ(box.y1, c.box.y1) << c.mode;
  }
}

// The whole table: type, class, owner, member, archive, keeps saved infos.
TEST_F(GameScreenMgr, TheSceneTable) {
  const std::uint32_t kCW = cw::Screen::kOwnerCW, kDL = makeId("DLDL"), kHD = makeId("HD");
  struct Row {
    std::uint32_t type;
    // Held by reference because std::type_info cannot be copied; the objects typeid refers to last
    // until the program ends, so the rows cannot dangle.
    const std::type_info& cls;
    std::uint32_t owner;
    const char* member;
    const char* archive;
    bool keeps;
  };
  using namespace cw::newScreen;
  using namespace Delvane;
  using namespace hd::Screen;
  // Neither class nor archive identifies a scene by itself: 10004 to 10008 share one container
  // class, and 10015 to 10017 share a class and an archive but differ in member. A new scene type
  // needs its own row here.
  const Row rows[] = {
      {10000, typeid(Ground), kCW, "OUND", "res_ground.szs", false},
      {10001, typeid(Cave), kCW, "CAVE", "res_cave.szs", false},
      {10002, typeid(Vs), kCW, "VS", "res_vs.szs", false},
      {10003, typeid(Floor), kCW, "FLOOR", "", false},
      {10004, typeid(Contena), kCW, "TENA", "res_contena.szs", true},
      {10005, typeid(Contena), kCW, "TENA", "res_contena.szs", true},
      {10006, typeid(Contena), kCW, "TENA", "res_contena.szs", true},
      {10007, typeid(Contena), kCW, "TENA", "res_contena.szs", true},
      {10008, typeid(Contena), kCW, "TENA", "res_contena.szs", true},
      {10009, typeid(UfoMenu), kCW, "MENU", "res_ufo.szs", true},
      {10010, typeid(SMenuPause), kCW, "AUSE", "res_s_menu_pause.szs", true},
      {10011, typeid(SMenuPauseDoukutu), kCW, "SE_D", "res_s_menu_pause_doukutu.szs", true},
      {10012, typeid(SMenuItem), kCW, "ITEM", "res_s_menu_item.szs", true},
      {10013, typeid(SMenuMap), kCW, "_MAP", "res_s_menu_map.szs", true},
      {10014, typeid(CourseName), kCW, "URSE", "", false},
      {10015, typeid(AnaDemo), kCW, "DEMO", "res_ana_demo.szs", true},
      {10016, typeid(AnaDemo), kCW, "KETU", "res_ana_demo.szs", true},
      {10017, typeid(AnaDemo), kCW, "MORE", "res_ana_demo.szs", true},
      {10018, typeid(KanteiDemo), kCW, "NTEI", "res_kantei.szs", true},
      {10019, typeid(SpecialItem), kCW, "ITEM", "res_special_item.szs", true},
      {10020, typeid(Challenge2P), kCW, "AL2P", "res_challenge_2p.szs", false},
      {10021, typeid(Save), kCW, "SAVE", "", false},
      {10022, typeid(FinalMsg), kCW, "LMSG", "res_final_message.szs", true},
      {10023, typeid(Challenge1P), kCW, "AL1P", "res_challenge_1p.szs", false},
      {10024, typeid(SMenuPauseVS), kCW, "S_VS", "res_s_menu_pause_VS.szs", true},
      {10025, typeid(WorldMapInfoWindow0), kCW, "Win0", "res_world_map_info_window0.szs", false},
      {10026, typeid(WorldMapInfoWindow1), kCW, "Win1", "res_world_map_info_window1.szs", false},
      {10027, typeid(SMenuCont), kCW, "CONT", "res_s_menu_controller.szs", true},
      {10029, typeid(TCountDownScene), kDL, "NDCD", "res_ground.szs", false},
      {10030, typeid(THurryUpScene), kDL, "RYUP", "res_ground.szs", false},
      {10031, typeid(TGameOverScene), kDL, "ER2D", "res_gameover.szs", false},
      {10032, typeid(TVeskDownScene), kDL, "ER2D", "res_veskdown.szs", true},
      {10033, typeid(TVornDownScene), kDL, "ER2D", "gameover_tobin.szs", true},
      {10034, typeid(TPresidentDownScene), kDL, "ER2D", "res_presidentdown.szs", true},
      {10035, typeid(TTuffletDownScene), kDL, "ER2D", "res_tuffletdown.szs", false},
      {10036, typeid(TDEnemyScene), kDL, "NEMY", "res_enemyZukan.szs", false},
      {10037, typeid(TDItemScene), kDL, "ITEM", "res_itemZukan.szs", false},
      {10038, typeid(THiScoreScene), kDL, "HISC", "res_hiscore.szs", false},
      {10039, typeid(TChallengeSelectScene), kDL, "LECT", "res_challengeSelect.szs", false},
      {10040, typeid(TChallengeResultScene), kDL, "SULT", "", false},
      {10041, typeid(TVsSelectScene), kDL, "LECT", "res_vsSelect.szs", false},
      {20000, typeid(SceneCaveResult), kHD, "RSLT", "result_doukutu.szs", false},
      {20001, typeid(SceneReadyGo), kHD, "Y_GO", "ready_go.szs", true},
      {20002, typeid(SceneFinalFloor), kHD, "_FLR", "final_floor.szs", true},
      {20003, typeid(SceneDayEndResultItem), kHD, "ITEM", "result_item.szs", false},
      {20004, typeid(SceneDayEndResultIncP), kHD, "INCP", "result_fuetaheta.szs", false},
      {20005, typeid(SceneDayEndResultMail), kHD, "MAIL", "", false},
      {20006, typeid(SceneFinalResult), kHD, "RSLT", "result_final.szs", false},
      {20007, typeid(ScenePayDept), kHD, "DEPT", "", true},
      {20008, typeid(SceneWinLose), kHD, "LOSE", "win_lose.szs", false},
      {20009, typeid(SceneWinLoseReason), kHD, "_RSN", "win_lose_reason.szs", false},
      {20010, typeid(SceneDayEndResultTitl), kHD, "TITL", "result_title_new.szs", false},
  };
  Graphics graphics;
  for (const Row& row : rows) {
    // The scene is only built, never set or started, so the answers below come from the object as
    // the factory leaves it.
    Screen::SceneBase* scene = mgr()->createScene(row.type);
    ASSERT_NE(scene, nullptr) << row.type;
    // typeid on the dereferenced pointer gives the dynamic type, so a class derived from the
    // expected one would fail too.
    EXPECT_EQ(typeid(*scene), row.cls) << row.type;
    // The reported type can differ from the one asked for. A scene built for 10035 reports 10031,
    // and 10005 to 10008 all report 10004 while no container record has been given.
    EXPECT_EQ(scene->getSceneType(), row.type == 10035 ? 10031u : row.type == 10005 || row.type == 10006 ||
                                                                  row.type == 10007 || row.type == 10008
                                                             ? 10004u
                                                             : row.type);
    EXPECT_EQ(scene->getOwnerID(), row.owner) << row.type;
    EXPECT_EQ(scene->getMemberID(), makeId(row.member)) << row.type;
    EXPECT_STREQ(scene->getResName(), row.archive) << row.type;
    EXPECT_EQ(scene->keepHistory(), row.keeps) << row.type;
    // These five refuse to draw during a movie; every other row, 10003 included, must still draw.
    const bool hud = row.type == 10000 || row.type == 10001 || row.type == 10002 || row.type == 10020 ||
                     row.type == 10023;
    EXPECT_EQ(scene->drawDuringMovie(graphics), !hud) << row.type;
    // The manager was never given this scene to run, so the test owns it and frees it before
    // building the next.
    QKRDelete(scene);
  }
  // These are the gap at 10028 and the numbers just outside both ranges, 9999 and 10042, 19999 and
  // 20011. The factory answers them with null.
  for (std::uint32_t none : {10028u, 10042u, 19999u, 9999u, 20011u}) {
    EXPECT_EQ(mgr()->createScene(none), nullptr) << none;
  }
  EXPECT_EQ(panics_.only(), "");
  Screen::SetSceneArg unknown(10028, nullptr, true);
  // Through setScene an unknown type is no longer a quiet null: it raises the panic checked below.
  mgr()->setScene(&unknown);
  EXPECT_EQ(panics_.only(), "シーンの生成に失敗");
}

TEST_F(GameScreenMgr, ContainerAndGameOverScenesReportTheirTypes) {
  cw::Screen::DispMemberContena nest;
  nest.mColour = 1;
  ASSERT_TRUE(screens_->openContena(nest));
  settle();
  // The entry keeps the type that was requested, 10005 for colour 1, while getSceneType() answers
  // from the scene and its record.
  EXPECT_EQ(scene()->getEntry().mType, 10005u) << "the type set";
  EXPECT_EQ(screens_->getSceneType(), 10004u) << "a container record";
  ASSERT_TRUE(mgr()->reset());
  cw::Screen::DispMemberUfoGroup group;
  group.mAvailable1 = 1;
  ASSERT_TRUE(screens_->openUfoMenu(group));
  settle();
  // With mAvailable1 set, openUfoMenu leads to a container type, not to the menu's own 10009.
  EXPECT_EQ(screens_->getSceneType(), 10008u) << "the group's choice 2";
  ASSERT_TRUE(mgr()->reset());
  screens_->openGameOver(4);
  settle();
  EXPECT_EQ(screens_->getSceneType(), 10031u);
  // 10031 is also what TGameOverScene reports, so only the class shows that argument 4 chose the
  // tufflet scene.
  EXPECT_EQ(typeid(*mgr()->getCurrentScene()), typeid(Delvane::TTuffletDownScene));
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(GameScreenMgr, CaptainDownScenesKeepTheHudOnlyWhileACaptainLives) {
  // The living case has to run first: the flag cleared in the second pass is not put back within
  // this test.
  for (bool alive : {true, false}) {
    ASSERT_TRUE(mgr()->reset());
    if (!alive) Game::naviMgr->getAt(0)->mFlags &= ~Game::Creature::kAlive;
    cw::Screen::DispMemberGround ground;
    screens_->openGround(ground);
    settle();
    screens_->openGameOver(1);
    settle();
    ASSERT_EQ(screens_->getSceneType(), 10032u);
    // Opening the captain-down scene over the ground HUD saves 10000 only in the living case. That
    // list decides what closing can return to.
    EXPECT_EQ(saved(), alive ? std::vector<std::uint32_t>{10000} : std::vector<std::uint32_t>{}) << alive;
    screens_->closeGameOver();
    settle();
    // The picture fades in for half a second before it can end.
    for (int frame = 0; frame < 32; ++frame) screens_->update();
    // With 10000 saved, closing brings the HUD back. With nothing saved, 10032 remains the current
    // scene and is marked finished.
    EXPECT_EQ(screens_->getSceneType(), alive ? 10000u : 10032u) << alive;
    EXPECT_EQ(mgr()->isSceneFinished(), !alive) << "refused: the scene is ended instead";
  }
}

// A record claiming more than the scene's 1,024 bytes is never copied.
TEST_F(GameScreenMgr, OversizedRecordsAreRefused) {
  // Only the reported size changes, to one byte over the limit; the object gains no data, so
  // copying by that size would not match what is really there.
  struct Big : cw::Screen::DispMemberGround {
    std::uint32_t getSize() const override { return 1025; }
  } big;
  cw::Screen::DispMemberGround ground;
  screens_->openGround(ground);
  settle();
  // Updating the running scene refuses the record by returning false, without a panic; the queued
  // request below refuses the same record with one.
  EXPECT_FALSE(screens_->updateDispMember(&big));
  EXPECT_EQ(panics_.only(), "");
  // Queued behind the running HUD, the request's copy refuses it.
  Screen::SetSceneArg set(10000, &big);
  mgr()->setScene(&set);
  EXPECT_EQ(panics_.only(), "dispMember[CWA] Size over. \n 1025 max:1024");
}

TEST_F(GameScreenMgr, ReadyGoRefusesTheAboveGroundPausePage) {
  cw::Screen::DispMemberVs vs;
  screens_->openVs(vs, 1);
  settle();
  // The refusal belongs to the ready-go scene, so it has to be the current one, with the versus
  // HUD saved beneath it, before the requests are made.
  ASSERT_EQ(screens_->getSceneType(), 20001u);
  EXPECT_EQ(saved(), std::vector<std::uint32_t>{10002});
  Screen::SetSceneArg pause(10010, nullptr);
  EXPECT_FALSE(mgr()->setScene(&pause));
  // A refused request must leave nothing queued, which also makes the pending state after the next
  // request that request's own doing.
  EXPECT_FALSE(mgr()->isSetOrStartPending());
  Screen::SetSceneArg versus(10024, nullptr);
  // Both requests carry a null record, so the type alone separates the refused 10010 from the
  // accepted 10024.
  EXPECT_TRUE(mgr()->setScene(&versus));
  EXPECT_TRUE(mgr()->isSetOrStartPending());
}

}  // namespace
