// The gates and the electric gates: segments, falls, planes and managers.
#include "Game/ItemGate.h"

#include <cstring>

#include "Game/CollPart.h"
#include "Game/CutSceneRequest.h"
#include "Game/Interaction.h"
#include "Game/PlayData.h"
#include "Game/Platform.h"
#include "Game/Route.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "efx/efxItem.h"
#include "efx/efxTuff.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

// Runs plain and electric gates that fall one segment at a time. An attack goes to the current
// state as pending damage, which the damaged state takes off the segment's life; when life drops
// below zero the down state plays the fall, and its key event removes the segment or, after the
// last one, opens the route. Placing a gate builds its platforms and four planes, and the steering
// and work-distance queries read those planes. One manager class serves both kinds, choosing files
// and saved fields by its electric flag.
ItemGateMgr* itemGateMgr = nullptr;
ItemDengekiGate::Mgr* ItemDengekiGate::mgr = nullptr;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kAnimSpeed = 30.0f;

ItemGateMgr* managerOf(ItemGate* gate) { return static_cast<ItemGateMgr*>(static_cast<NodeItemMgr<ItemGate>*>(gate->mMgr)); }

float dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

// ---- States ----

void GateFSM::init(ItemGate*) {
  create(kCount);
  registerState(new GateWaitState());
  registerState(new GateDamagedState());
  registerState(new GateDownState());
}

void GateWaitState::onDamage(ItemGate* gate, float damage) {
  gate->mPendingDamage += damage;
  transit(gate, GateFSM::kDamaged, nullptr);
}

void GateDamagedState::init(ItemGate* gate, StateArg*) {
  // Hits use the animation numbered by the segments already down, and falls use that number plus
  // 3. With one segment gone, a hit plays animation 1 and the fall plays 4.
  gate->playAnim(gate->mSegmentsDown, gate);
  gate->mAnimSpeed = kAnimSpeed;
  mAnimFinished = 0;
}

void GateDamagedState::exec(ItemGate* gate) {
  // Takes off the damage gathered since the last run, then clears it so that it counts once. Only
  // a life below zero brings the segment down: 30 life less 30 damage leaves it standing at 0.
  gate->mLife -= gate->mPendingDamage;
  gate->mPendingDamage = 0.0f;
  if (gate->mLife < 0.0f) {
    transit(gate, GateFSM::kDown, nullptr);
    return;
  }
  if (mAnimFinished != 0) transit(gate, GateFSM::kWait, nullptr);
}

// Hits during the animation only add up for the next exec; the state is not entered again, so the
// animation does not restart.
void GateDamagedState::onDamage(ItemGate* gate, float damage) { gate->mPendingDamage += damage; }

void GateDownState::init(ItemGate* gate, StateArg*) {
  gate->playAnim(gate->mSegmentsDown + 3, gate);
  gate->mAnimSpeed = kAnimSpeed;
  if (gate->mVariant != 0) {
    efx::TGate2Down fx(&gate->mBaseTrMatrix);
    fx.create(nullptr);
    recordItemEffect("TGate2Down");
  } else {
    efx::TGate1Down fx(&gate->mBaseTrMatrix);
    fx.create(nullptr);
    recordItemEffect("TGate1Down");
  }
  gate->mPendingShake += ItemGate::kShakeRaise;
  if (gate->mSoundObj != nullptr) gate->startSound(ItemGate::kFallSound);
  // mSegmentsDown rises only at the key event, so during the last fall it is still one short of
  // the count.
  const bool last = gate->mSegmentsDown + 1 == gate->mSegmentCount;
  // The demo flag is set only when the scene is requested, so a last fall outside active play
  // leaves the scene for a later gate.
  if (last && gameSystem != nullptr && gameSystem->isFlag(GameSystem::kPlayActive) && playData != nullptr &&
      !playData->isDemoFlag(ItemGate::kFindGateDemoFlag)) {
    requestCutScene("g18_find_gate", gate->mPosition, gate->mFaceDir, gate, nullptr);
    playData->setDemoFlag(ItemGate::kFindGateDemoFlag);
  }
}

void GateDownState::onDamage(ItemGate* gate, float damage) { gate->mPendingDamage += damage; }

