// The title section with scripted title screens: the menu's choices and
// the next section, the options, high scores and extras with the pages
// they return to, the idle demo, the season, the resident archives, the
// attract demo's rows and the debug menu.
#include <gtest/gtest.h>

#include "Quarto/QPA/QPAEmitter.h"

#include <string>
#include <vector>

#include "Game/Particle2dMgr.h"
#include "Game/VMFPlayer.h"
#include "Screen/Game2DMgr.h"
#include "TSM/CreaturePrm.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/SoundRequest.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/SysIF.h"
#include "bos/TitleScreens.h"
#include "qstl/bindings/game_config.h"
#include "support/game_boot_files.h"
#include "support/vmf_writer.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/SystemFixture.h"
#include "sysVTU/TitleSection.h"
#include "sysVTU/VMFPlayer.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "utilityU/Menu.h"
#include "vesper/vx/shadow.h"

namespace {

// What the title asked of the sound layer: its system sounds, and the
// starts (index) and stops (-1000 x (frames + 1) - index) of its sound
// scene's sequences.
std::vector<std::uint32_t> gSystemSe;
std::vector<int> gChildEvents;

void observe(const TSSystem::SoundRequest& r) {
  using Kind = TSSystem::SoundRequest::Kind;
  if (r.kind == Kind::kSystemSe) gSystemSe.push_back(r.id);
  if (r.kind != Kind::kSeqStart && r.kind != Kind::kSeqStop) return;
  TSSystem::Scene* scene = TSSystem::SceneMgr::sInstance->getCurrentScene();
  if (scene == nullptr) return;
  int index = 0;
  for (TSSystem::SeqBase* seq = scene->mSeqMgr.getFirstSeq(); seq != nullptr; seq = seq->mNext, ++index) {
    if (seq != r.object) continue;
    gChildEvents.push_back(r.kind == Kind::kSeqStart ? index : -1000 * (r.value + 1) - index);
    return;
  }
}

class TitleTest : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    kit().insertDisc(test_support::game_boot_files());
    QKRHeap::makeCurrent(sys->mSystemHeap);
    sys->createSoundSystem();
    QKRHeap::makeCurrent(QKRHeap::getRootHeap());
    gSystemSe.clear();
    gChildEvents.clear();
    TSSystem::setSoundObserver(&observe);
    sys->mDeltaTime = 1.0f / 60.0f;
    Title::Section::sSeason = 255;
    // The resident data the boot loads: the message manager first.
    sys->loadResidentData();
    ASSERT_EQ(panics_.only(), "");
  }
  void TearDown() override {
    qstl::game_config().idle_demo = true;
    qstl::game_config().title_season = -1;
    Title::Section::sSeason = 255;
    // The movies played leave their audio record selected.
    TSM::CreaturePrm::clearMovieAudio();
    SystemTest::TearDown();
  }
  // A title on the current heap, initialised, its loads run, on the menu.
  Title::Section* makeTitle() {
    gChildEvents.clear();
    QKRHeap::makeCurrent(QKRHeap::getRootHeap());
    auto* title = new Title::Section(QKRHeap::getRootHeap());
    title->init();
    title->startLoading();
    sys->mDvdThread->isDone(&title->mRequest, false);
    EXPECT_FALSE(title->isLoading());
    sys->mDvdThread->isDone(&title->mRequest, false);
    title->doUpdate();  // mode 0 starts the title screens
    EXPECT_EQ(title->mMode, Title::Section::kMenu);
    EXPECT_EQ(gChildEvents, (std::vector<int>{0})) << "the title music starts";
    gChildEvents.clear();
    return title;
  }
  // Deletes a section and goes back to the root heap (its heap is gone).
  // Its sound scene lives on its heap: deleted first, as the section's exit
  // does.
  static void drop(::Section* section) {
    TSSystem::SceneMgr::sInstance->deleteCurrentScene();
    delete section;
    QKRHeap::makeCurrent(QKRHeap::getRootHeap());
  }
  static TSSystem::Scene* currentScene() { return TSSystem::SceneMgr::sInstance->getCurrentScene(); }
  static std::vector<int>& childEvents() { return gChildEvents; }
  // The title screens finished with this choice.
  static void choose(Title::Section* title, int choice) {
    title->mTitleMgr->mState = bos::title::TMainTitleMgr::kFinished;
    title->mTitleMgr->mResult = choice;
  }
  // The options flow ended (its machine back in Standby).
  static void finishOptions(Title::Section* title) {
    title->mOption->mMachine->transit(title->mOption, bos::Option::TMgr::kStandby, nullptr);
  }
  // The extras menu parked for the movie of this entry.
  static void requestMovie(Title::Section* title, int entry) {
    title->mOmake->mMenu.mCursor = entry;
    title->mOmake->mMachine->transit(title->mOmake, bos::TOmakeMgr::kMovie, nullptr);
  }
  static void finishExtras(Title::Section* title) {
    title->mOmake->mMachine->transit(title->mOmake, bos::TOmakeMgr::kStandby, nullptr);
  }
  // Back on the menu at the entry of this choice.
  static void expectMenuAt(Title::Section* title, int choice) {
    EXPECT_EQ(title->mTitleMgr->mState, bos::title::TMainTitleMgr::kMenu);
    EXPECT_EQ(title->mTitleMgr->getResult(), choice);
  }
};

