// The stream control: start by id and replacement by priority, the name
// from the stream table, the player's open, prepare, start and stop steps
// driven by its status reports, hold, fades with the wait countdown, the
// channel mutes and the merge into the player's channel values.
#include "Quarto/QAI/QAIStreamControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QAI/QAITestAudio.h"
#include "Quarto/QAS/QASTestEngine.h"
#include "qstl/dvd/dvd.h"
#include "support/sound_setup_writer.h"

namespace {

using QAInter::AudioSettings;
using QAInter::StreamControl;

constexpr std::uint32_t kStream = qai_test::kStreamKind;

// Names for data numbers 0 and 3 ("a.ast"), 1 ("b.ast"), 2 (offset past
// the end) and 4 (a name without its terminator, at the table's end).
std::vector<std::uint8_t> streamTable() {
  std::vector<std::uint8_t> t = {0, 0, 0, 5, 0, 14, 0, 20, 0, 200, 0, 14, 0, 26};
  for (const char* name : {"a.ast", "b.ast"}) {
    for (const char* c = name; *c != 0; ++c) t.push_back(static_cast<std::uint8_t>(*c));
    t.push_back(0);
  }
  t.push_back('c');
  t.push_back('c');
  return t;
}

class QAIStreamControlTest : public qas_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    qai_test::enterAudio(heap_);
    // Streams 0 and 1 priority 10, 2 priority 5, 3 priority 20 muting
    // channel 0's volume and putting channel 1 full right.
    test_support::SoundInfoTableSpec spec;
    spec.rows[QAInter::kStreamRow] = {{0, 10, 0, 0, 1.0f, 127, 0},
                                      {0, 10, 0, 0, 1.0f, 127, 0},
                                      {0, 5, 0, 0, 1.0f, 127, 0},
                                      {0x24, 20, 0, 0, 1.0f, 127, 0}};
    ASSERT_TRUE(qai_test::loadSoundInfo(spec, info_));
    kit().insertDisc({{"/Stream/a.ast", std::vector<std::uint8_t>(64, 1)},
                      {"/Stream/b.ast", std::vector<std::uint8_t>(64, 2)}});
    entryA_ = static_cast<std::uint32_t>(qstl::dvd::path_to_entry("/Stream/a.ast"));
    entryB_ = static_cast<std::uint32_t>(qstl::dvd::path_to_entry("/Stream/b.ast"));
    AudioSettings::setStreamPath("/Stream/");
    table_ = streamTable();
    ASSERT_TRUE(qai_test::makeStreamControl(control_, table_));
  }
  void TearDown() override {
    control_.reset();
    AudioSettings::setStreamPath("Stream/");
    QAInter::resetProcessState();
    EngineTest::TearDown();
  }
  bool start(std::uint32_t n, int slot) {
    return qai_test::startStream(*control_, &slots_[slot], n);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) control_->processFrame();
  }
  // Started, opened, prepared and playing.
  void play(std::uint32_t n) {
    ASSERT_TRUE(start(n, 0));
    frames(1);
    StreamControl::onStatus(1, nullptr, control_.get());
    frames(2);
    ASSERT_EQ(control_->getStreamHandle()->mState, StreamControl::kStreaming);
  }

  std::vector<std::uint8_t> info_, table_;
  std::unique_ptr<StreamControl> control_;
  std::uint32_t entryA_ = 0, entryB_ = 0;
  QAISound* slots_[2] = {};
};

TEST_F(QAIStreamControlTest, NamesComeFromTheTableAndBadEntriesAreRefused) {
  EXPECT_STREQ(control_->getStreamName(0), "a.ast");
  EXPECT_STREQ(control_->getStreamName(1), "b.ast");
  EXPECT_EQ(control_->getStreamName(2), nullptr);   // offset past the end
  EXPECT_STREQ(control_->getStreamName(3), "a.ast");
  EXPECT_EQ(control_->getStreamName(4), nullptr);   // no terminator
  EXPECT_EQ(control_->getStreamName(40), nullptr);  // no offset slot
  EXPECT_EQ(control_->getBufferSize(), 100800u);
  // A stream without a name ends before it began.
  ASSERT_TRUE(start(2, 0));
  frames(1);
  EXPECT_EQ(slots_[0], nullptr);
  EXPECT_EQ(control_->getMachineState(), StreamControl::kIdle);
}

