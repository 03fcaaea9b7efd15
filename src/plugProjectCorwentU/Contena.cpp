// The nest container and the ship menu.
#include "cw/Contena.h"

#include <cstdlib>
#include <string>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Screen/screenMgr.h"
#include "cw/HudScreens.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenCounters.h"
#include "cw/ScreenGauges.h"
#include "cw/ScreenSound.h"
#include "cw/ScreenTags.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"
#include "vesper/vx/transform.h"

namespace cw::newScreen {

namespace {
constexpr const char* kFile = "cwObjContena";
constexpr const char* kUfoFile = "cwObjUfoMenu";
constexpr std::uint32_t kLoadOptions = 0x1040000;
constexpr std::uint32_t kUp = 0x08000008, kDown = 0x04000004, kA = 0x100, kB = 0x200;
constexpr const char* kLayouts[5] = {"contena_b.blo", "contena_r.blo", "contena_y.blo", "contena_bl.blo",
                                     "contena_w.blo"};

// Gives the counters the address of the live field and not a copy, so the record has to stay in
// place while they are in use.
const std::uint32_t* watch(const std::int32_t& field) { return reinterpret_cast<const std::uint32_t*>(&field); }

// The counts are compared as unsigned numbers.
bool notBelow(std::int32_t count, std::int32_t limit) {
  // A negative count therefore passes as huge: -1 becomes 4294967295 and is at or above any limit.
  return static_cast<std::uint32_t>(count) >= static_cast<std::uint32_t>(limit);
}

// Used in both directions: onCreate saves the record with it and a cancel in input restores it. A
// field left out here would keep its changed value after a cancel.
void copyFields(const cw::Screen::DispMemberContena& from, cw::Screen::DispMemberContena& to) {
  to.mColour = from.mColour;
  to.mNestCount = from.mNestCount;
  to.mNestCapacity = from.mNestCapacity;
  to.mPartyCount = from.mPartyCount;
  to.mPartyLimit = from.mPartyLimit;
  to.mPartyTotal = from.mPartyTotal;
  to.mFieldCount = from.mFieldCount;
  to.mFieldLimit = from.mFieldLimit;
  to.mMovedMagnitude = from.mMovedMagnitude;
  to.mFromShipMenu = from.mFromShipMenu;
  to.mState = from.mState;
  to.mMoved = from.mMoved;
}

// On failure the screen is deleted and null returned, so users have to test for it. The file name
// passed in tells the two menus apart in the message, as the line number is this template's own.
template <typename Screen>
Screen* loadInto(Screen* screen, const char* layout, QKRArchive* archive, const char* file) {
  if (screen == nullptr || !screen->set(layout, kLoadOptions, archive)) {
    Sys::panic(file, __LINE__, "T2Assert");
    QKRDelete(screen);
    return nullptr;
  }
  return screen;
}

void drawScreen(T2DScreen::Mgr* screen, Graphics& graphics) {
  if (screen == nullptr) return;
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  ortho.setPort();
  screen->draw(graphics, ortho);
}

std::uint32_t held(const Controller* pad) { return pad != nullptr ? pad->mButton.mButton : 0; }
std::uint32_t pressed(const Controller* pad) { return pad != nullptr ? pad->mButton.mTrigger : 0; }

// The pad of the scene's manager, or null without one.
Controller* scenePad(const ::Screen::ObjBase& object) {
  const ::Screen::SceneBase* scene = object.getOwner();
  return scene != nullptr && scene->mOwner != nullptr ? scene->mOwner->mController : nullptr;
}
}  // namespace

// One phase for all ObjContena objects, so the arrows carry on their bobbing where the last one
// left off.
float ObjContena::sArrowPhase = 0.0f;

// ---- The container ----

void Contena::doCreateObj(QKRArchive* archive) {
  addObject(new ObjContena(mEntry.mObjectName), archive);
  cw::Screen::DispMemberBase* member = getDispMember();
  // A record of its own means the container was opened directly. Through the ship menu, choice 1
  // selects type 10007 and 2 selects 10008; any other choice leaves mType as it was.
  if (member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberContena::kMember)) {
    mType = 10004;
  } else if (cw::Screen::DispMemberBase* menu =
                 member->getSubMember(cw::Screen::kOwnerCW, cw::Screen::DispMemberUfoMenu::kMember)) {
    const int choice = static_cast<cw::Screen::DispMemberUfoMenu*>(menu)->mChoice;
    if (choice == 1) mType = 10007;
    if (choice == 2) mType = 10008;
  }
  setColorBG(0, 0, 0, 160);
}

