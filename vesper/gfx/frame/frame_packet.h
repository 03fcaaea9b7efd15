// File: gfx/frame/frame_packet.h
//
// One frame as it is recorded and executed: its render passes with their
// fixed-size commands, texture copies, encoder tasks, texture uploads and
// the sealed operations in execution order, plus the five data areas that
// point into the frame's mapped staging buffer. Deque elements never move
// once appended, so the render worker reads sealed records while the
// recording thread appends more; a sealed record is never changed.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "gfx/frame/byte_buffer.h"
#include "gfx/texture_ref.h"
#include "gpu/handle.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx {

// The colour and depth formats and sample count a pipeline is built for.
struct RenderTargetLayout {
  struct Color {
    uint8_t role = 2;  // 0 scene colour, 1 scene normals, 2 unused
    uint32_t format = 0;
    uint32_t width = 0, height = 0;
  };
  uint64_t hash = 0;
  uint32_t color_count = 0;
  std::array<Color, 8> colors{};
  uint32_t depth_format = 0;
  uint32_t sample_count = 1;
};
// XXH3-64 over count, roles, formats, depth format and sample count.
uint64_t hash_render_target_layout(const RenderTargetLayout& layout);

namespace detail {

inline void add_ref(WGPUTexture h) { wgpuTextureAddRef(h); }
inline void add_ref(WGPUTextureView h) { wgpuTextureViewAddRef(h); }

// A counted reference to a WebGPU texture or view that a recorded pass
// keeps: targets re-created while a frame records stay alive until the
// render worker has encoded the passes that use them. Assigning a raw
// handle adds a reference.
template <typename T>
class SharedHandle {
 public:
  SharedHandle() = default;
  SharedHandle(T raw) { *this = raw; }  // NOLINT: implicit like the raw handle
  SharedHandle(const SharedHandle& other) { *this = other.handle_; }
  SharedHandle& operator=(const SharedHandle& other) { return *this = other.handle_; }
  SharedHandle& operator=(T raw) {
    if (raw != nullptr) add_ref(raw);
    if (handle_ != nullptr) gpu::release_handle(handle_);
    handle_ = raw;
    return *this;
  }
  ~SharedHandle() {
    if (handle_ != nullptr) gpu::release_handle(handle_);
  }
  operator T() const { return handle_; }  // NOLINT

