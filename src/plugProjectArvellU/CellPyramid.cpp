// The cell pyramid's layers and legs, the cell iterator and the cell
// manager's parameters.
#include "Game/CellPyramid.h"

#include <cmath>
#include <new>

#include "sysCommonU/SysPanic.h"

namespace Game {

namespace {

constexpr const char* kIteratorFile = "cellIterator";
constexpr const char* kPyramidFile = "cellPyramid";
// Layer 0 is refused beyond this many cells across (after the widening
// of rectangles more than 200 cells across).
constexpr float kMaxLayerCells = 1024.0f;

// Cells across a length, rounded up; NaN and negative lengths give -1.
float cellsAcross(float length, float cellSize) {
  const float cells = std::ceil(std::fabs(length) / cellSize);
  return cells == cells ? cells : -1.0f;
}

}  // namespace

CellPyramid* cellMgr = nullptr;
CellPyramid* platCellMgr = nullptr;
CellPyramid* mapRoomCellMgr = nullptr;
CellMgrParms* CellMgrParms::sInstance = nullptr;

void Cell::entry(CellLeg* leg) {
  if (leg->mCell != nullptr) leg->mCell->exit(leg);
  if (mLeg == nullptr) {
    mLeg = leg;
    leg->mNext = nullptr;
    leg->mPrev = nullptr;
  } else {
    leg->mNext = mLeg->mNext;
    if (mLeg->mNext != nullptr) mLeg->mNext->mPrev = leg;
    leg->mPrev = mLeg;
    mLeg->mNext = leg;
  }
  leg->mCell = this;
  for (Cell* c = this; c != nullptr; c = c->mParent) ++c->mLegsInSubtree;
}

void Cell::exit(CellLeg* leg) {
  if (mLeg == leg) mLeg = leg->mNext;
  if (leg->mPrev != nullptr) leg->mPrev->mNext = leg->mNext;
  if (leg->mNext != nullptr) leg->mNext->mPrev = leg->mPrev;
  leg->mNext = nullptr;
  leg->mPrev = nullptr;
  leg->mCell = nullptr;
  for (Cell* c = this; c != nullptr; c = c->mParent) {
    if (c->mLegsInSubtree > 0) --c->mLegsInSubtree;
  }
}

CellObject::CellObject() {
  for (CellLeg& leg : mLegs) leg.mObject = this;
  mLegs[0].mIsFirst = 1;
}

CellObject::~CellObject() { exitCell(); }

void CellObject::exitCell() {
  for (CellLeg& leg : mLegs) {
    if (leg.mCell != nullptr) leg.mCell->exit(&leg);
  }
}

CellPyramid::~CellPyramid() { release(); }

void CellPyramid::release() {
  for (int i = 0; i < mLayerCount; ++i) QKRHeap::freeFromAnyHeap(mLayers[i].mCells);
  QKRHeap::freeFromAnyHeap(mLayers);
  mLayers = nullptr;
  mLayerCount = 0;
}

void CellPyramid::create(const float rect[4], float cellSize) {
  release();
  mOriginX = rect[0];
  mOriginZ = rect[1];
  mPassCount = 0;
  float size = cellSize;
  float w = cellsAcross(rect[2] - rect[0], size);
  float h = cellsAcross(rect[3] - rect[1], size);
  if (w > 200.0f || h > 200.0f) {
    size *= 1.5f;
    w = cellsAcross(rect[2] - rect[0], size);
    h = cellsAcross(rect[3] - rect[1], size);
  }
  if (!(size > 0.0f) || !(w >= 0.0f && w <= kMaxLayerCells) || !(h >= 0.0f && h <= kMaxLayerCells)) {
    Sys::panic(kPyramidFile, __LINE__, "cell pyramid over %f %f - %f %f (cell %f) is too large\n",
               rect[0], rect[1], rect[2], rect[3], cellSize);
    return;
  }
  mCellSize = size;
  mInverseCellSize = 1.0f / size;
  int width = w < 1.0f ? 1 : static_cast<int>(w);
  int height = h < 1.0f ? 1 : static_cast<int>(h);
  // Layers until one cell covers the larger side.
  const int larger = width > height ? width : height;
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
    layer.mCells = static_cast<Cell*>(QKRHeap::alloc(sizeof(Cell) * width * height, 4, nullptr));
    if (layer.mCells == nullptr) {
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
          Cell* children[4] = {below.getCell(2 * x, 2 * z), below.getCell(2 * x + 1, 2 * z),
                               below.getCell(2 * x, 2 * z + 1), below.getCell(2 * x + 1, 2 * z + 1)};
          for (int c = 0; c < 4; ++c) {
            parent->mChildren[c] = children[c];
            if (children[c] != nullptr) children[c]->mParent = parent;
          }
        }
      }
    }
    width = (width + 1) / 2;
    height = (height + 1) / 2;
  }
}

