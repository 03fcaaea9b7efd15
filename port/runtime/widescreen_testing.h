// Test access to the widescreen state.
#pragma once

namespace qstl::widescreen::testing {

// Sets the scale directly, as update() would for some output size.
void set_scale(float scale);

}  // namespace qstl::widescreen::testing
