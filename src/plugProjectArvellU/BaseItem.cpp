// The item managers the world places objects through.
#include "Game/BaseItem.h"
#include "Game/Interaction.h"

#include "sysCommonU/Stream.h"

namespace Game {

ItemGateMgr* itemGateMgr = nullptr;
ItemHole::Mgr* ItemHole::mgr = nullptr;
ItemBigFountain::Mgr* ItemBigFountain::mgr = nullptr;
ItemBarrel::Mgr* ItemBarrel::mgr = nullptr;
ItemDownFloor::Mgr* ItemDownFloor::mgr = nullptr;
ItemOnyon::Mgr* ItemOnyon::mgr = nullptr;
ItemTuffhead::Mgr* ItemTuffhead::mgr = nullptr;
ItemUjamushi::Mgr* ItemUjamushi::mgr = nullptr;
ItemWeed::Mgr* ItemWeed::mgr = nullptr;
ItemTreasure::Mgr* ItemTreasure::mgr = nullptr;
ItemPlant::Mgr* ItemPlant::mgr = nullptr;
ItemRock::Mgr* ItemRock::mgr = nullptr;
ItemCave::Mgr* ItemCave::mgr = nullptr;
ItemBridge::Mgr* ItemBridge::mgr = nullptr;
ItemDengekiGate::Mgr* ItemDengekiGate::mgr = nullptr;

void ItemTuffhead::Item::save(Stream& stream) {
  stream.writeByte(static_cast<std::uint8_t>(((mHeadType & 0xF) << 4) | (mColour & 0xF)));
  stream.writeFloat(mPosition.x);
  stream.writeFloat(mPosition.y);
  stream.writeFloat(mPosition.z);
}

void ItemTuffhead::Item::load(Stream& stream) {
  const std::uint8_t head = stream.readByte();
  mColour = head & 0xF;
  mHeadType = head >> 4;
  Vector3f position;
  stream.readVector3(position);
  setPosition(position, false);
}

BaseGenItemMgr* BaseGenItemMgr::sMgrs[kCapacity] = {};

BaseGenItemMgr::BaseGenItemMgr(std::uint32_t id) : mItemID(id) {
  for (BaseGenItemMgr*& slot : sMgrs) {
    if (slot == nullptr) {
      slot = this;
      return;
    }
  }
}

BaseGenItemMgr::~BaseGenItemMgr() {
  for (BaseGenItemMgr*& slot : sMgrs) {
    if (slot == this) slot = nullptr;
  }
}

BaseGenItemMgr* BaseGenItemMgr::getMgrByKey(std::uint32_t key, int& index) {
  const FourCharId wanted(key);
  for (int i = 0; i < kCapacity; ++i) {
    BaseGenItemMgr* mgr = sMgrs[i];
    if (mgr == nullptr) continue;
    // A '*' of the manager's id matches any character of the key.
    if (wanted.matchWildcard(mgr->mItemID.mId, '*')) {
      index = i;
      return mgr;
    }
  }
  index = -1;
  return nullptr;
}

BaseGenItemMgr* BaseGenItemMgr::getMgrByIndex(int index) {
  return index >= 0 && index < kCapacity ? sMgrs[index] : nullptr;
}

void BaseGenItemMgr::forgetAll() {
  for (BaseGenItemMgr*& slot : sMgrs) slot = nullptr;
}

}  // namespace Game

namespace Game {

bool BaseItem::stimulate(Interaction& interaction) {
  return interaction.actCommon(this) && interaction.actItem(this);
}

}  // namespace Game
