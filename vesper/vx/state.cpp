// The program-wide emulated VX state.
#include "vx/state.h"

#include "gfx/vx_state_init.h"

namespace vesper::vx {

VxState& state() {
  static VxState* s = [] {
    auto* fresh = new VxState;  // used until exit
    gfx::init_vx_state(*fresh);
    return fresh;
  }();
  return *s;
}

void reset_state() { gfx::init_vx_state(state()); }

}  // namespace vesper::vx
