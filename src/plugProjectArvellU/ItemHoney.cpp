// The honey drops: their six states, the drop's frame (gravity, landing,
// fall-out, capture), its colour on the "mitu1" material, the drink and the
// manager's fixed array of 24 with its files.
#include "Game/ItemHoney.h"

#include <cstring>

#include "Game/AIConstants.h"
#include "Game/CollPart.h"
#include "Game/Navi.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QUtility/QUTNameTab.h"
#include "TSM/Navi.h"
#include "efx/efxBase.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ModelMgr.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

struct HoneyLook {
  std::uint8_t r, g, b, a;
  float scale;
  std::uint16_t splash;
  const char* splashName;
};

// By colour: yellow, red, black. A colour above 2 takes black's look
// without its splash.
constexpr HoneyLook kHoneyLooks[3] = {
    {182, 121, 0, 255, 1.5f, 181, "THoneydownY"},
    {130, 40, 49, 255, 1.75f, 180, "THoneydownR"},
    {26, 7, 54, 255, 1.75f, 179, "THoneydownB"},
};

const HoneyLook& honeyLook(int colour) { return kHoneyLooks[colour <= 2 ? colour : 2]; }

float honeyGravity() { return aiConstants != nullptr ? aiConstants->mParms.mGravity() : AIConstants::kDefaultGravity; }

// The model data's material of this name, or null.
Q3DMaterial* honeyMaterial(Q3DModelData* data, const char* name) {
  if (data == nullptr) return nullptr;
  Q3DMaterialTable& table = data->getMaterialTable();
  if (table.mMaterialName == nullptr) return nullptr;
  const std::int32_t index = table.mMaterialName->getIndex(name);
  return index < 0 ? nullptr : table.getMaterialNodePointer(static_cast<std::uint16_t>(index));
}

}  // namespace

