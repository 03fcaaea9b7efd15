// The texture environment's combiners, registers, selections, stage order
// and alpha compare.
#include "vesper/vx/tev.h"

#include "vesper/vx/shadow.h"
#include "vx/bit_field.h"
#include "vx/command_write.h"

namespace vesper::vx {
namespace {

// Packs combiner, colour, selection and stage-order settings into BP register words and writes
// them to the command stream. Several setters own different bits of the same word, so those words
// live in the shared shadow state: a setter replaces its own field there and sends the whole word,
// which keeps its neighbours' bits. Colour registers and the alpha compare carry all their fields
// in one call and go out without a shadow copy. The stage count is only stored and flagged dirty
// here.
constexpr uint32_t kKonstBit = 1u << 23;

// Colour inputs the presets use.
constexpr uint32_t kCcPrev = 0, kCcTexC = 8, kCcTexA = 9, kCcRasC = 10, kCcOne = 12, kCcZero = 15;
// Alpha inputs.
constexpr uint32_t kCaPrev = 0, kCaTexA = 4, kCaRasA = 5, kCaZero = 7;

// Stage and register numbers index the shadow arrays; a caller error must
// not write past them.
uint32_t stage_index(uint32_t stage) { return stage & 15; }

// Bits 16-23 of a combiner word: operation, bias, scale, clamp, output.
uint32_t combiner_op(uint32_t word, uint32_t op, uint32_t bias, uint32_t scale, bool clamp,
                     uint32_t out_reg) {
  // For operations above 1, bit 0 still goes to bit 18 and the next two bits take the scale field,
  // so the caller's bias and scale are ignored. Operation 11 sets bit 18, bias 3 and scale (11 >>
  // 1) & 3 = 1.
  word = set_field(word, 18, 1, op & 1);
  if (op <= 1) {
    word = set_field(word, 16, 2, bias);
    word = set_field(word, 20, 2, scale);
  } else {
    // Comparisons: the bias field holds 3 and the scale field the kind.
    word = set_field(word, 16, 2, 3);
    word = set_field(word, 20, 2, (op >> 1) & 3);
  }
  word = set_field(word, 19, 1, clamp ? 1 : 0);
  return set_field(word, 22, 2, out_reg);
}

// Each colour register takes two consecutive BP registers, so reg 3 lands at the base plus 6 and
// plus 7. Callers put red and alpha in the first word, blue and green in the second; extra is set
// in both.
void write_color_pair(uint32_t reg, uint32_t lo_a, uint32_t hi_a, uint32_t lo_b, uint32_t hi_b,
                      uint32_t extra) {
  const auto first = static_cast<uint8_t>(BP_REG_TEV_REG_RA_ID + 2 * (reg & 3));
  write_bp(first, lo_a | hi_a << 12 | extra);
  write_bp(static_cast<uint8_t>(first + 1), lo_b | hi_b << 12 | extra);
}

// Codes 0, 2 and 4 share one result and 1, 3 and 5 the other; 6 gives the zero colour, and 7 and 8
// map to 5 and 6.
uint32_t channel_code(uint32_t channel) {
  constexpr uint32_t kCodes[9] = {0, 1, 0, 1, 0, 1, 7, 5, 6};
  return channel < 9 ? kCodes[channel] : 7;  // 0xFF: no channel, the zero colour
}

}  // namespace

// The inputs fill bits 0-15 with d lowest; the operation bits above them stay. Modulate on stage 0
// passes 15, 8, 10, 15 and stores 0xF8AF.
void set_tev_color_in(uint32_t stage, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  uint32_t& word = shadow().tev_color_env[stage_index(stage)];
  word = set_field(word, 0, 16, (a & 15) << 12 | (b & 15) << 8 | (c & 15) << 4 | (d & 15));
  write_bp_word(word);
}

// Alpha inputs are three bits each and start at bit 4, because the low four bits of this word
// belong to set_tev_swap_mode.
void set_tev_alpha_in(uint32_t stage, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  uint32_t& word = shadow().tev_alpha_env[stage_index(stage)];
  word = set_field(word, 4, 12, (a & 7) << 9 | (b & 7) << 6 | (c & 7) << 3 | (d & 7));
  write_bp_word(word);
}

void set_tev_color_op(uint32_t stage, uint32_t op, uint32_t bias, uint32_t scale, bool clamp,
                      uint32_t out_reg) {
  uint32_t& word = shadow().tev_color_env[stage_index(stage)];
  word = combiner_op(word, op, bias, scale, clamp, out_reg);
  write_bp_word(word);
}

void set_tev_alpha_op(uint32_t stage, uint32_t op, uint32_t bias, uint32_t scale, bool clamp,
                      uint32_t out_reg) {
  uint32_t& word = shadow().tev_alpha_env[stage_index(stage)];
  word = combiner_op(word, op, bias, scale, clamp, out_reg);
  write_bp_word(word);
}

// Sets both input words and then both operations, so one call sends the stage's colour and alpha
// words twice each. An unknown preset keeps the old inputs but still resets the operations.
void set_tev_op(uint32_t stage, uint32_t preset) {
  // Stage 0 starts from the rasterised colour, later stages from the
  // previous stage's result.
  const uint32_t c = stage == 0 ? kCcRasC : kCcPrev;
  const uint32_t a = stage == 0 ? kCaRasA : kCaPrev;
  switch (preset) {
    case 0:  // modulate
      set_tev_color_in(stage, kCcZero, kCcTexC, c, kCcZero);
      set_tev_alpha_in(stage, kCaZero, kCaTexA, a, kCaZero);
      break;
    case 1:  // decal
      set_tev_color_in(stage, c, kCcTexC, kCcTexA, kCcZero);
      set_tev_alpha_in(stage, kCaZero, kCaZero, kCaZero, a);
      break;
    case 2:  // blend
      set_tev_color_in(stage, c, kCcOne, kCcTexC, kCcZero);
      set_tev_alpha_in(stage, kCaZero, kCaTexA, a, kCaZero);
      break;
    case 3:  // replace
      set_tev_color_in(stage, kCcZero, kCcZero, kCcZero, kCcTexC);
      set_tev_alpha_in(stage, kCaZero, kCaZero, kCaZero, kCaTexA);
      break;
    case 4:  // pass colour
      set_tev_color_in(stage, kCcZero, kCcZero, kCcZero, c);
      set_tev_alpha_in(stage, kCaZero, kCaZero, kCaZero, a);
      break;
    default:
      break;
  }
  set_tev_color_op(stage, 0, 0, 0, true, 0);
  set_tev_alpha_op(stage, 0, 0, 0, true, 0);
}

void set_tev_color(uint32_t reg, VXColor color) {
  write_color_pair(reg, color.r, color.a, color.b, color.g, 0);
}

void set_tev_color_s10(uint32_t reg, VXColorS10 color) {
  // The mask keeps 11 bits of two's complement, so -1 becomes 0x7FF. Without it the sign bits of a
  // negative red or blue would run into the component stored from bit 12.
  const auto low11 = [](int16_t v) { return static_cast<uint32_t>(v) & 0x7FF; };
  write_color_pair(reg, low11(color.r), low11(color.a), low11(color.b), low11(color.g), 0);
}

// Uses the same register numbers as set_tev_color; bit 23 in both words is what marks the pair as
// a constant colour.
void set_tev_k_color(uint32_t konst, VXColor color) {
  write_color_pair(konst, color.r, color.a, color.b, color.g, kKonstBit);
}

// Two stages share a word: an even stage has its colour selector in bits 4-8, an odd one in bits
// 14-18. Stage 5 therefore changes bits 14-18 of word 2.
void set_tev_k_color_sel(uint32_t stage, uint32_t selector) {
  stage = stage_index(stage);
  uint32_t& word = shadow().tev_ksel[stage / 2];
  word = set_field(word, stage % 2 == 0 ? 4 : 14, 5, selector);
  write_bp_word(word);
}

void set_tev_k_alpha_sel(uint32_t stage, uint32_t selector) {
  stage = stage_index(stage);
  uint32_t& word = shadow().tev_ksel[stage / 2];
  word = set_field(word, stage % 2 == 0 ? 9 : 19, 5, selector);
  write_bp_word(word);
}

void set_tev_swap_mode(uint32_t stage, uint32_t ras_table, uint32_t tex_table) {
  uint32_t& word = shadow().tev_alpha_env[stage_index(stage)];
  word = set_field(word, 0, 4, (ras_table & 3) | (tex_table & 3) << 2);
  write_bp_word(word);
}

// A table is split over two selector words, red and green in the first, blue and alpha in the
// second. The identity order 0, 1, 2, 3 stores 4 and 14. These words also hold the stages'
// constant selectors, which stay as they were.
void set_tev_swap_mode_table(uint32_t table, uint32_t red, uint32_t green, uint32_t blue,
                             uint32_t alpha) {
  table &= 3;
  uint32_t& first = shadow().tev_ksel[2 * table];
  first = set_field(first, 0, 4, (red & 3) | (green & 3) << 2);
  write_bp_word(first);
  uint32_t& second = shadow().tev_ksel[2 * table + 1];
  second = set_field(second, 0, 4, (blue & 3) | (alpha & 3) << 2);
  write_bp_word(second);
}

void set_tev_order(uint32_t stage, uint32_t coord, uint32_t map, uint32_t channel) {
  stage = stage_index(stage);
  ShadowState& s = shadow();
  s.tev_tex_map[stage] = map;
  const uint32_t coord_field = coord < 8 ? coord : 0;
  // Bit 0x100 turns the lookup off but keeps the map number: 0x102 gives map field 2 with enable
  // 0, and 0xFF gives 0 with enable 0.
  const uint32_t map_bits = map & ~0x100u;
  const uint32_t map_field = map_bits < 8 ? map_bits : 0;
  const uint32_t enable = map == 0xFF || (map & 0x100) != 0 ? 0 : 1;
  const uint32_t half = map_field | coord_field << 3 | enable << 6 | channel_code(channel) << 7;
  uint32_t& word = s.tev_order[stage / 2];
  // Each word orders two stages, ten bits apiece. Stage 3 with coordinate 1, map 2 and channel 4
  // packs 2 | 8 | 64 = 0x4A into bits 12-21 of word 1.
  word = set_field(word, stage % 2 == 0 ? 0 : 12, 10, half);
  write_bp_word(word);
  s.dirty |= kDirtyTexCoordScale;
}

void set_num_tev_stages(uint32_t count) {
  ShadowState& s = shadow();
  // The field holds count - 1 in four bits, so count must be 1 to 16. The same word carries the
  // channel count from set_num_chans.
  s.gen_mode = set_field(s.gen_mode, 10, 4, count - 1);
  s.dirty |= kDirtyGenMode;
}

void set_alpha_compare(uint32_t comp0, uint8_t ref0, uint32_t op, uint32_t comp1, uint8_t ref1) {
  write_bp(BP_REG_ALPHA_COMPARE_ID, static_cast<uint32_t>(ref0) | static_cast<uint32_t>(ref1) << 8 |
                                        (comp0 & 7) << 16 | (comp1 & 7) << 19 | (op & 3) << 22);
}

void set_z_texture(uint32_t, uint32_t, uint32_t) {}

}  // namespace vesper::vx
