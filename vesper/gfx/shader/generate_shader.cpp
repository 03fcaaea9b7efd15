// Assembly of a VX WGSL module: the uniform block members, bindings,
// structs and entry points around the vertex and fragment pieces.
#include "gfx/shader/generate_shader.h"

#include <xxhash.h>

#include <cstring>

#include "gfx/shader/generator.h"
#include "vesper/log.h"

namespace vesper::gfx::shader {
namespace detail {

namespace {
// Builds a WGSL module in two phases: assemble fills the string pieces of a Generator, then
// module_text joins them in a fixed order. The uniform analysis comes first, because its usage
// masks decide which members, structs and texture bindings are written. check_shader_config runs
// the same assembly with errors kept instead of fatal and discards the text.
constexpr Module kLog{"vesper::gfx::vx"};
}  // namespace

// Keeps a reference to the config, so the config must outlive the generator. info stays unfilled
// until assemble runs.
Generator::Generator(const ShaderConfig& c, uint8_t alpha_mode, int32_t normal_location, bool check)
    : config(c), alphaMode(alpha_mode), normalLocation(normal_location), checking(check) {}

void Generator::fail(std::string message) {
  if (!checking) kLog.fatal("{}", message);
  // Reached in checking mode, where callers carry on after a failure; keeping the first message
  // stops later ones from replacing it.
  if (error.empty()) error = std::move(message);
}

// WGSL derives offsets from declaration order, so adding, moving or re-conditioning a member
// shifts all that follow, and whatever fills the buffer must agree.
void generate_uniform_members(Generator& g) {
  const UniformInfo& info = g.info;
  std::string& u = g.uniformMembers;
  u += "\n    render_viewport_size: vec2f,\n    logical_viewport_size: vec2f,";
  // These four scalars take 16 bytes, so the 16-byte aligned proj starts at offset 32 with them
  // and at 16 without, with no padding either way.
  if (info.expansion_mode() != 0) {
    u += "\n    line_width: f32,\n    line_aspect_y: f32,\n    line_tex_offset: f32,\n    line_texcoord_mask: u32,";
  }
  u += "\n    proj: mat4x4f,\n    postex_mtx: array<mat3x4f, 20>,\n    nrm_mtx: array<mat3x4f, 10>,";
  if (info.loadedTevRegs & 1u) u += "\n    tevprev: vec4f,";
  for (uint32_t r = 1; r < 4; ++r) {
    // Bit 0 is tevprev, so register names lag the bit by one: bit 1 declares tevreg0 and bit 3
    // tevreg2.
    if (info.loadedTevRegs & (1u << r)) g.emit(u, "\n    tevreg{}: vec4f,", r - 1);
  }
  if (info.lights()) {
    u += "\n    lights: array<Light, 8>,\n    lightState0: u32,\n    lightState1: u32,\n    lightState0a: u32,\n    lightState1a: u32,";
  }
  for (uint32_t c = 0; c < 2; ++c) {
    if (!(info.usedChannels & (1u << c))) continue;
    const ColorChannelConfig& color = g.config.colorChannels[c];
    // Alpha channels sit two entries after their colour channels: c = 1 pairs entries 1 and 3.
    // Ambient is declared only when lighting is on, material even when it is off.
    const ColorChannelConfig& alpha = g.config.colorChannels[c + 2];
    if (color.lightingEnabled && color.ambSrc == 0) g.emit(u, "\n    cc{0}_amb: vec4f,", c);
    if (color.matSrc == 0) g.emit(u, "\n    cc{0}_mat: vec4f,", c);
    if (alpha.lightingEnabled && alpha.ambSrc == 0) g.emit(u, "\n    cc{0}a_amb: vec4f,", c);
    if (alpha.matSrc == 0) g.emit(u, "\n    cc{0}a_mat: vec4f,", c);
  }
  for (uint32_t k = 0; k < 4; ++k) {
    if (info.usedKonstColors & (1u << k)) g.emit(u, "\n    kcolor{}: vec4f,", k);
  }
  if (info.usedPostMtx != 0) u += "\n    postmtx: array<mat3x4f, 20>,";
  if (info.fog()) u += "\n    fog: Fog,";
  u += "\n    texcoord_scale: array<vec4f, 8>,";
  if (info.usedIndMtx != 0) u += "\n    ind_mtx: array<mat2x4f, 3>,";
  for (uint32_t n = 0; n < 8; ++n) {
    if (info.usedTexMaps & (1u << n)) g.emit(u, "\n    tex{}_size_bias: vec4f,", n);
  }
}

}  // namespace detail

namespace {

using detail::Generator;

// The order matters: info must be filled before the pieces that test it, and both stages must have
// run before the epilogue reads hasNormalOutput.
void assemble(Generator& g) {
  // The generator's own analysis is unrounded: alignment does not change
  // the members, only the pushed size.
  if (g.checking) {
    analyse_uniform_shape(g.info, g.config, 1);
    if (g.info.uniformSize > kMaxUniformSize) {
      g.fail(fmt::format("Uniform size exceeds maximum: {} > {}", g.info.uniformSize, kMaxUniformSize));
    }
  } else {
    build_uniform_info(g.info, g.config, 1);
  }
  detail::generate_uniform_members(g);
  // Uses the same condition as the lights member, which names this type. Each vec3f is aligned to
  // 16 bytes, so one Light takes 80.
  if (g.info.lights()) {
    g.structs += "\nstruct Light {\n    pos: vec3f,\n    dir: vec3f,\n    color: vec4f,\n    cos_att: vec3f,\n    dist_att: vec3f,\n};";
  }
  if (g.info.fog()) {
    g.structs += "\nstruct Fog {\n    color: vec4f,\n    a: f32,\n    b: f32,\n    c: f32,\n    range_center: f32,\n    range_k: array<vec4f, 3>,\n};";
  }
  for (uint32_t n = 0; n < 8; ++n) {
    if (!(g.info.usedTexMaps & (1u << n))) continue;
    // Bindings follow the map number, not a running count: map 3 gets 6 and 7 even if lower maps
    // are unused.
    g.emit(g.bindings, "\n@group(2) @binding({1})\nvar tex{0}: texture_2d<f32>;\n@group(2) @binding({2})\nvar tex{0}_samp: sampler;", n,
           2 * n, 2 * n + 1);
  }
  detail::generate_vertex(g);
  detail::generate_fragment(g);

  // Tested before normalLocation, so dual-source output takes precedence and no normal target is
  // written.
  if (g.alphaMode == kAlphaDualSource) {
    g.outputStruct = "\nstruct FragmentOutput {\n    @location(0) @blend_src(0) color: vec4f,\n    @location(0) @blend_src(1) blend: vec4f,\n};";
    g.returnType = "FragmentOutput";
    g.epilogue = "\n    return FragmentOutput(vec4f(prev.rgb, 1.0), prev);";
  } else if (g.normalLocation >= 0) {
    // Braces are doubled here because this literal passes through fmt; the plain literals around
    // it use single ones.
    g.outputStruct = fmt::format("\nstruct FragmentOutput {{\n    @location(0) color: vec4f,\n    @location({}) normal: vec4f,\n}};",
                                 g.normalLocation);
    g.returnType = "FragmentOutput";
    g.epilogue = "\n    var out: FragmentOutput;\n    out.color = prev;";
    if (g.hasNormalOutput) {
      // WGSL's select takes the true value second. A normal (0, 0, 1) is stored as (0.5, 0.5, 1.0)
      // with alpha 1; one with squared length up to 1e-10 gives 0.5 grey with alpha 0, which
      // discards the normalize result.
      g.epilogue +=
          "\n    let nrm_len_sq = dot(in.mv_nrm, in.mv_nrm);"
          "\n    let unit_nrm = select(vec3f(0.0), normalize(in.mv_nrm), nrm_len_sq > 1e-10);"
          "\n    out.normal = vec4f(unit_nrm * 0.5 + 0.5, select(0.0, 1.0, nrm_len_sq > 1e-10));";
    } else {
      g.epilogue += "\n    out.normal = vec4f(0.5, 0.5, 0.5, 0.0);";
    }
    g.epilogue += "\n    return out;";
  } else {
    g.returnType = "@location(0) vec4f";
    g.epilogue = "\n    return prev;";
  }
}

std::string module_text(const Generator& g) {
  std::string out;
  out.reserve(24 * 1024);
  // The immediate address space needs Dawn's extension; dual-source output
  // its own. Enables come before every declaration.
  out += "enable chromium_experimental_immediate;\n";
  if (g.alphaMode == kAlphaDualSource) out += "enable dual_source_blending;\n";
  out += detail::function_library();
  out += g.structs;
  // 16 bytes of immediates: the draw's first vertex, its matrix index, the
  // fog-range table and the word index of the twelve array offsets in abuf.
  out += "\nstruct Immediate {\n    vtx_start: u32,\n    current_pnmtx: u32,\n    fog_range_base: u32,\n    array_base: u32,\n};"
         "\nvar<immediate> imm: Immediate;";
  out += "\nstruct Uniform {";
  out += g.uniformMembers;
  out += "\n};";
  out += "\n@group(0) @binding(0)\nvar<storage, read> vbuf: array<u32>;\n@group(0) @binding(1)\nvar<storage, read> abuf: array<u32>;"
         "\n@group(1) @binding(0)\nvar<uniform> ubuf: Uniform;";
  out += g.bindings;
  out += "\nstruct VertexOutput {\n    @builtin(position) pos: vec4f,";
  out += g.outputMembers;
  out += "\n};";
  out += "\n@vertex\nfn vs_main(@builtin(vertex_index) vidx: u32";
  // Follows a parameter directly, so a non-empty piece must bring its own leading comma.
  out += g.instanceParam;
  out += ") -> VertexOutput {\n    var out: VertexOutput;";
  out += g.vertexBody1;
  out += g.vertexBody2;
  out += "\n    return out;\n}";
  out += g.outputStruct;
  out += "\n@fragment\nfn fs_main(in: VertexOutput) -> ";
  out += g.returnType;
  out += " {";
  out += g.fragmentHead;
  out += g.fragmentBody;
  // The epilogue returns prev, so the fragment pieces before it must have declared it.
  out += g.epilogue;
  out += "\n}\n";
  return out;
}

}  // namespace

std::string generate_shader(const ShaderConfig& config, uint8_t alpha_mode, int32_t normal_location) {
  Generator g(config, alpha_mode, normal_location, false);
  assemble(g);
  return module_text(g);
}

std::string check_shader_config(const ShaderConfig& config) {
  // Two passes cover both special output branches: mode 0 with normals at location 1, then mode 2
  // without normals. The first error ends the check.
  for (uint8_t mode : {uint8_t{0}, uint8_t{2}}) {
    Generator g(config, mode, mode == 0 ? 1 : -1, true);
    assemble(g);
    if (!g.error.empty()) return g.error;
  }
  return {};
}

uint64_t shader_label_hash(const ShaderConfig& config, int32_t normal_location, uint8_t alpha_mode) {
  // Hashes the raw object bytes, so any padding counts too and must be set consistently for equal
  // configs to match.
  const uint64_t h1 = XXH3_64bits_withSeed(&config, sizeof config, 0);
  uint8_t loc[4];
  const uint32_t u = static_cast<uint32_t>(normal_location);
  // Shifting fixes the byte order on any host: 1 becomes 01 00 00 00, and -1 becomes four ff
  // bytes.
  for (int i = 0; i < 4; ++i) loc[i] = static_cast<uint8_t>(u >> (8 * i));
  const uint64_t h2 = XXH3_64bits_withSeed(loc, sizeof loc, h1);
  return XXH3_64bits_withSeed(&alpha_mode, 1, h2);
}

}  // namespace vesper::gfx::shader
