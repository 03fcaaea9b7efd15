// File: Quarto/Q3D/Q3DShape.cpp
//
// Shapes, their display lists and shape-matrix objects, and the factory
// that builds them from SHP1.
#include "Quarto/Q3D/Q3DShape.h"

#include <new>

#include "Q3D/Q3DMaterialLayout.h"
#include "Quarto/Q3D/Q3DShapeFactory.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "vesper/vx/display_list.h"

Q3DShapeDraw::~Q3DShapeDraw() = default;
Q3DShapeMtx::~Q3DShapeMtx() = default;
Q3DShapeMtxMulti::~Q3DShapeMtxMulti() = default;
Q3DShapeMtxConcatView::~Q3DShapeMtxConcatView() = default;
Q3DShapeMtxBBoardConcatView::~Q3DShapeMtxBBoardConcatView() = default;
Q3DShapeMtxYBBoardConcatView::~Q3DShapeMtxYBBoardConcatView() = default;
Q3DShapeMtxMultiConcatView::~Q3DShapeMtxMultiConcatView() = default;
Q3DShape::~Q3DShape() = default;

void Q3DShapeDraw::draw() const {
  vesper::vx::call_display_list(mList, mSize);
}

// Puts the shape in a state with nothing to draw: no groups, no lists and no arrays.
void Q3DShape::initialize() {
  mMaterial = nullptr;
  mIndex = 0xFFFF;
  mMtxGroupNum = 0;
  mFlags = 0;
  mRadius = 0.0f;
  for (int i = 0; i < 3; ++i) mMin[i] = mMax[i] = 0.0f;
  mVtxCommands = nullptr;
  mVtxDesc = nullptr;
  mShapeMtx = nullptr;
  mShapeDraw = nullptr;
  mCurrentMtx[0] = kDefaultMtxWord0;
  mCurrentMtx[1] = kDefaultMtxWord1;
  mDrawMtxData = nullptr;
  mVertexData = nullptr;
  mUsesNBT = 0;
  mHasMtxIndices = 0;
  mScaleFlags = nullptr;
  mDrawMtx = nullptr;
  mNrmMtx = nullptr;
  // Never null from here on, so a shape drawn without a matrix buffer still reads a view number.
  // prepareDraw() redirects it to the buffer's own.
  mCurrentView = &q3dSys.mDefaultViewCell;
  mBumpIndex = 0;
  for (Array& a : mArrays) a = Array{nullptr, 0, 0};
}

// Goes through a table of 16-bit numbers to the 40-byte records, so several shapes can share one
// record. Index 3 reads the number at byte 6 of the table; a 1 there leads to byte 40 of the
// records.
const std::uint8_t* Q3DShapeFactory::entry(std::uint32_t index) const {
  const std::uint16_t e = q3dU16(mBlock + q3dU32(mBlock + 16) + 2 * index);
  return mBlock + q3dU32(mBlock + 12) + 40u * e;
}

// One allocation holds a 192-byte list for each shape. It has to come before create(), which hands
// out the slots, and kVtxCommandSize must not exceed 192 or neighbouring lists would overlap.
std::uint8_t* Q3DShapeFactory::allocVertexCommandBuffer(std::uint32_t count) {
  mVtxCommands = static_cast<std::uint8_t*>(QKRHeap::alloc(count * 192u, 32, nullptr));
  // The draw state knows the list loaded last by its address; a new buffer
  // can lie where a freed model's lists were, so the next shape loads its
  // list whatever its address.
  q3dShapeState.mVtxCommands = nullptr;
  return mVtxCommands;
}

