// The scroll-list framework: motion, rows, cells, the list and its
// scissor callback.
#include "Delvane/scrollList.h"

#include <algorithm>
#include <cmath>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "cw/ScreenCounters.h"
#include "qstl/runtime/widescreen.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"

namespace Delvane {

namespace {
constexpr const char* kFile = "scrollList";
}  // namespace

// Bounds of 25 half-open ranges: series k covers kSeriesStart[k] up to, but not including,
// kSeriesStart[k + 1]. The values must ascend, and the last one, 201, only closes the final range.
const std::int32_t kSeriesStart[26] = {0,   7,   16,  22,  27,  42,  51,  57,  63,  71,  79,  86,  94,
                                       103, 109, 120, 126, 146, 156, 160, 166, 168, 176, 183, 196, 201};

// Index 6 is in series 0 and index 7 in series 1, because the lower bound is inclusive. A negative
// index, or one of 201 and above, gives -1.
int seriesOf(int index) {
  for (int k = 0; k < 25; ++k) {
    if (index >= kSeriesStart[k] && index < kSeriesStart[k + 1]) return k;
  }
  return -1;
}

// A missing pane reads as height 0, so a caller that must tell the two apart has to check the
// pointer itself, as setupRows does.
float paneY(const Q2DPane* pane) { return pane != nullptr ? cw::Screen::paneRect(pane).y : 0.0f; }

// Moves the pane vertically and reads its present x back, so that horizontal placement made
// elsewhere survives.
void setPaneY(Q2DPane* pane, float y) {
  if (pane == nullptr) return;
  pane->moveTo(cw::Screen::paneRect(pane).x, y);
}

namespace {
void setPaneX(Q2DPane* pane, float x) {
  if (pane == nullptr) return;
  pane->moveTo(x, cw::Screen::paneRect(pane).y);
}
}  // namespace

// --- TScrollMotion ---

bool TScrollMotion::startTowardPrevious() {
  // The result is true only for the call that starts a move. A call during a move keeps the
  // direction already under way, even if it is the opposite one, but still accelerates it and
  // marks it as held.
  const bool idle = mState == kIdle;
  if (idle) {
    // The speed starts afresh only when the last move did not go this way. Repeated steps in one
    // direction keep the speed they have built up, as long as no idle updateScroll came between
    // them and reset it.
    if (mDirection <= 0.0f) mSpeed = mInitSpeed;
    mDirection = 1.0f;
    mState = kToPrevious;
  }
  accelerate();
  return idle;
}

bool TScrollMotion::startTowardNext() {
  const bool idle = mState == kIdle;
  if (idle) {
    // Mirror of the test above: mDirection is negative after a move to the next entry, so zero or
    // positive means a fresh start or a turn.
    if (mDirection >= 0.0f) mSpeed = mInitSpeed;
    mDirection = -1.0f;
    mState = kToNext;
  }
  accelerate();
  return idle;
}

// The speed grows by a factor per call up to the cap. Starting from 2.5 with factor 1.5 and cap 20
// it goes 3.75, 5.63, 8.44 and so on. mHeld tells decay and updateScroll that input arrived this
// frame.
void TScrollMotion::accelerate() {
  mSpeed = std::min(mSpeed * mAccel, mMaxSpeed);
  mHeld = true;
}

void TScrollMotion::decay() {
  // Only a released scroll that is faster than the initial speed is changed. The factor depends on
  // progress: with a pitch of 40 mNearFactor applies while the offset is below 28, and mDecay
  // after that.
  if (mSpeed > mInitSpeed && !mHeld) mSpeed *= std::fabs(mOffset) < 0.7f * mPitch ? mNearFactor : mDecay;
}

// Advances the offset and returns true once it has gone past the distance. For distance 40, offset
// 38 and speed 5, the sum 43 is cut back to 40 and 3 is kept as overshoot. Landing exactly on 40
// does not count yet, so the step ends on the following call.
bool TScrollMotion::step(float distance) {
  if (mState == kToPrevious) {
    mOffset += mSpeed;
    if (mOffset > distance) {
      mOvershoot = mOffset - distance;
      mOffset = distance;
      return true;
    }
  } else if (mState == kToNext) {
    mOffset -= mSpeed;
    if (mOffset < -distance) {
      // Offsets towards the next entry are negative, and so is the overshoot: -43 with distance 40
      // leaves -3. The sign lets updateScroll use it directly as the next offset.
      mOvershoot = mOffset + distance;
      mOffset = -distance;
      return true;
    }
  }
  return false;
}

// --- TScrollCell ---

void TScrollCell::setPanes(TScaleUpCounter* counter, Q2DPicture* icon, Q2DPane* frame) {
  // The three pointers are checked before any is stored, so a refused call leaves the cell as it
  // was and never half connected.
  if (counter == nullptr) {
    Sys::panic(kFile, 326, "T2Assert");
    return;
  }
  if (icon == nullptr) {
    Sys::panic(kFile, 330, "T2Assert");
    return;
  }
  if (frame == nullptr) {
    Sys::panic(kFile, 333, "T2Assert");
    return;
  }
  mCounter = counter;
  mIcon = icon;
  mFrame = frame;
  mCounter->mNoScaleUp = true;
}

// Shows an entry in the cell, or empties it for a negative index. The entry is stored plus one, so
// 0 means empty and entry 0 is stored as 1; readers subtract one again.
void TScrollCell::set(int index, const void* texture) {
  if (index < 0) {
    mIndexPlusOne = 0;
    if (mFrame != nullptr) mFrame->hide();
    if (mCounter != nullptr) mCounter->hide();
    if (mIcon != nullptr) mIcon->hide();
    return;
  }
  mIndexPlusOne = index + 1;
  if (mSeriesPane != nullptr) {
    const int series = seriesOf(index);
    // An index outside the series table leaves the previous series in place.
    if (series >= 0) mSeries = series;
  }
  if (mFrame != nullptr) mFrame->show();
  // Icon and counter exclude each other: an entry with a texture hides the number, and one without
  // hides the icon.
  if (texture != nullptr) {
    if (mCounter != nullptr) mCounter->hide();
    if (mIcon != nullptr) {
      mIcon->replaceTexture(texture, 0);
      mIcon->show();
    }
  } else {
    if (mCounter != nullptr) mCounter->show();
    if (mIcon != nullptr) mIcon->hide();
  }
}

void TScrollCell::startScaleUp(float x) { mScaleMgr.up(0.2f * x, 30.0f, 0.6f, 0.0f); }

void TScrollCell::updateScale(float x) {
  // The animation value is read once per call and shared by both branches, so the frame grows
  // evenly in each of them.
  const float a = mScaleMgr.calc();
  Q2DPane* mother = mCounter != nullptr ? mCounter->getMotherPane() : nullptr;
  // The exact comparison works because updateCellScales passes the literal 2.0 or 1.0, never a
  // computed size.
  if (x == 2.0f) {
    if (mFrame != nullptr) mFrame->setScale(3.0f * a, 2.0f * a);
    // 0.6667 is the ratio of the frame's two factors, 2 to 3. It makes up for the frame being
    // stretched more in width than in height, and the digits below get the same correction.
    if (mIcon != nullptr) mIcon->setScale(0.6667f, 1.0f);
    setPaneX(mother, -30.5f);
    if (mCounter != nullptr) mCounter->setDigitScale(0.6667f, 1.0f);
  } else {
    if (mFrame != nullptr) mFrame->setScale(x * a, x * a);
    if (mIcon != nullptr) mIcon->setScale(1.0f, 1.0f);
    setPaneX(mother, -28.0f);
    if (mCounter != nullptr) mCounter->setDigitScale(1.0f, 1.0f);
  }
}

// --- TScrollRow ---

TScrollRow::~TScrollRow() {
  // The cells are deleted before the array that holds their pointers. The array came from
  // newHeapArray, so it goes back through the heap call and not through delete.
  for (int i = 0; i < mCellCount && mCells != nullptr; ++i) delete mCells[i];
  if (mCells != nullptr) QKRHeap::freeFromAnyHeap(mCells);
}

// Works once per row: a later call, or a count of zero or less, does nothing. mCellCount is set
// after the array has been filled, so a failed allocation leaves it unset and the loops over the
// cells never meet an unfilled slot.
void TScrollRow::createCells(int n, int maxIndex) {
  if (mCells != nullptr || n <= 0) return;
  mCells = newHeapArray<TScrollCell*>(n);
  if (mCells == nullptr) return;
  for (int i = 0; i < n; ++i) mCells[i] = new (4) TScrollCell();
  mCellCount = n;
  mMaxIndex = maxIndex;
}

void TScrollRow::setIndex(int index) {
  // Stored before the early return, so a row without cells or owner still knows its entry.
  // cursorEntry falls back on this value for such rows.
  mFirstIndex = index;
  if (mCells == nullptr || mOwner == nullptr) return;
  auto iconOf = [&](int entry) -> const void* {
    // Null is the normal answer for an entry without an icon and makes the cell show its counter.
    // An owner that reports an icon but delivers none is treated as an error.
    if (!mOwner->hasEntryIcon(entry)) return nullptr;
    const void* texture = mOwner->getEntryIcon(entry);
    if (texture == nullptr) Sys::panic(kFile, 193, "T2Assert");
    return texture;
  };
  const bool blank = mKind == kBlank;
  auto fill = [&](int cell, int offset) {
    if (cell >= mCellCount) return;
    // Cells past the last entry are emptied. With mMaxIndex 9 and a row starting at 8, cells 0 and
    // 1 show 8 and 9 and cell 2 is blank.
    if (blank || index + offset > mMaxIndex) {
      mCells[cell]->set(-1, nullptr);
      return;
    }
    // In a normal row the cells count upwards from the row's index. In the other kinds every cell
    // is given the same entry, since the row stands for one large entry.
    const int entry = mKind == kNormal ? index + offset : index;
    mCells[cell]->set(entry, iconOf(entry));
  };
  fill(0, 0);
  if (mCellCount > 1) {
    fill(1, 1);
    // An empty middle cell still reports the row's first entry.
    if (blank || index + 1 > mMaxIndex) mCells[1]->mIndexPlusOne = mFirstIndex + 1;
  }
  for (int i = 2; i < mCellCount; ++i) fill(i, i);
  // This has to follow the filling above, which wrote the entry into the outer cells too. Clearing
  // them leaves the large entry in the middle cell alone.
  if (mKind == kUpperHalf || mKind == kLowerHalf) {
    mCells[0]->set(-1, nullptr);
    if (mCellCount > 2) mCells[2]->set(-1, nullptr);
  }
  layoutCells();
}

void TScrollRow::layoutCells() {
  switch (mKind) {
    case kNormal: mCellOffset = 0.0f; break;
    // A small value instead of zero: placeCells and updateCellScales test for an offset other than
    // 0 to choose the double size, while a shift of 0.01 cannot be seen.
    case kBlank: mCellOffset = 0.01f; break;
    case kUpperHalf:
    // The two halves shift their middle cells by 20 in opposite directions.
    case kLowerHalf: mCellOffset = mKind == kUpperHalf ? 20.0f : -20.0f; break;
    default: break;
  }
  placeCells();
}

void TScrollRow::placeCells() {
  if (mCellCount < 2) return;
  TScrollCell* first = mCells[0];
  TScrollCell* middle = mCells[1];
  if (first->mFrame != nullptr && middle->mFrame != nullptr) {
    // The middle frame takes its height from the first cell's frame, so that frame must already be
    // in place. Rows with fewer than two cells have nothing to align.
    setPaneY(middle->mFrame, paneY(first->mFrame) + mCellOffset);
    const float s = mCellOffset != 0.0f ? 2.0f : 1.0f;
    middle->mFrame->setScale(s, s);
  }
  setPaneY(middle->mSeriesPane, mCellOffset - 13.5f);
}

// A large row answers with its middle cell, a normal row with the cell in the shared cursor
// column, held to the cells that exist. An empty cell stores 0 and therefore gives -1.
int TScrollRow::cursorEntry() const {
  if (mCells == nullptr || mCellCount == 0) return mFirstIndex;
  int column = mKind != kNormal ? 1 : TScrollList::sCursorColumn;
  column = std::clamp(column, 0, mCellCount - 1);
  return mCells[column]->mIndexPlusOne - 1;
}

void TScrollRow::updateCellScales() {
  for (int i = 0; i < mCellCount && mCells != nullptr; ++i) mCells[i]->updateScale(mCellOffset != 0.0f ? 2.0f : 1.0f);
}

// --- TScrollList ---

std::int32_t TScrollList::sCursorColumn = 0;

// The cursor column is static, so building a list moves the column back to 0 for every list.
TScrollList::TScrollList(const char* name) : TTestBase(name) { sCursorColumn = 0; }

TScrollList::~TScrollList() {
  for (int i = 0; i < mRowCount && mRows != nullptr; ++i) delete mRows[i];
  if (mRows != nullptr) QKRHeap::freeFromAnyHeap(mRows);
  delete mMotion;
}

// Checks the count, the panes and the pitch before allocating. After a failure mRows is still
// unset, which is what a caller has to test, because the method returns nothing.
void TScrollList::setupRows(Q2DPane* const* panes, int count) {
  if (count < 2 || panes == nullptr) {
    Sys::panic(kFile, 120, "scroll list needs two rows at least (%d)\n", count);
    return;
  }
  for (int i = 0; i < count; ++i) {
    if (panes[i] == nullptr) {
      Sys::panic(kFile, 124, "T2Assert");
      return;
    }
  }
  const float pitch = paneY(panes[1]) - paneY(panes[0]);
  // Written as a negated comparison so that a pitch that is not a number is refused along with
  // zero and negative ones.
  if (!(pitch > 0.0f)) {
    Sys::panic(kFile, 130, "scroll list row pitch %.2f is not positive\n", static_cast<double>(pitch));
    return;
  }
  mRows = newHeapArray<TScrollRow*>(count);
  if (mRows == nullptr) return;
  for (int i = 0; i < count; ++i) {
    auto* r = new (4) TScrollRow();
    r->mPane = panes[i];
    r->mY = paneY(panes[i]);
    r->mFirstIndex = 0;
    mRows[i] = r;
  }
  // The count is published once every row exists, and the entries are set in a second loop after
  // that.
  mRowCount = static_cast<std::int16_t>(count);
  for (int i = 0; i < count; ++i) {
    // Row i starts at entry i whatever the length of the list. A list shorter than its rows has to
    // correct this afterwards.
    mRows[i]->setIndex(i);
    mRows[i]->mPane->show();
  }
  mTopRow = 0;
  // The cursor starts on the third row, or on the last one when there are only two.
  mCursorRow = std::min(2, count - 1);
  mBottomRow = count - 1;
  mTopLimit = mRows[0]->mY;
  mBottomLimit = mRows[count - 1]->mY;
  mMotion = new (4) TScrollMotion();
  mMotion->mPitch = pitch;
}

// Steps an entry index by one row with wrapping, and gives the new index to the row about to
// change ends. With 10 entries and one per row, 9 goes to 0 and back. With three per row, 9
// becomes 12 and wraps to 0, while 0 becomes -3 and wraps to 7. An empty list stays at 0.
void TScrollList::stepEntryIndex(int& index, bool forward) {
  const int count = getEntryCount();
  if (forward) {
    index += mIndicesPerRow;
    if (index >= count) index = 0;
    // Going forward the top row is refilled, since shiftRows is about to put it below the bottom.
    // This only works while mTopRow and mBottomRow still have their old values.
    if (TScrollRow* r = row(mTopRow)) r->setIndex(index);
  } else {
    index -= mIndicesPerRow;
    if (index < 0) index = std::max(count - mIndicesPerRow, 0);
    if (TScrollRow* r = row(mBottomRow)) r->setIndex(index);
  }
}

void TScrollList::moveRowPanes() {
  for (int i = 0; i < mRowCount; ++i) {
    // mY is the resting place and the offset is added on top, so errors do not pile up from frame
    // to frame.
    setPaneY(mRows[i]->mPane, mRows[i]->mY + mMotion->mOffset);
    onRowMoved(i);
  }
}

void TScrollList::finishStep() {
  // Must come before the two resets: the direction is read from mState, and shiftRows takes its
  // new resting places from panes that are still displaced by the full step.
  shiftRows(mMotion->mState == TScrollMotion::kToNext);
  mMotion->mOffset = 0.0f;
  mMotion->mState = TScrollMotion::kIdle;
}

// Runs one frame of scrolling and returns true on the frame a step completes. Input must call
// startTowardPrevious or startTowardNext before this, because mHeld is cleared at the end.
bool TScrollList::updateScroll() {
  TScrollMotion* m = mMotion;
  if (m == nullptr || mRows == nullptr || mRowCount == 0) return false;
  if (m->mState == TScrollMotion::kIdle) m->mSpeed = m->mInitSpeed;
  m->decay();
  // A large entry spans more distance than one row.
  const TScrollRow* cursor = row(mCursorRow);
  // The distance is counted in row pitches. Normal to normal is 1, and moving between a large and
  // a normal entry is 1.5.
  float f = cursor != nullptr && cursor->mKind != TScrollRow::kNormal ? 1.5f : 1.0f;
  if (cursor != nullptr && m->mState != TScrollMotion::kIdle) {
    const bool next = m->mState == TScrollMotion::kToNext;
    const int a = next ? ringNext(mCursorRow) : ringPrevious(mCursorRow);
    const int b = next ? ringNext(a) : ringPrevious(a);
    if (row(a)->mKind != TScrollRow::kNormal) {
      f += 0.5f;
      // If the neighbour belongs to the same large entry, it is not the destination, so its half
      // is taken back and the row behind it decides. Large to large thus gives 1.5 + 0.5 = 2
      // pitches.
      if (row(a)->mFirstIndex == cursor->mFirstIndex) {
        f -= 0.5f;
        if (row(b)->mKind != TScrollRow::kNormal) f += 0.5f;
      }
    }
  }
  m->mOvershoot = 0.0f;
  const bool reached = m->step(f * m->mPitch);
  // The panes have to stand at the full step before finishStep runs, because shiftRows reads their
  // positions.
  moveRowPanes();
  float offset = m->mOffset;
  if (reached) {
    // While the input is held, the overshoot starts the next step, so that continuous scrolling
    // keeps an even pace. After a release the rows stop exactly on their places.
    offset = m->mHeld ? m->mOvershoot : 0.0f;
    finishStep();
  } else if (m->mState == TScrollMotion::kIdle) {
    // An offset left over with no move under way is halved per frame, so that it settles softly:
    // 8, 4, 2.
    offset = 0.5f * m->mOffset;
  }
  // finishStep has just set the offset to zero, so the carried value must be written after it.
  m->mOffset = offset;
  for (int i = 0; i < mRowCount; ++i) setPaneY(mRows[i]->mPane, mRows[i]->mY + m->mOffset);
  m->mHeld = false;
  return reached;
}

void TScrollList::shiftRows(bool forward) {
  // With a follow window the cursor is whichever row lies inside it after the move, not simply the
  // next row in the ring. If several match, the one with the highest number wins.
  if (mFollowWindow) {
    int found = -1;
    for (int i = 0; i < mRowCount; ++i) {
      const float y = paneY(mRows[i]->mPane);
      if (y > mWindowMin && y < mWindowMax) found = i;
    }
    if (found < 0) {
      for (int i = 0; i < mRowCount; ++i) {
        const float y = paneY(mRows[i]->mPane);
        // Second try with 20 more on either side, for rows that stopped just outside the window.
        if (y > mWindowMin - 20.0f && y < mWindowMax + 20.0f) found = i;
      }
    }
    if (found < 0 || mRowCount == 0) {
      Sys::panic(kFile, 517, "T2Assert");
      return;
    }
    mCursorRow = found;
  }
  if (mRows == nullptr || mRowCount == 0 || mMotion == nullptr) return;
  // Makes the displaced positions the new resting places. This is why the offset can then go back
  // to zero without the rows jumping.
  for (int i = 0; i < mRowCount; ++i) mRows[i]->mY = paneY(mRows[i]->mPane);
  const float pitch = mMotion->mPitch;
  // Each pass moves one row; no window needs more passes than rows.
  for (int pass = 0; pass < mRowCount; ++pass) {
    if (forward) {
      // The top row is placed one pitch below the bottom row and becomes the new bottom. With five
      // rows, top 0 and bottom 4 turn into top 1 and bottom 0. The entry is taken from the old
      // bottom row, so the ring numbers may only change after that.
      TScrollRow* top = mRows[mTopRow];
      top->mY = paneY(mRows[mBottomRow]->mPane) + pitch;
      setPaneY(top->mPane, top->mY);
      int index = mRows[mBottomRow]->mFirstIndex;
      stepEntryIndex(index, true);
      onRowFilled(mTopRow, index, true);
      onRowShifted(mTopRow);
      mBottomRow = mTopRow;
      mTopRow = ringNext(mTopRow);
      if (!mFollowWindow) mCursorRow = ringNext(mCursorRow);
      // An ordinary list moves one row and stops. With a follow window, rows are moved until one
      // lands at or below the lower limit, since a step can be longer than one pitch.
      if (!(mFollowWindow && top->mY < mBottomLimit)) break;
    } else {
      // Remembered before the ring changes, because the loop's end condition needs the old top
      // row.
      const float oldTop = mRows[mTopRow]->mY;
      TScrollRow* bottom = mRows[mBottomRow];
      bottom->mY = paneY(mRows[mTopRow]->mPane) - pitch;
      setPaneY(bottom->mPane, bottom->mY);
      int index = mRows[mTopRow]->mFirstIndex;
      stepEntryIndex(index, false);
      onRowFilled(mBottomRow, index, false);
      onRowShifted(mBottomRow);
      mTopRow = mBottomRow;
      mBottomRow = ringPrevious(mBottomRow);
      if (!mFollowWindow) mCursorRow = ringPrevious(mCursorRow);
      // Going backward, another row follows only if the old top lies more than 1.25 pitches below
      // the limit. With the limit at 100 and a pitch of 40 that means below 150.
      if (!(mFollowWindow && mTopLimit < oldTop - 1.25f * pitch)) break;
    }
  }
}

// --- TCallbackScissor ---

void TCallbackScissor::draw(Graphics& graphics, Q2DGrafContext&) {
  graphics.mPerspGraph.setPort();
  // Negative corners and sizes are raised to 0 before the casts below, where they would otherwise
  // turn into huge unsigned numbers. The port is set first, so the scissor is the last of the two
  // to take effect.
  const int left = std::max(static_cast<int>(mX0), 0), top = std::max(static_cast<int>(mY0), 0);
  const int width = std::max(static_cast<int>(mX1 - mX0), 0), height = std::max(static_cast<int>(mY1 - mY0), 0);
  qstl::widescreen::adjust_scissor(static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                                   static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
}

}  // namespace Delvane
