// File: tests/plugProjectFaldrinU/SoundFixture.h
//
// The game's system with its sound layer built as the resident load builds
// it, from the synthetic boot disc, without audio output: the kit's
// parameters, singletons, archives and the global scene are real; the
// scene's frame wait is counted (after the audio task thread has run what
// was posted) instead of waiting for a retrace. The audio variant starts
// the kit with its real task and audio threads over the kit's test device.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAS/QASDriver.h"
#include "Quarto/QAS/QASTestEngine.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "TSM/BossBgmFader.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/SysFactory.h"
#include "TSSystem/SysIF.h"
#include "support/game_boot_files.h"
#include "support/sound_disc.h"
#include "sysVTU/System.h"
#include "sysVTU/SystemFixture.h"

namespace sound_test {

class SoundTest : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    steps().clear();
    waits() = 0;
    readyAt().clear();
    TSGame::SysFactory::sTrace = [](const char* step) {
      steps().emplace_back(step);
      auto* current = static_cast<TSSystem::SysIF*>(QAIBasic::getCurrent());
      readyAt().push_back(steps().size() > 7 && current != nullptr && current->isReady());
      if (stepHook()) stepHook()(step);
    };
    if (audioOn()) {
      qas_test::fake() = qas_test::FakeDevice{};
      prepareDevice();
      QASDriver::setDevice(qas_test::fakeDevice());
      QAIBasic::setAudioSwitch([] { return true; });
    }
    TSSystem::SceneMgr::setFrameWait([] {
      if (QASDiscTask::getThread() != nullptr) qas_test::waitForDiscTasks();
      ++waits();
    });
    kit().insertDisc(discFiles());
    QKRHeap::makeCurrent(sys->mSystemHeap);
    sys->createSoundSystem();
    section_ = QKRExpHeap::create(0x200000, QKRHeap::getRootHeap(), true);
    QKRHeap::makeCurrent(section_);
    ensureFader();
  }
  void TearDown() override {
    if (scenes() != nullptr && scenes()->getGlobalScene() != nullptr) scenes()->deleteCurrentScene();
    QKRHeap::makeCurrent(QKRHeap::getRootHeap());
    SystemTest::TearDown();
    if (audioOn()) {
      QASDriver::setDevice(QASDriver::portDevice());
      qas_test::fake() = qas_test::FakeDevice{};
    }
  }
  virtual bool audioOn() const { return false; }
  // The disc: the boot files with the cave scenes' conductor lists.
  virtual std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles() {
    auto files = test_support::game_boot_files_with(test_support::sound_scene_files());
    return files;
  }
  // The boss-music fader a game section makes before its sound scene (an
  // in-game scene deletes it with itself).
  static void ensureFader() {
    if (TSM::BossBgmFader::Mgr::sInstance == nullptr) new TSM::BossBgmFader::Mgr();
  }
  // Before the kit starts: what the test device is to render with.
  virtual void prepareDevice() {}

  static std::vector<std::string>& steps() {
    static std::vector<std::string> list;
    return list;
  }
  // Per step: whether the sound system (once made) was ready.
  static std::vector<bool>& readyAt() {
    static std::vector<bool> list;
    return list;
  }
  // Run after each build step's trace (set it before SetUp).
  static std::function<void(const char*)>& stepHook() {
    static std::function<void(const char*)> hook;
    return hook;
  }
  static int& waits() {
    static int n = 0;
    return n;
  }
  static TSM::SceneMgr* scenes() { return static_cast<TSM::SceneMgr*>(TSSystem::SceneMgr::sInstance); }
  static TSSystem::SysIF* sound() { return TSSystem::SysIF::sInstance; }

  QKRExpHeap* section_ = nullptr;
};

class SoundAudioTest : public SoundTest {
 protected:
  bool audioOn() const override { return true; }
};

}  // namespace sound_test
