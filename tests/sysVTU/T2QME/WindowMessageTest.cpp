// The window and picture-book message families: the curved edges, the
// appear styles, the page turn, the sounds and their suppression, and the
// picture book's scroll.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Game/MoviePlayer.h"
#include "Quarto/Q2D/Q2DFakeFont.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "T2QME/windowMessage.h"
#include "sysVTU/T2QME/MessageFixture.h"

namespace {

using namespace message_test;
using T2QME::TSequenceProcessor;
namespace Window = T2QME::Window;

class WindowMessage : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    Game::moviePlayer = nullptr;
  }
  void TearDown() override {
    Game::moviePlayer = nullptr;
    MessageTest::TearDown();
  }
  template <typename Control>
  void step(Control& control) {
    control.update(pad1_.get(), pad2_.get());
  }
  q2d_test::FakeFont font_;
};

TEST_F(WindowMessage, CharactersFadeOverTheCurvedEdges) {
  Window::TRenderingProcessor r(nullptr);
  r.mBoxHeight = 200.0f;
  struct Row {
    float y;
    int alpha;
  } rows[] = {{-31, 0}, {-30, 0}, {-15, 127}, {-0.5f, 251}, {0, 255}, {199, 255}, {215, 127}, {230, 0}, {231, 0}};
  float main[3][4], shadow[3][4];
  for (const Row& row : rows) EXPECT_EQ(r.computeCharacterTransform(5, row.y, main, shadow), row.alpha) << row.y;
  // Without a pool: a plain translation; the shadow 10 right and 5 down.
  EXPECT_EQ(r.computeCharacterTransform(5, 50, main, shadow), 255);
  EXPECT_FLOAT_EQ(main[0][0], 1.0f);
  EXPECT_FLOAT_EQ(main[0][3], 5.0f);
  EXPECT_FLOAT_EQ(main[1][3], 50.0f);
  EXPECT_FLOAT_EQ(shadow[0][3], 15.0f);
  EXPECT_FLOAT_EQ(shadow[1][3], 55.0f);
  // Past the edge the character is tilted back and pushed away by r - q.
  r.computeCharacterTransform(5, -15, main, shadow);
  EXPECT_NEAR(main[2][3], 30.0f - std::sqrt(900.0f - 225.0f), 1e-3f);
  r.computeCharacterTransform(5, 215, main, shadow);
  EXPECT_NEAR(main[2][3], 30.0f - std::sqrt(900.0f - 225.0f), 1e-3f) << "past the bottom edge as the top";
  // The alpha factor scales the answer; the pane and view matrices apply.
  r.mAlphaFactor = 0.5f;
  const float pane[3][4] = {{1, 0, 0, 100}, {0, 1, 0, 7}, {0, 0, 1, 0}};
  const float view[3][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 0}};
  r.mPaneMtx = pane;
  r.mViewMtx = view;
  EXPECT_EQ(r.computeCharacterTransform(5, 50, main, shadow), 127);
  EXPECT_FLOAT_EQ(main[0][3], 210.0f);
  EXPECT_FLOAT_EQ(main[1][3], 114.0f);
}

