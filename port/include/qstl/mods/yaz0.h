// File: qstl/mods/yaz0.h
//
// The mods code's own Yaz0 decoder for archives read from the disc image
// and from mods: every count is checked against the input before use and a
// failure gives a short reason instead of reading outside the stream. Any
// thread; no shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qstl::mods {

// The largest decoded size accepted: 64 MiB.
inline constexpr uint32_t kYaz0MaxDecodedSize = 67108864;

// At least 4 bytes that begin with "Yaz0".
bool is_yaz0(const uint8_t* data, size_t size);

// Decodes the whole stream into `out`. On failure returns false, leaves
// `out` empty and sets `reason` (when given) to "not a Yaz0 stream",
// "decoded size over the limit", "stream ends early" or "back reference
// before the start". Input left once the output is full is ignored.
bool decode_yaz0(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                 std::string* reason = nullptr);

}  // namespace qstl::mods
