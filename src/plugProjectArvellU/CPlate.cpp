// The formation plate: slots, layout, placement and the two sort orders.
#include "Game/CPlate.h"

#include <cstring>

#include "Game/Tuff.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

namespace {

// Keeps followers in a packed row of slots and gives each slot a place in an elliptical formation
// by the captain. requestSlot() and releaseSlot() keep the used slots at the front, and listeners
// are told when their index changes. setSlotNum() lays out offsets turned by mAngle, while place()
// moves the origin they are added to, so a new size or angle needs both. The two sorts move
// occupants between slots through swapSlots(); the offsets stay with the slots.
constexpr const char* kFile = "plate";
constexpr float kPi = 3.1415927f;

}  // namespace

CPlate::Parms::Parms()
    : Parameters("Navi::Parms"),
      mHeadOffset(this, makeFourCharId("p000"), "先頭オフセット", 17.5f, 0.0f, 100.0f),
      mLengthLimit(this, makeFourCharId("p001"), "長さリミット", 130.0f, 10.0f, 1000.0f),
      mSlotSize(this, makeFourCharId("p002"), "ポジションの大きさ(最大)", 6.0f, 1.0f, 50.0f) {}

CPlate::CPlate(int capacity) {
  mCapacity = capacity > 0 ? capacity : 0;
  if (mCapacity > 0) {
    // Raw heap memory filled by placement new. The destructor hands it back without running Slot
    // destructors, so Slot must not own anything.
    void* slots = QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(Slot) * mCapacity), 4, nullptr);
    if (slots == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      // A capacity of 0 makes the later range checks refuse every index.
      mCapacity = 0;
      return;
    }
    mSlots = static_cast<Slot*>(slots);
    for (int i = 0; i < mCapacity; ++i) new (&mSlots[i]) Slot();
  }
}

CPlate::~CPlate() { QKRHeap::freeFromAnyHeap(mSlots); }

Creature* CPlate::get(void* position) {
  const int index = fromPosition(position);
  return index >= 0 && index < mCapacity ? reinterpret_cast<Creature*>(mSlots[index].mTuff) : nullptr;
}

int CPlate::requestSlot(Tuff* tuff, SlotChangeListener* listener, bool mustGrant) {
  // The test is strictly greater, so an optional request still succeeds with exactly
  // kGuaranteedSlots in use. Callers must handle -1.
  if (!mustGrant && mUsedCount > kGuaranteedSlots) return -1;
  // A must-grant request on a full plate has no slot to take.
  if (mUsedCount >= mCapacity) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return -1;
  }
  if (tuff != nullptr && tuff->mHappa < 3) ++mHeadCounts[tuff->mHappa];
  Slot& slot = mSlots[mUsedCount];
  slot.mTuff = tuff;
  slot.mListener = listener;
  // Returns the index just filled. It holds until a release or a swap moves the occupant, which is
  // why a listener is stored.
  return mUsedCount++;
}

void CPlate::releaseSlot(Tuff* tuff, int index) {
  if (index < 0 || index >= mUsedCount || mSlots[index].mTuff != tuff) {
    Sys::panic(kFile, __LINE__, " sorry ...\n");
    return;
  }
  if (tuff != nullptr && tuff->mHappa < 3) --mHeadCounts[tuff->mHappa];
  // Lowered together with mUsedCount; otherwise a following setSlotNum() with the smaller number
  // would take the same follower off twice.
  if (mPositionCount > 0) --mPositionCount;
  --mUsedCount;
  // Closes the gap and keeps the order. With 4 used and index 1 released, slots 2 and 3 move to 1
  // and 2, their listeners hear the new index, and slot 3 is cleared.
  for (int i = index; i < mUsedCount; ++i) {
    mSlots[i].mTuff = mSlots[i + 1].mTuff;
    mSlots[i].mListener = mSlots[i + 1].mListener;
    if (mSlots[i].mListener != nullptr) mSlots[i].mListener->inform(i);
  }
  mSlots[mUsedCount].mTuff = nullptr;
  mSlots[mUsedCount].mListener = nullptr;
}

// Empties the whole capacity without calling inform(), so listeners must not rely on being told.
void CPlate::forgetFollowers() {
  for (int i = 0; i < mCapacity; ++i) {
    mSlots[i].mTuff = nullptr;
    mSlots[i].mListener = nullptr;
  }
  mUsedCount = 0;
  mPositionCount = 0;
  for (int& count : mHeadCounts) count = 0;
}

