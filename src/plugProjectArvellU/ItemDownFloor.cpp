// The paper-bag floors and seesaws: weight, sinking, tipping and their
// manager.
#include "Game/ItemDownFloor.h"

#include <cstring>

#include "Game/CollPart.h"
#include "Game/CutSceneRequest.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/NaviParms.h"
#include "Game/PlayData.h"
#include "Game/Platform.h"
#include "Game/Route.h"
#include "Game/Tuff.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "efx/efxItem.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

// Runs floors that sink under enough weight and seesaws whose halves trade places. Contacts reach
// platCallback, which adds up getFloorWeight for the creatures on the floor; doAI then settles
// that sum into the kept weight while the floor waits, clears it and lets the current state act.
// The states compare the kept weight with the sink count, or with the partner half on a seesaw,
// and call react for animation, sound and effect. The manager loads the shared models, animations
// and shapes, and births floors in a fixed order: setup, init, heading, position.
int getFloorWeight(Creature* creature) {
  if (creature == nullptr) return 0;
  // The type id says what the creature is; only a real plant creature or
  // captain carries the state and colour that change its weight.
  if (creature->mObjectTypeID == 0) {
    auto* tuff = dynamic_cast<Tuff*>(creature);
    if (tuff == nullptr) return 1;
    // State 4 puts no load on the floor. The test comes before the colour, so colour kind 3 in
    // state 4 also weighs 0 rather than 10.
    if (tuff->getStateID() == 4) return 0;
    return tuff->mColourKind == 3 ? 10 : 1;
  }
  if (creature->mObjectTypeID == 1) {
    auto* navi = dynamic_cast<Navi*>(creature);
    NaviParms* parms = navi != nullptr ? navi->getParms() : nullptr;
    int weight = parms != nullptr ? parms->mNaviParms.mSeesawWeight() : 2;
    // In state 6 the captain's mNextTuff adds to the load, but colour kind 3 adds 2 here instead
    // of 10. With the fallback weight of 2 that makes 4, or 3 for another colour.
    if (navi != nullptr && navi->getStateID() == 6 && navi->mNextTuff != nullptr) {
      weight += navi->mNextTuff->mColourKind == 3 ? 2 : 1;
    }
    return weight;
  }
  return 0;
}

