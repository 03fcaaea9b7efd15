// The stream player: the ring and its preload, the channels it starts, the
// pause bits, and a whole stream through the real mixer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Quarto/QAS/QASStream.h"
#include "Quarto/QAS/QASTask.h"
#include "Quarto/QAS/QASTestEngine.h"
#include "qstl/dvd/dvd.h"
#include "qstl/audio/dsp.h"
#include "support/audio_writers.h"

namespace {

constexpr std::uint32_t kBlock = 288;  // 144 PCM16 samples a channel
// One reservation serves all the tests; the largest ring used is 8 * 4608 = 36864 bytes.
constexpr std::uint32_t kAux = 0x100000;

struct Events {
  int prepared = 0;
  int finished = 0;
};

// The user pointer carries the test's Events, so the counts show both that an event came and that
// it came only once.
void onEvent(int code, QASStreamPlayer*, void* user) {
  Events* e = static_cast<Events*>(user);
  if (code == 1) ++e->prepared;
  if (code == 0) ++e->finished;
}

// A PCM16 stream whose samples count up, so the data can be recognised.
std::vector<std::uint8_t> countingStream(std::uint16_t channels, std::uint32_t blocks, bool loop,
                                         std::uint32_t shortBy = 0, std::uint32_t blockSize = kBlock) {
  const std::uint32_t spb = blockSize / 2;
  test_support::StreamSpec s;
  s.channels = channels;
  s.blocks = blocks;
  s.blockSize = blockSize;
  // A nonzero shortBy ends the stream inside its last block, although the file still holds that
  // block in full.
  s.end = blocks * spb - shortBy;
  s.loop = loop ? 1 : 0;
  s.loopStart = 0;
  std::vector<std::uint8_t> file = test_support::write_stream(s);
  for (std::uint32_t b = 0; b < blocks; ++b) {
    for (std::uint32_t c = 0; c < channels; ++c) {
      for (std::uint32_t i = 0; i < spb; ++i) {
        // After the 64-byte file header, each block is a 32-byte header followed by one run of
        // blockSize bytes per channel. With two channels of 288 bytes, block 1, channel 1, sample
        // 0 lies at 64 + 608 + 32 + 288 = 992.
        const std::size_t at = 64 + b * (32 + blockSize * channels) + 32 + c * blockSize + 2 * i;
        // Values run from 1000 to 5990 and repeat every 500 samples, the same in each channel.
        // None is near zero, so played data can be told from silence.
        const std::uint16_t v = static_cast<std::uint16_t>(1000 + 10 * ((b * spb + i) % 500));
        file[at] = static_cast<std::uint8_t>(v >> 8);
        file[at + 1] = static_cast<std::uint8_t>(v);
      }
    }
  }
  return file;
}

// Adds voices, the disc task thread and a ring in auxiliary RAM to the engine. A test inserts a
// file, calls init and prepare, drains the loads, then starts the player and drives it by
// sub-frame updates or whole output blocks.
class QASStreamPlayerTest : public qas_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    startVoices();
    ASSERT_TRUE(QASDiscTask::createThread(3, 128, 4096));
    ring_.alloc(QASKernel::getAramRoot(), kAux);
  }
  void TearDown() override {
    // The mixer belongs to a test's local unique_ptr and is already destroyed here, so the pointer
    // is dropped before anything else can reach it.
    qas_test::fake().dsp = nullptr;
    player_.cancel();  // closes the stream file
    // The thread is stopped after the cancel and before the heap goes, since its remaining tasks
    // may still use engine memory.
    QASDiscTask::stopThread();
    EngineTest::TearDown();
  }
  // The entry number can only be looked up once the disc is in. blockSize has to match the one the
  // file was written with.
  void insert(const std::vector<std::uint8_t>& file, std::uint32_t blockSize = kBlock) {
    kit().insertDisc({{"/Stream/s.ast", file}});
    entry_ = qstl::dvd::path_to_entry("/Stream/s.ast");
    ASSERT_GE(entry_, 0);
    ASSERT_TRUE(QASStreamPlayer::initSystem(blockSize, 6));
  }
  // Loading runs on the disc task thread, so a test waits here before it reads what the loads
  // changed.
  void drain() { qas_test::waitForDiscTasks(); }

  QASAramHeap ring_;
  std::int32_t entry_ = -1;
  Events events_;
  QASStreamPlayer player_;
};

// Cancels from inside the player's own callback, while the preload is still under way.
void cancelWhenPrepared(int code, QASStreamPlayer* player, void* user) {
  onEvent(code, player, user);
  if (code == 1) player->cancel();
}

