// Sequences the format does not allow: each row runs on a root track for a
// while and must end (or keep running within its bounds) without touching
// memory outside the block or the track's tables. Run under the sanitizer
// build, these are the interpreter's memory-safety table.
#include <gtest/gtest.h>

#include <vector>

#include "Quarto/QAS/QASTestEngine.h"
#include "Quarto/QAS/QASTrack.h"

namespace {

// Feeds a root track byte sequences that break the format's rules and checks that it stops, or at
// least stays within its limits. Each row carries the bytes, whether child tracks may be had from
// a pool, and whether the track must have stopped by the end. The shared test body plays the row
// through the driver for 600 sub-frames while writing to the track's ports from outside. A
// separate test drives the track by hand to measure how many commands one tick may run.
struct HostileCase {
  const char* name;
  std::vector<std::uint8_t> code;
  bool pool;      // whether the track pool has room for children
  bool ends;      // the track must have ended
};

class QASByteCodeHostileTest : public qas_test::EngineTest,
                               public ::testing::WithParamInterface<HostileCase> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    startVoices();
  }
  void TearDown() override {
    // The driver's callback entry holds the address of root_, a member of this fixture. It is
    // removed before the track is closed and the engine goes down, so no later sub-frame can reach
    // a dead track.
    QASDriver::rejectCallback(&QASTrack::onSubFrame, &root_);
    root_.close();
    EngineTest::TearDown();
  }
  QASTrack root_;
};

TEST_P(QASByteCodeHostileTest, EndsOrStaysBoundedWithoutFaults) {
  const HostileCase& c = GetParam();
  if (c.pool) {
    // Without this call a row finds no free tracks, which is the condition rows such as
    // OpenWithAnEmptyPool rely on.
    ASSERT_TRUE(QASTrack::initPool(4));
  }
  // An exact heap copy, so a read one byte past the block is caught.
  std::vector<std::uint8_t> block(c.code);
  // An empty vector may return any pointer from data(), so the empty row passes null and size 0
  // explicitly.
  root_.startRoot(block.empty() ? nullptr : block.data(), static_cast<std::uint32_t>(block.size()));
  root_.startPlaying();
  for (int i = 0; i < 600; ++i) {
    // The index runs round ports 0 to 15 and the value grows with i, so outside writes keep
    // arriving both while the sequence runs and after it has stopped.
    root_.writePortExt(i & 15, static_cast<std::uint16_t>(i));
    QASDriver::updateSubFrame();
  }
  // Rows with `ends` false make no claim about the final state; for them the depth check and the
  // absence of a memory fault are the test.
  if (c.ends) {
    EXPECT_EQ(root_.mState, QASTrack::kStopped);
  }
  EXPECT_LE(root_.mDepth, 8u);
}

std::vector<std::uint8_t> deepCalls() {
  // Nine nested calls: the ninth is refused.
  std::vector<std::uint8_t> code;
  for (int i = 0; i < 9; ++i) {
    // A call takes 5 bytes, so call i jumps to the byte just after itself: targets run 5, 10 and
    // so on up to 45, which still fits in the lowest address byte.
    const int next = 5 * (i + 1);
    for (int b : {0xC4, 0x00, 0x00, 0x00, next}) code.push_back(static_cast<std::uint8_t>(b));
  }
  code.push_back(0x80);
  code.push_back(0x7F);
  return code;
}

