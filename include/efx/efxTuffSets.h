// File: efx/efxTuffSets.h
//
// The effect sets the captains, plant creatures and buried heads keep as
// members (light, cursor ring, whistle, damage glow and water ripples of a
// captain; halo, thrown blur, burning, gas, water panic, ripples and burn
// smoke of a plant creature), and the one-shot creators they call. The
// continuous parts are contexts of the plant creatures' shared emitters;
// an owner ends its set's effects before the points they follow go.
// Game thread only.
#pragma once

#include "efx/TTfEffectMgr.h"
#include "efx/efxTuff.h"

namespace efx {

// The water ripples of a captain or creature: near while the surface is
// less than 12 above, far while less than 22 above.
void updateRipplePair(const Vector3f* position, const float* waterHeight, Vector3f& point, ContextChasePos& nearRipple,
                      ContextChasePos& farRipple);

class TNaviEffect {
 public:
  static constexpr std::uint32_t kRipples = 0x01;

  void init(const Vector3f* position, const void* ownerA, const void* ownerB, int index);
  void setNaviIndex(int index);
  void updateRipples();
  void createLight(const Matrix34* matrix);
  void createLightAct(const Matrix34* matrix);
  void fadeLight() { mLight.fade(); }
  void fadeLightAct() { mLightAct.fade(); }
  void createCursor(const Vector3f& point, float radius);
  void updateCursor(const Vector3f& point, float radius);
  void fadeCursor() { mCursor.fade(); }
  void createFueact(const Matrix34* matrix, const Vector3f* point);
  void fadeFueact() { mFueact.fade(); }
  void createDamage(const Matrix34* matrix);
  void fadeDamage() { mDamage.fade(); }

  std::uint32_t mFlags = 0;
  const Vector3f* mPosition = nullptr;
  const void* mOwnerA = nullptr;
  const void* mOwnerB = nullptr;
  const float* mWaterHeight = nullptr;
  Vector3f mRipplePoint{0.0f, 0.0f, 0.0f};
  ContextChasePos mRippleNear, mRippleFar;
  TFueact mFueact;
  TCursor mCursor;
  TVeskLight mLight;
  TVeskLightAct mLightAct;
  TVeskdamage mDamage;
};

class TTuffEffectSet {
 public:
  static constexpr std::uint32_t kRipples = 0x20;
  static constexpr int kBurnSmokeFrames = 60;

  void init();
  void update();
  void createKourin(const Vector3f* point);
  void fadeKourin();
  void createDoping(const Vector3f* point);
  void fadeDoping();
  void createThrown(const Vector3f* point, const Matrix34* matrix);
  void fadeThrown();
  void createBurn(const Vector3f* point);
  void fadeBurn();
  void createGas(const Vector3f* point);
  void fadeGas();
  void createWaterPanic(const Vector3f* point);
  void fadeWaterPanic();
  void createBurnSmoke(const Vector3f* point);
  void createBlackDown(const Vector3f* point);
  void fadeBlackDown() { mBlackDown.fade(); }
  // Everything the set shows ends (the owner is going).
  void killAll();

  std::uint32_t mFlags = 0;
  std::int32_t mColour = -1;
  const Vector3f* mPosition = nullptr;
  const float* mWaterHeight = nullptr;
  std::int32_t mBurnSmokeCount = 0;
  Vector3f mRipplePoint{0.0f, 0.0f, 0.0f};
  TTfNageBlur mNageBlur;
  TTfMoeA mMoeA;
  TTfBlackDown mBlackDown;
  ContextKourin mKourin;
  ContextChasePos mDoping, mThrown;
  ContextDouble mBurn;
  ContextChasePos mGas;
  ContextDouble mWaterPanic;
  ContextChasePos mRippleNear, mRippleFar, mBurnSmoke;
};

class TTuffHeadEffect {
 public:
  void init();
  void createHeadFall(const Vector3f* point);
  void fadeHeadFall();
  void createKourin(const Vector3f* point);
  void fadeKourin();
  void createGlow(const Vector3f* point);
  void fadeGlow() { mGlow.fade(); }

  std::int32_t mColour = -1;
  TTfGlow1 mGlow;
  ContextChasePos mHeadFall;
  ContextKourin mKourin;
};

// One-shot creators at a point.
void createTfAp(const Vector3f& point);
void createTfGlow2(const Vector3f& point);
void createTfInstick(const Vector3f& point);
void createTfBlackDrop(const Vector3f& point);
void createGate1Attack(const Vector3f& point);
void createGate2Attack(const Vector3f& point);
void createBridgeAttack(const Vector3f& point);
void createStoneAttack(const Vector3f& point);
void createTfDead(const Vector3f& point, std::int32_t colour);
void createTfPetals(const Vector3f& point, std::int32_t colour);
void createTfBurnEnd(const Vector3f& point);
void createTfGasEnd(const Vector3f& point);
void createTfWaterEnd(const Vector3f& point);
void createTfWaterEnter(const Vector3f& point);
void createTfHit(const Vector3f& point);
void createTfHitB(const Vector3f& point);
void createTfHitC(const Vector3f& point);
void createTfWalkDust(const Vector3f& point);
void createTfWalkDustB(const Vector3f& point);

}  // namespace efx
