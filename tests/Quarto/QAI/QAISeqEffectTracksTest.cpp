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
#include "Quarto/QAS/QASVoice.h"
#include "qstl/audio/dsp.h"
#include "qstl/audio/output.h"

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
    // Category 1: the interface's system sounds.
    spec.rows[1] = {{0, 10, 0, 50, 1.0f, 127, 0}};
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

// The mixer's system-sound group: the voices the effect sequence's tracks
// play for effects of category 1, down through their child tracks, and no
// voice of another category's effect.
TEST_F(QAISeqEffectTracksTest, TheMixersSystemSoundGroupHoldsTheVoicesOfCategoryOneEffects) {
  startVoices();
  QAISequence* s = startEffectSequence();
  ASSERT_NE(s, nullptr);
  // Category 0 has the voice tracks 0 and 1, category 1 the next two.
  QASTrack* group = s->mRoot->mChildren[0];
  for (std::uint32_t i : {2u, 3u}) group->openChild(i, 0)->mState = QASTrack::kPlaying;
  frame();
  QAISound* cue = nullptr;
  QAISound* other = nullptr;
  ASSERT_TRUE(effects_->startEffect(&cue, nullptr, kKeptEffect | 0x1000, 0, 0,
                                    QAInter::soundInfoTable().find(kKeptEffect | 0x1000)));
  ASSERT_TRUE(effects_->startEffect(&other, nullptr, kKeptEffect | 0, 0, 0,
                                    QAInter::soundInfoTable().find(kKeptEffect | 0)));
  frame();
  const QAISe* cueEffect = effects_->getVoice(1, 0);
  ASSERT_EQ(cueEffect, cue);
  ASSERT_EQ(cueEffect->mTrack, 2);
  EXPECT_EQ(qstl::audio::collect_system_sound_voices(), 0u) << "its track plays no voice yet";

  // The cue's track plays voice 5 and, on a child track, voices 9 and 40;
  // the category-0 effect's track plays voice 7.
  QASTrack* cueTrack = s->getTrack(cueEffect->mTrack);
  QASTrack* cueChild = cueTrack->openChild(4, 0);
  QASTrack* otherTrack = s->getTrack(effects_->getVoice(0, 0)->mTrack);
  std::vector<QASChannel*> channels;
  for (auto [track, voice] : {std::pair{cueTrack, 5}, {cueChild, 9}, {cueChild, 40}, {otherTrack, 7}}) {
    QASChannel* channel = new QASChannel(nullptr, nullptr);
    ASSERT_NE(channel, nullptr);
    channel->mVoiceSlot = QASVoiceSlot::get(voice);
    track->mChannels.append(&channel->mLink);
    channels.push_back(channel);
  }
  const std::uint64_t expected = (1ull << 5) | (1ull << 9) | (1ull << 40);
  EXPECT_EQ(qstl::audio::collect_system_sound_voices(), expected);

  // The mixer's frame puts exactly those voices in the group.
  auto* blocks = reinterpret_cast<qstl::audio::VoiceBlock*>(QASVoiceSlot::getBlocks());
  for (int voice : {5, 7, 9, 40}) blocks[voice].active = 1;  // silent: no format
  qstl::audio::Dsp dsp;
  dsp.system_sounds = qstl::audio::collect_system_sound_voices;
  dsp.set_voice_table(64, blocks);
  qstl::audio::set_system_sound_mix(true, 1.0f);
  std::int16_t left[80], right[80];
  dsp.run_frame(1, left, right);
  qstl::audio::set_system_sound_mix(false, 1.0f);
  int grouped = 0;
  for (int voice = 0; voice < 64; ++voice) grouped += dsp.system_sound_flag(voice);
  EXPECT_EQ(grouped, 3);
  for (int voice : {5, 9, 40}) EXPECT_EQ(dsp.system_sound_flag(voice), 1) << voice;
  EXPECT_EQ(dsp.system_sound_flag(7), 0);

  for (QASChannel* channel : channels) {
    channel->mLink.getList()->remove(&channel->mLink);
    delete channel;
  }
  for (int voice : {5, 7, 9, 40}) blocks[voice].active = 0;
}

}  // namespace
