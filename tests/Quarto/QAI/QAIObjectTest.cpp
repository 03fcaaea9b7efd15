// Sound holders over the audio system's start dispatch, with a recording
// effect starter in place of the effect control.
#include "Quarto/QAI/QAIObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISe.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QAI/QAITestAudio.h"
#include "Quarto/QAS/QASTestEngine.h"
#include "support/sound_setup_writer.h"

namespace {

using QAInter::AudioSettings;

// An effect that ends when stopped, clearing the slot it reports to.
class TestEffect : public QAISe {
 public:
  void stop(std::uint32_t frames) override {
    // Ends at once whatever the frame count is. The counter and the stored frames let a test tell
    // which effects its holder stopped, and with what fade.
    ++stops;
    lastStopFrames = frames;
    releaseHandle();
    mState = 0;
  }
  int stops = 0;
  // Starts at 99 rather than 0, so a stop with 0 frames still differs from no stop.
  std::uint32_t lastStopFrames = 99;
};

// Holds plain pointers to effects the fixture owns. next only rises during a test and a stopped
// effect is not handed out again, so effects_[n] is the effect of the n-th new start, counted from
// 0.
struct Pool {
  std::vector<TestEffect*> effects;
  std::size_t next = 0;
  int starts = 0;
};
// The starter is a plain function without access to the fixture, so the two share this static.
Pool& pool() {
  static Pool p;
  return p;
}

bool startEffect(QAIBasic*, std::uint32_t id, QAISound** slot, const QAISoundActor* actor,
                 std::uint32_t fade, std::uint8_t listener) {
  ++pool().starts;
  // Compares the whole id, bit 11 included: 0x800 does not match a slot holding 0x0, though both
  // use entry 0.
  if (slot != nullptr && *slot != nullptr && (*slot)->mSoundId == id) return true;  // refreshed
  if (pool().next >= pool().effects.size()) return false;
  TestEffect* e = pool().effects[pool().next++];
  e->resetParams();
  e->init(slot, actor, id, fade, listener, QAInter::soundInfoTable().find(id));
  // Counts as playing from the start; no frame has to be processed first.
  e->mState = 4;
  if (slot != nullptr) *slot = e;
  return true;
}

class QAIObjectTest : public qas_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    QAIBasic::setAudioSwitch(&qai_test::audioOn);
    system_ = new QAIBasic;
    system_->setLoadMode(0);
    ASSERT_TRUE(system_->initInterface());
    QAIBasic::setStarter(0, &startEffect);
    // Category 0: priorities 10, 20, 20, 30, 5; entry 5 outlives its holder.
    test_support::SoundInfoTableSpec spec;
    // The row's position is the entry number in the id and its second field the priority, so id
    // 0x1 has priority 20.
    for (std::uint8_t p : {10, 20, 20, 30, 5}) spec.rows[0].push_back({0, p, 0, 0, 1.0f, 127, 0});
    spec.rows[0].push_back({0x8000, 50, 0, 0, 1.0f, 127, 0});
    ASSERT_TRUE(qai_test::loadSoundInfo(spec, table_));
    // The static pool outlives each test, so it is emptied before this test's effects go in.
    pool() = Pool{};
    // Made after the engine heap: their listener records come from it.
    effects_.resize(8);
    for (auto& e : effects_) {
      e = std::make_unique<TestEffect>();
      pool().effects.push_back(e.get());
    }
  }
  void TearDown() override {
    delete system_;
    // Goes before the base teardown, because the effects' listener records come from the engine
    // heap.
    effects_.clear();
    pool() = Pool{};
    EngineTest::TearDown();
  }
  QAIBasic* system_ = nullptr;
  std::vector<std::uint8_t> table_;
  std::vector<std::unique_ptr<TestEffect>> effects_;
  Vec position_{100.0f, 0.0f, 0.0f};
};

