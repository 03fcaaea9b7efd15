// The effect control: voices given by score, waiting kept and
// fire-and-forget effects, restarts, per-actor limits, fade-in, ducking,
// the category table, and the start through the audio system.
#include "Quarto/QAI/QAISeControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QAI/QAITestAudio.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "support/sound_setup_writer.h"

namespace {

using QAInter::AudioSettings;
using QAInter::EffectTracks;
using QAInter::SeControl;

// The effect sequence's tracks: ports stay as written.
class FakeTracks : public EffectTracks {
 public:
  std::uint16_t readPort(std::uint8_t t, std::uint8_t p) override { return ports[t][p]; }
  void writePort(std::uint8_t t, std::uint8_t p, std::uint16_t v) override { ports[t][p] = v; }
  void requestInterrupt(std::uint8_t t) override { interrupts.push_back(t); }
  std::uint8_t pauseMode() override { return pause; }
  void setParam(std::uint8_t t, Param p, float v) override { params[t][p] = v; }
  void queue(std::uint8_t t) override { queued.push_back(t); }
  void duckOthers(float v, std::uint32_t frames) override {
    ducks.push_back(v);
    duckFrames = frames;
  }
  std::uint16_t ports[32][16] = {};
  float params[32][kParams] = {};
  std::vector<std::uint8_t> interrupts;
  std::vector<std::uint8_t> queued;
  std::vector<float> ducks;
  std::uint32_t duckFrames = 0;
  std::uint8_t pause = 0;
};

constexpr std::uint32_t kKept = 0x400;
constexpr std::uint32_t kNewInstance = 0x800;

class QAISeControlTest : public kit_test::KitHeapTest {
 protected:
  void SetUp() override {
    KitHeapTest::SetUp();
    qai_test::enterAudio(heap_);
    // Category 0: entries 0..3; entry 2 ducks the music, entry 3 has the
    // distance delay and a limited range.
    test_support::SoundInfoTableSpec spec;
    spec.rows[0] = {{0, 10, 0, 40, 1.0f, 127, 0},
                    {0, 20, 0, 41, 1.0f, 127, 0},
                    {0x8, 10, 0, 42, 1.0f, 127, 0},
                    {0x1020, 10, 0, 43, 1.0f, 127, 0}};
    ASSERT_TRUE(qai_test::loadSoundInfo(spec, table_));
  }
  void TearDown() override {
    control_.reset();
    QAInter::resetProcessState();
    KitHeapTest::TearDown();
  }
  SeControl& make(const std::vector<std::uint8_t>* categoryTable = nullptr) {
    control_ = std::make_unique<SeControl>();
    EXPECT_TRUE(categoryTable != nullptr
                    ? control_->init(categoryTable->data(),
                                     static_cast<std::uint32_t>(categoryTable->size()))
                    : control_->init(nullptr, 0));
    control_->setEffectSequence(&tracks_);
    return *control_;
  }
  // Starts `id` for actor `a` (0..3) placed at x.
  QAISe* start(std::uint32_t id, int a, float x, std::uint32_t fade = 0, float z = 0.0f) {
    pos_[a][0] = x;
    pos_[a][2] = z;
    actors_[a] = QAISoundActor{&pos_[a], pos_[a], nullptr, 0, 0};
    const QAInter::SoundInfo* info = QAInter::soundInfoTable().find(id);
    control_->startEffect(&slots_[a], &actors_[a], id, fade, 0, info);
    return static_cast<QAISe*>(slots_[a]);
  }
  std::vector<std::uint8_t> table_;
  std::unique_ptr<SeControl> control_;
  FakeTracks tracks_;
  float pos_[4][3] = {};
  QAISoundActor actors_[4];
  QAISound* slots_[4] = {};
};

TEST_F(QAISeControlTest, NearestTwoOfThreePlayAndTheThirdTakesAFreedVoice) {
  SeControl& c = make();
  QAISe* a = start(kKept | 0, 0, 10.0f);
  QAISe* b = start(kKept | 0, 1, 20.0f);
  QAISe* d = start(kKept | 0, 2, 30.0f);
  ASSERT_TRUE(a && b && d);
  c.processFrame();
  EXPECT_EQ(a->mTrack, 0);
  EXPECT_EQ(b->mTrack, 1);
  EXPECT_EQ(a->mState, 4);
  EXPECT_EQ(d->mState, 1);
  EXPECT_EQ(d->mTrack, 0xFF);
  EXPECT_EQ(tracks_.ports[0][0], 1);
  EXPECT_EQ(tracks_.ports[0][4], 40);
  EXPECT_EQ(tracks_.ports[3][0], 0);  // nothing beyond the category's voices

  a->stop(0);
  EXPECT_EQ(slots_[0], nullptr);
  EXPECT_EQ(tracks_.ports[0][0], 0);
  EXPECT_EQ(tracks_.interrupts, std::vector<std::uint8_t>{0});
  c.processFrame();
  EXPECT_EQ(d->mTrack, 0);
  EXPECT_EQ(d->mState, 4);
  EXPECT_EQ(c.getVoice(0, 0), d);
  EXPECT_EQ(c.getVoice(0, 1), b);
  EXPECT_EQ(tracks_.ports[0][0], 1);
}

TEST_F(QAISeControlTest, ABlockedCategoryClearsTheSlotAndStartsNothing) {
  SeControl& c = make();
  QAISe* playing = start(kKept | 0, 0, 10.0f);
  c.processFrame();
  ASSERT_EQ(playing->mState, 4);
  c.setBlocked(0, true);
  EXPECT_EQ(start(kKept | 1, 1, 10.0f), nullptr);
  EXPECT_EQ(c.getUsedCount(0), 1u);
  // Another id, or the same id again: the slot is cleared and the sound it
  // held plays on...
  EXPECT_EQ(start(kKept | 3, 0, 10.0f), nullptr);
  EXPECT_EQ(playing->mState, 4);
  slots_[0] = playing;
  EXPECT_EQ(start(kKept | 0, 0, 10.0f), nullptr);
  EXPECT_EQ(playing->mState, 4);
  // ...and when it ends it leaves the slot's next sound alone.
  c.setBlocked(0, false);
  QAISe* next = start(kKept | 1, 0, 10.0f);
  ASSERT_NE(next, nullptr);
  playing->stop(0);
  EXPECT_EQ(slots_[0], next);
}

TEST_F(QAISeControlTest, AKeptEffectWaitsTenFramesAFireAndForgetOneWaitsOn) {
  std::vector<std::uint8_t> table = {0, 0, 0, 1, 0, 0, 0, 8, 1, 255};
  table.resize(8 + 32, 1);
  SeControl& c = make(&table);
  ASSERT_EQ(c.getVoices(0), 1);
  QAISe* playing = start(kKept | 0, 0, 1.0f);
  c.processFrame();
  ASSERT_EQ(playing->mState, 4);
  QAISe* kept = start(kKept | 0, 1, 50.0f);
  QAISe* loose = start(0, 2, 60.0f);
  for (int f = 1; f <= 9; ++f) c.processFrame();
  EXPECT_EQ(kept->mState, 1);
  EXPECT_EQ(slots_[1], kept);
  c.processFrame();
  EXPECT_EQ(slots_[1], nullptr);
  EXPECT_EQ(kept->mState, 0);
  for (int f = 0; f < 20; ++f) c.processFrame();
  EXPECT_EQ(loose->mState, 1);
  EXPECT_EQ(slots_[2], loose);
  // Once the voice frees the waiting one plays, and a fire-and-forget
  // effect lets go of its handle the frame after its start.
  playing->stop(0);
  c.processFrame();
  EXPECT_EQ(loose->mTrack, 0);
  EXPECT_EQ(loose->mState, 5);
  c.processFrame();
  EXPECT_EQ(slots_[2], nullptr);
  EXPECT_EQ(c.getUsedCount(0), 0u);
}

TEST_F(QAISeControlTest, RestartReusesTheHandleUnlessTheIdAsksForANewInstance) {
  SeControl& c = make();
  QAISe* first = start(kKept | 1, 0, 5.0f);
  c.processFrame();
  QAISe* again = start(kKept | 1, 0, 5.0f);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->mState, 4);
  EXPECT_EQ(c.getUsedCount(0), 1u);