namespace ItemDownFloor {

Mgr* mgr = nullptr;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr const char* kLookNames[Mgr::kKinds] = {"DownFloor", "DownFloor2", "DownFloor3"};
constexpr char kTriangleCode = 0x43;

Mgr* managerOf(Item* item) { return static_cast<Mgr*>(static_cast<NodeItemMgr<Item>*>(item->mMgr)); }

// One reaction's effect, at the floor's matrix.
using PlayEffect = void (*)(const Matrix34*);
template <typename Effect>
void playEffect(const Matrix34* matrix) {
  Effect fx(matrix);
  fx.create(nullptr);
}

// The reaction table: animation, item sound (the paper bag's own), and the
// effects wet / dry by look.
struct Reaction {
  int anim;
  std::uint32_t sound;
  std::uint32_t bagSound;
  // The names run parallel to the function pointers below and are what react records, so a changed
  // effect needs its name changed in the same slot.
  const char* wet[3];
  const char* dry[3];
  PlayEffect wetEffect[3];
  PlayEffect dryEffect[3];
};
// Rows follow kOn, kDown and kUp. The up row's sound of 0 means silence in react, and its effects
// differ from the down row's only in the dry one of the third look.
constexpr Reaction kReactions[3] = {
    {1,
     14406,
     14425,
     {"TDownf1WOn", "TDownf2WOn", "TDownf3WOn"},
     {"TDownf1On", "TDownf2On", "TPbagOn"},
     {playEffect<efx::TDownf1WOn>, playEffect<efx::TDownf2WOn>, playEffect<efx::TDownf3WOn>},
     {playEffect<efx::TDownf1On>, playEffect<efx::TDownf2On>, playEffect<efx::TPbagOn>}},
    {2,
     14339,
     14426,
     {"TDownf1WUpdown", "TDownf2WUpdown", "TDownf3WUpdown"},
     {"TDownf1Updown", "TDownf2Updown", "TPbagDown"},
     {playEffect<efx::TDownf1WUpdown>, playEffect<efx::TDownf2WUpdown>, playEffect<efx::TDownf3WUpdown>},
     {playEffect<efx::TDownf1Updown>, playEffect<efx::TDownf2Updown>, playEffect<efx::TPbagDown>}},
    {3,
     0,
     0,
     {"TDownf1WUpdown", "TDownf2WUpdown", "TDownf3WUpdown"},
     {"TDownf1Updown", "TDownf2Updown", "TDownf3Updown"},
     {playEffect<efx::TDownf1WUpdown>, playEffect<efx::TDownf2WUpdown>, playEffect<efx::TDownf3WUpdown>},
     {playEffect<efx::TDownf1Updown>, playEffect<efx::TDownf2Updown>, playEffect<efx::TDownf3Updown>}},
};
// Row numbers of kReactions, not state ids; those are written with FSM in front, as in FSM::kDown.
enum { kOn = 0, kDown = 1, kUp = 2 };

// Compares the four bytes from the highest down, and a '*' on either side matches whatever stands
// opposite. So "ab*d" matches "abcd", while "abcd" and "abce" fail at the last byte.
bool idsMatch(std::uint32_t a, std::uint32_t b) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto x = static_cast<std::uint8_t>(a >> shift);
    const auto y = static_cast<std::uint8_t>(b >> shift);
    if (x != y && x != '*' && y != '*') return false;
  }
  return true;
}

}  // namespace

// ---- States ----

void FSM::init(Item*) {
  create(kCount);
  registerState(new WaitState());
  registerState(new DamagedState());
  registerState(new DownState());
  registerState(new UpState());
  registerState(new DeadState());
}

// Waiting is a held pose: the end of animation 2 for a lowered floor, animation 0 for a raised
// one, frozen by the zero speed. mDown must therefore be settled before this state is entered.
void WaitState::init(Item* floor, StateArg*) {
  if (floor->mDown != 0) {
    floor->playAnimAtEnd(2);
  } else {
    floor->playAnim(0, nullptr);
  }
  floor->mAnimSpeed = 0.0f;
}

void WaitState::exec(Item* floor) {
  Item* partner = floor->mPartner;
  // Only the raised half starts a tip, and only when strictly heavier, so 5 against 5 leaves the
  // seesaw as it is.
  if (floor->isSeesaw() && floor->mDown == 0 && partner != nullptr && partner->mKeptWeight < floor->mKeptWeight) {
    transit(floor, FSM::kDown, nullptr);
  }
}

void WaitState::onWeightIncrease(Item* floor) {
  if (floor->mDown == 0) transit(floor, FSM::kDamaged, nullptr);
}

void DamagedState::init(Item* floor, StateArg*) {
  floor->react(kOn);
  // exec stays in this state until the flag is set, so one left over from the last press would end
  // the new press at once.
  mAnimFinished = 0;
}

void DamagedState::exec(Item* floor) {
  if (mAnimFinished == 0) return;
  bool down = false;
  if (floor->isSeesaw()) {
    down = floor->mPartner != nullptr && floor->mPartner->mKeptWeight < floor->mKeptWeight;
  } else {
    // Reaching the count is enough: with a sink count of 10, a kept weight of 10 goes down and 9
    // returns to waiting. The value dates from the start of the press, since platCallback and doAI
    // change it only in the wait state.
    down = floor->mKeptWeight >= floor->mSinkCount;
  }
  transit(floor, down ? FSM::kDown : FSM::kWait, nullptr);
}

