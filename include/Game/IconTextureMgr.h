// File: Game/IconTextureMgr.h
//
// The picture book's icons: the loaded archive of their images, and a
// numbered set of textures built from image headers, made for a count,
// filled one index at a time and asked by index. Game thread.
#pragma once

#include "Quarto/QKernel/QKRHeap.h"

class QKRArchive;
class QUTTexture;

namespace LoadResource {
class Node;
}

namespace Game::IconTexture {

// An archive of icon images, loaded and mounted through the resource
// manager.
class Loader : public QKRDisposer {
 public:
  Loader() = default;
  // Forgets the node and its archive (the resource manager keeps them).
  ~Loader() override;

  // Loads and mounts the archive at the path; one that does not open
  // stops the game with "failed to open [%s]\n".
  void load(const char* path);
  // The archive's resource of that name (null without an archive).
  void* getResource(const char* name);

  LoadResource::Node* mResource = nullptr;
  QKRArchive* mArchive = nullptr;
};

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
