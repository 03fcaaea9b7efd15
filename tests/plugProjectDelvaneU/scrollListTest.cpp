// The scroll list: its motion over scripted held and tapped input, row
// shifts with wrapping entries, rows of cells, the series table, the
// stops, the capped shift loops and the scissor callbacks.
#include <gtest/gtest.h>

#include <cmath>

#include "Delvane/dvCounter.h"
#include "Delvane/scrollList.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "plugProjectDelvaneU/DelvaneFixture.h"
#include "qstl/runtime/widescreen.h"
#include "runtime/widescreen_testing.h"
#include "sysVTU/Graphics.h"
#include "vesper/vx/pixel.h"

namespace {

using Delvane::TScrollList;
using Delvane::TScrollMotion;
using Delvane::TScrollRow;

// Stands in for a game list: the scrolling is the base class's own, and the overrides supply
// entries and record shifts. Each test reads the base's members directly to see what a step did.
class TestList : public TScrollList {
 public:
  explicit TestList(int entries) : TScrollList("test list"), mEntries(entries) {}
  cw::Screen::DispMemberBase* getDispMemberRecord() override { return nullptr; }
  void setupList() override {}
  void refreshSelection() override {}
  int getEntryCount() override { return mEntries; }
  std::uint64_t getEntryMsgId(int) override { return 0; }
  // Even entries report an icon and odd ones none, so any run of neighbouring entries exercises
  // both the icon and the counter path.
  bool hasEntryIcon(int index) override { return index % 2 == 0; }
  // Every entry shares the one picture. While mIcon is null an even entry still reports an icon,
  // which is how the missing-icon stop is provoked.
  const void* getEntryIcon(int) override { return mIcon; }
  // Keeps the row numbers in the order they were shifted, so a test can check both how many shifts
  // happened and which row moved first.
  void onRowShifted(int row) override { mShifted.push_back(row); }

