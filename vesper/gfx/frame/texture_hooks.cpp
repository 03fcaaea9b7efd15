// Texture-system call sites of the frame and device layers.
#include "gfx/frame/texture_hooks.h"

namespace vesper::gfx::texture_hooks {

void end_frame() {}
void invalidate_samplers() {}

}  // namespace vesper::gfx::texture_hooks
