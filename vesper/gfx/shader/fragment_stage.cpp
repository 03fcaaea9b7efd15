// The fragment half of a VX module: indirect and per-stage texture samples,
// the TEV stages with the console's 8-bit wrap of unclamped results, fog
// and the alpha test, all decided when the module is generated.
#include <string>

#include "gfx/shader/generator.h"

namespace vesper::gfx::shader::detail {
namespace {

// Writes the WGSL text of a VX fragment shader from its configuration. generate_fragment drives
// it: register declarations, indirect lookups and texture samples go into fragmentHead, then the
// TEV stages, fog and alpha test into fragmentBody, which uses the names declared in the head. One
// Tev object runs through the stages in order and remembers which registers hold clamped values,
// which decides where the 8-bit wrap is emitted. Unsupported settings are reported through g.fail,
// after which generation usually carries on with a placeholder expression.
const char kSwizzle[] = "rgba";
// Values above 3 fall back to r, so the index stays inside the string.
char swz(uint32_t v) { return v < 4 ? kSwizzle[v] : 'r'; }

// Register 0 is prev, which also carries the final colour; 1 to 3 are tevreg0 to tevreg2. The mask
// keeps the index in range.
const char* reg_name(uint32_t reg) {
  constexpr const char* kNames[] = {"prev", "tevreg0", "tevreg1", "tevreg2"};
  return kNames[reg & 3u];
}

// A stage samples only if it has both a valid map and coordinate and some input reads the texture:
// 8 or 9 among the colour inputs, 4 among the alpha inputs.
bool stage_samples(const TevStageConfig& t) {
  if (t.texMap >= 8 || t.texCoord >= 8) return false;
  for (uint32_t in : t.colorIn) {
    if (in == 8 || in == 9) return true;
  }
  for (uint32_t in : t.alphaIn) {
    if (in == 4) return true;
  }
  return false;
}

struct Tev {
  Generator& g;
  // Indexed by register, with colour and alpha apart because a stage may clamp only one of them or
  // write them to different registers. All start false, so values loaded from the uniforms are
  // wrapped when first read as an a, b or c input.
  bool colorClamped[4] = {};
  bool alphaClamped[4] = {};

  const uint32_t* swap(uint32_t table) const { return g.config.swapTables[table & 3u]; }

  std::string bump_alpha(const TevStageConfig& t, uint32_t s) {
    if (t.indStage >= g.config.numIndStages || t.indAlphaSel == 0) return "0.0";
    if (t.indAlphaSel > 3) {
      g.fail(fmt::format("invalid indTexAlphaSel {} for stage {}", t.indAlphaSel, s));
      return "0.0";
    }
    if (t.indFormat > 3) {
      g.fail(fmt::format("invalid indirect format {} for stage {}", t.indFormat, s));
      return "0.0";
    }
    // Each format keeps only the top bits of the 8-bit value. With format 1, 173 (0xAD) & 0xE0
    // gives 160, or about 0.627 after the division by 255.
    constexpr uint32_t kMasks[] = {0xF8, 0xE0, 0xF0, 0xF8};
    const std::string v = fmt::format("(f32(u32(t_IndTexCoord{}.{}) & 0x{:X}u) / 255.0)", t.indStage & 3u,
                                      "xyz"[t.indAlphaSel - 1], kMasks[t.indFormat]);
    // Channel 8 stretches the result so that 248, the largest value the 0xF8 mask leaves, becomes
    // exactly 1.0.
    return t.channel == 8 ? fmt::format("({} * (255.0 / 248.0))", v) : v;
  }

  std::string konst_color(uint32_t sel) {
    if (sel == 0) return "vec3f(1.0)";
    // Selectors 1 to 7 count down in eighths: 1 is 7/8, 3 is 5/8 and 7 is 1/8.
    if (sel <= 7) return fmt::format("vec3f({}.0/8.0)", 8 - sel);
    if (sel >= 12 && sel <= 15) return fmt::format("ubuf.kcolor{}.rgb", sel - 12);
    // The low two bits choose the constant register and the groups of four choose the component:
    // 22 gives register 2 and component (22 - 16) / 4 = 1, so kcolor2.g.
    if (sel >= 16 && sel <= 31) return fmt::format("vec3f(ubuf.kcolor{}.{})", sel % 4, swz((sel - 16) / 4));
    g.fail(fmt::format("invalid kcSel {}", sel));
    return "vec3f(0.0)";
  }
  // Uses the same numbering as konst_color, except that 12 to 15 are refused because they name a
  // whole colour, which a scalar input cannot take.
  std::string konst_alpha(uint32_t sel) {
    if (sel == 0) return "1.0";
    if (sel <= 7) return fmt::format("({}.0/8.0)", 8 - sel);
    if (sel >= 16 && sel <= 31) return fmt::format("ubuf.kcolor{}.{}", sel % 4, swz((sel - 16) / 4));
    g.fail(fmt::format("invalid kaSel {}", sel));
    return "0.0";
  }

