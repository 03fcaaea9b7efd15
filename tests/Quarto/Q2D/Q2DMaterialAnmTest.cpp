// Material animations: which entries a material binds, what animate
// changes, and binding through a screen by material name, including the
// texture-pattern table of the screen's textures and palettes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DAnmLoader.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DScreen.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTPalette.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "Quarto/harness/KitHarness.h"
#include "Quarto/support/QSUInputStream.h"
#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"
#include "support/rarc_writer.h"

namespace {

// Copies the values in host byte order, as the animation fields that point at them expect: three
// 16-bit values give six bytes. The animations are handed raw pointers into the result, so callers
// keep the vector in a local that outlives its use.
template <class T>
std::vector<std::uint8_t> bytes(std::initializer_list<T> values) {
  std::vector<std::uint8_t> out(values.size() * sizeof(T));
  std::memcpy(out.data(), values.begin(), out.size());
  return out;
}

// Key-track entries: `count` entries of `tracks` tracks, each a one-key
// track at value index `first`, padded to `stride` bytes with `tail` at
// byte `tailAt`.
std::vector<std::uint8_t> oneKeyEntries(std::uint32_t count, std::uint32_t stride, std::uint32_t tracks,
                                        std::initializer_list<std::uint8_t> tails = {}, std::uint32_t tailAt = 0) {
  // Zero filled, so the padding and the bytes after the tracks are defined.
  std::vector<std::uint8_t> out(count * stride);
  for (std::uint32_t e = 0; e < count; ++e) {
    for (std::uint32_t t = 0; t < tracks; ++t) {
      // A track is three 16-bit words: the key count, the index of its first value, and 0. Entry e
      // points at value e, so the value that appears in a material tells which entry was bound.
      const std::uint16_t track[3] = {1, static_cast<std::uint16_t>(e), 0};
      std::memcpy(out.data() + e * stride + 6 * t, track, 6);
    }
    // When tails are given there must be at least `count` of them, as the list is indexed by entry
    // without a check.
    if (tails.size() != 0) out[e * stride + tailAt] = tails.begin()[e];
  }
  return out;
}

TEST(Q2DMaterialAnm, ColourBindsTheFirstEntryAndNullUnbindsOnlyItsKind) {
  Q2DMaterial m;
  m.bindColorAnimation(nullptr);
  EXPECT_EQ(m.getAnimations(), nullptr);  // no record for a null bind

  // The material's index is 2, which entries 1 and 2 both name. The first match wins, so entry 1
  // is bound and value 20 (0x14) is used.
  const auto update = bytes<std::uint16_t>({4, 2, 2});
  const auto red = bytes<std::int16_t>({10, 20, 30});
  const auto entries = oneKeyEntries(3, 24, 4);
  Q2DAnmColorKey colour;
  colour.mEntryCount = 3;
  colour.mEntries = entries.data();
  colour.mUpdateMaterial = const_cast<std::uint8_t*>(update.data());
  // All four channels share one value array, which is why the animated colour repeats the same
  // byte: 0x14141414.
  for (auto& v : colour.mValues) v = red.data();
  m.mIndex = 2;
  m.bindColorAnimation(&colour);
  ASSERT_NE(m.getAnimations(), nullptr);
  EXPECT_EQ(m.getAnimations()->mColorEntry, 1);
  m.mColorBlock.mMatColor[1] = 0x11223344;
  m.animate();
  EXPECT_EQ(m.mColorBlock.mMatColor[0], 0x14141414u);
  EXPECT_EQ(m.mColorBlock.mMatColor[1], 0x11223344u);  // colour 1 is never animated

  // An SRT binding survives unbinding the colour.
  const auto slots = bytes<std::uint8_t>({0});
  const auto srtUpdate = bytes<std::uint16_t>({2});
  Q2DAnmTextureSRTKey srt;
  // Three track groups make up one SRT entry, so this animation has just entry 0, for matrix slot
  // 0 of material 2.
  srt.mTrackGroupCount = 3;
  srt.mTexMtxSlots = slots.data();
  srt.mUpdateMaterial = const_cast<std::uint8_t*>(srtUpdate.data());
  m.bindTexSrtAnimation(&srt);
  m.bindColorAnimation(nullptr);
  EXPECT_EQ(m.getAnimations()->mColor, nullptr);
  EXPECT_EQ(m.getAnimations()->mColorEntry, 0xFFFF);
  EXPECT_EQ(m.getAnimations()->mTexSrt, &srt);
  EXPECT_EQ(m.getAnimations()->mSrtEntry[0], 0);
  // A marker value: if animate still applied the unbound colour, it would be overwritten with
  // 0x14141414.
  m.mColorBlock.mMatColor[0] = 0x01020304;
  srt.mEntries = nullptr;  // defaults only
  m.animate();
  EXPECT_EQ(m.mColorBlock.mMatColor[0], 0x01020304u);
}

// Per slot the last entry wins; slots and registers outside the record,
// fewer than three track groups and other materials' entries bind nothing.
TEST(Q2DMaterialAnm, SlotsAndRegistersTakeTheLastMatchingEntry) {
  Q2DMaterial m;
  m.mIndex = 0;
  // Two groups are too few for an entry, so the first row binds nothing. Nine groups make three
  // entries. In the second row slot 3 is named by entries 0 and 1 and keeps 1, while slot 1 gets
  // entry 2. In the third, slot 9 is out of range and entry 2 belongs to material 1, which leaves
  // slot 2 with entry 1.
  struct SrtRow {
    std::uint16_t groups;
    std::vector<std::uint8_t> slots;
    std::vector<std::uint16_t> update;
    std::uint16_t expected[8];
  } rows[] = {
      {2, {3}, {0}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
      {9, {3, 3, 1}, {0, 0, 0}, {0xFFFF, 2, 0xFFFF, 1, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
      {9, {9, 2, 2}, {0, 0, 1}, {0xFFFF, 0xFFFF, 1, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
  };
  // The rows share one material, so their order matters: the third expects slots 1 and 3 to be
  // 0xFFFF again after the second has filled them, which shows that a new binding clears the old
  // one.
  for (SrtRow& r : rows) {
    Q2DAnmTextureSRTKey srt;
    srt.mTrackGroupCount = r.groups;
    srt.mTexMtxSlots = r.slots.data();
    srt.mUpdateMaterial = reinterpret_cast<std::uint8_t*>(r.update.data());
    m.bindTexSrtAnimation(&srt);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m.getAnimations()->mSrtEntry[i], r.expected[i]) << r.groups << " " << i;
  }

  std::vector<std::uint8_t> patternEntries(3 * 8);
  // Byte 4 of an 8-byte entry is its texture slot. Entries 0 and 1 both name slot 5, and entry 2
  // names slot 12, which is out of range, so entry 1 is the last that fits.
  for (int e = 0; e < 3; ++e) patternEntries[8 * e + 4] = e == 2 ? 12 : 5;
  const auto patternUpdate = bytes<std::uint16_t>({0, 0, 0});
  Q2DAnmTexPattern pattern;
  pattern.mEntryCount = 3;
  pattern.mEntries = patternEntries.data();
  pattern.mUpdateMaterial = const_cast<std::uint8_t*>(patternUpdate.data());
  m.bindTexPatternAnimation(&pattern);
  EXPECT_EQ(m.getAnimations()->mPatternEntry[5], 1);

  // Four tracks of 6 bytes fill 24 bytes, and the byte at 24 names the register. Of the C entries
  // 0 and 1 name register 1, so 1 wins, and register 7 lies beyond the four that exist. Of the K
  // entries the first takes register 3; the second is for material 5 and is skipped.
  const auto cEntries = oneKeyEntries(3, 28, 4, {1, 1, 7}, 24);
  const auto kEntries = oneKeyEntries(2, 28, 4, {3, 0}, 24);
  const auto cUpdate = bytes<std::uint16_t>({0, 0, 0});
  const auto kUpdate = bytes<std::uint16_t>({0, 5});
  Q2DAnmTevRegKey tev;
  tev.mCRegCount = 3;
  tev.mKRegCount = 2;
  tev.mCRegEntries = cEntries.data();
  tev.mKRegEntries = kEntries.data();
  tev.mCRegUpdateMaterial = const_cast<std::uint8_t*>(cUpdate.data());
  tev.mKRegUpdateMaterial = const_cast<std::uint8_t*>(kUpdate.data());
  m.bindTevRegAnimation(&tev);
  const std::uint16_t cExpected[4] = {0xFFFF, 1, 0xFFFF, 0xFFFF};
  const std::uint16_t kExpected[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m.getAnimations()->mCRegEntry[i], cExpected[i]) << i;
    EXPECT_EQ(m.getAnimations()->mKRegEntry[i], kExpected[i]) << i;
  }
}

class Q2DMaterialAnmHeapTest : public kit_test::KitHeapTest {
 protected:
  void SetUp() override {
    KitHeapTest::SetUp();
    // The harness heap becomes the current one for the test body, and the former is kept so that
    // it can be put back.
    previous_ = QKRHeap::makeCurrent(heap_);
  }
  void TearDown() override {
    // Restored before the base class tears down, so the current heap is not left pointing at one
    // the base may release.
    QKRHeap::makeCurrent(previous_);
    KitHeapTest::TearDown();
  }
  QKRHeap* previous_ = nullptr;
};

TEST_F(Q2DMaterialAnmHeapTest, SrtCreatesMissingMatricesAndTevRegistersAreSet) {
  Q2DMaterial m(0x00040000);
  m.mIndex = 0;
  const auto scale = bytes<float>({2.0f});
  const auto rot = bytes<std::int16_t>({-1});  // 65535 as an angle
  const auto trans = bytes<float>({0.125f});
  // One entry of nine 6-byte tracks, three for each group: scale, rotation, translation. Tracks 0
  // and 3 are scales, 2 and 5 translations and 7 the rotation that is used. The others stay zero,
  // with no keys.
  std::vector<std::uint8_t> entries(54);
  const std::uint16_t one[3] = {1, 0, 0};
  for (int t : {0, 2, 3, 5, 7}) std::memcpy(entries.data() + 6 * t, one, 6);
  const auto slots = bytes<std::uint8_t>({3});
  const auto update = bytes<std::uint16_t>({0});
  Q2DAnmTextureSRTKey srt;
  srt.mTrackGroupCount = 3;
  srt.mEntries = entries.data();
  srt.mScaleValues = scale.data();
  srt.mRotationValues = rot.data();
  srt.mTranslationValues = trans.data();
  srt.mTexMtxSlots = slots.data();
  srt.mUpdateMaterial = const_cast<std::uint8_t*>(update.data());
  // Slot 3 must start without a matrix, or the checks below would not show that the animation made
  // one.
  ASSERT_EQ(m.mTexGenBlock.texMtx(3), nullptr);
  m.bindTexSrtAnimation(&srt);
  m.animate();
  const Q2DTexMtx* mtx = m.mTexGenBlock.texMtx(3);
  ASSERT_NE(mtx, nullptr);
  EXPECT_EQ(mtx->mType, 1);
  EXPECT_EQ(mtx->mCalcMode, 1);
  EXPECT_EQ(mtx->mCentre[0], 0.5f);
  EXPECT_EQ(mtx->mCentre[1], 0.5f);
  // The stored -1 is read as the unsigned 65535, which stands for a full turn; read as signed it
  // would come out near zero.
  EXPECT_EQ(mtx->mRotation, 360.0f);
  EXPECT_EQ(mtx->mScale[0], 2.0f);
  EXPECT_EQ(mtx->mTranslation[1], 0.125f);
  // A new matrix has no effect until its texture generator refers to it, so generator 3 must have
  // been redirected as well.
  EXPECT_EQ(m.mTexGenBlock.mGen[3].mMatrix, 39);

  const auto values = bytes<std::int16_t>({-700});
  const auto cEntries = oneKeyEntries(1, 28, 4, {2}, 24);
  Q2DAnmTevRegKey tev;
  // The C and K registers share the same entry, update id and values, so one binding drives both
  // kinds from the value -700 and the two results can be compared.
  tev.mCRegCount = tev.mKRegCount = 1;
  tev.mCRegEntries = tev.mKRegEntries = cEntries.data();
  tev.mCRegUpdateMaterial = tev.mKRegUpdateMaterial = const_cast<std::uint8_t*>(update.data());
  for (int c = 0; c < 4; ++c) tev.mCRegValues[c] = tev.mKRegValues[c] = values.data();
  m.bindTevRegAnimation(&tev);
  m.animate();
  // The TEV register keeps signed 16-bit channels, so -700 survives whole. The konst colour has 8
  // bits for each channel: -700 is 0xFD44, of which 0x44 remains.
  EXPECT_EQ(m.mTevBlock->getRegisterColor(2)->g, -700);
  EXPECT_EQ(m.mTevBlock->getKonstColor(2), 0x44444444u);  // the low byte of -700
}

// A paletted image: header byte 8 set, palette of `entries` RGB565 values.
std::vector<std::uint8_t> pagedImage(std::uint16_t entries) {
  std::vector<std::uint8_t> image = test_support::timg(9, 8, 8, 1);
  // The palette goes right behind the image, so its offset is the size before the resize below.
  const std::uint32_t at = static_cast<std::uint32_t>(image.size());
  image[8] = 1;
  image[9] = 1;
  // The header is big-endian whatever the host: 512 entries are stored as 0x02, 0x00 and 16 as
  // 0x00, 0x10.
  image[10] = static_cast<std::uint8_t>(entries >> 8);
  image[11] = static_cast<std::uint8_t>(entries);
  image[12] = static_cast<std::uint8_t>(at >> 24);
  image[13] = static_cast<std::uint8_t>(at >> 16);
  image[14] = static_cast<std::uint8_t>(at >> 8);
  image[15] = static_cast<std::uint8_t>(at);
  // Appends two bytes for each palette entry, all 0x7C; earlier bytes keep their contents.
  image.resize(at + 2u * entries, 0x7C);
  return image;
}

TEST_F(Q2DMaterialAnmHeapTest, PatternSwitchesImagesAndNamesLargePalettes) {
  const std::vector<std::uint8_t> plain = test_support::timg(1, 8, 8, 9);
  std::vector<std::uint8_t> big = pagedImage(512), small = pagedImage(16);
  Q2DMaterial m(0x00100000);
  m.mIndex = 0;
  // Fills slots 0 to 5 in order. Slot 5 then has a texture to switch and slot 7 has none, which
  // the two pattern entries below rely on.
  for (std::uint32_t s = 0; s < 6; ++s) ASSERT_TRUE(m.mTevBlock->insertImage(s, plain.data())) << s;
  QUTPalette bigPalette, smallPalette;
  bigPalette.storeTLUT(0, 1, 0, 512, big.data() + 32);
  smallPalette.storeTLUT(0, 1, 0, 16, small.data() + 32);
  // The pattern's numbers index this table: 0 is the plain image without a palette, 1 the one with
  // 512 palette entries, 2 the one with 16.
  Q2DAnmTexture table[3] = {{plain.data(), nullptr}, {big.data(), &bigPalette}, {small.data(), &smallPalette}};
  // Entry 0 drives slot 5 with numbers 1, 2; entry 1 drives slot 7, which
  // has no texture.
  const auto numbers = bytes<std::uint16_t>({1, 2});
  std::vector<std::uint8_t> entries(16);
  // Two frames, starting at value 0. Frame 0 reads number 1, the large palette, and frame 1 reads
  // number 2, the small one.
  const std::uint16_t track[2] = {2, 0};
  std::memcpy(entries.data(), track, 4);
  std::memcpy(entries.data() + 8, track, 4);
  entries[4] = 5;
  entries[12] = 7;
  const auto update = bytes<std::uint16_t>({0, 0});
  Q2DAnmTexPattern pattern;
  pattern.mEntryCount = 2;
  pattern.mEntries = entries.data();
  pattern.mValues = numbers.data();
  pattern.mUpdateMaterial = const_cast<std::uint8_t*>(update.data());
  pattern.mTextures = table;
  pattern.mTextureCount = 3;
  m.bindTexPatternAnimation(&pattern);
  m.animate();
  QUTTexture* t = m.mTevBlock->getTexture(5);
  EXPECT_EQ(t->getHeader(), big.data());
  // Both palettes are loaded for texture slot 5 but under different names: the 512-entry one takes
  // 17, while the 16-entry one below takes the slot's own number.
  EXPECT_EQ(bigPalette.getSlot(), 17);
  EXPECT_EQ(m.mTevBlock->getTexNo(5), 1);
  EXPECT_EQ(m.mTevBlock->getTexNo(7), 0xFFFF);  // no texture: left alone
  // The second animate reuses the binding; moving the frame is enough to change the image.
  pattern.setFrame(1.0f);
  m.animate();
  EXPECT_EQ(t->getHeader(), small.data());
  EXPECT_EQ(smallPalette.getSlot(), 5);
  pattern.mTextures = nullptr;  // the table is the test's
}

// Screens bind by material name: the update table receives the screen's
// indices (0xFFFF for unknown names) and only named materials animate.
class Q2DScreenAnmTest : public Q2DMaterialAnmHeapTest {
 protected:
  void SetUp() override {
    Q2DMaterialAnmHeapTest::SetUp();
    test_support::RarcWriter w("layout");
    w.add("timg/plain.bti", test_support::timg(1, 8, 8, 9));
    w.add("timg/paged.bti", pagedImage(16));
    const std::vector<std::uint8_t> image = w.build();
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up to
    // the next 32: 33 bytes become 64.
    image_ = static_cast<std::uint8_t*>(std::aligned_alloc(32, (image.size() + 31) & ~std::size_t{31}));
    std::memcpy(image_, image.data(), image.size());
    archive_ = QKRArchive::mountMemory(image_, static_cast<std::uint32_t>(image.size()), heap_, 1);
    ASSERT_NE(archive_, nullptr);
  }
  void TearDown() override {
    // The archive is mounted over image_, so it is dismounted before the buffer is freed, and both
    // go before the heap is taken down. archive_ is null if SetUp failed to mount it.
    if (archive_ != nullptr) archive_->dismount();
    std::free(image_);
    Q2DMaterialAnmHeapTest::TearDown();
  }
  // Texture number 1 names a file the archive does not hold, and 0 and 3 name the same one.
  // Without `materials` the layout has no material block, and so no names to bind by.
  static std::vector<std::uint8_t> layout(bool materials) {
    test_support::LayoutWriter w("blo2");
    w.info(640, 480, 0xFFFFFFFF);
    w.list("TEX1", {{2, "plain.bti"}, {2, "missing.bti"}, {2, "paged.bti"}, {2, "plain.bti"}});
    if (materials) {
      w.block(test_support::material_block({{.name = "mat0", .stages = 1, .textures = {0}},
                                            {.name = "mat1", .stages = 1, .textures = {0}}}));
    }
    w.ext();
    return w.finish();
  }
  std::uint8_t* image_ = nullptr;
  QKRArchive* archive_ = nullptr;
};

// Builds a colour animation file with one entry for each name. Entry e has the value 0x40 + e in
// all four channels, so a material's colour shows which entry drove it.
std::vector<std::uint8_t> colourFile(std::initializer_list<std::string_view> names) {
  test_support::AnimBlock b("PAK1");
  test_support::BeWriter tracks;
  for (std::size_t e = 0; e < names.size(); ++e) {
    for (int c = 0; c < 4; ++c) tracks.u16(1).u16(static_cast<std::uint16_t>(e)).u16(0);
  }
  // The ids are written as 0x7777, which matches no material here, so a test can tell an id that
  // was left as loaded from one a screen has filled in.
  std::vector<std::uint16_t> zeros(names.size(), 0x7777);
  std::vector<std::int16_t> values;
  for (std::size_t e = 0; e < names.size(); ++e) values.push_back(static_cast<std::int16_t>(0x40 + e));
  test_support::BeWriter update, keys;
  for (std::uint16_t z : zeros) update.u16(z);
  for (std::int16_t v : values) keys.u16(static_cast<std::uint16_t>(v));
  const auto n = static_cast<std::uint16_t>(names.size());
  // There is one entry for each name and one key for each entry in each channel, so the entry
  // count and the four channel counts are all n.
  b.u16(12, 10).u16(14, n).u16(16, n).u16(18, n).u16(20, n).u16(22, n);
  b.table(24, tracks).table(28, update).table(32, test_support::name_table(names));
  // The four channels get tables of the same keys, whose offsets are stored at 36, 40, 44 and 48.
  for (int c = 0; c < 4; ++c) b.table(36 + 4 * c, keys);
  return test_support::anim_file("bpk1", {b.finish()});
}

TEST_F(Q2DScreenAnmTest, ColourAnimationBindsByName) {
  std::vector<std::uint8_t> file = colourFile({"mat1", "none", "mat0"});
  auto* anm = static_cast<Q2DAnmColor*>(Q2DAnmLoader::load(file.data(), static_cast<std::uint32_t>(file.size())));
  ASSERT_NE(anm, nullptr);
  // A screen without a material name table leaves the table as loaded.
  const std::vector<std::uint8_t> bare = layout(false);
  QSUMemoryInputStream bareStream(bare.data(), static_cast<std::int32_t>(bare.size()));
  Q2DScreen plain;
  ASSERT_TRUE(plain.setResource(&bareStream, 0x10000, archive_));
  // This screen has to come first: once the screen with names has bound the animation, the ids no
  // longer hold the loaded 0x7777.
  plain.setAnimation(anm);
  EXPECT_EQ(anm->getUpdateMaterialID(0), 0x7777);

  const std::vector<std::uint8_t> full = layout(true);
  QSUMemoryInputStream stream(full.data(), static_cast<std::int32_t>(full.size()));
  Q2DScreen screen;
  ASSERT_TRUE(screen.setResource(&stream, 0x10000, archive_));
  ASSERT_EQ(screen.getMaterialCount(), 2);
  screen.setAnimation(anm);
  // The ids follow the order of the names in the file, not that of the screen: "mat1" is material
  // 1, "none" is unknown and "mat0" is material 0.
  EXPECT_EQ(anm->getUpdateMaterialID(0), 1);
  EXPECT_EQ(anm->getUpdateMaterialID(1), 0xFFFF);
  EXPECT_EQ(anm->getUpdateMaterialID(2), 0);
  screen.animateAll();
  // Material 0 is named by entry 2 and so shows 0x42; material 1 is named by entry 0 and shows
  // 0x40.
  EXPECT_EQ(screen.getMaterial(0)->mColorBlock.mMatColor[0], 0x42424242u);
  EXPECT_EQ(screen.getMaterial(1)->mColorBlock.mMatColor[0], 0x40404040u);
  // The animation from the loader is the test's to delete; binding it to two screens did not hand
  // it over.
  QKRDelete(anm);
}

TEST_F(Q2DScreenAnmTest, PatternTableFollowsTheScreenAndRebindingLeaksNothing) {
  test_support::AnimBlock b("TPT1");
  test_support::BeWriter entry;
  // One 8-byte entry: four frames from value 0, texture slot 0, then padding. As the values are 0,
  // 1, 2, 3, the frame number is also the texture number. The stored id 9 gives way to the index
  // of "mat1".
  entry.u16(4).u16(0).u8(0).zeros(3);
  b.u16(10, 4).u16(12, 1).u16(14, 4);
  b.table(16, entry).table(20, test_support::u16s({0, 1, 2, 3})).table(24, test_support::u16s({9}));
  b.table(28, test_support::name_table({"mat1"}));
  std::vector<std::uint8_t> file = test_support::anim_file("btp1", {b.finish()});
  auto* anm = static_cast<Q2DAnmTexPattern*>(Q2DAnmLoader::load(file.data(), static_cast<std::uint32_t>(file.size())));
  ASSERT_NE(anm, nullptr);
  const std::vector<std::uint8_t> full = layout(true);
  QSUMemoryInputStream stream(full.data(), static_cast<std::int32_t>(full.size()));
  Q2DScreen screen;
  ASSERT_TRUE(screen.setResource(&stream, 0x10000, archive_));
  screen.setAnimation(anm);
  ASSERT_EQ(anm->getTextureCount(), 4);
  // Measured after the first binding, which has already built the texture table, so the later
  // comparison sees only what a second binding adds.
  const std::uint32_t afterFirst = heap_->getTotalFreeSize();
  // Frame 1 selects the missing file and gets neither image nor palette. Only frame 2, the
  // paletted image, has both.
  struct Row {
    float frame;
    bool image, palette;
  } rows[] = {{0, true, false}, {1, false, false}, {2, true, true}, {3, true, false}};
  for (const Row& r : rows) {
    anm->setFrame(r.frame);
    EXPECT_EQ(anm->getImage(0) != nullptr, r.image) << r.frame;
    EXPECT_EQ(anm->getPalette(0) != nullptr, r.palette) << r.frame;
  }
  anm->setFrame(2.0f);
  ASSERT_NE(anm->getPalette(0), nullptr);
  EXPECT_EQ(anm->getPalette(0)->getCount(), 16);
  // Binding again has to release the table made the first time, or the free size would shrink with
  // each call.
  screen.setAnimation(anm);
  EXPECT_EQ(heap_->getTotalFreeSize(), afterFirst);
  EXPECT_EQ(anm->getUpdateMaterialID(0), 1);
  // The bound material shows the texture numbers' images.
  Q2DMaterial* m = screen.getMaterial(1);
  anm->setFrame(2.0f);
  screen.animateAll();
  ASSERT_NE(m->mTevBlock->getTexture(0), nullptr);
  EXPECT_EQ(m->mTevBlock->getTexture(0)->getHeader(), anm->mTextures[2].image);
  EXPECT_EQ(m->mTevBlock->getTexNo(0), 2);
  // The animation does not name "mat0", so it still shows texture 0 from the layout.
  EXPECT_EQ(screen.getMaterial(0)->mTevBlock->getTexNo(0), 0);
  // Number 1 resolves to a null image here, so the paletted image of frame 2 must still be in
  // place.
  anm->setFrame(1.0f);  // unresolved: the texture keeps its image
  screen.animateAll();
  EXPECT_EQ(m->mTevBlock->getTexture(0)->getHeader(), anm->mTextures[2].image);
  QKRDelete(anm);
}

}  // namespace
