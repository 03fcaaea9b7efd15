// The display-list builder: command bytes, the overflow rule, and lists
// that decode to the state they describe.
#include "vesper/vd/vd.h"

#include <gtest/gtest.h>

#include <functional>

#include "../vx/vx_api_fixture.h"
#include "vesper/os/memory.h"

namespace vesper::vd {
namespace {

using vx::cmd::StreamBuilder;

// Fixture that gives the builder a private 256-byte list through the global current_dl. Tests
// either compare the written bytes with a StreamBuilder's expected stream, or run the list through
// the decoder and inspect vx::state().
class VdTest : public vx::test::DecodeTest {
 protected:
  void SetUp() override {
    DecodeTest::SetUp();
    init_vdl_obj(&dl_, memory_, sizeof memory_);
    current_dl = &dl_;
  }
  // current_dl and the overflow callback are globals that outlive the test. dl_ dies with the
  // fixture, so a pointer left behind would dangle, and a leftover callback would stop the
  // fatal-overflow tests from dying.
  void TearDown() override {
    current_dl = nullptr;
    set_overflow_callback(nullptr);
    DecodeTest::TearDown();
  }
  std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(dl_.start, dl_.cursor); }
  // Decodes the list on this thread.
  void decode_list() {
    // Only the bytes from start to cursor are copied, so the unused tail of the buffer never
    // reaches the decoder.
    StreamBuilder s;
    s.raw(dl_.start, static_cast<size_t>(dl_.cursor - dl_.start));
    run_ok(s);
  }

