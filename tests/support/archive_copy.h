// Mounts an archive image written by a test: the bytes are copied onto a
// kit heap (the current one when none is named) and mounted from there, so
// the archive reads them as it reads a file loaded from the disc.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace test_support {

// Null when the heap has no room for the copy or the image does not mount.
inline QKRArchive* mount_archive_copy(const std::vector<std::uint8_t>& image, QKRHeap* heap = nullptr) {
  const auto size = static_cast<std::uint32_t>(image.size());
  auto* copy = static_cast<std::uint8_t*>(QKRHeap::alloc(size, 32, heap));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, image.data(), image.size());
  return QKRArchive::mountMemory(copy, size, heap, 1);
}

}  // namespace test_support
