// Draw-time texture bindings: which maps are resolved, copies at the image
// address, the address floor, TLUT slots, and the fast path that keeps a
// binding (sampler words included) until the generation moves.
#include "gfx/texture/texture_bindings.h"

#include <gtest/gtest.h>

#include <numeric>

#include "gfx/texture/texture_formats.h"
#include "gfx/texture/texture_handles.h"
#include "texture_fixture.h"

namespace vesper::gfx::test {
namespace {

// Each test writes texture objects into the slots of vx::state().tex_maps, calls
// resolve_texture_bindings with one bit per slot, and reads the result back through
// texture_binding. A slot holds only the address of its image, so the bytes in image_ live as long
// as the fixture and stay valid for each resolution in a test.
class TextureBindingsTest : public TextureCacheTest {
 protected:
  // The slot gets a copy. Editing the caller's object afterwards changes nothing until it is
  // loaded again, which is why the tests call load after each edit.
  void load(uint32_t map, const TexObj& obj) { vx::state().tex_maps[map] = obj; }
  std::vector<uint8_t> image_ = std::vector<uint8_t>(texture_data_size(kVxRGBA8, 8, 8, 1), 7);
};

std::vector<uint64_t> g_queried;
// Refusing every range keeps the made-up addresses of the test from being read. The list then
// shows whether resolution got as far as asking about an address.
bool record_queries(uint64_t address, uint64_t) {
  g_queried.push_back(address);
  return false;
}

TEST_F(TextureBindingsTest, OnlyTheMaskedMapsAreResolved) {
  load(0, object(1, 1, image_, 8, 8, kVxRGBA8));
  load(3, object(2, 1, image_, 8, 8, kVxRGBA8));
  resolve_texture_bindings(1u << 3);
  EXPECT_TRUE(texture_binding(3).texture);
  EXPECT_EQ(texture_binding(3).object.format, uint32_t{kVxRGBA8});
  EXPECT_EQ(texture_binding(3).generation, texture_generation());
  EXPECT_FALSE(texture_binding(0).texture);
  // The generation counter starts at 1 after a reset, so a binding with generation 0 cannot match
  // the current one and be mistaken for a resolved binding.
  EXPECT_EQ(texture_binding(0).generation, 0u);
  EXPECT_EQ(texture_binding(0).object.image0, 0xFFFFFFFFu) << "still the empty slot";
}

TEST_F(TextureBindingsTest, ImagesBelow0x10000ResolveOnlyThroughACopy) {
  vx::cmd::set_host_memory_guard(record_queries);
  g_queried.clear();
  // Id 0 matters here: the address changes below while the revision stays 1, and with a nonzero id
  // the fast path would keep the first binding.
  TexObj obj = object(0, 1, image_, 8, 8, kVxI8);
  obj.image_address = 0xFFFF;
  load(0, obj);
  resolve_texture_bindings(1);
  EXPECT_FALSE(texture_binding(0).texture);
  EXPECT_TRUE(g_queried.empty()) << "0xFFFF is never read";
  obj.image_address = 0x10000;
  load(0, obj);
  resolve_texture_bindings(1);
  EXPECT_EQ(g_queried, (std::vector<uint64_t>{0x10000})) << "0x10000 is looked at";

  // A copy at the address wins, whatever format the object names.
  const TextureRef copy = new_efb_texture_2d(8, 8, kVxRGBA8, "Resolved Texture");
  // 0xFFFF lies below the floor, yet the copy recorded there is bound. The copy lookup therefore
  // has to come before the floor check, and the binding reports the format of the copy, RGBA8,
  // instead of the I8 named by the object.
  record_copy_texture(0xFFFF, copy, 1);
  obj.image_address = 0xFFFF;
  load(0, obj);
  resolve_texture_bindings(1);
  EXPECT_EQ(texture_binding(0).texture, copy);
  EXPECT_EQ(texture_binding(0).object.format, uint32_t{kVxRGBA8});
  copy->vx_format = kNoVxFormat;
  resolve_texture_bindings(1);
  EXPECT_EQ(texture_binding(0).object.format, uint32_t{kVxRGBA8PC}) << "70 without a VX format";
  // No texture at all reports kVxRGBA8, unlike a texture without a VX format, which reports
  // kVxRGBA8PC.
  EXPECT_EQ(binding_texture_format(nullptr), uint32_t{kVxRGBA8});
}

TEST_F(TextureBindingsTest, ColourIndexedMapsNeedALoadedTlutSlot) {
  std::vector<uint8_t> indices(texture_data_size(kVxC8, 8, 4, 1));
  std::iota(indices.begin(), indices.end(), 0);
  const std::vector<uint8_t> table(2 * 256, 0x7F);
  TexObj obj = object(5, 1, indices, 8, 4, kVxC8);
  // Slot 20 stays unbound although slot 2 holds a palette, and slot 2 binds only in the row that
  // loads it. The bound row comes last because the format check after the loop reads its binding.
  const struct {
    uint32_t slot;
    bool loaded;
    bool bound;
  } rows[] = {{20, true, false}, {2, false, false}, {2, true, true}};
  for (const auto& row : rows) {
    // The object has the same id and revision in each row, so state left from the row before could
    // answer for this one.
    shutdown_texture_state();
    if (row.loaded) vx::state().tluts[2] = tlut(8, 1, table, kVxTlutRGB565);
    // tlut_name is the index of the TLUT slot, not the id of the palette in it: slot 2 holds the
    // palette with id 8.
    obj.tlut_name = row.slot;
    load(1, obj);
    resolve_texture_bindings(1u << 1);
    EXPECT_EQ(texture_binding(1).texture != nullptr, row.bound) << row.slot << " " << row.loaded;
  }
  EXPECT_EQ(texture_binding(1).object.format, uint32_t{kVxRGBA8PC});
}

TEST_F(TextureBindingsTest, AnUnchangedObjectKeepsItsBindingUntilTheGenerationMoves) {
  TexObj obj = object(9, 1, image_, 8, 8, kVxRGBA8);
  obj.mode0 = 0x10;
  obj.mode1 = 0x2010;
  load(0, obj);
  resolve_texture_bindings(1);
  const TextureRef first = texture_binding(0).texture;
  const TextureCacheStats before = texture_cache_stats();
  obj.mode0 = 0x1 | 0x4;  // repeat on both axes now
  // The maximum LOD byte goes from 0x20 to 0x40, but the object is not mipmapped, so it has one
  // level either way and the same texture still fits.
  obj.mode1 = 0x4020;
  load(0, obj);
  // Sampler words are not part of the fast path's comparison. Whoever changes them under the same
  // revision has to move the generation, or draws keep the old words.
  resolve_texture_bindings(1);
  EXPECT_EQ(texture_binding(0).texture, first);
  EXPECT_EQ(texture_binding(0).object.mode0, 0x10u) << "same id, revision and generation";
  EXPECT_EQ(texture_binding(0).object.mode1, 0x2010u);
  EXPECT_EQ(texture_cache_stats().hashed_bytes, before.hashed_bytes) << "fast path";
  // With the generation moved, the slot is copied into the binding again and brings the new words
  // along. The texture itself is found by id 9 and revision 1, so the image is not hashed again.
  note_texture_change();
  resolve_texture_bindings(1);
  EXPECT_EQ(texture_binding(0).texture, first) << "served by the id cache";
  EXPECT_EQ(texture_binding(0).object.mode0, 0x5u);
  EXPECT_EQ(texture_binding(0).object.mode1, 0x4020u);

  // Id 0 is resolved anew every time.
  load(0, object(0, 1, image_, 8, 8, kVxRGBA8));
  resolve_texture_bindings(1);
  resolve_texture_bindings(1);
  EXPECT_EQ(texture_cache_stats().hashed_bytes, before.hashed_bytes + 2 * image_.size());
}

TEST_F(TextureBindingsTest, AnInvalidatedObjectKeepsItsBindingUntilTheGenerationMoves) {
  const TexObj obj = object(12, 1, image_, 8, 8, kVxRGBA8);
  load(4, obj);
  resolve_texture_bindings(1u << 4);
  const TextureRef first = texture_binding(4).texture;
  ASSERT_TRUE(first);
  // This drops the registration and marks the slot, but does not move the generation. The mark is
  // not compared by the fast path either, so the next resolution still keeps the binding.
  invalidate_texture_object(12);
  EXPECT_NE(vx::state().tex_maps[4].flags & vx::kTexStale, 0);
  resolve_texture_bindings(1u << 4);
  EXPECT_EQ(texture_binding(4).texture, first) << "same generation, id and revision";
  note_texture_change();
  resolve_texture_bindings(1u << 4);
  EXPECT_EQ(texture_binding(4).texture, first) << "resolved again, served by content";
  EXPECT_EQ(caches().texture_object_cache.count(12), 0u) << "a marked slot is not registered";

  // A TLUT invalidation takes effect at the next resolution.
  std::vector<uint8_t> indices(texture_data_size(kVxC8, 8, 4, 1), 1);
  const std::vector<uint8_t> table(32, 0x40);
  vx::state().tluts[1] = tlut(3, 1, table, kVxTlutIA8);
  TexObj indexed = object(13, 1, indices, 8, 4, kVxC8);
  indexed.tlut_name = 1;
  load(5, indexed);
  resolve_texture_bindings(1u << 5);
  ASSERT_TRUE(texture_binding(5).texture);
  const uint64_t generation = texture_binding(5).generation;
  // The argument is the palette's id, 3, while the palette sits in slot 1. Unlike the texture
  // invalidation above, this one moves the generation itself, so no note_texture_change is needed.
  invalidate_tlut(3);
  resolve_texture_bindings(1u << 5);
  EXPECT_NE(texture_binding(5).generation, generation);
  EXPECT_EQ(caches().texture_object_cache.count(13), 0u)
      << "the marked TLUT slot registers nothing";
}

shader::UniformInfo sampling(uint32_t maps, uint32_t indirect_maps = 0) {
  shader::UniformInfo info;
  info.usedTexMaps = maps;
  info.indTexMaps = indirect_maps;
  return info;
}

TEST_F(TextureBindingsTest, BindGroupKeysFollowTexturesAndSamplerWords) {
  load(0, object(1, 1, image_, 8, 8, kVxRGBA8));
  resolve_texture_bindings(1);
  const uint64_t first = build_texture_bind_group(sampling(1));
  EXPECT_EQ(build_texture_bind_group(sampling(1)), first);
  TexObj changed = vx::state().tex_maps[0];
  changed.mode0 = 0x10;
  load(0, changed);
  // Without this the fast path would keep the old mode0 in the binding, and the key would come out
  // equal to the first.
  note_texture_change();
  resolve_texture_bindings(1);
  EXPECT_NE(build_texture_bind_group(sampling(1)), first);
}

// Both texture masks of the shader count: a map read only by an indirect
// stage is bound like one read by a TEV stage; no map at all binds none.
TEST_F(TextureBindingsTest, BindGroupTakesTheMapsOfBothShaderMasks) {
  load(0, object(1, 1, image_, 8, 8, kVxRGBA8));
  resolve_texture_bindings(1);
  // Key 0 stands for no bind group, so a real group must have a nonzero key.
  EXPECT_EQ(build_texture_bind_group(sampling(0)), 0u);
  const uint64_t direct = build_texture_bind_group(sampling(1));
  EXPECT_NE(direct, 0u);
  EXPECT_EQ(build_texture_bind_group(sampling(0, 1)), direct);
  // The masks are joined, not added: a map set in both is bound once and gives the same key as a
  // map set in one.
  EXPECT_EQ(build_texture_bind_group(sampling(1, 1)), direct);
}

}  // namespace
}  // namespace vesper::gfx::test
