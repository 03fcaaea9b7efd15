// The log module of the disc drive and its file table.
#pragma once

#include "vesper/log.h"

namespace vesper::dvd::impl {

inline constexpr Module kLog{"vesper::dvd"};

}  // namespace vesper::dvd::impl
