// Replacement file names: the grammar's accepted and rejected names, the
// writer, the round trip over random keys and the log descriptions.
#include "gfx/texture/replace/names.h"

#include <gtest/gtest.h>

#include <random>

namespace vesper::texture {
namespace {

// Checks parse_replacement_name and replacement_file_name against fixed tables and against each
// other: names that must give a certain key, names that must give none, and keys whose written
// name is spelled out. The round trip test feeds the writer's output back to the parser. The last
// two tests cover describe_key and is_mip_stem.
ReplacementKey key(uint64_t tex, uint64_t tlut, uint32_t w, uint32_t h, uint32_t fmt, bool pal) {
  return {tex, tlut, w, h, fmt, pal};
}

TEST(ReplacementNames, AcceptedNames) {
  // The rows show what the grammar tolerates: an extension in any case, upper case hex digits, an
  // m part or arb suffix that leaves no trace in the key, and $ for either hash. A second hash
  // sets has_palette. A hash of 19 digits keeps its low 64 bits, so 123456789abcdef0123 gives
  // 0x456789abcdef0123. With arb after a single field, 12 is read both as hash 0x12 and as format
  // 12.
  const struct {
    const char* name;
    ReplacementKey expected;
  } cases[] = {
      {"tex1_64x32_00000000000000ab_14.dds", key(0xAB, 0, 64, 32, 14, false)},
      {"tex1_128x128_00000000000000ab_0000000000000fac_9.PNG", key(0xAB, 0xFAC, 128, 128, 9, true)},
      {"tex1_64x64_m_00000000000000AB_14.dds", key(0xAB, 0, 64, 64, 14, false)},
      {"tex1_64x64_00000000000000ab_14.dds", key(0xAB, 0, 64, 64, 14, false)},
      {"tex1_64x64_$_fac_9.dds", key(kTextureWildcard, 0xFAC, 64, 64, 9, true)},
      {"tex1_64x64_ab_$_9.dds", key(0xAB, kPaletteWildcard, 64, 64, 9, true)},
      {"tex1_64x64_ab_14_arb.dds", key(0xAB, 0, 64, 64, 14, false)},
      {"tex1_64x64_12_arb.dds", key(0x12, 0, 64, 64, 12, false)},
      {"tex1_64x64_ffffffffffffffff_14.dds", key(kTextureWildcard, 0, 64, 64, 14, false)},
      {"tex1_1x1_123456789abcdef0123_1.dds", key(0x456789abcdef0123, 0, 1, 1, 1, false)},
      {"tex1_4294967295x1_a_4294967295.Dds", key(0xA, 0, 4294967295u, 1, 4294967295u, false)},
  };
  for (const auto& c : cases) {
    const std::optional<ReplacementKey> parsed = parse_replacement_name(c.name);
    ASSERT_TRUE(parsed.has_value()) << c.name;
    EXPECT_EQ(*parsed, c.expected) << c.name;
  }
}

TEST(ReplacementNames, RejectedNames) {
  // 4294967296 is one more than a uint32_t holds and must be refused, not wrapped to 0. The prefix
  // and the x between the sizes are case sensitive, unlike the extension.
  for (const char* name : {"Tex1_64x64_ab_14.dds",
                           "tex1_64X64_ab_14.dds",
                           "tex1_64x64_ab_14.bmp",
                           "tex1_64x64_ab.dds",
                           "tex1_64x64_ab_1_2_3.dds",
                           "tex1_64x64_ab_1_2_3_4.dds",
                           "tex1__ab_14.dds",
                           "tex1_x64_ab_14.dds",
                           "tex1_64x_ab_14.dds",
                           "tex1_64x64__14.dds",
                           "tex1_64x64_ab_.dds",
                           "tex1_4294967296x1_ab_14.dds",
                           "tex1_1x1_ab_4294967296.dds",
                           "tex1_64x64_ag_14.dds",
                           "tex1_64x64_ab_+1.dds",
                           "tex1_64x64_ab_14",
                           "tex1.dds",
                           "TEX1_8x8_ab_14.dds",
                           "tex1_8x8_ab_14.DDS.bak",
                           "tex1_64x64_ab_$$_9.dds",
                           "tex2_64x64_ab_14.dds",
                           ""}) {
    EXPECT_FALSE(parse_replacement_name(name).has_value()) << name;
  }
}

TEST(ReplacementNames, WriterAndWildcards) {
  EXPECT_EQ(replacement_file_name(key(0xAB, 0, 64, 32, 14, false)),
            "tex1_64x32_00000000000000ab_14.dds");
  EXPECT_EQ(replacement_file_name(key(0xAB, 0xFAC, 8, 8, 9, true)),
            "tex1_8x8_00000000000000ab_0000000000000fac_9.dds");
  const ReplacementKey wild = key(kTextureWildcard, kPaletteWildcard, 8, 8, 9, true);
  const std::string name = replacement_file_name(wild);
  // The writer spells wildcards as their hex values, not as $, and the parser must turn those
  // digits back into the same key.
  EXPECT_EQ(name, "tex1_8x8_ffffffffffffffff_fffffffffffffffe_9.dds");
  EXPECT_EQ(parse_replacement_name(name), wild);
}

TEST(ReplacementNames, RoundTripOverRandomKeys) {
  // The fixed seed gives the same keys on every run, so a failure can be repeated.
  std::mt19937_64 rng(18);
  for (int i = 0; i < 2000; ++i) {
    ReplacementKey k;
    k.texture_hash = rng();
    if (k.texture_hash == kTextureWildcard) continue;
    k.has_palette = (rng() & 1) != 0;
    // Without a palette the name has no field for this hash, so a random value would be lost in
    // writing and the comparison would fail.
    k.palette_hash = k.has_palette ? rng() : 0;
    if (k.palette_hash == kPaletteWildcard) continue;
    k.width = static_cast<uint32_t>(rng());
    k.height = static_cast<uint32_t>(rng() % 4096);
    k.format = static_cast<uint32_t>(rng() % 100);
    const std::string name = replacement_file_name(k);
    ASSERT_EQ(parse_replacement_name(name), k) << name;
  }
}

TEST(ReplacementNames, Descriptions) {
  EXPECT_EQ(describe_key(key(0xAB, 0, 64, 32, 14, false)), "64x32 tex=00000000000000ab fmt=14");
  EXPECT_EQ(describe_key(key(kTextureWildcard, 0xFAC, 8, 4, 9, true)),
            "8x4 tex=$ tlut=0000000000000fac fmt=9");
  EXPECT_EQ(describe_key(key(1, kPaletteWildcard, 8, 4, 8, true)),
            "8x4 tex=0000000000000001 tlut=$ fmt=8");
}

TEST(ReplacementNames, MipStems) {
  // The number after _mip is required and may have several digits; the marker itself must be lower
  // case.
  EXPECT_TRUE(is_mip_stem("tex1_8x8_ab_14_mip1"));
  EXPECT_TRUE(is_mip_stem("rock_mip12"));
  EXPECT_FALSE(is_mip_stem("rock_mip"));
  EXPECT_FALSE(is_mip_stem("rock_Mip1"));
  EXPECT_FALSE(is_mip_stem("tex1_8x8_ab_14"));
}

}  // namespace
}  // namespace vesper::texture
