// The cell pyramid's layers and legs, the cell iterator and the cell
// manager's parameters.
#include "Game/CellPyramid.h"

#include <cmath>
#include <new>

#include "Game/CollPart.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

namespace {

constexpr const char* kIteratorFile = "cellIterator";
constexpr const char* kPyramidFile = "cellPyramid";

// Cells across a length, rounded up; NaN and negative lengths give -1.
float cellsAcross(float length, float cellSize) {
  const float cells = std::ceil(std::fabs(length) / cellSize);
  // The comparison with itself fails only for NaN. The -1 then fails the minimum of one cell in
  // create().
  return cells == cells ? cells : -1.0f;
}

}  // namespace

CellPyramid* cellMgr = nullptr;
CellPyramid* platCellMgr = nullptr;
CellPyramid* mapRoomCellMgr = nullptr;
CellMgrParms* CellMgrParms::sInstance = nullptr;
// Shared by all pyramids: the first collisionPass() on any of them turns it on for good.
bool CellPyramid::sPassMethodB = false;
// Set only while enterLegs() runs. While it is null, legs can still leave cells, but the lists of
// occupied cells stay as they are.
CellPyramid* CellPyramid::sUpdating = nullptr;

namespace {

// Identities and pass numbers are both written to mPairMark, so the two ranges have to stay apart.
// That is why the counter wraps to kFirstIdentity and not to 0.
std::uint32_t sNextIdentity = CellObject::kFirstIdentity;

// |v| as length() gives it (the square root is correctly rounded on every
// machine), in line for the per-pair buffer.
float lengthInLine(const Vector3f& v) {
  const float square = v.sqrMagnitude();
  return square > 0.0f ? __builtin_sqrtf(square) : square;
}

// The cell's layer list (only the pyramid being updated keeps it).
void linkOccupied(Cell* cell) {
  CellPyramid* pyramid = CellPyramid::sUpdating;
  if (pyramid == nullptr || cell->mPrevOccupied != nullptr) return;
  if (cell->mLayerIndex < 0 || cell->mLayerIndex >= pyramid->mLayerCount) return;
  Cell& head = pyramid->mLayers[cell->mLayerIndex].mListHead;
  cell->mNextOccupied = head.mNextOccupied;
  if (head.mNextOccupied != nullptr) head.mNextOccupied->mPrevOccupied = cell;
  // The first cell points back at the list head, not at null, so a non-null mPrevOccupied always
  // tells that a cell is linked. The guard against linking twice depends on it.
  cell->mPrevOccupied = &head;
  head.mNextOccupied = cell;
}

// Outside enterLegs() this does nothing, so a cell emptied by a destructor stays linked.
// collisionPass() skips such a cell by its leg count, and the next entry finds it linked and does
// not add it again.
void unlinkOccupied(Cell* cell) {
  if (CellPyramid::sUpdating == nullptr || cell->mPrevOccupied == nullptr) return;
  cell->mPrevOccupied->mNextOccupied = cell->mNextOccupied;
  if (cell->mNextOccupied != nullptr) cell->mNextOccupied->mPrevOccupied = cell->mPrevOccupied;
  cell->mNextOccupied = nullptr;
  cell->mPrevOccupied = nullptr;
}

}  // namespace

// Takes the leg out of its old cell first, so a leg is in one cell at a time. The walker flag must
// match the one used at the earlier entry, or the counts of the old cell and its parents drift.
void Cell::entry(CellLeg* leg, bool walker) {
  if (leg->mCell != nullptr) leg->mCell->exit(leg, walker);
  if (mLeg == nullptr) {
    mLeg = leg;
    leg->mNext = nullptr;
    leg->mPrev = nullptr;
  } else {
    // A new leg goes in second place and the first stays first: entering A, B, C gives the order
    // A, C, B.
    leg->mNext = mLeg->mNext;
    if (mLeg->mNext != nullptr) mLeg->mNext->mPrev = leg;
    leg->mPrev = mLeg;
    mLeg->mNext = leg;
  }
  leg->mCell = this;
  if (walker) {
    ++mWalkersHere;
    // Parents count walkers apart from their own, and countWalkers() adds the two. mLegsInSubtree
    // below does include the cell itself.
    for (Cell* c = mParent; c != nullptr; c = c->mParent) ++c->mWalkersBelow;
  }
  for (Cell* c = this; c != nullptr; c = c->mParent) ++c->mLegsInSubtree;
  linkOccupied(this);
}

