// The creature base: life cycle, placement, the cell registration, the
// fall-out and water checks, movies, saving, and the answer to a pair of
// creatures in contact.
#include "Game/Creature.h"

#include <cmath>
#include <cstring>

#include "Game/BirthMgr.h"
#include "Game/CollPart.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/Generator.h"
#include "Game/MapMgr.h"
#include "Game/SeaMgr.h"
#include "Game/ShadowMgr.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "qstl/os/report.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

// Runs a creature from init to kill, places it with its model and collision parts, and settles its
// contacts with others. A placement goes from the position hook to the base matrix, then to the
// model's joints and last to the collision tree, each step reading the result of the one before.
// updateCell registers the creature's sphere in the cells, and checkCollision takes a pair, drops
// it if it needs no answer, and passes touching parts to resolveCollision. The other creature of
// the pair travels in the static sCollisionPartner, because the contact callback carries only
// parts and a vector.
constexpr const char* kFile = "creature";

struct TypeName {
  std::int16_t mId;
  const char* mName;
};

// Searched from the start up to the terminating id -1.
constexpr TypeName kTypeNames[] = {
    {0, "tuff"},          {1, "navi"},        {2, "teki"},      {1025, "pellet"},   {1026, "onyon"},
    {1027, "ufo"},        {1028, "gate"},     {1029, "hole"},   {1030, "honey"},    {1031, "tuffhead"},
    {1032, "plant"},      {1033, "rock"},     {1034, "cave"},   {1035, "fountain"}, {1036, "bigfountain"},
    {1037, "bridge"},     {1038, "treasure"}, {1039, "downfloor"}, {1041, "ujamushi"}, {1042, "weed"},
    {1043, "ball"},       {-2, "undef"},      {-1, nullptr},
};

// Far more than a holder can carry: a sticker that stays in the list after
// its endStick is a broken list, not a long one.
constexpr int kMaxStickerEnds = 4096;

Vector3f horizontal(const Vector3f& v) { return Vector3f(v.x, 0.0f, v.z); }

void clampLength(Vector3f& v, float limit) {
  // Only a longer vector is shortened, so a zero vector is not divided by its length. With a limit
  // of 5, (6, 0, 8) becomes (3, 0, 4).
  const float len = length(v);
  if (len > limit) v = v * (limit / len);
}

}  // namespace

// Set only while checkCollision is settling a pair; resolveCollision does nothing when it is null.
Creature* Creature::sCollisionPartner = nullptr;
bool Creature::sDebugCollision = false;

Creature::Creature() {
  mFlags = 0;
  mFlags = kCollisionActive | kAlive | kPushable;
  clearStick();
}

Creature::~Creature() = default;

const char* Creature::getTypeName(std::int16_t id) {
  for (const TypeName& entry : kTypeNames) {
    // The end entry is tested before the match, so asking for -1 gives null, while -2 is an
    // ordinary entry with a name.
    if (entry.mId == -1) break;
    if (entry.mId == id) return entry.mName;
  }
  return nullptr;
}

bool Creature::collisionUpdatable() { return mUpdateContext.updatable(); }

// Puts the shared state back to its start so the object can be used again. The stick links are
// simply cleared, not unlinked, so the creature has to be off its holder and free of stickers
// before this; kill sees to that.
void Creature::init(CreatureInitArg* arg) {
  mCellLayer = 0;
  mCellRect = CellRect();
  mFlags = kCollisionActive | kAlive | kPushable;
  mStickerHead = nullptr;
  mStickTarget = nullptr;
  mStickPart = nullptr;
  mNextStick = nullptr;
  mPrevStick = nullptr;
  mStickOffset = Vector3f(0.0f, 0.0f, 0.0f);
  mStickSlot = 0xFFFF;
  mUpdateContext.init(updateMgr);
  mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
  mCaptureMatrix = nullptr;
  mBounceTriangle = nullptr;
  mBounceNormal = Vector3f(0.0f, 1.0f, 0.0f);
  // Cleared before the hooks run, so that what onInit writes there is kept.
  if (std::uint64_t* word = getInitClearWord()) *word = 0;
  onInit(arg);
  onInitPost(arg);
}

// The order matters: the creature leaves its holder, the cells and the update context and drops
// its stickers before onKill, so the hook sees it detached. The generator is told last and is
// still set during onKill.
void Creature::kill(CreatureKillArg* arg) {
  endStick();
  setAlive(false);
  if (cellMgr != nullptr) {
    cellMgr->removeLegs(*this);
  } else {
    exitCell();
  }
  mUpdateContext.exit();
  releaseAllStickers();
  mCaptureMatrix = nullptr;
  onKill(arg);
  releaseGenerator();
}

