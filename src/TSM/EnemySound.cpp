// The enemy sound objects: the stone-sound filter, the nearness boxes,
// the battle and presence links, the factory by category and the landing
// sounds by scale.
#include "TSM/EnemyBase.h"

#include "Game/EnemyBase.h"
#include "Game/Navi.h"
#include "Quarto/QAI/QAISound.h"
#include "TSM/DirectorMgr.h"
#include "TSM/EnemyBoss.h"
#include "TSM/PositionalSe.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/TSCommon.h"
#include "TSSystem/TSGame.h"
#include "musl_math.h"

namespace TSM {

namespace {

constexpr const char* kFile = "src/TSM/TSMEnemyBase";
char sKeepMarker;

bool hasCurrentScene() { return hasCurrentSoundScene(); }

// Outer boxes by kind 2 to 8; inner is 0.78 of outer, stored as these
// floats.
constexpr float kOuter[] = {300.0f, 200.0f, 1000.0f, 1000.0f, 1200.0f, 1600.0f, 600.0f};
constexpr float kInner[] = {233.99998f, 156.0f, 780.0f, 780.0f, 935.99994f, 1248.0f, 467.99997f};

}  // namespace

// The address of a private marker, so no real sound data can share it. setAnimSound compares only
// the address and never reads what lies behind it.
void* const EnemyBase::kKeepAnimSound = &sKeepMarker;

// --- links ---

EnemyDirectorLink::EnemyDirectorLink(Game::EnemyBase* enemy, std::uint8_t soundKind) {
  // The owner may be null. The position is kept as a pointer taken once here, and it stays null
  // without an enemy.
  mOwner = enemy;
  mPosition = enemy != nullptr ? enemy->getSoundPosition() : nullptr;
  mSoundKind = soundKind;
}

EnemyDirectorLink::~EnemyDirectorLink() = default;

void EnemyDirectorLink::link() {
  // Does nothing for a disabled or already linked object, so callers may repeat it without putting
  // the node in a list twice.
  if (mEnabled && !isLinked()) DirectorLink::link();
}

void EnemyDirectorLink::unlink() {
  // Out of whichever list holds it (the director's, while it exists).
  if (mEnabled && isLinked()) mLink.getList()->remove(&mLink);
}

ListDirectorActor* BattleLink::getActorList() { return TSM::getActorList(getBattleDirector()); }
ListDirectorActor* KehaiLink::getActorList() { return TSM::getActorList(getPresenceDirector()); }

// --- the plain enemy ---

EnemyBase::EnemyBase(Game::EnemyBase* enemy, std::uint8_t kind, std::uint8_t slotCount)
    : CreatureAnime(enemy, slotCount),
      mEnemy(enemy),
      mKind(kind),
      mBattleLink(enemy, kind),
      mKehaiLink(enemy, kind) {}

// Both links leave their lists while the members still exist, so no director list keeps a node
// inside a destroyed object.
EnemyBase::~EnemyBase() { unlinkDirectors(); }

bool EnemyBase::isStoneSound(std::uint32_t id) {
  // Besides the four listed ids, the filter accepts those whose bits 12 to 15 hold 2, such as 8192
  // to 12287. The four need naming because 22705 >> 12 is 5, and so is 20656 >> 12.
  return id == 22705 || id == 22706 || id == 22707 || id == 20656 || ((id >> 12) & 0xF) == 2;
}

void EnemyBase::frameUpdate() {
  if (!hasCurrentScene()) return;
  CreatureAnime::frameUpdate();
}

void EnemyBase::update() {
  CreatureAnime::update();
  // The links follow the enemy's state by polling on each update, so a change of state needs no
  // call of its own.
  updateBattleLink();
  updatePresenceLink();
}

bool EnemyBase::passesSoundFilter(std::uint32_t soundId) {
  // Without an enemy every id passes. A petrified enemy lets through only the ids accepted by
  // isStoneSound.
  return mEnemy == nullptr || (mEnemy->mFlagsA & Game::EnemyFlagA::kPetrified) == 0 || isStoneSound(soundId);
}

QAISound* EnemyBase::startSound(const StartRequest& request) {
  // Filtered before the base class sees the request, so a refused sound gives null and takes no
  // slot.
  if (!passesSoundFilter(request.soundId)) return nullptr;
  return CreatureAnime::startSound(request);
}

bool EnemyBase::isNear(const Vec& a, const Vec& b, float outer, float) {
  // A box test per axis, not a distance: with outer 300, offsets of 299, 0 and 299 count as near
  // although the straight distance is about 423. The comparison is strict, so an offset of exactly
  // 300 is outside. The inner size is unused in this version; EnemyBig passes both on.
  return musl_fabsf(a.x - b.x) < outer && musl_fabsf(a.y - b.y) < outer && musl_fabsf(a.z - b.z) < outer;
}

void EnemyBase::reloadAnimSound() {
  // The enemy hands over the sound data of the animation it plays now.
  if (mEnemy != nullptr) mEnemy->setMotionSound();
  // Checks nearness at once instead of waiting for the next update.
  updatePresenceLink();
}

void EnemyBase::unlinkDirectors() {
  mBattleLink.unlink();
  mKehaiLink.unlink();
}

float EnemyBase::nearOuter(int kind) {
  TS_ASSERT(kFile, kind >= 2 && kind <= 8);
  // Kind 2 is entry 0, so kind 2 gives 300 and kind 8 gives 600. Any other kind yields 0, and with
  // the strict comparison in EnemyBase::isNear nothing is near a box of size 0.
  return kind >= 2 && kind <= 8 ? kOuter[kind - 2] : 0.0f;
}

float EnemyBase::nearInner(int kind) {
  TS_ASSERT(kFile, kind >= 2 && kind <= 8);
  return kind >= 2 && kind <= 8 ? kInner[kind - 2] : 0.0f;
}

bool EnemyBase::isCaptainNear() {
  // Dead or underground enemies count as having no captain near, which makes updatePresenceLink
  // take them off the presence director.
  if (mEnemy == nullptr || !mEnemy->isAlive() || mEnemy->isUnderground()) return false;
  const Vector3f* at = mEnemy->getSoundPosition();
  if (at == nullptr || Game::naviMgr == nullptr) return false;
  const float outer = nearOuter(mKind);
  const float inner = nearInner(mKind);
  const Vec a{at->x, at->y, at->z};
  for (int i = 0; i < Game::naviMgr->getCapacity(); ++i) {
    Game::Navi* navi = Game::naviMgr->getAt(i);
    if (navi == nullptr || !navi->isAlive()) continue;
    const Vector3f p = navi->getPosition();
    // One living captain in range is enough, so the search ends at the first hit.
    if (isNear(a, Vec{p.x, p.y, p.z}, outer, inner)) return true;
  }
  return false;
}

void EnemyBase::updatePresenceLink() {
  const bool nearNow = isCaptainNear();
  // Acts only when nearness and link state disagree. A disabled link never becomes linked, so
  // link() is then called again on each near update and does nothing.
  if (!mKehaiLink.isLinked() && nearNow) {
    mKehaiLink.link();
  } else if (mKehaiLink.isLinked() && !nearNow) {
    mKehaiLink.unlink();
  }
}

void EnemyBase::updateBattleLink() {
  if (mEnemy != nullptr && mEnemy->isAlive()) {
    // State 2 is the only one that holds the battle link; any other value releases it.
    const bool fighting = mEnemy->mBattleSoundState == 2;
    if (fighting && !mBattleLink.isLinked()) {
      mBattleLink.link();
    } else if (!fighting && mBattleLink.isLinked()) {
      mBattleLink.unlink();
    }
  } else if (mBattleLink.isLinked()) {
    // A dead or missing enemy has no state to read, so a link left from the fight is dropped here.
    mBattleLink.unlink();
  }
}

QAISound* EnemyBase::startSound(std::uint32_t id) {
  // Noted before the scene check, so a request made without a scene is noted too. mLastHandle then
  // becomes null and forgets the previous sound.
  note(id);
  mLastHandle = hasCurrentScene() ? play(id) : nullptr;
  return mLastHandle;
}

QAISound* EnemyBase::startThrottled(std::uint32_t id) {
  note(id);
  // The repeat guards belong to the sound system, which a game section
  // always has.
  TSGame::SeMgr* guards = TSGame::SeMgr::sInstance;
  TS_ASSERT(kFile, guards != nullptr);
  // The guard may refuse a repeat, so callers must expect null even with a scene running.
  mLastHandle = guards != nullptr && hasCurrentScene() ? guards->startWithGuard(0, id, getHolder(), 0) : nullptr;
  return mLastHandle;
}

QAISound* EnemyBase::startDeathSe(int enemyTypeId) {
  note(deathSeFor(enemyTypeId).soundId);
  mLastHandle = hasCurrentScene() ? startEnemyDeathSe(this, enemyTypeId) : nullptr;
  return mLastHandle;
}

QAISound* EnemyBase::startScaledSe(float radius) {
  const SeTuning t = scaledSeFor(radius);
  note(t.soundId);
  const Vector3f* at = mEnemy != nullptr ? mEnemy->getSoundPosition() : nullptr;
  if (at == nullptr || !hasCurrentScene()) return nullptr;
  const float position[3] = {at->x, at->y, at->z};
  // Started at a copied position rather than through this object, and mLastHandle is left alone.
  // setLastPitch therefore still addresses the sound started before this one.
  return startEnemyScaledSe(position, radius);
}

QAISound* EnemyBase::startLandingSe(float scale) {
  const SeTuning t = landingSeFor(scale);
  // Id 0 means this scale has no landing sound. Nothing is noted and mLastHandle keeps its earlier
  // value.
  if (t.soundId == 0) return nullptr;
  note(t.soundId);
  mLastHandle = hasCurrentScene() ? startEnemyLandingSe(this, scale) : nullptr;
  return mLastHandle;
}

QAISound* EnemyBase::startSplashSe(float scale) {
  const SeTuning t = splashSeFor(scale);
  if (t.soundId == 0) return nullptr;
  note(t.soundId);
  mLastHandle = hasCurrentScene() ? startEnemySplashSe(this, scale) : nullptr;
  return mLastHandle;
}

void EnemyBase::setLastPitch(float pitch) {
  // The handle may have ended since: only a sound still in a slot.
  if (mLastHandle == nullptr) return;
  QAInter::Object* holder = getHolder();
  for (std::uint8_t i = 0; i < holder->mSlotCount; ++i) {
    // Only the pointers are compared, so a handle that has ended is not dereferenced.
    if (holder->mSlots[i] == mLastHandle) {
      mLastHandle->setPitch(pitch, 0, 0);
      return;
    }
  }
  // No slot holds the sound any more; forgetting it lets later calls return at once.
  mLastHandle = nullptr;
}

void EnemyBase::stop() {
  getHolder()->stopAll();
  mLastHandle = nullptr;
}

void EnemyBase::setAnimSound(const void* data, std::uint32_t size, int loopStart, int loopEnd) {
  // The marker leaves both the running data and the loop range as they are. Null is not the
  // marker: it goes on to setAnimSoundData.
  if (data == kKeepAnimSound) return;
  mLoopStart = loopStart;
  mLoopEnd = loopEnd;
  setAnimSoundData(data, size, 1, static_cast<float>(loopStart), static_cast<float>(loopEnd));
}

int EnemyBase::countOf(std::uint32_t id) const {
  int n = 0;
  // Counts only among the entries kept. Once mAsked exceeds kJournal, just kJournal entries are
  // searched, so the result can be lower than the number of requests.
  const int kept = mAsked < kJournal ? mAsked : kJournal;
  for (int i = 0; i < kept; ++i) n += mJournal[i] == id ? 1 : 0;
  return n;
}

// --- the variants ---

EnemyHekoi::~EnemyHekoi() = default;

EnemyBig::~EnemyBig() = default;

bool EnemyBig::isNear(const Vec& a, const Vec& b, float outer, float inner) {
  return Creature::isNear(a, b, outer, inner);
}

Enemy_SpecialVodizo::~Enemy_SpecialVodizo() = default;

void Enemy_SpecialVodizo::onPlay(std::uint32_t soundId, QAISound* handle) {
  // Only ids 22545 to 22553 are retuned. 22552 drops to 0.65 and the rest of the range to 0.8,
  // with 22550 differing in its second argument.
  if (handle == nullptr || soundId < 22545 || soundId > 22553) return;
  if (soundId == 22550) {
    handle->setPitch(0.8f, 20, 0);
  } else if (soundId == 22552) {
    handle->setPitch(0.65f, 0, 0);
  } else {
    handle->setPitch(0.8f, 0, 0);
  }
}

EnemyNotAggressive::EnemyNotAggressive(Game::EnemyBase* enemy) : EnemyBase(enemy, kEnemyNotAggressive, 2) {
  // Switched off before any update can run, so the inherited link steps stay in place but never
  // enter a director's list.
  mBattleLink.mEnabled = false;
  mKehaiLink.mEnabled = false;
}

EnemyNotAggressive::~EnemyNotAggressive() = default;

EnemyBase* createEnemySound(Game::EnemyBase* enemy, int category, int type) {
  // An enemy made outside a game section (no sound-object list) is silent.
  const bool listed = ObjMgr::sInstance != nullptr;
  // The type is tested before the category, so types 33 and 35 get this object even with category
  // 3 or 6.
  if (type == 33 || type == 35) return listed ? new Enemy_SpecialVodizo(enemy) : nullptr;
  // Tested before the list, so these categories panic whether or not sound objects can be made.
  if (category == 3 || category == 6) {
    Sys::panic("src/plugProjectGorvathU/enemyBase", __LINE__, "abolished type\n");
    return nullptr;
  }
  if (!listed) return nullptr;
  switch (category) {
    case 0:
      return new EnemyHekoi(enemy);
    case 1:
      return new EnemyBase(enemy, EnemyBase::kPlain, 3);
    case 2:
      return new EnemyBig(enemy);
    case 4:
      return new EnemyNotAggressive(enemy);
    case 7:
      return new EnemyMidBoss(enemy);
    case 8:
      return new EnemyBigBoss(enemy);
    // Category 5 and unknown values get no sound object, so callers must accept null.
    default:
      return nullptr;
  }
}

std::uint32_t landingSound(float scale, bool water) {
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // scales.
  if (!(scale > 0.0f)) return 0;
  // The limits belong to the upper band: 0.3 is band 1 and 0.7 is band 2. A scale of 0.5 gives
  // 14344 + 1 = 14345 on ground and 14348 on water.
  const std::uint32_t band = scale < 0.3f ? 0 : scale < 0.7f ? 1 : 2;
  return (water ? 14347u : 14344u) + band;
}

}  // namespace TSM
