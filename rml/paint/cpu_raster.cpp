// The CPU reference rasterizer: draws a draw list's triangles into an image
// (pixel centres, top-left fill rule, nearest texel sampling, source-over
// blending in straight alpha, groups on layers of their own), and a PNG
// writer for looking at results.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "rml/draw_list.h"

namespace qstl::rml {
namespace {

// Twice the signed area of the triangle a, b, p: zero when p lies on the line through a and b,
// positive on the inner side once triangle() has made the winding positive.
float edge(float ax, float ay, float bx, float by, float px, float py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// With positive winding and y growing downwards, an edge running right at constant y is a top edge
// and one running up (dy < 0) a left edge. Pixel centres exactly on an edge shared by two
// triangles are thus painted once, not twice.
bool top_left(float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  return (dy == 0 && dx > 0) || dy < 0;
}

// Takes r, g, b and a in 0..1. The weighted colour is divided by out_a again because dst isn't
// premultiplied. Half-opaque white over opaque black: out_a = 1, v = 0.5, stored as 128.
void blend(uint8_t* dst, float r, float g, float b, float a) {
  float da = dst[3] / 255.0f;
  float out_a = a + da * (1 - a);
  // Nothing covers the pixel on either side, and mix would divide by zero.
  if (out_a <= 0) {
    dst[0] = dst[1] = dst[2] = dst[3] = 0;
    return;
  }
  auto mix = [&](float s, uint8_t d) {
    float v = (s * a + (d / 255.0f) * da * (1 - a)) / out_a;
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  dst[0] = mix(r, dst[0]);
  dst[1] = mix(g, dst[1]);
  dst[2] = mix(b, dst[2]);
  dst[3] = static_cast<uint8_t>(std::lround(std::clamp(out_a, 0.0f, 1.0f) * 255.0f));
}

// Multiplies the interpolated vertex colours by the gradient if there is one, else by the texture;
// with both null they stand alone. Either winding is accepted.
void triangle(Image& img, const Vertex& v0, const Vertex& v1, const Vertex& v2, const Texture* tex,
              const Scissor& sc, const DrawCommand* gradient = nullptr) {
  float area = edge(v0.x, v0.y, v1.x, v1.y, v2.x, v2.y);
  // A degenerate triangle would divide by zero below, and NaN or infinite coordinates must not
  // reach the integer casts.
  if (area == 0 || !std::isfinite(area)) return;
  const Vertex* a = &v0;
  const Vertex* b = &v1;
  const Vertex* c = &v2;
  if (area < 0) {
    std::swap(b, c);
    area = -area;
  }
  // Inclusive bounds, clamped to the image because the pixel indexing below relies on it. The
  // scissor's far edge takes - 1 to match: x = 10 with width 5 covers 10..14.
  int x0 = std::max(0, static_cast<int>(std::floor(std::min({a->x, b->x, c->x}))));
  int y0 = std::max(0, static_cast<int>(std::floor(std::min({a->y, b->y, c->y}))));
  int x1 = std::min(img.width - 1, static_cast<int>(std::ceil(std::max({a->x, b->x, c->x}))));
  int y1 = std::min(img.height - 1, static_cast<int>(std::ceil(std::max({a->y, b->y, c->y}))));
  if (sc.enabled) {
    x0 = std::max(x0, sc.x);
    y0 = std::max(y0, sc.y);
    x1 = std::min(x1, sc.x + sc.width - 1);
    y1 = std::min(y1, sc.y + sc.height - 1);
  }
  // Each flag belongs to the edge opposite the corner of that index, in step with w0, w1 and w2.
  bool tl0 = top_left(b->x, b->y, c->x, c->y), tl1 = top_left(c->x, c->y, a->x, a->y),
       tl2 = top_left(a->x, a->y, b->x, b->y);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      float w0 = edge(b->x, b->y, c->x, c->y, px, py);
      float w1 = edge(c->x, c->y, a->x, a->y, px, py);
      float w2 = edge(a->x, a->y, b->x, b->y, px, py);
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      if ((w0 == 0 && !tl0) || (w1 == 0 && !tl1) || (w2 == 0 && !tl2)) continue;
      // The edge values add up to area, so dividing gives weights that sum to 1: values 2, 3, 5
      // with area 10 count a as 0.2, b as 0.3 and c as 0.5.
      w0 /= area;
      w1 /= area;
      w2 /= area;
      auto lerp = [&](float p, float q, float r) { return p * w0 + q * w1 + r * w2; };
      float r = lerp(a->colour.red, b->colour.red, c->colour.red) / 255.0f;
      float g = lerp(a->colour.green, b->colour.green, c->colour.green) / 255.0f;
      float bl = lerp(a->colour.blue, b->colour.blue, c->colour.blue) / 255.0f;
      float al = lerp(a->colour.alpha, b->colour.alpha, c->colour.alpha) / 255.0f;
      if (gradient != nullptr) {
        float shade[4];
        gradient_colour(gradient->gradient_kind, gradient->gradient, lerp(a->u, b->u, c->u), lerp(a->v, b->v, c->v),
                        shade);
        r *= shade[0];
        g *= shade[1];
        bl *= shade[2];
        al *= shade[3];
      } else if (tex != nullptr && tex->width > 0 && tex->height > 0) {
        float u = lerp(a->u, b->u, c->u), v = lerp(a->v, b->v, c->v);
        // At width 4, u = 0.5 gives texel 2, and u = 1 gives 4, which the clamp brings back to 3.
        // Coordinates outside 0..1 repeat the border texel.
        int tx = std::clamp(static_cast<int>(u * static_cast<float>(tex->width)), 0, tex->width - 1);
        int ty = std::clamp(static_cast<int>(v * static_cast<float>(tex->height)), 0, tex->height - 1);
        const uint8_t* t = &tex->rgba[(static_cast<size_t>(ty) * static_cast<size_t>(tex->width) + static_cast<size_t>(tx)) * 4];
        r *= t[0] / 255.0f;
        g *= t[1] / 255.0f;
        bl *= t[2] / 255.0f;
        al *= t[3] / 255.0f;
      }
      if (al <= 0) continue;
      blend(&img.rgba[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4], r, g,
            bl, al);
    }
  }
}

// Three box blurs of the given radius over a rectangle of the image (about
// a Gaussian of that radius), in place.
void blur_region(Image& img, const DrawCommand& c) {
  // Half-open bounds, unlike the inclusive ones in triangle(), so w and h are plain differences.
  // Fractional rectangles grow outwards to whole pixels.
  int x0 = std::max(0, static_cast<int>(std::floor(c.rect_x)));
  int y0 = std::max(0, static_cast<int>(std::floor(c.rect_y)));
  int x1 = std::min(img.width, static_cast<int>(std::ceil(c.rect_x + c.rect_width)));
  int y1 = std::min(img.height, static_cast<int>(std::ceil(c.rect_y + c.rect_height)));
  if (c.scissor.enabled) {
    x0 = std::max(x0, c.scissor.x);
    y0 = std::max(y0, c.scissor.y);
    x1 = std::min(x1, c.scissor.x + c.scissor.width);
    y1 = std::min(y1, c.scissor.y + c.scissor.height);
  }
  if (x1 <= x0 || y1 <= y0) return;
  // As the GPU passes take it: at most 256 texels each way.
  const float third = std::isfinite(c.blur_radius) ? std::clamp(c.blur_radius / 3.0f, 0.0f, 256.0f) : 0.0f;
  // Each pass averages 2r + 1 pixels, and three passes one way reach 3r: a radius of 12 gives r =
  // 4 and a window of 9. Because r is at least 1, radius 0 still softens the region; a caller that
  // wants no blur must skip the call.
  int r = std::max(1, static_cast<int>(std::lround(third)));
  int w = x1 - x0, h = y1 - y0;
  std::vector<float> buf(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  // Blurred premultiplied, so that transparent pixels add no colour.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p =
          &img.rgba[(static_cast<size_t>(y0 + y) * static_cast<size_t>(img.width) + static_cast<size_t>(x0 + x)) * 4];
      float* q = &buf[(static_cast<size_t>(y) * w + x) * 4];
      // Red 200 at alpha 128 becomes about 100.4 here; the write-back divides the alpha out again.
      for (int k = 0; k < 3; ++k) q[k] = p[k] * (p[3] / 255.0f);
      q[3] = p[3];
    }
  }
  std::vector<float> tmp(buf.size());
  // Reads buf, writes tmp, then swaps them, so already blurred neighbours don't enter the sums and
  // the newest result is in buf after each pass.
  auto pass = [&](bool horizontal) {
    int n = horizontal ? w : h, lines = horizontal ? h : w;
    for (int line = 0; line < lines; ++line) {
      for (int i = 0; i < n; ++i) {
        float sum[4] = {0, 0, 0, 0};
        int count = 0;
        for (int d = -r; d <= r; ++d) {
          // Past the region's edge the border pixel is repeated, so pixels outside the rectangle
          // or scissor don't bleed in.
          int j = std::clamp(i + d, 0, n - 1);
          int x = horizontal ? j : line, y = horizontal ? line : j;
          for (int k = 0; k < 4; ++k) sum[k] += buf[(static_cast<size_t>(y) * w + x) * 4 + k];
          ++count;
        }
        int x = horizontal ? i : line, y = horizontal ? line : i;
        for (int k = 0; k < 4; ++k) tmp[(static_cast<size_t>(y) * w + x) * 4 + k] = sum[k] / static_cast<float>(count);
      }
    }
    buf.swap(tmp);
  };
  for (int k = 0; k < 3; ++k) {
    pass(true);
    pass(false);
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p =
          &img.rgba[(static_cast<size_t>(y0 + y) * static_cast<size_t>(img.width) + static_cast<size_t>(x0 + x)) * 4];
      const float* q = &buf[(static_cast<size_t>(y) * w + x) * 4];
      const float a = std::clamp(q[3], 0.0f, 255.0f);
      for (int k = 0; k < 3; ++k) {
        // Zero alpha has no colour to recover and would divide by zero. Rounding waits until here
        // so that the six passes don't pile up 8-bit errors.
        p[k] = a <= 0 ? 0 : static_cast<uint8_t>(std::lround(std::clamp(q[k] * 255.0f / a, 0.0f, 255.0f)));
      }
      p[3] = static_cast<uint8_t>(std::lround(a));
    }
  }
}