void CPlate::swapSlots(int i, int j) {
  if (i < 0 || j < 0 || i >= mCapacity || j >= mCapacity) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  Tuff* tuff = mSlots[i].mTuff;
  SlotChangeListener* listener = mSlots[i].mListener;
  mSlots[i].mTuff = mSlots[j].mTuff;
  mSlots[i].mListener = mSlots[j].mListener;
  mSlots[j].mTuff = tuff;
  mSlots[j].mListener = listener;
  // Informed once both slots are complete, so a listener that looks at the plate sees the finished
  // swap.
  if (mSlots[i].mListener != nullptr) mSlots[i].mListener->inform(i);
  if (mSlots[j].mListener != nullptr) mSlots[j].mListener->inform(j);
}

Vector3f CPlate::getSlotPosition(int index) {
  if (!isValidSlot(index)) {
    Sys::panic(kFile, __LINE__, "invalid slot idx %d\n", index);
    return mOrigin;
  }
  return mOrigin + mSlots[index].mOffset;
}

// Call it after mHappa has moved on by one: the count of the new head goes up and that of the one
// before goes down. For a new head of 0, the previous one is (0 + 2) % 3 = 2.
void CPlate::changeHead(Creature* creature) {
  if (creature == nullptr || !creature->isTuff()) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  const int head = static_cast<Tuff*>(creature)->mHappa % 3;
  ++mHeadCounts[head];
  --mHeadCounts[(head + 2) % 3];
}

void CPlate::setSlotNum(int n, float shape) {
  if (n < 0) n = 0;
  if (n > mCapacity) n = mCapacity;
  const float x = shape < 0.0f ? 0.0f : (shape > 1.0f ? 1.0f : shape);
  if (n < mPositionCount) mUsedCount += n - mPositionCount;
  if (mUsedCount < 0) mUsedCount = 0;
  mPositionCount = n;

  const float b = getSlotSize();
  // Grows with the square root of the number, as the radius of a disc does with its area. With b =
  // 6 and n = 100 it is about 71.1.
  const float e = n == 0 ? 0.0f : 2.1f * b * musl_sqrtf(static_cast<float>(n) / kPi);
  mCentreDistance = e;
  const float f = 1.9f * b;
  const float wide = e > f ? e : f;
  const float narrow = e > f ? f : e;
  // Shape 0 gives the widest formation, shape 1 the narrowest.
  float width = wide - (wide - narrow) * x;
  // Each slot takes a square of side 2b, and width and depth are the half axes of an ellipse with
  // the total area. For b = 6, n = 100 and shape 0 the area is 14400 and the depth about 64.5.
  const float area = 4.0f * static_cast<float>(n) * b * b;
  // The fixed depth avoids dividing by zero, as happens for n = 0 with shape 1.
  float depth = width == 0.0f ? 10.0f : area / (kPi * width);
  if (mParms.mLengthLimit() < depth) {
    depth = mParms.mLengthLimit();
    // Widened to keep the area when the depth is cut. In the same example with shape 1, width 11.4
    // asks for depth 402; a limit of 130 makes the width about 35.3.
    width = area / (kPi * mParms.mLengthLimit());
  }
  mWidth = width;
  mDepth = depth;

  const float s = sinByTable(mAngle);
  const float c = cosByTable(mAngle);
  const float h = b;
  int placed = 0;
  int row = 0;
  for (float z = -depth; placed < n; z += 2.0f * h, ++row) {
    const float zz = z * z;
    const float g = zz >= depth * depth ? 0.0f : musl_sqrtf(depth * depth - zz);
    // Slots on each side of the centre: half the ellipse's width at this z, divided by the slot
    // spacing.
    int k = depth == 0.0f ? 0 : static_cast<int>(g * width / depth / (2.0f * h));
    // Even where the ellipse has no width, a row places at least one slot. This lets the loop
    // reach n when rows run past the far end.
    if (k <= 0) k = x < 0.1f && n - placed > 1 ? 1 : 0;
    const bool even = (row & 1) == 0;
    for (int i = 0; i < 2 * k + 1 && placed < n; ++i) {
      // Alternate rows run in opposite directions, so successive indices stay close at the row
      // ends: with k = 1 the steps are 1, 0, -1 and then -1, 0, 1.
      const int step = even ? k - i : i - k;
      Slot& slot = mSlots[placed++];
      slot.mLocal = Vector3f(static_cast<float>(step) * 2.0f * h, 0.0f, z);
      // Turned about the vertical axis: local z runs along (sin a, 0, cos a).
      slot.mOffset = Vector3f(slot.mLocal.x * c + slot.mLocal.z * s, 0.0f, -slot.mLocal.x * s + slot.mLocal.z * c);
    }
  }
}

