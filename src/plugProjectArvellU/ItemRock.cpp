// The obstacle rocks: stages, regrowth, farm power and their manager.
#include "Game/ItemRock.h"


#include "Game/CollPart.h"
#include "Game/Farm.h"
#include "Game/Interaction.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "efx/efxItem.h"
#include "efx/efxTuff.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game {
namespace ItemRock {

Mgr* mgr = nullptr;

namespace {

constexpr const char* kParmsPath = "user/Tresh/item/rockParms.txt";
constexpr const char* kStageEffectNames[3] = {"TKouhai1", "TKouhai2", "TKouhai3"};

// The casts are unchecked, so the item must belong to this rock manager. A null mMgr comes through
// as null, which onInit and onKill test for.
Mgr* managerOf(Item* item) { return static_cast<Mgr*>(static_cast<NodeItemMgr<Item>*>(item->mMgr)); }

// Seconds per frame, the unit the regrow timer counts in. Without a system object it falls back to
// a thirtieth of a second.
float frameTime() { return sys != nullptr ? sys->mDeltaTime : 1.0f / 30.0f; }

float draw() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

}  // namespace

// The four life values must descend, because each is both the life a rock regrows to and the
// threshold that ends the stage before it. With the defaults, the three falls need more than 300,
// 450 and 500 damage in turn.
RockParms::Parms::Parms()
    : Parameters("Plant::Parms"),
      mLife0(this, makeFourCharId("p000"), "ライフ(0)", 1500.0f, 1.0f, 60000.0f),
      mLife1(this, makeFourCharId("p001"), "ライフ(1)", 1200.0f, 1.0f, 60000.0f),
      mLife2(this, makeFourCharId("p002"), "ライフ(2)", 750.0f, 1.0f, 60000.0f),
      mLife3(this, makeFourCharId("p003"), "ライフ(3)", 250.0f, 1.0f, 60000.0f),
      mRegrow0(this, makeFourCharId("p004"), "再生時間(0) [分]", 1.0f, 0.0f, 150.0f),
      mRegrow1(this, makeFourCharId("p005"), "再生時間(1) [分]", 1.0f, 0.0f, 150.0f),
      mRegrow2(this, makeFourCharId("p006"), "再生時間(2) [分]", 1.0f, 0.0f, 150.0f),
      mRegrow3(this, makeFourCharId("p007"), "再生時間(3) [分]", 1.0f, 0.0f, 150.0f),
      mWorkRadius0(this, makeFourCharId("p008"), "仕事半径(0)", 35.0f, 0.0f, 150.0f),
      mWorkRadius1(this, makeFourCharId("p009"), "仕事半径(0)", 20.0f, 0.0f, 150.0f),
      mWorkRadius2(this, makeFourCharId("p010"), "仕事半径(0)", 10.0f, 0.0f, 150.0f) {}

// ---- States ----

void FSM::init(Item*) {
  create(kCount);
  registerState(new NormalState());
  registerState(new DownState());
  registerState(new UpState());
}

void NormalState::init(Item* rock, StateArg*) {
  rock->startStageAnimation();
  mFlagA = 0;
  mFlagB = 0;
}

// A worn rock grows back one stage at a time. Stage 0 returns early since it has nothing to
// regain, and hits do not reset the timer.
void NormalState::exec(Item* rock) {
  if (rock->mStage < 1 || rock->mStage > rock->mStageCount) return;
  rock->mRegrowTimer += frameTime();
  if (rock->mRegrowTimer >= rock->mRegrowTable[rock->mStage]) {
    // Life is refilled for the stage about to be reached, while mStage still holds the old one
    // until UpState sees its key event. With the defaults, stage 2 gets 1200 and then becomes
    // stage 1, which falls below 750.
    rock->mLife = rock->mLifeTable[rock->mStage - 1];
    transit(rock, FSM::kUp, nullptr);
  }
}

// Takes the hit plus whatever was stored while the rock was falling or growing. Life is not reset
// on a fall, so excess damage carries over: an 800 hit on a fresh rock leaves 700, and at stage 1
// the next hit, however small, drops it again because 700 is already under 750.
void NormalState::onDamage(Item* rock, float damage) {
  static constexpr int kHitAnims[3] = {6, 5, 4};
  if (rock->mStage >= 0 && rock->mStage < rock->mStageCount && rock->mAnimator.mMgr != nullptr) {
    rock->mAnimator.startAnim(kHitAnims[rock->mStage], rock);
  }
  rock->mLife -= damage + rock->mPendingDamage;
  rock->mPendingDamage = 0.0f;
  // The life table has an entry per stage: a flat rock has no next stage
  // to fall to, so its damage only lowers the life.
  if (rock->mStage < 0 || rock->mStage >= rock->mStageCount) return;
  // The comparison is strict: 1500 less 300 leaves exactly 1200 and the rock stays at stage 0.
  // DownState's animation then replaces the hit animation started above.
  if (rock->mLife < rock->mLifeTable[rock->mStage + 1]) transit(rock, FSM::kDown, nullptr);
}

// Returns the rock to its idle animation after a hit, and at stage 0 draws again between the two
// idle ones.
void NormalState::onKeyEvent(Item* rock, const SysShape::KeyEvent& event) {
  if (event.mType != 100) return;
  rock->dustAt(rock->mPosition);
  rock->startStageAnimation();
}

// Starts the collapse with mStage still naming the stage being lost; the number changes in
// onKeyEvent, so the tables here are indexed by the old stage.
void DownState::init(Item* rock, StateArg*) {
  rock->fadeStageEffects();
  static constexpr int kAnims[3] = {7, 8, 9};
  static constexpr float kDustDrop[3] = {0.0f, 10.0f, 25.0f};
  if (rock->mStage >= 0 && rock->mStage < rock->mStageCount) {
    if (rock->mAnimator.mMgr != nullptr) rock->mAnimator.startAnim(kAnims[rock->mStage], rock);
    rock->dustAt(rock->mPosition - Vector3f(0.0f, kDustDrop[rock->mStage], 0.0f));
  }
  if (rock->mSoundObj != nullptr) rock->startSound(Item::kDownSound);
}

// A hit during the collapse is stored, not applied. The next hit in NormalState adds it: 50 stored
// and then a hit of 20 takes 70 off the life.
void DownState::onDamage(Item* rock, float damage) { rock->mPendingDamage += damage; }

// Any key event ends the collapse, whatever its type. The stage must change before the calls
// below, since the effect and NormalState's animation are chosen from it.
void DownState::onKeyEvent(Item* rock, const SysShape::KeyEvent&) {
  rock->mRegrowTimer = 0.0f;
  rock->mStage += 1;
  if (rock->mStage >= rock->mStageCount) {
    // A flat rock stays at mStageCount and is marked not alive, yet it still enters NormalState,
    // whose exec counts towards its regrowth.
    rock->mStage = rock->mStageCount;
    rock->setAlive(false);
    rock->fadeStageEffects();
  }
  rock->updateFarmPower();
  rock->showStageEffect();
  transit(rock, FSM::kNormal, nullptr);
}

void UpState::init(Item* rock, StateArg*) {
  rock->fadeStageEffects();
  static constexpr int kAnims[4] = {-1, 12, 11, 10};
  if (rock->mStage >= 1 && rock->mStage <= 3 && rock->mAnimator.mMgr != nullptr) {
    rock->mAnimator.startAnim(kAnims[rock->mStage], rock);
  }
  // The flat pose sets the animation speed to 0, so it has to be restored here or the growing
  // animation would stand still.
  rock->mAnimSpeed = 30.0f;
  rock->mRegrowTimer = 0.0f;
  if (rock->mSoundObj != nullptr) rock->startSound(Item::kUpSound);
}

void UpState::onDamage(Item* rock, float damage) { rock->mPendingDamage += damage; }

void UpState::onKeyEvent(Item* rock, const SysShape::KeyEvent&) {
  if (rock->mStage > 0) rock->mStage -= 1;
  // Undoes the setAlive(false) of a flat rock; for a rock that was only partly worn it changes
  // nothing.
  rock->setAlive(true);
  rock->updateFarmPower();
  rock->showStageEffect();
  transit(rock, FSM::kNormal, nullptr);
}

// ---- The rock ----

Item::Item() {
  mObjectTypeID = kTypeID;
  mCollTree = new CollTree();
}

Item::~Item() {
  for (efx::TBase*& fx : mStageEffects) dropItemEffect(fx);
  delete mCollTree;
  mCollTree = nullptr;
  delete mModel;
  mModel = nullptr;
}

void Item::onInit(CreatureInitArg*) {
  mRegrowTimer = 0.0f;
  Mgr* m = managerOf(this);
  // onInit may run again on the same rock, so the old model is freed first, while effects that
  // already exist are kept.
  delete mModel;
  mModel = m != nullptr ? m->createModel() : nullptr;
  if (mStageEffects[0] == nullptr) mStageEffects[0] = makeItemEffect<efx::TKouhai1>(this);
  if (mStageEffects[1] == nullptr) mStageEffects[1] = makeItemEffect<efx::TKouhai2>(this);
  if (mStageEffects[2] == nullptr) mStageEffects[2] = makeItemEffect<efx::TKouhai3>(this);
  mAnimSpeed = 30.0f;
  if (m != nullptr) mAnimator.mMgr = m->mAnimMgr;
  if (mAnimator.mMgr != nullptr) mAnimator.startAnim(2, this);
  mStageCount = kStageCount;
  mPendingDamage = 0.0f;
  // The stage must be set before the machine starts, as NormalState::init reads it to choose the
  // animation.
  mStage = 0;
  RockParms::Parms defaults;
  // The fallback parameters live until the end of this function, long enough for the values to be
  // copied into the rock's own tables.
  const RockParms::Parms& p = m != nullptr && m->mParms != nullptr ? m->mParms->mRockParms : defaults;
  mLifeTable[0] = p.mLife0();
  mLifeTable[1] = p.mLife1();
  mLifeTable[2] = p.mLife2();
  mLifeTable[3] = p.mLife3();
  // Parameters are in minutes and the timer in seconds: the default 1.0 becomes 60.
  mRegrowTable[0] = p.mRegrow0() * 60.0f;
  mRegrowTable[1] = p.mRegrow1() * 60.0f;
  mRegrowTable[2] = p.mRegrow2() * 60.0f;
  mRegrowTable[3] = p.mRegrow3() * 60.0f;
  mLife = mLifeTable[0];
  mInitialLife = mLifeTable[0];
  mWorkRadius[0] = p.mWorkRadius0();
  mWorkRadius[1] = p.mWorkRadius1();
  mWorkRadius[2] = p.mWorkRadius2();
  // The machine starts once the tables are there: its first state picks
  // the stage animation.
  machine()->start(this, FSM::kNormal, nullptr);
  setAlive(true);
  if (mCollTree != nullptr) {
    Sys::Sphere sphere;
    sphere.mPosition = mPosition;
    sphere.mRadius = getWorkRadius();
    mCollTree->createSingleSphere(mModel, 0, sphere, nullptr);
  }
  mDamageCooldown = 0;
}

void Item::onKill(CreatureKillArg*) {
  if (Mgr* m = managerOf(this)) m->kill(this);
}

// doLoad must read these three in the same order and types. Damage still pending is not saved.
void Item::doSave(Stream& stream) {
  stream.writeInt(mStage);
  stream.writeFloat(mRegrowTimer);
  stream.writeFloat(mLife);
}

void Item::doLoad(Stream& stream) {
  mStage = stream.readInt();
  mRegrowTimer = stream.readFloat();
  mLife = stream.readFloat();
  // A stage out of range from a save stays within the tables.
  if (mStage < 0) mStage = 0;
  updateFarmPower();
  startStageAnimation();
  // Effects are killed outright, not faded, so none from the stage before the load lingers beside
  // the one shown below.
  killStageEffects();
  if (mStage >= mStageCount) {
    mStage = mStageCount;
    setAlive(false);
  }
  showStageEffect();
}

void Item::attachFarm() {
  // With no farm manager the pointer stays null, and onItemSetPosition tries again the next time
  // the rock is placed.
  mFarmObstacle = Farm::farmMgr != nullptr ? Farm::farmMgr->addObstacle(this, kFarmRadius, 1.0f) : nullptr;
}

void Item::setBreakStage(int stage, int stageCount) {
  if (mFarmObstacle == nullptr || stageCount <= 0) return;
  // The ratio falls from 1 for a whole rock to 0 for a flat one; stage 1 of 3 gives about 0.67.
  // The casts prevent an integer division, which would give 0 for every partial stage.
  mFarmObstacle->setRatio(1.0f - static_cast<float>(stage) / static_cast<float>(stageCount));
}

void Item::startStageAnimation() {
  switch (mStage) {
    case 0: {
      // Roughly four draws in five pick animation 2, the rest 3.
      const int anim = draw() > 0.2f ? 2 : 3;
      if (mAnimator.mMgr != nullptr) mAnimator.startAnim(anim, this);
      break;
    }
    case 1:
      if (mAnimator.mMgr != nullptr) mAnimator.startAnim(1, this);
      break;
    case 2:
      if (mAnimator.mMgr != nullptr) mAnimator.startAnim(0, this);
      break;
    default:
      if (mAnimator.mMgr != nullptr) {
        // The flat pose is the last frame of animation 9, the one DownState plays for the fall
        // from stage 2, held still by the zero speed below.
        mAnimator.startAnim(9, nullptr);
        mAnimator.setLastFrame();
      }
      mAnimSpeed = 0.0f;
      break;
  }
}

// A flat rock has no effect. doAI passes false for record, so its repeated calls do not reach
// recordItemEffect.
void Item::showStageEffect(bool record) {
  if (mStage < 0 || mStage >= mStageCount) return;
  // The effects are stored in reverse of the stages: stage 0 uses the third slot, stage 2 the
  // first.
  const int index = 2 - mStage;
  if (mStageEffects[index] == nullptr) return;
  efx::Arg arg(mPosition);
  mStageEffects[index]->create(&arg);
  if (record) recordItemEffect(kStageEffectNames[index]);
}

void Item::fadeStageEffects() {
  for (efx::TBase* fx : mStageEffects) {
    if (fx != nullptr) fx->fade();
  }
}

void Item::killStageEffects() {
  for (efx::TBase* fx : mStageEffects) {
    if (fx != nullptr) fx->forceKill();
  }
}

void Item::dustAt(const Vector3f& point) {
  efx::TKouhaiFuku fx;
  efx::Arg arg(point);
  fx.create(&arg);
  recordItemEffect("TKouhaiFuku");
  if (mSoundObj != nullptr) startSound(kDustSound);
}

// Limits how often hits raise this effect: after one, further hits add none until doAI has counted
// the cooldown down to 0.
void Item::damageEffect() {
  if (mDamageCooldown != 0) return;
  static constexpr std::uint32_t kSizes[4] = {2, 1, 0, 0};
  efx::TKouhaiDamage fx;
  efx::ArgKouhai arg(mPosition, kSizes[mStage >= 0 && mStage <= 3 ? mStage : 3]);
  fx.create(&arg);
  recordItemEffect("TKouhaiDamage");
  // With a draw below 1, the product truncates to 0 through 4, giving a cooldown of 6 to 10 doAI
  // calls.
  mDamageCooldown = static_cast<std::uint8_t>(static_cast<int>(draw() * 5.0f) + 6);
}

void Item::doAI() {
  FSMItem::doAI();
  if (mCollTree != nullptr && mCollTree->mPart != nullptr) {
    // The radius is read again on each call, so the collision part follows getWorkRadius and does
    // not keep the value from onInit.
    mCollTree->mPart->mRadius = getWorkRadius();
    mCollTree->update();
  }
  // Seen, the stage's effect shows (again, after a fade); unseen, all fade.
  if ((mLod & 0x04) != 0) {
    showStageEffect(false);
  } else {
    fadeStageEffects();
  }
  if (mDamageCooldown != 0) --mDamageCooldown;
}

// Damage goes to the current state, which applies or stores it. A fall begun here has not changed
// mStage yet, so damageEffect still uses the size of the stage that was hit.
bool Item::interactAttack(InteractAttack& attack) {
  if (mCurrentState == nullptr) return true;
  mCurrentState->onDamage(this, attack.mDamage);
  damageEffect();
  return true;
}

bool Item::getVectorField(const Sys::Sphere& sphere, Vector3f& out) {
  return RoundWork::vectorField(mPosition, getWorkRadius(), sphere, out);
}

float Item::getWorkDistance(const Sys::Sphere& sphere) { return RoundWork::workDistance(mPosition, getWorkRadius(), sphere); }

void Item::updateBoundSphere() { mBoundingRadius = getWorkRadius(); }

// The farm obstacle is added once; later moves keep it and refresh the bound and the effect at the
// new position.
void Item::onItemSetPosition() {
  if (mFarmObstacle == nullptr) attachFarm();
  updateBoundSphere();
  showStageEffect();
}

// ---- The manager ----

Mgr::Mgr() : NodeItemMgr<Item>(makeFourCharId("rock"), "荒廃オブジェクト") {
  mNode.setName("荒廃オブジェクト");
  mParms = new RockParms();
  // The file is read over the defaults set by the constructor. Rocks copy these values in onInit,
  // so a later change reaches a rock when it is next initialised.
  if (mParms != nullptr) ItemFiles::readParms(kParmsPath, mParms->mRockParms);
}

Mgr::~Mgr() {
  delete mParms;
}

void Mgr::onLoadResources() {
  // This must come first, because loading the animations below needs mArchive and mModelData.
  loadModelArchive("/user/Arvell/objects/ojamarock/arc.szs", "rock.bmd", 0x20020000);
  // The text archive is mounted just long enough to build the animation manager. If it cannot be
  // mounted, mAnimMgr is left as it was, and rocks with a null one skip their animations.
  QKRArchive* texts = ItemFiles::mount("/user/Arvell/objects/ojamarock/texts.szs");
  if (texts != nullptr) {
    mAnimMgr = ItemFiles::loadAnimMgr(texts, "animmgr.txt", mArchive, mModelData);
    texts->dismount();
  }
}

BaseItem* Mgr::generatorBirth(const Vector3f& position, const Vector3f&, GenItemParm*) {
  return ItemFiles::birthPlaced(*this, position);
}

}  // namespace ItemRock
}  // namespace Game
