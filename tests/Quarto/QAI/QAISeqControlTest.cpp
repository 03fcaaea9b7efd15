// The sequence control: start by id through the audio system, replacement
// by priority and while loading or fading, data through the game's
// callback, fade-in and fade-out on the root track, ducking, and release.
#include "Quarto/QAI/QAISeqControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Quarto/QAI/QAITestAudio.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"

namespace {

using QAInter::AudioSettings;
using QAInter::SeqControl;

constexpr std::uint32_t kSeq = qai_test::kSequenceKind;
// A root block that only waits, so the root track never ends by itself.
const std::uint8_t kData[4] = {0, 0, 0, 0};

std::vector<std::uint16_t> gGivenUp;
std::uint8_t gMustLoad = 0;
void dataCallback(SeqControl::DataResult* result, std::uint32_t phase, std::uint16_t number,
                  QAISequence*) {
  if (phase == 2) {
    gGivenUp.push_back(number);
    return;
  }
  result->data = number == 99 ? nullptr : kData;
  result->size = sizeof(kData);
  result->mustLoad = gMustLoad;
}

class QAISeqControlTest : public kit_test::KitHeapTest {
 protected:
  void SetUp() override {
    KitHeapTest::SetUp();
    qai_test::enterAudio(heap_);
    gGivenUp.clear();
    gMustLoad = 0;
    // Sequences: 0 and 1 on player 0 (priority 10 and 20), 2 on player 1
    // ducking the others, 3 on player 2 not ducked, 4 with no data, 5 on
    // player 1 ducking too.
    test_support::SoundInfoTableSpec spec;
    spec.rows[QAInter::kSequenceRow] = {{0, 10, 0, 40, 1.0f, 127, 0},
                                        {0, 20, 0, 41, 1.0f, 127, 0},
                                        {0x1, 10, 1, 42, 1.0f, 127, 0},
                                        {0x2, 10, 2, 43, 1.0f, 127, 0},
                                        {0, 10, 3, 99, 1.0f, 127, 0},
                                        {0x1, 10, 4, 45, 1.0f, 127, 0}};
    ASSERT_TRUE(qai_test::loadSoundInfo(spec, table_));
    control_ = std::make_unique<SeqControl>();
    control_->init();
    control_->setDataCallback(&dataCallback);
  }
  void TearDown() override {
    control_.reset();
    SeqControl::setFactory(nullptr, nullptr);
    QAInter::resetProcessState();
    KitHeapTest::TearDown();
  }
  bool start(std::uint32_t n, int slot, std::uint32_t fade = 0) {
    return qai_test::startSequence(*control_, &slots_[slot], n, fade);
  }
  QAISequence* seq(int slot) { return static_cast<QAISequence*>(slots_[slot]); }
  // Runs frames; the root track gains a child once it runs, as its data
  // would open one, and queued parameter slots are applied as the audio
  // thread would.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      control_->processFrame();
      qai_test::applyQueuedSlots(*control_);
      for (std::uint32_t p = 0; p < SeqControl::kPlayers; ++p) {
        QASTrack& root = control_->getPlayer(p).root;
        root.mChildren[0] = root.mState == QASTrack::kPlaying ? &child_ : nullptr;
      }
    }
  }
  float sentVolume(std::uint32_t player) {
    QAInter::TrackParamSlot& slot = control_->getPlayer(player).rootSlot;
    QAInter::TrackParamSlot::apply(&slot);
    return control_->getPlayer(player).block.mVolume;
  }

  std::vector<std::uint8_t> table_;
  std::unique_ptr<SeqControl> control_;
  QASTrack child_;
  QAISound* slots_[4] = {};
};

