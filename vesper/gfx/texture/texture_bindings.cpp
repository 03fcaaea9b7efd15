// Draw-time texture bindings and the copy textures by address.
#include "gfx/texture/texture_bindings.h"

#include <xxhash.h>

#include <cstring>

#include "gfx/pipeline/vx_render_pipeline.h"
#include "gfx/texture/bind_group_cache.h"
#include "gfx/texture/dynamic_palette.h"
#include "gfx/texture/sampler_state.h"
#include "gfx/texture/texture_cache_state.h"
#include "gfx/texture/texture_formats.h"
#include "gfx/texture/texture_lifetime.h"
#include "vx/state.h"

namespace vesper::gfx {
namespace {

// Turns the texture maps a draw samples into GPU textures and then into one bind group id.
// resolve_texture_bindings fills eight shared slots, leaving a slot alone while its object and the
// generation stand; resolve_map picks the source, with a recorded copy at the image address ahead
// of memory. build_texture_bind_group reads only those slots, so the same maps have to be resolved
// before it runs. The slots and the copies by address live in one process-wide BindingState.
constexpr uint64_t kLowestImageAddress = 0x10000;

// An image0 of all ones reads as unset in effective_width and effective_height, so the slot has no
// size unless its own width and height are set.
TexObj empty_slot() {
  TexObj obj{};
  obj.image0 = 0xFFFFFFFF;
  obj.format = 0xFFFFFFFF;
  return obj;
}

TextureRef resolve_map(const TexObj& obj, const CopyTextureEntry* copy) {
  const vx::VxState& s = vx::state();
  if (is_color_indexed(effective_format(obj))) {
    const uint32_t slot = obj.tlut_name;
    // The range test comes first because it guards the array access: slots 0 to 19 are valid. A
    // TLUT without an address leaves the map without a texture even when a copy exists.
    if (slot > 19 || s.tluts[slot].address == 0) return nullptr;
    // A copy at the address holds indices: the GPU palette conversion
    // applies the TLUT.
    if (copy != nullptr) return get_dynamic_palette_texture(obj, *copy, slot);
    if (obj.image_address >= kLowestImageAddress) {
      return get_static_palette_texture(obj, s.tluts[slot]);
    }
    return nullptr;
  }
  if (copy != nullptr) return copy->texture;
  // Smaller values, 0 included, are not read as image memory; they can still match a copy, which
  // was tried first.
  if (obj.image_address >= kLowestImageAddress) return get_static_texture(obj);
  return nullptr;
}

}  // namespace

BindingState& binding_state() {
  static BindingState* state = [] {
    auto* fresh = new BindingState;  // used until exit
    for (ResolvedTextureBinding& b : fresh->bindings) b.object = empty_slot();
    return fresh;
  }();
  return *state;
}

uint32_t binding_texture_format(const TextureRef& texture) {
  if (!texture) return kVxRGBA8;
  return texture->vx_format != kNoVxFormat ? texture->vx_format : uint32_t{kVxRGBA8PC};
}

void resolve_texture_bindings(uint32_t mask) {
  // Has to precede the read below, so that slots are compared with, and stamped with, the current
  // generation.
  update_texture_generation();
  const uint64_t generation = texture_generation();
  BindingState& b = binding_state();
  const vx::VxState& s = vx::state();
  for (uint32_t map = 0; map < 8; ++map) {
    if ((mask & (1u << map)) == 0) continue;
    const TexObj obj = s.tex_maps[map];
    ResolvedTextureBinding& binding = b.bindings[map];
    // Generation, id and revision alone decide whether the binding stands;
    // it keeps the rest of its copy, the sampler words included, until
    // the generation moves.
    if (binding.generation == generation && obj.id != 0 && obj.id == binding.object.id &&
        obj.revision == binding.object.revision) {
      // A standing binding bypasses the caches, so without this the last-use frames of its entries
      // would stop moving while the texture is still drawn with.
      touch_texture_binding(obj);
      continue;
    }
    const auto copy = b.copy_textures.find(obj.image_address);
    TextureRef texture = resolve_map(obj, copy != b.copy_textures.end() ? &copy->second : nullptr);
    binding.object = obj;
    // Overwritten only after resolve_map has read the object's own format; the slot is matched by
    // id and revision, so the change does not disturb the next comparison.
    binding.object.format = binding_texture_format(texture);
    binding.texture = std::move(texture);
    binding.generation = generation;
  }
}

void touch_texture_binding(const TexObj& obj) {
  TextureCaches& c = texture_caches();
  const auto entry = c.texture_object_cache.find(obj.id);
  if (entry != c.texture_object_cache.end()) {
    entry->second.last_use = c.frame_counter;
    if (entry->second.tlut_id != 0) {
      const auto tlut = c.tlut_cache.find(entry->second.tlut_id);
      if (tlut != c.tlut_cache.end()) tlut->second.last_use = c.frame_counter;
    }
  }
  const uint32_t format = effective_format(obj);
  // Mirrors resolve_map: a dynamic palette is involved only for an indexed object with a valid
  // slot and a copy at its address.
  if (!is_color_indexed(format) || obj.tlut_name > 19) return;
  const auto copy = binding_state().copy_textures.find(obj.image_address);
  if (copy == binding_state().copy_textures.end()) return;
  const auto tlut = c.tlut_cache.find(vx::state().tluts[obj.tlut_name].id);
  if (tlut == c.tlut_cache.end()) return;
  tlut->second.last_use = c.frame_counter;
  const auto palette = tlut->second.dynamic_palettes.find(
      {copy->second.texture.get(), effective_width(obj), effective_height(obj), format});
  if (palette != tlut->second.dynamic_palettes.end()) palette->second.last_use = c.frame_counter;
}

// The index wraps, so map 8 reads slot 0 instead of running past the array.
const ResolvedTextureBinding& texture_binding(uint32_t map) {
  return binding_state().bindings[map & 7];
}

void reset_texture_bindings() {
  for (ResolvedTextureBinding& b : binding_state().bindings) b = {nullptr, empty_slot(), 0};
}

uint64_t build_texture_bind_group(const shader::UniformInfo& info) {
  const uint32_t mask = info.usedTexMaps | info.indTexMaps;
  if (mask == 0) return 0;
  const BindingState& b = binding_state();
  const WGPUBindGroupLayout layout = vx::vx_texture_layout();
  if (layout == nullptr) {
    // No device (the recording renderer): a key of the bindings stands in
    // for the group.
    uint64_t h = XXH3_64bits(&mask, sizeof mask);
    for (uint32_t map = 0; map < 8; ++map) {
      if ((mask & (1u << map)) == 0) continue;
      const ResolvedTextureBinding& binding = b.bindings[map];
      const uint64_t words[3] = {binding.texture ? binding.texture->id : 0,
                                 uint64_t{binding.object.mode0} << 32 | binding.object.mode1,
                                 binding.object.format};
      // Each hash seeds the next, so the key depends on which map holds which texture.
      h = XXH3_64bits_withSeed(words, sizeof words, h);
    }
    // 0 already means that the shader samples no map.
    return h == 0 ? 1 : h;
  }
  // Zeroed first: the cache hashes the entries as raw memory.
  WGPUBindGroupEntry entries[16];
  std::memset(entries, 0, sizeof entries);
  WGPUSampler samplers[8] = {};
  for (uint32_t map = 0; map < 8; ++map) {
    const ResolvedTextureBinding& binding = b.bindings[map];
    // Map 3 takes binding 6 for its texture and 7 for its sampler. All 16 entries are filled
    // whatever the mask, since the entry count is fixed.
    entries[2 * map].binding = 2 * map;
    entries[2 * map + 1].binding = 2 * map + 1;
    if ((mask & (1u << map)) != 0 && binding.texture && binding.texture->view != nullptr) {
      // The reference is kept in samplers until the group id has been obtained, then released
      // below.
      samplers[map] = get_sampler(make_sampler_descriptor(binding));
      entries[2 * map].textureView = binding.texture->view;
      entries[2 * map + 1].sampler = samplers[map];
    } else {
      entries[2 * map].textureView = vx::vx_empty_texture_view();
      entries[2 * map + 1].sampler = vx::vx_empty_sampler();
    }
  }
  WGPUBindGroupDescriptor descriptor{};
  descriptor.label = {"VX Texture Bind Group", WGPU_STRLEN};
  descriptor.layout = layout;
  descriptor.entryCount = 16;
  descriptor.entries = entries;
  const uint64_t id = get_bind_group_id(descriptor);
  // The group holds its own references to the samplers.
  for (WGPUSampler sampler : samplers) {
    if (sampler != nullptr) wgpuSamplerRelease(sampler);
  }
  return id;
}

void record_copy_texture(uint64_t address, TextureRef texture, uint64_t copy_count) {
  // A later copy to the same address replaces the entry. Slots already resolved stay as they are
  // until their generation, id or revision differs.
  binding_state().copy_textures[address] = CopyTextureEntry{std::move(texture), copy_count};
}

CopyTextureEntry find_copy_texture(uint64_t address) {
  const auto& copies = binding_state().copy_textures;
  const auto it = copies.find(address);
  return it == copies.end() ? CopyTextureEntry{} : it->second;
}

}  // namespace vesper::gfx
