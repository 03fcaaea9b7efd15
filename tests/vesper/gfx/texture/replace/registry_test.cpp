// The replacement registry: winners, wildcard order, resolution of file
// registrations through the workers and the pump, upload and resident
// budgets, the failed set and the reset requests of the texture caches.
#include <gtest/gtest.h>

#include "gfx/texture/texture_cache_state.h"
#include "gfx/texture/texture_formats.h"
#include "vesper/gfx/texture/replace/replace_fixture.h"

namespace vesper::texture {
namespace {

using test::ReplaceTest;

// Drives the replacement registry from registration to the texture in a lookup result. Memory
// images are resolved within the lookup itself. Files take a longer path: workers load them and
// post completions, pump() uploads what has arrived, and a later lookup returns the texture, which
// is why the file tests wait for completions before they pump. A lookup also requests the full
// image while only a preview is there. Results are read from LookupResult, PumpCounters,
// registry_stats(), the captured log and the counters of the texture caches.
constexpr ReplacementKey kKey{0xAB, 0, 8, 8, 1, false};

class RegistryTest : public ReplaceTest {
 protected:
  // An 8 x 8 RGBA8_PC memory image labelled `label`.
  RegistrationHandle add_memory(const RegistryKey& key, const std::string& label,
                                int32_t priority) {
    MemoryImage image;
    // The image points into a fixture member of 8 * 8 * 4 = 256 bytes, so the pixels stay valid
    // for the whole test.
    image.data = pixels_.data();
    image.size = pixels_.size();
    image.width = image.height = 8;
    image.mip_count = 1;
    image.format = gfx::kVxRGBA8PC;
    image.label = label;
    return register_memory(key, image, priority);
  }
  std::string resolved_label(const ReplacementKey& key) {
    const LookupResult r = lookup_by_key(gfx::TexObj{}, key);
    // A registration that matches but has no texture gives <loading>; that covers a failed load as
    // well as a pending one.
    return r.texture ? r.texture->label : (r.found ? "<loading>" : "<none>");
  }
  // Completes every queued load and pumps once.
  PumpCounters settle(uint64_t id, uint32_t completions) {
    // A fatal assertion cannot be used in a function that returns a value, so after a timeout the
    // test is marked as failed and the pump still runs.
    EXPECT_TRUE(wait_for_completions(id, completions, 10000));
    return pump();
  }

