// File: vesper/vd/vd.h
//
// The display-list builder: writes console command bytes straight into a
// caller-owned display-list object, the one `current_dl` points at. The
// kit's material and shape code builds its lists this way and replays them
// with vesper::vx::call_display_list. None of these functions touches the
// VX register shadow.
//
// Every value is written big-endian at the list's cursor. A value that
// does not fit calls `overflowed` first: fatal ("VDWrite: display list
// overflowed") unless a callback is installed. Game thread only; the
// current list and the callback are program-wide and unlocked.
#pragma once

#include <cstdint>

#include "vesper/vx/enums.h"
#include "vesper/vx/vertex_format.h"

struct VDLObj {
  uint8_t* start;
  uint32_t length;  // capacity in bytes
  uint8_t* cursor;  // next byte to write
  uint8_t* end;     // just past the capacity
};

// The console's array-address forms; both are fatal on the host, where
// load_array_base takes a host pointer instead.
void VDSetArray(VXAttr attr, const void* base, uint8_t stride);
void VDSetArrayRaw(VXAttr attr, uint32_t base, uint8_t stride);

namespace vesper::vd {

using OverflowCallback = void (*)();

// The list the builder writes into; set and cleared by the kit, never by
// the builder.
extern VDLObj* current_dl;

void init_vdl_obj(VDLObj* list, void* memory, uint32_t length);
// Appends zero bytes (no-operation commands) up to the next multiple of 32
// of the written length, through the same bounded writer as every value (a
// full list overflows); returns the number of bytes added.
uint32_t pad_curr32();
// Nothing to flush on the host: the list is the memory. Returns the
// current list.
VDLObj* flush_curr_to_mem();

// Called before a value that does not fit: calls the installed callback
// and returns, or aborts when there is none. After the callback the write
// goes to the then current list; when that has no room either, the value
// is dropped rather than written past its end.
void overflowed();
void set_overflow_callback(OverflowCallback callback);
OverflowCallback get_overflow_callback();

void write_u8(uint8_t v);
void write_u16(uint16_t v);
void write_u32(uint32_t v);
void write_u64(uint64_t v);
void write_bp(uint32_t word);
void write_cp(uint8_t reg, uint32_t value);
void write_xf_reg(uint16_t address, uint32_t value);

void set_vtx_descv(const VXVtxDescList* list);
void set_vtx_attr_fmtv(uint32_t format, const VXVtxAttrFmtList* list);
// Same bytes as vesper::vx::set_array.
void load_array_base(VXAttr attr, const void* data, uint32_t size, uint8_t stride,
                     uint8_t host_order);
// The pointer's offset from the emulated main memory, as a u32.
void write_address(const void* pointer);
// XF 0x1040 + coord and 0x1050 + coord only; the matrix indices are left
// alone.
void set_tex_coord_gen(uint32_t coord, uint32_t func, uint32_t src, bool normalize,
                       uint32_t post_mtx);
void set_cull_mode(uint32_t mode);
void set_gen_mode(uint32_t tex_gens, uint32_t channels, uint32_t tev_stages);
void set_gen_mode2(uint32_t tex_gens, uint32_t channels, uint32_t tev_stages, uint32_t ind_stages,
                   uint32_t cull_mode);
void set_lp_size(uint8_t line_width, uint8_t point_size, uint32_t line_offset,
                 uint32_t point_offset, bool half_aspect);
void set_co_planar(bool enable);

}  // namespace vesper::vd
