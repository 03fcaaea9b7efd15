// File: Quarto/Q3D/Q3DVD.cpp
//
// BP, XF and CP writers of material state into the current display list.
#include "Quarto/Q3D/Q3DVD.h"

#include <cstring>

#include "Quarto/Q3D/Q3DSys.h"
#include "vesper/os/memory.h"
#include "vesper/vd/vd.h"

namespace {

// Encodes material, light, texture and fog state as register writes in the current display list.
// Most functions pack their arguments into 24-bit BP values or XF blocks and send them through the
// small writers for BP words and XF headers. Those writers do not check for space: some functions
// call Q3DVDRoom first, while others, among them the light, fog and texture setters, leave that to
// their caller. The packing keeps sizes as size minus one and fractions as fixed-point integers.
std::uint32_t floatBits(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return bits;
}

// Texture register of a map from its maps 0-3 and maps 4-7 bases.
std::uint8_t texRegister(std::uint8_t low, std::uint8_t high, std::uint32_t map) {
  map &= 7;
  return static_cast<std::uint8_t>(map < 4 ? low + map : high + (map - 4));
}

constexpr std::uint8_t kCullCode[4] = {0, 2, 1, 3};
constexpr std::uint8_t kMinFilterCode[6] = {0, 4, 1, 5, 2, 6};
constexpr std::uint8_t kChannelCode[16] = {0, 1, 0, 1, 0, 1, 7, 5, 6, 0, 0, 0, 0, 0, 0, 7};
constexpr std::uint8_t kIndMtxRow[12] = {0, 0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 2};
constexpr std::uint16_t kTexGenRow[21] = {0x5000, 0x5080, 0x5180, 0x5200, 0x5280, 0x5300, 0x5380,
                                          0x5400, 0x5480, 0x5500, 0x5580, 0x5600, 0x0280, 0x1280,
                                          0x2280, 0x3280, 0x4280, 0x5280, 0x6280, 0x5100, 0x5100};

void writeFloats(const float* values, int count) {
  for (int i = 0; i < count; ++i) vesper::vd::write_u32(floatBits(values[i]));
}

// Fixed point with ten fraction bits, cut to eleven bits in two's complement: 0.5 becomes 512 and
// -0.5 becomes 0x600. Values must lie from -1 up to, but not including, 1; 1.0 would give the same
// bits as -1.0.
std::uint32_t indEntry(float v) {
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 1024.0f)) & 0x7FF;
}

}  // namespace

// Only checks, and reports through overflowed; it returns nothing, so the caller goes on to write
// either way. Callers pass the exact byte count: 5 for a BP write, 6 for a CP write, and 5 plus 4
// per word for an XF block.
void Q3DVDRoom(std::uint32_t bytes) {
  VDLObj* dl = vesper::vd::current_dl;
  if (dl != nullptr && static_cast<std::uint32_t>(dl->end - dl->cursor) < bytes) {
    vesper::vd::overflowed();
  }
}

// The mask keeps high bits of value, such as those of a negative number, from changing the
// register id in the top byte.
void Q3DVDWriteBP(std::uint8_t reg, std::uint32_t value) {
  vesper::vd::write_bp(static_cast<std::uint32_t>(reg) << 24 | (value & 0xFFFFFF));
}

// The length field holds words - 1, so a count of 0 would be written as 0xFFFF; callers must pass
// at least 1.
void Q3DVDWriteXFHeader(std::uint16_t address, std::uint16_t words) {
  vesper::vd::write_u8(0x10);
  vesper::vd::write_u16(static_cast<std::uint16_t>(words - 1));
  vesper::vd::write_u16(address);
}

void Q3DVDWriteU64(std::uint64_t value) { vesper::vd::write_u64(value); }

