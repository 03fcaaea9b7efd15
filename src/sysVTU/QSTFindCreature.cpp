// The creature a "*" studio name denotes: the key runs from after the "*"
// to the first digit or "_"; the index character is that digit, the
// character after the "_", or "0" at the end of the name.
#include <cstring>

#include "Game/Creature.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/QSTObject.h"
#include "sysCommonU/SysPanic.h"

namespace Game::T2QST {

namespace {
constexpr const char* kFile = "QSTFindCreature";
constexpr std::size_t kMaxKey = 255;

// Captain `n` (0 first) among those whose alive test holds / fails, in
// captain order.
Navi* naviByState(int n, bool alive) {
  if (naviMgr == nullptr) return nullptr;
  for (int i = 0; i < NaviMgr::kNaviCount; ++i) {
    Navi* navi = naviMgr->getAt(i);
    if (navi == nullptr || navi->isAlive() != alive) continue;
    if (n-- == 0) return navi;
  }
  return nullptr;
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
  if (std::strcmp(key, "veskAlive") == 0) return orderIndexValid(index) ? naviByState(index - '1', true) : nullptr;
  if (std::strcmp(key, "veskDead") == 0) return orderIndexValid(index) ? naviByState(index - '1', false) : nullptr;
  if (std::strcmp(key, "tufflet") == 0) {
    Creature* target = player != nullptr ? player->mTargetCreature : nullptr;
    return target != nullptr && target->isTuff() ? target : nullptr;
  }
  if (std::strcmp(key, "target") == 0) return player != nullptr ? player->mTargetCreature : nullptr;
  if (std::strcmp(key, "vesk") == 0 || std::strcmp(key, "player") == 0) {
    return player != nullptr ? player->getActor() : nullptr;
  }
  // "onyon", "pod" and "ufo" live in the onyon manager, which the world
  // does not have yet: none.
  return nullptr;
}

}  // namespace Game::T2QST
