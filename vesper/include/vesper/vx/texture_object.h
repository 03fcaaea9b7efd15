// File: vesper/include/vesper/vx/texture_object.h
//
// Texture and palette objects of the VX interface: the records the game
// fills in its own memory, their init calls and getters, and their loads
// onto the eight texture maps and twenty palette slots. A load writes the
// texture registers into the command stream (or the display list being
// recorded), then an escape subcommand with the host address of the data
// and the object's id and revision, under which the texture system caches
// what it decodes. Also the texture-coordinate scale overrides.
//
// The thread that issues graphics calls; no lock. Arguments are not
// checked (a map above 7 or a filter above 5 is a caller error); running
// out of object ids is fatal.
#pragma once

#include <cstdint>

// Fields in the order of the console's record.
struct VXTexObj {
  uint32_t mode0;   // wrap, filters, LOD bias, anisotropy; register in 24-31 after a load
  uint32_t mode1;   // minimum LOD bits 0-7, maximum LOD bits 8-15 (sixteenths)
  uint32_t image0;  // width - 1, height - 1, format & 0xF
  uint32_t image3;  // value 0: the address travels in the escape subcommand
  void* user_data;
  void* image;
  uint32_t width, height;  // as given to init; 0: taken from image0
  uint32_t format;         // 0xFFFFFFFF: taken from image0
  uint32_t tlut_name;
  uint32_t id;
  uint32_t revision;
  uint8_t flags;  // bit 0 mipmapped, bit 1 direct colour
};

struct VXTlutObj {
  uint32_t tlut;       // format in bits 10-11
  uint32_t load_tlut0; // BP 0x64 with value 0
  uint16_t num_entries;
  void* data;
  uint32_t format;
  uint32_t id;
  uint32_t revision;
};

namespace vesper::vx {

inline constexpr uint8_t kTexObjMipmap = 1 << 0;
inline constexpr uint8_t kTexObjDirect = 1 << 1;

// Fills the whole object with a new id and revision 1: linear filters
// (with linear mips and a maximum LOD of floor(log2) of the larger side
// when mipmapped).
void init_tex_obj(VXTexObj* obj, void* image, uint16_t width, uint16_t height, uint32_t format,
                  uint32_t wrap_s, uint32_t wrap_t, bool mipmap);
// The same for a colour-indexed texture that reads palette slot tlut_name.
void init_tex_obj_ci(VXTexObj* obj, void* image, uint16_t width, uint16_t height,
                     uint32_t format, uint32_t wrap_s, uint32_t wrap_t, bool mipmap,
                     uint32_t tlut_name);
// Filters 0-5: nearest, linear, then nearest/linear with nearest mips,
// then nearest/linear with linear mips. LODs are clamped to 0-10 (bias
// to -4..3.99) and truncated to the register's units.
void init_tex_obj_lod(VXTexObj* obj, uint32_t min_filter, uint32_t mag_filter, float min_lod,
                      float max_lod, float lod_bias, bool bias_clamp, bool edge_lod,
                      uint32_t max_aniso);
// Replaces the image and raises the revision, so that the texture
// system decodes it again.
void init_tex_obj_data(VXTexObj* obj, void* image);
void init_tex_obj_wrap_mode(VXTexObj* obj, uint32_t wrap_s, uint32_t wrap_t);
void init_tex_obj_tlut(VXTexObj* obj, uint32_t tlut_name);
void init_tex_obj_filter(VXTexObj* obj, uint32_t min_filter, uint32_t mag_filter);
void init_tex_obj_min_lod(VXTexObj* obj, float lod);
void init_tex_obj_max_lod(VXTexObj* obj, float lod);
void init_tex_obj_lod_bias(VXTexObj* obj, float bias);
void init_tex_obj_bias_clamp(VXTexObj* obj, bool clamp);
void init_tex_obj_edge_lod(VXTexObj* obj, bool edge_lod);
void init_tex_obj_max_aniso(VXTexObj* obj, uint32_t max_aniso);
void init_tex_obj_user_data(VXTexObj* obj, void* user_data);

void* get_tex_obj_user_data(const VXTexObj* obj);
void* get_tex_obj_data(const VXTexObj* obj);
// The stored size, or the one in image0 (0 when image0 is unset).
uint32_t get_tex_obj_width(const VXTexObj* obj);
uint32_t get_tex_obj_height(const VXTexObj* obj);
uint32_t get_tex_obj_fmt(const VXTexObj* obj);
uint32_t get_tex_obj_wrap_s(const VXTexObj* obj);
uint32_t get_tex_obj_wrap_t(const VXTexObj* obj);
bool get_tex_obj_mipmap(const VXTexObj* obj);
uint32_t get_tex_obj_tlut(const VXTexObj* obj);

// Writes the object's registers for map 0-7 (recording the register
// addresses in the object's words) and the load subcommand.
void load_tex_obj(VXTexObj* obj, uint32_t map);
// Nothing to do: the texture system keys its cache on id and revision.
void invalidate_tex_all();

// Byte size of the console image, every level when mipmapped (at most
// max_lod levels; 0 gives 0). Saturates at 0xFFFFFFFF for sizes that do
// not fit in 32 bits.
uint32_t get_tex_buffer_size(uint16_t width, uint16_t height, uint32_t format, bool mipmap,
                             uint8_t max_lod);

// Clears the object, with a new id and revision 1.
void init_tlut_obj(VXTlutObj* obj, void* table, uint32_t format, uint16_t entries);
// Replaces the table and raises the revision.
void init_tlut_obj_data(VXTlutObj* obj, void* table);
// Loads the palette into slot tlut_name (below 20).
void load_tlut(const VXTlutObj* obj, uint32_t tlut_name);

// Writes the indirect mask from the shadow.
void texture_state_flush();

// Per texture coordinate 0-7. Manual scales hold until disabled; the
// automatic scale returns at the next flush after that.
void set_tex_coord_scale_manually(uint32_t coord, bool enable, uint16_t s_size, uint16_t t_size);
void set_tex_coord_cyl_wrap(uint32_t coord, bool s_enable, bool t_enable);
void set_tex_coord_bias(uint32_t coord, bool s_enable, bool t_enable);

}  // namespace vesper::vx
