// Material animation: enabled entries write their animated values into
// the material's blocks, disabled ones nothing.
#include "Quarto/Q3D/Q3DMaterialAnm.h"

#include <gtest/gtest.h>

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "Quarto/Q3D/Q3DVD.h"

namespace {

// Runs Q3DMaterialAnm::calc on a material whose blocks sit beside it in a struct, then reads the
// animated values back out of those blocks. The animations are built by hand: native arrays are
// passed as raw byte pointers, so each array has to live as long as the animation that points at
// it. The current frame belongs to the animation and not to the holder's entry, so entries that
// share an animation move together.
const std::uint8_t* bytes(const void* p) { return static_cast<const std::uint8_t*>(p); }

// The material points at its sibling members, so a copied Blocks would still refer to the blocks
// of its source.
struct Blocks {
  Q3DColorBlockLightOff color;
  Q3DTevBlock4 tev;
  Q3DTexGenBlockBasic texGen;
  Q3DTexMtx mtx[2];
  Q3DMaterial material;
  Blocks() {
    material.mColorBlock = &color;
    material.mTevBlock = &tev;
    material.mTexGenBlock = &texGen;
    texGen.setTexMtx(0, &mtx[0]);
    // The second matrix goes to slot 3, so slot number and array index differ and a mix-up shows.
    texGen.setTexMtx(3, &mtx[1]);
  }
};

// One texture pattern slot: numbers 5, 6, 7 over frames 0-2.
struct Pattern {
  // A count of 3, then the offset 0 of the track's first number.
  std::uint16_t slot[4] = {3, 0, 0, 0};
  std::uint16_t numbers[3] = {5, 6, 7};
  Q3DAnmTexPattern anm;
  Pattern() {
    anm.mSlotCount = 1;
    anm.mSlotTable = bytes(slot);
    anm.mTexNoTable = bytes(numbers);
  }
};

TEST(Q3DMaterialAnmTest, ANewHolderAppliesNothing) {
  Blocks b;
  b.tev.setTexNo(2, 40);
  Pattern p;
  Q3DMaterialAnm holder;
  // Only the animation is attached. mEnabled is still 0 from construction, and that alone keeps
  // calc from writing.
  holder.mTexNo[2].mAnm = &p.anm;
  holder.calc(&b.material);
  EXPECT_EQ(b.tev.getTexNo(2), 40);
  EXPECT_EQ(holder.mTexNo[2].mEnabled, 0);
  EXPECT_EQ(holder.mColor[1].mEnabled, 0);
}

TEST(Q3DMaterialAnmTest, TextureNumberEntryRewritesItsSlotOnEveryCalc) {
  Blocks b;
  Pattern p;
  Q3DMaterialAnm holder;
  // A freshly constructed entry is enabled, in contrast to the entries a new holder starts with.
  holder.mTexNo[1] = Q3DTexNoAnm{};
  holder.mTexNo[1].mAnm = &p.anm;
  for (float frame : {0.0f, -4.0f}) {
    // 99 is put back before each calc, so the 5 must come from this call and not from the previous
    // round.
    b.tev.setTexNo(1, 99);
    p.anm.setFrame(frame);
    holder.calc(&b.material);
    EXPECT_EQ(b.tev.getTexNo(1), 5) << frame;  // a negative frame gives the first
  }
  p.anm.setFrame(2.0f);
  holder.calc(&b.material);
  EXPECT_EQ(b.tev.getTexNo(1), 7);
  holder.clear();
  b.tev.setTexNo(1, 99);
  holder.calc(&b.material);
  EXPECT_EQ(b.tev.getTexNo(1), 99);
}

TEST(Q3DMaterialAnmTest, ColoursRegistersAndTextureMatricesFollowTheirEntries) {
  Blocks b;
  // Colour: one material track with constant components 10, 20, 30, 40.
  const std::uint16_t colourTracks[2][12] = {{}, {1, 0, 0, 1, 1, 0, 1, 2, 0, 1, 3, 0}};
  const std::int16_t values[4] = {10, 20, 30, 40};
  Q3DAnmColorKey colour;
  colour.mMaterialCount = 2;
  colour.mTrackTable = bytes(colourTracks);
  for (int c = 0; c < 4; ++c) colour.mValues[c] = bytes(values);
  // TEV: colour and konst entries with the same constant tracks.
  std::uint16_t entry[14] = {1, 0, 0, 1, 1, 0, 1, 2, 0, 1, 3, 0};
  Q3DAnmTevRegKey tevAnm;
  tevAnm.mCRegCount = tevAnm.mKRegCount = 1;
  tevAnm.mCRegTable = tevAnm.mKRegTable = bytes(entry);
  for (int c = 0; c < 4; ++c) tevAnm.mCValues[c] = tevAnm.mKValues[c] = bytes(values);
  // Texture SRT: one matrix, scale s 2 at every frame.
  std::uint16_t srtTracks[27] = {1, 0, 0};
  const float scales[1] = {2.0f};
  Q3DAnmTextureSRTKey srt;
  srt.mTrackCount = 3;
  srt.mTrackTable = bytes(srtTracks);
  srt.mScaleValues = bytes(scales);

  Q3DMaterialAnm holder;
  holder.mColor[1] = {1, 1, &colour};
  holder.mTevColor[2] = {0, 1, &tevAnm};
  // This entry is enabled as well, yet calc leaves colour register 3 alone, while konst register 3
  // is written.
  holder.mTevColor[3] = {0, 1, &tevAnm};
  holder.mTevKColor[3] = {0, 1, &tevAnm};
  holder.mTexMtx[3] = {0, 1, &srt};
  const Q3DColorS10 before{1, 1, 1, 1};
  b.tev.setTevColor(3, before);
  b.mtx[1].mSRT.scaleS = 9.0f;
  holder.calc(&b.material);

  const Q3DColor* mat = b.color.getMaterialColor(1);
  EXPECT_EQ(mat->r, 10);
  EXPECT_EQ(mat->a, 40);
  EXPECT_EQ(b.tev.getTevColor(2)->b, 30);
  EXPECT_EQ(b.tev.getTevKColor(3)->g, 20);
  // Colour register 3 is not animated.
  EXPECT_EQ(b.tev.getTevColor(3)->r, 1);
  EXPECT_EQ(b.mtx[1].mSRT.scaleS, 2.0f);
  EXPECT_EQ(b.mtx[1].mSRT.scaleT, 1.0f);
}

TEST(Q3DMaterialAnmTest, TwoMaterialsOnOneTextureAnimationShareItsFrame) {
  Blocks first, second;
  std::uint16_t srtTracks[27] = {2, 0, 0};
  // Two keys of time, value and slope: 1 at frame 0 and 3 at frame 10, both flat. Frame 5 is
  // halfway, which gives 2.
  const float keys[6] = {0, 1, 0, 10, 3, 0};
  Q3DAnmTextureSRTKey srt;
  srt.mTrackCount = 3;
  srt.mTrackTable = bytes(srtTracks);
  srt.mScaleValues = bytes(keys);
  srt.setFrame(5.0f);
  Q3DMaterialAnm a, b;
  a.mTexMtx[0] = {0, 1, &srt};
  b.mTexMtx[0] = {0, 1, &srt};
  a.calc(&first.material);
  b.calc(&second.material);
  EXPECT_EQ(first.mtx[0].mSRT.scaleS, 2.0f);
  EXPECT_EQ(second.mtx[0].mSRT.scaleS, 2.0f);
}

}  // namespace
