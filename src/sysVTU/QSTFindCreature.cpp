// The creature a "*" studio name denotes: the key runs from after the "*"
// to the first digit or "_"; the index character is that digit, the
// character after the "_", or "0" at the end of the name.
#include <cstring>

#include "Game/BaseItem.h"
#include "Game/Creature.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/PlayData.h"
#include "Game/QSTObject.h"
#include "sysCommonU/SysPanic.h"

namespace Game::T2QST {

namespace {
constexpr const char* kFile = "src\\sysVTU\\QSTFindCreature";
constexpr std::size_t kMaxKey = 255;

// The nest of the kind: the onyon of the colour, the pod or the ship.
Creature* nest(int kind, int colour) {
  if (ItemOnyon::mgr == nullptr) return nullptr;
  if (kind == Onyon::kOnyon) return ItemOnyon::mgr->getOnyon(colour);
  return ItemOnyon::mgr->mSlots[kind == Onyon::kPod ? Onyon::kPodKind : Onyon::kShipKind];
}

// An onyon's colour by its index character: "0" to "2", "R" red (1), "Y"
// yellow (2), anything else blue (0).
int onyonColour(char index) {
  if (index >= '0' && index <= '2') return index - '0';
  if (index == 'R') return 1;
  if (index == 'Y') return 2;
  return 0;
}

bool orderIndexValid(char index) {
  if (index == '1' || index == '2') return true;
  Sys::panic(kFile, __LINE__, "T2Assert");
  return false;
}
}  // namespace

Creature* findCreature(const char* name, MoviePlayer* player) {
  if (name == nullptr || name[0] != '*') return nullptr;
  const char* p = name + 1;
  std::size_t length = 0;
  while (p[length] != '\0' && p[length] != '_' && !(p[length] >= '0' && p[length] <= '9')) ++length;
  if (length >= kMaxKey) {
    Sys::panic(kFile, __LINE__, "CW-DRON\n");
    return nullptr;
  }
  char key[kMaxKey];
  std::memcpy(key, p, length);
  key[length] = '\0';
  char index = '0';
  if (p[length] == '_') {
    index = p[length + 1] != '\0' ? p[length + 1] : '0';
  } else if (p[length] != '\0') {
    index = p[length];
  }

  if (std::strcmp(key, "theVesk") == 0) return naviMgr != nullptr ? naviMgr->getAt(0) : nullptr;
  if (std::strcmp(key, "theTobin") == 0) return naviMgr != nullptr ? naviMgr->getAt(1) : nullptr;
  if (std::strcmp(key, "veskAlive") == 0) {
    return orderIndexValid(index) && naviMgr != nullptr ? naviMgr->getAliveOrder(index - '1') : nullptr;
  }
  if (std::strcmp(key, "veskDead") == 0) {
    return orderIndexValid(index) && naviMgr != nullptr ? naviMgr->getDeadOrder(index - '1') : nullptr;
  }
  if (std::strcmp(key, "tufflet") == 0) {
    Creature* target = player != nullptr ? player->mTargetCreature : nullptr;
    return target != nullptr && target->isTuff() ? target : nullptr;
  }
  if (std::strcmp(key, "target") == 0) return player != nullptr ? player->mTargetCreature : nullptr;
  if (std::strcmp(key, "vesk") == 0 || std::strcmp(key, "player") == 0) {
    return player != nullptr ? player->getActor() : nullptr;
  }
  if (std::strcmp(key, "onyon") == 0) {
    const int colour = onyonColour(index);
    return playData != nullptr && playData->hasBootContainer(colour) ? nest(Onyon::kOnyon, colour) : nullptr;
  }
  if (std::strcmp(key, "pod") == 0) return nest(Onyon::kPod, 0);
  if (std::strcmp(key, "ufo") == 0) return nest(Onyon::kShip, 0);
  return nullptr;
}

}  // namespace Game::T2QST
