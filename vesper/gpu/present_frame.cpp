// Presentation: the letterbox geometry, the composition of the game image,
// UI layer and ImGui into the surface, the submit and the present, and the
// handling of every surface-texture status.
#include "gpu/present_frame.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>

#include "core/core_log.h"
#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gpu/gpu_state.h"
#include "vesper/gpu/choices.h"
#include "vesper/window.h"

namespace vesper::gpu {
namespace {

// Turns a recorded frame into a presented one. run_present acquires the surface texture, has
// compose_frame draw the game image and UI layer into it, adds ImGui in a second pass on top, then
// submits and presents. The submit happens even when no texture was acquired, so the work already
// in the encoder still reaches the queue. letterbox gives the centred rectangle that keeps the
// game's aspect, and scissor_for turns such a rectangle into whole pixels inside the target.
// Pipelines, queue and surface come from the shared state(), so create_present_pipelines has to
// run before anything is composed.
constexpr core::LogModule kLog{"vesper"};

// Nearest integer, halves away from zero; 0 becomes 1.
uint64_t fitted(double value) {
  const auto rounded = static_cast<uint64_t>(std::llround(value));
  // Keeps an extreme aspect from giving an empty side: a 1000 x 1 image in a width of 100 fits to
  // height 0.1, which becomes 1.
  return rounded == 0 ? 1 : rounded;
}

uint32_t clamp_edge(double value, uint32_t limit) {
  // std::clamp would let NaN through, and casting NaN to an integer is undefined. Infinities also
  // become 0, not the limit.
  if (!std::isfinite(value)) value = 0;
  return static_cast<uint32_t>(std::clamp(value, 0.0, static_cast<double>(limit)));
}

void set_rect(WGPURenderPassEncoder pass, const Viewport& rect, uint32_t width, uint32_t height) {
  wgpuRenderPassEncoderSetViewport(pass, rect.x, rect.y, rect.width, rect.height, 0, 1);
  const Scissor scissor = scissor_for(rect, width, height);
  wgpuRenderPassEncoderSetScissorRect(pass, scissor.x, scissor.y, scissor.width, scissor.height);
}

}  // namespace

// Tries the full width first; if the height this needs reaches H, the height is capped and the
// width derived from it. For 640 x 480 in 1920 x 1080, f is 1440, so height is 1080, g gives width
// 1440, and x is 240. In 1000 x 1000, f is 750, so width stays 1000 and y is 125.
Viewport letterbox(uint32_t W, uint32_t H, uint32_t w, uint32_t h) {
  if (W == 0 || H == 0 || w == 0 || h == 0) return Viewport{0, 0, 0, 0, 0, 1};
  const uint64_t f = fitted(static_cast<double>(W) * h / w);
  uint64_t height = std::min<uint64_t>(f, H);
  uint64_t width = W;
  if (f >= H) {
    const uint64_t g = fitted(static_cast<double>(w) * height / h);
    width = std::min<uint64_t>(g, W);
  }
  // Integer halves keep the rectangle on whole pixels; an odd spare pixel ends up on the right or
  // at the bottom.
  const uint64_t x = (W - width) / 2;
  const uint64_t y = (H - height) / 2;
  return Viewport{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                  static_cast<float>(height), 0, 1};
}

// Rounds outwards so partly covered pixels stay in: x 10.5 with width 20.25 gives left 10, right
// 31, width 21. The clamp matters because WebGPU rejects a scissor that reaches outside the
// attachment.
Scissor scissor_for(const Viewport& r, uint32_t W, uint32_t H) {
  const uint32_t left = clamp_edge(std::floor(r.x), W);
  const uint32_t top = clamp_edge(std::floor(r.y), H);
  const uint32_t right = clamp_edge(std::ceil(static_cast<double>(r.x) + r.width), W);
  const uint32_t bottom = clamp_edge(std::ceil(static_cast<double>(r.y) + r.height), H);
  return Scissor{left, top, right > left ? right - left : 0, bottom > top ? bottom - top : 0};
}

void compose_frame(WGPUCommandEncoderImpl* encoder, WGPUTextureViewImpl* target, uint32_t W,
                   uint32_t H, const Viewport& box, WGPUBindGroupImpl* layer, bool overlay,
                   const RenderTargetRef* source) {
  PresentPipelines& p = state().present;
  // A layer that is not an overlay replaces the game image and fills the whole target, so the
  // resample is skipped. Otherwise the game image goes into the box, and an overlay layer is
  // blended over it afterwards.
  const bool complete_layer = layer != nullptr && !overlay;
  Handle<WGPUBindGroup> resampled;
  if (!complete_layer) {
    // Records a render pass of its own, so it must come before the pass below begins: an encoder
    // can have only one pass open.
    resampled.reset(copy_bind_group(resample_for_present(encoder, box, source)));
  }
  WGPURenderPassColorAttachment attachment{};
  attachment.view = target;
  attachment.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
  attachment.loadOp = WGPULoadOp_Clear;
  attachment.storeOp = WGPUStoreOp_Store;
  // The clear covers the whole target whatever the scissor, so this is what remains in the bars
  // around the box.
  attachment.clearValue = {0, 0, 0, 0};
  WGPURenderPassDescriptor descriptor{};
  descriptor.label = str("EFB copy render pass");
  descriptor.colorAttachmentCount = 1;
  descriptor.colorAttachments = &attachment;
  Handle<WGPURenderPassEncoder> pass(wgpuCommandEncoderBeginRenderPass(encoder, &descriptor));
  const Viewport whole{0, 0, static_cast<float>(W), static_cast<float>(H), 0, 1};
  wgpuRenderPassEncoderSetPipeline(pass.get(), p.copy_pipeline.get());
  if (complete_layer) {
    wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, layer, 0, nullptr);
    set_rect(pass.get(), whole, W, H);
  } else {
    wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, resampled.get(), 0, nullptr);
    set_rect(pass.get(), box, W, H);
  }
  // An empty letterbox draws nothing (a zero-sized viewport is invalid).
  if (complete_layer || (box.width >= 1 && box.height >= 1)) {
    wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
  }
  if (layer != nullptr && overlay) {
    set_rect(pass.get(), whole, W, H);
    // Both pipelines share one pipeline layout, so a bind group from copy_bind_group fits either.
    wgpuRenderPassEncoderSetPipeline(pass.get(), p.premultiplied_pipeline.get());
    wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, layer, 0, nullptr);
    wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
  }
  wgpuRenderPassEncoderEnd(pass.get());
}

