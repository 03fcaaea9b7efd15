// The picture books' shared parts: the book's record check, the scrolling
// message pane's shared sizes, and the detail window's opening, hold and
// closing with its bobbing icon, text clip, scroll arrow and icons.
#include "Delvane/zukan2D.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Delvane/DispMembers.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "T2QME/windowMessage.h"
#include "plugProjectDelvaneU/DelvaneFixture.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/T2QME/MessageFixture.h"
#include "support/zukan_files.h"

namespace {

using Delvane::TZukanWindow;

class ZukanWindow : public delvane_test::DelvaneTest {
 protected:
  // The message manager with its font: the scrolling text's control.
  void SetUp() override {
    DelvaneTest::SetUp();
    kit().insertDisc(message_test::discFiles());
    ASSERT_NE(T2QME::Mgr::create(QKRHeap::getCurrentHeap()), nullptr);
  }
  TZukanWindow* make(const std::string& without = "") {
    mount(test_support::zukan_window_archive(without));
    auto* window = new TZukanWindow(archive_);
    window->create("zukan_mess_window.blo", 0x1040000);
    return window;
  }
  static Q2DPane* pane(TZukanWindow* w, const char* tag) { return w->mScreen->findByTag(Q2DTag(tag)); }
};

TEST_F(ZukanWindow, ABookTakesOnlyItsOwnRecord) {
  Delvane::DispMemberZukanEnemy enemy;
  Delvane::DispMemberZukanItem item;
  EXPECT_EQ(Delvane::zukanMemberOf(&enemy, Delvane::DispMemberZukanEnemy::kMember, 120), &enemy);
  EXPECT_EQ(Delvane::zukanMemberOf(&item, Delvane::DispMemberZukanItem::kMember, 131), &item);
  EXPECT_EQ(takeStops(), "");
  EXPECT_EQ(Delvane::zukanMemberOf(&item, Delvane::DispMemberZukanEnemy::kMember, 120), nullptr);
  EXPECT_EQ(Delvane::zukanMemberOf(nullptr, Delvane::DispMemberZukanItem::kMember, 131), nullptr);
  EXPECT_EQ(takeStops(),
            "src/plugProjectDelvaneU/zukan2D:120 set DebugHeapParent. mail to delvun.\n\n"
            "src/plugProjectDelvaneU/zukan2D:131 set DebugHeapParent. mail to delvun.\n\n");
}

// Every construction puts the shared line height and spacing back; a value
// set after it holds for every later reset, of any instance.
TEST_F(ZukanWindow, TheScrollingTextSharesItsLineSizesAcrossInstances) {
  using Delvane::TCallbackScrollMsg;
  TCallbackScrollMsg::sLineHeight = 30.0f;
  TCallbackScrollMsg::sLineSpacing = 7.0f;
  TZukanWindow* window = make();
  ASSERT_NE(window->mTextCallback, nullptr);
  EXPECT_EQ(TCallbackScrollMsg::sLineHeight, 48.0f);
  EXPECT_EQ(TCallbackScrollMsg::sLineSpacing, 15.0f);
  T2QME::TRenderingProcessor* renderer = window->mTextCallback->mControl->getRenderer();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->mLineSpacing, 15.0f);
  TCallbackScrollMsg::sLineSpacing = 21.0f;
  auto* other = new TCallbackScrollMsg();
  EXPECT_EQ(TCallbackScrollMsg::sLineSpacing, 15.0f) << "a construction puts it back";
  TCallbackScrollMsg::sLineSpacing = 21.0f;
  window->mTextCallback->reset();
  EXPECT_EQ(renderer->mLineSpacing, 21.0f) << "the value as it stands at the reset";
  EXPECT_EQ(window->mTextCallback->mControl->mScrollSpeed, 3.5f);
  EXPECT_EQ(window->mTextCallback->mControl->mFollowRate, 0.08f);
  // A text that fits does not scroll.
  EXPECT_EQ(window->scrollRemainder(), 0.0f);
  // Only a text box takes the text.
  other->mPane = pane(window, "Wwincap");
  other->init();
  EXPECT_EQ(takeStops(), "src/plugProjectDelvaneU/zukan2D:131 T2Assert\n");
  other->mPane = nullptr;
  delete other;
  delete window;
}