  std::string color_input(const TevStageConfig& t, uint32_t s, uint32_t in) {
    const uint32_t* ts = swap(t.texSwap);
    const uint32_t* rs = swap(t.rasSwap);
    const bool tex = t.texMap < 8 && t.texCoord < 8;
    const bool ras = t.channel <= 5;
    switch (in) {
      // Even inputs read a register's colour and odd ones spread its alpha over three components;
      // input 5 is register 2, so tevreg1.a.
      case 0: case 2: case 4: case 6: return fmt::format("{}.rgb", reg_name(in / 2));
      case 1: case 3: case 5: case 7: return fmt::format("vec3f({}.a)", reg_name(in / 2));
      // The swap table reorders the sampled components. A stage without a usable texture reads
      // white.
      case 8: return tex ? fmt::format("sampled{}.{}{}{}", s, swz(ts[0]), swz(ts[1]), swz(ts[2])) : "vec3f(1.0)";
      case 9: return tex ? fmt::format("vec3f(sampled{}.{})", s, swz(ts[3])) : "vec3f(1.0)";
      case 10:
      case 11:
        // Channels 7 and 8 put the indirect bump alpha in place of the rasterised colour.
        if (t.channel == 7 || t.channel == 8) return fmt::format("vec3f({})", bump_alpha(t, s));
        if (!ras) return "vec3f(0.0)";
        // Channels 0 to 5 fold onto the two interpolated colours by their low bit, so 4 reads
        // rast0 and 5 reads rast1.
        if (in == 10) return fmt::format("rast{}.{}{}{}", t.channel & 1u, swz(rs[0]), swz(rs[1]), swz(rs[2]));
        return fmt::format("vec3f(rast{}.{})", t.channel & 1u, swz(rs[3]));
      case 12: return "vec3f(1.0)";
      case 13: return "vec3f(0.5)";
      case 14: return konst_color(t.kcSel);
      case 15: return "vec3f(0.0)";
      default: g.fail(fmt::format("invalid color arg {}", in)); return "vec3f(0.0)";
    }
  }

  std::string alpha_input(const TevStageConfig& t, uint32_t s, uint32_t in) {
    const bool tex = t.texMap < 8 && t.texCoord < 8;
    switch (in) {
      case 0: case 1: case 2: case 3: return fmt::format("{}.a", reg_name(in));
      case 4: return tex ? fmt::format("sampled{}.{}", s, swz(swap(t.texSwap)[3])) : "1.0";
      case 5:
        if (t.channel == 7 || t.channel == 8) return bump_alpha(t, s);
        if (t.channel > 5) return "0.0";
        return fmt::format("rast{}.{}", t.channel & 1u, swz(swap(t.rasSwap)[3]));
      case 6: return konst_alpha(t.kaSel);
      case 7: return "0.0";
      default: g.fail(fmt::format("invalid alpha arg {}", in)); return "0.0";
    }
  }

  // Wraps a register input unless the last write to that half of the register was clamped. Other
  // inputs are emitted as they are.
  std::string wrap_color(const TevStageConfig& t, uint32_t s, uint32_t in) {
    const std::string e = color_input(t, s, in);
    if (in <= 7) {
      // Odd inputs read alpha, so they look at the alpha flag: input 5 checks alphaClamped[2],
      // input 4 checks colorClamped[2].
      const bool clamped = (in & 1u) ? alphaClamped[in / 2] : colorClamped[in / 2];
      return fmt::format(fmt::runtime(clamped ? "vec3f({})" : "tev_overflow_vec3f({})"), e);
    }
    return fmt::format("vec3f({})", e);
  }
  std::string wrap_alpha(const TevStageConfig& t, uint32_t s, uint32_t in) {
    const std::string e = alpha_input(t, s, in);
    if (in <= 3 && !alphaClamped[in]) return fmt::format("tev_overflow_f32({})", e);
    return e;
  }

