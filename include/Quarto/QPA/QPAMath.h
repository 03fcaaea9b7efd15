// File: Quarto/QPA/QPAMath.h
//
// The particle system's small math: its vector normalisation (one refined
// reciprocal square root), the values derived from a random draw, safe
// float-to-integer conversions for data-driven values, and the matrix
// routines the steps and the game share. Angles are 16-bit (65536 units to
// a turn) and looked up in the kit's sine/cosine table.
#pragma once

#include <cstdint>

#include "vesper/mtx/types.h"

namespace QPAMath {

inline constexpr float kEpsilon = 3.8146973e-6f;  // 2^-18

// 1/sqrt(s) in double, to single, refined once.
float rsqrt(float s);
// Normalises v in place when its squared length exceeds 2^-18; returns
// whether it did.
bool normalise(float v[3]);
float squared(const float v[3]);
void cross(const float a[3], const float b[3], float out[3]);
float dot(const float a[3], const float b[3]);
// out = 3x3 part of m times v (out may be v).
void mulSR(const Mtx m, const float v[3], float out[3]);
void mulFull(const Mtx m, const float v[3], float out[3]);

// Values of a draw x.
float unit(std::uint32_t x);  // [0, 1)
inline float half(std::uint32_t x) { return unit(x) - 0.5f; }
inline float signedUnit(std::uint32_t x) { return 2.0f * unit(x) - 1.0f; }

// Table sine and cosine of a 16-bit angle.
float sin16(std::uint32_t angle);
float cos16(std::uint32_t angle);

// Truncation toward zero that saturates instead of overflowing (NaN: 0).
std::int32_t truncInt(float v);
std::int16_t truncS16(float v);  // the low 16 bits of truncInt
std::uint8_t truncU8(float v);   // the low 8 bits of truncInt

}  // namespace QPAMath

void QPAGetXYZRotateMtx(std::int16_t x, std::int16_t y, std::int16_t z, Mtx out);
void QPAGetYZRotateMtx(std::int16_t a, std::int16_t b, Mtx out);
void QPAGetDirMtx(const float direction[3], Mtx out);
void QPADecomposeMtx(const Mtx m, Mtx rotation, float scale[3], float translation[3]);
void QPAGetRotation(const Mtx m, Mtx rotation, float translation[3]);
void QPAGetRotationMtx(const Mtx m, Mtx rotation);