TEST_F(ZukanWindow, OpensOverTwelveFramesHoldsThenClosesBack) {
  TZukanWindow* window = make();
  ASSERT_NE(window->mScreen, nullptr);
  EXPECT_EQ(window->mState, TZukanWindow::kClosed);
  window->close();
  EXPECT_EQ(window->mState, TZukanWindow::kClosed) << "closing a closed window does nothing";
  window->update();
  EXPECT_EQ(window->currentFrame(), 0.0f) << "closed: nothing runs";

  window->open();
  EXPECT_EQ(window->mState, TZukanWindow::kOpening);
  Q2DPane* icon = pane(window, "Nicon");
  int frames = 0;
  while (window->mState == TZukanWindow::kOpening && frames < 60) {
    window->update();
    ++frames;
    if (frames == 6) {
      // Half a frame per update: frame 3, the icon at half its size (the
      // wobble started at frame 0 moves it a little).
      EXPECT_FLOAT_EQ(window->currentFrame(), 3.0f);
      EXPECT_FLOAT_EQ(icon->getScaleX(), 0.5f * window->mIconWobble.mScale);
      EXPECT_NE(window->mIconWobble.mScale, 1.0f);
    }
  }
  EXPECT_EQ(frames, 26) << "past frame 12";
  for (int i = 0; i < 5; ++i) window->update();
  EXPECT_EQ(window->mState, TZukanWindow::kOpen);
  EXPECT_FLOAT_EQ(window->currentFrame(), 12.0f) << "held";
  // The icon bobs: its translation moves by the bob each frame.
  const float y = icon->getTranslateY();
  window->update();
  EXPECT_NE(icon->getTranslateY(), y);
  // The text is clipped to the frame, inset 10, 5, 10 and 10 (the frame's
  // place is known once drawn).
  Graphics graphics;
  Q2DOrthoGraph graph(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  window->draw(graphics, graph);
  window->update();
  const Q2DPoint3 corner0 = pane(window, "Wwincap")->getGlobalCorner(0);
  const Q2DPoint3 corner3 = pane(window, "Wwincap")->getGlobalCorner(3);
  EXPECT_FLOAT_EQ(window->mTextClip->mX0, corner0.x + 10.0f);
  EXPECT_FLOAT_EQ(window->mTextClip->mY0, corner0.y + 5.0f);
  EXPECT_FLOAT_EQ(window->mTextClip->mX1, corner3.x - 10.0f);
  EXPECT_FLOAT_EQ(window->mTextClip->mY1, corner3.y - 10.0f);
  EXPECT_GT(window->mTextClip->mX1, window->mTextClip->mX0);

  window->close();
  EXPECT_EQ(window->mState, TZukanWindow::kClosing);
  frames = 0;
  while (window->mState != TZukanWindow::kClosed && frames < 60) {
    window->update();
    ++frames;
  }
  EXPECT_EQ(frames, 23) << "back to frame 1 at half a frame per update";
  EXPECT_EQ(window->currentFrame(), 0.0f);
  EXPECT_EQ(takeStops(), "");
  delete window;
}

TEST_F(ZukanWindow, ScrollArrowIconsColoursAndMissingPanes) {
  TZukanWindow* window = make();
  // Below 0.1 counts as none; a speed below 1 starts again from 0.
  struct Step {
    float input;
    float velocity;
  };
  const Step steps[] = {{0.05f, 0.0f}, {1.0f, 0.5f}, {1.0f, 0.5f}, {-1.0f, -0.5f}, {0.0f, 0.0f}};
  for (const Step& s : steps) {
    window->setScrollArrow(s.input);
    EXPECT_FLOAT_EQ(window->mScrollVelocity, s.velocity) << s.input;
  }
  window->mScrollVelocity = 3.0f;
  window->setScrollArrow(0.0f);
  EXPECT_FLOAT_EQ(window->mScrollVelocity, 3.0f - 3.0f * 0.15f) << "a fast arrow slows down";
  window->setScrollArrow(-1.0f);
  EXPECT_FLOAT_EQ(window->mScrollVelocity, 2.55f + (-5.0f - 2.55f) * 0.1f);

  window->showIcon(1);
  EXPECT_FALSE(pane(window, "P_icon_a")->isVisible());
  EXPECT_TRUE(pane(window, "P_icon_b")->isVisible());
  window->showIcon(0);
  EXPECT_TRUE(pane(window, "P_icon_a")->isVisible());
  EXPECT_FALSE(pane(window, "P_icon_b")->isVisible());
  window->showIcon(2);
  EXPECT_EQ(takeStops(), "src/plugProjectDelvaneU/zukan2D:560 T2Assert\n");
  const std::int16_t frame[4] = {10, -20, 30, 255};
  const std::int16_t c0[4] = {1, 2, 3, 4};
  const std::int16_t c1[4] = {-5, 6, -7, 8};
  window->setFrameColour(frame);
  window->setIconColours(c0, c1);
  auto colour = [&](const char* tag, std::uint32_t slot) {
    auto* material = static_cast<Q2DPicture*>(pane(window, tag))->getMaterial();
    return material != nullptr && material->mTevBlock != nullptr ? material->mTevBlock->getRegisterColor(slot) : nullptr;
  };
  ASSERT_NE(colour("Pwinmap", 1), nullptr);
  EXPECT_EQ(colour("Pwinmap", 1)->g, -20);
  EXPECT_EQ(colour("P_icon_l", 0)->b, 3);
  EXPECT_EQ(colour("P_icon_l", 1)->r, -5);
  EXPECT_FALSE(pane(window, "P_icon_l")->getInheritAlpha());
  delete window;

  // Required panes stop the game when missing; the icons are optional.
  struct Missing {
    const char* tag;
    const char* stop;
  };
  const Missing missing[] = {{"Nicon", "src/plugProjectDelvaneU/zukan2D:431 T2Assert\n"},
                             {"Pwinmap", "src/plugProjectDelvaneU/zukan2D:432 T2Assert\n"},
                             {"P_icon_l", "src/plugProjectDelvaneU/zukan2D:433 T2Assert\n"},
                             {"Wwincap", "src/plugProjectDelvaneU/zukan2D:436 T2Assert\n"},
                             {"P_icon_b", ""}};
  for (const Missing& m : missing) {
    TZukanWindow* w = make(m.tag);
    EXPECT_EQ(takeStops(), m.stop) << m.tag;
    w->showIcon(1);
    w->update();
    delete w;
    takeStops();
  }
}

}  // namespace
