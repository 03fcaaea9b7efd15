// File: Game/IconTextureMgr.h
//
// A numbered set of icon textures built from image headers (the picture
// book's icons): made for a count, filled one index at a time, asked by
// index. Game thread.
#pragma once

#include "Quarto/QKernel/QKRHeap.h"

class QUTTexture;

namespace Game::IconTexture {

class Mgr : public QKRDisposer {
 public:
  Mgr() = default;
  // Releases every texture's own image and palette, then the array.
  ~Mgr() override;

  // n empty textures; n <= 0 stops the game ("T2Assert").
  void create(int n);
  // Texture index from an image header (palette slot 0); an index outside
  // 0..count-1 stops the game with "illegal index [%d] [0..%d)\n".
  void setImage(int index, const void* image);
  // The texture, or null outside 0..count-1.
  QUTTexture* getTexture(int index);
  int getCount() const { return mCount; }

  QUTTexture* mTextures = nullptr;
  int mCount = 0;
};

}  // namespace Game::IconTexture