// Maps every pixel of the image within the command's scissor through its
// colour matrix, on straight-alpha values in 0..1.
void recolour(Image& img, const DrawCommand& c) {
  int x0 = 0, y0 = 0, x1 = img.width, y1 = img.height;
  if (c.scissor.enabled) {
    x0 = std::max(x0, c.scissor.x);
    y0 = std::max(y0, c.scissor.y);
    x1 = std::min(x1, c.scissor.x + c.scissor.width);
    y1 = std::min(y1, c.scissor.y + c.scissor.height);
  }
  // Four rows of five, one per output channel: weights for red, green, blue and alpha, then a
  // constant.
  const auto& m = c.matrix;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      uint8_t* p = &img.rgba[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4];
      // Skipped so that a constant in the matrix doesn't fill the empty parts of a layer.
      if (p[3] == 0) continue;
      // A copy, because p is overwritten channel by channel while later rows still need the old
      // values. A red row of -1, 0, 0, 0 and constant 1 takes 51 (0.2) to 0.8, stored as 204.
      const float in[4] = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
      for (size_t r = 0; r < 4; ++r) {
        float v = m[r * 5 + 4];
        for (size_t k = 0; k < 4; ++k) v += m[r * 5 + k] * in[k];
        p[r] = static_cast<uint8_t>(std::lround(std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) * 255.0f : 0.0f));
      }
    }
  }
}

