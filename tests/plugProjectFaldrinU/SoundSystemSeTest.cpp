// System sound effects and the option volumes with the kit running over
// its test device: a same-id start in one frame re-uses the playing
// effect, an id past its category's entries starts nothing, and the music
// volume reaches the sequences of the current scene. Without audio output
// nothing starts at all.
#include <gtest/gtest.h>

#include "Quarto/QAI/QAISeControl.h"
#include "plugProjectFaldrinU/SoundFixture.h"

namespace {

class SoundSystemSe : public sound_test::SoundTest {};
class SoundSystemSeAudio : public sound_test::SoundAudioTest {};

TEST_F(SoundSystemSe, WithoutAudioNothingStarts) {
  EXPECT_EQ(TSSystem::playSystemSe(0x1001), nullptr);
  EXPECT_EQ(sound()->getSeControl(), nullptr) << "no effect control without audio output";
  QAISound* kept = reinterpret_cast<QAISound*>(std::uintptr_t{8});
  sound()->startSound(0x1001, &kept, nullptr, 0, 4);
  EXPECT_EQ(kept, nullptr) << "the slot is cleared";
  TSSystem::SysIF::sInstance = nullptr;
  EXPECT_EQ(TSSystem::playSystemSe(0x1001), nullptr) << "nor before the sound system exists";
}

TEST_F(SoundSystemSeAudio, ASameIdInOneFrameReusesThePlayingEffect) {
  QAInter::SeControl* effects = sound()->getSeControl();
  ASSERT_NE(effects, nullptr);
  QAISound* first = TSSystem::playSystemSe(0x1001);
  ASSERT_NE(first, nullptr);
  QAISound* second = TSSystem::playSystemSe(0x1001);
  EXPECT_EQ(second, first);
  EXPECT_EQ(effects->getUsedCount(1), 1u) << "one voice";
  EXPECT_EQ(first->mHandleSlot, nullptr) << "nobody holds it";
  EXPECT_NE(TSSystem::playSystemSe(0x1002), nullptr);
  EXPECT_EQ(effects->getUsedCount(1), 2u);
  EXPECT_EQ(TSSystem::playSystemSe(0x1010), nullptr) << "entry 16 of a category of 16";
  EXPECT_EQ(TSSystem::playSystemSe(0x2000), nullptr) << "a category without entries";
  EXPECT_EQ(effects->getUsedCount(1), 2u);
}

TEST_F(SoundSystemSeAudio, TheMusicVolumeReachesTheCurrentScenesSequences) {
  TSGame::SceneInfo info;
  info.mKind = 11;
  TSSystem::Scene* scene = scenes()->newScene(info);
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(scene->loadAndWait());
  scene->startMainSeq();
  TSSystem::SeqBase* music = scene->mSeqMgr.getFirstSeq();
  auto* handle = static_cast<QAISequence*>(music->getSound());
  ASSERT_NE(handle, nullptr) << "the world map's music started";
  EXPECT_EQ(handle->volumeMove(8).target, 1.0f);
  sound()->setBgmVolume(0.5f);
  EXPECT_FLOAT_EQ(handle->volumeMove(8).target, 0.5f);
  EXPECT_GT(handle->volumeMove(8).stepsLeft, 0) << "over 3 frames";
  // The effect sequence keeps the effect volume.
  sound()->setSeVolume(0.25f);
  EXPECT_FLOAT_EQ(sound()->getSeVolume(), 0.25f);
}

}  // namespace