void ObjContena::onCreate(QKRArchive* archive) {
  mPad = scenePad(*this);
  cw::Screen::DispMemberBase* member = getDispMember();
  using cw::Screen::kOwnerCW;
  if (member->isId(kOwnerCW, cw::Screen::DispMemberContena::kMember)) {
    mRecord = static_cast<cw::Screen::DispMemberContena*>(member);
  } else if (member->isId(kOwnerCW, cw::Screen::DispMemberUfoGroup::kMember)) {
    auto* group = static_cast<cw::Screen::DispMemberUfoGroup*>(member);
    // ObjUfoMenu::updateMain writes the choice before it asks for this scene. A value other than 1
    // or 2 stops creation, since no container matches it.
    switch (group->mMenu.mChoice) {
      case 1: mRecord = &group->mContainer0; break;
      case 2: mRecord = &group->mContainer1; break;
      default: Sys::panic(kFile, __LINE__, "UFOMENU --> CONTENA ERR!\n"); return;
    }
    mDebtRepaid = group->mDebtRepaid != 0;
  } else if (member->isId(kOwnerCW, cw::Screen::DispMemberDummy::kMember)) {
    // A screen without a record builds its own; its colour is a valid one.
    mOwnRecord.mColour = kDummyColour;
    mRecord = &mOwnRecord;
  } else {
    Sys::panic(kFile, __LINE__, "ERR! in ObjContena Create失敗！\n");
    return;
  }
  // The copy must be taken before anything is changed, because a cancel puts it back. mRecord
  // itself points at the live record, so each move takes effect there at once.
  copyFields(*mRecord, mSavedRecord);
  // State 0 makes the first call of input skip the A and B buttons.
  mRecord->mState = 0;

  const std::int32_t colour = mRecord->mColour;
  // The colour indexes the five layouts below, so anything outside 0 to 4 has to stop here, before
  // the page screen is made.
  if (colour < 0 || colour > 4) {
    Sys::panic(kFile, __LINE__, "ERR! unknwon contena type!\n");
    return;
  }
  // The counter screen takes addresses, not values: moveIn and moveOut only change the record and
  // never call it.
  mPageScreen = new (4) cw::Screen::ContenaCounter(watch(mRecord->mNestCount), watch(mRecord->mMovedMagnitude),
                                                   watch(mRecord->mPartyCount), watch(mRecord->mFieldCount));
  if (mPageScreen == nullptr) return;
  mPageScreen->setup(kLayouts[colour], archive);

  mCapsuleScreen = loadInto(new (4) T2DScreen::Mgr(), "cupsule.blo", archive, kFile);
  cw::Screen::CallBack_Furiko::createAll(mPageScreen);
  mSpotScreen = loadInto(new (4) T2DScreen::Mgr_tuning(), "spot.blo", archive, kFile);
  if (mSpotScreen != nullptr) {
    mSpot = cw::Screen::tagSearch(mSpotScreen, Q2DTag("Pspot"));
    if (mSpot != nullptr) {
      mSpot->setBasePosition(4);
      mSpotHome[0] = mSpot->getTranslateX();
      mSpotHome[1] = mSpot->getTranslateY();
    }
  }
  cw::Screen::setCallBackMessage(mPageScreen);

  for (int i = 0; i < kMessages; ++i) {
    // Tags count from 1 while the code counts from 0: showMessage(4) brings up "mg_5".
    const std::string tag = "mg_" + std::to_string(i + 1);
    mMessagePanes[i] = cw::Screen::tagSearch(mPageScreen, Q2DTag(tag.c_str()));
    if (mMessagePanes[i] != nullptr) {
      mMessagePanes[i]->show();
      mMessagePanes[i]->setInheritAlpha(false, false);
    }
    mMessageFaders[i].fadeOut(0.0f);
  }
  mMessageIndex = 0;
  mMessageFaders[0].fadeIn(0.0f);

  mPictureCallback = cw::Screen::setCallBackTreasure3D(archive, mPageScreen, Q2DTag("ota3dl"));
  mPicture.init(mPictureCallback);
  mPicture.playWhole();

  const char* const arrows[2] = {"Nya_u", "Nya_l"};
  // Arrow 0 belongs to moveIn and arrow 1 to moveOut, as do the entries of mArrowScales and
  // mPopCooldown with the same index.
  for (int i = 0; i < 2; ++i) {
    mArrows[i] = cw::Screen::tagSearch(mPageScreen, Q2DTag(arrows[i]));
    if (mArrows[i] != nullptr) {
      mArrowHome[i][0] = mArrows[i]->getTranslateX();
      mArrowHome[i][1] = mArrows[i]->getTranslateY();
      mArrows[i]->setBasePosition(4);
    }
    mArrowFaders[i].fadeIn(0.3f);
  }
  if (mArrows[0] != nullptr) mArrowAlpha = mArrows[0]->getAlpha();

  // The member itself is the loop counter: it ends as the number of icons found before the first
  // gap in the tags. With Tuff_00 to Tuff_09 present and no more, it stops at 10, and visuals
  // touches only those entries.
  for (mTuffletCount = 0; mTuffletCount < kMaxTufflets; ++mTuffletCount) {
    const std::uint64_t tag = cw::Screen::makeTwoDigitTag(Q2DTag("Tuff_00"), mTuffletCount);
    Q2DPane* icon = mPageScreen->findByTag(tag);
    if (icon == nullptr) break;
    icon->hide();
    mTufflets[mTuffletCount] = icon;
  }
  mNestGroup = cw::Screen::tagSearch(mPageScreen, Q2DTag("Nonyon"));
  mNestIcon = cw::Screen::tagSearch(mPageScreen, Q2DTag("NonyonI"));
  mPartyGroup = cw::Screen::tagSearch(mPageScreen, Q2DTag("Ntiretu"));
  mPartyIcon = cw::Screen::tagSearch(mPageScreen, Q2DTag("NtiretuI"));

  if (colour == 3 || colour == 4) {
    Q2DPane* repaid = mPageScreen->findByTag(Q2DTag("P1_1"));
    Q2DPane* owing = mPageScreen->findByTag(Q2DTag("P1_2"));
    if (repaid != nullptr) repaid->setVisible(mDebtRepaid);
    if (owing != nullptr) owing->setVisible(!mDebtRepaid);
  }
}

