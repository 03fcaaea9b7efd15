// The 2D animation loader: every kind from a file in its disc form,
// converted once on the way, the blocks it reads and skips, and the files
// it refuses.
#include "Quarto/Q2D/Q2DAnmLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "support/q3d_anim_writer.h"

namespace {

using test_support::AnimBlock;
using test_support::anim_file;
using test_support::BeWriter;
using test_support::f32s;
using test_support::name_table;
using test_support::s16s;
using test_support::sample_animation;
using test_support::u16s;
using test_support::u8s;

class Q2DAnmLoaderTest : public kit_test::KitHeapTest {
 protected:
  Q2DAnmBase* load(std::vector<std::uint8_t>& file) {
    return Q2DAnmLoader::load(file.data(), static_cast<std::uint32_t>(file.size()));
  }
  // A file that must be refused: null, and no heap use left behind.
  void expectRefused(std::vector<std::uint8_t> file, const std::string& report = "") {
    kit().captureReports();
    const std::uint32_t before = heap_->getTotalFreeSize();
    EXPECT_EQ(load(file), nullptr);
    EXPECT_EQ(heap_->getTotalFreeSize(), before);
    if (!report.empty()) {
      EXPECT_NE(kit().reports().find(report), std::string::npos) << kit().reports();
    }
  }
};

TEST_F(Q2DAnmLoaderTest, EveryKindGivesItsClassConvertedOnce) {
  struct Row {
    const char* kind;
    std::int32_t value;
    const std::type_info& type;
  } rows[] = {
      {"bck1", 0, typeid(Q2DAnmTransformKey)},  {"bca1", 0, typeid(Q2DAnmTransformFull)},
      {"bpk1", 1, typeid(Q2DAnmColorKey)},      {"bpa1", 1, typeid(Q2DAnmColorFull)},
      {"btp1", 2, typeid(Q2DAnmTexPattern)},    {"btk1", 4, typeid(Q2DAnmTextureSRTKey)},
      {"brk1", 5, typeid(Q2DAnmTevRegKey)},     {"bva1", 6, typeid(Q2DAnmVisibilityFull)},
      {"bxk1", 7, typeid(Q2DAnmVtxColorKey)},   {"bxa1", 7, typeid(Q2DAnmVtxColorFull)},
  };
  kit().captureReports();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    std::vector<std::uint8_t> file = sample_animation(r.kind);
    Q2DAnmBase* first = load(file);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(typeid(*first), r.type);
    EXPECT_EQ(first->getKind(), r.value);
    EXPECT_EQ(first->getLoopMode(), 2);
    EXPECT_EQ(first->getFrameMax(), 20);
    EXPECT_EQ(first->getFrame(), 0.0f);
    // A second load finds the file converted and leaves its bytes alone.
    const std::vector<std::uint8_t> converted = file;
    Q2DAnmBase* second = load(file);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(file, converted);
    EXPECT_EQ(typeid(*second), r.type);
    QKRDelete(first);
    QKRDelete(second);
  }
}

