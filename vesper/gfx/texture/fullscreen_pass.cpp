/*
 * Builds the pipelines and records the render passes that draw one triangle over a whole target.
 * fullscreen_pipeline takes the caller's shader module and layout for one target format, and
 * draw_fullscreen uses the result in a pass of its own on the caller's encoder, leaving finishing
 * and submitting to the caller. The view drawn to must have the format the pipeline was made for.
 */
#include "gfx/texture/fullscreen_pass.h"

#include "vesper/gpu/gpu.h"

namespace vesper::gfx {

gpu::Handle<WGPURenderPipeline> fullscreen_pipeline(WGPUShaderModule module,
                                                    WGPUPipelineLayout layout, uint32_t format,
                                                    const char* label) {
  WGPUColorTargetState target{};
  target.format = static_cast<WGPUTextureFormat>(format);
  target.writeMask = WGPUColorWriteMask_All;
  WGPUFragmentState fragment{};
  fragment.module = module;
  fragment.entryPoint = gpu::str("fs_main");
  fragment.targetCount = 1;
  fragment.targets = &target;
  WGPURenderPipelineDescriptor descriptor{};
  descriptor.label = gpu::str(label);
  descriptor.layout = layout;
  descriptor.vertex.module = module;
  descriptor.vertex.entryPoint = gpu::str("vs_main");
  descriptor.primitive.topology = WGPUPrimitiveTopology_TriangleList;
  descriptor.multisample.count = 1;
  // A zeroed mask would discard the only sample, so it is set in full.
  descriptor.multisample.mask = 0xFFFFFFFF;
  descriptor.fragment = &fragment;
  return gpu::Handle<WGPURenderPipeline>(wgpuDeviceCreateRenderPipeline(gpu::device(), &descriptor));
}

void draw_fullscreen(WGPUCommandEncoder encoder, WGPURenderPipeline pipeline,
                     WGPUBindGroup bind_group, WGPUTextureView target, const char* label) {
  WGPURenderPassColorAttachment color{};
  color.view = target;
  // A zeroed field would name slice 0 of a 3-D view, which validation refuses for a 2-D target.
  color.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
  color.loadOp = WGPULoadOp_Clear;
  color.storeOp = WGPUStoreOp_Store;
  WGPURenderPassDescriptor descriptor{};
  descriptor.label = gpu::str(label);
  descriptor.colorAttachmentCount = 1;
  descriptor.colorAttachments = &color;
  WGPURenderPassEncoder pass = wgpuCommandEncoderBeginRenderPass(encoder, &descriptor);
  wgpuRenderPassEncoderSetPipeline(pass, pipeline);
  wgpuRenderPassEncoderSetBindGroup(pass, 0, bind_group, 0, nullptr);
  // No vertex buffer is bound: vs_main has to derive the three corners from the vertex index.
  wgpuRenderPassEncoderDraw(pass, 3, 1, 0, 0);
  wgpuRenderPassEncoderEnd(pass);
  wgpuRenderPassEncoderRelease(pass);
}

}  // namespace vesper::gfx
