// Texture replacement on lavapipe: a folder holding the replacement named
// after a synthetic game texture's key makes the binding of the next
// frames resolve to a GPU texture holding the replacement's pixels (read
// back with textureLoad in a compute pass), after a first frame that
// still shows the game's texture; a single-level base with a separate mip
// file uploads two levels. The draw path samples the bound texture, so
// the binding's texture is what the draws use.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "gfx/null/recording_renderer.h"
#include "gfx/renderer.h"
#include "gfx/texture/convert.h"
#include "gfx/texture/replace/loader.h"
#include "gfx/texture/replace/registry.h"
#include "gfx/texture/texture_bindings.h"
#include "gfx/texture/texture_formats.h"
#include "gfx/texture/texture_lifetime.h"
#include "gpu/gpu_state.h"
#include "support/scratch_dir.h"
#include "vesper/gfx/texture/replace/dds_builder.h"
#include "vesper/gpu/gpu_fixture.h"
#include "vx/fifo/command_processor.h"
#include "vx/state.h"

namespace vesper::texture {
namespace {

class ReplacementGpuTest : public vesper::test::GpuRuntime {
 protected:
  void SetUp() override {
    GpuRuntime::SetUp();
    gfx::shutdown_texture_state();
    vx::cmd::set_host_memory_guard([](uint64_t, uint64_t) { return true; });
    gfx::set_renderer(&renderer_);
    renderer_.begin_frame();
  }
  void TearDown() override {
    renderer_.end_frame();
    gfx::shutdown_texture_state();
    gfx::set_renderer(nullptr);
    vx::cmd::set_host_memory_guard(nullptr);
    GpuRuntime::TearDown();
  }

  void write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  static std::vector<uint8_t> rgba_dds(uint32_t w, uint32_t h, const std::vector<uint8_t>& pixels) {
    test::DdsSpec s;
    s.width = w;
    s.height = h;
    return test::dds_bytes(s, pixels);
  }
  static std::vector<uint8_t> solid(uint32_t texels, uint32_t rgba) {
    std::vector<uint8_t> out(size_t{texels} * 4);
    for (uint32_t i = 0; i < texels; ++i) std::memcpy(&out[i * 4], &rgba, 4);
    return out;
  }

  // Binds the object to map 0 and resolves it as a draw does.
  gfx::TextureRef bound_texture(const gfx::TexObj& obj) {
    vx::state().tex_maps[0] = obj;
    gfx::resolve_texture_bindings(1);
    return gfx::texture_binding(0).texture;
  }
  // Frames until the binding resolves to a replacement (at most 20 s).
  gfx::TextureRef next_replacement(const gfx::TexObj& obj) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      renderer_.end_frame();
      gfx::texture_end_frame();
      renderer_.begin_frame();
      const gfx::TextureRef t = bound_texture(obj);
      if (t && t->is_replacement) return t;
      wait_for_completions(0, 1, 1);  // let the workers run
    }
    return nullptr;
  }

  std::vector<uint8_t> read_level(const gfx::TextureRef& t, uint32_t level);

  gfx::null::RecordingRenderer renderer_;
  test_support::ScratchDir scratch_{"replacement-gpu"};
  const std::filesystem::path& dir_ = scratch_.path();
};

std::vector<uint8_t> ReplacementGpuTest::read_level(const gfx::TextureRef& t, uint32_t level) {
  return vesper::test::load_level_texels(t->texture, static_cast<WGPUTextureFormat>(t->format),
                                         t->size.width, t->size.height, level);
}

gfx::TexObj i8_object(const std::vector<uint8_t>& bytes, uint32_t w, uint32_t h) {
  gfx::TexObj obj{};
  obj.image0 = 0xFFFFFFFF;
  obj.image_address = reinterpret_cast<uintptr_t>(bytes.data());
  obj.width = w;
  obj.height = h;
  obj.format = gfx::kVxI8;
  obj.id = 1;
  obj.revision = 1;
  obj.flags = 2;
  return obj;
}

TEST_F(ReplacementGpuTest, FolderReplacementReplacesTheBoundTexture) {
  std::vector<uint8_t> game(16 * 16);
  for (size_t i = 0; i < game.size(); ++i) game[i] = static_cast<uint8_t>(i);
  const gfx::TexObj obj = i8_object(game, 16, 16);
  const gfx::TextureRef before = bound_texture(obj);
  ASSERT_TRUE(before);
  EXPECT_FALSE(before->is_replacement);
  const auto cpu = gfx::convert_texture(gfx::kVxI8, 16, 16, 1, {game.data(), game.size()});
  EXPECT_EQ(read_level(before, 0), std::vector<uint8_t>(cpu->data.begin(), cpu->data.end()));

  std::vector<uint8_t> pixels(16 * 16 * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(255 - i % 251);
  const std::string name = texture_replacement_name(obj);
  write(dir_ / name, rgba_dds(16, 16, pixels));
  // Held workers keep the load pending, as a slower disk would, so the first
  // frame cannot race a load that finishes before it.
  set_workers_paused(true);
  ASSERT_EQ(scan_directory(dir_, 0).size(), 1u);

  // The frame that meets the new registration still draws the game texture.
  const gfx::TextureRef first = bound_texture(obj);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->is_replacement);
  set_workers_paused(false);

  const gfx::TextureRef replaced = next_replacement(obj);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->label, "TextureReplacement " + name);
  EXPECT_EQ(read_level(replaced, 0), pixels);
  // Later frames keep it.
  EXPECT_EQ(bound_texture(obj), replaced);
}

TEST_F(ReplacementGpuTest, SeparateMipFileGivesTwoLevels) {
  std::vector<uint8_t> game(128 * 128, 3);
  const gfx::TexObj obj = i8_object(game, 128, 128);
  const std::string name = texture_replacement_name(obj);
  const std::string stem = name.substr(0, name.size() - 4);
  write(dir_ / name, rgba_dds(128, 128, solid(128 * 128, 0xFF0000FF)));
  write(dir_ / (stem + "_mip1.dds"), rgba_dds(64, 64, solid(64 * 64, 0xFF00FF00)));
  ASSERT_EQ(scan_directory(dir_, 0).size(), 1u);
  const gfx::TextureRef replaced = next_replacement(obj);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->mip_count, 2u);
  EXPECT_EQ(read_level(replaced, 0), solid(128 * 128, 0xFF0000FF));
  EXPECT_EQ(read_level(replaced, 1), solid(64 * 64, 0xFF00FF00));
}

}  // namespace
}  // namespace vesper::texture
