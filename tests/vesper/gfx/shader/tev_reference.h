// A CPU model of the texture environment, written from the combiner rules
// rather than from the generated shader: input selection with swap tables
// and konst values, the 8-bit wrap of unclamped register halves read as
// inputs a, b or c, ((±mix(a, b, c) + d) + bias) * scale or the compares,
// the clamps, the hand-over to prev with its final wrap, the alpha test
// and the 8-bit output.
//
// The GPU computes in f32 with its own operation order, so a value that
// lies next to a rounding, wrap or compare boundary may land on either
// side. The model computes in double, knows which values are exact (small
// dyadic fractions built without rounding) and, where an inexact value is
// within the error bound of a boundary, takes a branch point: `Branches`
// runs the model once per combination of sides, and a GPU pixel matches
// when it equals one of the outcomes.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace vesper::test::tev {

struct Rgba {
  int16_t r = 0, g = 0, b = 0, a = 0;
  int16_t operator[](int i) const { return i == 0 ? r : i == 1 ? g : i == 2 ? b : a; }
};

struct Stage {
  uint8_t color_in[4] = {15, 15, 15, 15};
  uint8_t alpha_in[4] = {7, 7, 7, 7};
  uint8_t color_op = 0, color_bias = 0, color_scale = 0, color_out = 0;
  bool color_clamp = true;
  uint8_t alpha_op = 0, alpha_bias = 0, alpha_scale = 0, alpha_out = 0;
  bool alpha_clamp = true;
  uint8_t kc_sel = 0, ka_sel = 0;
  uint8_t tex_map = 0xFF;  // 0, or 0xFF for none
  uint8_t channel = 4;     // COLOR0A0, or 0xFF for none
  uint8_t ras_swap = 0, tex_swap = 0;
};

struct Case {
  std::vector<Stage> stages;
  uint8_t swap[4][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}};
  Rgba regs[4];   // prev, reg0, reg1, reg2: signed 11-bit register values
  Rgba konst[4];  // 0-255
  Rgba raster{255, 255, 255, 255};
  uint8_t comp0 = 7, ref0 = 0, logic = 0, comp1 = 7, ref1 = 0;
};

inline std::string describe(const Case& c) {
  std::string out = fmt::format("{} stage(s); alpha test {} {} op {} {} {}; raster {},{},{},{}\n",
                                c.stages.size(), c.comp0, c.ref0, c.logic, c.comp1, c.ref1, c.raster.r,
                                c.raster.g, c.raster.b, c.raster.a);
  for (size_t i = 0; i < c.stages.size(); ++i) {
    const Stage& s = c.stages[i];
    out += fmt::format(
        "  stage {}: colour in {} {} {} {} op {} bias {} scale {} clamp {} out {}; alpha in {} {} {} {} op {} "
        "bias {} scale {} clamp {} out {}; k {} {}; map {} chan {} swap {} {}\n",
        i, s.color_in[0], s.color_in[1], s.color_in[2], s.color_in[3], s.color_op, s.color_bias, s.color_scale,
        s.color_clamp, s.color_out, s.alpha_in[0], s.alpha_in[1], s.alpha_in[2], s.alpha_in[3], s.alpha_op,
        s.alpha_bias, s.alpha_scale, s.alpha_clamp, s.alpha_out, s.kc_sel, s.ka_sel, s.tex_map, s.channel,
        s.ras_swap, s.tex_swap);
  }
  for (int t = 0; t < 4; ++t) {
    out += fmt::format("  swap {}: {}{}{}{}", t, c.swap[t][0], c.swap[t][1], c.swap[t][2], c.swap[t][3]);
  }
  out += "\n";
  for (int r = 0; r < 4; ++r) {
    out += fmt::format("  reg {}: {},{},{},{}  konst {}: {},{},{},{}\n", r, c.regs[r].r, c.regs[r].g, c.regs[r].b,
                       c.regs[r].a, r, c.konst[r].r, c.konst[r].g, c.konst[r].b, c.konst[r].a);
  }
  return out;
}

// A value and whether the GPU computes it without rounding error.
struct V {
  double v = 0.0;
  bool exact = true;
};
using V3 = std::array<V, 3>;

// The output of one pixel: discarded, or its 8-bit RGBA.
struct Pixel {
  bool discarded = false;
  std::array<int, 4> rgba{};
};

