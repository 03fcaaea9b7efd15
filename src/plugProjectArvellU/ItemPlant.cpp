// Fruit plants: the growth, damage and wither states, the fruit slots at
// the stalk tip, the stalk's sway, the farm's two acts, and the kind's
// manager with its files and generator record.
#include "Game/ItemPlant.h"

#include <cstring>

#include "Game/CollPart.h"
#include "Game/Farm.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/Pellet.h"
#include "Game/PelletMgr.h"
#include "Game/WorkItem.h"
#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DAnmLoader.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "TSM/Otakara.h"
#include "efx/efxItem.h"
#include "efx/efxTuff.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/LayoutView.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"

namespace Game {

namespace ItemPlant {

// Grows a plant by timer from small to medium to large, hangs up to five fruit pellets on the last
// stalk joint, and lets hits, withering and eaters take them away. The current state decides what
// may happen, setMotion() starts the matching animation, and key events from that animation tell
// the state to move on. mStage, mTimer and mDamage live on the item and carry over from state to
// state. The manager must hold the model data and animation list before a plant's onInit(), which
// builds the model, collision, fruit slots and stalk in that order and starts the machine last.
Mgr* mgr = nullptr;

namespace {

constexpr const char* kParmsPath = "user/Tresh/item/plantParms.txt";
constexpr const char* kStalkJoints[StalkChain::kJoints] = {"kuki_jnt1", "kuki_jnt2", "kuki_jnt3", "kuki_jnt4"};
// The full bend of the stalk (35 degrees) and each joint's share of it.
constexpr float kFullBend = 0.6108653f;
// Shares are absolute, not added up along the chain: at a bend of 0.6 the joints tilt by 0, 0.06,
// 0.3 and 0.6 beyond their rest angles.
constexpr float kBendShare[StalkChain::kJoints] = {0.0f, 0.1f, 0.5f, 1.0f};
constexpr float kBlendLength = 30.0f;
constexpr std::uint32_t kGrowSound = 0x383f;
constexpr std::uint32_t kWitherSound = 0x3841;
constexpr std::uint32_t kEatSound = 0x3842;
constexpr int kFruitKind = 2;
constexpr float kNoFruit = 128000.0f;
constexpr int kReviveAnim = 12;
constexpr int kWitherPose = 5;
// The fruit places in the tip joint's frame.
const Vector3f kSlotOffsets[FruitSlots::kCount] = {
    {33.965f, 0.0f, 0.0f}, {25.463f, 8.0f, -8.0f}, {25.463f, 8.0f, 8.0f}, {25.463f, -8.0f, -8.0f}, {25.463f, -8.0f, 8.0f}};

// For a generator range of 0 to 32767 the result lies in [0, 1), so draw() * 3.0f cut to int gives
// 0, 1 or 2 but not 3.
float draw() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

Vector3f translationOf(const Matrix34& m) { return Vector3f(m.mMatrix[0][3], m.mMatrix[1][3], m.mMatrix[2][3]); }

void setTranslation(Matrix34& m, const Vector3f& t) {
  m.mMatrix[0][3] = t.x;
  m.mMatrix[1][3] = t.y;
  m.mMatrix[2][3] = t.z;
}

// The angle of a vector from the vertical (0 for a zero vector).
float fromVertical(const Vector3f& v) {
  const float len = length(v);
  return len > 0.0f ? acosByTable(v.y / len) : 0.0f;
}

void startSoundIfAny(BaseItem* item, std::uint32_t id) {
  if (item->mSoundObj != nullptr) item->startSound(id);
}

}  // namespace

PlantParms::Parms::Parms()
    : Parameters("Plant::Parms"),
      mGrowSmall(this, makeFourCharId("p000"), "成長時間(小→中)", 10.0f, 0.0f, 2000.0f),
      mGrowMedium(this, makeFourCharId("p001"), "成長時間(中→大)", 10.0f, 0.0f, 2000.0f),
      mDropDamage(this, makeFourCharId("p002"), "ドロップするダメージ", 300.0f, 0.0f, 2500.0f),
      mRefill(this, makeFourCharId("p003"), "実をつけるまでの時間", 10.0f, 0.0f, 2000.0f),
      mRegrow(this, makeFourCharId("p004"), "実再生時間", 20.0f, 0.0f, 2000.0f),
      mRotTime(this, makeFourCharId("p005"), "腐るまでの時間", 40.0f, 0.0f, 10000.0f) {}

PlantParms::Parms& plantParms() {
  static PlantParms::Parms defaults;
  return mgr != nullptr && mgr->mParms != nullptr ? mgr->mParms->mPlantParms : defaults;
}

// ---- Fruit places and the stalk ----

void FruitSlots::init(Matrix34* tip) {
  mTip = tip;
  mCount = kCount;
  for (int i = 0; i < kCount; ++i) {
    mSlots[i].mPellet = nullptr;
    mSlots[i].mLocal.makeT(kSlotOffsets[i]);
  }
}

// Records each segment's length, its tilt from the vertical and the tilt of the joint's own x
// axis, read from the matrices as they stand at the call. sway() rebuilds the stalk from these
// numbers alone, starting at the first joint.
void StalkChain::bind(Matrix34* joints[kJoints]) {
  for (int i = 0; i < kJoints; ++i) {
    mJoints[i] = joints[i];
    mRest[i].makeT(Vector3f(0.0f, 0.0f, 0.0f));
  }
  mCount = kJoints;
  if (mJoints[0] == nullptr) return;
  mBase = translationOf(*mJoints[0]);
  for (int i = 1; i < kJoints; ++i) {
    if (mJoints[i] == nullptr || mJoints[i - 1] == nullptr) continue;
    const Vector3f segment = translationOf(*mJoints[i]) - translationOf(*mJoints[i - 1]);
    mLength[i] = length(segment);
    mRestTilt[i] = fromVertical(segment);
    mRestAngle[i] = fromVertical(mJoints[i]->getColumn(0));
  }
}

void StalkChain::sway(float target, float faceDir, float dt) {
  // A damped spring pulls mBend towards target, its resting value. The velocity is stepped first
  // and the new velocity moves the bend: from rest with target 0.6 and dt 1/30, the pull is 48,
  // the velocity 1.6 and the bend about 0.053.
  mBendVelocity += (-80.0f * mBend - 1.6f * mBendVelocity + 80.0f * target) * dt;
  mBend += mBendVelocity * dt;
  if (mBend < kMinBend) mBend = kMinBend;
  if (mBend > kMaxBend) mBend = kMaxBend;
  if (mJoints[0] == nullptr) return;
  const float sinFace = sinByTable(faceDir);
  const float cosFace = cosByTable(faceDir);
  Vector3f previous = translationOf(*mJoints[0]);
  for (int i = 1; i < mCount; ++i) {
    if (mJoints[i] == nullptr) return;
    // The segment upright, tilted about x, then turned to the facing.
    const float tilt = mRestTilt[i] + kBendShare[i] * mBend;
    // The horizontal reach is split between x and z by the facing, so the segment keeps its
    // length: 10 long at a tilt of 0.5236, it reaches 5 sideways and 8.66 up.
    const float along = mLength[i] * sinByTable(tilt);
    const Vector3f at = previous + Vector3f(along * sinFace, mLength[i] * cosByTable(tilt), along * cosFace);
    setTranslation(*mJoints[i], at);
    const Vector3f axis = mJoints[i]->getColumn(0);
    const float axisLength = length(axis);
    const float angle = mRestAngle[i] + kBendShare[i] * mBend;
    const float across = axisLength * sinByTable(angle);
    mJoints[i]->setColumn(0, Vector3f(across * sinFace, axisLength * cosByTable(angle), across * cosFace));
    previous = at;
  }
}

// ---- States ----

void FSM::init(Item*) {
  create(kCount);
  registerState(new NormalState());
  registerState(new DamagedState());
  registerState(new GrowUpState());
  registerState(new KareruState());
}

void NormalState::init(Item* plant, StateArg*) { plant->setMotion(Item::kIdle); }

void NormalState::exec(Item* plant) {
  PlantParms::Parms& p = plantParms();
  // The timer advances in this state and a hit does not reset it, so damage only pauses growth.
  // Each limit is the parameter plus mJitter, which setMotion() redraws: 10 plus a jitter of 1.5
  // lets a small plant grow once the timer passes 11.5.
  plant->mTimer += frameTime();
  switch (plant->mStage) {
    case Item::kSmall:
      if (plant->mTimer > plant->mJitter + p.mGrowSmall()) transit(plant, FSM::kGrowUp, nullptr);
      break;
    case Item::kMedium:
      if (plant->mTimer > plant->mJitter + p.mGrowMedium()) transit(plant, FSM::kGrowUp, nullptr);
      break;
    case Item::kLarge:
      if (plant->mTimer > plant->mJitter + p.mRefill()) {
        plant->growFruits();
        plant->mTimer = 0.0f;
      }
      break;
    default:
      plant->mTimer = 0.0f;
      break;
  }
}

void NormalState::onDamage(Item* plant, float damage) {
  plant->addDamage(damage);
  transit(plant, FSM::kDamaged, nullptr);
}

void NormalState::farmWither(Item* plant) { transit(plant, FSM::kKareru, nullptr); }

void DamagedState::init(Item* plant, StateArg*) {
  plant->setMotion(Item::kHit);
  mPendingWither = 0;
}

void DamagedState::onDamage(Item* plant, float damage) { plant->addDamage(damage); }

void DamagedState::onKeyEvent(Item* plant, const SysShape::KeyEvent&) {
  // A wither left pending during the hit takes effect when the motion reports back, instead of
  // cutting it short.
  transit(plant, mPendingWither != 0 ? FSM::kKareru : FSM::kNormal, nullptr);
}

void GrowUpState::init(Item* plant, StateArg*) {
  plant->setMotion(Item::kGrow);
  // The next stage counts from zero; without this the medium plant would start with the small
  // one's time.
  plant->mTimer = 0.0f;
  mPendingWither = 0;
  startSoundIfAny(plant, kGrowSound);
}

void GrowUpState::onDamage(Item* plant, float damage) { plant->addDamage(damage); }

void GrowUpState::onKeyEvent(Item* plant, const SysShape::KeyEvent&) {
  if (plant->mStage != Item::kSmall && plant->mStage != Item::kMedium) {
    Sys::panic(Item::kFile, 1046, "T2Assert");
    return;
  }
  // The stage goes up only now, since setMotion() picks the growth animation and effect from the
  // old one.
  ++plant->mStage;
  // The stalk must be posed before growFruits() ties fruit to the tip's matrix.
  if (plant->mStage == Item::kLarge) plant->calcModel(0.0f);
  // Checked before the fruit is born, so that a plant about to wither does not grow pellets that
  // KareruState would kill at once.
  if (mPendingWither != 0) {
    transit(plant, FSM::kKareru, nullptr);
    return;
  }
  if (plant->mStage == Item::kLarge) plant->growFruits();
  transit(plant, FSM::kNormal, nullptr);
}

void KareruState::init(Item* plant, StateArg*) {
  // setMotion() reads mStage to choose the animation the wither blends from, so it must run before
  // the stage becomes kWithered.
  plant->setMotion(Item::kWither);
  plant->mDamage = 0.0f;
  plant->mStage = Item::kWithered;
  plant->killFruits();
  // Phase 0 is withering, 1 is withered and waiting, 2 is reviving. A revive request set during
  // phase 0 stays pending until exec() sees phase 1.
  mPhase = 0;
  mReviveRequest = 0;
}

void KareruState::exec(Item* plant) {
  if (mPhase != 1 || mReviveRequest == 0) return;
  plant->setMotion(Item::kRevive);
  mReviveRequest = 0;
  mPhase = 2;
}

void KareruState::onKeyEvent(Item* plant, const SysShape::KeyEvent& event) {
  // Both the animation and the blend report their end here. In phase 0 whichever comes first moves
  // on to phase 1, where the other is ignored.
  if (event.mType != SysShape::KeyEvent::kAnimationEnd && event.mType != SysShape::KeyEvent::kBlendEnd) return;
  if (mPhase == 2) {
    // Set before the transit, because the normal state's init() starts the idle animation from
    // mStage.
    plant->mStage = Item::kSmall;
    transit(plant, FSM::kNormal, nullptr);
  } else if (mPhase == 0) {
    mPhase = 1;
    plant->setAlive(false);
  }
}

// ---- The plant item ----

Item::Item() { mObjectTypeID = kTypeId; }

Item::~Item() = default;

void Item::onInit(CreatureInitArg* arg) {
  BaseItem::onInit(arg);
  setAlive(true);
  mFaceDir = 0.0f;
  mClingCount = 0;
  mDamage = 0.0f;
  mStage = kSmall;
  mTimer = 0.0f;
}

void Item::updateTrMatrix() { mBaseTrMatrix.makeRT(mPosition, Vector3f(0.0f, mFaceDir, 0.0f)); }

void Item::onStickStart(Creature* other) {
  // Counts only creatures held by a sphere part, so climbers on the stalk's tubes are left out.
  // onStickEnd() applies the same test and needs mStickPart still set when it runs.
  if (other->mStickPart != nullptr && other->mStickPart->isSphere()) ++mClingCount;
}

void Item::onStickEnd(Creature* other) {
  if (other->mStickPart != nullptr && other->mStickPart->isSphere() && mClingCount > 0) --mClingCount;
}

bool Item::interactAttack(InteractAttack& attack) {
  if (mCurrentState != nullptr) mCurrentState->onDamage(this, attack.mDamage);
  return true;
}

bool Item::interactFarmKarero(InteractFarmKarero&) {
  if (mCurrentState != nullptr) mCurrentState->farmWither(this);
  return true;
}

bool Item::interactFarmHaero(InteractFarmHaero&) {
  if (mCurrentState != nullptr) mCurrentState->farmRevive(this);
  return true;
}

void Item::onItemSetPosition() {
  // A plant that is moved again must not register twice. With no farm manager the pointer stays
  // null, so the next placement tries again.
  if (mFarmPlant == nullptr) attachFarm();
}

void Item::attachFarm() {
  mFarmPlant = Farm::farmMgr != nullptr ? Farm::farmMgr->addPlant(this) : nullptr;
}

void Item::setColourMode(std::int16_t mode) {
  mColourMode = mode;
  mColourValue = mode == 0 ? 1.0f : 0.0f;
}

void Item::stepColour(float speed) {
  if (mColourMode == 0) {
    mColourValue += speed * frameTime();
    if (mColourValue >= 1.0f) {
      mColourValue = 1.0f;
      mColourMode = 2;
    }
  } else if (mColourMode == 1) {
    mColourValue -= speed * frameTime();
    if (mColourValue <= 0.0f) {
      mColourValue = 0.0f;
      mColourMode = 2;
    }
  }
}

float Item::targetBend(int clingers, int fruit) {
  // Ten clingers alone make a full load. 5 clingers and 5 fruit give 0.5 + 0.25 = 0.75, a bend of
  // about 0.458; 10 and 5 give 1.25, cut to 1.
  float load = static_cast<float>(clingers) / 10.0f + static_cast<float>(fruit) / 20.0f;
  if (load > 1.0f) load = 1.0f;
  return load * kFullBend;
}

// ---- The fruit-bearing plant ----

Plant::Plant() = default;

Plant::~Plant() {
  delete mModel;
  mModel = nullptr;
  delete mCollTree;
  mCollTree = nullptr;
}

Mgr* Plant::kindMgr() {
  if (mMgr != nullptr) return static_cast<Mgr*>(static_cast<NodeItemMgr<Item>*>(mMgr));
  return mgr;
}

bool Plant::stalkIsTube(CollPart* part) { return part != nullptr && part->isTube(); }

// The root part has two children: the stalk, whose four parts are nested one inside the next, and
// the tops. The model must be in place first, because each part is built on mModel and looks up
// its joint there.
void Plant::buildCollision() {
  delete mCollTree;
  mCollTree = new CollTree();
  if (mCollTree == nullptr) return;
  auto part = [this](const char* joint, float radius, const char* id) {
    auto* p = new CollPart(mModel);
    if (p == nullptr) return p;
    const std::uint16_t index = mModel != nullptr && joint != nullptr ? mModel->getJointIndex(joint) : 0;
    p->mJointIndex = index == SysShape::Model::kNoJoint ? -1 : index;
    p->mBaseRadius = p->mRadius = radius;
    p->mPartId.setText(id);
    return p;
  };
  CollPart* root = part(nullptr, 150.0f, "root");
  mCollTree->mPart = root;
  if (root == nullptr) return;
  CollPart* stalk[StalkChain::kJoints] = {};
  for (int i = 0; i < StalkChain::kJoints; ++i) {
    stalk[i] = part(kStalkJoints[i], 12.0f, kStalkJoints[i]);
    if (stalk[i] == nullptr) return;
    if (i == 0) {
      root->add(stalk[i]);
    } else {
      stalk[i - 1]->add(stalk[i]);
    }
  }
  CollPart* tops = part(kStalkJoints[3], 8.0f, "tops");
  if (tops == nullptr) return;
  tops->mOffset = Vector3f(24.0f, 0.0f, 0.0f);
  // The tops hang on the root and not on the stalk, so makeTubeTree(), called on the first stalk
  // part, leaves them out of the tube chain.
  root->add(tops);
  stalk[0]->makeTubeTree();
  if (!stalkIsTube(stalk[0])) Sys::panic(kFile, 560, "T2Assert");
}

void Plant::onInit(CreatureInitArg* arg) {
  Item::onInit(arg);
  mJitter = 0.0f;
  Mgr* kind = kindMgr();
  delete mModel;
  mModel = kind != nullptr && kind->mModelData != nullptr ? new SysShape::Model(kind->mModelData, 0, 2) : nullptr;
  setAlive(true);
  buildCollision();
  SysShape::AnimMgr* anims = kind != nullptr ? kind->mAnimMgr : nullptr;
  mBlendAnimator.setAnimMgr(anims);
  const int first = static_cast<int>(draw() * 3.0f);
  if (anims != nullptr) {
    mBlendAnimator.mAnimatorA.startAnim(first, nullptr);
    mBlendAnimator.mAnimatorB.startAnim(kWitherPose, nullptr);
  }
  mBlendAnimator.endBlend();
  mAnimSpeed = 30.0f;
  // Item::onInit() left the timer at 0. Starting at 10 against the default limit of 10 leaves only
  // the jitter to wait, so a new plant soon leaves its small stage.
  mTimer = 10.0f;
  mBlendFlag = 0;
  mBlendSpeed = 0.0f;
  Matrix34* joints[StalkChain::kJoints] = {};
  if (mModel != nullptr) {
    for (int i = 0; i < StalkChain::kJoints; ++i) {
      SysShape::Joint* joint = mModel->getJoint(kStalkJoints[i]);
      joints[i] = joint != nullptr ? joint->getWorldMatrix() : nullptr;
    }
  }
  mFruits.init(joints[3]);
  mStalk.bind(joints);
  setColourMode(1);
  // Started last, because the normal state's init() calls setMotion(), which needs the animators
  // set up above.
  if (machine() != nullptr) mFsm->start(this, FSM::kNormal, nullptr);
}

void Plant::onKill(CreatureKillArg*) {
  Mgr* kind = kindMgr();
  if (kind != nullptr) kind->kill(this);
}

int Plant::getFruitCount() {
  int count = 0;
  for (const FruitSlot& slot : mFruits.mSlots) {
    if (slot.mPellet != nullptr) ++count;
  }
  return count;
}

Pellet* Plant::getNearestFruit(const Vector3f& point) {
  float best = kNoFruit;
  Pellet* nearest = nullptr;
  for (FruitSlot& slot : mFruits.mSlots) {
    if (slot.mPellet == nullptr) continue;
    const float d = length(slot.mPellet->getPosition() - point);
    if (d < best) {
      best = d;
      nearest = slot.mPellet;
    }
  }
  return nearest;
}

int Plant::fruitColour() {
  if (mFruitType == 1) return 1;
  // Type 2 mixes colours: a draw of 0.95 gives colour 1, one of 0.9 or less gives 0, so about one
  // fruit in ten has colour 1.
  if (mFruitType == 2) return draw() > 0.9f ? 1 : 0;
  return 0;
}

void Plant::growFruits() {
  for (int i = 0; i < mFruits.mCount; ++i) {
    FruitSlot& slot = mFruits.mSlots[i];
    if (slot.mPellet != nullptr) continue;
    PelletInitArg arg;
    arg.mConfigName = "fruit";
    arg.mListKind = kFruitKind;
    arg.mConfigIndex = 0;
    // The fruit grows out at the stalk's tip.
    arg.mState = 1;
    arg.mColour = static_cast<std::int16_t>(fruitColour());
    Pellet* fruit = pelletMgr != nullptr ? pelletMgr->birth(arg) : nullptr;
    // A failed birth ends the round and leaves the remaining slots empty; the next refill tries
    // them again.
    if (fruit == nullptr) return;
    slot.mLocal.makeT(kSlotOffsets[i]);
    slot.mPellet = fruit;
    if (mFruits.mTip != nullptr) fruit->startCapture(mFruits.mTip);
  }
}

void Plant::killFruits() {
  for (FruitSlot& slot : mFruits.mSlots) {
    if (slot.mPellet == nullptr) continue;
    slot.mPellet->kill(nullptr);
    slot.mPellet = nullptr;
  }
}

void Plant::dropFruits(int n) {
  for (int i = 0; i < n; ++i) {
    Pellet* fruit = getNearestFruit(Vector3f(0.0f, 0.0f, 0.0f));
    if (fruit == nullptr) return;
    for (FruitSlot& slot : mFruits.mSlots) {
      if (slot.mPellet != fruit) continue;
      // The pellet is released, not killed. Emptying its slot keeps killFruits() from reaching it
      // later and lets the next turn of the loop find another fruit.
      fruit->endCapture();
      slot.mPellet = nullptr;
      break;
    }
  }
}

void Plant::setColourFrame(float frame) {
  Mgr* kind = kindMgr();
  // The colour animation belongs to the manager and is shared, so a frame set here lasts only
  // until another plant sets its own.
  if (kind != nullptr && kind->mColourAnim != nullptr) kind->mColourAnim->setFrame(frame);
}

// Animations are numbered by stage: idle is mStage, growth mStage + 3, a hit mStage + 6, with
// fixed numbers for the wither pose and the revival. Passing this as the listener brings the key
// events back to the plant, and the growth, hit, wither and revive steps cannot end without them.
// Idle passes null because the normal state leaves by timer, damage or the farm.
void Plant::setMotion(int type) {
  mBlendAnimator.endBlend();
  mJitter = draw() * 3.0f;
  const bool anims = mBlendAnimator.mAnimatorA.mMgr != nullptr;
  switch (type) {
    case kIdle:
      if (anims) mBlendAnimator.mAnimatorA.startAnim(mStage, nullptr);
      break;
    case kGrow: {
      if (mStage != kSmall && mStage != kMedium) {
        Sys::panic(kFile, 780, "T2Assert");
        return;
      }
      if (anims) mBlendAnimator.mAnimatorA.startAnim(mStage + 3, this);
      efx::Arg at(mPosition);
      if (mStage == kSmall) {
        efx::TTsuyuGrow1(&mBaseTrMatrix).create(&at);
        recordItemEffect("TTsuyuGrow1");
      } else {
        efx::TTsuyuGrow2(&mBaseTrMatrix).create(&at);
        recordItemEffect("TTsuyuGrow2");
      }
      break;
    }
    case kWither:
      if (anims) {
        mBlendAnimator.mAnimatorA.startAnim(mStage, this);
        mBlendAnimator.mAnimatorB.startAnim(kWitherPose, nullptr);
      }
      mBlendAnimator.startBlend(&mBlendFunction, kBlendLength, this);
      mBlendSpeed = 30.0f;
      setColourMode(0);
      if (gameSystem != nullptr && gameSystem->isFlag(0x1)) startSoundIfAny(this, kWitherSound);
      break;
    case kRevive: {
      setAlive(true);
      if (anims) mBlendAnimator.mAnimatorA.startAnim(kReviveAnim, this);
      setColourMode(1);
      efx::ArgRotY at(mPosition, mFaceDir);
      efx::TTsuyuGrow0().create(&at);
      recordItemEffect("TTsuyuGrow0");
      break;
    }
    case kHit:
      if (anims) mBlendAnimator.mAnimatorA.startAnim(mStage + 6, this);
      break;
    default:
      break;
  }
}

void Plant::addDamage(float damage) {
  mDamage += damage;
  // The total must exceed the limit, and the excess is thrown away: with the default 300, hits of
  // 200 and 150 drop one fruit and leave 0. A single hit of 900 also drops just one.
  if (mDamage > plantParms().mDropDamage()) {
    mDamage = 0.0f;
    dropFruits(1);
  }
  // Every clinging enemy falls off; the list changes as they let go.
  Creature* enemies[64];
  int count = 0;
  for (Creature* c = mStickerHead; c != nullptr && count < 64; c = c->mNextStick) {
    if (c->mObjectTypeID == 2) enemies[count++] = c;
  }
  for (int i = 0; i < count; ++i) {
    InteractDrop drop(this);
    enemies[i]->stimulate(drop);
  }
}

// Poses the model outside doAnimation(). It also moves the stalk's spring on by one frame time, so
// an extra call in a frame changes the bend.
void Plant::calcModel(float target) {
  makeTrMatrix();
  if (mModel == nullptr || mModel->mModel == nullptr) return;
  std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
  mModel->mModel->calc();
  mStalk.sway(target, mFaceDir, frameTime());
}

void Item::postConstruct() {
  if (TSM::ObjMgr::sInstance != nullptr && mSoundObj == nullptr) {
    mSoundObj = static_cast<TSM::Creature*>(new TSM::Tsuyukusa(this));
  }
  FSMItem::postConstruct();
}

void Item::doAI() {
  FSMItem::doAI();
  if (mSoundObj == nullptr || gameSystem == nullptr || !gameSystem->isFlag(0x1) || !gameSystem->isFlag(0x2)) return;
  static_cast<TSM::Tsuyukusa*>(static_cast<TSM::Creature*>(mSoundObj))->setInDirector(mStage != kWithered);
}

// Whether a viewport sees the plant through its own layout's side planes:
// the sway moves the stalk and the fruit it bears, so it must not follow
// how wide the window is.
static bool seenInLayout(Creature& plant) {
  Graphics* graphics = sys != nullptr ? sys->mCurrentGraphics : nullptr;
  if (graphics == nullptr) return false;
  Sys::Sphere sphere;
  plant.getLODSphere(sphere);
  for (int i = 0; i < graphics->mViewportCount && i < 4; ++i) {
    Viewport* viewport = graphics->getViewport(i);
    if (viewport != nullptr && seesAtLayoutAspect(*viewport, sphere)) return true;
  }
  return false;
}

void Plant::doAnimation() {
  for (FruitSlot& slot : mFruits.mSlots) {
    if (slot.mPellet != nullptr) slot.mPellet->updateCapture(slot.mLocal);
  }
  const float dt = frameTime();
  mBlendAnimator.animate(&mBlendFunction, dt * 30.0f, mAnimSpeed * dt, mBlendSpeed * dt);
  if (mModel != nullptr && mModel->mJointCount > 0 && mModel->mJoints[0].mKitJoint != nullptr) {
    // Hooks the blended pose into the first joint, so it must be set before calc() below poses the
    // model.
    mModel->mJoints[0].mKitJoint->mMtxCalc = mBlendAnimator.getCalc();
  }
  makeTrMatrix();
  if (mModel != nullptr && mModel->mModel != nullptr) {
    std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
    // Only the large plant sways, and only where it is seen.
    if (mStage == kLarge && seenInLayout(*this)) mStalk.sway(targetBend(), mFaceDir, dt);
    mModel->mModel->calc();
  }
  updateItem();
  // Comes after calc(), so that the collision parts follow this frame's joints.
  if (mCollTree != nullptr) mCollTree->update();
}

// Returns false when there is no eater or no fruit. The fruit nearest to the eater is taken, and
// mResult tells which sort it was: 1 for a fruit of colour 1, 0 for any other fruit, 2 for a
// pellet of another kind.
bool Plant::interactEat(InteractEat& eat) {
  Creature* eater = eat.mCreature;
  if (eater == nullptr) return false;
  Pellet* fruit = getNearestFruit(eater->getPosition());
  if (fruit == nullptr) return false;
  if (fruit->getKind() == kFruitKind) {
    efx::Arg at(fruit->getPosition());
    if (fruit->mColour == 1) {
      efx::TFruitsDownP().create(&at);
      recordItemEffect("TFruitsDownP");
      eat.mResult = 1;
    } else {
      efx::TFruitsDownR().create(&at);
      recordItemEffect("TFruitsDownR");
      eat.mResult = 0;
    }
    // The fruit's own crunch.
    if (fruit->mSoundObj != nullptr) fruit->startSound(kEatSound);
  } else {
    eat.mResult = 2;
  }
  for (FruitSlot& slot : mFruits.mSlots) {
    // Emptied before the kill, so that no slot is left pointing at a dead pellet for doAnimation()
    // to update.
    if (slot.mPellet == fruit) slot.mPellet = nullptr;
  }
  fruit->kill(nullptr);
  return true;
}

void Plant::updateBoundSphere() { mBoundingRadius = 400.0f; }

// ---- The manager ----

namespace {

// The kit's loader makes its animations in the current kit heap, without
// the heap's delete.
template <typename T>
void destroyInHeap(T* object) {
  if (object == nullptr) return;
  object->~T();
  QKRHeap::freeFromAnyHeap(object);
}

}  // namespace

Mgr::Mgr() : NodeItemMgr<Item>(makeFourCharId("plnt"), "Plant") {
  mNode.setName("Plant");
  mParms = new PlantParms();
  if (mParms != nullptr) ItemFiles::readParms(kParmsPath, mParms->mPlantParms);
}

Mgr::~Mgr() {
  delete mParms;
  delete mAnimMgr;
  destroyInHeap(mColourAnim);
  // Dismounted last, after the animations made from its files are gone.
  if (mArchive != nullptr) mArchive->dismount();
}

void Mgr::onLoadResources() {
  mArchive = ItemFiles::mount("/user/Arvell/objects/plants/arc.szs");
  // A disc without the kind's folder has no plants to show.
  if (mArchive == nullptr) return;
  mModelData = ItemFiles::loadModel(mArchive, "model.bmd", 0x20020000);
  loadColourAnimation();
  QKRArchive* texts = ItemFiles::mount("/user/Arvell/objects/plants/texts.szs");
  // Unlike a missing model archive, a missing texts archive is reported. No animation list is
  // loaded then, a case that onInit() and setMotion() test for.
  if (texts == nullptr) {
    Sys::panic(Item::kFile, 1370, "T2Assert");
    return;
  }
  mAnimMgr = ItemFiles::loadAnimMgr(texts, "plantAnimMgr.txt", mArchive, mModelData);
  texts->dismount();
}

void Mgr::loadColourAnimation() {
  if (mModelData == nullptr) return;
  void* file = mArchive->loadByPath("model.bpk");
  const std::int32_t bytes = file != nullptr ? mArchive->dataSize(file) : 0;
  if (bytes <= 0) return;
  // The kit's loader refuses a malformed file with its own report.
  Q3DAnmBase* anm = Q3DAnmLoader::load(file, static_cast<std::uint32_t>(bytes));
  if (anm == nullptr) return;
  // The kind decides whether the cast below is valid, so any other animation is destroyed and not
  // kept; setColourFrame() does nothing without one.
  if (anm->getKind() != Q3DAnmBase::kColorKey && anm->getKind() != Q3DAnmBase::kColorFull) {
    Sys::panic(Item::kFile, __LINE__, "model.bpk: not a colour animation (kind %d)\n", static_cast<int>(anm->getKind()));
    destroyInHeap(anm);
    return;
  }
  mColourAnim = static_cast<Q3DAnmColor*>(anm);
  // Each material gets its own material-animation object, which the
  // colour animation is bound to; every plant shares them.
  mColourAnim->searchUpdateMaterialID(mModelData);
  SysShape::Model::enableMaterialAnimStatic(mModelData, 0);
  mModelData->getMaterialTable().bindColorAnimation(mColourAnim);
}

// Only makes and registers the plant. The caller must still set its fruit type, call init() and
// place it, as generatorBirth() does.
Item* Mgr::birth() {
  auto* plant = new Plant();
  if (plant != nullptr) entry(plant);
  return plant;
}

void Mgr::generatorWrite(Stream& stream, GenItemParm* parm) {
  auto* plant = static_cast<GenPlantParm*>(parm);
  if (plant == nullptr) {
    Sys::panic(Item::kFile, 1480, "T2Assert");
    return;
  }
  stream.writeIndent(stream.mTabCount);
  stream.writeInt(plant->mFruitType);
  stream.printf("\t#実タイプ\r\n");
}

void Mgr::generatorRead(Stream& stream, GenItemParm* parm, std::uint32_t localVersion) {
  auto* plant = static_cast<GenPlantParm*>(parm);
  if (plant == nullptr) {
    Sys::panic(Item::kFile, 1490, "T2Assert");
    return;
  }
  // Records below version "0001" are taken to hold no fruit type: nothing is read and the type
  // becomes 0, which fruitColour() turns into colour 0. Otherwise the read must match the integer
  // generatorWrite() puts out.
  plant->mFruitType = localVersion >= makeFourCharId("0001") ? stream.readInt() : 0;
}

BaseItem* Mgr::generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) {
  auto* plant = static_cast<GenPlantParm*>(parm);
  if (plant == nullptr) {
    Sys::panic(Item::kFile, 1500, "T2Assert");
    return nullptr;
  }
  Item* item = birth();
  if (item == nullptr) return nullptr;
  item->mFruitType = static_cast<std::int16_t>(plant->mFruitType);
  // Must come before the facing is stored, since onInit() resets mFaceDir to 0.
  item->init(nullptr);
  float face = rotation.y;
  // One turn at most is added or taken off, enough for angles from minus one turn up to two turns:
  // -0.5 becomes about 5.783.
  if (face < 0.0f) face += kTwoPi;
  if (face >= kTwoPi) face -= kTwoPi;
  item->mFaceDir = face;
  item->setPosition(position, false);
  return item;
}

}  // namespace ItemPlant
}  // namespace Game