TEST_F(WindowMessage, AppearStylesAndThePool) {
  Window::TRenderingProcessor r(nullptr);
  r.mBoxHeight = 200.0f;
  r.initDrawInfoPool(2);
  float main[3][4], shadow[3][4];
  struct Row {
    std::uint8_t style;
    float scaleX, y;
  } rows[] = {{0, 0.0f, 100.0f}, {1, 3.0f, 100.0f}, {2, 1.0f, 40.0f}, {7, 0.0f, 0.0f}};
  for (const Row& row : rows) {
    r.resetOffsets();
    r.mTextStyle = row.style;
    r.mElementsDrawn = 0;
    r.computeCharacterTransform(0, 100, main, shadow);
    EXPECT_NEAR(main[0][0], row.scaleX, 1e-4f) << int(row.style);
    EXPECT_NEAR(main[1][3], row.y, 1e-4f) << int(row.style);
    // After the duration the character has settled (style 7 stays zero).
    for (int i = 0; i < 30; ++i) r.tick();
    EXPECT_FLOAT_EQ(r.findDrawInfo(0)->mTime, 0.5f);
    r.computeCharacterTransform(0, 100, main, shadow);
    EXPECT_NEAR(main[0][0], row.style == 7 ? 0.0f : 1.0f, 1e-4f) << int(row.style);
    EXPECT_NEAR(main[1][3], row.style == 7 ? 0.0f : 100.0f, 1e-4f) << int(row.style);
  }
  // An exhausted pool draws without the appear animation.
  r.resetOffsets();
  r.mTextStyle = 1;
  for (int i = 0; i < 3; ++i) {
    r.mElementsDrawn = i;
    r.computeCharacterTransform(0, 100, main, shadow);
  }
  EXPECT_EQ(r.findDrawInfo(2), nullptr);
  EXPECT_NE(r.findDrawInfo(1), nullptr);
  EXPECT_FLOAT_EQ(main[0][0], 1.0f);
  // A second pool stops the game.
  r.initDrawInfoPool(4);
  EXPECT_EQ(common_test::PanicCapture::stops().front().file, "src\\sysVTU\\windowMessage");
  EXPECT_EQ(panics_.only(), "T2Assert");
}

TEST_F(WindowMessage, PageTurnMovesOneBoxHeightInHalfASecondOrAQuarterWithB) {
  load({speed(0) + "first" + pageBreak() + "\nsecond"}, {{9, 0}});
  for (bool holdB : {false, true}) {
    auto control = makeControl<Window::TControl>();
    control->setFont(&font_);
    control->initDrawInfoPool(64);
    control->getRenderer()->mBoxHeight = 120.0f;
    pads(0, 0);
    ASSERT_TRUE(control->selectById(9, 0));
    TSequenceProcessor* seq = control->getSequence();
    for (int i = 0; i < 60; ++i) step(*control);
    ASSERT_NE(seq->mFlags & TSequenceProcessor::kPageWaiting, 0u);
    pads(0, TSequenceProcessor::kButtonA);
    step(*control);
    ASSERT_NE(seq->mFlags & TSequenceProcessor::kStopped, 0u);
    int frames = 0;
    while ((seq->mFlags & TSequenceProcessor::kPageTurned) != 0 && frames < 100) {
      pads(holdB ? TSequenceProcessor::kButtonB : TSequenceProcessor::kButtonA, 0);
      step(*control);
      ++frames;
    }
    // 0.5 s (0.25 s with B) of frames, and the frame that ends the turn;
    // the float sum may reach the half a frame early.
    EXPECT_GE(frames, holdB ? 16 : 31) << holdB;
    EXPECT_LE(frames, holdB ? 17 : 32) << holdB;
    EXPECT_FLOAT_EQ(control->getRenderer()->mOffsetY, -120.0f);
    EXPECT_EQ(seq->mFlags & TSequenceProcessor::kStopped, 0u);
  }
}

