// File: gfx/texture/copy_conversion.h
//
// Which frame-buffer copy formats have a conversion pipeline, so that a
// copy to them renders into a "Copy Conv Texture" in the copy format
// instead of a plain "Resolved Texture". No pipeline exists yet; tests and
// the pipelines to come add formats. Thread that executes the VX command
// stream.
#pragma once

#include <cstdint>

namespace vesper::gfx {

bool has_copy_conversion(uint32_t copy_format);
void add_copy_conversion(uint32_t copy_format);
void clear_copy_conversions();

}  // namespace vesper::gfx
