// Writers of the frame-buffer copy calls.
#include "vesper/vx/copy.h"

#include "vesper/vx/shadow.h"
#include "vx/command_ids.h"
#include "vx/fifo/fifo.h"

namespace vesper::vx {
namespace {

// Writes the copy commands into the FIFO. Source, destination and clear values are sent ahead as
// settings, and copy_tex then sends the address and the control word that starts the copy, so the
// settings must come first. The display-copy calls at the end do nothing.
void write_escape(EscapeCommand command) {
  fifo::write_u8(VX_CMD_VESPER);
  fifo::write_u16(command);
}

void write_bp(uint32_t word) {
  fifo::write_u8(kBpWriteOpcode);
  fifo::write_u32(word);
}

}  // namespace

void set_tex_copy_src(uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
  write_escape(VX_VESPER_SET_COPY_SRC);
  fifo::write_u32(left);
  fifo::write_u32(top);
  fifo::write_u32(width);
  fifo::write_u32(height);
}

void set_tex_copy_dst(uint16_t width, uint16_t height, uint32_t format, bool mipmap) {
  write_escape(VX_VESPER_SET_COPY_DST);
  fifo::write_u32(width);
  fifo::write_u32(height);
  fifo::write_u32(format);
  fifo::write_u8(mipmap ? 1 : 0);
}

void set_copy_clear(VXColor color, uint32_t depth) {
  // Alpha and red share one word and green and blue the next, the first of each pair in bits 8-15.
  write_bp(static_cast<uint32_t>(BP_REG_CLEAR_AR_ID) << 24 | color.a << 8 | color.r);
  write_bp(static_cast<uint32_t>(BP_REG_CLEAR_GB_ID) << 24 | color.g << 8 | color.b);
  write_bp(static_cast<uint32_t>(BP_REG_CLEAR_Z_ID) << 24 | (depth & 0xFFFFFF));
}

void copy_tex(void* dest, bool clear) {
  write_escape(VX_VESPER_SET_COPY_ADDR);
  fifo::write_u64(reinterpret_cast<uintptr_t>(dest));
  // The copy-control word (BP 0x52) lives in the register shadow: the
  // settings of the next copy.
  uint32_t& copy_ctrl = shadow().copy_ctrl;
  // Removes the old register number and bits 11 and 14, so an earlier copy's clear request does
  // not carry over. The other settings stay for the next copy.
  uint32_t ctrl = copy_ctrl & 0xFFFFFF & ~(1u << 11 | 1u << 14);
  ctrl |= (clear ? 1u : 0u) << 11;
  copy_ctrl = ctrl | static_cast<uint32_t>(BP_REG_COPY_EXECUTE_ID) << 24;
  write_bp(copy_ctrl);
  // The copy is published right after its execute word.
  fifo::publish_async();
}

void set_disp_copy_src(uint16_t, uint16_t, uint16_t, uint16_t) {}
void set_disp_copy_dst(uint16_t, uint16_t) {}
void set_copy_filter(uint8_t, const uint8_t[12][2], uint8_t, const uint8_t[7]) {}
void set_disp_copy_gamma(uint32_t) {}
void copy_disp(void*, bool) {}
uint32_t set_disp_copy_y_scale(float) { return 0; }

}  // namespace vesper::vx