  QAISe* other = start(kNewInstance | 1, 1, 5.0f);
  c.processFrame();
  const std::uint8_t oldTrack = other->mTrack;
  QAISe* fresh = start(kNewInstance | 1, 1, 5.0f);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->mState, 1);
  EXPECT_EQ(c.getUsedCount(0), 2u);  // the old instance went back to the pool
  EXPECT_EQ(tracks_.ports[oldTrack][0], 0);
}

TEST_F(QAISeControlTest, NewInstanceForAnySlotWithoutAPerActorLimitStarts) {
  // One row, unlimited per actor: the replaced instance was the actor's
  // first, so there is no other effect to weigh against the new one.
  std::vector<std::uint8_t> table = {0, 0, 0, 1, 0, 0, 0, 8};
  for (int k = 0; k < 16; ++k) {
    table.push_back(2);
    table.push_back(255);
  }
  SeControl& c = make(&table);
  EXPECT_EQ(c.getPerActorLimit(0), 255);
  QAISe* first = start(kNewInstance | 0, 0, 5.0f);
  c.processFrame();
  ASSERT_EQ(first->mState, 4);
  QAISound* any = reinterpret_cast<QAISound*>(std::uintptr_t{1});
  EXPECT_TRUE(c.startEffect(&any, &actors_[0], kNewInstance | 0, 0, 0,
                            QAInter::soundInfoTable().find(kNewInstance | 0)));
  ASSERT_NE(any, nullptr);
  EXPECT_EQ(slots_[0], nullptr);  // the old instance let go of its slot
  EXPECT_EQ(static_cast<QAISe*>(any)->mState, 1);
  EXPECT_EQ(c.getUsedCount(0), 1u);
  EXPECT_EQ(tracks_.ports[0][0], 0);
}

