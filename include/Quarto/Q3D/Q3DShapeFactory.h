// File: Quarto/Q3D/Q3DShapeFactory.h
//
// Builds the shapes of a model from its SHP1 block (host order, checked
// by the model loader): matrix groups, their shape-matrix objects and
// display lists. Objects come from the current kit heap. Game thread only.
#pragma once

#include <cstdint>

class Q3DShape;
class Q3DShapeDraw;
class Q3DShapeMtx;

class Q3DShapeFactory {
 public:
  explicit Q3DShapeFactory(const std::uint8_t* block) : mBlock(block) {}

  // Shape `index` with its matrix groups; null when the heap runs out.
  Q3DShape* create(std::uint32_t index, std::uint32_t flags);
  // By matrix type: with load flag 0x10 the view-concatenating classes
  // (types 0-3), without it the plain (0-2) and multi (3) classes; null
  // for other types.
  Q3DShapeMtx* newShapeMtx(std::uint32_t flags, std::uint32_t index, std::uint32_t group) const;
  Q3DShapeDraw* newShapeDraw(std::uint32_t index, std::uint32_t group) const;
  // One zero-filled 192-byte vertex-command slot per shape, 32-aligned.
  std::uint8_t* allocVertexCommandBuffer(std::uint32_t count);

  // The SHP1 entry of shape `index` (through the index remap).
  const std::uint8_t* entry(std::uint32_t index) const;

 private:
  const std::uint8_t* mBlock;
  std::uint8_t* mVtxCommands = nullptr;
};
