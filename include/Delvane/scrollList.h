// File: Delvane/scrollList.h
//
// The base of the Delvane lists that scroll through more entries than
// they have row panes: a ring of row panes moved by an accelerating
// scroll motion; when the motion has travelled one row pitch the row that
// left the window moves to the other end and shows the next or previous
// entries, which wrap around. Rows of cells (the picture books) show one
// entry per cell, a large entry spanning two rows. The list's screen and
// the scissor callback that clips a pane's drawing to a box. Game thread.
#pragma once

#include <cstdint>

#include "Delvane/dvUtil.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/ScreenAnimators.h"

class Q2DPane;
class Q2DPicture;

namespace Delvane {

class TScrollList;

// The first data index of each of the 25 series (and the end of the
// last); series k holds the indices from entry k up to entry k + 1.
extern const std::int32_t kSeriesStart[26];
// The series of a data index, or -1 from 201 on.
int seriesOf(int index);

struct TScrollMotion : public QKRHeapObject {
  enum State : int { kIdle = 0, kToNext = 1, kToPrevious = 2 };

  // Start or keep moving; true when the motion was idle.
  bool startTowardPrevious();
  bool startTowardNext();
  void accelerate();
  void decay();
  // Moves by the speed; true (the offset held at the distance, the excess
  // in `mOvershoot`) once the distance is reached.
  bool step(float distance);

  float mMaxSpeed = 8.0f;
  float mDecay = 0.9f;
  float mAccel = 1.1f;
  float mNearFactor = 1.5f;
  float mInitSpeed = 2.0f;
  float mOffset = 0.0f;
  float mPitch = 0.0f;
  float mSpeed = 0.0f;
  int mState = kIdle;
  bool mHeld = false;
  float mDirection = 0.0f;
  float mOvershoot = 0.0f;
};

struct TScrollCell : public QKRHeapObject {
  // All three are needed ("T2Assert"); the counter then never pops.
  void setPanes(TScaleUpCounter* counter, Q2DPicture* icon, Q2DPane* frame);
  // index < 0 empties the cell; a texture shows the icon, none the counter.
  void set(int index, const void* texture);
  void startScaleUp(float x);
  // x = 2.0 is the double-size middle cell of a large entry.
  void updateScale(float x);

  std::int32_t mSeries = 0;
  Q2DPane* mSeriesPane = nullptr;
  TScaleUpCounter* mCounter = nullptr;
  Q2DPicture* mIcon = nullptr;
  Q2DPane* mFrame = nullptr;
  cw::Screen::ScaleMgr mScaleMgr;
  std::int32_t mIndexPlusOne = 0;
};

struct TScrollRow : public QKRHeapObject {
  enum Kind : int { kNormal = 0, kBlank = 1, kUpperHalf = 2, kLowerHalf = 3 };

  ~TScrollRow();
  void createCells(int n, int maxIndex);
  void setIndex(int index);
  // The data index under the cursor in this row (-1 for an empty cell).
  int cursorEntry() const;
  int getFirstIndex() const { return mFirstIndex; }
  void updateCellScales();
  // The cells placed for the row's kind (what `setIndex` does besides
  // filling them).
  void layoutCells();

  std::int32_t mFirstIndex = 0;
  Q2DPane* mPane = nullptr;
  Q2DPane* mSubPane = nullptr;
  std::int32_t mKind = kNormal;
  std::int32_t mCellCount = 0;
  std::int32_t mMaxIndex = 0;
  float mCellOffset = 0.0f;
  float mY = 0.0f;
  TScrollCell** mCells = nullptr;
  TScrollList* mOwner = nullptr;

 private:
  void placeCells();
};

class TScrollList : public TTestBase {
 public:
  explicit TScrollList(const char* name);
  ~TScrollList() override;

  virtual bool hasEntryIcon(int) { return true; }
  virtual void setupList() = 0;
  virtual void refreshSelection() = 0;
  virtual int getEntryCount() = 0;
  virtual std::uint64_t getEntryMsgId(int index) = 0;
  // Moves to the next (or previous) row's first index, wrapping, and
  // fills the row that comes in with it.
  virtual void stepEntryIndex(int& index, bool forward);
  virtual void onRowFilled(int, int, bool) {}
  virtual void updateList() {}
  virtual void updateListEffects() {}
  virtual void onRowMoved(int) {}
  virtual void shiftRows(bool forward);
  virtual void onRowShifted(int) {}
  // The icon texture of an entry (rows with cells ask for it; null when
  // it has none).
  virtual const void* getEntryIcon(int) { return nullptr; }

  // One frame of motion; true on the frame a row step completes.
  bool updateScroll();
  // Rows on the panes (each its pane's y, entry i), the ring's ends and
  // the motion with the pitch of rows 0 and 1; a pitch of 0 or less, or
  // fewer than two rows, stops the game with "T2Assert".
  void setupRows(Q2DPane* const* panes, int count);

  TScrollMotion* mMotion = nullptr;
  TScrollRow** mRows = nullptr;
  bool mFollowWindow = false;
  std::int16_t mRowCount = 0;
  std::int32_t mTopRow = 0;
  std::int32_t mCursorRow = 0;
  std::int32_t mBottomRow = 0;
  std::int32_t mIndicesPerRow = 1;
  float mTopLimit = 0.0f;
  float mBottomLimit = 0.0f;
  float mWindowMin = 0.0f;
  float mWindowMax = 0.0f;
  bool mShowEntryMessage = false;

  // The cursor's cell within a row, shared by every list.
  static std::int32_t sCursorColumn;

 protected:
  TScrollRow* row(int i) const { return mRows != nullptr && i >= 0 && i < mRowCount ? mRows[i] : nullptr; }
  int ringNext(int i) const { return mRowCount > 0 ? (i + 1) % mRowCount : 0; }
  int ringPrevious(int i) const { return mRowCount > 0 ? (i + mRowCount - 1) % mRowCount : 0; }

 private:
  void moveRowPanes();
  void finishStep();
};

// The screen that holds the rows.
class TListScreen : public TScreenBase {
 public:
  using TScreenBase::TScreenBase;
};

// Clips everything drawn after its pane to its box (layout coordinates,
// widened for a wide picture).
class TCallbackScissor : public T2DScreen::CallBackNode, public QKRHeapObject {
 public:
  void draw(Graphics& graphics, Q2DGrafContext& graph) override;

  float mX0 = 0.0f, mY0 = 0.0f, mX1 = 0.0f, mY1 = 0.0f;
};

// The position of a pane in its parent (what `moveTo` takes).
float paneY(const Q2DPane* pane);
void setPaneY(Q2DPane* pane, float y);

}  // namespace Delvane
