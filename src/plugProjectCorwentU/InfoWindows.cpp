// The versus pause page and the yes/no information windows.
#include "cw/InfoWindows.h"

#include <string>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "cw/DispMemberSMenu.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenGauges.h"
#include "cw/ScreenSound.h"
#include "cw/ScreenTags.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace cw::newScreen {

namespace {
// Runs a sliding page with two rows to choose from, two information windows built on the same
// steps, and the scenes that create them. Creation finds the record first and then loads the
// layout, writes the message ids and attaches the texts; a start resets the input delay and slides
// the page in. While the page rests, stepChoice turns button presses into a choice, and the
// fade-out acts on the recorded outcome. Pages and scenes share the record behind the display
// member, which is where each scene's getResult looks for the answer.
constexpr std::uint32_t kUp = 0x0008 | 0x08000000, kDown = 0x0004 | 0x04000000, kA = 0x100;
constexpr std::uint32_t kCancelButtons = 0x0200 | 0x1000;
constexpr float kBlinkPeriod = 0.6f;
constexpr float kPageOffset = -15.2f;
constexpr std::uint8_t kBackgroundAlpha = 180;

// A period of 0 goes to the row that is not chosen. The text may be null, as it is when no text
// was made for a row.
void blink(cw::Screen::AnimText_Screen* text, bool on) {
  if (text != nullptr) text->setBlink(on ? kBlinkPeriod : 0.0f, 0.0f);
}

void openText(cw::Screen::AnimText_Screen* text, float delay) {
  if (text != nullptr) text->open(delay);
}

// A tag that is not in the layout is skipped without an error.
void setMessage(T2DScreen::Mgr* screen, const char* tag, std::uint64_t id) {
  if (Q2DPane* pane = cw::Screen::tagSearch(screen, Q2DTag(tag))) pane->setUserInfo(id);
}

// Accepts null, so callers can pass the result of getDispMember straight in.
bool isRecord(const cw::Screen::DispMemberBase* member, std::uint32_t id) {
  return member != nullptr && member->isId(cw::Screen::kOwnerCW, id);
}
}  // namespace

// ---- The page ----

ObjSMenuPauseVS::ObjSMenuPauseVS(const char* name) : ObjSMenuBase(name) {
  mLeftMask = 0;
  mRightMask = 0;
}

// Cancelling and choosing the first row both record 2, so finishFadeOut treats them alike; the
// second row records 7.
void ObjSMenuPauseVS::onCancelChoice() { mRecord->mResult = 2; }
void ObjSMenuPauseVS::onFirstRow() { mRecord->mResult = 2; }
void ObjSMenuPauseVS::onSecondRow() { mRecord->mResult = 7; }
int ObjSMenuPauseVS::getResult() const { return mRecord->mResult; }

// Stores the screen in mScreen only after the layout has loaded. On false the callers return at
// once, because the remaining setup steps work on that screen.
bool ObjSMenuPauseVS::loadWindow(QKRArchive* archive, const char* hidden0, const char* hidden1, const char* file) {
  auto* screen = new (4) T2DScreen::Mgr_tuning();
  if (screen == nullptr || !screen->set("info_window.blo", kLoadOptions, archive)) {
    Sys::panic(file, __LINE__, "T2Assert");
    QKRDelete(screen);
    return false;
  }
  mScreen = screen;
  for (const char* tag : {hidden0, hidden1}) {
    if (Q2DPane* pane = cw::Screen::tagSearch(screen, Q2DTag(tag))) pane->hide();
  }
  cw::Screen::CallBack_Furiko::createAll(screen);
  return true;
}

