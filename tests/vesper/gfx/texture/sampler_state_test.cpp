// Sampler descriptors from VX texture mode words.
#include "gfx/texture/sampler_state.h"

#include <gtest/gtest.h>

#include <string_view>

#include "gfx/texture/texture_formats.h"

namespace vesper::gfx {
namespace {

// Packs two mode words and a few texture flags into a binding, passes it to
// make_sampler_descriptor and compares the resulting filters, level range, anisotropy and wrap
// modes. With no texture the pointer stays null and both flags are ignored. One table covers the
// filtering cases, while wrap modes and the fatal wrap value are checked apart.
ResolvedTextureBinding binding(uint32_t mode0, uint32_t mode1, bool textured,
                               bool custom_mips = false, bool replacement = false) {
  ResolvedTextureBinding b;
  b.object.mode0 = mode0;
  b.object.mode1 = mode1;
  if (textured) {
    b.texture = std::make_shared<Texture>();
    b.texture->has_custom_mips = custom_mips;
    b.texture->is_replacement = replacement;
  }
  return b;
}

// The minification field starts at bit 5, just above the magnification bit 0x10, so field 5
// becomes 0xA0.
constexpr uint32_t min_field(uint32_t f) { return f << 5; }
constexpr uint32_t aniso_field(uint32_t f) { return f << 19; }

TEST(SamplerState, DescriptorsFromModeWords) {
  const auto N = WGPUFilterMode_Nearest, L = WGPUFilterMode_Linear;
  const auto none = WGPUMipmapFilterMode_Undefined, mN = WGPUMipmapFilterMode_Nearest,
             mL = WGPUMipmapFilterMode_Linear;
  // In the second mode word the low byte is the minimum level and the next byte the maximum, both
  // in sixteenths: 0xA010 gives 1 to 10. Replacements ignore them and get 0 to 1000. Anisotropy
  // field 2 yields the configured value and field 1 half of it, 8 giving 4. Above 1, all filters
  // become linear, as WebGPU requires; custom mips keep it at 1.
  const struct Row {
    const char* what;
    ResolvedTextureBinding b;
    uint16_t configured;
    WGPUFilterMode mag, min;
    WGPUMipmapFilterMode mip;
    float lod_min, lod_max;
    uint16_t aniso;
  } rows[] = {
      {"all zero", binding(0, 0, true), 16, N, N, none, 0, 0, 1},
      {"min 5, maxLod 10, aniso 2 of 16",
       binding(min_field(5) | aniso_field(2), 0xA000 | 0x10, true), 16, L, L, mL, 1, 10, 16},
      {"the same with custom mips", binding(min_field(5) | aniso_field(2), 0xA000, true, true), 16,
       N, L, mN, 0, 10, 1},
      {"aniso 1 of 1", binding(min_field(6) | aniso_field(1), 0x1000, true), 1, N, L, mL, 0, 1, 1},
      {"aniso 1 of 8", binding(min_field(2) | aniso_field(1), 0x1000, true), 8, L, L, mL, 0, 1, 4},
      {"replacement without mips", binding(min_field(0), 0xA000, true, false, true), 16, N, N, mN,
       0, 1000, 1},
      {"replacement with mips", binding(min_field(1), 0x0820, true, false, true), 16, N, N, mN, 0,
       1000, 1},
      {"field 3 reads as 0", binding(min_field(3) | 0x10, 0xA000, true), 16, L, N, none, 0, 0, 1},
      {"field 4: linear, no mips", binding(min_field(4), 0xA000, true), 16, N, L, none, 0, 0, 1},
      {"no texture, mips", binding(min_field(1) | aniso_field(2), 0x2010, false), 4, L, L, mL, 1, 2,
       4},
  };
  for (const Row& row : rows) {
    const WGPUSamplerDescriptor d = make_sampler_descriptor(row.b, row.configured);
    EXPECT_STREQ(d.label.data, "Generated Filtering Sampler");  // NUL-terminated (WGPU_STRLEN)
    EXPECT_EQ(d.magFilter, row.mag) << row.what;
    EXPECT_EQ(d.minFilter, row.min) << row.what;
    EXPECT_EQ(d.mipmapFilter, row.mip) << row.what;
    EXPECT_EQ(d.lodMinClamp, row.lod_min) << row.what;
    EXPECT_EQ(d.lodMaxClamp, row.lod_max) << row.what;
    EXPECT_EQ(d.maxAnisotropy, row.aniso) << row.what;
    EXPECT_EQ(d.addressModeW, WGPUAddressMode_Repeat);
  }
  // Wrap U sits in bits 0 and 1, wrap V in bits 2 and 3. The word here is 9, so U reads 1 and V
  // reads 2.
  const WGPUSamplerDescriptor wrap = make_sampler_descriptor(binding(1 | 2 << 2, 0, true), 1);
  EXPECT_EQ(wrap.addressModeU, WGPUAddressMode_Repeat);
  EXPECT_EQ(wrap.addressModeV, WGPUAddressMode_MirrorRepeat);
  EXPECT_EQ(make_sampler_descriptor(binding(0, 0, true), 1).addressModeU,
            WGPUAddressMode_ClampToEdge);
}

TEST(SamplerStateDeathTest, WrapField3IsFatal) {
  // Two bits can hold 3, but only 0 to 2 name a wrap mode. The call runs in a child process, whose
  // error output must contain the message.
  EXPECT_DEATH(make_sampler_descriptor(binding(3, 0, true), 1), "invalid wrap mode 3");
}

}  // namespace
}  // namespace vesper::gfx
