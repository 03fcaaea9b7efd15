// File: Game/Nest.h
//
// The enemy nest (`Game::Nest`, type 83): the lair some burrowing enemies
// sit in, born by its owner as a companion. A motionless, untargetable
// scenery object: it never moves, animates or fights, has no states, and
// its manager draws every nest itself from one of two shared models (the
// type's own, or the Jigumo's lair "JigumoHouse") with a per-nest alpha.
// When its owner dies the nest fades out over its draws and removes
// itself. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "sysCommonU/Matrix34.h"

class Viewport;

namespace Game::Nest {

constexpr int kType = 83;
constexpr int kJigumoOwner = 63;
// The fade: draws before the alpha starts to fall, the step per draw.
constexpr int kFadeDelay = 80;
constexpr int kAlphaStep = 10;
constexpr std::uint32_t kBmdFlags = 0x20240010u;

class Obj : public EnemyBase {
 public:
  Obj() = default;

  void onInit(CreatureInitArg* arg) override;
  void birth(const Vector3f& position, float faceDir) override;
  void doEntry() override {}
  void doViewCalc() override {}
  void doSimulation(float) override {}
  void setInitialSetting(void*) override {}
  void update() override {}
  void doUpdate() override {}
  void doUpdateCommon() override {}
  void doAnimationCalc() override {}
  void doAnimationCulled() override {}
  float getSoundAnimFrame() override { return 0.0f; }
  float getSoundAnimRate() override { return 1.0f; }
  bool isTuffletTarget() override { return false; }
  int getEnemyTypeID() override { return kType; }

  // The Jigumo's nest shows the lair; every other owner's the first model.
  void setOwnerType(int type) { mPanHouseModel = type == kJigumoOwner ? 0 : 1; }
  // Started by the owner's death: the draws fade the nest away.
  void startFade() { mFadeCounter = 1; }

  std::uint8_t mPanHouseModel = 1;
  std::int16_t mAlpha = 255;
  std::int32_t mFadeCounter = 0;
  // The alpha and placement of the last draw.
  std::int16_t mDrawnAlpha = 0;
  Matrix34 mPlacement = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  // The viewport's view matrix x the placement, the position and normal
  // matrix of the last draw.
  Matrix34 mViewPlacement = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  int mDraws = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }
  void loadModelData(QKRArchive* archive) override;
  using EnemyMgrBase::loadModelData;
  void loadAnimData() override {}
  void initObjects() override;
  // Draws every living, updatable nest (one fade step each).
  void doSimpleDraw(Viewport* viewport) override;
  // The model data a nest shows.
  Q3DModelData* modelOf(const Obj& nest) const { return nest.mPanHouseModel != 0 ? mModelData : mLairModel; }

  Obj* mObjects = nullptr;
  Q3DModelData* mLairModel = nullptr;
};

}  // namespace Game::Nest
