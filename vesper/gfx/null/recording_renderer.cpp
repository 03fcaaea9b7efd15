// The null renderer back end: records the decoded frame.
#include "gfx/null/recording_renderer.h"

#include <cstring>

#include "vesper/log.h"
#include "vesper/webgpu/webgpu.h"
#include "vx/state.h"

namespace vesper::gfx::null {
namespace {

constexpr Module kLog{"vesper::gfx"};
constexpr uint32_t kStorageAlignment = 256;
constexpr uint32_t kUniformSize = 256;

// One FNV-1a step per byte: xor first, then multiply modulo 2^64. Passing an earlier result as h
// chains several blocks into one hash.
uint64_t fnv(uint64_t h, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

}  // namespace

RecordingRenderer::RecordingRenderer() = default;
RecordingRenderer::~RecordingRenderer() = default;

// The counters for merged draws, pipeline and uniform builds and depth peeks are not reset; they
// run on across frames.
void RecordingRenderer::begin_frame() {
  verts_.clear();
  indices_.clear();
  storage_.clear();
  uniforms_.clear();
  passes_.clear();
  uploads_.clear();
  passes_.push_back(Pass{"EFB", target_width_, target_height_, {}});
  offscreen_ = false;
  // Forgets the last viewport, so the first set_viewport() of a frame is recorded even if it
  // repeats the previous frame's values.
  have_viewport_ = false;
  frame_active_ = true;
}

// The recorded buffers and passes stay readable until the next begin_frame().
void RecordingRenderer::end_frame() {
  frame_active_ = false;
  // Storage data lives for one frame: uploaded arrays are forgotten.
  for (vx::Array& array : vx::state().arrays) array.uploaded = 0;
}

void RecordingRenderer::set_target_size(uint32_t width, uint32_t height) {
  target_width_ = width;
  target_height_ = height;
  // Only the last pass follows the new size, and only when it is on the main target; passes
  // already closed by a copy keep the size they were recorded with.
  if (!passes_.empty() && !offscreen_) {
    passes_.back().width = width;
    passes_.back().height = height;
  }
}

std::vector<vx::cmd::DrawRecord> RecordingRenderer::draws() const {
  std::vector<vx::cmd::DrawRecord> out;
  for (const Pass& pass : passes_) {
    for (const Command& c : pass.commands) {
      if (c.kind == Command::Kind::draw) out.push_back(c.draw);
    }
  }
  return out;
}

std::vector<uint16_t> RecordingRenderer::indices_of(const vx::cmd::DrawRecord& draw) const {
  const uint32_t offset = vx::cmd::range_offset(draw.index_range);
  const uint32_t size = vx::cmd::range_size(draw.index_range);
  std::vector<uint16_t> out(size / 2);
  // The sum is made in 64 bits so that a large offset cannot wrap past the check. A range outside
  // the buffer yields size / 2 zeros, and an empty range an empty vector.
  if (offset + static_cast<uint64_t>(size) <= indices_.size() && size != 0) {
    std::memcpy(out.data(), indices_.data() + offset, out.size() * 2);
  }
  return out;
}

uint64_t RecordingRenderer::push(std::vector<uint8_t>& buffer, const char* name, const void* data,
                                 size_t size, uint32_t alignment) {
  if (!frame_active_) {
    kLog.warn("{}: called outside an active frame", name);
    return 0;
  }
  // Rounds the start up to a multiple of alignment and fills the gap with zeros: with 300 bytes
  // present and alignment 256, (300 + 255) / 256 * 256 = 512. An alignment of 0 packs the data
  // directly behind the last.
  if (alignment != 0) buffer.resize((buffer.size() + alignment - 1) / alignment * alignment);
  const size_t offset = buffer.size();
  if (size != 0) buffer.insert(buffer.end(), static_cast<const uint8_t*>(data),
                               static_cast<const uint8_t*>(data) + size);
  return vx::cmd::make_range(static_cast<uint32_t>(offset), static_cast<uint32_t>(size));
}

uint64_t RecordingRenderer::push_verts(const void* data, size_t size, uint32_t alignment) {
  return push(verts_, "push_verts", data, size, alignment);
}
uint64_t RecordingRenderer::push_indices(const void* data, size_t size, uint32_t alignment) {
  return push(indices_, "push_indices", data, size, alignment);
}
uint64_t RecordingRenderer::push_storage(const void* data, size_t size) {
  return push(storage_, "push_storage", data, size, kStorageAlignment);
}

uint64_t RecordingRenderer::push_uniform(const void* data, size_t size) {
  return push(uniforms_, "push_uniform", data, size, kStorageAlignment);
}

// Only the very last command of the open pass counts, so a viewport change, a label or a new pass
// in between gives null. The pointer leads into the pass's vector and is good only until the next
// command or pass is added.
vx::cmd::DrawRecord* RecordingRenderer::last_vx_draw() {
  if (passes_.empty() || passes_.back().commands.empty()) return nullptr;
  Command& last = passes_.back().commands.back();
  return last.kind == Command::Kind::draw ? &last.draw : nullptr;
}

// Outside a frame the command is dropped with a warning, though the passes of the last frame still
// exist.
void RecordingRenderer::append(Command command, const char* name) {
  if (!frame_active_ || passes_.empty()) {
    kLog.warn("Dropping command {}", name);
    return;
  }
  passes_.back().commands.push_back(std::move(command));
}

void RecordingRenderer::push_vx_draw(const vx::cmd::DrawRecord& draw) {
  Command c;
  c.kind = Command::Kind::draw;
  c.draw = draw;
  append(std::move(c), "Draw");
}

void RecordingRenderer::count_merged_draw() {
  if (frame_active_) ++merged_;
}

// Just two layouts are told apart: 1 for the main target and 2 for offscreen.
uint64_t RecordingRenderer::current_render_target_layout() { return offscreen_ ? 2 : 1; }

void RecordingRenderer::current_target_size(uint32_t& width, uint32_t& height) {
  if (!passes_.empty()) {
    width = passes_.back().width;
    height = passes_.back().height;
  } else {
    width = target_width_;
    height = target_height_;
  }
}

bool RecordingRenderer::offscreen_active() { return offscreen_; }

void RecordingRenderer::populate_pipeline_config(vx::PipelineConfig& config, uint32_t primitive,
                                                 uint32_t vertex_format) {
  vx::populate_pipeline_config(config, primitive, vertex_format);
}

BindingLayout RecordingRenderer::build_binding_layout(const vx::PipelineConfig&) {
  const vx::VxState& s = vx::state();
  BindingLayout layout;
  layout.uniform_size = kUniformSize;
  for (uint32_t i = 0; i < s.num_tev_stages && i < 16; ++i) {
    const uint32_t map = s.tev_stages[i].tex_map;
    // Sets one bit per texture map in use; values of 8 and above set none. Stages using maps 0, 2
    // and 0 give 0b101 = 5.
    if (map < 8) layout.texture_maps |= 1u << map;
  }
  layout.uniform_info.usedTexMaps = layout.texture_maps;
  return layout;
}

uint64_t RecordingRenderer::resolve_vx_pipeline(const vx::PipelineConfig& config,
                                                const BindingLayout& layout) {
  ++pipeline_builds_;
  uint64_t h = fnv(0xCBF29CE484222325ull, &config, sizeof config);
  h = fnv(h, &layout.texture_maps, sizeof layout.texture_maps);
  // Zero is replaced by 1, so the result is never 0. Nothing is compiled: equal input bytes give
  // the same value, and each call counts as a build.
  return h == 0 ? 1 : h;
}

uint64_t RecordingRenderer::build_vx_uniform(const BindingLayout& layout) {
  ++uniform_builds_;
  // The block is zero-filled; only its size and place in the uniform buffer are recorded, not real
  // uniform values.
  std::vector<uint8_t> block(layout.uniform_size);
  return push(uniforms_, "build_vx_uniform", block.data(), block.size(), kStorageAlignment);
}

void RecordingRenderer::set_viewport(const float viewport[6]) {
  // Drops a repeat of the last viewport. The comparison is by bytes, so 0.0 and -0.0 count as
  // different.
  if (have_viewport_ && std::memcmp(viewport, last_viewport_, sizeof last_viewport_) == 0) return;
  std::memcpy(last_viewport_, viewport, sizeof last_viewport_);
  have_viewport_ = true;
  Command c;
  c.kind = Command::Kind::set_viewport;
  std::memcpy(c.viewport, viewport, sizeof c.viewport);
  append(std::move(c), "SetViewport");
}

void RecordingRenderer::set_scissor(const int32_t scissor[4]) {
  Command c;
  c.kind = Command::Kind::set_scissor;
  // The size comes from the member, because the array parameter is really a pointer.
  std::memcpy(c.scissor, scissor, sizeof c.scissor);
  append(std::move(c), "SetScissor");
}

void RecordingRenderer::push_debug_group(std::string_view label) {
  Command c;
  c.kind = Command::Kind::push_group;
  c.label = std::string(label);
  append(std::move(c), "PushDebugGroup");
}

void RecordingRenderer::pop_debug_group() {
  Command c;
  c.kind = Command::Kind::pop_group;
  append(std::move(c), "PopDebugGroup");
}

void RecordingRenderer::insert_debug_marker(std::string_view label) {
  Command c;
  c.kind = Command::Kind::marker;
  c.label = std::string(label);
  append(std::move(c), "InsertDebugMarker");
}

void RecordingRenderer::request_depth_peek() { ++depth_peeks_; }

std::optional<std::string> RecordingRenderer::begin_offscreen(uint32_t width, uint32_t height) {
  if (!frame_active_) return "begin_offscreen called outside of an active recording frame";
  // The main pass is closed rather than suspended: a frame with one offscreen section and no
  // copies ends with three passes, "EFB", "Offscreen" and "EFB".
  passes_.push_back(Pass{"Offscreen", width, height, {}});
  offscreen_ = true;
  return std::nullopt;
}

std::optional<std::string> RecordingRenderer::end_offscreen() {
  if (!frame_active_) return "finish_current_offscreen called outside of an active recording frame";
  if (!offscreen_) return "finish_current_offscreen called without an active offscreen pass";
  offscreen_ = false;
  passes_.push_back(Pass{"EFB", target_width_, target_height_, {}});
  return std::nullopt;
}

void RecordingRenderer::record_efb_copy(const EfbCopy& copy) {
  Command c;
  c.kind = Command::Kind::tex_copy;
  c.copy = copy;
  append(std::move(c), "EfbCopy");
  // A copy ends the render pass; the pass after it continues on the target.
  if (frame_active_ && !passes_.empty()) {
    // Built as a separate object before push_back(), which may move the passes it copies from. The
    // new pass starts empty, so last_vx_draw() returns null and no later draw can merge across the
    // copy.
    Pass next{passes_.back().target, passes_.back().width, passes_.back().height, {}};
    passes_.push_back(std::move(next));
  }
}

void RecordingRenderer::record_texture_upload(const TextureUpload& upload) {
  // Only the record depends on an open frame; the write below happens either way.
  if (frame_active_) {
    uploads_.push_back(Upload{upload.texture, upload.mip_level, upload.bytes_per_row, upload.rows,
                              upload.extent, upload.size});
  }
  // No staging of its own: the level goes to the queue at once.
  write_texture_upload_now(upload);
}

}  // namespace vesper::gfx::null