class Model {
 public:
  explicit Model(const std::vector<bool>& forced) : forced_(forced) {}
  size_t branch_points() const { return taken_.size(); }
  const std::vector<bool>& taken() const { return taken_; }

  Pixel run(const Case& c, const uint8_t texel[4]) {
    texel_ = texel;
    case_ = &c;
    load_registers();
    for (const Stage& s : c.stages) stage(s);
    const Stage& last = c.stages.back();
    std::array<V, 4> prev = regs_[0];
    for (int i = 0; i < 3; ++i) prev[i] = regs_[last.color_out][i];
    prev[3] = regs_[last.alpha_out][3];
    const bool cc = color_clamped_[last.color_out], ac = alpha_clamped_[last.alpha_out];
    if (!cc) {
      for (int i = 0; i < 3; ++i) prev[i] = wrap(prev[i]);
    }
    if (!ac) prev[3] = wrap(prev[3]);
    Pixel out;
    out.discarded = !alpha_passes(prev[3]);
    for (int i = 0; i < 4; ++i) out.rgba[i] = static_cast<int>(std::nearbyint(std::clamp(prev[i].v, 0.0, 1.0) * 255.0));
    return out;
  }

 private:
  // Error bound, in 8-bit units, of an inexact value x (8-bit units).
  static double tolerance(double x) { return 0.02 + std::fabs(x) * 4e-7; }

  // A boundary the value may fall on either side of: false keeps the
  // model's own side, true takes the other.
  bool other_side() {
    const size_t i = taken_.size();
    const bool alt = i < forced_.size() && forced_[i];
    taken_.push_back(alt);
    return alt;
  }

  static V unorm(int k) { return {static_cast<double>(static_cast<float>(k) / 255.0f), k == 0}; }
  static V reg_value(int k) { return {static_cast<double>(static_cast<float>(k) / 255.0f), k == 0}; }
  static V constant(double v) { return {v, true}; }

  // Every register holds what the game set until a stage writes one of
  // its halves, as on the console.
  void load_registers() {
    for (int r = 0; r < 4; ++r) {
      for (int i = 0; i < 4; ++i) regs_[r][i] = reg_value(case_->regs[r][i]);
      color_clamped_[r] = alpha_clamped_[r] = false;
    }
  }

  // x modulo 256 in 8-bit units.
  V wrap(V x) {
    const double y = x.v * 255.0;
    double f = std::floor(y / 256.0);
    if (!x.exact) {
      const double k = std::nearbyint(y / 256.0);
      if (std::fabs(y - 256.0 * k) < tolerance(y) && other_side()) f = (f == k) ? k - 1 : k;
    }
    return {(y - f * 256.0) / 255.0, x.exact};
  }

  // The integers round(x) may give on the GPU, x in 8-bit units.
  struct Range {
    double lo, hi;
  };
  static Range rounded(double x, bool exact) {
    if (exact) return {std::nearbyint(x), std::nearbyint(x)};
    const double t = tolerance(x);
    return {std::nearbyint(x - t), std::nearbyint(x + t)};
  }
  bool decide(bool certain, bool value) {
    if (certain) return value;
    return other_side() ? !value : value;
  }
  bool greater(Range a, Range b, double av, double bv, bool same) {
    if (same) return false;
    if (a.lo > b.hi) return true;
    if (a.hi <= b.lo) return false;
    return decide(false, std::nearbyint(av) > std::nearbyint(bv));
  }
  bool equal(Range a, Range b, double av, double bv, bool same) {
    if (same) return true;
    if (a.lo == a.hi && b.lo == b.hi) return a.lo == b.lo;
    if (a.hi < b.lo || b.hi < a.lo) return false;
    return decide(false, std::nearbyint(av) == std::nearbyint(bv));
  }
  // Compare of the 8-bit weighted sum of `n` components (1 R8, 2 GR16,
  // 3 BGR24) of a and b.
  bool compare_sum(const V3& a, const V3& b, int n, bool eq, bool same) {
    double av = 0, bv = 0, w = 1;
    bool ae = true, be = true;
    for (int i = 0; i < n; ++i, w *= 256) {
      av += a[i].v * 255.0 * w;
      bv += b[i].v * 255.0 * w;
      ae = ae && a[i].exact;
      be = be && b[i].exact;
    }
    const Range ra = rounded(av, ae), rb = rounded(bv, be);
    return eq ? equal(ra, rb, av, bv, same) : greater(ra, rb, av, bv, same);
  }
  bool compare_one(V a, V b, bool eq, bool same) {
    const double av = a.v * 255.0, bv = b.v * 255.0;
    const Range ra = rounded(av, a.exact), rb = rounded(bv, b.exact);
    return eq ? equal(ra, rb, av, bv, same) : greater(ra, rb, av, bv, same);
  }