  int mEntries;
  const void* mIcon = nullptr;
  std::vector<int> mShifted;
};

class ScrollList : public delvane_test::DelvaneTest {
 protected:
  // The lists go before the base teardown, because they hold pointers to panes of a screen that
  // was loaded through the fixture.
  void TearDown() override {
    for (TestList* l : lists_) delete l;
    lists_.clear();
    DelvaneTest::TearDown();
  }
  // Hands ownership to the fixture and returns the same pointer. A list passed here must come from
  // new and must not be deleted by the test.
  TestList* keep(TestList* l) {
    lists_.push_back(l);
    return l;
  }
  std::vector<TestList*> lists_;
  // Five rows at the pitch, entries 0 ... 4 on them.
  TestList* makeList(float pitch, int entries = 12) {
    T2DScreen::Mgr_tuning* screen = loadNodes(test_support::list_nodes(pitch));
    auto* list = keep(new TestList(entries));
    Q2DPane* panes[5];
    // The panes are looked up by the tags "row0" to "row4", so the array order is the order down
    // the screen: at pitch 40 the rows rest at y 100, 140, 180, 220 and 260.
    for (int i = 0; i < 5; ++i) panes[i] = screen->findByTag(Q2DTag(("row" + std::to_string(i)).c_str()));
    list->setupRows(panes, 5);
    return list;
  }
  // The height at which the pane is drawn now, scroll offset included; a row's mY is its resting
  // height without the offset.
  static float rowY(TestList* l, int i) { return Delvane::paneY(l->mRows[i]->mPane); }
};

// Holding is simulated by starting the same direction again before every update; the tap test
// below makes that call once.
TEST_F(ScrollList, AHeldDirectionAcceleratesToEightAcrossRows) {
  TestList* l = makeList(40.0f);
  ASSERT_NE(l->mMotion, nullptr);
  EXPECT_FLOAT_EQ(l->mMotion->mPitch, 40.0f);
  EXPECT_EQ(l->mCursorRow, 2);
  // Frame (1-based) → speed; the rows complete on frames 11 and 17.
  struct Row {
    int frame;
    float speed;
  };
  // The speed starts at 2.2 and grows by a tenth each frame: 2.2 * 1.1 = 2.42, and 2.2 * 1.1^13 =
  // 7.595 on frame 14. Frame 15 would give 8.35 and is capped at 8. The entries must stay in frame
  // order, since the loop only moves forward through them.
  const Row rows[] = {{1, 2.2f},       {2, 2.42f},      {3, 2.662f}, {10, 5.187486f},
                      {14, 7.594998f}, {15, 8.0f},      {16, 8.0f},  {25, 8.0f}};
  std::vector<int> reachedOn;
  float travelled = 0.0f;
  int next = 0;
  for (int frame = 1; frame <= 25; ++frame) {
    l->mMotion->startTowardPrevious();
    // Summed apart from the list's own offset, so that the total can be checked against it
    // afterwards. The sum is 35.06 after frame 10 and 40.77 after frame 11, which is why the first
    // row completes there.
    travelled += l->mMotion->mSpeed;
    if (l->updateScroll()) reachedOn.push_back(frame);
    if (next < static_cast<int>(std::size(rows)) && rows[next].frame == frame) {
      EXPECT_FLOAT_EQ(l->mMotion->mSpeed, rows[next].speed) << "frame " << frame;
      ++next;
    }
  }
  // Each completed row carries its excess into the next one.
  ASSERT_GE(reachedOn.size(), 3u);
  EXPECT_EQ(reachedOn[0], 11);
  EXPECT_EQ(reachedOn[1], 17);
  // Nothing is lost between rows: 25 frames travel about 149.5, which is three pitches of 40 and
  // an offset of about 29.5.
  EXPECT_NEAR(travelled, 40.0f * static_cast<float>(reachedOn.size()) + l->mMotion->mOffset, 1e-3f);
  EXPECT_EQ(l->mShifted.size(), reachedOn.size()) << "one shift per row";
  // Toward earlier entries the bottom row moved to the top with entry 11.
  EXPECT_EQ(l->mRows[4]->mFirstIndex, 11);
  EXPECT_EQ(l->mShifted[0], 4);
}

TEST_F(ScrollList, ATapMovesTwoPointTwoThenOnToThePitchAndShiftsOnce) {
  TestList* l = makeList(40.0f);
  const float y0 = rowY(l, 0);
  l->mMotion->startTowardPrevious();
  EXPECT_FALSE(l->updateScroll());
  EXPECT_FLOAT_EQ(l->mMotion->mOffset, 2.2f);
  EXPECT_FLOAT_EQ(rowY(l, 0), y0 + 2.2f);
  float last = 2.2f;
  int frames = 1, reached = 0;
  // The frame cap ends the loop should the motion never come to rest; the check on the frame count
  // then fails instead of the test hanging.
  while (l->mMotion->mState != TScrollMotion::kIdle && frames < 100) {
    reached += l->updateScroll();
    ++frames;
    // The offset is compared only while the motion still runs, because on the finishing frame it
    // drops back to 0.
    if (l->mMotion->mState != TScrollMotion::kIdle) {
      EXPECT_GT(l->mMotion->mOffset, last) << "frame " << frames;
      last = l->mMotion->mOffset;
    }
  }
  EXPECT_EQ(reached, 1);
  EXPECT_LT(frames, 20);
  EXPECT_EQ(l->mShifted.size(), 1u);
  EXPECT_FLOAT_EQ(l->mMotion->mOffset, 0.0f) << "released: no excess kept";
  // The shift moves each resting height on by the pitch as the offset returns to 0, so the rows do
  // not jump on screen.
  EXPECT_FLOAT_EQ(rowY(l, 0), y0 + 40.0f) << "the rows rest one pitch on";
  // Idle, the list springs back halfway each frame from where it was left.
  l->mMotion->mOffset = 8.0f;
  l->updateScroll();
  EXPECT_FLOAT_EQ(l->mMotion->mOffset, 4.0f);
}

TEST_F(ScrollList, AnOvershootIsKeptOnlyWhileHeld) {
  TScrollMotion m;
  m.mState = TScrollMotion::kToPrevious;
  m.mOffset = 40.0f;
  // The speed carries no sign; the state gives the direction. Here 40 + 3 is held at 40 with 3
  // left over, and below -39 - 3 = -42 is held at -40 with -2 left over.
  m.mSpeed = 3.0f;
  EXPECT_TRUE(m.step(40.0f));
  EXPECT_FLOAT_EQ(m.mOffset, 40.0f);
  EXPECT_FLOAT_EQ(m.mOvershoot, 3.0f);
  m.mState = TScrollMotion::kToNext;
  m.mOffset = -39.0f;
  EXPECT_TRUE(m.step(40.0f));
  EXPECT_FLOAT_EQ(m.mOvershoot, -2.0f);
  m.mState = TScrollMotion::kIdle;
  EXPECT_FALSE(m.step(40.0f));

  // The same step both ways: 39 + 4 = 43 passes the pitch by 3. Held, the 3 becomes the new
  // offset; released, it is dropped and the row rests exactly one pitch on.
  for (bool held : {true, false}) {
    TestList* l = makeList(40.0f);
    const float y0 = l->mRows[0]->mY;
    l->mMotion->mState = TScrollMotion::kToPrevious;
    l->mMotion->mOffset = 39.0f;
    l->mMotion->mSpeed = 4.0f;
    l->mMotion->mHeld = held;
    EXPECT_TRUE(l->updateScroll());
    EXPECT_FLOAT_EQ(l->mMotion->mOffset, held ? 3.0f : 0.0f) << "held " << held;
    EXPECT_FLOAT_EQ(rowY(l, 0), y0 + 40.0f + (held ? 3.0f : 0.0f));
  }
}

TEST_F(ScrollList, EntryIndicesWrapAtBothEnds) {
  struct Row {
    int count, perRow, from;
    bool forward;
    int to;
  };
  // An index moves by a whole row of entries, not by one: with 9 entries in rows of 3, 6 + 3 wraps
  // to 0, and back from 0 comes 6, the first entry of the last row.
  const Row rows[] = {{7, 1, 6, true, 0}, {7, 1, 3, true, 4}, {7, 1, 0, false, 6},
                      {9, 3, 6, true, 0}, {9, 3, 0, false, 6}, {9, 3, 6, false, 3}};
  for (const Row& r : rows) {
    TestList* l = makeList(40.0f, r.count);
    l->mIndicesPerRow = r.perRow;
    int index = r.from;
    l->stepEntryIndex(index, r.forward);
    EXPECT_EQ(index, r.to) << r.count << "/" << r.perRow << " from " << r.from;
    // The row that comes in shows it: the top row forward, the bottom back.
    EXPECT_EQ(l->mRows[r.forward ? l->mTopRow : l->mBottomRow]->mFirstIndex, r.to);
  }
  // Toward later entries the top row goes to the bottom with the entry
  // after the bottom's.
  TestList* l = makeList(40.0f, 5);
  l->shiftRows(true);
  EXPECT_EQ(l->mRows[0]->mFirstIndex, 0) << "4 + 1 wraps to 0";
  // The row that left the top lands one pitch below the old bottom row, 260 + 40 = 300. Only the
  // top, bottom and cursor numbers turn round; the rows keep their places in the array.
  EXPECT_FLOAT_EQ(l->mRows[0]->mY, 100.0f + 5 * 40.0f);
  EXPECT_EQ(l->mTopRow, 1);
  EXPECT_EQ(l->mBottomRow, 0);
  EXPECT_EQ(l->mCursorRow, 3);
}

// A row of three cells: frames "fK", icons "iK", counter pairs "cKa"/"cKb".
class ScrollCells : public ScrollList {
 protected:
  // Builds the row by hand instead of through setupRows, so the fixture must set its owner, create
  // its cells and delete it itself.
  void SetUp() override {
    ScrollList::SetUp();
    std::vector<test_support::HudNode> nodes = {{"Nrow", 0, 0, 600, 100}};
    for (int k = 0; k < 3; ++k) {
      const float x = 50.0f + 150.0f * static_cast<float>(k);
      const std::string n = std::to_string(k);
      nodes.push_back({"f" + n, x, 10, 60, 60, test_support::kGrey, 1});
      nodes.push_back({"s" + n, x, 0, 10, 10, test_support::kBlue, 1});
      nodes.push_back({"i" + n, x, 10, 60, 60, test_support::kRed, 1});
      nodes.push_back({"c" + n + "a", x + 30, 20, 20, 30, test_support::kWhite, 1});
      nodes.push_back({"c" + n + "b", x + 10, 20, 20, 30, test_support::kWhite, 1});
    }
    screen_ = loadNodes(nodes);
    list_ = keep(new TestList(20));
    list_->mIcon = QKRArchive::findTypedResource(0x54494D47u, "red.bti", archive_);
    ASSERT_NE(list_->mIcon, nullptr);
    row_ = new TScrollRow();
    rows_.push_back(row_);
    // The cells ask the owner about each entry's icon, so it has to be set before the first
    // setIndex.
    row_->mOwner = list_;
    row_->createCells(3, 9);
    for (int k = 0; k < 3; ++k) {
      const std::string n = std::to_string(k);
      auto* counter = Delvane::attachScaleUpCounterPair(screen_, Q2DTag(("c" + n + "a").c_str()),
                                                        Q2DTag(("c" + n + "b").c_str()), &value_, 3, archive_);
      row_->mCells[k]->setPanes(counter, static_cast<Q2DPicture*>(screen_->findByTag(Q2DTag(("i" + n).c_str()))),
                                screen_->findByTag(Q2DTag(("f" + n).c_str())));
      EXPECT_TRUE(counter->mNoScaleUp);
    }
    // Only the middle cell gets a series pane; the outer two go without one.
    row_->mCells[1]->mSeriesPane = screen_->findByTag(Q2DTag("s1"));
  }
  // Writes each cell as its entry and a letter: "4i" shows an icon, "5c" does not and so counts as
  // a counter, and a dash is a hidden frame. The frame is asked first, so a hidden cell's icon
  // does not matter.
  std::string cells() const {
    std::string out;
    for (int k = 0; k < 3; ++k) {
      const Delvane::TScrollCell* c = row_->mCells[k];
      out += std::to_string(c->mIndexPlusOne - 1);
      out += c->mFrame->isVisible() ? (c->mIcon->isVisible() ? "i" : "c") : "-";
      out += " ";
    }
    return out;
  }

