// File: Game/Navi.h
//
// The captains as the world services see them: a walking body with its
// index (0 or 1), its controller (null when none) and its party; the
// captain manager gives a captain by number and the one under the
// player's control, and holds the animation list every walking body
// plays. A first version that holds what rumble, the camera and the tuffs
// read. Game thread only.
#pragma once

#include "Game/FakeTuff.h"

class Controller;
class Q3DModelData;

namespace Game {

class Navi : public FakeTuff {
 public:
  explicit Navi(int index) : mNaviIndex(index) { mObjectTypeID = 1; }
  void getBoundingSphere(Sys::Sphere& sphere) override {
    sphere.mPosition = mPosition;
    sphere.mRadius = 10.0f;
  }
  // The rotation stays; the translation follows the position.
  void updateTrMatrix() override { mBaseTrMatrix.setColumn(3, mPosition); }
  bool isNavi() override { return true; }
  bool stimulate(Interaction& interaction) override;
  const char* getCreatureName() override { return "Navi"; }
  float getMouthStickScale() override { return mNaviIndex == 0 ? 1.3f : 1.5f; }
  void setFaceDir(float angle) { mFaceDir = angle; }
  // The party: the creatures following this captain (the camera centres
  // on them too); false when full.
  bool addFollower(Creature* creature);
  void clearParty() { mPartyCount = 0; }

  static constexpr int kPartyCapacity = 128;

  Controller* mController = nullptr;
  // The aiming cursor in front of the captain.
  Vector3f mCursorPosition{0.0f, 0.0f, 0.0f};
  int mNaviIndex = 0;
  Creature* mParty[kPartyCapacity] = {};
  int mPartyCount = 0;
};

class NaviMgr : public QKRHeapObject {
 public:
  static constexpr int kNaviCount = 2;

  NaviMgr();
  ~NaviMgr();

  // Captain 0 or 1; null for other numbers or before it is born.
  Navi* getAt(int index) const;
  // The captain under the player's control, null when none.
  Navi* getActiveNavi() const { return getAt(mActiveNaviIndex); }
  // The captains whose alive test holds.
  int countAliveNavis() const {
    int count = 0;
    for (Navi* navi : mNavis) count += navi != nullptr && navi->isAlive() ? 1 : 0;
    return count;
  }
  // Makes captain index (0 or 1) when it does not exist; null otherwise.
  Navi* birth(int index);
  // The first captain not yet born, null when both are.
  Navi* birth();
  // The captains' archives: the walking bodies' animation list
  // ("animMgr.txt" of "/user/Arvell/tuff/texts.szs" over the motion folder
  // of "/user/Arvell/tuff/tuffs.szs", whose captain model gives its scaling
  // rule) when it is not loaded yet.
  void loadArchive();

  Navi* mNavis[kNaviCount] = {};
  int mActiveNaviIndex = -1;
  // Hidden from view while a cut scene runs.
  bool mMovieHidden = false;
  Q3DModelData* mNaviModelData = nullptr;
  // The animation list this manager built (forgotten when it goes).
  SysShape::AnimMgr* mBuiltAnimMgr = nullptr;
};

extern NaviMgr* naviMgr;

}  // namespace Game
