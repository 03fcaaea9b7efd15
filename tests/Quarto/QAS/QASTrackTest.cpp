// Sequence tracks: tick rates, child tempo, interrupts from ports, closing
// and the byte-code command table.
#include "Quarto/QAS/QASTrack.h"

#include <gtest/gtest.h>

#include <vector>

#include "Quarto/QAS/QASTestEngine.h"

namespace {

class QASTrackTest : public qas_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    startVoices();
    ASSERT_TRUE(QASTrack::initPool(8));
  }
  void TearDown() override {
    QASDriver::rejectCallback(&QASTrack::onSubFrame, &root_);
    root_.close();
    EngineTest::TearDown();
  }
  void start(std::vector<std::uint8_t> code) {
    code_ = std::move(code);
    root_.startRoot(code_.data(), static_cast<std::uint32_t>(code_.size()));
  }
  // Runs the byte-code from where it stands until it waits or ends.
  std::int32_t runOnce() {
    root_.mWait = 0;
    return root_.run();
  }
  void subFrames(int n) {
    for (int i = 0; i < n; ++i) QASTrack::onSubFrame(&root_);
  }

  std::vector<std::uint8_t> code_;
  QASTrack root_;
};

// Register 20 counts one per tick: add 1, wait 1, jump back.
const std::vector<std::uint8_t> kCountTicks = {0xA5, 0x14, 0x01, 0x80, 0x01, 0xC8, 0x00, 0x00, 0x00, 0x00};

TEST_F(QASTrackTest, DefaultTempoRunsNinetySixTicksASecond) {
  start(kCountTicks);
  EXPECT_NEAR(root_.mTickRate, 0.2398f, 1e-4f);
  root_.mState = QASTrack::kPlaying;
  subFrames(400);  // 0.9991 s
  EXPECT_NEAR(root_.mRegs[20], 96, 1);
}

// The root opens child 0 at offset 16 and counts ticks; the child sets its
// own tempo and counts too.
std::vector<std::uint8_t> childTempoCode(std::uint16_t tempo) {
  // The root's loop jumps back past the open.
  std::vector<std::uint8_t> code;
  for (int b : {0xC1, 0x00, 0x00, 0x00, 0x10, 0xA5, 0x14, 0x01, 0x80, 0x01, 0xC8, 0x00, 0x00, 0x00,
                0x05, 0xC0,
                0xFD, tempo >> 8, tempo & 0xFF, 0xA5, 0x14, 0x01, 0x80, 0x01, 0xC8, 0x00, 0x00,
                0x00, 0x13}) {
    code.push_back(static_cast<std::uint8_t>(b));
  }
  return code;
}

TEST_F(QASTrackTest, ChildWithItsOwnTempoRunsAtMostAtItsParentsRate) {
  start(childTempoCode(60));
  root_.mState = QASTrack::kPlaying;
  subFrames(2000);
  ASSERT_NE(root_.mChildren[0], nullptr);
  EXPECT_NEAR(root_.mChildren[0]->mRegs[20] * 2, root_.mRegs[20], 3);

  root_.close();
  start(childTempoCode(480));
  root_.mState = QASTrack::kPlaying;
  subFrames(2000);
  ASSERT_NE(root_.mChildren[0], nullptr);
  EXPECT_NEAR(root_.mChildren[0]->mRegs[20], root_.mRegs[20], 2);
}

TEST_F(QASTrackTest, PortZeroWrittenOutsideJumpsToItsHandlerWhileWaiting) {
  start({0xDF, 0x03, 0x00, 0x00, 0x08,  // handler 3 at 8
         0x88, 0xFF, 0xFF,              // wait 65535
         0xA4, 0x14, 0x07, 0xE3, 0xFF});
  root_.mState = QASTrack::kPlaying;
  subFrames(20);
  EXPECT_EQ(root_.mRegs[20], 0);
  EXPECT_TRUE(root_.writePortExt(0, 5));
  subFrames(5);
  EXPECT_EQ(root_.mRegs[20], 7);
  EXPECT_GT(root_.mWait, 60000);  // the interrupted wait goes on
  EXPECT_EQ(root_.mState, QASTrack::kPlaying);
}

