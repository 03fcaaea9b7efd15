// The frame-order probe's entry points. The probe itself joins the other
// test aids; until then it is never enabled.
#include "qstl/harness.h"

namespace qstl::harness {

void probe_init(long long late_sample_us) {}
bool probe_enabled() { return false; }
void probe_end() {}

}  // namespace qstl::harness
