// The pass recorder's own state, shared by the recorder's source files.
// Recording thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "gfx/frame/frame_packet.h"
#include "gfx/pass/recorder.h"

namespace vesper::gfx::detail {

struct SnapshotEntry {
  TextureRef color, depth, normal;
};

struct RecorderState {
  FramePacket* packet = nullptr;
  uint32_t packet_index = 0;
  uint32_t current_pass = kNoPass;
  bool offscreen = false;
  std::optional<RenderPass> suspended;
  std::array<float, 6> saved_viewport{};
  std::array<uint32_t, 4> saved_scissor{};
  std::array<float, 6> viewport{};
  std::array<uint32_t, 4> scissor{};
  TextureRef offscreen_color, offscreen_depth;
  bool handoff_suppressed = false;
  bool normal_snapshot_requested = false;
  std::map<std::pair<uint32_t, uint32_t>, std::pair<TextureRef, TextureRef>> offscreen_cache;
  std::array<std::vector<SnapshotEntry>, 2> snapshot_pools;
  std::array<uint32_t, 2> snapshot_use{};
  uint32_t merged = 0;
  uint32_t dropped = 0;
  // The EFB holds the last finished frame's picture.
  bool picture_kept = true;
};

RecorderState& recorder();
void append_viewport_and_scissor();
// The staging sizes and uploads of this moment, into the op.
void fill_staging_sizes(const FramePacket& packet, FrameOp& op);
std::array<float, 6> current_scaled_viewport();
std::array<uint32_t, 4> current_scaled_scissor();
// A one-level 2D texture with its default view, for the recorder's own
// targets (offscreen passes, pass snapshots); without a device only the
// description.
TextureRef pass_texture(uint32_t width, uint32_t height, uint32_t format, WGPUTextureUsage usage,
                        const char* label);
// The colour target's format, RGBA8 while there is none.
uint32_t render_texture_format();

}  // namespace vesper::gfx::detail