bool ObjContena::onStart(const ::Screen::StartSceneArg*) {
  mClock = 0.0f;
  mSlideX = 800.0f;
  mSlideY = 0.0f;
  // Keeps onDraw from drawing the page until visuals has placed it at the slide position.
  mDrawn = false;
  cw::Screen::screenSound.windowOpen();
  return true;
}

bool ObjContena::updateFadeIn() {
  // Runs before the clock moves, so the first frame uses the start position of 800, and the
  // position worked out in the last step is seen only from the next phase on.
  visuals();
  mClock += frameTime();
  mOpen = mClock / kSlideSeconds;
  mSlideX = (1.0f - cw::Screen::easeOutEnd(mClock, kSlideSeconds)) * 800.0f;
  return mClock >= kSlideSeconds;
}

bool ObjContena::updateMain() {
  const bool done = input();
  visuals();
  return done;
}

bool ObjContena::updateFadeOut() {
  mClock += frameTime();
  mOpen = 1.0f - mClock / kSlideSeconds;
  mSlideX = cw::Screen::easeOutEnd(mClock, kSlideSeconds) * -800.0f;
  const bool done = mClock >= kSlideSeconds;
  if (done) handOver();
  visuals();
  return done;
}

bool ObjContena::input() {
  if (mRecord == nullptr) return true;
  if (mRecord->mColour == -1) {
    Sys::panic(kFile, __LINE__, "Contena Type error!\n");
    return false;
  }
  const float dt = frameTime();
  for (float& cooldown : mPopCooldown) {
    if (cooldown > 0.0f) cooldown -= dt;
  }
  if (mRecord->mState == 0) {
    mRecord->mState = 1;
  } else {
    const std::uint32_t buttons = pressed(mPad);
    if ((buttons & kB) != 0) {
      // The saved counts go back first, because the copy also overwrites mState and mMoved, which
      // are set just after it.
      copyFields(mSavedRecord, *mRecord);
      mRecord->mState = 2;
      mExitCode = 3;
      mRecord->mMoved = 0;
      mRecord->mMovedMagnitude = 0;
      // Same condition as in handOver: a cancelled ship container turns back to the ship menu, and
      // the sound has to agree with it.
      const bool toShip = (mRecord->mColour == 3 || mRecord->mColour == 4) && mRecord->mFromShipMenu != 0;
      if (toShip) {
        cw::Screen::screenSound.pageChange();
      } else {
        cw::Screen::screenSound.windowClose();
      }
      return true;
    }
    if ((buttons & kA) != 0) {
      // Accepting keeps the record as the moves left it; the 4 reaches mState in handOver after
      // the slide out.
      mRecord->mState = 2;
      mExitCode = 4;
      cw::Screen::screenSound.cursor();
      return true;
    }
    if (mRecord->mState != 1) return false;
  }
  const std::uint32_t stick = held(mPad);
  // Up is tested first and wins if both are held. The first press tries one move, then mHoldDelay
  // has to run out, and after that a move is tried in every frame. The frame in which the timer
  // ends only switches the state.
  if ((stick & kUp) != 0) {
    switch (mHoldState) {
      case kHoldIdle:
        mHoldState = kUpWaiting;
        moveIn(false);
        mHoldTimer = mHoldDelay;
        break;
      case kUpWaiting:
        mHoldTimer -= dt;
        if (mHoldTimer < 0.0f) mHoldState = kUpRepeating;
        break;
      case kUpRepeating: moveIn(true); break;
      // Swinging from down to up without a release passes through idle, so the new direction
      // starts one frame later with a single move.
      default: mHoldState = kHoldIdle; break;
    }
  } else if ((stick & kDown) != 0) {
    switch (mHoldState) {
      case kHoldIdle:
        mHoldState = kDownWaiting;
        moveOut(false);
        mHoldTimer = mHoldDelay;
        break;
      case kDownWaiting:
        mHoldTimer -= dt;
        if (mHoldTimer < 0.0f) mHoldState = kDownRepeating;
        break;
      case kDownRepeating: moveOut(true); break;
      default: mHoldState = kHoldIdle; break;
    }
  } else {
    mHoldState = kHoldIdle;
  }
  return false;
}