// Undoes entry() along the same chain of parents. The counters stop at 0 instead of going
// negative.
void Cell::exit(CellLeg* leg, bool walker) {
  if (mLeg == leg) mLeg = leg->mNext;
  if (walker && mWalkersHere > 0) {
    --mWalkersHere;
    for (Cell* c = mParent; c != nullptr; c = c->mParent) {
      if (c->mWalkersBelow > 0) --c->mWalkersBelow;
    }
  }
  for (Cell* c = this; c != nullptr; c = c->mParent) {
    if (c->mLegsInSubtree > 0) --c->mLegsInSubtree;
  }
  if (leg->mPrev != nullptr) leg->mPrev->mNext = leg->mNext;
  if (leg->mNext != nullptr) leg->mNext->mPrev = leg->mPrev;
  leg->mNext = nullptr;
  leg->mPrev = nullptr;
  leg->mCell = nullptr;
  if (mLeg == nullptr) unlinkOccupied(this);
}

CollisionBuffer::~CollisionBuffer() { QKRHeap::freeFromAnyHeap(mEntries); }

// Can be called again to change the size; old entries are dropped. The owner is set only once the
// block exists, and insert() returns without an owner, so it never looks at a buffer of capacity
// 0.
void CollisionBuffer::alloc(CellObject* owner, int n) {
  QKRHeap::freeFromAnyHeap(mEntries);
  mEntries = nullptr;
  mCapacity = 0;
  mCount = 0;
  mOwner = nullptr;
  if (n <= 0) return;
  void* block = QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(Entry) * n), 4, nullptr);
  if (block == nullptr) return;
  mEntries = static_cast<Entry*>(block);
  // The heap returns raw memory, so each entry is constructed in place before use.
  for (int i = 0; i < n; ++i) new (&mEntries[i]) Entry();
  mCapacity = n;
  mOwner = owner;
}

void CollisionBuffer::clear() {
  // Goes over the full capacity and not just mCount, so no pointer to an old partner stays behind.
  for (int i = 0; i < mCapacity; ++i) mEntries[i] = Entry();
  mCount = 0;
}

void CollisionBuffer::insert(CellObject* partner) {
  if (mOwner == nullptr) return;
  Sys::Sphere owner;
  mOwner->getBoundingSphere(owner);
  insert(partner, owner, mOwner->keepsTuffsLast());
}

// Keeps partners sorted by the gap between the two spheres, nearest first; when the buffer is full
// the last one drops out. With tuffsLast set, tuffs stand behind all others whatever their
// distance.
void CollisionBuffer::insert(CellObject* partner, const Sys::Sphere& owner, bool tuffsLast) {
  if (mOwner == nullptr) return;
  Sys::Sphere b;
  partner->getBoundingSphere(b);
  // The gap goes negative on overlap: radii 3 and 4 with centres 10 apart give 3, with centres 5
  // apart -2.
  const float distance = lengthInLine(owner.mPosition - b.mPosition) - (owner.mRadius + b.mRadius);
  const bool partnerIsTuff = tuffsLast && partner->isTuff();
  // The nearer test first: the tuff question only where it decides.
  auto precedes = [&](const Entry& before) {
    // The strict comparison leaves earlier partners in front on a tie. With tuffs last, a partner
    // at 2.0 joining [1.0, tuff 0.5] lands between them: it passes the tuff despite the distance
    // and stops at 1.0.
    if (!tuffsLast) return distance < before.mDistance;
    if (partnerIsTuff) return distance < before.mDistance && before.mObject != nullptr && before.mObject->isTuff();
    return distance < before.mDistance || (before.mObject != nullptr && before.mObject->isTuff());
  };
  // A full buffer that the partner would join behind its last entry stays
  // as it is, the partner in it or not.
  if (mCount >= mCapacity && !precedes(mEntries[mCapacity - 1])) return;
  // An object with several legs can be met several times. The second meeting changes nothing, not
  // even the stored distance.
  for (int i = 0; i < mCount; ++i) {
    if (mEntries[i].mObject == partner) return;
  }
  // Shifts entries back until the place is found. In a full buffer of three with 1, 4, 6, a
  // partner at 2 pushes 6 out, moves 4 to the last slot and lands second: 1, 2, 4.
  int position = mCount;
  while (position > 0) {
    const Entry& before = mEntries[position - 1];
    if (!precedes(before)) break;
    if (position < mCapacity) mEntries[position] = before;
    --position;
  }
  if (position >= mCapacity) return;
  mEntries[position].mObject = partner;
  mEntries[position].mDistance = distance;
  if (mCount < mCapacity) ++mCount;
}

