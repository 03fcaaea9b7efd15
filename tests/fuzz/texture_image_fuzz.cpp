// Fuzz target: texture images (a 32-byte header, the image and a palette)
// come from the user's disc inside models and layouts. The input is one
// image; the texture object is built over it with its size given, bound,
// and replaced with a palette of its own. A header naming bytes outside
// the image must be refused, never read outside it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRTestHooks.h"
#include "Quarto/QUtility/QUTPalette.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "vesper/os/memory.h"
#include "vesper/vx/display_list.h"
#include "vx/object_ids.h"

namespace {

constexpr std::uint32_t kArena = 4u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static char* arena = static_cast<char*>(std::aligned_alloc(4096, kArena));
  static std::vector<std::uint8_t> list(1u << 14);
  QKRTestHooks::resetProcessState();
  vesper::os::set_arena_lo(arena);
  vesper::os::set_arena_hi(arena + kArena);
  vesper::vx::set_next_object_ids(1, 1);  // never reach the fatal wrap
  if (QKRExpHeap::createRoot(2, false) == nullptr) return 0;
  // An exact-size copy, so any read past the image is out of bounds.
  auto* image = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (size != 0) std::memcpy(image, data, size);
  vesper::vx::begin_display_list(list.data(), static_cast<std::uint32_t>(list.size()));
  const std::uint8_t slot = size > 0 ? static_cast<std::uint8_t>(data[size - 1] & 0x1F) : 0;
  QUTTexture texture;
  texture.storeImage(image, slot, static_cast<std::uint32_t>(size));
  if (texture.getHeader() != nullptr) {
    texture.load(0);
    texture.getWidth();
    texture.getHeight();
  }
  texture.releaseOwned();
  vesper::vx::end_display_list();
  std::free(image);
  QKRTestHooks::resetProcessState();
  return 0;
}
