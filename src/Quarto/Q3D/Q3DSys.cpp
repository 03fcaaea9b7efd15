// File: Quarto/Q3D/Q3DSys.cpp
//
// The global 3D state and its lookup tables.
#include "Quarto/Q3D/Q3DSys.h"

#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DTexture.h"

Q3DSys q3dSys;

Q3DTexture::~Q3DTexture() = default;

// reset() does not touch the lookup tables, so they are filled once here and survive later resets.
Q3DSys::Q3DSys() {
  reset();
  for (int t = 0; t < 11; ++t) {
    for (int s = 0; s < 21; ++s) {
      for (int k = 0; k < 11; ++k) {
        std::uint8_t* e = mTexCoordTable[t][s][k];
        e[0] = static_cast<std::uint8_t>(t);
        e[1] = static_cast<std::uint8_t>(s);
        e[2] = static_cast<std::uint8_t>(30 + 3 * k);
      }
    }
  }
  for (int n = 0; n < 256; ++n) {
    // The index is the packed form and the entry its fields: swap index 0x1B gives 0, 1, 2, 3, and
    // alpha compare index 0xE7 gives 7, 0, 7.
    mSwapTable[n][0] = static_cast<std::uint8_t>(n >> 6);
    mSwapTable[n][1] = static_cast<std::uint8_t>((n >> 4) & 3);
    mSwapTable[n][2] = static_cast<std::uint8_t>((n >> 2) & 3);
    mSwapTable[n][3] = static_cast<std::uint8_t>(n & 3);
    mAlphaCompTable[n][0] = static_cast<std::uint8_t>(n >> 5);
    mAlphaCompTable[n][1] = static_cast<std::uint8_t>((n >> 3) & 3);
    mAlphaCompTable[n][2] = static_cast<std::uint8_t>(n & 7);
  }
  for (int n = 0; n < 32; ++n) {
    // Index 23, binary 10111, gives 1, 3, 1.
    mZModeTable[n][0] = static_cast<std::uint8_t>(n >> 4);
    mZModeTable[n][1] = static_cast<std::uint8_t>((n >> 1) & 7);
    mZModeTable[n][2] = static_cast<std::uint8_t>(n & 1);
  }
}

void Q3DSys::reset() {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) mViewMtx[r][c] = r == c ? 1.0f : 0.0f;
  }
  mFlags = 0;
  mModel = nullptr;
  mDrawBuffer[0] = mDrawBuffer[1] = nullptr;
  mCurrentMatPacket = nullptr;
  mMatMode = 0;
  mTexture = nullptr;
  // texCoordScale() may read the entry of a map that has had no texture loaded, so sizes start at
  // 1 by 1 and not at 0.
  for (Q3DTexSize& size : mTexSize) size = Q3DTexSize{1, 1, 0, 0};
  mDefaultViewCell = 0;
  mDL = VDLObj{nullptr, 0, nullptr, nullptr};
  mDLInterrupts = 0;
  mNBTScale = nullptr;
  mModelData = nullptr;
  mTexRegionCount = 0;
}

// Only the pointer is kept, so the scale must stay alive while applyNBT() can use it. Null, or a
// scale whose mEnabled is not 1, clears the previous one.
void Q3DSys::loadNBTScale(const Q3DNBTScale* scale) {
  mNBTScale = scale != nullptr && scale->mEnabled == 1 ? scale : nullptr;
}
