// The typing sequence with scripted pads: its pace, the speed and style
// tags, page waits and A and B, and the tags that stall it.
#include <gtest/gtest.h>

#include <string>

#include "sysVTU/T2QME/MessageFixture.h"

namespace {

using namespace message_test;
using T2QME::TSequenceProcessor;

class MessageSequence : public MessageTest {
 protected:
  // Frames of update until the message ends (at most `limit`).
  template <typename Control>
  int framesToEnd(Control& control, int limit = 5000) {
    for (int frame = 1; frame <= limit; ++frame) {
      step(control);
      if ((control.getStatus() & T2QME::TControl::kEnded) != 0) return frame;
    }
    return -1;
  }
  // One frame: the owner hands the pads over, then updates.
  template <typename Control>
  void step(Control& control) {
    control.setPads(pad1_.get(), pad2_.get());
    control.update(pad1_.get(), pad2_.get());
  }
  // Bytes consumed so far.
  template <typename Control>
  static long consumed(const Control& control) {
    return control.mPosition != nullptr ? control.mPosition - control.mRenderStart : -1;
  }
};

TEST_F(MessageSequence, EveryCheckSubtractsTheFrameTime) {
  load({std::string(100, 'a')}, {{1, 0}});
  auto control = makeControl();
  pads(0, 0);
  ASSERT_TRUE(control->selectById(1, 0));
  const int frames = framesToEnd(*control);
  // 0.11 s a character would be 660 frames; the extra check in the frame
  // that consumes one makes it about 5.6 frames a character.
  EXPECT_GE(frames, 550);
  EXPECT_LE(frames, 570);
  EXPECT_EQ(control->getStatus(), T2QME::TControl::kRunning | T2QME::TControl::kEnded);
}

TEST_F(MessageSequence, SpeedAndStyleTags) {
  struct Row {
    std::uint8_t speed;
    float wait;
  } rows[] = {{255, 0.11f}, {254, 2.54f}, {0, 0.0f}, {5, 0.05f}, {100, 1.0f}};
  for (const Row& r : rows) {
    const std::string text = tag(2, 2, "\x02") + speed(r.speed) + "abcdef" + pageBreak() + "gh";
    load({text}, {{7, 1}});
    auto control = makeControl();
    pads(0, 0);
    ASSERT_TRUE(control->selectById(7, 1));
    // The first elements come after the default 0.11 s (6.6 frames).
    int frame = 0;
    while (consumed(*control) == 0 && frame < 20) {
      step(*control);
      ++frame;
    }
    EXPECT_EQ(frame, 7) << int(r.speed);
    TSequenceProcessor* seq = control->getSequence();
    EXPECT_FLOAT_EQ(seq->mWait, r.wait) << int(r.speed);
    EXPECT_EQ(seq->mTextStyle, 2);
    if (r.speed == 0) {
      // Up to the page break within that one frame.
      EXPECT_EQ(consumed(*control), static_cast<long>(text.find("gh")));
      EXPECT_NE(seq->mFlags & TSequenceProcessor::kPageWaiting, 0u);
    } else {
      EXPECT_LT(consumed(*control), static_cast<long>(text.find("abcdef") + 2)) << int(r.speed);
    }
  }
}

TEST_F(MessageSequence, PageWaitHoldsHalfASecondThenAdvancesOnA) {
  load({speed(0) + "ab" + pageBreak() + "cd"}, {{2, 3}});
  auto control = makeControl();
  pads(0, 0);
  ASSERT_TRUE(control->selectById(2, 3));
  TSequenceProcessor* seq = control->getSequence();
  int frame = 0;
  while ((seq->mFlags & TSequenceProcessor::kPageWaiting) == 0 && frame < 20) {
    step(*control);
    ++frame;
  }
  ASSERT_NE(seq->mFlags & TSequenceProcessor::kPageWaiting, 0u);
  // Presses during the half second (the break's own frame and 28 more) do
  // not count.
  for (int i = 0; i < 28; ++i) {
    pads(0, TSequenceProcessor::kButtonA);
    step(*control);
    ASSERT_NE(seq->mFlags & TSequenceProcessor::kPageWaiting, 0u) << i;
  }
  // Holding A never advances.
  for (int i = 0; i < 60; ++i) {
    pads(TSequenceProcessor::kButtonA, 0, TSequenceProcessor::kButtonA, 0);
    step(*control);
  }
  EXPECT_NE(seq->mFlags & TSequenceProcessor::kPageWaiting, 0u);
  EXPECT_TRUE(recorders().systemSe.empty());
  // A press on pad 2 after it advances.
  pads(0, 0, 0, TSequenceProcessor::kButtonA);
  step(*control);
  EXPECT_EQ(seq->mFlags, TSequenceProcessor::kPageTurned);
  EXPECT_EQ(recorders().systemSe, (std::vector<std::uint32_t>{6144}));
  EXPECT_EQ(seq->mPageCharacters, 0);
  // A page wait with no pads stops the game.
  load({pageBreak() + "x"}, {{2, 4}});
  auto bare = makeControl();
  ASSERT_TRUE(bare->selectById(2, 4));
  for (int i = 0; i < 40; ++i) bare->update(nullptr, nullptr);
  EXPECT_EQ(common_test::PanicCapture::stops().front().file, "src\\sysVTU\\messageSequence");
  ASSERT_FALSE(panics_.messages().empty());
  EXPECT_EQ(panics_.messages()[0], "T2Assert");
}

TEST_F(MessageSequence, HeldAFasterAndBFastForwardsToTheNextPage) {
  const std::string page(40, 'a');
  load({page, page + pageBreak() + page}, {{3, 0}, {3, 1}});
  auto control = makeControl();
  // Held A: 2.5 times the rate (about 1.6 frames a character).
  pads(TSequenceProcessor::kButtonA, 0);
  ASSERT_TRUE(control->selectById(3, 0));
  const int held = framesToEnd(*control);
  EXPECT_GE(held, 60);
  EXPECT_LE(held, 70);

  // B once: the skip sound hook and ten times the rate until the page ends.
  ASSERT_TRUE(control->selectById(3, 1));
  TSequenceProcessor* seq = control->getSequence();
  pads(0, 0);
  for (int i = 0; i < 10; ++i) step(*control);
  pads(0, TSequenceProcessor::kButtonB);
  step(*control);
  EXPECT_NE(seq->mFlags & TSequenceProcessor::kFastForward, 0u);
  pads(0, 0);
  int frames = 0;
  while ((seq->mFlags & TSequenceProcessor::kPageWaiting) == 0 && frames < 100) {
    step(*control);
    ++frames;
  }
  // About 38 characters at 0.11 / (10 / 60) - 1 < 0: several a frame.
  EXPECT_LE(frames, 8);
  EXPECT_NE(seq->mFlags & TSequenceProcessor::kFastForward, 0u);
  for (int i = 0; i < 30; ++i) step(*control);
  pads(0, TSequenceProcessor::kButtonA);
  step(*control);
  // Fast-forward ends at the page advance.
  EXPECT_EQ(seq->mFlags & TSequenceProcessor::kFastForward, 0u);
}

TEST_F(MessageSequence, JumpsBranchesAndTheStoppedFlagStall) {
  const std::string jump = tag(0xFC, 1);
  const std::string branch = tag(0xF9, 0, std::string(4, '\0'));
  load({speed(0) + "a" + jump + "b", speed(0) + "a" + branch + "b", "target"}, {{4, 0}, {4, 1}, {4, 2}});
  for (int which = 0; which < 2; ++which) {
    auto control = makeControl();
    pads(0, 0);
    ASSERT_TRUE(control->selectById(4, which));
    for (int i = 0; i < 300; ++i) step(*control);
    EXPECT_EQ(control->getStatus(), T2QME::TControl::kRunning) << which;
    const std::string& text = which == 0 ? jump : branch;
    EXPECT_EQ(consumed(*control), static_cast<long>(6 + 1 + text.size())) << which;
  }
  // Bit 0 freezes typing until the owner clears it.
  load({std::string(5, 'z')}, {{4, 3}});
  auto control = makeControl();
  ASSERT_TRUE(control->selectById(4, 3));
  control->getSequence()->mFlags |= TSequenceProcessor::kStopped;
  for (int i = 0; i < 100; ++i) step(*control);
  EXPECT_EQ(consumed(*control), 0);
}

TEST_F(MessageSequence, GroupTwoFaultsAndTheNoSequenceVariant) {
  struct Row {
    std::string text;
    bool panics;
  } rows[] = {
      {tag(2, 0, "x") + "a", true},   // a page break with a payload
      {tag(2, 9, "") + "a", true},    // an unknown id
      {tag(2, 1, "") + "a", true},    // a speed without its byte
      {tag(7, 3, "zz") + "a", false}, // a renderer group: consumed here
      {tag(255, 2, "\x01x") + "a", false},
  };
  for (const Row& r : rows) {
    panics_.messages().clear();
    load({r.text}, {{5, 0}});
    auto control = makeControl();
    pads(0, 0);
    ASSERT_TRUE(control->selectById(5, 0));
    for (int i = 0; i < 30; ++i) step(*control);
    EXPECT_EQ(!panics_.messages().empty(), r.panics) << r.text.size();
  }
  // The no-sequence variant is ready at once: the whole text in one frame.
  load({std::string(50, 'q') + "\n" + std::string(10, 'r')}, {{5, 1}});
  T2QME::TSeqProcNoSeq seq(reference_.get(), nullptr);
  QMessage::TControl kit(&seq, nullptr);
  ASSERT_TRUE(kit.setMessageCodeFromID(5, 1));
  EXPECT_FALSE(kit.update());
}

}  // namespace
