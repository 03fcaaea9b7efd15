// In-place conversion of the studio's FVB function-value files (the curves
// that drive cut-scene objects) from big-endian to host order. Block and
// paragraph headers stay big-endian; paragraph bodies are converted.
// Threads: any; no state is kept.
#pragma once

#include <cstdint>
#include <span>

#include "qstl/convert/result.h"

namespace qstl::byteswap {

// Converts the paragraph bodies of an FVB file and writes the mark "T2HC"
// at offset 8 (also when it has no blocks). Returns not_recognised unless
// it starts with "FVB", a zero byte and FE FF; already_converted when the
// mark is present; refused (buffer unchanged) when a block or paragraph
// lies outside the buffer. A paragraph type it does not convert adds the
// note "qstl: FVB paragraph type 0x%x is not converted for the host".
Result convert_function_values(std::span<uint8_t> file);

}  // namespace qstl::byteswap
