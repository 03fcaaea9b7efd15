// Wave loading with the kit's task thread: a scene loads its wave scenes
// (groups of wave bank 0) and the load wait returns once every completion
// has come; a group the kit refuses leaves the count as it was; deleting
// the scene erases what it loaded. The description's banks are registered
// and linked; instrument slots above the listed banks stay empty.
#include <gtest/gtest.h>

#include "Quarto/QAS/QASBank.h"
#include "Quarto/QAS/QASWaveBank.h"
#include "TSSystem/BankMgr.h"
#include "plugProjectFaldrinU/SoundFixture.h"

namespace {

class SoundWave : public sound_test::SoundAudioTest {
 protected:
  static std::int32_t groupState(std::uint32_t group) {
    QASWaveArc* arc = QASBankRegistry::getWaveArc(0, group);
    return arc != nullptr ? arc->getLoadState() : -1;
  }
};

TEST_F(SoundWave, TheBanksAreRegisteredAndTheGlobalScenesWavesLoaded) {
  EXPECT_NE(QASBankRegistry::getBank(0), nullptr);
  for (std::uint32_t slot = 1; slot < 256; ++slot) {
    ASSERT_EQ(QASBankRegistry::getBank(slot), nullptr) << slot;
  }
  EXPECT_NE(QASBankRegistry::getWaveBank(0), nullptr);
  EXPECT_EQ(QASBankRegistry::getWaveBank(1), nullptr);
  TSSystem::WaveLoader* loader = scenes()->getGlobalScene()->getWaveLoader();
  ASSERT_NE(loader, nullptr);
  EXPECT_EQ(loader->mNumbers[0], 0);
  EXPECT_EQ(loader->mScene.mAreas[0].mState, TSSystem::WaveScene::WaveArea::kLoaded);
  EXPECT_EQ(loader->mScene.mAreas[1].mState, TSSystem::WaveScene::WaveArea::kEmpty);
  EXPECT_EQ(groupState(0), 2);
}

TEST_F(SoundWave, OneOrTwoWaveScenesLoadAndTheWaitEndsAfterBoth) {
  struct Case {
    std::uint8_t second;
    std::int32_t secondState;
  };
  for (const Case c : {Case{255, TSSystem::WaveScene::WaveArea::kEmpty},
                       Case{2, TSSystem::WaveScene::WaveArea::kLoaded},
                       Case{0, TSSystem::WaveScene::WaveArea::kEmpty}}) {  // held by the global scene
    SCOPED_TRACE(int(c.second));
    auto* scene = new TSSystem::Scene(1);
    scene->getWaveLoader()->mNumbers[1] = c.second;
    scenes()->getGlobalScene()->setChild(scene);
    // The wait returns with every completion in: each area's state is
    // written by its completion on the task thread.
    ASSERT_TRUE(scene->loadAndWait());
    TSSystem::WaveScene& waves = scene->getWaveLoader()->mScene;
    EXPECT_EQ(waves.mAreas[0].mState, TSSystem::WaveScene::WaveArea::kLoaded);
    EXPECT_EQ(waves.mAreas[0].mGroup, 1);
    EXPECT_EQ(waves.mAreas[1].mState, c.secondState);
    EXPECT_EQ(groupState(1), 2);
    if (c.second == 2) {
      EXPECT_EQ(groupState(2), 2);
    }
    scenes()->deleteCurrentScene();
    EXPECT_EQ(groupState(1), 0) << "deleting the scene erases its waves";
    EXPECT_EQ(groupState(2), 0);
    EXPECT_EQ(groupState(0), 2) << "the global scene's stay";
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SoundWave, ALoadIntoAFullAreaErasesItsGroupFirst) {
  TSSystem::LoadStatus status;
  TSSystem::WaveScene::WaveArea area;
  ASSERT_TRUE(area.load(0, 1, &status));
  qas_test::waitForDiscTasks();
  EXPECT_EQ(status.pending(), 0);
  EXPECT_EQ(groupState(1), 2);
  ASSERT_TRUE(area.load(0, 2, &status));
  EXPECT_EQ(groupState(1), 0) << "the group it held is erased first";
  qas_test::waitForDiscTasks();
  EXPECT_EQ(area.mGroup, 2);
  area.erase();
  EXPECT_EQ(groupState(2), 0);
  EXPECT_FALSE(area.load(0, 9, &status)) << "no such group";
  EXPECT_EQ(status.pending(), 0);
}

}  // namespace
