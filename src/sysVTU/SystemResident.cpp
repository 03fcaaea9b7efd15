// The two resident loads of System: the sound system with the language,
// then the resident game data. Both run on the disc thread.
#include <cstdint>

#include "Game/MovieConfig.h"
#include "Game/PelletList.h"
#include "Game/GeneratorCache.h"
#include "Game/PlayData.h"
#include "Game/StageList.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "T2QME/messageMgr.h"
#include "TSM/SceneMgr.h"
#include "TSM/SeSound.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/SysFactory.h"
#include "TSSystem/SysIF.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/GameConfig.h"
#include "sysVTU/ResourceMgr.h"
#include "sysVTU/System.h"
#include "sysVTU/SystemHooks.h"

namespace {

// Loads what stays in memory for the run, in two steps queued for the disc thread. Both steps
// share mResidentRequest, so the sound load must be finished before the data load is requested;
// the data load also asserts that the global sound scene exists. Each load makes the system heap
// current for its allocations and restores the thread's own heap at the end.
constexpr const char* kResidentFile = "src\\sysVTU\\system";
constexpr std::uint32_t kAramSize = 0x900000;
constexpr std::uint32_t kSoundHeapSize = 0x151800;

}  // namespace

void System::requestResidentSound() {
  // The delegate runs after this method has returned, so it cannot live on the stack; it is placed
  // on the system heap whatever heap the caller has current.
  runOnDvdThread(&mResidentRequest,
                 new (mSystemHeap, 0) Delegate<System>(this, &System::loadResidentSound));
}

void System::requestResidentData() {
  runOnDvdThread(&mResidentRequest,
                 new (mSystemHeap, 0) Delegate<System>(this, &System::loadResidentData));
}

void System::loadResidentSound() {
  QKRHeap* entry = QKRHeap::getCurrentHeap();
  T2_ASSERT(kResidentFile, entry != nullptr && entry->getHeapType() == QKRHeap::kTypeExpandable);
  QKRHeap::makeCurrent(mSystemHeap);
  Game::GameConfig::mapLanguage("gameConfig.ini");
  createSoundSystem();
  QKRHeap::makeCurrent(entry);
}

void System::createSoundSystem() {
  QKRHeap* entry = QKRHeap::getCurrentHeap();
  T2_ASSERT(kResidentFile, entry != nullptr);
  if (entry == nullptr) return;
  // The audio description stays in memory for the run: the kit reads its
  // banks from it.
  std::uint32_t size = 0;
  void* resource =
      QKRDvdRipper::loadToMainRam("/AudioRes/TSound.aaf", nullptr, 0, 0, mSystemHeap, 1, 0, nullptr, &size);
  T2_ASSERT(kResidentFile, resource != nullptr);
  // The early returns come before this method first switches heaps, so they have nothing to
  // restore.
  if (resource == nullptr) return;
  TSM::Factory factory;
  factory.mHeap = mSystemHeap;
  factory.mAramSize = kAramSize;
  factory.mInitData = resource;
  factory.mInitSize = size;
  factory.mSoundHeapSize = kSoundHeapSize;
  factory.mSeMaker = &TSM::SeSound::make;
  factory.newSoundSystem();
  SystemHooks::get().trace("TSGame::SysFactory::newSoundSystem");

  auto* scenes = static_cast<TSGame::TufSceneMgr*>(TSSystem::SceneMgr::sInstance);
  // The maximum size asks for all the space the system heap can give; adjustSize later trims the
  // solid heap to what the scene used.
  QKRSolidHeap* resident = QKRSolidHeap::create(0xFFFFFFFFu, mSystemHeap, true);
  T2_ASSERT(kResidentFile, resident != nullptr);
  if (resident != nullptr && scenes != nullptr) {
    QKRHeap::makeCurrent(resident);
    scenes->newGlobalScene();
    // The load must be complete before adjustSize, because the trimmed heap has no room left for
    // later allocations.
    if (TSSystem::Scene* global = scenes->getGlobalScene()) global->loadAndWait();
    resident->adjustSize();
  }
  if (Resource::gResMgr2D != nullptr) Resource::gResMgr2D->mRemainingSize = Resource::gResMgr2D->mHeapSize;
  QKRHeap::makeCurrent(entry);
}

void System::loadSoundResident() {
  // The global sound scene was loaded with the sound system.
  T2_ASSERT(kResidentFile, TSSystem::SceneMgr::sInstance != nullptr &&
                               TSSystem::SceneMgr::sInstance->getGlobalScene() != nullptr);
}

void System::loadResidentData() {
  loadSoundResident();
  QKRHeap* entry = QKRHeap::getCurrentHeap();
  T2_ASSERT(kResidentFile, entry != nullptr && entry->getHeapType() == QKRHeap::kTypeExpandable);
  // The lists below are meant to outlive this load, so they are made with the system heap current.
  // The message manager is instead handed the thread's entry heap.
  QKRHeap::makeCurrent(mSystemHeap);
  SystemHooks& hooks = SystemHooks::get();
  T2QME::Mgr::create(entry);
  hooks.trace("T2QME::Mgr");
  Game::PelletList::globalInstance();
  hooks.trace("PelletList::Mgr");
  Game::stageList = new Game::StageList();
  Game::stageList->load();
  hooks.trace("StageList");
  // The generator cache goes with the play data (into its card body), one
  // record per course.
  Game::PlayData::create();
  hooks.trace("PlayData");
  Game::movieList = new Game::MovieList();
  Game::movieList->load();
  hooks.trace("MovieList");
  QKRHeap::makeCurrent(entry);
}
