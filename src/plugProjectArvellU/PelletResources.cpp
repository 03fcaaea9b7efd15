// The pellet kind managers' files: each config's archive, model,
// animation list and collision file, loaded for every config (carcasses,
// fruit) or for the configs a floor uses (numbers, treasures, items), and
// the models made from them, from a pool of models in heaps of their own
// or one by one.
#include "Game/PelletMgr.h"

#include <cstdio>
#include <cstring>

#include "Game/CollPart.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/GameConfig.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/ModelMgr.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

// The manager whose pool is making a model: the pool's callback has no
// context of its own. Game thread only.
BasePelletMgr* sPoolOwner = nullptr;

void preparePoolModel(SysShape::Model* model) {
  if (sPoolOwner != nullptr) sPoolOwner->onCreatePoolModel(model);
}

// A string key that names a file: set and not "null".
bool namesFile(const StringTagParm& parm) {
  return parm.mData != nullptr && parm.mData[0] != '\0' && std::strcmp(parm.mData, "null") != 0;
}

// Whether the list plays an animation file (read in place from the archive
// that held it).
bool playsFiles(const SysShape::AnimMgr* mgr) {
  for (SysShape::AnimInfo* info = mgr != nullptr ? mgr->getFirstInfo() : nullptr; info != nullptr;
       info = info->getNextInfo()) {
    if (info->mAnm != nullptr) return true;
  }
  return false;
}

// The folder and a name joined by one "/".
void joinPath(char* out, int capacity, const char* folder, const char* name) {
  const std::size_t length = std::strlen(folder);
  const bool slash = length > 0 && folder[length - 1] == '/';
  std::snprintf(out, static_cast<std::size_t>(capacity), slash ? "%s%s" : "%s/%s", folder, name);
}

// The file of that name in the mounted volumes, in mount order, with its
// size; null when none has it.
void* findMounted(const char* name, std::int32_t& size) {
  size = 0;
  for (QSUPtrLink* link = QKRFileLoader::getVolumeList().getFirst(); link != nullptr; link = link->getNext()) {
    auto* loader = static_cast<QKRFileLoader*>(link->getObject());
    if (void* data = loader->loadByName(0, name)) {
      size = loader->dataSize(data);
      return data;
    }
  }
  return nullptr;
}

// Models of code bit 1 draw with their materials in the second draw
// mode.
void setSecondDrawMode(Q3DModelData* data) {
  Q3DMaterialTable& materials = data->getMaterialTable();
  for (std::uint16_t i = 0; i < materials.getMaterialNum(); ++i) {
    Q3DMaterial* material = materials.getMaterialNodePointer(i);
    if (material != nullptr) material->mMode = (material->mMode & ~0xF000u) | 0x2000u;
  }
}

// The model of the config found in the mounted archives (the message
// names it when it is missing); a file that is not a model stops the game
// too. Null after a stop.
Q3DModelData* loadModel(const char* file, std::uint32_t flags, const char* missing, std::uint16_t code) {
  std::int32_t size = 0;
  void* image = findMounted(file, size);
  if (image == nullptr) {
    Sys::panic(BasePelletMgr::kFile, __LINE__, missing, file);
    return nullptr;
  }
  Q3DModelData* data = size > 0 ? Q3DModelLoader::loadModel(image, static_cast<std::uint32_t>(size), flags) : nullptr;
  if (data == nullptr) {
    Sys::panic(BasePelletMgr::kFile, __LINE__, "bpmgr: %s is not a model\n", file);
    return nullptr;
  }
  if ((code & 2) != 0) setSecondDrawMode(data);
  return data;
}

}  // namespace