void Creature::releaseGenerator() {
  if (mGenerator == nullptr) return;
  mGenerator->informDeath(this);
  // Clearing the pointer means the generator hears of one death only once, even if this is called
  // again.
  mGenerator = nullptr;
}

void Creature::releaseAllStickers() {
  int ends = 0;
  while (mStickerHead != nullptr) {
    if (++ends > kMaxStickerEnds) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      mStickerHead = nullptr;
      return;
    }
    Creature* sticker = mStickerHead;
    sticker->endStick();
    // A sticker whose end did not unlink it is taken out here.
    if (mStickerHead == sticker) mStickerHead = sticker->mNextStick == sticker ? nullptr : sticker->mNextStick;
  }
}

// With skipPostProc only the position hook runs, and the matrix, model and collision parts stay at
// the old place until something else updates them.
void Creature::setPosition(const Vector3f& position, bool skipPostProc) {
  onSetPosition(position);
  if (skipPostProc) return;
  updateTrMatrix();
  if (mModel != nullptr) {
    if (mModel->mModel != nullptr) {
      std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
      // The joints have to be calculated from the new base matrix before the collision tree is
      // updated, as the parts take their centres from the joint matrices.
      mModel->mModel->calc();
    }
    if (mCollTree != nullptr) mCollTree->update();
  }
  onSetPositionPost(position);
}

void Creature::initPosition(const Vector3f& position) {
  onSetPosition(position);
  updateTrMatrix();
  if (mModel != nullptr) {
    if (mModel->mModel != nullptr) {
      std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
      mModel->mModel->calc();
    }
    if (mCollTree != nullptr) mCollTree->update();
  }
  onSetPositionPost(position);
  // Comes after the matrix, model and parts are in place, and is the one step that setPosition
  // does not have.
  onInitPosition(position);
}

void Creature::updateCell() {
  if (gameSystem != nullptr && gameSystem->isFlag(GameSystem::kNoCollision)) return;
  mPairMark = 0xFFFFFFFFu;
  Sys::Sphere sphere(getPosition(), getCellRadius());
  if (cellMgr != nullptr) cellMgr->enterLegs(this, sphere, mCellLayer, mCellRect);
}

int Creature::getCellWalkerCount() {
  if (cellMgr == nullptr) return 1;
  return cellMgr->countWalkers(mCellLayer, mCellRect);
}

float Creature::getBodyRadius() {
  Sys::Sphere sphere;
  getBoundingSphere(sphere);
  return sphere.mRadius;
}

float Creature::getCellRadius() {
  Sys::Sphere sphere;
  getBoundingSphere(sphere);
  return sphere.mRadius;
}

// Returns 2 below the fall-out height, 1 below the warning height and 0 otherwise. A return of 2
// may mean that the creature has just been killed, so the caller has to check before going on with
// it.
int Creature::checkFallOut(CheckFallOutArg& arg) {
  const float y = getPosition().y;
  if (y < kFallOutHeight) {
    if (isTuff() && isPlayerOwned()) DeathMgr::inc(0);
    if (arg.mKill == 1) kill(nullptr);
    return 2;
  }
  return y < kFallWarnHeight ? 1 : 0;
}

// Returns the box the caller should remember for the next call. The callbacks mark only the change
// between dry and wet: going straight from one box into another calls neither. Without a map the
// present answer is kept.
WaterBox* Creature::checkWater(WaterBox* current, Sys::Sphere& sphere) {
  if (current != nullptr) {
    if (current->inWater(sphere)) return current;
    if (mapMgr == nullptr) return current;
    WaterBox* found = mapMgr->findWater(sphere);
    if (found != nullptr) return found;
    outWaterCallback();
    return nullptr;
  }
  if (mapMgr == nullptr) return nullptr;
  WaterBox* found = mapMgr->findWater(sphere);
  if (found != nullptr) inWaterCallback(found);
  return found;
}

void Creature::movie_begin(bool actor) {
  if (actor) {
    mFlags = (mFlags & ~kMovieExtra) | kInMovie;
  } else {
    mFlags |= kInMovie | kMovieExtra;
  }
  onMovieBegin(actor);
}

void Creature::movie_end(bool actor) {
  // The hook runs before the flags are cleared, and in movie_begin after they are set, so both
  // hooks see the creature as in a movie.
  onMovieEnd(actor);
  mFlags &= ~(kInMovie | kMovieExtra);
}

void Creature::save(Stream& stream, std::uint8_t flags) {
  if ((flags & 1) != 0) getPosition().write(stream);
  doSave(stream);
}