namespace ItemHoney {

Mgr* mgr = nullptr;

// ---- States ----

void FallState::onBounce(CFSMItem* item, Sys::Triangle*) { transit(item, kBounce, nullptr); }

void BounceState::init(CFSMItem* owner, StateArg*) {
  auto* item = static_cast<Item*>(owner);
  if (item->mAnimator.mMgr != nullptr) item->mAnimator.startAnim(3, item);
  item->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  item->startSound(Item::kBounceSound);
  if (item->mHoneyKind > 2) return;
  const HoneyLook& look = honeyLook(item->mHoneyKind);
  efx::TSimple1 splash(look.splash);
  efx::Arg arg(item->mPosition);
  splash.create(&arg);
  recordItemEffect(look.splashName);
}

void BounceState::onKeyEvent(CFSMItem* item, const SysShape::KeyEvent&) { transit(item, kWait, nullptr); }

void WaitState::init(CFSMItem* item, StateArg*) {
  if (item->mAnimator.mMgr != nullptr) item->mAnimator.startAnim(4, item);
}

void WaitState::onTouch(Item* item, CollEvent& event) {
  Creature* other = event.mCollidingCreature;
  if (other == nullptr) return;
  const Vector3f v = other->getVelocity();
  if (v.x * v.x + v.z * v.z < Item::kWobbleSpeedSq) return;
  // A drinker of this colour walks in without a wobble.
  if (other->isTuff() && item->mHoneyKind == kYellow) return;
  if (other->isNavi() && item->mHoneyKind != kYellow) return;
  if (other->mObjectTypeID == Item::kTypeId) return;
  transit(item, kTouch, nullptr);
}

bool WaitState::onAbsorb(Item* item, InteractAbsorb&) {
  transit(item, kShrink, nullptr);
  return true;
}

void ShrinkState::init(CFSMItem* item, StateArg*) {
  if (item->mAnimator.mMgr != nullptr) item->mAnimator.startAnim(6, item);
}

void ShrinkState::onKeyEvent(CFSMItem* item, const SysShape::KeyEvent&) { static_cast<Item*>(item)->die(); }

void TouchState::init(CFSMItem* item, StateArg*) {
  if (item->mAnimator.mMgr != nullptr) item->mAnimator.startAnim(5, item);
  mNaviSoundPlayed = 0;
}

void TouchState::onKeyEvent(CFSMItem* item, const SysShape::KeyEvent&) { transit(item, kWait, nullptr); }

void TouchState::onTouch(Item*, CollEvent& event) {
  Creature* other = event.mCollidingCreature;
  if (mNaviSoundPlayed != 0 || other == nullptr || !other->isNavi()) return;
  mNaviSoundPlayed = 1;
  auto* navi = static_cast<Navi*>(other);
  if (navi->mSoundObj != nullptr) navi->mSoundObj->startSound(static_cast<int>(Item::kNaviTouchSound), 0);
}

bool TouchState::onAbsorb(Item* item, InteractAbsorb&) {
  transit(item, kShrink, nullptr);
  return true;
}

void DemoState::init(CFSMItem* item, StateArg*) {
  if (item->mAnimator.mMgr != nullptr) item->mAnimator.startAnim(5, item);
}

void DemoState::onKeyEvent(CFSMItem* item, const SysShape::KeyEvent&) {
  if (item->mAnimator.mMgr != nullptr) item->mAnimator.startAnim(5, item);
}

void FSM::init(CFSMItem*) {
  create(kStateCount);
  registerState(new FallState());
  registerState(new BounceState());
  registerState(new WaitState());
  registerState(new ShrinkState());
  registerState(new TouchState());
  registerState(new DemoState());
}

// ---- The drop ----

Item::Item() {
  mObjectTypeID = kTypeId;
  mBoundingRadius = kRadius;
  mCollTree = new CollTree();
  // One sphere, on joint 0 once the drop has a model.
  Sys::Sphere sphere;
  sphere.mRadius = kRadius;
  mCollTree->createSingleSphere(nullptr, 0, sphere, nullptr);
}

Mgr* Item::owner() { return static_cast<Mgr*>(mMgr); }

Item::~Item() {
  delete mCollTree;
  mCollTree = nullptr;
  // The model lives in the pool's heap of the slot.
  mModel = nullptr;
}

void Item::onInit(CreatureInitArg* arg) {
  BaseItem::onInit(arg);
  Mgr* m = owner();
  if (m != nullptr) mModel = m->createModel(this);
  InitArg* init = nullptr;
  if (arg != nullptr && std::strcmp(arg->getName(), "ItemHoney::InitArg") == 0) init = static_cast<InitArg*>(arg);
  if (init != nullptr) {
    mHoneyKind = init->mKind;
  } else {
    mHoneyKind = static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(qstl::rng::rand()) / 32768.0f * 3.0f));
  }
  mAnimator.mMgr = m != nullptr ? m->mAnimMgr : nullptr;
  if (mAnimator.mMgr != nullptr) mAnimator.startAnim(0, nullptr);
  mAnimSpeed = 30.0f;
  if (mCollTree != nullptr && mModel != nullptr) mCollTree->attachModel(mModel);
  // A drop pushes nothing away and is not pushed: walkers go through it.
  setPushable(false);
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mFloorTriangle = nullptr;
  if (machine() != nullptr) mFsm->start(this, init != nullptr && init->mDemo != 0 ? kDemo : kFall, nullptr);
  setAlive(true);
}

void Item::doSimulation(float dt) {
  if (mCaptureMatrix == nullptr && getStateID() == kFall) {
    mVelocity.y -= honeyGravity() * dt;
    moveWithCollision(dt);
    return;
  }
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
}

void Item::onStartCapture() {
  if (mFsm != nullptr) mFsm->start(this, kFall, nullptr);
}

void Item::onUpdateCapture(Matrix34&) {
  mPosition = Vector3f(mBaseTrMatrix.mMatrix[0][3], mBaseTrMatrix.mMatrix[1][3], mBaseTrMatrix.mMatrix[2][3]);
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  entryModel();
}

void Item::onEndCapture() { setPosition(mPosition, false); }

void Item::collisionCallback(CollEvent& event) {
  if (mCurrentState != nullptr) state()->onTouch(this, event);
}

// The scene's end settles the drop into its resting wobble, heard by no
// state: a drop made for a scene stays in Demo, never drunk (the spray it
// shows was already given).
void Item::onMovieEnd(bool) {
  if (mAnimator.mMgr != nullptr) mAnimator.startAnim(4, nullptr);
}

void Item::makeTrMatrix() {
  const float s = honeyLook(mHoneyKind).scale;
  mBaseTrMatrix.makeST(Vector3f(s, s, s), mPosition);
}

