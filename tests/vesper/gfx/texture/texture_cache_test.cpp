// The texture-object, content and TLUT caches and their lifetime: hits
// by id and by content, the byte budget, revisions, level counts, the
// palette naming range, generations, expiry and resets.
#include "gfx/texture/texture_cache.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <numeric>

#include "gfx/texture/texture_bindings.h"
#include "gfx/texture/texture_formats.h"
#include "gfx/texture/texture_lifetime.h"
#include "texture_fixture.h"

namespace vesper::gfx::test {
namespace {

// Builds a byte ramp that starts at the seed and wraps from 255 to 0, so equal seeds give equal
// content and the small seeds used here give different content. That steers the lookups under
// test: get_static_texture tries the id and revision first, then a key hashed from the image, and
// creates and uploads a texture only when both miss. The statistics show which of the three steps
// answered.
std::vector<uint8_t> rgba8_image(uint32_t w, uint32_t h, uint8_t seed) {
  std::vector<uint8_t> bytes(texture_data_size(kVxRGBA8, w, h, 1));
  std::iota(bytes.begin(), bytes.end(), seed);
  return bytes;
}

TEST_F(TextureCacheTest, EqualBytesThroughTwoIdsShareOneTexture) {
  const auto bytes = rgba8_image(8, 8, 1);
  // The copy has its own address, so a shared texture proves that the content key does not depend
  // on where the bytes lie.
  const auto copy = bytes;
  const TextureRef a = get_static_texture(object(1, 1, bytes, 8, 8, kVxRGBA8));
  const TextureRef b = get_static_texture(object(2, 1, copy, 8, 8, kVxRGBA8));
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->label, "VX Static Texture");
  // The first call created the texture, the second found it by content after hashing its own
  // bytes, and this third one stops at the id cache. That makes two hashed images, but one
  // creation and one upload.
  EXPECT_EQ(get_static_texture(object(1, 1, bytes, 8, 8, kVxRGBA8)), a);
  const TextureCacheStats s = texture_cache_stats();
  EXPECT_EQ(s.textures_created, 1u);
  EXPECT_EQ(s.content_hits, 1u);
  EXPECT_EQ(s.id_hits, 1u);
  EXPECT_EQ(s.created_bytes, 8u * 8 * 4);
  EXPECT_EQ(s.hashed_bytes, 2u * bytes.size()) << "the id hit hashes nothing";
  EXPECT_EQ(renderer_.uploads().size(), 1u);
}

TEST_F(TextureCacheTest, NewRevisionMissesTheIdCacheAndIsServedByContent) {
  auto bytes = rgba8_image(8, 8, 1);
  const TextureRef first = get_static_texture(object(7, 1, bytes, 8, 8, kVxRGBA8));
  // The content hit also rewrites the registration of id 7 with revision 2, so a further lookup
  // with that revision would be an id hit.
  const TextureRef same = get_static_texture(object(7, 2, bytes, 8, 8, kVxRGBA8));
  EXPECT_EQ(same, first);
  EXPECT_EQ(texture_cache_stats().content_hits, 1u);
  EXPECT_EQ(caches().texture_object_cache.at(7).revision, 2u);
  // Changed bytes are noticed only because revision 3 comes with them. Under revision 2 the id
  // cache would return the old texture without hashing anything.
  bytes[0] ^= 0xFF;
  const TextureRef changed = get_static_texture(object(7, 3, bytes, 8, 8, kVxRGBA8));
  EXPECT_NE(changed, first);
  EXPECT_EQ(texture_cache_stats().textures_created, 2u);
}

TEST_F(TextureCacheTest, BudgetEvictsTheLeastRecentlyUsedAndSkipsOversizedTextures) {
  set_texture_cache_budget(2 * 256);  // two 8 x 8 RGBA8 textures
  const auto a = rgba8_image(8, 8, 1), b = rgba8_image(8, 8, 2), c = rgba8_image(8, 8, 3);
  const TexObj oa = object(1, 1, a, 8, 8, kVxRGBA8), ob = object(2, 1, b, 8, 8, kVxRGBA8),
               oc = object(3, 1, c, 8, 8, kVxRGBA8);
  get_static_texture(oa);
  get_static_texture(ob);
  // a becomes the most recently used through a content hit.
  EXPECT_TRUE(find_content_texture(compute_texture_key(oa, nullptr, false).key));
  // The third texture would raise the total from 512 to 768 bytes. After the content hit on the
  // first texture the second is the oldest, so it alone goes and 512 bytes remain.
  get_static_texture(oc);
  EXPECT_EQ(texture_cache_stats().evictions, 1u);
  EXPECT_EQ(texture_cache_stats().content_bytes, 512u);
  EXPECT_FALSE(find_content_texture(compute_texture_key(ob, nullptr, false).key));
  EXPECT_TRUE(find_content_texture(compute_texture_key(oa, nullptr, false).key));

  // Over the budget on its own: created, returned and registered by id,
  // not kept by content.
  const auto big = rgba8_image(16, 16, 4);
  // 16 x 16 texels of 4 bytes are 1,024 bytes, twice the whole budget. Keeping it by content would
  // push out everything else and still not fit.
  const TexObj obig = object(4, 1, big, 16, 16, kVxRGBA8);
  const TextureRef t = get_static_texture(obig);
  ASSERT_TRUE(t);
  EXPECT_FALSE(find_content_texture(compute_texture_key(obig, nullptr, false).key));
  EXPECT_EQ(get_static_texture(obig), t);
  EXPECT_EQ(texture_cache_stats().id_hits, 1u);

  // Lowering the budget evicts at once, without waiting for the next insertion: of two entries
  // with 256 bytes each, one is left.
  set_texture_cache_budget(256);
  EXPECT_EQ(texture_cache_stats().content_entries, 1u);
}

TEST_F(TextureCacheTest, LevelCountsFollowTheMaximumLodClampedToTheChain) {
  const std::vector<uint8_t> none;
  const struct {
    uint32_t size;
    bool mipmapped;
    uint32_t max_lod;
    uint32_t levels;
  } rows[] = {
      {1024, false, 255, 1},                         // not mipmapped
      {1024, true, 0, 1},    {1024, true, 255, 11},  // 16 asked, the chain of 1024 has 11
      {16, true, 160, 5},                            // 10 asked
      {16, true, 47, 3},
  };
  for (const auto& row : rows) {
    // The level count comes from the size, the flags and mode1 alone, so an empty image is enough.
    TexObj obj = object(1, 1, none, row.size, row.size, kVxI8);
    // Bit 0 marks the object as mipmapped; 2 alone is what object() sets.
    obj.flags = static_cast<uint8_t>(row.mipmapped ? 3 : 2);
    // The maximum LOD sits in bits 8 to 15 of mode1, in sixteenths of a level. 47 is 2.9375 and
    // gives three levels: 16, 8 and 4 texels wide. The full chain of 16 has five, down to one
    // texel, which caps the row with 160.
    obj.mode1 = row.max_lod << 8;
    EXPECT_EQ(level_count(obj), row.levels) << row.size << " " << row.max_lod;
  }
  TexObj from_image0{};
  // Width and height are stored minus one, in ten bits each, with the format above them: 63, 31 <<
  // 10 and 5 << 20 make 0x507C3F. The zero width and height and the all-ones format of the object
  // send the helpers to this word.
  from_image0.image0 = (64 - 1) | (32 - 1) << 10 | 5 << 20;
  from_image0.format = 0xFFFFFFFF;
  EXPECT_EQ(effective_width(from_image0), 64u);
  EXPECT_EQ(effective_height(from_image0), 32u);
  EXPECT_EQ(effective_format(from_image0), 5u);
  // All ones marks an empty slot. Read as a packed size, its low ten bits would give a width of
  // 1,024, so the marker has to be tested first.
  from_image0.image0 = 0xFFFFFFFF;
  EXPECT_EQ(effective_width(from_image0), 0u);
}

TEST_F(TextureCacheTest, UnreadableImagesGetNoTexture) {
  // The bytes exist, but the guard refuses them. It has to be asked before hashing, since hashing
  // already reads the image.
  vx::cmd::set_host_memory_guard([](uint64_t, uint64_t) { return false; });
  const auto bytes = rgba8_image(8, 8, 1);
  EXPECT_FALSE(get_static_texture(object(1, 1, bytes, 8, 8, kVxRGBA8)));
  EXPECT_EQ(texture_cache_stats().hashed_bytes, 0u) << "nothing hashed";
  EXPECT_FALSE(texture_memory_readable(0, 16));
  EXPECT_FALSE(texture_memory_readable(UINT64_MAX - 4, 16)) << "wraps";
  // Formats without a console layout are refused before anything is read.
  vx::cmd::set_host_memory_guard(any_range);
  EXPECT_FALSE(get_static_texture(object(2, 1, bytes, 8, 8, 7)));
  EXPECT_FALSE(get_static_texture(object(3, 1, bytes, 0, 8, kVxRGBA8)));
}

TEST_F(TextureCacheTest, PaletteRangeOfC8CoversTheUsedEntries) {
  // Each texel has index 16, so the range of used entries is 16 to 16 and the palette needs at
  // least 17 entries.
  const std::vector<uint8_t> image(texture_data_size(kVxC8, 8, 4, 1), 0x10);
  std::vector<uint8_t> table(34);
  std::iota(table.begin(), table.end(), 0);
  const TexObj obj = object(1, 1, image, 8, 4, kVxC8);
  TlutObj with17 = tlut(1, 1, table, kVxTlutRGB565);
  const TextureKeyInfo info = compute_texture_key(obj, &with17, true);
  EXPECT_TRUE(info.names_valid);
  EXPECT_TRUE(info.replacement.has_palette);
  EXPECT_EQ(info.replacement.texture_hash, XXH64(image.data(), image.size(), 0));
  // Entry 16 takes up bytes 32 and 33. Only the used range is hashed, so a change in an unused
  // entry does not alter this hash.
  EXPECT_EQ(info.replacement.palette_hash, XXH64(table.data() + 32, 2, 0));
  EXPECT_EQ(caches().palette_range_cache.begin()->second.smallest, 16u);
  EXPECT_EQ(caches().palette_range_cache.begin()->second.largest, 16u);

  // 32 bytes are 16 entries, indices 0 to 15. The used index 16 lies past the end, so the palette
  // hash is reported as 0 and nothing is read beyond the table.
  const std::vector<uint8_t> short_table(table.begin(), table.begin() + 32);
  TlutObj with16 = tlut(1, 1, short_table, kVxTlutRGB565);
  EXPECT_EQ(compute_texture_key(obj, &with16, true).replacement.palette_hash, 0u);
  EXPECT_NE(compute_texture_key(obj, &with16, false).key, info.key) << "the TLUT is in the key";

  // At 16,384 entries the next new image empties the range cache first.
  for (uint64_t i = 0; caches().palette_range_cache.size() < 16'384; ++i) {
    // Each key has to be new, because the loop ends on the size of the map and not on a count. The
    // image above already holds one entry.
    caches().palette_range_cache[{i + 100, 0}] = {};
  }
  const std::vector<uint8_t> other(image.size(), 0x20);
  // The range is worked out from the indices alone, so an entry is added even without a TLUT. One
  // entry is left because the cache is emptied before the insertion, not after it.
  compute_texture_key(object(2, 1, other, 8, 4, kVxC8), nullptr, true);
  EXPECT_EQ(caches().palette_range_cache.size(), 1u);
}

TEST_F(TextureCacheTest, PaletteTexturesAreConvertedAndDependOnTheirTlut) {
  std::vector<uint8_t> image(texture_data_size(kVxC8, 8, 4, 1));
  std::iota(image.begin(), image.end(), 0);
  const std::vector<uint8_t> table(2 * 16, 0xFF);  // 16 white RGB565 entries
  const TexObj obj = object(3, 1, image, 8, 4, kVxC8);
  const TlutObj t = tlut(9, 1, table, kVxTlutRGB565);
  const TextureRef texture = get_static_palette_texture(obj, t);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->label, "VX Static Palette Texture");
  EXPECT_EQ(texture->vx_format, uint32_t{kVxRGBA8PC});
  // The TLUT entry lists the ids of the texture objects converted with it. invalidate_tlut needs
  // that list to drop them along with the palette.
  EXPECT_EQ(caches().tlut_cache.at(9).dependents.count(3), 1u);
  EXPECT_EQ(get_static_palette_texture(obj, t), texture);
  EXPECT_EQ(texture_cache_stats().id_hits, 1u);
  // A new TLUT revision misses the id cache; equal table bytes hit content.
  EXPECT_EQ(get_static_palette_texture(obj, tlut(9, 2, table, kVxTlutRGB565)), texture);
  EXPECT_EQ(texture_cache_stats().content_hits, 1u);

