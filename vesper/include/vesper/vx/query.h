// File: vesper/vx/query.h
//
// Read-backs of the vertex formats and the line and point sizes from the
// register shadow, the graphics processor's status, and the FIFO-object
// calls. The command FIFO belongs to the runtime: these calls keep only
// the CPU and GP FIFO objects the kit hands over (see shadow.h) and
// report the processor idle. Nothing here writes to the command stream.
// Game thread only; no lock.
#pragma once

#include <cstdint>

#include "vesper/vx/shadow.h"
#include "vesper/vx/vertex_format.h"

namespace vesper::vx {

// Always: no overflow or underflow, read idle, command not idle, no
// breakpoint.
void get_gp_status(bool* overflow, bool* underflow, bool* read_idle, bool* cmd_idle,
                   bool* breakpoint);
// No effect.
void init_fifo_base(VXFifoObj* fifo, void* base, uint32_t size);
void init_fifo_ptrs(VXFifoObj* fifo, void* read_ptr, void* write_ptr);
void save_cpu_fifo(VXFifoObj* fifo);
// Both pointers null.
void get_fifo_ptrs(VXFifoObj* fifo, void** read_ptr, void** write_ptr);

// The attribute's input type in the current descriptor; attributes
// without a field report VX_NONE.
void get_vtx_desc(VXAttr attr, VXAttrType* type);
// 23 entries: attributes 0-20, the normal with binormals, VX_VA_NULL.
void get_vtx_descv(VXVtxDescList* list);
// The attribute's fields in vertex format 0-7. The normal's fraction
// follows from its type; attributes without a field report count 1,
// type 0, fraction 0.
void get_vtx_attr_fmt(uint32_t format, VXAttr attr, VXCompCnt* cnt, VXCompType* type,
                      uint8_t* frac);
// 13 entries: attributes 9-20, then VX_VA_NULL.
void get_vtx_attr_fmtv(uint32_t format, VXVtxAttrFmtList* list);
void get_line_width(uint8_t* width, uint32_t* tex_offset);
void get_point_size(uint8_t* size, uint32_t* tex_offset);

}  // namespace vesper::vx