void ObjContena::showMessage(int message) {
  // Asking for the current message must not restart the fades, since moveIn and moveOut ask for
  // message 0 on every successful step.
  if (message == mMessageIndex) return;
  mMessageFaders[mMessageIndex].fadeOut(0.5f);
  mMessageIndex = message;
  mMessageFaders[message].fadeIn(0.3f);
}

void ObjContena::refuse(int message, bool in, bool repeating) {
  if (message == mMessageIndex) {
    // A held stick against the same limit is silent.
    if (!repeating) cw::Screen::screenSound.decide();
    return;
  }
  cw::Screen::screenSound.decide();
  showMessage(message);
  // A refused move in fades out arrow 0 and brings up arrow 1 for the other direction; a refused
  // move out does the reverse.
  mArrowFaders[in ? 0 : 1].fadeOut(0.5f);
  mArrowFaders[in ? 1 : 0].fadeIn(0.3f);
  if (in) {
    mPicture.playFirstHalf();
  } else {
    mPicture.playSecondHalf();
  }
}

void ObjContena::moveIn(bool repeating) {
  cw::Screen::DispMemberContena& r = *mRecord;
  // The tests run in order and the first hit picks the message: a full nest is reported even when
  // the party is empty too.
  if (notBelow(r.mNestCount, r.mNestCapacity)) {
    refuse(1, true, repeating);
    return;
  }
  if (r.mPartyCount == 0) {
    refuse(4, true, repeating);
    return;
  }
  showMessage(0);
  // One tufflet changes sides: nest up, party, party total and field down, so nest plus field
  // stays the same. The test above keeps mPartyCount from stepping below zero.
  ++r.mNestCount;
  --r.mPartyCount;
  --r.mPartyTotal;
  --r.mFieldCount;
  // mMoved is signed, with moves in counting up and moves out counting down: three in and five out
  // give -2, and the magnitude is 2.
  r.mMoved = static_cast<std::int16_t>(r.mMoved + 1);
  r.mMovedMagnitude = std::abs(static_cast<int>(r.mMoved));
  mArrowFaders[0].fadeIn(0.3f);
  mArrowFaders[1].fadeIn(0.3f);
  mPicture.playWhole();
  // A held stick can move one every frame; the cooldown keeps the arrow's pop from being restarted
  // each time.
  if (mPopCooldown[0] <= 0.0f) {
    mArrowScales[0].upStandard();
    mPopCooldown[0] = kPopCooldown;
  }
  mNestScale.up(0.1f, 30.0f, 0.8f, 0.0f);
  mPartyScale.down(0.05f, 35.0f, 0.8f);
  cw::Screen::screenSound.containerMove(repeating);
}

