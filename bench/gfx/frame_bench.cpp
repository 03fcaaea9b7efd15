// CPU cost of the renderer's frame path on lavapipe: a synthetic frame of
// 2,000 textured draws over 20 textures with 2 EFB copies. Recording (the
// pushes, draw commands and copies on the game thread), encoding (the
// render worker's staging copies and passes) and submit (finish and queue
// submit) are timed separately, beside a raw Dawn loop that issues the same
// pass, bind, index-buffer, draw and copy calls in the same run. Encoding is
// also given as the worker sees it, in wall time and thread CPU time, since
// a shared machine preempts the worker between operations.
//
// With the call counter preloaded (scripts/bench-gfx --count), the WebGPU
// calls, allocations and mutex locks of both encodings are counted per
// frame as well; its trampolines slow the calls, so timings are taken
// without it.
//
//   gfx_frame_bench [frames]
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gfx/pass/encode.h"
#include "gfx/pass/recorder.h"
#include "gfx/texture/texture_handles.h"
#include "gpu/handle.h"
#include "vesper/gpu/gpu.h"
#include "vesper/gpu/present.h"
#include "vesper/vesper.h"
#include "vulkan_start.h"

namespace {

using namespace vesper;
using Clock = std::chrono::steady_clock;

constexpr int kDraws = 2000;
constexpr int kTextures = 20;
constexpr int kCopyAt[2] = {700, 1400};

constexpr const char* kShader = R"(
@group(2) @binding(0) var tex: texture_2d<f32>;
@group(2) @binding(1) var samp: sampler;
struct Out {
    @builtin(position) pos: vec4f,
    @location(0) uv: vec2f,
};
@vertex fn vs_main(@builtin(vertex_index) i: u32) -> Out {
    var corners = array<vec2f, 4>(vec2f(0.0, 0.0), vec2f(0.01, 0.0), vec2f(0.01, 0.01), vec2f(0.0, 0.01));
    var out: Out;
    out.pos = vec4f(corners[i % 4u], 0.5, 1.0);
    out.uv = corners[i % 4u] * 100.0;
    return out;
}
@fragment fn fs_main(in: Out) -> @location(0) vec4f { return textureSample(tex, samp, in.uv); }
)";

struct Objects {
  std::vector<gfx::TextureRef> textures;
  gpu::Handle<WGPUSampler> sampler;
  gpu::Handle<WGPUBindGroupLayout> texture_layout;
  std::vector<gpu::Handle<WGPUBindGroup>> groups;
  gpu::Handle<WGPUPipelineLayout> layout;
  gpu::Handle<WGPURenderPipeline> pipeline;
  gfx::TextureRef copies[2];
};

Objects& objects() {
  static Objects o;
  return o;
}

struct BenchDraw {
  WGPUBindGroup group;
  uint32_t index_offset, index_size, uniform_offset;
};

void draw_bench(const uint8_t* data, WGPURenderPassEncoder pass, const gfx::detail::RenderPass&) {
  BenchDraw d;
  std::memcpy(&d, data, sizeof d);
  const gfx::SharedState& s = gfx::shared_state();
  gfx::detail::set_pipeline_cached(objects().pipeline.get(), pass);
  wgpuRenderPassEncoderSetBindGroup(pass, 1, s.uniform_bind_group.get(), 1, &d.uniform_offset);
  wgpuRenderPassEncoderSetBindGroup(pass, 2, d.group, 0, nullptr);
  wgpuRenderPassEncoderSetIndexBuffer(pass, s.index_buffer.get(), WGPUIndexFormat_Uint16,
                                      d.index_offset, d.index_size);
  wgpuRenderPassEncoderDrawIndexed(pass, 6, 1, 0, 0, 0);
}