void DownState::init(Item* floor, StateArg*) {
  floor->react(kDown);
  // The halves move together: the one going down sends its partner to the up state, whatever that
  // partner is doing. UpState sends nothing back, so the two cannot loop.
  if (floor->isSeesaw() && floor->mPartner != nullptr) floor->mPartner->mFsm->transit(floor->mPartner, FSM::kUp, nullptr);
}

void DownState::onKeyEvent(Item* floor, const SysShape::KeyEvent&) {
  // A sunk floor stays in this state, so a further key event must not run sink a second time.
  if (floor->mDown != 0 && !floor->isSeesaw()) return;
  floor->mDown = 1;
  if (floor->isSeesaw()) {
    transit(floor, FSM::kWait, nullptr);
    return;
  }
  floor->sink();
}

void UpState::init(Item* floor, StateArg*) { floor->react(kUp); }

void UpState::onKeyEvent(Item* floor, const SysShape::KeyEvent&) {
  // Cleared before the change of state because the wait state's init picks its pose from mDown.
  floor->mDown = 0;
  transit(floor, FSM::kWait, nullptr);
}

// ---- The floor ----

Item::Item() {
  mObjectTypeID = kTypeID;
  mBoundingRadius = kBoundingRadius;
  mCollTree = new CollTree();
}

Item::~Item() {
  delete mCollTree;
  mCollTree = nullptr;
  delete mModel;
  mModel = nullptr;
}

void Item::onInit(CreatureInitArg* arg) {
  mCarryInfo = nullptr;
  Mgr* m = managerOf(this);
  delete mModel;
  mModel = m != nullptr ? m->createModel(mKind) : nullptr;
  if (m != nullptr) mAnimator.mMgr = m->mAnimMgr;
  playAnim(0, nullptr);
  if (mModel == nullptr) {
    setAlive(false);
    Sys::panic(kFile, __LINE__, "no shape !\n");
    return;
  }
  machine()->start(this, FSM::kWait, nullptr);
  setAlive(true);
  (void)arg;
  // Scales the random number to a part of a full turn: 16384 becomes one half, which is pi.
  // generatorBirth replaces this heading with the placed one.
  mFaceDir = static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f) * kTwoPi;
  mWeight = 0;
  mKeptWeight = 0;
}

// Seesaws write nothing and doLoad skips them by the same test; if the two disagreed, later reads
// from the stream would be shifted.
void Item::doSave(Stream& stream) {
  if (!isSeesaw()) stream.writeByte(mDown);
}

void Item::doLoad(Stream& stream) {
  if (isSeesaw()) return;
  const std::uint8_t down = stream.readByte();
  setAlive(true);
  if (down == 0) return;
  // A floor saved as down gets the result of sink without its sound, cut scene or demo flags:
  // lowered pose, no platform, open route.
  playAnimAtEnd(2);
  mAnimSpeed = 0.0f;
  if (mPlatform != nullptr) mPlatform->setCollision(false);
  mDown = 1;
  machine()->transit(this, FSM::kDead, nullptr);
  releaseCarryInfo();
  if (mPlatform != nullptr && platMgr != nullptr) platMgr->removeInstance(mPlatform);
  mPlatform = nullptr;
  if (mWayPoint != nullptr) mWayPoint->setOpen(true);
}

void Item::platCallback(PlatEvent& event) {
  if (!isSeesaw() && mDown != 0) return;
  Creature* creature = event.mCreature;
  // Repeated events from one creature in a row count once: contacts A, A, B add the weight of A
  // and of B.
  if (creature != nullptr && creature != mLastCounted && (creature->mObjectTypeID == 0 || creature->mObjectTypeID == 1)) {
    mWeight += getFloorWeight(creature);
    mLastCounted = creature;
  }
  if (!isSeesaw() && mWeight > 0) hitWork();
  if (mCarryInfo == nullptr && carryNumberMgr != nullptr) mCarryInfo = carryNumberMgr->showFor(this);
  // A sum climbing past the kept weight, say from 4 to 5, starts a press on a raised floor. That
  // ends the wait state, so the contacts that follow only add to mWeight.
  if (getStateID() == FSM::kWait && mWeight > mKeptWeight) {
    mKeptWeight = mWeight;
    mCurrentState->onWeightIncrease(this);
  }
}