  std::vector<uint8_t> pixels_ = std::vector<uint8_t>(8 * 8 * 4, 0x7F);
};

TEST_F(RegistryTest, PriorityThenLastRegisteredWins) {
  const RegistryKey key = RegistryKey::for_key(kKey);
  const RegistrationHandle high = add_memory(key, "high", 5);
  add_memory(key, "low", 0);
  EXPECT_EQ(resolved_label(kKey), "high");
  // Equal priority to the first entry, so the order of registration has to break the tie.
  const RegistrationHandle later = add_memory(key, "later high", 5);
  EXPECT_EQ(resolved_label(kKey), "later high");
  unregister(later);
  unregister(high);
  // With both higher entries gone, the one they outranked must come back, although the key was
  // already resolved to another texture.
  EXPECT_EQ(resolved_label(kKey), "low");
  EXPECT_TRUE(resolved_label(kKey) == "low");
  const auto texture = lookup_by_key(gfx::TexObj{}, kKey).texture;
  ASSERT_TRUE(texture);
  EXPECT_TRUE(texture->is_replacement);
}

TEST_F(RegistryTest, ExactKeyBeforeWildcards) {
  ReplacementKey indexed{0xAB, 0xCD, 8, 8, 9, true};
  ReplacementKey palette_wild = indexed;
  palette_wild.palette_hash = kPaletteWildcard;
  ReplacementKey texture_wild = indexed;
  texture_wild.texture_hash = kTextureWildcard;
  // The priorities run against the expected order, 100, 50 and then -10, so the test shows that
  // the kind of key decides before priority does. Each new entry must also replace the result of
  // the lookup before it.
  add_memory(RegistryKey::for_key(texture_wild), "texture wildcard", 100);
  EXPECT_EQ(resolved_label(indexed), "texture wildcard");
  add_memory(RegistryKey::for_key(palette_wild), "palette wildcard", 50);
  EXPECT_EQ(resolved_label(indexed), "palette wildcard");
  add_memory(RegistryKey::for_key(indexed), "exact", -10);
  EXPECT_EQ(resolved_label(indexed), "exact");

  // A key without a palette never tries the palette wildcard.
  ReplacementKey plain{0x11, 0, 8, 8, 1, false};
  ReplacementKey plain_wild = plain;
  plain_wild.palette_hash = kPaletteWildcard;
  add_memory(RegistryKey::for_key(plain_wild), "never", 0);
  EXPECT_EQ(resolved_label(plain), "<none>");
}

TEST_F(RegistryTest, AddressKeysAndRefusals) {
  std::vector<uint8_t> game(64);
  gfx::TexObj obj{};
  obj.image_address = test::address_of(game.data());
  EXPECT_FALSE(lookup_by_address(obj).found);
  add_memory(RegistryKey::for_address(obj.image_address), "by address", 0);
  EXPECT_EQ(lookup_by_address(obj).texture->label, "by address");
  // An address registration counts for has_replacement but leaves lookups_active false, which
  // depends on content keys or dumps.
  EXPECT_TRUE(has_replacement(obj));
  EXPECT_FALSE(lookups_active());  // no content keys, dumps off

  // An id of 0 marks a refused registration. The cases here are address 0, an image without mip
  // levels, an image of size 0 and virtual files that cannot be accepted.
  EXPECT_EQ(add_memory(RegistryKey::for_address(0), "x", 0).id, 0u);
  MemoryImage no_mips{pixels_.data(), pixels_.size(), 8, 8, 0, gfx::kVxRGBA8PC, ""};
  EXPECT_EQ(register_memory(RegistryKey::for_key(kKey), no_mips, 0).id, 0u);
  MemoryImage empty{pixels_.data(), 0, 8, 8, 1, gfx::kVxRGBA8PC, ""};
  EXPECT_EQ(register_memory(RegistryKey::for_key(kKey), empty, 0).id, 0u);
  EXPECT_EQ(register_virtual_file("a/b.dds", nullptr, nullptr, 0).id, 0u);
  // A callback is given this time, so what remains to be refused is the name, which does not
  // follow the tex1 grammar.
  EXPECT_EQ(register_virtual_file(
                "a/not_a_replacement.dds",
                [](void*, const char*, std::vector<uint8_t>&) { return true; }, nullptr, 0)
                .id,
            0u);
}

TEST_F(RegistryTest, UnregisterRequestsResetsOnlyWhenSomethingGoes) {
  const RegistrationHandle h = add_memory(RegistryKey::for_key(kKey), "a", 0);
  auto& resets = gfx::texture_caches().pending_resets;
  // Zeroed after the registration, so that the counts below come from the unregister calls alone.
  resets.store(0);
  unregister(RegistrationHandle{});
  EXPECT_EQ(resets.load(), 0u);
  unregister(h);
  EXPECT_EQ(resets.load(), 1u);
  // The handle is already gone, so a second call finds nothing to remove and must not request
  // another reset.
  unregister(h);
  EXPECT_EQ(resets.load(), 1u);
  const RegistrationHandle next = add_memory(RegistryKey::for_key(kKey), "b", 0);
  clear_registry();
  // Ids keep rising across clear_registry, so a handle kept from before cannot match a newer
  // registration.
  EXPECT_GT(add_memory(RegistryKey::for_key(kKey), "c", 0).id, next.id);
}

TEST_F(RegistryTest, FileLoadsThroughWorkersAndPump) {
  const auto path = write("tex1_8x8_ab_1.dds", rgba_dds(8, 8, 0xFF0000FF));
  const RegistrationHandle h = register_file(kKey, path, 0);
  ASSERT_NE(h.id, 0u);
  // Unlike an address registration, a content key switches lookups on.
  EXPECT_TRUE(lookups_active());
  // The 8 x 8 file is its own preview: the preview completes first.
  ASSERT_TRUE(wait_for_completions(h.id, 1, 10000));
  pump();
  const LookupResult first = lookup_by_key(gfx::TexObj{}, kKey);
  ASSERT_TRUE(first.found);
  ASSERT_TRUE(first.texture);
  EXPECT_EQ(first.texture->label, "TextureReplacement tex1_8x8_ab_1.dds");
  EXPECT_EQ(first.texture->format, uint32_t{WGPUTextureFormat_RGBA8Unorm});
  EXPECT_EQ(first.registration_id, h.id);
  EXPECT_EQ(in_flight_full_loads(), 0u);  // a full-image preview needs no load
}

TEST_F(RegistryTest, PreviewThenFullImage) {
  // Nine levels run from 256 down to 1. The preview begins at the 64 level and keeps 64, 32, 16,
  // 8, 4, 2 and 1, hence seven levels.
  const auto path = write("tex1_256x256_ab_1.dds", rgba_dds(256, 256, 0xFF00FF00, 9));
  const ReplacementKey key{0xAB, 0, 256, 256, 1, false};
  const RegistrationHandle h = register_file(key, path, 0);
  ASSERT_TRUE(wait_for_completions(h.id, 1, 10000));
  pump();
  // This lookup returns the preview and at the same time starts the load of the full image.
  const LookupResult preview = lookup_by_key(gfx::TexObj{}, key);
  ASSERT_TRUE(preview.texture);
  EXPECT_EQ(preview.texture->size.width, 64u);
  EXPECT_EQ(preview.texture->mip_count, 7u);
  lookup_by_key(gfx::TexObj{}, key);  // coalesced: still one full load
  EXPECT_EQ(in_flight_full_loads(), 1u);
  const PumpCounters counters = settle(h.id, 1);
  EXPECT_EQ(counters.uploads_made, 1u);
  EXPECT_EQ(counters.pending_loads, 0u);
  const LookupResult full = lookup_by_key(gfx::TexObj{}, key);
  ASSERT_TRUE(full.texture);
  EXPECT_EQ(full.texture->size.width, 256u);
  EXPECT_EQ(full.texture->mip_count, 9u);
}

TEST_F(RegistryTest, MissingFileEndsInTheFailedSet) {
  // The file is never written, so the load must fail. The registration itself still succeeds and
  // the key is found, only without a texture.
  const RegistrationHandle h = register_file(kKey, dir_ / "tex1_8x8_ab_1.png", 0);
  const LookupResult r = lookup_by_key(gfx::TexObj{}, kKey);
  EXPECT_TRUE(r.found);
  EXPECT_FALSE(r.texture);
  settle(h.id, 1);
  EXPECT_EQ(registry_stats().failed, 1u);
  const LookupResult again = lookup_by_key(gfx::TexObj{}, kKey);
  EXPECT_TRUE(again.found);
  EXPECT_FALSE(again.texture);
  // The second lookup must not queue the file again; otherwise a missing file would be read anew
  // on each use.
  EXPECT_EQ(in_flight_full_loads(), 0u);
  const auto lines = log_.messages("vesper::texture");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            "texture_replacement: failed to load texture " + (dir_ / "tex1_8x8_ab_1.png").string());
}

TEST_F(RegistryTest, UploadBudgetPerFrame) {
  // 1024 x 2048 RGBA8: 8 MiB each; 2048 x 2560: 20 MiB. Their single
  // levels are too large for a preview, whose empty completion comes first.
  std::vector<RegistrationHandle> handles;
  std::vector<ReplacementKey> keys;
  for (uint64_t i = 0; i < 3; ++i) {
    const ReplacementKey key{0x100 + i, 0, 1024, 2048, 1, false};
    const auto path = write("f" + std::to_string(i) + ".dds", rgba_dds(1024, 2048, 0xFFFFFFFF));
    handles.push_back(register_file(key, path, 0));
    keys.push_back(key);
  }
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(wait_for_completions(handles[i].id, 1, 10000));  // the (empty) preview
  }
  pump();
  for (const auto& key : keys) lookup_by_key(gfx::TexObj{}, key);
  // All three loads are complete before the first pump, so only the budget can spread the uploads
  // over several frames.
  for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(wait_for_completions(handles[i].id, 1, 10000));
  for (int frame = 0; frame < 3; ++frame) {
    const PumpCounters c = pump();
    EXPECT_EQ(c.uploads_made, 1u) << frame;
    // 1024 * 2048 * 4 bytes is 8 << 20. One texture goes up per pump, so the loads still pending
    // fall 2, 1, 0.
    EXPECT_EQ(c.bytes_uploaded, 8u << 20) << frame;
    EXPECT_EQ(c.pending_loads, 2u - static_cast<uint64_t>(frame)) << frame;
  }
  // The most recently requested texture went first.
  EXPECT_TRUE(lookup_by_key(gfx::TexObj{}, keys[2]).texture);

