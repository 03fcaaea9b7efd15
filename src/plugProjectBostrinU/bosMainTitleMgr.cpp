// The title screens' manager.
#include "bos/bosMainTitleMgr.h"

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "bos/TTitleMgr.h"
#include "cw/DispMember.h"
#include "qstl/runtime/widescreen.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/TickTrace.h"
#include "vesper/vi/vi.h"
#include "vesper/vx/pixel.h"

namespace bos::title {
namespace {

// Runs the title sequence: wait for the scene, show the press-start screen, show the menu, then
// fade out and finish with the chosen entry's result. The sequence can also begin directly at the
// menu with a given entry selected. update() steps this state before it updates the screens, the
// scene and the fade counter, and draw() layers the screens and the fade over the scene. The scene
// is a separate singleton that this manager creates and deletes, and most uses allow for its
// absence.
constexpr const char* kFile = "src/plugProjectBostrinU/bosMainTitleMgr";

}  // namespace

// Maps menu cursor to result: cursor 1 gives 2 and cursor 2 gives 1, the rest map to themselves.
// startAtMenu searches it backwards, so the values must stay distinct.
const int TMainTitleMgr::kEntryResults[6] = {0, 2, 1, 3, 4, 5};

TMainTitleMgr::TMainTitleMgr() {
  if (TTitleMgr* scene = TTitleMgr::createInstance()) scene->setup();
}

TMainTitleMgr::~TMainTitleMgr() {
  TTitleMgr::deleteInstance();
  TickTrace::sTitleScreens = -1;
  TickTrace::sTitleScene = -1;
}

void TMainTitleMgr::setSeason(int season) {
  if (season <= 3 && TTitleMgr::getInstance() != nullptr) TTitleMgr::getInstance()->mSeason = season;
}

void TMainTitleMgr::loadResource() {
  char path[128];
  cw::Screen::makeScreenPath(path, sizeof path, "title.szs");
  if (sys != nullptr) sys->heapStatusBegin("TMainTitleMgr::loadResource");
  mArchive = QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 1);
  if (mArchive == nullptr) {
    Sys::panic(kFile, 69, "T2Assert");
  } else {
    // One mounted archive serves all four screens, so it must outlive their use of it.
    mTitleMenu.setArchive(mArchive);
    mPressStart.setArchive(mArchive);
    mBack.setArchive(mArchive);
    mLogo.setArchive(mArchive);
  }
  if (sys != nullptr) sys->heapStatusEnd("TMainTitleMgr::loadResource");
  if (TTitleMgr* scene = TTitleMgr::getInstance()) {
    scene->loadResource();
    scene->initUnits();
  }
}

void TMainTitleMgr::setController(Controller* controller) {
  mController = controller;
  mTitleMenu.mController = controller;
  mPressStart.mController = controller;
  if (TTitleMgr* scene = TTitleMgr::getInstance()) scene->setController(controller);
}

// Without a system object or save data the challenge entry counts as locked.
bool TMainTitleMgr::challengeOpen() const {
  const CommonSaveData* save = sys != nullptr ? sys->getCommonSaveData() : nullptr;
  return save != nullptr && save->isChallengeUnlocked();
}

void TMainTitleMgr::startFade(int mode, float seconds) {
  mFadeMode = mode;
  // Left and total start equal, so the remaining share runs from 1 down to 0.
  mFadeFramesLeft = mFadeFramesTotal = bos::Screen::secondsToFrames(seconds);
}

void TMainTitleMgr::startAtPressStart() {
  mTitleMenu.finish();
  mPressStart.finish();
  bos::Screen::ArgOpenTMBack back(5.0f);
  mBack.open(&back);
  mLogo.open(nullptr);
  if (TTitleMgr* scene = TTitleMgr::getInstance()) scene->start();
  mState = kWaitScene;
  mClosing = false;
  mResult = kNone;
  mFadeMode = 0;
}

void TMainTitleMgr::startAtMenu(int entry) {
  mResult = entry;
  int cursor = 0;
  if (entry > 5 || entry < 0) {
    Sys::panic(kFile, 177, "T2Assert");
  } else {
    // Finds the cursor for a result: entry 2 is at index 1, so the menu opens with cursor 1.
    for (int i = 0; i < 6; ++i) {
      if (kEntryResults[i] == entry) cursor = i;
    }
  }
  bos::Screen::ArgOpenTitleMenu menu(challengeOpen() ? 1 : 0, cursor);
  if (mTitleMenu.open(&menu)) mTitleMenu.onOpened();
  mPressStart.finish();
  bos::Screen::ArgOpenTMBack back(0.0f);
  mBack.open(&back);
  mLogo.open(nullptr);
  if (TTitleMgr* scene = TTitleMgr::getInstance()) {
    scene->start();
    // The scene has to be started before its opening can be skipped.
    scene->skipOpening();
  }
  mState = kMenu;
  mClosing = false;
  startFade(1, 0.5f);
}