CellObject::CellObject() : mIdentity(sNextIdentity) {
  sNextIdentity = sNextIdentity == 0xFFFFFFFFu ? kFirstIdentity : sNextIdentity + 1;
  for (CellLeg& leg : mLegs) leg.mObject = this;
  mLegs[0].mIsFirst = 1;
}

CellObject::~CellObject() { exitCell(); }

// Uses the walker flag stored at entry, because isWalker() may answer differently by now and the
// wrong counters would be lowered.
void CellObject::exitCell() {
  for (CellLeg& leg : mLegs) {
    if (leg.mCell != nullptr) leg.mCell->exit(&leg, mEnteredAsWalker != 0);
  }
}

// Clears only the object's side. Cells that still list these legs would keep pointing at them, so
// this is for cells that are already emptied or gone.
void CellObject::forgetCells() {
  for (CellLeg& leg : mLegs) {
    leg.mNext = nullptr;
    leg.mPrev = nullptr;
    leg.mCell = nullptr;
  }
  mCollisionBuffer.clear();
}

CellPyramid::~CellPyramid() { release(); }

// Does not touch the legs of entered objects. They have to be let go first, by clear() or
// forgetCells(), since they point into the cells freed here.
void CellPyramid::release() {
  for (int i = 0; i < mLayerCount; ++i) QKRHeap::freeFromAnyHeap(mLayers[i].mCells);
  QKRHeap::freeFromAnyHeap(mLayers);
  mLayers = nullptr;
  mLayerCount = 0;
}

void CellPyramid::create(const float rect[4], float cellSize) {
  release();
  QKRHeap* heap = QKRHeap::getCurrentHeap();
  const std::uint32_t freeBefore = heap != nullptr ? heap->getTotalFreeSize() : 0;
  mOriginX = rect[0];
  mOriginZ = rect[1];
  mPassCount = 0;
  // The section widens its empty rectangle by the map's box before it
  // builds the pyramid: a rectangle still inverted or without width would
  // ask for billions of cells or a layer count from log(0).
  if (!(rect[2] > rect[0]) || !(rect[3] > rect[1]) || !(cellSize > 0.0f)) {
    Sys::panic(kPyramidFile, __LINE__, "cell pyramid over an empty rectangle %f %f - %f %f (cell %f)\n",
               rect[0], rect[1], rect[2], rect[3], cellSize);
    return;
  }
  float size = cellSize;
  float w = cellsAcross(rect[2] - rect[0], size);
  float h = cellsAcross(rect[3] - rect[1], size);
  // The cell grows once, by half. A side of 25000 with cells of 100 needs 250, so the size becomes
  // 150 and the side 167 cells. mCellSize can therefore differ from the size asked for.
  if (w > 200.0f || h > 200.0f) {
    size *= 1.5f;
    w = cellsAcross(rect[2] - rect[0], size);
    h = cellsAcross(rect[3] - rect[1], size);
  }
  // Written as negated ranges so that the -1 from cellsAcross() fails too.
  if (!(w >= 1.0f && w <= kMaxLayerCells) || !(h >= 1.0f && h <= kMaxLayerCells)) {
    Sys::panic(kPyramidFile, __LINE__, "cell pyramid over %f %f - %f %f (cell %f) is too large\n",
               rect[0], rect[1], rect[2], rect[3], cellSize);
    return;
  }
  mCellSize = size;
  mInverseCellSize = 1.0f / size;
  int width = static_cast<int>(w);
  int height = static_cast<int>(h);
  // ceil(log2(larger side)) + 1 layers, the last one cell across.
  const int larger = width > height ? width : height;
  // For a larger side of 100, 1 << 7 = 128 is the first power that covers it, so count is 8. The
  // sides then run 100, 50, 25, 13, 7, 4, 2, 1.
  int count = 1;
  while ((1 << (count - 1)) < larger) ++count;
  mLayers = static_cast<CellLayer*>(QKRHeap::alloc(sizeof(CellLayer) * count, 4, nullptr));
  if (mLayers == nullptr) return;
  for (int k = 0; k < count; ++k) {
    CellLayer& layer = *new (&mLayers[k]) CellLayer();
    layer.mWidth = static_cast<std::uint16_t>(width);
    layer.mHeight = static_cast<std::uint16_t>(height);
    layer.mScale = static_cast<std::uint16_t>(1 << k);
    layer.mIndex = static_cast<std::uint16_t>(k);
    layer.mListHead.mLayerIndex = static_cast<std::int16_t>(k);
    layer.mCells = static_cast<Cell*>(QKRHeap::alloc(sizeof(Cell) * width * height, 4, nullptr));
    if (layer.mCells == nullptr) {
      // Counts only the finished layers, so release() and the searches never reach the one that
      // got no cells.
      mLayerCount = k;
      return;
    }
    for (int i = 0; i < width * height; ++i) new (&layer.mCells[i]) Cell();
    for (int i = 0; i < width * height; ++i) layer.mCells[i].mLayerIndex = static_cast<std::int16_t>(k);
    mLayerCount = k + 1;
    if (k > 0) {
      const CellLayer& below = mLayers[k - 1];
      for (int z = 0; z < height; ++z) {
        for (int x = 0; x < width; ++x) {
          Cell* parent = layer.getCell(x, z);
          // On an odd side the last parent has children beyond the edge, which come back null:
          // with 25 cells below, parent 12 has child 24 but no 25.
          Cell* children[4] = {below.getCell(2 * x, 2 * z), below.getCell(2 * x + 1, 2 * z),
                               below.getCell(2 * x, 2 * z + 1), below.getCell(2 * x + 1, 2 * z + 1)};
          for (int c = 0; c < 4; ++c) {
            parent->mChildren[c] = children[c];
            if (children[c] != nullptr) children[c]->mParent = parent;
          }
        }
      }
    }
    // Rounds up so that the last cell of an odd side still gets a parent.
    width = (width + 1) / 2;
    height = (height + 1) / 2;
  }
  const std::uint32_t freeAfter = heap != nullptr ? heap->getTotalFreeSize() : 0;
  mMemoryUsed = static_cast<std::int32_t>(freeBefore - freeAfter);
}