TEST_F(QASStreamPlayerTest, RingOfEightSlotsPreloadsSevenBlocksAndIsPreparedAfterThree) {
  insert(countingStream(2, 10, false));
  // The ring's bytes are shared among the channels: 4608 / (288 * 2) = 8 slots.
  player_.init(ring_.getBase(), 8 * kBlock * 2, onEvent, &events_);
  ASSERT_TRUE(player_.prepare(entry_, 3));
  drain();
  EXPECT_EQ(player_.mRingSlots, 8);
  // One slot of the eight stays unfilled, so seven of the ten blocks are preloaded.
  EXPECT_EQ(player_.mActiveSlots, 7);
  EXPECT_EQ(player_.mBlocksLoaded, 7);
  EXPECT_EQ(events_.prepared, 1);
  EXPECT_EQ(player_.mPendingLoads, 0);
  // The ring holds the first blocks of each channel.
  const std::uint8_t* ring = static_cast<const std::uint8_t*>(vesper::ar::to_host(ring_.getBase()));
  EXPECT_EQ((ring[0] << 8) | ring[1], 1000);
  // Each channel has a contiguous ring of its own, so channel 1 begins after all eight slots of
  // channel 0, at byte 2304.
  EXPECT_EQ((ring[8 * kBlock] << 8) | ring[8 * kBlock + 1], 1000);  // channel 1's ring
  EXPECT_EQ((ring[kBlock] << 8) | ring[kBlock + 1], 1000 + 10 * 144);
}

TEST_F(QASStreamPlayerTest, StereoWithoutPansPlaysHardLeftAndRight) {
  insert(countingStream(2, 10, false));
  player_.init(ring_.getBase(), 8 * kBlock * 2, onEvent, &events_);
  ASSERT_TRUE(player_.prepare(entry_, 3));
  drain();
  ASSERT_TRUE(player_.start());
  // start() only asks for playback; the channels appear during the sub-frame updates that follow.
  for (int i = 0; i < 3; ++i) QASDriver::updateSubFrame();
  ASSERT_EQ(player_.mChannelCount, 2);
  QASVoiceBlock* blocks = QASVoiceSlot::getBlocks();
  int left = 0, right = 0;
  for (int v = 0; v < 64; ++v) {
    if (blocks[v].mActive == 0) continue;
    EXPECT_EQ(blocks[v].mDirectOn, 1);
    // A pitch of 4096 means one source sample per output sample. The device runs at about 32028.5
    // Hz, so a 32000 Hz stream gets 4092 after truncation.
    EXPECT_EQ(blocks[v].mPitch, static_cast<std::uint16_t>(32000.0f / 32028.5f * 4096.0f));
    if (blocks[v].mDirectPan == 0) ++left;
    if (blocks[v].mDirectPan == 127) ++right;
  }
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 1);
}

TEST_F(QASStreamPlayerTest, PauseByCommandWaitsForTheOtherBits) {
  insert(countingStream(1, 10, false));
  player_.init(ring_.getBase(), 8 * kBlock, onEvent, &events_);
  ASSERT_TRUE(player_.prepare(entry_, -1));
  drain();
  ASSERT_TRUE(player_.start());
  QASDriver::updateSubFrame();
  QASDriver::updateSubFrame();
  ASSERT_EQ(player_.mChannelCount, 1);
  QASChannel* ch = player_.mChannels[0];
  ASSERT_TRUE(player_.pause(true));
  QASDriver::updateSubFrame();
  QASDriver::updateSubFrame();
  EXPECT_EQ(ch->mPaused, 1);
  // Setting the bit by hand leaves two reasons to pause. Undoing the command clears kPaused alone,
  // and the channel must stay paused while the other bit is set.
  player_.mStatus |= QASStreamPlayer::kBehind;  // loading fell behind meanwhile
  ASSERT_TRUE(player_.pause(false));
  QASDriver::updateSubFrame();
  EXPECT_EQ(player_.mStatus & QASStreamPlayer::kPaused, 0);
  EXPECT_EQ(ch->mPaused, 1);
}

TEST_F(QASStreamPlayerTest, MalformedHeaderFailsThisPlayerOnly) {
  std::vector<std::uint8_t> file = countingStream(2, 4, false);
  file[13] = 7;  // seven channels
  insert(file);
  player_.init(ring_.getBase(), 8 * kBlock * 2, onEvent, &events_);
  // prepare() succeeds even for this file, because the header is read and checked later on the
  // disc thread.
  ASSERT_TRUE(player_.prepare(entry_, 3));
  drain();
  EXPECT_NE(player_.mStatus & QASStreamPlayer::kFailed, 0);
  EXPECT_EQ(player_.mBlocksLoaded, 0);
  EXPECT_EQ(events_.prepared, 0);
  // The failure stays in this player's status and does not raise the error flag shared by all
  // players.
  EXPECT_FALSE(QASStreamPlayer::hasFatalError());
}