  // The rows go first, since each one points to a list that the base teardown deletes.
  void TearDown() override {
    for (TScrollRow* r : rows_) delete r;
    ScrollList::TearDown();
  }
  std::vector<TScrollRow*> rows_;
  T2DScreen::Mgr_tuning* screen_ = nullptr;
  TestList* list_ = nullptr;
  TScrollRow* row_ = nullptr;
  std::uint32_t value_ = 3;
};

TEST_F(ScrollCells, RowsShowTheirEntriesByKind) {
  // kind, first index → cells (entry, icon / counter / empty), offset,
  // middle frame scale, cursor entry with cursor column 2.
  struct Row {
    int kind, index;
    const char* cells;
    float offset, scale;
    int cursor;
  };
  // Emptiness is told by the hidden frame and not by the index: at index 9 the middle cell is
  // hidden yet still carries 9. The row also ends at entry 9, although its list reports 20.
  const Row rows[] = {
      {0, 4, "4i 5c 6i ", 0.0f, 1.0f, 6},   {0, 8, "8i 9c -1- ", 0.0f, 1.0f, -1},
      {0, 9, "9c 9- -1- ", 0.0f, 1.0f, -1}, {1, 4, "-1- 4- -1- ", 0.01f, 2.0f, 4},
      {2, 5, "-1- 5c -1- ", 20.0f, 2.0f, 5}, {3, 6, "-1- 6i -1- ", -20.0f, 2.0f, 6},
  };
  TScrollList::sCursorColumn = 2;
  // Taken before any setIndex, so each case measures its offset from the same height. An offset
  // that piled up from one case to the next would fail here.
  const float frameY = Delvane::paneY(row_->mCells[0]->mFrame);
  for (const Row& r : rows) {
    row_->mKind = r.kind;
    row_->setIndex(r.index);
    EXPECT_EQ(cells(), r.cells) << "kind " << r.kind << " at " << r.index;
    EXPECT_FLOAT_EQ(row_->mCellOffset, r.offset);
    EXPECT_FLOAT_EQ(Delvane::paneY(row_->mCells[1]->mFrame), frameY + r.offset);
    EXPECT_FLOAT_EQ(row_->mCells[1]->mFrame->getScaleX(), r.scale);
    EXPECT_FLOAT_EQ(Delvane::paneY(row_->mCells[1]->mSeriesPane), r.offset - 13.5f);
    // In a row of kind 0 the cursor column picks the cell: column 2 at index 4 gives entry 6, and
    // -1 when that cell is empty. The other kinds give the row's own entry whatever the column.
    EXPECT_EQ(row_->cursorEntry(), r.cursor) << "kind " << r.kind;
  }
  // The double-size middle cell of a large entry.
  row_->mKind = 2;
  row_->setIndex(5);
  row_->updateCellScales();
  EXPECT_FLOAT_EQ(row_->mCells[1]->mFrame->getScaleX(), 3.0f);
  EXPECT_FLOAT_EQ(row_->mCells[1]->mFrame->getScaleY(), 2.0f);
  // The icon takes 2 / 3, the frame's height scale over its width scale: 3.0 * 0.6667 comes back
  // to 2.0.
  EXPECT_FLOAT_EQ(row_->mCells[1]->mIcon->getScaleX(), 0.6667f);
  EXPECT_FLOAT_EQ(cw::Screen::paneRect(row_->mCells[1]->mCounter->getMotherPane()).x, -30.5f);
  // A missing icon for an entry that reports one stops.
  list_->mIcon = nullptr;
  row_->mKind = 0;
  row_->setIndex(0);
  EXPECT_EQ(takeStops(), "scrollList:193 T2Assert\nscrollList:193 T2Assert\n") << "entries 0 and 2";
}

TEST_F(ScrollCells, CellsFindTheirSeriesAndNeedAllThreePanes) {
  Delvane::TScrollCell* cell = row_->mCells[1];
  struct Row {
    int index, series;
  };
  // 201 and later keep the series they had.
  const Row rows[] = {{0, 0}, {6, 0}, {7, 1}, {195, 23}, {196, 24}, {200, 24}, {201, 24}, {5, 0}, {250, 0}};
  for (const Row& r : rows) {
    cell->set(r.index, nullptr);
    EXPECT_EQ(cell->mSeries, r.series) << r.index;
  }
  // Each call lacks a different pane and gives its own stop. A refused call stores nothing: the
  // counter is still null although two of the calls passed a good one.
  Delvane::TScrollCell lone;
  lone.setPanes(nullptr, cell->mIcon, cell->mFrame);
  lone.setPanes(cell->mCounter, nullptr, cell->mFrame);
  lone.setPanes(cell->mCounter, cell->mIcon, nullptr);
  EXPECT_EQ(takeStops(), "scrollList:326 T2Assert\nscrollList:330 T2Assert\nscrollList:333 T2Assert\n");
  EXPECT_EQ(lone.mCounter, nullptr);
}

TEST_F(ScrollList, AFollowingListFindsItsCursorAndNeverLoopsForever) {
  // No rows at all.
  TestList empty(5);
  empty.mFollowWindow = true;
  empty.shiftRows(true);
  EXPECT_EQ(takeStops(), "scrollList:517 T2Assert\n");
  // Rows all outside the widened window.
  TestList* l = makeList(40.0f);
  l->mFollowWindow = true;
  // Widened by 20 the window is 980 to 1040, far below the rows, so no cursor can be found.
  l->mWindowMin = 1000.0f;
  l->mWindowMax = 1020.0f;
  l->shiftRows(true);
  EXPECT_EQ(takeStops(), "scrollList:517 T2Assert\n");
  // The cursor is the last row inside the window (row 2 at y 180), else
  // inside the window widened by 20.
  l->mWindowMin = 170.0f;
  l->mWindowMax = 190.0f;
  l->mBottomLimit = 0.0f;
  l->shiftRows(true);
  EXPECT_EQ(l->mCursorRow, 2);
  // No row lies within 185 to 195, so the widened window decides; the neighbours at 140 and 220
  // stay outside it.
  l->mWindowMin = 185.0f;
  l->mWindowMax = 195.0f;
  l->shiftRows(false);
  EXPECT_EQ(l->mCursorRow, 2) << "180 lies within 165 ... 215";
  // A limit the rows can never reach: one pass per row at most.
  l->mShifted.clear();
  // The window holds the rows through all the shifts, so the cursor is found each time and the
  // only thing under test is the limit on the number of passes.
  l->mWindowMin = 0.0f;
  l->mWindowMax = 1000.0f;
  l->mBottomLimit = 1e9f;
  l->shiftRows(true);
  EXPECT_EQ(l->mShifted.size(), 5u);
  l->mShifted.clear();
  l->mTopLimit = -1e9f;
  l->shiftRows(false);
  EXPECT_EQ(l->mShifted.size(), 5u);
  EXPECT_EQ(takeStops(), "");
}

TEST_F(ScrollList, AFlatOrInvertedPitchIsRefusedAtSetUp) {
  for (float pitch : {0.0f, -40.0f}) {
    TestList* l = makeList(pitch);
    // A refused set-up leaves the list without motion or rows, and both updateScroll and shiftRows
    // must cope with that state.
    EXPECT_EQ(l->mMotion, nullptr);
    EXPECT_EQ(l->mRowCount, 0);
    // With the window followed, a list without rows would stop for want of a cursor, as in the
    // test above; this keeps to the plain path.
    l->mFollowWindow = false;
    EXPECT_FALSE(l->updateScroll());
    l->shiftRows(true);
    const std::string stops = takeStops();
    EXPECT_NE(stops.find("row pitch"), std::string::npos) << stops;
  }
}

TEST_F(ScrollList, ScissorsClipToTheirBoxWidenedOnAWidePicture) {
  struct Row {
    float scale;
    int left, width;
  };
  // 16:9: x → (x − 304) / s + 304 for both edges.
  const float s = (16.0f / 9.0f) / (608.0f / 448.0f);
  // With s about 1.31 the left edge is 148.27 and the right 453.62. Rounding outward gives 148 and
  // 454, a width of 306, so no partly covered column is cut off.
  const int left = static_cast<int>(std::floor((100.0f - 304.0f) / s + 304.0f));
  const int right = static_cast<int>(std::ceil((500.0f - 304.0f) / s + 304.0f));
  const Row rows[] = {{1.0f, 100, 400}, {s, left, right - left}};
  qstl::widescreen::set_mode(false, 1, 0.0f);
  std::uint32_t g[4];
  for (const Row& r : rows) {
    qstl::widescreen::testing::set_scale(r.scale);
    Graphics graphics;
    Delvane::TCallbackScissor callback;
    // The fractions are dropped before scaling. At scale 1 the box is 100 to 500; on the wide
    // picture 500.9 carried through would end at 455 instead of 454.
    callback.mX0 = 100.5f;
    callback.mY0 = 50.0f;
    callback.mX1 = 500.9f;
    callback.mY1 = 250.0f;
    Q2DOrthoGraph graph(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
    callback.draw(graphics, graph);
    vesper::vx::get_scissor(&g[0], &g[1], &g[2], &g[3]);
    EXPECT_EQ(g[0], static_cast<std::uint32_t>(r.left)) << r.scale;
    EXPECT_EQ(g[1], 50u);
    EXPECT_EQ(g[2], static_cast<std::uint32_t>(r.width));
    EXPECT_EQ(g[3], 200u);
    Delvane::TScissorPane pane;
    pane.mX0 = 0.0f;
    pane.mY0 = 10.0f;
    // By the formula alone an edge at 0 would move in to about 72; edges lying on the picture's
    // border, 0 and 608, are left where they are.
    pane.mX1 = 608.0f;
    // The bottom lies above the top, so the height would be 5 - 10 = -5. It has to be held at 0,
    // as a negative value would turn into a huge unsigned one.
    pane.mY1 = 5.0f;
    pane.drawSelf(0.0f, 0.0f, nullptr);
    vesper::vx::get_scissor(&g[0], &g[1], &g[2], &g[3]);
    EXPECT_EQ(g[0], 0u) << "the picture's edges stay";
    EXPECT_EQ(g[2], 608u);
    EXPECT_EQ(g[3], 0u) << "an inverted box clips everything";
  }
  // The scale is shared by the whole program, so it is put back for the tests that run after this
  // one.
  qstl::widescreen::testing::set_scale(1.0f);
}

}  // namespace
