// The treasure appraisal: the rolling value, the counting total, the name
// popping up after its placeholder and the paged appraisal text.
#include "cw/KanteiDemo.h"

#include <algorithm>
#include <cstdio>

#include "Game/Particle2dMgr.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "T2QME/messageMgr.h"
#include "T2QME/windowMessage.h"
#include "TSSystem/TSGame.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenCounters.h"
#include "cw/ScreenSound.h"
#include "cw/ScreenTags.h"
#include "cw/SpecialItem.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"

namespace cw::newScreen {

namespace {
// Presents a treasure in timed steps: its value rolls, the total counts up, the name pops up, and
// A opens the appraisal text. onCreate saves the record's figures and ties counters to the
// record's own fields, so updateMain animates the display simply by rewriting those fields.
// updateCommon runs in both fades as well as the main phase and drives the name, its voice ticks
// and the four screens. The end is reported through mFinished in the record, not through a return
// value.
constexpr const char* kFile = "ObjKantei";
constexpr std::uint32_t kLoadOptions = 0x1040000;
constexpr std::uint32_t kA = 0x100;
constexpr std::uint8_t kEffectGroup = 2;
constexpr std::uint32_t kRevealSe = 6174;
constexpr std::uint32_t kFinishSe = 6290;
constexpr float kTickSeconds = 0.1f;
constexpr int kTicks = 10;
constexpr float kNameGrowStep = 0.3f;
constexpr float kNameHold = 0.7f;

// Returns null after a failed load and frees the half-made screen, so callers have nothing to
// clean up.
T2DScreen::Mgr_tuning* loadScreen(const char* layout, QKRArchive* archive) {
  auto* screen = new (4) T2DScreen::Mgr_tuning();
  if (screen == nullptr || !screen->set(layout, kLoadOptions, archive)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    QKRDelete(screen);
    return nullptr;
  }
  return screen;
}

// Gives the counters a live view of a signed field. The field has to outlive the counter, and
// negative values would read as huge ones.
const std::uint32_t* watch(const std::int32_t* value) { return reinterpret_cast<const std::uint32_t*>(value); }

void messageVoice(std::uint32_t id) {
  if (TSGame::SeMgr::sInstance != nullptr) TSGame::SeMgr::sInstance->playMessageSe(id, false);
}

// A missing screen is skipped. The alpha is set on every draw, so the caller's fade value applies
// at once.
void drawScreen(T2DScreen::Mgr* screen, Graphics& graphics, std::uint8_t alpha) {
  if (screen == nullptr) return;
  screen->setAlpha(alpha);
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  ortho.setPort();
  screen->draw(graphics, ortho);
}
}  // namespace

// Digit by digit from "0100_01" as the picture book's ids are counted,
// but with the carry: 899 ... 998 give "1000_01" ... "1099_01", where
// adding each digit into its own character would leave ':' there.
std::uint64_t ObjKantei::nameMessageId(std::int32_t itemNumber) {
  if (itemNumber < -1 || itemNumber > 998) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return Q2DTag("0100_01");
  }
  // The range check keeps the number between 100 and 1099, so four digits, "_01" and the
  // terminator fill the eight characters exactly. Item -1 gives "0100_01".
  char text[8];
  std::snprintf(text, sizeof text, "%04d_01", itemNumber + 101);
  return Q2DTag(text);
}

// The archive's node group frees the screens; the parts made outside it
// go here.
ObjKantei::~ObjKantei() {
  delete mText;
  delete mEffect;
}

