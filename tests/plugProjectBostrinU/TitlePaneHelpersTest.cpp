// The title screens' pane callbacks, tree helpers and cursor counter, on
// small layouts and animations made here.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "T2DScreen/T2DScreen.h"
#include "bos/bos2DCallBack.h"
#include "bos/bos2DGraph.h"
#include "bos/bosScreenBase.h"
#include "cw/MessageCallback.h"
#include "qstl/os/rng.h"
#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"
#include "support/rarc_writer.h"
#include "sysVTU/Controller.h"
#include "sysVTU/SystemFixture.h"
#include "support/archive_copy.h"

namespace {

using system_test::SystemTest;

// Builds the archive image in memory and mounts a copy of it on whatever heap is current at the
// call. The result can be null, so SetUp asserts on it before a test uses it.
QKRArchive* mountImage(const test_support::RarcWriter& writer) {
  return test_support::mount_archive_copy(writer.build(), QKRHeap::getCurrentHeap());
}

// Three text panes under a parent: no message, "00000000", and "Tmenu00".
std::vector<std::uint8_t> textLayout() {
  // Tmsg sits one level below its two siblings, under Nchild, so a helper that visits only the
  // direct children of Nroot would miss it. Each begin opens the children of the pane written just
  // before it and needs its own end.
  test_support::LayoutWriter w("blo2");
  w.info(608, 448, 0x000000FF);
  w.pan2({.tag = Q2DTag("Nroot"), .width = 300, .height = 200, .x = 10, .y = 20});
  w.begin();
  w.tbx2({.tag = Q2DTag("Tnone"), .user = 0, .width = 100, .height = 20}, {.text = "a"});
  w.tbx2({.tag = Q2DTag("Tzero"), .user = Q2DTag("00000000"), .width = 100, .height = 20}, {.text = "b"});
  w.pan2({.tag = Q2DTag("Nchild"), .width = 100, .height = 100});
  w.begin();
  w.tbx2({.tag = Q2DTag("Tmsg"), .user = Q2DTag("Tmenu00"), .width = 100, .height = 20}, {.text = "c"});
  w.end();
  w.end();
  w.ext();
  return w.finish();
}

// Each test gets a fresh archive with one animation and one layout, and one plain pane. The entry
// names given to the writer are the names that load and set look up later.
class TitlePaneHelpers : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    test_support::RarcWriter writer("test");
    writer.add("twenty.bck", test_support::sample_animation("bck1", 20));
    writer.add("text.blo", textLayout());
    archive_ = mountImage(writer);
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a null archive.
    // The pane is still null then, and TearDown's delete does nothing.
    ASSERT_NE(archive_, nullptr);
    pane_ = new Q2DPane(Q2DTag("p"), Q2DBox{0, 0, 10, 10});
  }
  void TearDown() override {
    delete pane_;
    SystemTest::TearDown();
  }

  // A player over the 20-frame animation bound to a plain pane.
  void loadPlayer(bos::E2DCallBack_AnmBase& player, int first, int last) {
    // The pane is bound here because play asserts on a player without one. load itself needs only
    // the archive.
    player.mPane = pane_;
    player.load("twenty.bck", archive_, first, last);
  }

  QKRArchive* archive_ = nullptr;
  Q2DPane* pane_ = nullptr;
};

// A tag is built by shifting in one byte per character, so the last character is always the lowest
// byte. Seven characters leave the top byte zero, with 'T' (0x54) in the byte below it, while
// "DLDL" fills just the low four bytes.
TEST_F(TitlePaneHelpers, TagsPackTheFirstCharacterIntoTheMostSignificantUsedByte) {
  EXPECT_EQ(Q2DTag("Tmenu00"), 0x00546D656E753030ull);
  EXPECT_EQ(Q2DTag("DLDL"), 0x444C444Cull);
  EXPECT_EQ(Q2DTag("5450_00"), 0x00353435305F3030ull);
}

