// The vertex half of a VX module: attribute loads from the console's vertex
// stream and arrays, position and normal transforms, line and point quads,
// colour channel lighting and texture coordinate generation.
#include <string>

#include "gfx/shader/generator.h"
#include "vesper/vx/enums.h"
#include "vx/enum_format.h"

namespace vesper::gfx::shader::detail {
namespace {

const char* const kXyzw = "xyzw";

std::string attr_name(uint32_t attr) {
  if (attr == 0) return "in_pnmtxidx";
  if (attr <= 8) return fmt::format("in_texmtxidx{}", attr - 1);
  if (attr == 9) return "in_pos";
  if (attr == 10) return "in_nrm";
  if (attr <= 12) return fmt::format("in_clr{}", attr - 11);
  return fmt::format("in_tex{}_uv", attr - 13);
}

bool present(const Generator& g, uint32_t attr) { return g.config.vertexAttrs[attr].type != 0; }

std::string fetch_attr(Generator& g, const VertexAttrDesc& d, uint32_t count, const std::string& buf,
                       const std::string& addr, bool le) {
  const char* les = le ? "true" : "false";
  switch (d.compType) {
    case 0:
    case 1:
      return fmt::format("{}_{}(&{}, {}, {}, {})", d.compType == 0 ? "fetch_u8" : "fetch_s8", count, buf,
                         addr, d.frac, les);
    case 2:
    case 3: {
      const char* name = d.compType == 2 ? "fetch_u16" : "fetch_s16";
      const auto one = [&](uint32_t k) {
        return fmt::format("{}_1(&{}, {} + {}u, {}u, {})", name, buf, addr, 2 * k, d.frac, les);
      };
      if (count == 2) return fmt::format("vec2f({}, {})", one(0), one(1));
      if (count == 3) return fmt::format("vec3f({}, {}, {})", one(0), one(1), one(2));
      return fmt::format("{}_{}(&{}, {}, {}u, {})", name, count, buf, addr, d.frac, les);
    }
    case 4: return fmt::format("fetch_f32_{}(&{}, {}, {})", count, buf, addr, les);
    case 5: return fmt::format("unpack4x8unorm(load_u32_raw(&{}, {}))", buf, addr);
    default:
      g.fail(fmt::format("fetch_attr: Unimplemented {}", d.compType));
      return "0.0";
  }
}

std::string fetch_color_attr(Generator& g, uint32_t format, const std::string& buf, const std::string& addr,
                             bool le) {
  constexpr const char* kNames[] = {"fetch_rgb565", "fetch_rgb8",  "fetch_rgbx8",
                                    "fetch_rgba4",  "fetch_rgba6", "fetch_rgba8"};
  if (format >= 6) {
    g.fail(fmt::format("fetch_color_attr: Unimplemented {}", format));
    return "vec4f(0.0)";
  }
  return fmt::format("{}(&{}, {}, {})", kNames[format], buf, addr, le ? "true" : "false");
}

struct Address {
  std::string buf, expr;
  bool le = false;
};

// Where attribute `attr` of the vertex whose index `v` holds lives; `index_skip`
// moves the index read (separate normal indices), `extra` the element offset.
Address attr_address(Generator& g, uint32_t attr, const std::string& v, uint32_t index_skip, uint32_t extra) {
  const VertexAttrDesc& d = g.config.vertexAttrs[attr];
  const uint32_t stride = g.config.vertexStride;
  if (d.type == 1) {
    return {"vbuf", fmt::format("imm.vtx_start + {} * {}u + {}u", v, stride, d.offset + extra), false};
  }
  if (attr < 9 || attr > 20) {
    g.fail(fmt::format("attr_load: Unimplemented {}", vesper::vx::attr_name(attr)));
    return {"vbuf", "0u", false};
  }
  const std::string start = fmt::format("load_word(&abuf, imm.array_base + {}u)", attr - 9);
  const std::string index =
      d.type == 2 ? fmt::format("raw_fetch_u8_1(&vbuf, imm.vtx_start + {} * {}u + {}u)", v, stride, d.offset + index_skip)
                  : fmt::format("raw_fetch_u16_1(&vbuf, imm.vtx_start + {} * {}u + {}u, false)", v, stride,
                                d.offset + index_skip);
  return {"abuf", fmt::format("{} + {} * {}u + {}u", start, index, d.arrayStride, extra), d.arrayLittleEndian != 0};
}

std::string attr_load(Generator& g, uint32_t attr, const std::string& v) {
  if (attr > 20) {
    g.fail(fmt::format("unhandled vtx attr {}", vesper::vx::attr_name(attr)));
    return "0.0";
  }
  const VertexAttrDesc& d = g.config.vertexAttrs[attr];
  if (d.type == 0) {
    if (attr == 0) return "imm.current_pnmtx";
    if (attr == 10) return "vec3f(1.0, 0.0, 0.0)";
    if (attr == 11 || attr == 12) return "vec4f(0.0, 0.0, 0.0, 0.0)";
    g.fail(fmt::format("unmapped vtx attr {}", vesper::vx::attr_name(attr)));
    return attr == 9 ? "vec3f(0.0)" : "vec2f(0.0)";
  }
  const Address a = attr_address(g, attr, v, 0, 0);
  if (attr == 0) return fmt::format("(raw_fetch_u8_1(&{}, {}) / 3u)", a.buf, a.expr);
  if (attr <= 8) return fmt::format("raw_fetch_u8_1(&{}, {})", a.buf, a.expr);
  if (attr == 11 || attr == 12) return fetch_color_attr(g, d.compType, a.buf, a.expr, a.le);
  if (attr == 9) {
    const std::string f = fetch_attr(g, d, d.count == 2 ? 2 : 3, a.buf, a.expr, a.le);
    return d.count == 2 ? fmt::format("vec3f({}, 0.0)", f) : f;
  }
  if (attr == 10) return fetch_attr(g, d, 3, a.buf, a.expr, a.le);
  const std::string f = fetch_attr(g, d, d.count == 1 ? 1 : 2, a.buf, a.expr, a.le);
  return d.count == 1 ? fmt::format("vec2f({}, 0.0)", f) : f;
}

std::string attr_load_nbt_slice(Generator& g, uint32_t slice, const std::string& v) {
  const VertexAttrDesc& d = g.config.vertexAttrs[10];
  if (d.type == 0 || d.count != 9) {
    g.fail("attr_load_nbt_slice: VX_TG_BINRM/TANGENT requires VX_NRM_NBT or VX_NRM_NBT3");
    return "vec3f(0.0)";
  }
  const auto size = vesper::vx::find_comp_type_size(10, d.compType);
  if (!size) {
    g.fail(vesper::vx::comp_type_size_error(d.compType));
    return "vec3f(0.0)";
  }
  const uint32_t skip = d.nbt3 ? slice * (d.type == 3 ? 2u : 1u) : 0u;
  const Address a = attr_address(g, 10, v, skip, slice * 3 * *size);
  return fetch_attr(g, d, 3, a.buf, a.expr, a.le);
}

bool is_bump(uint32_t type) { return type >= 2 && type <= 9; }

void expansion_header(Generator& g, uint32_t mode) {
  const std::string pn_a = attr_load(g, 0, "vidx_a"), pn_b = attr_load(g, 0, "vidx_b");
  if (mode == 1 || mode == 2) {
    g.emit(g.vertexBody1,
           "\n    let use_b = vidx >= 2u;\n    let vidx_a = iidx * {}u;\n    let vidx_b = vidx_a + 1u;"
           "\n    let in_vidx = select(vidx_a, vidx_b, use_b);\n    let pos_a = {};\n    let pos_b = {};"
           "\n    let in_pos = select(pos_a, pos_b, use_b);\n    let pnmtxidx_a = {};\n    let pnmtxidx_b = {};"
           "\n    let in_pnmtxidx = select(pnmtxidx_a, pnmtxidx_b, use_b);"
           "\n    let mv_pos_a = vec4f(pos_a, 1.0) * ubuf.postex_mtx[pnmtxidx_a];"
           "\n    let mv_pos_b = vec4f(pos_b, 1.0) * ubuf.postex_mtx[pnmtxidx_b];"
           "\n    let mv_pos = select(mv_pos_a, mv_pos_b, use_b);",
           mode == 1 ? 2 : 1, attr_load(g, 9, "vidx_a"), attr_load(g, 9, "vidx_b"), pn_a, pn_b);
  } else {
    g.emit(g.vertexBody1,
           "\n    let in_vidx = iidx;\n    let in_pos = {};\n    let in_pnmtxidx = {};"
           "\n    let mv_pos = vec4f(in_pos, 1.0) * ubuf.postex_mtx[in_pnmtxidx];",
           attr_load(g, 9, "in_vidx"), attr_load(g, 0, "in_vidx"));
  }
}

void position(Generator& g, uint32_t mode) {
  if (mode == 0) {
    g.emit(g.vertexBody1,
           "\n    let mv_pos = vec4f({}, 1.0) * ubuf.postex_mtx[in_pnmtxidx];\n    out.pos = vec4f(mv_pos, 1.0) * ubuf.proj;",
           "in_pos");
    return;
  }
  g.vertexBody1 +=
      "\n    let viewport_scale = ubuf.render_viewport_size / max(ubuf.logical_viewport_size, vec2f(1.0));"
      "\n    let quad_width = ubuf.line_width * min(viewport_scale.x, viewport_scale.y);";
  if (mode == 3) {
    g.vertexBody1 +=
        "\n    let clip = vec4f(mv_pos, 1.0) * ubuf.proj;"
        "\n    let x_sign = select(-1.0, 1.0, (vidx & 1u) != 0u);"
        "\n    let y_sign = select(-1.0, 1.0, vidx >= 2u);"
        "\n    let offset_ndc = vec2f(x_sign, y_sign) * quad_width * 0.5 * 2.0 / ubuf.render_viewport_size;"
        "\n    out.pos = vec4f(clip.xy + offset_ndc * clip.w, clip.zw);";
    return;
  }
  g.vertexBody1 +=
      "\n    let clip_a = vec4f(mv_pos_a, 1.0) * ubuf.proj;"
      "\n    let clip_b = vec4f(mv_pos_b, 1.0) * ubuf.proj;"
      "\n    let ndc_a = clip_a.xy / clip_a.w;"
      "\n    let ndc_b = clip_b.xy / clip_b.w;"
      "\n    let delta_px = (ndc_b - ndc_a) * 0.5 * ubuf.render_viewport_size;"
      "\n    var dir_px = vec2f(1.0, 0.0);"
      "\n    if (dot(delta_px, delta_px) > 1e-10) { dir_px = normalize(delta_px); }"
      "\n    let perp_px = vec2f(-dir_px.y, dir_px.x);"
      "\n    let offset_px = perp_px * quad_width * 0.5 * select(-1.0, 1.0, (vidx & 1u) != 0u);"
      "\n    let offset_ndc = offset_px * 2.0 / ubuf.render_viewport_size;"
      "\n    let clip = select(clip_a, clip_b, use_b);"
      "\n    out.pos = vec4f(clip.xy + offset_ndc * clip.w, clip.zw);";
}

std::string channel_value(Generator& g, uint32_t c, bool alpha, bool ambient) {
  const ColorChannelConfig& ch = g.config.colorChannels[c + (alpha ? 2 : 0)];
  const uint32_t src = ambient ? ch.ambSrc : ch.matSrc;
  if (src == 0) return fmt::format("ubuf.cc{}{}_{}", c, alpha ? "a" : "", ambient ? "amb" : "mat");
  return present(g, 11 + c) ? attr_name(11 + c) : "vec4f(0.0, 0.0, 0.0, 0.0)";
}

void lighting(Generator& g, uint32_t c, bool alpha) {
  const ColorChannelConfig& ch = g.config.colorChannels[c + (alpha ? 2 : 0)];
  const std::string target = fmt::format("out.cc{}", c);
  const char* sfx = alpha ? ".a" : "";
  const std::string mat = channel_value(g, c, alpha, false);
  if (!ch.lightingEnabled) {
    g.emit(g.vertexBody2, "\n    {0}{2} = {1}{2};", target, mat, sfx);
    return;
  }
  g.emit(g.vertexBody2,
         "\n    {{\n        var lighting = {0};\n        for (var i = 0u; i < 8u; i++) {{"
         "\n            if ((ubuf.lightState{1}{2} & (1u << i)) == 0u) {{ continue; }}"
         "\n            let light = ubuf.lights[i];\n            var ldir = light.pos - mv_pos;"
         "\n            let dist2 = dot(ldir, ldir);\n            let dist = sqrt(dist2);"
         "\n            ldir = ldir / dist;\n            var attn: f32;",
         channel_value(g, c, alpha, true), c, alpha ? "a" : "");
  switch (ch.attnFn) {
    case 0:
      g.emit(g.vertexBody2,
             "\n            attn = select(0.0, max(0.0, dot(mv_nrm, light.dir)), dot(mv_nrm, ldir) >= 0.0);"
             "\n            let cos_attn = dot(light.cos_att, vec3f(1.0, attn, attn * attn));"
             "\n            let dist_attn = {};"
             "\n            attn = max(0.0, cos_attn / dist_attn);",
             ch.diffuseFn == 0 ? "max(0.0, dot(light.dist_att, vec3f(1.0, attn, attn * attn)))"
                               : "max(0.0, dot(normalize(light.dist_att), vec3f(1.0, attn, attn * attn)))");
      break;
    case 1:
      g.vertexBody2 +=
          "\n            let cosine = max(0.0, dot(ldir, light.dir));"
          "\n            let cos_attn = dot(light.cos_att, vec3f(1.0, cosine, cosine * cosine));"
          "\n            let dist_attn = dot(light.dist_att, vec3f(1.0, dist, dist2));"
          "\n            attn = max(0.0, cos_attn / dist_attn);";
      break;
    default: g.vertexBody2 += "\n            attn = 1.0;"; break;
  }
  constexpr const char* kDiffuse[] = {"1.0", "dot(ldir, mv_nrm)", "max(0.0, dot(ldir, mv_nrm))"};
  g.emit(g.vertexBody2,
         "\n            let diff = {0};\n            lighting += attn * diff * light.color;\n        }}"
         "\n        {1}{3} = ({2} * clamp(lighting, vec4f(0.0), vec4f(1.0))){3};\n    }}",
         kDiffuse[ch.diffuseFn > 2 ? 2 : ch.diffuseFn], target, mat, sfx);
}

void tex_coord(Generator& g, uint32_t n, uint32_t mode) {
  const TexGenConfig& gen = g.config.texGens[n];
  if (is_bump(gen.type)) {
    const uint32_t src = gen.bumpSource & 7u;
    if (src == n || is_bump(g.config.texGens[src].type)) {
      g.fail(fmt::format("unhandled bump source {} for coordinate {}", src, n));
    }
    g.emit(g.vertexBody2,
           "\n    let bump_ldir{0} = normalize(ubuf.lights[{1}].pos - mv_pos);"
           "\n    let bump_tan{0} = vec4f(in_tangent, 0.0) * ubuf.nrm_mtx[in_pnmtxidx];"
           "\n    let bump_bin{0} = vec4f(in_binrm, 0.0) * ubuf.nrm_mtx[in_pnmtxidx];"
           "\n    out.tex{0}_uv = tc{2}_proj.xy + vec2f(dot(bump_ldir{0}, bump_tan{0}), dot(bump_ldir{0}, bump_bin{0}));",
           n, gen.type - 2, src);
  } else {
    switch (gen.src) {
      case 0: g.emit(g.vertexBody2, "\n    var tc{} = vec4f({}, 1.0);", n, "in_pos"); break;
      case 1: g.emit(g.vertexBody2, "\n    var tc{} = vec4f({}, 1.0);", n, present(g, 10) ? "in_nrm" : "vec3f(1.0, 0.0, 0.0)"); break;
      case 2: g.emit(g.vertexBody2, "\n    var tc{} = vec4f({}, 1.0);", n, "in_binrm"); break;
      case 3: g.emit(g.vertexBody2, "\n    var tc{} = vec4f({}, 1.0);", n, "in_tangent"); break;
      case 19:
      case 20: {
        const uint32_t attr = 11 + gen.src - 19;
        g.emit(g.vertexBody2, "\n    var tc{} = {};", n, present(g, attr) ? attr_name(attr) : "vec4f(0.0, 0.0, 0.0, 0.0)");
        break;
      }
      default:
        if (gen.src >= 4 && gen.src <= 11) {
          const uint32_t attr = 13 + gen.src - 4;
          if (!present(g, attr)) g.fail(fmt::format("unmapped vtx attr {}", vesper::vx::attr_name(attr)));
          g.emit(g.vertexBody2, "\n    var tc{} = vec4f({}, 1.0, 1.0);", n, attr_name(attr));
        } else {
          g.fail(fmt::format("unhandled tcg src {}", gen.src));
          g.emit(g.vertexBody2, "\n    var tc{} = vec4f(0.0);", n);
        }
    }
    if (gen.type == 10) {
      g.emit(g.vertexBody2, "\n    var tc{0}_tmp = vec3f(tc{0}.xy, 1.0f);", n);
    } else if (g.info.fetchedAttrs & (1u << (n + 1))) {
      g.emit(g.vertexBody2, "\n    var tc{0}_tmp = tc{0} * ubuf.postex_mtx[in_texmtxidx{0} / 3u];", n);
    } else if (gen.mtx != 60) {
      if (gen.mtx / 3 >= 20) g.fail(fmt::format("unhandled texture matrix {}", gen.mtx));
      g.emit(g.vertexBody2, "\n    var tc{0}_tmp = tc{0} * ubuf.postex_mtx[{1}];", n, (gen.mtx / 3) % 20);
    } else {
      g.emit(g.vertexBody2, "\n    var tc{0}_tmp = tc{0}.xyz;", n);
    }
    if (gen.type == 1) g.emit(g.vertexBody2, "\n    tc{0}_tmp.z = 1.0f;", n);
    if (gen.normalize) g.emit(g.vertexBody2, "\n    tc{0}_tmp = normalize(tc{0}_tmp);", n);
    if (gen.postMtx == 125) {
      g.emit(g.vertexBody2, "\n    var tc{0}_proj = tc{0}_tmp;", n);
    } else {
      g.emit(g.vertexBody2, "\n    var tc{0}_proj = vec4f(tc{0}_tmp.xyz, 1.0) * ubuf.postmtx[{1}];", n,
             ((gen.postMtx - 64) / 3) % 20);
    }
    if (mode == 3) {
      g.emit(g.vertexBody2,
             "\n    if ((ubuf.line_texcoord_mask & {1}u) != 0u) {{"
             "\n        if ((vidx & 1u) != 0u) {{ tc{0}_proj.x += ubuf.line_tex_offset; }}"
             "\n        if (vidx >= 2u) {{ tc{0}_proj.y += ubuf.line_tex_offset; }}\n    }}",
             n, 1u << n);
    } else if (mode != 0) {
      g.emit(g.vertexBody2,
             "\n    if ((ubuf.line_texcoord_mask & {1}u) != 0u && (vidx & 1u) != 0u) {{ tc{0}_proj.y += ubuf.line_tex_offset; }}",
             n, 1u << n);
    }
  }
  if (gen.type == 0) {
    g.emit(g.vertexBody2, "\n    out.tex{0}_uvw = tc{0}_proj.xyz;", n);
    g.emit(g.fragmentHead, "\n    var tex{0}_uv = in.tex{0}_uvw.xy / in.tex{0}_uvw.z;", n);
  } else {
    if (!is_bump(gen.type)) g.emit(g.vertexBody2, "\n    out.tex{0}_uv = tc{0}_proj.xy;", n);
    g.emit(g.fragmentHead, "\n    var tex{0}_uv = in.tex{0}_uv.xy;", n);
  }
}

}  // namespace

void generate_vertex(Generator& g) {
  const ShaderConfig& c = g.config;
  const uint32_t mode = c.expansion_mode();

  // Output members.
  g.hasNormalOutput = g.normalLocation >= 0 && present(g, 10);
  if (g.hasNormalOutput) g.emit(g.outputMembers, "\n    @location({}) mv_nrm: vec3f,", g.nextLocation++);
  for (uint32_t ch = 0; ch < 2; ++ch) {
    if (g.info.usedChannels & (1u << ch)) g.emit(g.outputMembers, "\n    @location({}) cc{}: vec4f,", g.nextLocation++, ch);
  }
  for (uint32_t n = 0; n < 8; ++n) {
    if (!(g.info.usedTexCoords & (1u << n))) continue;
    if (c.texGens[n].type == 0) {
      g.emit(g.outputMembers, "\n    @location({}) tex{}_uvw: vec3f,", g.nextLocation++, n);
    } else {
      g.emit(g.outputMembers, "\n    @location({}) tex{}_uv: vec2f,", g.nextLocation++, n);
    }
  }

  // First piece.
  const std::string index = mode == 0 ? "vidx" : "in_vidx";
  if (mode != 0) {
    g.instanceParam = ",\n    @builtin(instance_index) iidx: u32";
    expansion_header(g, mode);
  } else if (!present(g, 0)) {
    g.vertexBody1 += "\n    let in_pnmtxidx = imm.current_pnmtx;";
  }
  for (uint32_t attr = 0; attr <= 20; ++attr) {
    if (!present(g, attr) || (mode != 0 && (attr == 0 || attr == 9))) continue;
    g.emit(g.vertexBody1, "\n    let {} = {};", attr_name(attr), attr_load(g, attr, index));
  }
  if (!present(g, 9)) g.fail(fmt::format("unmapped vtx attr {}", vesper::vx::attr_name(9)));
  bool need_binormal = false, need_tangent = false;
  for (uint32_t n = 0; n < 8; ++n) {
    if (!(g.info.usedTexCoords & (1u << n))) continue;
    const TexGenConfig& gen = c.texGens[n];
    if (is_bump(gen.type) || gen.src == 2) need_binormal = true;
    if (is_bump(gen.type) || gen.src == 3) need_tangent = true;
  }
  if (need_binormal) g.emit(g.vertexBody1, "\n    let {} = {};", "in_binrm", attr_load_nbt_slice(g, 1, index));
  if (need_tangent) g.emit(g.vertexBody1, "\n    let {} = {};", "in_tangent", attr_load_nbt_slice(g, 2, index));
  position(g, mode);
  g.emit(g.vertexBody1,
         "\n    let nrm_tmp = vec4f({}, 0.0) * ubuf.nrm_mtx[in_pnmtxidx];"
         "\n    let mv_nrm = select(nrm_tmp, normalize(nrm_tmp), dot(nrm_tmp, nrm_tmp) > 1e-10);",
         present(g, 10) ? "in_nrm" : "vec3f(1.0, 0.0, 0.0)");
  if (g.hasNormalOutput) g.vertexBody1 += "\n    out.mv_nrm = mv_nrm;";

  // Second piece: lighting, then coordinates (bump users after their sources).
  for (uint32_t ch = 0; ch < 2; ++ch) {
    if (!(g.info.usedChannels & (1u << ch))) continue;
    lighting(g, ch, false);
    lighting(g, ch, true);
    g.emit(g.fragmentHead, "\n    var rast{0} = in.cc{0};", ch);
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (uint32_t n = 0; n < 8; ++n) {
      if (!(g.info.usedTexCoords & (1u << n))) continue;
      if (is_bump(c.texGens[n].type) != (pass == 1)) continue;
      tex_coord(g, n, mode);
    }
  }
}

}  // namespace vesper::gfx::shader::detail