void ObjKantei::onCreate(QKRArchive* archive) {
  cw::Screen::DispMemberBase* member = getDispMember();
  // With no member, or only the dummy, the demo runs on its own record.
  if (member == nullptr || member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberDummy::kMember)) {
    mRecord = &mOwnRecord;
  } else if (member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberKantei::kMember)) {
    mRecord = static_cast<cw::Screen::DispMemberKantei*>(member);
  } else {
    Sys::panic(kFile, __LINE__, "ERR! in ObjKantei Create失敗！\n");
    return;
  }
  cw::Screen::DispMemberKantei& r = *mRecord;
  // Saved before the subtraction below, because the later steps restore these figures. With a
  // total of 1000 and a value of 300, the counter starts at 700 and ends at 1000.
  mSavedValue = r.mValue;
  mSavedTotal = r.mTotal;
  mSavedTotal2 = r.mExpeditionMoney;
  // The counters first show the totals before this treasure.
  r.mTotal -= r.mValue;
  r.mExpeditionMoney -= r.mValue;

  mNameScreen = loadScreen("item_name.blo", archive);
  mButtons = loadScreen("otakara_kantei_button.blo", archive);
  if (r.mWindowType != 0 && r.mWindowType != 1) {
    Sys::panic(kFile, __LINE__, "ERR! UNKNOWN KANTEI_TYPE!!");
    return;
  }
  mWindow = loadScreen(r.mWindowType == 0 ? "ok_message_window.blo" : "ok_message_window2.blo", archive);
  mBackdrop = loadScreen("ok_bg_normal.blo", archive);
  // The setup below uses the screens without further checks, so one failed load ends it here.
  if (mNameScreen == nullptr || mButtons == nullptr || mWindow == nullptr || mBackdrop == nullptr) return;

  // The counter watches r.mTotal itself, so the record must stay alive while the window is shown.
  mTotalCounter = cw::Screen::setCallBackCounterByTag(mWindow, Q2DTag("PShsa1"), watch(&r.mTotal), 9, false, false,
                                                      archive);
  if (Q2DPane* label = cw::Screen::tagSearch(mWindow, Q2DTag("Tzukan"))) {
    label->setUserInfo(Q2DTag(r.mInCave != 0 ? "8551_00" : "8550_00"));
  }
  mNameMessage = nameMessageId(r.mDictionaryIndex);
  mNamePane = cw::Screen::tagSearch(mNameScreen, Q2DTag("ItemName"));
  if (mNamePane != nullptr) {
    mNamePane->moveBy(10.0f, -40.0f);
    mNamePane->setBasePosition(4);
    // The pane starts with the placeholder message at zero size; updateName puts in mNameMessage
    // later.
    mNamePane->setUserInfo(Q2DTag("8557_00"));
    mNamePane->setScale(0.0f, 0.0f);
  }
  mNameGrow = 0.0f;
  mPlaceholder = true;
  mSlot = cw::Screen::setCallBackCounterSlot(mWindow, Q2DTag("PSota1"), watch(&r.mValue), 4, false, false, archive);
  if (mSlot != nullptr) {
    mSlot->show();
    mSlot->setRevealWobble(2.8f, 27.0f, 0.5f);
    mSlot->mSeReveal = kRevealSe;
  }

  for (T2DScreen::Mgr* screen : {static_cast<T2DScreen::Mgr*>(mBackdrop), static_cast<T2DScreen::Mgr*>(mWindow),
                                 static_cast<T2DScreen::Mgr*>(mNameScreen), static_cast<T2DScreen::Mgr*>(mButtons)}) {
    cw::Screen::setInheritAlphaAll(screen);
  }
  // "NMsha" is the window's share pane: nothing here moves it.
  if (Q2DPane* book = cw::Screen::tagSearch(mWindow, Q2DTag("NMzukan"))) book->hide();
  if (Q2DPane* item = mBackdrop->findByTag(Q2DTag("item"))) item->hide();
  mModelArea = cw::Screen::tagSearch(mBackdrop, Q2DTag("Notsetp"));
  cw::Screen::setCallBackMessage(mWindow);
  cw::Screen::setCallBackMessage(mNameScreen);
  cw::Screen::setCallBackMessage(mButtons);

  mText = new T2QME::Window::TControl();
  if (mText != nullptr) {
    mText->initialize();
    if (T2QME::Mgr::sInstance != nullptr) mText->setFont(T2QME::Mgr::sInstance->getFont());
  }
  mTextRunning = false;
  mTreasure.init(cw::Screen::setCallBackTreasure3D(archive, mButtons, Q2DTag("ota3dl")));
  mTreasure.playWhole();
  if (Q2DPane* stick = cw::Screen::tagSearch(mButtons, Q2DTag("Ncstick"))) stick->hide();

  // Without an appraisal message there is no effect either, and kWaitText finishes without opening
  // a text.
  if (r.mMessage != 0) {
    mEffect = new efx2d::T2DOtakantei();
    if (mEffect != nullptr) {
      mEffect->setGroup(kEffectGroup);
      efx2d::Arg at(304.0f, 194.0f);
      mEffect->create(&at);
    }
  }
  mStep = kOpen;
  mFirstDraw = true;
  updateCommon();
}

