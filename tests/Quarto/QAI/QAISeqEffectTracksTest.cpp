// The effect sequence under the effect control: the control gets its
// tracks only while it plays, effects start on their voice tracks through
// the tracks' ports, their values reach the voice track's parameter block,
// a release silences the track and raises its interrupt, and effects that
// duck the music lower every other sequence but the effect sequence and
// those that duck for effects themselves.
#include "Quarto/QAI/QAISeqControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Quarto/QAI/QAISeControl.h"
#include "Quarto/QAI/QAITestAudio.h"
#include "Quarto/QAS/QASTestEngine.h"

namespace {

using QAInter::SeControl;
using QAInter::SeqControl;

constexpr std::uint32_t kKeptEffect = 0x400;

class QAISeqEffectTracksTest : public qas_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    qai_test::enterAudio(heap_);
    ASSERT_TRUE(QASTrack::initPool(16));
    // Effects of category 0: 0 plain, 1 ducking the music (flag 8).
    // Sequences: 0 the effect sequence (player 0), 1 music (player 1),
    // 2 music that ducks for effects itself (flag 8, player 2).
    test_support::SoundInfoTableSpec spec;
    spec.rows[0] = {{0, 10, 0, 40, 1.0f, 127, 0}, {0x8, 10, 0, 41, 1.0f, 127, 0}};
    spec.rows[QAInter::kSequenceRow] = {{0, 10, 0, 1, 1.0f, 127, 0},
                                        {0, 10, 1, 2, 1.0f, 127, 0},
                                        {0x8, 10, 2, 3, 1.0f, 127, 0}};
    ASSERT_TRUE(qai_test::loadSoundInfo(spec, table_));
    effects_ = std::make_unique<SeControl>();
    ASSERT_TRUE(effects_->init(nullptr, 0));
    control_ = std::make_unique<SeqControl>();
    control_->init();
    control_->setDataCallback(&qai_test::idleRootData);
  }
  void TearDown() override {
    control_.reset();
    effects_.reset();
    QAInter::resetProcessState();
    EngineTest::TearDown();
  }
  void frame() {
    effects_->processFrame();
    control_->processFrame();
    qai_test::applyQueuedSlots(*control_);
  }
  QAISequence* music(std::uint32_t n, QAISound** slot) {
    qai_test::startSequence(*control_, slot, n);
    return static_cast<QAISequence*>(*slot);
  }
  // Starts the effect sequence; its data opens child 0 and under it the
  // two voice tracks of category 0.
  QAISequence* startEffectSequence() {
    SeqControl::startEffectSequence(nullptr);
    QAISequence* s = control_->getEffectSequence();
    if (s == nullptr) return nullptr;
    frame();
    QASTrack* group = s->mRoot->openChild(0, 0);
    voices_[0] = group->openChild(0, 0);
    voices_[1] = group->openChild(1, 0);
    group->mState = voices_[0]->mState = voices_[1]->mState = QASTrack::kPlaying;
    frame();
    return s;
  }

  std::vector<std::uint8_t> table_;
  std::unique_ptr<SeControl> effects_;
  std::unique_ptr<SeqControl> control_;
  QASTrack* voices_[2] = {};
};

TEST_F(QAISeqEffectTracksTest, TheEffectControlGetsTheTracksOnlyWhileTheSequencePlays) {
  SeqControl::startEffectSequence(nullptr);
  QAISequence* s = control_->getEffectSequence();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->mSoundId, 0x80000800u);
  EXPECT_TRUE(s->isTwoLevel());
  frame();
  EXPECT_EQ(effects_->getEffectSequence(), nullptr);  // no tracks open yet
  s->mRoot->openChild(0, 0)->mState = QASTrack::kPlaying;
  frame();
  EXPECT_EQ(effects_->getEffectSequence(), control_->getEffectTracks());
  s->setPauseMode(2, 0);
  EXPECT_EQ(control_->getEffectTracks()->pauseMode(), 2);
  s->stop(0);
  EXPECT_EQ(control_->getEffectSequence(), nullptr);
  // Until the next frame hands it back, the view reads nothing.
  EXPECT_EQ(control_->getEffectTracks()->readPort(0, 0), 0);
  control_->getEffectTracks()->writePort(0, 0, 1);
  frame();
  EXPECT_EQ(effects_->getEffectSequence(), nullptr);
}

TEST_F(QAISeqEffectTracksTest, EffectsPlayOnVoiceTracksAndAreSilencedOnRelease) {
  ASSERT_NE(startEffectSequence(), nullptr);
  QAISound* slot = nullptr;
  ASSERT_TRUE(effects_->startEffect(&slot, nullptr, kKeptEffect | 0, 0, 0,
                                    QAInter::soundInfoTable().find(kKeptEffect | 0)));
  frame();
  QASTrack* t = voices_[0];
  EXPECT_EQ(t->mPorts[4], 40);
  EXPECT_EQ(t->mPorts[0], 1);
  // The track reports it plays; a new volume reaches its parameter block.
  t->mPorts[2] = 1;
  slot->moveVolume(0.5f, 0);
  frame();
  EXPECT_FLOAT_EQ(t->mParamBlock->mVolume, 0.5f);
  EXPECT_EQ(voices_[1]->mPorts[0], 0);
  // Released: port 0 cleared and interrupt 5 raised on the next frame.
  t->mIntPresent = 1u << 5;
  slot->stop(0);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(t->mPorts[0], 0);
  frame();
  EXPECT_EQ(t->mIntPending & (1u << 5), 1u << 5);
}

TEST_F(QAISeqEffectTracksTest, DuckingEffectsLowerOnlyTheMusicThatDoesNotDuckItself) {
  QAISequence* effects = startEffectSequence();
  ASSERT_NE(effects, nullptr);
  QAISound* a = nullptr;
  QAISound* b = nullptr;
  QAISequence* plain = music(1, &a);
  QAISequence* own = music(2, &b);
  ASSERT_TRUE(plain && own);
  QAISound* slot = nullptr;
  ASSERT_TRUE(effects_->startEffect(&slot, nullptr, kKeptEffect | 1, 0, 0,
                                    QAInter::soundInfoTable().find(kKeptEffect | 1)));
  frame();
  EXPECT_FLOAT_EQ(plain->volumeMove(9).target, 40.0f / 127.0f);
  EXPECT_FLOAT_EQ(own->volumeMove(9).target, 1.0f);
  EXPECT_FLOAT_EQ(effects->volumeMove(9).target, 1.0f);
  slot->stop(0);
  EXPECT_FLOAT_EQ(plain->volumeMove(9).target, 1.0f);
}

}  // namespace
