// The pellet managers: the kind managers' base, the five kinds, the
// pellet manager that joins them, the birth buffer and the iterator.
#include "Game/PelletMgr.h"

#include "Quarto/QUtility/QUTConsole.h"

#include <cstring>

#include "Game/GameSystem.h"
#include "Game/PlayData.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

// The pointers start null. createKindMgrs fills the five kind pointers, and the PelletMgr
// destructor clears them again. Code that reaches for pelletMgr tests it for null first.
PelletMgr* pelletMgr = nullptr;
namespace PelletNumber {
Mgr* mgr = nullptr;
}
namespace PelletCarcass {
Mgr* mgr = nullptr;
}
namespace PelletFruit {
Mgr* mgr = nullptr;
}
namespace PelletOtakara {
Mgr* mgr = nullptr;
}
namespace PelletItem {
Mgr* mgr = nullptr;
}

namespace {

constexpr const char* kBufferFile = "src/plugProjectArvellU/pelletBirthBuffer";

// Null stands both for lists that are not loaded and for a kind out of range, so callers need one
// test. The range check has to come first because the kind indexes mLists directly.
PelletConfigList* loadedList(int kind) {
  if (PelletList::Mgr::sInstance == nullptr || kind < 0 || kind >= PelletList::kKindCount) return nullptr;
  return &PelletList::Mgr::sInstance->mLists[kind];
}

// The collected bit the play data keeps for a treasure or item config.
bool isCollected(int kind, int index) {
  // Missing play data, a kind without a counter and an index outside the counter all read as not
  // collected, so none of them makes birth refuse a pellet.
  if (playData == nullptr) return false;
  KindCounter* counter = playData->mFirstMemory.counterOf(kind);
  if (counter == nullptr || index < 0 || index >= counter->mCount) return false;
  return (counter->at(index) & PelletFirstMemory::kCollected) != 0;
}

// The config an init argument names: by name when it has one, else by
// index.
PelletConfig* configOf(BasePelletMgr* kind, PelletInitArg& arg) {
  if (arg.mConfigName == nullptr) return kind->getConfig(arg.mConfigIndex);
  PelletConfigList* list = kind->getConfigList();
  return list != nullptr ? list->getPelletConfig(arg.mConfigName) : nullptr;
}

// Without a game system no mode matches, so the exceptions made for special modes do not apply.
bool isMode(GameMode mode) { return gameSystem != nullptr && gameSystem->isMode(mode); }

// In the versus mode the marbles take 1 to 8 carriers and the red flower
// one.
void applyVersusCarriers(PelletInitArg& arg) {
  // Outside versus mode, or for an argument that carries only an index, the carrier limits stay as
  // the caller set them.
  if (!isMode(kModeVersus) || arg.mConfigName == nullptr) return;
  const char* name = arg.mConfigName;
  if (std::strcmp(name, "be_dama_yellow_l") == 0 || std::strcmp(name, "be_dama_red_l") == 0 ||
      std::strcmp(name, "be_dama_blue_l") == 0) {
    arg.mMinCarriers = 1;
    arg.mMaxCarriers = 8;
  } else if (std::strcmp(name, "flower_red") == 0) {
    arg.mMinCarriers = 1;
    arg.mMaxCarriers = 1;
  }
}

}  // namespace

// ---- BasePelletMgr ----

BasePelletMgr* BasePelletMgr::sMgrs[kCapacity] = {};

BasePelletMgr::BasePelletMgr(const char* name, std::uint8_t id, bool registers) : mName(name), mId(id) {
  // The first manager registered for an id keeps the slot. The id is also the kind number that
  // selects the config list.
  if (registers && id < kCapacity && sMgrs[id] == nullptr) sMgrs[id] = this;
  mConfigList = loadedList(id);
  mConfigCount = mConfigList != nullptr ? mConfigList->mCount : 0;
}

