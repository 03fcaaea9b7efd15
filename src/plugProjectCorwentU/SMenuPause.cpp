// The above-ground and cave pause pages.
#include <string>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "cw/SMenuPages.h"
#include "cw/ScreenCounters.h"
#include "cw/ScreenSound.h"
#include "cw/ScreenTags.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace cw::newScreen {

namespace {
// Builds the two pause pages, steps their choice lists and turns the player's choice into a result
// code. onCreate finds the record, loads the layout and attaches lists, texts, counters and
// animations. From then on updateMain refreshes the panes and passes newly pressed buttons to the
// list that mActive names. A step method that accepts a final choice stores it in mRecord->mResult
// and returns true; finishFadeOut later reads that result to decide what happens to the owner
// scene. A list's mRow is the state that cursor, blinking texts and accepted choice must agree on.
constexpr std::uint32_t kUp = 0x0008 | 0x08000000, kDown = 0x0004 | 0x04000000, kA = 0x100, kB = 0x200;
constexpr float kBlinkPeriod = 0.6f;

// Gives out the address of the field itself, so the field must live as long as the counter that
// holds the pointer. A negative amount would be read as a huge one: -1 becomes 4294967295.
const std::uint32_t* watch(const std::int32_t& field) { return reinterpret_cast<const std::uint32_t*>(&field); }

// Returns null after the panic when allocation or loading fails, with the half-built screen
// already released. Callers have to stop building the page in that case.
T2DScreen::Mgr_tuning* loadScreen(const char* layout, QKRArchive* archive, const char* file) {
  auto* screen = new (4) T2DScreen::Mgr_tuning();
  if (screen == nullptr || !screen->set(layout, ObjSMenuBase::kLoadOptions, archive)) {
    Sys::panic(file, __LINE__, "T2Assert");
    QKRDelete(screen);
    return nullptr;
  }
  return screen;
}

// All five tags come from the same two digits: "04" gives nu_04, h_04 and s_04, but il04 and ir04
// without an underscore. The caller still has to set mRow.
void setupList(SMenuChoiceList& list, T2DScreen::Mgr* screen, int rows, const char* n) {
  const std::string digits(n);
  list.mRows = rows;
  list.mCursor.setupNumberedWithAnchors(screen, rows, Q2DTag(("nu_" + digits).c_str()),
                                        Q2DTag(("h_" + digits).c_str()), Q2DTag(("s_" + digits).c_str()),
                                        Q2DTag(("il" + digits).c_str()), Q2DTag(("ir" + digits).c_str()));
}

void blink(cw::Screen::AnimText_Screen* text, bool on) {
  if (text != nullptr) text->setBlink(on ? kBlinkPeriod : 0.0f, 0.0f);
}

void openText(cw::Screen::AnimText_Screen* text, float delay) {
  if (text != nullptr) text->open(delay);
}

void closeText(cw::Screen::AnimText_Screen* text) {
  if (text != nullptr) text->close();
}

// Colour type 2 is the grey look and 1 the normal one, so calling this again with false undoes it.
void greyText(cw::Screen::AnimText_Screen* text, bool grey) {
  if (text != nullptr) text->mColorType = grey ? 2 : 1;
}

// Moves the list a row up or down; true when the button was one of them.
bool moveRow(SMenuChoiceList& list, std::uint32_t pressed) {
  if ((pressed & kUp) != 0) {
    // At row 0 nothing moves, yet true is still returned, so the press counts as used and is not
    // passed on. Up wins if both directions arrive together.
    if (list.mRow > 0) list.mCursor.selectWithSound(--list.mRow);
    return true;
  }
  if ((pressed & kDown) != 0) {
    // The list does not wrap: with 3 rows, mRow stops at 2.
    if (list.mRow < list.mRows - 1) list.mCursor.selectWithSound(++list.mRow);
    return true;
  }
  return false;
}

// 'Nfin' while the money is not paid, else 'Ncomp'.
void showPaidPanel(T2DScreen::Mgr* screen, bool unpaid) {
  // The two panes get opposite flags, so at most one shows; a layout lacking either pane is
  // tolerated.
  if (Q2DPane* fin = cw::Screen::tagSearch(screen, Q2DTag("Nfin"))) fin->setVisible(unpaid);
  if (Q2DPane* comp = cw::Screen::tagSearch(screen, Q2DTag("Ncomp"))) comp->setVisible(!unpaid);
}
}  // namespace

