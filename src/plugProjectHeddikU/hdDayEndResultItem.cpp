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
constexpr std::uint32_t kButtonA = 0x100;
constexpr std::uint32_t kHeldUp = 0x8 | 0x8000000;
constexpr std::uint32_t kHeldDown = 0x4 | 0x4000000;

const std::uint32_t* source(const std::int32_t* value) { return reinterpret_cast<const std::uint32_t*>(value); }

// The row at `index` of the list (from 0), or null.
Game::Result::TNode* rowAt(const DispDayEndResultItem& item, int index) {
  if (item.mResultList == nullptr || index < 0) return nullptr;
  Game::DNode* n = item.mResultList->mChild;
  for (int i = 0; n != nullptr && i < index; ++i) n = n->mNext;
  return static_cast<Game::Result::TNode*>(n);
}

void setCounterValue(cw::Screen::CallBack_CounterRV* counter, std::uint32_t value) {
  if (counter == nullptr) return;
  counter->mValue = counter->mPrevious = value;
  counter->layout(false, false);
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
  mRecord = dayEndRecord(this, kFile, __LINE__);
  if (mRecord == nullptr) return;
  DispDayEndResultItem& item = mRecord->mItem;
  if (item.mRowCount > kWindowRows) {
    mPageFlags |= kLongList;
    mMaxTop = item.mRowCount - kWindowRows;
  }
  mRows[0] = mPage->findByTag(Q2DTag("Nsetp00"));
  mRows[1] = mPage->findByTag(Q2DTag("Nsetp01"));
  mAll = mPage->findByTag(Q2DTag("NALL2"));
  mMask = mPage->findByTag(Q2DTag("Nmask"));
  // The templates are siblings: the difference of their top edges in the
  // parent is the one on screen (the screen's own bounds come with a draw).
  if (mRows[0] != nullptr && mRows[1] != nullptr) {
    auto top = [](const Q2DPane* p) { return p->getTranslateY() + p->getLocalBounds().y0; };
    mRowPitch = top(mRows[1]) - top(mRows[0]);
  }
  mListOffset = static_cast<float>(1 - mTop) * mRowPitch;
  const bool repaid = item.mDebtRepaid != 0;
  if (Q2DPane* p = mPage->findByTag(Q2DTag("Nfin_men"))) p->setVisible(!repaid);
  if (Q2DPane* p = mPage->findByTag(Q2DTag("Nco_menu"))) p->setVisible(repaid);
  mTodayPokos = 0;
  mTotalPokos = item.mPokoTotal - item.mPokoSum;
  using cw::Screen::setCallBackCounterByTag;
  mTodayCounter = setCallBackCounterByTag(mPage, Q2DTag("Ptokyop1"), source(&mTodayPokos), 9, true, false, archive);
  mTotalCounter = setCallBackCounterByTag(mPage, Q2DTag(repaid ? "Pcomp01" : "Pfin01"), source(&mTotalPokos), 9,
                                          true, false, archive);
  mRowCounters[0] = setCallBackCounterByTag(mPage, Q2DTag("Pmad00_1"), source(&mRowValue[0]), 9, false, false, archive);
  mRowCounters[1] = setCallBackCounterByTag(mPage, Q2DTag("Pmad01_1"), source(&mRowValue[1]), 9, false, false, archive);
  mTreasure = cw::Screen::setCallBackTreasure3D(archive, mPage, Q2DTag("P3d"));
  mTreasurePlay.init(mTreasure);
  mTreasurePlay.playWhole();
  mArrowDown = makeFadePane(mPage, Q2DTag("Nyame_l"), 16);
  mArrowUp = makeFadePane(mPage, Q2DTag("Nyame_u"), 16);
  mTreasureFade = makeFadePane(mPage, Q2DTag("P3d"), 16);
  if (mTreasureFade != nullptr) mTreasureFade->addPane(m3d);
  for (hdUtilFadePane* fade : {mArrowDown, mArrowUp, mTreasureFade}) {
    if (fade == nullptr) continue;
    fade->fadeOut();
    fade->setAlpha(0);
  }
  for (const char* tag : {"Nsetp02", "Nsetp03", "Nsetp04", "Nsetp05"}) {
    if (Q2DPane* p = mPage->findByTag(Q2DTag(tag))) p->hide();
  }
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
    mPageFlags |= kTallyDone;
  }
  item.mShown = 1;
}

bool ObjDayEndResultItem::updateFadeIn() {
  const bool done = ObjDayEndResultBase::updateFadeIn();
  if (mPage != nullptr) mPage->update();
  return done;
}

bool ObjDayEndResultItem::updateFadeOut() {
  const bool done = ObjDayEndResultBase::updateFadeOut();
  if (mPage != nullptr) mPage->update();
  return done;
}

bool ObjDayEndResultItem::scrollStep(bool up) {
  const float f = static_cast<float>(mStepFrames);
  const float c = static_cast<float>(mStepCount);
  const float top = static_cast<float>(mTop);
  const float from = up ? top + 1.0f : top - 1.0f;
  mListOffset = -(top * mRowPitch * c + (f - c) * from * mRowPitch) / f;
  ++mStepCount;
  cw::Screen::screenSound.play(4122);
  if (mStepCount - 1 != mStepFrames) return false;
  mStepCount = 1;
  return true;
}

void ObjDayEndResultItem::tallyStep() {
  if (!scrollStep(false)) return;
  if (mTop == mMaxTop) {
    mState = kTallyEnd;
    return;
  }
  Game::Result::TNode* row = mRecord != nullptr ? rowAt(mRecord->mItem, mTop + kWindowRows) : nullptr;
  if (row != nullptr && row->mExtra == 0) {
    mTodayPokos += row->mTotal;
    cw::Screen::screenSound.play(6174);
  }
  ++mTop;
}

