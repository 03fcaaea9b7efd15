// Pellet configurations by name, their used marks, pellet births and the
// birth buffer.
#include "Game/Pellet.h"

#include "Game/GameSystem.h"
#include "Game/VsGameSection.h"
#include "Game/Interaction.h"
#include "Game/Radar.h"

#include <cstring>

#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace Game {

PelletMgr* pelletMgr = nullptr;
bool PelletBirthBuffer::sActive = false;
int PelletBirthBuffer::sCount = 0;
PelletInitArg PelletBirthBuffer::sArgs[PelletBirthBuffer::kCapacity];

namespace PelletList {

namespace {
struct Lists {
  const char* names[kListCount][kMaxConfigs] = {};
  int counts[kListCount] = {};
};
Lists& lists() {
  static Lists l;
  return l;
}
}  // namespace

int findName(const char* name, int& listOut) {
  for (int list = 0; list < kListCount; ++list) {
    for (int i = 0; i < lists().counts[list]; ++i) {
      if (std::strcmp(lists().names[list][i], name) == 0) {
        listOut = list;
        return i;
      }
    }
  }
  return -1;
}

int findByPrefix(const char* prefix, int& listOut) {
  const std::size_t length = std::strlen(prefix);
  for (int list = 0; list < kListCount; ++list) {
    for (int i = 0; i < lists().counts[list]; ++i) {
      if (std::strncmp(lists().names[list][i], prefix, length) == 0) {
        listOut = list;
        return i;
      }
    }
  }
  return -1;
}

void add(int list, const char* name) {
  if (list < 0 || list >= kListCount || lists().counts[list] >= kMaxConfigs) return;
  lists().names[list][lists().counts[list]++] = name;
}

void clear() { lists() = Lists(); }

const char* nameOf(int list, int index) {
  if (list < 0 || list >= kListCount || index < 0 || index >= lists().counts[list]) return nullptr;
  return lists().names[list][index];
}

int countOf(int list) { return list >= 0 && list < kListCount ? lists().counts[list] : 0; }

}  // namespace PelletList

bool PelletMgr::setupInitArgFromCode(PelletInitArg& arg, std::uint16_t code) {
  const int kind = code >> 8;
  const int index = code & 0xFF;
  if ((kind != 3 && kind != 4) || index >= PelletList::countOf(kind)) return false;
  arg.mListKind = kind;
  arg.mConfigIndex = index;
  return true;
}

bool PelletMgr::setUse(PelletInitArg& arg) {
  if (arg.mListKind < 0 || arg.mListKind >= PelletList::kListCount || arg.mConfigIndex < 0 ||
      arg.mConfigIndex >= PelletList::kMaxConfigs) {
    Sys::panic("pelletMgr", __LINE__, "T2Assert");
    return false;
  }
  if (arg.mListKind == 3 && mCollected[3][arg.mConfigIndex] != 0) return false;
  mUsed[arg.mListKind][arg.mConfigIndex] = 1;
  return true;
}

bool PelletMgr::isUsed(int list, int config) const {
  return list >= 0 && list < PelletList::kListCount && config >= 0 && config < PelletList::kMaxConfigs &&
         mUsed[list][config] != 0;
}

Pellet* PelletMgr::birth(PelletInitArg& arg) {
  if (mLimit >= 0 && mLive >= mLimit) return nullptr;
  Pellet* pellet = NodeItemMgr<Pellet>::birth();
  if (pellet != nullptr) {
    ++mLive;
    pellet->mListKind = arg.mListKind;
    pellet->mConfigIndex = arg.mConfigIndex;
    pellet->mColour = arg.mColour;
  }
  return pellet;
}

bool PelletMgr::isUsedCode(std::uint16_t code) const {
  const int kind = code >> 8;
  if (kind != 3 && kind != 4) return true;
  return mCollected[kind][code & 0xFF] != 0;
}

namespace {
const char* numberName(int value) {
  switch (value) {
    case 5:
      return "number5";
    case 10:
      return "number10";
    case 20:
      return "number20";
    default:
      return "number1";
  }
}
}  // namespace

PelletNumberInitArg::PelletNumberInitArg(int value, int colour) : mValue(value) {
  mListKind = 0;
  mColour = static_cast<std::int16_t>(colour);
  int list = -1;
  const int index = PelletList::findName(numberName(value), list);
  mConfigIndex = list == 0 ? index : -1;
}

void Pellet::onKill(CreatureKillArg*) {
  if (pelletMgr != nullptr && pelletMgr->mLive > 0) --pelletMgr->mLive;
  if (gameSystem != nullptr && gameSystem->mSection != nullptr) {
    GameMessagePelletDead message(this);
    gameSystem->mSection->sendMessage(&message);
  }
  if (mView != nullptr) {
    PelletView* view = mView;
    mView = nullptr;
    view->onPelletKilled();
  }
  if (isTreasureOrItem()) Radar::Mgr::detach(this);
}

