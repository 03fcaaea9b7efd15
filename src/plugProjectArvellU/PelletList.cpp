// The pellet configuration lists and their manager.
#include "Game/PelletList.h"

#include <cstdio>
#include <cstring>

#include "Game/Pellet.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/GameConfig.h"
#include "sysVTU/System.h"

namespace {

constexpr const char* kListFile = "src/plugProjectArvellU/gamePelletList";
constexpr const char* kConfigFile = "src/plugProjectArvellU/pelletConfig";

// The blocks a text holds from the stream's position on: the tokens that
// begin with "end", counted on a second stream over the same bytes so the
// reader's position does not move. Only memory streams can be looked
// ahead; -1 for the others.
int countBlocksAhead(Stream& stream) {
  auto* ram = dynamic_cast<RamStream*>(&stream);
  // A missing bound also gives -1, since the scan would not know where to stop.
  if (ram == nullptr || ram->mBound < 0) return -1;
  RamStream scan(ram->mRamBuffer, ram->mBound);
  scan.setTextMode();
  // The scan begins where the reader stands, so tokens already consumed are not counted.
  scan.mPosition = ram->mPosition;
  int blocks = 0;
  while (scan.isTokenAhead()) {
    const char* token = scan.getNextToken();
    if (scan.hasFailed()) break;
    if (std::strncmp(token, "end", 3) == 0) ++blocks;
  }
  return blocks;
}

}  // namespace

