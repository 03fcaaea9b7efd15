// File: vesper/vx/shadow.h
//
// The VX interface's shadow of the console's graphics registers, its dirty
// groups and their flush, the default state and the draw-done points.
//
// Many registers pack fields that separate calls set, and some are derived
// from several others, so each setter changes its shadow word and either
// writes the whole word at once or marks a dirty group. The flush writes
// the dirty groups, in a fixed order, before every primitive, around
// display lists and at every draw-done point.
//
// Game thread only (the thread that called init); no lock. The FIFO
// processor never reads the shadow: it keeps its own decoded state.
#pragma once

#include <cstdint>

namespace vesper::vx {

// BP words hold their register address in bits 24-31; CP and XF words
// hold the value only.
struct ShadowState {
  uint32_t vcd_lo;  // CP 0x50
  uint32_t vcd_hi;  // CP 0x60
  uint32_t vat_a[8];
  uint32_t vat_b[8];
  uint32_t vat_c[8];
  uint32_t lp_size;    // BP 0x22
  uint32_t mtx_idx_a;  // CP 0x30, XF 0x1018
  uint32_t mtx_idx_b;  // CP 0x40, XF 0x1019
  uint32_t amb_color[2];  // RGBA, red in bits 24-31
  uint32_t mat_color[2];
  uint32_t su_ts0[8];  // BP 0x30 + 2n
  uint32_t su_ts1[8];  // BP 0x31 + 2n
  uint8_t tcs_manual;  // bit n: coordinate n's scale is set by hand
  uint32_t scissor_tl;
  uint32_t scissor_br;
  uint32_t tev_order[8];
  uint32_t ind_order;
  uint32_t ind_mask;
  uint32_t ind_scale0;
  uint32_t ind_scale1;
  uint32_t tev_color_env[16];
  uint32_t tev_alpha_env[16];
  uint32_t tev_ksel[8];
  uint32_t blend_mode;
  uint32_t dst_alpha;
  uint32_t z_mode;
  uint32_t pe_ctrl;
  uint32_t copy_ctrl;
  uint32_t gen_mode;       // BP 0x00
  uint32_t tex_image0[8];  // width - 1 in bits 0-9, height - 1 in bits 10-19
  uint32_t tex_mode0[8];   // wrap S bits 0-1, wrap T bits 2-3 (1 = repeat)
  uint32_t tev_tex_map[16];  // 0-7, 0xFF none; bit 8 = stage's texture off
  uint32_t nrm_type;
  uint8_t has_nrms;
  uint8_t has_bi_nrms;
  uint32_t proj_type;
  float proj_mtx[6];
  float viewport[6];
  uint8_t dirty_vat;  // bit f: format f's three words await writing
  uint32_t dirty;     // DirtyGroup bits
};

// Flushed in the order of their values.
enum DirtyGroup : uint32_t {
  kDirtyTexCoordScale = 0x01,
  kDirtyIndMask = 0x02,
  kDirtyGenMode = 0x04,
  kDirtyVtxDesc = 0x08,
  kDirtyVtxAttrFmt = 0x10,
};

ShadowState& shadow();
// The copy kept while a display list is recorded.
ShadowState& saved_shadow();

// What init returns and records as the CPU and GP FIFO object. The memory
// given to init is recorded, never used: the runtime owns the real FIFO.
struct VXFifoObj {
  void* base;
  uint32_t size;
};

// Establishes the default state: clears the shadow, writes the start-up
// registers and runs the default setters. The FIFO must exist (the
// runtime creates it first).
VXFifoObj* init(void* fifo_memory, uint32_t size);
// The FIFO objects last recorded; opaque, never dereferenced here.
void set_cpu_fifo(VXFifoObj* fifo);
void set_gp_fifo(VXFifoObj* fifo);
VXFifoObj* get_cpu_fifo();
VXFifoObj* get_gp_fifo();

// Writes the dirty groups and clears `dirty`. Callers check `dirty` first.
void flush_dirty();
// flush_dirty when anything is dirty; publishes nothing.
void flush();
// flush, then the synchronous FIFO publish.
void flush_and_publish();
// flush, the draw-done token (BP 0x45 = 2), then a publish that returns
// once the processor has decoded the token.
void draw_done();
// The same token without waiting.
void set_draw_done();
using DrawDoneCallback = void (*)();
// Returns the previous callback; the processor thread calls it when it
// decodes the token.
DrawDoneCallback set_draw_done_callback(DrawDoneCallback callback);
void pix_mode_sync();
void tex_mode_sync();

// Writes, at once, the matrix-index register that holds matrix-index
// attribute 0-8 (CP then XF).
void write_mtx_idx(uint32_t attr);
// Recomputes the scale words of coordinate c from texture map m and
// writes them.
void update_tex_coord_scale(uint32_t map, uint32_t coord);

}  // namespace vesper::vx
