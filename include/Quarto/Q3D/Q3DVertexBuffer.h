// File: Quarto/Q3D/Q3DVertexBuffer.h
//
// A model instance's vertex arrays: two sets of position, normal and
// colour arrays (set 0 the model data's own at first, set 1 supplied when
// something rewrites them each tick) and the arrays the shapes draw from
// this tick. Arrays keep the file's big-endian element order, as the
// graphics side reads them. Embedded in the model instance; frees nothing.
// Game thread only.
#pragma once

#include <cstdint>

class Q3DVertexData;

class Q3DVertexBuffer {
 public:
  Q3DVertexBuffer() { clear(); }
  ~Q3DVertexBuffer();
  void clear();

  // Set 0 and the current arrays become the data's; set 1 is cleared.
  void setVertexData(const Q3DVertexData* data);
  // Prepares two colour arrays for a colour calculator: with bit 0 of
  // `flags` both are copies of the data's colours, without it set 0 stays
  // the data's own; nothing when set 1 exists already.
  void allocColorArrays(std::uint32_t flags);
  // The current position, normal and colour arrays become the ones the
  // shapes draw from.
  void makeCurrent() const;
  // Swaps the two position and the two normal arrays, where both exist.
  void swapVtxPosArrayPointer();
  void swapVtxNrmArrayPointer();

  const Q3DVertexData* mVtxData;
  void* mVtxPosArray[2];
  void* mVtxNrmArray[2];
  void* mVtxColArray[2];
  void* mTransformedVtxPosArray[2];
  void* mTransformedVtxNrmArray[2];
  void* mCurrentVtxPos;
  void* mCurrentVtxNrm;
  void* mCurrentVtxCol;
};