  alignas(32) uint8_t memory_[256] = {};
  VDLObj dl_{};
};

TEST_F(VdTest, DescriptorListWritesBothWordsAndTheCounts) {
  const VXVtxDescList only_tex0[] = {{VX_VA_TEX0, VX_INDEX8}, {VX_VA_NULL, VX_NONE}};
  set_vtx_descv(only_tex0);
  StreamBuilder s;
  // The list names only TEX0, yet the first word is 0x200 rather than zero: the builder supplies a
  // default of its own. The 0x10 sent to 0x1008 is one texture coordinate counted from bit 4.
  s.cp(0x50, 0x200).cp(0x60, 2).xf(0x1008, {0x10});
  EXPECT_EQ(bytes(), s.bytes());

  // Rewinding discards the first list; otherwise decode_list would replay it ahead of the second.
  dl_.cursor = dl_.start;
  const VXVtxDescList full[] = {{VX_VA_POS, VX_INDEX16}, {VX_VA_NBT, VX_INDEX8},
                                {VX_VA_CLR0, VX_DIRECT}, {VX_VA_TEX0MTXIDX, VX_DIRECT},
                                {VX_NRM_MTX_ARRAY, VX_DIRECT},  // no slot
                                {VX_VA_NULL, VX_NONE}};
  set_vtx_descv(full);
  decode_list();
  const vx::VxState& st = vx::state();
  // The NBT entry has no slot of its own: it shows up in the normal slot, and only the count field
  // in 0x1008 tells it from a plain normal.
  EXPECT_EQ(st.vtx_desc[VX_VA_POS], VX_INDEX16);
  EXPECT_EQ(st.vtx_desc[VX_VA_NRM], VX_INDEX8);
  EXPECT_EQ(st.vtx_desc[VX_VA_CLR0], VX_DIRECT);
  EXPECT_EQ(st.vtx_desc[VX_VA_TEX0MTXIDX], VX_DIRECT);
  EXPECT_EQ(st.xf_regs[8], 1u | 2u << 2);  // one colour, binormal normals
}

TEST_F(VdTest, AttributeFormatListStartsFromFloatDefaults) {
  const VXVtxAttrFmtList list[] = {{VX_VA_POS, VX_POS_XY, VX_S16, 4},
                                   {VX_VA_NRM, VX_NRM_NBT3, VX_S8, 0},
                                   {VX_VA_NULL, VX_POS_XY, VX_U8, 0}};
  // Only position and normal are listed, so the CLR1 and TEX6 values checked below can come only
  // from the builder's defaults.
  set_vtx_attr_fmtv(4, list);
  decode_list();
  const auto& f = vx::state().vtx_fmts[4];
  EXPECT_EQ(f[VX_VA_POS].count, VX_POS_XY);
  EXPECT_EQ(f[VX_VA_POS].frac, 4);
  EXPECT_EQ(f[VX_VA_CLR1].type, VX_RGBA8);
  EXPECT_EQ(f[VX_VA_TEX6].type, VX_F32);
  EXPECT_EQ(f[VX_VA_TEX6].count, VX_TEX_ST);
  const uint32_t word_a = vx::state().cp_regs[0x74];
  EXPECT_EQ(word_a >> 30, 3u);  // bit 30 always, bit 31 for three normal indices
}

TEST_F(VdTest, CommandBuildersWriteTheirRegisters) {
  struct Case {
    const char* name;
    std::function<void()> call;
    std::function<void(StreamBuilder&)> expected;
  };
  // Static storage lets the captureless call lambda name the array, while address is a local and
  // has to be captured.
  static const uint8_t array[8] = {};
  const uint64_t address = reinterpret_cast<uintptr_t>(array);
  // Some arguments are re-encoded on the way. Cull modes 1 and 2 swap, so 2 is stored as 1 at bit
  // 14. Texture matrix 125 is stored as 61, since 64 is subtracted, and 64 itself becomes 0.
  const Case cases[] = {
      {"cull back faces", [] { set_cull_mode(2); },
       [](StreamBuilder& s) { s.bp(0xFE, 0x00C000).bp(0x00, 1u << 14); }},
      {"cull front faces", [] { set_cull_mode(1); },
       [](StreamBuilder& s) { s.bp(0xFE, 0x00C000).bp(0x00, 2u << 14); }},
      {"gen mode", [] { set_gen_mode(2, 1, 3); },
       [](StreamBuilder& s) {
         // The 0xFE write limits the next BP write to the mask bits. 0x003C3F covers bits 0-5 and
         // 10-13, and three stages are stored as 3 - 1 = 2 at bit 10.
         s.bp(0xFE, 0x003C3F).bp(0x00, 2u << 10 | 1u << 4 | 2).xf(0x1009, {1}).xf(0x103F, {2});
       }},
      {"gen mode 2", [] { set_gen_mode2(1, 2, 16, 3, 3); },
       [](StreamBuilder& s) {
         s.bp(0xFE, 0x07FC3F).bp(0x00, 15u << 10 | 3u << 14 | 3u << 16 | 2u << 4 | 1);
         s.xf(0x1009, {2}).xf(0x103F, {1});
       }},
      {"line and point size", [] { set_lp_size(6, 8, 1, 2, true); },
       [](StreamBuilder& s) { s.bp(0x22, 6 | 8u << 8 | 1u << 16 | 2u << 19 | 1u << 22); }},
      {"co-planar", [] { set_co_planar(true); },
       [](StreamBuilder& s) { s.bp(0xFE, 0x080000).bp(0x00, 1u << 19); }},
      {"array base", [] { load_array_base(VX_VA_CLR0, array, 8, 4, 1); },
       [address](StreamBuilder& s) { s.array_base(2, address, 8, true).cp(0xB2, 4); }},
      // Bits 12-14 name the emboss source 5 for ordinary sources.
      {"tex coord gen", [] { set_tex_coord_gen(1, VX_TG_MTX2x4, VX_TG_TEX0, true, 125); },
       [](StreamBuilder& s) { s.xf(0x1041, {0x5280}).xf(0x1051, {61 | 1u << 8}); }},
      {"emboss tex coord gen", [] { set_tex_coord_gen(2, VX_TG_BUMP0 + 1, VX_TG_TEXCOORD0 + 1, false, 64); },
       [](StreamBuilder& s) { s.xf(0x1042, {0x280 | 0x10 | 1u << 12 | 1u << 15}).xf(0x1052, {0}); }},
      {"xf register", [] { write_xf_reg(0x1005, 7); }, [](StreamBuilder& s) { s.xf(0x1005, {7}); }},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty list, because bytes() returns everything since start.
    dl_.cursor = dl_.start;
    c.call();
    StreamBuilder s;
    c.expected(s);
    EXPECT_EQ(bytes(), s.bytes()) << c.name;
  }
}

TEST_F(VdTest, MaskedGenModeWritesChangeOnlyTheirBits) {
  // All three calls write BP register 0. Cull mode goes from 2 to 0 while the counts survive: four
  // stages still read back as 3.
  set_gen_mode2(2, 1, 4, 1, 2);
  set_cull_mode(0);
  set_co_planar(true);
  decode_list();
  const uint32_t gen = vx::state().bp_regs[0];
  EXPECT_EQ(gen & 0xF, 2u);
  EXPECT_EQ((gen >> 10) & 0xF, 3u);
  EXPECT_EQ((gen >> 14) & 3, 0u);
  EXPECT_EQ((gen >> 16) & 7, 1u);
  EXPECT_EQ((gen >> 19) & 1, 1u);
}

TEST_F(VdTest, PaddingFillsToThirtyTwoThroughTheBoundedWriter) {
  write_u8(0x61);
  EXPECT_EQ(pad_curr32(), 31u);
  EXPECT_EQ(dl_.cursor - dl_.start, 32);
  EXPECT_EQ(pad_curr32(), 0u) << "already aligned";
  EXPECT_EQ(flush_curr_to_mem(), &dl_);
  // A list that cannot hold the padding overflows like any write.
  VDLObj small{};
  init_vdl_obj(&small, memory_, 20);
  current_dl = &small;
  write_u8(1);
  // The death statement runs in a child process, so here the cursor stays at 1 and the next call
  // has 20 - 1 = 19 bytes to fill.
  EXPECT_DEATH(vx::test::uncaptured([] { pad_curr32(); }), "VDWrite: display list overflowed");
  // With a callback that leaves the list full, the padding stops there.
  set_overflow_callback([] {});
  EXPECT_EQ(pad_curr32(), 19u);
  EXPECT_EQ(small.cursor, small.end);
  // With no current list there is nothing to pad, and the result is 0.
  current_dl = nullptr;
  EXPECT_EQ(pad_curr32(), 0u);
}

TEST_F(VdTest, OverflowWithoutCallbackIsFatal) {
  init_vdl_obj(&dl_, memory_, 3);
  EXPECT_DEATH(vx::test::uncaptured([] { write_u32(1); }), "VDWrite: display list overflowed");
}

// Namespace scope lets the captureless callbacks reach these. They persist between tests, so each
// test that uses the counter resets it.
alignas(32) uint8_t g_spare[64];
VDLObj g_spare_dl;
uint32_t g_overflows;

TEST_F(VdTest, OverflowCallbackMayMakeAnotherListCurrent) {
  g_overflows = 0;
  init_vdl_obj(&dl_, memory_, 3);
  init_vdl_obj(&g_spare_dl, g_spare, sizeof g_spare);
  set_overflow_callback([] {
    ++g_overflows;
    current_dl = &g_spare_dl;
  });
  EXPECT_NE(get_overflow_callback(), nullptr);
  // The command byte fits in the three-byte list, leaving two. The four-byte word is not split:
  // the callback runs first, then the whole word goes to the list it made current.
  write_bp(0x22000001);  // the word no longer fits the first list
  EXPECT_EQ(g_overflows, 1u);
  EXPECT_EQ(dl_.cursor - dl_.start, 1);
  EXPECT_EQ(g_spare_dl.cursor - g_spare_dl.start, 4);
  // Words are stored high byte first, so the final 1 of 0x22000001 lands at index 3.
  EXPECT_EQ(g_spare[3], 1);
}

TEST_F(VdTest, OverflowCallbackThatLeavesNoRoomDropsTheValue) {
  g_overflows = 0;
  // A sentinel just past the four-byte list; it lies inside memory_, so an overrun would show as a
  // changed value.
  memory_[4] = 0xAA;
  init_vdl_obj(&dl_, memory_, 4);
  set_overflow_callback([] { ++g_overflows; });
  // Filling the list exactly is not an overflow, so the count of 1 comes from the next write
  // alone.
  write_u32(0x01020304);
  write_u16(0x0506);  // dropped: it would run past the end
  EXPECT_EQ(g_overflows, 1u);
  EXPECT_EQ(dl_.cursor, dl_.end);
  EXPECT_EQ(memory_[4], 0xAA);
}

TEST_F(VdTest, AddressesAreOffsetsIntoMainMemory) {
  os::init(1 << 20);  // once per process: the size the memory tests use
  if (os::main_memory() == nullptr) GTEST_SKIP() << "no main memory";
  write_address(static_cast<uint8_t*>(os::main_memory()) + 0x1234);
  EXPECT_EQ(bytes(), (std::vector<uint8_t>{0, 0, 0x12, 0x34}));
}

TEST_F(VdTest, ConsoleArrayAddressFormsAreRefused) {
  EXPECT_DEATH(vx::test::uncaptured([] { VDSetArray(VX_VA_POS, nullptr, 4); }),
               "VDSetArray is not supported on Vesper");
  EXPECT_DEATH(vx::test::uncaptured([] { VDSetArrayRaw(VX_VA_POS, 0, 4); }),
               "VDSetArrayRaw is not supported on Vesper");
}

}  // namespace
}  // namespace vesper::vd
