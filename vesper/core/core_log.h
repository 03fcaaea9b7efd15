// The log modules of the runtime core, window, device and presentation
// layers, over the runtime log.
#pragma once

#include "vesper/log.h"

namespace vesper::core {

using LogModule = vesper::Module;

inline constexpr LogModule kLog{"vesper"};

}  // namespace vesper::core
