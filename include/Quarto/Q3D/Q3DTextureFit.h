// File: Quarto/Q3D/Q3DTextureFit.h
//
// Whether a texture image header addresses only bytes of its file: the
// model check reads every texture of a model file through it, and enemy
// kinds that swap a texture file of their own onto a shared model check
// that file with it. Any thread; no state.
#pragma once

#include <cstdint>

// Where a 32-byte texture image header, `at` bytes into a file of `size`
// bytes, puts its image and palette (offsets are signed and count from the
// header): inside when the whole image (at least the 32 bytes a load
// hashes) and, with a palette, all its entries (at least 32 bytes) lie in
// the file.
enum class Q3DTextureFit { kInside, kImageOutside, kPaletteOutside };
Q3DTextureFit q3dTextureFit(const std::uint8_t* header, std::int64_t at, std::uint64_t size);