void BasePelletMgr::makeFolder(int region, char* out, int capacity) {
  if (capacity <= 0) return;
  out[0] = '\0';
  if (GameConfig::parms.mPelletMultiLang() == 0) {
    std::snprintf(out, static_cast<std::size_t>(capacity), "user/Arvell/pellet/");
    return;
  }
  const char* folder = region == 0 ? "us"
                       : region == 5 ? "jpn"
                       : region == 1 || region == 2 || region == 4 || region == 6 ? "pal"
                                                                                  : nullptr;
  if (folder != nullptr) std::snprintf(out, static_cast<std::size_t>(capacity), "/user/Tresh/Pellet/%s/", folder);
}

std::uint32_t BasePelletMgr::viewportCount() {
  return sys != nullptr && sys->mCurrentGraphics != nullptr && sys->mCurrentGraphics->mViewportCount == 1 ? 1u : 2u;
}

Q3DModelData* BasePelletMgr::getModelData(int index) const {
  return index >= 0 && index < PelletConfigList::kMaxConfigs ? mModelData[index] : nullptr;
}

SysShape::AnimMgr* BasePelletMgr::getAnimMgr(int index) const {
  return index >= 0 && index < PelletConfigList::kMaxConfigs ? mAnimMgrs[index] : nullptr;
}

CollPartFactory* BasePelletMgr::getCollFactory(int index) const {
  return index >= 0 && index < PelletConfigList::kMaxConfigs ? mCollFactories[index] : nullptr;
}

void BasePelletMgr::resetMgrAndResources() {
  resetMgr();
  for (int i = 0; i < PelletConfigList::kMaxConfigs; ++i) {
    mModelData[i] = nullptr;
    mAnimMgrs[i] = nullptr;
    mCollFactories[i] = nullptr;
  }
  mModelMgr = nullptr;
  setAllUse(false);
}

void BasePelletMgr::loadResources() {
  PelletConfigList* list = getConfigList();
  if (list == nullptr) return;
  char folder[128];
  makeFolder(sys != nullptr ? sys->mRegion : 0, folder, sizeof folder);
  char path[256];
  for (int i = 0; i < mConfigCount; ++i) {
    PelletConfig* config = list->getConfig(i);
    config->mIndex = static_cast<std::int16_t>(i);
    PelletConfig::TParms& parms = config->mParms;
    if (namesFile(parms.mArchive)) {
      joinPath(path, sizeof path, folder, parms.mArchive.mData);
      QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 1);
    }
    if (namesFile(parms.mBmd)) {
      const std::uint32_t flags = (parms.mCode() & 2) != 0 ? 0x21020030u : 0x21020010u;
      mModelData[i] = loadModel(parms.mBmd.mData, flags, "meck ** %s : is not foun !\n", parms.mCode());
    }
    if (parms.mAnimMgr.mData != nullptr) {
      joinPath(path, sizeof path, folder, parms.mAnimMgr.mData);
      mAnimMgrs[i] = SysShape::AnimMgr::loadFromDisc(path, mModelData[i], nullptr);
    }
    if (parms.mCollTree.mData != nullptr) {
      joinPath(path, sizeof path, folder, parms.mCollTree.mData);
      mCollFactories[i] = CollPartFactory::load(path);
    }
  }
}

void BasePelletMgr::loadUsedResources(const char* textsName) {
  char folder[128];
  makeFolder(sys != nullptr ? sys->mRegion : 0, folder, sizeof folder);
  char path[256];
  PelletConfigList* list = getConfigList();
  // The texts archive is mounted once a used config reads a file from it.
  QKRArchive* texts = nullptr;
  bool animated = false;
  for (int i = 0; list != nullptr && i < mConfigCount; ++i) {
    if (mUsed[i] == 0) continue;
    PelletConfig* config = list->getConfig(i);
    if (texts == nullptr && (config->mParms.mAnimMgr.mData != nullptr || config->mParms.mCollTree.mData != nullptr)) {
      joinPath(path, sizeof path, folder, textsName);
      texts = QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 2);
      if (texts == nullptr) {
        Sys::panic(kFile, __LINE__, "%s: not found !\n", path);
        return;
      }
    }
    QKRArchive* archive = nullptr;
    if (namesFile(config->mParms.mArchive)) {
      joinPath(path, sizeof path, folder, config->mParms.mArchive.mData);
      archive = QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 1);
    }
    loadUsedConfig(i, archive, texts);
    if (config->mParms.mAnimMgr.mData != nullptr && playsFiles(mAnimMgrs[i])) animated = true;
  }
  // The animations play their files where the texts archive holds them: an
  // archive that gave one stays mounted and goes with its heap.
  if (texts != nullptr && !animated) texts->dismount();
}

