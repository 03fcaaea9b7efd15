// Colour, texgen and pixel-engine material blocks: creation, defaults,
// golden loads, patches, diffs, copies and their display-list budgets.
#include "Quarto/Q3D/Q3DMatBlock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTestDL.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"

namespace {

using q3d_test::CaptureDL;

// Compares the bytes, or just the byte count, that load, diff and the patch calls of material
// blocks put into a CaptureDL. The list is mostly cleared between steps, so that a size belongs to
// the last call alone; where it is not, the test is about the cursor position a patch leaves
// behind. Other tests go through the factory's choice of class by kind bits, and through what
// reset copies from one block class into another. q3dSys is shared by the tests and is therefore
// reset both before and after each one.
class Q3DMatBlockTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    QKRHeap::makeCurrent(kit().createRoot());
    q3dSys.reset();
  }
  void TearDown() override {
    q3dSys.reset();
    KitTest::TearDown();
  }
};

// Spells a packed type code as text, highest byte first, so that a failed comparison prints
// letters: 0x434C4F46 becomes CLOF.
std::string typeName(std::uint32_t code) {
  return std::string{static_cast<char>(code >> 24), static_cast<char>(code >> 16),
                     static_cast<char>(code >> 8), static_cast<char>(code)};
}

TEST_F(Q3DMatBlockTest, CreationByKindWithTypeCodesAndSizes) {
  struct Row {
    const char* what;
    void* block;
    std::uint32_t type;
    std::uint32_t size;
  };
  auto color = [](std::uint32_t k) -> Q3DColorBlock* { return Q3DMatBlockFactory::newColorBlock(k); };
  auto texgen = [](std::uint32_t k) { return Q3DMatBlockFactory::newTexGenBlock(k); };
  auto pe = [](std::uint32_t k, std::uint8_t m) { return Q3DMatBlockFactory::newPEBlock(k, m); };
  struct ColorRow {
    std::uint32_t kind;
    const char* type;
    std::uint32_t size;
  } colorRows[] = {{0, "CLOF", 34}, {0x40000000, "CLON", 623}, {0x80000000, "CLAB", 47}};
  // The two top bits of the kind choose the class. The sizes add up from groups: 34 is 13 bytes of
  // material colours plus 21 of channels, 47 adds 13 of ambient colours, and 623 adds eight lights
  // of 72 bytes.
  for (const ColorRow& r : colorRows) {
    Q3DColorBlock* b = color(r.kind);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(typeName(b->getType()), r.type);
    EXPECT_EQ(b->countDisplayListSize(), r.size);
  }
  // Both colour bits together select no class, so the factory returns null and the caller has to
  // check for it.
  EXPECT_EQ(color(0xC0000000), nullptr);
  EXPECT_EQ(typeName(texgen(0x08000000)->getType()), "TGB4");
  EXPECT_EQ(texgen(0x08000000)->countDisplayListSize(), 254u);
  // 0x0C000000 contains the bit that selects TGB4 but still gives TGBC, so the field has to be
  // compared as a whole rather than tested for one bit.
  for (std::uint32_t kind : {0u, 0x04000000u, 0x0C000000u}) {
    EXPECT_EQ(typeName(texgen(kind)->getType()), "TGBC") << kind;
    EXPECT_EQ(texgen(kind)->countDisplayListSize(), 498u);
  }
  struct PERow {
    std::uint32_t kind;
    std::uint8_t mode;
    const char* type;
    std::uint32_t size;
  } peRows[] = {{0, 0x03, "PEOP", 30},          {0, 0x06, "PEED", 30}, {0, 0x04, "PEXL", 30},
                {0x20000000, 0, "PEFG", 30},     {0x10000000, 0, "PEFL", 85}};
  // With kind 0 the mode byte decides between PEOP, PEED and PEXL. The two fog kinds are created
  // with mode 0, a value that gives null when the kind is 0 as well.
  for (const PERow& r : peRows) {
    Q3DPEBlock* b = pe(r.kind, r.mode);
    ASSERT_NE(b, nullptr) << r.type;
    EXPECT_EQ(typeName(b->getType()), r.type);
    EXPECT_EQ(b->countDisplayListSize(), r.size);
  }
  EXPECT_EQ(pe(0, 0), nullptr);
  EXPECT_EQ(pe(0x30000000, 1), nullptr);
  EXPECT_EQ(typeName(Q3DColorBlockNull().getType()), "CLNL");
  EXPECT_EQ(Q3DColorBlockNull().countDisplayListSize(), 0u);
  EXPECT_EQ(typeName(Q3DTexGenBlockPatched().getType()), "TGPT");
  // 424 is eight matrices of 53 bytes with nothing for texgens; the 498 of TGBC is the same 424
  // plus 74.
  EXPECT_EQ(Q3DTexGenBlockPatched().countDisplayListSize(), 424u);
  EXPECT_EQ(typeName(Q3DPEBlockNull().getType()), "PENL");
}

