// Binding material animations to a model's material holders: results,
// slots written, texture matrices created, and unbinding.
#include "Quarto/Q3D/Q3DMaterialTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialAnm.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "support/q3d_model_writer.h"

namespace {

// Loads a three-material model, gives each material its own holder and checks what the table's
// bind and unbind calls leave in the holders' slots. A bind finds the material through the
// animation's index table, picks a slot in its holder, and records the animation, the entry number
// and an enabled flag there; an unbind only clears the flag. The return code says whether the
// table was locked, a holder was missing, or texture matrices had to be made first. The fixture
// owns the holders and the animation tables, so they last through the whole test.
class Q3DMaterialTableBindTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    QKRHeap::makeCurrent(kit().createRoot());
    q3dSys.reset();
    test_support::Q3DModelWriter w;
    w.material_entries = 3;
    w.textures = true;
    w.tex_gen_count = 3;
    w.script = {{0x10, 0}, {0, 0}};
    const std::vector<std::uint8_t> file = w.build();
    // The vector is gone when SetUp returns, so the model is loaded from a 32-byte aligned copy on
    // the current heap.
    auto* bytes = static_cast<std::uint8_t*>(
        QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
    std::memcpy(bytes, file.data(), file.size());
    mData = Q3DModelLoader::loadModel(bytes, static_cast<std::uint32_t>(file.size()), 0);
    // A fatal failure here leaves SetUp before material() can follow a null mData, and the test
    // body is then not run.
    ASSERT_NE(mData, nullptr);
    for (int i = 0; i < 3; ++i) material(i)->mMaterialAnm = &mHolders[i];
    // Material indices 0, 1, 2 for entries 0-2 (host order, as the
    // animation's name search writes them); slots 0, 1, 2.
    for (std::uint16_t k = 0; k < 3; ++k) std::memcpy(mIndex + 2 * k, &k, 2);
    mSlots[0] = 0, mSlots[1] = 1, mSlots[2] = 2;
    const float centres[9] = {0.5f, 0.5f, 0, 0.25f, 0.75f, 0, 0, 0, 0};
    std::memcpy(mCentres, centres, sizeof centres);
    // An entry takes three tracks, so nine tracks make the three entries.
    mSrt.mTrackCount = 9;
    mSrt.mMaterialIndex = mIndex;
    mSrt.mSlotTable = mSlots;
    mSrt.mCentres = mCentres;
    mSrt.mTexMtxCalcType = 1;
  }
  void TearDown() override {
    q3dSys.reset();
    KitTest::TearDown();
  }
  Q3DMaterial* material(int i) {
    return mData->getMaterialTable().getMaterialNodePointer(static_cast<std::uint16_t>(i));
  }
  Q3DMaterialTable& table() { return mData->mMaterialTable; }

  Q3DModelData* mData = nullptr;
  Q3DMaterialAnm mHolders[3];
  std::uint8_t mIndex[6];
  std::uint8_t mSlots[3];
  // Holds nine floats as raw bytes, three for each entry; the alignment lets them be read in place
  // as floats.
  alignas(4) std::uint8_t mCentres[36];
  Q3DAnmTextureSRTKey mSrt;
};

TEST_F(Q3DMaterialTableBindTest, TextureMatricesAreCreatedFirstThenBound) {
  // The fixture has no texture matrices: the first call makes them.
  EXPECT_EQ(table().bindTexMtxAnimation(&mSrt), Q3DMaterialTable::kMadeTexMtx);
  // kMadeTexMtx means that nothing has been bound yet, so the caller has to make the same call
  // again.
  EXPECT_EQ(mHolders[0].mTexMtx[0].mAnm, nullptr);
  Q3DTexMtx* made = material(1)->mTexGenBlock->getTexMtx(1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->mProjection, 1);
  EXPECT_FLOAT_EQ(made->mEffect[3][3], 1.0f);
  // The second binds: coordinate matrices 30, 33, 36; form and centres.
  EXPECT_EQ(table().bindTexMtxAnimation(&mSrt), Q3DMaterialTable::kBound);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(material(k)->mTexGenBlock->getTexCoord(k)->matrix, 30 + 3 * k);
    EXPECT_EQ(mHolders[k].mTexMtx[k].mAnm, &mSrt);
    EXPECT_EQ(mHolders[k].mTexMtx[k].mAnmIndex, k);
    EXPECT_EQ(mHolders[k].mTexMtx[k].mEnabled, 1);
  }
  const Q3DTexMtx* m1 = material(1)->mTexGenBlock->getTexMtx(1);
  // The animation's calculation type 1 ends up as bit 0x80 of the matrix mode. The centre below is
  // from entry 1, whose floats are 0.25, 0.75 and 0.
  EXPECT_EQ(m1->mMode & 0x80, 0x80);
  EXPECT_FLOAT_EQ(m1->mCenter[1], 0.75f);

  // Unbinding clears only the active flag.
  EXPECT_EQ(table().unbindTexMtxAnimation(&mSrt), Q3DMaterialTable::kBound);
  EXPECT_EQ(mHolders[2].mTexMtx[2].mEnabled, 0);
  EXPECT_EQ(mHolders[2].mTexMtx[2].mAnm, &mSrt);
  EXPECT_EQ(mHolders[2].mTexMtx[2].mAnmIndex, 2);
}