void SMenuChoiceList::step() {
  mCursor.updateCursor();
  mClock += frameTime();
}

// ---- Above ground ----

void ObjSMenuPause::onCreate(QKRArchive* archive) {
  constexpr const char* kFile = "cwObjSMenuPause";
  // mDefaults is handed over as the fallback record, and the rest of the class uses mRecord
  // without testing it for null.
  mRecord = cw::Screen::DispMemberSMenuAll::findPage<cw::Screen::DispMemberSMenuPause>(getDispMember(), &mDefaults);
  const cw::Screen::DispMemberSMenuAll* shared = sharedRecord();
  // Without a shared record the choices stay enabled.
  mChoicesDisabled = shared != nullptr && shared->mChoicesDisabled != 0;
  T2DScreen::Mgr_tuning* screen = loadScreen("s_menu_pause_l.blo", archive, kFile);
  if (screen == nullptr) return;
  setupList(mLists[0], screen, 3, "00");
  setupList(mLists[1], screen, 2, "04");
  setupList(mLists[2], screen, 2, "07");
  mLists[0].mRow = 0;
  // Both questions start on row 1, the row that goes back to the main list, so a hasty A press
  // does not confirm anything.
  mLists[1].mRow = 1;
  mLists[2].mRow = 1;
  // Texts 0 to 2 are the main rows; 3 is the first question with answers 4 and 5, and 6 the second
  // with answers 7 and 8. The "h_0" prefix leaves room for one digit, so this scheme ends at index
  // 9.
  for (int i = 0; i < 9; ++i) {
    const std::string tag = "h_0" + std::to_string(i);
    mTexts[i] = cw::Screen::setCallBackAnimText(archive, screen, Q2DTag(tag.c_str()), i == 3 || i == 6 ? 3 : 1);
  }
  // The main rows alone are opened here, a tenth of a second apart; the question texts wait for
  // openConfirm.
  openText(mTexts[0], 0.3f);
  openText(mTexts[1], 0.4f);
  openText(mTexts[2], 0.5f);
  highlight();
  mAnims = new cw::Screen::AnimGroup(4);
  if (mAnims != nullptr) {
    for (const char* name : {"s_menu_pause_l.btk", "s_menu_pause_l_02.btk", "s_menu_pause_l_03.btk",
                             "s_menu_pause_l_04.btk"}) {
      mAnims->addScreenAnim(archive, screen, name, 1.0f);
    }
  }
  // Both counters watch the same paid amount, because the finished and unfinished panels each have
  // their own digits.
  cw::Screen::setCallBackCounterByTag(screen, Q2DTag("Pfin01"), watch(mRecord->mMoneyPaid), 10, false, true, archive);
  cw::Screen::setCallBackCounterByTag(screen, Q2DTag("Pcomp01"), watch(mRecord->mMoneyPaid), 10, false, true,
                                      archive);
  showPaidPanel(screen, !cw::Screen::isMoneyPaid(mRecord->mMoneyPaid));
  setupPage(archive, screen);
}

bool ObjSMenuPause::onStart(const ::Screen::StartSceneArg* arg) {
  return startRingPage(arg, mAnims, "6050_00", "6051_00");
}

void ObjSMenuPause::highlight() {
  if (mActive == kMain) {
    // With the endings refused only the first row is ever highlighted.
    for (int i = 0; i < 3; ++i) blink(mTexts[i], mLists[0].mRow == i && (i == 0 || !mChoicesDisabled));
    greyText(mTexts[1], mChoicesDisabled);
    greyText(mTexts[2], mChoicesDisabled);
    return;
  }
  // The question itself does not blink, so the answers start one past it. With the second question
  // on row 1, mTexts[8] blinks and mTexts[7] stops.
  const int first = mActive == kFirstConfirm ? 4 : 7;
  const int row = mLists[mActive == kFirstConfirm ? 1 : 2].mRow;
  blink(mTexts[first], row == 0);
  blink(mTexts[first + 1], row == 1);
}