BasePelletMgr::~BasePelletMgr() {
  // The slot is cleared only if it holds this object, so a manager that never got the slot leaves
  // the registered one in place.
  if (mId < kCapacity && sMgrs[mId] == this) sMgrs[mId] = nullptr;
}

BasePelletMgr* BasePelletMgr::getMgrByID(int id) {
  if (id < 0 || id >= kCapacity) return nullptr;
  // A registered manager wins over the one pelletMgr holds for the same kind.
  if (sMgrs[id] != nullptr) return sMgrs[id];
  return pelletMgr != nullptr ? pelletMgr->getMgrByKind(id) : nullptr;
}

// The base parks nothing, so a birth that asks for a parked pellet gets null from a kind that does
// not override this.
Pellet* BasePelletMgr::getParkedObject(PelletConfig*) { return nullptr; }

void BasePelletMgr::setUse(int configIndex) {
  // With a list loaded the index must lie below its count; without one only the size of the flag
  // table limits it. The getConfigList call also refreshes mConfigCount, so it must stay to the
  // left of the comparison.
  if (configIndex < 0 || configIndex >= PelletConfigList::kMaxConfigs ||
      (getConfigList() != nullptr && configIndex >= mConfigCount)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mUsed[configIndex] = 1;
}

bool BasePelletMgr::isUse(int configIndex) {
  // Only the table size is checked here, so an index beyond the loaded list but inside the table
  // just reads its flag.
  if (configIndex < 0 || configIndex >= PelletConfigList::kMaxConfigs) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return false;
  }
  return mUsed[configIndex] != 0;
}

void BasePelletMgr::setAllUse(bool on) {
  for (std::uint8_t& used : mUsed) used = on ? 1 : 0;
}

PelletConfigList* BasePelletMgr::getConfigList() {
  // The lists may be loaded (or, in tools, rebuilt) after the manager was
  // made.
  mConfigList = loadedList(mId);
  // Pointer and count are refreshed together, so the count always belongs to the list returned and
  // is 0 when there is none.
  mConfigCount = mConfigList != nullptr ? mConfigList->mCount : 0;
  return mConfigList;
}

PelletConfig* BasePelletMgr::getConfig(int index) {
  // Asking through getConfigList picks up a list that was loaded after construction.
  PelletConfigList* list = getConfigList();
  return list != nullptr ? list->getConfig(index) : nullptr;
}

// Carcasses and fruit are never placed by a generator: their record holds
// nothing and gives birth to nothing.
void BasePelletMgr::generatorWrite(Stream&, PelletGenParm*) {}

void BasePelletMgr::generatorRead(Stream&, PelletGenParm*, std::uint32_t) {}

Pellet* BasePelletMgr::generatorBirth(const Vector3f&, const Vector3f&, PelletGenParm*) { return nullptr; }

// ---- PelletMgr ----

PelletMgr::PelletMgr() {
  mNode.setName("ペレットマネージャ");
  createKindMgrs();
}

PelletMgr::~PelletMgr() {
  // The globals are cleared before the deletes, while mKinds still holds the addresses to compare
  // with. A global that points at another manager's object is left alone.
  if (PelletNumber::mgr == mKinds[0]) PelletNumber::mgr = nullptr;
  if (PelletCarcass::mgr == mKinds[1]) PelletCarcass::mgr = nullptr;
  if (PelletFruit::mgr == mKinds[2]) PelletFruit::mgr = nullptr;
  if (PelletOtakara::mgr == mKinds[3]) PelletOtakara::mgr = nullptr;
  if (PelletItem::mgr == mKinds[4]) PelletItem::mgr = nullptr;
  // The loop variable is a reference, so the null is written into the array itself.
  for (BasePelletMgr*& kind : mKinds) {
    delete kind;
    kind = nullptr;
  }
}