TEST_F(TitlePaneHelpers, AnimationPlayerLengthsPlayOnceReverseAndStop) {
  // The last frame asked for is capped at the animation's own length of 20: 99999 and 25 both end
  // at 20, while 12 is below the cap and stays 12.
  const struct {
    int last;
    int end;
  } lengths[] = {{99999, 20}, {25, 20}, {12, 12}};
  for (const auto& c : lengths) {
    bos::E2DCallBack_AnmBase player;
    loadPlayer(player, 2, c.last);
    EXPECT_EQ(player.mFrameCtrl.mStart, 2);
    EXPECT_EQ(player.mFrameCtrl.mEnd, c.end) << c.last;
  }

  bos::E2DCallBack_AnmBase player;
  loadPlayer(player, 0, bos::E2DCallBack_AnmBase::kWholeLength);
  player.play(1.0f, 0, true);
  int updates = 0;
  // One frame per update from 0 reaches 20 in 20 updates. The limit of 100 only keeps a player
  // that never finishes from hanging the test.
  while (!player.isFinished() && updates < 100) {
    player.update();
    ++updates;
  }
  EXPECT_EQ(updates, 20);  // the update in which the control reports its end
  EXPECT_NEAR(player.mFrameCtrl.mFrame, 20.0f, 0.01f);
  player.update();
  EXPECT_TRUE(player.isFinished());  // stays until the next play

  // Without rewind a play continues from the frame it holds.
  player.mFrameCtrl.mFrame = 15.0f;
  // The player had finished on frame 20, so this play also has to clear the finished state. The
  // next update then goes from 15 to 16 and not from 0 to 1.
  player.play(1.0f, 0, false);
  EXPECT_FALSE(player.isFinished());
  player.update();
  EXPECT_FLOAT_EQ(player.mFrameCtrl.mFrame, 16.0f);

  // The rate is given as a positive number and stored negated, and the rewind of a reverse play
  // goes to the end frame, 20. At half a frame per update the way back takes about 40 updates,
  // well under the limit.
  player.playReverse(0.5f, true);
  EXPECT_FLOAT_EQ(player.mFrameCtrl.mFrame, 20.0f);
  EXPECT_FLOAT_EQ(player.mFrameCtrl.mRate, -0.5f);
  updates = 0;
  while (!player.isFinished() && updates < 100) {
    player.update();
    ++updates;
  }
  EXPECT_TRUE(player.isFinished());
  // The bound is one step of 0.5, so the control may stop on frame 0 or within its last step.
  EXPECT_LE(player.mFrameCtrl.mFrame, 0.5f);  // back on the first frame
  // Progress is the position in the animation, not the share of the play that is over: after a
  // reverse play it is near 0, not near 1.
  EXPECT_FLOAT_EQ(player.getProgress(), player.mFrameCtrl.mFrame / 20.0f);

  // A stopped player is inert and reports finished.
  player.play(1.0f, 0, true);
  player.stop();
  // Read after stop, so the loop below measures only what update does to a stopped player.
  const float held = player.mFrameCtrl.mFrame;
  for (int i = 0; i < 5; ++i) player.update();
  EXPECT_FLOAT_EQ(player.mFrameCtrl.mFrame, held);
  EXPECT_TRUE(player.isFinished());
  EXPECT_FALSE(player.mEnabled);
}

TEST_F(TitlePaneHelpers, AnimationPlayerRefusesMissingResourcesAndUnboundPlays) {
  bos::E2DCallBack_AnmBase player;
  player.load("missing.bck", archive_, 0, 99999);
  EXPECT_EQ(panics_.only(), "T2Assert");
  // Both panics carry the same text, so the first is cleared to let the next check answer for the
  // play alone.
  panics_.messages().clear();
  player.play(1.0f, 0, true);  // no pane bound
  EXPECT_EQ(panics_.only(), "T2Assert");
}

