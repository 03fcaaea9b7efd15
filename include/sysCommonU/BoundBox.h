// File: sysCommonU/BoundBox.h
//
// An axis-aligned box (minimum, then maximum) and the game's four-byte
// colour, with their stream forms. Plain values; any thread.
#pragma once

#include <cstdint>

#include "sysCommonU/Geometry.h"
#include "sysCommonU/Vector3.h"

class Stream;
struct Matrix34;

struct BoundBox {
  // Centre the middle of the box, radius the larger distance to a corner.
  void getBoundingSphere(Sys::Sphere& sphere) const;
  // The box of the eight corners through the matrix.
  void transform(const Matrix34& matrix);
  // Six floats: the minimum, then the maximum.
  void read(Stream& stream);

  Vector3f mMin;
  Vector3f mMax;
};

struct Color4 {
  // Four bytes r, g, b, a.
  void read(Stream& stream);
  void write(Stream& stream);

  std::uint8_t r, g, b, a;
};