TEST_F(QAIStreamControlTest, NamesThatDoNotFitTheNameBufferAreRefused) {
  // "/Stream/" and the name and its terminator in 256 bytes: 247
  // characters fit, 248 and 300 do not.
  for (const std::size_t length : {247u, 248u, 300u}) {
    const std::string name(length, 'n');
    kit().insertDisc({{"/Stream/" + name, std::vector<std::uint8_t>(64, 1)}});
    // One offset, to the name at byte 6.
    std::vector<std::uint8_t> table(6 + length + 1, 'n');
    table[0] = table[1] = table[2] = table[4] = 0;
    table[3] = 1;
    table[5] = 6;
    table.back() = 0;
    control_->setStreamTable(table.data(), static_cast<std::uint32_t>(table.size()));
    ASSERT_TRUE(start(0, 0)) << length;
    frames(1);
    if (length == 247) {
      EXPECT_EQ(slots_[0], control_->getStreamHandle());
      EXPECT_EQ(control_->getMachineState(), StreamControl::kPreparing);
      EXPECT_EQ(control_->getEntry(),
                static_cast<std::uint32_t>(qstl::dvd::path_to_entry(("/Stream/" + name).c_str())));
      slots_[0]->stop(0);
      frames(1);  // the preparation is cancelled
      StreamControl::onStatus(0, nullptr, control_.get());
      frames(1);
    } else {
      EXPECT_EQ(slots_[0], nullptr) << length;
    }
    EXPECT_EQ(control_->getMachineState(), StreamControl::kIdle) << length;
  }
}

TEST_F(QAIStreamControlTest, StreamNotOnTheDiscEndsAtOnce) {
  kit().insertDisc({{"/Stream/b.ast", std::vector<std::uint8_t>(64, 2)}});
  ASSERT_TRUE(start(0, 0));  // a.ast
  frames(1);
  EXPECT_EQ(slots_[0], nullptr);
  EXPECT_EQ(control_->getStreamHandle()->mState, StreamControl::kFree);
  EXPECT_EQ(control_->getMachineState(), StreamControl::kIdle);
  ASSERT_TRUE(start(1, 0));
  frames(1);
  EXPECT_EQ(control_->getMachineState(), StreamControl::kPreparing);
}

TEST_F(QAIStreamControlTest, InitReservesTheStreamBufferInAuxiliaryMemory) {
  const QASAramHeap& buffer = control_->getBuffer();
  ASSERT_TRUE(buffer.isAllocated());
  EXPECT_EQ(buffer.getSize(), 100800u);
  EXPECT_EQ(buffer.getParent(), QASKernel::getAramRoot());
  EXPECT_EQ(QASStreamPlayer::getBlockSize(), 10080u);
  // A second init gives the buffer back before it takes one again.
  const std::uint32_t freeBefore = QASKernel::getAramRoot()->getFreeAfterHint();
  ASSERT_TRUE(control_->init());
  EXPECT_EQ(QASKernel::getAramRoot()->getFreeAfterHint(), freeBefore);
  // The player plays out of that buffer.
  ASSERT_TRUE(start(0, 0));
  frames(1);
  EXPECT_EQ(control_->getPlayer().mAuxAddress, control_->getBuffer().getBase());
  EXPECT_EQ(control_->getPlayer().mAuxSize, 100800u);
  // Without the engine's task thread the player could not prepare: it
  // keeps no file open.
  EXPECT_FALSE(control_->getPlayer().mFileOpen);
}

