// A sequence's tracks one by one: their parameter slots set up when the
// sequence plays or when its data opens a track (with the channels its
// info flags give), per-track values, mutes, ports (written at once or
// staged until the track plays), interrupts, the root's port moves, and
// the handle's getters by state.
#include "Quarto/QAI/QAISeqControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Quarto/QAI/QAITestAudio.h"
#include "Quarto/QAS/QASTestEngine.h"

namespace {

using QAInter::SeqControl;

constexpr std::uint32_t kTwoLevel = 0x800;

class QAISeqTracksTest : public qas_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    qai_test::enterAudio(heap_);
    ASSERT_TRUE(QASTrack::initPool(16));
    // Sequence 0 drives every channel of the tracks its data opens;
    // sequence 1 only their volume and pan (info flags 0x900); sequence 2
    // the tracks below the root's children (info flag 8).
    test_support::SoundInfoTableSpec spec;
    spec.rows[QAInter::kSequenceRow] = {{0x1F00, 10, 0, 1, 1.0f, 127, 0},
                                        {0x0900, 10, 1, 2, 1.0f, 127, 0},
                                        {0x1F08, 10, 2, 3, 1.0f, 127, 0}};
    ASSERT_TRUE(qai_test::loadSoundInfo(spec, table_));
    control_ = std::make_unique<SeqControl>();
    control_->init();
    control_->setDataCallback(&qai_test::idleRootData);
  }
  void TearDown() override {
    control_.reset();
    QAInter::resetProcessState();
    EngineTest::TearDown();
  }
  QAISequence* start(std::uint32_t id) {
    QAISound* slot = nullptr;
    qai_test::startSequence(*control_, &slot, id);
    handles_.push_back(slot);
    return static_cast<QAISequence*>(slot);
  }
  // Frames with the queued slots applied as the audio thread would.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      control_->processFrame();
      qai_test::applyQueuedSlots(*control_);
    }
  }
  // Starts a sequence and lets its data open the given children of the
  // root (and of child 1 for two-level ids) until it plays.
  QAISequence* play(std::uint32_t id, std::initializer_list<int> children) {
    QAISequence* s = start(id);
    frames(1);
    for (int c : children) {
      QASTrack* parent = c >= 16 ? s->mRoot->mChildren[c >> 4] : s->mRoot;
      if (parent == nullptr) parent = s->mRoot->openChild(static_cast<std::uint32_t>(c >> 4), 0);
      parent->openChild(static_cast<std::uint32_t>(c & 15), 0)->mState = QASTrack::kPlaying;
    }
    frames(1);
    return s;
  }

  std::vector<std::uint8_t> table_;
  std::unique_ptr<SeqControl> control_;
  std::vector<QAISound*> handles_;
};

TEST_F(QAISeqTracksTest, SlotsAreSetUpWhenTheSequencePlaysAndTakePerTrackMoves) {
  QAISequence* s = start(0);
  // Before it plays, per-track moves are taken and sent once it does.
  s->setTrackVolume(3, 0.25f, 0);
  frames(1);
  QASTrack* child = s->mRoot->openChild(3, 0);
  child->mState = QASTrack::kPlaying;
  frames(1);
  ASSERT_EQ(s->mState, SeqControl::kPlaying);
  SeqControl::Player& p = control_->getPlayer(0);
  EXPECT_EQ(p.initialisedTracks.load(), 1u << 3);
  EXPECT_EQ(child->mParamBlock->mEnable & 31, 31);
  EXPECT_FLOAT_EQ(child->mParamBlock->mVolume, 0.25f);
  EXPECT_FLOAT_EQ(child->mParamBlock->mPan, 0.5f);
  // A move over 4 frames reaches its target on the fifth.
  s->setTrackPan(3, 1.0f, 4);
  frames(2);
  EXPECT_GT(child->mParamBlock->mPan, 0.5f);
  EXPECT_LT(child->mParamBlock->mPan, 1.0f);
  frames(3);
  EXPECT_FLOAT_EQ(child->mParamBlock->mPan, 1.0f);
  EXPECT_EQ(p.flags & SeqControl::kTrackPan, 0u);
  // While playing, a track whose slot is not set up ignores its moves.
  s->setTrackFxMix(5, 0.7f, 0);
  EXPECT_FLOAT_EQ(s->trackMove(QAISequence::kFx, 5).current, 0.0f);
  s->setTrackFxMix(3, 0.7f, 0);
  frames(1);
  EXPECT_FLOAT_EQ(child->mParamBlock->mFx, 0.7f);
}

