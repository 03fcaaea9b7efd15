// File: Quarto/QPA/QPAEmitter.h
//
// Emitters, particles and the manager that owns them. The manager
// allocates fixed pools of emitters and particle nodes at construction and
// nothing afterwards; each game frame `calc` advances every emitter of
// every group and `draw` records one group's geometry as VX commands.
// All randomness comes from each emitter's own linear congruential state,
// so effects replay identically. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QPA/QPAResource.h"
#include "Quarto/support/QSUPtrList.h"
#include "vesper/mtx/types.h"

// Runs particle effects out of fixed pools: the manager hands out emitters by group, and each
// emitter keeps its live particles and its children in two linked lists of pooled nodes. While an
// emitter is processed, the shared QPAEmitterWork record carries its state from step to step, so
// emitters have to be handled one after another. A resource manager must be registered in a slot
// before an emitter can be created from that slot. After that the game calls calc once a frame and
// draw once for each group it wants to see.
class QKRHeap;
class QPAEmitter;
class QPAResourceManager;

struct QPAParticle {
  // Each flag is a separate bit of mFlags, so they combine by OR: kChild with kHidden gives 0x04 |
  // 0x08 = 0x0C. Change them by mask, because a plain assignment drops the others.
  static constexpr std::uint32_t kDeleteRequest = 0x02;
  static constexpr std::uint32_t kChild = 0x04;
  static constexpr std::uint32_t kHidden = 0x08;
  static constexpr std::uint32_t kFollow = 0x20;
  static constexpr std::uint32_t kNoFields = 0x40;

  void initParticle(QPAEmitterWork* work);
  void initChild(QPAEmitterWork* work, QPAParticle* parent);
  bool calc(QPAEmitterWork* work);
  bool calcChild(QPAEmitterWork* work);
  bool isChildEmissionFrame(QPAEmitterWork* work) const;
  float getNextPositionX(const QPAEmitter* emitter) const;
  float getNextPositionY(const QPAEmitter* emitter) const;
  float getNextPositionZ(const QPAEmitter* emitter) const;

  float mPosition[3], mLocalPosition[3], mBasePosition[3];
  // Motion is kept as separate terms because a force field adds its result to the term its block
  // names; merging them would lose that choice.
  float mVelocity[3], mBaseVelocity[3], mAccelVelocity[3], mFieldVelocity[3];
  float mBaseAxis[3];
  float mScaleX, mScaleY, mBaseScale, mWaveFactor, mMoment, mDrag;
  std::uint32_t mSpare, mFlags;
  std::int16_t mAge, mLifeTime;
  float mLifeRatio;
  // With 65536 units to a turn, a quarter turn is 16384, and a sum that wraps from 32767 to -32768
  // still names the next angle, so no clamp is needed.
  std::int16_t mRotAngle, mRotSpeed;
  std::uint8_t mPrmColour[4], mEnvColour[4];
  std::uint8_t mTexIndex, mAnimOffset, mAlpha;
};

// A node of the particle pool: its two list pointers, then the particle.
struct QPAParticleNode {
  QPAParticleNode* mPrev;
  QPAParticleNode* mNext;
  QPAParticle mParticle;
};

// The links live in the node itself, so a node can be in one list at a time and must leave it
// before being pushed onto another.
struct QPAParticleList {
  QPAParticleNode* mHead = nullptr;
  QPAParticleNode* mTail = nullptr;
  std::uint32_t mCount = 0;

  void pushFront(QPAParticleNode* node);
  void pushBack(QPAParticleNode* node);
  QPAParticleNode* popFront();
  // A node does not record which list holds it, so call this on the list that does; otherwise
  // mCount stops matching the chain.
  void unlink(QPAParticleNode* node);
};

class QPAEmitterCallBack {
 public:
  // Pure, so the class stays abstract although the hooks have empty defaults. It still needs a
  // definition, because derived destructors call it.
  virtual ~QPAEmitterCallBack() = 0;
  virtual void beforeCalc(QPAEmitter*) {}
  virtual void afterCalc(QPAEmitter*) {}
  virtual void beforeDraw(QPAEmitter*) {}
  virtual void afterDraw(QPAEmitter*) {}
};

class QPAParticleCallBack {
 public:
  virtual ~QPAParticleCallBack() = 0;
  // The emitter is passed along because a particle holds no pointer back to it.
  virtual void calc(QPAEmitter*, QPAParticle*) {}
  virtual void draw(QPAEmitter*, QPAParticle*) {}
};

// The scratch record every step of the emitter being processed shares.
struct QPAEmitterWork {
  QPAEmitter* mEmitter;
  QPAResource* mResource;
  QPAResourceManager* mResourceManager;
  std::uint32_t mMasterRandom;
  float mVolumePos[3], mVelOmni[3], mVelAxis[3];
  float mVolumeSize, mVolumeMinRad, mVolumeSweep;
  std::uint32_t mEmitCount, mFixedIndex;
  Mtx mDirectionMtx, mGlobalRotation, mEmitterRotation, mEmitterRotScale;
  float mLocalTranslate[3], mTotalScale[3], mGlobalDirection[3], mGlobalScale[3];
  float mEmitterPosition[3];
  // Drawing.
  Mtx mViewMtx, mProjectionMtx, mYBillboardMtx;
  float mDrawScale[2], mPivot[2];
  std::uint32_t mDirSource, mRotAxis, mPlane, mCross, mProjectionType;
  // Points at an existing list rather than holding a copy. Together with mCurrentNode it lets a
  // step that receives no particle argument reach the particles.
  QPAParticleList* mDrawList;
  QPAParticleNode* mCurrentNode;
  std::int16_t mColourFrame;
  std::uint8_t mDrawPass;
  // Fixed-interval sphere: point in ring, points in ring, ring, rings.
  std::uint32_t mSpherePoint, mSphereRingPoints, mSphereRing, mSphereRings;
  // One value for the whole record, not one per particle, so it must be used before the next
  // particle's step overwrites it.
  float mScaleRatio;
};

