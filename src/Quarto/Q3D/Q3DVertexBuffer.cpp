// A model instance's vertex arrays.
#include "Quarto/Q3D/Q3DVertexBuffer.h"

#include <cstring>
#include <utility>

#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/QKernel/QKRHeap.h"

Q3DVertexBuffer::~Q3DVertexBuffer() = default;

void Q3DVertexBuffer::clear() {
  mVtxData = nullptr;
  for (int i = 0; i < 2; ++i) {
    mVtxPosArray[i] = nullptr;
    mVtxNrmArray[i] = nullptr;
    mVtxColArray[i] = nullptr;
    mTransformedVtxPosArray[i] = nullptr;
    mTransformedVtxNrmArray[i] = nullptr;
  }
  mCurrentVtxPos = nullptr;
  mCurrentVtxNrm = nullptr;
  mCurrentVtxCol = nullptr;
}

// Nothing is copied: slot 0, the transformed arrays and the current pointers alias the model's own
// arrays, and slot 1 of each pair stays null. Null data leaves the buffer cleared.
void Q3DVertexBuffer::setVertexData(const Q3DVertexData* data) {
  clear();
  mVtxData = data;
  if (data == nullptr) return;
  mVtxPosArray[0] = const_cast<std::uint8_t*>(data->mVtxPosArray);
  mVtxNrmArray[0] = const_cast<std::uint8_t*>(data->mVtxNrmArray);
  mVtxColArray[0] = const_cast<std::uint8_t*>(data->mVtxColorArray[0]);
  mTransformedVtxPosArray[0] = mVtxPosArray[0];
  mTransformedVtxNrmArray[0] = mVtxNrmArray[0];
  mCurrentVtxPos = mVtxPosArray[0];
  mCurrentVtxNrm = mVtxNrmArray[0];
  mCurrentVtxCol = mVtxColArray[0];
}

namespace {

// A 32-byte aligned copy of the data's colours (4 bytes each).
void* copyColours(const Q3DVertexData* data) {
  const std::uint32_t bytes = data->mColNum * 4;
  // A model without colours still gets a 32-byte block, so a non-null slot 1 can mark the arrays
  // as made.
  void* copy = operator new[](bytes == 0 ? 32 : bytes, 32);
  if (copy != nullptr && data->mVtxColorArray[0] != nullptr) {
    std::memcpy(copy, data->mVtxColorArray[0], bytes);
  }
  return copy;
}

}  // namespace

void Q3DVertexBuffer::allocColorArrays(std::uint32_t flags) {
  // A filled slot 1 means an earlier call has done the work, so a repeat call keeps the arrays and
  // their colours.
  if (mVtxColArray[1] != nullptr || mVtxData == nullptr) return;
  // Bit 0 gives slot 0 a copy of its own; without it slot 0 stays on the model's colours. Slot 1
  // is a copy either way.
  if ((flags & 1) != 0) {
    mVtxColArray[0] = copyColours(mVtxData);
  } else {
    mVtxColArray[0] = const_cast<std::uint8_t*>(mVtxData->mVtxColorArray[0]);
  }
  mVtxColArray[1] = copyColours(mVtxData);
}

void Q3DVertexBuffer::swapVtxPosArrayPointer() {
  if (mVtxPosArray[0] != nullptr && mVtxPosArray[1] != nullptr) std::swap(mVtxPosArray[0], mVtxPosArray[1]);
}

void Q3DVertexBuffer::swapVtxNrmArrayPointer() {
  if (mVtxNrmArray[0] != nullptr && mVtxNrmArray[1] != nullptr) std::swap(mVtxNrmArray[0], mVtxNrmArray[1]);
}

// Hands over pointers, not vertices: after a change such as the new mCurrentVtxCol from
// Q3DVtxColorCalc::calc(), another call is needed to publish it.
void Q3DVertexBuffer::makeCurrent() const {
  q3dShapeState.mVtxPos = mCurrentVtxPos;
  q3dShapeState.mVtxNrm = mCurrentVtxNrm;
  q3dShapeState.mVtxColor = mCurrentVtxCol;
}