TEST_F(QAISeqTracksTest, TracksTheDataOpensLaterGetTheChannelsOfTheInfoFlags) {
  QAISequence* s = play(1, {0});
  ASSERT_EQ(s->mState, SeqControl::kPlaying);
  QASTrack* late = s->mRoot->openChild(6, 0);
  ASSERT_TRUE(control_->registerTrack(late));
  EXPECT_NE(control_->getPlayer(1).initialisedTracks.load() & (1u << 6), 0u);
  // Info flags 0x900: volume (1) and pan (8) only.
  EXPECT_EQ(late->mParamBlock->mEnable & 31, 1 | 8);
  // A track of no playing sequence, or a root, is not taken.
  QASTrack other;
  EXPECT_FALSE(control_->registerTrack(other.openChild(0, 0)));
  EXPECT_FALSE(control_->registerTrack(s->mRoot));
  QASTrack* grandchild = late->openChild(2, 0);
  EXPECT_FALSE(control_->registerTrack(grandchild));
}

TEST_F(QAISeqTracksTest, InfoFlag8TakesTheTracksBelowTheRootsChildren) {
  QAISequence* s = play(kTwoLevel | 2, {0x10});
  ASSERT_EQ(s->mState, SeqControl::kPlaying);
  // Track 0x15: child 5 of child 1.
  QASTrack* late = s->mRoot->mChildren[1]->openChild(5, 0);
  ASSERT_TRUE(control_->registerTrack(late));
  EXPECT_NE(control_->getPlayer(2).initialisedTracks.load() & (1u << 0x15), 0u);
  EXPECT_EQ(late->mParamBlock->mEnable & 31, 31);
  // A child of the root itself is not one of its tracks.
  EXPECT_FALSE(control_->registerTrack(s->mRoot->openChild(2, 0)));
  // Without the flag the data of a two-level sequence registers no track
  // below the root's children.
  QAISequence* t = play(kTwoLevel | 0, {0x10});
  ASSERT_EQ(t->mState, SeqControl::kPlaying);
  EXPECT_FALSE(control_->registerTrack(t->mRoot->mChildren[1]->openChild(5, 0)));
}

TEST_F(QAISeqTracksTest, MutesInterruptsAndTrackPortsReachTheirTracks) {
  QAISequence* s = start(kTwoLevel | 0);
  // Track 0x13: child 3 of child 1. Its port is staged until it plays.
  s->setTrackPort(0x13, 4, 77);
  s->setTrackMute(0x13, true);
  frames(1);
  QASTrack* mid = s->mRoot->openChild(1, 0);
  QASTrack* t = mid->openChild(3, 0);
  t->mState = mid->mState = QASTrack::kPlaying;
  EXPECT_EQ(s->getTrack(0x13), t);
  EXPECT_EQ(s->trackPath(0x13), 0x20000031u);
  frames(1);
  ASSERT_EQ(s->mState, SeqControl::kPlaying);
  EXPECT_EQ(t->mMute, 1);  // taken when its slot is set up
  frames(1);
  EXPECT_EQ(t->mPorts[4], 77);
  EXPECT_EQ(s->mStagedTracks, 0u);
  // While playing, a port is written at once.
  s->setTrackPort(0x13, 5, 9);
  EXPECT_EQ(t->mPorts[5], 9);
  s->setTrackMute(0x13, false);
  frames(1);
  EXPECT_EQ(t->mMute, 0);
  // An interrupt request of 1 raises the track's interrupt 5 once.
  t->mIntPresent = 1u << 5;
  s->requestTrackInterrupt(0x13, 1);
  frames(1);
  EXPECT_EQ(t->mIntPending & (1u << 5), 1u << 5);
  t->mIntPending = 0;
  frames(1);
  EXPECT_EQ(t->mIntPending, 0);
}

TEST_F(QAISeqTracksTest, RootPortsAndGettersFollowTheState) {
  QAISequence* s = start(0);
  EXPECT_FLOAT_EQ(s->getVolume(2), -1.0f);
  EXPECT_FLOAT_EQ(s->getTempo(), -1.0f);
  // Held: ready and prepared, but not started.
  s->setHold(1);
  frames(2);
  EXPECT_EQ(s->mState, SeqControl::kReady);
  EXPECT_TRUE(s->isPrepared());
  s->setHold(0);
  frames(1);
  EXPECT_FALSE(s->isPrepared());
  s->mRoot->openChild(0, 0)->mState = QASTrack::kPlaying;
  frames(1);
  ASSERT_EQ(s->mState, SeqControl::kPlaying);
  EXPECT_FLOAT_EQ(s->getVolume(2), 1.0f);
  s->setPortData(2, 300);
  EXPECT_EQ(s->mRoot->mPorts[2], 0);  // written on the next frame
  frames(1);
  EXPECT_EQ(s->mRoot->mPorts[2], 300);
  EXPECT_EQ(s->getPortData(2), 300);
  EXPECT_EQ(control_->getPlayer(0).flags & SeqControl::kPortMoves, 0u);
  // Stereo output: dolby is forced to 0.
  s->setDolby(0.9f, 0, 2);
  EXPECT_FLOAT_EQ(s->getDolby(2), 0.0f);
  // A pending stop reports its fade time, then the fade's frames left.
  s->stop(20);
  EXPECT_EQ(s->getFadeFramesLeft(), 20);
  frames(1);
  EXPECT_EQ(s->getFadeFramesLeft(), 19);
}

}  // namespace
