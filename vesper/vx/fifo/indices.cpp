// Index generation: every primitive kind as a list the GPU can draw.
#include "vx/fifo/draw.h"

#include "vesper/vx/enums.h"

namespace vesper::vx::cmd {

std::optional<uint32_t> generate_indices(std::vector<uint16_t>& out, uint32_t kind,
                                         uint32_t base, uint32_t count) {
  const size_t start = out.size();
  auto add = [&out, base](uint32_t v) { out.push_back(static_cast<uint16_t>(base + v)); };
  switch (kind) {
    case VX_QUADS:
      out.reserve(start + count / 4 * 6);
      for (uint32_t v = 0; v + 4 <= count; v += 4) {
        add(v), add(v + 1), add(v + 2), add(v + 2), add(v + 3), add(v);
      }
      break;
    case VX_TRIANGLES:
      out.reserve(start + count);
      for (uint32_t v = 0; v < count; ++v) add(v);
      break;
    case VX_TRIANGLESTRIP:
      if (count < 3) break;  // no whole triangle
      out.reserve(start + 3 * (count - 2));
      add(0), add(1), add(2);
      for (uint32_t j = 3; j < count; ++j) {
        // Alternate the winding so every triangle faces the same way.
        if (j % 2 == 0) {
          add(j - 2), add(j - 1), add(j);
        } else {
          add(j - 1), add(j - 2), add(j);
        }
      }
      break;
    case VX_TRIANGLEFAN:
      if (count < 3) break;
      out.reserve(start + 3 * (count - 2));
      add(0), add(1), add(2);
      for (uint32_t j = 3; j < count; ++j) add(0), add(j - 1), add(j);
      break;
    case VX_LINES:
    case VX_LINESTRIP:
    case VX_POINTS:
      // One quad, drawn once per line or point instance.
      for (uint16_t i : {0, 1, 3, 3, 2, 0}) out.push_back(i);
      break;
    default: return std::nullopt;
  }
  return static_cast<uint32_t>(out.size() - start);
}

}  // namespace vesper::vx::cmd
