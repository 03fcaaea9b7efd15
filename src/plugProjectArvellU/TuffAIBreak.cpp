// Breaking rocks and gates: the tuff follows the item's vector field and,
// from its first contact on, strikes it with the stick attack until the
// item is broken. The strike's motion and hit effect follow the item.
#include "Game/BaseItem.h"
#include "Game/GameStat.h"
#include "Game/Navi.h"
#include "Game/PlatMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffState.h"
#include "TSM/Tuff.h"

namespace TuffAI {

namespace {

constexpr int kTypeBigFountain = 1036;
constexpr int kTypeRock = 1033;
constexpr int kTypeTreasure = 1038;
constexpr int kTypeBarrel = 1040;
constexpr int kDigMotion = 58;
constexpr int kSteepMotion = 25;
constexpr int kDigSound = 10319;

}  // namespace

// Bucket and colour are stored so that lower takes back exactly what was added, even if the tuff
// has changed captain or colour since. A second raise without a lower between would overwrite that
// record.
void WorkerCount::raise(Game::Tuff* tuff) {
  mBucket = Game::GameStat::captainBucket(tuff->mNavi != nullptr ? tuff->mNavi->mNaviIndex : -1);
  mColour = tuff->mColourKind;
  Game::GameStat::workTuffs[mBucket].incColor(mColour);
}

void WorkerCount::lower(Game::Tuff*) {
  // A negative bucket means nothing is counted, so a repeated lower does nothing.
  if (mBucket < 0) return;
  Game::GameStat::workTuffs[mBucket].decColor(mColour);
  mBucket = -1;
}

// ---- Rocks and the like ----

ActBreakRock::ActBreakRock(Game::Tuff* tuff)
    : Action(tuff, "BreakRock"), mStickAttack(new ActStickAttack(tuff)), mFollow(new ActFollowVectorField(tuff)) {}

ActBreakRock::~ActBreakRock() {
  delete mStickAttack;
  delete mFollow;
}

void ActBreakRock::init(ActionArg* arg) {
  auto* rock = static_cast<ActBreakRockArg*>(checkArg(arg, ArgKind::BreakRock, "ActBreakRockArg", "aiBreakRock", 90));
  if (rock == nullptr) return;
  // Counted only once the argument has been accepted; cleanup takes the count back.
  mWorker.raise(mTuff);
  mItem = rock->mItem;
  FollowVectorFieldActionArg follow(mItem);
  mFollow->init(&follow);
  mPhase = kFollow;
}

// Picks motion and effect kind by item type and starts a fresh stick attack. It runs at the first
// contact and again whenever an attack has ended. Types not listed keep motion -1 and kind 0.
void ActBreakRock::strike() {
  int motion = -1;
  std::uint8_t kind = 0;
  switch (mItem->mObjectTypeID) {
    case kTypeRock:
      kind = 7;
      break;
    case kTypeBigFountain:
    case kTypeBarrel:
      kind = 5;
      break;
    case kTypeTreasure:
      motion = kDigMotion;
      kind = 6;
      break;
    default:
      break;
  }
  StickAttackActionArg arg(mTuff->getAttackDamage(), mItem, motion, kind);
  mStickAttack->init(&arg);
  mPhase = kStrike;
}

int ActBreakRock::exec() {
  // A missing or dead item is the only end this exec reports; the sub-actions' failures do not
  // stop the work.
  if (mItem == nullptr || !mItem->isAlive()) return kFinished;
  // The field's answer is not used: the tuff keeps at it either way.
  mFollow->exec();
  if (mPhase == kStrike) {
    const int result = mStickAttack->exec();
    if (mItem->mObjectTypeID == kTypeTreasure) mTuff->playSoundWith(mItem, kDigSound, false);
    // Finished and failed attacks are treated alike: the next one starts at once, with the tuff's
    // current damage.
    if (result != kRunning) strike();
  }
  return kRunning;
}

void ActBreakRock::cleanup() {
  mWorker.lower(mTuff);
  // The stick attack is started only by strike, so it is cleaned up only in that phase.
  if (mPhase == kStrike) mStickAttack->cleanup();
}

void ActBreakRock::onCollision(Game::Tuff*, Game::CollEvent& event) {
  // Limited to the follow phase so that further contacts do not restart an attack under way.
  if (mPhase == kFollow && event.mCollidingCreature == mItem) strike();
}

void ActBreakRock::onPlatform(Game::Tuff*, Game::PlatEvent&) {
  if (mPhase == kFollow) strike();
}

// ---- Gates ----

ActBreakGate::ActBreakGate(Game::Tuff* tuff)
    : Action(tuff, "BreakGate"), mStickAttack(new ActStickAttack(tuff)), mFollow(new ActFollowVectorField(tuff)) {}

ActBreakGate::~ActBreakGate() {
  delete mStickAttack;
  delete mFollow;
}

void ActBreakGate::init(ActionArg* arg) {
  auto* gate = static_cast<ActBreakGateArg*>(checkArg(arg, ArgKind::BreakGate, "ActBreakGateArg", "aiBreakGate", 90));
  if (gate == nullptr) return;
  mWorker.raise(mTuff);
  mGate = gate->mGate;
  FollowVectorFieldActionArg follow(mGate);
  mFollow->init(&follow);
  mPhase = kFollow;
  // Cleared so that a contact from an earlier gate does not choose the first motion of this one.
  mSteepContact = 0;
}

void ActBreakGate::strike() {
  auto* gate = static_cast<Game::ItemGate*>(mGate);
  // Gate kind 1 has effect 2. The others take odd numbers by variant: 0 gives 1, 1 gives 3 and 2
  // gives 5.
  const int kind = gate->mGateKind == 1 ? 2 : 1 + 2 * gate->mVariant;
  // The contact flag is read when an attack starts, so a change during one shows from the next on.
  StickAttackActionArg arg(mTuff->getAttackDamage(), mGate, mSteepContact != 0 ? kSteepMotion : -1,
                           static_cast<std::uint8_t>(kind));
  mStickAttack->init(&arg);
  mPhase = kStrike;
}

int ActBreakGate::exec() {
  if (mGate == nullptr || !mGate->isAlive()) return kFinished;
  // Before the first contact the field's result is the action's own, so a failed walk ends the
  // work. Once striking, the field still runs but its result is dropped.
  if (mPhase == kFollow) return mFollow->exec();
  mFollow->exec();
  if (mStickAttack->exec() != kRunning) strike();
  return kRunning;
}

void ActBreakGate::cleanup() {
  mWorker.lower(mTuff);
  if (mPhase == kStrike) mStickAttack->cleanup();
}

void ActBreakGate::onFinished() {
  Game::EmotionStateArg arg(1);
  mTuff->mFsm->transit(mTuff, Game::TUFF_Emotion, &arg);
}

void ActBreakGate::onPlatform(Game::Tuff*, Game::PlatEvent& event) {
  // Stored before strike, which reads it for the very first motion, and kept up to date while
  // striking. For a unit vector, 0.7 means within about 46 degrees of straight up.
  mSteepContact = event.mVector.y > 0.7f ? 1 : 0;
  if (mPhase == kFollow) strike();
}

// ---- Bridges ----

ActBridge::ActBridge(Game::Tuff* tuff)
    : Action(tuff, "Bridge"), mStickAttack(new ActStickAttack(tuff)), mFollow(new ActFollowVectorField(tuff)) {}

ActBridge::~ActBridge() {
  delete mStickAttack;
  delete mFollow;
}

void ActBridge::init(ActionArg* arg) {
  auto* bridge = static_cast<ActBridgeArg*>(checkArg(arg, ArgKind::Bridge, "ActBridgeArg", "aiBridge", 90));
  if (bridge == nullptr) return;
  mWorker.raise(mTuff);
  mBridge = bridge->mBridge;
  // Contact bits last from one exec to the next: onPlatform gathers them and exec clears them on
  // its way out.
  mContacts = 0;
  FollowVectorFieldActionArg follow(mBridge);
  mFollow->init(&follow);
  mPhase = kFollow;
}

void ActBridge::strike() {
  // The deck's edge seen from level ground gets the steep strike.
  const bool steep = (mContacts & kTouchedBrbk) != 0 && mTuff->mBounceNormal.y > 0.5f;
  StickAttackActionArg arg(mTuff->getAttackDamage(), mBridge, steep ? kSteepMotion : -1, 4);
  mStickAttack->init(&arg);
  mPhase = kStrike;
}

int ActBridge::exec() {
  if (mBridge == nullptr || !mBridge->isAlive()) {
    mContacts = 0;
    return kFinished;
  }
  // Work on a bridge is given up as soon as the tuff is in water, whichever phase it is in.
  if (mTuff->inWater()) return kFailed;
  if (mPhase == kFollow) {
    const int result = mFollow->exec();
    mContacts = 0;
    return result;
  }
  mFollow->exec();
  if (mStickAttack->exec() != kRunning) strike();
  // Cleared after the possible strike above, which still needs this tick's contacts to choose its
  // motion.
  mContacts = 0;
  return kRunning;
}

void ActBridge::cleanup() {
  mWorker.lower(mTuff);
  if (mPhase == kStrike) mStickAttack->cleanup();
}

void ActBridge::onPlatform(Game::Tuff*, Game::PlatEvent& event) {
  // Platforms that belong to something else are ignored. The instance is tested for null before
  // its owner is read.
  if (event.mInstance == nullptr || event.mInstance->mOwner != mBridge) return;
  if (event.mInstance->mId.matchWildcard(makeFourCharId("brbk"), '*')) mContacts |= kTouchedBrbk;
  if (event.mInstance->mId.matchWildcard(makeFourCharId("br__"), '*')) mContacts |= kTouchedBr;
  // Comes after the bits are set, so the first strike already knows which part was touched.
  if (mPhase == kFollow) strike();
}

}  // namespace TuffAI
