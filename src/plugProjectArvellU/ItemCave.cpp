// The cave entrances: names and id, the complete cave, the warp zone, the
// local fog near the active captain, blocking barrels, records and their
// manager.
#include "Game/ItemCave.h"

#include <cstring>

#include "Game/BaseGameSection.h"
#include "Game/ItemWarp.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/PlayData.h"
#include "Game/Platform.h"
#include "Game/Radar.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "efx/efxTuff.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeModel.h"

namespace Game {
namespace ItemCave {

Mgr* mgr = nullptr;

namespace {

Mgr* managerOf(Item* item) { return static_cast<Mgr*>(static_cast<NodeItemMgr<Item>*>(item->mMgr)); }

// The course the section plays, -1 without one.
int currentCourse() {
  if (gameSystem == nullptr || gameSystem->mSection == nullptr) return -1;
  return gameSystem->mSection->getCurrentCourseIndex();
}

Navi* activeNavi() { return naviMgr != nullptr ? naviMgr->getActiveNavi() : nullptr; }

// At most size - 1 characters of the name, always ended.
void copyName(char* out, const char* in, int size) {
  // A null name counts as empty. The size must be at least 1, because size - 1 is taken as
  // unsigned and would become huge for 0.
  const std::size_t length = in != nullptr ? std::strlen(in) : 0;
  const std::size_t kept = length < static_cast<std::size_t>(size - 1) ? length : static_cast<std::size_t>(size - 1);
  if (kept > 0) std::memcpy(out, in, kept);
  out[kept] = '\0';
}

// A name token, cut to the block's size.
void readName(Stream& stream, char* out, int size) {
  char token[Stream::kTokenCapacity] = {};
  // The token is read into a larger buffer before it is cut, so a name longer than the block
  // doesn't leave its tail for the next read.
  stream.readString(token, Stream::kTokenCapacity - 1);
  copyName(out, token, size);
}

}  // namespace

FogParms::FogParms()
    : Parameters("FogParm"),
      mStartZ(this, makeFourCharId("fg00"), "startZ", 32.0f, 1.0f, 12800.0f),
      mEndZ(this, makeFourCharId("fg01"), "endZ", 1200.0f, 1.0f, 12800.0f),
      mStartTime(this, makeFourCharId("fg02"), "startTime", 2.0f, 0.0f, 30.0f),
      mEndTime(this, makeFourCharId("fg03"), "endTime", 2.0f, 0.0f, 30.0f),
      mRed(this, makeFourCharId("fg04"), "Red", 10, 0, 255),
      mGreen(this, makeFourCharId("fg05"), "Green", 110, 0, 255),
      mBlue(this, makeFourCharId("fg06"), "Blue", 118, 0, 255),
      mDistance(this, makeFourCharId("fg07"), "Distance", 2000.0f, 0.0f, 12800.0f),
      mEnterDist(this, makeFourCharId("fg08"), "Enter Dist", 190.0f, 0.0f, 12800.0f),
      mExitDist(this, makeFourCharId("fg09"), "Exit  Dist", 240.0f, 0.0f, 12800.0f) {}

// Only the values are copied, because each parameter was built with its own FogParms as owner. A
// parameter added to the class needs a line here, or births would leave it at its default.
void FogParms::copyFrom(const FogParms& other) {
  mStartZ.mValue = other.mStartZ.mValue;
  mEndZ.mValue = other.mEndZ.mValue;
  mStartTime.mValue = other.mStartTime.mValue;
  mEndTime.mValue = other.mEndTime.mValue;
  mRed.mValue = other.mRed.mValue;
  mGreen.mValue = other.mGreen.mValue;
  mBlue.mValue = other.mBlue.mValue;
  mDistance.mValue = other.mDistance.mValue;
  mEnterDist.mValue = other.mEnterDist.mValue;
  mExitDist.mValue = other.mExitDist.mValue;
}

void FSM::init(Item*) {
  create(kCount);
  registerState(new NormalState());
  registerState(new OpenState());
}

// ---- The entrance ----

Item::Item() { mObjectTypeID = kTypeID; }

Item::~Item() {
  // The fog light was given the address of mPosition, so it has to be released before the entrance
  // goes away.
  releaseFog();
  dropItemEffect(mWarpZone);
  delete mModel;
  mModel = nullptr;
}

void Item::onInit(CreatureInitArg*) {
  Mgr* m = managerOf(this);
  delete mModel;
  mModel = m != nullptr ? m->createModel() : nullptr;
  machine()->start(this, FSM::kNormal, nullptr);
  setAlive(true);
}

void Item::setNames(const char* caveInfo, const char* second, const FourCharId& caveId) {
  copyName(mCaveInfoName, caveInfo, GenCaveParm::kNameSize);
  copyName(mSecondName, second, GenCaveParm::kNameSize);
  mCaveId = caveId;
}

int Item::treasuresCollected() {
  const int course = currentCourse();
  if (course < 0 || playData == nullptr) return -1;
  return playData->getCaveOtakaraNum(course, mCaveId.mId);
}

int Item::treasuresTotal() {
  const int course = currentCourse();
  if (course < 0 || playData == nullptr) return -1;
  return playData->getCaveOtakaraMax(course, mCaveId.mId);
}

// Without a course or play data both counts are -1, so the cave passes as complete and gets no
// warp zone, near sound or fog.
bool Item::isComplete() { return treasuresCollected() >= treasuresTotal(); }

bool Item::isSoundCulled() {
  Navi* navi = activeNavi();
  if (navi == nullptr) return false;
  const float dx = navi->mPosition.x - mPosition.x;
  const float dz = navi->mPosition.z - mPosition.z;
  // Compares squares to avoid a root: 490000 is 700 squared. Height is left out, and without an
  // active captain the sound isn't culled.
  return dx * dx + dz * dz >= 490000.0f;
}

void Item::showWarpZone() {
  if (mWarpZone == nullptr) mWarpZone = makeItemEffect<efx::WarpZone>(this);
  efx::Arg arg(mPosition);
  mWarpZone->create(&arg);
  recordItemEffect("WarpZone");
}

void Item::resolveDependency() {
  // A barrel on the entrance holds the warp zone back; doAI shows it once the barrel is dead.
  mBlockingBarrel = WarpItem::findBlockingBarrel(*this);
  if (mBlockingBarrel == nullptr && !isComplete()) showWarpZone();
}

void Item::makeTrMatrix() { mBaseTrMatrix.makeRT(mPosition, Vector3f(0.0f, mFaceDir, 0.0f)); }

void Item::requestFog() {
  GameLightMgr* light = gameSystem != nullptr ? gameSystem->getLightMgr() : nullptr;
  if (light == nullptr) return;
  GameLightEventArg arg;
  arg.mMode = GameLightMgr::kEventDistance | 0x04;
  arg.mTargets = GameLightMgr::kTargetMain | GameLightMgr::kTargetFog;
  arg.mColour[0] = static_cast<float>(mFogParms.mRed());
  arg.mColour[1] = static_cast<float>(mFogParms.mGreen());
  arg.mColour[2] = static_cast<float>(mFogParms.mBlue());
  arg.mFadeIn = mFogParms.mStartTime();
  arg.mFadeOut = mFogParms.mEndTime();
  arg.mFogStart = mFogParms.mStartZ();
  arg.mFogEnd = mFogParms.mEndZ();
  // The light gets a pointer to the position, not a value, so the entrance must release the light
  // before it is destroyed. The handle kept below is what releaseFog gives back.
  arg.mPosition = &mPosition;
  arg.mRadius = mFogParms.mDistance();
  mFog = light->startEventLight(arg);
}

void Item::releaseFog() {
  if (!mFog) return;
  GameLightMgr* light = gameSystem != nullptr ? gameSystem->getLightMgr() : nullptr;
  if (light != nullptr) light->releaseEventLight(mFog);
  // Cleared even when there is no light manager, so the handle is never released twice and doAI
  // can request the fog afresh.
  mFog = GameLightEventHandle();
}

void Item::doAI() {
  if (mWarpZone != nullptr) mWarpZone->setRateLevel(mLod & 3, false);
  FSMItem::doAI();
  if (mBlockingBarrel != nullptr && !mBlockingBarrel->isAlive()) {
    // Forgetting the barrel makes this run once, so the warp zone isn't created again every frame.
    mBlockingBarrel = nullptr;
    if (!isComplete()) showWarpZone();
  }
  if (isComplete()) return;
  Navi* navi = activeNavi();
  if (navi == nullptr) {
    releaseFog();
    return;
  }
  if (mSoundObj != nullptr) startSound(kNearSound);
  const Vector3f d = navi->mPosition - mPosition;
  const float distance = sqrtfSafe(d.x * d.x + d.y * d.y + d.z * d.z);
  // The exit distance is larger than the entry one, so a captain at the edge doesn't make the fog
  // flicker. With the defaults, 180 starts it, 210 keeps whatever is the case, and 250 releases
  // it.
  if (gameSystem != nullptr && gameSystem->isFlag(GameSystem::kPlayStarted) && mFogParms.mEnterDist() > distance) {
    if (mSoundObj != nullptr) startSound(kEnterSound);
    // Asked for only when none is held; a second request would overwrite the handle of the first,
    // which could then not be released.
    if (!mFog) requestFog();
    return;
  }
  if (distance > mFogParms.mExitDist()) releaseFog();
}

void Item::onEntryModel() {
  if (mModel == nullptr) return;
  const std::uint16_t flag = mModel->getJointIndex("flag");
  // The flag joint shows only on a completed cave, and a model without that joint is left alone.
  if (flag != SysShape::Model::kNoJoint) mModel->showJointByIndex(isComplete(), flag);
}

void Item::adjustLODParms(CreatureLODParms& parms) {
  parms.mNear = 0.15f;
  parms.mFar = 0.085f;
}

void Item::onItemSetPosition() {
  // The entrance stands on the map floor under it.
  if (mapMgr != nullptr) mPosition.y = mapMgr->getHeight(mPosition);
  mBoundingRadius = kRadius;
  // The effect is made here but not started; showWarpZone starts it once no barrel is in the way.
  if (mWarpZone == nullptr) mWarpZone = makeItemEffect<efx::WarpZone>(this);
  const int course = currentCourse();
  if (course >= 0) {
    // A cave whose record is still at its first state was never entered.
    int kind = kRadarCave;
    // Tested before completeness, so a cave not yet entered keeps its first-time mark even if its
    // treasure counts already match.
    if (playData != nullptr && playData->isCaveUnfinished(course, mCaveId.mId)) {
      kind = kRadarFirstTime;
    } else if (isComplete()) {
      kind = kRadarComplete;
    }
    Radar::Mgr::attach(this, kind, static_cast<int>(mCaveId.mId));
  }
  // Replaces the ordinary radius set above, so it has to come after it.
  if (isComplete()) mBoundingRadius = kCompleteRadius;
  WarpItem::placeModel(*this);
  Mgr* m = managerOf(this);
  if (m == nullptr) return;
  WarpItem::addPlatform(*this, mCapPlatform, "futa", m->mCapShape, 75.0f);
  WarpItem::addPlatform(*this, mSidePlatform, "side", m->mSideShape, 75.0f);
}

// ---- The manager ----

Mgr::Mgr() : NodeItemMgr<Item>(makeFourCharId("cave"), "Cave") { mNode.setName("Cave"); }

Mgr::~Mgr() {
  delete mCapShape;
  delete mSideShape;
  if (mArchive != nullptr) mArchive->dismount();
}

void Mgr::onLoadResources() {
  mArchive = ItemFiles::mount("/user/Arvell/objects/dungeon_hole/arc.szs");
  mModelData = ItemFiles::loadModel(mArchive, "dungeon_hole.bmd", 0x20000);
  QKRArchive* texts = ItemFiles::mount("/user/Arvell/objects/dungeon_hole/texts.szs");
  if (texts == nullptr) return;
  mCapShape = ItemFiles::loadPlatform(texts, "cap_platform.bin", 0x61);
  mSideShape = ItemFiles::loadPlatform(texts, "side_platform.bin", 0x41);
  // Both shapes are loaded before the text archive is dismounted. The model archive stays mounted
  // until the manager is destroyed.
  texts->dismount();
}

SysShape::Model* Mgr::createModel() {
  return mModelData != nullptr ? new SysShape::Model(mModelData, 0x20000, 2) : nullptr;
}

void Mgr::readGenFields(Stream& stream, GenCaveParm& parm, std::uint32_t localVersion) {
  readName(stream, parm.mName, GenCaveParm::kNameSize);
  readName(stream, parm.mSecondName, GenCaveParm::kNameSize);
  // Each version adds to the one before: the oldest records hold two names, 0001 adds the cave id
  // and later ones the fog. Returning early leaves the absent fields as they were and the stream
  // in step.
  if (localVersion < makeFourCharId("0001")) return;
  parm.mCaveId.read(stream);
  if (localVersion == makeFourCharId("0001")) return;
  parm.mFog.read(stream);
}

// Fields are written in the order readGenFields takes them, with id and fog always included. A
// change to one needs the same change in the other.
void Mgr::writeGenFields(Stream& stream, GenCaveParm& parm) {
  stream.writeIndent(stream.mTabCount);
  stream.writeString(parm.mName);
  stream.printf("\r\n");
  stream.writeIndent(stream.mTabCount);
  stream.writeString(parm.mSecondName);
  stream.printf("\r\n");
  stream.writeIndent(stream.mTabCount);
  parm.mCaveId.write(stream);
  stream.printf("\t# id (for stages.txt)\r\n");
  parm.mFog.write(stream);
}

void Mgr::generatorWrite(Stream& stream, GenItemParm* parm) {
  if (parm == nullptr) {
    Sys::panic(Item::kFile, __LINE__, "T2Assert");
    return;
  }
  writeGenFields(stream, *static_cast<GenCaveParm*>(parm));
}

void Mgr::generatorRead(Stream& stream, GenItemParm* parm, std::uint32_t localVersion) {
  if (parm == nullptr) {
    Sys::panic(Item::kFile, __LINE__, "T2Assert");
    return;
  }
  readGenFields(stream, *static_cast<GenCaveParm*>(parm), localVersion);
}

BaseItem* Mgr::generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) {
  if (parm == nullptr) {
    Sys::panic(Item::kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  auto* record = static_cast<GenCaveParm*>(parm);
  Item* item = birth();
  if (item == nullptr) return nullptr;
  // The names and id come before placement, because setPosition picks the radar mark and the
  // radius by looking the cave up by its id.
  item->setNames(record->mName, record->mSecondName, record->mCaveId);
  item->init(nullptr);
  item->mFaceDir = rotation.y;
  item->setPosition(position, false);
  // The fog settings can come last, since they are first read in doAI. Copying them gives each
  // entrance its own set, independent of the generator's record.
  item->mFogParms.copyFrom(record->mFog);
  return item;
}

}  // namespace ItemCave
}  // namespace Game