TEST_F(QASStreamPlayerTest, StrideLargerThanTheBlockIsRefused) {
  std::vector<std::uint8_t> file = countingStream(1, 4, false);
  file[64 + 6] = 0x10;  // block 0 claims a stride of 0x1000 + 288
  insert(file);
  player_.init(ring_.getBase(), 8 * kBlock, onEvent, &events_);
  ASSERT_TRUE(player_.prepare(entry_, 2));
  drain();
  // As with a bad header, prepare() has accepted the request and the refusal shows only once the
  // load has run.
  EXPECT_NE(player_.mStatus & QASStreamPlayer::kFailed, 0);
}

TEST_F(QASStreamPlayerTest, NonLoopingStreamPlaysItsDataThroughTheMixerAndEnds) {
  auto dsp = std::make_unique<qstl::audio::Dsp>();
  // The fixture set up the voices while no mixer was attached, so the new mixer has to be given
  // the voice blocks by hand.
  dsp->set_voice_table(64, reinterpret_cast<qstl::audio::VoiceBlock*>(QASVoiceSlot::getBlocks()));
  qas_test::fake().dsp = dsp.get();
  // Twenty blocks do not fit the eight slots, so the ring must wrap and be refilled while it
  // plays.
  insert(countingStream(1, 20, false));
  player_.init(ring_.getBase(), 8 * kBlock, onEvent, &events_);
  ASSERT_TRUE(player_.prepare(entry_, 3));
  drain();
  ASSERT_TRUE(player_.start());
  bool loopCleared = false;
  int loud = 0;
  for (int i = 0; i < 200 && events_.finished == 0; ++i) {
    pumpBlock();
    // Waiting for the reads after every output block keeps the loader ahead of the mixer, whatever
    // the real speed of the disc thread.
    drain();
    for (std::int16_t sample : qas_test::fake().submitted.back()) loud += sample > 500 ? 1 : 0;
    QASVoiceBlock* blocks = QASVoiceSlot::getBlocks();
    for (int v = 0; v < 64; ++v) {
      // The voice loops over its ring while more data is due. At the stream's end the flag is
      // cleared on a voice that is still active, so that it can run out.
      if (blocks[v].mActive != 0 && blocks[v].mLoopFlag == 0) loopCleared = true;
    }
  }
  EXPECT_TRUE(loopCleared);
  EXPECT_GT(loud, 1000);  // the data was heard
  EXPECT_FALSE(QASStreamPlayer::hasFatalError());
  EXPECT_EQ(player_.mStatus & QASStreamPlayer::kFailed, 0);
  EXPECT_EQ(events_.finished, 1);
  EXPECT_GE(player_.mBlocksLoaded, 20);
  // 20 blocks of 144 samples at 32000 Hz last 0.09 s.
  EXPECT_NEAR(player_.mPosition, 20.0f * 144.0f / 32000.0f, 0.01f);
}

TEST_F(QASStreamPlayerTest, LoopingStreamCountsItsLoopsInThePosition) {
  auto dsp = std::make_unique<qstl::audio::Dsp>();
  dsp->set_voice_table(64, reinterpret_cast<qstl::audio::VoiceBlock*>(QASVoiceSlot::getBlocks()));
  qas_test::fake().dsp = dsp.get();
  // Blocks of 2,304 samples: a pass of the ring spans several mixes, as
  // with the game's streams (the mixer renders a mix before the engine's
  // sub-frame updates see it).
  constexpr std::uint32_t kBig = 4608;
  // Being 50 samples short puts the loop point inside the last block, at sample 46030 and not on a
  // block boundary.
  insert(countingStream(1, 20, true, 50, kBig), kBig);
  player_.init(ring_.getBase(), 8 * kBig, onEvent, &events_);
  ASSERT_TRUE(player_.prepare(entry_, 3));
  drain();
  ASSERT_TRUE(player_.start());
  const float length = (20.0f * 2304.0f - 50.0f) / 32000.0f;  // 1.44 s a pass
  float last = 0.0f;
  for (int i = 0; i < 500; ++i) {  // 8.75 s of audio
    pumpBlock();
    drain();
    // A wrap to the loop start must not set the position back.
    ASSERT_GE(player_.mPosition, last) << i;
    last = player_.mPosition;
  }
  EXPECT_FALSE(QASStreamPlayer::hasFatalError());
  EXPECT_EQ(events_.finished, 0);
  // 8.75 s hold about six passes of 1.44 s; five leaves room for the start and the output delay.
  EXPECT_GE(player_.mLoops, 5u);
  // The position is the finished passes plus the place in the current one, so it may differ from
  // loops * length by up to one pass.
  EXPECT_NEAR(player_.mPosition, static_cast<float>(player_.mLoops) * length, length);
}

