// File: vesper/vx/vertex_format.h
//
// What a vertex carries and how: the vertex descriptor, the attribute
// formats of the eight vertex formats, the attribute arrays, texture-
// coordinate generation and the line and point settings.
//
// The descriptor and the formats live in the register shadow and reach
// the stream with the next flush (at the latest the next primitive start);
// everything else is written at once. No call validates its arguments:
// values go into their register fields unchanged. Game thread only.
#pragma once

#include <cstdint>

#include "vesper/vx/enums.h"

// One entry of a descriptor list; the list ends with attribute VX_VA_NULL.
struct VXVtxDescList {
  VXAttr attr;
  VXAttrType type;
};

// One entry of an attribute-format list; ends with attribute VX_VA_NULL.
struct VXVtxAttrFmtList {
  VXAttr attr;
  VXCompCnt cnt;
  VXCompType type;
  uint8_t frac;
};

enum VXTexGenType : uint32_t {
  VX_TG_MTX3x4 = 0,
  VX_TG_MTX2x4 = 1,
  VX_TG_BUMP0 = 2,  // to VX_TG_BUMP7 = 9: emboss with light 0-7
  VX_TG_SRTG = 10,
};

enum VXTexGenSrc : uint32_t {
  VX_TG_POS = 0,
  VX_TG_NRM = 1,
  VX_TG_BINRM = 2,
  VX_TG_TANGENT = 3,
  VX_TG_TEX0 = 4,        // to VX_TG_TEX7 = 11
  VX_TG_TEXCOORD0 = 12,  // to VX_TG_TEXCOORD6 = 18
  VX_TG_COLOR0 = 19,
  VX_TG_COLOR1 = 20,
};

// Matrix ids of the identity texture matrix and post-matrix that init
// loads.
inline constexpr uint32_t VX_IDENTITY = 60;
inline constexpr uint32_t VX_PTIDENTITY = 125;

namespace vesper::vx {

void set_vtx_desc(VXAttr attr, VXAttrType type);
void set_vtx_descv(const VXVtxDescList* list);
// Position direct, nothing else.
void clear_vtx_desc();
void set_vtx_attr_fmt(uint32_t format, VXAttr attr, VXCompCnt cnt, VXCompType type, uint8_t frac);
void set_vtx_attr_fmtv(uint32_t format, const VXVtxAttrFmtList* list);
// host_order is 1 for arrays of host-order values (filled at run time),
// 0 for the console's big-endian data.
void set_array(VXAttr attr, const void* data, uint32_t size, uint8_t stride, uint8_t host_order);
void invalidate_vtx_cache();
void set_tex_coord_gen2(uint32_t coord, uint32_t func, uint32_t src, uint32_t mtx, bool normalize,
                        uint32_t post_mtx);
void set_num_tex_gens(uint32_t count);
void set_line_width(uint8_t width, uint32_t tex_offset);
void set_point_size(uint8_t size, uint32_t tex_offset);
void enable_tex_offsets(uint32_t coord, bool line, bool point);

// The three attribute-format words of one vertex format, changed in place
// for one attribute (shared with the display-list builder). Attributes
// without a field change nothing.
void apply_attr_fmt(uint32_t words[3], uint32_t attr, uint32_t cnt, uint32_t type, uint32_t frac);
// The texture-coordinate generation word (XF 0x1040 + n) for a function
// and source.
uint32_t tex_gen_word(uint32_t func, uint32_t src);

}  // namespace vesper::vx
