// The two resident loads of System: the sound system with the language,
// then the resident game data. Both run on the disc thread.
#include <cstdint>

#include "Game/MovieConfig.h"
#include "Game/PelletList.h"
#include "Game/PlayData.h"
#include "Game/StageList.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRFileCache.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "T2QME/messageMgr.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/SysFactory.h"
#include "TSSystem/SysIF.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/GameConfig.h"
#include "sysVTU/ResourceMgr.h"
#include "sysVTU/System.h"
#include "sysVTU/SystemHooks.h"

namespace {

constexpr const char* kResidentFile = "src\\sysVTU\\system";
constexpr std::uint32_t kSoundHeapSize = 0x900000;

}  // namespace

namespace TSM {

// The game's sound-system factory: its scene manager is the game's.
class Factory : public TSGame::SysFactory {
 public:
  using TSGame::SysFactory::SysFactory;
  ~Factory() override;
  SceneMgr* newSceneMgr() override { return new (mHeap, 0) SceneMgr(); }
};

Factory::~Factory() = default;

}  // namespace TSM

void System::requestResidentSound() {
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
  T2_ASSERT(kResidentFile, Resource::gResMgr2D != nullptr);
  if (entry == nullptr || Resource::gResMgr2D == nullptr) return;

  QKRExpHeap* scratch = QKRExpHeap::create(0xFFFFFFFFu, Resource::gResMgr2D->mHeap, true);
  T2_ASSERT(kResidentFile, scratch != nullptr);
  if (scratch == nullptr) return;
  QKRHeap::makeCurrent(scratch);
  QKRFileCache* audio = QKRFileCache::mount("/AudioRes", scratch, nullptr);
  void* resource = audio != nullptr ? audio->loadByName(0, "TSound.aaf") : nullptr;
  T2_ASSERT(kResidentFile, resource != nullptr);
  if (resource != nullptr) {
    TSM::Factory factory(entry, kSoundHeapSize, resource);
    TSGame::buildSoundSystem(factory);

    QKRSolidHeap* resident = QKRSolidHeap::create(0xFFFFFFFFu, mSystemHeap, true);
    T2_ASSERT(kResidentFile, resident != nullptr);
    if (resident != nullptr) {
      QKRHeap::makeCurrent(resident);
      if (TSSystem::SysIF::sInstance != nullptr) TSSystem::SysIF::sInstance->loadResident();
      resident->adjustSize();
    }
  }
  QKRHeap::makeCurrent(mSystemHeap);
  scratch->destroy();
  Resource::gResMgr2D->mRemainingSize = Resource::gResMgr2D->mHeapSize;
  QKRHeap::makeCurrent(entry);
}

void System::loadSoundResident() {
  QKRHeap* entry = QKRHeap::getCurrentHeap();
  QKRSolidHeap* resident = QKRSolidHeap::create(0xFFFFFFFFu, entry, true);
  T2_ASSERT(kResidentFile, resident != nullptr);
  if (resident == nullptr) return;
  QKRHeap::makeCurrent(resident);
  TSSystem::SysIF* sound = TSSystem::SysIF::sInstance;
  T2_ASSERT(kResidentFile, sound != nullptr && sound->getSceneMgr() != nullptr);
  if (sound != nullptr && sound->getSceneMgr() != nullptr) sound->getSceneMgr()->loadResident();
  resident->adjustSize();
  QKRHeap::makeCurrent(entry);
}

void System::loadResidentData() {
  loadSoundResident();
  QKRHeap* entry = QKRHeap::getCurrentHeap();
  T2_ASSERT(kResidentFile, entry != nullptr && entry->getHeapType() == QKRHeap::kTypeExpandable);
  QKRHeap::makeCurrent(mSystemHeap);
  SystemHooks& hooks = SystemHooks::get();
  T2QME::Mgr::create(entry);
  hooks.trace("T2QME::Mgr");
  Game::PelletList::globalInstance();
  hooks.trace("PelletList::Mgr");
  Game::stageList = new Game::StageList();
  Game::stageList->load();
  hooks.trace("StageList");
  Game::playData = new Game::PlayData();
  hooks.trace("PlayData");
  Game::movieList = new Game::MovieList();
  Game::movieList->load();
  hooks.trace("MovieList");
  QKRHeap::makeCurrent(entry);
}
