// The sound system's start-up as the resident load runs it: its steps in
// order, the kit's parameters read back from the kit, the two archives and
// their mount modes, the fatal second singletons, and the sound step that
// does nothing until the build has finished.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAS/QASDriver.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "plugProjectFaldrinU/SoundFixture.h"
#include "qstl/runtime/game_loop_hooks.h"
#include "sysCommonU/SysPanic.h"

namespace {

using QAInter::AudioSettings;

struct Panic {
  std::string file;
  int line;
  std::string message;
};
std::vector<Panic>& caught() {
  static std::vector<Panic> list;
  return list;
}
void catchPanic(const char* file, int line, const char* message) { caught().push_back({file, line, message}); }

class SoundStartUp : public sound_test::SoundTest {};
class SoundStartUpAudio : public sound_test::SoundAudioTest {};

// The sound step asked for in every build step once the system exists:
// the kit frames it ran each time.
class SoundStartUpEarlySteps : public sound_test::SoundAudioTest {
 protected:
  void SetUp() override {
    early().clear();
    stepHook() = [](const char*) {
      auto* current = static_cast<TSSystem::SysIF*>(QAIBasic::getCurrent());
      if (current == nullptr) return;
      const std::uint32_t before = current->getFrameCount();
      current->mainLoop();
      early().push_back(current->getFrameCount() - before);
    };
    SoundAudioTest::SetUp();
    stepHook() = nullptr;
  }
  static std::vector<std::uint32_t>& early() {
    static std::vector<std::uint32_t> frames;
    return frames;
  }
};

TEST_F(SoundStartUp, TheBuildRunsItsStepsInOrderAndPublishesTheSystemLast) {
  ASSERT_EQ(panics_.only(), "");
  const std::vector<std::string> golden = {
      "prerequisites",    "kit parameters",    "sound heap",    "category manager", "kit heap",
      "setup record",     "effect maker",      "sound system",  "scene manager",    "category volumes",
      "conductor archive", "key archive",      "effect manager", "heap adjusted",   "published"};
  EXPECT_EQ(steps(), golden);
  // Ready only in the last step, where the system is published.
  std::vector<bool> ready(golden.size(), false);
  ready.back() = true;
  EXPECT_EQ(readyAt(), ready);
  ASSERT_NE(sound(), nullptr);
  EXPECT_TRUE(sound()->isReady());
  EXPECT_EQ(TSSystem::SysIF::getCurrent(), sound()) << "the kit's one audio system";
  EXPECT_NE(TSGame::SoundTable::CategoryMgr::sInstance, nullptr);
  EXPECT_NE(TSGame::SeMgr::sInstance, nullptr);
  EXPECT_NE(TSSystem::BankMgr::sInstance, nullptr);
  // The global scene: the effect sequence, then the jingle stream.
  TSSystem::Scene* global = scenes()->getGlobalScene();
  ASSERT_NE(global, nullptr);
  EXPECT_NE(dynamic_cast<TSM::Scene_Global*>(global), nullptr);
  EXPECT_EQ(scenes()->getDeepestScene(), global);
  ASSERT_EQ(global->mSeqMgr.getCount(), 2);
  EXPECT_EQ(global->mSeqMgr.getSeq(0)->getSeqType(), 5);
  EXPECT_STREQ(global->mSeqMgr.getSeq(0)->getName(), "se.bms");
  EXPECT_EQ(global->mSeqMgr.getSeq(0)->mInfo.volume(), 100) << "the volume from the sequence list";
  ASSERT_EQ(global->mSeqMgr.getSeq(1)->getSeqType(), 1);
  EXPECT_EQ(static_cast<TSSystem::StreamBgm*>(global->mSeqMgr.getSeq(1))->getStreamId(), 0xC0011011u);
}

TEST_F(SoundStartUpAudio, TheKitTakesTheSoundLayersParameters) {
  EXPECT_STREQ(AudioSettings::getSetupFileName(), "TSGame.aaf");
  EXPECT_STREQ(AudioSettings::getSequenceArchiveName(), "Seq.arc");
  EXPECT_EQ(AudioSettings::getListenerCount(), 2u);
  EXPECT_EQ(AudioSettings::getTrackPoolSize(), 231u);
  EXPECT_EQ(AudioSettings::getSequencePlayers(), 5u);
  EXPECT_EQ(AudioSettings::getSequenceHandles(), 10u) << "set after the players, which set twice their count";
  EXPECT_EQ(AudioSettings::getSpareCount(), 10u);
  EXPECT_EQ(AudioSettings::getAutoDataSlots(), 1u);
  EXPECT_EQ(AudioSettings::getAutoDataSlotSize(), 61440u);
  EXPECT_EQ(AudioSettings::getStayDataSlots(), 3u);
  EXPECT_EQ(AudioSettings::getStayDataSize(), 41727u);
  EXPECT_EQ(sound()->mSystemFlags & 0x10, 0x10);
  EXPECT_EQ(AudioSettings::getDefaultMoveFrames(), 5u) << "the glide of positioned effects";
  EXPECT_NEAR(QASDriver::getOutputVolumeF(), 0.9f, 1e-4f);
  EXPECT_NEAR(QASDriver::getDirectVolumeF(), 0.9f, 1e-4f);
  EXPECT_FLOAT_EQ(QASDriver::getMixerLevel(), 3.9f);
  EXPECT_FLOAT_EQ(AudioSettings::getFarVolume(), 0.0f);
  EXPECT_FLOAT_EQ(AudioSettings::getFullVolumeDistance(), 120.0f);
  // Only category 1 has sounds on the disc: its far distance is the largest.
  EXPECT_FLOAT_EQ(AudioSettings::getMaxDistance(), 2600.0f);
  ASSERT_NE(TSAutoBgm::ConductorArcMgr::sInstance, nullptr);
  ASSERT_NE(TSGame::KeyArcMgr::sInstance, nullptr);
  EXPECT_EQ(TSAutoBgm::ConductorArcMgr::sInstance->getArchive()->getMountMode(), QKRArchive::kMountDvd);
  EXPECT_EQ(TSGame::KeyArcMgr::sInstance->getArchive()->getMountMode(), QKRArchive::kMountMem);
  // The description's banks: one instrument bank playing from one wave
  // bank.
  EXPECT_EQ(TSSystem::BankMgr::sInstance->mInstCount, 1);
  EXPECT_EQ(TSSystem::BankMgr::sInstance->mWaveCount, 1);
  EXPECT_EQ(TSSystem::BankMgr::sInstance->mLoaded, 1);
}

TEST_F(SoundStartUp, ASecondSingletonOfEachKindStopsWithItsSourceAndLine) {
  caught().clear();
  const Sys::PanicHook previous = Sys::setPanicHook(&catchPanic);
  struct Case {
    const char* what;
    void (*make)();
  };
  const Case cases[] = {
      {"category manager", [] { new TSGame::SoundTable::CategoryMgr(); }},
      {"bank manager", [] { TSSystem::BankMgr::createInstance(); }},
      {"conductor archive manager", [] { new TSAutoBgm::ConductorArcMgr(); }},
      {"key archive manager", [] { new TSGame::KeyArcMgr(); }},
      {"sound system", [] {
         TSM::Factory factory;
         factory.mHeap = sys->mSystemHeap;
         factory.mAramSize = 0x900000;
         factory.mInitData = sys->mSystemHeap;
         factory.mSoundHeapSize = 0x1000;
         TSGame::SysFactory::sTrace = nullptr;
         factory.newSoundSystem();
       }},
      {"global scene", [] { static_cast<TSM::SceneMgr*>(TSSystem::SceneMgr::sInstance)->newGlobalScene(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    caught().clear();
    c.make();
    ASSERT_FALSE(caught().empty());
    const Panic& first = caught().front();
    EXPECT_TRUE(first.message == "T2Assert" || first.message.find("グローバルシーン") != std::string::npos)
        << first.message;
    EXPECT_FALSE(first.file.empty());
    EXPECT_GT(first.line, 0);
  }
  Sys::setPanicHook(previous);
}

TEST_F(SoundStartUpEarlySteps, TheSoundStepDoesNothingUntilTheSystemIsPublished) {
  ASSERT_EQ(panics_.only(), "");
  // From "sound system" to "published": the kit runs no frame before the
  // last step, where the system is ready.
  const std::vector<std::uint32_t> golden = {0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(early(), golden);
  const std::uint32_t before = sound()->getFrameCount();
  sound()->mainLoop();
  EXPECT_EQ(sound()->getFrameCount(), before + 1);
}

TEST_F(SoundStartUp, TheSoundStepWaitsForTheBuildAndThePortStepsAtMostThreeTimes) {
  // A sequence with a play reservation: each sound step counts it down.
  TSSystem::SeqBase* se = scenes()->getGlobalScene()->mSeqMgr.getSeq(0);
  se->mPlayReservation = 5;
  sound()->mainLoop();
  EXPECT_EQ(se->mPlayReservation, 4);
  System::installPortHooks();
  TSSystem::SysIF* built = sound();
  TSSystem::SysIF::sInstance = nullptr;  // the port skips a missing system
  qstl::frame::audio_step();
  EXPECT_EQ(se->mPlayReservation, 4);
  TSSystem::SysIF::sInstance = built;
  qstl::frame::audio_step();
  EXPECT_EQ(se->mPlayReservation, 3) << "one step per paced tick";
}

}  // namespace