// Builds the pane tags of both rows from a two-digit number: "01" gives Nm01y, Tm01y, Pm01y_il and
// Pm01y_ir for the first row, and the same with n for the second. Call it after loadWindow, since
// the cursor is tied to mScreen.
void ObjSMenuPauseVS::setupRows(const char* nn) {
  const std::string n(nn);
  const std::uint64_t yes[4] = {Q2DTag(("Nm" + n + "y").c_str()), Q2DTag(("Tm" + n + "y").c_str()),
                                Q2DTag(("Pm" + n + "y_il").c_str()), Q2DTag(("Pm" + n + "y_ir").c_str())};
  const std::uint64_t no[4] = {Q2DTag(("Nm" + n + "n").c_str()), Q2DTag(("Tm" + n + "n").c_str()),
                               Q2DTag(("Pm" + n + "n_il").c_str()), Q2DTag(("Pm" + n + "n_ir").c_str())};
  mCursor.setupPair(mScreen, yes, no);
  mChoice = 0;
  mCursor.setSelectedNow(0);
}

void ObjSMenuPauseVS::makeRowTexts(QKRArchive* archive, const char* nn) {
  const std::string n(nn);
  mTexts[0] = cw::Screen::setCallBackAnimText(archive, mScreen, Q2DTag(("Tm" + n + "y").c_str()), 1);
  mTexts[1] = cw::Screen::setCallBackAnimText(archive, mScreen, Q2DTag(("Tm" + n + "n").c_str()), 1);
  // The second row opens a tenth later than the first, so the rows appear one after the other.
  openText(mTexts[0], 0.5f);
  openText(mTexts[1], 0.6f);
}

void ObjSMenuPauseVS::onCreate(QKRArchive* archive) {
  cw::Screen::DispMemberBase* member = getDispMember();
  cw::Screen::DispMemberBase* found = nullptr;
  if (member != nullptr) {
    // The member can be the page's record or the parent that holds it.
    found = isRecord(member, cw::Screen::DispMemberSMenuPauseVS::kMember)
                ? member
                : member->getSubMember(cw::Screen::kOwnerCW, cw::Screen::DispMemberSMenuPauseVS::kMember);
  }
  // Falling back to the page's own record keeps mRecord non-null, which the choice methods and
  // finishFadeOut rely on as they use it unchecked. It is set before the layout loads, so it holds
  // even if loading fails.
  mRecord = found != nullptr ? static_cast<cw::Screen::DispMemberSMenuPauseVS*>(found) : &mDefaultRecord;
  const cw::Screen::DispMemberSMenuAll* shared = sharedRecord();
  mModeTwo = shared != nullptr && shared->mMenuMode == 2;
  if (!loadWindow(archive, "Nmenu00", "Nmenu02", "cwObjSMenuPauseVS")) return;
  setupRows("01");
  setMessage(mScreen, "Tm01y", Q2DTag("6080_00"));
  // Menu mode 2 changes the message of the second row; the result stays 7 either way.
  setMessage(mScreen, "Tm01n", Q2DTag(mModeTwo ? "6082_00" : "6081_00"));
  cw::Screen::setCallBackMessage(mScreen);
  makeRowTexts(archive, "01");
  highlight();
}

// Folds any row other than 0 into row 1, so mChoice stays a valid index for the cursor and the
// texts.
void ObjSMenuPauseVS::markChoice(int row) {
  mChoice = row == 0 ? 0 : 1;
  mCursor.setSelectedNow(mChoice);
  highlight();
}

void ObjSMenuPauseVS::highlight() {
  blink(mTexts[0], mChoice == 0);
  blink(mTexts[1], mChoice == 1);
}

void ObjSMenuPauseVS::restartPendulum() {
  if (cw::Screen::CallBack_Furiko* pendulum = cw::Screen::CallBack_Furiko::get(mScreen, Q2DTag("furiko00"))) {
    pendulum->reset();
  }
}

bool ObjSMenuPauseVS::onStart(const ::Screen::StartSceneArg*) {
  startSlideIn(nullptr);
  // A page that is started again has to wait out the input delay again.
  mInputReady = false;
  mInputClock = 0.0f;
  return true;
}

bool ObjSMenuPauseVS::updateFadeIn() {
  updateScreens();
  return stepSlideIn();
}

void ObjSMenuPauseVS::finishFadeIn() {
  mCursor.show(0.0f);
  stopSlide();
}