void CellPyramid::clear() {
  for (int k = 0; k < mLayerCount; ++k) {
    CellLayer& layer = mLayers[k];
    for (int i = 0; i < layer.mWidth * layer.mHeight; ++i) {
      layer.mCells[i].mLeg = nullptr;
      layer.mCells[i].mLegsInSubtree = 0;
    }
  }
  mPassCount = 0;
}

namespace {

// Truncation toward zero into the int range (NaN gives 0).
int toCell(float v) {
  if (!(v == v)) return 0;
  if (v > 1.0e9f) return 1000000000;
  if (v < -1.0e9f) return -1000000000;
  return static_cast<int>(v);
}

}  // namespace

int CellPyramid::computeLayerRect(const Sys::Sphere& sphere, CellRect& rect) const {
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
  object->exitCell();
  if (mLayerCount == 0) return;
  layerOut = computeLayerRect(sphere, rectOut);
  const CellRect& r = rectOut;
  if (static_cast<std::int64_t>(r.mZ1 - r.mZ0) * (r.mX1 - r.mX0) >= 11) return;
  const CellLayer& layer = mLayers[layerOut];
  int legNo = 0;
  for (int x = r.mX0; x <= r.mX1; ++x) {
    for (int z = r.mZ0; z <= r.mZ1; ++z, ++legNo) {
      if (legNo >= 4) return;
      Cell* cell = layer.getCell(x, z);
      if (cell != nullptr) cell->entry(&object->mLegs[legNo]);
    }
  }
}

CellIteratorArg::CellIteratorArg(const Sys::Sphere& sphere) : mSphere(sphere) {}

bool CellIterator::calcRect() {
  CellPyramid& p = *mArg.mCellMgr;
  const float inv = 1.0f / (p.mLayers[mLayer].mScale * p.mCellSize);
  const Vector3f& c = mArg.mSphere.mPosition;
  const float r = mArg.mSphere.mRadius;
  const float minX = std::trunc((c.x - r - p.mOriginX) * inv);
  const float minZ = std::trunc((c.z - r - p.mOriginZ) * inv);
  const float maxX = std::trunc((c.x + r - p.mOriginX) * inv);
  const float maxZ = std::trunc((c.z + r - p.mOriginZ) * inv);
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

void CellIterator::first() {
  mLeg = nullptr;
  CellPyramid* p = mArg.mCellMgr;
  if (p == nullptr || p->mLayerCount == 0) return;
  mPass = p->nextPass();
  mLayer = 0;
  if (!calcRect()) return;
  mX = mRect.mX0;
  mZ = mRect.mZ0;
  const Cell* cell = p->mLayers[0].getCell(mX, mZ);
  mLeg = cell != nullptr ? cell->mLeg : nullptr;
  if (mLeg == nullptr) step();
  advance();
}

void CellIterator::next() {
  if (mLeg == nullptr) return;
  step();
  advance();
}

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

bool CellIterator::accept(CellObject* object) {
  if (object->mPassID == mPass) return false;
  if (mArg.mCondition != nullptr && !mArg.mCondition->satisfy(object)) return false;
  if (mArg.mIgnoreDistance == 0) {
    const Vector3f pos = object->getPosition();
    Sys::Sphere bound;
    object->getBoundingSphere(bound);
    const float dx = pos.x - mArg.mSphere.mPosition.x;
    const float dz = pos.z - mArg.mSphere.mPosition.z;
    const float reach = mArg.mSphere.mRadius + bound.mRadius;
    if (dx * dx + dz * dz > reach * reach) return false;
  }
  object->mPassID = mPass;
  return true;
}

CellMgrParms::CellMgrParms()
    : Parameters("CellMgr"),
      mUseBuffer(this, makeFourCharId("p000"), "バッファを使う", false, false, true),
      mMagicNumber(this, makeFourCharId("p001"), "マジックナンバー", true, false, true),
      mGHalf(this, makeFourCharId("p002"), "G-Half", false, false, true),
      mUpdateMgr(this, makeFourCharId("p003"), "UpdateMgr", false, false, true) {
  sInstance = this;
}

CellMgrParms::~CellMgrParms() {
  if (sInstance == this) sInstance = nullptr;
}

}  // namespace Game