TEST_F(QAIStreamControlTest, NoStreamPlaysWithoutItsBufferOrWhileDisabled) {
  // Auxiliary memory too small for the buffer.
  control_.reset();
  QASKernel::getAramRoot()->setRange(0x4000, 50000);
  control_ = std::make_unique<StreamControl>();
  EXPECT_FALSE(control_->init());
  control_->setStreamTable(table_.data(), static_cast<std::uint32_t>(table_.size()));
  EXPECT_FALSE(start(0, 0));
  EXPECT_EQ(slots_[0], nullptr);

  QASKernel::getAramRoot()->setRange(0x4000, vesper::ar::aram().size() - 0x4000);
  QAIBasic::setAudioSwitch(&qai_test::audioOff);
  EXPECT_FALSE(control_->init());
  EXPECT_FALSE(control_->getBuffer().isAllocated());
  QAIBasic::setAudioSwitch(&qai_test::audioOn);
  control_->setDisabled(true);
  EXPECT_FALSE(control_->init());
  EXPECT_FALSE(control_->getBuffer().isAllocated());
  control_->setDisabled(false);
  ASSERT_TRUE(control_->init());
  ASSERT_TRUE(start(0, 0));
  control_->setDisabled(true);
  EXPECT_FALSE(start(1, 1));
  frames(3);  // the open step waits as well
  EXPECT_EQ(control_->getStreamHandle()->mState, StreamControl::kStarted);
  EXPECT_EQ(control_->getMachineState(), StreamControl::kIdle);
  control_->setDisabled(false);
  frames(1);
  EXPECT_EQ(control_->getMachineState(), StreamControl::kPreparing);
}

TEST_F(QAIStreamControlTest, OpensPreparesStartsAndPlaysThroughTheHandleStates) {
  ASSERT_TRUE(start(0, 0));
  QAIStream& h = *control_->getStreamHandle();
  EXPECT_EQ(slots_[0], &h);
  EXPECT_EQ(h.mState, StreamControl::kStarted);
  frames(1);
  EXPECT_EQ(h.mState, StreamControl::kOpening);
  EXPECT_EQ(control_->getMachineState(), StreamControl::kPreparing);
  EXPECT_EQ(control_->getEntry(), entryA_);
  frames(3);  // not prepared yet
  EXPECT_EQ(control_->getMachineState(), StreamControl::kPreparing);
  StreamControl::onStatus(1, nullptr, control_.get());
  EXPECT_EQ(control_->getLastStatus(), 1);
  frames(1);
  EXPECT_EQ(control_->getMachineState(), StreamControl::kPlaying);
  EXPECT_EQ(h.mState, StreamControl::kStarting);
  frames(1);
  EXPECT_EQ(h.mState, StreamControl::kStreaming);
  // The player stopping by itself ends the stream.
  StreamControl::onStatus(0, nullptr, control_.get());
  frames(1);
  EXPECT_EQ(slots_[0], nullptr);
  EXPECT_EQ(h.mState, StreamControl::kFree);
  EXPECT_EQ(control_->getMachineState(), StreamControl::kIdle);
}

TEST_F(QAIStreamControlTest, EqualPriorityReplacesOnceThePlayerStoppedAndLowerIsDropped) {
  play(0);
  EXPECT_FALSE(start(2, 1));  // priority 5 under 10
  EXPECT_EQ(slots_[1], nullptr);
  EXPECT_EQ(slots_[0], control_->getStreamHandle());
  ASSERT_TRUE(start(1, 1));
  EXPECT_EQ(slots_[0], nullptr);
  EXPECT_EQ(slots_[1], control_->getStreamHandle());
  frames(1);  // the stop goes to the player; the new name waits
  EXPECT_EQ(control_->getMachineState(), StreamControl::kWaitStop);
  EXPECT_EQ(control_->getEntry(), entryB_);
  frames(2);
  EXPECT_EQ(control_->getMachineState(), StreamControl::kWaitStop);
  StreamControl::onStatus(0, nullptr, control_.get());
  frames(1);
  EXPECT_EQ(control_->getMachineState(), StreamControl::kOpen);
  frames(1);
  EXPECT_EQ(control_->getMachineState(), StreamControl::kPreparing);
  EXPECT_EQ(control_->getEntry(), entryB_);
}