// Empties the pyramid but keeps layers, cells and parent links, so objects can enter again without
// a new create().
void CellPyramid::clear() {
  for (int k = 0; k < mLayerCount; ++k) {
    CellLayer& layer = mLayers[k];
    layer.mListHead.mNextOccupied = nullptr;
    for (int i = 0; i < layer.mWidth * layer.mHeight; ++i) {
      Cell& cell = layer.mCells[i];
      // The legs forget the cell too: a removal later must not count down
      // from the zeroed totals or unlink from the emptied list.
      for (CellLeg* leg = cell.mLeg; leg != nullptr;) {
        CellLeg* next = leg->mNext;
        leg->mNext = nullptr;
        leg->mPrev = nullptr;
        leg->mCell = nullptr;
        leg = next;
      }
      cell.mLeg = nullptr;
      cell.mLegsInSubtree = 0;
      cell.mNextOccupied = nullptr;
      cell.mPrevOccupied = nullptr;
    }
  }
  mPassCount = 0;
}

namespace {

// Truncation toward zero into the int range (NaN gives 0).
int toCell(float v) {
  // The limits come before the cast because converting a float outside the int range is undefined.
  // With ±1e9 the difference of two results is at most 2e9, which still fits an int; the area
  // tests subtract before they widen.
  if (!(v == v)) return 0;
  if (v > 1.0e9f) return 1000000000;
  if (v < -1.0e9f) return -1000000000;
  return static_cast<int>(v);
}

}  // namespace

// Picks a cell at least as wide as the sphere, so it touches at most two cells on each axis, which
// suits the four legs. With cells of 100 and radius 150 the ratio is 3, giving layer 2 with cells
// of 400. Only the top layer can be too small. Both ends of the rectangle are inclusive.
int CellPyramid::computeLayerRect(const Sys::Sphere& sphere, CellRect& rect) const {
  // The smallest layer k with 2^k >= 2r / cell size (0 for any ratio up
  // to 1, a radius of 0 included).
  const float ratio = 2.0f * sphere.mRadius / mCellSize;
  int layer = 0;
  while (layer < mLayerCount - 1 && static_cast<float>(1 << layer) < ratio) ++layer;
  const float s = (mLayerCount > 0 ? mLayers[layer].mScale : 1) * mCellSize;
  const Vector3f& c = sphere.mPosition;
  const float r = sphere.mRadius;
  rect.mX0 = toCell((c.x - r - mOriginX) / s);
  rect.mZ0 = toCell((c.z - r - mOriginZ) / s);
  rect.mX1 = toCell((c.x + r - mOriginX) / s);
  rect.mZ1 = toCell((c.z + r - mOriginZ) / s);
  return layer;
}

