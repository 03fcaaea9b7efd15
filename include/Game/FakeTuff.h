// File: Game/FakeTuff.h
//
// The walking body shared by the captains and the tuffs: a velocity
// steered toward a target velocity over the floor (slopes, slide codes),
// facing, the per-tick move against the map and the platforms, the
// bounding sphere, the water box it is in, two animators (upper body and
// the rest) with the walking motion chosen from the speed actually
// reached, a head that turns to nearby things within its limits, and the
// recovery after a fall out of the world. The parameter blocks every such
// body reads: the common creature block and the walking thresholds.
// Nothing builds a bare FakeTuff. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Creature.h"
#include "Game/EnemyParmsBase.h"
#include "sysCommonU/Parameters.h"
#include "sysVTU/ShapeAnimation.h"

namespace Sys {
struct Triangle;
}
class Q3DJoint;

namespace SysShape {
struct Joint;
}

namespace Game {

// The walking thresholds (speeds in units per second) and the frame
// rates of the walking motions. Two entries share the id fp04: a file
// value for it always goes to the first, the dash start speed.
struct FakeTuffParms : public CreatureParms {
  FakeTuffParms() = default;
  void read(Stream& stream) override;

  struct Parms : public Parameters {
    Parms();
    Parm<float> mStepStart;    // fp01
    Parm<float> mWalkStart;    // fp02
    Parm<float> mRunStart;     // fp03
    Parm<float> mEscapeStart;  // fp04
    Parm<float> mWalkMin;      // fp04 (never read: the id is the dash start's)
    Parm<float> mWalkMax;      // fp05
    Parm<float> mRunMin;       // fp06
    Parm<float> mRunMax;       // fp07
    Parm<float> mEscapeMin;    // fp08
    Parm<float> mEscapeMax;    // fp09
  };
  Parms mFakeTuffParms;
};

// A call-back after the collision tree followed the model.
struct FakeTuffDelegate {
  virtual ~FakeTuffDelegate() = default;
  virtual void invoke() = 0;
};

// What a wall hit of the move reports.
struct WallEvent {
  Vector3f mNormal{0.0f, 0.0f, 0.0f};
  Sys::Triangle* mTriangle = nullptr;
};

class FakeTuff : public Creature, public SysShape::MotionListener {
 public:
  // Movement switches; the first four are read and written inverted.
  static constexpr std::uint32_t kAutoFacingOff = 0x01;
  static constexpr std::uint32_t kTransformOff = 0x02;
  static constexpr std::uint32_t kSteeringOff = 0x04;
  static constexpr std::uint32_t kMapCollisionOff = 0x08;
  static constexpr std::uint32_t kRootMotion = 0x10;
  static constexpr std::uint32_t kGenerated = 0x20;
  static constexpr std::uint32_t kCaveEntryMark = 0x40;
  static constexpr std::uint32_t kWasGenerated = 0x80;
  static constexpr std::uint32_t kFollowsEnemy = 0x100;

  // Motions the walking logic knows.
  static constexpr int kMotionStep = 1;
  static constexpr int kMotionForbidden = 23;
  static constexpr int kMotionDash = 28;
  static constexpr int kMotionRun = 29;
  static constexpr int kMotionWalk = 30;
  static constexpr int kMotionStand = 31;
  static constexpr float kRadius = 8.5f;

  FakeTuff();
  ~FakeTuff() override;

  // The animation list every captain and tuff plays (set by the captain
  // manager when it loads "animMgr.txt"; null until then).
  static SysShape::AnimMgr* sAnimMgr;

  // Creature face.
  Vector3f getPosition() override { return mPosition; }
  void getBoundingSphere(Sys::Sphere& sphere) override { sphere = mBoundingSphere; }
  void doAnimation() override;
  void doEntry() override;
  void doSimulation(float dt) override;
  float getFaceDir() override { return mFaceDir; }
  void setVelocity(const Vector3f& velocity) override { mVelocity = velocity; }
  Vector3f getVelocity() override { return mVelocity; }
  void onSetPosition(const Vector3f& position) override {
    mPosition = position;
    updateBoundingSphere();
  }
  void updateTrMatrix() override;
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  bool inWater() override { return mWaterBox != nullptr; }
  Vector3f* getSoundPosition() override { return &mPosition; }
  // The point a cut scene follows the creature by: its position.
  const Vector3f* getTrackedPoint() const { return &mPosition; }
  void movieSetFaceDir(float faceDir) override { mFaceDir = faceDir; }
  void getVelocityAt(Vector3f&, Vector3f& out) override { out = mVelocity; }
  void onKeyEvent(const SysShape::KeyEvent&) override {}