// The argument serves both as the main row that was chosen and as the index of the confirm list.
// It must be 1 or 2; stepMain handles row 0 before getting here.
void ObjSMenuPause::openConfirm(int which) {
  SMenuChoiceList& list = mLists[which];
  list.mRow = 1;
  for (int i = 0; i < 3; ++i) closeText(mTexts[i]);
  const int question = which == 1 ? 3 : 6;
  openText(mTexts[question], 0.5f);
  openText(mTexts[question + 1], 0.6f);
  openText(mTexts[question + 2], 0.7f);
  // Must be set before highlight(), which picks the texts to blink from mActive.
  mActive = which == 1 ? kFirstConfirm : kSecondConfirm;
  highlight();
  // The cursor is put on its row before it is shown, so it does not appear at the row of an
  // earlier visit.
  list.mCursor.setSelectedNow(list.mRow);
  list.mCursor.show(0.5f);
  list.restartClock();
  mLists[0].mCursor.hide();
}

void ObjSMenuPause::backToMain() {
  // Read before mActive is overwritten. Afterwards the test would give 2 in both cases, and the
  // first question's texts and cursor would stay on screen.
  const int which = mActive == kFirstConfirm ? 1 : 2;
  mActive = kMain;
  openText(mTexts[0], 0.5f);
  openText(mTexts[1], 0.6f);
  openText(mTexts[2], 0.7f);
  highlight();
  // mLists[0].mRow was left alone while the question was open, so the player returns to the row
  // that asked it.
  mLists[0].mCursor.setSelectedNow(mLists[0].mRow);
  mLists[0].mCursor.show(0.5f);
  mLists[0].restartClock();
  const int question = which == 1 ? 3 : 6;
  for (int i = question; i < question + 3; ++i) closeText(mTexts[i]);
  mLists[which].mCursor.hide();
}

void ObjSMenuPause::hideCursors() {
  for (SMenuChoiceList& list : mLists) list.mCursor.hide();
}

// Returns true when the page should end. A moved row or an opened question returns false, and
// input not used here goes to the base class.
bool ObjSMenuPause::stepMain(std::uint32_t pressed) {
  SMenuChoiceList& list = mLists[0];
  list.step();
  if (moveRow(list, pressed)) {
    highlight();
    return false;
  }
  if ((pressed & kA) != 0 && list.ready()) {
    if (list.mRow == 0) {
      mRecord->mResult = 2;
      cw::Screen::screenSound.cursor();
      return true;
    }
    // A refused row plays a sound and leaves the page as it was. Row 0 was dealt with above, so
    // resuming works even with the choices disabled.
    if (mChoicesDisabled) {
      cw::Screen::screenSound.decide();
      return false;
    }
    openConfirm(list.mRow);
    cw::Screen::screenSound.cursor();
    return false;
  }
  return ObjSMenuBase::updateMain();
}

bool ObjSMenuPause::stepConfirm(int which, std::uint32_t pressed) {
  SMenuChoiceList& list = mLists[which];
  list.step();
  if (moveRow(list, pressed)) {
    highlight();
    return false;
  }
  // B is tested before A, so pressing both goes back instead of confirming.
  if ((pressed & kB) != 0 && list.ready()) {
    backToMain();
    cw::Screen::screenSound.pageChange();
    return false;
  }
  if ((pressed & kA) != 0 && list.ready()) {
    if (list.mRow == 1) {
      backToMain();
      cw::Screen::screenSound.cursor();
      return false;
    }
    // Row 0 confirms: the first question stores 3 and the second 4, the two values for which
    // finishFadeOut ends the scene.
    mRecord->mResult = which == 1 ? 3 : 4;
    list.mCursor.hide();
    cw::Screen::screenSound.cursor();
    return true;
  }
  return ObjSMenuBase::updateMain();
}

bool ObjSMenuPause::updateMain() {
  // Runs before the early returns, so arrows, placement and animations keep going while the page
  // slides or is being left.
  updateScreens();
  if (mChained) return true;
  if (mSlideMode != kResting) {
    // No button is read while the page slides, and the main cursor is hidden meanwhile. Testing
    // mShown avoids hiding it again on later frames.
    if (mLists[0].mCursor.mShown) mLists[0].mCursor.hide();
    return false;
  }
  // Limited to the main list because openConfirm hides this cursor on purpose; without the mActive
  // test it would come back beside the question.
  if (mActive == kMain && !mLists[0].mCursor.mShown) mLists[0].mCursor.show(0.2f);
  const std::uint32_t pressed = triggered();
  switch (mActive) {
    case kFirstConfirm: return stepConfirm(1, pressed);
    case kSecondConfirm: return stepConfirm(2, pressed);
    default: return stepMain(pressed);
  }
}