  // Two textures of 8 MiB did not fit into one pump, so 20 MiB is over the budget too. It must
  // still go up whole in a single pump, or a texture of this size would never appear.
  const ReplacementKey big{0x200, 0, 2048, 2560, 1, false};
  const RegistrationHandle h = register_file(big, write("big.dds", rgba_dds(2048, 2560, 1)), 0);
  ASSERT_TRUE(wait_for_completions(h.id, 1, 10000));
  pump();
  lookup_by_key(gfx::TexObj{}, big);
  const PumpCounters c = settle(h.id, 1);
  EXPECT_EQ(c.uploads_made, 1u);
  EXPECT_EQ(c.bytes_uploaded, 20u << 20);
}

TEST_F(RegistryTest, ResidentBudgetEvictsLeastRecentlyUsed) {
  // One texture takes 256 bytes, and the budget of 512 holds exactly two.
  const uint64_t each = 8 * 8 * 4;
  set_resident_budget(2 * each);
  const ReplacementKey a{1, 0, 8, 8, 1, false}, b{2, 0, 8, 8, 1, false}, c{3, 0, 8, 8, 1, false};
  add_memory(RegistryKey::for_key(a), "a", 0);
  add_memory(RegistryKey::for_key(b), "b", 0);
  add_memory(RegistryKey::for_key(c), "c", 0);
  lookup_by_key(gfx::TexObj{}, a);
  lookup_by_key(gfx::TexObj{}, b);
  EXPECT_EQ(registry_stats().resident_bytes, 2 * each);  // equal to the budget: kept
  EXPECT_EQ(registry_stats().resolved, 2u);
  lookup_by_key(gfx::TexObj{}, a);  // b is now the least recently used
  const uint64_t changes = gfx::texture_caches().pending_changes.load();
  // Resolving c would bring the total to 768 bytes, so one texture has to go: the totals stay at 2
  // and 512, and the eviction must show in pending_changes.
  lookup_by_key(gfx::TexObj{}, c);
  EXPECT_EQ(registry_stats().resolved, 2u);
  EXPECT_EQ(registry_stats().resident_bytes, 2 * each);
  EXPECT_GT(gfx::texture_caches().pending_changes.load(), changes);
  // Raised to 4 GiB again, so that the limit of 512 bytes does not stay in force after this test.
  set_resident_budget(4294967296);
}