const HostileCase kCases[] = {
    {"EmptyBlock", {}, false, true},
    {"NinthCall", deepCalls(), false, true},
    {"NinthLoop", {0xC9, 0x00, 0x02, 0xC8, 0x00, 0x00, 0x00, 0x00}, false, true},
    {"RampParameter18", {0x90, 0x12, 0x00, 0x97, 0x30, 0x7F, 0x7F, 0x00, 0x10, 0xFF}, false, true},
    {"Port16", {0xCB, 0x10, 0x14, 0xCC, 0x40, 0x00, 0xCD, 0x20, 0xCE, 0xFF, 0xFF}, false, true},
    {"Child16", {0xDA, 0x10, 0xDA, 0xFF, 0xFF}, false, true},
    {"Output6", {0xDD, 0x06, 0x12, 0x34, 0xDD, 0xFF, 0x00, 0x00, 0xFF}, false, true},
    {"OverrideRecord2", {0xF0, 0x20, 0xF0, 0xFF, 0xFF}, false, true},
    {"Interrupt9", {0xDF, 0x09, 0x00, 0x00, 0x00, 0xE0, 0xFF, 0xFF}, false, true},
    {"FilterRow200", {0xF1, 0xC8, 0xFF}, false, true},
    {"JumpPastTheBlock", {0xC8, 0x00, 0xFF, 0xFF, 0xFF}, false, true},
    {"CallThroughAHugeTable", {0xC4, 0xC0, 0x00, 0xFF, 0xFF, 0xF0}, false, true},
    {"ReturnPastTheBlock", {0xC8, 0x00, 0x00, 0x00, 0x09}, false, true},
    {"FilterWordsWithoutABlock", {0xED, 0x00, 0x00, 0x00, 0xFF}, false, true},
    {"ParamBlockPastTheEnd", {0xEE, 0x00, 0x00, 0x01, 0xFF}, false, true},
    {"OpenWithAnEmptyPool", {0xC1, 0x00, 0x00, 0x00, 0x05, 0xFF}, false, true},
    {"SiblingWithoutAParent", {0xC2, 0x00, 0x00, 0x00, 0x05, 0xD1, 0x00, 0x05, 0xFF}, false, true},
    {"PortOfAnEmptyChild", {0xD2, 0x30, 0x05, 0xFF}, false, true},
    {"TruncatedWait", {0x88, 0x00}, false, true},
    {"TruncatedNote", {0x3C, 0x0B}, false, true},
    {"TruncatedTable", {0xF2, 0xE0, 0x00}, false, true},
    {"PrefixOfANonTableCode", {0xB0, 0x10, 0x00, 0xFF}, false, true},
    {"PrefixOfARegisterCode", {0xB8, 0x14, 0xFF}, false, true},
    {"DebugStringWithoutEnd", {0xFB, 0x25, 0x64, 0x25, 0x78, 0x41}, false, true},
    {"DebugStringWithManyConversions",
     {0xFB, 0x25, 0x64, 0x25, 0x64, 0x25, 0x64, 0x25, 0x64, 0x25, 0x64, 0x25, 0x64, 0x00, 1, 2, 3,
      4, 5, 6, 0xFF},
     false, true},
    {"UndefinedRegisters", {0xA4, 0x30, 0x05, 0xA4, 0xFF, 0x05, 0xA0, 0x14, 0xFF, 0xCB, 0x00, 0xFE, 0xFF},
     false, true},
    {"TableReadPastTheBlock", {0xAA, 0x3C, 0x14, 0x28, 0xFF, 0xFF, 0xFF}, false, true},
    {"TablesPastTheBlock", {0xD7, 0x00, 0xFF, 0xFF, 0xF0, 0xF0, 0x00, 0x3C, 0x01, 0x7F, 0xFF}, false, true},
    {"ShiftByALot", {0xA9, 0x14, 0x14, 0x7F, 0xA9, 0x24, 0x14, 0x80, 0xFF}, false, true},
    {"ChildrenOpeningChildren", {0xC1, 0x00, 0x00, 0x00, 0x00}, true, false},
    {"LoopWithoutAWait", {0xC8, 0x00, 0x00, 0x00, 0x00}, false, false},
    {"CallLoopWithoutAWait", {0xC9, 0x00, 0x00, 0xCA, 0xC8, 0x00, 0x00, 0x00, 0x00}, false, false},
    {"HugeTempo", {0xFD, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xA5, 0x14, 0x01, 0x80, 0x01, 0xC8, 0x00, 0x00, 0x00, 0x06},
     false, false},
    {"ManyNotes",
     {0xA4, 0x06, 0xF0, 0x3C, 0x01, 0x7F, 0x3D, 0x02, 0x7F, 0x3E, 0x03, 0x7F, 0x3F, 0x04, 0x7F, 0x40,
      0x00, 0x7F, 0x64, 0x80, 0xC8, 0x00, 0x00, 0x00, 0x03},
     false, false},
};

// The row's name becomes part of the test's name, so it must be unique and use only characters
// GoogleTest accepts there, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(Rows, QASByteCodeHostileTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QASByteCodeHostileTest, LoopWithoutAWaitIsBoundedEachSubFrame) {
  std::vector<std::uint8_t> block = {0xA5, 0x14, 0x01, 0xC8, 0x00, 0x00, 0x00, 0x00};
  root_.startRoot(block.data(), static_cast<std::uint32_t>(block.size()));
  // The state is set directly instead of through startPlaying(), so that the calls below are the
  // ones that advance the track and can be counted.
  root_.mState = QASTrack::kPlaying;
  QASTrack::onSubFrame(&root_);
  QASTrack::onSubFrame(&root_);
  QASTrack::onSubFrame(&root_);
  QASTrack::onSubFrame(&root_);
  QASTrack::onSubFrame(&root_);  // the first tick
  // Each round is two commands, an add of 1 to register 20 and a jump back to the start, so the
  // register ends at half the command limit. A second tick within these five calls would have
  // doubled it.
  EXPECT_EQ(root_.mRegs[20], QASTrack::kMaxCommandsPerTick / 2);
  // Using up the limit only ends the tick's work: the track stays in the playing state.
  EXPECT_EQ(root_.mState, QASTrack::kPlaying);
}

}  // namespace