void create_objects() {
  Objects& o = objects();
  const gpu::RenderTargetRef color = gpu::color_target();
  for (int i = 0; i < 2; ++i) {
    o.copies[i] = gfx::new_efb_texture_2d(color.width, color.height, 6, "Resolved Texture");
  }
  gpu::run_on_render_worker([&] {
    WGPUDevice device = gpu::device();
    std::vector<uint8_t> texels(64 * 64 * 4);
    for (int t = 0; t < kTextures; ++t) {
      auto tex = std::make_shared<gfx::Texture>();
      tex->size = {64, 64, 1};
      tex->format = WGPUTextureFormat_RGBA8Unorm;
      WGPUTextureDescriptor descriptor{};
      descriptor.usage = WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst;
      descriptor.dimension = WGPUTextureDimension_2D;
      descriptor.size = {64, 64, 1};
      descriptor.format = WGPUTextureFormat_RGBA8Unorm;
      descriptor.mipLevelCount = 1;
      descriptor.sampleCount = 1;
      tex->texture = wgpuDeviceCreateTexture(device, &descriptor);
      tex->view = wgpuTextureCreateView(tex->texture, nullptr);
      std::fill(texels.begin(), texels.end(), static_cast<uint8_t>(t * 12));
      WGPUTexelCopyTextureInfo destination{};
      destination.texture = tex->texture;
      destination.aspect = WGPUTextureAspect_All;
      WGPUTexelCopyBufferLayout layout{};
      layout.bytesPerRow = 256;
      layout.rowsPerImage = 64;
      const WGPUExtent3D size{64, 64, 1};
      wgpuQueueWriteTexture(gpu::queue(), &destination, texels.data(), texels.size(), &layout, &size);
      o.textures.push_back(tex);
    }
    WGPUSamplerDescriptor sampler{};
    sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = WGPUAddressMode_Repeat;
    sampler.magFilter = sampler.minFilter = WGPUFilterMode_Linear;
    sampler.mipmapFilter = WGPUMipmapFilterMode_Nearest;
    sampler.lodMaxClamp = 32.0f;
    sampler.maxAnisotropy = 1;
    o.sampler.reset(wgpuDeviceCreateSampler(device, &sampler));
    WGPUBindGroupLayoutEntry entries[2]{};
    entries[0].binding = 0;
    entries[0].visibility = WGPUShaderStage_Fragment;
    entries[0].texture.sampleType = WGPUTextureSampleType_Float;
    entries[0].texture.viewDimension = WGPUTextureViewDimension_2D;
    entries[1].binding = 1;
    entries[1].visibility = WGPUShaderStage_Fragment;
    entries[1].sampler.type = WGPUSamplerBindingType_Filtering;
    WGPUBindGroupLayoutDescriptor layout_descriptor{};
    layout_descriptor.entryCount = 2;
    layout_descriptor.entries = entries;
    o.texture_layout.reset(wgpuDeviceCreateBindGroupLayout(device, &layout_descriptor));
    for (const auto& tex : o.textures) {
      WGPUBindGroupEntry group_entries[2]{};
      group_entries[0].binding = 0;
      group_entries[0].textureView = tex->view;
      group_entries[1].binding = 1;
      group_entries[1].sampler = o.sampler.get();
      WGPUBindGroupDescriptor group{};
      group.layout = o.texture_layout.get();
      group.entryCount = 2;
      group.entries = group_entries;
      o.groups.emplace_back(wgpuDeviceCreateBindGroup(device, &group));
    }
    const gfx::SharedState& s = gfx::shared_state();
    WGPUBindGroupLayout layouts[3] = {s.static_layout.get(), s.uniform_layout.get(),
                                      o.texture_layout.get()};
    WGPUPipelineLayoutDescriptor pipeline_layout{};
    pipeline_layout.bindGroupLayoutCount = 3;
    pipeline_layout.bindGroupLayouts = layouts;
    o.layout.reset(wgpuDeviceCreatePipelineLayout(device, &pipeline_layout));
    WGPUShaderSourceWGSL wgsl{};
    wgsl.chain.sType = WGPUSType_ShaderSourceWGSL;
    wgsl.code = gpu::str(kShader);
    WGPUShaderModuleDescriptor module_descriptor{};
    module_descriptor.nextInChain = &wgsl.chain;
    gpu::Handle<WGPUShaderModule> module(wgpuDeviceCreateShaderModule(device, &module_descriptor));
    WGPUColorTargetState target{};
    target.format = static_cast<WGPUTextureFormat>(color.format);
    target.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState fragment{};
    fragment.module = module.get();
    fragment.entryPoint = gpu::str("fs_main");
    fragment.targetCount = 1;
    fragment.targets = &target;
    WGPUDepthStencilState depth{};
    depth.format = static_cast<WGPUTextureFormat>(gpu::depth_target().format);
    depth.depthWriteEnabled = WGPUOptionalBool_True;
    depth.depthCompare = WGPUCompareFunction_Always;
    WGPURenderPipelineDescriptor descriptor{};
    descriptor.layout = o.layout.get();
    descriptor.vertex.module = module.get();
    descriptor.vertex.entryPoint = gpu::str("vs_main");
    descriptor.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    descriptor.depthStencil = &depth;
    descriptor.multisample.count = color.sample_count;
    descriptor.multisample.mask = 0xFFFFFFFF;
    descriptor.fragment = &fragment;
    o.pipeline.reset(wgpuDeviceCreateRenderPipeline(device, &descriptor));
  });
}