class QPAEmitter {
 public:
  static constexpr std::uint32_t kStopEmit = 0x001;
  static constexpr std::uint32_t kFrozen = 0x002;
  static constexpr std::uint32_t kNotDrawn = 0x004;
  static constexpr std::uint32_t kEmitFinished = 0x008;
  static constexpr std::uint32_t kFirstEmit = 0x010;
  static constexpr std::uint32_t kEmitFrame = 0x020;
  static constexpr std::uint32_t kImmortal = 0x040;
  static constexpr std::uint32_t kChildPass = 0x080;
  static constexpr std::uint32_t kEndRequest = 0x100;
  static constexpr std::uint32_t kDeleted = 0x200;

  QPAEmitter() : mLink(this) {}
  void initFromResource(QPAResource* resource, std::uint32_t seed);
  QPAParticle* createParticle();
  QPAParticle* createChild(QPAParticle* parent);
  void deleteAllParticles();
  std::uint32_t getEmitCount() const;
  void getOriginPosition(float out[3]) const;
  // One draw of the emitter's generator.
  std::uint32_t nextRandom() {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. A state of 0 is valid:
    // it gives 1013904223, and a state of 1 gives 1015568748.
    mRandom = mRandom * 1664525u + 1013904223u;
    return mRandom;
  }
  std::uint32_t getParticleCount() const { return mParticles.mCount; }
  std::uint32_t getChildCount() const { return mChildren.mCount; }

  // These are the emitter's own values, so changing them leaves the resource's constant block, and
  // other emitters built from it, as they were.
  float mLocalScale[3], mLocalTranslate[3], mLocalDirection[3];
  std::int32_t mMaxFrame;
  float mRate, mVolumeSweep, mVolumeMinRad;
  float mInitVelOmni, mInitVelAxis, mInitVelDir, mSpread, mInitVelRandom, mAirResist;
  std::int16_t mLocalRotation[3], mLifeTime;
  std::uint16_t mVolumeSize;
  std::uint8_t mRateStep;
  QSUPtrLink mLink;
  Mtx mGlobalRotation;
  float mGlobalScale[3], mGlobalTranslate[3], mGlobalParticleScale[2];
  std::uint8_t mGlobalPrmColour[4], mGlobalEnvColour[4];
  std::uint32_t mUserWord;
  std::uint32_t mRandom;
  QPAParticleList mParticles, mChildren;
  QPAParticleList* mFreeList;
  class QPAEmitterManager* mManager;
  QPAResource* mResource;
  QPAEmitterCallBack* mEmitterCallBack;
  QPAParticleCallBack* mParticleCallBack;
  std::uint32_t mFlags;
  float mEmitRemainder, mParticleBaseScale;
  std::uint32_t mFrame;
  std::int16_t mStartFrameCount, mRateStepCount;
  std::uint8_t mPrmColour[4], mEnvColour[4];
  std::uint8_t mDrawTimes, mTexIndex, mGroupId, mSlotId;
};

class QPAEmitterManager {
 public:
  QPAEmitterManager(std::uint32_t maxParticles, std::uint32_t maxEmitters, QKRHeap* heap,
                    std::uint8_t groupCount, std::uint8_t slotCount);
  void registerResourceManager(QPAResourceManager* manager, std::uint8_t slot);
  // Null for an unknown resource, a full pool, or a group or slot out of
  // range or without a manager.
  QPAEmitter* createEmitter(const float position[3], std::uint16_t resourceId, std::uint8_t groupId,
                            std::uint8_t slotId, QPAEmitterCallBack* emitterCallBack,
                            QPAParticleCallBack* particleCallBack);
  void calc();
  void draw(const Mtx view, const Mtx projection, std::uint8_t groupId);
  void forceDeleteEmitter(QPAEmitter* emitter);
  void deleteGroupEmitters(std::uint8_t groupId);
  void deleteAllEmitters();
  // Takes a slot, not a resource id. A 16-bit id passed here would be narrowed silently, so 259
  // would select slot 3.
  void deleteEmittersOfResource(std::uint8_t slot);
  void calcYBillboardMatrix();

  std::uint32_t getFreeParticleCount() const { return mFreeParticles.mCount; }
  std::uint32_t getEmitterCount(std::uint8_t groupId) const;
  // mWork starts null, so it doubles as the sign that construction succeeded; test this before
  // using the manager.
  bool ok() const { return mWork != nullptr; }

  QSUPtrList* mGroups = nullptr;
  QSUPtrList mFreeEmitters;
  QPAParticleList mFreeParticles;
  QPAResourceManager** mSlots = nullptr;
  QPAEmitterWork* mWork = nullptr;
  QPAEmitter* mEmitterPool = nullptr;
  QPAParticleNode* mParticlePool = nullptr;
  std::uint32_t mMaxEmitters, mMaxParticles;
  std::uint8_t mGroupCount, mSlotCount;
};