  // The body's own hooks.
  virtual int getDownfloorMass() { return 0; }
  bool isPlayerOwned() override { return true; }
  virtual void updateJointPositions() {}
  virtual void update() {}
  virtual void moveWithMapCollision(float dt);
  virtual bool isAutoFacing() { return (mMoveFlags & kAutoFacingOff) == 0; }
  virtual void setAutoFacing(bool on) { setMoveFlag(kAutoFacingOff, !on); }
  virtual bool isTransformUpdate() { return (mMoveFlags & kTransformOff) == 0; }
  virtual void setTransformUpdate(bool on) { setMoveFlag(kTransformOff, !on); }
  virtual bool isVelocitySteering() { return (mMoveFlags & kSteeringOff) == 0; }
  virtual void setVelocitySteering(bool on) { setMoveFlag(kSteeringOff, !on); }
  virtual bool isMapCollision() { return (mMoveFlags & kMapCollisionOff) == 0; }
  virtual void setMapCollision(bool on) { setMoveFlag(kMapCollisionOff, !on); }
  virtual bool isGenerated() { return (mMoveFlags & kGenerated) != 0; }
  virtual void setGenerated(bool on) {
    if (on) {
      mMoveFlags |= kGenerated | kWasGenerated;
    } else {
      mMoveFlags &= ~kGenerated;
    }
  }
  virtual bool wasGenerated() { return (mMoveFlags & kWasGenerated) != 0; }
  virtual float getMapCollisionRadius() { return kRadius; }
  virtual void wallCallback(WallEvent&) {}
  virtual void startMotion(int primaryId, int secondaryId, SysShape::MotionListener* primaryListener,
                           SysShape::MotionListener* secondaryListener);
  virtual void updateLookCreature();
  virtual void lookAround() {}
  virtual void updateBoundingSphere() {}
  virtual bool isWalking() { return false; }

  // Whether the body's manager stops it for a cut scene (the tuff and
  // captain managers' movie-stop bits).
  virtual bool isMovieStopped() { return false; }
  // The walking thresholds of the owner's parameters (the defaults
  // while it has none).
  FakeTuffParms* getFakeTuffParms();

  void initFakeTuff();
  void initMotion();
  void releaseShadow();
  bool isMotion(int id);
  void resetSecondaryMotion();
  void finishMotion();
  void setCollisionDoneDelegate(FakeTuffDelegate* delegate) { mCollisionDoneDelegate = delegate; }
  void clearCollisionDoneDelegate() { mCollisionDoneDelegate = nullptr; }
  void turnTo(const Vector3f& target);
  void turnToVelocity();
  void lookAt(Creature* creature);
  void clearLook();
  void updateLook();
  void updateVelocity();
  void updateWalkMotion();
  void setConfinementPart(CollPart* part) { mConfinementPart = part; }
  void clearConfinementPart() { mConfinementPart = nullptr; }
  void applyConfinement();
  // The head's turn on the joint's matrix during the model's first pass.
  void headJointCallback(Matrix34& jointMatrix);
  // The kit joint callback a head joint carries: before the joint's
  // children are calculated, the body whose model is being calculated
  // (`sHeadOwner`) turns the joint's matrix, and the children follow it.
  static int headJointCalc(Q3DJoint* joint, std::uint32_t phase);
  // The body whose model is being calculated, null outside that.
  static FakeTuff* sHeadOwner;
  // Whether a primary motion lets the head look around.
  static bool allowsLook(int motionId);
  // The motion an animator plays, -1 for none.
  static int motionOf(const SysShape::Animator& animator);

  std::uint32_t mMoveFlags = 0;
  float mReboundFactor = 0.0f;
  FakeTuffDelegate* mCollisionDoneDelegate = nullptr;
  std::int16_t mRoomIndex = -1;
  WaterBox* mWaterBox = nullptr;
  CollPart* mConfinementPart = nullptr;
  float mLookYaw = 0.0f;
  float mLookPitch = 0.0f;
  Vector3f* mLookTarget = nullptr;
  std::uint8_t mLookTimer = 0;
  Creature* mLookCreature = nullptr;
  SysShape::Animator mPrimaryAnimator;
  SysShape::Animator mSecondaryAnimator;
  Vector3f mTargetVelocity{0.0f, 0.0f, 0.0f};
  float mFaceDir = 0.0f;
  Vector3f mVelocity{0.0f, 0.0f, 0.0f};
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  Sys::Sphere mBoundingSphere;
  int mUpperHoldMotion = -1;
  int mPendingWalkMotion = -1;
  int mWalkMotionCount = 0;
  float mMotionSpeed = 30.0f;
  Vector3f mOldPosition{0.0f, 0.0f, 0.0f};
  float mOldFaceDir = 0.0f;
  Sys::Triangle* mWalkableFloor = nullptr;
  // The point the head looks at (lookTarget points here).
  Vector3f mLookPoint{0.0f, 0.0f, 0.0f};
  // The head angles the model's calculation applies (made current by
  // doAnimation).
  float mHeadYaw = 0.0f;
  float mHeadPitch = 0.0f;

 private:
  void setMoveFlag(std::uint32_t bit, bool on) { mMoveFlags = on ? (mMoveFlags | bit) : (mMoveFlags & ~bit); }
  void startWalkMotion(int id, int current);
  // Below -300: a tuff's sound, a captain back above a nest.
  void recoverFromFall();
};

}  // namespace Game