// Puts the command's shadow under the image within its scissor: the
// image's alpha in the shadow's colour, moved and blurred.
void drop_shadow(Image& img, const DrawCommand& c) {
  // Rounds to whole pixels, with the value bounded before the integer cast; a non-finite offset
  // counts as 0.
  const auto shift = [](float v) {
    return std::isfinite(v) ? static_cast<int>(std::lround(std::clamp(v, -65536.0f, 65536.0f))) : 0;
  };
  const int dx = shift(c.offset_x), dy = shift(c.offset_y);
  Image shadow;
  shadow.width = img.width;
  shadow.height = img.height;
  shadow.rgba.assign(img.rgba.size(), 0);
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      // Looks back from target to source: with dx = 3, shadow pixel 10 takes the alpha of image
      // pixel 7. Sources outside the image leave the pixel transparent.
      const int sx = x - dx, sy = y - dy;
      if (sx < 0 || sy < 0 || sx >= img.width || sy >= img.height) continue;
      const uint8_t a = img.rgba[(static_cast<size_t>(sy) * static_cast<size_t>(img.width) + static_cast<size_t>(sx)) * 4 + 3];
      uint8_t* q = &shadow.rgba[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4];
      q[0] = c.colour.red;
      q[1] = c.colour.green;
      q[2] = c.colour.blue;
      // Product of two 0..255 alphas, with 127 added to round to nearest: 200 and 128 give 25727 /
      // 255 = 100.
      q[3] = static_cast<uint8_t>((a * c.colour.alpha + 127) / 255);
    }
  }
  // Radius 0 has to bypass blur_region, which would soften a sharp shadow by at least one pixel.
  if (c.blur_radius > 0) {
    DrawCommand whole;
    whole.rect_width = static_cast<float>(img.width);
    whole.rect_height = static_cast<float>(img.height);
    whole.blur_radius = c.blur_radius;
    whole.scissor = c.scissor;
    blur_region(shadow, whole);
  }
  int x0 = 0, y0 = 0, x1 = img.width, y1 = img.height;
  if (c.scissor.enabled) {
    x0 = std::max(x0, c.scissor.x);
    y0 = std::max(y0, c.scissor.y);
    x1 = std::min(x1, c.scissor.x + c.scissor.width);
    y1 = std::min(y1, c.scissor.y + c.scissor.height);
  }
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4;
      uint8_t* p = &img.rgba[i];
      uint8_t* q = &shadow.rgba[i];
      // blend lays its source over its destination, so the image goes over the shadow in the
      // shadow's buffer and the result is copied back.
      blend(q, p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
      std::copy(q, q + 4, p);
    }
  }
}

}  // namespace