void Item::releaseCarryInfo() {
  if (mCarryInfo != nullptr && carryNumberMgr != nullptr) carryNumberMgr->close(mCarryInfo);
  mCarryInfo = nullptr;
}

void Item::doAI() {
  if (!isSeesaw()) updateWork();
  if (mCarryInfo != nullptr && mWeight == 0) releaseCarryInfo();
  // While waiting, the kept weight also follows the load downwards, so creatures that step off and
  // come back cause a new press.
  if (getStateID() == FSM::kWait) mKeptWeight = mWeight;
  // Cleared for the next round of contacts before the state runs, which is why the states read
  // mKeptWeight and not mWeight.
  mWeight = 0;
  mLastCounted = nullptr;
  FSMItem::doAI();
}

void Item::resolveDependency() {
  if (!isSeesaw()) return;
  Mgr* m = managerOf(this);
  Item* found = nullptr;
  if (m != nullptr) {
    m->forEach([&](Item& other) {
      if (found == nullptr && &other != this && idsMatch(other.mId.mId, mId.mId)) found = &other;
    });
  }
  if (found == nullptr) {
    char id[5] = {};
    for (int i = 0; i < 4; ++i) id[i] = static_cast<char>(mId.mId >> (24 - 8 * i));
    Sys::panic(kFile, __LINE__, "No Friend Found for seesaw: searching for same id (%s)\n", id);
    return;
  }
  mPartner = found;
  // The half that finds its partner without role 2 takes that role and starts raised. When the
  // partner resolves in turn it finds role 2, takes role 1 and starts lowered, so the pair begins
  // in opposite positions.
  if (found->mRole == 2) {
    mRole = 1;
    mDown = 1;
  } else {
    mRole = 2;
    mDown = 0;
  }
  // Started again so that the wait pose matches the mDown just chosen.
  machine()->start(this, FSM::kWait, nullptr);
}

void Item::react(int reaction) {
  const Reaction& r = kReactions[reaction];
  playAnim(r.anim, this);
  mAnimSpeed = 30.0f;
  const int kind = mKind >= 0 && mKind < Mgr::kKinds ? mKind : 0;
  const std::uint32_t sound = kind == 2 ? r.bagSound : r.sound;
  if (sound != 0 && mSoundObj != nullptr) startSound(sound);
  bool wet = false;
  if (mapMgr != nullptr) {
    Sys::Sphere sphere;
    getBoundingSphere(sphere);
    // The probe is lowered by 20 so that water just under the floor also selects the wet effect.
    sphere.mPosition.y -= 20.0f;
    wet = mapMgr->findWater(sphere) != nullptr;
  }
  (wet ? r.wetEffect[kind] : r.dryEffect[kind])(&mBaseTrMatrix);
  recordItemEffect(wet ? r.wet[kind] : r.dry[kind]);
}

void Item::sink() {
  finishWork();
  if (mPlatform != nullptr) mPlatform->setCollision(false);
  releaseCarryInfo();
  if (mPlatform != nullptr && platMgr != nullptr) platMgr->removeInstance(mPlatform);
  mPlatform = nullptr;
  playItemSystemSe(6172);
  if (mWayPoint != nullptr) mWayPoint->setOpen(true);
  if (playData == nullptr) return;
  if (!playData->isDemoFlag(kSunkDemoFlag)) playData->setDemoFlag(kSunkDemoFlag);
  // The flag is set together with the request, so a floor sinking later does not ask for the scene
  // again. Without a captain at index 1, the floor's own position and heading are used.
  if (!playData->isDemoFlag(kJoinedDemoFlag)) {
    Navi* captain = naviMgr != nullptr ? naviMgr->getAt(1) : nullptr;
    const Vector3f at = captain != nullptr ? captain->getPosition() : mPosition;
    const float angle = captain != nullptr ? captain->getFaceDir() : mFaceDir;
    requestCutScene("x06_join", at, angle, captain, nullptr);
    playData->setDemoFlag(kJoinedDemoFlag);
    if (gameSystem != nullptr && gameSystem->mSection != nullptr) gameSystem->mSection->disableTimer(7);
  }
}

