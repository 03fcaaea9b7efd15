// The electric gate's posts: the pair's birth and placing, the damage
// booked on the leader, the versus counts, the arc and its effects, and
// the manager that births the posts in pairs.
#include "Game/ElecHiba.h"

#include <cmath>

#include "Game/Cave/RandMapMgr.h"
#include "Game/CellPyramid.h"
#include "Game/GameSystem.h"
#include "Game/HibaVent.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "sysCommonU/SysMath.h"

namespace Game::ElecHiba {

namespace {

constexpr float kQuarterTurn = 1.5707964f;

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mWaitTime(this, makeFourCharId("fp02"), "ウェイト時間", 2.5f, 0.0f, 100.0f),
      mSignTime(this, makeFourCharId("fp03"), "予兆時間", 2.5f, 0.0f, 100.0f),
      mDischargeTime(this, makeFourCharId("fp01"), "放電時間", 2.5f, 0.0f, 100.0f),
      mStopTime(this, makeFourCharId("fp04"), "停止時間", 10.0f, 0.0f, 100.0f),
      mLodNear(this, makeFourCharId("fp90"), "LOD NEAR", 0.085f, 0.0f, 1.0f),
      mLodMiddle(this, makeFourCharId("fp91"), "LOD MIDDLE", 0.05f, 0.0f, 1.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

TeamList::~TeamList() = default;

// mOwner leads from a list node back to its post; getPartner and getLeader depend on it.
Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
  mTeamList.mOwner = this;
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

// Only the leader has a child node, so this is null for the second post as well as for a post
// without a pair. Much of the code below uses that to tell the leader apart.
Obj* Obj::getPartner() {
  CNode* child = mTeamList.getChild();
  return child != nullptr ? static_cast<TeamList*>(child)->mOwner : nullptr;
}

// A post without a parent is its own leader, so the result is never null for a post in a pair or
// alone.
Obj* Obj::getLeader() {
  CNode* parent = mTeamList.getParent();
  return parent != nullptr ? static_cast<TeamList*>(parent)->mOwner : this;
}

// Resets what an earlier use of this post left behind. The effect pointer and the links are
// cleared here, so Mgr::birth has to set them after this has run.
void Obj::birth(const Vector3f& position, float faceDir) {
  EnemyBase::birth(position, faceDir);
  mStateTimer = 0.0f;
  mTeamList.mOwner = this;
  // A post of an earlier pair comes out of it: a pair links only posts
  // born for it, and never the same post twice under one leader.
  mTeamList.remove();
  // The next node is read before the links are cleared, or the walk would stop at the first child.
  for (CNode* child = mTeamList.getChild(); child != nullptr;) {
    CNode* next = child->getNext();
    child->mParent = nullptr;
    child->mPrev = nullptr;
    child->mNext = nullptr;
    child = next;
  }
  mTeamList.mChild = nullptr;
  mEffectMgr = nullptr;
  // The placement's settings, read before the manager places the pair,
  // take the birth position as the pair's centre.
  mCentre = position;
}

// Moves the pair to the placement's own spacing. A leader goes to the positive side and its
// children to the negative; a post without a partner takes the negative side. A distance of 100
// puts each post 50 from the centre.
void Obj::setInitialSetting(void* setting) {
  if (setting == nullptr) return;
  const float distance = static_cast<InitialSetting*>(setting)->mDistance;
  Obj* partner = getPartner();
  if (partner == nullptr) {
    placeAtSide(distance, -1.0f);
    return;
  }
  placeAtSide(distance, 1.0f);
  for (CNode* node = mTeamList.getChild(); node != nullptr; node = node->getNext()) {
    static_cast<TeamList*>(node)->mOwner->placeAtSide(distance, -1.0f);
  }
}

// The gate runs at a right angle to the facing. With facing 0, distance 100 and side 1, the post
// stands at the centre's x + 50. The ground height is read last because it depends on the finished
// x and z, so on a slope the two posts can differ in height.
void Obj::placeAtSide(float distance, float side) {
  const float across = mFaceDir + kQuarterTurn;
  const float half = side * distance / 2.0f;
  Vector3f at(mCentre.x + half * sinByTable(across), mCentre.y, mCentre.z + half * cosByTable(across));
  if (mapMgr != nullptr) at.y = mapMgr->getHeight(at);
  setPosition(at, false);
}

// The leader initialises its child, whose own child list is empty, so the chain ends there. The
// start time is passed as the address of a local, so the wait state must read it during start and
// not keep the pointer.
void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  HibaVent::initVent(this);
  mStateTimer = 0.0f;
  mIsIntact = true;
  setLodFromParms();
  for (CNode* node = mTeamList.getChild(); node != nullptr; node = node->getNext()) {
    static_cast<TeamList*>(node)->mOwner->init(nullptr);
  }
  updateVersusFlag();
  mElement = Element::kElectric;
  clearHitCounts();
  float start = HibaVent::randomStart(elecParms().mWaitTime());
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, &start);
}

void Obj::setLodFromParms() { HibaVent::setLod(this, elecParms().mLodNear(), elecParms().mLodMiddle()); }

void Obj::updateVersusFlag() {
  mIsVersus = gameSystem != nullptr && gameSystem->isVersusMode() && Cave::randMapMgr != nullptr &&
              Cave::randMapMgr->mVersusFloor != 0;
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mPosition = mPosition;
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 1.0f;
  param.mRadius = 1.0f;
}

// Only the leader runs the state machine. The second post is driven through it by startBothMotion
// and setBothFlag, and a post without a partner stays idle.
void Obj::doUpdate() {
  if (getPartner() == nullptr) return;
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

// Takes the booked damage off once and clears it, even when the post is invincible, so nothing
// carries over to a later frame. Life stops at zero: 30 less 50 leaves 0.
bool Obj::applyDamage() {
  if ((mFlagsA & EnemyFlagA::kInvincible) == 0) {
    mLife -= mDamageThisFrame;
    if (mLife < 0.0f) mLife = 0.0f;
  }
  mDamageThisFrame = 0.0f;
  mFlagsA &= ~EnemyFlagA::kDamaged;
  return true;
}

// The pair shares one gauge, shown by the leader midway between the posts and raised by
// mLifeHeight. The second post hides its own. A maximum life of zero gives an empty gauge rather
// than a division by zero.
void Obj::getLifeGaugeParam(LifeGaugeParam& param) {
  Obj* partner = getPartner();
  if (partner == nullptr) {
    param.mIsVisible = false;
    return;
  }
  EnemyBase::getLifeGaugeParam(param);
  if (!param.mIsVisible) return;
  const Vector3f a = mPosition;
  const Vector3f b = partner->mPosition;
  param.mPosition = Vector3f((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f + parms()->mGeneral.mLifeHeight(),
                             (a.z + b.z) / 2.0f);
  param.mLifeRatio = mMaxLife > 0.0f ? mLife / mMaxLife : 0.0f;
  param.mSize = 10.0f;
}

// Captains do no damage. Outside versus the damage is booked on the leader; in versus life is
// untouched and the hit only counts for the tuff's colour. Other sources still get true there,
// though nothing is counted.
bool Obj::damageCallback(Creature* source, float damage, CollPart*) {
  if (source == nullptr || source->isNavi()) return false;
  if (!mIsVersus) {
    addLeaderDamage(damage);
    return true;
  }
  if (source->isTuff()) getLeader()->countVersusHit(static_cast<Tuff*>(source)->mColourKind);
  return true;
}

// The inner result is dropped: a press is accepted even from a captain, whose damage was refused.
// The hipdrop and bomb callbacks do the same.
bool Obj::pressCallback(Creature* source, float damage, CollPart*) {
  damageCallback(source, damage, nullptr);
  return true;
}

bool Obj::hipdropCallback(Creature* source, float damage, CollPart*) {
  damageCallback(source, damage, nullptr);
  return true;
}

bool Obj::bombCallback(Creature* source, const Vector3f&, float damage) {
  damageCallback(source, damage, nullptr);
  return true;
}

// Invincibility and the damaged mark belong to the post that was struck, while the amounts go to
// the leader, so hits on either post wear down one shared life.
void Obj::addLeaderDamage(float damage) {
  if ((mFlagsA & EnemyFlagA::kInvincible) != 0) return;
  mFlagsA |= EnemyFlagA::kDamaged;
  Obj* leader = getLeader();
  leader->mDamageThisFrame += damage;
  if ((leader->mFlagsA & EnemyFlagA::kInstantDamage) != 0) leader->mInstantDamage += 1.0f;
}

// Colours other than 0 and 1 have no effect. A counted hit during the attack also restarts the
// timer, so the discharge time is measured from the latest such hit.
void Obj::countVersusHit(int colour) {
  if (colour == 0) {
    ++mHitsColour0;
  } else if (colour == 1) {
    ++mHitsColour1;
  } else {
    return;
  }
  if (getCurrStateID() == StateID::kAttack) mStateTimer = 0.0f;
}

// The colour with more hits picks the element: 3 against 5 gives fire, 5 against 3 water. A tie
// keeps the element already set.
void Obj::chooseElement() {
  if (mHitsColour0 == mHitsColour1) return;
  mElement = mHitsColour0 < mHitsColour1 ? Element::kFire : Element::kWater;
}

// Needs the full discharge time to have passed. A gate still electric also needs one colour in the
// lead; one already fire or water may go again on a tie.
bool Obj::isVersusReady() {
  return mStateTimer > elecParms().mDischargeTime() &&
         (mElement != Element::kElectric || mHitsColour0 != mHitsColour1);
}

// Ends early when the other colour takes the lead: water falls to more hits of colour 1, fire to
// more of colour 0. A tie does not end it.
bool Obj::isVersusDischargeOver() {
  if (mStateTimer > elecParms().mDischargeTime()) return true;
  if (mElement == Element::kWater && mHitsColour0 < mHitsColour1) return true;
  return mElement == Element::kFire && mHitsColour1 < mHitsColour0;
}

void Obj::clearHitCounts() {
  mHitsColour0 = 0;
  mHitsColour1 = 0;
}

// Reaches both posts only when called on the leader; on the second post getPartner is null and
// just its own flag changes.
void Obj::setBothFlag(std::uint32_t bit, bool on) {
  Obj* partner = getPartner();
  for (Obj* post : {this, partner}) {
    if (post == nullptr) continue;
    if (on) {
      post->mFlagsA |= bit;
    } else {
      post->mFlagsA &= ~bit;
    }
  }
}

void Obj::startBothMotion(int motion) {
  startMotion(motion, nullptr);
  if (Obj* partner = getPartner()) partner->startMotion(motion, nullptr);
}

// The effects are a member of the post; the pointer serves as the switch. While it is null, the
// effect methods below do nothing.
void Obj::createEffectMgr() { mEffectMgr = &mEffects; }

void Obj::startSignEffect() {
  Obj* partner = getPartner();
  if (mEffectMgr == nullptr || partner == nullptr) return;
  efx::ArgDenkiHiba arg(mPosition, mPosition, partner->mPosition, mElement);
  mEffectMgr->create(&arg);
}

void Obj::startDischargeEffect() {
  if (mEffectMgr == nullptr || mElement < Element::kElectric || mElement > Element::kWater) return;
  mEffectMgr->createBolt(mElement);
}

void Obj::fadeEffect() {
  if (mEffectMgr != nullptr) mEffectMgr->fade();
}

// Keeps the low two bits as the level, so an mLod of 6 gives 2.
void Obj::updateEffectLod() {
  if (mEffectMgr != nullptr) mEffectMgr->setRateLevel(mLod & 3);
}

// Hits creatures in a box along the line from this post to the other position, and returns how
// many. The axes are u along the posts, the facing (sf, 0, cf) through the gate, and n across
// both. The element decides which interaction a creature receives.
int Obj::checkArcHit(const Vector3f& other) {
  if (cellMgr == nullptr) return 0;
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const Vector3f a = mPosition;
  const Vector3f ab = other - a;
  const float length = std::sqrt(ab.x * ab.x + ab.y * ab.y + ab.z * ab.z);
  // Along the posts, across the gate (its facing) and the normal of the two.
  Vector3f u = length > 0.0f ? ab * (1.0f / length) : ab;
  const float sf = sinByTable(mFaceDir);
  const float cf = cosByTable(mFaceDir);
  // The cross product of the facing and u. Its sign is irrelevant, as only the size of the
  // projection is tested.
  Vector3f n(-cf * u.y, cf * u.x - sf * u.z, sf * u.y);
  const float nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (nl > 0.0f) n = n * (1.0f / nl);
  // These parameters are used as lengths here, whatever their names: mAttackRange extends the box
  // past both posts, mAttackHitRange is half its thickness, mAttackHitAngle half its height, and
  // mAttackAngle raises its middle above the post's position.
  const float reach = g.mAttackRange();
  const float halfThickness = g.mAttackHitRange();
  const float halfHeight = g.mAttackHitAngle();
  const Vector3f origin(a.x, a.y + g.mAttackAngle(), a.z);
  // Half the arc plus the reach: posts 100 apart with a reach of 10 give a radius of 60. The
  // sphere only gathers candidates for the tests below.
  CellIteratorArg query(Sys::Sphere((a + other) * 0.5f, (length + 2.0f * reach) / 2.0f));
  query.mIgnoreDistance = 1;
  CellIterator it(query);
  int hits = 0;
  for (it.first(); !it.isDone(); it.next()) {
    auto* c = static_cast<Creature*>(*it);
    if (!c->isAlive() || !(c->isNavi() || c->isTuff())) continue;
    const Vector3f d = c->getPosition() - origin;
    const float s = sf * d.x + cf * d.z;
    if (!(std::fabs(s) < halfThickness)) continue;
    const float t = u.x * d.x + u.y * d.y + u.z * d.z;
    // With the same numbers, t may run from -10 to 110, so standing just outside a post does not
    // avoid the arc.
    if (!(t > -reach && t < length + reach)) continue;
    if (!(std::fabs(n.x * d.x + n.y * d.y + n.z * d.z) < halfHeight)) continue;
    ++hits;
    if (mElement == Element::kFire) {
      InteractFire fire(this, g.mAttackDamage());
      c->stimulate(fire);
    } else if (mElement == Element::kWater) {
      InteractBubble water(this, g.mAttackDamage());
      c->stimulate(water);
    } else {
      // Away from the gate on the side it stands; on the plane itself
      // toward the side the post faces.
      const float side = s < 0.0f ? -1.0f : 1.0f;
      const float push = side * g.mSearchDistance();
      // The push follows the gate's facing, not the line from the post to the creature. Only a
      // tuff is lifted; a captain is pushed level.
      InteractDenki shock(this, g.mAttackDamage(), Vector3f(push * sf, c->isTuff() ? g.mSearchHeight() : 0.0f, push * cf));
      c->stimulate(shock);
    }
  }
  return hits;
}

// The manager.
Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBaseAlwaysMovieActor(objects, modelType) {
  setName("電撃ヒバマネージャ");
}

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

// Births two posts from one argument and places them on opposite sides of its position. Each post
// is set up after the base birth, because Obj::birth clears the centre, links and effect pointer.
// If the second birth fails, the first is returned alone and stays idle for want of a partner.
EnemyBase* Mgr::birth(EnemyBirthArg& arg) {
  auto* first = static_cast<Obj*>(EnemyMgrBase::birth(arg));
  if (first == nullptr) return nullptr;
  first->mCentre = arg.mPosition;
  first->placeAtSide(kPairDistance, 1.0f);
  first->createEffectMgr();
  auto* second = static_cast<Obj*>(EnemyMgrBase::birth(arg));
  if (second == nullptr) return first;
  second->mCentre = arg.mPosition;
  second->placeAtSide(kPairDistance, -1.0f);
  // This makes the first post the leader. It alone was given effects, and it is the one the caller
  // receives, so later settings reach the second post through it.
  first->mTeamList.add(&second->mTeamList);
  return first;
}

}  // namespace Game::ElecHiba
