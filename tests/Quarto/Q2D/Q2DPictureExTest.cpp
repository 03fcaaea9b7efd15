// The material picture: its code-made and layout forms, its animations,
// drawing through the material, and the texture list and mixing it keeps
// in the material's TEV block.
#include "Quarto/Q2D/Q2DPictureEx.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DAnmLoader.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DScreen.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTPalette.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "Quarto/support/QSUInputStream.h"
#include "qstl/runtime/widescreen.h"
#include "runtime/widescreen_testing.h"
#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"

namespace {

using q2d_test::DecodedVX;

// Colour and alpha combiner inputs of a stage record.
struct Inputs {
  int c[4], a[4], op;
};
Inputs inputsOf(const Q2DTevBlock* tev, std::uint32_t stage) {
  const std::uint8_t* b = tev->getStage(stage)->mBytes;
  return {{b[2] >> 4, b[2] & 15, b[3] >> 4, b[3] & 15},
          {b[6] >> 5, (b[6] >> 2) & 7, (b[6] & 3) << 1 | b[7] >> 7, (b[7] >> 4) & 7},
          b[1]};
}
void expectPreset(const Q2DTevBlock* tev, std::uint32_t stage, Inputs expected) {
  const Inputs got = inputsOf(tev, stage);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(got.c[i], expected.c[i]) << "stage " << stage << " colour " << i;
    EXPECT_EQ(got.a[i], expected.a[i]) << "stage " << stage << " alpha " << i;
  }
  EXPECT_EQ(got.op, expected.op) << "stage " << stage;
}
constexpr Inputs kPreset0{{15, 8, 10, 15}, {7, 4, 5, 7}, 8};
constexpr Inputs kPreset2{{15, 8, 14, 15}, {7, 4, 6, 7}, 0};
constexpr Inputs kPreset3{{15, 8, 14, 0}, {7, 4, 6, 0}, 0};
constexpr Inputs kPreset4{{15, 10, 0, 15}, {7, 5, 0, 7}, 8};
constexpr Inputs kPreset5{{2, 4, 8, 15}, {1, 2, 4, 7}, 8};
constexpr Inputs kPreset6{{2, 4, 8, 15}, {7, 7, 7, 2}, 8};

TEST(Q2DPictureEx, CodeMadePictureHoldsEightTexturesWithBlackAndWhite) {
  const std::vector<std::uint8_t> image = test_support::timg(6, 8, 8, 0x10203040);
  Q2DPictureEx pic;
  ASSERT_NE(pic.getMaterial(), nullptr);
  EXPECT_TRUE(pic.ownsMaterial());
  EXPECT_EQ(pic.getKind(), Q2DKind("PIC2"));
  EXPECT_EQ(pic.getTypeId(), 18u);
  const Q2DTevBlock* tev = pic.getMaterial()->mTevBlock;
  ASSERT_NE(tev, nullptr);
  EXPECT_EQ(tev->getMaxStages(), 16u);
  EXPECT_NE(pic.getMaterial()->mIndBlock, nullptr);
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(pic.appendTexture(image.data())) << i;
  EXPECT_FALSE(pic.appendTexture(image.data()));  // eight is the most
  EXPECT_EQ(pic.getTextureCount(), 8);
  EXPECT_EQ(tev->getStageCount(), 9);
  EXPECT_TRUE(pic.setBlackWhiteColors(0x10101010, 0xE0E0E0E0));
  EXPECT_EQ(tev->getStageCount(), 10);
  EXPECT_EQ(pic.getBlackColor(), 0x10101010u);
  EXPECT_EQ(pic.getWhiteColor(), 0xE0E0E0E0u);
  expectPreset(tev, 8, {{2, 4, 0, 15}, {1, 2, 0, 7}, 0});
  expectPreset(tev, 9, kPreset4);
  // Back to the plain colours: one stage less.
  EXPECT_TRUE(pic.setBlackWhiteColors(0, 0xFFFFFFFF));
  EXPECT_EQ(tev->getStageCount(), 9);
  EXPECT_EQ(pic.getBlackColor(), 0u);
}

