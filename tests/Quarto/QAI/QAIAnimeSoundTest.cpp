// Animation-driven sounds over a recording effect starter.
#include "Quarto/QAI/QAIAnimeSound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISe.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QAI/QAITestAudio.h"
#include "Quarto/QAS/QASTestEngine.h"
#include "support/sound_setup_writer.h"

namespace {

// Stops at once whatever the fade time, and releases its handle, so a test can see the slot empty
// right after the call that stopped the sound.
class EndingEffect : public QAISe {
 public:
  void stop(std::uint32_t) override {
    releaseHandle();
    mState = 0;
  }
};

// The log owns the effects, while the slots of the tested object hold plain pointers to them, so
// the log must be emptied after that object is gone.
struct Log {
  std::vector<std::unique_ptr<EndingEffect>> made;
  std::vector<std::uint32_t> started;  // ids of new sounds, in order
};
Log& log() {
  // The starter is registered as a plain function and cannot capture anything, so the log is
  // reached through this static.
  static Log l;
  return l;
}

bool startEffect(QAIBasic*, std::uint32_t id, QAISound** slot, const QAISoundActor* actor,
                 std::uint32_t fade, std::uint8_t listener) {
  if (slot == nullptr) return false;
  // A slot that already holds this id counts as success without a log entry, so the log lists new
  // sounds and not repeated requests.
  if (*slot != nullptr && (*slot)->mSoundId == id) return true;
  auto e = std::make_unique<EndingEffect>();
  e->resetParams();
  e->init(slot, actor, id, fade, listener, QAInter::soundInfoTable().find(id));
  e->mState = 4;
  *slot = e.get();
  log().started.push_back(id);
  log().made.push_back(std::move(e));
  return true;
}

// Tests fill this by position, so the field order matters: {0x1, 10, 12, 0, 1.0f, 100, 16, -10}
// has pitch factor 16 and volume factor -10.
struct EntrySpec {
  std::uint32_t id;
  float start, end;
  std::uint32_t flags = 0;
  float pitch = 1.0f;
  std::uint8_t volume = 100;
  std::int8_t pitchFactor = 0;
  std::int8_t volumeFactor = 0;
};

// Lays out an 8-byte header and 32 bytes per entry, with numbers in big-endian order, so entry 1
// starts at byte 40. The count is written as one byte, which limits a table to 255 entries.
std::vector<std::uint8_t> writeTable(const std::vector<EntrySpec>& entries) {
  std::vector<std::uint8_t> out(8 + 32 * entries.size(), 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  auto putF = [&](std::size_t at, float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    put32(at, b);
  };
  out[1] = static_cast<std::uint8_t>(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const EntrySpec& e = entries[i];
    const std::size_t at = 8 + 32 * i;
    put32(at, e.id);
    putF(at + 4, e.start);
    putF(at + 8, e.end);
    putF(at + 12, e.pitch);
    put32(at + 16, e.flags);
    out[at + 20] = e.volume;
    out[at + 21] = static_cast<std::uint8_t>(e.pitchFactor);
    out[at + 23] = 64;
    out[at + 24] = static_cast<std::uint8_t>(e.volumeFactor);
  }
  return out;
}

class QAIAnimeSoundTest : public qas_test::EngineTest {
 protected:
  // The sound table must be loaded before a test starts a sound, because startEffect looks each id
  // up in it.
  void SetUp() override {
    EngineTest::SetUp();
    QAIBasic::setAudioSwitch(&qai_test::audioOn);
    system_ = std::make_unique<QAIBasic>();
    system_->setLoadMode(0);
    ASSERT_TRUE(system_->initInterface());
    QAIBasic::setStarter(0, &startEffect);
    test_support::SoundInfoTableSpec spec;
    for (int i = 0; i < 4; ++i) spec.rows[0].push_back({0, 10, 0, 0, 1.0f, 127, 0});
    ASSERT_TRUE(qai_test::loadSoundInfo(spec, info_));
    log().started.clear();
  }
  // The animation object goes first because its slots point at effects in the log; the log and
  // then the audio system follow.
  void TearDown() override {
    sound_.reset();
    log() = Log{};
    system_.reset();
    EngineTest::TearDown();
  }
  QAIAnimeSound& make(std::uint8_t slots = 3) {
    sound_ = std::make_unique<QAIAnimeSound>(&position_, heap_, slots);
    return *sound_;
  }
  std::unique_ptr<QAIBasic> system_;
  std::unique_ptr<QAIAnimeSound> sound_;
  std::vector<std::uint8_t> info_;
  Vec position_{0.0f, 0.0f, 100.0f};
};

TEST_F(QAIAnimeSoundTest, EntriesFireAsFramesPassAndAgainAfterALoop) {
  const auto table = writeTable({{0x1, 0, 5}, {0x2, 10, 15}, {0x3, 20, 25}});
  QAIAnimeSound& s = make();
  s.setAnimation(table.data(), static_cast<std::uint32_t>(table.size()), 1, 0, 30);
  const std::pair<float, std::vector<std::uint32_t>> frames[] = {
      {0, {0x1}}, {5, {0x1}}, {15, {0x1, 0x2}}, {25, {0x1, 0x2, 0x3}},
  };
  // The expected lists are cumulative. Going from 5 to 15 passes the start at 10, so 0x2 is added,
  // while frame 5 passes no new start.
  for (const auto& [frame, expected] : frames) {
    s.update(&position_, frame, 1.0f, 0);
    EXPECT_EQ(log().started, expected) << frame;
  }
  EXPECT_EQ(s.mLoopCount, 0);
  // Frame 2 is lower than the previous 25, which counts as a loop: the entry at 0 fires again, and
  // the index then points at entry 1.
  s.update(&position_, 2, 1.0f, 0);
  EXPECT_EQ(log().started, (std::vector<std::uint32_t>{0x1, 0x2, 0x3, 0x1}));
  EXPECT_EQ(s.mLoopCount, 1);
  EXPECT_EQ(s.mCurrentIndex, 1);
}

TEST_F(QAIAnimeSoundTest, IndexSearchesAndSpeedScaling) {
  const auto table = writeTable({{0x1, 10, 12, 0, 1.0f, 100, 16, -10}, {0x2, 20, 22}});
  QAIAnimeSound& s = make();
  s.setAnimation(table.data(), static_cast<std::uint32_t>(table.size()), 1, 0, 30);
  EXPECT_EQ(s.findEndIndex(5.0f), 2u);  // below the first entry: the count
  EXPECT_EQ(s.findEndIndex(15.0f), 1u);
  // Frame 10 equals the first start and still finds entry 0; 25 is beyond the last start, so the
  // search returns the count.
  EXPECT_EQ(s.findStartIndex(10.0f), 0u);
  EXPECT_EQ(s.findStartIndex(25.0f), 2u);
  // A table shorter than its count reads only the entries it holds.
  s.setAnimation(table.data(), 8 + 32, 1, 0, 30);
  EXPECT_EQ(s.getEntryCount(), 1u);
  // Four bytes cannot even hold the 8-byte header, so the table is treated as empty.
  s.setAnimation(table.data(), 4, 1, 0, 30);
  EXPECT_EQ(s.getEntryCount(), 0u);
  s.update(&position_, 50, 1.0f, 0);  // no table: nothing
  EXPECT_TRUE(log().started.empty());

  s.setAnimation(table.data(), static_cast<std::uint32_t>(table.size()), 1, 0, 30);
  s.update(&position_, 10, 2.0f, 0);
  ASSERT_EQ(log().started.size(), 1u);
  QAISound* played = s.mSlots[0];
  ASSERT_NE(played, nullptr);
  // At speed 2, pitch factor 16 raises the entry's pitch from 1.0 to 1.5. The next update gives
  // 1.5 again, so the factor works on the entry's value and does not build up; volume factor -10
  // likewise takes 100 down to 80.
  EXPECT_FLOAT_EQ(played->getPitch(5), 1.5f);
  s.update(&position_, 11, 2.0f, 0);
  EXPECT_FLOAT_EQ(played->getPitch(5), 1.5f);
  EXPECT_EQ(played->getVolumeU7(5), 80);
  EXPECT_EQ(played->mHolderDriven, 1);
}

TEST_F(QAIAnimeSoundTest, BackwardsSkipsFlaggedEntries) {
  const auto table = writeTable({{0x1, 10, 10, 0x1}, {0x2, 20, 20}});
  QAIAnimeSound& s = make();
  s.setAnimation(table.data(), static_cast<std::uint32_t>(table.size()), -1, 0, 30);
  // Playing in direction -1 passes 20 and then 10. The entry at 10 carries flag 0x1 and is left
  // out, so 0x2 is the only start.
  for (float f : {25.0f, 20.0f, 15.0f, 10.0f, 5.0f}) s.update(&position_, f, 1.0f, 0);
  EXPECT_EQ(log().started, (std::vector<std::uint32_t>{0x2}));
}

TEST_F(QAIAnimeSoundTest, APlayingSoundIsNotStartedTwiceAndHeldOnesAreKept) {
  // The same non-held id twice: the second entry finds it still playing.
  const auto table = writeTable({{0x1, 0, 50}, {0x1, 5, 50}, {0x401, 6, 6}});
  QAIAnimeSound& s = make();
  s.setAnimation(table.data(), static_cast<std::uint32_t>(table.size()), 1, 0, 60);
  s.update(&position_, 0, 1.0f, 0);
  // The step from 0 to 7 passes the starts at 5 and 6. Id 0x1 is still in slot 0 and is not
  // started again, so 0x401 takes slot 1.
  s.update(&position_, 7, 1.0f, 0);
  EXPECT_EQ(log().started, (std::vector<std::uint32_t>{0x1, 0x401}));
  ASSERT_NE(s.mSlots[1], nullptr);
  EXPECT_EQ(s.mSlots[1]->mSoundId, 0x401u);
  // A new animation stops the driven non-held sound and keeps the held one.
  s.setAnimation(table.data(), static_cast<std::uint32_t>(table.size()), 1, 0, 60);
  EXPECT_EQ(s.mSlots[0], nullptr);
  ASSERT_NE(s.mSlots[1], nullptr);
  EXPECT_EQ(s.mSlotState[1], 2);
}

}  // namespace
