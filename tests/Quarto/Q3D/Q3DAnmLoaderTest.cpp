// The animation loader: the twelve kinds from files in their disc form,
// converted on the way, and the files it refuses.
#include "Quarto/Q3D/Q3DAnmLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "support/q3d_anim_writer.h"

namespace {

struct KitDelete {
  template <typename T>
  void operator()(T* p) const {
    QKRDelete(p);
  }
};
template <typename T>
using KitPtr = std::unique_ptr<T, KitDelete>;

using test_support::AnimBlock;
using test_support::anim_file;
using test_support::BeWriter;
using test_support::f32s;
using test_support::s16s;
using test_support::sample_animation;
using test_support::u16s;

class Q3DAnmLoaderTest : public kit_test::KitHeapTest {
 protected:
  Q3DAnmBase* load(std::vector<std::uint8_t>& file) {
    return Q3DAnmLoader::load(file.data(), static_cast<std::uint32_t>(file.size()));
  }
  // Loads a file that must be refused: null, no heap use left behind.
  void expectRefused(std::vector<std::uint8_t> file, const std::string& report = "") {
    kit().captureReports();
    const std::uint32_t before = heap_->getTotalFreeSize();
    EXPECT_EQ(Q3DAnmLoader::load(file.data(), static_cast<std::uint32_t>(file.size())), nullptr);
    EXPECT_EQ(heap_->getTotalFreeSize(), before);
    if (!report.empty()) {
      EXPECT_NE(kit().reports().find(report), std::string::npos) << kit().reports();
    }
  }
};

TEST_F(Q3DAnmLoaderTest, EveryKindGivesItsClassAtFrameZero) {
  const std::int32_t kinds[12] = {
      Q3DAnmBase::kTransformKey, Q3DAnmBase::kTransformFull, Q3DAnmBase::kColorKey,
      Q3DAnmBase::kColorFull,    Q3DAnmBase::kTexPattern,    Q3DAnmBase::kTextureSRTKey,
      Q3DAnmBase::kTevRegKey,    Q3DAnmBase::kVisibilityFull, Q3DAnmBase::kClusterFull,
      Q3DAnmBase::kClusterKey,   Q3DAnmBase::kVtxColorKey,   Q3DAnmBase::kVtxColorFull};
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(std::string(test_support::kAnimKinds[i]));
    std::vector<std::uint8_t> file = sample_animation(test_support::kAnimKinds[i]);
    Q3DAnmBase* anm = load(file);
    ASSERT_NE(anm, nullptr);
    EXPECT_EQ(anm->getKind(), kinds[i]);
    EXPECT_EQ(anm->getAttribute(), 2);
    EXPECT_EQ(anm->getFrameMax(), 20);
    EXPECT_EQ(anm->getFrame(), 0.0f);
    QKRDelete(anm);
  }
}

TEST_F(Q3DAnmLoaderTest, SampleValuesReadThroughTheConvertedTables) {
  auto loadKind = [&](const char* kind, std::vector<std::uint8_t>& file) {
    file = sample_animation(kind);
    return load(file);
  };
  std::vector<std::uint8_t> f[8];
  auto* joint = static_cast<Q3DAnmTransformKey*>(loadKind("bck1", f[0]));
  ASSERT_NE(joint, nullptr);
  joint->setFrame(10.0f);
  Q3DTransformInfo t{};
  joint->getTransform(0, &t);
  EXPECT_FLOAT_EQ(t.scaleX, 1.5f);
  EXPECT_EQ(t.scaleY, 1.0f);
  EXPECT_EQ(t.rotY, 0x2000);
  EXPECT_EQ(t.transZ, 5.0f);
  EXPECT_EQ(joint->mJointCount, 1);
  EXPECT_EQ(joint->mRotationShift, 0u);

  auto* colour = static_cast<Q3DAnmColor*>(loadKind("bpa1", f[1]));
  ASSERT_NE(colour, nullptr);
  colour->setFrame(1.0f);
  Q3DColor c{};
  colour->getColor(0, &c);
  EXPECT_EQ(c.r, 250);

  auto* srt = static_cast<Q3DAnmTextureSRTKey*>(loadKind("btk1", f[2]));
  ASSERT_NE(srt, nullptr);
  Q3DTextureSRTInfo s{};
  srt->calcTransform(0.0f, 0, &s);
  EXPECT_EQ(s.scaleS, 2.0f);
  EXPECT_EQ(s.rotation, 0x200);  // 0x100 << 1
  EXPECT_EQ(s.transT, 0.25f);
  EXPECT_EQ(srt->mTexMtxCalcType, 1u);
  EXPECT_EQ(srt->mMaterialNames.getCount(), 1);

  auto* pattern = static_cast<Q3DAnmTexPattern*>(loadKind("btp1", f[3]));
  ASSERT_NE(pattern, nullptr);
  pattern->setFrame(2.0f);
  std::uint16_t texNo = 0;
  pattern->getTexNo(0, &texNo);
  EXPECT_EQ(texNo, 6);

  // Cluster and vertex-colour blocks stay in the file's order.
  auto* cluster = static_cast<Q3DAnmCluster*>(loadKind("bla1", f[4]));
  ASSERT_NE(cluster, nullptr);
  cluster->setFrame(1.0f);
  EXPECT_EQ(cluster->getWeight(0), 0.75f);
  auto* clusterKeys = static_cast<Q3DAnmCluster*>(loadKind("blk1", f[5]));
  ASSERT_NE(clusterKeys, nullptr);
  clusterKeys->setFrame(5.0f);
  EXPECT_FLOAT_EQ(clusterKeys->getWeight(0), 0.5f);
  EXPECT_EQ(clusterKeys->getWeight(1), 1.0f);  // no such key: the default

  auto* vtx = static_cast<Q3DAnmVtxColor*>(loadKind("bxk1", f[6]));
  ASSERT_NE(vtx, nullptr);
  vtx->setFrame(10.0f);
  vtx->getColor(0, 0, &c);
  EXPECT_EQ(c.g, 200);
  ASSERT_EQ(vtx->getIndexCount(0, 0), 2);
  const std::uint8_t* indices = vtx->getIndices(0, 0);
  ASSERT_NE(indices, nullptr);
  EXPECT_EQ(indices[0] << 8 | indices[1], 3);
  EXPECT_EQ(indices[2] << 8 | indices[3], 4);

  auto* tev = static_cast<Q3DAnmTevRegKey*>(loadKind("brk1", f[7]));
  ASSERT_NE(tev, nullptr);
  tev->setFrame(10.0f);
  Q3DColorS10 reg{};
  tev->getTevColorReg(0, &reg);
  EXPECT_EQ(reg.b, 200);
  for (Q3DAnmBase* a : std::initializer_list<Q3DAnmBase*>{joint, colour, srt, pattern, cluster,
                                                           clusterKeys, vtx, tev}) {
    QKRDelete(a);
  }
}

