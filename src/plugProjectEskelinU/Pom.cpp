// The Pom flowers' object, parameters and manager: their kinds and
// colours, swallowing, shooting sprouts, the RandPom's colour cycle and
// the birth rules of the story's caves.
#include "Game/Pom.h"

#include "Game/BaseGameSection.h"
#include "Game/BirthMgr.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyMaterial.h"
#include "Game/EnemyMgr.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/ItemTuffhead.h"
#include "Game/PlayData.h"
#include "Game/SeaMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "efx/efxEnemyFamily.h"
#include "efx/efxEnemyGeneral.h"
#include "efx/efxOnyon.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::Pom {

namespace {

// Implements flowers that swallow tuffs and give back sprouts in the flower's current colour.
// onInit sets colour, capacity and multiplier from mTypeId, which the manager's doAlloc has
// already written. pressCallback then fills the mouth and counts in mSwallowCount, and shoot kills
// the swallowed tuffs and throws out sprouts, moving the birth counts from the old colours to the
// new one. The states decide when the mouth accepts tuffs and when shoot runs. In story caves the
// manager may refuse to give birth to a flower, depending on the colours met, the cave and the
// floor.
constexpr const char* kFile = "plugProjectEskelinU/Pom";
constexpr const char* kPetals = "hanabira1_v";
constexpr std::uint32_t kPetalDiffFlags = 0x1000000u;
// Red, green and blue for each colour index from 0 to 4.
constexpr std::int16_t kColours[5][3] = {{50, 50, 255}, {255, 20, 20}, {255, 255, 20}, {28, 0, 52}, {200, 255, 220}};

}  // namespace

// The numbers after each label are the default, the lowest and the highest value. By default a
// RandPom takes one tuff and returns five sprouts, while the other kinds take five and return one
// for each.
Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mCapacity(this, makeFourCharId("ip01"), "吸い込みタフ数(pom)", 5, 1, 50),
      mRandCapacity(this, makeFourCharId("ip11"), "吸い込みタフ数(pop)", 1, 1, 50),
      mRandMultiplier(this, makeFourCharId("ip13"), "吐き出し倍数(pop)", 5, 1, 50),
      mOpenTime(this, makeFourCharId("fp01"), "開花時間", 30.0f, 0.0f, 60.0f),
      mColourTime(this, makeFourCharId("fp02"), "色換え時間", 1.25f, 0.0f, 60.0f),
      mBlackWhiteRate(this, makeFourCharId("fp03"), "白黒出現率", 0.15f, 0.0f, 1.0f) {}

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  // The states are registered before onInit starts the machine. Until then mCurrentState is null
  // and doUpdate skips exec.
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

// The index must lie between 0 and 4, as it is not checked. The fourth component is left alone;
// onInit sets it once for the kind.
void Obj::setColour(int colourIndex) {
  mColourIndex = colourIndex;
  mPetalColour[0] = kColours[colourIndex][0];
  mPetalColour[1] = kColours[colourIndex][1];
  mPetalColour[2] = kColours[colourIndex][2];
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~(EnemyFlagA::kInvincible | EnemyFlagA::kDamageAnim);
  // A flower that drops in keeps its mass and can be hurt until it lands; any other is fixed and
  // invincible from the start.
  if (isBirthTypeDrop()) {
    mFlagsA |= EnemyFlagA::kDamageAnim;
    restoreMass();
  } else {
    mFlagsA |= EnemyFlagA::kInvincible;
    setZeroMass();
  }
  mFlagsA &= ~(EnemyFlagA::kCarcass | EnemyFlagA::kDeathEffect | EnemyFlagA::kLifeGauge | EnemyFlagA::kPlatforms |
               EnemyFlagA::kNoStone);
  mFlagsA |= EnemyFlagA::kNoStone;
  setBattleSoundOff();
  if (shadowMgr != nullptr) shadowMgr->delShadow(this);
  const Parms::ProperParms& p = proper();
  // A RandPom starts as colour 1 and cycles from there. The others take the colour that matches
  // their place among the kinds and keep it.
  if (mTypeId == kRandPom) {
    setColour(1);
    mCapacity = p.mRandCapacity();
    mShotMultiplier = p.mRandMultiplier();
    mPetalColour[3] = 255;
  } else {
    setColour(mTypeId - kFirstKind);
    mCapacity = p.mCapacity();
    mShotMultiplier = 1;
    mPetalColour[3] = 0;
  }
  mMouthOpen = false;
  mCanSwallow = false;
  mSwallowCount = 0;
  mOpenTimer = 0.0f;
  mColourTimer = 0.0f;
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, nullptr);
}

