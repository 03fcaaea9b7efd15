// The explanation window's slide and the confirm-end window's opening.
#include <gtest/gtest.h>

#include <string>

#include "Delvane/DispMembers.h"
#include "Delvane/dvWindows.h"
#include "Screen/screenScene.h"
#include "cw/DispMembers.h"
#include "plugProjectDelvaneU/DelvaneFixture.h"
#include "sysVTU/Graphics.h"

namespace {

// Counts the draws of the screen it is attached to.
class DrawCounter : public T2DScreen::CallBackNode, public QKRHeapObject {
 public:
  // Runs as part of drawing the pane it hangs on, so the count stays put whenever a window leaves
  // out its screen's draw.
  void draw(Graphics&, Q2DGrafContext&) override { ++mDraws; }
  int mDraws = 0;
};

class Window : public Delvane::TSelectExplanationWindow {
 public:
  using TSelectExplanationWindow::TSelectExplanationWindow;
  // Takes the window's opened hook, so a test can check that it fires on the update that finishes
  // the slide and not on the ones after it.
  void onOpened() override { ++mOpened; }
  int mOpened = 0;
};

// A scene that holds a record the way a Delvane scene does.
class RecordScene : public Screen::SceneBase {
 public:
  std::uint32_t getSceneType() const override { return 10041; }
  std::uint32_t getOwnerID() const override { return Delvane::kOwnerDL; }
  std::uint32_t getMemberID() const override { return cw::Screen::makeId("LECT"); }
  const char* getResName() const override { return ""; }
  // Empty because the test adds its window itself with addObject, once the record is in place.
  void doCreateObj(QKRArchive*) override {}
};

class DvWindows : public delvane_test::DelvaneTest {
 protected:
  // The layout needs a pane tagged Pback to carry the counter; the caller keeps the returned
  // pointer to read the count later.
  DrawCounter* counter(T2DScreen::Mgr* screen) {
    auto* c = new DrawCounter();
    screen->addCallBack(Q2DTag("Pback"), c);
    return c;
  }
  Graphics graphics_;
  Q2DOrthoGraph graph_{0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f};
};

// Each update moves mSlideProgress by 0.12, so eight give 0.96 and the ninth is held at 1 instead
// of 1.08. The slide offset fades out with the progress: at 0 the whole -800 is added to the
// resting -15.2, which gives -815.2, and at 1 only -15.2 is left.
TEST_F(DvWindows, TheExplanationWindowOpensOnItsNinthFrameAndMovesWhileClosed) {
  Window w(archive_, 1);
  w.create("info_window.blo", 0x1040000);
  ASSERT_NE(w.mScreen, nullptr);
  w.addAnim("gameover_vesk.btk");
  EXPECT_FLOAT_EQ(w.mAnims[0]->mSpeed, 0.5f);
  DrawCounter* draws = counter(w.mScreen);
  w.mSlideOffsetY = -800.0f;
  // Closed: not drawn, but placed and scaled every frame.
  w.mScaleMgr.up(0.5f, 30.0f, 0.8f, 0.0f);
  w.update();
  EXPECT_FLOAT_EQ(w.mScreen->mTuneOffsetY, -815.2f);
  EXPECT_NE(w.mScreen->mTuneScaleX, 0.95f) << "the wobble runs while closed";
  w.draw(graphics_, graph_);
  EXPECT_EQ(draws->mDraws, 0);
  // A fresh scale manager drops the wobble started above, which could still disturb the exact 0.95
  // expected when the slide ends.
  w.mScaleMgr = cw::Screen::ScaleMgr();
  w.open();
  for (int i = 0; i < 8; ++i) w.update();
  EXPECT_NEAR(w.mSlideProgress, 0.96f, 1e-5f);
  EXPECT_EQ(w.mWindowState, Window::kOpening);
  EXPECT_EQ(w.mOpened, 0);
  w.update();
  EXPECT_FLOAT_EQ(w.mSlideProgress, 1.0f);
  EXPECT_EQ(w.mWindowState, Window::kOpen);
  EXPECT_EQ(w.mOpened, 1);
  EXPECT_FLOAT_EQ(w.mScreen->mTuneOffsetY, -15.2f);
  EXPECT_FLOAT_EQ(w.mScreen->mTuneScaleX, 0.95f);
  w.update();
  EXPECT_EQ(w.mOpened, 1) << "once";
  w.draw(graphics_, graph_);
  EXPECT_EQ(draws->mDraws, 1);
  // Closing halfway, then opening again from there.
  w.close();
  // Four steps down from 1 give 1 - 4 × 0.12 = 0.52; the reopening then climbs from there to 0.64
  // and does not jump back to 0.
  for (int i = 0; i < 4; ++i) w.update();
  EXPECT_NEAR(w.mSlideProgress, 0.52f, 1e-5f);
  w.open();
  w.update();
  EXPECT_NEAR(w.mSlideProgress, 0.64f, 1e-5f);
  w.close();
  // Five steps down from 0.64 leave 0.04, so the sixth is cut off at 0, and that same update
  // closes the window and clears the step.
  for (int i = 0; i < 6; ++i) w.update();
  EXPECT_EQ(w.mWindowState, Window::kClosed);
  EXPECT_FLOAT_EQ(w.mSlideProgress, 0.0f);
  EXPECT_FLOAT_EQ(w.mSlideStep, 0.0f);
}

TEST_F(DvWindows, TheConfirmWindowOpensOnTheSecondAnswerAndSkipsItsFirstDraw) {
  RecordScene scene;
  Delvane::DispMemberVsSelect select;
  cw::Screen::DispMemberWorldMapInfoWin0 record;
  record.mInitialCursor = 0;
  // Starts on the first answer so that the 1 read after start can only come from the window
  // writing into the record.
  record.mMessageId1 = Q2DTag("4710_00");
  select.addSubMember(&record);
  // The window reaches the record through this pointer, as a submember of select, so it has to be
  // set before the window starts.
  scene.mDispMember = &select;
  auto* w = new Delvane::TConfirmEndWindow("endWindow");
  scene.addObject(w, archive_);
  ASSERT_NE(w->mScreen, nullptr);
  ASSERT_NE(w->mTexts[0], nullptr);
  ASSERT_NE(w->mTexts[1], nullptr);
  w->setMessage(Q2DTag("6018_00"));
  EXPECT_EQ(w->mTexts[1]->mBody->getUserInfo(), Q2DTag("6018_00"));
  DrawCounter* draws = counter(w->mScreen);
  ASSERT_TRUE(w->start(nullptr));
  EXPECT_EQ(w->mChoice, 1);
  EXPECT_EQ(record.mInitialCursor, 1) << "whatever the record held";
  EXPECT_EQ(w->mTexts[0]->mBody->getUserInfo(), Q2DTag("4710_00"));
  EXPECT_TRUE(w->mIsOpen);
  EXPECT_FALSE(w->mIsShown);
  // The first draw after a start only turns mIsShown on; the screen itself is drawn from the
  // second call.
  w->draw(graphics_);
  EXPECT_EQ(draws->mDraws, 0) << "nothing on the first draw";
  EXPECT_TRUE(w->mIsShown);
  w->draw(graphics_);
  EXPECT_EQ(draws->mDraws, 1);
  // Slid in: the texts restart one after the other.
  while (w->getState() == Screen::ObjBase::kFadeIn) w->update();
  EXPECT_FLOAT_EQ(w->mTexts[0]->mAnim->mSpeed, 1.0f);
  EXPECT_FLOAT_EQ(w->mTexts[0]->mAnim->mDelay, 0.05f);
  EXPECT_FLOAT_EQ(w->mTexts[1]->mAnim->mDelay, 0.1f);
  ASSERT_TRUE(w->end(nullptr));
  w->update();
  EXPECT_FALSE(w->mIsOpen);
  EXPECT_TRUE(w->mIsShown) << "shown until the fade-out has finished";
  // The limit of 30 turns a fade-out that never ends into a failed check below instead of a hang.
  for (int i = 0; i < 30 && w->getState() != Screen::ObjBase::kIdle; ++i) w->update();
  EXPECT_EQ(w->getState(), Screen::ObjBase::kIdle);
  EXPECT_FALSE(w->mIsShown);
  EXPECT_FLOAT_EQ(w->mTexts[1]->mAnim->mSpeed, 0.0f) << "reset";
  EXPECT_FLOAT_EQ(w->mTexts[1]->mAnim->mFrame, 0.0f);
  // Started again without any record: still the second answer.
  scene.mDispMember = nullptr;
  // The earlier start left 1 here, so it is cleared to show that start sets it again even without
  // a record.
  w->mChoice = 0;
  ASSERT_TRUE(w->start(nullptr));
  EXPECT_EQ(w->mChoice, 1);
}

TEST_F(DvWindows, AWindowWithoutItsLayoutOrTextsStops) {
  mount(test_support::delvane_archive("info_window.blo"));
  Delvane::TConfirmEndWindow w("endWindow");
  w.create(archive_);
  EXPECT_EQ(w.mScreen, nullptr);
  Window e(archive_, 0);
  e.create("info_window.blo", 0x1040000);
  EXPECT_EQ(e.mScreen, nullptr);
  // Both windows' stops come back in the order of the create calls: the confirm window's must open
  // the text, and the explanation window's must follow right after it.
  const std::string stops = takeStops();
  EXPECT_EQ(stops.rfind("ObjWorldMapInfoWindow0:", 0), 0u) << stops;
  EXPECT_NE(stops.find(" T2Assert\ndvUtil:180 T2Assert\n"), std::string::npos) << stops;
  // Nothing of them runs without a screen.
  e.open();
  e.update();
  e.draw(graphics_, graph_);
  // Start still reports success without a screen, so update and draw are reached and have to cope
  // with the null pointer.
  ASSERT_TRUE(w.start(nullptr));
  w.update();
  w.draw(graphics_);
}

}  // namespace
