// Voice slots, voice blocks, channel levels and pitch.
#include "Quarto/QAS/QASVoice.h"

#include <gtest/gtest.h>

#include <vector>

#include "Quarto/QAS/QASChannel.h"
#include "Quarto/QAS/QASTestEngine.h"
#include "Quarto/QAS/QASWaveBank.h"

namespace {

// Most tests here drive slots and channels directly and need the voices started; the base set-up
// must run before startVoices().
class QASVoiceTest : public qas_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    startVoices();
  }
};

struct Event {
  int owner;
  std::uint32_t code;
};
// A plain global, because the slot callback is a free function; it outlives each test, so a test
// clears it before counting events.
std::vector<Event> gEvents;

// The user pointer carries a small owner number, not an address, so it must never be dereferenced.
std::int32_t recordSlot(std::uint32_t code, QASVoiceBlock*, void* user) {
  gEvents.push_back({static_cast<int>(reinterpret_cast<std::intptr_t>(user)), code});
  return 0;
}

void* owner(int n) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(n)); }

TEST_F(QASVoiceTest, StealsTheOldestSlotOfTheLowestPriority) {
  for (int i = 0; i < 64; ++i) {
    QASVoiceSlot* s = QASVoiceSlot::get(i);
    s->mPriority = 60;
    s->mAge = 1;
  }
  QASVoiceSlot::get(3)->mAge = 5;
  QASVoiceSlot::get(7)->mAge = 9;
  QASVoiceSlot::get(8)->mAge = 9;
  // Slots 7 and 8 tie on priority and age, so the lower index wins. A slot whose priority equals
  // the limit of 60 may still be taken.
  EXPECT_EQ(QASVoiceSlot::findLowest(60), QASVoiceSlot::get(7));
  // With every slot at 60, a limit of 50 finds nothing, and alloc returns null instead of taking a
  // more important voice.
  EXPECT_EQ(QASVoiceSlot::findLowest(50), nullptr);
  EXPECT_EQ(QASVoiceSlot::alloc(50, recordSlot, nullptr), nullptr);
}

TEST_F(QASVoiceTest, FreeSlotComesFirstEvenAfterALowerPriority) {
  for (int i = 0; i < 64; ++i) QASVoiceSlot::get(i)->mPriority = 100;
  QASVoiceSlot::get(2)->mPriority = 10;
  QASVoiceSlot::get(40)->mPriority = -1;
  // Slot 2 at priority 10 already qualifies under the limit of 60 and has the lower index, yet the
  // free slot, marked by -1, must win.
  EXPECT_EQ(QASVoiceSlot::findLowest(60), QASVoiceSlot::get(40));
}

TEST_F(QASVoiceTest, StealingAPlayingSlotReleasesTheOldVoiceBeforeTheNewStarts) {
  gEvents.clear();
  QASVoiceSlot* s = QASVoiceSlot::alloc(60, recordSlot, owner(1));
  ASSERT_EQ(s, QASVoiceSlot::get(0));
  s->requestStart();
  QASVoiceSlot::updateAll();
  ASSERT_EQ(s->mState, QASVoiceSlot::kPlaying);
  ASSERT_EQ(gEvents.back().code, 1u);
  // Leaves slot 0, at 60, as the only one a request at 70 can take.
  for (int i = 1; i < 64; ++i) QASVoiceSlot::get(i)->mPriority = 100;

  gEvents.clear();
  ASSERT_EQ(QASVoiceSlot::alloc(70, recordSlot, owner(2)), s);
  // The old owner's callback runs inside alloc, before any update, so it hears of the loss before
  // the new owner can use the slot.
  ASSERT_EQ(gEvents.size(), 1u);
  EXPECT_EQ(gEvents[0].owner, 1);
  EXPECT_EQ(gEvents[0].code, 3u);  // told at once
  s->requestStart();
  QASVoiceBlock* block = s->mBlock;
  // The restart takes several updates: this one asks the old voice to release, and the new start
  // stays pending until that voice has ended.
  QASVoiceSlot::updateAll();
  EXPECT_EQ(block->mReleaseRequest, 1);  // the old voice is released
  QASVoiceSlot::updateAll();
  EXPECT_EQ(s->mState, QASVoiceSlot::kStopping);
  EXPECT_EQ(gEvents.size(), 1u);  // nothing started yet
  // No mixer runs in this test, so the flag is set by hand; the slot waits in kStopping for it.
  block->mEnded = 1;              // the mixer reports the end
  QASVoiceSlot::updateAll();
  EXPECT_EQ(s->mState, QASVoiceSlot::kStopped);
  // Reaching kStopped and starting the new voice take separate updates, hence the second call
  // before owner 2 gets code 1.
  QASVoiceSlot::updateAll();
  ASSERT_EQ(gEvents.size(), 2u);
  EXPECT_EQ(gEvents[1].owner, 2);
  EXPECT_EQ(gEvents[1].code, 1u);
  EXPECT_EQ(block->mActive, 1);
  EXPECT_EQ(block->mRestart, 1);
}

