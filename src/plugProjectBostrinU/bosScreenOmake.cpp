// The extras menu: entries and their locks, the cursor that skips locked
// entries, the blinking entry, the fades around a movie; and the extras
// manager with its three states.
#include "bos/bosScreenOmake.h"

#include <cstdio>

#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "T2DScreen/T2DScreen.h"
#include "TSSystem/SysIF.h"
#include "cw/DispMember.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"

namespace bos::Screen {
namespace {

constexpr const char* kFile = "src/plugProjectBostrinU/bosScreenOmake";
using vesper::input::kButtonA;
using vesper::input::kButtonB;
constexpr std::uint32_t kSoundDecide = 0x1800, kSoundCancel = 0x1801, kSoundMove = 0x1802;
constexpr const char* kLockedText = "4844_00";

// Builds the tag of a numbered pane with two digits, so the prefix Tt and entry 3 give Tt03.
std::uint64_t entryTag(const char* prefix, int entry) {
  char text[12];
  std::snprintf(text, sizeof text, "%s%02d", prefix, entry);
  return Q2DTag(text);
}

}  // namespace

void TOmake::setController(Controller* controller) {
  // The pad cursor works on mCursor through the pointer passed here, with 0 to kEntries - 1 as its
  // range; onOpen repeats this setup once the cursor has been reset.
  mController = controller;
  mPadCursor.init(controller, 0, kEntries - 1, &mCursor, 3, 0.66f, 0.15f);
}

void TOmake::onSetArchive(QKRArchive* archive) {
  sys->heapStatusBegin("Screen_newScreen_of_TOmake");
  mLayout = loadLayout("omake.blo", archive, kFile, __LINE__);
  sys->heapStatusEnd("Screen_newScreen_of_TOmake");
  if (mLayout == nullptr) return;
  mWindow = findPane(mLayout, Q2DTag("Nwin0"));
  mTitle = findPane(mLayout, Q2DTag("Ntitl0"));
  mButtons[0] = findPane(mLayout, Q2DTag("Nabtn"));
  mButtons[1] = findPane(mLayout, Q2DTag("Nbbtn"));
  for (int i = 0; i < kEntries; ++i) {
    mTexts[i] = findPane(mLayout, entryTag("Tt", i));
    mShadows[i] = findPane(mLayout, entryTag("Tts", i));
    mGroups[i] = findPane(mLayout, entryTag("Nn", i));
    mAnchors[i] = findPane(mLayout, entryTag("Ww", i));
    // The original message ids are saved because onOpen overwrites the id of a locked entry and
    // must be able to restore it on a later opening.
    mTextIds[i] = mTexts[i] != nullptr ? mTexts[i]->getUserInfo() : 0;
  }
  mCursorWindow = findPane(mLayout, Q2DTag("Wselctw"));
  mData = findPane(mLayout, Q2DTag("DATA"));
  if (mData != nullptr) hideTree(mData);
  sys->heapStatusBegin("Screen_setCallBackMessage_of_TOmake");
  attachMessageCallbacks(mLayout, mLayout);
  sys->heapStatusEnd("Screen_setCallBackMessage_of_TOmake");
  mLayout->addCallBackPane(mLayout, &mOpening);
  mLayout->addCallBackPane(mLayout, &mClosing);
  mOpening.load("omake.bck", archive, 21, 40);
  mClosing.load("omake.bck", archive, 0, 20);
  mLayout->addCallBackPane(mLayout, &mCalc);
  mLayout->addCallBack(Q2DTag("Wselctw"), &mCursorMove);
  mCursorMove.mFramesTotal = secondsToFrames(0.1f);
  // The normal colours are copied before onOpen recolours any entry; the blink and locked colours
  // come from panes that serve as samples.
  getTextColors(mTexts[0], mNormalColors);
  getTextColors(findPane(mLayout, Q2DTag("Tscolor")), mBlinkColors);
  getTextColors(findPane(mLayout, Q2DTag("Thscolor")), mLockedColors);
  for (int i = 0; i < kEntries; ++i) {
    // A blinker's A colours are the normal look and its B colours the highlight, the same for all
    // entries.
    for (int c = 0; c < 4; ++c) {
      mBlinkers[i].mColorsA[c] = mNormalColors[c];
      mBlinkers[i].mColorsB[c] = mBlinkColors[c];
    }
    mLayout->addCallBackPane(mTexts[i], &mBlinkers[i]);
  }
  for (Q2DPane* pane : {mTitle, mButtons[0], mButtons[1]}) {
    if (pane != nullptr) setInheritAlphaTree(pane, true);
  }
}

// The displayed text doubles as the lock state: an entry is locked when its pane carries the
// locked message id. Out-of-range indices and missing panes count as locked too, so the cursor
// cannot settle on them.
bool TOmake::isLocked(int entry) const {
  return entry < 0 || entry >= kEntries || mTexts[entry] == nullptr ||
         mTexts[entry]->getUserInfo() == Q2DTag(kLockedText);
}

// The index must be valid, as it is not checked here. The blink starts at zero and rises to 1 in
// about 0.3 seconds.
void TOmake::startBlink(int entry) {
  E2DCallBack_BlinkFontColor& blinker = mBlinkers[entry];
  blinker.mEnabled = true;
  blinker.mBlink.mT = 0.0f;
  blinker.mBlink.mStep = 3.3333f * frameTime();
  blinker.mBlink.mRising = true;
  blinker.mBlink.mHoldAtZero = false;
}

void TOmake::onOpen(ArgOpen* arg) {
  if (arg == nullptr) {
    Sys::panic(kFile, 109, "T2Assert");
    return;
  }
  const auto* open = static_cast<ArgOpenOmake*>(arg);
  // Everything is first returned to the unlocked look, so an entry that was locked at the last
  // opening and has been earned since gets its text and colour back.
  for (int i = 0; i < kEntries; ++i) {
    mBlinkers[i].mEnabled = false;
    setTextColors(mTexts[i], mNormalColors);
    if (mTexts[i] != nullptr) mTexts[i]->setUserInfo(mTextIds[i]);
    if (mShadows[i] != nullptr) mShadows[i]->setUserInfo(mTextIds[i]);
    if (mGroups[i] != nullptr) mGroups[i]->show();
  }
  // Entry 0 is open from the start, entries 1 to 3 share one unlock, 4 and 5 have their own, and
  // entry 6 stays locked and has its group hidden below.
  const bool locked[kEntries] = {false,
                                 open->mUnlock1to3 == 0,
                                 open->mUnlock1to3 == 0,
                                 open->mUnlock1to3 == 0,
                                 open->mUnlock4 == 0,
                                 open->mUnlock5 == 0,
                                 true};
  for (int i = 0; i < kEntries; ++i) {
    if (!locked[i]) continue;
    setTextColors(mTexts[i], mLockedColors);
    // This id is what isLocked tests, so writing it both changes the text and makes the cursor
    // skip the entry.
    if (mTexts[i] != nullptr) mTexts[i]->setUserInfo(Q2DTag(kLockedText));
    if (mShadows[i] != nullptr) mShadows[i]->setUserInfo(Q2DTag(kLockedText));
  }
  if (mGroups[6] != nullptr) mGroups[6]->hide();
  mOpening.play(60.0f * frameTime(), 0, true);
  mFadeMode = 1;
  mFadeFramesLeft = mFadeFramesTotal = secondsToFrames(0.5f);
  for (Q2DPane* pane : {mWindow, mTitle, mButtons[0], mButtons[1]}) {
    if (pane != nullptr) pane->show();
  }
  for (Q2DPane* anchor : mAnchors) {
    if (anchor != nullptr) anchor->hide();
  }
  for (Q2DPane* pane : {mTitle, mButtons[0], mButtons[1]}) {
    if (pane != nullptr) pane->setAlpha(255);
  }
  mCursor = 0;
  mPadCursor.init(mController, 0, kEntries - 1, &mCursor, 3, 0.66f, 0.15f);
  // Start and target are the same box with no frames left, so the cursor window rests on entry 0
  // instead of sliding in from where it last stood.
  const E2DCallBack_WindowCursor::Box box = E2DCallBack_WindowCursor::boxOf(mAnchors[0]);
  mCursorMove.mFromBox = box;
  mCursorMove.mToBox = box;
  mCursorMove.mFramesTotal = secondsToFrames(0.1f);
  mCursorMove.mFramesLeft = 0;
  mCursorMove.mEnabled = true;
  mCursorMove.mSecondPane = mGroups[0];
}

// Blinking and input start here, once updateOpening has reported both the opening animation and
// the fade as finished.
void TOmake::onOpened() {
  startBlink(mCursor);
  mMode = kMenu;
}

bool TOmake::updateOpening() {
  if (mLayout != nullptr) mLayout->update();
  if (mFadeFramesLeft > 0) --mFadeFramesLeft;
  return mOpening.isFinished() && mFadeFramesLeft == 0;
}

// Runs one frame of the open menu and returns true when B is pressed to leave. The fade counter
// drops before the switch, so a fade that reaches 0 changes the mode in the same frame.
bool TOmake::updateOpen() {
  if (mLayout != nullptr) mLayout->update();
  if (mFadeFramesLeft > 0) --mFadeFramesLeft;
  switch (mMode) {
    case kMenu: {
      mPadCursor.update();
      if (mPadCursor.isMoved()) {
        const int previous = mPadCursor.mPreviousIndex;
        // Locked entries are passed over in the direction of travel. With 1 to 3 locked and 4
        // open, moving from 0 to 1 carries the cursor on to 4. If the walk leaves the range
        // without finding an open entry, the cursor returns to where it was and no sound plays.
        const int step = mCursor > previous ? 1 : -1;
        while (mCursor >= 0 && mCursor < kEntries && isLocked(mCursor)) mCursor += step;
        if (mCursor < 0 || mCursor >= kEntries) mCursor = previous;
        if (mCursor != previous) {
          mCursorMove.moveTo(E2DCallBack_WindowCursor::boxOf(mAnchors[mCursor]));
          mCursorMove.mScaleMgr.up(0.1f, 30.0f, 0.6f, 0.0f);
          mCursorMove.mSecondPane = mGroups[mCursor];
          // The entry left behind fades back to its normal colour and holds there, while the new
          // one starts blinking.
          mBlinkers[previous].mBlink.mRising = false;
          mBlinkers[previous].mBlink.mHoldAtZero = true;
          startBlink(mCursor);
          TSSystem::playSystemSe(kSoundMove);
        }
      }
      // A and B are ignored while the cursor window is still moving, so a choice is made with the
      // cursor at rest on its entry.
      if (mCursorMove.mFramesLeft != 0) break;
      const std::uint32_t pressed = mController != nullptr ? mController->mButton.mTrigger : 0;
      if ((pressed & kButtonA) != 0) {
        TSSystem::playSystemSe(kSoundDecide);
        // Choosing an entry does not start the movie directly: the screen fades out for half a
        // second, then the mode becomes kMovieRequested, which the extras state polls.
        mFadeMode = 2;
        mFadeFramesLeft = mFadeFramesTotal = secondsToFrames(0.5f);
        mMode = kFadingOut;
      } else if ((pressed & kButtonB) != 0) {
        TSSystem::playSystemSe(kSoundCancel);
        return true;
      }
      break;
    }
    case kFadingOut:
      if (mFadeFramesLeft == 0) mMode = kMovieRequested;
      break;
    case kFadingIn:
      if (mFadeFramesLeft == 0) mMode = kMenu;
      break;
    default:
      break;
  }
  return false;
}

// Fades the menu back in without going through onOpen, so the cursor and the locks stay as they
// were. Input returns when the fade ends and the mode is kMenu again.
void TOmake::resumeAfterMovie() {
  mFadeMode = 1;
  mFadeFramesLeft = mFadeFramesTotal = secondsToFrames(0.5f);
  mMode = kFadingIn;
}

void TOmake::onClose(ArgClose*) {
  mFadeMode = 2;
  mFadeFramesLeft = mFadeFramesTotal = secondsToFrames(0.5f);
}

bool TOmake::updateClosing() {
  if (mLayout != nullptr) mLayout->update();
  if (mFadeFramesLeft > 0) --mFadeFramesLeft;
  return mFadeFramesLeft == 0;
}

void TOmake::onDraw() {
  drawLayout(mLayout);
  // Drawn after the layout so that the fade covers the menu.
  drawScreenFade(mFadeMode, mFadeFramesLeft, mFadeFramesTotal, mFadeColor, mFadeMaxAlpha);
}

}  // namespace bos::Screen