// Gives the highest set bit: mask 0x05 gives 2. An empty mask, or a highest bit above 7, gives
// light 0. The zero test has to come first, since the loop ends only at a set bit.
std::uint32_t Q3DLightIndex(std::uint32_t mask) {
  if (mask == 0) return 0;
  std::uint32_t n = 31;
  while ((mask & (1u << n)) == 0) --n;
  return n < 8 ? n : 0;
}

void Q3DVDSetGenMode(std::uint8_t texGens, std::uint8_t channels, std::uint8_t tevStages,
                     std::uint8_t indStages, std::uint32_t cullMode) {
  Q3DVDRoom(10);
  // A cull mode outside the table (a material file's 0xFF default among
  // them) culls nothing rather than reading past the table.
  const std::uint32_t cull = cullMode < 4 ? kCullCode[cullMode] : 0;
  // Register 0xFE limits which bits the next BP write may change, so it must come directly before
  // that write. The set bits cover the five fields packed below and leave the rest of register 0
  // alone.
  Q3DVDWriteBP(0xFE, 0x07FC3F);
  // The stage count is stored minus one, so tevStages must be at least 1. With 2 texgens, 1
  // channel, 3 stages, no indirect stages and cull mode 2 the value is 0x4812.
  Q3DVDWriteBP(0x00, texGens | channels << 4 | ((tevStages - 1u) & 0xF) << 10 | cull << 14 |
                         static_cast<std::uint32_t>(indStages) << 16);
}

void Q3DVDSetGenModeCounts(std::uint8_t texGens, std::uint8_t tevStages, std::uint8_t indStages) {
  Q3DVDRoom(10);
  // A narrower mask than in Q3DVDSetGenMode: the channel count and cull mode keep their current
  // values.
  Q3DVDWriteBP(0xFE, 0x073C0F);
  Q3DVDWriteBP(0x00, texGens | ((tevStages - 1u) & 0xF) << 10 |
                         static_cast<std::uint32_t>(indStages) << 16);
}

// Each light owns 16 words, so light 2 has its position at 0x62A. Within a light, colour is word
// 3, attenuation words 4 to 9, position 10 to 12 and direction 13 to 15.
void Q3DVDSetLightPos(std::uint32_t mask, float x, float y, float z) {
  const float v[3] = {x, y, z};
  Q3DVDWriteXFHeader(static_cast<std::uint16_t>(0x60A + 16 * Q3DLightIndex(mask)), 3);
  writeFloats(v, 3);
}

void Q3DVDSetLightDir(std::uint32_t mask, float x, float y, float z) {
  const float v[3] = {x, y, z};
  Q3DVDWriteXFHeader(static_cast<std::uint16_t>(0x60D + 16 * Q3DLightIndex(mask)), 3);
  writeFloats(v, 3);
}

void Q3DVDSetLightColor(std::uint32_t mask, std::uint32_t rgba) {
  Q3DVDWriteXFHeader(static_cast<std::uint16_t>(0x603 + 16 * Q3DLightIndex(mask)), 1);
  vesper::vd::write_u32(rgba);
}

void Q3DVDSetLightAttn(std::uint32_t mask, float a0, float a1, float a2, float k0, float k1,
                       float k2) {
  const float v[6] = {a0, a1, a2, k0, k1, k2};
  Q3DVDWriteXFHeader(static_cast<std::uint16_t>(0x604 + 16 * Q3DLightIndex(mask)), 6);
  writeFloats(v, 6);
}

