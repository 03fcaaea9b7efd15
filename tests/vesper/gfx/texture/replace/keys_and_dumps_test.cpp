// Replacement keys of texture objects (texture and used-palette hashes)
// and texture dumps: one DDS per missing key in "texture_dumps", readable
// as a replacement again, never written with dumps off.
#include <gtest/gtest.h>
#include <xxhash.h>

#include "gfx/texture/convert.h"
#include "gfx/texture/replace/registry_state.h"
#include "gfx/texture/texture_cache.h"
#include "gfx/texture/texture_formats.h"
#include "vesper/gfx/texture/replace/replace_fixture.h"
#include "vx/state.h"

namespace vesper::texture {
namespace {

// The object holds the address of the bytes and no copy, so the vector must outlive the lookups
// made with it. Tests pass a different id where they need an object that counts as new.
gfx::TexObj object(const std::vector<uint8_t>& bytes, uint32_t w, uint32_t h, uint32_t format,
                   uint32_t id = 1) {
  gfx::TexObj obj{};
  obj.image0 = 0xFFFFFFFF;
  obj.image_address = test::address_of(bytes.data());
  obj.width = w;
  obj.height = h;
  obj.format = format;
  obj.id = id;
  obj.revision = 1;
  obj.flags = 2;
  return obj;
}

class KeysAndDumps : public test::ReplaceTest {};

TEST_F(KeysAndDumps, TextureObjectKeys) {
  // 8 x 4 C8: one 32-byte tile; indices 3 to 5 are used.
  std::vector<uint8_t> indices(32, 4);
  // The lowest and highest index sit in the first and last byte, so a scan that stops early gets
  // the wrong palette range.
  indices[0] = 3;
  indices[31] = 5;
  std::vector<uint8_t> palette(2 * 8);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 11);
  gfx::TexObj obj = object(indices, 8, 4, gfx::kVxC8);
  gfx::TlutObj tlut{};
  tlut.address = test::address_of(palette.data());
  tlut.entry_count = 8;
  const ReplacementKey key = texture_object_key(obj, &tlut);
  EXPECT_EQ(key.texture_hash, XXH64(indices.data(), 32, 0));
  // Just the used range of the palette is hashed: entries 3 to 5 at two bytes each are the 6 bytes
  // from offset 6.
  EXPECT_EQ(key.palette_hash, XXH64(palette.data() + 6, 6, 0));
  EXPECT_TRUE(key.has_palette);
  tlut.entry_count = 5;  // entry 5 is missing
  // Five entries end at index 4, so the range 3 to 5 runs past the palette and the hash is 0; the
  // part that exists is not hashed.
  EXPECT_EQ(texture_object_key(obj, &tlut).palette_hash, 0u);

  // C4 bytes 0x21 use entries 1 and 2.
  std::vector<uint8_t> nibbles(32, 0x21);
  tlut.entry_count = 8;
  EXPECT_EQ(texture_object_key(object(nibbles, 8, 8, gfx::kVxC4), &tlut).palette_hash,
            XXH64(palette.data() + 2, 4, 0));

  // C14X2 indices are big-endian 14-bit: 0x0002 and 0xC003 use entries 2
  // and 3 (the top two bits are not part of the index).
  std::vector<uint8_t> wide(32);
  // Each pair is 0x00 0x02, high byte first. Masking the final 0xC003 with 0x3FFF leaves 3, so the
  // range is entries 2 to 3, the 4 bytes from offset 4.
  for (size_t i = 0; i < wide.size(); i += 2) wide[i + 1] = 2;
  wide[30] = 0xC0;
  wide[31] = 3;
  EXPECT_EQ(texture_object_key(object(wide, 4, 4, gfx::kVxC14X2), &tlut).palette_hash,
            XXH64(palette.data() + 4, 4, 0));

  // The TLUT slot of the object when no palette is given.
  vx::state().tluts[3].address = tlut.address;
  vx::state().tluts[3].entry_count = 8;
  obj.tlut_name = 3;
  EXPECT_EQ(texture_object_key(obj, nullptr).palette_hash, XXH64(palette.data() + 6, 6, 0));

  // The address is valid but the object has no size, and the key comes back zero without hashing
  // anything.
  gfx::TexObj unset{};
  unset.image_address = test::address_of(indices.data());
  const ReplacementKey none = texture_object_key(unset, nullptr);
  EXPECT_EQ(none.width, 0u);
  EXPECT_EQ(none.height, 0u);
  EXPECT_EQ(none.texture_hash, 0u);
  gfx::TexObj low = object(indices, 8, 4, gfx::kVxI8);
  low.image_address = 0x1000;  // not a host address
  EXPECT_EQ(texture_object_key(low, nullptr).texture_hash, 0u);