// Grows, holds and shrinks the placeholder, then grows the real name and leaves it up. The states
// are 0 wait, 1 grow, 2 hold and 3 shrink. The scale is applied before the state moves on, so a
// change of size shows on the next call.
void ObjKantei::updateName() {
  if (!mNameActive || mNamePane == nullptr) return;
  const float scale = mNameScale.calc() * mNameGrow;
  mNamePane->setScale(scale, scale);
  switch (mNameState) {
    case 0:
      mNameDelay -= frameTime();
      mNameGrow = 0.0f;
      if (mNameDelay <= 0.0f) mNameState = 1;
      break;
    case 1:
      // The step is per call, not per second: 0.3, 0.6, 0.9, then 1.2 clamped to 1, so growing
      // takes four calls.
      mNameGrow += kNameGrowStep;
      if (mNameGrow >= 1.0f) {
        mNameGrow = 1.0f;
        mNameScale.up(0.1f, 30.0f, 0.5f, 0.0f);
        // The voice ticks belong to the real name; the placeholder appears without them.
        if (!mPlaceholder) {
          mTicking = true;
          mTickInterval = kTickSeconds;
          mTicks = kTicks;
          messageVoice(TSGame::SeMgr::kFirstCharacter);
        }
        mNameState = 2;
        mNameHold = kNameHold;
      }
      break;
    case 2:
      mNameHold -= frameTime();
      // For the real name mPlaceholder is false, so state 2 is where the sequence ends.
      if (mNameHold <= 0.0f && mPlaceholder) mNameState = 3;
      break;
    case 3:
      mNameGrow -= kNameGrowStep;
      if (mNameGrow <= 0.0f) {
        mNameGrow = 0.0f;
        mPlaceholder = false;
        // The message is swapped while the pane has no size, so the change cannot be seen.
        mNamePane->setUserInfo(mNameMessage);
        mNamePane->setScale(0.0f, 0.0f);
        mNameState = 1;
      }
      break;
    default: break;
  }
}

void ObjKantei::updateCommon() {
  updateName();
  if (mTicking && mTickInterval > 0.0f) {
    mTickInterval -= frameTime();
    if (mTickInterval <= 0.0f) {
      mTickInterval = kTickSeconds;
      // Ten ticks give nine next-character sounds, as the count falls from 10 to 1, and the wait
      // sound when it reaches 0. The first-character sound was already played by updateName.
      if (--mTicks > 0) {
        messageVoice(TSGame::SeMgr::kNextCharacter);
      } else {
        mTicking = false;
        messageVoice(TSGame::SeMgr::kWaitBegin);
      }
    }
  }
  for (T2DScreen::Mgr* screen : {static_cast<T2DScreen::Mgr*>(mBackdrop), static_cast<T2DScreen::Mgr*>(mWindow),
                                 static_cast<T2DScreen::Mgr*>(mNameScreen), static_cast<T2DScreen::Mgr*>(mButtons)}) {
    if (screen != nullptr) screen->update();
  }
}

// A fresh press on either pad counts; a missing pad is ignored.
bool ObjKantei::pressedA() const {
  const Controller* pad = getGamePad();
  const Controller* second = mRecord != nullptr ? mRecord->mSecondPad : nullptr;
  return (pad != nullptr && (pad->mButton.mTrigger & kA) != 0) ||
         (second != nullptr && (second->mButton.mTrigger & kA) != 0);
}

// Can be called repeatedly: the record is marked each time, but the sound plays only on the first
// call.
void ObjKantei::finish() {
  if (mRecord != nullptr) mRecord->mFinished = 1;
  if (!mFinished) cw::Screen::screenSound.play(kFinishSe);
  mFinished = true;
}

// Returns false on every path, so the caller learns of the end from the record. Each call handles
// one step.
bool ObjKantei::updateMain() {
  updateCommon();
  if (mRecord == nullptr) return false;
  // Calling finish again on every update keeps the record marked, even if something has reset it.
  if (mFinished) {
    finish();
    return false;
  }
  const float dt = frameTime();
  switch (mStep) {
    case kOpen:
      mStep = kWaitRoll;
      mTimer = 0.0f;
      break;
    case kWaitRoll:
      mTimer += dt;
      if (mTimer >= kRollWait || pressedA()) {
        // The value is 0 for one update and kRoll restores it on the next, so the slot sees it
        // change. A press of A skips the wait.
        mRecord->mValue = 0;
        if (mSlot != nullptr) mSlot->start(0.3f);
        mStep = kRoll;
      }
      break;
    case kRoll:
      mRecord->mValue = mSavedValue;
      mTimer = 0.0f;
      mStep = kWaitTotal;
      break;
    case kWaitTotal:
      mTimer += dt;
      if (mTimer >= kTotalWait) {
        // The totals drop to 0 for one update in the same way, and kCountTotal then writes the
        // saved figures back.
        mRecord->mTotal = 0;
        mRecord->mExpeditionMoney = 0;
        if (mTotalCounter != nullptr) mTotalCounter->setScaleUpMode(true);
        mStep = kCountTotal;
      }
      break;
    case kCountTotal:
      mRecord->mTotal = mSavedTotal;
      mRecord->mExpeditionMoney = mSavedTotal2;
      cw::Screen::screenSound.pokoCount();
      // This releases updateName, which does nothing until the flag is set.
      mNameActive = true;
      mStep = kWaitText;
      break;
    case kWaitText:
      // A press during this delay is lost. The update that uses up the delay also leaves early, so
      // A counts from the next one.
      if (mTextDelay > 0.0f) {
        mTextDelay -= dt;
        break;
      }
      if (!pressedA()) break;
      // With no message, or nothing to show it with, the same press ends the demo.
      if (mRecord->mMessage == 0 || mText == nullptr) {
        finish();
        break;
      }
      {
        std::uint32_t group = 0, index = 0;
        T2QME::convertPaneTag(mRecord->mMessage, &group, &index);
        mText->reset();
        mTextRunning = mText->selectById(group, index);
      }
      // A message that cannot be selected ends the demo instead of leaving it in kText with no
      // text running.
      if (!mTextRunning) {
        finish();
        break;
      }
      mStep = kText;
      break;
    case kText:
      mTextRunning = mText->update(getGamePad(), mRecord->mSecondPad);
      if (!mTextRunning) finish();
      break;
    default: break;
  }
  return false;
}