TEST_F(WindowMessage, SoundsAndTheirSuppression) {
  load({"ab" + tag(2, 2, "\x01") + "c" + pageBreak() + "d", std::string(30, 'z')}, {{10, 0}, {10, 1}});
  auto control = makeControl<Window::TControl>();
  control->setFont(&font_);
  pads(0, 0);
  ASSERT_TRUE(control->selectById(10, 0));
  for (int i = 0; i < 60; ++i) step(*control);
  using P = std::pair<std::uint32_t, bool>;
  EXPECT_EQ(recorders().messageSe, (std::vector<P>{{6214, false}, {6224, false}, {6224, true}, {6239, false}}));
  // B skips: the message sound stops, the skip sound plays, the characters
  // after it are quiet while fast-forwarding.
  recorders() = {};
  ASSERT_TRUE(control->selectById(10, 1));
  for (int i = 0; i < 10; ++i) step(*control);
  const std::size_t before = recorders().messageSe.size();
  EXPECT_GT(before, 0u);
  pads(0, TSequenceProcessor::kButtonB);
  step(*control);
  pads(0, 0);
  for (int i = 0; i < 10; ++i) step(*control);
  EXPECT_EQ(recorders().messageSe.size(), before);
  EXPECT_EQ(recorders().stops, 1);
  EXPECT_EQ(recorders().systemSe, (std::vector<std::uint32_t>{6254}));
  // A skipping cut scene keeps typing quiet.
  Game::MoviePlayer player;
  player.mFlags = Game::MoviePlayer::kActive | Game::MoviePlayer::kSkipping;
  Game::moviePlayer = &player;
  recorders() = {};
  ASSERT_TRUE(control->selectById(10, 0));
  for (int i = 0; i < 60; ++i) step(*control);
  EXPECT_TRUE(recorders().messageSe.empty());
  // Without the sound manager a typing sound stops the game.
  Game::moviePlayer = nullptr;
  TSGame::SeMgr::sInstance = nullptr;
  ASSERT_TRUE(control->selectById(10, 1));
  for (int i = 0; i < 10; ++i) step(*control);
  ASSERT_FALSE(panics_.messages().empty());
  EXPECT_EQ(panics_.messages()[0], "T2Assert");
  EXPECT_EQ(common_test::PanicCapture::stops().front().file, "include\\TSSystem/TSGame");
}

TEST_F(WindowMessage, PictureBookScrollsLineByLine) {
  std::string text;
  for (int i = 0; i < 11; ++i) text += "line" + pageBreak() + "\n";
  load({text}, {{11, 0}});
  auto control = makeControl<T2QME::IllustratedBook::TControl>();
  control->setFont(&font_);
  control->getRenderer()->mBoxHeight = 200.0f;
  ASSERT_TRUE(control->selectById(11, 0));
  EXPECT_EQ(panics_.only(), "");  // page breaks do not start pages
  control->getRenderer()->mLineIndex = 10;
  control->update(nullptr, nullptr);
  EXPECT_FLOAT_EQ(control->mLowest, -252.0f);
  EXPECT_FLOAT_EQ(control->getScrollRatio(), 0.0f);
  // Down: 3.5 a frame; release snaps to the next lower line.
  for (int i = 0; i < 20; ++i) control->scroll(-1.0f);
  EXPECT_FLOAT_EQ(control->mScroll, -70.0f);
  EXPECT_FLOAT_EQ(control->mSnap, -84.0f);
  control->scroll(0.0f);
  EXPECT_FLOAT_EQ(control->mScroll, -84.0f);
  // Up: towards the top.
  for (int i = 0; i < 4; ++i) control->scroll(1.0f);
  EXPECT_FLOAT_EQ(control->mSnap, -42.0f);
  for (int i = 0; i < 200; ++i) control->scroll(-1.0f);
  EXPECT_FLOAT_EQ(control->mScroll, -252.0f);
  EXPECT_FLOAT_EQ(control->getScrollRatio(), 1.0f);
  // The draw offset follows at 0.08 a frame.
  const float before = control->getRenderer()->mOffsetY;
  control->update(nullptr, nullptr);
  EXPECT_NEAR(control->getRenderer()->mOffsetY, before + (-252.0f - before) * 0.08f, 1e-3f);
  // And up to the top, no further.
  for (int i = 0; i < 200; ++i) control->scroll(1.0f);
  EXPECT_FLOAT_EQ(control->mScroll, 0.0f);
  EXPECT_FLOAT_EQ(control->getScrollRatio(), 0.0f);
  control->reset();
  EXPECT_FLOAT_EQ(control->mScroll, 0.0f);
  EXPECT_FLOAT_EQ(control->mLowest, 0.0f);
  // Only a text box may be attached; drawing needs one.
  Q2DPane pane(0, Q2DBox{0, 0, 10, 10});
  control->attachTextBox(&pane);
  control->draw(nullptr, nullptr);
  EXPECT_EQ(panics_.messages().size(), 2u);
}

}  // namespace
