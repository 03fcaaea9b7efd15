// The day-end title page through the game 2D manager: its fade and hold,
// A on the first main frame, the items page that follows, a refused items
// page ending the results, and a record that is not the day-end record.
#include <gtest/gtest.h>

#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "plugProjectHeddikU/DayEndResultFixture.h"

namespace {

using hd::Screen::ObjDayEndResultTitl;
using Screen::ObjBase;

class DayEndTitle : public dayend_test::DayEndTest {
 protected:
  ObjDayEndResultTitl* open() {
    fill(record_, 3);
    EXPECT_TRUE(screens_->openDayEndResult(record_));
    settle();
    EXPECT_EQ(current(), 20010u);
    return page<ObjDayEndResultTitl>("ObjDayEndResultTitl");
  }
  // Frames until the title leaves the state (at most `limit`).
  static int framesIn(DayEndTitle& t, ObjDayEndResultTitl* title, int state, std::uint32_t pressed = 0,
                      int limit = 400) {
    int n = 0;
    while (title->getState() == state && n < limit) {
      t.frame(0, pressed);
      ++n;
    }
    return n;
  }
  hd::Screen::DispDayEndResult record_;
};

// A refusing neighbour in the title's scene: the manager then refuses the
// items page.
class Refuser : public ObjBase {
 protected:
  bool onConfirmSetScene(const Screen::SceneArgBase*) override { return false; }
};

TEST_F(DayEndTitle, FadesInHoldsNinetyFramesFadesOutAndStartsTheItemsPage) {
  ObjDayEndResultTitl* title = open();
  ASSERT_NE(title, nullptr);
  ASSERT_EQ(title->getState(), ObjBase::kFadeIn);
  // The cut-out panes blend with the destination alpha.
  for (const char* tag : {"nuki_tex", "efect_00", "efect_01"}) {
    auto* pane = static_cast<Q2DPicture*>(title->mScreen->findByTag(Q2DTag(tag)));
    const std::uint8_t* blend = pane->getMaterial()->mPixelBlock.mBlend;
    EXPECT_EQ(blend[0], 1) << tag;
    EXPECT_EQ(blend[1], 7) << tag;
    EXPECT_EQ(blend[2], 6) << tag;
  }
  // The start ran the first fade frames already.
  const int before = title->mAlpha / 16;
  std::vector<int> shown;
  while (title->getState() == ObjBase::kFadeIn && shown.size() < 40) {
    frame();
    shown.push_back(title->mScreen->getAlpha());
  }
  ASSERT_EQ(before + static_cast<int>(shown.size()), 16) << "alpha 0 ... 240, 16 a frame";
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], 16 * (before + static_cast<int>(i)));
  EXPECT_EQ(framesIn(*this, title, ObjBase::kMain), ObjDayEndResultTitl::kHoldFrames);
  EXPECT_EQ(title->mFrameCount, 90);
  frame();
  EXPECT_EQ(title->mScreen->getAlpha(), 255) << "the first fade-out frame";
  EXPECT_EQ(screens_->getDayEndResultState(), -1) << "no page yet";
  const int out = 1 + framesIn(*this, title, ObjBase::kFadeOut);
  EXPECT_EQ(out, 16);
  settle();
  EXPECT_EQ(current(), 20003u);
  EXPECT_EQ(screens_->getDayEndResultState(), 0) << "the items page runs";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DayEndTitle, AOnTheFirstMainFrameEndsTheHold) {
  ObjDayEndResultTitl* title = open();
  ASSERT_NE(title, nullptr);
  framesIn(*this, title, ObjBase::kFadeIn);
  ASSERT_EQ(title->getState(), ObjBase::kMain);
  frame(0, 0x100);
  EXPECT_EQ(title->getState(), ObjBase::kFadeOut);
  EXPECT_EQ(title->mFrameCount, 1);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DayEndTitle, ARefusedItemsPageEndsTheResultsInsteadOfHanging) {
  ObjDayEndResultTitl* title = open();
  ASSERT_NE(title, nullptr);
  mgr()->getCurrentScene()->addObject(new Refuser(), nullptr);
  for (int i = 0; i < 200 && title->getState() != ObjBase::kIdle; ++i) frame(0, 0x100);
  ASSERT_EQ(title->getState(), ObjBase::kIdle);
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_TRUE(title->mRefused);
  EXPECT_EQ(current(), 20010u) << "no page follows";
  EXPECT_EQ(screens_->getDayEndResultState(), 1) << "the result state can close";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DayEndTitle, ARecordOtherThanTheDayEndRecordIsFatal) {
  hd::Screen::DispDayEndResultTitl alone;
  Screen::SetSceneArg set(20010, &alone, true);
  ASSERT_TRUE(mgr()->setScene(&set));
  mgr()->startScene(nullptr);
  settle();
  auto* title = page<ObjDayEndResultTitl>("ObjDayEndResultTitl");
  ASSERT_NE(title, nullptr);
  for (int i = 0; i < 200 && title->getState() != ObjBase::kIdle; ++i) frame(0, 0x100);
  EXPECT_EQ(panics_.only(), "disp member err");
}

}  // namespace
