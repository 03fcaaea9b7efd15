// Test access to the video module's state.
#pragma once

namespace qstl::video::testing {

// Forgets the initialisation and disconnects the settings, so a test can
// initialise the module again.
void reset();

}  // namespace qstl::video::testing