TEST_F(QAIStreamControlTest, LatestOpenRequestWinsWhileThePlayerIsBusy) {
  ASSERT_TRUE(start(0, 0));
  frames(1);  // preparing a.ast
  ASSERT_TRUE(start(1, 0));
  frames(1);  // the preparation is cancelled; b.ast waits
  EXPECT_EQ(control_->getMachineState(), StreamControl::kWaitStop);
  EXPECT_EQ(control_->getEntry(), entryB_);
  ASSERT_TRUE(start(0, 0));
  frames(1);
  EXPECT_EQ(control_->getEntry(), entryA_);
  StreamControl::onStatus(0, nullptr, control_.get());
  frames(2);
  EXPECT_EQ(control_->getMachineState(), StreamControl::kPreparing);
  EXPECT_EQ(control_->getEntry(), entryA_);
  EXPECT_EQ(slots_[0], control_->getStreamHandle());
}

TEST_F(QAIStreamControlTest, GettersAnswerOnlyWhileTheStreamPlays) {
  ASSERT_TRUE(start(0, 0));
  QAISound* h = slots_[0];
  h->setVolume(0.5f, 0, 2);
  h->setPan(0.25f, 0, 2);
  const auto getters = [&] {
    return std::vector<float>{h->getVolume(2), h->getPan(2), h->getPitch(2), h->getFxMix(2),
                              h->getDolby(2)};
  };
  EXPECT_EQ(getters(), std::vector<float>(5, -1.0f));  // started
  frames(1);
  EXPECT_EQ(getters(), std::vector<float>(5, -1.0f));  // opening
  StreamControl::onStatus(1, nullptr, control_.get());
  frames(1);
  EXPECT_EQ(h->mState, StreamControl::kStarting);
  EXPECT_EQ(getters(), std::vector<float>(5, -1.0f));
  frames(1);
  EXPECT_EQ(getters(), (std::vector<float>{0.5f, 0.25f, 1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(h->getPortData(0), 0xFFFF);
  h->setPortData(0, 5);
  EXPECT_EQ(h->getPortData(0), 0xFFFF);
  // The fade-out: the asked frames until the merge takes the stop, then
  // what the fade move has left.
  EXPECT_EQ(h->getFadeFramesLeft(), -1);
  h->stop(5);
  EXPECT_EQ(h->getFadeFramesLeft(), 5);
  frames(1);
  EXPECT_EQ(h->mState, StreamControl::kFadingOut);
  EXPECT_EQ(h->getFadeFramesLeft(), 4);
  EXPECT_FLOAT_EQ(h->getVolume(2), 0.5f);
  EXPECT_FLOAT_EQ(h->getVolume(QAIStream::kFadeMove), 1.0f - 1.0f / 6.0f);
}

TEST_F(QAIStreamControlTest, NothingStartsWithAudioOff) {
  QAIBasic::setAudioSwitch(&qai_test::audioOff);
  EXPECT_FALSE(start(0, 0));
  EXPECT_EQ(slots_[0], nullptr);
  frames(1);
  EXPECT_EQ(control_->getMachineState(), StreamControl::kIdle);
}

TEST_F(QAIStreamControlTest, HeldStreamPreparesButStartsOnlyWhenReleased) {
  ASSERT_TRUE(start(0, 0));
  slots_[0]->setHold(1);
  frames(1);
  EXPECT_FALSE(slots_[0]->isPrepared());
  StreamControl::onStatus(1, nullptr, control_.get());
  frames(4);
  EXPECT_EQ(control_->getMachineState(), StreamControl::kPreparing);
  EXPECT_TRUE(slots_[0]->isPrepared());
  slots_[0]->startPrepared(0);
  frames(1);  // the hold clears the start's wait
  frames(1);
  EXPECT_EQ(control_->getMachineState(), StreamControl::kPlaying);
  EXPECT_FALSE(slots_[0]->isPrepared());
}

TEST_F(QAIStreamControlTest, FadeOutEndsOnlyAfterTheWaitCountdown) {
  play(0);  // two frames of merging so far
  QAIStream& h = *control_->getStreamHandle();
  h.stop(2);
  frames(1);
  EXPECT_EQ(h.mState, StreamControl::kFadingOut);
  int more = 0;
  while (slots_[0] != nullptr && more < 30) {
    frames(1);
    ++more;
  }
  EXPECT_EQ(slots_[0], nullptr);
  // Silent after two frames of fade, but it ends only when ten playing
  // frames have counted down: one before the stop, one at it, eight more.
  EXPECT_EQ(more, 8);
  EXPECT_EQ(control_->getMachineState(), StreamControl::kWaitStop);
  EXPECT_EQ(control_->getEntry(), 0u);
  // A stop at once on an idle handle changes nothing.
  h.stop(0);
  EXPECT_EQ(h.mState, StreamControl::kFree);
}

TEST_F(QAIStreamControlTest, MergeWritesChannelValuesWithTheMutesAndMoves) {
  play(3);  // mutes channel 0's volume, channel 1 full right
  QASStreamPlayer& p = control_->getPlayer();
  EXPECT_FLOAT_EQ(p.mChannelVolume[0], 0.0f);
  EXPECT_FLOAT_EQ(p.mChannelVolume[1], 1.0f);
  EXPECT_FLOAT_EQ(p.mPan[0], 0.5f);
  EXPECT_FLOAT_EQ(p.mPan[1], 1.0f);
  QAIStream& h = *control_->getStreamHandle();
  h.setVolume(0.5f, 0, 2);
  h.setVolume(0.5f, 0, 3);
  h.setPan(0.8f, 0, 2);
  h.setPan(0.9f, 0, 3);   // 0.5 + 0.3 + 0.4 limited to 1
  h.setPitch(2.0f, 0, 2);
  h.setFxMix(0.25f, 0, 2);
  h.setDolby(0.75f, 0, 2);
  frames(1);
  EXPECT_FLOAT_EQ(p.mChannelVolume[1], 0.25f);
  EXPECT_FLOAT_EQ(p.mPan[0], 1.0f);
  EXPECT_FLOAT_EQ(p.mPan[1], 1.5f);  // stream pan + channel pan - 0.5
  EXPECT_FLOAT_EQ(p.mPitch, 2.0f);
  EXPECT_FLOAT_EQ(p.mFx[1], 0.25f);
  EXPECT_FLOAT_EQ(p.mSurround[1], 0.75f);
  control_->setChannelVolume(1, 0.0f, 2);
  frames(3);
  EXPECT_FLOAT_EQ(p.mChannelVolume[1], 0.0f);
}

TEST_F(QAIStreamControlTest, StartsThroughTheAudioSystemByKind) {
  QAIBasic system;
  QAISound* slot = nullptr;
  EXPECT_TRUE(system.startSoundById(kStream | 0, &slot, nullptr, 0, 0));
  EXPECT_EQ(slot, control_->getStreamHandle());
}

class QAIStreamControlNoEngineTest : public kit_test::KitHeapTest {};

TEST_F(QAIStreamControlNoEngineTest, InitBeforeTheEngineRunsFailsAndNothingStarts) {
  QAInter::resetProcessState();
  QAIBasic::setAudioSwitch(&qai_test::audioOn);
  {
    StreamControl control;
    EXPECT_FALSE(control.init());
    QAISound* slot = nullptr;
    QAInter::SoundInfo info{};
    EXPECT_FALSE(control.startStream(&slot, nullptr, kStream, 0, 0, &info));
    EXPECT_EQ(slot, nullptr);
    control.processFrame();
  }
  QAInter::resetProcessState();
}

}  // namespace