Pellet* PelletView::becomePellet(PelletViewArg& arg) {
  if (pelletMgr == nullptr) return nullptr;
  PelletInitArg init;
  int list = -1;
  const int index = arg.mConfigName != nullptr ? PelletList::findName(arg.mConfigName, list) : -1;
  init.mListKind = 2;
  init.mConfigIndex = list == 2 ? index : -1;
  Pellet* pellet = pelletMgr->birth(init);
  if (pellet == nullptr) return nullptr;
  pellet->init(&init);
  pellet->mView = arg.mView;
  pellet->setPosition(arg.mPosition, false);
  if (arg.mMatrix != nullptr) pellet->mOrientation = *arg.mMatrix;
  mPellet = pellet;
  // The body shows its carcass motion, held at its first frame.
  if (arg.mView != nullptr) arg.mView->viewStartCarcassMotion();
  return pellet;
}

bool InteractMattuan::actPellet(Pellet* pellet) {
  if (pellet->mListKind == 4) {
    const float frame = sys != nullptr && sys->mDeltaTime > 0.0f ? sys->mDeltaTime : 1.0f / 60.0f;
    pellet->mCarryWait = static_cast<std::int32_t>(mSeconds / frame + 0.5f);
  } else {
    pellet->mCarryWait = 0;
  }
  return true;
}

void PelletBirthBuffer::push(const PelletInitArg& arg) {
  if (!sActive) return;
  if (sCount >= kCapacity) {
    Sys::panic("pelletMgr", __LINE__, "too many birthbuffer\n");
    return;
  }
  sArgs[sCount++] = arg;
}

BasePelletMgr* BasePelletMgr::sMgrs[kCapacity] = {};

BasePelletMgr::BasePelletMgr(const char* name, std::uint8_t id) : mName(name), mId(id) {
  if (id < kCapacity && sMgrs[id] == nullptr) sMgrs[id] = this;
}

BasePelletMgr::~BasePelletMgr() {
  if (mId < kCapacity && sMgrs[mId] == this) sMgrs[mId] = nullptr;
}

BasePelletMgr* BasePelletMgr::getMgrByID(int id) { return id >= 0 && id < kCapacity ? sMgrs[id] : nullptr; }

void BasePelletMgr::generatorWrite(Stream& stream, PelletGenParm* parm) {
  stream.writeInt(parm != nullptr ? parm->mConfigIndex : -1);
  stream.printf("\t# config index\r\n");
}

void BasePelletMgr::generatorRead(Stream& stream, PelletGenParm* parm, std::uint32_t) {
  const int index = stream.readInt();
  if (parm != nullptr) parm->mConfigIndex = index;
}

void BasePelletMgr::setUse(int configIndex) {
  if (configIndex < 0 || configIndex >= PelletList::kMaxConfigs) {
    Sys::panic("Pellet.cpp", __LINE__, "T2Assert");
    return;
  }
  mUsed[configIndex] = 1;
}

Pellet* BasePelletMgr::generatorBirth(const Vector3f& position, const Vector3f& rotation, PelletGenParm* parm) {
  if (pelletMgr == nullptr || parm == nullptr) return nullptr;
  PelletInitArg arg;
  arg.mListKind = mId;
  arg.mConfigIndex = parm->mConfigIndex;
  Pellet* pellet = pelletMgr->birth(arg);
  if (pellet == nullptr) return nullptr;
  pellet->init(&arg);
  pellet->setPosition(position, false);
  pellet->setFaceDir(rotation.y);
  return pellet;
}

}  // namespace Game

namespace Game {

void Pellet::onInit(CreatureInitArg* arg) {
  BaseItem::onInit(arg);
  resetCarry();
  if (arg != nullptr) {
    auto* init = static_cast<PelletInitArg*>(arg);
    mListKind = init->mListKind;
    mConfigIndex = init->mConfigIndex;
    mState = init->mState;
    mBossDrop = init->mBossDrop;
    mEnemyDrop = init->mEnemyDrop;
  }
  // Treasures and items show on the radar.
  if (mListKind == PelletList::kOtakara) Radar::Mgr::attach(this, Radar::kTreasure, 0);
  if (mListKind == PelletList::kItem) Radar::Mgr::attach(this, Radar::kItem, 0);
  const char* name = PelletList::nameOf(mListKind, mConfigIndex);
  const struct {
    const char* name;
    std::uint8_t kind;
  } kinds[] = {{"tobbo", 0}, {"vesk", 1}, {"flower_red", kVsFlower}, {"be_dama_red_l", kVsRedMarble},
               {"be_dama_blue_l", kVsBlueMarble}, {"be_dama_yellow_l", kVsYellowMarble}};
  mVsKind = 2;
  if (name == nullptr) return;
  for (const auto& k : kinds) {
    if (std::strcmp(name, k.name) == 0) mVsKind = k.kind;
  }
  // The versus section tracks the yellow marbles born.
  if (gameSystem != nullptr && gameSystem->isVersusMode() && gameSystem->mSection != nullptr) {
    GameMessagePelletBorn message(this);
    gameSystem->mSection->sendMessage(&message);
  }
}

bool Pellet::stimulate(Interaction& interaction) {
  return interaction.actCommon(this) && interaction.actPellet(this);
}

PelletConfig* Pellet::getConfig() {
  if (mConfig != nullptr) return mConfig;
  if (PelletList::Mgr::sInstance == nullptr || mListKind < 0 || mListKind >= PelletList::kKindCount) return nullptr;
  return PelletList::Mgr::sInstance->mLists[mListKind].getConfig(mConfigIndex);
}

}  // namespace Game