TEST_F(Q2DAnmLoaderTest, SampleValuesReadThroughTheConvertedTables) {
  std::vector<std::uint8_t> f[8];
  auto loadKind = [&](int i, const char* kind) {
    f[i] = sample_animation(kind);
    return load(f[i]);
  };
  auto* transform = static_cast<Q2DAnmTransformKey*>(loadKind(0, "bck1"));
  ASSERT_NE(transform, nullptr);
  transform->setFrame(10.0f);
  Q2DTransformRecord t;
  transform->getTransform(0, &t);
  EXPECT_FLOAT_EQ(t.scaleX, 1.5f);
  EXPECT_EQ(t.scaleY, 1.0f);
  EXPECT_EQ(t.rotationY, 0x2000);
  EXPECT_EQ(t.translationZ, 5.0f);

  auto* colour = static_cast<Q2DAnmColor*>(loadKind(1, "bpa1"));
  ASSERT_NE(colour, nullptr);
  colour->setFrame(1.0f);
  std::uint8_t c[4];
  colour->getColor(0, c);
  EXPECT_EQ(c[0], 250);
  EXPECT_EQ(colour->mNameTab.getCount(), 1);

  auto* srt = static_cast<Q2DAnmTextureSRTKey*>(loadKind(2, "btk1"));
  ASSERT_NE(srt, nullptr);
  Q2DTexSrtRecord s;
  srt->calcTransform(0.0f, 0, &s);
  EXPECT_EQ(s.scaleS, 2.0f);
  EXPECT_EQ(s.rotation, 0x200);  // 0x100 shifted by 1
  EXPECT_EQ(s.translationT, 0.25f);
  EXPECT_EQ(srt->mCalcFlag, 1u);
  EXPECT_EQ(srt->getUpdateTexMtxID(0), 0);
  EXPECT_EQ(srt->mNameTab2.getCount(), 0);  // no second name table

  auto* pattern = static_cast<Q2DAnmTexPattern*>(loadKind(3, "btp1"));
  ASSERT_NE(pattern, nullptr);
  pattern->setFrame(2.0f);
  std::uint16_t texNo = 0;
  pattern->getTexNo(0, &texNo);
  EXPECT_EQ(texNo, 6);
  EXPECT_EQ(pattern->getImage(0), nullptr);  // not bound yet

  auto* tev = static_cast<Q2DAnmTevRegKey*>(loadKind(4, "brk1"));
  ASSERT_NE(tev, nullptr);
  tev->setFrame(10.0f);
  std::int16_t reg[4];
  tev->getTevColorReg(0, reg);
  EXPECT_EQ(reg[3], 200);
  EXPECT_EQ(tev->getCRegNumber(0), 1);

  auto* visibility = static_cast<Q2DAnmVisibilityFull*>(loadKind(5, "bva1"));
  ASSERT_NE(visibility, nullptr);
  std::uint8_t shown = 9;
  visibility->getVisibility(0, &shown);
  EXPECT_EQ(shown, 1);
  visibility->setFrame(1.0f);
  visibility->getVisibility(0, &shown);
  EXPECT_EQ(shown, 0);

  // Vertex-colour blocks stay in the file's order and are read as stored.
  auto* vtx = static_cast<Q2DAnmVtxColor*>(loadKind(6, "bxa1"));
  ASSERT_NE(vtx, nullptr);
  vtx->setFrame(5.0f);
  vtx->getColor(0, 0, c);
  EXPECT_EQ(c[1], 250);
  EXPECT_EQ(vtx->getIndexCount(0, 0), 2);
  EXPECT_EQ(vtx->getIndex(0, 0, 0), 3);
  EXPECT_EQ(vtx->getIndex(0, 0, 1), 4);
  EXPECT_EQ(vtx->getIndex(0, 0, 2), 0xFFFF);
  auto* vtxKey = static_cast<Q2DAnmVtxColor*>(loadKind(7, "bxk1"));
  ASSERT_NE(vtxKey, nullptr);
  vtxKey->setFrame(5.0f);
  vtxKey->getColor(0, 0, c);
  EXPECT_EQ(c[2], 100);
  for (Q2DAnmBase* a : std::initializer_list<Q2DAnmBase*>{transform, colour, srt, pattern, tev, visibility,
                                                           vtx, vtxKey}) {
    QKRDelete(a);
  }
}

