// The buried-treasure mound: digging by quarters, the first-dig cut
// scene, the dug-out jump and the manager.
#include "Game/ItemTreasure.h"

#include <cmath>

#include "Game/CollPart.h"
#include "Game/CutSceneRequest.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/TexCaster.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/VsGameSection.h"
#include "efx/efxTuff.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysPanic.h"

namespace Game {
namespace ItemTreasure {

// Runs a mound that holds a buried pellet and lets blows dig it free. An attack passes through the
// current state's onDamage to dig, which lowers mDepth until digOut releases the pellet, throws it
// upward and retires the mound. Meanwhile doAI lifts the captured pellet to match mDepth and
// resizes the mound. The mound needs its position before setPellet, because the hold matrix is
// built from mPosition at that moment and is not rebuilt when the mound moves.
Mgr* mgr = nullptr;

namespace {

constexpr const char* kParmsPath = "user/Tresh/item/treasureParms.txt";
// The play data's demo flag of the first dig of a fully buried treasure.
constexpr int kFirstDigDemo = 45;

Mgr* managerOf(Item* item) { return static_cast<Mgr*>(static_cast<NodeItemMgr<Item>*>(item->mMgr)); }

bool inMode(std::uint32_t mode) { return gameSystem != nullptr && gameSystem->mMode == mode; }

float draw01() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

}  // namespace

TreasureParms::Parms::Parms()
    : Parameters("Plant::Parms"),
      mLife0(this, makeFourCharId("p000"), "ライフ(0)", 250.0f, 1.0f, 60000.0f),
      mLife1(this, makeFourCharId("p001"), "ライフ(1)", 750.0f, 1.0f, 60000.0f),
      mLife2(this, makeFourCharId("p002"), "ライフ(2)", 1200.0f, 1.0f, 60000.0f),
      mLife3(this, makeFourCharId("p003"), "ライフ(3)", 1500.0f, 1.0f, 60000.0f) {}

// ---- States ----

void FSM::init(Item*) {
  create(kCount);
  registerState(new NormalState());
}

void NormalState::init(Item* item, StateArg*) { item->mAnimSpeed = 0.0f; }

void NormalState::onDamage(Item* item, float damage) { item->dig(damage); }

// ---- The mound ----

Item::Item() {
  mObjectTypeID = kTypeID;
  mMass = 0.0f;
  mPellet = nullptr;
  // The mound has no model: its one collision sphere sits at its position
  // and grows and shrinks with the mound radius.
  mCollTree = new CollTree();
  Sys::Sphere sphere;
  sphere.mRadius = kNoPelletRadius;
  mCollTree->createSingleSphere(nullptr, 0, sphere, nullptr);
}

Item::~Item() {
  delete mCollTree;
  mCollTree = nullptr;
}

void Item::onInit(CreatureInitArg*) {
  machine()->start(this, FSM::kNormal, nullptr);
  setAlive(true);
  mPellet = nullptr;
  mDepth = 0.0f;
  mDigLife = 0.0f;
  mPendingDamage = 0.0f;
  updateBoundSphere();
}

float Item::getDepthMax() { return mPellet != nullptr ? mPellet->getBuryDepthMax() : 0.0f; }

// The curve is read at the share already dug: with a maximum of 40 and a depth of 10, t is 0.75.
// The clamp covers a depth beyond the maximum, and a pellet without a maximum counts as fully dug.
float Item::getMoundRadius() {
  if (mPellet == nullptr) return kNoPelletRadius;
  const float max = getDepthMax();
  float t = max > 0.0f ? 1.0f - mDepth / max : 1.0f;
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  return mPellet->getBuryDepthCurve(t);
}

// Gives the damage that a quarter of the maximum depth costs at this depth. With a maximum of 40
// and the default values, depth 30 is a ratio of exactly 0.75 and still costs 250, depth 29 costs
// 750 and depth 5 costs 1500. A maximum of zero gives ratio 0 and so mLife3.
float Item::lifeFor(float depth) {
  Mgr* m = managerOf(this);
  const TreasureParms::Parms defaults;
  const TreasureParms::Parms& p = m != nullptr && m->mParms != nullptr ? m->mParms->mTreasureParms : defaults;
  const float max = getDepthMax();
  const float r = max > 0.0f ? depth / max : 0.0f;
  if (r < 0.25f) return p.mLife3.mValue;
  if (r < 0.5f) return p.mLife2.mValue;
  if (r < 0.75f) return p.mLife1.mValue;
  return p.mLife0.mValue;
}

// Digging carries on from the pellet's own depth, except for the yellow marble in versus mode,
// whose depth is fixed. The capture is given the address of mHoldMatrix, so the mound has to
// outlive it; digOut ends it.
void Item::setPellet(Pellet* pellet) {
  mHoldMatrix.makeT(mPosition);
  mPellet = pellet;
  if (pellet == nullptr) return;
  pellet->startCapture(&mHoldMatrix);
  mDepth = pellet->getBuryDepth();
  if (inMode(kModeVersus) && pellet->mVsKind == Pellet::kVsYellowMarble) mDepth = kVsYellowDepth;
  pellet->mBuryDepthNow = mDepth;
  mDigLife = lifeFor(mDepth);
}

bool Item::isShallow() {
  if (mPellet == nullptr) return false;
  const float max = getDepthMax();
  return max <= 0.0f || mDepth / max <= kShallowRatio;
}

// While the mound is deep, it collides with white plant creatures alone; once isShallow holds,
// nothing is ignored. An empty mound does not count as shallow.
bool Item::ignoresCollisionWith(Creature* other) {
  if (isShallow()) return false;
  return other == nullptr || !other->isTuff() || static_cast<Tuff*>(other)->mColourKind != Tuff::kWhite;
}

void Item::dig(float damage) {
  // A generator's mound holds nothing: there is nothing to dig.
  if (mPellet == nullptr || !isAlive()) return;
  const float max = getDepthMax();
  PelletConfig* config = mPellet->getConfig();
  // Compares the configured depths, not mDepth, so a pellet set to full depth still qualifies
  // after some digging.
  const bool fullyBuried = config != nullptr && config->mParms.mDepth() == config->mParms.mDepthMax();
  if (gameSystem != nullptr && gameSystem->isFlag(GameSystem::kPlayActive) && inMode(kModeStory) &&
      playData != nullptr && !playData->isDemoFlag(kFirstDigDemo) && fullyBuried) {
    // The flag is set before the scene is requested, so the blows that follow do not ask for it
    // again.
    playData->setDemoFlag(kFirstDigDemo);
    if (tuffMgr != nullptr) {
      tuffMgr->forEachObject([](Tuff* tuff) {
        if (tuff->isAlive() && tuff->mColourKind == Tuff::kWhite) tuff->movie_begin(false);
      });
    }
    mPellet->movie_begin(false);
    requestCutScene("x14_white_dig", mPellet->getPosition(), mPellet->getFaceDir(), mPellet, nullptr);
  }
  mDigLife -= mPendingDamage + damage;
  mPendingDamage = 0.0f;
  // A blow is charged at the rate of the quarter it starts in, even if it crosses into the next.
  // With a maximum of 40, a depth of 40 and the default 250, a damage of 25 lowers the mound by 25
  // / 250 * 40 * 0.25 = 1.
  mDepth -= damage / lifeFor(mDepth) * max * 0.25f;
  if (mDigLife <= 0.0f) {
    if (mSoundObj != nullptr) startSound(kDigSound);
    // Refilled after the depth has dropped, so the next count uses the life of the quarter now
    // reached.
    mDigLife = lifeFor(mDepth);
  }
  if (mDepth <= 0.0f) {
    mDepth = 0.0f;
    digOut();
  }
}

void Item::digOut() {
  if (mPellet == nullptr) return;
  Pellet* pellet = mPellet;
  pellet->mBuryDepthNow = 0.0f;
  pellet->endCapture();
  if (pellet->mTextureCaster != nullptr) pellet->mTextureCaster->fadeIn(0.5f);
  efx::TOtakaraAp appear;
  efx::ArgScale arg(mPosition, pellet->getConfigPRadius());
  appear.create(&arg);
  recordItemEffect("TOtakaraAp");
  if (mSoundObj != nullptr) startSound(kDugOutSound);
  const float r1 = draw01();
  const float r2 = draw01();
  pellet->setVelocity(Vector3f((r1 - 0.5f) * 10.0f, 150.0f, (r2 - 0.5f) * 10.0f));
  if (inMode(kModeVersus)) {
    // A draw of 0.7 gives 2.1, cut to 2, and the added 1 makes 3.
    const int count = static_cast<int>(draw01() * 3.0f) + 1;
    if (gameSystem->mSection != nullptr) {
      GameMessageVsBirthTekiTreasure message(mPosition, count);
      gameSystem->mSection->sendMessage(&message);
    }
  }
  finishWork();
  setAlive(false);
  mPellet = nullptr;
}

void Item::doAI() {
  FSMItem::doAI();
  mBoundingRadius = getMoundRadius();
  if (mPellet != nullptr) {
    const float max = getDepthMax();
    Matrix34 local = mPellet->mBaseTrMatrix;
    local.mMatrix[0][3] = 0.0f;
    // With a maximum of 40 the pellet goes from -20 at depth 40 to +20 at depth 0, one unit up for
    // each unit dug.
    local.mMatrix[1][3] = max * 0.5f - mDepth;
    local.mMatrix[2][3] = 0.0f;
    mPellet->updateCapture(local);
    // Fully buried: hidden until the first dig lowers it.
    if (mDepth >= max) mPellet->mLod &= static_cast<std::uint8_t>(~(0x04 | 0x10 | 0x20));
    mPellet->mBuryDepthNow = mDepth;
  }
  if (isAlive()) updateWork();
}

bool Item::interactAttack(InteractAttack& attack) {
  if (mCurrentState != nullptr) {
    mCurrentState->onDamage(this, attack.mDamage);
    hitWork();
  }
  return true;
}

// The pull has length 1 and points at the mound. It stops 5 units outside the rim, which also
// keeps the division away from a zero distance.
bool Item::getVectorField(const Sys::Sphere& sphere, Vector3f& out) {
  const Vector3f d = mPosition - sphere.mPosition;
  const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (distance > getMoundRadius() + 5.0f) {
    out = d * (1.0f / distance);
  } else {
    out = Vector3f(0.0f, 0.0f, 0.0f);
  }
  return true;
}

float Item::getWorkDistance(const Sys::Sphere& sphere) { return RoundWork::workDistance(mPosition, getMoundRadius(), sphere); }

void Item::updateBoundSphere() {
  mBoundingRadius = getMoundRadius();
  if (mCollTree == nullptr || mCollTree->mPart == nullptr) return;
  mCollTree->mPart->mCentre = mPosition;
  mCollTree->mPart->mRadius = mBoundingRadius;
}

void Item::onItemSetPosition() {
  updateBoundSphere();
  makeTrMatrix();
}

// ---- The manager ----

Mgr::Mgr() : NodeItemMgr<Item>(makeFourCharId("trsr"), "Treasure") {
  mNode.setName("Treasure");
  mParms = new TreasureParms();
  if (mParms != nullptr) ItemFiles::readParms(kParmsPath, mParms->mTreasureParms);
}

Mgr::~Mgr() { delete mParms; }

// The mound is born empty and ignores digging until setPellet gives it a pellet.
BaseItem* Mgr::generatorBirth(const Vector3f& position, const Vector3f&, GenItemParm*) {
  Item* item = birth();
  if (item == nullptr) return nullptr;
  item->init(nullptr);
  item->setPosition(position, false);
  return item;
}

}  // namespace ItemTreasure
}  // namespace Game
