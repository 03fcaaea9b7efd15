// The pad reader on scripted statuses: button edges and auto-repeat, stick
// records and direction bits, the soft-reset combination, port assignment
// and rumble patterns.
#include "Quarto/QUtility/QUTGamePad.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Quarto/harness/KitHarness.h"
#include "qstl/harness.h"

namespace {

// Drives the pad reader without hardware. The fixture installs three hooks: reads come from
// gScript, motor commands go to gMotor, and time comes from gTicks. A test sets a port's scripted
// status, constructs pads, then calls QUTGamePad::read() once per simulated frame and checks the
// pad records or the recorded commands. Much of the reader's state is static, so the tests that
// loop over whole setups reset it and install the hooks again on each pass.
PadStatus gScript[4];
std::vector<std::pair<int, std::uint32_t>> gMotor;
// SetUp() does not rewind this, so tests rely on how far it advances and not on its absolute
// value.
std::int64_t gTicks = 0;

std::int64_t fakeTime() { return gTicks; }

std::uint32_t scriptedRead(PadStatus* status) {
  for (int port = 0; port < 4; ++port) status[port] = gScript[port];
  return 0;
}

void recordMotor(std::int32_t port, std::uint32_t command) { gMotor.emplace_back(port, command); }

class QUTGamePadTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // Every port starts absent (err -1), so a test sees just the pads it connects.
    for (PadStatus& status : gScript) {
      status = PadStatus{};
      status.err = -1;
    }
    gMotor.clear();
    QUTGamePad::sReadSource = &scriptedRead;
    QUTGamePad::sMotorSink = &recordMotor;
    QUTGamePad::sTimeSource = &fakeTime;
  }
  void TearDown() override {
    // Done here as well as in the test, because a failing ASSERT_EQ returns before the test's own
    // clearing call.
    qstl::harness::clear_settings_lock();
    KitTest::TearDown();
  }
  static void connect(int port, std::uint16_t buttons = 0) {
    gScript[port] = PadStatus{};
    gScript[port].button = buttons;
  }
  static void advanceTicks(std::int64_t ticks) { gTicks += ticks; }
};

TEST_F(QUTGamePadTest, PressHoldAndReleaseGiveOneFrameEdges) {
  connect(0);
  QUTGamePad pad(0);
  struct Row { std::uint16_t buttons; std::uint32_t held, pressed, released; };
  const Row rows[] = {
      {0x0100, 0x0100, 0x0100, 0}, {0x0100, 0x0100, 0, 0}, {0, 0, 0, 0x0100}, {0, 0, 0, 0}};
  for (const Row& row : rows) {
    gScript[0].button = row.buttons;
    QUTGamePad::read();
    EXPECT_EQ(pad.mButton.mButton, row.held);
    EXPECT_EQ(pad.mButton.mTrigger, row.pressed);
    EXPECT_EQ(pad.mButton.mRelease, row.released);
    EXPECT_EQ(pad.mButton.mRepeat, row.pressed);
  }
}

TEST_F(QUTGamePadTest, RepeatPulsesAfterDelayThenAtRateAndRestartsOnNewSet) {
  connect(1);
  QUTGamePad pad(1);
  pad.setButtonRepeat(0x0F, 20, 5);
  std::vector<int> pulses;
  gScript[1].button = 0x0001;
  for (int frame = 0; frame <= 35; ++frame) {
    QUTGamePad::read();
    if (pad.mButton.mRepeat != 0) {
      EXPECT_EQ(pad.mButton.mRepeat, 0x0001u);
      pulses.push_back(frame);
    }
  }
  // The press pulses at frame 0, the delay ends at 20, then one pulse comes every 5 frames.
  EXPECT_EQ(pulses, (std::vector<int>{0, 20, 25, 30, 35}));
  // Adding a button restarts the count and pulses only the new one.
  gScript[1].button = 0x0009;
  QUTGamePad::read();
  EXPECT_EQ(pad.mButton.mRepeat, 0x0008u);
  for (int frame = 1; frame < 20; ++frame) {
    QUTGamePad::read();
    EXPECT_EQ(pad.mButton.mRepeat, 0u) << frame;
  }
  QUTGamePad::read();
  // Both held buttons lie in the mask 0x0F and share one count, so they pulse together 20 frames
  // after the newer press.
  EXPECT_EQ(pad.mButton.mRepeat, 0x0009u);
  // An unmasked button still pulses on its press.
  gScript[1].button = 0x0109;
  QUTGamePad::read();
  EXPECT_EQ(pad.mButton.mRepeat, 0x0100u);
}

