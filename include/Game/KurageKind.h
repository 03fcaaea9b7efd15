// File: Game/KurageKind.h
//
// What each kind of floating bag runs alike over its own classes: its
// effects (`Game::KurageBase::EffectObj`: the eyes, the hire, the sparkle
// and the death run follow the model's joints, the suction stands at its
// point, the bomb and the flick burst where they happen; the kinds keep
// their own drawing on and off) and its manager
// (`Game::KurageBase::KindMgr`). Game thread only.
#pragma once

#include <cstdint>

#include "Game/KurageBase.h"
#include "efx/efxBase.h"
#include "sysVTU/ShapeModel.h"

namespace Game::KurageBase {

// `Fx` names the kind's effect classes: Eye, Hire, Kira, Sui, Deadrun,
// Bomb and Flick.
template <class Fx>
class EffectObj : public Obj {
 public:
  using Obj::Obj;

  void setupEffects() override {
    auto world = [](SysShape::Joint* j) { return j != nullptr ? j->getWorldMatrix() : nullptr; };
    mEyeLeft.mMtx = world(mLeftEyeJoint);
    mEyeRight.mMtx = world(mRightEyeJoint);
    mHire.setMatrix(world(mHireJoint));
    mDeadrun.mMtx = world(mCenterJoint);
  }
  void startEffects() override {
    mEyeLeft.create(nullptr);
    mEyeRight.create(nullptr);
    mHire.create(nullptr);
    mKira.create(nullptr);
  }
  void startDeadEffect() override {
    mEyeLeft.fade();
    mEyeRight.fade();
    mKira.fade();
    mDeadrun.create(nullptr);
  }
  void finishDeadEffect() override {
    mHire.fade();
    mDeadrun.fade();
  }
  void fadeSuckEffect() override { mSui.fade(); }
  void createSuckEffect(const Vector3f& point) override {
    efx::Arg arg(point);
    mSui.create(&arg);
  }
  void setSuckEffectPosition(const Vector3f& point) override { mSui.setGlobalTranslation(point); }
  void setHireLifeTime(int frames) override { mHire.setParticleLife(static_cast<std::int16_t>(frames)); }
  void createBombEffect() override {
    const Matrix34* m = mCenterJoint != nullptr ? mCenterJoint->getWorldMatrix() : nullptr;
    efx::Arg arg(m != nullptr ? m->getColumn(3) : mPosition);
    typename Fx::Bomb().create(&arg);
    ++mBombs;
  }
  void createFlickEffect() override {
    efx::Arg arg(mPosition);
    typename Fx::Flick().create(&arg);
    ++mFlicks;
  }

  // The effects live in the object (the enemy heap runs no destructors).
  typename Fx::Eye mEyeLeft;
  typename Fx::Eye mEyeRight;
  typename Fx::Hire mHire;
  typename Fx::Kira mKira;
  typename Fx::Sui mSui;
  typename Fx::Deadrun mDeadrun;
};

// A kind's manager: its own objects and parameters; each object looks up
// its joints and "suck" part once the objects are set up.
template <class KindObj, class KindParms>
class KindMgr : public Mgr {
 public:
  using Mgr::Mgr;
  void doAlloc(int count) override { mObjects = new KindObj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override { init(new KindParms()); }
  void initObjects() override {
    EnemyMgrBase::initObjects();
    for (int i = 0; i < mMaxObjects; ++i) mObjects[i].resolveParts();
  }

  KindObj* mObjects = nullptr;
};

}  // namespace Game::KurageBase
