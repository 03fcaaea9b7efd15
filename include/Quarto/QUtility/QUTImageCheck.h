// File: Quarto/QUtility/QUTImageCheck.h
//
// The size check of a texture image taken from a file: whether the image
// and palette its header names lie within the bytes the file holds.
#pragma once

#include <cstdint>

// `size` bytes from the header on; false for a null header or fewer than
// the header's 32 bytes.
bool QUTImageFits(const void* header, std::uint32_t size);