TEST_F(QAISeControlTest, PerActorLimitDropsOrReplacesByPriority) {
  std::vector<std::uint8_t> table = {0, 0, 0, 1, 0, 0, 0, 8, 2, 1};
  table.resize(8 + 32, 1);
  SeControl& c = make(&table);
  actors_[0] = QAISoundActor{&pos_[0], pos_[0], nullptr, 0, 0};
  auto startInto = [&](QAISound** slot, std::uint32_t id) {
    return c.startEffect(slot, &actors_[0], id, 0, 0, QAInter::soundInfoTable().find(id));
  };
  QAISound* low = nullptr;
  QAISound* high = nullptr;
  QAISound* late = nullptr;
  ASSERT_TRUE(startInto(&low, kKept | 0));  // priority 10
  // Entry 1 has priority 20: it replaces the actor's only effect.
  ASSERT_TRUE(startInto(&high, kKept | 1));
  EXPECT_EQ(low, nullptr);
  EXPECT_NE(high, nullptr);
  EXPECT_EQ(c.getUsedCount(0), 1u);
  // A lower priority one is dropped; the running effect stays.
  EXPECT_FALSE(startInto(&late, kKept | 0));
  EXPECT_EQ(late, nullptr);
  EXPECT_EQ(c.getUsedCount(0), 1u);
  EXPECT_NE(high, nullptr);
  // Another actor has a limit of its own.
  QAISound* elsewhere = nullptr;
  QAISoundActor other{&pos_[1], pos_[1], nullptr, 0, 0};
  EXPECT_TRUE(c.startEffect(&elsewhere, &other, kKept | 0, 0, 0,
                            QAInter::soundInfoTable().find(kKept | 0)));
  EXPECT_EQ(c.getUsedCount(0), 2u);
}

