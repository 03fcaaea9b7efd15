// Palette textures over EFB copies reused as 4- or 8-bit indexed textures:
// one render texture per (copy, size, format) and TLUT, converted on the GPU
// again only when the copy or the TLUT changed.
#include "gfx/texture/dynamic_palette.h"

#include "gfx/frame/frame_packet.h"
#include "gfx/pass/recorder.h"
#include "gfx/texture/tex_palette_conv.h"
#include "gfx/texture/texture_cache.h"
#include "gfx/texture/texture_cache_state.h"
#include "gfx/texture/texture_formats.h"
#include "gfx/texture/texture_handles.h"
#include "vx/state.h"

namespace vesper::gfx {

TextureRef get_dynamic_palette_texture(const TexObj& obj, const CopyTextureEntry& copy,
                                       uint32_t slot) {
  if (!copy.texture || slot > 19) return nullptr;
  const vx::TlutSlot& t = vx::state().tluts[slot];
  TextureRef tlut = get_tlut_texture(t);
  if (!tlut) return nullptr;
  TextureCaches& c = texture_caches();
  TlutEntry& e = c.tlut_cache[t.id];
  e.last_use = c.frame_counter;
  const uint32_t format = effective_format(obj);
  DynamicPaletteEntry& d = e.dynamic_palettes[{copy.texture.get(), effective_width(obj),
                                               effective_height(obj), format}];
  d.last_use = c.frame_counter;
  if (!d.texture) {
    d.texture = new_render_texture_2d(copy.texture->size.width, copy.texture->size.height, kVxRGBA8,
                                      "VX Dynamic Palette Texture");
  }
  if (d.copy_count != static_cast<uint32_t>(copy.copy_count) || d.tlut_revision != t.revision) {
    record_palette_conversion({format == kVxC4 ? tex_palette_conv::kFromFloat4
                                               : tex_palette_conv::kFromFloat8,
                               copy.texture, tlut, d.texture});
    d.copy_count = static_cast<uint32_t>(copy.copy_count);
    d.tlut_revision = t.revision;
  }
  return d.texture;
}

}  // namespace vesper::gfx
