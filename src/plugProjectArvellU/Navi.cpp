// The captain manager: captains by number and the one under control.
#include "Game/Navi.h"
#include "Game/Interaction.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "sysVTU/ShapeAnimation.h"

namespace Game {

NaviMgr* naviMgr = nullptr;

NaviMgr::NaviMgr() { naviMgr = this; }

NaviMgr::~NaviMgr() {
  for (Navi*& navi : mNavis) {
    delete navi;
    navi = nullptr;
  }
  if (mBuiltAnimMgr != nullptr && FakeTuff::sAnimMgr == mBuiltAnimMgr) FakeTuff::sAnimMgr = nullptr;
  if (naviMgr == this) naviMgr = nullptr;
}

void NaviMgr::loadArchive() {
  QKRArchive* texts =
      QKRArchive::mount("/user/Arvell/tuff/texts.szs", QKRArchive::kMountMem, QKRHeap::getCurrentHeap(), 1);
  QKRArchive* tuffs =
      QKRArchive::mount("/user/Arvell/tuff/tuffs.szs", QKRArchive::kMountMem, QKRHeap::getSystemHeap(), 1);
  if (tuffs != nullptr && mNaviModelData == nullptr) {
    void* file = tuffs->loadByPath("vesk_model/vesk1.bmd");
    const std::int32_t bytes = file != nullptr ? tuffs->dataSize(file) : 0;
    if (bytes > 0) mNaviModelData = Q3DModelLoader::loadModel(file, static_cast<std::uint32_t>(bytes), 0x20000030);
  }
  if (texts != nullptr && tuffs != nullptr && FakeTuff::sAnimMgr == nullptr) {
    mBuiltAnimMgr = SysShape::AnimMgr::load(texts, "animMgr.txt", tuffs, mNaviModelData, "motion");
    FakeTuff::sAnimMgr = mBuiltAnimMgr;
  }
  if (texts != nullptr) texts->dismount();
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
