// The uniform windows of the UI layer's effect draws: a gradient's runs of
// stops, and the regions, directions and radii of the blur, colour matrix
// and drop shadow passes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/rml/render_interface.h"

namespace vesper::rmlui {

using qstl::rml::DrawCommand;

// Turns draw commands into the uniform blocks that the recorder pushes into the frame. Gradients
// with many stops are split into windows, one draw each. For effects, the recorder first stores a
// pixel region in each batch and reserves a run of slots from first_window; blur_windows then
// fills those slots in the order the passes run, so its pass counts must agree with the
// recorder's.
std::vector<GradientUniforms> gradient_windows(const qstl::rml::DrawCommand& c, uint32_t width, uint32_t height) {
  const std::vector<qstl::rml::ColourStop>& stops = c.gradient;
  std::vector<GradientUniforms> out;
  for (size_t first = 0; first < stops.size();) {
    // Neighbouring windows share a stop, so no span between stops is lost. If kGradientStops were
    // 4, seven stops would give 0 to 3 and 3 to 6. It must be at least 2, or first would not
    // advance.
    const size_t last = std::min(first + kGradientStops - 1, stops.size() - 1);
    GradientUniforms w{};
    w.scale[0] = 2.0f / static_cast<float>(width);
    w.scale[1] = -2.0f / static_cast<float>(height);
    w.count = static_cast<uint32_t>(last - first + 1);
    w.kind = static_cast<uint32_t>(c.gradient_kind);
    w.range[0] = first == 0 ? -1.0f : stops[first].position;
    w.range[1] = last + 1 == stops.size() ? 2.0f : stops[last].position;
    for (size_t k = first; k <= last; ++k) {
      const qstl::rml::Colour& colour = stops[k].colour;
      w.positions[k - first] = stops[k].position;
      const float rgba[4] = {colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f, colour.alpha / 255.0f};
      std::copy(rgba, rgba + 4, w.colours[k - first]);
    }
    out.push_back(w);
    // Without this exit, first would stay on the final stop and the loop would not end.
    if (last + 1 == stops.size()) break;
    first = last;
  }
  return out;
}

BlurRegion blur_region(const DrawCommand& c, uint32_t width, uint32_t height) {
  BlurRegion r;
  const auto clamp_to = [](float v, uint32_t limit) {
    // Written as a negated test so that NaN also gives 0. The cap is applied before the cast,
    // which keeps huge values within int.
    if (!(v > 0)) return 0;
    return static_cast<int>(std::min<float>(v, static_cast<float>(limit)));
  };
  // Rounds outwards to cover partly touched pixels: x 10.4 with width 5.2 becomes 10 to 16.
  r.x0 = clamp_to(std::floor(c.rect_x), width);
  r.y0 = clamp_to(std::floor(c.rect_y), height);
  r.x1 = clamp_to(std::ceil(c.rect_x + c.rect_width), width);
  r.y1 = clamp_to(std::ceil(c.rect_y + c.rect_height), height);
  if (c.scissor.enabled) {
    r.x0 = std::max(r.x0, c.scissor.x);
    r.y0 = std::max(r.y0, c.scissor.y);
    // Summed in 64 bits, since scissor x plus width may not fit in an int. The result can be an
    // empty or inverted region, which the recorder skips.
    r.x1 = static_cast<int>(std::min<int64_t>(r.x1, int64_t{c.scissor.x} + c.scissor.width));
    r.y1 = static_cast<int>(std::min<int64_t>(r.y1, int64_t{c.scissor.y} + c.scissor.height));
  }
  // A third of the blur radius, rounded and kept from 1 to 256: 10 gives 3, while 1 or a
  // non-finite radius gives 1.
  const float third = std::isfinite(c.blur_radius) ? std::clamp(c.blur_radius / 3.0f, 0.0f, 256.0f) : 0.0f;
  r.radius = std::max(1, static_cast<int>(std::lround(third)));
  return r;
}

// Widens the rectangle to the whole target so that blur_region leaves just the scissor. The radius
// comes out as 1, but blur_windows does not use it for the batches built this way.
BlurRegion scissor_region(const DrawCommand& c, uint32_t width, uint32_t height) {
  DrawCommand whole = c;
  whole.rect_x = 0;
  whole.rect_y = 0;
  whole.rect_width = static_cast<float>(width);
  whole.rect_height = static_cast<float>(height);
  whole.blur_radius = 0;
  return blur_region(whole, width, height);
}

std::vector<BlurUniforms> blur_windows(const std::vector<Batch>& batches, size_t passes, uint32_t width,
                                       uint32_t height) {
  std::vector<BlurUniforms> windows(passes);
  for (const Batch& b : batches) {
    if (b.command->kind == DrawCommand::Kind::colour_matrix) {
      BlurUniforms w{};
      w.region[0] = b.blur.x0;
      w.region[1] = b.blur.y0;
      w.region[2] = b.blur.x1;
      w.region[3] = b.blur.y1;
      // Splits a matrix stored as four rows of five: the first four columns go to spare 0 to 15,
      // the fifth to 16 to 19. Row 1 puts elements 5 to 8 in spare 4 to 7 and element 9 in spare
      // 17.
      for (size_t r = 0; r < 4; ++r) {
        for (size_t k = 0; k < 4; ++k) w.spare[r * 4 + k] = b.command->matrix[r * 5 + k];
        w.spare[16 + r] = b.command->matrix[r * 5 + 4];
      }
      windows[b.first_window] = w;
      // The way back: a blur of radius 0 copies.
      w.direction[0] = 1;
      w.radius = 0;
      windows[b.first_window + 1] = w;
      continue;
    }
    if (b.command->kind == DrawCommand::Kind::drop_shadow) {
      const DrawCommand& c = *b.command;
      BlurUniforms w{};
      const auto shift = [](float v) {
        return std::isfinite(v) ? static_cast<int32_t>(std::lround(std::clamp(v, -65536.0f, 65536.0f))) : 0;
      };
      w.direction[0] = shift(c.offset_x);
      w.direction[1] = shift(c.offset_y);
      w.region[0] = b.blur.x0;
      w.region[1] = b.blur.y0;
      w.region[2] = b.blur.x1;
      w.region[3] = b.blur.y1;
      w.spare[0] = c.colour.red / 255.0f;
      w.spare[1] = c.colour.green / 255.0f;
      w.spare[2] = c.colour.blue / 255.0f;
      w.spare[3] = c.colour.alpha / 255.0f;
      windows[b.first_window] = w;
      // With the silhouette's window before them, these make 1 + 2 * kBlurRounds slots, or 2 when
      // there is no blur and the single pass copies at radius 0.
      const int passes = c.blur_radius > 0 ? 2 * kBlurRounds : 1;
      DrawCommand whole = c;
      whole.rect_x = whole.rect_y = 0;
      whole.rect_width = static_cast<float>(width);
      whole.rect_height = static_cast<float>(height);
      w.radius = c.blur_radius > 0 ? blur_region(whole, width, height).radius : 0;
      for (int pass = 0; pass < passes; ++pass) {
        // Both components are set, because w still holds the shadow offset in direction.
        w.direction[0] = pass % 2 == 0 ? 1 : 0;
        w.direction[1] = pass % 2 == 0 ? 0 : 1;
        windows[b.first_window + static_cast<size_t>(pass) + 1] = w;
      }
      continue;
    }
    // Gradient batches must not get past here: their first_window counts gradient windows, not
    // slots in this vector.
    if (b.command->kind != DrawCommand::Kind::backdrop_blur) continue;
    for (int pass = 0; pass < 2 * kBlurRounds; ++pass) {
      BlurUniforms w{};
      w.direction[0] = pass % 2 == 0 ? 1 : 0;
      w.direction[1] = pass % 2 == 0 ? 0 : 1;
      w.radius = b.blur.radius;
      w.region[0] = b.blur.x0;
      w.region[1] = b.blur.y0;
      w.region[2] = b.blur.x1;
      w.region[3] = b.blur.y1;
      windows[b.first_window + static_cast<size_t>(pass)] = w;
    }
  }
  return windows;
}

}  // namespace vesper::rmlui
