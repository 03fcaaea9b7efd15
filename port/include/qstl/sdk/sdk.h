// File: qstl/sdk/sdk.h
//
// Small console SDK functions the game and the kit call that have little or
// nothing to do on the PC: graphics values computed for the graphics layer,
// stored system settings, the ROM font, the accessory link and fixed
// answers. All run on the calling thread without locks.
#pragma once

#include <cstdint>

namespace qstl::sdk {

// Computing shims.
void init_fog_adj_table(uint16_t table[10], uint16_t width, const float projection[4][4]);
// Ids 0/1 take the new red, green and blue, 2/3 the new alpha, others the
// whole colour, merged with the register's current value; odd ids address
// colour channel 1.
void set_chan_mat_color(int32_t channel, uint32_t color);
void set_chan_amb_color(int32_t channel, uint32_t color);
// The merge on its own: `current` as the register holds it (red in the top
// byte), `color` and the result in memory order.
uint32_t merge_channel_color(int32_t channel, uint32_t current, uint32_t color);
float get_y_scale(uint16_t source_height, uint16_t target_height);
uint32_t get_scaled_lines(uint16_t height, float scale);
void mtx44_copy(const float source[16], float target[16]);
// The next new kit heap block has only its first n bytes zeroed (-1: all).
void set_alloc_clear_limit(int32_t n);
void* clear_new_block(void* block, uint32_t size);
void reset_system(int32_t reset, int32_t code, int32_t to_menu);

// Stored settings.
int32_t get_sound_mode();
void set_sound_mode(int32_t mode);
int32_t get_display_mode_flag();
void set_display_mode_flag(int32_t flag);
using GraphicsCallback = void (*)(int32_t);
GraphicsCallback set_graphics_callback(GraphicsCallback callback);
using ErrorHandler = void (*)(uint16_t, void*, uint32_t, uint32_t);
ErrorHandler set_error_handler(int32_t error, ErrorHandler handler);

// Fixed answers.
uint32_t aux_memory_base();
uint32_t get_reset_button();
uint32_t get_font_encode();
uint32_t load_rom_font(void* buffer);
const char* get_font_glyph(const char* text, void** image, int32_t* x, int32_t* y, int32_t* width);
const char* get_font_width(const char* text, int32_t* width);
void read_gpu_counters(int32_t* a, int32_t* b, int32_t* c, int32_t* d);
void clear_region_record(void* record_16_bytes);
uint32_t get_cpu_state();
void set_cpu_state(uint32_t state);
uint32_t read_exception_word();
int32_t link_reset(int32_t port, uint8_t* status);
int32_t link_get_status(int32_t port, uint8_t* status);
int32_t link_read(int32_t port, uint32_t* data, uint8_t* status);
int32_t link_write(int32_t port, uint32_t data, uint8_t* status);

// Empty shims.
void nop_screen_mgr_init();
void nop_display_sync();
void nop_3d_draw_setting(int32_t, int32_t);
void nop_copy_setting();
void nop_render_mode_option();
void nop_cache_range(void* address, uint32_t size);
void nop_exception_setting(int32_t, int32_t, int32_t, int32_t);
void nop_clear_context(void* context);
void nop_sync();

}  // namespace qstl::sdk
