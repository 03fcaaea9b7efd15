// The emitter manager: fixed pools, group lists, resource-manager slots,
// creation with the master random state, and the per-frame calculation.
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "Quarto/QPA/QPAMath.h"
#include "vesper/mtx/mtx.h"

// Owns fixed pools of emitters and particles and hands them out without further allocation. An
// emitter's link sits either in the free list or in one group list, and createEmitter and
// forceDeleteEmitter move it between the two. Particle nodes move in the same way between the
// shared free list and the emitters' lists. One QPAEmitterWork, which also holds the master random
// state, is passed to each emitter in turn by calc. The particle list primitives that all of this
// rests on are at the end.
QPAEmitterManager::QPAEmitterManager(std::uint32_t maxParticles, std::uint32_t maxEmitters, QKRHeap* heap,
                                     std::uint8_t groupCount, std::uint8_t slotCount)
    : mMaxEmitters(maxEmitters), mMaxParticles(maxParticles), mGroupCount(groupCount), mSlotCount(slotCount) {
  mGroups = new (heap, 4) QSUPtrList[groupCount];
  mSlots = static_cast<QPAResourceManager**>(QKRHeap::alloc(slotCount * 8u + 8, 8, heap));
  mEmitterPool = new (heap, 4) QPAEmitter[maxEmitters];
  mParticlePool = static_cast<QPAParticleNode*>(
      QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(QPAParticleNode)) * maxParticles + 8, 8, heap));
  auto* work = static_cast<QPAEmitterWork*>(QKRHeap::alloc(sizeof(QPAEmitterWork), 8, heap));
  if (mGroups == nullptr || mSlots == nullptr || mEmitterPool == nullptr || mParticlePool == nullptr ||
      work == nullptr) {
    // Out of memory: the manager creates nothing (ok() is false).
    mMaxEmitters = mMaxParticles = 0;
    // With zero groups, the range check in createEmitter refuses any request, and the loops over
    // groups do nothing.
    mGroupCount = mSlotCount = 0;
    return;
  }
  for (std::uint32_t i = 0; i < maxEmitters; ++i) mFreeEmitters.prepend(&mEmitterPool[i].mLink);
  for (std::uint32_t i = 0; i < maxParticles; ++i) mFreeParticles.pushBack(&mParticlePool[i]);
  // The slots come from plain allocated memory; createEmitter relies on null to recognise an empty
  // slot.
  for (std::uint32_t i = 0; i < slotCount; ++i) mSlots[i] = nullptr;
  *work = QPAEmitterWork{};
  work->mMasterRandom = 0;
  mWork = work;
}

void QPAEmitterManager::registerResourceManager(QPAResourceManager* manager, std::uint8_t slot) {
  if (slot < mSlotCount) mSlots[slot] = manager;
}

QPAEmitter* QPAEmitterManager::createEmitter(const float position[3], std::uint16_t resourceId,
                                             std::uint8_t groupId, std::uint8_t slotId,
                                             QPAEmitterCallBack* emitterCallBack,
                                             QPAParticleCallBack* particleCallBack) {
  // Every check is made before a link is moved, so a failed request leaves the lists and the
  // random state as they were.
  if (groupId >= mGroupCount || slotId >= mSlotCount || mSlots[slotId] == nullptr) return nullptr;
  QPAResource* resource = mSlots[slotId]->getResource(resourceId);
  QSUPtrLink* link = mFreeEmitters.getFirst();
  if (resource == nullptr || link == nullptr) return nullptr;
  mFreeEmitters.remove(link);
  // Appending keeps a group in order of creation, which deleteGroupEmitters relies on to delete
  // the newest first.
  mGroups[groupId].append(link);
  auto* emitter = static_cast<QPAEmitter*>(link->getObject());
  // Steps the master generator so that successive emitters get different seeds. From the initial
  // state 0 the first seed is 1013904223.
  mWork->mMasterRandom = mWork->mMasterRandom * 1664525u + 1013904223u;
  emitter->initFromResource(resource, mWork->mMasterRandom);
  emitter->mFreeList = &mFreeParticles;
  emitter->mManager = this;
  emitter->mEmitterCallBack = emitterCallBack;
  emitter->mParticleCallBack = particleCallBack;
  emitter->mGroupId = groupId;
  emitter->mSlotId = slotId;
  // Must follow initFromResource, which sets the global translation to zero.
  for (int i = 0; i < 3; ++i) emitter->mGlobalTranslate[i] = position[i];
  return emitter;
}