void ObjSMenuPause::finishMain() {
  ObjSMenuBase::finishMain();
  hideCursors();
}

void ObjSMenuPause::finishFadeOut() {
  switch (mExitRequest) {
    case kNoExit: {
      const int result = mRecord->mResult;
      // Results 3 and 4 end the owner scene and 2 returns to the HUD. Any other result does
      // neither, but is still reported through setFinishCode.
      if (result == 3 || result == 4) {
        if (mOwner != nullptr) mOwner->endScene(nullptr);
        hideCursors();
      } else if (result == 2) {
        returnToHud();
        hideCursors();
      }
      setFinishCode(result);
      break;
    }
    default:
      // With an exit request set, the page change has to be completed by finishPageExit; a false
      // return means the request was not handled.
      if (!finishPageExit()) Sys::panic("cwObjSMenuPause", __LINE__, "updateFinish ERR!\n");
      break;
  }
}

// Cancelling stores the same result as choosing row 0.
void ObjSMenuPause::onCancel() { mRecord->mResult = 2; }

void ObjSMenuPause::goToLeftPage() { changePage(10013, 0); }

// The controller page is an optional stop between this page and 10012. The left turn of
// ObjSMenuItem tests the same flag, and the two must agree or the ring would differ by direction.
void ObjSMenuPause::goToRightPage() { changePage(gControllerPageOn != 0 ? 10027 : 10012, 1); }

void ObjSMenuPause::updateScreens() {
  updateArrows();
  setSizeScale(1.0f, 1.0f);
  placePage();
  if (mAnims != nullptr) mAnims->update();
}

void ObjSMenuPause::onDraw(Graphics& graphics) {
  if (mPageScreen != nullptr) {
    Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
    ortho.setPort();
    mPageScreen->draw(graphics, ortho);
  }
  drawArrows(graphics);
}

// ---- In a cave ----

int SMenuPauseDoukutu::getResult() {
  // Finish code 1 alone sends the search on to the cave record; any other code is the answer
  // itself. If a record is missing on the way, the answer stays 1.
  if (mFinishCode != 1) return mFinishCode;
  cw::Screen::DispMemberBase* member = getDispMember();
  if (member == nullptr || !member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberSMenuAll::kMember)) return 1;
  cw::Screen::DispMemberBase* cave =
      member->getSubMember(cw::Screen::kOwnerCW, cw::Screen::DispMemberSMenuPauseDoukutu::kMember);
  return cave != nullptr ? static_cast<cw::Screen::DispMemberSMenuPauseDoukutu*>(cave)->mResult : 1;
}

