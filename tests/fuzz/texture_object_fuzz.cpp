// Texture object records built from arbitrary game data: sizes, formats,
// wrap modes, filters and LOD values. Initialising, re-filtering and
// reading an object back, and sizing its image (at console and host
// widths), must never overflow, loop forever or index outside a table.
//
// Input: u16 width, u16 height, u32 format, u8 flags (bit 0 mipmap), u8
// max LOD, u8 min filter, u8 mag filter, three f32 LOD values, then u32
// host width and height; missing bytes read as zero.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "texture/image_size.h"
#include "vesper/vx/texture_object.h"
#include "vx/object_ids.h"

using fuzz_support::Input;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const auto width = in.take<uint16_t>();
  const auto height = in.take<uint16_t>();
  const auto format = in.take<uint32_t>();
  const auto flags = in.take<uint8_t>();
  const auto max_lod = in.take<uint8_t>();
  const auto min_filter = in.take<uint8_t>();
  const auto mag_filter = in.take<uint8_t>();
  const auto min_lod_value = in.take<float>();
  const auto max_lod_value = in.take<float>();
  const auto bias = in.take<float>();
  const auto host_width = in.take<uint32_t>();
  const auto host_height = in.take<uint32_t>();

  vesper::vx::set_next_object_ids(1, 1);  // never reach the fatal wrap
  static uint8_t pixels[32];
  VXTexObj obj;
  const bool mipmap = (flags & 1) != 0;
  vesper::vx::init_tex_obj_ci(&obj, pixels, width, height, format, flags >> 1, flags >> 3, mipmap,
                              format >> 8);
  vesper::vx::init_tex_obj_lod(&obj, min_filter, mag_filter, min_lod_value, max_lod_value, bias,
                               flags & 0x20, flags & 0x40, flags >> 6);
  vesper::vx::init_tex_obj_filter(&obj, mag_filter, min_filter);
  vesper::vx::init_tex_obj_min_lod(&obj, bias);
  vesper::vx::init_tex_obj_max_lod(&obj, min_lod_value);
  vesper::vx::init_tex_obj_lod_bias(&obj, max_lod_value);
  volatile uint32_t sink = vesper::vx::get_tex_obj_width(&obj) + vesper::vx::get_tex_obj_height(&obj) +
                           vesper::vx::get_tex_obj_fmt(&obj);
  sink = sink + vesper::vx::get_tex_buffer_size(width, height, format, mipmap, max_lod);
  const auto host = vesper::texture::image_size(host_width, host_height, format, mipmap, max_lod);
  sink = sink + (host ? static_cast<uint32_t>(*host) : 0);
  (void)sink;
  return 0;
}
