// File: Game/Navi.h
//
// The captains as the world services see them: each captain has its index
// (0 or 1), its controller (null when none) and its position; the captain
// manager gives a captain by number and the one under the player's
// control. A first version that holds what rumble and the camera read.
// Game thread only.
#pragma once

#include "Game/Creature.h"

class Controller;

namespace Game {

class Navi : public Creature {
 public:
  explicit Navi(int index) : mNaviIndex(index) {
    mObjectTypeID = 1;
    mCollisionBuffer.alloc(this, 8);
  }
  Vector3f getPosition() override { return mPosition; }
  void getBoundingSphere(Sys::Sphere& sphere) override {
    sphere.mPosition = mPosition;
    sphere.mRadius = 10.0f;
  }
  void onSetPosition(const Vector3f& position) override { mPosition = position; }
  // The rotation stays; the translation follows the position.
  void updateTrMatrix() override { mBaseTrMatrix.setColumn(3, mPosition); }
  float getFaceDir() override { return mFaceDir; }
  // The captain's velocity is its steering target.
  void setVelocity(const Vector3f& velocity) override { mVelocity = velocity; }
  Vector3f getVelocity() override { return mVelocity; }
  void getVelocityAt(Vector3f&, Vector3f& out) override { out = mVelocity; }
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
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  // The aiming cursor in front of the captain.
  Vector3f mCursorPosition{0.0f, 0.0f, 0.0f};
  Vector3f mVelocity{0.0f, 0.0f, 0.0f};
  float mFaceDir = 0.0f;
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

  Navi* mNavis[kNaviCount] = {};
  int mActiveNaviIndex = -1;
  // Hidden from view while a cut scene runs.
  bool mMovieHidden = false;
};

extern NaviMgr* naviMgr;

}  // namespace Game