  // Only reports; bias_sfx and scale_sfx then return an empty suffix for the bad value.
  void check_bias_scale(uint32_t bias, uint32_t scale) {
    if (scale > 3) g.fail(fmt::format("invalid tev scale {}", scale));
    if (bias > 2) g.fail(fmt::format("invalid tev bias {}", bias));
  }

  static const char* bias_sfx(uint32_t b) { return b == 1 ? " + 0.5" : b == 2 ? " - 0.5" : ""; }
  static const char* scale_sfx(uint32_t s) {
    return s == 1 ? " * 2.0" : s == 2 ? " * 4.0" : s == 3 ? " / 2.0" : "";
  }

  // Compare templates: {0} a, {1} b, {2} c, {3} zero, {4} d.
  std::string compare(uint32_t op, const std::string& a, const std::string& b, const std::string& c,
                      const std::string& zero, const std::string& d) {
    // Even operations test for greater, odd ones for equal. Both sides are rounded to whole 8-bit
    // steps first, so small float errors do not break an equality. WGSL's select takes the value
    // for false first, hence zero before c.
    const char* rel = (op & 1u) ? "==" : ">";
    switch (op) {
      case 8: case 9:
        return fmt::format("select({3}, {2}, round({0}.r * 255.0) {5} round({1}.r * 255.0)) + {4}", a, b, c, zero, d, rel);
      case 10: case 11:
        // Packs red and green into one 16-bit number with green as the high byte: red 1 and green
        // 2 give 513.
        return fmt::format("select({3}, {2}, round(dot({0}.rg * 255.0, vec2(1.0, 256.0))) {5} round(dot({1}.rg * 255.0, vec2(1.0, 256.0)))) + {4}",
                           a, b, c, zero, d, rel);
      case 12: case 13:
        // All three components form a 24-bit number with blue on top. Its maximum, 16777215, is
        // still an integer that f32 represents exactly.
        return fmt::format("select({3}, {2}, round(dot({0}.rgb * 255.0, vec3(1.0, 256.0, 65536.0))) {5} round(dot({1}.rgb * 255.0, vec3(1.0, 256.0, 65536.0)))) + {4}",
                           a, b, c, zero, d, rel);
      default:
        // Operations 14 and 15 compare each component separately, so the select works on whole
        // vectors.
        return fmt::format("select({3}, {2}, round({0} * 255.0) {5} round({1} * 255.0)) + {4}", a, b, c, zero, d, rel);
    }
  }