  const TextureRef palette = get_tlut_texture(t);
  ASSERT_TRUE(palette);
  EXPECT_EQ(palette->label, "Loaded TLUT");
  // The palette becomes one row with a texel for each entry; 16 texels of 4 bytes give the 64
  // bytes below.
  EXPECT_EQ(palette->size.width, 16u);
  EXPECT_EQ(texture_gpu_bytes(palette), 64u);
}

TEST_F(TextureCacheTest, GenerationFoldsNotesAndResets) {
  const uint64_t start = texture_generation();
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(texture_generation(), start) << "nothing pending";
  const auto bytes = rgba8_image(8, 8, 1);
  const TexObj obj = object(1, 1, bytes, 8, 8, kVxRGBA8);
  get_static_texture(obj);
  const std::vector<uint8_t> table(32);
  get_tlut_texture(tlut(5, 1, table, kVxTlutIA8));
  note_texture_change();
  note_texture_change();
  request_texture_object_reset();
  // Two notes and one reset request count one each and are not merged, so 1 becomes 4. This call
  // also carries out the pending reset, so the cache checks must come after it.
  EXPECT_EQ(texture_generation(), start + 3);
  EXPECT_TRUE(caches().texture_object_cache.empty());
  EXPECT_TRUE(find_content_texture(compute_texture_key(obj, nullptr, false).key)) << "content kept";
  EXPECT_TRUE(caches().tlut_cache.at(5).texture) << "TLUT texture kept";

  invalidate_copy_address(0x1234);  // no copy there: still a change
  EXPECT_EQ(texture_generation(), start + 4);
  // A target re-creation drops the copy textures at the next update.
  record_copy_texture(0x8000, std::make_shared<Texture>(), 1);
  // The request only leaves a mark. The copy can still be found until texture_generation runs,
  // which drops it and counts the change.
  request_copy_texture_clear();
  EXPECT_TRUE(find_copy_texture(0x8000).texture) << "not on the requesting thread";
  EXPECT_EQ(texture_generation(), start + 5);
  EXPECT_FALSE(find_copy_texture(0x8000).texture);
  // Moves the frame counter off zero, so that the check below shows the clear resetting it.
  end_frames(3);
  clear_texture_caches();
  EXPECT_EQ(texture_generation(), 1u);
  EXPECT_EQ(texture_frame_counter(), 0u);
}

