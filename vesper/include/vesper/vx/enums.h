// File: vesper/vx/enums.h
//
// The small enumerations the vertex side of the VX interface is spoken in:
// attribute ids, input types, component counts and types, colour channels
// and primitive kinds, with the lookups that size vertex data and pick a
// colour channel. Values are the console's.
#pragma once

#include <cstdint>

enum VXAttr : uint32_t {
  VX_VA_PNMTXIDX = 0,
  VX_VA_TEX0MTXIDX = 1,
  VX_VA_TEX1MTXIDX = 2,
  VX_VA_TEX2MTXIDX = 3,
  VX_VA_TEX3MTXIDX = 4,
  VX_VA_TEX4MTXIDX = 5,
  VX_VA_TEX5MTXIDX = 6,
  VX_VA_TEX6MTXIDX = 7,
  VX_VA_TEX7MTXIDX = 8,
  VX_VA_POS = 9,
  VX_VA_NRM = 10,
  VX_VA_CLR0 = 11,
  VX_VA_CLR1 = 12,
  VX_VA_TEX0 = 13,
  VX_VA_TEX1 = 14,
  VX_VA_TEX2 = 15,
  VX_VA_TEX3 = 16,
  VX_VA_TEX4 = 17,
  VX_VA_TEX5 = 18,
  VX_VA_TEX6 = 19,
  VX_VA_TEX7 = 20,
  VX_POS_MTX_ARRAY = 21,
  VX_NRM_MTX_ARRAY = 22,
  VX_TEX_MTX_ARRAY = 23,
  VX_LIGHT_ARRAY = 24,
  VX_VA_NBT = 25,
  VX_VA_MAX_ATTR = 26,
  VX_VA_NULL = 0xFF,
};

enum VXAttrType : uint32_t {
  VX_NONE = 0,
  VX_DIRECT = 1,
  VX_INDEX8 = 2,
  VX_INDEX16 = 3,
};

// One value serves every attribute kind.
enum VXCompCnt : uint32_t {
  VX_POS_XY = 0,
  VX_POS_XYZ = 1,
  VX_NRM_XYZ = 0,
  VX_NRM_NBT = 1,
  VX_NRM_NBT3 = 2,
  VX_CLR_RGB = 0,
  VX_CLR_RGBA = 1,
  VX_TEX_S = 0,
  VX_TEX_ST = 1,
};

// Integer and colour meanings share values.
enum VXCompType : uint32_t {
  VX_U8 = 0,
  VX_S8 = 1,
  VX_U16 = 2,
  VX_S16 = 3,
  VX_F32 = 4,
  VX_RGB565 = 0,
  VX_RGB8 = 1,
  VX_RGBX8 = 2,
  VX_RGBA4 = 3,
  VX_RGBA6 = 4,
  VX_RGBA8 = 5,
};

enum VXChannelID : uint32_t {
  VX_COLOR0 = 0,
  VX_COLOR1 = 1,
  VX_ALPHA0 = 2,
  VX_ALPHA1 = 3,
  VX_COLOR0A0 = 4,
  VX_COLOR1A1 = 5,
  VX_COLOR_ZERO = 6,
  VX_ALPHA_BUMP = 7,
  VX_ALPHA_BUMPN = 8,
  VX_COLOR_NULL = 0xFF,
};

// Draw kinds: the draw opcode with its low three bits (the vertex format)
// cleared.
enum VXPrimitive : uint32_t {
  VX_QUADS = 0x80,
  VX_TRIANGLES = 0x90,
  VX_TRIANGLESTRIP = 0x98,
  VX_TRIANGLEFAN = 0xA0,
  VX_LINES = 0xA8,
  VX_LINESTRIP = 0xB0,
  VX_POINTS = 0xB8,
};

namespace vesper::vx {

// Byte size of one component of the attribute (of the whole colour for
// VX_VA_CLR0 and VX_VA_CLR1). Fatal "comp_type_size: Unsupported component
// type {}" for a type the attribute cannot have.
uint8_t comp_type_size(VXAttr attr, VXCompType type);
// Number of components of the attribute for the count. Fatal
// "comp_cnt_count: Unsupported attr/cnt {} {}" for attributes above
// VX_VA_TEX7 and counts the attribute cannot have.
uint8_t comp_cnt_count(VXAttr attr, VXCompCnt count);
// 0 for the channels of colour 0, 1 for those of colour 1; fatal
// "unimplemented color channel {}" otherwise.
uint8_t color_channel_index(VXChannelID channel);

}  // namespace vesper::vx