TEST_F(QAIObjectTest, SameIdReusesItsSlotUnlessBit11) {
  QAInter::ObjectBase holder(&position_, 3, heap_);
  QAISound* a = holder.startSound(0x0, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(holder.startSound(0x0, 0), a);
  EXPECT_EQ(holder.findIndexById(0x0), 0);
  // Still 1, as the repeated start took no second slot.
  EXPECT_EQ(holder.findFreeIndex(), 1);
  QAISound* b = holder.startSound(0x800, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, a);
  EXPECT_EQ(holder.mSlots[1], b);
  EXPECT_EQ(a->mListener, QAISound::kAllListeners);
  EXPECT_EQ(a->mPosition, nullptr);  // no actor object: no position taken
  holder.stopById(0x3, 0);  // not held: nothing
  EXPECT_EQ(holder.mSlots[0], a);
  holder.stopById(0x0, 7);
  EXPECT_EQ(holder.mSlots[0], nullptr);
  EXPECT_EQ(static_cast<TestEffect*>(a)->lastStopFrames, 7u);
}

TEST_F(QAIObjectTest, StealingTakesTheLaterLowestPriority) {
  QAInter::ObjectBase holder(&position_, 3, heap_);
  ASSERT_NE(holder.startSound(0x1, 0), nullptr);  // 20
  ASSERT_NE(holder.startSound(0x2, 0), nullptr);  // 20
  ASSERT_NE(holder.startSound(0x3, 0), nullptr);  // 30
  // Priority 5 is below the lowest (20): nothing starts.
  EXPECT_EQ(holder.startSound(0x4, 0), nullptr);
  EXPECT_EQ(effects_[0]->stops + effects_[1]->stops, 0);
  // Priority 20 equals the lowest: the later of the two is stolen.
  QAISound* s = holder.startSound(0x800, 0);  // id 0 with bit 11: priority 10
  // Priority 10 is below the lowest held, 20, so this start fails too and steals nothing.
  EXPECT_EQ(s, nullptr);
  QAISound* t = holder.startSound(0x801, 0);  // priority 20
  ASSERT_NE(t, nullptr);
  // With 20, 20 and 30 held, slots 0 and 1 tie for the lowest, and slot 1 gives way.
  EXPECT_EQ(effects_[1]->stops, 1);
  EXPECT_EQ(holder.mSlots[1], t);
  EXPECT_EQ(holder.mSlots[0], effects_[0].get());
}

TEST_F(QAIObjectTest, ObjectPlacesItsSoundsAndSharesPanAndDolby) {
  QAInter::Object holder(&position_, 2, heap_);
  QAISound* a = holder.startSound(0x0, 0);
  QAISound* b = holder.startSound(0x1, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->mActor, &holder);
  EXPECT_EQ(a->mHolderDriven, 1);
  holder.process();
  // The default listener sits 50 in front of the origin.
  EXPECT_NEAR(holder.mDistance, std::sqrt(100.0f * 100.0f + 50.0f * 50.0f), 1e-3);
  EXPECT_FLOAT_EQ(b->mListenerPositions[0].distance, holder.mDistance);
  EXPECT_FLOAT_EQ(b->mListenerPositions[0].x, holder.mRelX);
  EXPECT_FLOAT_EQ(holder.mPan, a->calcPan());
  EXPECT_NE(holder.mPan, 0.5f);
  // A holder-driven effect takes the holder's pan.
  static_cast<QAISe*>(a)->updatePan(0);
  EXPECT_FLOAT_EQ(a->getPan(4), holder.mPan);
}

TEST_F(QAIObjectTest, DisabledHolderKeepsFlaggedEffectsAtItsLastPosition) {
  AudioSettings::setDelayedStopFrames(600);
  auto* holder = new QAInter::Object(&position_, 3, heap_);
  QAISound* keeps = holder->startSound(0x5, 0);
  QAISound* plain = holder->startSound(0x1, 0);
  ASSERT_NE(keeps, nullptr);
  ASSERT_NE(plain, nullptr);
  // Deleted by hand, so that both sounds can be examined after their holder is gone.
  delete holder;
  EXPECT_EQ(static_cast<TestEffect*>(plain)->stops, 1);
  EXPECT_EQ(static_cast<TestEffect*>(keeps)->stops, 0);
  ASSERT_NE(keeps->mPosition, nullptr);
  // A different address with the same x: the sound no longer depends on the caller's vector, which
  // may move or go away.
  EXPECT_NE(keeps->mPosition, &position_.x);
  EXPECT_FLOAT_EQ(keeps->mPosition[0], 100.0f);
  EXPECT_EQ(keeps->mHolderDriven, 0);
  ASSERT_NE(keeps->mHandleSlot, nullptr);
  // The slot that pointed to the sound went with the holder, so the sound must now report to
  // another one that points back to it; stopping it later clears that slot.
  EXPECT_EQ(*keeps->mHandleSlot, keeps);
}

}  // namespace