  V konst_alpha(uint32_t sel) const {
    if (sel < 8) return constant((8 - sel) / 8.0);
    return unorm(case_->konst[(sel - 16) % 4][(sel - 16) / 4]);
  }
  V3 konst_color(uint32_t sel) const {
    if (sel < 8) {
      const V v = constant((8 - sel) / 8.0);
      return {v, v, v};
    }
    if (sel < 16) {
      const Rgba& k = case_->konst[sel - 12];
      return {unorm(k.r), unorm(k.g), unorm(k.b)};
    }
    const V v = konst_alpha(sel);
    return {v, v, v};
  }
  V texel(const Stage& s, int component) const {
    if (s.tex_map == 0xFF) return constant(1.0);
    return unorm(texel_[case_->swap[s.tex_swap][component]]);
  }
  V raster(const Stage& s, int component) const {
    if (s.channel == 0xFF) return constant(0.0);
    return unorm(case_->raster[case_->swap[s.ras_swap][component]]);
  }

  V3 color_input(const Stage& s, uint32_t in) const {
    if (in < 8) {
      const std::array<V, 4>& r = regs_[in / 2];
      if (in % 2 == 0) return {r[0], r[1], r[2]};
      return {r[3], r[3], r[3]};
    }
    switch (in) {
      case 8: return {texel(s, 0), texel(s, 1), texel(s, 2)};
      case 9: return {texel(s, 3), texel(s, 3), texel(s, 3)};
      case 10: return {raster(s, 0), raster(s, 1), raster(s, 2)};
      case 11: return {raster(s, 3), raster(s, 3), raster(s, 3)};
      case 12: return {constant(1.0), constant(1.0), constant(1.0)};
      case 13: return {constant(0.5), constant(0.5), constant(0.5)};
      case 14: return konst_color(s.kc_sel);
      default: return {constant(0.0), constant(0.0), constant(0.0)};
    }
  }
  V alpha_input(const Stage& s, uint32_t in) const {
    if (in < 4) return regs_[in][3];
    switch (in) {
      case 4: return texel(s, 3);
      case 5: return raster(s, 3);
      case 6: return konst_alpha(s.ka_sel);
      default: return constant(0.0);
    }
  }
  V3 wrapped_color(const Stage& s, int i) {
    V3 v = color_input(s, s.color_in[i]);
    const uint32_t in = s.color_in[i];
    if (i < 3 && in < 8) {
      const bool clamped = in % 2 == 0 ? color_clamped_[in / 2] : alpha_clamped_[in / 2];
      if (!clamped) {
        for (V& x : v) x = wrap(x);
      }
    }
    return v;
  }
  V wrapped_alpha(const Stage& s, int i) {
    V v = alpha_input(s, s.alpha_in[i]);
    if (i < 3 && s.alpha_in[i] < 4 && !alpha_clamped_[s.alpha_in[i]]) v = wrap(v);
    return v;
  }

  static V combine(bool subtract, V a, V b, V c, V d, uint32_t bias, uint32_t scale) {
    double m = a.v * (1.0 - c.v) + b.v * c.v;
    if (subtract) m = -m;
    double r = m + d.v;
    if (bias == 1) r += 0.5;
    if (bias == 2) r -= 0.5;
    static constexpr double kScale[4] = {1.0, 2.0, 4.0, 0.5};
    r *= kScale[scale];
    return {r, a.exact && b.exact && c.exact && d.exact};
  }
  static V clamp(V x, bool unit) { return {std::clamp(x.v, unit ? 0.0 : -4.0, unit ? 1.0 : 4.0), x.exact}; }

  // The condition of colour compare `op` (8-13) on the stage's colour a and b.
  bool color_condition(uint32_t op, const V3& a, const V3& b, bool same) {
    const int n = op <= 9 ? 1 : op <= 11 ? 2 : 3;
    return compare_sum(a, b, n, op % 2 == 1, same);
  }

