// What the UI layer's WebGPU back end shares between its files: the
// formats of its targets, the uniform windows of its draws and effect
// passes, the batches a draw list is recorded in, and the back end's
// state. The draw recording is in render_interface.cpp, the textures and
// targets in render_targets.cpp, the windows of the gradient, blur,
// colour matrix and shadow passes in render_effects.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/texture_ref.h"
#include "gpu/handle.h"
#include "rml/draw_list.h"
#include "vesper/ui/rml_render.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::rmlui {

constexpr WGPUTextureFormat kLayerFormat = WGPUTextureFormat_RGBA8Unorm;
constexpr WGPUTextureFormat kBlurFormat = WGPUTextureFormat_RGBA16Float;

struct GpuTexture {
  gfx::TextureRef texture;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // what was uploaded
};

// The 96-byte uniform window of a draw.
struct DrawUniforms {
  float transform[16];
  float translate[2];
  float unused[2];
  float params[4];
};
static_assert(sizeof(DrawUniforms) == 96);

// The 352-byte uniform window of one blur pass: a box filter of the given
// radius along one axis, reading only inside the region (x0, y0, x1, y1).
struct BlurUniforms {
  int32_t direction[2];
  int32_t radius;
  int32_t unused;
  int32_t region[4];
  float spare[80];
};
static_assert(sizeof(BlurUniforms) == 352);

// The 352-byte uniform window of one gradient draw: the layer's size as a
// scale to clip space, the gradient's kind (GradientKind), up to 16 stops,
// and the fractions along the stops the draw owns (above range[0], up to
// range[1]), so that a gradient of more stops draws in several.
struct GradientUniforms {
  float scale[2];
  uint32_t count;
  uint32_t kind;
  float range[4];
  float positions[16];
  float colours[16][4];
};
static_assert(sizeof(GradientUniforms) == 352);
constexpr size_t kGradientStops = 16;

// The windows of a gradient's draws: runs of at most 16 stops, each sharing
// its last stop with the next, so that together they give every pixel the
// colour the whole list gives it.
std::vector<GradientUniforms> gradient_windows(const qstl::rml::DrawCommand& c, uint32_t width, uint32_t height);

// Box blurs repeated this often along each axis, about a Gaussian.
constexpr int kBlurRounds = 3;

// Where a blur command reads and writes: its rectangle within the layer and
// its scissor; empty when nothing is left.
struct BlurRegion {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0, radius = 1;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

BlurRegion blur_region(const qstl::rml::DrawCommand& c, uint32_t width, uint32_t height);
// Where a colour matrix maps the layer: all of it, within its scissor.
BlurRegion scissor_region(const qstl::rml::DrawCommand& c, uint32_t width, uint32_t height);

// One step of the recording: a range of the shared vertex and index
// buffers, an effect pass, or a group's start or end.
struct Batch {
  uint32_t first_index = 0, index_count = 0;
  int32_t base_vertex = 0;
  const qstl::rml::DrawCommand* command = nullptr;
  BlurRegion blur;          // of a backdrop blur
  size_t first_window = 0;  // of its blur passes, or of its gradient draws
  size_t gradient_draws = 0;
  bool underlay = false;    // the game image
  // A group's start or its end (its layer drawn over what lies below,
  // the batch's quad covering the layer).
  enum class Group : uint8_t { none, begin, end } group = Group::none;
};

// The uniform windows of the blur, colour matrix and shadow passes of the
// batches, `passes` in all, each batch's from its first_window on.
std::vector<BlurUniforms> blur_windows(const std::vector<Batch>& batches, size_t passes, uint32_t width,
                                       uint32_t height);

// A texture of the back end's own (the list's textures and the layer's
// targets) with its view. Recording thread; the device work under the
// device lock.
gfx::TextureRef make_target(uint32_t width, uint32_t height, WGPUTextureFormat format, WGPUTextureUsage usage,
                            const char* label);

struct WebGPURenderInterface::Impl {
  uint64_t draw_pipeline = 0, blur_pipeline = 0, blur_out_pipeline = 0, colour_matrix_pipeline = 0;
  uint64_t shadow_pipeline = 0, shadow_under_pipeline = 0, gradient_pipeline = 0;
  GpuTexture white;
  std::vector<GpuTexture> textures;
  gfx::TextureRef layer;
  gpu::Handle<WGPUBindGroup> layer_group;
  uint32_t layer_width = 0, layer_height = 0;
  // The overlay the layer holds: the commands of the list last recorded
  // into it (its textures are those uploaded), at its size and letterbox.
  // A frame whose list is the same shows the layer as it is; a list drawn
  // over the game image is never kept, as it changes with the game.
  std::vector<qstl::rml::DrawCommand> recorded;
  bool recorded_valid = false;
  uint32_t recorded_width = 0, recorded_height = 0;
  Viewport recorded_letterbox;
  // Two layer-sized targets the blur passes work between.
  gfx::TextureRef blur_targets[2];
  uint32_t blur_width = 0, blur_height = 0;
  // A layer-sized target per nesting depth of groups.
  std::vector<gfx::TextureRef> group_targets;
  uint32_t group_width = 0, group_height = 0;

  bool ready() const;
  // Whether the layer holds `list` at this size and letterbox.
  bool holds(const qstl::rml::DrawList& list, uint32_t width, uint32_t height, const Viewport& letterbox) const;
  void upload(GpuTexture& t, int width, int height, const uint8_t* rgba);
  void ensure_layer(uint32_t width, uint32_t height);
  void ensure_blur_targets(uint32_t width, uint32_t height);
  void ensure_group_targets(size_t count, uint32_t width, uint32_t height);
  // Records the list's passes into the frame; false when nothing could be
  // recorded. `complete` tells whether the game image was drawn under it.
  bool record(const qstl::rml::DrawList& list, uint32_t width, uint32_t height, const Viewport& letterbox,
              WGPUTextureView game_image, bool& complete);
};

}  // namespace vesper::rmlui
