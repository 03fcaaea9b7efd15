// In-place conversion of the kit's FONT resources (INF1, WID1, MAP1 and
// GLY1 blocks) and the program's resident fixed-cell font.
// Threads: any; the resident font copy is made once, by its first caller.
#pragma once

#include <cstdint>
#include <span>

#include "qstl/convert/result.h"

namespace qstl::byteswap {

// Converts a FONT resource of `font.size()` bytes in place. Its magic and
// kind are reversed together as the mark. Returns not_recognised unless it
// starts with "FONT", already_converted once reversed, refused (buffer
// unchanged) when a block lies outside the buffer.
Result convert_font(std::span<uint8_t> font);

// What the kit's resource font uses: null for null; the resident font for
// the address of its stored words; `font` once converted (or already
// converted); null when a FONT resource is refused; any other pointer as
// given.
const uint8_t* convert_font(uint8_t* font, uint64_t size);

// The resident font as the program carries it: host-order 32-bit words,
// each the byte-reversed group of four of the file image (16,736 bytes).
std::span<const uint32_t> resident_font_words();

// The host-order copy of the resident font, made and converted on first
// use and kept for the life of the process; every call returns the same.
std::span<const uint8_t> resident_font();

}  // namespace qstl::byteswap
