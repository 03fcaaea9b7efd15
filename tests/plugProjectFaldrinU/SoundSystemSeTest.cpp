// System sound effects and the option volumes with the kit running over
// its test device: a same-id start in one frame re-uses the playing
// effect, an id past its category's entries starts nothing, and the music
// volume reaches the sequences of the current scene. Without audio output
// nothing starts at all. Out of the port's mixer, the system-sound group
// holds the voices of category-1 effects only.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <set>

#include "Quarto/QAI/QAISeControl.h"
#include "Quarto/QAS/QASVoice.h"
#include "qstl/audio/dsp.h"
#include "qstl/audio/output.h"
#include "qstl/audio/voice.h"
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

// The port's mixer under the kit's effect sequence: the voices it groups
// as system sounds are those the effect control's walk finds, the notes of
// category-1 effects (a one-shot cue's note too, which sounds only after
// the cue has left its slot), and not a category-0 effect's note beside
// them.
class SoundSystemSeMix : public sound_test::SoundAudioTest {
 protected:
  void prepareDevice() override {
    dsp_ = std::make_unique<qstl::audio::Dsp>();
    dsp_->system_sounds = &QAInter::SeControl::collectSystemSoundVoices;
    qas_test::fake().dsp = dsp_.get();
  }
  void SetUp() override {
    SoundAudioTest::SetUp();
    sCurrent = this;
    TSSystem::SceneMgr::setFrameWait([] { sCurrent->pump_.frame(); });
    // As while a menu holds the game.
    qstl::audio::set_system_sound_mix(true, 1.0f);
  }
  void TearDown() override {
    qstl::audio::set_system_sound_mix(false, 1.0f);
    SoundAudioTest::TearDown();
    sCurrent = nullptr;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      pump_.frame();
      sound()->mainLoop();
    }
  }
  // The voices the kit's voice table has playing, and those the mixer's
  // last frame put in the system-sound group.
  static std::set<int> playing() {
    std::set<int> voices;
    const auto* blocks = reinterpret_cast<const qstl::audio::VoiceBlock*>(QASVoiceSlot::getBlocks());
    for (int v = 0; v < qstl::audio::kMaxVoices; ++v) {
      if (blocks[v].active != 0) voices.insert(v);
    }
    return voices;
  }
  std::set<int> grouped() const {
    std::set<int> voices;
    for (int v = 0; v < qstl::audio::kMaxVoices; ++v) {
      if (dsp_->system_sound_flag(v) != 0) voices.insert(v);
    }
    return voices;
  }

  std::unique_ptr<qstl::audio::Dsp> dsp_;
  qas_test::OutputPump pump_{59940};
  static inline SoundSystemSeMix* sCurrent = nullptr;
};

TEST_F(SoundSystemSeMix, TheSystemSoundGroupHoldsTheNotesOfCategoryOneEffectsOnly) {
  frames(5);
  ASSERT_EQ(playing(), std::set<int>{}) << "nothing sounds before the effects";
  QAISound* cue = TSSystem::playSystemSe(0x1001);
  ASSERT_NE(cue, nullptr);
  frames(4);
  const std::set<int> cueVoices = playing();
  ASSERT_FALSE(cueVoices.empty()) << "the cue's note sounds";
  EXPECT_EQ(QAInter::SeControl::getCurrent()->getVoice(1, 0), nullptr) << "a one-shot cue has left its slot";
  const std::uint64_t walked = QAInter::SeControl::collectSystemSoundVoices();
  EXPECT_EQ(static_cast<std::size_t>(std::popcount(walked)), cueVoices.size());
  for (int v : cueVoices) EXPECT_NE(walked & (1ull << v), 0u) << v;
  EXPECT_EQ(grouped(), cueVoices);

  // A category-0 effect beside it: its note plays outside the group.
  QAISound* tone = nullptr;
  sound()->startSound(0x407, &tone, nullptr, 0, 4);
  ASSERT_NE(tone, nullptr);
  frames(4);
  std::set<int> toneVoices = playing();
  for (int v : cueVoices) toneVoices.erase(v);
  ASSERT_FALSE(toneVoices.empty()) << "the tone's note sounds";
  EXPECT_EQ(grouped(), cueVoices);
  tone->stop(0);
  cue->stop(0);
  frames(25);
  EXPECT_EQ(grouped(), std::set<int>{}) << "both released";
}

}  // namespace
