// Texture and palette objects: init calls, getters, loads and the
// texture-coordinate scale overrides.
#include "vesper/vx/texture_object.h"

#include <bit>
#include <cstring>

#include "texture/image_size.h"
#include "vesper/log.h"
#include "vesper/vx/shadow.h"
#include "vx/bit_field.h"
#include "vx/command_write.h"
#include "vx/object_ids.h"

namespace vesper::vx {
namespace {

// Keeps texture and palette objects as caller-owned records that already hold register words. The
// init calls and setters only edit the record; nothing reaches the command stream until
// load_tex_obj or load_tlut sends the BP words, followed by an escape packet with the pointer,
// sizes, id and revision. Setters that replace single bit fields rely on an earlier init call for
// the rest of the word. The coordinate scale calls at the end work on the shared shadow state
// instead of an object.
constexpr Module kTexObjLog{"vesper::vx"};

// Plain counters: one graphics thread at a time.
uint32_t g_next_tex_obj_id = 1;
// Both counts start at 1, which leaves 0 to show that a counter has wrapped.
uint32_t g_next_tlut_obj_id = 1;

// All ones marks an image0 that holds no size, so the getters can answer 0 instead of decoding the
// field as 1024.
constexpr uint32_t kImageUnset = 0xFFFFFFFF;
constexpr uint32_t kFormatFromImage = 0xFFFFFFFF;
constexpr uint32_t kMode0LodMask = 0x3FFFF0;  // bits 4-21
constexpr uint32_t kTlutLoadWord = static_cast<uint32_t>(BP_REG_TLUT_SRC_ID) << 24;

// The result is a three-bit code for bits 5-7 of mode0; an unknown filter gets code 0.
// init_tex_obj writes codes 4 and 6 directly, which are filters 1 and 5 here.
uint32_t min_filter_code(uint32_t filter) {
  constexpr uint32_t kCodes[6] = {0, 4, 1, 5, 2, 6};
  return filter < 6 ? kCodes[filter] : 0;
}

// Sixteenths, clamped to 0-10; NaN counts as 0.
uint32_t encode_lod(float lod) {
  if (lod > 10.0f) return 160;
  // Written as a negated comparison because every comparison with NaN is false, so NaN ends here
  // and never reaches the cast. In range, 2.5 becomes 40.
  if (!(lod > 0.0f)) return 0;
  return static_cast<uint32_t>(lod * 16.0f) & 0xFF;
}

// Thirty-seconds, clamped to -4..3.99; NaN counts as -4.
uint32_t encode_lod_bias(float bias) {
  if (bias > 3.99f) return 127;
  if (!(bias > -4.0f)) bias = -4.0f;
  // The value goes through a signed integer because converting a negative float straight to
  // unsigned is undefined. A bias of -0.5 becomes -16 and is stored as 0xF0.
  return static_cast<uint32_t>(static_cast<int32_t>(bias * 32.0f)) & 0xFF;
}

// Register of map m in the block that starts at first (maps 0-3) or at
// first + 0x20 (maps 4-7).
uint8_t map_register(uint32_t first, uint32_t map) {
  return static_cast<uint8_t>(map < 4 ? first + map : first + 0x20 + (map - 4));
}

// The old register number is masked off before the new one is set. An object loaded into map 0 and
// then into map 5 would otherwise carry both numbers mixed together.
uint32_t with_register(uint32_t word, uint8_t reg) {
  return (word & kBpMaskAll) | static_cast<uint32_t>(reg) << 24;
}

uint64_t pointer_value(const void* p) { return reinterpret_cast<uintptr_t>(p); }

void write_scale_words(uint32_t coord) {
  write_bp_word(shadow().su_ts0[coord]);
  write_bp_word(shadow().su_ts1[coord]);
}

}  // namespace

// The counter wraps to 0 after 0xFFFFFFFF, and the call that would hand out 0 reports a fatal
// error, since ids must not repeat.
uint32_t next_tex_obj_id() {
  const uint32_t id = g_next_tex_obj_id++;
  if (id == 0) kTexObjLog.fatal("texObj ID overflow");
  return id;
}

uint32_t next_tlut_obj_id() {
  const uint32_t id = g_next_tlut_obj_id++;
  if (id == 0) kTexObjLog.fatal("tlutObj ID overflow");
  return id;
}

// These are the next ids to be handed out, not the last ones used. A 0 makes the next init call of
// that kind report an overflow.
void set_next_object_ids(uint32_t tex_obj, uint32_t tlut_obj) {
  g_next_tex_obj_id = tex_obj;
  g_next_tlut_obj_id = tlut_obj;
}

// Clears the whole record, user data included, and takes a fresh id with revision 1, so
// initialising the same record again makes it a new texture. Use init_tex_obj_data to change only
// the image pointer.
void init_tex_obj(VXTexObj* obj, void* image, uint16_t width, uint16_t height, uint32_t format,
                  uint32_t wrap_s, uint32_t wrap_t, bool mipmap) {
  std::memset(obj, 0, sizeof *obj);
  obj->image0 = kImageUnset;
  obj->width = width;
  obj->height = height;
  obj->format = format;
  obj->tlut_name = 0;
  obj->flags = kTexObjDirect;
  obj->id = next_tex_obj_id();
  obj->revision = 1;

  // The wrap modes take bits 0-3, and 0x10 is the bit that the filter setters set for
  // magnification filter 1.
  uint32_t mode0 = (wrap_s & 3) | (wrap_t & 3) << 2 | 0x10;
  if (mipmap) {
    obj->flags |= kTexObjMipmap;
    mode0 |= 6u << 5;
    // floor(log2) of the larger side, in sixteenths; a 0 x 0 image has
    // no levels to pick from.
    const uint32_t side = width > height ? width : height;
    const uint32_t log2 = side == 0 ? 0 : 31 - static_cast<uint32_t>(std::countl_zero(side));
    // Bits 8-15 hold the largest level of detail. For 256 x 64 the larger side gives log2 8, so
    // 128 is stored, which is 8.0 in sixteenths; 200 x 100 rounds down to 7 and stores 112.
    obj->mode1 = (log2 * 16) << 8;
  } else {
    mode0 |= 4u << 5;
  }
  obj->mode0 = mode0;
  // Sizes are stored less one in ten bits each, and only four bits of the format fit. A 256 x 64
  // image of format 6 gives 0x60FCFF in the low 24 bits. The full values stay in the record's own
  // fields.
  obj->image0 = (obj->image0 & 0xFF000000u) | ((width - 1u) & 0x3FF) |
                ((height - 1u) & 0x3FF) << 10 | (format & 0xF) << 20;
  obj->image = image;
}

void init_tex_obj_ci(VXTexObj* obj, void* image, uint16_t width, uint16_t height,
                     uint32_t format, uint32_t wrap_s, uint32_t wrap_t, bool mipmap,
                     uint32_t tlut_name) {
  init_tex_obj(obj, image, width, height, format, wrap_s, wrap_t, mipmap);
  obj->tlut_name = tlut_name;
  // Without the direct flag, load_tex_obj also writes the palette register for the map.
  obj->flags &= static_cast<uint8_t>(~kTexObjDirect);
}

void init_tex_obj_lod(VXTexObj* obj, uint32_t min_filter, uint32_t mag_filter, float min_lod,
                      float max_lod, float lod_bias, bool bias_clamp, bool edge_lod,
                      uint32_t max_aniso) {
  // Edge level of detail is stored inverted: bit 8 is set when edge_lod is false.
  // init_tex_obj_edge_lod follows the same rule.
  uint32_t lod_bits = (mag_filter == 1 ? 1u : 0u) << 4 | min_filter_code(min_filter) << 5 |
                      (edge_lod ? 0u : 1u) << 8 | encode_lod_bias(lod_bias) << 9 |
                      (max_aniso & 3) << 19 | (bias_clamp ? 1u : 0u) << 21;
  // Bits 4-21 are replaced as a group, so the wrap modes in bits 0-3 survive.
  obj->mode0 = (obj->mode0 & ~kMode0LodMask) | lod_bits;
  obj->mode1 = (obj->mode1 & 0xFFFF0000u) | encode_lod(min_lod) | encode_lod(max_lod) << 8;
}

void init_tex_obj_data(VXTexObj* obj, void* image) {
  obj->image = image;
  // The id stays and the revision moves on, which marks new contents for the same object. The
  // change enters the command stream with the next load_tex_obj.
  ++obj->revision;
}

void init_tex_obj_wrap_mode(VXTexObj* obj, uint32_t wrap_s, uint32_t wrap_t) {
  obj->mode0 = set_field(obj->mode0, 0, 4, (wrap_s & 3) | (wrap_t & 3) << 2);
}

void init_tex_obj_tlut(VXTexObj* obj, uint32_t tlut_name) { obj->tlut_name = tlut_name; }

void init_tex_obj_filter(VXTexObj* obj, uint32_t min_filter, uint32_t mag_filter) {
  // The magnification bit sits below the three-bit minification code, so magnification 1 with
  // minification 5 stores 1 | 6 << 1 = 13.
  obj->mode0 = set_field(obj->mode0, 4, 4,
                          (mag_filter == 1 ? 1u : 0u) | min_filter_code(min_filter) << 1);
}

void init_tex_obj_min_lod(VXTexObj* obj, float lod) {
  obj->mode1 = set_field(obj->mode1, 0, 8, encode_lod(lod));
}

void init_tex_obj_max_lod(VXTexObj* obj, float lod) {
  obj->mode1 = set_field(obj->mode1, 8, 8, encode_lod(lod));
}

void init_tex_obj_lod_bias(VXTexObj* obj, float bias) {
  obj->mode0 = set_field(obj->mode0, 9, 8, encode_lod_bias(bias));
}

void init_tex_obj_bias_clamp(VXTexObj* obj, bool clamp) {
  obj->mode0 = set_field(obj->mode0, 21, 1, clamp ? 1 : 0);
}

void init_tex_obj_edge_lod(VXTexObj* obj, bool edge_lod) {
  obj->mode0 = set_field(obj->mode0, 8, 1, edge_lod ? 0 : 1);
}

void init_tex_obj_max_aniso(VXTexObj* obj, uint32_t max_aniso) {
  obj->mode0 = set_field(obj->mode0, 19, 2, max_aniso);
}

void init_tex_obj_user_data(VXTexObj* obj, void* user_data) { obj->user_data = user_data; }
void* get_tex_obj_user_data(const VXTexObj* obj) { return obj->user_data; }
void* get_tex_obj_data(const VXTexObj* obj) { return obj->image; }

uint32_t get_tex_obj_width(const VXTexObj* obj) {
  // The record's 16-bit width comes first because the register field holds only ten bits and
  // cannot express sizes above 1024.
  if (obj->width != 0) return obj->width;
  return obj->image0 == kImageUnset ? 0 : (obj->image0 & 0x3FF) + 1;
}

uint32_t get_tex_obj_height(const VXTexObj* obj) {
  if (obj->height != 0) return obj->height;
  return obj->image0 == kImageUnset ? 0 : ((obj->image0 >> 10) & 0x3FF) + 1;
}

uint32_t get_tex_obj_fmt(const VXTexObj* obj) {
  // The record's format can be wider than the four bits in image0, so the register field is used
  // only when the format is marked as unset.
  return obj->format != kFormatFromImage ? obj->format : (obj->image0 >> 20) & 0xF;
}

uint32_t get_tex_obj_wrap_s(const VXTexObj* obj) { return obj->mode0 & 3; }
uint32_t get_tex_obj_wrap_t(const VXTexObj* obj) { return (obj->mode0 >> 2) & 3; }
bool get_tex_obj_mipmap(const VXTexObj* obj) { return (obj->flags & kTexObjMipmap) != 0; }
uint32_t get_tex_obj_tlut(const VXTexObj* obj) { return obj->tlut_name; }

// Stamps the map's register numbers into the object itself, which is why obj is not const. One
// object may be loaded into several maps, and each load rewrites the numbers.
void load_tex_obj(VXTexObj* obj, uint32_t map) {
  map &= 7;  // eight maps; the shadow is never indexed past them
  obj->mode0 = with_register(obj->mode0, map_register(BP_REG_TEX_MODE0_ID, map));
  obj->mode1 = with_register(obj->mode1, map_register(BP_REG_TEX_MODE1_ID, map));
  obj->image0 = with_register(obj->image0, map_register(BP_REG_TEX_IMAGE0_ID, map));
  obj->image3 = with_register(obj->image3, map_register(BP_REG_TEX_IMAGE3_ID, map));
  write_bp_word(obj->mode0);
  write_bp_word(obj->mode1);
  write_bp_word(obj->image0);
  // Image 1 and 2 (even and odd texture-cache lines) mean nothing here.
  write_bp(map_register(BP_REG_TEX_IMAGE0_ID + 4, map), 0);
  write_bp(map_register(BP_REG_TEX_IMAGE0_ID + 8, map), 0);
  write_bp_word(obj->image3);
  if ((obj->flags & kTexObjDirect) == 0) {
    write_bp(map_register(BP_REG_TEX_TLUT_ID, map), obj->tlut_name);
  }

  ShadowState& s = shadow();
  s.tex_image0[map] = obj->image0;
  s.tex_mode0[map] = obj->mode0;
  // A new image size or mode can change the coordinate scales, so they are flagged just as
  // set_tev_order flags them for a new pairing.
  s.dirty |= kDirtyTexCoordScale;

  write_escape(VX_VESPER_LOAD_TEXOBJ);
  // The reader takes the payload by position, so the order and widths of these writes are fixed:
  // 34 bytes from the map number to the revision.
  fifo::write_u8(static_cast<uint8_t>(map));
  fifo::write_u64(pointer_value(obj->image));
  fifo::write_u32(get_tex_obj_width(obj));
  fifo::write_u32(get_tex_obj_height(obj));
  fifo::write_u32(get_tex_obj_fmt(obj));
  fifo::write_u32(obj->tlut_name);
  fifo::write_u8(obj->flags & kTexObjMipmap);
  fifo::write_u32(obj->id);
  fifo::write_u32(obj->revision);
}

void invalidate_tex_all() {}

uint32_t get_tex_buffer_size(uint16_t width, uint16_t height, uint32_t format, bool mipmap,
                             uint8_t max_lod) {
  const std::optional<uint64_t> size = texture::image_size(width, height, format, mipmap, max_lod);
  // An absent size and a size beyond 32 bits both return 0xFFFFFFFF, so callers have to test for
  // that value before using the result as a length.
  return !size || *size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(*size);
}

void init_tlut_obj(VXTlutObj* obj, void* table, uint32_t format, uint16_t entries) {
  std::memset(obj, 0, sizeof *obj);
  obj->data = table;
  obj->format = format;
  obj->num_entries = entries;
  obj->id = next_tlut_obj_id();
  obj->revision = 1;
  obj->tlut = (format & 3) << 10;
  obj->load_tlut0 = kTlutLoadWord;
}

void init_tlut_obj_data(VXTlutObj* obj, void* table) {
  obj->data = table;
  ++obj->revision;
}

// Sends the indirect mask word again with its value unchanged. load_tlut does this on both sides
// of the palette load.
void texture_state_flush() { write_bp_word(shadow().ind_mask); }

void load_tlut(const VXTlutObj* obj, uint32_t tlut_name) {
  texture_state_flush();
  write_bp_word(obj->load_tlut0);
  // The entry count is stored less one from bit 10, so 256 entries give 255 << 10 = 0x3FC00; the
  // name supplies the other bits. The packet below carries the count itself.
  write_bp(BP_REG_TLUT_LOAD_ID, ((static_cast<uint32_t>(obj->num_entries) - 1) << 10 & 0xFFFC00) |
                                    (tlut_name & 0xF003FF));
  texture_state_flush();
  write_escape(VX_VESPER_LOAD_TLUT);
  // A name past one byte must not wrap onto a real slot: 0xFF is no slot
  // the processor accepts.
  fifo::write_u8(tlut_name < 0x100 ? static_cast<uint8_t>(tlut_name) : 0xFF);
  fifo::write_u64(pointer_value(obj->data));
  fifo::write_u32(obj->format);
  fifo::write_u16(obj->num_entries);
  fifo::write_u32(obj->id);
  fifo::write_u32(obj->revision);
}

void set_tex_coord_scale_manually(uint32_t coord, bool enable, uint16_t s_size, uint16_t t_size) {
  coord &= 7;
  ShadowState& s = shadow();
  if (!enable) {
    // Turning the override off only clears the coordinate's bit. The stored sizes remain and no
    // words are sent.
    s.tcs_manual = static_cast<uint8_t>(s.tcs_manual & ~(1u << coord));
    return;
  }
  s.tcs_manual = static_cast<uint8_t>(s.tcs_manual | 1u << coord);
  // Sizes go in less one, 256 as 255, in the low 16 bits; the bias and cylinder-wrap bits above
  // them are kept and sent along.
  s.su_ts0[coord] = set_field(s.su_ts0[coord], 0, 16, s_size - 1u);
  s.su_ts1[coord] = set_field(s.su_ts1[coord], 0, 16, t_size - 1u);
  write_scale_words(coord);
}

void set_tex_coord_cyl_wrap(uint32_t coord, bool s_enable, bool t_enable) {
  coord &= 7;
  ShadowState& s = shadow();
  s.su_ts0[coord] = set_field(s.su_ts0[coord], 17, 1, s_enable ? 1 : 0);
  s.su_ts1[coord] = set_field(s.su_ts1[coord], 17, 1, t_enable ? 1 : 0);
  // Without a manual scale only the shadow words change here, and nothing is sent. The bias setter
  // below does the same.
  if ((s.tcs_manual >> coord) & 1) write_scale_words(coord);
}

void set_tex_coord_bias(uint32_t coord, bool s_enable, bool t_enable) {
  coord &= 7;
  ShadowState& s = shadow();
  s.su_ts0[coord] = set_field(s.su_ts0[coord], 16, 1, s_enable ? 1 : 0);
  s.su_ts1[coord] = set_field(s.su_ts1[coord], 16, 1, t_enable ? 1 : 0);
  if ((s.tcs_manual >> coord) & 1) write_scale_words(coord);
}

}  // namespace vesper::vx
