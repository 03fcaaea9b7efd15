// The generators of a day or floor: the five standing generator managers,
// the course's generator files chosen by the day and the play data, the
// generator cache's restore around them and its save at the day's end.
#include "Game/BaseGameSection.h"

#include <cstdio>

#include "Game/GeneratorCache.h"
#include "Game/Generator.h"
#include "Game/BaseItem.h"
#include "Game/CameraMgr.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/NPlayerLink.h"
#include "Game/Navi.h"
#include "Game/PlayData.h"
#include "Game/StageList.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "qstl/dvd/dvd.h"
#include "qstl/game/nplayer.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

GeneratorMgr* defaultGenMgr = nullptr;
GeneratorMgr* initGenMgr = nullptr;
GeneratorMgr* limitGenMgr = nullptr;
GeneratorMgr* plantsGenMgr = nullptr;
GeneratorMgr* dayGenMgr = nullptr;

namespace {

constexpr const char* kFile = "baseGameSectionGen";

// The files read for one day, freed together once every manager has read.
class LoadedFiles {
 public:
  static constexpr int kCapacity = 64;
  ~LoadedFiles() { freeAll(); }
  // In reverse order of loading.
  void freeAll() {
    while (mCount > 0) QKRHeap::freeFromAnyHeap(mFiles[--mCount]);
  }
  // Reads the generator file into the manager; false when it is missing.
  bool read(const char* path, GeneratorMgr* mgr) {
    std::uint32_t size = 0;
    void* file = QKRDvdRipper::loadToMainRam(path, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
    if (file == nullptr) return false;
    {
      RamStream stream(file, static_cast<int>(size));
      stream.setTextMode();
      mgr->read(stream);
    }
    if (mCount < kCapacity) {
      mFiles[mCount++] = file;
    } else {
      QKRHeap::freeFromAnyHeap(file);
    }
    return true;
  }

 private:
  void* mFiles[kCapacity] = {};
  int mCount = 0;
};

bool onDisc(const char* path) { return qstl::dvd::path_to_entry(path) >= 0; }

GeneratorMgr* makeMgr(const char* name, bool limit) {
  auto* mgr = new GeneratorMgr();
  if (mgr == nullptr) return nullptr;
  mgr->setName(name);
  mgr->mIsLimit = limit ? 1 : 0;
  return mgr;
}

}  // namespace

void BaseGameSection::initGenerators() {
  if (generatorCache != nullptr) generatorCache->clearGenerators();
  GenObjectFactory::deleteInstance();
  // The first manager makes a new kind table.
  defaultGenMgr = makeMgr("Generator(Default)", false);
  initGenMgr = makeMgr("Generator(Init)", false);
  limitGenMgr = makeMgr("Generator(Limit)", true);
  plantsGenMgr = makeMgr("Generator(植物)", false);
  dayGenMgr = makeMgr("Generator(DAY)", false);
  for (GeneratorMgr* mgr : {defaultGenMgr, initGenMgr, limitGenMgr, plantsGenMgr, dayGenMgr}) {
    if (mgr == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
    addToDebugTree(mgr);
  }
  GenObjectFactory::registerStandardKinds();

  CourseInfo* course = mapMgr != nullptr ? mapMgr->mCourseInfo : nullptr;
  if (course != nullptr && course->mFolder != nullptr) readCourseGenerators(course);
  placeCaptains();
}

void BaseGameSection::readCourseGenerators(CourseInfo* course) {
  trace("generators course");
  const int index = static_cast<int>(course->mCourseIndex);
  if (generatorCache != nullptr) {
    generatorCache->restoreGenerators(index);
    generatorCache->registerUseRestored();
  }
  LoadedFiles files;
  char path[256];
  std::snprintf(path, sizeof path, "%s/defaultgen.txt", course->mFolder);
  if (files.read(path, defaultGenMgr)) defaultGenMgr->registerUse();
  std::snprintf(path, sizeof path, "/%s/plantsgen.txt", course->mFolder);
  if (onDisc(path) && files.read(path, plantsGenMgr)) plantsGenMgr->registerUse();
  const bool kept = playData != nullptr && index >= 0 && index < playData->getCourseCount();
  if (playData != nullptr && !(kept && playData->isCourseInitGen(index))) {
    if (kept) playData->setCourseInitGen(index);
    std::snprintf(path, sizeof path, "%s/initgen.txt", course->mFolder);
    if (files.read(path, initGenMgr)) initGenMgr->registerUse();
  }
  const int day = generatorDay();
  // The limited files of the day, each in a manager of its own under
  // "Generator(Limit)".
  auto readLimit = [&](LimitGen& entry, const char* folder, int expiry) {
    GeneratorMgr* mgr = makeMgr(entry.mFileName != nullptr ? entry.mFileName : "limit", true);
    if (mgr == nullptr) return;
    std::snprintf(path, sizeof path, "%s/%s/%s", course->mFolder, folder,
                  entry.mFileName != nullptr ? entry.mFileName : "");
    files.read(path, mgr);
    mgr->setDayLimit(expiry);
    mgr->registerUse();
    limitGenMgr->addMgr(mgr);
  };
  int entry = 0;
  for (CNode* node = course->mNonLoopList.getChild(); node != nullptr; node = node->getNext(), ++entry) {
    auto* limit = static_cast<LimitGen*>(node);
    if (!CourseInfo::nonLoopActive(*limit, day)) continue;
    if (playData != nullptr && playData->isLimitGenLoaded(false, index, entry)) continue;
    readLimit(*limit, "nonloop", limit->mExpiryDay);
    if (playData != nullptr) playData->setLimitGenLoaded(false, index, entry);
  }
  if (day > 29 && course->mLoopCount > 0) {
    entry = 0;
    for (CNode* node = course->mLoopList.getChild(); node != nullptr; node = node->getNext(), ++entry) {
      auto* limit = static_cast<LimitGen*>(node);
      if (!CourseInfo::loopActive(*limit, day)) continue;
      if (playData != nullptr && playData->isLimitGenLoaded(true, index, entry)) continue;
      readLimit(*limit, "loop", CourseInfo::loopExpiry(*limit, day));
      if (playData != nullptr) playData->setLimitGenLoaded(true, index, entry);
    }
  }
  std::snprintf(path, sizeof path, "%s/day/%d.txt", course->mFolder, day % 30);
  if (onDisc(path) && files.read(path, dayGenMgr)) dayGenMgr->registerUse();
  // Every config the files place is marked: the pellets' files load before
  // the first is born.
  setupPelletResources();
  // Every count is in: the enemies the files asked for get their heap.
  allocateEnemies();
  files.freeAll();
  // Generated in load order: the standing files, the limited ones, the day's.
  defaultGenMgr->generate();
  plantsGenMgr->generate();
  initGenMgr->generate();
  for (GeneratorMgr* mgr = limitGenMgr->mChildMgr; mgr != nullptr; mgr = mgr->mNextMgr) mgr->generate();
  dayGenMgr->generate();
  if (generatorCache != nullptr) {
    generatorCache->generateRestored();
    generatorCache->restoreCreatures(index);
    generatorCache->restoreTuffheads(index);
    generatorCache->freeCourse(index);
  }
}

// The nest of a colour (a stand-in until the nests' manager answers it).
static Onyon* findOnyonOf(int colour) {
  Onyon* found = nullptr;
  if (ItemOnyon::mgr != nullptr) {
    ItemOnyon::mgr->forEach([&](Onyon& onyon) {
      if (found == nullptr && onyon.mKind == Onyon::kOnyon && onyon.mColour == colour) found = &onyon;
    });
  }
  return found;
}

Vector3f captainStart(int index) {
  const bool versus = gameSystem != nullptr && gameSystem->isVersusMode();
  if (versus) {
    if (Onyon* onyon = findOnyonOf(index == 0 ? 1 : 0)) return onyon->getPosition();
  }
  Vector3f position(0.0f, 0.0f, 0.0f);
  // Without a map the start is the origin on flat ground.
  if (mapMgr == nullptr) {
    position.x = index == 0 ? -4.526f : 18.082f;
    position.z = index == 0 ? 7.453f : -11.482f;
    position.y = 8.5f;
    return position;
  }
  if (const Matrix34* start = mapMgr->getDemoMatrix()) {
    position = start->mtxMult(index == 0 ? Vector3f(-40.0f, 0.0f, 2.0f) : Vector3f(-60.0f, 0.0f, -10.0f));
    position.y = mapMgr->getHeight(position);
    return position;
  }
  mapMgr->getStartPosition(position, 0);
  position.x += index == 0 ? -4.526f : 18.082f;
  position.z += index == 0 ? 7.453f : -11.482f;
  position.y = mapMgr->getHeight(position) + 8.5f;
  return position;
}

void BaseGameSection::placeCaptains() {
  if (Game::placeCaptains(mPlayCameras, mControllers)) qstl::nplayer::spawn_captains();
}

bool teamNestPosition(int team, Vector3f& at) {
  if (team < 0 || team > 1) return false;
  Onyon* onyon = findOnyonOf(team == 0 ? 1 : 0);
  if (onyon == nullptr) return false;
  at = onyon->getPosition();
  return true;
}

bool placeCaptains(PlayCamera* const cameras[2], Controller* const pads[2]) {
  if (naviMgr == nullptr) return false;
  int existing = 0;
  for (int i = 0; i < 2; ++i) existing += naviMgr->getAt(i) != nullptr ? 1 : 0;
  if (existing == 2) {
    for (int i = 0; i < 2; ++i) {
      Navi* navi = naviMgr->getAt(i);
      navi->mCamera = cameras[i];
      navi->mController = pads[i];
    }
    return false;
  }
  if (existing == 1) {
    Sys::panic(kFile, __LINE__, "KESHIMASU!\n");
    return false;
  }
  const float angle = mapMgr != nullptr ? mapMgr->getStartAngle() : 0.0f;
  Navi* first = nullptr;
  for (int i = 0; i < 2; ++i) {
    Navi* navi = naviMgr->birth();
    if (navi == nullptr) return false;
    navi->init(nullptr);
    navi->setFaceDir(angle);
    navi->mCamera = cameras[i];
    navi->setPosition(captainStart(i), false);
    navi->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    navi->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    const bool dead = playData != nullptr && (playData->mNaviDownFlags >> i & 1u) != 0;
    if (dead) {
      navi->layDownDead();
      navi->mController = pads[i];
      if (i == 1) return false;
      continue;
    }
    // A stored life (a fresh play data holds none) replaces the full one.
    if (playData != nullptr && playData->mNaviLife[i] > 0.0f) navi->mLife = playData->mNaviLife[i];
    if (i == 0) first = navi;
    const bool twoPlayer =
        gameSystem != nullptr && (gameSystem->mMode == kModeVersus || gameSystem->mMode == kModeChallenge2P);
    // The whistle reaches a captain without a pad: the second one gets its
    // pad after it (the view mode then decides who keeps one).
    if (i == 1 && first != nullptr && first->isAlive() && !twoPlayer) {
      InteractFue fue(first, false, false);
      navi->stimulate(fue);
    }
    navi->mController = pads[i];
  }
  return true;
}

void BaseGameSection::saveGeneratorCache(CourseInfo* course) {
  if (course == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  if (generatorCache != nullptr) generatorCache->saveCourse(static_cast<int>(course->mCourseIndex));
}

}  // namespace Game