TEST_F(QUTGamePadTest, StickRowsInClampModeOne) {
  struct Row { std::int8_t x, y; std::uint32_t previous; float fx, length; std::int16_t angle; std::uint32_t bits; };
  // The earlier direction bits are passed in the top byte, hence << 24, while update() returns
  // them unshifted: 1 left, 2 right, 4 down, 8 up. The main stick divides by 54, so 20 gives about
  // 0.37. Angles use 65,536 units a turn, with 0 for down, 0x4000 right, 0x8000 up and 0xC000
  // left. Rows two and three differ only in the earlier bits, which shows the hysteresis.
  const Row rows[] = {
      {54, 0, 0, 1.0f, 1.0f, 0x4000, 2},
      {20, 0, 2 << 24, 20.0f / 54.0f, 20.0f / 54.0f, 0x4000, 2},  // between the bands: kept
      {20, 0, 0, 20.0f / 54.0f, 20.0f / 54.0f, 0x4000, 0},
      {10, 0, 2 << 24, 10.0f / 54.0f, 10.0f / 54.0f, 0x4000, 0},  // inside the release band
      {-54, 0, 0, -1.0f, 1.0f, static_cast<std::int16_t>(0xC000), 1},
      {0, -54, 0, 0.0f, 1.0f, 0, 4},
      {0, 54, 0, 0.0f, 1.0f, static_cast<std::int16_t>(0x8000), 8},
  };
  for (const Row& row : rows) {
    QUTGamePad::Stick stick;
    const std::uint32_t bits = stick.update(row.x, row.y, 1, QUTGamePad::kMainStick, row.previous);
    EXPECT_FLOAT_EQ(stick.mX, row.fx) << int(row.x) << "," << int(row.y);
    EXPECT_FLOAT_EQ(stick.mLength, row.length) << int(row.x) << "," << int(row.y);
    EXPECT_EQ(stick.mAngle, row.angle) << int(row.x) << "," << int(row.y);
    EXPECT_EQ(bits, row.bits) << int(row.x) << "," << int(row.y);
  }
  // A long vector is scaled back to length 1 with its angle unchanged.
  QUTGamePad::Stick longStick, shortStick;
  // (100, 60) / 54 has length about 2.16 and must be scaled down; (50, 30) points the same way, so
  // the two angles can be compared.
  longStick.update(100, 60, 1, QUTGamePad::kMainStick, 0);
  shortStick.update(50, 30, 1, QUTGamePad::kMainStick, 0);
  EXPECT_FLOAT_EQ(longStick.mLength, 1.0f);
  EXPECT_NEAR(longStick.mX * longStick.mX + longStick.mY * longStick.mY, 1.0f, 1e-6f);
  EXPECT_EQ(longStick.mAngle, shortStick.mAngle);
  // A centred stick keeps its last angle; the C-stick divides by 42.
  longStick.update(0, 0, 1, QUTGamePad::kMainStick, 0);
  EXPECT_EQ(longStick.mAngle, shortStick.mAngle);
  QUTGamePad::Stick sub;
  sub.update(42, 0, 1, QUTGamePad::kCStick, 0);
  EXPECT_FLOAT_EQ(sub.mX, 1.0f);
}

TEST_F(QUTGamePadTest, MissingAndNotReadyControllers) {
  connect(0, 0x0100);
  QUTGamePad pad(0);
  QUTGamePad::read();
  EXPECT_EQ(pad.mButton.mButton, 0x0100u);
  gScript[0].err = 1;  // not ready: state kept, no edges
  QUTGamePad::read();
  EXPECT_EQ(pad.mButton.mButton, 0x0100u);
  EXPECT_EQ(pad.mButton.mTrigger, 0u);
  EXPECT_EQ(pad.mErrorStatus, 1);
  // The script still holds 0x0100, so the release below comes from the error status alone.
  gScript[0].err = -1;  // gone: everything released
  QUTGamePad::read();
  EXPECT_EQ(pad.mButton.mButton, 0u);
  EXPECT_EQ(pad.mButton.mRelease, 0x0100u);
  EXPECT_EQ(pad.mErrorStatus, -1);
}

TEST_F(QUTGamePadTest, ResetCombinationHeldHalfASecond) {
  connect(2, 0x1600);
  QUTGamePad pad(2);
  QUTGamePad::read();  // starts the timer
  // Stops 40,500 ticks, 1 ms at 40.5 MHz, short of the limit. The next advance reaches it exactly,
  // so the limit is inclusive.
  advanceTicks(QUTGamePad::kResetHoldTicks - 40500);
  QUTGamePad::read();
  EXPECT_EQ(QUTGamePad::mResetOccurred, 0);
  advanceTicks(40500);
  QUTGamePad::read();
  EXPECT_EQ(QUTGamePad::mResetOccurred, 1);
  EXPECT_EQ(QUTGamePad::mResetPort, 2);
}