void CellPyramid::enterLegs(CellObject* object, const Sys::Sphere& sphere) {
  int layer = 0;
  CellRect rect;
  enterLegs(object, sphere, layer, rect);
}

void CellPyramid::enterLegs(CellObject* object, const Sys::Sphere& sphere, int& layerOut,
                            CellRect& rectOut) {
  // Without layers the object ends up in no cell, and the two outputs are left untouched.
  if (mLayerCount == 0) {
    object->exitCell();
    return;
  }
  // Set before exitCell() so that cells emptied by the move leave their occupied list. Each way
  // out below has to set it back to null.
  sUpdating = this;
  layerOut = computeLayerRect(sphere, rectOut);
  const bool walker = object->isWalker();
  // Must come before the new walker flag is stored: the old legs have to leave with the flag they
  // entered with.
  object->exitCell();
  object->mEnteredAsWalker = walker ? 1 : 0;
  const CellRect& r = rectOut;
  // Multiplies differences, not cell counts, so two by two cells give 1. A sphere at 11 or more is
  // far larger than the top layer and stays out of the pyramid.
  if (static_cast<std::int64_t>(r.mZ1 - r.mZ0) * (r.mX1 - r.mX0) >= 11) {
    sUpdating = nullptr;
    return;
  }
  const CellLayer& layer = mLayers[layerOut];
  int legNo = 0;
  for (int x = r.mX0; x <= r.mX1 && legNo < 4; ++x) {
    // The leg number also advances for cells outside the grid, so a leg's number follows its place
    // in the rectangle. Beyond four places the rest is dropped.
    for (int z = r.mZ0; z <= r.mZ1; ++z, ++legNo) {
      if (legNo >= 4) break;
      Cell* cell = layer.getCell(x, z);
      if (cell != nullptr) cell->entry(&object->mLegs[legNo], walker);
    }
  }
  sUpdating = nullptr;
}

// Relies on isWalker() still giving the answer it gave at entry, since the counters are lowered by
// it.
void CellPyramid::removeLegs(CellObject& object) {
  const bool walker = object.isWalker();
  for (CellLeg& leg : object.mLegs) {
    if (leg.mCell != nullptr) leg.mCell->exit(&leg, walker);
  }
}

// Visits only occupied cells, layer by layer. The first pass tests pairs directly; later ones go
// through the collision buffers, which method B fills.
void CellPyramid::collisionPass() {
  nextPass();
  for (int k = 0; k < mLayerCount; ++k) {
    for (Cell* cell = mLayers[k].mListHead.mNextOccupied; cell != nullptr; cell = cell->mNextOccupied) {
      // A cell may still be linked after its last leg left outside enterLegs().
      if (cell->mLegsInSubtree == 0) continue;
      if (sPassMethodB) {
        passMethodB(*cell);
      } else {
        passMethodA(*cell);
      }
    }
  }
  sPassMethodB = true;
}

namespace {

// Whether the pair is offered to the first object's pair answer: not when
// both trees' lone root spheres are apart (the answer would ask nothing).
bool offered(CellObject* a, CellObject* b) {
  return a->mCollTree == nullptr || b->mCollTree == nullptr || !rootsApart(*a->mCollTree, *b->mCollTree);
}

// The bounding sphere and order of a buffer's owner, asked again after
// every pair answer (its callbacks may move anything).
struct BufferOwner {
  explicit BufferOwner(CollisionBuffer& buffer) : mBuffer(buffer) { ask(); }
  void ask() {
    if (mBuffer.mOwner == nullptr) return;
    mBuffer.mOwner->getBoundingSphere(mSphere);
    mTuffsLast = mBuffer.mOwner->keepsTuffsLast();
  }
  void insert(CellObject* partner) {
    // Asked again only after a pair answer has run; pairs turned away by offered() reuse the
    // stored sphere.
    if (mStale) {
      ask();
      mStale = false;
    }
    mBuffer.insert(partner, mSphere, mTuffsLast);
  }