void ObjSMenuPauseDoukutu::onCreate(QKRArchive* archive) {
  constexpr const char* kFile = "cwObjSMenuPauseDoukutu";
  cw::Screen::DispMemberBase* member = getDispMember();
  cw::Screen::DispMemberBase* found = nullptr;
  if (member != nullptr) {
    // The display member may be the cave record itself or a parent that holds it. If neither fits,
    // the page's own default record is used, so mRecord is not null.
    found = member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberSMenuPauseDoukutu::kMember)
                ? member
                : member->getSubMember(cw::Screen::kOwnerCW, cw::Screen::DispMemberSMenuPauseDoukutu::kMember);
  }
  mRecord = found != nullptr ? static_cast<cw::Screen::DispMemberSMenuPauseDoukutu*>(found) : &mDefaultRecord;
  const cw::Screen::DispMemberSMenuAll* shared = sharedRecord();
  mChoicesDisabled = shared != nullptr && shared->mChoicesDisabled != 0;
  T2DScreen::Mgr_tuning* screen = loadScreen("s_menu_pause_doukutu_l.blo", archive, kFile);
  if (screen == nullptr) return;
  // The warning variant reuses the question and its two answers with other message ids. They are
  // swapped before setCallBackAnimText is called on the same panes.
  if (mRecord->mGiveUpWarning != 0) {
    const char* const tags[3] = {"h_03", "h_04", "h_05"};
    const char* const ids[3] = {"8610_00", "8611_00", "8612_00"};
    for (int i = 0; i < 3; ++i) {
      if (Q2DPane* pane = cw::Screen::tagSearch(screen, Q2DTag(tags[i]))) pane->setUserInfo(Q2DTag(ids[i]));
    }
  }
  setupList(mLists[0], screen, 2, "00");
  setupList(mLists[1], screen, 2, "04");
  mLists[0].mRow = 0;
  mLists[1].mRow = 1;
  // There is no h_02 in this list, so index and tag differ from the third entry on: mTexts[2] is
  // h_03, the question, and 3 and 4 are its answers.
  const char* const texts[5] = {"h_00", "h_01", "h_03", "h_04", "h_05"};
  for (int i = 0; i < 5; ++i) {
    mTexts[i] = cw::Screen::setCallBackAnimText(archive, screen, Q2DTag(texts[i]), i == 2 ? 3 : 1);
  }
  highlight();
  openText(mTexts[0], 0.5f);
  openText(mTexts[1], 0.6f);
  // The sum is kept in a member because the counters hold its address; a local variable would be
  // gone once onCreate returns.
  mTotalMoney = mRecord->mCaveMoney + mRecord->mMoneyPaid;
  cw::Screen::setCallBackCounterByTag(screen, Q2DTag("Pana01"), watch(mRecord->mCaveMoney), 10, false, true, archive);
  cw::Screen::setCallBackCounterByTag(screen, Q2DTag("Pfin01"), watch(mTotalMoney), 10, false, true, archive);
  cw::Screen::setCallBackCounterByTag(screen, Q2DTag("Pcomp01"), watch(mTotalMoney), 10, false, true, archive);
  // The choice of panel comes from the record's own flag here, not from the amount paid as on the
  // above-ground page.
  showPaidPanel(screen, mRecord->mDebtUnpaid != 0);
  mAnims = new cw::Screen::AnimGroup(4);
  if (mAnims != nullptr) {
    for (const char* name : {"s_menu_pause_doukutu_l.btk", "s_menu_pause_doukutu_l_02.btk",
                             "s_menu_pause_doukutu_l_03.btk", "s_menu_pause_doukutu_l_04.btk"}) {
      mAnims->addScreenAnim(archive, screen, name, 1.0f);
    }
  }
  setupPage(archive, screen);
}

bool ObjSMenuPauseDoukutu::onStart(const ::Screen::StartSceneArg* arg) {
  return startRingPage(arg, mAnims, "6050_00", "6051_00");
}

void ObjSMenuPauseDoukutu::highlight() {
  if (mActive == kMain) {
    blink(mTexts[0], mLists[0].mRow == 0);
    blink(mTexts[1], mLists[0].mRow == 1);
    greyText(mTexts[1], mChoicesDisabled);
    return;
  }
  blink(mTexts[3], mLists[1].mRow == 0);
  blink(mTexts[4], mLists[1].mRow == 1);
}

// Undoes what stepMain did to open the question, keeping the main row so the cursor comes back
// where it was.
void ObjSMenuPauseDoukutu::backToMain() {
  mActive = kMain;
  openText(mTexts[0], 0.6f);
  openText(mTexts[1], 0.7f);
  for (int i = 2; i < 5; ++i) closeText(mTexts[i]);
  highlight();
  mLists[0].restartClock();
  mLists[0].mCursor.setSelectedNow(mLists[0].mRow);
  mLists[0].mCursor.show(0.5f);
  mLists[1].mCursor.hide();
}

void ObjSMenuPauseDoukutu::hideCursors() {
  for (SMenuChoiceList& list : mLists) list.mCursor.hide();
}