TEST_F(TitleTest, MenuChoicesNameTheNextSection) {
  const struct {
    int choice;
    int flag;  // -1: the title keeps running on its menu
  } cases[] = {{0, 2}, {1, 3}, {2, 30}, {6, 22}, {-1, -1}};
  Title::Section* title = makeTitle();
  ASSERT_EQ(panics_.only(), "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    GameFlow::mActiveSectionFlag = 99;
    title->mIsMainActive = 1;
    choose(title, c.choice);
    const bool running = title->doUpdate();
    EXPECT_EQ(running, c.flag < 0);
    EXPECT_EQ(GameFlow::mActiveSectionFlag, c.flag < 0 ? 99 : c.flag);
    EXPECT_EQ(title->mMode, Title::Section::kMenu);
  }
  drop(title);
}

// Options, high scores and extras open in their modes with their sound
// child scenes and come back to the menu on their own pages.
TEST_F(TitleTest, OptionsHighScoresAndExtrasReturnToTheirPages) {
  Title::Section* title = makeTitle();
  ASSERT_EQ(panics_.only(), "");
  choose(title, 3);
  EXPECT_TRUE(title->doUpdate());
  EXPECT_EQ(title->mMode, Title::Section::kOptions);
  finishOptions(title);
  title->doUpdate();
  EXPECT_EQ(title->mMode, Title::Section::kMenu);
  expectMenuAt(title, 3);

  choose(title, 4);
  EXPECT_TRUE(title->doUpdate());
  ASSERT_EQ(title->mMode, Title::Section::kHighScores);
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  ASSERT_NE(screens, nullptr);
  title->doUpdate();
  EXPECT_EQ(screens->getSceneType(), 10038u) << "the high-score scene";
  EXPECT_EQ(title->mHighScore.getOwnerID(), cw::Screen::fourCC("DLDL"));
  EXPECT_EQ(title->mHighScore.getMemberID(), cw::Screen::makeId("HISC"));
  EXPECT_NE(title->mHighScore.mArchive, nullptr) << "res_hiscoreTexture.szs";
  EXPECT_EQ(screens->getScreenMgr()->mController, title->mController);
  EXPECT_EQ(title->mMode, Title::Section::kHighScores) << "open until the screen has faded out";
  // The screen's fade-out sets the finished flag of the scene's record.
  auto* record = static_cast<Delvane::DispMemberHiScore*>(screens->getScreenMgr()->getDispMember());
  ASSERT_NE(record, nullptr);
  record->mFlag = 1;
  title->doUpdate();
  EXPECT_EQ(title->mMode, Title::Section::kMenu);
  expectMenuAt(title, 4);

  choose(title, 5);
  title->doUpdate();
  ASSERT_EQ(title->mMode, Title::Section::kExtras);
  requestMovie(title, 2);
  title->doUpdate();
  EXPECT_EQ(title->mMovieRow, 4);
  EXPECT_STREQ(title->mPlayer->mMoviePath, Game::VMFPlayer::kMovies[4].movie);
  panics_.messages().clear();  // the test disc holds no movies
  finishExtras(title);
  title->doUpdate();
  EXPECT_EQ(title->mMode, Title::Section::kMenu);
  expectMenuAt(title, 5);
  // Options child 1, high scores child 2 (stopped at once), extras child 3
  // with the title music (child 0) stopped for the movie; every return
  // starts child 0 again.
  const std::vector<int> events = {1, 0, 2, -1000 - 2, 0, 3, -1000 - 0, 0};
  EXPECT_EQ(childEvents(), events);
  drop(title);
}

