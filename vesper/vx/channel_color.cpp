// Channel colours and the fog range adjustment.
#include "vesper/vx/channel_color.h"

#include <cstring>

#include "vesper/vx/shadow.h"
#include "vx/command_write.h"

namespace vesper::vx {
namespace {

constexpr uint16_t kXfAmbient0 = 0x100A;
constexpr uint16_t kXfMaterial0 = 0x100C;
constexpr uint8_t kBpFogRange = 0xE8;
constexpr uint8_t kBpFogRangeAdj0 = 0xE9;

// Memory-order RGBA to the register's word, red in bits 24-31.
uint32_t register_word(uint32_t color) {
  uint8_t bytes[4];
  std::memcpy(bytes, &color, 4);
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

void write_color(uint32_t* shadow_colors, uint16_t first_address, int32_t channel, uint32_t color) {
  const uint32_t word = register_word(color);
  // The colour and alpha channels of one colour share its register, so the
  // whole colour is written for alpha channels too; 4 and 5 write it for
  // both. Only the parity picks the register, so the shadow stays in range.
  const int writes = channel == 4 || channel == 5 ? 2 : 1;
  const uint32_t index = static_cast<uint32_t>(channel) & 1;
  for (int i = 0; i < writes; ++i) {
    shadow_colors[index] = word;
    write_xf(static_cast<uint16_t>(first_address + index), word);
  }
}

}  // namespace

void set_chan_amb_color(int32_t channel, uint32_t color) {
  write_color(shadow().amb_color, kXfAmbient0, channel, color);
}

void set_chan_mat_color(int32_t channel, uint32_t color) {
  write_color(shadow().mat_color, kXfMaterial0, channel, color);
}

void set_fog_range_adj(bool enable, uint16_t center, const uint16_t table[10]) {
  if (enable && table != nullptr) {
    for (int k = 0; k < 5; ++k) {
      write_bp(static_cast<uint8_t>(kBpFogRangeAdj0 + k),
               (table[2 * k] & 0xFFFu) | (table[2 * k + 1] & 0xFFFu) << 12);
    }
  }
  write_bp(kBpFogRange, ((static_cast<uint32_t>(center) + 342) & 0x1FBFFu) | (enable ? 1u << 10 : 0u));
}

}  // namespace vesper::vx