TEST_F(QASVoiceTest, PitchTableAndClamping) {
  EXPECT_FLOAT_EQ(QASPitch::ratioForKey(60), 1.0f);
  EXPECT_FLOAT_EQ(QASPitch::ratioForKey(72), 2.0f);
  // Key 0 lies five octaves below key 60: 2^-5 = 0.03125. Keys outside 0 to 127 take the nearest
  // end of the table.
  EXPECT_FLOAT_EQ(QASPitch::ratioForKey(0), 0.03125f);
  EXPECT_NEAR(QASPitch::ratioForKey(127), 47.94584f, 1e-4f);
  EXPECT_EQ(QASPitch::ratioForKey(-5), QASPitch::ratioForKey(0));
  EXPECT_EQ(QASPitch::ratioForKey(300), QASPitch::ratioForKey(127));
  // Fine step 63 is 2^(63/762), about 1.05898, just short of a whole semitone (1.05946).
  EXPECT_NEAR(QASPitch::fineRatio(63), 1.0589f, 1e-4f);
}

struct LevelCase {
  std::uint16_t outputVolume;
  float pan;
  std::uint16_t left;
  std::uint16_t right;
  // The effect send and the two effect outputs it gives.
  float fx = 0.0f;
  std::uint16_t fxLeft = 0;
  std::uint16_t fxRight = 0;
  // The effect outputs' bus and mode words (the channel's defaults take the
  // send in the level's second step).
  std::uint16_t fxOutputs[2] = {0x0352, 0x0412};
};

// Adds only the parameter interface, since TestWithParam would bring in a second Test base beside
// the engine fixture.
class QASLevelTest : public QASVoiceTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(QASLevelTest, OutputsFollowTheSinePanAndTheSend) {
  const LevelCase& c = GetParam();
  // The small addend is worth about 0.16 of a volume unit, enough to keep float rounding from
  // landing one unit low; the assertion below confirms the exact value.
  QASDriver::setOutputVolume(static_cast<float>(c.outputVolume) / 16383.5f + 1e-5f);
  ASSERT_EQ(QASDriver::getOutputVolume(), c.outputVolume);
  QASChannel* ch = new QASChannel(nullptr, nullptr);
  ASSERT_NE(ch, nullptr);
  ch->mPan = c.pan;
  ch->mPanCalc = 9;  // the channel's own pan only
  ch->mFx = c.fx;
  ch->mFxCalc = 9;  // the channel's own effect send only
  ch->mOutputs[2] = c.fxOutputs[0];
  ch->mOutputs[3] = c.fxOutputs[1];
  QASVoiceBlock block{};
  std::uint16_t levels[6] = {};
  const float params[5] = {1.0f, 1.0f, 0.5f, 0.0f, 0.0f};
  ch->calcMix(&block, levels, params);
  EXPECT_EQ(levels[0], c.left);
  EXPECT_EQ(levels[1], c.right);
  EXPECT_EQ(levels[2], c.fxLeft);
  EXPECT_EQ(levels[3], c.fxRight);
  EXPECT_EQ(levels[4], 0);
  delete ch;
}

// Levels are cut, not rounded: at centre pan 8191 x sin(pi/4) = 5791.9 gives 5791, and a send of
// 0.5 gives 4095 from 4095.5. In the last case the right effect output gets 8191 x 0.75 = 6143
// although the pan is fully left, because its single step ignores the pan.
INSTANTIATE_TEST_SUITE_P(Pans, QASLevelTest,
                         ::testing::Values(LevelCase{12000, 0.5f, 8485, 8485},
                                           LevelCase{8191, 0.5f, 5791, 5791},
                                           LevelCase{8191, 0.0f, 8191, 0},
                                           LevelCase{8191, 1.0f, 0, 8191},
                                           // The effect outputs: the pan's side times the send.
                                           LevelCase{8191, 0.0f, 8191, 0, 0.5f, 4095, 0},
                                           LevelCase{8191, 1.0f, 0, 8191, 0.25f, 0, 2047},
                                           // Outputs whose first step is the send (mode 2) and its
                                           // complement (mode 6), with nothing after.
                                           LevelCase{8191, 0.0f, 8191, 0, 0.25f, 2047, 6143, {0x0320, 0x0460}}));