TEST(Q2DPictureEx, InsertingAndRemovingRewritesTheStages) {
  const std::vector<std::uint8_t> rgba = test_support::timg(6, 8, 8, 0x10203040);
  const std::vector<std::uint8_t> intensity = test_support::timg(1, 8, 8, 7);
  // A 4-stage block: a second texture gives three stages.
  Q2DPictureEx pic(rgba.data(), 0x00040000);
  Q2DTevBlock* tev = pic.getMaterial()->mTevBlock;
  EXPECT_EQ(tev->getStageCount(), 1);
  expectPreset(tev, 0, kPreset0);
  EXPECT_EQ(tev->getStageOrder(0)->mChannel, 4);
  const float colour[8] = {1, 3, 1, 1, 1, 1, 1, 1};
  pic.setColorMixRatios8(colour);
  ASSERT_TRUE(pic.appendTexture(rgba.data(), 3.0f));
  EXPECT_EQ(tev->getStageCount(), 3);
  expectPreset(tev, 0, kPreset2);
  expectPreset(tev, 1, kPreset3);
  expectPreset(tev, 2, kPreset4);
  EXPECT_EQ(tev->getStageOrder(1)->mTexMap, 1);
  EXPECT_EQ(tev->getStageOrder(2)->mChannel, 4);
  EXPECT_EQ(tev->getKonstColorSelect(0), 0x1F);
  EXPECT_EQ(tev->getKonstColorSelect(1), 0x1B);
  EXPECT_EQ(tev->getKonstAlphaSelect(1), 0x19);
  // Ratios 1 and 3: weights 63 and 191 (texture 0 in alpha, 1 in blue).
  EXPECT_EQ(tev->getKonstColor(3) & 0xFFFF, 191u << 8 | 63u);
  EXPECT_EQ(tev->getKonstColor(3) >> 16, 0xFFFFu);
  // A 4-stage block has no room for a third texture and black/white.
  EXPECT_TRUE(pic.appendTexture(rgba.data()));
  EXPECT_FALSE(pic.appendTexture(rgba.data()));
  EXPECT_FALSE(pic.setBlackWhiteColors(0x01010101, 0xFEFEFEFE));
  EXPECT_EQ(tev->getStageCount(), 4);

  // Removing texture 0 of three leaves the matrices where they were.
  Q2DMaterial* m = pic.getMaterial();
  Q2DTexMtx marked;
  marked.mRotation = 45.0f;
  m->mTexGenBlock.setTexMtx(0, marked);
  ASSERT_TRUE(pic.removeTexture(std::uint8_t{0}));
  EXPECT_EQ(pic.getTextureCount(), 2);
  EXPECT_EQ(m->mTexGenBlock.texMtx(0)->mRotation, 45.0f);
  EXPECT_EQ(tev->getStageCount(), 3);
  ASSERT_TRUE(pic.removeTexture(std::uint8_t{1}));
  EXPECT_FALSE(pic.removeTexture(std::uint8_t{0}));  // the only one stays
  EXPECT_EQ(tev->getStageCount(), 1);

  // The stages are laid out before the first image is in its slot: a
  // first intensity image without alpha still takes its alpha from the
  // texture, until the stages are laid out again with it in place.
  {
    Q2DPictureEx first(intensity.data(), 0x00020000);
    Q2DTevBlock* t = first.getMaterial()->mTevBlock;
    expectPreset(t, 0, kPreset0);
    ASSERT_TRUE(first.setBlackWhiteColors(0, 0xFFFFFFFF));
    expectPreset(t, 0, {{15, 8, 10, 15}, {5, 7, 7, 7}, 8});
  }
  // One texture with black/white: presets 5 (6 for an intensity image
  // without alpha), then 4.
  struct Row {
    const std::vector<std::uint8_t>* image;
    Inputs first;
  } rows[] = {{&rgba, kPreset5}, {&intensity, kPreset6}};
  for (const Row& r : rows) {
    Q2DPictureEx one(r.image->data(), 0x00020000);
    ASSERT_TRUE(one.setBlackWhiteColors(0x20202020, 0xC0C0C0C0));
    EXPECT_EQ(one.getMaterial()->mTevBlock->getStageCount(), 2);
    expectPreset(one.getMaterial()->mTevBlock, 0, r.first);
    expectPreset(one.getMaterial()->mTevBlock, 1, kPreset4);
  }
  // A one-stage block keeps the plain colours only.
  Q2DPictureEx single(rgba.data(), 0x00010000);
  EXPECT_TRUE(single.setBlackWhiteColors(0, 0xFFFFFFFF));
  EXPECT_FALSE(single.setBlackWhiteColors(0, 0x80808080));
}

