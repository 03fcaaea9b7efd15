// The title menu: six entries over their animations, the cursor with its
// icons and pictures, the idle timer and the fade when it closes.
#include "Quarto/Q2D/Q2DPane.h"
#include "T2DScreen/T2DScreen.h"
#include "TSSystem/SysIF.h"
#include "bos/bosScreenTitle.h"
#include "qstl/os/rng.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace bos::Screen {
namespace {

constexpr const char* kFile = "src/plugProjectBostrinU/bosScreenTitleMenu";
constexpr std::uint32_t kSoundDecide = 0x1800, kSoundCancel = 0x1801, kSoundMove = 0x1802;
using vesper::input::kButtonA;
using vesper::input::kButtonB;
using vesper::input::kButtonStart;

// One menu entry: its pane, the prefix of its numbered picture panes, its two icon panes and the
// first frame of its icon intro. The intro's last frame is not stored, since onSetArchive derives
// it as 109 + 200 * i.
struct Item {
  const char* pane;
  const char* pictures;
  const char* icons[2];
  int introFirst;
};

// The row index is the cursor value and also the i in the frame formulas of onSetArchive, so
// moving a row would tie its panes to another entry's frames.
constexpr Item kItemTable[TTitleMenu::kItems] = {
    {"Ngame", "Ppiga", {"Pgail", "Pgair"}, 95},     {"Nvs", "Ppivs", {"Pvsil", "Pvsir"}, 295},
    {"Nchallen", "Ppich", {"Pchil", "Pchir"}, 494}, {"Noption", "Ppiop", {"Popil", "Popir"}, 694},
    {"Nhiscore", "Ppihs", {"Phiil", "Phiir"}, 894}, {"Nomake", "Ppiom", {"Pomil", "Pomir"}, 1094},
};
constexpr const char* kAnimations[2] = {"title_menu_5.bck", "title_menu_6.bck"};

// Copies at most six characters of the prefix and adds two digits, which leaves room for the
// terminator: "Ppiga" with 7 gives "Ppiga07". n must lie in 0 to 99 for both characters to be
// digits.
std::uint64_t pictureTag(const char* prefix, int n) {
  char text[9] = {};
  int i = 0;
  for (; prefix[i] != 0 && i < 6; ++i) text[i] = prefix[i];
  text[i] = static_cast<char>('0' + n / 10);
  text[i + 1] = static_cast<char>('0' + n % 10);
  return Q2DTag(text);
}

// Animation frames to advance per update: 1 when an update lasts 1/60 s, 2 when it lasts 1/30 s.
float rate() { return 60.0f * (sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f); }

}  // namespace

void TTitleMenu::onSetArchive(QKRArchive* archive) {
  mLayout = loadLayout("title_menu_6.blo", archive, kFile, __LINE__);
  for (int i = 0; i < kItems; ++i) {
    const Item& item = kItemTable[i];
    mItems[i] = findPane(mLayout, Q2DTag(item.pane));
    int count = mLayout->gatherByTagRange(mPictures[i], pictureTag(item.pictures, 0), pictureTag(item.pictures, 99),
                                          kMaxPictures);
    if (count > 99) Sys::panic(kFile, 44 + 6 * i, "T2Assert");
    // The stored count bounds the loop in setPictures, so it must not exceed the array size even
    // if more panes were found.
    mPictureCounts[i] = count < kMaxPictures ? count : kMaxPictures;
    for (int side = 0; side < 2; ++side) mIcons[i][side] = findPane(mLayout, Q2DTag(item.icons[side]));
  }
  attachMessageCallbacks(mLayout, mLayout);
  mLayout->addCallBackPane(mLayout, &mCalc);
  for (int v = 0; v < 2; ++v) {
    mLayout->addCallBackPane(mLayout, &mOpening[v]);
    mOpening[v].load(kAnimations[v], archive, 0, 100);
  }
  for (int i = 0; i < kItems; ++i) {
    for (int v = 0; v < 2; ++v) {
      if (mItems[i] != nullptr) mLayout->addCallBackPane(mItems[i], &mItemPlayers[v][i]);
      // Entries lie 200 frames apart: entry 2 plays frames 500 to 621. The players are loaded even
      // when the pane is missing, because later code plays them without testing for it.
      mItemPlayers[v][i].load(kAnimations[v], archive, 100 + 200 * i, 221 + 200 * i);
    }
    for (int side = 0; side < 2; ++side) {
      if (mIcons[i][side] != nullptr) {
        mLayout->addCallBackPane(mIcons[i][side], &mIconIntro[i][side]);
        mLayout->addCallBackPane(mIcons[i][side], &mIconLoop[i][side]);
      }
      // For entry 1 the intro covers frames 295 to 309 and the loop 310 to 429, so the loop takes
      // up where the intro ends.
      mIconIntro[i][side].load(kAnimations[1], archive, kItemTable[i].introFirst, 109 + 200 * i);
      mIconLoop[i][side].load(kAnimations[1], archive, 110 + 200 * i, 229 + 200 * i);
    }
  }
  setInheritAlphaTree(mLayout, true);
}

