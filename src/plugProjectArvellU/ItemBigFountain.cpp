// The geysers: waiting, erupting, rising with the key, hidden, and their
// manager.
#include "Game/ItemBigFountain.h"

#include <cmath>

#include "Game/CollPart.h"
#include "Game/Interaction.h"
#include "Game/ItemWarp.h"
#include "Game/MapMgr.h"
#include "Game/Platform.h"
#include "Game/Radar.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "TSM/ObjBase.h"
#include "sysVTU/ShapeModel.h"

namespace Game {
namespace ItemBigFountain {

Mgr* mgr = nullptr;

namespace {

constexpr const char* kParmsPath = "user/Tresh/item/fountainParms.txt";
constexpr int kRadarKind = 10;

// The casts step down through the node manager and check nothing at run time, so they hold only
// for geysers born from this manager. A null mMgr stays null, which is why callers test the
// result.
Mgr* managerOf(Item* item) { return static_cast<Mgr*>(static_cast<NodeItemMgr<Item>*>(item->mMgr)); }

}  // namespace

FountainParms::Parms::Parms()
    : Parameters("Fountain::Parms"), mLife(this, makeFourCharId("p000"), "ライフ", 1000.0f, 1.0f, 60000.0f) {}

// ---- States ----

void FSM::init(Item*) {
  // Damage takes a waiting geyser to Out. A key takes a closed one to Appear, which passes to Wait
  // once risen, or straight to Wait when the scene is skipped.
  create(kCount);
  registerState(new WaitState());
  registerState(new OutState());
  registerState(new AppearState());
  registerState(new CloseState());
}

void WaitState::init(Item* geyser, StateArg*) {
  geyser->playAnim(0, nullptr);
  // The speed is cleared after animation 0 starts, so the geyser holds still until a hit. The sink
  // depth is cleared too, because a skipped scene enters this state with the geyser still at full
  // depth.
  geyser->mAnimSpeed = 0.0f;
  geyser->mSinkDepth = 0.0f;
}

void WaitState::exec(Item* geyser) {
  if (geyser->mSoundObj != nullptr) geyser->startSound(Item::kWaitSound);
}

// Blows wear the life down and the one that reaches zero erupts the geyser: from 1000, three blows
// of 400 leave 600, 200 and -200, and the third moves to Out.
void WaitState::onDamage(Item* geyser, float damage) {
  geyser->mLife -= damage;
  if (geyser->mLife <= 0.0f) transit(geyser, FSM::kOut, nullptr);
  // A hit during a shake lets it run on instead of restarting it. OutState::init sets the speed to
  // exactly 30, so once it has run this test fails and the shake can't replace eruption animation
  // 1.
  if (geyser->mAnimSpeed < 30.0f) {
    geyser->playAnim(0, geyser);
    geyser->mAnimSpeed = 30.0f;
  }
}

// The shake stops at its key event until the next hit.
void WaitState::onKeyEvent(Item* geyser, const SysShape::KeyEvent&) { geyser->mAnimSpeed = 0.0f; }

void OutState::init(Item* geyser, StateArg*) {
  geyser->playAnim(1, nullptr);
  geyser->mAnimSpeed = 30.0f;
  geyser->setAlive(false);
  geyser->mIdle.fade();
  efx::Arg arg(geyser->mPosition);
  geyser->mEruption.create(&arg);
  recordItemEffect("TGeyserAct");
  // onInit and resolveDependency can also start a geyser in this state. Without the flag, such a
  // start skips the finished work and the sound.
  if (gameSystem != nullptr && gameSystem->isFlag(GameSystem::kFloorReady)) {
    geyser->finishWork();
    playItemSystemSe(WarpItem::kOpenSystemSound);
  }
}

void OutState::exec(Item* geyser) {
  if (geyser->mSoundObj != nullptr) geyser->startSound(Item::kOutSound);
}

void AppearState::init(Item* geyser, StateArg*) {
  geyser->mSinkDepth = Item::kSinkDepth;
  // The timer belongs to the state, not to the geyser, so each entry has to reset it or the rise
  // would begin partway.
  mTimer = 0.0f;
  geyser->setAlive(true);
}

void AppearState::exec(Item* geyser) {
  bool done = false;
  geyser->mSinkDepth = WarpItem::riseStep(mTimer, Item::kSinkDepth, done);
  if (!done) return;
  playItemSystemSe(WarpItem::kOpenSystemSound);
  transit(geyser, FSM::kWait, nullptr);
}

void CloseState::init(Item* geyser, StateArg*) {
  geyser->mSinkDepth = Item::kSinkDepth;
  geyser->setAlive(false);
}

// The level of detail shows it again every frame: hide it after.
void CloseState::exec(Item* geyser) { geyser->mLod &= static_cast<std::uint8_t>(~0x34u); }

// ---- The geyser ----

Item::Item() {
  mObjectTypeID = kTypeID;
  mCollTree = new CollTree();
}

// Effects are killed outright here, where fadeEffects lets them fade. The pointers are cleared
// after deletion so that base destructors, which run next, find no dangling ones.
Item::~Item() {
  mEruption.forceKill();
  mIdle.forceKill();
  delete mCollTree;
  mCollTree = nullptr;
  delete mModel;
  mModel = nullptr;
}

void Item::onInit(CreatureInitArg* arg) {
  Mgr* m = managerOf(this);
  delete mModel;
  mModel = m != nullptr ? m->createModel() : nullptr;
  mBoundingRadius = kRadius;
  if (mCollTree != nullptr) {
    Sys::Sphere sphere;
    sphere.mPosition = mPosition;
    sphere.mRadius = kRadius;
    // The sphere is built on the model, so the model has to be created first.
    mCollTree->createSingleSphere(mModel, 0, sphere, nullptr);
  }
  // Creatures running into the geyser never push it away.
  setPushable(false);
  mAnimSpeed = 0.0f;
  mAnimator.mMgr = m != nullptr ? m->mAnimMgr : nullptr;
  if (mAnimator.mMgr == nullptr) {
    Sys::panic(kFile, __LINE__, "animMgr null @ big fountain\n");
  } else {
    mAnimator.startAnim(0, this);
  }
  mLife = m != nullptr && m->mParms != nullptr ? m->mParms->mFountainParms.mLife() : 1000.0f;
  // An argument names the starting state outright. Without one the life decides: above zero the
  // geyser waits alive, otherwise it starts erupted. The life must therefore be set before this
  // point.
  if (arg != nullptr) {
    machine()->start(this, static_cast<InitArg*>(arg)->mValue, nullptr);
  } else if (mLife > 0.0f) {
    machine()->start(this, FSM::kWait, nullptr);
    setAlive(true);
  } else {
    machine()->start(this, FSM::kOut, nullptr);
  }
  mFaceDir = 0.0f;
}

void Item::cutSceneCommand(int command, MoviePlayer*) {
  if (command == 100) appear(WarpItem::sceneSkipped());
}

void Item::appear(bool skipped) {
  WarpItem::liftPellets(*this);
  if (skipped) {
    // A geyser already at the surface stays silent. The depth has to be tested before the transit,
    // since WaitState::init sets it to zero.
    if (mSinkDepth != 0.0f) playItemSystemSe(WarpItem::kOpenSystemSound);
    // Alive as it would be once risen: plant creatures work only on a live
    // geyser, and only their blows make it erupt.
    setAlive(true);
    machine()->transit(this, FSM::kWait, nullptr);
  } else {
    machine()->transit(this, FSM::kAppear, nullptr);
  }
}

void Item::resolveDependency() {
  if (gameSystem == nullptr || !gameSystem->isMode(kModeStory)) return;
  // In story mode this overrides whatever state onInit chose, a closed one included.
  mLife = 0.0f;
  machine()->start(this, FSM::kOut, nullptr);
}

// Only the matrix is lowered; the rise leaves mPosition at ground level. With y at 100 and a sink
// depth of 40, the model is drawn at 60.
void Item::makeTrMatrix() {
  mBaseTrMatrix.makeRT(Vector3f(mPosition.x, mPosition.y - mSinkDepth, mPosition.z), Vector3f(0.0f, mFaceDir, 0.0f));
}

void Item::doAI() {
  FSMItem::doAI();
  updateWork();
}

bool Item::interactAttack(InteractAttack& attack) {
  if (mCurrentState != nullptr) mCurrentState->onDamage(this, attack.mDamage);
  hitWork();
  return true;
}

bool Item::interactGotKey(InteractGotKey&) {
  if (getStateID() != FSM::kClose || gameSystem == nullptr || !gameSystem->isFlag(GameSystem::kPlayActive)) {
    return false;
  }
  // When the scene plays, its command 100 calls appear through cutSceneCommand. When it can't
  // play, the geyser comes up at once, so the key is never lost.
  if (!WarpItem::playAppearScene("g30_appear_fountain", *this)) appear(true);
  return true;
}

// Gives the unit direction from the sphere to the geyser: an offset of (3, 0, 4) has length 5 and
// yields (0.6, 0, 0.8). A sphere exactly at the centre gets a zero vector instead of a division by
// zero.
bool Item::getVectorField(const Sys::Sphere& sphere, Vector3f& out) {
  const Vector3f d = mPosition - sphere.mPosition;
  const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  out = distance > 0.0f ? d * (1.0f / distance) : Vector3f(0.0f, 0.0f, 0.0f);
  return true;
}

float Item::getWorkDistance(const Sys::Sphere& sphere) { return RoundWork::workDistance(mPosition, 50.0f, sphere); }

void Item::updateBoundSphere() {
  if (mCollTree != nullptr && mCollTree->mPart != nullptr) mCollTree->update();
}

void Item::updateItem() {
  doAI();
  updateBoundSphere();
  if (mSoundObj != nullptr) static_cast<TSM::Creature*>(mSoundObj)->frameUpdate();
  updateCell();
  if (mCellLayer > kMaxCellLayer) {
    Sys::panic(kFile, __LINE__, "cellLayerindex overflow\n");
    return;
  }
  updateLOD();
}

void Item::onItemSetPosition() {
  // The height is settled first because the model and the platform are placed from this position.
  if (mapMgr != nullptr) mPosition.y = mapMgr->getHeight(mPosition);
  Radar::Mgr::attach(this, kRadarKind, 0);
  WarpItem::placeModel(*this);
  if (Mgr* m = managerOf(this)) WarpItem::addPlatform(*this, mPlatform, "foun", m->mPlatformShape, 0.0f);
}

void Item::fadeEffects() {
  mIdle.fade();
  mEruption.fade();
}

// ---- The manager ----

Mgr::Mgr() : NodeItemMgr<Item>(makeFourCharId("warp"), "帰還間欠泉") {
  mNode.setName("帰還間欠泉");
  mParms = new FountainParms();
  if (mParms != nullptr) ItemFiles::readParms(kParmsPath, mParms->mFountainParms);
}

Mgr::~Mgr() {
  delete mParms;
  delete mPlatformShape;
}

void Mgr::onLoadResources() {
  loadModelArchive("/user/Arvell/objects/kanketusen/arc.szs", "kanketusen.bmd", 0x20020000);
  QKRArchive* texts = ItemFiles::mount("/user/Arvell/objects/kanketusen/texts.szs");
  if (texts == nullptr) return;
  // The animation manager is built from the archive and model data, so loadModelArchive must run
  // before it.
  mAnimMgr = ItemFiles::loadAnimMgr(texts, "animmgr.txt", mArchive, mModelData);
  mPlatformShape = ItemFiles::loadPlatform(texts, "platform.bin", 0x61);
  texts->dismount();
}

BaseItem* Mgr::generatorBirth(const Vector3f& position, const Vector3f&, GenItemParm*) {
  return ItemFiles::birthPlaced(*this, position);
}

void Mgr::onFloorExit() {
  this->forEach([](Item& item) { item.fadeEffects(); });
}

void endEscapeScene() {
  if (mgr == nullptr) return;
  mgr->forEach([](Item& item) {
    if (item.isInMovie()) item.movie_end(false);
  });
}

}  // namespace ItemBigFountain
}  // namespace Game