// Turns u and v into a position t along the gradient and looks up the colour there, as straight
// alpha in 0..1; without stops rgba stays zero. The search takes the first stop not before t, so
// stops must come in ascending order.
void gradient_colour(GradientKind kind, const std::vector<ColourStop>& stops, float u, float v, float rgba[4]) {
  rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
  if (stops.empty()) return;
  float t = u;
  if (kind == GradientKind::radial) {
    t = std::sqrt(u * u + v * v);
  } else if (kind == GradientKind::conic) {
    // Zero points towards negative v and grows towards positive u: u = 1, v = 0 gives 0.25. The
    // other half comes out negative and the floor wraps it: u = -1, v = 0 gives -0.25, hence 0.75.
    const float turn = std::atan2(u, -v) / 6.28318530718f;
    t = turn - std::floor(turn);
  }
  const auto put = [&](const Colour& a, const Colour& b, float f) {
    const float x[4] = {a.red / 255.0f, a.green / 255.0f, a.blue / 255.0f, a.alpha / 255.0f};
    const float y[4] = {b.red / 255.0f, b.green / 255.0f, b.blue / 255.0f, b.alpha / 255.0f};
    for (int k = 0; k < 4; ++k) rgba[k] = x[k] + (y[k] - x[k]) * f;
  };
  // Negated so that a NaN t also lands here and gets the first colour.
  if (!(t > stops.front().position)) return put(stops.front().colour, stops.front().colour, 0);
  for (size_t k = 1; k < stops.size(); ++k) {
    const float a = stops[k - 1].position, b = stops[k].position;
    // Stops at 0.2 and 0.6 with t = 0.3 give a fraction of 0.25. Two stops at 0.5 make a hard
    // edge: t = 0.5 ends on the first, larger values start from the second.
    if (t > b) continue;
    const float span = b - a;
    return put(stops[k - 1].colour, stops[k].colour, span > 0 ? (t - a) / span : 1.0f);
  }
  put(stops.back().colour, stops.back().colour, 0);
}