// Returns true once the player has chosen or cancelled. Each branch returns, so with several
// buttons in one frame up wins over down, down over A, and A over cancel.
bool ObjSMenuPauseVS::stepChoice() {
  mInputClock += frameTime();
  // Only A waits for this delay, which stops a press made as the page arrives from confirming a
  // row at once.
  if (mInputClock >= kReadySeconds) mInputReady = true;
  const std::uint32_t pressed = triggered();
  if ((pressed & kUp) != 0) {
    // The cursor stops at the ends and does not wrap: up on row 0 changes nothing and makes no
    // selection sound.
    if (mChoice > 0) mCursor.selectWithSound(--mChoice);
    highlight();
    return false;
  }
  if ((pressed & kDown) != 0) {
    if (mChoice < 1) mCursor.selectWithSound(++mChoice);
    highlight();
    return false;
  }
  if ((pressed & kA) != 0 && mInputReady) {
    // The outcome is recorded before true is returned, because finishFadeOut reads it later.
    if (mChoice == 0) {
      onFirstRow();
    } else {
      onSecondRow();
    }
    cw::Screen::screenSound.cursor();
    mCursor.hide();
    return true;
  }
  if ((pressed & kCancelButtons) != 0) {
    onCancelChoice();
    cw::Screen::screenSound.windowClose();
    return true;
  }
  return false;
}

bool ObjSMenuPauseVS::updateMain() {
  updateScreens();
  // The short circuit keeps both the buttons and the input clock idle until the slide has come to
  // rest.
  return mSlideMode == kResting && stepChoice();
}

void ObjSMenuPauseVS::finishMain() {
  // The clock still holds the time of the slide in, so it is cleared before the slide out begins.
  mSlideClock = 0.0f;
  slideOutToLeft();
  mCursor.hide();
}

bool ObjSMenuPauseVS::updateFadeOut() {
  updateScreens();
  return stepSlideOut();
}

// Result 7 ends the scene and 2 goes back to the HUD. Any other value, such as a record nobody has
// answered, does nothing.
void ObjSMenuPauseVS::finishFadeOut() {
  switch (mRecord->mResult) {
    case 7:
      if (mOwner != nullptr) mOwner->endScene(nullptr);
      break;
    case 2: returnToHud(); break;
    default: break;
  }
}

void ObjSMenuPauseVS::updateScreens() {
  mCursor.updateCursor();
  if (mScreen == nullptr) return;
  // The slide is added to the resting offset: a slide of 100 puts the page at x 84.8, and a slide
  // of 0 at -15.2. The offsets are set before update so that it works with this frame's position.
  mScreen->mTuneOffsetX = mSlideOffset + kPageOffset;
  mScreen->mTuneOffsetY = kPageOffset;
  mScreen->update();
}

void ObjSMenuPauseVS::onDraw(Graphics& graphics) {
  if (mScreen == nullptr) return;
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  ortho.setPort();
  mScreen->draw(graphics, ortho);
}

// ---- Window 0 ----

cw::Screen::DispMemberWorldMapInfoWin0* ObjWorldMapInfoWindow0::findRecord() const {
  // Without an owner the display member is not asked for, and the window is treated as having no
  // record.
  cw::Screen::DispMemberBase* member = mOwner != nullptr ? getDispMember() : nullptr;
  if (member == nullptr) return nullptr;
  using cw::Screen::DispMemberWorldMapInfoWin0;
  if (isRecord(member, DispMemberWorldMapInfoWin0::kMember)) return static_cast<DispMemberWorldMapInfoWin0*>(member);
  constexpr std::uint32_t kDL = cw::Screen::makeId("DLDL");
  for (std::uint32_t id : {cw::Screen::makeId("LECT"), cw::Screen::makeId("NEMY"), cw::Screen::makeId("ITEM")}) {
    if (!member->isId(kDL, id)) continue;
    // A missing sub-member gives null here, which both callers handle by keeping another record.
    return static_cast<DispMemberWorldMapInfoWin0*>(
        member->getSubMember(cw::Screen::kOwnerCW, DispMemberWorldMapInfoWin0::kMember));
  }
  return nullptr;
}

