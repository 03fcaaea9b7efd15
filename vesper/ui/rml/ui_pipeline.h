// File: ui/rml/ui_pipeline.h
//
// The UI layer's pipeline family: the builder the renderer calls for a UI
// key and the request of a key's pipeline (blocking; never from a thread
// that holds the device lock, since the build takes it).
#pragma once

#include <cstdint>

#include "gfx/frame/frame_packet.h"
#include "vesper/ui/rml_render.h"

namespace vesper::rmlui {

// The render pipeline of a key; null for a key of another version or
// program, or when the device refuses it. The key carries its own target
// format, so the layout is not read.
WGPURenderPipeline build_pipeline(const uint8_t* key, const gfx::RenderTargetLayout& layout);
// Makes build_pipeline the renderer's UI pipeline builder.
void install_pipeline_builder();
// The pipeline id of a key, built when this returns.
uint64_t resolve_ui_pipeline(const PipelineConfig& config);

}  // namespace vesper::rmlui
