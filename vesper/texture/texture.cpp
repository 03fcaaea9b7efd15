// The texture system's bookkeeping: revisions, bound maps, stale objects,
// copy textures and the copy registry.
#include "texture/texture.h"

#include <array>
#include <atomic>
#include <unordered_map>
#include <unordered_set>

#include "gfx/renderer.h"
#include "vx/state.h"

namespace vesper::gfx {
namespace {

// Keeps one process-wide record of what each texture map was last bound with and of the copies
// that can replace an image in memory. resolve_bound_textures comes first and fills the bound
// slots from the emulated state and the copy registry; build_texture_bind_group then hashes those
// slots, so it needs a resolve with the same layout before it. Only pending is atomic; the other
// members have no lock.
struct TextureState {
  std::atomic<uint32_t> pending{0};
  uint32_t revision = 1;     // processor thread
  uint32_t folded = 0;       // pending count already folded in
  std::array<BoundTexture, 8> bound{};
  std::unordered_set<uint32_t> conversions;
  std::unordered_map<uint64_t, CopyRecord> registry;
};

TextureState& textures() {
  static TextureState* s = new TextureState;  // used until exit
  return *s;
}

uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

}  // namespace

uint32_t texture_revision() {
  TextureState& t = textures();
  const uint32_t pending = t.pending.load(std::memory_order_acquire);
  // Tested for inequality, so a pending count that has wrapped still registers. Several
  // invalidations fold into one step: pending 5 against folded 2 raises the revision by 1, not 3.
  if (pending != t.folded) {
    t.folded = pending;
    if (++t.revision == 0) t.revision = 1;
  }
  return t.revision;
}

void invalidate_samplers() { textures().pending.fetch_add(1, std::memory_order_acq_rel); }

void resolve_bound_textures(const BindingLayout& layout) {
  TextureState& t = textures();
  const vx::VxState& s = vx::state();
  const uint32_t revision = texture_revision();
  for (uint32_t map = 0; map < 8; ++map) {
    // A map outside the layout keeps its slot from an earlier resolve.
    if ((layout.texture_maps & (1u << map)) == 0) continue;
    const vx::TexMap& m = s.tex_maps[map];
    BoundTexture& b = t.bound[map];
    const auto copy = t.registry.find(m.image_address);
    b.texture = copy != t.registry.end() ? copy->second.texture : nullptr;
    b.image_address = m.image_address;
    b.width = m.width;
    b.height = m.height;
    b.format = m.format;
    b.id = m.id;
    b.revision = m.revision;
    b.bound_revision = revision;
  }
}

uint64_t build_texture_bind_group(const BindingLayout& layout) {
  const TextureState& t = textures();
  // Seeding with the map mask separates layouts that use different maps with the same contents.
  uint64_t h = mix(0, layout.texture_maps);
  for (uint32_t map = 0; map < 8; ++map) {
    if ((layout.texture_maps & (1u << map)) == 0) continue;
    const BoundTexture& b = t.bound[map];
    h = mix(h, b.image_address);
    h = mix(h, static_cast<uint64_t>(b.width) << 32 | b.height);
    h = mix(h, static_cast<uint64_t>(b.format) << 32 | b.id);
    h = mix(h, b.revision);
    // The texture id makes a new copy at an unchanged address alter the handle after the next
    // resolve. bound_revision is left out, so an invalidation alone does not.
    h = mix(h, b.texture ? b.texture->id : 0);
  }
  return h == 0 ? 1 : h;
}

// A map number past 7 wraps, 9 reading slot 1. The reference is to the live slot, which a later
// resolve or reset overwrites.
const BoundTexture& bound_texture(uint32_t map) { return textures().bound[map & 7]; }

void release_texobj(uint32_t id) {
  for (vx::TexMap& m : vx::state().tex_maps) {
    if (m.id == id) m.flags |= vx::kTexStale;
  }
}

void release_tlut(uint32_t id) {
  for (vx::TlutSlot& slot : vx::state().tluts) {
    if (slot.id == id) slot.flags |= vx::kTexStale;
  }
}

void release_texture_key(uint64_t) {
  // Nothing is cached under keys yet; the next draw re-resolves its maps.
  invalidate_samplers();
}

bool has_copy_conversion(uint32_t copy_format) {
  return textures().conversions.count(copy_format) != 0;
}

void add_copy_conversion(uint32_t copy_format) { textures().conversions.insert(copy_format); }

TextureRef new_conversion_texture(uint32_t width, uint32_t height, uint32_t copy_format,
                                  std::string_view label) {
  return renderer().new_texture(width, height, copy_format, true, label);
}

TextureRef new_render_texture(uint32_t width, uint32_t height, uint32_t format,
                              std::string_view label) {
  return renderer().new_texture(width, height, format, false, label);
}

void record_copy(uint64_t address, TextureRef texture, uint32_t use_count) {
  // Replaces an earlier record for the address; bound slots pick up the new texture only when
  // resolved again.
  textures().registry[address] = CopyRecord{std::move(texture), use_count};
}

CopyRecord find_copy(uint64_t address) {
  const auto& registry = textures().registry;
  const auto it = registry.find(address);
  return it == registry.end() ? CopyRecord{} : it->second;
}

void reset_textures() {
  TextureState& t = textures();
  // The revision, pending and folded counts are left alone, so revision numbers carry on across a
  // reset.
  t.bound = {};
  t.conversions.clear();
  t.registry.clear();
}

}  // namespace vesper::gfx

namespace vesper::texture {

void end_frame() {}

}  // namespace vesper::texture
