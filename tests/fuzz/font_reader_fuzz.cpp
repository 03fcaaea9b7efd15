// Fuzz target: FONT resources come from the user's disc. The input is a
// whole resource, raw (converted first) or already in host order, read by
// the resource font on a kit heap; every code of the one-byte range and a
// spread of two-byte codes is then measured and drawn, and the input itself
// drawn as a string. A malformed font must be refused, never read outside
// its buffer, divide by zero or loop for ever.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRTestHooks.h"
#include "Quarto/QUtility/QUTResFont.h"
#include "vesper/os/memory.h"
#include "vesper/vx/display_list.h"
#include "vx/object_ids.h"

namespace {

constexpr std::uint32_t kArena = 8u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static char* arena = static_cast<char*>(std::aligned_alloc(4096, kArena));
  static std::vector<std::uint8_t> list(1u << 16);
  QKRTestHooks::resetProcessState();
  vesper::os::set_arena_lo(arena);
  vesper::os::set_arena_hi(arena + kArena);
  vesper::vx::set_next_object_ids(1, 1);  // never reach the fatal wrap
  if (QKRExpHeap::createRoot(2, false) == nullptr) return 0;
  // An exact-size copy, so any read past the resource is out of bounds.
  auto* resource = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (size != 0) std::memcpy(resource, data, size);
  {
    QUTResFont font(resource, static_cast<std::uint32_t>(size), nullptr);
    if (font.isValid()) {
      vesper::vx::begin_display_list(list.data(), static_cast<std::uint32_t>(list.size()));
      font.setupDrawState();
      font.setupDrawState({10, 20, 30, 40}, {200, 210, 220, 230});
      QUTFont::GlyphWidth width{};
      for (int code = 0; code < 0x100; ++code) {
        font.getGlyphWidth(code, &width);
        font.drawGlyph(0.0f, 0.0f, 16.0f, 16.0f, code, (code & 1) != 0);
      }
      for (int code = 0x8140; code < 0x10000; code += 0x1F3) {
        font.getGlyphWidth(code, &width);
        font.drawGlyph(0.0f, 0.0f, 16.0f, 16.0f, code, true);
      }
      font.setFixedWidth(true, 7);
      const int length = size < 64 ? static_cast<int>(size) : 64;
      // The string reader may take one trail byte past `length`.
      std::vector<char> text(data, data + length);
      text.push_back(0);
      font.drawString(0.0f, 0.0f, 8.0f, 8.0f, text.data(), length, false);
      vesper::vx::end_display_list();
    }
  }
  std::free(resource);
  QKRTestHooks::resetProcessState();
  return 0;
}