TEST(Q2DPictureEx, PaletteSlotsAndReplacing) {
  std::vector<std::uint8_t> paged = test_support::timg(9, 8, 8, 1);
  paged[8] = 1;
  paged[11] = 16;
  paged[15] = 32;
  paged.resize(64 + 32, 0);
  const std::vector<std::uint8_t> plain = test_support::timg(6, 8, 8, 1);
  Q2DPictureEx pic;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(pic.appendTexture(paged.data()));
  for (std::uint8_t i = 0; i < 3; ++i) pic.getTexture(i)->storeImage(paged.data(), i);
  ASSERT_TRUE(pic.appendTexture(plain.data()));
  EXPECT_EQ(pic.findFreePaletteSlot(3), 3);
  EXPECT_EQ(pic.findFreePaletteSlot(1), 1);
  // Replacing at the count appends and gives null; elsewhere the old image.
  EXPECT_EQ(pic.replaceTexture(plain.data(), std::uint8_t{4}), nullptr);
  EXPECT_EQ(pic.getTextureCount(), 5);
  EXPECT_EQ(pic.replaceTexture(plain.data(), std::uint8_t{0}), paged.data());
  EXPECT_EQ(pic.getTexture(0)->getHeader(), plain.data());
  EXPECT_EQ(pic.replaceTexture(plain.data(), std::uint8_t{6}), nullptr);
  EXPECT_EQ(pic.getTextureCount(), 5);
  // A palette given with the image moves to the slot the others leave free
  // (1 and 2 are taken, 0 is free again).
  QUTPalette palette;
  palette.storeTLUT(6, 0, 0, 16, paged.data() + 64);
  EXPECT_EQ(pic.replaceTexture(paged.data(), std::uint8_t{3}, &palette), plain.data());
  EXPECT_EQ(pic.getTexture(3)->getPaletteSlot(), 0);
  EXPECT_EQ(palette.getSlot(), 0);
}

std::vector<std::uint8_t> pic2Layout(std::uint16_t material, std::array<std::uint16_t, 4> corners,
                                     std::uint16_t visibility) {
  test_support::LayoutWriter w("blo2");
  w.info(640, 480, 0xFFFFFFFF);
  w.block(test_support::material_block({{.name = "m", .stages = 1}}));
  test_support::Pic2Fields f{};
  f.material = material;
  f.visibility = visibility;
  for (int i = 0; i < 4; ++i) f.colour_indices[i] = corners[i];
  w.pic2({.tag = Q2DTag("pic"), .width = 32, .height = 16}, f);
  w.ext();
  return w.finish();
}