// The preloaded call counter's entry points, when it is there; per frame
// counts of the renderer's encoding window and the raw loop's.
struct CallCounts {
  void (*window)(int) = nullptr;
  size_t (*read)(uint64_t*) = nullptr;
  const char* (*name)(size_t) = nullptr;
  std::vector<uint64_t> at_open, now, renderer, raw;

  CallCounts() {
    window = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "quistal_count_window"));
    read = reinterpret_cast<size_t (*)(uint64_t*)>(dlsym(RTLD_DEFAULT, "quistal_count_read"));
    name = reinterpret_cast<const char* (*)(size_t)>(dlsym(RTLD_DEFAULT, "quistal_count_name"));
    if (window == nullptr || read == nullptr || name == nullptr) {
      window = nullptr;
      return;
    }
    const size_t n = read(nullptr);
    at_open.assign(n, 0);
    now.assign(n, 0);
    renderer.assign(n, 0);
    raw.assign(n, 0);
  }
  void open() {
    if (window == nullptr) return;
    read(at_open.data());
    window(1);
  }
  void close(std::vector<uint64_t>& into) {
    if (window == nullptr) return;
    window(0);
    read(now.data());
    for (size_t i = 0; i < now.size(); ++i) into[i] += now[i] - at_open[i];
  }
  void reset() {
    std::fill(renderer.begin(), renderer.end(), 0);
    std::fill(raw.begin(), raw.end(), 0);
  }
  void print(int renderer_frames, int raw_frames) const {
    std::printf("%-40s %10s %10s  (calls per frame, encoding only)\n", "", "renderer", "raw Dawn");
    for (size_t i = 0; i < renderer.size(); ++i) {
      if (renderer[i] == 0 && raw[i] == 0) continue;
      std::printf("%-40s %10.1f %10.1f\n", name(i), static_cast<double>(renderer[i]) / renderer_frames,
                  static_cast<double>(raw[i]) / raw_frames);
    }
  }
};

