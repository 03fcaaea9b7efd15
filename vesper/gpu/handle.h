// An owning, move-only holder of one WebGPU object reference: releases it
// when replaced or destroyed.
#pragma once

#include <utility>

#include "vesper/webgpu/webgpu.h"

namespace vesper::gpu {

// Picks the matching WebGPU C release call by overload, so the Handle template can drop an object
// without knowing its kind. A new handle type needs its own overload before Handle can hold it.
// Releases go through reset(), which the destructor and move assignment also use and which skips
// null.
inline void release_handle(WGPUInstance h) { wgpuInstanceRelease(h); }
inline void release_handle(WGPUAdapter h) { wgpuAdapterRelease(h); }
inline void release_handle(WGPUDevice h) { wgpuDeviceRelease(h); }
inline void release_handle(WGPUQueue h) { wgpuQueueRelease(h); }
inline void release_handle(WGPUSurface h) { wgpuSurfaceRelease(h); }
inline void release_handle(WGPUTexture h) { wgpuTextureRelease(h); }
inline void release_handle(WGPUTextureView h) { wgpuTextureViewRelease(h); }
inline void release_handle(WGPUSampler h) { wgpuSamplerRelease(h); }
inline void release_handle(WGPUBuffer h) { wgpuBufferRelease(h); }
inline void release_handle(WGPUShaderModule h) { wgpuShaderModuleRelease(h); }
inline void release_handle(WGPUBindGroupLayout h) { wgpuBindGroupLayoutRelease(h); }
inline void release_handle(WGPUBindGroup h) { wgpuBindGroupRelease(h); }
inline void release_handle(WGPUPipelineLayout h) { wgpuPipelineLayoutRelease(h); }
inline void release_handle(WGPURenderPipeline h) { wgpuRenderPipelineRelease(h); }
inline void release_handle(WGPUComputePipeline h) { wgpuComputePipelineRelease(h); }
inline void release_handle(WGPUCommandEncoder h) { wgpuCommandEncoderRelease(h); }
inline void release_handle(WGPUCommandBuffer h) { wgpuCommandBufferRelease(h); }
inline void release_handle(WGPURenderPassEncoder h) { wgpuRenderPassEncoderRelease(h); }

template <typename T>
class Handle {
 public:
  Handle() = default;
  // Takes over the caller's reference and adds none, so a borrowed handle needs a reference of its
  // own before it is wrapped; otherwise it is released once too often.
  explicit Handle(T handle) : handle_(handle) {}
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    // The source is emptied before reset() releases the old object, so the moved reference has one
    // owner throughout.
    if (this != &other) reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }

  T get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  // The old reference goes first, so the new handle must bring its own reference even if it equals
  // the one held.
  void reset(T handle = nullptr) {
    if (handle_ != nullptr) release_handle(handle_);
    handle_ = handle;
  }
  // Gives up ownership without releasing.
  T take() { return std::exchange(handle_, nullptr); }

 private:
  T handle_ = nullptr;
};

// A string view of a NUL-terminated text.
inline WGPUStringView str(const char* text) { return WGPUStringView{text, WGPU_STRLEN}; }

}  // namespace vesper::gpu
