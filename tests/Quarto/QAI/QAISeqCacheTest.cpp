// The sequence data cache: auto slots reused least recently claimed, stay
// entries carved at 32-byte steps inside their area, and the sequence
// control reading archive entries into them when the game gives no data
// callback (at once or without waiting, oversized and missing entries).
#include "Quarto/QAI/QAISeqDataCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Quarto/QAI/QAITestAudio.h"
#include "Quarto/QAS/QASTask.h"
#include "Quarto/QAS/QASTestEngine.h"
#include "Quarto/harness/KitHarness.h"

namespace {

using QAInter::AudioSettings;
using QAInter::SeqControl;
using QAInter::SeqDataCache;

class QAISeqDataCacheTest : public kit_test::KitHeapTest {
 protected:
  void SetUp() override {
    KitHeapTest::SetUp();
    QAInter::resetProcessState();
    AudioSettings::setAudioHeap(heap_);
  }
  void TearDown() override {
    cache_.clear();
    QAInter::resetProcessState();
    KitHeapTest::TearDown();
  }
  SeqDataCache cache_;
};

TEST_F(QAISeqDataCacheTest, StayEntriesAreCarvedAt32ByteStepsAndNeverPastTheArea) {
  ASSERT_TRUE(cache_.init(2, 64, 3, 128));
  const std::int32_t a = cache_.carveStay(40, 7);
  const std::int32_t b = cache_.carveStay(63, 8);
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  EXPECT_EQ(cache_.stayEntry(1).buffer - cache_.stayEntry(0).buffer, 64);
  // 128 - 128 bytes left: an entry that would reach the end is refused.
  EXPECT_EQ(cache_.carveStay(1, 9), SeqDataCache::kNone);
  EXPECT_EQ(cache_.findStay(8), 1);
  EXPECT_EQ(cache_.findStay(9), SeqDataCache::kNone);
  // All entries used.
  ASSERT_TRUE(cache_.init(1, 64, 1, 4096));
  EXPECT_EQ(cache_.carveStay(16, 1), 0);
  EXPECT_EQ(cache_.carveStay(16, 2), SeqDataCache::kNone);
}

TEST_F(QAISeqDataCacheTest, AutoSlotsGoEmptyFirstThenLeastRecentlyClaimedThenUnplayed) {
  ASSERT_TRUE(cache_.init(3, 32, 0, 0));
  static bool playing[16] = {};
  const auto test = [](std::int32_t n, void*) { return n >= 0 && n < 16 && playing[n]; };
  for (std::int32_t n = 0; n < 3; ++n) {
    const std::int32_t i = cache_.chooseAuto(test, nullptr);
    ASSERT_EQ(i, n);
    cache_.claim(cache_.autoSlot(static_cast<std::uint32_t>(i)), n + 1);
  }
  // Every slot in use: none free until the owners stop playing.
  playing[1] = playing[2] = playing[3] = true;
  EXPECT_EQ(cache_.chooseAuto(test, nullptr), SeqDataCache::kNone);
  // Slot 1 claimed again, then slots 0 and 1 given up: slot 0 is the
  // least recently claimed.
  cache_.claim(cache_.autoSlot(1), 2);
  cache_.autoSlot(0).inUse = cache_.autoSlot(1).inUse = SeqDataCache::kNone;
  playing[1] = playing[2] = false;
  EXPECT_EQ(cache_.chooseAuto(test, nullptr), 0);
  // A slot being read into is never chosen.
  cache_.autoSlot(0).loading = 1;
  EXPECT_EQ(cache_.chooseAuto(test, nullptr), 1);
  cache_.autoSlot(0).loading = 0;
  // Still marked in use, but nobody plays them: freed, the last one taken.
  cache_.claim(cache_.autoSlot(0), 1);
  cache_.claim(cache_.autoSlot(1), 2);
  playing[3] = false;
  EXPECT_EQ(cache_.chooseAuto(test, nullptr), 2);
  EXPECT_EQ(cache_.autoSlot(0).inUse, SeqDataCache::kNone);
  // Too many slots for a u8 index, or no heap room: refused whole.
  EXPECT_FALSE(cache_.init(200, 16, 100, 64));
  EXPECT_FALSE(cache_.isReady());
  EXPECT_FALSE(cache_.init(2, 0x7FFFFFFF, 0, 0));
  EXPECT_FALSE(cache_.isReady());
}

TEST_F(QAISeqDataCacheTest, ArchivePathJoinsTheFoldersAndName) {
  char path[64];
  ASSERT_TRUE(SeqControl::buildArchivePath(path, sizeof path));
  EXPECT_STREQ(path, "AudioRes/Seqs/QaiSeqs.arc");
  AudioSettings::setAudioResPath(nullptr);
  AudioSettings::setSequenceArchiveName("Seq.arc");
  ASSERT_TRUE(SeqControl::buildArchivePath(path, sizeof path));
  EXPECT_STREQ(path, "Seqs/Seq.arc");
  EXPECT_FALSE(SeqControl::buildArchivePath(path, 8));
  EXPECT_STREQ(path, "Seqs/Se");
}

// Archive entries 0..3: 8, 24, 40 and 100 bytes, each filled with its
// number + 1. Sequences (number, flags, player): 0 (entry 0, at once, p0),
// 1 (entry 1, at once, p1), 2 (entry 2, at once, p2), 3 (entry 3, too
// large, p3), 4 (entry 1, without waiting, p4), 5 (entry 2, stays, p5),
// 6 (entry 0, stays, auto allowed, p6), 7 (entry 9, missing, p7).
class QAISeqCacheControlTest : public qas_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    qai_test::enterAudio(heap_);
    test_support::SoundInfoTableSpec spec;
    spec.rows[QAInter::kSequenceRow] = {
        {0x40, 10, 0, 0, 1.0f, 127, 0}, {0x40, 10, 1, 1, 1.0f, 127, 0},
        {0x40, 10, 2, 2, 1.0f, 127, 0}, {0x40, 10, 3, 3, 1.0f, 127, 0},
        {0, 10, 4, 1, 1.0f, 127, 0},    {0x50, 10, 5, 2, 1.0f, 127, 0},
        {0x70, 10, 6, 0, 1.0f, 127, 0}, {0x40, 10, 7, 9, 1.0f, 127, 0}};
    ASSERT_TRUE(qai_test::loadSoundInfo(spec, table_));
    test_support::RarcWriter w("seq");
    const std::uint32_t sizes[4] = {8, 24, 40, 100};
    for (std::uint32_t i = 0; i < 4; ++i) {
      w.add("s" + std::to_string(i) + ".bms",
            std::vector<std::uint8_t>(sizes[i], static_cast<std::uint8_t>(i + 1)));
    }
    archive_ = qai_test::mountArchive(w, heap_);
    ASSERT_NE(archive_, nullptr);
    ASSERT_TRUE(QASDiscTask::createThread(3, 128, 4096));
    control_ = std::make_unique<SeqControl>();
    control_->init();
    control_->setArchiveCache(archive_);
    ASSERT_TRUE(control_->initDataCache(2, 64, 1, 96));
  }
  void TearDown() override {
    QASDiscTask::stopThread();
    control_.reset();
    QAInter::resetProcessState();
    EngineTest::TearDown();
  }
  bool start(std::uint32_t n) {
    return qai_test::startSequence(*control_, &slots_[n], n);
  }
  QAISequence* seq(std::uint32_t n) { return static_cast<QAISequence*>(slots_[n]); }
  const std::uint8_t* dataOf(std::uint32_t n) { return seq(n)->mRoot->mData; }
  void waitForReads() {
    QASDiscTask::stopThread();
    ASSERT_TRUE(QASDiscTask::createThread(3, 128, 4096));
  }

  std::vector<std::uint8_t> table_;
  QKRArchive* archive_ = nullptr;
  std::unique_ptr<SeqControl> control_;
  QAISound* slots_[8] = {};
};

