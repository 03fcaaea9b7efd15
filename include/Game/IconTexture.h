// File: Game/IconTexture.h
//
// The icon pictures the picture books show in their cells: a table of
// texture images by index (the creature icons by enemy type id, the
// treasure icons by picture-book index), filled by the picture-book state
// and handed to the books in their display record. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

namespace Game {
namespace IconTexture {

class Mgr : public QKRHeapObject {
 public:
  explicit Mgr(int count);
  virtual ~Mgr();
  Mgr(const Mgr&) = delete;
  Mgr& operator=(const Mgr&) = delete;

  // Ignored outside 0 .. count - 1.
  void setImage(int index, const void* image);
  // Null outside the table or for an empty slot.
  const void* getImage(int index) const;
  int getCount() const { return mCount; }

 private:
  int mCount = 0;
  const void** mImages = nullptr;
};

}  // namespace IconTexture

namespace IllustratedBook {

// One creature icon per enemy type id.
class EnemyTexMgr : public IconTexture::Mgr {
 public:
  static constexpr int kCount = 102;
  EnemyTexMgr() : Mgr(kCount) {}
};

}  // namespace IllustratedBook
}  // namespace Game