void TTitleMenu::onOpen(ArgOpen* arg) {
  if (arg == nullptr) {
    Sys::panic(kFile, 197, "T2Assert");
    return;
  }
  const auto* open = static_cast<ArgOpenTitleMenu*>(arg);
  if (open->mVariant > 1) {
    Sys::panic(kFile, 203, "T2Assert");
    return;
  }
  // mVariant indexes mOpening and mItemPlayers, so it has to end up as 0 or 1; a negative value
  // counts as 0.
  mVariant = open->mVariant < 0 ? 0 : open->mVariant;
  mCursor = open->mCursor;
  if (mLayout == nullptr) return;
  showTree(mLayout);
  // The cursor is passed by address, so mCursor must hold the opening entry before this call, and
  // updateOpen reads mCursor again after each mPadCursor.update().
  mPadCursor.init(mController, 0, kItems - 1, &mCursor, 3, 0.66f, 0.15f);
  clearAnimationTree(mLayout);
  if (mVariant == 1) {
    mOpening[1].play(rate(), 0, true);
    mOpening[0].stop();
  } else {
    // Variant 0 has no third entry; updateOpen keeps the cursor off it.
    if (mItems[2] != nullptr) mItems[2]->hide();
    mOpening[1].stop();
    mOpening[0].play(rate(), 0, true);
  }
  mDecided = false;
  mCancelled = false;
  mLayout->setAlpha(255);
}

bool TTitleMenu::updateOpening() {
  if (mLayout != nullptr) mLayout->update();
  return mOpening[mVariant].isFinished();
}

void TTitleMenu::setPictures(int item, bool visible) {
  for (int n = 0; n < mPictureCounts[item]; ++n) {
    if (mPictures[item][n] != nullptr) mPictures[item][n]->setVisible(visible);
  }
}

// Sets both icons of an entry to a state. The way back is the intro played in reverse, and the
// loop stops in every case because updateOpen restarts it once an intro has finished.
void TTitleMenu::iconsTo(int item, int state) {
  for (int side = 0; side < 2; ++side) {
    mIconStates[item][side] = state;
    if (state == kIconIntro) {
      mIconIntro[item][side].play(rate(), 0, true);
    } else if (state == kIconBack) {
      mIconIntro[item][side].playReverse(rate(), true);
    }
    mIconLoop[item][side].stop();
  }
}

