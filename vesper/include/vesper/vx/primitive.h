// File: vesper/vx/primitive.h
//
// Primitives in the console's immediate style: VXBegin opens a primitive,
// the vertex writers append each vertex's attributes in the order and
// formats the descriptor and vertex format define, VXEnd closes it. Also
// the raw command writers the kit builds register loads with, debug
// annotations and the extension commands.
//
// Every writer appends big-endian bytes through the FIFO's append rule
// (into the display list while one is recorded, where values that do not
// fit are dropped silently) and checks nothing. Game thread only.
#pragma once

#include <cstdint>

// A vertex count that asks the interface to measure the vertex data.
inline constexpr uint16_t VX_AUTO = 0xFFFF;

// Flushes the dirty shadow, then opens a primitive of the kind (a
// VXPrimitive) in vertex format 0-7. VX_AUTO inside a display-list
// recording is fatal ("VXBegin: VX_AUTO not supported in display lists").
void VXBegin(uint8_t primitive, uint8_t format, uint16_t count);
// An indexed triangle list: count vertices follow, indices (host order)
// refer to them in writing order. Fatal on a zero vertex count, null
// indices, a zero index count, a count that is not whole triangles or
// index data of 2^31 indices or more.
void VXBeginIndexed(uint8_t format, uint16_t count, const uint16_t* indices, uint32_t index_count);
// Closes the open primitive (nothing when none is open). Warns when the
// vertex data does not divide evenly by the vertex count.
void VXEnd();

namespace vesper::vx {

void position3f32(float x, float y, float z);
void normal3f32(float x, float y, float z);
void param3f32(float x, float y, float z);
void param4f32(float x, float y, float z, float w);
void position2f32(float x, float y);
void tex_coord2f32(float s, float t);
void tex_coord1f32(float s);
void param1f32(float v);
void position3u16(uint16_t x, uint16_t y, uint16_t z);
void position3s16(int16_t x, int16_t y, int16_t z);
void normal3s16(int16_t x, int16_t y, int16_t z);
void position2u16(uint16_t x, uint16_t y);
void position2s16(int16_t x, int16_t y);
void tex_coord2u16(uint16_t s, uint16_t t);
void tex_coord2s16(int16_t s, int16_t t);
void position1x16(uint16_t index);
void normal1x16(uint16_t index);
void color1u16(uint16_t color);
void color1x16(uint16_t index);
void tex_coord1u16(uint16_t s);
void tex_coord1s16(int16_t s);
void tex_coord1x16(uint16_t index);
void color4u8(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void position3u8(uint8_t x, uint8_t y, uint8_t z);
void position3s8(int8_t x, int8_t y, int8_t z);
void normal3s8(int8_t x, int8_t y, int8_t z);
void color3u8(uint8_t r, uint8_t g, uint8_t b);
void position2u8(uint8_t x, uint8_t y);
void position2s8(int8_t x, int8_t y);
void tex_coord2u8(uint8_t s, uint8_t t);
void tex_coord2s8(int8_t s, int8_t t);
void position1x8(uint8_t index);
void normal1x8(uint8_t index);
void color1x8(uint8_t index);
void tex_coord1u8(uint8_t s);
void tex_coord1s8(int8_t s);
void tex_coord1x8(uint8_t index);
// Red in the top byte.
void color1u32(uint32_t rgba);
// Each component times 255, truncated toward zero, low 8 bits kept: no
// clamping (1.5 gives 126).
void color4f32(float r, float g, float b, float a);

// Raw command writers: they bypass the shadow, whose later setters and
// flushes overwrite what is written here.
void cmd1u8(uint8_t v);
void param1u8(uint8_t v);
void param1s8(int8_t v);
void cmd1u16(uint16_t v);
void param1u16(uint16_t v);
void param1s16(int16_t v);
void cmd1u32(uint32_t v);
void param1u32(uint32_t v);
void param1s32(int32_t v);
void param1u64(uint64_t v);

// Labels longer than 0xFFFF bytes are cut there, with a warning.
void push_debug_group(const char* label);
void pop_debug_group();
void insert_debug_marker(const char* label);

void set_viewport_direct(float left, float top, float width, float height, float near_z,
                         float far_z);
void set_scissor_direct(uint32_t left, uint32_t top, uint32_t width, uint32_t height);
// Row-major 4 x 4.
void set_projection_direct(const float mtx[16]);
void set_depth_bias(float a, float b, float c, float d, float e);
// Both publish early in immediate mode.
void begin_offscreen(uint32_t width, uint32_t height);
void end_offscreen();

}  // namespace vesper::vx