void PelletMgr::createKindMgrs() {
  // The slots are filled together, so a non-null first slot means the work is done and a second
  // call changes nothing.
  if (mKinds[0] != nullptr) return;
  auto* number = new PelletNumber::Mgr();
  auto* carcass = new PelletCarcass::Mgr();
  auto* fruit = new PelletFruit::Mgr();
  auto* otakara = new PelletOtakara::Mgr();
  auto* item = new PelletItem::Mgr();
  PelletNumber::mgr = number;
  PelletCarcass::mgr = carcass;
  PelletFruit::mgr = fruit;
  PelletOtakara::mgr = otakara;
  PelletItem::mgr = item;
  // The order here fixes the slot numbers: resetMgrs splits the kinds at slot 3, and
  // getNearestTreasureOrItem reads slots 3 and 4 directly.
  BasePelletMgr* kinds[] = {number, carcass, fruit, otakara, item};
  for (int i = 0; i < PelletList::kKindCount; ++i) {
    mKinds[i] = kinds[i];
    add(kinds[i]);
  }
}

BasePelletMgr* PelletMgr::getMgrByKind(int kind) {
  for (BasePelletMgr* mgr : mKinds) {
    // The match is on the manager's own id, not on its slot. An unknown kind gives null.
    if (mgr != nullptr && mgr->getMgrID() == kind) return mgr;
  }
  return nullptr;
}

