// Test helper for tests that draw through VX on lavapipe: the runtime
// started with its settings and caches in a test folder and validation
// kept, frames recorded by a callback, and the resolved scene target read
// back as RGB.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gpu/gpu_state.h"
#include "support/xvfb_server.h"
#include "vesper/gpu/gpu.h"
#include "vesper/gpu/gpu_fixture.h"
#include "vesper/vesper.h"
#include "vesper/vx/shadow.h"
#include "vesper/webgpu/webgpu.h"
#include "vx/fifo/command_processor.h"

namespace vesper::test {

// The resolved scene target as RGB rows.
struct ScenePicture {
  uint32_t width = 0, height = 0;
  std::vector<test_support::Rgb> pixels;
  test_support::Rgb at(uint32_t x, uint32_t y) const { return pixels[size_t{y} * width + x]; }
};

class VxScene {
 public:
  // Starts the Vulkan back end and runs frames until the scene target
  // exists. Memory handed to VX lives in the test, not in main memory, so
  // the host-memory guard accepts every range. A failed start is a test
  // failure; check `started()`.
  void start(const std::string& folder) {
    gpu::state().keep_validation = true;
    folder_ = folder;
    config_ = vulkan_config();
    config_.configPath = folder_.c_str();
    config_.resourcePath = folder_.c_str();
    info_ = initialize_vulkan(config_);
    EXPECT_EQ(info_.backend, uint32_t{kVesperBackendVulkan});
    if (info_.backend != kVesperBackendVulkan) return;
    vx::init(nullptr, 0);
    vx::cmd::set_host_memory_guard([](uint64_t, uint64_t) { return true; });
    for (int i = 0; i < 50 && gpu::color_target().width == 0; ++i) {
      vesper::update();
      if (vesper::begin_frame()) vesper::end_frame(false);
    }
    gfx::wait_idle();
  }

  bool started() const { return info_.backend == kVesperBackendVulkan; }

  void stop() {
    vesper::shutdown();
    vx::cmd::set_host_memory_guard(nullptr);
    gpu::state().keep_validation = false;
  }

  // Records one presented frame through `record` and waits until the GPU
  // is idle; false when no frame could begin.
  bool draw(const std::function<void()>& record) {
    for (int attempt = 0; attempt < 10; ++attempt) {
      vesper::update();
      if (!vesper::begin_frame()) continue;
      record();
      vesper::end_frame(true);
      gfx::wait_idle();
      return true;
    }
    return false;
  }

  ScenePicture read() const {
    ScenePicture picture;
    picture.width = gpu::resolved_target().width;
    picture.height = gpu::resolved_target().height;
    const Image image = read_texture(gpu::resolved_target().texture, picture.width, picture.height);
    const bool bgra = gpu::resolved_target().format == WGPUTextureFormat_BGRA8Unorm;
    picture.pixels.resize(size_t{picture.width} * picture.height);
    for (uint32_t y = 0; y < picture.height; ++y) {
      for (uint32_t x = 0; x < picture.width; ++x) {
        const uint8_t* p = image.at(x, y);
        picture.pixels[size_t{y} * picture.width + x] =
            bgra ? test_support::Rgb{p[2], p[1], p[0]} : test_support::Rgb{p[0], p[1], p[2]};
      }
    }
    return picture;
  }

 private:
  std::string folder_;
  VesperConfig config_{};
  VesperInfo info_{};
};

}  // namespace vesper::test