  CollisionBuffer& mBuffer;
  Sys::Sphere mSphere;
  bool mTuffsLast = false;
  bool mStale = false;
};

}  // namespace

// Each leg meets the legs after it in its cell and the legs of the parent cells. Nothing looks
// downward, because smaller objects below reach up to this cell themselves.
void CellPyramid::passMethodA(Cell& cell) {
  for (CellLeg* l = cell.mLeg; l != nullptr; l = l->mNext) {
    CellObject* a = l->mObject;
    const std::uint32_t id = a->getIdentity();
    auto test = [&](CellLeg* m) {
      CellObject* b = m->mObject;
      // An object with several legs is tested once for this id. The mark holds a single id, so
      // another object that tests b in between overwrites it.
      if (a == b || b->mPairMark == id) return;
      b->mPairMark = id;
      ++mPairTests;
      if (offered(a, b)) a->checkCollision(b);
    };
    for (CellLeg* m = l->mNext; m != nullptr; m = m->mNext) test(m);
    for (Cell* up = cell.mParent; up != nullptr; up = up->mParent) {
      for (CellLeg* m = up->mLeg; m != nullptr; m = m->mNext) test(m);
    }
  }
}

// An updatable object searches the cells as in method A and adds to its buffer what it meets.
// Others replay the partners already in theirs. The buffer is not emptied here; resetBuffers()
// does that.
void CellPyramid::passMethodB(Cell& cell) {
  const bool magic = CellMgrParms::sInstance == nullptr || CellMgrParms::sInstance->mMagicNumber();
  const std::uint32_t pass = static_cast<std::uint32_t>(mPassCount);
  for (CellLeg* l = cell.mLeg; l != nullptr; l = l->mNext) {
    CellObject* a = l->mObject;
    if (a->collisionUpdatable()) {
      BufferOwner owner(a->mCollisionBuffer);
      auto test = [&](CellLeg* m) {
        CellObject* b = m->mObject;
        if (a == b) return;
        if (magic) {
          // Here the mark is on a and holds the last partner, so it stops only repeats of the same
          // b in a row. With the switch off, insert() still refuses duplicates in the buffer.
          if (a->mPairMark == b->getIdentity()) return;
          a->mPairMark = b->getIdentity();
        }
        ++mPairTests;
        if (offered(a, b)) {
          a->checkCollision(b);
          owner.mStale = true;
        }
        // Comes after the pair answer, so the stored distance reflects any movement the answer
        // caused.
        owner.insert(b);
      };
      for (CellLeg* m = l->mNext; m != nullptr; m = m->mNext) test(m);
      for (Cell* up = cell.mParent; up != nullptr; up = up->mParent) {
        for (CellLeg* m = up->mLeg; m != nullptr; m = m->mNext) test(m);
      }
    } else if (a->mPairMark != pass) {
      CollisionBuffer& buffer = a->mCollisionBuffer;
      for (int i = 0; i < buffer.mCount; ++i) {
        CellObject* b = buffer.mEntries[i].mObject;
        if (b == nullptr) continue;
        ++mPairTests;
        if (offered(a, b)) a->checkCollision(b);
      }
      a->mPairMark = pass;
    }
  }
}

// The mark gives each object once per pass, whichever of its legs is met first. The delegate must
// leave the legs in their cells: exit() clears the next link that this loop reads afterwards.
void CellPyramid::visitCell(Cell* cell, std::uint32_t pass, IDelegate1<CellObject*>* delegate) {
  for (CellLeg* leg = cell->mLeg; leg != nullptr; leg = leg->mNext) {
    CellObject* object = leg->mObject;
    if (object->mPairMark == pass) continue;
    object->mPairMark = pass;
    delegate->invoke(object);
  }
}

// The cell itself is not visited, only what lies below it. The leg counts let it skip empty
// branches whole.
void CellPyramid::visitSubtree(Cell* cell, std::uint32_t pass, IDelegate1<CellObject*>* delegate) {
  for (Cell* child : cell->mChildren) {
    if (child == nullptr || child->mLegsInSubtree == 0) continue;
    visitCell(child, pass, delegate);
    visitSubtree(child, pass, delegate);
  }
}

