// What a track computes for its channels: pause, mute and slot masks, the
// parameter block with its crossfades, the mix modes, override records and
// the glide.
#include <gtest/gtest.h>

#include <vector>

#include "Quarto/QAS/QASTestEngine.h"
#include "Quarto/QAS/QASTrack.h"

namespace {

class QASTrackParamsTest : public qas_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    startVoices();
    ASSERT_TRUE(QASTrack::initPool(4));
  }
  void TearDown() override {
    QASDriver::rejectCallback(&QASTrack::onSubFrame, &root_);
    root_.close();
    EngineTest::TearDown();
  }
  void start(std::vector<std::uint8_t> code) {
    code_ = std::move(code);
    root_.startRoot(code_.data(), static_cast<std::uint32_t>(code_.size()));
    root_.mState = QASTrack::kPlaying;
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) root_.tick();
  }
  std::vector<std::uint8_t> code_;
  QASTrack root_;
};

// Held built-in waveform notes in slots 1 and 2, then a long wait.
const std::vector<std::uint8_t> kTwoNotes = {0x3C, 0x01, 0x7F, 0x3E, 0x02, 0x7F, 0x88, 0x7F, 0xFF};

TEST_F(QASTrackParamsTest, PauseWithItsFlagsPausesChannelsAndLowersTheVolume) {
  start(kTwoNotes);
  ticks(1);
  ASSERT_NE(root_.mSlots[1], nullptr);
  root_.mPauseFlags = 1 | 2 | 8;
  root_.setPause(true, false);
  ticks(1);
  EXPECT_EQ(root_.mSlots[1]->mPaused, 1);
  EXPECT_FLOAT_EQ(root_.mChannelParams.mVolume2, 0.5f);  // parameter 16
  root_.setPause(false, false);
  ticks(1);
  EXPECT_EQ(root_.mSlots[1]->mPaused, 0);
  EXPECT_FLOAT_EQ(root_.mChannelParams.mVolume2, 1.0f);
}

TEST_F(QASTrackParamsTest, MuteAndSlotMaskReleaseAndRefuseNotes) {
  start(kTwoNotes);
  ticks(1);
  QASChannel* second = root_.mSlots[2];
  ASSERT_NE(second, nullptr);
  root_.setSlotMask(0x04);
  EXPECT_EQ(root_.mSlots[2], nullptr);
  EXPECT_EQ(second->mState, QASChannel::kReleased);
  EXPECT_EQ(second->mOsc[0].mReleaseTime, 10);
  EXPECT_EQ(root_.noteOn(2, 60, 127, -1, 0), -1);
  root_.mPauseFlags = 0x20 | 0x40;
  root_.setMute(true);
  EXPECT_EQ(root_.mSlots[1], nullptr);
  EXPECT_EQ(root_.noteOn(1, 60, 127, -1, 0), -1);
  root_.computeParams(1);
  EXPECT_FLOAT_EQ(root_.mChannelParams.mVolume2, 0.0f);
}

TEST_F(QASTrackParamsTest, ParameterBlockValuesCombineByTheMixModes) {
  QASTrackParamBlock block{};
  root_.setParamBlock(&block);
  // EF: pan crossfades with the block (b >> 5 = 5), fx takes the block's (3).
  start({0xEF, 0xAD, 0x6D, 0x0D, 0x80, 0x7F});
  root_.setParamBlock(&block);
  ticks(1);
  EXPECT_EQ(root_.mChannelParams.mPanCalc, 13);
  block.setValue(8, 1.0f);   // pan
  block.setValue(4, 0.75f);  // fx
  block.setValue(1, 0.5f);   // volume
  block.setValue(32, 9.0f);  // not a value bit: ignored
  EXPECT_EQ(block.mChanged, 8 | 4 | 1);
  block.setFlags(8 | 4 | 1);
  root_.mRegs[11] = 32767 / 2;  // the block's crossfade weight: half
  ticks(1);
  EXPECT_NEAR(root_.mChannelParams.mPan, 0.75f, 1e-3f);
  EXPECT_FLOAT_EQ(root_.mChannelParams.mFx, 0.75f);
  EXPECT_FLOAT_EQ(root_.mChannelParams.mVolume2, 0.5f);
  EXPECT_EQ(block.mChanged, 0);
  root_.setParamBlock(nullptr);
}

TEST_F(QASTrackParamsTest, ChildOutputsFollowTheParent) {
  // Child 0 at 8 with open flags 0: volume times the parent's, pan mixed by
  // the parent mode.
  start({0xC1, 0x00, 0x00, 0x00, 0x08, 0x88, 0x7F, 0xFF, 0x88, 0x7F, 0xFF});
  root_.mParams[0].mValue = 0.5f;  // squared: 0.25
  ticks(1);
  QASTrack* child = root_.mChildren[0];
  ASSERT_NE(child, nullptr);
  root_.applyParams(1, true);
  EXPECT_FLOAT_EQ(root_.mChannelParams.mVolume2, 0.25f);
  EXPECT_FLOAT_EQ(child->mChannelParams.mVolume2, 0.25f);
  EXPECT_EQ(child->mId, 0x10000000u);
}

