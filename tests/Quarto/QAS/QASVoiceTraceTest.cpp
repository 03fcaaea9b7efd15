// The engine end to end without a mixer: a hand-built wave, bank and
// sequence give an exact voice-block trace, the same on every run.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Quarto/QAS/QASMusicFixture.h"

namespace {

struct Frame {
  std::uint16_t active;
  std::uint16_t pitch;
  std::uint16_t restart;
  std::uint16_t codes[6];
  std::int16_t targets[6];
  std::uint16_t release;
  std::uint16_t ended;
  bool operator==(const Frame&) const = default;
};

class QASVoiceTraceTest : public qas_test::MusicTest {
 protected:
  std::vector<Frame> trace(int subFrames) {
    std::vector<Frame> out;
    QASVoiceBlock* block = QASVoiceSlot::getBlocks();
    for (int i = 0; i < subFrames; ++i) {
      QASDriver::updateSubFrame();
      // The mixer's part: a release request ends the voice, and restart is
      // taken once the decoder has started.
      Frame f{};
      f.active = block->mActive;
      f.pitch = block->mPitch;
      f.restart = block->mRestart;
      for (int k = 0; k < 6; ++k) {
        f.codes[k] = block->mOutputs[k].mDestination;
        f.targets[k] = block->mOutputs[k].mTarget;
      }
      f.release = block->mReleaseRequest;
      f.ended = block->mEnded;
      out.push_back(f);
      block->mRestart = 0;
      if (block->mActive != 0 && block->mReleaseRequest != 0) block->mEnded = 1;
    }
    return out;
  }
};

TEST_F(QASVoiceTraceTest, NoteGivesTheExactTrace) {
  startSequence(false);
  const std::vector<Frame> t = trace(700);
  // The note-on comes with the first tick; the voice starts one sub-frame
  // later.
  int start = -1;
  for (int i = 0; i < static_cast<int>(t.size()); ++i) {
    if (t[i].active != 0) {
      start = i;
      break;
    }
  }
  ASSERT_GE(start, 0);
  EXPECT_EQ(start, 5);  // 0.2398 ticks a sub-frame: the first tick in the 5th
  EXPECT_EQ(t[start].restart, 1);
  // The start sets the levels at once; the note then holds them for its
  // duration of 200 sub-frames (48 ticks at 0.2398 a sub-frame).
  int sustained = 0;
  for (int i = start + 1; t[i].targets[0] == 5791; ++i) {
    ASSERT_EQ(t[i].pitch, 0x1000) << i;
    ASSERT_EQ(t[i].codes[0], 3328);
    ASSERT_EQ(t[i].codes[1], 3424);
    ASSERT_EQ(t[i].targets[1], 5791) << i;
    ASSERT_EQ(t[i].targets[2], 0);
    ASSERT_EQ(t[i].targets[3], 0);
    ASSERT_EQ(t[i].active, 1);
    ++sustained;
  }
  EXPECT_EQ(sustained, 200);
  // The release: a linear fall to 0, left and right together.
  int fall = 0;
  int i = start + 1 + sustained;
  std::int16_t last = 5791;
  for (; i < static_cast<int>(t.size()) && t[i].active != 0; ++i) {
    ASSERT_LE(t[i].targets[0], last) << i;
    ASSERT_NEAR(t[i].targets[0], t[i].targets[1], 1) << i;
    last = t[i].targets[0];
    ++fall;
  }
  EXPECT_NEAR(fall, 40, 1);
  EXPECT_LT(last, 200);
  for (; i < static_cast<int>(t.size()); ++i) ASSERT_EQ(t[i].active, 0) << i;
  // The root ended with the sequence and left the callback table.
  EXPECT_EQ(root_.mState, QASTrack::kStopped);
}

TEST_F(QASVoiceTraceTest, TwoRunsGiveTheSameTrace) {
  startSequence(false);
  const std::vector<Frame> first = trace(500);
  // The second run starts from cleared blocks, as a fresh engine does.
  std::memset(static_cast<void*>(QASVoiceSlot::getBlocks()), 0, 64 * sizeof(QASVoiceBlock));
  startSequence(false);
  const std::vector<Frame> second = trace(500);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) ASSERT_TRUE(first[i] == second[i]) << i;
}

TEST_F(QASVoiceTraceTest, PanZeroSendsEverythingLeft) {
  startSequence(true);
  const std::vector<Frame> t = trace(100);
  // sin(pi/2) x 8191 x the envelope's 32767/32768.
  EXPECT_EQ(t[10].targets[0], 8190);
  EXPECT_EQ(t[10].targets[1], 0);
}

}  // namespace
