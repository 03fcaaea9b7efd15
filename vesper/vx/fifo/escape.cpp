// Escape subcommands and their effect on the emulated VX state.
#include "vx/fifo/escape.h"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <string>

#include "gfx/renderer.h"
#include "gfx/target_scale.h"
#include "gfx/texture/texture_lifetime.h"
#include "vesper/log.h"
#include "vx/command_ids.h"
#include "vx/fifo/draw.h"
#include "vx/state.h"

namespace vesper::vx::cmd {
namespace {

// Reads one escape subcommand at a time and applies its payload, either to the shared VX state,
// where dirty bits record what changed, or directly through the renderer and texture functions.
// decode_escape takes the 16-bit subcommand and routes it by switch, by the array-base range or
// through a table of handlers. A handler reads its operands in stream order and returns false as
// soon as one cannot be read. Several handlers compare the new values with the stored ones first
// and leave the dirty bits alone when nothing differs.
constexpr Module kLog{"vesper::vx::fifo"};

// Stops at the first failed read with the earlier elements already written. The callers therefore
// read into a local array and touch the state only once all values have arrived.
bool read_floats(Reader& r, float* out, int count) {
  for (int i = 0; i < count; ++i) {
    if (!r.f32(out[i])) return false;
  }
  return true;
}

bool set_viewport(Reader& r) {
  float v[6];
  if (!read_floats(r, v, 6)) return false;
  gfx::set_viewport(v);
  return true;
}

bool set_scissor(Reader& r) {
  uint32_t v[4];
  for (uint32_t& x : v) {
    if (!r.u32(x)) return false;
  }
  // The words are read unsigned and reinterpreted as signed, so 0xFFFFFFFF becomes -1.
  const int32_t s[4] = {static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]),
                        static_cast<int32_t>(v[2]), static_cast<int32_t>(v[3])};
  gfx::set_scissor(s);
  return true;
}

bool set_projection(Reader& r) {
  std::array<float, 16> m;
  if (!read_floats(r, m.data(), 16)) return false;
  VxState& s = state();
  s.proj_mtx = m;
  // The matrix was just replaced as a whole, so the seven entries 0x20 to 0x26, both ends
  // included, no longer count as written.
  for (uint32_t i = 0x20; i <= 0x26; ++i) s.xf_written.reset(i);
  s.dirty |= kDirtyUniforms;
  return true;
}

bool load_array_base(Reader& r, uint32_t n) {
  uint64_t address;
  uint32_t size;
  uint8_t host_order_byte;
  if (!r.u64(address) || !r.u32(size) || !r.u8(host_order_byte)) return false;
  Array& array = state().arrays[VX_VA_POS + n];
  // Only the byte 1 selects host order. Another value, such as 2, becomes 0, so the comparison
  // below works on normalised values.
  const uint8_t host_order = host_order_byte == 1 ? 1 : 0;
  // Repeating the same base keeps uploaded and sets no dirty bit. Address, size and byte order are
  // compared, not the bytes in memory.
  if (array.address == address && array.size == size && array.host_order == host_order) {
    return true;
  }
  // This must run before host_order is overwritten, since it needs the old value. A new address or
  // size alone marks the arrays but not the pipeline.
  if (array.host_order != host_order) state().dirty |= kDirtyPipeline;
  array.address = address;
  array.size = size;
  array.host_order = host_order;
  array.uploaded = 0;
  state().dirty |= kDirtyArrays;
  return true;
}

bool push_debug_group(Reader& r) {
  std::string label;
  if (!r.string(label)) return false;
  gfx::renderer().push_debug_group(label);
  return true;
}

bool pop_debug_group(Reader&) {
  gfx::renderer().pop_debug_group();
  return true;
}

bool debug_marker(Reader& r) {
  std::string label;
  if (!r.string(label)) return false;
  gfx::renderer().insert_debug_marker(label);
  return true;
}