TEST_F(QAISeControlTest, FadeInOfOneFrameIsNotApplied) {
  SeControl& c = make();
  QAISe* one = start(kKept | 0, 0, 5.0f, 1);
  QAISe* four = start(kKept | 0, 1, 6.0f, 4);
  c.processFrame();
  EXPECT_FLOAT_EQ(one->move(QAISe::kVolume, 6).current, 1.0f);
  EXPECT_FLOAT_EQ(four->move(QAISe::kVolume, 6).current, 0.0f);
  EXPECT_FLOAT_EQ(four->move(QAISe::kVolume, 6).target, 1.0f);
  EXPECT_EQ(four->mFadeFrames, 0u);
  // The starting effect's values went to the last-sent record only.
  EXPECT_FLOAT_EQ(c.getLastSent(1)->values[EffectTracks::kVolume], 0.0f);
  EXPECT_FLOAT_EQ(tracks_.params[1][EffectTracks::kVolume], 0.0f);
  c.processFrame();
  EXPECT_GT(tracks_.params[1][EffectTracks::kVolume], 0.0f);
}

TEST_F(QAISeControlTest, FadeOutReleasesWhenSilent) {
  SeControl& c = make();
  QAISe* e = start(kKept | 0, 0, 5.0f);
  c.processFrame();
  e->stop(3);
  EXPECT_EQ(slots_[0], e);
  int frames = 0;
  while (slots_[0] != nullptr && frames < 10) {
    c.processFrame();
    ++frames;
  }
  // A move over 3 frames reaches its target on the fourth step.
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(tracks_.ports[0][0], 0);
}

TEST_F(QAISeControlTest, MusicReturnsOnlyWhenBothDuckingEffectsAreReleased) {
  SeControl& c = make();
  QAISe* first = start(kKept | 2, 0, 5.0f);
  QAISe* second = start(kKept | 2, 1, 6.0f);
  c.processFrame();
  EXPECT_EQ(c.getDuckMask(), 3u);
  ASSERT_EQ(tracks_.ducks.size(), 2u);
  EXPECT_FLOAT_EQ(tracks_.ducks[0], 40.0f / 127.0f);
  EXPECT_EQ(tracks_.duckFrames, 3u);
  first->stop(0);
  EXPECT_EQ(c.getDuckMask(), 2u);
  EXPECT_EQ(tracks_.ducks.size(), 2u);
  second->stop(0);
  EXPECT_EQ(c.getDuckMask(), 0u);
  ASSERT_EQ(tracks_.ducks.size(), 3u);
  EXPECT_FLOAT_EQ(tracks_.ducks[2], 1.0f);
}

TEST_F(QAISeControlTest, ScoreWeighsPriorityDistanceAndDepth) {
  // Maximum distance 5000: t = 5.
  struct Case {
    std::uint32_t entry;
    float x, z;
    std::int16_t offset;
    std::int32_t score;
  };
  const Case cases[] = {
      {0, 1000.0f, 0.0f, 0, 3724 + 200},    // (255 - 10) × 76 / 5 + 1000 / 5
      {1, 0.0f, 500.0f, 0, 3572 + 100 + 600},  // in front: 6z / t more
      {1, 0.0f, -500.0f, 0, 3572 + 100},    // behind: nothing more
      {0, 0.0f, 0.0f, 300, 0},              // priority limited to 255
      {0, 3.0f, 0.0f, -20, 3876},           // limited to 0; 3 / 5 truncates to 0
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.score);
    SeControl& c = make();
    QAISe* e = start(kKept | k.entry, 0, k.x, 0, k.z);
    e->setPriorityOffset(k.offset);
    c.processFrame();
    EXPECT_EQ(e->mScore, k.score);
    control_.reset();
  }
}

TEST_F(QAISeControlTest, DistanceDelayAndRange) {
  SeControl& c = make();
  QAISe* near = start(kKept | 3, 0, 2500.0f);
  c.processFrame();
  EXPECT_EQ(tracks_.ports[near->mTrack][3], 6);  // 12 × 2500 / 5000
  // Past the range a kept effect is stopped.
  pos_[0][0] = 6000.0f;
  c.processFrame();
  EXPECT_EQ(slots_[0], nullptr);
  // A fire-and-forget one parks without its track.
  QAISe* loose = start(3, 1, 7000.0f);
  c.processFrame();
  EXPECT_EQ(loose->mState, 5);
  EXPECT_EQ(loose->mTrack, 0xFF);
}

