// Creatures sticking to each other (to a collision part, a mouth or a
// numbered slot), the sticker snapshot, creatures captured by a matrix
// they do not own, and the common checks of the interactions that touch
// sticking.
#include "Game/CreatureStick.h"

#include "Game/Creature.h"
#include "Game/Interaction.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

namespace {

// Keeps each holder's stickers in a doubly linked list that starts at the holder's mStickerHead
// and runs through the stickers' own mNextStick and mPrevStick. startStick pushes a creature on
// the front, updateStick places it from the holder's part or slot, and endStick takes it out
// again. Stickers copies such a list into one shared array, so a walk over the copy is not upset
// when creatures let go. Capture is separate: the creature follows a borrowed matrix and joins no
// list.
constexpr const char* kFile = "creatureStick";

// The snapshot storage, usable once the game system has made it.
Creature* sStickerStorage[Stickers::kMaxStickers] = {};
bool sStorageMade = false;
bool sStickersInUse = false;

// a x b: b applied first.
Matrix34 concat(const Matrix34& a, const Matrix34& b) {
  Matrix34 out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      float v = a.mMatrix[r][0] * b.mMatrix[0][c] + a.mMatrix[r][1] * b.mMatrix[1][c] + a.mMatrix[r][2] * b.mMatrix[2][c];
      // The missing bottom row counts as 0 0 0 1, so a's translation enters only the last column.
      if (c == 3) v += a.mMatrix[r][3];
      out.mMatrix[r][c] = v;
    }
  }
  return out;
}

Vector3f translationOf(const Matrix34& m) { return Vector3f(m.mMatrix[0][3], m.mMatrix[1][3], m.mMatrix[2][3]); }

}  // namespace

// Resets this creature's own fields alone. It runs no callbacks and leaves the neighbours' links
// as they are; unlinking is the work of endStick.
void Creature::clearStick() {
  mStickTarget = nullptr;
  mStickPart = nullptr;
  mNextStick = nullptr;
  mPrevStick = nullptr;
  mStickerHead = nullptr;
  mStickSlot = 0xFFFF;
}

bool Creature::isStickToMouth() const { return mStickTarget != nullptr && mStickPart != nullptr && mStickPart->isMouth(); }

bool Creature::startStick(Creature* holder, CollPart* part) {
  if (holder == nullptr) return false;
  if (isStickTo()) {
    // A creature already stuck may only move from an ordinary part to a mouth. One in a mouth
    // stays there.
    if (isStickToMouth() || part == nullptr || !part->isMouth()) return false;
    endStick();
  }
  mStickTarget = holder;
  mStickPart = part;
  if (part != nullptr && part->isMouth()) static_cast<MouthCollPart*>(part)->mStuckCreature = this;
  mPrevStick = nullptr;
  mNextStick = holder->mStickerHead;
  // The old head must learn of its new neighbour before mStickerHead is overwritten.
  if (holder->mStickerHead != nullptr) holder->mStickerHead->mPrevStick = this;
  holder->mStickerHead = this;
  if (part != nullptr) {
    Vector3f position = getPosition();
    // Stored in the part's own space, so that updateStick can turn it back into a world position
    // after the part has moved.
    part->calcStickLocal(position, mStickOffset);
  }
  holder->onStickStart(this);
  onStickStartSelf(holder);
  return true;
}

bool Creature::startStickMouth(Creature* holder, CollPart* part) {
  if (part == nullptr || !part->isMouth()) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return false;
  }
  return startStick(holder, part);
}

bool Creature::startStickSlot(Creature* holder, int slot) {
  if (isStickTo() || holder == nullptr) return false;
  // Sticks without a part first and asks for the slot afterwards. A taken slot is undone by
  // endStick below, so the plain start and end callbacks run even when this returns false.
  startStick(holder, nullptr);
  if (holder->isSlotFree(slot)) {
    holder->onSlotStickStart(this, slot);
    mStickSlot = static_cast<std::uint16_t>(slot);
    onStickStartSelf(holder);
    return true;
  }
  endStick();
  return false;
}

void Creature::endStick() {
  Creature* holder = mStickTarget;
  if (holder == nullptr) return;
  // The callbacks come before any field is cleared, so they still see the holder, part and links.
  onStickEndSelf(holder);
  if (mStickSlot != 0xFFFF) {
    holder->onSlotStickEnd(this, mStickSlot);
    mStickSlot = 0xFFFF;
  } else {
    holder->onStickEnd(this);
  }
  if (mStickPart != nullptr && mStickPart->isMouth()) {
    MouthCollPart* mouth = static_cast<MouthCollPart*>(mStickPart);
    // Another creature may have taken the mouth since; its claim must survive.
    if (mouth->mStuckCreature == this) mouth->mStuckCreature = nullptr;
  }
  // In a list A, B, C, removing B joins A to C. Removing A, which has no previous link, moves the
  // holder's head to B.
  if (mPrevStick != nullptr) {
    mPrevStick->mNextStick = mNextStick;
  } else if (holder->mStickerHead == this) {
    holder->mStickerHead = mNextStick;
  }
  if (mNextStick != nullptr) mNextStick->mPrevStick = mPrevStick;
  mStickTarget = nullptr;
  mStickPart = nullptr;
  mNextStick = nullptr;
  mPrevStick = nullptr;
}