void run_present(PresentFrame& frame, WGPUCommandEncoder encoder,
                 std::vector<std::function<void()>>& after_submit_list) {
  GpuState& s = state();
  std::vector<std::function<void()>> callbacks = std::move(after_submit_list);
  // Stays Error when acquisition is not attempted, so a requested present on an unpresentable
  // window reaches the Error case below and drops the surface.
  WGPUSurfaceGetCurrentTextureStatus status = WGPUSurfaceGetCurrentTextureStatus_Error;
  Handle<WGPUTexture> texture;
  Handle<WGPUTextureView> view;
  if (frame.present && window::is_presentable() && s.surface) {
    WGPUSurfaceTexture current{};
    wgpuSurfaceGetCurrentTexture(s.surface.get(), &current);
    status = current.status;
    texture.reset(current.texture);
    // Only an optimal texture is drawn to; a suboptimal one is left undrawn and leads to a
    // reconfigure request below.
    if (status == WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal && texture) {
      view.reset(wgpuTextureCreateView(texture.get(), nullptr));
    }
  }
  bool drawn = false;
  if (view) {
    const uint32_t W = s.surface_width, H = s.surface_height;
    compose_frame(encoder, view.get(), W, H, frame.letterbox, frame.layer.get(), frame.overlay);
    WGPURenderPassColorAttachment attachment{};
    attachment.view = view.get();
    attachment.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
    // Load keeps what compose_frame drew; a clear here would erase it.
    attachment.loadOp = WGPULoadOp_Load;
    attachment.storeOp = WGPUStoreOp_Store;
    WGPURenderPassDescriptor descriptor{};
    descriptor.label = str("ImGui render pass");
    descriptor.colorAttachmentCount = 1;
    descriptor.colorAttachments = &attachment;
    Handle<WGPURenderPassEncoder> pass(wgpuCommandEncoderBeginRenderPass(encoder, &descriptor));
    wgpuRenderPassEncoderSetViewport(pass.get(), 0, 0, static_cast<float>(W),
                                     static_cast<float>(H), 0, 1);
    imgui::render(pass.get(), frame.draw_data);
    wgpuRenderPassEncoderEnd(pass.get());
    drawn = true;
  } else if (frame.present && !s.offscreen) {
    kLog.info("Skipping present; window not presentable");
  }

  WGPUCommandBufferDescriptor buffer_descriptor{};
  buffer_descriptor.label = str("Redraw command buffer");
  // Both passes have been ended by now, which finishing the encoder requires. The encoder cannot
  // record any more after this.
  Handle<WGPUCommandBuffer> commands(wgpuCommandEncoderFinish(encoder, &buffer_descriptor));
  WGPUCommandBuffer submitted = commands.get();
  wgpuQueueSubmit(s.queue.get(), 1, &submitted);

  if (drawn && s.surface) {
    // This build's present reports no failure; only a window that stopped
    // being presentable counts as one.
    if (window::is_presentable()) {
      wgpuSurfacePresent(s.surface.get());
      gfx::record_present();
    } else {
      kLog.warn("Surface present failed");
      drop_surface();
    }
  } else if (frame.present && s.surface) {
    const char* name = surface_texture_status_name(status);
    switch (status) {
      case WGPUSurfaceGetCurrentTextureStatus_SuccessSuboptimal:
      case WGPUSurfaceGetCurrentTextureStatus_Outdated:
        kLog.info("Surface texture is {}, reconfiguring swapchain", name);
        // The surface is kept; the reconfiguring is requested through an event, not done here.
        window::push_user_event(1);
        break;
      case WGPUSurfaceGetCurrentTextureStatus_Timeout:
        // The surface is kept and no event is sent, so this frame simply goes unpresented.
        kLog.warn("Surface texture acquisition timed out");
        break;
      case WGPUSurfaceGetCurrentTextureStatus_Lost:
        kLog.warn("Surface texture is {}, releasing surface", name);
        drop_surface();
        break;
      case WGPUSurfaceGetCurrentTextureStatus_Error:
        kLog.warn("Surface texture is {}, dropping surface", name);
        drop_surface();
        break;
      // Also reached with SuccessOptimal when no view could be made. The surface is dropped only
      // if the window is no longer presentable.
      default:
        if (window::is_presentable()) {
          kLog.error("Failed to get surface texture: {}", name);
        } else {
          drop_surface();
        }
        break;
    }
  }
  // Runs on every path, presented or not. The work has been submitted by now, but the GPU may not
  // have finished it.
  for (auto& callback : callbacks) callback();
  gfx::after_present();
}

}  // namespace vesper::gpu