void ObjWorldMapInfoWindow0::onCreate(QKRArchive* archive) {
  cw::Screen::DispMemberWorldMapInfoWin0* record = findRecord();
  // The default record keeps mWindowRecord non-null for the unchecked uses in onStart and
  // finishFadeOut.
  mWindowRecord = record != nullptr ? record : &mDefaultWindowRecord;
  if (!loadWindow(archive, "Nmenu00", "Nmenu02", "ObjWorldMapInfoWindow0")) return;
  setupRows("01");
  setMessage(mScreen, "Tm01y", mWindowRecord->mMessageId1);
  setMessage(mScreen, "Tm01n", mWindowRecord->mMessageId2);
  cw::Screen::setCallBackMessage(mScreen);
  makeRowTexts(archive, "01");
}

bool ObjWorldMapInfoWindow0::onStart(const ::Screen::StartSceneArg*) {
  // The record may have changed since the window was made.
  if (cw::Screen::DispMemberWorldMapInfoWin0* record = findRecord()) mWindowRecord = record;
  // This also sets the blinking, which is why onCreate does not call highlight for this window. It
  // needs the row texts made there.
  markChoice(mWindowRecord->mInitialCursor);
  cw::Screen::screenSound.infoWindowOpen();
  restartPendulum();
  startSlideIn(nullptr);
  mInputReady = false;
  mInputClock = 0.0f;
  return true;
}

// The screens are updated before the clock moves, so they show the offset worked out on the
// previous frame. An eased value of 0.75 leaves a quarter of kSlideDistance to go.
bool ObjWorldMapInfoWindow0::updateFadeIn() {
  updateScreens();
  mSlideClock += frameTime();
  mSlideOffset = (1.0f - cw::Screen::easeOutEnd(mSlideClock, kSlideSeconds)) * kSlideDistance;
  return mSlideClock > kSlideSeconds;
}

void ObjWorldMapInfoWindow0::finishFadeOut() {
  // An answer of 0 clears the background behind the window; any other answer leaves it as it is.
  if (mWindowRecord->mAnswer == 0 && mOwner != nullptr) mOwner->setColorBG(0, 0, 0, 0);
}

// ---- Window 1 ----

void ObjWorldMapInfoWindow1::onCreate(QKRArchive* archive) {
  cw::Screen::DispMemberBase* member = mOwner != nullptr ? getDispMember() : nullptr;
  // Only the member itself is accepted as the record here; sub-members are not searched as they
  // are for window 0.
  mWindowRecord = isRecord(member, cw::Screen::DispMemberWorldMapInfoWin1::kMember)
                      ? static_cast<cw::Screen::DispMemberWorldMapInfoWin1*>(member)
                      : &mDefaultWindowRecord;
  // This window uses the "00" rows, so it hides Nmenu01 where the other pages hide Nmenu00.
  if (!loadWindow(archive, "Nmenu01", "Nmenu02", "ObjWorldMapInfoWindow1")) return;
  setupRows("00");
  setMessage(mScreen, "Tm00q", Q2DTag("4712_00"));
  setMessage(mScreen, "Tm00y", Q2DTag("4713_00"));
  setMessage(mScreen, "Tm00n", Q2DTag("4714_00"));
  cw::Screen::setCallBackMessage(mScreen);
  // The question opens first and the rows follow at 0.6 and 0.7. makeRowTexts is not used because
  // it would open them at 0.5 and 0.6, level with the question.
  mQuestion = cw::Screen::setCallBackAnimText(archive, mScreen, Q2DTag("Tm00q"), 3);
  openText(mQuestion, 0.5f);
  mTexts[0] = cw::Screen::setCallBackAnimText(archive, mScreen, Q2DTag("Tm00y"), 1);
  mTexts[1] = cw::Screen::setCallBackAnimText(archive, mScreen, Q2DTag("Tm00n"), 1);
  openText(mTexts[0], 0.6f);
  openText(mTexts[1], 0.7f);
  // onStart does not mark a row for this window, so the blinking is set here.
  highlight();
}