// Walks the list up to attribute 0xFF and packs the formats into three CP words. Attributes
// missing from the list keep the defaults set first, a null list gives defaults throughout, and a
// repeated attribute takes its last entry.
void Q3DVDSetVtxAttrFmtv(std::uint32_t format, const Q3DVtxAttrFmt* list, bool nbt) {
  struct Fmt {
    std::uint32_t count, type, frac;
  };
  Fmt pos{1, 4, 0};
  Fmt nrm{0, 4, 0};
  std::uint32_t nrmIndex3 = 0;
  Fmt clr[2] = {{1, 5, 0}, {1, 5, 0}};
  Fmt tex[8];
  for (Fmt& t : tex) t = Fmt{1, 4, 0};
  for (; list != nullptr && list->attr != 0xFF; ++list) {
    const Fmt value{list->count, list->type, list->frac};
    const std::uint32_t attr = list->attr;
    if (attr == 9) {
      pos = value;
    } else if (attr == 10 || attr == 25) {
      nrm = value;
      // The normal's count field is one bit wide, so a count of 2 is stored as 1 and told apart by
      // nrmIndex3, which ends up in bit 31 of the first word.
      nrm.count = (nbt || list->count == 2) ? 1 : list->count;
      nrmIndex3 = list->count == 2 ? 1 : 0;
    } else if (attr == 11 || attr == 12) {
      clr[attr - 11] = value;
    } else if (attr >= 13 && attr <= 20) {
      tex[attr - 13] = value;
    }
  }
  const std::uint32_t a = (pos.count & 1) | (pos.type & 7) << 1 | (pos.frac & 0x1F) << 4 |
                          (nrm.count & 1) << 9 | (nrm.type & 7) << 10 | (clr[0].count & 1) << 13 |
                          (clr[0].type & 7) << 14 | (clr[1].count & 1) << 17 |
                          (clr[1].type & 7) << 18 | (tex[0].count & 1) << 21 |
                          (tex[0].type & 7) << 22 | (tex[0].frac & 0x1F) << 25 | 1u << 30 |
                          nrmIndex3 << 31;
  // Texture coordinate 4 is split over two words: count and type are at the top of this one, its
  // fraction at the bottom of the next.
  const std::uint32_t b = (tex[1].count & 1) | (tex[1].type & 7) << 1 | (tex[1].frac & 0x1F) << 4 |
                          (tex[2].count & 1) << 9 | (tex[2].type & 7) << 10 |
                          (tex[2].frac & 0x1F) << 13 | (tex[3].count & 1) << 18 |
                          (tex[3].type & 7) << 19 | (tex[3].frac & 0x1F) << 22 |
                          (tex[4].count & 1) << 27 | (tex[4].type & 7) << 28 | 1u << 31;
  const std::uint32_t c = (tex[4].frac & 0x1F) | (tex[5].count & 1) << 5 | (tex[5].type & 7) << 6 |
                          (tex[5].frac & 0x1F) << 9 | (tex[6].count & 1) << 14 |
                          (tex[6].type & 7) << 15 | (tex[6].frac & 0x1F) << 18 |
                          (tex[7].count & 1) << 23 | (tex[7].type & 7) << 24 |
                          (tex[7].frac & 0x1F) << 27;
  Q3DVDRoom(18);
  vesper::vd::write_cp(static_cast<std::uint8_t>(0x70 + format), a);
  vesper::vd::write_cp(static_cast<std::uint8_t>(0x80 + format), b);
  vesper::vd::write_cp(static_cast<std::uint8_t>(0x90 + format), c);
}

// Starts from the source's row, or 0x5280 for a source outside the table, and adds the bits of the
// type; types 1 and above 10 add none. Source 0 gives 0x5004, which becomes 0x5006 for type 0 and
// 0xD014 for type 3. The rows leave the added bits clear, so the additions cannot carry into other
// fields.
std::uint32_t Q3DVDTexCoordGenWord(std::uint32_t type, std::uint32_t source) {
  std::uint32_t word = source < 21 ? kTexGenRow[source] : 0x5280;
  if (source < 4) word |= 4;
  if (type >= 2 && type <= 9) {
    word += 0x10 + ((type - 2) << 15);
  } else if (type == 10) {
    word += source == 19 ? 0x20 : 0x30;
  } else if (type == 0) {
    word += 2;
  }
  return word;
}

void Q3DVDSetTexCoordGen(std::uint32_t type, std::uint32_t source) {
  vesper::vd::write_u32(Q3DVDTexCoordGenWord(type, source));
}

