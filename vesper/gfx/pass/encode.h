// Encoding a frame's sealed operations on the render worker: the staging
// copies each op needs, render passes with their commands and EFB copies,
// texture copies and encoder tasks. Render worker.
#pragma once

#include "gfx/frame/frame_packet.h"

namespace vesper::gfx::detail {

void execute_op(WGPUCommandEncoder encoder, FramePacket& packet, const FrameOp& op);
void encode_render_pass(WGPUCommandEncoder encoder, const RenderPass& pass, uint32_t index);
void encode_pass_commands(WGPURenderPassEncoder encoder, const RenderPass& pass);
void execute_encoder_task(WGPUCommandEncoder encoder, FramePacket& packet, const EncoderTask& task);
// Sets the pipeline unless it is the one last set in this pass.
void set_pipeline_cached(WGPURenderPipeline pipeline, WGPURenderPassEncoder encoder);
// A pass begun outside the frame's operations has no pipeline set yet.
void forget_pipeline();
// The EFB copy after a pass: conversion, blit or direct copy.
void encode_efb_copy(WGPUCommandEncoder encoder, const RenderPass& pass);

// The rectangle a SetScissor becomes on a W x H target.
struct ScissorRect {
  uint32_t x, y, width, height;
};
ScissorRect clamp_scissor(const uint32_t scissor[4], uint32_t width, uint32_t height);
// 4-byte aligned span of a staging copy from watermark to size.
struct CopySpan {
  uint32_t offset, length;
};
CopySpan staging_copy_span(uint32_t watermark, uint32_t size);

}  // namespace vesper::gfx::detail
