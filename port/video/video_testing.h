// Test access to the video module's state.
#pragma once

namespace qstl::video::testing {

// Forgets the initialisation and disconnects the settings, so a test can
// initialise the module again.
void reset();
// The sample count last handed to the graphics runtime (1 or 4).
int applied_samples();

}  // namespace qstl::video::testing