TEST(Q2DPictureEx, LayoutPicturesShareTheScreenMaterialAndFollowPaneAnimations) {
  const std::vector<std::uint8_t> file = pic2Layout(0, {0, 1, 0xFFFF, 0xFFFF}, 0);
  QSUMemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
  Q2DScreen screen;
  ASSERT_TRUE(screen.setResource(&stream, 0x10000, nullptr));
  auto* pic = dynamic_cast<Q2DPictureEx*>(screen.findByTag(Q2DTag("pic")));
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->getMaterial(), screen.getMaterial(0));
  EXPECT_FALSE(pic->ownsMaterial());
  EXPECT_EQ(pic->getMaterial()->mOwner, pic);
  EXPECT_EQ(pic->getVisibilityIndex(), 0);

  // The sample visibility file shows entry 0 at frame 0 and hides it at 1.
  std::vector<std::uint8_t> vis = test_support::sample_animation("bva1");
  Q2DAnmBase* visibility = Q2DAnmLoader::load(vis.data(), static_cast<std::uint32_t>(vis.size()));
  ASSERT_NE(visibility, nullptr);
  screen.setAnimation(visibility);
  visibility->setFrame(1.0f);
  screen.animateAll();
  EXPECT_FALSE(pic->isVisible());
  visibility->setFrame(0.0f);
  screen.animateAll();
  EXPECT_TRUE(pic->isVisible());

  // The sample vertex-colour file drives corner colour indices 3 and 4:
  // only a corner naming one of them takes it.
  std::vector<std::uint8_t> vtx = test_support::sample_animation("bxa1");
  Q2DAnmBase* colours = Q2DAnmLoader::load(vtx.data(), static_cast<std::uint32_t>(vtx.size()));
  ASSERT_NE(colours, nullptr);
  pic->setVertexColorAnimation(colours);
  EXPECT_EQ(pic->getVertexColorAnimation(), nullptr);  // indices 0 and 1 are not driven
  const std::vector<std::uint8_t> driven = pic2Layout(0, {0xFFFF, 4, 0xFFFF, 3}, 0xFFFF);
  QSUMemoryInputStream stream2(driven.data(), static_cast<std::int32_t>(driven.size()));
  Q2DScreen screen2;
  ASSERT_TRUE(screen2.setResource(&stream2, 0x10000, nullptr));
  auto* pic2 = dynamic_cast<Q2DPictureEx*>(screen2.findByTag(Q2DTag("pic")));
  ASSERT_NE(pic2, nullptr);
  screen2.setAnimation(colours);
  EXPECT_EQ(pic2->getAnimatedCorners(), 0b1010);
  colours->setFrame(1.0f);
  screen2.animateAll();
  EXPECT_EQ(pic2->getCornerColor(1), 0xFAFAFAFAu);
  EXPECT_EQ(pic2->getCornerColor(3), 0xFAFAFAFAu);
  EXPECT_EQ(pic2->getCornerColor(0), 0xFFFFFFFFu);
  QKRDelete(visibility);
  QKRDelete(colours);
}

TEST(Q2DPictureEx, WithoutMaterialNothingDrawsAndOperationsFail) {
  const std::vector<std::uint8_t> file = pic2Layout(0xFFFF, {0, 0, 0, 0}, 0xFFFF);
  QSUMemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
  Q2DScreen screen;
  ASSERT_TRUE(screen.setResource(&stream, 0x10000, nullptr));
  auto* pic = dynamic_cast<Q2DPictureEx*>(screen.findByTag(Q2DTag("pic")));
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->getMaterial(), nullptr);
  const std::vector<std::uint8_t> image = test_support::timg(6, 8, 8, 1);
  EXPECT_FALSE(pic->appendTexture(image.data()));
  EXPECT_EQ(pic->getTexture(0), nullptr);
  EXPECT_EQ(pic->replaceTexture(image.data(), std::uint8_t{0}), nullptr);
  EXPECT_FALSE(pic->setBlackWhiteColors(0, 0xFFFFFFFF));
  EXPECT_EQ(pic->getWhiteColor(), 0xFFFFFFFFu);
  screen.setAlpha(0);
  DecodedVX vx;
  ASSERT_TRUE(vx.run([&] { screen.draw(0, 0, nullptr); }));
  EXPECT_EQ(vx.draws().size(), 0u);
}

