// File: Quarto/Q2D/Q2DMaterial.h
//
// The drawing state of one pane of the newer layout version: lighting
// channel colours and controls (colour block), texture-coordinate
// generators and matrices, the TEV block with its textures and font, the
// indirect block, and alpha test, blend and dither (pixel block). A screen
// builds the materials of a layout from its "MAT1" block into one array and
// owns them; panes refer to them by index. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/Q2D/Q2DMatBlocks.h"

class Q2DTevBlock;
class Q2DAnmColor;
class Q2DAnmTextureSRTKey;
class Q2DAnmTexPattern;
class Q2DAnmTevRegKey;

class QKRArchive;
class Q2DPane;

class Q2DColorBlock {
 public:
  Q2DColorBlock() { reset(); }
  virtual ~Q2DColorBlock();

  void reset();
  void applyState() const;

  std::uint32_t mMatColor[2];  // 0xRRGGBBAA
  std::uint8_t mChannelCount;
  std::uint16_t mChannelCtrl[4];  // colour 0, alpha 0, colour 1, alpha 1
  std::uint8_t mCullMode;
};

struct Q2DPixelBlock {
  Q2DPixelBlock() { reset(); }
  void reset();
  void applyState() const;

  std::uint16_t mAlphaTest;  // compare 0 bits 5-7, operation 3-4, compare 1 0-2
  std::uint8_t mRef0, mRef1;
  std::uint8_t mBlend[4];    // type, source, destination, logic operation
  std::uint8_t mDither;
};

// The animations bound to one material and the entry of each that drives
// it: one colour entry, one per texture matrix and texture slot, one per
// TEV colour register and konst colour (0xFFFF: none).
struct Q2DMaterialAnimations {
  Q2DMaterialAnimations();

  Q2DAnmColor* mColor = nullptr;
  Q2DAnmTextureSRTKey* mTexSrt = nullptr;
  Q2DAnmTexPattern* mTexPattern = nullptr;
  Q2DAnmTevRegKey* mTevReg = nullptr;
  std::uint16_t mColorEntry;
  std::uint16_t mSrtEntry[8];
  std::uint16_t mPatternEntry[8];
  std::uint16_t mCRegEntry[4];
  std::uint16_t mKRegEntry[4];
};

class Q2DMaterial {
 public:
  Q2DMaterial();
  // A TEV block for the stage count in bits 16-20 and an indirect block,
  // full when bit 24 is set, both from the heap head.
  explicit Q2DMaterial(std::uint32_t flags);
  // Deletes the TEV and indirect blocks; the texgen block frees its
  // matrices.
  virtual ~Q2DMaterial();
  Q2DMaterial(const Q2DMaterial&) = delete;
  Q2DMaterial& operator=(const Q2DMaterial&) = delete;

  // Writes the whole state; nothing while disabled.
  void applyState() const;
  // Applies the bound animations at their current frames: material colour
  // 0, texture matrices (created when missing), the textures shown and the
  // TEV colour and konst registers.
  void animate();

  // Creates the animation record once.
  void makeAnimationRecord();
  // Binds the entries of an animation whose update-material table names
  // this material's index (bound with Q2DAnmBase::resolveMaterials
  // first); null unbinds that kind. Entries whose slot or register lies
  // outside the record are skipped.
  void bindColorAnimation(Q2DAnmColor* animation);
  void bindTexSrtAnimation(Q2DAnmTextureSRTKey* animation);
  void bindTexPatternAnimation(Q2DAnmTexPattern* animation);
  void bindTevRegAnimation(Q2DAnmTevRegKey* animation);
  const Q2DMaterialAnimations* getAnimations() const { return mAnimations; }
  // Whether one of the TEV block's eight textures shows `image`.
  bool usesImage(const void* image) const;

  Q2DPane* mOwner = nullptr;
  std::uint32_t mMode = 1;
  std::uint16_t mIndex = 0xFFFF;
  std::uint8_t mEnabled = 1;
  std::uint8_t mVertexAlpha = 0;
  Q2DColorBlock mColorBlock;
  Q2DTexGenBlock mTexGenBlock;
  Q2DTevBlock* mTevBlock = nullptr;
  Q2DIndBlock* mIndBlock = nullptr;
  Q2DPixelBlock mPixelBlock;
  Q2DMaterialAnimations* mAnimations = nullptr;
};

inline void Q2DMaterialAnimate(Q2DMaterial* material) { material->animate(); }

// Builds `count` materials from a whole "MAT1" block (bounded by `size`);
// null when the block is malformed or memory runs out.
Q2DMaterial* Q2DMaterialBuildArray(const std::uint8_t* block, std::uint32_t size,
                                   std::uint16_t count, std::uint32_t flags,
                                   const std::uint8_t* textureList, std::uint32_t textureListSize,
                                   const std::uint8_t* fontList, std::uint32_t fontListSize,
                                   QKRArchive* archive);
void Q2DMaterialDestroyArray(Q2DMaterial* materials, std::uint16_t count);
