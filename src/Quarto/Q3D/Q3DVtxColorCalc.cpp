// File: Quarto/Q3D/Q3DVtxColorCalc.cpp
//
// Vertex-colour animation into a model's colour arrays.
#include "Quarto/Q3D/Q3DVtxColorCalc.h"

#include <utility>

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DVertexBuffer.h"

Q3DVtxColorCalc::~Q3DVtxColorCalc() = default;

void Q3DVtxColorCalc::calcModel(Q3DModel* model) { calc(&model->mVertexBuffer); }

void Q3DVtxColorCalc::calc(Q3DVertexBuffer* buffer) {
  // Both arrays must exist, which takes an earlier allocColorArrays() on the buffer; otherwise the
  // current colours stay as they are.
  if ((mFlags & kEnabled) == 0 || mAnm == nullptr || buffer->mVtxColArray[0] == nullptr ||
      buffer->mVtxColArray[1] == nullptr) {
    return;
  }
  // The swap comes before the writes, so they go to the array that was in the back. Colours no
  // track names keep what that array last held.
  std::swap(buffer->mVtxColArray[0], buffer->mVtxColArray[1]);
  auto* colors = static_cast<std::uint8_t*>(buffer->mVtxColArray[0]);
  // Indices past the model's colours are left alone rather than written
  // outside the array.
  const std::uint32_t count = buffer->mVtxData != nullptr ? buffer->mVtxData->mColNum : 0;
  for (std::uint16_t i = 0; i < mAnm->mTrackCount[0]; ++i) {
    Q3DColor c{0, 0, 0, 0};
    mAnm->getColor(0, i, &c);
    const std::uint8_t* indices = mAnm->getIndices(0, i);
    const std::uint16_t n = mAnm->getIndexCount(0, i);
    for (std::uint16_t k = 0; indices != nullptr && k < n; ++k) {
      // Indices are big-endian 16-bit values: bytes 1 and 2 give 1 * 256 + 2 = 258, so the colour
      // goes to byte 1032.
      const std::uint32_t v = static_cast<std::uint32_t>(indices[2 * k] << 8 | indices[2 * k + 1]);
      if (v >= count) continue;
      std::uint8_t* at = colors + 4 * v;
      at[0] = c.r, at[1] = c.g, at[2] = c.b, at[3] = c.a;
    }
  }
  buffer->mCurrentVtxCol = colors;
}