TEST_F(QAISeqControlTest, LoadsStartsTheRootAndPlaysOnceItHasChildren) {
  ASSERT_TRUE(start(0, 0));
  QAISequence* s = seq(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->mState, SeqControl::kFree);
  control_->processFrame();  // loaded and started in one frame
  EXPECT_EQ(s->mState, SeqControl::kRootStarted);
  EXPECT_EQ(s->mRoot->mState, QASTrack::kPlaying);
  EXPECT_EQ(s->mRoot->mData, kData);
  QAInter::TrackParamSlot& slot = control_->getPlayer(0).rootSlot;
  EXPECT_EQ(slot.pending, 0xFFu);
  EXPECT_TRUE(slot.node.isQueued());
  frames(2);
  EXPECT_EQ(s->mState, SeqControl::kPlaying);
  EXPECT_FLOAT_EQ(sentVolume(0), 1.0f);
  // The root track ends: the sequence is released and its slot cleared.
  s->mRoot->mState = QASTrack::kStopped;
  frames(1);
  EXPECT_EQ(slots_[0], nullptr);
  EXPECT_EQ(control_->getFreeHandles(), control_->getHandleCount());
  EXPECT_EQ(gGivenUp, std::vector<std::uint16_t>{40});
}

TEST_F(QAISeqControlTest, FadeInOfOneFrameIsFullAndOfSixtyRises) {
  ASSERT_TRUE(start(3, 0, 1));
  ASSERT_TRUE(start(0, 1, 60));
  frames(1);
  EXPECT_FLOAT_EQ(sentVolume(2), 1.0f);
  EXPECT_LT(sentVolume(0), 0.05f);
  frames(30);
  const float half = sentVolume(0);
  EXPECT_GT(half, 0.4f);
  EXPECT_LT(half, 0.6f);
  frames(31);
  EXPECT_FLOAT_EQ(sentVolume(0), 1.0f);
}

TEST_F(QAISeqControlTest, StopWithFramesFadesToTheEndAndWithoutStopsAtOnce) {
  ASSERT_TRUE(start(0, 0));
  ASSERT_TRUE(start(2, 1));
  frames(3);
  seq(0)->stop(10);
  frames(1);
  EXPECT_EQ(seq(0)->mState, SeqControl::kFadingOut);
  frames(5);
  EXPECT_GT(sentVolume(0), 0.0f);
  EXPECT_LT(sentVolume(0), 1.0f);
  frames(6);
  EXPECT_EQ(slots_[0], nullptr);
  EXPECT_EQ(control_->getPlayer(0).root.mState, QASTrack::kStopRequested);
  seq(1)->stop(0);
  EXPECT_EQ(slots_[1], nullptr);
}

TEST_F(QAISeqControlTest, ReplacementOnOnePlayerFollowsPriorityLoadingAndFading) {
  // A lower-priority start is refused while the higher one plays...
  ASSERT_TRUE(start(1, 0));
  frames(3);
  EXPECT_FALSE(start(0, 1));
  EXPECT_EQ(slots_[1], nullptr);
  // ...but replaces it once it fades out, whatever the priorities.
  QAISequence* high = seq(0);
  high->stop(30);
  frames(1);
  ASSERT_EQ(high->mState, SeqControl::kFadingOut);
  EXPECT_TRUE(start(0, 1));
  EXPECT_EQ(slots_[0], nullptr);
  EXPECT_EQ(control_->getPlayer(0).handle, seq(1));
  // A higher-priority start replaces a playing one.
  frames(3);
  EXPECT_TRUE(start(1, 2));
  EXPECT_EQ(slots_[1], nullptr);
}

TEST_F(QAISeqControlTest, DataThatIsMissingOrStillLoadingIsHandled) {
  // No data: released in the load pass.
  ASSERT_TRUE(start(4, 0));
  frames(1);
  EXPECT_EQ(slots_[0], nullptr);
  // A sequence in the loading state cannot be replaced on its player.
  ASSERT_TRUE(start(0, 1));
  seq(1)->mState = SeqControl::kLoading;
  EXPECT_FALSE(start(1, 2));
  EXPECT_EQ(slots_[2], nullptr);
  EXPECT_EQ(control_->getPlayer(0).handle, seq(1));
}

