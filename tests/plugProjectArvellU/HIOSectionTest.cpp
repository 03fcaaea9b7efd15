// A game section switches off the kit's frame-time bar and its memory bar,
// debug overlays the kit's display draws over every frame, once it has its
// display: made with the section (its debug tree's set-up hides them) or
// handed to it.
#include <gtest/gtest.h>

#include "Quarto/QUtility/QUTFrameTimeBar.h"
#include "Quarto/framework/QFWDisplay.h"
#include "plugProjectArvellU/SectionFixture.h"
#include "sysVTU/StandInSections.h"

namespace {

struct PlainSection : Game::BaseHIOSection {
  PlainSection(QKRHeap* heap, bool makeDisplay) : BaseHIOSection(nullptr, heap, makeDisplay) {}
  bool doUpdate() override { return false; }
  void doDraw(Graphics&) override {}
};

class HIOSectionTest : public section_test::SectionTest {};

TEST_F(HIOSectionTest, ASectionWithItsDisplayHidesTheKitsTimeBars) {
  for (const bool own : {true, false}) {
    auto* section = new PlainSection(parent_, own);
    if (!own) section->setDisplay(QFWDisplay::createManager(nullptr, section->mHeap, 2, 1), 1);
    ASSERT_NE(section->mDisplay, nullptr) << own;
    QUTFrameTimeBar* bar = QUTFrameTimeBar::get();
    ASSERT_NE(bar, nullptr) << "the display made the bar";
    if (own) {
      // A new display's bar shows both until the debug tree is set up.
      EXPECT_TRUE(bar->mVisible);
      EXPECT_TRUE(bar->mMemoryBarVisible);
      section->initHIO(nullptr);
    }
    EXPECT_FALSE(bar->mVisible) << (own ? "its own display" : "a display handed to it");
    EXPECT_FALSE(bar->mMemoryBarVisible) << (own ? "its own display" : "a display handed to it");
    delete section;
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
