// The treasure book: its layouts and counters, the series pass and the
// series tints, value and weight, the steps of the compact list, and the
// celebration of completed series with its text and smoke.
#include <algorithm>
#include <cstdio>

#include "Delvane/zukan2D.h"
#include "Game/PelletList.h"
#include "Game/PlayData.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/DispMembers.h"
#include "efx2d/T2DEffects.h"
#include "hd/ScreenUtil.h"
#include "qstl/runtime/widescreen.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "zukanPanes.h"

namespace Delvane {

namespace {

using zukan::kFile;
using zukan::required;
using zukan::commonFlags;

const std::int16_t kPage1Frame[4] = {165, 0, 0, 255};
const std::int16_t kPage1Icon0[4] = {255, 40, 40, 0};
const std::int16_t kPage1Icon1[4] = {255, 200, 200, 255};
const std::int16_t kPage2Frame[4] = {120, 120, 120, 255};
const std::int16_t kPage2SlotIcon0[4] = {255, 255, 0, 0};
const std::int16_t kPage2Icon1[4] = {255, 200, 200, 255};

// Shade 0 and 1: black and white colours of the series tints (RGBA).
constexpr std::uint32_t kShadeBlack[2] = {0xE6E60000, 0x0080FF00};
constexpr std::uint32_t kShadeWhite[2] = {0x005F00FF, 0x0000FF00};

TNumberMsgId* msgIds3(const char* base, const char* ones, const char* tens, const char* hundreds) {
  const std::uint64_t digits[3] = {Q2DTag(ones), Q2DTag(tens), Q2DTag(hundreds)};
  return new (4) TNumberMsgId(digits, Q2DTag(base), 3);
}

bool hasPelletLists() { return Game::PelletList::Mgr::sInstance != nullptr; }

}  // namespace

TItemZukan::TItemZukan() : TZukanBase("ItemZukan") {}

TItemZukan::~TItemZukan() {
  delete mCelebrationColour;
  delete mSeriesMsgIds;
}

cw::Screen::DispMemberBase* TItemZukan::getDispMemberRecord() { return getDispMember(); }

// Gives the raw memory byte of a dictionary entry. Missing play data, missing pellet lists, an
// entry outside 0 to mTotal - 1, an unknown kind and an index beyond the kind's counter yield 0,
// which reads like an entry with no flags set. Since mTotal bounds the check, onCreate has to set
// it before this gives useful answers.
std::uint8_t TItemZukan::memoryOf(int entry) const {
  if (Game::playData == nullptr || !hasPelletLists() || entry < 0 || entry >= mTotal) return 0;
  const int kind = Game::PelletList::getKindByDictionaryNo(entry);
  Game::PelletConfig* config = kind >= 0 ? Game::PelletList::getConfigByDictionaryNo(entry) : nullptr;
  Game::KindCounter* counter = Game::playData->mFirstMemory.counterOf(kind);
  if (config == nullptr || counter == nullptr || config->mIndex < 0 || config->mIndex >= counter->mCount) return 0;
  return counter->at(config->mIndex);
}

// Without play data, every non-negative entry counts as having an icon, so the list can still be
// filled when no save state is loaded.
bool TItemZukan::hasEntryIcon(int entry) {
  if (entry < 0) return false;
  if (Game::playData == nullptr) return true;
  return isGot(entry);
}

// Turns a dictionary number into the index by which the three message tables below are read. The
// result is -1 for a negative entry or without pellet lists, and the message getters turn that
// into id 0.
int TItemZukan::getObjectId(int entry) {
  if (entry < 0 || !hasPelletLists()) return -1;
  return Game::PelletList::getDictionaryIndex(entry);
}

std::uint64_t TItemZukan::getEntryMsgId(int entry) {
  const int index = getObjectId(entry);
  return mNameMsgIds != nullptr && index >= 0 ? mNameMsgIds->getMsgId(index) : 0;
}

std::uint64_t TItemZukan::getFirstPageMsgId(int entry) {
  const int index = getObjectId(entry);
  return mPage1MsgIds != nullptr && index >= 0 ? mPage1MsgIds->getMsgId(index) : 0;
}

std::uint64_t TItemZukan::getSecondPageMsgId(int entry) {
  const int index = getObjectId(entry);
  return mPage2MsgIds != nullptr && index >= 0 ? mPage2MsgIds->getMsgId(index) : 0;
}

// In the compact list, index is a position in mEntries unless byEntry says it is already a
// dictionary number. The full list uses the same number for both, so it needs no translation.
bool TItemZukan::isNewEntry(int index, bool byEntry) {
  if (Game::playData == nullptr || index < 0) return false;
  if (!byEntry && mCompactList) {
    if (index >= mEntryCount) return false;
    index = mEntries[index];
  }
  // New means bit 1 is set and bit 2 is clear. A memory byte of 3 gives 3 & 6 = 2 and counts as
  // new; 7 gives 6 and does not.
  return (memoryOf(index) & 6) == 2;
}

// The shade is -1 for a series out of range and for one that never had a shade assigned. Callers
// compare with 1, so -1 is treated like shade 0.
int TItemZukan::getCellShade(int series) { return series >= 0 && series < kSeries ? mSeriesShade[series] : -1; }

// While celebrating, the answer follows the window state instead of the entry under the cursor.
// Otherwise the second page is available once the whole series of the current entry is complete.
bool TItemZukan::hasSecondPage() {
  if (mCelebrating) return isWindowOpen();
  const int series = seriesOf(currentEntry());
  return series >= 0 && mSeriesComplete[series] != 0;
}

void TItemZukan::showFirstPage() {
  if (mWindow == nullptr) return;
  // Undoes the 480 offset that showSecondPage sets during a celebration.
  mWindow->mIconOffsetX = 0.0f;
  playScreenSe(6198, kFile, __LINE__);
  mWindow->setFrameColour(kPage1Frame);
  mWindow->showIcon(mIconSlot);
  mWindow->setIconColours(kPage1Icon0, kPage1Icon1);
}

void TItemZukan::showSecondPage() {
  if (mWindow == nullptr) return;
  mWindow->mIconOffsetX = mCelebrating ? 480.0f : 0.0f;
  playScreenSe(6200, kFile, __LINE__);
  mWindow->setFrameColour(kPage2Frame);
  // The window has two icon slots, and mIconSlot is the one used by the first page. The second
  // page takes the other: slot 0 gives 1 and slot 1 gives 0.
  mWindow->showIcon(1 - mIconSlot);
  mWindow->setIconColours(mIconSlot == 1 ? kPage2SlotIcon0 : kPage1Icon0, kPage2Icon1);
}

bool TItemZukan::canMoveRight() {
  const int c = currentEntry();
  if (c < 0) return false;
  int last = mTotal;
  if (mCompactList) {
    if (mEntryCount == 0) return false;
    last = mEntries[mEntryCount - 1];
  }
  return c != last && last >= c + sCursorColumn;
}

bool TItemZukan::isEndWindowOpen() {
  // The cast is unchecked, so whatever is set as mOwner must be a TZukanScene or null.
  auto* scene = static_cast<TZukanScene*>(mOwner);
  return scene != nullptr && scene->isEndWindowOpen();
}

void TItemZukan::openEndWindow() {
  mOverlayAlpha = 0;
  auto* scene = static_cast<TZukanScene*>(mOwner);
  if (scene != nullptr && scene->getEndWindow() != nullptr) scene->getEndWindow()->start(nullptr);
}

// Looks up value and weight of the entry under the cursor and stores them in mCounterValues, whose
// addresses the two counters received in onCreate. An entry not yet got keeps both values at 0 and
// its counters blank.
void TItemZukan::updateEntryCounters() {
  const int c = currentEntry();
  if (c < 0) {
    mEntryKnown = false;
    for (TScaleUpCounter* counter : {mPriceCounter, mWeightCounter}) {
      if (counter != nullptr) counter->setBlank(true);
    }
    return;
  }
  const bool got = isGot(c);
  int value = 0, weight = 0;
  if (got && hasPelletLists()) {
    if (Game::PelletConfig* config = Game::PelletList::getConfigByDictionaryNo(c)) {
      value = config->mParms.mMoney.mData;
      weight = config->mParms.mMin.mData;
    }
  }
  // A stored weight of 128 is replaced by 1000 for display. This has to come before the range
  // check so that the substituted number is checked too.
  if (weight == 128) weight = 1000;
  // The value counter has four digits, so 9999 is the largest number it can hold. The clamp after
  // the panic call keeps the stored value in range if that call returns.
  if (value > 9999) {
    Sys::panic(kFile, 4726, "price (%d) = %d\n", c, value);
    value = 9999;
  }
  if (weight > 9999) {
    Sys::panic(kFile, 4728, "weight (%d) = %d\n", c, weight);
    weight = 9999;
  }
  // The slots are unsigned, so a negative number must be raised to 0 first; -1 would otherwise
  // become 4294967295.
  mCounterValues[0] = static_cast<std::uint32_t>(std::max(value, 0));
  mCounterValues[1] = static_cast<std::uint32_t>(std::max(weight, 0));
  mEntryKnown = got;
  for (TScaleUpCounter* counter : {mPriceCounter, mWeightCounter}) {
    if (counter == nullptr) continue;
    counter->show();
    counter->setBlank(!got);
  }
  for (TScaleUpCounter* counter : {mEntryNoCounter, mPriceCounter, mWeightCounter}) {
    if (counter != nullptr) counter->requestScaleUp(false);
  }
}

// In the compact list, index is the position of the first cell of a row and moves by three,
// wrapping at both ends. The full list leaves the step to the base class.
void TItemZukan::stepEntryIndex(int& index, bool forward) {
  if (!mCompactList) {
    TScrollList::stepEntryIndex(index, forward);
    return;
  }
  if (forward) {
    index += 3;
    if (index >= mEntryCount) index = 0;
    return;
  }
  index -= 3;
  if (index < 0) {
    // Wrapping backwards lands on the start of the last row, which may be partly filled. With 7
    // entries rest is 1 and index becomes 6; with 6 entries rest is 3 and index becomes 3; with 2
    // entries it becomes 0.
    const int rest = mEntryCount < 3 ? mEntryCount : (mEntryCount % 3 == 0 ? 3 : mEntryCount % 3);
    index = mEntryCount - rest;
  }
}

void TItemZukan::tint(TScrollCell* cell) {
  // The type id is compared before the cast below, because the black and white colours can be set
  // on a Q2DPicture but not on a general pane.
  if (cell == nullptr || cell->mSeriesPane == nullptr || cell->mSeriesPane->getTypeId() != Q2DPicture::kTypeId) return;
  const int shade = getCellShade(cell->mSeries) == 1 ? 1 : 0;
  auto* picture = static_cast<Q2DPicture*>(cell->mSeriesPane);
  picture->setBlackColor(kShadeBlack[shade]);
  picture->setWhiteColor(kShadeWhite[shade]);
}

void TItemZukan::tintRow(TScrollRow* r) {
  for (int k = 0; r != nullptr && r->mCells != nullptr && k < r->mCellCount; ++k) tint(r->mCells[k]);
}

// The base class fills the cells first, since the shading below reads their mSeries and
// mIndexPlusOne. Shades assigned in onCreate alternate along the list, but with an odd series
// count the first and last get the same one: three series get 0, 1, 0. In a wrapping list these
// two meet at the seam, so shades are corrected as rows come in.
void TItemZukan::onRowFilled(int index, int position, bool forward) {
  TZukanBase::onRowFilled(index, position, forward);
  TScrollRow* r = row(index);
  if (r == nullptr || r->mCells == nullptr) return;
  if (mListWraps && mSeriesCount % 2 == 1 && r->mCellCount >= 3) {
    TScrollRow* neighbour = row(forward ? ringPrevious(index) : ringNext(index));
    int reference = -1;
    if (neighbour != nullptr && neighbour != r && neighbour->mCells != nullptr) {
      if (forward) {
        // Rolling forward, the cell touching the new row is the last used one of the previous row,
        // so the search runs from the end and skips unused cells. Rolling backward, it is the
        // first cell of the next row.
        for (int k = neighbour->mCellCount - 1; k >= 0; --k) {
          if (neighbour->mCells[k]->mIndexPlusOne > 0) {
            reference = neighbour->mCells[k]->mSeries;
            break;
          }
        }
      } else if (neighbour->mCells[0]->mIndexPlusOne > 0) {
        reference = neighbour->mCells[0]->mSeries;
      }
    }
    if (reference >= 0 && reference < kSeries) {
      // The row's series alternate with the neighbour's across the seam.
      bool changed = false;
      int previous = reference;
      // Walks away from the neighbour: left to right when rolling forward, right to left
      // otherwise. The fixed count of three is covered by the mCellCount check above.
      for (int n = 0; n < 3; ++n) {
        TScrollCell* cell = r->mCells[forward ? n : 2 - n];
        if (cell->mIndexPlusOne <= 0) continue;
        const int series = cell->mSeries;
        if (series != previous && series >= 0 && series < kSeries) {
          // Where the series changes, the new one takes the opposite shade of the one before it.
          // If the reference has shade 0 and the next series also had 0, the latter becomes 1 and
          // changed is set.
          const int shade = 1 - mSeriesShade[previous];
          if (mSeriesShade[series] != shade) changed = true;
          mSeriesShade[series] = shade;
        }
        previous = series;
      }
      // Shades belong to the series, not to the row, so other rows may show cells of a series that
      // has just switched. All rows are tinted again in that case.
      if (changed) {
        for (int i = 0; i < mRowCount; ++i) tintRow(mRows[i]);
        return;
      }
    }
  }
  tintRow(r);
}

void TItemZukan::updateListEffects() {
  TZukanBase::updateListEffects();
  const float a = mNewIconColour != nullptr ? std::min(1.0f, static_cast<float>(mNewIconColour->mColour.a) / 255.0f)
                                            : 0.0f;
  for (int i = 0; i < mRowCount && mRows != nullptr; ++i) {
    TScrollRow* r = mRows[i];
    for (int k = 0; r->mCells != nullptr && k < r->mCellCount; ++k) {
      TScrollCell* cell = r->mCells[k];
      if (cell->mSeriesPane == nullptr) continue;
      const int series = cell->mSeries;
      float alpha = 153.0f;
      // Complete series keep a steady 153, which is 60 percent of 255. The others pulse with the
      // alpha of the new-icon colour, shade 1 in the opposite phase so that neighbours stay
      // distinguishable, and never below a tenth. With a = 0.25, shade 1 gets 114 and the rest get
      // 38.
      if (series < 0 || series >= kSeries || mSeriesComplete[series] == 0) {
        alpha = getCellShade(series) == 1 ? 153.0f * std::max(0.1f, 1.0f - a) : 153.0f * std::max(0.1f, a);
      }
      cell->mSeriesPane->setAlpha(static_cast<std::uint8_t>(alpha));
    }
  }
  if (!mCelebrating) return;
  // The second-page hint stays hidden until the smoke starts, then shows fully. If another series
  // follows, step 1 fades it out again by 0.1 per call.
  if (mCelebrationStep == 1) {
    mCelebrationAlpha = std::max(0.0f, mCelebrationAlpha - 0.1f);
  } else {
    mCelebrationAlpha = mSmokeFrames > 0 ? 1.0f : 0.0f;
  }
  mHintSecondAlpha = mCelebrationAlpha;
  if (mHintSecondPage != nullptr) mHintSecondPage->setAlpha(static_cast<std::uint8_t>(mCelebrationAlpha * 255.0f));
}

// Runs one step of the celebration per call. Step 0 picks a series, step 1 scrolls to its last
// entry and opens the text window, step 3 handles input while the text is shown, and step 4 waits
// for the window to close and makes the smoke. There is no step 2. The steps return early to wait,
// so nothing here blocks.
void TItemZukan::celebrate() {
  if (mCelebrationColour != nullptr) mCelebrationColour->update();
  switch (mCelebrationStep) {
    case 0:
      // Series without a celebration are skipped one per call. Running past the last one ends the
      // celebration, which also keeps mCelebratedSeries from being used as an index beyond kSeries
      // - 1.
      if (mSeriesCelebrate[mCelebratedSeries] == 0) {
        if (++mCelebratedSeries >= kSeries) mCelebrating = false;
        return;
      }
      mSmokeFrames = 0;
      mCelebrationStep = 1;
      // kSeriesStart[k + 1] is where the next series begins, so one less is the last entry of this
      // one. The table therefore needs a closing bound after the last series.
      mCelebrationTarget = kSeriesStart[mCelebratedSeries + 1] - 1;
      if (mCompactList) {
        int at = 0;
        for (int p = 0; p < mEntryCount; ++p) {
          if (mEntries[p] == mCelebrationTarget) at = p;
        }
        // The cursor column follows from the position in the visible list, not from the dictionary
        // number. Entry 17 at compact position 10 sits in column 1, while in the full list it sits
        // in column 17 % 3 = 2.
        sCursorColumn = at % 3;
      } else {
        sCursorColumn = mCelebrationTarget % 3;
      }
      return;
    case 1:
      // The motion is requested again on each call until the cursor rests on the target; the text
      // may not open before that.
      if (currentEntry() != mCelebrationTarget) {
        if (mMotion != nullptr) mMotion->startTowardNext();
        return;
      }
      if (mWindow != nullptr && mWindow->mState == TZukanWindow::kClosed) {
        if (mWindowTextPane != nullptr && mSeriesMsgIds != nullptr) {
          mWindowTextPane->setUserInfo(mSeriesMsgIds->getMsgId(mCelebratedSeries));
        }
        mOverlayAlpha = 0;
        mWindow->open();
        // Called while mCelebrating is still set, so the second page gets its 480 icon offset.
        showSecondPage();
        mCelebrationStep = 3;
      }
      return;
    case 3: {
      Controller* pad = getGamePad();
      const std::uint32_t pressed = pad != nullptr ? pad->mButton.mTrigger : 0;
      if ((pressed & (kButtonA | kButtonB)) != 0) {
        // Step 4 takes 0 as the sign that the smoke has not been made yet.
        mSmokeFrames = 0;
        mCelebrationStep = 4;
        playScreenSe(kSoundClose, kFile, __LINE__);
        if (mWindow != nullptr) mWindow->close();
      } else if (pad != nullptr && mWindow != nullptr && (pad->mMainStick.mY >= 0.5f || pad->mMainStick.mY <= -0.5f)) {
        const float d = pad->mMainStick.mY > 0.0f ? 1.0f : -1.0f;
        mWindow->scrollText(d);
        const float r = mWindow->scrollRemainder();
        // A remainder strictly between 0 and 1 means the text can still move, so the sound plays
        // and the arrow points along the stick. At exactly 0 or 1 the arrow is cleared.
        if (r != 0.0f && r != 1.0f) {
          playScreenSe(kSoundTextScroll, kFile, __LINE__);
          mWindow->setScrollArrow(d);
        } else {
          mWindow->setScrollArrow(0.0f);
        }
      }
      return;
    }
    case 4:
      if (mWindow != nullptr && mWindow->mState != TZukanWindow::kClosed) return;
      // Five puffs are made once, on the first call after the window has closed. They lie 30 units
      // apart, from 0 to 120 right of the hint's corner, and two pane heights above it.
      if (mSmokeFrames == 0) {
        playScreenSe(6271, kFile, __LINE__);
        if (mHintSecondPage != nullptr) {
          const Q2DPoint3 at = mHintSecondPage->getGlobalCorner(0);
          const float h = mHintSecondPage->getHeight();
          for (int k = 0; k < 5; ++k) {
            efx2d::Arg arg(at.x + 30.0f * static_cast<float>(k), at.y - 2.0f * h);
            efx2d::T2DChangesmoke smoke;
            smoke.create(&arg);
            ++mSmokes;
          }
        }
      }
      // Step 4 lasts 31 calls once the window is closed, which gives the smoke time to play. Then
      // either the next series is tried from step 0, or the celebration ends with the hint fully
      // visible.
      if (++mSmokeFrames > 30) {
        if (mCelebratedSeries >= kSeries - 1) {
          mCelebrating = false;
          mHintSecondAlpha = 1.0f;
        } else {
          ++mCelebratedSeries;
          mCelebrationStep = 0;
        }
      }
      return;
    default: return;
  }
}

// The celebration waits for the fade-in and runs ahead of the base update, so the base class works
// with the step and cursor column just chosen.
bool TItemZukan::updateMain() {
  if (mCelebrating && mFadeInDone) celebrate();
  return TZukanBase::updateMain();
}

void TItemZukan::drawOverlay(Graphics& graphics) {
  Q2DGrafContext& graph = graphics.mPerspGraph;
  const std::uint8_t b = static_cast<std::uint8_t>(std::clamp(mCelebrationAlpha * 255.0f, 0.0f, 255.0f));
  T2DScreen::Mgr* main = mMainScreen != nullptr ? mMainScreen->mScreen : nullptr;
  // Draws a pane a second time with a temporary alpha and offset, then restores both. The same
  // panes belong to the normal screens, so a value left behind would show up in their next
  // ordinary draw.
  auto redraw = [&](Q2DPane* pane, std::uint8_t alpha, float dx, float dy) {
    if (pane == nullptr) return;
    const std::uint8_t own = pane->getAlpha();
    pane->setAlpha(alpha);
    pane->moveBy(dx, dy);
    pane->draw(0.0f, 0.0f, &graph, false, true);
    pane->moveBy(-dx, -dy);
    pane->setAlpha(own);
  };
  for (const char* tag : {"Pzbtn3", "Pzbtn2"}) redraw(main != nullptr ? main->findByTag(Q2DTag(tag)) : nullptr, b, 0, 0);
  redraw(mTitlePane, b, 0, 0);
  if (mTitleMsg != nullptr) mTitleMsg->draw(graphics, graph);
  auto clip = [&]() {
    graph.setPort();
    // mListClip holds left, top, right and bottom. Left and top are raised to 0 before the size is
    // taken, so the right edge stays put: left -10 and right 300 give a width of 300, not 310. An
    // inverted rectangle gives size 0.
    const int left = std::max(static_cast<int>(mListClip[0]), 0), top = std::max(static_cast<int>(mListClip[1]), 0);
    qstl::widescreen::adjust_scissor(static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                                     static_cast<std::uint32_t>(std::max(static_cast<int>(mListClip[2]) - left, 0)),
                                     static_cast<std::uint32_t>(std::max(static_cast<int>(mListClip[3]) - top, 0)));
  };
  auto unclip = [&]() {
    graph.setPort();
    qstl::widescreen::adjust_scissor(0, 0, 640, 480);
  };
  clip();
  const std::uint8_t overlay = static_cast<std::uint8_t>(std::clamp(mOverlayAlpha, 0, 255));
  for (int i = 0; i < mRowCount && mRows != nullptr; ++i) {
    TScrollRow* r = mRows[i];
    for (int k = 0; r->mCells != nullptr && k < r->mCellCount; ++k) {
      TScrollCell* cell = r->mCells[k];
      // Brightens just the visible, used cells of the series being celebrated.
      if (cell->mSeries != mCelebratedSeries || cell->mIndexPlusOne <= 0 || cell->mFrame == nullptr ||
          !cell->mFrame->isVisible()) {
        continue;
      }
      // At full overlay 255 * 0.6 gives 153, the same alpha a complete series has in
      // updateListEffects.
      redraw(cell->mSeriesPane, static_cast<std::uint8_t>(overlay * 0.6f), 8.0f, 2.5f);
      redraw(cell->mFrame, overlay, 0, 0);
      redraw(cell->mIcon, overlay, 0, 0);
    }
  }
  if (mCelebrationStep == 3 && mNewPane != nullptr && mNewIconScreen != nullptr) {
    clip();
    // One marker pane serves all cells: it is moved to a cell, its screen is drawn, and it goes on
    // to the next. Afterwards it is parked off the left edge and gets its usual message id back,
    // because the ordinary list uses the same pane.
    mNewPane->setUserInfo(Q2DTag("9001_00"));
    if (mCelebrationColour != nullptr) setMarkerColour(mCelebrationColour->mColour);
    for (int i = 0; i < mRowCount && mRows != nullptr; ++i) {
      TScrollRow* r = mRows[i];
      if (!r->mPane->isVisible()) continue;
      for (int k = 0; r->mCells != nullptr && k < r->mCellCount; ++k) {
        TScrollCell* cell = r->mCells[k];
        if (cell->mSeries != mCelebratedSeries || cell->mIndexPlusOne <= 0 || cell->mFrame == nullptr) continue;
        const Q2DPoint3 at = cell->mFrame->getGlobalCorner(0);
        mNewPane->moveTo(at.x, at.y - 12.5f);
        mNewIconScreen->draw(graphics, graph);
      }
    }
    mNewPane->moveTo(-300.0f, 0.0f);
    mNewPane->setUserInfo(Q2DTag("9000_00"));
  }
  // The window is not part of the list, so the list's scissor has to be lifted before it is drawn.
  unclip();
  if (mWindow != nullptr) mWindow->draw(graphics, graph);
}

// Builds the book in a fixed order: record and entry count, the compact list, the series state,
// then screens, counters and rows. Several failures return early and leave later members unset,
// which is why the other methods check their pointers before use.
void TItemZukan::onCreate(QKRArchive* archive) {
  mArchive = archive;
  mMaxSpeed = 10.0f;
  mDecay = 0.99f;
  mAccel = 1.1f;
  mNearFactor = 1.25f;
  mInitSpeed = 2.0f;
  for (std::int32_t& shade : mSeriesShade) shade = -1;
  mCelebrationColour = new hd::Screen::hdUtilColorAnm(nullptr, Q2DTag("dummy"), 3, 50);
  if (mCelebrationColour != nullptr && mCelebrationColour->mColours != nullptr) {
    mCelebrationColour->mColours[0] = hd::Screen::Rgba{0, 95, 0, 255};
    mCelebrationColour->mColours[1] = hd::Screen::Rgba{230, 230, 0, 0};
    mCelebrationColour->mColours[2] = hd::Screen::Rgba{0, 95, 0, 255};
    mCelebrationColour->mEnabled = 1;
  }
  mRecord = zukanMemberOf(getDispMember(), DispMemberZukanItem::kMember, 4174);
  if (mRecord == nullptr) return;
  mEndWindowRecord = new (4) cw::Screen::DispMemberWorldMapInfoWin0();
  if (mEndWindowRecord != nullptr) {
    mEndWindowRecord->mAnswer = 0;
    mEndWindowRecord->mMessageId1 = Q2DTag("4710_00");
    mEndWindowRecord->mMessageId2 = Q2DTag("4711_00");
    mEndWindowRecord->mValue = 180;
    mEndWindowRecord->mInitialCursor = 0;
    mRecord->mEndWindowMember = mEndWindowRecord;
    mRecord->addSubMember(mEndWindowRecord);
  }
  mTotal = hasPelletLists() ? Game::PelletList::getDictionaryNum() : 0;
  // Bit 0 of the common flags forces the full list. It is tested before mEntries is allocated, so
  // no compact table is built in that case.
  if ((commonFlags() & 1) != 0) mCompactList = false;
  mCellPictures = true;
  if (mCompactList) {
    mEntries = static_cast<std::int32_t*>(
        QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(std::int32_t) * static_cast<std::size_t>(std::max(mTotal, 1))),
                       4, nullptr));
    if (mEntries == nullptr) return;
    for (int e = 0; e < mTotal; ++e) {
      // Entries are appended in dictionary order, so mEntries is ascending and its last element is
      // the highest entry got.
      if (isGot(e)) mEntries[mEntryCount++] = e;
    }
    if (mEntryCount == 0) mListWraps = false;
    // The list wraps only if it needs more than mRowCount - 1 rows. With 5 rows, 12 entries or
    // fewer stay unwrapped, so the same entry does not appear in two rows at once.
    if (mEntryCount <= 3 * mRowCount - 3) mListWraps = false;
  }
  const std::uint64_t names[3] = {Q2DTag("0101_00"), Q2DTag("0110_00"), Q2DTag("0200_00")};
  mNameMsgIds = new (4) TNumberMsgId(names, Q2DTag("0100_00"), 3);
  mPage1MsgIds = msgIds3("0400_00", "0401_00", "0410_00", "0500_00");
  mPage2MsgIds = msgIds3("0700_00", "0701_00", "0710_00", "0800_00");
  const std::uint64_t series[2] = {Q2DTag("1431_00"), Q2DTag("1440_00")};
  mSeriesMsgIds = new (4) TNumberMsgId(series, Q2DTag("1430_00"), 2);

  // The series: complete ones, the ones to celebrate, alternating shades.
  const bool remembered = mRecord->mRememberedEntry != nullptr && *mRecord->mRememberedEntry >= 0;
  int shade = 0;
  for (int k = 0; k < kSeries; ++k) {
    bool complete = true, fresh = false, any = false;
    for (int e = kSeriesStart[k]; e < kSeriesStart[k + 1]; ++e) {
      // An entry at or beyond mTotal counts as not got, so a series reaching past the dictionary
      // can't be complete.
      const bool got = e < mTotal && isGot(e);
      complete = complete && got;
      fresh = fresh || (got && isNewEntry(e, true));
      any = any || got;
    }
    mSeriesComplete[k] = complete ? 1 : 0;
    // A complete series is celebrated while at least one of its entries is still new. Opening the
    // book with a remembered entry suppresses this; the series is still marked complete.
    if (complete && fresh && !remembered) {
      mSeriesCelebrate[k] = 1;
      mCelebrating = true;
    }
    // Shades alternate among series with at least one entry got. If series 0, 2 and 3 have some
    // and series 1 has none, they get 0, 1 and 0, and series 1 stays at -1.
    if (any) {
      ++mSeriesCount;
      mSeriesShade[k] = shade;
      shade = 1 - shade;
    }
  }
  mCaptainIcon = archive != nullptr ? archive->loadByPath("/timg/brask_icon.bti") : nullptr;
  if (mCaptainIcon == nullptr) {
    Sys::panic(kFile, 4363, "T2Assert");
    return;
  }

  mListScreen = new (4) TListScreen(archive, 0);
  mListScreen->create("new_otakarazukan_list.blo", 0x20000);
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  // From here on, allocations go to the record's heap if it has one. Each later exit must go
  // through finish(), or the caller would be left with the wrong current heap.
  if (mRecord->mHeap != nullptr) QKRHeap::makeCurrent(mRecord->mHeap);
  auto finish = [&]() { QKRHeap::makeCurrent(previous); };
  mMainScreen = new (4) TScreenBase(archive, 2);
  mMainScreen->create("new_otakarazukan_main.blo", 0x20000);
  if (mListScreen->mScreen == nullptr || mMainScreen->mScreen == nullptr) return finish();
  mMainScreen->addAnim("new_otakarazukan_main.bck");
  mMainScreen->addAnim("new_otakarazukan_main.bpk");
  mTitlePane = required(mMainScreen->mScreen, "Tlmenu1", 4396);
  if (mTitlePane == nullptr) return finish();
  mTitleMsg = new cw::Screen::CallBack_Message();
  // A null result means the screen did not take the callback, so it is deleted here and
  // drawOverlay skips it.
  if (mTitleMsg != nullptr && mMainScreen->mScreen->addCallBack(Q2DTag("Tlmenu1"), mTitleMsg) == nullptr) {
    delete mTitleMsg;
    mTitleMsg = nullptr;
  }
  if (required(mMainScreen->mScreen, "ota3dl", 4407) == nullptr) return finish();
  mScrollArrow = cw::Screen::setCallBackTreasure3DSmall(archive, mMainScreen->mScreen, Q2DTag("ota3dl"));
  if (mScrollArrow == nullptr) {
    Sys::panic(kFile, 4408, "T2Assert");
    return finish();
  }
  if (mScrollArrow->mAnim != nullptr) mScrollArrow->mAnim->setSpeed(0.0f);
  mScrollArrowState.init(mScrollArrow);
  mScrollArrowState.playWhole();
  mBgScreen = new (4) TScreenBase(archive, 0);
  mBgScreen->create("new_otakarazukan_bg.blo", 0x20000);
  mEffectScreen = new (4) TScreenBase(archive, 1);
  mEffectScreen->create("new_otakarazukan_effect.blo", 0x20000);
  if (mBgScreen->mScreen == nullptr || mEffectScreen->mScreen == nullptr) return finish();
  mEffectScreen->addAnim("new_otakarazukan_effect.btk");
  if (Q2DPane* large = mEffectScreen->mScreen->findByTag(Q2DTag("Pmodel_l"))) large->hide();
  mWindow = new (4) TZukanWindow(archive);
  mWindow->create("zukan_mess_window.blo", 0x20000);
  if (mWindow->mScreen == nullptr) return finish();
  mWindow->addAnim("zukan_mess_window.bpk");
  mWindowArrowPane = required(mWindow->mScreen, "ota3ds", 4436);
  if (mWindowArrowPane != nullptr) {
    mWindowArrow = cw::Screen::setCallBackTreasure3DSmall(archive, mWindow->mScreen, Q2DTag("ota3ds"));
    if (mWindowArrow == nullptr) Sys::panic(kFile, 4437, "T2Assert");
    if (mWindowArrow != nullptr && mWindowArrow->mAnim != nullptr) mWindowArrow->mAnim->setSpeed(1.0f);
  }
  mWindowCupPane = required(mWindow->mScreen, "Pbtn_cup", 4442);
  mArrowScreen = new (4) TScreenBase(archive, 0);
  mArrowScreen->create("new_otakarazukan_yajirusi.blo", 0x20000);
  mWindow->setFrameColour(kPage1Frame);
  mWindow->setIconColours(kPage1Icon0, kPage1Icon1);
  if ((commonFlags() & 1) != 0) {
    // The slot must be chosen before setIconTexture below, which puts the captain icon into
    // mIconSlot.
    mIconSlot = 0;
    mWindow->setFrameColour(kPage2Frame);
    mWindow->showIcon(1);
    mWindow->setIconColours(kPage1Icon0, kPage2Icon1);
  }
  mWindow->setIconTexture(mIconSlot, static_cast<const ResTIMG*>(mCaptainIcon));

  mSujiScreen = new (4) TScreenBase(archive, 0);
  mSujiScreen->create("new_otakarazukan_main_suji.blo", 0x20000);
  if (mSujiScreen->mScreen == nullptr) return finish();
  mPriceCounter = makeCounter(4, 4, "Pgisei15", "Pgisei14", "Pgisei12", &mCounterValues[0]);
  // The last digit pane repeats the second: the weight shows two digits.
  mWeightCounter = makeCounter(4, 2, "Ptaosi00", "Ptaosi01", "Ptaosi01", &mCounterValues[1]);
  mEntryNoCounter = attachScaleUpCounter(mSujiScreen->mScreen, Q2DTag("Ptekino1"), &mShownNumber, 3, archive);
  if (mCompactList && mEntryNoCounter != nullptr && mEntryNoCounter->mMotherPane != nullptr) {
    mEntryNoCounter->mMotherPane->hide();
  }
  // The digit panes are hidden after the counters have been built from them, so the layout's own
  // placeholder digits don't show.
  for (const char* tag : {"Ptaosi00", "Ptaosi01", "Pgisei12", "Pgisei13", "Pgisei14", "Pgisei15"}) {
    if (Q2DPane* pane = mSujiScreen->mScreen->findByTag(Q2DTag(tag))) pane->hide();
  }

  createCommon(archive);
  if (mRows == nullptr || mMotion == nullptr) return finish();
  mCellsUsed = mCompactList ? mEntryCount : mTotal;
  for (int pass = 0; pass < 4; ++pass) rollRows(false);

  // The opening position is split into column and row: 7 gives column 1 and two forward rolls.
  // Positions 0 to 2 need no roll, so the selection is refreshed explicitly instead.
  const int q = openingPosition(mTotal);
  if (q >= 0) {
    sCursorColumn = q % 3;
    if (q >= 3) {
      for (int pass = 0; pass < q / 3; ++pass) rollRows(true);
    } else {
      refreshSelection();
    }
  }
  // Taken after the rolls, when the cursor is on its opening entry, so the first-page text set
  // next belongs to that entry.
  mLastEntry = currentEntry();
  if (mLastEntry >= 0 && mWindowTextPane != nullptr) mWindowTextPane->setUserInfo(getFirstPageMsgId(mLastEntry));
  finish();
}

}  // namespace Delvane
