// Pellet configurations by name, their used marks, pellet births and the
// birth buffer.
#include "Game/Pellet.h"
#include "Game/Interaction.h"

#include <cstring>

#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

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

int find(const char* name, int& listOut) {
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

void add(int list, const char* name) {
  if (list < 0 || list >= kListCount || lists().counts[list] >= kMaxConfigs) return;
  lists().names[list][lists().counts[list]++] = name;
}

void clear() { lists() = Lists(); }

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
  Pellet* pellet = BaseItemMgr<Pellet>::birth();
  if (pellet != nullptr) {
    pellet->mListKind = arg.mListKind;
    pellet->mConfigIndex = arg.mConfigIndex;
  }
  return pellet;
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

void BasePelletMgr::writeGenParm(Stream& stream, PelletGenParm* parm) {
  stream.writeInt(parm != nullptr ? parm->mConfigIndex : -1);
  stream.printf("\t# config index\r\n");
}

void BasePelletMgr::readGenParm(Stream& stream, PelletGenParm* parm, std::uint32_t) {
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

Pellet* BasePelletMgr::birthFromGenerator(const Vector3f& position, const Vector3f& rotation, PelletGenParm* parm) {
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

bool Pellet::stimulate(Interaction& interaction) {
  return interaction.actCommon(this) && interaction.actPellet(this);
}

}  // namespace Game
