// The VX pipeline key: defaults, filling from the decoded state with its
// normalisation, and the check of records read back from the cache.
#include "gfx/pipeline/vx_config.h"

#include <fmt/format.h>

#include <cstring>

#include "vesper/log.h"
#include "vesper/vx/enums.h"
#include "vx/enum_format.h"
#include "vx/state.h"

namespace vesper::vx {
namespace {

// Turns the decoded VX state into a byte-comparable pipeline key and judges keys that come from
// elsewhere. Filling starts from one shared default record and overwrites just the entries the
// draw uses, so leftover state in unused stages, channels or attributes cannot split one pipeline
// into several keys. The check walks the same record with the same defaults and the same offset
// arithmetic, so a change to how a field is filled or normalised needs a matching change there.
constexpr Module kLog{"vesper::vx"};


// An absent attribute carries 0xFF for count and component type and 1 for arrayLittleEndian. The
// check compares absent entries with this byte for byte.
constexpr VertexAttrDesc kDefaultAttr{0, 0xFF, 0xFF, 0, 0, 0, 1, 0};
// The 2 is attnFn; an unlit channel must hold exactly this value to pass the check.
constexpr ColorChannelConfig kDefaultChannel{0, 0, 0, 2, 0, {}};
constexpr TexGenConfig kDefaultTexGen{1, 21, 60, 125, 0, 0, {}};

TevStageConfig default_stage() {
  TevStageConfig t{};
  for (uint32_t& v : t.colorIn) v = 15;
  for (uint32_t& v : t.alphaIn) v = 7;
  t.colorClamp = 1;
  t.alphaClamp = 1;
  t.texCoord = t.texMap = t.channel = 0xFF;
  return t;
}

PipelineConfig make_default() {
  PipelineConfig c;
  // Clears the reserved bytes and every field not set below. Equality and hashing read the raw
  // bytes, so a stray value would make equal configurations differ.
  std::memset(&c, 0, sizeof c);
  for (VertexAttrDesc& a : c.shader.vertexAttrs) a = kDefaultAttr;
  for (auto& table : c.shader.swapTables) {
    for (uint32_t i = 0; i < 4; ++i) table[i] = i;
  }
  const TevStageConfig stage = default_stage();
  for (TevStageConfig& t : c.shader.tevStages) t = stage;
  for (ColorChannelConfig& ch : c.shader.colorChannels) ch = kDefaultChannel;
  for (TexGenConfig& g : c.shader.texGens) g = kDefaultTexGen;
  // Both comparisons are 7 with zero references and operator, the single form in which the check
  // accepts that pair.
  c.shader.alphaCompare = {7, 0, 0, 7, 0};
  c.version = kPipelineConfigVersion;
  c.reserved1 = 1;
  return c;
}

const PipelineConfig kDefault = make_default();

TevStageConfig stage_from_state(const TevStage& s) {
  // Zero initialisation matters for the reserved bytes, which are not assigned below and must be
  // zero in a valid key.
  TevStageConfig t{};
  for (int i = 0; i < 4; ++i) {
    t.colorIn[i] = s.color_in[i];
    t.alphaIn[i] = s.alpha_in[i];
  }
  t.colorOp = s.color_op;
  t.colorBias = s.color_bias;
  t.colorScale = s.color_scale;
  t.colorOut = s.color_out;
  t.colorClamp = s.color_clamp;
  t.alphaOp = s.alpha_op;
  t.alphaBias = s.alpha_bias;
  t.alphaScale = s.alpha_scale;
  t.alphaOut = s.alpha_out;
  t.alphaClamp = s.alpha_clamp;
  t.kcSel = s.kcolor_sel;
  t.kaSel = s.kalpha_sel;
  t.texCoord = s.tex_coord;
  t.texMap = s.tex_map;
  t.channel = s.channel;
  t.rasSwap = s.ras_swap;
  t.texSwap = s.tex_swap;
  t.indStage = s.ind_stage;
  t.indFormat = s.ind_format;
  t.indBias = s.ind_bias;
  t.indAlphaSel = s.ind_alpha;
  t.indMtx = s.ind_mtx;
  t.indWrapS = s.ind_wrap_s;
  t.indWrapT = s.ind_wrap_t;
  t.utcLod = s.ind_use_lod;
  t.addPrev = s.ind_add_prev;
  return t;
}

// Blend factors that read the frame buffer's alpha, on a frame buffer
// without alpha: destination alpha reads as one.
uint32_t without_dst_alpha(uint32_t factor) {
  // Factor 6 becomes 1 and its inverse 7 becomes 0. Factors 6 and 1 therefore give the same key
  // when there is no stored alpha.
  if (factor == 6) return 1;
  if (factor == 7) return 0;
  return factor;
}

bool zero_bytes(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

}  // namespace

bool PipelineConfig::operator==(const PipelineConfig& other) const {
  // Compares bits, in line with hashing the record's bytes: the float biases 0.0 and -0.0 count as
  // different, and a NaN equals an identical NaN.
  return std::memcmp(this, &other, sizeof *this) == 0;
}

PipelineConfig default_pipeline_config() { return kDefault; }

std::string attr_type_name(uint32_t type) {
  constexpr const char* kNames[] = {"VX_NONE", "VX_DIRECT", "VX_INDEX8", "VX_INDEX16"};
  if (type < 4) return kNames[type];
  return fmt::format("VXAttrType({})", type);
}

void populate_pipeline_config(PipelineConfig& config, uint32_t primitive, uint32_t vertex_format) {
  const VxState& s = state();
  // Discards whatever the caller's record held. Everything not written below keeps its default, so
  // this has to come first.
  config = kDefault;
  ShaderConfig& sc = config.shader;

  // Fog off leaves the projection bit and the range flag without effect.
  const uint32_t fog = s.fog.type & 15u;
  // The low three bits decide whether fog is on. Type 8 has only bit 3 set and is stored as 0,
  // while type 10 stays 10.
  sc.fogType = static_cast<uint8_t>((fog & 7u) == 0 ? 0 : fog);
  if (sc.fogType != 0 && s.fog.range_enabled) sc.flags |= 4;

  const auto& formats = s.vtx_fmts[vertex_format & 7u];
  // Running position in the vertex, in attribute order. It wraps at 256, and the check masks its
  // own sum the same way.
  uint8_t offset = 0;
  for (uint32_t attr = VX_VA_PNMTXIDX; attr <= VX_VA_TEX7; ++attr) {
    const uint32_t type = s.vtx_desc[attr];
    if (type == VX_NONE) continue;
    if (type > VX_INDEX16) {
      kLog.fatal("populate_pipeline_config: Invalid vertex type {}", attr_type_name(type));
    }
    const AttrFormat& f = formats[attr];
    VertexAttrDesc& d = sc.vertexAttrs[attr];
    d.type = static_cast<uint8_t>(type);
    d.count = comp_cnt_count(static_cast<VXAttr>(attr), static_cast<VXCompCnt>(f.count));
    d.compType = static_cast<uint8_t>(f.type);
    d.frac = f.frac;
    d.offset = offset;
    // The default entry has arrayLittleEndian at 1, so both array fields are reset here. The check
    // rejects a direct attribute where either is nonzero.
    d.arrayStride = 0;
    d.arrayLittleEndian = 0;
    d.nbt3 = attr == VX_VA_NRM && f.count == 2 ? 1 : 0;
    // An indexed attribute puts only its index in the stream, so the component size does not count
    // towards the offset. With three separate normal indices of 16 bits, the offset grows by 3 * 2
    // = 6.
    if (type == VX_INDEX8 || type == VX_INDEX16) {
      d.arrayStride = s.arrays[attr].stride;
      d.arrayLittleEndian = s.arrays[attr].host_order;
      const uint8_t size = type == VX_INDEX8 ? 1 : 2;
      offset = static_cast<uint8_t>(offset + (d.nbt3 ? 3 * size : size));
    } else {
      const uint8_t size = comp_type_size(static_cast<VXAttr>(attr), static_cast<VXCompType>(f.type));
      offset = static_cast<uint8_t>(offset + size * d.count);
    }
  }
  sc.vertexStride = offset;

  // Primitives other than lines, line strips and points use mode 0. The mode is ORed in to keep
  // the range fog bit: lines with range fog give 4 | 1 = 5.
  const uint32_t mode = primitive == VX_LINES ? 1 : primitive == VX_LINESTRIP ? 2 : primitive == VX_POINTS ? 3 : 0;
  sc.flags = static_cast<uint8_t>(sc.flags | mode);

  for (int t = 0; t < 4; ++t) {
    for (int c = 0; c < 4; ++c) sc.swapTables[t][c] = s.swap_tables[t][c];
  }

  // Clamped to 1-16, the range the check accepts and the array can hold; a state count of 0 yields
  // one stage.
  const uint32_t stages = s.num_tev_stages < 1 ? 1 : s.num_tev_stages > 16 ? 16 : s.num_tev_stages;
  for (uint32_t i = 0; i < stages; ++i) sc.tevStages[i] = stage_from_state(s.tev_stages[i]);
  sc.numTevStages = stages;

  const uint32_t ind = s.num_ind_stages > 4 ? 4 : s.num_ind_stages;
  for (uint32_t i = 0; i < ind; ++i) {
    const IndStage& is = s.ind_stages[i];
    sc.indStages[i] = {is.tex_coord, is.tex_map, is.scale_s, is.scale_t};
  }
  sc.numIndStages = ind;

  for (int c = 0; c < 4; ++c) {
    const ChannelCtrl& ctrl = s.channel_ctrl[c];
    ColorChannelConfig& ch = sc.colorChannels[c];
    ch.matSrc = ctrl.mat_src;
    // The material source is kept for unlit channels too. The other settings are copied only with
    // lighting on, so changing them on an unlit channel leaves the key unchanged.
    if (ctrl.lighting) {
      ch.ambSrc = ctrl.amb_src;
      ch.diffuseFn = ctrl.diff_fn;
      ch.attnFn = ctrl.atten_fn;
      ch.lightingEnabled = 1;
    }
  }

  // The record stores no generator count; entries past the limit simply keep their defaults.
  const uint32_t gens = s.num_tex_gens > 8 ? 8 : s.num_tex_gens;
  for (uint32_t i = 0; i < gens; ++i) {
    const TexGen& g = s.tex_gens[i];
    sc.texGens[i] = {g.kind, g.source, g.mtx_row, g.post_row, g.normalize, g.emboss_row, {}};
  }

  // With both functions 7, the references and operator are dropped: references 0 and 128 then
  // produce the same key. If just one function is 7, all five values are kept.
  if (!(s.alpha_func0 == 7 && s.alpha_func1 == 7)) {
    sc.alphaCompare = {s.alpha_func0, s.alpha_ref0, s.alpha_op, s.alpha_func1, s.alpha_ref1};
  }

  // Expanded lines and points are stored without culling, and the check refuses a key that
  // combines the two.
  config.cullMode = mode == 0 ? s.cull_mode : 0;
  // Selected from the normalised cull mode, not the raw state, so lines and points use pair 0
  // whatever culling is set.
  const int pair = config.cullMode == 1 ? 1 : 0;
  config.depthBias = s.depth_bias[pair][0];
  config.depthBiasSlope = s.depth_bias[pair][1];
  config.depthBiasClamp = s.depth_bias_clamp;

  if (s.pixel_format == 1) {
    config.srcFactor = s.blend_src;
    config.dstFactor = s.blend_dst;
    config.alphaUpdate = s.alpha_update ? 1 : 0;
    // A negative state value means off. With alpha writes disabled, even a set value of 128 is
    // stored as 0xFFFFFFFF, since the check allows no other value then.
    config.dstAlpha = config.alphaUpdate && s.dst_alpha >= 0 ? static_cast<uint32_t>(s.dst_alpha)
                                                             : 0xFFFFFFFFu;
  } else {
    config.srcFactor = without_dst_alpha(s.blend_src);
    config.dstFactor = without_dst_alpha(s.blend_dst);
    config.dstAlpha = 0xFFFFFFFFu;
    config.alphaUpdate = 0;
  }
  config.depthFunc = s.depth_func;
  config.blendMode = s.blend_mode;
  config.logicOp = s.logic_op;
  config.depthCompare = s.depth_test ? 1 : 0;
  config.depthUpdate = s.depth_update ? 1 : 0;
  config.colorUpdate = s.color_update ? 1 : 0;
  config.version = kPipelineConfigVersion;
  config.reserved1 = 1;
}

std::string check_pipeline_config(const PipelineConfig& c) {
  const ShaderConfig& sc = c.shader;
  // Tested first because the remaining fields have their meaning only under this version's layout.
  if (c.version != kPipelineConfigVersion) return fmt::format("version {}", c.version);
  if (c.reserved1 != 1 || sc.reserved2 != 0) return "reserved field";
  const uint32_t fog = sc.fogType;
  // Besides 0, the accepted functions are 2 and 4-7, each with or without bit 3. A bare 8 fails
  // because filling would have stored it as 0.
  if (fog > 15 || (fog != 0 && ((fog & 7) == 0 || (fog & 7) == 1 || (fog & 7) == 3))) {
    return fmt::format("fog type {}", fog);
  }
  if ((sc.flags & ~7u) != 0 || (fog == 0 && sc.range_fog())) return fmt::format("flags {}", sc.flags);

  uint32_t offset = 0;
  for (uint32_t attr = 0; attr < 26; ++attr) {
    const VertexAttrDesc& d = sc.vertexAttrs[attr];
    // Entries past the last texture coordinate are never filled, so they must be default even if
    // their type claims otherwise.
    if (d.type == 0 || attr > VX_VA_TEX7) {
      if (std::memcmp(&d, &kDefaultAttr, sizeof d) != 0) return fmt::format("attribute {}", attr);
      continue;
    }
    if (d.type > 3) return fmt::format("attribute {} type {}", attr, d.type);
    bool count_ok = false;
    // The key holds the resulting component count, not the setting behind it, so each of the three
    // settings is tried. Three-index normals must match through setting 2.
    for (uint32_t cnt = 0; cnt < 3; ++cnt) {
      const auto n = find_comp_cnt_count(attr, cnt);
      if (n && *n == d.count && (d.nbt3 == 0 || cnt == 2)) count_ok = true;
    }
    const auto size = find_comp_type_size(attr, d.compType);
    // The offset is recomputed from the preceding attributes, so a gap, overlap or reordering in
    // the stored layout is caught here.
    if (!count_ok || !size || d.offset != (offset & 0xFF) || d.nbt3 > 1 ||
        (d.nbt3 && (attr != VX_VA_NRM || d.count != 9)) || d.frac > 31 ||
        d.arrayLittleEndian > 1 || (d.type == 1 && (d.arrayStride != 0 || d.arrayLittleEndian != 0))) {
      return fmt::format("attribute {}", attr);
    }
    if (d.type == 1) {
      offset += *size * d.count;
    } else {
      offset += (d.type == 2 ? 1u : 2u) * (d.nbt3 ? 3u : 1u);
    }
  }
  if (sc.vertexStride != (offset & 0xFF)) return "vertex stride";
  if (sc.vertexAttrs[VX_VA_POS].type == 0) return "no position";

  for (const auto& table : sc.swapTables) {
    for (uint32_t v : table) {
      if (v > 3) return "swap table";
    }
  }

  if (sc.numTevStages < 1 || sc.numTevStages > 16) return "TEV stage count";
  const TevStageConfig def = default_stage();
  for (uint32_t i = 0; i < 16; ++i) {
    const TevStageConfig& t = sc.tevStages[i];
    // Stages beyond the count must equal the default exactly; otherwise two keys could describe
    // the same rendering.
    if (i >= sc.numTevStages) {
      if (std::memcmp(&t, &def, sizeof t) != 0) return fmt::format("TEV stage {}", i);
      continue;
    }
    bool ok = zero_bytes(t.reserved0, 3) && zero_bytes(t.reserved1, 3) && zero_bytes(t.reserved2, 2);
    for (int k = 0; k < 4; ++k) ok = ok && t.colorIn[k] < 16 && t.alphaIn[k] < 8;
    // Operations 0 and 1 may carry a bias and scale; operations 8-15 must have both at zero, and
    // 2-7 are refused.
    const auto op_ok = [](uint32_t op, uint32_t bias, uint32_t scale) {
      return (op <= 1 && bias <= 2 && scale <= 3) || (op >= 8 && op <= 15 && bias == 0 && scale == 0);
    };
    ok = ok && op_ok(t.colorOp, t.colorBias, t.colorScale) && op_ok(t.alphaOp, t.alphaBias, t.alphaScale);
    ok = ok && t.colorOut < 4 && t.alphaOut < 4 && t.colorClamp <= 1 && t.alphaClamp <= 1;
    ok = ok && (t.kcSel <= 7 || (t.kcSel >= 12 && t.kcSel <= 31)) && (t.kaSel <= 7 || (t.kaSel >= 16 && t.kaSel <= 31));
    ok = ok && (t.texCoord < 8 || t.texCoord == 0xFF) && (t.texMap < 8 || t.texMap == 0xFF);
    ok = ok && (t.channel <= 8 || t.channel == 0xFF) && t.rasSwap < 4 && t.texSwap < 4;
    ok = ok && t.indStage < 4 && t.indFormat < 4 && t.indBias < 8 && t.indAlphaSel < 4;
    ok = ok && (t.indMtx <= 3 || (t.indMtx >= 5 && t.indMtx <= 7) || (t.indMtx >= 9 && t.indMtx <= 11));
    ok = ok && t.indWrapS <= 6 && t.indWrapT <= 6 && t.utcLod <= 1 && t.addPrev <= 1;
    if (!ok) return fmt::format("TEV stage {}", i);
  }

  for (uint32_t i = 0; i < 4; ++i) {
    const ColorChannelConfig& ch = sc.colorChannels[i];
    if (ch.matSrc > 1 || !zero_bytes(ch.reserved, 3) || ch.lightingEnabled > 1) return fmt::format("channel {}", i);
    // Mirrors the filling step, which leaves these three fields at their defaults when lighting is
    // off.
    if (!ch.lightingEnabled) {
      if (ch.ambSrc != 0 || ch.diffuseFn != 0 || ch.attnFn != 2) return fmt::format("channel {}", i);
    } else if (ch.ambSrc > 1 || ch.diffuseFn > 2 || ch.attnFn > 2) {
      return fmt::format("channel {}", i);
    }
  }

  for (uint32_t i = 0; i < 8; ++i) {
    const TexGenConfig& g = sc.texGens[i];
    const bool src_ok = g.src <= 11 || g.src == 19 || g.src == 20 || g.src == 21;
    // Rows run from 64 to 121 in steps of three: 67 passes, 68 fails, and 124 is already out of
    // range.
    const bool post_ok = g.postMtx == 125 || (g.postMtx >= 64 && g.postMtx < 124 && (g.postMtx - 64) % 3 == 0);
    if (g.type > 10 || !src_ok || g.mtx > 63 || !post_ok || g.normalize > 1 || g.bumpSource > 7 ||
        !zero_bytes(g.reserved, 2)) {
      return fmt::format("texture generator {}", i);
    }
  }

  const auto& ac = sc.alphaCompare;
  // The last condition enforces the normalised form: a reference of 128 beside two 7s is refused.
  if (ac.comp0 > 7 || ac.comp1 > 7 || ac.op > 3 || ac.ref0 > 255 || ac.ref1 > 255 ||
      (ac.comp0 == 7 && ac.comp1 == 7 && (ac.ref0 | ac.op | ac.ref1) != 0)) {
    return "alpha compare";
  }

  if (sc.numIndStages > 4) return "indirect stage count";
  for (uint32_t i = 0; i < 4; ++i) {
    const auto& is = sc.indStages[i];
    if (i >= sc.numIndStages) {
      if ((is.texCoord | is.texMap | is.scaleS | is.scaleT) != 0) return fmt::format("indirect stage {}", i);
    } else if (is.texCoord > 7 || is.texMap > 7 || is.scaleS > 8 || is.scaleT > 8) {
      return fmt::format("indirect stage {}", i);
    }
  }

  if (c.depthFunc > 7 || c.cullMode > 3 || c.blendMode > 3 || c.srcFactor > 7 || c.dstFactor > 7 ||
      c.logicOp > 15 || (c.dstAlpha > 255 && c.dstAlpha != 0xFFFFFFFFu) || c.depthCompare > 1 ||
      c.depthUpdate > 1 || c.alphaUpdate > 1 || c.colorUpdate > 1) {
    return "fixed-function state";
  }
  // Applies to blend mode 2 alone. In other modes the logic operation is stored as it was set, so
  // any value up to 15 passes.
  if (c.blendMode == 2 && c.logicOp != 0 && c.logicOp != 3 && c.logicOp != 5) return "logic operation";
  if (sc.expansion_mode() != 0 && c.cullMode != 0) return "cull mode";
  if (!c.alphaUpdate && c.dstAlpha != 0xFFFFFFFFu) return "destination alpha";
  return {};
}

}  // namespace vesper::vx
