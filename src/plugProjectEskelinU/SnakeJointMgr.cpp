// The snakes' neck bend: the blend, the raised and re-aimed neck joints
// and the head matrix handed back to the kit.
#include "Game/SnakeJointMgr.h"

#include "Game/EnemyBase.h"
#include "Game/LegSystem.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"
#include "vesper/mtx/mtx.h"

namespace Game {

namespace {

// Bends the snakes' neck by changing joint matrices while the kit calculates the model. startBend
// and startReturn set up a blend, update advances it and makes this manager the active one, and
// the callback on the last neck joint then applies it. setup must run first, since bend does
// nothing until it has all six matrices.
constexpr const char* kNeck[SnakeJointMgr::kJoints] = {"bodyjnt3", "bodyjnt4", "bodyjnt5",
                                                       "bodyjnt6", "bodyjnt7", "bodyjnt8"};
// With a height of 50 at full ratio these joints rise 0, 10, 20, 30 and 40, and the last one the
// full 50.
constexpr float kWeights[SnakeJointMgr::kJoints - 1] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f};

float lengthOf(const Vector3f& v) { return legLength(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

SnakeJointMgr* SnakeJointMgr::sActive = nullptr;

SnakeJointMgr::SnakeJointMgr(EnemyBase* owner) : mOwner(owner) { sActive = nullptr; }

void SnakeJointMgr::setup() {
  SysShape::Model* model = mOwner != nullptr ? mOwner->mModel : nullptr;
  for (int i = 0; i < kJoints; ++i) {
    SysShape::Joint* joint = model != nullptr ? model->getJoint(kNeck[i]) : nullptr;
    if (joint == nullptr) continue;
    mBodyMatrix[i] = joint->getWorldMatrix();
    // The callback hangs on the last joint, because bend needs the matrices of the joints before
    // it.
    if (i == kJoints - 1 && joint->mKitJoint != nullptr) joint->mKitJoint->mCallback = &bodyJointCallback;
  }
}

void SnakeJointMgr::startBend(float height, float frames) {
  mBendMode = kBending;
  mBendHeight = height;
  mBendFrames = frames;
  mBendFramesLeft = frames;
  mBendRatio = 0.0f;
}

void SnakeJointMgr::startReturn(float frames) {
  mBendMode = kReturning;
  mBendFrames = frames;
  mBendFramesLeft = frames;
  mBendRatio = 1.0f;
}

std::int32_t SnakeJointMgr::update() {
  sActive = this;
  if (mBendMode == kOff) return mBendMode;
  // Counts in frames of 1/30 second: of 18 frames, 17 are left after one, and a bend then stands
  // at 1/18.
  const float left = frameTime() * -30.0f + mBendFramesLeft;
  mBendFramesLeft = left > 0.0f ? left : 0.0f;
  // A blend of no frames stands at its end.
  const float share = mBendFrames > 0.0f ? mBendFramesLeft / mBendFrames : 0.0f;
  mBendRatio = mBendMode == kReturning ? share : 1.0f - share;
  return mBendMode;
}

void SnakeJointMgr::bend() {
  if (mBendMode == kOff) return;
  for (Matrix34* m : mBodyMatrix) {
    if (m == nullptr) return;
  }
  float authored[kJoints - 1];
  for (int i = 0; i < kJoints - 1; ++i) {
    // Measured before either end is raised, so this is the length in the unbent pose.
    authored[i] = lengthOf(mBodyMatrix[i]->getColumn(3) - mBodyMatrix[i + 1]->getColumn(3));
    mBodyMatrix[i]->mMatrix[1][3] += (mBendHeight * kWeights[i]) * mBendRatio;
  }
  mBodyMatrix[kJoints - 1]->mMatrix[1][3] += mBendRatio * mBendHeight;
  for (int i = 0; i < kJoints - 1; ++i) {
    Matrix34& m = *mBodyMatrix[i];
    const Vector3f d = mBodyMatrix[i + 1]->getColumn(3) - m.getColumn(3);
    const float len = lengthOf(d);
    const Vector3f u = len > 0.0f ? d / len : d;
    const Vector3f c = m.getColumn(2);
    const Vector3f v = c.cross(d);
    const float vl = lengthOf(v);
    const Vector3f w = d.cross(v);
    const float wl = lengthOf(w);
    // A segment of no authored length keeps its length.
    const float stretch = authored[i] > 0.0f ? len / authored[i] : 1.0f;
    // Column 0 points at the next joint and is lengthened with the gap: 22 units where 20 were
    // authored gives 1.1.
    m.setColumn(0, u * stretch);
    m.setColumn(1, vl > 0.0f ? v / vl : v);
    m.setColumn(2, wl > 0.0f ? w / wl : w);
  }
  // Joints calculated after this one continue from q3dCalcState.mMtx, so the raised matrix must go
  // there or the head would not follow the neck.
  vesper::mtx::copy(mBodyMatrix[kJoints - 1]->mMatrix, q3dCalcState.mMtx);
}

int SnakeJointMgr::bodyJointCallback(Q3DJoint*, std::uint32_t timing) {
  if (timing == 0 && sActive != nullptr) sActive->bend();
  return 0;
}

}  // namespace Game