// The argument is checked first, then the collected record, and only then is a pellet taken and
// initialised. Refusals return null, so callers must test the result.
Pellet* PelletMgr::birth(PelletInitArg* arg) {
  if (arg == nullptr || arg->mListKind < 0 || arg->mListKind >= PelletList::kKindCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  BasePelletMgr* kind = getMgrByKind(arg->mListKind);
  if (kind == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  // A colour outside the kind's material table would be drawn from past
  // it: such a birth is refused.
  if ((arg->mListKind == 0 && static_cast<unsigned>(arg->mColour) >= PelletNumber::kColours) ||
      (arg->mListKind == 2 && static_cast<unsigned>(arg->mColour) >= PelletFruit::kColours)) {
    // The casts to unsigned in the test turn a negative colour into a huge number, so -1 is
    // refused just like a colour past the end.
    QUTReport("PelletMgr: %s colour %d is outside its table (0-%d)\n", arg->mListKind == 0 ? "number" : "fruit",
              arg->mColour, arg->mListKind == 0 ? PelletNumber::kColours - 1 : PelletFruit::kColours - 1);
    return nullptr;
  }
  PelletConfig* config = configOf(kind, *arg);
  // Only unique configs of kinds 3 and 4 can be refused as collected. Versus mode, the picture
  // book and a set mKeepUnique skip the test, and so does a config that was not found.
  if (!isMode(kModeVersus) && !isMode(kModePictureBook) && arg->mKeepUnique == 0 && config != nullptr &&
      config->isUnique() && (arg->mListKind == 3 || arg->mListKind == 4) &&
      isCollected(arg->mListKind, config->mIndex)) {
    return nullptr;
  }
  Pellet* pellet = nullptr;
  if (arg->mReuseParked != 0) {
    // A parked pellet is looked up by config, and when there is none the birth fails instead of
    // making a new one.
    pellet = kind->getParkedObject(config);
    if (pellet == nullptr) return nullptr;
    kind->setInUse(pellet);
    // This is set before init runs, and on the reuse path alone. It writes into the caller's
    // argument.
    arg->mModelGiven = 1;
  } else {
    pellet = kind->birth();
    if (pellet == nullptr) return nullptr;
    // The view and the owning manager are in place before init is called.
    pellet->mView = arg->mView;
    pellet->mPelletMgr = kind;
  }
  pellet->init(arg);
  return pellet;
}

// Marks a config as used without making a pellet. False means that the argument was bad or the
// unique config is already collected.
bool PelletMgr::setUse(PelletInitArg* arg) {
  if (arg == nullptr || arg->mListKind < 0 || arg->mListKind >= PelletList::kKindCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return false;
  }
  BasePelletMgr* kind = getMgrByKind(arg->mListKind);
  if (kind == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return false;
  }
  PelletConfig* config = configOf(kind, *arg);
  // The test resembles the one in birth, but versus mode is not exempt here.
  if (!isMode(kModePictureBook) && arg->mKeepUnique == 0 && config != nullptr && config->isUnique() &&
      (arg->mListKind == 3 || arg->mListKind == 4) && isCollected(arg->mListKind, config->mIndex)) {
    return false;
  }
  // When no config was found, the argument's own index is marked, and the kind's setUse checks its
  // range.
  kind->setUse(config != nullptr ? config->mIndex : arg->mConfigIndex);
  return true;
}

bool PelletMgr::isUsedCode(std::uint16_t code) {
  // True also covers code 0 and codes that lead to no config, so a caller reading true as "do not
  // place this" handles them too.
  if (code == 0) return true;
  // The high byte is the kind and the low byte the config index: 0x0305 is kind 3, index 5.
  const int kind = code >> 8;
  const int index = code & 0xFF;
  if (kind != 3 && kind != 4) {
    Sys::panic(kFile, __LINE__, "illegal code (%x)\n", code);
    return true;
  }
  PelletConfig* config = getMgrByKind(kind) != nullptr ? getMgrByKind(kind)->getConfig(index) : nullptr;
  if (config == nullptr) {
    Sys::panic(kFile, __LINE__, "illegal code no config found (%x) index %d\n", code, index);
    return true;
  }
  // A config that is not unique can appear again and again, so its collected bit is not looked at.
  if (!config->isUnique()) return false;
  return isCollected(kind, index);
}

bool PelletMgr::setupInitArgFromCode(PelletInitArg& arg, std::uint16_t code) {
  // This call also proves that the manager and the config exist, because it returns false only
  // after finding both. The lookup below depends on that and tests neither.
  if (isUsedCode(code)) return false;
  const int kind = code >> 8;
  const int index = code & 0xFF;
  PelletConfig* config = getMgrByKind(kind)->getConfig(index);
  // The argument keeps a pointer to the config's name, not a copy, so it must not outlive the
  // loaded list.
  arg.mConfigName = config->mParms.mName.mData;
  arg.mListKind = kind;
  arg.mConfigIndex = index;
  arg.mView = nullptr;
  applyVersusCarriers(arg);
  return true;
}

bool PelletMgr::makePelletInitArg(PelletInitArg& arg, const char* name) {
  // Treasures are searched before items and the first match wins. The lists are read directly, not
  // through the managers. On failure the argument stays unchanged.
  for (int kind : {3, 4}) {
    PelletConfigList* list = loadedList(kind);
    PelletConfig* config = list != nullptr ? list->getPelletConfig(name) : nullptr;
    if (config == nullptr) continue;
    arg.mConfigName = config->mParms.mName.mData;
    arg.mListKind = kind;
    arg.mConfigIndex = config->mIndex;
    arg.mView = nullptr;
    applyVersusCarriers(arg);
    return true;
  }
  Sys::panic(kFile, __LINE__, "no config found(%s)\n", name);
  return false;
}

void PelletMgr::makeOtakaraItemCode(const char* name, std::uint16_t& code) {
  code = 0;
  for (int kind = 0; kind < PelletList::kKindCount; ++kind) {
    PelletConfigList* list = loadedList(kind);
    PelletConfig* config = list != nullptr ? list->getPelletConfig(name) : nullptr;
    if (config != nullptr) {
      // Packs the code that isUsedCode unpacks: kind 3 with index 5 gives 3 << 8 | 5, which is
      // 0x0305. The code stays 0 when no list knows the name.
      code = static_cast<std::uint16_t>(kind << 8 | (config->mIndex & 0xFF));
      return;
    }
  }
}

void PelletMgr::readOtakaraItemCode(std::uint16_t& code, Stream& stream) {
  // The stream holds a signed short, and the cast brings back the same 16 bits that
  // writeOtakaraItemCode stored.
  code = static_cast<std::uint16_t>(stream.readShort());
}

void PelletMgr::writeOtakaraItemCode(std::uint16_t code, Stream& stream) {
  stream.writeIndent(stream.mTabCount);
  stream.writeShort(static_cast<std::int16_t>(code));
  stream.printf("# お宝アイテムコード\r\n");
}

const char* PelletMgr::getNameFromCode(int code) {
  // This code is wider than the 16-bit item code: the kind sits above bit 24 and the index in the
  // low 24 bits. 0x03000005 is kind 3, index 5, whereas 0x0305 would be read as kind 0, index 773.
  BasePelletMgr* kind = getMgrByKind(code >> 24);
  PelletConfig* config = kind != nullptr ? kind->getConfig(code & 0xFFFFFF) : nullptr;
  if (config == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  return config->mParms.mName.mData;
}

// The first kind in slot order that knows the name decides. An unknown name gives -1 without a
// panic, unlike getNameFromCode with an unknown code.
int PelletMgr::getCodeFromName(const char* name) {
  for (BasePelletMgr* kind : mKinds) {
    if (kind == nullptr) continue;
    PelletConfigList* list = kind->getConfigList();
    PelletConfig* config = list != nullptr ? list->getPelletConfig(name) : nullptr;
    if (config != nullptr) return makeIndexCode(kind->getMgrID(), config->mIndex);
  }
  return -1;
}

void PelletMgr::resetMgrs() {
  for (int i = 0; i < PelletList::kKindCount; ++i) {
    if (mKinds[i] == nullptr) continue;
    // Slots 0 to 2 reset the manager alone, while slots 3 and 4 reset their resources as well.
    if (i < 3) {
      mKinds[i]->resetMgr();
    } else {
      mKinds[i]->resetMgrAndResources();
    }
  }
}

void PelletMgr::setupResources() {
  for (BasePelletMgr* kind : mKinds) {
    if (kind != nullptr) kind->setupResources();
  }
}

void PelletMgr::forgetObjects() {
  // The calls go through the typed globals, so a kind is skipped when its global does not point at
  // this manager's own object.
  if (PelletNumber::mgr == mKinds[0] && mKinds[0] != nullptr) PelletNumber::mgr->forgetObjects();
  if (PelletCarcass::mgr == mKinds[1] && mKinds[1] != nullptr) PelletCarcass::mgr->forgetObjects();
  if (PelletFruit::mgr == mKinds[2] && mKinds[2] != nullptr) PelletFruit::mgr->forgetObjects();
  if (PelletOtakara::mgr == mKinds[3] && mKinds[3] != nullptr) PelletOtakara::mgr->forgetObjects();
  if (PelletItem::mgr == mKinds[4] && mKinds[4] != nullptr) PelletItem::mgr->forgetObjects();
}

void PelletMgr::setAllUse(bool on) {
  for (BasePelletMgr* kind : mKinds) {
    if (kind != nullptr) kind->setAllUse(on);
  }
}

Pellet* PelletMgr::getNearestTreasureOrItem(const Vector3f& position, float distance) {
  Pellet* best = nullptr;
  // The limit shrinks with each hit: from 100, a pellet at 80 and then one at 60 leave 60. The
  // comparison is strict, so a pellet exactly at the limit is not found and a tie keeps the
  // earlier one.
  float bestDistance = distance;
  for (int kind : {3, 4}) {
    BasePelletMgr* mgr = mKinds[kind];
    if (mgr == nullptr) continue;
    for (int i = mgr->getStart(); i < mgr->getEnd(); i = mgr->getNext(i)) {
      Pellet* pellet = mgr->getObject(i);
      const float d = length(pellet->getPosition() - position);
      if (d < bestDistance) {
        bestDistance = d;
        best = pellet;
      }
    }
  }
  return best;
}

int PelletMgr::getLiveCount() {
  int count = 0;
  forEach([&count](Pellet&) { ++count; });
  return count;
}

// ---- Birth buffer ----

namespace PelletBirthBuffer {

// Only the first sCount records are valid; the ones behind them may be left over from an earlier
// use.
int sCount = 0;
PelletInitArg sArgs[kCapacity];

void clear() { sCount = 0; }

void addBuffer(PelletInitArg& arg) {
  // Other kinds are dropped without a report, whereas a full buffer panics and drops the record.
  if (arg.mListKind != 3 && arg.mListKind != 4) return;
  if (sCount >= kCapacity) {
    Sys::panic(kBufferFile, __LINE__, "too many birthbuffer\n");
    return;
  }
  PelletInitArg& record = sArgs[sCount++];
  // The slot may hold an old record, so it is reset first. Fields not copied below, such as the
  // view, keep their defaults.
  record = PelletInitArg();
  record.mConfigName = arg.mConfigName;
  record.mListKind = arg.mListKind;
  record.mConfigIndex = arg.mConfigIndex;
  record.mState = arg.mState;
  record.mColour = arg.mColour;
  record.mKeepUnique = arg.mKeepUnique;
  record.mMinCarriers = arg.mMinCarriers;
  record.mMaxCarriers = arg.mMaxCarriers;
}

void birthAll() {
  for (int i = 0; i < sCount && pelletMgr != nullptr; ++i) {
    // Birth may write into its argument, so it is given a copy and the buffered record stays as it
    // was.
    PelletInitArg arg = sArgs[i];
    Pellet* pellet = pelletMgr->birth(arg);
    if (pellet == nullptr) continue;
    // The pellet is made ahead of need: it is killed and then parked, so that a later birth with
    // mReuseParked set can take it.
    pellet->kill(nullptr);
    if (pellet->mPelletMgr != nullptr) pellet->mPelletMgr->setParked(pellet);
  }
  sCount = 0;
}

}  // namespace PelletBirthBuffer

// ---- Iterator ----

void PelletIterator::settle() {
  // Afterwards mIndex lies below the current manager's end, or mMgr is null and the walk is over.
  // Kinds with nothing to visit are passed over: if kinds 0 and 1 are empty, the walk settles on
  // kind 2.
  while (mMgr != nullptr && mIndex >= mMgr->getEnd()) {
    ++mKind;
    mMgr = pelletMgr != nullptr && mKind < PelletList::kKindCount ? pelletMgr->mKinds[mKind] : nullptr;
    if (mMgr != nullptr) mIndex = mMgr->getStart();
  }
  if (mMgr == nullptr) mIndex = 0;
}

void PelletIterator::first() {
  // Filtering is not supported here: a set condition panics and leaves the iterator at its end.
  if (mCondition != nullptr) {
    Sys::panic(PelletMgr::kFile, __LINE__, "manda!\n");
    mMgr = nullptr;
    return;
  }
  mKind = 0;
  mMgr = pelletMgr != nullptr ? pelletMgr->mKinds[0] : nullptr;
  mIndex = mMgr != nullptr ? mMgr->getStart() : 0;
  settle();
}

void PelletIterator::next() {
  if (mCondition != nullptr) {
    Sys::panic(PelletMgr::kFile, __LINE__, "manda!\n");
    mMgr = nullptr;
    return;
  }
  // Advancing an iterator that has reached its end does nothing.
  if (mMgr == nullptr) return;
  mIndex = mMgr->getNext(mIndex);
  settle();
}

Pellet* PelletIterator::operator*() {
  // The iterator must not be at its end; there it panics and yields null.
  if (mMgr == nullptr) {
    Sys::panic(PelletMgr::kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  return mMgr->getObject(mIndex);
}

}  // namespace Game