Colour Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Runs the commands in list order on img, which holds the innermost open layer, so an effect sees
// just what that layer has so far. Negative sizes count as 0. Groups still open at the end are
// closed at full opacity without a mask.
Image rasterize(const DrawList& list, int width, int height) {
  Image img;
  img.width = std::max(width, 0);
  img.height = std::max(height, 0);
  img.rgba.assign(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4, 0);
  // Groups: what lay below waits here while the group draws on a fresh
  // layer, which is then blended over it at the group's opacity.
  std::vector<std::vector<uint8_t>> below;
  // Closes the innermost group. Both callers check first that below isn't empty.
  const auto end_layer = [&](float opacity, const DrawCommand* mask) {
    // The mask's coverage: its triangles drawn opaque on a blank image.
    Image covered;
    if (mask != nullptr && !mask->indices.empty()) {
      covered.width = img.width;
      covered.height = img.height;
      covered.rgba.assign(img.rgba.size(), 0);
      for (size_t i = 0; i + 2 < mask->indices.size(); i += 3) {
        const uint32_t i0 = mask->indices[i], i1 = mask->indices[i + 1], i2 = mask->indices[i + 2];
        if (i0 >= mask->vertices.size() || i1 >= mask->vertices.size() || i2 >= mask->vertices.size()) continue;
        // Copies made opaque white, so that coverage depends on the mask's shape and not on its
        // colours.
        Vertex v[3] = {mask->vertices[i0], mask->vertices[i1], mask->vertices[i2]};
        for (Vertex& x : v) x.colour = {255, 255, 255, 255};
        triangle(covered, v[0], v[1], v[2], nullptr, mask->scissor);
      }
    }
    std::vector<uint8_t> layer = std::move(img.rgba);
    img.rgba = std::move(below.back());
    below.pop_back();
    const float o = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 0.0f;
    for (size_t i = 0; i + 3 < layer.size(); i += 4) {
      if (layer[i + 3] == 0) continue;
      // The mask is all or nothing per pixel. Without mask indices covered stays empty and nothing
      // is cut; a mask that covers no pixel drops the whole layer.
      if (!covered.rgba.empty() && covered.rgba[i + 3] == 0) continue;
      blend(&img.rgba[i], layer[i] / 255.0f, layer[i + 1] / 255.0f, layer[i + 2] / 255.0f, layer[i + 3] / 255.0f * o);
    }
  };
  for (const DrawCommand& c : list.commands) {
    if (c.kind == DrawCommand::Kind::backdrop_blur) {
      blur_region(img, c);
      continue;
    }
    if (c.kind == DrawCommand::Kind::colour_matrix) {
      recolour(img, c);
      continue;
    }
    if (c.kind == DrawCommand::Kind::drop_shadow) {
      drop_shadow(img, c);
      continue;
    }
    if (c.kind == DrawCommand::Kind::begin_layer) {
      // The fresh layer has the same size as the one set aside, so byte offsets match when
      // end_layer blends them.
      below.push_back(std::move(img.rgba));
      img.rgba.assign(below.back().size(), 0);
      continue;
    }
    if (c.kind == DrawCommand::Kind::end_layer) {
      // An end without an open group is ignored. The command itself carries the mask in its
      // vertices and indices.
      if (!below.empty()) end_layer(c.opacity, &c);
      continue;
    }
    const Texture* tex = nullptr;
    // An index outside the list, negative included, leaves the triangles untextured.
    if (c.texture >= 0 && static_cast<size_t>(c.texture) < list.textures.size()) {
      tex = &list.textures[static_cast<size_t>(c.texture)];
    }
    // An incomplete last triple is dropped: 7 indices make two triangles. Writing i + 2 < size
    // avoids the unsigned wrap of size - 2 on a short list.
    for (size_t i = 0; i + 2 < c.indices.size(); i += 3) {
      uint32_t i0 = c.indices[i], i1 = c.indices[i + 1], i2 = c.indices[i + 2];
      if (i0 >= c.vertices.size() || i1 >= c.vertices.size() || i2 >= c.vertices.size()) continue;
      triangle(img, c.vertices[i0], c.vertices[i1], c.vertices[i2], tex, c.scissor,
               c.gradient.empty() ? nullptr : &c);
    }
  }
  while (!below.empty()) end_layer(1.0f, nullptr);
  return img;
}

bool write_png(const Image& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  // libpng reports errors by jumping back here.
  if (setjmp(png_jmpbuf(png)) != 0) {
    // png, info and file are set before setjmp and not changed after it, so they still hold their
    // values after the jump.
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    // Rows are packed at width * 4 bytes, matching the 8-bit RGBA header.
    png_write_row(png, &image.rgba[static_cast<size_t>(y) * static_cast<size_t>(image.width) * 4]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered data, so a write error such as a full disk may first show here.
  return std::fclose(file) == 0;
}

}  // namespace qstl::rml