void GateDownState::onKeyEvent(ItemGate* gate, const SysShape::KeyEvent&) {
  // The last fall goes on to its animation's end, whose event must not
  // take a segment that is no longer there.
  if (gate->mSegmentsDown >= gate->mSegmentCount) return;
  gate->mSegmentsDown += 1;
  // The next segment starts with full life; damage beyond what felled this one is not carried
  // over.
  gate->mLife = gate->mMaxLife;
  if (gate->mSegmentsDown >= gate->mSegmentCount) {
    // With the last segment gone the platform is removed and its pointer cleared, so onEntryModel
    // hides the moving joint from then on. mFixedPlatform is left in place.
    if (gate->mGatePlatform != nullptr) {
      gate->mGatePlatform->setCollision(false);
      if (platMgr != nullptr) platMgr->removeInstance(gate->mGatePlatform);
      gate->mGatePlatform = nullptr;
    }
    gate->setAlive(false);
    if (gate->mWayPoint != nullptr) gate->mWayPoint->setOpen(true);
    if (gate->mEffectA != nullptr) gate->mEffectA->fade();
    if (gate->mEffectB != nullptr) gate->mEffectB->fade();
    gate->finishWork();
    playItemSystemSe(ItemGate::kOpenSystemSound);
    return;
  }
  // Hits taken during the fall were only stored, so they lead straight to the damaged state, whose
  // exec takes them off the fresh segment.
  transit(gate, gate->mPendingDamage > 0.0f ? GateFSM::kDamaged : GateFSM::kWait, nullptr);
}

// ---- The gate ----

ItemGate::ItemGate() {
  mObjectTypeID = kTypeID;
  mBoundingRadius = kBoundingRadius;
  mCollTree = new CollTree();
}

ItemGate::~ItemGate() {
  dropItemEffect(mEffectA);
  dropItemEffect(mEffectB);
  dropItemEffect(mMatAnimator);
  delete mCollTree;
  mCollTree = nullptr;
  delete mModel;
  mModel = nullptr;
}

void ItemGate::onInit(CreatureInitArg* arg) {
  ItemGateMgr* mgr = managerOf(this);
  delete mModel;
  mModel = mgr != nullptr ? mgr->createModel() : nullptr;
  if (mgr != nullptr) mAnimator.mMgr = mgr->mAnimMgr;
  if (mAnimator.mMgr != nullptr) mAnimator.startAnim(0, nullptr);
  mAnimSpeed = 0.0f;
  if (mModel == nullptr) {
    // Past the stop (a test's hook) the gate stays out of play.
    setAlive(false);
    Sys::panic(kFile, __LINE__, "no shape !\n");
    return;
  }
  machine()->start(this, GateFSM::kWait, nullptr);
  setAlive(true);
  mShakeCounter = 0;
  mPendingShake = 0;
  if (arg != nullptr) {
    mFaceDir = static_cast<ItemGateInitArg*>(arg)->mAngle;
  } else {
    mFaceDir = static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f) * kTwoPi;
  }
  dropItemEffect(mMatAnimator);
  mMatAnimator = makeItemEffect<Sys::MatLoopAnimator>(this);
  if (mMatAnimator != nullptr && mgr != nullptr && mgr->mMatAnimation != nullptr) {
    mMatAnimator->start(mgr->mMatAnimation);
  }
  if (isElectric()) {
    // Made only when absent, so running init again keeps the effects a gate already has. They are
    // started later, in onItemSetPosition, once there is a matrix for them.
    if (mEffectA == nullptr) mEffectA = makeItemEffect<efx::TEgateA>(this);
    if (mEffectB == nullptr) mEffectB = makeItemEffect<efx::TEgateBC>(this);
  }
}

// doLoad reads these two values in the same order, a float and then an int.
void ItemGate::doSave(Stream& stream) {
  stream.writeFloat(mLife);
  stream.writeInt(mSegmentsDown);
}