void TMainTitleMgr::update() {
  // Cleared on each update, so a request lasts for one update and the caller must read it before
  // the next.
  mBgmFadeRequest = false;
  TTitleMgr* scene = TTitleMgr::getInstance();
  switch (mState) {
    case kWaitScene:
      // With no scene there is nothing to wait for, so press-start opens at once.
      if (scene == nullptr || scene->isPressStartReady()) {
        mPressStart.open(nullptr);
        mState = kPressStart;
      }
      break;
    case kPressStart:
      mPressStart.mAcceptInput = scene == nullptr || scene->isKeyAcceptReady();
      if (mPressStart.isClosed()) {
        bos::Screen::ArgOpenTitleMenu menu(challengeOpen() ? 1 : 0, 0);
        mTitleMenu.open(&menu);
        mState = kMenu;
      }
      break;
    case kMenu:
      // mClosing lets the decision be handled once; otherwise each later update would restart the
      // fade and it would never run out.
      if (mTitleMenu.isDecided() && !mClosing) {
        mClosing = true;
        const int cursor = mTitleMenu.getCursor();
        mResult = kEntryResults[cursor >= 0 && cursor < 6 ? cursor : 0];
        if (scene != nullptr) scene->breakUpLogo();
        bos::Screen::ArgCloseTMBack back;
        mBack.close(&back);
        startFade(2, 1.0f);
        mBgmFadeRequest = true;
      }
      if (mTitleMenu.isClosed()) {
        if (mTitleMenu.isCancelled()) {
          mPressStart.open(nullptr);
          // A cancelled menu returns to press-start without waiting for a fade.
          mState = kPressStart;
        } else if (mFadeFramesLeft == 0) {
          mState = kFinished;
        }
      }
      break;
    default:
      break;
  }
  mTitleMenu.update();
  mPressStart.update();
  mBack.update();
  mLogo.update();
  if (scene != nullptr) scene->update();
  // Counted down after the state step, so a fade that reaches 0 here is noticed on the next
  // update. That leaves one draw at full cover before kFinished stops drawing.
  if (mFadeMode != 0 && mFadeFramesLeft > 0) --mFadeFramesLeft;
  TickTrace::sTitleScreens = mState;
  TickTrace::sTitleScene = scene != nullptr ? scene->mSceneState : -1;
}

void TMainTitleMgr::draw(Graphics& graphics) {
  if (mState == kFinished) return;
  if (TTitleMgr* scene = TTitleMgr::getInstance()) scene->draw(graphics);
  vesper::vx::set_z_mode(false, 7, false);
  // Only the back screen is drawn with the widescreen handling suspended; the resume must follow
  // before the menu is drawn.
  qstl::widescreen::suspend();
  mBack.draw();
  qstl::widescreen::resume();
  mTitleMenu.draw();
  mPressStart.draw();
  mLogo.draw();
  if (mFadeMode == 0) return;
  float share;
  // A fade of zero frames would divide by zero, so it counts as complete: full cover for mode 2,
  // none for mode 1.
  if (mFadeFramesTotal == 0) {
    share = mFadeMode == 2 ? 1.0f : 0.0f;
  } else {
    const float left = static_cast<float>(mFadeFramesLeft) / static_cast<float>(mFadeFramesTotal);
    // Mode 2 darkens and mode 1 clears: with a quarter of the frames left, mode 2 gives 0.75 and
    // mode 1 gives 0.25.
    share = mFadeMode == 2 ? 1.0f - left : left;
  }
  const std::uint32_t alpha = static_cast<std::uint32_t>(mFadeMaxAlpha * share);
  // Packs red, green, blue and alpha from the top byte down. Alpha is capped at 255 because a
  // larger value would spill into the blue byte.
  const std::uint32_t colour = std::uint32_t{mFadeColor[0]} << 24 | std::uint32_t{mFadeColor[1]} << 16 |
                               std::uint32_t{mFadeColor[2]} << 8 | (alpha > 255 ? 255 : alpha);
  const auto* mode = System::getRenderModeObj();
  Q2DBox box;
  // The box takes its size from the render mode, or 640 by 480 when there is none.
  box.x1 = mode != nullptr ? static_cast<float>(mode->fb_width) : 640.0f;
  box.y1 = mode != nullptr ? static_cast<float>(mode->efb_height) : 480.0f;
  graphics.mOrthoGraph.setPort();
  graphics.mOrthoGraph.setColor(colour);
  graphics.mOrthoGraph.fillBox(box);
}

}  // namespace bos::title