TEST_F(QASTrackTest, ClosingReleasesRootNotesWithTenAndChildNotesWithZero) {
  // Built-in waveform notes (program 240) held in slot 1 of the root and of
  // a child.
  // root: open child 0 at 12, hold key 60 in slot 1, wait; child: the same.
  start({0xC1, 0x00, 0x00, 0x00, 0x0C, 0x3C, 0x01, 0x7F, 0x88, 0x7F, 0xFF, 0xFF,
         0x3C, 0x01, 0x7F, 0x88, 0x7F, 0xFF});
  root_.mState = QASTrack::kPlaying;
  subFrames(6);
  QASChannel* rootNote = root_.mSlots[1];
  ASSERT_NE(root_.mChildren[0], nullptr);
  QASChannel* childNote = root_.mChildren[0]->mSlots[1];
  ASSERT_NE(rootNote, nullptr);
  ASSERT_NE(childNote, nullptr);
  root_.close();
  EXPECT_EQ(rootNote->mState, QASChannel::kReleased);
  EXPECT_EQ(rootNote->mOsc[0].mReleaseTime, 10);
  EXPECT_EQ(childNote->mState, QASChannel::kReleased);
  EXPECT_EQ(childNote->mOsc[0].mReleaseTime, 0);
  EXPECT_EQ(QASTrack::freeCount(), 8u);  // the child went back to the pool
}

TEST_F(QASTrackTest, ATrackFromThePoolKeepsNothingOfItsFormerUse) {
  start(kCountTicks);
  root_.mState = QASTrack::kPlaying;
  auto open = [this] {
    QASTrack* t = root_.openChild(0, 0);
    if (t != nullptr) t->startChild(code_.data(), static_cast<std::uint32_t>(code_.size()), 0, 0);
    return t;
  };
  QASTrack* first = open();
  ASSERT_NE(first, nullptr);
  first->setSlotMask(0x02);
  first->mRegs[14] = 0x1234;
  first->mRegs[15] = 0x0567;
  // Each open of slot 0 closes the child there to the tail of the pool; the
  // ninth open from a pool of eight hands the first track out again.
  QASTrack* again = nullptr;
  for (int i = 0; i < 8; ++i) again = open();
  ASSERT_EQ(again, first);
  EXPECT_EQ(again->mRegs[14], 0);
  EXPECT_EQ(again->mRegs[15], 0);
  EXPECT_EQ(again->noteOn(1, 60, 127, -1, 0), 0);  // slot 1 takes notes again
  EXPECT_NE(again->mSlots[1], nullptr);
}

TEST_F(QASTrackTest, StopOfAPreparedRootLeavesNoCallback) {
  start(kCountTicks);
  EXPECT_EQ(root_.mState, QASTrack::kPrepared);
  root_.requestStop();
  EXPECT_EQ(root_.mState, QASTrack::kStopped);
  EXPECT_FALSE(QASDriver::rejectCallback(&QASTrack::onSubFrame, &root_));
  root_.startPlaying();  // nothing happens from state 0
  EXPECT_FALSE(QASDriver::rejectCallback(&QASTrack::onSubFrame, &root_));
}

TEST_F(QASTrackTest, TimedNoteOfLengthZeroWaitsUntilItsChannelStops) {
  // A zero-length note of the built-in waveform, then count.
  start({0x3C, 0x00, 0x7F, 0x64, 0xA5, 0x14, 0x01, 0xFF});
  root_.startPlaying();
  for (int i = 0; i < 40; ++i) QASDriver::updateSubFrame();
  EXPECT_EQ(root_.mWait, -1);
  EXPECT_EQ(root_.mRegs[20], 0);
  ASSERT_NE(root_.mSlots[0], nullptr);
  root_.mSlots[0]->release(0);  // released but still sounding: still waiting
  QASDriver::updateSubFrame();
  EXPECT_EQ(root_.mRegs[20], 0);
  // The release ends the voice after about 7 sub-frames; the track goes on.
  for (int i = 0; i < 40; ++i) QASDriver::updateSubFrame();
  EXPECT_EQ(root_.mRegs[20], 1);
}