TEST_F(QASTrackParamsTest, OverrideRecordsBindToTheNotesStartedAfterThem) {
  // D6 1: the volume modulator in record 0; F0 01: record 0 drives slot 1.
  start({0xD6, 0x01, 0xF0, 0x01, 0x3C, 0x01, 0x7F, 0x88, 0x7F, 0xFF});
  ticks(1);
  QASChannel* note = root_.mSlots[1];
  ASSERT_NE(note, nullptr);
  ASSERT_EQ(note->mOsc[1].mData, &root_.mOverride[0]);
  EXPECT_FLOAT_EQ(root_.mOverride[0].mScale, 0.0f);  // offset only until ramped
  EXPECT_FLOAT_EQ(note->mOsc[1].getValue(), 1.0f);
  // Parameter 6 raises the modulator's scale.
  root_.setParamRamp(6, 1.0f, 0);
  root_.stepParams();
  EXPECT_FLOAT_EQ(root_.mOverride[0].mScale, 1.0f);
  // Register 6 written by arithmetic switches the overrides off.
  root_.writeRegArith(6, 0x0005, 0);
  EXPECT_EQ(root_.mOverrideMode[0], 15);
}

TEST_F(QASTrackParamsTest, AdsrCommandBuildsTheEnvelopeAndReleaseTime) {
  start({0xD8, 0x00, 0x0A, 0x00, 0x05, 0x00, 0x14, 0x40, 0x00, 0x00, 0x30, 0xF0, 0x00, 0x80, 0x01});
  ticks(1);
  const QASOscData& d = root_.mOverride[0];
  ASSERT_NE(d.mAttack, nullptr);
  EXPECT_EQ(d.mAttackCount, 4);
  EXPECT_EQ(d.mRelease, nullptr);
  EXPECT_EQ(root_.mNoteRelease, 0x30);
  EXPECT_EQ(root_.mOverrideMode[0], 0);
  QASOscillator o;
  o.start(&d);
  for (int i = 0; i < 40; ++i) o.update();  // attack 10, hold 5, decay 20 units
  EXPECT_EQ(o.mState, QASOscillator::kHold);
  EXPECT_NEAR(o.getValue(), 0.5f, 1e-3f);  // the sustain level 0x4000
}

TEST_F(QASTrackParamsTest, GlideSlidesThePitchOverTheNote) {
  QASChannel* ch = new QASChannel(nullptr, nullptr);
  ASSERT_NE(ch, nullptr);
  ch->mWaveKind = 2;
  ch->mBaseRatio = 1.0f;
  ch->mPitch = 1.0f;
  ch->setKeySweep(72, 4);
  EXPECT_FLOAT_EQ(ch->mSweepTarget, 2.0f);
  for (int i = 0; i < 4; ++i) ch->stepGlide();
  EXPECT_FLOAT_EQ(ch->mPitch, 2.0f);
  EXPECT_EQ(ch->mSweepLeft, 0u);
  ch->setKeySweep(60, 0);
  EXPECT_FLOAT_EQ(ch->mPitch, 1.0f);
  ch->mBaseVolume = 0.5f;
  ch->setKeyVelocity(84, 127);
  EXPECT_FLOAT_EQ(ch->mPitch, 4.0f);
  EXPECT_FLOAT_EQ(ch->mVolume, 0.5f);
  delete ch;
}

TEST_F(QASTrackParamsTest, TimerRaisesItsInterruptAndRepeatsItsCount) {
  // Timer: 2 repeats of 3 ticks; handler 6 adds 1 to r20.
  start({0xDF, 0x06, 0x00, 0x00, 0x0C, 0xE4, 0x02, 0x00, 0x03, 0x88, 0x7F, 0xFF,
         0xA5, 0x14, 0x01, 0xE3});
  for (int i = 0; i < 30; ++i) root_.tick();
  EXPECT_EQ(root_.mRegs[20], 2);
}

TEST_F(QASTrackParamsTest, SequenceCallbackAnswersIntoRegisterThree) {
  start({0xE7, 0x12, 0x34, 0x80, 0x01});
  ticks(1);
  EXPECT_EQ(root_.mRegs[3], 0xFFFF);  // none installed
  QASTrack::setSeqCallback([](QASTrack*, std::uint16_t code) -> std::uint16_t { return code + 1; });
  start({0xE7, 0x12, 0x34, 0x80, 0x01});
  ticks(1);
  EXPECT_EQ(root_.mRegs[3], 0x1235);
  QASTrack::setSeqCallback(nullptr);
}

TEST_F(QASTrackParamsTest, RegisterLoadScalesTwoBytesAndKeepsSixteenBits) {
  // EB: r8..r10 as given, r11 and r12 the byte x 327.67 truncated; 255
  // gives 83555, more than a register holds: its low 16 bits are kept.
  start({0xEB, 0x01, 0x02, 0x03, 100, 255, 0x80, 0x01});
  ticks(1);
  EXPECT_EQ(root_.mRegs[8], 1);
  EXPECT_EQ(root_.mRegs[10], 3);
  EXPECT_EQ(root_.mRegs[11], 32767);
  EXPECT_EQ(root_.mRegs[12], 83555 - 65536);
}

TEST_F(QASTrackParamsTest, KillOneDropsTheLowestPlayingVoice) {
  for (int i = 0; i < 3; ++i) {
    QASVoiceSlot* s = QASVoiceSlot::get(i);
    s->mState = QASVoiceSlot::kPlaying;
    s->mPriority = static_cast<std::int16_t>(i == 1 ? 20 : 90);
  }
  QASVoiceSlot::get(3)->mState = QASVoiceSlot::kPlaying;
  QASVoiceSlot::get(3)->mPriority = 127;  // never taken
  EXPECT_TRUE(QASVoiceSlot::killOne());
  EXPECT_EQ(QASVoiceSlot::get(1)->mPriority, -1);
  EXPECT_EQ(QASVoiceSlot::get(1)->mState, QASVoiceSlot::kStopping);
}

}  // namespace