  void stage(const Stage& s) {
    const V3 a = wrapped_color(s, 0), b = wrapped_color(s, 1), c = wrapped_color(s, 2), d = wrapped_color(s, 3);
    const bool same_color = s.color_in[0] == s.color_in[1];
    V3 color;
    if (s.color_op <= 1) {
      for (int i = 0; i < 3; ++i) color[i] = combine(s.color_op == 1, a[i], b[i], c[i], d[i], s.color_bias, s.color_scale);
    } else if (s.color_op <= 13) {
      const bool cond = color_condition(s.color_op, a, b, same_color);
      for (int i = 0; i < 3; ++i) color[i] = {(cond ? c[i].v : 0.0) + d[i].v, c[i].exact && d[i].exact};
    } else {
      for (int i = 0; i < 3; ++i) {
        const bool cond = compare_one(a[i], b[i], s.color_op == 15, same_color);
        color[i] = {(cond ? c[i].v : 0.0) + d[i].v, c[i].exact && d[i].exact};
      }
    }
    for (int i = 0; i < 3; ++i) regs_[s.color_out][i] = clamp(color[i], s.color_clamp);
    color_clamped_[s.color_out] = s.color_clamp;

    const V aa = wrapped_alpha(s, 0), ab = wrapped_alpha(s, 1), ac = wrapped_alpha(s, 2), ad = wrapped_alpha(s, 3);
    V alpha;
    if (s.alpha_op <= 1) {
      alpha = combine(s.alpha_op == 1, aa, ab, ac, ad, s.alpha_bias, s.alpha_scale);
    } else if (s.alpha_op <= 13) {
      const bool cond = color_condition(s.alpha_op, a, b, same_color);
      alpha = {(cond ? ac.v : 0.0) + ad.v, ac.exact && ad.exact};
    } else {
      const bool cond = compare_one(aa, ab, s.alpha_op == 15, s.alpha_in[0] == s.alpha_in[1]);
      alpha = {(cond ? ac.v : 0.0) + ad.v, ac.exact && ad.exact};
    }
    regs_[s.alpha_out][3] = clamp(alpha, s.alpha_clamp);
    alpha_clamped_[s.alpha_out] = s.alpha_clamp;
  }

  static bool test(uint32_t comp, int a, int ref) {
    switch (comp) {
      case 0: return false;
      case 1: return a < ref;
      case 2: return a == ref;
      case 3: return a <= ref;
      case 4: return a > ref;
      case 5: return a != ref;
      case 6: return a >= ref;
      default: return true;
    }
  }
  bool alpha_passes(V prev_alpha) {
    const Case& c = *case_;
    if (c.comp0 == 7 && c.comp1 == 7) return true;
    const double x = std::clamp(prev_alpha.v, 0.0, 1.0) * 255.0;
    const Range r = rounded(x, prev_alpha.exact);
    int a = static_cast<int>(std::nearbyint(x));
    if (r.lo != r.hi && other_side()) a = a == static_cast<int>(r.lo) ? static_cast<int>(r.hi) : static_cast<int>(r.lo);
    const bool t0 = test(c.comp0, a, c.ref0), t1 = test(c.comp1, a, c.ref1);
    switch (c.logic) {
      case 0: return t0 && t1;
      case 1: return t0 || t1;
      case 2: return t0 != t1;
      default: return t0 == t1;
    }
  }

  const std::vector<bool>& forced_;
  std::vector<bool> taken_;
  const Case* case_ = nullptr;
  const uint8_t* texel_ = nullptr;
  std::array<std::array<V, 4>, 4> regs_{};
  bool color_clamped_[4] = {}, alpha_clamped_[4] = {};
};

// Every outcome of a pixel over the sides of its branch points, at most
// `limit` of them; empty when there are more.
inline std::vector<Pixel> outcomes(const Case& c, const uint8_t texel[4], size_t limit = 256) {
  std::vector<Pixel> out;
  std::vector<bool> forced;
  for (;;) {
    Model model(forced);
    out.push_back(model.run(c, texel));
    if (out.size() > limit) return {};
    // The next combination: flip the last point still on the model's side.
    std::vector<bool> path = model.taken();
    while (!path.empty() && path.back()) path.pop_back();
    if (path.empty()) return out;
    path.back() = true;
    forced = std::move(path);
  }
}

}  // namespace vesper::test::tev
