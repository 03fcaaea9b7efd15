// The exit holes: open, rising with the key, blocked by a barrel, and
// their manager.
#include "Game/ItemHole.h"

#include <cstring>

#include "Game/ItemWarp.h"
#include "Game/MapMgr.h"
#include "Game/Platform.h"
#include "Game/Radar.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "efx/efxTuff.h"
#include "sysVTU/ShapeModel.h"

namespace Game {
namespace ItemHole {

// Runs an exit hole as three states, normal, appear and close, that share mSinkDepth, the distance
// the model is drawn below its position. A closed hole waits for a key, which either plays a scene
// whose command 100 calls appear(), or calls appear() directly. The rise ends in the normal state
// with the warp zone showing, while a living barrel found on the hole holds that effect back. The
// manager must have its model and platform shapes loaded before holes are placed, since each hole
// takes them from it.
Mgr* mgr = nullptr;

namespace {

Mgr* managerOf(Item* item) { return static_cast<Mgr*>(static_cast<NodeItemMgr<Item>*>(item->mMgr)); }

}  // namespace

void FSM::init(Item*) {
  create(kCount);
  registerState(new NormalState());
  registerState(new AppearState());
  registerState(new CloseState());
}

void NormalState::init(Item* hole, StateArg*) {
  hole->mSinkDepth = 0.0f;
  hole->setAlive(true);
}

void AppearState::init(Item* hole, StateArg*) {
  hole->setAlive(true);
  hole->mSinkDepth = Item::kSinkDepth;
  mTimer = 0.0f;
}

void AppearState::exec(Item* hole) {
  bool done = false;
  hole->mSinkDepth = WarpItem::riseStep(mTimer, Item::kSinkDepth, done);
  if (!done) return;
  hole->showWarpZone();
  transit(hole, FSM::kNormal, nullptr);
}

void CloseState::init(Item* hole, StateArg*) {
  hole->mSinkDepth = Item::kSinkDepth;
  hole->setAlive(false);
}

// 0x34 is bits 2, 4 and 5: an mLod of 0x37 becomes 0x03. The low two bits stay, since doAI()
// passes them to the warp zone as its rate level.
void CloseState::exec(Item* hole) { hole->mLod &= static_cast<std::uint8_t>(~0x34u); }

Item::Item() { mObjectTypeID = kTypeID; }

Item::~Item() {
  dropItemEffect(mWarpZone);
  delete mModel;
  mModel = nullptr;
}

void Item::onInit(CreatureInitArg* arg) {
  Mgr* m = managerOf(this);
  delete mModel;
  mModel = m != nullptr ? m->createModel() : nullptr;
  // Set before the machine starts, because the closed state's init() turns the hole off again; the
  // other order would leave a closed hole alive.
  setAlive(true);
  machine()->start(this, arg != nullptr ? static_cast<InitArg*>(arg)->mValue : FSM::kNormal, nullptr);
  mBlockingBarrel = nullptr;
  mFaceDir = 0.0f;
}

void Item::showWarpZone() {
  if (mWarpZone == nullptr) mWarpZone = makeItemEffect<efx::WarpZone>(this);
  efx::Arg arg(mPosition);
  mWarpZone->create(&arg);
  recordItemEffect("WarpZone");
}

void Item::resolveDependency() {
  mBlockingBarrel = WarpItem::findBlockingBarrel(*this);
  // Shown here only for a hole that starts open and unblocked. A blocked one gets it from doAI()
  // when the barrel dies, a closed one through appear().
  if (mBlockingBarrel == nullptr && getStateID() == FSM::kNormal) showWarpZone();
}

void Item::makeTrMatrix() {
  mBaseTrMatrix.makeRT(Vector3f(mPosition.x, mPosition.y - mSinkDepth, mPosition.z), Vector3f(0.0f, mFaceDir, 0.0f));
}

void Item::doAI() {
  if (mWarpZone != nullptr) mWarpZone->setRateLevel(mLod & 3, false);
  FSMItem::doAI();
  if (mBlockingBarrel != nullptr) {
    if (mBlockingBarrel->isAlive()) return;
    // Dropped on the first frame the barrel is found dead, so this branch runs once; the sound
    // starts from the next frame.
    mBlockingBarrel = nullptr;
    showWarpZone();
    return;
  }
  if (getStateID() != FSM::kClose && mSoundObj != nullptr) startSound(0x307c);
}

void Item::onEntryModel() {
  if (mModel == nullptr) return;
  const std::uint16_t flag = mModel->getJointIndex("flag");
  if (flag != SysShape::Model::kNoJoint) mModel->showJointByIndex(false, flag);
}

void Item::adjustLODParms(CreatureLODParms& parms) {
  parms.mNear = 0.075f;
  parms.mFar = 0.0425f;
}

bool Item::interactGotKey(InteractGotKey&) {
  if (getStateID() != FSM::kClose || gameSystem == nullptr || !gameSystem->isFlag(GameSystem::kPlayActive)) {
    return false;
  }
  // If no scene plays, the hole opens at once; otherwise it waits for the scene's command 100. The
  // key counts as taken in both cases.
  if (!WarpItem::playAppearScene("g2F_appear_hole", *this)) appear(true);
  return true;
}

void Item::cutSceneCommand(int command, MoviePlayer*) {
  if (command == 100) appear(WarpItem::sceneSkipped());
}

void Item::appear(bool skipped) {
  WarpItem::liftPellets(*this);
  if (skipped) {
    // The depth must be tested before the transit, since the normal state's init() zeroes it. A
    // hole already at depth 0 makes no sound.
    if (mSinkDepth != 0.0f) playItemSystemSe(WarpItem::kOpenSystemSound);
    machine()->transit(this, FSM::kNormal, nullptr);
    showWarpZone();
  } else {
    machine()->transit(this, FSM::kAppear, nullptr);
  }
}

void Item::onItemSetPosition() {
  if (mapMgr != nullptr) mPosition.y = mapMgr->getHeight(mPosition);
  Radar::Mgr::attach(this, 21, 0);
  mBoundingRadius = 50.0f;
  if (mWarpZone == nullptr) mWarpZone = makeItemEffect<efx::WarpZone>(this);
  WarpItem::placeModel(*this);
  Mgr* m = managerOf(this);
  if (m == nullptr) return;
  WarpItem::addPlatform(*this, mCapPlatform, "futa", m->mCapShape, 75.0f);
  WarpItem::addPlatform(*this, mSidePlatform, "side", m->mSideShape, 75.0f);
}

Mgr::Mgr() : NodeItemMgr<Item>(makeFourCharId("hole"), "Hole") { mNode.setName("Hole"); }

Mgr::~Mgr() {
  delete mCapShape;
  delete mSideShape;
  if (mArchive != nullptr) mArchive->dismount();
}

void Mgr::onLoadResources() {
  mArchive = ItemFiles::mount("/user/Arvell/objects/dungeon_hole/arc.szs");
  mModelData = ItemFiles::loadModel(mArchive, "dungeon_hole.bmd", 0x20000);
  if (mModelData != nullptr) {
    mModelData->allocSharedDisplayLists(0x40000);
    mModelData->makeSharedDisplayLists();
  }
  QKRArchive* texts = ItemFiles::mount("/user/Arvell/objects/dungeon_hole/texts.szs");
  if (texts == nullptr) return;
  mCapShape = ItemFiles::loadPlatform(texts, "cap_platform.bin", 0x61);
  mSideShape = ItemFiles::loadPlatform(texts, "side_platform.bin", 0x51);
  // Only the texts archive is let go here; mArchive stays mounted until the manager is destroyed.
  texts->dismount();
}

SysShape::Model* Mgr::createModel() {
  return mModelData != nullptr ? new SysShape::Model(mModelData, 0x20000, 2) : nullptr;
}

BaseItem* Mgr::generatorBirth(const Vector3f& position, const Vector3f&, GenItemParm*) {
  return ItemFiles::birthPlaced(*this, position);
}

}  // namespace ItemHole
}  // namespace Game
