// Smooth presentation as the frame pacer sees it: no interpolated frames yet.
#include "qstl/runtime/pacing_present.h"

namespace qstl::present {

bool can_present() { return false; }
bool present_frame(double /*alpha*/) { return false; }
void set_active(bool /*active*/) {}
void capture_tick() {}

}  // namespace qstl::present