// Draws only while the text step is running, so it can be called on any frame.
void ObjKantei::drawMessage(Graphics& graphics) {
  if (mStep != kText || mText == nullptr || !mTextRunning) return;
  graphics.mOrthoGraph.setPort();
  mText->drawDefault(&graphics.mOrthoGraph);
}

bool ObjKantei::onStart(const ::Screen::StartSceneArg*) {
  mFadeTime = 0.0f;
  mFadeRatio = 0.0f;
  if (mRecord != nullptr && mRecord->mSoundCue != 0) startScreenSceneSeq();
  return true;
}

bool ObjKantei::onEnd(const ::Screen::EndSceneArg*) {
  mFadeTime = 0.0f;
  return true;
}

bool ObjKantei::updateFadeIn() {
  // The name, ticks and screens keep moving during the fade, while the steps in updateMain wait.
  updateCommon();
  mFadeTime = std::min(mFadeTime + frameTime(), kFadeInSeconds);
  mFadeRatio = mFadeTime / kFadeInSeconds;
  return mFadeTime >= kFadeInSeconds;
}

void ObjKantei::finishMain() {
  // The clock still holds the fade-in time, and the fade-out has to count from 0.
  mFadeTime = 0.0f;
  if (mEffect != nullptr) mEffect->fade();
}

bool ObjKantei::updateFadeOut() {
  updateCommon();
  mFadeTime = std::min(mFadeTime + frameTime(), kFadeOutSeconds);
  mFadeRatio = 1.0f - mFadeTime / kFadeOutSeconds;
  return mFadeTime >= kFadeOutSeconds;
}

void ObjKantei::onDraw(Graphics& graphics) {
  // The ratio is clamped before the cast so the result fits a byte; a ratio of 0.5 gives 127.
  const std::uint8_t alpha = static_cast<std::uint8_t>(std::clamp(mFadeRatio, 0.0f, 1.0f) * 255.0f);
  drawScreen(mBackdrop, graphics, alpha);
  if (mEffect != nullptr && TParticle2dMgr::sInstance != nullptr) TParticle2dMgr::sInstance->draw(kEffectGroup);
  // In the text step the window and buttons are left out, while the backdrop and the name are
  // still drawn.
  if (mStep != kText) {
    for (T2DScreen::Mgr_tuning* screen : {mWindow, mButtons}) {
      if (screen == nullptr) continue;
      screen->mTuneOffsetX = screen->mTuneOffsetY = -15.2f;
      drawScreen(screen, graphics, alpha);
    }
  }
  // The delegate is called once, with the area of the model pane. The flag stays set until the
  // pane, record and delegate are all there, so a late delegate still gets its call.
  if (mFirstDraw && mModelArea != nullptr && mRecord != nullptr && mRecord->mDrawDelegate != nullptr) {
    mModelRect = paneGlobalRect(mModelArea);
    mRecord->mDrawDelegate->invoke(mModelRect);
    mFirstDraw = false;
  }
  // Drawn last so that the name lies over the window and the buttons.
  drawScreen(mNameScreen, graphics, alpha);
}

void KanteiDemo::doCreateObj(QKRArchive* archive) {
  mKantei = new ObjKantei(mEntry.mObjectName);
  addObject(mKantei, archive);
}

}  // namespace cw::newScreen