// Format 0 packs 16 samples into 9 bytes, so a start offset in samples becomes a byte address: 48
// x 9 / 16 = 27 and 32 x 9 / 16 = 18.
TEST_F(QASVoiceTest, SetWaveHonoursLoopsAndAdpcmOffsets) {
  QASWaveInfo wave{};
  wave.mFormat = 0;
  wave.mLoopFlag = 1;
  wave.mLoopStart = 48;
  wave.mLoopEnd = 160;
  wave.mSampleCount = 160;
  wave.mHistory[0] = 11;
  wave.mHistory[1] = -12;
  QASVoiceBlock block{};
  block.setWave(&wave, 0x10000, 1);
  EXPECT_EQ(block.mStartOffset, 48u);  // offset 1 means the loop start
  EXPECT_EQ(block.mDataAddress, 0x10000u + 48u * 9u / 16u);
  EXPECT_EQ(block.mSamplesPerBlock, 16);
  EXPECT_EQ(block.mBlockCode, 9);
  EXPECT_EQ(block.mLoopPred[1], -12);

  block.setWave(&wave, 0x10000, 32);
  EXPECT_EQ(block.mDataAddress, 0x10000u + 18u);
  // Loop start and end are counted from the start offset: 48 - 32 = 16 and 160 - 32 = 128.
  EXPECT_EQ(block.mLoopStart, 16u);
  EXPECT_EQ(block.mEnd, 128u);

  block.setWave(&wave, 0x10000, 500);  // past the end: from the start
  EXPECT_EQ(block.mStartOffset, 0u);
  EXPECT_EQ(block.mDataAddress, 0x10000u);
  EXPECT_EQ(block.mEnd, 160u);
}

TEST_F(QASVoiceTest, BlockFieldsClampAndRespectReleases) {
  QASVoiceBlock block{};
  block.setPitch(0x12345);
  EXPECT_EQ(block.mPitch, 0x7FFF);
  block.setOutputLevel(0, 100);
  EXPECT_EQ(block.mOutputs[0].mTarget, 100);
  block.requestRelease();
  // Once a release is requested, further level writes are ignored, so the target stays at 100.
  block.setOutputLevel(0, 200);
  EXPECT_EQ(block.mOutputs[0].mTarget, 100);
  block.setOutputBus(1, 2);
  EXPECT_EQ(block.mOutputs[1].mDestination, 3424);
  // A bus number out of range gives destination 0 rather than reading past the known buses.
  block.setOutputBus(1, 12);
  EXPECT_EQ(block.mOutputs[1].mDestination, 0);
  // Bit 0x20 is kept apart from the low five bits, which are limited to 20, here from 31.
  block.setFilterMode(0x20 | 0x1F);
  EXPECT_EQ(block.mFilterMode, 0x20 | 20);
}

TEST_F(QASVoiceTest, ReleaseOfANonPlayingChannelDoesNothing) {
  QASChannel* ch = new QASChannel(nullptr, nullptr);
  ASSERT_NE(ch, nullptr);
  QASOscData data{0, 1.0f, nullptr, nullptr, 1.0f, 0.0f};
  ch->setOscillator(0, &data);
  // The channel was never started, so both its state and the oscillator's must stay as they were.
  ch->release(5);
  EXPECT_EQ(ch->mState, QASChannel::kCreated);
  EXPECT_EQ(ch->mOsc[0].mState, QASOscillator::kAttack);
  delete ch;
}

TEST_F(QASVoiceTest, PoolHandsOutSeventyTwoChannels) {
  std::vector<QASChannel*> channels;
  for (int i = 0; i < 80; ++i) {
    QASChannel* ch = new QASChannel(nullptr, nullptr);
    // An empty pool makes new return null instead of throwing, so the loop ends at the 73rd
    // request.
    if (ch == nullptr) break;
    channels.push_back(ch);
  }
  EXPECT_EQ(channels.size(), 72u);
  for (QASChannel* ch : channels) delete ch;
  // count() gives the free channels, so each delete must have handed its channel back.
  EXPECT_EQ(QASChannelPool::count(), 72);
}

struct CalcCase {
  int type;
  float expected;
};
// Needs no engine fixture, as combine is a static function working on its arguments alone.
class QASCalcTest : public ::testing::TestWithParam<CalcCase> {};

TEST_P(QASCalcTest, CombinesTheThreeSources) {
  const float weights[3] = {0.5f, 0.25f, 0.25f};
  EXPECT_FLOAT_EQ(QASMix::combine(GetParam().type, 1.0f, 2.0f, 4.0f, weights), GetParam().expected);
}

// Sources 1, 2 and 4 make each plain sum unique: 3 is the first two, 7 all three. Type 26 applies
// the weights: 0.5 x 1 + 0.25 x 2 + 0.25 x 4 = 2. Type 27 yields 0, as type 0 does.
INSTANTIATE_TEST_SUITE_P(Types, QASCalcTest,
                         ::testing::Values(CalcCase{0, 0.0f}, CalcCase{1, 4.0f}, CalcCase{3, 2.0f},
                                           CalcCase{5, 3.0f}, CalcCase{13, 7.0f},
                                           CalcCase{18, 1.0f}, CalcCase{26, 2.0f},
                                           CalcCase{27, 0.0f}));

}  // namespace