TEST_F(Q3DMaterialTableBindTest, TooFewTracksBindNothing) {
  // Two tracks are less than one entry, 2 / 3 being 0. The call still reports kBound, but it
  // neither makes a matrix nor touches a holder, so kBound does not prove that a slot was written.
  mSrt.mTrackCount = 2;
  EXPECT_EQ(table().bindTexMtxAnimation(&mSrt), Q3DMaterialTable::kBound);
  EXPECT_EQ(material(0)->mTexGenBlock->getTexMtx(0), nullptr);
  EXPECT_EQ(mHolders[0].mTexMtx[0].mAnm, nullptr);
}

TEST_F(Q3DMaterialTableBindTest, MissingHoldersAndLockedTables) {
  Q3DAnmColor color;
  color.mMaterialCount = 3;
  color.mMaterialIndex = mIndex;
  material(1)->mMaterialAnm = nullptr;
  // One missing holder changes the result code but does not stop the loop: materials 0 and 2, on
  // either side of the gap, are bound.
  EXPECT_EQ(table().bindColorAnimation(&color), Q3DMaterialTable::kNoHolder);
  EXPECT_EQ(mHolders[0].mColor[0].mAnm, &color);
  EXPECT_EQ(mHolders[2].mColor[0].mAnmIndex, 2);

  // TEV registers go to the slot their entry's register byte names.
  std::uint8_t regs[2 * 28] = {};
  regs[24] = 2;
  regs[28 + 24] = 1;
  Q3DAnmTevRegKey tev;
  tev.mCRegCount = 2;
  tev.mCRegMaterialIndex = mIndex;
  tev.mCRegTable = regs;
  tev.mKRegCount = 1;
  tev.mKRegMaterialIndex = mIndex + 4;  // material 2
  // The konst entry reads the same first record, so it goes to konst register 2.
  tev.mKRegTable = regs;
  // The holder is put back so that the next result depends on the register tables alone.
  material(1)->mMaterialAnm = &mHolders[1];
  EXPECT_EQ(table().bindTevRegAnimation(&tev), Q3DMaterialTable::kBound);
  EXPECT_EQ(mHolders[0].mTevColor[2].mAnm, &tev);
  EXPECT_EQ(mHolders[1].mTevColor[1].mAnmIndex, 1);
  EXPECT_EQ(mHolders[2].mTevKColor[2].mAnm, &tev);
  EXPECT_EQ(table().unbindTevRegAnimation(&tev), Q3DMaterialTable::kBound);
  EXPECT_EQ(mHolders[0].mTevColor[2].mEnabled, 0);
  EXPECT_EQ(mHolders[0].mTevColor[2].mAnm, &tev);

  // A display-list table refuses every binding and changes nothing.
  table().mDisplayListFlag = 1;
  Q3DAnmColor other;
  other.mMaterialCount = 3;
  other.mMaterialIndex = mIndex;
  EXPECT_EQ(table().bindColorAnimation(&other), Q3DMaterialTable::kLockedTable);
  EXPECT_EQ(table().bindTexMtxAnimation(&mSrt), Q3DMaterialTable::kLockedTable);
  EXPECT_EQ(table().bindTevRegAnimation(&tev), Q3DMaterialTable::kLockedTable);
  // Still the first animation and not other, so the refused call did not overwrite the slot.
  EXPECT_EQ(mHolders[0].mColor[0].mAnm, &color);
  // The lock is tested before any matrix is made; on an open table this first call would have
  // created one.
  EXPECT_EQ(material(0)->mTexGenBlock->getTexMtx(0), nullptr);
}

