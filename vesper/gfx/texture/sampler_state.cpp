// Sampler descriptors from VX texture mode words.
#include "gfx/texture/sampler_state.h"

#include <algorithm>

#include "vesper/gpu/gpu.h"
#include "vesper/log.h"

namespace vesper::gfx {
namespace {

// Decodes the wrap, filter, LOD and anisotropy fields of the mode words into a descriptor and
// keeps no state. Filters without mip sampling return early, so the LOD fields and anisotropy
// count only for mipmapped filters. Anisotropy comes last because it overwrites the filters chosen
// before it. The shorter overload takes its maximum from the gpu module and forwards.
constexpr Module kLog{"vesper::gfx"};

WGPUAddressMode address_mode(uint32_t wrap) {
  switch (wrap) {
    case 0: return WGPUAddressMode_ClampToEdge;
    case 1: return WGPUAddressMode_Repeat;
    case 2: return WGPUAddressMode_MirrorRepeat;
    default: kLog.fatal("invalid wrap mode {}", wrap);
  }
}

struct MinFilter {
  WGPUFilterMode min;
  WGPUMipmapFilterMode mip;  // Undefined: no mip filtering
};

// Minification field -> VX filter mode 0-5 (near, linear, near with
// nearest mip, linear with nearest mip, near with linear mip, linear with
// linear mip) -> filters. Fields 3 and 7 read as 0.
MinFilter min_filter(uint32_t field) {
  // The table has eight entries, so the mask keeps the index in range. Field 6 gives mode 5,
  // linear with linear mip; field 1 gives mode 2, nearest with nearest mip.
  static constexpr uint32_t kModes[8] = {0, 2, 4, 0, 1, 3, 5, 0};
  const uint32_t mode = kModes[field & 7];
  switch (mode) {
    case 0: return {WGPUFilterMode_Nearest, WGPUMipmapFilterMode_Undefined};
    case 1: return {WGPUFilterMode_Linear, WGPUMipmapFilterMode_Undefined};
    case 2: return {WGPUFilterMode_Nearest, WGPUMipmapFilterMode_Nearest};
    case 3: return {WGPUFilterMode_Linear, WGPUMipmapFilterMode_Nearest};
    case 4: return {WGPUFilterMode_Nearest, WGPUMipmapFilterMode_Linear};
    case 5: return {WGPUFilterMode_Linear, WGPUMipmapFilterMode_Linear};
    default: kLog.fatal("invalid filter mode {}", mode);
  }
}

uint16_t anisotropy(uint32_t field, uint16_t configured) {
  switch (field) {
    case 0: return 1;
    // With a configured maximum of 1 the division gives 0, so the result is raised to 1; a maximum
    // of 16 gives 8.
    case 1: return static_cast<uint16_t>(std::max(1, configured / 2));
    case 2: return std::max<uint16_t>(1, configured);
    case 3: return 1;
    default: kLog.fatal("invalid aniso {}", field);
  }
}

}  // namespace

WGPUSamplerDescriptor make_sampler_descriptor(const ResolvedTextureBinding& binding,
                                              uint16_t max_anisotropy) {
  const uint32_t mode0 = binding.object.mode0, mode1 = binding.object.mode1;
  WGPUSamplerDescriptor d{};
  d.label = {"Generated Filtering Sampler", WGPU_STRLEN};
  d.addressModeU = address_mode(mode0 & 3);
  d.addressModeV = address_mode(mode0 >> 2 & 3);
  d.addressModeW = WGPUAddressMode_Repeat;
  d.magFilter = (mode0 >> 4 & 1) != 0 ? WGPUFilterMode_Linear : WGPUFilterMode_Nearest;
  const MinFilter filter = min_filter(mode0 >> 5 & 7);
  d.minFilter = filter.min;
  d.mipmapFilter = filter.mip;
  d.compare = WGPUCompareFunction_Undefined;
  d.maxAnisotropy = 1;
  const uint16_t a = anisotropy(mode0 >> 19 & 3, max_anisotropy);
  // Both LOD fields count sixteenths of a level: 0x28 is 40, which gives 2.5, and 0xFF gives
  // 15.9375.
  const float min_lod = static_cast<float>(mode1 & 0xFF) / 16.0f;
  const float max_lod = static_cast<float>(mode1 >> 8 & 0xFF) / 16.0f;
  const bool replacement = binding.texture && binding.texture->is_replacement;
  const bool custom_mips = binding.texture && binding.texture->has_custom_mips;

  if (filter.mip == WGPUMipmapFilterMode_Undefined) {
    // Equal clamps of 0 pin sampling to the base level, whatever mode1 holds.
    d.lodMinClamp = 0;
    d.lodMaxClamp = 0;
    if (replacement) {
      // The replacement's own mip chain is sampled.
      d.lodMaxClamp = 1000;
      d.mipmapFilter = WGPUMipmapFilterMode_Nearest;
    }
    return d;
  }
  d.lodMinClamp = replacement ? 0 : min_lod;
  d.lodMaxClamp = replacement ? 1000 : max_lod;
  // WebGPU demands linear magnification, minification and mip filters once maxAnisotropy exceeds
  // 1, so a nearest filter decoded above is replaced too. A result of 1 leaves the decoded filters
  // alone.
  if (!custom_mips && a >= 2) {
    d.magFilter = WGPUFilterMode_Linear;
    d.minFilter = WGPUFilterMode_Linear;
    d.mipmapFilter = WGPUMipmapFilterMode_Linear;
    d.maxAnisotropy = a;
  }
  return d;
}

WGPUSamplerDescriptor make_sampler_descriptor(const ResolvedTextureBinding& binding) {
  return make_sampler_descriptor(binding, gpu::max_anisotropy());
}

}  // namespace vesper::gfx