// The flags have to be the ones given to save. Bit 0 says whether a position comes first, and a
// mismatch would make doLoad start at the wrong place in the stream. The three floats are read
// before they are judged, so a refused position does not shift what follows.
void Creature::load(Stream& stream, std::uint8_t flags) {
  if ((flags & 1) != 0) {
    Vector3f position;
    position.x = stream.readFloat();
    position.y = stream.readFloat();
    position.z = stream.readFloat();
    // A damaged save's place that is not a number would stop the first
    // search of the cells around it: the creature keeps where it was born.
    if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z)) {
      setPosition(position, false);
    } else {
      qstl::os::report("Creature: a saved position is not a finite number; the creature keeps its place\n");
    }
  }
  doLoad(stream);
}

// The gap between the two surfaces, negative when they overlap: centres 10 apart with radii 3 and
// 4 give 3.
float Creature::getWorkDistance(const Sys::Sphere& sphere) {
  Sys::Sphere own;
  getBoundingSphere(own);
  return length(own.mPosition - sphere.mPosition) - (own.mRadius + sphere.mRadius);
}

float Creature::calcSphereDistance(Creature& a, Creature& b) {
  Sys::Sphere sa;
  Sys::Sphere sb;
  a.getBoundingSphere(sa);
  b.getBoundingSphere(sb);
  return length(sa.mPosition - sb.mPosition) - (sa.mRadius + sb.mRadius);
}

// Takes off a share of the speed for the step: dt 0.02 with a drag of 5 leaves 0.9 of it. dt times
// the drag has to stay below 1, or the velocity changes sign.
void Creature::applyAirDrag(float dt, float horizontalDrag, float verticalDrag) {
  Vector3f v = getVelocity();
  v.x *= 1.0f - dt * horizontalDrag;
  v.z *= 1.0f - dt * horizontalDrag;
  v.y *= 1.0f - dt * verticalDrag;
  setVelocity(v);
}

void Creature::getYVector(Vector3f& out) {
  Vector3f y(mBaseTrMatrix.mMatrix[0][1], mBaseTrMatrix.mMatrix[1][1], mBaseTrMatrix.mMatrix[2][1]);
  normalise(y);
  out = y;
}

void Creature::doAnimation() {
  if (mModel != nullptr && mModel->mModel != nullptr) mModel->mModel->calc();
}

void Creature::doSetView(int viewportNo) {
  if (mModel == nullptr) return;
  if (viewportNo < 0 || viewportNo > 1) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mModel->setCurrentViewNo(static_cast<std::uint32_t>(viewportNo));
  // The bit 0x10 belongs to viewport 0 and 0x20 to viewport 1, so one creature can be shown in one
  // view and hidden in the other.
  if ((mLod & (0x10 << viewportNo)) != 0) {
    mModel->showAll();
  } else {
    mModel->hideAll();
  }
}

void Creature::doViewCalc() {
  if (mModel != nullptr) mModel->viewCalc();
}

void Creature::getShadowParam(ShadowParam& param) {
  param.mPosition = getPosition();
  param.mPosition.y += 0.5f;
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 10.0f;
  param.mRadius = 4.0f;
}

void Creature::getLifeGaugeParam(LifeGaugeParam& param) {
  param.mPosition = getPosition();
  param.mLifeRatio = 1.0f;
  param.mSize = 10.0f;
  param.mIsVisible = true;
}

// The impulse is multiplied by mMass, so the value works as an inverse mass: a larger one makes
// the creature move more, and 0 makes it immovable to impulses. The point has no effect here.
void Creature::applyImpulse(Vector3f& point, Vector3f& impulse) { setVelocity(getVelocity() + impulse * mMass); }

// The object must be a Creature, as it is cast without a check. The questions are put to both
// sides, so the answer does not depend on which of the two comes first.
void Creature::checkCollision(CellObject* object) {
  Creature* other = static_cast<Creature*>(object);
  // Most pairs of a crowd are apart: their answer is known before the
  // questions (which only ask).
  if (mCollTree != nullptr && other->mCollTree != nullptr && rootsApart(*mCollTree, *other->mCollTree)) return;
  if (isDebugCollision()) {
    (void)getCreatureName();
    (void)other->getCreatureName();
  }
  if (!isCollisionActive() || !other->isCollisionActive()) return;
  // A creature stuck to the other is in contact by design, and pushing them apart would work
  // against the hold.
  if (mStickTarget == other || other->mStickTarget == this) return;
  if (ignoresCollisionWith(other) || other->ignoresCollisionWith(this)) return;
  if (!isAlive() || !other->isAlive()) return;
  // Still needed here, because the early test above is skipped when either tree is missing.
  if (mCollTree == nullptr || other->mCollTree == nullptr) return;
  sCollisionPartner = other;
  if (isDebugCollision()) sDebugCollision = true;
  const bool walker = isTuff() || isNavi();
  const bool otherWalker = other->isTuff() || other->isNavi();
  // Two walkers, or two creatures that are not, settle for one contact. A walker against something
  // else gets an answer for each touching pair of parts, so resolveCollision and its callbacks may
  // run several times for one pair.
  if (walker == otherWalker) {
    CollPart* mine = nullptr;
    CollPart* theirs = nullptr;
    Vector3f vector;
    if (mCollTree->checkCollision(other->mCollTree, &mine, &theirs, vector)) resolveCollision(mine, theirs, vector);
  } else {
    CollisionDelegate delegate(this, &Creature::resolveCollision);
    mCollTree->checkCollisionMulti(other->mCollTree, &delegate);
  }
  sCollisionPartner = nullptr;
  sDebugCollision = false;
}