TEST_F(Q3DAnmLoaderTest, ASecondLoadOfTheSameFileReadsTheSameValues) {
  std::vector<std::uint8_t> file = sample_animation("bck1");
  KitPtr<Q3DAnmBase> first(load(file));
  const std::vector<std::uint8_t> converted = file;
  KitPtr<Q3DAnmBase> second(load(file));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(file, converted);
  Q3DTransformInfo a{}, b{};
  static_cast<Q3DAnmTransform*>(first.get())->getTransform(0, &a);
  static_cast<Q3DAnmTransform*>(second.get())->getTransform(0, &b);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST_F(Q3DAnmLoaderTest, HeaderFieldsOfTheBlocks) {
  // PAK1 takes its frame count from offset 12; offset 10 is not read.
  AnimBlock pak("PAK1");
  pak.u8(8, 4).u16(10, 99).u16(12, 33);
  std::vector<std::uint8_t> colour = anim_file("bpk1", {pak.finish()});
  KitPtr<Q3DAnmBase> c(load(colour));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getFrameMax(), 33);
  EXPECT_EQ(c->getAttribute(), 4);

  // TTK1: calculation mode 7 reads as 0, a post name-table offset of 0
  // leaves the post names empty; the rotation shift is byte 9.
  AnimBlock ttk("TTK1");
  ttk.u8(9, 5).u16(10, 8).u32(92, 7);
  ttk.table(28, test_support::name_table({"m"}));
  std::vector<std::uint8_t> srtFile = anim_file("btk1", {ttk.finish()});
  KitPtr<Q3DAnmBase> s(load(srtFile));
  ASSERT_NE(s, nullptr);
  auto* srt = static_cast<Q3DAnmTextureSRTKey*>(s.get());
  EXPECT_EQ(srt->mTexMtxCalcType, 0u);
  EXPECT_EQ(srt->mRotationShift, 5u);
  EXPECT_EQ(srt->mMaterialNames.getCount(), 1);
  EXPECT_EQ(srt->mPostMaterialNames.getCount(), 0);
  EXPECT_EQ(srt->mPostTrackTable, nullptr);
}

TEST_F(Q3DAnmLoaderTest, TableOffsetsCountFromTheBlockStart) {
  // A VAF1 whose value table sits 8 bytes into the block (inside the
  // header, which the reader does not mind) and a shape table at 0x18.
  AnimBlock b("VAF1");
  b.u16(10, 5).u16(12, 1).u16(14, 2).u32(20, 8);
  b.table(16, u16s({2, 0}));
  std::vector<std::uint8_t> file = anim_file("bva1", {b.finish()});
  KitPtr<Q3DAnmBase> a(load(file));
  ASSERT_NE(a, nullptr);
  auto* vis = static_cast<Q3DAnmVisibilityFull*>(a.get());
  EXPECT_EQ(vis->mValues, file.data() + 32 + 8);
  EXPECT_EQ(vis->mShapeTable, file.data() + 32 + 0x18);
}

