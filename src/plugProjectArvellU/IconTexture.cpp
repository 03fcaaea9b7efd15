// The picture books' icon tables.
#include "Game/IconTexture.h"

namespace Game::IconTexture {

// Holds a table of image pointers by index, each null until set; the destructor frees the table
// but not the images. A count below one or a failed allocation leaves mCount at 0, so setImage
// then does nothing and getImage returns null.
Mgr::Mgr(int count) : mCount(count > 0 ? count : 0) {
  if (mCount == 0) return;
  mImages = static_cast<const void**>(
      QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(const void*) * static_cast<std::size_t>(mCount)), 4, nullptr));
  if (mImages == nullptr) {
    mCount = 0;
    return;
  }
  for (int i = 0; i < mCount; ++i) mImages[i] = nullptr;
}

Mgr::~Mgr() {
  if (mImages != nullptr) QKRHeap::freeFromAnyHeap(static_cast<void*>(mImages));
}

void Mgr::setImage(int index, const void* image) {
  if (index >= 0 && index < mCount) mImages[index] = image;
}

const void* Mgr::getImage(int index) const { return index >= 0 && index < mCount ? mImages[index] : nullptr; }

}  // namespace Game::IconTexture