void ItemGate::doLoad(Stream& stream) {
  mLife = stream.readFloat();
  mSegmentsDown = stream.readInt();
  // A save from another build can hold anything: the pose stays in range.
  if (mSegmentsDown < 0) mSegmentsDown = 0;
  if (mSegmentsDown > mSegmentCount) mSegmentsDown = mSegmentCount;
  if (mSegmentsDown < mSegmentCount) {
    // The fall of the next segment, held at its start by the zero speed below, shows the gate with
    // the earlier segments gone. One segment down gives animation 4.
    playAnim(mSegmentsDown + 3, nullptr);
  } else {
    playAnimAtEnd(5);
  }
  mAnimSpeed = 0.0f;
  // From here on the gate was saved fully open, so the route opens and the effects are killed
  // outright instead of fading as they do after a fall.
  if (mSegmentsDown < mSegmentCount) return;
  if (mGatePlatform != nullptr) mGatePlatform->setCollision(false);
  setAlive(false);
  if (mEffectA != nullptr) mEffectA->forceKill();
  if (mEffectB != nullptr) mEffectB->forceKill();
  if (mWayPoint != nullptr) mWayPoint->setOpen(true);
}

void ItemGate::getLifeGaugeParam(LifeGaugeParam& param) {
  param.mPosition = mPosition;
  param.mPosition.y += 120.0f;
  param.mSize = 10.0f;
  param.mLifeRatio = getLifeRatio();
  param.mIsVisible = (mLod & 0x04) != 0;
}

float ItemGate::getLifeRatio() const {
  const float whole = static_cast<float>(mSegmentCount) * mMaxLife;
  if (whole <= 0.0f) return 0.0f;
  // Whole segments still waiting plus the life of the current one. With 3 segments of 100, one
  // down and 50 left, that is (1 * 100 + 50) / 300 = 0.5. After the last fall life is full again,
  // and -100 + 100 gives 0.
  return (static_cast<float>(mSegmentCount - 1 - mSegmentsDown) * mMaxLife + mLife) / whole;
}

void ItemGate::doAI() {
  // The counter falls only in a run with no new shake, and it stops at 0.
  if (mPendingShake > 0) {
    mShakeCounter += mPendingShake;
  } else if (mShakeCounter > 0) {
    mShakeCounter -= kShakeFall;
    if (mShakeCounter < 0) mShakeCounter = 0;
  }
  // Cleared before the states run, because GateDownState::init adds to it in there; clearing it
  // afterwards would lose that shake.
  mPendingShake = 0;
  FSMItem::doAI();
  updateWork();
  if (isElectric() && isAlive() && mSoundObj != nullptr) startSound(kHumSound);
}

void ItemGate::updateItem() {
  doAI();
  updateBoundSphere();
  if (mSoundObj != nullptr) static_cast<TSM::Creature*>(mSoundObj)->frameUpdate();
  updateCell();
  updateLOD();
}

void ItemGate::onEntryModel() {
  if (mModel == nullptr) return;
  const int joint = isElectric() ? 0 : mModel->getJointIndex("move");
  if (joint != SysShape::Model::kNoJoint) {
    // The joint is drawn only while its platform is active, so a gate that has fallen disappears
    // with its collision.
    const bool show = (mLod & 0x04) != 0 && mGatePlatform != nullptr && mGatePlatform->isActive();
    mModel->showJointByIndex(show, joint);
  }
  if (mMatAnimator != nullptr && mMatAnimator->mAnimation != nullptr) {
    if (isElectric()) {
      mMatAnimator->animate(kAnimSpeed);
    } else {
      // For a plain gate the material animation serves as a table of looks: variant 2 shows frame
      // 2 and stays there.
      mMatAnimator->setCurrFrame(static_cast<float>(mVariant));
    }
  }
}

bool ItemGate::interactAttack(InteractAttack& attack) {
  if (mCurrentState == nullptr) return true;
  mCurrentState->onDamage(this, attack.mDamage);
  hitWork();
  return true;
}

// Signed distance to one of the four planes, positive on the outer side. For a gate at z = 100
// facing +z with a half depth of h, the front plane stores 100 + h, and a point at z = 105 + h
// gives 5.
float ItemGate::planeDistance(int plane, const Vector3f& point) const {
  const float* p = mPlanes[plane];
  return p[0] * point.x + p[1] * point.y + p[2] * point.z - p[3];
}

// True once the sphere reaches the plane from inside or lies beyond it. With a radius of 10, a
// distance of -10 touches and -11 does not.
bool ItemGate::touches(int plane, const Sys::Sphere& sphere) const {
  return planeDistance(plane, sphere.mPosition) >= -sphere.mRadius;
}