void Creature::updateStick() {
  if (!isStickTo()) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  // The position comes from the holder from here on, so the creature's own motion must not add to
  // it.
  setVelocity(Vector3f(0.0f, 0.0f, 0.0f));
  if (mStickSlot != 0xFFFF) {
    Vector3f slot;
    mStickTarget->calcStickSlotGlobal(mStickSlot, slot);
    Vector3f toHolder = mStickTarget->getPosition() - slot;
    // Dropping the height keeps the heading in the ground plane: the creature turns towards the
    // holder without tilting.
    toHolder.y = 0.0f;
    normalise(toHolder);
    const float heading = atan2Radian(toHolder.x, toHolder.z);
    setPosition(slot, false);
    mBaseTrMatrix.makeRT(slot, Vector3f(0.0f, heading, 0.0f));
    return;
  }
  // With neither slot nor part the creature stays where it is, its velocity cleared.
  if (mStickPart == nullptr) return;
  if (mStickPart->isMouth()) {
    MouthCollPart* mouth = static_cast<MouthCollPart*>(mStickPart);
    Matrix34 local;
    if (mouth->mIsScaled != 0) {
      const float s = getMouthStickScale();
      local.makeST(Vector3f(s, s, s), mouth->mOffset);
    } else {
      local.makeRT(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, kHalfPi));
    }
    Matrix34 joint;
    mouth->getJointMatrix(joint);
    // The local matrix applies first, so its scale and offset, or its quarter turn about z, are in
    // the mouth joint's space.
    mBaseTrMatrix = concat(joint, local);
    setPosition(translationOf(mBaseTrMatrix), true);
    return;
  }
  Vector3f position;
  mStickPart->calcStickGlobal(mStickOffset, position);
  mStickPart->calcPoseMatrix(mStickOffset, mBaseTrMatrix);
  if (mStickPart->isTube()) {
    // On a tube the creature keeps its own facing about the tube's axis.
    Vector3f axis = mBaseTrMatrix.getColumn(1);
    normalise(axis);
    const Vector3f at = mBaseTrMatrix.getColumn(3);
    mBaseTrMatrix.makeBasisFromDirection(axis, getFaceDir());
    // The translation was saved before the basis was rebuilt, and is put back here.
    mBaseTrMatrix.setColumn(3, at);
  }
  if (isNavi()) {
    for (int r = 0; r < 3; ++r) {
      // Scaling whole columns stretches along the creature's own axes; the translation column is
      // left alone.
      mBaseTrMatrix.mMatrix[r][0] *= mScale.x;
      mBaseTrMatrix.mMatrix[r][1] *= mScale.y;
      mBaseTrMatrix.mMatrix[r][2] *= mScale.z;
    }
  }
  setPosition(position, false);
}

void Creature::startCapture(Matrix34* matrix) {
  // Only the pointer is kept. The matrix must live until endCapture, and its current contents are
  // read at each updateCapture.
  mCaptureMatrix = matrix;
  setCollisionActive(false);
  onStartCapture();
}

void Creature::updateCapture(Matrix34& local) {
  if (mCaptureMatrix == nullptr) return;
  mBaseTrMatrix = concat(*mCaptureMatrix, local);
  setPosition(translationOf(mBaseTrMatrix), true);
  onUpdateCapture(local);
}

void Creature::endCapture() {
  mCaptureMatrix = nullptr;
  setCollisionActive(true);
  onEndCapture();
}

void Stickers::createStorage() {
  sStorageMade = true;
  sStickersInUse = false;
}

void Stickers::destroyStorage() {
  sStorageMade = false;
  sStickersInUse = false;
}

Stickers::Stickers(Creature* creature) {
  // One snapshot at a time: all of them share the array, so a second would overwrite the first
  // one's entries.
  if (sStickersInUse || !sStorageMade) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  sStickersInUse = true;
  mOwnsStorage = true;
  for (Creature* c = creature != nullptr ? creature->mStickerHead : nullptr; c != nullptr; c = c->mNextStick) {
    // Beyond the limit the copy stops and holds the first kMaxStickers creatures.
    if (mCount >= kMaxStickers) {
      Sys::panic(kFile, __LINE__, "too many stickers !\n");
      return;
    }
    sStickerStorage[mCount++] = c;
  }
}

Stickers::~Stickers() {
  // Only the snapshot that took the array gives it back, so a refused one cannot free it under the
  // owner.
  if (mOwnsStorage) sStickersInUse = false;
  mCount = 0;
}

Creature* Stickers::get(void* position) {
  const int i = fromPosition(position);
  if (i < 0 || i >= mCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  return sStickerStorage[i];
}

// The interactions' common checks.

bool InteractFlick::actCommon(Creature* target) {
  if (target != nullptr) target->endStick();
  return true;
}

bool InteractAttack::actCommon(Creature* target) {
  const bool fromCaptain = mCreature != nullptr && mCreature->mObjectTypeID == 1;
  // An attack by type 1 passes only against type 2, and a null target fails. Other attackers, or
  // none, pass.
  return !(fromCaptain && (target == nullptr || target->mObjectTypeID != 2));
}

bool InteractSwallow::actCommon(Creature*) { return true; }

bool InteractKill::actCommon(Creature*) { return true; }

}  // namespace Game