TEST(Q2DPictureEx, DrawsThroughTheMaterialAndDirectDrawsResetTheState) {
  const std::vector<std::uint8_t> image = test_support::timg(6, 8, 8, 0x10203040);
  DecodedVX vx;
  Q2DScreen screen;
  screen.setAlpha(0);
  auto* pic = new (4) Q2DPictureEx(Q2DTag("p"), Q2DBox{0, 0, 16, 16}, image.data(), Q2DPictureEx::kDefaultFlags);
  screen.appendChild(pic);
  ASSERT_TRUE(vx.run([&] { screen.draw(0, 0, nullptr); }));
  EXPECT_EQ(vx.draws().size(), 1u);
  Q2DOrthoGraph graph(0, 0, 640, 480, -1, 1);
  ASSERT_TRUE(vx.run([&] {
    graph.setPort();
    pic->drawAt(4, 4, std::uint8_t{0}, false, false, true);
    pic->drawRegion(Q2DBox{0, 0, 8, 8}, Q2DBox{0, 0, 4, 4});
  }));
  EXPECT_EQ(vx.draws().size(), 3u);
  EXPECT_EQ(vx.state().num_tex_gens, 0);
  EXPECT_EQ(vx.state().num_tev_stages, 1);
  // A disabled material draws nothing.
  pic->getMaterial()->mEnabled = 0;
  ASSERT_TRUE(vx.run([&] {
    screen.draw(0, 0, nullptr);
    pic->drawAt(4, 4, 8.0f, 8.0f, false, false, false);
  }));
  EXPECT_EQ(vx.draws().size(), 3u);
}

// The texture coordinates of the four vertices of the last direct draw
// (three f32 positions, a u32 colour, two u16 coordinates per vertex, in
// the order the stream sent them; the stream's byte order is found from
// the second vertex's x, the quad's width).
std::array<std::array<std::uint16_t, 2>, 4> lastQuadCoords(const DecodedVX& vx, float width) {
  const auto draws = vx.draws();
  const auto& v = vx.renderer().vertices();
  const std::uint8_t* q = v.data() + vesper::vx::cmd::range_offset(draws.back().vertex_range);
  float x = 0;
  std::memcpy(&x, q + 20, 4);
  const bool swapped = x != width;
  std::array<std::array<std::uint16_t, 2>, 4> out{};
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 2; ++k) {
      std::uint16_t c;
      std::memcpy(&c, q + 20 * i + 16 + 2 * k, 2);
      out[i][k] = swapped ? static_cast<std::uint16_t>(c >> 8 | c << 8) : c;
    }
  }
  return out;
}

// Corners in vertex order top-left, top-right, bottom-right, bottom-left:
// (m, n xor r), (m == r, n), (not m, n == r), (m xor r, not n).
TEST(Q2DPictureEx, DirectDrawCornersFollowMirrorAndRotation) {
  const std::vector<std::uint8_t> image = test_support::timg(6, 8, 8, 0x10203040);
  Q2DPictureEx pic(image.data(), Q2DPictureEx::kDefaultFlags);
  Q2DOrthoGraph graph(0, 0, 640, 480, -1, 1);
  constexpr std::uint16_t k1 = 0x8000;
  struct Row {
    bool m, n, r;
    std::uint16_t st[4][2];
  } rows[] = {
      {false, false, false, {{0, 0}, {k1, 0}, {k1, k1}, {0, k1}}},
      {false, false, true, {{0, k1}, {0, 0}, {k1, 0}, {k1, k1}}},
      {true, false, false, {{k1, 0}, {0, 0}, {0, k1}, {k1, k1}}},
  };
  for (const Row& r : rows) {
    DecodedVX vx;
    ASSERT_TRUE(vx.run([&] {
      graph.setPort();
      pic.drawAt(0, 0, 8.0f, 8.0f, r.m, r.n, r.r);
    }));
    ASSERT_EQ(vx.draws().size(), 1u);
    const auto st = lastQuadCoords(vx, 8.0f);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(st[i][0], r.st[i][0]) << r.m << r.n << r.r << " vertex " << i;
      EXPECT_EQ(st[i][1], r.st[i][1]) << r.m << r.n << r.r << " vertex " << i;
    }
  }
}

