// File: Quarto/Q3D/Q3DMaterial.h
//
// A material: its five blocks (colour, texgen, TEV, indirect, pixel
// engine), its place in the model and its merge key, and the builder that
// writes the blocks into one display list. Made by the model's material
// factories and never freed on its own. Game thread only.
#pragma once

#include <cstdint>

class Q3DColorBlock;
class Q3DDisplayListObj;
class Q3DIndBlock;
class Q3DJoint;
class Q3DPEBlock;
class Q3DShape;
class Q3DTevBlock;
class Q3DTexGenBlock;

class Q3DMaterial {
 public:
  Q3DMaterial() { initialize(); }
  virtual ~Q3DMaterial();
  void initialize();

  // The five blocks' counted sizes plus the 28 bytes the builder writes
  // itself (gen mode and the two XF counts), aligned up to 32.
  std::uint32_t countDisplayListSize() const;
  // Writes every block, the gen mode and the channel and texgen counts
  // into the other buffer of `list`; returns the written size.
  std::uint32_t makeDisplayListInto(Q3DDisplayListObj* list);

  Q3DMaterial* mNext;
  Q3DShape* mShape;
  Q3DJoint* mJoint;
  std::uint32_t mMode;
  std::uint16_t mIndex;
  std::uint32_t mMode2;
  std::uint32_t mDiffFlag;
  Q3DColorBlock* mColorBlock;
  Q3DTexGenBlock* mTexGenBlock;
  Q3DTevBlock* mTevBlock;
  Q3DIndBlock* mIndBlock;
  Q3DPEBlock* mPEBlock;
  Q3DMaterial* mReference;
  void* mMaterialAnm;
  std::uint32_t mCurrentMtx[2];
  Q3DDisplayListObj* mSharedDisplayList;
};
