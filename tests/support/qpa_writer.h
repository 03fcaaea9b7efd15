// Particle containers ("QPAC") in their disc form (big-endian), built from
// plain descriptions of each block. Every field has a working default: a
// resource of qpa_emitter() and qpa_base_shape() is a billboard emitter
// with a point volume and one particle per frame.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

using QpaBytes = std::vector<uint8_t>;

struct QpaEmitter {
  uint32_t flags = 4u << 8;  // point volume
  uint32_t user_word = 0;
  float scale[3] = {1, 1, 1}, translate[3] = {0, 0, 0}, direction[3] = {0, 0, 1};
  float vel_omni = 0, vel_axis = 0, vel_random = 0, vel_dir = 0, spread = 0, vel_ratio = 0;
  float rate = 1, rate_random = 0, life_random = 0, sweep = 1, min_radius = 0, air = 1, moment_random = 0;
  int16_t rotation[3] = {0, 0, 0};
  int16_t max_frame = 0, start_frame = 0, lifetime = 10;
  uint16_t volume_size = 100, divisions = 0;
  uint8_t rate_step = 0;
};

struct QpaColourKey {
  uint16_t frame;
  uint8_t r, g, b, a;
};

struct QpaShape {
  uint32_t flags = 2;  // billboard
  float size_x = 1, size_y = 1;
  uint16_t blend = 0;
  uint8_t alpha_compare = 0, alpha_ref0 = 0, alpha_ref1 = 0, depth = 0;
  uint8_t tex_anim = 0;  // bit 0 on, bits 2-4 type
  uint8_t tex_index = 0;
  uint8_t colour_anim = 0;  // bit 1 primary, bit 3 environment, bits 4-6 type
  int16_t colour_last = 0;
  uint8_t prm[4] = {255, 255, 255, 255}, env[4] = {255, 255, 255, 255};
  uint8_t offset_range = 0, colour_mask = 0, tex_mask = 0;
  std::vector<float> scroll;           // ten values when flag bit 24 is set
  std::vector<uint8_t> tex_keys;       // texture animation indices
  std::vector<QpaColourKey> prm_keys;  // written after the tables
  std::vector<QpaColourKey> env_keys;  // empty: shares the primary list
  bool shared_keys = false;            // both offsets point at prm_keys
};

struct QpaExtraShape {
  uint32_t flags = 0;
  float scale_in_end = 0, scale_out_start = 1, scale_in_x = 1, scale_out_x = 1;
  float scale_in_y = 1, scale_out_y = 1, scale_random = 0;
  int16_t cycle_x = 1, cycle_y = 1;
  float alpha_in_end = 0, alpha_out_start = 1, alpha_in = 1, alpha_base = 1, alpha_out = 1;
  float wave_speed = 0, wave_random = 0, wave_amplitude = 0;
  float rot_angle = 0, rot_angle_random = 0, rot_speed = 0, rot_speed_random = 0, rot_dir_ratio = 1;
};

struct QpaChildShape {
  uint32_t flags = 2;  // billboard children
  float pos_random = 0, base_vel = 0, base_vel_random = 0, vel_inherit = 0, gravity = 0;
  float size_x = 1, size_y = 1, scale_inherit = 1, alpha_inherit = 1, colour_inherit = 1;
  uint8_t prm[4] = {255, 255, 255, 255}, env[4] = {255, 255, 255, 255};
  float timing = 0;
  int16_t lifetime = 5, rate = 1;
  uint8_t step = 0, tex_index = 0;
  int16_t rot_speed = 0;
};

struct QpaExtraTexture {
  uint32_t flags = 0;
  float matrix[6] = {0.5f, 0, 0, 0, 0.5f, 0};
  int8_t scale_exp = 0;
  uint8_t ind_index = 0, sub_index = 0;
};

struct QpaField {
  uint32_t flags = 0;  // gravity, into the acceleration
  float position[3] = {0, 0, 0}, direction[3] = {0, -1, 0};
  float magnitude = 1, magnitude2 = 0, distance = 0;
  float fade_in_end = 0, fade_out_start = 1, enter = 0, leave = 1;
  uint8_t cycle = 0;
};

struct QpaKey {
  float frame, value, in_tangent, out_tangent;
};

QpaBytes qpa_emitter(const QpaEmitter& e = {});
QpaBytes qpa_base_shape(const QpaShape& s = {});
QpaBytes qpa_extra_shape(const QpaExtraShape& s = {});
QpaBytes qpa_child_shape(const QpaChildShape& s = {});
QpaBytes qpa_extra_texture(const QpaExtraTexture& t = {});
QpaBytes qpa_field(const QpaField& f = {});
QpaBytes qpa_key(uint8_t target, const std::vector<QpaKey>& keys, bool loop = false);
QpaBytes qpa_texture_table(const std::vector<uint16_t>& numbers);
// Any tag with `body` bytes after the head.
QpaBytes qpa_block(const std::string& tag, const QpaBytes& body);

struct QpaResource {
  uint16_t id = 0;
  std::vector<QpaBytes> blocks;
  int field_count = -1;  // -1: the number of FLD1 blocks
  int key_count = -1;    // -1: the number of KFA1 blocks
};

struct QpaTexture {
  QpaTexture(std::string n, QpaBytes i = {}) : name(std::move(n)), image(std::move(i)) {}
  std::string name;
  QpaBytes image;  // 32-byte image header and data; empty: an 8x4 I8 image
};

QpaBytes qpa_container(const std::vector<QpaResource>& resources,
                       const std::vector<QpaTexture>& textures = {}, const std::string& version = "2-10");

}  // namespace test_support