TEST_F(Q3DMatBlockTest, DefaultsAndNullSetters) {
  Q3DColorBlockLightOff off;
  EXPECT_EQ(off.getColorChannel(0)->mValue, 0x0500);
  EXPECT_EQ(Q3DColorChannel::encode(0, 0, 0, 2, 2, 0), 0x0500);
  EXPECT_EQ(off.getMaterialColor(1)->word(), 0xFFFFFFFFu);
  EXPECT_EQ(off.getAmbientColor(0), nullptr);  // a field LightOff lacks
  off.setLight(0, nullptr);
  EXPECT_EQ(off.getLight(0), nullptr);
  Q3DColorBlockNull null;
  EXPECT_EQ(null.getCullMode(), 2);
  Q3DColorBlockAmbientOn amb;
  EXPECT_EQ(amb.getAmbientColor(1)->word(), 0x32323232u);
  Q3DPEBlockFogOff fogOff;
  EXPECT_EQ(fogOff.getBlend()->mType, 1);
  EXPECT_EQ(fogOff.getBlend()->mSrcFactor, 4);
  EXPECT_EQ(fogOff.getBlend()->mDstFactor, 5);
  EXPECT_EQ(fogOff.getBlend()->mOp, 5);
  EXPECT_EQ(fogOff.getDither(), 1);
  EXPECT_EQ(fogOff.getFog(), nullptr);
  Q3DTexGenBlockBasic basic;
  // 60 is the identity matrix id, so a new coordinate uses no texture matrix until one is
  // assigned.
  EXPECT_EQ(basic.getTexCoord(7)->matrix, 60);
  EXPECT_EQ(basic.getNBTScale()->mX, 1.0f);
}