TEST_F(QAISeqControlTest, DuckingSequencesEachRestoreTheOthersOnRelease) {
  ASSERT_TRUE(start(0, 0));
  ASSERT_TRUE(start(3, 1));  // not ducked
  frames(3);
  ASSERT_TRUE(start(2, 2));
  ASSERT_TRUE(start(5, 3));
  QAISequence* music = seq(0);
  EXPECT_FLOAT_EQ(music->volumeMove(QAISequence::kDuckMove).target, 0.0f);
  EXPECT_FLOAT_EQ(seq(1)->volumeMove(QAISequence::kDuckMove).target, 1.0f);
  // Each ducking sequence ducks every other one playing when it starts.
  EXPECT_FLOAT_EQ(seq(2)->volumeMove(QAISequence::kDuckMove).target, 0.0f);
  frames(12);
  EXPECT_FLOAT_EQ(sentVolume(0), 0.0f);
  seq(2)->stop(0);
  EXPECT_FLOAT_EQ(music->volumeMove(QAISequence::kDuckMove).target, 1.0f);
  seq(3)->stop(0);
  EXPECT_FLOAT_EQ(music->volumeMove(QAISequence::kDuckMove).target, 1.0f);
  frames(12);
  EXPECT_FLOAT_EQ(sentVolume(0), 1.0f);
}

TEST_F(QAISeqControlTest, PauseModesLowerTheVolumeOrHoldTheTracksAndAreUndone) {
  ASSERT_TRUE(start(0, 0));
  QAISequence* music = seq(0);
  music->setPauseMode(1, 0);  // before the start: applied when it starts
  frames(3);
  ASSERT_EQ(music->mState, SeqControl::kPlaying);
  EXPECT_FLOAT_EQ(sentVolume(0), 0.0f);
  // Mode 1 at another value, and undone.
  music->setPauseMode(0, 0);
  frames(3);
  EXPECT_FLOAT_EQ(sentVolume(0), 1.0f);
  music->setPauseMode(1, 64);
  frames(3);
  EXPECT_FLOAT_EQ(sentVolume(0), 64.0f / 127.0f);
  music->setPauseMode(0, 0);
  frames(3);
  EXPECT_FLOAT_EQ(sentVolume(0), 1.0f);
  // Mode 2: the tracks stand still and nothing is merged until undone.
  music->setPauseMode(2, 0);
  EXPECT_EQ(music->mRoot->mPauseState, 1);
  music->setVolume(0.5f, 0, 2);
  frames(3);
  EXPECT_FLOAT_EQ(sentVolume(0), 1.0f);
  music->setPauseMode(0, 0);
  EXPECT_EQ(music->mRoot->mPauseState, 0);
  frames(1);
  EXPECT_FLOAT_EQ(sentVolume(0), 0.5f);
  music->setPauseMode(3, 0);
  EXPECT_EQ(music->mPauseMode, 4);
}

TEST_F(QAISeqControlTest, StartsThroughTheAudioSystemAndNotWhileAudioIsOff) {
  QAIBasic system;
  AudioSettings::setAudioHeap(heap_);
  control_->init();  // registers the start again after the system's reset
  QAISound* slot = nullptr;
  EXPECT_TRUE(system.startSoundById(kSeq | 0, &slot, nullptr, 0, 0));
  EXPECT_NE(slot, nullptr);
  QAISound* missing = nullptr;
  EXPECT_FALSE(system.startSoundById(kSeq | 9, &missing, nullptr, 0, 0));
  QAIBasic::setAudioSwitch(&qai_test::audioOff);
  QAISound* off = nullptr;
  EXPECT_FALSE(system.startSoundById(kSeq | 3, &off, nullptr, 0, 0));
  EXPECT_FALSE(start(3, 1));
  EXPECT_EQ(off, nullptr);
  control_->processFrame();  // returns at once
  EXPECT_EQ(static_cast<QAISequence*>(slot)->mState, SeqControl::kFree);
}

}  // namespace

