// File: ui/rml/ui_pipeline.h
//
// The UI layer's pipeline family: the builder the renderer calls for a UI
// key (the recorder resolves keys to pipelines).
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

}  // namespace vesper::rmlui