TEST_F(Q3DMatBlockTest, ColourLoadsGoldenBytesAndPatchInPlace) {
  Q3DColorBlockLightOff off;
  off.setMaterialColor(0, Q3DColor{255, 0, 0, 255});
  off.setMaterialColor(1, Q3DColor{0, 255, 0, 128});
  off.setColorChannel(0, Q3DColorChannel{0x0740});
  off.setColorChannel(1, Q3DColorChannel{0x0340});
  off.setColorChannel(2, Q3DColorChannel{0x0100});
  CaptureDL dl;
  vesper::vd::write_u32(0);  // the block starts 4 bytes into the list
  off.load();
  // load records where each group began. The material group is a 5-byte header and two 4-byte
  // colours, so it runs from 4 to 17, where the channels start. The patch calls write at these
  // offsets, so a load has to come first.
  EXPECT_EQ(off.getMatColorOffset(), 4u);
  EXPECT_EQ(off.getColorChanOffset(), 17u);
  // The channel words are not plain copies of the stored values: 0x0340 and 0x0100 were set, but
  // neither appears in the output.
  EXPECT_EQ(dl.hex(),
            "00 00 00 00 10 00 01 10 0C FF 00 00 FF 00 FF 00 80 "
            "10 00 03 10 0E 00 00 07 40 00 00 05 00 00 00 02 40 00 00 05 00");
  // A patch rewrites the same bytes with the new colours.
  off.setMaterialColor(0, Q3DColor{1, 2, 3, 4});
  const std::uint32_t before = dl.size();
  off.patchMaterialColor();
  // The hex text takes three characters a byte, so position 27 is byte 9: four lead bytes and the
  // 5-byte header come before the first colour.
  EXPECT_EQ(dl.hex().substr(27, 11), "01 02 03 04");
  EXPECT_LT(dl.size(), before);  // the cursor is left after the patched group
  dl.clear();
  // Bit 0x2 resends the channel group alone, 21 bytes, and bit 0x1 below resends the two material
  // colours, 13 bytes.
  off.diff(0x2);
  EXPECT_EQ(dl.size(), 21u);
  dl.clear();
  off.diff(0x1);
  EXPECT_EQ(dl.size(), 13u);

  Q3DLightObj l0{}, l5{};
  Q3DColorBlockLightOn on;
  on.setLight(0, &l0);
  on.setLight(5, &l5);
  dl.clear();
  on.load();
  // Only lights that were set are written, 72 bytes each; the six empty slots add nothing to the
  // 47 bytes of colours and channels.
  EXPECT_EQ(dl.size(), 47u + 2 * 72u);
  // The patch of the lights starts at the channel offset and ends where the
  // load ended.
  on.patchLight();
  EXPECT_EQ(dl.size(), 47u + 2 * 72u);
  dl.clear();
  on.diff(0x20);
  // The light bit sends the channels along with the lights but leaves out both colour groups.
  EXPECT_EQ(dl.size(), 21u + 2 * 72u);
}

TEST_F(Q3DMatBlockTest, PixelEngineGoldenBytes) {
  CaptureDL dl;
  Q3DPEBlockTexEdge edge;
  edge.load();
  // Six BP writes of five bytes: 0x61, the register, then a 24-bit value. Register 0xFE is a mask
  // for the write after it, so here 0x41 changes only the bits in 0x1FE3.
  EXPECT_EQ(dl.hex(),
            "61 F3 1E FF 80 61 FE 00 1F E3 61 41 00 31 00 61 40 00 00 17 61 FE 00 00 40 61 43 00 00 00");
  dl.clear();
  Q3DPEBlockFogOff fogOff;
  fogOff.setBlend(Q3DBlend{3, 4, 5, 0});
  // The packed id is 4, 1 and 6 from the top down. The 0xF3 write rearranges them as 01 110 100,
  // which is 0x74, and puts the references 0x10 and 0x20 in the low bytes as 20 10.
  fogOff.setAlphaComp(Q3DAlphaComp{static_cast<std::uint16_t>(4 << 5 | 1 << 3 | 6), 0x10, 0x20});
  // 16 turns the test on, 3 is the compare function and the final 0 turns writing off; register
  // 0x40 then gets 0 011 1 in binary, which is 0x07. TexEdge above has writing on and so gets
  // 0x17.
  fogOff.setZMode(Q3DZMode{static_cast<std::uint16_t>(16 + 3 * 2 + 0)});
  fogOff.setZCompLoc(1);
  fogOff.load();
  // The blend mask is 0x1FE7 where TexEdge has 0x1FE3: this block also writes bit 2, the dither
  // bit.
  EXPECT_EQ(dl.hex(),
            "61 F3 74 20 10 61 FE 00 1F E7 61 41 00 0C A5 61 40 00 00 07 61 FE 00 00 40 61 43 00 00 40");
  dl.clear();
  fogOff.diff(0x10000000);  // fog: FogOff has none
  EXPECT_EQ(dl.size(), 0u);
  // The blend bit resends blend and z mode only; alpha compare and the z compare location are not
  // part of it.
  fogOff.diff(0x20000000);
  EXPECT_EQ(dl.hex(), "61 FE 00 1F E7 61 41 00 0C A5 61 40 00 00 07");
}

