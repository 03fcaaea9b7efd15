// The depth peek: on request, after the last EFB pass of a frame a compute
// pass converts the EFB depth to the console's 24-bit values at the render
// mode's size into one of three readback slots; the last completed
// readback is kept for CPU reads. At most one peek per 33,333,333 ns.
#pragma once

#include <cstdint>
#include <vector>

#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx {

struct DepthPeekParams {
  uint32_t dst_size[2];
  uint32_t src_size[2];
  float offset[2];
  float scale[2];
};
static_assert(sizeof(DepthPeekParams) == 32);

// Where the destination's pixels sample the source for a viewport mode
// (0 keeps the console aspect, 1 stretches, 2 does not scale).
DepthPeekParams depth_peek_params(uint32_t src_width, uint32_t src_height, uint32_t dst_width,
                                  uint32_t dst_height, uint32_t viewport_mode);

void depth_peek_init();
void depth_peek_shutdown();
// Command processor thread (the depth-peek escape).
void request_depth_peek();
bool depth_peek_pending();
// Render worker, after a pass whose depth peek flag is set.
void encode_depth_peek(WGPUCommandEncoder encoder, WGPUTextureView depth, uint32_t width,
                       uint32_t height, uint32_t sample_count);
// Render worker, after each submit: maps the slots that wait.
void process_depth_peek_readbacks();
// Any thread: the 24-bit value at (x, y) of the last completed readback.
bool read_peeked_depth(uint16_t x, uint16_t y, uint32_t& value);
void set_peeked_depth(uint32_t width, uint32_t height, std::vector<uint32_t> values);

}  // namespace vesper::gfx
