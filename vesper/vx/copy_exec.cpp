// Executing frame-buffer copies: destination scaling, the copy cache and
// the hand-over to the renderer and the texture system.
#include "vx/copy_exec.h"

#include <cmath>
#include <unordered_map>

#include "gfx/renderer.h"
#include "gfx/target_scale.h"
#include "gfx/texture/copy_conversion.h"
#include "gfx/texture/texture_bindings.h"
#include "gfx/texture/texture_handles.h"
#include "gfx/texture/texture_lifetime.h"
#include "vx/state.h"

namespace vesper::vx {
namespace {

// Runs a texture copy from the state the copy escapes left behind. The source rectangle and
// destination size are converted to the real render target, a texture is found or created in the
// cache, and the copy goes to the renderer. The texture is then recorded under its address for the
// texture system.
constexpr uint32_t kUnscaledViewportMode = 2;
constexpr uint32_t kRgba8 = 6;  // VX_TF_RGBA8

// All four fields identify a copy, so one address can hold several textures that differ in size or
// format.
struct CopyKey {
  uint64_t address;
  uint32_t width, height, format;
  bool operator==(const CopyKey&) const = default;
};

struct CopyKeyHash {
  size_t operator()(const CopyKey& k) const {
    uint64_t h = k.address * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<uint64_t>(k.width) << 32 | k.height) + (h << 6) + (h >> 2);
    h ^= k.format + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
  }
};

using CopyCache = std::unordered_map<CopyKey, CopyCacheEntry, CopyKeyHash>;
CopyCache& copy_cache() {
  static auto* c = new CopyCache;  // used until exit
  return *c;
}

// Scales a size from the logical frame to the target: 320 with target 1280 and frame 640 gives
// 640. The result is at least 1, so no texture gets a zero side. frame must not be zero.
uint32_t scaled(uint32_t size, uint32_t target, uint32_t frame) {
  const float factor = static_cast<float>(target) / static_cast<float>(frame);
  const long v = std::lroundf(static_cast<float>(size) * factor);
  if (v <= 0) return 1;
  return v > 0xFFFFFFFFl ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

}  // namespace

void execute_tex_copy(uint64_t address, bool clear) {
  VxState& s = state();
  gfx::EfbCopy copy;
  const auto rect = gfx::copy_rect_to_target(
      static_cast<int32_t>(s.copy_src[0]), static_cast<int32_t>(s.copy_src[1]),
      static_cast<int32_t>(s.copy_src[2]), static_cast<int32_t>(s.copy_src[3]));
  std::copy(rect.begin(), rect.end(), copy.rect);

  uint32_t width = s.copy_dst_width, height = s.copy_dst_height;
  uint32_t fw, fh, tw, th;
  gfx::logical_framebuffer_size(fw, fh);
  gfx::current_target_size(tw, th);
  // The size stays as requested in unscaled mode, or while a frame or target side is still zero.
  if (s.viewport_mode != kUnscaledViewportMode && fw != 0 && fh != 0 && tw != 0 && th != 0) {
    width = scaled(width, tw, fw);
    height = scaled(height, th, fh);
  }

  const uint32_t format = s.copy_dst_format;
  // Creates an empty entry on first use. The key holds the scaled size, so after a target resize
  // the same copy gets a new entry and the old one stays until it is erased or the cache is
  // cleared.
  CopyCacheEntry& entry = copy_cache()[CopyKey{address, width, height, format}];
  if (!entry.texture) {
    // Formats with a conversion keep their own format; the others are resolved to RGBA8.
    entry.texture = gfx::has_copy_conversion(format)
                        ? gfx::new_render_texture_2d(width, height, format, "Copy Conv Texture")
                        : gfx::new_efb_texture_2d(width, height, kRgba8, "Resolved Texture");
    entry.use_count = 0;
  }

  copy.texture = entry.texture;
  // Each part is cleared only if the copy asks for it and that part's update is enabled; alpha
  // also needs pixel format 1.
  copy.clear_color = clear && s.color_update != 0;
  copy.clear_alpha = clear && s.alpha_update != 0 && s.pixel_format == 1;
  copy.clear_depth = clear && s.depth_update != 0;
  std::copy(s.clear_color.begin(), s.clear_color.end(), copy.color);
  // Depth is reversed: a clear value of 0 becomes 1.0 and 16777215 becomes 0.0.
  copy.depth = 1.0f + static_cast<float>(s.clear_depth) / -16777215.0f;
  copy.copy_format = format;
  copy.pixel_format = s.pixel_format;
  gfx::renderer().record_efb_copy(copy);

  // Counted before recording, so a texture's first copy is recorded as 1 and each later one gets a
  // new number.
  ++entry.use_count;
  gfx::record_copy_texture(address, entry.texture, entry.use_count);
  gfx::note_texture_change();
}

CopyCacheEntry find_copy_cache(uint64_t address, uint32_t width, uint32_t height,
                               uint32_t format) {
  // Uses find because operator[] would insert an entry for a missing key. Width and height must be
  // the scaled ones.
  const auto it = copy_cache().find(CopyKey{address, width, height, format});
  return it == copy_cache().end() ? CopyCacheEntry{} : it->second;
}

size_t copy_cache_size() { return copy_cache().size(); }

void clear_copy_cache() { copy_cache().clear(); }

std::vector<gfx::TextureRef> erase_copy_cache_address(uint64_t address) {
  std::vector<gfx::TextureRef> dropped;
  // The hash covers size and format as well, so finding every entry of an address takes a full
  // scan.
  for (auto it = copy_cache().begin(); it != copy_cache().end();) {
    if (it->first.address == address) {
      // The texture is moved out before erase destroys the entry.
      dropped.push_back(std::move(it->second.texture));
      it = copy_cache().erase(it);
    } else {
      ++it;
    }
  }
  return dropped;
}

}  // namespace vesper::vx