TEST_F(TextureCacheTest, EntriesExpireAfterMoreThan600FramesUnused) {
  // Starting at frame 100 makes the test measure the age of the entry and not the frame number. At
  // frame 700 the age is exactly 600 and the entry stays; at 701 it goes.
  end_frames(100);
  const auto bytes = rgba8_image(8, 8, 1);
  get_static_texture(object(1, 1, bytes, 8, 8, kVxRGBA8));
  end_frames(600);
  EXPECT_EQ(texture_frame_counter(), 700u);
  EXPECT_EQ(caches().texture_object_cache.count(1), 1u);
  end_frames(1);
  EXPECT_EQ(caches().texture_object_cache.count(1), 0u);
  EXPECT_EQ(caches().content_texture_cache.size(), 1u) << "content entries never expire";
}

TEST_F(TextureCacheTest, TlutEntriesWithDependentsAreKeptHoweverOld) {
  std::vector<uint8_t> image(texture_data_size(kVxC4, 8, 8, 1), 0x12);
  const std::vector<uint8_t> table(32, 0x80);
  const TexObj obj = object(3, 1, image, 8, 8, kVxC4);
  ASSERT_TRUE(get_static_palette_texture(obj, tlut(9, 1, table, kVxTlutRGB5A3)));
  // The object stays in use, its TLUT entry is never touched again.
  for (int i = 0; i < 800; ++i) {
    // Stamped one frame ahead because texture_end_frame advances the counter, so the object has
    // age 0 when the sweep looks at it. After 800 rounds the TLUT entry is well past 600 frames
    // and is held only by its dependent.
    caches().texture_object_cache.at(3).last_use = texture_frame_counter() + 1;
    texture_end_frame();
  }
  ASSERT_EQ(caches().tlut_cache.count(9), 1u);
  EXPECT_EQ(caches().tlut_cache.at(9).dependents.count(3), 1u);
  // The last stamp is 800, so the object passes the limit at frame 1401; 602 frames run one past
  // that. Without its dependent the TLUT entry has nothing left to hold it.
  end_frames(602);  // now the object expires and its TLUT entry goes with it
  EXPECT_EQ(caches().texture_object_cache.count(3), 0u);
  EXPECT_EQ(caches().tlut_cache.count(9), 0u);
}