// Every extras row plays its movie: choices 0 to 6 give rows 0, 2, 4, 1, 3,
// 11 and 11, and anything else row 0. The disc holds the movie of choice 4
// ("/vmf/ending2.vmf", four frames, no captions), which plays until B stops it with the
// cancel sound and the title music comes back; the others are missing, so
// they end at their first update with the load's complaint, and B stops
// each the same way.
TEST_F(TitleTest, EveryExtrasChoicePlaysItsRowAndBStopsAPlayingMovie) {
  test_support::VmfMovieSpec spec;
  for (int i = 0; i < 4; ++i) {
    spec.pictures.push_back(test_support::encode_vmf_picture(test_support::gradient_picture(32, 16, i), 50));
  }
  // The boot files without their opening movie: only choice 4's is there.
  auto files = test_support::game_boot_files({"/vmf/opening1.vmf", "/vmf/opening1.ini"});
  files.emplace_back("/vmf/ending2.vmf", test_support::write_vmf(spec));
  kit().insertDisc(files);
  VMFPlayerRestoreDiscOps();
  Title::Section* title = makeTitle();
  ASSERT_EQ(panics_.only(), "");
  choose(title, 5);
  title->doUpdate();
  ASSERT_EQ(title->mMode, Title::Section::kExtras);
  const struct {
    int choice, row;
  } rows[] = {{0, 0}, {1, 2}, {2, 4}, {3, 1}, {4, 3}, {5, 11}, {6, 11}, {7, 0}, {-1, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.choice);
    gSystemSe.clear();
    childEvents().clear();
    requestMovie(title, r.choice);
    title->doUpdate();
    EXPECT_EQ(title->mMovieRow, r.row);
    EXPECT_STREQ(title->mPlayer->mMoviePath, Game::VMFPlayer::kMovies[r.row].movie);
    sys->mDvdThread->isDone(&title->mPlayer->mRequest, false);
    title->doUpdate();  // the load is taken
    title->doUpdate();  // and the movie starts
    if (r.row == 3) {
      EXPECT_EQ(panics_.only(), "");
      EXPECT_EQ(VMFPlayerGetState(), kVMFPlaying);
    } else {
      EXPECT_NE(panics_.messages().empty(), true) << "the missing movie is reported";
      panics_.messages().clear();
    }
    title->doUpdate();
    EXPECT_EQ(title->mMovieRow, r.row) << "playing until it ends or B";
    title->mController->mButton.mTrigger = 0x0200;
    title->doUpdate();
    title->mController->mButton.mTrigger = 0;
    EXPECT_EQ(gSystemSe, (std::vector<std::uint32_t>{0x1801}));
    EXPECT_EQ(title->mMovieRow, -1);
    EXPECT_FALSE(title->mOmake->isMovieRequested());
    EXPECT_EQ(childEvents(), (std::vector<int>{-1000 - 0, 0})) << "the title music stops and comes back";
    EXPECT_EQ(title->mMode, Title::Section::kExtras);
  }
  finishExtras(title);
  title->doUpdate();
  expectMenuAt(title, 5);
  drop(title);
}

