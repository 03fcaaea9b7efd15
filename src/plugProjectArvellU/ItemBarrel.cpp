// The barrels: life, break, drain and their manager.
#include "Game/ItemBarrel.h"

#include <cstring>

#include "Game/CollPart.h"
#include "Game/CutSceneRequest.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/SeaMgr.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "efx/efxItem.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/ShapeModel.h"

namespace Game {
namespace ItemBarrel {

// Runs the barrels: a barrel takes damage until its life falls below zero, plays its break
// animation, drains water it stands in and is then killed by its manager. Attacks reach the
// current state through interactAttack, and the dead state finishes its work when the animation
// sends a key event. The manager loads the model, animation, collision and life settings that
// onInit hands to each barrel. A barrel saved as broken is put straight into its final pose on
// loading.
Mgr* mgr = nullptr;

namespace {

constexpr const char* kParmsPath = "user/Tresh/item/barrelParms.txt";

// The casts are unchecked and go through NodeItemMgr<Item>, so a barrel must belong to this
// manager class. A null mMgr stays null, which callers test for.
Mgr* managerOf(Item* item) { return static_cast<Mgr*>(static_cast<NodeItemMgr<Item>*>(item->mMgr)); }

WaterBox* waterAt(Item* item) {
  if (mapMgr == nullptr) return nullptr;
  Sys::Sphere sphere;
  item->getBoundingSphere(sphere);
  return mapMgr->findWater(sphere);
}

}  // namespace

BarrelParms::Parms::Parms() : Parameters("Barrel::Parms"), mLife(this, makeFourCharId("p000"), "ライフ", 100.0f, 1.0f, 60000.0f) {}

// ---- States ----

void FSM::init(Item*) {
  // The slots must exist before the states are registered.
  create(kCount);
  registerState(new NormalState());
  registerState(new DamagedState());
  registerState(new DeadState());
}

void NormalState::init(Item* item, StateArg*) { item->mAnimSpeed = 0.0f; }

void NormalState::onDamage(Item* item, float damage) {
  // Takes in damage that DamagedState stored up, then clears it so that it counts once.
  item->mLife -= damage + item->mPendingDamage;
  item->mPendingDamage = 0.0f;
  // Exactly zero is not enough: a life of 100 survives a hit of 100 and breaks on the next one
  // above zero.
  if (item->mLife < 0.0f) transit(item, FSM::kDead, nullptr);
}

void DamagedState::onDamage(Item* item, float damage) { item->mPendingDamage += damage; }

void DeadState::init(Item* item, StateArg*) {
  mKeyDone = 0;
  // The barrel passes itself along with the animation, whose key event leads to onKeyEvent.
  item->playAnim(1, item);
  item->mAnimSpeed = 30.0f;
  // From here collisionRadius gives 0, so the broken barrel no longer takes up room.
  item->setAlive(false);
  item->finishWork();
  playItemSystemSe(Item::kBreakSystemSound);
  if (item->mSoundObj != nullptr) item->startSound(Item::kBreakSound);
  efx::TBarrelDead fx;
  efx::Arg arg(item->mPosition);
  fx.create(&arg);
  recordItemEffect("TBarrelDead");
}

void DeadState::onKeyEvent(Item* item, const SysShape::KeyEvent&) {
  if (mKeyDone != 0) return;
  // Later key events of the same break would otherwise drain and kill again.
  mKeyDone = 1;
  if (gameSystem != nullptr && gameSystem->isFlag(GameSystem::kPlayActive) && waterAt(item) != nullptr) {
    requestCutScene("x12_drain_water", item->mPosition, 0.0f, item, nullptr);
    if (item->mSoundObj != nullptr) item->startSound(Item::kDrainSound);
    item->drainWater();
  }
  item->mAnimSpeed = 0.0f;
  // Comes last, as the steps above still use the barrel.
  if (Mgr* m = managerOf(item)) m->kill(item);
}

// ---- The barrel ----

Item::Item() {
  mObjectTypeID = kTypeID;
  mMass = 0.0f;
  // Starts empty; onInit fills it once there is a model to build from.
  mCollTree = new CollTree();
}

Item::~Item() {
  delete mCollTree;
  mCollTree = nullptr;
  delete mModel;
  mModel = nullptr;
}

void Item::onInit(CreatureInitArg*) {
  Mgr* m = managerOf(this);
  // Frees the old model first, so a barrel can be set up again.
  delete mModel;
  mModel = m != nullptr ? ItemFiles::lockModel(m->createModel()) : nullptr;
  machine()->start(this, FSM::kNormal, nullptr);
  setAlive(true);
  // Without a manager or its settings the life is 100, the same as the parameter's default.
  const float life = m != nullptr && m->mParms != nullptr ? m->mParms->mBarrelParms.mLife() : 100.0f;
  mLife = life;
  mMaxLife = life;
  mPendingDamage = 0.0f;
  mAnimSpeed = 0.0f;
  if (m != nullptr) mAnimator.mMgr = m->mAnimMgr;
  // Clip 1 is the break animation; with the speed at 0 it stays at its start and shows the whole
  // barrel.
  if (mAnimator.mMgr != nullptr) mAnimator.startAnim(1, this);
  if (mCollTree != nullptr && m != nullptr && m->mCollFactory != nullptr && mModel != nullptr) {
    mCollTree->createFromFactory(mModel, m->mCollFactory, nullptr);
  }
}

void Item::doSave(Stream& stream) { stream.writeByte(isAlive() ? 1 : 0); }

void Item::doLoad(Stream& stream) {
  // Nonzero means the barrel was alive, and onInit's state can stand.
  if (stream.readByte() != 0) return;
  if (mAnimator.mMgr != nullptr) {
    mAnimator.startAnim(1, this);
    // Jumps to the end of the break, skipping the sound, effect and cut scene that DeadState would
    // start.
    mAnimator.setLastFrame();
  }
  setAlive(false);
  // Lowers the water again, since the saved byte records only whether the barrel was alive.
  drainWater();
  mAnimSpeed = 0.0f;
  if (Mgr* m = managerOf(this)) m->kill(this);
}

bool Item::drainWater() {
  WaterBox* box = waterAt(this);
  if (box == nullptr) return false;
  box->startDown(kDrainDepth);
  return true;
}

float Item::collisionRadius() {
  if (!isAlive()) return 0.0f;
  return mCollTree != nullptr && mCollTree->mPart != nullptr ? mCollTree->mPart->mRadius : mCollRadius;
}

void Item::doAI() {
  FSMItem::doAI();
  // The part is updated before the bounding radius, which is taken from it.
  if (mCollTree != nullptr && mCollTree->mPart != nullptr) mCollTree->update();
  updateBoundSphere();
  updateWork();
}

bool Item::interactAttack(InteractAttack& attack) {
  // Attackers of object type 1 are refused; any other attack is reported as taken, even when there
  // is no current state.
  if (attack.mCreature != nullptr && attack.mCreature->mObjectTypeID == 1) return false;
  if (mCurrentState != nullptr) {
    mCurrentState->onDamage(this, attack.mDamage);
    hitWork();
  }
  return true;
}

bool Item::getVectorField(const Sys::Sphere& sphere, Vector3f& out) {
  return RoundWork::vectorField(mPosition, collisionRadius(), sphere, out);
}

float Item::getWorkDistance(const Sys::Sphere& sphere) { return RoundWork::workDistance(mPosition, collisionRadius(), sphere); }

void Item::updateBoundSphere() { mBoundingRadius = collisionRadius(); }

void Item::onItemSetPosition() {
  makeTrMatrix();
  updateBoundSphere();
}

// ---- The manager ----

Mgr::Mgr() : NodeItemMgr<Item>(makeFourCharId("barl"), "Barrel") {
  mNode.setName("Barrel");
  mParms = new BarrelParms();
  if (mParms != nullptr) ItemFiles::readParms(kParmsPath, mParms->mBarrelParms);
}

Mgr::~Mgr() {
  delete mParms;
  delete mCollFactory;
}

void Mgr::onLoadResources() {
  // The model must load first, because the animation manager is built from mArchive and
  // mModelData.
  loadModelArchive("/user/Arvell/objects/barrel/arc.szs", "model.bmd", 0x20000);
  QKRArchive* texts = ItemFiles::mount("/user/Arvell/objects/barrel/texts.szs");
  if (texts != nullptr) {
    mAnimMgr = ItemFiles::loadAnimMgr(texts, "animMgr.txt", mArchive, mModelData);
    mCollFactory = ItemFiles::loadCollision(texts, "coll.txt");
    // The text archive is needed only while these two are built.
    texts->dismount();
  }
}

BaseItem* Mgr::generatorBirth(const Vector3f& position, const Vector3f&, GenItemParm*) {
  return ItemFiles::birthPlaced(*this, position);
}

}  // namespace ItemBarrel
}  // namespace Game
