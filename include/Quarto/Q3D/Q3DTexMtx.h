// File: Quarto/Q3D/Q3DTexMtx.h
//
// Texture matrices and lights of a material: `Q3DTexMtx` turns a texture
// transform (scale, rotation, translation, effect matrix and mode) and the
// current model matrix into the matrix a texture generator uses and loads
// it into the transform unit; `Q3DLightObj` loads one light. The SRT
// builders are shared with the material animation. Game thread only.
#pragma once

#include <cstdint>

struct Q3DTextureSRTInfo {
  float scaleS;
  float scaleT;
  std::int16_t rotation;  // 0x10000 a turn
  std::uint16_t reserved;
  float transS;
  float transT;
};

// The first five fields are a material file's 100-byte texture matrix
// entry, copied unchanged.
class Q3DTexMtx {
 public:
  // Modes in the low six bits of the mode byte; bit 7 selects the
  // Maya-style transform.
  static constexpr std::uint8_t kMayaStyle = 0x80;

  Q3DTexMtx();
  // Copies a host-order 100-byte texture matrix entry.
  explicit Q3DTexMtx(const void* entry);

  void calc(const float model[3][4]);
  void calcPostTexMtx(const float model[3][4]);
  // Loads the matrix as texture matrix 30 + 3i, or in post-texture-matrix
  // mode as post matrix 64 + 3i, into the current display list.
  void load(std::uint32_t index) const;

  std::uint8_t mProjection;
  std::uint8_t mMode;
  std::uint8_t mReserved[2];
  float mCenter[3];
  Q3DTextureSRTInfo mSRT;
  float mEffect[4][4];
  float mMtx[3][4];

  // The SRT matrix in its 3-row form, and in the projection form with
  // the translation in column 2 (Maya style when the mode byte says so).
  void makeS3(float out[3][4]) const;
  void makeS2(float out[3][4]) const;
};

static_assert(sizeof(Q3DTextureSRTInfo) == 20);

struct Q3DLightObj {
  // Writes position, attenuation, colour and direction of light i (an
  // index of 8 or more loads light 0) into the current display list.
  void load(std::uint32_t index) const;

  float mPosition[3];
  float mDirection[3];
  std::uint8_t mColor[4];  // R, G, B, A
  float mAngleAttn[3];
  float mDistAttn[3];
};

// The SRT builders: basic style with translation in column 3 or column 2,
// Maya style likewise.
void Q3DMakeTexSRTMtx(const Q3DTextureSRTInfo& srt, float centerS, float centerT,
                      float out[3][4]);
void Q3DMakeTexSRTMtxST(const Q3DTextureSRTInfo& srt, float centerS, float centerT,
                        float out[3][4]);
void Q3DMakeTexSRTMayaMtx(const Q3DTextureSRTInfo& srt, float out[3][4]);
void Q3DMakeTexSRTMayaMtxST(const Q3DTextureSRTInfo& srt, float out[3][4]);
// out = a (3x4) x b (4x4); out may not alias a.
void Q3DConcatMtx34x44(const float a[3][4], const float b[4][4], float out[3][4]);
