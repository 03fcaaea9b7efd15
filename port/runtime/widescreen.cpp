// The widescreen scale. The layout follows the console's 4:3 frame until
// the aspect-ratio settings and the HUD anchors take part.
#include "qstl/runtime/widescreen.h"

namespace qstl::widescreen {
namespace {

float g_scale = 1.0f;  // main thread only

}  // namespace

void update() { g_scale = 1.0f; }
float scale() { return g_scale; }

}  // namespace qstl::widescreen
