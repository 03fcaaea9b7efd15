/*
 * Loads one named texture from the game's texture archive. The archive is mounted in memory, the
 * image is copied to a heap block of its own with 32-byte alignment, and the archive is dismounted
 * again.
 */
#include "Game/GameTextureArchive.h"

#include <cstdint>
#include <cstring>

#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "qstl/dvd/dvd.h"

namespace Game {

namespace {
constexpr const char* kArchive = "/user/Gorvath/arc/gameTex.szs";
}  // namespace

QUTTexture* loadGameTexture(const char* name) {
  if (qstl::dvd::path_to_entry(kArchive) < 0) return nullptr;
  QKRArchive* archive = QKRArchive::mount(kArchive, QKRArchive::kMountMem, nullptr, 1);
  if (archive == nullptr) return nullptr;
  void* header = archive->loadByName(0, name);
  const std::int32_t size = header != nullptr ? archive->dataSize(header) : 0;
  void* image = size > 0 ? QKRHeap::alloc(static_cast<std::uint32_t>(size), 32, nullptr) : nullptr;
  // Copied before the dismount, because header points into the mounted archive. A missing name
  // gives size 0 and a null result.
  if (image != nullptr) std::memcpy(image, header, static_cast<std::size_t>(size));
  archive->dismount();
  if (image == nullptr) return nullptr;
  auto* texture = new (4) QUTTexture();
  if (texture != nullptr) texture->storeImage(image, 0, static_cast<std::uint32_t>(size));
  return texture;
}

}  // namespace Game
