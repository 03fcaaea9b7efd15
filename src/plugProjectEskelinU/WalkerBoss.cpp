// The long-legged bosses' body: the walker's step each frame, the stamp,
// the damage rule, the weak smoke, the boss sound object and the manager's
// model.
#include "Game/WalkerBoss.h"

#include <algorithm>
#include <cstring>

#include "Game/CollPart.h"
#include "Game/EnemyMaterial.h"
#include "Game/EnemyParmsBase.h"
#include "Game/Interaction.h"
#include "Game/ShadowMgr.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "TSM/EnemyBoss.h"
#include "TSM/PositionalSe.h"
#include "TSSystem/SceneMgr.h"
#include "qstl/os/rng.h"
#include "sysVTU/ShapeModel.h"

namespace Game::WalkerBoss {

namespace {

// Moves, draws and hurts a boss whose body is carried by its leg system. doUpdate() runs the
// state, the weakness check and the legs, then copies position and facing from the legs to the
// creature. doAnimationCalc() poses the model from the drawn body position, then refreshes
// collision, shadows and materials, in that order. mLegPoints is shared: the joint shadows and the
// smoke keep pointers into it, so it has to stay where it is while they are in use.
constexpr std::uint32_t kBmdFlags = 0x21240030u;

float fraction() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

}  // namespace

QAISound* startSeAt(std::uint32_t id, const Vector3f& at) {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  // Without a sound scene there is nothing to play in, so callers must accept a null result.
  if (scenes == nullptr || scenes->getCurrentScene() == nullptr) return nullptr;
  const float position[3] = {at.x, at.y, at.z};
  return TSGame::startSeAtPosition(id, position);
}

Obj::Obj() : mLegSystem(new LegSystem()), mLegParms(new LegSystemParms()) {
  // Shadows and smoke read these points through pointers, so they start out defined.
  for (auto& leg : mLegPoints) {
    for (Vector3f& p : leg) p = Vector3f(0.0f, 0.0f, 0.0f);
  }
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

// ---- Joint shadows ----

ShadowMgr::ShadowMgr(Obj* obj, const ShadowShape& shape)
    : mObj(obj), mRoot(new JointShadowRootNode(shadowMgr, obj)), mBody(new SphereShadowNode()), mShape(shape) {
  mRoot->add(mBody);
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    mHipTubes[n] = new TubeShadowTransNode();
    mUpperTubes[n] = new TubeShadowSetNode();
    mLowerTubes[n] = new TubeShadowSetNode();
    mRoot->add(mHipTubes[n]);
    mRoot->add(mUpperTubes[n]);
    mRoot->add(mLowerTubes[n]);
    for (int k = 0; k < 3; ++k) {
      mSpheres[n][k] = new SphereShadowNode();
      mRoot->add(mSpheres[n][k]);
    }
  }
}

void ShadowMgr::init() {
  mBodyJoint = mObj->mBodyJoint != nullptr ? mObj->mBodyJoint->getWorldMatrix() : nullptr;
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    SysShape::Joint* const* joints = mObj->mLegJoints[n];
    mHipTubes[n]->mJoint = joints[0];
    mUpperTubes[n]->mJoint = joints[1];
    mLowerTubes[n]->mJoint = joints[2];
    // A leg missing one of its three joints gets four null points. update() tests just the first
    // of them and skips the whole leg.
    const bool whole = joints[0] != nullptr && joints[1] != nullptr && joints[2] != nullptr;
    for (int k = 0; k < 4; ++k) mPoints[n][k] = whole ? &mObj->mLegPoints[n][k] : nullptr;
  }
}