 private:
  T handle_ = nullptr;
};
using TextureHandle = SharedHandle<WGPUTexture>;
using ViewHandle = SharedHandle<WGPUTextureView>;

struct RenderPass;

// What a Draw command calls on the render worker: its 128 bytes of data,
// the pass encoder and the pass record.
using DrawFunction = void (*)(const uint8_t* data, WGPURenderPassEncoder pass,
                              const RenderPass& record);

enum class CommandType : uint32_t { set_viewport = 0, set_scissor = 1, draw = 2, custom_draw = 3,
                                    debug_marker = 4 };
const char* command_name(CommandType type);

inline constexpr size_t kCommandPayload = 144;
inline constexpr size_t kDrawData = 128;
inline constexpr size_t kInlinePayload = 128;

struct PassCommand {
  CommandType type = CommandType::debug_marker;
  alignas(8) std::array<uint8_t, kCommandPayload> payload{};
};

struct DrawPayload {
  DrawFunction function = nullptr;
  alignas(8) std::array<uint8_t, kDrawData> data{};
};
static_assert(sizeof(DrawPayload) <= kCommandPayload);

struct CustomDrawPayload {
  uint64_t type = 0;
  uint32_t size = 0;
  std::array<uint8_t, kInlinePayload> data{};
};
static_assert(sizeof(CustomDrawPayload) <= kCommandPayload);

struct PassAttachment {
  uint8_t role = 2;
  uint32_t format = 0;
  TextureSize size{0, 1, 1};
  ViewHandle view;
  ViewHandle resolve_target;
  std::array<float, 4> clear_color{};
  uint32_t load_op = 0;  // 0: the clear flag decides
  uint32_t store_op = WGPUStoreOp_Store;
  bool clear = true;
};

// One palette conversion run before its pass (its executor is the palette
// conversion pass of the texture system).
struct PaletteConversion {
  uint32_t variant = 0;
  TextureRef source, tlut, destination;
};

struct RenderPass {
  std::string name;
  std::array<PassAttachment, 8> attachments{};
  uint32_t attachment_count = 0;
  ViewHandle depth_view;
  uint32_t depth_format = 0;
  TextureHandle color_source_texture;
  ViewHandle color_source_view;
  ViewHandle depth_source_view;
  TextureHandle normal_texture;
  uint32_t sample_count = 1;
  TextureRef copy_destination;
  uint32_t copy_format = 6;
  uint32_t efb_pixel_format = 1;
  std::array<int32_t, 4> copy_rect{};
  uint64_t copy_uniform = 0;
  TextureRef color_snapshot, depth_snapshot, normal_snapshot;
  float depth_clear_value = 1.0f;
  uint32_t depth_load_op = 0;
  uint32_t depth_store_op = WGPUStoreOp_Store;
  uint32_t stencil_load_op = 0, stencil_store_op = 0, stencil_clear_value = 0;
  std::vector<PassCommand> commands;
  bool depth_clear = true;
  bool has_depth = true;
  bool has_stencil = false;
  bool has_draws = false;
  bool skip = false;
  bool depth_peek = false;
  bool sealed = false;
  std::vector<PaletteConversion> palette_conversions;
  // The offscreen targets of an offscreen pass, kept alive with the record.
  TextureRef owned_color, owned_depth;
};

struct TextureUpload {
  uint64_t staging_offset = 0;
  uint32_t bytes_per_row = 0;
  uint32_t rows = 0;
  TextureRef texture;
  uint32_t mip_level = 0;
  TextureSize size;
  gpu::Handle<WGPUBuffer> overflow;  // null: the rows are in the staging buffer
};

struct TextureCopy {
  TextureRef source, destination;
  TextureHandle source_texture;  // when the source is not a handle
  uint32_t source_mip = 0, destination_mip = 0;
  std::array<uint32_t, 3> source_origin{}, destination_origin{};
  TextureSize size;
};

struct EncoderTask {
  uint64_t type = 0;
  std::array<uint8_t, kInlinePayload> payload{};
  uint32_t size = 0;
};

enum class OpKind : uint8_t { render_pass = 0, texture_copy = 1, encoder_task = 2 };

// The staging sizes at the moment an op was sealed.
struct StagingSizes {
  uint32_t verts = 0, uniforms = 0, indices = 0, storage = 0, uploads = 0;
  uint64_t upload_count = 0;
};

struct FrameOp {
  OpKind kind = OpKind::render_pass;
  uint32_t index = 0;
  RenderPass* pass = nullptr;
  TextureCopy* copy = nullptr;
  EncoderTask* task = nullptr;
  StagingSizes sizes;
  std::vector<TextureUpload*> uploads;
};

using PostSubmitList = std::vector<std::function<void()>>;

struct FramePacket {
  std::deque<RenderPass> passes;
  std::deque<TextureCopy> texture_copies;
  std::deque<EncoderTask> encoder_tasks;
  std::deque<FrameOp> ops;
  std::deque<TextureUpload> texture_uploads;
  ByteBuffer verts, uniforms, indices, storage, upload_data;
  gpu::Handle<WGPUCommandEncoder> encoder;
  PostSubmitList post_submit;
  uint64_t serial = 0;
  uint32_t frame_index = 0;
  uint64_t staging_index = 0;
  // The render worker's progress through the staging areas.
  std::array<uint32_t, 4> copied{};
  uint32_t uploads_covered = 0;
  uint64_t uploads_issued = 0;

  // Empties everything (the byte buffers become empty and owned).
  void reset();
};

}  // namespace detail
}  // namespace vesper::gfx