void CPlate::place(const Vector3f& position, float angle, const Vector3f& velocity, float factor) {
  // Read before the new velocity is stored, so the head offset depends on the velocity from the
  // previous call. It is dropped above a horizontal speed of 5; a velocity of (3, 4) gives exactly
  // 25 and keeps it.
  const float vx = mCaptainVelocity.x;
  const float vz = mCaptainVelocity.z;
  float d = vx * vx + vz * vz > 25.0f ? 0.0f : factor * mParms.mHeadOffset();
  // The first row lies at local z = -mDepth. Adding mDepth here puts that row at the head offset
  // from the captain, when angle equals mAngle.
  d += mDepth;
  mCaptainPosition = position;
  mCaptainVelocity = velocity;
  const Vector3f axis(sinByTable(angle), 0.0f, cosByTable(angle));
  mOrigin = position + axis * d;
  mCentre = position + axis * mCentreDistance;
  mMoved = 0;
}

void CPlate::setPos(const Vector3f& position, float angle, const Vector3f& velocity, float factor) {
  mAngle = angle;
  place(position, angle, velocity, factor);
}

void CPlate::setPosKeepAngle(const Vector3f& position, const Vector3f& velocity, float factor) {
  place(position, mAngle, velocity, factor);
}

// The angle places the origin but is not stored in mAngle, so the next layout still turns the
// slots by the old one.
void CPlate::setPosKeepAngle(const Vector3f& position, float angle, const Vector3f& velocity, float factor) {
  place(position, angle, velocity, factor);
}

void CPlate::sortByColour(Tuff* tuff, int headKind) {
  if (tuff == nullptr) return;
  int rankOf[7];
  for (int& rank : rankOf) rank = -1;
  // Ranks run cyclically from the given tuff's colour: for colour 2, colours 2 to 6 rank 0 to 4,
  // then 0 and 1 rank 5 and 6.
  for (int i = 0; i < 7; ++i) rankOf[(tuff->mColourKind + i) % 7] = i;
  auto colourRank = [&](const Tuff* t) {
    const int colour = t->mColourKind;
    const int rank = colour < 7 ? rankOf[colour] : -1;
    if (rank < 0) Sys::panic(kFile, __LINE__, "col %d : sort failed !\n", colour);
    return rank;
  };
  auto headRank = [&](const Tuff* t) {
    const int head = t->mHappa;
    if (head == headKind) return 0;
    if (head == (headKind + 1) % 3) return 1;
    return 2;
  };
  for (int i = 0; i < mUsedCount; ++i) {
    for (int j = 0; j < mUsedCount; ++j) {
      if (i >= j) continue;
      // Read again on each inner step, because a swap puts another occupant in slot i.
      Tuff* a = mSlots[i].mTuff;
      Tuff* b = mSlots[j].mTuff;
      if (a == nullptr || b == nullptr) continue;
      const int ra = colourRank(a);
      const int rb = colourRank(b);
      // An unknown colour stops the sort; swaps already made stay.
      if (ra < 0 || rb < 0) return;
      bool swap;
      if (a->mColourKind == b->mColourKind) {
        // With headKind -1, the given tuff's head kind comes first and the others are not ordered
        // among themselves. Otherwise heads follow the cycle from headKind: for 2, the order is 2,
        // 0, 1.
        swap = headKind == -1 ? (b->mHappa == tuff->mHappa && a->mHappa != tuff->mHappa) : headRank(b) < headRank(a);
      } else {
        swap = rb < ra;
      }
      if (swap) swapSlots(i, j);
    }
  }
}

// Bubble sort that carries the nearest remaining follower forward to slot "pass". Equal distances
// don't swap, which spares the listeners needless calls. An empty slot stops followers from moving
// past it.
void CPlate::sortByDistance(const Vector3f& point) {
  const int used = mUsedCount;
  for (int pass = 0; pass < used - 1; ++pass) {
    for (int k = used - 1 - pass; k >= 1; --k) {
      Tuff* near = mSlots[k].mTuff;
      Tuff* far = mSlots[k - 1].mTuff;
      if (near == nullptr || far == nullptr) continue;
      const Vector3f a = near->getPosition() - point;
      const Vector3f b = far->getPosition() - point;
      if (a.sqrMagnitude() < b.sqrMagnitude()) swapSlots(k, k - 1);
    }
  }
}

}  // namespace Game