void Obj::collisionCallback(CollEvent& event) {
  Creature* other = event.mCollidingCreature;
  // Other colliders are not recorded, so they cannot count as a bump in the open and swing states.
  if (other != nullptr && (other->isTuff() || other->isNavi() || other->isTeki())) setCollEvent(event);
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mPosition = mPosition + Vector3f(0.0f, 2.0f, 0.0f);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 0.1f;
  param.mRadius = 0.1f;
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  mMouthSlots.update();
  // Concerns flowers still falling. On the floor the mass is zeroed as long as kStatic is unset;
  // once it is set, kDamageAnim is cleared and the flower becomes invincible like one placed
  // directly.
  if (!isEvent(EnemyFlagA::kDamageAnim) || !onFloor()) return;
  if (!isEvent(EnemyFlagA::kStatic)) {
    setZeroMass();
    return;
  }
  mFlagsA &= ~(EnemyFlagA::kInvincible | EnemyFlagA::kDamageAnim);
  mFlagsA |= EnemyFlagA::kInvincible;
}

void Obj::changeMaterial() {
  Q3DModel* model = mModel != nullptr ? mModel->mModel : nullptr;
  if (model == nullptr) return;
  // The material belongs to the manager's model data, which createModel gives to each model. This
  // flower's colour must therefore be written just before its own material calculation below.
  Q3DMaterial* petals = findEnemyMaterial(mMgr != nullptr ? mMgr->getModelData() : nullptr, kPetals);
  if (petals != nullptr && petals->mTevBlock != nullptr) {
    petals->mTevBlock->setTevColor(0, Q3DColorS10{mPetalColour[0], mPetalColour[1], mPetalColour[2], mPetalColour[3]});
  }
  model->calcMaterial();
  model->diffMaterials();
}