void ObjContena::moveOut(bool repeating) {
  cw::Screen::DispMemberContena& r = *mRecord;
  if (notBelow(r.mPartyCount, r.mPartyLimit)) {
    refuse(2, false, repeating);
    return;
  }
  if (r.mNestCount == 0) {
    refuse(3, false, repeating);
    return;
  }
  // Party room and a filled nest are not enough: taking one out also raises the field count, which
  // has its own limit.
  if (notBelow(r.mFieldCount, r.mFieldLimit)) {
    refuse(5, false, repeating);
    return;
  }
  showMessage(0);
  --r.mNestCount;
  ++r.mPartyCount;
  ++r.mPartyTotal;
  ++r.mFieldCount;
  r.mMoved = static_cast<std::int16_t>(r.mMoved - 1);
  r.mMovedMagnitude = std::abs(static_cast<int>(r.mMoved));
  mArrowFaders[0].fadeIn(0.3f);
  mArrowFaders[1].fadeIn(0.3f);
  mPicture.playWhole();
  if (mPopCooldown[1] <= 0.0f) {
    mArrowScales[1].upStandard();
    mPopCooldown[1] = kPopCooldown;
  }
  mPartyScale.up(0.1f, 30.0f, 0.8f, 0.0f);
  mNestScale.down(0.05f, 35.0f, 0.8f);
  cw::Screen::screenSound.containerMove(repeating);
}

