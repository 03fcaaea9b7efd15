// The day-end items page: the rows of today's result list, the poko
// tally and the browsing of a long list.
#include <initializer_list>

#include "Game/ResultTexMgr.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenSound.h"
#include "hd/DayEndResult.h"
#include "hd/ScreenUtil.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "vesper/vx/pixel.h"

namespace hd::Screen {

namespace {
constexpr const char* kFile = "hdDayEndResult";
using vesper::input::kButtonA;

// Signed and unsigned forms of one integer type may alias, so a counter can read the signed member
// in place through this pointer.
const std::uint32_t* source(const std::int32_t* value) { return reinterpret_cast<const std::uint32_t*>(value); }

// The row at `index` of the list (from 0), or null.
Game::Result::TNode* rowAt(const DispDayEndResultItem& item, int index) {
  // Walks the siblings from the first child, so the cost grows with the index. A missing list, a
  // negative index or an index past the end gives null, which callers must expect.
  if (item.mResultList == nullptr || index < 0) return nullptr;
  Game::DNode* n = item.mResultList->mChild;
  for (int i = 0; n != nullptr && i < index; ++i) n = n->mNext;
  return static_cast<Game::Result::TNode*>(n);
}

}  // namespace

void ObjDayEndResultItem::onCreate(QKRArchive* archive) {
  ObjDayEndResultBase::onCreate(archive);
  makePage("result_item.blo", 0x40000, "result_item.bck", "result_item.btk", "result_item.brk",
           "result_item_constellation.blo", "result_item_constellation.bpk");
  if (mPage == nullptr) return;
  m3d = mPage->findByTag(Q2DTag("N_3d"));
  if (m3dAnm.load(archive, "result_item.bck")) m3dAnm.bind(m3d);
  cw::Screen::setCallBackMessage(mPage);
  // Without a record the page stays, but it has no counters and no list. The later methods
  // therefore test mRecord and the counters before using them.
  mRecord = dayEndRecord(this, kFile, __LINE__);
  if (mRecord == nullptr) return;
  DispDayEndResultItem& item = mRecord->mItem;
  // kLongList is decided once here. It later allows browsing and the separate drawing pass for the
  // 3D pane.
  if (setupList(mPage, item.mRowCount)) mPageFlags |= kLongList;
  mAll = mPage->findByTag(Q2DTag("NALL2"));
  const bool repaid = item.mDebtRepaid != 0;
  if (Q2DPane* p = mPage->findByTag(Q2DTag("Nfin_men"))) p->setVisible(!repaid);
  if (Q2DPane* p = mPage->findByTag(Q2DTag("Nco_menu"))) p->setVisible(repaid);
  mTodayPokos = 0;
  // The total starts without today's share: with a total of 5000 and a sum of 1200 it shows 3800,
  // then jumps to 5000 when the tally ends or is skipped.
  mTotalPokos = item.mPokoTotal - item.mPokoSum;
  using cw::Screen::setCallBackCounterByTag;
  // The counter gets the address of mTodayPokos, so tallyStep() just changes the member.
  mTodayCounter = setCallBackCounterByTag(mPage, Q2DTag("Ptokyop1"), source(&mTodayPokos), 9, true, false, archive);
  mTotalCounter = setCallBackCounterByTag(mPage, Q2DTag(repaid ? "Pcomp01" : "Pfin01"), source(&mTotalPokos), 9,
                                          true, false, archive);
  // Two counters serve the whole list, one for even and one for odd rows; drawRows() refills them
  // for each row.
  mRowCounters[0] = setCallBackCounterByTag(mPage, Q2DTag("Pmad00_1"), source(&mRowValue[0]), 9, false, false, archive);
  mRowCounters[1] = setCallBackCounterByTag(mPage, Q2DTag("Pmad01_1"), source(&mRowValue[1]), 9, false, false, archive);
  makeListFades(mPage, Q2DTag("P3d"), m3d, archive);
  for (const char* tag : {"Nsetp02", "Nsetp03", "Nsetp04", "Nsetp05"}) showPane(mPage, tag, false);
  if (mTitleBand != nullptr) {
    if (Q2DPane* p = mTitleBand->findByTag(Q2DTag("Nbtn1"))) p->hide();
  }
  if (item.mShown != 0) {
    // Shown again: the tally is over.
    mState = kIdleState;
    mTodayPokos = item.mPokoSum;
    mTotalPokos = item.mPokoTotal;
    setCounterValue(mTodayCounter, static_cast<std::uint32_t>(mTodayPokos));
    setCounterValue(mTotalCounter, static_cast<std::uint32_t>(mTotalPokos));
    if (mButtonPrompt != nullptr) mButtonPrompt->fadeIn();
    mTop = 0;
    mListOffset = 0.0f;
    if (has(kLongList)) {
      if (mArrowDown != nullptr) mArrowDown->fadeIn();
      if (mTreasureFade != nullptr) mTreasureFade->fadeIn();
    }
    // Without this flag an A press would set kSkip and run skip() again, with its sound, before
    // leaving.
    mPageFlags |= kTallyDone;
  }
  // The mark lives in the record, not in this object, so a page made later from the same record
  // takes the branch above.
  item.mShown = 1;
}

bool ObjDayEndResultItem::updateFadeIn() {
  // The result is kept until after the page update, so the page is also updated on the frame that
  // ends the fade.
  const bool done = ObjDayEndResultBase::updateFadeIn();
  if (mPage != nullptr) mPage->update();
  return done;
}

bool ObjDayEndResultItem::updateFadeOut() {
  const bool done = ObjDayEndResultBase::updateFadeOut();
  if (mPage != nullptr) mPage->update();
  return done;
}

// One call is one frame of the tally. Nothing is counted until scrollStep() reports a whole row
// scrolled; then the row that comes next below the window is added and mTop moves on, until mTop
// reaches mMaxTop.
void ObjDayEndResultItem::tallyStep() {
  if (!scrollStep(false)) return;
  if (mTop == mMaxTop) {
    mState = kTallyEnd;
    return;
  }
  // Looked up before mTop advances: with mTop at 2 this is row 2 + kWindowRows, the first one
  // below the window. A row with mExtra set, or no row, adds nothing and makes no sound, but the
  // list still moves on.
  Game::Result::TNode* row = mRecord != nullptr ? rowAt(mRecord->mItem, mTop + kWindowRows) : nullptr;
  if (row != nullptr && row->mExtra == 0) {
    mTodayPokos += row->mTotal;
    cw::Screen::screenSound.play(6174);
  }
  ++mTop;
}

// Brings the page to the same end as kWaitTotal does, but in one frame: list at its end, both
// numbers final, prompt shown, state idle.
void ObjDayEndResultItem::skip() {
  skipToEnd();
  mState = kIdleState;
  if (mRecord != nullptr) {
    mTodayPokos = mRecord->mItem.mPokoSum;
    mTotalPokos = mRecord->mItem.mPokoTotal;
  }
  if (mTodayCounter != nullptr) mTodayCounter->popAll(1.0f);
  if (mTotalCounter != nullptr) mTotalCounter->popAll(1.0f);
  if (mButtonPrompt != nullptr) mButtonPrompt->fadeIn();
  cw::Screen::screenSound.play(6164);
  // Cleared here because updateMain() calls skip() on every frame that finds the flag set.
  mPageFlags &= ~kSkip;
  mPageFlags |= kTallyDone;
}

bool ObjDayEndResultItem::updateMain() {
  updateAnimations();
  if (mPage != nullptr) mPage->update();
  Controller* pad = getGamePad();
  const std::uint32_t held = pad != nullptr ? pad->mButton.mButton : 0;
  const std::uint32_t pressed = pad != nullptr ? pad->mButton.mTrigger : 0;
  switch (mState) {
    case kIdleState: mState = browse(held, has(kLongList)); break;
    case kScrollUp:
      if (scrollStep(true)) mState = kIdleState;
      break;
    case kScrollDown:
      if (scrollStep(false)) mState = kIdleState;
      break;
    case kTally: tallyStep(); break;
    case kTallyEnd:
      // The wait is counted in the next state: 20 frames bring mWait from 20 to 0, and the frame
      // after that raises the total.
      mWait = 20;
      mState = kWaitTotal;
      break;
    case kWaitTotal:
      if (mWait > 0) {
        --mWait;
        break;
      }
      if (mRecord != nullptr) mTotalPokos = mRecord->mItem.mPokoTotal;
      if (mTotalCounter != nullptr) mTotalCounter->popAll(1.0f);
      if (mButtonPrompt != nullptr) mButtonPrompt->fadeIn();
      cw::Screen::screenSound.play(6164);
      mState = kIdleState;
      mPageFlags |= kTallyDone;
      break;
    default: break;
  }
  // A has two meanings. During the tally it asks for the skip, and the page stays because the
  // state is not idle yet; a later press, with the state idle, leaves the page.
  if ((pressed & kButtonA) != 0) {
    if (!has(kTallyDone)) mPageFlags |= kSkip;
    if (mState == kIdleState) {
      mPageFlags &= ~kLeavingBack;
      goToPage(20004, true);
    }
  }
  // Runs after the switch, so the idle state set by skip() replaces whatever state the tally chose
  // in this frame.
  if (has(kSkip)) skip();
  return false;
}

void ObjDayEndResultItem::updateAnimations() {
  ObjDayEndResultBase::updateAnimations();
  updateClip();
  if (m3d != nullptr) {
    m3dAnm.apply(m3d);
    m3dAnm.advance();
  }
}

// Draws in passes: first the page without rows and 3D pane, then the rows cut to the list window,
// then for a long list the 3D pane outside the tally states. Panes are hidden and shown between
// passes, and the closing loop shows the hidden ones again.
void ObjDayEndResultItem::onDraw(Graphics& graphics) {
  ObjDayEndResultBase::onDraw(graphics);
  if (mPage == nullptr || mRecord == nullptr) return;
  Q2DPane* rowPanes[3] = {m3d, mRows[0], mRows[1]};
  for (Q2DPane* p : rowPanes) {
    if (p != nullptr) p->hide();
  }
  if (mAll != nullptr) mAll->show();
  drawPage(graphics);
  std::uint32_t left = 0, top = 0, width = 0, height = 0;
  // The scissor is global drawing state, so it is saved here and put back after the rows;
  // otherwise whatever is drawn next would be cut to the list window.
  vesper::vx::get_scissor(&left, &top, &width, &height);
  // Negative values are raised to 0 first, since a cast of -3 to unsigned would give 4294967293.
  vesper::vx::set_scissor(left, static_cast<std::uint32_t>(mClipTop < 0 ? 0 : mClipTop), width,
                          static_cast<std::uint32_t>(mClipHeight < 0 ? 0 : mClipHeight));
  if (mAll != nullptr) mAll->hide();
  drawRows(graphics, mRecord->mItem);
  vesper::vx::set_scissor(left, top, width, height);
  if (mAll != nullptr) mAll->show();
  if (has(kLongList) && mState != kTally && mState != kTallyEnd && mState != kWaitTotal && m3d != nullptr) {
    if (mAll != nullptr) mAll->hide();
    m3d->show();
    drawPage(graphics);
    if (mAll != nullptr) mAll->show();
  }
  for (Q2DPane* p : rowPanes) {
    if (p != nullptr) p->show();
  }
}

void ObjDayEndResultItem::drawRows(Graphics& graphics, const DispDayEndResultItem& item) {
  static constexpr const char* kIcons[2] = {"iPicon00", "iPicon01"};
  static constexpr const char* kNames[2] = {"Piname00", "Piname01"};
  // Rows share two sets of panes by parity, so row 3 uses iPicon01, Piname01 and counter 1. Each
  // row must be drawn before the next one of the same parity is filled.
  auto fill = [&](int i, Q2DPane* row, Game::Result::TNode* result) {
    const int parity = i & 1;
    Q2DPane* icon = row->findByTag(Q2DTag(kIcons[parity]));
    Q2DPane* name = row->findByTag(Q2DTag(kNames[parity]));
    cw::Screen::CallBack_CounterRV* counter = mRowCounters[parity];
    // An empty row has to hide its panes, as they may still hold what an earlier row of the same
    // parity put there.
    if (result == nullptr) {
      if (icon != nullptr) icon->hide();
      if (name != nullptr) name->hide();
      if (counter != nullptr) counter->hide();
      return;
    }
    if (icon != nullptr) {
      icon->show();
      // The type is tested first because static_cast does not check that the pane is a picture.
      if (result->mTexture != nullptr && icon->getTypeId() == Q2DPicture::kTypeId) {
        static_cast<Q2DPicture*>(icon)->replaceTexture(result->mTexture->getHeader(), 0);
      }
    }
    if (name != nullptr) {
      name->setVisible(result->mTag != 0);
      name->setUserInfo(result->mTag + 1);
    }
    mRowValue[parity] = result->mTotal;
    if (counter != nullptr) {
      counter->show();
      setCounterValue(counter, static_cast<std::uint32_t>(result->mTotal));
    }
  };
  ResultListWindow::drawRows(item.mResultList, item.mRowCount, fill, [&] { drawPage(graphics); });
}

}  // namespace hd::Screen