namespace bos {
namespace {

constexpr const char* kMgrFile = "src/plugProjectBostrinU/bosOmakeMgr";

using State = Game::FSMState<TOmakeMgr>;

// Idle state with no actions of its own; the manager neither updates nor draws the menu while in
// it.
class StateStandby : public State {
 public:
  StateStandby() : State(TOmakeMgr::kStandby, "Standby") {}
};

class StateOmakeScreen : public State {
 public:
  StateOmakeScreen() : State(TOmakeMgr::kOmakeScreen, "FSMState_OmakeScreen") {}
  void init(TOmakeMgr* mgr, Game::StateArg*) override {
    // Coming back from a movie resumes the existing menu. Opening it again would reset the cursor
    // to entry 0 and replay the opening.
    if (mMachine != nullptr && mMachine->mPreviousID == TOmakeMgr::kMovie) {
      mgr->mMenu.resumeAfterMovie();
      return;
    }
    Screen::ArgOpenOmake arg;
    // Turns the saved progress into 0 or 1 unlock flags. Without save data, arg keeps the values
    // it was constructed with.
    if (CommonSaveData* data = sys != nullptr ? sys->getCommonSaveData() : nullptr) {
      arg.mUnlock1to3 = (data->mCompletionFlags & Game::PlayCommonData::kDebtEndingSeen) != 0 ? 1 : 0;
      arg.mUnlock4 = (data->mCompletionFlags & Game::PlayCommonData::kCompletionEndingSeen) != 0 ? 1 : 0;
      arg.mUnlock5 = data->isAllCoursesPerfect() ? 1 : 0;
    }
    mgr->mMenu.open(&arg);
  }
  // Watches the menu from outside: a movie request leads to kMovie, and a menu that has closed
  // leads back to kStandby.
  void exec(TOmakeMgr* mgr) override {
    if (mgr->mMenu.getMode() == Screen::TOmake::kMovieRequested) {
      transit(mgr, TOmakeMgr::kMovie, nullptr);
    } else if (mgr->mMenu.isClosed()) {
      transit(mgr, TOmakeMgr::kStandby, nullptr);
    }
  }
};

// Has no exec of its own, so the manager waits here until movieDone is called.
class StateMovie : public State {
 public:
  StateMovie() : State(TOmakeMgr::kMovie, "Movie状態") {}
};

}  // namespace

TOmakeMgr::TOmakeMgr() {
  mMachine = new Game::StateMachine<TOmakeMgr>();
  // The machine is sized and its states are registered before start enters kStandby.
  mMachine->create(kStateCount);
  mMachine->registerState(new StateStandby());
  mMachine->registerState(new StateOmakeScreen());
  mMachine->registerState(new StateMovie());
  mMachine->start(this, kStandby, nullptr);
  mMachine->mPreviousID = -1;
}

TOmakeMgr::~TOmakeMgr() { delete mMachine; }

void TOmakeMgr::loadResource() {
  sys->heapStatusBegin("TOmakeMgr::loadResource");
  char path[128];
  cw::Screen::makeScreenPath(path, sizeof path, "omake.szs");
  QKRArchive* archive = QKRArchive::mount(path, QKRArchive::kMountMem, QKRHeap::getCurrentHeap(), 1);
  if (archive == nullptr) {
    Sys::panic(kMgrFile, 271, "T2Assert");
  } else {
    mMenu.setArchive(archive);
  }
  sys->heapStatusEnd("TOmakeMgr::loadResource");
}

// The controller is kept here and also passed to the menu, whose pad cursor is set up with it.
void TOmakeMgr::setController(Controller* controller) {
  mController = controller;
  mMenu.setController(controller);
}

void TOmakeMgr::start() { mMachine->transit(this, kOmakeScreen, nullptr); }

void TOmakeMgr::update() {
  // mClosingFlag is a one-update pulse: it is cleared here and set again below only if the menu
  // began closing during this call.
  mClosingFlag = 0;
  const bool wasClosing = mMenu.isClosing();
  mMachine->exec(this);
  const int state = getStateId();
  // The state is read after exec, so the menu is updated in the same frame in which the extras
  // state is entered, and no longer updated once exec has moved on to the movie.
  if (state != kStandby && state != kMovie) mMenu.update();
  if (!wasClosing && mMenu.isClosing()) mClosingFlag = 1;
}

void TOmakeMgr::draw(Graphics&) {
  const int state = getStateId();
  if (state != kStandby && state != kMovie) mMenu.draw();
}

// Standby is both the first and the last state, so this is also true before start has been called.
bool TOmakeMgr::isFinished() {
  if (mCurrentState == nullptr) {
    Sys::panic(kMgrFile, 460, "T2Assert");
    return false;
  }
  return mCurrentState->mId == kStandby;
}

void TOmakeMgr::movieDone() {
  // A call outside the movie state is ignored, so it cannot reopen a menu that is already running
  // or finished.
  if (getStateId() == kMovie) mMachine->transit(this, kOmakeScreen, nullptr);
}

}  // namespace bos