TEST_F(TitlePaneHelpers, RandomFrameDrawsOnceFromTheGameGenerator) {
  bos::E2DCallBack_AnmBase player;
  loadPlayer(player, 4, 99999);
  qstl::rng::set_sim_state(99);
  player.randomFrame();
  // The same seed again makes the test draw the very number that randomFrame drew first.
  qstl::rng::set_sim_state(99);
  const float r = static_cast<float>(qstl::rng::rand()) / 32767.0f;
  // The draw is scaled to 0..1 and spread over the loaded range, here frames 4 to 20, a span of
  // 16. A draw of 0 gives frame 4, and 32767 gives frame 20.
  EXPECT_FLOAT_EQ(player.mFrameCtrl.mFrame, 4.0f + 16.0f * r);
  // The new frame reaches the animation at once, without waiting for an update.
  EXPECT_FLOAT_EQ(player.mAnimation->getFrame(), player.mFrameCtrl.mFrame);
}

TEST_F(TitlePaneHelpers, BlinkersStepTheirFractionAndColourOnlyTextPanes) {
  bos::E2DCallBack_BlinkAlpha alpha;
  alpha.mPane = pane_;
  // The fraction starts at 0, which stands for mAlphaB, and 1 stands for mAlphaA. The first update
  // steps to 0.25 before it writes, so it gives 40 + 160 * 0.25 = 80. The fraction turns round at
  // both ends, hence 200 and 40 appear once per swing.
  alpha.mAlphaA = 200;
  alpha.mAlphaB = 40;
  alpha.mBlink.mStep = 0.25f;
  std::vector<int> seen;
  for (int i = 0; i < 9; ++i) {
    alpha.update();
    seen.push_back(pane_->getAlpha());
  }
  EXPECT_EQ(seen, (std::vector<int>{80, 120, 160, 200, 160, 120, 80, 40, 80}));

  // With the hold set, a fraction this close to zero counts as being there, and the update leaves
  // it alone where it would otherwise step by 0.25.
  alpha.mBlink.mHoldAtZero = true;
  alpha.mBlink.mT = 0.0005f;
  alpha.update();
  EXPECT_FLOAT_EQ(alpha.mBlink.mT, 0.0005f);

  bos::E2DCallBack_BlinkFontColor font;
  EXPECT_FALSE(font.mEnabled);
  font.update();
  EXPECT_FLOAT_EQ(font.mBlink.mT, 0.0f);  // disabled after construction
  font.mEnabled = true;
  font.mPane = pane_;  // not a text pane: t moves, nothing is coloured
  font.update();
  // The default step takes about 30 updates from one end to the other.
  EXPECT_NEAR(font.mBlink.mT, 0.03333f, 1e-6f);

  Q2DTextBox text;
  font.mPane = &text;
  font.mBlink.mT = 0.0f;
  font.mBlink.mStep = 0.5f;
  // The four entries are the character, gradient, black and white colours, in that order. Halfway,
  // each channel is the truncated mean: the first alpha is (0x80 + 0xFF) / 2 = 191.5, which
  // becomes 0xBF.
  const std::uint32_t a[4] = {0xFF000080, 0x00FF0080, 0x0000FF80, 0x10203040};
  const std::uint32_t b[4] = {0x00FF00FF, 0xFF0000FF, 0xFFFFFF00, 0x50607080};
  std::memcpy(font.mColorsA, a, sizeof a);
  std::memcpy(font.mColorsB, b, sizeof b);
  font.update();  // t = 0.5
  EXPECT_EQ(text.getCharColor(), 0x7F7F00BFu);
  EXPECT_EQ(text.getGradColor(), 0x7F7F00BFu);
  EXPECT_EQ(text.getBlackColor(), 0x7F7FFF40u);
  EXPECT_EQ(text.getWhiteColor(), 0x30405060u);
}