TEST_F(Q3DAnmLoaderTest, EmptyAndUnknownBlocksGiveTheEmptyObject) {
  // No blocks at all, and one block of a tag no loader reads.
  std::vector<std::uint8_t> empty = anim_file("bck1", {});
  KitPtr<Q3DAnmBase> a(load(empty));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getKind(), Q3DAnmBase::kTransformKey);
  EXPECT_EQ(static_cast<Q3DAnmTransformKey*>(a.get())->mJointTable, nullptr);
  Q3DTransformInfo t{};
  t.scaleX = 9.0f;
  static_cast<Q3DAnmTransform*>(a.get())->getTransform(0, &t);
  EXPECT_EQ(t.scaleX, 9.0f);

  AnimBlock other("XYZ1");
  std::vector<std::uint8_t> unknown = anim_file("bca1", {other.finish()});
  kit().captureReports();
  KitPtr<Q3DAnmBase> b(load(unknown));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getKind(), Q3DAnmBase::kTransformFull);
}

TEST_F(Q3DAnmLoaderTest, RefusesWrongMagicsKindsAndMismatchedBlocks) {
  std::vector<std::uint8_t> q3d2 = sample_animation("bck1");
  q3d2[3] = '2';
  expectRefused(q3d2);
  std::vector<std::uint8_t> model = sample_animation("bck1");
  std::memcpy(model.data() + 4, "bmd3", 4);
  expectRefused(model);
  std::vector<std::uint8_t> shortFile = sample_animation("bck1");
  shortFile.resize(31);
  expectRefused(shortFile);
  EXPECT_EQ(Q3DAnmLoader::load(nullptr, 100), nullptr);
  // A colour block in a joint animation would be read into the wrong
  // class: the file is refused instead.
  std::vector<std::uint8_t> pak = sample_animation("bpk1");
  std::memcpy(pak.data() + 4, "bck1", 4);
  expectRefused(pak, "PAK1 block at 0x20: belongs to another kind of animation");
  // Key blocks in a full-frame kind too.
  std::vector<std::uint8_t> ank = sample_animation("bck1");
  std::memcpy(ank.data() + 4, "bca1", 4);
  expectRefused(ank, "belongs to another kind");
}

TEST_F(Q3DAnmLoaderTest, RefusesTablesAndTracksOutsideTheFile) {
  struct Row {
    const char* what;
    std::vector<std::uint8_t> file;
    const char* report;
  };
  std::vector<Row> rows;
  {
    // A rotation track reaches 6 values, but the block declares 3.
    std::vector<std::uint8_t> f = sample_animation("bck1");
    f[32 + 16] = 0, f[32 + 17] = 3;
    rows.push_back({"track past count", f, "rotation values tracks reach element 6 of 3"});
  }
  {
    // Joint count 200: the joint table would run past the end (the
    // conversion already refuses it).
    std::vector<std::uint8_t> f = sample_animation("bca1");
    f[32 + 12] = 0, f[32 + 13] = 200;
    rows.push_back({"joint table", f, "16-bit table at 0x44 (7200 bytes) reaches past"});
  }
  {
    // Block size larger than the file.
    std::vector<std::uint8_t> f = sample_animation("bva1");
    f[32 + 4] = 0x7F;
    rows.push_back({"block size", f, "reaches past"});
  }
  {
    // Two blocks announced, one present.
    std::vector<std::uint8_t> f = sample_animation("bva1");
    f[15] = 2;
    rows.push_back({"block count", f, "block head at 0x40 (8 bytes) reaches past"});
  }
  {
    // A cluster track with a first index past the weights.
    std::vector<std::uint8_t> f = sample_animation("bla1");
    const std::size_t clusters = 32 + 0x20;
    f[clusters + 3] = 5;
    rows.push_back({"cluster weights", f, "cluster tracks reach weight 7 of 2"});
  }
  {
    // Vertex-colour indices starting far past the file.
    std::vector<std::uint8_t> f = sample_animation("bxa1");
    const std::size_t records = 32 + 0x40 + 16;
    f[records + 12] = 0x10;
    rows.push_back({"colour indices", f, "indices reach element"});
  }
  {
    // Colour tracks whose keys need a value table that is missing.
    AnimBlock b("PAK1");
    b.u16(12, 4).u16(14, 1).u16(16, 6);
    b.table(24, u16s({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    rows.push_back({"missing values", anim_file("bpk1", {b.finish()}), "red values is missing"});
  }
  {
    // A block whose size field says 32 but whose file ends after 16 bytes.
    std::vector<std::uint8_t> block = AnimBlock("TPT1").finish();
    block.resize(16);
    rows.push_back({"short block", anim_file("btp1", {block}), ""});
  }
  {
    // The material index table, which binding writes, laid over the slot
    // table that is read afterwards (on its four bytes the conversion
    // leaves alone).
    std::vector<std::uint8_t> f = sample_animation("btp1");
    const std::size_t block = 32;
    const std::uint32_t slots = test_support::be32(f, block + 16);
    f[block + 24] = 0, f[block + 25] = 0, f[block + 26] = 0;
    f[block + 27] = static_cast<std::uint8_t>(slots + 4);
    rows.push_back({"index over slots", f, "material index table overlaps slot table"});
  }
  for (Row& r : rows) {
    SCOPED_TRACE(r.what);
    expectRefused(r.file, r.report);
  }
}

}  // namespace