TEST(Q2DPictureEx, ReservedSlotsAreEmptyAndTheNextAppendUsesThem) {
  const std::vector<std::uint8_t> image = test_support::timg(6, 8, 8, 0x10203040);
  Q2DPictureEx pic;
  EXPECT_TRUE(pic.reserveTextures(0));
  EXPECT_EQ(pic.getTexture(0), nullptr);
  Q2DTexGenBlock& gens = pic.getMaterial()->mTexGenBlock;
  gens.setTexMtx(1, Q2DTexMtx{.mType = 0, .mCalcMode = 0, .mRotation = 90.0f});
  ASSERT_TRUE(pic.reserveTextures(3));
  EXPECT_EQ(pic.getTextureCount(), 0);
  for (std::uint8_t i = 0; i < 3; ++i) {
    ASSERT_NE(pic.getTexture(i), nullptr) << int(i);
    EXPECT_EQ(pic.getTexture(i)->getHeader(), nullptr) << int(i);  // empty
    Q2DTexMtx m;
    gens.getTexMtx(i, &m);
    EXPECT_EQ(m.mType, 1) << int(i);
    EXPECT_EQ(m.mCalcMode, 1) << int(i);
    EXPECT_EQ(m.mRotation, 0.0f) << int(i);
    EXPECT_EQ(m.mCentre[0], 0.5f) << int(i);
  }
  EXPECT_EQ(pic.getTexture(3), nullptr);
  QUTTexture* reserved = pic.getTexture(0);
  ASSERT_TRUE(pic.appendTexture(image.data()));
  EXPECT_EQ(pic.getTexture(0), reserved);
  EXPECT_EQ(reserved->getHeader(), image.data());
  EXPECT_EQ(pic.getTextureCount(), 1);
  // More than the eight slots: false, though the slots there are made.
  EXPECT_TRUE(pic.reserveTextures(8));
  EXPECT_FALSE(pic.reserveTextures(9));
  EXPECT_NE(pic.getTexture(7), nullptr);
}

TEST(Q2DPictureEx, InitFromImageOnlyFillsAnEmptyPictureAndKeepsItsBox) {
  const std::vector<std::uint8_t> image = test_support::timg(9, 8, 8, 1);
  const std::vector<std::uint8_t> other = test_support::timg(6, 16, 16, 0x10203040);
  std::vector<std::uint8_t> tlut(32 + 32, 0);  // format 1, 16 entries
  tlut[0] = 1;
  const std::uint16_t entries = 16;
  std::memcpy(&tlut[2], &entries, 2);
  Q2DPictureEx pic(Q2DTag("p"), Q2DBox{0, 0, 30, 20}, static_cast<const void*>(nullptr), Q2DPictureEx::kDefaultFlags);
  ASSERT_NE(pic.getMaterial(), nullptr);
  ASSERT_EQ(pic.getTextureCount(), 0);
  pic.initFromImage(image.data(), tlut.data());
  EXPECT_EQ(pic.getTextureCount(), 1);
  ASSERT_NE(pic.getTexture(0), nullptr);
  EXPECT_EQ(pic.getTexture(0)->getHeader(), image.data());
  const QUTPalette* palette = pic.getMaterial()->mTevBlock->getPalette(0);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->getCount(), 16);
  EXPECT_EQ(palette->getFormat(), 1);
  EXPECT_EQ(pic.getWidth(), 30.0f);  // not resized to the 8 x 8 image
  EXPECT_EQ(pic.getHeight(), 20.0f);
  // A picture that holds a texture is left as it is.
  pic.initFromImage(other.data(), nullptr);
  EXPECT_EQ(pic.getTextureCount(), 1);
  EXPECT_EQ(pic.getTexture(0)->getHeader(), image.data());
  EXPECT_EQ(pic.getMaterial()->mTevBlock->getPalette(0), palette);
}