// The matrix is built from mFaceDir, so the heading must be set first. The model is recalculated
// before its joint matrix goes to the platform.
void Item::onItemSetPosition() {
  mBaseTrMatrix.makeRT(mPosition, Vector3f(0.0f, mFaceDir, 0.0f));
  if (mModel != nullptr && mModel->mModel != nullptr) {
    std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
    mModel->mModel->calc();
  }
  Mgr* m = managerOf(this);
  const int kind = mKind >= 0 && mKind < Mgr::kKinds ? mKind : 0;
  if (mPlatform == nullptr && platMgr != nullptr && m != nullptr && m->mShapes[kind] != nullptr) {
    PlatAddInstanceArg arg;
    arg.mOwner = this;
    arg.mId.setText("down");
    arg.mPlatform = m->mShapes[kind];
    Matrix34* joint = nullptr;
    if (mModel != nullptr) {
      const int move = mModel->getJointIndex("move");
      joint = mModel->getMatrix(move != SysShape::Model::kNoJoint ? move : 0);
    }
    arg.mMatrix = joint != nullptr ? joint : &mBaseTrMatrix;
    mPlatform = platMgr->addInstance(arg);
  }
  // Only plain floors block a route: their way point is closed and moved onto them, until sink or
  // doLoad opens it.
  if (isSeesaw()) return;
  if (mWayPoint == nullptr) mWayPoint = ItemFiles::nearestWayPoint(mPosition);
  if (mWayPoint != nullptr) {
    mWayPoint->setOpen(false);
    mWayPoint->mPosition = mPosition;
  }
}

void Item::getDisplayParam(CarryInfoParam& param) {
  param.mUseType = CarryInfoParam::kCarry;
  param.mPosition = mPosition + Vector3f(0.0f, 50.0f, 0.0f);
  param.mRise = 50.0f;
  param.mFlag = 1;
  param.mColour = 6;
  param.mCurrent = static_cast<std::uint16_t>(mKeptWeight);
  param.mRequired = static_cast<std::uint16_t>(mSinkCount);
}

// ---- The manager ----

Mgr::Mgr() : NodeItemMgr<Item>(makeFourCharId("dwfl"), "Downfloor") { mNode.setName("Downfloor"); }

Mgr::~Mgr() {
  delete mAnimMgr;
  for (Platform*& shape : mShapes) {
    delete shape;
    shape = nullptr;
  }
  if (mArchive != nullptr) mArchive->dismount();
}

void Mgr::onLoadResources() {
  QKRArchive* texts = ItemFiles::mount("/user/Arvell/objects/downfloor/texts.szs");
  mArchive = ItemFiles::mount("/user/Arvell/objects/downfloor/arc.szs");
  static constexpr const char* kModels[kKinds] = {"down_floor_1.bmd", "down_floor_2.bmd", "down_floor_3.bmd"};
  static constexpr std::uint32_t kFlags[kKinds] = {0x20000, 0x20000, 0x20020000};
  static constexpr const char* kShapes[kKinds] = {"platform.bin", "platform_2.bin", "platform_3.bin"};
  for (int i = 0; i < kKinds; ++i) mModelData[i] = ItemFiles::loadModel(mArchive, kModels[i], kFlags[i]);
  if (texts != nullptr) {
    // The three looks share this one animation manager, built on the first model, so the models
    // have to be loaded before it.
    mAnimMgr = ItemFiles::loadAnimMgr(texts, "animmgr.txt", mArchive, mModelData[0]);
    for (int i = 0; i < kKinds; ++i) mShapes[i] = ItemFiles::loadPlatform(texts, kShapes[i], kTriangleCode);
  }
  for (Q3DModelData* data : mModelData) {
    if (data == nullptr) continue;
    data->allocSharedDisplayLists(0x40000);
    data->makeSharedDisplayLists();
  }
  if (texts != nullptr) texts->dismount();
}