void ObjDayEndResultItem::browse(std::uint32_t held) {
  if (!has(kLongList)) {
    for (hdUtilFadePane* fade : {mArrowDown, mArrowUp, mTreasureFade}) {
      if (fade != nullptr) fade->fadeOut();
    }
    return;
  }
  hdUtilFadePane* up = mArrowUp;
  hdUtilFadePane* down = mArrowDown;
  if (mTop == 0) {
    if (up != nullptr) up->fadeOut();
    if (down != nullptr) down->fadeIn();
    mTreasurePlay.playFirstHalf();
  } else if (mTop == mMaxTop) {
    if (up != nullptr) up->fadeIn();
    if (down != nullptr) down->fadeOut();
    mTreasurePlay.playSecondHalf();
  } else {
    if (up != nullptr) up->fadeIn();
    if (down != nullptr) down->fadeIn();
    mTreasurePlay.playWhole();
  }
  if (mTreasureFade != nullptr) mTreasureFade->fadeIn();
  if ((held & kHeldUp) != 0 && mTop > 0) {
    --mTop;
    if (mRepeatUp != 0) {
      mStepFrames = 3;
    } else {
      mRepeatUp = 1;
    }
    mRepeatDown = 0;
    mState = kScrollUp;
    if (scrollStep(true)) mState = kIdleState;
  } else if ((held & kHeldDown) != 0 && mTop != mMaxTop) {
    ++mTop;
    if (mRepeatDown != 0) {
      mStepFrames = 3;
    } else {
      mRepeatDown = 1;
    }
    mRepeatUp = 0;
    mState = kScrollDown;
    if (scrollStep(false)) mState = kIdleState;
  } else {
    mRepeatUp = mRepeatDown = 0;
    mStepFrames = 8;
  }
}

void ObjDayEndResultItem::skip() {
  mTop = mMaxTop;
  mListOffset = -static_cast<float>(mMaxTop) * mRowPitch;
  mStepCount = 0;
  mState = kIdleState;
  if (mRecord != nullptr) {
    mTodayPokos = mRecord->mItem.mPokoSum;
    mTotalPokos = mRecord->mItem.mPokoTotal;
  }
  if (mTodayCounter != nullptr) mTodayCounter->popAll(1.0f);
  if (mTotalCounter != nullptr) mTotalCounter->popAll(1.0f);
  if (mButtonPrompt != nullptr) mButtonPrompt->fadeIn();
  cw::Screen::screenSound.play(6164);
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
    case kIdleState: browse(held); break;
    case kScrollUp:
      if (scrollStep(true)) mState = kIdleState;
      break;
    case kScrollDown:
      if (scrollStep(false)) mState = kIdleState;
      break;
    case kTally: tallyStep(); break;
    case kTallyEnd:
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
  if ((pressed & kButtonA) != 0) {
    if (!has(kTallyDone)) mPageFlags |= kSkip;
    if (mState == kIdleState) {
      mPageFlags &= ~kLeavingBack;
      goToPage(20004, true);
    }
  }
  if (has(kSkip)) skip();
  return false;
}

void ObjDayEndResultItem::updateAnimations() {
  ObjDayEndResultBase::updateAnimations();
  if (mMask != nullptr) {
    const float top = mMask->getGlobalCorner(0).y;
    mClipTop = static_cast<int>(top + 0.5f);
    mClipHeight = static_cast<int>(mMask->getGlobalCorner(3).y - top);
  }
  if (m3d != nullptr) {
    m3dAnm.apply(m3d);
    m3dAnm.advance();
  }
}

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
  vesper::vx::get_scissor(&left, &top, &width, &height);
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
  if (mRows[0] == nullptr || mRows[1] == nullptr) return;
  static constexpr const char* kIcons[2] = {"iPicon00", "iPicon01"};
  static constexpr const char* kNames[2] = {"Piname00", "Piname01"};
  const float start = mListOffset - 2.0f * mRowPitch;
  const float placed[2] = {mRows[0]->getTranslateY(), mRows[1]->getTranslateY()};
  for (Q2DPane* row : mRows) row->moveBy(0.0f, start);
  const int rows = item.mRowCount > kWindowRows ? item.mRowCount : kWindowRows;
  Game::DNode* node = item.mResultList != nullptr ? item.mResultList->mChild : nullptr;
  for (int i = 0; i < rows; ++i) {
    const int parity = i & 1;
    Q2DPane* row = mRows[parity];
    row->moveBy(0.0f, 2.0f * mRowPitch);
    auto* result = static_cast<Game::Result::TNode*>(node);
    if (node != nullptr) node = node->mNext;
    const float y = static_cast<float>(i) * mRowPitch + mListOffset;
    if (y < -mRowPitch || y > static_cast<float>(mClipHeight)) continue;
    mRows[parity ^ 1]->hide();
    row->show();
    Q2DPane* icon = row->findByTag(Q2DTag(kIcons[parity]));
    Q2DPane* name = row->findByTag(Q2DTag(kNames[parity]));
    cw::Screen::CallBack_CounterRV* counter = mRowCounters[parity];
    if (result != nullptr && i < item.mRowCount) {
      if (icon != nullptr) {
        icon->show();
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
    } else {
      if (icon != nullptr) icon->hide();
      if (name != nullptr) name->hide();
      if (counter != nullptr) counter->hide();
    }
    drawPage(graphics);
  }
  for (int k = 0; k < 2; ++k) mRows[k]->moveTo(mRows[k]->getTranslateX(), placed[k]);
}

}  // namespace hd::Screen