TEST_F(RegistryTest, MemoryImagesCheckAlignment) {
  gpu::state().caps.bc_compression = true;
  // A 6 x 8 BC1 image takes 2 x 2 blocks of 8 bytes, 32 in all. The buffer holds 64, so the load
  // cannot fail for lack of data, only because 6 is not a multiple of 4.
  std::vector<uint8_t> blocks(8 * 4 * 2);
  MemoryImage image{blocks.data(), blocks.size(), 6, 8, 1, gfx::kVxBC1PC, ""};
  const ReplacementKey key{5, 0, 6, 8, 78, false};
  const RegistrationHandle h = register_memory(RegistryKey::for_key(key), image, 0);
  EXPECT_FALSE(lookup_by_key(gfx::TexObj{}, key).texture);
  EXPECT_EQ(log_.messages("vesper::texture"),
            std::vector<std::string>{fmt::format(
                "texture_replacement: failed to load texture {} because 6x8 is not aligned to "
                "4x4 texel blocks for format 44",
                h.id)});
  log_.clear();
  EXPECT_FALSE(lookup_by_key(gfx::TexObj{}, key).texture);  // failed: not tried again
  EXPECT_TRUE(log_.messages("vesper::texture").empty());

  // Without BC compression the same image is decoded to RGBA8.
  gpu::state().caps.bc_compression = false;
  // A new key is needed: the first one has already failed and would not be tried again, even with
  // the changed capability.
  const ReplacementKey key2{6, 0, 6, 8, 78, false};
  const RegistrationHandle h2 = register_memory(RegistryKey::for_key(key2), image, 0);
  const LookupResult r = lookup_by_key(gfx::TexObj{}, key2);
  ASSERT_TRUE(r.texture);
  EXPECT_EQ(r.texture->label, fmt::format("TextureReplacement {}", h2.id));
  EXPECT_EQ(r.texture->format, uint32_t{WGPUTextureFormat_RGBA8Unorm});
}

}  // namespace
}  // namespace vesper::texture
