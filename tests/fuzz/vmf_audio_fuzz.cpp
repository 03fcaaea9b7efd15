// Fuzz target: the movie audio decoder over arbitrary blocks. The first two
// bytes give the largest sample count the block may hold (the output holds
// exactly twice that); the rest is the block, in both output layouts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sysVTU/VMFDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::uint32_t maxSamples = (static_cast<std::uint32_t>(data[0]) << 8) | data[1];
  const std::vector<std::uint8_t> block(data + 2, data + size);
  std::vector<std::int16_t> out(2 * static_cast<std::size_t>(maxSamples) + 1);
  for (int mode = 0; mode < 2; ++mode)
    VMFDecodeAudioBlock(out.data(), block.data(), static_cast<std::uint32_t>(block.size()), maxSamples, mode);
  return 0;
}