void Item::doAI() {
  CFSMItem::doAI();
  CheckFallOutArg arg;
  arg.mKill = 1;
  // A drop that fell out is killed there; its slot is freed as well so
  // that the floor can make new drops.
  if (isAlive() && checkFallOut(arg) == 2 && owner() != nullptr) owner()->kill(this);
}

void Item::onEntryModel() {
  if (!isAlive() || mModel == nullptr || mModel->mModel == nullptr) return;
  Q3DModel* model = mModel->mModel;
  Q3DMaterial* material = honeyMaterial(model->getModelData(), "mitu1");
  if (material == nullptr) {
    Sys::panic(kFile, __LINE__, "no mat mitu1\n");
    return;
  }
  const HoneyLook& look = honeyLook(mHoneyKind);
  if (material->mTevBlock != nullptr) {
    material->mTevBlock->setTevColor(0, Q3DColorS10{static_cast<std::int16_t>(look.r), static_cast<std::int16_t>(look.g),
                                                    static_cast<std::int16_t>(look.b), static_cast<std::int16_t>(look.a)});
  }
  model->calcMaterial();
  model->diffMaterials();
}

bool Item::interactAbsorb(InteractAbsorb& absorb) {
  return mCurrentState != nullptr && state()->onAbsorb(this, absorb);
}

void Item::updateBoundSphere() {
  if (mCollTree == nullptr || mCollTree->mPart == nullptr) return;
  // A drop without a model keeps its sphere at its position.
  if (mModel != nullptr) {
    mCollTree->update();
  } else {
    mCollTree->mPart->mCentre = mPosition;
  }
  mBoundingRadius = mCollTree->mPart->mRadius;
}

bool Item::isAbsorbable() { return mCurrentState != nullptr && state()->isAbsorbable(this); }

bool Item::isWaiting() {
  const int id = getStateID();
  return id == kWait || id == kTouch;
}

void Item::die() {
  setAlive(false);
  kill(nullptr);
  if (owner() != nullptr) owner()->kill(this);
}

// ---- The manager ----

namespace {

// Each new model of the pool: its own material display lists, so that the
// drop's colour is written every frame without rebuilding them.
void prepareModel(SysShape::Model* shape) {
  Q3DModel* model = shape != nullptr ? shape->mModel : nullptr;
  if (model == nullptr) return;
  model->allocDiffDisplayLists(0x1000200);
  model->calc();
  model->calcMaterial();
  model->makeMaterialDisplayLists();
  model->lockMaterialPackets();
}

}  // namespace

Mgr::Mgr() : FixedSizeItemMgr<Item>(makeFourCharId("mitu"), "Honey") {}

Mgr::~Mgr() {
  // The drops go before their shared model data and animation list.
  MonoObjectMgr<Item>::alloc(0);
  delete mModelMgr;
  mModelMgr = nullptr;
  delete mAnimMgr;
  mAnimMgr = nullptr;
  if (mArchive != nullptr) mArchive->dismount();
  mArchive = nullptr;
}

void Mgr::onLoadResources() {
  if (sys != nullptr) sys->heapStatusBegin("itemHoney");
  mArchive = ItemFiles::mount("/user/Arvell/objects/honey/arc.szs");
  mModelData = ItemFiles::loadModel(mArchive, "mitu.bmd", 0x20000);
  if (mModelData != nullptr) mModelData->allocSharedDisplayLists(0x40000);
  if (QKRArchive* texts = ItemFiles::mount("/user/Arvell/objects/honey/texts.szs")) {
    mAnimMgr = ItemFiles::loadAnimMgr(texts, "honeyAnimMgr.txt", mArchive, mModelData);
    texts->dismount();
  }
  alloc(kItemCount);
  mModelMgr = new ModelMgr(1, &mModelData, kItemCount, 0x80000, 2, &prepareModel);
  if (sys != nullptr) sys->heapStatusEnd("itemHoney");
}

SysShape::Model* Mgr::createModel(Item* item) {
  if (mModelMgr == nullptr || mModelData == nullptr || this->mArray == nullptr) return nullptr;
  const int slot = static_cast<int>(item - this->mArray);
  if (slot < 0 || slot >= this->mMax) return nullptr;
  return mModelMgr->createModel(0, slot);
}

BaseItem* Mgr::generatorBirth(const Vector3f& position, const Vector3f&, GenItemParm*) {
  return ItemFiles::birthPlaced(*this, position);
}

}  // namespace ItemHoney
}  // namespace Game
