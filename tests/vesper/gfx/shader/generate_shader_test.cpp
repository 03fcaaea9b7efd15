// The WGSL text of VX modules: TEV wrapping, the alpha test folded at
// generation time, bindings, outputs and labels, the generator's fatal
// table, and a seeded corpus that the checks accept and the generator
// turns into text without ending the process.
#include "gfx/shader/generate_shader.h"

#include <gtest/gtest.h>

#include <string>

#include "vesper/gfx/shader/config_corpus.h"
#include "vesper/gfx/shader/one_stage_config.h"
#include "vesper/log.h"

namespace vesper::gfx::shader {
namespace {

// Checks the generator by searching its WGSL output for exact fragments, so a change of spacing,
// naming or parentheses fails these tests just as a change of meaning does. Most tests take the
// one-stage config, alter the few fields that matter and generate text for an alpha mode and a
// normal location, where -1 asks for no normal output. The fatal table runs each bad config
// through both the checking path and the generator, and the corpus test does the opposite with
// configs the checks accept.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(GenerateShaderTest, ClampedConstantStageNeedsNoWrap) {
  vx::PipelineConfig c = test::one_stage_config();
  vx::TevStageConfig& t = c.shader.tevStages[0];
  // Inputs 12, 13 and 15 become the constants 1.0, 0.5 and 0.0, so the stage computes mix(1.0,
  // 0.0, 0.5) + 0.0 = 0.5. Nothing samples a texture, hence no group 2 bindings in the text.
  t.colorIn[0] = 12;
  t.colorIn[1] = 15;
  t.colorIn[2] = 13;
  t.colorIn[3] = 15;
  const std::string text = generate_shader(c.shader, 0, -1);
  EXPECT_TRUE(has(text, "let tevColorA0 = vec3f(vec3f(1.0));"));
  EXPECT_TRUE(has(text, "prev = vec4f(clamp(((mix(tevColorA0, tevColorB0, vec3f(vec3f(0.5))) + vec3f(0.0))), vec3f(0.0), vec3f(1.0)), prev.a);"));
  EXPECT_FALSE(has(text, "prev = tev_overflow"));
  EXPECT_FALSE(has(text, "@group(2)"));
  EXPECT_TRUE(has(text, "-> @location(0) vec4f"));
}

TEST(GenerateShaderTest, UnclampedRegistersWrapAsInputsButNotAsD) {
  vx::PipelineConfig c = test::one_stage_config();
  c.shader.numTevStages = 2;
  vx::TevStageConfig& s0 = c.shader.tevStages[0];
  // Output 2 lands in tevreg1, which the next stage reads back as input 4. Without the clamp its
  // value can leave the 0 to 1 range, which is why the read as c has to be wrapped.
  s0.colorOut = 2;
  s0.colorClamp = 0;
  vx::TevStageConfig& s1 = c.shader.tevStages[1];
  s1.colorIn[2] = 4;  // C1 as c
  s1.colorIn[3] = 4;  // C1 as d
  // The last stage writes tevreg2 instead of prev, so the generator must copy it into prev and, as
  // it is unclamped, wrap it there before output.
  s1.colorOut = 3;
  s1.colorClamp = 0;
  const std::string text = generate_shader(c.shader, 0, -1);
  EXPECT_TRUE(has(text, "mix(tevColorA1, tevColorB1, tev_overflow_vec3f(tevreg1.rgb)) + tevreg1.rgb"));
  EXPECT_TRUE(has(text, "prev = vec4f(tevreg2.rgb, prev.a);"));
  EXPECT_TRUE(has(text, "prev = vec4f(tev_overflow_vec3f(prev.rgb), prev.a);"));
  EXPECT_TRUE(has(text, "var tevreg2: vec4f;"));
}

// Every generator type that reads the binormal or the tangent, the
// coordinate-to-coordinate one included, has it loaded first.
TEST(GenerateShaderTest, BinormalAndTangentSourcesAreLoaded) {
  struct Case {
    uint32_t type, src;
    const char* name;
  } const cases[] = {{1, 2, "in_binrm"}, {1, 3, "in_tangent"}, {10, 2, "in_binrm"}, {10, 3, "in_tangent"}};
  for (const Case& k : cases) {
    vx::PipelineConfig c = test::one_stage_config();
    // Nine floats take 36 bytes from offset 12, which gives the stride of 48.
    c.shader.vertexAttrs[10] = {1, 9, 4, 12, 0, 0, 0, 0};  // normal, binormal, tangent
    c.shader.vertexStride = 48;
    // Input 8 together with a texCoord and texMap brings generator 0 into use, so its source is
    // loaded.
    c.shader.tevStages[0].colorIn[0] = 8;
    c.shader.tevStages[0].texCoord = 0;
    c.shader.tevStages[0].texMap = 0;
    c.shader.texGens[0] = {k.type, k.src, 60, 125, 0, 0, {}};
    const std::string text = generate_shader(c.shader, 0, -1);
    EXPECT_TRUE(has(text, fmt::format("var tc0 = vec4f({}, 1.0);", k.name))) << k.type << " " << k.src;
    EXPECT_TRUE(has(text, fmt::format("let {} = fetch_f32_3(", k.name))) << k.type << " " << k.src;
  }
}

TEST(GenerateShaderTest, AlphaCompareAlphaReadsColourInputs) {
  vx::PipelineConfig c = test::one_stage_config();
  // Alpha op 10 packs red and green of the colour inputs into one 16-bit number: red 1.0 and green
  // 1.0 give 255 + 255 * 256 = 65535.
  c.shader.tevStages[0].alphaOp = 10;
  const std::string text = generate_shader(c.shader, 0, -1);
  EXPECT_TRUE(has(text, "round(dot(tevColorA0.rg * 255.0, vec2(1.0, 256.0)))"));
}

TEST(GenerateShaderTest, AlphaTestFoldsConstants) {
  struct Case {
    vx::AlphaCompareConfig test;
    const char* want;
    bool declares;
  };
  // The fields are comparison, reference, combining op, comparison, reference. In the first row no
  // 8-bit alpha exceeds 255, so the combined test always fails and only a discard remains. In the
  // fourth, the comparison with 0 always passes and drops out. In the last, op 3 pairs a
  // comparison that never passes with "not 3", which leaves the negation of the latter.
  const Case cases[] = {
      {{4, 255, 0, 2, 7}, "\n    // Alpha compare\n    discard;", false},
      {{7, 0, 2, 7, 0}, "", false},
      {{1, 128, 1, 4, 200}, "if (!((alphaCompare < 128u) || (alphaCompare > 200u))) { discard; }", true},
      {{6, 0, 0, 2, 9}, "if (!(alphaCompare == 9u)) { discard; }", true},
      {{5, 3, 3, 0, 0}, "if (!!(alphaCompare != 3u)) { discard; }", true},
  };
  for (const Case& k : cases) {
    vx::PipelineConfig c = test::one_stage_config();
    c.shader.alphaCompare = k.test;
    const std::string text = generate_shader(c.shader, 0, -1);
    // An empty string would be found in any text, so a row without a fragment checks that no alpha
    // test was written at all.
    if (*k.want) {
      EXPECT_TRUE(has(text, k.want)) << k.want << "\n" << text.substr(text.find("fn fs_main"));
    } else {
      EXPECT_FALSE(has(text, "Alpha compare"));
    }
    // The quantised alpha is declared only when some comparison survives the folding.
    EXPECT_EQ(has(text, "let alphaCompare"), k.declares) << k.want;
  }
}

TEST(GenerateShaderTest, OutputsByAlphaModeAndNormalLocation) {
  vx::PipelineConfig c = test::one_stage_config();
  std::string text = generate_shader(c.shader, 2, 1);
  // rfind from position 0 is a starts-with test. WGSL wants enable directives ahead of all
  // declarations, so finding them somewhere in the text would not be enough.
  EXPECT_EQ(text.rfind("enable chromium_experimental_immediate;\nenable dual_source_blending;\n", 0), 0u);
  EXPECT_TRUE(has(text, "@location(0) @blend_src(1) blend: vec4f,"));
  EXPECT_FALSE(has(text, "normal: vec4f"));
  text = generate_shader(c.shader, 1, 1);
  EXPECT_TRUE(has(text, "@location(1) normal: vec4f,"));
  EXPECT_TRUE(has(text, "out.normal = vec4f(0.5, 0.5, 0.5, 0.0);"));  // no normal attribute
  EXPECT_TRUE(has(text, "\n    prev.a = 1.0;"));
  c.shader.vertexAttrs[10] = {1, 3, 4, 12, 0, 0, 0, 0};
  // Three floats at offset 12 extend the vertex to 24 bytes, and the normal now travels from the
  // vertex stage instead of being a constant.
  c.shader.vertexStride = 24;
  text = generate_shader(c.shader, 0, 1);
  EXPECT_TRUE(has(text, "@location(0) mv_nrm: vec3f,"));
  EXPECT_TRUE(has(text, "out.mv_nrm = mv_nrm;"));
  // The label hash takes the normal location before the alpha mode, the reverse of
  // generate_shader. These two lines vary one of them at a time.
  EXPECT_NE(shader_label_hash(c.shader, -1, 0), shader_label_hash(c.shader, 0, 0));
  EXPECT_NE(shader_label_hash(c.shader, 0, 0), shader_label_hash(c.shader, 0, 1));
}

TEST(GenerateShaderTest, AttributeFetches) {
  vx::PipelineConfig c = test::one_stage_config();
  // The layout is packed: position in bytes 0 to 3, normal in 4 to 9, a one-byte index at 10,
  // hence a stride of 11. Fetches therefore start at odd addresses for every other vertex.
  c.shader.vertexAttrs[9] = {1, 2, 3, 0, 0, 8, 0, 0};   // two s16
  c.shader.vertexAttrs[10] = {1, 3, 3, 4, 0, 14, 0, 0};  // three s16
  c.shader.vertexAttrs[13] = {2, 1, 2, 10, 4, 0, 1, 0};  // one u16 through an 8-bit index
  c.shader.vertexStride = 11;
  c.shader.texGens[0] = {1, 4, 60, 125, 0, 0, {}};
  c.shader.tevStages[0].colorIn[0] = 8;
  c.shader.tevStages[0].texCoord = 0;
  c.shader.tevStages[0].texMap = 0;
  // The expected offsets add the vertex start, vidx times the stride, the attribute offset and the
  // component offset. The normal's third component is at 4 + 4, and the indexed coordinate
  // multiplies its index by the array stride of 4.
  const std::string text = generate_shader(c.shader, 0, -1);
  EXPECT_TRUE(has(text, "let in_pos = vec3f(vec2f(fetch_s16_1(&vbuf, imm.vtx_start + vidx * 11u + 0u + 0u, 8u, false), "
                        "fetch_s16_1(&vbuf, imm.vtx_start + vidx * 11u + 0u + 2u, 8u, false)), 0.0);"));
  EXPECT_TRUE(has(text, "fetch_s16_1(&vbuf, imm.vtx_start + vidx * 11u + 4u + 4u, 14u, false))"));
  EXPECT_TRUE(has(text, "let in_tex0_uv = vec2f(fetch_u16_1(&abuf, load_word(&abuf, imm.array_base + 4u) + "
                        "raw_fetch_u8_1(&vbuf, imm.vtx_start + vidx * 11u + 10u) * 4u + 0u, 0u, true), 0.0);"));
  EXPECT_TRUE(has(text, "let in_pnmtxidx = imm.current_pnmtx;"));
  EXPECT_TRUE(has(text, "@group(2) @binding(0)\nvar tex0: texture_2d<f32>;\n@group(2) @binding(1)\nvar tex0_samp: sampler;"));
}

TEST(GenerateShaderTest, RangeFogReadsThroughTheGuard) {
  vx::PipelineConfig c = test::one_stage_config();
  // 12 is type 4 with the orthographic bit 8 set, and flag 4 turns on the range table, which is
  // indexed by the whole pixel column.
  c.shader.fogType = 12;
  c.shader.flags = 4;
  const std::string text = generate_shader(c.shader, 0, -1);
  EXPECT_TRUE(has(text, "// Orthographic fog\n    var fogBase = ubuf.fog.a * (1.0 - in.pos.z);"));
  EXPECT_TRUE(has(text, "fogBase *= bitcast<f32>(load_word(&abuf, imm.fog_range_base + u32(in.pos.x)));"));
  EXPECT_TRUE(has(text, "var fogZ = 1.0 - exp2(-8.0 * fogF);"));
}

TEST(GenerateShaderTest, IndirectStageWithBias) {
  vx::PipelineConfig c = test::one_stage_config();
  c.shader.texGens[0] = {1, 0, 60, 125, 0, 0, {}};
  c.shader.numIndStages = 1;
  // Stage 0 uses coordinate 0 and texture 1, with scale 0 for S (factor 1.0) and 2 for T (factor
  // 1/4).
  c.shader.indStages[0] = {0, 1, 0, 2};
  vx::TevStageConfig& t = c.shader.tevStages[0];
  t.colorIn[0] = 8;
  t.texCoord = 0;
  t.texMap = 0;
  t.indMtx = 1;
  // Bias is a bit mask over the three components: 3 sets the first two, which gives vec3f(1.0,
  // 1.0, 0.0).
  t.indBias = 3;
  std::string text = generate_shader(c.shader, 0, -1);
  EXPECT_TRUE(has(text, "var t_IndTexCoord0 = 255.0 * textureSampleBias(tex1, tex1_samp, tex0_uv * ubuf.texcoord_scale[0].xy * vec2f(1.0, (1.0 / 4.0)) / ubuf.tex1_size_bias.xy, ubuf.tex1_size_bias.z).abg;"));
  EXPECT_TRUE(has(text, "ind0_coord = ind0_coord + vec3f(1.0, 1.0, 0.0) * -128.0;"));
  EXPECT_TRUE(has(text, "var ind0_uv = t_TexCoord / ubuf.tex0_size_bias.xy;"));
  // Format 1 drops the low three bits by dividing by 8, and its bias is 1.0 where format 0 uses
  // -128.0.
  t.indFormat = 1;
  text = generate_shader(c.shader, 0, -1);
  EXPECT_TRUE(has(text, "var ind0_coord = floor(t_IndTexCoord0 / 8.0);"));
  EXPECT_TRUE(has(text, "* 1.0;"));
}

TEST(GenerateShaderTest, CorpusPassesTheChecksAndGenerates) {
  test::ConfigCorpus corpus(7);
  // Modes cycle every three keys and the normal location every two, so all six combinations recur.
  // Fewer than 300 refusals for 300 accepted keys means over half of the drafts passed.
  for (int i = 0; i < 300; ++i) {
    const vx::PipelineConfig c = corpus.next();
    const std::string text = generate_shader(c.shader, static_cast<uint8_t>(i % 3), i % 2 ? 1 : -1);
    ASSERT_TRUE(has(text, "fn fs_main")) << i;
  }
  // Most drafts are valid; the checks refuse only rare combinations.
  EXPECT_LT(corpus.rejected, 300u);
}

// The message is compared as an exact string by the checking path and as a regular expression by
// the death test, so it must not contain characters that a regex treats specially.
struct Fatal {
  const char* message;
  void (*apply)(vx::PipelineConfig&);
};

// Each row breaks one rule and also sets whatever brings the bad value into use. A bad kcSel, for
// instance, comes with colour input 14, which reads it.
const Fatal kFatal[] = {
    {"invalid color arg 16", [](vx::PipelineConfig& c) { c.shader.tevStages[0].colorIn[0] = 16; }},
    {"invalid alpha arg 9", [](vx::PipelineConfig& c) { c.shader.tevStages[0].alphaIn[1] = 9; }},
    {"invalid kcSel 9", [](vx::PipelineConfig& c) { c.shader.tevStages[0].colorIn[0] = 14; c.shader.tevStages[0].kcSel = 9; }},
    {"invalid kaSel 12", [](vx::PipelineConfig& c) { c.shader.tevStages[0].alphaIn[0] = 6; c.shader.tevStages[0].kaSel = 12; }},
    {"invalid tev scale 4", [](vx::PipelineConfig& c) { c.shader.tevStages[0].colorScale = 4; }},
    {"invalid tev bias 3", [](vx::PipelineConfig& c) { c.shader.tevStages[0].alphaBias = 3; }},
    {"unimplemented tev op 2", [](vx::PipelineConfig& c) { c.shader.tevStages[0].colorOp = 2; }},
    {"invalid fog type 3", [](vx::PipelineConfig& c) { c.shader.fogType = 3; }},
    {"invalid alpha comp 8", [](vx::PipelineConfig& c) { c.shader.alphaCompare.comp0 = 8; }},
    {"invalid alpha compare op 4", [](vx::PipelineConfig& c) { c.shader.alphaCompare = {1, 5, 4, 2, 6}; }},
    {"unmapped vtx attr VX_VA_POS", [](vx::PipelineConfig& c) { c.shader.vertexAttrs[9] = {0, 0xFF, 0xFF, 0, 0, 0, 1, 0}; }},
    {"fetch_attr: Unimplemented 7", [](vx::PipelineConfig& c) { c.shader.vertexAttrs[9].compType = 7; }},
    {"fetch_color_attr: Unimplemented 6", [](vx::PipelineConfig& c) { c.shader.vertexAttrs[11] = {1, 1, 6, 12, 0, 0, 0, 0}; }},
    {"unhandled tcg src 21", [](vx::PipelineConfig& c) {
       // No source is set here: 21 is what the default generator carries, and using that generator
       // is enough to trigger the message.
       c.shader.tevStages[0].colorIn[0] = 8;
       c.shader.tevStages[0].texCoord = 0;
       c.shader.tevStages[0].texMap = 0;
     }},
    {"attr_load_nbt_slice: VX_TG_BINRM/TANGENT requires VX_NRM_NBT or VX_NRM_NBT3", [](vx::PipelineConfig& c) {
       c.shader.tevStages[0].colorIn[0] = 8;
       c.shader.tevStages[0].texCoord = 0;
       c.shader.tevStages[0].texMap = 0;
       // Source 2 needs a nine-component normal, and the base config has no normal attribute.
       c.shader.texGens[0] = {1, 2, 60, 125, 0, 0, {}};
     }},
    {"unhandled indirect scale 9", [](vx::PipelineConfig& c) {
       c.shader.numIndStages = 1;
       c.shader.indStages[0] = {0, 0, 9, 0};
       c.shader.texGens[0] = {1, 0, 60, 125, 0, 0, {}};
       c.shader.tevStages[0].indMtx = 1;
     }},
    {"unhandled indirect wrap 7", [](vx::PipelineConfig& c) {
       c.shader.numIndStages = 1;
       c.shader.texGens[0] = {1, 0, 60, 125, 0, 0, {}};
       c.shader.tevStages[0].texCoord = 0;
       c.shader.tevStages[0].texMap = 0;
       // A wrap value alone, with indMtx left at its default, is enough to reach the wrap check.
       c.shader.tevStages[0].indWrapS = 7;
     }},
    {"invalid indTexAlphaSel 4 for stage 0", [](vx::PipelineConfig& c) {
       c.shader.numIndStages = 1;
       c.shader.texGens[0] = {1, 0, 60, 125, 0, 0, {}};
       // Channel 7 read through colour input 10 is what brings the alpha selector into use.
       c.shader.tevStages[0].channel = 7;
       c.shader.tevStages[0].colorIn[0] = 10;
       c.shader.tevStages[0].indAlphaSel = 4;
     }},
};

TEST(GenerateShaderDeathTest, FatalTable) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Fatal& f : kFatal) {
    vx::PipelineConfig c = test::one_stage_config();
    f.apply(c);
    // The checking path reports the same message without ending the process.
    EXPECT_EQ(check_shader_config(c.shader), f.message);
    // The brackets of the log prefix are escaped for the regex. The generator runs in the child
    // only, so the loop can go on after each fatal row.
    EXPECT_DEATH(
        {
          set_log_callback(nullptr);
          generate_shader(c.shader, 0, -1);
        },
        std::string("\\[vesper::gfx::vx\\] ") + f.message)
        << f.message;
  }
}

}  // namespace
}  // namespace vesper::gfx::shader
