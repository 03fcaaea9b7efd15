// In-place conversion of the kit's "QPAC" particle containers from
// big-endian to host order.
// Threads: any; no state is kept.
#pragma once

#include <cstdint>
#include <span>

#include "qstl/convert/result.h"

namespace qstl::byteswap {

// Converts a particle container: header, resources and their blocks, and
// the heads of the texture blocks. The reversed version word "2-10" is the
// mark. Returns not_recognised for another magic or version,
// already_converted for a converted container, refused (buffer unchanged)
// when a resource, block or table lies outside the buffer.
Result convert_particles(std::span<uint8_t> container);

}  // namespace qstl::byteswap