void QPAEmitterManager::calc() {
  for (std::uint32_t g = 0; g < mGroupCount; ++g) {
    for (QSUPtrLink* link = mGroups[g].getFirst(); link != nullptr;) {
      // Read before calc, since deleting the emitter moves its link into the free list.
      QSUPtrLink* next = link->getNext();
      auto* emitter = static_cast<QPAEmitter*>(link->getObject());
      // A callback may already have deleted the emitter through forceDeleteEmitter. The kDeleted
      // test keeps its link from being removed from the group a second time.
      if (emitter->mResource->calc(mWork, emitter) && !(emitter->mFlags & QPAEmitter::kDeleted)) {
        forceDeleteEmitter(emitter);
      }
      link = next;
    }
  }
}

// Returns the particles and then the emitter to their pools. The emitter must still be linked in
// the group named by mGroupId. Setting kEndRequest makes a calc in progress stop at its next test.
void QPAEmitterManager::forceDeleteEmitter(QPAEmitter* emitter) {
  emitter->deleteAllParticles();
  emitter->mFlags |= QPAEmitter::kEndRequest | QPAEmitter::kDeleted;
  mGroups[emitter->mGroupId].remove(&emitter->mLink);
  mFreeEmitters.prepend(&emitter->mLink);
}

void QPAEmitterManager::deleteGroupEmitters(std::uint8_t groupId) {
  if (groupId >= mGroupCount) return;
  // Newest first.
  while (QSUPtrLink* link = mGroups[groupId].getLast()) {
    forceDeleteEmitter(static_cast<QPAEmitter*>(link->getObject()));
  }
}

void QPAEmitterManager::deleteAllEmitters() {
  for (std::uint32_t g = 0; g < mGroupCount; ++g) deleteGroupEmitters(static_cast<std::uint8_t>(g));
}

void QPAEmitterManager::deleteEmittersOfResource(std::uint8_t slot) {
  for (std::uint32_t g = 0; g < mGroupCount; ++g) {
    for (QSUPtrLink* link = mGroups[g].getFirst(); link != nullptr;) {
      QSUPtrLink* next = link->getNext();
      auto* emitter = static_cast<QPAEmitter*>(link->getObject());
      if (emitter->mSlotId == slot) forceDeleteEmitter(emitter);
      link = next;
    }
  }
  // Cleared after the emitters are gone; createEmitter then refuses the slot until a manager is
  // registered again.
  if (slot < mSlotCount) mSlots[slot] = nullptr;
}

std::uint32_t QPAEmitterManager::getEmitterCount(std::uint8_t groupId) const {
  return groupId < mGroupCount ? mGroups[groupId].getNumLinks() : 0;
}

// The node must not be in any list, because its links are overwritten.
void QPAParticleList::pushFront(QPAParticleNode* node) {
  node->mPrev = nullptr;
  node->mNext = mHead;
  if (mHead != nullptr) {
    mHead->mPrev = node;
  } else {
    mTail = node;
  }
  mHead = node;
  ++mCount;
}

void QPAParticleList::pushBack(QPAParticleNode* node) {
  node->mNext = nullptr;
  node->mPrev = mTail;
  if (mTail != nullptr) {
    mTail->mNext = node;
  } else {
    mHead = node;
  }
  mTail = node;
  ++mCount;
}

QPAParticleNode* QPAParticleList::popFront() {
  QPAParticleNode* node = mHead;
  if (node != nullptr) unlink(node);
  return node;
}

// The node must belong to this list: a missing neighbour is taken to mean that it is the head or
// tail. For a single node both branches apply, and head and tail become null.
void QPAParticleList::unlink(QPAParticleNode* node) {
  if (node->mPrev != nullptr) {
    node->mPrev->mNext = node->mNext;
  } else {
    mHead = node->mNext;
  }
  if (node->mNext != nullptr) {
    node->mNext->mPrev = node->mPrev;
  } else {
    mTail = node->mPrev;
  }
  node->mPrev = node->mNext = nullptr;
  --mCount;
}
