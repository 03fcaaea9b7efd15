// Bind group ids and their ageing, and sampler sharing, without a device:
// the caches key and age their entries the same with null WebGPU objects.
#include "gfx/texture/bind_group_cache.h"

#include <gtest/gtest.h>

namespace vesper::gfx {
namespace {

class BindGroupCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { shutdown_caches(); }
  void TearDown() override {
    shutdown_caches();
    set_current_frame(0);
  }
  static WGPUBindGroupDescriptor descriptor(const WGPUBindGroupEntry* entries, size_t count,
                                            const char* label) {
    WGPUBindGroupDescriptor d{};
    d.label = {label, WGPU_STRLEN};
    d.layout = reinterpret_cast<WGPUBindGroupLayout>(uintptr_t{0x1000});
    d.entryCount = count;
    d.entries = entries;
    return d;
  }
};

TEST_F(BindGroupCacheTest, EqualDescriptorsShareOneIdWhateverTheirLabel) {
  WGPUBindGroupEntry entries[2]{};
  entries[0].binding = 0;
  entries[0].size = 96;
  entries[1].binding = 1;
  const uint64_t a = get_bind_group_id(descriptor(entries, 2, "one"));
  const uint64_t b = get_bind_group_id(descriptor(entries, 2, "two"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(bind_group_count(), 1u);
  entries[0].offset = 256;
  EXPECT_NE(get_bind_group_id(descriptor(entries, 2, "one")), a);
  EXPECT_NE(get_bind_group_id(descriptor(entries, 1, "one")), a) << "the entry count counts";
  EXPECT_EQ(bind_group_count(), 3u);
  EXPECT_EQ(lookup_bind_group(12345), nullptr) << "unknown ids give nothing";
}

TEST_F(BindGroupCacheTest, PruneRunsOnEvery16thFrameAndDropsGroupsUnusedFor32) {
  set_current_frame(144);
  prune_bind_groups();  // empty: nothing happens
  EXPECT_EQ(bind_group_count(), 0u);
  WGPUBindGroupEntry entry{};
  set_current_frame(100);
  const auto d = descriptor(&entry, 1, "");
  const uint64_t id = get_bind_group_id(d);
  const struct {
    uint32_t frame;
    size_t left;
  } steps[] = {{120, 1}, {128, 1}, {140, 1}, {144, 0}};  // 28 frames kept, 44 dropped
  for (const auto& step : steps) {
    set_current_frame(step.frame);
    prune_bind_groups();
    EXPECT_EQ(bind_group_count(), step.left) << step.frame;
  }
  // Cleared or pruned, the same descriptor makes a new group of the same id.
  EXPECT_EQ(get_bind_group_id(d), id);
  clear_bind_groups();
  EXPECT_EQ(bind_group_count(), 0u);
  EXPECT_EQ(get_bind_group_id(d), id);
  EXPECT_EQ(bind_group_count(), 1u);
  // Frame numbers wrap: 16 frames after 0xFFFFFFF0 is not 2^32 frames old.
  set_current_frame(0xFFFFFFF0u);
  get_bind_group_id(d);
  set_current_frame(0);
  prune_bind_groups();
  EXPECT_EQ(bind_group_count(), 1u);
}

TEST_F(BindGroupCacheTest, SamplersAreSharedAcrossLabels) {
  WGPUSamplerDescriptor a{};
  a.label = {"first", WGPU_STRLEN};
  a.addressModeU = WGPUAddressMode_Repeat;
  a.maxAnisotropy = 4;
  WGPUSamplerDescriptor b = a;
  b.label = {"second", WGPU_STRLEN};
  EXPECT_EQ(sampler_key(a), sampler_key(b));
  get_sampler(a);
  get_sampler(b);
  EXPECT_EQ(sampler_count(), 1u);
  b.maxAnisotropy = 8;
  EXPECT_NE(sampler_key(a), sampler_key(b)) << "the anisotropy is the key's last field";
}

}  // namespace
}  // namespace vesper::gfx