void Q3DVDLoadTexCoordGens(std::uint32_t count, const Q3DTexCoordGen* coords) {
  // Two 5-byte headers and two words per texgen.
  Q3DVDRoom(8 * count + 10);
  if (count == 0) return;  // an XF block of no words does not exist
  Q3DVDWriteXFHeader(0x1040, static_cast<std::uint16_t>(count));
  for (std::uint32_t i = 0; i < count; ++i) Q3DVDSetTexCoordGen(coords[i].type, coords[i].source);
  Q3DVDWriteXFHeader(0x1050, static_cast<std::uint16_t>(count));
  const bool post = (q3dSys.mFlags & Q3DSys::kPostTexMtx) != 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    // 3 * i matches where Q3DTexMtx::load puts post matrix i: for i = 2, slot 70 less the base of
    // 64 is 6. Texgens with matrix id 60, and all of them when the post-matrix flag is off, get
    // 61.
    vesper::vd::write_u32(post && coords[i].matrix != 60 ? 3 * i : 61);
  }
}

// Each coordinate has a register pair from 0x30 on, S first and then T, so coordinate 2 uses 0x34
// and 0x35. Sizes are stored minus one: 64 becomes 63.
void Q3DVDSetTexCoordScale(std::uint32_t coord, std::uint16_t sSize, std::uint8_t sBias,
                           std::uint8_t sWrap, std::uint16_t tSize, std::uint8_t tBias,
                           std::uint8_t tWrap) {
  Q3DVDRoom(15);
  Q3DVDWriteBP(0xFE, 0x03FFFF);
  Q3DVDWriteBP(static_cast<std::uint8_t>(0x30 + 2 * coord),
               ((sSize - 1u) & 0xFFFF) | static_cast<std::uint32_t>(sBias) << 16 |
                   static_cast<std::uint32_t>(sWrap) << 17);
  Q3DVDWriteBP(static_cast<std::uint8_t>(0x31 + 2 * coord),
               ((tSize - 1u) & 0xFFFF) | static_cast<std::uint32_t>(tBias) << 16 |
                   static_cast<std::uint32_t>(tWrap) << 17);
}

void Q3DVDSetTexLookupMode(std::uint32_t map, std::uint32_t wrapS, std::uint32_t wrapT,
                           std::uint32_t minFilter, std::uint32_t magFilter, float minLod,
                           float maxLod, float lodBias, std::uint8_t biasClamp,
                           std::uint8_t edgeLod, std::uint32_t maxAniso) {
  const std::uint32_t minCode = minFilter < 6 ? kMinFilterCode[minFilter] : 0;
  // The bias is signed with five fraction bits: -0.5 becomes -16, stored as 0xF0. The LOD limits
  // below have four, so 2.5 becomes 40.
  const auto bias = static_cast<std::uint32_t>(static_cast<std::int32_t>(lodBias * 32.0f)) & 0xFF;
  // Maps 0 to 3 and 4 to 7 have separate register banks, so map 5 writes to 0xA1 here. The edgeLod
  // bit is stored inverted: 0 sets it.
  Q3DVDWriteBP(texRegister(0x80, 0xA0, map),
               wrapS | wrapT << 2 | (magFilter == 1 ? 1u : 0u) << 4 | minCode << 5 |
                   (edgeLod == 0 ? 1u : 0u) << 8 | bias << 9 | maxAniso << 19 |
                   static_cast<std::uint32_t>(biasClamp) << 21);
  const auto lo = static_cast<std::uint32_t>(static_cast<std::int32_t>(minLod * 16.0f)) & 0xFF;
  const auto hi = static_cast<std::uint32_t>(static_cast<std::int32_t>(maxLod * 16.0f)) & 0xFF;
  Q3DVDWriteBP(texRegister(0x84, 0xA4, map), lo | hi << 8);
}