bool ObjSMenuPauseDoukutu::stepMain(std::uint32_t pressed) {
  SMenuChoiceList& list = mLists[0];
  list.step();
  if (moveRow(list, pressed)) {
    highlight();
    return false;
  }
  if ((pressed & kA) != 0 && list.ready()) {
    if (list.mRow == 0) {
      list.mCursor.hide();
      mRecord->mResult = 5;
      cw::Screen::screenSound.cursor();
      return true;
    }
    if (mChoicesDisabled) {
      cw::Screen::screenSound.decide();
      return false;
    }
    list.mCursor.hide();
    SMenuChoiceList& confirm = mLists[1];
    // The answer is reset to "back" at each opening, and the row is set before highlight() reads
    // it below.
    confirm.mRow = 1;
    confirm.mCursor.setSelectedNow(1);
    confirm.mCursor.show(0.5f);
    mActive = kConfirm;
    closeText(mTexts[0]);
    closeText(mTexts[1]);
    openText(mTexts[2], 0.6f);
    openText(mTexts[3], 0.7f);
    openText(mTexts[4], 0.8f);
    highlight();
    confirm.restartClock();
    // Starts the warning countdown afresh whenever the question is opened; stepConfirm counts it
    // down.
    mWarningClock = kWarningSeconds;
    cw::Screen::screenSound.cursor();
    return false;
  }
  return ObjSMenuBase::updateMain();
}

bool ObjSMenuPauseDoukutu::stepConfirm(std::uint32_t pressed) {
  if (mRecord->mGiveUpWarning != 0 && mWarningClock > 0.0f) {
    mWarningClock -= frameTime();
    // Sounds once, on the frame that crosses zero: with 0.02 s left, a frame of 0.033 s gives
    // -0.013. The outer test then fails until the question is opened again.
    if (mWarningClock < 0.0f) cw::Screen::screenSound.menuTimer();
  }
  SMenuChoiceList& list = mLists[1];
  list.step();
  if (moveRow(list, pressed)) {
    highlight();
    return false;
  }
  if ((pressed & kB) != 0 && list.ready()) {
    backToMain();
    cw::Screen::screenSound.pageChange();
    return false;
  }
  if ((pressed & kA) != 0 && list.ready()) {
    if (list.mRow == 1) {
      backToMain();
      cw::Screen::screenSound.cursor();
      return false;
    }
    mRecord->mResult = 6;
    cw::Screen::screenSound.cursor();
    return true;
  }
  return ObjSMenuBase::updateMain();
}

bool ObjSMenuPauseDoukutu::updateMain() {
  updateScreens();
  if (mChained) return true;
  if (mSlideMode != kResting) {
    if (mLists[0].mCursor.mShown) mLists[0].mCursor.hide();
    return false;
  }
  if (mActive == kMain && !mLists[0].mCursor.mShown) mLists[0].mCursor.show(0.0f);
  const std::uint32_t pressed = triggered();
  return mActive == kConfirm ? stepConfirm(pressed) : stepMain(pressed);
}

void ObjSMenuPauseDoukutu::finishMain() {
  ObjSMenuBase::finishMain();
  hideCursors();
}

void ObjSMenuPauseDoukutu::finishFadeOut() {
  switch (mExitRequest) {
    case kNoExit: {
      const int result = mRecord->mResult;
      if (result == 6) {
        if (mOwner != nullptr) {
          mOwner->endScene(nullptr);
          mOwner->setColorBG(0, 0, 0, 0);
        }
        hideCursors();
      } else if (result == 5) {
        // The owner is started again only if setChildScene succeeds; the result is reported below
        // either way.
        if (mOwner != nullptr && mOwner->setChildScene()) mOwner->startScene(nullptr);
        hideCursors();
      }
      setFinishCode(result);
      break;
    }
    default:
      if (!finishPageExit()) Sys::panic("cwObjSMenuPauseDoukutu", __LINE__, "updateFinish ERR!\n");
      break;
  }
}

void ObjSMenuPauseDoukutu::onCancel() { mRecord->mResult = 5; }

void ObjSMenuPauseDoukutu::goToLeftPage() { changePage(10013, 0); }

void ObjSMenuPauseDoukutu::goToRightPage() { changePage(gControllerPageOn != 0 ? 10027 : 10012, 1); }

void ObjSMenuPauseDoukutu::updateScreens() {
  updateArrows();
  setSizeScale(1.0f, 0.91f);
  // The counters watch mTotalMoney, not its two parts, so the sum is renewed on each update to
  // follow changes in the record.
  mTotalMoney = mRecord->mCaveMoney + mRecord->mMoneyPaid;
  if (mAnims != nullptr) mAnims->update();
  placePage();
}

void ObjSMenuPauseDoukutu::onDraw(Graphics& graphics) {
  if (mPageScreen != nullptr) {
    Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
    ortho.setPort();
    mPageScreen->draw(graphics, ortho);
  }
  drawArrows(graphics);
}

}  // namespace cw::newScreen