TEST_F(TitleTest, FortyThreeIdleSecondsStartTheDemoUnlessHeldOrOff) {
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    qstl::game_config().idle_demo = variant != 2;
    Title::Section* title = makeTitle();
    GameFlow::mActiveSectionFlag = 22;
    int frames = 0;
    while (title->doUpdate() && frames < 44 * 60) {
      // Variant 1 holds a button the whole time.
      title->mController->mButton.mButton = variant == 1 ? 0x0100u : 0u;
      ++frames;
    }
    if (variant == 0) {
      EXPECT_EQ(GameFlow::mActiveSectionFlag, 23);
      EXPECT_GE(frames, 43 * 60 - 1);
      EXPECT_LE(frames, 43 * 60 + 1);
      EXPECT_TRUE(title->mTitleMgr->isFinished()) << "the title screens stop for the demo";
    } else {
      EXPECT_EQ(GameFlow::mActiveSectionFlag, 22);
      EXPECT_EQ(frames, 44 * 60);
    }
    drop(title);
  }
}

TEST_F(TitleTest, TheSeasonFollowsTheMonthThenAdvancesOrIsFixed) {
  const int expected[12] = {3, 3, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3};
  for (int month = 0; month < 12; ++month) {
    Title::Section::sSeason = 255;
    EXPECT_EQ(Title::Section::nextSeason(month), expected[month]) << month;
  }
  Title::Section::sSeason = 1;
  EXPECT_EQ(Title::Section::nextSeason(0), 2);
  EXPECT_EQ(Title::Section::nextSeason(0), 3);
  EXPECT_EQ(Title::Section::nextSeason(0), 0);
  Title::Section::sSeason = 7;
  EXPECT_EQ(Title::Section::nextSeason(0), 0) << "a stored value above 2 wraps";
  qstl::game_config().title_season = 2;  // "game.titleSeason" 3
  EXPECT_EQ(Title::Section::nextSeason(5), 2);
  // Both ends of the fixed range hold, and past it the season advances.
  qstl::game_config().title_season = 0;
  EXPECT_EQ(Title::Section::nextSeason(5), 0);
  qstl::game_config().title_season = 3;
  EXPECT_EQ(Title::Section::nextSeason(5), 3);
  qstl::game_config().title_season = 4;
  EXPECT_EQ(Title::Section::nextSeason(5), 0) << "4 fixes nothing: 3 advances to 0";
}

TEST_F(TitleTest, TheResidentArchivesMountOnceAndAFailedResetStops) {
  Title::Section* title = makeTitle();
  ASSERT_EQ(panics_.only(), "");
  EXPECT_EQ(sys->mResidentFlags & 1, 1u);
  EXPECT_NE(title->mTitleMgr->mArchive, nullptr);
  ASSERT_NE(currentScene(), nullptr);
  EXPECT_EQ(static_cast<TSM::SceneBase*>(currentScene())->getSceneInfo()->mKind, 8);
  EXPECT_EQ(currentScene()->mSeqMgr.getCount(), 4) << "the title music, options, high-score and extras music";
  ASSERT_NE(TParticle2dMgr::sInstance, nullptr);
  ASSERT_NE(TParticle2dMgr::sInstance->mEmitterManager, nullptr);
  EXPECT_EQ(TParticle2dMgr::sInstance->mEmitterManager->mMaxParticles, 2000u);
  EXPECT_EQ(TParticle2dMgr::sInstance->mEmitterManager->mMaxEmitters, 128u);
  // A screen still loading its archive cannot be reset.
  Screen::SetSceneArg loading(10003, nullptr, true);  // no archive: loading until its update
  ASSERT_TRUE(Screen::Game2DMgr::sInstance->getScreenMgr()->setScene(&loading));
  ASSERT_TRUE(Screen::Game2DMgr::sInstance->getScreenMgr()->isSceneLoading());
  panics_.messages().clear();
  title->onExit();
  ASSERT_FALSE(panics_.messages().empty());
  EXPECT_EQ(panics_.messages().back(), "game2DMgr::reset error\n");
  EXPECT_EQ(currentScene(), nullptr) << "the title's sound scene is deleted";
  drop(title);
  // A second title mounts nothing again (the resident flag) and the
  // missing high-score archive names itself.
  panics_.messages().clear();
  kit().insertDisc(test_support::game_boot_files({"/new_screen/eng/res_hiscoreTexture.szs",
                                                  "/user/Arvell/tuff/tuffs.szs"}));
  auto* again = new Title::Section(QKRHeap::getRootHeap());
  again->init();
  again->startLoading();
  sys->mDvdThread->isDone(&again->mRequest, false);
  again->isLoading();
  sys->mDvdThread->isDone(&again->mRequest, false);
  EXPECT_EQ(panics_.only(), "arcName = /new_screen/eng/res_hiscoreTexture.szs\n");
  drop(again);
}