  void stage(uint32_t s) {
    const TevStageConfig& t = g.config.tevStages[s];
    const std::string ca = wrap_color(t, s, t.colorIn[0]), cb = wrap_color(t, s, t.colorIn[1]);
    // The d input skips the wrap, so a value outside 0 to 1 enters the sum unchanged.
    const std::string cc = wrap_color(t, s, t.colorIn[2]), cd = color_input(t, s, t.colorIn[3]);
    // a and b are kept in lets because the alpha half may compare them after this stage's colour
    // result has already overwritten their register.
    g.emit(g.fragmentBody, "\n    // TEV stage {2}\n    let tevColorA{2} = {0};\n    let tevColorB{2} = {1};", ca, cb, s);
    const std::string A = fmt::format("tevColorA{}", s), B = fmt::format("tevColorB{}", s);
    check_bias_scale(t.colorBias, t.colorScale);
    std::string e;
    if (t.colorOp <= 1) {
      // Computes (d + mix(a, b, c) + bias) * scale, with only the mix negated for op 1. A sum of
      // 0.25 with bias 1 and scale 1 gives (0.25 + 0.5) * 2 = 1.5 before the clamp.
      e = fmt::format("(({0}mix({1}, {2}, {3}) + {4}){5}){6}", t.colorOp == 1 ? "-" : "", A, B, cc, cd,
                      bias_sfx(t.colorBias), scale_sfx(t.colorScale));
    } else if (t.colorOp >= 8 && t.colorOp <= 15) {
      e = compare(t.colorOp, A, B, cc, "vec3(0)", cd);
    } else {
      g.fail(fmt::format("unimplemented tev op {}", t.colorOp));
      e = "vec3f(0.0)";
    }
    const uint32_t cout = t.colorOut & 3u;
    // Only rgb changes here; the old alpha is kept because the alpha half of this stage still
    // reads it. Without clamping the result may range from -4 to 4, and later reads as a, b or c
    // wrap it.
    g.emit(g.fragmentBody, "\n    {0} = vec4f({1}, {0}.a);", reg_name(cout),
           fmt::format(fmt::runtime(t.colorClamp ? "clamp({}, vec3f(0.0), vec3f(1.0))" : "clamp({}, vec3f(-4.0), vec3f(4.0))"), e));
    // Set only after this stage's colour inputs were built, since they must see the state left by
    // earlier stages.
    colorClamped[cout] = t.colorClamp != 0;

    const std::string aa = wrap_alpha(t, s, t.alphaIn[0]), ab = wrap_alpha(t, s, t.alphaIn[1]);
    const std::string ac = wrap_alpha(t, s, t.alphaIn[2]), ad = alpha_input(t, s, t.alphaIn[3]);
    check_bias_scale(t.alphaBias, t.alphaScale);
    std::string f;
    if (t.alphaOp <= 1) {
      f = fmt::format("(({0}mix({1}, {2}, {3}) + {4}){5}){6}", t.alphaOp == 1 ? "-" : "", aa, ab, ac, ad,
                      bias_sfx(t.alphaBias), scale_sfx(t.alphaScale));
    } else if (t.alphaOp >= 8 && t.alphaOp <= 13) {
      // Alpha operations 8 to 13 compare the colour inputs, not the alpha ones. The compare yields
      // 1 or 0, which then scales c. The parentheses are needed because the compare text ends in
      // an addition.
      f = fmt::format("({0}) * {1} + {2}", compare(t.alphaOp, A, B, "1.0", "0.0", "0.0"), ac, ad);
    } else if (t.alphaOp == 14 || t.alphaOp == 15) {
      // Operations 14 and 15 compare the alpha inputs themselves.
      f = fmt::format("select(0.0, {2}, round({0} * 255.0) {4} round({1} * 255.0)) + {3}", aa, ab, ac, ad,
                      t.alphaOp == 15 ? "==" : ">");
    } else {
      g.fail(fmt::format("unimplemented tev op {}", t.alphaOp));
      f = "0.0";
    }
    const uint32_t aout = t.alphaOut & 3u;
    g.emit(g.fragmentBody, "\n    {0}.a = {1};", reg_name(aout),
           fmt::format(fmt::runtime(t.alphaClamp ? "clamp({}, 0.0, 1.0)" : "clamp({}, -4.0, 4.0)"), f));
    alphaClamped[aout] = t.alphaClamp != 0;
  }
};

const char* kScales[] = {"1.0",           "(1.0 / 2.0)",  "(1.0 / 4.0)",  "(1.0 / 8.0)",  "(1.0 / 16.0)",
                         "(1.0 / 32.0)",  "(1.0 / 64.0)", "(1.0 / 128.0)", "(1.0 / 256.0)"};

void indirect_stages(Generator& g) {
  for (uint32_t k = 0; k < 4; ++k) {
    // Lookups are emitted only for the stages marked as used, so other settings are not even
    // checked.
    if (!(g.info.usedIndStages & (1u << k))) continue;
    const IndStageConfig& is = g.config.indStages[k];
    for (uint32_t v : {is.scaleS, is.scaleT}) {
      if (v > 8) g.fail(fmt::format("unhandled indirect scale {}", v));
    }
    const uint32_t c = is.texCoord & 7u, m = is.texMap & 7u;
    // The coordinate goes to texels, is scaled down, then divided by the size of the indirect map.
    // For example 0.5 * 64 = 32 texels, scale code 2 makes it 8, and a 32-texel map gives 0.25. A
    // scale above 8 uses entry 0 to stay inside kScales.
    const std::string coord = fmt::format("tex{0}_uv * ubuf.texcoord_scale[{0}].xy * vec2f({1}, {2}) / ubuf.tex{3}_size_bias.xy", c,
                                          kScales[is.scaleS > 8 ? 0 : is.scaleS], kScales[is.scaleT > 8 ? 0 : is.scaleT], m);
    // The swizzle puts alpha in x, blue in y and green in z, and the factor 255 restores the 0 to
    // 255 range the indirect formats work on.
    g.emit(g.fragmentHead,
           "\n    // Indirect stage {0}\n    var t_IndTexCoord{0} = 255.0 * textureSampleBias(tex{1}, tex{1}_samp, {2}, ubuf.tex{1}_size_bias.z).abg;",
           k, m, coord);
  }
  // Declared once for the whole shader because a stage with addPrev adds to the coordinate an
  // earlier stage left. It exists only when an indirect stage is used, so later code must test the
  // same condition before naming it.
  if (g.info.usedIndStages != 0) g.fragmentHead += "\n    var t_TexCoord = vec2f(0.0);";
}

// Codes 1 to 5 wrap at 256 down to 16 texels, halving each time: with code 3, 70 becomes 70 % 64 =
// 6. Code 6 drops the component altogether.
std::string wrap_component(Generator& g, const std::string& v, uint32_t wrap) {
  switch (wrap) {
    case 0: return v;
    case 1: return fmt::format("({} % 256.0)", v);
    case 2: return fmt::format("({} % 128.0)", v);
    case 3: return fmt::format("({} % 64.0)", v);
    case 4: return fmt::format("({} % 32.0)", v);
    case 5: return fmt::format("({} % 16.0)", v);
    case 6: return "0.0";
    default: g.fail(fmt::format("unhandled indirect wrap {}", wrap)); return v;
  }
}

// Emits the stage's texture coordinate and, if an input reads it, the sample. A stage that samples
// nothing still updates t_TexCoord, since a later stage may add to it.
void stage_sample(Generator& g, uint32_t s) {
  const TevStageConfig& t = g.config.tevStages[s];
  const bool samples = stage_samples(t);
  const bool indirect = t.indMtx != 0 || t.indWrapS != 0 || t.indWrapT != 0;
  const uint32_t c = t.texCoord, m = t.texMap;
  std::string coord;
  if (indirect || t.addPrev) {
    g.emit(g.fragmentHead, "\n    // TEV stage {} indirect", s);
    std::string offset;
    const bool ind_valid = t.indStage < g.config.numIndStages;
    if (t.indMtx != 0 && ind_valid) {
      const uint32_t j = t.indStage & 3u;
      switch (t.indFormat) {
        case 0: g.emit(g.fragmentHead, "\n    var ind{0}_coord = t_IndTexCoord{1};", s, j); break;
        case 1: case 2: case 3: {
          constexpr const char* kDiv[] = {"", " / 8.0", " / 16.0", " / 32.0"};
          // Drops the low bits: formats 1, 2 and 3 leave 5, 4 and 3 bits, so 173 becomes 21, 10 or
          // 5.
          g.emit(g.fragmentHead, "\n    var ind{0}_coord = floor(t_IndTexCoord{1}{2});", s, j, kDiv[t.indFormat]);
          break;
        }
        default:
          g.fail(fmt::format("unhandled indirect format {}", t.indFormat));
          g.emit(g.fragmentHead, "\n    var ind{0}_coord = t_IndTexCoord{1};", s, j);
      }
      // Each bit of indBias enables the bias for one component. Format 0 shifts 0..255 to
      // -128..127 to allow offsets both ways; the shorter formats add 1.
      if (t.indBias != 0) {
        g.emit(g.fragmentHead, "\n    ind{0}_coord = ind{0}_coord + vec3f({1}, {2}, {3}) * {4};", s,
               (t.indBias & 1u) ? "1.0" : "0.0", (t.indBias & 2u) ? "1.0" : "0.0", (t.indBias & 4u) ? "1.0" : "0.0",
               t.indFormat == 0 ? "-128.0" : "1.0");
      }
      if (t.indMtx >= 1 && t.indMtx <= 3) {
        g.emit(g.fragmentHead, "\n    let ind{0}_c0 = ubuf.ind_mtx[{1}][0];\n    let ind{0}_c1 = ubuf.ind_mtx[{1}][1];", s,
               t.indMtx - 1);
        // The 2x3 matrix is packed column by column into two vectors, so each row is gathered from
        // alternate components. The z of the second vector is the common scale.
        offset = fmt::format(
            "vec2f(dot(vec3f(ind{0}_c0.xz, ind{0}_c1.x), ind{0}_coord), dot(vec3f(ind{0}_c0.yw, ind{0}_c1.y), ind{0}_coord)) * ind{0}_c1.z",
            s);
      } else if (c < 8 && m < 8 && t.indMtx >= 5 && t.indMtx <= 7) {
        // Values 5 to 7 scale the stage's own texel coordinate by the first indirect component,
        // using the scale of matrix 0 to 2. Values 9 to 11 below do the same with the second
        // component.
        offset = fmt::format("tex{1}_uv * ubuf.texcoord_scale[{1}].xy * ind{0}_coord.x * ubuf.ind_mtx[{2}][1][2] / 256.0", s, c,
                             t.indMtx - 5);
      } else if (c < 8 && m < 8 && t.indMtx >= 9 && t.indMtx <= 11) {
        offset = fmt::format("tex{1}_uv * ubuf.texcoord_scale[{1}].xy * ind{0}_coord.y * ubuf.ind_mtx[{2}][1][2] / 256.0", s, c,
                             t.indMtx - 9);
      }
    }
    // A coordinate the shader does not generate counts as none.
    const bool have_coord = c < 8 && m < 8 && (g.info.usedTexCoords & (1u << c));
    std::string base;
    // Records whether the coordinate is already in 0 to 1 or counted in texels, which decides
    // whether the sample coordinate is divided by the texture size below.
    bool normalised = false;
    if (t.indMtx != 0) {
      if (have_coord) {
        // Matrix offsets are in texels, so the base has to be in texels as well before the two are
        // added.
        g.emit(g.fragmentHead, "\n    var ind{0}_texel = tex{1}_uv * ubuf.texcoord_scale[{1}].xy;", s, c);
        base = fmt::format("ind{}_texel", s);
      }
    } else if (!have_coord) {
      normalised = !t.addPrev;
    } else if (!t.addPrev) {
      base = fmt::format("tex{}_uv", c);
      normalised = true;
    } else {
      g.emit(g.fragmentHead, "\n    var ind{0}_texel = tex{1}_uv * ubuf.texcoord_scale[{1}].xy;", s, c);
      base = fmt::format("ind{}_texel", s);
    }
    if (!base.empty() && (t.indWrapS != 0 || t.indWrapT != 0)) {
      base = fmt::format("vec2f({}, {})", wrap_component(g, base + ".x", t.indWrapS),
                         wrap_component(g, base + ".y", t.indWrapT));
    } else {
      // Called only so that an unknown wrap code is reported; the returned text is dropped.
      wrap_component(g, "", t.indWrapS);
      wrap_component(g, "", t.indWrapT);
    }
    std::string total = !base.empty() && !offset.empty() ? fmt::format("{} + ({})", base, offset)
                        : !base.empty()                  ? base
                                                         : offset;
    if (g.info.usedIndStages != 0 && !total.empty()) {
      // With addPrev the offset accumulates over stages, otherwise the stage starts afresh.
      g.emit(g.fragmentHead, fmt::runtime(t.addPrev ? "\n    t_TexCoord += {};" : "\n    t_TexCoord = {};"), total);
      if (samples) {
        if (normalised) {
          g.emit(g.fragmentHead, "\n    var ind{0}_uv = t_TexCoord;", s);
        } else {
          g.emit(g.fragmentHead, "\n    var ind{0}_uv = t_TexCoord / ubuf.tex{1}_size_bias.xy;", s, m);
        }
        coord = fmt::format("ind{}_uv", s);
      }
    }
  }
  // This return comes after the coordinate code so that t_TexCoord is already updated for stages
  // that do not sample.
  if (!samples) return;
  // No indirect coordinate was produced, so the plain interpolated one is used.
  if (coord.empty()) coord = fmt::format("tex{}_uv", c);
  g.emit(g.fragmentHead, "\n    var sampled{0} = textureSampleBias(tex{1}, tex{1}_samp, {2}, ubuf.tex{1}_size_bias.z);", s, m,
         coord);
}

void fog(Generator& g) {
  const uint32_t type = g.config.fogType;
  if (type == 0) return;
  // Bit 3 selects the orthographic form and the low three bits the curve, so 2 and 10 share a
  // curve. Both forms use 1 - z to undo the reversed depth.
  if (type & 8u) {
    g.emit(g.fragmentBody, "\n    // Orthographic fog\n    var fogBase = ubuf.fog.a * {};", "(1.0 - in.pos.z)");
  } else {
    g.emit(g.fragmentBody, "\n    // Perspective fog\n    var fogBase = ubuf.fog.a / (ubuf.fog.b - {});", "(1.0 - in.pos.z)");
  }
  // One factor per frame-buffer column; read through the guarded load so a
  // column past the table reads 0 instead of memory beyond the buffer.
  if (g.config.range_fog()) {
    g.fragmentBody += "\n        fogBase *= bitcast<f32>(load_word(&abuf, imm.fog_range_base + u32(in.pos.x)));";
  }
  g.fragmentBody += "\n    var fogF = clamp(fogBase - ubuf.fog.c, 0.0, 1.0);";
  // For fogF = 0.5, curve 2 gives 0.5, 4 gives 1 - 2^-4 = 0.9375, 5 gives 0.75, 6 gives 0.0625 and
  // 7 gives 0.25.
  switch (type & 7u) {
    case 2: g.fragmentBody += "\n    var fogZ = fogF;"; break;
    case 4: g.fragmentBody += "\n    var fogZ = 1.0 - exp2(-8.0 * fogF);"; break;
    case 5: g.fragmentBody += "\n    var fogZ = 1.0 - exp2(-8.0 * fogF * fogF);"; break;
    case 6: g.fragmentBody += "\n    var fogZ = exp2(-8.0 * (1.0 - fogF));"; break;
    case 7: g.fragmentBody += "\n    fogF = 1.0 - fogF;\n    var fogZ = exp2(-8.0 * fogF * fogF);"; break;
    default:
      g.fail(fmt::format("invalid fog type {}", type));
      g.fragmentBody += "\n    var fogZ = fogF;";
  }
  // Alpha is passed through, so fog does not affect the alpha test that follows.
  g.fragmentBody += "\n    prev = vec4f(mix(prev.rgb, ubuf.fog.color.rgb, clamp(fogZ, 0.0, 1.0)), prev.a);";
}

// A term of the alpha test: constant (expr empty) or an expression.
struct Term {
  std::string expr;
  // Meaningful only while expr is empty; for an expression it just keeps its default.
  bool value = false;
  bool constant() const { return expr.empty(); }
};

// alphaCompare lies in 0 to 255, so comparisons that cannot vary are folded to constants: below 0
// is never true, and at most 255 always is. An invalid function counts as passing.
Term compare_term(Generator& g, uint32_t fn, uint32_t ref) {
  switch (fn) {
    case 0: return {"", false};
    case 1: return ref == 0 ? Term{"", false} : Term{fmt::format("(alphaCompare < {}u)", ref)};
    case 2: return {fmt::format("(alphaCompare == {}u)", ref)};
    case 3: return ref == 255 ? Term{"", true} : Term{fmt::format("(alphaCompare <= {}u)", ref)};
    case 4: return ref == 255 ? Term{"", false} : Term{fmt::format("(alphaCompare > {}u)", ref)};
    case 5: return {fmt::format("(alphaCompare != {}u)", ref)};
    case 6: return ref == 0 ? Term{"", true} : Term{fmt::format("(alphaCompare >= {}u)", ref)};
    case 7: return {"", true};
    default: g.fail(fmt::format("invalid alpha comp {}", fn)); return {"", true};
  }
}

// Every expression passed in is already parenthesised, so the prefix negates all of it, as in
// !(alphaCompare < 128u).
Term negate(const Term& t) { return t.constant() ? Term{"", !t.value} : Term{fmt::format("!{}", t.expr)}; }

void alpha_test(Generator& g) {
  const AlphaCompareConfig& ac = g.config.alphaCompare;
  if (ac.comp0 == 7 && ac.comp1 == 7) return;
  const Term a = compare_term(g, ac.comp0, ac.ref0), b = compare_term(g, ac.comp1, ac.ref1);
  Term r;
  switch (ac.op) {
    case 0:
      if ((a.constant() && !a.value) || (b.constant() && !b.value)) r = {"", false};
      else if (a.constant()) r = b;
      else if (b.constant()) r = a;
      else r = {fmt::format("({} && {})", a.expr, b.expr)};
      break;
    case 1:
      if ((a.constant() && a.value) || (b.constant() && b.value)) r = {"", true};
      else if (a.constant()) r = b;
      else if (b.constant()) r = a;
      else r = {fmt::format("({} || {})", a.expr, b.expr)};
      break;
    case 2:
    case 3: {
      const bool xnor = ac.op == 3;
      if (a.constant() && b.constant()) {
        r = {"", xnor ? a.value == b.value : a.value != b.value};
      } else if (a.constant() || b.constant()) {
        const Term& e = a.constant() ? b : a;
        const bool other = a.constant() ? a.value : b.value;
        // XOR with false and XNOR with true leave the other term as it is, and the opposite
        // constants invert it. For XOR with a constant true, other differs from xnor, so e is
        // negated.
        r = (other == xnor) ? e : negate(e);
      } else {
        r = Term{fmt::format(fmt::runtime(xnor ? "({} == {})" : "({} != {})"), a.expr, b.expr)};
      }
      break;
    }
    default: g.fail(fmt::format("invalid alpha compare op {}", ac.op)); return;
  }
  const Term discard = negate(r);
  if (discard.constant()) {
    // A test that can never pass discards every fragment; one that always passes emits nothing.
    if (discard.value) g.fragmentBody += "\n    // Alpha compare\n    discard;";
    return;
  }
  // Alpha is rounded to the same 0 to 255 steps as the reference values, so an equality test can
  // match.
  g.fragmentBody += "\n    // Alpha compare\n    let alphaCompare = u32(round(clamp(prev.a, 0.0, 1.0) * 255.0));";
  g.emit(g.fragmentBody, "\n    if ({}) {{ discard; }}", discard.expr);
}

}  // namespace

void generate_fragment(Generator& g) {
  const ShaderConfig& c = g.config;
  // At least one stage is always generated, because the last stage's outputs are read below, and
  // never more than 16.
  const uint32_t stages = c.numTevStages < 1 ? 1 : c.numTevStages > 16 ? 16 : c.numTevStages;

  // Register declarations go first in the head.
  std::string regs;
  // prev is always declared since the end of the shader uses it. A register not loaded from the
  // uniforms starts at zero, as WGSL defines for a var without an initialiser.
  fmt::format_to(std::back_inserter(regs), "{}",
                 (g.info.loadedTevRegs & 1u) ? "\n    var prev = ubuf.tevprev;" : "\n    var prev: vec4f;");
  for (uint32_t r = 1; r < 4; ++r) {
    // Bit r stands for tevreg r - 1, bit 0 being prev. Registers neither loaded nor written get no
    // declaration.
    if (g.info.loadedTevRegs & (1u << r)) {
      fmt::format_to(std::back_inserter(regs), "\n    var tevreg{0} = ubuf.tevreg{0};", r - 1);
    } else if (g.info.writtenTevRegs & (1u << r)) {
      fmt::format_to(std::back_inserter(regs), "\n    var tevreg{0}: vec4f;", r - 1);
    }
  }
  g.fragmentHead.insert(0, regs);

  indirect_stages(g);
  for (uint32_t s = 0; s < stages; ++s) stage_sample(g, s);

  Tev tev{g};
  // The stages must run in ascending order, because each one reads the clamp flags its
  // predecessors left.
  for (uint32_t s = 0; s < stages; ++s) tev.stage(s);
  const TevStageConfig& last = c.tevStages[stages - 1];
  const uint32_t cout = last.colorOut & 3u, aout = last.alphaOut & 3u;
  // The result is whatever the last stage wrote, which need not be prev, so colour and alpha are
  // each copied over from their own register.
  if (cout != 0) g.emit(g.fragmentBody, "\n    prev = vec4f({0}.rgb, prev.a);", reg_name(cout));
  if (aout != 0) g.emit(g.fragmentBody, "\n    prev.a = {0}.a;", reg_name(aout));

  fog(g);
  // The flags are looked up by the last stage's output registers and not by prev, because the copy
  // above does not update the flags. Only an unclamped half still needs the wrap.
  const bool cc = tev.colorClamped[cout], ac = tev.alphaClamped[aout];
  if (!cc && !ac) {
    g.fragmentBody += "\n    prev = tev_overflow_vec4f(prev);";
  } else if (!cc) {
    g.fragmentBody += "\n    prev = vec4f(tev_overflow_vec3f(prev.rgb), prev.a);";
  } else if (!ac) {
    g.fragmentBody += "\n    prev.a = tev_overflow_f32(prev.a);";
  }
  alpha_test(g);
  // Has to follow the alpha test, which must see the computed alpha and not the fixed 1.0.
  if (g.alphaMode == 1) g.fragmentBody += "\n    prev.a = 1.0;";
}

}  // namespace vesper::gfx::shader::detail
