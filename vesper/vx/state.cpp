// The program-wide emulated VX state.
#include "vx/state.h"

#include "vx/command_ids.h"

namespace vesper::vx {

VxState& state() {
  static VxState* s = [] {
    auto* fresh = new VxState;  // used until exit
    fresh->bp_regs[BP_REG_MASK_ID] = kBpMaskAll;
    return fresh;
  }();
  return *s;
}

void reset_state() {
  VxState& s = state();
  s = VxState{};
  s.bp_regs[BP_REG_MASK_ID] = kBpMaskAll;
}

}  // namespace vesper::vx
