// Start-up shared by the renderer benchmarks: the runtime on a Vulkan device
// (a CPU adapter such as lavapipe is allowed) and frames run until the
// window's colour target exists.
#pragma once

#include <cstdio>

#include "vesper/gpu/gpu.h"
#include "vesper/vesper.h"

namespace bench {

// Returns false, after a line naming the benchmark on stderr, when no
// Vulkan device is there. `config_path` may be null (the default folder).
inline bool start_vulkan(const char* bench_name, const char* config_path) {
  VesperConfig config{};
  if (config_path != nullptr) config.configPath = config_path;
  config.appName = "Vesper Bench";
  config.desiredBackend = kVesperBackendVulkan;
  config.allowCpuAdapter = true;
  config.logLevel = kVesperLogWarning;
  const VesperInfo info = vesper::initialize(&config);
  if (info.backend != kVesperBackendVulkan) {
    std::fprintf(stderr, "%s: no Vulkan device\n", bench_name);
    return false;
  }
  for (int i = 0; i < 50 && vesper::gpu::color_target().width == 0; ++i) {
    vesper::update();
    if (vesper::begin_frame()) vesper::end_frame(false);
  }
  return true;
}

}  // namespace bench
