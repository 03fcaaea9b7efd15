// The pellet configuration lists and their manager.
#include "Game/PelletList.h"

#include <cstring>

#include "Game/Pellet.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace {

constexpr const char* kListFile = "src/plugProjectArvellU/gamePelletList";
constexpr const char* kConfigFile = "src/plugProjectArvellU/pelletConfig";

}  // namespace

namespace Game {

PelletConfig::TParms::TParms()
    : TagParameters("PelletConfig"),
      mName(this, "name"),
      mArchive(this, "archive"),
      mBmd(this, "bmd"),
      mDictionary(this, "dictionary", 0),
      mMoney(this, "money", 0),
      mMin(this, "min", 0),
      mUnique(this, "unique"),
      mHeight(this, "height", 10.0f),
      mTuffCountMin(this, "tuffcountmin", 0),
      mTuffCountMax(this, "tuffcountmax", 0) {}

PelletConfig::~PelletConfig() = default;

PelletConfigList::~PelletConfigList() { delete[] mConfigs; }

void PelletConfigList::read(Stream& stream) {
  const int count = stream.readInt();
  delete[] mConfigs;
  mConfigs = nullptr;
  mCount = 0;
  if (count <= 0) return;
  // Every block takes at least its "end" token: a count beyond the bytes
  // left is a damaged list.
  const int remaining = stream.getRemaining();
  if (remaining >= 0 && count > remaining) {
    Sys::panic(kConfigFile, __LINE__, "T2Assert");
    return;
  }
  mConfigs = new PelletConfig[count];
  if (mConfigs == nullptr) return;
  mCount = count;
  for (int i = 0; i < count; ++i) {
    mConfigs[i].mParms.read(stream);
    mConfigs[i].mIndex = static_cast<std::int16_t>(i);
  }
}

PelletConfig* PelletConfigList::getPelletConfig(const char* name) {
  const std::size_t length = std::strlen(name);
  for (int i = 0; i < mCount; ++i) {
    const char* own = mConfigs[i].mParms.mName.mData;
    if (own != nullptr && std::strncmp(own, name, length) == 0) return &mConfigs[i];
  }
  return nullptr;
}

PelletConfig* PelletConfigList::getConfig(int index) {
  return index >= 0 && index < mCount ? &mConfigs[index] : nullptr;
}

namespace PelletList {

const char* const Mgr::kConfigFiles[kKindCount] = {"numberpellet_config.txt", "carcass_config.txt",
                                                   "fruit_config.txt", "otakara_config.txt",
                                                   "item_config.txt"};

Mgr* Mgr::sInstance = nullptr;

Mgr::Mgr() {
  sInstance = this;
  load();
}

Mgr::~Mgr() {
  if (sInstance != this) return;
  sInstance = nullptr;
  // The registered names are the configs' own.
  clear();
}

void Mgr::load() {
  QKRArchive* archive = QKRArchive::mount(kArchivePath, QKRArchive::kMountMem, nullptr, 2);
  if (archive == nullptr) {
    Sys::panic(kListFile, __LINE__, "no pelletlist.szs\n");
    return;
  }
  for (int kind = 0; kind < kKindCount; ++kind) {
    void* file = archive->loadByName(0, kConfigFiles[kind]);
    if (file == nullptr) {
      Sys::panic(kListFile, __LINE__, "no config file [%s]\n", kConfigFiles[kind]);
      break;
    }
    RamStream stream(file, archive->dataSize(file));
    stream.setTextMode();
    mLists[kind].read(stream);
    for (int i = 0; i < mLists[kind].mCount; ++i) {
      if (const char* name = mLists[kind].mConfigs[i].mParms.mName.mData) add(kind, name);
    }
  }
  archive->dismount();
}

Mgr* globalInstance() {
  if (Mgr::sInstance == nullptr) new Mgr();
  return Mgr::sInstance;
}

PelletConfigList* getConfigList(int kind) {
  if (kind < 0 || kind >= kKindCount || Mgr::sInstance == nullptr) {
    Sys::panic(kListFile, __LINE__, "T2Assert");
    return nullptr;
  }
  return &Mgr::sInstance->mLists[kind];
}

int getConfigCount(int kind) {
  PelletConfigList* list = getConfigList(kind);
  return list != nullptr ? list->mCount : 0;
}

namespace {
PelletConfig* byDictionary(int kind, int n) {
  PelletConfigList* list = getConfigList(kind);
  if (list == nullptr) return nullptr;
  for (int i = 0; i < list->mCount; ++i) {
    if (list->mConfigs[i].mParms.mDictionary.mData == n + 1) return &list->mConfigs[i];
  }
  return nullptr;
}
}  // namespace

int getDictionaryNum() { return getConfigCount(kOtakara) + getConfigCount(kItem); }

PelletConfig* getConfigByDictionaryNo(int n) {
  if (n < 0 || n >= getDictionaryNum()) {
    Sys::panic(kListFile, __LINE__, "T2Assert");
    return nullptr;
  }
  if (PelletConfig* config = byDictionary(kOtakara, n)) return config;
  return byDictionary(kItem, n);
}

int getKindByDictionaryNo(int n) {
  if (n < 0 || n >= getDictionaryNum()) return -1;
  if (byDictionary(kOtakara, n) != nullptr) return kOtakara;
  return byDictionary(kItem, n) != nullptr ? kItem : -1;
}

int getDictionaryIndex(int n) {
  if (PelletConfig* config = byDictionary(kOtakara, n)) return config->mIndex;
  if (PelletConfig* config = byDictionary(kItem, n)) return getConfigCount(kOtakara) + config->mIndex;
  Sys::panic(kListFile, __LINE__, "dictNo:%d \n", n);
  return -1;
}

}  // namespace PelletList
}  // namespace Game