  // The name is built from the size, the hash as 16 hex digits and the format number; a format
  // without a palette has no palette part.
  EXPECT_EQ(texture_replacement_name(object(indices, 8, 4, gfx::kVxI8)),
            fmt::format("tex1_8x4_{:016x}_1.dds", XXH64(indices.data(), 32, 0)));
}

TEST_F(KeysAndDumps, DumpsOffWritesNothing) {
  set_dumps(false);
  std::vector<uint8_t> texels(32 * 16, 9);
  for (int frame = 0; frame < 10; ++frame) {
    gfx::get_static_texture(object(texels, 32, 16, gfx::kVxI8));
    gfx::texture_end_frame();
  }
  // With dumps off the lookups must create neither the folder nor a worker thread.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "config"));
  EXPECT_EQ(running_workers(), 0u);
}

TEST_F(KeysAndDumps, MissingTexturesAreDumpedOnce) {
  set_dumps(true);
  std::vector<uint8_t> texels(32 * 16);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * 13);
  const gfx::TexObj obj = object(texels, 32, 16, gfx::kVxI8);
  for (uint32_t frame = 0; frame < 1000; ++frame) {
    // A new object each frame: every frame looks the key up again.
    gfx::get_static_texture(object(texels, 32, 16, gfx::kVxI8, frame + 1));
    gfx::texture_end_frame();
  }
  const auto folder = dir_ / "config" / "texture_dumps";
  // I8 has one byte a texel, so the hash covers 32 * 16 = 512 bytes.
  const std::string name = fmt::format("tex1_32x16_{:016x}_1.dds", XXH64(texels.data(), 512, 0));
  ASSERT_TRUE(std::filesystem::exists(folder / name));
  // 128 bytes of header and 512 texels at four bytes: the dump is RGBA whatever the source format.
  EXPECT_EQ(std::filesystem::file_size(folder / name), 2176u);
  // A thousand lookups leave exactly one entry, so no second dump and no temporary file may
  // remain.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
  const auto image = read_dds_file(folder / name);
  ASSERT_TRUE(image.has_value());
  const auto decoded = gfx::convert_texture(gfx::kVxI8, 32, 16, 1, {texels.data(), texels.size()});
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(image->pixels, std::vector<uint8_t>(decoded->data.begin(), decoded->data.end()));
  int missing = 0;
  for (const auto& line : log_.messages("vesper::texture")) {
    // rfind with position 0 tests whether the line starts with the prefix.
    if (line.rfind("texture_replacement: missing runtime key ", 0) == 0) ++missing;
  }
  EXPECT_EQ(missing, 1);

  // The dump is a valid replacement of the texture.
  EXPECT_TRUE(parse_replacement_name(name).has_value());
  // The name has to parse back to the very key the lookup computes, or a dump put in place as a
  // replacement would not be found.
  EXPECT_EQ(*parse_replacement_name(name), texture_object_key(obj, nullptr));
}

TEST_F(KeysAndDumps, MissingKeyReportListsCandidatesOnce) {
  set_dumps(true);
  std::vector<uint8_t> pixels(8 * 8 * 4, 1);
  const MemoryImage image{pixels.data(), pixels.size(), 8, 8, 1, gfx::kVxRGBA8PC, "m"};
  // Same width and format, other hashes: ten candidates. Other formats and
  // other widths with other hashes are no candidates.
  for (uint64_t i = 0; i < 10; ++i) {
    // The height alternates between 8 and 9, giving five candidates with the same dimensions and
    // five with just the same width and format.
    register_memory(RegistryKey::for_key({0x100 + i, 0, 8, 8 + uint32_t(i % 2), 1, false}), image,
                    0);
  }
  register_memory(RegistryKey::for_key({0x300, 0, 8, 8, 6, false}), image, 0);
  register_memory(RegistryKey::for_key({0x301, 0, 16, 8, 1, false}), image, 0);
  // Drops anything logged while registering, so that the count below covers the lookup alone.
  log_.clear();
  const ReplacementKey missing{0x42, 0, 8, 8, 1, false};
  std::vector<uint8_t> texels(64);
  const gfx::TexObj obj = object(texels, 8, 8, gfx::kVxI8);
  EXPECT_FALSE(lookup_by_key(obj, missing).found);
  const auto lines = log_.messages("vesper::texture");
  // One line for the missing key, eight candidates, and one line for the 10 - 8 = 2 left out.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "texture_replacement: missing runtime key 8x8 tex=0000000000000042 fmt=1");
  int dimensions = 0, width = 0;
  for (size_t i = 1; i < 9; ++i) {
    EXPECT_EQ(lines[i].rfind("texture_replacement: candidate (", 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find(" path="), std::string::npos);
    if (lines[i].find("(same dimensions)") != std::string::npos) ++dimensions;
    if (lines[i].find("(same width/format)") != std::string::npos) ++width;
  }
  // Each listed candidate carries one of the two labels. The sum is tested, so the test does not
  // fix how the eight divide.
  EXPECT_EQ(dimensions + width, 8);
  EXPECT_EQ(lines[9],
            "texture_replacement: omitted 2 additional candidate(s) for missing key 8x8 "
            "tex=0000000000000042 fmt=1");
  log_.clear();
  EXPECT_FALSE(lookup_by_key(obj, missing).found);
  EXPECT_TRUE(log_.messages("vesper::texture").empty());
}

TEST_F(KeysAndDumps, IndexedDumpsNeedAPaletteAndDifferByIt) {
  set_dumps(true);
  std::vector<uint8_t> indices(32, 1);
  const gfx::TexObj obj = object(indices, 8, 4, gfx::kVxC8, 5);
  // With slot 0 empty the indices have no colours to decode to, so the lookup must not write a
  // dump or even create the folder.
  vx::state().tluts[0] = {};
  const ReplacementKey empty_key = texture_object_key(obj, nullptr);
  lookup_by_key(obj, empty_key);
  const auto folder = dir_ / "config" / "texture_dumps";
  EXPECT_FALSE(std::filesystem::exists(folder));

  // Every texel uses index 1, so entry 1 alone, bytes 2 and 3, is hashed: 0xFC00 against 0x801F.
  std::vector<uint8_t> red = {0xFC, 0x00, 0xFC, 0x00}, blue = {0x80, 0x1F, 0x80, 0x1F};
  for (const auto* palette : {&red, &blue}) {
    vx::state().tluts[0].address = test::address_of(palette->data());
    vx::state().tluts[0].entry_count = 2;
    vx::state().tluts[0].format = gfx::kVxTlutRGB565;
    // The key is computed again after the slot changes. The texture hash stays the same and the
    // palette hash differs, which gives the two dumps separate names.
    lookup_by_key(obj, texture_object_key(obj, nullptr));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
}

}  // namespace
}  // namespace vesper::texture