TEST_F(QASTrackTest, PathsAddressChildrenAndAreBounded) {
  start({0xC1, 0x03, 0x00, 0x00, 0x08, 0x80, 0x7F, 0xFF, 0x88, 0xFF, 0xFF});
  root_.mState = QASTrack::kPlaying;
  subFrames(6);
  ASSERT_NE(root_.mChildren[3], nullptr);
  EXPECT_EQ(root_.mChildren[3]->mId, 0x10000003u);
  EXPECT_TRUE(QASTrack::writePortByPath(&root_, 0x10050003u, 77));
  std::uint16_t v = 0;
  EXPECT_TRUE(QASTrack::readPortByPath(&root_, 0x10050003u, &v));
  EXPECT_EQ(v, 77);
  EXPECT_FALSE(QASTrack::writePortByPath(&root_, 0x10050004u, 1));  // empty slot
  EXPECT_FALSE(QASTrack::writePortByPath(&root_, 0xF0050003u, 1));  // too deep
  EXPECT_FALSE(QASTrack::writePortByPath(&root_, 0x10200003u, 1));  // port 32
}

TEST_F(QASTrackTest, GateTurnsTicksIntoSubFrames) {
  EXPECT_EQ(root_.gateToFrames(48, 100), 200);
  EXPECT_EQ(root_.gateToFrames(48, 50), 100);
  root_.mGateMode = 0;
  EXPECT_EQ(root_.gateToFrames(48, 100), 84);  // 48 x 120/48 x 0.7
}

// ---- the command table ------------------------------------------------------------

TEST_F(QASTrackTest, ZeroWaitsContinueInTheSameTick) {
  start({0x80, 0x00, 0xA5, 0x14, 0x01, 0x88, 0x00, 0x00, 0xA5, 0x14, 0x01, 0xEA, 0x00, 0x00,
         0x00, 0xA5, 0x14, 0x01, 0xCF, 0x15, 0xA5, 0x14, 0x01, 0x80, 0x05});
  EXPECT_EQ(runOnce(), 0);
  EXPECT_EQ(root_.mRegs[20], 4);
  EXPECT_EQ(root_.mWait, 5);
}

struct LoopCase {
  std::uint8_t count;
  int runs;
};
class QASLoopTest : public QASTrackTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(QASLoopTest, LoopCountRunsTheBody) {
  start({0xC9, 0x00, GetParam().count, 0xA5, 0x14, 0x01, 0xCA, 0xFF});
  EXPECT_EQ(runOnce(), -1);
  EXPECT_EQ(root_.mRegs[20], GetParam().runs);
  EXPECT_EQ(root_.mDepth, 0u);
}

INSTANTIATE_TEST_SUITE_P(Counts, QASLoopTest,
                         ::testing::Values(LoopCase{0, 1}, LoopCase{1, 1}, LoopCase{3, 3}));

TEST_F(QASTrackTest, ConditionalReturnConsumesItsByteOrEndsAtDepthZero) {
  start({0xA4, 0x03, 0x01, 0xC6, 0x01, 0xA5, 0x14, 0x01, 0xC6, 0x00, 0xA5, 0x14, 0x01});
  EXPECT_EQ(runOnce(), -1);
  EXPECT_EQ(root_.mRegs[20], 1);
}

TEST_F(QASTrackTest, CallAndReturn) {
  start({0xC4, 0x00, 0x00, 0x00, 0x09,  // 0: call 9
         0xA5, 0x14, 0x10,              // 5: r20 += 16
         0xFF,                          // 8: end
         0xA5, 0x14, 0x01,              // 9: r20 += 1
         0xC6, 0x00});                  // return
  EXPECT_EQ(runOnce(), -1);
  EXPECT_EQ(root_.mRegs[20], 17);
}

TEST_F(QASTrackTest, ACallLeavesItsLevelsLoopCounter) {
  start({0xC9, 0x00, 0x05,              // 0: loop 5 times at level 0
         0xA5, 0x03, 0x01,              // 3: r3 += 1
         0xC6, 0x03,                    // 6: return while r3 == 1: leaves the loop level
         0xC4, 0x00, 0x00, 0x00, 0x0E,  // 8: call 14, again at level 0
         0xFF,                          // 13: end
         0xA0, 0x14, 0x30,              // 14: r20 = the innermost loop counter
         0xC6, 0x00});
  EXPECT_EQ(runOnce(), -1);
  EXPECT_EQ(root_.mRegs[20], 5);
}