TEST_F(QUTGamePadTest, ResetCombinationIgnoredWithExtraButtonOrLockedSession) {
  // Each pass leaves one reason to ignore the combination: 0x1700 adds button 0x0100 with the
  // session unlocked, and the exact 0x1600 is held with it locked.
  for (const bool locked : {false, true}) {
    QUTGamePad::resetState();
    QUTGamePad::sReadSource = &scriptedRead;
    QUTGamePad::sMotorSink = &recordMotor;
    QUTGamePad::sTimeSource = &fakeTime;
    qstl::harness::set_settings_lock(locked);
    ASSERT_EQ(qstl::harness::session_locked(), locked);
    connect(0, locked ? 0x1600 : 0x1700);
    QUTGamePad pad(0);
    for (int frame = 0; frame < 4; ++frame) {
      QUTGamePad::read();
      advanceTicks(QUTGamePad::kResetHoldTicks);
    }
    EXPECT_EQ(QUTGamePad::mResetOccurred, 0) << locked;
    qstl::harness::clear_settings_lock();
  }
}

TEST_F(QUTGamePadTest, PortlessPadTakesLowestFreeWorkingPort) {
  struct Row { bool port2, port3; int expected; };
  for (const Row row : {Row{true, true, 2}, Row{false, true, 3}, Row{false, false, -1}}) {
    QUTGamePad::resetState();
    QUTGamePad::sReadSource = &scriptedRead;
    QUTGamePad::sMotorSink = &recordMotor;
    QUTGamePad::sTimeSource = &fakeTime;
    // Undoes the connections of the previous row; otherwise port 2 would still look present in the
    // second.
    for (PadStatus& status : gScript) status.err = -1;
    connect(0);
    connect(1);
    if (row.port2) connect(2);
    if (row.port3) connect(3);
    QUTGamePad first(0), second(1), free;
    // Set while the pad has no port. The delay must reach the port's own button record once read()
    // assigns one, as checked below.
    free.setButtonRepeat(0x0F, 20, 5);
    EXPECT_EQ(free.mPortNum, -1);
    QUTGamePad::read();
    EXPECT_EQ(free.mPortNum, row.expected);
    if (row.expected >= 0) {
      EXPECT_EQ(QUTGamePad::mPadAssign[row.expected], 1);
      EXPECT_EQ(QUTGamePad::mPadButton[row.expected].mRepeatDelay, 20u);
      EXPECT_EQ(QUTGamePad::findByPort(row.expected), &free);
    }
  }
}

TEST_F(QUTGamePadTest, RumblePatternAndHardStop) {
  connect(0);
  QUTGamePad pad(0);
  // Bits are used from the top and wrap after the pattern length of 3, so 6 frames play 1 0 1 1 0
  // 1. A command is sent only on a change, which is why frame 3 sends nothing. Command 1 runs the
  // motor, 0 stops it softly and 2 stops it hard when the length runs out.
  static const std::uint8_t kPattern[] = {0b10100000};
  pad.mRumble.mPattern = kPattern;
  pad.mRumble.mPatternLength = 3;
  pad.mRumble.mLength = 6;
  pad.mRumble.mFrame = 0;
  std::vector<std::vector<std::uint32_t>> perFrame;
  for (int frame = 0; frame <= 7; ++frame) {
    gMotor.clear();
    QUTGamePad::read();
    std::vector<std::uint32_t> commands;
    for (const auto& [port, command] : gMotor) {
      EXPECT_EQ(port, 0);
      commands.push_back(command);
    }
    perFrame.push_back(commands);
  }
  // Runs on frames 0, 2, 3 and 5; stops softly between; stops hard on 6.
  const std::vector<std::vector<std::uint32_t>> expected = {{1}, {0}, {1}, {}, {0}, {1}, {2}, {}};
  EXPECT_EQ(perFrame, expected);
  EXPECT_EQ(pad.mRumble.mLength, 0u);
}

TEST_F(QUTGamePadTest, ContinuousRumbleRunsUntilStoppedAndDisablingStopsIt) {
  connect(0);
  QUTGamePad pad(0);
  // No pattern is set, so the motor runs continuously: five reads send one start command and leave
  // the frame count at 0.
  pad.mRumble.mLength = 100;
  gMotor.clear();
  for (int frame = 0; frame < 5; ++frame) QUTGamePad::read();
  EXPECT_EQ(gMotor, (std::vector<std::pair<int, std::uint32_t>>{{0, 1}}));
  EXPECT_EQ(pad.mRumble.mFrame, 0u);
  gMotor.clear();
  QUTGamePad::clearForReset();
  EXPECT_EQ(gMotor, (std::vector<std::pair<int, std::uint32_t>>{{0, 0}, {0, 2}}));
  EXPECT_EQ(QUTGamePad::mMotorRunning[0], 0);
  EXPECT_EQ(QUTGamePad::mEnabledMask, 0u);
  gMotor.clear();
  QUTGamePad::read();  // a disabled port empties the record
  EXPECT_TRUE(gMotor.empty());
  EXPECT_EQ(pad.mRumble.mLength, 0u);
}

}  // namespace
