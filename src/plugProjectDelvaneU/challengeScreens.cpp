// The challenge screens' layouts: the select's and the result's main
// layouts with their shimmers, the result's ribbon layout and the
// one-player/two-player window.
#include "Delvane/challengeScreens.h"

#include <algorithm>
#include <cmath>

#include "Delvane/scrollList.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QUtility/QUTGamePad.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenAnims.h"
#include "cw/ScreenGauges.h"
#include "cw/ScreenTags.h"
#include "cw/ScreenWidgets.h"
#include "qstl/os/rng.h"
#include "qstl/runtime/widescreen.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"

namespace Delvane {

namespace {
constexpr const char* kFile = "src/plugProjectDelvaneU/challengeScreens";
constexpr float kTwoPi = 6.2831855f;

// Dividing by 32768 gives a value from 0 up to but not including 1, as long as rand() stays within
// 0 to 32767. The shimmer waits and the pulse phases both scale this fraction.
float randomFraction() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

// Negative values are raised to 0 before the cast to unsigned, where they would otherwise wrap to
// huge numbers. Fractions are cut off, so a left of 12.7 becomes 12. The rectangle stays in force
// until the next call, so drawing code has to end with resetScissor().
void setScissor(float left, float top, float width, float height) {
  const int l = std::max(static_cast<int>(left), 0), t = std::max(static_cast<int>(top), 0);
  const int w = std::max(static_cast<int>(width), 0), h = std::max(static_cast<int>(height), 0);
  qstl::widescreen::adjust_scissor(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(t),
                                   static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
}

void resetScissor() { qstl::widescreen::adjust_scissor(0, 0, 640, 480); }

// Anim arrays may hold null slots, and this lets the loops step them without a test of their own.
void stepAnim(cw::Screen::AnimBaseBase* anim) {
  if (anim != nullptr) anim->step();
}

// A pane of the screen moved to the end of the root so that it is drawn
// after everything else.
void moveToEnd(T2DScreen::Mgr* screen, Q2DPane* pane) {
  if (pane == nullptr) return;
  // The pane leaves its old parent first, so it is never listed under two parents at once.
  if (Q2DPane* parent = pane->getParentPane()) parent->removeChild(pane);
  screen->appendChild(pane);
}
}  // namespace

// Index 1 is the second pad. Only an err of -1 counts as unconnected; any other error value still
// returns true.
bool isSecondControllerConnected() { return QUTGamePad::mPadStatus[1].err != -1; }

// --- TChallengeScreen ---

TChallengeScreen::TChallengeScreen(QKRArchive* archive, int maxAnims)
    : TScreenBase(archive, maxAnims), mShimmerWait(static_cast<int>(randomFraction() * 300.0f)) {}

// The array owns its anims, so each element is deleted before the array. mPaneAnimCount is passed
// on as the array's length and must stay equal to the count used to allocate it.
TChallengeScreen::~TChallengeScreen() {
  for (int i = 0; i < mPaneAnimCount && mPaneAnims != nullptr; ++i) QKRDelete(mPaneAnims[i]);
  deleteHeapArray(mPaneAnims, mPaneAnimCount);
}

void TChallengeScreen::create(const char* fileName, std::uint32_t flags) {
  auto* screen = new (4) T2DScreen::Mgr_tuning();
  if (screen == nullptr || !screen->set(fileName, flags, mArchive)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    QKRDelete(screen);
    return;
  }
  // mScreen is stored only after the layout has loaded, so the null tests on it elsewhere also
  // cover a failed load.
  mScreen = screen;
  Q2DPane* title = needPane(screen, Q2DTag("Tmapti3"), kFile, __LINE__);
  Q2DPane* yellow1 = needPane(screen, Q2DTag("Tyel1"), kFile, __LINE__);
  Q2DPane* yellow2 = needPane(screen, Q2DTag("Tyel2"), kFile, __LINE__);
  // With one of these panes missing, the rest of the setup is skipped although mScreen is already
  // set. mAnims is then not allocated here, which is why updateScreenAnims() tests it separately.
  if (title == nullptr || yellow1 == nullptr || yellow2 == nullptr) return;
  if (auto* clip = new (4) TCallbackScissor()) {
    clip->mX0 = 320.0f;
    clip->mY0 = 70.0f;
    clip->mX1 = 560.0f;
    clip->mY1 = 100.0f;
    // A null return is taken to mean that the screen did not accept the callback, so it is still
    // owned here and has to be deleted.
    if (screen->addCallBack(Q2DTag("Tmapti3"), clip) == nullptr) QKRDelete(clip);
  }
  screen->addCallBackPane(yellow2, new (4) cw::Screen::CallBack_Message());
  screen->addCallBackPane(yellow1, new (4) cw::Screen::CallBack_Message());
  if (auto* whole = new (4) TCallbackScissor()) {
    whole->mX1 = 640.0f;
    whole->mY1 = 480.0f;
    screen->addCallBackPane(yellow1, whole);
  }
  // Both panes already carry their own message callback, so they are out of the tree while
  // attachMessageCallbacks() handles the rest of the screen. moveToEnd() puts them back
  // afterwards.
  if (Q2DPane* parent = yellow1->getParentPane()) parent->removeChild(yellow1);
  if (Q2DPane* parent = yellow2->getParentPane()) parent->removeChild(yellow2);
  cw::Screen::attachMessageCallbacks(screen);
  // The order of these two calls is the drawing order: yellow1 is appended last and so is drawn
  // over yellow2.
  moveToEnd(screen, yellow2);
  moveToEnd(screen, yellow1);
  // mMaxAnims is the capacity. The update loops go by mAnimCount, which must not exceed it.
  mAnims = newHeapArray<TTestAnimScreen*>(mMaxAnims);
  cw::Screen::setInheritAlphaAll(mScreen);
}

// Works once per screen: a second call returns early and leaves the existing anims alone. Slot i
// always belongs to tags[i], and a slot whose anim could not be allocated is passed over by the
// loops that use the array.
void TChallengeScreen::makePaneAnims(const char* fileName, const char* const* tags, int count) {
  if (mScreen == nullptr || mPaneAnims != nullptr) return;
  mPaneAnims = newHeapArray<cw::Screen::AnimPane*>(count);
  if (mPaneAnims == nullptr) return;
  // The count is set only once the array exists, so loops bounded by it never index a null array.
  mPaneAnimCount = count;
  for (int i = 0; i < count; ++i) {
    auto* anim = new (4) cw::Screen::AnimPane();
    if (anim == nullptr) continue;
    anim->load(mArchive, mScreen, Q2DTag(tags[i]), fileName);
    mPaneAnims[i] = anim;
  }
}

void TChallengeScreen::createPaneAnims(const char* fileName) {
  static const char* const kTags[kShimmerPanes] = {"Nhl_00", "Nhl_01", "Nhl_02", "Nhl_03", "Nhl_04",
                                                   "Nhl_05", "Nhl_06", "Nhl_07", "Nhl_08", "Nhl_09",
                                                   "Nhl_10", "Nhl_11", "Nhl_12", "Nhl_13", "Nhl_14"};
  makePaneAnims(fileName, kTags, kShimmerPanes);
}

void TChallengeScreen::updateScreenAnims() {
  if (mAnims == nullptr || mAnimCount <= 0) return;
  stepAnim(mAnims[0]);
  if (mAnimCount > 1 && mAnims[1] != nullptr) {
    // The second anim takes over the first one's frame after that one has stepped, then steps from
    // there. It keeps no position of its own, so the two cannot drift apart. Without a first anim
    // it simply runs on by itself.
    if (mAnims[0] != nullptr) mAnims[1]->mFrame = mAnims[0]->mFrame;
    stepAnim(mAnims[1]);
  }
  for (int i = 2; i < mAnimCount; ++i) stepAnim(mAnims[i]);
}

void TChallengeScreen::update() {
  if (mScreen == nullptr) return;
  mScreen->update();
  updateScreenAnims();
  // The timer counts updates only between shimmers. For example, a random fraction of 0.5 gives a
  // wait of (0.45 + 0.1) * 300 = 165, and because the test is "greater than", the next shimmer
  // starts on the 166th idle update. The 0.1 keeps later waits at 30 or more, while the very first
  // wait can be 0.
  if (!mShimmerRunning) {
    ++mShimmerTimer;
    if (mShimmerTimer > mShimmerWait) {
      mShimmerTimer = 0;
      // The anims are parked at kShimmerEnd while idle. Unless they are rewound here,
      // updatePaneAnims() would end the new shimmer on its first pass.
      for (int i = 0; i < mPaneAnimCount; ++i) {
        if (mPaneAnims[i] != nullptr) mPaneAnims[i]->mFrame = 0.0f;
      }
      mShimmerRunning = true;
      mShimmerWait = static_cast<int>((randomFraction() * 0.9f + 0.1f) * 300.0f);
    }
  }
  updatePaneAnims();
  mScreen->animateAll();
}

// Steps the anims even while idle, then pins them back to kShimmerEnd.
void TChallengeScreen::updatePaneAnims() {
  for (int i = 0; i < mPaneAnimCount; ++i) {
    cw::Screen::AnimPane* anim = mPaneAnims[i];
    if (anim == nullptr) continue;
    anim->step();
    // The first anim to reach the end clears the flag, so anims after it in the array are parked
    // in the same pass and those before it in the next one. The whole group therefore stops with
    // its earliest finisher.
    if (anim->mFrame >= kShimmerEnd || !mShimmerRunning) {
      anim->mFrame = kShimmerEnd;
      mShimmerRunning = false;
    }
  }
}

// This is an exact comparison, so it holds only while the first anim's frame is precisely 2. A
// step size that jumps over 2 would keep it from ever being true.
bool TChallengeScreen::isShimmerAtFrame2() const {
  return mPaneAnimCount > 0 && mPaneAnims[0] != nullptr && mPaneAnims[0]->mFrame == 2.0f;
}

// --- TChallengeResultScreen ---

TChallengeResultScreen::~TChallengeResultScreen() { QKRDelete(mLoopAnim); }

// Goes straight to the base class and bypasses TChallengeScreen::create(), which would demand the
// title and yellow panes and attach their callbacks.
void TChallengeResultScreen::create(const char* fileName, std::uint32_t flags) {
  TScreenBase::create(fileName, flags);
}

void TChallengeResultScreen::createPaneAnims(const char* fileName) {
  static const char* const kTags[19] = {"Nhl_00", "Nhl_01", "Nhl_02",   "Nhl_03",   "Nhl_04",   "Nhl_05",   "Nhl_06",
                                        "Nhl_07", "Nhl_08", "Nhl_09",   "Nhl_10",   "Nhl_11",   "Nhl_12",   "Nhl_13",
                                        "Nhl_14", "Pmsen003", "Pmsen004", "Pmsen007", "Pmsen009"};
  makePaneAnims(fileName, kTags, 19);
  // The loop anim is kept out of mPaneAnims, because updatePaneAnims() would park it at
  // kShimmerEnd with the others between shimmers.
  if (mScreen == nullptr || mLoopAnim != nullptr) return;
  mLoopAnim = new (4) cw::Screen::AnimPane();
  if (mLoopAnim != nullptr) mLoopAnim->load(mArchive, mScreen, Q2DTag("NULL_001"), fileName);
}

void TChallengeResultScreen::updatePaneAnims() {
  TChallengeScreen::updatePaneAnims();
  if (mLoopAnim == nullptr) return;
  mLoopAnim->step();
  // Wraps by itself, independent of the shimmer flag. Any overshoot past kLoopFrames is dropped
  // rather than carried into the next round.
  if (mLoopAnim->mFrame >= static_cast<float>(kLoopFrames)) mLoopAnim->mFrame = 0.0f;
}

// --- TChallengeResultDemoScreen ---

bool TChallengeResultDemoScreen::sCompleteRibbon = true;

TChallengeResultDemoScreen::~TChallengeResultDemoScreen() {
  QKRDelete(mNullAnim);
  QKRDelete(mRibbonAnim);
  QKRDelete(mRibbonAnim2);
}

void TChallengeResultDemoScreen::create(const char* fileName, std::uint32_t flags) {
  TScreenBase::create(fileName, flags);
  if (mScreen == nullptr) return;
  // The slots point at the members themselves, so one loop can fill all three. Slots and tags are
  // paired by index.
  cw::Screen::AnimPane** slots[3] = {&mNullAnim, &mRibbonAnim, &mRibbonAnim2};
  const char* const tags[3] = {"NULL_001", "Nribons", "Nribons2"};
  for (int i = 0; i < 3; ++i) {
    *slots[i] = new (4) cw::Screen::AnimPane();
    if (*slots[i] != nullptr) (*slots[i])->load(mArchive, mScreen, Q2DTag(tags[i]), "challenge_modo_result_demo.bck");
  }
}

void TChallengeResultDemoScreen::update() {
  if (mScreen == nullptr || !mPlaying) return;
  mScreen->update();
  if (mAnims != nullptr && mAnimCount > 0) {
    if (mAnims[0] != nullptr) {
      mAnims[0]->step();
      // The first anim stops at kFirstAnimHold and keeps that pose while the other anims run on.
      mAnims[0]->mFrame = std::min(mAnims[0]->mFrame, kFirstAnimHold);
    }
    for (int i = 1; i < mAnimCount; ++i) stepAnim(mAnims[i]);
  }
  stepAnim(mNullAnim);
  stepAnim(mRibbonAnim);
  stepAnim(mRibbonAnim2);
  mScreen->animateAll();
}

// Nothing shows until start() raises the flag, and setRibbonText() and stop() hide the screen
// again.
void TChallengeResultDemoScreen::draw(Graphics& graphics, Q2DGrafContext& graph) {
  if (mPlaying) TScreenBase::draw(graphics, graph);
}

// Changes only the frame numbers. The panes follow at the next update() that runs while mPlaying
// is set.
void TChallengeResultDemoScreen::setAllFrames(float frame) {
  for (int i = 0; i < mAnimCount && mAnims != nullptr; ++i) {
    if (mAnims[i] != nullptr) mAnims[i]->mFrame = frame;
  }
  for (cw::Screen::AnimPane* anim : {mNullAnim, mRibbonAnim, mRibbonAnim2}) {
    if (anim != nullptr) anim->mFrame = frame;
  }
}

void TChallengeResultDemoScreen::start() {
  mPlaying = true;
  setAllFrames(0.0f);
}

// Also ends a running playback, so start() has to come after this call. The choice is kept in a
// static shared by all instances, and it is stored even when there is no screen to write to.
void TChallengeResultDemoScreen::setRibbonText(bool complete) {
  mPlaying = false;
  sCompleteRibbon = complete;
  if (mScreen == nullptr) return;
  const std::uint64_t id = Q2DTag(complete ? "4872_00" : "4871_00");
  for (const char* tag : {"Tribon00", "Tribon01", "Tribon02"}) {
    if (Q2DPane* pane = needPane(mScreen, Q2DTag(tag), kFile, __LINE__)) pane->setUserInfo(id);
  }
}

// update() returns at once while mPlaying is false, so the flag is raised for that single call and
// dropped afterwards, which also stops draw().
void TChallengeResultDemoScreen::stop() {
  setAllFrames(0.0f);
  // One update with the frames at 0, whatever the playing flag says.
  mPlaying = true;
  update();
  mPlaying = false;
}

// --- TChallengePlayModeScreen ---

bool TChallengeSelectChoice::sOnePlayer = true;
// Read by switchChoice() for the size of the pop, and by update() for the second player's glow and
// dimming.
bool TChallengeSelectChoice::sTwoPlayerAvailable = true;

TChallengePlayModeScreen::~TChallengePlayModeScreen() {
  // The cursors are ended before they are deleted, so that their effects do not outlive the
  // objects that steer them.
  if (mCursorLeft != nullptr) mCursorLeft->forceKill();
  if (mCursorRight != nullptr) mCursorRight->forceKill();
  QKRDelete(mCursorLeft);
  QKRDelete(mCursorRight);
  QKRDelete(mSphere);
}

void TChallengePlayModeScreen::create(const char* fileName, std::uint32_t flags) {
  TScreenBase::create(fileName, flags);
  // Random starting phases from 0 to just under a full turn keep the three glows from pulsing in
  // step.
  for (int i = 0; i < 3; ++i) mPulsePhase[i] = randomFraction() * kTwoPi;
  T2DScreen::Mgr_tuning* screen = mScreen;
  if (screen == nullptr) return;
  // These panes only mark the cursor positions. They stay hidden, and aimCursors() and
  // jumpCursors() read their corners.
  for (const char* tag : {"il00", "ir00", "il01", "ir01"}) {
    if (Q2DPane* pane = screen->findByTag(Q2DTag(tag))) pane->hide();
  }
  mCursorRight = new (4) efx2d::T2DCursor();
  mCursorLeft = new (4) efx2d::T2DCursor();
  mLabelOne = needPane(screen, Q2DTag("nu_01"), kFile, __LINE__);
  mLabelTwo = needPane(screen, Q2DTag("nu_02"), kFile, __LINE__);
  mPopOne = cw::Screen::ScaleMgr();
  mPopTwo = cw::Screen::ScaleMgr();
  if (needPane(screen, Q2DTag("furiko00"), kFile, __LINE__) != nullptr) {
    mPendulum = cw::Screen::CallBack_Furiko::create(screen, Q2DTag("furiko00"));
    if (mPendulum != nullptr) mPendulum->reset();
  }
  // The three arrays are paired by index, so a change to the order of one has to be made in all of
  // them.
  cw::Screen::AnimText_Screen** texts[4] = {&mHelpText, &mOneText, &mTwoText, &mWarnText};
  const char* const textTags[4] = {"h_00", "h_01", "h_02", "h_03"};
  const int kinds[4] = {3, 1, 1, 0};
  for (int i = 0; i < 4; ++i) {
    if (needPane(screen, Q2DTag(textTags[i]), kFile, __LINE__) == nullptr) continue;
    *texts[i] = cw::Screen::setCallBackAnimText(mArchive, screen, Q2DTag(textTags[i]), kinds[i]);
    if (*texts[i] != nullptr) (*texts[i])->resetAnim();
  }
  if (mHelpText != nullptr) mHelpText->mAlphaFactor = 1.0f - mWarnFade;
  if (mWarnText != nullptr) mWarnText->mAlphaFactor = mWarnFade;
  mPortraitOne = needPane(screen, Q2DTag("P1vesk"), kFile, __LINE__);
  mPortraitTwo = needPane(screen, Q2DTag("P2vesk"), kFile, __LINE__);
  mPortraitBrevo = needPane(screen, Q2DTag("Pbrevo"), kFile, __LINE__);
  const char* const glows[3] = {"P1ves_l", "P2ves_l", "P2brevo_l"};
  // The order has to match the glows array in update(): entry 0 follows the first player's glow,
  // entries 1 and 2 the second player's.
  for (int i = 0; i < 3; ++i) mGlowPanes[i] = needPane(screen, Q2DTag(glows[i]), kFile, __LINE__);
}

// A null image is refused and the current sphere kept. Otherwise the old picture is deleted first,
// so the method can be called repeatedly.
void TChallengePlayModeScreen::setSphere(const void* image) {
  if (image == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  QKRDelete(mSphere);
  mSphere = new (4) Q2DPicture(image);
}

// Restarts the clock for a slide; update() then moves the window and makes the later changes to
// kOpen and kClosed itself. The cursors are created in that change to kOpen, so setting kOpen
// through here does not start them. mSettleTime is cleared by update() while closed, not here.
void TChallengePlayModeScreen::setState(int state) {
  mState = state;
  if (state == kOpening) {
    mSlideTime = 0.0f;
    // The texts open one after another, 0.1 apart, in the order help, one, two, warning.
    const float delays[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    cw::Screen::AnimText_Screen* texts[4] = {mHelpText, mOneText, mTwoText, mWarnText};
    for (int i = 0; i < 4; ++i) {
      if (texts[i] != nullptr) texts[i]->open(delays[i]);
    }
  } else if (state == kClosing) {
    mSlideTime = 0.0f;
    for (cw::Screen::AnimText_Screen* text : {mHelpText, mOneText, mTwoText, mWarnText}) {
      if (text != nullptr) text->close();
    }
    if (mCursorLeft != nullptr) mCursorLeft->forceKill();
    if (mCursorRight != nullptr) mCursorRight->forceKill();
  }
}

// Acts on the row that sOnePlayer does not name: with the flag false, the one-player label pops
// and its text blinks. This fits a call made before the flag is flipped. The other row's text is
// given a blink period of 0.
void TChallengePlayModeScreen::switchChoice(float period) {
  if (!TChallengeSelectChoice::sOnePlayer) {
    mPopOne.up(0.25f, 20.0f, 0.4f, 0.0f);
    if (mOneText != nullptr) mOneText->setBlink(period, 0.0f);
    if (mTwoText != nullptr) mTwoText->setBlink(0.0f, 0.0f);
  } else {
    if (mOneText != nullptr) mOneText->setBlink(0.0f, 0.0f);
    if (mTwoText != nullptr) mTwoText->setBlink(period, 0.0f);
    if (TChallengeSelectChoice::sTwoPlayerAvailable) {
      mPopTwo.up(0.25f, 20.0f, 0.4f, 0.0f);
    } else {
      // An unavailable two-player row still answers, but with a smaller pop.
      mPopTwo.up(0.15f, 15.0f, 0.3f, 0.0f);
    }
  }
}

// Sets the targets that update() glides towards. Both x targets come from the first row whatever
// the choice, and only the height follows the chosen row. A missing pane leaves its old target
// standing.
void TChallengePlayModeScreen::aimCursors() {
  if (mScreen == nullptr) return;
  const bool one = TChallengeSelectChoice::sOnePlayer;
  Q2DPane* left = mScreen->findByTag(Q2DTag("il00"));
  Q2DPane* right = mScreen->findByTag(Q2DTag("ir00"));
  Q2DPane* row = mScreen->findByTag(Q2DTag(one ? "ir00" : "ir01"));
  if (left != nullptr) mLeftTargetX = left->getGlobalCorner(0).x;
  if (right != nullptr) mRightTargetX = right->getGlobalCorner(0).x;
  if (row != nullptr) mTargetY = row->getGlobalCorner(0).y;
}

// Sets the current positions rather than the targets, so the cursors appear on the chosen row
// without gliding there.
void TChallengePlayModeScreen::jumpCursors() {
  if (mScreen == nullptr) return;
  const bool one = TChallengeSelectChoice::sOnePlayer;
  Q2DPane* left = mScreen->findByTag(Q2DTag(one ? "il00" : "il01"));
  Q2DPane* right = mScreen->findByTag(Q2DTag(one ? "ir00" : "ir01"));
  if (left != nullptr) mLeftX = left->getGlobalCorner(0).x;
  if (right != nullptr) {
    mRightX = right->getGlobalCorner(0).x;
    mCursorY = right->getGlobalCorner(0).y;
  }
}

namespace {
// Covers 30 percent of the gap per call and snaps once it is under 2, since the steps alone would
// never quite arrive. A gap of 10 shrinks to 7, 4.9, 3.43, 2.4 and 1.68, and the sixth call lands
// on the target.
float approach(float value, float target) {
  const float d = target - value;
  return std::fabs(d) < 2.0f ? target : value + d * 0.3f;
}
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void TChallengePlayModeScreen::update() {
  const bool one = TChallengeSelectChoice::sOnePlayer;
  const bool available = TChallengeSelectChoice::sTwoPlayerAvailable;
  // 1: the cursors follow their rows.
  aimCursors();
  mLeftX = approach(mLeftX, mLeftTargetX);
  mRightX = approach(mRightX, mRightTargetX);
  mCursorY = approach(mCursorY, mTargetY);
  if (mCursorLeft != nullptr) mCursorLeft->mCursorPosition = efx2d::Vector2f{mLeftX, mCursorY};
  if (mCursorRight != nullptr) mCursorRight->mCursorPosition = efx2d::Vector2f{mRightX, mCursorY};
  // 2-3: the glows, pulsing while full.
  if (one) {
    mGlowOne = clamp01(mGlowOne + 0.1f);
    mGlowTwo = clamp01(mGlowTwo - 0.1f);
  } else {
    // With two players chosen but not available, both glows fade out and neither side is lit.
    mGlowTwo = clamp01(mGlowTwo + (available ? 0.1f : -0.1f));
    mGlowOne = clamp01(mGlowOne - 0.1f);
  }
  const float glows[3] = {mGlowOne, mGlowTwo, mGlowTwo};
  for (int i = 0; i < 3; ++i) {
    float pulse = 0.0f;
    // clamp01() returns exactly 1.0 at the top, so the equality test is reliable. A glow that is
    // still fading does not pulse, and its phase stands still.
    if (glows[i] == 1.0f) {
      // The absolute sine takes 0 to 75 off the full alpha, so a full glow swings between 180 and
      // 255. At phase 1.0 it takes off about 63, leaving an alpha near 191.
      pulse = std::fabs(sinByTable(mPulsePhase[i]) * 75.0f);
      mPulsePhase[i] += 0.2f;
      if (mPulsePhase[i] > kTwoPi) mPulsePhase[i] -= kTwoPi;
    }
    mGlowAlpha[i] = std::clamp(static_cast<int>(glows[i] * 255.0f - pulse), 0, 255);
    if (mGlowPanes[i] != nullptr) mGlowPanes[i]->setAlpha(static_cast<std::uint8_t>(mGlowAlpha[i]));
  }
  // 4: closed, the window rests off to the right.
  if (mState == kClosed) {
    if (mPendulum != nullptr) mPendulum->reset();
    mSlide = 400.0f;
    mSlideTime = 0.0f;
    mSettleTime = 0.0f;
    // Leaving here skips the offset at the end, so the layout does not move while closed. The
    // first opening update works out mSlide afresh from mSlideTime.
    return;
  }
  // 5.
  if (mScreen != nullptr) mScreen->update();
  for (int i = 0; i < mAnimCount && mAnims != nullptr; ++i) stepAnim(mAnims[i]);
  // 6: sliding in, resting, sliding out.
  const float dt = frameTime();
  if (mState == kOpening) {
    mSlideTime += dt;
    // Slides in from the right: an eased value of 0.25 puts the window 600 away from its resting
    // place. Only when the ease reaches 1 does mSlide drop to 0 and the settle time begin to run.
    mSlide = (1.0f - cw::Screen::easeOutEnd(mSlideTime, kSlideSeconds)) * 800.0f;
    if (mSlide <= 0.0f) {
      mSettleTime += dt;
      if (mSettleTime > kSettleSeconds) {
        mState = kOpen;
        // Has to come before the cursors are created, since their starting position is taken from
        // the values it sets.
        jumpCursors();
        if (mCursorLeft != nullptr) {
          mCursorLeft->mCursorPosition = efx2d::Vector2f{mLeftX, mCursorY};
          efx2d::Arg arg(mLeftX, mCursorY);
          mCursorLeft->create(&arg);
        }
        if (mCursorRight != nullptr) {
          mCursorRight->mCursorPosition = efx2d::Vector2f{mRightX, mCursorY};
          efx2d::Arg arg(mRightX, mCursorY);
          mCursorRight->create(&arg);
        }
      }
    }
  } else if (mState == kClosing) {
    mSlideTime += dt;
    // The factor is negative, so the window leaves to the left, on the opposite side from where it
    // entered.
    mSlide = cw::Screen::easeOutEnd(mSlideTime, kSlideSeconds) * -800.0f;
    // The rest of this update still runs. The resets for the closed state follow in the next one.
    if (mSlideTime >= kSlideSeconds) mState = kClosed;
  }
  // 7: the second player's label and text dimmed without a controller.
  if (mLabelTwo != nullptr) mLabelTwo->setAlpha(available ? 255 : 128);
  if (mTwoText != nullptr) mTwoText->mAlphaFactor = available ? 1.0f : 0.5f;
  if (mScreen != nullptr) mScreen->animateAll();
  // 8: the warning fades over the help text.
  mWarnFade = clamp01(mWarnFade + (mWarning ? 0.2f : -0.2f));
  // The two factors always add up to 1. At 0.2 per update a full crossfade takes about five
  // updates, and at 0.4 the help text stands at 0.6.
  if (mHelpText != nullptr) mHelpText->mAlphaFactor = 1.0f - mWarnFade;
  if (mWarnText != nullptr) mWarnText->mAlphaFactor = mWarnFade;
  // 9: the labels pop.
  if (mState == kOpen || mState == kClosing) {
    // The pops are evaluated only in these two states, so the labels keep their scale while the
    // window slides in.
    const float s1 = mPopOne.calc(), s2 = mPopTwo.calc();
    if (mLabelOne != nullptr) mLabelOne->setScale(s1, s1);
    if (mLabelTwo != nullptr) mLabelTwo->setScale(s2, s2);
  }
  // 10.
  if (mScreen != nullptr) {
    // The slide moves the whole layout through this offset. At rest, with mSlide at 0, it is -15.2
    // on both axes.
    mScreen->mTuneOffsetX = mSlide - 15.2f;
    mScreen->mTuneOffsetY = -15.2f;
  }
}

// The pane "at" gives the sphere its place and size, while "box" gives the clip. Lowering the top
// of the clip by the missing share of the glow makes the sphere fill from the bottom up: with h
// 100, scale 1 and glow 0.25, the top drops 82.5 of 110 and the lowest 27.5 show. The clip is left
// set, so the caller has to reset it.
void TChallengePlayModeScreen::drawSphere(Q2DPane* at, Q2DPane* box, float glow, float widthFactor) {
  if (mSphere == nullptr || at == nullptr || box == nullptr) return;
  const QUTTexture* texture = mSphere->getTexture(0);
  // Without a texture the size is 0, so both the clip and the picture are empty.
  const float w = texture != nullptr ? static_cast<float>(texture->getWidth()) : 0.0f;
  const float h = texture != nullptr ? static_cast<float>(texture->getHeight()) : 0.0f;
  const Q2DPoint3 boxCorner = box->getGlobalCorner(0);
  const float bsx = box->getScaleX(), bsy = box->getScaleY();
  setScissor(boxCorner.x - 22.0f, boxCorner.y - 22.0f + (1.0f - glow) * h * bsy * 1.1f, w * bsx * 1.1f * widthFactor,
             h * bsy * 1.1f);
  const Q2DPoint3 corner = at->getGlobalCorner(0);
  mSphere->drawAt(corner.x - 22.0f, corner.y - 22.0f, w * at->getScaleX() * 1.1f, h * at->getScaleY() * 1.1f, false,
                  false, false);
}

namespace {
// The pane drawn mirrored about its own box.
void drawMirrored(Q2DPane* pane) {
  // The type check is what makes the cast to Q2DPicture below valid.
  if (pane == nullptr || pane->getTypeId() != Q2DPicture::kTypeId) return;
  const Q2DPoint3 c0 = pane->getGlobalCorner(0), c1 = pane->getGlobalCorner(1);
  const float w = pane->getWidth();
  // Starting at the right edge with a negative width flips the picture in place. A pane at x 100
  // with width 40 is drawn from 140 back to 100.
  static_cast<Q2DPicture*>(pane)->drawAt(c0.x + w, c1.y, -w, pane->getHeight(), false, false, false);
}
}  // namespace

void TChallengePlayModeScreen::draw(Graphics& graphics, Q2DGrafContext& graph) {
  if (mState == kClosed) return;
  TScreenBase::draw(graphics, graph);
  graphics.mOrthoGraph.setPort();
  // The spheres and mirrored panes are drawn by hand on top of the finished layout, under the
  // orthographic port set just before.
  drawSphere(mPortraitOne, mPortraitOne, mGlowOne, 1.0f);
  drawSphere(mPortraitBrevo, mPortraitBrevo, mGlowTwo, 2.0f);
  resetScissor();
  const std::uint8_t twoAlpha = mLabelTwo != nullptr ? mLabelTwo->getAlpha() : 255;
  for (Q2DPane* pane : {mScreen != nullptr ? mScreen->findByTag(Q2DTag("P2veskF")) : nullptr, mPortraitTwo}) {
    if (pane == nullptr) continue;
    // The alpha is raised only for this mirrored drawing and then put back to 0, so the layout's
    // own pass does not also show the portrait unmirrored.
    pane->setAlpha(twoAlpha);
    drawMirrored(pane);
    pane->setAlpha(0);
  }
  drawMirrored(mGlowPanes[kGlowTwo]);
  // Placed at the second portrait but clipped by the Pbrevo pane's box, so both second-player
  // spheres fill to the same level. It comes after the mirrored portrait so that it lies on top.
  drawSphere(mPortraitTwo, mPortraitBrevo, mGlowTwo, 2.0f);
  // Clears the last sphere's clip, which would otherwise cut off whatever is drawn next.
  resetScissor();
  graphics.mPerspGraph.setPort();
}

}  // namespace Delvane