TEST_F(TitlePaneHelpers, WindowCursorAndWobbleScaleTheirPane) {
  bos::E2DCallBack_WindowCursor cursor;
  Q2DPane second(Q2DTag("s"), Q2DBox{0, 0, 4, 4});
  cursor.mPane = pane_;
  cursor.mSecondPane = &second;
  cursor.mFramesTotal = 4;
  // moveTo starts from the box that was the target until now, so this one is the start of the
  // move. The boxes hold edges, not sizes: the width grows from 30 - 10 = 20 to 90 - 50 = 40.
  cursor.mToBox = {10, 20, 30, 40};
  cursor.moveTo({50, 60, 90, 100});
  cursor.update();  // 3 of 4 left: a quarter of the way
  // A quarter of the way from 10 to 50 is 20, and the width is 20 + 20 / 4 = 25.
  EXPECT_FLOAT_EQ(pane_->getTranslateX(), 20.0f);
  EXPECT_FLOAT_EQ(pane_->getTranslateY(), 30.0f);
  EXPECT_FLOAT_EQ(pane_->getWidth(), 25.0f);
  EXPECT_FLOAT_EQ(pane_->getHeight(), 25.0f);
  EXPECT_FLOAT_EQ(second.getScaleX(), 1.1f);
  // Three updates finish the move. The other two check that the cursor then rests on its target
  // and does not overshoot.
  for (int i = 0; i < 5; ++i) cursor.update();
  EXPECT_FLOAT_EQ(pane_->getTranslateX(), 50.0f);
  EXPECT_FLOAT_EQ(pane_->getWidth(), 40.0f);

  bos::E2DCallBack_Purupuru wobble;
  wobble.mPane = pane_;
  wobble.mScaleMgr.up(0.5f, 10.0f, 0.5f, 0.0f);
  // The wobble swings around 1, so its largest value is kept over the run; the last frame alone
  // could be back near the rest size.
  float peak = 1.0f;
  for (int i = 0; i < 30; ++i) {
    wobble.update();
    peak = std::max(peak, pane_->getScaleX());
  }
  EXPECT_GT(peak, 1.05f);
  EXPECT_FLOAT_EQ(pane_->getScaleX(), wobble.mScale);
}

TEST_F(TitlePaneHelpers, TreeHelpersAndMessageCallbacksSkipPanesWithoutAMessage) {
  T2DScreen::Mgr_tuning screen;
  ASSERT_TRUE(screen.set("text.blo", 0x1100000, archive_));
  Q2DPane* root = bos::findPane(&screen, Q2DTag("Nroot"));
  ASSERT_NE(root, nullptr);
  // The return value counts the callbacks made. Of the three text panes, a user value of 0 and the
  // tag "00000000" both mean no message, which leaves Tmsg.
  EXPECT_EQ(bos::attachMessageCallbacks(&screen, &screen), 1);
  CNode* node = screen.mNodes.getChild();
  ASSERT_NE(node, nullptr);
  // The cast is unchecked. It holds because the count above is 1 and the attach call put that
  // callback into the screen's node list.
  auto* message = static_cast<cw::Screen::CallBack_Message*>(node);
  EXPECT_EQ(message->mPane, bos::findPane(&screen, Q2DTag("Tmsg")));
  EXPECT_EQ(message->mMessageId, Q2DTag("Tmenu00"));
  EXPECT_EQ(node->getNext(), nullptr);

  // Hiding reaches Tmsg two levels down but leaves the screen above the given root visible.
  bos::hideTree(root);
  EXPECT_FALSE(bos::findPane(&screen, Q2DTag("Tmsg"))->isVisible());
  EXPECT_TRUE(screen.isVisible());
  bos::showTree(root);
  EXPECT_TRUE(bos::findPane(&screen, Q2DTag("Tmsg"))->isVisible());
  bos::setInheritAlphaTree(root, false);
  EXPECT_FALSE(bos::findPane(&screen, Q2DTag("Tmsg"))->getInheritAlpha());

  EXPECT_EQ(bos::findPane(&screen, Q2DTag("Nmissing")), nullptr);
  // The failed lookup returns null and also panics. As this is the only panic of the test, the
  // panes without a message were skipped silently.
  EXPECT_EQ(panics_.only(), "T2Assert");
}