void BasePelletMgr::loadUsedConfig(int index, QKRArchive* archive, QKRArchive* texts) {
  PelletConfig* config = getConfig(index);
  if (config == nullptr) return;
  config->mIndex = static_cast<std::int16_t>(index);
  PelletConfig::TParms& parms = config->mParms;
  if (namesFile(parms.mBmd)) {
    if (archive == nullptr) {
      Sys::panic(kFile, __LINE__, "archive not found\n");
      return;
    }
    std::uint32_t flags = 0x20020010u;
    if ((parms.mCode() & 2) != 0) flags += 0x20;
    if (config->mIndirectMode != 0) flags += 0x1000000;
    mModelData[index] = loadModel(parms.mBmd.mData, flags, "%s : is not foun !\n", parms.mCode());
  }
  const char* name = PelletConfig::valueOr(parms.mName, "");
  char file[256];
  if (parms.mAnimMgr.mData != nullptr && texts != nullptr) {
    std::snprintf(file, sizeof file, "%s/%s", name, parms.mAnimMgr.mData);
    // A list that did not load is tried once more.
    mAnimMgrs[index] = SysShape::AnimMgr::load(texts, file, mModelData[index], nullptr);
    if (mAnimMgrs[index] == nullptr) mAnimMgrs[index] = SysShape::AnimMgr::load(texts, file, mModelData[index], nullptr);
  }
  if (parms.mCollTree.mData != nullptr && texts != nullptr) {
    std::snprintf(file, sizeof file, "%s/%s", name, parms.mCollTree.mData);
    mCollFactories[index] = CollPartFactory::load(texts, file);
  }
}

void BasePelletMgr::createCollPartMgr(int count) {
  delete mCollPartMgr;
  mCollPartMgr = new CollPartMgr();
  if (mCollPartMgr != nullptr) mCollPartMgr->alloc(count);
}

void BasePelletMgr::resetCollParts() {
  if (mCollPartMgr != nullptr) mCollPartMgr->resetMgr();
}

void BasePelletMgr::forgetCollParts(Pellet& pellet) {
  if (pellet.mCollTree != nullptr) pellet.mCollTree->mPart = nullptr;
}

void BasePelletMgr::createModelMgr(int count, std::uint32_t modelFlags) {
  BasePelletMgr* previous = sPoolOwner;
  sPoolOwner = this;
  mModelMgr = new ModelMgr(mConfigCount, mModelData, count, modelFlags, viewportCount(), &preparePoolModel);
  sPoolOwner = previous;
}

SysShape::Model* BasePelletMgr::createModel(int configIndex, int objectIndex) {
  Q3DModelData* data = getModelData(configIndex);
  if (data == nullptr) {
    PelletConfig* config = getConfig(configIndex);
    if (config != nullptr && namesFile(config->mParms.mBmd)) {
      Sys::panic(kFile, __LINE__, "bpmgr:no modelData!%d\n", configIndex);
    }
    return nullptr;
  }
  if (mModelMgr != nullptr) {
    BasePelletMgr* previous = sPoolOwner;
    sPoolOwner = this;
    SysShape::Model* model = mModelMgr->createModel(configIndex, objectIndex);
    sPoolOwner = previous;
    return model;
  }
  return new SysShape::Model(data, 0, viewportCount());
}

}  // namespace Game
