// Primitive starts and ends, debug annotations and extension commands.
#include "vesper/vx/primitive.h"

#include <cstring>

#include "vesper/log.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/shadow.h"
#include "vx/command_write.h"
#include "vx/fifo/fifo.h"

namespace vesper::vx {
namespace {

constexpr Module kLog{"vesper::vx"};

// The open primitive. Game thread only.
struct PrimitiveState {
  // True from begin_vertex_data to VXEnd, which does nothing when it is false.
  bool in_primitive = false;
  // Tells VXEnd to patch the size placeholder instead of checking the vertex count.
  bool auto_size = false;
  uint32_t size_offset = 0;  // FIFO position of an automatic size placeholder
  // Count given by the caller; for an automatic primitive it is just VX_AUTO, and VXEnd does not
  // divide by it then.
  uint16_t vertex_count = 0;
  uint32_t data_start = 0;  // FIFO position of the first vertex byte
};
// There is a single record, so primitives cannot nest: a second begin overwrites the first one's
// positions.
PrimitiveState g_prim;

// Sends pending register state before a draw. It has to run ahead of the opcode, or the state
// commands would land inside the primitive's data.
void prepare_draw() { flush(); }

// Call it after the whole draw header, indices included, so that data_start marks the first vertex
// byte and VXEnd measures vertex data alone.
void begin_vertex_data(uint16_t count) {
  g_prim.vertex_count = count;
  g_prim.data_start = fifo::write_position();
  g_prim.in_primitive = true;
}

// Writes a 16-bit length and then the characters without a terminator: "ab" becomes the length 2
// and two bytes. label must not be null, because strlen reads it.
void write_label(const char* label) {
  size_t len = std::strlen(label);
  if (len > 0xFFFF) {
    kLog.warn("Debug marker size over u16 max, truncating");
    // The largest length the 16-bit prefix can hold; a longer label loses its tail.
    len = 0xFFFF;
  }
  fifo::write_u16(static_cast<uint16_t>(len));
  fifo::write(label, static_cast<uint32_t>(len));
}

}  // namespace

void push_debug_group(const char* label) {
  write_escape(VX_VESPER_PUSH_DEBUG_GROUP);
  write_label(label);
}
void pop_debug_group() { write_escape(VX_VESPER_POP_DEBUG_GROUP); }
void insert_debug_marker(const char* label) {
  write_escape(VX_VESPER_DEBUG_MARKER);
  write_label(label);
}

// Sends the six values in argument order and leaves the shadow alone.
void set_viewport_direct(float left, float top, float width, float height, float near_z,
                         float far_z) {
  write_escape(VX_VESPER_SET_VIEWPORT);
  for (float v : {left, top, width, height, near_z, far_z}) fifo::write_f32(v);
}

// Unlike set_scissor, it adds no offset and does not touch the shadow, so get_scissor goes on
// reporting the last set_scissor rectangle.
void set_scissor_direct(uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
  write_escape(VX_VESPER_SET_SCISSOR);
  for (uint32_t v : {left, top, width, height}) fifo::write_u32(v);
}

// The sixteen elements go out in array order, with no transposing.
void set_projection_direct(const float mtx[16]) {
  write_escape(VX_VESPER_SET_PROJECTION_MTX);
  for (int i = 0; i < 16; ++i) fifo::write_f32(mtx[i]);
}

void set_depth_bias(float a, float b, float c, float d, float e) {
  write_escape(VX_VESPER_SET_DEPTH_BIAS);
  for (float v : {a, b, c, d, e}) fifo::write_f32(v);
}

void begin_offscreen(uint32_t width, uint32_t height) {
  write_escape(VX_VESPER_BEGIN_OFFSCREEN);
  fifo::write_u32(width);
  fifo::write_u32(height);
  fifo::publish_async();
}

void end_offscreen() {
  write_escape(VX_VESPER_END_OFFSCREEN);
  fifo::publish_async();
}

}  // namespace vesper::vx

using vesper::vx::g_prim;
namespace fifo = vesper::vx::fifo;

void VXBegin(uint8_t primitive, uint8_t format, uint16_t count) {
  vesper::vx::prepare_draw();
  // Primitive and vertex format share one byte, so format must fit in the bits that the primitive
  // code leaves clear.
  const uint8_t opcode = static_cast<uint8_t>(primitive | format);
  g_prim.auto_size = count == VX_AUTO;
  if (g_prim.auto_size) {
    // The size is patched in later by FIFO position, and that position does not move while a list
    // is recorded.
    if (fifo::in_display_list()) {
      vesper::vx::kLog.fatal("VXBegin: VX_AUTO not supported in display lists");
    }
    vesper::vx::write_escape(vesper::vx::VX_VESPER_DRAW_SIZED);
    fifo::write_u8(opcode);
    // Taken before the placeholder is written, so it points at the four bytes that VXEnd fills in.
    g_prim.size_offset = fifo::write_position();
    fifo::write_u32(0);
  } else {
    fifo::write_u8(opcode);
    fifo::write_u16(count);
  }
  vesper::vx::begin_vertex_data(count);
}

// Layout: escape, opcode, 16-bit vertex count, 32-bit index count, the indices, then the vertices
// the caller writes before VXEnd. The primitive is always a triangle list.
void VXBeginIndexed(uint8_t format, uint16_t count, const uint16_t* indices, uint32_t index_count) {
  vesper::vx::prepare_draw();
  const vesper::Module& log = vesper::vx::kLog;
  if (count == 0) log.fatal("VXBeginIndexed: vertex count must be nonzero");
  if (indices == nullptr) log.fatal("VXBeginIndexed: indices must not be null");
  if (index_count == 0) log.fatal("VXBeginIndexed: index count must be nonzero");
  if (index_count % 3 != 0) log.fatal("VXBeginIndexed: index count must describe whole triangles");
  // The byte size below is index_count * 2 in 32 bits; 0x80000000 indices would wrap to 0.
  if (index_count >= 0x80000000u) log.fatal("VXBeginIndexed: index data size overflow");
  // Keeps VXEnd from patching a size into the vertex count's place for this draw.
  g_prim.auto_size = false;
  vesper::vx::write_escape(vesper::vx::VX_VESPER_DRAW_INDEXED);
  fifo::write_u8(static_cast<uint8_t>(VX_TRIANGLES | format));
  fifo::write_u16(count);
  fifo::write_u32(index_count);
  fifo::write(indices, index_count * 2);
  vesper::vx::begin_vertex_data(count);
}

void VXEnd() {
  if (!g_prim.in_primitive) return;
  // The FIFO position stands still while a list is recorded, so size is 0
  // there and the evenness check never fires.
  const uint32_t size = fifo::write_position() - g_prim.data_start;
  if (g_prim.auto_size) {
    // Replaces the zero written by VXBegin with the real number of vertex bytes.
    fifo::patch_u32(g_prim.size_offset, size);
    g_prim.auto_size = false;
  } else if (g_prim.vertex_count != 0 && size != 0 && size % g_prim.vertex_count != 0) {
    // Only a warning, and the draw stays in the FIFO. 96 bytes for 3 vertices is 32 each and
    // passes; 100 bytes leaves 1 over and is reported.
    vesper::vx::kLog.warn("VXEnd: vertex data not evenly divisible: {} bytes for {} vertices", size,
                          g_prim.vertex_count);
  }
  // A second VXEnd now returns at the top, so a draw is not noted twice.
  g_prim.in_primitive = false;
  fifo::note_draw();
}