bool load_texobj(Reader& r) {
  uint8_t map_byte, mip;
  uint64_t address;
  uint32_t width, height, format, tlut_name, id, revision;
  // The whole payload is consumed before map_byte is checked, so a map of 8 or above, or an
  // unchanged object, still leaves the reader at the next command.
  if (!r.u8(map_byte) || !r.u64(address) || !r.u32(width) || !r.u32(height) ||
      !r.u32(format) || !r.u32(tlut_name) || !r.u8(mip) || !r.u32(id) || !r.u32(revision)) {
    return false;
  }
  if (map_byte >= 8) return true;  // no such map: nothing to bind
  TexMap& m = state().tex_maps[map_byte];
  // The mask keeps bits 1 to 6, and the mipmap flag is then set anew from mip. Stored flags of
  // 0x81 with mip 0 give 0x00, so the comparison below fails and the object is loaded again even
  // if all else is equal.
  const auto flags = static_cast<uint8_t>((m.flags & 0x7E) | (mip != 0 ? kTexMipmapped : 0));
  if (m.image_address == address && m.width == width && m.height == height &&
      m.format == format && m.tlut_name == tlut_name && m.flags == flags && m.id == id &&
      m.revision == revision) {
    return true;
  }
  m.image_address = address;
  m.width = width;
  m.height = height;
  m.format = format;
  m.tlut_name = tlut_name;
  m.flags = flags;
  m.id = id;
  m.revision = revision;
  state().dirty |= kDirtyTextures;
  return true;
}

bool load_tlut(Reader& r) {
  uint8_t slot_byte;
  uint64_t address;
  uint32_t format, id, revision;
  uint16_t count;
  if (!r.u8(slot_byte) || !r.u64(address) || !r.u32(format) || !r.u16(count) || !r.u32(id) ||
      !r.u32(revision)) {
    return false;
  }
  if (slot_byte >= 20) return true;  // no such slot
  TlutSlot& t = state().tluts[slot_byte];
  // A slot marked stale is loaded again even when every operand matches; the mark is cleared only
  // after this test.
  if (t.address == address && t.format == format && t.entry_count == count && t.id == id &&
      t.revision == revision && (t.flags & kTexStale) == 0) {
    return true;
  }
  t.flags &= static_cast<uint8_t>(~kTexStale);
  // This compares with the old id and revision, so it must precede the assignments below. A change
  // of address, format or count alone marks the bindings dirty without this call.
  if (t.id != id || t.revision != revision) gfx::note_texture_change();
  t.address = address;
  t.format = format;
  t.entry_count = count;
  t.id = id;
  t.revision = revision;
  state().dirty |= kDirtyTextures;
  return true;
}

bool release_texobj(Reader& r) {
  uint32_t id;
  if (!r.u32(id)) return false;
  gfx::invalidate_texture_object(id);
  return true;
}

bool release_tlut(Reader& r) {
  uint32_t id;
  if (!r.u32(id)) return false;
  gfx::invalidate_tlut(id);
  return true;
}

bool release_texture_key(Reader& r) {
  uint64_t key;
  if (!r.u64(key)) return false;
  gfx::invalidate_copy_address(key);
  return true;
}

bool set_copy_src(Reader& r) {
  // The values go straight into the state, so when a later read fails the earlier elements are
  // already replaced.
  for (uint32_t& v : state().copy_src) {
    if (!r.u32(v)) return false;
  }
  return true;
}

bool set_copy_dst(Reader& r) {
  uint32_t width, height, format;
  uint8_t mip;  // read and not used
  if (!r.u32(width) || !r.u32(height) || !r.u32(format) || !r.u8(mip)) return false;
  VxState& s = state();
  s.copy_dst_width = width;
  s.copy_dst_height = height;
  s.copy_dst_format = format;
  s.copy_dst_set = 1;
  return true;
}

bool set_copy_addr(Reader& r) { return r.u64(state().copy_dst_address); }

bool depth_peek(Reader&) {
  gfx::renderer().request_depth_peek();
  return true;
}

bool begin_offscreen(Reader& r) {
  uint32_t width, height;
  if (!r.u32(width) || !r.u32(height)) return false;
  // A zero in either dimension, such as 640x0, is reported as an error before the renderer is
  // asked to begin a pass.
  if (width == 0 || height == 0) {
    return r.fail("vesper::gfx", fmt::format("begin_offscreen requires nonzero dimensions ({}x{})",
                                             width, height));
  }
  if (auto error = gfx::renderer().begin_offscreen(width, height)) {
    return r.fail("vesper::gfx", std::move(*error));
  }
  return true;
}

bool end_offscreen(Reader& r) {
  if (auto error = gfx::renderer().end_offscreen()) return r.fail("vesper::gfx", std::move(*error));
  return true;
}

