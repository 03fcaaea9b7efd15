// The depth peek's compute pass, readback ring and results.
#include "gfx/pass/depth_peek.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "gfx/frame/render_worker.h"
#include "gpu/handle.h"
#include "vesper/clock.h"
#include "vesper/gpu/gpu.h"
#include "vesper/log.h"
#include "vesper/vi/vi.h"
#include "vx/state.h"

namespace vesper::gfx {
namespace {

// Converts the EFB depth to 24-bit values on the GPU and brings them back to the CPU a few frames
// later without stalling. A request sets a flag that encode_depth_peek takes, recording a compute
// pass and a copy into a free slot. After the submit, process_depth_peek_readbacks starts mapping
// that slot, and on_mapped copies the words into the shared result and frees it. Init must have
// succeeded before a request counts, and the mapping must follow the submit that holds the copy.
constexpr Module kLog{"vesper::gfx::depth_peek"};
constexpr int64_t kInterval = 33'333'333;

// Depth is flipped: 0.0 becomes 0xffffff and 1.0 becomes 0, with 0.5 giving 8388608. The min is
// needed because 16777215.5 has no exact f32 and can round up to 16777216, one past 24 bits. The
// size test drops invocations of a partly used workgroup, which would otherwise write into the
// next row or past the buffer.
constexpr const char* kShader =
    "\nstruct Params {\n    dstSize: vec2u,\n    srcSize: vec2u,\n    offset: vec2f,\n    scale: "
    "vec2f,\n};\n\n@group(0) @binding(1) var<storage, read_write> out_z: array<u32>;\n@group(0) "
    "@binding(2) var<uniform> params: Params;\n"
    "\nfn vx_z24(depth: f32) -> u32 {\n    return min(u32(clamp(1.0 - depth, 0.0, 1.0) * "
    "16777215.0 + 0.5), 0x00ffffffu);\n}\n"
    "\n@group(0) @binding(0) var src: texture_depth_2d;\n\nfn load_depth(coord: vec2i) -> f32 {\n "
    "   return textureLoad(src, coord, 0);\n}\n\n@compute @workgroup_size(8, 8, 1)\nfn "
    "cs_main(@builtin(global_invocation_id) id: vec3u) {\n    if (id.x >= params.dstSize.x || id.y "
    ">= params.dstSize.y) {\n        return;\n    }\n\n    let dstCenter = vec2f(vec2u(id.xy)) + "
    "vec2f(0.5, 0.5);\n    let srcPixel = clamp(vec2i(floor(params.offset + dstCenter * "
    "params.scale)), vec2i(0, 0),\n                         vec2i(params.srcSize) - vec2i(1, "
    "1));\n    let depth = load_depth(srcPixel);\n    out_z[id.y * params.dstSize.x + id.x] = "
    "vx_z24(depth);\n}\n";

// One peek in flight. Each slot has its own params buffer, so a new peek does not overwrite the
// parameters of one still on its way. Its buffers may be replaced only in state 0, as a copy or a
// mapping uses them in the other two.
struct Slot {
  gpu::Handle<WGPUBuffer> storage, readback, params;
  uint32_t width = 0, height = 0;
  uint64_t bytes = 0;
  uint8_t state = 0;  // 0 idle, 1 encoded, 2 mapping
};

// The peek lock guards everything but the objects made at initialisation.
struct Peek {
  std::mutex mutex;
  gpu::Handle<WGPUBindGroupLayout> layout;
  gpu::Handle<WGPUComputePipeline> pipeline;
  bool ready = false;
  // Set by request_depth_peek and cleared by the encode that takes it; requests made in between
  // merge into one.
  bool requested = false;
  int64_t next_allowed = 0;
  uint32_t result_width = 0, result_height = 0;
  std::vector<uint32_t> result;
  // Where the next search for an idle slot starts: one past the slot taken last.
  uint32_t ring = 0;
  std::array<Slot, 3> slots;
};

Peek& peek() {
  static auto* p = new Peek;  // used until exit: map callbacks may run late
  return *p;
}

gpu::Handle<WGPUBuffer> buffer(const char* label, WGPUBufferUsage usage, uint64_t size) {
  WGPUBufferDescriptor descriptor{};
  descriptor.label = gpu::str(label);
  descriptor.usage = usage;
  descriptor.size = size;
  return gpu::Handle<WGPUBuffer>(wgpuDeviceCreateBuffer(gpu::device(), &descriptor));
}

// Keeps the slot's buffers when the size is unchanged, else drops and remakes them; 640x480 needs
// 1,228,800 bytes. An empty size, or one of 4 GiB and up, leaves the slot without buffers and
// returns false, and since the handles are then empty the next call tries again. Call it only for
// an idle slot.
bool fit_slot(Slot& slot, uint32_t width, uint32_t height) {
  const uint64_t bytes = uint64_t{width} * height * 4;
  if (slot.storage && slot.readback && slot.params && slot.width == width &&
      slot.height == height && slot.bytes == bytes) {
    return true;
  }
  slot.storage.reset();
  slot.readback.reset();
  slot.params.reset();
  slot.width = width;
  slot.height = height;
  slot.bytes = bytes;
  if (bytes == 0 || bytes >= (uint64_t{1} << 32)) return false;
  slot.storage = buffer("Depth Peek Storage Buffer", WGPUBufferUsage_Storage | WGPUBufferUsage_CopySrc, bytes);
  // WebGPU lets a MapRead buffer be a copy destination only, so the shader cannot write it
  // directly and needs the separate storage buffer.
  slot.readback = buffer("Depth Peek Readback Buffer", WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst, bytes);
  slot.params = buffer("Depth Peek Params Buffer", WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst, 32);
  return slot.storage && slot.readback && slot.params;
}

void on_mapped(WGPUMapAsyncStatus status, WGPUStringView message, void* userdata, void*) {
  Peek& p = peek();
  std::lock_guard lock(p.mutex);
  // The userdata is the slot's index rather than a pointer, so the slot is looked up under the
  // lock.
  Slot& slot = p.slots[reinterpret_cast<uintptr_t>(userdata) % 3];
  if (status == WGPUMapAsyncStatus_Success) {
    const auto* data = static_cast<const uint32_t*>(
        wgpuBufferGetConstMappedRange(slot.readback.get(), 0, slot.bytes));
    if (data != nullptr) {
      p.result_width = slot.width;
      p.result_height = slot.height;
      // The words are copied before the unmap below, which ends the life of the mapped pointer.
      p.result.assign(data, data + slot.bytes / 4);
    }
    // A mapped buffer cannot be used by a submit, so it has to be unmapped before the slot takes
    // another copy.
    wgpuBufferUnmap(slot.readback.get());
  } else if (status != WGPUMapAsyncStatus_CallbackCancelled && status != WGPUMapAsyncStatus_Aborted) {
    const std::string_view text(message.data != nullptr ? message.data : "",
                                message.data == nullptr            ? 0
                                : message.length == WGPU_STRLEN ? std::strlen(message.data)
                                                                : message.length);
    kLog.warn("Depth Peek readback mapping failed {}: {}",
              status == WGPUMapAsyncStatus_Error ? "Error" : "", text);
  }
  // Success or failure, the slot becomes idle again; a failed readback leaves the previous result
  // in place.
  slot.state = 0;
}

}  // namespace

DepthPeekParams depth_peek_params(uint32_t W, uint32_t H, uint32_t dw, uint32_t dh,
                                  uint32_t mode) {
  DepthPeekParams p{{dw, dh}, {W, H}, {0, 0}, {1, 1}};
  // With mode 2, or an empty destination, each pixel reads the source pixel of the same
  // coordinates, and the shader clamps those past the source's edge.
  if (mode == 2 || dw == 0 || dh == 0) return p;
  const float rx = static_cast<float>(W) / static_cast<float>(dw);
  const float ry = static_cast<float>(H) / static_cast<float>(dh);
  if (mode == 1) {
    p.scale[0] = rx;
    p.scale[1] = ry;
    return p;
  }
  // The smaller ratio fits the destination's shape inside the source, and the offset centres it.
  // For a 1920x1080 source and 640x480, the ratios are 3 and 2.25, so the scale is 2.25 and the
  // offset (240, 0); column 0 samples floor(240 + 0.5 * 2.25) = 241.
  const float s = std::min(rx, ry);
  p.scale[0] = p.scale[1] = s;
  p.offset[0] = (static_cast<float>(W) - static_cast<float>(dw) * s) * 0.5f;
  p.offset[1] = (static_cast<float>(H) - static_cast<float>(dh) * s) * 0.5f;
  return p;
}

void depth_peek_init() {
  Peek& p = peek();
  // Without a device or the core features ready stays false, and request_depth_peek then ignores
  // every request.
  if (gpu::device() == nullptr || !gpu::capabilities().core_features) return;
  WGPUBindGroupLayoutEntry entries[3]{};
  entries[0].binding = 0;
  entries[0].visibility = WGPUShaderStage_Compute;
  entries[0].texture.sampleType = WGPUTextureSampleType_Depth;
  entries[0].texture.viewDimension = WGPUTextureViewDimension_2D;
  entries[1].binding = 1;
  entries[1].visibility = WGPUShaderStage_Compute;
  entries[1].buffer.type = WGPUBufferBindingType_Storage;
  entries[2].binding = 2;
  entries[2].visibility = WGPUShaderStage_Compute;
  entries[2].buffer.type = WGPUBufferBindingType_Uniform;
  WGPUBindGroupLayoutDescriptor layout{};
  layout.label = gpu::str("Depth Peek Bind Group Layout");
  layout.entryCount = 3;
  layout.entries = entries;
  WGPUBindGroupLayout raw_layout = wgpuDeviceCreateBindGroupLayout(gpu::device(), &layout);
  WGPUPipelineLayoutDescriptor pipeline_layout{};
  pipeline_layout.bindGroupLayoutCount = 1;
  pipeline_layout.bindGroupLayouts = &raw_layout;
  gpu::Handle<WGPUPipelineLayout> pl(wgpuDeviceCreatePipelineLayout(gpu::device(), &pipeline_layout));
  WGPUShaderSourceWGSL wgsl{};
  wgsl.chain.sType = WGPUSType_ShaderSourceWGSL;
  wgsl.code = gpu::str(kShader);
  WGPUShaderModuleDescriptor module_descriptor{};
  module_descriptor.nextInChain = &wgsl.chain;
  module_descriptor.label = gpu::str("Depth Peek Pipeline");
  gpu::Handle<WGPUShaderModule> module(wgpuDeviceCreateShaderModule(gpu::device(), &module_descriptor));
  WGPUComputePipelineDescriptor descriptor{};
  descriptor.label = gpu::str("Depth Peek Pipeline");
  descriptor.layout = pl.get();
  descriptor.compute.module = module.get();
  descriptor.compute.entryPoint = gpu::str("cs_main");
  WGPUComputePipeline pipeline = wgpuDeviceCreateComputePipeline(gpu::device(), &descriptor);
  std::lock_guard lock(p.mutex);
  // The peek takes ownership of the raw layout here; the pipeline layout handle and the shader
  // module are released on return.
  p.layout.reset(raw_layout);
  p.pipeline.reset(pipeline);
  p.ready = pipeline != nullptr;
}

void depth_peek_shutdown() {
  Peek& p = peek();
  std::lock_guard lock(p.mutex);
  p.requested = false;
  p.result_width = p.result_height = 0;
  p.next_allowed = 0;
  p.ring = 0;
  p.result.clear();
  p.ready = false;
  p.pipeline.reset();
  p.layout.reset();
  // Assigning an empty slot releases its buffers and makes it idle.
  for (Slot& slot : p.slots) slot = Slot{};
}

void request_depth_peek() {
  Peek& p = peek();
  std::lock_guard lock(p.mutex);
  if (p.ready) p.requested = true;
}

bool depth_peek_pending() {
  Peek& p = peek();
  std::lock_guard lock(p.mutex);
  return p.requested;
}

void encode_depth_peek(WGPUCommandEncoder encoder, WGPUTextureView depth, uint32_t W, uint32_t H,
                       uint32_t sample_count) {
  Peek& p = peek();
  const int64_t now = clock::counter_to_ns(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency());
  {
    std::lock_guard lock(p.mutex);
    // A request that comes too soon returns before the flag is cleared, so it waits for a later
    // pass. Past this block it is spent, even when no peek gets encoded.
    if (!p.ready || !p.requested || now < p.next_allowed) return;
    p.requested = false;
    p.next_allowed = now + kInterval;
  }
  uint32_t dw = 0, dh = 0;
  vi::get_video_size(dw, dh);
  if (dw == 0 || dh == 0) {
    dw = 640;
    dh = 480;
  }
  if (depth == nullptr || W == 0 || H == 0) return;
  if (sample_count > 1) kLog.fatal("Depth Peek from multisampled EFB targets is not supported");
  const DepthPeekParams params = depth_peek_params(W, H, dw, dh, vx::state().viewport_mode);
  WGPUBuffer storage, readback, params_buffer;
  uint64_t bytes;
  {
    std::lock_guard lock(p.mutex);
    Slot* chosen = nullptr;
    for (uint32_t i = 0; i < 3 && chosen == nullptr; ++i) {
      Slot& slot = p.slots[(p.ring + i) % 3];
      // The state is tested first, since fit_slot may destroy the buffers of a slot that is still
      // in use.
      if (slot.state == 0 && fit_slot(slot, dw, dh)) {
        chosen = &slot;
        p.ring = (p.ring + i + 1) % 3;
      }
    }
    if (chosen == nullptr) return;  // every slot busy: the request is consumed
    // State 1 reserves the slot, so the raw handles taken here can be used after the lock is
    // released.
    chosen->state = 1;
    storage = chosen->storage.get();
    readback = chosen->readback.get();
    params_buffer = chosen->params.get();
    bytes = chosen->bytes;
  }
  if (!render_worker::is_worker_thread() && render_worker::running()) {
    kLog.fatal("Depth peek queue write must run on the render worker");
  }
  // A queue write takes effect before any later submit, so the dispatch recorded below sees these
  // parameters.
  wgpuQueueWriteBuffer(gpu::queue(), params_buffer, 0, &params, sizeof params);
  WGPUBindGroupEntry entries[3]{};
  entries[0].binding = 0;
  entries[0].textureView = depth;
  entries[1].binding = 1;
  entries[1].buffer = storage;
  entries[1].size = bytes;
  entries[2].binding = 2;
  entries[2].buffer = params_buffer;
  entries[2].size = 32;
  WGPUBindGroupDescriptor group{};
  group.label = gpu::str("Depth Peek Bind Group");
  group.layout = p.layout.get();
  group.entryCount = 3;
  group.entries = entries;
  gpu::Handle<WGPUBindGroup> bind_group(wgpuDeviceCreateBindGroup(gpu::device(), &group));
  WGPUComputePassDescriptor pass_descriptor{};
  pass_descriptor.label = gpu::str("Depth Peek Compute Pass");
  WGPUComputePassEncoder pass = wgpuCommandEncoderBeginComputePass(encoder, &pass_descriptor);
  wgpuComputePassEncoderSetPipeline(pass, p.pipeline.get());
  wgpuComputePassEncoderSetBindGroup(pass, 0, bind_group.get(), 0, nullptr);
  // Rounds up to whole 8x8 groups: 640x486 takes 80 by 61, covering 488 rows, of which the shader
  // skips the last two.
  wgpuComputePassEncoderDispatchWorkgroups(pass, (dw + 7) / 8, (dh + 7) / 8, 1);
  wgpuComputePassEncoderEnd(pass);
  wgpuComputePassEncoderRelease(pass);
  wgpuCommandEncoderCopyBufferToBuffer(encoder, storage, 0, readback, 0, bytes);
}

void process_depth_peek_readbacks() {
  Peek& p = peek();
  struct Pending {
    uintptr_t index;
    WGPUBuffer buffer;
    uint64_t bytes;
  };
  std::vector<Pending> pending;
  {
    std::lock_guard lock(p.mutex);
    for (uintptr_t i = 0; i < 3; ++i) {
      Slot& slot = p.slots[i];
      if (slot.state != 1) continue;
      // Marked under the lock, so a second call cannot map the same slot again.
      slot.state = 2;
      pending.push_back({i, slot.readback.get(), slot.bytes});
    }
  }
  // The lock must be free here: a spontaneous callback may run inside wgpuBufferMapAsync, and
  // on_mapped takes the same non-recursive mutex.
  for (const Pending& entry : pending) {
    WGPUBufferMapCallbackInfo callback{};
    callback.mode = WGPUCallbackMode_AllowSpontaneous;
    callback.callback = on_mapped;
    callback.userdata1 = reinterpret_cast<void*>(entry.index);
    wgpuBufferMapAsync(entry.buffer, WGPUMapMode_Read, 0, entry.bytes, callback);
  }
}

bool read_peeked_depth(uint16_t x, uint16_t y, uint32_t& value) {
  Peek& p = peek();
  std::lock_guard lock(p.mutex);
  const size_t at = size_t{y} * p.result_width + x;
  // A result shorter than its size holds nothing past its end.
  if (x >= p.result_width || y >= p.result_height || at >= p.result.size()) return false;
  value = p.result[at] & 0xFFFFFF;
  return true;
}

// Replaces the result without the GPU; the next completed readback overwrites it.
void set_peeked_depth(uint32_t width, uint32_t height, std::vector<uint32_t> values) {
  Peek& p = peek();
  std::lock_guard lock(p.mutex);
  p.result_width = width;
  p.result_height = height;
  p.result = std::move(values);
}

}  // namespace vesper::gfx
