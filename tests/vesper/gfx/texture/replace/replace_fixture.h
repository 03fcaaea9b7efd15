// Texture replacement on the null renderer: every host range readable,
// caches, registry and workers emptied before and after each test, a
// scratch folder, and helpers that write replacement files and switch the
// dump mode of the runtime configuration.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/runtime_state.h"
#include "gfx/null/recording_renderer.h"
#include "gfx/renderer.h"
#include "gfx/texture/replace/dds.h"
#include "gfx/texture/replace/loader.h"
#include "gfx/texture/replace/registry.h"
#include "gfx/texture/replacement_lookup.h"
#include "gfx/texture/texture_lifetime.h"
#include "gpu/gpu_state.h"
#include "support/scratch_dir.h"
#include "vesper/gfx/texture/replace/dds_builder.h"
#include "vesper/gfx/texture/replace/log_capture.h"
#include "vx/fifo/command_processor.h"

namespace vesper::texture::test {

inline uint64_t address_of(const void* p) { return reinterpret_cast<uintptr_t>(p); }

class ReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::shutdown_texture_state();
    saved_config_ = core::runtime().config;
    saved_caps_ = gpu::state().caps;
    vx::cmd::set_host_memory_guard([](uint64_t, uint64_t) { return true; });
    gfx::set_renderer(&renderer_);
    renderer_.begin_frame();
  }
  void TearDown() override {
    gfx::shutdown_texture_state();
    renderer_.end_frame();
    gfx::set_renderer(nullptr);
    vx::cmd::set_host_memory_guard(nullptr);
    core::runtime().config = saved_config_;
    gpu::state().caps = saved_caps_;
  }

  void set_dumps(bool on) {
    config_path_ = (dir_ / "config").string();
    core::runtime().config.configPath = config_path_.c_str();
    core::runtime().config.dumpTextures = on;
  }

  std::filesystem::path write(const std::filesystem::path& relative,
                              const std::vector<uint8_t>& bytes) {
    const auto path = dir_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // An RGBA8 DDS of the size, every texel the colour (red first).
  static std::vector<uint8_t> rgba_dds(uint32_t w, uint32_t h, uint32_t colour, uint32_t mips = 1) {
    DdsSpec s;
    s.width = w;
    s.height = h;
    if (mips > 1) s = mipmapped(s, mips);
    uint64_t texels = 0;
    for (uint32_t i = 0; i < mips; ++i) {
      texels += uint64_t{std::max(1u, w >> i)} * std::max(1u, h >> i);
    }
    std::vector<uint8_t> pixels(texels * 4);
    for (uint64_t i = 0; i < texels; ++i) std::memcpy(&pixels[i * 4], &colour, 4);
    return dds_bytes(s, pixels);
  }

  // Runs the end-of-frame pump as the texture caches do.
  PumpCounters pump() { return pump_replacements(); }

  gfx::null::RecordingRenderer renderer_;
  test_support::ScratchDir scratch_{"replace"};
  const std::filesystem::path& dir_ = scratch_.path();
  std::string config_path_;
  VesperConfig saved_config_{};
  gpu::Capabilities saved_caps_{};
  LogCapture log_;
};

}  // namespace vesper::texture::test