TEST_F(Q3DMatBlockTest, UnsetIdsLoadOpaqueStateInsteadOfReadingPastTheTables) {
  // A Full block whose file never set alpha compare or z mode keeps the
  // construction ids 0xFFFF.
  Q3DPEBlockFull full;
  CaptureDL dl;
  full.load();
  const auto b = dl.bytes();
  ASSERT_EQ(b.size(), 25u + 5u + 30u);  // fog, range adjustment off, blend state
  // Skips the 30 bytes of fog and range adjustment, at three characters a byte.
  const std::string tail = dl.hex().substr(3 * 30);
  // 0x3F is compare function 7 on both sides, which passes every pixel whatever the references
  // are. The 0x17 below is z test on, function 3, writing on.
  EXPECT_EQ(tail.substr(0, 14), "61 F3 3F 00 00");
  EXPECT_EQ(tail.substr(45, 14), "61 40 00 00 17");
}

TEST_F(Q3DMatBlockTest, CopyRules) {
  Q3DPEBlockOpa opa;
  Q3DPEBlockFull full;
  full.setDither(0);
  full.reset(&opa);
  EXPECT_EQ(full.getBlend()->mType, 1);
  EXPECT_EQ(full.getDither(), 0);
  Q3DPEBlockFogOff fogOff;
  fogOff.setBlend(Q3DBlend{2, 1, 2, 3});
  fogOff.setZCompLoc(1);
  fogOff.setDither(0);
  // The target's dither is set opposite to the source's 0, so a copy of that field would show.
  full.setDither(1);
  full.getFog()->mType = 6;
  full.reset(&fogOff);
  EXPECT_EQ(full.getBlend()->mType, 2);
  EXPECT_EQ(full.getZCompLoc(), 1);
  EXPECT_EQ(full.getDither(), 1);       // never copied
  EXPECT_EQ(full.getFog()->mType, 6);   // FogOff has no fog

  Q3DColorBlockLightOn on;
  on.setAmbientColor(0, Q3DColor{1, 1, 1, 1});
  on.setColorChannelNum(2);
  Q3DColorBlockLightOff off;
  on.reset(&off);  // LightOff has no ambient colours: kept
  EXPECT_EQ(on.getAmbientColor(0)->word(), 0x01010101u);
  // The channel count is copied even though the ambient colours were kept: 2 becomes the source's
  // 0.
  EXPECT_EQ(on.getColorChannelNum(), 0);

  Q3DTexMtx a, b;
  a.mMode = 3;
  Q3DTexGenBlockBasic from;
  Q3DTexGenBlock4 to;
  from.setTexGenNum(6);
  Q3DTexCoordGen g{0, 5, 33, 0};
  from.setTexCoord(2, &g);
  from.setTexCoord(5, &g);
  from.setTexMtx(1, &a);
  // Each block points at its own matrix. reset copies the contents into the target's object
  // instead of sharing the pointer, which is why b itself ends up with mode 3.
  to.setTexMtx(1, &b);
  to.reset(&from);
  EXPECT_EQ(to.getTexGenNum(), 6u);
  EXPECT_EQ(to.getTexCoord(2)->matrix, 33);
  EXPECT_EQ(to.getTexCoord(5)->matrix, 60);  // Block4 copies 0-3 only
  EXPECT_EQ(b.mMode, 3);
}

