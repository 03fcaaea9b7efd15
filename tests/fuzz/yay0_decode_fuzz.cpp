// Fuzz target: a whole Yay0 stream from the user's disc image, decoded as
// lz_decode_fuzz.h describes.
#include <cstddef>
#include <cstdint>

#include "Quarto/QKernel/QKRDecomp.h"
#include "fuzz/lz_decode_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_support::fuzz_lz_decode(data, size, "Yay0", &QKRDecomp::decodeYay0);
}
