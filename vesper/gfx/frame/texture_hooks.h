// Where the runtime calls into the texture system: its end-of-frame flush
// and the sampler rebuild after an anisotropy change. The texture system
// takes these call sites over; until it exists they have no work.
#pragma once

namespace vesper::gfx::texture_hooks {

void end_frame();
void invalidate_samplers();

}  // namespace vesper::gfx::texture_hooks