void ShadowMgr::update() {
  const float s = mObj->mShadowScale;
  JointShadowInput input;
  input.mPosition = mObj->mLegSystem->getDrawnBodyPosition();
  // This is (1, 6, 1) divided by the root of 38, a unit vector leaning a little off the vertical.
  input.mDirection = Vector3f(0.16222142f, 0.9733285f, 0.16222142f);
  if (mBodyJoint != nullptr) {
    // The scale applies to radii; lifts and extents are passed as the shape gives them.
    input.mRadius = mShape.mBodyRadius * s;
    input.mLift = mShape.mBodyLift;
    mBody->makeShadowMatrix(input, mBodyJoint->getColumn(3) - Vector3f(0.0f, mShape.mBodyDrop, 0.0f));
  }
  const float c = 2.5f * s;
  for (int n = 0; n < LegSystem::kLegs; ++n) {
    if (mPoints[n][0] == nullptr) continue;
    // The calls below work on copies, which are written back when the leg is done, so a point they
    // alter is also altered for the smoke.
    Vector3f p[4] = {*mPoints[n][0], *mPoints[n][1], *mPoints[n][2], *mPoints[n][3]};
    input.mRadius = c;
    input.mLift = -10.0f;
    input.mExtentA = mShape.mHipExtentA;
    input.mExtentB = mShape.mHipExtentB;
    mHipTubes[n]->makeShadowMatrix(input, p[0], p[1]);
    input.mExtentA = 0.0f;
    input.mExtentB = 0.0f;
    mUpperTubes[n]->makeShadowMatrix(input, p[1], p[2]);
    input.mExtentA = -5.0f;
    input.mExtentB = -5.0f;
    mLowerTubes[n]->makeShadowMatrix(input, p[2], p[3]);
    input.mExtentA = 0.0f;
    input.mExtentB = 0.0f;
    const float sizes[3] = {mShape.mSphereSizes[0] * s, mShape.mSphereSizes[1] * s, mShape.mSphereSizes[2] * s};
    for (int k = 0; k < 3; ++k) {
      input.mRadius = sizes[k];
      input.mLift = mShape.mSphereLifts[k];
      // Spheres sit at points 1 to 3; point 0, where the hip tube starts, gets none.
      mSpheres[n][k]->makeShadowMatrix(input, p[k + 1]);
    }
    for (int k = 0; k < 4; ++k) *mPoints[n][k] = p[k];
  }
}

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  // No state is current after this, so doUpdate() skips exec() until one is entered.
  mCurrentState = nullptr;
}

TSM::EnemyBoss* Obj::boss() { return TSM::EnemyBoss::of(mSoundObj); }

float Obj::lifeRatio() const {
  const float max = parms()->mGeneral.mLife();
  // A maximum of 0 gives 0 instead of a division by zero.
  return max > 0.0f ? mLife / max : 0.0f;
}

void Obj::collisionCallback(CollEvent& event) {
  Creature* other = event.mCollidingCreature;
  // A petrified boss doesn't stamp, and the other creature must be alive and have a bounce
  // triangle. Navis and tuffs are pressed, tekis take an attack of 500; the event is stored
  // whether or not a stamp lands.
  const bool act = (mFlagsA & EnemyFlagA::kPetrified) == 0 && other != nullptr && event.mHitPart != nullptr &&
                   other->isAlive() && other->mBounceTriangle != nullptr;
  if (act && mLegSystem->isFootStomping(event.mThisPart)) {
    if (other->isNavi() || other->isTuff()) {
      InteractPress press(this, parms()->mGeneral.mAttackDamage(), event.mThisPart);
      other->stimulate(press);
    } else if (other->isTeki()) {
      InteractAttack attack(this, 500.0f, event.mHitPart);
      other->stimulate(attack);
    }
  }
  setCollEvent(event);
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mPosition = mPosition;
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 0.1f;
  param.mRadius = 0.1f;
}

void Obj::doUpdate() {
  // The state runs before the legs, so what it asks of them takes effect in the same tick.
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  checkWeak();
  mLegSystem->update();
  // The legs own the position: whatever else wrote mPosition during the tick is overwritten here.
  mPosition = mLegSystem->getBodyTarget();
  mFaceDir = mLegSystem->getFaceDir();
  mRotation.y = mFaceDir;
}

void Obj::doUpdateCommon() {
  EnemyBase::doUpdateCommon();
  if (TSM::EnemyBoss* b = boss()) b->setStuckFlag(mStuckCount != 0);
}