Q3DShape* Q3DShapeFactory::create(std::uint32_t index, std::uint32_t flags) {
  const std::uint8_t* e = entry(index);
  auto* shape = new (4) Q3DShape;
  if (shape == nullptr) return nullptr;
  shape->mMtxGroupNum = q3dU16(e + 2);
  shape->mRadius = q3dF32(e + 12);
  for (int i = 0; i < 3; ++i) {
    shape->mMin[i] = q3dF32(e + 16 + 4 * i);
    shape->mMax[i] = q3dF32(e + 28 + 4 * i);
  }
  // Points into the block rather than to a copy, so the block must stay in memory as long as the
  // shape.
  shape->mVtxDesc = mBlock + q3dU32(mBlock + 24) + q3dU16(e + 4);
  // The slot follows the shape's index, not its record, so shapes that share a record still get
  // lists of their own. Without a buffer the pointer is null and makeVtxCommands() builds nothing.
  shape->mVtxCommands = mVtxCommands != nullptr ? mVtxCommands + 192u * index : nullptr;
  const std::uint32_t groups = shape->mMtxGroupNum;
  if (groups != 0) {
    shape->mShapeMtx =
        static_cast<Q3DShapeMtx**>(QKRHeap::alloc(groups * sizeof(Q3DShapeMtx*), 4, nullptr));
    shape->mShapeDraw =
        static_cast<Q3DShapeDraw**>(QKRHeap::alloc(groups * sizeof(Q3DShapeDraw*), 4, nullptr));
    if (shape->mShapeMtx == nullptr || shape->mShapeDraw == nullptr) return nullptr;
  }
  for (std::uint32_t g = 0; g < groups; ++g) {
    // A null matrix object, as for an unknown matrix type, is accepted because the draw loops skip
    // it. A missing draw object makes the whole creation fail.
    shape->mShapeMtx[g] = newShapeMtx(flags, index, g);
    shape->mShapeDraw[g] = newShapeDraw(index, g);
    if (shape->mShapeDraw[g] == nullptr) return nullptr;
  }
  shape->mIndex = static_cast<std::uint16_t>(index);
  return shape;
}

Q3DShapeMtx* Q3DShapeFactory::newShapeMtx(std::uint32_t flags, std::uint32_t index,
                                          std::uint32_t g) const {
  const std::uint8_t* e = entry(index);
  const std::uint8_t* group = mBlock + q3dU32(mBlock + 36) + 8u * (q3dU16(e + 6) + g);
  const std::uint16_t drawMtx = q3dU16(group);
  const std::uint16_t slots = q3dU16(group + 2);
  // The cast comes before the addition, so the offset counts 16-bit entries: 5 means 10 bytes.
  const auto* table = reinterpret_cast<const std::uint16_t*>(mBlock + q3dU32(mBlock + 28)) +
                      q3dU32(group + 4);
  const bool concat = (flags & 0x10) != 0;
  switch (e[0]) {
    case 0:
      return concat ? new (4) Q3DShapeMtxConcatView(drawMtx) : new (4) Q3DShapeMtx(drawMtx);
    case 1:
      // Billboards exist only in the concatenating form. Without flag 0x10 both billboard types
      // get the plain matrix object.
      return concat ? new (4) Q3DShapeMtxBBoardConcatView(drawMtx)
                    : new (4) Q3DShapeMtx(drawMtx);
    case 2:
      return concat ? new (4) Q3DShapeMtxYBBoardConcatView(drawMtx)
                    : new (4) Q3DShapeMtx(drawMtx);
    case 3:
      if (concat) return new (4) Q3DShapeMtxMultiConcatView(drawMtx, slots, table);
      return new (4) Q3DShapeMtxMulti(drawMtx, slots, table);
    default:
      return nullptr;
  }
}

Q3DShapeDraw* Q3DShapeFactory::newShapeDraw(std::uint32_t index, std::uint32_t g) const {
  const std::uint8_t* e = entry(index);
  // The eight-byte draw record holds the list's size, then its offset in the display-list data.
  // Its first group number is at e + 8, apart from the one at e + 6 for the matrix groups.
  const std::uint8_t* draw = mBlock + q3dU32(mBlock + 40) + 8u * (q3dU16(e + 8) + g);
  return new (4) Q3DShapeDraw(q3dU32(draw), mBlock + q3dU32(mBlock + 32) + q3dU32(draw + 4));
}
