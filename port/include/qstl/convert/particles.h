// In-place conversion of the kit's "QPAC" particle containers and the
// studio's FVB function-value files from big-endian to host order.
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

// Converts the paragraph bodies of an FVB file and writes the mark "T2HC"
// at offset 8 (also when it has no blocks). Returns not_recognised unless
// it starts with "FVB", a zero byte and FE FF; already_converted when the
// mark is present; refused (buffer unchanged) when a block or paragraph
// lies outside the buffer. A paragraph type it does not convert adds the
// note "qstl: FVB paragraph type 0x%x is not converted for the host".
Result convert_function_values(std::span<uint8_t> file);

}  // namespace qstl::byteswap
