/*
 * Serialises emitter, shape, field and key descriptions into big-endian blocks and packs them into
 * one container. The block builders write their input in a fixed order, so the sequence of calls
 * is the layout, and reordering them changes the format. qpa_container takes blocks that are
 * already finished, reads their tags to count fields and key tracks, writes the resources first
 * and appends the textures after them.
 */
#include "support/qpa_writer.h"

#include "support/resource_builders.h"

namespace test_support {
namespace {

// Reads the first four bytes in big-endian order without a length check, so a block must have at
// least those four.
uint32_t tag_at(const QpaBytes& block) {
  return uint32_t(block[0]) << 24 | uint32_t(block[1]) << 16 | uint32_t(block[2]) << 8 | block[3];
}

void f32s(BeWriter& b, const float* v, int n) {
  for (int i = 0; i < n; ++i) b.f32(v[i]);
}

void rgba(BeWriter& b, const uint8_t* c) {
  for (int i = 0; i < 4; ++i) b.u8(c[i]);
}

}  // namespace

QpaBytes qpa_emitter(const QpaEmitter& e) {
  BeWriter b = block_head("BEM1");
  b.u32(e.flags).u32(e.user_word);
  f32s(b, e.scale, 3);
  f32s(b, e.translate, 3);
  f32s(b, e.direction, 3);
  for (float v : {e.vel_omni, e.vel_axis, e.vel_random, e.vel_dir, e.spread, e.vel_ratio, e.rate,
                  e.rate_random, e.life_random, e.sweep, e.min_radius, e.air, e.moment_random}) {
    b.f32(v);
  }
  for (int16_t v : e.rotation) b.u16(uint16_t(v));
  b.u16(uint16_t(e.max_frame)).u16(uint16_t(e.start_frame)).u16(uint16_t(e.lifetime));
  b.u16(e.volume_size).u16(e.divisions).u8(e.rate_step).zeros(3);
  return finish_block(b);
}

QpaBytes qpa_base_shape(const QpaShape& s) {
  BeWriter b = block_head("BSP1");
  uint32_t flags = s.flags;
  if (!s.scroll.empty()) flags |= 1u << 24;
  // The fixed part is 52 bytes with the block head, and scroll data adds ten floats. Scroll data
  // and two texture keys put the first colour key at 52 + 40 + 2 = 94; the position is not
  // aligned.
  const size_t tables = 52 + (s.scroll.empty() ? 0 : 40) + s.tex_keys.size();
  const size_t prm_at = tables;
  // A colour key takes 6 bytes, so three `prm` keys at 52 put the `env` keys at 70. If the keys
  // are shared or `env_keys` is empty, both offsets are the same.
  const size_t env_at = s.shared_keys || s.env_keys.empty() ? prm_at : prm_at + 6 * s.prm_keys.size();
  // With shared keys the count is that of `prm_keys`, and `env_keys` is neither counted nor
  // written.
  const size_t env_count = s.shared_keys ? s.prm_keys.size() : s.env_keys.size();
  b.u32(flags).u16(uint16_t(prm_at)).u16(uint16_t(env_at));
  b.f32(s.size_x).f32(s.size_y).u16(s.blend);
  b.u8(s.alpha_compare).u8(s.alpha_ref0).u8(s.alpha_ref1).u8(s.depth);
  b.u8(s.tex_anim).u8(uint8_t(s.tex_keys.size())).u8(s.tex_index).u8(s.colour_anim);
  b.u8(uint8_t(s.prm_keys.size())).u8(uint8_t(env_count)).u16(uint16_t(s.colour_last));
  rgba(b, s.prm);
  rgba(b, s.env);
  b.u8(s.offset_range).u8(s.colour_mask).u8(s.tex_mask).zeros(3);
  // The data must follow in the order the offsets assume: scroll, texture keys, `prm` keys, `env`
  // keys.
  for (float v : s.scroll) b.f32(v);
  for (uint8_t k : s.tex_keys) b.u8(k);
  auto keys = [&](const std::vector<QpaColourKey>& list) {
    for (const QpaColourKey& k : list) b.u16(k.frame).u8(k.r).u8(k.g).u8(k.b).u8(k.a);
  };
  keys(s.prm_keys);
  if (!s.shared_keys) keys(s.env_keys);
  return finish_block(b);
}

QpaBytes qpa_extra_shape(const QpaExtraShape& s) {
  BeWriter b = block_head("ESP1");
  b.u32(s.flags);
  for (float v : {s.scale_in_end, s.scale_out_start, s.scale_in_x, s.scale_out_x, s.scale_in_y,
                  s.scale_out_y, s.scale_random}) {
    b.f32(v);
  }
  b.u16(uint16_t(s.cycle_x)).u16(uint16_t(s.cycle_y));
  for (float v : {s.alpha_in_end, s.alpha_out_start, s.alpha_in, s.alpha_base, s.alpha_out, s.wave_speed,
                  s.wave_random, s.wave_amplitude, s.rot_angle, s.rot_angle_random, s.rot_speed,
                  s.rot_speed_random, s.rot_dir_ratio}) {
    b.f32(v);
  }
  return finish_block(b);
}

QpaBytes qpa_child_shape(const QpaChildShape& s) {
  BeWriter b = block_head("SSP1");
  b.u32(s.flags);
  for (float v : {s.pos_random, s.base_vel, s.base_vel_random, s.vel_inherit, s.gravity, s.size_x, s.size_y,
                  s.scale_inherit, s.alpha_inherit, s.colour_inherit}) {
    b.f32(v);
  }
  rgba(b, s.prm);
  rgba(b, s.env);
  b.f32(s.timing).u16(uint16_t(s.lifetime)).u16(uint16_t(s.rate)).u8(s.step).u8(s.tex_index);
  b.u16(uint16_t(s.rot_speed));
  return finish_block(b);
}

QpaBytes qpa_extra_texture(const QpaExtraTexture& t) {
  BeWriter b = block_head("ETX1");
  b.u32(t.flags);
  f32s(b, t.matrix, 6);
  b.u8(uint8_t(t.scale_exp)).u8(t.ind_index).u8(t.sub_index).u8(0);
  return finish_block(b);
}

QpaBytes qpa_field(const QpaField& f) {
  BeWriter b = block_head("FLD1");
  b.u32(f.flags);
  f32s(b, f.position, 3);
  f32s(b, f.direction, 3);
  for (float v : {f.magnitude, f.magnitude2, f.distance, f.fade_in_end, f.fade_out_start, f.enter, f.leave}) {
    b.f32(v);
  }
  b.u8(f.cycle).zeros(3);
  return finish_block(b);
}

QpaBytes qpa_key(uint8_t target, const std::vector<QpaKey>& keys, bool loop) {
  BeWriter b = block_head("KFA1");
  // The count is a single byte, so a track can hold at most 255 keys.
  b.u8(target).u8(uint8_t(keys.size())).u8(0).u8(loop ? 1 : 0);
  for (const QpaKey& k : keys) b.f32(k.frame).f32(k.value).f32(k.in_tangent).f32(k.out_tangent);
  return finish_block(b);
}

QpaBytes qpa_texture_table(const std::vector<uint16_t>& numbers) {
  BeWriter b = block_head("TDB1");
  for (uint16_t n : numbers) b.u16(n);
  return finish_block(b);
}

QpaBytes qpa_block(const std::string& tag, const QpaBytes& body) {
  BeWriter b = block_head(tag);
  b.bytes(body);
  return finish_block(b);
}

QpaBytes qpa_container(const std::vector<QpaResource>& resources, const std::vector<QpaTexture>& textures,
                       const std::string& version) {
  BeWriter c;
  // `version` must be four characters long: then the zero word sits at 12, where the offset is
  // patched later.
  c.text("QPAC").text(version).u16(uint16_t(resources.size())).u16(uint16_t(textures.size())).u32(0);
  for (const QpaResource& r : resources) {
    int fields = 0, keys = 0;
    for (const QpaBytes& block : r.blocks) {
      fields += tag_at(block) == 0x464C4431;  // FLD1
      keys += tag_at(block) == 0x4B464131;    // KFA1
    }
    c.u16(r.id).u16(uint16_t(r.blocks.size()));
    // A negative count means the number found in the blocks; any other value is written as given,
    // even if it disagrees with them.
    c.u8(uint8_t(r.field_count < 0 ? fields : r.field_count)).u8(uint8_t(r.key_count < 0 ? keys : r.key_count));
    c.u8(0x5A).u8(0);
    for (const QpaBytes& block : r.blocks) c.bytes(block);
  }
  // Done before the first texture is added, so the word holds the end of the resources, which is
  // 16 when there are none.
  c.put32(12, uint32_t(c.size()));
  for (const QpaTexture& t : textures) {
    QpaBytes image = t.image;
    if (image.empty()) {
      BeWriter h;  // 8x4 8-bit intensity, image right after the header
      h.u8(1).u8(2).u16(8).u16(4).u8(1).u8(1).u8(0).u8(1).u16(0).u32(0);
      h.u8(0).u8(0).u8(0).u8(0).u8(1).u8(1).u8(0).u8(0).u8(1).u8(0).u16(0).u32(0);
      // A 32-byte header and 8 x 4 one-byte texels make 64 bytes.
      h.pad_to(32 + 32);
      image = h.data();
    }
    BeWriter e;
    e.text("TEX1").u32(uint32_t(32 + image.size())).u32(0);
    // The name field runs from 12 to 32, so a name cut to 19 characters still has one byte of
    // padding behind it.
    std::string name = t.name.substr(0, 19);
    e.text(name).pad_to(32);
    e.bytes(image);
    c.bytes(e.data());
  }
  return std::move(c.data());
}

}  // namespace test_support