TEST_F(QAISeControlTest, CategoryTableRowsAndMalformedRows) {
  // Two rows; row 0 gives category 0 three voices, row 1 lies past the end.
  std::vector<std::uint8_t> table = {0, 0, 0, 2, 0, 0, 0, 12, 0, 0, 1, 0, 3, 1};
  table.resize(12 + 32, 0);
  SeControl& c = make(&table);
  EXPECT_EQ(c.getSetCount(), 2u);
  EXPECT_EQ(c.getVoices(0), 3);
  EXPECT_EQ(c.getPerActorLimit(0), 1);
  // The largest voice sum over the categories present (row 1 is the
  // built-in row of 2).
  EXPECT_EQ(AudioSettings::getTotalEffectVoices(), 3u);
  control_.reset();
  std::vector<std::uint8_t> shortTable = {0, 0, 0, 1, 0, 0, 0xFF, 0};
  SeControl& d = make(&shortTable);
  EXPECT_EQ(d.getVoices(0), 2);
  EXPECT_EQ(d.getPerActorLimit(0), 4);
}

TEST_F(QAISeControlTest, StartsThroughTheAudioSystemAndNotWhileAudioIsOff) {
  make();
  QAIBasic system;
  AudioSettings::setAudioHeap(heap_);
  QAISound* slot = nullptr;
  QAISoundActor actor{};
  EXPECT_TRUE(system.startSoundById(kKept | 1, &slot, &actor, 0, 0));
  EXPECT_NE(slot, nullptr);
  QAISound* missing = nullptr;
  EXPECT_FALSE(system.startSoundById(kKept | 9, &missing, &actor, 0, 0));  // no entry
  EXPECT_EQ(missing, nullptr);
  QAIBasic::setAudioSwitch(&qai_test::audioOff);
  QAISound* off = nullptr;
  EXPECT_FALSE(system.startSoundById(kKept | 1, &off, &actor, 0, 0));
  EXPECT_FALSE(control_->startEffect(&off, &actor, kKept | 1, 0, 0,
                                     QAInter::soundInfoTable().find(kKept | 1)));
  EXPECT_EQ(off, nullptr);
  EXPECT_EQ(control_->getUsedCount(0), 1u);
}

TEST_F(QAISeControlTest, NoFreeHandleStealsTheFarthestOfNoHigherPriority) {
  AudioSettings::setEffectHandlesPerCategory(2);
  SeControl& c = make();
  AudioSettings::setEffectHandlesPerCategory(20);
  QAISe* near = start(kKept | 1, 0, 10.0f);  // priority 20
  QAISe* far = start(kKept | 1, 1, 900.0f);
  ASSERT_TRUE(near && far);
  c.processFrame();
  // Both are of higher priority than entry 0: the start fails.
  EXPECT_EQ(start(kKept | 0, 2, 20.0f), nullptr);
  EXPECT_EQ(c.getUsedCount(0), 2u);
  // Of equal priority the farthest gives up its handle.
  EXPECT_EQ(start(kKept | 1, 3, 20.0f), far);
  EXPECT_EQ(slots_[1], nullptr);
  EXPECT_EQ(slots_[0], near);
}

}  // namespace

TEST_F(QAISeControlTest, PortDataWaitsForTheVoiceThenGoesStraightToTheTrack) {
  SeControl& c = make();
  QAISe* e = start(kKept | 1, 0, 10.0f);
  ASSERT_NE(e, nullptr);
  // Waiting: kept for the voice, which gets it when the effect starts.
  e->setPortData(5, 77);
  EXPECT_EQ(tracks_.ports[0][5], 0);
  EXPECT_EQ(e->getPortData(5), 0) << "no track to read yet";
  c.processFrame();
  ASSERT_EQ(e->mState, 4);
  ASSERT_EQ(e->mTrack, 0);
  EXPECT_EQ(tracks_.ports[0][5], 77);
  // Playing: written to and read from the effect's track at once.
  e->setPortData(7, 300);
  EXPECT_EQ(tracks_.ports[0][7], 300);
  tracks_.ports[0][9] = 41;
  EXPECT_EQ(e->getPortData(9), 41);
  EXPECT_EQ(e->getPortData(7), 300);
}
