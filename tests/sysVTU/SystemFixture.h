// File: tests/sysVTU/SystemFixture.h
//
// A System built on the headless kit harness (no kit start-up, no display):
// a root heap over the test arena, the real managers in their order, and
// the section loop's frame helpers replaced by a trace. Game statics are put
// back before and after each test.
#pragma once

#include <string>
#include <vector>

#include "Game/GeneratorCache.h"
#include "Game/MovieConfig.h"
#include "Game/PelletList.h"
#include "Game/PlayData.h"
#include "Game/StageList.h"
#include "Quarto/harness/KitHarness.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "qstl/game_hooks.h"
#include "qstl/os/rng.h"
#include "sysCommonU/PanicCapture.h"
#include "sysVTU/AramMgr.h"
#include "sysVTU/GameFlow.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/MemoryCardMgr.h"
#include "sysVTU/ResourceMgr.h"
#include "sysVTU/ResetManager.h"
#include "sysVTU/SectionHooks.h"
#include "sysVTU/System.h"
#include "sysVTU/SystemHooks.h"
#include "T2QME/messageMgr.h"
#include "TSSystem/SysIF.h"
#include "plugProjectFaldrinU/SoundLayerReset.h"

namespace system_test {

class SystemTest : public kit_test::KitTest {
 protected:
  SystemTest() : KitTest(24u << 20) {}
  static constexpr std::uint32_t kTestSeed = 20270103;
  void SetUp() override;
  void TearDown() override;


 public:
  // The lines the traced frame helpers and test sections wrote.
  static std::vector<std::string>& trace();
  static std::string joined();

 protected:
  System* system_ = nullptr;
  common_test::PanicCapture panics_;
};

inline std::vector<std::string>& SystemTest::trace() {
  static std::vector<std::string> lines;
  return lines;
}

inline std::string SystemTest::joined() {
  std::string text;
  for (const std::string& line : trace()) text += line + "\n";
  return text;
}

inline void SystemTest::SetUp() {
  KitTest::SetUp();
  trace().clear();
  // The game's unit tests run the sound layer without audio output (no
  // device, no kit threads); the sound tests start the kit themselves.
  sound_test::resetSoundLayer();
  QAIBasic::setAudioSwitch([] { return false; });
  qstl::game_hooks::reset_for_test();
  SystemHooks::restoreDefaults();
  SectionHooks::restoreDefaults();
  ResetManager::installDefaultHooks();
  SystemHooks::get().trace = [](const char* step) { trace().emplace_back(step); };
  // No card files for System's own tests: the card interface starts empty
  // and slot A stays empty.
  MemoryCardInterface::restoreDefaults();
  MemoryCardInterface::get().init = [](const char*, const char*) {};
  MemoryCardInterface::get().probe = [](std::int32_t) { return 0; };
  QKRHeap::makeCurrent(kit().createRoot());
  system_ = new System();
  // System seeds the game's stream from the clock, as a player's boot does;
  // a test's run starts from one fixed stream instead, so that a generated
  // floor is the same floor in every run and every process.
  qstl::rng::srand(kTestSeed);
  SectionHooks& hooks = SectionHooks::get();
  hooks.beginFrame = [] { trace().emplace_back("beginFrame"); };
  hooks.beginRender = [] { trace().emplace_back("beginRender"); };
  hooks.endRender = [] { trace().emplace_back("endRender"); };
  hooks.endFrame = [] { trace().emplace_back("endFrame"); };
  hooks.waitFrames = [](int) { trace().emplace_back("waitFrames"); };
  hooks.stopScene = [](int frames) { trace().push_back("stopScene " + std::to_string(frames)); };
}

// What the resident loads made (they outlive a run): put away after a test
// that booted.
inline void deleteResidentData() {
  delete Game::movieList;
  Game::movieList = nullptr;
  delete Game::playData;
  Game::playData = nullptr;
  delete Game::generatorCache;
  Game::generatorCache = nullptr;
  delete Game::stageList;
  Game::stageList = nullptr;
  delete Game::PelletList::Mgr::sInstance;
  if (T2QME::Mgr::sInstance != nullptr) QKRDelete(T2QME::Mgr::sInstance);
  sound_test::resetSoundLayer();
}

inline void SystemTest::TearDown() {
  deleteResidentData();
  SystemHooks::restoreDefaults();
  SectionHooks::restoreDefaults();
  ResetManager::installDefaultHooks();
  MemoryCardInterface::restoreDefaults();
  qstl::game_hooks::reset_for_test();
  sys = nullptr;
  system_ = nullptr;
  ARAM::gAramMgr = nullptr;
  Tufflet2ARAM::gMgr = nullptr;
  Resource::gResMgr2D = nullptr;
  LoadResource::gLoadResourceMgr = nullptr;
  GameFlow::mActiveSectionFlag = SectionFlag::kBoot;
  System::sRenderMode = 0;
  KitTest::TearDown();
}

}  // namespace system_test
