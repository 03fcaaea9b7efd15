// Buried sprouts: the seven states of a sprout, its fall and landing, the
// timers of its growth, the plucks that turn it into a plant creature, its
// course-cache record, and the manager's pool and head drawing.
#include "Game/ItemTuffhead.h"

#include <cstring>

#include "Game/AIConstants.h"
#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/PlayData.h"
#include "Game/Radar.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "Game/TuffStatePlant.h"
#include "Game/WorkItem.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "efx/efxBase.h"
#include "efx/efxEnemyGeneral.h"
#include "qstl/game/navi_rules.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysCommonU/Triangle.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/transform.h"

namespace Game {

namespace ItemTuffhead {

// Runs sprouts from their fall until they are plucked, whistled up or let out by a timer. A
// falling sprout lands, buries itself, sprouts, waits and grows one head stage at a time; a flower
// wilts back to a leaf and is buried again. Animation key events and timers drive these changes,
// while doSimulation moves a sprout that is falling. becomeTuff ends a sprout by handing its
// colour, head and position to a new plant creature and giving the sprout back to the pool. The
// manager draws the heads separately, at a joint of the sprout's model.
Mgr* mgr = nullptr;

namespace {

constexpr const char* kHeadJoint = "happajnt3";

// One draw of the game's generator: 0 to 2 seconds.
float randomSeconds() { return static_cast<float>(qstl::rng::rand()) / 32768.0f * 2.0f; }

float gravity() { return aiConstants != nullptr ? aiConstants->mParms.mGravity() : AIConstants::kDefaultGravity; }

bool cutScenePlays() { return moviePlayer != nullptr && moviePlayer->isPlaying(); }

// The plant creatures' sprout timers (built-in defaults without them).
struct Timers {
  float taneUp = 1.0f;
  float hatuga = 1.0f;
  float growUp = 4.0f;
  float kare = 4.0f;
  float rebirth = 1.0f;
};

// Read afresh when a state starts, so a changed parameter takes effect at the next state, not in
// the one running.
Timers timers() {
  Timers t;
  if (tuffMgr != nullptr && tuffMgr->mParms != nullptr) {
    TuffParms::Parms& p = tuffMgr->mParms->mTuffParms;
    t.taneUp = p.mp049();
    t.hatuga = p.mp050();
    t.growUp = p.mp051();
    t.kare = p.mp052();
    t.rebirth = p.mp053();
  }
  return t;
}

// A state that waits for onKeyEvent has to pass listen as true; otherwise its phase stays 0 and
// its timer does not start.
void startAnim(Item* item, int id, bool listen) {
  if (item->mAnimator.mMgr == nullptr) return;
  item->mAnimator.startAnim(id, listen ? item : nullptr);
}

// Sprouts made where no sound-object list stands have no sound object.
void sound(Item* item, std::uint32_t id) {
  if (item->mSoundObj != nullptr) item->startSound(id);
}

// Counts down while running; true once the timer has run out.
bool countDown(float& timer) {
  timer -= frameTime();
  return timer <= 0.0f;
}

}  // namespace

// ---- States ----

void FallState::init(Item* item, StateArg*) {
  // The vertical drag lies just below 10 and the horizontal drag is a fifth of it: a draw of 0.5
  // gives 9.75 and 1.95. The draw makes sprouts thrown together fall a little apart.
  const float k = 10.0f - static_cast<float>(qstl::rng::rand()) / 32768.0f * 0.5f;
  mVerticalDrag = k;
  mHorizontalDrag = 0.2f * k;
  item->mEffect.createHeadFall(&item->mPosition);
  startAnim(item, 4, false);
}

void FallState::exec(Item* item) {
  const float dt = frameTime();
  // Drag takes a share of the present speed. With a drag of 2, a step of 1/30 second and a speed
  // of 60, the sprout loses 4 and goes on at 56. Gravity is added separately in doSimulation.
  item->mVelocity.x -= mHorizontalDrag * dt * item->mVelocity.x;
  item->mVelocity.z -= mHorizontalDrag * dt * item->mVelocity.z;
  item->mVelocity.y -= mVerticalDrag * dt * item->mVelocity.y;
}

void FallState::cleanup(Item* item) { item->mEffect.fadeHeadFall(); }

void FallState::onBounce(Item* item, Sys::Triangle* triangle) { item->land(triangle); }

// A sprout that hits a platform is not planted; the null argument makes onKill take it off the
// sprout count.
void FallState::onPlatCollision(Item* item, PlatEvent&) { item->kill(nullptr); }

void BuryState::init(Item* item, StateArg*) {
  startAnim(item, 3, true);
  mPhase = 0;
  // The time is fixed here but runs only from phase 1, which the animation's key event sets. With
  // the default of 1 second and a draw of 0 to 2, the sprout comes up 1 to 3 seconds after that
  // event.
  mTimer = timers().taneUp + randomSeconds();
}

void BuryState::exec(Item* item) {
  if (mPhase == 1 && countDown(mTimer)) transit(item, kHatuga, nullptr);
}

void BuryState::onKeyEvent(Item*, const SysShape::KeyEvent&) { mPhase = 1; }

void WaitState::init(Item* item, StateArg*) {
  item->mEffect.createGlow(&item->mPosition);
  startAnim(item, 0, true);
  const Timers t = timers();
  // The head decides what is being waited for: a flower waits to wilt, a leaf or bud waits to
  // grow. mHead must therefore be set before this state starts.
  mTimer = (item->mHead == kFlower ? t.kare : t.growUp) + randomSeconds();
}

void WaitState::exec(Item* item) {
  // A cut scene holds the timer; one already run out still moves on.
  if (!cutScenePlays()) mTimer -= frameTime();
  if (mTimer > 0.0f) return;
  transit(item, item->mHead == kFlower ? kSiore : kGrow, nullptr);
}

void WaitState::cleanup(Item* item) { item->mEffect.fadeGlow(); }

// Restarts the idle animation at its key event, which keeps it going without touching the timer.
void WaitState::onKeyEvent(Item* item, const SysShape::KeyEvent&) { startAnim(item, 0, true); }

void TaneState::init(Item* item, StateArg*) {
  startAnim(item, 5, true);
  mPhase = 0;
  mTimer = timers().hatuga + randomSeconds();
}

void TaneState::exec(Item* item) {
  if (mPhase == 1 && countDown(mTimer)) transit(item, kHatuga, nullptr);
}

void TaneState::onKeyEvent(Item*, const SysShape::KeyEvent&) { mPhase = 1; }

void HatugaState::init(Item* item, StateArg*) {
  startAnim(item, 1, true);
  sound(item, Item::kSproutSound);
}

// Sprouting has no timer; the animation's key event alone moves it on to the wait.
void HatugaState::onKeyEvent(Item* item, const SysShape::KeyEvent&) { transit(item, kWait, nullptr); }

void GrowState::init(Item* item, StateArg*) {
  startAnim(item, 6, true);
  efx::createTfPetals(item->mEffectPosition, item->mColour);
}

// An event of type 2 changes the head partway through and leaves the state running; another type
// ends the growth and returns to the wait.
void GrowState::onKeyEvent(Item* item, const SysShape::KeyEvent& event) {
  if (event.mType != 2) {
    transit(item, kWait, nullptr);
    return;
  }
  // A head of 1 becomes 2. The wrap from 2 to 0 is not met in the usual course, because WaitState
  // sends a flower to wilt instead of to grow.
  item->mHead = static_cast<std::int16_t>((item->mHead + 1) % 3);
  efx::createTfGlow2(item->mEffectPosition);
  if (item->mHead == kBud) {
    sound(item, Item::kBudSound);
  } else if (item->mHead == kFlower) {
    sound(item, Item::kFlowerSound);
  }
}

void SioreState::init(Item* item, StateArg*) {
  startAnim(item, 2, true);
  mPhase = 0;
  mTimer = timers().rebirth + randomSeconds();
  sound(item, Item::kWiltSound);
}

void SioreState::exec(Item* item) {
  if (mPhase == 1 && countDown(mTimer)) transit(item, kBury, nullptr);
}

// The head drops to a leaf at the key event, before the timer runs, so the sprout is buried again
// as a leaf and goes through its growth from the start.
void SioreState::onKeyEvent(Item* item, const SysShape::KeyEvent&) {
  item->mHead = kLeaf;
  mPhase = 1;
}

void FSM::init(Item*) {
  create(kStateCount);
  registerState(new FallState());
  registerState(new BuryState());
  registerState(new WaitState());
  registerState(new TaneState());
  registerState(new HatugaState());
  registerState(new GrowState());
  registerState(new SioreState());
}

// ---- The sprout ----

Item::Item() {
  mObjectTypeID = kTypeId;
  mAnimSpeed = 30.0f;
  mBoundingRadius = 4.0f;
  mCollTree = new CollTree();
  Sys::Sphere sphere;
  sphere.mRadius = mBoundingRadius;
  mCollTree->createSingleSphere(nullptr, -1, sphere, nullptr);
  mEffect.init();
}

Mgr* Item::owner() { return static_cast<Mgr*>(mMgr); }

// The effects were created with the address of mPosition, so both are faded before the item goes
// away, whichever state it is in.
Item::~Item() {
  mEffect.fadeHeadFall();
  mEffect.fadeGlow();
  delete mCollTree;
  mCollTree = nullptr;
  delete mModel;
  mModel = nullptr;
}

void Item::onInit(CreatureInitArg* arg) {
  BaseItem::onInit(arg);
  Mgr* kind = owner();
  mAnimator.mMgr = kind != nullptr ? kind->mAnimMgr : nullptr;
  startAnim(this, 0, false);
  if (mCollTree != nullptr && mModel != nullptr) mCollTree->attachModel(mModel);
  setCollisionActive(false);
  InitArg* init = nullptr;
  // The argument is recognised by its name, and one with a different name is treated as if none
  // were given.
  if (arg != nullptr && std::strcmp(arg->getName(), "ItemTuffHead::InitArg") == 0) init = static_cast<InitArg*>(arg);
  if (init != nullptr) {
    // A colour of -1 means none was chosen: the sprout takes colour 0 and is left out of the count
    // further down.
    mColour = static_cast<std::int16_t>(init->mColour == -1 ? 0 : init->mColour);
    mVelocity = init->mVelocity;
    mHead = init->mHead;
    mExitTimer = init->mExitTimer;
  } else {
    // Without an argument the colour is drawn from 0 to 4: a draw of 0.5 gives 2.5, cut to 2.
    mColour = static_cast<std::int16_t>(static_cast<int>(static_cast<float>(qstl::rng::rand()) / 32768.0f * 5.0f));
    mHead = kLeaf;
    // A timer at or below zero switches the timed exit off in doAI.
    mExitTimer = -1.0f;
  }
  mFloorTriangle = nullptr;
  mEffect.init();
  // Colour and head joint are set before the machine starts, because the first state's init
  // creates effects or plays a sound at once.
  mEffect.mColour = mColour;
  mHeadJoint = mModel != nullptr ? mModel->getJoint(kHeadJoint) : nullptr;
  refreshEffectPosition();
  if (init != nullptr) {
    machine()->start(this, init->mStartSprouted != 0 ? kHatuga : kFall, nullptr);
    setAlive(true);
    if (init->mColour != -1) GameStat::sproutTuffs.incColor(mColour);
  } else {
    machine()->start(this, kFall, nullptr);
    setAlive(true);
  }
  Radar::Mgr::attach(this, kRadarKind, 0);
}

// The state's cleanup runs first so that its effect is faded before the item returns to the pool.
// Bit 1 of the flags leaves the sprout count alone, as killAll and a rejected cache record ask.
void Item::onKill(CreatureKillArg* arg) {
  Radar::Mgr::detach(this);
  if (mCurrentState != nullptr) mCurrentState->cleanup(this);
  mCurrentState = nullptr;
  if (owner() != nullptr) owner()->kill(this);
  if (arg == nullptr || (arg->mFlags & 1) == 0) GameStat::sproutTuffs.decColor(mColour);
}

void Item::doSimulation(float dt) {
  if (getStateID() != kFall) return;
  mVelocity.y -= gravity() * dt;
  moveWithCollision(dt);
}

void Item::getLODSphere(Sys::Sphere& sphere) {
  sphere.mPosition = mPosition;
  sphere.mRadius = 20.0f;
}

void Item::makeTrMatrix() {
  // A zero velocity has no direction to normalise, so a sprout at rest stands upright like one
  // that is not falling.
  if (getStateID() != kFall || (mVelocity.x == 0.0f && mVelocity.y == 0.0f && mVelocity.z == 0.0f)) {
    mBaseTrMatrix.makeRT(mPosition, Vector3f(0.0f, 0.0f, 0.0f));
    return;
  }
  // The root leads the flight: y against the velocity, x across it.
  Vector3f v = mVelocity;
  normalise(v);
  const Vector3f y = v * -1.0f;
  // For a fall straight down, v is (0, -1, 0), so y is (0, 1, 0), x is (1, 0, 0) and z is (0, 0,
  // 1): the sprout stands upright.
  Vector3f x = Vector3f(0.0f, 0.0f, 1.0f).cross(v);
  if (length(x) > 0.0f) normalise(x);
  Vector3f z = x.cross(y);
  if (length(z) > 0.0f) normalise(z);
  mBaseTrMatrix.setColumn(0, x);
  mBaseTrMatrix.setColumn(1, y);
  mBaseTrMatrix.setColumn(2, z);
  mBaseTrMatrix.setColumn(3, mPosition);
}

// The state runs first and may kill the sprout, so the alive test comes after it. When a running
// exit timer reaches zero the sprout comes out by itself without a captain, and a failed birth at
// that point is a panic.
void Item::doAI() {
  FSMItem::doAI();
  if (!isAlive() || mExitTimer <= 0.0f) return;
  mExitTimer -= frameTime();
  if (mExitTimer > 0.0f) return;
  if (becomeTuff(nullptr, false) == nullptr) Sys::panic(kFile, 618, "exit failed !!\n");
}

void Item::onEntryModel() {
  if (mModel == nullptr || mModel->mModel == nullptr) return;
  Q3DModel* model = mModel->mModel;
  Q3DModelData* data = model->getModelData();
  Q3DMaterial* material = data != nullptr ? data->getMaterialTable().getMaterialNodePointer(0) : nullptr;
  if (material != nullptr && material->mTevBlock != nullptr) {
    // A colour outside the table falls back to entry 0, so the lookup stays in range.
    const int colour = mColour >= 0 && mColour < Tuff::kColourCount ? mColour : 0;
    const std::uint8_t* tint = Tuff::kColours[colour].mTint;
    // The material belongs to model data that the sprouts share, so the tint is written just
    // before this sprout's own material pass; the next sprout overwrites it.
    material->mTevBlock->setTevColor(0, Q3DColorS10{static_cast<std::int16_t>(tint[0]), static_cast<std::int16_t>(tint[1]),
                                                    static_cast<std::int16_t>(tint[2]), static_cast<std::int16_t>(tint[3])});
  }
  model->calcMaterial();
  model->diffMaterials();
}

void Item::updateBoundSphere() {
  mBoundingRadius = 4.0f;
  if (mCollTree != nullptr && mCollTree->mPart != nullptr) {
    mCollTree->mPart->mCentre = mPosition;
    mCollTree->mPart->mRadius = mBoundingRadius;
  }
}

// The whistle works on a waiting sprout; one that is still falling, growing or wilting does not
// answer. The captain also needs item 3 in the play data, and true is returned only if a plant
// creature was born.
bool Item::interactFue(InteractFue& fue) {
  if (getStateID() != kWait || !isAlive()) return false;
  Creature* whistler = fue.mCreature;
  const int captain = whistler != nullptr && whistler->isNavi() ? static_cast<Navi*>(whistler)->mNaviIndex : 0;
  if (playData == nullptr || !playData->hasNaviItem(captain == 1 ? 1 : 0, 3)) return false;
  if (gameSystem != nullptr && gameSystem->isVersusMode() && t2_navi_team(captain) == mColour) return false;
  if (whistler == nullptr || !whistler->isNavi()) {
    Sys::panic(kFile, 700, "T2Assert");
    return false;
  }
  return becomeTuff(static_cast<Navi*>(whistler), false) != nullptr;
}

// Decides whether the landing spot can hold a sprout. Ground that forbids burying, or one of three
// object types within kWarpReach, kills it; otherwise it is buried.
void Item::land(Sys::Triangle* triangle) {
  if (!isAlive()) return;
  if (triangle != nullptr && triangle->mCode.isBuryForbidden() != 0) {
    kill(nullptr);
    return;
  }
  if (cellMgr != nullptr) {
    CellIteratorArg arg(Sys::Sphere(mPosition, kWarpReach));
    CellIterator it(arg);
    for (it.first(); !it.isDone(); it.next()) {
      auto* creature = static_cast<Creature*>(*it);
      const int type = creature->mObjectTypeID;
      if (type != 1029 && type != 1034 && type != 1036) continue;
      // The cell search supplies candidates; the distance between the two positions decides.
      if (length(creature->getPosition() - mPosition) <= kWarpReach) {
        kill(nullptr);
        return;
      }
    }
  }
  // Water changes the effect and the sound, not the outcome: the sprout is buried either way.
  Sys::Sphere water(mPosition, 10.0f);
  if (checkWater(nullptr, water) != nullptr) {
    efx::ArgScale scale(mPosition, 1.2f);
    efx::TEnemyDive().create(&scale);
    sound(this, kDiveSound);
  } else {
    efx::createTfAp(mPosition);
    sound(this, kLandSound);
  }
  mFsm->transit(this, kBury, nullptr);
}

// Returns null and leaves the sprout as it was if no plant creature can be born. navi may be null,
// as it is for the timed exit, and pluckKind matters only when plucked is true.
Tuff* Item::becomeTuff(Navi* navi, bool plucked, int pluckKind) {
  if (tuffMgr == nullptr) return nullptr;
  const int mode = TuffMgr::sBirthMode;
  TuffMgr::sBirthMode = 1;
  Tuff* tuff = tuffMgr->birth();
  // Restored before the null check, so a failed birth does not leave mode 1 behind; Mgr::birth
  // reads the same static.
  TuffMgr::sBirthMode = mode;
  if (tuff == nullptr) return nullptr;
  TuffInitArg arg;
  tuff->init(&arg);
  tuff->changeShape(mColour);
  tuff->changeHappa(mHead);
  tuff->mNavi = navi;
  if (navi != nullptr) t2_tuff_set_navi(tuff, navi);
  tuff->setPosition(mPosition, false);
  if (plucked) {
    NukareStateArg pull(pluckKind, navi);
    tuff->mFsm->transit(tuff, TUFF_Nukare, &pull);
  } else {
    tuff->mFsm->transit(tuff, TUFF_AutoNuki, nullptr);
  }
  // The sprout goes last, after its colour, head and position have been copied, because kill hands
  // it back to the pool.
  kill(nullptr);
  setAlive(false);
  return tuff;
}

void Item::saveToCache(Stream& stream) {
  // Head in the upper four bits, colour in the lower: head 2 with colour 4 is stored as 0x24.
  // State and timers are not saved, so a loaded sprout starts a new wait.
  stream.writeByte(static_cast<std::uint8_t>(((mHead & 0xF) << 4) | (mColour & 0xF)));
  stream.writeFloat(mPosition.x);
  stream.writeFloat(mPosition.y);
  stream.writeFloat(mPosition.z);
}

bool Item::loadFromCache(Stream& stream) {
  const std::uint8_t byte = stream.readByte();
  Vector3f position;
  // The whole record is read before it is checked, so a rejected one still leaves the stream at
  // the start of the next.
  stream.readVector3(position);
  const int colour = byte & 0xF;
  const int head = byte >> 4;
  if (colour >= Tuff::kColourCount || head > kFlower) {
    // A damaged record plants nothing.
    CreatureKillArg quiet(1);
    kill(&quiet);
    return false;
  }
  mColour = static_cast<std::int16_t>(colour);
  // Set before the machine starts, since WaitState::init picks its timer by the head.
  mHead = static_cast<std::int16_t>(head);
  mEffect.mColour = mColour;
  machine()->start(this, kWait, nullptr);
  setPosition(position, false);
  GameStat::sproutTuffs.incColor(mColour);
  return true;
}

// Takes the translation column of the head joint and lifts it by 3; without a joint matrix the
// sprout's own position serves.
void Item::refreshEffectPosition() {
  const Matrix34* head = mHeadJoint != nullptr ? mHeadJoint->getWorldMatrix() : nullptr;
  const Vector3f at = head != nullptr ? Vector3f(head->mMatrix[0][3], head->mMatrix[1][3], head->mMatrix[2][3]) : mPosition;
  mEffectPosition = at + Vector3f(0.0f, 3.0f, 0.0f);
}

// ---- The manager ----

Mgr::Mgr() : FixedSizeItemMgr<Item>(makeFourCharId("tfhd"), "TuffHead") {
  // The pool stands from the start, so that a floor without the kind's
  // files still plants sprouts (without a model).
  alloc(kCapacity);
}

Mgr::~Mgr() {
  // The sprouts go before their shared model data and animation list.
  MonoObjectMgr<Item>::alloc(0);
  delete mAnimMgr;
  mAnimMgr = nullptr;
  if (mArchive != nullptr) mArchive->dismount();
  mArchive = nullptr;
}

void Mgr::onLoadResources() {
  mArchive = ItemFiles::mount("/user/Arvell/objects/tuffhead/arc.szs");
  if (mArchive == nullptr) return;
  mModelData = ItemFiles::loadModel(mArchive, "tuffhead.bmd", 0x20000);
  if (mModelData != nullptr) mModelData->allocSharedDisplayLists(0x40000);
  if (QKRArchive* texts = ItemFiles::mount("/user/Arvell/objects/tuffhead/texts.szs")) {
    mAnimMgr = ItemFiles::loadAnimMgr(texts, "tuffheadAnimMgr.txt", mArchive, mModelData);
    texts->dismount();
  }
  // The pool was allocated in the constructor, before there was model data, so the models are
  // handed out to its items here.
  for (int i = 0; i < mMax; ++i) onAlloc(&mArray[i]);
}

void Mgr::onAlloc(Item* item) {
  item->mPoolIndex = static_cast<int>(item - mArray);
  // Makes a repeated call harmless: an item that already has a model keeps it.
  if (mModelData == nullptr || item->mModel != nullptr) return;
  item->mModel = new SysShape::Model(mModelData, 0x80000, 2);
  Q3DModel* model = item->mModel->mModel;
  if (model == nullptr) return;
  model->allocDiffDisplayLists(0x1000000);
  model->calc();
  model->calcMaterial();
  model->makeMaterialDisplayLists();
  model->lockMaterialPackets();
  if (item->mCollTree != nullptr) {
    Sys::Sphere sphere;
    sphere.mRadius = 4.0f;
    // Replaces the constructor's sphere, which had no model, with one tied to joint 0 of the new
    // model.
    item->mCollTree->createSingleSphere(item->mModel, 0, sphere, nullptr);
  }
}

Item* Mgr::birth() {
  switch (TuffMgr::sBirthMode) {
    case 0:
      // In mode 0 sprouts and plant creatures share one limit: with a capacity of 100, 30 sprouts
      // and 70 creatures leave no room. Mode 1, used by becomeTuff, skips this test.
      if (mActiveCount + (tuffMgr != nullptr ? tuffMgr->mActiveCount : 0) >= kCapacity) return nullptr;
      break;
    case 2:
      Sys::panic(Item::kFile, 1180, "これはありえないよ\n");
      return nullptr;
    default:
      break;
  }
  return FixedSizeItemMgr<Item>::birth();
}

BaseItem* Mgr::generatorBirth(const Vector3f& position, const Vector3f&, GenItemParm*) {
  Item* item = birth();
  if (item == nullptr) return nullptr;
  item->init(nullptr);
  item->setPosition(position, false);
  return item;
}

// Clears the sprouts without lowering the sprout count. Sound objects are removed from dead slots
// as well as live ones.
void Mgr::killAll() {
  for (int i = 0; i < mMax; ++i) {
    Item& item = mArray[i];
    if (isLive(i) && item.isAlive()) {
      CreatureKillArg quiet(1);
      item.kill(&quiet);
    }
    removeSoundObject(item.mSoundObj);
  }
}

// White and black share model 0 for the leaf but use 3 and 4 for heads 1 and 2; the other colours
// use the head number itself.
int Mgr::headModel(int colour, int head) {
  if (colour == Tuff::kWhite || colour == Tuff::kBlack) return head == kLeaf ? 0 : head + 2;
  return head;
}

void Mgr::doSimpleDraw(Viewport* viewport) {
  if (viewport == nullptr || tuffMgr == nullptr) return;
  const Matrix34* view = viewport->getMatrix(true);
  if (view == nullptr) return;
  for (int kind = 0; kind < TuffMgr::kLeafModels; ++kind) {
    Q3DModelData* data = tuffMgr->mLeafModels[kind];
    if (data == nullptr || data->getJointTree().getJointNum() == 0) continue;
    Q3DJoint* joint = data->getJointTree().getJointNodePointer(0);
    if (joint == nullptr) continue;
    data->makeCurrentUninstanced();
    for (Q3DMaterial* material = joint->getMesh(); material != nullptr; material = material->mNext) {
      if (material->mShape == nullptr) continue;
      material->loadSharedDL();
      material->mShape->loadDrawSetup();
      // The sprouts are walked inside the material loop, so a material is loaded once and then
      // drawn for each matching sprout.
      for (int i = 0; i < mMax; ++i) {
        if (!isLive(i)) continue;
        Item& sprout = mArray[i];
        // Done before the visibility test, so a sprout that is not drawn still has a current
        // effect position for its growth effects.
        sprout.refreshEffectPosition();
        if ((sprout.mLod & 0x04) == 0 || sprout.mHeadJoint == nullptr) continue;
        if (headModel(sprout.mColour, sprout.mHead) != kind) continue;
        const Matrix34* head = sprout.mHeadJoint->getWorldMatrix();
        if (head == nullptr) continue;
        float matrix[3][4];
        vesper::mtx::concat(view->mMatrix, head->mMatrix, matrix);
        vesper::vx::load_pos_mtx_imm(matrix, 0);
        material->mShape->simpleDrawCache();
      }
    }
  }
}

}  // namespace ItemTuffhead
}  // namespace Game