void TTitleMenu::onOpened() {
  if (mLayout == nullptr) return;
  mOpening[mVariant].toEnd();
  for (E2DCallBack_AnmBase& player : mItemPlayers[1 - mVariant]) player.stop();
  mItemPlayers[mVariant][mCursor].play(rate(), 0, true);
  setPictures(mCursor, true);
  for (int i = 0; i < kItems; ++i) {
    for (int side = 0; side < 2; ++side) {
      mIconStates[i][side] = kIconIdle;
      // All intros are rewound before the selected entry's icons start below; the other order
      // would undo that start.
      mIconIntro[i][side].rewind();
    }
  }
  iconsTo(mCursor, kIconIntro);
  mIdleFramesLeft = secondsToFrames(30.0f);
}

bool TTitleMenu::updateOpen() {
  if (mIdleFramesLeft > 0) --mIdleFramesLeft;
  if (mLayout == nullptr) return false;
  mLayout->update();
  for (int i = 0; i < kItems; ++i) {
    for (int side = 0; side < 2; ++side) {
      int& state = mIconStates[i][side];
      // Finished icon animations move the state on: back becomes idle, and intro becomes the
      // endless part, where the loop player replaces the intro player on the same pane.
      if (state == kIconBack && mIconIntro[i][side].isFinished()) {
        state = kIconIdle;
      } else if (state == kIconIntro && mIconIntro[i][side].isFinished()) {
        state = kIconLoop;
        mIconIntro[i][side].stop();
        mIconLoop[i][side].play(rate(), 2, true);
      }
    }
  }
  mPadCursor.update();
  if (mPadCursor.isMoved()) {
    const int previous = mPadCursor.mPreviousIndex;
    // Jumps over the hidden entry 2 in the direction of travel: coming from 1 the cursor lands on
    // 3, coming from 3 it lands on 1.
    if (mVariant == 0 && mCursor == 2) mCursor = previous < 2 ? 3 : 1;
    mItemPlayers[mVariant][mCursor].play(rate(), 0, true);
    setPictures(mCursor, true);
    iconsTo(mCursor, kIconIntro);
    iconsTo(previous, kIconBack);
    TSSystem::playSystemSe(kSoundMove);
    mIdleFramesLeft = secondsToFrames(30.0f);
  }
  E2DCallBack_AnmBase& current = mItemPlayers[mVariant][mCursor];
  if (current.isFinished()) {
    // Each time the selected entry's animation ends, its pictures are shown again with a chance of
    // about one in five, otherwise hidden, and the animation restarts.
    const bool show = static_cast<float>(qstl::rng::rand()) / 32767.0f < 0.2f;
    setPictures(mCursor, show);
    current.play(rate(), 0, true);
  }
  const std::uint32_t pressed = mController != nullptr ? mController->mButton.mTrigger : 0;
  // Tested before cancel, so a decision wins when both buttons are pressed in one update.
  if ((pressed & (kButtonA | kButtonStart)) != 0) {
    mDecided = true;
    TSSystem::playSystemSe(kSoundDecide);
    return true;
  }
  // Running out of idle time counts as a cancel. Only a cursor move refills the timer here.
  if ((pressed & kButtonB) != 0 || mIdleFramesLeft == 0) {
    mCancelled = true;
    TSSystem::playSystemSe(kSoundCancel);
    return true;
  }
  return false;
}

void TTitleMenu::onClose(ArgClose*) { mFramesLeft = mFramesTotal = secondsToFrames(mCancelled ? 0.2f : 1.0f); }

bool TTitleMenu::updateClosing() {
  if (mLayout != nullptr) mLayout->update();
  if (mFramesLeft > 0) --mFramesLeft;
  // Linear fade: with 60 frames in total, the first update leaves 59 and gives 255 * 59 / 60, cut
  // to 250. A total of 0 goes straight to alpha 0 and reports the end at once.
  const float alpha =
      mFramesTotal == 0 ? 0.0f : 255.0f * static_cast<float>(mFramesLeft) / static_cast<float>(mFramesTotal);
  if (mLayout != nullptr) mLayout->setAlpha(static_cast<std::uint8_t>(alpha));
  return mFramesLeft == 0;
}

void TTitleMenu::onDraw() { drawLayout(mLayout); }

}  // namespace bos::Screen