// Gives all objects in the cells touched, with no distance test, so the delegate has to measure if
// it matters. Larger objects are found in the parents, smaller ones in the subtree.
void CellPyramid::forEachInSphere(const Sys::Sphere& sphere, IDelegate1<CellObject*>* delegate) {
  if (mLayerCount == 0 || delegate == nullptr) return;
  const std::uint32_t pass = static_cast<std::uint32_t>(nextPass());
  CellRect rect;
  const int layerIndex = computeLayerRect(sphere, rect);
  const CellLayer& layer = mLayers[layerIndex];
  // The product is of differences: 101 by 101 cells give 100 * 100 and are refused.
  if (static_cast<std::int64_t>(rect.mZ1 - rect.mZ0) * (rect.mX1 - rect.mX0) >= 10000) {
    Sys::panic(kPyramidFile, __LINE__, "Cell Inf-Loop かもしれない\n");
    return;
  }
  for (int x = rect.mX0; x <= rect.mX1; ++x) {
    for (int z = rect.mZ0; z <= rect.mZ1; ++z) {
      Cell* cell = layer.getCell(x, z);
      if (cell == nullptr) continue;
      visitCell(cell, pass, delegate);
      for (Cell* up = cell->mParent; up != nullptr; up = up->mParent) visitCell(up, pass, delegate);
      visitSubtree(cell, pass, delegate);
    }
  }
}

// Counts legs, not objects, so one walker standing over four cells can count four times. The
// rectangle is cut to the layer, and walkers entered on larger layers are not included.
int CellPyramid::countWalkers(int layerIndex, const CellRect& rect) {
  if (layerIndex < 0 || layerIndex >= mLayerCount) {
    Sys::panic(kPyramidFile, __LINE__, "illegal layerLevel %d : out of bounds 0～%d\n", layerIndex,
               mLayerCount);
    return 0;
  }
  const CellLayer& layer = mLayers[layerIndex];
  int count = 0;
  for (int x = rect.mX0 < 0 ? 0 : rect.mX0; x <= rect.mX1 && x < layer.mWidth; ++x) {
    for (int z = rect.mZ0 < 0 ? 0 : rect.mZ0; z <= rect.mZ1 && z < layer.mHeight; ++z) {
      const Cell* cell = layer.getCell(x, z);
      count += cell->mWalkersHere + cell->mWalkersBelow;
    }
  }
  return count;
}

// Reaches only objects that have a leg in a cell; the buffers of others keep their contents.
void CellPyramid::resetBuffers() {
  for (int k = 0; k < mLayerCount; ++k) {
    for (Cell* cell = mLayers[k].mListHead.mNextOccupied; cell != nullptr; cell = cell->mNextOccupied) {
      for (CellLeg* leg = cell->mLeg; leg != nullptr; leg = leg->mNext) leg->mObject->mCollisionBuffer.clear();
    }
  }
}

CellIteratorArg::CellIteratorArg(const Sys::Sphere& sphere) : mSphere(sphere) {}

// Works out the same rectangle as computeLayerRect() but for the layer the walk has reached. The
// limits are tested while the values are still floats. False ends the walk.
bool CellIterator::calcRect() {
  CellPyramid& p = *mArg.mCellMgr;
  const float inv = 1.0f / (p.mLayers[mLayer].mScale * p.mCellSize);
  const Vector3f& c = mArg.mSphere.mPosition;
  const float r = mArg.mSphere.mRadius;
  const float minX = std::trunc((c.x - r - p.mOriginX) * inv);
  const float minZ = std::trunc((c.z - r - p.mOriginZ) * inv);
  const float maxX = std::trunc((c.x + r - p.mOriginX) * inv);
  const float maxZ = std::trunc((c.z + r - p.mOriginZ) * inv);
  // Happens with a negative radius, which swaps the two ends.
  if (maxX < minX) {
    Sys::panic(kIteratorFile, __LINE__, "x %f>%f", minX, maxX);
    return false;
  }
  if (maxZ < minZ) {
    Sys::panic(kIteratorFile, __LINE__, "y %f>%f", minZ, maxZ);
    return false;
  }
  // Also refuses what does not fit an int (a NaN or huge sphere).
  const float area = (maxZ - minZ) * (maxX - minX);
  if (!(area < 10000.0f) || !(std::fabs(minX) < 1.0e9f && std::fabs(maxX) < 1.0e9f &&
                              std::fabs(minZ) < 1.0e9f && std::fabs(maxZ) < 1.0e9f)) {
    Sys::panic(kIteratorFile, __LINE__, "xy %f %f\n%f %f\n", minX, minZ, maxX, maxZ);
    return false;
  }
  mRect.mX0 = static_cast<int>(minX);
  mRect.mZ0 = static_cast<int>(minZ);
  mRect.mX1 = static_cast<int>(maxX);
  mRect.mZ1 = static_cast<int>(maxZ);
  return true;
}