bool set_depth_bias(Reader& r) {
  float v[5];
  if (!read_floats(r, v, 5)) return false;
  VxState& s = state();
  const float stored[5] = {s.depth_bias[0][0], s.depth_bias[0][1], s.depth_bias[1][0],
                           s.depth_bias[1][1], s.depth_bias_clamp};
  // The bits are compared, not the numbers: 0.0 and -0.0 count as different, while a NaN with the
  // same bits counts as unchanged. The order of stored must match the stream order in v.
  if (std::memcmp(stored, v, sizeof v) == 0) return true;
  s.depth_bias[0][0] = v[0];
  s.depth_bias[0][1] = v[1];
  s.depth_bias[1][0] = v[2];
  s.depth_bias[1][1] = v[3];
  s.depth_bias_clamp = v[4];
  s.dirty |= kDirtyPipeline;
  return true;
}

using EscapeHandler = bool (*)(Reader& r);

// Subcommands 0x0020 to 0x0041; null entries are unrecognised.
constexpr std::array<EscapeHandler, 34> make_escape_table() {
  // Value initialisation makes each slot null until a handler is assigned. The index is the
  // subcommand minus 0x20, so 0x20 lies in slot 0 and 0x41 in slot 33.
  std::array<EscapeHandler, 34> t{};
  t[VX_VESPER_PUSH_DEBUG_GROUP - 0x20] = push_debug_group;
  t[VX_VESPER_POP_DEBUG_GROUP - 0x20] = pop_debug_group;
  t[VX_VESPER_DEBUG_MARKER - 0x20] = debug_marker;
  t[VX_VESPER_LOAD_TEXOBJ - 0x20] = load_texobj;
  t[VX_VESPER_LOAD_TLUT - 0x20] = load_tlut;
  t[VX_VESPER_RELEASE_TEXOBJ - 0x20] = release_texobj;
  t[VX_VESPER_RELEASE_TLUT - 0x20] = release_tlut;
  t[VX_VESPER_RELEASE_TEXTURE_KEY - 0x20] = release_texture_key;
  t[VX_VESPER_SET_COPY_SRC - 0x20] = set_copy_src;
  t[VX_VESPER_SET_COPY_DST - 0x20] = set_copy_dst;
  t[VX_VESPER_SET_COPY_ADDR - 0x20] = set_copy_addr;
  t[VX_VESPER_DEPTH_PEEK - 0x20] = depth_peek;
  t[VX_VESPER_BEGIN_OFFSCREEN - 0x20] = begin_offscreen;
  t[VX_VESPER_END_OFFSCREEN - 0x20] = end_offscreen;
  t[VX_VESPER_DRAW_SIZED - 0x20] = decode_sized_draw;
  t[VX_VESPER_DRAW_INDEXED - 0x20] = decode_indexed_draw;
  return t;
}

// The table is built at compile time, so an id outside 0x20 to 0x41 in make_escape_table is a
// compile error, not a stray write.
constexpr std::array<EscapeHandler, 34> kEscapeTable = make_escape_table();

// The stream gives no payload length with the subcommand, so there is nothing to tell how many
// bytes could be skipped.
bool unknown(uint16_t sub) {
  kLog.error("Unknown Vesper subcommand: {:04X}", sub);
  return true;  // the payload is decoded as commands
}

}  // namespace

bool decode_escape(Reader& r) {
  uint16_t sub;
  if (!r.u16(sub)) return false;
  switch (sub) {
    case VX_VESPER_SET_VIEWPORT: return set_viewport(r);
    case VX_VESPER_SET_SCISSOR: return set_scissor(r);
    case VX_VESPER_SET_PROJECTION_MTX: return set_projection(r);
    case VX_VESPER_SET_DEPTH_BIAS: return set_depth_bias(r);
    default: break;
  }
  // The sixteen subcommands from the base map to n 0 to 15, which load_array_base adds to
  // VX_VA_POS without a check of its own.
  if (sub >= VX_VESPER_LOAD_ARRAYBASE && sub < VX_VESPER_LOAD_ARRAYBASE + 16) {
    return load_array_base(r, sub - VX_VESPER_LOAD_ARRAYBASE);
  }
  // With 34 slots the upper bound is 0x42, which is itself excluded. A null slot falls through to
  // unknown as well.
  if (sub >= 0x20 && sub < 0x20 + kEscapeTable.size()) {
    if (EscapeHandler handler = kEscapeTable[sub - 0x20]) return handler(r);
  }
  return unknown(sub);
}

}  // namespace vesper::vx::cmd