namespace Game {

// The strings are the tags looked up in the config text, and the numbers hold until a read
// replaces them. A pellet without depth tags is thus not buried, since both depths are 0, although
// its curve points run from 10 to 40.
PelletConfig::TParms::TParms()
    : TagParameters("PelletConfig"),
      mName(this, "name"),
      mArchive(this, "archive"),
      mTxtArchive(this, "txt_archive"),
      mBmd(this, "bmd"),
      mAnimMgr(this, "animmgr"),
      mCollTree(this, "colltree"),
      mRadius(this, "radius", 0.0f),
      mPRadius(this, "p_radius", 0.0f),
      mHeight(this, "height", 0.0f),
      mInertiaScaling(this, "inertiascaling", 0.0f),
      mParticleType(this, "particletype"),
      mNumParticles(this, "numparticles", 0),
      mParticleSize(this, "particlesize", 0.0f),
      mFriction(this, "friction", 0.0f),
      mMin(this, "min", 0),
      mMax(this, "max", 0),
      mTuffCountMax(this, "tuffcountmax", 0),
      mTuffCountMin(this, "tuffcountmin", 0),
      mDynamics(this, "dynamics"),
      mMoney(this, "money", 0),
      mUnique(this, "unique"),
      mIndirect(this, "indirect"),
      mNumPMotions(this, "num_pmotions", 0),
      mDepth(this, "depth", 0.0f),
      mDepthMax(this, "depth_max", 0.0f),
      mDepthA(this, "depth_a", 10.0f),
      mDepthB(this, "depth_b", 20.0f),
      mDepthC(this, "depth_c", 30.0f),
      mDepthD(this, "depth_d", 40.0f),
      mOffset(this, "offset", Vector3f(0.0f, 0.0f, 0.0f)),
      mMessage(this, "message", 0),
      mCode(this, "code", 0),
      mDictionary(this, "dictionary", 0) {}

PelletConfig::~PelletConfig() = default;

PelletConfigList::~PelletConfigList() { delete[] mConfigs; }

// The old list is freed before the checks, so a failed read or a count of zero leaves an empty
// list. Config pointers taken from the list earlier are no longer valid after this call.
void PelletConfigList::read(Stream& stream) {
  const int count = stream.readInt();
  delete[] mConfigs;
  mConfigs = nullptr;
  mCount = 0;
  if (stream.hasFailed() || count == 0) return;
  const int present = countBlocksAhead(stream);
  // The count is tested before it sizes the array: 50 announced with only 40 end tokens ahead is
  // refused. Where the stream cannot be scanned, only the fixed range applies. Extra blocks beyond
  // the count are accepted and left unread.
  if (count < 0 || count > kMaxConfigs || (present >= 0 && count > present)) {
    Sys::panic(kConfigFile, __LINE__, "bad pellet config count %d\n", count);
    return;
  }
  mConfigs = new PelletConfig[count];
  if (mConfigs == nullptr) return;
  mCount = count;
  for (int i = 0; i < count; ++i) {
    PelletConfig& config = mConfigs[i];
    config.mParms.read(stream);
    config.mIndex = static_cast<std::int16_t>(i);
    const char* indirect = config.getIndirect();
    // "yes" gives 2, "use" gives 1, and any other text gives 0.
    config.mIndirectMode = std::strcmp(indirect, "yes") == 0 ? 2 : std::strcmp(indirect, "use") == 0 ? 1 : 0;
  }
}

namespace {
// The copied length includes the closing zero. A null name stays null, and so does a failed
// allocation.
char* copyName(const char* name) {
  if (name == nullptr) return nullptr;
  const std::size_t length = std::strlen(name);
  auto* copy = static_cast<char*>(QKRHeap::alloc(static_cast<std::uint32_t>(length + 1), 1, nullptr));
  if (copy != nullptr) std::memcpy(copy, name, length + 1);
  return copy;
}
}  // namespace

// Builds an array one longer and swaps it in, so earlier config pointers become invalid. Only
// names and indices carry over; the other parameters of every entry start from their defaults. A
// full list ignores the call.
void PelletConfigList::append(const char* name) {
  if (mCount >= kMaxConfigs) return;
  auto* configs = new PelletConfig[mCount + 1];
  if (configs == nullptr) return;
  for (int i = 0; i <= mCount; ++i) {
    configs[i].mParms.mName.mData = copyName(i < mCount ? mConfigs[i].mParms.mName.mData : name);
    configs[i].mIndex = static_cast<std::int16_t>(i);
  }
  delete[] mConfigs;
  mConfigs = configs;
  ++mCount;
}

// The first entry that matches wins, so the order in the file decides when several names fit.
PelletConfig* PelletConfigList::getPelletConfig(const char* name) {
  for (int i = 0; i < mCount; ++i) {
    if (mConfigs[i].matchesPrefix(name)) return &mConfigs[i];
  }
  return nullptr;
}

// For callers that must have a valid index; getConfig does the same lookup but answers a bad one
// with a quiet null.
PelletConfig* PelletConfigList::getPelletConfigAt(int index) {
  if (index < 0 || index >= mCount) {
    Sys::panic(kConfigFile, __LINE__, "T2Assert");
    return nullptr;
  }
  return &mConfigs[index];
}

PelletConfig* PelletConfigList::getConfig(int index) {
  return index >= 0 && index < mCount ? &mConfigs[index] : nullptr;
}

PelletConfig* PelletConfigList::getPelletConfigByDictionaryNo(int n) {
  for (int i = 0; i < mCount; ++i) {
    // Callers count from 0 and the config text from 1: n = 0 finds the entry with dictionary 1. An
    // entry left at the default 0 is not found by any n from 0 up.
    if (mConfigs[i].mParms.mDictionary.mData == n + 1) return &mConfigs[i];
  }
  return nullptr;
}

namespace PelletList {

// The position in this table is the kind number, which also indexes mLists, so the order has to
// follow the kind constants.
const char* const Mgr::kConfigFiles[kKindCount] = {"numberpellet_config.txt", "carcass_config.txt",
                                                   "fruit_config.txt", "otakara_config.txt",
                                                   "item_config.txt"};

Mgr* Mgr::sInstance = nullptr;

Mgr::Mgr() {
  // The instance is registered before loading and stays registered if the load fails; its lists
  // are then empty or only partly filled.
  sInstance = this;
  load();
}

Mgr::Mgr(EmptyTag) { sInstance = this; }

// The constructor stores the new object in sInstance, so the result of new needs no keeping. If an
// instance exists it is returned as it is, even when its lists are filled.
Mgr* Mgr::createEmpty() {
  if (sInstance == nullptr) new Mgr(EmptyTag{});
  return sInstance;
}

Mgr::~Mgr() {
  // A manager that has since been replaced must not clear its successor's pointer.
  if (sInstance == this) sInstance = nullptr;
}

// Only regions 0 and 5 have a folder; for the others the path stays empty, which load treats as a
// missing archive. Region 5 gives pelletlist_jpn.szs in the jpn folder.
void Mgr::makeArchivePath(int region, char* out, int capacity) {
  if (capacity <= 0) return;
  out[0] = '\0';
  const char* folder = region == 0 ? "us" : region == 5 ? "jpn" : nullptr;
  if (folder != nullptr) std::snprintf(out, static_cast<std::size_t>(capacity), "/user/Tresh/Pellet/%s/pelletlist_%s.szs", folder, folder);
}

void Mgr::load() {
  if (Game::GameConfig::parms.mPelletMultiLang() == 0) {
    Sys::panic(kListFile, __LINE__, "don't use this !\n");
    return;
  }
  char path[256];
  makeArchivePath(sys != nullptr ? sys->mRegion : 0, path, sizeof(path));
  QKRArchive* archive = path[0] != '\0' ? QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 2) : nullptr;
  if (archive == nullptr) {
    Sys::panic(kListFile, __LINE__, "no pelletlist.szs\n");
    return;
  }
  for (int kind = 0; kind < kKindCount; ++kind) {
    void* file = archive->loadByName(0, kConfigFiles[kind]);
    if (file == nullptr) {
      Sys::panic(kListFile, __LINE__, "no config file [%s]\n", kConfigFiles[kind]);
      // Leaves the loop and not the function, so the archive is still dismounted. The kinds read
      // so far keep their lists.
      break;
    }
    // The stream reads the archive's own memory, so each list must be parsed before the dismount.
    // Being a memory stream, it also lets the list check its count against the blocks ahead.
    RamStream stream(file, static_cast<int>(archive->dataSize(file)));
    stream.setTextMode();
    mLists[kind].read(stream);
  }
  archive->dismount();
}

// Creates and loads the manager on first use. getConfigList does not, so this or createEmpty has
// to come before it.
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

// Searches the kinds in order and leaves the matching one in kind. On failure kind is the last
// one, a valid number, so only the null result tells that nothing was found.
PelletConfig* find(const char* name, int& kind) {
  for (kind = 0; kind < kKindCount; ++kind) {
    PelletConfigList* list = getConfigList(kind);
    if (list == nullptr) break;
    if (PelletConfig* config = list->getPelletConfig(name)) return config;
  }
  kind = kKindCount - 1;
  return nullptr;
}

int getDictionaryNum() { return getConfigCount(kOtakara) + getConfigCount(kItem); }

namespace {
PelletConfig* byDictionary(int kind, int n) {
  PelletConfigList* list = getConfigList(kind);
  return list != nullptr ? list->getPelletConfigByDictionaryNo(n) : nullptr;
}
}  // namespace

// Treasures are searched before items. A number in range can still give null when no entry carries
// it.
PelletConfig* getConfigByDictionaryNo(int n) {
  if (n < 0 || n >= getDictionaryNum()) {
    Sys::panic(kListFile, __LINE__, "T2Assert");
    return nullptr;
  }
  if (PelletConfig* config = byDictionary(kOtakara, n)) return config;
  return byDictionary(kItem, n);
}

// Answers -1 without a panic, so it can be used to test a number.
int getKindByDictionaryNo(int n) {
  if (n < 0 || n >= getDictionaryNum()) return -1;
  if (byDictionary(kOtakara, n) != nullptr) return kOtakara;
  return byDictionary(kItem, n) != nullptr ? kItem : -1;
}

// Turns a dictionary number into a position in one row of all treasures followed by all items:
// with 100 treasures, the item at index 5 gets 105.
int getDictionaryIndex(int n) {
  PelletConfigList* treasures = getConfigList(kOtakara);
  PelletConfigList* items = getConfigList(kItem);
  if (treasures == nullptr || items == nullptr) return -1;
  if (PelletConfig* config = treasures->getPelletConfigByDictionaryNo(n)) return config->mIndex;
  if (PelletConfig* config = items->getPelletConfigByDictionaryNo(n)) return treasures->mCount + config->mIndex;
  Sys::panic(kListFile, __LINE__, "dictNo:%d \n", n);
  return -1;
}

}  // namespace PelletList
}  // namespace Game