// Ten bits per side, stored minus one, so sizes from 1 to 1024 can be expressed.
void Q3DVDSetTexImgAttr(std::uint32_t map, std::uint16_t width, std::uint16_t height,
                        std::uint32_t format) {
  Q3DVDWriteBP(texRegister(0x88, 0xA8, map),
               ((width - 1u) & 0x3FF) | ((height - 1u) & 0x3FF) << 10 | format << 20);
}

// The register counts in 32-byte units, so the image has to be 32-byte aligned; the low five
// address bits are dropped.
void Q3DVDSetTexImgPtr(std::uint32_t map, const void* image) {
  Q3DVDWriteBP(texRegister(0x94, 0xB4, map), vesper::os::host_to_physical(image) >> 5);
}

// value is combined with the register id unmasked, so it must fit in 24 bits or it would select
// another register.
void Q3DVDSetTexImgPtrRaw(std::uint32_t map, std::uint32_t value) {
  Q3DVDRoom(5);
  vesper::vd::write_bp(static_cast<std::uint32_t>(texRegister(0x94, 0xB4, map)) << 24 | value);
}

// The texture number itself takes the place of the image address in the register.
void Q3DVDPatchTexNo(std::uint32_t map, std::uint32_t texNo) { Q3DVDSetTexImgPtrRaw(map, texNo); }

// The address is stored relative to 0x80000 in 512-byte units: 0xF0000 becomes 0x380. It must not
// be below 0x80000.
void Q3DVDSetTexTlut(std::uint32_t map, std::uint32_t tmemAddress, std::uint32_t format) {
  Q3DVDWriteBP(texRegister(0x98, 0xB8, map), ((tmemAddress - 0x80000u) >> 9) | format << 10);
}

void Q3DVDLoadTlut(const void* palette, std::uint32_t tmemAddress, std::uint32_t sizeCode) {
  // This mask protects the low byte of register 0x0F, where Q3DVDSetIndTexOrder keeps its map
  // bits, from the zero written next. The same pair closes the load.
  Q3DVDWriteBP(0xFE, 0xFFFF00);
  Q3DVDWriteBP(0x0F, 0);
  Q3DVDWriteBP(0x64, vesper::os::host_to_physical(palette) >> 5);
  // This write starts the transfer, so the source address in 0x64 has to be set before it.
  Q3DVDWriteBP(0x65, ((tmemAddress - 0x80000u) >> 9) | sizeCode << 10);
  Q3DVDWriteBP(0xFE, 0xFFFF00);
  Q3DVDWriteBP(0x0F, 0);
}

void Q3DVDSetIndTexMtx(std::uint32_t id, const float m[2][3], std::int8_t scaleExp) {
  Q3DVDRoom(15);
  const std::uint32_t row = id < 12 ? kIndMtxRow[id] : 0;
  // The biased exponent is cut into two-bit pieces over the three column registers. For scaleExp 1
  // it is 18, binary 010010, so columns 0, 1 and 2 carry 2, 0 and 1.
  const auto q = static_cast<std::uint32_t>(scaleExp + 17);
  for (std::uint32_t c = 0; c < 3; ++c) {
    Q3DVDWriteBP(static_cast<std::uint8_t>(0x06 + 3 * row + c),
                 indEntry(m[0][c]) | indEntry(m[1][c]) << 11 | ((q >> (2 * c)) & 3) << 22);
  }
}

// One register serves two stages, and the write replaces both, so the caller supplies the scales
// of the even stage and of the odd one after it.
void Q3DVDSetIndTexCoordScale(std::uint32_t stage, std::uint8_t s0, std::uint8_t t0,
                              std::uint8_t s1, std::uint8_t t1) {
  Q3DVDRoom(5);
  Q3DVDWriteBP(static_cast<std::uint8_t>(0x25 + stage / 2),
               s0 | t0 << 4 | s1 << 8 | static_cast<std::uint32_t>(t1) << 12);
}

