// The kit's current 3D draw pass.
#include "Quarto/Q3D/Q3DDrawPass.h"

std::uint32_t q3dDrawPass = 0;
