// The console's matrix library: 3 x 4 model and camera matrices, 4 x 4
// projections and 3 x 4 texture projections.
//
// Every result is bit-exact across machines: each function performs its
// single-precision operations in one fixed order with no contraction into
// fused operations, and takes sine, cosine and tangent from musl. There is
// no tolerance anywhere: inverse() tests for a determinant of exactly 0.
// Any function that writes a matrix may be given the same matrix as input
// and output. Angles are radians, except the field of view of the two
// perspective builders, which is in degrees. Pure functions; any thread.
#pragma once

#include <cstdint>

#include "vesper/mtx/types.h"

namespace vesper::mtx {

void identity(Mtx m);
// Copies the 12 values; nothing when src is dst.
void copy(const Mtx src, Mtx dst);
// out = a x b, each taken as 4 x 4 with the implicit last row (0, 0, 0, 1).
void concat(const Mtx a, const Mtx b, Mtx out);
// out[i] = a x b[i] for i below count.
void concat_array(const Mtx a, const Mtx* b, Mtx* out, uint32_t count);
// Transposes the 3 x 3 part; the translation becomes 0.
void transpose(const Mtx src, Mtx out);
// Returns 1 and writes the inverse; returns 0 and leaves out untouched
// when the determinant is exactly 0.
uint32_t inverse(const Mtx src, Mtx out);
// The transposed inverse of the 3 x 3 part with translation 0; the same
// return rule as inverse().
uint32_t inverse_transpose(const Mtx src, Mtx out);

void trans(Mtx m, float x, float y, float z);
// dst = src with (x, y, z) added to the translation column.
void trans_apply(const Mtx src, Mtx dst, float x, float y, float z);
void scale(Mtx m, float x, float y, float z);
// dst = scale(x, y, z) x src: rows 0, 1, 2 multiplied by x, y, z.
void scale_apply(const Mtx src, Mtx dst, float x, float y, float z);

// Rotation about the axis 'x', 'y' or 'z' (either case); any other
// character leaves m unchanged.
void rot_rad(Mtx m, char axis, float radians);
void rot_trig(Mtx m, char axis, float sine, float cosine);
// Rotation about an arbitrary axis, which is normalised first.
void rot_axis_rad(Mtx m, const Vec* axis, float radians);
// Rotation of a quaternion of any non-zero length (zero is not checked).
void quat(Mtx m, const Quaternion* q);
// Reflection in the plane through point with the given unit normal.
void reflect(Mtx m, const Vec* point, const Vec* normal);
// World-to-camera matrix; the camera looks along its -z axis, row 2 points
// from the target to the camera.
void look_at(Mtx m, const Vec* camera, const Vec* up, const Vec* target);
// ro[j][i] = m[i][j].
void reorder(const Mtx m, ROMtx ro);

// dst = m x (x, y, z, 1); dst may be src.
void mult_vec(const Mtx m, const Vec* src, Vec* dst);
// dst = the 3 x 3 part of m x src; dst may be src.
void mult_vec_sr(const Mtx m, const Vec* src, Vec* dst);
void mult_vec_array(const Mtx m, const Vec* src, Vec* dst, uint32_t count);
void mult_vec_array_sr(const Mtx m, const Vec* src, Vec* dst, uint32_t count);
void ro_mult_vec_array(const ROMtx ro, const Vec* src, Vec* dst, uint32_t count);

// Projections that map eye depth -near ... -far to -1 ... 0 after the
// division by w = -z. Division by zero is not checked.
void frustum(Mtx44 m, float top, float bottom, float left, float right, float near_z,
             float far_z);
void perspective(Mtx44 m, float fovy_degrees, float aspect, float near_z, float far_z);
void ortho(Mtx44 m, float top, float bottom, float left, float right, float near_z,
           float far_z);

// 3 x 4 texture-coordinate projections with scale (s, t) and translation.
void light_frustum(Mtx m, float top, float bottom, float left, float right, float near_z,
                   float scale_s, float scale_t, float trans_s, float trans_t);
void light_perspective(Mtx m, float fovy_degrees, float aspect, float scale_s, float scale_t,
                       float trans_s, float trans_t);
void light_ortho(Mtx m, float top, float bottom, float left, float right, float scale_s,
                 float scale_t, float trans_s, float trans_t);

}  // namespace vesper::mtx