void ObjContena::visuals() {
  if (mPageScreen == nullptr || mRecord == nullptr) return;
  for (int i = 0; i < kMessages; ++i) {
    const int alpha = mMessageFaders[i].calc();
    if (mMessagePanes[i] != nullptr) mMessagePanes[i]->setAlpha(static_cast<std::uint8_t>(alpha));
  }
  if (mNestIcon != nullptr) {
    const float s = mNestScale.calc();
    mNestIcon->setScale(s, s);
  }
  if (mPartyIcon != nullptr) {
    const float s = mPartyScale.calc();
    mPartyIcon->setScale(s, s);
  }
  sArrowPhase += 0.2f;
  if (sArrowPhase > kTwoPi) sArrowPhase -= kTwoPi;
  const float bob = sinByTable(sArrowPhase);
  // The arrows mirror each other: at bob 1 the offsets are 0.8 and -0.8, at -1 they are -2.8 and
  // 2.8.
  const float dy[2] = {1.8f * bob - 1.0f, -1.8f * bob + 1.0f};
  for (int i = 0; i < 2; ++i) {
    const int fade = mArrowFaders[i].calc();
    // Only 55 percent of the pop is used, so 1.2 becomes 1.11.
    const float scale = (mArrowScales[i].calc() - 1.0f) * 0.55f + 1.0f;
    if (mArrows[i] == nullptr) continue;
    mArrows[i]->moveTo(mArrowHome[i][0], mArrowHome[i][1] + dy[i]);
    // Scales the layout alpha by the fade in whole numbers: fade 128 with alpha 200 gives 100.
    mArrows[i]->setAlpha(static_cast<std::uint8_t>(fade * mArrowAlpha / 255));
    mArrows[i]->setScale(scale, scale);
  }
  for (int i = 0; i < mTuffletCount; ++i) {
    mTufflets[i]->setVisible(static_cast<std::uint32_t>(i) < static_cast<std::uint32_t>(mRecord->mPartyCount));
  }
  mDrawn = true;
  mPageScreen->mTuneOffsetX = mSlideX - 15.2f;
  mPageScreen->mTuneOffsetY = mSlideY - 15.2f;
  mPageScreen->update();
  if (mCapsuleScreen != nullptr) mCapsuleScreen->update();
  mSpotAngle += 0.06f;
  if (mSpotAngle >= kTwoPi) mSpotAngle = 0.0f;
  if (mSpot != nullptr) {
    // Cosine of the angle against sine of twice the angle draws a figure of eight, 80 units wide
    // and 40 high, centred 35 to the right of the home position.
    mSpot->moveTo(mSpotHome[0] + 35.0f + 40.0f * cosByTable(mSpotAngle),
                  mSpotHome[1] + 20.0f * sinByTable(2.0f * mSpotAngle));
    float open = mOpen;
    // mOpen can overshoot 0 or 1 on the last step of a slide, and the byte cast below needs a
    // value in range: 1 gives alpha 153.
    if (!(open > 0.0f)) open = 0.0f;
    if (open > 1.0f) open = 1.0f;
    mSpot->setAlpha(static_cast<std::uint8_t>(open * 255.0f * 0.6f));
    // The spot starts at three times its final size and shrinks to it as mOpen goes from 0 to 1.
    const float s = ((1.0f - mOpen) * 2.0f + 1.0f) * mSpotScale * 1.2f;
    mSpot->setScale(s, s);
  }
  if (mSpotScreen != nullptr) mSpotScreen->update();
}

void ObjContena::handOver() {
  // The exit code is the result left in the record: 3 after a cancel, 4 after accepting.
  mRecord->mState = mExitCode;
  if (mOwner == nullptr) return;
  // Only a cancel goes back to the ship menu; accepting leaves through the child scene even when
  // the container came from there.
  if (mExitCode == 3 && mRecord->mFromShipMenu != 0 && (mRecord->mColour == 3 || mRecord->mColour == 4)) {
    ::Screen::SetSceneArg ship(10009, mOwner->getDispMember(), false, false);
    if (!mOwner->setScene(&ship)) return;
    if (!mOwner->startScene(nullptr)) Sys::panic(kFile, __LINE__, "だめです\n");
    return;
  }
  if (!mOwner->setChildScene()) {
    Sys::panic(kFile, __LINE__, "setBackupScene ERR!");
    return;
  }
  if (!mOwner->startScene(nullptr)) Sys::panic(kFile, __LINE__, "START ERR! (BackupScene)");
}

void ObjContena::onDraw(Graphics& graphics) {
  if (mDrawn && mPageScreen != nullptr) {
    drawScreen(mPageScreen, graphics);
    if (mCapsuleScreen != nullptr) {
      // Each capsule takes the matrix of the page pane with the same tag, so it follows the slide;
      // this has to happen before the capsule screen is drawn.
      for (const char* tag : {"Pscon", "Pscon01"}) {
        Q2DPane* capsule = mCapsuleScreen->findByTag(Q2DTag(tag));
        Q2DPane* host = mPageScreen->findByTag(Q2DTag(tag));
        if (capsule != nullptr && host != nullptr) capsule->setGlobalMtx(host->getGlobalMtx());
      }
      drawScreen(mCapsuleScreen, graphics);
    }
  }
  vesper::vx::set_clip_mode(0);
  drawScreen(mSpotScreen, graphics);
}

// ---- The ship menu ----

void UfoMenu::doCreateObj(QKRArchive* archive) {
  addObject(new ObjUfoMenu(mEntry.mObjectName), archive);
  setColorBG(0, 0, 0, 160);
}

bool UfoMenu::onConfirmSetScene(const ::Screen::SceneArgBase* arg) {
  const std::uint32_t type = arg->getSceneType();
  // The ship menu accepts a change to the two container scenes that updateMain asks for, and to
  // 10000; others are refused.
  return type == 10000 || type == 10007 || type == 10008;
}

