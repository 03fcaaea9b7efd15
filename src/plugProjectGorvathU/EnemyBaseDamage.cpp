// The enemy's damage and healing, its interaction callbacks, its death
// (kill procedure, carcass, drops, statistics) and the damage animation.
#include <cstring>

#include "Game/Cave/RandMapMgr.h"
#include "Game/CollPart.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyBaseFSM.h"
#include "Game/EnemyInfo.h"
#include "Game/EnemyParmsBase.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/ItemHoney.h"
#include "Game/Pellet.h"
#include "Game/LifeGaugeMgr.h"
#include "Game/PlayData.h"
#include "Game/Radar.h"
#include "Game/ShadowMgr.h"
#include "Game/WalkSmokeEffect.h"
#include "TSM/EnemyBase.h"
#include "efx/efxEnemyGeneral.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

constexpr const char* kFile = "src/plugProjectGorvathU/enemyBase";

// Scales one generator draw by 1/32768, so a draw of 16384 gives 0.5. While rand() stays below
// 32768 the result stays below 1, and throwupItem() relies on that when it turns the result into a
// colour.
float draw01() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

// Decided by type id alone, so a new boss gets the mBossDrop mark in throwupItem() after its id is
// added to this list.
bool isBossType(int type) {
  switch (type) {
    case 30:
    case 34:
    case 40:
    case 53:
    case 56:
    case 66:
    case 69:
    case 70:
    case 71:
    case 73:
    case 94:
    case 99:
    case 101:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- Damage ----

void EnemyBase::addDamage(float damage, float instant) {
  // Damage is gathered here and leaves mLife alone; applyDamage() subtracts the sum later in the
  // update. An invincible enemy takes neither the sum nor the flag.
  if ((mFlagsA & EnemyFlagA::kInvincible) != 0) return;
  mDamageThisFrame += damage;
  if ((mFlagsA & EnemyFlagA::kInstantDamage) != 0) mInstantDamage += instant;
  // Raised even for a damage of 0. StoneState::bounceProcedure uses that to start the damage
  // animation without costing life.
  mFlagsA |= EnemyFlagA::kDamaged;
}

bool EnemyBase::applyDamage() {
  // The result tells whether damage was pending, not whether life fell. With 10 life, hits of 4
  // and 7 sum to 11 and life ends at 0, not -1.
  if ((mFlagsA & EnemyFlagA::kDamaged) == 0) return false;
  // Checked again because invincibility may have begun after the hit. The sum and the flag are
  // cleared in either case, so the refused damage doesn't strike later.
  if ((mFlagsA & EnemyFlagA::kInvincible) == 0) {
    mLife -= mDamageThisFrame;
    if (mLife < 0.0f) mLife = 0.0f;
  }
  mDamageThisFrame = 0.0f;
  mFlagsA &= ~EnemyFlagA::kDamaged;
  return true;
}

void EnemyBase::recoverLife() {
  // Adds a share of mMaxLife and caps the result there: at a rate of 0.01 and a maximum of 500,
  // life 498 goes to 500, not 503. Nothing here stops a life of 0 from rising, so the caller has
  // to test for that first.
  const float life = mLife + parms()->mGeneral.mLifeRecoverRate() * mMaxLife;
  mLife = life < mMaxLife ? life : mMaxLife;
}

void EnemyBase::damageAnimation() {
  float& t = mDamageAnimTimer;
  // A timer of 0 means that no animation runs. A running one plays to its end even after
  // kDamageAnim is cleared, and eatWhiteTuffCallback() starts one without that flag by setting the
  // timer itself.
  if ((mFlagsA & EnemyFlagA::kDamageAnim) == 0 && t == 0.0f) return;
  if (t == 0.0f) {
    // kDamaged is still up at this point because LivingState::update calls applyDamage() after
    // doUpdateCommon(). In the opposite order no hit would start the animation. This frame sets
    // just the timer; the shape changes from the next one.
    if ((mFlagsA & EnemyFlagA::kDamaged) != 0) t = frameTime();
    return;
  }
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float duration = g.mDamageFrame();
  const float e = mScaleFactor;
  const float b = (mFlagsA & EnemyFlagA::kSquash) != 0 ? 2.5f : 1.0f;
  // White poison runs the timer at half speed, so the same duration lasts twice as long.
  t += (mFlagsA & EnemyFlagA::kWhitePoison) != 0 ? frameTime() * 0.5f : frameTime();
  const bool ended = t > duration;
  // In the closing frame the wave below is forced to 0, so the enemy goes back to its exact
  // mScaleFactor or, when petrified, to no wobble. Dropping both flags keeps them out of the next
  // hit's animation.
  if (ended) {
    t = 0.0f;
    mFlagsA &= ~(EnemyFlagA::kWhitePoison | EnemyFlagA::kSquash);
  }
  if ((mFlagsA & EnemyFlagA::kPetrified) != 0) {
    // A petrified enemy rocks and keeps its size. Here d falls from 1 to 0 and serves as both the
    // phase and the strength, so the swing dies out towards the end.
    const float d = ended ? 0.0f : 1.0f - t / duration;
    mDamageWobble = Vector3f(0.0349066f * b * sinByTable(2.0f * kPi * d) * d, 0.0f,
                             d * b * 0.0436332f * sinByTable(4.0f * kPi * d));
    mScale = Vector3f(e, e, e);
    return;
  }
  // One sine wave that fades over the duration. At a quarter of it d is 0.75 * 1 = 0.75, at half
  // it is 0, at three quarters 0.25 * -1 = -0.25.
  float d = ended ? 0.0f : (1.0f - t / duration) * sinByTable(2.0f * kPi * t / duration);
  if ((mFlagsA & EnemyFlagA::kWhitePoison) != 0) d *= 2.0f;
  const float a = b * g.mDamageScaleXZ() * d;
  // Width and height move against each other. A squash first widens and flattens the body, while a
  // plain hit first narrows and stretches it. The factor 2.5 is in the XZ part, not in Y.
  if ((mFlagsA & EnemyFlagA::kSquash) != 0) {
    mScale = Vector3f(e + a, e - d * g.mDamageScaleY(), e + a);
  } else {
    mScale = Vector3f(e - a, e + d * g.mDamageScaleY(), e - a);
  }
}

// The states call this right after the enemy's own doUpdate() or their updateHook(), so kCollEvent
// can still be read there before it is cleared here.
void EnemyBase::doUpdateCommon() {
  damageAnimation();
  mFlagsA &= ~EnemyFlagA::kCollEvent;
  WalkSmokeEffect::Mgr* smoke = getWalkSmokeEffectMgr();
  if (smoke != nullptr && (mLod & 0x04) != 0 && isAlive()) smoke->update(this);
}

// ---- Interaction callbacks ----

bool EnemyBase::damageCallback(Creature*, float damage, CollPart*) {
  addDamage(damage, 1.0f);
  return true;
}

bool EnemyBase::hipdropCallback(Creature*, float, CollPart*) {
  // The damage passed in is ignored; the enemy's own parameter sets it. kSquash then gives
  // damageAnimation() the flattened shape until that animation ends.
  addDamage(parms()->mGeneral.mHipDropDamage(), 1.0f);
  mFlagsA |= EnemyFlagA::kSquash;
  if (onFloor()) createDownEffect(mPosition, getDownSmokeScale());
  return false;
}

bool EnemyBase::bombCallback(Creature*, const Vector3f&, float damage) {
  addDamage(damage, 1.0f);
  return true;
}

bool EnemyBase::eatWhiteTuffCallback(Creature*, float damage) {
  // The instant part is 0, so white poison costs life without adding to mInstantDamage.
  addDamage(damage, 0.0f);
  // While the poison animation still runs, a further dose adds its damage but restarts neither the
  // timer nor the puffs and the sound.
  if ((mFlagsA & EnemyFlagA::kWhitePoison) != 0) return true;
  mFlagsA |= EnemyFlagA::kWhitePoison;
  mDamageAnimTimer = frameTime();
  // The puffs are placed with the stone's piece layout, one for each piece whose place can be
  // worked out. An enemy without a stone object gets the sound and no puffs.
  EnemyStone::StoneInfo* layout = mStoneObj != nullptr ? mStoneObj->mInfo : nullptr;
  for (int i = 0; layout != nullptr && i < layout->mCount; ++i) {
    EnemyStone::PieceInfo& piece = layout->mPieces[i];
    Vector3f at;
    float scale = 1.0f;
    if (!EnemyStone::getPiecePositionAndScale(getJointMatrix(piece.mJointName), &piece, at, scale)) continue;
    efx::ArgScale arg(at, scale * mScaleFactor);
    if (piece.mKind == 1) {
      efx::TEnemyPoisonS().create(&arg);
    } else {
      efx::TEnemyPoisonL().create(&arg);
    }
  }
  if (mSoundObj != nullptr) mSoundObj->startSound(22535);
  return true;
}

// Returns false on every path; the effect shows in the flags and in the move to the Stone state.
bool EnemyBase::dopeCallback(Creature* source, int kind) {
  if (!isAlive() || mLife <= 0.0f) return false;
  if (!acceptDope(source, kind) || kind != 1) return false;
  if ((mFlagsA & (EnemyFlagA::kPetrified | EnemyFlagA::kNoStone)) != 0) return false;
  // Petrification may not start now, so just the request is kept. LivingState::retryStone takes it
  // up once kStoneDeferred is gone.
  if ((mFlagsA & EnemyFlagA::kStoneDeferred) != 0) {
    mFlagsA |= EnemyFlagA::kStoneRequested;
    return false;
  }
  if (mStoneObj != nullptr && mStoneObj->start()) {
    if (mLifecycle != nullptr) mLifecycle->transit(this, EnemyLifecycle::kStone, nullptr);
  } else {
    // The stone is missing or refused to start; the request stays up for retryStone() to try again
    // in later updates.
    mFlagsA |= EnemyFlagA::kStoneRequested;
  }
  return false;
}

// ---- Death ----

void EnemyBase::onKill(CreatureKillArg* arg) {
  std::uint32_t options = 0;
  // The name serves as the type check before the cast. A null argument or one with another name
  // leaves the options at 0, which is a normal death.
  if (arg != nullptr && std::strcmp(arg->getName(), "EnemyKillArg") == 0) {
    options = static_cast<EnemyKillArg*>(arg)->mOptions;
  }
  endStick();
  if ((mFlagsA & EnemyFlagA::kDeathEffect) != 0 && (options & EnemyKillOption::kNoDeathEffect) == 0) {
    efx::ArgEnemyType effect(getCommonEffectPos(), getEnemyTypeID(), mScaleFactor);
    efx::TEnemyDead().create(&effect);
    ++mDeathEffects;
    startDeathSe();
  }
  const bool petrified = (mFlagsA & EnemyFlagA::kPetrified) != 0;
  // A quiet kill gives back the held item and releases the enemy, with no deathProcedure(), honey
  // or statistics.
  if ((options & EnemyKillOption::kQuiet) != 0) {
    if (petrified && mStoneObj != nullptr) mStoneObj->forceDead();
    releaseDropItem();
    release();
    return;
  }
  if (petrified) {
    if (mStoneObj != nullptr) mStoneObj->forceDead();
    // Has to run before kPetrified is cleared, because deathProcedure() reads the flag to choose
    // throwupItem(). The item born there lands in mHeldItem, and releaseDropItem() below then lets
    // go of it.
    deathProcedure();
    mFlagsA &= ~(EnemyFlagA::kPetrified | EnemyFlagA::kRestingStone);
    throwupHoney();
    releaseDropItem();
    release();
    addTekiStat(true);
    return;
  }
  // No carcass is left by an enemy without kCarcass, by one with a limited lifetime, or when the
  // killer asks for none.
  if ((mFlagsA & EnemyFlagA::kCarcass) == 0 || mLifetime != 0.0f || (options & EnemyKillOption::kNoCarcass) != 0) {
    releaseDropItem();
    release();
    addTekiStat(true);
    return;
  }
  // An enemy that is already carried is not released here.
  if (isCarried()) {
    releaseDropItem();
    addTekiStat(true);
    return;
  }
  PelletViewArg view;
  setupPelletViewArg(view);
  // On success the enemy lives on as the pellet's view, so release() must not run yet. The gauge
  // and the battle link, which release() would have ended, are ended by hand.
  if (becomePellet(view) != nullptr) {
    if (lifeGaugeMgr != nullptr) lifeGaugeMgr->inactiveLifeGauge(this);
    mBattleSoundState = 0;
    cutBattleLink();
    onBecomeCarcass();
  } else {
    // releaseAll() already lets go of the item; the releaseDropItem() below then finds mHeldItem
    // null.
    releaseAll();
  }
  releaseDropItem();
  addTekiStat(true);
}

void EnemyBase::setupPelletViewArg(PelletViewArg& arg) {
  arg.mConfigName = EnemyInfoFunc::getEnemyName(getEnemyTypeID());
  arg.mPosition = mPosition;
  // Hands over the address of the enemy's own matrix, and the view is the enemy itself, so the
  // enemy has to outlive the use of both pointers.
  arg.mMatrix = &mBaseTrMatrix;
  arg.mView = this;
}

void EnemyBase::viewStartCarcassMotion() {
  startCarcassMotion();
  // Has to come second, since starting a motion through startMotion() lifts a stop.
  stopMotion();
}

// Does the release that onKill() put off when it turned the enemy into a carcass.
void EnemyBase::viewOnPelletKilled() {
  if (mHeldItem != nullptr) {
    InteractMattuan drop(this, 2.5f);
    mHeldItem->stimulate(drop);
    mHeldItem = nullptr;
  }
  if (mSoundObj != nullptr) mSoundObj->stop();
  release();
}

void EnemyBase::deathProcedure() {
  // Keeps damageAnimation() from starting a new reaction on the dying enemy.
  mFlagsA &= ~EnemyFlagA::kDamageAnim;
  setAlive(false);
  if ((mFlagsA & EnemyFlagA::kPetrified) != 0) {
    throwupItem();
  } else {
    throwupItemInDeathProcedure();
  }
  // Stone, Earthquake and Fit stop the motion on entry; without this an enemy dying in one of them
  // would stay frozen.
  resumeMotion();
  if ((mFlagsA & EnemyFlagA::kDeathEffect) != 0) {
    createDeathEffect();
    startScaledSe();
  }
  if (mSoundObj != nullptr) {
    const std::uint8_t kind = mSoundObj->getKindCode();
    if (kind == TSM::EnemyBase::kMidBoss || kind == TSM::EnemyBase::kBigBoss) mSoundObj->bossDeath();
  }
}

void EnemyBase::startDeathSe() {
  if (mSoundObj != nullptr) mSoundObj->startDeathSe(getEnemyTypeID());
}

void EnemyBase::startScaledSe() {
  if (mSoundObj == nullptr) return;
  Sys::Sphere sphere;
  getBoundingSphere(sphere);
  mSoundObj->startScaledSe(sphere.mRadius);
}

void EnemyBase::createDeathEffect() {
  efx::ArgEnemyType arg(getCommonEffectPos(), getEnemyTypeID(), mScaleFactor);
  efx::TEnemyBomb().create(&arg);
  ++mBurstEffects;
}

void EnemyBase::throwupItem() {
  // Read once, so the coded item and the number pellets start from the same point.
  const Vector3f p = getThrowupItemPosition();
  if (pelletMgr != nullptr) {
    PelletInitArg arg;
    if (pelletMgr->setupInitArgFromCode(arg, mDropCode)) {
      arg.mState = 2;
      if (isBossType(getEnemyTypeID()) && gameSystem != nullptr && gameSystem->isMode(kModeStory) &&
          gameSystem->mIsInCave != 0 && Cave::randMapMgr != nullptr && Cave::randMapMgr->mBossDropFlag != 0) {
        arg.mBossDrop = 1;
      }
      arg.mEnemyDrop = 1;
      Pellet* item = pelletMgr->birth(arg);
      if (item != nullptr) {
        // Remembered so that releaseDropItem() or viewOnPelletKilled() can send the item its
        // second interaction.
        mHeldItem = item;
        InteractMattuan wait(this, 8.0f);
        item->stimulate(wait);
        item->setPosition(p, false);
        item->setVelocity(getThrowupItemVelocity());
        item->setDropPosition(p);
        // setDropCode() may have put the enemy on the radar for this item; now that the item is
        // out, the mark comes off.
        Radar::Mgr::detach(this);
        if (mSoundObj != nullptr) mSoundObj->startSound(22544);
      }
    }
  }
  // The number pellets; every draw in this order.
  const float r1 = static_cast<float>(qstl::rng::rand());
  // With a probability of 0.5 a draw of 16383 passes and 16384 doesn't. A probability of 0 drops
  // nothing, since the comparison is strict.
  if (!(mPelletInfo.mProbability > r1 / 32768.0f)) return;
  const float r2 = static_cast<float>(qstl::rng::rand());
  const float span = r2 / 32768.0f * static_cast<float>(mPelletInfo.mMax - mPelletInfo.mMin);
  // Rounds to the nearest count. With 1 to 4 pellets a draw of 16384 gives 0.5 * 3 = 1.5, rounded
  // to 2, so 3 pellets. The two end counts come up about half as often as those between.
  const int n = static_cast<int>(span >= 0.0f ? span + 0.5f : span - 0.5f) + mPelletInfo.mMin;
  float spread = 0.0f;
  switch (mPelletInfo.mSize) {
    case 1:
      spread = 150.0f;
      break;
    case 5:
      spread = 200.0f;
      break;
    case 10:
    case 20:
      spread = 250.0f;
      break;
    default:
      break;
  }
  for (int i = 0; i < n; ++i) {
    int colour = mPelletInfo.mColour;
    // Colour 3 means a fresh random colour from 0 to 2 for each pellet: a draw of 0.7 gives 2.1,
    // so 2.
    if (colour == 3) colour = static_cast<int>(draw01() * 3.0f);
    PelletNumberInitArg arg(mPelletInfo.mSize, colour);
    arg.mState = 2;
    Pellet* pellet = pelletMgr != nullptr ? pelletMgr->birth(arg) : nullptr;
    // A failed birth skips the two direction draws, so it also shifts the random numbers that
    // follow.
    if (pellet == nullptr) continue;
    const float rz = draw01();
    const float rx = draw01();
    pellet->setPosition(p, false);
    // For size 1 the sideways speeds run from -75 to just under 75 and the upward speed is 150. A
    // size not in the switch keeps a spread of 0 and gets no speed.
    pellet->setVelocity(Vector3f((rx - 0.5f) * spread, spread, (rz - 0.5f) * spread));
    pellet->setDropPosition(p);
  }
}

void EnemyBase::throwupHoney() {
  if (ItemHoney::mgr == nullptr) return;
  const EnemyInfo* info = EnemyInfoFunc::findInfoById(getEnemyTypeID());
  // An enemy without info gets 5, which the switch sends to its default: no honey.
  const int category = info != nullptr ? (info->mCategory & 0xFF) : 5;
  int n = 0;
  float q = 0.0f;
  switch (category) {
    case 0:
      n = 1;
      q = 0.99f;
      break;
    case 1:
    case 2:
      n = 1;
      q = 0.9f;
      break;
    case 3:
      n = 3;
      q = 0.9f;
      break;
    case 6:
    case 7:
      n = 5;
      q = 0.85f;
      break;
    case 8:
      n = 10;
      q = 0.0f;
      break;
    default:
      return;
  }
  // More drops fly harder: one drop gives 1.1 and an upward speed of 275, ten give 2.0 and 500.
  const float u = static_cast<float>(n) / 10.0f + 1.0f;
  for (int i = 0; i < n; ++i) {
    const float r = draw01();
    // What q leaves over is split evenly between kinds 1 and 2. At 0.9, draws below 0.9 give kind
    // 0, below 0.95 kind 1, the rest kind 2. At 0, kind 0 can't come up.
    const int kind = q > r ? 0 : ((1.0f - q) / 2.0f + q > r ? 1 : 2);
    ItemHoney::InitArg arg(kind);
    ItemHoney::Item* honey = ItemHoney::mgr->birth();
    if (honey == nullptr) continue;
    honey->init(&arg);
    honey->setPosition(mBoundingSphere.mPosition, false);
    const float a = draw01() * kTwoPi;
    honey->setVelocity(Vector3f(50.0f * u * sinByTable(a), 250.0f * u, 50.0f * u * cosByTable(a)));
  }
}

void EnemyBase::setDropCode(std::uint16_t code) {
  mDropCode = code;
  // An enemy holding an uncollected treasure or item shows on the radar:
  // treasures by whether the picture book has seen them.
  const int kind = code >> 8;
  // The high byte of the code is the kind and the low byte the index, so 0x0105 is kind 1, index
  // 5.
  if (kind != PelletList::kOtakara && kind != PelletList::kItem) return;
  if (pelletMgr == nullptr || pelletMgr->isUsedCode(code)) return;
  int radarKind = Radar::kItem;
  if (kind == PelletList::kOtakara) {
    const KindCounter* marks = playData != nullptr ? playData->mFirstMemory.counterOf(kind) : nullptr;
    const int index = code & 0xFF;
    // Without play data, or with an index past the counter's end, the treasure counts as unseen;
    // the range test has to stand before the read.
    const bool seen = marks != nullptr && index < marks->mCount &&
                      (marks->mData[index] & PelletFirstMemory::kSeen) != 0;
    radarKind = seen ? Radar::kTreasure : Radar::kEnemyTreasure;
  }
  Radar::Mgr::attach(this, radarKind, 0);
}

// Clearing mHeldItem makes a repeated call leave the item alone, which onKill() needs after
// releaseAll(). The sound is stopped whether or not an item was held.
void EnemyBase::releaseDropItem() {
  if (mHeldItem != nullptr) {
    InteractMattuan drop(this, 2.5f);
    mHeldItem->stimulate(drop);
    mHeldItem = nullptr;
  }
  if (mSoundObj != nullptr) mSoundObj->stop();
}

void EnemyBase::release() {
  if (lifeGaugeMgr != nullptr) lifeGaugeMgr->inactiveLifeGauge(this);
  if (shadowMgr != nullptr) shadowMgr->disableShadow(this);
  fadeEffectNodes();
  mBattleSoundState = 0;
  cutBattleLink();
  if (mSoundObj != nullptr) mSoundObj->setAnimSound(nullptr, 0, 0, 0);
  // Stands last, so the gauge, shadow, effects and sound are let go before the manager is told to
  // kill the enemy.
  if (mMgr != nullptr) mMgr->kill(this);
}

void EnemyBase::releaseAll() {
  releaseDropItem();
  release();
}

void EnemyBase::addTekiStat(bool killed) {
  // Deaths and meetings count for an enemy whose mRecordStats is exactly 1, and not while the day
  // is ending or when its info has bit 0x200.
  if (mRecordStats != 1) return;
  if (gameSystem != nullptr && gameSystem->isFlag(GameSystem::kDayEnding)) return;
  const EnemyInfo* info = EnemyInfoFunc::findInfoById(getEnemyTypeID());
  if (info != nullptr && (info->mFlags & 0x200) != 0) return;
  if (playData == nullptr) return;
  TekiStat::TekiInfo* record = playData->mTekiStat.getTekiInfo(getEnemyTypeID());
  if (record == nullptr) return;
  if (killed) {
    record->addDefeat();
  } else {
    record->mFlags |= TekiStat::TekiInfo::kMet;
  }
}

}  // namespace Game
