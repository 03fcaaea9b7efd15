// Console SDK shims.
#include "qstl/sdk/sdk.h"

#include <cmath>
#include <cstring>

#include "qstl/launcher.h"
#include "vesper/vx/channel_color.h"
#include "vesper/vx/shadow.h"

namespace qstl::sdk {
namespace {

// Answers the console SDK calls that the game makes. A small part does real work: the fog table,
// the channel colours that go through the register shadow, block clearing and the soft reset. The
// rest keeps a setting, returns a fixed value or does nothing. Settings and the graphics callback
// are plain globals without a lock, while the clear limit belongs to one thread and lasts for one
// block.
thread_local int32_t t_clear_limit = -1;
int32_t g_sound_mode = 1;
int32_t g_display_mode_flag = 0;
GraphicsCallback g_graphics_callback = nullptr;

// Lays the word out with its highest byte first whatever the host's byte order: 0x11223344 becomes
// the bytes 11 22 33 44, so index 3 is alpha.
uint32_t memory_order(uint32_t register_word) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(register_word >> 24), static_cast<uint8_t>(register_word >> 16),
                            static_cast<uint8_t>(register_word >> 8), static_cast<uint8_t>(register_word)};
  uint32_t color;
  std::memcpy(&color, bytes, 4);
  return color;
}

const char* advance(const char* text) {
  if (text == nullptr) return nullptr;
  // Moves one byte, and stays on the terminator so that a loop over the text cannot run past its
  // end.
  return *text == '\0' ? text : text + 1;
}

}  // namespace

void init_fog_adj_table(uint16_t table[10], uint16_t width, const float m[4][4]) {
  float c, d;
  // A nonzero corner element marks an orthographic projection. There d cancels out of e / c, so
  // the table depends on the width alone.
  if (m[3][3] != 0.0f || std::isnan(m[3][3])) {
    d = 1.0f / m[0][0];
    c = 1.73205f * d;
  } else {
    c = m[2][3] / (m[2][2] - 1.0f);
    d = c / m[0][0];
  }
  const float w = 2.0f / static_cast<float>(width);
  for (int i = 0; i < 10; ++i) {
    // Samples every 32 pixels, from 32 to 320. For an orthographic projection and width 640, the
    // last has r * w = 1, so the factor is sqrt(1 / 3 + 1) = 1.1547, stored as 295.
    const float r = 32.0f * static_cast<float>(i + 1);
    const float e = r * w * d;
    float f = e * e / (c * c) + 1.0f;
    f = static_cast<float>(std::sqrt(static_cast<double>(f)));
    const float scaled = f * 256.0f;
    // A NaN or huge factor from a degenerate projection: keep the cast defined.
    const int32_t value = std::isfinite(scaled) && scaled < 2147483647.0f && scaled > -2147483648.0f
                              ? static_cast<int32_t>(scaled)
                              : 0;
    // Entries are 12 bits wide, with 256 standing for 1.0.
    table[i] = static_cast<uint16_t>(value & 0xFFF);
  }
}

// The two colours arrive in different forms: current is a register word and color is already in
// memory order. With current 0x11223344 and incoming bytes AA BB CC DD, channel 0 gives AA BB CC
// 44, channel 2 gives 11 22 33 DD, and channel 4 or 5 takes all four new bytes.
uint32_t merge_channel_color(int32_t channel, uint32_t current, uint32_t color) {
  uint8_t now[4], incoming[4];
  const uint32_t current_memory = memory_order(current);
  std::memcpy(now, &current_memory, 4);
  std::memcpy(incoming, &color, 4);
  if (channel == 0 || channel == 1) {
    incoming[3] = now[3];  // keep the register's alpha
  } else if (channel == 2 || channel == 3) {
    std::memcpy(incoming, now, 3);  // keep red, green and blue
  }
  uint32_t merged;
  std::memcpy(&merged, incoming, 4);
  return merged;
}

void set_chan_mat_color(int32_t channel, uint32_t color) {
  // Odd channels use the second register. The write below always names 4 or 5, colour and alpha
  // together, because the merge has already filled in the part that must stay.
  const bool second = channel == 1 || channel == 3 || channel == 5;
  const uint32_t merged = merge_channel_color(channel, vesper::vx::shadow().mat_color[second ? 1 : 0], color);
  vesper::vx::set_chan_mat_color(second ? 5 : 4, merged);
}