// The vector points the way this creature has to move to get free, and its length is the depth. n
// is turned round to point from this creature to the other; when the centres coincide and the
// vector is zero, the z axis stands in.
void Creature::resolveCollision(CollPart* mine, CollPart* other, Vector3f& vector) {
  Creature* a = this;
  Creature* b = sCollisionPartner;
  if (b == nullptr) return;
  const bool mayPush = a->isPushable() && b->isPushable();
  Vector3f n(0.0f, 0.0f, 1.0f);
  const float len = length(vector);
  if (len > 0.0f) n = vector * (-1.0f / len);
  Vector3f pA = mine->mCentre + n * mine->mRadius;
  Vector3f pB = other->mCentre - n * other->mRadius;
  Vector3f vA;
  Vector3f vB;
  a->getVelocityAt(pA, vA);
  b->getVelocityAt(pB, vB);
  const float s = a->mMass + b->mMass;
  // The push is split by mMass: 1 against 3 gives shares of 0.25 and 0.75, so the larger value
  // moves further. Two zeros share equally, which also avoids a division by zero.
  float shareA = 0.5f;
  float shareB = 0.5f;
  if (s > 0.0f) {
    shareA = a->mMass / s;
    shareB = 1.0f - shareA;
  }
  const float frameTime = sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f;
  // Turns depth into a speed that covers half of it in a frame. At 1/60 second k is 30; a depth of
  // 2 with a share of 0.5 gives a speed of 30, which is 0.5 in one frame.
  const float k = 0.5f / frameTime;
  const bool aNavi = a->isNavi();
  const bool bNavi = b->isNavi();
  const Vector3f flat = horizontal(vector);
  // A navi's push is not changed by a tuff, here or in the mirrored case for b below, while the
  // tuff does get its push.
  if (!aNavi || bNavi) {
    a->mCollisionPush = flat * (k * shareA);
  } else if (!b->isTuff()) {
    a->mCollisionPush = a->mCollisionPush + flat * (k * shareA);
  }
  if (!(bNavi && !aNavi && a->isTuff())) b->mCollisionPush = flat * (-k * shareB);
  clampLength(a->mCollisionPush, kMaxPush);
  clampLength(b->mCollisionPush, kMaxPush);
  if (!mayPush) {
    a->mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
    b->mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
  }
  // Both sides are told of the contact even when neither may be pushed. The parts are swapped for
  // b, so that mThisPart belongs to the creature being told.
  CollEvent eventA;
  eventA.mCollidingCreature = b;
  eventA.mHitPart = other;
  eventA.mThisPart = mine;
  a->collisionCallback(eventA);
  CollEvent eventB;
  eventB.mCollidingCreature = a;
  eventB.mHitPart = mine;
  eventB.mThisPart = other;
  b->collisionCallback(eventB);
  const float v = (vA - vB).dot(n);
  // v is the closing speed along n; zero or less means that they are already parting, and an
  // impulse would only add to that.
  if (v <= 0.0f || !mayPush) return;
  // Leaving angular effects aside, 1.0 just stops the approach, and 1.1 turns a closing speed of
  // 10 into a parting speed of 1.
  const float e = (aNavi || bNavi) ? 1.0f : 1.1f;
  const float d = (s != 0.0f ? s : 2.0f) + a->getAngularEffect(pA, n) + b->getAngularEffect(pB, n);
  const float j = -e * v / d;
  // With both masses zero applyImpulse would change nothing, so the velocities are set directly
  // with a weight of 1 each, which is why d uses 2 in that case.
  if (s != 0.0f) {
    Vector3f impulseA = n * j;
    Vector3f impulseB = n * -j;
    a->applyImpulse(pA, impulseA);
    b->applyImpulse(pB, impulseB);
  } else {
    a->setVelocity(a->getVelocity() + n * j);
    b->setVelocity(b->getVelocity() - n * j);
  }
}

}  // namespace Game