void Q3DVDSetIndTexOrder(std::uint32_t count, const std::uint8_t orders[4][2]) {
  Q3DVDRoom(10);
  std::uint32_t word = 0;
  for (std::uint32_t s = 0; s < 4; ++s) {
    // Six bits per stage, with the second byte of the pair below the first. Pairs {0, 1} and {2,
    // 3}, with zeros after them, give 0x4C1.
    word |= (orders[s][1] & 7u) << (6 * s) | (orders[s][0] & 7u) << (6 * s + 3);
  }
  Q3DVDWriteBP(0x27, word);
  std::uint32_t mask = 0;
  // Unlike the order word, the map mask covers just the first count stages: maps 1 and 3 give
  // 0x0A.
  for (std::uint32_t s = 0; s < count && s < 4; ++s) mask |= 1u << (orders[s][1] & 7);
  Q3DVDWriteBP(0x0F, mask);
}

void Q3DVDSetTevOrder(std::uint32_t stage, std::uint32_t coord0, std::uint32_t map0,
                      std::uint32_t channel0, std::uint32_t coord1, std::uint32_t map1,
                      std::uint32_t channel1) {
  Q3DVDRoom(5);
  // Packs one stage into 12 bits, two stages to a register. Map 0xFF or a map with bit 0x100 set
  // turns the texture off, and a coordinate above 7 is stored as 0.
  auto half = [](std::uint32_t coord, std::uint32_t map, std::uint32_t channel) {
    const std::uint32_t enable = (map == 0xFF || (map & 0x100) != 0) ? 0 : 1;
    return (map & 7) | (coord < 8 ? coord : 0) << 3 | enable << 6 |
           static_cast<std::uint32_t>(kChannelCode[channel & 15]) << 7;
  };
  Q3DVDWriteBP(static_cast<std::uint8_t>(0x28 + stage / 2),
               half(coord0, map0, channel0) | half(coord1, map1, channel1) << 12);
}

void Q3DVDSetTevKColor(std::uint32_t reg, std::uint32_t rgba) {
  Q3DVDRoom(10);
  const std::uint32_t r = rgba >> 24, g = (rgba >> 16) & 0xFF, b = (rgba >> 8) & 0xFF,
                      a = rgba & 0xFF;
  // Bit 23 tells these constant colours from the values Q3DVDSetTevColorS10 writes to the same
  // registers. 0x11223344 becomes 0x844011 here and 0x822033 in the next write.
  Q3DVDWriteBP(static_cast<std::uint8_t>(0xE0 + 2 * reg), r | a << 12 | 1u << 23);
  Q3DVDWriteBP(static_cast<std::uint8_t>(0xE1 + 2 * reg), b | g << 12 | 1u << 23);
}

void Q3DVDSetTevColorS10(std::uint32_t reg, Q3DColorS10 color) {
  Q3DVDRoom(20);
  // Keeps eleven bits in two's complement, so -1 becomes 0x7FF and cannot spill into the
  // neighbouring field.
  auto v = [](std::int16_t x) { return static_cast<std::uint32_t>(x) & 0x7FF; };
  Q3DVDWriteBP(static_cast<std::uint8_t>(0xE0 + 2 * reg), v(color.r) | v(color.a) << 12);
  // The console needs the second register written three times.
  for (int i = 0; i < 3; ++i) {
    Q3DVDWriteBP(static_cast<std::uint8_t>(0xE1 + 2 * reg), v(color.b) | v(color.g) << 12);
  }
}

