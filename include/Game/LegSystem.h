// File: Game/LegSystem.h
//
// The four-legged walker (`Game::LegSystem`) that carries the long-legged
// bosses: each foot is lifted and set down on its own along a three-point
// curve, strictly one after another (front right, front left, rear right,
// rear left), the legs are posed by a two-bone solver on the model's joint
// matrices, and the body follows the feet with a spring. The owner binds
// twelve joints and a parameter record, sets the walk target, calls
// `update` once a frame after its state machine and takes the body
// position and facing back. A `JointGroundCallBack` hears each foot
// leave and touch the floor. A foot over no floor keeps falling along the
// extended curve, but never past progress `kMaxProgress`, where it waits
// for a floor. Game thread only; one owner's model calculation at a time
// runs between `setCurrent` and `clearCurrent`.
#pragma once

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Vector3.h"

class Q3DJoint;

namespace SysShape {
class Model;
}

namespace Game {

class CollPart;
class EnemyBase;
class WaterBox;

// A length from its square: q x (1/sqrt q), the root and reciprocal in
// double precision and the reciprocal rounded to float; 0 when q <= 0.
float legLength(float q);

// The curve through c0 at t = 0, c1 at 1 and c2 at 2 (and on beyond).
namespace ThreePointCurve {
Vector3f calc(const Vector3f& c0, const Vector3f& c1, const Vector3f& c2, float t);
}

// The knee of a two-bone limb from hip to foot, bones a and b, bent
// toward the pole; the straight-line point at a / (a + b) when the limb
// cannot bend.
Vector3f solveTwoBoneJoint(const Vector3f& hip, const Vector3f& foot, float a, float b, const Vector3f& pole);

// The walker's parameter record: 18 values the owner fills.
struct LegSystemParms : public QKRHeapObject {
  int mProbeCount = -1;           // 0
  float mProbeOffset = 0.0f;      // 1
  float mProbeRadius = 0.0f;      // 2
  float mPeakFraction = 0.75f;    // 3
  float mLiftHeight = 120.0f;     // 4
  float mBaseSpeed = 3.0f;        // 5
  float mRiseAccel = -0.15f;      // 6
  float mFallAccel = 0.5f;        // 7
  float mMaxSpeed = 10.0f;        // 8
  float mMinSpeed = -2.0f;        // 9
  float mMaxTilt = 0.0f;          // 10
  float mMaxStride = 75.0f;       // 11
  float mMinStride = 0.0f;        // 12
  float mStepAngle = 30.0f;       // 13
  float mMaxTurn = 60.0f;         // 14
  float mSpring = 0.1f;           // 15
  float mDamping = 0.7f;          // 16
  float mLandKick = -1.5f;        // 17
};

// What an owner hears of its feet: down when a foot landed, up when a
// step starts; the water box around that foot, or none.
class JointGroundCallBack : public QKRHeapObject {
 public:
  explicit JointGroundCallBack(EnemyBase* enemy) : mEnemy(enemy) {}
  virtual ~JointGroundCallBack() = default;
  virtual void onFootDown(int leg, WaterBox* water) = 0;
  virtual void onFootUp(int leg, WaterBox* water) = 0;
  EnemyBase* mEnemy;
};

class LegSystem : public QKRHeapObject {
 public:
  static constexpr int kLegs = 4;
  // Past this the step progress stops: a foot over no floor waits there.
  static constexpr float kMaxProgress = 4.0f;

  struct Leg {
    void reset();
    void start();
    void startStep(Vector3f& target);
    void update();
    void advance();
    bool checkGround();

    bool mActive = false;
    bool mFixedOrientation = false;
    bool mLanded = true;
    bool mKeepJointScale = false;
    float mTilt = 0.0f;
    float mProgress = 0.0f;
    float mSpeed = 0.0f;
    float mUpperLength = 0.0f;
    float mLowerLength = 0.0f;
    Vector3f mFootPosition{0.0f, 0.0f, 0.0f};
    Vector3f mCurve[3];
    Matrix34* mJoints[3] = {nullptr, nullptr, nullptr};
    const LegSystemParms* mParms = nullptr;
  };

  enum LegState { kIdle = 0, kStepping = 1, kLanded = 2, kDone = 3 };

  LegSystem();

  void init(EnemyBase* owner, JointGroundCallBack* callback);
  // Binds leg n's three joints (hip, knee, foot) to the named joints'
  // world matrices; a joint the model lacks stays unbound.
  void setJoints(SysShape::Model* model, int leg, const char* hip, const char* knee, const char* foot);
  // The posing hook on the named joint's kit callback (stage 1).
  void installJointHook(SysShape::Model* model, const char* joint);
  void setParms(LegSystemParms* parms);
  void setCallBack(JointGroundCallBack* callback) { mCallBack = callback; }

  void startWalking();
  void startStepping();
  void stopStepping() { mStepping = false; }
  void halt();
  bool isCycleFinished() const;
  void setWalkTarget(const Vector3f& point) { mWalkTarget = point; }
  void fixOrientation();
  void releaseOrientation();
  void keepJointScale();
  void update();

  const Vector3f& getBodyTarget() const { return mBodyTarget; }
  float getFaceDir() const { return mFaceDir; }
  const Vector3f& getDrawnBodyPosition() const { return mDrawnPosition; }
  const Vector3f& getFootPosition(int leg) const { return mLegs[leg].mFootPosition; }
  Vector3f getSolePosition(int leg) const;
  // Whether the leg of the foot part ("rhsp", "lhsp", "rfsp", "lfsp") is
  // coming down: stepping or just landed, its progress above 1.
  bool isFootStomping(CollPart* part) const;

  static void setCurrent(LegSystem* system) { sCurrent = system; }
  static void clearCurrent() { sCurrent = nullptr; }
  static LegSystem* current() { return sCurrent; }
  void solveLegs();

  // The four foot targets of a new cycle.
  void computeFootTargets();

  bool mWalking = false;
  bool mStepping = false;
  bool mHaltChain = false;
  float mFaceDir = 0.0f;
  float mReach = 100.0f;
  float mRestAngles[kLegs] = {};
  int mLegStates[kLegs] = {};
  Vector3f mWalkTarget{0.0f, 0.0f, 0.0f};
  Vector3f mBodyTarget{0.0f, 0.0f, 0.0f};
  Vector3f mDrawnPosition{0.0f, 0.0f, 0.0f};
  Vector3f mDrawnVelocity{0.0f, 0.0f, 0.0f};
  Vector3f mFootTargets[kLegs];
  Leg mLegs[kLegs];
  EnemyBase* mOwner = nullptr;
  JointGroundCallBack* mCallBack = nullptr;
  LegSystemParms* mParms = nullptr;

 private:
  void startLegStep(int leg);
  WaterBox* waterAt(int leg);
  void solveLeg(Leg& leg);
  static LegSystem* sCurrent;
};

}  // namespace Game