// Vertex-colour keys come in two tables, each with its own count, entries,
// index records and index lists: table 0's entry holds one value per
// channel, table 1's a key pair from element 1 (20 + c at frame 0, 220 + c
// at frame 10).
TEST_F(Q2DAnmLoaderTest, BothVertexColourTablesAreReadFromTheirOwnFields) {
  AnimBlock b("VCK1");
  BeWriter first, second, firstRecords, secondRecords;
  for (int c = 0; c < 4; ++c) {
    first.u16(1).u16(0).u16(0);
    second.u16(2).u16(1).u16(0);
  }
  firstRecords.u16(1).zeros(6).u32(0).u32(0);
  secondRecords.u16(2).zeros(6).u32(0).u32(0);
  b.u16(10, 20).u16(12, 1).u16(14, 1);
  b.table(0x18, first).table(0x1C, second).table(0x20, firstRecords).table(0x24, secondRecords);
  b.table(0x28, u16s({3})).table(0x2C, u16s({5, 6}));
  for (int c = 0; c < 4; ++c) {
    const auto v = static_cast<std::int16_t>(c);
    b.table(0x30 + 4 * c, s16s({static_cast<std::int16_t>(10 + v), 0, static_cast<std::int16_t>(20 + v), 0, 10,
                                 static_cast<std::int16_t>(220 + v), 0}));
  }
  std::vector<std::uint8_t> file = anim_file("bxk1", {b.finish()});
  auto* vtx = dynamic_cast<Q2DAnmVtxColorKey*>(load(file));
  ASSERT_NE(vtx, nullptr);
  vtx->setFrame(5.0f);
  std::uint8_t c[4] = {};
  vtx->getColor(0, 0, c);
  EXPECT_EQ(std::vector<int>(c, c + 4), (std::vector<int>{10, 11, 12, 13}));
  vtx->getColor(1, 0, c);
  EXPECT_EQ(std::vector<int>(c, c + 4), (std::vector<int>{120, 121, 122, 123}));
  vtx->getColor(1, 1, c);
  EXPECT_EQ(std::vector<int>(c, c + 4), (std::vector<int>{0, 0, 0, 0})) << "past table 1's count";
  EXPECT_EQ(vtx->getIndexCount(0, 0), 1);
  EXPECT_EQ(vtx->getIndex(0, 0, 0), 3);
  EXPECT_EQ(vtx->getIndexCount(1, 0), 2);
  EXPECT_EQ(vtx->getIndex(1, 0, 0), 5);
  EXPECT_EQ(vtx->getIndex(1, 0, 1), 6);
  EXPECT_EQ(vtx->getIndexCount(1, 1), 0);
  QKRDelete(vtx);
}

TEST_F(Q2DAnmLoaderTest, NullWrongMagicAndUnknownKindsAreRefusedUntouched) {
  EXPECT_EQ(Q2DAnmLoader::load(nullptr, 64), nullptr);
  for (const char* kind : {"bla1", "blk1", "bmt1", "bck2"}) {
    std::vector<std::uint8_t> file = sample_animation("bck1");
    std::memcpy(file.data() + 4, kind, 4);
    const std::vector<std::uint8_t> stored = file;
    expectRefused(file);
    EXPECT_EQ(file, stored) << kind;
  }
  std::vector<std::uint8_t> file = sample_animation("bck1");
  std::memcpy(file.data(), "Q3D2", 4);
  expectRefused(file);
  file.resize(20);
  expectRefused(file);
}

TEST_F(Q2DAnmLoaderTest, BlocksOfAnotherKindAreSkippedAndNoBlocksGiveAnEmptyAnimation) {
  // A "bck1" file whose "PAK1" block comes before its "ANK1" block.
  std::vector<std::uint8_t> pak = sample_animation("bpk1");
  std::vector<std::uint8_t> ank = sample_animation("bck1");
  std::vector<std::uint8_t> pakBlock(pak.begin() + 32, pak.end());
  std::vector<std::uint8_t> ankBlock(ank.begin() + 32, ank.end());
  std::vector<std::uint8_t> file = anim_file("bck1", {pakBlock, ankBlock});
  auto* anm = static_cast<Q2DAnmTransformKey*>(load(file));
  ASSERT_NE(anm, nullptr);
  EXPECT_EQ(anm->mEntryCount, 1);
  anm->setFrame(20.0f);
  Q2DTransformRecord t;
  anm->getTransform(0, &t);
  EXPECT_EQ(t.scaleX, 2.0f);
  QKRDelete(anm);

  std::vector<std::uint8_t> empty = anim_file("bpk1", {});
  auto* none = static_cast<Q2DAnmColorKey*>(load(empty));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->mEntryCount, 0);
  EXPECT_EQ(none->mEntries, nullptr);
  EXPECT_EQ(none->getFrameMax(), 0);
  std::uint8_t c[4] = {1, 2, 3, 4};
  none->getColor(0, c);  // beyond the count: the defaults
  EXPECT_EQ(c[0] | c[1] | c[2] | c[3], 0);
  QKRDelete(none);
}

TEST_F(Q2DAnmLoaderTest, SetResourceRereadsAConvertedFile) {
  std::vector<std::uint8_t> file = sample_animation("bva1");
  Q2DAnmBase* anm = load(file);
  ASSERT_NE(anm, nullptr);
  anm->setFrame(7.0f);
  Q2DAnmFullLoader_v15 loader(nullptr);
  EXPECT_TRUE(loader.setResource(anm, file.data(), static_cast<std::uint32_t>(file.size())));
  EXPECT_EQ(anm->getFrame(), 0.0f);
  Q2DAnmKeyLoader_v15 keyLoader(nullptr);
  EXPECT_FALSE(keyLoader.setResource(nullptr, file.data(), static_cast<std::uint32_t>(file.size())));
  QKRDelete(anm);
}