TEST_F(QAISeqCacheControlTest, AThirdSequenceReusesTheLeastRecentlyClaimedFreeSlot) {
  SeqDataCache& cache = control_->getDataCache();
  ASSERT_TRUE(start(0));
  ASSERT_TRUE(start(1));
  control_->processFrame();
  ASSERT_NE(seq(0), nullptr);
  ASSERT_EQ(seq(0)->mState, SeqControl::kRootStarted);
  EXPECT_EQ(dataOf(0), cache.autoSlot(0).buffer);
  EXPECT_EQ(dataOf(1), cache.autoSlot(1).buffer);
  EXPECT_EQ(seq(1)->mRoot->mSize, 24u);
  EXPECT_EQ(dataOf(1)[23], 2);
  // Sequence 0 stops and starts again: its slot is found and claimed anew,
  // without a read.
  seq(0)->stop(0);
  ASSERT_TRUE(start(0));
  control_->processFrame();
  EXPECT_EQ(dataOf(0), cache.autoSlot(0).buffer);
  // Both stop; the third sequence takes slot 1, claimed longest ago.
  seq(0)->stop(0);
  seq(1)->stop(0);
  ASSERT_TRUE(start(2));
  control_->processFrame();
  ASSERT_NE(seq(2), nullptr);
  EXPECT_EQ(dataOf(2), cache.autoSlot(1).buffer);
  EXPECT_EQ(dataOf(2)[39], 3);
  EXPECT_EQ(cache.autoSlot(0).number, 0);
  // While 0 and 2 both play there is no slot for 1: it is stopped.
  ASSERT_TRUE(start(0));
  control_->processFrame();
  ASSERT_TRUE(start(1));
  control_->processFrame();
  EXPECT_EQ(slots_[1], nullptr);
  EXPECT_EQ(dataOf(2)[39], 3);
}