TEST_F(QASTrackTest, RegisterPrefixReadsItsMaskByTheRules) {
  // r21 = 5; B0 E4 80 15 0010: the count from register 21, the period as u16.
  start({0xA4, 0x15, 0x05, 0xB0, 0xE4, 0x80, 0x15, 0x00, 0x10,
         // r22 = E4; B8 16: the command from register 22, no mask byte.
         0xAC, 0x16, 0x00, 0xE4, 0xB8, 0x16, 0x07, 0x00, 0x20, 0x80, 0x01});
  EXPECT_EQ(runOnce(), 0);
  EXPECT_EQ(root_.mTimerRepeat, 7);
  EXPECT_EQ(root_.mTimerReload, 32);
  start({0xA4, 0x15, 0x05, 0xB0, 0xE4, 0x80, 0x15, 0x00, 0x10, 0x80, 0x01});
  EXPECT_EQ(runOnce(), 0);
  EXPECT_EQ(root_.mTimerRepeat, 5);
  EXPECT_EQ(root_.mTimerReload, 16);
}

struct ReleaseCase {
  std::uint8_t byte;
  std::uint16_t time;
};
class QASReleaseByteTest : public QASTrackTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(QASReleaseByteTest, ReleaseByteBecomesAReleaseTime) {
  start({0x3C, 0x01, 0x7F, 0x80, 0x01, 0x89, GetParam().byte, 0xFF});
  EXPECT_EQ(runOnce(), 0);
  QASChannel* note = root_.mSlots[1];
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(runOnce(), -1);
  EXPECT_EQ(root_.mSlots[1], nullptr);
  EXPECT_EQ(note->mState, QASChannel::kReleased);
  EXPECT_EQ(note->mOsc[0].mReleaseTime, GetParam().time);
}

INSTANTIATE_TEST_SUITE_P(Bytes, QASReleaseByteTest,
                         ::testing::Values(ReleaseCase{50, 50}, ReleaseCase{100, 100},
                                           ReleaseCase{101, 60}, ReleaseCase{255, 3140}));

TEST_F(QASTrackTest, ExpandedBytesAndPlainRampTargets) {
  start({0x98, 0x00, 0x7F, 0x98, 0x02, 0x80, 0x94, 0x03, 0xFF, 0x80, 0x01});
  runOnce();
  EXPECT_FLOAT_EQ(root_.mParams[0].mValue, 32766.0f / 32767.0f);
  EXPECT_FLOAT_EQ(root_.mParams[2].mValue, -32768.0f / 32767.0f);
  EXPECT_FLOAT_EQ(root_.mParams[3].mValue, 255.0f / 32767.0f);
}

TEST_F(QASTrackTest, RampStepsTowardsItsTarget) {
  // Parameter 3 to 0 (s16) over 4 ticks.
  start({0x9F, 0x03, 0x00, 0x00, 0x00, 0x04, 0x80, 0x01});
  runOnce();
  EXPECT_FLOAT_EQ(root_.mParams[3].mStep, -0.125f);
  for (int i = 0; i < 4; ++i) root_.stepParams();
  EXPECT_NEAR(root_.mParams[3].mValue, 0.0f, 1e-6f);
  root_.stepParams();
  EXPECT_NEAR(root_.mParams[3].mValue, 0.0f, 1e-6f);
}

TEST_F(QASTrackTest, PortOperandsLeaveThePortFlags) {
  start({0xCC, 0x05, 0x42, 0x80, 0x01});
  root_.writePortExt(2, 1234);
  runOnce();
  EXPECT_EQ(root_.mPorts[5], 1234);
  EXPECT_EQ(root_.mPortTrack[5], 1);
  EXPECT_EQ(root_.mPortGame[2], 1);
  EXPECT_EQ(root_.readPortExt(5), 1234);
  EXPECT_EQ(root_.mPortTrack[5], 0);
}

