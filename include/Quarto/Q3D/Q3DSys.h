// File: Quarto/Q3D/Q3DSys.h
//
// The one global record of the kit's 3D drawing state: view matrix, flags,
// the current texture table and draw buffers, the texture size table that
// texture loads fill and the TEV blocks read, the display-list writer
// record the material builds write through, and the lookup tables of the
// material blocks. Plain data; game thread only.
#pragma once

#include <cstdint>

#include "vesper/vd/vd.h"

class Q3DTexture;
class Q3DDrawBuffer;
class Q3DMatPacket;
class Q3DModelData;
struct Q3DNBTScale;
class Q3DModel;

struct Q3DTexSize {
  std::uint16_t width;
  std::uint16_t height;
  std::uint16_t sBias;
  std::uint16_t tBias;
};

class Q3DSys {
 public:
  // Post-texture-matrix mode (texture matrices load as post matrices).
  static constexpr std::uint32_t kPostTexMtx = 0x40000000;
  static constexpr std::uint32_t kSkipSharedDL = 0x2;

  Q3DSys();
  // Back to the start values (tests and the program's restart).
  void reset();
  // Current NBT scale := the record's vector when it is enabled, else none.
  void loadNBTScale(const Q3DNBTScale* scale);

  // Resets the whole graphics state to the kit's 3D defaults (blend, z,
  // alpha compare, vertex format 0, dummy textures, TEV, texgens,
  // channels, indirect state and the texture cache regions).
  void initDrawState();
  // The lighter reset the game and its HUD run between 2D and 3D: counts,
  // cull mode, lighting, texgens, dummy textures, TEV, indirect and pixel
  // state, in that order.
  void reinitGraphics();
  void reinitGeneral();
  void reinitLighting();
  void reinitTexture();
  void reinitTev();
  void reinitIndirect();
  void reinitPixel();
  // The dummy 4 x 4 texture into maps 0-7.
  void loadDummyTexture();
  // Texture cache regions for size code 0-3 (8, 4, 1 or 0 regions).
  void setTexCacheRegion(std::uint32_t sizeCode);
  // Entries of the current model's draw and normal matrix arrays: the
  // largest of its joint, draw-matrix and single-joint counts; 10 without
  // a current model.
  std::uint16_t matrixArrayCount() const;

  float mViewMtx[3][4];
  std::uint32_t mFlags;
  Q3DDrawBuffer* mDrawBuffer[2];
  Q3DMatPacket* mCurrentMatPacket;
  std::uint32_t mMatMode;
  const Q3DTexture* mTexture;
  Q3DTexSize mTexSize[8];
  std::uint32_t mDefaultViewCell;
  // The model being calculated, entered or drawn.
  Q3DModel* mModel;
  // The record Q3DDisplayListObj::beginDL makes current, and the interrupt
  // level it saved.
  VDLObj mDL;
  std::uint8_t mDLInterrupts;
  // The current material's NBT scale (enabled), or null.
  const Q3DNBTScale* mNBTScale;
  // The model data of the model being drawn, or null.
  const Q3DModelData* mModelData;
  std::uint32_t mTexRegionCount;

  // Material block lookup tables.
  std::uint8_t mTexCoordTable[11][21][11][3];
  std::uint8_t mSwapTable[256][4];
  std::uint8_t mAlphaCompTable[256][3];
  std::uint8_t mZModeTable[32][3];
};

extern Q3DSys q3dSys;