TEST_F(QAISeqCacheControlTest, OversizedAndMissingEntriesAreRefused) {
  ASSERT_TRUE(start(3));  // 100 bytes, slots of 64
  ASSERT_TRUE(start(7));  // no such entry
  control_->processFrame();
  EXPECT_EQ(slots_[3], nullptr);
  EXPECT_EQ(slots_[7], nullptr);
  EXPECT_EQ(control_->getFreeHandles(), control_->getHandleCount());
  EXPECT_EQ(control_->getDataCache().findAuto(3), SeqDataCache::kNone);
}

TEST_F(QAISeqCacheControlTest, StayEntriesHoldTheirDataAndFallBackOnlyWhenAllowed) {
  SeqDataCache& cache = control_->getDataCache();
  ASSERT_TRUE(start(5));  // 40 bytes stay in the 96-byte area
  control_->processFrame();
  ASSERT_NE(seq(5), nullptr);
  EXPECT_EQ(dataOf(5), cache.stayEntry(0).buffer);
  EXPECT_EQ(cache.getStayUsed(), 1u);
  // The only stay entry is used: 6 may take an auto slot instead.
  ASSERT_TRUE(start(6));
  control_->processFrame();
  ASSERT_NE(seq(6), nullptr);
  EXPECT_EQ(dataOf(6), cache.autoSlot(0).buffer);
  // Started again, 5 finds its entry without a new carve.
  seq(5)->stop(0);
  ASSERT_TRUE(start(5));
  control_->processFrame();
  ASSERT_NE(seq(5), nullptr);
  EXPECT_EQ(dataOf(5), cache.stayEntry(0).buffer);
  EXPECT_EQ(cache.getStayUsed(), 1u);
}

TEST_F(QAISeqCacheControlTest, AReadWithoutWaitingHoldsItsSlotUntilDone) {
  SeqDataCache& cache = control_->getDataCache();
  ASSERT_TRUE(start(4));
  control_->processFrame();
  ASSERT_NE(seq(4), nullptr);
  EXPECT_EQ(seq(4)->mState, SeqControl::kLoading);
  // Sequence 1 needs the same entry: it waits for the read.
  ASSERT_TRUE(start(1));
  control_->processFrame();
  EXPECT_EQ(seq(1)->mState, SeqControl::kFree);
  waitForReads();
  control_->processFrame();
  EXPECT_EQ(seq(4)->mState, SeqControl::kRootStarted);
  EXPECT_EQ(dataOf(4)[23], 2);
  control_->processFrame();
  EXPECT_EQ(seq(1)->mState, SeqControl::kRootStarted);
  EXPECT_EQ(dataOf(1), dataOf(4));
  EXPECT_EQ(cache.autoSlot(0).loading, 0);

  // A read whose sequence is stopped meanwhile frees its slot.
  seq(4)->stop(0);
  seq(1)->stop(0);
  cache.autoSlot(0).number = SeqDataCache::kNone;  // forget entry 1
  ASSERT_TRUE(start(4));
  control_->processFrame();
  ASSERT_EQ(seq(4)->mState, SeqControl::kLoading);
  seq(4)->stop(0);
  EXPECT_EQ(slots_[4], nullptr);
  waitForReads();
  control_->processFrame();
  EXPECT_EQ(cache.findAuto(1), SeqDataCache::kNone);
  EXPECT_EQ(cache.autoSlot(0).loading, 0);
}

}  // namespace