TEST_F(TitlePaneHelpers, BlendColorTruncatesEachChannel) {
  std::uint32_t out = 0;
  bos::blendColor(0xFF804020, 0x00204080, 0.7f, 0.3f, &out);
  // The two weighted parts are added before truncation. The second channel is 128 * 0.7 + 32 * 0.3
  // = 99.2, giving 99 (0x63); truncating each part first would give 89 + 9 = 98.
  EXPECT_EQ(out, 0xB263403Cu);
}

// The cursor counter's moves while a direction is held from frame 0.
std::vector<int> heldMoves(Controller& pad, float frameTime, float first, float repeat, int frames,
                           std::uint32_t held, int start = 0, int maxIndex = 100) {
  // The delays are given in seconds and counted in frames, so the frame time has to be set before
  // the cursor is made.
  sys->mDeltaTime = frameTime;
  std::int32_t index = start;
  bos::TPadCursor cursor;
  cursor.init(&pad, 0, maxIndex, &index, 3, first, repeat);
  std::vector<int> moves;
  // Held before the first update, so frame 0 counts as a new press. Each call makes a new cursor,
  // so a button left down by an earlier call starts afresh too.
  pad.mButton.mButton = held;
  for (int f = 0; f < frames; ++f) {
    cursor.update();
    if (cursor.isMoved()) moves.push_back(f);
  }
  return moves;
}

TEST_F(TitlePaneHelpers, CursorCounterMovesAtOnceThenAfterTheFirstThenEveryRepeatDelay) {
  Controller pad(0);
  const struct {
    float frameTime, first, repeat;
    std::vector<int> moves;
  } cases[] = {
      // 0.66 s = 39 frames, 0.15 s = 9 frames at 1/60 s.
      {1.0f / 60.0f, 0.66f, 0.15f, {0, 39, 48, 57, 66}},
      // 19 and 4 frames at 1/30 s.
      {1.0f / 30.0f, 0.66f, 0.15f, {0, 19, 23, 27, 31, 35, 39, 43, 47, 51, 55, 59, 63, 67}},
      // The file select's 1.0 s and 1.0 s: 59 frames each in single precision.
      {1.0f / 60.0f, 1.0f, 1.0f, {0, 59}},
      {1.0f / 30.0f, 1.0f, 1.0f, {0, 29, 58}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first / c.frameTime);
    EXPECT_EQ(heldMoves(pad, c.frameTime, c.first, c.repeat, 70, 0x0004), c.moves);
  }
  // Down and up together: +1 (down on axis 3) wins; at the last index
  // nothing moves.
  EXPECT_EQ(heldMoves(pad, 1.0f / 60.0f, 0.66f, 0.15f, 40, 0x000C), (std::vector<int>{0, 39}));
  // The index already equals the maximum, so isMoved stays false: it reports a changed index, not
  // a held button.
  EXPECT_TRUE(heldMoves(pad, 1.0f / 60.0f, 0.66f, 0.15f, 40, 0x0004, 5, 5).empty());

  // Frames from seconds, as every screen turns its times: single precision,
  // truncated, so most times of whole frames at 1/60 s come out one short
  // (3 s is 179 frames, 0.5 s 29) and a few whole (0.2 s is 12).
  sys->mDeltaTime = 1.0f / 60.0f;
  EXPECT_EQ(bos::Screen::secondsToFrames(1.0f), 59u);
  EXPECT_EQ(bos::Screen::secondsToFrames(30.0f), 1799u);
  EXPECT_EQ(bos::Screen::secondsToFrames(3.0f), 179u);
  EXPECT_EQ(bos::Screen::secondsToFrames(0.5f), 29u);
  EXPECT_EQ(bos::Screen::secondsToFrames(0.2f), 12u);
  sys->mDeltaTime = 1.0f / 30.0f;
  EXPECT_EQ(bos::Screen::secondsToFrames(1.0f), 29u);
  EXPECT_EQ(bos::Screen::secondsToFrames(30.0f), 899u);
}

