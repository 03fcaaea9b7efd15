// File: Quarto/Q3D/Q3DTexMtx.cpp
//
// Texture matrix calculation and load, light load, the SRT builders.
#include "Quarto/Q3D/Q3DTexMtx.h"

#include <cstddef>
#include <cstring>

#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DVD.h"
#include "Quarto/math/QMath.h"
#include "vesper/mtx/mtx.h"

namespace {

// Texture projections for texture-coordinate and position sources.
constexpr float kPst[3][4] = {{0.5f, 0, 0.5f, 0}, {0, -0.5f, 0.5f, 0}, {0, 0, 1, 0}};
// Maps x from -1..1 to 0..1 and flips y, so y = 1 becomes 0 and y = -1 becomes 1. The offsets sit
// in the last column here, but in the third column of kPst.
constexpr float kPxyz[3][4] = {{0.5f, 0, 0, 0.5f}, {0, -0.5f, 0, 0.5f}, {0, 0, 1, 0}};

// The cast to unsigned makes negative angles wrap instead of indexing below the table: -16384
// becomes 49152 and reads entry 1536. Angles that differ only in their low five bits share an
// entry.
void sinCos(std::int16_t angle, float& s, float& c) {
  const int index = (static_cast<std::uint16_t>(angle) >> 5) & 2047;
  s = QMath::sinCosTable[index][0];
  c = QMath::sinCosTable[index][1];
}

// The calc methods pass the same array as a and out, so the library routine behind this has to
// allow that.
void concat(const float a[3][4], const float b[3][4], float out[3][4]) {
  vesper::mtx::concat(a, b, out);
}

// Goes through tmp because Q3DConcatMtx34x44 writes out while it still reads a, and callers pass
// one array for both.
void concat44(const float a[3][4], const float b[4][4], float out[3][4]) {
  float tmp[3][4];
  Q3DConcatMtx34x44(a, b, tmp);
  std::memcpy(out, tmp, sizeof(tmp));
}

}  // namespace

// Moves the centre to the origin, rotates, scales, then moves back and adds the translation. With
// no rotation or translation, scale 2 and centre 0.5, the offset is 0.5 - 1 = -0.5, so 0.5 maps to
// itself.
void Q3DMakeTexSRTMtx(const Q3DTextureSRTInfo& srt, float cS, float cT, float out[3][4]) {
  float s, c;
  sinCos(srt.rotation, s, c);
  out[0][0] = c * srt.scaleS;
  out[0][1] = -s * srt.scaleS;
  out[0][2] = 0;
  out[0][3] = srt.transS + cS - c * srt.scaleS * cS + s * srt.scaleS * cT;
  out[1][0] = s * srt.scaleT;
  out[1][1] = c * srt.scaleT;
  out[1][2] = 0;
  out[1][3] = srt.transT + cT - s * srt.scaleT * cS - c * srt.scaleT * cT;
  out[2][0] = 0;
  out[2][1] = 0;
  out[2][2] = 1;
  out[2][3] = 0;
}

// Moves the translation into the third column, so it is multiplied by the third input coordinate.
// This pairs with kPst, whose offsets sit in that column as well.
void Q3DMakeTexSRTMtxST(const Q3DTextureSRTInfo& srt, float cS, float cT, float out[3][4]) {
  Q3DMakeTexSRTMtx(srt, cS, cT, out);
  out[0][2] = out[0][3];
  out[1][2] = out[1][3];
  out[0][3] = 0;
  out[1][3] = 0;
}

// Rotates about 0.5, 0.5 and takes no centre from the caller. Scaling in T keeps t = 1 in place:
// with scaleT 2 and no rotation or translation the offset is -1.5 + 0.5 = -1, so 1 maps to 2 - 1 =
// 1.
void Q3DMakeTexSRTMayaMtx(const Q3DTextureSRTInfo& srt, float out[3][4]) {
  float s, c;
  sinCos(srt.rotation, s, c);
  out[0][0] = srt.scaleS * c;
  out[0][1] = srt.scaleT * s;
  out[0][2] = 0;
  out[0][3] = c * (srt.transS - 0.5f) - s * (srt.scaleT + srt.transT - 0.5f) + 0.5f;
  out[1][0] = -srt.scaleS * s;
  out[1][1] = srt.scaleT * c;
  out[1][2] = 0;
  out[1][3] = -s * (srt.transS - 0.5f) - c * (srt.scaleT + srt.transT - 0.5f) + 0.5f;
  out[2][0] = 0;
  out[2][1] = 0;
  out[2][2] = 1;
  out[2][3] = 0;
}

void Q3DMakeTexSRTMayaMtxST(const Q3DTextureSRTInfo& srt, float out[3][4]) {
  Q3DMakeTexSRTMayaMtx(srt, out);
  out[0][2] = out[0][3];
  out[1][2] = out[1][3];
  out[0][3] = 0;
  out[1][3] = 0;
}

// Uses the bottom row of b as given instead of assuming 0, 0, 0, 1. out must not overlap a or b.
void Q3DConcatMtx34x44(const float a[3][4], const float b[4][4], float out[3][4]) {
  for (int r = 0; r < 3; ++r) {
    for (int col = 0; col < 4; ++col) {
      out[r][col] = a[r][0] * b[0][col] + a[r][1] * b[1][col] + a[r][2] * b[2][col] +
                    a[r][3] * b[3][col];
    }
  }
}

