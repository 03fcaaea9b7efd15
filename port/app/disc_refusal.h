// What the program says about a disc image it will not boot.
#pragma once

#include <string>
#include <string_view>

#include "qstl/verify/disc_check.h"

namespace qstl::app {

// The lines (each ending in a newline) that explain why the image at path,
// probed as probe, is not booted; empty when it is ready to boot. An image
// that cannot be read gives "qstl: could not open disc image '<path>'" and
// the reason on the next line; another game or another release of this one
// gives a single line naming what the image is.
std::string boot_refusal(std::string_view path, const qstl::disc::ProbeResult& probe);

// "qstl: could not open disc image '<path>'" and, when reason is not
// empty, "qstl: <reason>" on the next line.
std::string open_failure(std::string_view path, std::string_view reason);

}  // namespace qstl::app