#include <cstring>

#include "Quarto/QAS/QASTask.h"
#include "Quarto/QAS/QASTestEngine.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "support/rarc_writer.h"

namespace {

// The game's buffer that the kit reads archive entries into.
std::uint8_t gBuffer[64];
std::vector<std::uint32_t> gPhases;
std::uint32_t gRoom = 0;  // the room the game says its buffer has (0: not said)
void loadingCallback(SeqControl::DataResult* result, std::uint32_t phase, std::uint16_t,
                     QAISequence*) {
  gPhases.push_back(phase);
  if (phase != 0) return;
  result->data = gBuffer;
  result->size = gRoom;
  result->mustLoad = 1;
}

class QAISeqArchiveTest : public qas_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    qai_test::enterAudio(heap_);
    gPhases.clear();
    gRoom = 0;
    std::memset(gBuffer, 0, sizeof gBuffer);
    // Sequence 0 reads entry 1 at once, sequence 1 reads it without
    // waiting, sequence 2 names an entry the archive lacks.
    test_support::SoundInfoTableSpec spec;
    spec.rows[QAInter::kSequenceRow] = {{0x40, 10, 0, 1, 1.0f, 127, 0},
                                        {0, 10, 1, 1, 1.0f, 127, 0},
                                        {0x40, 10, 2, 7, 1.0f, 127, 0}};
    ASSERT_TRUE(qai_test::loadSoundInfo(spec, table_));
    test_support::RarcWriter w("seq");
    w.add("a.bms", std::vector<std::uint8_t>(8, 0x11));
    w.add("b.bms", std::vector<std::uint8_t>(24, 0xAB));
    archive_ = qai_test::mountArchive(w, heap_);
    ASSERT_NE(archive_, nullptr);
    ASSERT_TRUE(QASDiscTask::createThread(3, 128, 4096));
    control_ = std::make_unique<SeqControl>();
    control_->init();
    control_->setDataCallback(&loadingCallback);
    control_->setArchiveCache(archive_);
  }
  void TearDown() override {
    QASDiscTask::stopThread();
    control_.reset();
    QAInter::resetProcessState();
    EngineTest::TearDown();
  }
  bool start(std::uint32_t n, int slot) {
    return qai_test::startSequence(*control_, &slots_[slot], n);
  }

  std::vector<std::uint8_t> table_;
  QKRArchive* archive_ = nullptr;
  std::unique_ptr<SeqControl> control_;
  QAISound* slots_[3] = {};
};

TEST_F(QAISeqArchiveTest, DataIsReadFromTheArchiveAtOnceOrWithoutWaiting) {
  ASSERT_TRUE(start(0, 0));
  control_->processFrame();
  QAISequence* s = static_cast<QAISequence*>(slots_[0]);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->mState, SeqControl::kRootStarted);
  EXPECT_EQ(s->mRoot->mData, gBuffer);
  EXPECT_EQ(s->mRoot->mSize, 24u);
  EXPECT_EQ(gBuffer[23], 0xAB);
  s->stop(0);

  std::memset(gBuffer, 0, sizeof gBuffer);
  ASSERT_TRUE(start(1, 1));
  control_->processFrame();
  QAISequence* t = static_cast<QAISequence*>(slots_[1]);
  ASSERT_NE(t, nullptr);
  // Loading: a start on the same player is refused meanwhile.
  EXPECT_EQ(t->mState, SeqControl::kLoading);
  QAISound* other = nullptr;
  EXPECT_FALSE(qai_test::startSequence(*control_, &other, 1));
  QASDiscTask::stopThread();  // the read has run
  ASSERT_TRUE(QASDiscTask::createThread(3, 128, 4096));
  control_->processFrame();
  EXPECT_EQ(t->mState, SeqControl::kRootStarted);
  EXPECT_EQ(gBuffer[23], 0xAB);
  EXPECT_EQ(gPhases, (std::vector<std::uint32_t>{0, 2, 0, 1}));

  // An entry the archive lacks: released, nothing given up.
  ASSERT_TRUE(start(2, 2));
  control_->processFrame();
  EXPECT_EQ(slots_[2], nullptr);
}

