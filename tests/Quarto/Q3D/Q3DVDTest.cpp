// Golden bytes of the material-state display-list writers.
#include "Quarto/Q3D/Q3DVD.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTestDL.h"
#include "vesper/vx/display_list.h"

namespace {

using q3d_test::CaptureDL;

// A row pairs one call with the exact stream it must produce, written as upper-case hex pairs with
// single spaces; the name is shown only when the two differ.
struct Golden {
  const char* name;
  std::function<void()> write;
  const char* bytes;
};

class Q3DVDTest : public ::testing::Test {
 protected:
  // The writers read the global q3dSys, such as its post-matrix flag, so it is reset on both sides
  // of a test to stop one test's state from changing another's bytes.
  void SetUp() override { q3dSys.reset(); }
  void TearDown() override { q3dSys.reset(); }
};

// The byte 61 opens a register write: one address byte, then a 24-bit value. A write to FE first
// limits which bits the next write may change. Setting the counts uses mask 07 3C 0F, which leaves
// the channel count and cull bits alone, while the full gen mode uses 07 FC 3F. With 16 stages and
// front culling the value is 15 << 10 | 2 << 14 = 0xBC00, since stages are stored less one.
TEST_F(Q3DVDTest, WritersProduceTheConsoleBytes) {
  // Entries are stored as 11-bit signed 1024ths, a column of two per register: 0.5 becomes 0x200
  // and 0.25 becomes 0x100 << 11. The scale exponent is split over the top bits of the three
  // registers. Id 2 starts at register 6 + 3 = 9.
  const float ind[2][3] = {{0.5f, 0.0f, -0.5f}, {0.25f, 1.0f, 0.0f}};
  // These are coordinate and map pairs. All four are packed into register 27 even for a count of
  // 2, but the map mask in 0F covers just the counted ones: maps 2 and 3 give 0x0C.
  const std::uint8_t indOrder[4][2] = {{1, 2}, {0, 3}, {2, 1}, {3, 0}};
  // Two 12-bit factors share a register, so 1 and 2 become 0x002001. The last write holds the
  // centre plus 342 and an enable bit: 10 + 342 = 0x160, with 0x400 added.
  const std::uint16_t factors[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Matrix 30 in the middle is what tells the two texgen rows apart: its second word is 3D
  // normally and 03 in post-matrix mode, while matrix 60 gives 3D in both.
  const Q3DTexCoordGen gens[3] = {{1, 4, 60, 0}, {0, 0, 30, 0}, {10, 19, 60, 0}};
  // Attribute 0xFF ends a format list, so this one is empty and yields the pure defaults.
  const Q3DVtxAttrFmt noFormats[1] = {{0xFF, 0, 0, 0}};
  // In the TEV order row, stages 2 and 3 share register 29. The low half 0x04A is map 2,
  // coordinate 1 << 3 and the enable bit 0x40; the high half 0x387 has coordinate 9 folded to 0
  // and no enable bit, because map 0xFF is disabled.
  const Golden rows[] = {
      {"gen mode, 1 stage", [] { Q3DVDSetGenMode(1, 1, 1, 0, 0); },
       "61 FE 07 FC 3F 61 00 00 00 11"},
      {"gen mode, 16 stages, cull front", [] { Q3DVDSetGenMode(0, 0, 16, 0, 1); },
       "61 FE 07 FC 3F 61 00 00 BC 00"},
      {"gen mode, cull mode outside the table culls nothing", [] { Q3DVDSetGenMode(2, 1, 3, 1, 0xFF); },
       "61 FE 07 FC 3F 61 00 01 08 12"},
      {"gen mode counts", [] { Q3DVDSetGenModeCounts(3, 4, 2); },
       "61 FE 07 3C 0F 61 00 02 0C 03"},
      {"S10 colour writes its second register three times",
       [] { Q3DVDSetTevColorS10(1, Q3DColorS10{-1, 2, 3, 0x100}); },
       "61 E2 10 07 FF 61 E3 00 20 03 61 E3 00 20 03 61 E3 00 20 03"},
      {"konst colour", [] { Q3DVDSetTevKColor(0, 0x11223344); }, "61 E0 84 40 11 61 E1 82 20 33"},
      {"fog with start = end keeps the defaults", [] { Q3DVDSetFog(2, 5.0f, 5.0f, 1.0f, 100.0f, 0x11223344); },
       "61 EE 00 00 00 61 EF 40 00 0F 61 F0 00 00 01 61 F1 40 00 00 61 F2 11 22 33"},
      {"fog range adjustment", [&] { Q3DVDSetFogRangeAdj(1, 10, factors); },
       "61 E9 00 20 01 61 EA 00 40 03 61 EB 00 60 05 61 EC 00 80 07 61 ED 00 A0 09 61 E8 00 05 60"},
      {"fog range adjustment off", [&] { Q3DVDSetFogRangeAdj(0, 0, factors); }, "61 E8 00 01 56"},
      {"TEV order, disabled map and folded coordinate",
       [] { Q3DVDSetTevOrder(3, 1, 2, 4, 9, 0xFF, 6); }, "61 29 38 70 4A"},
      {"indirect matrix of id 2", [&] { Q3DVDSetIndTexMtx(2, ind, 0); },
       "61 09 48 02 00 61 0A 20 00 00 61 0B 40 06 00"},
      {"indirect matrix id outside 1-11 uses row 0", [&] { Q3DVDSetIndTexMtx(12, ind, 0); },
       "61 06 48 02 00 61 07 20 00 00 61 08 40 06 00"},
      {"indirect coordinate scale", [] { Q3DVDSetIndTexCoordScale(2, 1, 2, 3, 4); }, "61 26 00 43 21"},
      {"indirect order", [&] { Q3DVDSetIndTexOrder(2, indOrder); }, "61 27 61 10 CA 61 0F 00 00 0C"},
      {"texture coordinate scale", [] { Q3DVDSetTexCoordScale(1, 64, 1, 0, 32, 0, 1); },
       "61 FE 03 FF FF 61 32 01 00 3F 61 33 02 00 1F"},
      {"texture lookup mode of map 5",
       [] { Q3DVDSetTexLookupMode(5, 1, 2, 5, 1, 0.5f, 10.0f, -1.0f, 1, 0, 2); },
       "61 A1 31 C1 D9 61 A5 00 A0 08"},
      {"image attributes of map 2", [] { Q3DVDSetTexImgAttr(2, 64, 32, 14); }, "61 8A E0 7C 3F"},
      {"patched texture number of map 6", [] { Q3DVDPatchTexNo(6, 5); }, "61 B6 00 00 05"},
      {"palette register", [] { Q3DVDSetTexTlut(1, 0xF2000, 2); }, "61 99 00 0B 90"},
      {"three texgens", [&] { Q3DVDLoadTexCoordGens(3, gens); },
       "10 00 02 10 40 00 00 52 80 00 00 50 06 00 00 51 20 "
       "10 00 02 10 50 00 00 00 3D 00 00 00 3D 00 00 00 3D"},
      {"three texgens in post-matrix mode",
       [&] {
         // The rows share one SetUp, so the flag must be cleared again by hand before the next row
         // runs.
         q3dSys.mFlags = Q3DSys::kPostTexMtx;
         Q3DVDLoadTexCoordGens(3, gens);
         q3dSys.mFlags = 0;
       },
       "10 00 02 10 40 00 00 52 80 00 00 50 06 00 00 51 20 "
       "10 00 02 10 50 00 00 00 3D 00 00 00 03 00 00 00 3D"},
      {"vertex attribute defaults", [&] { Q3DVDSetVtxAttrFmtv(0, noFormats, false); },
       "08 70 41 37 70 09 08 80 C8 24 12 09 08 90 04 82 41 20"},
      {"light colour of light 5", [] { Q3DVDSetLightColor(0x20, 0x11223344); },
       "10 00 00 06 53 11 22 33 44"},
      {"light mask above 0x80 folds to light 0", [] { Q3DVDSetLightColor(0x100, 0xFFFFFFFF); },
       "10 00 00 06 03 FF FF FF FF"},
      {"u64", [] { Q3DVDWriteU64(0x0102030405060708ull); }, "01 02 03 04 05 06 07 08"},
  };
  for (const Golden& row : rows) {
    // A fresh capture has to exist before the writer runs, so that the hex holds this row's bytes
    // alone.
    CaptureDL dl;
    row.write();
    EXPECT_EQ(dl.hex(), row.bytes) << row.name;
  }
}

TEST_F(Q3DVDTest, NormalFormatsFollowTheNbtAndIndexThreeRules) {
  // A normal entry of count 2 (index three) is written as count 1 with the
  // index bit, and the NBT flag forces count 1.
  const Q3DVtxAttrFmt nine[] = {{10, 2, 3, 0}, {0xFF, 0, 0, 0}};
  const Q3DVtxAttrFmt nbt[] = {{25, 0, 3, 0}, {9, 0, 3, 6}, {0xFF, 0, 0, 0}};
  CaptureDL dl;
  Q3DVDSetVtxAttrFmtv(1, nine, false);
  auto bytes = dl.bytes();
  ASSERT_EQ(bytes.size(), 18u);
  EXPECT_EQ(bytes[1], 0x71);
  // The stream is three writes of six bytes: 08, an address, a 32-bit word. The first word starts
  // at index 2; its top byte is cast before the shift because a value of 0x80 or more would
  // overflow an int.
  const std::uint32_t a = static_cast<std::uint32_t>(bytes[2]) << 24 | bytes[3] << 16 |
                          bytes[4] << 8 | bytes[5];
  EXPECT_EQ((a >> 9) & 1, 1u);
  EXPECT_EQ((a >> 10) & 7, 3u);
  EXPECT_EQ(a >> 31, 1u);
  dl.clear();
  Q3DVDSetVtxAttrFmtv(0, nbt, true);
  bytes = dl.bytes();
  const std::uint32_t b = static_cast<std::uint32_t>(bytes[2]) << 24 | bytes[3] << 16 |
                          bytes[4] << 8 | bytes[5];
  EXPECT_EQ((b >> 9) & 1, 1u);  // NBT forces one normal component set
  EXPECT_EQ(b >> 31, 0u);
  // The default low bits are 0x009, count 1 and float. The position entry replaces them with
  // 0x066, so a leftover default bit would show here.
  EXPECT_EQ(b & 0x1FF, (3u << 1) | (6u << 4));  // position count 0, s16, fraction 6
}

TEST_F(Q3DVDTest, TexCoordGenWordsByTypeAndSource) {
  // The source row sits at bit 7: (0, 1) is 0x5000 | 1 << 7 | 6. Type 2 puts light 0 and type 9
  // light 7 at bit 15. Source 21 gives the same 0x5280 that source 4 gives type 1 in the texgen
  // rows.
  struct Row {
    std::uint32_t type, source, word;
  } rows[] = {
      {1, 0, 0x5004},   {0, 1, 0x5086},    {2, 4, 0x5290},   {9, 5, 0x5300 + 0x10 + (7u << 15)},
      {10, 19, 0x5120}, {10, 12, 0x02B0},  {11, 20, 0x5100}, {1, 21, 0x5280},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Q3DVDTexCoordGenWord(r.type, r.source), r.word) << r.type << "/" << r.source;
  }
}

TEST_F(Q3DVDTest, TextureMatrixLoadSizes) {
  float m[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  CaptureDL dl;
  // The header is 10, the word count less one, and the address. Id 33 maps to 33 * 4 = 0x84; last
  // argument 1 sends two rows (8 floats), 0 sends three. Post matrix 67 lands at 0x500 + (67 - 64)
  // * 4 = 0x50C.
  Q3DVDLoadTexMtx(m, 33, 1);
  EXPECT_EQ(dl.size(), 5u + 32u);
  EXPECT_EQ(dl.hex().substr(0, 14), "10 00 07 00 84");
  dl.clear();
  Q3DVDLoadTexMtx(m, 33, 0);
  EXPECT_EQ(dl.size(), 5u + 48u);
  dl.clear();
  Q3DVDLoadPostTexMtx(m, 67);
  EXPECT_EQ(dl.hex().substr(0, 14), "10 00 0B 05 0C");
  EXPECT_EQ(dl.size(), 53u);
}

TEST_F(Q3DVDTest, FogCurveFromTheRange) {
  CaptureDL dl;
  Q3DVDSetFog(4, 10.0f, 110.0f, 1.0f, 1000.0f, 0);
  const auto bytes = dl.bytes();
  ASSERT_EQ(bytes.size(), 25u);
  // m = 1000 / 999 > 1 halves once: 0.5005..., exponent 2.
  EXPECT_EQ(bytes[11], 0xF0);
  EXPECT_EQ(bytes[14], 2);
  const std::uint32_t mant = bytes[7] << 16 | bytes[8] << 8 | bytes[9];
  EXPECT_EQ(mant, static_cast<std::uint32_t>((1000.0f / 999.0f) / 2.0f * 8388638.0f));
  // C: the float 10 / 100 shifted right by 12, with the type above it.
  float c = 10.0f / 100.0f;
  std::uint32_t cBits;
  std::memcpy(&cBits, &c, 4);
  const std::uint32_t word = static_cast<std::uint32_t>(bytes[17]) << 16 | bytes[18] << 8 | bytes[19];
  EXPECT_EQ(bytes[16], 0xF1);
  // The divisor is end minus start, 110 - 10. The bits 0x3DCCCCCD shift down to 0x3DCCC, and type
  // 4 << 21 adds 0x800000, giving 0x83DCCC.
  EXPECT_EQ(word, ((cBits >> 12) | 4u << 21) & 0xFFFFFF);
}

TEST_F(Q3DVDTest, HashesAndRegisterReaders) {
  EXPECT_EQ(Q3DHashPointer(nullptr), 0x40000000u);
  EXPECT_EQ(Q3DHashPointer(reinterpret_cast<const void*>(std::uintptr_t{0x1234})), 0x743D70E2u);
  // This address needs more than 32 bits, so it is checked only where pointers are eight bytes
  // wide.
  if constexpr (sizeof(void*) == 8) {
    EXPECT_EQ(Q3DHashPointer(reinterpret_cast<const void*>(std::uintptr_t{0x7F0012345678})),
              0x5297917Eu);
  }
  std::uint8_t zeros[32] = {};
  std::uint8_t ramp[32];
  for (int i = 0; i < 32; ++i) ramp[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(Q3DHashTextureContent(zeros, 0, 0), 0x0B2AE445u);
  EXPECT_EQ(Q3DHashTextureContent(ramp, 8u << 12 | 4, 14), 0x94313F21u);

  const std::uint8_t tex[5] = {0x61, 0x94, 0x00, 0x00, 0x07};
  const std::uint8_t notTex[5] = {0x61, 0xBC, 0x00, 0x00, 0x07};
  EXPECT_TRUE(Q3DVDIsTexRegister(tex));
  EXPECT_FALSE(Q3DVDIsTexRegister(notTex));
  EXPECT_EQ(Q3DVDReadBPWord(tex), 0x94000007u);
  EXPECT_EQ(Q3DLightIndex(0), 0u);
  EXPECT_EQ(Q3DLightIndex(0x80), 7u);
  // Bits 0 and 3 are both set, and the higher one decides the index.
  EXPECT_EQ(Q3DLightIndex(0x9), 3u);
  EXPECT_EQ(Q3DLightIndex(0x100), 0u);
}

}  // namespace

namespace {

// The FIFO writers, recorded through a VX display list.
TEST(Q3DFifoTest, MatrixAndCacheRegionWriters) {
  alignas(32) static std::uint8_t buffer[512];
  // The static buffer starts as zeros, so without this fill the check for a 0.0f at the end of a
  // rotation row would pass even if nothing had been written.
  std::memset(buffer, 0xEE, sizeof(buffer));
  const float m[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  vesper::vx::begin_display_list(buffer, sizeof(buffer));
  Q3DFifoLoadPosMtxImm(m, 3);        // 5 + 48
  Q3DFifoLoadNrmMtxImm(m, 3);        // 5 + 36
  Q3DFifoLoadRotMtxImm(m, 0);        // 5 + 48
  Q3DFifoSetTexCacheRegion(5, 0x8000, 0, 0x100000, 0);  // odd region off: 5
  Q3DFifoSetTexCacheRegion(1, 0x8000, 1, 0x20000, 2);   // both: 10
  vesper::vx::end_display_list();
  auto be32 = [&](int at) {
    return static_cast<std::uint32_t>(buffer[at]) << 24 | buffer[at + 1] << 16 |
           buffer[at + 2] << 8 | buffer[at + 3];
  };
  EXPECT_EQ(buffer[0], 0x10);
  EXPECT_EQ(be32(1), 0x000B000Cu);  // 12 words at 4 x 3
  auto floatAt = [&](int at) {
    const std::uint32_t bits = be32(at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  };
  EXPECT_EQ(floatAt(5 + 44), 12.0f);
  EXPECT_EQ(be32(54), 0x00080409u);  // 9 words at 0x400 + 9
  EXPECT_EQ(floatAt(58 + 32), 11.0f);
  // The position load takes 53 bytes and the normal load 41, so the rotation load starts at 94.
  const int rot = 94;
  EXPECT_EQ(floatAt(rot + 5 + 12), 0.0f);  // the rotation rows end in 0
  EXPECT_EQ(floatAt(rot + 5 + 16), 5.0f);
  const int region = rot + 53;
  EXPECT_EQ(buffer[region], 0x61);
  // Addresses are stored in units of 32 bytes, 0x8000 >> 5 = 0x400, and size code 0 becomes 3 in
  // both the width and height fields.
  EXPECT_EQ(be32(region + 1), 0xAD000000u | 0x400 | 3u << 15 | 3u << 18);
  EXPECT_EQ(be32(region + 6), 0x8D000000u | 0x400 | 4u << 15 | 4u << 18);
  EXPECT_EQ(be32(region + 11), 0x91000000u | 0x1000 | 5u << 15 | 5u << 18);
}

}  // namespace