// Gives a direction that leads round the gate to its face. Off a corner it points sideways towards
// the middle, in front or behind it points at the gate, and beside the gate it points forward to
// get clear of the end. Touching no plane gives zero.
bool ItemGate::getVectorField(const Sys::Sphere& sphere, Vector3f& out) {
  const bool front = touches(kFront, sphere);
  const bool back = touches(kBack, sphere);
  const bool right = touches(kRight, sphere);
  const bool left = touches(kLeft, sphere);
  const Vector3f side = mSideDir;
  const Vector3f forward = mForwardDir;
  if (front || back) {
    if (right) {
      out = side * -1.0f;
    } else if (left) {
      out = side;
    } else {
      out = front ? forward * -1.0f : forward;
    }
  } else if (right || left) {
    out = forward;
  } else {
    out = Vector3f(0.0f, 0.0f, 0.0f);
  }
  return true;
}

float ItemGate::getWorkDistance(const Sys::Sphere& sphere) {
  const float r = sphere.mRadius;
  // The gap past the right plane, or else the left, less the radius; a sphere within the width
  // counts as 0.
  float sideDistance = planeDistance(kRight, sphere.mPosition) - r;
  if (!(sideDistance > 0.0f)) {
    sideDistance = planeDistance(kLeft, sphere.mPosition) - r;
    if (!(sideDistance > 0.0f)) sideDistance = 0.0f;
  }
  float faceDistance = planeDistance(kFront, sphere.mPosition) - r;
  if (!(faceDistance > 0.0f)) faceDistance = planeDistance(kBack, sphere.mPosition) - r;
  // Between the two faces there is work only when the sphere is also within the width. Standing
  // beside the gate gives the far value 12800.
  if (!(faceDistance > 0.0f)) return sideDistance == 0.0f ? 0.0f : 12800.0f;
  // Both gaps must be small: 20 from the face and 10 to the side give 30, while 50 from the face
  // already gives 12800.
  if (faceDistance < 50.0f && sideDistance < 30.0f) return faceDistance + sideDistance;
  return 12800.0f;
}

void ItemGate::onItemSetPosition() {
  mBaseTrMatrix.makeRT(mPosition, Vector3f(0.0f, mFaceDir, 0.0f));
  if (mModel != nullptr && mModel->mModel != nullptr) {
    std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
    mModel->mModel->calc();
  }
  ItemGateMgr* mgr = managerOf(this);
  if (platMgr != nullptr && mgr != nullptr && mModel != nullptr) {
    const bool electric = isElectric();
    // A platform is added only while its pointer is null, so moving the gate does not add a second
    // one.
    if (mGatePlatform == nullptr && mgr->mGateShape != nullptr) {
      PlatAddInstanceArg arg;
      arg.mOwner = this;
      arg.mId.setText(electric ? "elec" : "gate");
      arg.mPlatform = mgr->mGateShape;
      arg.mMatrix = mModel->getMatrix(mModel->getJointIndex(electric ? "gate" : "move"));
      if (arg.mMatrix == nullptr) arg.mMatrix = &mBaseTrMatrix;
      mGatePlatform = platMgr->addInstance(arg);
      if (mGatePlatform != nullptr) mGatePlatform->setCollision(true);
    }
    if (mFixedPlatform == nullptr && mgr->mFixedShape != nullptr) {
      PlatAddInstanceArg arg;
      arg.mOwner = this;
      arg.mId.setText(electric ? "side" : "none");
      arg.mPlatform = mgr->mFixedShape;
      arg.mMatrix = mModel->getMatrix(mModel->getJointIndex(electric ? "pole" : "fix"));
      if (arg.mMatrix == nullptr) arg.mMatrix = &mBaseTrMatrix;
      mFixedPlatform = platMgr->addInstance(arg);
      if (mFixedPlatform != nullptr) {
        mFixedPlatform->setCollision(true);
        // The fixed part does not move with the falling segments, so it alone is marked static.
        mFixedPlatform->setStatic(true);
      }
    }
  }
  const float a = mFaceDir;
  const float s = sinByTable(a);
  const float c = cosByTable(a);
  mForwardDir = Vector3f(s, 0.0f, c);
  mSideDir = Vector3f(c, 0.0f, -s);
  const Vector3f& p = mPosition;
  const Vector3f back = mForwardDir * -1.0f;
  const Vector3f left = mSideDir * -1.0f;
  // The order must match kFront, kBack, kRight and kLeft, by which the queries pick a plane. At a
  // heading of 0, forward is +z and side is +x.
  const Vector3f normals[4] = {mForwardDir, back, mSideDir, left};
  const float offsets[4] = {kHalfDepth, kHalfDepth, kHalfWidth, kHalfWidth};
  for (int i = 0; i < 4; ++i) {
    mPlanes[i][0] = normals[i].x;
    mPlanes[i][1] = normals[i].y;
    mPlanes[i][2] = normals[i].z;
    mPlanes[i][3] = dot(normals[i], p) + offsets[i];
  }
  if (mWayPoint == nullptr) mWayPoint = ItemFiles::nearestWayPoint(mPosition);
  if (mWayPoint != nullptr) {
    mWayPoint->setOpen(false);
    mWayPoint->mPosition = mPosition;
  }
  if (isElectric()) {
    if (mEffectA != nullptr) {
      // The matrix has to be set before create; without one, effect A is not started.
      mEffectA->mMtx = mModel != nullptr ? mModel->getMatrix(mModel->getJointIndex("gate")) : nullptr;
      efx::Arg arg(mPosition);
      if (mEffectA->mMtx != nullptr) mEffectA->create(&arg);
    }
    if (mEffectB != nullptr) {
      efx::ArgRotY arg(mPosition, mFaceDir);
      mEffectB->create(&arg);
    }
  }
}