TEST_F(QASStreamPlayerTest, DriveErrorPausesUntilTheDriveIsIdleAgain) {
  auto dsp = std::make_unique<qstl::audio::Dsp>();
  dsp->set_voice_table(64, reinterpret_cast<qstl::audio::VoiceBlock*>(QASVoiceSlot::getBlocks()));
  qas_test::fake().dsp = dsp.get();
  constexpr std::uint32_t kBig = 4608;  // a slot lasts several mixes
  // The image is kept because the same disc is inserted again further down.
  const std::vector<std::uint8_t> file = countingStream(1, 20, true, 0, kBig);
  insert(file, kBig);
  player_.init(ring_.getBase(), 8 * kBig, onEvent, &events_);
  ASSERT_TRUE(player_.prepare(entry_, -1));
  drain();
  ASSERT_TRUE(player_.start());
  pumpBlock();
  pumpBlock();
  ASSERT_EQ(player_.mChannelCount, 1);
  QASChannel* ch = player_.mChannels[0];
  EXPECT_EQ(ch->mPaused, 0);
  vesper::dvd::close_disc();  // the drive reports no disc
  pumpBlock();
  EXPECT_NE(player_.mStatus & QASStreamPlayer::kDiscError, 0);
  EXPECT_EQ(ch->mPaused, 1);
  const float paused = player_.mPosition;
  pumpBlock();
  // Compared exactly, because a paused stream must not advance at all.
  EXPECT_EQ(player_.mPosition, paused);
  kit().insertDisc({{"/Stream/s.ast", file}});
  pumpBlock();
  // No bit may be left over: a single one would keep the channel paused.
  EXPECT_EQ(player_.mStatus, 0);
  EXPECT_EQ(ch->mPaused, 0);
  pumpBlock();
  EXPECT_GT(player_.mPosition, paused);
  EXPECT_FALSE(QASStreamPlayer::hasFatalError());
}

TEST_F(QASStreamPlayerTest, ReleaseFadesTheChannelsOutAndFinishes) {
  auto dsp = std::make_unique<qstl::audio::Dsp>();
  dsp->set_voice_table(64, reinterpret_cast<qstl::audio::VoiceBlock*>(QASVoiceSlot::getBlocks()));
  qas_test::fake().dsp = dsp.get();
  insert(countingStream(2, 20, true));  // loops: only the release ends it
  player_.init(ring_.getBase(), 8 * kBlock * 2, onEvent, &events_);
  ASSERT_TRUE(player_.prepare(entry_, 3));
  drain();
  ASSERT_TRUE(player_.start());
  for (int i = 0; i < 4; ++i) {
    pumpBlock();
    drain();
  }
  ASSERT_EQ(player_.mChannelCount, 2);
  ASSERT_EQ(events_.finished, 0);
  // The fade spans output blocks, so the finished event is awaited in the loop below and not
  // expected at once.
  ASSERT_TRUE(player_.release(10));
  int blocks = 0;
  for (; blocks < 50 && events_.finished == 0; ++blocks) {
    pumpBlock();
    drain();
  }
  EXPECT_LT(blocks, 50);
  EXPECT_EQ(events_.finished, 1);
  // The player has let go of both channels by the time it reports the end.
  EXPECT_EQ(player_.mChannelCount, 0);
  EXPECT_TRUE(player_.mStopping);
  // The device's output runs a few blocks behind the mix; then silence.
  for (int i = 0; i < 4; ++i) pumpBlock();
  for (std::int16_t sample : qas_test::fake().submitted.back()) ASSERT_EQ(sample, 0);
  EXPECT_FALSE(QASStreamPlayer::hasFatalError());
}

TEST_F(QASStreamPlayerTest, CancelWhileLoadingStopsTheRemainingLoads) {
  insert(countingStream(2, 10, false));
  player_.init(ring_.getBase(), 8 * kBlock * 2, cancelWhenPrepared, &events_);
  ASSERT_TRUE(player_.prepare(entry_, 3));
  drain();
  EXPECT_EQ(events_.prepared, 1);
  EXPECT_EQ(events_.finished, 1);
  EXPECT_EQ(player_.mBlocksLoaded, 3);  // of the seven a full preload reads
  // The count of outstanding loads must return to zero even though four blocks were never read.
  EXPECT_EQ(player_.mPendingLoads, 0);
  // The update left the sub-frame table: a start is never taken.
  ASSERT_TRUE(player_.start());
  // Two updates are enough to start a prepared player, so no channel after them means the start
  // was ignored.
  QASDriver::updateSubFrame();
  QASDriver::updateSubFrame();
  EXPECT_FALSE(player_.mPrepared);
  EXPECT_EQ(player_.mChannelCount, 0);
}

}  // namespace