TEST_F(QASTrackTest, SpecialRegisters) {
  start({0xA0, 0x14, 0x2D,                // r20 = idle slots
         0xAC, 0x15, 0x01, 0x2C,          // r21 = 300
         0xAE, 0x15, 0x03, 0xE8,          // r21 x 1000
         0xA4, 0x22, 0x12,                // register 34: r0 = 0, r1 = 0x12
         0xA4, 0x21, 0x07,                // register 33: program 7
         0x80, 0x01});
  runOnce();
  EXPECT_EQ(root_.mRegs[20], 0xFF);
  EXPECT_EQ(root_.mRegs[21], 300);  // a product leaves its operand alone
  EXPECT_EQ(root_.mRegs[4], 0x0004);
  EXPECT_EQ(root_.mRegs[5], 0x93E0);
  EXPECT_EQ(root_.mRegs[1], 0x12);
  EXPECT_EQ(root_.mRegs[6], 7);     // bank 0, program 7
  EXPECT_EQ(root_.mRegs[3], 0);
  EXPECT_EQ(root_.readReg32(35), 300000u);
}

TEST_F(QASTrackTest, AVelocityFromARegisterIsTakenWhole) {
  start({0xAC, 0x14, 0x01, 0x2C,  // r20 = 300
         0x3C, 0x01, 0x94,        // held note in slot 1, velocity from r20
         0x80, 0x01});
  EXPECT_EQ(runOnce(), 0);
  QASChannel* note = root_.mSlots[1];
  ASSERT_NE(note, nullptr);
  const float v = 300.0f / 127.0f;
  EXPECT_FLOAT_EQ(note->mVolume, v * v);
}

TEST_F(QASTrackTest, TableReadAndRandomFillTheWideRegisters) {
  start({0xAA, 0x04, 0x28, 0x17, 0x10,  // r40 = the byte at base + r23 + 16
         0xA9, 0x94, 0x29, 0x64,        // r41 = random modulo 100
         0x80, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5A});
  root_.mRegs[3] = 0x1234;
  runOnce();
  EXPECT_EQ(root_.readReg32(40), 0x5Au);
  EXPECT_EQ(root_.mRegs[16], 0);
  EXPECT_EQ(root_.mRegs[17], 0x5A);
  EXPECT_LT(root_.readReg32(41), 100u);
  EXPECT_EQ(root_.mRegs[3], 0x1234);  // wide stores leave register 3
}

TEST_F(QASTrackTest, VibratoAndFilterPresets) {
  start({0xE5, 0x7F, 0xF4, 0x7F, 0xF1, 0x00, 0x80, 0x01});
  runOnce();
  EXPECT_FLOAT_EQ(root_.mVibDepth, 32766.0f / 393204.0f);
  EXPECT_FLOAT_EQ(root_.mVibRate, 32766.0f / 294903.0f);
  EXPECT_FLOAT_EQ(root_.mParams[12].mValue, 3932.0f / 32767.0f);
  EXPECT_FLOAT_EQ(root_.mParams[15].mValue, 14745.0f / 32767.0f);
  // Rows on the line from row 0 to row 127, rounded down (row 64 of the
  // table; truncating the falling values toward zero would be one higher).
  struct Row {
    int index;
    int values[4];
  };
  const Row rows[] = {
      {0, {3932, 2621, 18021, 14745}},
      {1, {4159, 2600, 17879, 14628}},
      {64, {18463, 1300, 8939, 7314}},
      {126, {32539, 20, 141, 116}},
      {127, {32767, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    std::int16_t row[4];
    QASSeq::filterPreset(r.index, row);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(row[i], r.values[i]) << "row " << r.index << " value " << i;
  }
}

TEST_F(QASTrackTest, PitchRatioUsesTheFineTable) {
  EXPECT_FLOAT_EQ(QASTrack::pitchRatio(0.0f), 1.0f);
  EXPECT_FLOAT_EQ(QASTrack::pitchRatio(12.0f), 2.0f);
  EXPECT_NEAR(QASTrack::pitchRatio(0.5f), 1.02954f, 1e-4f);  // 2^(32/762)
  EXPECT_FLOAT_EQ(QASTrack::pitchRatio(-100.0f), QASPitch::ratioForKey(0));
}

}  // namespace
