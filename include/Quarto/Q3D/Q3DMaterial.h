// File: Quarto/Q3D/Q3DMaterial.h
//
// A material: its five blocks (colour, texgen, TEV, indirect, pixel
// engine), its place in the model and its merge key, and the operations
// the model and its packets call each frame: texture matrices, building,
// loading, patching and diffing its display list, change and reset. Two
// variants keep the display list of a display-list model: patched
// materials patch it in place, locked ones use it as stored. Made by the
// model's material factories and never freed on its own. Game thread
// only.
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
  // Diff flags: bit 31 marks a changed material, which never merges; a
  // material with bit 30 or 31 set is not changed again.
  static constexpr std::uint32_t kChanged = 0x80000000;
  static constexpr std::uint32_t kNoChange = 0x40000000;

  Q3DMaterial() { initialize(); }
  virtual ~Q3DMaterial();
  void initialize();

  // Texture matrices from the model matrix, then the current matrix
  // words into the shape.
  virtual void calc(const float mtx[3][4]);
  virtual void calcDiffTexMtx(const float mtx[3][4]);
  // Builds the current material packet's display list (nothing when the
  // packet is locked or has no list).
  virtual void makeDisplayList();
  virtual void makeSharedDisplayList();
  // The mode into the 3D state, then the NBT scale; loadSharedDL also
  // calls the shared display list. The 3D state's skip flag (2)
  // suppresses the list and the scale.
  virtual void load();
  virtual void loadSharedDL();
  // Rewrites the current packet's display list in place.
  virtual void patch();
  // Writes the parts `flags` select into the first shape packet's diff list.
  virtual void diff(std::uint32_t flags);
  // Restores a changed material from its reference material.
  virtual void reset();
  // Marks the material changed and drops its animation.
  virtual void change();

  // The five blocks' counted sizes plus the 28 bytes the builder writes
  // itself (gen mode and the two XF counts), aligned up to 32.
  std::uint32_t countDisplayListSize() const;
  // Writes every block, the gen mode and the channel and texgen counts
  // into the other buffer of `list`; returns the written size.
  std::uint32_t makeDisplayListInto(Q3DDisplayListObj* list);
  // A shared display list of `size` (two buffers, or one) unless the
  // material has one; 0, also on an exhausted heap (the list stays null).
  std::int32_t allocSharedDisplayList(std::uint32_t size);
  std::int32_t allocSingleSharedDisplayList(std::uint32_t size);
  // The matrix words from the texgens' matrices (their loaded ids in the
  // post-texture-matrix mode).
  void calcCurrentMtx();
  // Copies the matrix words into the shape.
  void setCurrentMtx();
  // Every block copies its values from the reference's block.
  void copyBlocks(Q3DMaterial* reference);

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

 private:
  void loadMode() const;
};

// A display-list model's material whose list is patched in place.
class Q3DPatchedMaterial : public Q3DMaterial {
 public:
  ~Q3DPatchedMaterial() override;
  void makeDisplayList() override {}
  void makeSharedDisplayList() override {}
  void load() override;
  void loadSharedDL() override;
  void reset() override {}
  void change() override {}
};

// A display-list model's material whose list is used as stored.
class Q3DLockedMaterial : public Q3DMaterial {
 public:
  ~Q3DLockedMaterial() override;
  void calc(const float[3][4]) override {}
  void makeDisplayList() override {}
  void makeSharedDisplayList() override {}
  void load() override;
  void loadSharedDL() override;
  void patch() override {}
  void diff(std::uint32_t) override {}
  void reset() override {}
  void change() override {}
};