TEST_F(TitlePaneHelpers, CursorCounterStickReleaseAndAxes) {
  Controller pad(0);
  sys->mDeltaTime = 1.0f / 60.0f;
  // Axes 0 and 1 are mirror images of each other, as are 2 and 3. On axis 3, button 0x4 or a stick
  // y of -0.6 adds one; on axis 2 the same input takes one away.
  const struct {
    int axis;
    std::uint32_t plusButton, minusButton;
    float plusX, plusY;
  } axes[] = {{0, 0x1, 0x2, -0.6f, 0}, {1, 0x2, 0x1, 0.6f, 0}, {2, 0x8, 0x4, 0, 0.6f}, {3, 0x4, 0x8, 0, -0.6f}};
  for (const auto& a : axes) {
    SCOPED_TRACE(a.axis);
    std::int32_t index = 9;  // clamped into [0, 5]
    bos::TPadCursor cursor;
    cursor.init(&pad, 0, 5, &index, a.axis, 0.66f, 0.15f);
    EXPECT_EQ(index, 5);
    pad.mButton.mButton = a.minusButton;
    cursor.update();
    EXPECT_EQ(index, 4);
    EXPECT_EQ(cursor.mPreviousIndex, 5);
    pad.mButton.mButton = 0;
    cursor.update();  // released: the next press moves at once
    pad.mButton.mButton = a.minusButton;
    cursor.update();
    EXPECT_EQ(index, 3);
    pad.mButton.mButton = 0;
    cursor.update();
    pad.mMainStick.mX = a.plusX;
    pad.mMainStick.mY = a.plusY;
    cursor.update();  // the stick alone, from a release
    // Still inside the first delay of 39 frames, so the two updates together add a single step,
    // from 3 to 4.
    cursor.update();
    EXPECT_EQ(index, 4);
    // The stick has to be released for one update, or the button below would continue the held
    // direction and wait for the delay.
    pad.mMainStick.mX = pad.mMainStick.mY = 0;
    cursor.update();
    pad.mButton.mButton = a.plusButton;
    cursor.update();
    EXPECT_EQ(index, 5);
  }
}

TEST(TitleSceneShapes, BoxAndCircleTests) {
  const bos::TBox box{-400, -250, 400, 340};
  // Points on an edge belong to the box.
  EXPECT_FALSE(box.isOutside(400, 340));
  EXPECT_TRUE(box.isOutside(401, 0));
  // The bottom edge is the nearest, 250 from the origin: a circle that just touches it is still
  // contained.
  EXPECT_TRUE(box.containsCircle(0, 0, 250));
  EXPECT_FALSE(box.containsCircle(0, 0, 251));
  // The centre is 20 left of the edge at -400, so a radius of 19 leaves a gap, and a radius of 20
  // touches, which is no longer a miss.
  EXPECT_TRUE(box.missesCircle(-420, 0, 19));
  EXPECT_FALSE(box.missesCircle(-420, 0, 20));
  float x = -500, y = 500;
  // The radius is taken off each edge: x becomes -400 + 10 and y becomes 340 - 10.
  box.clampInside(&x, &y, 10);
  EXPECT_FLOAT_EQ(x, -390);
  EXPECT_FLOAT_EQ(y, 330);

  const bos::TCircle circle{10, 20, 5};
  EXPECT_TRUE(circle.isOutside(10, 25.1f));
  // The offset (3, 4) has length 5, the radius, so the rim counts as inside.
  EXPECT_FALSE(circle.isOutside(13, 24));
  x = 10, y = 40;
  // The point is drawn towards the centre onto the rim, at 20 + 5. The result tells whether it was
  // moved, so the second call, already on the rim, returns false.
  EXPECT_TRUE(circle.clampInside(&x, &y));
  EXPECT_FLOAT_EQ(y, 25);
  EXPECT_FALSE(circle.clampInside(&x, &y));
  x = 11, y = 20;
  // The counterpart for points inside: from one right of the centre, x goes out to 10 + 5 = 15.
  // The rim satisfies both calls, so neither moves a point the other has placed there.
  EXPECT_TRUE(circle.pushOutside(&x, &y));
  EXPECT_FLOAT_EQ(x, 15);
  EXPECT_FALSE(circle.pushOutside(&x, &y));
}

}  // namespace