// Every mode draws its screens in orthographic 2D and then the 2D particles
// under the perspective 2D graph's projection.
TEST_F(TitleTest, EveryModeDrawsTheParticlesInThePerspectiveGraph) {
  Title::Section* title = makeTitle();
  Graphics graphics;
  for (int mode : {Title::Section::kMenu, Title::Section::kOptions, Title::Section::kExtras,
                   Title::Section::kHighScores}) {
    SCOPED_TRACE(mode);
    title->mMode = mode;
    graphics.setOrtho2D();
    ASSERT_NE(vesper::vx::shadow().proj_type, 0u);
    title->doDraw(graphics);
    EXPECT_EQ(vesper::vx::shadow().proj_type, 0u) << "a perspective projection";
  }
  title->mMode = Title::Section::kMenu;
  drop(title);
}

TEST_F(TitleTest, DemosPlayTheirRowsInTurnAtThirtyFramesASecond) {
  EXPECT_EQ(std::vector<int>(Demo::Section::kDemoRows, Demo::Section::kDemoRows + 8),
            (std::vector<int>{5, 6, 7, 0, 8, 9, 10, 0}));
  Demo::Section::sDemoIndex = 6;
  QKRHeap::makeCurrent(QKRHeap::getRootHeap());
  auto* demo = new Demo::Section(QKRHeap::getRootHeap());
  demo->init();
  EXPECT_FLOAT_EQ(sys->mDeltaTime, 1.0f / 30.0f);
  demo->startLoading();
  EXPECT_STREQ(demo->mPlayer->mMoviePath, Game::VMFPlayer::kMovies[10].movie);
  EXPECT_EQ(panics_.only(), "") << "the load is only queued";
  demo->onExit();
  EXPECT_EQ(Demo::Section::sDemoIndex, 7);
  demo->onExit();
  EXPECT_EQ(Demo::Section::sDemoIndex, 0) << "wraps after 7";
  drop(demo);
  Demo::Section::sDemoIndex = -1;
}

TEST_F(TitleTest, TheDebugMenuMovesOpensAndRefusesAnEmptyList) {
  Controller pad(-1);
  Menu empty(&pad, nullptr, false);
  empty.mState = Menu::kOpen;
  empty.update();
  EXPECT_EQ(panics_.only(), "MenuList is wrong.\n");
  panics_.messages().clear();

  Menu menu(&pad, nullptr, false);
  EXPECT_EQ(menu.mDecideButtons, 256u);
  EXPECT_EQ(pad.mButton.mRepeatMask, 0x0C000000u);
  EXPECT_EQ(pad.mButton.mRepeatDelay, 15u);
  EXPECT_EQ(pad.mButton.mRepeatRate, 3u);
  menu.addItem(1, "one", nullptr, true);
  menu.addItem(2, "two", nullptr, false);
  menu.addItem(3, "three", nullptr, true);
  EXPECT_EQ(menu.getCurrentItem()->mId, 1);
  menu.mState = Menu::kOpening;
  int frames = 0;
  while (menu.mState == Menu::kOpening) {
    menu.update();
    ++frames;
  }
  EXPECT_EQ(frames, 8) << "8 x frame time a frame";
  pad.mButton.mRepeat = 0x04000004;  // down: the disabled item is passed over
  menu.update();
  EXPECT_EQ(menu.getCurrentItem()->mId, 3);
  menu.update();
  EXPECT_EQ(menu.getCurrentItem()->mId, 1) << "after the last, the first";
  pad.mButton.mRepeat = 0x08000008;
  menu.update();
  EXPECT_EQ(menu.getCurrentItem()->mId, 3) << "before the first, the last";
  EXPECT_EQ(gSystemSe, (std::vector<std::uint32_t>{0x1802, 0x1802, 0x1802}));
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