TEST_F(QAISeqArchiveTest, AStopDuringAReadGivesTheBufferUpOnlyOnceTheReadIsDone) {
  ASSERT_TRUE(start(1, 0));
  control_->processFrame();
  ASSERT_EQ(static_cast<QAISequence*>(slots_[0])->mState, SeqControl::kLoading);
  slots_[0]->stop(0);
  EXPECT_EQ(slots_[0], nullptr);
  EXPECT_EQ(gPhases, std::vector<std::uint32_t>{0});
  QASDiscTask::stopThread();  // the read has run
  ASSERT_TRUE(QASDiscTask::createThread(3, 128, 4096));
  control_->processFrame();
  EXPECT_EQ(gPhases, (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(gBuffer[23], 0xAB);
}

TEST_F(QAISeqArchiveTest, AnEntryLargerThanTheGamesBufferIsNotRead) {
  gRoom = 16;  // entry 1 has 24 bytes
  ASSERT_TRUE(start(0, 0));
  control_->processFrame();
  EXPECT_EQ(slots_[0], nullptr);
  EXPECT_EQ(gBuffer[16], 0);
  gRoom = 24;
  ASSERT_TRUE(start(0, 0));
  control_->processFrame();
  ASSERT_NE(slots_[0], nullptr);
  EXPECT_EQ(gBuffer[23], 0xAB);
}

}  // namespace

namespace {

TEST_F(QAISeqControlTest, APlacedSequenceTakesDistanceVolumePanAndDoppler) {
  float position[3] = {3000.0f, 0.0f, 0.0f};
  int holder = 0;
  const QAISoundActor actor{&holder, position, nullptr, 0, 0};
  ASSERT_TRUE(qai_test::startSequence(*control_, &slots_[0], 0, 0, &actor));
  QAISequence* s = seq(0);
  frames(6);
  ASSERT_EQ(s->mState, SeqControl::kPlaying);
  // 2000 past the full-volume distance of 1000, of 4000 to the maximum.
  EXPECT_FLOAT_EQ(sentVolume(0), 0.5f);
  EXPECT_NEAR(control_->getPlayer(0).block.mPan, 1.0f - 500.0f / 12000.0f, 1e-5f);
  EXPECT_FLOAT_EQ(s->move(QAISequence::kPitch, 4).target, 1.0f);
  // Coming 100 units nearer each frame raises the pitch.
  position[0] = 2900.0f;
  frames(1);
  EXPECT_NEAR(s->move(QAISequence::kPitch, 4).target, 1.0f / (1.0f - 100.0f / 3200.0f), 1e-4f);
  // A sequence without an actor keeps move 4 at rest.
  ASSERT_TRUE(start(3, 1));
  frames(3);
  EXPECT_FLOAT_EQ(seq(1)->move(QAISequence::kPitch, 4).target, 1.0f);
  EXPECT_FLOAT_EQ(seq(1)->volumeMove(4).target, 1.0f);
}

TEST_F(QAISeqControlTest, AWaitingSequenceStartsOnceItsEventComes) {
  struct Case {
    std::uint32_t wait;
    std::int32_t event;
    bool released;
  };
  const Case cases[] = {{0x1234, 0x1234, true},       {5, 6, false},
                        {0xFF00FF00u, 7, true},       {0xFFFF, 0xFFFF, true},
                        {0xFFFF, 0x10000, false},     {0xFFFF0000u, 0x30000, true},
                        {0xFFFF0000u, 0x30001, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait);
    ASSERT_TRUE(start(0, 0));
    QAISequence* s = seq(0);
    s->mWaitId = static_cast<std::int32_t>(c.wait);
    frames(2);
    EXPECT_EQ(s->mState, SeqControl::kReady);
    EXPECT_FALSE(s->isPrepared());
    control_->setEventId(c.event);
    frames(1);
    control_->setEventId(-1);
    frames(1);
    EXPECT_EQ(s->mState != SeqControl::kReady, c.released);
    s->stop(0);
    control_->getPlayer(0).root.mState = QASTrack::kStopped;  // as the audio thread ends it
  }
}

}  // namespace

namespace {

TEST_F(QAISeqControlTest, HandlesFollowTheSettingAndAStartWithoutSlotUsesThePlayers) {
  EXPECT_EQ(control_->getHandleCount(), 8u);
  AudioSettings::setSequencePlayers(5);
  control_->init();
  EXPECT_EQ(control_->getHandleCount(), 10u);
  ASSERT_TRUE(qai_test::startSequence(*control_, nullptr, 2));
  QAISound** slot = control_->getDefaultSlot(1);
  ASSERT_NE(*slot, nullptr);
  EXPECT_EQ(control_->getPlayer(1).handle, *slot);
  (*slot)->stop(0);
  EXPECT_EQ(*slot, nullptr);
  // Three handles on four players: the fourth start finds none.
  AudioSettings::setSequenceHandles(3);
  control_->init();
  ASSERT_TRUE(start(0, 0));
  ASSERT_TRUE(start(2, 1));
  ASSERT_TRUE(start(3, 2));
  EXPECT_FALSE(start(4, 3));
  EXPECT_EQ(slots_[3], nullptr);
  EXPECT_EQ(control_->getFreeHandles(), 0u);
}

}  // namespace

namespace {

TEST_F(QAISeqControlTest, OnlyTheVolumeMovesOfThePlayersPlusTwelveCount) {
  AudioSettings::setSequencePlayers(5);  // 17 volume moves
  ASSERT_TRUE(start(0, 0));
  frames(3);
  seq(0)->setVolume(0.0f, 0, 17);
  seq(0)->setVolume(0.5f, 0, 16);
  frames(1);
  EXPECT_FLOAT_EQ(sentVolume(0), 0.5f);
}

}  // namespace

namespace {

// A game's own handle class, counting its hooks.
int gMade = 0, gDropped = 0, gAcquired = 0, gReleased = 0;
class GameSequence : public QAISequence {
 public:
  void onAcquire(QSUPtrLink*) override { ++gAcquired; }
  void onRelease(QSUPtrLink*) override { ++gReleased; }
};
QAISequence* makeGameSequence() {
  ++gMade;
  return new GameSequence();
}
void dropGameSequence(QAISequence* s) {
  ++gDropped;
  delete s;
}

TEST_F(QAISeqControlTest, HandlesComeFromTheFactoryAndTheirHooksRun) {
  SeqControl::setFactory(&makeGameSequence, &dropGameSequence);
  gMade = gDropped = gAcquired = gReleased = 0;
  AudioSettings::setSequenceHandles(4);
  ASSERT_TRUE(control_->init());
  EXPECT_EQ(gMade, 4);
  ASSERT_TRUE(start(0, 0));
  EXPECT_NE(dynamic_cast<GameSequence*>(seq(0)), nullptr);
  EXPECT_EQ(gAcquired, 1);
  // A new init stops what plays and makes the handles anew.
  ASSERT_TRUE(control_->init());
  EXPECT_EQ(slots_[0], nullptr);
  EXPECT_EQ(gReleased, 1);
  EXPECT_EQ(gDropped, 4);
  control_.reset();
  EXPECT_EQ(gDropped, 8);
}

}  // namespace