void Obj::initMouthSlots() {
  // One slot serves all swallowed tuffs; pressCallback always uses slot 0.
  mMouthSlots.alloc(1);
  if (mModel == nullptr || mModel->getJoint("jnt_center") == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mMouthSlots.setup(0, mModel, "jnt_center");
}

bool Obj::pressCallback(Creature* source, float, CollPart* part) {
  // The bloom's part of the collision file is named "slot", as the mouth
  // slots are: a tuff landing on it drops into the mouth.
  if (source == nullptr || !source->isTuff() || part == nullptr) return false;
  if (!part->isMouth() && !part->mPartId.match(makeFourCharId("slot"))) return false;
  // StateOpen allows swallowing at its opening key and shut forbids it again. A full flower
  // refuses even while the mouth is open.
  if (!mCanSwallow || mSwallowCount >= mCapacity) return false;
  InteractSwallow swallow(this, 1.0f, mMouthSlots.getSlot(0));
  // Only a tuff that accepts the interaction uses up capacity.
  if (source->stimulate(swallow)) ++mSwallowCount;
  // Each landing restarts the open time, so tuffs arriving in a row keep the flower from closing
  // until it is full.
  mOpenTimer = 0.0f;
  dropInEffect();
  return true;
}

void Obj::dropInEffect() {
  // In water the splash is placed on the surface, not at the flower's own height.
  if (mWaterBox != nullptr) {
    efx::ArgScale arg(Vector3f(mPosition.x, mWaterBox->getSeaLevel(), mPosition.z), 0.7f);
    efx::TEnemyDownWat().create(&arg);
    return;
  }
  efx::Arg arg(mPosition - Vector3f(0.0f, 5.0f, 0.0f));
  efx::TEnemyDownSmoke(0.7f).create(&arg);
}

// Steps a RandPom through colours 0 to 2, skipping those not yet met. From colour 1 it tries 2 and
// then 0. If neither has been met, colour and timer stay as they are and the next call tries
// again.
void Obj::cycleColour() {
  if (mTypeId != kRandPom) return;
  if (mColourTimer <= proper().mColourTime()) {
    mColourTimer += frameTime();
    return;
  }
  for (int step = 1; step <= 2; ++step) {
    int c = mColourIndex + step;
    if (c > 2) c -= 3;
    if (playData != nullptr && playData->isTuffColorMet(c)) {
      setColour(c);
      mColourTimer = 0.0f;
      return;
    }
  }
}

void Obj::shoot() {
  Stickers stickers(this);
  // Fixed before the loop below kills the swallowed tuffs. One sticker with a multiplier of 5
  // gives 5 sprouts.
  const int n = mShotMultiplier * stickers.mCount;
  const Vector3f origin = mPosition + Vector3f(0.0f, 50.0f, 0.0f);
  for (void* at = stickers.getStart(); at != stickers.getEnd(); at = stickers.getNext(at)) {
    Creature* creature = stickers.get(at);
    if (creature == nullptr || !creature->isTuff() || !creature->isStickToMouth()) continue;
    const int colour = static_cast<Tuff*>(creature)->mColourKind;
    if (colour <= 4) {
      BirthMgr::dec(colour);
      // A tuff of the flower's own colour gives its place back. With a capacity of 5, three
      // swallowed tuffs of which one matches leave a count of 2. A RandPom gives nothing back, so
      // its uses run out whatever the colour.
      if (mTypeId != kRandPom && colour == mColourIndex) --mSwallowCount;
    }
    CreatureKillArg killArg(1);
    InteractKill kill(this, &killArg);
    creature->stimulate(kill);
  }
  for (int i = 0; i < n; ++i) {
    ItemTuffhead::Item* sprout = ItemTuffhead::mgr != nullptr ? ItemTuffhead::mgr->birth() : nullptr;
    // A failed birth skips that sprout and its count, so the birth counts include only sprouts
    // that exist.
    if (sprout == nullptr) continue;
    // Turns the random number into an angle around the flower: 8192 gives a quarter turn, so the
    // sprout flies off along z at 110 while rising at 750.
    const float a = static_cast<float>(qstl::rng::rand()) / 32768.0f * (2.0f * 3.1415927f);
    ItemTuffhead::InitArg arg;
    arg.mColour = mColourIndex;
    arg.mVelocity = Vector3f(cosByTable(a) * 110.0f, 750.0f, sinByTable(a) * 110.0f);
    arg.mStartSprouted = 0;
    arg.mHead = ItemTuffhead::kLeaf;
    arg.mExitTimer = -1.0f;
    sprout->init(&arg);
    sprout->setPosition(origin, false);
    BirthMgr::inc(mColourIndex);
    ++mSprouts;
  }
  efx::TOnyonLay lay;
  efx::Arg at(mPosition - Vector3f(0.0f, 60.0f, 0.0f));
  lay.create(&at);
  addTekiStat(false);
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) {
  setName("ポンガシ草マネージャ");
}

void Mgr::doAlloc(int count) {
  // At least one object is made even for a count of zero or less; the loop below then assigns no
  // type.
  const int n = count > 0 ? count : 1;
  mObjects = new Obj[n];
  int at = 0;
  for (int kind = 0; kind < kKindCount; ++kind) {
    const int type = kFirstKind + kind;
    const int planned = generalEnemyMgr != nullptr ? generalEnemyMgr->getEnemyNum(type, false) : 0;
    // Types are laid out in runs: two planned of the first kind and one of the second give objects
    // 0 and 1 the first type and object 2 the next. The test against count keeps a larger plan
    // from writing past the array.
    for (int i = 0; i < planned && at < count; ++i) mObjects[at++].mTypeId = type;
  }
}

SysShape::Model* Mgr::createModel() {
  if (mModelData == nullptr) return nullptr;
  auto* model = new SysShape::Model(mModelData, 0x80000, mModelType);
  // The wrapper is returned even without an inner model; changeMaterial tests for that case.
  if (model->mModel == nullptr) return model;
  Q3DModel& kit = *model->mModel;
  allocEnemyDiffDisplayLists(&kit, kPetals, kPetalDiffFlags);
  for (int r = 0; r < 3; ++r) {
    // Sets the base matrix to identity, with no translation, before calc uses it.
    for (int c = 0; c < 4; ++c) kit.mBaseMtx[r][c] = r == c ? 1.0f : 0.0f;
  }
  kit.calc();
  kit.makeMaterialDisplayLists();
  kit.lockMaterialPackets();
  return model;
}

namespace {

bool colourMet(int colour) { return playData != nullptr && playData->isTuffColorMet(colour); }

// Fewer than 20 tuffs of the colour: the nests' count added to all the
// colour's tuffs (the nests' among them), so the nests weigh twice.
bool fewOfColour(int colour) {
  // With 7 in the nests and 12 in all the sum is 19 and the colour is rare; with 8 and 12 it is 20
  // and no longer so.
  const int nests = playData != nullptr ? playData->mContainer.getColorSum(colour) : 0;
  return nests + GameStat::getAllTuffs(colour) < 20;
}

// The black and white kinds' floor rule: born freely from the third floor
// of a cave other than `firstCave`, else only while the colour is rare.
bool floorRule(BaseGameSection* section, std::uint32_t firstCave, int colour) {
  // Floors count from zero, so 2 is the third. In firstCave itself the rarity test applies on
  // every floor.
  if (section->getCurrFloor() >= 2 && section->getCaveID() != firstCave) return true;
  return fewOfColour(colour);
}

}  // namespace

EnemyBase* Mgr::birth(EnemyBirthArg& arg) {
  // The rules below hold only in story mode inside a cave; elsewhere each request goes straight to
  // the base manager.
  if (gameSystem == nullptr || gameSystem->mIsInCave == 0 || gameSystem->mMode != kModeStory) {
    return EnemyMgrBase::birth(arg);
  }
  BaseGameSection* section = gameSystem->mSection;
  bool allowed = true;
  switch (arg.mTypeID) {
    case 3:
      allowed = colourMet(0);
      break;
    case 5:
      allowed = colourMet(2);
      break;
    case 6:
      allowed = section == nullptr || floorRule(section, makeFourCharId("t_01"), 3);
      break;
    case 7:
      if (section == nullptr) break;
      // Before colour 4 has been met, this kind appears only in cave f_02, on any floor.
      // Afterwards the floor rule takes over, and in f_02 the colour must then be rare.
      if (colourMet(4)) {
        allowed = floorRule(section, makeFourCharId("f_02"), 4);
      } else {
        allowed = section->getCaveID() == makeFourCharId("f_02");
      }
      break;
    default:
      break;
  }
  // A refused birth returns null, so callers must be ready for no flower.
  return allowed ? EnemyMgrBase::birth(arg) : nullptr;
}

}  // namespace Game::Pom
