// The bridges: stages, building, breaking, the route across and their
// manager.
#include "Game/ItemBridge.h"

#include <cmath>
#include <cstdio>

#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/Platform.h"
#include "Game/Route.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "efx/efxItem.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

// Hands the blow to the item's own handler, so the sender needn't know whether it struck a bridge;
// the handler's answer is passed back.
bool InteractBreakBridge::actItem(BaseItem* item) { return item->interactBreakBridge(*this); }

namespace ItemBridge {

Mgr* mgr = nullptr;

namespace {

constexpr const char* kParmsPath = "/user/Tresh/item/bridgeParms.txt";
constexpr float kStageOffset[Item::kTypes] = {42.5f, 12.5f, 42.5f};
// Height gained per stage, indexed by bridge type like the tables around it. Only type 1 climbs; a
// new type needs an entry in each table.
constexpr float kStageRise[Item::kTypes] = {0.0f, 8.0f, 0.0f};
constexpr const char* kFolders[Item::kTypes] = {"user/Arvell/bridge/s_bridge", "user/Arvell/bridge/slope_u",
                                                "user/Arvell/bridge/l_bridge"};
constexpr const char* kModels[Item::kTypes] = {"s_bridge.bmd", "slope_u.bmd", "l_bridge.bmd"};
// The slot just past the room joints stands for the final joint. setJoint accepts it, so mJointOn
// needs kMaxJoints + 1 entries.
constexpr int kFinalSlot = StageInfo::kMaxJoints;

Mgr* managerOf(Item* item) { return static_cast<Mgr*>(static_cast<NodeItemMgr<Item>*>(item->mMgr)); }

float length3(const Vector3f& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

BridgeParms::Parms::Parms() : Parameters("Bridge::Parms"), mLife(this, makeFourCharId("p000"), "ライフ", 100.0f, 0.0f, 40000.0f) {}

void FSM::init(Item*) {
  create(kCount);
  registerState(new NormalState());
}

// ---- Geometry ----

Vector3f Item::getBridgeDirection() const { return Vector3f(sinByTable(mAngle), 0.0f, cosByTable(mAngle)); }

// At right angles to the bridge direction: at angle 0 the bridge runs along (0, 0, 1) and its side
// is (1, 0, 0). getLocalPosition measures lateral along this vector.
Vector3f Item::getSideDirection() const { return Vector3f(cosByTable(mAngle), 0.0f, -sinByTable(mAngle)); }

Vector3f Item::getStartPosition() const { return mPosition - getBridgeDirection() * 20.0f; }

// Distance from mPosition to the end of the built part, along the bridge. For type 0, stage 1
// gives 0 + 42.5 - 10 = 32.5 and stage 2 gives 52.5. Stage 0, with nothing built, lies 30 behind
// the position.
float Item::getStageZ(int stage) const {
  if (stage <= 0) return -30.0f;
  const int type = mType < kTypes ? mType : 0;
  return static_cast<float>(stage - 1) * 20.0f + kStageOffset[type] - 10.0f;
}

Vector3f Item::getStagePosition(int stage) const {
  Vector3f p = mPosition + getBridgeDirection() * getStageZ(stage);
  const int type = mType < kTypes ? mType : 0;
  // The first stage is level with the bridge's own position and later ones climb from there: stage
  // 3 of type 1 is 2 * 8 = 16 higher.
  if (stage > 0) p.y = mPosition.y + static_cast<float>(stage - 1) * kStageRise[type];
  return p;
}

// Turns a world point into bridge axes, ignoring height. Forward counts from the start position,
// 20 behind mPosition, not from mPosition itself. At angle 0, a point 5 to the side and 50 ahead
// of mPosition gives lateral 5 and forward 70.
void Item::getLocalPosition(const Vector3f& point, float& lateral, float& forward) const {
  const Vector3f start = getStartPosition();
  const float rx = point.x - start.x;
  const float rz = point.z - start.z;
  const float s = sinByTable(mAngle);
  const float c = cosByTable(mAngle);
  lateral = rx * c - rz * s;
  forward = rx * s + rz * c;
}

// ---- The bridge ----

Item::Item() { mObjectTypeID = kTypeID; }

Item::~Item() {
  // The platforms were set up with the model, so they are released before it is deleted. The stage
  // lives came from QKRHeap and must go back through it, not through delete.
  mPlatforms.release();
  QKRHeap::freeFromAnyHeap(mStageLife);
  mStageLife = nullptr;
  delete mModel;
  mModel = nullptr;
}

const StageInfo* Item::stageInfo() const {
  Mgr* m = managerOf(const_cast<Item*>(this));
  return m != nullptr && mType < kTypes ? &m->mStageInfo[mType] : nullptr;
}

void Item::onInit(CreatureInitArg* arg) {
  // The type indexes the manager's tables, so one out of range falls back to 0 before any of them
  // is read.
  mType = arg != nullptr ? static_cast<BridgeInitArg*>(arg)->mType : 0;
  if (mType >= kTypes) {
    Sys::panic(kFile, 1186, "T2Assert");
    mType = 0;
  }
  Mgr* m = managerOf(this);
  delete mModel;
  mModel = m != nullptr ? m->createModel(mType) : nullptr;
  machine()->start(this, FSM::kNormal, nullptr);
  setAlive(true);
  mAngle = 0.0f;
  const StageInfo* info = stageInfo();
  mStageCount = info != nullptr ? info->mStageCount : 0;
  QKRHeap::freeFromAnyHeap(mStageLife);
  mStageLife = static_cast<float*>(
      QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(float) * (mStageCount > 0 ? mStageCount : 1)), 4, nullptr));
  const float life = m != nullptr && m->mParms != nullptr ? m->mParms->mBridgeParms.mLife() : 100.0f;
  // Every stage has its own life, so work done on one doesn't carry over to the next.
  for (int i = 0; i < mStageCount && mStageLife != nullptr; ++i) mStageLife[i] = life;
  mStagePauseTimer = 0;
  mStartWayPoint = nullptr;
  mEndWayPoint = nullptr;
  mStage = 0;
}

void Item::setJoint(int joint, bool on) {
  if (joint < 0 || joint > kFinalSlot) return;
  // The flag is kept even when there is no stage info, but collision changes only for a joint the
  // model has; a negative index means it has none.
  mJointOn[joint] = on ? 1 : 0;
  const StageInfo* info = stageInfo();
  if (info == nullptr) return;
  const int modelJoint = joint == kFinalSlot ? info->mFinalJoint : info->mJoints[joint];
  if (modelJoint >= 0) mPlatforms.setCollision(modelJoint, on);
}

void Item::setStage(int stage) {
  const StageInfo* info = stageInfo();
  const int joints = info != nullptr ? info->mJointCount : 0;
  const bool hasFinal = info != nullptr && info->mFinalJoint >= 0;
  if (!hasFinal || stage < mStageCount) {
    setJoint(kFinalSlot, false);
    // Each stage owns a pair of joints. Odd joints up to the stage are finished spans, and the
    // even joint at 2 * stage is the broken end. Stage 0 turns on joint 0; stage 1 turns on 1 and
    // 2; stage 2 turns on 1, 3 and 4.
    for (int j = 0; j < joints; ++j) setJoint(j, j <= 2 * stage && (j == 2 * stage || (j % 2) == 1));
  } else {
    for (int j = 0; j < joints; ++j) setJoint(j, false);
    // A finished bridge collides as one piece: the rooms are off and the final joint carries
    // everything.
    setJoint(kFinalSlot, true);
  }
  mStage = stage;
  // The start way point follows the building end, 5 short of it, as stages are added or broken.
  if (mStartWayPoint != nullptr) mStartWayPoint->mPosition = getStagePosition(stage) - getBridgeDirection() * 5.0f;
}

void Item::onItemSetPosition() {
  // Placed, the bridge runs one frame of its own at once: its model takes
  // the matrix, and it has its bounds, cell and level of detail.
  mBaseTrMatrix.makeRT(mPosition, Vector3f(0.0f, mAngle, 0.0f));
  doAnimation();
  Mgr* m = managerOf(this);
  const StageInfo* info = stageInfo();
  // A bridge can be placed again, and the count test keeps its platforms from being set up twice.
  if (m != nullptr && mType < kTypes && m->mAttachers[mType] != nullptr && mPlatforms.mCount == 0) {
    FourCharId none(makeFourCharId("none"));
    mPlatforms.setup(this, none, m->mAttachers[mType], mModel, false);
    if (info != nullptr) {
      for (int j = 0; j < info->mJointCount; ++j) {
        // Even joints, the broken ends, get a different id from the finished spans, so code that
        // gets the platform id can tell them apart.
        mPlatforms.setId(info->mJoints[j], FourCharId((j % 2) == 0 ? makeFourCharId("brbk") : makeFourCharId("br__")));
      }
      if (info->mFinalJoint >= 0) mPlatforms.setId(info->mFinalJoint, FourCharId(makeFourCharId("finl")));
    }
    mPlatforms.setStatic(true);
  }
  if (mapMgr != nullptr && mapMgr->mRouteMgr != nullptr) {
    auto mark = [](WayPoint* w, const Vector3f& at) {
      if (w == nullptr) return;
      w->mPosition = at;
      w->setBridge(true);
      w->setOpen(false);
      w->setWater(false);
    };
    // The nearest way points are moved onto the two ends of the bridge and closed, so the route
    // across stays shut until openRoute(true).
    mStartWayPoint = ItemFiles::nearestWayPoint(getStartPosition());
    mark(mStartWayPoint, getStartPosition());
    // For type 0 with three stages, the last index is 2, at 52.5, so the far end lies 92.5 ahead
    // of mPosition.
    const Vector3f end = getStagePosition(mStageCount - 1) + getBridgeDirection() * 40.0f;
    mEndWayPoint = ItemFiles::nearestWayPoint(end);
    mark(mEndWayPoint, end);
  }
  // This comes after the way points are found, because setStage moves the start one. It also puts
  // the bridge back to unbuilt, so a saved stage has to be loaded after placement.
  setStage(0);
}

void Item::openRoute(bool open) {
  if (mStartWayPoint == nullptr || mEndWayPoint == nullptr) return;
  for (WayPoint* w : {mStartWayPoint, mEndWayPoint}) {
    w->setOpen(open);
    w->setWater(false);
  }
}

void Item::doAI() {
  FSMItem::doAI();
  updateWork();
  if (mStagePauseTimer == 0) return;
  // The stage advances only on the frame the pause runs out: a pause of 3 does it on the third
  // call. interactAttack starts the pause when a stage's life is gone.
  if (--mStagePauseTimer != 0) return;
  setStage(mStage + 1);
  if (!isComplete()) return;
  setAlive(false);
  playItemSystemSe(6172);
  openRoute(true);
  finishWork();
}

void Item::updateItem() {
  doAI();
  updateBoundSphere();
  if (mSoundObj != nullptr) static_cast<TSM::Creature*>(mSoundObj)->frameUpdate();
  updateCell();
  if (mCellLayer > kMaxCellLayer) {
    Sys::panic(kFile, 245, "cellLayerindex overflow\n");
    return;
  }
  updateLOD();
}

void Item::updateLOD() {
  CreatureLODParms parms;
  parms.mUseCylinder = 1;
  Creature::updateLOD(parms);
}

void Item::getLODCylinder(Sys::Cylinder& cylinder) {
  static const Vector3f kFarEnd[3] = {Vector3f(0.0f, 0.0f, 170.0f), Vector3f(0.0f, 40.0f, 80.0f),
                                      Vector3f(0.0f, 0.0f, 360.0f)};
  const Vector3f& e = kFarEnd[mType < 3 ? mType : 0];
  const float s = sinByTable(mAngle);
  const float c = cosByTable(mAngle);
  // The far end is given in bridge axes and turned by the angle here, so the cylinder covers the
  // whole length from the start, however little is built.
  const Vector3f end = mPosition + Vector3f(e.x * c + e.z * s, e.y, -e.x * s + e.z * c);
  cylinder.set(mPosition - getBridgeDirection() * 100.0f, end, 90.0f);
}

void Item::onEntryModel() {
  if (mModel == nullptr) return;
  mPlatforms.showJointsByCollision();
  const StageInfo* info = stageInfo();
  if (info == nullptr || info->mFinalJoint < 0) return;
  if (isComplete()) {
    // Once complete, only the final joint has collision, so showing joints by collision would hide
    // the spans. The odd ones are shown again by hand and the broken ends stay hidden.
    for (int j = 0; j < info->mJointCount; ++j) mModel->showJointByIndex((j % 2) == 1, info->mJoints[j]);
    mModel->showJointByIndex(true, info->mFinalJoint);
  } else {
    mModel->showJointByIndex(false, info->mFinalJoint);
  }
}

bool Item::interactAttack(InteractAttack& attack) {
  hitWork();
  // Blows during the pause are accepted but do no damage, so a finished stage isn't finished
  // twice. The completeness test must come before the life is indexed, since a complete bridge has
  // no current stage.
  if (mStagePauseTimer != 0) return true;
  if (isComplete()) return false;
  if (mStageLife == nullptr) return true;
  mStageLife[mStage] -= attack.mDamage;
  if (mStageLife[mStage] <= 0.0f) {
    // The effect plays at both the old end and the new one, worked out before the stage number
    // changes.
    for (const int stage : {mStage, mStage + 1}) {
      Matrix34 m;
      m.makeRT(getStagePosition(stage), Vector3f(0.0f, mAngle, 0.0f));
      efx::TBridgeSet fx(&m);
      fx.create(nullptr);
      recordItemEffect("TBridgeSet");
    }
    mStagePauseTimer = kStagePause;
    if (mSoundObj != nullptr) startSound(kStageSound);
  }
  return true;
}

// Breaking runs building backwards on the last finished stage: damage is added to its life until
// it is full. With a full life of 100, blows of 40 on a stage at 0 give 40, 80, then 120, cut to
// 100, and the bridge drops one stage.
bool Item::interactBreakBridge(InteractBreakBridge& blow) {
  if (mStagePauseTimer != 0 || mStage <= 0 || mStageLife == nullptr) return false;
  Mgr* m = managerOf(this);
  const float full = m != nullptr && m->mParms != nullptr ? m->mParms->mBridgeParms.mLife() : 100.0f;
  float& life = mStageLife[mStage - 1];
  life += blow.mDamage;
  if (life >= full) {
    life = full;
    setStage(mStage - 1);
    setAlive(true);
    // The bridge can be worked on again and its route shuts, since the way across is gone. The
    // dropped stage has its full life, so it takes the full work to rebuild.
    openRoute(false);
  }
  return false;
}

bool Item::isInWorkArea(const Vector3f& point) {
  if (isComplete()) return false;
  float lateral = 0.0f, forward = 0.0f;
  getLocalPosition(point, lateral, forward);
  const float z = getStageZ(mStage);
  // Forward is moved to count from 10 behind mPosition. Beside the built part the area reaches 75
  // to each side; behind the start, back to -100, and in the last 10 past the end it reaches 105.
  const float c = forward - 10.0f;
  if (c > z + 10.0f) return false;
  if (c >= 0.0f && c <= z) return std::fabs(lateral) < 75.0f;
  return c >= -100.0f && std::fabs(lateral) < 105.0f;
}

float Item::getWorkDistance(const Sys::Sphere& sphere) {
  if (isComplete()) return kNoWorkDistance;
  float lateral = 0.0f, forward = 0.0f;
  getLocalPosition(sphere.mPosition, lateral, forward);
  const float z = getStageZ(mStage);
  const float c = forward - 10.0f;
  // At stage 0 the end is at -30, so workers must stand between -100 and -20.
  if (c > z + 10.0f) return kNoWorkDistance;
  // Beside the built part the distance is only what lies outside the 75 half-width: a lateral of
  // 90 gives 15. Elsewhere in the area it is the gap along the bridge to the building end.
  if (c >= 0.0f && c <= z) return std::fabs(lateral) < 75.0f ? 0.0f : std::fabs(lateral) - 75.0f;
  if (c >= -100.0f && std::fabs(lateral) < 105.0f) return std::fabs(c - z);
  return kNoWorkDistance;
}

bool Item::getVectorField(const Sys::Sphere& sphere, Vector3f& out) {
  if (isComplete()) return false;
  const Vector3f v = getStartPosition() - sphere.mPosition;
  const float d = length3(v);
  // From afar the way leads straight to the start. The distance is at least 300 here, so the
  // division can't be by zero.
  if (d >= 300.0f) {
    out = v * (1.0f / d);
    return true;
  }
  float lateral = 0.0f, forward = 0.0f;
  getLocalPosition(sphere.mPosition, lateral, forward);
  // Forward counts from the start position and the stage from mPosition, 20 further on, so 20 is
  // added to compare them. Zero is the building end.
  const float f = forward - (getStageZ(mStage) + 20.0f);
  if (std::fabs(lateral) < 60.0f) {
    // False within the lane means the worker has come within 10 of the end or passed it, and needs
    // no more steering.
    if (f > -10.0f) return false;
    out = getBridgeDirection();
    return true;
  }
  // Outside the lane, a worker too far forward first backs off along the bridge; one short of the
  // end steps sideways into the lane.
  if (f > -10.0f) {
    out = getBridgeDirection() * -1.0f;
  } else {
    out = lateral > 0.0f ? getSideDirection() * -1.0f : getSideDirection();
  }
  return true;
}

void Item::doSave(Stream& stream) {
  stream.writeInt(mStage);
  // A number is written even when no stage is in progress, so the record has the same layout in
  // every case. doLoad ignores it for a complete bridge.
  stream.writeFloat(!isComplete() && mStageLife != nullptr ? mStageLife[mStage] : 999.0f);
}

void Item::doLoad(Stream& stream) {
  int stage = stream.readInt();
  // A stage out of range from a save stays within the stages.
  if (stage < 0) stage = 0;
  if (stage > mStageCount) stage = mStageCount;
  for (int i = 0; i < mStageCount && mStageLife != nullptr; ++i) mStageLife[i] = 0.0f;
  // Read before the stage is looked at, because doSave writes it for complete bridges too;
  // skipping it would shift every later read.
  const float life = stream.readFloat();
  if (stage < mStageCount) {
    if (mStageLife != nullptr) mStageLife[stage] = life;
  } else {
    setAlive(false);
    openRoute(true);
  }
  setStage(stage);
}

// ---- The manager ----

Mgr::Mgr() : NodeItemMgr<Item>(makeFourCharId("brdg"), "Bridge") {
  mNode.setName("Bridge");
  mParms = new BridgeParms();
  if (mParms != nullptr) ItemFiles::readParms(kParmsPath, mParms->mBridgeParms);
}

Mgr::~Mgr() {
  delete mParms;
  for (PlatAttacher*& attacher : mAttachers) {
    delete attacher;
    attacher = nullptr;
  }
  for (QKRArchive*& archive : mArchives) {
    // The models come from these archives, so they stay mounted as long as the manager lives. The
    // text archives are dismounted right after loading.
    if (archive != nullptr) archive->dismount();
    archive = nullptr;
  }
}

void Mgr::onLoadResources() {
  char path[96];
  for (int t = 0; t < Item::kTypes; ++t) {
    std::snprintf(path, sizeof path, "/%s/arc.szs", kFolders[t]);
    mArchives[t] = ItemFiles::mount(path);
    mModelData[t] = ItemFiles::loadModel(mArchives[t], kModels[t], 0x20000);
    if (mModelData[t] != nullptr) {
      mModelData[t]->allocSharedDisplayLists(0x40000);
      mModelData[t]->makeSharedDisplayLists();
    }
  }
  for (int t = 0; t < Item::kTypes; ++t) {
    std::snprintf(path, sizeof path, "/%s/texts.szs", kFolders[t]);
    QKRArchive* texts = ItemFiles::mount(path);
    if (texts == nullptr) continue;
    mAttachers[t] = ItemFiles::loadPlatAttacher(texts, "platform.bin", 0x43);
    texts->dismount();
  }
  for (int t = 0; t < Item::kTypes; ++t) {
    if (mModelData[t] != nullptr) makeStageInfo(t);
  }
}

bool Mgr::makeStageInfo(int type) {
  if (type < 0 || type >= Item::kTypes) {
    Sys::panic(Item::kFile, 1127, "T2Assert");
    return false;
  }
  StageInfo& info = mStageInfo[type];
  info = StageInfo();
  if (mModelData[type] == nullptr) {
    Sys::panic(Item::kFile, 1135, "T2Assert");
    return false;
  }
  // A temporary model, built only to look up joints by name.
  SysShape::Model model(mModelData[type], 0, 2);
  char name[16];
  int count = 0;
  for (int j = 0; j < StageInfo::kMaxJoints; ++j) {
    std::snprintf(name, sizeof name, "room%02d", j);
    if (model.getJointIndex(name) != SysShape::Model::kNoJoint) ++count;
  }
  // Rooms come in pairs, a broken end and a finished span per stage, so an odd count can't be
  // split into stages.
  if ((count % 2) != 0) {
    Sys::panic(Item::kFile, 1146, "T2Assert");
    return false;
  }
  for (int j = 0; j < count; ++j) {
    std::snprintf(name, sizeof name, "room%02d", j);
    const std::uint16_t index = model.getJointIndex(name);
    // The count alone doesn't show a gap in the numbering: with room00, room01, room03 and room04
    // it is 4, yet room02 is missing and the lookup fails here.
    if (index == SysShape::Model::kNoJoint) {
      Sys::panic(Item::kFile, 1163, "hame-dokkuri vs velmorotasch\n");
      return false;
    }
    info.mJoints[j] = static_cast<std::int16_t>(index);
  }
  const std::uint16_t final = model.getJointIndex("final");
  if (final == SysShape::Model::kNoJoint) {
    Sys::panic(Item::kFile, 1180, "hame-dokkuri\n");
    return false;
  }
  // The counts are written only after every check has passed. Six rooms make three stages.
  info.mJointCount = count;
  info.mStageCount = count / 2;
  info.mFinalJoint = static_cast<std::int16_t>(final);
  return true;
}

SysShape::Model* Mgr::createModel(int type) {
  if (type < 0 || type >= Item::kTypes || mModelData[type] == nullptr) return nullptr;
  return ItemFiles::lockModel(new SysShape::Model(mModelData[type], 0x20000, 2));
}

void Mgr::readGenFields(Stream& stream, GenBridgeParm& parm, std::uint32_t localVersion) {
  // Records older than version 0001 hold no type. Nothing is read for them, so the stream stays in
  // step, and the bridge gets type 0.
  parm.mType = localVersion >= makeFourCharId("0001") ? static_cast<std::uint16_t>(stream.readShort()) : 0;
}

void Mgr::generatorWrite(Stream& stream, GenItemParm* parm) {
  if (parm == nullptr) {
    Sys::panic(Item::kFile, 940, "T2Assert");
    return;
  }
  stream.writeIndent(stream.mTabCount);
  stream.writeShort(static_cast<std::int16_t>(static_cast<GenBridgeParm*>(parm)->mType));
  stream.printf("\t#橋タイプ\r\n");
}

void Mgr::generatorRead(Stream& stream, GenItemParm* parm, std::uint32_t localVersion) {
  if (parm == nullptr) {
    Sys::panic(Item::kFile, 950, "T2Assert");
    return;
  }
  readGenFields(stream, *static_cast<GenBridgeParm*>(parm), localVersion);
}

BaseItem* Mgr::generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) {
  Item* bridge = birth();
  if (bridge == nullptr) return nullptr;
  BridgeInitArg arg(parm != nullptr ? static_cast<GenBridgeParm*>(parm)->mType : 0);
  bridge->init(&arg);
  // The order matters: init sets the angle to 0, so the real one is given after it, and
  // setPosition comes last because placement uses the angle for the matrix, the way points and the
  // stages.
  bridge->mAngle = wrapAngle(rotation.y);
  bridge->setPosition(position, false);
  return bridge;
}

}  // namespace ItemBridge
}  // namespace Game