void ObjUfoMenu::onCreate(QKRArchive* archive) {
  cw::Screen::DispMemberBase* member = getDispMember();
  // The fallback means mGroupRecord is not null after this, and the other methods use it
  // unchecked.
  mGroupRecord = member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberUfoGroup::kMember)
                     ? static_cast<cw::Screen::DispMemberUfoGroup*>(member)
                     : &mDefaultGroup;
  mMainScreen = loadInto(new (4) T2DScreen::Mgr_tuning(), "ufo.blo", archive, kUfoFile);
  mIconScreen = loadInto(new (4) T2DScreen::Mgr(), "ufo_tufflet_icon.blo", archive, kUfoFile);
  if (mMainScreen == nullptr || mIconScreen == nullptr) return;
  const char* const icons[4] = {"P_w_00", "P_w_s00", "P_b_00", "P_b_s_00"};
  for (int i = 0; i < 4; ++i) mIcons[i] = cw::Screen::tagSearch(mIconScreen, Q2DTag(icons[i]));
  mIconGroups[0] = cw::Screen::tagSearch(mIconScreen, Q2DTag("Nall_w"));
  mIconGroups[1] = cw::Screen::tagSearch(mIconScreen, Q2DTag("Nall_b"));
  mContainers[0] = cw::Screen::tagSearch(mMainScreen, Q2DTag("N00_c"));
  mContainers[1] = cw::Screen::tagSearch(mMainScreen, Q2DTag("N01_c"));
  cw::Screen::CallBack_Furiko::create(mMainScreen, Q2DTag("furiko00"));
  cw::Screen::setCallBackCounterByTag(mMainScreen, Q2DTag("Ppi00_1"), watch(mGroupRecord->mContainer0.mNestCount), 10,
                                      false, true, archive);
  cw::Screen::setCallBackCounterByTag(mMainScreen, Q2DTag("Ppi01_1"), watch(mGroupRecord->mContainer1.mNestCount), 10,
                                      false, true, archive);
  cw::Screen::setCallBackMessage(mMainScreen);
  setIconAlphas();
  mMenuCursor.setupNumberedWithAnchors(mMainScreen, 2, Q2DTag("N00"), Q2DTag("h_00"), Q2DTag("s_00"), Q2DTag("il00"),
                                       Q2DTag("ir00"));
  mMenuCursor.mScaleEnabled = true;
  mMenuCursor.mSelectedScale = 1.4f;
  mPaneAnims = new cw::Screen::AnimGroup(3);
  if (mPaneAnims != nullptr) {
    mPaneAnims->addPaneAnim(archive, mMainScreen, Q2DTag("Plight00"), "ufo.bck", 0.5f);
    mPaneAnims->addPaneAnim(archive, mMainScreen, Q2DTag("Plight01"), "ufo.bck", 0.5f);
    mPaneAnims->addScreenAnim(archive, mMainScreen, "ufo.bpk", 0.5f);
  }
  mIconAnims = new cw::Screen::AnimGroup(1);
  if (mIconAnims != nullptr) mIconAnims->addScreenAnim(archive, mIconScreen, "ufo_tufflet_icon.btp", 0.5f);
}

void ObjUfoMenu::setIconAlphas() {
  // Row 0 shows the white container selected, row 1 the purple one.
  const bool first = mRow == 0;
  // Icons 0 and 1 form one pair and 2 and 3 the other; in each pair exactly one has alpha 255, and
  // a row change swaps them.
  const std::uint8_t alphas[4] = {static_cast<std::uint8_t>(first ? 0 : 255), static_cast<std::uint8_t>(first ? 255 : 0),
                                  static_cast<std::uint8_t>(first ? 255 : 0), static_cast<std::uint8_t>(first ? 0 : 255)};
  for (int i = 0; i < 4; ++i) {
    if (mIcons[i] != nullptr) mIcons[i]->setAlpha(alphas[i]);
  }
}

bool ObjUfoMenu::onStart(const ::Screen::StartSceneArg*) {
  mClock = 0.0f;
  mSlideX = 800.0f;
  mDrawn = false;
  return true;
}