TEST_F(Q3DMaterialTableBindTest, SlotArraysHoldOneRecordPerEntry) {
  Q3DMaterialAnmEntry<Q3DAnmTextureSRTKey>* slots = nullptr;
  // The function allocates the array and returns it through the pointer argument, already filled
  // in and enabled.
  Q3DMaterialTable::makeTexMtxAnmSlots(&mSrt, &slots);
  ASSERT_NE(slots, nullptr);
  for (std::uint16_t k = 0; k < 3; ++k) {
    EXPECT_EQ(slots[k].mAnmIndex, k);
    EXPECT_EQ(slots[k].mEnabled, 1);
    EXPECT_EQ(slots[k].mAnm, &mSrt);
  }
  mSrt.mTrackCount = 2;
  Q3DMaterialTable::makeTexMtxAnmSlots(&mSrt, &slots);
  // With no whole entry the pointer is set to null, so the array from the first call is not left
  // in it.
  EXPECT_EQ(slots, nullptr);
}

TEST_F(Q3DMaterialTableBindTest, TexturePatternsGoToTheMapTheirSlotNames) {
  // Entries 0-2 drive materials 2, 0 and 1 through texture maps 3, 0 and 9
  // (past the eighth map: skipped). Each entry's track shows its own
  // texture numbers: 7 for entry 0, 8 for entry 1.
  std::uint8_t records[3 * 8] = {};
  const std::uint16_t tracks[3][2] = {{1, 0}, {1, 1}, {1, 2}};
  const std::uint8_t maps[3] = {3, 0, 9};
  for (int k = 0; k < 3; ++k) {
    std::memcpy(records + 8 * k, tracks[k], 4);
    records[8 * k + 4] = maps[k];
  }
  const std::uint16_t numbers[3] = {7, 8, 5};
  // The order is shuffled so that entry number, material and map differ; code that used the entry
  // number as the material would write to the wrong holder.
  const std::uint16_t materials[3] = {2, 0, 1};
  std::uint8_t index[6];
  std::memcpy(index, materials, sizeof index);
  Q3DAnmTexPattern pattern;
  pattern.mSlotTable = records;
  pattern.mSlotCount = 3;
  pattern.mTexNoTable = reinterpret_cast<const std::uint8_t*>(numbers);
  pattern.mValueCount = 3;
  pattern.mMaterialIndex = index;

  EXPECT_EQ(table().bindTexNoAnimation(&pattern), Q3DMaterialTable::kBound);
  const Q3DTexNoAnm& first = mHolders[2].mTexNo[3];
  EXPECT_EQ(first.mAnm, &pattern);
  EXPECT_EQ(first.mAnmIndex, 0);
  EXPECT_EQ(first.mEnabled, 1);
  EXPECT_EQ(mHolders[0].mTexNo[0].mAnmIndex, 1);
  // The slot's own calc looks up its entry number in the shared animation: entry 0 has offset 0
  // and gives 7, entry 1 has offset 1 and gives 8.
  std::uint16_t shown = 0;
  first.calc(&shown);
  EXPECT_EQ(shown, 7);
  mHolders[0].mTexNo[0].calc(&shown);
  EXPECT_EQ(shown, 8);
  for (const Q3DTexNoAnm& slot : mHolders[1].mTexNo) EXPECT_EQ(slot.mAnm, nullptr) << "map 9 skipped";

  EXPECT_EQ(table().unbindTexNoAnimation(&pattern), Q3DMaterialTable::kBound);
  EXPECT_EQ(mHolders[2].mTexNo[3].mEnabled, 0);
  EXPECT_EQ(mHolders[2].mTexNo[3].mAnm, &pattern) << "only the flag";
  EXPECT_EQ(mHolders[0].mTexNo[0].mEnabled, 0);

  material(0)->mMaterialAnm = nullptr;
  EXPECT_EQ(table().bindTexNoAnimation(&pattern), Q3DMaterialTable::kNoHolder);
  EXPECT_EQ(mHolders[2].mTexNo[3].mEnabled, 1) << "the others are still bound";
  EXPECT_EQ(table().unbindTexNoAnimation(&pattern), Q3DMaterialTable::kNoHolder);
  // With all holders present again, the lock is the only thing left that can refuse the call.
  material(0)->mMaterialAnm = &mHolders[0];
  table().mDisplayListFlag = 1;
  EXPECT_EQ(table().bindTexNoAnimation(&pattern), Q3DMaterialTable::kLockedTable);
  // The flag is 0 from the unbind before. That call cleared this slot even though it returned
  // kNoHolder, and the locked bind did not set it again.
  EXPECT_EQ(mHolders[2].mTexNo[3].mEnabled, 0);
}

}  // namespace
