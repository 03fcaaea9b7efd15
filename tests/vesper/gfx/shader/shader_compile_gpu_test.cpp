// The compile corpus: about 2,000 seeded VX keys plus hand-picked edge
// cases become WGSL modules on lavapipe, each created inside a validation
// error scope and asked for its compilation messages; none may carry an
// error. A failure prints the module's text around the first message.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "gfx/shader/generate_shader.h"
#include "gfx/shader/shader_module.h"
#include "vesper/gfx/shader/config_corpus.h"
#include "vesper/gfx/shader/one_stage_config.h"
#include "vesper/gpu/gpu_fixture.h"

namespace vesper::gfx::shader {
namespace {

// Compiles generated WGSL on a real device and fails on any error the compiler or the validation
// scope reports. compile() does the whole exchange on the render worker and returns the collected
// errors as text, which expect_compiles() requires to be empty, printing an excerpt of the module
// otherwise. A test with deliberately broken modules shows that errors do arrive this way, which
// gives the empty results of the edge cases and the corpus their meaning.
std::string_view view(WGPUStringView s) {
  if (s.data == nullptr) return {};
  // WGPU_STRLEN as the length marks a null-terminated string rather than a size.
  return s.length == WGPU_STRLEN ? std::string_view(s.data) : std::string_view(s.data, s.length);
}

// Blocks without a time limit. The callbacks below use WaitAnyOnly and so run inside this call,
// which means their results are in place when it returns. A nonzero timeout needs timed waits
// enabled on the instance.
void wait(WGPUFuture future) {
  WGPUFutureWaitInfo info{future, 0};
  wgpuInstanceWaitAny(gpu::instance(), 1, &info, UINT64_MAX);
}

// Errors of one module: the scope's validation error and the compiler's
// error messages; empty when it compiled.
// `text` null: the generated module of the config; else that text.
std::string compile(const vx::ShaderConfig& config, int32_t normal_location, uint8_t alpha_mode,
                    const char* text = nullptr) {
  std::string errors;
  // The lambda writes to a local string by reference, so this call has to finish its work before
  // it returns.
  gpu::run_on_render_worker([&] {
    WGPUDevice device = gpu::device();
    // The scope must open before the module is created and be popped once afterwards; a missing
    // pop would leave it on the device's stack and catch errors of later modules.
    wgpuDevicePushErrorScope(device, WGPUErrorFilter_Validation);
    WGPUShaderModule module;
    if (text != nullptr) {
      WGPUShaderSourceWGSL wgsl{};
      wgsl.chain.sType = WGPUSType_ShaderSourceWGSL;
      wgsl.code = {text, WGPU_STRLEN};
      WGPUShaderModuleDescriptor descriptor{};
      descriptor.nextInChain = &wgsl.chain;
      module = wgpuDeviceCreateShaderModule(device, &descriptor);
    } else {
      module = create_shader_module(config, normal_location, alpha_mode);
    }
    WGPUCompilationInfoCallbackInfo info{};
    info.mode = WGPUCallbackMode_WaitAnyOnly;
    // The callback is a plain C function pointer, so the lambda cannot capture and gets the error
    // string through userdata1.
    info.callback = [](WGPUCompilationInfoRequestStatus, const WGPUCompilationInfo* result, void* out, void*) {
      if (result == nullptr) return;
      for (size_t i = 0; i < result->messageCount; ++i) {
        const WGPUCompilationMessage& m = result->messages[i];
        // Warnings and notes are passed over; only errors fail a module.
        if (m.type != WGPUCompilationMessageType_Error) continue;
        *static_cast<std::string*>(out) += fmt::format("line {}:{}: {}\n", m.lineNum, m.linePos, view(m.message));
      }
    };
    info.userdata1 = &errors;
    wait(wgpuShaderModuleGetCompilationInfo(module, info));
    WGPUPopErrorScopeCallbackInfo pop{};
    pop.mode = WGPUCallbackMode_WaitAnyOnly;
    pop.callback = [](WGPUPopErrorScopeStatus, WGPUErrorType type, WGPUStringView message, void* out, void*) {
      if (type != WGPUErrorType_NoError) *static_cast<std::string*>(out) += fmt::format("{}\n", view(message));
    };
    pop.userdata1 = &errors;
    wait(wgpuDevicePopErrorScope(device, pop));
    wgpuShaderModuleRelease(module);
  });
  return errors;
}

std::string excerpt(const vx::ShaderConfig& config, int32_t normal_location, uint8_t alpha_mode) {
  // Builds the text again for the failure message, with the alpha mode before the normal location,
  // unlike compile(). The part ahead of "struct Uniform" is cut, so line numbers in the errors do
  // not count from the excerpt's first line.
  const std::string text = generate_shader(config, alpha_mode, normal_location);
  const size_t vs = text.find("struct Uniform");
  return vs == std::string::npos ? text : text.substr(vs);
}

class ShaderCompileTest : public test::GpuRuntime {
 protected:
  void expect_compiles(const vx::ShaderConfig& config, int32_t normal_location, uint8_t alpha_mode,
                       const std::string& what) {
    // Without dual-source blending on the device, that mode is compiled as kAlphaOne instead of
    // being skipped.
    if (alpha_mode == kAlphaDualSource && !gpu::capabilities().dual_source_blending) alpha_mode = kAlphaOne;
    const std::string errors = compile(config, normal_location, alpha_mode);
    // ASSERT leaves only this helper, so the calling loop carries on and one run can report
    // several failing configs.
    ASSERT_EQ(errors, "") << what << "\n" << excerpt(config, normal_location, alpha_mode);
  }
};

TEST_F(ShaderCompileTest, BrokenModulesAreReported) {
  const vx::PipelineConfig c = test::one_stage_config();
  // With a text given, the config is ignored. This one fails to parse, while the next is well
  // formed but has a type mismatch.
  EXPECT_NE(compile(c.shader, -1, 0, "fn broken( {"), "");
  std::string text = generate_shader(c.shader, 0, -1);
  // 16 is the length of the replaced declaration. If the generator renames it, find returns npos
  // and replace throws.
  text.replace(text.find("var prev: vec4f;"), 16, "var prev: vec4i;");
  EXPECT_NE(compile(c.shader, -1, 0, text.c_str()), "");
}

TEST_F(ShaderCompileTest, EdgeCases) {
  struct Case {
    const char* what;
    void (*apply)(vx::PipelineConfig&);
  };
  const Case cases[] = {
      {"minimal", [](vx::PipelineConfig&) {}},
      {"two-component position, points", [](vx::PipelineConfig& c) {
         // Two floats take 8 bytes, and 3 in the low bits of flags selects points.
         c.shader.vertexAttrs[9].count = 2;
         c.shader.vertexStride = 8;
         c.shader.flags = 3;
       }},
      {"lines with a matrix index", [](vx::PipelineConfig& c) {
         c.shader.vertexAttrs[0] = {1, 1, 0, 0, 0, 0, 0, 0};
         // The index byte comes first, so the position moves to offset 1 and the stride grows to
         // 13.
         c.shader.vertexAttrs[9].offset = 1;
         c.shader.vertexStride = 13;
         c.shader.flags = 1;
       }},
      {"line strip, textured", [](vx::PipelineConfig& c) {
         c.shader.flags = 2;
         c.shader.texGens[0] = {1, 0, 60, 125, 0, 0, {}};
         c.shader.tevStages[0].colorIn[0] = 8;
         c.shader.tevStages[0].texCoord = 0;
         c.shader.tevStages[0].texMap = 0;
       }},
      {"every fog type with range fog", [](vx::PipelineConfig& c) {
         c.shader.fogType = 15;
         c.shader.flags = 4;
       }},
      {"lit channels, all attenuation functions", [](vx::PipelineConfig& c) {
         // The normal fills bytes 12 to 23 and a four-byte colour 24 to 27, for a stride of 28.
         c.shader.vertexAttrs[10] = {1, 3, 4, 12, 0, 0, 0, 0};
         c.shader.vertexAttrs[11] = {1, 1, 5, 24, 0, 0, 0, 0};
         c.shader.vertexStride = 28;
         c.shader.colorChannels[0] = {1, 0, 2, 0, 1, {}};
         c.shader.colorChannels[1] = {0, 1, 1, 1, 1, {}};
         c.shader.colorChannels[2] = {0, 0, 0, 2, 1, {}};
         c.shader.colorChannels[3] = {1, 1, 0, 0, 1, {}};
         c.shader.tevStages[0].colorIn[0] = 10;
         c.shader.tevStages[0].channel = 4;
         c.shader.tevStages[0].alphaIn[0] = 5;
         c.shader.numTevStages = 2;
         c.shader.tevStages[1].colorIn[1] = 10;
         c.shader.tevStages[1].channel = 5;
       }},
      {"bump mapping with a separate-index normal", [](vx::PipelineConfig& c) {
         // Three 16-bit indices, one per vector, take 6 bytes after the position, hence a stride
         // of 18.
         c.shader.vertexAttrs[10] = {3, 9, 3, 12, 6, 14, 1, 1};
         c.shader.vertexStride = 18;
         c.shader.texGens[0] = {1, 0, 3, 70, 1, 0, {}};
         c.shader.texGens[1] = {4, 1, 60, 125, 0, 0, {}};
         c.shader.tevStages[0].colorIn[0] = 8;
         c.shader.tevStages[0].texCoord = 1;
         c.shader.tevStages[0].texMap = 3;
       }},
      {"bump source numbered above its user", [](vx::PipelineConfig& c) {
         c.shader.vertexAttrs[10] = {1, 9, 4, 12, 0, 0, 0, 0};
         c.shader.vertexStride = 48;
         // Generator 0 perturbs the coordinate of generator 3, so the shader cannot simply emit
         // generators in number order.
         c.shader.texGens[0] = {2, 0, 60, 125, 0, 3, {}};
         c.shader.texGens[3] = {0, 1, 60, 125, 0, 0, {}};
         c.shader.tevStages[0].colorIn[0] = 8;
         c.shader.tevStages[0].texCoord = 0;
         c.shader.tevStages[0].texMap = 0;
       }},
      {"indirect stages, dynamic matrices, bump alpha", [](vx::PipelineConfig& c) {
         c.shader.texGens[0] = {1, 0, 60, 125, 0, 0, {}};
         c.shader.texGens[1] = {0, 0, 30, 125, 0, 0, {}};
         c.shader.numIndStages = 2;
         c.shader.indStages[0] = {0, 1, 2, 3};
         c.shader.indStages[1] = {1, 2, 8, 0};
         c.shader.numTevStages = 3;
         vx::TevStageConfig* t = c.shader.tevStages;
         // Stage 0 starts from stage 1's untouched default settings before its own fields are set.
         t[0] = t[1];
         t[0].colorIn[0] = 8;
         t[0].texCoord = 0;
         t[0].texMap = 0;
         t[0].indStage = 0;
         t[0].indMtx = 6;
         t[0].indWrapS = 3;
         t[1].colorIn[0] = 11;
         t[1].channel = 8;
         t[1].indStage = 1;
         t[1].indAlphaSel = 2;
         t[1].indFormat = 2;
         t[1].indMtx = 2;
         t[1].indBias = 7;
         t[2].colorIn[1] = 8;
         t[2].texCoord = 1;
         t[2].texMap = 4;
         t[2].addPrev = 1;
         t[2].indStage = 0;
       }},
      {"compares and konst selectors", [](vx::PipelineConfig& c) {
         c.shader.numTevStages = 4;
         for (uint32_t s = 0; s < 4; ++s) {
           vx::TevStageConfig& t = c.shader.tevStages[s];
           // The four stages cover compare ops 8 to 15, even for colour and odd for alpha. Stage
           // 3, for example, gets 14 and 15, kcSel 15, kaSel 31 and output register 3.
           t.colorOp = 8 + 2 * s;
           t.alphaOp = 9 + 2 * s;
           t.colorIn[0] = 14;
           t.kcSel = 12 + s;
           t.alphaIn[2] = 6;
           t.kaSel = 28 + s;
           t.colorClamp = 0;
           t.colorOut = s;
         }
       }},
      {"alpha test expressions", [](vx::PipelineConfig& c) { c.shader.alphaCompare = {1, 128, 3, 4, 200}; }},
      {"texture matrices from the vertex", [](vx::PipelineConfig& c) {
         c.shader.vertexAttrs[1] = {1, 1, 0, 0, 0, 0, 0, 0};
         c.shader.vertexAttrs[9].offset = 1;
         // Attribute 19 is texture coordinate 6, which the generator reads as source 4 + 6 = 10.
         // Its one-byte index sits at 13, after the matrix index and the position.
         c.shader.vertexAttrs[19] = {2, 2, 3, 13, 8, 7, 0, 0};
         c.shader.vertexStride = 14;
         c.shader.texGens[0] = {0, 10, 30, 67, 1, 0, {}};
         c.shader.tevStages[0].colorIn[0] = 8;
         c.shader.tevStages[0].texCoord = 0;
         c.shader.tevStages[0].texMap = 7;
       }},
  };
  for (const Case& k : cases) {
    vx::PipelineConfig c = test::one_stage_config();
    k.apply(c);
    // The generator ends the process on a config it refuses, so a bad row is caught here first and
    // named.
    ASSERT_EQ(check_shader_config(c.shader), "") << k.what;
    // Each row yields six modules: three alpha modes, each with and without a normal output.
    for (uint8_t mode = 0; mode < 3; ++mode) {
      for (int32_t normal : {-1, 1}) expect_compiles(c.shader, normal, mode, k.what);
    }
  }
}

TEST_F(ShaderCompileTest, SeededCorpus) {
  test::ConfigCorpus corpus(20261219);
  for (uint32_t i = 0; i < 2000; ++i) {
    const vx::PipelineConfig c = corpus.next();
    // Both arguments follow i % 3, so here the normal output appears only with alpha mode 0; the
    // edge cases cover it with the other modes.
    expect_compiles(c.shader, i % 3 == 0 ? 1 : -1, static_cast<uint8_t>(i % 3), fmt::format("corpus entry {}", i));
  }
}

}  // namespace
}  // namespace vesper::gfx::shader
