// Environment sounds, cluster sounds and the repeat guards without audio
// output: the effect handle is the kit's own, stepped by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAI/QAIObject.h"
#include "Quarto/QAI/QAISe.h"
#include "TSSystem/ClusterSe.h"
#include "TSSystem/EnvSe.h"
#include "TSSystem/TSGame.h"
#include "sysCommonU/PanicCapture.h"

namespace {

// An environment sound whose sound is a handle the test holds.
struct HeldEnvSe : public TSSystem::EnvSeBase {
  HeldEnvSe() : EnvSeBase(16404, 0.8f) { se.resetParams(); }
  // The handle is a member and is gone before the base destructor runs, so the base's pointer to
  // it is cleared first.
  ~HeldEnvSe() override { mHandle = nullptr; }
  // Every start hands back the same handle, so volume moves set in one frame carry on in the next,
  // as they would for a sound that keeps playing.
  QAISound* startSound() override {
    ++starts;
    mHandle = &se;
    return mHandle;
  }
  // Channel 5 carries the fade that the modes drive; the sound's own volume sits apart on channel
  // 0.
  float level() { return se.move(QAISe::kVolume, 5).current; }
  QAISe se;
  int starts = 0;
};

TEST(EnvironmentSound, BaseLevelModeIsSilentAtZeroAndModeZeroFadesInOverTwentyFrames) {
  HeldEnvSe sound;
  sound.mActive = 1;
  sound.setMode(TSSystem::EnvSeBase::kBaseLevel);
  sound.mBaseLevel = 0.0f;
  sound.exec();
  EXPECT_EQ(sound.level(), 0.0f);
  // The channels combine to nothing although channel 0 still holds 0.8: a zero on channel 5 is
  // enough to silence the sound.
  EXPECT_EQ(sound.se.combine(QAISe::kVolume), 0.0f) << "silent";
  EXPECT_FLOAT_EQ(sound.se.move(QAISe::kVolume, 0).current, 0.8f) << "its own volume on channel 0";
  EXPECT_FLOAT_EQ(sound.se.move(QAISe::kFx, 0).current, 0.3f);

  sound.setMode(TSSystem::EnvSeBase::kOn);
  std::vector<float> levels;
  // Each pass asks for the fade and then advances it by one step of 1/21. levels[9] is taken after
  // the tenth step, 10/21; levels[18] is 19/21, and levels[20] is the first to reach 1.
  for (int frame = 0; frame < 22; ++frame) {
    sound.exec();
    sound.se.stepMoves();
    levels.push_back(sound.level());
  }
  EXPECT_LT(levels[18], 1.0f) << "still rising";
  EXPECT_NEAR(levels[9], 10.0f / 21.0f, 1e-4f);
  EXPECT_FLOAT_EQ(levels[20], 1.0f) << "there after twenty frames";
  EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
  // One start from the base-level exec above plus 22 from the loop.
  EXPECT_EQ(sound.starts, 23) << "the sound is asked for each active frame";

  sound.mActive = 0;
  // No stepMoves follows, so the zero has to be written directly and not as the target of a fade.
  sound.exec();
  EXPECT_EQ(sound.level(), 0.0f) << "inactive: silenced at once";
  // A blocked sound ignores modes other than on.
  sound.mBlocked = 1;
  sound.setMode(TSSystem::EnvSeBase::kFrozen);
  EXPECT_EQ(sound.mMode, TSSystem::EnvSeBase::kOn);
}

TEST(EnvironmentSound, TheResumeReservationTurnsEverySoundOnThirtyOneFramesLater) {
  TSSystem::EnvSeList list;
  auto* a = new HeldEnvSe();
  auto* b = new HeldEnvSe();
  list.append(a);
  list.append(b);
  list.activateAll();
  list.setAllMode(TSSystem::EnvSeBase::kBaseLevel);
  list.reservePauseOff();
  int onAt = -1;
  // Frames count from 1, so onAt is the number of exec calls needed. The limit of 40 ends the loop
  // if the reservation never fires, leaving onAt at -1.
  for (int frame = 1; frame <= 40 && onAt < 0; ++frame) {
    list.exec();
    if (a->mMode == TSSystem::EnvSeBase::kOn && b->mMode == TSSystem::EnvSeBase::kOn) onAt = frame;
  }
  EXPECT_EQ(onAt, 31);
  // The target is checked, not the current level, because nothing steps the handles' moves in this
  // test.
  EXPECT_FLOAT_EQ(a->se.move(QAISe::kVolume, 5).target, 1.0f) << "fading in";
  // By id: only the sounds whose id test gives the match change.
  b->mSoundId = 16405;
  // With true the sounds whose id equals 16405 are switched off, which spares a with its 16404.
  // With false, below, it is the sounds whose id differs, so a goes too.
  list.deactivateById(16405, true);
  EXPECT_EQ(a->mActive, 1);
  EXPECT_EQ(b->mActive, 0);
  list.deactivateById(16405, false);
  EXPECT_EQ(a->mActive, 0);
}

TEST(EnvironmentSound, AutoPanWandersAndTurnsAtTheEnds) {
  TSGame::EnvSe_AutoPan sound(16429, 1.0f, 0.9f, 0.1f, 0.25f, 0.25f);
  // The surround has to start downwards to cross its lower end in one step: 0.1 - 0.25 = -0.15.
  // The pan goes up, 0.9 + 0.25 = 1.15, and folds back to 2 - 1.15.
  sound.mSurroundRising = 0;
  sound.step();
  EXPECT_FLOAT_EQ(sound.mPan, 0.85f) << "1.15 turns back to 0.85";
  EXPECT_EQ(sound.mPanRising, 0);
  EXPECT_FLOAT_EQ(sound.mSurround, 0.15f) << "-0.15 turns back to 0.15";
  EXPECT_EQ(sound.mSurroundRising, 1);
}

TEST(RepeatGuard, GuardFourRefusesTheNextTwentyOneToFortyUpdates) {
  QAInter::resetRandom();
  TSGame::SeMgr manager;
  int fewest = 1000, most = 0;
  // Both extremes must turn up exactly. With twenty equally likely lengths, 200 trials miss a
  // given one about once in 28,000 runs.
  for (int trial = 0; trial < 200; ++trial) {
    ASSERT_TRUE(manager.mGuards[4].isFree());
    manager.startSystemWithGuard(4, 6144, 0);
    EXPECT_FALSE(manager.mGuards[4].isFree());
    // Counts the updates after which the guard is still closed; the one that frees it is left out,
    // so 21 refusals mean free on the 22nd.
    int refused = 0;
    for (;;) {
      manager.frameWork();
      if (manager.mGuards[4].isFree()) break;
      ++refused;
      ASSERT_LT(refused, 100);
    }
    fewest = std::min(fewest, refused);
    most = std::max(most, refused);
  }
  EXPECT_EQ(fewest, 21);
  EXPECT_EQ(most, 40);
}

TEST(RepeatGuard, MessageVariantsFollowTheirChances) {
  QAInter::resetRandom();
  TSGame::SeMgr manager;
  std::vector<int> seen(15, 0);
  // The index relies on the choice staying within the 15 ids from 6224 to 6238.
  for (int i = 0; i < 3000; ++i) ++seen[manager.chooseVariant(6224, 15, 0.0f) - 6224];
  EXPECT_EQ(seen[0], 0) << "a first-variant chance of 0 never picks it";
  // An even share would be 3000 / 14, about 214 each, so 100 leaves wide room for chance.
  for (int k = 1; k < 15; ++k) EXPECT_GT(seen[k], 100) << k;
  std::vector<int> uniform(10, 0);
  // A negative chance gives the first variant no special treatment: all ten share the draws, about
  // 300 each.
  for (int i = 0; i < 3000; ++i) ++uniform[manager.chooseVariant(6214, 10, -1.0f) - 6214];
  for (int k = 0; k < 10; ++k) EXPECT_GT(uniform[k], 200) << k;
  EXPECT_EQ(manager.chooseVariant(6239, 15, 1.0f), 6239u) << "a chance of 1 always picks the first";
}

// A holder whose starts hand out handles the test holds.
struct HeldHolder : public QAInter::ObjectBase {
  HeldHolder() : ObjectBase(nullptr, 0, nullptr) {}
  QAISound* startSound(std::uint32_t id, std::uint32_t) override {
    started.push_back(id);
    handles.emplace_back();
    return &handles.back();
  }
  std::vector<std::uint32_t> started;
  // A deque keeps earlier elements in place when it grows at the end, so handles already given out
  // stay valid; a vector could move them.
  std::deque<QAISe> handles;
};

struct OnePart : public TSSystem::ClusterSe::Factory {
  explicit OnePart(TSSystem::ClusterSe::PartRecord r) : Factory(1), record(r) {}
  void fillPart(int, TSSystem::ClusterSe::PartRecord& out) override { out = record; }
  TSSystem::ClusterSe::PartRecord record;
};

TEST(ClusterSound, APartFadesTowardsItsEndsAndIsSilentOutsideThem) {
  TSSystem::ClusterSe cluster;
  // The record reads upper 10, lower 1, full-from 6, full-to 3, then the sound id. Volume rises
  // from count 1 to 3 and falls from 6 to 10: count 2 gives (2 - 1) / (3 - 1) = 0.5, and count 8
  // gives (10 - 8) / (10 - 6) = 0.5. At 1 and 10 the part still starts, at volume 0.
  OnePart factory({10, 1, 6, 3, 12370});
  cluster.build(factory);
  struct Case {
    int count;
    bool plays;
    float volume;
  };
  const Case cases[] = {{0, false, 0.0f}, {1, true, 0.0f}, {2, true, 0.5f}, {3, true, 1.0f}, {5, true, 1.0f},
                        {6, true, 1.0f}, {8, true, 0.5f}, {10, true, 0.0f}, {11, false, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    HeldHolder holder;
    cluster.play(c.count, &holder);
    // Must be an ASSERT, since the checks below index the first start and its handle.
    ASSERT_EQ(holder.started.size(), c.plays ? 1u : 0u);
    if (c.plays) {
      EXPECT_EQ(holder.started[0], 12370u);
      EXPECT_FLOAT_EQ(holder.handles[0].move(QAISe::kVolume, 0).current, c.volume);
    }
  }
}

// A holder whose start hands back the sound already playing the id, as
// the kit does for an effect that is still sounding.
struct RunningHolder : public QAInter::ObjectBase {
  RunningHolder() : ObjectBase(nullptr, 0, nullptr) {}
  QAISound* startSound(std::uint32_t, std::uint32_t) override { return &running; }
  QAISe running;
};

TEST(ClusterSound, APartStillSoundingReturnsToFullVolumeInItsFullRange) {
  TSSystem::ClusterSe cluster;
  OnePart factory({10, 1, 6, 3, 12370});
  cluster.build(factory);
  RunningHolder holder;
  cluster.play(8, &holder);
  EXPECT_FLOAT_EQ(holder.running.move(QAISe::kVolume, 0).current, 0.5f);
  // Count 5 lies in the full range, where the volume must be written as 1 explicitly; the shared
  // handle would otherwise keep the 0.5 from count 8.
  cluster.play(5, &holder);
  EXPECT_FLOAT_EQ(holder.running.move(QAISe::kVolume, 0).current, 1.0f) << "not left at the faded volume";
  cluster.play(2, &holder);
  EXPECT_FLOAT_EQ(holder.running.move(QAISe::kVolume, 0).current, 0.5f);
}

TEST(ClusterSound, ABadPartRecordIsFatal) {
  // Together the rows demand lower <= full-to < full-from <= upper, with upper at least 1. The
  // last row has good ranges, so its id alone is what gets refused.
  const TSSystem::ClusterSe::PartRecord bad[] = {
      {0, 0, 0, 0, 1},      // upper below 1
      {10, 10, 6, 3, 1},    // lower not below upper
      {10, 1, 11, 3, 1},    // full-from above upper
      {10, 1, 6, 6, 1},     // full-to not below full-from
      {10, 4, 6, 3, 1},     // full-to below lower
      {10, 1, 6, 3, 0xFFFFFFFFu},
  };
  for (const auto& record : bad) {
    // A new capture for each record, so that one row's panic cannot count for the next.
    common_test::PanicCapture panics;
    TSSystem::ClusterSe cluster;
    OnePart factory(record);
    cluster.build(factory);
    EXPECT_EQ(panics.only(), "T2Assert");
  }
}

TEST(EnvironmentBuilder, AMapOf2500By1200GetsTwoSoundsAtTheCellCentres) {
  // Given with x and z swapped at the box's ends: the builder orders them.
  const float box[6] = {1500.0f, 0.0f, 1400.0f, -1000.0f, 50.0f, 200.0f};
  // Ordered, x runs from -1000 to 1500 and z from 200 to 1400. The 2500 by 1200 map holds two
  // whole cells of 1000 along x and one along z, and the cells are then stretched to fill it, 1250
  // by 1200.
  TSGame::Builder_EvnSe_Perspective builder(box);
  builder.mHeight = 30.0f;
  builder.appendId(16431);
  builder.appendId(16435);
  // A third id for two cells: ids are handed out in the order appended, and this one stays unused.
  builder.appendId(16437);
  TSSystem::EnvSeList list;
  builder.build(1.0f, &list);
  EXPECT_EQ(builder.mCountX, 2);
  EXPECT_EQ(builder.mCountZ, 1);
  ASSERT_EQ(list.count(), 2);
  auto* first = static_cast<TSGame::EnvSe_Perspective*>(list.first());
  auto* second = static_cast<TSGame::EnvSe_Perspective*>(first->mNext);
  EXPECT_EQ(first->mSoundId, 16431u);
  EXPECT_EQ(second->mSoundId, 16435u);
  // Half a cell in from the edge: -1000 + 625 = -375, and the next centre is 1250 further at 875.
  // The height comes from mHeight, not from the box.
  EXPECT_FLOAT_EQ(first->mPosition[0], -375.0f);
  EXPECT_FLOAT_EQ(second->mPosition[0], 875.0f);
  EXPECT_FLOAT_EQ(first->mPosition[1], 30.0f);
  EXPECT_FLOAT_EQ(first->mPosition[2], 800.0f);
  // A map under one cell gets nothing.
  const float small[6] = {0.0f, 0.0f, 0.0f, 999.0f, 0.0f, 5000.0f};
  TSGame::Builder_EvnSe_Perspective none(small);
  // An id is supplied, so the empty list comes from the 999 width giving no cell along x, however
  // long z is.
  none.appendId(1);
  TSSystem::EnvSeList empty;
  none.build(1.0f, &empty);
  EXPECT_EQ(empty.count(), 0);
}

}  // namespace