// ---- Managers ----

ItemGateMgr::ItemGateMgr(bool electric)
    : NodeItemMgr<ItemGate>(makeFourCharId(electric ? "dgat" : "gate"), electric ? "電撃ゲート" : "Gate"),
      mElectric(electric) {
  mNode.setName(electric ? "電撃ゲート" : "Gate");
  mArchive = ItemFiles::mount(electric ? "/user/Arvell/objects/gates/e-gate-arc.szs"
                                       : "/user/Arvell/objects/gates/gate-arc.szs");
  mModelData = ItemFiles::loadModel(mArchive, electric ? "e-gate.bmd" : "gate_soft.bmd",
                                    electric ? 0x21000000u : 0x20000000u);
  QKRArchive* texts = ItemFiles::mount(electric ? "/user/Arvell/objects/gates/e-gate-texts.szs"
                                                : "/user/Arvell/objects/gates/gate-texts.szs");
  if (texts != nullptr) {
    mAnimMgr = ItemFiles::loadAnimMgr(texts, electric ? "e-animmgr.txt" : "gateAnimMgr.txt", mArchive, mModelData);
    mCollFactory = ItemFiles::loadCollision(texts, electric ? "e-coll.txt" : "gateColl.txt");
    mGateShape = ItemFiles::loadPlatform(texts, electric ? "e-cent.pla" : "cent.pla", 0);
    mFixedShape = ItemFiles::loadPlatform(texts, electric ? "e-side.pla" : "side.pla", 0);
    texts->dismount();
  }
  // Comes last because it needs the model data loaded above.
  loadMaterialAnimation();
}

void ItemGateMgr::loadMaterialAnimation() {
  if (mMatArchive == nullptr) {
    mMatArchive =
        ItemFiles::mount(mElectric ? "/user/Arvell/gates/e-gate-arc.szs" : "/user/Arvell/gates/gate-arc.szs");
  }
  // Running this again does no harm: a loaded animation is kept, and without model data there is
  // nothing to attach it to.
  if (mModelData == nullptr || mMatAnimation != nullptr) return;
  SysShape::Model::enableMaterialAnimStatic(mModelData, 0);
  void* file = mMatArchive != nullptr ? mMatArchive->loadByPath(mElectric ? "e-gate.btk" : "gate_soft.brk") : nullptr;
  const std::int32_t bytes = file != nullptr ? mMatArchive->dataSize(file) : 0;
  if (bytes <= 0) return;
  // On the heap holding the manager, which may go whole with its floor.
  if (mElectric) {
    mMatAnimation = makeItemEffect<Sys::MatTexAnimation>(this);
  } else {
    mMatAnimation = makeItemEffect<Sys::MatTevRegAnimation>(this);
  }
  if (mMatAnimation != nullptr) mMatAnimation->attachResource(file, static_cast<std::uint32_t>(bytes), mModelData);
}