// The s coordinates (8 fraction bits) and x of the four vertices of the
// last draw: three f32, a u32 colour, two s16 per vertex.
struct QuadEdges {
  float left, right;
  std::int16_t sLeft, sRight;
};
QuadEdges lastQuadEdges(const DecodedVX& vx, float width) {
  const auto draws = vx.draws();
  const auto& v = vx.renderer().vertices();
  const std::uint8_t* q = v.data() + vesper::vx::cmd::range_offset(draws.back().vertex_range);
  auto f32 = [&](std::size_t at, bool swap) {
    std::uint32_t bits;
    std::memcpy(&bits, q + at, 4);
    if (swap) bits = __builtin_bswap32(bits);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  };
  auto s16 = [&](std::size_t at, bool swap) {
    std::uint16_t c;
    std::memcpy(&c, q + at, 2);
    return static_cast<std::int16_t>(swap ? static_cast<std::uint16_t>(c >> 8 | c << 8) : c);
  };
  float x1 = f32(20, false);
  const bool swap = !(std::fabs(x1) < 1e5f && std::fabs(x1) > 1e-3f) || (x1 != width && f32(20, true) == width);
  return {f32(0, swap), f32(20, swap), s16(16, swap), s16(36, swap)};
}

// A picture over the whole 608-unit layout with a narrow repeating texture:
// at scale 1 the hook leaves its quad and coordinates as they are and ends
// no mapping (a bracket opened around it stays open); widened, the quad
// reaches past the layout and its coordinates repeat further.
TEST(Q2DPictureEx, WidescreenHookChangesNothingAtScaleOne) {
  const std::vector<std::uint8_t> image = test_support::timg(6, 16, 16, 1, 1);  // repeating
  for (float scale : {1.0f, 810.0f / 608.0f}) {
    qstl::widescreen::testing::set_scale(scale);
    DecodedVX vx;
    Q2DScreen screen;
    screen.place(Q2DBox{0, 0, 608, 448});
    screen.setAlpha(0);
    auto* pic = new (4) Q2DPictureEx(Q2DTag("p"), Q2DBox{0, 0, 608, 448}, image.data(), Q2DPictureEx::kDefaultFlags);
    screen.appendChild(pic);
    Q2DOrthoGraph graph(0, 0, 608, 448, -1, 1);
    ASSERT_TRUE(vx.run([&] {
      graph.setPort();
      if (scale != 1.0f) {
        screen.draw(0, 0, &graph);
        EXPECT_FALSE(qstl::widescreen::widening());  // its mapping ended
        return;
      }
      qstl::widescreen::widen_begin();
      screen.draw(0, 0, &graph);
      // The bracket is still open: it widens once the scale moves from 1.
      qstl::widescreen::testing::set_scale(810.0f / 608.0f);
      EXPECT_TRUE(qstl::widescreen::widening());
      qstl::widescreen::widen_end();
      qstl::widescreen::testing::set_scale(scale);
    }));
    ASSERT_EQ(vx.draws().size(), 1u) << scale;
    const QuadEdges e = lastQuadEdges(vx, 608.0f);
    if (scale == 1.0f) {
      EXPECT_EQ(e.left, 0.0f);
      EXPECT_EQ(e.right, 608.0f);
      EXPECT_EQ(e.sLeft, 0);
      EXPECT_EQ(e.sRight, 0x100);
    } else {
      EXPECT_LT(e.left, -1.0f);
      EXPECT_GT(e.right, 609.0f);
      EXPECT_GT(e.sRight, 0x100);
    }
  }
  qstl::widescreen::testing::set_scale(1.0f);
}

}  // namespace
