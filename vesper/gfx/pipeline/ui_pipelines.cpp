// The UI pipeline family over the shared pipeline tables, and the binding
// of single pipelines.
#include "gfx/pipeline/ui_pipelines.h"

#include <cstring>

#include "gfx/pass/encode.h"
#include "gfx/pipeline/pipelines.h"
#include "vesper/log.h"

namespace vesper::gfx {
namespace {

// Connects UI keys to the shared pipeline tables. A key enters through the request call, which
// records it and then resolves it blocking; the wrapped builder turns its bytes into the main
// pipeline, and the returned id is what the bind call later looks up.
constexpr Module kLog{"vesper::gfx"};

}  // namespace

void set_ui_pipeline_builder(UiPipelineBuild build) {
  if (!build) {
    set_pipeline_builder(ShaderType::RmlUi, nullptr);
    return;
  }
  set_pipeline_builder(ShaderType::RmlUi, [build = std::move(build)](const uint8_t* key, size_t size,
                                                                      const RenderTargetLayout& layout, uint64_t) {
    CompiledPipeline out;
    uint32_t version = 0;
    // A rejected key returns an empty entry, so its id never binds.
    if (key == nullptr || size != kUiPipelineConfigSize) return out;
    // Copied out because a byte pointer promises no alignment for a 32-bit read.
    std::memcpy(&version, key, sizeof version);
    if (version != kUiPipelineConfigVersion) return out;
    out.main.reset(build(key, layout));
    return out;
  });
}

uint64_t request_ui_pipeline(const void* key, const RenderTargetLayout& layout) {
  record_pipeline_use(ShaderType::RmlUi, key, kUiPipelineConfigSize, 0, true);
  return resolve_pipeline(ShaderType::RmlUi, key, kUiPipelineConfigSize, layout, PipelinePriority::Blocking);
}

bool bind_single_pipeline(uint64_t id, WGPURenderPassEncoder pass) {
  // Holds its own references until return, so the pipeline stays alive while it is being set.
  CompiledPipeline pipelines;
  if (!try_get_pipeline(id, pipelines)) return false;
  if (pipelines.prepass) kLog.fatal("Prepass pipelines require individual binding");
  detail::set_pipeline_cached(pipelines.main.get(), pass);
  return true;
}

}  // namespace vesper::gfx