void ObjUfoMenu::visuals() {
  if (mPaneAnims != nullptr) mPaneAnims->update();
  if (mIconAnims != nullptr) mIconAnims->update();
  for (Q2DPane* container : mContainers) {
    if (container == nullptr) continue;
    container->moveTo(0.0f, 0.0f);
    container->setScale(0.7f, 0.7f);
  }
  mDrawn = true;
  if (mMainScreen != nullptr) {
    mMainScreen->mTuneOffsetX = mSlideX - 15.2f;
    mMainScreen->mTuneOffsetY = -15.2f;
    mMainScreen->update();
  }
  mMenuCursor.updateCursor();
  if (mIconScreen != nullptr) mIconScreen->update();
}

bool ObjUfoMenu::updateFadeIn() {
  visuals();
  mClock += frameTime();
  mSlideX = (1.0f - cw::Screen::easeOutEnd(mClock, kSlideSeconds)) * 800.0f;
  return mClock >= kSlideSeconds;
}

void ObjUfoMenu::finishFadeIn() {
  mMenuCursor.select(mRow);
  mMenuCursor.show(0.1f);
}

bool ObjUfoMenu::updateMain() {
  const std::uint32_t buttons = pressed(scenePad(*this));
  bool done = false;
  // The row can change only if both containers are available; otherwise mRow stays as it is.
  if (mGroupRecord->mAvailable0 == 1 && mGroupRecord->mAvailable1 == 1) {
    int row = mRow;
    // There is no wrap: up works from row 1 only and down from row 0 only.
    if ((buttons & kUp) != 0 && mRow >= 1) {
      row = mRow - 1;
    } else if ((buttons & kDown) != 0 && mRow < 1) {
      row = mRow + 1;
    }
    if (row != mRow) {
      mRow = row;
      mMenuCursor.selectWithSound(mRow);
      setIconAlphas();
    }
  }
  if ((buttons & kA) != 0) {
    cw::Screen::screenSound.cursor();
    // Has to be written before setScene, because the container scene reads it to pick its record:
    // row 0 gives choice 1 and type 10007, row 1 gives 2 and 10008.
    mGroupRecord->mMenu.mChoice = mRow == 1 ? 2 : 1;
    if (mOwner != nullptr) {
      ::Screen::SetSceneArg container(mRow == 1 ? 10008 : 10007, mGroupRecord, false, false);
      if (mOwner->setScene(&container) && !mOwner->startScene(nullptr)) Sys::panic(kUfoFile, __LINE__, "だめです\n");
    }
    done = true;
  } else if ((buttons & kB) != 0) {
    cw::Screen::screenSound.windowClose();
    mGroupRecord->mMenu.mChoice = 0;
    // mReturned keeps a repeated press from asking for the child scene twice.
    if (!mReturned && mOwner != nullptr && mOwner->setChildScene() && !mOwner->startScene(nullptr)) {
      Sys::panic(kUfoFile, __LINE__, "だめです\n");
    }
    mReturned = true;
    done = true;
  }
  visuals();
  return done;
}

void ObjUfoMenu::finishMain() {
  // updateFadeOut has to count from zero with the same clock that the fade in has used up.
  mClock = 0.0f;
  mMenuCursor.hide();
}

bool ObjUfoMenu::updateFadeOut() {
  visuals();
  mClock += frameTime();
  mSlideX = cw::Screen::easeOutEnd(mClock, kSlideSeconds) * -800.0f;
  return mClock > kSlideSeconds;
}

void ObjUfoMenu::onDraw(Graphics& graphics) {
  if (!mDrawn) return;
  drawScreen(mMainScreen, graphics);
  for (int i = 0; i < 2; ++i) {
    // The icons live in a second screen and borrow the containers' matrices, so they move with the
    // main screen.
    if (mIconGroups[i] != nullptr && mContainers[i] != nullptr) mIconGroups[i]->setGlobalMtx(mContainers[i]->getGlobalMtx());
  }
  drawScreen(mIconScreen, graphics);
  mMenuCursor.updateScale();
}

}  // namespace cw::newScreen