void Obj::doAnimationCalc() {
  // The old key is cleared before the animator can raise a new one; the other way round, the new
  // key would be lost.
  if (mKeyEvent != nullptr) mKeyEvent->mPending = 0;
  updateAnimator();
  // The current leg system is set for this pass alone and cleared at its end, so one boss's legs
  // aren't left current for the next.
  LegSystem::setCurrent(mLegSystem);
  mBaseTrMatrix.makeSRT(mScale, mRotation, mLegSystem->getDrawnBodyPosition());
  if (mModel != nullptr && mModel->mModel != nullptr) {
    // The base matrix has to be in the model before calc() works out the joints from it.
    std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
    mModel->mModel->calc();
  }
  if (mCollTree != nullptr) mCollTree->update();
  updateJointShadows();
  updateMaterials();
  LegSystem::clearCurrent();
}

bool Obj::damageCallback(Creature* source, float damage, CollPart* part) {
  // A tuff must be clinging to the boss to hurt it; hits from others are turned down with false.
  if (source == nullptr || part == nullptr || !source->isTuff() || !source->isStickTo()) return false;
  addDamage(damage, 1.0f);
  return true;
}

void Obj::checkWeak() {
  if (!isAlive()) return;
  const float r = lifeRatio();
  // mIsWeak makes smoke and sound fire once per crossing. A share exactly equal to kWeakRatio
  // changes nothing in either direction.
  if (mIsWeak && r > kWeakRatio) {
    mIsWeak = false;
    fadeSmoke();
  } else if (!mIsWeak && r < kWeakRatio) {
    mIsWeak = true;
    startSmoke();
    if (mSoundObj != nullptr) mSoundObj->startSound(kWeakSe);
  }
}

void Obj::startSmoke() {
  int k[3];
  // Gives 1 or 2, so smoke rises from one of a leg's two middle points.
  for (int& ki : k) ki = static_cast<int>(fraction() * 2.0f) + 1;
  int v[4] = {0, 1, 2, 3};
  const int e0 = static_cast<int>(fraction() * 4.0f);
  const int e1 = static_cast<int>(fraction() * 4.0f);
  // Swaps only reorder v, so the three smokes land on three different legs. Draws of 2, 0, 2 and 1
  // turn 0 1 2 3 into 1 3 0 2, and legs 1, 3 and 0 smoke.
  std::swap(v[0], v[e0]);
  std::swap(v[1], v[e1]);
  const int h0 = static_cast<int>(fraction() * 4.0f);
  const int h1 = static_cast<int>(fraction() * 4.0f);
  std::swap(v[2], v[h0]);
  std::swap(v[3], v[h1]);
  for (int i = 0; i < 3; ++i) {
    mSmokeEffects[i].mPosition = &mLegPoints[v[i]][k[i]];
    mSmokeEffects[i].create(nullptr);
  }
  ++mSmokeStarts;
}

void Obj::fadeSmoke() {
  for (efx::TDamaSmoke& smoke : mSmokeEffects) smoke.fade();
}

// ---- Manager ----

SysShape::Model* Mgr::createModel() {
  if (mModelData == nullptr) return nullptr;
  auto* model = new SysShape::Model(mModelData, 0x40000, mModelType);
  finishModel(model);
  return model;
}

void Mgr::loadModelData() {
  EnemyMgrBase::loadModelData();
  if (mModelData == nullptr) return;
  Q3DMaterialTable& table = mModelData->getMaterialTable();
  for (std::uint16_t i = 0; i < table.getMaterialNum(); ++i) {
    if (Q3DMaterial* material = table.getMaterialNodePointer(i)) {
      // Replaces bits 12 to 15 with 2 and keeps the rest: 0x1234 becomes 0x2234.
      material->mMode = (material->mMode & ~0xF000u) | 0x2000u;
    }
  }
}

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  // An empty resource gives null without reaching the loader; createModel() in turn returns null
  // when there is no model data.
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

}  // namespace Game::WalkerBoss