TEST_F(TextureCacheTest, InvalidationsDropRegistrationsAndMarkSlots) {
  const auto bytes = rgba8_image(8, 8, 1);
  const TexObj obj = object(4, 1, bytes, 8, 8, kVxRGBA8);
  vx::state().tex_maps[2] = obj;
  get_static_texture(obj);
  invalidate_texture_object(4);
  // The registration is gone from the cache, while the object in the slot stays in place and
  // carries the mark instead.
  EXPECT_EQ(caches().texture_object_cache.count(4), 0u);
  EXPECT_NE(vx::state().tex_maps[2].flags & vx::kTexStale, 0);
  // Resolved for a marked slot: not registered by id.
  get_static_texture(vx::state().tex_maps[2]);
  EXPECT_EQ(caches().texture_object_cache.count(4), 0u);

  std::vector<uint8_t> image(texture_data_size(kVxC8, 8, 4, 1), 1);
  const std::vector<uint8_t> table(32, 0x11);
  get_static_palette_texture(object(5, 1, image, 8, 4, kVxC8), tlut(6, 1, table, kVxTlutIA8));
  vx::state().tluts[3] = tlut(6, 1, table, kVxTlutIA8);
  // Reading the generation folds in whatever is pending, so the step of one measured below belongs
  // to invalidate_tlut alone.
  const uint64_t generation = texture_generation();
  invalidate_tlut(6);
  // Object 5 is dropped although only the palette was named, since it was converted with TLUT 6.
  EXPECT_EQ(caches().texture_object_cache.count(5), 0u);
  EXPECT_EQ(caches().tlut_cache.count(6), 0u);
  EXPECT_NE(vx::state().tluts[3].flags & vx::kTexStale, 0);
  EXPECT_EQ(texture_generation(), generation + 1);
}

}  // namespace
}  // namespace vesper::gfx::test
