// The title section.
#include "sysVTU/TitleSection.h"

#include <cstdio>

#include "Game/Particle2dMgr.h"
#include "Game/VMFPlayer.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTFont.h"
#include "Quarto/QUtility/QUTFrameTimeBar.h"
#include "Screen/Game2DMgr.h"
#include "T2QME/messageMgr.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/SysIF.h"
#include "bos/TitleScreens.h"
#include "cw/DispMember.h"
#include "qstl/bindings/game_config.h"
#include "qstl/game_hooks.h"
#include "qstl/os/report.h"
#include "qstl/os/rng.h"
#include "sysVTU/AramMgr.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/GameConfig.h"
#include "sysVTU/GameFlow.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/TickTrace.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "utilityU/Menu.h"
#include "vesper/vi/vi.h"

namespace Title {
namespace {

// Runs the title as a game section: the press-start and menu screens, options, high scores, extras
// with their movies, and the idle demo. init() must come before loadResource(), which hands on the
// controller made there; doUpdate() and doDraw() then branch on mMode. Clearing mIsMainActive ends
// the section, and GameFlow::mActiveSectionFlag names the section that follows. The resource job
// and the later resident job share mRequest, so the title is already running while the second one
// loads, and canExit() tells when that is over.
constexpr const char* kFile = "src\\sysVTU\\titleSection";
using vesper::input::kButtonB;
using vesper::input::kButtonY;
constexpr std::uint32_t kSoundDecide = 0x1800;
constexpr std::uint32_t kSoundCancel = 0x1801;
constexpr int kSeasonScene = 8;

// The title's sound scene: the title music, the options, high-score and
// extras music by index.
TSSystem::SeqBase* sceneSeq(int index) {
  // Gives null both when there is no sound manager and when it has no current scene, so
  // startChild() and stopChild() quietly do nothing without sound.
  TSSystem::Scene* scene =
      TSSystem::SceneMgr::sInstance != nullptr ? TSSystem::SceneMgr::sInstance->getCurrentScene() : nullptr;
  return scene != nullptr ? scene->getSeqMgr().getSeq(index) : nullptr;
}

void startChild(int index) {
  if (TSSystem::SeqBase* seq = sceneSeq(index)) seq->startSeq();
}

void stopChild(int index, int frames) {
  if (TSSystem::SeqBase* seq = sceneSeq(index)) seq->stopSeq(static_cast<std::uint32_t>(frames));
}

// An empty queue is not enough: status 11 counts as busy too. Without a card manager the card is
// never busy, so the wait in run() ends at once.
bool cardBusy() {
  Game::MemoryCard::Mgr* card = sys->mCardMgr;
  return card != nullptr && (!card->isQueueEmpty() || card->getStatus() == 11);
}

void updateCard() {
  if (sys->mCardMgr != nullptr) sys->mCardMgr->update();
}

// The debug menu's choice: the current item's section.
struct MenuChoice : public IDelegate {
  explicit MenuChoice(Section* section) : mSection(section) {}
  void invoke() override {
    Menu* menu = mSection->mMenu;
    // Acts only while the menu is opening or open, so a key press on a closed menu cannot end the
    // section.
    if (menu == nullptr || (menu->mState != Menu::kOpening && menu->mState != Menu::kOpen)) return;
    mSection->mIsMainActive = 0;
    // The item's id is the section id that init() gave it, so it can be used as the next section
    // directly. With no current item the section still ends, with the flag as it was.
    if (Menu::Item* item = menu->getCurrentItem()) GameFlow::mActiveSectionFlag = item->mId;
    TSSystem::playSystemSe(kSoundDecide);
  }
  Section* mSection;
};

struct CancelSound : public IDelegate {
  void invoke() override { TSSystem::playSystemSe(kSoundCancel); }
};

}  // namespace

// Turns the entry picked in the extras into a movie number: entry 3 plays movie 1, and entries 5
// and 6 both play movie 11.
const int Section::kExtrasMovies[7] = {0, 2, 4, 1, 3, 11, 11};
// Season 0 to 3 for each month, counted from 0: month 2 gives season 0, month 11 gives season 3.
const std::uint8_t Section::kMonthSeasons[12] = {3, 3, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3};
// 255 means that no season has been chosen yet. Being static, the value outlives the section, so
// each return to the title moves on to the next season.
std::uint8_t Section::sSeason = 255;

Section::Section(QKRHeap* heap) : Game::BaseHIOSection(nullptr, heap, true) {
  mMovieRow = -1;
  mTitleMgr = new bos::title::TMainTitleMgr();
  mOption = new bos::Option::TMgr();
  mOmake = new bos::TOmakeMgr();
  cw::Lib2D::create();
  // Mode 1 makes the ARAM manager's load() pass registerOnly as false. canExit() sets the mode
  // back to 0, and load() reads it once at its start, so a load that has begun keeps the mode it
  // found.
  if (Tufflet2ARAM::gMgr != nullptr) Tufflet2ARAM::gMgr->setLoadMode(1);
  TickTrace::sTitleMode = mMode;
}

Section::~Section() {
  TickTrace::sTitleMode = -1;
  delete mMenu;
  delete mOmake;
  delete mOption;
  delete mTitleMgr;
}

// The first call takes the season from the month; later calls ignore the month and step 0, 1, 2,
// 3, 0. Month 2 gives 0 and the next call gives 1. Two overrides follow, and since the result is
// stored after them, the next step counts on from the overridden season.
int Section::nextSeason(int month) {
  int season;
  if (sSeason == 255) {
    // The double modulo keeps the index in 0 to 11 for negative months too: -1 becomes 11.
    season = kMonthSeasons[(month % 12 + 12) % 12];
  } else {
    season = sSeason > 2 ? 0 : sSeason + 1;
  }
  const int fixed = qstl::game_config().title_season;
  // A setting outside 0 to 3 means no fixed season.
  if (fixed >= 0 && fixed <= 3) season = fixed;
  // Tested last, so it wins over the configured season.
  if (Game::GameConfig::parms.mJolvexVersion() != 0) season = 1;
  sSeason = static_cast<std::uint8_t>(season);
  return season;
}

void Section::init() {
  mController = new Controller(0);
  mController2 = new Controller(1);
  mOption->setController(mController);
  mOmake->setController(mController);
  sys->setFrameRate(1);

  QUTFont* font = T2QME::Mgr::sInstance != nullptr ? T2QME::Mgr::sInstance->getFont() : nullptr;
  mMenu = new Menu(mController, font, false);
  mMenu->addKeyEvent(32, kButtonB, new CancelSound());
  mMenu->addKeyEvent(16, 256, new MenuChoice(this));
  // Goes through each section id. An id without info still gets an item, named "NO NAME"; sections
  // not flagged as test are left out, and with mTalboClubDevelop set the ones not flagged for the
  // menu are left out as well.
  for (int id = 0; id < GameFlow::kSectionInfoCount; ++id) {
    const SectionInfo* info = GameFlow::getSectionInfo(id);
    if (info == nullptr) {
      mMenu->addItem(id, "NO NAME", nullptr, true);
      continue;
    }
    if (info->mIsTest == 0) continue;
    if (Game::GameConfig::parms.mTalboClubDevelop() != 0 && info->mIsMenu == 0) continue;
    mMenu->addItem(id, info->mName, nullptr, true);
  }
  mMenu->mX = 300.0f;
  const float fontHeight = font != nullptr ? static_cast<float>(font->getHeight()) : 0.0f;
  // Has to follow the loop above, since it needs the final item count. The list ends 60 units
  // above the bottom edge: with a height of 480, 10 items and a font height of 24, it starts at
  // 480 - 240 - 60 = 180.
  mMenu->mY = static_cast<float>(System::getRenderModeObj()->efb_height) - mMenu->mItemCount * fontHeight - 60.0f;

  T2_ASSERT(kFile, TSM::ObjMgr::sInstance == nullptr);
  new TSM::ObjMgr();

  mPlayer = new Game::VMFPlayer();
  mPlayer->createHeap(mHeap);
  if (Screen::Game2DMgr::sInstance == nullptr) Screen::Game2DMgr::create();
  Screen::Game2DMgr::sInstance->setGamePad(mController);
  if (QUTFrameTimeBar* meter = QUTFrameTimeBar::get()) {
    meter->mVisible = false;
    meter->mMemoryBarVisible = false;
  }
  mFadeTime = 0.0f;
}

void Section::run() {
  // The options are read from the card before the section's main loop starts, except in the two
  // special versions or without a card manager.
  if (Game::GameConfig::parms.mE3version() == 0 && Game::GameConfig::parms.mKorrinoVersion() == 0 &&
      sys->mCardMgr != nullptr) {
    sys->mCardMgr->requestReadOptions();
    // In a harness run the read ends before the next frame.
    qstl::game_hooks::dvd_wait([](void*) { return !cardBusy(); }, nullptr, true);
  }
  // The frames must keep going and the card manager must be updated in each pass, as the wait ends
  // only when its queue has drained.
  while (cardBusy()) {
    idleFrame();
    updateCard();
  }
  // Done whether or not a read took place, so the settings held in memory take effect either way.
  if (CommonSaveData* save = sys->getCommonSaveData()) save->applySettings();
  ::Section::run();
  mIsMainActive = 0;
}

void Section::startLoading() { sys->runOnDvdThread(&mRequest, &mResourceJob); }

bool Section::isLoading() {
  // Returns true until the first load is done. The call that sees it done queues the resident load
  // on the same request, starts the music and returns false. Polled again, it would return true
  // until the second load has ended too.
  if (!sys->isDvdRequestDone(&mRequest)) return true;
  if (!mResidentQueued) {
    mResidentQueued = true;
    sys->runOnDvdThread(&mRequest, &mResidentJob);
    if (TSSystem::SceneMgr::sInstance != nullptr) {
      if (TSSystem::Scene* scene = TSSystem::SceneMgr::sInstance->getCurrentScene()) scene->startMainSeq();
    }
  }
  return false;
}

// Not a plain query: each call also puts the ARAM manager back in mode 0.
bool Section::canExit() {
  if (Tufflet2ARAM::gMgr != nullptr) Tufflet2ARAM::gMgr->setLoadMode(0);
  return sys->isDvdRequestDone(&mRequest);
}

void Section::loadResource() {
  if (auto* scenes = static_cast<TSGame::TufSceneMgr*>(TSSystem::SceneMgr::sInstance)) {
    TSGame::SceneInfo info;
    info.mKind = kSeasonScene;
    if (TSSystem::Scene* scene = scenes->newScene(info)) scene->loadAndWait();
  }
  // The particle heap comes first, for the manager created on the next line.
  TParticle2dMgr::createHeap(0x100000);
  TParticle2dMgr::createMgr("user/Bostrin/effect/eff2d_game2d.jpc", 2000, 128);
  // Scales the draw to a month: 16384 / 32768 * 12 gives 6. The number is drawn even when
  // nextSeason() ignores the month, so the random sequence does not depend on whether a season was
  // chosen before.
  const int month = static_cast<int>(static_cast<float>(qstl::rng::rand()) / 32768.0f * 12.0f);
  mTitleMgr->setSeason(nextSeason(month));
  mTitleMgr->setController(mController);
  mTitleMgr->loadResource();
  mOption->loadResource();
  char path[128];
  cw::Screen::makeScreenPath(path, sizeof path, "res_hiscoreTexture.szs");
  mHighScoreArchive = QKRArchive::mount(path, QKRArchive::kMountMem, QKRHeap::getCurrentHeap(), 1);
  // The archive is required: without it the high-score screen would be handed a null archive.
  if (mHighScoreArchive == nullptr) Sys::panic(kFile, __LINE__, "arcName = %s\n", path);
  mOmake->setup();
  mOmake->loadResource();
}

void Section::loadResident() {
  // The tuff and onyon archives go into the system heap, so they outlive the title's own heap. The
  // current heap is switched for the whole job and has to be put back at the end.
  QKRHeap* previous = QKRHeap::makeCurrent(sys->mSystemHeap);
  // Bit 0 of the resident flags records that the archives are mounted, so a later title does not
  // mount them twice. The ARAM load below is outside this test and runs each time.
  if ((sys->mResidentFlags & 1) == 0) {
    sys->heapStatusBegin("titleSection::loadResident");
    for (const char* path : {"/user/Arvell/tuff/tuffs.szs", "user/Arvell/onyon/arc.szs"}) {
      if (QKRArchive::mount(path, QKRArchive::kMountMem, sys->mSystemHeap, 1) == nullptr) {
        Sys::panic(kFile, __LINE__, "%s : mount failed !!\n", path);
      }
    }
    sys->heapStatusEnd("titleSection::loadResident");
    sys->mResidentFlags |= 1;
  }
  if (Tufflet2ARAM::gMgr != nullptr) Tufflet2ARAM::gMgr->load();
  QKRHeap::makeCurrent(previous);
}

// The page is the menu entry to come back to, with the same numbers as the choices in
// updateMenu(): 3 for the options, 4 for the high scores, 5 for the extras.
void Section::backToTitle(int page) {
  mMode = kMenu;
  TickTrace::sTitleMode = mMode;
  mTitleMgr->startAtMenu(page);
  startChild(0);
}

void Section::debugShortcuts() {
  if (mMenu != nullptr) mMenu->update();
  if (mMenu == nullptr || (mMenu->mState != Menu::kOpening && mMenu->mState != Menu::kOpen)) return;
  const Game::GameConfig::Parms& p = Game::GameConfig::parms;
  const std::uint32_t pressed = mController->mButton.mTrigger;
  const struct {
    std::uint32_t bit;
    int value;
  } shortcuts[] = {{8, p.mShortCutUp.mData}, {4, p.mShortCutDown.mData}, {1, p.mShortCutLeft.mData},
                   {2, p.mShortCutRight.mData}};
  for (const auto& s : shortcuts) {
    // A negative value means that the direction has no shortcut. If two directions are pressed in
    // one frame, the later one in the table decides the section.
    if (s.value >= 0 && (pressed & s.bit) != 0) {
      GameFlow::mActiveSectionFlag = s.value;
      mIsMainActive = 0;
    }
  }
}

void Section::updateMenu() {
  mIdleTime += sys->mDeltaTime;
  if (mDebug != 0) debugShortcuts();
  mTitleMgr->update();
  // Any held button restarts the idle count, so the demo starts only after an unbroken stretch
  // without input.
  if (mController->mButton.mButton != 0) mIdleTime = 0.0f;
  int choice = mTitleMgr->isFinished() ? mTitleMgr->getResult() : bos::title::TMainTitleMgr::kNone;
  const bool autostart = qstl::game_hooks::title_autostart_poll();
  if (autostart || choice != bos::title::TMainTitleMgr::kNone) {
    // The hook may replace the player's choice or supply one of its own, so kNone has to be tested
    // again afterwards.
    choice = qstl::game_hooks::title_autostart_choice(choice);
  }
  if (choice != bos::title::TMainTitleMgr::kNone) {
    TickTrace::sTitleChoice = choice;
    // Leaving is the normal outcome of a choice. Cases 3, 4 and 5 stay in this section and set the
    // flag back to 1.
    mIsMainActive = 0;
    switch (choice) {
      case 0: GameFlow::mActiveSectionFlag = SectionFlag::kSingleGame; break;
      case 1: GameFlow::mActiveSectionFlag = SectionFlag::kChallengeGame; break;
      case 2: GameFlow::mActiveSectionFlag = SectionFlag::kVsGame; break;
      case 3:
        mMode = kOptions;
        mIsMainActive = 1;
        startChild(1);
        if (CommonSaveData* save = sys->getCommonSaveData()) mSavedOption = save->mRumble;
        mOption->start();
        break;
      case 4:
        mIsMainActive = 1;
        // The high scores open only once the resident load has ended; until then the section stays
        // in menu mode.
        if (canExit()) {
          mMode = kHighScores;
          mHighScore.mArchive = mHighScoreArchive;
          mHighScore.mFlag = 0;
          Screen::Game2DMgr::sInstance->openHighScore(mHighScore);
          startChild(2);
        }
        break;
      case 5:
        mMode = kExtras;
        mIsMainActive = 1;
        startChild(3);
        mOmake->start();
        break;
      // Any other result starts the title section afresh.
      default: GameFlow::mActiveSectionFlag = SectionFlag::kMainTitle; break;
    }
  } else if (mIdleTime > kIdleDemoSeconds) {
    // Where the demo is not wanted the count starts again from zero, so this test is next reached
    // after another full idle period.
    if (Game::GameConfig::parms.mJolvexVersion() != 0 || Game::GameConfig::parms.mKorrinoVersion() != 0 ||
        !qstl::game_config().idle_demo) {
      mIdleTime = 0.0f;
    } else {
      mTitleMgr->clear();
      mIsMainActive = 0;
      GameFlow::mActiveSectionFlag = SectionFlag::kDemo;
    }
  }
  if (mTitleMgr->isBgmFadeRequested()) stopChild(0, 60);
  if ((mController->mButton.mTrigger & kButtonY) != 0) {
    qstl::os::report("code size           %dKB\n", 0);
    qstl::os::report("GameSystemHeap Free %dKB\n", static_cast<int>(sys->mSystemHeap->getFreeSize() / 1024));
  }
}

void Section::updateExtras() {
  mOmake->update();
  if (mOmake->isClosing()) stopChild(3, 30);
  if (mOmake->isMovieRequested()) {
    // mMovieRow is -1 while no movie is in use. The first frame of a request stops the title
    // music, looks up the movie and starts its load; later frames wait here for the load to end.
    if (mMovieRow < 0) {
      stopChild(0, 0);
      const int choice = mOmake->getMovieEntry();
      // An entry outside 0 to 6 falls back to entry 0, which keeps the index inside the table.
      mMovieRow = kExtrasMovies[choice >= 0 && choice < 7 ? choice : 0];
      mPlayer->load(mMovieRow);
    } else if (mPlayer->isLoadFinished()) {
      mPlayer->start();
    }
    mPlayer->update();
    // The cancel button is looked at only once the load has finished, so a movie is not released
    // in the middle of loading.
    if (mPlayer->isLoadFinished()) {
      const bool cancel = (mController->mButton.mTrigger & kButtonB) != 0;
      if (cancel) TSSystem::playSystemSe(kSoundCancel);
      // The end of the movie and a cancel take the same way out: release the player, tell the
      // extras, free the row for the next request and bring the music back.
      if (mPlayer->isFinished() || cancel) {
        mPlayer->stopAndRelease();
        mOmake->movieDone();
        mMovieRow = -1;
        startChild(0);
      }
    }
  }
  if (mOmake->isFinished()) backToTitle(5);
}

bool Section::doUpdate() {
  // The card manager is updated in every mode, before anything that may look at its state.
  updateCard();
  switch (mMode) {
    case kStart:
      mTitleMgr->startAtPressStart();
      mMode = kMenu;
      break;
    case kMenu:
      updateMenu();
      break;
    case kOptions:
      // The options do not react until the resident load has ended, though doDraw() already shows
      // them.
      if (canExit()) {
        mOption->update();
        if (mOption->isClosing()) stopChild(1, 30);
        if (mOption->isFinished()) backToTitle(3);
      }
      break;
    case kExtras:
      updateExtras();
      break;
    case kHighScores: {
      Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
      screens->update();
      if (screens->takeHighScoreFlag()) {
        stopChild(2, 0);
        backToTitle(4);
        screens->reset();
      }
      break;
    }
    case kWait:
      if (sys->isDvdRequestDone(&mRequest)) backToTitle(3);
      break;
    default:
      break;
  }
  // Published after the switch, so the trace shows a mode change in the frame that made it.
  TickTrace::sTitleMode = mMode;
  if (TParticle2dMgr::sInstance != nullptr) TParticle2dMgr::sInstance->update();
  // False ends the section's main loop.
  return mIsMainActive != 0;
}

void Section::doDraw(Graphics& graphics) {
  graphics.setOrtho2D();
  switch (mMode) {
    case kOptions:
      mOption->draw(graphics);
      break;
    case kExtras:
      // The movie is drawn first and the extras over it.
      if (mMovieRow >= 0) mPlayer->draw(graphics);
      mOmake->draw(graphics);
      break;
    case kHighScores:
      Screen::Game2DMgr::sInstance->draw(graphics);
      break;
    // Press start, menu and waiting all show the title screen.
    default:
      mTitleMgr->draw(graphics);
      break;
  }
  // The 2D particles are drawn in the perspective 2D graph.
  graphics.mPerspGraph.setPort();
  if (TParticle2dMgr::sInstance != nullptr) {
    TParticle2dMgr::sInstance->draw(0);
    TParticle2dMgr::sInstance->draw(1);
  }
}

void Section::onExit() {
  T2_ASSERT(kFile, TSSystem::SceneMgr::sInstance != nullptr);
  // Removes the sound scene that loadResource() made, before the movie and the 2D screens are shut
  // down.
  if (TSSystem::SceneMgr::sInstance != nullptr) TSSystem::SceneMgr::sInstance->deleteCurrentScene();
  if (mPlayer != nullptr) mPlayer->stopAndRelease();
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (screens != nullptr && !screens->reset()) Sys::panic(kFile, __LINE__, "game2DMgr::reset error\n");
}

}  // namespace Title