void Q3DVDSetFog(std::uint32_t type, float startZ, float endZ, float nearZ, float farZ,
                 std::uint32_t rgba) {
  float a = 0.0f;
  float m = 0.5f;
  std::int32_t x = 1;
  std::uint32_t c = 0;
  // Equal start and end, or equal near and far, would divide by zero; the defaults above are
  // written instead.
  if (startZ != endZ && nearZ != farZ) {
    a = nearZ * farZ / ((endZ - startZ) * (farZ - nearZ));
    c = floatBits(startZ / (endZ - startZ)) >> 12;
    m = farZ / (farZ - nearZ);
    x = 1;
    // Bounded: a float halves to at most 1 in about 128 steps and doubles
    // back above 0.5 in at most about 150.
    while (m > 1.0f) {
      m /= 2.0f;
      ++x;
    }
    while (m > 0.0f && m < 0.5f) {
      m *= 2.0f;
      --x;
    }
    float scale = 1.0f;
    for (std::int32_t i = 0; i < x; ++i) scale *= 2.0f;
    for (std::int32_t i = 0; i > x; --i) scale /= 2.0f;
    // a is divided by 2^x to match the shift taken out of m. With near 1, far 5, start 1 and end
    // 6, m is 1.25 and a is 0.25; m halves to 0.625, x becomes 2 and a becomes 0.0625.
    a /= scale;
  }
  // Dropping the low 12 bits leaves the sign, the exponent and the top 11 mantissa bits, 20 bits
  // in all.
  Q3DVDWriteBP(0xEE, floatBits(a) >> 12);
  Q3DVDWriteBP(0xEF, static_cast<std::uint32_t>(m * 8388638.0f));
  Q3DVDWriteBP(0xF0, static_cast<std::uint32_t>(x));
  Q3DVDWriteBP(0xF1, c | type << 21);
  Q3DVDWriteBP(0xF2, (rgba >> 24) << 16 | ((rgba >> 16) & 0xFF) << 8 | ((rgba >> 8) & 0xFF));
}

void Q3DVDSetFogRangeAdj(std::uint8_t enable, std::uint16_t center,
                         const std::uint16_t factors[10]) {
  // factors is read only when enable is nonzero. Its ten values go in pairs of 12 bits to
  // registers 0xE9 to 0xED.
  if (enable != 0) {
    for (int k = 0; k < 5; ++k) {
      Q3DVDWriteBP(static_cast<std::uint8_t>(0xE9 + k),
                   (factors[2 * k] & 0xFFFu) | (factors[2 * k + 1] & 0xFFFu) << 12);
    }
  }
  Q3DVDWriteBP(0xE8, (center + 342u) | static_cast<std::uint32_t>(enable) << 10);
}

// Slots start at 64 and take four words per row: slot 67 goes to 0x50C.
void Q3DVDLoadPostTexMtx(const float matrix[3][4], std::uint32_t slot) {
  Q3DVDWriteXFHeader(static_cast<std::uint16_t>(0x500 + 4 * (slot - 64)), 12);
  writeFloats(&matrix[0][0], 12);
}

void Q3DVDLoadTexMtx(const float matrix[3][4], std::uint32_t slot, std::uint32_t projection) {
  // Projection 1 sends the first two rows and drops the third; the length in the header has to
  // follow.
  const int words = projection == 1 ? 8 : 12;
  Q3DVDWriteXFHeader(static_cast<std::uint16_t>(4 * slot), static_cast<std::uint16_t>(words));
  writeFloats(&matrix[0][0], words);
}

// command points at the opcode byte, so the register id is at index 1. The range spans both banks
// of texRegister, from 0x80 up to 0xB8 + 3.
bool Q3DVDIsTexRegister(const std::uint8_t* command) {
  return command[1] >= 0x80 && command[1] <= 0xBB;
}

// Rebuilds the word in the layout Q3DVDWriteBP composes, register id on top and 24-bit value
// below.
std::uint32_t Q3DVDReadBPWord(const std::uint8_t* command) {
  return static_cast<std::uint32_t>(command[1]) << 24 | static_cast<std::uint32_t>(command[2]) << 16 |
         static_cast<std::uint32_t>(command[3]) << 8 | command[4];
}