// Goes through all layers from the finest up, so objects of different sizes are found in their own
// layer. Another walk or pass on this pyramid begun before the end overwrites the marks, and an
// object may then come up twice.
void CellIterator::first() {
  mLeg = nullptr;
  CellPyramid* p = mArg.mCellMgr;
  if (p == nullptr || p->mLayerCount == 0) return;
  mPass = static_cast<std::uint32_t>(p->nextPass());
  mLayer = 0;
  if (!calcRect()) return;
  mX = mRect.mX0;
  mZ = mRect.mZ0;
  const Cell* cell = p->mLayers[0].getCell(mX, mZ);
  mLeg = cell != nullptr ? cell->mLeg : nullptr;
  // Needed only when the first cell is empty; otherwise advance() has to test the first leg before
  // moving on.
  if (mLeg == nullptr) step();
  advance();
}

void CellIterator::next() {
  if (mLeg == nullptr) return;
  step();
  advance();
}

// Moves to the next leg of the cell, then along z, then x, then to the next layer with a new
// rectangle. It does not test the object; advance() does.
void CellIterator::step() {
  if (mLeg != nullptr && mLeg->mNext != nullptr) {
    mLeg = mLeg->mNext;
    return;
  }
  CellPyramid& p = *mArg.mCellMgr;
  for (;;) {
    if (++mZ > mRect.mZ1) {
      mZ = mRect.mZ0;
      if (++mX > mRect.mX1) {
        if (++mLayer >= p.mLayerCount || !calcRect()) {
          mLeg = nullptr;
          return;
        }
        mX = mRect.mX0;
        mZ = mRect.mZ0;
      }
    }
    const Cell* cell = p.mLayers[mLayer].getCell(mX, mZ);
    if (cell != nullptr && cell->mLeg != nullptr) {
      mLeg = cell->mLeg;
      return;
    }
  }
}

void CellIterator::advance() {
  while (mLeg != nullptr && !accept(mLeg->mObject)) step();
}

// Only accepted objects are marked, so a refused one is tested again at its next leg.
bool CellIterator::accept(CellObject* object) {
  if (object->mPairMark == mPass) return false;
  if (mArg.mCondition != nullptr && !mArg.mCondition->satisfy(object)) return false;
  if (mArg.mIgnoreDistance == 0) {
    const Vector3f pos = object->getPosition();
    Sys::Sphere bound;
    object->getBoundingSphere(bound);
    // Measured in the x-z plane, so height plays no part. With radii 50 and 20 the reach is 70:
    // offsets 40 and 60 give 5200 > 4900 and are refused, while exact touching is accepted.
    const float dx = pos.x - mArg.mSphere.mPosition.x;
    const float dz = pos.z - mArg.mSphere.mPosition.z;
    const float reach = mArg.mSphere.mRadius + bound.mRadius;
    if (dx * dx + dz * dz > reach * reach) return false;
  }
  object->mPairMark = mPass;
  return true;
}

CellMgrParms::CellMgrParms()
    : Parameters("CellMgr"),
      mUseBuffer(this, makeFourCharId("p000"), "バッファを使う", false, false, true),
      mMagicNumber(this, makeFourCharId("p001"), "マジックナンバー", true, false, true),
      mGHalf(this, makeFourCharId("p002"), "G-Half", false, false, true),
      mUpdateMgr(this, makeFourCharId("p003"), "UpdateMgr", false, false, true) {
  // The object built last is the one passMethodB() asks for the magic number switch; with none,
  // the switch counts as on.
  sInstance = this;
}

CellMgrParms::~CellMgrParms() {
  // Clears the pointer only if it is this object's own, so a newer instance stays registered.
  if (sInstance == this) sInstance = nullptr;
}

}  // namespace Game
