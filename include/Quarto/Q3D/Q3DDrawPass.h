// File: Quarto/Q3D/Q3DDrawPass.h
//
// The kit's current 3D draw pass, read while packets are drawn: 3 for
// opaque buffers, 4 for translucent ones (0 before any draw). Game thread
// only.
#pragma once

#include <cstdint>

extern std::uint32_t q3dDrawPass;