bool ObjWorldMapInfoWindow1::onStart(const ::Screen::StartSceneArg*) {
  cw::Screen::screenSound.infoWindowOpen();
  restartPendulum();
  startSlideIn(nullptr);
  mInputReady = false;
  mInputClock = 0.0f;
  return true;
}

// The background is cleared whatever the answer was.
void ObjWorldMapInfoWindow1::finishFadeOut() {
  if (mOwner != nullptr) mOwner->setColorBG(0, 0, 0, 0);
}

// ---- Scenes ----

bool SMenuPauseVS::onConfirmSetScene(const ::Screen::SceneArgBase* arg) {
  switch (arg->getSceneType()) {
    case 10002:
    case 10020:
    case 10023: return true;
    default: return false;
  }
}

void SMenuPauseVS::prepareBack(::Screen::SetSceneArg* arg) { arg->mRemember = false; }

void SMenuPauseVS::doCreateObj(QKRArchive* archive) {
  if (auto* page = new ObjSMenuPauseVS(mEntry.mObjectName)) addObject(page, archive);
  setColorBG(0, 0, 0, kBackgroundAlpha);
}

// Looks for the page's record below the shared menu record, the place where the page writes 2 or
// 7. It gives 0 if either record is absent or nothing has been chosen.
int SMenuPauseVS::getResult() {
  cw::Screen::DispMemberBase* member = getDispMember();
  if (!isRecord(member, cw::Screen::DispMemberSMenuAll::kMember)) return 0;
  cw::Screen::DispMemberBase* page =
      member->getSubMember(cw::Screen::kOwnerCW, cw::Screen::DispMemberSMenuPauseVS::kMember);
  return page != nullptr ? static_cast<cw::Screen::DispMemberSMenuPauseVS*>(page)->mResult : 0;
}

void WorldMapInfoWindow0::doCreateObj(QKRArchive* archive) {
  if (auto* window = new ObjWorldMapInfoWindow0(mEntry.mObjectName)) addObject(window, archive);
  cw::Screen::DispMemberBase* member = getDispMember();
  // The alpha comes from the record, so without one as the display member the background colour is
  // not touched.
  if (isRecord(member, cw::Screen::DispMemberWorldMapInfoWin0::kMember)) {
    setColorBG(0, 0, 0, static_cast<cw::Screen::DispMemberWorldMapInfoWin0*>(member)->backgroundAlpha());
  }
}

// Gives 0 when the display member is not this window's record, the same value as an answer of 0.
int WorldMapInfoWindow0::getResult() {
  cw::Screen::DispMemberBase* member = getDispMember();
  return isRecord(member, cw::Screen::DispMemberWorldMapInfoWin0::kMember)
             ? static_cast<cw::Screen::DispMemberWorldMapInfoWin0*>(member)->mAnswer
             : 0;
}

void WorldMapInfoWindow1::doCreateObj(QKRArchive* archive) {
  if (auto* window = new ObjWorldMapInfoWindow1(mEntry.mObjectName)) addObject(window, archive);
  cw::Screen::DispMemberBase* member = getDispMember();
  if (isRecord(member, cw::Screen::DispMemberWorldMapInfoWin1::kMember)) {
    const std::int32_t alpha = static_cast<cw::Screen::DispMemberWorldMapInfoWin1*>(member)->mBackgroundAlpha;
    // The cast keeps the low eight bits: 180 stays 180, but 256 would become 0.
    setColorBG(0, 0, 0, static_cast<std::uint8_t>(alpha));
  }
}

// As with window 0, a missing record and an answer of 0 look the same to the caller.
int WorldMapInfoWindow1::getResult() {
  cw::Screen::DispMemberBase* member = getDispMember();
  return isRecord(member, cw::Screen::DispMemberWorldMapInfoWin1::kMember)
             ? static_cast<cw::Screen::DispMemberWorldMapInfoWin1*>(member)->mAnswer
             : 0;
}

}  // namespace cw::newScreen
