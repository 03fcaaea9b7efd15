// The captain manager: captains by number and the one under control.
#include "Game/Navi.h"
#include "Game/Interaction.h"

namespace Game {

NaviMgr* naviMgr = nullptr;

NaviMgr::NaviMgr() { naviMgr = this; }

NaviMgr::~NaviMgr() {
  for (Navi*& navi : mNavis) {
    delete navi;
    navi = nullptr;
  }
  if (naviMgr == this) naviMgr = nullptr;
}

Navi* NaviMgr::getAt(int index) const { return index >= 0 && index < kNaviCount ? mNavis[index] : nullptr; }

Navi* NaviMgr::birth(int index) {
  if (index < 0 || index >= kNaviCount || mNavis[index] != nullptr) return nullptr;
  mNavis[index] = new Navi(index);
  return mNavis[index];
}

Navi* NaviMgr::birth() {
  for (int i = 0; i < kNaviCount; ++i) {
    if (mNavis[i] == nullptr) return birth(i);
  }
  return nullptr;
}

bool Navi::addFollower(Creature* creature) {
  if (creature == nullptr || mPartyCount >= kPartyCapacity) return false;
  mParty[mPartyCount++] = creature;
  return true;
}

}  // namespace Game

namespace Game {

bool Navi::stimulate(Interaction& interaction) {
  return interaction.actCommon(this) && interaction.actNavi(this);
}

}  // namespace Game