Q3DTexMtx::Q3DTexMtx() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

// Copies the entry's 100 bytes as they are, and entry must provide that many. mMtx lies behind
// them and stays zero until a calc method fills it.
Q3DTexMtx::Q3DTexMtx(const void* entry) : Q3DTexMtx() {
  std::memcpy(static_cast<void*>(this), entry, 100);
}

void Q3DTexMtx::makeS3(float out[3][4]) const {
  if ((mMode & kMayaStyle) != 0) {
    Q3DMakeTexSRTMayaMtx(mSRT, out);
  } else {
    Q3DMakeTexSRTMtx(mSRT, mCenter[0], mCenter[1], out);
  }
}

void Q3DTexMtx::makeS2(float out[3][4]) const {
  if ((mMode & kMayaStyle) != 0) {
    Q3DMakeTexSRTMayaMtxST(mSRT, out);
  } else {
    Q3DMakeTexSRTMtxST(mSRT, mCenter[0], mCenter[1], out);
  }
}

// The product is SRT, projection, mEffect, m, read right to left as applied to a coordinate. Each
// mode leaves out the factors it does not need: mode 1 has no projection or effect, mode 4 ignores
// m, and mode 0 or an unlisted mode keeps the SRT alone.
void Q3DTexMtx::calc(const float m[3][4]) {
  float s[3][4];
  switch (mMode & 0x3F) {
    case 1:
      makeS3(s);
      concat(s, m, mMtx);
      break;
    case 2:
    case 3:
    case 5:
      makeS3(s);
      concat44(s, mEffect, s);
      concat(s, m, mMtx);
      break;
    case 4:
      makeS3(s);
      concat44(s, mEffect, mMtx);
      break;
    case 6:
      makeS3(s);
      concat(s, kPxyz, s);
      concat(s, m, mMtx);
      break;
    case 7:
      makeS2(s);
      concat(s, kPst, s);
      concat(s, m, mMtx);
      break;
    case 8:
    case 9:
    case 11:
      makeS2(s);
      concat(s, kPst, s);
      concat44(s, mEffect, s);
      concat(s, m, mMtx);
      break;
    case 10:
      makeS3(s);
      concat(s, kPxyz, s);
      concat44(s, mEffect, s);
      concat(s, m, mMtx);
      break;
    default:
      makeS3(mMtx);
      break;
  }
}

// Builds the same products as calc, but modes 1, 3, 6, 7 and 9 leave out m, so mode 1 comes down
// to the plain SRT.
void Q3DTexMtx::calcPostTexMtx(const float m[3][4]) {
  float s[3][4];
  switch (mMode & 0x3F) {
    case 2:
    case 5:
      makeS3(s);
      concat44(s, mEffect, s);
      concat(s, m, mMtx);
      break;
    case 3:
    case 4:
      makeS3(s);
      concat44(s, mEffect, mMtx);
      break;
    case 6:
      makeS3(s);
      concat(s, kPxyz, mMtx);
      break;
    case 7:
      makeS2(s);
      concat(s, kPst, mMtx);
      break;
    case 8:
    case 11:
      makeS2(s);
      concat(s, kPst, s);
      concat44(s, mEffect, s);
      concat(s, m, mMtx);
      break;
    case 9:
      makeS2(s);
      concat(s, kPst, s);
      concat44(s, mEffect, mMtx);
      break;
    case 10:
      makeS3(s);
      concat(s, kPxyz, s);
      concat44(s, mEffect, s);
      concat(s, m, mMtx);
      break;
    default:
      makeS3(mMtx);
      break;
  }
}

// Reserves for the larger case, a 5-byte header and 12 floats. Slots advance by 3, one per matrix
// row: index 1 goes to slot 67 as a post matrix and to slot 33 otherwise.
void Q3DTexMtx::load(std::uint32_t index) const {
  Q3DVDRoom(53);
  if ((q3dSys.mFlags & Q3DSys::kPostTexMtx) != 0) {
    Q3DVDLoadPostTexMtx(mMtx, 64 + 3 * index);
  } else {
    Q3DVDLoadTexMtx(mMtx, 30 + 3 * index, mProjection);
  }
}

// The four setters do not check for room themselves, so it is done here: 17 bytes for position, 29
// for attenuation, 9 for colour and 17 for direction make 72. The mask is turned back into an
// index by Q3DLightIndex, where an index of 8 to 31 ends up as light 0.
void Q3DLightObj::load(std::uint32_t index) const {
  Q3DVDRoom(72);
  const std::uint32_t mask = 1u << (index & 31);
  Q3DVDSetLightPos(mask, mPosition[0], mPosition[1], mPosition[2]);
  Q3DVDSetLightAttn(mask, mAngleAttn[0], mAngleAttn[1], mAngleAttn[2], mDistAttn[0], mDistAttn[1],
                    mDistAttn[2]);
  Q3DVDSetLightColor(mask, static_cast<std::uint32_t>(mColor[0]) << 24 |
                               static_cast<std::uint32_t>(mColor[1]) << 16 |
                               static_cast<std::uint32_t>(mColor[2]) << 8 | mColor[3]);
  Q3DVDSetLightDir(mask, mDirection[0], mDirection[1], mDirection[2]);
}

static_assert(offsetof(Q3DTexMtx, mMtx) == 100, "the file's entry is the first 100 bytes");
