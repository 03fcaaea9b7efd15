// File: Quarto/Q3D/Q3DMtxUtil.h
//
// Small matrix functions of the model code: billboards, the inverse
// transpose of a 3x3 part, concatenation over arrays, rotation and
// translation from 16-bit angles (through the kit's sine table) and
// column scaling. Matrices are row-major, rows of four with the
// translation in the fourth column. Pure functions; any thread.
#pragma once

#include <cstdint>

#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "Quarto/Q3D/Q3DTransformInfo.h"

// The 3x3 part becomes diag(|column 0|, |column 1|, |column 2|).
void Q3DCalcBillboardMtx(Q3DMtx34 m);
// Keeps column 1; column 0 = (|column 0|, 0, 0); column 2 =
// |column 2| x normalize(0, -m[2][1], m[1][1]).
void Q3DCalcYBillboardMtx(Q3DMtx34 m);
// out = inverse transpose of m's 3x3 part; out untouched when singular.
void Q3DCalcInverseTranspose(const Q3DMtx34 m, Q3DMtx33 out);
void Q3DConcatMtxArray(const Q3DMtx34 a, const Q3DMtx34* src, Q3DMtx34* dst, std::uint32_t count);
// Rz . Ry . Rx with the translation; the record's scale is not used.
void Q3DMakeRotTransMtx(const Q3DTransformInfo& t, Q3DMtx34 out);
void Q3DMakeRotTransMtxFromAngles(std::int16_t rx, std::int16_t ry, std::int16_t rz, float tx,
                                  float ty, float tz, Q3DMtx34 out);
void Q3DScaleMtxColumns(Q3DMtx34 m, const float v[3]);
void Q3DScaleMtx33Columns(Q3DMtx33 m, const float v[3]);