TEST_F(Q2DAnmLoaderTest, CalculationFlagOnlyForWordOneAndSecondNameTableOnlyWhenPresent) {
  for (std::uint32_t word : {0u, 1u, 2u}) {
    AnimBlock b("TTK1");
    b.u16(12, 0).u32(0x5C, word).table(0x44, name_table({"m"}));
    std::vector<std::uint8_t> file = anim_file("btk1", {b.finish()});
    auto* anm = static_cast<Q2DAnmTextureSRTKey*>(load(file));
    ASSERT_NE(anm, nullptr);
    EXPECT_EQ(anm->mCalcFlag, word == 1 ? 1u : 0u);
    EXPECT_EQ(anm->mNameTab2.getCount(), 1);
    QKRDelete(anm);
  }
}

// Offsets and counts past their blocks, tracks past their value tables and
// a written table sharing bytes with a read one are refused with a report.
TEST_F(Q2DAnmLoaderTest, TablesAndTracksOutsideTheirBlocksAreRefused) {
  // Transform: one entry, but its table offset lies past the block.
  {
    AnimBlock b("ANK1");
    b.u16(12, 1).u32(0x14, 0x1000);
    expectRefused(anim_file("bck1", {b.finish()}), "Q2DAnmLoader");
  }
  // Full visibility track of 5 values over a 2-byte value table at the
  // block's end.
  {
    AnimBlock b("VAF1");
    BeWriter tracks;
    tracks.u16(5).u16(0);
    b.u16(12, 1).table(0x10, tracks).table(0x14, u8s({1, 0}));
    expectRefused(anim_file("bva1", {b.finish()}), "visibility values");
  }
  // Key colour track whose first index starts beyond its keys.
  {
    AnimBlock b("PAK1");
    BeWriter tracks;
    for (int c = 0; c < 4; ++c) tracks.u16(2).u16(c == 2 ? 40 : 0).u16(0);
    b.u16(14, 1).table(0x18, tracks).table(0x1C, u16s({0})).table(0x20, name_table({"m"}));
    for (int c = 0; c < 4; ++c) b.table(0x24 + 4 * c, s16s({0, 0, 0, 10, 200, 0}));
    expectRefused(anim_file("bpk1", {b.finish()}), "blue values");
  }
  // Tracks that use a value table the block does not have.
  {
    AnimBlock b("TPT1");
    BeWriter tracks;
    tracks.u16(3).u16(0).u32(0);
    b.u16(12, 1).table(0x10, tracks).table(0x18, u16s({0}));
    expectRefused(anim_file("btp1", {b.finish()}), "texture numbers are missing");
  }
  // The material table the binding writes overlaps the entry table.
  {
    AnimBlock b("TPT1");
    BeWriter tracks;
    tracks.u16(1).u16(0).u32(0);
    b.u16(12, 1).table(0x10, tracks).table(0x14, u16s({0}));
    b.u32(0x18, static_cast<std::uint32_t>(b.next_offset() - 4));  // on the texture numbers
    expectRefused(anim_file("btp1", {b.finish()}), "overlaps");
  }
  // Vertex colours: an index record reaching past its index list.
  {
    AnimBlock b("VCF1");
    BeWriter tracks, records;
    for (int c = 0; c < 4; ++c) tracks.u16(1).u16(0);
    records.u16(40).zeros(6).u32(0).u32(1);
    b.u16(12, 1).table(0x18, tracks).table(0x20, records).table(0x28, u16s({0, 1}));
    for (int c = 0; c < 4; ++c) b.table(0x30 + 4 * c, u8s({1}));
    expectRefused(anim_file("bxa1", {b.finish()}), "index lists");
  }
  // A header cut short, and a block size past the file.
  {
    std::vector<std::uint8_t> file = sample_animation("bva1");
    file.resize(32 + 0x10);
    file[32 + 7] = 0x10;
    file[32 + 6] = 0;
    expectRefused(file);
  }
}

}  // namespace
