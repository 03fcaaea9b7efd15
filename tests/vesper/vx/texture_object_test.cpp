// Texture and palette objects: their init words, their loads as command
// bytes, and what the processor and the texture bookkeeping make of them.
#include "vesper/vx/texture_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "gfx/texture/texture_bindings.h"
#include "vx/fifo/command_processor.h"
#include "vesper/vx/display_list.h"
#include "vesper/vx/shadow.h"
#include "vx/object_ids.h"
#include "vx/state.h"
#include "vx_api_fixture.h"

namespace vesper::vx::test {
namespace {

// Follows texture and palette objects along their path: init calls and setters fill words in the
// object, a load writes them as BP registers plus an escape with address, size, id and revision,
// and decode turns that into texture maps and palette slots. One case continues into the binding
// code, where a new revision must lead to a new texture. Expected streams are assembled by hand,
// most significant byte first; append_bp emits the 0x61 opcode and a word whose top byte is the
// register number.
void append_bp(std::vector<uint8_t>& out, uint32_t word) {
  out.insert(out.end(), {0x61, static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                         static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)});
}
void append_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void append_u64(std::vector<uint8_t>& out, uint64_t v) {
  append_u32(out, static_cast<uint32_t>(v >> 32));
  append_u32(out, static_cast<uint32_t>(v));
}
uint64_t address_of(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// 64 bytes are exactly one 4 x 4 RGBA8 image, the one size that is resolved into a texture here.
// Sizes such as 256 x 64 have far too little memory behind them and serve only for words and
// addresses.
uint8_t g_pixels[64];
uint8_t g_other_pixels[64];
uint16_t g_palette[256];

class TextureObjectTest : public VxApiTest {};

TEST_F(TextureObjectTest, InitFillsTheWordsAndGettersReadThemBack) {
  VXTexObj mip;
  init_tex_obj(&mip, g_pixels, 256, 64, 0x5, 1, 2, true);
  // Wrap S and T take two bits each, the magnifying filter is bit 4, and the minifying filter
  // starts at bit 5.
  EXPECT_EQ(mip.mode0, 0x1u | 2u << 2 | 0x10 | 6u << 5) << "linear with linear mips";
  // The longer side decides: log2 of 256 is 8, times 16 is 128, placed in the second byte of the
  // word.
  EXPECT_EQ(mip.mode1, 128u << 8) << "maximum LOD 8.0 in sixteenths";
  EXPECT_EQ(mip.image0, 0xFF000000u | 255 | 63u << 10 | 5u << 20);
  EXPECT_EQ(mip.image3, 0u);
  EXPECT_EQ(mip.flags, kTexObjMipmap | kTexObjDirect);
  EXPECT_EQ(mip.revision, 1u);
  EXPECT_EQ(get_tex_obj_width(&mip), 256u);
  EXPECT_EQ(get_tex_obj_height(&mip), 64u);
  EXPECT_EQ(get_tex_obj_fmt(&mip), 5u);
  EXPECT_EQ(get_tex_obj_wrap_s(&mip), 1u);
  EXPECT_EQ(get_tex_obj_wrap_t(&mip), 2u);
  EXPECT_TRUE(get_tex_obj_mipmap(&mip));
  EXPECT_EQ(get_tex_obj_data(&mip), g_pixels);

  VXTexObj tiny;
  init_tex_obj(&tiny, g_pixels, 1, 1, 0, 0, 0, true);
  EXPECT_EQ(tiny.mode1, 0u) << "a 1 x 1 chain has one level";
  VXTexObj empty;
  init_tex_obj(&empty, g_pixels, 0, 0, 0, 0, 0, true);
  EXPECT_EQ(empty.mode1, 0u) << "no side to take a logarithm of";
  // A width of 0 makes the getter fall back on image 0, where 0 less one was stored as 0x3FF;
  // adding one gives 1024.
  EXPECT_EQ(get_tex_obj_width(&empty), 1024u) << "size 0 reads the 10-bit field back";

  VXTexObj flat;
  init_tex_obj_ci(&flat, g_pixels, 32, 16, 0x9, 0, 0, false, 7);
  EXPECT_EQ(flat.mode0, 0x10u | 4u << 5) << "linear, no mips";
  EXPECT_EQ(flat.mode1, 0u);
  EXPECT_EQ(flat.flags, 0u) << "colour-indexed, not mipmapped";
  EXPECT_EQ(get_tex_obj_tlut(&flat), 7u);

  // A width or format left out of the record comes from image 0.
  flat.width = 0;
  flat.format = 0xFFFFFFFF;
  EXPECT_EQ(get_tex_obj_width(&flat), 32u);
  EXPECT_EQ(get_tex_obj_fmt(&flat), 9u);
  // An image 0 word of all ones counts as not set, so the fallback yields 0 here instead of 1024.
  flat.image0 = 0xFFFFFFFF;
  EXPECT_EQ(get_tex_obj_width(&flat), 0u);

  int marker = 0;
  init_tex_obj_user_data(&flat, &marker);
  EXPECT_EQ(get_tex_obj_user_data(&flat), &marker);
}

TEST_F(TextureObjectTest, IdsAreUniqueAndNewDataRaisesTheRevision) {
  VXTexObj a, b;
  init_tex_obj(&a, g_pixels, 8, 8, 0, 0, 0, false);
  init_tex_obj(&b, g_pixels, 8, 8, 0, 0, 0, false);
  EXPECT_NE(a.id, 0u);
  EXPECT_GT(b.id, a.id);
  const uint32_t id = a.id;
  // The revision counts calls, not changes of address: it goes from 1 to 3 although the object
  // ends with its first pointer. New contents at an old address are noticed the same way.
  init_tex_obj_data(&a, g_other_pixels);
  init_tex_obj_data(&a, g_pixels);
  EXPECT_EQ(a.id, id);
  EXPECT_EQ(a.revision, 3u);

  VXTlutObj p, q;
  init_tlut_obj(&p, g_palette, 2, 16);
  init_tlut_obj(&q, g_palette, 2, 16);
  EXPECT_GT(q.id, p.id);
  EXPECT_EQ(p.tlut, 2u << 10);
  EXPECT_EQ(p.load_tlut0, 0x64000000u);
  init_tlut_obj_data(&p, g_palette);
  EXPECT_EQ(p.revision, 2u);
}

TEST_F(TextureObjectTest, IdCounterWrapIsFatal) {
  VXTexObj obj;
  VXTlutObj tlut;
  // The highest id is still handed out; only the object after it is refused, as a wrapped counter
  // would repeat ids.
  set_next_object_ids(0xFFFFFFFF, 0xFFFFFFFF);
  init_tex_obj(&obj, g_pixels, 8, 8, 0, 0, 0, false);
  init_tlut_obj(&tlut, g_palette, 0, 16);
  EXPECT_EQ(obj.id, 0xFFFFFFFFu);
  EXPECT_EQ(tlut.id, 0xFFFFFFFFu);
  EXPECT_DEATH(uncaptured([&] { init_tex_obj(&obj, g_pixels, 8, 8, 0, 0, 0, false); }),
               "texObj ID overflow");
  EXPECT_DEATH(uncaptured([&] { init_tlut_obj(&tlut, g_palette, 0, 16); }), "tlutObj ID overflow");
  // The fatal calls ran in child processes, so the parent's counters are still at the end of their
  // range.
  set_next_object_ids(1u << 20, 1u << 20);  // far from the wrap for later tests
}

TEST_F(TextureObjectTest, LodSettingsAreClampedAndTruncated) {
  struct Case {
    float bias;
    uint32_t bias_code;
    float lod;
    uint32_t lod_code;
  };
  // The bias is held between -4 and just under 4 and counted in 1/32 steps: 5.0 ends at 127, -10.0
  // at -128 = 0x80, and -0.03 * 32 = -0.96 is cut to 0. LODs are held between 0 and 10 in 1/16
  // steps: 9.99 * 16 = 159.84 gives 159. NaN lands on the lower bound of each.
  const Case cases[] = {
      {5.0f, 127, 12.0f, 160},   {-10.0f, 0x80, -1.0f, 0},    {0.5f, 16, 0.5f, 8},
      {-0.03f, 0, 9.99f, 159},   {3.99f, 127, 10.0f, 160},    {NAN, 0x80, NAN, 0},
  };
  for (const Case& c : cases) {
    VXTexObj obj;
    init_tex_obj(&obj, g_pixels, 64, 64, 0, 2, 1, true);
    obj.mode0 |= 0xFFC00000u;  // bits above 21 must survive
    obj.mode1 |= 0xABCD0000u;
    init_tex_obj_lod(&obj, 3, 0, c.lod, c.lod, c.bias, true, false, 2);
    // Minifying filter 3 is stored as code 5. Bit 8 is inverted: it is set because edge LOD was
    // passed as false.
    EXPECT_EQ(obj.mode0, 0xFFC00000u | 2 | 1u << 2 | 5u << 5 | 1u << 8 | c.bias_code << 9 |
                             2u << 19 | 1u << 21)
        << "bias " << c.bias;
    EXPECT_EQ(obj.mode1, 0xABCD0000u | c.lod_code | c.lod_code << 8) << "lod " << c.lod;

    // The single setters agree with the combined one.
    VXTexObj single;
    init_tex_obj(&single, g_pixels, 64, 64, 0, 2, 1, true);
    single.mode0 |= 0xFFC00000u;
    single.mode1 |= 0xABCD0000u;
    init_tex_obj_filter(&single, 3, 0);
    init_tex_obj_min_lod(&single, c.lod);
    init_tex_obj_max_lod(&single, c.lod);
    init_tex_obj_lod_bias(&single, c.bias);
    init_tex_obj_bias_clamp(&single, true);
    init_tex_obj_edge_lod(&single, false);
    init_tex_obj_max_aniso(&single, 2);
    EXPECT_EQ(single.mode0, obj.mode0);
    EXPECT_EQ(single.mode1, obj.mode1);
  }
  VXTexObj obj;
  init_tex_obj(&obj, g_pixels, 8, 8, 0, 0, 0, false);
  init_tex_obj_wrap_mode(&obj, 2, 1);
  EXPECT_EQ(obj.mode0 & 0xF, 2u | 1u << 2);
  init_tex_obj_edge_lod(&obj, true);
  EXPECT_EQ(obj.mode0 & 0x100, 0u);
}

TEST_F(TextureObjectTest, LoadOntoAnUpperMapWritesItsRegistersAndTheEscape) {
  VXTexObj obj;
  init_tex_obj_ci(&obj, g_pixels, 64, 32, 0x9, 1, 1, true, 3);
  // Saved before the load, because load_tex_obj writes the register numbers into the top bytes of
  // the object's own words.
  const uint32_t mode0 = obj.mode0, mode1 = obj.mode1, image0 = obj.image0;
  start_clean();
  load_tex_obj(&obj, 5);

  std::vector<uint8_t> expected;
  // Maps 4 to 7 use a second register bank, so map 5 is entry 1 of each group: 0xA0 + 1, 0xA4 + 1
  // and so on. Image 0 is masked because its top byte is 0xFF until a load fills it.
  append_bp(expected, 0xA1000000u | mode0);
  append_bp(expected, 0xA5000000u | mode1);
  append_bp(expected, 0xA9000000u | (image0 & 0xFFFFFF));
  append_bp(expected, 0xAD000000u);
  append_bp(expected, 0xB1000000u);
  append_bp(expected, 0xB5000000u);
  append_bp(expected, 0xB9000003u);
  // The escape is command 0x0030 followed by the map number. The registers cannot carry a 64-bit
  // host address, an id or a revision, so these travel here.
  expected.insert(expected.end(), {0x50, 0x00, 0x30, 5});
  append_u64(expected, address_of(g_pixels));
  append_u32(expected, 64);
  append_u32(expected, 32);
  append_u32(expected, 9);
  append_u32(expected, 3);
  expected.push_back(1);
  append_u32(expected, obj.id);
  append_u32(expected, 1);
  EXPECT_EQ(written(), expected);

  EXPECT_EQ(obj.mode0 >> 24, 0xA1u);
  EXPECT_EQ(obj.mode1 >> 24, 0xA5u);
  EXPECT_EQ(obj.image0 >> 24, 0xA9u);
  EXPECT_EQ(obj.image3, 0xB5000000u);
  // The shadow keeps size and wrap of the loaded map, since the next flush derives the coordinate
  // scales from them.
  EXPECT_EQ(shadow().tex_image0[5], obj.image0);
  EXPECT_EQ(shadow().tex_mode0[5], obj.mode0);
  EXPECT_TRUE(shadow().dirty & kDirtyTexCoordScale);

  decode();
  const TexMap& m = state().tex_maps[5];
  EXPECT_EQ(m.image_address, address_of(g_pixels));
  EXPECT_EQ(m.width, 64u);
  EXPECT_EQ(m.height, 32u);
  EXPECT_EQ(m.format, 9u);
  EXPECT_EQ(m.tlut_name, 3u);
  EXPECT_EQ(m.id, obj.id);
  EXPECT_EQ(m.revision, 1u);
  EXPECT_EQ(m.flags & kTexMipmapped, kTexMipmapped);
  EXPECT_EQ(m.mode0, obj.mode0);
  EXPECT_EQ(state().bp_regs[0xB9] & 0xFFFFFF, 3u);
}

// Accepts reads inside the two pixel buffers only.
bool pixels_readable(uint64_t address, uint64_t size) {
  for (const uint8_t* buffer : {g_pixels, g_other_pixels}) {
    const uint64_t start = address_of(buffer);
    // A read may end exactly at the end of a buffer but not beyond it, and it may not run from one
    // buffer into the other.
    if (address >= start && address + size <= start + sizeof g_pixels) return true;
  }
  return false;
}

TEST_F(TextureObjectTest, ReloadAfterNewDataReachesTheTextureBookkeeping) {
  auto sampling_map0 = [] {
    gfx::shader::UniformInfo info;
    // One bit per map: bit 0 stands for map 0.
    info.usedTexMaps = 1;
    return info;
  };
  VXTexObj obj;
  init_tex_obj(&obj, g_pixels, 4, 4, 0x6, 0, 0, false);  // 64 bytes of RGBA8
  start_clean();
  load_tex_obj(&obj, 0);
  const std::vector<uint8_t> bytes = written();
  // Six registers of 5 bytes, the escape's 4, address 8, four 32-bit fields, the mipmap byte, and
  // id with revision 8: 67 bytes in all.
  EXPECT_EQ(bytes.size(), 6u * 5u + 4u + 8u + 4u * 4u + 1u + 8u)
      << "a direct-colour object writes no palette register";
  decode();
  // Set before the first resolve, which is where the pixels are read.
  cmd::set_host_memory_guard(pixels_readable);
  gfx::resolve_texture_bindings(1);
  const uint64_t first_group = gfx::build_texture_bind_group(sampling_map0());
  // A reference, so the checks after the second resolve see the new contents without fetching it
  // again. The first texture's id is copied below for that reason.
  const gfx::ResolvedTextureBinding& binding = gfx::texture_binding(0);
  EXPECT_EQ(binding.object.id, obj.id);
  EXPECT_EQ(binding.object.revision, 1u);
  ASSERT_TRUE(binding.texture);
  EXPECT_EQ(binding.texture->label, "VX Static Texture");
  const uint64_t first_texture = binding.texture->id;

  g_other_pixels[0] = 1;  // other bytes: not served by the content cache
  init_tex_obj_data(&obj, g_other_pixels);
  // New data changes only the object; the processor learns of it when the object is loaded again.
  load_tex_obj(&obj, 0);
  decode();
  gfx::resolve_texture_bindings(1);
  EXPECT_EQ(binding.object.id, obj.id);
  EXPECT_EQ(binding.object.revision, 2u);
  EXPECT_EQ(binding.object.image_address, address_of(g_other_pixels));
  ASSERT_TRUE(binding.texture);
  EXPECT_NE(binding.texture->id, first_texture);
  EXPECT_NE(gfx::build_texture_bind_group(sampling_map0()), first_group);
  // The guard applies to the whole process and would otherwise stay in force for later tests.
  cmd::set_host_memory_guard(nullptr);
}

TEST_F(TextureObjectTest, LoadRecordedIntoADisplayListTakesEffectWhenCalled) {
  VXTexObj obj;
  init_tex_obj(&obj, g_pixels, 32, 32, 0x4, 0, 0, false);
  alignas(32) static uint8_t list[256];
  start_clean();
  const uint32_t image0_before = shadow().tex_image0[2];
  begin_display_list(list, sizeof list);
  load_tex_obj(&obj, 2);
  const uint32_t length = end_display_list();
  EXPECT_TRUE(written().empty()) << "the load went into the list";
  EXPECT_EQ(shadow().tex_image0[2], image0_before) << "the recording's shadow is put back";
  ASSERT_GT(length, 0u);
  // The map takes effect through the decoder alone: the list's bytes set it, although the shadow
  // has gone back to its earlier word.
  call_display_list(list, length);
  decode();
  EXPECT_EQ(state().tex_maps[2].id, obj.id);
  EXPECT_EQ(state().tex_maps[2].image_address, address_of(g_pixels));
}

TEST_F(TextureObjectTest, PaletteLoadWritesTheSlotAndCount) {
  VXTlutObj tlut;
  init_tlut_obj(&tlut, g_palette, 1, 256);
  start_clean();
  load_tlut(&tlut, 3);
  std::vector<uint8_t> expected;
  // The indirect mask word is written before and after the two palette registers, with the same
  // value.
  append_bp(expected, shadow().ind_mask);
  append_bp(expected, 0x64000000u);
  // 255 << 10 = 0x3FC00 is the entry count of 256 less one, with slot 3 in the low bits.
  append_bp(expected, 0x6503FC03u);
  append_bp(expected, shadow().ind_mask);
  expected.insert(expected.end(), {0x50, 0x00, 0x31, 3});
  append_u64(expected, address_of(g_palette));
  append_u32(expected, 1);
  expected.insert(expected.end(), {0x01, 0x00});
  append_u32(expected, tlut.id);
  append_u32(expected, 1);
  EXPECT_EQ(written(), expected);

  decode();
  const TlutSlot& slot = state().tluts[3];
  EXPECT_EQ(slot.entry_count, 256u);
  EXPECT_EQ(slot.address, address_of(g_palette));
  EXPECT_EQ(slot.format, 1u);
  EXPECT_EQ(slot.id, tlut.id);
  EXPECT_EQ(slot.revision, 1u);

  // Passing the same palette address still raises the revision, which the slot takes over on the
  // next load.
  init_tlut_obj_data(&tlut, g_palette);
  load_tlut(&tlut, 3);
  decode();
  EXPECT_EQ(state().tluts[3].revision, 2u);

  // Name 0x103 is no slot: it must not land on slot 3.
  VXTlutObj other;
  // Size and id differ from those of the palette in slot 3, so an overwrite would show in either
  // check.
  init_tlut_obj(&other, g_palette, 0, 16);
  load_tlut(&other, 0x103);
  decode();
  EXPECT_EQ(state().tluts[3].id, tlut.id);
  EXPECT_EQ(state().tluts[3].entry_count, 256u);
}

TEST_F(TextureObjectTest, BufferSizeCountsTilesAndMipLevels) {
  struct Case {
    uint16_t width, height;
    uint32_t format;
    bool mipmap;
    uint8_t max_lod;
    uint32_t bytes;
  };
  // Sizes are whole tiles times bytes per tile: 640 x 480 in 4 x 4 tiles is 160 * 120 * 64 =
  // 1228800. With mipmaps max_lod is the number of levels, so 0 gives 0 bytes and 2 gives two CMPR
  // tiles of 32. With 10 the chain still stops after 8, 4, 2 and 1, which is 4 * 32 = 128.
  const Case cases[] = {
      {640, 480, 0x6, false, 0, 1228800},  // RGBA8: 4 x 4 tiles of 64 bytes
      {8, 8, 0xE, true, 10, 128},          // CMPR: the 1 x 1 level ends the chain
      {8, 8, 0xE, true, 0, 0},
      {8, 8, 0xE, true, 2, 64},
      {9, 5, 0x1, false, 0, 2 * 2 * 32},   // I8: partial tiles count whole
      {16, 16, 0x16, false, 0, 16 * 64},   // Z24X8 is the other 64-byte format
      {16, 16, 0x26, false, 0, 256 * 32},  // YUVA8 copies: 1 x 1 tiles
      {4, 4, 0x46, false, 0, 16 * 32},     // host formats too
      {65535, 65535, 0x6, false, 0, 0xFFFFFFFF},  // 17 GB saturates
  };
  for (const Case& c : cases) {
    EXPECT_EQ(get_tex_buffer_size(c.width, c.height, c.format, c.mipmap, c.max_lod), c.bytes)
        << c.width << " x " << c.height << " format " << c.format;
  }
}

TEST_F(TextureObjectTest, ManualCoordinateScalesOverrideTheAutomaticOnes) {
  VXTexObj obj;
  init_tex_obj(&obj, g_pixels, 64, 32, 0x4, 0, 0, false);  // clamped: no bias bits
  load_tex_obj(&obj, 0);
  // Without a stage that reads map 0, the automatic scale would have no size to follow at the end
  // of the test.
  shadow().tev_tex_map[0] = 0;  // stage 0 samples map 0 through coordinate 0
  start_clean();

  set_tex_coord_cyl_wrap(0, true, true);
  EXPECT_TRUE(written().empty()) << "automatic mode: the shadow changes, nothing is written";
  set_tex_coord_scale_manually(0, true, 100, 50);
  // Scales are stored less one, 100 as 99 and 50 as 49. Bit 17 comes from the cylindrical wrap set
  // earlier, which has waited in the shadow until now.
  std::vector<uint8_t> expected;
  append_bp(expected, 0x30000000u | 1u << 17 | 99);
  append_bp(expected, 0x31000000u | 1u << 17 | 49);
  EXPECT_EQ(take(), expected);
  set_tex_coord_bias(0, true, false);
  expected.clear();
  // Only S gains the bias in bit 16, so its bits 16 and 17 together read 3; T is sent again
  // unchanged.
  append_bp(expected, 0x30000000u | 3u << 16 | 99);
  append_bp(expected, 0x31000000u | 1u << 17 | 49);
  EXPECT_EQ(take(), expected) << "manual mode: both words at once";

  // A manual coordinate keeps its scale across a flush.
  shadow().dirty |= kDirtyTexCoordScale;
  flush();
  EXPECT_TRUE(take().empty());

  // The zeros passed as scales play no part when manual mode is turned off.
  set_tex_coord_scale_manually(0, false, 0, 0);
  EXPECT_TRUE(written().empty()) << "disabling only clears the bit";
  shadow().dirty |= kDirtyTexCoordScale;
  flush();
  decode();
  // Worked out again from the 64 x 32 map, each side less one, replacing the manual 99 and 49.
  EXPECT_EQ(state().tex_coord_scales[0].s_scale, 63u) << "the automatic scale is back";
  EXPECT_EQ(state().tex_coord_scales[0].t_scale, 31u);
}

}  // namespace
}  // namespace vesper::vx::test
