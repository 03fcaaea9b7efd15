// File: Quarto/Q3D/Q3DMaterialAnm.h
//
// A material's holder of the animations that change its values: two
// material colours, eight texture numbers, four TEV colour registers,
// four konst colours and eight texture matrices. Each entry names the
// animation's entry index and is applied only while enabled. The holder
// belongs to the game, which attaches it to a material; it owns none of
// its animations. Game thread only.
#pragma once

#include <cstdint>

class Q3DAnmColor;
class Q3DAnmTexPattern;
class Q3DAnmTevRegKey;
class Q3DAnmTextureSRTKey;
class Q3DMaterial;

template <typename Anm>
struct Q3DMaterialAnmEntry {
  std::uint16_t mAnmIndex = 0;
  std::uint16_t mEnabled = 1;
  Anm* mAnm = nullptr;
};

class Q3DTexNoAnm {
 public:
  // The pattern's texture number of the entry at its current frame.
  virtual void calc(std::uint16_t* out) const;

  std::uint16_t mAnmIndex = 0;
  std::uint16_t mEnabled = 1;
  Q3DAnmTexPattern* mAnm = nullptr;
};

class Q3DMaterialAnm {
 public:
  // Every entry index 0, no animation, disabled.
  Q3DMaterialAnm() { clear(); }
  virtual ~Q3DMaterialAnm();
  // Writes every enabled entry's value at its animation's current frame
  // into the material's blocks: colours, texture numbers, TEV colour
  // registers 0-2, konst colours, texture matrices, in that order.
  virtual void calc(Q3DMaterial* material) const;
  // Disables every entry; indices and animations stay.
  void clear();

  Q3DMaterialAnmEntry<Q3DAnmColor> mColor[2];
  Q3DMaterialAnmEntry<Q3DAnmTextureSRTKey> mTexMtx[8];
  Q3DTexNoAnm mTexNo[8];
  Q3DMaterialAnmEntry<Q3DAnmTevRegKey> mTevColor[4];
  Q3DMaterialAnmEntry<Q3DAnmTevRegKey> mTevKColor[4];
};
