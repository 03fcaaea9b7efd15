// The widescreen layout of the game's 2D screens.
#pragma once

namespace qstl::widescreen {

// Recomputes the widescreen scale from the window and the aspect settings.
void update();
// The horizontal widening of the 608x448 console frame, 1 to 3.6.
float scale();

}  // namespace qstl::widescreen
