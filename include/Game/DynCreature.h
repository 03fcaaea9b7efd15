// File: Game/DynCreature.h
//
// Creatures that tumble, roll and settle by themselves (the pellets):
// - `DynamicsParms` ("Dynamics"): the contact and friction settings;
// - `RigidBody`: position, velocity, force and torque accumulators, angular
//   velocity, two configurations and the body matrix;
// - `DynParticle`: one collision sphere fixed in its owner's frame, taken
//   from the one global pool `DynParticleMgr` (512 particles, made with the
//   game system);
// - `DynCreature`: a creature moved by a rigid body; each step sweeps every
//   particle through the map (and the platforms, when they exist) and turns
//   contacts into impulses, and `applyFriction` turns them into forces.
// The particle sweeps allocate nothing. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Creature.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/ObjectMgr.h"
#include "sysCommonU/Parameters.h"
#include "sysCommonU/Quat.h"
#include "sysCommonU/Vector3.h"

struct DynamicsParms : public Parameters, public QKRDisposer {
  DynamicsParms();
  ~DynamicsParms() override;

  Parm<bool> mNewFriction;      // d009
  Parm<float> mStaticParm;      // d011
  Parm<float> mStatic;          // d010
  Parm<float> mMicroCollision;  // d000
  Parm<bool> mResolveFriction;  // d001
  Parm<float> mElasticity;      // d002
  Parm<bool> mFriction;         // d003
  Parm<bool> mFrictionTanVel;   // d004
  Parm<bool> mFixedFriction;    // d005
  Parm<float> mFixedFrictionValue;  // d006
  Parm<bool> mNoRotation;       // d007
  Parm<float> mRotationDamp;    // d008

  static DynamicsParms* sInstance;
};

namespace Game {

// The rigid body of a dynamic creature. Its inverse mass and inverse
// moment of inertia (taken alike about every axis) set how impulses move
// and turn it.
struct RigidBody {
  struct Configuration {
    Vector3f mPosition{0.0f, 0.0f, 0.0f};
    Quat mOrientation{1.0f, 0.0f, 0.0f, 0.0f};
  };

  // At position with no rotation, at rest, nothing accumulated.
  void initPosition(const Vector3f& position);
  // Velocities from the accumulators over dt, then configuration `config`
  // moved by them and the matrix rebuilt.
  void integrate(float dt, int config);
  // Clears force and torque; the angular velocity loses the rotation damp.
  void clearForces();
  // An impulse at point along normal with elasticity e when the point
  // moves into the surface; answers whether it did.
  bool resolveCollision(const Vector3f& point, const Vector3f& normal, float elasticity);

  Vector3f pointVelocity(const Vector3f& point) const;

  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  Vector3f mVelocity{0.0f, 0.0f, 0.0f};
  Vector3f mForce{0.0f, 0.0f, 0.0f};
  Vector3f mAngularVelocity{0.0f, 0.0f, 0.0f};
  Vector3f mTorque{0.0f, 0.0f, 0.0f};
  Configuration mConfigs[2];
  Matrix34 mMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  float mInverseMass = 1.0f;
  float mInverseInertia = 1.0f;
};

struct DynParticle {
  virtual ~DynParticle() {}
  virtual void constructor() {}
  virtual void doAnimation() {}
  virtual void doEntry() {}
  virtual void doSetView(int viewportNo) {}
  virtual void doViewCalc() {}
  virtual void doSimulation(float frameTime) {}
  virtual void doDirectDraw(Graphics& graphics) {}

  Vector3f mLocalPosition{0.0f, 0.0f, 0.0f};
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  float mRadius = 1.0f;
  DynParticle* mNext = nullptr;
  Vector3f mContactNormal{0.0f, 0.0f, 0.0f};
  std::uint8_t mIsTouching = 0;
};

class DynParticleMgr : public MonoObjectMgr<DynParticle>, public QKRHeapObject {
 public:
  static constexpr int kCapacity = 512;

  // The pool of count particles, all free; publishes the instance.
  explicit DynParticleMgr(int count = kCapacity);
  ~DynParticleMgr() override;

  void release(DynParticle* particle) { kill(particle); }
};

extern DynParticleMgr* dynParticleMgr;

class DynCreature : public Creature, public MoveInfo::HitCallback {
 public:
  // The largest distance a particle's sweep reaches past its radius.
  static constexpr float kMaxSweep = 50.0f;
  // Positions farther out than this on any axis are a fault.
  static constexpr float kPositionLimit = 128000.0f;
  // The second move constant of the particle sweeps.
  static constexpr float kSweepMoveConstant = 0.6f;

  DynCreature();
  ~DynCreature() override;

  Vector3f getPosition() override { return mRigid.mPosition; }
  Vector3f getVelocity() override { return mRigid.mVelocity; }
  void setVelocity(const Vector3f& velocity) override { mRigid.mVelocity = velocity; }
  // Re-initialises the body there with no rotation; the matrix follows.
  void onSetPosition(const Vector3f& position) override;
  void updateTrMatrix() override { mBaseTrMatrix = mRigid.mMatrix; }
  void getVelocityAt(Vector3f& point, Vector3f& out) override { out = mRigid.pointVelocity(point); }
  Vector3f getVelocityAt(const Vector3f& point) const { return mRigid.pointVelocity(point); }
  // Adds push times the creature's mass to the body's velocity.
  void addPush(const Vector3f& push) { mRigid.mVelocity += push * mMass; }

  // count particles from the pool at the head of the list; when the pool
  // runs dry every particle of the creature goes back and it answers false.
  bool allocParticles(int count);
  void releaseParticles();
  // The n-th particle; null at the list's length, fatal past it.
  DynParticle* getParticleAt(int n);
  int getParticleCount() const;
  int getContactCount() const;
  // Contacting particles over all (0 without particles).
  float getContactRatio() const;
  void updateParticlePositions();

  void simulate(float dt);
  void applyFriction(float friction);
  // The body's collision resolution for the particle being swept.
  void invoke(Vector3f& point, Vector3f& normal) override;
  // The radius a particle is swept with at speed over dt.
  static float sweepRadius(float radius, float speed, float dt);

  RigidBody mRigid;
  DynParticle* mParticles = nullptr;
  Vector3f mCentreOffset{0.0f, 0.0f, 0.0f};
  Vector3f mCentre{0.0f, 0.0f, 0.0f};
  DynParticle* mCurrentParticle = nullptr;
  std::uint8_t mTouchedPrevious = 0;
  std::uint8_t mTouched = 0;
};

}  // namespace Game
