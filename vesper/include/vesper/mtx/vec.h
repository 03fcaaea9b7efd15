// The console's vector library: arithmetic, products, lengths, distances
// and normalisation of 3-vectors.
//
// Results are bit-exact across machines (fixed operation order, no
// contraction, musl's square root). The functions marked "estimate" are
// built on a reproduction of the console processor's reciprocal-square-root
// estimate with one refinement step, so they differ from the exact forms in
// the last bits: normalize_estimate of (1, 0, 0) is 0.99999994, not 1.
// Every function takes pointers and accepts the same vector as input and
// output. Pure functions; any thread.
#pragma once

#include "vesper/mtx/types.h"

namespace vesper::vec {

void add(const Vec* a, const Vec* b, Vec* out);
void sub(const Vec* a, const Vec* b, Vec* out);
void scale(const Vec* src, Vec* out, float s);

// (x*x + y*y) + z*z.
float square_mag(const Vec* v);
// fmaf(z, z, x*x) + y*y: the console's fused form, used by mag_estimate.
float square_mag_fused(const Vec* v);
float mag(const Vec* v);
// Estimate; 0 for the zero vector.
float mag_estimate(const Vec* v);
// v / |v| through 1 / sqrt; a zero vector gives NaNs or infinities.
void normalize(const Vec* v, Vec* out);
// Estimate; the zero vector gives NaN in every component.
void normalize_estimate(const Vec* v, Vec* out);

float dot(const Vec* a, const Vec* b);
// All three components are computed before out is written.
void cross(const Vec* a, const Vec* b, Vec* out);
// Unit vector halfway between -a and -b (estimate); the zero vector when
// they cancel.
void half_angle(const Vec* a, const Vec* b, Vec* out);
// Unit reflection of -incident about normal (estimate).
void reflect(const Vec* incident, const Vec* normal, Vec* out);

// ((dx*dx + dy*dy) + dz*dz). The two names share one body.
float square_distance(const Vec* a, const Vec* b);
float square_distance_fast(const Vec* a, const Vec* b);
float distance(const Vec* a, const Vec* b);
// Estimate; exactly 0 for equal points.
float distance_estimate(const Vec* a, const Vec* b);

// The processor's table-driven reciprocal-square-root estimate of q, before
// refinement: NaN for NaN or a negative q, 0 for +infinity, +-infinity for
// +-0. rsqrt_estimate(1.0) is 0.99981689453125.
double rsqrt_estimate(double q);
// The estimate of q refined by one Newton step in single precision, as the
// estimate operations use it.
float rsqrt_refined(float q);

}  // namespace vesper::vec