SysShape::Model* Mgr::createModel(int kind) {
  if (kind < 0 || kind >= kKinds || mModelData[kind] == nullptr) return nullptr;
  return ItemFiles::lockModel(new SysShape::Model(mModelData[kind], 0x20000, 2));
}

void Mgr::readGenFields(Stream& stream, GenDownFloorParm& parm, std::uint32_t localVersion) {
  parm.mSinkCount = stream.readShort();
  // The fields grow with the version: below 0001 there is just the sink count, 0001 adds the kind,
  // and later ones add the seesaw byte and the id. An older version leaves parm.mId as it was.
  if (localVersion < makeFourCharId("0001")) {
    parm.mKind = 0;
    parm.mSeesaw = 0;
    return;
  }
  parm.mKind = stream.readShort();
  if (localVersion == makeFourCharId("0001")) {
    parm.mSeesaw = 0;
    return;
  }
  parm.mSeesaw = stream.readByte();
  parm.mId.read(stream);
}

void Mgr::writeGenFields(Stream& stream, const GenDownFloorParm& parm) {
  stream.writeIndent(stream.mTabCount);
  stream.writeShort(parm.mSinkCount);
  stream.printf("\t#沈み人数\r\n");
  stream.writeIndent(stream.mTabCount);
  stream.writeShort(parm.mKind);
  stream.printf("\t#type\r\n");
  stream.writeIndent(stream.mTabCount);
  stream.writeByte(parm.mSeesaw);
  stream.printf("\t# 1:seesaw\r\n");
  stream.writeIndent(stream.mTabCount);
  FourCharId id = parm.mId;
  id.write(stream);
  stream.printf("\t# id\r\n");
}

void Mgr::generatorWrite(Stream& stream, GenItemParm* parm) {
  if (parm == nullptr) {
    Sys::panic(Item::kFile, __LINE__, "T2Assert");
    return;
  }
  writeGenFields(stream, *static_cast<GenDownFloorParm*>(parm));
}

void Mgr::generatorRead(Stream& stream, GenItemParm* parm, std::uint32_t localVersion) {
  if (parm == nullptr) {
    Sys::panic(Item::kFile, __LINE__, "T2Assert");
    return;
  }
  readGenFields(stream, *static_cast<GenDownFloorParm*>(parm), localVersion);
}

BaseItem* Mgr::generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) {
  if (parm == nullptr) {
    Sys::panic(Item::kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  auto* gen = static_cast<GenDownFloorParm*>(parm);
  Item* floor = birth();
  if (floor == nullptr) return nullptr;
  // setup precedes init because onInit chooses the model by kind. The heading follows init, which
  // would overwrite it with a random one, and the position comes last because placing uses the
  // heading.
  floor->setup(gen->mKind, gen->mSinkCount, gen->mSeesaw, 1, gen->mId.mId);
  floor->init(nullptr);
  floor->mFaceDir = wrapAngle(rotation.y);
  floor->setPosition(position, false);
  return floor;
}

const char* Mgr::getLookName(int index) { return index >= 0 && index < kKinds ? kLookNames[index] : nullptr; }

int Mgr::getLookID(const char* name) {
  if (name == nullptr) return -1;
  // The longer names are tried first, since DownFloor2 also begins with DownFloor and would
  // otherwise give 0.
  if (std::strncmp(name, "DownFloor2", 10) == 0) return 1;
  if (std::strncmp(name, "DownFloor3", 10) == 0) return 2;
  if (std::strncmp(name, "DownFloor", 9) == 0) return 0;
  return -1;
}

}  // namespace ItemDownFloor
}  // namespace Game
