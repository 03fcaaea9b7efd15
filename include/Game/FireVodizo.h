// File: Game/FireVodizo.h
//
// The FireVodizo (`Game::FireVodizo`, type 33): a Vodizo whose body
// burns. It sleeps, wakes, walks, bites, shakes off and dies as the
// Vodizo family does; while it burns every tuff or captain touching it
// catches fire, water puts the fire out with steam and it lights again on
// its first living frame out of the water, and dying puts it out with a
// smoke. The fire's texture and colour animations play while it burns and
// run down to a stop after it went out; without either file the manager
// stops the game. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyMgrBase.h"
#include "Game/VodizoBase.h"
#include "efx/efxEnemyFamily.h"
#include "sysVTU/MaterialAnim.h"

namespace Game::FireVodizo {

constexpr int kType = 33;
inline constexpr const char* kTexAnimationPath = "/enemy/data/FireVodizo/yakivodizo.btk";
inline constexpr const char* kColourAnimationPath = "/enemy/data/FireVodizo/yakivodizo.brk";
// The sound of the fire going out, and of every frame it burns.
constexpr std::uint32_t kPutOutSe = 0x58B5;
constexpr std::uint32_t kBurnSe = 0x50B4;
// The fire animations' speed while lit, in frames a second.
constexpr float kFireSpeed = 30.0f;

class Obj : public VodizoBase::Obj {
 public:
  Obj();

  // The family's, its effects bound again, then lit, the fire animations
  // from their start.
  void onInit(CreatureInitArg* arg) override;
  // Put out (not in water), then the enemy's.
  void onKill(CreatureKillArg* arg) override;
  // The family's, then fire for a touching tuff or captain while it burns.
  void collisionCallback(CollEvent& event) override;
  void getShadowParam(ShadowParam& param) override;
  // The enemy's, then the fire.
  void doUpdateCommon() override;
  // The fire animations, then the model's materials record them.
  void changeMaterial() override;
  int getEnemyTypeID() override { return kType; }
  void doEffectsSuspend() override;
  void doEffectsResume() override;
  void createEffect() override;
  // The body's fire and bursts on "body", the bubble on "head".
  void setupEffect() override;
  // The fire's burst, while it burns.
  void onFlickStart() override;

  // Lit (and the body's fire) unless it burns already; the animations at
  // full speed.
  void startBurning();
  // Out, with steam in water or smoke elsewhere, while it burns.
  void putOutFire(bool inWater);
  // The burning sound and the body's fire for its distance; water puts
  // it out, and a living one out of water lights again.
  void updateFire();
  // The speed the fire animations play at this frame.
  void updateFireMaterial();

  bool mBurning = false;
  // Live in the object (the enemy heap runs no destructors).
  efx::TYakiBody mBody;
  efx::TYakiFlick mFlick;
  efx::TYakiDeadsmoke mDeadSmoke;
  efx::TYakiSteam mSteam;
  float mFireAnimSpeed = kFireSpeed;
  Sys::MatLoopAnimator mMatAnimators[2];
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  int getEnemyTypeID() override { return kType; }
  void doAlloc(int count) override { mObjs = new Obj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjs[index]; }
  void createParms() override { init(new VodizoBase::Parms()); }
  SysShape::Model* createModel() override;
  // Every material in the second mode.
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  // The fire's texture and colour animations; without either the game
  // stops.
  void loadTexData() override;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;

  Obj* mObjs = nullptr;
  Sys::MatTexAnimation* mTexAnimation = nullptr;
  Sys::MatTevRegAnimation* mColourAnimation = nullptr;
};

}  // namespace Game::FireVodizo