ItemGateMgr::~ItemGateMgr() {
  // The animation was attached to data from mMatArchive, so it goes before that archive is
  // dismounted.
  dropItemEffect(mMatAnimation);
  if (mMatArchive != nullptr) mMatArchive->dismount();
  delete mAnimMgr;
  delete mCollFactory;
  delete mGateShape;
  delete mFixedShape;
  if (mArchive != nullptr) mArchive->dismount();
}

ItemGate* ItemGateMgr::birth() {
  auto* gate = new ItemGate();
  if (gate == nullptr) return nullptr;
  if (mElectric) gate->mGateKind = 1;
  entry(gate);
  return gate;
}

void ItemGateMgr::killAll() {
  // On the plain manager this does nothing, and its gates stay.
  if (mElectric) NodeItemMgr<ItemGate>::killAll();
}

SysShape::Model* ItemGateMgr::createModel() {
  return mModelData != nullptr ? new SysShape::Model(mModelData, 0, 2) : nullptr;
}

std::uint32_t ItemGateMgr::generatorLocalVersion() { return makeFourCharId(mElectric ? "0000" : "0002"); }

void ItemGateMgr::readGenFields(Stream& stream, GenGateParm& parm, std::uint32_t localVersion, bool electric) {
  if (electric) {
    parm.mLife = stream.readFloat();
    return;
  }
  // Version 0000 of a plain gate holds no fields, so parm keeps its values. 0001 holds the life
  // alone, and later ones add the colour byte. Electric gates read only the life, whatever the
  // version.
  if (localVersion == makeFourCharId("0000")) return;
  parm.mLife = stream.readFloat();
  if (localVersion == makeFourCharId("0001")) {
    parm.mColour = 0;
    return;
  }
  parm.mColour = stream.readByte();
}

// Must keep the order in which the newest layout is read: life, then colour for plain gates only.
void ItemGateMgr::writeGenFields(Stream& stream, const GenGateParm& parm, bool electric) {
  stream.writeIndent(stream.mTabCount);
  stream.writeFloat(parm.mLife);
  stream.printf("\t#ライフ\r\n");
  if (electric) return;
  stream.writeIndent(stream.mTabCount);
  stream.writeByte(parm.mColour);
  stream.printf("\t#Color\r\n");
}

void ItemGateMgr::generatorWrite(Stream& stream, GenItemParm* parm) {
  if (parm == nullptr) {
    Sys::panic(ItemGate::kFile, __LINE__, "T2Assert");
    return;
  }
  writeGenFields(stream, *static_cast<GenGateParm*>(parm), mElectric);
}

void ItemGateMgr::generatorRead(Stream& stream, GenItemParm* parm, std::uint32_t localVersion) {
  if (parm == nullptr) {
    Sys::panic(ItemGate::kFile, __LINE__, "T2Assert");
    return;
  }
  readGenFields(stream, *static_cast<GenGateParm*>(parm), localVersion, mElectric);
}

BaseItem* ItemGateMgr::generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) {
  if (parm == nullptr) {
    Sys::panic(ItemGate::kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  auto* gen = static_cast<GenGateParm*>(parm);
  ItemGate* gate = birth();
  if (gate == nullptr) return nullptr;
  // Both lives are set so that the first segment starts full. The heading is set after init, since
  // onInit given no argument picks a random one, and before the position, because the planes and
  // matrix are built from it.
  gate->mMaxLife = gen->mLife;
  gate->mLife = gen->mLife;
  if (!mElectric) gate->mVariant = gen->mColour;
  gate->init(nullptr);
  gate->mFaceDir = wrapAngle(rotation.y);
  gate->setPosition(position, false);
  return gate;
}

const char* ItemGateMgr::getCaveName(int index) const {
  if (index != 0) return nullptr;
  return mElectric ? "e-gate" : "gate";
}

int ItemGateMgr::getCaveID(const char* name) const {
  if (name == nullptr) return -1;
  const char* own = mElectric ? "e-gate" : "gate";
  // Compares only as many characters as the manager's own name has, so "gate_a" also gives 0 on
  // the plain manager, while "e-gate" fails there at its first letter.
  return std::strncmp(name, own, std::strlen(own)) == 0 ? 0 : -1;
}

}  // namespace Game