CallCounts& counts() {
  static CallCounts c;
  return c;
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One figure per frame; the median leaves out the frames a shared machine
// preempted.
struct Series {
  std::vector<double> values;
  void add(double ms) { values.push_back(ms); }
  double median() const {
    if (values.empty()) return 0;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    return n % 2 != 0 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
  double mean() const {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
  }
};

struct Times {
  Series record, encode, submit;
  // Of the renderer's encoding, what ran on the worker (from its first
  // operation to its last), without the hand-off to it and the wait, and
  // the worker thread's CPU time in it (for the raw loop: of its encoding).
  Series worker, worker_cpu;
  // Page faults the worker took in its encoding.
  Series faults;
};

long thread_faults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// Until the queue has run everything submitted (render worker). lavapipe
// renders on the CPU and records each command of a submit in an allocation
// of its own: frames still rendering share the CPUs with the next encoding,
// and the allocator's tidying of the previous submit's frees falls in
// whichever encoding next asks it for a large block. After the wait both
// encodings start alike.
void wait_for_gpu() {
  bool done = false;
  WGPUQueueWorkDoneCallbackInfo info{};
  info.mode = WGPUCallbackMode_AllowProcessEvents;
  info.callback = [](WGPUQueueWorkDoneStatus, WGPUStringView, void* flag, void*) {
    *static_cast<bool*>(flag) = true;
  };
  info.userdata1 = &done;
  wgpuQueueOnSubmittedWorkDone(gpu::queue(), info);
  while (!done) {
    wgpuInstanceProcessEvents(gpu::instance());
    if (!done) std::this_thread::yield();
  }
}

// One frame through the renderer; with `idle`, its encoding starts once
// the queue has run the frames before it.
bool renderer_frame(Times& t, bool idle) {
  Objects& o = objects();
  if (!gfx::begin_frame()) return false;
  const gpu::RenderTargetRef color = gpu::color_target();
  const uint8_t vertices[80] = {};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  const uint8_t uniform[256] = {};
  // Hand-off held back so that recording and encoding are timed apart.
  gfx::set_handoff_suppressed(true);
  const auto record_start = Clock::now();
  for (int d = 0; d < kDraws; ++d) {
    gfx::detail::push_verts(vertices, sizeof vertices, 4);
    const gfx::Range index = gfx::detail::push_indices(indices, sizeof indices, 4);
    const gfx::Range block = gfx::detail::push_uniform(uniform, sizeof uniform);
    const BenchDraw draw{o.groups[d % kTextures].get(), index.offset, index.size, block.offset};
    gfx::push_draw(draw_bench, &draw, sizeof draw);
    for (int c = 0; c < 2; ++c) {
      if (d != kCopyAt[c]) continue;
      gfx::EfbCopy copy;
      copy.texture = o.copies[c];
      copy.rect[2] = static_cast<int32_t>(color.width);
      copy.rect[3] = static_cast<int32_t>(color.height);
      copy.copy_format = 6;
      copy.pixel_format = 1;
      gfx::record_efb_copy(copy);
    }
  }
  gfx::finish();
  t.record.add(ms_since(record_start));
  gfx::set_handoff_suppressed(false);
  gfx::render_worker::wait_idle();  // the frame's encoder exists
  gfx::detail::FramePacket& packet = *gfx::detail::current_packet();
  if (idle) gpu::run_on_render_worker(wait_for_gpu);
  Clock::time_point worker_start, worker_end;
  long faults0 = 0, faults1 = 0;
  timespec cpu0{}, cpu1{};
  const auto encode_start = Clock::now();
  gfx::render_worker::enqueue_task([&] {
    counts().open();
    worker_start = Clock::now();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
    faults0 = thread_faults();
  });
  for (uint32_t i = 0; i < packet.ops.size(); ++i) gfx::enqueue_op(packet, i);
  gfx::render_worker::enqueue_task([&] {
    worker_end = Clock::now();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
    faults1 = thread_faults();
    counts().close(counts().renderer);
  });
  gfx::render_worker::wait_idle();
  t.encode.add(ms_since(encode_start));
  t.worker.add(std::chrono::duration<double, std::milli>(worker_end - worker_start).count());
  t.worker_cpu.add((cpu1.tv_sec - cpu0.tv_sec) * 1e3 + (cpu1.tv_nsec - cpu0.tv_nsec) * 1e-6);
  t.faults.add(static_cast<double>(faults1 - faults0));
  double submit_ms = 0;
  gfx::end_frame([&submit_ms](WGPUCommandEncoder& encoder, gfx::detail::PostSubmitList&) {
    const auto start = Clock::now();
    gpu::Handle<WGPUCommandBuffer> commands(wgpuCommandEncoderFinish(encoder, nullptr));
    WGPUCommandBuffer submitted = commands.get();
    wgpuQueueSubmit(gpu::queue(), 1, &submitted);
    submit_ms = ms_since(start);
  });
  gfx::render_worker::wait_idle();
  t.submit.add(submit_ms);
  return true;
}

// The same calls issued directly: three passes on the EFB, 2,000 draws
// with the same binds, and the two copies between them.
void raw_frame(Times& t, bool idle) {
  Objects& o = objects();
  gpu::run_on_render_worker([&] {
    const gpu::RenderTargetRef color = gpu::color_target();
    const gpu::RenderTargetRef depth = gpu::depth_target();
    const gpu::RenderTargetRef resolved = gpu::resolved_target();
    const gfx::SharedState& s = gfx::shared_state();
    if (idle) wait_for_gpu();
    const auto start = Clock::now();
    timespec c0{};
    counts().open();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
    const long faults0 = thread_faults();
    gpu::Handle<WGPUCommandEncoder> encoder(wgpuDeviceCreateCommandEncoder(gpu::device(), nullptr));
    int d = 0;
    for (int pass_index = 0; pass_index < 3; ++pass_index) {
      WGPURenderPassColorAttachment attachment{};
      attachment.view = color.view;
      attachment.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
      attachment.loadOp = pass_index == 0 ? WGPULoadOp_Clear : WGPULoadOp_Load;
      attachment.storeOp = WGPUStoreOp_Store;
      WGPURenderPassDepthStencilAttachment depth_attachment{};
      depth_attachment.view = depth.view;
      depth_attachment.depthLoadOp = attachment.loadOp;
      depth_attachment.depthStoreOp = WGPUStoreOp_Store;
      depth_attachment.depthClearValue = 1.0f;
      WGPURenderPassDescriptor descriptor{};
      descriptor.colorAttachmentCount = 1;
      descriptor.colorAttachments = &attachment;
      descriptor.depthStencilAttachment = &depth_attachment;
      WGPURenderPassEncoder pass = wgpuCommandEncoderBeginRenderPass(encoder.get(), &descriptor);
      wgpuRenderPassEncoderSetViewport(pass, 0, 0, static_cast<float>(color.width),
                                       static_cast<float>(color.height), 0, 1);
      wgpuRenderPassEncoderSetScissorRect(pass, 0, 0, color.width, color.height);
      wgpuRenderPassEncoderSetBindGroup(pass, 0, s.static_bind_group.get(), 0, nullptr);
      wgpuRenderPassEncoderSetPipeline(pass, o.pipeline.get());
      const int end = pass_index < 2 ? kCopyAt[pass_index] + 1 : kDraws;
      for (; d < end; ++d) {
        const uint32_t offset = static_cast<uint32_t>(d) * 256;
        wgpuRenderPassEncoderSetBindGroup(pass, 1, s.uniform_bind_group.get(), 1, &offset);
        wgpuRenderPassEncoderSetBindGroup(pass, 2, o.groups[d % kTextures].get(), 0, nullptr);
        wgpuRenderPassEncoderSetIndexBuffer(pass, s.index_buffer.get(), WGPUIndexFormat_Uint16,
                                            static_cast<uint64_t>(d) * 12, 12);
        wgpuRenderPassEncoderDrawIndexed(pass, 6, 1, 0, 0, 0);
      }
      wgpuRenderPassEncoderEnd(pass);
      wgpuRenderPassEncoderRelease(pass);
      if (pass_index < 2) {
        WGPUTexelCopyTextureInfo src{};
        src.texture = resolved.texture;
        src.aspect = WGPUTextureAspect_All;
        WGPUTexelCopyTextureInfo dst{};
        dst.texture = o.copies[pass_index]->texture;
        dst.aspect = WGPUTextureAspect_All;
        const WGPUExtent3D size{color.width, color.height, 1};
        wgpuCommandEncoderCopyTextureToTexture(encoder.get(), &src, &dst, &size);
      }
    }
    const double encode_ms = ms_since(start);
    t.encode.add(encode_ms);
    t.worker.add(encode_ms);
    timespec c1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
    t.faults.add(static_cast<double>(thread_faults() - faults0));
    counts().close(counts().raw);
    t.worker_cpu.add((c1.tv_sec - c0.tv_sec) * 1e3 + (c1.tv_nsec - c0.tv_nsec) * 1e-6);
    const auto submit_start = Clock::now();
    gpu::Handle<WGPUCommandBuffer> commands(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    WGPUCommandBuffer submitted = commands.get();
    wgpuQueueSubmit(gpu::queue(), 1, &submitted);
    t.submit.add(ms_since(submit_start));
  });
}


void print_times(const char* heading, const Times& renderer, const Times& raw) {
  // Encode: from the hand-off to the end of the last operation (the
  // game thread's view); on worker: from the worker's first operation to
  // its last; worker CPU: the worker thread's CPU time in that span.
  std::printf("%s\n", heading);
  std::printf("%-10s %10s %10s %10s %10s %10s  (median ms per frame) %s\n", "", "record", "encode",
              "on worker", "worker CPU", "submit", "page faults");
  std::printf("%-10s %10.3f %10.3f %10.3f %10.3f %10.3f %8.0f\n", "renderer", renderer.record.median(),
              renderer.encode.median(), renderer.worker.median(), renderer.worker_cpu.median(),
              renderer.submit.median(), renderer.faults.median());
  std::printf("%-10s %10s %10.3f %10.3f %10.3f %10.3f %8.0f\n", "raw Dawn", "-", raw.encode.median(),
              raw.worker.median(), raw.worker_cpu.median(), raw.submit.median(), raw.faults.median());
  const auto ratio = [](double ours, double theirs) { return theirs > 0 ? ours / theirs : 0.0; };
  std::printf("encoding on the worker against the raw loop (goal at most 1.2x): %.2fx wall, %.2fx CPU"
              " (means: %.2fx, %.2fx)\n",
              ratio(renderer.worker.median(), raw.worker.median()),
              ratio(renderer.worker_cpu.median(), raw.worker_cpu.median()),
              ratio(renderer.worker.mean(), raw.worker.mean()),
              ratio(renderer.worker_cpu.mean(), raw.worker_cpu.mean()));
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  if (!bench::start_vulkan("gfx_frame_bench", nullptr)) return 1;
  gfx::wait_idle();
  create_objects();
  // Idle: each encoding starts with the queue idle, so both encodings have
  // the CPUs to themselves. Overlapped: each starts at once, while lavapipe
  // still renders the frames before it.
  Times renderer, raw, renderer_overlapped, raw_overlapped;
  renderer_frame(renderer, true);  // warm-up: pipelines and first mappings
  raw_frame(raw, true);
  renderer = {};
  raw = {};
  counts().reset();
  int done = 0;
  for (int i = 0; i < frames; ++i) {
    if (renderer_frame(renderer, true)) ++done;
    raw_frame(raw, true);
    if (renderer_frame(renderer_overlapped, false)) ++done;
    raw_frame(raw_overlapped, false);
  }
  gfx::wait_idle();
  const gpu::RenderTargetRef color = gpu::color_target();
  std::printf("frame: %d draws, %d textures, 2 EFB copies, target %ux%u, %d frames of each kind\n",
              kDraws, kTextures, color.width, color.height, frames);
  print_times("encoding with the queue idle:", renderer, raw);
  print_times("encoding while lavapipe renders the frames before it:", renderer_overlapped,
              raw_overlapped);
  if (counts().window != nullptr) counts().print(done, 2 * frames);
  objects() = Objects{};
  vesper::shutdown();
  return 0;
}
