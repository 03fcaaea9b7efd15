// Movie captions: the caption file, a caption's timeline from idle to its
// fade-out, several captions on the three controls with a fourth refused,
// jumps backwards, an empty list and a negative count.
#include "Caption/captionMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "T2QME/captionMessage.h"
#include "T2QME/messageMgr.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/T2QME/MessageFixture.h"

namespace {

using namespace message_test;

// Plays short caption files through a caption manager and checks what its three controls show at
// chosen frames. SetUp inserts the test disc and creates the message manager before the caption
// manager; read() then feeds in caption text, and the tests call update() with frame numbers of
// their own. Stops of the game are collected in panics_, so a test runs on after one and can look
// at the state left behind.
class Captions : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    kit().insertDisc(discFiles());
    ASSERT_NE(T2QME::Mgr::create(QKRHeap::getCurrentHeap()), nullptr);
    mgr_ = new Caption::Mgr();
  }
  void TearDown() override {
    QKRDelete(T2QME::Mgr::sInstance);
    MessageTest::TearDown();
  }
  void read(std::string text) {
    RamStream stream(text.data(), static_cast<int>(text.size()));
    stream.setTextMode();
    mgr_->read(stream);
  }
  T2QME::Caption::TControl& control(int i) { return *mgr_->mControls[i]; }
  float fade(int i) { return control(i).captionRenderer()->mFade; }
  Caption::Mgr* mgr_ = nullptr;
};

// Both end frames, 100 and 200, belong to the shown time. After the end the fade loses a sixth per
// frame: 203 gives 1 - 3/6 = 0.5, 206 gives 0 with the state still 2, and 207 is idle again.
TEST_F(Captions, ACaptionIsIdleShownThenFadesOverSixFrames) {
  read("1\n0123_45 100 200\n");
  ASSERT_EQ(mgr_->getChildCount(), 1);
  const auto* node = static_cast<Caption::Node*>(mgr_->getChild());
  EXPECT_STREQ(node->mText, "0123_45");
  EXPECT_STREQ(node->getName(), "0123_45");
  EXPECT_EQ(node->mStart, 100);
  EXPECT_EQ(node->mEnd, 200);
  struct Step {
    int frame, state;
    float fade;
  };
  const Step steps[] = {{99, 0, 1.0f},   {100, 1, 1.0f}, {150, 1, 1.0f},  {200, 1, 1.0f},
                        {203, 2, 0.5f},  {206, 2, 0.0f}, {207, 0, 0.0f},  {300, 0, 0.0f}};
  for (const Step& s : steps) {
    mgr_->update(s.frame);
    EXPECT_EQ(control(0).mState, s.state) << s.frame;
    EXPECT_FLOAT_EQ(fade(0), s.fade) << s.frame;
    EXPECT_EQ(control(1).mState, 0) << s.frame;
  }
  EXPECT_EQ(mgr_->mCurrent, nullptr) << "no caption ends at or after frame 300";
  // Back to frame 150: the list is searched again from its start.
  mgr_->update(150);
  EXPECT_EQ(mgr_->mCurrent, node);
  EXPECT_EQ(control(0).mState, 1) << "the caption went to the first free control";
}

TEST_F(Captions, OverlappingCaptionsShareTheControlsAndAFourthStops) {
  // With the six-frame fade, the captions ending at 10, 11 and 12 hold their controls through
  // frames 16, 17 and 18, so none is free at 13.
  read("4\n0123_45 0 10\n0123_45 11 11\n0123_45 12 12\n0123_45 13 40\n");
  panics_.messages().clear();
  mgr_->update(5);
  EXPECT_EQ(control(0).mState, 1);
  EXPECT_EQ(control(1).mState, 0) << "a control never shown stays idle";
  mgr_->update(11);  // the first fades, the second shows
  EXPECT_EQ(control(0).mState, 2);
  EXPECT_EQ(control(1).mState, 1);
  mgr_->update(12);
  EXPECT_EQ(control(2).mState, 1);
  EXPECT_TRUE(panics_.messages().empty());
  mgr_->update(13);  // three still fading or showing: no control for the fourth
  EXPECT_EQ(panics_.only(), "T2Assert");
}

TEST_F(Captions, ResetEmptyListsAndNegativeCounts) {
  read("0\n");
  EXPECT_EQ(mgr_->getChildCount(), 0);
  mgr_->update(10);
  EXPECT_EQ(mgr_->mCurrent, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(control(i).mState, 0);

  CNode parent("parent");
  // The manager gets a parent so that reset() can be seen to detach it as well as drop its
  // captions.
  parent.add(mgr_);
  read("2\n0123_45 5 9\n0123_45 20 30\n");
  mgr_->update(6);
  EXPECT_EQ(control(0).mState, 1);
  mgr_->reset();
  EXPECT_EQ(mgr_->getChildCount(), 0);
  EXPECT_EQ(mgr_->getParent(), nullptr);
  EXPECT_EQ(mgr_->mCurrent, nullptr);
  EXPECT_EQ(control(0).mState, 0);

  // Cleared so that only() sees just the stop from the negative count, which must add no nodes.
  panics_.messages().clear();
  read("-1\n");
  EXPECT_EQ(panics_.only(), "T2Assert");
  EXPECT_EQ(mgr_->getChildCount(), 0);
}

}  // namespace