void set_chan_amb_color(int32_t channel, uint32_t color) {
  const bool second = channel == 1 || channel == 3 || channel == 5;
  const uint32_t merged = merge_channel_color(channel, vesper::vx::shadow().amb_color[second ? 1 : 0], color);
  vesper::vx::set_chan_amb_color(second ? 5 : 4, merged);
}

// The source height must not be zero, or the ratio is not finite.
float get_y_scale(uint16_t source_height, uint16_t target_height) {
  return static_cast<float>(target_height) / static_cast<float>(source_height);
}

uint32_t get_scaled_lines(uint16_t height, float scale) {
  const float lines = static_cast<float>(height) * scale;
  // Drops the fraction, so 125.5 lines become 125. The range test also turns a NaN, negative or
  // huge product into 0, which keeps the cast defined.
  return lines > 0.0f && lines < 4294967295.0f ? static_cast<uint32_t>(lines) : 0;
}

void mtx44_copy(const float source[16], float target[16]) {
  // The same array may be passed twice, but partly overlapping ones may not, since memcpy does not
  // allow overlap.
  if (source != target) std::memcpy(target, source, 16 * sizeof(float));
}

void set_alloc_clear_limit(int32_t n) { t_clear_limit = n; }

void* clear_new_block(void* block, uint32_t size) {
  // The default of -1 becomes the largest unsigned value, which means no limit. A limit of 16 on a
  // block of 64 bytes clears just the first 16.
  const auto limit = static_cast<uint32_t>(t_clear_limit);
  // Reset before the block is looked at, so a null block uses up the limit as well and it cannot
  // leak into the next one.
  t_clear_limit = -1;
  if (limit < size) size = limit;
  if (block != nullptr && size != 0) std::memset(block, 0, size);
  return block;
}

void reset_system(int32_t reset, int32_t code, int32_t to_menu) {
  // A soft reset starts the program again, into the start menu or the game.
  qstl::launcher::soft_reset(to_menu != 0);
}

int32_t get_sound_mode() { return g_sound_mode; }
void set_sound_mode(int32_t mode) { g_sound_mode = mode; }
int32_t get_display_mode_flag() { return g_display_mode_flag; }
void set_display_mode_flag(int32_t flag) { g_display_mode_flag = flag; }

GraphicsCallback set_graphics_callback(GraphicsCallback callback) {
  GraphicsCallback previous = g_graphics_callback;
  g_graphics_callback = callback;
  return previous;
}

ErrorHandler set_error_handler(int32_t error, ErrorHandler handler) { return handler; }

uint32_t aux_memory_base() { return 0x4000; }
uint32_t get_reset_button() { return 0; }
uint32_t get_font_encode() { return 0; }
uint32_t load_rom_font(void* buffer) { return 0; }

// Reports no image and zero width for each character, yet still steps through the text, so callers
// that loop until the terminator finish.
const char* get_font_glyph(const char* text, void** image, int32_t* x, int32_t* y, int32_t* width) {
  if (image != nullptr) *image = nullptr;
  if (x != nullptr) *x = 0;
  if (y != nullptr) *y = 0;
  if (width != nullptr) *width = 0;
  return advance(text);
}

const char* get_font_width(const char* text, int32_t* width) {
  if (width != nullptr) *width = 0;
  return advance(text);
}

void read_gpu_counters(int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
  for (int32_t* out : {a, b, c, d}) {
    if (out != nullptr) *out = 0;
  }
}

void clear_region_record(void* record_16_bytes) {
  if (record_16_bytes != nullptr) std::memset(record_16_bytes, 0, 16);
}

uint32_t get_cpu_state() { return 0; }
void set_cpu_state(uint32_t) {}
uint32_t read_exception_word() { return 0; }

// The accessory link: no device is ever present.
int32_t link_reset(int32_t, uint8_t* status) {
  if (status != nullptr) *status = 0;
  return 1;
}
int32_t link_get_status(int32_t, uint8_t* status) { return link_reset(0, status); }
// Gives the same answer as link_reset() and leaves the data word unwritten.
int32_t link_read(int32_t, uint32_t*, uint8_t* status) { return link_reset(0, status); }
int32_t link_write(int32_t, uint32_t, uint8_t* status) { return link_reset(0, status); }

void nop_screen_mgr_init() {}
void nop_display_sync() {}
void nop_3d_draw_setting(int32_t, int32_t) {}
void nop_copy_setting() {}
void nop_render_mode_option() {}
void nop_cache_range(void*, uint32_t) {}
void nop_exception_setting(int32_t, int32_t, int32_t, int32_t) {}
void nop_clear_context(void*) {}
void nop_sync() {}

}  // namespace qstl::sdk
