// File: Game/DynCreature.h
//
// Creatures that tumble, roll and settle by themselves (the pellets):
// - `DynamicsParms` ("Dynamics"): the contact and friction settings;
// - `RigidBody`: two states of position, velocity, force and torque
//   accumulators, angular velocity and momentum, orientation and inertia,
//   and the body matrix;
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

// The rigid body of a dynamic creature: two states (0 the current one; 1
// takes a copy of the current position and orientation at every step) of
// position, velocity, force, angular velocity, angular momentum, torque,
// orientation and world inverse inertia; the inverse mass and the body's
// inverse inertia turn forces and impulses into motion.
struct RigidBody {
  struct State {
    Vector3f mPosition{0.0f, 0.0f, 0.0f};
    Vector3f mVelocity{0.0f, 0.0f, 0.0f};
    Vector3f mForce{0.0f, 0.0f, 0.0f};
    Vector3f mAngularVelocity{0.0f, 0.0f, 0.0f};
    Vector3f mAngularMomentum{0.0f, 0.0f, 0.0f};
    Vector3f mTorque{0.0f, 0.0f, 0.0f};
    Quat mOrientation{1.0f, 0.0f, 0.0f, 0.0f};
    Matrix34 mWorldInverseInertia = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  };

  // Both states at the position with the orientation, at rest, nothing
  // accumulated, identity inertias, inverse mass 1.
  void initPosition(const Vector3f& position, const Quat& orientation = Quat(1.0f, 0.0f, 0.0f, 0.0f));
  // The world transform from the state's position and orientation.
  void computeMatrix(int state);
  // One step of the state over dt: the position with the velocity it had,
  // then the velocity from the force; the momentum from the torque and the
  // angular velocity from it; the orientation turned and normalised.
  void integrate(float dt, int state);
  // The impulse response of a contact at the point against a fixed surface
  // with the normal; false when the point separates (nothing changes).
  bool resolveContact(int state, const Vector3f& point, const Vector3f& normal, float elasticity);
  // Force and torque zero; the angular momentum loses the "Dynamics"
  // rotation damp.
  void clearForces(int state);

  Vector3f pointVelocity(const Vector3f& point) const;

  float mInverseMass = 1.0f;
  Matrix34 mMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  State mStates[2];
  Matrix34 mBodyInverseInertia = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  std::uint8_t mFlags = 0;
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

  DynCreature();
  ~DynCreature() override;

  Vector3f getPosition() override { return mRigid.mStates[0].mPosition; }
  Vector3f getVelocity() override { return mRigid.mStates[0].mVelocity; }
  void setVelocity(const Vector3f& velocity) override { mRigid.mStates[0].mVelocity = velocity; }
  // Re-initialises the body there with no rotation; the matrix follows.
  void onSetPosition(const Vector3f& position) override;
  void updateTrMatrix() override { mBaseTrMatrix = mRigid.mMatrix; }
  void getVelocityAt(Vector3f& point, Vector3f& out) override { out = mRigid.pointVelocity(point); }
  // The body's turning term of an impulse at the point along the normal.
  float getAngularEffect(Vector3f& point, Vector3f& normal) override;
  Vector3f getVelocityAt(const Vector3f& point) const { return mRigid.pointVelocity(point); }
  // Adds push times the creature's mass to the body's velocity.
  void addPush(const Vector3f& push) { mRigid.mStates[0].mVelocity += push * mMass; }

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