TEST_F(Q3DMatBlockTest, TexGenLoadsSkipIdentityAndDiffDispatch) {
  Q3DTexMtx m[4];
  Q3DTexGenBlock4 block;
  Q3DTexCoordGen ident{1, 4, 60, 0};
  Q3DTexCoordGen mtx{1, 4, 30, 0};
  for (std::uint32_t i = 0; i < 4; ++i) {
    block.setTexMtx(i, &m[i]);
    block.setTexCoord(i, i == 2 ? &ident : &mtx);
  }
  block.setTexGenNum(3);
  CaptureDL dl;
  block.load();
  // Matrix 3 is loaded although the texgen count is 3, so the count does not limit the matrices.
  // Index 2 is left out because its coordinate uses id 60.
  EXPECT_EQ(dl.size(), 3 * 53u + 34u);  // matrices 0, 1, 3 and three texgens
  dl.clear();
  block.diffTexMtx();
  // Unlike load, diffTexMtx does not skip the identity coordinate and writes all four matrices.
  EXPECT_EQ(dl.size(), 4 * 53u);
  dl.clear();
  // Bit 0x1000 does nothing by itself; with 0x100 added, the matrices and the texgen group are
  // both sent.
  block.diff(0x1000);
  EXPECT_EQ(dl.size(), 0u);
  block.diff(0x1100);
  EXPECT_EQ(dl.size(), 4 * 53u + 34u);
}

// Every block filled to its worst case writes at most what it counts.
TEST_F(Q3DMatBlockTest, WorstCaseLoadsFitTheirCountedSizes) {
  Q3DLightObj lights[8]{};
  Q3DTexMtx mtx[8];
  for (Q3DTexMtx& t : mtx) t.mProjection = 0;  // 3x4: the larger load
  Q3DTexCoordGen gen{1, 4, 30, 0};

  std::unique_ptr<Q3DColorBlock> colors[] = {std::make_unique<Q3DColorBlockLightOff>(),
                                             std::make_unique<Q3DColorBlockAmbientOn>(),
                                             std::make_unique<Q3DColorBlockLightOn>()};
  std::unique_ptr<Q3DTexGenBlock> texgens[] = {std::make_unique<Q3DTexGenBlock4>(),
                                               std::make_unique<Q3DTexGenBlockBasic>()};
  auto full = std::make_unique<Q3DPEBlockFull>();
  // With range adjustment off this block writes just 60 of its counted 85 bytes, as the unset-ids
  // test shows, so the bound would hardly be tested.
  full->getFog()->mAdjEnable = 1;
  full->getFog()->mType = 2;
  full->getFog()->mStartZ = 1.0f;
  full->getFog()->mEndZ = 2.0f;
  std::unique_ptr<Q3DPEBlock> pes[] = {std::make_unique<Q3DPEBlockOpa>(),
                                       std::make_unique<Q3DPEBlockTexEdge>(),
                                       std::make_unique<Q3DPEBlockXlu>(),
                                       std::make_unique<Q3DPEBlockFogOff>(), std::move(full)};
  for (auto& c : colors) {
    for (std::uint32_t i = 0; i < 8; ++i) c->setLight(i, &lights[i]);
    CaptureDL dl;
    c->load();
    EXPECT_LE(dl.size(), c->countDisplayListSize()) << typeName(c->getType());
  }
  for (auto& t : texgens) {
    // Q3DTexGenBlock4 is also given indices 4 to 7 and a count of 8, more than it has room for,
    // and must still stay within its 254 bytes.
    for (std::uint32_t i = 0; i < 8; ++i) {
      t->setTexMtx(i, &mtx[i]);
      t->setTexCoord(i, &gen);
    }
    t->setTexGenNum(8);
    CaptureDL dl;
    t->load();
    EXPECT_LE(dl.size(), t->countDisplayListSize()) << typeName(t->getType());
    Q3DTexGenBlockPatched patched;
    for (std::uint32_t i = 0; i < 8; ++i) patched.setTexMtx(i, &mtx[i]);
    dl.clear();
    patched.diffTexMtx();
    EXPECT_LE(dl.size(), patched.countDisplayListSize());
  }
  for (auto& p : pes) {
    CaptureDL dl;
    p->load();
    EXPECT_LE(dl.size(), p->countDisplayListSize()) << typeName(p->getType());
  }
}

}  // namespace
